/*
 * Drives the real preferences dialog through its controls, found by object name, and checks what
 * reaches the global settings, the INI files, the accounts table and the message sink. The fixture
 * saves a known set of settings and loads it back, so a test starts from values that have already
 * been through a file. A typical test builds a dialog, changes controls, presses a button or key
 * and compares. Tests of persistence reload with GESTGLOBINI(true) first, because a value still in
 * memory proves nothing about the file. A click on "Salva" stores at once, while F5 is queued and
 * needs the event loop to run.
 */
#include "settings/preferenze.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <map>

#include "base/gestglobini.h"
#include "base/rwvalini.h"
#include "base/totlo.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/text.h"
#include "settings/gestfiscini.h"
#include "settings/parac.h"
#include "settings/settings_test_support.h"
#include "settings/tp_con.h"
#include "settings/tp_mag.h"
#include "settings/tp_var.h"

namespace settings {
namespace preferenze_test {

using rt::RecordingSink;
using shell::Glob;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// A picker that answers from a script ("" = left without choosing).
class ScriptedPicker final : public AccountPicker {
 public:
  // The call is counted before the script is looked at, so a click with no answer left still shows
  // in `calls`. With answers {"0501001", ""} the first call gives the code, and the second and any
  // later one give "".
  std::string PickAccount(QWidget*) override {
    ++calls;
    if (answers.empty()) return {};
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::string> answers;
  int calls = 0;
};

// The dialog copies `env_` when it is built, so a test that changes a hook or the picker must do
// so before constructing the PREFERENZE it wants to affect. `picker_` is lent by pointer and stays
// owned by the fixture.
class PreferenzeTest : public testsupport::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    shell::ResetTotloState();
    ASSERT_TRUE(WriteFileBytes(dir_.file("zubo.ini"), "[Directories]\r\nAnno=2025\r\n"));
    // Code and description of each VAT rate. The combo shows the description while the setting
    // keeps the code: "10" below appears as "Iva 10%".
    MakeIva({{"22", "Iva 22%"}, {"10", "Iva 10%"}, {"N4", "Esente art.10"}});
    // Starts PARAC without records. One test expects a save to fill it to kParacRecords, another
    // expects it still at 0 after a save that could not reach it.
    MakeParac(0);
    env_.companyName = "Rossi Srl";
    env_.companyVat = "IT01234567890";
    env_.accountPicker = &picker_;
    // SALVA calls this hook even when nothing changed, and no other path of the dialog does, so
    // the list holds one entry per save and stays empty after "Abbandona".
    env_.discountsMenu = [this](bool on) { discounts_.push_back(on); };
    shell::GlobalSettings& s = Glob().settings;
    s.um = "PZ";
    s.listino = "2";
    s.iva = "10";
    s.quantityDecimals = 3;
    s.copieC = 3;
    s.copie = 2;
    s.cliMsgF = "Riga 1\r\nRiga 2";
    s.pecP = "s3gr*t";
    s.oraSt = 25.5;
    s.expDat = exportDir_.path();
    s.via = "Via Roma 1";
    // Written and then loaded, so that later comparisons start from values as the file gives them
    // back, not as they were assigned here.
    ASSERT_TRUE(shell::GESTGLOBINI(false));
    ASSERT_TRUE(shell::GESTGLOBINI(true));
    // Administrator() compares with exactly this letter. Without it the company fields open
    // read-only and the tests that type into them would change nothing.
    Glob().rightsLetter = "Z";
    Glob().operatorName = "mario";
    // Several tests count the messages, so whatever the set-up reported must not be among them.
    sink_.Clear();
  }
  // The search goes through the whole dialog. Where a test needs the control of one particular
  // page, it starts findChild from that page's widget instead. A missing name fails the test here,
  // but the null still goes back to the caller.
  template <class W>
  W* Find(const PREFERENZE& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const PREFERENZE& d, const char* name) { QTest::mouseClick(Find<QPushButton>(d, name), Qt::LeftButton); }

  // Kept apart from the data folder `dir_`, because an export folder inside or around the data
  // folder is refused on saving.
  TempDir exportDir_;
  PreferencesEnv env_;
  ScriptedPicker picker_;
  std::vector<bool> discounts_;
};

TEST_F(PreferenzeTest, OpensOnAziendaWithSevenPagesAndNoCloseBox) {
  PREFERENZE d(env_, nullptr);
  QTabWidget* tabs = d.Tabs();
  ASSERT_EQ(tabs->count(), 7);
  const char* captions[] = {"Azienda", "Documenti", "Magazzino", "Contabilità", "Agenti", "Produzione", "Varie"};
  const char* pages[] = {"TP_AZ", "TP_DOC", "TP_MAG", "TP_CON", "TP_AGE", "TP_PRO", "TP_VAR"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(captions[i]));
    EXPECT_EQ(tabs->widget(i)->objectName(), pages[i]);
  }
  EXPECT_EQ(tabs->currentIndex(), 0);
  // The focus on the page's first field, not on the help button.
  d.show();
  // The dialog remembers its focus child even while its window is not the active one, so no wait
  // for activation is needed here.
  ASSERT_NE(d.focusWidget(), nullptr);
  EXPECT_TRUE(tabs->widget(0)->isAncestorOf(d.focusWidget())) << d.focusWidget()->objectName().toStdString();
  EXPECT_FALSE(qobject_cast<QPushButton*>(d.focusWidget()));
  // From there the keys of a tabbed window change the page.
  QTest::keyClick(d.focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 1);
  // Sent to the page now in front: the field that had the focus belongs to the page just left.
  QTest::keyClick(tabs->currentWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tabs->currentIndex(), 0);
  // Qt gives a dialog these two hints by default; the constructor's CustomizeWindowHint is what
  // keeps them off.
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(Find<QPushButton>(d, "ABBANDONA")->toolTip(), "F4 - Abbandona");
  EXPECT_EQ(Find<QPushButton>(d, "SALVA")->toolTip(), "F5 - Salva");
  EXPECT_FALSE(Find<QPushButton>(d, "SALVA")->icon().isNull());
  EXPECT_EQ(Find<QLineEdit>(d, "CRSOC")->text(), "Rossi Srl");
  // The VAT number is shown in two parts: "IT01234567890" gives the country "IT" here and
  // "01234567890" in the next field.
  EXPECT_EQ(Find<QLineEdit>(d, "CPIVAN")->text(), "IT");
  EXPECT_EQ(Find<QLineEdit>(d, "CPIVA_U")->text(), "01234567890");
  // The setting 25.5 is shown with a decimal comma.
  EXPECT_EQ(Find<QLineEdit>(d, "CCORAST")->text(), "25,5");
  EXPECT_TRUE(Find<QComboBox>(d, "CB_SEDEP")->toolTip().contains("principale"));
  std::string topic;
  // The first dialog holds its own copy of the environment without this hook, so a second one has
  // to be built to see it.
  env_.showHelp = [&topic](std::string_view t) { topic = t; };
  PREFERENZE helped(env_, nullptr);
  QTest::mouseClick(helped.findChild<QPushButton*>("AIUTO"), Qt::LeftButton);
  EXPECT_EQ(topic, "Preferenze");
  QLineEdit* enasarco = helped.findChild<QWidget*>("TP_AGE")->findChild<QLineEdit*>("CENAS");
  ASSERT_NE(enasarco, nullptr);
  EXPECT_TRUE(enasarco->text().trimmed().isEmpty()) << "the agents page opens empty";
}

// Preferenze opens with the keyboard in the company page's first field that
// takes text: a company's address (its name is the firm's, its surname and
// name a person's), a person's surname. The keys typed at once replace what
// the field shows, and never reach "Persona fisica", where letters are lost
// and a blank ticks the box.
TEST_F(PreferenzeTest, TheFirstKeysTypedLandInTheFirstFieldThatTakesText) {
  struct Firm {
    bool person;
    const char* field;
  };
  for (const Firm firm : {Firm{false, "CINDIRIZZO"}, Firm{true, "CCOGNO"}}) {
    SCOPED_TRACE(firm.field);
    // False writes the fiscal data, as with GESTGLOBINI. The first value decides whether "CBPERS"
    // opens ticked, and with it which field is the first to take text.
    GESTFISCINI(false, {firm.person, "ROSSI", "MARIA", "", "", false});
    PREFERENZE d(env_, nullptr);
    d.show();
    d.activateWindow();
    // QApplication::focusWidget() is null until a window of the program is active, unlike the
    // dialog's own focusWidget().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), firm.field);
    // Nothing is selected or cleared first: the field must already have its text selected, or "Via
    // Roma 1" would remain beside what is typed. The blanks in the text would toggle a check box
    // that had the focus.
    QTest::keyClicks(focus, "CORSO PO 3");
    EXPECT_EQ(Find<QLineEdit>(d, firm.field)->text().toStdString(), "CORSO PO 3");
    EXPECT_EQ(Find<QCheckBox>(d, "CBPERS")->isChecked(), firm.person);
  }
}

// A desktop's keyboard map reports Ctrl+Shift+Tab both as Backtab and as Tab
// with Shift, so that the press matches two of the window's keys and comes
// to one of them as ambiguous: it still turns to the page before, once.
TEST_F(PreferenzeTest, CtrlShiftTabMatchingTwoKeysTurnsBackOnce) {
  PREFERENZE d(env_, nullptr);
  QTabWidget* tabs = d.Tabs();
  d.show();
  // Page 2 leaves room for two steps back, one for each of the two shortcuts, without reaching the
  // first page too early.
  tabs->setCurrentIndex(2);
  int sent = 0;
  for (QShortcut* shortcut : d.findChildren<QShortcut*>()) {
    if (shortcut->key() != QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) &&
        shortcut->key() != QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)) {
      continue;
    }
    // The last argument marks the press as ambiguous. Sending the event straight to the shortcut
    // reproduces what such a keyboard map causes, whatever the map of the machine running the
    // test.
    QShortcutEvent press(shortcut->key(), 0, true);
    QCoreApplication::sendEvent(shortcut, &press);
    ++sent;
    // One step per event: page 1 after the first and page 0 after the second. A shortcut that
    // turned twice, or ignored an ambiguous press, would miss these numbers.
    EXPECT_EQ(tabs->currentIndex(), 2 - sent) << shortcut->key().toString().toStdString();
  }
  // Guards the loop itself: with neither shortcut installed it would otherwise pass without having
  // checked anything.
  EXPECT_EQ(sent, 2);
}

TEST_F(PreferenzeTest, SavingUnchangedChangesNoSettingAndLoadsBackTheSame) {
  const shell::GlobalSettings before = Glob().settings;
  const std::string sharedBefore = ReadFileBytes(dir_.file("zubo.ini"));
  {
    PREFERENZE d(env_, nullptr);
    Click(d, "SALVA");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.LastSaveWritten());
  }
  EXPECT_TRUE(Glob().settings == before);
  // The text after << is evaluated only when the expectation fails, so the first entry is not read
  // from an empty list.
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries()[0].text;
  // The comparison above covers memory; this reload repeats it for what was really written.
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings == before);
  EXPECT_EQ(Glob().settings.quantityDecimals, 3) << "the exact digit survives a restart";
  EXPECT_EQ(Glob().settings.cliMsgF, "Riga 1\r\nRiga 2");
  EXPECT_EQ(Glob().settings.pecP, "s3gr*t");
  EXPECT_EQ(ReadFileBytes(dir_.file("zubo.ini")).find("s3gr*t"), std::string::npos) << "never in clear";
  EXPECT_EQ(discounts_, std::vector<bool>{false});
  // Saving filled the table that the fixture left empty, though no account was chosen.
  PARAC t(true, true);
  EXPECT_EQ(t.CountLive(), static_cast<uint32_t>(kParacRecords));
}

TEST_F(PreferenzeTest, AChangedSettingIsWrittenAndReadBack) {
  {
    PREFERENZE d(env_, nullptr);
    d.Tabs()->setCurrentIndex(1);
    QLineEdit* copies = Find<QLineEdit>(d, "CCOPIEC");
    copies->selectAll();
    QTest::keyClicks(copies, "7");
    // Looked up from the documents page, so that a field of the same name elsewhere cannot be
    // taken for it.
    QLineEdit* invoices = d.findChild<QWidget*>("TP_DOC")->findChild<QLineEdit*>("CCOPIE");
    ASSERT_NE(invoices, nullptr);
    invoices->selectAll();
    QTest::keyClicks(invoices, "x");
    EXPECT_EQ(Find<QLineEdit>(d, "CPASSP")->echoMode(), QLineEdit::Password);
    d.Tabs()->setCurrentIndex(2);
    Find<QCheckBox>(d, "CBSCONTI")->setChecked(true);
    Find<QLineEdit>(d, "CCORAST")->clear();
    Find<QLineEdit>(d, "CORASTM")->setText("1,5");
    // The position in the list is what gets stored: the third entry, index 2, is read back below
    // as "2".
    Find<QComboBox>(d, "CBNONC")->setCurrentIndex(2);
    Click(d, "SALVA");
  }
  // With false as its first argument RWVALINI reads, returning one value per entry asked for, in
  // order. This setting is read straight from the INI files rather than from the global settings.
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Term", "AutoIt", {}}})[0], "2");
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_EQ(Glob().settings.copieC, 7);
  EXPECT_EQ(Glob().settings.copie, 1) << "a copies text that is not a number stores one copy";
  EXPECT_TRUE(Glob().settings.sconti);
  EXPECT_EQ(Glob().settings.oraSt, 0) << "an empty field stores 0";
  EXPECT_EQ(Glob().settings.oraStM, 1.5);
  EXPECT_EQ(discounts_, std::vector<bool>{true});
}

// Every field an administrator can change, on every page, is stored and
// comes back the same after a restart. A field added to a page without a
// value here fails the test, so no page can silently drop what is typed.
TEST_F(PreferenzeTest, EveryPageRoundTripsFieldByField) {
  // Typed text and the text shown after a restart.
  const std::map<QString, std::pair<QString, QString>> edits = {
      {"CCOGNO", {"", ""}},  // natural person off: stays empty
      {"CNOME", {"", ""}},
      {"CINDIRIZZO", {"Via Po 3", "Via Po 3"}},
      {"CCAP", {"10121", "10121"}},
      {"CCITTA", {"Torino", "Torino"}},
      {"CPROV", {"to", "TO"}},
      {"CCF_U", {"rssmra80a01l219m", "RSSMRA80A01L219M"}},
      {"CTEL", {"011 555", "011 555"}},
      {"CALTRIRE", {"fax 011 556", "fax 011 556"}},
      {"CMAIL", {"info@rossi.it", "info@rossi.it"}},
      {"CREAP", {"TO", "TO"}},
      {"CREAN", {"998877", "998877"}},
      {"CCAPSOC", {"10000", "10000"}},
      {"CREFISU", {"rf01", "RF01"}},
      {"CSIAU", {"A1B2C", "A1B2C"}},
      {"CCOPIE", {"3", "3"}},
      {"CCOPIEC", {"4", "4"}},
      {"CCODAZ", {"AZ1", "AZ1"}},
      {"CPEC", {"rossi@pec.it", "rossi@pec.it"}},
      {"CPASSP", {"pec-segreta", "pec-segreta"}},
      {"CSDIP", {"SDI0001", "SDI0001"}},
      {"CUNITA", {"KG", "KG"}},
      {"SLDPI", {"300", "300"}},
      {"SLGAP", {"1,5", "1,5"}},
      {"CENAS", {"8,5", "8,5"}},
      {"CRITAC", {"23", "23"}},
      {"CCORAST", {"31,25", "31,25"}},
      {"CORASTM", {"2", "2"}},
      {"CORASTU", {"0,5", "0,5"}},
      {"CPATH", {QString::fromStdString(exportDir_.path()), QString::fromStdString(exportDir_.path())}},
  };
  std::map<std::string, QString> shown;  // every control's value, by page and name
  const auto key = [](QWidget* w) { return (w->parentWidget()->objectName() + "/" + w->objectName()).toStdString(); };
  // Climbs to the nearest ancestor whose name starts with "TP_". The tab control is called just
  // "TP" and does not match, so a widget outside the pages yields an empty name.
  const auto pageOf = [](QWidget* w) {
    while (w != nullptr && !w->objectName().startsWith("TP_")) w = w->parentWidget();
    return w == nullptr ? QString() : w->objectName();
  };
  // Page and name together, such as "TP_DOC/CCOPIE", keep controls of the same name on different
  // pages apart.
  const auto valueKey = [&](QWidget* w) { return (pageOf(w) + "/" + w->objectName()).toStdString(); };
  (void)key;
  {
    PREFERENZE d(env_, nullptr);
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
      if (e->objectName().isEmpty() || e->isReadOnly() || !e->isEnabled() || pageOf(e).isEmpty()) continue;
      // Spin boxes and editable combos contain a line edit of their own, which is not a field of
      // the page. The combos get their turn in a loop below.
      if (e->parentWidget() != nullptr && qobject_cast<QSpinBox*>(e->parentWidget())) continue;
      if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
      const auto it = edits.find(e->objectName());
      // A field unknown to the table fails the test instead of being skipped; this is what forces
      // a new field to get a case.
      if (it == edits.end()) {
        ADD_FAILURE() << "no round-trip case for " << valueKey(e);
        continue;
      }
      e->selectAll();
      // An explicit delete, because typing an empty text sends no key and would leave the old
      // value in place.
      e->del();
      QTest::keyClicks(e, it->second.first);
      // What is expected after the restart can differ from what is typed: "to" must come back as
      // "TO".
      shown[valueKey(e)] = it->second.second;
    }
    for (QCheckBox* c : d.findChildren<QCheckBox*>()) {
      // "CBPERS" keeps its state, since flipping it changes which fields may be edited, and the
      // table above expects the natural person off.
      if (!c->isEnabled() || c->objectName() == "CBPERS") continue;
      c->setChecked(!c->isChecked());
      shown[valueKey(c)] = c->isChecked() ? "1" : "0";
    }
    for (QComboBox* c : d.findChildren<QComboBox*>()) {
      // A list with fewer than two entries has no other value to change to.
      if (!c->isEnabled() || c->count() < 2) continue;
      // Moves to the next entry and wraps at the end: with three entries, index 2 becomes (2 + 1)
      // % 3 = 0.
      c->setCurrentIndex((c->currentIndex() + 1) % c->count());
      shown[valueKey(c)] = c->currentText();
    }
    for (QPlainTextEdit* t : d.findChildren<QPlainTextEdit*>()) {
      // The control's own name is part of the text, so two messages stored in each other's place
      // would be noticed.
      t->setPlainText(t->objectName() + " riga 1\nriga 2");
      shown[valueKey(t)] = t->toPlainText();
    }
    Click(d, "SALVA");
    ASSERT_EQ(d.result(), QDialog::Accepted) << (sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
  }
  // Empties the settings in memory, so that what the second dialog shows can only have come from
  // the files.
  shell::Glob().settings = {};
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  PREFERENZE again(env_, nullptr);
  int checked = 0;
  for (QWidget* w : again.findChildren<QWidget*>()) {
    const auto it = shown.find(valueKey(w));
    if (w->objectName().isEmpty() || it == shown.end()) continue;
    QString now;
    if (auto* e = qobject_cast<QLineEdit*>(w)) now = e->text();
    if (auto* c = qobject_cast<QCheckBox*>(w)) now = c->isChecked() ? "1" : "0";
    if (auto* c = qobject_cast<QComboBox*>(w)) now = c->currentText();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) now = t->toPlainText();
    EXPECT_EQ(now, it->second) << it->first;
    ++checked;
  }
  // A control that was changed but is absent from the second dialog would be passed over by the
  // loop; the count catches it.
  EXPECT_EQ(checked, static_cast<int>(shown.size()));
}

// A fiscal code or an e-mail address of the wrong form is refused by name,
// the dialog left open on its page with the focus on the field, and
// nothing at all is stored.
TEST_F(PreferenzeTest, BadFiscalCodeOrMailIsRefusedAndNothingStored) {
  // The second code differs from the valid RSSMRA80A01L219M only in its last letter, and the third
  // from the accepted 01234567897 only in its last digit, so length and character kinds alone do
  // not let a code pass.
  const struct {
    const char* field;
    const char* typed;
    const char* message;  // the start of the refusal
  } cases[] = {
      {"CCF_U", "abc123", "Il codice fiscale dell'azienda (C.F.) non è valido !"},
      {"CCF_U", "RSSMRA80A01L219X", "Il codice fiscale dell'azienda (C.F.) non è valido !"},
      {"CCF_U", "01234567891", "Il codice fiscale dell'azienda (C.F.) non è valido !"},
      {"CMAIL", "non-una-mail", "L'indirizzo e.mail dell'azienda non è valido !"},
      {"CPEC", "pec@", "L'indirizzo P.E.C. non è valido !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    sink_.Clear();
    const shell::GlobalSettings before = Glob().settings;
    const std::string shared = ReadFileBytes(dir_.file("zubo.ini"));
    PREFERENZE d(env_, nullptr);
    d.show();
    // A good value changed next to the bad one: it must be held back as well, because no page
    // stores until every CHECK has passed.
    Find<QLineEdit>(d, "CINDIRIZZO")->setText("Altrove");
    QLineEdit* field = Find<QLineEdit>(d, c.field);
    // The refused field is on a page that is not in front, so the checks below show that the
    // refusal brings its page forward.
    d.Tabs()->setCurrentIndex(6);  // another page is in front
    field->selectAll();
    field->del();
    QTest::keyClicks(field, c.typed);
    Click(d, "SALVA");
    ASSERT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
    EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Error)[0].starts_with(c.message));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), field);
    EXPECT_TRUE(d.Tabs()->currentWidget()->isAncestorOf(field));
    EXPECT_TRUE(Glob().settings == before);
    // Byte for byte the same file, which a comparison of the settings in memory could not show.
    EXPECT_EQ(ReadFileBytes(dir_.file("zubo.ini")), shared);
  }
  // Good forms pass: a person's code, an entity's eleven digits, addresses.
  PREFERENZE d(env_, nullptr);
  Find<QLineEdit>(d, "CCF_U")->clear();
  // The last digit is the check digit: the digits in odd places add up to 20, those in even
  // places, doubled and less 9 when above 9, to 23. The sum 43 needs 7 to reach 50.
  QTest::keyClicks(Find<QLineEdit>(d, "CCF_U"), "01234567897");
  QTest::keyClicks(Find<QLineEdit>(d, "CMAIL"), "info@rossi.it");
  sink_.Clear();
  Click(d, "SALVA");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Glob().settings.cfu, "01234567897");
}

// F5 saves, as its tooltip says, from any field of any page.
TEST_F(PreferenzeTest, F5Saves) {
  PREFERENZE d(env_, nullptr);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QLineEdit* address = Find<QLineEdit>(d, "CINDIRIZZO");
  address->setFocus();
  address->selectAll();
  QTest::keyClicks(address, "Via Po 3");
  QTest::keyClick(address, Qt::Key_F5);
  // The save runs queued, after the key's dispatch.
  (void)QTest::qWaitFor([&d] { return d.result() == QDialog::Accepted; }, 20000);
  // The wait's own answer is dropped because this line reports a timeout. A dialog's result starts
  // as Rejected, so Accepted shows that the queued save did run.
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Glob().settings.via, "Via Po 3");
}

// The manufacturing menu bar is this workstation's switch on the page
// "Produzione", by keys, stored where the start-up reads it.
TEST_F(PreferenzeTest, TheProductionPageSwitchesTheManufacturingMenuBar) {
  // The second round starts from what the first one saved, so the same press of the space bar
  // ticks the box once and unticks it once.
  for (const bool on : {true, false}) {
    PREFERENZE d(env_, nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // The box can take the focus only while its page is in front.
    d.Tabs()->setCurrentWidget(d.findChild<QWidget*>("TP_PRO"));
    auto* box = Find<QCheckBox>(d, "CPRODUZIONE");
    EXPECT_EQ(box->isChecked(), !on);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_F5);
    (void)QTest::qWaitFor([&d] { return d.result() == QDialog::Accepted; }, 20000);
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Read from the local INI file itself, since the switch belongs to this workstation and not to
    // the shared settings.
    EXPECT_EQ(rt::AllTrim(ini::IniFile(Glob().LocalIni()).GetString("Menu", "Produzione", "")), on ? "1" : "0");
    shell::Glob().settings = {};
    ASSERT_TRUE(shell::GESTGLOBINI(true));
    EXPECT_EQ(Glob().settings.produzione, on);
  }
}

// Esc is the dialog's Abbandona: it closes, storing nothing, asking nothing.
TEST_F(PreferenzeTest, EscIsAbbandona) {
  const shell::GlobalSettings before = Glob().settings;
  const std::string shared = ReadFileBytes(dir_.file("zubo.ini"));
  PREFERENZE d(env_, nullptr);
  d.show();
  Find<QLineEdit>(d, "CINDIRIZZO")->setText("Altrove");
  // A line edit does not use Esc, so the key travels up to the dialog, where Qt turns it into
  // reject() and the override into ABBANDONA.
  QTest::keyClick(Find<QLineEdit>(d, "CINDIRIZZO"), Qt::Key_Escape);
  // The hidden window is the telling check: Rejected is also the result of a dialog that has not
  // been closed yet.
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_TRUE(Glob().settings == before);
  EXPECT_EQ(ReadFileBytes(dir_.file("zubo.ini")), shared);
}

TEST_F(PreferenzeTest, AbbandonaStoresNothing) {
  const shell::GlobalSettings before = Glob().settings;
  const std::string shared = ReadFileBytes(dir_.file("zubo.ini"));
  PREFERENZE d(env_, nullptr);
  Find<QCheckBox>(d, "CBAUTOSCA")->setChecked(true);
  Find<QLineEdit>(d, "CINDIRIZZO")->setText("Altrove");
  Click(d, "ABBANDONA");
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(Glob().settings == before);
  EXPECT_EQ(ReadFileBytes(dir_.file("zubo.ini")), shared);
  // The discounts hook belongs to a save, so the menu must not have been touched.
  EXPECT_TRUE(discounts_.empty());
}

TEST_F(PreferenzeTest, OperatorsOtherThanTheAdministratorCannotChangeCompanySettings) {
  // Any letter but "Z" would do. It is set before the dialog is built, because the pages arrange
  // their controls while being constructed.
  Glob().rightsLetter = "V";
  PREFERENZE d(env_, nullptr);
  for (const char* name : {"CINDIRIZZO", "CCOGNO", "CCF_U", "CREAN", "CCAPSOC", "CALTRIRE"}) {
    EXPECT_TRUE(Find<QLineEdit>(d, name)->isReadOnly()) << name;
  }
  for (const char* name : {"CBPERS", "CDUNIN", "CBIVA1", "CBGMENO", "CBAUTOC"}) {
    EXPECT_FALSE(Find<QCheckBox>(d, name)->isEnabled()) << name;
  }
  EXPECT_FALSE(d.findChild<QWidget*>("TP_AZ")->findChild<QComboBox*>("CCBIVA")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(d, "CCORAST")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(d, "PDC_IV")->isEnabled());
  EXPECT_FALSE(Find<QRadioButton>(d, "RBTRIMESTRALE")->isEnabled());
  // These choices are not reserved for the administrator and must stay usable for the same
  // operator.
  for (const char* name : {"CBSCONTI", "CBMODES", "CBRIFOR", "CBAUTOSCA"}) {
    EXPECT_TRUE(Find<QCheckBox>(d, name)->isEnabled()) << name;
  }
  const shell::GlobalSettings before = Glob().settings;
  // The operator may still press "Salva", and the locked controls are then stored again with the
  // rest. A page that read a locked control as empty would wipe the company's data here.
  Click(d, "SALVA");
  EXPECT_TRUE(Glob().settings == before) << "read-only fields store what was loaded";
}

TEST_F(PreferenzeTest, ParacHeldElsewhereWarnsOnceAndTheRestIsStillSaved) {
  db::DbServer other;
  // A second handle keeps the table for as long as the dialog lives, as another operator would.
  ASSERT_TRUE(other.Open(ParacPath(), true, true));
  PREFERENZE d(env_, nullptr);
  Find<QRadioButton>(d, "RBTRIMESTRALE")->setChecked(true);
  Find<QPushButton>(d, "PDC_IV")->click();  // the picker has no answer: nothing changes
  Click(d, "SALVA");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // One warning for the whole save, and a warning rather than an error: the accounting page's
  // failure does not undo the acceptance.
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].event, RecordingSink::Event::Warning);
  EXPECT_EQ(sink_.Entries()[0].text,
            "Un altro operatore sta modificando le 'preferenze' !\rRiprovare la modifica più tardi.");
  // Released before the table is opened again below to count its records.
  other.Close();
  // The quarterly choice sits on the accounting page but is kept in the settings, so it is saved
  // although the table was out of reach.
  EXPECT_TRUE(Glob().settings.ivaTrim);
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings.ivaTrim);
  PARAC t(true, true);
  EXPECT_EQ(t.LastRec(), 0u);
}

TEST_F(PreferenzeTest, WithoutTheChartOfAccountsItsButtonsSaySo) {
  // Cleared before construction, because the accounting page receives the pointer in its
  // constructor.
  env_.accountPicker = nullptr;
  PREFERENZE d(env_, nullptr);
  QPushButton* pick = Find<QPushButton>(d, "PDC_IP");
  EXPECT_FALSE(pick->isEnabled());
  EXPECT_EQ(pick->toolTip(), "non ancora disponibile");
}

TEST_F(PreferenzeTest, AccountsComeFromThePickerAndReachParac) {
  picker_.answers = {"0501001", ""};
  {
    PREFERENZE d(env_, nullptr);
    Find<QPushButton>(d, "PDC_IP")->click();
    Find<QPushButton>(d, "PDC_IP")->click();  // left without a choice
    // The empty answer of the second click must leave the first code standing rather than clear
    // the field.
    EXPECT_EQ(Find<QLineEdit>(d, "CIVA_P")->text(), "0501001");
    Click(d, "SALVA");
  }
  EXPECT_EQ(picker_.calls, 2);
  EXPECT_EQ(Glob().accounts.ivaP, "0501001");
  PREFERENZE again(env_, nullptr);
  // The code read back is filled with blanks to 20 characters: 7 digits and 13 blanks. Straight
  // from the picker, and in the global accounts, it has none.
  EXPECT_EQ(again.findChild<QLineEdit*>("CIVA_P")->text(), "0501001" + QString(13, ' '));
}

TEST_F(PreferenzeTest, CompanyPageRegistryData) {
  // The registry entry is a single text, province and number with a blank between: "M 12345" fills
  // "CREAP" with "M" and "CREAN" with "12345".
  GESTFISCINI(false, {true, "ROSSI", "MARIA", "M 12345", "", false});
  {
    PREFERENZE d(env_, nullptr);
    EXPECT_EQ(Find<QLineEdit>(d, "CREAP")->text(), "M");
    EXPECT_EQ(Find<QLineEdit>(d, "CREAN")->text(), "12345");
    EXPECT_FALSE(Find<QCheckBox>(d, "CDUNIN")->isEnabled());
    QComboBox* vat = d.findChild<QWidget*>("TP_AZ")->findChild<QComboBox*>("CCBIVA");
    EXPECT_EQ(vat->currentText(), "Iva 10%");
    // The box was ticked, so this click makes the firm a company: the personal names are emptied
    // and locked, and the share capital becomes available.
    QTest::mouseClick(Find<QCheckBox>(d, "CBPERS"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(d, "CCOGNO")->text(), "");
    EXPECT_TRUE(Find<QLineEdit>(d, "CNOME")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>(d, "CCAPSOC")->isEnabled());
    QTest::mouseClick(Find<QCheckBox>(d, "CBPERS"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(d, "CCOGNO")->text(), "") << "ticking again does not bring the name back";
    vat->setCurrentText("Esente art.10");
    Click(d, "SALVA");
  }
  // The two registry fields are joined again into one text, and the names cleared by the first
  // click are stored empty although the box is ticked once more.
  EXPECT_EQ(GESTFISCINI(true), (FiscalData{true, "", "", "M 12345", "", false}));
  EXPECT_EQ(Glob().settings.iva, "N4");
  env_.companyVat = "ESB1234567";
  PREFERENZE spanish(env_, nullptr);
  // isHidden() tells that the field itself was hidden. isVisible() would be false for any control
  // here, since this dialog is never shown.
  EXPECT_TRUE(spanish.findChild<QLineEdit*>("CCF_U")->isHidden());
}

// An empty export folder is a valid setting, stored without a word; a
// folder that may not be used is refused with the dialog left open on it,
// nothing stored; a good one is kept in this machine's form.
TEST_F(PreferenzeTest, ExportFolderRules) {
  const std::string out = exportDir_.file("out");
  // `stored` counts only for accepted folders. Blanks alone are the same as an empty folder; for
  // the others, with or without a closing slash or backslash, the stored form ends in exactly one
  // "/".
  const struct {
    std::string typed;
    bool refused;
    std::string stored;
  } cases[] = {
      {"", false, ""},
      {"   ", false, ""},
      {dir_.file("2025"), true, ""},  // the year folder itself
      {dir_.file("exp"), true, ""},   // inside the data folder
      {"/", true, ""},                // contains them
      {out, false, out + "/"},
      {out + "/", false, out + "/"},
      {out + "\\", false, out + "/"},
  };
  std::filesystem::create_directory(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const shell::GlobalSettings before = Glob().settings;
    sink_.Clear();
    PREFERENZE d(env_, nullptr);
    d.show();
    // Flips an unrelated setting in every case, so that a refused folder has something else to
    // hold back.
    Find<QCheckBox>(d, "CBAUTOSCA")->setChecked(!before.scadenze);
    QLineEdit* path = Find<QLineEdit>(d, "CPATH");
    path->setText(QString::fromStdString(c.typed));
    Click(d, "SALVA");
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
      EXPECT_EQ(d.Tabs()->currentWidget()->objectName(), "TP_VAR");
      EXPECT_EQ(d.focusWidget(), path);
      EXPECT_TRUE(Glob().settings == before) << "nothing stored";
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(Glob().settings.expDat, c.stored);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("exp"))) << "a refused folder is never created";
  // A folder stored with "\\" by an older version reads as this machine's.
  Glob().settings.expDat = out + "\\";
  PREFERENZE d(env_, nullptr);
  EXPECT_EQ(Find<QLineEdit>(d, "CPATH")->text().toStdString(), out + "/");
}

TEST_F(PreferenzeTest, MiscPageWritesTheUpdateCheckAndTrimsTexts) {
  PREFERENZE d(env_, nullptr);
  EXPECT_FALSE(Find<QCheckBox>(d, "CBAUTOUPG")->isChecked());
  Find<QCheckBox>(d, "CBAUTOUPG")->setChecked(true);
  // Blanks at both ends are cut and the editor's "\n" becomes "\r\n", the form in which the
  // setting keeps its line breaks.
  Find<QPlainTextEdit>(d, "MLMSGD")->setPlainText("  Prima\nSeconda  ");
  Click(d, "SALVA");
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Srv", "Ftp", {}}})[0], "1");
  EXPECT_EQ(Glob().settings.cliMsgD, "Prima\r\nSeconda");
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings.ftp);
  EXPECT_EQ(Glob().settings.cliMsgD, "Prima\r\nSeconda");
}

TEST_F(PreferenzeTest, MarginSpinnerMovesByTenthsOfAMillimetre) {
  // With true as its first argument RWVALINI writes. It must come before the dialog, whose page
  // reads the margin as it is built.
  shell::RWVALINI(true, false, {{"Prf", "GaPrt", "2.5"}});
  PREFERENZE d(env_, nullptr);
  auto* page = d.findChild<TP_MAG*>("TP_MAG");
  QSpinBox* spin = Find<QSpinBox>(d, "VS1");
  QLineEdit* gap = Find<QLineEdit>(d, "SLGAP");
  EXPECT_EQ(gap->text(), "2.5");
  // The position runs 100 ahead of the tenths: 2.5 is 25 tenths and gives 125, and 2.6 gives 126.
  EXPECT_EQ(spin->value(), 125);
  spin->stepUp();
  EXPECT_EQ(gap->text(), "2.6");
  EXPECT_EQ(page->SpinnerPosition(), 126);
  spin->stepDown();
  EXPECT_EQ(gap->text(), "2.5");
  // Falling from 125 to 0 still takes off a single tenth: the direction of the change counts, not
  // its size.
  spin->setValue(0);  // one event, one step
  EXPECT_EQ(gap->text(), "2.4");
  Click(d, "SALVA");
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Prf", "GaPrt", {}}})[0], "2.4");
}

TEST_F(PreferenzeTest, TheMenuCommandChecksTheExclusiveFlagOnEitherMenu) {
  // Appended to the file the fixture wrote, with the flag naming an operator other than the
  // fixture's "mario". No session check is set yet, so this call goes straight on to TOTLO.
  ASSERT_TRUE(WriteFileBytes(dir_.file("zubo.ini"),
                             ReadFileBytes(dir_.file("zubo.ini")) + "[Srv]\r\nTotLo=2luigi\r\n"));
  EXPECT_FALSE(OpenPreferences(env_, nullptr));
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].event, RecordingSink::Event::Warning);
  bool asked = false;
  env_.sessionCheck = [&asked] {
    asked = true;
    return false;
  };
  // The session check comes first and ends the call. A call that got through would stay in the
  // dialog's modal loop and the test would hang.
  EXPECT_FALSE(OpenPreferences(env_, nullptr));
  EXPECT_TRUE(asked);
}

// The main site is chosen by keys among the sites, kept in the shared
// settings and shown again; the blank entry leaves it unnamed.
TEST_F(PreferenzeTest, TheMainSiteChosenIsKept) {
  // The names arrive padded with blanks, while the list and the stored setting are expected
  // without them.
  env_.siteNames = [] { return std::vector<std::string>{"SEDE SUD  ", "SEDE NORD "}; };
  // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on with the
  // checks after the call.
  const auto choose = [&](const QString& text) {
    PREFERENZE d(env_, nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QComboBox* box = Find<QComboBox>(d, "CB_SEDEP");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    // Bounded by the number of entries, so a name missing from the list ends at the check below
    // instead of looping for good.
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
    QTest::keyClick(box, Qt::Key_F5);
    (void)QTest::qWaitFor([&d] { return d.result() == QDialog::Accepted; }, 20000);
    ASSERT_EQ(d.result(), QDialog::Accepted);
  };
  choose("SEDE NORD");
  Glob().settings = {};
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_EQ(Glob().settings.sedeP, "SEDE NORD");
  {
    PREFERENZE again(env_, nullptr);
    EXPECT_EQ(Find<QComboBox>(again, "CB_SEDEP")->currentText(), "SEDE NORD");
  }
  choose("");
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_EQ(Glob().settings.sedeP, "");
}

}  // namespace preferenze_test
}  // namespace settings
