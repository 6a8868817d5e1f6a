/*
 * Walks back through the yearly movement archives, one year per call of FIND, and gathers the
 * document lines whose lot code matches. FIND picks the year and moves it back, Examine turns
 * matching code rows into line keys and joins their lines with a document header, and TablesOf
 * keeps the opened tables by year. Results pile up in found_ and items_ until the code changes or
 * the walk restarts. Shown filters them by current_, which FIND sets to the first item and
 * ChooseItem changes.
 */
#include "production/core/trackfind.h"

#include <algorithm>
#include <utility>

#include "base/folders.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {

namespace {

// A field holding anything but a date gives a default-constructed date, where std::get would
// throw.
rt::Date DateField(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(std::string(field));
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

}  // namespace

std::string MovementText(std::string_view causale, std::string_view dcausal, std::string_view numdoc,
                         const rt::Date& datadoc) {
  const std::string c(causale);
  // Missing letters read as blanks, so a short causale matches none of the letter tests and never
  // indexes past its end.
  const char l1 = c.size() > 0 ? c[0] : ' ';
  const char l2 = c.size() > 1 ? c[1] : ' ';
  const char l3 = c.size() > 2 ? c[2] : ' ';
  std::string text;
  if (l1 == 'B') {
    // Any second letter but V counts as a purchase: "BAN" gives "ACQUISTO Nota di Credito", and
    // "BV" alone gives "VENDITA" with no suffix.
    text = l2 == 'V' ? "VENDITA" : "ACQUISTO";
    if (l3 == 'D') text += " DDT";
    if (l3 == 'F') text += " Fattura";
    if (l3 == 'N') text += " Nota di Credito";
  } else {
    text = rt::RTrim(dcausal);
    // An empty causale has a blank first letter, so it gets " DDT" as well.
    if (l1 != '_' && l1 != 'P') text += " DDT";
  }
  // A purchase keyed without the supplier's number and date says so; an
  // empty number or date leaves no blank words behind.
  const std::string number = rt::AllTrim(numdoc);
  if (l1 == 'B' && number.empty() && datadoc.IsEmpty()) text += " (senza numero e data del fornitore)";
  if (!number.empty()) text += " n° " + number;
  if (!datadoc.IsEmpty()) text += " del " + rt::DTOC(datadoc);
  return text;
}

// Members are initialised in declaration order: codes_ needs dataFolder_ already filled, and year_
// needs workingYear_. The dataFolder parameter has been moved from by then, so the member is used
// instead.
TrackfindLogic::TrackfindLogic(std::string dataFolder, std::string workingYear, std::vector<std::string> years)
    : dataFolder_(std::move(dataFolder)),
      workingYear_(static_cast<int>(rt::Val(workingYear))),
      years_(std::move(years)),
      codes_(shell::YearFolderOf(dataFolder_, workingYear), true, true),
      year_(workingYear_) {}

TrackfindLogic::Step TrackfindLogic::FIND(std::string_view typed) {
  const std::string code = rt::AllTrim(typed);
  if (code.empty()) return Step::kNothing;
  // The comparison uses trimmed text, so added blanks don't restart the walk. current_ may keep
  // its old value here, harmless because Shown then filters an empty found_.
  if (code != searched_ || restart_) {
    searched_ = code;
    found_.clear();
    items_.clear();
    year_ = workingYear_;
    restart_ = false;
  }
  const std::string name = std::to_string(year_);
  // The walk ends at the first year absent from years_: with 2024 and 2023 listed, the third step
  // tries 2022 and stops.
  if (std::find(years_.begin(), years_.end(), name) == years_.end()) {
    shell::WARNING("Non esistono anni di esercizio antecedenti\ra quelli già esaminati !");
    year_ = workingYear_;
    // found_ and items_ are left alone here, so the rows stay available until the next FIND clears
    // them.
    restart_ = true;
    caption_ = "Ricerca oggetti nei movimenti dell'anno " + std::to_string(workingYear_);
    return Step::kNoEarlierYear;
  }
  caption_ = "Ricerca oggetti nei movimenti dell'anno " + name;
  const int examined = year_;
  const size_t before = found_.size();
  Examine(examined);
  // The year moves back whatever Examine found, even when its tables did not open, so the next
  // call goes on to an older year.
  year_ = examined - 1;
  if (!items_.empty()) current_ = items_.front().second;
  caption_ = "Movimenti rinvenuti fino all' anno " + name;
  // A year that gives nothing says so, and where the next press looks: the
  // lot may well lie in the year before.
  if (found_.size() == before) {
    const std::string earlier = std::to_string(year_);
    const bool more = std::find(years_.begin(), years_.end(), earlier) != years_.end();
    shell::IMSG("Nessun movimento con il codice " + code + " nell'anno " + name +
                (more ? ".\rPremere di nuovo \"Ricerca codice\" (Invio) per cercare nell'anno " + earlier + "."
                      : "."));
  }
  return Step::kSearched;
}

TrackfindLogic::YearTables* TrackfindLogic::TablesOf(int year) {
  // A std::map doesn't move its elements when others are added, so the returned pointer stays
  // valid for later years.
  if (auto it = tables_.find(year); it != tables_.end()) return &it->second;
  const std::string folder = shell::YearFolderOf(dataFolder_, std::to_string(year));
  YearTables t{data::OpenTable("GIORMAG", folder, true, true), data::OpenTable("MOVIDOC", folder, true, true)};
  // The null tests come first because the later ones dereference the tables. A failed opening
  // isn't stored, so another request for that year tries again.
  if (!t.lines || !t.headers || !t.lines->IsOpen() || !t.headers->IsOpen() || !t.lines->SetOrder("NRIGA") ||
      !t.headers->SetOrder("PROTOCOLLO")) {
    shell::ERROR("Impossibile aprire i movimenti dell'anno " + std::to_string(year) + ".");
    return nullptr;
  }
  return &tables_.emplace(year, std::move(t)).first->second;
}

void TrackfindLogic::Examine(int year) {
  YearTables* tables = TablesOf(year);
  if (tables == nullptr) return;
  data::DataTable* lines = tables->lines.get();
  data::DataTable* headers = tables->headers.get();
  // The year's own rows, in the code tag's (descending) order: the rows its
  // table holds for the lines of other years never answer for its lines.
  const std::string name = std::to_string(year);
  std::vector<std::string> keys;
  for (const plant::LotRow& r : plant::LotRowsOf(shell::YearFolderOf(dataFolder_, name), searched_)) {
    if (r.year == name) keys.push_back(r.nriga);
  }
  std::string previous;
  bool first = true;
  for (const std::string& key : keys) {
    // The flag lets a first key that is empty through, which would otherwise equal the initial
    // `previous`.
    if (!first && key == previous) continue;
    first = false;
    previous = key;
    // Both ends of the scope get the same key, so the loop below meets only the lines with that
    // key.
    lines->OrderScope(db::DbServer::kTop, db::Value(key));
    lines->OrderScope(db::DbServer::kBottom, db::Value(key));
    lines->GoTop();
    if (lines->Eof()) continue;
    std::string protocol;
    // The first field with text wins. If all four are blank, the last blank value remains, hence
    // the second emptiness test before the seek.
    for (const char* field : {"NPROT", "FPROT", "DPROT", "APROT"}) {
      protocol = lines->Text(field);
      if (!rt::AllTrim(protocol).empty()) break;
    }
    const bool hasHeader = !rt::AllTrim(protocol).empty() && headers->Seek(db::Value(protocol)) && !headers->Eof();
    const std::string movement =
        hasHeader ? MovementText(headers->Text("CAUSALE"), headers->Text("DCAUSAL"), headers->Text("NUMDOC"),
                                 DateField(*headers, "DATADOC"))
                  : std::string();
    // The header found from the first line serves every line of the key. Without a header the line
    // is still listed, with empty movement and name and a default date.
    for (; !lines->Eof(); lines->Skip()) {
      FoundLot row;
      row.date = hasHeader ? DateField(*headers, "DATAPROT") : rt::Date();
      row.movement = movement;
      row.name = hasHeader ? headers->Text("NOME") : std::string();
      row.quantity = lines->Num("QTA");
      row.code = lines->Text("CODICE");
      row.description = lines->Text("DESCRIZ");
      found_.push_back(row);
      // Items are told apart by the stored, untrimmed code, and the label keeps the description of
      // the line that came first.
      if (std::none_of(items_.begin(), items_.end(), [&](const auto& item) { return item.second == row.code; })) {
        items_.emplace_back("[" + rt::AllTrim(row.code) + "] " + row.description, row.code);
      }
    }
  }
}

// Returns false both for an unknown label and for the item already current, so a true result means
// the shown rows need refreshing.
bool TrackfindLogic::ChooseItem(std::string_view text) {
  for (const auto& [shown, code] : items_) {
    if (shown != text) continue;
    if (code == current_) return false;
    current_ = code;
    return true;
  }
  return false;
}

// Returns copies in the order found, newest year first.
std::vector<FoundLot> TrackfindLogic::Shown() const {
  std::vector<FoundLot> out;
  for (const FoundLot& row : found_) {
    if (row.code == current_) out.push_back(row);
  }
  return out;
}

}  // namespace production
