/*
 * Builds the text of a bank-receipt flow from a header, a list of receipts and the firm's data.
 * Check is the centre: it trims, pads and upper-cases the codes into a Checked value and gathers
 * refusals in Italian. CheckCbiFlow hands back those refusals, while BuildCbiFlow runs the same
 * Check again and returns an empty text if there are any. Otherwise it joins padded fields into
 * records, taking codes and cents from the checked rows and free text from the receipts at the
 * same index. Free text goes through CbiText first, so that one byte is one column by the time a
 * field is cut or padded.
 */
#include "riba/cbi.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

// True for an empty text as well, so callers test for emptiness or length themselves. The
// comparison by range keeps the answer independent of the locale.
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

bool HasLetterOrDigit(std::string_view s) {
  for (const char c : s) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

// A numeric code of at most `width` digits, right-aligned with zeros; nullopt
// when it has other characters or too many digits, or is empty.
std::optional<std::string> NumericCode(std::string_view raw, size_t width) {
  const std::string v = rt::AllTrim(raw);
  // The length test also protects the next line: width - v.size() is unsigned and would wrap to a
  // huge count. With width 5, " 3069 " becomes "03069".
  if (v.empty() || !AllDigits(v) || v.size() > width) return std::nullopt;
  return std::string(width - v.size(), '0') + v;
}

// A bank code of the debtor: as NumericCode, and never all zeros (no bank
// has that code; the bank refuses the receipt).
std::optional<std::string> BankCode(std::string_view raw, size_t width) {
  std::optional<std::string> v = NumericCode(raw, width);
  // Tested after the padding, so "0" and "00000" are refused alike.
  if (v && v->find_first_not_of('0') == std::string::npos) return std::nullopt;
  return v;
}

// An account number: letters and digits, at most `width`, upper case,
// right-aligned with zeros as the banks keep it.
std::optional<std::string> AccountCode(std::string_view raw, size_t width) {
  const std::string v = rt::Upper(rt::AllTrim(raw));
  // Blanks or punctuation inside the number refuse it rather than being dropped; "1234" with width
  // 12 becomes "000000001234".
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
  // The digit required in third place keeps a fiscal code whole: "IT01234567897" loses its "IT",
  // but "RSSMRA80A01F205X" has a letter there and stays as it is.
  if (v.size() > 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
      std::isalpha(static_cast<unsigned char>(v[1])) && std::isdigit(static_cast<unsigned char>(v[2]))) {
    v = v.substr(2);
  }
  return v;
}

// A fiscal identifier (VAT number without its country prefix, or fiscal
// code), upper case, left-aligned with blanks in its 16 columns. An Italian
// one is 11 digits, or 16 characters of a fiscal code's form with a right
// check letter; a foreign one is letters and digits. nullopt when missing or
// invalid.
std::optional<std::string> FiscalCode(std::string_view raw, std::string_view country) {
  constexpr size_t kWidth = 16;
  const std::string v = rt::Upper(rt::AllTrim(raw));
  if (v.empty() || !AllAlnum(v) || v.size() > kWidth) return std::nullopt;
  // A number without a prefix is treated as Italian. With any other country, the check characters
  // are not looked at and the tests above are the whole control.
  if (country.empty() || country == "IT") {
    const bool valid = (v.size() == 11 && shell::CHECKIVA(v, "IT")) || (v.size() == 16 && shell::FiscalCodeShape(v) && shell::CHECKCF(v));
    if (!valid) return std::nullopt;
  }
  return v + std::string(kWidth - v.size(), ' ');
}

// Rounding to two decimals comes first, then the product is rounded again instead of truncated:
// 0.29 * 100.0 falls just below 29 in binary and a plain cast would give 28.
int64_t Cents(double amount) { return std::llround(rt::Round(amount, 2) * 100.0); }

// A value wider than the field comes back whole and would shift what follows, so limits must be
// enforced beforehand; Check does so for amounts (13 digits) and the flow total (15).
std::string Zeros(int64_t value, size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), '0') + digits;
}

// Text in plain ASCII without blanks around it.
std::string Plain(std::string_view utf8) { return rt::AllTrim(CbiText(utf8)); }

// Text cut or padded with blanks to `width`.
std::string Text(std::string_view utf8, size_t width) {
  // Folding comes before the trim and the cut. A leading "°" turns into a blank that the trim then
  // removes, and resize cannot split a character because the text is ASCII by now.
  std::string v = Plain(utf8);
  if (v.size() > width) v.resize(width);
  return v + std::string(width - v.size(), ' ');
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The normalised values of one flow; built only when every value fits.
struct Checked {
  // Held at their record widths: 5 for sia, abi and cab, 12 for account, 16 for companyVat. A
  // refused value stays empty.
  std::string sia, abi, cab, account, companyVat;
  struct Row {
    // Names, addresses and towns have no place here: they are cut to fit instead of being refused
    // for length, and are written from the Receipt itself.
    std::string abi, cab, cap, province, fiscal, number;
    int64_t cents = 0;
  };
  std::vector<Row> rows;
  // Must be empty before any other member is used for writing.
  std::vector<std::string> errors;
};

std::string ReceiptLabel(const Receipt& r) {
  return "Scadenza del " + rt::DTOC(r.due) + " (" + rt::AllTrim(r.name) + "): ";
}

// Goes on after a refusal, so the user gets the whole list in one pass instead of one fault per
// attempt.
Checked Check(const CbiHeader& h, const std::vector<Receipt>& receipts, const CbiCompany& company) {
  Checked c;
  const std::string sia = rt::AllTrim(h.sia);
  // The SIA code is never padded: a shorter one is refused, unlike the ABI, CAB and account, which
  // are filled up with zeros.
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
  // The prefix and the number travel apart: the prefix selects the Italian check, and the number
  // is written without it. When this fails, the next two branches tell a missing number from a
  // wrong one.
  if (auto v = FiscalCode(WithoutCountry(company.vat), CountryOf(company.vat))) {
    c.companyVat = *v;
  } else if (rt::AllTrim(company.vat).empty()) {
    c.errors.push_back("Manca la partita IVA dell'azienda: indicarla nelle preferenze.");
  } else {
    c.errors.push_back("La partita IVA dell'azienda \"" + rt::AllTrim(company.vat) + "\" non è valida.");
  }
  // Record 20 carries the firm's name: the bank refuses it blank.
  if (!HasLetterOrDigit(Plain(company.name))) {
    c.errors.push_back(rt::AllTrim(company.name).empty()
                           ? "Manca la ragione sociale dell'azienda: indicarla nelle preferenze (scheda \"Azienda\")."
                           : "La ragione sociale dell'azienda \"" + rt::AllTrim(company.name) +
                                 "\" non contiene lettere o cifre: correggerla nelle preferenze (scheda \"Azienda\").");
  }
  // The receipt's sequence number and the receipt count in the EF record have 7 columns each.
  if (receipts.size() > 9999999) c.errors.push_back("Il flusso contiene troppe Ri.Ba. !");
  int64_t total = 0;
  for (const Receipt& r : receipts) {
    Checked::Row row;
    const std::string label = ReceiptLabel(r);
    const auto refuse = [&](const std::string& what) { c.errors.push_back(label + what); };
    if (r.due.IsEmpty()) refuse("manca la data di scadenza.");
    row.cents = Cents(r.amount);
    // Judged on the rounded cents, as they will be written: 0.004 comes to 0 and is refused. The
    // 13 digits are the width of the amount field in record 14.
    if (row.cents <= 0 || std::to_string(row.cents).size() > 13) {
      refuse("l'importo deve essere maggiore di zero e al più di 13 cifre.");
    }
    // A negative amount has been refused above; leaving it out of the sum keeps it from hiding a
    // total that is too large.
    total += row.cents > 0 ? row.cents : 0;
    // Looks at the folded text, since a name such as "°" is not empty as typed but would leave the
    // field blank.
    if (Plain(r.name).empty()) refuse("manca il nome del debitore.");
    if (auto v = BankCode(r.abi, 5)) {
      row.abi = *v;
    } else {
      refuse("il codice ABI della banca del debitore \"" + rt::AllTrim(r.abi) + "\" manca o non è valido.");
    }
    if (auto v = BankCode(r.cab, 5)) {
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
    // The number comes from fiscalId but the country from vat, the field that keeps the prefix. An
    // empty vat therefore means the Italian rules.
    if (auto v = FiscalCode(r.fiscalId, CountryOf(r.vat))) {
      row.fiscal = *v;
    } else if (rt::AllTrim(r.fiscalId).empty()) {
      refuse("manca la partita IVA o il codice fiscale del debitore.");
    } else {
      refuse("la partita IVA o il codice fiscale \"" + rt::AllTrim(r.fiscalId) + "\" non è valido.");
    }
    const std::string number = rt::AllTrim(r.number);
    // A missing number is allowed, unlike the other codes, and is written as ten zeros.
    if (number.empty()) {
      row.number = std::string(10, '0');
    } else if (AllDigits(number) && number.size() <= 10) {
      row.number = std::string(10 - number.size(), '0') + number;
    } else {
      refuse("il numero di ricevuta \"" + number + "\" non è valido: al più 10 cifre.");
    }
    // Added even when some value was refused, so that rows[i] stays the row of receipts[i].
    c.rows.push_back(row);
  }
  if (std::to_string(total).size() > 15) c.errors.push_back("Il totale del flusso supera 15 cifre.");
  return c;
}

// The padding lets a record be given only up to its last used column. With CR LF, a record takes
// 122 bytes in the file.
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

namespace {

// The base letters of U+00C0..U+017F; '*' marks the ligatures (two
// letters) and ' ' the signs that are no letter.
constexpr std::string_view kFoldLatin =
    "AAAAAA*CEEEEIIII"
    "DNOOOOO OUUUUY s"
    "aaaaaa*ceeeeiiii"
    "dnooooo ouuuuy y"
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii**JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "Oo**RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

// The ASCII form of one code point beyond ASCII: a letter with marks its
// base letter, a ligature its two letters, the euro sign "EUR", a combining
// mark nothing; anything else a blank, so that no neighbour is joined.
std::string_view FoldCodePoint(uint32_t cp) {
  // Comes before the table lookup because a table cell holds one character: the ligatures marked
  // '*' there are answered here with two letters, and so is U+00DF, whose cell has a single 's'.
  switch (cp) {
    case 0xC6: return "AE";
    case 0xE6: return "ae";
    case 0xDF: return "ss";
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    case 0x218: return "S";  // comma below (Romanian)
    case 0x219: return "s";
    case 0x21A: return "T";
    case 0x21B: return "t";
    case 0x20AC: return "EUR";
    case 0x2018:
    case 0x2019: return "'";
    default: break;
  }
  // The base letter before the mark has already been written, so a blank here would split the
  // word.
  if (cp >= 0x300 && cp <= 0x36F) return {};
  // The table starts at U+00C0: U+0160 is at offset 160 and gives 'S'. The view points into
  // constant data and stays usable after the return.
  if (cp >= 0xC0 && cp <= 0x17F) return kFoldLatin.substr(cp - 0xC0, 1);
  return " ";
}

}  // namespace

std::string CbiText(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      // Control characters become blanks too, so a CR or LF inside a name cannot end the record
      // early.
      out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence. A stray byte counts as 1 and a four-byte
    // character is not decoded; in both cases cp stays 0 and yields a single blank.
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence broken off at the end of the text is shortened, so that next() does not read past
    // it.
    if (i + len > utf8.size()) len = utf8.size() - i;
    uint32_t cp = 0;
    auto next = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(utf8[i + k]) & 0x3F); };
    // For example, C3 A0 gives (3 << 6) | 0x20 = 0xE0, which folds to 'a'.
    if (len == 2) cp = ((c & 0x1Fu) << 6) | next(1);
    if (len == 3) cp = ((c & 0x0Fu) << 12) | (next(1) << 6) | next(2);
    out += FoldCodePoint(cp);
    i += len;
  }
  return out;
}

// At full length this is 6 + 1 + 6 + 1 + 6 = 20 characters, the width of the support field;
// anything longer would lose the end of the tag when BuildCbiFlow cuts it.
std::string SupportName(std::string_view description, std::string_view time, std::string_view tag) {
  std::string digits;
  for (const char c : time) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return rt::AllTrim(rt::Left(Plain(description), 6)) + " " + digits + " " + rt::Left(Plain(tag), 6);
}

std::string SupportTag() {
  static constexpr std::string_view kSymbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device device;
  // Both bounds are inclusive, hence the - 1.
  std::uniform_int_distribution<size_t> pick(0, kSymbols.size() - 1);
  std::string tag;
  for (int i = 0; i < 6; ++i) tag += kSymbols[pick(device)];
  return tag;
}

std::vector<std::string> CheckCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                                      const CbiCompany& company) {
  return Check(header, receipts, company).errors;
}

std::string BuildCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                         const CbiCompany& company, const rt::Date& created) {
  const Checked c = Check(header, receipts, company);
  if (!c.errors.empty()) return {};
  // Any mode other than "P" is written as a recall, with its own reason, sign and total column.
  const bool presentation = header.mode == "P";
  const std::string date = DATA2ST(created);
  // Prepared once because the IB and EF records must carry the same name.
  const std::string support = Text(header.support, 20);
  std::string out;
  // The support name fills columns 20-39, and the 74 blanks bring the "E" to column 114.
  out += Line(" IB" + c.sia + c.abi + date + support + Blanks(74) + "E");
  int64_t total = 0;
  for (size_t i = 0; i < receipts.size(); ++i) {
    const Receipt& r = receipts[i];
    const Checked::Row& row = c.rows[i];
    const std::string n = Zeros(static_cast<int64_t>(i + 1), 7);
    total += row.cents;
    // Columns: due date 23-28, reason 29-33, amount 34-46, sign 47, the firm's bank and account
    // 48-69, the debtor's bank 70-79, SIA 92-96, then "E" in 120. Changing one width moves
    // everything after it.
    out += Line(" 14" + n + Blanks(12) + DATA2ST(r.due) + (presentation ? "30000" : "30100") +
                Zeros(row.cents, 13) + (presentation ? "-" : "+") + c.abi + c.cab + c.account + row.abi + row.cab +
                Blanks(12) + c.sia + "4" + Blanks(16) + Blanks(6) + "E");
    out += Line(" 20" + n + Text(company.name, 24));
    // The debtor's name fills both of its 30-column fields.
    out += Line(" 30" + n + Text(r.name, 60) + row.fiscal);
    // Bank and agency share the last 50 columns. If either is empty, the blank that joins them is
    // trimmed away by Text.
    out += Line(" 40" + n + Text(r.address, 30) + row.cap + Text(r.town, 23) + row.province +
                Text(Plain(r.bank) + " " + Plain(r.agency), 50));
    out += Line(" 50" + n + Text(r.description, 80) + Blanks(10) + c.companyVat);
    out += Line(" 51" + n + row.number + Text(company.name, 20));
    out += Line(" 70" + n);
  }
  const std::string zeros15(15, '0');
  const std::string sum = Zeros(total, 15);
  // The first total column belongs to presentations, the second to recalls, and the other is
  // zeros. The record count includes IB and EF: one receipt gives 7 + 2 = 9, three give 23.
  out += Line(" EF" + c.sia + c.abi + date + support + Blanks(6) + Zeros(static_cast<int64_t>(receipts.size()), 7) +
              (presentation ? sum : zeros15) + (presentation ? zeros15 : sum) +
              Zeros(static_cast<int64_t>(receipts.size() * 7 + 2), 7) + Blanks(24) + "E");
  return out;
}

}  // namespace riba
