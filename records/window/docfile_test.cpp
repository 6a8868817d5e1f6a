/*
 * Drives the attachment dialog as a user would, with files on disk in a test year and a recording
 * sink that answers the file chooser and collects the warnings. The tests tell apart kind P, held
 * to the year's folder, from another kind, which may link a file elsewhere, and then try names
 * that exist but cannot be stored.
 */
#include "records/window/docfile.h"

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "records/documents_test_support.h"

namespace documents {
namespace {

class DocFileTest : public testsupport::YearTest {
 protected:
  // One file lies inside the year's attachment folder and one outside it, so a refusal of the
  // second is due to its place and not to its absence.
  void SetUp() override {
    MakeYear({"DOC", "LOCK"});
    std::filesystem::create_directories(folders_.year + "doc");
    std::ofstream(folders_.year + "doc/fattura.pdf") << "%PDF";
    std::ofstream(root_.file("fuori.pdf")) << "%PDF";
  }
};

TEST_F(DocFileTest, KindPKeepsToTheAttachmentFolder) {
  DOCFILE dialog(nullptr, {"", "", "P", ""});
  sink_.ChooseNext(root_.file("fuori.pdf"));
  dialog.NUOVO();
  EXPECT_EQ(dialog.Document()->text(), "");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  // A typed relative name that climbs out of the folder is refused just like a chosen one.
  dialog.Document()->setText("..\\..\\fuori.pdf");
  dialog.Button("SALVA")->click();
  EXPECT_FALSE(dialog.Result().saved);
  sink_.ChooseNext(folders_.year + "doc/fattura.pdf");
  dialog.NUOVO();
  // Inside the folder the path part is empty, so the bare file name is shown.
  EXPECT_EQ(dialog.Document()->text(), "fattura.pdf");
  dialog.Comment()->setText("FATTURA");
  dialog.Button("SALVA")->click();
  ASSERT_TRUE(dialog.Result().saved);
  EXPECT_EQ(dialog.Result().path, "");
  EXPECT_EQ(dialog.Result().file, "fattura.pdf");
  EXPECT_EQ(dialog.Result().comment, "FATTURA");
}

TEST_F(DocFileTest, OtherKindsLinkAnyExistingFile) {
  DOCFILE dialog(nullptr, {"", "", "I", ""});
  // This file is never created, so the save stops at the existence check.
  dialog.Document()->setText(QString::fromStdString(root_.file("manca.pdf")));
  dialog.Button("SALVA")->click();
  EXPECT_FALSE(dialog.Result().saved);
  dialog.Document()->setText(QString::fromStdString(root_.file("fuori.pdf")));
  dialog.Button("SALVA")->click();
  ASSERT_TRUE(dialog.Result().saved);
  // Compared joined, so the test does not depend on where the name is split.
  EXPECT_EQ(dialog.Result().path + dialog.Result().file, root_.file("fuori.pdf"));
}

// A name the record cannot hold whole would lead to no file once stored.
TEST_F(DocFileTest, ANameTheRecordCannotHoldIsRefused) {
  const std::string longName = std::string(61, 'x') + ".pdf";  // 65 characters
  const std::string deep = root_.file(std::string(130, 'c') + "/");
  std::filesystem::create_directories(deep);
  // One path for each ground of refusal: a file name one character over 64, letters that are not
  // admitted, and a folder name of 130 characters.
  for (const std::string& path : {folders_.year + "doc/" + longName, root_.file("łódź.pdf"), deep + "a.pdf"}) {
    SCOPED_TRACE(path);
    std::ofstream(path) << "%PDF";
    // Cleared for each path, so the count below is of this path's warnings alone.
    sink_.Clear();
    DOCFILE dialog(nullptr, {"", "", "I", ""});
    dialog.Document()->setText(QString::fromStdString(path));
    dialog.Button("SALVA")->click();
    EXPECT_FALSE(dialog.Result().saved);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  }
  // Dropping one x leaves 60 plus the four of ".pdf".
  std::ofstream(folders_.year + "doc/" + longName.substr(1)) << "%PDF";  // 64 characters fit
  DOCFILE dialog(nullptr, {"", "", "P", ""});
  dialog.Document()->setText(QString::fromStdString(longName.substr(1)));
  dialog.Button("SALVA")->click();
  EXPECT_TRUE(dialog.Result().saved);
}

}  // namespace
}  // namespace documents
