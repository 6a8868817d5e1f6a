// The dealer library: its data as the program reads it, the data file's
// rules, and the icons.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "dealer/dealer_data.h"
#include "dealer/dlrinfo.h"
#include "platform/testing/tempdir.h"

namespace {

TEST(IniDealer, GivesTheFiveElementsOfTheShippedFile) {
  const DlrDealer d = IniDealer(1);
  EXPECT_TRUE(d.language == 1 || d.language == 2);
  const dealer::DealerData shipped = dealer::ReadDealerData(testing_support::SourceDir() + "dealer/dlrinfo.ini");
  EXPECT_EQ(d.language, shipped.language);
  EXPECT_EQ(std::string(d.dealerName), shipped.dealerName);
  EXPECT_EQ(std::string(d.contactLines), shipped.contactLines);
  EXPECT_EQ(std::string(d.footerLine), shipped.footerLine);
  EXPECT_EQ(std::string(d.displayName), shipped.displayName);
  EXPECT_FALSE(shipped.dealerName.empty());
  // The footer line every report prints is the exported text, unchanged.
  EXPECT_STREQ(cDealerF(), d.footerLine);
}

TEST(DealerData, FileRulesAndDefaults) {
  testing_support::TempDir dir;
  const dealer::DealerData none = dealer::ReadDealerData(dir.file("missing.ini"));
  EXPECT_EQ(none.language, 1);
  EXPECT_EQ(none.displayName, "zubo+");
  EXPECT_EQ(none.dealerName, "");

  // Windows-1252 text, CR LF lines, keys in another case, a Spanish library.
  ASSERT_TRUE(testing_support::WriteFileBytes(
      dir.file("d.ini"), "[dealer]\r\nLINGUA=2\r\nnome=Inform\xe1" "tica Garc\xed" "a\r\n"
                         "Contatti=Calle Mayor 1[CR]Madrid\r\nPiede=Soporte \x80 t\xe9" "cnico\r\n"));
  const dealer::DealerData es = dealer::ReadDealerData(dir.file("d.ini"));
  EXPECT_EQ(es.language, 2);
  EXPECT_EQ(es.dealerName, "Informática García");
  EXPECT_EQ(es.contactLines, "Calle Mayor 1\rMadrid");
  EXPECT_EQ(es.footerLine, "Soporte € técnico");
  EXPECT_EQ(es.displayName, "zubo+");

  // Only 2 means Spanish.
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("x.ini"), "[Dealer]\r\nLingua=7\r\n"));
  EXPECT_EQ(dealer::ReadDealerData(dir.file("x.ini")).language, 1);
}

TEST(DlrIcon, DrawsBothIconsAsPng) {
  for (const auto& [which, size] : {std::pair{DLR_ICON_APP, 48}, std::pair{DLR_ICON_SMALL, 16}}) {
    const unsigned char* png = nullptr;
    const size_t n = DlrIcon(which, &png);
    ASSERT_GT(n, 0u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, static_cast<int>(n), "PNG"));
    EXPECT_EQ(image.width(), size);
    EXPECT_EQ(image.height(), size);
  }
  const unsigned char* png = nullptr;
  EXPECT_EQ(DlrIcon(99, &png), 0u);
}

}  // namespace
