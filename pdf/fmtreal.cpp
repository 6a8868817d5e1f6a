#include "pdf/fmtreal.h"

#include <charconv>
#include <cmath>

namespace pdf {

std::string FMTREAL(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "0";
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    size_t end = s.size();
    while (end > 1 && s[end - 1] == '0') --end;
    if (end > 0 && s[end - 1] == '.') --end;
    s.resize(end);
  }
  if (s == "-0") s = "0";
  return s;
}

double RoundTo(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return value;
  double out = value;
  std::from_chars(buf, res.ptr, out);
  return out;
}

}  // namespace pdf
