// The lines proposed to a journal entry: the reasons offered for a
// document, the lines of a document's entry from its reason's template, its
// amount and its VAT rows, the stored lines of an existing entry, and the
// lines of a reason chosen by hand (or of an opening balance).
//
// Every proposed line passes through the line rules (EntryLines): a
// complete account code takes the chart's description, anything else opens
// the picker; a VAT code not in the table opens the VAT picker.
#ifndef ZUBO_JOURNAL_CORE_PROPOSALS_H_
#define ZUBO_JOURNAL_CORE_PROPOSALS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/payment_entry_date.h"
#include "journal/core/entry_lines.h"
#include "journal/core/year_tables.h"

namespace journal {

// One VAT row of a document: its code and taxable amount, and its VAT when
// the document states it (a code's part of the invoice's VAT by rate);
// otherwise taxable x the code's rate.
struct VatRow {
  std::string code;
  double taxable = 0;
  std::optional<double> vat{};
};

// The key of the template lines that name a document's customer or
// supplier (accounts/payment_entry_date.h).
using accounts::DocumentKey;

// The reasons offered for a document: the reason of each template line of
// the key, in the key's order, a name repeated right after itself listed
// once. `applied` gets the first (blank when none).
std::vector<std::string> DocumentReasons(const YearTables& tables, std::string_view causale,
                                         std::string_view sideMaster, std::string* applied);

// The reason a document's entry is proposed with, among `offered`
// (DocumentReasons): the first; for an invoice or credit note whose VAT is
// split payment, which the firm does not owe, the first of the public
// administration's register (type "P"). nullopt for such a document when
// no reason offered is of that register: the proposal says so.
std::optional<std::string> ProposedReason(const YearTables& tables, const std::vector<std::string>& offered,
                                          bool splitPayment);

// True for the reason types whose last template line is the VAT line.
bool VatTemplateType(std::string_view reasonType);

struct DocumentProposal {
  std::vector<TemplateLine> templ;  // the applied reason's template lines
  std::string subjectAccount;        // the customer's or supplier's account ("" none)
  std::string subjectName;
  double amount = 0;
  std::vector<VatRow> vatRows;
  std::string key{};                 // the document's key (DocumentKey); "" line 1 is the subject's
};
// Appends the lines of a document's entry: the subject line, the first
// template line in line order whose kind, side and account begin with the
// document's key (the line the reason was offered for; line 1 when none
// does), leads and takes the whole amount on its side; the other lines keep
// their order: one VAT row each (the second-to-last every row left), a line
// that finds no row left the amount not placed yet; the last of them in a
// VAT reason becomes the VAT line.
void ProposeFromDocument(EntryLines& lines, const DocumentProposal& p);

// Appends the template lines of a reason with zero amounts; its VAT
// template (for type "I" both "I" lines, the later one kept) becomes the VAT line.
void ProposeFromTemplate(EntryLines& lines, const std::vector<TemplateLine>& templ);

// Appends one credit line with zero amounts per balance-sheet account.
void ProposeOpeningBalance(EntryLines& lines, const YearTables& tables);

// Loads the stored lines of the entry `numprot` (as stored, 12 characters)
// from "pnotad.tdz" of the folder: ordinary lines (kind blank, "B", "b")
// with their record numbers, the last line of another kind as the VAT line.
// False when the table does not open.
bool LoadStoredLines(EntryLines& lines, const std::string& folder, const std::string& numprot);

}  // namespace journal

#endif  // ZUBO_JOURNAL_CORE_PROPOSALS_H_
