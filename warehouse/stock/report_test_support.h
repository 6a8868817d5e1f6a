// Test helpers of the warehouse reports: the report values with a logo and
// the font tables, printed and opened files recorded; a drawn file checked
// by qpdf and read back as text.
#ifndef ZUBO_WAREHOUSE_STOCK_REPORT_TEST_SUPPORT_H_
#define ZUBO_WAREHOUSE_STOCK_REPORT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "warehouse/stock/report_frame.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse::testsupport {

class ReportTest : public StockTest {
 protected:
  void SetUp() override {
    StockTest::SetUp();
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.fontFolder = pdf_test::InstallFolder();
    env_.logo = root_.file("prog/kvx.jdz");
    env_.dealerFooter = "Rivenditore";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.programFolder = root_.file("prog/");
    env_.output = [this](const std::string& file, bool print) {
      (print ? printed_ : opened_).push_back(file);
      return true;
    };
  }

  // The text of a drawn file, after qpdf found it sound.
  std::string Text(const std::string& file) {
    EXPECT_TRUE(pdf_test::QpdfChecks(file)) << file;
    return pdf_test::PdfText(file);
  }

  ReportEnv env_;
  std::vector<std::string> printed_;
  std::vector<std::string> opened_;
};

}  // namespace warehouse::testsupport

#endif  // ZUBO_WAREHOUSE_STOCK_REPORT_TEST_SUPPORT_H_
