/*
 * Turns documents, reason templates, balance-sheet accounts and stored rows into the lines of a
 * journal entry. For a document, DocumentReasons lists the reasons, ProposedReason picks one, and
 * ProposeFromDocument spreads the amount and the VAT rows over that reason's template. All the
 * loaders append to the EntryLines they are given without emptying it first, and keep the VAT line
 * apart in its single Vat() slot, where a later one overwrites an earlier one.
 */
#include "journal/core/proposals.h"

#include <algorithm>

#include "accounts/pnotad.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace journal {

std::vector<std::string> DocumentReasons(const YearTables& tables, std::string_view causale,
                                         std::string_view sideMaster, std::string* applied) {
  std::vector<std::string> names;
  std::string previous;
  bool first = true;
  for (const TemplateLine& t : tables.TemplatesByKey(DocumentKey(causale, sideMaster))) {
    const std::string name = rt::RTrim(t.causale);
    // Only neighbours are compared: the reasons A, A, B, A give A, B, A. `first` lets a blank name
    // through at the start, where it would equal the initial `previous`.
    if (first || name != previous) names.push_back(name);
    previous = name;
    first = false;
  }
  if (applied) *applied = names.empty() ? std::string() : names.front();
  return names;
}

std::optional<std::string> ProposedReason(const YearTables& tables, const std::vector<std::string>& offered,
                                          bool splitPayment) {
  // Without split payment an empty offer gives a blank reason, not nullopt; nullopt is kept for a
  // split payment with no "P" reason.
  if (!splitPayment) return offered.empty() ? std::string() : offered.front();
  for (const std::string& name : offered) {
    if (tables.ReasonType(name) == "P") return name;
  }
  return std::nullopt;
}

// Used in two ways: ProposeFromDocument passes the type of the reason, ProposeFromTemplate the
// kind of a single template line.
bool VatTemplateType(std::string_view reasonType) {
  return reasonType == "A" || reasonType == "V" || reasonType == "O" || reasonType == "S" || reasonType == "P";
}

namespace proposals_internal {

// Fills one column and leaves the other as it was; any side but "A" counts as debit.
void PutAmount(Line& line, std::string_view side, double amount) {
  if (side == "A") {
    line.avere = rt::Round(amount, 2);
  } else {
    line.dare = rt::Round(amount, 2);
  }
}

// Brings a stored side to exactly "A" or "D": "a" becomes "A", and a blank becomes "D".
std::string Side(std::string_view da) { return rt::Upper(rt::AllTrim(da)) == "A" ? "A" : "D"; }

}  // namespace proposals_internal

using proposals_internal::PutAmount;
using proposals_internal::Side;

namespace {

// The template with the subject's line first: the first line the document's
// key finds (as the reasons' index TC+DA+CONTO reads it), the others in
// their order.
std::vector<TemplateLine> SubjectFirst(const std::vector<TemplateLine>& templ, const std::string& key) {
  std::vector<TemplateLine> out = templ;
  if (key.empty()) return out;
  const auto subject = std::find_if(out.begin(), out.end(), [&](const TemplateLine& t) {
    // Kind and side are padded to one character each, so that a blank kind does not shift the
    // account against the key.
    const std::string indexed = rt::PadR(t.tc, 1) + rt::PadR(t.da, 1) + t.conto;
    return indexed.compare(0, key.size(), key) == 0;
  });
  // Moves the line found to the front and the ones before it down by one: L1, L2, L3 with L3 as
  // the subject become L3, L1, L2.
  if (subject != out.end()) std::rotate(out.begin(), subject, subject + 1);
  return out;
}

}  // namespace

void ProposeFromDocument(EntryLines& lines, const DocumentProposal& p) {
  const std::vector<TemplateLine> templ = SubjectFirst(p.templ, p.key);
  const size_t n = templ.size();
  const size_t r = p.vatRows.size();
  double rest = p.amount;
  size_t i = 1;
  size_t j = 1;
  while (i <= n) {
    const TemplateLine& t = templ[i - 1];
    if (i == 1) {
      Line line;
      line.da = Side(t.da);
      const bool own = rt::AllTrim(p.subjectAccount).empty();
      line.descon = own ? t.desc : p.subjectName;
      PutAmount(line, line.da, p.amount);
      const int idx = lines.Append(line);
      lines.SetAccount(idx, own ? t.conto : p.subjectAccount);
      i = 2;
      continue;
    }
    if (i == n && VatTemplateType(lines.ReasonType())) {
      VatLine& vat = lines.Vat();
      vat.kind = rt::AllTrim(t.tc);
      vat.conto = t.conto;
      vat.descon = t.desc;
      vat.da = Side(t.da);
      i = n + 1;
      continue;
    }
    Line line;
    line.descon = t.desc;
    line.da = Side(t.da);
    const int idx = lines.Append(line);
    lines.SetAccount(idx, t.conto);
    if (j <= r) {
      const VatRow& row = p.vatRows[j - 1];
      PutAmount(lines.At(idx), lines.At(idx).da, row.taxable);
      if (!rt::AllTrim(row.code).empty()) {
        lines.SetVatCode(idx, row.code);
        // Fetched after SetVatCode because the calculation needs the rate that goes with the code:
        // a taxable 100 at 22 gives 22.00. A VAT stated in the row wins over the rate, even when
        // it is zero.
        Line& l = lines.At(idx);
        // The VAT of a document's row is always on top of its taxable amount.
        l.iva = lines.ReasonType() == "E" ? 0 : rt::Round(row.vat.value_or(row.taxable * l.aliva / 100), 2);
      }
      ++j;
    } else {
      // Lines without a row: the first takes `rest`, later ones zero. With amount 100, no VAT rows
      // and three ordinary lines, the amounts are 100 for the subject, then 100 and 0.
      PutAmount(lines.At(idx), lines.At(idx).da, rest);
      rest = 0;
    }
    // Stays on the second-to-last template line while rows remain, so each further row appends
    // another line from the same template. The loop still ends, since `j` grows on each such pass.
    if (!(i == n - 1 && j <= r)) ++i;
  }
}

void ProposeFromTemplate(EntryLines& lines, const std::vector<TemplateLine>& templ) {
  const std::string& type = lines.ReasonType();
  for (const TemplateLine& t : templ) {
    const std::string tc = rt::AllTrim(t.tc);
    // For a reason of type "I" only "I" lines count as VAT; for other types an "I" line is an
    // ordinary one.
    const bool vatTemplate = type == "I" ? tc == "I" : VatTemplateType(tc);
    if (vatTemplate) {
      VatLine& vat = lines.Vat();
      vat.kind = tc;
      vat.conto = t.conto;
      vat.descon = t.desc;
      vat.da = Side(t.da);
      continue;
    }
    Line line;
    line.da = Side(t.da);
    line.tipoc = tc;
    const int idx = lines.Append(line);
    lines.SetAccount(idx, t.conto);
    // The template's description is only a fallback, for when SetAccount has left none.
    if (rt::AllTrim(lines.At(idx).descon).empty()) lines.At(idx).descon = t.desc;
  }
}

// Code and description are both copied from the account, so SetAccount is not called here.
void ProposeOpeningBalance(EntryLines& lines, const YearTables& tables) {
  for (const Account& a : tables.BalanceSheetAccounts()) {
    Line line;
    line.conto = a.code;
    line.descon = a.description;
    line.da = "A";
    lines.Append(line);
  }
}

// An entry without stored lines still returns true and appends nothing.
bool LoadStoredLines(EntryLines& lines, const std::string& folder, const std::string& numprot) {
  PNOTAD t(folder, true, true);
  if (!t.IsOpen() || !t.SetOrder("NPROT")) return false;
  const std::string key = rt::PadR(numprot, 12);
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const std::string kind = rt::AllTrim(t.TIPOC());
    if (kind.empty() || rt::Upper(kind) == "B") {
      Line line;
      line.conto = t.CONTO();
      line.da = Side(t.DA());
      line.descon = t.DESCON();
      line.dare = t.DARE();
      line.avere = t.AVERE();
      line.codIva = rt::AllTrim(t.COD_IVA());
      line.aliva = t.ALIVA();
      line.iva = t.IVA();
      line.ivaDet = rt::AllTrim(t.IVA_DET());
      line.tipoc = kind;
      // The record number ties the line to its row in the table; the VAT line keeps its own in the
      // same way.
      line.nrec = t.RecNo();
      lines.Append(line);
    } else {
      VatLine& vat = lines.Vat();
      vat.nrec = t.RecNo();
      vat.kind = kind;
      vat.conto = t.CONTO();
      vat.descon = t.DESCON();
      vat.da = Side(t.DA());
      vat.dare = t.DARE();
      vat.avere = t.AVERE();
    }
  }
  return true;
}

}  // namespace journal
