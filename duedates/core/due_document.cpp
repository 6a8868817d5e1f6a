#include "duedates/core/due_document.h"

#include <cstdlib>
#include <memory>

#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/inscad.h"
#include "duedates/core/todo.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

std::string StepYear(const std::string& year, int step) { return std::to_string(std::atoi(year.c_str()) + step); }

std::vector<std::string> YearsStepping(const std::string& year, int step) {
  std::vector<std::string> years{year};
  if (year.size() != 4) return years;
  for (std::string y = StepYear(year, step); AgendaYear(y); y = StepYear(y, step)) years.push_back(y);
  return years;
}

std::string FieldText(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

rt::Date FieldDate(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

// Whether the document `doc` stands on, of `year`, is the one `due` names.
bool NamesDocument(const DueDocumentKey& due, const db::DbServer& doc, const std::string& year) {
  // Each year numbers its protocols from 1: a later year's record of the
  // protocol may be a payment carrying the document's number and date, or a
  // document of another kind with the same number and date. A payment is
  // never a due date's document, and one named by number or date is of the
  // due date's side and kind.
  const std::string causale = FieldText(doc, "CAUSALE");
  if (rt::Left(causale, 1) == "P") return false;
  const bool named = !due.date.IsEmpty() || !rt::AllTrim(due.number).empty();
  if (named && due.causale.size() >= 3 && rt::SubStr(causale, 2, 2) != rt::SubStr(due.causale, 2, 2)) return false;
  if (!due.date.IsEmpty() && FieldDate(doc, "DATADOC") != due.date) return false;
  return rt::AllTrim(due.number).empty() || NumberNames(due.number, due.causale, FieldText(doc, "NUMDOC"), year);
}

}  // namespace

std::string TablesFolderOf(const std::string& year) {
  const shell::Globals& g = shell::Glob();
  if (year.empty() || year == g.workingYear) return {};
  return shell::WithSlash(shell::YearFolderOf(g.dataFolder, year));
}

std::string YearOfFolder(std::string_view folder) {
  const shell::Globals& g = shell::Glob();
  const std::string f = shell::WithSlash(folder);
  if (f.empty() || f == shell::WithSlash(data::CurrentTableFolders().year)) return g.workingYear;
  for (const std::string& year : g.yearList) {
    if (shell::WithSlash(shell::YearFolderOf(g.dataFolder, year)) == f) return year;
  }
  return g.workingYear;
}

bool NumberNames(std::string_view dueNumber, std::string_view causale, std::string_view number,
                 const std::string& year) {
  InscadArgs args;
  args.causale = std::string(causale);
  args.number = std::string(number);
  const std::string due = rt::AllTrim(dueNumber);
  return due == rt::AllTrim(DueDateNumber(args, year)) || due == rt::AllTrim(number);
}

std::vector<std::string> YearsFrom(const std::string& year) { return YearsStepping(year, 1); }
std::vector<std::string> YearsBackFrom(const std::string& year) { return YearsStepping(year, -1); }

DueDocumentKey DueDocumentKeyOf(const db::DbServer& todo) {
  return {FieldText(todo, "N_PROT"), FieldText(todo, "NDOC"), FieldDate(todo, "DATADOC"), FieldText(todo, "CAUSALE")};
}

std::optional<DocumentRef> FindDueDocument(const DueDocumentKey& due) {
  if (rt::AllTrim(due.protocol).empty()) return std::nullopt;
  const std::string key = ProtocolKey(due.protocol);
  // Without a number and a date the protocol names nothing beyond the
  // working year.
  const bool named = !due.date.IsEmpty() || !rt::AllTrim(due.number).empty();
  std::vector<std::string> years = YearsBackFrom(shell::Glob().workingYear);
  if (!named) years.resize(1);
  // A later year's document (its receipt read on a desk still in the old
  // year) after every earlier one.
  if (named) {
    const std::vector<std::string> later = YearsFrom(shell::Glob().workingYear);
    years.insert(years.end(), later.begin() + 1, later.end());
  }
  for (const std::string& year : years) {
    const std::unique_ptr<data::DataTable> doc = data::OpenTable("MOVIDOC", TablesFolderOf(year), true, true);
    if (!doc || !doc->IsOpen() || !doc->SetOrder("PROTOCOLLO")) continue;
    doc->Seek(db::Value(key));
    for (; doc->Found() && !doc->Eof() && doc->Text("NUMPROT") == key; doc->Skip(1)) {
      if (!NamesDocument(due, *doc, year)) continue;
      return DocumentRef{year, doc->RecNo(), doc->Text("NUMPROT"), doc->Text("IDENTIPROT"), doc->Text("NUMDOC"),
                         FieldDate(*doc, "DATADOC")};
    }
  }
  return std::nullopt;
}

bool SettleDueDocument(const DueDocumentKey& due, const rt::Date& date) {
  const std::optional<DocumentRef> doc = FindDueDocument(due);
  return !doc || SettleDocument(*doc, date);
}

}  // namespace duedates
