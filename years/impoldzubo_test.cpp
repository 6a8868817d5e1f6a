/*
 * Runs the import on small source tables that the cases write into the export folder, then reads
 * the year's tables back. The base fixture supplies the two folders and the helpers that add and
 * list rows; Source and Run add the writing of exports and the call itself. The cases cover the
 * text conversions, mapping by position, the file that must exist before document headers are
 * taken, and the rule that one bad value stops everything.
 */
#include "years/impoldzubo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "years/years_test_support.h"

namespace years {
namespace {

namespace fs = std::filesystem;

class ImportTest : public testsupport::TwoYearsTest {
 protected:
  void SetUp() override {
    TwoYearsTest::SetUp();
    // Follows the base SetUp because it uses folders_. The name is joined directly, so the data
    // path must end with a slash.
    fs::create_directory(folders_.data + "exp");
  }
  // A source file of "exp/" with C fields F1..Fn of `width` (or the named
  // fields), one record per row.
  void Source(const std::string& file, const std::vector<db::FieldSpec>& fields,
              const std::vector<std::vector<std::string>>& rows) {
    const std::string path = folders_.data + "exp/" + file;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(db::DbServer::Create(path, fields).ok());
    db::DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    for (const auto& row : rows) {
      ASSERT_TRUE(t.Append());
      for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(t.FieldPut(static_cast<int>(i) + 1, db::Value(row[i])));
      ASSERT_TRUE(t.Commit());
    }
  }
  static std::vector<db::FieldSpec> Fields(int count, int width = 10) {
    std::vector<db::FieldSpec> out;
    for (int i = 1; i <= count; ++i) out.push_back({"F" + std::to_string(i), 'C', width, 0});
    return out;
  }
  ImportReport Run() { return IMPOLDZUBO(folders_.data, folders_.year); }
};

TEST_F(ImportTest, CausaleAndProtocolConversions) {
  const std::pair<const char*, const char*> causali[] = {
      {"%VF", "BVF"}, {"@AC", "SAC"}, {"~AD", "RAD"}, {"_AC", "_AC"}, {"BVD", "BVD"}, {"", ""}};
  for (const auto& [old, now] : causali) EXPECT_EQ(ConvertCausale(old), now) << old;
  EXPECT_EQ(RightProtocol(" 45 "), std::string(10, ' ') + "45");
}

// Customers by position: area code joined to phone and fax, the notes from
// the companion by name; the records already present stay.
TEST_F(ImportTest, CustomersMapByPositionWithTheirNotes) {
  Add(folders_.year, "ANAGRAFI", {{"NOME", "GIA PRESENTE"}});
  // Each index is one below the source position: rossi[9] is position 10, joined to 11 and 12, and
  // rossi[47] is position 48, which lands at target 51.
  std::vector<std::string> rossi(51, "");
  rossi[0] = "ROSSI";
  rossi[9] = "02";
  rossi[10] = "123";
  rossi[11] = "456";
  rossi[13] = "X";        // T1
  rossi[20] = "SI";       // FCOMP
  rossi[47] = "1";        // FATEL
  rossi[48] = "ABCDEFG";  // CODPA
  rossi[50] = "r@pec.it"; // PEC
  std::vector<std::string> bianchi(51, "");
  bianchi[0] = "BIANCHI";
  bianchi[10] = "789";
  Source("anagrafi.dbf", Fields(51), {rossi, bianchi});
  Source("anamemo.dbf", {{"NOME", 'C', 30, 0}, {"TESTO", 'C', 50, 0}}, {{"ROSSI", "cliente storico"}});

  const ImportReport report = Run();
  // front() is evaluated only if the assertion fails, and the import is refused only with at least
  // one problem, so the list is not empty then.
  ASSERT_TRUE(report.imported) << report.problems.front();
  // Counts imported records only, not the one already present.
  EXPECT_EQ(report.records, 2);
  EXPECT_EQ(Rows(folders_.year, "ANAGRAFI", {"NOME", "TEL", "FAX", "T1", "CODPA", "PEC", "BNOTES"}),
            (std::vector<std::string>{"GIA PRESENTE||||||", "ROSSI|02 123|02 456|X|ABCDEFG|r@pec.it|cliente storico",
                                      "BIANCHI|789|||||"}));
  std::unique_ptr<data::DataTable> t = data::OpenTable("ANAGRAFI", folders_.year, true, true);
  // The record added beforehand is number 1, so the imported ones are 2 and 3.
  t->GoTo(3);
  // Rows shows this value trimmed; the blank left by the empty area code is visible only in the
  // raw text.
  EXPECT_EQ(t->Text("TEL").substr(0, 4), " 789");
  t->GoTo(2);
  EXPECT_TRUE(t->Flag("FCOMP"));
  EXPECT_EQ(t->Num("FATEL"), 1);
}

TEST_F(ImportTest, HeadersNeedTheMarkerFileAndLinesAreRightAligned) {
  std::vector<std::string> header(42, "");
  header[1] = "X";
  header[2] = "%VF";
  header[4] = "45";
  header[7] = "3";
  // Position 41 of the source, which MovidocRow moves to 42.
  header[40] = "pec";
  Source("movimen.dbf", Fields(42), {header});
  std::vector<std::string> line(29, "");
  line[1] = "45";
  line[6] = "C1";
  Source("giormag.dbf", Fields(29), {line});
  EXPECT_TRUE(Run().imported);
  EXPECT_TRUE(Rows(folders_.year, "MOVIDOC", {"NUMPROT"}).empty()) << "no movidoc.dbf beside movimen.dbf";
  std::unique_ptr<data::DataTable> lines = data::OpenTable("GIORMAG", folders_.year, true, true);
  lines->GoTo(1);
  EXPECT_EQ(lines->Text("APROT"), RightProtocol("45"));

  // An empty table is enough, since its records are not read.
  Source("movidoc.dbf", Fields(1), {});
  // Without this the second run would append the same line again.
  fs::remove(folders_.data + "exp/giormag.dbf");
  EXPECT_TRUE(Run().imported);
  std::unique_ptr<data::DataTable> headers = data::OpenTable("MOVIDOC", folders_.year, true, true);
  headers->GoTo(1);
  EXPECT_EQ(headers->Text("CAUSALE"), "BVF");
  EXPECT_EQ(headers->Text("NUMPROT"), RightProtocol("45"));
  EXPECT_EQ(headers->Text("ORDPROT"), RightProtocol("3"));
  EXPECT_EQ(rt::AllTrim(headers->Text("PEC")), "pec");
}

// One bad record anywhere: nothing of any table is imported, and the message
// names the file, the record and the field.
TEST_F(ImportTest, ABadRecordImportsNothing) {
  // A good table beside the bad one: that it stays empty shows the refusal covers all tables.
  Source("todo.dbf", {{"OK", 'C', 1, 0}}, {{"A"}});
  // TOTC is text in the source, so it can hold a number too wide for the target: "12" fits, the 15
  // digits do not.
  Source("anafattp.dbf", {{"NOME", 'C', 30, 0}, {"TOTC", 'C', 20, 0}},
         {{"ROSSI", "12"}, {"BIANCHI", "123456789012345"}});
  const ImportReport report = Run();
  EXPECT_FALSE(report.imported);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("anafattp.dbf, record 2, campo TOTC"), std::string::npos) << report.problems[0];
  EXPECT_TRUE(Rows(folders_.year, "TODO", {"OK"}).empty());
  EXPECT_TRUE(Rows(folders_.year, "ANAFATTP", {"NOME"}).empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  // Corrected, it imports once.
  fs::remove(folders_.data + "exp/anafattp.dbf");
  // Taking the bad file away stands for correcting it. The single "A" below shows that the refused
  // run left nothing behind.
  EXPECT_TRUE(Run().imported);
  EXPECT_EQ(Rows(folders_.year, "TODO", {"OK"}), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace years
