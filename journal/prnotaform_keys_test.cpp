// Keys typed in the journal form's line grid: they act on the cell being
// edited, never on the whole entry.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "accounts/window/pdcv.h"
#include "journal/entry_form_test_support.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"

namespace journal {
namespace {

using zubo::testwait::WaitFor;
using zubo::testwait::WaitForQueuedWork;

// Drives the journal form with real key events and checks what reaches the cell, the entry and the
// stored tables. OpenEditing brings up a GIROCONTO entry of two lines, AddLine puts a third under
// the current one, and Editor and Cell read the grid back. Keys go to whichever widget has the
// focus, so the form must be the active window before any are sent. The account picker is shared
// by the whole program, so a test that installs one ends by taking it out.
class PrNotaFormKeysTest : public testsupport::EntryFormTest {
 protected:
  void SetUp() override { MakeGiroYear(); }

  // A new entry of GIROCONTO, shown and active; with `edit` the grid's
  // editor open on the debit amount of its first line, as typing there
  // leaves it.
  PRNOTAFORM* OpenEditing(PRNOTA& list, bool edit = true) {
    list.NUOVO();
    PRNOTAFORM* form = list.LastForm();
    if (form == nullptr) return nullptr;
    QComboBox* box = form->CCBCAUSALE();
    box->setCurrentIndex(box->findText("GIROCONTO"));
    // Choosing the index does not count as leaving the box, and the form is not shown yet, so no
    // real focus change can happen. The event is sent, not posted: the reason's lines are in the
    // grid when the call returns.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &leave);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) return nullptr;
    QTableView* grid = form->Grid();
    grid->setFocus();
    if (!edit) return form;
    grid->setCurrentIndex(grid->model()->index(0, EntryLinesModel::kDare));
    grid->edit(grid->currentIndex());
    // For a cell being edited indexWidget returns its editor, so a non-null result means typing
    // can begin.
    if (!WaitFor([grid] { return grid->indexWidget(grid->currentIndex()) != nullptr; }, "the debit cell's editor")) {
      return nullptr;
    }
    return form;
  }

  // A line added through the account picker, another window active
  // meanwhile; the added line's amount cell is open when the form is
  // active again.
  static bool AddLine(PRNOTAFORM& form) {
    // The installed picker may answer without a window, so this plain one takes the activation
    // away from the form, as a real picker would.
    QWidget picker;
    picker.show();
    picker.activateWindow();
    if (!QTest::qWaitForWindowActive(&picker)) return false;
    form.Button("ADDRIGA")->click();
    picker.hide();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form) && Editor(form) != nullptr;
  }

  // Looks only at the current cell: null when that cell has no editor open, or one that is not a
  // line edit.
  static QLineEdit* Editor(PRNOTAFORM& form) {
    return qobject_cast<QLineEdit*>(form.Grid()->indexWidget(form.Grid()->currentIndex()));
  }
  static QString Cell(PRNOTAFORM& form, int row, int column) {
    return form.Grid()->model()->index(row, column).data().toString();
  }
};

TEST_F(PrNotaFormKeysTest, EnterInACellConfirmsTheAmountAndDoesNotSave) {
  SetAccountPicker([](QWidget*, const std::string&, const std::string&) {
    return std::optional<journal::Account>(journal::Account{" 4. 1.    1", "CASSA"});
  });
  PRNOTA list;
  PRNOTAFORM* form = OpenEditing(list, false);
  ASSERT_NE(form, nullptr);
  // Becomes null when the form is destroyed, so a form closed by mistake is noticed without
  // touching a dangling pointer.
  QPointer<PRNOTAFORM> alive(form);
  ASSERT_TRUE(AddLine(*form));
  QTest::keyClicks(QApplication::focusWidget(), "100");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Closing and deleting a window can wait in the event queue; without letting it run, a wrongly
  // saved form could still look open.
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_FALSE(alive.isNull());  // still open: nothing was saved
  EXPECT_EQ(Count("MOVIDOC"), 0);
  EXPECT_EQ(Count("PNOTAD"), 0);
  // GIROCONTO fills rows 0 and 1, so the added line is row 2. The other two carry no amount, which
  // leaves a balance of 100 - 0 = 100,00.
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kDare), "100,00");
  EXPECT_EQ(form->CSALDO()->text(), "100,00");
  form->Button("ABBANDONA")->click();
  SetAccountPicker({});
}

TEST_F(PrNotaFormKeysTest, AnAmountStillInItsEditorIsSavedWithTheEntry) {
  PRNOTA list;
  PRNOTAFORM* form = OpenEditing(list);
  ASSERT_NE(form, nullptr);
  QTableView* grid = form->Grid();
  // Written straight into the model, so the editor open on the first line's debit stays the
  // current one.
  grid->model()->setData(grid->model()->index(1, EntryLinesModel::kAvere), "40", Qt::EditRole);
  QLineEdit* editor = Editor(*form);
  ASSERT_NE(editor, nullptr);
  // Setting the text without Return leaves the 40 in the editor alone. If the save did not commit
  // it, the debits would total 0 against credits of 40.
  editor->setText("40");
  // Saved by its key while the amount is still being typed: it counts.
  form->Button("SALVA")->click();
  ASSERT_TRUE(WaitFor([&] { return Count("MOVIDOC") == 1; }, "the entry stored"));
  auto lines = data::OpenTable("PNOTAD", folders_.year, true, true);
  ASSERT_TRUE(lines && lines->IsOpen());
  double dare = 0;
  double avere = 0;
  for (lines->GoTop(); !lines->Eof(); lines->Skip(1)) {
    dare += lines->Num("DARE");
    avere += lines->Num("AVERE");
  }
  EXPECT_DOUBLE_EQ(dare, 40);
  EXPECT_DOUBLE_EQ(avere, 40);
}

TEST_F(PrNotaFormKeysTest, EscapeAfterAddingALineDropsTheCellNotTheEntry) {
  SetAccountPicker([](QWidget*, const std::string&, const std::string&) {
    return std::optional<journal::Account>(journal::Account{" 4. 1.    1", "CASSA"});
  });
  PRNOTA list;
  PRNOTAFORM* form = OpenEditing(list, false);
  ASSERT_NE(form, nullptr);
  QPointer<PRNOTAFORM> alive(form);
  ASSERT_TRUE(AddLine(*form));
  ASSERT_EQ(form->Grid()->model()->rowCount(), 3);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The null test comes first because Editor would otherwise dereference a form already destroyed.
  ASSERT_TRUE(WaitFor([&] { return alive.isNull() || Editor(*alive) == nullptr; }, "the cell's editor closed by Esc"));
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_FALSE(alive.isNull());
  EXPECT_EQ(Editor(*form), nullptr);
  // Esc drops the edit, not the line: the two lines of the reason plus the added one remain.
  EXPECT_EQ(form->Grid()->model()->rowCount(), 3);
  EXPECT_EQ(Count("MOVIDOC"), 0);
  // With no cell open, Esc abandons the entry as ever.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return alive.isNull(); }, "the entry abandoned by Esc"));
  EXPECT_EQ(Count("MOVIDOC"), 0);
  SetAccountPicker({});
}

// The test never names a column for the 122: it types into the cell the form opened, so where the
// amount lands shows which side the new line took.
TEST_F(PrNotaFormKeysTest, ALineAddedAfterACreditLineTakesItsAmountOnTheCreditSide) {
  SetAccountPicker([](QWidget*, const std::string&, const std::string&) {
    return std::optional<journal::Account>(journal::Account{" 4. 1.    1", "CASSA"});
  });
  PRNOTA list;
  PRNOTAFORM* form = OpenEditing(list, false);
  ASSERT_NE(form, nullptr);
  // The second line of GIROCONTO is a credit line: the added one follows it.
  form->Grid()->setCurrentIndex(form->Grid()->model()->index(1, EntryLinesModel::kConto));
  ASSERT_TRUE(AddLine(*form));
  QTest::keyClicks(QApplication::focusWidget(), "122");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kDa), "A");
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kAvere), "122,00");
  form->Button("ABBANDONA")->click();
  SetAccountPicker({});
}

// F2 opens the program's own picker for a new line; left by Esc it adds
// nothing: the form keeps its lines and balance, and F5 stores the entry's
// own lines alone.
TEST_F(PrNotaFormKeysTest, ThePickerOfANewLineLeftByEscAddsNothing) {
  int pickers = 0;
  SetAccountPicker([&pickers](QWidget* owner, const std::string& node,
                              const std::string& folder) -> std::optional<journal::Account> {
    ++pickers;
    const accounts::AccountChoice choice = accounts::PickAccount(owner, node, folder);
    // An empty code is how the picker window reports no choice; the form expects nullopt for that.
    if (choice.code.empty()) return std::nullopt;
    return journal::Account{choice.code, choice.description};
  });
  // PickAccount returns only once its window is left, so the test cannot send Esc in sequence. The
  // timer does it from inside the picker's own event loop.
  QTimer leave;
  leave.setInterval(20);
  QObject::connect(&leave, &QTimer::timeout, [] {
    auto* picker = qobject_cast<accounts::PDCV*>(QApplication::activeModalWidget());
    // Ticks that come before the picker is up and active do nothing; the next one tries again.
    if (picker == nullptr || !picker->isActiveWindow()) return;
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && picker->isAncestorOf(focus) ? focus : picker, Qt::Key_Escape);
  });
  PRNOTA list;
  PRNOTAFORM* form = OpenEditing(list, false);
  ASSERT_NE(form, nullptr);
  QPointer<PRNOTAFORM> alive(form);
  // Equal amounts of 40 on both sides bring the balance to 0,00 before the picker opens, so a
  // change caused by the abandoned line would show.
  Type(*form, 0, EntryLinesModel::kDare, "40");
  Type(*form, 1, EntryLinesModel::kAvere, "40");
  form->Grid()->setCurrentIndex(form->Grid()->model()->index(1, EntryLinesModel::kConto));
  form->Grid()->setFocus();
  // Started before F2, since the key may not return until the picker has closed.
  leave.start();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  // Both conditions are needed: no modal window is also true before the picker opens, and a count
  // above zero is also true while it is still open.
  ASSERT_TRUE(WaitFor([&] { return pickers > 0 && QApplication::activeModalWidget() == nullptr; },
                      "the picker opened and left"));
  ASSERT_TRUE(WaitForQueuedWork());
  leave.stop();
  ASSERT_FALSE(alive.isNull());
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(form->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }, "the entry stored and its window closed"));
  PNOTAD lines(folders_.year, true, true);
  std::vector<std::string> stored;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    stored.push_back(lines.CONTO() + " " + rt::AllTrim(rt::Str(lines.Num("DARE"), 12, 2)) + " " +
                     rt::AllTrim(rt::Str(lines.Num("AVERE"), 12, 2)));
  }
  // Str pads 40 to twelve characters with two decimals and AllTrim leaves "40.00". Comparing the
  // whole list also fails on a third, empty line.
  EXPECT_EQ(stored, (std::vector<std::string>{" 4. 1.    1 40.00 0.00", " 2. 1.    1 0.00 40.00"}));
  SetAccountPicker({});
}

}  // namespace
}  // namespace journal
