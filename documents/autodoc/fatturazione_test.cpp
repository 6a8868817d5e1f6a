/*
 * Drives the dialog without showing it: each test builds it from Args, looks widgets up by object
 * name and calls CONFERMA or STAMPA directly, as the buttons do. The three runs cover sales from
 * DDT, sales from orders and purchases, checking first the presets and then the resulting choice.
 * The object names are thus fixed by these tests, and renaming a widget breaks them.
 */
#include "documents/autodoc/fatturazione.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include "documents/store/boxnomefatt.h"
#include "platform/rt/messages.h"

namespace documents {
namespace {

using Event = rt::RecordingSink::Event;

// The default printer is the second of the list and the copies are 2, so neither expected value
// can come from a widget's own default. Purchase subjects come without the entry for all.
FatturazioneArgs Args(char side, char sourceKind) {
  FatturazioneArgs a;
  a.subjects = side == 'V' ? std::vector<std::string>{kAllSubjects, "ROSSI SPA", "BIANCHI SRL"}
                           : std::vector<std::string>{"FORNITORE UNO", "FORNITORE DUE"};
  a.printers = {"Ufficio", "Magazzino"};
  a.defaultPrinter = "Magazzino";
  a.copies = 2;
  a.side = side;
  a.sourceKind = sourceKind;
  a.workingDate = rt::Date::FromYmd(2024, 5, 20);
  return a;
}

// findChild matches both name and type, so a widget that changes class is missed just like a
// renamed one; the failure prints the name looked for.
template <typename T>
T* Find(const QDialog& d, const char* name) {
  T* w = d.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(FatturazioneTest, SalesDdtRunPresetsAndConfirm) {
  FATTURAZIONE d(nullptr, Args('V', 'D'));
  EXPECT_EQ(d.windowTitle(), "Emissione automatica documenti vendita");
  EXPECT_EQ(Find<QComboBox>(d, "CNOME")->currentText().toStdString(), kAllSubjects);
  EXPECT_EQ(Find<QDateEdit>(d, "DFROMDATA")->date(), QDate(2024, 1, 1));
  EXPECT_EQ(Find<QDateEdit>(d, "DTODATA")->date(), QDate(2024, 5, 20));
  EXPECT_EQ(Find<QDateEdit>(d, "DDATAFATT")->date(), QDate(2024, 5, 20));
  EXPECT_FALSE(Find<QPushButton>(d, "LEVADDT")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(d, "FATTURA")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(d, "LDESEXT")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d, "LVIEWDOC")->isChecked());
  EXPECT_EQ(Find<QRadioButton>(d, "TUTTI")->text(), "Tutti i DDT nella medesima Fattura");
  EXPECT_EQ(Find<QRadioButton>(d, "UNO")->text(), "1 Fattura per DDT");
  EXPECT_EQ(Find<QComboBox>(d, "CPRINTER")->currentText(), "Magazzino");
  d.STAMPA();
  ASSERT_TRUE(d.LDIALOGOK());
  const FatturazioneChoice& c = d.Choice();
  // The first entry, the one for all subjects, is still selected and is handed on as an empty
  // string.
  EXPECT_EQ(c.subject, "");  // every subject
  EXPECT_EQ(c.from, rt::Date::FromYmd(2024, 1, 1));
  EXPECT_EQ(c.grouping, 'T');
  EXPECT_FALSE(c.ddt);
  EXPECT_EQ(c.printKind, 1);
  EXPECT_EQ(c.printer, "Magazzino");
  EXPECT_EQ(c.copies, "2");
}

TEST(FatturazioneTest, OrdersRunIntoDdtOnePerOrder) {
  FATTURAZIONE d(nullptr, Args('V', 'O'));
  EXPECT_FALSE(Find<QPushButton>(d, "STAMPA")->isEnabled());
  EXPECT_EQ(Find<QRadioButton>(d, "TUTTI")->text(), "Tutti gli Ordini nella medesima Fattura");
  // click() toggles the button and runs ShowMethod within the call, so the new texts can be read
  // on the next line.
  Find<QPushButton>(d, "LEVADDT")->click();
  EXPECT_EQ(Find<QRadioButton>(d, "TUTTI")->text(), "Tutti gli Ordini nell medesimo DDT");
  EXPECT_EQ(Find<QRadioButton>(d, "UNO")->text(), "1 DDT per Ordine");
  Find<QRadioButton>(d, "UNO")->setChecked(true);
  Find<QComboBox>(d, "CNOME")->setCurrentIndex(1);
  d.CONFERMA();
  ASSERT_TRUE(d.LDIALOGOK());
  EXPECT_EQ(d.Choice().subject, "ROSSI SPA");
  EXPECT_TRUE(d.Choice().ddt);
  EXPECT_EQ(d.Choice().grouping, 'D');
  EXPECT_EQ(d.Choice().printKind, 0);
}

TEST(FatturazioneTest, PurchasesNeedASupplierAndAreShown) {
  rt::RecordingSink sink;
  rt::ScopedMessageSink guard(sink);
  FatturazioneArgs args = Args('A', 'D');
  // Puts the entry for all subjects first, where it is selected at once, so the first CONFERMA
  // meets the refusal. It also moves FORNITORE DUE from index 1 to 2.
  args.subjects.insert(args.subjects.begin(), kAllSubjects);
  FATTURAZIONE d(nullptr, args);
  EXPECT_EQ(d.windowTitle(), "Registrazione automatica documenti acquisto");
  EXPECT_FALSE(Find<QComboBox>(d, "CPRINTER")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(d, "LVIEWDOC")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(d, "STAMPA")->isEnabled());
  d.CONFERMA();
  EXPECT_FALSE(d.LDIALOGOK());
  EXPECT_EQ(sink.Texts(Event::Warning), std::vector<std::string>{"Selezionare un Fornitore"});
  Find<QComboBox>(d, "CNOME")->setCurrentIndex(2);
  // The same dialog is confirmed again: a refusal must leave it usable.
  d.CONFERMA();
  ASSERT_TRUE(d.LDIALOGOK());
  EXPECT_EQ(d.Choice().subject, "FORNITORE DUE");
  EXPECT_EQ(d.Choice().printKind, 2);
}

}  // namespace
}  // namespace documents
