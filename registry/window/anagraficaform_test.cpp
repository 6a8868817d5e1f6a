// The detail form beyond the main road: a subject held elsewhere, sites and
// agents, the VAT-number and fiscal-code questions, the notes dialog, a
// contact held elsewhere.
#include "platform/testing/wait_for.h"
#include "registry/window/anagraficaform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "base/globals.h"
#include "data/lockr.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "registry/window/anagraficamemo.h"
#include "registry/window/contaform.h"
#include "registry/window/registry_gui_test_support.h"

namespace registry {
namespace {

using testsupport::Press;
using testsupport::RegistryWindowTest;
using testsupport::Type;
using testsupport::WhenModal;
using Event = rt::RecordingSink::Event;

class FormTest : public RegistryWindowTest {
 protected:
  // Shows the form and puts the focus on one of its fields.
  static void ShowAt(ANAGRAFICAFORM& form, const char* field) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Edit(field)->setFocus();
  }
};

TEST_F(FormTest, ASubjectHeldElsewhereLoadsButDoesNotSave) {
  AddSubject("ROSSI", {{"T1", "X"}, {"CITTA", "MILANO"}, {"PIVA_N", "IT"}, {"PIVA", "00488410010"}});
  ANAGRAFI theirs, mine;
  ASSERT_TRUE(theirs.FindNome("ROSSI"));
  ASSERT_TRUE(data::LOCKR(theirs));
  ASSERT_TRUE(mine.FindNome("ROSSI"));
  ANAGRAFICAFORM form(nullptr, mine, Kind::kCustomers, 2);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche."});
  EXPECT_EQ(form.Edit("CCITTA")->text(), "MILANO");
  EXPECT_EQ(form.Edit("CPIVA")->text(), "00488410010");
  EXPECT_TRUE(form.Box("CBT1")->isChecked());
  EXPECT_FALSE(form.Button("MODIFICA")->isEnabled());  // no contacts
  ShowAt(form, "CCITTA");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("ROMA");
  Press(Qt::Key_F5);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(sink_.Texts(Event::Warning).back(),
            "Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche.");
  EXPECT_EQ(rt::RTrim(theirs.CITTA()), "MILANO");
  // Released meanwhile: the form was opened without the lock, as it said,
  // and still saves nothing.
  data::UNLOCKR(theirs);
  sink_.Clear();
  Press(Qt::Key_F5);
  EXPECT_EQ(form.Closed(), ANAGRAFICAFORM::Close::kOpen);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche."});
  ANAGRAFI disk;
  ASSERT_TRUE(disk.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(disk.CITTA()), "MILANO");
  EXPECT_TRUE(mine.Locks().empty());
}

// Two workstations on one data folder open the same customer; the second
// is told it cannot change it. The first types a note and saves, closing
// its form; the second then changes the address and saves: nothing is
// written, read back from disk, as it was told. A form that held the lock
// but finds fields another writer changed meanwhile writes only what it
// changed; where both changed the same field, it is told, shows the stored
// value and writes nothing; its next save goes through.
TEST_F(FormTest, ASaveWritesOnlyWhatItsFormChangedAndTellsOfAFieldChangedElsewhere) {
  AddSubject("ROSSI", {{"T1", "X"}, {"INDIRIZZO", "VIA ROMA 1"}, {"CITTA", "MILANO"}});
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The first workstation: its form loads and holds the customer, then
    // saves its note.
    ANAGRAFI theirs;
    if (!theirs.FindNome("ROSSI") || !data::LOCKR(theirs)) ::_exit(2);
    SubjectBase base{LoadFields(theirs), LoadFlags(theirs)};
    char byte = '1';
    if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(3);
    SubjectFields typed = base.fields;
    typed.note = "PAGA SEMPRE IN RITARDO";
    const bool saved = SaveSubject(theirs, typed, base.flags, true, &base) == SaveOutcome::kSaved;
    data::UNLOCKR(theirs);
    ::_exit(saved ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ANAGRAFI mine;
  ASSERT_TRUE(mine.FindNome("ROSSI"));
  ANAGRAFICAFORM form(nullptr, mine, Kind::kCustomers, 2);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche."});
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  int status = -1;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ShowAt(form, "CINDIRIZZO");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("VIA GARIBALDI 7");
  Press(Qt::Key_F5);
  EXPECT_EQ(form.Closed(), ANAGRAFICAFORM::Close::kOpen);
  {
    ANAGRAFI disk;
    ASSERT_TRUE(disk.FindNome("ROSSI"));
    EXPECT_EQ(rt::RTrim(disk.NOTE()), "PAGA SEMPRE IN RITARDO");
    EXPECT_EQ(rt::RTrim(disk.INDIRIZZO()), "VIA ROMA 1");
    EXPECT_EQ(rt::RTrim(disk.CITTA()), "MILANO");
    EXPECT_EQ(disk.T1(), "X");
  }
  form.reject();

  // The same field changed on both: told, shown, nothing written.
  ANAGRAFI again;
  ASSERT_TRUE(again.FindNome("ROSSI"));
  ANAGRAFICAFORM second(nullptr, again, Kind::kCustomers, 2);
  {
    ANAGRAFI theirs;
    ASSERT_TRUE(theirs.FindNome("ROSSI"));
    data::UNLOCKR(again);
    ASSERT_TRUE(data::LOCKR(theirs));
    ASSERT_TRUE(theirs.INDIRIZZO("VIA VERDI 3") && theirs.CITTA("TORINO") && theirs.Commit());
    data::UNLOCKR(theirs);
  }
  sink_.Clear();
  ShowAt(second, "CINDIRIZZO");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("VIA MAZZINI 9");
  second.Edit("CCAP")->setFocus();
  Type("20100");
  Press(Qt::Key_F5);
  EXPECT_EQ(second.Closed(), ANAGRAFICAFORM::Close::kOpen);
  const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("modificato da un altro operatore"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("Indirizzo"), std::string::npos) << warnings[0];
  EXPECT_EQ(second.Edit("CINDIRIZZO")->text(), "VIA VERDI 3");
  EXPECT_EQ(second.Edit("CCITTA")->text(), "TORINO");
  EXPECT_EQ(second.Edit("CCAP")->text(), "20100");
  {
    ANAGRAFI disk;
    ASSERT_TRUE(disk.FindNome("ROSSI"));
    EXPECT_EQ(rt::RTrim(disk.INDIRIZZO()), "VIA VERDI 3");
    EXPECT_EQ(rt::RTrim(disk.CAP()), "");
  }
  Press(Qt::Key_F5);
  EXPECT_EQ(second.Closed(), ANAGRAFICAFORM::Close::kSaved);
  ANAGRAFI disk;
  ASSERT_TRUE(disk.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(disk.INDIRIZZO()), "VIA VERDI 3");
  EXPECT_EQ(rt::RTrim(disk.CITTA()), "TORINO");
  EXPECT_EQ(rt::RTrim(disk.CAP()), "20100");
  EXPECT_EQ(rt::RTrim(disk.NOTE()), "PAGA SEMPRE IN RITARDO");
}

TEST_F(FormTest, ANewSiteStartsWithTheCompanyTakesItsAddressAndAnAgentShowsItsBox) {
  shell::GlobalsGuard globals;
  shell::Glob().companyName = "AZIENDA SPA";
  shell::Glob().companyVat = "IT02313821007";
  ANAGRAFI table;
  {
    ANAGRAFICAFORM site(nullptr, table, Kind::kSites, 0);
    ShowAt(site, "CNOME");
    Type("DEPOSITO NORD");
    Press(Qt::Key_Tab);
    EXPECT_EQ(site.Edit("CRAGSOC")->text(), "AZIENDA SPA");
    EXPECT_EQ(site.Edit("CPIVA")->text(), "02313821007");
    EXPECT_EQ(site.Edit("CPIVA_N")->text(), "IT");
    EXPECT_FALSE(site.Edit("CPIVA")->isEnabled());
    EXPECT_FALSE(site.Box("CBT1")->isEnabled());
    // The address is typed next, field by field, and stored.
    std::vector<std::string> order;
    for (const char* text : {"VIA ROMA 1", "20100", "MILANO", "MI"}) {
      order.push_back(site.focusWidget()->objectName().toStdString());
      Type(text);
      Press(Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"CINDIRIZZO", "CCAP", "CCITTA", "CPROV"}));
    Press(Qt::Key_F5);
    Press(Qt::Key_F5);
  }
  ASSERT_TRUE(table.FindNome("DEPOSITO NORD"));
  EXPECT_EQ(table.T4(), "X");
  EXPECT_EQ(table.T3(), " ");
  EXPECT_EQ(rt::RTrim(table.INDIRIZZO()), "VIA ROMA 1");
  EXPECT_EQ(rt::RTrim(table.CAP()), "20100");
  EXPECT_EQ(rt::RTrim(table.CITTA()), "MILANO");
  EXPECT_EQ(rt::RTrim(table.PROV()), "MI");

  AddSubject("AGENTE", {{"T5", "X"}});
  AddSubject("VETTORE", {{"T6", "X"}});
  ASSERT_TRUE(table.FindNome("AGENTE"));
  ANAGRAFICAFORM agent(nullptr, table, Kind::kAll, 2);
  EXPECT_TRUE(agent.Box("CBT5")->isChecked());
  EXPECT_FALSE(agent.Box("CBT5")->isEnabled());
  EXPECT_FALSE(agent.Box("CBT1")->isEnabled());
  agent.reject();
  ASSERT_TRUE(table.FindNome("VETTORE"));
  ANAGRAFICAFORM carrier(nullptr, table, Kind::kAll, 2);
  EXPECT_TRUE(carrier.Box("CBT5")->isHidden());
  EXPECT_EQ(carrier.Box("CBT3")->text(), "Altro");
  EXPECT_TRUE(carrier.Box("CBT3")->isChecked());  // the third box stands for the carrier
  carrier.reject();
}

// The bank's flows read an Italian province as its two-letter code: a
// typed name is refused, not cut to two letters that name another province.
TEST_F(FormTest, AnItalianProvinceIsTypedAsItsTwoLetterCode) {
  AddSubject("ROSSI", {{"T1", "X"}, {"PIVA_N", "IT"}, {"PROV", "Roma"}});
  AddSubject("DUPONT", {{"T1", "X"}, {"PIVA_N", "FR"}});
  ANAGRAFI table;
  ASSERT_TRUE(table.FindNome("ROSSI"));
  {
    ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
    ShowAt(form, "CCITTA");
    Type("ROMA");
    Press(Qt::Key_F5);  // a stored province that was not typed now does not stop the save
    EXPECT_EQ(form.Closed(), ANAGRAFICAFORM::Close::kSaved);
  }
  ASSERT_TRUE(table.FindNome("ROSSI"));
  {
    ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
    ShowAt(form, "CPROV");
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("ROMA");
    Press(Qt::Key_F5);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sink_.Texts(Event::Error).back(),
              "La provincia di un indirizzo italiano è la sigla di due lettere (per esempio MI) !");
    EXPECT_EQ(QApplication::focusWidget(), form.Edit("CPROV"));
    ASSERT_TRUE(table.FindNome("ROSSI"));
    EXPECT_EQ(rt::RTrim(table.PROV()), "ROMA");
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("rm");
    Press(Qt::Key_F5);
    EXPECT_EQ(form.Closed(), ANAGRAFICAFORM::Close::kSaved);
  }
  ASSERT_TRUE(table.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(table.PROV()), "RM");
  ASSERT_TRUE(table.FindNome("DUPONT"));
  {
    ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
    ShowAt(form, "CPROV");
    Type("ILE DE FRANCE");
    Press(Qt::Key_F5);
    EXPECT_EQ(form.Closed(), ANAGRAFICAFORM::Close::kSaved);
  }
  ASSERT_TRUE(table.FindNome("DUPONT"));
  EXPECT_EQ(rt::RTrim(table.PROV()), "ILE DE FRANCE");
}

TEST_F(FormTest, DoubtfulVatNumbersAndFiscalCodesAreAskedAbout) {
  AddSubject("ALTRO", {{"PIVA", "00743110157"}});
  ANAGRAFI table;
  ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 0);
  ShowAt(form, "CNOME");
  Type("NUOVO");
  Press(Qt::Key_Tab);
  // Taken by another subject: kept on Yes, and copied to the fiscal code.
  sink_.AnswerNext(true);
  Type("00743110157");
  Press(Qt::Key_Tab);
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{
                "La Partita I.V.A. è già stata attribuita ad un altro soggetto.\rVuoi inserirla comunque ?"});
  EXPECT_EQ(form.Edit("CCF")->text(), "00743110157");
  EXPECT_EQ(form.focusWidget(), form.Edit("CCF"));
  // A wrong check digit: No goes back to the number.
  form.Edit("CPIVA")->setFocus();
  Press(Qt::Key_A, Qt::ControlModifier);
  sink_.AnswerNext(false);
  Type("12345678901");
  Press(Qt::Key_Tab);
  EXPECT_EQ(sink_.Texts(Event::Question).back(), "La Partita I.V.A. non è corretta.\rVuoi inserirla comunque ?");
  EXPECT_EQ(form.focusWidget(), form.Edit("CPIVA"));
  // Every later leave of the number asks again: Yes keeps it.
  sink_.AnswerNext(true);
  Press(Qt::Key_Tab);
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 3u);
  EXPECT_EQ(form.focusWidget(), form.Edit("CCF"));
  // A person's fiscal code with a wrong control letter.
  Press(Qt::Key_A, Qt::ControlModifier);
  sink_.AnswerNext(true);
  Type("rssmra80a01h501a");
  Press(Qt::Key_Tab);
  EXPECT_EQ(sink_.Texts(Event::Question).back(), "Il Codice Fiscale non è corretto.\rVuoi inserirlo comunque ?");
  EXPECT_EQ(form.focusWidget(), form.Edit("CRAGSOC"));
  // A valid one is not asked about.
  form.Edit("CCF")->setFocus();
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("RSSMRA80A01H501U");
  Press(Qt::Key_Tab);
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 4u);
  Press(Qt::Key_F4);
  EXPECT_EQ(table.CountLive(), 1u);  // abandoned before any save: nothing stored
}

TEST_F(FormTest, NotesStoreTheSubjectFirstAndKeepTheirText) {
  ANAGRAFI table;
  ANAGRAFICAFORM form(nullptr, table, Kind::kOthers, 0);
  ShowAt(form, "CNOME");
  Type("CON NOTE");
  Press(Qt::Key_Tab);
  WhenModal<ANAGRAFICAMEMO>([](ANAGRAFICAMEMO* memo) {
    EXPECT_EQ(memo->windowTitle(), "Annotazioni ");
    EXPECT_TRUE(memo->Notes()->toPlainText().isEmpty());
    QTest::keyClicks(memo->Notes(), "  prima riga");
    QTest::keyClick(memo->Notes(), Qt::Key_Return);
    QTest::keyClicks(memo->Notes(), "seconda  ");
    Press(Qt::Key_F5);
  });
  form.MEMO();
  EXPECT_EQ(form.SaveState(), 2);
  ASSERT_TRUE(table.FindNome("CON NOTE"));
  EXPECT_EQ(table.BNOTES(), "prima riga\r\nseconda");
  EXPECT_EQ(table.T3(), "X");
  // F4 keeps what was stored.
  WhenModal<ANAGRAFICAMEMO>([](ANAGRAFICAMEMO* memo) {
    QTest::keyClicks(memo->Notes(), "altro");
    Press(Qt::Key_F4);
  });
  form.MEMO();
  EXPECT_EQ(table.BNOTES(), "prima riga\r\nseconda");
  form.reject();
  EXPECT_TRUE(table.Locks().empty());
}

// A form opened while another workstation held the subject is read-only,
// and so are the notes opened from it: the other desk stores its note and
// lets the subject go; this form's notes, typed and saved, are refused and
// write nothing.
TEST_F(FormTest, TheNotesOfAFormHeldOutWriteNothing) {
  AddSubject("ROSSI", {{"T1", "X"}});
  testing_support::HoldingProcess other([]() -> std::shared_ptr<void> {
    auto theirs = std::make_shared<ANAGRAFI>();
    if (!theirs->FindNome("ROSSI") || !data::LOCKR(*theirs) || !theirs->BNOTES("DALL'ALTRO UFFICIO") ||
        !theirs->Commit()) {
      return nullptr;
    }
    return theirs;
  });
  ASSERT_TRUE(other.ready());
  ANAGRAFI mine;
  ASSERT_TRUE(mine.FindNome("ROSSI"));
  ANAGRAFICAFORM form(nullptr, mine, Kind::kCustomers, 2);
  other.LetGo();
  sink_.Clear();
  WhenModal<ANAGRAFICAMEMO>([](ANAGRAFICAMEMO* memo) {
    EXPECT_TRUE(memo->Notes()->isReadOnly());
    memo->Notes()->setPlainText("SCRITTO QUI");
    Press(Qt::Key_F5);
    Press(Qt::Key_F4);
  });
  form.MEMO();
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche."});
  ANAGRAFI disk;
  ASSERT_TRUE(disk.FindNome("ROSSI"));
  EXPECT_EQ(disk.BNOTES(), "DALL'ALTRO UFFICIO");
  form.reject();
}

TEST_F(FormTest, AContactHeldElsewhereIsShownButNotChanged) {
  AddSubject("ROSSI", {{"T1", "X"}});
  AddContact("ROSSI", 1, {{"DESCRIZ", "UFFICIO"}, {"TEL", "111"}});
  ANACON theirs;
  ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
  ASSERT_TRUE(data::LOCKR(theirs));
  ANAGRAFI table;
  ASSERT_TRUE(table.FindNome("ROSSI"));
  ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
  ASSERT_TRUE(form.Button("MODIFICA")->isEnabled());
  WhenModal<CONTAFORM>([this](CONTAFORM* contact) {
    EXPECT_EQ(sink_.Texts(Event::Warning).back(),
              "Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche.");
    EXPECT_FALSE(contact->Edit("CDESCRIZ")->isEnabled());
    EXPECT_EQ(contact->Edit("CTEL")->text(), "111");
    contact->Edit("CTEL")->setFocus();
    Type("2");
    Press(Qt::Key_F5);
    EXPECT_TRUE(contact->isVisible());
    Press(Qt::Key_F4);
  });
  form.MODIFICA();
  ANACON check;
  ASSERT_TRUE(check.ScopeTo("ROSSI"));
  EXPECT_EQ(rt::RTrim(check.TEL()), "111");
  form.reject();
}

// F2 in a stored card opens a new contact of the subject, as its title and
// the key's tooltip say; F5 at once stores no contact that holds nothing but
// the subject's name: it says what to type, or F4 to leave.
TEST_F(FormTest, F2InAStoredCardStoresNoEmptyContact) {
  AddSubject("ROSSI", {{"T1", "X"}});
  ANAGRAFI table;
  ASSERT_TRUE(table.FindNome("ROSSI"));
  ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
  ShowAt(form, "CCITTA");
  EXPECT_TRUE(form.Button("NUOVO")->toolTip().startsWith("F2 - "));
  WhenModal<CONTAFORM>([this](CONTAFORM* contact) {
    EXPECT_EQ(contact->windowTitle(), "Nuovo Contatto ROSSI");
    Press(Qt::Key_F5);
    EXPECT_TRUE(contact->isVisible());
    EXPECT_EQ(sink_.Texts(Event::Error).back(),
              "Il contatto non ha recapiti: inserire il telefono, il fax, l'e-mail, l'indirizzo o una nota, "
              "oppure abbandonare con F4.");
    EXPECT_EQ(QApplication::focusWidget(), contact->Edit("CTEL"));
    Type("02 123456");
    Press(Qt::Key_F5);
  });
  Press(Qt::Key_F2);
  ANACON check;
  ASSERT_TRUE(check.ScopeTo("ROSSI"));
  ASSERT_FALSE(check.Eof());
  EXPECT_EQ(rt::RTrim(check.TEL()), "02 123456");
  check.Skip();
  EXPECT_TRUE(check.Eof()) << "one contact only";
  form.reject();
}

TEST_F(FormTest, RightsLetterAndVatCountryShapeTheForm) {
  AddSubject("CLIENTE", {{"T1", "X"}, {"PIVA_N", "IT"}});
  AddSubject("CLIFOR", {{"T1", "X"}, {"T2", "X"}, {"PIVA_N", "ES"}});
  shell::GlobalsGuard globals;
  ANAGRAFI table;
  struct Case {
    const char* nome;
    const char* rights;
    bool movi;
    bool kindBoxes;
  };
  for (const Case& c : {Case{"CLIENTE", "Z", true, true}, Case{"CLIENTE", "A", false, false},
                        Case{"CLIENTE", "V", true, false}, Case{"CLIFOR", "A", true, false}}) {
    shell::Glob().rightsLetter = c.rights;
    ASSERT_TRUE(table.FindNome(c.nome));
    ANAGRAFICAFORM form(nullptr, table, Kind::kAll, 2);
    EXPECT_EQ(form.Button("MOVI")->isEnabled(), c.movi) << c.nome << " " << c.rights;
    EXPECT_EQ(form.Box("CBT1")->isEnabled(), c.kindBoxes) << c.nome << " " << c.rights;
    EXPECT_FALSE(form.Button("INFO")->isEnabled());  // the prices subsystem is not there yet
    EXPECT_EQ(form.Button("INFO")->toolTip(), "non ancora disponibile");
    // A Spanish subject has no fiscal-code field.
    EXPECT_EQ(form.Edit("CCF")->isHidden(), std::string(c.nome) == "CLIFOR");
    form.reject();
  }
  // Changing the VAT country lays the fields out anew.
  shell::Glob().rightsLetter = "Z";
  ASSERT_TRUE(table.FindNome("CLIENTE"));
  ANAGRAFICAFORM form(nullptr, table, Kind::kCustomers, 2);
  ShowAt(form, "CPIVA_N");
  // An Italian province is two letters; a Spanish one a name.
  const QFontMetrics metrics(form.Edit("CPROV")->font());
  EXPECT_LT(form.Edit("CPROV")->width(), metrics.horizontalAdvance("MMMMMM"));
  EXPECT_LT(form.Edit("CPIVA_N")->width(), metrics.horizontalAdvance("MMMMMM"));  // the country's two letters
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("es");
  Press(Qt::Key_Tab);
  EXPECT_TRUE(form.Edit("CCF")->isHidden());
  EXPECT_TRUE(zubo::testwait::WaitFor(
      [&] { return form.Edit("CPROV")->width() > metrics.horizontalAdvance("MMMMMMMMMMMMMMM"); },
      "the province box widened"));
  EXPECT_GT(form.Edit("CPROV")->width(), metrics.horizontalAdvance("MMMMMMMMMMMMMMM"));
  form.reject();
}

TEST_F(FormTest, TheContactsListShowsNoFieldName) {
  ANAGRAFI mine;
  ANAGRAFICAFORM form(nullptr, mine, Kind::kCustomers, 0);
  const QAbstractItemModel* list = form.ContactList()->model();
  std::vector<std::string> captions;
  for (int c = 0; c < list->columnCount(); ++c) {
    captions.push_back(list->headerData(c, Qt::Horizontal).toString().toStdString());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"", "Tipo", "Telefono", "Email"}));
}

}  // namespace
}  // namespace registry
