#include "pdf/width_tables.h"

#include <filesystem>

namespace pdf {

const std::vector<std::string>& WidthTableFiles() {
  static const std::vector<std::string> files = {
      "courier.ftb",   "courierb.ftb",   "courieri.ftb",   "courierbi.ftb", "helvetica.ftb",
      "helveticab.ftb", "helveticai.ftb", "helveticabi.ftb", "times.ftb",     "timesb.ftb",
      "timesi.ftb",    "timesbi.ftb",    "symbol.ftb",     "zapfdingbats.ftb", "ean.ftb"};
  return files;
}

std::vector<std::string> MissingWidthTables(const std::string& fontFolder) {
  std::vector<std::string> missing;
  for (const std::string& name : WidthTableFiles()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontFolder + name, ec)) missing.push_back(name);
  }
  return missing;
}

}  // namespace pdf
