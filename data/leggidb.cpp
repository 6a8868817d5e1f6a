#include "data/leggidb.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/datatable.h"
#include "data/okdb.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/text.h"

namespace data {
namespace leggidb_internal {

namespace fs = std::filesystem;

// The "*.tdz" files of the folder, in name order.
std::vector<std::string> TableFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && rt::Lower(it->path().extension().string()) == ".tdz") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace leggidb_internal

std::string StructureEntry(const std::string& name, const std::vector<db::FieldSpec>& fields) {
  std::string out = "{'" + name + "', {";
  for (size_t i = 0; i < fields.size(); ++i) {
    const db::FieldSpec& f = fields[i];
    out += "{'" + f.name + "','" + std::string(1, f.type) + "'," + std::to_string(f.len) + "," +
           std::to_string(f.dec) + ",'" + f.name + "'}";
    if (i + 1 < fields.size()) out += ",";
  }
  return out + "}}";
}

DumpResult LEGGIDB(const std::string& folderIn) {
  using namespace leggidb_internal;
  DumpResult result;
  const std::string folder = db::WithTrailingSlash(db::FromWindowsPath(folderIn));
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return result;

  std::vector<std::string> entries;
  {
    const QuietCheckScope quiet;
    for (const std::string& file : TableFiles(folder)) {
      const std::string name = file.substr(0, file.rfind('.'));
      const TableDef* def = FindTable(name);
      if (def == nullptr) {
        result.skipped.push_back(file);
        continue;
      }
      DataTable table(*def, folder + file, false);
      if (!table.IsOpen()) {
        result.skipped.push_back(file);
        continue;
      }
      entries.push_back(StructureEntry(name, table.Fields()));
    }
  }

  std::ofstream out(folder + "struf.txt", std::ios::binary | std::ios::trunc);
  if (!out) return result;
  out << "{";
  for (size_t i = 0; i < entries.size(); ++i) {
    out << entries[i] << (i + 1 < entries.size() ? ", ;" : "") << "\r\n";
  }
  out << "}";
  out.close();
  result.written = static_cast<bool>(out);
  result.tables = static_cast<int>(entries.size());
  return result;
}

}  // namespace data
