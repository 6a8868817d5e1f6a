// The registry by keyboard alone: open the list, F2 a new subject, type it,
// F5, a contact and a destination added and one removed, F5; find it by name,
// by VAT number and by its fiscal code (a firm's is its VAT number), F3 open,
// change, F5. Then the tabs, the empty tab, the deletion.
#include "platform/testing/wait_for.h"
#include "registry/window/anagrafica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "data/lockr.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "registry/window/anagraficaform.h"
#include "registry/window/contaform.h"
#include "registry/window/registry_gui_test_support.h"

namespace registry {
namespace {

using testsupport::Press;
using testsupport::RegistryWindowTest;
using testsupport::Type;
using testsupport::WhenModal;
using Event = rt::RecordingSink::Event;

std::string Focused() {
  QWidget* focus = testsupport::FocusNow();
  return focus == nullptr ? "" : focus->objectName().toStdString();
}

void Show(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST_F(RegistryWindowTest, MainRoadByKeyboardAlone) {
  ANAGRAFICA window(Kind::kCustomers);
  Show(window);
  EXPECT_EQ(window.windowTitle(), "Anagrafica");
  EXPECT_EQ(Focused(), "CNOME");
  EXPECT_FALSE(window.ButtonEnabled("MODIFICA"));

  WhenModal<ANAGRAFICAFORM>([this](ANAGRAFICAFORM* form) {
    EXPECT_EQ(form->windowTitle(), "Inserimento nuovo soggetto");
    EXPECT_EQ(Focused(), "CNOME");
    EXPECT_FALSE(form->Edit("CPIVA")->isEnabled());  // only the name until it is accepted
    EXPECT_TRUE(form->Box("CBT1")->isChecked());      // opened from the customers
    Type("rossi mario srl");
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "CPIVA");
    EXPECT_EQ(form->Edit("CRAGSOC")->text(), "ROSSI MARIO SRL");
    Type("00488410010");
    Press(Qt::Key_Tab);
    EXPECT_EQ(form->Edit("CCF")->text(), "00488410010");  // a valid VAT number fills the fiscal code
    EXPECT_EQ(Focused(), "CCF");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "CINDIRIZZO");
    Type("VIA ROMA 1");
    Press(Qt::Key_Tab);
    Type("20100");
    Press(Qt::Key_Tab);
    Type("MILANO");
    Press(Qt::Key_Tab);
    Type("mi");
    Press(Qt::Key_F5);  // first save: stored, the form stays open
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->SaveState(), 2);
    EXPECT_FALSE(form->Edit("CNOME")->isEnabled());
    EXPECT_EQ(form->windowTitle(), "ROSSI MARIO SRL");

    // A contact, then a destination (a contact with an address).
    WhenModal<CONTAFORM>([](CONTAFORM* contact) {
      EXPECT_EQ(contact->windowTitle(), "Nuovo Contatto ROSSI MARIO SRL");
      EXPECT_EQ(Focused(), "CDESCRIZ");
      EXPECT_EQ(contact->Edit("CDESCRIZ")->text(), "ROSSI MARIO SRL");
      Press(Qt::Key_A, Qt::ControlModifier);
      Type("UFFICIO");
      Press(Qt::Key_Tab);
      Type("Amministrazione");
      Press(Qt::Key_Tab);
      Type("02 5555");
      Press(Qt::Key_Tab);
      Press(Qt::Key_Tab);
      Type("ufficio@rossi.it");
      Press(Qt::Key_F5);
    });
    EXPECT_FALSE(form->Button("MODIFICA")->isEnabled());
    Press(Qt::Key_F2);
    EXPECT_TRUE(form->Button("MODIFICA")->isEnabled());
    WhenModal<CONTAFORM>([](CONTAFORM* contact) {
      Press(Qt::Key_A, Qt::ControlModifier);
      Type("MAGAZZINO");
      contact->Edit("CINDIRIZZO")->setFocus();
      Type("VIA PO 2");
      Press(Qt::Key_Tab);
      Type("20090");
      Press(Qt::Key_Tab);
      Type("SEGRATE");
      Press(Qt::Key_Tab);
      Type("mi");
      EXPECT_EQ(contact->Edit("CPROV")->text(), "MI");  // an Italian subject's province in capitals
      Press(Qt::Key_F5);
    });
    Press(Qt::Key_F2);
    ANACON& contacts = form->Contacts();
    contacts.GoTop();
    EXPECT_EQ(contacts.P(), " 1");
    contacts.Skip(1);
    EXPECT_EQ(contacts.P(), " 2");
    EXPECT_TRUE(contacts.IsDestination());
    // The destination removed from the list: down to its row, F6, yes.
    form->ContactList()->setFocus();
    contacts.GoTop();
    Press(Qt::Key_Down);
    EXPECT_EQ(rt::RTrim(contacts.DESCRIZ()), "MAGAZZINO");
    sink_.AnswerNext(true);
    Press(Qt::Key_F6);
    contacts.GoTop();
    EXPECT_EQ(rt::RTrim(contacts.DESCRIZ()), "UFFICIO");
    contacts.Skip(1);
    EXPECT_TRUE(contacts.Eof());
    Press(Qt::Key_F5);  // the second save closes
  });
  Press(Qt::Key_F2);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());

  // Stored whole, with the phone and e-mail of its first contact.
  {
    ANAGRAFI check;
    ASSERT_TRUE(check.FindNome("ROSSI MARIO SRL"));
    EXPECT_EQ(check.COCLIFO(), "         1");
    EXPECT_EQ(check.T1(), "X");
    EXPECT_EQ(rt::RTrim(check.PROV()), "MI");
    EXPECT_EQ(rt::RTrim(check.TEL()), "02 5555");
    EXPECT_EQ(rt::RTrim(check.EMAIL()), "ufficio@rossi.it");
    EXPECT_TRUE(check.Locks().empty());
  }
  AddSubject("BIANCHI", {{"T1", "X"}, {"PIVA", "00743110157"}});
  AddSubject("ZETA", {{"T1", "X"}, {"PIVA", "02313821007"}});
  window.FILTRA();

  // Found by name on the customers' tab.
  EXPECT_EQ(Focused(), "CNOME");
  Type("ROSSI");
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "ROSSI MARIO SRL");
  // By VAT number: the list moves to "Tutti", the caret stays in the box.
  Press(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "CPIVA");
  Type("0048");
  EXPECT_EQ(window.Tabs()->currentIndex(), 5);
  EXPECT_EQ(window.CurrentKind(), Kind::kAll);
  EXPECT_EQ(Focused(), "CPIVA");
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "ROSSI MARIO SRL");
  // By its fiscal code, which for a firm is its VAT number.
  window.VatBox()->clear();
  Type("00488410010");
  EXPECT_EQ(rt::RTrim(window.Table().CF()), "00488410010");
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "ROSSI MARIO SRL");

  // F3 opens it, a change, F5 saves and closes.
  WhenModal<ANAGRAFICAFORM>([](ANAGRAFICAFORM* form) {
    EXPECT_EQ(form->windowTitle(), "ROSSI MARIO SRL");
    EXPECT_FALSE(form->Edit("CNOME")->isEnabled());
    EXPECT_EQ(form->Edit("CCITTA")->text(), "MILANO");
    EXPECT_TRUE(form->Button("MODIFICA")->isEnabled());  // it has a contact
    form->Edit("CCITTA")->setFocus();
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("ROMA");
    Press(Qt::Key_F5);
  });
  Press(Qt::Key_F3);
  ANAGRAFI check;
  ASSERT_TRUE(check.FindNome("ROSSI MARIO SRL"));
  EXPECT_EQ(rt::RTrim(check.CITTA()), "ROMA");
  EXPECT_EQ(check.CountLive(), 3u);
  EXPECT_EQ(window.CurrentKind(), Kind::kAll);
}

TEST_F(RegistryWindowTest, TabsAndAnEmptyTab) {
  AddSubject("CLIFOR", {{"T1", "X"}, {"T2", "X"}});
  AddSubject("NESSUNO");
  ANAGRAFICA window(Kind::kSuppliers);
  Show(window);
  std::vector<std::string> captions;
  for (int i = 0; i < window.Tabs()->count(); ++i) captions.push_back(window.Tabs()->tabText(i).toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Clienti", "Fornitori", "Vettori", "Sedi / Magazzini", "Altri", "Tutti"}));
  EXPECT_EQ(window.Tabs()->currentIndex(), 1);
  EXPECT_TRUE(window.ButtonEnabled("MODIFICA"));
  EXPECT_EQ(window.Button("ELIMINA")->toolTip(), "F6 - Elimina");
  EXPECT_EQ(window.Button("FIND")->toolTip(), "F8 - Ricereca approfondita");
  EXPECT_EQ(window.Button("STAMPA")->toolTip(), "F7 - Stampa");

  window.NameBox()->setText("ZZ");
  window.Tabs()->setCurrentIndex(3);  // Sedi / Magazzini: empty
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return window.CurrentKind() == Kind::kSites; }, "the sites' tab"));
  EXPECT_EQ(window.CurrentKind(), Kind::kSites);
  EXPECT_TRUE(window.NameBox()->text().isEmpty());
  EXPECT_FALSE(window.VatBox()->isEnabled());
  EXPECT_FALSE(window.ButtonEnabled("MODIFICA"));
  EXPECT_FALSE(window.ButtonEnabled("ELIMINA"));
  Press(Qt::Key_F6);  // nothing to delete: no question
  Press(Qt::Key_F3);
  EXPECT_TRUE(sink_.Entries().empty());

  window.Tabs()->setCurrentIndex(5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(window.Table().CountLive(), 2u);
  sink_.AnswerNext(true);
  Press(Qt::Key_F6);  // CLIFOR, the first of all
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Il soggetto sarà cancellato,\rconfermi?"});
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "NESSUNO");
  EXPECT_EQ(window.Table().CountLive(), 1u);
}

// The tabs by keyboard: Ctrl+Tab and Ctrl+PgDown forward, Ctrl+Shift+Tab and
// Ctrl+PgUp back, round the ends; the search box keeps the focus.
TEST_F(RegistryWindowTest, CtrlTabMovesBetweenTheTabs) {
  ANAGRAFICA window(Kind::kCustomers);
  Show(window);
  ASSERT_EQ(Focused(), "CNOME");
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window.CurrentKind(), Kind::kSuppliers);
  Press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window.Tabs()->currentIndex(), 2);
  Press(Qt::Key_PageUp, Qt::ControlModifier);
  Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window.CurrentKind(), Kind::kCustomers);
  Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window.CurrentKind(), Kind::kAll);
  Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);  // Shift+Tab as an X keyboard map may give it
  EXPECT_EQ(window.CurrentKind(), Kind::kOthers);
  EXPECT_EQ(Focused(), "CNOME");
}

TEST_F(RegistryWindowTest, ANameAlreadyStoredIsRefusedWholeNamesOnly) {
  AddSubject("ROSSI MARIO", {{"T1", "X"}});
  ANAGRAFICA window(Kind::kCustomers);
  Show(window);
  WhenModal<ANAGRAFICAFORM>([this](ANAGRAFICAFORM* form) {
    Type("ROSSI MARIO");
    Press(Qt::Key_Tab);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Il Soggetto è già stato inserito"});
    EXPECT_FALSE(form->Edit("CPIVA")->isEnabled());
    EXPECT_EQ(Focused(), "CNOME");
    form->Edit("CNOME")->clear();
    Type("ROSSI");  // not a duplicate of "ROSSI MARIO"
    Press(Qt::Key_F5);
    EXPECT_EQ(form->SaveState(), 2);
    Press(Qt::Key_F4);
  });
  Press(Qt::Key_F2);
  ANAGRAFI check;
  EXPECT_TRUE(check.FindNome("ROSSI"));
  EXPECT_EQ(check.CountLive(), 2u);
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "ROSSI");  // the list stands on what was stored
}

}  // namespace
}  // namespace registry
