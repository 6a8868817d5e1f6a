#include "settings/preferenze.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <deque>

#include "platform/rt/text.h"
#include "settings/gestfiscini.h"
#include "settings/parac.h"
#include "settings/settings_test_support.h"
#include "settings/tp_con.h"
#include "settings/tp_mag.h"
#include "settings/tp_var.h"
#include "shell/core/gestglobini.h"
#include "shell/core/rwvalini.h"
#include "shell/core/totlo.h"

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

class PreferenzeTest : public testsupport::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    shell::ResetTotloState();
    ASSERT_TRUE(WriteFileBytes(dir_.file("zubo.ini"), "[Directories]\r\nAnno=2025\r\n"));
    MakeIva({{"22", "Iva 22%"}, {"10", "Iva 10%"}, {"N4", "Esente art.10"}});
    MakeParac(0);
    env_.companyName = "Rossi Srl";
    env_.companyVat = "IT01234567890";
    env_.accountPicker = &picker_;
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
    ASSERT_TRUE(shell::GESTGLOBINI(false));
    ASSERT_TRUE(shell::GESTGLOBINI(true));
    Glob().rightsLetter = "Z";
    Glob().operatorName = "mario";
    sink_.Clear();
  }
  template <class W>
  W* Find(const PREFERENZE& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const PREFERENZE& d, const char* name) { QTest::mouseClick(Find<QPushButton>(d, name), Qt::LeftButton); }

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
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(Find<QPushButton>(d, "ABBANDONA")->toolTip(), "Abbandona");
  EXPECT_FALSE(Find<QPushButton>(d, "SALVA")->icon().isNull());
  EXPECT_EQ(Find<QLineEdit>(d, "CRSOC")->text(), "Rossi Srl");
  EXPECT_EQ(Find<QLineEdit>(d, "CPIVAN")->text(), "IT");
  EXPECT_EQ(Find<QLineEdit>(d, "CPIVA_U")->text(), "01234567890");
  EXPECT_EQ(Find<QLineEdit>(d, "CCORAST")->text(), "25,5");
  std::string topic;
  env_.showHelp = [&topic](std::string_view t) { topic = t; };
  PREFERENZE helped(env_, nullptr);
  QTest::mouseClick(helped.findChild<QPushButton*>("AIUTO"), Qt::LeftButton);
  EXPECT_EQ(topic, "Preferenze");
  QLineEdit* enasarco = helped.findChild<QWidget*>("TP_AGE")->findChild<QLineEdit*>("CENAS");
  ASSERT_NE(enasarco, nullptr);
  EXPECT_TRUE(enasarco->text().trimmed().isEmpty()) << "the agents page opens empty";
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
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries()[0].text;
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings == before);
  EXPECT_EQ(Glob().settings.quantityDecimals, 3) << "the exact digit survives a restart";
  EXPECT_EQ(Glob().settings.cliMsgF, "Riga 1\r\nRiga 2");
  EXPECT_EQ(Glob().settings.pecP, "s3gr*t");
  EXPECT_EQ(ReadFileBytes(dir_.file("zubo.ini")).find("s3gr*t"), std::string::npos) << "never in clear";
  EXPECT_EQ(discounts_, std::vector<bool>{false});
  PARAC t(true, true);
  EXPECT_EQ(t.CountLive(), 23u);
}

TEST_F(PreferenzeTest, AChangedSettingIsWrittenAndReadBack) {
  {
    PREFERENZE d(env_, nullptr);
    d.Tabs()->setCurrentIndex(1);
    QLineEdit* copies = Find<QLineEdit>(d, "CCOPIEC");
    copies->selectAll();
    QTest::keyClicks(copies, "7");
    QLineEdit* invoices = d.findChild<QWidget*>("TP_DOC")->findChild<QLineEdit*>("CCOPIE");
    ASSERT_NE(invoices, nullptr);
    invoices->selectAll();
    QTest::keyClicks(invoices, "x");
    EXPECT_EQ(Find<QLineEdit>(d, "CPASSP")->echoMode(), QLineEdit::Password);
    d.Tabs()->setCurrentIndex(2);
    Find<QCheckBox>(d, "CBSCONTI")->setChecked(true);
    Find<QLineEdit>(d, "CCORAST")->clear();
    Find<QLineEdit>(d, "CORASTM")->setText("1,5");
    Find<QComboBox>(d, "CBNONC")->setCurrentIndex(2);
    Click(d, "SALVA");
  }
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Term", "AutoIt", {}}})[0], "2");
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_EQ(Glob().settings.copieC, 7);
  EXPECT_EQ(Glob().settings.copie, 1) << "a copies text that is not a number stores one copy";
  EXPECT_TRUE(Glob().settings.sconti);
  EXPECT_EQ(Glob().settings.oraSt, 0) << "an empty field stores 0";
  EXPECT_EQ(Glob().settings.oraStM, 1.5);
  EXPECT_EQ(discounts_, std::vector<bool>{true});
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
  EXPECT_TRUE(discounts_.empty());
}

TEST_F(PreferenzeTest, OperatorsOtherThanTheAdministratorCannotChangeCompanySettings) {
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
  for (const char* name : {"CBSCONTI", "CBMODES", "CBRIFOR", "CBAUTOSCA"}) {
    EXPECT_TRUE(Find<QCheckBox>(d, name)->isEnabled()) << name;
  }
  const shell::GlobalSettings before = Glob().settings;
  Click(d, "SALVA");
  EXPECT_TRUE(Glob().settings == before) << "read-only fields store what was loaded";
}

TEST_F(PreferenzeTest, ParacHeldElsewhereWarnsOnceAndTheRestIsStillSaved) {
  db::DbServer other;
  ASSERT_TRUE(other.Open(ParacPath(), true, true));
  PREFERENZE d(env_, nullptr);
  Find<QRadioButton>(d, "RBTRIMESTRALE")->setChecked(true);
  Find<QPushButton>(d, "PDC_IV")->click();  // the picker has no answer: nothing changes
  Click(d, "SALVA");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].event, RecordingSink::Event::Warning);
  EXPECT_EQ(sink_.Entries()[0].text,
            "Un altro operatore sta modificando le 'preferenze' !\rRiprovare la modifica più tardi.");
  other.Close();
  EXPECT_TRUE(Glob().settings.ivaTrim);
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings.ivaTrim);
  PARAC t(true, true);
  EXPECT_EQ(t.LastRec(), 0u);
}

TEST_F(PreferenzeTest, AccountsComeFromThePickerAndReachParac) {
  picker_.answers = {"0501001", ""};
  {
    PREFERENZE d(env_, nullptr);
    Find<QPushButton>(d, "PDC_IP")->click();
    Find<QPushButton>(d, "PDC_IP")->click();  // left without a choice
    EXPECT_EQ(Find<QLineEdit>(d, "CIVA_P")->text(), "0501001");
    Click(d, "SALVA");
  }
  EXPECT_EQ(picker_.calls, 2);
  EXPECT_EQ(Glob().accounts.ivaP, "0501001");
  PREFERENZE again(env_, nullptr);
  EXPECT_EQ(again.findChild<QLineEdit*>("CIVA_P")->text(), "0501001" + QString(13, ' '));
}

TEST_F(PreferenzeTest, CompanyPageRegistryData) {
  GESTFISCINI(false, {true, "ROSSI", "MARIA", "M 12345", "", false});
  {
    PREFERENZE d(env_, nullptr);
    EXPECT_EQ(Find<QLineEdit>(d, "CREAP")->text(), "M");
    EXPECT_EQ(Find<QLineEdit>(d, "CREAN")->text(), "12345");
    EXPECT_FALSE(Find<QCheckBox>(d, "CDUNIN")->isEnabled());
    QComboBox* vat = d.findChild<QWidget*>("TP_AZ")->findChild<QComboBox*>("CCBIVA");
    EXPECT_EQ(vat->currentText(), "Iva 10%");
    QTest::mouseClick(Find<QCheckBox>(d, "CBPERS"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(d, "CCOGNO")->text(), "");
    EXPECT_TRUE(Find<QLineEdit>(d, "CNOME")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>(d, "CCAPSOC")->isEnabled());
    QTest::mouseClick(Find<QCheckBox>(d, "CBPERS"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(d, "CCOGNO")->text(), "") << "ticking again does not bring the name back";
    vat->setCurrentText("Esente art.10");
    Click(d, "SALVA");
  }
  EXPECT_EQ(GESTFISCINI(true), (FiscalData{true, "", "", "M 12345", "", false}));
  EXPECT_EQ(Glob().settings.iva, "N4");
  env_.companyVat = "ESB1234567";
  PREFERENZE spanish(env_, nullptr);
  EXPECT_TRUE(spanish.findChild<QLineEdit*>("CCF_U")->isHidden());
}

TEST_F(PreferenzeTest, ExportFolderRules) {
  const struct {
    std::string typed;
    bool error;
    std::string stored;  // "" = unchanged
  } cases[] = {
      {"", true, ""},
      {dir_.file("2025"), true, ""},        // the year folder itself
      {dir_.file("exp"), true, ""},         // inside the data folder
      {"/", true, ""},                      // contains them
      {exportDir_.file("out"), false, exportDir_.file("out") + "\\"},
      {exportDir_.file("out") + "\\", false, exportDir_.file("out") + "\\"},
  };
  std::filesystem::create_directory(exportDir_.file("out"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = Glob().settings.expDat;
    sink_.Clear();
    PREFERENZE d(env_, nullptr);
    Find<QLineEdit>(d, "CPATH")->setText(QString::fromStdString(c.typed));
    Click(d, "SALVA");
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), c.error ? 1u : 0u);
    EXPECT_EQ(Glob().settings.expDat, c.stored.empty() ? before : c.stored);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("exp"))) << "a refused folder is never created";
}

TEST_F(PreferenzeTest, MiscPageWritesTheUpdateCheckAndTrimsTexts) {
  PREFERENZE d(env_, nullptr);
  EXPECT_FALSE(Find<QCheckBox>(d, "CBAUTOUPG")->isChecked());
  Find<QCheckBox>(d, "CBAUTOUPG")->setChecked(true);
  Find<QPlainTextEdit>(d, "MLMSGD")->setPlainText("  Prima\nSeconda  ");
  Click(d, "SALVA");
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Srv", "Ftp", {}}})[0], "1");
  EXPECT_EQ(Glob().settings.cliMsgD, "Prima\r\nSeconda");
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_TRUE(Glob().settings.ftp);
  EXPECT_EQ(Glob().settings.cliMsgD, "Prima\r\nSeconda");
}

TEST_F(PreferenzeTest, MarginSpinnerMovesByTenthsOfAMillimetre) {
  shell::RWVALINI(true, false, {{"Prf", "GaPrt", "2.5"}});
  PREFERENZE d(env_, nullptr);
  auto* page = d.findChild<TP_MAG*>("TP_MAG");
  QSpinBox* spin = Find<QSpinBox>(d, "VS1");
  QLineEdit* gap = Find<QLineEdit>(d, "SLGAP");
  EXPECT_EQ(gap->text(), "2.5");
  EXPECT_EQ(spin->value(), 125);
  spin->stepUp();
  EXPECT_EQ(gap->text(), "2.6");
  EXPECT_EQ(page->SpinnerPosition(), 126);
  spin->stepDown();
  EXPECT_EQ(gap->text(), "2.5");
  spin->setValue(0);  // one event, one step
  EXPECT_EQ(gap->text(), "2.4");
  Click(d, "SALVA");
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Prf", "GaPrt", {}}})[0], "2.4");
}

TEST_F(PreferenzeTest, TheMenuCommandChecksTheExclusiveFlagOnEitherMenu) {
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
  EXPECT_FALSE(OpenPreferences(env_, nullptr));
  EXPECT_TRUE(asked);
}

}  // namespace preferenze_test
}  // namespace settings
