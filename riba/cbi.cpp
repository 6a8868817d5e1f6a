#include "riba/cbi.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

bool AllDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool AllLetters(std::string_view s) {
  for (const char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool AllAlnum(std::string_view s) {
  for (const char c : s) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

// A numeric code of at most `width` digits, right-aligned with zeros; nullopt
// when it has other characters or too many digits, or is empty.
std::optional<std::string> NumericCode(std::string_view raw, size_t width) {
  const std::string v = rt::AllTrim(raw);
  if (v.empty() || !AllDigits(v) || v.size() > width) return std::nullopt;
  return std::string(width - v.size(), '0') + v;
}

// An account number: letters and digits, at most `width`, upper case,
// right-aligned with zeros as the banks keep it.
std::optional<std::string> AccountCode(std::string_view raw, size_t width) {
  const std::string v = rt::Upper(rt::AllTrim(raw));
  if (v.empty() || !AllAlnum(v) || v.size() > width) return std::nullopt;
  return std::string(width - v.size(), '0') + v;
}

// The two-letter country prefix of a VAT number, "" when it has none.
std::string CountryOf(std::string_view vat) {
  const std::string v = rt::AllTrim(vat);
  if (v.size() >= 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
      std::isalpha(static_cast<unsigned char>(v[1]))) {
    return rt::Upper(v.substr(0, 2));
  }
  return {};
}

// The VAT number without a two-letter country prefix.
std::string WithoutCountry(std::string_view vat) {
  std::string v = rt::AllTrim(vat);
  if (v.size() > 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
      std::isalpha(static_cast<unsigned char>(v[1])) && std::isdigit(static_cast<unsigned char>(v[2]))) {
    v = v.substr(2);
  }
  return v;
}

// A fiscal identifier (VAT number without its country prefix, or fiscal
// code), upper case, left-aligned with blanks in its 16 columns. An Italian
// one is 11 digits or 16 characters with a right check character; a
// foreign one is letters and digits. nullopt when missing or invalid.
std::optional<std::string> FiscalCode(std::string_view raw, std::string_view country) {
  constexpr size_t kWidth = 16;
  const std::string v = rt::Upper(rt::AllTrim(raw));
  if (v.empty() || !AllAlnum(v) || v.size() > kWidth) return std::nullopt;
  if (country.empty() || country == "IT") {
    const bool valid = (v.size() == 11 && shell::CHECKIVA(v, "IT")) || (v.size() == 16 && shell::CHECKCF(v));
    if (!valid) return std::nullopt;
  }
  return v + std::string(kWidth - v.size(), ' ');
}

int64_t Cents(double amount) { return std::llround(rt::Round(amount, 2) * 100.0); }

std::string Zeros(int64_t value, size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), '0') + digits;
}

// Text in plain ASCII without blanks around it.
std::string Plain(std::string_view utf8) { return rt::AllTrim(CbiText(utf8)); }

// Text cut or padded with blanks to `width`.
std::string Text(std::string_view utf8, size_t width) {
  std::string v = Plain(utf8);
  if (v.size() > width) v.resize(width);
  return v + std::string(width - v.size(), ' ');
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The normalised values of one flow; built only when every value fits.
struct Checked {
  std::string sia, abi, cab, account, companyVat;
  struct Row {
    std::string abi, cab, cap, province, fiscal, number;
    int64_t cents = 0;
  };
  std::vector<Row> rows;
  std::vector<std::string> errors;
};

std::string ReceiptLabel(const Receipt& r) {
  return "Scadenza del " + rt::DTOC(r.due) + " (" + rt::AllTrim(r.name) + "): ";
}

Checked Check(const CbiHeader& h, const std::vector<Receipt>& receipts, const CbiCompany& company) {
  Checked c;
  const std::string sia = rt::AllTrim(h.sia);
  if (sia.size() != 5 || !AllAlnum(sia)) {
    c.errors.push_back("Il codice SIA \"" + sia + "\" non è valido: deve avere 5 lettere o cifre.");
  } else {
    c.sia = rt::Upper(sia);
  }
  if (auto v = NumericCode(h.abi, 5)) {
    c.abi = *v;
  } else {
    c.errors.push_back("Il codice ABI della banca di appoggio \"" + rt::AllTrim(h.abi) +
                       "\" non è valido: deve avere al più 5 cifre.");
  }
  if (auto v = NumericCode(h.cab, 5)) {
    c.cab = *v;
  } else {
    c.errors.push_back("Il codice CAB della banca di appoggio \"" + rt::AllTrim(h.cab) +
                       "\" non è valido: deve avere al più 5 cifre.");
  }
  if (auto v = AccountCode(h.account, 12)) {
    c.account = *v;
  } else {
    c.errors.push_back("Il numero di conto della banca di appoggio \"" + rt::AllTrim(h.account) +
                       "\" non è valido: deve avere al più 12 lettere o cifre.");
  }
  if (auto v = FiscalCode(WithoutCountry(company.vat), CountryOf(company.vat))) {
    c.companyVat = *v;
  } else if (rt::AllTrim(company.vat).empty()) {
    c.errors.push_back("Manca la partita IVA dell'azienda: indicarla nelle preferenze.");
  } else {
    c.errors.push_back("La partita IVA dell'azienda \"" + rt::AllTrim(company.vat) + "\" non è valida.");
  }
  if (receipts.size() > 9999999) c.errors.push_back("Il flusso contiene troppe Ri.Ba. !");
  int64_t total = 0;
  for (const Receipt& r : receipts) {
    Checked::Row row;
    const std::string label = ReceiptLabel(r);
    const auto refuse = [&](const std::string& what) { c.errors.push_back(label + what); };
    if (r.due.IsEmpty()) refuse("manca la data di scadenza.");
    row.cents = Cents(r.amount);
    if (row.cents <= 0 || std::to_string(row.cents).size() > 13) {
      refuse("l'importo deve essere maggiore di zero e al più di 13 cifre.");
    }
    total += row.cents > 0 ? row.cents : 0;
    if (Plain(r.name).empty()) refuse("manca il nome del debitore.");
    if (auto v = NumericCode(r.abi, 5)) {
      row.abi = *v;
    } else {
      refuse("il codice ABI della banca del debitore \"" + rt::AllTrim(r.abi) + "\" manca o non è valido.");
    }
    if (auto v = NumericCode(r.cab, 5)) {
      row.cab = *v;
    } else {
      refuse("il codice CAB della banca del debitore \"" + rt::AllTrim(r.cab) + "\" manca o non è valido.");
    }
    if (Plain(r.address).empty()) refuse("manca l'indirizzo del debitore.");
    const std::string cap = rt::AllTrim(r.cap);
    if (cap.size() == 5 && AllDigits(cap)) {
      row.cap = cap;
    } else if (cap.empty()) {
      refuse("manca il CAP del debitore.");
    } else {
      refuse("il CAP \"" + cap + "\" non è valido: deve avere 5 cifre.");
    }
    if (Plain(r.town).empty()) refuse("manca la località del debitore.");
    const std::string province = rt::AllTrim(r.province);
    if (province.size() == 2 && AllLetters(province)) {
      row.province = rt::Upper(province);
    } else if (province.empty()) {
      refuse("manca la provincia del debitore.");
    } else {
      refuse("la provincia \"" + province + "\" non è valida: deve essere la sigla di due lettere.");
    }
    if (auto v = FiscalCode(r.fiscalId, CountryOf(r.vat))) {
      row.fiscal = *v;
    } else if (rt::AllTrim(r.fiscalId).empty()) {
      refuse("manca la partita IVA o il codice fiscale del debitore.");
    } else {
      refuse("la partita IVA o il codice fiscale \"" + rt::AllTrim(r.fiscalId) + "\" non è valido.");
    }
    const std::string number = rt::AllTrim(r.number);
    if (number.empty()) {
      row.number = std::string(10, '0');
    } else if (AllDigits(number) && number.size() <= 10) {
      row.number = std::string(10 - number.size(), '0') + number;
    } else {
      refuse("il numero di ricevuta \"" + number + "\" non è valido: al più 10 cifre.");
    }
    c.rows.push_back(row);
  }
  if (std::to_string(total).size() > 15) c.errors.push_back("Il totale del flusso supera 15 cifre.");
  return c;
}

std::string Line(std::string record) {
  record.resize(kCbiRecordLength, ' ');
  return record + "\r\n";
}

}  // namespace

std::string Receipt::TownText() const {
  const std::string t = rt::AllTrim(town);
  const std::string p = rt::AllTrim(province);
  if (p.empty()) return t;
  return t + " (" + p + ")";
}

std::string DATA2ST(const rt::Date& date, bool longForm) {
  if (date.IsEmpty()) return Blanks(longForm ? 8 : 6);
  std::string out = Zeros(date.Day(), 2) + Zeros(date.Month(), 2);
  out += longForm ? Zeros(date.Year(), 4) : Zeros(date.Year() % 100, 2);
  return out;
}

std::string IMPCENT(double amount) { return std::to_string(Cents(amount)); }

std::string CbiText(std::string_view utf8) {
  // Latin-1 letters U+00C0..U+00FF without their marks ('?' where none fits).
  static constexpr char kFold[] =
      "AAAAAAACEEEEIIII"
      "DNOOOOO OUUUUY  "
      "aaaaaaaceeeeiiii"
      "dnooooo ouuuuy y";
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
      ++i;
      continue;
    }
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    uint32_t cp = 0;
    auto next = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(utf8[i + k]) & 0x3F); };
    if (len == 2) cp = ((c & 0x1Fu) << 6) | next(1);
    if (len == 3) cp = ((c & 0x0Fu) << 12) | (next(1) << 6) | next(2);
    if (cp == 0xDF) {
      out += "ss";
    } else if (cp >= 0xC0 && cp <= 0xFF) {
      out += kFold[cp - 0xC0];
    } else if (cp == 0x2018 || cp == 0x2019) {
      out += '\'';
    } else {
      out += ' ';
    }
    i += len;
  }
  return out;
}

std::string SupportName(std::string_view description, std::string_view time) {
  std::string digits;
  for (const char c : time) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return rt::AllTrim(rt::Left(Plain(description), 13)) + " " + digits;
}

std::vector<std::string> CheckCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                                      const CbiCompany& company) {
  return Check(header, receipts, company).errors;
}

std::string BuildCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                         const CbiCompany& company, const rt::Date& created) {
  const Checked c = Check(header, receipts, company);
  if (!c.errors.empty()) return {};
  const bool presentation = header.mode == "P";
  const std::string date = DATA2ST(created);
  const std::string support = Text(header.support, 20);
  std::string out;
  out += Line(" IB" + c.sia + c.abi + date + support + Blanks(74) + "E");
  int64_t total = 0;
  for (size_t i = 0; i < receipts.size(); ++i) {
    const Receipt& r = receipts[i];
    const Checked::Row& row = c.rows[i];
    const std::string n = Zeros(static_cast<int64_t>(i + 1), 7);
    total += row.cents;
    out += Line(" 14" + n + Blanks(12) + DATA2ST(r.due) + (presentation ? "30000" : "30100") +
                Zeros(row.cents, 13) + (presentation ? "-" : "+") + c.abi + c.cab + c.account + row.abi + row.cab +
                Blanks(12) + c.sia + "4" + Blanks(16) + Blanks(6) + "E");
    out += Line(" 20" + n + Text(company.name, 24));
    // The debtor's name fills both of its 30-column fields.
    out += Line(" 30" + n + Text(r.name, 60) + row.fiscal);
    out += Line(" 40" + n + Text(r.address, 30) + row.cap + Text(r.town, 23) + row.province +
                Text(Plain(r.bank) + " " + Plain(r.agency), 50));
    out += Line(" 50" + n + Text(r.description, 80) + Blanks(10) + c.companyVat);
    out += Line(" 51" + n + row.number + Text(company.name, 20));
    out += Line(" 70" + n);
  }
  const std::string zeros15(15, '0');
  const std::string sum = Zeros(total, 15);
  out += Line(" EF" + c.sia + c.abi + date + support + Blanks(6) + Zeros(static_cast<int64_t>(receipts.size()), 7) +
              (presentation ? sum : zeros15) + (presentation ? zeros15 : sum) +
              Zeros(static_cast<int64_t>(receipts.size() * 7 + 2), 7) + Blanks(24) + "E");
  return out;
}

}  // namespace riba
