#include "registers/core/register_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/globals.h"
#include "data/lockr.h"
#include "platform/testing/processes.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"

namespace registers {
namespace {

using testsupport::E;
using testsupport::L;
using Event = rt::RecordingSink::Event;

class RegisterRunTest : public testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    Vat("22", 22, "S");
    for (int i = 1; i <= 3; ++i) {
      Entry({.date = D(2, i), .tipocau = "V", .dcausal = "Fattura", .ordine = rt::PadL(std::to_string(i), 7),
             .ordiva = rt::PadL(std::to_string(i), 7)},
            {{.conto = "C", .da = "D", .dare = 122},
             {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
    }
    Close();
  }
  RunResult Run(RunChoice c, bool preview = false) {
    sink_.AnswerNext(false);  // no renumbering
    return RunRegister(c, preview, env_);
  }
  std::optional<settings::RegisterProgress> Progress(const char* reg) { return settings::ReadRegisterProgress(reg); }
};

TEST_F(RegisterRunTest, DefinitivePrintRecordsItsProgressOnlyAfterThePrintedFile) {
  RunChoice c{.reg = Register::kJournal, .from = D(1, 1), .to = D(2, 29), .definitive = true, .pageOffset = 5};
  // A preview is no print: nothing recorded, the user told.
  EXPECT_EQ(Run(c, true).outcome, RunOutcome::kPrinted);
  ASSERT_EQ(outputs_.size(), 1u);
  EXPECT_TRUE(outputs_[0].second);
  EXPECT_TRUE(Progress("G")->date.IsEmpty());
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  // A printer that refused the file: nothing recorded.
  outputOk_ = false;
  EXPECT_EQ(Run(c).outcome, RunOutcome::kFailed);
  EXPECT_TRUE(Progress("G")->date.IsEmpty());
  // A drawing that cannot write its file (no logo): nothing printed or recorded.
  outputOk_ = true;
  env_.report.logo = root_.file("prog/missing.jdz");
  sink_.Clear();
  EXPECT_EQ(Run(c).outcome, RunOutcome::kFailed);
  EXPECT_EQ(outputs_.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(folders_.program + "PrLiGio.pdf")) << "no earlier file is left to print";
  EXPECT_TRUE(Progress("G")->date.IsEmpty());
  // The printed one.
  env_.report.logo = root_.file("prog/kvx.jdz");
  const RunResult r = Run(c);
  EXPECT_EQ(r.outcome, RunOutcome::kPrinted);
  ASSERT_TRUE(r.progress);
  const auto p = Progress("G");
  EXPECT_EQ(p->date, D(2, 3));
  EXPECT_EQ(p->page, 6);
  EXPECT_EQ(p->protocol, "3");
  const std::string text = PdfText(folders_.program + "PrLiGio.pdf");
  for (const char* s : {"Libro Giornale Anno 2024", "Pag. n° 6", "P. iva IT01234567890", "122,00"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

TEST_F(RegisterRunTest, RecordedProgressIsTheLatestDatePrintedAndNeverMovesBack) {
  // Protocol 4 dated before protocols 1-3: the definitive print numbers the
  // entries in the order printed, so the latest date takes the last number.
  Entry({.date = D(1, 15), .tipocau = "G", .dcausal = "Giroconto", .ordine = "      4"},
        {{.conto = "C", .da = "D", .dare = 5}, {.conto = "R", .da = "A", .avere = 5}});
  Close();
  RunChoice c{.reg = Register::kJournal, .from = D(1, 1), .to = D(2, 29), .definitive = true, .pageOffset = 5};
  ASSERT_TRUE(Run(c).progress);
  EXPECT_EQ(Progress("G")->date, D(2, 3)) << "the last entry printed is protected";
  EXPECT_EQ(Progress("G")->protocol, "4");

  struct Case {
    const char* name;
    rt::Date from, to;
    size_t notes;  // the user told that nothing was recorded
  };
  const Case cases[] = {{"a period without entries", D(3, 1), D(3, 31), 1},
                        {"an earlier period", D(1, 1), D(1, 31), 0}};
  for (const Case& k : cases) {
    sink_.Clear();
    c.from = k.from;
    c.to = k.to;
    c.pageOffset = 0;
    Run(c);
    EXPECT_EQ(Progress("G")->date, D(2, 3)) << k.name;
    EXPECT_EQ(Progress("G")->protocol, "4") << k.name;
    EXPECT_EQ(Progress("G")->page, 6) << k.name;
    EXPECT_EQ(sink_.Texts(Event::Information).size(), k.notes) << k.name;
  }

  // The register's records held by another workstation: the print is made,
  // its recording refused with a message, the progress as it was.
  settings::PARAC other(true, false);
  ASSERT_TRUE(other.RLock(11));
  sink_.Clear();
  c.from = D(1, 1);
  c.to = D(12, 31);
  const RunResult held = Run(c);
  EXPECT_EQ(held.outcome, RunOutcome::kFailed);
  EXPECT_FALSE(held.progress);
  const auto errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("utilizzato da un altro operatore"), std::string::npos) << errors[0];
  other.Unlock();
  EXPECT_EQ(Progress("G")->date, D(2, 3));
}

// Two workstations' dialogs opened on the journal book at page 0: A prints
// January-February (page 1 recorded); B's print of March goes on from the
// recorded page and date instead of printing page 1 a second time; a period
// printed already is refused, saying so.
TEST_F(RegisterRunTest, ADialogOpenedBeforeAnotherPrintGoesOnFromTheRecordedProgress) {
  Entry({.date = D(3, 5), .tipocau = "G", .dcausal = "Giroconto", .ordine = "      4"},
        {{.conto = "C", .da = "D", .dare = 5}, {.conto = "R", .da = "A", .avere = 5}});
  Close();
  const RunChoice a{.reg = Register::kJournal, .from = D(1, 1), .to = D(2, 29), .definitive = true, .pageOffset = 0};
  ASSERT_TRUE(Run(a).progress);
  EXPECT_EQ(Progress("G")->page, 1);
  EXPECT_EQ(Progress("G")->date, D(2, 3));

  sink_.Clear();
  const RunChoice b{.reg = Register::kJournal, .from = D(1, 1), .to = D(3, 31), .definitive = true, .pageOffset = 0};
  ASSERT_TRUE(Run(b).progress);
  EXPECT_EQ(Progress("G")->page, 2);
  EXPECT_EQ(Progress("G")->date, D(3, 5));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il registro risulta stampato in definitivo fino al 03/02/24 (pagina 1):\r"
                                     "la stampa prosegue dal 04/02/24 con la pagina 2."});
  const std::string text = PdfText(folders_.program + "PrLiGio.pdf");
  EXPECT_NE(text.find("Pag. n° 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("Pag. n° 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("122,00"), std::string::npos) << "February's entries are not printed again";

  sink_.Clear();
  EXPECT_EQ(Run(a).outcome, RunOutcome::kStopped);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Il registro è già stato stampato in definitivo fino al 05/03/24 (pagina 2):\r"
                                     "nel periodo scelto non c'è nulla da stampare."});
  EXPECT_EQ(Progress("G")->page, 2);
}

TEST_F(RegisterRunTest, VatRegisterPrintContinuesThePagesAndThePublicAdministrationsKeepsItsOwn) {
  RunChoice c{.reg = Register::kSales, .from = D(1, 1), .to = D(12, 31), .definitive = true, .pageOffset = 12};
  const RunResult r = Run(c);
  ASSERT_TRUE(r.progress);
  EXPECT_EQ(Progress("V")->page, 13);
  EXPECT_EQ(Progress("V")->protocol, "3");
  EXPECT_EQ(Progress("V")->date, D(2, 3));
  EXPECT_TRUE(Progress("G")->date.IsEmpty());
  const std::string text = PdfText(folders_.program + "PrRIva.pdf");
  for (const char* s : {"Registro I.v.a. Vendite", "Riepilogo I.V.A. Febbraio", "Riepilogo I.V.A. Annuale",
                        "I.v.a. da versare", "Pag. n° 13", "300,00", "66,00"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  c.reg = Register::kPaSales;
  Entry({.date = D(3, 1), .tipocau = "P", .dcausal = "Fattura P.A.", .ordiva = "      1"},
        {{.conto = "C", .da = "D", .dare = 122},
         {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
  Close();
  const RunResult pa = Run(c);
  ASSERT_TRUE(pa.progress) << "the dialog shows the result";
  EXPECT_EQ(pa.progress->page, 13);
  EXPECT_EQ(Progress("P")->page, 13);
  EXPECT_EQ(Progress("P")->date, D(3, 1));
  EXPECT_EQ(Progress("P")->protocol, "1");
  EXPECT_EQ(Progress("V")->page, 13);
  EXPECT_EQ(Progress("V")->date, D(2, 3));
}

// The sales printed to 3 February, the last sale, and the quarter's end
// reached by the next print with nothing new: a register that knows its
// pages closed the first quarter sends no page; one whose progress was
// recorded without it (by an earlier version) closes the quarter as
// before, and knows it from then on.
TEST_F(RegisterRunTest, TheQuarterClosedOnlyWhereTheRegisterDoesNotKnowItClosedIt) {
  env_.quarterly = true;
  struct Case {
    rt::Date summarised;  // kept beside the progress
    bool closes;
  };
  for (const Case& k : {Case{D(3, 31), false}, Case{{}, true}}) {
    SCOPED_TRACE(rt::DTOC(k.summarised));
    ASSERT_TRUE(settings::ForgetRegisterProgress(folders_.year));
    ASSERT_TRUE(settings::WriteRegisterProgress("V", {D(2, 3), 1, "3", k.summarised}));
    sink_.Clear();
    outputs_.clear();
    const RunResult r = Run({.reg = Register::kSales, .from = D(2, 4), .to = D(3, 31), .definitive = true});
    EXPECT_EQ(outputs_.size(), k.closes ? 1u : 0u);
    EXPECT_EQ(Progress("V")->date, k.closes ? D(3, 31) : D(2, 3));
    EXPECT_EQ(Progress("V")->summarised, D(3, 31));
    if (!k.closes) continue;
    ASSERT_TRUE(r.progress);
    const std::string text = PdfText(folders_.program + "PrRIva.pdf");
    EXPECT_NE(text.find("Riepilogo I.V.A. I Trimestre"), std::string::npos) << text;
    EXPECT_NE(text.find("66,00"), std::string::npos) << text;
  }
}

TEST_F(RegisterRunTest, RenumberingAskedFirstAndAHeldJournalLetsTheUserStop) {
  RunChoice c{.reg = Register::kSales, .from = D(1, 1), .to = D(12, 31)};
  auto other = data::OpenTable("MOVIDOC", folders_.year);
  ASSERT_TRUE(other->GoTo(2));
  ASSERT_TRUE(data::LOCKR(*other, 1));
  sink_.AnswerNext(true);   // renumber
  sink_.AnswerNext(false);  // do not print without it
  EXPECT_EQ(RunRegister(c, false, env_).outcome, RunOutcome::kStopped);
  EXPECT_TRUE(outputs_.empty());
  EXPECT_EQ(Counter(9), std::string(14, ' ') + "0") << "nothing renumbered";
  data::UNLOCKR(*other);
  // A held order counter stops the run before any number changes.
  auto npro = data::OpenTable("NPRO", folders_.year);
  ASSERT_TRUE(npro->GoTo(9));
  ASSERT_TRUE(data::LOCKR(*npro, 1));
  sink_.AnswerNext(true);
  EXPECT_EQ(RunRegister(c, false, env_).outcome, RunOutcome::kStopped);
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
  data::UNLOCKR(*npro);
  // Free: renumbered, then printed.
  sink_.AnswerNext(true);
  EXPECT_EQ(RunRegister(c, false, env_).outcome, RunOutcome::kPrinted);
  EXPECT_EQ(Counter(9), std::string(14, ' ') + "3");
}

// A definitive print keeps the entries it numbered held until its progress
// is recorded: while its pages go to the printer no other table can lock
// one, and once the run has ended they are free. A print that records
// nothing lets the entries its reordering held go once its pages are drawn.
TEST_F(RegisterRunTest, ADefinitivePrintHoldsTheEntriesItNumberedUntilItRecordsItsProgress) {
  Entry({.date = D(2, 10), .tipocau = "G", .dcausal = "Giroconto"},
        {{.conto = "C", .da = "D", .dare = 5}, {.conto = "R", .da = "A", .avere = 5}});
  Close();
  auto other = data::OpenTable("MOVIDOC", folders_.year);
  const auto heldElsewhere = [&] {
    const bool locked = data::LOCKRR(*other, 0, 4);
    data::UNLOCKR(*other);
    return !locked;
  };
  std::vector<bool> heldOnPages;
  env_.output = [&](const std::string&, bool) {
    heldOnPages.push_back(heldElsewhere());
    return true;
  };
  RunChoice c{.reg = Register::kJournal, .from = D(1, 1), .to = D(2, 29), .definitive = true};
  EXPECT_EQ(Run(c).outcome, RunOutcome::kPrinted);
  EXPECT_EQ(Progress("G")->date, D(2, 10));
  EXPECT_FALSE(heldElsewhere()) << "let go once the run ended";
  c.definitive = false;
  sink_.AnswerNext(true);  // reordered: every entry held
  EXPECT_EQ(RunRegister(c, false, env_).outcome, RunOutcome::kPrinted);
  EXPECT_EQ(heldOnPages, (std::vector<bool>{true, false}));
}

// An entry without a number that is held cannot take one: the definitive
// print stops before anything is numbered, printed or recorded, and names
// the entry and where it is open: a form of this very program (another
// table object of this process) or another workstation (a process of its
// own, its operator named). Once free, the print numbers it.
TEST_F(RegisterRunTest, AHeldEntryWithoutNumberStopsTheDefinitivePrintNamingWhereItIsOpen) {
  Entry({.date = D(2, 10), .tipocau = "G", .dcausal = "Giroconto", .numdoc = rt::PadL("7", 15)},
        {{.conto = "C", .da = "D", .dare = 5}, {.conto = "R", .da = "A", .avere = 5}});
  Close();
  const RunChoice c{.reg = Register::kJournal, .from = D(1, 1), .to = D(2, 29), .definitive = true};
  const std::string entry = "\r- movimento del 10/02/24 (Giroconto, documento 7, protocollo ";
  const auto refused = [&](const std::string& where) {
    sink_.Clear();
    EXPECT_EQ(Run(c).outcome, RunOutcome::kStopped);
    EXPECT_TRUE(outputs_.empty());
    const std::vector<std::string> said = sink_.Texts(Event::Error);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("La stampa definitiva non è stata eseguita: questi movimenti di Prima Nota da "
                            "numerare sono in uso:", 0),
              0u)
        << said[0];
    EXPECT_NE(said[0].find(entry), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("): " + where + "\rChiudere ciascun movimento"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("un altro operatore"), std::string::npos) << said[0];
    EXPECT_TRUE(Progress("G")->date.IsEmpty());
  };
  {
    // This desk's own form holds it.
    auto own = data::OpenTable("MOVIDOC", folders_.year);
    ASSERT_TRUE(own->GoTo(4));
    ASSERT_TRUE(data::LOCKR(*own, 1));
    refused("aperto su questa postazione");
    // A reordering asked for finds it held too: the question names it and
    // where it is open; No prints nothing.
    sink_.Clear();
    sink_.AnswerNext(true);
    sink_.AnswerNext(false);
    EXPECT_EQ(RunRegister(c, false, env_).outcome, RunOutcome::kStopped);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
    EXPECT_EQ(asked[1], "La Prima Nota non è stata riordinata: questi movimenti sono in uso:" + entry +
                            "4): aperto su questa postazione\rVuoi stampare ugualmente ?");
    EXPECT_TRUE(outputs_.empty());
    data::UNLOCKR(*own);
  }
  {
    testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
      shell::Glob().operatorName = "Bianchi";
      std::shared_ptr<data::DataTable> t = data::OpenTable("MOVIDOC", folders_.year);
      return t->GoTo(4) && data::LOCKR(*t, 1) ? t : nullptr;
    });
    ASSERT_TRUE(other.ready());
    refused("aperto su un'altra postazione (operatore BIANCHI)");
  }
  sink_.Clear();
  EXPECT_EQ(Run(c).outcome, RunOutcome::kPrinted) << ::testing::PrintToString(sink_.Texts(Event::Error));
  auto t = data::OpenTable("MOVIDOC", folders_.year);
  t->GoTo(4);
  EXPECT_EQ(t->Text("ORDINE"), "      4");
  EXPECT_EQ(Progress("G")->date, D(2, 10));
}

// The sales register's print refused for held entries names only those it
// must number, the first of a long list and how many others: not a held
// purchase of the span, nor a held sale whose number is already its own. A
// held counter is named as the register's.
TEST_F(RegisterRunTest, AHeldEntriesRefusalNamesOnlyTheEntriesThatStopThePrint) {
  const std::string purchase =
      Entry({.date = D(2, 10), .tipocau = "A", .dcausal = "Acquisto"}, {{.conto = "F", .da = "A", .avere = 5}});
  std::vector<std::string> sales;
  for (int i = 1; i <= 25; ++i) {
    sales.push_back(Entry({.date = D(3, i), .tipocau = "V", .dcausal = "Vendita"}, {{.conto = "C", .dare = 1}}));
  }
  Close();
  auto held = data::OpenTable("MOVIDOC", folders_.year);
  held->SetOrder("PROTOCOLLO");
  const auto hold = [&](const std::string& numprot) {
    ASSERT_TRUE(held->Seek(db::Value(numprot)));
    ASSERT_TRUE(data::LOCKRR(*held, 1));
  };
  hold(purchase);
  ASSERT_TRUE(held->GoTo(2));  // the sale of 2 February, register number 2 already
  ASSERT_TRUE(data::LOCKRR(*held, 1));
  for (const std::string& s : sales) hold(s);
  const RunChoice c{.reg = Register::kSales, .from = D(1, 1), .to = D(3, 31), .definitive = true};
  EXPECT_EQ(Run(c).outcome, RunOutcome::kStopped);
  const std::vector<std::string> said = sink_.Texts(Event::Error);
  ASSERT_EQ(said.size(), 1u);
  std::string expected = "La stampa definitiva non è stata eseguita: questi movimenti di Prima Nota da numerare "
                         "sono in uso:";
  for (int i = 0; i < 19; ++i) {
    expected += "\r- movimento del " + rt::DTOC(D(3, i + 1)) + " (Vendita, protocollo " + rt::AllTrim(sales[i]) +
                "): aperto su questa postazione";
  }
  EXPECT_EQ(said[0], expected + "\r- ... e altri 6 movimenti\rChiudere ciascun movimento (salvandolo con F5 o "
                                "abbandonandolo) e ripetere la stampa.");
  data::UNLOCKR(*held);

  auto npro = data::OpenTable("NPRO", folders_.year);
  ASSERT_TRUE(npro->GoTo(10));
  ASSERT_TRUE(data::LOCKR(*npro, 1));
  sink_.Clear();
  EXPECT_EQ(Run(c).outcome, RunOutcome::kStopped);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Il contatore del registro I.v.a. Vendite è utilizzato da un altro operatore:\r"
                                     "la stampa definitiva non è stata eseguita."});
  data::UNLOCKR(*npro);
  EXPECT_TRUE(outputs_.empty());
  EXPECT_TRUE(Progress("V")->date.IsEmpty());
}

TEST_F(RegisterRunTest, BadDatesStopBeforeAnythingIsReadOrWritten) {
  struct Case {
    rt::Date from, to;
    RunOutcome outcome;
  };
  const Case cases[] = {{rt::Date::FromYmd(2023, 12, 31), D(1, 31), RunOutcome::kBadStart},
                        {D(3, 1), D(2, 1), RunOutcome::kBadEnd},
                        {D(1, 1), rt::Date::FromYmd(2025, 1, 1), RunOutcome::kBadEnd},
                        {{}, D(1, 31), RunOutcome::kBadStart}};
  for (const Case& c : cases) {
    sink_.Clear();
    EXPECT_EQ(RunRegister({.reg = Register::kJournal, .from = c.from, .to = c.to}, false, env_).outcome, c.outcome);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Data non corretta"});
  }
  EXPECT_TRUE(outputs_.empty());
}

TEST_F(RegisterRunTest, ExportsOfEveryRegisterKeepTheirOwnFilesAndAskBeforeReplacing) {
  const std::string out = root_.file("out");
  auto run = [&](Register reg) {
    sink_.AnswerNext(false);
    return RunRegister({.reg = reg, .from = D(1, 1), .to = D(12, 31), .definitive = true, .exportData = true,
                        .exportFolder = out + "\\"},
                       false, env_);
  };
  sink_.AnswerNext(true);  // create the folder
  EXPECT_EQ(run(Register::kEuPurchases).outcome, RunOutcome::kExported);
  sink_.AnswerNext(false);  // no renumbering
  sink_.AnswerNext(true);   // the day's summary is replaced when the user says so
  EXPECT_EQ(RunRegister({.reg = Register::kPaSales, .from = D(1, 1), .to = D(12, 31), .exportData = true,
                         .exportFolder = out + "\\"},
                        false, env_)
                .outcome,
            RunOutcome::kExported)
      << "the register's own file has a name of its own";
  EXPECT_EQ(sink_.Texts(Event::Question).back(),
            "Il file RegIvaT_31-12-24.DBF esiste già nella cartella di destinazione.\rVuoi sostituirlo ?");
  EXPECT_EQ(run(Register::kJournal).outcome, RunOutcome::kExported);
  for (const char* f : {"RegIvaC_31-12-24.DBF", "RegIvaP_31-12-24.DBF", "RegIvaT_31-12-24.DBF", "LibGio_31-12-24.DBF"}) {
    EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
  }
  EXPECT_TRUE(Progress("E")->date.IsEmpty()) << "an export records no progress";
  const auto infos = sink_.Texts(Event::Information);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[1], "Il Registro Iva è stato esportato correttamente\rnei files: " + out +
                          "\\RegIvaP_31-12-24.DBF\re " + out + "\\RegIvaT_31-12-24.DBF");
  // The sales register's summary would replace the one of the day: asked, refused, kept.
  const auto before = std::filesystem::last_write_time(out + "/RegIvaT_31-12-24.DBF");
  sink_.AnswerNext(false);  // no renumbering
  sink_.AnswerNext(false);  // do not replace
  EXPECT_EQ(RunRegister({.reg = Register::kSales, .from = D(1, 1), .to = D(12, 31), .exportData = true,
                         .exportFolder = out},
                        false, env_)
                .outcome,
            RunOutcome::kFailed);
  EXPECT_EQ(std::filesystem::last_write_time(out + "/RegIvaT_31-12-24.DBF"), before);
  EXPECT_EQ(sink_.Texts(Event::Information).size(), 3u);

  // Another reader of dBASE files reads the exported journal book.
  const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string cmd = python + " -c \"import sys, dbfread; t = dbfread.DBF(sys.argv[1], encoding='cp1252'); "
                                   "print(sum(r['DARE'] for r in t), len(t))\" " +
                          out + "/LibGio_31-12-24.DBF 2>&1";
  int status = 0;
  const std::string printed = pdf_test::Run(cmd, &status);
  // The reader is one of the test peers the set-up installs: without it the check fails, it never passes unseen.
  ASSERT_EQ(printed.find("No module named"), std::string::npos) << "python3-dbfread is not installed (./dev test installs it)";
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(printed, "366.0 6\n");
}

// While entries are proposed from the documents, a definitive print whose
// span holds an invoice or credit note without its entry is refused in words
// naming each, before anything is asked, printed or recorded: the journal
// book names every side's, a VAT register its own side's. A document with
// its entry, without an amount, out of the span or not an invoice holds
// nothing up; nor does any with the proposals off, or a preview. A kind
// that no reason offers to register (here the purchases) has its documents
// named again with where such a reason is made.
TEST_F(RegisterRunTest, ADefinitivePrintPassesNoDocumentWaitingForItsEntry) {
  shell::AccountSettings& masters = shell::Glob().accounts;
  const shell::AccountSettings before = masters;
  masters.mastroC = " 1";
  masters.mastroF = " 2";
  Reason("FATTURA VENDITA", "V", {{" 1", "CLIENTE", "D", ""}, {"R", "RICAVI", "A", ""}});
  Reason("NOTA CREDITO", "V", {{" 1", "CLIENTE", "A", ""}, {"R", "RICAVI", "D", ""}});
  const auto document = [this](const char* causale, const char* number, const rt::Date& day, double amount,
                               bool entered) {
    Entry({.date = day, .causale = causale, .numdoc = rt::PadL(number, 15), .datadoc = day, .journal = entered}, {});
    EXPECT_TRUE(movidoc_->PutText("NOME", "BIANCHI SRL") && movidoc_->PutNum("IMPORTO", amount) &&
                movidoc_->Commit());
  };
  document("BVF", "7", D(2, 10), 100, false);
  document("BAF", "A3", D(2, 11), 50, false);
  document("BVN", "2", D(2, 12), 20, false);
  document("BVF", "8", D(3, 5), 100, false);
  document("BVF", "9", D(2, 13), 0, false);
  document("BVD", "4", D(2, 14), 100, false);
  document("BVF", "10", D(2, 15), 100, true);
  Close();
  const std::string sale = "Fattura n° 7 del 10/02/24 - BIANCHI SRL";
  const std::string note = "Nota di credito n° 2 del 12/02/24 - BIANCHI SRL";
  const std::string purchase = "Fattura n° A3 del 11/02/24 - BIANCHI SRL";
  struct Case {
    Register reg;
    bool proposals;
    bool preview;
    std::vector<std::string> named;  // empty: the run goes on
  };
  const Case cases[] = {{Register::kJournal, true, false, {sale, note, purchase}},
                        {Register::kSales, true, false, {sale, note}},
                        {Register::kPurchases, true, false, {purchase}},
                        {Register::kJournal, true, true, {}},
                        {Register::kJournal, false, false, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(Info(k.reg).title) + (k.proposals ? " proposals" : "") + (k.preview ? " preview" : ""));
    shell::Glob().settings.autoC = k.proposals;
    sink_.Clear();
    outputs_.clear();
    if (k.named.empty()) sink_.AnswerNext(false);  // no renumbering
    const RunChoice c{.reg = k.reg, .from = D(1, 1), .to = D(2, 29), .definitive = true};
    const RunResult r = RunRegister(c, k.preview, env_);
    if (k.named.empty()) {
      EXPECT_EQ(r.outcome, RunOutcome::kPrinted);
      EXPECT_EQ(outputs_.size(), 1u);
      continue;
    }
    EXPECT_EQ(r.outcome, RunOutcome::kStopped);
    EXPECT_TRUE(outputs_.empty());
    EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << "asked before the refusal";
    EXPECT_TRUE(Progress(std::string(Info(k.reg).progress).c_str())->date.IsEmpty());
    const std::vector<std::string> errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    std::string listed;
    for (const std::string& n : k.named) listed += "\r- " + n;
    EXPECT_NE(errors[0].find("Prima Nota:" + listed + "\rSi registrano"), std::string::npos) << errors[0];
    const size_t unregistered = errors[0].find("\rNessuna causale contabile");
    if (k.reg == Register::kSales) {
      EXPECT_EQ(unregistered, std::string::npos) << errors[0];
      continue;
    }
    EXPECT_EQ(errors[0].substr(std::min(unregistered, errors[0].size())),
              "\rNessuna causale contabile registra questi documenti:\r- " + purchase +
                  "\rIn 'Tabelle > Causali Contabili' una causale deve avere una riga sul mastro Fornitori (2); poi "
                  "si registrano come detto.");
  }
  shell::Glob().settings.autoC = false;
  masters = before;
}

}  // namespace
}  // namespace registers
