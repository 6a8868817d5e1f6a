// Two data folders compared whole, table by table, record by record, field by
// field: every ".tdz" file under either folder (the year folders included),
// its live records matched without regard to their record numbers. Only the
// (table, field) pairs the caller names are left out, so that a field nobody
// thought of cannot differ unseen.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace wiring::testsupport {

// A field left out of the comparison: `field` of the table whose file is
// named `table` (without ".tdz"; "*": of every table); the field "*" leaves
// the whole table out. Upper or lower case alike.
struct IgnoredField {
  std::string table;
  std::string field;
};

// One difference: the table (its path under the folder, lower case), the
// record as its first fields show it, the field ("" when a whole record or
// table is on one side only) and the two values.
struct FolderDifference {
  std::string table;
  std::string key;
  std::string field;
  std::string left;
  std::string right;
};

namespace folder_compare_detail {

inline std::string Lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A value as text: numbers to the field's decimals, dates as YYYYMMDD.
inline std::string Text(const db::Value& v, const db::FieldSpec& f) {
  if (const auto* s = std::get_if<std::string>(&v)) return rt::RTrim(*s);
  if (const auto* d = std::get_if<double>(&v)) return rt::FormatFixed(*d, f.dec);
  if (const auto* d = std::get_if<rt::Date>(&v)) return rt::DTOS(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  return "";
}

struct Table {
  bool opened = false;
  std::vector<std::string> fields;                // compared, in file order
  std::vector<std::vector<std::string>> records;  // live records, compared fields only
  std::vector<uint32_t> recnos;
};

inline bool Ignored(const std::vector<IgnoredField>& ignored, const std::string& table, const std::string& field) {
  const std::string t = Lowered(table);
  const std::string f = Lowered(field);
  return std::any_of(ignored.begin(), ignored.end(), [&](const IgnoredField& i) {
    return (i.table == "*" || Lowered(i.table) == t) && (i.field == "*" || Lowered(i.field) == f);
  });
}

inline Table Read(const std::string& path, const std::string& name, const std::vector<IgnoredField>& ignored) {
  Table out;
  db::DbServer t;
  if (!t.Open(path, true, true)) return out;
  out.opened = true;
  std::vector<int> positions;
  for (int i = 0; i < t.FieldCount(); ++i) {
    const db::FieldSpec& f = t.Field(i);
    if (Ignored(ignored, name, f.name)) continue;
    out.fields.push_back(rt::Upper(f.name));
    positions.push_back(i);
  }
  t.SetOrder(0);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    std::vector<std::string> r;
    for (int i : positions) r.push_back(Text(t.FieldValue(i), t.Field(i)));
    out.records.push_back(std::move(r));
    out.recnos.push_back(t.RecNo());
  }
  return out;
}

// The ".tdz" files under `folder`, by their lower-case path under it.
inline std::map<std::string, std::string> TablesUnder(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || Lowered(it->path().extension().string()) != ".tdz") continue;
    const std::string rel = std::filesystem::relative(it->path(), folder).replace_extension().generic_string();
    out[Lowered(rel)] = it->path().string();
  }
  return out;
}

// The record as a reader finds it: its first few fields that hold something.
inline std::string KeyOf(const Table& t, size_t r) {
  std::string key;
  int shown = 0;
  for (size_t f = 0; f < t.fields.size() && shown < 3; ++f) {
    if (t.records[r][f].empty()) continue;
    key += (shown++ ? " " : "") + t.fields[f] + "=" + rt::AllTrim(t.records[r][f]);
  }
  return key + " (#" + std::to_string(t.recnos[r]) + ")";
}

// Left and right records paired: equal records first, the rest by the most
// fields in common; the differences of each pair, then records on one side.
inline void CompareTable(const std::string& name, const Table& l, const Table& r,
                         std::vector<FolderDifference>* out) {
  if (l.fields != r.fields) {
    std::ostringstream lf, rf;
    for (const auto& f : l.fields) lf << f << " ";
    for (const auto& f : r.fields) rf << f << " ";
    out->push_back({name, "", "(fields)", lf.str(), rf.str()});
    return;
  }
  std::multimap<std::vector<std::string>, size_t> rightLeft;
  for (size_t j = 0; j < r.records.size(); ++j) rightLeft.emplace(r.records[j], j);
  std::vector<size_t> leftOver;
  std::vector<bool> rightTaken(r.records.size(), false);
  for (size_t i = 0; i < l.records.size(); ++i) {
    auto it = rightLeft.find(l.records[i]);
    if (it == rightLeft.end()) {
      leftOver.push_back(i);
    } else {
      rightTaken[it->second] = true;
      rightLeft.erase(it);
    }
  }
  struct Pair {
    size_t same, i, j;
  };
  std::vector<Pair> pairs;
  for (size_t i : leftOver) {
    for (size_t j = 0; j < r.records.size(); ++j) {
      if (rightTaken[j]) continue;
      size_t same = 0;
      for (size_t f = 0; f < l.fields.size(); ++f) same += l.records[i][f] == r.records[j][f];
      pairs.push_back({same, i, j});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.same > b.same; });
  std::set<size_t> leftPaired;
  for (const Pair& p : pairs) {
    if (leftPaired.count(p.i) != 0 || rightTaken[p.j]) continue;
    leftPaired.insert(p.i);
    rightTaken[p.j] = true;
    const std::string key = KeyOf(l, p.i) + " / #" + std::to_string(r.recnos[p.j]);
    for (size_t f = 0; f < l.fields.size(); ++f) {
      if (l.records[p.i][f] != r.records[p.j][f]) {
        out->push_back({name, key, l.fields[f], l.records[p.i][f], r.records[p.j][f]});
      }
    }
  }
  for (size_t i : leftOver) {
    if (leftPaired.count(i) == 0) out->push_back({name, KeyOf(l, i), "", "(record)", "(none)"});
  }
  for (size_t j = 0; j < r.records.size(); ++j) {
    if (!rightTaken[j]) out->push_back({name, KeyOf(r, j), "", "(none)", "(record)"});
  }
}

}  // namespace folder_compare_detail

// Every difference between the tables under `left` and those under `right`;
// empty when every live record of every table has its equal on the other
// side. A table found on one side only counts when it holds records.
inline std::vector<FolderDifference> CompareFolders(const std::string& left, const std::string& right,
                                                    const std::vector<IgnoredField>& ignored) {
  namespace d = folder_compare_detail;
  std::vector<FolderDifference> out;
  const auto leftTables = d::TablesUnder(left);
  const auto rightTables = d::TablesUnder(right);
  std::set<std::string> names;
  for (const auto& [n, p] : leftTables) names.insert(n);
  for (const auto& [n, p] : rightTables) names.insert(n);
  for (const std::string& name : names) {
    const std::string stem = std::filesystem::path(name).filename().string();
    if (d::Ignored(ignored, stem, "*")) continue;  // left out whole
    const auto li = leftTables.find(name);
    const auto ri = rightTables.find(name);
    const d::Table l = li == leftTables.end() ? d::Table{} : d::Read(li->second, stem, ignored);
    const d::Table r = ri == rightTables.end() ? d::Table{} : d::Read(ri->second, stem, ignored);
    if ((li != leftTables.end() && !l.opened) || (ri != rightTables.end() && !r.opened)) {
      out.push_back({name, "", "(open)", l.opened ? "opened" : "not opened", r.opened ? "opened" : "not opened"});
      continue;
    }
    if (!l.opened || !r.opened) {
      const d::Table& present = l.opened ? l : r;
      for (size_t i = 0; i < present.records.size(); ++i) {
        out.push_back({name, d::KeyOf(present, i), "", l.opened ? "(record)" : "(no table)",
                       r.opened ? "(record)" : "(no table)"});
      }
      continue;
    }
    d::CompareTable(name, l, r, &out);
  }
  return out;
}

// The differences one a line: table, record, field, left, right.
inline std::string Print(const std::vector<FolderDifference>& differences) {
  std::ostringstream out;
  for (const FolderDifference& d : differences) {
    out << d.table << " | " << d.key << " | " << d.field << " | \"" << d.left << "\" | \"" << d.right << "\"\n";
  }
  return out.str();
}

}  // namespace wiring::testsupport
