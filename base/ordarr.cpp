/*
 * Checks the shape of a matrix, then sorts its rows with a stable sort whose comparison walks the
 * column range and stops at the first difference. Compare orders two single values. MatrixText and
 * ValueText serve only the log line of a refused matrix.
 */
#include "base/ordarr.h"

#include <algorithm>
#include <string>

#include "base/globals.h"
#include "base/logg.h"
#include "base/nstr.h"
#include "platform/rt/text.h"

namespace shell {

namespace ordarr_detail {

// <0, 0, >0. Different kinds order by kind (nil, text, number, date, logical).
int Compare(const rt::Value& a, const rt::Value& b) {
  // Past this line both values hold the same kind, so the std::get calls on b below cannot throw.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  if (const auto* s = std::get_if<std::string>(&a)) {
    // UTF-8 byte order differs from Windows-1252 order, so both texts are converted before
    // comparing.
    const int c = rt::Utf8ToCp1252(*s).compare(rt::Utf8ToCp1252(std::get<std::string>(b)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (const auto* n = std::get_if<double>(&a)) {
    const double m = std::get<double>(b);
    return *n < m ? -1 : (*n > m ? 1 : 0);
  }
  if (const auto* d = std::get_if<rt::Date>(&a)) {
    const rt::Date& e = std::get<rt::Date>(b);
    return *d < e ? -1 : (*d > e ? 1 : 0);
  }
  if (const auto* l = std::get_if<bool>(&a)) return static_cast<int>(*l) - static_cast<int>(std::get<bool>(b));
  // Only two nil values get here, and they are equal.
  return 0;
}

std::string ValueText(const rt::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  if (const auto* n = std::get_if<double>(&v)) return N0TRIM(*n);
  if (const auto* d = std::get_if<rt::Date>(&v)) return rt::DTOC(*d);
  if (const auto* l = std::get_if<bool>(&v)) return *l ? ".T." : ".F.";
  return "NIL";
}

std::string MatrixText(const Matrix& m) {
  std::string out = "{";
  for (size_t r = 0; r < m.size(); ++r) {
    out += r == 0 ? "{" : ", {";
    for (size_t c = 0; c < m[r].size(); ++c) out += (c == 0 ? "" : ", ") + ValueText(m[r][c]);
    out += "}";
  }
  return out + "}";
}

}  // namespace ordarr_detail

bool ORDARR(Matrix& matrix, int firstColumn, int lastColumn) {
  using namespace ordarr_detail;
  if (matrix.empty()) return true;
  const char* fault = nullptr;
  // The row count is tested first, so a single row that is also too narrow is logged as " 1 riga".
  // Only the first row's width is tested; shorter rows further down are handled in the sort.
  if (matrix.size() == 1) {
    fault = " 1 riga";
  } else if (lastColumn < 1 || matrix.front().size() < static_cast<size_t>(lastColumn)) {
    fault = " con 1 colonna";
  }
  if (fault != nullptr) {
    LOGG("e", "Matrice " + MatrixText(matrix) + fault, Glob().dataFolder);
    return false;
  }
  // Columns 1 to 2 become the half-open index range 0 to 2. A first column below 1 counts as 1.
  const size_t first = firstColumn < 1 ? 0 : static_cast<size_t>(firstColumn - 1);
  const size_t last = static_cast<size_t>(lastColumn);
  // Stands in for elements beyond the end of a short row; as nil it sorts before every other kind.
  static const rt::Value kMissing;
  std::stable_sort(matrix.begin(), matrix.end(), [&](const std::vector<rt::Value>& a, const std::vector<rt::Value>& b) {
    for (size_t c = first; c < last; ++c) {
      const int cmp = Compare(c < a.size() ? a[c] : kMissing, c < b.size() ? b[c] : kMissing);
      if (cmp != 0) return cmp < 0;
    }
    // Equal rows must compare as not less, which also lets the stable sort keep their order.
    return false;
  });
  return true;
}

}  // namespace shell
