// What every code-table window inherits from the list and detail bases, and
// the refusals of their dialogs: keys and their tooltips, Esc as abandon,
// targets not built yet said so, captions and fields wide enough, the focus
// on the first field, a refused save naming its field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "tables/aliiva.h"
#include "tables/banc.h"
#include "tables/causali.h"
#include "tables/codmt.h"
#include "tables/pagamenti.h"
#include "tables/tables_env.h"
#include "tables/tables_gui_test_support.h"
#include "ui/form_look.h"
#include "ui/help_display.h"

namespace tables {
namespace code_windows_test {

using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

class CodeWindowsTest : public testsupport::CodeTablesTest {
 protected:
  void SetUp() override {
    CodeTablesTest::SetUp();
    ui::SetHelpDisplay({});
    SetTablesEnv({});
  }
  // Shows `dialog` and waits until it has the focus.
  static void Activate(QWidget& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(WaitFor([&] { return dialog.isAncestorOf(QApplication::focusWidget()); }, "the focus in the dialog"));
  }
  // F5 in the dialog's focused field, then the queued save: stored (the
  // dialog closes) or refused (an error shown).
  void PressF5(QWidget& dialog) {
    const size_t errors = sink_.Texts(Event::Error).size();
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog, Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible() || sink_.Texts(Event::Error).size() > errors; },
                        "the save done or refused"));
  }
};

TEST_F(CodeWindowsTest, EveryListTakesItsKeysNamesThemAndClosesWithEsc) {
  const std::vector<std::pair<const char*, std::function<ui::ListWindow*()>>> windows = {
      {"ALIIVA", [] { return new ALIIVA; }},
      {"PAGAMENTI", [] { return new PAGAMENTI; }},
      {"BANC", [] { return new BANC; }},
      {"CODMT", [] { return new CODMT(std::make_unique<CODMERC>(), "M"); }},
      {"CAUSALI", [] { return new CAUSALI; }},
  };
  for (const auto& [name, make] : windows) {
    SCOPED_TRACE(name);
    QMdiArea area;
    area.resize(1100, 600);
    area.show();
    ui::ListWindow* window = make();
    window->ShowInArea(&area);
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    const std::vector<int> held = window->Keys().Held();
    for (const int key : {1, 4}) EXPECT_NE(std::find(held.begin(), held.end(), key), held.end()) << key;
    EXPECT_EQ(window->Button("ABBANDONA")->toolTip(), "F4 - Abbandona");
    EXPECT_EQ(window->Button("AIUTO")->toolTip(), "non ancora disponibile");
    EXPECT_FALSE(window->ButtonEnabled("AIUTO"));
    if (window->Button("STAMPA") != nullptr) {
      EXPECT_EQ(window->Button("STAMPA")->toolTip(), "F7 - Stampa tabella");
    }
    if (window->Button("NUOVO") != nullptr) {
      EXPECT_EQ(window->Button("NUOVO")->toolTip().left(5), "F2 - ");
    }
    // No Alt accelerator of a window can collide with the main menu's.
    for (QWidget* w : window->findChildren<QWidget*>()) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
    EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));  // the focus starts inside the window
    // The caption is never cut in the title bar.
    EXPECT_GE(area.subWindowList().front()->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Escape);
    // Esc's operation runs queued and the window goes by a deferred delete.
    EXPECT_TRUE(QTest::qWaitFor([&area] { return area.subWindowList().isEmpty(); }, 20000));
  }
}

TEST_F(CodeWindowsTest, ThePaymentDialogNamesAnEmptyDescriptionAndAGapInTheInstalments) {
  PAGAMEN table;
  PAGAMENTIFORM form(nullptr, table, "S", "F");
  Activate(form);
  EXPECT_TRUE(form.CPAGAMENTO()->hasFocus());
  PressF5(form);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Il campo \"Pagamento\" non può essere vuoto !");
  EXPECT_TRUE(form.CPAGAMENTO()->hasFocus());
  QTest::keyClicks(form.CPAGAMENTO(), "RATE 30 90");
  QTest::keyClicks(form.CS(1), "30");
  QTest::keyClicks(form.CS(3), "90");
  QTest::keyClick(form.CS(3), Qt::Key_Return);  // Enter saves
  EXPECT_TRUE(WaitFor([&] { return form.CS(2)->hasFocus(); }, "the focus on the missing instalment"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.CS(2)->hasFocus());
  table.GoTop();
  EXPECT_TRUE(table.Eof());  // nothing stored
  QTest::keyClick(form.CS(2), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }, "the dialog closed by Esc"));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(CodeWindowsTest, ANewBankNeedsItsNameTakesDigitsInAbiAndShowsItsBicWhole) {
  BANKT table;
  BANCFORM card(nullptr, table, 0, false);
  Activate(card);
  // 11 capitals of the BIC fit in its box (it once showed 3).
  QLineEdit* bic = card.Edit("CBIC");
  EXPECT_GE(bic->width(), ui::FieldWidthFor(*bic, 11));
  QTest::keyClicks(card.Edit("CABI"), "05a4x28");
  EXPECT_EQ(card.Edit("CABI")->text(), "05428");
  // The chart of accounts is not there yet: its button says so.
  auto* pick = card.findChild<QPushButton*>("SELCONTO");
  EXPECT_FALSE(pick->isEnabled());
  EXPECT_EQ(pick->toolTip(), "non ancora disponibile");
  card.Edit("CDES")->clear();
  card.Edit("CABI")->setFocus();
  PressF5(card);
  EXPECT_TRUE(card.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Il campo \"Banca\" non può essere vuoto !");
  EXPECT_TRUE(card.Edit("CDES")->hasFocus());
  table.GoTop();
  EXPECT_TRUE(table.Eof());
  QTest::keyClicks(card.Edit("CDES"), "banca nuova");
  PressF5(card);
  EXPECT_FALSE(card.isVisible());
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty() ||
              sink_.Texts(Event::Warning).back().find("Piano dei Conti") == std::string::npos);
}

TEST_F(CodeWindowsTest, AReasonNeedsItsDescription) {
  CAUSALTR table;
  CAUSALIFORM form(nullptr, table, 0);
  Activate(form);
  EXPECT_TRUE(form.Description()->hasFocus());
  PressF5(form);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Il campo \"Descrizione\" non può essere vuoto !");
  table.GoTop();
  EXPECT_TRUE(table.Eof());
}

TEST_F(CodeWindowsTest, TheCategoryDialogHasItsLabelFocusAndWholeCaption) {
  CODMERC table;
  CODMTFORM form(nullptr, table, "M", "S", {}, {});
  Activate(form);
  EXPECT_TRUE(form.CodeEdit()->hasFocus());
  auto* label = form.findChild<QLabel*>("FTCOD_MT");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), form.CodeEdit());
  EXPECT_GE(form.width(), form.fontMetrics().horizontalAdvance("Dettaglio Categoria Merceologica"));
  EXPECT_GE(form.CodeEdit()->width(), ui::FieldWidthFor(*form.CodeEdit(), 25));
}

}  // namespace code_windows_test
}  // namespace tables
