#include "production/core/trackfind.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "base/folders.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {

namespace {

rt::Date DateField(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(std::string(field));
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

}  // namespace

std::string MovementText(std::string_view causale, std::string_view dcausal, std::string_view numdoc,
                         const rt::Date& datadoc) {
  const std::string c(causale);
  const char l1 = c.size() > 0 ? c[0] : ' ';
  const char l2 = c.size() > 1 ? c[1] : ' ';
  const char l3 = c.size() > 2 ? c[2] : ' ';
  std::string text;
  if (l1 == 'B') {
    text = l2 == 'V' ? "VENDITA" : "ACQUISTO";
    if (l3 == 'D') text += " DDT";
    if (l3 == 'F') text += " Fattura";
    if (l3 == 'N') text += " Nota di Credito";
  } else {
    text = rt::RTrim(dcausal);
    if (l1 != '_' && l1 != 'P') text += " DDT";
  }
  return text + " n° " + rt::AllTrim(numdoc) + " del " + rt::DTOC(datadoc);
}

TrackfindLogic::TrackfindLogic(std::string dataFolder, std::string workingYear, std::vector<std::string> years)
    : dataFolder_(std::move(dataFolder)),
      workingYear_(static_cast<int>(rt::Val(workingYear))),
      years_(std::move(years)),
      codes_(shell::YearFolderOf(dataFolder_, workingYear), true, true),
      year_(workingYear_) {}

TrackfindLogic::Step TrackfindLogic::FIND(std::string_view typed) {
  const std::string code = rt::AllTrim(typed);
  if (code.empty()) return Step::kNothing;
  if (code != searched_ || restart_) {
    searched_ = code;
    found_.clear();
    items_.clear();
    year_ = workingYear_;
    restart_ = false;
  }
  const std::string name = std::to_string(year_);
  if (std::find(years_.begin(), years_.end(), name) == years_.end()) {
    shell::WARNING("Non esistono anni di esercizio antecedenti\ra quelli già esaminati !");
    year_ = workingYear_;
    restart_ = true;
    caption_ = "Ricerca oggetti nei movimenti dell'anno " + std::to_string(workingYear_);
    return Step::kNoEarlierYear;
  }
  caption_ = "Ricerca oggetti nei movimenti dell'anno " + name;
  const int examined = year_;
  Examine(examined);
  year_ = examined - 1;
  if (!items_.empty()) current_ = items_.front().second;
  caption_ = "Movimenti rinvenuti fino all' anno " + name;
  return Step::kSearched;
}

TrackfindLogic::YearTables* TrackfindLogic::TablesOf(int year) {
  if (auto it = tables_.find(year); it != tables_.end()) return &it->second;
  const std::string folder = shell::YearFolderOf(dataFolder_, std::to_string(year));
  YearTables t{data::OpenTable("GIORMAG", folder, true, true), data::OpenTable("MOVIDOC", folder, true, true),
               std::make_unique<plant::TCODE>(folder, true, true), nullptr};
  const std::string earlier = std::to_string(year - 1);
  if (std::find(years_.begin(), years_.end(), earlier) != years_.end()) {
    t.before = std::make_unique<plant::TCODE>(shell::YearFolderOf(dataFolder_, earlier), true, true);
  }
  if (!t.lines || !t.headers || !t.lines->IsOpen() || !t.headers->IsOpen() || !t.lines->SetOrder("NRIGA") ||
      !t.headers->SetOrder("PROTOCOLLO") || !t.codes->IsOpen() || !t.codes->SetOrder("TCODE") ||
      (t.before && (!t.before->IsOpen() || !t.before->SetOrder("TCODE")))) {
    shell::ERROR("Impossibile aprire i movimenti dell'anno " + std::to_string(year) + ".");
    return nullptr;
  }
  return &tables_.emplace(year, std::move(t)).first->second;
}

namespace {

// The rows of `table` whose code begins with `code`: (line key, code,
// units) -> how many times.
std::map<std::tuple<std::string, std::string, double>, int> CodeRows(plant::TCODE& table, const std::string& code) {
  std::map<std::tuple<std::string, std::string, double>, int> out;
  table.OrderScope(db::DbServer::kTop, db::Value(code));
  table.OrderScope(db::DbServer::kBottom, db::Value(code));
  for (table.GoTop(); !table.Eof(); table.Skip()) ++out[{table.NRIGA(), table.Code(), table.QCODE()}];
  table.OrderScope(db::DbServer::kTop, db::Value(std::string()));
  table.OrderScope(db::DbServer::kBottom, db::Value(std::string()));
  return out;
}

}  // namespace

void TrackfindLogic::Examine(int year) {
  YearTables* tables = TablesOf(year);
  if (tables == nullptr) return;
  data::DataTable* lines = tables->lines.get();
  data::DataTable* headers = tables->headers.get();
  // The year's own rows: those its table holds beyond the copy of the year
  // before, in the tag's (descending) order.
  std::map<std::tuple<std::string, std::string, double>, int> carried;
  if (tables->before) carried = CodeRows(*tables->before, searched_);
  plant::TCODE& codes = *tables->codes;
  codes.OrderScope(db::DbServer::kTop, db::Value(searched_));
  codes.OrderScope(db::DbServer::kBottom, db::Value(searched_));
  std::vector<std::string> keys;
  for (codes.GoTop(); !codes.Eof(); codes.Skip()) {
    auto it = carried.find({codes.NRIGA(), codes.Code(), codes.QCODE()});
    if (it != carried.end() && it->second > 0) {
      --it->second;
      continue;
    }
    keys.push_back(codes.NRIGA());
  }
  codes.OrderScope(db::DbServer::kTop, db::Value(std::string()));
  codes.OrderScope(db::DbServer::kBottom, db::Value(std::string()));
  std::string previous;
  bool first = true;
  for (const std::string& key : keys) {
    if (!first && key == previous) continue;
    first = false;
    previous = key;
    lines->OrderScope(db::DbServer::kTop, db::Value(key));
    lines->OrderScope(db::DbServer::kBottom, db::Value(key));
    lines->GoTop();
    if (lines->Eof()) continue;
    std::string protocol;
    for (const char* field : {"NPROT", "FPROT", "DPROT", "APROT"}) {
      protocol = lines->Text(field);
      if (!rt::AllTrim(protocol).empty()) break;
    }
    const bool hasHeader = !rt::AllTrim(protocol).empty() && headers->Seek(db::Value(protocol)) && !headers->Eof();
    const std::string movement =
        hasHeader ? MovementText(headers->Text("CAUSALE"), headers->Text("DCAUSAL"), headers->Text("NUMDOC"),
                                 DateField(*headers, "DATADOC"))
                  : std::string();
    for (; !lines->Eof(); lines->Skip()) {
      FoundLot row;
      row.date = hasHeader ? DateField(*headers, "DATAPROT") : rt::Date();
      row.movement = movement;
      row.name = hasHeader ? headers->Text("NOME") : std::string();
      row.quantity = lines->Num("QTA");
      row.code = lines->Text("CODICE");
      row.description = lines->Text("DESCRIZ");
      found_.push_back(row);
      if (std::none_of(items_.begin(), items_.end(), [&](const auto& item) { return item.second == row.code; })) {
        items_.emplace_back("[" + rt::AllTrim(row.code) + "] " + row.description, row.code);
      }
    }
  }
}

bool TrackfindLogic::ChooseItem(std::string_view text) {
  for (const auto& [shown, code] : items_) {
    if (shown != text) continue;
    if (code == current_) return false;
    current_ = code;
    return true;
  }
  return false;
}

std::vector<FoundLot> TrackfindLogic::Shown() const {
  std::vector<FoundLot> out;
  for (const FoundLot& row : found_) {
    if (row.code == current_) out.push_back(row);
  }
  return out;
}

}  // namespace production
