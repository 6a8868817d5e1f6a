// Node identifiers of a structure tree (DIST_V or a job order's COMMPA_V):
// a whole number right-aligned in 12 characters, padded to the field's 20.
// Because they are right-aligned, their text order is their number order,
// and the root parent value (0) sorts before every identifier.
#ifndef ZUBO_PRODUCTION_CORE_NODE_ID_H_
#define ZUBO_PRODUCTION_CORE_NODE_ID_H_

#include <string>
#include <string_view>

#include "plant/dist_v.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {

inline constexpr int kCodeWidth = 20;
inline constexpr int kIdDigits = 12;

inline std::string NodeId(long n) { return rt::PadR(rt::PadL(std::to_string(n), kIdDigits), kCodeWidth); }
inline long IdNumber(std::string_view id) { return static_cast<long>(rt::Val(rt::AllTrim(id))); }
inline bool IsRoot(std::string_view parent) { return rt::AllTrim(parent) == "0" || rt::AllTrim(parent).empty(); }
// A product or job-order code as the keys hold it.
inline std::string RootCode(std::string_view code) { return rt::PadR(rt::RTrim(code), kCodeWidth); }
// A step position as ORDL holds it.
inline std::string StepPosition(long n) { return rt::PadL(std::to_string(n), kIdDigits); }
// The reference a node's attached files are filed under: "D" (a product's
// node) or "C" (a job order's), the root code padded to 20 and the node's
// identifier in 4 base-36 digits: 25 characters, all the attachment table's
// reference holds, so that adding, listing and printing use one key and no
// two nodes share it. Empty for an identifier beyond 4 digits.
inline std::string NodeAttachmentKey(bool jobOrder, std::string_view root, std::string_view id) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  long n = IdNumber(id);
  if (n < 0 || n >= 36L * 36 * 36 * 36) return {};
  std::string digits(4, '0');
  for (int i = 3; i >= 0; --i, n /= 36) digits[static_cast<size_t>(i)] = kDigits[n % 36];
  return (jobOrder ? "C" : "D") + RootCode(root) + digits;
}

// Both scopes of the table's order set to `key`.
inline void ScopeTo(db::DbServer& t, const std::string& key) {
  t.OrderScope(db::DbServer::kTop, key);
  t.OrderScope(db::DbServer::kBottom, key);
}

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_NODE_ID_H_
