/*
 * Feeds FilconadBytes with lines built in the test, so no work table is needed, and checks the
 * result column by column. Records cuts the bytes at CR LF and Cols picks columns from one record,
 * so an expectation can be held directly against the layout's positions.
 */
#include "exchange/fattfilco.h"

#include <gtest/gtest.h>

#include "platform/rt/text.h"

namespace exchange {
namespace {

std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; the break
    // below then ends a loop that could not advance.
    EXPECT_NE(end, std::string::npos) << "every record ends with CR LF";
    if (end == std::string::npos) break;
    out.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Columns are 1-based, as the layout gives them.
std::string Cols(const std::string& record, int from, int to) { return record.substr(from - 1, to - from + 1); }

const FilconadHeader kHeader{"125/2022", rt::Date::FromYmd(2022, 3, 3), "BETA", "ABC1234"};

TEST(Fattfilco, RecordsByDocumentAndDdt) {
  const std::vector<FilconadLine> lines = {
      {"D1", rt::Date::FromYmd(2022, 2, 1), "ART1", "Vite;zincata lunghissima oltre trenta caratteri", "PZ", 2.5,
       1.234, 22},
      {"D1", rt::Date::FromYmd(2022, 2, 1), "", "seconda riga", "", 0, 0, 0},
      {"D2", rt::Date::FromYmd(2022, 2, 5), "-", "Servizio è", "NR", -5, 10, 4},
  };
  const std::vector<std::string> r = Records(FilconadBytes(kHeader, lines));
  // Three lines over two DDTs: an "01" record for D1 with its two lines, then one for D2 with its
  // single line. The checks below index r, so a wrong count has to stop the test here.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(rt::Left(r[0], 2), "01");
  EXPECT_EQ(rt::Left(r[1], 2), "02");
  EXPECT_EQ(rt::Left(r[2], 2), "02");
  EXPECT_EQ(rt::Left(r[3], 2), "01");
  EXPECT_EQ(rt::Left(r[4], 2), "02");
  for (int i : {0, 3}) EXPECT_EQ(r[i].size(), 144u);
  for (int i : {1, 2, 4}) EXPECT_EQ(r[i].size(), 128u);

  EXPECT_EQ(Cols(r[0], 3, 7), "00001");
  EXPECT_EQ(Cols(r[0], 8, 13), "   125");
  EXPECT_EQ(Cols(r[0], 14, 19), "220303");
  EXPECT_EQ(Cols(r[0], 20, 25), "    D1");
  EXPECT_EQ(Cols(r[0], 26, 31), "220201");
  EXPECT_EQ(Cols(r[0], 32, 46), "           BETA");
  EXPECT_EQ(Cols(r[0], 78, 92), "        ABC1234");
  EXPECT_EQ(Cols(r[0], 93, 97), " FEUR");
  EXPECT_EQ(Cols(r[3], 20, 31), "    D2220205");
  // The second DDT repeats the number of the first, since both belong to one document.
  EXPECT_EQ(Cols(r[3], 3, 7), "00001");

  EXPECT_EQ(Cols(r[1], 8, 22), "   ART1        ");
  EXPECT_EQ(Cols(r[1], 23, 52), "Vite;zincata lunghissima oltre");
  EXPECT_EQ(Cols(r[1], 53, 54), "PZ");
  EXPECT_EQ(Cols(r[1], 55, 61), "0000250");
  EXPECT_EQ(Cols(r[1], 62, 70), "000001234");
  EXPECT_EQ(Cols(r[1], 71, 79), "000003085");
  EXPECT_EQ(Cols(r[1], 80, 88), "0000 22 1");
  EXPECT_EQ(Cols(r[2], 8, 52), rt::Space(15) + rt::PadL("seconda riga", 30));
  // Zero quantity, price and amount fill 7 + 9 + 9 = 25 columns.
  EXPECT_EQ(Cols(r[2], 55, 79), "0000000000000000000000000");
  EXPECT_EQ(Cols(r[4], 8, 22), rt::Space(15));
  EXPECT_EQ(Cols(r[4], 23, 52), rt::PadL("Servizio \xE8", 30));  // Windows-1252
  // -5 * 100 = -500; the zeros go to the left of the sign.
  EXPECT_EQ(Cols(r[4], 55, 61), "000-500");
  EXPECT_EQ(Cols(r[4], 85, 86), " 4");
}

TEST(Fattfilco, RowsWithoutDdtAndNumberForms) {
  const std::vector<std::string> r =
      Records(FilconadBytes(kHeader, {{"*", {}, "A", "x", "PZ", 1, 1, 0}, {"*", {}, "B", "y", "PZ", 1, 1, 0}}));
  // Both rows carry "*", so they share one "01" record.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(Cols(r[0], 20, 31), "     *      ");
  EXPECT_EQ(Cols(r[1], 85, 86), " 0");
  // The half goes up, 2.5 to 3, before the zeros are added.
  EXPECT_EQ(NPTRIM0(2.5, 3), "003");
  EXPECT_EQ(NPTRIM0(1234567, 5), "12345");
  EXPECT_EQ(D6TRIM({}), "      ");
  // Without lines there is no "01" record either.
  EXPECT_EQ(FilconadBytes(kHeader, {}), "");
}

}  // namespace
}  // namespace exchange
