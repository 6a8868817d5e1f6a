/*
 * Works in two passes. The first goes through the table definitions of groups 2 and 3, looks up
 * each source in an index of the export folder, reads it whole and turns its records into rows
 * held in memory, adding whatever does not fit to one shared problem list. The second starts only
 * if that list is empty: it opens the target tables one after another and appends the rows. The
 * mapping is chosen by table name, and all mappings write through RowBuilder, which converts each
 * value and records the misfits.
 */
#include "years/impoldzubo.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "base/logg.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/progwin.h"
#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace years {
namespace {

namespace fs = std::filesystem;

// One target record: field index (0-based) and converted value.
using TargetRow = std::vector<std::pair<int, db::Value>>;

// The definition is borrowed, not copied, so it must outlive the plan. The rows wait here until
// all tables have been checked.
struct TablePlan {
  const data::TableDef* def = nullptr;
  std::vector<TargetRow> rows;
};

// The files of "exp/" by lower-case name, so that an export written with
// capitals is found as well.
class ExportFolder {
 public:
  // Errors come back as codes, not exceptions. A missing folder leaves the index empty, so every
  // lookup misses and no table is planned.
  explicit ExportFolder(const std::string& dataFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(dataFolder) / "exp", ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      // The key is lower-case, but the value keeps the real path, which a case-sensitive file
      // system needs for opening.
      if (it->is_regular_file(kind)) files_[rt::Lower(it->path().filename().string())] = it->path().string();
    }
  }
  std::optional<std::string> Find(const std::string& name) const {
    auto it = files_.find(rt::Lower(name));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> files_;
};

// One text form for text targets, lookup keys and messages. A whole number is written without
// decimals and any other with four, so 12.0 gives "12" and 3.5 gives "3.5000". An empty date and a
// null value both give empty text.
std::string AsText(const db::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<double>(&v)) return rt::AllTrim(rt::Str(*n, 20, std::floor(*n) == *n ? 0 : 4));
  if (const auto* d = std::get_if<rt::Date>(&v)) return d->IsEmpty() ? std::string() : rt::DTOS(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  return {};
}

// Reads a source file whole; each record as its field values (position 1 at
// index 0). False with a problem when it cannot be read.
bool ReadSource(const std::string& path, const std::string& label, std::vector<std::vector<db::Value>>& records,
                std::vector<std::string>& names, std::vector<std::string>& problems) {
  db::DbServer src;
  if (!src.Open(path, true, true)) {
    problems.push_back(label + ": file non leggibile (" + src.Status().ToString() + ")");
    return false;
  }
  const int count = src.FieldCount();
  // Upper case here lets Companion compare the names directly with its capital key.
  for (int i = 0; i < count; ++i) names.push_back(rt::Upper(src.Fields()[i].name));
  const uint32_t last = src.LastRec();
  for (uint32_t r = 1; r <= last; ++r) {
    // Records read before the failure stay in the vector, but both callers leave on false and do
    // not use them.
    if (!src.GoTo(r)) {
      problems.push_back(label + ", record " + std::to_string(r) + ": non leggibile (" + src.Status().ToString() + ")");
      return false;
    }
    if (src.Deleted()) continue;
    std::vector<db::Value> values;
    // FieldGet counts from 1, while the Fields() list above counts from 0.
    for (int i = 1; i <= count; ++i) values.push_back(src.FieldGet(i));
    records.push_back(std::move(values));
  }
  return true;
}

// Converts a source value to the target field's type; nullopt with `why`
// when it cannot be stored.
std::optional<db::Value> Convert(const db::Value& v, const data::FieldDef& to, std::string& why) {
  // A null value is no error: `why` stays empty, and RowBuilder::Put then leaves the field out
  // without recording a problem.
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  switch (to.type) {
    case 'N': {
      double n = 0;
      if (const auto* d = std::get_if<double>(&v)) {
        n = *d;
      } else {
        const std::string text = rt::AllTrim(AsText(v));
        // Val alone would not report foreign characters, so they are refused first: "12,5" becomes
        // a problem because of its comma. Blank text passes and counts as zero.
        if (!text.empty() && text.find_first_not_of("+-.0123456789") != std::string::npos) {
          why = "\"" + text + "\" non è un numero";
          return std::nullopt;
        }
        n = rt::Val(text);
      }
      // Str fills the width with asterisks when a number does not fit, so formatting it once is
      // the range check. With length 10 and 2 decimals, 12345678.5 needs 11 columns and is
      // refused.
      if (rt::Str(n, to.len, to.dec).find('*') != std::string::npos) {
        why = "numero " + AsText(v) + " troppo grande";
        return std::nullopt;
      }
      return db::Value(n);
    }
    case 'D': {
      if (std::holds_alternative<rt::Date>(v)) return v;
      const std::string text = rt::AllTrim(AsText(v));
      const rt::Date d = rt::STOD(text);
      // Blank text is a valid empty date. Only text with content that still gives an empty date is
      // a problem.
      if (!text.empty() && d.IsEmpty()) {
        why = "\"" + text + "\" non è una data";
        return std::nullopt;
      }
      return db::Value(d);
    }
    case 'L': {
      if (std::holds_alternative<bool>(v)) return v;
      const std::string text = rt::Upper(rt::AllTrim(AsText(v)));
      // Text other than these four letters reads as false, so a logical field raises no problem.
      return db::Value(text == "T" || text == "Y" || text == "S" || text == "X");
    }
    case 'M':
      return db::Value(AsText(v));
    default: {
      std::string text = AsText(v);
      // Text within the width keeps its trailing blanks. Longer text loses them and is then cut
      // without a problem: "ABCDEF  " in a field of 4 becomes "ABCD".
      if (static_cast<int>(text.size()) > to.len) text = rt::RTrim(text).substr(0, std::min<size_t>(text.size(), to.len));
      return db::Value(text);
    }
  }
}

// Builds the target rows of one table and checks every value.
class RowBuilder {
 public:
  // The definition and the problem list are held by reference and must outlive the builder. One
  // builder serves all records of a table.
  RowBuilder(const data::TableDef& def, std::string label, std::vector<std::string>& problems)
      : def_(def), label_(std::move(label)), problems_(problems) {}

  // Must come before the Puts of a record: it sets the number quoted in problems and clears the
  // row.
  void Start(uint32_t record) {
    record_ = record;
    row_.clear();
  }
  // Target position `pos` (1-based) takes `v`.
  void Put(int pos, const db::Value& v) {
    // Positions outside the target are dropped silently, so a source with more fields than the
    // target still maps. A field name that is not found also ends here, as a position below 1.
    if (pos < 1 || pos > static_cast<int>(def_.fields.size())) return;
    const data::FieldDef& f = def_.fields[pos - 1];
    std::string why;
    std::optional<db::Value> converted = Convert(v, f, why);
    if (converted) {
      // The same position may be put twice. Both entries stay in call order, and WriteRow applies
      // them in that order, so the later one wins.
      row_.emplace_back(pos - 1, std::move(*converted));
    } else if (!why.empty()) {
      problems_.push_back(label_ + ", record " + std::to_string(record_) + ", campo " + std::string(f.name) + ": " +
                          why);
    }
  }
  void Put(std::string_view field, const db::Value& v) { Put(data::FieldIndex(def_, field) + 1, v); }
  TargetRow Take() { return std::move(row_); }

 private:
  const data::TableDef& def_;
  std::string label_;
  std::vector<std::string>& problems_;
  uint32_t record_ = 0;
  TargetRow row_;
};

// A position beyond a short record gives a null value, which AsText turns into empty text, so
// callers need no length check.
db::Value Field(const std::vector<db::Value>& rec, int pos) {
  return pos >= 1 && pos <= static_cast<int>(rec.size()) ? rec[pos - 1] : db::Value();
}
std::string Trimmed(const std::vector<db::Value>& rec, int pos) { return rt::AllTrim(AsText(Field(rec, pos))); }

// A companion: its second field by the first field named `key` (else the
// first field), trimmed.
std::map<std::string, std::string> Companion(const ExportFolder& exp, const std::string& file, const char* key,
                                             std::vector<std::string>& problems) {
  std::map<std::string, std::string> out;
  const std::optional<std::string> path = exp.Find(file);
  // A missing companion is not a problem: the map stays empty and the rows get no notes.
  if (!path) return out;
  std::vector<std::vector<db::Value>> records;
  std::vector<std::string> names;
  if (!ReadSource(*path, "exp/" + file, records, names, problems)) return out;
  int at = 1;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) at = static_cast<int>(i) + 1;
  }
  for (const auto& rec : records) {
    const std::string k = rt::Upper(Trimmed(rec, at));
    // The first record with a given key wins; later duplicates are ignored.
    if (!out.count(k)) out[k] = Trimmed(rec, 2);
  }
  return out;
}

// The shift between source and target changes along the record. Source 1 to 9, 13 to 20 and 22 to
// 45 move up by one, 48 goes to 51, and 49 to 51 go to 52 to 54. Source 46 and 47 are not carried
// over.
void AnagrafiRow(const std::vector<db::Value>& rec, RowBuilder& b) {
  const int last = std::min<int>(51, static_cast<int>(rec.size()));
  for (int s = 1; s <= last; ++s) {
    if (s <= 9 || (s >= 13 && s <= 20) || (s >= 22 && s <= 45)) {
      b.Put(s + 1, rec[s - 1]);
    } else if (s == 10) {
      // Source 10 is joined to both 11 and 12, which therefore have no branch of their own: "02",
      // "123" and "456" give "02 123" and "02 456". The blank stays when source 10 is empty.
      b.Put(11, db::Value(Trimmed(rec, 10) + " " + Trimmed(rec, 11)));
      b.Put(12, db::Value(Trimmed(rec, 10) + " " + Trimmed(rec, 12)));
    } else if (s == 21) {
      // Here text with any content means true. Convert alone would read "SI" as false, because it
      // accepts single letters only.
      b.Put(22, db::Value(!Trimmed(rec, 21).empty()));
    } else if (s == 48) {
      b.Put(51, rec[s - 1]);
    } else if (s >= 49) {
      b.Put(s + 3, rec[s - 1]);
    }
  }
}

// Source 1 to 40 keep their position, while 41 and 42 land at 42 and 43, so target 41 is not
// filled.
void MovidocRow(const std::vector<db::Value>& rec, RowBuilder& b) {
  const int last = std::min<int>(42, static_cast<int>(rec.size()));
  for (int s = 1; s <= last; ++s) {
    if (s == 3) {
      b.Put(3, db::Value(ConvertCausale(AsText(rec[s - 1]))));
    } else if (s == 5 || s == 8) {
      b.Put(s, db::Value(RightProtocol(AsText(rec[s - 1]))));
    } else if (s <= 40) {
      b.Put(s, rec[s - 1]);
    } else {
      b.Put(s + 1, rec[s - 1]);
    }
  }
}

// The first six fields get the same right-aligned form MovidocRow gives its fields 5 and 8, so the
// same number reads alike in both tables.
void GiormagRow(const std::vector<db::Value>& rec, RowBuilder& b) {
  const int last = std::min<int>(29, static_cast<int>(rec.size()));
  for (int s = 1; s <= last; ++s) {
    b.Put(s, s <= 6 ? db::Value(RightProtocol(AsText(rec[s - 1]))) : rec[s - 1]);
  }
}

void SamePositions(const std::vector<db::Value>& rec, RowBuilder& b, bool causaleFirst) {
  for (int s = 1; s <= static_cast<int>(rec.size()); ++s) {
    b.Put(s, s == 1 && causaleFirst ? db::Value(ConvertCausale(AsText(rec[0]))) : rec[s - 1]);
  }
}

// Reads and converts one table; false when its source is unusable.
void PlanTable(const data::TableDef& def, const std::string& sourcePath, const ExportFolder& exp, TablePlan& plan,
               std::vector<std::string>& problems) {
  const std::string name(def.file);
  const std::string label = "exp/" + fs::path(sourcePath).filename().string();
  std::vector<std::vector<db::Value>> records;
  std::vector<std::string> names;
  // The plan stays without rows, and the problem just recorded keeps the write pass from starting.
  if (!ReadSource(sourcePath, label, records, names, problems)) return;
  std::map<std::string, std::string> notes;
  // Companions are read once, before the row loop, and a failure in them stops the import like one
  // in the main source.
  if (name == "anagrafi") notes = Companion(exp, "anamemo.dbf", "NOME", problems);
  if (name == "items") notes = Companion(exp, "itest.dbf", "CODICE", problems);
  RowBuilder b(def, label, problems);
  uint32_t n = 0;
  for (const auto& rec : records) {
    b.Start(++n);
    if (name == "anagrafi") {
      AnagrafiRow(rec, b);
      if (auto it = notes.find(rt::Upper(Trimmed(rec, 1))); it != notes.end()) b.Put("BNOTES", db::Value(it->second));
    } else if (name == "items") {
      SamePositions(rec, b, false);
      // Put after the positional copy, so the note replaces whatever the source itself held at
      // position 51.
      if (auto it = notes.find(rt::Upper(Trimmed(rec, 1))); it != notes.end()) b.Put(51, db::Value(it->second));
    } else if (name == "movidoc") {
      MovidocRow(rec, b);
    } else if (name == "giormag") {
      GiormagRow(rec, b);
    } else if (name == "causaltr") {
      SamePositions(rec, b, true);
    } else {
      // Tables without a mapping of their own go by field name. Source fields unknown to the
      // target are skipped.
      for (size_t i = 0; i < names.size(); ++i) {
        const int at = data::FieldIndex(def, names[i]);
        if (at >= 0) b.Put(at + 1, rec[i]);
      }
    }
    plan.rows.push_back(b.Take());
  }
}

bool WriteRow(data::DataTable& t, const TargetRow& row) {
  if (!t.Append()) return false;
  bool ok = true;
  // FieldPut stands before `ok`, so the remaining fields are still tried after one has failed.
  for (const auto& [index, value] : row) ok = t.FieldPut(index + 1, value) && ok;
  if (!ok) {
    // A record that did not take all its values is deleted rather than left partly filled, and the
    // caller does not count it as written.
    t.Delete();
    t.Commit();
    t.Unlock();
    return false;
  }
  ok = t.Commit();
  t.Unlock();
  return ok;
}

}  // namespace

std::string ConvertCausale(const std::string& causale) {
  if (causale.empty()) return causale;
  std::string out = causale;
  switch (out[0]) {
    case '%': out[0] = 'B'; break;
    case '@': out[0] = 'S'; break;
    case '~': out[0] = 'R'; break;
    default: break;
  }
  return out;
}

// Trimming first makes the result independent of the source's alignment: "45" and " 45 " both
// become ten blanks and "45".
std::string RightProtocol(const std::string& protocol) { return rt::PadL(rt::AllTrim(protocol), 12); }

ImportReport IMPOLDZUBO(const std::string& dataFolder, const std::string& yearFolder) {
  ImportReport report;
  const ExportFolder exp(dataFolder);
  std::vector<TablePlan> plans;
  for (int group : {2, 3}) {
    for (const data::TableDef& def : data::STRUFILAPP(group)) {
      const std::string name(def.file);
      std::optional<std::string> source = exp.Find(name + ".dbf");
      // For this table movidoc.dbf only has to exist; the records come from movimen.dbf. If either
      // is absent the table is skipped.
      if (name == "movidoc") source = source ? exp.Find("movimen.dbf") : std::nullopt;
      if (!source) continue;
      TablePlan plan;
      plan.def = &def;
      PlanTable(def, *source, exp, plan, report.problems);
      // Noted whatever the outcome, so the list also names tables whose source had problems.
      report.tables.push_back(name);
      plans.push_back(std::move(plan));
    }
  }
  // No target table has been opened up to this point, so returning here leaves the year as it was.
  if (!report.problems.empty()) {
    std::string text = "Importazione degli archivi della versione precedente non eseguita: nessun dato importato.";
    // The message shows at most 30 problems: with 35 it lists 30 and mentions 5 more. The report
    // keeps them all.
    const size_t shown = std::min<size_t>(report.problems.size(), 30);
    for (size_t i = 0; i < shown; ++i) text += "\r" + report.problems[i];
    if (shown < report.problems.size()) {
      text += "\r... e altri " + std::to_string(report.problems.size() - shown) + " errori.";
    }
    text += "\rCorreggere i file della cartella exp e richiedere di nuovo l'importazione.";
    shell::LOGG("e", "Importazione archivi: " + std::to_string(report.problems.size()) + " errori", dataFolder);
    shell::ERROR(text);
    return report;
  }
  data::PROGWIN progress;
  progress.Show();
  for (const TablePlan& plan : plans) {
    const std::string name(plan.def->file);
    progress.SetCaption("Importazione file: " + name);
    data::PROGSET(progress, 1, static_cast<int>(plan.rows.size()));
    progress.ProcessEvents();
    std::unique_ptr<data::DataTable> target = data::OpenTable(plan.def->symbol, yearFolder);
    if (!target || !target->IsOpen()) {
      // A table that cannot be opened is noted and the others still go ahead. Rows already written
      // to earlier tables stay.
      report.failed.push_back(name);
      continue;
    }
    int written = 0;
    for (const TargetRow& row : plan.rows) {
      if (WriteRow(*target, row)) ++written;
      data::PROGMOV(progress, 1);
    }
    report.records += written;
    if (written != static_cast<int>(plan.rows.size())) report.failed.push_back(name);
    progress.ProcessEvents();
  }
  progress.Destroy();
  // Says that the write pass ran, not that every row arrived; `failed` tells that.
  report.imported = true;
  if (!report.failed.empty()) {
    std::string text = "Importazione incompleta: non tutti i record sono stati scritti negli archivi:";
    for (const std::string& name : report.failed) text += " " + name;
    shell::LOGG("e", text, dataFolder);
    shell::ERROR(text);
  }
  return report;
}

}  // namespace years
