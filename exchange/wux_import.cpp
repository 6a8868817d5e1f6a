/*
 * Turns the bytes of an exchange file into rows of the working year's tables, in two passes. Run
 * cuts the text into lines, tests the envelope and turns the lines between header and trailer into
 * Records, with Check judging their values; one bad line ends the import there. Only then does
 * Apply store the records in file order, passing sales, agenda entries and counts to their own
 * methods. That order matters: a document record sets the flag, number and slot that its following
 * lines use. Tables open on first use, stay open for the whole run and are committed at its end.
 */
#include "exchange/wux_import.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "base/globals.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "exchange/wux_format.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"

namespace exchange {
namespace {

constexpr const char* kDone = "Importazione dati conclusa correttamente.";
constexpr const char* kCorrupt = "File errato o corrotto";

// One line of the file, cut at the separators. lineNo counts from 1 over the whole file, so the
// messages name the line that an editor shows.
struct Record {
  int lineNo = 0;
  std::string code;
  std::vector<std::string> fields;  // fields[0] is the code
};

// Gives nullptr for a name the table does not have; Check and Fill count on that to pass over such
// fields.
const data::FieldDef* FieldOf(const data::TableDef& t, std::string_view name) {
  for (const data::FieldDef& f : t.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The eight digits of a date field of the current row ("" when empty).
std::string DateDigits(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr && !d->IsEmpty() ? rt::DTOS(*d) : "";
}

// Indexed by the slot that CONVCAU gives for a mirrored kind: a line of a document with slot 5
// gets the protocol in FPROT. Entries 0 and 1 name no field.
const char* const kSlotFields[] = {"", "", "APROT", "OPROT", "DPROT", "FPROT", "NPROT"};

// The field list and table of a record code; null list for "PA0".
struct CodeInfo {
  const char* symbol;
  const WuxFieldList* list;
};

// Empty text passes as a number. Otherwise one leading minus, digits and a single point are
// accepted: "-2.50" and ".5" pass, "1,5" and "1.2.3" do not, and "-" alone fails because it has no
// digit.
bool IsNumberText(const std::string& t) {
  const std::string s = rt::AllTrim(t);
  if (s.empty()) return true;
  std::size_t i = s[0] == '-' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// Holds the state of one import. The flags and numbers below carry over from one record to the
// next and Run does not clear them, so an instance serves a single file.
class Importer {
 public:
  WuxImportResult Run(std::string_view bytes);

 private:
  std::string Check(const Record& r, const CodeInfo& info) const;
  db::Value Convert(const WuxField& f, const data::FieldDef& def, const std::string& text) const;
  bool Fill(db::DbServer& t, const data::TableDef& def, const WuxFieldList& list, const Record& r) const;
  bool Apply(const Record& r);
  data::DataTable* Table(const char* symbol);

  bool ApplySale(const Record& r, data::DataTable& t);
  bool ApplyAgenda(const Record& r, data::DataTable& t);
  bool ApplyCount(const Record& r, data::DataTable& t);

  WuxLists lists_ = PREIMP("M");
  WuxLists sales_ = PREIMP("C"), agenda_ = PREIMP("T"), counts_ = PREIMP("G");
  // The sender's number of the sale in hand and the decision taken on it; ApplySale compares the
  // next line with it.
  std::string lastSale_;
  bool saleGo_ = false;
  // Points into the four list members above, so these must stay in place while records are checked
  // and stored.
  std::map<std::string, CodeInfo> codes_;
  std::map<std::string, std::unique_ptr<data::DataTable>> tables_;
  // Set by each "M00" record and obeyed by the "D00" and "PA0" records after it, until the next
  // document.
  bool go_ = false;
  // The last number drawn from a counter: a document's protocol, or a sale's number when ApplySale
  // draws it.
  std::string drawn_;
  int slot_ = 0;
  std::string failure_;
  WuxImportResult result_;
};

// The table stays owned by tables_, so the pointer holds until the importer ends. Asking again for
// the same symbol gives the same open table.
data::DataTable* Importer::Table(const char* symbol) {
  std::unique_ptr<data::DataTable>& t = tables_[symbol];
  if (!t) t = data::OpenTable(symbol);
  return t && t->IsOpen() ? t.get() : nullptr;
}

// Returns the reason for refusing the record, or "" when it is good. It touches no table, which
// lets Run judge the whole file before the first write.
std::string Importer::Check(const Record& r, const CodeInfo& info) const {
  const data::TableDef* def = data::FindTable(info.symbol);
  // A "PA0" record has no field list: it must bring one value for each field of the table, plus
  // the code itself.
  if (info.list == nullptr) {
    if (r.fields.size() != def->fields.size() + 1) return "numero di campi errato";
    return "";
  }
  if (r.fields.size() != info.list->size() + 1)
    return "numero di campi errato (" + std::to_string(r.fields.size() - 1) + " invece di " +
           std::to_string(info.list->size()) + ")";
  for (std::size_t i = 0; i < info.list->size(); ++i) {
    const WuxField& f = (*info.list)[i];
    const std::string& text = r.fields[i + 1];
    const std::string where = "campo " + std::to_string(i + 1) + (f.name.empty() ? "" : " (" + std::string(f.name) + ")");
    if (f.kind == "N") {
      if (!IsNumberText(text)) return where + ": numero non valido";
      const data::FieldDef* fd = FieldOf(*def, f.name);
      // Str fills the field with asterisks when the number does not fit its width. With length 5
      // and 2 decimals, 1234.5 would need seven places and is refused here instead of being stored
      // as a damaged value.
      if (fd != nullptr && rt::Str(rt::Val(text), fd->len, fd->dec).find('*') != std::string::npos)
        return where + ": numero troppo grande";
    } else if (f.kind == "D") {
      // An empty date is allowed. Text that STOD cannot read, such as "20241340" with its month
      // 13, comes back as an empty date and is refused.
      if (!rt::AllTrim(text).empty() && rt::STOD(text).IsEmpty()) return where + ": data non valida";
    } else if (f.kind == "R") {
      // Apply uses the slot as an index and puts the kind in front of a 30-character name to
      // search the index, so a kind without a slot or not three characters long must stop here.
      if (CONVCAU(2, text, "").slot == 0 || CONVCAU(2, text, "").text.size() != 3)
        return where + ": tipo documento non valido";
    }
  }
  return "";
}

// Turns a checked text into the value to store. Numbers and dates are not tested again, so Check
// must have passed the record first.
db::Value Importer::Convert(const WuxField& f, const data::FieldDef& def, const std::string& text) const {
  if (f.kind == "N") return rt::Val(text);
  if (f.kind == "D") return rt::STOD(text);
  // The text "0" stands for true; any other text, the empty one too, gives false.
  if (f.kind == "L") return text == "0";
  std::string s = text;
  if (f.kind == "NO") s = NoteIn(text);
  // Item codes are set to the right in at least 12 places: "A1" becomes ten spaces and "A1". The
  // searches by code convert the same way, or they would miss the stored rows.
  if (f.kind == "AI") s = rt::PadL(s, std::max(shell::Glob().settings.nbCod, 12));
  // A memo field takes the text whole; other text is cut to the field's length.
  if (def.type == 'M') return s;
  return rt::Left(s, def.len);
}

// Copies the values that belong to table fields and leaves out kinds "R" and "P" and unnamed ones.
// Callers put the newly drawn numbers after it, so that these win over anything copied from the
// sender. A refused field ends the filling with false.
bool Importer::Fill(db::DbServer& t, const data::TableDef& def, const WuxFieldList& list, const Record& r) const {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const WuxField& f = list[i];
    if (f.kind == "R" || f.kind == "P" || f.name.empty()) continue;
    const data::FieldDef* fd = FieldOf(def, f.name);
    if (fd == nullptr) continue;
    if (!t.FieldPut(f.name, Convert(f, *fd, r.fields[i + 1]))) return false;
  }
  return true;
}

// Stores one checked record. False means that the import must stop, with the reason in failure_; a
// record that is passed over because its data is present returns true.
bool Importer::Apply(const Record& r) {
  // The code is surely in the map, as Run refuses a file with an unknown one.
  const CodeInfo& info = codes_.at(r.code);
  data::DataTable* t = Table(info.symbol);
  if (t == nullptr) {
    failure_ = "Impossibile aprire l'archivio " + std::string(info.symbol) + " !";
    return false;
  }
  const data::TableDef& def = t->Def();
  auto append = [&](const data::RecordFill& fill) {
    if (data::AppendRecord(*t, fill) == data::WriteResult::kWritten) return true;
    failure_ = "Impossibile scrivere nell'archivio " + std::string(info.symbol) + " (riga " +
               std::to_string(r.lineNo) + ") !";
    return false;
  };

  if (r.code == "M00") {
    const ConvertedKind kind = CONVCAU(2, r.fields[1], "");
    const std::string name = r.fields[6];
    const std::string number = rt::AllTrim(r.fields[3]);
    const rt::Date date = rt::STOD(r.fields[5]);
    go_ = true;
    // With 22 fields, the code and 21 values, the last value must begin with the working year, or
    // the document is left out.
    if (r.fields.size() == 22 && rt::Left(r.fields[21], 4) != shell::Glob().workingYear) go_ = false;
    if (go_ && t->SetOrder("CNOME")) {
      // The kind plus the name filled to 30 makes a 33-character key. Several documents may share
      // it, so the loop walks them all and compares number and date, stopping at the first match.
      const std::string key = kind.text + rt::PadR(name, 30);
      for (t->Seek(key); go_ && !t->Eof() && t->Text("CAUSALE") + t->Text("NOME") == key; t->Skip(1)) {
        const db::Value d = t->FieldGet("DATADOC");
        const auto* stored = std::get_if<rt::Date>(&d);
        if (rt::AllTrim(t->Text("NUMDOC")) == number && stored != nullptr && *stored == date) go_ = false;
      }
    }
    if (!go_) return true;
    // Drawn only after the search, so a document passed over uses up no protocol. A missing number
    // ends the import, since the lines could not be tied to their document.
    const std::optional<std::string> protocol = documents::NPROT("1");
    if (!protocol || protocol->empty()) {
      failure_ = "Impossibile assegnare il protocollo al documento " + number + ": importazione interrotta.";
      return false;
    }
    drawn_ = *protocol;
    slot_ = kind.slot;
    if (!append([&](db::DbServer& row) {
          if (!Fill(row, def, lists_.main[0], r)) return false;
          bool ok = row.FieldPut("NUMPROT", drawn_) && row.FieldPut("CAUSALE", kind.text) &&
                    row.FieldPut("STATO", kind.state) && row.FieldPut("DATAPROT", rt::Date::Today());
          // This must follow Fill, which may have copied the sender's DCAUSAL; for slot 2 that
          // text is emptied.
          if (slot_ == 2) ok = ok && row.FieldPut("A", std::string("X")) && row.FieldPut("DCAUSAL", std::string());
          return ok;
        }))
      return false;
    ++result_.documents;
    return true;
  }
  if (r.code == "D00") {
    if (!go_) return true;
    if (!append([&](db::DbServer& row) {
          return Fill(row, def, lists_.main[1], r) && row.FieldPut(kSlotFields[slot_], drawn_);
        }))
      return false;
    ++result_.lines;
    return true;
  }
  if (r.code == "PA0") {
    if (!go_) return true;
    return append([&](db::DbServer& row) {
      bool ok = row.FieldPut("NUMPROT", drawn_);
      // Starts from the table's second field: the first is passed over in favour of the new
      // protocol. Value i + 1 belongs to field i because fields[0] is the code.
      for (std::size_t i = 1; ok && i < def.fields.size(); ++i)
        ok = row.FieldPut(def.fields[i].name, rt::Left(r.fields[i + 1], def.fields[i].len));
      return ok;
    });
  }
  if (r.code == "C00") return ApplySale(r, *t);
  if (r.code == "T00") return ApplyAgenda(r, *t);
  if (r.code == "G00") return ApplyCount(r, *t);
  // A reference row: added only when its key is missing.
  const WuxReferenceTable* ref = ReferenceTable(r.code);
  const WuxField& keyField = info.list->front();
  const data::FieldDef* keyDef = FieldOf(def, keyField.name);
  // The key takes the same conversion as the stored value, so both have the same form. It must be
  // of a text kind: std::get throws on a number, date or logical value.
  const db::Value key = Convert(keyField, *keyDef, r.fields[1]);
  const std::string keyText = std::get<std::string>(key);
  if (!t->SetOrder(ref->order)) {
    failure_ = "Impossibile aprire l'indice dell'archivio " + std::string(info.symbol) + " !";
    return false;
  }
  // Filled to the whole width of the field, so a code "3" cannot be taken for a stored "30" that
  // merely begins with it.
  if (t->Seek(rt::PadR(keyText, keyDef->len)) && !t->Eof()) return true;
  if (!append([&](db::DbServer& row) { return Fill(row, def, *info.list, r); })) return false;
  ++result_.references;
  return true;
}

// A sale's lines share field 19, its number at the sender: the first line
// decides for all of them.
bool Importer::ApplySale(const Record& r, data::DataTable& t) {
  // The lines of a sale must follow one another. A number that comes back after another sale is
  // judged afresh, and would then meet its own rows as already present.
  if (r.fields[19] != lastSale_) {
    lastSale_ = r.fields[19];
    saleGo_ = rt::Left(r.fields[3], 4) == shell::Glob().workingYear;
    // Eight date digits and the time filled to 8, the form that the loop rebuilds from each stored
    // row: "20240304" and "10:15" with three spaces.
    const std::string key = r.fields[3] + rt::PadR(r.fields[4], 8);
    if (saleGo_ && t.SetOrder("DATA")) {
      for (t.Seek(key); saleGo_ && !t.Eof() && DateDigits(t, "DATA") + t.Text("ORA") == key; t.Skip(1)) {
        if (rt::RTrim(t.Text("SEDE")) == rt::RTrim(r.fields[1]) &&
            rt::RTrim(t.Text("VENDITORE")) == rt::RTrim(r.fields[5]))
          saleGo_ = false;
      }
    }
    if (saleGo_) {
      // Drawn once per sale, at its first line; the following lines reuse drawn_.
      const std::optional<std::string> number = documents::NPROT("17");
      if (!number || number->empty()) {
        failure_ = "Impossibile assegnare il numero alla vendita " + rt::AllTrim(r.fields[19]) +
                   ": importazione interrotta.";
        return false;
      }
      drawn_ = *number;
    }
  }
  if (!saleGo_) return true;
  const data::TableDef& def = t.Def();
  if (data::AppendRecord(t, [&](db::DbServer& row) {
        return Fill(row, def, sales_.main[0], r) && row.FieldPut("NVEND", rt::Left(drawn_, 10));
      }) != data::WriteResult::kWritten) {
    failure_ = "Impossibile scrivere nell'archivio VCORRISP (riga " + std::to_string(r.lineNo) + ") !";
    return false;
  }
  ++result_.saleLines;
  return true;
}

// Date and time find the candidates; action, subject and category then pick the entry. The first
// match settles the record, and only without one is a row added.
bool Importer::ApplyAgenda(const Record& r, data::DataTable& t) {
  const std::string key = r.fields[1] + rt::PadR(r.fields[2], 5);
  if (t.SetOrder("DATA")) {
    for (t.Seek(key); !t.Eof() && DateDigits(t, "DATA") + t.Text("ORA") == key; t.Skip(1)) {
      if (rt::RTrim(t.Text("AZIONE")) != rt::RTrim(r.fields[3]) ||
          rt::RTrim(t.Text("SOGGETTO")) != rt::RTrim(r.fields[6]) || rt::RTrim(t.Text("CAT")) != rt::RTrim(r.fields[7]))
        continue;
      // Only a stored "A" meeting an arriving "X" leads to a write. A done entry is therefore
      // never opened again by an older file.
      if (t.Text("OK") != "A" || r.fields[15] != "X") return true;
      // Writes OK alone, so what the user changed in the other fields of the entry stays.
      if (data::UpdateRecord(t, [](db::DbServer& row) { return row.FieldPut("OK", std::string("X")); }) !=
          data::WriteResult::kWritten) {
        failure_ = "Impossibile aggiornare l'archivio TODO (riga " + std::to_string(r.lineNo) + ") !";
        return false;
      }
      ++result_.agenda;
      return true;
    }
  }
  const data::TableDef& def = t.Def();
  if (data::AppendRecord(t, [&](db::DbServer& row) { return Fill(row, def, agenda_.main[0], r); }) !=
      data::WriteResult::kWritten) {
    failure_ = "Impossibile scrivere nell'archivio TODO (riga " + std::to_string(r.lineNo) + ") !";
    return false;
  }
  ++result_.agenda;
  return true;
}

// A count is present when its item has one at the same site.
bool Importer::ApplyCount(const Record& r, data::DataTable& t) {
  const data::TableDef& def = t.Def();
  const WuxFieldList& list = counts_.main[0];
  // The code is converted as it will be stored, then filled to 20 for the comparison: "A1" is
  // searched as ten spaces, "A1" and eight spaces.
  const std::string code = std::get<std::string>(Convert(list[0], *FieldOf(def, "CODICE"), r.fields[1]));
  if (t.SetOrder("COD")) {
    const std::string key = rt::PadR(code, 20);
    for (t.Seek(key); !t.Eof() && t.Text("CODICE") == key; t.Skip(1)) {
      if (rt::RTrim(t.Text("SEDE")) == rt::RTrim(r.fields[2])) return true;
    }
  }
  if (data::AppendRecord(t, [&](db::DbServer& row) { return Fill(row, def, list, r); }) !=
      data::WriteResult::kWritten) {
    failure_ = "Impossibile scrivere nell'archivio GIACM (riga " + std::to_string(r.lineNo) + ") !";
    return false;
  }
  ++result_.counts;
  return true;
}

WuxImportResult Importer::Run(std::string_view bytes) {
  codes_ = {{"M00", {"MOVIDOC", &lists_.main[0]}},     {"D00", {"GIORMAG", &lists_.main[1]}},
            {"PA0", {"COPA", nullptr}},                {"A00", {"ANAGRAFI", &lists_.references[0]}},
            {"I00", {"ITEMS", &lists_.references[1]}}, {"TI0", {"IVA", &lists_.codes[0]}},
            {"TP0", {"PAGAMEN", &lists_.codes[1]}},    {"C00", {"VCORRISP", &sales_.main[0]}},
            {"T00", {"TODO", &agenda_.main[0]}},       {"G00", {"GIACM", &counts_.main[0]}}};
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Takes both "\n" and "\r\n" as line ends. A last line without one still counts, and a final
  // line end adds no empty line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(rt::Cp1252ToUtf8(line));
    start = end + 1;
  }
  result_.ok = true;
  result_.message = kDone;
  // An empty file counts as read, with the normal message and nothing stored.
  if (lines.empty()) return result_;
  const std::string id(kWuxId);
  if (lines[0] != "000;" + id || lines.size() < 2 || !lines[1].starts_with("100")) {
    result_ = {false, kCorrupt};
    return result_;
  }
  const std::vector<std::string> header = SplitRecord(lines[1]);
  const std::string kind = header.size() > 1 ? header[1] : "";
  const std::string sender = header.size() > 2 ? rt::AllTrim(header[2]) : "";
  const std::string company = rt::AllTrim(shell::Glob().companyName);
  // An empty company name is ruled out first, since any sender begins with an empty text and all
  // files would be refused.
  if (!company.empty() && sender.starts_with(company)) {
    result_ = {false, "Non è possibile reimportare dati esportati !"};
    return result_;
  }
  // The first line that begins with "999" ends the data; what follows it is not read.
  std::size_t trailer = 2;
  while (trailer < lines.size() && !lines[trailer].starts_with("999")) ++trailer;
  if (trailer == lines.size()) {
    result_ = {false, std::string(kCorrupt) + "\rIl file è incompleto: manca la riga finale. Nessun dato importato."};
    return result_;
  }
  if (lines[trailer] != "999;" + id + ".") {
    result_ = {false, std::string(kCorrupt) + "\rRiga " + std::to_string(trailer + 1) + ": riga finale errata."};
    return result_;
  }
  if (kind != "M" && kind != "C" && kind != "T") {
    result_.inventoryCheck = kind == "G";
    return result_;
  }

  std::vector<Record> records;
  std::vector<std::string> bad;
  bool documentSeen = false;
  for (std::size_t i = 2; i < trailer; ++i) {
    Record r{static_cast<int>(i + 1), "", SplitRecord(lines[i])};
    r.code = r.fields.empty() ? "" : r.fields[0];
    const auto it = codes_.find(r.code);
    // The writer puts one ";" before each value, so a record ending with
    // ";" has an empty last value; the count of ";" tells a shifted line.
    if (lines[i].ends_with(";")) r.fields.emplace_back();
    std::string why;
    // The unknown code comes first because the last branch reads the map entry. A file of kind "M"
    // may hold any known code; the other kinds only their own and the reference records.
    if (it == codes_.end()) why = "tipo di record non gestito \"" + r.code + "\"";
    else if (kind != "M" && ReferenceTable(r.code) == nullptr && r.code != kind + "00")
      why = "record \"" + r.code + "\" in un file di tipo " + kind;
    else if ((r.code == "D00" || r.code == "PA0") && !documentSeen) why = "riga di documento senza il documento";
    else why = Check(r, it->second);
    // Set even when the document itself is refused, so its lines are not reported as lines without
    // a document.
    if (r.code == "M00") documentSeen = true;
    if (!why.empty()) {
      bad.push_back("Riga " + std::to_string(r.lineNo) + ": " + why);
      continue;
    }
    records.push_back(std::move(r));
  }
  if (!bad.empty()) {
    std::string message = std::string(kCorrupt) + "\rNessun dato importato.";
    // Shows at most 20 reasons: with 23 bad lines, 20 are listed and the last row says that 3 more
    // follow.
    for (std::size_t i = 0; i < bad.size() && i < 20; ++i) message += "\r" + bad[i];
    if (bad.size() > 20) message += "\r... (" + std::to_string(bad.size() - 20) + " altre righe)";
    result_ = {false, message};
    return result_;
  }
  // Stops at the first record that cannot be stored. The counters in the result then tell what was
  // taken in before it.
  for (const Record& r : records) {
    if (!Apply(r)) {
      result_.ok = false;
      result_.message = failure_;
      break;
    }
  }
  for (auto& [symbol, t] : tables_) {
    if (t && t->IsOpen()) t->Commit();
  }
  return result_;
}

}  // namespace

// A new importer for each call, so no flag or number of an earlier file is left.
WuxImportResult ImportWux(std::string_view bytes) { return Importer().Run(bytes); }

WuxImportResult ImportWuxFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ImportWux(bytes);
}

}  // namespace exchange
