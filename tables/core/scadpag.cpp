#include "tables/core/scadpag.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/demoday.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/code_seek.h"
#include "tables/core/pagamen.h"

namespace tables {
namespace scadpag_internal {

// Longer prefixes that begin like shorter ones come first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kMethods{{
    {"ASSEGNO CIRCOLARE", "MP03"},
    {"ASSEGNO", "MP02"},
    {"BOLLETTINO BANCARIO", "MP07"},
    {"BOLLETTINO DI C/C POSTALE", "MP18"},
    {"BONIFICO", "MP05"},
    {"CARTA DI PAGAMENTO", "MP08"},
    {"CONTANTI PRESSO TESORERIA", "MP04"},
    {"CONTANTI", "MP01"},
    {"DOMICILIAZIONE BANCARIA", "MP16"},
    {"DOMICILIAZIONE POSTALE", "MP17"},
    {"GIROCONTO", "MP15"},
    {"MAV", "MP13"},
    {"QUIETANZA ERARIO", "MP14"},
    {"RID UTENZE", "MP10"},
    {"RID VELOCE", "MP11"},
    {"RID", "MP09"},
    {"SEPA DIRECT DEBIT CORE", "MP20"},
    {"SEPA DIRECT DEBIT B2B", "MP21"},
    {"SEPA DIRECT DEBIT", "MP19"},
    {"VAGLIA CAMBIARIO", "MP06"},
}};

// The leading digits of an offset field as a whole number; 0 for none.
int LeadingDays(std::string_view text) {
  const std::string t = rt::LTrim(text);
  int days = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') break;
    days = days * 10 + (c - '0');
  }
  return days;
}

// BANK when it holds an IBAN (more than four characters trimmed).
std::string CollectionIban(std::string_view bank) {
  const std::string trimmed = rt::AllTrim(bank);
  return rt::Len(trimmed) > 4 ? std::string(bank) : std::string();
}

}  // namespace scadpag_internal

std::vector<int> InstalmentDays(const PAGAMEN& term) {
  std::vector<int> days;
  for (int i = 1; i <= 12; ++i) {
    const int d = scadpag_internal::LeadingDays(term.S(i));
    if (d != 0 || i == 1) days.push_back(d);
  }
  return days;
}

std::string TermsCode(std::string_view pagamento, size_t instalments) {
  if (rt::Upper(rt::Left(pagamento, 7)) == "ANTICIP") return "TP03";
  return instalments > 1 ? "TP01" : "TP02";
}

std::string MethodCode(std::string_view pagamento, bool riba) {
  if (riba) return "MP12";
  const std::string upper = rt::Upper(pagamento);
  for (const auto& [prefix, code] : scadpag_internal::kMethods) {
    if (upper.starts_with(prefix)) return std::string(code);
  }
  return {};
}

rt::Date DueDate(const rt::Date& date, int days, bool endOfMonth) {
  if (!endOfMonth) return date + days;
  if (days % 30 == 0) {
    const int months = date.Year() * 12 + (date.Month() - 1) + days / 30;
    return shell::FINEMESE(months / 12, months % 12 + 1);
  }
  return (date + days).EndOfMonth();
}

std::vector<double> SplitInstalments(double amount, double vat, size_t n, bool vatOnFirst) {
  if (n == 0) return {};
  const auto cents = [](double value) { return std::llround(rt::Round(value, 2) * 100); };
  const int64_t total = cents(amount + vat);
  const int64_t first = vatOnFirst ? cents(vat) : 0;  // what falls on the first instalment alone
  const int64_t split = total - first;
  // Integer division truncates toward zero: every instalment before the last
  // takes at most its share and never more than the whole, so the last one,
  // which takes the rest, keeps the sign of the amount split.
  const int64_t share = split / static_cast<int64_t>(n);
  std::vector<int64_t> parts(n, share);
  parts.back() = split - share * static_cast<int64_t>(n - 1);
  parts.front() += first;
  std::vector<double> amounts;
  amounts.reserve(n);
  for (const int64_t part : parts) amounts.push_back(static_cast<double>(part) / 100);
  return amounts;
}

std::vector<Instalment> SCADPAG(std::string_view code, const rt::Date& date, double amount, double vat) {
  std::vector<Instalment> schedule;
  PAGAMEN term({}, true, true);
  if (!term.IsOpen() || !SeekPaymentCode(term, code)) return schedule;
  const std::vector<int> days = InstalmentDays(term);
  Instalment proto;
  proto.descrizione = term.PAGAMENTO();
  proto.terms = TermsCode(proto.descrizione, days.size());
  proto.method = MethodCode(proto.descrizione, term.RIBA());
  if (proto.method.empty()) proto.method = "MP01";
  proto.riba = term.RIBA();
  proto.fm = term.FM();
  proto.bank = scadpag_internal::CollectionIban(term.BANK());
  const bool vatOnFirst = term.IVA1SCA();

  const std::vector<double> amounts = SplitInstalments(amount, vat, days.size(), vatOnFirst);
  for (size_t k = 0; k < days.size(); ++k) {
    Instalment entry = proto;
    entry.days = days[k];
    entry.due = DueDate(date, days[k], proto.fm);
    entry.amount = amounts[k];
    schedule.push_back(std::move(entry));
  }
  return schedule;
}

PaymentCodes COD2PAGBA(std::string_view code) {
  PAGAMEN term({}, true, true);
  if (!term.IsOpen() || !SeekPaymentCode(term, code)) return {};
  PaymentCodes codes;
  codes.pagamento = term.PAGAMENTO();
  codes.bank = term.BANK();
  codes.terms = TermsCode(codes.pagamento, InstalmentDays(term).size());
  codes.method = MethodCode(codes.pagamento, term.RIBA());
  return codes;
}

}  // namespace tables
