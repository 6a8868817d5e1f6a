#include "ui/mygraph.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace ui {
namespace mygraph_internal {

constexpr int kMaxSeries = 3;

double At(const std::vector<double>& row, size_t n) { return n < row.size() ? row[n] : 0.0; }

std::string RowLabel(double x) {
  if (std::isfinite(x) && rt::Int(x) == x) return rt::FormatFixed(x, 0);
  return rt::AllTrim(rt::FormatItalian(x, 2, false));
}

QColor PenColour(int pen) {
  switch (pen) {
    case 2:
      return Qt::blue;
    case 3:
      return Qt::red;
    case 4:
      return Qt::green;
    default:
      return Qt::black;
  }
}

}  // namespace mygraph_internal

ChartDrawing ISTOW(const ChartSettings& settings, const ChartRows& rows, double width, double height) {
  using mygraph_internal::At;
  ChartDrawing d;
  if (rows.empty()) return d;
  const double k = settings.marginDivisor;
  const double m = k > 0 ? std::floor(width / k) : 0;
  const double pw = width - 2 * m;
  const double ph = height - 2 * m;
  d.margin = m;
  d.fontPoints = static_cast<int>(m / 2);
  const int dec = std::max(0, settings.decimals);
  const size_t columns = std::clamp<size_t>(rows.front().size(), 1, 1 + mygraph_internal::kMaxSeries);
  const size_t n = rows.size();
  const double step = std::floor(pw / static_cast<double>(n));
  const auto value = [&](size_t row, size_t col) { return rt::Round(At(rows[row], col), dec); };

  // Only series 1 sets the scale, and never below 0.
  double vmax = 0;
  for (size_t i = 0; i < n; ++i) vmax = std::max(vmax, value(i, 1));
  const double scale = vmax > 0 ? (ph - m) / vmax : 0;

  const double x0 = k > 0 ? static_cast<double>(8 / static_cast<int>(columns == 1 ? 2 : columns)) * width / k : 0;
  if (columns > 1) d.lines.push_back({2, {x0 + m, height - m / 2}, {x0 + 2.5 * m, height - m / 2}});
  d.texts.push_back({{x0 + 3 * m, height - m}, settings.title});
  d.lines.push_back({1, {m, m}, {m + pw, m}});
  d.lines.push_back({1, {m, m}, {m, m + ph}});
  double x = m;
  for (size_t i = 0; i < n; ++i) {
    d.lines.push_back({1, {x, m}, {x, m - 3}});
    d.texts.push_back({{x, m / 10}, mygraph_internal::RowLabel(At(rows[i], 0))});
    for (size_t j = 1; j < columns; ++j) {
      const double v = value(i, j);
      if (j == 1 && v != 0) d.texts.push_back({{x, m + scale * v}, rt::FormatItalian(v, dec, false)});
      if (i + 1 < n) {
        d.lines.push_back({static_cast<int>(j) + 1, {x, m + scale * v}, {x + step, m + scale * value(i + 1, j)}});
      }
    }
    x += step;
  }
  return d;
}

MYGRAPH::MYGRAPH(const ChartOwner& owner, QWidget* parent, QWidget* placeholder)
    : gui::DataWindow(parent), owner_(owner) {
  setObjectName("MYGRAPH");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  if (placeholder != nullptr) setGeometry(placeholder->geometry());
}

void MYGRAPH::paintEvent(QPaintEvent*) {
  const ChartRows& rows = owner_.ADATI();
  if (rows.empty()) return;
  const double h = height();
  const ChartDrawing d = ISTOW(owner_.ASETG(), rows, width(), h);
  QPainter painter(this);
  const auto flip = [h](QPointF pt) { return QPointF(std::round(pt.x()), std::round(h - pt.y())); };
  for (const ChartLine& l : d.lines) {
    painter.setPen(QPen(mygraph_internal::PenColour(l.pen), 1));
    painter.drawLine(flip(l.from), flip(l.to));
  }
  QFont font("Arial");
  if (d.fontPoints > 0) font.setPointSize(d.fontPoints);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (const ChartText& t : d.texts) {
    painter.drawText(flip(t.at), QString::fromStdString(t.text));
  }
}

}  // namespace ui
