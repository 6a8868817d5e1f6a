/*
 * Walks a table from top to end and writes each record as one CSV line, turning every field into
 * text before CsvLine joins and quotes them. The output goes to a ".tmp" file beside the target
 * and takes the target's name only after a clean close, so a failed export leaves an earlier file
 * in place. The walk moves the table's own position and leaves it at the end.
 */
#include "exchange/expcsv.h"

#include <cstdio>
#include <fstream>

#include "exchange/exportcsv.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace exchange {
namespace {

std::string FieldText(const db::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return rt::AllTrim(*s);
  if (const auto* d = std::get_if<double>(&v)) {
    // 4.5 becomes "4.50000000" and then "4.5". The loop ends once the point itself is removed, so
    // 100 keeps its zeros. A tiny negative value rounds to "-0", which is written as "0".
    std::string t = rt::FormatFixed(*d, 8);
    while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) t.pop_back();
    return t == "-0" ? "0" : t;
  }
  if (const auto* d = std::get_if<rt::Date>(&v)) return d->IsEmpty() ? "" : rt::DTOC(*d, true);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "S" : "N";
  return "";
}

}  // namespace

std::string EXPCSV(db::DbServer& table, const std::string& path) {
  const std::string failure = "Impossibile creare il file '" + path + "' !";
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return failure;
    const int fields = table.FieldCount();
    for (table.GoTop(); !table.Eof(); table.Skip(1)) {
      CsvRow row;
      // Field numbers start at 1, not 0.
      for (int i = 1; i <= fields; ++i) row.push_back(FieldText(table.FieldGet(i)));
      out << rt::Utf8ToCp1252(CsvLine(row, ";", CsvQuoting::kRfc4180)) << "\r\n";
    }
    // Closing flushes the buffer, so the stream is tested afterwards: a full disk may show only at
    // this point.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return failure;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return failure;
  }
  return "";
}

}  // namespace exchange
