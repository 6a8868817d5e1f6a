/*
 * Exercises attachments on real folders and tables made in a temporary root, with a scripted
 * function in place of the dialog. The cases follow a name from its judging through storing,
 * listing, editing and removal to opening in the viewer. Messages to the user are not shown but
 * gathered in a recording sink, so a refusal can be checked by its warning or error as well as by
 * the table being unchanged.
 */
#include "records/allegati.h"

#include <filesystem>
#include <fstream>

#include "records/documents_test_support.h"

namespace documents {
namespace {

using rt::RecordingSink;

class AllegatiTest : public testsupport::YearTest {
 protected:
  // "doc/sub" serves the names below the attachment folder, "elsewhere" the files that lie outside
  // it.
  void SetUp() override {
    MakeYear({"DOC", "LOCK"});
    std::filesystem::create_directories(folders_.year + "doc/sub");
    std::filesystem::create_directories(root_.file("elsewhere"));
  }
  std::string Write(const std::string& path, const std::string& bytes = "testo") {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A dialog that answers as scripted and records what it was opened with.
  DocFileDialog Answer(DocFileResult result) {
    // The answer is captured by value, since the temporary passed to Answer() is gone when GESALLE
    // calls the function.
    return [this, result](const DocFileRequest& r) {
      requests_.push_back(r);
      return result;
    };
  }
  // Grows by one for each opening of the dialog, so its size also tells whether the dialog was
  // opened at all.
  std::vector<DocFileRequest> requests_;
};

TEST_F(AllegatiTest, KindPNamesNeverLeaveTheFolder) {
  const std::string doc = folders_.year + "doc/";
  Write(doc + "fattura.pdf");
  // In "sub/../../x" the first ".." cancels "sub" and the second climbs out of "doc/", so it is
  // refused although it starts with a folder inside. Backslashes are judged like slashes.
  const struct {
    const char* text;
    bool accepted;
    const char* file;
  } cases[] = {{"fattura.pdf", true, "fattura.pdf"},
               {"sub\\nota.txt", true, "sub/nota.txt"},
               {"..\\..\\zubo.ini", false, ""},
               {"sub/../../x", false, ""},
               {"/etc/passwd", false, ""},
               {"", false, ""}};
  for (const auto& c : cases) {
    const auto name = AttachmentName('P', c.text);
    EXPECT_EQ(name.has_value(), c.accepted) << c.text;
    if (name) {
      EXPECT_EQ(name->path, "");
      EXPECT_EQ(name->file, c.file);
    }
  }
  // A full path into the folder is cut down to the relative name.
  EXPECT_EQ(AttachmentName('P', doc + "fattura.pdf")->file, "fattura.pdf");
  // Other kinds link to the file where it is.
  const std::string other = Write(root_.file("elsewhere/foto.jpg"));
  const auto link = AttachmentName('I', other);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->path + link->file, other);
  // For other kinds too, a file inside the folder is stored without a path.
  EXPECT_EQ(AttachmentName('I', doc + "fattura.pdf")->path, "");
}

// A link inside the attachment folder that leads out of it does not carry a
// kind "P" name out: names are judged by where they lead.
TEST_F(AllegatiTest, KindPNamesThroughALinkOutsideAreRefused) {
  const std::string doc = folders_.year + "doc/";
  Write(root_.file("elsewhere/segreto.txt"));
  // Two kinds of link are tried, one to a folder and one to a single file, and both point outside
  // "doc/".
  std::filesystem::create_directory_symlink(root_.file("elsewhere"), doc + "fuori");
  std::filesystem::create_symlink(root_.file("elsewhere/segreto.txt"), doc + "segreto.txt");
  for (const char* text : {"fuori/segreto.txt", "fuori\\segreto.txt", "segreto.txt", "sub/../fuori/segreto.txt"}) {
    EXPECT_FALSE(AttachmentName('P', text)) << text;
  }
  // Nor is one stored when the dialog hands it back.
  GESALLE("P         7", "", Answer({true, false, "", "fuori/segreto.txt", ""}));
  GESALLE("P         7", "", Answer({true, false, "", "../../zubo.ini", ""}));
  // The kind letter alone matches any reference of that kind, so this shows that neither call
  // stored a record.
  EXPECT_TRUE(FILEALLE("P").empty());
}

TEST_F(AllegatiTest, DocpatSplitsAndShows) {
  const std::string doc = folders_.year + "doc/";
  EXPECT_EQ(DOCPAT("C:\\dati\\x.pdf", false), rt::PadR("C:\\dati\\", 128) + "x.pdf");
  EXPECT_EQ(DOCPAT("C:\\dati\\x.pdf", true), "C:\\dati\\x.pdf");
  // Without a folder the path part is 128 blanks, not nothing, so that the name keeps its place in
  // the key.
  EXPECT_EQ(DOCPAT("x.pdf", false), std::string(128, ' ') + "x.pdf");
  EXPECT_EQ(DOCPAT(doc + "x.pdf", true), "x.pdf");
}

TEST_F(AllegatiTest, GesalleAddsChangesAndRemoves) {
  const std::string photo = Write(root_.file("elsewhere/foto.jpg"));
  const std::string elsewhere = root_.file("elsewhere/");
  // The empty file text asks for a new attachment, and the dialog is then given the kind letter
  // instead of the whole reference.
  GESALLE("I         12", "", Answer({true, false, elsewhere, "foto.jpg", "FRONTE"}));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].reference, "I");
  ASSERT_EQ(FILEALLE("I         12"), std::vector<std::string>{photo});
  EXPECT_TRUE(FILEALLE("I         13").empty());
  // Changing the comment keeps the record.
  GESALLE("I         12", photo, Answer({true, false, elsewhere, "foto.jpg", "RETRO"}));
  EXPECT_EQ(requests_[1].comment, "FRONTE");
  EXPECT_EQ(requests_[1].fileText, photo);
  {
    DOC doc({}, true, true);
    // One live record proves that the second save changed the first record and did not add
    // another.
    EXPECT_EQ(doc.CountLive(), 1u);
    doc.GoTop();
    EXPECT_EQ(rt::RTrim(doc.COMMENT()), "RETRO");
  }
  // Held by another workstation: nothing changes, the dialog does not open.
  {
    DOC other;
    other.GoTop();
    // The lock is taken through a second DOC object, which plays the other workstation until the
    // block ends.
    ASSERT_TRUE(other.RLock());
    GESALLE("I         12", photo, Answer({true, true, elsewhere, "foto.jpg", ""}));
    // Still two requests: the scripted answer, a removal, was never asked for.
    EXPECT_EQ(requests_.size(), 2u);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  }
  GESALLE("I         12", photo, Answer({true, true, elsewhere, "foto.jpg", ""}));
  EXPECT_TRUE(FILEALLE("I         12").empty());
}

// An attachment kept in a folder below the attachment folder is listed by
// its name relative to it: that entry must find the record again to change
// or remove it.
TEST_F(AllegatiTest, AnAttachmentInASubfolderCanBeChangedAndRemoved) {
  const std::string nota = Write(folders_.year + "doc/sub/nota.txt");
  // Both kinds are run because both store a file below the folder with an empty PATH, and must
  // find it again from the listed text.
  for (const char* reference : {"P         7", "I         12"}) {
    SCOPED_TRACE(reference);
    requests_.clear();
    GESALLE(reference, "", Answer({true, false, "", "sub/nota.txt", "PRIMA"}));
    const std::vector<std::string> listed = FILEALLE(reference);
    ASSERT_EQ(listed, std::vector<std::string>{"sub/nota.txt"});
    EXPECT_EQ(AttachmentPath(listed[0]), nota);
    GESALLE(reference, listed[0], Answer({true, false, "", "sub/nota.txt", "DOPO"}));
    // The second request carries the saved comment and the full reference, which shows that the
    // listed entry led to its record and was not taken for a new one.
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].fileText, "sub/nota.txt");
    EXPECT_EQ(requests_[1].comment, "PRIMA");
    EXPECT_EQ(requests_[1].reference, reference);
    GESALLE(reference, listed[0], Answer({true, true, "", "sub/nota.txt", ""}));
    EXPECT_TRUE(FILEALLE(reference).empty());
  }
  DOC doc({}, true, true);
  // Removed records no longer count as live, and neither kind leaves one behind.
  EXPECT_EQ(doc.CountLive(), 0u);
}

TEST_F(AllegatiTest, AnotherYearsAttachmentsStayInThatYear) {
  const std::string other = root_.file("2023/");
  std::filesystem::create_directories(other + "doc");
  // The second year gets its own DOC table, so a call that forgot the year folder would read the
  // working year's table instead.
  data::testsupport::MakeTables({folders_.data, folders_.program, other}, {"DOC"});
  Write(other + "doc/estratto.pdf");
  EXPECT_EQ(AttachmentFolder(other), other + "doc/");
  ASSERT_TRUE(AttachmentName('P', "estratto.pdf", other));
  EXPECT_EQ(AttachmentName('P', other + "doc/estratto.pdf", other)->file, "estratto.pdf");
  // The same full path is accepted or refused according to the year it is judged against.
  EXPECT_FALSE(AttachmentName('P', other + "doc/estratto.pdf")) << "outside the working year's folder";
  EXPECT_EQ(DOCPAT(other + "doc/x.pdf", true, other), "x.pdf");
  EXPECT_EQ(AttachmentPath("estratto.pdf", other), other + "doc/estratto.pdf");
  GESALLE("P         7", "", Answer({true, false, "", "estratto.pdf", "Marzo"}), other);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].yearFolder, other);
  EXPECT_EQ(FILEALLE("P         7", other), std::vector<std::string>{"estratto.pdf"});
  // The working year's table has stayed empty.
  EXPECT_TRUE(FILEALLE("P         7").empty());
  // Editing it again finds it in that year's table.
  GESALLE("P         7", "estratto.pdf", Answer({true, false, "", "estratto.pdf", "Aprile"}), other);
  EXPECT_EQ(requests_[1].comment, "Marzo");
  DOC doc(other, true, true);
  EXPECT_EQ(doc.CountLive(), 1u);
}

TEST_F(AllegatiTest, ANameTheRecordCannotHoldIsNeverStored) {
  // One character more than the 64 that FILE holds.
  GESALLE("I         12", "", Answer({true, false, "", std::string(65, 'x'), ""}));
  // With its two slashes the path is 130 characters long, over the 128 of PATH, while the file
  // name alone would fit.
  GESALLE("I         12", "", Answer({true, false, "/" + std::string(128, 'c') + "/", "a.pdf", ""}));
  EXPECT_TRUE(FILEALLE("I").empty());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 2u);
  // Exactly 64 characters is still accepted, which fixes the limit from both sides.
  GESALLE("I         12", "", Answer({true, false, "", std::string(64, 'x'), ""}));
  EXPECT_EQ(FILEALLE("I         12"), std::vector<std::string>{std::string(64, 'x')});
}

TEST_F(AllegatiTest, KindPOutsideTheFolderIsNeverStored) {
  // A kind "P" answer that carries any path is dropped, whatever the file name is.
  GESALLE("P         7", "", Answer({true, false, "/etc/", "passwd", ""}));
  EXPECT_TRUE(FILEALLE("P").empty());
}

TEST_F(AllegatiTest, OpensDocumentsOnlyInTheViewer) {
  const std::string doc = folders_.year + "doc/";
  Write(doc + "fattura.pdf", "%PDF-1.4");
  Write(doc + "avvio.desktop", "[Desktop Entry]");
  // The harmless extension does not help here: the "#!" at the start gives the script away. The
  // next file has no extension and is known by its first bytes.
  Write(doc + "script.txt", "#!/bin/sh\nrm -rf ~\n");
  Write(doc + "programma", "\x7f" "ELF....");
  EXPECT_TRUE(OpenAttachment("fattura.pdf"));
  // A name without folder that leads out of the attachment folder.
  Write(folders_.year + "fuori.pdf", "%PDF-1.4");
  for (const char* bad :
       {"avvio.desktop", "script.txt", "programma", "manca.pdf", "../fuori.pdf", "sub/../../fuori.pdf"}) {
    EXPECT_FALSE(OpenAttachment(bad)) << bad;
  }
  const auto viewed = sink_.Texts(RecordingSink::Event::Viewer);
  // One viewing in all: none of the refused names reached the viewer.
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0], doc + "fattura.pdf");
  // Six names were refused, with one warning for each.
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 6u);
  // The same file as "../fuori.pdf" above, but given by its full path, which skips the folder
  // check.
  EXPECT_TRUE(OpenAttachment(folders_.year + "fuori.pdf")) << "a link of another kind, recorded with its folder";
  // A desktop without a viewer for the file: the user is told.
  sink_.Clear();
  // The file passes the checks as before; just the viewer's answer changes, so the warning comes
  // from the last step.
  sink_.SetViewerResult(false);
  EXPECT_FALSE(OpenAttachment("fattura.pdf"));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
            std::vector<std::string>{"Impossibile aprire il file " + doc +
                                     "fattura.pdf\rNon è installato un programma per visualizzarlo."});
}

}  // namespace
}  // namespace documents
