#include "tables/core/code_seek.h"

#include <optional>
#include <variant>

#include "platform/db/expr.h"
#include "platform/rt/text.h"
#include "tables/core/pagamen.h"

namespace tables {

bool SeekExact(db::DbServer& table, std::string_view tag, std::string_view key) {
  if (!table.SetOrder(tag)) return false;
  const std::optional<db::Expr> expr =
      db::Expr::Compile(table.OrderKey(table.IndexOrd()), &table, nullptr, nullptr);
  if (!expr) return false;
  const std::string wanted = rt::RTrim(key);
  // Blanks sort below every printable character, so the first key that
  // begins with the trimmed text is the exact one whenever it exists.
  if (!table.Seek(db::Value(wanted)) || table.Eof()) return false;
  const db::Value found = expr->Eval(table);
  const auto* text = std::get_if<std::string>(&found);
  return text != nullptr && rt::RTrim(*text) == wanted;
}

std::string PaymentCodeKey(std::string_view code) {
  return std::string(kInvoiceTerm) + rt::PadL(rt::AllTrim(code), 4);
}

bool SeekPaymentCode(db::DbServer& table, std::string_view code) {
  const std::string trimmed = rt::AllTrim(code);
  if (trimmed.empty()) return false;
  return SeekExact(table, "CODPAG", PaymentCodeKey(trimmed)) ||
         SeekExact(table, "CODPAG", std::string(kInvoiceTerm) + trimmed);
}

}  // namespace tables
