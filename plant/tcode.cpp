/*
 * Settles which year's line a lot-code row answers for, and finds and locks rows on that basis.
 * LotRowsOf reads the years, asking the previous year's folder about rows that name none, and
 * GiveLotRowsTheirYears stores its answers. ScopeLine looks rows up by line key and stored year
 * together, and LockLineCodes relies on it to gather the rows it locks.
 */
#include "plant/tcode.h"

#include <deque>
#include <filesystem>
#include <map>
#include <tuple>

#include "base/folders.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/table_folders.h"
#include "platform/os/file_case.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace plant {
namespace {

constexpr int kLineKeyWidth = 17;
constexpr int kYearWidth = 4;

// The data folder and the year of a year folder ("/d/2025/": "/d/", "2025").
std::pair<std::string, std::string> SplitYearFolder(const std::string& yearFolder) {
  std::filesystem::path p(yearFolder);
  // A path ending in a slash has an empty last part, which would give an empty year.
  if (!p.has_filename()) p = p.parent_path();
  return {p.parent_path().string() + "/", p.filename().string()};
}

}  // namespace

std::string TCODE::OwnYear() const { return rt::Left(SplitYearFolder(Folder()).second, kYearWidth); }

bool TCODE::ScopeLine(std::string_view nextrig) {
  if (!SetOrder("NRIGA")) return false;
  // Both parts are padded to fixed widths, 17 + 4 characters, so the year starts at the same place
  // however short the line key is.
  const db::Value key(rt::PadR(nextrig, kLineKeyWidth) + rt::PadR(OwnYear(), kYearWidth));
  OrderScope(kTop, key);
  OrderScope(kBottom, key);
  return GoTop();
}

std::vector<LotRow> LotRowsOf(const std::string& yearFolder, std::string_view code) {
  std::vector<LotRow> rows;
  if (!os::ExistingName(yearFolder, "tcode.tdz")) return rows;
  TCODE t(yearFolder, true, true);
  if (!t.IsOpen()) return rows;
  if (code.empty()) {
    t.SetOrder(0);
  } else {
    if (!t.SetOrder("TCODE")) return rows;
    t.OrderScope(db::DbServer::kTop, db::Value(std::string(code)));
    t.OrderScope(db::DbServer::kBottom, db::Value(std::string(code)));
  }
  bool unnamed = false;
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    rows.push_back({t.RecNo(), t.NRIGA(), t.Code(), t.QCODE(), rt::AllTrim(t.ANNO())});
    unnamed = unnamed || rows.back().year.empty();
  }
  // Earlier folders are opened only when some row lacks a year, which also ends the recursion
  // below.
  if (!unnamed) return rows;
  const auto [dataFolder, year] = SplitYearFolder(yearFolder);
  std::map<std::tuple<std::string, std::string, double>, std::deque<std::string>> before;
  const std::string previous = shell::PreviousYearFolderOf(dataFolder, year);
  if (!previous.empty()) {
    // Rows alike in line, code and units queue up their years in the order read, so duplicates are
    // kept apart.
    for (LotRow& r : LotRowsOf(previous, code)) before[{r.nriga, r.code, r.qcode}].push_back(std::move(r.year));
  }
  for (LotRow& r : rows) {
    if (!r.year.empty()) continue;
    auto it = before.find({r.nriga, r.code, r.qcode});
    if (it != before.end() && !it->second.empty()) {
      r.year = it->second.front();
      // Each match is used up once: with two equal rows in the year before, three unnamed ones
      // here take those two years and the third takes this folder's year.
      it->second.pop_front();
    } else {
      r.year = rt::Left(year, kYearWidth);
    }
  }
  return rows;
}

void GiveLotRowsTheirYears() {
  TCODE t;
  if (!t.IsOpen()) return;
  for (const LotRow& r : LotRowsOf(t.Folder())) {
    // The row is read again before writing, so a year stored since the list was made is kept.
    if (!t.GoTo(r.recno) || !rt::AllTrim(t.ANNO()).empty()) continue;
    data::UpdateRecord(t, [&](db::DbServer&) { return t.ANNO(r.year); });
  }
}

bool LotCodesKept() {
  return os::ExistingName(data::DefaultFolder(*data::FindTable("TCODE")), "tcode.tdz").has_value();
}

bool LockLineCodes(TCODE& codes, std::string_view nextrig, unsigned seconds, std::vector<uint32_t>& locked) {
  if (rt::AllTrim(nextrig).empty()) return true;
  std::vector<uint32_t> rows;
  // The record numbers are collected first, so the scope is already cleared when the locking
  // starts.
  for (codes.ScopeLine(nextrig); !codes.Eof(); codes.Skip()) rows.push_back(codes.RecNo());
  codes.ClearScope();
  for (const uint32_t r : rows) {
    // The wait applies to each row: three rows at 5 seconds may take up to about 15.
    if (!data::LOCKRR(codes, seconds, r)) return false;
    locked.push_back(r);
  }
  return true;
}

}  // namespace plant
