// The discount rules window without widgets: the rule a selection names,
// the lookup of its discount, the coverage check of the items without
// official list price, and the saves and removal of a rule.
//
// Contract:
// - A selection names a rule exactly: kind, subject (30), supplier (30),
//   category (25) and type (25), blanks standing for "all". The "all types"
//   choice is a blank type of full width, so it never finds, nor overwrites,
//   a rule for one type. An item rule is kind, subject and the first 12
//   characters of the item code, with supplier, category and type blank;
//   a rule with a blank item is never one of them, so saving either kind
//   leaves the other as it was.
// - The "all" entries of the lists are recognised by their position (the
//   first entry), never by their text; a supplier rule ("F") always names the
//   supplier itself.
// - A new rule needs a kind, a subject and a discount above 0 %; it replaces
//   the discount of a rule with the same key, else it is added. Before it is
//   written, the items it covers whose list 1 is 0 are locked and shown
//   (`confirmZeroPrices`); when one of them is held elsewhere the user is
//   told and nothing is written.
// - Every write locks its row; a row held elsewhere is reported, not written.
// - Given the discount the window showed for the rule (`shown`, "" when it
//   showed none), a save writes only the discount, and one that another
//   workstation stored meanwhile another way is a clash (data::UpdateChanged):
//   nothing is written, kChangedElsewhere.
#ifndef ZUBO_PRICING_CREASCONTI_LOGIC_H_
#define ZUBO_PRICING_CREASCONTI_LOGIC_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "items/core/items.h"
#include "pricing/tsconti.h"

namespace pricing {

inline constexpr std::string_view kAllSuppliers = " ----  Tutti i Fornitori  ----";
inline constexpr std::string_view kAllTypes = " -- Tutti i Tipi -- ";

struct RuleSelection {
  std::string kind;      // "G", "C", "F"; empty until chosen
  std::string subject;   // the subject's name as listed; empty for none
  std::string supplier;  // empty: all suppliers
  std::string category;  // empty: all categories
  std::string type;      // empty: all types
  std::string itemCode;  // empty: no item chosen
  std::string itemLabel;
};

std::string RuleKey(const RuleSelection& s);      // FORN order
std::string ItemRuleKey(const RuleSelection& s);  // ART order
// "[" + code + "] " + description.
std::string ItemLabel(std::string_view code, std::string_view description);

// Positions `rules` on the rule of the selection (keeping its FORN order);
// the rule's chain, or nullopt (and the table at its end) when none.
std::optional<std::string> FindRule(TSCONTI& rules, const RuleSelection& s);

// The cleaned chain and its percentage; nullopt when not above 0.
std::optional<std::pair<std::string, double>> CheckDiscount(std::string_view typed);

// The items a selection covers: tag and key of the ITEMS order.
struct Coverage {
  std::string tag;
  std::string key;
};
Coverage CoverageOf(const RuleSelection& s);
// Sets `items` to the covered items whose list 1 is 0.
void SelectZeroPrices(items::ITEMS& items, const Coverage& c);

enum class RuleSave { kBadDiscount, kNoSubject, kNotConfirmed, kItemsHeld, kWritten, kLocked, kNoRow,
                      kChangedElsewhere };
// `confirmZeroPrices` shows the prepared items (locked) and answers whether
// to go on.
RuleSave SaveNewRule(TSCONTI& rules, const RuleSelection& s, std::string_view typed,
                     const std::function<bool(items::ITEMS&, const Coverage&)>& confirmZeroPrices,
                     const std::string* shown = nullptr);
RuleSave ChangeRule(TSCONTI& rules, std::string_view typed, const std::string* shown = nullptr);
RuleSave RemoveRule(TSCONTI& rules);

// Why a discount was refused (kBadDiscount): the windows show it.
inline constexpr std::string_view kBadDiscountMessage =
    "Sconto non valido: indicare una percentuale maggiore di zero (ad esempio 10 oppure 10+5).";

// The message of a save that could not be made; empty when none is due.
std::string RuleSaveMessage(RuleSave r);

}  // namespace pricing

#endif  // ZUBO_PRICING_CREASCONTI_LOGIC_H_
