// An invoice's due date settled from the agenda ("Evadi") while its invoice
// is held. Held by a window open on the same desk (the invoice's own form,
// its entry's form), the clerk is told it is open in another window of this
// program, that window named, never that he himself is another operator;
// held by another desk of the same operator, he is told the operator. The
// box as the clerk reads it, the year's records read from disk unchanged.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/document_date_road_test_support.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "data/lockr.h"
#include "documents/form/moviform.h"
#include "documents/store/movidoc.h"
#include "duedates/agenda.h"
#include "duedates/memodlg.h"
#include "journal/prnota.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"

namespace own_window_hold {
namespace {

using Event = rt::RecordingSink::Event;

// This year the working year; invoice n. 1 of 10 January typed and saved
// with its entry, its due dates made by its payment term.
class OwnWindowHoldRoad : public wiring::testsupport::DocumentDateRoad {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    const std::string year = std::to_string(rt::Date::Today().Year());
    ASSERT_NO_FATAL_FAILURE(SetUpFirm({year.c_str()}));
    const QPointer<documents::form::MOVIFORM> form = TypeInvoice("1001" + year);
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, rt::Date::FromYmd(rt::Date::Today().Year(), 1, 10)));
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    invoice_ = t.RecNo();
    sink_.Clear();
  }

  // The bytes of every table of the working year's folder, by name; the
  // lock notes aside, which say only who holds a record meanwhile.
  static std::map<std::string, std::string> YearBytes() {
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(shell::Glob().yearFolder)) {
      if (!f.is_regular_file() || f.path().filename().string().starts_with("lock.")) continue;
      std::ifstream in(f.path(), std::ios::binary);
      out[f.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }

  // The agenda from the menu, "Evadi" on the invoice's first due date and F5
  // in the settlement, left by Esc once its save is refused: the warnings
  // the clerk read.
  std::vector<std::string> SettleFromTheAgenda() {
    main_.Dispatch("AGENDA_START");
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    duedates::AGENDA* agenda = nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* a = qobject_cast<duedates::AGENDA*>(sub->widget())) agenda = a;
    }
    if (agenda == nullptr) return {"no agenda"};
    agenda->SelectNode("TODO_ROOT");
    const std::vector<duedates::AgendaRow>& rows = agenda->Rows();
    if (rows.empty()) return {"no due date listed"};
    agenda->SelectRow(0);
    auto acted = tables::testsupport::WhenModal<duedates::MEMODLG>([](duedates::MEMODLG* dialog) {
      QTest::keyClick(dialog, Qt::Key_F5);
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
    });
    agenda->MEMOOK();
    EXPECT_TRUE(tables::testsupport::WaitActedAndClosed(acted));
    return sink_.Texts(Event::Warning);
  }

  uint32_t invoice_ = 0;
};

// F3 on the invoice in the sales list: its form holds it while open.
TEST_F(OwnWindowHoldRoad, TheInvoicesOwnFormOpenOnThisDeskIsNamedAsAWindowOfThisProgram) {
  const QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
  ASSERT_FALSE(form.isNull());
  ASSERT_EQ(form->windowTitle().toStdString(), "Modifica Fattura  Vendite");
  const std::map<std::string, std::string> before = YearBytes();
  EXPECT_EQ(SettleFromTheAgenda(),
            std::vector<std::string>{"Il documento della scadenza è utilizzato in un'altra finestra di questo "
                                     "programma (\"Modifica Fattura  Vendite\"):\ril pagamento non è stato "
                                     "registrato."});
  EXPECT_TRUE(YearBytes() == before) << "a record written";
}

// "Prima Nota", F3 on the invoice's entry: its form holds the invoice, the
// entry's header, while open; having no caption, it is named by the entry
// it shows.
TEST_F(OwnWindowHoldRoad, TheInvoicesEntryOpenInPrimaNotaIsNamedByTheEntryItShows) {
  main_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  main_.Dispatch("_PRNOTA");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  journal::PRNOTA* list = nullptr;
  for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
    if (auto* l = qobject_cast<journal::PRNOTA*>(sub->widget())) list = l;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(zubo::testwait::WaitFor([list] { return list->Browser()->model()->rowCount() == 1; }, "the entry"));
  list->Browser()->setFocus();
  wiring::testsupport::PressKey(Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "F3 opens it"));
  const std::map<std::string, std::string> before = YearBytes();
  EXPECT_EQ(SettleFromTheAgenda(),
            std::vector<std::string>{"Il documento della scadenza è utilizzato in un'altra finestra di questo "
                                     "programma (\"Prima Nota: FATTURA VENDITA del 10/01/" +
                                     std::to_string(rt::Date::Today().Year()) +
                                     "\"):\ril pagamento non è stato registrato."});
  EXPECT_TRUE(YearBytes() == before) << "a record written";
}

// The same operator at another desk: not a window of this program, so the
// clerk is told who holds it there.
TEST_F(OwnWindowHoldRoad, AnotherDeskOfTheSameOperatorIsNamedAsTheOperator) {
  const uint32_t invoice = invoice_;
  testing_support::HoldingProcess other([invoice]() -> std::shared_ptr<void> {
    auto t = std::make_shared<documents::MOVIDOC>();
    return t->IsOpen() && t->GoTo(invoice) && data::LOCKR(*t, 1) ? t : nullptr;
  });
  ASSERT_TRUE(other.ready());
  const std::map<std::string, std::string> before = YearBytes();
  EXPECT_EQ(SettleFromTheAgenda(),
            std::vector<std::string>{"Il documento della scadenza è utilizzato dall'operatore SOVRINTENDENTE:\ril "
                                     "pagamento non è stato registrato."});
  EXPECT_TRUE(YearBytes() == before) << "a record written";
}

}  // namespace
}  // namespace own_window_hold
