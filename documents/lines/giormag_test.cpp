/*
 * Checks the rules that classify a line and the behaviour of the table that stores it. Most rule
 * tests run lists of cases through functions that need no file; the one on the produced count
 * builds an old table in a temporary folder and upgrades it. The field-spec test changes global
 * settings, and the table tests each start from a year folder made in SetUp. Where stored content
 * matters, lines are written through one table object and read back through another.
 */
#include "documents/lines/giormag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/retry_clock.h"
#include "data/updatedb.h"
#include "platform/db/dbserver.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "records/documents_test_support.h"

namespace documents {
namespace {

// "PVF" ends in a letter that names a field, yet gives APROT, because the kind letter counts only
// after a first letter "B".
TEST(GiormagRules, ChainFieldByCausale) {
  const struct {
    const char* causale;
    const char* field;
  } cases[] = {
      {"BVO", "OPROT"}, {"BAD", "DPROT"}, {"BVF", "FPROT"}, {"BVN", "NPROT"},
      {"SVS", "APROT"}, {"RAC", "APROT"}, {"_I_", "APROT"}, {"__C", "APROT"}, {"PVF", "APROT"},
  };
  for (const auto& c : cases) {
    // The "-" turns a missing field into an ordinary mismatch, so the loop goes on to the other
    // cases.
    EXPECT_EQ(GIORMAG::ChainField(c.causale).value_or("-"), c.field) << c.causale;
  }
  // Both ways to have no field: a kind letter outside the four, and a causale too short to have
  // one.
  EXPECT_FALSE(GIORMAG::ChainField("BV_").has_value());
  EXPECT_FALSE(GIORMAG::ChainField("B").has_value());
}

// The near misses matter here: "SPESETRASPORTO" and "ABBUONO" lack the blank that ends the prefix,
// and kinds other than "P" ignore the description altogether.
TEST(GiormagRules, LineKindByItemKindAndDescription) {
  const struct {
    const char* kind;
    const char* descr;
    const char* tipo;
    const char* o;
  } cases[] = {
      {"P", "SPESE TRASPORTO", "S", "S"}, {"P", "ABBUONO CLIENTE", "U", "T"}, {"P", "TRASPORTO", "P", "T"},
      {"P", "SPESETRASPORTO", "P", "T"},  {"P", "ABBUONO", "P", "T"},         {"I", "SPESE VARIE", "I", ""},
      {"B", "ABBUONO X", "B", ""},        {"C", "KIT", "C", ""},
  };
  for (const auto& c : cases) {
    const LineKind k = LineKindOf(c.kind, c.descr);
    EXPECT_EQ(k.tipo, c.tipo) << c.kind << " " << c.descr;
    EXPECT_EQ(k.o, c.o) << c.kind << " " << c.descr;
  }
}

// The same job order gives "C" on "BVD" but "X" on "SVS", since only class "B" is charged. "BAO"
// with a blank state shows that any state but "G" marks an order.
TEST(GiormagRules, StockMarkByCausaleStateAndJobOrder) {
  const struct {
    const char* causale;
    const char* stato;
    const char* comprot;
    const char* m;
  } cases[] = {
      {"BVO", "G", "", ""},   {"BVO", "R", "", "O"},  {"BAO", " ", "", "O"},        {"BVD", "R", "", "X"},
      {"BVD", "R", "  17", "C"}, {"SVS", "R", "  17", "X"}, {"_I_", "", "", ""}, {"BAF", "V", "", "X"},
      {"__C", "", "", "X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StockMarkOf(c.causale, c.stato, c.comprot), c.m) << c.causale << "/" << c.stato << "/" << c.comprot;
  }
}

// A line stored before lines kept their count of what they produced: in a
// table without the field, and after the upgrade that adds it, the line
// has no count (a take-back falls back on what its part holds), and
// writing one where there is no field changes nothing. A count written,
// 0 included, reads back.
TEST(GiormagRules, ALineStoredBeforeTheProducedCountHasNone) {
  data::testsupport::VirtualClock clock;
  const data::ScopedRetryClock clockGuard(clock);
  testing_support::TempDir dir;
  const std::string folder = dir.path() + "/";
  // The old structure is the current definition less one field, so the two tables differ in
  // nothing else.
  std::vector<db::FieldSpec> old;
  for (const data::FieldDef& f : data::FindTable("GIORMAG")->fields) {
    if (std::string_view(f.name) != "QTAPROD") old.push_back({std::string(f.name), f.type, f.len, f.dec});
  }
  ASSERT_TRUE(db::DbServer::Create(folder + "giormag.tdz", old).ok());
  {
    // The inner block ends this table object before the upgrade works on the same file.
    GIORMAG lines(folder, false, false);
    ASSERT_TRUE(lines.IsOpen());
    ASSERT_TRUE(lines.Append());
    // Writing the count reports success although there is no field for it, so the chain passes and
    // the read below must still find nothing.
    ASSERT_TRUE(lines.QTA(5) && lines.COMPROT("26         1") && lines.QTAPROD(5));
    ASSERT_TRUE(lines.Commit());
    EXPECT_FALSE(lines.QTAPROD().has_value());
  }
  const data::UpgradeReport report =
      data::UpgradeFolder(folder, std::vector<const data::TableDef*>{data::FindTable("GIORMAG")}, {});
  // Without this check the rest could run against a table that was never upgraded.
  ASSERT_EQ(report.upgraded, std::vector<std::string>{"giormag"});
  GIORMAG lines(folder, false, false);
  ASSERT_TRUE(lines.GoTo(1));
  EXPECT_EQ(lines.QTA(), 5);
  EXPECT_FALSE(lines.QTAPROD().has_value());
  // Zero is a real count and must stay distinct from a blank field, which reads as no count.
  ASSERT_TRUE(lines.QTAPROD(0) && lines.Commit());
  EXPECT_EQ(lines.QTAPROD(), 0.0);
  ASSERT_TRUE(lines.Append() && lines.Commit());
  EXPECT_FALSE(lines.QTAPROD().has_value()) << "a new line before its count is written";
}

// A padded and a bare protocol build the same key. Row 12345 fills the whole counter, leaving no
// blank between the parts, and 12 + 5 gives the 17 characters of NEXTRIG.
TEST(GiormagRules, RowKeyIsProtocolAndRightAlignedCounter) {
  EXPECT_EQ(RowKey("          42", 3), "          42    3");
  EXPECT_EQ(RowKey("42", 12345), "          4212345");
  EXPECT_EQ(RowKey("42", 1).size(), 17u);
}

class GiormagFieldSpecTest : public ::testing::Test {
 protected:
  // A member rather than a local, so that it spans the whole test body, which writes to the global
  // settings.
  shell::GlobalsGuard guard_;
};

TEST_F(GiormagFieldSpecTest, FourSpecsFollowTheSettingsTheRestTheFile) {
  shell::Glob().settings.nbCod = 15;
  shell::Glob().settings.quantityDecimals = 0;
  shell::Glob().settings.twoDeci = false;
  const std::vector<GiormagFieldSpec> all = GIORMAG_FIELDDESC();
  // The count and the last name follow the table definition: adding or dropping a field there
  // means changing them here.
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all.front().name, "RIFORD");
  EXPECT_EQ(all.back().name, "QTAPROD");
  const struct {
    const char* field;
    const char* caption;
    char type;
    int width, dec;
  } cases[] = {
      {"COMPROT", "Comprot", 'C', 12, 0}, {"CODICE", "Codice", 'C', 15, 0},   {"QTA", "Qta", 'N', 7, 0},
      {"LISTUFF", "Listuff", 'N', 13, 5}, {"COSTO_C", "Costo C", 'N', 13, 5}, {"COD_IVA", "Cod Iva", 'C', 4, 0},
      {"LU2", "Lu2", 'L', 1, 0},          {"NO_V", "No V", 'C', 1, 0},        {"NEXTRIG", "Nextrig", 'C', 17, 0},
  };
  for (const auto& c : cases) {
    const GiormagFieldSpec s = GIORMAG_FieldSpec(c.field);
    EXPECT_EQ(s.caption, c.caption) << c.field;
    EXPECT_EQ(s.type, c.type) << c.field;
    EXPECT_EQ(s.width, c.width) << c.field;
    EXPECT_EQ(s.decimals, c.dec) << c.field;
  }
  // A field that follows the file keeps its help key, while QTA has its key cleared along with its
  // width changed.
  EXPECT_EQ(GIORMAG_FieldSpec("RIFORD").helpKey, "giormag_RIFORD");
  EXPECT_EQ(GIORMAG_FieldSpec("QTA").helpKey, "");
  EXPECT_EQ(GIORMAG_FieldSpec("NOPE").name, "");

  shell::Glob().settings.nbCod = 8;  // never below 12
  shell::Glob().settings.quantityDecimals = 2;
  shell::Glob().settings.twoDeci = true;
  EXPECT_EQ(GIORMAG_FieldSpec("CODICE").width, 12);
  // 7 whole digits + 2 decimals + the point.
  EXPECT_EQ(GIORMAG_FieldSpec("QTA").width, 10);
  EXPECT_EQ(GIORMAG_FieldSpec("QTA").decimals, 2);
  EXPECT_EQ(GIORMAG_FieldSpec("LISTUFF").width, 10);
  EXPECT_EQ(GIORMAG_FieldSpec("LISTUFF").decimals, 2);
}

class GiormagTableTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"GIORMAG", "LOCK"}); }

  // The chain field is passed by name, so one helper can file a line under any document of the
  // chain. A failed ASSERT leaves only this helper, not the test that called it.
  void AddLine(const std::string& field, const std::string& prot, int row, const std::string& o,
               const std::string& code) {
    GIORMAG t;
    ASSERT_TRUE(t.Append());
    // Padded to the 12 characters SelectDocument builds its scope from; the key must match the
    // stored text.
    t.PutText(field, rt::PadL(prot, 12));
    t.NEXTRIG(RowKey(prot, row));
    t.O(o);
    t.CODICE(code);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  std::vector<std::string> Codes(const std::string& causale, const std::string& prot) {
    GIORMAG t({}, true, true);
    std::vector<std::string> out;
    // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(t.SelectDocument(causale, prot));
    // The loop runs to the end of the scope, so a line of another document would show up as an
    // extra code.
    for (; !t.Eof(); t.Skip()) out.push_back(rt::RTrim(t.CODICE()));
    return out;
  }
};

TEST_F(GiormagTableTest, OpensOnCodiceAndStoresEveryFieldAsWritten) {
  GIORMAG t;
  ASSERT_TRUE(t.IsOpen());
  EXPECT_EQ(t.OrderName(t.OrderNumber("CODICE")), "CODICE");
  ASSERT_TRUE(t.Append());
  EXPECT_TRUE(t.QTA(1234.567));
  EXPECT_TRUE(t.LISTUFF(1.23456));
  EXPECT_TRUE(t.LU2(true));
  EXPECT_TRUE(t.UC(12));
  EXPECT_TRUE(t.SCONTO("10+5"));
  EXPECT_TRUE(t.DPROT(rt::PadL("7", 12)));
  ASSERT_TRUE(t.Commit());
  t.Unlock();

  // A second, read-only object reads the record back, so the values come from the table and not
  // from the writer's own buffer.
  GIORMAG r({}, true, true);
  r.GoTop();
  EXPECT_DOUBLE_EQ(r.QTA(), 1234.567);
  EXPECT_DOUBLE_EQ(r.LISTUFF(), 1.23456);
  EXPECT_TRUE(r.LU2());
  // The line is in the second unit with UC 12, so the quantity is divided.
  EXPECT_NEAR(r.StockQuantity(), 1234.567 / 12, 1e-9);
  EXPECT_EQ(rt::RTrim(r.SCONTO()), "10+5");
  std::string field;
  EXPECT_EQ(rt::AllTrim(r.CurrentProtocol(&field)), "7");
  EXPECT_EQ(field, "DPROT");
}

// Each step empties the field that won and checks the next: FPROT "3", then DPROT "2" although
// APROT is now filled, then APROT "9" ahead of OPROT "1".
TEST_F(GiormagTableTest, CurrentProtocolTakesTheLatestDocumentOfTheChain) {
  GIORMAG t;
  ASSERT_TRUE(t.Append());
  t.OPROT(rt::PadL("1", 12));
  t.DPROT(rt::PadL("2", 12));
  t.FPROT(rt::PadL("3", 12));
  std::string field;
  EXPECT_EQ(rt::AllTrim(t.CurrentProtocol(&field)), "3");
  EXPECT_EQ(field, "FPROT");
  t.FPROT("");
  t.APROT(rt::PadL("9", 12));
  EXPECT_EQ(rt::AllTrim(t.CurrentProtocol(&field)), "2");
  t.DPROT("");
  EXPECT_EQ(rt::AllTrim(t.CurrentProtocol(&field)), "9");
  t.APROT("");
  t.OPROT("");
  EXPECT_EQ(rt::AllTrim(t.CurrentProtocol(&field)), "");
  // With no protocol left the name is emptied too, not left at the last field found.
  EXPECT_EQ(field, "");
}

// A factor of 0 must leave 24 as it is instead of dividing by it; 12 gives 2; and out of the
// second unit the factor is ignored.
TEST_F(GiormagTableTest, StockQuantityUnconvertedWithoutConversionFactor) {
  GIORMAG t;
  ASSERT_TRUE(t.Append());
  t.QTA(24);
  t.LU2(true);
  t.UC(0);
  EXPECT_DOUBLE_EQ(t.StockQuantity(), 24);
  t.UC(12);
  EXPECT_DOUBLE_EQ(t.StockQuantity(), 2);
  t.LU2(false);
  EXPECT_DOUBLE_EQ(t.StockQuantity(), 24);
}

TEST_F(GiormagTableTest, DocumentOrdersPutGoodsFirstExceptTheInvoiceOrder) {
  // Row 1 a service, row 2 an expense, row 3 goods.
  for (const char* field : {"DPROT", "FPROT"}) {
    AddLine(field, "5", 1, "T", "SERV");
    AddLine(field, "5", 2, "S", "SPESE");
    AddLine(field, "5", 3, "", "MERCE");
    // Document 6 lies beside document 5 in both orders, to show that the scope keeps them apart.
    AddLine(field, "6", 1, "", "ALTRO");
  }
  // The DDT order turns the rows round by their class: empty, then "S", then "T". The invoice
  // order below returns them as rows 1, 2, 3.
  EXPECT_EQ(Codes("BVD", "5"), (std::vector<std::string>{"MERCE", "SPESE", "SERV"}));
  EXPECT_EQ(Codes("BVF", "5"), (std::vector<std::string>{"SERV", "SPESE", "MERCE"}));
  EXPECT_EQ(Codes("BVF", "6"), (std::vector<std::string>{"ALTRO"}));
  GIORMAG t({}, true, true);
  // Refused for want of a chain field, before any order is selected.
  EXPECT_FALSE(t.SelectDocument("BV_", "5"));
}

}  // namespace
}  // namespace documents
