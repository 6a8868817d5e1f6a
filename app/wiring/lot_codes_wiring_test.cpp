// Lot codes from the document form, by keys: the form's "Tracciabilità
// articolo" opens the codes of its current line, and the labels of the
// line carry them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/wiring/document_form_wiring.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_test_support.h"
#include "documents/form/movidetail.h"
#include "documents/form/moviform.h"
#include "documents/form/stampa_lab.h"
#include "documents/lists/action_dialog.h"
#include "itemhistory/label_pickers.h"
#include "plant/tcode.h"
#include "platform/testing/wait_for.h"
#include "production/trackin.h"

namespace {

using documents::form::MOVIFORM;
using documents::form::MovidetailModel;
using documents::form::testsupport::FormTest;
using zubo::testwait::WaitFor;

// Drives the lot codes of a document line from the keyboard through the program's own wiring, with
// the fixture's SetUp installing the document form's commands over the base form fixture. The
// helpers read the shortcut from the button's tooltip, press it on the form's grid, work inside
// the lot codes window while it is open, and read the stored codes back from their table. The
// tests follow codes from typing to printed labels, pick a first label on the sheet, and check two
// cases where codes may not be entered: an invoice line that came from a transport document, and a
// window opened without the right to edit.
class LotCodesTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    wiring::InstallDocumentForm();
  }
  // The TCODE command is registered outside the fixture object, so it is emptied here, before the
  // base fixture takes down what the command works on.
  void TearDown() override {
    documents::form::SetFormCommand("TCODE", {});
    FormTest::TearDown();
  }
  // The function key a tooltip names ("F9 - ...").
  static Qt::Key KeyOf(const QWidget* button) {
    const QString tip = button->toolTip();
    // Takes the first word and drops its letter: "F9 - ..." gives "F9", then 9, and Key_F1 + 9 - 1
    // is Key_F9. The tooltip must therefore begin with the key's name followed by a space.
    return static_cast<Qt::Key>(Qt::Key_F1 + tip.section(' ', 0, 0).mid(1).toInt() - 1);
  }
  // Presses the form's lot-code key; `inside` runs in the modal window it opens.
  static void LotCodes(MOVIFORM* form, const std::function<void(production::TRACKIN&)>& inside) {
    auto* button = form->findChild<QPushButton*>("TCODE");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    bool ran = false;
    bool gaveUp = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    // The key press below may not return until the modal window closes, so the work inside is done
    // by a timer started beforehand, which fires in the window's own event loop. The lambda holds
    // this function's locals by reference, hence the wait for `ran` or `gaveUp` before returning.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      production::TRACKIN* window = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        // findChild looks only below a widget, never at the widget itself, so a window that is its
        // own top level needs the second test.
        if (auto* t = w->findChild<production::TRACKIN*>(); t != nullptr && t->isVisible()) window = t;
        if (auto* t = qobject_cast<production::TRACKIN*>(w); t != nullptr && t->isVisible()) window = t;
      }
      if (window == nullptr && !waited.hasExpired(zubo::testwait::kDeadlineMs)) return;
      // Stopped before anything else, since the waits below run the event loop and another tick
      // would enter this lambda again.
      poll.stop();
      if (window == nullptr) {
        gaveUp = true;
        // Past the deadline, whatever modal window did open is closed, so that a key press blocked
        // on it can return and the test fails instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      ran = true;
      // Keys reach the window once it is the active one.
      window->window()->activateWindow();
      EXPECT_TRUE(WaitFor([window] { return window->window()->isActiveWindow(); }, "the lot codes window active"));
      inside(*window);
      QTest::keyClick(window->CodeEdit(), Qt::Key_F4);
      if (window->isVisible()) window->CloseWindow();
    });
    poll.start();
    QTest::keyClick(form->Grid(), KeyOf(button));
    EXPECT_TRUE(WaitFor([&] { return ran || gaveUp; }, "the lot codes window to open and close"));
    EXPECT_TRUE(ran) << "the lot codes did not open";
  }
  static std::vector<std::string> CodesOf(const std::string& nextrig) {
    // Opens the table afresh, so the result is what is stored for the line and not what a window
    // shows. The trailing padding is trimmed for comparison.
    plant::TCODE t({}, true, true);
    std::vector<std::string> out;
    for (t.ScopeLine(nextrig); !t.Eof(); t.Skip()) out.push_back(rt::RTrim(t.Code()));
    return out;
  }
};

TEST_F(LotCodesTest, ThreeCodesTypedOnARowOfThreePiecesAndTheirLabels) {
  AddItem("1001", 40, 400);
  QPointer<MOVIFORM> form = documents::form::EDITFORM(nullptr, Params("V", "D"));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitFor(
      [] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->objectName() != "CCBNOME"; },
      "the focus to leave the customer box"));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  code->setFocus();
  QTest::keyClicks(code, "1001");
  QTest::keyClick(code, Qt::Key_Return);
  QTableView* grid = form->Grid();
  ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 1; }, "the item's row in the grid"));
  ASSERT_EQ(grid->model()->rowCount(), 1);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, MovidetailModel::kQta));
  grid->edit(grid->currentIndex());
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "3");
  QTest::keyClick(editor, Qt::Key_Return);
  // Only the start of the cell's text is compared, so decimals after the 3 do not matter.
  ASSERT_TRUE(WaitFor(
      [&] { return grid->model()->index(0, MovidetailModel::kQta).data().toString().trimmed().startsWith('3'); },
      "the quantity 3 on the row"));

  const uint32_t line = form->CurrentRow();
  ASSERT_NE(line, 0u);
  // NEXTRIG is read from the record the table stands on, so the table is moved to the grid's
  // current line first.
  form->Logic().Lines().GoTo(line);
  const std::string nextrig = form->Logic().Lines().NEXTRIG();
  LotCodes(form, [&](production::TRACKIN& in) {
    EXPECT_EQ(in.windowTitle().toStdString(), "Q.tà 3 : 0 Codici");
    int typed = 0;
    // A code is confirmed by Return or by F2.
    for (const char* c : {"L-1", "L-2", "L-3", "L-4"}) {
      QTest::keyClicks(in.CodeEdit(), c);
      // Return and F2 alternate: L-1 and L-3 go in by Return, L-2 and L-4 by F2. The expected
      // count stops at 3, the row's quantity, so after L-4 the title is unchanged and the wait
      // ends at once; the checks after the loop are what prove the refusal.
      QTest::keyClick(in.CodeEdit(), typed % 2 == 0 ? Qt::Key_Return : Qt::Key_F2);
      const QString title = QString("Q.tà 3 : %1 Codici").arg(std::min(++typed, 3));
      EXPECT_TRUE(WaitFor([&] { return in.windowTitle() == title; }, "the title \"" + title.toStdString() + "\""));
    }
    EXPECT_EQ(in.windowTitle().toStdString(), "Q.tà 3 : 3 Codici");
    EXPECT_FALSE(in.ButtonEnabled("NUOVO"));
    EXPECT_EQ(in.CodeEdit()->text(), "L-4");  // the fourth stays typed, never stored
  });
  // The codes are already in the table before the document is saved; the same check after F5 shows
  // that saving neither loses nor repeats them.
  EXPECT_EQ(CodesOf(nextrig), (std::vector<std::string>{"L-1", "L-2", "L-3"}));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form closed by F5"));
  EXPECT_TRUE(form.isNull() || !form->isVisible());
  EXPECT_EQ(CodesOf(nextrig), (std::vector<std::string>{"L-1", "L-2", "L-3"}));

  // The lot labels of the stored document: one per piece, each with its code.
  documents::form::MoviformLogic stored;
  documents::MOVIDOC h({}, true, true);
  h.GoTop();
  stored.Open(Params("V", "D", h.RecNo()));
  const auto labels = documents::form::STAMPA_LAB(stored.Lines(), 1, 2);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0][4], "L-1");
  EXPECT_EQ(labels[1][4], "L-2");
  EXPECT_EQ(labels[2][4], "L-3");
}

// The lot labels' first label is picked on the picture of the 32-label
// sheet the program installs for the documents' label choice.
TEST_F(LotCodesTest, TheFirstLotLabelIsPickedOnThe32LabelSheet) {
  ASSERT_TRUE(documents::lists::FirstLabelPickerInstalled());
  bool seen = false;
  // Queued before the picker is called, because PickFirstLabel returns only with the choice made;
  // the lambda runs once the sheet's event loop turns.
  QTimer::singleShot(0, [&seen] {
    auto* sheet = qobject_cast<itemhistory::SELAB32*>(QApplication::activeModalWidget());
    if (sheet == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<itemhistory::SELAB32*>(w); s != nullptr && s->isVisible()) sheet = s;
      }
    }
    if (sheet == nullptr) return;
    seen = true;
    sheet->Label(7)->setFocus();
    QTest::keyClick(sheet->Label(7), Qt::Key_Return);
  });
  const std::optional<int> first = documents::lists::PickFirstLabel(nullptr, 32);
  EXPECT_TRUE(seen);
  // The number returned is the label's own, with no shift: label 7 gives 7.
  EXPECT_EQ(first, 7);
}

TEST_F(LotCodesTest, AnInvoiceLineFromATransportDocumentIsSentBackToIt) {
  AddItem("1", 10, 100);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  {
    documents::GIORMAG g;
    g.GoTop();
    ASSERT_TRUE(g.RLock());
    // A transport document's protocol on the line is what marks it as coming from one. It is
    // right-aligned to 12 characters, and the record is locked for the write.
    g.DPROT("        0007");
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  QPointer<MOVIFORM> form = documents::form::EDITFORM(nullptr, Params("V", "F", recno));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->Grid()->setFocus();
  form->Grid()->setCurrentIndex(form->Grid()->model()->index(0, 0));
  auto* button = form->findChild<QPushButton*>("TCODE");
  // The button stays enabled for such a line: the refusal comes as a warning when the key is
  // pressed, and no window may be left open after it.
  ASSERT_TRUE(button->isEnabled());
  QTest::keyClick(form->Grid(), KeyOf(button));
  EXPECT_TRUE(WaitFor([&] { return !sink_.Texts(rt::RecordingSink::Event::Warning).empty(); }, "the warning box"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Questa è una fattura differita !\rLavorare sulla tracciabilità dal relativo DDT."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QTest::keyClick(form->Grid(), Qt::Key_F4);
  EXPECT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form closed by F4"));
}

TEST_F(LotCodesTest, ADocumentThatMayNotBeEditedOffersNoCodeButton) {
  AddItem("1", 10, 100);
  AddDocument("BVD", "ROSSI SPA", {{"1", 2, 10}});
  documents::GIORMAG lines;
  lines.GoTop();
  // Built directly with editing refused by the last argument, without passing through the form.
  // The QPointer turns null if closing deletes the window, which the final wait allows for.
  QPointer<production::TRACKIN> window = new production::TRACKIN(lines, "AUTO", false);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  for (const char* name : {"NUOVO", "ELIMINA", "NEWALL"}) EXPECT_FALSE(window->ButtonEnabled(name)) << name;
  EXPECT_FALSE(window->CodeEdit()->isEnabled());
  EXPECT_TRUE(window->ButtonEnabled("ABBANDONA"));
  window->CloseWindow();
  EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, "the lot codes window closed"));
}

}  // namespace
