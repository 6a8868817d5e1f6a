// Whole-key seeks for the code lookups. The table layer's seek matches the
// first key that begins with the text sought, right for a search box but
// wrong for a code: "2" would find "22". These find a record only when its
// key equals the text sought, trailing blanks aside, so a trimmed code still
// finds its blank-padded record.
#ifndef ZUBO_TABLES_CORE_CODE_SEEK_H_
#define ZUBO_TABLES_CORE_CODE_SEEK_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace tables {

// Selects `tag` (any letter case) and seeks `key`; true when a record whose
// character key equals `key` (trailing blanks of both ignored) is current.
// On false the position is unspecified.
bool SeekExact(db::DbServer& table, std::string_view tag, std::string_view key);

// The key of an invoice payment term on the CODPAG order: the kind blank and
// the code right-aligned in four characters, as codes are stored.
std::string PaymentCodeKey(std::string_view code);

// SeekExact of an invoice payment term by code on CODPAG: the code as
// stored (right-aligned) or, for codes written left-aligned by other
// programs, as typed. False for an empty code.
bool SeekPaymentCode(db::DbServer& table, std::string_view code);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CODE_SEEK_H_
