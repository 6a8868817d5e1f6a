// The commands of the document window run by their keys while the clerk is
// still typing in a field: a key leaves the focus where it is, and what was
// typed is taken as a save takes it, on a stored document and along a chain
// of conversions made in one form; a date that is no date stops the command
// in words, nothing stored.
#include "documents/form/moviform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "documents/form/docman.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_test_support.h"
#include "documents/form/movidetail.h"
#include "documents/rows/doc_actions.h"
#include "platform/testing/wait_for.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using zubo::testwait::WaitFor;
using zubo::testwait::WaitForQueuedWork;
using Event = rt::RecordingSink::Event;

// A supplier's purchase documents in the real window, "Gestione documento"
// (F10) answered by the clerk's next choice; with none left the dialog is
// left without a choice.
class CommandKeysTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    AddItem("1", 10, 100);
    SetFormCommand("GESTIONE", [this](MOVIFORM& window) {
      DocManEnv env;
      env.dialogs = [this](const std::string& dialog, const ActionRequest&) {
        asked_.push_back(dialog);
        ActionChoice c;
        if (!choices_.empty()) {
          c.LDIALOGOK = true;
          c.NGESTIONE = choices_.front();
          choices_.pop_front();
        }
        return std::optional<ActionChoice>(c);
      };
      GESTIONE(window.Logic(), env);
    });
  }
  void TearDown() override {
    SetFormCommand("GESTIONE", {});
    if (!Closed()) form_->close();
    FormTest::TearDown();
  }

  bool Closed() const { return form_.isNull() || !form_->isVisible(); }

  void Open(const std::string& kind, uint32_t recno) {
    form_ = EDITFORM(nullptr, Params("A", kind, recno));
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  }

  // `text` typed into the field `name`, entered as Tab enters it, once
  // what leaving the field before queued is done; the keyboard stays there.
  void Type(const char* name, const QString& text) {
    auto* field = form_->findChild<QLineEdit*>(name);
    ASSERT_NE(field, nullptr) << name;
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([field] { return QApplication::focusWidget() == field; }, name));
    ASSERT_TRUE(WaitForQueuedWork());
    QTest::keyClicks(field, text);
    ASSERT_EQ(QApplication::focusWidget(), field) << name;
  }

  // A key to the widget holding the keyboard, and what it queued.
  static void Press(Qt::Key key) {
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, key);
    ASSERT_TRUE(WaitForQueuedWork());
  }

  // F10 with `choice`: the form turned into a document of `causale`.
  void Manage(int choice, const std::string& causale) {
    choices_.push_back(choice);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F10));
    ASSERT_FALSE(Closed());
    ASSERT_EQ(form_->Logic().State().CCAUS, causale) << Told();
  }

  // F5 until the form closes.
  void SaveByF5() {
    for (int i = 0; i < 3 && !Closed(); ++i) {
      form_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
      ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F5));
    }
    ASSERT_TRUE(WaitFor([this] { return Closed(); }, "F5 stores the document")) << Told();
  }

  std::string Told() const {
    return ::testing::PrintToString(sink_.Texts(Event::Warning)) + ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The supplier's number or date (`field` "NUMDOC" or "DATADOC") of the
  // stored document of `causale`.
  static std::string Stored(const std::string& causale, const char* field) {
    MOVIDOC h({}, true, true);
    std::string found = "none";
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.Deleted() || h.CAUSALE() != causale) continue;
      found = std::string(field) == "NUMDOC" ? rt::AllTrim(h.NUMDOC()) : rt::DTOC(h.DATADOC());
    }
    return found;
  }

  // The supplier's date typed as digits ("05032026").
  static QString Digits(const rt::Date& d) { return QString::fromStdString(rt::DTOC(d)).remove('/'); }

  QPointer<MOVIFORM> form_;
  std::deque<int> choices_;
  std::vector<std::string> asked_;
};

struct TypedCase {
  const char* name;
  bool chain;         // an issued order made DDT by F10 in the form; else a stored DDT
  const char* field;  // the field still being typed when F10 turns the DDT into its invoice
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedBeforeF10Test : public CommandKeysTest, public ::testing::WithParamInterface<TypedCase> {};

// The supplier's number or date typed into the DDT and F10 "Fattura" at
// once, then the invoice's own number and date and F5: the DDT is stored
// with what was typed, as an F5 before the F10 would have stored it.
TEST_P(TypedBeforeF10Test, TheDdtKeepsWhatWasTyped) {
  const TypedCase& c = GetParam();
  const bool number = std::string(c.field) == "CNUMDOC";
  const rt::Date supplierDay = Day(3, 5);
  const QString typed = number ? QString("81") : Digits(supplierDay);
  const std::string stored = number ? "81" : rt::DTOC(supplierDay);
  const char* column = number ? "NUMDOC" : "DATADOC";
  if (c.chain) {
    const uint32_t order = AddDocument("BAO", "VERDI FORNITURE", {{"1", 4, 5, "", "I", "O"}}, "R", "");
    ASSERT_NO_FATAL_FAILURE(Open("O", order));
    ASSERT_NO_FATAL_FAILURE(Manage(kActionToDdt, "BAD"));
  } else {
    // Stored without the supplier's number, or without his number and date.
    const uint32_t ddt = AddDocument("BAD", "VERDI FORNITURE", {{"1", 4, 5}}, "R", "");
    if (!number) {
      MOVIDOC h;
      ASSERT_TRUE(h.GoTo(ddt) && h.RLock() && h.DATADOC(rt::Date()) && h.Commit());
      h.Unlock();
    }
    ASSERT_NO_FATAL_FAILURE(Open("D", ddt));
  }
  ASSERT_NO_FATAL_FAILURE(Type(c.field, typed));
  ASSERT_NO_FATAL_FAILURE(Manage(kActionToInvoice, "BAF"));
  EXPECT_EQ(Stored("BAD", column), stored) << Told();

  ASSERT_NO_FATAL_FAILURE(Type("CNUMDOC", "301"));
  ASSERT_NO_FATAL_FAILURE(Type("CDATADOC", Digits(supplierDay)));
  ASSERT_NO_FATAL_FAILURE(SaveByF5());
  EXPECT_EQ(Stored("BAD", column), stored);
  EXPECT_EQ(Stored("BAF", "NUMDOC"), "301");
  EXPECT_EQ(Stored("BAF", "DATADOC"), rt::DTOC(supplierDay));
  EXPECT_EQ(asked_.size(), c.chain ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Roads, TypedBeforeF10Test,
                         ::testing::Values(TypedCase{"ChainNumber", true, "CNUMDOC"},
                                           TypedCase{"ChainDate", true, "CDATADOC"},
                                           TypedCase{"StoredNumber", false, "CNUMDOC"},
                                           TypedCase{"StoredDate", false, "CDATADOC"}),
                         [](const ::testing::TestParamInfo<TypedCase>& i) { return std::string(i.param.name); });

// A date half typed when F10 comes is no date: the command stops in words,
// asks nothing and stores nothing, the keys stay in the field; the date
// typed whole then goes with the command.
TEST_F(CommandKeysTest, AHalfTypedDateStopsTheCommandUntilItIsADate) {
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"1", 4, 5}}, "R", "7");
  const auto before = Dump("MOVIDOC");
  ASSERT_NO_FATAL_FAILURE(Open("D", recno));
  ASSERT_NO_FATAL_FAILURE(Type("CDATADOC", "12"));
  choices_.push_back(kActionToInvoice);
  ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F10));
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Data non valida: 12//"});
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(Dump("MOVIDOC"), before);
  auto* date = form_->findChild<QLineEdit*>("CDATADOC");
  EXPECT_EQ(QApplication::focusWidget(), date);
  EXPECT_EQ(date->text(), "12//");
  EXPECT_EQ(form_->Logic().State().CCAUS, "BAD");

  sink_.Clear();
  sink_.AnswerNext(true);  // the stored date changed: Sì
  const rt::Date typed = Day(3, 12);
  QTest::keyClicks(date, Digits(typed));
  ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F10));
  EXPECT_EQ(form_->Logic().State().CCAUS, "BAF") << Told();
  EXPECT_EQ(sink_.PendingAnswers(), 0u);
  EXPECT_EQ(Stored("BAD", "DATADOC"), rt::DTOC(typed));
  // The invoice is left unsaved as the form closes: given back.
  sink_.AnswerNext(true);
}

// A row's quantity still being typed in its cell when F10 comes is the
// row's before the command saves the document.
TEST_F(CommandKeysTest, AQuantityStillInItsCellIsTheRowsBeforeTheCommand) {
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"1", 4, 5}}, "R", "7");
  ASSERT_NO_FATAL_FAILURE(Open("D", recno));
  QTableView* grid = form_->Grid();
  const QModelIndex cell = grid->model()->index(0, MovidetailModel::kQta);
  grid->setFocus();
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  QWidget* editor = grid->indexWidget(cell);
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "6");
  ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F10));  // the dialog left without a choice
  EXPECT_EQ(asked_.size(), 1u);
  GIORMAG lines({}, true, true);
  ASSERT_TRUE(lines.SelectDocument("BAD", form_->Logic().State().CNUMPROT));
  EXPECT_EQ(rt::Round(lines.QTA(), 3), 6) << Told();
}

}  // namespace
}  // namespace documents::form
