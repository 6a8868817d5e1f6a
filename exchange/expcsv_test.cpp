/*
 * Exports a two-row table and compares the file byte for byte, then expects the failure message
 * for a path in a folder that the test does not create.
 */
#include "exchange/expcsv.h"

#include <gtest/gtest.h>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "platform/testing/tempdir.h"

namespace exchange {
namespace {

class Expcsv : public data::testsupport::YearTest {};

TEST_F(Expcsv, WritesEveryRowWithoutShiftingColumns) {
  MakeYear({"IVA"});
  auto t = data::OpenTable("IVA");
  ASSERT_TRUE(t && t->IsOpen());
  for (auto [code, rate, text] : {std::tuple{"22", 22.0, "Aliquota; ordinaria"}, std::tuple{"4", 4.5, "Ridotta"}}) {
    ASSERT_TRUE(t->Append());
    t->PutText("COD_IVA", code);
    t->PutNum("ALIQUOTA", rate);
    t->PutText("DESCRIZ", text);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // EXPCSV follows the table's current order, so it is set before the export.
  t->SetOrder(0);
  const std::string path = root_.file("iva.csv");
  EXPECT_EQ(EXPCSV(*t, path), "");
  // Only the text holding a ";" is quoted. The two separators at the end of each line stand for
  // two empty fields, which the test never fills.
  EXPECT_EQ(testing_support::ReadFileBytes(path), "22;22;\"Aliquota; ordinaria\";;\r\n4;4.5;Ridotta;;\r\n");
  EXPECT_EQ(EXPCSV(*t, root_.file("manca/iva.csv")), "Impossibile creare il file '" + root_.file("manca/iva.csv") + "' !");
}

}  // namespace
}  // namespace exchange
