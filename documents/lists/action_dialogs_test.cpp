/*
 * Drives the action dialogs as a user would and checks the choice each hands back, with its code,
 * print flags, copies, payment and closing causale. Most tests build a dialog with Params, click
 * radios and call CONFERMA directly, without showing a window. Those about typing, keys and focus
 * show the dialog and wait until it is active, since key events and focus depend on it. The
 * fixture makes the tables and settings that the dialogs read, and the messages shown land in
 * sink_. The sales and movement tests also read the transport records that a confirmation writes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/demoday.h"
#include "documents/extra/sped.h"
#include "documents/lists/gestaccredito.h"
#include "documents/lists/gestddtfatta.h"
#include "documents/lists/gestddtfattv.h"
#include "documents/lists/gestdiversi.h"
#include "documents/lists/gestordini.h"
#include "documents/lists/lists_test_support.h"
#include "platform/ini/ini_file.h"
#include "platform/testing/wait_for.h"
#include "tables/core/causaltr.h"
#include "ui/date_typing.h"
#include "ui/dialog_keys.h"
#include "ui/radio_keys.h"

namespace documents::lists {
namespace {

// The default total of 122 is what the payment tests expect to see proposed as "122,00".
ActionParams Params(const std::string& side, const std::string& kind, const std::string& state, double total = 122) {
  ActionParams p;
  p.side = side;
  p.kind = kind;
  p.state = state;
  p.total = total;
  p.carrier = "CORRIERE";
  return p;
}

// Clicks a radio button as the user does.
void Click(ActionDialog& d, const std::string& radio) { d.Radio(radio)->click(); }

class ActionDialogTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"SPED", "ANACON", "ANAGRAFI", "CAUSALTR"});
    // Two copies are configured so that a "2" in a result can be told from the "1" that stands in
    // for an empty count.
    shell::Glob().settings.copie = 2;
    // Tests that need wider rights change this letter before they build their dialog.
    shell::Glob().rightsLetter = "V";
  }
  rt::Date Today() const { return shell::DEMODAY(); }
};

TEST_F(ActionDialogTest, OrderStatesAreNoChangeWhenTheyAreTheOrdersOwn) {
  struct Case {
    std::string state;
    std::string radio;  // "" confirms at once
    int code;
    bool ok;
  };
  // States G, R and Z open on their own codes -1, 0 and -2, and confirming them unchanged is
  // refused. X is none of these: it opens on 0, and confirming that counts as a change.
  const Case cases[] = {
      {"G", "", -1, false}, {"R", "", 0, false},         {"Z", "", -2, false},           {"R", "RB_PREV", -1, true},
      {"X", "", 0, true},   {"G", "RB_EVADDT", 2, true}, {"R", "RB_EVAFATTURA", 3, true}, {"G", "RB_ANNULLATO", -2, true},
  };
  for (const Case& c : cases) {
    GESTORDINI d(nullptr, Params("V", "O", c.state));
    if (!c.radio.empty()) Click(d, c.radio);
    d.CONFERMA();
    // The code is filled in even when the confirmation is refused, so a caller must look at
    // LDIALOGOK first.
    EXPECT_EQ(d.Result().NGESTIONE, c.code) << c.state << c.radio;
    EXPECT_EQ(d.Result().LDIALOGOK, c.ok) << c.state << c.radio;
    EXPECT_FALSE(d.Result().LPAGA);
  }
}

TEST_F(ActionDialogTest, OrderAdvancePaymentPrintAndPreview) {
  {
    GESTORDINI d(nullptr, Params("V", "O", "R"));
    Click(d, "RB_PAGA");
    EXPECT_EQ(d.ConfirmImage(), "CONDIZIONI");
    EXPECT_EQ(d.Date()->text().toStdString(), rt::DTOC(Today(), true));
    EXPECT_EQ(d.Amount()->text(), "122,00");
    d.Amount()->setText("50,5");
    // The proposed date is removed on purpose: a blank date must come back as today's and not be
    // refused as a mistyped one.
    d.Date()->clear();
    d.CONFERMA();
    EXPECT_TRUE(d.Result().LDIALOGOK);
    EXPECT_TRUE(d.Result().LPAGA);
    EXPECT_EQ(d.Result().NGESTIONE, 0);
    EXPECT_DOUBLE_EQ(d.Result().NIMPOPAG, 50.5);
    EXPECT_EQ(d.Result().DPAGA, Today());
  }
  // A day that February lacks, a day above 31 and a month 13: each has the shape of a date but is
  // none.
  for (const char* bad : {"31/02/24", "32/01/24", "1/13/24"}) {
    // A mistyped payment date is refused; the dialog stays open.
    SCOPED_TRACE(bad);
    // The sink outlives the loop's rounds; without clearing it, the second round would find two
    // warnings.
    sink_.Clear();
    GESTORDINI d(nullptr, Params("V", "O", "R"));
    Click(d, "RB_PAGA");
    d.Date()->setText(bad);
    d.CONFERMA();
    EXPECT_FALSE(d.Result().LDIALOGOK);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{std::string("Data non valida: ") + bad});
    // The same dialog is corrected and confirmed, which shows that the refusal left it usable.
    d.Date()->setText("15/03/24");
    d.CONFERMA();
    EXPECT_TRUE(d.Result().LDIALOGOK);
    EXPECT_EQ(d.Result().DPAGA, rt::Date::FromYmd(2024, 3, 15));
  }
  {
    // A fulfilled order prints, previews or pays.
    GESTORDINI d(nullptr, Params("V", "O", "V"));
    // State V opens on printing, as the order's states can no longer be chosen.
    EXPECT_TRUE(d.Radio("RB_STAMPA")->isChecked());
    for (const char* r : {"RB_PREV", "RB_EMISSIONE", "RB_ANNULLATO", "RB_EVADDT", "RB_EVAFATTURA"}) {
      EXPECT_FALSE(d.Radio(r)->isEnabled()) << r;
    }
    EXPECT_TRUE(d.Radio("RB_PAGA")->isEnabled());
    d.Copies()->clear();  // no copies typed: one copy, never none
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_TRUE(d.Result().LSTAMPA);
    EXPECT_EQ(d.Result().CNCOPIE, "1");
    EXPECT_EQ(d.Result().CDCAUSALE, "Fattura Proforma");
  }
  {
    GESTORDINI d(nullptr, Params("A", "O", "R"));
    EXPECT_TRUE(d.Check("CBNOT")->isHidden());
    EXPECT_EQ(d.DocumentType()->count(), 1);
    Click(d, "RB_EXP");
    EXPECT_EQ(d.ConfirmImage(), "MONITOR");
    d.CONFERMA();
    // The export hands back the same code 1 as the print. What tells them apart is LSTAMPA being
    // false, with the printer, copies and description left empty.
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_FALSE(d.Result().LSTAMPA);
    EXPECT_EQ(d.Result().CPRINTER, "");
    EXPECT_EQ(d.Result().CNCOPIE, "");
    EXPECT_EQ(d.Result().CDCAUSALE, "");
  }
}

TEST_F(ActionDialogTest, SalesDocumentActionsAndTheirTransportData) {
  {
    GESTDDTFATTV d(nullptr, Params("V", "D", "R"), "ROSSI", "1");
    EXPECT_EQ(d.windowTitle(), "Gestione DDT a Cliente");
    EXPECT_TRUE(d.Check("CBFATC")->isHidden());
    // A new sales DDT prints its transport data: the customer's carrier, today.
    EXPECT_TRUE(d.Transport()->CBTRASPOK()->isChecked());
    EXPECT_EQ(d.Transport()->CCBDESTINATARIO()->currentText(), "IDEM");
    EXPECT_EQ(d.Transport()->CDATA_TRA()->text().toStdString(), rt::DTOC(Today(), true));
    // The comma is there on purpose: the description is expected back without it, both in the
    // record and in the list of appearances.
    d.Transport()->CCBASPETTO()->setCurrentText("SCATOLA, GRANDE");
    d.Transport()->CN_COLLI()->setText("3");
    Click(d, "RB_FATTURA");
    // Confirmed as a preview: nothing is to be printed, yet the transport data must still be
    // stored.
    d.CONFERMA(true);
    EXPECT_EQ(d.Result().NGESTIONE, 3);
    EXPECT_FALSE(d.Result().LSTAMPA);
  }
  // Opened after the dialog has gone, so what is read is what was written to the table and not the
  // dialog's own fields.
  SPED sped({}, true, true);
  std::optional<TransportData> stored = FindTransport(sped, "1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->destinat, "IDEM");
  EXPECT_TRUE(stored->infot);
  EXPECT_EQ(stored->nColli, "3");
  EXPECT_EQ(stored->aspetto, "SCATOLA GRANDE");
  EXPECT_EQ(Appearances(), (std::vector<std::string>{"SCATOLA GRANDE"}));

  {
    // The invoice: credit note; its transport information switched off.
    GESTDDTFATTV d(nullptr, Params("V", "F", "R"), "ROSSI", "1");
    EXPECT_EQ(d.windowTitle(), "Gestione Fattura a Cliente");
    d.Transport()->CBTRASPOK()->click();
    Click(d, "RB_FATTURA");
    d.CONFERMA();
    // The same radio means another thing on an invoice: it issues a credit note with code 4, where
    // on the DDT it gave 3.
    EXPECT_EQ(d.Result().NGESTIONE, 4);
    EXPECT_EQ(d.Result().CDCAUSALE, "NOTA DI CREDITO");
    EXPECT_TRUE(d.Result().LSTAMPA);
  }
  stored = FindTransport(sped, "1");
  // The record written by the DDT dialog is kept but emptied: the flag is off, and the packages
  // and the date are blank.
  EXPECT_FALSE(stored->infot);
  EXPECT_EQ(stored->nColli, "");
  EXPECT_TRUE(stored->dataTra.IsEmpty());
  // Switching the transport data off adds no appearance and does not remove the one already
  // learnt.
  EXPECT_EQ(Appearances().size(), 1u);
  EXPECT_TRUE(sink_.Entries().empty());
}

// The transport date is typed as every date of the program: six or eight
// digits, with or without separators, are the date stored, never cut to
// another year or lost.
TEST_F(ActionDialogTest, TheTransportDateTypedWholeIsTheDateStored) {
  // The first entry has ten characters: cut to eight it would read 01/12/20, another year. The
  // last is a leap day, valid only if 2028 is read whole.
  const struct {
    const char* keys;
    rt::Date stored;
  } cases[] = {{"01/12/2026", rt::Date::FromYmd(2026, 12, 1)},
               {"011226", rt::Date::FromYmd(2026, 12, 1)},
               {"29022028", rt::Date::FromYmd(2028, 2, 29)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    GESTDDTFATTV d(nullptr, Params("V", "D", "R"), "ROSSI", "1");
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QLineEdit* date = d.Transport()->CDATA_TRA();
    // On a Tab focus a QLineEdit selects its text, so the keys that follow replace the date
    // already proposed instead of being added to it.
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(date, c.keys);
    // Leaving the edit as a user does lets whatever it does on losing the focus happen before the
    // confirmation.
    QTest::keyClick(date, Qt::Key_Tab);
    Click(d, "RB_FATTURA");
    d.CONFERMA(true);
    SPED sped({}, true, true);
    const std::optional<TransportData> stored = FindTransport(sped, "1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dataTra, c.stored);
  }
  // The message is evaluated only when the check fails, so back() is not called on an empty list.
  EXPECT_TRUE(sink_.Entries().empty()) << ::testing::PrintToString(sink_.Entries().back().text);
}

// A payment's date is typed as every date of the program: the whole year
// typed is kept, and six or eight digits without separators are a date.
TEST_F(ActionDialogTest, APaymentDateTypedWholeIsTheDateTaken) {
  const struct {
    const char* keys;
    rt::Date taken;
  } cases[] = {{"01/12/2026", rt::Date::FromYmd(2026, 12, 1)},
               {"011226", rt::Date::FromYmd(2026, 12, 1)},
               {"29022028", rt::Date::FromYmd(2028, 2, 29)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    GESTORDINI d(nullptr, Params("V", "O", "R"));
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // The payment must be chosen first, since that click is what brings the date edit into play
    // with today's date in it.
    Click(d, "RB_PAGA");
    d.Date()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d.Date(), c.keys);
    QTest::keyClick(d.Date(), Qt::Key_Tab);
    d.CONFERMA();
    EXPECT_TRUE(d.Result().LDIALOGOK);
    EXPECT_EQ(d.Result().DPAGA, c.taken);
  }
  EXPECT_TRUE(sink_.Entries().empty()) << ::testing::PrintToString(sink_.Entries().back().text);
}

TEST_F(ActionDialogTest, AClosedSalesDocumentOnlyPrintsForAnOperatorAndTheCompactFlagFollowsTheBox) {
  ActionParams p = Params("V", "F", "V");
  p.fatcomp = true;
  {
    GESTDDTFATTV d(nullptr, p, "ROSSI", "2");
    // With letter V a closed invoice can be neither credited nor paid, and its transport data
    // cannot be edited.
    EXPECT_FALSE(d.Radio("RB_FATTURA")->isEnabled());
    EXPECT_FALSE(d.Radio("RB_PAGA")->isEnabled());
    EXPECT_FALSE(d.Transport()->CCBDESTINATARIO()->isEnabled());
    EXPECT_TRUE(d.Check("CBFATC")->isChecked());
    Click(d, "RB_STCERT");
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 5);
    // The copies come from the configured two, as nothing was typed.
    EXPECT_EQ(d.Result().CNCOPIE, "2");
    EXPECT_TRUE(d.Result().LFCOMP);  // kept from the customer with any other action
  }
  // A new dialog is built after the change of letter; with Z the credit note is open again on the
  // same closed invoice.
  shell::Glob().rightsLetter = "Z";
  GESTDDTFATTV d(nullptr, p, "ROSSI", "2");
  EXPECT_TRUE(d.Radio("RB_FATTURA")->isEnabled());
  d.Check("CBFATC")->setChecked(false);
  d.CONFERMA();
  // No radio was clicked: the dialog opened on printing, and there the compact flag follows the
  // box just cleared instead of the customer's setting.
  EXPECT_EQ(d.Result().NGESTIONE, 1);
  EXPECT_FALSE(d.Result().LFCOMP);
}

TEST_F(ActionDialogTest, ATransportRecordHeldElsewhereIsNotWrittenAndTheUserIsTold) {
  // This second table plays another workstation: it writes the record, finds it again and keeps it
  // locked while the dialog confirms.
  SPED other;
  TransportData t;
  t.destinat = "MAGAZZINO";
  ASSERT_EQ(WriteTransport(other, "3", t, true), TransportWrite::kWritten);
  ASSERT_TRUE(SeekTransport(other, "3"));
  ASSERT_TRUE(other.RLock());
  GESTDDTFATTV d(nullptr, Params("V", "D", "R"), "ROSSI", "3");
  EXPECT_EQ(d.Transport()->CCBDESTINATARIO()->currentText(), "MAGAZZINO");
  d.Transport()->CCBDESTINATARIO()->setCurrentText("ALTRO");
  d.CONFERMA();
  // The failed write of the transport data does not undo the user's choice: the action goes on,
  // with one warning.
  EXPECT_TRUE(d.Result().LDIALOGOK);
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  // Released before the check, which must find the first destination and not the one typed in the
  // dialog.
  other.Unlock();
  SPED check({}, true, true);
  EXPECT_EQ(FindTransport(check, "3")->destinat, "MAGAZZINO");
}

TEST_F(ActionDialogTest, PurchaseDocumentActions) {
  struct Case {
    std::string kind, state, radio;
    int code, label;
    bool paga;
  };
  // With no radio clicked the state decides: a DDT in state R is invoiced (3), an invoice in R is
  // paid (0 with LPAGA), and state V falls back on the labels (1). Lot labels come back as 5 with
  // label kind 2, and item labels as 1 with kind 1.
  const Case cases[] = {
      {"D", "V", "", 1, 0, false},  {"D", "R", "", 3, 0, false},        {"F", "R", "", 0, 0, true},
      {"F", "V", "", 1, 0, false},  {"F", "V", "RB_CQ", 5, 2, false},   {"F", "V", "RB_BARCODE", 1, 1, false},
      {"F", "V", "RB_FATTURA", 4, 0, false},
  };
  for (const Case& c : cases) {
    GESTDDTFATTA d(nullptr, Params("A", c.kind, c.state));
    if (!c.radio.empty()) Click(d, c.radio);
    d.CONFERMA();
    EXPECT_TRUE(d.Result().LDIALOGOK);
    EXPECT_EQ(d.Result().NGESTIONE, c.code) << c.kind << c.state << c.radio;
    EXPECT_EQ(d.Result().NTLAB, c.label) << c.kind << c.state << c.radio;
    EXPECT_EQ(d.Result().LPAGA, c.paga) << c.kind << c.state << c.radio;
    // Purchase labels come back with one copy even though the settings say two.
    if (c.code == 1 || c.code == 5) {
      EXPECT_EQ(d.Result().CNCOPIE, "1");
    }
  }
  // A DDT already invoiced offers only the labels.
  GESTDDTFATTA ddt(nullptr, Params("A", "D", "V"));
  EXPECT_FALSE(ddt.Radio("RB_FATTURA")->isEnabled());
  // An invoice waiting for payment proposes its total and its stored date.
  ActionParams p = Params("A", "F", "R", 80);
  p.dpag = rt::Date::FromYmd(2024, 5, 31);
  GESTDDTFATTA inv(nullptr, p);
  EXPECT_EQ(inv.Amount()->text(), "80,00");
  EXPECT_EQ(inv.Date()->text(), "31/05/2024");
  inv.CONFERMA();
  // The stored date is handed back as it stands; today's date replaces only an empty one.
  EXPECT_EQ(inv.Result().DPAGA, p.dpag);
  EXPECT_DOUBLE_EQ(inv.Result().NIMPOPAG, 80);
}

// The first lot label of a purchase DDT is picked on the picture of the lot
// labels' sheet of 32, by the button's key; the other labels start at the
// first.
TEST_F(ActionDialogTest, TheFirstLotLabelIsPickedOnItsSheet) {
  std::vector<int> asked;
  SetFirstLabelPicker([&asked](QWidget*, int labels) {
    asked.push_back(labels);
    return 7;
  });
  GESTDDTFATTA d(nullptr, Params("A", "D", "R"));
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QPushButton* pick = d.Button("SELEZIONA");
  // The first label can be picked only once the lot labels are chosen, as the Space below does.
  EXPECT_FALSE(pick->isEnabled());
  d.Radio("RB_CQ")->setFocus();
  QTest::keyClick(d.Radio("RB_CQ"), Qt::Key_Space);
  ASSERT_TRUE(pick->isEnabled());
  // ButtonKey counts from 1 for F1, so the Qt key is F1 plus the number less one; the test does
  // not depend on which key the button was given.
  QTest::keyClick(d.Radio("RB_CQ"), static_cast<Qt::Key>(Qt::Key_F1 + ui::ButtonKey(pick) - 1));
  ASSERT_TRUE(zubo::testwait::WaitFor([&asked] { return !asked.empty(); }, "the sheet's picture asked for"));
  EXPECT_EQ(asked, std::vector<int>{32});
  QTest::keyClick(d.Radio("RB_CQ"), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&d] { return d.Result().LDIALOGOK; }, "the choice handed back"));
  EXPECT_EQ(d.Result().NTLAB, 2);
  EXPECT_EQ(d.Result().NSTARTLAB, 7);
  // Item labels start at the first.
  GESTDDTFATTA items(nullptr, Params("A", "D", "R"));
  // Lot labels first and item labels after, to prove that moving away from the lot labels disables
  // the button again and brings the start back to 1.
  Click(items, "RB_CQ");
  Click(items, "RB_STAMPA");
  EXPECT_FALSE(items.Button("SELEZIONA")->isEnabled());
  items.CONFERMA();
  EXPECT_EQ(items.Result().NSTARTLAB, 1);
  // The picker is shared by the whole process and holds a reference to the local `asked`, so it
  // must not outlive this test.
  SetFirstLabelPicker({});
}

TEST_F(ActionDialogTest, CreditNoteActions) {
  {
    GESTACCREDITO d(nullptr, Params("V", "N", "R"));
    EXPECT_TRUE(d.Radio("RBSTAMPA")->isChecked());
    EXPECT_EQ(d.Copies()->text(), "2");
    EXPECT_TRUE(d.Check("CBDESEXT")->isChecked());
    d.CONFERMA(true);
    // A preview keeps code 1 and the configured copies; only LSTAMPA tells it from a print.
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_FALSE(d.Result().LSTAMPA);
    EXPECT_EQ(d.Result().CNCOPIE, "2");
  }
  {
    GESTACCREDITO d(nullptr, Params("A", "N", "V", 40));
    // The settlement is already checked on opening, but its rules have not run: the date is still
    // empty until the radio is really clicked.
    EXPECT_TRUE(d.Radio("RBSALDO")->isChecked());
    EXPECT_FALSE(d.Printers()->isEnabled());
    EXPECT_EQ(ui::DateLineValue(d.Date()->text()), rt::Date()) << "no date shown";
    Click(d, "RBSALDO");
    EXPECT_EQ(d.ConfirmImage(), "ESEGUI");
    EXPECT_EQ(d.Date()->text().toStdString(), rt::DTOC(Today(), true));
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 0);
    EXPECT_TRUE(d.Result().LPAGA);
    EXPECT_EQ(d.Result().DPAGA, Today());
    EXPECT_DOUBLE_EQ(d.Result().NIMPOPAG, 40);
  }
  GESTACCREDITO abandoned(nullptr, Params("V", "N", "R"));
  abandoned.ANNULLA();
  EXPECT_FALSE(abandoned.Result().LDIALOGOK);
}

TEST_F(ActionDialogTest, OtherMovementActions) {
  tables::CAUSALTR cau;
  // Adds a causale to the table so that the closing box has "RESO A FORNITORE" to offer further
  // down.
  ASSERT_TRUE(cau.Append());
  cau.DESCRIZ("RESO A FORNITORE");
  cau.CAUSALE("SAS");
  ASSERT_TRUE(cau.Commit());
  cau.Unlock();
  ActionParams waiting = Params("A", "C", "R");
  waiting.causale = "RAC";
  {
    // Waiting to be closed: the first closing document, at once.
    GESTDIVERSI d(nullptr, waiting, "CARICO DA C/LAVORO");
    EXPECT_EQ(d.windowTitle(), "Gestione movimento CARICO DA C/LAVORO");
    EXPECT_EQ(d.Closing()->currentText(), "FATTURA");
    d.CONFERMA();
    // Closing gives code 4 together with the causale of the new document: BAF from the purchase
    // side here, BVF from the sales side at the end of this test.
    EXPECT_EQ(d.Result().NGESTIONE, 4);
    EXPECT_EQ(d.Result().CCAUSALE, "BAF");
  }
  {
    // Labels empty the box; the data-exchange choice wins over a closing.
    GESTDIVERSI d(nullptr, waiting, "");
    Click(d, "RB_BARCODE");
    EXPECT_EQ(d.Closing()->currentIndex(), -1);
    // A closing document is chosen again on purpose, so that the data exchange has something to
    // win over: the result is code 1 with label kind 9, not 4.
    d.Closing()->setCurrentText("RESO A FORNITORE");
    Click(d, "RB_SCAMBIO");
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_EQ(d.Result().NTLAB, 9);
  }
  {
    // Nothing chosen: the dialog waits.
    GESTDIVERSI d(nullptr, waiting, "");
    d.Closing()->setCurrentIndex(-1);
    d.CONFERMA();
    EXPECT_FALSE(d.Result().LDIALOGOK);
    // A dialog that was never shown counts as hidden too, so the check rests on its result not
    // being Accepted.
    EXPECT_FALSE(d.isHidden() && d.result() == QDialog::Accepted);
  }
  {
    ActionParams closed = waiting;
    closed.state = "V";
    GESTDIVERSI d(nullptr, closed, "");
    EXPECT_FALSE(d.Closing()->isEnabled());
    // On a closed movement the closing box is disabled, and confirming at once prints one copy
    // without labels.
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_EQ(d.Result().NTLAB, 0);
    EXPECT_EQ(d.Result().CNCOPIE, "1");
  }
  ActionParams sent = Params("V", "S", "R");
  sent.causale = "SVS";
  {
    // Nothing to store: no transport record is created.
    GESTDIVERSIDDT d(nullptr, sent, "RESO", "ROSSI", "9");
    EXPECT_TRUE(d.LTRASPOK());
    // The transport data is on when the dialog opens; this click turns it off before anything has
    // been stored for number 9.
    d.Transport()->CBTRASPOK()->click();
    d.CONFERMA(true);
    EXPECT_EQ(d.Result().NGESTIONE, 1);
    EXPECT_FALSE(d.Result().LSTAMPA);
    EXPECT_EQ(d.Result().CNCOPIE, "1");
    EXPECT_EQ(d.Result().CPRINTER, "");
  }
  SPED sped({}, true, true);
  // Turning the data off creates no empty record where there was none, unlike the invoice case
  // above, where an existing one was blanked.
  EXPECT_FALSE(FindTransport(sped, "9"));
  {
    GESTDIVERSIDDT d(nullptr, sent, "RESO", "ROSSI", "9");
    d.Closing()->setCurrentIndex(d.Closing()->findText("FATTURA"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to run the dialog's rules.
    d.Closing()->activated(d.Closing()->currentIndex());
    EXPECT_FALSE(d.Printers()->isEnabled());
    d.CONFERMA();
    EXPECT_EQ(d.Result().NGESTIONE, 4);
    EXPECT_FALSE(d.Result().LSTAMPA);
    EXPECT_EQ(d.Result().CCAUSALE, "BVF");
  }
  // The same number now has its record, because this time the transport data was left on.
  ASSERT_TRUE(FindTransport(sped, "9"));
  EXPECT_TRUE(FindTransport(sped, "9")->infot);
}

// Every button of an action dialog has its key, named in its tooltip, and the
// key does what the button does; the confirm button keeps its key whatever
// the chosen action names it.
TEST_F(ActionDialogTest, EveryButtonHasItsKeyNamedInItsTooltip) {
  GESTDDTFATTV d(nullptr, Params("V", "D", "R"), "ROSSI", "1");
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  // The text after the key follows the chosen action, here the print the dialog opens on; F5
  // itself must stay the same after the click below.
  EXPECT_EQ(d.Button("CONFERMA")->toolTip(), "F5 - Stampa");
  EXPECT_EQ(d.Button("ANNULLA")->toolTip(), "F4 - Abbandona");
  EXPECT_EQ(d.Button("PREV")->toolTip(), "F7 - Visualizza Stampa");
  Click(d, "RB_FATTURA");
  EXPECT_EQ(d.Button("CONFERMA")->toolTip(), "F5 - Fattura il DDT corrente");
  // F7 previews: the invoicing handed back without printing.
  QTest::keyClick(d.Radio("RB_FATTURA"), Qt::Key_F7);
  // The key's effect may come after keyClick returns, so the result is waited for, at most 20
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&d] { return d.Result().LDIALOGOK; }, 20000));
  EXPECT_EQ(d.Result().NGESTIONE, 3);
  EXPECT_FALSE(d.Result().LSTAMPA);

  GESTORDINI order(nullptr, Params("V", "O", "G"));
  order.show();
  order.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&order));
  // Space on the DDT choice chooses it, F5 confirms.
  order.Radio("RB_EVADDT")->setFocus();
  QTest::keyClick(order.Radio("RB_EVADDT"), Qt::Key_Space);
  QTest::keyClick(order.Radio("RB_EVADDT"), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&order] { return order.Result().LDIALOGOK; }, 20000));
  EXPECT_EQ(order.Result().NGESTIONE, 2);
  EXPECT_FALSE(order.isVisible());

  GESTORDINI left(nullptr, Params("V", "O", "G"));
  left.show();
  left.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&left));
  // Sent to the dialog itself and not to a radio: the key has to work wherever the focus is.
  QTest::keyClick(&left, Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([&left] { return !left.isVisible(); }, 20000));
  EXPECT_FALSE(left.Result().LDIALOGOK);
}

// The order's management by keys alone, as the program runs it: it opens
// on the order's state, Tab leaves the choices at once, and the arrows walk
// them row by row, so "D.D.T." beside "Preventivo" is one Right away.
TEST_F(ActionDialogTest, TheOrdersChoicesAreWalkedByTheArrows) {
  ui::InstallRadioKeys();
  GESTORDINI d(nullptr, Params("V", "O", "G"));
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
  // Each key goes to the widget that has the focus at that moment, so a walk follows the focus as
  // a real keyboard does.
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
  };
  EXPECT_EQ(focused(), "RB_PREV") << "the dialog opens on the order's state";
  key(Qt::Key_Tab);
  EXPECT_FALSE(focused().startsWith("RB_")) << "Tab leaves the choices, not " << focused().toStdString();
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "RB_PREV");
  // Every choice is reached, in reading order.
  QStringList walked{focused()};
  // Nine steps for eight choices: seven reach the last one and the other two must change nothing.
  // A step that stays in place is not noted, while one that wrapped round would appear as an extra
  // name.
  for (int i = 0; i < 9; ++i) {
    key(Qt::Key_Right);
    if (walked.back() != focused()) walked << focused();
  }
  EXPECT_EQ(walked, QStringList({"RB_PREV", "RB_EVADDT", "RB_EMISSIONE", "RB_EVAFATTURA", "RB_ANNULLATO", "RB_PAGA",
                                 "RB_STAMPA", "RB_EXP"}));
  while (focused() != "RB_PREV" && focused().startsWith("RB_")) key(Qt::Key_Up);
  // One step right from "Preventivo" must both move the focus and check the choice, as the
  // confirmation below relies on it.
  key(Qt::Key_Right);
  EXPECT_TRUE(d.Radio("RB_EVADDT")->isChecked());
  key(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&d] { return d.Result().LDIALOGOK; }, 20000));
  EXPECT_EQ(d.Result().NGESTIONE, 2) << "the DDT chosen by the arrows is the one confirmed";
}

// The DDT's management: its four choices are one group with one Tab stop,
// the chosen one, whichever it is; the arrows reach every choice.
TEST_F(ActionDialogTest, TheDdtsChoicesAreOneTabStop) {
  ui::InstallRadioKeys();
  GESTDDTFATTV d(nullptr, Params("V", "D", "R"), "ROSSI SPA", "1");
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
  // The stops of the whole Tab chain, once round.
  const auto stops = [&] {
    QStringList seen;
    // Sixty Tabs are meant to go right round the chain, perhaps more than once, hence the removal
    // of duplicates afterwards.
    for (int i = 0; i < 60; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (focused().startsWith("RB_")) seen << focused();
    }
    seen.removeDuplicates();
    return seen;
  };
  // Each choice in turn is made the checked one, since a fixed Tab stop would pass for one of them
  // and fail for the others.
  for (const char* chosen : {"RB_STAMPA", "RB_FATTURA", "RB_PAGA", "RB_STCERT"}) {
    d.Radio(chosen)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.Radio(chosen), Qt::Key_Space);
    ASSERT_TRUE(d.Radio(chosen)->isChecked());
    EXPECT_EQ(stops(), QStringList{chosen});
  }
  d.Radio("RB_STAMPA")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(d.Radio("RB_STAMPA"), Qt::Key_Space);
  // Up from the print goes to the payment and then to the invoicing, and the choice moves along
  // with the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(focused(), "RB_PAGA");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(focused(), "RB_FATTURA");
  EXPECT_TRUE(d.Radio("RB_FATTURA")->isChecked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
}

}  // namespace
}  // namespace documents::lists
