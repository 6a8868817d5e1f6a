/*
 * Carries what the previous year left open into the new year's folder: opening stock, orders and
 * movements, due dates, attachments and the subjects' invoiced totals. INI_ANNO runs the parts in
 * order and returns one CarryReport; a failure is noted there and the later parts still run. For
 * documents, the filters handed to AppendFrom also gather the numbers and row keys the next copies
 * depend on, so headers come before lines and lines before EXTRIG rows. Collect then pins the
 * copied rows by record number, and Renumber gives the documents their new protocols.
 */
#include "years/carry_over.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "data/datatable.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "data/year_making.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/os/file_case.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "warehouse/stock/giniz.h"

namespace years {
namespace {

namespace fs = std::filesystem;

std::string Trim(const data::DataTable& t, std::string_view field) { return rt::AllTrim(t.Text(field)); }

// A position past the end reads as a space, so a short CAUSALE can be tested by position without a
// length check.
char Letter(const std::string& s, size_t n) { return n < s.size() ? s[n] : ' '; }

void Say(const SayStep& say, const std::string& line) {
  if (say) say(line);
}

// Opens a table of a year folder; a table that does not open is named in
// the report (its class has already told the user why).
std::unique_ptr<data::DataTable> Open(std::string_view symbol, const std::string& folder, CarryReport& report) {
  std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder);
  // The caller gets nullptr for a table that is missing or closed, and must test it before use;
  // the work on that table is then left out.
  if (!t || !t->IsOpen()) {
    report.problems.push_back("Archivio " + rt::Lower(symbol) + " non aperto.");
    return nullptr;
  }
  return t;
}

// Appends the records of the previous year's file that `accept` admits.
bool AppendFrom(db::DbServer& to, const std::string& previousFolder, std::string_view file,
                const std::function<bool(const db::DbServer&)>& accept, CarryReport& report) {
  // The folder is joined to the file name as it stands, so it must already end in a separator.
  // Callers here ignore the result: the problem is in the report, and the next steps work with
  // whatever was copied.
  if (to.AppendFrom(previousFolder + std::string(file) + ".tdz", accept)) return true;
  report.problems.push_back("Copia da " + std::string(file) + " non riuscita: " + to.Status().ToString());
  return false;
}

// A field that holds something other than text reads as "", so the filters treat it like an empty
// field instead of failing.
std::string SourceText(const db::DbServer& src, std::string_view field) {
  const db::Value v = src.FieldGet(field);
  const std::string* text = std::get_if<std::string>(&v);
  return text != nullptr ? *text : std::string();
}

// A carried document and its rows, by record number in the new year.
struct Carried {
  // Collect looks rows up by this number, and Renumber compares it with the new one to see whether
  // anything has to change.
  std::string oldNumber;  // trimmed
  uint32_t header = 0;
  std::vector<uint32_t> copa;
  std::vector<uint32_t> lines;
};

// Everything is held by record number because NUMPROT, OPROT, APROT and the row keys change while
// Renumber works; a record number still finds its row after its key has been rewritten.
struct Plan {
  std::vector<Carried> orders;
  std::vector<Carried> movements;
  std::map<uint32_t, std::vector<uint32_t>> extended;  // line -> EXTRIG rows
  std::map<uint32_t, std::vector<uint32_t>> lots;      // line -> TCODE rows
};

// CAUSALE is read by position and so must not be trimmed on the left: "BVO" has its 'O' in third
// place and is an order, "BVD" is not. Both callers test for an order before a movement, so a
// CAUSALE that fits both counts as an order.
bool IsOrder(const std::string& stato, const std::string& causale) { return stato == "R" && Letter(causale, 2) == 'O'; }
bool IsMovement(const std::string& stato, const std::string& a, const std::string& causale) {
  return stato == "R" && a == "X" && Letter(causale, 0) != 'B';
}

// The order is numeric, so "9" comes before "10", and documents with equal numbers keep their file
// order. New protocols are therefore handed out in the sequence of the old ones.
void SortByNumber(std::vector<Carried>& docs) {
  std::stable_sort(docs.begin(), docs.end(),
                   [](const Carried& a, const Carried& b) { return rt::Val(a.oldNumber) < rt::Val(b.oldNumber); });
}

// Collects every carried document's rows before anything is renumbered.
Plan Collect(data::DataTable& headers, data::DataTable* copa, data::DataTable& lines, data::DataTable* extrig,
             data::DataTable* tcode, const std::string& previousYear) {
  // Searching by number during the renumbering would mix documents: if old order 3 received number
  // 5 while old order 5 was still waiting, a search for 5 would find the rows of both.
  Plan plan;
  std::map<std::string, size_t> orderAt, movementAt;
  // Order 0 walks the records without an index, here and in the other passes, so the walk does not
  // depend on any key.
  headers.SetOrder(0);
  for (headers.GoTop(); !headers.Eof(); headers.Skip()) {
    const std::string stato = Trim(headers, "STATO"), causale = headers.Text("CAUSALE");
    Carried doc{Trim(headers, "NUMPROT"), headers.RecNo(), {}, {}};
    if (doc.oldNumber.empty()) continue;
    if (IsOrder(stato, causale)) {
      // The maps hold positions in the plan's vectors, not copies, so that rows found later can be
      // added to the right document. These positions hold only until the vectors are sorted.
      orderAt[doc.oldNumber] = plan.orders.size();
      plan.orders.push_back(doc);
    } else if (IsMovement(stato, Trim(headers, "A"), causale)) {
      movementAt[doc.oldNumber] = plan.movements.size();
      plan.movements.push_back(doc);
    }
  }
  if (copa != nullptr) {
    copa->SetOrder(0);
    for (copa->GoTop(); !copa->Eof(); copa->Skip()) {
      if (auto it = orderAt.find(Trim(*copa, "NUMPROT")); it != orderAt.end()) {
        plan.orders[it->second].copa.push_back(copa->RecNo());
      }
    }
  }
  // Row keys are compared untrimmed, with their padding, so NRIGA must hold exactly the same text
  // as the line's NEXTRIG. A multimap is used because one line can have several rows.
  std::multimap<std::string, uint32_t> rowsByKey, lotsByKey;
  if (extrig != nullptr) {
    extrig->SetOrder(0);
    for (extrig->GoTop(); !extrig->Eof(); extrig->Skip()) rowsByKey.emplace(extrig->Text("NRIGA"), extrig->RecNo());
  }
  // The lot codes came over with the year's tables, under the old keys and
  // years: those of the year before's lines follow the carried lines.
  if (tcode != nullptr) {
    tcode->SetOrder(0);
    for (tcode->GoTop(); !tcode->Eof(); tcode->Skip()) {
      const std::string year = rt::AllTrim(tcode->Text("ANNO"));
      // Lot rows with another year in ANNO are left out even when their key matches, since row
      // keys begin with a protocol number and another year can have the same one.
      if (year == previousYear || year.empty()) lotsByKey.emplace(tcode->Text("NRIGA"), tcode->RecNo());
    }
  }
  lines.SetOrder(0);
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    bool carried = false;
    // The two tests are independent: a line with both OPROT and APROT of carried documents is
    // listed under both, while its EXTRIG and TCODE rows are listed once, under the line itself.
    if (auto it = orderAt.find(Trim(lines, "OPROT")); it != orderAt.end()) {
      plan.orders[it->second].lines.push_back(lines.RecNo());
      carried = true;
    }
    if (auto it = movementAt.find(Trim(lines, "APROT")); it != movementAt.end()) {
      plan.movements[it->second].lines.push_back(lines.RecNo());
      carried = true;
    }
    const std::string key = lines.Text("NEXTRIG");
    if (!carried || rt::AllTrim(key).empty()) continue;
    auto [from, to] = rowsByKey.equal_range(key);
    for (auto it = from; it != to; ++it) plan.extended[lines.RecNo()].push_back(it->second);
    auto [lotFrom, lotTo] = lotsByKey.equal_range(key);
    for (auto it = lotFrom; it != lotTo; ++it) plan.lots[lines.RecNo()].push_back(it->second);
  }
  // Sorting comes last because it moves the documents and leaves the positions in orderAt and
  // movementAt pointing at the wrong ones.
  SortByNumber(plan.orders);
  SortByNumber(plan.movements);
  return plan;
}

// Writes one field set of a record under its lock; a refusal is reported.
bool Update(data::DataTable& t, uint32_t recno, const std::vector<std::pair<std::string, std::string>>& values,
            CarryReport& report) {
  // A record number that cannot be reached counts as a failed write. Inside the write, the first
  // field refused ends the attempt, and a locked record gets its own message so the user knows it
  // was merely in use.
  const data::WriteResult r = t.GoTo(recno) ? data::UpdateRecord(t, [&](db::DbServer&) {
    for (const auto& [field, value] : values) {
      if (!t.PutText(field, value)) return false;
    }
    return true;
  })
                                            : data::WriteResult::kFailed;
  if (r == data::WriteResult::kWritten) return true;
  report.problems.push_back("Archivio " + rt::Lower(t.Def().file) + ", record " + std::to_string(recno) +
                            (r == data::WriteResult::kLocked ? ": in uso da un altro operatore, non rinumerato."
                                                             : ": scrittura non riuscita."));
  return false;
}

// Gives one document the next protocol of the year; its rows follow. False
// when the counter gave no number (nothing more can be numbered).
bool Renumber(const Carried& doc, std::string_view lineField, const Plan& plan, data::DataTable& headers,
              data::DataTable* copa, data::DataTable& lines, data::DataTable* extrig, data::DataTable* tcode,
              const std::string& previousYear, CarryReport& report) {
  // The number is taken from the counter before anything is written, so when none is given the
  // document still has its old number in the header and all rows.
  const std::optional<std::string> taken = documents::NPROT("1");
  if (!taken) {
    report.problems.push_back("Protocollo non assegnato: il documento " + doc.oldNumber +
                              " e i seguenti mantengono il numero dell'anno precedente.");
    return false;
  }
  // Twelve characters, right-aligned, is also the width of the number at the start of a row key,
  // so the same text serves for both.
  const std::string number = rt::PadL(rt::AllTrim(*taken), 12);
  // A carried line is a line of the new year: its lot codes become the new
  // year's, under its new key when it has one.
  const std::string newYear = std::to_string(static_cast<int>(rt::Val(previousYear)) + 1);
  // The counter may give the document the number it already has. The comparison is by value, so
  // padding does not matter; header, lines and keys then stay as they are and only the year of the
  // lot codes moves on.
  if (rt::Val(number) == rt::Val(doc.oldNumber)) {
    for (uint32_t recno : doc.lines) {
      if (auto it = plan.lots.find(recno); tcode != nullptr && it != plan.lots.end()) {
        for (uint32_t row : it->second) Update(*tcode, row, {{"ANNO", newYear}}, report);
      }
    }
    return true;
  }
  // The results of these updates are not tested: a refused record is named in the report and the
  // document's other rows are still renumbered.
  Update(headers, doc.header, {{"NUMPROT", number}}, report);
  if (copa != nullptr) {
    for (uint32_t recno : doc.copa) Update(*copa, recno, {{"NUMPROT", number}}, report);
  }
  for (uint32_t recno : doc.lines) {
    if (!lines.GoTo(recno)) continue;
    // The key is read from the record now, not from the plan. A line shared by an order and a
    // movement comes here twice, and the second time its key already starts with the order's new
    // number; its EXTRIG and TCODE rows still follow, being found by the line's record number.
    const std::string key = lines.Text("NEXTRIG");
    std::vector<std::pair<std::string, std::string>> values{{std::string(lineField), number}};
    if (!rt::AllTrim(key).empty()) {
      // Only the last five characters of the old key are kept. With new number 12 and an old key
      // ending in "00003", the new key is ten spaces, "12" and "00003"; a key shorter than five
      // characters is kept whole.
      const std::string newKey = number + key.substr(key.size() >= 5 ? key.size() - 5 : 0);
      values.emplace_back("NEXTRIG", newKey);
      if (auto it = plan.extended.find(recno); extrig != nullptr && it != plan.extended.end()) {
        for (uint32_t row : it->second) Update(*extrig, row, {{"NRIGA", newKey}}, report);
      }
      if (auto it = plan.lots.find(recno); tcode != nullptr && it != plan.lots.end()) {
        for (uint32_t row : it->second) Update(*tcode, row, {{"NRIGA", newKey}, {"ANNO", newYear}}, report);
      }
    }
    Update(lines, recno, values, report);
  }
  return true;
}

// The new year has sold and bought nothing yet: the copied items' figures
// of the year start from zero, as the year's stock recomputation counts them.
void YearFiguresFromZero(items::ITEMS& items, CarryReport& report) {
  // The whole file is locked for the pass, and without that lock no item is touched.
  if (!items.FLock()) {
    report.problems.push_back("Venduto e acquistato dell'anno non azzerati: archivio articoli in uso da un altro "
                              "operatore.");
    return;
  }
  bool ok = true;
  for (items.GoTop(); !items.Eof(); items.Skip()) {
    // Items already at zero are not written again, which saves a commit for each of them.
    if (items.QTA_VEND() == 0 && items.TOT_VEND() == 0 && items.QTA_ACQ() == 0 && items.TOT_ACQ() == 0) continue;
    // The earlier result stands last in the chain on purpose: placed first, one failed item would
    // stop the writes for all items after it.
    ok = items.QTA_VEND(0) && items.TOT_VEND(0) && items.QTA_ACQ(0) && items.TOT_ACQ(0) && items.Commit() && ok;
  }
  ok = items.Unlock() && ok;
  if (!ok) report.problems.push_back("Venduto e acquistato dell'anno azzerati solo in parte.");
}

// Both document files must be locked together before GINIZ runs. If the second lock is refused,
// the first is released too, so a failed attempt holds nothing back from other workstations.
void OpeningStock(const std::string& newFolder, documents::MOVIDOC& headers, documents::GIORMAG& lines,
                  CarryReport& report) {
  items::ITEMS items(newFolder);
  if (!items.IsOpen()) {
    report.problems.push_back("Giacenza iniziale non calcolata: archivio articoli non aperto.");
    return;
  }
  if (!headers.FLock() || !lines.FLock()) {
    headers.Unlock();
    lines.Unlock();
    report.problems.push_back("Giacenza iniziale non calcolata: archivio documenti in uso da un altro operatore.");
    return;
  }
  // (GINIZ writes what the file locks held back.)
  if (!warehouse::GINIZ(items, headers, lines, true)) {
    report.problems.push_back("Giacenza iniziale scritta solo in parte.");
  }
  headers.Unlock();
  lines.Unlock();
  // This runs even when GINIZ could write only part of the stock; each shortfall gets its own line
  // in the report.
  YearFiguresFromZero(items, report);
}

void OrdersAndMovements(const std::string& previousYear, const std::string& previousFolder, const std::string& newFolder, const SayStep& say,
                        documents::MOVIDOC& headers, documents::GIORMAG& lines, CarryReport& report) {
  std::unique_ptr<data::DataTable> copa = Open("COPA", newFolder, report);
  std::unique_ptr<data::DataTable> extrig = Open("EXTRIG", newFolder, report);
  // TCODE is optional: without its file in the new folder the pointer stays null and no problem is
  // reported, unlike COPA and EXTRIG.
  std::unique_ptr<data::DataTable> tcode =
      os::ExistingName(newFolder, "tcode.tdz") ? Open("TCODE", newFolder, report) : nullptr;
  Say(say, "Copia ordini inevasi dall' anno precedente.");
  std::set<std::string> orders, movements;
  AppendFrom(headers, previousFolder, "movidoc", [&](const db::DbServer& src) {
    const std::string stato = rt::AllTrim(SourceText(src, "STATO")), causale = SourceText(src, "CAUSALE");
    const std::string number = rt::AllTrim(SourceText(src, "NUMPROT"));
    if (number.empty()) return false;
    // Inserting into the set also rejects duplicates: a second order header with the same number
    // is not copied. The finished sets decide which COPA rows and lines come over, so this copy
    // has to run first.
    if (IsOrder(stato, causale)) return orders.insert(number).second;
    if (IsMovement(stato, rt::AllTrim(SourceText(src, "A")), causale)) return movements.insert(number).second;
    return false;
  }, report);
  report.orders = static_cast<int>(orders.size());
  report.movements = static_cast<int>(movements.size());
  if (copa) {
    AppendFrom(*copa, previousFolder, "copa", [&](const db::DbServer& src) {
      return orders.count(rt::AllTrim(SourceText(src, "NUMPROT"))) > 0;
    }, report);
  }
  // One pass over the lines: a line of both a carried order and a carried
  // movement comes over once.
  std::set<std::string> keys;
  AppendFrom(lines, previousFolder, "giormag", [&](const db::DbServer& src) {
    const bool carried = orders.count(rt::AllTrim(SourceText(src, "OPROT"))) > 0 ||
                         movements.count(rt::AllTrim(SourceText(src, "APROT"))) > 0;
    // The keys of the carried lines are collected while the lines are copied, and the EXTRIG copy
    // below relies on them. They stay untrimmed to match NRIGA exactly.
    const std::string key = SourceText(src, "NEXTRIG");
    if (carried && !rt::AllTrim(key).empty()) keys.insert(key);
    return carried;
  }, report);
  if (extrig) {
    AppendFrom(*extrig, previousFolder, "extrig", [&](const db::DbServer& src) {
      return keys.count(SourceText(src, "NRIGA")) > 0;
    }, report);
  }
  // The plan is built from the new folder's tables after all copies, because record numbers there
  // differ from those of the previous year.
  const Plan plan = Collect(headers, copa.get(), lines, extrig.get(), tcode.get(), previousYear);
  bool numbering = true;
  for (const Carried& doc : plan.orders) {
    // Once Renumber returns false, the short circuit skips every later document, movements
    // included, so the counter is not asked again and the problem is reported once.
    numbering = numbering && Renumber(doc, "OPROT", plan, headers, copa.get(), lines, extrig.get(), tcode.get(), previousYear, report);
  }
  Say(say, "Copia Movimenti Diversi dall' anno precedente.");
  for (const Carried& doc : plan.movements) {
    // No COPA table is passed because its rows were copied and collected for orders only.
    numbering = numbering && Renumber(doc, "APROT", plan, headers, nullptr, lines, extrig.get(), tcode.get(), previousYear, report);
  }
}

// What tells one due date from another, whatever the roads changed of its
// state since it was carried.
std::string DueKey(const std::function<std::string(std::string_view)>& text,
                   const std::function<rt::Date(std::string_view)>& date) {
  std::string key = rt::DTOS(date("DATA")) + "|" + rt::DTOS(date("DATADOC"));
  for (std::string_view field : {"ORA", "AZIONE", "NDOC", "SOGGETTO", "CAT", "N_PROT", "P_NOTA"}) {
    key += "|" + rt::RTrim(text(field));
  }
  return key;
}

rt::Date SourceDate(const db::DbServer& src, std::string_view field) {
  const db::Value v = src.FieldGet(field);
  const rt::Date* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

// How long the copy waits for a due date another workstation is writing.
constexpr int kDueDateWait = 15;

// The open due dates of the year before; those a carry-over cut short had
// already brought are not brought again.
void DueDates(const std::string& previousFolder, const std::string& newFolder, CarryReport& report) {
  std::unique_ptr<data::DataTable> todo = Open("TODO", newFolder, report);
  if (!todo) return;
  // This counts instead of merely noting the key, because two real due dates can share one. With
  // two alike in the old year and one already in the new, the first is skipped and the second
  // copied.
  std::map<std::string, int> carried;
  todo->SetOrder(0);
  for (todo->GoTop(); !todo->Eof(); todo->Skip()) {
    ++carried[DueKey([&](std::string_view f) { return todo->Text(f); },
                     [&](std::string_view f) { return SourceDate(*todo, f); })];
  }
  // Each open due date is copied under its lock, as every road that writes
  // one holds it: a payment or an agenda's settlement on another workstation
  // is written whole before it is copied, or waits for the copy and then
  // finds it. One held past the wait is copied as it stands, and named.
  std::unique_ptr<data::DataTable> held = Open("TODO", previousFolder, report);
  if (held) {
    held->SetOrder(0);
    for (held->GoTop(); !held->Eof(); held->Skip()) {
      if (Trim(*held, "OK") != "A") continue;
      const uint32_t recno = held->RecNo();
      // The wait applies to each record separately, so several busy due dates lengthen the copy by
      // that much each.
      if (!data::RetryFor(kDueDateWait, [&] { return held->RLock(recno); })) {
        report.problems.push_back("Scadenza del " + rt::DTOC(SourceDate(*held, "DATA"), true) + " di " +
                                  Trim(*held, "SOGGETTO") +
                                  " in uso da un altro operatore durante la copia: controllarla nei due anni.");
      }
    }
  }
  AppendFrom(*todo, previousFolder, "todo", [&](const db::DbServer& src) {
    if (rt::AllTrim(SourceText(src, "OK")) != "A") return false;
    const std::string key = DueKey([&](std::string_view f) { return SourceText(src, f); },
                                   [&](std::string_view f) { return SourceDate(src, f); });
    if (auto it = carried.find(key); it != carried.end() && it->second > 0) {
      --it->second;
      return false;
    }
    ++report.dueDates;
    return true;
  }, report);
  // The locks are released only after the copy has finished; released earlier, a due date could
  // change between being locked and being copied.
  if (held) held->Unlock();
}

// A stored attachment name that stays inside the "doc" folder.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// First the DOC records are copied, then the files they name. Overwriting lets a repeated run
// replace a file that an interrupted copy left incomplete.
void Attachments(const std::string& previousFolder, const std::string& newFolder, CarryReport& report) {
  std::unique_ptr<data::DataTable> doc = Open("DOC", newFolder, report);
  if (!doc) return;
  AppendFrom(*doc, previousFolder, "doc", [&](const db::DbServer& src) {
    const std::string kind = rt::AllTrim(SourceText(src, "FILT"));
    const bool carried = kind == "I" || kind == "D" || kind == "B";
    report.attachments += carried ? 1 : 0;
    return carried;
  }, report);
  std::error_code ec;
  fs::create_directories(newFolder + "doc", ec);
  doc->SetOrder(0);
  for (doc->GoTop(); !doc->Eof(); doc->Skip()) {
    // A record with a PATH does not have its file copied; only a name without one is looked for in
    // the year's "doc" folder.
    if (!Trim(*doc, "PATH").empty()) continue;
    const std::string name = rt::RTrim(doc->Text("FILE"));
    if (name.empty()) continue;
    if (!PlainName(name)) {
      report.problems.push_back("Allegato \"" + name + "\" non copiato: il nome non è valido.");
      continue;
    }
    const fs::path from = fs::path(previousFolder) / "doc" / name;
    // A record whose file is absent from the old folder stays in the new year without a message;
    // only a copy that fails is reported.
    if (!fs::is_regular_file(from, ec)) continue;
    fs::copy_file(from, fs::path(newFolder) / "doc" / name, fs::copy_options::overwrite_existing, ec);
    if (ec) report.problems.push_back("Allegato \"" + name + "\" non copiato: " + ec.message());
  }
}

}  // namespace

// Writes one ANAFATTP record for each subject marked "X" in T1 or T2. A record already there for
// that name and year is left unchanged, so a repeated call adds no second one.
void TOTCFPRE(const std::string& previousYear, const std::string& previousFolder, const std::string& newFolder,
              CarryReport& report) {
  std::unique_ptr<data::DataTable> subjects = Open("ANAGRAFI", previousFolder, report);
  std::unique_ptr<data::DataTable> totals = Open("ANAFATTP", newFolder, report);
  if (!subjects || !totals) return;
  subjects->SetOrder("NOME");
  totals->SetOrder("NOME");
  for (subjects->GoTop(); !subjects->Eof(); subjects->Skip()) {
    if (Trim(*subjects, "T1") != "X" && Trim(*subjects, "T2") != "X") continue;
    const std::string name = subjects->Text("NOME");
    // The sought key is the name, untrimmed, followed directly by the year; trimming the name
    // would shift the year and miss the existing record.
    if (totals->Seek(db::Value(name + previousYear)) && !totals->Eof()) continue;
    // The invoiced totals the subject closed the year with (VERIFATT has
    // just worked them out from the year's documents), in whole units.
    const double customer = static_cast<double>(std::llround(subjects->Num("TFATCLI")));
    const double supplier = static_cast<double>(std::llround(subjects->Num("TFATFOR")));
    const data::WriteResult r = data::AppendRecord(*totals, [&](db::DbServer&) {
      return totals->PutText("NOME", name) && totals->PutText("ANNO", previousYear) &&
             totals->PutNum("TOTC", customer) && totals->PutNum("TOTF", supplier);
    });
    if (r != data::WriteResult::kWritten) {
      report.problems.push_back("Totale precedente di " + rt::RTrim(name) + " non scritto.");
    }
  }
}

CarryReport INI_ANNO(const std::string& previousFolder, const std::string& newFolder, const std::string& previousYear,
                     const SayStep& say, data::YearSteps* steps) {
  CarryReport report;
  {
    // This block closes the document tables before the later steps start. If either does not open,
    // both steps that need them are left out and the rest goes on.
    documents::MOVIDOC headers(newFolder);
    documents::GIORMAG lines(newFolder);
    if (!headers.IsOpen() || !lines.IsOpen()) {
      report.problems.push_back("Archivi dei documenti non aperti: giacenza iniziale, ordini e movimenti non riportati.");
    } else {
      Say(say, "Calcolo della giacenza iniziale.");
      // The stock step comes before the orders step, so the carried lines are not yet in the
      // tables GINIZ receives.
      data::RunStepOnce(steps, "giacenza", [&] { OpeningStock(newFolder, headers, lines, report); });
      data::RunStepOnce(steps, "ordini", [&] {
        OrdersAndMovements(previousYear, previousFolder, newFolder, say, headers, lines, report);
      });
    }
  }
  Say(say, "Copia scadenze inevase dall' anno precedente.");
  data::RunStepOnce(steps, "scadenze", [&] { DueDates(previousFolder, newFolder, report); });
  Say(say, "Copia documenti allegati dall'anno precedente.");
  data::RunStepOnce(steps, "allegati", [&] { Attachments(previousFolder, newFolder, report); });
  Say(say, "Aggiornamento totale precedente Clienti / Fornitori.");
  // This call needs no step label, since TOTCFPRE itself looks for the records already written.
  TOTCFPRE(previousYear, previousFolder, newFolder, report);
  return report;
}

}  // namespace years
