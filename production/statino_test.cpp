#include "production/statino.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "base/globals.h"
#include "items/core/items.h"
#include "items/logic/item_card_logic.h"
#include "plant/job_test_support.h"
#include "plant/commpa_v.h"
#include "plant/dist_v.h"
#include "plant/maccop.h"
#include "plant/statin.h"
#include "platform/db/storage_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "production/core/bom_nodes.h"
#include "production/core/bom_test_support.h"
#include "production/core/charges.h"
#include "records/documents_test_support.h"
#include "ui/combo_popup_keys.h"
#include "ui/vantissle.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;
const std::string kSheetJob = "24         1";

class StatinoTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"STATIN", "STDETT", "ADDLAV", "COMMPA", "COMMPA_V", "COMMVO", "MACCOP", "MACCUT", "NPRO", "LOCK"});
    plant::testsupport::MakeJobOrders(folders_, {kSheetJob, "24         2", "24         9"});
    shell::Glob().settings.oraSt = 20;
    shell::Glob().operatorName = "Io";
    ForgetOvertimePercent();
    // One processing step of the job order: turning the shaft.
    plant::COMMPA_V nodes;
    ASSERT_TRUE(nodes.Append());
    nodes.CODICE(rt::PadR(kSheetJob, 20));
    nodes.TIPO("P");
    nodes.ORDL("1");
    nodes.DESCRIZ("TORNITURA");
    nodes.OGGETTO("ALBERO");
    nodes.H(true);
    nodes.OREST(1.5);
    nodes.OPERATORE("MARIO");
    ASSERT_TRUE(nodes.Commit());
    nodes.Unlock();
  }

  // What python3-dbfread reads of a table of the year.
  std::string Read(const std::string& file) {
    const auto r = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for rec in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    print(sorted(rec.items()))
)PY", folders_.year + file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }

  static void Show(QWidget* w) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }

  // The row editor of the window's sheet, shown: `act` types into it, its
  // save button saves it; the window then recomputes as after its own editor.
  static void AddRow(STATINO& w, const std::function<void(STATVOCI*)>& act) {
    plant::STATIN header({}, true, true);
    header.SetOrder("DOC");
    ASSERT_TRUE(header.Seek(db::Value(w.Numdoc())));
    STATVOCI editor(&w, kSheetJob, w.Numdoc(), header.DATAPROT(), rt::RTrim(header.RESPON()), 0);
    Show(&editor);
    act(&editor);
    editor.Button("SALVA")->click();
    EXPECT_TRUE(QTest::qWaitFor([&editor] { return !editor.isVisible(); }, 20000));
    w.RICALCOLA(true);
  }

  // A new sheet of "ROSSI", stored by F5 and left open.
  static void StoreNewSheet(STATINO& w) {
    Show(&w);
    Type(w.CRESP(), "ROSSI");
    Press(&w, Qt::Key_F5);
    ASSERT_EQ(w.Mode(), 3);
  }

  // A key of the window, whose operation runs queued.
  static void Press(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }

  static void Type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
  }
};

// A typed number held by another sheet is refused and nothing is stored;
// so is a sheet when the counter gives no number.
TEST_F(StatinoTest, ANumberInUseOrNoNumberStoresNoHeader) {
  {
    STATINO none(kSheetJob, "");
    Show(&none);
    Type(none.CRESP(), "ROSSI");
    Press(&none, Qt::Key_F5);  // no counter "14" at all
    EXPECT_EQ(none.Mode(), 0);
    EXPECT_EQ(Read("statin.tdz"), "");
    EXPECT_FALSE(sink_.Texts(Event::Error).empty());
    none.ABBANDONA();
  }
  MakeCounters(12);
  plant::STATIN t;
  ASSERT_EQ(SaveNewSheet(t, {"24         9", "5", rt::Date::FromYmd(2024, 3, 1), "BIANCHI"}).result,
            SheetSave::kWritten);
  const std::string before = Read("statin.tdz");
  sink_.Clear();
  STATINO w(kSheetJob, "");
  Show(&w);
  Type(w.CNUMDOC(), "5");
  Type(w.CRESP(), "ROSSI");
  Press(&w, Qt::Key_F5);
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Lo statino n° 5 esiste già !"});
  EXPECT_EQ(w.Mode(), 0);
  EXPECT_EQ(Read("statin.tdz"), before);
  EXPECT_FALSE(w.ButtonEnabled("RIMUOVI"));  // a new sheet has nothing to remove
  w.ABBANDONA();
}

// A new sheet opens with the focus in its "n°", shown alone or in its
// modal frame: the keys typed at once are its number.
TEST_F(StatinoTest, ANewSheetOpensWithTheKeysInItsNumber) {
  {
    STATINO w(kSheetJob, "");
    Show(&w);
    ASSERT_TRUE(w.CNUMDOC()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "15");
    EXPECT_EQ(w.CNUMDOC()->text(), "15");
    w.ABBANDONA();
  }
  QPointer<STATINO> framed;
  QTimer::singleShot(0, [&framed] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* w = top->findChild<STATINO*>(); w != nullptr && top->isVisible()) framed = w;
    }
    if (framed) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(framed->window()));
    }
    if (framed && framed->CNUMDOC()->hasFocus()) QTest::keyClicks(QApplication::focusWidget(), "16");
    EXPECT_TRUE(framed && framed->CNUMDOC()->text() == "16");
    if (framed) framed->ABBANDONA();
  });
  OpenWorkSheet(nullptr, kSheetJob, "", nullptr);
}

// The sheet's date is typed as every date of the program: entered by Tab,
// six or eight digits with or without separators are one date, stored as
// typed; a date that does not exist is refused in words as the box is left.
TEST_F(StatinoTest, TheSheetsDateTakesAWholeDateTypedAfterTab) {
  MakeCounters(12);
  const struct {
    const char* keys;
    rt::Date stored;  // empty: refused on Tab
  } cases[] = {{"011226", rt::Date::FromYmd(2026, 12, 1)},
               {"29022028", rt::Date::FromYmd(2028, 2, 29)},
               {"1/2/27", rt::Date::FromYmd(2027, 2, 1)},
               {"31022027", rt::Date()}};
  int number = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sink_.Clear();
    const std::string numdoc = std::to_string(++number);
    STATINO w(kSheetJob, "");
    Show(&w);
    QTest::keyClicks(w.CNUMDOC(), QString::fromStdString(numdoc));
    QTest::keyClick(w.CNUMDOC(), Qt::Key_Tab);
    ASSERT_TRUE(w.CDATA()->hasFocus());
    QTest::keyClicks(w.CDATA(), c.keys);
    QTest::keyClick(w.CDATA(), Qt::Key_Tab);
    if (c.stored.IsEmpty()) {
      EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{std::string("Data non valida: 31/02/2027")});
      EXPECT_TRUE(w.CDATA()->hasFocus()) << "the refused date is left to mend";
      w.ABBANDONA();
      continue;
    }
    Type(w.CRESP(), "ROSSI");
    Press(&w, Qt::Key_F5);
    plant::STATIN header({}, true, true);
    header.SetOrder("DOC");
    ASSERT_TRUE(header.Seek(db::Value(rt::PadL(numdoc, 12))) && !header.Eof())
        << ::testing::PrintToString(sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    EXPECT_EQ(header.DATAPROT(), c.stored);
    w.ABBANDONA();
  }
}

// A sheet with two rows entered by keys, closed, reopened: the rows, the
// totals and the header on disk agree.
TEST_F(StatinoTest, TwoRowsEnteredByKeysAreThereWhenTheSheetIsReopened) {
  MakeCounters(12);
  std::string numdoc;
  {
    STATINO w(kSheetJob, "");
    Show(&w);
    Type(w.CRESP(), "ROSSI");
    Press(&w, Qt::Key_F5);  // the new sheet is stored and stays open
    ASSERT_EQ(w.Mode(), 3);
    AddRow(w, [](STATVOCI* e) {
      e->CBOGGETTO()->setFocus();
      QTest::keyClick(e->CBOGGETTO(), Qt::Key_Down);
      e->CBLAVORAZIONE()->setFocus();
      QTest::keyClick(e->CBLAVORAZIONE(), Qt::Key_Down);
      EXPECT_EQ(e->CB_OPERATORE()->currentText(), "MARIO");
      Type(e->CORE(), "2");
      e->CMINUTI()->setFocus();
      e->CMINUTI()->selectAll();
      QTest::keyClicks(e->CMINUTI(), "30");
    });
    AddRow(w, [](STATVOCI* e) {
      QTest::keyClick(e->RBSPESE(), Qt::Key_Space);
      Type(e->CSPESE(), "TRASFERTA");
      e->CQTA()->setFocus();
      e->CQTA()->selectAll();
      QTest::keyClicks(e->CQTA(), "2");
      QTest::keyClick(e->CQTA(), Qt::Key_Tab);
      e->CCOSTO()->selectAll();
      QTest::keyClicks(e->CCOSTO(), "15");
      QTest::keyClick(e->CCOSTO(), Qt::Key_Tab);
    });
    EXPECT_EQ(w.TOTORE()->text(), "2:30");
    numdoc = w.Numdoc();
    EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
    Press(&w, Qt::Key_F4);
  }
  STATINO again(kSheetJob, numdoc);
  EXPECT_TRUE(again.HoldsLock());
  EXPECT_EQ(again.Rows().CountLive(), 2u);
  EXPECT_EQ(again.TOTORE()->text(), "2:30");
  // 2:30 at 1.5 standard hours and 20 an hour, and 2 x 15 of expenses.
  EXPECT_EQ(again.TOTCOSTO()->text(), "105,00");
  EXPECT_TRUE(again.ButtonEnabled("RIMUOVI"));
  const std::string rows = Read("stdett.tdz");
  EXPECT_NE(rows.find("'LAVORAZ', 'TORNITURA'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'ORE', '        2:30'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'SPESE', 'TRASFERTA'"), std::string::npos) << rows;
  const std::string header = Read("statin.tdz");
  EXPECT_NE(header.find("'COSTO', 105.0"), std::string::npos) << header;
  EXPECT_NE(header.find("'ORE', 3.75"), std::string::npos) << header;
  again.ABBANDONA();
}

// The minutes box holds "00" once the hours are left: the minutes typed
// next replace it whether the box is reached by the mouse or by Tab, and
// the row stores and charges the time typed (1:30 at 1.5 standard hours
// and 20 an hour).
TEST_F(StatinoTest, MinutesTypedAfterAClickOrATabAreTheTimeStored) {
  MakeCounters(12);
  struct Road {
    const char* what;
    bool click;
  };
  for (const Road road : {Road{"by the mouse", true}, Road{"by Tab", false}}) {
    SCOPED_TRACE(road.what);
    STATINO w(kSheetJob, "");
    ASSERT_NO_FATAL_FAILURE(StoreNewSheet(w));
    uint32_t recno = 0;
    {
      plant::STATIN header({}, true, true);
      header.SetOrder("DOC");
      ASSERT_TRUE(header.Seek(db::Value(w.Numdoc())));
      STATVOCI editor(&w, kSheetJob, w.Numdoc(), header.DATAPROT(), rt::RTrim(header.RESPON()), 0);
      Show(&editor);
      ASSERT_TRUE(QTest::qWaitFor([&editor] {
        return QApplication::focusWidget() != nullptr && editor.isAncestorOf(QApplication::focusWidget());
      }));
      editor.CBOGGETTO()->setFocus();
      QTest::keyClick(editor.CBOGGETTO(), Qt::Key_Down);
      editor.CBLAVORAZIONE()->setFocus();
      QTest::keyClick(editor.CBLAVORAZIONE(), Qt::Key_Down);
      ASSERT_EQ(editor.CBLAVORAZIONE()->currentText(), "TORNITURA");
      QTest::mouseClick(editor.CORE(), Qt::LeftButton);
      QTest::keyClicks(editor.CORE(), "1");
      if (road.click) {
        QTest::mouseClick(editor.CMINUTI(), Qt::LeftButton);
      } else {
        QTest::keyClick(editor.CORE(), Qt::Key_Tab);
      }
      ASSERT_EQ(QApplication::focusWidget(), editor.CMINUTI());
      EXPECT_EQ(editor.CMINUTI()->text(), "00");
      QTest::keyClicks(editor.CMINUTI(), "30");
      EXPECT_EQ(editor.CMINUTI()->text(), "30");
      QTest::keyClick(editor.CMINUTI(), Qt::Key_F5);
      ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor.isVisible(); }, 20000));
      EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
      recno = editor.SavedRecno();
    }
    w.RICALCOLA(true);
    w.ABBANDONA();
    plant::STDETT row({}, true, true);
    ASSERT_TRUE(row.GoTo(recno));
    EXPECT_EQ(rt::AllTrim(row.ORE()), "1:30");
    plant::STATIN header({}, true, true);
    header.SetOrder("DOC");
    ASSERT_TRUE(header.Seek(db::Value(w.Numdoc())));
    EXPECT_DOUBLE_EQ(header.COSTO(), 45);
  }
}

// A step of the job order's bill that was never given standard hours (put
// in by the picker without opening its detail): the row proposes them from
// the bill, one hour a piece for a step of one hour, and saves.
TEST_F(StatinoTest, AStepWithoutStandardHoursProposesItsHoursFromTheBill) {
  {
    plant::COMMPA_V nodes;
    ASSERT_TRUE(nodes.Append());
    nodes.CODICE(rt::PadR(kSheetJob, 20));
    nodes.COMPON("9001");
    nodes.TIPO("P");
    nodes.ORDL("2");
    nodes.DESCRIZ("TAGLIO LASER");
    nodes.OGGETTO("STAFFA");
    nodes.UM("H");
    nodes.QTA(1);
    nodes.QTAL(5);
    ASSERT_TRUE(nodes.Commit());
    nodes.Unlock();
  }
  MakeCounters(12);
  STATINO w(kSheetJob, "");
  Show(&w);
  Type(w.CRESP(), "ROSSI");
  Press(&w, Qt::Key_F5);
  ASSERT_EQ(w.Mode(), 3);
  const auto choose = [](QComboBox* box, const QString& text) {
    box->setFocus();
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), text);
  };
  AddRow(w, [&choose](STATVOCI* e) {
    choose(e->CBOGGETTO(), "STAFFA");
    choose(e->CBLAVORAZIONE(), "TAGLIO LASER");
    EXPECT_EQ(std::get<double>(e->COREST()->Value()), 1);
    EXPECT_EQ(std::get<double>(e->CCOSTO()->Value()), 20);
    e->CQTA()->setFocus();
    e->CQTA()->selectAll();
    QTest::keyClicks(e->CQTA(), "5");
    QTest::keyClick(e->CQTA(), Qt::Key_Tab);
  });
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  const std::string rows = Read("stdett.tdz");
  EXPECT_NE(rows.find("'LAVORAZ', 'TAGLIO LASER'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'OREST', 1.0"), std::string::npos) << rows;
  w.ABBANDONA();
}

// Return on a labour row typed as far as its step (a step worked by hand
// and measured in time) stores nothing: it moves on to the operator, then
// to the time; pressed there with it still missing it says what is missing.
// The row whole, Return stores it.
TEST_F(StatinoTest, ReturnOnALabourRowGoesToWhatItLacksAndStoresItOnlyWhole) {
  {
    plant::COMMPA_V nodes;
    ASSERT_TRUE(nodes.Append());
    nodes.CODICE(rt::PadR(kSheetJob, 20));
    nodes.TIPO("P");
    nodes.ORDL("2");
    nodes.DESCRIZ("FRESATURA");
    nodes.OGGETTO("ALBERO");
    nodes.H(true);
    nodes.OREST(1);
    ASSERT_TRUE(nodes.Commit());
    nodes.Unlock();
    plant::MACCOP people;
    ASSERT_TRUE(people.Append());
    people.NOME("LUIGI");
    ASSERT_TRUE(people.Commit());
    people.Unlock();
  }
  MakeCounters(12);
  STATINO w(kSheetJob, "");
  Show(&w);
  Type(w.CRESP(), "ROSSI");
  Press(&w, Qt::Key_F5);
  ASSERT_EQ(w.Mode(), 3);
  plant::STATIN header({}, true, true);
  header.SetOrder("DOC");
  ASSERT_TRUE(header.Seek(db::Value(w.Numdoc())));
  STATVOCI editor(&w, kSheetJob, w.Numdoc(), header.DATAPROT(), rt::RTrim(header.RESPON()), 0);
  Show(&editor);
  const auto choose = [](QComboBox* box, const QString& text) {
    box->setFocus();
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
  };
  ASSERT_NO_FATAL_FAILURE(choose(editor.CBOGGETTO(), "ALBERO"));
  ASSERT_NO_FATAL_FAILURE(choose(editor.CBLAVORAZIONE(), "FRESATURA"));
  ASSERT_EQ(editor.CB_OPERATORE()->currentText().toStdString(), kNoChoice);

  QTest::keyClick(editor.CBLAVORAZIONE(), Qt::Key_Return);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.focusWidget(), editor.CB_OPERATORE());
  QTest::keyClick(editor.CB_OPERATORE(), Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Indicare l'operatore della lavorazione !"});
  EXPECT_EQ(Read("stdett.tdz"), "") << "nothing stored";

  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(choose(editor.CB_OPERATORE(), "LUIGI"));
  QTest::keyClick(editor.CB_OPERATORE(), Qt::Key_Return);
  EXPECT_EQ(editor.focusWidget(), editor.CORE());
  QTest::keyClick(editor.CORE(), Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Indicare il \"Tempo impiegato\" della lavorazione !"});
  EXPECT_EQ(Read("stdett.tdz"), "");

  sink_.Clear();
  QTest::keyClicks(editor.CORE(), "2");
  QTest::keyClick(editor.CORE(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor.isVisible(); }, 20000));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  const std::string rows = Read("stdett.tdz");
  EXPECT_NE(rows.find("'LAVORAZ', 'FRESATURA'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'OPER', 'LUIGI'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'ORE', '        2:00'"), std::string::npos) << rows;
  w.ABBANDONA();
}

// F5 in the row editor on the roads a row takes: a time of 0:00 typed out
// charges nothing and is refused; a row on a machine with its time and no
// operator, and a step measured in pieces with its quantity only, are
// stored; an expense at a cost of 0 is refused in words. Nothing refused
// reaches the disk.
TEST_F(StatinoTest, F5StoresARowThatChargesSomethingAndRefusesOneThatDoesNot) {
  {
    // A step measured in pieces beside the timed one, and a machine.
    plant::COMMPA_V nodes;
    ASSERT_TRUE(nodes.Append() && nodes.CODICE(rt::PadR(kSheetJob, 20)) && nodes.TIPO("P") && nodes.ORDL("2") &&
                nodes.DESCRIZ("TAGLIO") && nodes.OGGETTO("ALBERO") && nodes.H(false) && nodes.OREST(1) &&
                nodes.Commit());
    nodes.Unlock();
    plant::MACCUT machines;
    ASSERT_TRUE(machines.Append() && machines.DESCRIZ("TORNIO") && machines.MU("M") && machines.Commit());
    machines.Unlock();
  }
  MakeCounters(12);
  STATINO w(kSheetJob, "");
  ASSERT_NO_FATAL_FAILURE(StoreNewSheet(w));
  const auto choose = [](QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
  };
  const auto typeOver = [](QWidget* field, const char* text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  };
  const auto step = [&](const char* name) {
    return [&choose, name](STATVOCI* e) {
      choose(e->CBOGGETTO(), "ALBERO");
      choose(e->CBLAVORAZIONE(), name);
    };
  };
  const struct {
    const char* what;
    std::function<void(STATVOCI*)> act;
    const char* refusal;  // nullptr: stored
    const char* stored;   // a field of the row stored
  } cases[] = {
      {"a time of 0:00 typed out",
       [&](STATVOCI* e) {
         step("TORNITURA")(e);
         typeOver(e->CORE(), "0");
         typeOver(e->CMINUTI(), "00");
       },
       "Indicare il \"Tempo impiegato\" della lavorazione !", nullptr},
      {"on a machine, no operator, its time",
       [&](STATVOCI* e) {
         step("TORNITURA")(e);
         choose(e->CB_OPERATORE(), kNoChoice);
         choose(e->CB_MACCHINA(), "TORNIO");
         typeOver(e->CORE(), "1");
       },
       nullptr, "'MACCH', 'TORNIO'"},
      {"in pieces, its quantity only",
       [&](STATVOCI* e) {
         step("TAGLIO")(e);
         ASSERT_TRUE(e->CQTA()->isEnabled());
         typeOver(e->CQTA(), "3");
       },
       nullptr, "'QTA', 3.0"},
      {"an expense at a cost of 0",
       [&](STATVOCI* e) {
         QTest::keyClick(e->RBSPESE(), Qt::Key_Space);
         Type(e->CSPESE(), "TRASFERTA");
         typeOver(e->CQTA(), "2");
         typeOver(e->CCOSTO(), "0");
       },
       "Il campo \"€\" (costo della spesa) non può essere 0 !", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink_.Clear();
    const std::string before = Read("stdett.tdz");
    plant::STATIN header({}, true, true);
    header.SetOrder("DOC");
    ASSERT_TRUE(header.Seek(db::Value(w.Numdoc())));
    STATVOCI editor(&w, kSheetJob, w.Numdoc(), header.DATAPROT(), rt::RTrim(header.RESPON()), 0);
    Show(&editor);
    // The sheet just stored may take the keys back a moment after the
    // editor shows: the keys wait for the editor.
    ASSERT_TRUE(QTest::qWaitFor([&editor] {
      return QApplication::focusWidget() != nullptr && editor.isAncestorOf(QApplication::focusWidget());
    }));
    ASSERT_NO_FATAL_FAILURE(c.act(&editor));
    QTest::keyClick(editor.focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    if (c.refusal != nullptr) {
      EXPECT_TRUE(editor.isVisible());
      EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{c.refusal});
      EXPECT_EQ(Read("stdett.tdz"), before) << "nothing stored";
      editor.reject();
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor([&editor] { return !editor.isVisible(); }, 20000));
    EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
    const std::string rows = Read("stdett.tdz");
    EXPECT_NE(rows, before);
    EXPECT_NE(rows.find(c.stored), std::string::npos) << rows;
  }
  w.ABBANDONA();
}

// A step made on its item card, as a clerk makes it, is measured in pieces
// (no hours flag). In a product's bill, the product in a job order, its row
// typed by keys in the editor that the sheet's F2 opens is stored only when
// it charges something: Return with nothing, and Return or F5 with the
// operator only, move on to the quantity and, there, say it is missing;
// with a time Return stores it.
TEST_F(StatinoTest, AStepMadeOnItsCardIsStoredOnlyWithWhatItCharges) {
  MakeYear({"ITEMS", "DIST", "DIST_V", "IVA", "EXTCOM"});
  MakeCounters(12);
  ui::InstallComboPopupKeys();
  const std::string job = "24         2";
  {
    plant::MACCOP people;
    ASSERT_TRUE(people.Append() && people.NOME("LUIGI") && people.Commit());
    people.Unlock();
    items::ItemCardLogic card(items::kKindService, 0, 0, "");
    card.StartNew();
    items::ItemCardValues v = card.Values();
    v.descriz = "SALDATURA";
    v.valorM = 30;
    ASSERT_EQ(card.SALVA(v), items::CardSave::kWritten);
    items::ITEMS it;
    ASSERT_TRUE(it.Append() && it.CODICE("3001") && it.TIPO(items::kKindProduct) && it.DESCRIZ("STAFFA") &&
                it.Commit());
    it.Unlock();
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(card.StoredCode(), 20))));
    plant::DIST_V bill;
    ASSERT_TRUE(AddNode(bill, {"3001", "STAFFA", ""}, it).changed);
  }
  ASSERT_TRUE(testsupport::MakeInJob(job, "STAFFA", 5, "3001"));
  ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;

  // The keys go to the open list first, else to the focused widget.
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target != nullptr && target->focusWidget() != nullptr) target = target->focusWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  };
  // Alt+Down, Down to `text`, Return: the focused list's choice by keys.
  const auto choose = [&press](const QString& text) {
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(zubo::testwait::WaitFor([box] { return box->view()->isVisible(); }, "the list open"));
    for (int i = 0; i <= box->count() && box->view()->currentIndex().data().toString() != text; ++i) {
      press(Qt::Key_Down);
    }
    press(Qt::Key_Return);
    ASSERT_EQ(box->currentText(), text);
  };
  // Tab (or Shift+Tab) until `field` has the focus.
  const auto reach = [&press](QWidget* field, Qt::KeyboardModifiers modifiers) {
    for (int i = 0; i < 20 && QApplication::focusWidget() != field; ++i) press(Qt::Key_Tab, modifiers);
    ASSERT_EQ(QApplication::focusWidget(), field);
  };

  STATINO w(job, "");
  Show(&w);
  QTest::keyClicks(w.CNUMDOC(), "1");
  QTest::keyClick(w.CNUMDOC(), Qt::Key_Tab);
  QTest::keyClicks(w.CDATA(), "15032024");
  QTest::keyClick(w.CDATA(), Qt::Key_Tab);
  QTest::keyClicks(w.CRESP(), "ROSSI");
  bool typed = false;
  // The editor runs modal: its keys are typed from inside its own loop.
  std::function<void()> type = [&] {
    auto* editor = qobject_cast<STATVOCI*>(QApplication::activeModalWidget());
    if (editor == nullptr) {
      QTimer::singleShot(10, type);
      return;
    }
    // Closed whatever happens, so that the sheet's F2 returns.
    const auto close = qScopeGuard([editor] {
      if (editor->isVisible()) editor->reject();
    });
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    ASSERT_TRUE(zubo::testwait::WaitFor([editor] { return QApplication::focusWidget() == editor->CBOGGETTO(); },
                                        "the focus on the object"));
    ASSERT_NO_FATAL_FAILURE(choose("STAFFA"));
    ASSERT_NO_FATAL_FAILURE(reach(editor->CBLAVORAZIONE(), Qt::NoModifier));
    ASSERT_NO_FATAL_FAILURE(choose("SALDATURA"));
    EXPECT_TRUE(editor->CQTA()->isEnabled()) << "a step measured in pieces";

    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor->CQTA());
    EXPECT_EQ(Read("stdett.tdz"), "") << "nothing stored";
    press(Qt::Key_Return);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Indicare la \"Q.tà\" della lavorazione !"});
    EXPECT_EQ(Read("stdett.tdz"), "");

    sink_.Clear();
    ASSERT_NO_FATAL_FAILURE(reach(editor->CB_OPERATORE(), Qt::ShiftModifier));
    ASSERT_NO_FATAL_FAILURE(choose("LUIGI"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor->CQTA());
    press(Qt::Key_F5);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Indicare la \"Q.tà\" della lavorazione !"});
    EXPECT_EQ(Read("stdett.tdz"), "");

    sink_.Clear();
    ASSERT_NO_FATAL_FAILURE(reach(editor->CORE(), Qt::ShiftModifier));
    QTest::keyClicks(editor->CORE(), "2");
    press(Qt::Key_Return);
    typed = QTest::qWaitFor([editor] { return !editor->isVisible(); }, 20000);
  };
  QTimer::singleShot(0, type);
  Press(&w, Qt::Key_F2);
  ASSERT_TRUE(typed) << "the row was not stored";
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  const std::string rows = Read("stdett.tdz");
  EXPECT_NE(rows.find("'LAVORAZ', 'SALDATURA'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'OPER', 'LUIGI'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'ORE', '        2:00'"), std::string::npos) << rows;
  EXPECT_NE(rows.find("'H', False"), std::string::npos) << rows;
  w.ABBANDONA();
}

// The row editor opened by F2: Tab from the object lands on "Lavorazione";
// Alt+Down there, the key that opens the lists around it, leaves the row a
// processing step.
TEST_F(StatinoTest, AltDownOnTheRowsKindChoosesNothing) {
  MakeCounters(12);
  STATINO w(kSheetJob, "");
  ASSERT_NO_FATAL_FAILURE(StoreNewSheet(w));
  struct Seen {
    bool onTheRadio = false, step = false, expense = true, stepList = false;
  } seen;
  bool done = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* editor = qobject_cast<STATVOCI*>(QApplication::activeModalWidget());
    if (done || editor == nullptr || QApplication::activeWindow() != editor) return;
    done = true;
    editor->CBOGGETTO()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor->CBOGGETTO(), Qt::Key_Tab);
    seen.onTheRadio = QApplication::focusWidget() == editor->RBLAV();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    seen.step = editor->RBLAV()->isChecked();
    seen.expense = editor->RBSPESE()->isChecked();
    seen.stepList = editor->CBLAVORAZIONE()->isEnabled();
    editor->reject();
  });
  poll.start(10);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 20000));
  EXPECT_TRUE(seen.onTheRadio);
  EXPECT_TRUE(seen.step);
  EXPECT_FALSE(seen.expense);
  EXPECT_TRUE(seen.stepList);
  w.ABBANDONA();
}

// A sheet another workstation holds opens read-only, with a warning.
TEST_F(StatinoTest, ASheetHeldElsewhereOpensWithoutChanges) {
  MakeCounters(12);
  plant::STATIN t;
  const SheetSaveResult r = SaveNewSheet(t, {kSheetJob, "", rt::Date::FromYmd(2024, 3, 1), "ROSSI"});
  ASSERT_EQ(r.result, SheetSave::kWritten);
  plant::STDETT rows;
  RowEntry trip;
  trip.comprot = kSheetJob;
  trip.numdoc = r.numdoc;
  trip.step = false;
  trip.expense = "TRASFERTA";
  trip.qta = 1;
  trip.corest = 0.5;
  trip.ccosto = 10;
  ASSERT_EQ(SaveRow(rows, trip, 20, 12.5, {}).result, RowSave::kSaved);
  plant::STATIN other;
  ASSERT_TRUE(other.RLock(r.recno));
  STATINO w(kSheetJob, r.numdoc);
  EXPECT_FALSE(w.HoldsLock());
  EXPECT_FALSE(w.ButtonEnabled("AGGIUNGI"));
  EXPECT_FALSE(w.ButtonEnabled("RIMUOVI"));
  EXPECT_FALSE(w.ButtonEnabled("SALVA"));
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].rfind("Lo statino è aperto dall'utente ", 0), 0u);
  // Its rows can be looked at, not saved (F5 is the disabled save button).
  STATVOCI editor(&w, kSheetJob, r.numdoc, rt::Date::FromYmd(2024, 3, 1), "ROSSI", rows.RecNo());
  editor.SetReadOnly();
  Show(&editor);
  editor.SALVA();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.SavedRecno(), 0u);
  editor.reject();
  w.ABBANDONA();
}

// An overtime spread from another workstation rewrites a row of a sheet
// whose window holds its header: the holder stores the totals again when
// it closes.
TEST_F(StatinoTest, TheHolderStoresTheTotalsAnOvertimeSpreadChanged) {
  MakeCounters(12);
  plant::STATIN t;
  const SheetSaveResult r = SaveNewSheet(t, {kSheetJob, "", rt::Date::FromYmd(2024, 3, 4), "ROSSI"});
  ASSERT_EQ(r.result, SheetSave::kWritten);
  auto step = [&](const std::string& job, const std::string& numdoc, int hours) {
    RowEntry e;
    e.comprot = job;
    e.numdoc = numdoc;
    e.date = rt::Date::FromYmd(2024, 3, 4);
    e.object = "ALBERO";
    e.stepText = "TORNITURA";
    e.hoursText = std::to_string(hours);
    e.minutesText = "0";
    e.corest = 1;
    e.ccosto = 20;
    e.h = true;
    e.oper = "MARIO";
    e.macch = e.uten = e.charge = kNoChoice;
    e.operatorHours = 1;
    return e;
  };
  plant::STDETT rows;
  ASSERT_EQ(SaveRow(rows, step(kSheetJob, r.numdoc, 5), 20, 50, {}).result, RowSave::kSaved);
  STATINO w(kSheetJob, r.numdoc);
  ASSERT_TRUE(w.HoldsLock());
  // Another job order's row of the same day spreads 1 h of overtime over both.
  const RowSaveResult other = SaveRow(rows, step("24         2", rt::PadL("9", 12), 4), 20, 50,
                                      [](const rt::Date&, std::string_view, double) { return OvertimeChoice{true, true}; });
  ASSERT_EQ(other.result, RowSave::kSaved);
  ASSERT_EQ(other.overtimeProblems.size(), 1u);
  w.ABBANDONA();
  plant::STATIN header({}, true, true);
  header.GoTo(r.recno);
  EXPECT_DOUBLE_EQ(header.COSTO(), SumSheet(kSheetJob, r.numdoc).cost);
  EXPECT_GT(header.COSTO(), 100);
}

// A quantity is a count of pieces that replaces the time worked: the editor
// says so beside it, and the standard hours read per piece while it is set.
TEST_F(StatinoTest, TheQuantityReadsAsPiecesWhereItIsTyped) {
  STATVOCI editor(nullptr, kSheetJob, rt::PadL("1", 12), rt::Date::FromYmd(2024, 3, 4), "ROSSI", 0);
  EXPECT_EQ(editor.StandardUnit(), "per ora di lavoro");
  EXPECT_EQ(editor.CQTA()->toolTip(), "Pezzi lavorati: sostituiscono il tempo impiegato");
  editor.CQTA()->SetValue(rt::Value(10.0));
  EXPECT_EQ(editor.StandardUnit(), "per pezzo");
  editor.reject();
}

// Only "Conferma" charges overtime; closing the question charges none.
TEST_F(StatinoTest, TheOvertimeQuestionChargesNothingUnlessConfirmed) {
  const rt::Date day = rt::Date::FromYmd(2024, 3, 4);
  STRAORDINARIO closed(nullptr, day, "MARIO", 9.5);
  closed.reject();
  EXPECT_FALSE(closed.Choice().charge);
  STRAORDINARIO spread(nullptr, day, "MARIO", 9.5);
  EXPECT_TRUE(spread.RBEQUO()->isChecked());
  spread.findChild<QPushButton*>("PBOK")->click();
  EXPECT_TRUE(spread.Choice().charge);
  EXPECT_TRUE(spread.Choice().spread);
  STRAORDINARIO whole(nullptr, day, "MARIO", 9.5);
  whole.RBTUTTO()->setChecked(true);
  whole.findChild<QPushButton*>("PBOK")->click();
  EXPECT_TRUE(whole.Choice().charge);
  EXPECT_FALSE(whole.Choice().spread);
  EXPECT_EQ(whole.findChild<QLabel*>("CMSG")->text().toStdString(),
            "Il giorno 04/03/24 l' operatore MARIO\nha totalizzato 1,50 ore di lavoro straordinario.");
}

}  // namespace
}  // namespace production
