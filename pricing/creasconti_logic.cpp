/*
 * Turns a selection and a typed discount into a row of TSCONTI, and finds, changes or deletes such
 * rows. A new save runs in a fixed order: the discount is checked, then kind and subject, then
 * covered items with a zero list price are locked and confirmed, and last FindRule decides between
 * adding a row and updating one. The methods share the record position of `rules`: a lookup leaves
 * it on the rule or past the end, and updates and removal act on the row it stands on.
 */
#include "pricing/creasconti_logic.h"

#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace pricing {
namespace {


// For kind "F" the subject is itself the supplier, so `s.supplier` is ignored: subject ACME with a
// blank supplier gives ACME.
std::string SupplierOf(const RuleSelection& s) { return s.kind == "F" ? s.subject : s.supplier; }

// Seeks an exact key on `tag`, then puts the table back in the FORN order
// on the record found. Item rules hold blank supplier, category and type, so
// on the FORN key a general rule is only a record whose item is blank.
bool SeekOn(TSCONTI& rules, const char* tag, const std::string& key) {
  const db::DbState state = rules.SaveState();
  const bool itemRule = std::string_view(tag) == "ART";
  rules.SetOrder(std::string_view(tag));
  // Top and bottom are the same key, so an empty scope shows up as Eof right after GoTop.
  rules.OrderScope(db::DbServer::kTop, db::Value(key));
  rules.OrderScope(db::DbServer::kBottom, db::Value(key));
  rules.GoTop();
  while (!itemRule && !rules.Eof() && !Blank(rules.ART())) rules.Skip(1);
  // Hit and record number are taken while the scope is still set; afterwards Eof would no longer
  // tell whether the key exists.
  const bool found = !rules.Eof();
  const uint32_t recno = rules.RecNo();
  rules.ClearScope();
  rules.RestoreState(state);
  if (found) {
    rules.GoTo(recno);
  } else {
    // Leaves the table at Eof on a miss, which ChangeRule and RemoveRule test to refuse a write on
    // an unrelated row.
    rules.GoBottom();
    rules.Skip(1);
  }
  return found;
}

// The discount as the window showed it and as it writes it now.
std::vector<data::FieldEdit> DiscountEdits(const std::string& shown, const std::pair<std::string, double>& typed) {
  // Outer blanks don't count as a change. Text and percentage share this one flag, so the two
  // fields are marked together.
  const bool changed = rt::AllTrim(shown) != rt::AllTrim(typed.first);
  return {{"SCONTO", "Sconto", changed, db::Value(shown), db::Value(typed.first)},
          {"NSCONTO", "Sconto", changed, db::Value(SCONTO2N(shown)), db::Value(typed.second)}};
}

RuleSave SavedAs(data::WriteResult w, const std::vector<std::string>& clashes) {
  // Clashes are looked at first, so a clash is reported as such whatever result came with it.
  if (!clashes.empty()) return RuleSave::kChangedElsewhere;
  if (w == data::WriteResult::kLocked) return RuleSave::kLocked;
  return w == data::WriteResult::kWritten ? RuleSave::kWritten : RuleSave::kNoRow;
}

}  // namespace

std::string RuleKey(const RuleSelection& s) {
  // The parts must follow the order and widths of the FORN key. Trailing blanks go before padding,
  // so "GRP" and "GRP" padded to 30 give the same key.
  return Pad(s.kind, 1) + Pad(rt::RTrim(s.subject), kNomeWidth) + Pad(rt::RTrim(SupplierOf(s)), kFornitoreWidth) +
         Pad(rt::RTrim(s.category), kCategoriaWidth) + Pad(rt::RTrim(s.type), kTipoWidth);
}

std::string ItemRuleKey(const RuleSelection& s) {
  return Pad(s.kind, 1) + Pad(rt::RTrim(s.subject), kNomeWidth) + Pad(rt::RTrim(s.itemCode), kArtWidth);
}

std::string ItemLabel(std::string_view code, std::string_view description) {
  return "[" + rt::AllTrim(code) + "] " + rt::RTrim(description);
}

std::optional<std::string> FindRule(TSCONTI& rules, const RuleSelection& s) {
  const bool item = !Blank(s.itemCode);
  if (!SeekOn(rules, item ? "ART" : "FORN", item ? ItemRuleKey(s) : RuleKey(s))) return std::nullopt;
  return rt::RTrim(rules.SCONTO());
}

std::optional<std::pair<std::string, double>> CheckDiscount(std::string_view typed) {
  // A blank entry becomes "0" and is refused below; " 10 + 5 %" becomes the chain "10+5", worth
  // 14.5.
  const std::string chain = Blank(typed) ? "0" : CLEANSCONTO(typed);
  const double percent = SCONTO2N(chain);
  // Written as a negated test so that a NaN is refused along with zero and negative values.
  if (!(percent > 0)) return std::nullopt;
  return std::make_pair(chain, percent);
}

Coverage CoverageOf(const RuleSelection& s) {
  const std::string supplier = rt::RTrim(SupplierOf(s));
  const std::string category = rt::RTrim(s.category);
  const std::string type = rt::RTrim(s.type);
  Coverage c;
  // An item code outranks supplier, category and type; the branches after it pick the tag whose
  // key starts with the fields that are filled.
  if (!Blank(s.itemCode)) {
    c = {"CODICE", rt::RTrim(s.itemCode).substr(0, kArtWidth)};
  } else if (supplier.empty() && category.empty()) {
    c = {"CTIPO", type};
  } else if (supplier.empty()) {
    c = {"TMT", "I" + Pad(category, kCategoriaWidth) + type};
  } else if (category.empty()) {
    c = {"FORT", Pad(supplier, kFornitoreWidth) + type};
  } else {
    // Supplier ACME, category CAT and no type give ACME padded to its width, then CAT; the padding
    // left by the blank type is cut below.
    c = {"FORMT", Pad(supplier, kFornitoreWidth) + Pad(category, kCategoriaWidth) + type};
  }
  c.key = rt::RTrim(c.key);
  return c;
}

void SelectZeroPrices(items::ITEMS& items, const Coverage& c) {
  items.SetOrder(std::string_view(c.tag));
  // An earlier scope must go first, since an empty key sets none and then takes in the whole
  // table.
  items.ClearScope();
  if (!c.key.empty()) {
    items.OrderScope(db::DbServer::kTop, db::Value(c.key));
    items.OrderScope(db::DbServer::kBottom, db::Value(c.key));
  }
  items.SetFilter([](const db::DbServer& t) { return static_cast<const items::ITEMS&>(t).LISTINO1() == 0; },
                  "LISTINO1=0");
  // Moves to the first match under the new scope and filter, so the caller can read Eof as "no
  // such item".
  items.GoTop();
}

RuleSave SaveNewRule(TSCONTI& rules, const RuleSelection& s, std::string_view typed,
                     const std::function<bool(items::ITEMS&, const Coverage&)>& confirmZeroPrices,
                     const std::string* shown) {
  const auto discount = CheckDiscount(typed);
  if (!discount) return RuleSave::kBadDiscount;
  if (Blank(s.kind) || Blank(s.subject)) return RuleSave::kNoSubject;

  {
    // The block closes this table before the rule itself is looked up and written.
    items::ITEMS items;
    const Coverage coverage = CoverageOf(s);
    SelectZeroPrices(items, coverage);
    if (!items.Eof()) {
      if (!data::LOCKMR(items, 2)) {
        items.ClearFilter();
        return RuleSave::kItemsHeld;
      }
      // Selects again after the locking, so the dialog starts on the first item whatever position
      // the locking left.
      SelectZeroPrices(items, coverage);
      // With no callback the answer counts as a refusal: zero prices are never accepted unseen.
      const bool goOn = confirmZeroPrices ? confirmZeroPrices(items, coverage) : false;
      // Prices typed into the list stay, whichever way the dialog closed.
      items.Commit();
      // Released after the commit, so the typed prices are stored while the rows are still locked.
      data::UNLOCKR(items);
      if (!goOn) return RuleSave::kNotConfirmed;
    }
  }

  const bool item = !Blank(s.itemCode);
  // Besides answering, this puts `rules` on the row that the update below writes.
  const bool exists = FindRule(rules, s).has_value();
  // Fills a whole row and stops at the first setter that fails. An item rule gets blank supplier,
  // category and type and a general rule a blank item, matching the keys FindRule seeks.
  auto fill = [&](db::DbServer& t) {
    auto& r = static_cast<TSCONTI&>(t);
    return r.CF(s.kind) && r.NOME(rt::RTrim(s.subject)) &&
           r.FORNITORE(item ? "" : rt::RTrim(SupplierOf(s))) && r.CATEGORIA(item ? "" : rt::RTrim(s.category)) &&
           r.TIPO(item ? "" : rt::RTrim(s.type)) && r.ART(item ? rt::RTrim(s.itemCode) : "") &&
           r.DESART(item ? s.itemLabel : "") && r.SCONTO(discount->first) && r.NSCONTO(discount->second);
  };
  std::vector<std::string> clashes;
  // `shown` matters only for an existing rule; without it the whole row is rewritten, with no
  // clash check.
  const data::WriteResult w = !exists          ? data::AppendRecord(rules, fill)
                              : shown != nullptr ? data::UpdateChanged(rules, DiscountEdits(*shown, *discount), &clashes)
                                                 : data::UpdateRecord(rules, fill);
  return SavedAs(w, clashes);
}

RuleSave ChangeRule(TSCONTI& rules, std::string_view typed, const std::string* shown) {
  const auto discount = CheckDiscount(typed);
  if (!discount) return RuleSave::kBadDiscount;
  if (rules.Eof()) return RuleSave::kNoRow;
  std::vector<std::string> clashes;
  const data::WriteResult w =
      shown != nullptr ? data::UpdateChanged(rules, DiscountEdits(*shown, *discount), &clashes)
                       : data::UpdateRecord(rules, [&](db::DbServer& t) {
                           auto& r = static_cast<TSCONTI&>(t);
                           return r.SCONTO(discount->first) && r.NSCONTO(discount->second);
                         });
  return SavedAs(w, clashes);
}

RuleSave RemoveRule(TSCONTI& rules) {
  if (rules.Eof()) return RuleSave::kNoRow;
  const data::WriteResult w = data::DeleteRecord(rules);
  if (w == data::WriteResult::kLocked) return RuleSave::kLocked;
  if (w != data::WriteResult::kWritten) return RuleSave::kNoRow;
  // Steps off the deleted row to the one before it; if that was the first, GoTop moves to the new
  // first row.
  rules.Skip(-1);
  if (rules.Bof()) rules.GoTop();
  return RuleSave::kWritten;
}

std::string RuleSaveMessage(RuleSave r) {
  switch (r) {
    case RuleSave::kNoSubject:
      return "Selezionare il tipo di soggetto e il soggetto a cui assegnare lo sconto.";
    case RuleSave::kItemsHeld:
      return "Alcuni degli articoli senza Listino Ufficiale sono utilizzati da altri operatori !\r"
             "Lo sconto non è stato salvato: riprovare più tardi.";
    case RuleSave::kLocked:
      return "Lo sconto è utilizzato da un altro operatore !\rRiprovare più tardi.";
    case RuleSave::kChangedElsewhere:
      return data::ChangedElsewhereWarning("Lo sconto è stato modificato da un altro operatore mentre era aperto qui.",
                                           {"Sconto"});
    // A bad discount also ends here with an empty text: its wording is kBadDiscountMessage, which
    // the window shows itself.
    default:
      return "";
  }
}

}  // namespace pricing
