// A sales DDT (or an order received and delivered) turned by keys into its
// invoice ("Fatturazione") in its form, with the entry proposals and the due
// dates on, each walk a program of its own that ends, over the program's own
// windows:
// - the invoice credited in the same form before its F5 ends as the same
//   chain with an F5 (and F3 from the list) between each step: documents,
//   lines, due dates, the items' figures; the next start undoes nothing and
//   the books hold every document with its due dates and entry;
// - the invoice left by Esc asks first: Yes gives it back with the chain
//   that made it (the source as before the conversion), No keeps the form
//   open, whose F5 then saves it as a save between would;
// - the invoice printed from "Gestione documento" before its F5, by the
//   PRINTER icon (on paper, which leaves it unmarked) or previewed, is never
//   given back: left by Esc it ends as F5 ends it, its PDF kept; so is one
//   e-invoiced, and the next invoice takes the next number and its own file;
// - a chain's first document printed (its DDT, or the DDT's invoice) and the
//   chain gone on: the form left by Esc, F4 or its close and Yes keeps that
//   document as F5 between would, and gives back only what came after it.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/conversion_note.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lines/giormag.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/print/progpa.h"
#include "documents/store/movidoc.h"
#include "documents/store/proposed_entry_note.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "records/allegati.h"
#include "registry/anagrafi.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "ui/dialog_keys.h"

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::ManageByKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::ShownProposal;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// Set in the process that walks: its data and program folders, its walk.
constexpr const char* kRoadData = "ZUBO_DDT_ROAD_DATA";
constexpr const char* kRoadProgram = "ZUBO_DDT_ROAD_PROGRAM";
constexpr const char* kRoadWalk = "ZUBO_DDT_ROAD_WALK";
// Set by hand: the command each walking process runs under, and how many
// times the exit walks run.
constexpr const char* kRoadWrapper = "ZUBO_DDT_ROAD_WRAPPER";
constexpr const char* kExitRuns = "ZUBO_DDT_ROAD_EXIT_RUNS";

// A step of "Gestione documento": its radio and the kind of the document it makes.
struct Step {
  const char* radio;
  char made;
};
constexpr Step kToDdt{"RB_EVADDT", 'D'};
constexpr Step kToInvoice{"RB_FATTURA", 'F'};
constexpr Step kToCreditNote{"RB_FATTURA", 'N'};
constexpr Step kOrderToInvoice{"RB_EVAFATTURA", 'F'};

// kEInvoicedThenEsc: printed on paper for a customer who takes the e-invoice,
// its "Progressivo spedizione" confirmed, then Esc. kFirstPrintedThenLeft:
// the first step's document printed (`preview` or on paper) before the next
// step, then the form left by `way` and Yes.
// kPrintedThenExit, kPreviewedThenExit: the program left instead of Esc;
// kEntriesThenExit: F5, then the program left with the entries proposed;
// kPrintedThenClosedOut: printed, then this workstation closed out by another.
// kEInvoicedTwiceThenExit: as kEInvoicedThenEsc, a Return key press sent
// straight to the form under the sending number's box, another to the box;
// then the accounting
// prints window opened and closed, another DDT invoiced and printed, and
// the program left with Esc on its invoice's entry.
enum class End {
  kSave,
  kEscYes,
  kEscNoThenSave,
  kPrintedThenEsc,
  kPreviewedThenEsc,
  kEInvoicedThenEsc,
  kFirstPrintedThenLeft,
  kPrintedThenExit,
  kPreviewedThenExit,
  kEntriesThenExit,
  kPrintedThenClosedOut,
  kEInvoicedTwiceThenExit
};
enum class Way { kEsc, kF4, kClose };

struct Walk {
  const char* name;
  char source;  // 'D' a DDT typed, 'O' an order typed and received
  std::vector<Step> steps;
  bool between = false;  // F5 after each step, the next from the list
  End end = End::kSave;
  bool partCredit = false;  // the credit note takes its first row out
  bool preview = false;
  Way way = Way::kEsc;
  Qt::Key entryAnswer = Qt::Key_F5;  // on each entry proposed on the way out
};

const std::vector<Walk>& Walks() {
  static const std::vector<Walk> walks = {
      {"ddt", 'D', {}},
      {"order", 'O', {}},
      {"ddt-invoice-between", 'D', {kToInvoice}, true},
      {"ddt-invoice-note-between", 'D', {kToInvoice, kToCreditNote}, true, End::kSave, true},
      {"ddt-invoice-note", 'D', {kToInvoice, kToCreditNote}, false, End::kSave, true},
      {"order-ddt-invoice-note-between", 'O', {kToDdt, kToInvoice, kToCreditNote}, true},
      {"order-ddt-invoice-note", 'O', {kToDdt, kToInvoice, kToCreditNote}},
      {"ddt-invoice-esc-yes", 'D', {kToInvoice}, false, End::kEscYes},
      {"order-ddt-invoice-esc-yes", 'O', {kToDdt, kToInvoice}, false, End::kEscYes},
      {"ddt-invoice-esc-no-save", 'D', {kToInvoice}, false, End::kEscNoThenSave},
      {"ddt-invoice-printed-esc", 'D', {kToInvoice}, false, End::kPrintedThenEsc},
      {"ddt-invoice-previewed-esc", 'D', {kToInvoice}, false, End::kPreviewedThenEsc},
      {"order-invoice-between", 'O', {kOrderToInvoice}, true},
      {"order-invoice-printed-esc", 'O', {kOrderToInvoice}, false, End::kPrintedThenEsc},
      {"ddt-invoice-einvoiced-esc", 'D', {kToInvoice}, false, End::kEInvoicedThenEsc},
      {"order-ddt-between", 'O', {kToDdt}, true},
      {"ddt-invoice-printed-note-esc", 'D', {kToInvoice, kToCreditNote}, false, End::kFirstPrintedThenLeft},
      {"ddt-invoice-previewed-note-esc", 'D', {kToInvoice, kToCreditNote}, false, End::kFirstPrintedThenLeft, false,
       true},
      {"ddt-invoice-printed-note-f4", 'D', {kToInvoice, kToCreditNote}, false, End::kFirstPrintedThenLeft, false,
       false, Way::kF4},
      {"ddt-invoice-previewed-note-close", 'D', {kToInvoice, kToCreditNote}, false, End::kFirstPrintedThenLeft,
       false, true, Way::kClose},
      {"order-ddt-printed-invoice-close", 'O', {kToDdt, kToInvoice}, false, End::kFirstPrintedThenLeft, false, false,
       Way::kClose},
      {"order-ddt-previewed-invoice-f4", 'O', {kToDdt, kToInvoice}, false, End::kFirstPrintedThenLeft, false, true,
       Way::kF4},
      {"ddt-invoice-printed-exit", 'D', {kToInvoice}, false, End::kPrintedThenExit},
      {"ddt-invoice-previewed-exit", 'D', {kToInvoice}, false, End::kPreviewedThenExit},
      {"ddt-invoice-printed-exit-esc", 'D', {kToInvoice}, false, End::kPrintedThenExit, false, false, Way::kEsc,
       Qt::Key_Escape},
      {"ddt-invoice-printed-exit-picked", 'D', {kToInvoice}, false, End::kPrintedThenExit},
      {"ddt-invoice-entry-exit", 'D', {kToInvoice}, false, End::kEntriesThenExit},
      {"ddt-invoice-note-entries-exit", 'D', {kToInvoice, kToCreditNote}, false, End::kEntriesThenExit, true},
      {"ddt-invoice-printed-closed-out", 'D', {kToInvoice}, false, End::kPrintedThenClosedOut},
      {"ddt-invoice-einvoiced-twice-exit", 'D', {kToInvoice}, false, End::kEInvoicedTwiceThenExit, false, false,
       Way::kEsc, Qt::Key_Escape},
  };
  return walks;
}

int TabOf(char kind) { return kind == 'O' ? 0 : kind == 'D' ? 1 : kind == 'F' ? 2 : 3; }

// Today's year; a customer with his account and a 30 days' term, an item
// at 50,00 + VAT 22 % and none in stock, the reasons of a sale and of a
// credit note; the proposals of entries and the due dates on.
class DdtInvoiceRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = std::to_string(shell::DEMODAY().Year());
    const char* data = std::getenv(kRoadData);
    child_ = data != nullptr;
    if (child_) {
      LogInAt(std::getenv(kRoadProgram), data, {year_.c_str()});
    } else {
      LogInWithYears({year_.c_str()});
    }
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    g.settings.giacenzaMeno = true;
    if (!child_) {
      ASSERT_NO_FATAL_FAILURE(wiring::testsupport::MakeSaleRecords());
      Keep();
    }
    if (child_ && std::string(std::getenv(kRoadWalk)).starts_with("ddt-invoice-einvoiced")) {
      ASSERT_NO_FATAL_FAILURE(EInvoiceCustomer());
    }
    wiring::testsupport::NoAccountPicker();
    if (child_ && std::string(std::getenv(kRoadWalk)) == "ddt-invoice-printed-exit-picked") {
      ASSERT_NO_FATAL_FAILURE(CustomerAccountPicked());
    }
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  // The folders as the records left them, and back to that.
  void Keep() {
    namespace fs = std::filesystem;
    for (const auto& [from, to] : {std::pair{data_.path(), kept_.file("data")},
                                   std::pair{program_.path(), kept_.file("program")}}) {
      fs::copy(from, to, fs::copy_options::recursive);
    }
  }
  void BackToKept() {
    namespace fs = std::filesystem;
    for (const auto& [from, to] : {std::pair{kept_.file("data"), data_.path()},
                                   std::pair{kept_.file("program"), program_.path()}}) {
      for (const auto& e : fs::directory_iterator(to)) fs::remove_all(e.path());
      fs::copy(from, to, fs::copy_options::recursive);
    }
  }

  // The sales list on the page of `kind`.
  void ListOf(char kind) {
    if (list_.isNull()) {
      main_.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
      main_.Dispatch("_VENDITE");
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
        if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
      }
      ASSERT_FALSE(list_.isNull());
    }
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    list_->Tabs()->setCurrentIndex(TabOf(kind));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    list_->Browser()->setFocus();
  }

  // F3 on the latest document of `kind`'s page: its form.
  QPointer<documents::form::MOVIFORM> OpenFromList(char kind) {
    ListOf(kind);
    QAbstractItemModel* rows = list_->Browser()->model();
    list_->Browser()->setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
    QTest::keyClick(list_->Browser(), Qt::Key_F3);
    EXPECT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the document"));
    return FormHoldingKeys();
  }

  // F5 (or `key`) on the form, and F5 on each entry proposed, until none is left.
  void SaveWithEntries(const QPointer<documents::form::MOVIFORM>& form, Qt::Key key = Qt::Key_F5) {
    LeaveWithEntries(form, [key] { PressKey(key); });
  }
  // The form left by `leave`, and F5 on each entry proposed, until none is left.
  void LeaveWithEntries(const QPointer<documents::form::MOVIFORM>& form, const std::function<void()>& leave) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    leave();
    ASSERT_TRUE(WaitFor(
        [&] {
          if (QPointer<journal::PRNOTAFORM> entry = ShownProposal(); !entry.isNull()) {
            entry->activateWindow();
            QWidget* keys = QApplication::focusWidget();
            if (keys != nullptr && keys->window() == entry) QTest::keyClick(keys, Qt::Key_F5);
          }
          return (form.isNull() || !form->isVisible()) && ShownProposal() == nullptr;
        },
        "stored by F5 and its entries saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The program left as the clerk leaves it: the main window's close, Return
  // on what is asked; each entry proposal it shows meanwhile answered by
  // `answer` in its own window, and the main window closed again while the
  // program stays for one. The program ends with no proposal left standing.
  void LeaveProgram(Qt::Key answer) {
    main_.SetLoggedIn(true);
    int answered = 0;
    for (int closes = 0; closes < 5; ++closes) {
      main_.close();
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      if (!main_.isVisible()) break;
      while (QPointer<journal::PRNOTAFORM> entry = ShownProposal()) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(entry)) << "the proposal is not brought forward";
        PressKey(answer);
        ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the proposal answered"));
        ++answered;
      }
    }
    EXPECT_FALSE(main_.isVisible()) << "the program never ends";
    EXPECT_EQ(ShownProposal(), nullptr) << "an entry proposal left standing as the program ends";
    EXPECT_GT(answered, 0);
    EXPECT_THAT(sink_.Texts(Event::Question), ::testing::Contains("Vuoi uscire dal programma ?"));
    EXPECT_THAT(sink_.Texts(Event::Information),
                ::testing::Contains("Prima di uscire dal programma rispondere alla finestra ancora aperta."));
  }

  // Another workstation closes this one's session; the session check of the
  // clerk's next command finds it gone and the program ends whatever
  // stands: the entry its form's end proposed goes unanswered with the
  // main window, as the program's end takes it.
  void ClosedOut() {
    main_.SetLoggedIn(true);
    ASSERT_TRUE(shell::GEGUSE(false));
    EXPECT_FALSE(main_.OKGUSE());
    EXPECT_FALSE(main_.isVisible());
    std::vector<QPointer<QWidget>> standing;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<journal::PRNOTAFORM*>(w) != nullptr && w->isVisible()) standing.emplace_back(w);
    }
    EXPECT_EQ(standing.size(), 1u) << "the invoice's entry proposed on the way out";
    for (const QPointer<QWidget>& w : standing) delete w.data();
  }

  static int& AccountsPicked() {
    static int picked = 0;
    return picked;
  }
  // NERI SNC has no account of his own: his entry's proposal asks for it
  // in a modal window of its own, where the clerk chooses his account.
  static void CustomerAccountPicked() {
    registry::ANAGRAFI subjects;
    for (subjects.GoTop(); !subjects.Eof(); subjects.Skip()) {
      if (rt::AllTrim(subjects.NOME()) != "NERI SNC") continue;
      ASSERT_TRUE(subjects.RLock() && subjects.PDCCLI("") && subjects.Commit());
      subjects.Unlock();
    }
    journal::SetAccountPicker([](QWidget* owner, const std::string&, const std::string&) {
      ++AccountsPicked();
      QDialog picker(owner);
      QTimer::singleShot(50, &picker, &QDialog::accept);
      return picker.exec() == QDialog::Accepted ? std::optional(journal::Account{" 1. 1.    1", "NERI SNC"})
                                                : std::nullopt;
    });
  }

  // NERI SNC takes the e-invoice by his recipient code; the firm is set up to write it.
  static void EInvoiceCustomer() {
    documents::form::testsupport::SetEInvoiceCompany();
    registry::ANAGRAFI subjects;
    for (subjects.GoTop(); !subjects.Eof(); subjects.Skip()) {
      if (rt::AllTrim(subjects.NOME()) != "NERI SNC") continue;
      ASSERT_TRUE(subjects.RLock() && subjects.FATEL(3) && subjects.CODPA("ABC1234") && subjects.PIVA_N("IT") &&
                  subjects.PIVA("09876543217") && subjects.INDIRIZZO("Via Po 1") && subjects.CAP("10100") &&
                  subjects.CITTA("Torino") && subjects.PROV("TO") && subjects.Commit());
      subjects.Unlock();
    }
  }

  // How the sending number's box of an e-invoice is answered: not shown;
  // read, then Return typed; read, then one Return key press sent straight
  // to the form under it and one to its field.
  enum class Numbering { kNone, kTyped, kSent };

  // F10, "Documento", then the PRINTER icon (F5, on `paper`) or the
  // preview's key; the sending number's box answered as `numbering` says.
  void PrintByKeys(const QPointer<documents::form::MOVIFORM>& form, bool paper, Numbering numbering) {
    auto printed = tables::testsupport::WhenModal<documents::lists::ActionDialog>(
        [paper](documents::lists::ActionDialog* d) {
          auto* radio = d->findChild<QRadioButton*>("RB_STAMPA");
          ASSERT_NE(radio, nullptr);
          radio->setFocus();
          QTest::keyClick(radio, Qt::Key_Space);
          const int key = paper ? 5 : ui::ButtonKey(d->findChild<QPushButton*>("PREV"));
          ASSERT_GT(key, 0);
          QTest::keyClick(radio, static_cast<Qt::Key>(Qt::Key_F1 + key - 1));
        });
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The clerk reads the sending number's box, then Return confirms it.
    std::shared_ptr<bool> numbered;
    if (numbering == Numbering::kTyped) {
      numbered = tables::testsupport::WhenModal<documents::PROGPA>([](documents::PROGPA* n) {
        ASSERT_TRUE(QTest::qWaitFor([] { return gui::QtMessageSink::TakesKeysNow(); }));
        QTest::keyClick(n->NumberEdit(), Qt::Key_Return);
      });
    } else if (numbering == Numbering::kSent) {
      numbered = ReturnSentToTheBox(form);
    }
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(printed));
    if (numbered) {
      ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(numbered));
    }
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(form->isVisible());
  }

  // Once the sending number's box takes keys, one Return key press sent
  // straight to the field of `form` that had the keys before the box came
  // (a program's key reaches a window the box blocks for the clerk's),
  // then one to the box's field. True once sent.
  static std::shared_ptr<bool> ReturnSentToTheBox(const QPointer<documents::form::MOVIFORM>& form) {
    return tables::testsupport::WhenModal<documents::PROGPA>([form](documents::PROGPA* n) {
      ASSERT_TRUE(QTest::qWaitFor([] { return gui::QtMessageSink::TakesKeysNow(); }));
      const QPointer<documents::PROGPA> box(n);
      const std::initializer_list<QWidget*> fields{form.isNull() ? nullptr : form->focusWidget(), n->NumberEdit()};
      for (QWidget* to : fields) {
        ASSERT_NE(to, nullptr);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(to, &key);
        ASSERT_FALSE(form.isNull()) << "the form ended by the key sent to it under the box";
        ASSERT_FALSE(box.isNull());
      }
    });
  }

  // A DDT (`source` 'D') or an order received ('O') of three rows of 1001
  // for NERI SNC, typed in a new form of the list and stored by F5.
  void TypeSource(char source, bool einvoice) {
    ASSERT_NO_FATAL_FAILURE(ListOf(source));
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new document"));
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "NERI");
    PressKey(Qt::Key_Tab);
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    for (int i = 0; i < 3; ++i) {
      code->setFocus();
      QTest::keyClicks(code, "1001");
      PressKey(Qt::Key_Return);
    }
    // The e-invoice customer's form shows more than the three rows typed:
    // not this walk's concern, which reads numbers and files.
    ASSERT_TRUE(WaitFor(
        [&] {
          const int rows = form->Grid()->model()->rowCount();
          return einvoice ? rows >= 3 : rows == 3;
        },
        "the rows of 1001"));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the source stored by F5"));
    if (source == 'O') {
      form = OpenFromList('O');
      ASSERT_FALSE(form.isNull());
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_EMISSIONE"));
      ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the order received"));
    }
  }

  // The latest DDT turned into its invoice in its form ("Fatturazione").
  QPointer<documents::form::MOVIFORM> InvoicedFromList() {
    QPointer<documents::form::MOVIFORM> form = OpenFromList('D');
    if (form.isNull()) return form;
    const QString before = form->windowTitle();
    EXPECT_NO_FATAL_FAILURE(ManageByKeys(form, kToInvoice.radio));
    EXPECT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                        "the form turned into the invoice"));
    return form;
  }

  // The walk in the program at work.
  void Go(const Walk& w) {
    const bool einvoice = w.end == End::kEInvoicedThenEsc || w.end == End::kEInvoicedTwiceThenExit;
    ASSERT_NO_FATAL_FAILURE(TypeSource(w.source, einvoice));
    if (w.steps.empty()) return;
    QPointer<documents::form::MOVIFORM> form = OpenFromList(w.source);
    ASSERT_FALSE(form.isNull());
    for (const Step& s : w.steps) {
      const QString before = form->windowTitle();
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, s.radio));
      ASSERT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                          std::string("the form turned by ") + s.radio))
          << ::testing::PrintToString(sink_.Texts(Event::Warning))
          << ::testing::PrintToString(sink_.Texts(Event::Error));
      // A credit note takes back part of its invoice: its first row out.
      if (s.made == 'N' && w.partCredit) {
        ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 3; }, "the credit note's rows"));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->Grid()->setFocus();
        form->Grid()->setCurrentIndex(form->Grid()->model()->index(0, 0));
        sink_.AnswerNext(true);
        PressKey(Qt::Key_F6);
        ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 2; }, "the first row taken out"))
            << ::testing::PrintToString(sink_.Texts(Event::Question))
            << ::testing::PrintToString(sink_.Texts(Event::Warning))
            << ::testing::PrintToString(sink_.Texts(Event::Error));
      }
      if (w.end == End::kFirstPrintedThenLeft && &s == &w.steps.front()) {
        ASSERT_NO_FATAL_FAILURE(PrintByKeys(form, !w.preview, Numbering::kNone));
        ASSERT_TRUE(PdfKept(s.made == 'D' ? "ddt" : "fattura"))
            << ::testing::PrintToString(sink_.Texts(Event::Error));
      }
      if (w.between) {
        ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
        if (&s != &w.steps.back()) {
          form = OpenFromList(s.made);
          ASSERT_FALSE(form.isNull());
        }
      }
    }
    if (w.between) return;
    if (w.end == End::kSave) {
      ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
      return;
    }
    if (w.end == End::kEntriesThenExit) {
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      PressKey(Qt::Key_F5);
      ASSERT_TRUE(WaitFor([] { return ShownProposal() != nullptr; }, "the first entry proposed"));
      ASSERT_NO_FATAL_FAILURE(LeaveProgram(w.entryAnswer));
      return;
    }
    if (w.end == End::kPrintedThenEsc || w.end == End::kPreviewedThenEsc || w.end == End::kEInvoicedThenEsc ||
        w.end == End::kPrintedThenExit || w.end == End::kPreviewedThenExit || w.end == End::kPrintedThenClosedOut) {
      const bool paper = w.end != End::kPreviewedThenEsc && w.end != End::kPreviewedThenExit;
      ASSERT_NO_FATAL_FAILURE(
          PrintByKeys(form, paper, w.end == End::kEInvoicedThenEsc ? Numbering::kTyped : Numbering::kNone));
      ASSERT_TRUE(PdfKept()) << ::testing::PrintToString(sink_.Texts(Event::Error));
      sink_.Clear();
      if (w.end == End::kPrintedThenExit || w.end == End::kPreviewedThenExit) {
        ASSERT_NO_FATAL_FAILURE(LeaveProgram(w.entryAnswer));
        EXPECT_EQ(AccountsPicked(), std::string(w.name) == "ddt-invoice-printed-exit-picked" ? 1 : 0);
        return;
      }
      if (w.end == End::kPrintedThenClosedOut) {
        ASSERT_NO_FATAL_FAILURE(ClosedOut());
        return;
      }
      // Whatever is asked on the way out, Return takes the default.
      ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form, Qt::Key_Escape));
      EXPECT_THAT(sink_.Texts(Event::Question), ::testing::IsEmpty());
      return;
    }
    if (w.end == End::kEInvoicedTwiceThenExit) {
      // The key that answered the box ended nothing more: the printed
      // invoice's form stands, its entry not proposed, until Esc ends it.
      ASSERT_NO_FATAL_FAILURE(PrintByKeys(form, true, Numbering::kSent));
      ASSERT_TRUE(PdfKept()) << ::testing::PrintToString(sink_.Texts(Event::Error));
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      ASSERT_FALSE(form.isNull());
      ASSERT_TRUE(form->isVisible()) << "the form ended by the key sent to its sending number's box";
      ASSERT_EQ(ShownProposal(), nullptr) << "an entry proposed by the key sent to the sending number's box";
      ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form, Qt::Key_Escape));
      main_.Dispatch("_CONTASTA");
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      QPointer<QWidget> prints;
      for (QWidget* t : QApplication::topLevelWidgets()) {
        if (t->inherits("registers::CONTASTA") && t->isVisible()) prints = t;
      }
      ASSERT_FALSE(prints.isNull()) << "no accounting prints window";
      prints->close();
      ASSERT_TRUE(WaitFor([&] { return prints.isNull() || !prints->isVisible(); }, "the accounting prints closed"));
      ASSERT_NO_FATAL_FAILURE(TypeSource('D', true));
      form = InvoicedFromList();
      ASSERT_FALSE(form.isNull());
      ASSERT_NO_FATAL_FAILURE(PrintByKeys(form, true, Numbering::kTyped));
      sink_.Clear();
      ASSERT_NO_FATAL_FAILURE(LeaveProgram(w.entryAnswer));
      return;
    }
    if (w.end == End::kFirstPrintedThenLeft) {
      // Yes to the question, then F5 on the printed document's entry.
      sink_.Clear();
      sink_.AnswerNext(true);
      ASSERT_NO_FATAL_FAILURE(LeaveWithEntries(form, [&] {
        if (w.way == Way::kClose) {
          form->close();
        } else {
          PressKey(w.way == Way::kEsc ? Qt::Key_Escape : Qt::Key_F4);
        }
      }));
      EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Question));
      return;
    }
    // Esc: the question, then Yes (gone) or No (the form stays, F5 saves).
    sink_.Clear();
    sink_.AnswerNext(w.end == End::kEscYes);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_Escape);
    ASSERT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Confermi l'abbandono della fatturazione del DDT ?"});
    if (w.end == End::kEscYes) {
      ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form left"));
      ASSERT_EQ(ShownProposal(), nullptr);
      return;
    }
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(form->isVisible());
    ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
  }

  // The walk `name` by a program of its own, over the folders of the test:
  // true when it went through.
  bool Run(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRoadData, QString::fromStdString(shell::Glob().dataFolder));
    env.insert(kRoadProgram, QString::fromStdString(shell::Glob().programFolder));
    env.insert(kRoadWalk, QString::fromStdString(name));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // A checker the walk may run under ("valgrind --error-exitcode=9"),
    // which takes its time.
    QStringList command = QString::fromLocal8Bit(qgetenv(kRoadWrapper)).split(' ', Qt::SkipEmptyParts);
    const int wait = command.isEmpty() ? 240000 : 3600000;
    command << QCoreApplication::applicationFilePath()
            << QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    program.start(command.takeFirst(), command);
    const bool ended = program.waitForFinished(wait);
    const std::string output = QString::fromUtf8(program.readAll()).toStdString();
    const bool passed = ended && program.exitCode() == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
    EXPECT_TRUE(passed) << name << (program.exitStatus() == QProcess::CrashExit ? " crashed" : " exit code ")
                        << (program.exitStatus() == QProcess::CrashExit ? "" : std::to_string(program.exitCode()))
                        << "\n" << output;
    return passed;
  }
  // In the walking process: its walk, and true; false in the test's own.
  bool Walking() {
    if (!child_) return false;
    const std::string name = std::getenv(kRoadWalk);
    const auto w = std::find_if(Walks().begin(), Walks().end(), [&](const Walk& k) { return name == k.name; });
    if (w == Walks().end()) {
      ADD_FAILURE() << "no walk " << name;
    } else {
      Go(*w);
    }
    return true;
  }

  // What the year holds, read from disk: the live documents (protocol,
  // causale, state, group, whether in the books, total), their lines, the
  // due dates, the items' figures.
  static std::string Stored() {
    std::ostringstream out;
    documents::MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.Deleted() || rt::AllTrim(h.CAUSALE()).empty()) continue;
      out << "H " << rt::AllTrim(h.NUMPROT()) << " " << h.CAUSALE() << " " << rt::AllTrim(h.STATO()) << " "
          << rt::AllTrim(h.IDENTIPROT()) << " " << (rt::AllTrim(h.PNOTA()).empty() ? "-" : "entered") << " "
          << rt::Round(h.IMPORTO(), 2) << "\n";
    }
    documents::GIORMAG g({}, true, true);
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (g.Deleted()) continue;
      out << "L " << rt::AllTrim(g.CODICE()) << " " << g.QTA() << " " << rt::AllTrim(g.M());
      for (const char* f : {"OPROT", "DPROT", "FPROT", "NPROT"}) out << " " << f << "=" << rt::AllTrim(g.Text(f));
      out << "\n";
    }
    duedates::TODO todo({}, true, true);
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
      if (todo.Deleted()) continue;
      out << "S " << rt::AllTrim(todo.N_PROT()) << " " << rt::AllTrim(todo.CAUSALE()) << " " << rt::DTOS(todo.DATA())
          << " " << rt::Round(todo.IMPORTO(), 2) << " " << rt::AllTrim(todo.OK()) << "\n";
    }
    items::ITEMS it({}, true, true);
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      out << "I " << rt::AllTrim(it.CODICE()) << " stock " << it.GIACENZA() << " committed " << it.QTA_PRE()
          << " ordered " << it.QTA_ORD() << " sold " << it.QTA_VEND() << " " << rt::Round(it.TOT_VEND(), 2) << "\n";
    }
    return out.str();
  }
  // The PDF of the invoice (or of the document named `prefix`) in the year's attachment folder.
  static bool PdfKept(const std::string& prefix = "fattura") {
    const std::string folder = shell::Glob().yearFolder + "doc/";
    if (!std::filesystem::is_directory(folder)) return false;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  static std::vector<std::string> NotesLeft() {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(shell::Glob().yearFolder)) {
      const std::string file = e.path().filename().string();
      if (file.rfind("conversione", 0) == 0) left.push_back(file);
    }
    return left;
  }
  // The next start's repair, in a process of its own: true when it undid
  // and failed nothing.
  static bool NextStartUndoesNothing() {
    return testing_support::RunTogether(1, [](int) {
             const documents::form::ConversionRepair r = documents::form::RepairPendingConversions();
             return r.done.empty() && r.failed.empty() ? 0 : 1;
           }) == std::vector<int>{0};
  }
  // From the kept folders, the walk `name`: what it leaves, through the next start.
  std::string Walked(const std::string& name) {
    BackToKept();
    if (!Run(name)) return "walk " + name + " stopped";
    const std::string left = Stored();
    EXPECT_THAT(NotesLeft(), ::testing::IsEmpty()) << name;
    EXPECT_TRUE(NextStartUndoesNothing()) << name;
    EXPECT_EQ(Stored(), left) << name << ": after the next start";
    return left;
  }

  std::string year_;
  bool child_ = false;
  testing_support::TempDir kept_;
  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

TEST_F(DdtInvoiceRoad, AnInvoiceCreditedBeforeItsSaveEndsAsWithASaveBetweenEachStep) {
  if (Walking()) return;
  for (const auto& [chain, amount] : {std::pair{"ddt-invoice-note", "61"}, std::pair{"order-ddt-invoice-note", "0"}}) {
    SCOPED_TRACE(chain);
    const std::string between = Walked(std::string(chain) + "-between");
    // The invoice's due date asks what its credit note left of it.
    EXPECT_THAT(between, ::testing::ContainsRegex(std::string("S [0-9]+ PVF [0-9]+ ") + amount + " ")) << between;
    EXPECT_EQ(Walked(chain), between);
    EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
  }
}

// Left by Esc: given back after the clerk's Yes, saved whole by F5 after
// his No; printed before (on paper or previewed), kept whole as F5 keeps it,
// nothing asked, its PDF kept.
TEST_F(DdtInvoiceRoad, AnInvoiceLeftByEscIsGivenBackAfterTheClerksYesOrSavedWholeByF5) {
  if (Walking()) return;
  struct Left {
    const char* walk;
    const char* as;  // the walk that leaves the same
    bool printed;
  };
  for (const Left& l : {Left{"ddt-invoice-esc-yes", "ddt", false},
                        Left{"order-ddt-invoice-esc-yes", "order", false},
                        Left{"ddt-invoice-esc-no-save", "ddt-invoice-between", false},
                        Left{"ddt-invoice-printed-esc", "ddt-invoice-between", true},
                        Left{"ddt-invoice-previewed-esc", "ddt-invoice-between", true},
                        Left{"order-invoice-printed-esc", "order-invoice-between", true}}) {
    SCOPED_TRACE(l.walk);
    const std::string want = Walked(l.as);
    EXPECT_EQ(Walked(l.walk), want);
    if (l.printed) {
      EXPECT_TRUE(PdfKept());
    }
    EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
  }
}

// A chain's first document printed on paper or previewed (a DDT's invoice,
// or an order's DDT) and the chain gone on in the same form (the invoice's
// credit note, the DDT's invoice): the form left by Esc, F4 or its close, the
// clerk's Yes to its question, keeps the printed document as F5 between
// keeps it, its entry proposed and saved, its PDF kept, and gives back only
// what came after it; the next start undoes nothing.
TEST_F(DdtInvoiceRoad, AChainLeftAfterItsFirstDocumentsPrintKeepsThatDocument) {
  if (Walking()) return;
  for (const auto& [walk, as] : {std::pair{"ddt-invoice-printed-note-esc", "ddt-invoice-between"},
                                 std::pair{"ddt-invoice-previewed-note-esc", "ddt-invoice-between"},
                                 std::pair{"ddt-invoice-printed-note-f4", "ddt-invoice-between"},
                                 std::pair{"ddt-invoice-previewed-note-close", "ddt-invoice-between"},
                                 std::pair{"order-ddt-printed-invoice-close", "order-ddt-between"},
                                 std::pair{"order-ddt-previewed-invoice-f4", "order-ddt-between"}}) {
    SCOPED_TRACE(walk);
    const std::string want = Walked(as);
    EXPECT_EQ(Walked(walk), want);
    EXPECT_TRUE(PdfKept(std::string(walk).starts_with("order") ? "ddt" : "fattura"));
    EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
  }
}

// Printed on paper for a customer who takes the e-invoice, its sending
// number confirmed and its XML written, then left by Esc (Return on
// whatever is asked): the invoice stays whole with its file, and the next
// DDT's invoice, made the same way, takes the next number, its own sending
// number and a file whose "Numero" is its own, with no file of the first
// among its attachments. Each walk a program of its own, each followed by
// the next start.
TEST_F(DdtInvoiceRoad, AnEInvoicedInvoiceLeftByEscIsKeptAndTheNextTakesTheNextNumber) {
  if (Walking()) return;
  BackToKept();
  for (int walk = 0; walk < 2; ++walk) {
    ASSERT_TRUE(Run("ddt-invoice-einvoiced-esc"));
    EXPECT_THAT(NotesLeft(), ::testing::IsEmpty());
    EXPECT_TRUE(NextStartUndoesNothing());
  }
  struct Invoice {
    std::string numprot, numdoc, sending;
  };
  std::vector<Invoice> invoices;
  documents::MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    if (h.Deleted()) continue;
    if (h.CAUSALE() == "BVD") {
      EXPECT_NE(rt::AllTrim(h.STATO()), "R") << "a DDT back to invoice";
    } else if (h.CAUSALE() == "BVF") {
      invoices.push_back({h.NUMPROT(), rt::AllTrim(h.NUMDOC()), rt::AllTrim(h.NPROGPA())});
    }
  }
  ASSERT_EQ(invoices.size(), 2u);
  EXPECT_EQ(invoices[0].numdoc, "1");
  EXPECT_EQ(invoices[1].numdoc, "2");
  EXPECT_FALSE(invoices[0].sending.empty());
  EXPECT_NE(invoices[0].sending, invoices[1].sending);
  // Each invoice's XML in the attachment folder, its "Numero" its own.
  std::vector<std::string> numbers;
  std::vector<std::vector<std::string>> attached;
  for (const Invoice& i : invoices) {
    attached.push_back(documents::FILEALLE("P" + i.numprot));
    for (const std::string& file : attached.back()) {
      if (std::filesystem::path(file).extension() != ".xml") continue;
      std::ifstream in(documents::AttachmentPath(file));
      const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t at = xml.find("<Numero>");
      if (at != std::string::npos) numbers.push_back(xml.substr(at + 8, xml.find("</Numero>", at) - at - 8));
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1/" + year_, "2/" + year_})) << ::testing::PrintToString(attached);
  for (const std::string& first : attached[0]) {
    EXPECT_THAT(attached[1], ::testing::Not(::testing::Contains(first))) << "the first invoice's file offered";
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

// Left by the program's own exit, the main window's close, with the printed
// or previewed invoice's form open over its list, or with its entry (a
// chain's entries in turn) proposed: every proposal shows and is answered
// before the program ends, F5 storing it as anywhere; Esc leaves the
// invoice waiting for its entry, as Esc does. Each walk a program of its
// own, run twice, the next start after it.
TEST_F(DdtInvoiceRoad, TheProgramLeftWithAPrintedInvoiceOrItsEntriesOpenEndsAfterEveryEntryIsAnswered) {
  if (Walking()) return;
  const std::string entered = Walked("ddt-invoice-between");
  const std::string chain = Walked("ddt-invoice-note");
  // Left by Esc, the invoice is kept whole without its entry.
  const std::string waiting = std::regex_replace(entered, std::regex("( BVF .*) entered "), "$1 - ");
  ASSERT_NE(waiting, entered);
  for (const auto& [walk, want] : {std::pair{"ddt-invoice-printed-exit", &entered},
                                   std::pair{"ddt-invoice-previewed-exit", &entered},
                                   std::pair{"ddt-invoice-printed-exit-esc", &waiting},
                                   std::pair{"ddt-invoice-printed-exit-picked", &entered},
                                   std::pair{"ddt-invoice-entry-exit", &entered},
                                   std::pair{"ddt-invoice-note-entries-exit", &chain}}) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(walk) + " run " + std::to_string(run + 1));
      EXPECT_EQ(Walked(walk), *want);
      EXPECT_THAT(documents::EntriesLeftByEndedPrograms(), ::testing::IsEmpty());
    }
  }
}

// An e-invoice printed from its form, a Return key press sent straight to
// the form's field under the sending number's box (a key only a program
// sends: the box blocks the clerk's), then one to the box: the form neither
// saves nor ends under its print, the box takes the number, the printed
// invoice's form stands, its entry not proposed, until Esc ends it and F5
// stores the entry it proposes. Then the accounting prints window opened
// and closed, another DDT invoiced and printed, and the program left by the
// main window's close, Esc on the entry proposed on the way out, and the
// close again: the program ends normally, the second invoice kept waiting
// for its entry, each invoice with its own sending number. A program of its
// own each time, run as many times as ZUBO_DDT_ROAD_EXIT_RUNS says (2 by
// default), each followed by the next start; ZUBO_DDT_ROAD_WRAPPER runs
// each under a checker.
TEST_F(DdtInvoiceRoad, AReturnSentToTheSendingNumbersBoxEndsNoFormAndTheProgramLeftLaterEndsWhole) {
  if (Walking()) return;
  const int runs = std::max(1, std::atoi(qgetenv(kExitRuns).isEmpty() ? "2" : qgetenv(kExitRuns).constData()));
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    BackToKept();
    ASSERT_TRUE(Run("ddt-invoice-einvoiced-twice-exit"));
    EXPECT_THAT(NotesLeft(), ::testing::IsEmpty());
    EXPECT_TRUE(NextStartUndoesNothing());
    EXPECT_THAT(documents::EntriesLeftByEndedPrograms(), ::testing::IsEmpty());
    std::vector<std::string> invoices;
    std::vector<bool> entered;
    std::set<std::string> sendings;
    documents::MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.Deleted() || h.CAUSALE() != "BVF") continue;
      invoices.push_back(rt::AllTrim(h.NUMDOC()));
      entered.push_back(!rt::AllTrim(h.PNOTA()).empty());
      EXPECT_NE(rt::AllTrim(h.NPROGPA()), "") << "invoice " << invoices.back() << " without its sending number";
      sendings.insert(rt::AllTrim(h.NPROGPA()));
    }
    EXPECT_EQ(invoices, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(entered, (std::vector<bool>{true, false}));
    EXPECT_EQ(sendings.size(), 2u);
  }
}

// Closed out by another workstation after the print, the program ends
// whatever stands: the invoice is kept whole, its entry proposed on the way
// out left unanswered, and the next start tells the clerk, once, that it is
// not in the books and how to enter it.
TEST_F(DdtInvoiceRoad, TheProgramClosedOutWithAnEntryStandingHasTheNextStartTellIt) {
  if (Walking()) return;
  const std::string entered = Walked("ddt-invoice-between");
  EXPECT_EQ(Walked("ddt-invoice-printed-closed-out"),
            std::regex_replace(entered, std::regex("( BVF .*) entered "), "$1 - "));
  const std::vector<std::string> told = documents::EntriesLeftByEndedPrograms();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(told[0], ::testing::StartsWith("Fattura n° 1 del "));
  EXPECT_THAT(told[0], ::testing::HasSubstr("NERI SNC non è nei registri contabili"));
  EXPECT_THAT(told[0], ::testing::HasSubstr("'Documenti > Vendite', aprendolo (F3) e salvandolo (F5)"));
  EXPECT_THAT(documents::EntriesLeftByEndedPrograms(), ::testing::IsEmpty());
}

}  // namespace
