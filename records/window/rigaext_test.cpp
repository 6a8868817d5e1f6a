/*
 * Tests the extended description at two levels: RigaExtEdit and RowHeading directly, then the
 * RIGAEXT dialog through its widgets. What was written is read back through a separate EXTRIG
 * object, so the checks see the stored record and not the editor's own state. Locks matter to the
 * order of steps: an edit holds its record until it is destroyed, hence the inner blocks and the
 * explicit reset.
 */
#include "records/window/rigaext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/testing/wait_for.h"
#include "records/documents_test_support.h"
#include "records/extrig.h"

namespace documents {
namespace {

using Event = rt::RecordingSink::Event;

constexpr char kRowKey[] = "          5    2";

class RigaExtTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"EXTRIG", "LOCK"}); }
  // Unlocks after the commit, so that the edit under test can take the record itself.
  uint32_t Add(const std::string& key, const std::string& dext) {
    EXTRIG t;
    EXPECT_TRUE(t.Append());
    EXPECT_TRUE(t.NRIGA(key) && t.DEXT(dext) && t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  // Tells a missing record (nullopt) from one stored with an empty text ("").
  std::optional<std::string> Stored(const std::string& key) {
    EXTRIG t({}, true, true);
    if (!SeekExtension(t, key)) return std::nullopt;
    return t.DEXT();
  }
};

TEST_F(RigaExtTest, HeadingTrimsTheCodeAndTheDescriptionsEnd) {
  EXPECT_EQ(RowHeading("  ABC  ", "XYZ   "), "[ABC] XYZ");
  // The description keeps its leading blanks: the three after the bracket are the separator and
  // its own two. Blanks inside the code stay too.
  EXPECT_EQ(RowHeading(" A B ", "  due  parole  "), "[A B]   due  parole");
  EXPECT_EQ(RowHeading("", ""), "[] ");
}

// An empty text still makes a record: the result is "" and not nullopt.
TEST_F(RigaExtTest, SavingANewRowAppendsEvenAnEmptyText) {
  {
    RigaExtEdit edit(nullptr, kRowKey, "A", "B");
    EXPECT_FALSE(edit.Found());
    EXPECT_EQ(edit.Text(), "");
    ASSERT_TRUE(edit.Save(""));
    EXPECT_TRUE(edit.Appended());
    EXPECT_GT(edit.AppendedRecno(), 0u);
  }
  EXPECT_EQ(Stored(kRowKey), "");
}

// The text is stored with CR LF and edited with LF alone, so "uno\ndue" goes to disk as
// "uno\r\ndue". The live count of one and the unchanged record number show that the record is
// rewritten in place, and that emptying the text does not delete it.
TEST_F(RigaExtTest, SavingAnExistingRowRewritesItWithCrLf) {
  const uint32_t recno = Add(kRowKey, "vecchio\r\ntesto");
  {
    RigaExtEdit edit(nullptr, kRowKey, "A", "B");
    ASSERT_TRUE(edit.Found());
    EXPECT_EQ(edit.Text(), "vecchio\ntesto");
    ASSERT_TRUE(edit.Save("uno\ndue"));
    EXPECT_FALSE(edit.Appended());
    EXPECT_EQ(edit.AppendedRecno(), 0u);
  }
  EXPECT_EQ(Stored(kRowKey), "uno\r\ndue");
  {
    RigaExtEdit edit(nullptr, kRowKey, "A", "B");
    ASSERT_TRUE(edit.Save(""));
  }
  EXPECT_EQ(Stored(kRowKey), "");
  EXTRIG t({}, true, true);
  EXPECT_EQ(t.CountLive(), 1u);
  ASSERT_TRUE(SeekExtension(t, kRowKey));
  EXPECT_EQ(t.RecNo(), recno);
}

// With a blank key Save reports success though it appends nothing, so a true result alone does not
// mean a record was written; Appended() tells.
TEST_F(RigaExtTest, ABlankKeyStoresNothing) {
  RigaExtEdit edit(nullptr, "     ", "A", "B");
  EXPECT_TRUE(edit.Save("testo"));
  EXPECT_FALSE(edit.Appended());
  EXTRIG t({}, true, true);
  EXPECT_EQ(t.CountLive(), 0u);
}

TEST_F(RigaExtTest, TheRecordStaysLockedWhileOpen) {
  Add(kRowKey, "testo");
  // On the heap so that it can be ended in mid-test, while the second edit is still alive.
  auto first = std::make_unique<RigaExtEdit>(nullptr, kRowKey, "A", "B");
  ASSERT_TRUE(first->CanSave());
  RigaExtEdit second(nullptr, kRowKey, "A", "B");
  EXPECT_TRUE(second.LockedElsewhere());
  // A record locked by another can be read, but not saved.
  EXPECT_EQ(second.Text(), "testo");
  EXPECT_FALSE(second.Save("perso"));
  first.reset();  // abandoning releases the lock, writing nothing
  EXPECT_EQ(Stored(kRowKey), "testo");
  RigaExtEdit third(nullptr, kRowKey, "A", "B");
  EXPECT_TRUE(third.CanSave());
}

// Follows one new row from typing to disk: the heading is trimmed, Return breaks the line without
// closing the dialog, and SALVA closes it with LOK() and NREC() reporting the appended record.
TEST_F(RigaExtTest, DialogSavesTheTypedTextAndTellsTheCaller) {
  RIGAEXT dialog(nullptr, nullptr, {kRowKey, " COD1 ", "Vite M6   "});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Descrizione estesa");
  EXPECT_EQ(dialog.CRIGA(), "[COD1] Vite M6");
  auto* edit = dialog.findChild<QPlainTextEdit*>("CEXTEND");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClicks(edit, "prima");
  QTest::keyClick(edit, Qt::Key_Return);  // a new line, not a save
  QTest::keyClicks(edit, "seconda");
  EXPECT_TRUE(dialog.isVisible());
  dialog.Button("SALVA")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.LOK());
  EXPECT_GT(dialog.NREC(), 0u);
  EXPECT_EQ(Stored(kRowKey), "prima\r\nseconda");
}

TEST_F(RigaExtTest, DialogOnARowHeldElsewhereSaysSoAndCannotSave) {
  Add(kRowKey, "altrui");
  // Stands for the other workstation: a table object of its own holding the row's lock.
  EXTRIG other;
  ASSERT_TRUE(SeekExtension(other, kRowKey));
  ASSERT_TRUE(other.RLock());
  RIGAEXT dialog(nullptr, nullptr, {kRowKey, "C", "D"});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The warning is queued by a zero timer when the dialog is shown, so it has to be waited for.
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return sink_.Texts(Event::Warning).size() == 1; }, "one warning"));
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("in uso"), std::string::npos);
  EXPECT_EQ(dialog.CEXTEND(), "altrui");
  EXPECT_FALSE(dialog.Button("SALVA")->isEnabled());
  dialog.Button("ABBANDONA")->click();
  EXPECT_FALSE(dialog.LOK());
  other.Unlock();
  EXPECT_EQ(Stored(kRowKey), "altrui");
}

}  // namespace
}  // namespace documents
