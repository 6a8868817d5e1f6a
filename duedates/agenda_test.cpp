/*
 * Drives the agenda and its memo, recurrence and categories dialogs with key presses, clicks and
 * direct calls, then checks the widgets, the messages and the stored records. Answers to questions
 * are queued in sink_ before the step that asks them, and the messages shown are read back from
 * it. A modal window holds up its caller, so the steps to take inside it are registered beforehand
 * with WhenModal. Most tests pass kToday as today, so the row selected at opening does not depend
 * on the day of the run.
 */
#include "duedates/agenda.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "data/record_write.h"
#include "duedates/agendacat.h"
#include "duedates/core/categories.h"
#include "duedates/core/todo_c.h"
#include "duedates/core/duedates_test_support.h"
#include "duedates/memodlg.h"
#include "duedates/memorico.h"
#include "platform/rt/number.h"
#include "platform/testing/processes.h"
#include "tables/tables_gui_test_support.h"

namespace duedates {
namespace {

using testsupport::D;
using Event = rt::RecordingSink::Event;

// A Sunday, as the window title checked below spells out.
const rt::Date kToday = D(2024, 3, 10);

class AgendaTest : public testsupport::DueDatesTest {
 protected:
  // Adds an entry and returns its record number. The setters are chained with &&, so the first
  // that fails stops the rest and makes the result false.
  uint32_t Entry(std::string_view ok, const rt::Date& date, const char* action, const char* cat = "") {
    return AddDue([&](TODO& t) { return t.OK(ok) && t.DATA(date) && t.AZIONE(action) && t.CAT(cat); });
  }
  // Leaves the separators out, so the expected menus list just the items; the & that marks the
  // shortcut letter stays in the text.
  static std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) out.push_back(a->text().toStdString());
    }
    return out;
  }
  // Compares the whole text, the & included, and gives null when no item has it.
  static QAction* Find(QMenu* menu, const char* text) {
    for (QAction* a : menu->actions()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }
  // Captions in tree order, each parent before its children, so two nodes with the same caption
  // are told apart by their place.
  static std::vector<std::string> Nodes(const QTreeWidget* tree) {
    std::vector<std::string> out;
    // The iterator takes a non-const tree, though nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
      out.push_back((*it)->text(0).toStdString());
    }
    return out;
  }
};

TEST_F(AgendaTest, AnEmptyTableShowsTheRootAloneAndTheMenuForNoRow) {
  AGENDA agenda(nullptr, kToday);
  EXPECT_EQ(Nodes(agenda.Tree()), std::vector<std::string>{"Agenda"});
  // Without open entries there is no "Aperte" node, so INITDATA falls back to the root.
  EXPECT_EQ(agenda.CurrentNode(), "TODO_ROOT");
  EXPECT_EQ(agenda.List()->rowCount(), 0);
  // With no rows the sort returns before it rebuilds anything.
  agenda.SortBy(2);
  EXPECT_EQ(agenda.List()->rowCount(), 0);
  std::unique_ptr<QMenu> menu(agenda.ContextMenu(-1));
  EXPECT_EQ(Texts(menu.get()),
            (std::vector<std::string>{"&Inserisci", "Stam&pa", "&Calendario", "&Aiuto", "Chiu&di agenda"}));
  // No print hook is set in this test, so the item is present but disabled.
  EXPECT_FALSE(Find(menu.get(), "Stam&pa")->isEnabled());
  EXPECT_EQ(agenda.windowTitle().toStdString(), "Agenda e Scadenze" + std::string(14, ' ') + "Domenica 10 Marzo  2024");
}

// The open node is preferred to the root and lists its three entries by date. Sought from 10
// March, the row selected is row 1, 12 March, and not the first one, 1 March.
TEST_F(AgendaTest, OpensOnTheOpenEntriesAtTheWorkingDate) {
  Entry(kOpen, D(2024, 3, 1), "Primo");
  const uint32_t next = Entry(kOpen, D(2024, 3, 12), "Dopo", "Tasse");
  Entry(kOpen, D(2024, 3, 20), "Ultimo");
  Entry(kSettled, D(2024, 2, 1), "Chiuso", "Tasse");
  AGENDA agenda(nullptr, kToday);
  // "Tasse" stands twice because an open and a settled entry share that category.
  EXPECT_EQ(Nodes(agenda.Tree()), (std::vector<std::string>{"Agenda", "Aperte", "Tasse", "Evase", "Tasse"}));
  EXPECT_EQ(agenda.CurrentNode(), "TODO_APERTE");
  ASSERT_EQ(agenda.List()->rowCount(), 3);
  const int row = agenda.SelectedRow();
  ASSERT_EQ(row, 1);
  EXPECT_EQ(agenda.Rows()[row].recno, next);
  // The table has to stand on the record of the selected row, since actions start from there.
  EXPECT_EQ(agenda.Table().RecNo(), next);
  EXPECT_EQ(agenda.List()->item(1, 0)->text().toStdString(), "12/03/24");
  EXPECT_EQ(agenda.List()->item(1, 2)->text().toStdString(), "Dopo");
}

TEST_F(AgendaTest, EachStateHasItsMenu) {
  Entry(kOpen, D(2024, 3, 12), "Aperta");
  Entry(kSettled, D(2024, 3, 13), "Chiusa");
  AGENDA agenda(nullptr, kToday);
  // The root lists both states, so one list gives both menus: row 0 is the open entry of 12 March,
  // row 1 the settled one of 13 March.
  agenda.SelectNode("TODO_ROOT");
  ASSERT_EQ(agenda.List()->rowCount(), 2);
  std::unique_ptr<QMenu> open(agenda.ContextMenu(0));
  EXPECT_EQ(Texts(open.get()), (std::vector<std::string>{"&Inserisci", "&Modifica", "E&vadi", "&Elimina", "Stam&pa",
                                                        "&Saldi", "&Calendario", "&Aiuto", "Chiu&di agenda"}));
  std::unique_ptr<QMenu> settled(agenda.ContextMenu(1));
  EXPECT_EQ(Texts(settled.get()), (std::vector<std::string>{"Recup&era", "&Visualizza", "&Rimuovi", "Esporta &dati",
                                                           "&Calendario", "&Aiuto", "Chiu&di agenda"}));
}

TEST_F(AgendaTest, ShiftF10OpensTheMenuOfTheCurrentEntryAndEscCloses) {
  Entry(kOpen, D(2024, 3, 12), "Prima");
  Entry(kOpen, D(2024, 3, 13), "Seconda");
  AGENDA agenda(nullptr, kToday);
  agenda.SelectNode("TODO_ROOT");
  agenda.show();
  agenda.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&agenda));
  agenda.List()->setFocus();
  agenda.SelectRow(1);
  std::vector<std::string> shown;
  // Queued before the key is sent, because the menu's exec does not return until the menu closes.
  // The timer fires inside that loop, notes the items and closes the menu.
  QTimer::singleShot(0, [&shown] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = Texts(menu);
    menu->close();
  });
  QTest::keyClick(agenda.List(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(shown, (std::vector<std::string>{"&Inserisci", "&Modifica", "E&vadi", "&Elimina", "Stam&pa", "&Saldi",
                                             "&Calendario", "&Aiuto", "Chiu&di agenda"}));
  // The menu was asked for at row 1, and its opening must not move the selection.
  EXPECT_EQ(agenda.SelectedRow(), 1);
  // Esc closes the agenda, from the list as from the tree.
  QTest::keyClick(agenda.List(), Qt::Key_Escape);
  EXPECT_FALSE(agenda.isVisible());
  agenda.show();
  agenda.Tree()->setFocus();
  QTest::keyClick(agenda.Tree(), Qt::Key_Escape);
  EXPECT_FALSE(agenda.isVisible());
}

TEST_F(AgendaTest, InsertTypesANewMemoWhoseCategoryGetsItsNode) {
  AGENDA agenda(nullptr, kToday);
  agenda.show();
  agenda.List()->setFocus();
  sink_.AnswerNext(true);  // list the new category
  // Registered before Insert is pressed, since the steps have to run while the modal window is
  // open.
  auto acted = tables::testsupport::WhenModal<MEMODLG>([](MEMODLG* dialog) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Inserimento scadenza");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("CAZIONE"), "Rinnovo assicurazione");
    dialog->findChild<QComboBox*>("CCBCAT")->setEditText("Assicurazioni");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("C_IMPORTO"), "1.234,5");
    QTest::keyClick(dialog, Qt::Key_F5);
  });
  QTest::keyClick(agenda.List(), Qt::Key_Insert);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(acted));
  ASSERT_EQ(agenda.List()->rowCount(), 1);
  EXPECT_EQ(agenda.List()->item(0, 2)->text().toStdString(), "Rinnovo assicurazione");
  // Typed the Italian way, with a point for thousands and a comma for decimals: "1.234,5" is
  // 1234.5 and is listed with two decimals.
  EXPECT_EQ(agenda.List()->item(0, 3)->text().toStdString(), "1.234,50");
  EXPECT_EQ(agenda.SelectedRow(), 0);
  // The tree held just the root; saving the memo brought in both "Aperte" and the category beneath
  // it.
  EXPECT_EQ(Nodes(agenda.Tree()), (std::vector<std::string>{"Agenda", "Aperte", "Assicurazioni"}));
  // Read through a separate object, so that the stored record is checked and not what the agenda
  // holds.
  TODO check({}, true, true);
  check.GoTop();
  // No date was typed: the new memo is dated the day after kToday, 10 March.
  EXPECT_EQ(check.DATA(), D(2024, 3, 11));
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 1234.5);
}

// "Evadi" opens on the amount, its text selected: an amount typed at once
// is the amount settled (a monthly rent's next month asks it), and the
// planned date stays as it was.
TEST_F(AgendaTest, AnAmountTypedAtOnceInTheSettlementIsTheAmountSettled) {
  // A monthly entry, one month at a time, so that settling it produces a next one.
  AddDue([](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 3, 12)) && t.AZIONE("Affitto") && t.IMPORTO(250) && t.TIPO("1") &&
           t.PERIO("Mesi") && t.MULTI(1);
  });
  AGENDA agenda(nullptr, kToday);
  agenda.SelectNode("TODO_ROOT");
  agenda.show();
  agenda.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&agenda));
  agenda.List()->setFocus();
  agenda.SelectRow(0);
  auto acted = tables::testsupport::WhenModal<MEMODLG>([](MEMODLG*) {
    // Typed into whatever has the focus, without naming a field, because the test is about where
    // the keys go when the window opens.
    QTest::keyClicks(QApplication::focusWidget(), "180");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  });
  agenda.MEMOOK();
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(acted));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  const auto stored = All([](TODO& t) {
    return std::string(t.OK()) + " " + rt::DTOC(t.DATA(), true) + " " + rt::FormatItalian(t.IMPORTO(), 2, true);
  });
  // One record becomes two. The settled one (X) keeps 12 March and 250 in IMPORTO; the new open
  // one (A) falls a month later, 12 April, with the 180 typed.
  EXPECT_EQ(stored, (std::vector<std::string>{"X 12/03/2024 250,00", "A 12/04/2024 180,00"}));
}

// "Modifica scadenza" saved by F5 asks to list a category only when the
// clerk typed one that is truly new: never for the bank receipts' own
// "Ri.Ba.", nor for a listed one, nor for the category the due date came
// with and the clerk left alone.
TEST_F(AgendaTest, SavingADueDateAsksToListOnlyANewCategoryTheClerkTyped) {
  {
    // "Tasse" is the one listed category; the block ends the table object before the dialogs open.
    TODO_C categories;
    ASSERT_EQ(AddCategory(categories, "Tasse"), CategoryResult::kAdded);
  }
  const struct {
    const char* stored;
    const char* typed;  // nullptr: left as it was
    bool asked;
  } cases[] = {
      {"Ri.Ba.", nullptr, false}, {"Ri.Ba.", "Ri.Ba.", false}, {"", "Ri.Ba.", false},
      {"Tasse", nullptr, false},  {"", "Tasse", false},         {"Vecchia", nullptr, false},
      {"", "Affitti", true},      {"Ri.Ba.", "Affitti", true},
  };
  // Just the two rows that type "Affitti" expect a question. "Vecchia" is not listed either, but
  // it came with the entry and was not typed.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " -> " + (c.typed != nullptr ? c.typed : "(left)"));
    sink_.Clear();
    // Each round adds an entry of its own, so its result is read back by record number.
    const uint32_t recno = Entry(kOpen, D(2024, 3, 20), "Incasso", c.stored);
    TODO todo;
    ASSERT_TRUE(todo.GoTo(recno));
    MEMODLG dialog(nullptr, todo, 'M', kToday);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* category = dialog.findChild<QComboBox*>("CCBCAT");
    if (c.typed != nullptr) {
      category->setFocus(Qt::TabFocusReason);
      // Selected first, so that the keys replace the stored category instead of being added to it.
      category->lineEdit()->selectAll();
      QTest::keyClicks(category, c.typed);
    }
    // Answering No keeps "Affitti" out of the list, yet the entry still stores it, as the check on
    // CAT shows.
    if (c.asked) sink_.AnswerNext(false);  // not listed
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 20000));
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << ::testing::PrintToString(asked);
    TODO stored({}, true, true);
    ASSERT_TRUE(stored.GoTo(recno));
    // The field is compared without its trailing blanks.
    EXPECT_EQ(rt::RTrim(stored.CAT()), c.typed != nullptr ? c.typed : c.stored);
  }
  // After all the rounds the list is unchanged: nothing was added without a Yes.
  EXPECT_EQ(CategoryNames(), std::vector<std::string>{"Tasse"});
}

TEST_F(AgendaTest, DeleteRemovesTheRowAndKeepsRowsAndRecordsAligned) {
  Entry(kOpen, D(2024, 3, 11), "Uno");
  Entry(kOpen, D(2024, 3, 12), "Due");
  const uint32_t third = Entry(kOpen, D(2024, 3, 13), "Tre");
  // Today is 12 March here, so the middle entry is selected and Delete removes a row that has
  // neighbours on both sides.
  AGENDA agenda(nullptr, D(2024, 3, 12));
  agenda.show();
  ASSERT_EQ(agenda.SelectedRow(), 1);
  sink_.AnswerNext(true);
  QTest::keyClick(agenda.List(), Qt::Key_Delete);
  ASSERT_EQ(agenda.List()->rowCount(), 2);
  ASSERT_EQ(agenda.Rows().size(), 2u);
  // The third entry has moved from row 2 to row 1. Had rows_ and the list not shrunk together, the
  // table would now stand on another record.
  agenda.SelectRow(1);
  EXPECT_EQ(agenda.Table().RecNo(), third);
  EXPECT_EQ(agenda.List()->item(1, 2)->text().toStdString(), "Tre");
  // Answered No, nothing goes.
  sink_.AnswerNext(false);
  QTest::keyClick(agenda.List(), Qt::Key_Delete);
  EXPECT_EQ(agenda.List()->rowCount(), 2);
}

TEST_F(AgendaTest, SortingByMemoHoldsForOneBuildAndKeepsTheSelection) {
  Entry(kOpen, D(2024, 3, 11), "Zeta");
  const uint32_t alfa = Entry(kOpen, D(2024, 3, 12), "Alfa");
  AGENDA agenda(nullptr, kToday);
  // Opening selects row 0, the entry of 11 March, so "Alfa" at row 1 is chosen by hand to see
  // whether the selection follows it.
  agenda.SelectRow(1);
  agenda.SortBy(2);
  EXPECT_EQ(agenda.List()->item(0, 2)->text().toStdString(), "Alfa");
  // "Alfa" has moved from row 1 to row 0 and is still the selected record.
  EXPECT_EQ(agenda.Rows()[agenda.SelectedRow()].recno, alfa);
  agenda.SortBy(3);  // the amount sorts nothing
  EXPECT_EQ(agenda.List()->item(0, 2)->text().toStdString(), "Alfa");
  // A plain build after the sort is in date order again, with "Zeta" of 11 March first.
  agenda.BUILDLIST();
  EXPECT_EQ(agenda.List()->item(0, 2)->text().toStdString(), "Zeta");
}

TEST_F(AgendaTest, TheEditorRefusesABadTimeOrAmountAndWritesNothing) {
  TODO todo;
  struct Case {
    const char* field;
    const char* text;
    const char* message;
  };
  // Each case spoils one field: an hour past 23, a letter inside a number, and a well-formed date
  // whose day does not exist.
  const Case cases[] = {
      {"CPORA", "25:00", "Ora non valida"},
      {"C_IMPORTO", "12a", "Importo non valido"},
      {"C_DATAFATT", "31/02/24", "Data fattura non valida"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    sink_.Clear();
    MEMODLG dialog(nullptr, todo, 'N', kToday);
    dialog.show();
    dialog.findChild<QLineEdit*>(c.field)->setText(c.text);
    dialog.SALVA();
    // A refused save must leave the window open, so that the typed text can be put right.
    EXPECT_TRUE(dialog.isVisible());
    const auto errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.message), std::string::npos);
    // Closes the refused window without saving before the next case opens its own.
    dialog.done(QDialog::Rejected);
  }
  // The table began empty and still is, so none of the refused saves left a record behind.
  EXPECT_TRUE(All([](TODO& t) { return t.RecNo(); }).empty());
}

// "Modifica" left open while another workstation, a process of its own,
// settles the due date: Salva is refused, the dialog stays and shows the
// due date as it now stands, only to be looked at; Salva then closes it
// with nothing written.
TEST_F(AgendaTest, AnEditOfADueDateSettledElsewhereShowsItSettledAndWritesNothing) {
  const uint32_t recno = AddDue([](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 3, 1)) && t.AZIONE("Incasso") && t.IMPORTO(100);
  });
  TODO todo;
  ASSERT_TRUE(todo.GoTo(recno));
  MEMODLG dialog(nullptr, todo, 'M', kToday);
  dialog.show();
  // An unsaved change that must be lost: 90 is neither stored nor left on screen.
  dialog.findChild<QLineEdit*>("C_IMPORTO")->setText("90");
  // Runs one other process, whose result is 0 when its update was written and 1 otherwise.
  // Expecting {0} makes sure the entry is settled there before Salva is tried here.
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [&](int) {
                                           TODO other;
                                           return other.GoTo(recno) &&
                                                          data::UpdateRecord(other, [&](db::DbServer&) {
                                                            return other.OK(kSettled) &&
                                                                   other.DATA_OK(D(2024, 3, 9)) &&
                                                                   other.IMPORTO(80);
                                                          }) == data::WriteResult::kWritten
                                                      ? 0
                                                      : 1;
                                         }),
            std::vector<int>{0});
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Visualizza scadenza evasa");
  // The field shows the 80 stored by the other process in place of the 90 typed here.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("C_IMPORTO")->text().toStdString(), "80,00");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("CDATAOK")->text().toStdString(), "09/03/2024");
  // The window now just shows the entry, so this call closes it and the stored amount stays 80.
  dialog.SALVA();
  EXPECT_FALSE(dialog.isVisible());
  const auto stored = All([](TODO& t) { return std::string(t.OK()) + " " + rt::FormatItalian(t.IMPORTO(), 2, true); });
  EXPECT_EQ(stored, std::vector<std::string>{"X 80,00"});
}

// The invoice's date of a memo is typed as every date of the program: six
// or eight digits after Tab are the date stored, not refused as no date.
TEST_F(AgendaTest, TheInvoiceDateTypedWholeIsTheDateStored) {
  TODO todo;
  // Six digits are day, month and two-digit year, eight have the full year: 011226 is 1 December
  // 2026, and 29022028 is a leap day, valid because 2028 is a leap year.
  for (const auto& [keys, stored] : {std::pair{"011226", D(2026, 12, 1)}, std::pair{"29022028", D(2028, 2, 29)}}) {
    SCOPED_TRACE(keys);
    sink_.Clear();
    MEMODLG dialog(nullptr, todo, 'N', kToday);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<QLineEdit*>("CAZIONE")->setText("Fattura");
    auto* date = dialog.findChild<QLineEdit*>("C_DATAFATT");
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(date, keys);
    QTest::keyClick(date, Qt::Key_Tab);
    dialog.SALVA();
    EXPECT_FALSE(dialog.isVisible()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    const auto dates = All([](TODO& t) { return t.DATADOC(); });
    ASSERT_FALSE(dates.empty());
    // The record of the first round is still in the table, so the last one is compared.
    EXPECT_EQ(dates.back(), stored);
  }
}

// "Modifica scadenza" opens with the keys in "Prevista"; the clerk clicks
// into the date (its month, or before its first digit), where the keys
// already are, and types the new due date whole: that date is stored by F5,
// or refused in words and nothing stored; Esc stores nothing.
TEST_F(AgendaTest, ADueDateTypedWholeAfterAClickIsStoredOrRefusedInWords) {
  shell::Glob().workingYear = "2024";
  // Cases that leave out the last two members click inside the month and close with F5. An
  // expected 1 March 2024 is the entry's own date and means that nothing was stored; the final
  // case gives a day that does not exist, yet expects no warning because Esc drops it.
  const struct {
    const char* keys;
    rt::Date stored;
    const char* words;  // nullptr: taken
    const char* clickAfter = "01/0";
    Qt::Key close = Qt::Key_F5;
  } cases[] = {
      {"20012027", D(2027, 1, 20), nullptr},
      {"31012027", D(2027, 1, 31), nullptr},
      {"28022027", D(2027, 2, 28), nullptr},
      {"200127", D(2027, 1, 20), nullptr},
      {"30022027", D(2024, 3, 1), "Data non valida: 30/02/2027"},
      {"28028022", D(2024, 3, 1), "Data non valida: 28/02/8022"},
      {"31122026", D(2026, 12, 31), nullptr, ""},
      {"311226", D(2026, 12, 31), nullptr, ""},
      {"20012027", D(2024, 3, 1), nullptr, "01/0", Qt::Key_Escape},
      {"200127", D(2024, 3, 1), nullptr, "01/0", Qt::Key_Escape},
      {"300227", D(2024, 3, 1), nullptr, "01/0", Qt::Key_Escape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sink_.Clear();
    const uint32_t recno = Entry(kOpen, D(2024, 3, 1), "Rinnovo");
    TODO todo;
    ASSERT_TRUE(todo.GoTo(recno));
    MEMODLG dialog(nullptr, todo, 'M', kToday);
    ASSERT_EQ(dialog.windowTitle().toStdString(), "Modifica scadenza");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* date = dialog.findChild<QDateEdit*>("CPDATA");
    // The keys are already in the date when the window opens, so the click below moves the cursor
    // within the field and does not bring the focus to it.
    ASSERT_TRUE(date->hasFocus());
    auto* line = date->findChild<QLineEdit*>();
    // The point is worked out from the width of the text before it plus 2 pixels: "01/0" lands in
    // the month, and an empty text lands before the first digit.
    QTest::mouseClick(line, Qt::LeftButton, {},
                      QPoint(line->fontMetrics().horizontalAdvance(c.clickAfter) + 2, line->height() / 2));
    // With text selected the digits would simply replace it, which is not the case under test.
    ASSERT_FALSE(line->hasSelectedText());
    QTest::keyClicks(date, c.keys);
    QTest::keyClick(QApplication::focusWidget(), c.close);
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 20000));
    // Lets whatever the closing has queued run before the warnings are counted.
    QApplication::processEvents();
    EXPECT_EQ(sink_.Texts(Event::Warning), c.words != nullptr ? std::vector<std::string>{c.words}
                                                                : std::vector<std::string>{});
    TODO stored({}, true, true);
    ASSERT_TRUE(stored.GoTo(recno));
    EXPECT_EQ(stored.DATA(), c.stored);
  }
}

// Choosing a period sets the multiplier to 1, and choosing none sets it to 0 on saving. An empty
// period passed in shows as "Nessuna", with the multiplier disabled.
TEST_F(AgendaTest, TheRecurrenceDialogResetsTheMultiplierWithThePeriod) {
  MEMORICO none(nullptr, "", 0);
  EXPECT_EQ(none.Periods()->currentText().toStdString(), "Nessuna");
  EXPECT_FALSE(none.Multiplier()->isEnabled());
  none.Periods()->setCurrentIndex(none.Periods()->findText("Mesi"));
  // Called by hand, because the period is set from code and not picked in the list.
  none.LISTBOXSELECT();
  EXPECT_EQ(none.Multiplier()->text().toStdString(), "1");
  none.Multiplier()->setText("3");
  none.SALVA();
  EXPECT_TRUE(none.LOK());
  EXPECT_EQ(none.CPERIO(), "Mesi");
  EXPECT_EQ(none.NMULTI(), 3);

  MEMORICO stored(nullptr, "Settimane", 2);
  EXPECT_EQ(stored.Periods()->currentText().toStdString(), "Settimane");
  EXPECT_EQ(stored.Multiplier()->text().toStdString(), "2");
  // Index 0 is the entry for no period: after saving, the stored "Settimane" and 2 have become an
  // empty period and 0.
  stored.Periods()->setCurrentIndex(0);
  stored.LISTBOXSELECT();
  stored.SALVA();
  EXPECT_EQ(stored.CPERIO(), "");
  EXPECT_EQ(stored.NMULTI(), 0);

  MEMORICO abandoned(nullptr, "Anni", 1);
  // The multiplier is left empty to show that ABBANDONA closes all the same, with LOK false.
  abandoned.Multiplier()->clear();
  abandoned.ABBANDONA();
  EXPECT_FALSE(abandoned.LOK());
}

// Return saves from the period and from the multiplier alike, but on the Abbandona button it runs
// that button and the result is Rejected.
TEST_F(AgendaTest, ReturnConfirmsTheRecurrenceDialogUnlessOnAbandon) {
  MEMORICO period(nullptr, "", 0);
  period.show();
  period.Periods()->setCurrentIndex(period.Periods()->findText("Mesi"));
  period.LISTBOXSELECT();
  QTest::keyClick(period.Periods(), Qt::Key_Return);
  EXPECT_TRUE(period.LOK());
  EXPECT_EQ(period.result(), QDialog::Accepted);
  EXPECT_EQ(period.CPERIO(), "Mesi");
  EXPECT_EQ(period.NMULTI(), 1);

  MEMORICO multiplier(nullptr, "Settimane", 2);
  multiplier.show();
  // Selected first, so that 12 replaces the stored 2 instead of being added to it.
  multiplier.Multiplier()->selectAll();
  QTest::keyClicks(multiplier.Multiplier(), "12");
  QTest::keyClick(multiplier.Multiplier(), Qt::Key_Return);
  EXPECT_TRUE(multiplier.LOK());
  EXPECT_FALSE(multiplier.isVisible());
  EXPECT_EQ(multiplier.NMULTI(), 12);

  MEMORICO abandoned(nullptr, "Anni", 1);
  abandoned.show();
  abandoned.activateWindow();
  // The button must really have the focus for this case, so the window is waited for until it is
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&abandoned));
  auto* abbandona = abandoned.findChild<QPushButton*>("ABBANDONA");
  abbandona->setFocus();
  QTest::keyClick(abbandona, Qt::Key_Return);
  EXPECT_FALSE(abandoned.LOK());
  EXPECT_EQ(abandoned.result(), QDialog::Rejected);
}

// The delete button follows the list: disabled while it is empty, enabled after the first
// category, disabled again once that one is deleted.
TEST_F(AgendaTest, TheCategoriesWindowAddsOnceAndDisablesDeleteWhenEmpty) {
  AGENDACAT window(nullptr);
  EXPECT_FALSE(window.DeleteButton()->isEnabled());
  window.Edit()->setText("Tasse");
  window.SALVA();
  EXPECT_EQ(window.List()->count(), 1);
  EXPECT_TRUE(window.DeleteButton()->isEnabled());
  // The field is emptied after a successful save, so the same name has to be typed again to try
  // the duplicate.
  EXPECT_TRUE(window.Edit()->text().isEmpty());
  window.Edit()->setText("Tasse");
  window.SALVA();
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Categoria già inserita !"});
  // ELIMINA works on the current row, so one is chosen, and the Yes it needs is queued beforehand.
  window.List()->setCurrentRow(0);
  sink_.AnswerNext(true);
  window.ELIMINA();
  EXPECT_EQ(window.List()->count(), 0);
  EXPECT_FALSE(window.DeleteButton()->isEnabled());
}

}  // namespace
}  // namespace duedates
