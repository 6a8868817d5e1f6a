// The item-code rules: how a typed or read code is normalised (ITCODE), how
// a new item gets its final code (NEWCIT, from counter 7 when none is
// typed), where the unbroken run of numeric codes 1, 2, 3 ... ends (LCOIT)
// and the two further code forms ITCODS and CODTMP.
//
// Contract:
// - Codes are texts of the item-code length (ItemCodeLength()); a numeric
//   code is right-aligned with blanks. Numbers are handled as digit texts,
//   so codes of any length keep every digit.
// - NEWCIT never returns the code of an existing item and never loops: a
//   taken candidate is followed by a strictly greater one. When counter 7
//   cannot be taken or written it returns nullopt (the user has been told)
//   and the caller stores nothing.
#ifndef ZUBO_ITEMS_CORE_ITCODE_H_
#define ZUBO_ITEMS_CORE_ITCODE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace items {

// The canonical text of the whole number at the start of a text (after its
// blanks): digits without leading zeros, "-" first when negative, "0" for
// none.
std::string CanonicalNumber(std::string_view text);

std::string ITCODE(std::string_view code);
std::string ITCODS(std::string_view code);
std::string CODTMP(std::string_view code);

// The numeric value of `code` plus one, right-aligned to `width` (0: none).
std::string CODICE1(std::string_view code, int width);

// The last code of the unbroken run, normalised. The codes that do not fit
// the run are shown in an error box when `report`.
std::string LCOIT(bool report = false);

// The code under which a new item is appended into `table` (whose position
// is left as it was); nullopt when no code could be given.
std::optional<std::string> NEWCIT(std::string_view code, db::DbServer& table);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_ITCODE_H_
