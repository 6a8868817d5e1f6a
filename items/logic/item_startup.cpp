#include "items/logic/item_startup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/item_code_fields.h"
#include "data/table_folders.h"
#include "data/lockr.h"
#include "items/core/barcode.h"
#include "items/core/itcode.h"
#include "items/core/lookups.h"
#include "items/core/item_settings.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "records/number_text.h"

namespace items {
namespace {

// The counter's N holds 15 characters.
constexpr int kCounterField = 15;

int CounterWidthFor(int codeLength) { return std::min(codeLength, kCounterField); }

// The item-code fields of one table, in the order of the list.
struct TableFields {
  std::string table;
  std::vector<const data::CodeField*> fields;
};

std::vector<TableFields> ConvertedTables() {
  std::vector<TableFields> tables;
  for (const data::CodeField& f : data::ItemCodeFieldList()) {
    if (f.use == data::CodeUse::kNotItemCode) continue;
    if (tables.empty() || tables.back().table != f.table) tables.push_back({std::string(f.table), {}});
    tables.back().fields.push_back(&f);
  }
  return tables;
}

// Which listed fields of a record hold an item code: the attachments of an
// item and the nodes below a job order's composition rows.
class ItemCodeCheck {
 public:
  explicit ItemCodeCheck(std::string folder) : folder_(std::move(folder)) {}

  bool Holds(const data::CodeField& f, const data::DataTable& t) {
    switch (f.use) {
      case data::CodeUse::kItemCode:
        return true;
      case data::CodeUse::kOfItemKind:
        return rt::AllTrim(t.Text(data::kItemKindField)) == data::kItemKind;
      case data::CodeUse::kBelowRows:
        return !RowNode(t);
      case data::CodeUse::kNotItemCode:
        break;
    }
    return false;
  }

 private:
  // A top-level node of a job order's tree whose code is the number of one
  // of the job order's composition rows (COMMVO, NPROT C 12 + COMP C 5).
  bool RowNode(const data::DataTable& t) {
    const std::string parent = rt::AllTrim(t.Text("PROPRI"));
    if (!parent.empty() && parent != "0") return false;
    if (!opened_) {
      opened_ = true;
      if (std::filesystem::exists(folder_ + "commvo.tdz")) {
        rows_ = data::OpenTable("COMMVO", folder_, true, true);
        rowsReadable_ = rows_ && rows_->IsOpen() && rows_->SetOrder("PROT");
      } else {
        rowsReadable_ = true;  // no rows at all
      }
    }
    // Rows that cannot be read: the node is left rather than risk a row's key.
    if (!rowsReadable_) return true;
    return rows_ && rows_->Seek(db::Value(rt::PadR(rt::Left(t.Text("CODICE"), 12), 12) +
                                          rt::PadR(rt::Left(t.Text("COMPON"), 5), 5)));
  }

  std::string folder_;
  bool opened_ = false;
  bool rowsReadable_ = false;
  std::unique_ptr<data::DataTable> rows_;
};

// Whether every field can hold a 13-character code: a year folder whose
// structure upgrade has not run yet may keep a narrower field.
bool WideEnough(const data::DataTable& t, const std::vector<const data::CodeField*>& fields) {
  for (const data::CodeField* f : fields) {
    const int pos = t.FieldPos(f->field);
    if (pos == 0 || t.Field(pos - 1).len < 13) return false;
  }
  return true;
}

// A record an earlier run could not convert, with the codes its fields held
// then. After a pack its number may name another record, one written since
// with a code already of 13: such a record is not the one noted and is left.
struct NotedRecord {
  uint32_t recno = 0;
  std::vector<std::pair<std::string, std::string>> codes;  // field, code (right-trimmed)
};

bool StillHolds(const data::DataTable& t, const NotedRecord& noted) {
  // A note without its codes cannot tell the record apart: it is not touched.
  if (noted.codes.empty()) return false;
  for (const auto& [field, code] : noted.codes) {
    if (t.FieldPos(field) == 0 || rt::RTrim(t.Text(field)) != code) return false;
  }
  return true;
}

// Widens the item codes of the current record; false when its lock is refused.
// With `noted`, only while the record still holds the noted codes. The lock
// is waited for (1 s) when `wait`, else tried once.
bool WidenRecord(data::DataTable& t, const std::vector<const data::CodeField*>& fields, ItemCodeCheck& check,
                 const NotedRecord* noted, bool wait, int& changed) {
  const auto updatesOf = [&] {
    std::vector<std::pair<std::string_view, std::string>> updates;
    if (noted != nullptr && !StillHolds(t, *noted)) return updates;
    for (const data::CodeField* f : fields) {
      if (!check.Holds(*f, t)) continue;
      const std::string code = t.Text(f->field);
      const std::string now = WidenedItemCode(code);
      if (rt::RTrim(now) != rt::RTrim(code)) updates.emplace_back(f->field, now);
    }
    return updates;
  };
  if (updatesOf().empty()) return true;
  if (!(wait ? data::LOCKR(t, 1) : t.RLock())) return false;
  // Read again under the lock: another workstation may have written since.
  const auto updates = updatesOf();
  if (updates.empty()) {
    data::UNLOCKR(t);
    return true;
  }
  bool ok = true;
  for (const auto& [field, code] : updates) ok = t.PutText(field, code) && ok;
  ok = ok && t.Commit();
  data::UNLOCKR(t);
  if (ok) ++changed;
  return ok;
}

// What is left of a folder's conversion, one line each: "TABLE recno" and,
// after a tab each, "FIELD=code" for a record, "TABLE *" for a whole table,
// "*" for the whole folder. The file stands while anything is left, so that
// a later start finishes the work.
constexpr const char* kMarkerName = "convcod13.txt";
constexpr const char* kWhole = "*";

std::string MarkerPath(const std::string& folder) { return folder + kMarkerName; }

std::optional<std::vector<std::string>> ReadMarker(const std::string& folder) {
  std::ifstream in(MarkerPath(folder));
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    line = rt::AllTrim(line);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// False when the marker could not be written: the conversion then does not
// start, since what it leaves could not be found again.
bool WriteMarker(const std::string& folder, const std::vector<std::string>& lines) {
  const std::string path = MarkerPath(folder);
  if (lines.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return !ec;
  }
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

std::string Resolved(const std::string& folder) {
  return folder.empty() ? data::CurrentTableFolders().year : folder;
}

// The marker line of a record left for later: its number and the codes of
// its listed fields as they are now.
std::string NoteLine(const data::DataTable& t, const TableFields& tf, uint32_t recno) {
  std::string line = tf.table + " " + std::to_string(recno);
  for (const data::CodeField* f : tf.fields) line += "\t" + std::string(f->field) + "=" + rt::RTrim(t.Text(f->field));
  return line;
}

NotedRecord ParseNote(const std::string& what) {
  NotedRecord noted;
  size_t start = 0;
  for (size_t end = 0; end != std::string::npos; start = end + 1) {
    end = what.find('\t', start);
    const std::string part = what.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (start == 0) {
      const double r = rt::Val(part);
      noted.recno = r >= 1 ? static_cast<uint32_t>(r) : 0;
    } else if (const size_t equals = part.find('='); equals != std::string::npos) {
      noted.codes.emplace_back(part.substr(0, equals), rt::RTrim(part.substr(equals + 1)));
    }
  }
  return noted;
}

// Converts the records of one table: every record when `records` is empty,
// else those noted. What could not be done is added to `left`.
void ConvertTable(const std::string& folder, const TableFields& tf, const std::vector<NotedRecord>& records,
                  WidenReport& report, std::vector<std::string>& left) {
  const data::TableDef* def = data::FindTable(tf.table);
  if (def == nullptr || !std::filesystem::exists(folder + std::string(def->file) + ".tdz")) return;
  std::unique_ptr<data::DataTable> t = data::OpenTable(tf.table, folder);
  if (!t || !t->IsOpen()) {
    left.push_back(tf.table + " " + kWhole);
    report.refused.push_back(tf.table);
    return;
  }
  if (!WideEnough(*t, tf.fields)) {
    left.push_back(tf.table + " " + kWhole);
    report.waiting.push_back(tf.table);
    return;
  }
  t->SetOrder(0);
  ItemCodeCheck check(folder);
  // One wait per table: after the first refusal the other records are tried
  // once each, and a table another workstation holds whole (its file lock)
  // is left whole for the next start, named once, rather than waited for
  // record by record.
  const size_t leftBefore = left.size();
  const size_t refusedBefore = report.refused.size();
  bool waited = false;
  bool heldWhole = false;
  const auto convert = [&](uint32_t r, const NotedRecord* noted) {
    if (heldWhole || !t->GoTo(r)) return;
    if (WidenRecord(*t, tf.fields, check, noted, !waited, report.changed)) return;
    waited = true;
    if (t->FileLockedElsewhere()) {
      heldWhole = true;
      return;
    }
    left.push_back(NoteLine(*t, tf, r));
    report.refused.push_back(tf.table + " " + std::to_string(r));
  };
  if (records.empty()) {
    for (uint32_t r = 1, last = t->LastRec(); r <= last; ++r) convert(r, nullptr);
  }
  for (const NotedRecord& noted : records) convert(noted.recno, &noted);
  if (heldWhole) {
    left.resize(leftBefore);
    report.refused.resize(refusedBefore);
    left.push_back(tf.table + " " + kWhole);
    report.refused.push_back(tf.table);
  }
}

// Converts what `pending` names in `folder` and keeps the rest in its marker.
WidenReport Convert(const std::string& folder, const std::vector<std::string>& pending) {
  WidenReport report;
  const bool whole = std::find(pending.begin(), pending.end(), kWhole) != pending.end();
  std::vector<std::string> left;
  for (const TableFields& tf : ConvertedTables()) {
    std::vector<NotedRecord> records;
    bool wholeTable = whole;
    for (const std::string& line : pending) {
      const size_t blank = line.find(' ');
      if (blank == std::string::npos || line.substr(0, blank) != tf.table) continue;
      const std::string what = rt::AllTrim(line.substr(blank + 1));
      if (what == kWhole) {
        wholeTable = true;
      } else if (NotedRecord noted = ParseNote(what); noted.recno >= 1) {
        records.push_back(std::move(noted));
      }
    }
    if (wholeTable) {
      ConvertTable(folder, tf, {}, report, left);
    } else if (!records.empty()) {
      ConvertTable(folder, tf, records, report, left);
    }
  }
  if (!WriteMarker(folder, left)) report.markerFailed = true;
  return report;
}

// The working year's folder first, then every other year of the data folder.
std::vector<std::string> YearFolders() {
  const shell::Globals& g = shell::Glob();
  std::vector<std::string> folders{data::CurrentTableFolders().year};
  for (const std::string& year : g.yearList) {
    if (year != g.workingYear) folders.push_back(g.dataFolder + year + "/");
  }
  return folders;
}

// This workstation's open sales (S_VCORR, in its program folder) keep the
// codes they were rung up with. A line is converted when its code no longer
// names an item of the working year and its 13-character form does: a line
// converted, or rung up after the change, names an item and is left, so the
// check can run at every start and converts each line once. A line held, or
// whose item the year's marker still waits for, is converted at a later start.
WidenReport WidenOpenSaleCodes() {
  WidenReport report;
  const data::TableDef* def = data::FindTable("S_VCORR");
  if (def == nullptr || !std::filesystem::exists(data::DefaultFolder(*def) + std::string(def->file) + ".tdz")) {
    return report;
  }
  ITEMS items({}, true, true);
  if (!items.IsOpen()) return report;
  std::unique_ptr<data::DataTable> t = data::OpenTable("S_VCORR");
  if (!t || !t->IsOpen()) {
    report.refused.push_back("S_VCORR");
    return report;
  }
  t->SetOrder(0);
  const auto widened = [&]() -> std::optional<std::string> {
    const std::string code = t->Text("CODICE");
    if (rt::AllTrim(code).empty() || FindCode(items, code)) return std::nullopt;
    const std::string now = WidenedItemCode(code);
    if (rt::RTrim(now) == rt::RTrim(code) || !FindCode(items, now)) return std::nullopt;
    return now;
  };
  for (uint32_t r = 1, last = t->LastRec(); r <= last; ++r) {
    if (!t->GoTo(r) || !widened()) continue;
    if (!data::LOCKR(*t, 1)) {
      report.refused.push_back("S_VCORR " + std::to_string(r));
      continue;
    }
    // Read again under the lock: the till may have written since.
    if (const std::optional<std::string> now = widened(); now && t->PutText("CODICE", *now) && t->Commit()) {
      ++report.changed;
    }
    data::UNLOCKR(*t);
  }
  return report;
}

// The lines a box lists at most; the rest are counted.
constexpr size_t kListedLines = 20;

// Each folder's report; an empty folder names this workstation's own tables.
void TellLeft(const std::vector<std::pair<std::string, WidenReport>>& reports) {
  std::vector<std::string> lines;
  for (const auto& [folder, report] : reports) {
    // Records of another year are named with their year.
    const std::string year = folder.empty() || folder == data::CurrentTableFolders().year
                                 ? ""
                                 : " (" + std::filesystem::path(folder).parent_path().filename().string() + ")";
    if (report.markerFailed) lines.push_back("impossibile annotare le registrazioni da completare" + year);
    for (const std::string& where : report.refused) lines.push_back(where + year);
  }
  if (lines.empty()) return;
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kListedLines; ++i) text += "\r" + lines[i];
  if (lines.size() > kListedLines) text += "\r... e altre " + std::to_string(lines.size() - kListedLines);
  shell::WARNING("Registrazioni in uso da un altro operatore, codici non convertiti:" + text +
                 "\rLa conversione sarà completata al prossimo avvio.");
}

// The question of counter 7's width and, from 12 to 13, of the conversion.
void AskForTheCounterWidth() {
  const std::optional<int> width = documents::CounterWidth(documents::kItemCodeCounter);
  const int wanted = CounterWidthFor(ItemCodeLength());
  if (!width || *width == wanted) return;
  const std::string change = "La lunghezza del codice articolo è cambiata da " + std::to_string(*width) + " a " +
                             std::to_string(wanted) + " caratteri.";
  const bool widening = *width == 12 && wanted == 13;
  // The stored codes are widened with the counter, and only the
  // administrator converts them: a counter at 13 over codes of 12 would
  // find no item by its code, so another user's start leaves it as it is.
  if (widening && shell::Glob().rightsLetter != "Z") {
    shell::WARNING(change + "\rL'amministratore deve avviare il programma per convertire i codici articolo.");
    // Until then the codes are stored at 12: this run types, scans and
    // makes them at 12 too, or no item would be found by its code (the
    // shared length is never written back from here).
    shell::Glob().settings.nbCod = *width;
    return;
  }
  if (!shell::CONFERMA(change + "\rAggiornare la numerazione automatica dei codici ?")) {
    if (widening) shell::Glob().settings.nbCod = *width;  // the codes stay as stored
    return;
  }
  if (!widening) {
    documents::SetCounterWidth(documents::kItemCodeCounter, wanted);
    return;
  }
  // From 12 to 13 the counter goes with the codes: raised while the
  // administrator is still asked, another workstation's start would work at
  // 13 over codes of 12 and be told nothing. Declined, both stay at 12, this
  // run works with codes of 12, and the next start asks again.
  if (!shell::CONFERMA("Convertire i codici articolo registrati a 13 caratteri ?\r"
                       "I codici di 12 caratteri ricevono la cifra di controllo EAN-13, gli altri sono "
                       "allineati a destra.")) {
    shell::Glob().settings.nbCod = *width;
    return;
  }
  // The markers first (a start from then on finishes what they name, as it
  // does after a conversion cut short), then the counter, then the codes.
  const std::vector<std::string> folders = YearFolders();
  std::vector<std::pair<std::string, WidenReport>> reports;
  std::vector<std::string> noted;
  for (const std::string& folder : folders) {
    if (WriteMarker(Resolved(folder), {kWhole})) {
      noted.push_back(folder);
      continue;
    }
    WidenReport failed;
    failed.markerFailed = true;
    reports.emplace_back(folder, failed);
  }
  // Without the working year's marker nothing starts: the counter and the
  // codes stay at 12 until a later start.
  if (noted.empty() || noted.front() != folders.front() ||
      !documents::SetCounterWidth(documents::kItemCodeCounter, wanted)) {
    for (const std::string& folder : noted) WriteMarker(Resolved(folder), {});
    shell::Glob().settings.nbCod = *width;
    TellLeft(reports);
    return;
  }
  for (const std::string& folder : noted) reports.emplace_back(folder, FinishItemCodeConversion(folder));
  TellLeft(reports);
}

}  // namespace

void CheckItemCodeLength() {
  if (ItemCodeLengthCapped()) {
    shell::WARNING("La lunghezza del codice articolo impostata (" + std::to_string(shell::Glob().settings.nbCod) +
                   ") supera i " + std::to_string(kStoredCodeWidth) + " caratteri dell'archivio articoli.\r" +
                   "Verranno usati " + std::to_string(kStoredCodeWidth) + " caratteri.");
  }
  // What an earlier conversion could not reach is converted first.
  std::vector<std::pair<std::string, WidenReport>> reports;
  for (const std::string& folder : YearFolders()) {
    if (ItemCodeConversionPending(folder)) reports.emplace_back(folder, FinishItemCodeConversion(folder));
  }
  TellLeft(reports);
  AskForTheCounterWidth();
  if (documents::CounterWidth(documents::kItemCodeCounter) == 13) TellLeft({{"", WidenOpenSaleCodes()}});
}

std::string WidenedItemCode(const std::string& code) {
  const std::string trimmed = rt::AllTrim(code);
  if (trimmed.empty() || trimmed.size() > 13) return code;
  if (trimmed.size() == 12) return trimmed + std::to_string(Ean13CheckDigit(trimmed));
  return rt::PadL(trimmed, 13);
}

WidenReport TESTARTCOD(const std::string& folder) {
  const std::string where = Resolved(folder);
  // The marker first: a conversion cut short is then finished later.
  if (!WriteMarker(where, {kWhole})) {
    WidenReport report;
    report.markerFailed = true;
    return report;
  }
  return Convert(where, {kWhole});
}

bool ItemCodeConversionPending(const std::string& folder) { return ReadMarker(Resolved(folder)).has_value(); }

WidenReport FinishItemCodeConversion(const std::string& folder) {
  const std::string where = Resolved(folder);
  const std::optional<std::vector<std::string>> pending = ReadMarker(where);
  if (!pending) return {};
  return Convert(where, *pending);
}

std::string LastItemCodeForCounter(bool report) {
  const std::string code = LCOIT(report);
  if (static_cast<int>(code.size()) <= kCounterField) return code;
  const std::optional<std::string> fitted =
      documents::RightAligned(documents::LeadingInteger(code), kCounterField);
  return fitted.value_or(rt::Right(code, kCounterField));
}

}  // namespace items
