#include "pricing/rule_items.h"

#include <optional>

#include "data/lockr.h"
#include "items/core/items.h"
#include "platform/rt/text.h"
#include "pricing/tsconti.h"

namespace pricing {
namespace {

// The width the field had before it held the whole code.
constexpr size_t kOldArtWidth = 12;

// The code of a label "[code] description"; none when the text is no label.
std::optional<std::string> LabelCode(const std::string& label) {
  const std::string text = rt::AllTrim(label);
  const size_t close = text.find("] ");
  if (text.empty() || text[0] != '[' || close == std::string::npos || close < 2) return std::nullopt;
  return text.substr(1, close - 1);
}

bool NamesAnItem(items::ITEMS& items, const std::string& code) {
  return !code.empty() && items.Seek(db::Value(rt::PadR(code, kArtWidth)));
}

// The stored code of the one item whose code, trimmed, is `code` and whose
// first 12 characters are what the rule kept.
std::optional<std::string> WholeCode(items::ITEMS& items, const std::string& code, const std::string& kept) {
  std::optional<std::string> found;
  for (size_t width = code.size(); width <= static_cast<size_t>(kArtWidth); ++width) {
    const std::string stored = rt::PadL(code, static_cast<long>(width));
    if (!NamesAnItem(items, stored) || rt::RTrim(rt::Left(stored, kOldArtWidth)) != kept) continue;
    if (found) return std::nullopt;
    found = stored;
  }
  return found;
}

}  // namespace

int RestoreRuleItemCodes(const std::string& folder) {
  TSCONTI rules(folder);
  items::ITEMS items(folder, true, true);
  if (!rules.IsOpen() || !items.IsOpen() || !items.SetOrder("CODICE")) return 0;
  rules.SetOrder(0);
  int changed = 0;
  for (uint32_t r = 1, last = rules.LastRec(); r <= last; ++r) {
    if (!rules.GoTo(r)) continue;
    const std::string kept = rt::RTrim(rules.ART());
    const std::optional<std::string> code = LabelCode(rules.DESART());
    if (!code || NamesAnItem(items, kept)) continue;
    const std::optional<std::string> whole = WholeCode(items, *code, kept);
    if (!whole || !data::LOCKR(rules, 1)) continue;
    if (rules.ART(*whole) && rules.Commit()) ++changed;
    data::UNLOCKR(rules);
  }
  return changed;
}

}  // namespace pricing
