// A sales invoice typed by keys on the program's own windows and turned into
// a credit note by "Gestione documento" (F10), "Nota di Credito", F5, on a
// real display with a window manager: the boxes the conversion's saves show
// take the focus from the form's fields as on a clerk's desktop. The credit
// note and its entry are read from disk; at the end the books are checked
// whole.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/wiring/document_date_road_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/action_dialog.h"
#include "documents/store/movidoc.h"
#include "pdf/test_support.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "registers/contasta.h"
#include "registers/core/register_run.h"
#include "settings/parac.h"
#include "tables/tables_gui_test_support.h"

namespace {

using ::testing::IsEmpty;
using wiring::testsupport::PressKey;
using zubo::testwait::WaitFor;

struct ConversionCase {
  const char* name;
  bool printed;  // the journal book printed to today before the invoice is typed today; else typed yesterday
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Today's year the working year: a conversion takes today's date.
class ConversionDate : public wiring::testsupport::DocumentDateRoad, public ::testing::WithParamInterface<ConversionCase> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    if (today_.Month() == 12 && today_.Day() == 31) GTEST_SKIP() << "the day after the print is in another year";
    if (today_.Month() == 1 && today_.Day() == 1) GTEST_SKIP() << "yesterday is in another year";
    const std::string year = std::to_string(today_.Year());
    ASSERT_NO_FATAL_FAILURE(SetUpFirm({year.c_str()}));
  }

  // A hand entry of `day`, then the journal book printed definitively from
  // the register dialog that day, "al" as the dialog proposes it.
  void PrintTheBook(const rt::Date& day) {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const std::string numprot = rt::PadL(rt::AllTrim(*protocol), 12);
    Put("MOVIDOC", {{"NUMPROT", numprot}, {"DATAPROT", day}, {"PNOTA", std::string(documents::kJournalMark)},
                    {"TIPOCAU", std::string("G")}, {"DCAUSAL", std::string("GIROCONTO")}});
    for (const auto& [da, amount] : {std::pair{"D", 5.0}, std::pair{"A", 5.0}}) {
      Put("PNOTAD", {{"NUMPROT", numprot}, {"DATAPROT", day}, {"CONTO", std::string(" 4. 1.    1")},
                     {"DA", std::string(da)}, {std::string(da) == "D" ? "DARE" : "AVERE", amount}});
    }
    registers::RunEnv env = registers::RunEnv::FromRun();
    env.today = day;
    env.report.today = day;
    env.report.fontFolder = pdf_test::InstallFolder();
    env.printerInstalled = true;
    env.output = [](const std::string&, bool) { return true; };
    QPointer<registers::CONTASTA> dialog = new registers::CONTASTA(nullptr, env);
    dialog->show();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QRadioButton>("RBLIBGIO")->click();
    ASSERT_EQ(dialog->Control<QLineEdit>("CTODATA")->text().toStdString(), rt::DTOC(day, true));
    sink_.AnswerNext(true);  // the journal reordered first: its entry numbered
    dialog->Control<QPushButton>("STAMPA")->click();
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    dialog->close();
    ASSERT_EQ(settings::ULDATA("G"), day);
    sink_.Clear();
  }

  static std::string Typed(const rt::Date& day) {
    const std::string shown = rt::DTOC(day, true);
    return shown.substr(0, 2) + shown.substr(3, 2) + shown.substr(6);
  }

  const rt::Date today_ = rt::Date::Today();
};

// A sales invoice typed today on a day the journal book is printed to
// (registered tomorrow, dated today), or yesterday on a day not printed;
// then opened by F3 and turned into a credit note by F10, "Nota di
// Credito", F5, every box answered by Return. The credit note carries the
// day the conversion gives it (today) as its own date, whatever day its
// invoice was registered on; the printed day's question moves only its
// registration date, to tomorrow.
TEST_P(ConversionDate, ACreditNoteMadeFromAnInvoiceCarriesTheConversionsDay) {
  const ConversionCase& c = GetParam();
  const rt::Date tomorrow = today_ + 1;
  const rt::Date typed = c.printed ? today_ : today_ - 1;
  if (c.printed) {
    ASSERT_NO_FATAL_FAILURE(PrintTheBook(today_));
  }
  const QPointer<documents::form::MOVIFORM> invoice = TypeInvoice(Typed(typed));
  ASSERT_FALSE(invoice.isNull());
  const rt::Date invoiceRegistered = c.printed ? tomorrow : typed;
  ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(invoice, invoiceRegistered));
  const std::string on = rt::DTOC(invoiceRegistered);
  ASSERT_EQ(Documents(), std::vector<std::string>{"BVF 1 " + on + " " + rt::DTOC(typed) + " [1] " + on + ":61,00 " +
                                                  on + ":-50,00 " + on + ":-11,00"});
  sink_.Clear();

  const rt::Date registered = c.printed ? tomorrow : today_;
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    auto converted = tables::testsupport::WhenModal<documents::lists::ActionDialog>([](QDialog* dialog) {
      auto* choice = dialog->findChild<QRadioButton*>("RB_FATTURA");
      ASSERT_NE(choice, nullptr);
      ASSERT_EQ(choice->text().toStdString(), "Nota di Credito");
      choice->setFocus();
      QTest::keyClick(choice, Qt::Key_Space);
      QTest::keyClick(choice, Qt::Key_F5);
    });
    QStringList said;
    {
      gui::guitest::ReturnClerk clerk(said);
      PressKey(Qt::Key_F10);
      ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(converted));
      ASSERT_TRUE(WaitFor(
          [&] { return form->Logic().State().CTIPODOC == "N" && QApplication::activeModalWidget() == nullptr; },
          "the credit note on the form"));
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    }
    // The printed day's question, asked once on that day and never on another.
    const QStringList printedDay =
        said.filter(QString::fromStdString("stampati fino al giorno " + rt::DTOC(today_)));
    EXPECT_EQ(printedDay.size(), c.printed ? 1 : 0) << said.join(" | ").toStdString();
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), rt::DTOC(today_, true));
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATAPROT")->text().toStdString(), rt::DTOC(registered, true));
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, registered));
  }
  const std::string at = rt::DTOC(registered);
  const std::vector<std::string> stored = Documents();
  ASSERT_EQ(stored.size(), 2u) << ::testing::PrintToString(stored);
  EXPECT_EQ(stored[1], "BVN 1 " + at + " " + rt::DTOC(today_) + " [1] " + at + ":-61,00 " + at + ":50,00 " + at +
                           ":11,00");
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Days, ConversionDate,
                         ::testing::Values(ConversionCase{"OnAPrintedDay", true},
                                           ConversionCase{"FromAnInvoiceOfAnotherDay", false}),
                         [](const ::testing::TestParamInfo<ConversionCase>& i) { return std::string(i.param.name); });

}  // namespace
