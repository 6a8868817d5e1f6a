// One check of a data folder's books, for a test to call once its road has
// written: every fault it finds, in words, so that a test asserts the books
// sound with EXPECT_THAT(CheckBooks(), IsEmpty()).
//
// What it holds the folder to, in each year asked:
// - Due dates: the open instalments of each stored invoice or credit note
//   that has any (InstalmentsOf: its protocol and date, copies in later
//   years counted once) ask together what it owes, as the figures it was
//   stored with give it (DueTotalOf less CoveredAmount). A due date naming a
//   document by protocol that no stored document owns (FindDueDocument), or
//   one Prima Nota made for the entry of a document or payment (P_NOTA), is
//   a second set.
// - With the entry proposals on while the documents were made, each invoice and credit note above zero is in the books: its
//   journal mark, lines, and a line with a VAT code; but for those the
//   clerk was told are not.
// - No entry up to a book's own definitive print lacks the number that book
//   prints: the journal book's order number (ORDINE), a VAT register's
//   (ORDIVA; the sales register prints the till's takings, "O", too).
// Reads the tables only; the run's globals (data folder, working year, year
// list) say where. EXPECT_THAT(CheckBooks(true), IsEmpty()) after a road
// run with the proposals on.
#ifndef ZUBO_DOCUMENTS_LINES_BOOKS_CHECK_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_LINES_BOOKS_CHECK_TEST_SUPPORT_H_

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/globals.h"
#include "data/datatable.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/todo.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/parac.h"

namespace documents::testsupport {

namespace books_check_internal {

inline std::string Amount(double v) { return rt::StrTran(rt::AllTrim(rt::Str(rt::Round(v, 2), 15, 2)), ".", ","); }

inline rt::Date DayOf(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

inline std::string TextOf(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

inline std::vector<std::string> YearsOf(const std::vector<std::string>& asked) {
  if (!asked.empty()) return asked;
  const std::string working = shell::Glob().workingYear;
  std::vector<std::string> years = duedates::YearsBackFrom(working);
  std::reverse(years.begin(), years.end());
  const std::vector<std::string> later = duedates::YearsFrom(working);
  years.insert(years.end(), later.begin() + 1, later.end());
  return years;
}

// What a year's journal lines hold of each entry (by protocol).
struct EntryLines {
  int lines = 0;
  int vatLines = 0;
};

inline std::map<std::string, EntryLines> LinesByProtocol(const std::string& folder) {
  std::map<std::string, EntryLines> out;
  const std::unique_ptr<data::DataTable> lines = data::OpenTable("PNOTAD", folder, true, true);
  if (!lines || !lines->IsOpen()) return out;
  lines->SetOrder(0);
  for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
    EntryLines& e = out[rt::AllTrim(lines->Text("NUMPROT"))];
    ++e.lines;
    if (!rt::AllTrim(lines->Text("COD_IVA")).empty()) ++e.vatLines;
  }
  return out;
}

inline bool InvoiceOrNote(std::string_view causale) {
  return IsDocumentCausale(causale) && (CausaleKind(causale) == 'F' || CausaleKind(causale) == 'N');
}

// What the open instalments of the document `doc` stands on ask, over its
// year and the later ones; nullopt when it has no due dates.
inline std::optional<double> AskedOf(const MOVIDOC& doc, const std::string& year) {
  const auto instalments =
      duedates::InstalmentsOf(false, duedates::ProtocolKey(doc.NUMPROT()), std::nullopt, doc.DATADOC(), year);
  if (instalments.empty()) return std::nullopt;
  double asked = 0;
  for (const auto& records : instalments) {
    const duedates::DueRecord standing = duedates::StandingOf(records).record;
    const std::unique_ptr<duedates::TODO> agenda = duedates::OpenAgenda(standing.year, true);
    if (!agenda || !agenda->IsOpen() || !agenda->GoTo(standing.recno) || agenda->Eof()) continue;
    if (rt::AllTrim(agenda->OK()) == duedates::kSettled) continue;
    asked += duedates::AskedAmount(*agenda);
  }
  return rt::Round(asked, 2);
}

}  // namespace books_check_internal

// How the check names a document: causale, number and the year of its
// folder ("BVF 4/2026").
inline std::string BooksDocumentName(const MOVIDOC& doc, const std::string& year) {
  return rt::AllTrim(doc.CAUSALE()) + " " + rt::AllTrim(doc.NUMDOC()) + "/" + year;
}

// `proposals`: the entry proposals were on while the documents were made.
// `toldOutside`: the documents the clerk was told are not in the books, as
// BooksDocumentName gives them ("BVF 4/2026"). `years`: the years to read;
// empty, the working year and every year with a folder.
inline std::vector<std::string> CheckBooks(bool proposals = false, const std::vector<std::string>& toldOutside = {},
                                           const std::vector<std::string>& years = {}) {
  using namespace books_check_internal;
  std::vector<std::string> faults;
  for (const std::string& year : YearsOf(years)) {
    const std::string folder = duedates::TablesFolderOf(year);
    MOVIDOC docs(folder, true, true);
    if (!docs.IsOpen()) {
      faults.push_back("anno " + year + ": i documenti non si aprono");
      continue;
    }
    const std::map<std::string, EntryLines> lines = LinesByProtocol(folder);
    const rt::Date journalPrinted = settings::ULDATA("G", folder);
    for (docs.GoTop(); !docs.Eof(); docs.Skip()) {
      const std::string causale = docs.CAUSALE();
      const std::string protocol = rt::AllTrim(docs.NUMPROT());
      const bool entry = !rt::AllTrim(docs.PNOTA()).empty();
      if (InvoiceOrNote(causale)) {
        const std::string name = BooksDocumentName(docs, year);
        if (const std::optional<double> asked = AskedOf(docs, year)) {
          const double owed = std::max(0.0, rt::Round(std::fabs(DueTotalOf(docs)) - CoveredAmount(docs), 2));
          if (rt::Round(*asked - owed, 2) != 0) {
            faults.push_back(name + ": le scadenze aperte chiedono " + Amount(*asked) + ", il documento deve " +
                             Amount(owed));
          }
        }
        const bool told =
            std::find(toldOutside.begin(), toldOutside.end(), name) != toldOutside.end();
        if (proposals && !told && docs.IMPORTO() > 0) {
          const auto found = lines.find(protocol);
          if (!entry) {
            faults.push_back(name + ": senza movimento contabile");
          } else if (found == lines.end() || found->second.lines == 0) {
            faults.push_back(name + ": il movimento contabile non ha voci");
          } else if (found->second.vatLines == 0) {
            faults.push_back(name + ": il movimento contabile non ha la voce I.V.A.");
          }
        }
      }
      if (!entry) continue;
      const rt::Date registered = docs.DATAPROT();
      const std::string entryName = "movimento prot. " + protocol + " del " + rt::DTOC(registered) + " (anno " + year + ")";
      if (settings::PrintedDefinitively(registered, journalPrinted) && rt::AllTrim(docs.Text("ORDINE")).empty()) {
        faults.push_back(entryName + ": stampato nel Libro Giornale senza numero");
      }
      const std::string type = rt::AllTrim(docs.Text("TIPOCAU"));
      const std::string reg = type == "O" ? "V" : type;
      const std::optional<settings::RegisterProgress> vatPrinted =
          reg == "V" || reg == "A" || reg == "E" || reg == "P" ? settings::ReadRegisterProgress(reg, folder)
                                                               : std::nullopt;
      if (vatPrinted && settings::PrintedDefinitively(registered, vatPrinted->date) &&
          rt::AllTrim(docs.Text("ORDIVA")).empty()) {
        faults.push_back(entryName + ": stampato nel registro I.v.a. senza numero");
      }
    }

    // Due dates no document owns, or made a second time by Prima Nota.
    const std::unique_ptr<duedates::TODO> agenda = duedates::OpenAgenda(year, true);
    if (!agenda || !agenda->IsOpen()) {
      faults.push_back("anno " + year + ": lo scadenzario non si apre");
      continue;
    }
    agenda->SetOrder(0);
    for (agenda->GoTop(); !agenda->Eof(); agenda->Skip()) {
      const std::string due = "scadenza del " + rt::DTOC(agenda->DATA()) + " di " + Amount(agenda->IMPORTO()) +
                              " (anno " + year + ", doc. " + rt::AllTrim(agenda->NDOC()) + " del " +
                              rt::DTOC(agenda->DATADOC()) + ")";
      if (!rt::AllTrim(agenda->N_PROT()).empty()) {
        if (!duedates::FindDueDocument(duedates::DueDocumentKeyOf(*agenda))) {
          faults.push_back(due + ": nessun documento registrato ha il protocollo " + rt::AllTrim(agenda->N_PROT()) +
                           " con questo numero e questa data");
        }
        continue;
      }
      const std::string entry = rt::AllTrim(agenda->P_NOTA());
      if (entry.empty()) continue;
      // Prima Nota's own due dates name its entry; the entry of a document
      // or of a payment is no entry of its own.
      for (const std::string& back : duedates::YearsBackFrom(year)) {
        MOVIDOC headers(duedates::TablesFolderOf(back), true, true);
        if (!headers.IsOpen() || !headers.SetOrder("PROTOCOLLO")) continue;
        headers.Seek(db::Value(ProtocolKey(entry)));
        bool named = false;
        for (; headers.Found() && !headers.Eof() && rt::AllTrim(headers.NUMPROT()) == entry; headers.Skip()) {
          if (headers.DATADOC() != agenda->DATADOC() || rt::AllTrim(headers.PNOTA()).empty()) continue;
          named = true;
          const std::string c = headers.CAUSALE();
          if (IsDocumentCausale(c) || CausaleClass(c) == 'P') {
            faults.push_back(due + ": fatta da Prima Nota per il movimento di " + BooksDocumentName(headers, back) +
                             ", una seconda volta");
          }
          break;
        }
        if (named) break;
      }
    }
  }
  return faults;
}

}  // namespace documents::testsupport

#endif  // ZUBO_DOCUMENTS_LINES_BOOKS_CHECK_TEST_SUPPORT_H_
