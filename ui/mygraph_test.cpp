#include "ui/mygraph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

namespace ui {
namespace mygraph_test {

ChartRows Monthly(const std::vector<double>& values) {
  ChartRows rows;
  for (size_t i = 0; i < values.size(); ++i) rows.push_back({static_cast<double>(i + 1), values[i]});
  return rows;
}

bool HasLine(const ChartDrawing& d, int pen, QPointF a, QPointF b) {
  for (const ChartLine& l : d.lines) {
    if (l.pen == pen && l.from == a && l.to == b) return true;
  }
  return false;
}

const ChartText* TextAt(const ChartDrawing& d, QPointF at) {
  for (const ChartText& t : d.texts) {
    if (std::abs(t.at.x() - at.x()) < 1e-9 && std::abs(t.at.y() - at.y()) < 1e-9) return &t;
  }
  return nullptr;
}

TEST(MygraphTest, GeometryOfATwelveMonthChart) {
  std::vector<double> values(12, 100);
  values[3] = 500;
  values[11] = 1000;
  const ChartDrawing d = ISTOW({"Vendite mensili", 0, 15}, Monthly(values), 600, 300);
  EXPECT_EQ(d.margin, 40);
  EXPECT_EQ(d.fontPoints, 20);
  EXPECT_TRUE(HasLine(d, 1, {40, 40}, {560, 40}));
  EXPECT_TRUE(HasLine(d, 1, {40, 40}, {40, 260}));
  EXPECT_TRUE(HasLine(d, 2, {200, 280}, {260, 280})) << "legend line of series 1";
  ASSERT_NE(TextAt(d, {280, 260}), nullptr);
  EXPECT_EQ(TextAt(d, {280, 260})->text, "Vendite mensili");
  EXPECT_TRUE(HasLine(d, 1, {513, 40}, {513, 37})) << "row 12's tick";
  ASSERT_NE(TextAt(d, {513, 220}), nullptr) << "the largest value lands at 220";
  EXPECT_EQ(TextAt(d, {513, 220})->text, "1000");
  ASSERT_NE(TextAt(d, {169, 130}), nullptr) << "500 at height 130";
  EXPECT_EQ(TextAt(d, {513, 4})->text, "12");
  EXPECT_TRUE(HasLine(d, 2, {470, 40 + 0.18 * 100}, {513, 220}));
}

TEST(MygraphTest, FlatEmptyAndDegenerateSeriesDrawWithoutDividingByZero) {
  EXPECT_TRUE(ISTOW({"T", 0, 15}, {}, 600, 300).lines.empty());
  const ChartDrawing flat = ISTOW({"T", 0, 15}, Monthly({0, 0, 0}), 600, 300);
  for (const ChartLine& l : flat.lines) {
    EXPECT_TRUE(std::isfinite(l.from.y()) && std::isfinite(l.to.y()));
    if (l.pen == 2 && l.from.y() != 280) {
      EXPECT_EQ(l.from.y(), 40) << "on the x axis";
    }
  }
  EXPECT_EQ(flat.texts.size(), 1u + 3u) << "title and row labels, no value label for 0";
  const ChartDrawing negative = ISTOW({"T", 0, 15}, Monthly({-5, -10}), 600, 300);
  EXPECT_TRUE(HasLine(negative, 2, {40, 40}, {300, 40}));
  const ChartDrawing noMargin = ISTOW({"T", 0, 0}, Monthly({1, 2}), 600, 300);
  for (const ChartLine& l : noMargin.lines) EXPECT_TRUE(std::isfinite(l.to.x()) && std::isfinite(l.to.y()));
  const ChartDrawing single = ISTOW({"T", 0, 15}, Monthly({7}), 600, 300);
  EXPECT_EQ(std::count_if(single.lines.begin(), single.lines.end(), [](const ChartLine& l) { return l.pen == 2; }),
            1) << "only the legend line: a single row has no segment";
  EXPECT_NE(TextAt(single, {40, 220}), nullptr);
}

TEST(MygraphTest, ValueLabelsShowExactlyTheDecimals) {
  const ChartDrawing d = ISTOW({"T", 2, 15}, Monthly({1234.5, 0.004, 3}), 600, 300);
  std::vector<std::string> labels;
  for (size_t i = 1; i < d.texts.size(); ++i) labels.push_back(d.texts[i].text);
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "1234,50", "2", "3", "3,00"}));
}

class Owner final : public ChartOwner {
 public:
  const ChartSettings& ASETG() const override { return settings; }
  const ChartRows& ADATI() const override { return rows; }
  ChartSettings settings{"Vendite mensili", 0, 15};
  ChartRows rows;
};

TEST(MygraphTest, PaintsTheOwnersCurrentSeries) {
  Owner owner;
  QWidget window;
  MYGRAPH chart(owner, &window);
  chart.resize(600, 300);
  QImage blank = chart.grab().toImage();
  owner.rows = Monthly({10, 40, 20});
  QImage drawn = chart.grab().toImage();
  EXPECT_EQ(blank.pixelColor(300, 150), QColor(Qt::white));
  bool blue = false;
  for (int y = 0; y < drawn.height() && !blue; ++y) {
    for (int x = 0; x < drawn.width() && !blue; ++x) blue = drawn.pixelColor(x, y) == QColor(Qt::blue);
  }
  EXPECT_TRUE(blue);
  EXPECT_NE(blank, drawn);
}

}  // namespace mygraph_test
}  // namespace ui
