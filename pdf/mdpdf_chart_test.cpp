// The line chart: column ranges, scaling, labels, and input it cannot draw.
#include <gtest/gtest.h>

#include <regex>

#include "pdf/mdpdf.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf_test::TestWriter;
using Settings = pdf::MDPDF::ChartSettings;

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class ChartTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  testing_support::TempDir dir_;

  // Draws the chart at (10, 20) in points on a landscape page; the page
  // content after the call, and the result in *bottom.
  std::string Chart(const Settings& s, const std::vector<std::vector<double>>& data, double* bottom) {
    TestWriter w("L", "pt");
    size_t mark = 0;
    const std::string file = dir_.file("chart.pdf");
    EXPECT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.SetXY(10, 20);
      mark = w.Bytes().size();
      *bottom = w.GDraw(s, data, Labels());
      w.Output(file);
    }));
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    const std::string bytes = w.Bytes();
    return bytes.substr(mark, bytes.find("endstream", mark) - mark);
  }

  static std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (int c = 1; c <= 12; ++c) labels.push_back("M" + std::to_string(c));
    return labels;
  }

  static Settings TwoSeries() {
    Settings s;
    s.width = 270;
    s.height = 150;
    s.names = {"Incasso", "N. vendite"};
    s.decimals = 0;
    s.divisor = 30;
    s.series = 2;
    s.multipliers = {1, 1};
    return s;
  }
};

TEST_F(ChartTest, AutomaticRangeFollowsTheData) {
  std::vector<std::vector<double>> data(2, std::vector<double>(12, 0));
  data[0][2] = 100;  // columns 3 to 5 hold data
  data[1][3] = 7;
  data[0][4] = 50;
  double bottom = 0;
  const std::string content = Chart(TwoSeries(), data, &bottom);
  EXPECT_EQ(bottom, 170);
  EXPECT_NE(content.find("BT /F1 9 Tf ET"), std::string::npos);  // margin and font size 270 / 30
  for (int c = 1; c <= 12; ++c) {
    EXPECT_EQ(content.find("(M" + std::to_string(c) + ")") != std::string::npos, c >= 3 && c <= 7) << c;
  }
  // Points on columns 3 to 6: three segments per series after its legend line.
  EXPECT_EQ(Count(content, "0 0 1 RG\n"), 1u + 3u);
  EXPECT_EQ(Count(content, "1 0 0 RG\n"), 1u + 3u);
  EXPECT_NE(content.find("(100)"), std::string::npos);
  EXPECT_NE(content.find("(7)"), std::string::npos);

  Settings extra = TwoSeries();
  extra.extraLabel = "Tot";
  const std::string withExtra = Chart(extra, data, &bottom);
  EXPECT_NE(withExtra.find("(M2)"), std::string::npos);
  EXPECT_EQ(withExtra.find("(Tot)"), std::string::npos);  // the range does not reach the last column
}

TEST_F(ChartTest, FixedRangeDrawsEveryColumnAndTheExtraLabel) {
  std::vector<std::vector<double>> data(2, std::vector<double>(12, 0));
  for (int c = 0; c < 12; ++c) {
    data[0][c] = 1000 + 10 * c;
    data[1][c] = c;
  }
  Settings s = TwoSeries();
  s.firstColumn = 1;
  s.extraLabel = "Totale";
  s.frame = true;
  double bottom = 0;
  const std::string content = Chart(s, data, &bottom);
  for (int c = 1; c <= 12; ++c) EXPECT_NE(content.find("(M" + std::to_string(c) + ")"), std::string::npos);
  EXPECT_NE(content.find("(Totale)"), std::string::npos);
  EXPECT_NE(content.find("10 -20 270 -150 re S"), std::string::npos);
  EXPECT_EQ(Count(content, "0 0 1 RG\n"), 1u + 11u);
}

TEST_F(ChartTest, EmptyFlatAndScaledSeriesDivideByNothing) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> data;
    std::vector<double> multipliers;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"all zero", {std::vector<double>(12, 0), std::vector<double>(12, 0)}, {1, 1}, {}, {"nan", "inf"}},
      {"flat negative", {std::vector<double>(12, -5), std::vector<double>(12, -5)}, {1, 1}, {"(-5)"}, {"nan", "inf"}},
      {"flat positive", {std::vector<double>(12, 3), std::vector<double>(12, 3)}, {1, 1}, {"(3)"}, {"nan", "inf"}},
      {"multiplier 100, 0 decimals", {std::vector<double>(12, 1.234), std::vector<double>(12, 0)}, {100, 1},
       {"(1)"}, {"(1.23)", "(123)"}},
      {"multiplier 0", {std::vector<double>(12, 5), std::vector<double>(12, 5)}, {0, 1}, {"(5)"}, {"nan", "inf"}},
  };
  for (const auto& c : cases) {
    Settings s = TwoSeries();
    s.firstColumn = 1;
    s.multipliers = c.multipliers;
    double bottom = 0;
    const std::string content = Chart(s, c.data, &bottom);
    EXPECT_EQ(bottom, 170) << c.name;
    for (const std::string& p : c.present) EXPECT_NE(content.find(p), std::string::npos) << c.name << " " << p;
    for (const std::string& a : c.absent) EXPECT_EQ(content.find(a), std::string::npos) << c.name << " " << a;
  }
}

// Net revenue below zero in a month (only credit notes) keeps every point
// and label inside the chart and the page: the negative value is written on
// the baseline.
TEST_F(ChartTest, NegativeValuesStayInsideTheChart) {
  std::vector<std::vector<double>> data(2, std::vector<double>(12, 0));
  const double revenue[12] = {100, -400, 50, 80, -1, 0, 30, 30, 30, 30, 30, 30};
  for (int c = 0; c < 12; ++c) {
    data[0][c] = revenue[c];
    data[1][c] = c % 3;
  }
  Settings s = TwoSeries();
  s.firstColumn = 1;
  TestWriter w("L", "pt");
  size_t mark = 0;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.AddPage();
    w.SetXY(10, 20);
    mark = w.Bytes().size();
    w.GDraw(s, data, Labels());
    EXPECT_EQ(w.PageNo(), 1);
  }));
  const std::string bytes = w.Bytes();
  const std::string content = bytes.substr(mark, bytes.find("endstream", mark) - mark);
  EXPECT_NE(content.find("(-400)"), std::string::npos);
  // Every vertical coordinate of a line end or a text lies within the chart
  // (y 20 to 170, written negated).
  const std::regex coordinate(R"((?:^|\s)-([0-9.]+) (?:m|l|Td))");
  int seen = 0;
  for (std::sregex_iterator it(content.begin(), content.end(), coordinate), end; it != end; ++it, ++seen) {
    const double y = std::stod((*it)[1].str());
    EXPECT_GE(y, 20 - 1e-9) << (*it)[0].str();
    EXPECT_LE(y, 170 + 1e-9) << (*it)[0].str();
  }
  EXPECT_GT(seen, 40);
}

TEST_F(ChartTest, InputItCannotDrawDrawsNothing) {
  const struct {
    const char* name;
    int series;
    int firstColumn;
    double divisor;
    std::vector<std::vector<double>> data;
  } cases[] = {
      {"one column", 2, 1, 30, {{5}, {6}}},
      {"first column is the last", 2, 12, 30, {std::vector<double>(12, 1), std::vector<double>(12, 1)}},
      {"first column past the data", 2, 20, 30, {std::vector<double>(12, 1), std::vector<double>(12, 1)}},
      {"no data", 1, 0, 30, {{}}},
      {"no series", 0, 1, 30, {std::vector<double>(12, 1)}},
      {"four series", 4, 1, 30, std::vector<std::vector<double>>(4, std::vector<double>(12, 1))},
      {"fewer series than asked", 3, 1, 30, {std::vector<double>(12, 1)}},
      {"zero divisor", 2, 1, 0, {std::vector<double>(12, 1), std::vector<double>(12, 1)}},
  };
  for (const auto& c : cases) {
    Settings s = TwoSeries();
    s.series = c.series;
    s.firstColumn = c.firstColumn;
    s.divisor = c.divisor;
    double bottom = 0;
    EXPECT_EQ(Chart(s, c.data, &bottom), "") << c.name;
    EXPECT_EQ(bottom, 170) << c.name;
  }
}

}  // namespace
