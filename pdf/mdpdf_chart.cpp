// GDraw: a line chart of up to three series, each scaled on its own.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "pdf/fmtreal.h"
#include "pdf/mdpdf.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

struct Rgb {
  int r, g, b;
};
constexpr Rgb kSeriesColors[3] = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}};

std::string FixedText(double value, int decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "";
  std::string s(buf, res.ptr);
  if (s.find_first_not_of("-0.") == std::string::npos && !s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

double MDPDF::GDraw(const ChartSettings& settings, const std::vector<std::vector<double>>& data,
                    const std::vector<std::string>& labels) {
  double result = CurrentY + settings.height;
  Guard([&] { result = _gdraw(settings, data, labels); });
  return result;
}

double MDPDF::_gdraw(const ChartSettings& st, const std::vector<std::vector<double>>& data,
                     const std::vector<std::string>& labels) {
  const double x0 = CurrentX;
  const double y0 = CurrentY;
  const double w = st.width;
  const double h = st.height;
  const int n = st.series;
  // Input the chart cannot draw (no series, more series than colours, no
  // data, a divisor that gives no margin) draws nothing.
  if (n < 1 || n > 3 || static_cast<int>(data.size()) < n || data.empty() || data[0].empty() ||
      !(st.divisor > 0)) {
    return y0 + h;
  }
  const int cols = static_cast<int>(data[0].size());
  const bool extra = !st.extraLabel.empty();
  // Values by 1-based column; columns a series lacks count as 0.
  auto value = [&](int s, int c) {
    const auto& series = data[static_cast<size_t>(s - 1)];
    return c >= 1 && c <= static_cast<int>(series.size()) ? series[static_cast<size_t>(c - 1)] : 0.0;
  };
  auto multiplier = [&](int s) {
    return static_cast<size_t>(s - 1) < st.multipliers.size() ? st.multipliers[static_cast<size_t>(s - 1)]
                                                              : 1.0;
  };
  auto plotted = [&](int s, int c) { return RoundTo(value(s, c) * multiplier(s), st.decimals); };
  auto holdsData = [&](int c) {
    return value(1, c) != 0 || (data.size() >= 2 && value(2, c) != 0);
  };

  int first = 0, last = 0;
  if (st.firstColumn > 0) {
    first = st.firstColumn;
    last = cols;
  } else {
    first = 1;
    for (int c = 1; c <= cols; ++c) {
      if (holdsData(c)) {
        first = (extra && c != 1) ? c - 1 : c;
        break;
      }
    }
    last = first;
    for (int c = first; c <= cols; ++c) {
      if (holdsData(c)) last = c + 1;
    }
    last = last < cols ? last + 1 : cols;
  }
  // Fewer than two columns leave no width to divide and nothing to join.
  if (last <= first) return y0 + h;

  const double m = std::floor(w / st.divisor);
  const double pw = w - 2 * m;
  const double ph = h - 2 * m;
  const double yb = y0 + m + ph;
  _setFontChecked("Helvetica", "", m);
  const int e = (st.firstColumn > 0 && extra) ? 1 : 0;
  const double cw = std::floor(pw / (last - first + e));

  double scale[3] = {0, 0, 0};
  for (int s = 1; s <= n; ++s) {
    double max = 0;
    for (int c = first; c <= last; ++c) max = std::max(max, plotted(s, c));
    scale[s - 1] = max > 0 ? (11 - s) / 10.0 * (ph - m) / max : 0;
  }

  if (st.frame) _out(FMTREAL(x0, 4) + " -" + FMTREAL(y0, 4) + " " + FMTREAL(w, 4) + " -" +
                     FMTREAL(h, 4) + " re S");

  auto line = [&](double x1, double y1, double x2, double y2) {
    _out(FMTREAL(x1, 4) + " -" + FMTREAL(y1, 4) + " m " + FMTREAL(x2, 4) + " -" + FMTREAL(y2, 4) +
         " l S");
  };
  auto cell = [&](double cw_, const std::string& text) {
    _cell(cw_, m, rt::Utf8ToCp1252(text), 0, 0, "", 0);
  };

  const double legendOffset = 4 * w / st.divisor;
  for (int s = 1; s <= n; ++s) {
    const Rgb& color = kSeriesColors[s - 1];
    _setDrawColor(color.r, color.g, color.b);
    const double xs = s == 1 ? x0 : CurrentX;
    line(xs + legendOffset, y0 + m, xs + legendOffset + 2 * m, y0 + m);
    _setDrawColor(0, 0, 0);
    _setXY(xs + legendOffset + 3 * m, y0 + m - m / 2);
    cell(2 * m, static_cast<size_t>(s - 1) < st.names.size() ? st.names[static_cast<size_t>(s - 1)] : "");
  }

  double x = x0 + m;
  for (int c = first; c <= last; ++c) {
    _setDrawColor(0, 0, 0);
    line(x, yb, x, yb + ph / 20);
    _setXY(x, yb);
    _setTextColor(0, 0, 0);
    cell(5 * m, c >= 1 && c <= static_cast<int>(labels.size()) ? labels[static_cast<size_t>(c - 1)] : "");
    x += cw;
  }
  if (extra && last == cols) {
    _setDrawColor(0, 0, 0);
    line(x, yb, x, yb + ph / 20);
    _setXY(x, yb);
    _setTextColor(0, 0, 0);
    cell(5 * m, st.extraLabel);
  }

  // A value below zero (a month of credit notes) stands on the baseline with
  // its own label: drawn below it, it would leave the chart and push the
  // labels onto pages of their own.
  auto pointY = [&](int s, double v) { return yb - scale[s - 1] * std::max(v, 0.0); };
  x = x0 + m + (extra ? cw / 2 : 0);
  if (last < cols) --last;
  for (int c = first; c <= last; ++c) {
    for (int s = 1; s <= n; ++s) {
      const Rgb& color = kSeriesColors[s - 1];
      const double v = plotted(s, c);
      _setXY(x, pointY(s, v));
      _setTextColor(color.r, color.g, color.b);
      cell(5 * m, v == 0 ? "" : FixedText(v / multiplier(s), st.decimals));
      if (c < last) {
        _setDrawColor(color.r, color.g, color.b);
        const double u = plotted(s, c + 1);
        line(x, pointY(s, v), x + cw, pointY(s, u));
      }
    }
    x += cw;
  }

  _setDrawColor(0, 0, 0);
  _setTextColor(0, 0, 0);
  line(x0 + m, yb, x0 + m + pw, yb);
  line(x0 + m, y0 + m, x0 + m, yb);
  return y0 + h;
}

}  // namespace pdf
