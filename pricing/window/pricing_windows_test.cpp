// The prices windows driven as a user drives them: typed text, buttons and
// function keys, offscreen.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "base/setdiz.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "pricing/gruppi_logic.h"
#include "pricing/pricing_test_support.h"
#include "pricing/window/anaeco.h"
#include "pricing/window/calclistini.h"
#include "pricing/window/creasconti.h"
#include "pricing/window/gruppis.h"
#include "pricing/window/listin0.h"
#include "pricing/window/scontomod.h"
#include "pricing/window/stampalistini.h"
#include "tables/banc.h"
#include "tables/core/bankt.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "ui/combo_popup_keys.h"

namespace pricing {
namespace {

using db::Value;
using Event = rt::RecordingSink::Event;

class PricingWindowsTest : public testsupport::PricingTest {
 protected:
  void SetUp() override {
    PricingTest::SetUp();
    shell::SETDIZ();
    shell::Glob().rightsLetter = "M";
    shell::Glob().settings.sconti = true;
  }
};

TEST_F(PricingWindowsTest, GroupsWindowSavesByKeyboardAndDeletes) {
  auto* window = new GRUPPIS;
  window->show();
  EXPECT_FALSE(window->ButtonEnabled("ELIMINA"));
  QTest::keyClicks(window->Name(), "GROSSISTI");
  QTest::keyClick(window->Name(), Qt::Key_Return);
  EXPECT_EQ(window->Name()->text(), "");
  EXPECT_EQ(BOXGRUPPI(false), std::vector<std::string>{Pad("GROSSISTI", 30)});
  window->UpdateButtons();
  EXPECT_TRUE(window->ButtonEnabled("ELIMINA"));
  sink_.AnswerNext(true);
  window->Table().GoTop();
  window->ELIMINA();
  EXPECT_TRUE(BOXGRUPPI(false).empty());
  delete window;
}

// Opened from the menu the window sits in a modal frame: the new name must
// still have the focus, so that a group is typed without touching the mouse.
TEST_F(PricingWindowsTest, GroupsWindowOpensFromTheMenuWithTheFocusOnTheNewName) {
  QString focused = "none";
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    QWidget* w = dialog->focusWidget();
    focused = w != nullptr ? w->objectName() : QString("nothing");
    dialog->reject();
  });
  OpenGruppiWindow(nullptr);
  EXPECT_EQ(focused.toStdString(), "CGRUPPO");
}

// A discount without a percentage above zero writes nothing; the user is
// told why instead of seeing the button do nothing.
TEST_F(PricingWindowsTest, RulesWindowSaysWhyADiscountIsRefused) {
  AddSubject({{"NOME", Value("ROSSI")}, {"T1", Value("X")}});
  auto* window = new CREASCONTI;
  window->show();
  window->KindButton("C")->click();
  const int i = window->Subject()->findText("ROSSI", Qt::MatchStartsWith);
  ASSERT_GE(i, 0);
  window->Subject()->setCurrentIndex(i);
  emit window->Subject()->activated(i);
  QTest::keyClicks(window->Discount(), "abc");
  window->NUOVO();
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{std::string(kBadDiscountMessage)});
  TSCONTI t({}, true, true);
  t.GoTop();
  EXPECT_TRUE(t.Eof());
  delete window;
}

TEST_F(PricingWindowsTest, RulesWindowWritesACustomerCategoryRule) {
  AddSubject({{"NOME", Value("ROSSI")}, {"T1", Value("X")}});
  {
    auto cat = data::OpenTable("CODMERC");
    ASSERT_TRUE(cat->Append() && cat->FieldPut("COD_MT", Value("VITI")) && cat->Commit());
    cat->Unlock();
  }
  auto* window = new CREASCONTI;
  window->zeroPriceDialog = [](items::ITEMS&, const Coverage&) { return true; };
  window->show();
  EXPECT_FALSE(window->Subject()->isEnabled());
  window->KindButton("C")->click();
  EXPECT_TRUE(window->Subject()->isEnabled());
  EXPECT_FALSE(window->Discount()->isEnabled());
  auto pick = [](QComboBox* box, const QString& text) {
    const int i = box->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  };
  pick(window->Subject(), "ROSSI");
  EXPECT_TRUE(window->Discount()->isEnabled());
  EXPECT_TRUE(window->Supplier()->isEnabled());
  pick(window->Category(), "VITI");
  QTest::keyClicks(window->Discount(), "10+5");
  window->NUOVO();
  {
    TSCONTI t({}, true, true);
    t.GoTop();
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.CF(), "C");
    EXPECT_EQ(rt::RTrim(t.NOME()), "ROSSI");
    EXPECT_EQ(rt::RTrim(t.CATEGORIA()), "VITI");
    EXPECT_EQ(rt::RTrim(t.SCONTO()), "10+5");
    EXPECT_DOUBLE_EQ(t.NSCONTO(), 14.5);
  }
  // The subject is cleared: a further save without one writes nothing.
  EXPECT_EQ(window->Subject()->currentIndex(), -1);
  QTest::keyClicks(window->Discount(), "3");
  window->NUOVO();
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  // Choosing the subject and category again shows the stored chain.
  pick(window->Subject(), "ROSSI");
  pick(window->Category(), "VITI");
  EXPECT_EQ(window->Discount()->text(), "10+5");
  // The "all" category entry is the first, whatever its text.
  window->Category()->setCurrentIndex(0);
  EXPECT_EQ(window->Selection().category, "");
  delete window;
}

// A rule over items without list price: the list shows them, a price typed
// in it is stored even when the dialog is abandoned, and the rule is not.
TEST_F(PricingWindowsTest, ZeroPriceListTakesPricesAndAbandonStopsTheRule) {
  const uint32_t a = AddItem({{"CODICE", Value("A")}, {"TIPO", Value("I")}, {"COD_M", Value("VITI")}});
  AddItem({{"CODICE", Value("B")}, {"TIPO", Value("I")}, {"COD_M", Value("VITI")}, {"LISTINO1", Value(5.0)}});
  TSCONTI rules;
  int rows = -1;
  const RuleSave r = SaveNewRule(rules, {"C", "ROSSI", "", "VITI", "", "", ""}, "10",
                                 [&](items::ITEMS& items, const Coverage&) {
                                   LISTIN0 dialog(nullptr, items);
                                   dialog.show();
                                   auto* model = dialog.Browser()->Model();
                                   rows = model->rowCount();
                                   EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
                                   EXPECT_TRUE(model->setData(model->index(0, 3), QVariant(QString("12,5"))));
                                   dialog.ABBANDONA();
                                   return dialog.LOK();
                                 });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(r, RuleSave::kNotConfirmed);
  items::ITEMS t({}, true, true);
  t.GoTo(a);
  EXPECT_DOUBLE_EQ(t.LISTINO1(), 12.5);
  rules.GoTop();
  EXPECT_TRUE(rules.Eof());
}

TEST_F(PricingWindowsTest, RecalculationDialogRunsAndStaysOpen) {
  AddItem({{"CODICE", Value("A")}, {"VALOR_M", Value(10.0)}});
  CALCLISTINI dialog(nullptr);
  dialog.show();
  QTest::keyClicks(dialog.Percent(0), "30");
  QTest::keyClicks(dialog.Rounding(0), "0,01");
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Message()->text(), "Ricalcolo terminato");
  items::ITEMS t({}, true, true);
  t.GoTop();
  EXPECT_DOUBLE_EQ(t.LISTINO1(), 13);
}

TEST_F(PricingWindowsTest, PriceListDialogRefusesNothingButOneToFourAndFollowsRightsA) {
  shell::Glob().rightsLetter = "A";
  STAMPALISTINI dialog(nullptr);
  EXPECT_FALSE(dialog.List()->isEnabled());
  EXPECT_FALSE(dialog.Internal()->isEnabled());
  EXPECT_FALSE(dialog.List()->isEditable());
  EXPECT_EQ(dialog.List()->count(), 4);
  dialog.Export()->setChecked(true);
  EXPECT_FALSE(dialog.findChild<QPushButton*>("PREVIEW")->isEnabled());
  EXPECT_TRUE(dialog.Path()->isEnabled());
}

class AnaecoWindowTest : public PricingWindowsTest {
 protected:
  void SetUp() override {
    PricingWindowsTest::SetUp();
    rec_ = AddSubject({{"NOME", Value("ROSSI")}, {"T1", Value("X")}, {"PIVA_N", Value("IT")},
                       {"IBAN", Value("MT84MALT011000012345MTLCAST001S")}});
    subject_ = std::make_unique<registry::ANAGRAFI>();
    subject_->GoTo(rec_);
  }
  uint32_t rec_ = 0;
  std::unique_ptr<registry::ANAGRAFI> subject_;
};

TEST_F(AnaecoWindowTest, ItalianIbanDropsTheHiddenBoxesAndB2CIsStored) {
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  EXPECT_EQ(dialog.Iban(7)->text(), "01S");
  EXPECT_TRUE(dialog.Iban(7)->isEnabled());
  dialog.Iban(0)->clear();
  dialog.Iban(0)->setFocus();
  QTest::keyClicks(dialog.Iban(0), "it60");
  EXPECT_EQ(dialog.Iban(0)->text(), "IT60");
  EXPECT_FALSE(dialog.Iban(7)->isEnabled());
  EXPECT_EQ(dialog.Iban(7)->text(), "");
  const std::vector<std::string> rest = {"X054", "2811", "1010", "0000", "0123", "456"};
  for (size_t i = 0; i < rest.size(); ++i) {
    dialog.Iban(static_cast<int>(i) + 1)->setText(QString::fromStdString(rest[i]));
  }
  const int b2c = dialog.Channel()->findText("B2C");
  dialog.Channel()->setCurrentIndex(b2c);
  emit dialog.Channel()->activated(b2c);
  EXPECT_EQ(dialog.Code()->text(), "0000000");
  EXPECT_FALSE(dialog.Code()->isEnabled());
  dialog.SALVA();
  EXPECT_FALSE(dialog.isVisible());
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(rec_);
  EXPECT_EQ(rt::RTrim(r.IBAN()), "IT60X0542811101000000123456");
  EXPECT_EQ(rt::RTrim(r.Text("CODPA")), "0000000");
  EXPECT_DOUBLE_EQ(r.Num("FATEL"), 4);
}

// The dialog opens with the keys in its first box, the e-invoice channel's
// list, and the style is told to draw its focus frame.
TEST_F(AnaecoWindowTest, TheFirstBoxShowsItHasTheFocus) {
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_EQ(QApplication::focusWidget(), dialog.Channel());
  QStyleOptionComboBox drawn;
  drawn.initFrom(dialog.Channel());
  EXPECT_TRUE(drawn.state.testFlag(QStyle::State_HasFocus));
  EXPECT_TRUE(drawn.state.testFlag(QStyle::State_KeyboardFocusChange)) << "no focus frame drawn";
}

// The e-invoice channel's list opens by Alt+Down and by Alt+Up, as every
// drop-down's does; a space typed into the closed box opens nothing.
TEST_F(AnaecoWindowTest, TheChannelsListOpensByAltAndTheArrows) {
  ui::InstallComboPopupKeys();
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QComboBox* channel = dialog.Channel();
  channel->setFocus(Qt::TabFocusReason);
  QTest::keyClick(channel, Qt::Key_Space);
  EXPECT_FALSE(channel->view()->isVisible()) << "Space opened the list";
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
    QTest::keyClick(channel, key, Qt::AltModifier);
    ASSERT_TRUE(zubo::testwait::WaitFor([channel] { return channel->view()->isVisible(); }, "the list open by Alt and an arrow"));
    QTest::keyClick(channel->view(), Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([channel] { return !channel->view()->isVisible(); }, "the list closed by Esc"));
    EXPECT_TRUE(dialog.isVisible());
  }
}

TEST_F(AnaecoWindowTest, MissingCodeIsAskedAndRightsVOnlySee) {
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  dialog.Iban(0)->clear();
  for (int n = 1; n < 9; ++n) dialog.Iban(n)->clear();
  const int b2b = dialog.Channel()->findText("B2B");
  dialog.Channel()->setCurrentIndex(b2b);
  emit dialog.Channel()->activated(b2b);
  sink_.AnswerNext(false);
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  const auto asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("In mancanza di 'Codice Identificativo' e PEC, le fatture elettroniche", 0), 0u);
  sink_.AnswerNext(true);
  dialog.SALVA();
  EXPECT_FALSE(dialog.isVisible());
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(rec_);
  EXPECT_DOUBLE_EQ(r.Num("FATEL"), 3);
  EXPECT_EQ(rt::RTrim(r.IBAN()), "");

  shell::Glob().rightsLetter = "V";
  ANAECO seen(nullptr, *subject_);
  EXPECT_FALSE(seen.findChild<QPushButton*>("SALVA")->isEnabled());
  EXPECT_FALSE(seen.findChild<QPushButton*>("MODIFICA")->isEnabled());
}

// Two workstations change one customer's conditions. Another stores a
// payment while this dialog is open; the dialog then changes only the BIC:
// both stay, read back from disk. Where both changed the payment, each its
// own way, the clerk is told, the dialog shows what is stored (the other's
// discount too) but keeps the BIC typed here, nothing is written; its next
// save goes through.
TEST_F(AnaecoWindowTest, ASaveWritesOnlyTheConditionsTheDialogChanged) {
  Add<tables::PAGAMEN>({{"COD_PAG", Value("RB30")}, {"PAGAMENTO", Value("RIBA 30 GG")}});
  Add<tables::PAGAMEN>({{"COD_PAG", Value("BB30")}, {"PAGAMENTO", Value("BONIFICO 30 GG")}});
  Add<tables::PAGAMEN>({{"COD_PAG", Value("RD")}, {"PAGAMENTO", Value("RIMESSA DIRETTA")}});
  ASSERT_EQ(data::UpdateRecord(*subject_, [&](db::DbServer&) { return subject_->CODPAG("RB30"); }),
            data::WriteResult::kWritten);
  // The other workstation, in its own process, through its own dialog's save.
  const auto elsewhere = [this](const char* payment, double sconto) {
    return testing_support::RunTogether(1, [&](int) {
             registry::ANAGRAFI theirs;
             theirs.GoTo(rec_);
             ConditionsBase base{LoadConditions(theirs), StoredConditions(theirs)};
             Conditions c = base.shown;
             c.payment = payment;
             c.sconto = sconto;
             const ConditionsSave saved = SaveConditions(theirs, c, "M", &base);
             return saved == ConditionsSave::kWritten && data::UNLOCKR(theirs) ? 0 : 1;
           }) == std::vector<int>{0};
  };
  const auto disk = [this](const char* field) {
    registry::ANAGRAFI r({}, true, true);
    r.GoTo(rec_);
    return rt::RTrim(r.Text(field));
  };
  const auto bic = [](ANAECO& d) { return d.findChild<QLineEdit*>("CBIC"); };
  {
    ANAECO dialog(nullptr, *subject_);
    dialog.show();
    ASSERT_TRUE(elsewhere("BONIFICO 30 GG", 0));
    bic(dialog)->setFocus();
    QTest::keyClicks(bic(dialog), "bcititmm");
    dialog.SALVA();
    EXPECT_FALSE(dialog.isVisible());
    data::UNLOCKR(*subject_);
    EXPECT_EQ(disk("CODPAG"), "BB30");
    EXPECT_EQ(disk("BIC"), "BCITITMM");
  }
  subject_->GoTo(rec_);
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  ASSERT_TRUE(elsewhere("RIBA 30 GG", 5));
  dialog.Payment()->setCurrentIndex(dialog.Payment()->findText("RIMESSA DIRETTA"));
  bic(dialog)->clear();
  QTest::keyClicks(bic(dialog), "uncritmm");
  sink_.Clear();
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Il campo Pagamento concordato ora mostra il dato salvato"), std::string::npos)
      << warnings[0];
  EXPECT_EQ(dialog.Payment()->currentText(), "RIBA 30 GG");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("CSCONTO")->text(), QString::fromStdString(rt::FormatFixed(5, 2)));
  EXPECT_EQ(bic(dialog)->text(), "UNCRITMM");
  EXPECT_EQ(disk("CODPAG"), "RB30");
  EXPECT_EQ(disk("BIC"), "BCITITMM");
  dialog.SALVA();
  EXPECT_FALSE(dialog.isVisible());
  data::UNLOCKR(*subject_);
  EXPECT_EQ(disk("CODPAG"), "RB30");
  EXPECT_EQ(disk("BIC"), "UNCRITMM");
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(rec_);
  EXPECT_DOUBLE_EQ(r.Num("SCONTO"), 5);
}

// The customer's bank and IBAN agree before anything is stored: ABI and CAB
// typed are looked up by their branch, an IBAN alone fills them, an IBAN of
// another branch is refused until one of them is corrected.
class AnaecoBankTest : public AnaecoWindowTest {
 protected:
  void SetUp() override {
    AnaecoWindowTest::SetUp();
    // Two branches of one bank: the IBAN's is not the one with the lowest CAB.
    for (const auto& [abi, cab, des, agency] :
         {std::tuple{"05428", "01600", "BANCA UNO", "FILIALE A"}, std::tuple{"05428", "11101", "BANCA UNO", "FILIALE B"},
          std::tuple{"03069", "01600", "BANCA DUE", "CENTRO"}}) {
      tables::BANKT bank;
      ASSERT_EQ(data::AppendRecord(bank, [&](db::DbServer&) {
                  return bank.ABI(abi) && bank.CAB(cab) && bank.DES(des) && bank.AGENZIA(agency);
                }),
                data::WriteResult::kWritten);
    }
  }
  static void TypeIban(ANAECO& d, const std::vector<const char*>& boxes) {
    for (int n = 0; n < 9; ++n) d.Iban(n)->clear();
    for (size_t n = 0; n < boxes.size(); ++n) d.Iban(static_cast<int>(n))->setText(boxes[n]);
  }
  static void Type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  std::string Stored(const char* field) {
    registry::ANAGRAFI r({}, true, true);
    r.GoTo(rec_);
    return rt::RTrim(r.Text(field));
  }
  // The subject's IBAN and bank as stored: IBAN, ABI, CAB, name, branch.
  std::vector<std::string> StoredBank() {
    return {Stored("IBAN"), Stored("BANKABI"), Stored("BANKCAB"), Stored("BANCA"), Stored("BANKAGE")};
  }
};

TEST_F(AnaecoBankTest, AnIbanAloneFillsItsOwnBranch) {
  ANAECO d(nullptr, *subject_);
  d.show();
  TypeIban(d, {"IT60", "X054", "2811", "1010", "0000", "0123", "456"});
  d.SALVA();
  ASSERT_FALSE(d.isVisible());
  EXPECT_EQ(StoredBank(),
            (std::vector<std::string>{"IT60X0542811101000000123456", "05428", "11101", "BANCA UNO", "FILIALE B"}));
}

// An IBAN of a bank the table lacks: the message says how to add it and the
// focus goes to the bank picker, not back into the IBAN.
TEST_F(AnaecoBankTest, AnIbanOfAnUnknownBankLeadsToThePicker) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  // Box by box by keys, as a clerk types it: the first box names the country,
  // whose last box is checked when the focus leaves it.
  for (int n = 0; n < 9; ++n) d.Iban(n)->clear();
  const char* boxes[] = {"IT36", "B010", "0503", "2000", "0000", "0012", "345"};
  for (int n = 0; n < 7; ++n) {
    d.Iban(n)->setFocus();
    QTest::keyClicks(d.Iban(n), boxes[n]);
  }
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Error).empty(); }, "the unknown bank's message"));
  EXPECT_EQ(sink_.Texts(Event::Error).back(),
            "L'IBAN indica la banca ABI 01005, CAB 03200, che non è nella tabella Banche.\rCon il pulsante \"...\" "
            "(Seleziona banca) la si sceglie o la si aggiunge.");
  auto* picker = d.findChild<QPushButton*>("SELBANK");
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_TRUE(picker->hasFocus());
  EXPECT_EQ(d.findChild<QLineEdit*>("CABI")->text(), "01005");
}

// An IBAN typed over a card's bank that names a branch the table lacks: the
// card's name and branch belonged to the bank shown before and go with it,
// never stored beside the new IBAN's codes.
TEST_F(AnaecoBankTest, AnIbanOfAnUnknownBranchDropsTheFormerBranchName) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  const auto typeByKeys = [&](const std::vector<const char*>& boxes) {
    for (int n = 0; n < 9; ++n) d.Iban(n)->clear();
    for (size_t n = 0; n < boxes.size(); ++n) {
      d.Iban(static_cast<int>(n))->setFocus();
      QTest::keyClicks(d.Iban(static_cast<int>(n)), boxes[n]);
    }
  };
  auto* agency = d.findChild<QLineEdit*>("CAGENZIA");
  typeByKeys({"IT60", "X054", "2811", "1010", "0000", "0123", "456"});  // 05428 / 11101, FILIALE B
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return agency->text() == "FILIALE B"; }, "the IBAN's branch"));
  typeByKeys({"IT76", "H054", "2805", "0000", "0000", "0123", "456"});  // 05428 / 05000: none
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Error).empty(); }, "the unknown bank's message"));
  EXPECT_EQ(d.findChild<QLineEdit*>("CCAB")->text(), "05000");
  EXPECT_EQ(agency->text(), "");
  d.SALVA();
  ASSERT_FALSE(d.isVisible());
  EXPECT_EQ(StoredBank(), (std::vector<std::string>{"IT76H0542805000000000123456", "05428", "05000", "", ""}));
}

// Back from the bank picker (a bank chosen, made or none), the card is the
// active window again with the focus on the bank's code, whatever window
// the desktop would hand the activation to.
TEST_F(AnaecoBankTest, BackFromTheBankPickerTheCardTakesTheKeys) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  auto* pick = d.findChild<QPushButton*>("SELBANK");
  ASSERT_TRUE(pick->isEnabled());
  pick->setFocus();
  bool left = false;
  bool keyed = false;
  int ticks = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == &d || left) return;
    // The clerk's Esc reaches the picker once it holds the keys; a picker
    // that never takes them is closed after the common deadline, so that
    // the test fails instead of waiting in its loop.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == modal) {
      left = keyed = true;
      QTest::keyClick(focus, Qt::Key_Escape);
    } else if (++ticks > 1000) {
      left = true;
      modal->close();
    }
  });
  poll.start(20);
  QTest::keyClick(pick, Qt::Key_Space);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return left; }, "the bank picker left by Esc"));
  poll.stop();
  EXPECT_TRUE(keyed) << "the bank picker never took the keys";
  EXPECT_TRUE(zubo::testwait::WaitFor(
      [&] { return QApplication::activeWindow() == &d && QApplication::focusWidget() == d.findChild<QLineEdit*>("CABI"); },
      "the card active with the focus on the bank's code"));
}

// A bank the IBAN names but the table lacks, added from the picker by F2:
// its card starts with the IBAN's ABI and CAB, and the bank saved there
// comes back to the customer's conditions.
TEST_F(AnaecoBankTest, ABankAddedFromThePickerStartsFromTheIbansBranch) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  TypeIban(d, {"IT36", "B010", "0503", "2000", "0000", "0012", "345"});
  QString abi;
  QString cab;
  std::string focus;
  const auto card = tables::testsupport::WhenModal<tables::BANCFORM>([&](tables::BANCFORM* c) {
    abi = c->Edit("CABI")->text();
    cab = c->Edit("CCAB")->text();
    focus = QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClicks(c->Edit("CDES"), "banca tre");
    c->Button("SALVA")->click();
  });
  const auto picker = tables::testsupport::WhenModal<QDialog>(
      [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); });
  auto* pick = d.findChild<QPushButton*>("SELBANK");
  ASSERT_TRUE(pick->isEnabled());
  pick->setFocus();
  QTest::keyClick(pick, Qt::Key_Space);
  // The card itself stays the active modal window.
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return *card && QApplication::activeModalWidget() == &d; },
                                      "the new bank saved and the picker closed"));
  EXPECT_TRUE(*picker);
  EXPECT_EQ(abi.toStdString(), "01005");
  EXPECT_EQ(cab.toStdString(), "03200");
  EXPECT_EQ(focus, "CDES") << "the bank's name is what is left to type";
  EXPECT_EQ(d.findChild<QLineEdit*>("CABI")->text().toStdString(), "01005");
  EXPECT_EQ(d.findChild<QLineEdit*>("CCAB")->text().toStdString(), "03200");
  EXPECT_EQ(d.findChild<QLineEdit*>("CDES")->text().toStdString(), "BANCA TRE");
}

// The bank made in the picker for an IBAN the table lacks is the bank the
// conditions take and store, even when the desktop hands the focus back to
// the picker's list (standing on another bank) while the card closes.
TEST_F(AnaecoBankTest, TheBankMadeInThePickerIsTheOneTheConditionsTake) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  for (int n = 0; n < 9; ++n) d.Iban(n)->clear();
  const char* boxes[] = {"IT84", "Z020", "0801", "0000", "0000", "0012", "345"};  // 02008 / 01000
  for (int n = 0; n < 7; ++n) {
    d.Iban(n)->setFocus();
    QTest::keyClicks(d.Iban(n), boxes[n]);
  }
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Error).empty(); }, "the unknown bank's message"));
  gui::DataBrowser* list = nullptr;
  const auto card = tables::testsupport::WhenModal<tables::BANCFORM>([&](tables::BANCFORM* c) {
    QObject::connect(c, &QDialog::finished, [&list] {
      // What a window manager does as the card goes: the picker's list, on
      // no row, takes the focus again and with it its first row (03069).
      QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(list, &focusIn);
    });
    QTest::keyClicks(QApplication::focusWidget(), "banca nazionale");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "roma 1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  });
  const auto picker = tables::testsupport::WhenModal<QDialog>([&list](QDialog* window) {
    list = window->findChild<gui::DataBrowser*>();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  });
  auto* pick = d.findChild<QPushButton*>("SELBANK");
  ASSERT_TRUE(pick->hasFocus());
  QTest::keyClick(pick, Qt::Key_Space);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return *card && QApplication::activeModalWidget() == &d; },
                                      "the new bank saved and the picker closed"));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  EXPECT_EQ(d.findChild<QLineEdit*>("CABI")->text().toStdString(), "02008");
  EXPECT_EQ(d.findChild<QLineEdit*>("CDES")->text().toStdString(), "BANCA NAZIONALE");
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !d.isVisible(); }, "F5 stores the conditions"));
  EXPECT_EQ(StoredBank(),
            (std::vector<std::string>{"IT84Z0200801000000000012345", "02008", "01000", "BANCA NAZIONALE", "ROMA 1"}));
  tables::BANKT banks({}, true, true);
  ASSERT_TRUE(banks.GoTo(banks.LastRec()));
  EXPECT_EQ(rt::RTrim(banks.ABI()) + "/" + rt::RTrim(banks.CAB()) + " " + rt::RTrim(banks.DES()) + ", " +
                rt::RTrim(banks.AGENZIA()),
            "02008/01000 BANCA NAZIONALE, ROMA 1");
}

// A bank of another branch than the IBAN's, chosen in the picker, is told
// as the picker closes; the conditions are not stored so.
TEST_F(AnaecoBankTest, ABankChosenAgainstTheIbanIsToldAtOnce) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  TypeIban(d, {"IT60", "X054", "2811", "1010", "0000", "0123", "456"});  // 05428 / 11101
  const auto picker = tables::testsupport::WhenModal<QDialog>(
      [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });  // on 03069
  auto* pick = d.findChild<QPushButton*>("SELBANK");
  pick->setFocus();
  QTest::keyClick(pick, Qt::Key_Space);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return *picker && QApplication::activeModalWidget() == &d; },
                                      "the bank chosen and the picker closed"));
  EXPECT_EQ(d.findChild<QLineEdit*>("CABI")->text().toStdString(), "03069");
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il codice IBAN non corrisponde alla Banca selezionata (ABI 03069, CAB 01600) !\r"
                                     "Correggere l'IBAN o scegliere la banca dell'IBAN (ABI 05428, CAB 11101)."});
  d.SALVA();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Stored("IBAN"), "MT84MALT011000012345MTLCAST001S");
}

TEST_F(AnaecoBankTest, TypedBranchIsLookedUpAndAMismatchedIbanIsRefused) {
  ANAECO d(nullptr, *subject_);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  auto* abi = d.findChild<QLineEdit*>("CABI");
  auto* cab = d.findChild<QLineEdit*>("CCAB");
  Type(abi, "05428");
  Type(cab, "11101");
  EXPECT_EQ(d.findChild<QLineEdit*>("CDES")->text(), "BANCA UNO");
  EXPECT_EQ(d.findChild<QLineEdit*>("CAGENZIA")->text(), "FILIALE B");
  // Letters are no part of a code.
  Type(cab, "1a2");
  EXPECT_EQ(cab->text(), "12");
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);  // no branch 05428/12
  EXPECT_EQ(d.findChild<QLineEdit*>("CDES")->text(), "");
  Type(cab, "11101");

  TypeIban(d, {"IT86", "W030", "6901", "6000", "0000", "0123", "456"});  // 03069 / 01600
  d.SALVA();
  EXPECT_TRUE(d.isVisible());
  ASSERT_FALSE(sink_.Texts(Event::Error).empty());
  EXPECT_EQ(sink_.Texts(Event::Error).back().rfind("Il codice IBAN non corrisponde alla Banca selezionata", 0), 0u);
  EXPECT_EQ(Stored("IBAN"), "MT84MALT011000012345MTLCAST001S");

  Type(abi, "03069");
  Type(cab, "01600");
  EXPECT_EQ(d.findChild<QLineEdit*>("CDES")->text(), "BANCA DUE");
  d.SALVA();
  ASSERT_FALSE(d.isVisible());
  EXPECT_EQ(Stored("IBAN"), "IT86W0306901600000000123456");
  EXPECT_EQ(Stored("BANKABI"), "03069");
  EXPECT_EQ(Stored("BANKCAB"), "01600");
}

TEST_F(AnaecoWindowTest, BadIbanKeepsTheDialogOpenAndRowsAreEdited) {
  AddRule("C", "ROSSI", "ACME", "", "", "", "10");
  ANAECO dialog(nullptr, *subject_);
  dialog.show();
  ASSERT_NE(dialog.Rows(), nullptr);
  EXPECT_TRUE(dialog.findChild<QPushButton*>("MODIFICA")->isEnabled());
  dialog.Iban(3)->setText("9999");
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Codice IBAN non corretto !"});
  // The row editor: a chain with blanks and letters comes back cleaned.
  SCONTOMOD editor(&dialog, {"ROSSI", "ACME", "", "", "10"});
  editor.Discount()->setText(" 10 + 5 %");
  editor.SALVA();
  EXPECT_EQ(editor.Outcome(), "S");
  EXPECT_EQ(editor.Result(), "10+5");
  EXPECT_EQ(ApplyRowEdit(*dialog.RowTable(), editor.Outcome(), editor.Result()), data::WriteResult::kWritten);
  EXPECT_EQ(rt::RTrim(dialog.RowTable()->SCONTO()), "10+5");
}

}  // namespace
}  // namespace pricing
