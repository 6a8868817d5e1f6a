// MYGRAPH: a small child window that draws a line chart of its owner's
// short series (in practice twelve monthly totals). It keeps no data: at
// every paint it reads the owner's settings (ASETG) and rows (ADATI) and
// draws the whole chart anew on a white background.
//
// ISTOW computes the drawing in the chart's own coordinates (origin at the
// lower-left corner, y upwards), so that the geometry is checked without
// painting. It never divides by zero: an empty series draws nothing, a flat
// or non-positive series lies on the x axis, a margin divisor of 0 gives no
// margin.
#pragma once

#include <QPointF>
#include <string>
#include <vector>

#include "platform/gui/data_window.h"

namespace ui {

// ASETG: title, decimals D (values rounded to D, labels show D decimals),
// margin divisor K (margin = whole part of width / K).
struct ChartSettings {
  std::string title;
  int decimals = 0;
  double marginDivisor = 15;
};

// ADATI: rows of {x label, series 1 [, series 2 [, series 3]]}; the length
// of row 1 sets the number of series for every row (a shorter row reads 0).
using ChartRows = std::vector<std::vector<double>>;

// What the owner publishes.
class ChartOwner {
 public:
  virtual ~ChartOwner() = default;
  virtual const ChartSettings& ASETG() const = 0;
  virtual const ChartRows& ADATI() const = 0;
};

struct ChartLine {
  int pen = 1;  // 1 black (axes), 2 blue, 3 red, 4 green (series 1-3)
  QPointF from, to;
};
struct ChartText {
  QPointF at;  // lower-left corner of the text
  std::string text;
};
struct ChartDrawing {
  double margin = 0;
  int fontPoints = 0;
  std::vector<ChartLine> lines;  // in drawing order
  std::vector<ChartText> texts;  // title first, then row and value labels
};

// The chart of `rows` on a canvas of width x height; empty for no rows.
ChartDrawing ISTOW(const ChartSettings& settings, const ChartRows& rows, double width, double height);

class MYGRAPH : public gui::DataWindow {
  Q_OBJECT

 public:
  // Placed over `placeholder` (a control of the owner's window) when given.
  MYGRAPH(const ChartOwner& owner, QWidget* parent, QWidget* placeholder = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ChartOwner& owner_;
};

}  // namespace ui
