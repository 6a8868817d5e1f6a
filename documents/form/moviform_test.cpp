// The document window driven by keys, offscreen.
#include "documents/form/moviform.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_dialogs.h"
#include "documents/form/form_test_support.h"
#include "documents/form/form_window_test_support.h"
#include "documents/form/movidetail.h"
#include "documents/rows/doc_actions.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_lock.h"
#include "items/item_list.h"
#include "platform/gui/box_reader_test_util.h"
#include "platform/gui/function_keys.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/gui/timed_keys_test_util.h"
#include "platform/rt/number.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "records/allegati.h"
#include "records/nprot.h"
#include "settings/parac.h"
#include "ui/button_keys.h"
#include "ui/refused_keys.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::T;
using zubo::testwait::WaitFor;
using zubo::testwait::WaitForQueuedWork;

class MoviformWindowTest : public FormTest {
 protected:
  MOVIFORM* OpenNew(const std::string& side, const std::string& kind) {
    MOVIFORM* form = EDITFORM(nullptr, Params(side, kind));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
  // After a Tab out of the customer box: the focus gone on, and what
  // choosing the customer queued done.
  static void LeftCustomer() {
    ASSERT_TRUE(WaitFor(
        [] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->objectName() != "CCBNOME"; },
        "the focus to leave the customer box"));
    ASSERT_TRUE(WaitForQueuedWork());
  }
  static bool Closed(const QPointer<MOVIFORM>& form) { return form.isNull() || !form->isVisible(); }
  // F5 until the form is closed, the form made the active window before each.
  static void SaveByF5(const QPointer<MOVIFORM>& form) {
    for (int i = 0; i < 3 && !Closed(form); ++i) {
      form->activateWindow();
      QApplication::setActiveWindow(form);
      ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow() && QApplication::focusWidget() != nullptr; },
                          "the form active again"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
      ASSERT_TRUE(WaitForQueuedWork());
    }
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "F5 stores the document"));
  }
  // The quantities of the stored rows of the document `causale` `numprot`,
  // by code.
  static std::map<std::string, double> StoredRows(const std::string& causale, const std::string& numprot) {
    std::map<std::string, double> stored;
    GIORMAG g({}, true, true);
    EXPECT_TRUE(g.SelectDocument(causale, numprot));
    for (; !g.Eof(); g.Skip()) stored[rt::AllTrim(g.CODICE())] += rt::Round(g.QTA(), 3);
    return stored;
  }
  // From the number field, Tab to the customer, choose it by typing, leave it.
  static void ChooseCustomerByKeys() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
    QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    LeftCustomer();
  }
  static int Headers() {
    MOVIDOC h({}, true, true);
    return static_cast<int>(h.CountLive());
  }
  std::vector<std::string> ReturnAtTheDuplicateQuestion(const std::string& causale, const std::string& holder);
  // The causali of the stored documents with their numbers, in the order of
  // the table.
  static std::vector<std::string> StoredNumbers() {
    std::vector<std::string> out;
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) out.push_back(h.CAUSALE() + " " + rt::AllTrim(h.NUMDOC()));
    return out;
  }
  // A stored invoice of 24,40 with a payment term and no due dates yet
  // (none made at the save), open in its form.
  void OpenStoredInvoiceWithATerm(QPointer<MOVIFORM>* form) {
    shell::Glob().settings.scadenze = false;
    AddItem("1", 10, 100);
    const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
    ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "RD", 20, 4.4));
    *form = EDITFORM(nullptr, Params("V", "F", recno));
    (*form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(*form));
  }
};

// The boxes of the program as a desktop shows them: a real modal box that
// takes the focus from the form, closed by Return as a clerk does; the
// recording sink keeps what was said and answers the questions.
class ModalBoxSink final : public rt::ForwardingSink {
 public:
  explicit ModalBoxSink(rt::RecordingSink& inner) : ForwardingSink(inner) {}
  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    Next().Show(kind, title, text);
    QMessageBox box(QMessageBox::Information, QString(), QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                    QMessageBox::Ok);
    QTimer clerk;
    QObject::connect(&clerk, &QTimer::timeout, &box, [&box] {
      if (box.isVisible() && QApplication::activeModalWidget() == &box) {
        QTest::keyClick(box.focusWidget() != nullptr ? box.focusWidget() : static_cast<QWidget*>(&box), Qt::Key_Return);
      }
    });
    clerk.start(20);
    box.exec();
  }
};

// Keys typed while the exits of the customer and payment boxes are still
// being worked out are not undone: the discount typed at once and Tab go on
// to the destination and the notes, the focus is not pulled back into the
// discount by the payment box's exit.
TEST_F(MoviformWindowTest, TabFromTheDiscountTypedAheadGoesOnToTheNotes) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // The customer chosen puts the focus on the discount; the clerk types on.
  ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget()->objectName() == "CSCONTO"; }, "the focus on the discount"));
  QTest::keyClicks(QApplication::focusWidget(), "5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(form);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCBDEST");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CNOTE");
  EXPECT_EQ(form->findChild<QLineEdit*>("CSCONTO")->text(), "5,00");
}

// A row's code and Return typed into the code box before the customer's
// exit has been worked out (the clerk's keys handed on together once a
// busy window takes them): the row waits for the customer's conditions, and
// the invoice its first save stores carries his VAT regime, which its save
// by F5 finds unchanged.
TEST_F(MoviformWindowTest, ARowTypedBehindTheCustomersTabTakesHisVatRegime) {
  AddItem("1", 10, 20);
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1"));
  ASSERT_TRUE(WaitForQueuedWork());
  const uint32_t recno = form->Logic().HeaderRecNo();
  {
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno));
    EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
    EXPECT_EQ(rt::AllTrim(h.CODIVA()), "22");
  }
  // Its save by F5 finds no change of regime to ask about.
  ASSERT_NO_FATAL_FAILURE(SaveByF5(form));
  for (const std::string& asked : sink_.Texts(rt::RecordingSink::Event::Question)) {
    EXPECT_EQ(asked.find("regime iva"), std::string::npos) << asked;
  }
}

// A new invoice for a customer without VAT regime who bought before: the
// box saying the last sale was copied takes the focus while the first save
// has just numbered the invoice, and the window still shows the number and
// date it was given, so that F5 stores them; leaving the customer box again
// copies nothing more; the copied row is valued at the item's cost.
TEST_F(MoviformWindowTest, TheLastSaleIsCopiedOnceAndItsBoxKeepsTheNumber) {
  Add("ANAGRAFI", {{"NOME", T("NERI SNC")}, {"T1", T("X")}, {"CODPAG", T("R30")}});
  AddItem("1", 10, 40);
  AddDocument("BVD", "NERI SNC", {{"1", 3, 10}});
  ModalBoxSink boxes(sink_);
  rt::ScopedMessageSink scoped(boxes);
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "NERI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto copies = [this] {
    int n = 0;
    for (const std::string& t : sink_.Texts(rt::RecordingSink::Event::Information))
      n += t.rfind("Sono state copiate le righe", 0) == 0 ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return copies() == 1 && QApplication::activeModalWidget() == nullptr; }, 20000));
  // The window manager hands the activation back to the form.
  form->activateWindow();
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow() && QApplication::focusWidget() != nullptr; }, 20000));
  auto* number = form->findChild<QLineEdit*>("CNUMDOC");
  EXPECT_FALSE(number->text().isEmpty()) << "the window does not show the number of the stored invoice";
  EXPECT_FALSE(form->findChild<QLineEdit*>("CDATADOC")->text().trimmed().isEmpty());

  // Back to the customer box and out again.
  for (int i = 0; i < 10 && QApplication::focusWidget()->objectName() != "CCBNOME"; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->objectName() != "CCBNOME"; },
      5000));
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(copies(), 1);
  EXPECT_EQ(form->Grid()->model()->rowCount(), 1);
  EXPECT_EQ(StockOf("1").giacenza, 7);
  EXPECT_EQ(StockOf("1").valore, 28) << "the copied row leaves at the item's cost, not at its price";

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull() || !form->isVisible(); }, 20000));
  MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof() && h.CAUSALE() != "BVF"; h.Skip()) {
  }
  ASSERT_FALSE(h.Eof()) << "no invoice stored";
  EXPECT_EQ(rt::RTrim(h.NOME()), "NERI SNC");
  EXPECT_FALSE(rt::AllTrim(h.NUMDOC()).empty()) << "the invoice is stored without its number";
  EXPECT_EQ(h.DATADOC(), shell::DEMODAY()) << "the invoice is stored without its date";
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVF", h.NUMPROT()));
  int lines = 0;
  for (; !g.Eof(); g.Skip()) ++lines;
  EXPECT_EQ(lines, 1) << "the last sale is copied once";
}

// A box shown while a typed code is being saved takes the focus from the
// code field: the focus leaving it must not enter the code a second time.
TEST_F(MoviformWindowTest, ACodeEnteredWithReturnIsOneRowWhateverBoxAppears) {
  const uint32_t item = AddItem("1", 10, 20);
  {
    items::ITEMS it;
    it.GoTo(item);
    ASSERT_TRUE(it.RLock());
    it.GIACENZA_M(10);  // the sale takes it under the minimum, which is said
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ASSERT_TRUE(form);
  ChooseCustomerByKeys();
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  // The box takes the focus away, as a modal box does, and its event loop
  // runs what that queues (and what that queues in turn).
  struct FocusTakingSink final : public rt::MessageSink {
    explicit FocusTakingSink(QLineEdit* e) : edit(e) {}
    void Show(rt::MessageKind, std::string_view, std::string_view) override {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QCoreApplication::sendEvent(edit, &out);
      EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
      ++shown;
    }
    bool Ask(std::string_view, std::string_view, bool) override { return true; }
    rt::Answer AskYesNoCancel(std::string_view, std::string_view) override { return rt::Answer::Yes; }
    std::optional<std::string> ChooseOpenFile(std::string_view, std::string_view, std::string_view) override {
      return std::nullopt;
    }
    std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view,
                                              std::string_view) override {
      return std::nullopt;
    }
    std::optional<std::string> ChoosePrinter(std::string_view, const std::vector<std::string>&,
                                             std::string_view) override {
      return std::nullopt;
    }
    bool OpenInViewer(std::string_view) override { return true; }
    QLineEdit* edit;
    int shown = 0;
  } boxes(code);
  {
    rt::ScopedMessageSink scoped(boxes);
    code->setFocus();
    QTest::keyClicks(code, "1");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return boxes.shown >= 1; }, "the under-minimum box"));
    ASSERT_TRUE(WaitForQueuedWork());
  }
  EXPECT_GE(boxes.shown, 1);
  GIORMAG g({}, true, true);
  EXPECT_EQ(g.CountLive(), 1u);
  EXPECT_EQ(StockOf("1").giacenza, 9);
  sink_.AnswerNext(true);  // leaving the new DDT abandons its row
  if (form) form->close();
}

// A new sales DDT typed with n° 1, a number the DDTs' counter already gave
// to `holder`'s document of `causale`. The duplicate question comes up as
// the number box is left, a real box, before the customer and the rows are
// typed: Return at it stores nothing, the number box then offers the
// counter's next free number and has the focus, and the customer and the
// first row, typed after, save the DDT with that number and no question.
// The causali of the DDTs stored, with their numbers, in the order of the
// table.
std::vector<std::string> MoviformWindowTest::ReturnAtTheDuplicateQuestion(const std::string& causale,
                                                                          const std::string& holder) {
  AddItem("1", 10, 20);
  AddDocument(causale, holder, {}, "R", "1");
  EXPECT_TRUE(NPROT("4"));  // n° 1 taken from the DDTs' counter
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  if (!form) return {"no form"};
  auto* number = form->findChild<QLineEdit*>("CNUMDOC");
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  EXPECT_TRUE(number != nullptr && code != nullptr && QApplication::focusWidget() == number);
  if (number == nullptr || code == nullptr) return {"no boxes"};
  QStringList said;
  std::optional<gui::guitest::ReturnClerk> clerk(std::in_place, said);
  QTest::keyClicks(number, "1");
  QTest::keyClick(number, Qt::Key_Tab);
  EXPECT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                      "the duplicate question answered by Return"));
  EXPECT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  const QString text = said.value(0);
  EXPECT_TRUE(text.startsWith(QString::fromStdString("Documenti già registrati col n° 1 :\n- " + holder)))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("Confermi l'inserimento ?")) << text.toStdString();
  EXPECT_EQ(Headers(), 1) << "nothing stored beside the " << causale;
  EXPECT_EQ(number->text().toStdString(), "2");
  EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == number; }, "the focus on the number box"));
  EXPECT_EQ(rt::AllTrim(Counter(4)), "1");
  said.clear();
  ChooseCustomerByKeys();

  said.clear();
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return Headers() == 2; }, "the DDT saved by its row"));
  EXPECT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  const std::vector<std::string> ddts = StoredNumbers();
  if (form) form->close();  // its "abandon the changes?" answered by the clerk
  EXPECT_TRUE(WaitForQueuedWork());
  clerk.reset();
  return ddts;
}

// A transfer and a sales DDT share one counter: the transfer's n° 1 is not
// given to the DDT by Return.
TEST_F(MoviformWindowTest, ReturnAtTheDuplicateQuestionOfATransfersNumberOffersTheFreeNumber) {
  EXPECT_EQ(ReturnAtTheDuplicateQuestion("SI_", "SEDE DUE"), (std::vector<std::string>{"SI_ 1", "BVD 2"}));
}

TEST_F(MoviformWindowTest, ReturnAtTheDuplicateQuestionOfASalesDdtsNumberOffersTheFreeNumber) {
  EXPECT_EQ(ReturnAtTheDuplicateQuestion("BVD", "BIANCHI SRL"), (std::vector<std::string>{"BVD 1", "BVD 2"}));
}

// A stored invoice not yet printed, opened as F3 opens it: the focus in
// its n°, the text selected. The clerk types "13" (meant for a price) and F5
// at once: the save asks first, naming the number stored and the one typed,
// and Return (No) leaves everything as it was. Typed again and answered Sì,
// the invoice, its due dates and its payment carry 13 together, and the
// counter, once it reaches 12, hands out 14.
TEST_F(MoviformWindowTest, ANumberTypedOverAStoredInvoiceIsAskedFirstAndItsDueDatesAndPaymentFollow) {
  AddItem("1", 10, 100);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}}, "R", "1");
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}}, "R", "2");
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}}, "R", "3");
  ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "R30", 20, 4.4));
  ASSERT_TRUE(FPROT("5", rt::PadL("3", 15)));
  shell::Glob().settings.scadenze = true;
  {
    MoviformLogic dues;
    dues.Open(Params("V", "F", recno));
    dues.SCADENZE();
  }
  shell::Glob().settings.scadenze = false;
  std::string protocol;
  {
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno));
    protocol = h.NUMPROT();
  }
  const uint32_t payment = Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey("500"))}, {"CAUSALE", T("PVF")},
                                           {"DCAUSAL", T("INCASSO FATTURA")}, {"IDENTIPROT", T(protocol)},
                                           {"NUMDOC", T(rt::PadL("3", kDocNumberWidth))}, {"NOME", T("ROSSI SPA")},
                                           {"IMPORTO", testsupport::N(10)}, {"DATAPROT", db::Value(Day(3, 5))},
                                           {"DATADOC", db::Value(Day(3, 1))}});
  const auto onDisk = [&] {
    std::vector<std::string> out;
    MOVIDOC h({}, true, true);
    out.push_back(h.GoTo(recno) ? rt::AllTrim(h.NUMDOC()) : "?");
    out.push_back(h.GoTo(payment) ? rt::AllTrim(h.NUMDOC()) : "?");
    duedates::TODO todo({}, true, true);
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) out.push_back(rt::AllTrim(todo.NDOC()));
    return out;
  };
  const std::string year = shell::Glob().workingYear;
  ASSERT_EQ(onDisk(), (std::vector<std::string>{"3", "3", "3/" + year}));

  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "F", recno));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* number = form->findChild<QLineEdit*>("CNUMDOC");
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), number);
    EXPECT_EQ(number->selectedText(), number->text());
    const std::string question = "Il documento è registrato col n° 3.\nConfermi il cambio del numero in 13 ?";
    {
      QStringList said;
      gui::guitest::ReturnClerk clerk(said);
      QTest::keyClicks(number, "13");
      QTest::keyClick(number, Qt::Key_F5);
      ASSERT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                          "the question answered by Return"));
      ASSERT_TRUE(WaitForQueuedWork());
      EXPECT_EQ(said.join(" | ").toStdString(), question);
    }
    ASSERT_FALSE(Closed(form)) << "Return stored the number";
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"3", "3", "3/" + year}));
    EXPECT_EQ(number->text().toStdString(), "3/" + year);
    EXPECT_EQ(rt::AllTrim(Counter(5)), "3");

    QString asked;
    gui::guitest::WhenBoxOpens([&asked](QMessageBox* box) {
      asked = box->text();
      gui::guitest::Click(box, QString::fromUtf8("Sì"));
    });
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, "13");
    QTest::keyClick(number, Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice saved by its Sì"));
    EXPECT_EQ(asked.toStdString(), question);
  }
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"13", "13", "13/" + year}));
  EXPECT_EQ(rt::AllTrim(Counter(5)), "2") << "the number given up, the last handed out, goes back";

  ASSERT_TRUE(FPROT("5", rt::PadL("12", 15)));
  MoviformLogic next;
  next.Open(Params("V", "F"));
  next.State().ctl.CCBNOME = "BIANCHI SRL";
  next.EDITFOCUSCHANGE("CCBNOME");
  ASSERT_TRUE(next.SALVARIGA(testsupport::Code("1"), 1, 10));
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(next.HeaderRecNo()));
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "14");
  sink_.AnswerNext(true);
  next.ABBANDONA();
}

// Plain invoices 1 to 6 stored: a public body's invoices typed with their
// section, "1-P" and then "2-P", are checked in that section's series only:
// nothing is asked and each is stored as typed, in that series. "1-P"
// typed once more is told as the invoice it is, and Return offers the
// series' next free number.
TEST_F(MoviformWindowTest, ANumberTypedWithItsSectionIsCheckedInItsSectionsSeriesOnly) {
  AddItem("1", 100, 1000);
  for (int n = 1; n <= 6; ++n) AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}}, "R", std::to_string(n));
  ASSERT_TRUE(FPROT("5", rt::PadL("6", 15)));
  // Two public bodies, so that neither invoice copies the other's last sale.
  for (const char* body : {"COMUNE DI VALDESEMPIO", "PROVINCIA DI VALDESEMPIO"}) {
    Add("ANAGRAFI", {{"NOME", T(body)}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"FATEL", testsupport::N(2)},
                     {"CODPA", T("UFABC1")}});
  }
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QStringList said;
  gui::guitest::ReturnClerk clerk(said);
  // A new invoice: n°, Tab Tab, the customer, Tab; then the row, F5.
  const auto typed = [&](const char* text, const char* customer) {
    const bool stored = customer != nullptr;
    QPointer<MOVIFORM> form = OpenNew("V", "F");
    ASSERT_TRUE(form);
    auto* number = form->findChild<QLineEdit*>("CNUMDOC");
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_TRUE(number != nullptr && code != nullptr && QApplication::focusWidget() == number);
    QTest::keyClicks(number, text);
    QTest::keyClick(number, Qt::Key_Tab);
    ASSERT_TRUE(WaitForQueuedWork());
    if (!stored) {
      ASSERT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                          "the box answered by Return"));
      ASSERT_TRUE(WaitForQueuedWork());
      EXPECT_EQ(number->text().toStdString(), "3-P");
      form->close();
      ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice left"));
      return;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
    QTest::keyClicks(QApplication::focusWidget(), customer);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    LeftCustomer();
    code->setFocus();
    QTest::keyClicks(code, "1");
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1"));
    ASSERT_TRUE(WaitForQueuedWork());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice saved by F5"));
  };
  ASSERT_NO_FATAL_FAILURE(typed("1-P", "COMUNE"));
  ASSERT_NO_FATAL_FAILURE(typed("2-P", "PROVINCIA"));
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  std::vector<std::string> publicBody;
  {
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (rt::AllTrim(h.SEZ()) == "P") publicBody.push_back(rt::AllTrim(h.NUMDOC()));
    }
  }
  EXPECT_EQ(publicBody, (std::vector<std::string>{"1-P", "2-P"}));
  EXPECT_EQ(rt::AllTrim(Counter(5)), "6");

  ASSERT_NO_FATAL_FAILURE(typed("1-P", nullptr));
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].startsWith(QString::fromUtf8("Documenti già registrati col n° 1-P :\n- COMUNE DI VALDESEMPIO")))
      << said[0].toStdString();
  EXPECT_EQ(Headers(), 8);
}

// "Sì" at the number box's question stores the number twice as the clerk
// chose: the customer and the first row typed after it ask nothing more,
// so no key typed for the row answers a question.
TEST_F(MoviformWindowTest, AYesAsTheNumberBoxIsLeftHoldsThroughTheFirstRow) {
  AddItem("1", 10, 20);
  AddDocument("BVD", "BIANCHI SRL", {}, "R", "1");
  ASSERT_TRUE(NPROT("4"));
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ASSERT_FALSE(form.isNull());
  auto* number = form->findChild<QLineEdit*>("CNUMDOC");
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_TRUE(number != nullptr && code != nullptr);
  QString asked;
  gui::guitest::WhenBoxOpens([&asked](QMessageBox* box) {
    asked = box->text();
    gui::guitest::Click(box, QString::fromUtf8("Sì"));
  });
  QTest::keyClicks(number, "1");
  QTest::keyClick(number, Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([&] { return !asked.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                      "the duplicate question answered Sì"));
  EXPECT_TRUE(asked.startsWith("Documenti già registrati col n° 1 :")) << asked.toStdString();
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(number->text().toStdString(), "1");
  QStringList said;
  std::optional<gui::guitest::ReturnClerk> clerk(std::in_place, said);
  number->setFocus();
  ChooseCustomerByKeys();
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return Headers() == 2; }, "the DDT saved by its row"));
  EXPECT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
  const std::vector<std::string> ddts = StoredNumbers();
  EXPECT_EQ(ddts, (std::vector<std::string>{"BVD 1", "BVD 1"}));
  EXPECT_EQ(rt::AllTrim(Counter(4)), "1") << "a number typed takes none from the counter";
  if (form) form->close();
  EXPECT_TRUE(WaitForQueuedWork());
  clerk.reset();
}

// A transfer out of a site that holds none of the item, with negative stock
// off, is refused as a sale would be: no row, no stock moved, and the code
// typed leaves the field for the next one.
TEST_F(MoviformWindowTest, ARefusedTransferRowLeavesTheCodeFieldEmpty) {
  AddItem("1", 5, 10);
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  Add("CAUSALTR", {{"DESCRIZ", T("TRASFERIMENTO")}, {"CAUSALE", T("MI_")}});
  FormParams p = Params("I", "_");
  p.opener = kOpenerOtherMovements;
  QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBCAUSALE", "TRASFERIMENTO"));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", "SEDE"));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(rt::RecordingSink::Event::Error).empty(); }, "the transfer refused"));
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("non è disponibile"), std::string::npos) << errors.back();
  EXPECT_EQ(code->text(), "");
  EXPECT_EQ(StockOf("1").giacenza, 5);
  GIORMAG g({}, true, true);
  EXPECT_EQ(g.CountLive(), 0u);
  if (form) form->close();
}

TEST_F(MoviformWindowTest, ANewSalesInvoiceIsEnteredAndSavedByKeys) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), "Inserimento Fattura  Vendite");
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  // Tab to the customer, choose it by typing, leave it.
  ChooseCustomerByKeys();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->findChild<QComboBox*>("CCBPAGAMENTO")->currentText(), "RIBA 30 GG");
  // Choosing the customer of a sales document stores it (to copy the last sale).
  EXPECT_EQ(Headers(), 1);
  EXPECT_TRUE(form->Button("SALVA")->isEnabled());
  // F5 on a stored document finishes it and closes the window; without
  // rows, once the clerk confirms it.
  sink_.AnswerNext(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice closed by F5"));
  EXPECT_EQ(Headers(), 1);
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
  EXPECT_EQ(rt::AllTrim(h.COD_PAG()), "R30");
  EXPECT_EQ(rt::AllTrim(h.CODFAT()), "TD01");
}

// A purchase invoice's form offers the view of a received e-invoice right
// beside its import.
TEST_F(MoviformWindowTest, AReceivedEInvoiceIsViewedFromBesideItsImport) {
  QPointer<MOVIFORM> form = OpenNew("A", "F");
  ASSERT_TRUE(form);
  QPushButton* view = form->Button("VIEWFAT");
  QPushButton* fatx = form->Button("FATX");
  ASSERT_TRUE(view != nullptr && fatx != nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->isEnabled());
  auto* bar = qobject_cast<QBoxLayout*>(view->parentWidget()->layout());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->indexOf(view), bar->indexOf(fatx) + 1);
  // Its key is named in its tooltip.
  EXPECT_TRUE(view->toolTip().contains(QRegularExpression("^(Maiusc\\+)?F[0-9]+ - Visualizza fattura elettronica ricevuta$")))
      << view->toolTip().toStdString();
  sink_.ChooseNext(std::nullopt);
  view->click();
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::OpenFile).size(), 1u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the form closed by F4"));
}

// The road of a sales invoice by keys alone: customer, rows by item code
// with a quantity and a discount typed in the grid, F5 to store it and F5 to
// finish it; then the header, lines, stock and due dates as stored.
TEST_F(MoviformWindowTest, ASalesInvoiceByKeysFromCustomerToDueDates) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.sconti = true;
  AddItem("1001", 40, 400);
  AddItem("1002", 10, 50);
  {
    items::ITEMS it;
    it.SetOrder("CODICE");
    for (const auto& [code, price] : {std::pair{"1001", 20.0}, std::pair{"1002", 8.0}}) {
      ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code(code), 20))));
      ASSERT_TRUE(it.RLock());
      it.LISTINO1(price);
      it.Commit();
      it.Unlock();
    }
  }
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  LeftCustomer();
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  int rows = 0;
  for (const char* c : {"1001", "1002"}) {
    code->setFocus();
    QTest::keyClicks(code, c);
    QTest::keyClick(code, Qt::Key_Return);
    ++rows;
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == rows; }, std::string("the row of ") + c));
  }
  ASSERT_EQ(form->Grid()->model()->rowCount(), 2);
  // Quantity 3 and a discount of 10 on the first row, typed in the grid.
  QTableView* grid = form->Grid();
  grid->setFocus();
  const auto type = [&](int column, const char* text) {
    grid->setCurrentIndex(grid->model()->index(0, column));
    grid->edit(grid->currentIndex());
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(
        WaitFor([&] { return editor.isNull() || !editor->isVisible(); }, std::string("the cell typed ") + text));
    ASSERT_TRUE(WaitForQueuedWork());
  };
  type(MovidetailModel::kQta, "3");
  type(MovidetailModel::kSconto, "10");
  // A row's text emptied is refused, the cell typed again.
  grid->setCurrentIndex(grid->model()->index(0, MovidetailModel::kDescriz));
  grid->edit(grid->currentIndex());
  auto* text = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(text, nullptr);
  text->selectAll();
  QTest::keyClick(text, Qt::Key_Backspace);
  QTest::keyClick(text, Qt::Key_Return);
  ASSERT_TRUE(WaitFor(
      [&] {
        return !sink_.Texts(rt::RecordingSink::Event::Error).empty() &&
               grid->indexWidget(grid->currentIndex()) != nullptr;
      },
      "the empty text refused and its cell open again"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"La descrizione della riga non può essere vuota !"});
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, MovidetailModel::kDescriz));
  EXPECT_TRUE(grid->hasFocus() || grid->indexWidget(grid->currentIndex()) != nullptr);
  ASSERT_NE(grid->indexWidget(grid->currentIndex()), nullptr);
  QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Escape);
  ASSERT_TRUE(
      WaitFor([&] { return grid->indexWidget(grid->currentIndex()) == nullptr; }, "the cell's editor closed by Esc"));
  EXPECT_FALSE(grid->model()->index(0, MovidetailModel::kDescriz).data().toString().trimmed().isEmpty());
  EXPECT_EQ(form->findChild<QLineEdit*>("CIMPORTO")->text(), "62,00");  // 3 x 18.00 + 8.00
  EXPECT_EQ(form->findChild<QLineEdit*>("CIVA")->text(), "13,64");
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice closed by F5"));

  MOVIDOC h({}, true, true);
  h.GoTop();
  ASSERT_FALSE(h.Eof());
  EXPECT_EQ(h.CAUSALE(), "BVF");
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "1");
  EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 62);
  EXPECT_DOUBLE_EQ(h.IVA(), 13.64);
  EXPECT_EQ(rt::AllTrim(h.CODFAT()), "TD01");
  std::vector<std::string> lines;
  GIORMAG g({}, true, true);
  g.SetOrder("FPROT");
  for (g.GoTop(); !g.Eof(); g.Skip())
    lines.push_back(rt::AllTrim(g.CODICE()) + " " + rt::AllTrim(rt::Str(g.QTA(), 10, 0)) + " x " + rt::AllTrim(rt::Str(g.LISTUFF(), 10, 2)) + " " +
                    rt::AllTrim(g.SCONTO()));
  EXPECT_EQ(lines, (std::vector<std::string>{"1001 3 x 20.00 10", "1002 1 x 8.00 "}));
  EXPECT_EQ(StockOf("1001").giacenza, 37);
  EXPECT_EQ(StockOf("1002").giacenza, 9);
  EXPECT_EQ(StockOf("1001").qtaVend, 3);
  EXPECT_EQ(StockOf("1001").totVend, 54);
  auto todo = data::OpenTable("TODO", {}, true, true);
  double due = 0;
  int count = 0;
  for (todo->GoTop(); !todo->Eof(); todo->Skip(), ++count) due += todo->Num("IMPORTO");
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(rt::Round(due, 2), 75.64);
}

// The totals of an invoice of millions are read whole, not their last digits
// ("981,84" for 19.480.981,84 in a box too narrow).
TEST_F(MoviformWindowTest, TheTotalsOfAnInvoiceOfMillionsShowWhole) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  HeaderControls& c = form->Logic().State().ctl;
  c.CTOTALE = 999999999.99;  // the widest a stored document total holds
  c.CIMPORTO = 999999999.99;
  c.CIVA = 99999999.99;
  form->ShowState();
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const char* name : {"CTOTALE", "CIMPORTO", "CIVA"}) {
          const auto* e = form->findChild<QLineEdit*>(name);
          if (e != nullptr && e->width() < e->fontMetrics().horizontalAdvance(e->text()) + 10) return false;
        }
        return true;
      },
      "the totals wide enough for their text"));
  for (const char* name : {"CTOTALE", "CIMPORTO", "CIVA"}) {
    const auto* e = form->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 10)
        << name << " shows only part of " << e->text().toStdString() << " in " << e->width() << " pixels";
  }
  form->close();
}

// The document's kind is read whole beside its reason, whatever its length:
// a DDT's name, an e-invoice type, the longest of them.
TEST_F(MoviformWindowTest, TheKindOfADocumentShowsWhole) {
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ASSERT_TRUE(form);
  auto* kind = form->findChild<QLineEdit*>("CCAUSALE");
  auto* reason = form->findChild<QComboBox*>("CCBCAUSALE");
  for (const char* text : {"DOCUMENTO DI TRASPORTO", "TD01 Fattura",
                           "TD24 Fattura differita art.21, 4^ - a (stesso mese solare)"}) {
    form->Logic().State().ctl.CCAUSALE = text;
    form->ShowState();
    const auto whole = [kind] { return kind->width() >= kind->fontMetrics().horizontalAdvance(kind->text()) + 10; };
    EXPECT_TRUE(WaitFor(whole, std::string("the room for ") + text));
    EXPECT_EQ(kind->text().toStdString(), text);
    EXPECT_EQ(kind->cursorPosition(), 0) << text << ": the box shows its end";
  }
  EXPECT_GE(reason->width(), reason->fontMetrics().horizontalAdvance(reason->currentText()) + 10)
      << "the reason shows only part of " << reason->currentText().toStdString();
  form->close();
}

TEST_F(MoviformWindowTest, ARefusedSaveNamesTheFieldAndKeepsTheWindow) {
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(rt::RecordingSink::Event::Error).empty(); }, "the save refused"));
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{"Inserire il Fornitore"});
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  EXPECT_EQ(Headers(), 0);
  // F4 on a never-saved document closes without a question.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the document closed by F4"));
}

TEST_F(MoviformWindowTest, ANonStockRowThenTwoQuickF5SaveTheDocumentOnce) {
  FormDialogs dialogs;
  dialogs.outOfStockRow = [](QWidget*, const std::string&, const std::string&, const std::string&) {
    OutOfStockRow row;
    row.description = "TRASPORTO";
    row.quantity = 1;
    row.price = 25;
    row.vatCode = "22";
    row.vatRate = 22;
    return std::optional<OutOfStockRow>(row);
  };
  SetFormDialogs(dialogs);
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  auto* nome = form->findChild<QComboBox*>("CCBNOME");
  nome->setFocus();
  QTest::keyClicks(nome, "VERDI");
  QTest::keyClick(nome, Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([&] { return form->Button("FUORIMAG")->isEnabled(); }, "the non-stock row's key enabled"));
  form->Button("FUORIMAG")->click();
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the non-stock row"));
  EXPECT_EQ(form->Grid()->model()->rowCount(), 1);
  EXPECT_EQ(form->findChild<QLineEdit*>("CIMPORTO")->text(), "25,00");
  form->Grid()->setFocus();
  QTest::keyClick(form->Grid(), Qt::Key_F5);
  QTest::keyClick(form->Grid(), Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the document closed by F5"));
  ASSERT_TRUE(WaitForQueuedWork());  // the second F5's click, which must store nothing more
  EXPECT_EQ(Headers(), 1);
  auto lines = data::OpenTable("GIORMAG", {}, true, true);
  EXPECT_EQ(lines->CountLive(), 1u);
  SetFormDialogs({});
}


// The item picker is a window of the form: Esc closes the picker alone, and
// the form closed while its picker is open closes both without a fault.
TEST_F(MoviformWindowTest, TheItemPickerClosesAloneAndWithItsForm) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  auto* nome = form->findChild<QComboBox*>("CCBNOME");
  nome->setFocus();
  QTest::keyClicks(nome, "ROSSI");
  QTest::keyClick(nome, Qt::Key_Tab);
  LeftCustomer();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  ASSERT_TRUE(WaitFor([&] { return form->findChild<items::ITEM*>() != nullptr; }, "the item picker opened by F2"));
  QPointer<items::ITEM> picker = form->findChild<items::ITEM*>();
  ASSERT_TRUE(picker);
  picker->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
  // The picker opens whole inside the screen.
  const QRect screen = picker->window()->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(picker->window()->frameGeometry()))
      << "screen " << screen.width() << "x" << screen.height() << "+" << screen.x() << "+" << screen.y() << ", picker "
      << picker->window()->frameGeometry().width() << "x" << picker->window()->frameGeometry().height() << "+"
      << picker->window()->frameGeometry().x() << "+" << picker->window()->frameGeometry().y();
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : picker.data(),
                  Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return picker.isNull() || !picker->isVisible(); }, "the picker closed by Esc"));
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->Grid()->setFocus();
  QTest::keyClick(form->Grid(), Qt::Key_F2);
  ASSERT_TRUE(WaitFor([&] { return form->findChild<items::ITEM*>() != nullptr; }, "the item picker opened by F2"));
  picker = form->findChild<items::ITEM*>();
  ASSERT_TRUE(picker);
  form->close();
  EXPECT_TRUE(WaitFor([&] { return form.isNull() && picker.isNull(); }, "the form and its picker deleted"));
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(picker.isNull());
}

// A row entered by keys alone: the first code reached by Tab from the header
// and ended by Return makes a row while the focus stays for the next code,
// nothing else highlighted;
// Shift+Tab goes back to that row's quantity, and Return walks its cells,
// each typed in turn, then on to the next code.
TEST_F(MoviformWindowTest, ReturnWalksTheCellsOfARowFromItsCodeOn) {
  shell::Glob().settings.sconti = true;
  AddItem("1001", 40, 400);
  AddItem("1002", 10, 50);
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ChooseCustomerByKeys();
  for (int i = 0; i < 12 && QApplication::focusWidget()->objectName() != "CCODICE"; ++i) {
    const QWidget* from = QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([from] { return QApplication::focusWidget() != from; }, "Tab to move the focus"));
  }
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCODICE");
  QTableView* grid = form->Grid();
  // Types `text` and `end` into the focused widget and waits for `done`.
  const auto type = [](const char* text, Qt::Key end, const std::function<bool()>& done, const char* what) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), end);
    ASSERT_TRUE(WaitFor(done, what));
  };
  const auto at = [grid](int row, int column) { return grid->currentIndex() == grid->model()->index(row, column); };
  const auto onCode = [] { return QApplication::focusWidget()->objectName() == "CCODICE"; };
  type("1001", Qt::Key_Return, [&] { return grid->model()->rowCount() == 1 && onCode(); },
       "the first row, the focus on the code");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCODICE");
  // Typing goes to the code box: no cell of the grid shows highlighted, and
  // the box says how the quantity is reached.
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_NE(QApplication::focusWidget()->toolTip().indexOf("Maiusc+Tab"), -1);
  type("1002", Qt::Key_Return, [&] { return grid->model()->rowCount() == 2; }, "the second row");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // Back to the row just entered: its quantity, then its price and its
  // discount, each ended by Return or Tab, then the next code.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == grid; }, "Shift+Tab back to the grid"));
  ASSERT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, MovidetailModel::kQta));
  type("3", Qt::Key_Return, [&] { return at(1, MovidetailModel::kListuff); }, "Return on to the price");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, MovidetailModel::kListuff));
  ASSERT_NE(grid->indexWidget(grid->currentIndex()), nullptr);
  type("12", Qt::Key_Tab, [&] { return at(1, MovidetailModel::kSconto); }, "Tab on to the discount");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, MovidetailModel::kSconto));
  type("10", Qt::Key_Return, onCode, "Return on to the next code");
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCODICE");
  ASSERT_TRUE(form && form->isVisible());
  // Return on a cell not being typed in opens it, and Shift+Tab goes back.
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, MovidetailModel::kListuff));
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return grid->indexWidget(grid->currentIndex()) != nullptr; }, "Return to open the cell"));
  type("7", Qt::Key_Backtab, [&] { return at(0, MovidetailModel::kQta); }, "Shift+Tab back to the quantity");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, MovidetailModel::kQta));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(form && form->isVisible());
  const auto cell = [grid](int row, int column) { return grid->model()->index(row, column).data().toString(); };
  EXPECT_EQ(cell(1, MovidetailModel::kQta).trimmed(), "3");
  EXPECT_EQ(cell(1, MovidetailModel::kListuff).trimmed(), "12,00");
  EXPECT_EQ(cell(1, MovidetailModel::kSconto).trimmed(), "10");
  EXPECT_EQ(cell(0, MovidetailModel::kListuff).trimmed(), "7,00");
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
  sink_.AnswerNext(true);
  if (form) form->close();
}

// A new other movement opens on its reason list, chosen by keys; the list
// sits in the reading order, between the date and the number, and F5 no
// longer asks for a reason that could not be given.
TEST_F(MoviformWindowTest, ANewOtherMovementTakesItsReasonByKeys) {
  FormParams p = Params("", "");
  p.opener = kOpenerOtherMovements;
  QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  auto* reason = form->findChild<QComboBox*>("CCBCAUSALE");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == reason; }, "the focus on the reason"));
  ASSERT_TRUE(reason->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), reason);
  for (int i = 0; i < reason->count() && reason->currentText() != "INVENTARIO"; ++i) {
    const QString from = reason->currentText();
    QTest::keyClick(reason, Qt::Key_Down);
    ASSERT_TRUE(WaitFor([&] { return reason->currentText() != from; }, "Down to the next reason"));
  }
  ASSERT_EQ(reason->currentText(), "INVENTARIO");
  QTest::keyClick(reason, Qt::Key_Tab);
  EXPECT_TRUE(WaitFor([] { return QApplication::focusWidget()->objectName() == "CNUMDOC"; }, "Tab to the number"));
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), reason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  for (const std::string& e : sink_.Texts(rt::RecordingSink::Event::Error)) {
    EXPECT_EQ(e.find("inserire la CAUSALE"), std::string::npos) << e;
  }
  sink_.AnswerNext(true);
  if (form) form->close();
}

// The document date of a purchase DDT reached by Tab takes the digits
// typed: the form showing its blank date again must not move the caret to
// the end of the mask, where every digit is refused.
// A header date typed, then a click into a row's cell and an edit there:
// the date keeps what was typed, as when the field is left by Tab.
TEST_F(MoviformWindowTest, ADateTypedKeepsItsValueWhenTheMouseLeavesItForTheRows) {
  AddItem("1001", 40, 400);
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ChooseCustomerByKeys();
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  code->setFocus();
  QTest::keyClicks(code, "1001");
  QTest::keyClick(code, Qt::Key_Return);
  QTableView* grid = form->Grid();
  ASSERT_TRUE(WaitFor([grid] { return grid->model()->rowCount() == 1; }, "the row entered"));
  const rt::Date today = shell::DEMODAY();
  const rt::Date typed = today.Day() > 1 ? today - 1 : today + 1;
  const QString shown = QString::fromStdString(rt::DTOC(typed, true));
  int quantity = 2;
  for (const char* name : {"CDATAPROT", "CDATADOC"}) {
    auto* date = form->findChild<QLineEdit*>(name);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(4, date->height() / 2));
    ASSERT_TRUE(WaitFor([date] { return QApplication::focusWidget() == date; }, std::string("the click into ") + name));
    date->selectAll();
    QTest::keyClicks(date, QString(shown).remove('/'));
    ASSERT_EQ(date->text().toStdString(), shown.toStdString()) << name;
    const QRect cell = grid->visualRect(grid->model()->index(0, MovidetailModel::kQta));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(WaitFor([grid] { return QApplication::focusWidget() == grid; }, "the click into the row"));
    QTest::keyClicks(grid, QString::number(quantity));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([grid, quantity] {
      return grid->model()->index(0, MovidetailModel::kQta).data().toString() == QString::number(quantity);
    }, "the quantity edited"));
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(date->text().toStdString(), shown.toStdString()) << name << " went back after the edit in the row";
    ++quantity;
  }
  sink_.AnswerNext(true);
  if (form) form->close();
}

TEST_F(MoviformWindowTest, TheDocumentDateReachedByTabTakesTheDigitsTyped) {
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  QTest::keyClicks(QApplication::focusWidget(), "5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* date = form->findChild<QLineEdit*>("CDATADOC");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == date; }, "Tab to the document date"));
  ASSERT_EQ(QApplication::focusWidget(), date);
  QTest::keyClicks(date, "13122026");
  QTest::keyClick(date, Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != date; }, "Tab out of the document date"));
  EXPECT_EQ(date->text(), "13/12/2026");
  sink_.AnswerNext(true);
  if (form) form->close();
}

using gui::guitest::BoxReader;

// F8 on a stored invoice first saves it, which ends the form, then says in a
// real box over that form which due dates it made: the form waits for its
// box and goes after it (it once went inside the box's loop and took the
// box with it, the program ending on a double free).
TEST_F(MoviformWindowTest, F8OnAStoredInvoiceSaysItsDueDatesInARealBoxThenCloses) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form;
  ASSERT_NO_FATAL_FAILURE(OpenStoredInvoiceWithATerm(&form));
  const BoxReader reader;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the invoice to close after its due dates' box"));
  ASSERT_EQ(reader.Texts().size(), 1) << reader.Texts().join(" | ").toStdString();
  EXPECT_TRUE(reader.Texts()[0].startsWith("Scadenze del documento")) << reader.Texts()[0].toStdString();
  auto todo = data::OpenTable("TODO", {}, true, true);
  int count = 0;
  for (todo->GoTop(); !todo->Eof(); todo->Skip()) ++count;
  EXPECT_EQ(count, 1);
}

// F5 on a stored invoice while another workstation holds the agenda's due
// dates past the wait: the window stays, read-only, with F5 still on; F5
// again once the agenda is free makes the due dates and closes it.
TEST_F(MoviformWindowTest, F5OnAnInvoiceWhoseDueDatesWereHeldElsewhereMakesThemOnceFree) {
  QPointer<MOVIFORM> form;
  ASSERT_NO_FATAL_FAILURE(OpenStoredInvoiceWithATerm(&form));
  shell::Glob().settings.scadenze = true;
  testing_support::HoldingProcess other([]() -> std::shared_ptr<void> {
    auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                         duedates::TodoLock::kInstalments, 1);
    return lock->Held() ? lock : nullptr;
  });
  ASSERT_TRUE(other.ready());
  const auto dueDates = [] {
    auto todo = data::OpenTable("TODO", {}, true, true);
    int count = 0;
    for (todo->GoTop(); !todo->Eof(); todo->Skip()) ++count;
    return count;
  };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_FALSE(Closed(form));
  EXPECT_EQ(dueDates(), 0);
  EXPECT_TRUE(form->findChild<QWidget*>("SALVA")->isEnabled());
  EXPECT_FALSE(form->findChild<QWidget*>("CNOTE")->isEnabled()) << "nothing but the due dates is saved any more";
  ASSERT_NE(QApplication::focusWidget(), nullptr) << "F5 reaches a window only through its focus";
  other.LetGo();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice to close once its due dates are made"));
  EXPECT_EQ(dueDates(), 1);
}

// Esc on an invoice whose due dates another workstation held past the
// wait: the clerk is asked to make them now, Yes by default. Yes takes F5's
// road: while they are still held the form stays, once free they are made
// and the form closes. No closes it, saying that the invoice stays without
// due dates until F8 on it makes them.
class PendingDueDatesEscTest : public MoviformWindowTest {
 protected:
  static int DueDatesOnDisk() {
    auto todo = data::OpenTable("TODO", {}, true, true);
    int count = 0;
    for (todo->GoTop(); !todo->Eof(); todo->Skip()) ++count;
    return count;
  }
  // The invoice saved by F5 while the other workstation holds the agenda.
  void SaveWhileHeld(QPointer<MOVIFORM>* form, std::unique_ptr<testing_support::HoldingProcess>* other) {
    ASSERT_NO_FATAL_FAILURE(OpenStoredInvoiceWithATerm(form));
    shell::Glob().settings.scadenze = true;
    *other = std::make_unique<testing_support::HoldingProcess>([]() -> std::shared_ptr<void> {
      auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                           duedates::TodoLock::kInstalments, 1);
      return lock->Held() ? lock : nullptr;
    });
    ASSERT_TRUE((*other)->ready());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(WaitForQueuedWork());
    ASSERT_FALSE(Closed(*form));
    ASSERT_EQ(DueDatesOnDisk(), 0);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    sink_.Clear();
  }
};

TEST_F(PendingDueDatesEscTest, EscAsksToMakeThemAndTheDefaultMakesThemOnceFree) {
  QPointer<MOVIFORM> form;
  std::unique_ptr<testing_support::HoldingProcess> other;
  ASSERT_NO_FATAL_FAILURE(SaveWhileHeld(&form, &other));
  // Questions unscripted: the default button answers, as Return would.
  rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
  const rt::ScopedMessageSink answering(clerk);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(clerk.Texts(rt::RecordingSink::Event::Question),
            std::vector<std::string>{"Le scadenze della fattura non sono ancora state create.\rCrearle ora ?"});
  EXPECT_EQ(clerk.UnscriptedCount(), 1);
  EXPECT_FALSE(Closed(form)) << "still held: the form stays for F5 or Esc again";
  EXPECT_EQ(DueDatesOnDisk(), 0);

  other->LetGo();
  clerk.Clear();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice to close once its due dates are made"));
  EXPECT_EQ(clerk.Texts(rt::RecordingSink::Event::Question).size(), 1u);
  EXPECT_EQ(DueDatesOnDisk(), 1);
}

TEST_F(PendingDueDatesEscTest, NoClosesTheFormSayingF8MakesThem) {
  QPointer<MOVIFORM> form;
  std::unique_ptr<testing_support::HoldingProcess> other;
  ASSERT_NO_FATAL_FAILURE(SaveWhileHeld(&form, &other));
  sink_.AnswerNext(false);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice to close"));
  EXPECT_EQ(sink_.PendingAnswers(), 0u) << "Esc asked nothing";
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("resta senza scadenze"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("F8"), std::string::npos) << told[0];
  other->LetGo();
  EXPECT_EQ(DueDatesOnDisk(), 0);
}

// Another workstation held the invoice when this form opened it: the form
// says so and is read-only. That workstation then saves the invoice on
// another day and leaves it. Whatever command runs from this form, nothing
// of the document is written: "Gestione documento", Stampa prints it as
// stored, with no question about the day this form still shows; F5 and F8
// say why they save nothing.
TEST_F(MoviformWindowTest, AFormOpenedWhileAnotherDeskHeldTheDocumentWritesNothingOfIt) {
  shell::Glob().settings.scadenze = false;
  AddItem("1", 10, 100);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "RD", 20, 4.4));
  const auto stored = [recno] {
    MOVIDOC h({}, true, true);
    h.GoTo(recno);
    return rt::DTOC(h.DATADOC()) + " " + rt::DTOC(h.DATAPROT()) + " " + rt::AllTrim(h.NUMDOC()) + " " +
           rt::FormatItalian(h.IMPORTO(), 2, false) + " " + rt::AllTrim(h.NOME());
  };
  // "Gestione documento" as the clerk chooses it: Stampa.
  std::vector<std::string> printed;
  SetFormCommand("GESTIONE", [&printed](MOVIFORM& window) {
    DocManEnv env;
    env.dialogs = [](const std::string&, const ActionRequest&) {
      ActionChoice c;
      c.LDIALOGOK = true;
      c.NGESTIONE = kActionPrint;
      c.LSTAMPA = true;
      c.NTLAB = 9;
      return std::optional<ActionChoice>(c);
    };
    env.print = [&printed](MoviformLogic& logic, const ActionChoice& choice) {
      DocPrintEnv p;
      p.prdoc = [&printed](std::vector<PrintDoc>& docs, MOVIDOC& h, const PrintOptions&,
                           std::vector<std::string> attached) {
        h.GoTo(docs.at(0).recno);
        printed.push_back(rt::DTOC(h.DATADOC()));
        return attached;
      };
      PrintDocument(logic, choice, p);
    };
    GESTIONE(window.Logic(), env);
  });
  const struct Uninstall {
    ~Uninstall() { SetFormCommand("GESTIONE", {}); }
  } uninstall;
  auto deskA = std::make_unique<testing_support::HoldingProcess>([recno]() -> std::shared_ptr<void> {
    auto h = std::make_shared<MOVIDOC>();
    return h->GoTo(recno) && h->RLock() ? h : nullptr;
  });
  ASSERT_TRUE(deskA->ready());
  QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "F", recno));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_TRUE(WaitForQueuedWork());
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("Il movimento è aperto da", 0), 0u) << told[0];
  ASSERT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "01/03/2026");

  // Desk A types the day before, saves and leaves the invoice.
  deskA->LetGo();
  const rt::Date typedThere = Day(2, 1);
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [recno, typedThere](int) {
                                           MOVIDOC h;
                                           if (!h.GoTo(recno) || !h.RLock()) return 1;
                                           return h.DATADOC(typedThere) && h.Commit() ? 0 : 2;
                                         }),
            std::vector<int>{0});
  const std::string changed = stored();
  ASSERT_EQ(changed.substr(0, 8), rt::DTOC(typedThere));

  sink_.Clear();
  sink_.AnswerNext(true);  // the Sì of a clerk asked to change the day back
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Question).empty())
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Question));
  EXPECT_EQ(printed, std::vector<std::string>{rt::DTOC(typedThere)})
      << "printed as stored; told " << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Warning))
      << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  EXPECT_EQ(stored(), changed);

  for (const Qt::Key key : {Qt::Key_F5, Qt::Key_F8}) {
    SCOPED_TRACE(QTest::toString(key));
    sink_.Clear();
    ASSERT_FALSE(Closed(form));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(QApplication::focusWidget(), key);
    ASSERT_TRUE(WaitForQueuedWork());
    const std::vector<std::string> warned = sink_.Texts(rt::RecordingSink::Event::Warning);
    ASSERT_EQ(warned.size(), 1u) << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
    EXPECT_NE(warned[0].find("non può essere salvato"), std::string::npos) << warned[0];
    EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Question).empty())
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Question));
    EXPECT_EQ(stored(), changed);
  }
  sink_.Clear();
  if (!Closed(form)) form->close();
  EXPECT_EQ(stored(), changed);
}

// A clerk who opens a stored invoice and types F8 and Return in one run (F3
// F8 Return from the list) has not read the box F8 brings up: the Return,
// typed 30 ms after F8 while the save still ran, leaves the box up, and the
// box waits for a key after a pause.
TEST_F(MoviformWindowTest, AReturnTypedRightBehindF8DoesNotAnswerTheDueDatesBox) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form;
  ASSERT_NO_FATAL_FAILURE(OpenStoredInvoiceWithATerm(&form));
  constexpr ulong kF8 = 1000000;
  std::optional<BoxReader> reader;
  QString typedInto;
  bool stillUp = false;
  QTimer typing;
  QObject::connect(&typing, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || reader.has_value()) return;
    typedInto = box->text();
    gui::guitest::PressAt(box, Qt::Key_Return, kF8 + 30);
    stillUp = box->isVisible();
    reader.emplace();
  });
  typing.start(5);
  // The clerk's key before the run, then a pause before F8. The pause is
  // the input under test, not a wait for a result: it is real as well as in
  // the press times, since a guard that reads only when keys arrive would
  // take the Return right behind F8 (which comes only as a shortcut) for a
  // key after a pause.
  QElapsedTimer pause;
  pause.start();
  gui::guitest::PressAt(QApplication::focusWidget(), Qt::Key_End, kF8 - 1000);
  ASSERT_TRUE(WaitFor([&] { return pause.elapsed() > 600; }, "twice a typist's pause"));
  gui::guitest::PressAt(QApplication::focusWidget(), Qt::Key_F8, kF8);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the invoice to close after its due dates' box"));
  typing.stop();
  EXPECT_TRUE(typedInto.startsWith("Scadenze del documento")) << typedInto.toStdString();
  EXPECT_TRUE(stillUp) << "the Return typed right behind F8 answered the due dates' box unread";
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->Texts().join(" | ").toStdString(), typedInto.toStdString());
}

// Choosing the customer of a new order copies the rows of its last sale and
// says so in a real box. The clerk typed on at once (the quantities of the
// next row, each with Return, a pause after the choice): those keys were on
// their way before the box showed. They answer nothing, open no picker and
// land in no field; the box says they were dropped and waits for the
// clerk's key after reading it; the order stores the copied rows as they
// were.
TEST_F(MoviformWindowTest, ARowTypedAheadOfTheLastSalesBoxIsDroppedAndTheBoxSaysSo) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  AddItem("1", 100, 10);
  AddItem("2", 100, 300);
  AddDocument("BVD", "ROSSI SPA", {{"1", 20, 1}, {"2", 4, 35}});
  QPointer<MOVIFORM> form = OpenNew("V", "O");
  ASSERT_TRUE(form);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  constexpr ulong kChoice = 7000000;
  gui::guitest::PressAt(QApplication::focusWidget(), Qt::Key_Tab, kChoice);
  // The clerk types on while the program works: the keys reach the
  // program's queue once the copied rows are in the grid, before their box
  // shows. The window system hands each of them to whatever holds the keys
  // when the program reads it.
  bool typedAhead = false;
  QObject::connect(form->Grid()->model(), &QAbstractItemModel::modelReset, form, [&] {
    if (typedAhead || form->Grid()->model()->rowCount() == 0) return;
    typedAhead = true;
    ulong typed = kChoice + 400;
    for (const Qt::Key key : {Qt::Key_4, Qt::Key_0, Qt::Key_Return, Qt::Key_8, Qt::Key_Return}) {
      QMetaObject::invokeMethod(
          qApp,
          [key, typed] {
            QWidget* target = QApplication::activeModalWidget();
            if (target == nullptr) target = QApplication::focusWidget();
            if (target != nullptr) gui::guitest::PressAt(target, key, typed);
          },
          Qt::QueuedConnection);
      typed += 100;
    }
  });
  // The clerk reads the box and answers it by Return; any other window a
  // key opened is named and closed.
  QString said;
  QString told;
  QStringList opened;
  QStringList others;
  QPointer<QMessageBox> answered;
  QTimer clerk;
  QObject::connect(&clerk, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      opened << modal->windowTitle();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    if (box == answered) return;
    if (answered.isNull()) {
      said = box->text();
      told = box->informativeText();
    } else {
      others << box->text();
    }
    answered = box;
    gui::guitest::PressAt(box, Qt::Key_Return, kChoice + 5000);
  });
  clerk.start(5);
  ASSERT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                      "the last sale's box answered by the clerk"));
  clerk.stop();
  EXPECT_TRUE(typedAhead);
  EXPECT_TRUE(said.startsWith("Sono state copiate le righe dell'ultima vendita")) << said.toStdString();
  EXPECT_EQ(told.toStdString(), "I tasti premuti prima di questo messaggio sono stati ignorati.");
  EXPECT_TRUE(opened.isEmpty()) << opened.join(" | ").toStdString();
  EXPECT_TRUE(others.isEmpty()) << others.join(" | ").toStdString();
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(form);
  for (const char* field : {"CSCONTO", "CNOTE", "CCODICE"}) {
    if (auto* edit = form->findChild<QLineEdit*>(field)) {
      const QString text = edit->text();
      EXPECT_FALSE(text.contains('4') || text.contains('8')) << field << " " << text.toStdString();
    }
  }

  // Stored by F5, the boxes it brings read and answered by Return.
  form->activateWindow();
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow() && QApplication::focusWidget() != nullptr; },
                      "the order active again"));
  const BoxReader reader;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the order stored by F5"));
  MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof() && h.CAUSALE() != "BVO"; h.Skip()) {
  }
  ASSERT_FALSE(h.Eof()) << "no order stored";
  EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
  EXPECT_EQ(h.SCONTO(), 0) << "keys typed ahead went into the discount";
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVO", h.NUMPROT()));
  std::map<std::string, double> rows;
  for (; !g.Eof(); g.Skip()) rows[rt::AllTrim(g.DESCRIZ())] += rt::Round(g.QTA(), 3);
  EXPECT_EQ(rows, (std::map<std::string, double>{{"ARTICOLO 1", 20}, {"ARTICOLO 2", 4}}));
}

// A sales DDT by keys with negative stock not allowed: a row's quantity
// raised beyond the stock and a code of an item without stock are each
// refused by a real box that says what was left undone and where negative
// stock is allowed; the row and the stock on disk stay as they were. With
// negative stock allowed, the same keys go through.
TEST_F(MoviformWindowTest, AStockRefusalByKeysSaysWhatWasLeftUndoneAndWhereToAct) {
  AddItem("1", 1, 10);
  AddItem("2", 0, 0);
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ASSERT_TRUE(form);
  ChooseCustomerByKeys();
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  QTableView* grid = form->Grid();
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 1; }, "the row of item 1"));
  ASSERT_EQ(StockOf("1").giacenza, 0);
  const auto quantityOnDisk = [] {
    GIORMAG g({}, true, true);
    std::vector<double> out;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (!g.Deleted()) out.push_back(g.QTA());
    }
    return out;
  };
  // From the code box, Shift+Tab to the row's quantity, 5 and Return.
  const auto raiseToFive = [&] {
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == code; }, "the focus on the code"));
    QTest::keyClick(code, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == grid; }, "Shift+Tab to the quantity"));
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, MovidetailModel::kQta));
    QTest::keyClicks(grid, "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  const std::string way =
      "La giacenza si carica con un documento d'acquisto o da Magazzino > Movimenti diversi; la vendita senza "
      "giacenza si permette in Servizi > Preferenze > Magazzino, \"Giacenza negativa\".";
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const BoxReader reader;
    ASSERT_NO_FATAL_FAILURE(raiseToFive());
    ASSERT_TRUE(WaitFor([&] { return reader.Texts().size() == 1; }, "the quantity refused"));
    EXPECT_EQ(reader.Texts()[0].toStdString(),
              "La giacenza di ARTICOLO 1 ammonta a 0 unità.\nLa riga non è stata salvata.\n" + way);
    ASSERT_TRUE(WaitForQueuedWork());
    ASSERT_TRUE(form);
    EXPECT_EQ(quantityOnDisk(), std::vector<double>{1});
    EXPECT_EQ(StockOf("1").giacenza, 0);
    EXPECT_EQ(grid->model()->index(0, MovidetailModel::kQta).data().toString().trimmed(), "1");

    // An item without stock typed in the code box: no row.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    code->setFocus();
    QTest::keyClicks(code, "2");
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return reader.Texts().size() == 2; }, "the code refused"));
    EXPECT_EQ(reader.Texts()[1].toStdString(),
              "L' articolo ARTICOLO 2 non è disponibile.\nLa riga non è stata salvata.\n" + way);
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(quantityOnDisk(), std::vector<double>{1});
    EXPECT_EQ(StockOf("2").giacenza, 0);
    EXPECT_EQ(grid->model()->rowCount(), 1);
  }

  shell::Glob().settings.giacenzaMeno = true;
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  code->setFocus();
  ASSERT_NO_FATAL_FAILURE(raiseToFive());
  ASSERT_TRUE(WaitFor([&] { return quantityOnDisk() == std::vector<double>{5}; }, "the quantity raised"));
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(StockOf("1").giacenza, -4);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty()) << sink_.Texts(rt::RecordingSink::Event::Error)[0];
  sink_.AnswerNext(true);
  if (form) form->close();
}

// A clerk's screen: 1280x1024 with a window manager's frames. The tests of
// the form's size run in a child process of their own on such a screen
// (the offscreen platform's screen is 800x600 unless told otherwise).
constexpr QSize kClerksScreen(1280, 1024);

bool OnAClerksScreen() { return QGuiApplication::primaryScreen()->size() == kClerksScreen; }

// Runs the current test again in a child process whose screen is a
// clerk's, and fails with the child's output when the child fails.
void RunOnAClerksScreen(const std::string& folder) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString config = QString::fromStdString(folder + "screen.json");
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "clerk", "x": 0, "y": 0,
      "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(kClerksScreen.width())
                 .arg(kClerksScreen.height())
                 .toUtf8());
  file.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
  ASSERT_TRUE(child.waitForFinished(240000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// What of the form lies off the screen or is cut by the form's own edge:
// empty when the whole form, every control it shows at its full minimum
// size, is in sight.
std::string OutOfSight(MOVIFORM& form) {
  std::string out;
  const QRect area = form.screen()->availableGeometry();
  const QRect frame = form.frameGeometry();
  if (!area.contains(frame)) {
    out += "the form " + std::to_string(frame.left()) + ".." + std::to_string(frame.right()) + " x " +
           std::to_string(frame.top()) + ".." + std::to_string(frame.bottom()) + " past the screen's " +
           std::to_string(area.right()) + " x " + std::to_string(area.bottom()) + "; ";
  }
  if (form.layout()->minimumSize().width() > form.width()) {
    out += "the form is " + std::to_string(form.width()) + " wide, its fields need " +
           std::to_string(form.layout()->minimumSize().width()) + "; ";
  }
  for (const char* name : {"SC_STATO", "CTOTALE", "CIMPORTO", "CIVA", "SALVA", "ABBANDONA"}) {
    auto* w = form.findChild<QWidget*>(name);
    if (w == nullptr || !w->isVisible()) continue;
    const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!area.contains(at) || !form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())))
      out += std::string(name) + " out of sight; ";
  }
  // What holds the form so wide.
  if (!out.empty()) {
    for (QWidget* w : form.findChildren<QWidget*>()) {
      if (!w->isVisible() || w->objectName().isEmpty() || w->parentWidget() != &form) continue;
      out += "\n  " + w->objectName().toStdString() + " min " + std::to_string(w->minimumWidth()) + " hint " +
             std::to_string(w->minimumSizeHint().width()) + " w " + std::to_string(w->width());
    }
  }
  return out;
}

// Every kind of document opens whole on a clerk's screen, the longest kind
// texts (an invoice made from a DDT, the longest e-invoice type) and a
// customer and payment of the longest names among them: a long text is cut
// with its whole in the tooltip, and the form never grows past the screen.
TEST_F(MoviformWindowTest, EveryKindOfFormOpensWholeOnAClerksScreen) {
  if (!OnAClerksScreen()) return RunOnAClerksScreen(root_.file(""));
  Add("ANAGRAFI", {{"NOME", T("SOCIETA COOPERATIVA AGRICOLA MERIDIO")}, {"T1", T("X")}, {"T2", T("X")}});
  Add("PAGAMEN", {{"CORR", T(" ")},
                  {"COD_PAG", T("LUNGO")},
                  {"PAGAMENTO", T("RIMESSA DIRETTA VISTA FATTURA FINE MESE 30 60 90 ")},
                  {"S01", T("0")}});
  AddItem("1", 10, 100);
  struct Kind {
    const char* name;
    const char* side;
    const char* kind;
    const char* causale;  // a stored document of this causale, when not empty
    const char* codfat;
  };
  const Kind kinds[] = {
      {"new TD01 invoice", "V", "F", "", ""},
      {"new TD04 credit note", "V", "N", "", ""},
      {"stored TD24 invoice", "V", "F", "BVF", "TD24"},
      {"stored TD24 credit note", "V", "N", "BVN", "TD24"},
      {"stored TD20 invoice", "V", "F", "BVF", "TD20"},
      {"new sales DDT", "V", "D", "", ""},
      {"new sales order", "V", "O", "", ""},
      {"new purchase DDT", "A", "D", "", ""},
      {"new purchase invoice", "A", "F", "", ""},
      {"new purchase order", "A", "O", "", ""},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    uint32_t recno = 0;
    if (*k.causale != 0) {
      recno = AddDocument(k.causale, "ROSSI SPA", {{"1", 2, 10}});
      MOVIDOC h;
      ASSERT_TRUE(h.GoTo(recno) && h.RLock());
      ASSERT_TRUE(h.PutText("CODFAT", k.codfat) && h.Commit());
      h.Unlock();
    }
    QPointer<MOVIFORM> form = EDITFORM(nullptr, Params(k.side, k.kind, recno));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_TRUE(WaitForQueuedWork());
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    ASSERT_NE(name, nullptr);
    const int longest = name->findText("SOCIETA COOPERATIVA AGRICOLA MERIDIO");
    if (longest >= 0) name->setCurrentIndex(longest);
    auto* payment = form->findChild<QComboBox*>("CCBPAGAMENTO");
    if (const int at = payment->findText("RIMESSA DIRETTA VISTA FATTURA FINE MESE 30 60 90"); at >= 0)
      payment->setCurrentIndex(at);
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(OutOfSight(*form), "");
    // The kind's whole text is at hand where the box cuts it.
    auto* kind = form->findChild<QLineEdit*>("CCAUSALE");
    if (kind != nullptr && kind->isVisible()) {
      const QString whole = QString::fromStdString(form->Logic().State().ctl.CCAUSALE);
      EXPECT_TRUE(kind->text() == whole || kind->toolTip() == whole)
          << kind->text().toStdString() << " | " << kind->toolTip().toStdString();
      if (*k.codfat != 0) {
        EXPECT_TRUE(whole.startsWith(k.codfat)) << whole.toStdString();
      }
    }
    if (recno == 0) {
      form->close();
    } else {
      QTest::keyClick(form, Qt::Key_F4);
    }
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form closed"));
  }
}

// An invoice made from a DDT turned into a credit note where it stands:
// the form stays whole inside the screen, its state, total and exits in
// sight.
TEST_F(MoviformWindowTest, AFormWidenedByItsNewKindStaysInsideTheScreen) {
  if (!OnAClerksScreen()) return RunOnAClerksScreen(root_.file(""));
  AddItem("1", 10, 100);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(recno) && h.RLock());
    ASSERT_TRUE(h.PutText("CODFAT", "TD24") && h.Commit());
    h.Unlock();
  }
  QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "F", recno));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_EQ(OutOfSight(*form), "");
  ActionChoice credit;
  credit.LDIALOGOK = true;
  credit.NGESTIONE = kActionToClosing;
  credit.CDCAUSALE = "NOTA DI CREDITO";
  DocManEnv env;
  env.dialogs = [credit](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(credit); };
  GESTIONE(form->Logic(), env);
  form->ShowState();
  ASSERT_TRUE(form->windowTitle().contains("Nota di credito")) << form->windowTitle().toStdString();
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(OutOfSight(*form), "");
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  if (form) form->close();
}

// A clerk who sets the payment and the discount by hand, then goes back to
// the customer with Shift+Tab to check it and leaves it forward again, keeps
// both, on a document not yet stored (the firm has sites: the customer's
// choice does not store it); choosing another customer brings that one's
// conditions.
TEST_F(MoviformWindowTest, TheSameCustomerLeftAgainKeepsThePaymentAndDiscountSetByHand) {
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  ChooseCustomerByKeys();
  auto* payment = form->findChild<QComboBox*>("CCBPAGAMENTO");
  auto* discount = form->findChild<QLineEdit*>("CSCONTO");
  ASSERT_EQ(payment->currentText(), "RIBA 30 GG");
  ASSERT_EQ(QApplication::focusWidget(), discount);
  QTest::keyClicks(discount, "5");
  payment->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBPAGAMENTO", "RIMESSA DIRETTA"));
  QTest::keyClick(payment, Qt::Key_Backtab);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_NO_FATAL_FAILURE(LeftCustomer());
  ASSERT_TRUE(form);
  EXPECT_EQ(Headers(), 0) << "the document was stored: the case under test is one not yet stored";
  EXPECT_EQ(payment->currentText(), "RIMESSA DIRETTA");
  EXPECT_EQ(discount->text(), "5,00");
  EXPECT_EQ(form->Logic().State().ctl.CSCONTO, 5);
  // Another customer is a new choice: its own conditions (no payment term,
  // no discount) replace the ones set by hand.
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  // The payment box's exit sends the focus on to the discount: the clerk
  // comes back to the customer from there.
  name->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitForQueuedWork());
  name->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_EQ(QApplication::focusWidget(), name);
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", "BIANCHI SRL"));
  QTest::keyClick(name, Qt::Key_Tab);
  ASSERT_NO_FATAL_FAILURE(LeftCustomer());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Logic().State().ctl.CCBNOME, "BIANCHI SRL");
  EXPECT_EQ(payment->currentText(), "");
  EXPECT_EQ(discount->text(), "");
  if (form) form->close();
}

// A refused save in a real box: once Return closes it, the keys are in the
// field the box names, and what the clerk types next lands there.
TEST_F(MoviformWindowTest, AfterARefusalsBoxTheKeysTypedLandInTheFieldItNames) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  // The form opened from a list in the main window, as the program does.
  QWidget main;
  main.resize(1200, 900);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QPointer<MOVIFORM> form = EDITFORM(&main, Params("A", "D"));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }, "the form's first field with the keys"));
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  const auto answered = gui::guitest::AnswerNextBoxWithReturn();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);  // "Inserire il Fornitore"
  ASSERT_TRUE(QTest::qWaitFor([&answered] { return *answered; }, gui::guitest::kBoxDeadlineMs));
  ASSERT_TRUE(WaitForQueuedWork());
  QTest::qWait(300);  // the window manager's turn
  ASSERT_TRUE(form);
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form.data(); }, "the form active again"));
  ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }, "a widget with the keys"));
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  // The number typed there, as if the keys were still in the number, is
  // no supplier: the box says so, the keys are not lost in silence.
  QTest::keyClicks(QApplication::focusWidget(), "123");
  EXPECT_EQ(ui::LastRefusedKeyNotice().toStdString(), "\"Fornitore\": nessuna voce comincia con \"123\"");
  EXPECT_EQ(form->findChild<QComboBox*>("CCBNOME")->currentText(), "");
  QTest::qWait(QApplication::keyboardInputInterval() + 100);  // the clerk reads it
  QTest::keyClicks(QApplication::focusWidget(), "VERDI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(form->findChild<QComboBox*>("CCBNOME")->currentText().toStdString(), "VERDI FORNITURE");
  EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text(), "") << "the supplier's name went into the number";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the document closed by F4"));
}

// The header walked by Shift+Tab is the Tab walk reversed: from "Sconto"
// back to "Pagamento", the customer, and on.
TEST_F(MoviformWindowTest, ShiftTabWalksTheHeaderAsTabDoesReversed) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ChooseCustomerByKeys();
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "CSCONTO");
  const auto walk = [](Qt::Key key, Qt::KeyboardModifiers mods) {
    std::vector<std::string> seen{QApplication::focusWidget()->objectName().toStdString()};
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, mods);
      EXPECT_TRUE(WaitForQueuedWork());
      seen.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    return seen;
  };
  const std::vector<std::string> back = walk(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(back[1], "CCBPAGAMENTO");
  std::vector<std::string> forth = walk(Qt::Key_Tab, Qt::NoModifier);
  std::reverse(forth.begin(), forth.end());
  EXPECT_EQ(forth, back);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  sink_.AnswerNext(true);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the document closed by F4"));
}

// A purchase DDT asked for its supplier first: Tab from the supplier leads
// to the supplier's n° and Data, in screen order, and what is typed there is
// the DDT's number and date.
TEST_F(MoviformWindowTest, TabFromThePurchaseSupplierLeadsToItsNumberAndDate) {
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);  // "Inserire il Fornitore"
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "VER");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  LeftCustomer();
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "CNUMDOC");
  QTest::keyClicks(QApplication::focusWidget(), "57");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "CDATADOC");
  QTest::keyClicks(QApplication::focusWidget(), "14122026");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text().toStdString(), "57");
  EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "14/12/2026");
  EXPECT_EQ(form->findChild<QComboBox*>("CCBNOME")->currentText().toStdString(), "VERDI FORNITURE");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  sink_.AnswerNext(true);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the document closed by F4"));
}

// A purchase invoice whose number, the supplier's, is typed and whose date
// is left as the new form shows it: F5 says the date is wanted and gives it
// the keys, nothing stored; with the date typed, F5 stores it with it.
TEST_F(MoviformWindowTest, APurchaseInvoiceLeftWithoutItsDateIsAskedForItByF5) {
  QPointer<MOVIFORM> form = OpenNew("A", "F");
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  QTest::keyClicks(QApplication::focusWidget(), "A/77");
  form->findChild<QComboBox*>("CCBNOME")->setFocus();
  QTest::keyClicks(QApplication::focusWidget(), "VER");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  LeftCustomer();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(rt::RecordingSink::Event::Error).empty(); }, "the save refused"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{kDateMissing});
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CDATADOC");
  EXPECT_EQ(Headers(), 0);
  QTest::keyClicks(QApplication::focusWidget(), "14122026");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  sink_.AnswerNext(true);  // saved without rows
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Headers() == 1; }, "the invoice stored"));
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "A/77");
  EXPECT_EQ(h.DATADOC(), rt::Date::FromYmd(2026, 12, 14));
  if (form) form->close();
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice closed"));
}

// A clerk who answers the question about a document without rows with
// Return: its default button; the other questions as scripted.
class ReturnAnswersSink final : public rt::ForwardingSink {
 public:
  explicit ReturnAnswersSink(rt::RecordingSink& inner) : ForwardingSink(inner), inner_(inner) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    if (text.starts_with("Il documento non contiene righe")) inner_.AnswerNext(defaultYes);
    return Next().Ask(title, text, defaultYes);
  }

 private:
  rt::RecordingSink& inner_;
};

// A received invoice none of whose lines found its item is a document
// without rows like any new one: F5 asks first, Return answers "No" and
// leaves the import pending (nothing more stored, the window open); Esc then
// takes the document and its attached file out again.
TEST_F(MoviformWindowTest, AnImportWithoutRowsAsksBeforeItsSaveAndReturnKeepsItPending) {
  shell::Glob().settings.iFatFM = false;
  testing_support::TempDir dir;
  const std::string path = dir.file("senza_righe.xml");
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<p:FatturaElettronica versione="FPR12" xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2">
 <FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice>
  </IdTrasmittente><ProgressivoInvio>1</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione>
  <CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione><CedentePrestatore><DatiAnagrafici>
  <IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>00743110157</IdCodice></IdFiscaleIVA>
  <Anagrafica><Denominazione>Fornitore Uno</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore>
  <CessionarioCommittente><DatiAnagrafici><CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale><Anagrafica>
  <Denominazione>NOI</Denominazione></Anagrafica></DatiAnagrafici></CessionarioCommittente>
 </FatturaElettronicaHeader>
 <FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>
  <Divisa>EUR</Divisa><Data>2026-03-15</Data><Numero>101</Numero></DatiGeneraliDocumento></DatiGenerali>
  <DatiBeniServizi><DettaglioLinee><NumeroLinea>1</NumeroLinea><CodiceArticolo><CodiceTipo>COD</CodiceTipo>
   <CodiceValore>SUP-9</CodiceValore></CodiceArticolo><Descrizione>Dado</Descrizione><Quantita>1.00</Quantita>
   <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA>
  </DettaglioLinee><DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>10.00</ImponibileImporto>
  <Imposta>2.20</Imposta></DatiRiepilogo></DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>)";
  ReturnAnswersSink boxes(sink_);
  rt::ScopedMessageSink scoped(boxes);
  QPointer<MOVIFORM> form = OpenNew("A", "F");
  ASSERT_TRUE(form);
  const int importKey = ui::NamedKey(form->Button("FATX")->toolTip());
  ASSERT_GT(importKey, 0) << form->Button("FATX")->toolTip().toStdString();
  const QKeyCombination keys = gui::FunctionKeys::Sequence(importKey)[0];
  sink_.ChooseNext(path);
  QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(rt::RecordingSink::Event::Warning).empty(); }, "the lines refused"));
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning)[0].rfind("Righe della fattura non importate", 0), 0u);
  ASSERT_EQ(Headers(), 1) << "the import stores its header";
  const std::string attached = AttachmentFolder() + "senza_righe.xml";
  ASSERT_TRUE(std::filesystem::exists(attached));
  ASSERT_TRUE(WaitForQueuedWork());

  sink_.Clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question),
            std::vector<std::string>{"Il documento non contiene righe.\r\rConfermi il salvataggio ?"});
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible()) << "Return saved the empty invoice";
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty())
      << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  {
    MOVIDOC h({}, true, true);
    h.GoTop();
    ASSERT_FALSE(h.Eof());
    EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "101");
  }

  // Esc leaves the pending import: nothing of it stays.
  sink_.AnswerNext(true);  // leave it, if asked
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return Closed(form); }, "the form closed by Esc"));
  EXPECT_EQ(Headers(), 0);
  DOC attachments({}, true, true);
  EXPECT_EQ(attachments.CountLive(), 0u);
  EXPECT_FALSE(std::filesystem::exists(attached));
}

// An invoice whose customer was chosen by keys (which stores its header, for
// the rows of his last sale) and which has no row: the save that finishes
// it, by Return from the discount or by F5, asks as a first save does. "No"
// leaves the form open on it, nothing more stored, and Esc then takes it
// out with its number; "Yes" keeps it, numbered as the first.
TEST_F(MoviformWindowTest, AnInvoiceWithoutRowsIsAskedAboutByTheSaveThatFinishesIt) {
  const std::vector<std::string> asked{"Il documento non contiene righe.\r\rConfermi il salvataggio ?"};
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"Return from the discount",
       [] {
         QTest::keyClicks(QApplication::focusWidget(), "2");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       }},
      {"F5", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); }},
  };
  for (const auto& [road, finish] : roads) {
    SCOPED_TRACE(road);
    sink_.Clear();
    QPointer<MOVIFORM> form = OpenNew("V", "F");
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(ChooseCustomerByKeys());
    ASSERT_EQ(Headers(), 1) << "the customer's choice stores the header";
    ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "CSCONTO");
    sink_.AnswerNext(false);
    finish();
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question), asked);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible()) << "the invoice without rows was kept";
    EXPECT_EQ(StoredNumbers(), std::vector<std::string>{"BVF 1"});
    // Left now, it goes as it would have right after the customer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the form closed by Esc"));
    EXPECT_EQ(Headers(), 0);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question), asked);
  }
  sink_.Clear();
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  ASSERT_NO_FATAL_FAILURE(ChooseCustomerByKeys());
  sink_.AnswerNext(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice kept by Yes"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question), asked);
  EXPECT_EQ(StoredNumbers(), std::vector<std::string>{"BVF 1"});
}

// A row typed (its code and Return) into a document being made from another
// by F10, before its F5, on each road: the grid shows it with the rows taken,
// the grid's rows add up to the taxable amount shown, and F5 stores exactly
// the grid's rows under the new document.
TEST_F(MoviformWindowTest, ARowTypedIntoADocumentBeingMadeIsInItsGridBeforeF5) {
  struct Road {
    const char* name;
    std::string causale;  // the source's
    std::string kind;
    int action;
    std::string closing;
    std::string made;     // the new document's causale
    std::string mark;
  };
  const Road roads[] = {
      {"order to DDT", "BVO", "O", kActionToDdt, "", "BVD", "O"},
      {"DDT to invoice", "BVD", "D", kActionToInvoice, "", "BVF", "X"},
      {"invoice to credit note", "BVF", "F", kActionToClosing, "NOTA DI CREDITO", "BVN", "X"},
  };
  AddItem("1", 30, 60);
  {
    items::ITEMS it;
    ASSERT_TRUE(it.GoTo(AddItem("2", 30, 60)) && it.RLock());
    it.LISTINO1(10);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  using Rows = std::map<std::string, double>;
  int number = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const uint32_t source =
        AddDocument(road.causale, "ROSSI SPA", {{"1", 3, 10, "", "I", road.mark}}, "R", std::to_string(++number));
    ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(source, "R30", 30, 6.6));
    if (road.causale == "BVO") {
      items::ITEMS it;
      ASSERT_TRUE(it.GoTo(1) && it.RLock());
      it.QTA_PRE(3);  // the confirmed order's commitment
      ASSERT_TRUE(it.Commit());
      it.Unlock();
    }
    ActionChoice choice;
    choice.LDIALOGOK = true;
    choice.NGESTIONE = road.action;
    choice.CDCAUSALE = road.closing;
    SetFormCommand("GESTIONE", [choice](MOVIFORM& window) {
      DocManEnv env;
      env.dialogs = [choice](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
      GESTIONE(window.Logic(), env);
    });
    QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", road.kind, source));
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    ASSERT_TRUE(WaitFor([&] { return form && form->Logic().State().CCAUS == road.made; }, "F10 makes the document"));
    ASSERT_TRUE(WaitForQueuedWork());
    // Two of the three pieces taken, typed in the grid.
    QTableView* table = form->Grid();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, MovidetailModel::kQta));
    table->edit(table->currentIndex());
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(table->indexWidget(table->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return editor.isNull() || !editor->isVisible(); }, "the quantity typed"));
    ASSERT_TRUE(WaitForQueuedWork());
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    code->setFocus();
    sink_.AnswerNext(true);  // a row added to a document of a chain
    QTest::keyClicks(code, "2");
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);

    QAbstractItemModel* grid = form->Grid()->model();
    Rows shown;
    double taxable = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
      shown[grid->index(row, MovidetailModel::kCodice).data().toString().toStdString()] +=
          rt::ValItalian(grid->index(row, MovidetailModel::kQta).data().toString().toStdString());
      taxable += rt::ValItalian(grid->index(row, MovidetailModel::kImponibile).data().toString().toStdString());
    }
    EXPECT_EQ(shown, (Rows{{rt::AllTrim(Code("1")), 2}, {rt::AllTrim(Code("2")), 1}})) << "the typed row in the grid";
    EXPECT_EQ(rt::FormatItalian(taxable, 2, true), "30,00") << "2 x 10,00 and 1 x 10,00";
    EXPECT_EQ(form->findChild<QLineEdit*>("CIMPORTO")->text().toStdString(), "30,00");

    const uint32_t made = form->Logic().HeaderRecNo();
    for (int i = 0; i < 2 && !Closed(form); ++i) {
      QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.data(), Qt::Key_F5);
      ASSERT_TRUE(WaitForQueuedWork());
    }
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "F5 stores the document"));
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(made));
    EXPECT_EQ(h.CAUSALE(), road.made);
    GIORMAG g({}, true, true);
    Rows stored;
    ASSERT_TRUE(g.SelectDocument(road.made, h.NUMPROT()));
    for (; !g.Eof(); g.Skip()) stored[rt::AllTrim(g.CODICE())] += g.QTA();
    EXPECT_EQ(stored, shown) << "the stored rows are the grid's";
  }
  SetFormCommand("GESTIONE", {});
}


// A clerk who knows the form types a new document's rows without waiting
// for it: a code and Return, the next code and Return, Shift+Tab back to the
// row just entered and its quantity. The keys come queued behind the first
// row's entry (a purchase's also starts its first save): each reaches the
// field it was typed for, in order, and the rows are stored as typed.
struct TypedAheadCase {
  const char* side;
  const char* kind;
  const char* causale;
  int everyMs;  // 0: every key queued at once
};

void PrintTo(const TypedAheadCase& c, std::ostream* os) { *os << c.causale << " every " << c.everyMs << " ms"; }

class RowsTypedAheadTest : public MoviformWindowTest, public ::testing::WithParamInterface<TypedAheadCase> {};

TEST_P(RowsTypedAheadTest, IntoANewDocumentStandAsTyped) {
  const TypedAheadCase& c = GetParam();
  AddItem("1", 10, 20);
  AddItem("2", 10, 20);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form = OpenNew(c.side, c.kind);
  ASSERT_TRUE(form);
  auto* number = form->findChild<QLineEdit*>("CNUMDOC");
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_TRUE(number != nullptr && code != nullptr);
  if (std::string(c.side) == "A") {
    QTest::keyClicks(number, "57");
    form->findChild<QComboBox*>("CCBNOME")->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "VERDI");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    LeftCustomer();
    auto* date = form->findChild<QLineEdit*>("CDATADOC");
    date->setFocus();
    date->selectAll();
    const QString today = QString::fromStdString(rt::DTOS(shell::DEMODAY()));
    QTest::keyClicks(date, today.mid(6, 2) + today.mid(4, 2) + today.left(4));
    QTest::keyClick(date, Qt::Key_Tab);
    ASSERT_TRUE(WaitForQueuedWork());
    ASSERT_EQ(Headers(), 0) << "the first row stores a purchase";
  } else {
    ChooseCustomerByKeys();
    ASSERT_EQ(Headers(), 1) << "the customer's choice stores a sale";
  }
  code->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == code; }, "the focus on the code"));

  const gui::guitest::BoxReader reader;
  const gui::guitest::TypistAhead typist({{Qt::Key_1, "1"},
                                          {Qt::Key_Return, "\r"},
                                          {Qt::Key_2, "2"},
                                          {Qt::Key_Return, "\r"},
                                          {Qt::Key_Backtab, ""},
                                          {Qt::Key_5, "5"},
                                          {Qt::Key_Return, "\r"}},
                                         c.everyMs);
  ASSERT_TRUE(WaitFor([&] { return typist.Done(); }, "the rows typed"));
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(form);
  const uint32_t recno = form->Logic().HeaderRecNo();
  ASSERT_NE(recno, 0u) << "the document was not stored by its first row; boxes: "
                       << reader.Texts().join(" | ").toStdString();
  ASSERT_NO_FATAL_FAILURE(SaveByF5(form));

  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  EXPECT_EQ(h.CAUSALE(), c.causale);
  EXPECT_EQ(StoredRows(c.causale, h.NUMPROT()), (std::map<std::string, double>{{"1", 1}, {"2", 5}}))
      << "boxes: " << reader.Texts().join(" | ").toStdString();
  const double sign = std::string(c.side) == "A" ? 1 : -1;
  EXPECT_EQ(StockOf("1").giacenza, 10 + sign * 1);
  EXPECT_EQ(StockOf("2").giacenza, 10 + sign * 5);
}

INSTANTIATE_TEST_SUITE_P(Paces, RowsTypedAheadTest,
                         ::testing::Values(TypedAheadCase{"V", "D", "BVD", 0}, TypedAheadCase{"V", "D", "BVD", 10},
                                           TypedAheadCase{"V", "D", "BVD", 30}, TypedAheadCase{"A", "D", "BAD", 0},
                                           TypedAheadCase{"A", "D", "BAD", 10}, TypedAheadCase{"A", "D", "BAD", 30}),
                         [](const ::testing::TestParamInfo<TypedAheadCase>& info) {
                           return std::string(info.param.causale) + "Every" + std::to_string(info.param.everyMs) + "ms";
                         });

// A sales DDT typed on by a clerk who does not wait: the code of an item
// sold under its cost and Return, the next row's code 1001 and Return,
// Shift+Tab to its quantity, 2 and Return, each key given to whatever has
// the keyboard when the program reads it. The warning
// at the first code comes up among them: a row is stored as typed, or the
// box says the keys typed were dropped. A row of an item sold above its cost,
// with no box, is stored as typed.
struct UnderCostCase {
  bool underCost;
  int everyMs;
};

void PrintTo(const UnderCostCase& c, std::ostream* os) {
  *os << (c.underCost ? "under cost" : "above cost") << " every " << c.everyMs << " ms";
}

class RowsTypedOnBehindAWarningTest : public MoviformWindowTest,
                                      public ::testing::WithParamInterface<UnderCostCase> {};

TEST_P(RowsTypedOnBehindAWarningTest, AreStoredAsTypedOrTheBoxSaysTheyWereDropped) {
  const UnderCostCase& c = GetParam();
  const uint32_t first = AddItem("1000", 10, 100);  // costs 10,00 a piece
  AddItem("1001", 10, 20);
  {
    items::ITEMS it;
    ASSERT_TRUE(it.GoTo(first) && it.RLock() && it.LISTINO1(c.underCost ? 5 : 15) && it.Commit());
    it.Unlock();
  }
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QPointer<MOVIFORM> form = OpenNew("V", "D");
  ASSERT_TRUE(form);
  ChooseCustomerByKeys();
  ASSERT_EQ(Headers(), 1) << "the customer's choice stores a sale";
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  code->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == code; }, "the focus on the code"));

  const gui::guitest::BoxReader reader;
  const gui::guitest::TypistAhead typist(
      {{Qt::Key_1, "1"}, {Qt::Key_0, "0"}, {Qt::Key_0, "0"}, {Qt::Key_0, "0"}, {Qt::Key_Return, "\r"},
       {Qt::Key_1, "1"}, {Qt::Key_0, "0"}, {Qt::Key_0, "0"}, {Qt::Key_1, "1"}, {Qt::Key_Return, "\r"},
       {Qt::Key_Backtab, ""}, {Qt::Key_2, "2"}, {Qt::Key_Return, "\r"}},
      c.everyMs, gui::guitest::KeysTo::kFocus);
  ASSERT_TRUE(WaitFor([&] { return typist.Done(); }, "the rows typed"));
  ASSERT_TRUE(WaitForQueuedWork());
  ASSERT_TRUE(form);
  const uint32_t recno = form->Logic().HeaderRecNo();
  ASSERT_NO_FATAL_FAILURE(SaveByF5(form));

  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  std::map<std::string, double> stored = StoredRows("BVD", h.NUMPROT());
  const std::string said = reader.Texts().join(" | ").toStdString();
  EXPECT_EQ(reader.Texts().filter("SOTTOCOSTO").size(), c.underCost ? 1 : 0) << said;
  EXPECT_EQ(StockOf("1000").giacenza, 10 - stored["1000"]);
  EXPECT_EQ(StockOf("1001").giacenza, 10 - stored["1001"]);
  const std::map<std::string, double> typed = {{"1000", 1}, {"1001", 2}};
  if (!c.underCost) {
    EXPECT_EQ(stored, typed) << said;
    return;
  }
  ASSERT_GE(stored["1000"], 1) << "the row of the code entered before the box";
  if (stored != typed) {
    EXPECT_EQ(reader.Notes().filter("I tasti premuti prima di questo messaggio sono stati ignorati.").size(), 1)
        << "stored " << ::testing::PrintToString(stored) << " of the rows typed, and the box said nothing: " << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, RowsTypedOnBehindAWarningTest,
                         ::testing::Values(UnderCostCase{false, 80}, UnderCostCase{true, 80},
                                           UnderCostCase{true, 150}),
                         [](const ::testing::TestParamInfo<UnderCostCase>& info) {
                           return std::string(info.param.underCost ? "UnderCost" : "AboveCost") + "Every" +
                                  std::to_string(info.param.everyMs) + "ms";
                         });

// An invoice whose journal entry lies in the journal book printed
// definitively, opened by the administrator and by an ordinary operator:
// the form says so when it opens; a row changed and F5 are refused with the
// print's date, nothing stored, the entry and the totals as printed; the
// notes, which reach no entry, are still saved. No box names the clerk.
TEST_F(MoviformWindowTest, AnInvoiceWhoseEntryIsPrintedKeepsEveryFigureItsEntryHolds) {
  data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  shell::Glob().settings.autoC = true;
  AddItem("1", 100, 1000);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "RD", 20, 4.4));
  ASSERT_NO_FATAL_FAILURE(AddSaleEntry(recno, {{"C", 24.4, 0}, {"R", 0, 20}, {"I", 0, 4.4}}));
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {Day(3, 1), 1, "1"}));
  const std::string printed = "Il movimento contabile del Documento è stato stampato definitivamente il " +
                              rt::DTOC(Day(3, 1)) + ":";
  const auto stored = [&] {
    MOVIDOC h({}, true, true);
    h.GoTo(recno);
    GIORMAG rows({}, true, true);
    double quantity = 0;
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) quantity += rows.QTA();
    auto lines = data::OpenTable("PNOTAD", {}, true, true);
    std::string entry;
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      entry += rt::AllTrim(lines->Text("CONTO")) + rt::FormatItalian(lines->Num("DARE") + lines->Num("AVERE"), 2, false) + " ";
    }
    return rt::FormatItalian(h.IMPORTO(), 2, false) + "|" + rt::FormatItalian(h.IVA(), 2, false) + "|" +
           std::to_string(static_cast<int>(quantity)) + "|" + entry + "|" + rt::AllTrim(h.NOTE());
  };
  const std::string before = stored();
  ASSERT_EQ(before, "20,00|4,40|2|C24,40 R20,00 I4,40 |");

  for (const char* rights : {"Z", "A"}) {
    SCOPED_TRACE(rights);
    shell::Glob().rightsLetter = rights;
    sink_.Clear();
    QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "F", recno));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const std::vector<std::string> warned = sink_.Texts(rt::RecordingSink::Event::Warning);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].rfind(printed, 0), 0u) << warned[0];
    // Quantity 3 typed in the row, then F5.
    QTableView* grid = form->Grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, MovidetailModel::kQta));
    grid->edit(grid->currentIndex());
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "3");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return editor.isNull() || !editor->isVisible(); }, "the quantity typed"));
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(form->findChild<QLineEdit*>("CIMPORTO")->text(), "30,00");
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_TRUE(WaitForQueuedWork());
    const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(printed, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("nota di credito"), std::string::npos) << errors[0];
    ASSERT_FALSE(Closed(form)) << "refused: the window stays";
    EXPECT_EQ(stored().substr(0, 10), "20,00|4,40") << "nothing of the header stored";
    // Left: the row goes back as it was.
    sink_.AnswerNext(true);
    QTest::keyClick(grid, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice left"));
    EXPECT_EQ(stored(), before);
    for (const std::string& text : sink_.Texts(rt::RecordingSink::Event::Warning)) {
      EXPECT_EQ(text.find("aperto dall'operatore"), std::string::npos) << text;
    }
  }

  // The notes reach no entry: they are saved.
  shell::Glob().rightsLetter = "Z";
  QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "F", recno));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  auto* notes = form->findChild<QWidget*>("CNOTE");
  notes->setFocus();
  QTest::keyClicks(notes, "Consegna al piano");
  QTest::keyClick(notes, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Closed(form); }, "the invoice saved by F5"));
  EXPECT_EQ(stored(), "20,00|4,40|2|C24,40 R20,00 I4,40 |Consegna al piano");
}

}  // namespace
}  // namespace documents::form
