// The three registry reports drawn from a sample registry: valid PDF files
// (qpdf) holding the registry's texts (pdftotext), and a failed drawing that
// leaves no file to be printed.
#include <functional>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "registry/anafattp.h"
#include "registry/prana.h"
#include "registry/preco.h"
#include "registry/prtel.h"
#include "registry/registry_print.h"
#include "registry/registry_test_support.h"

namespace reports_test {

using registry::ANAFATTP;
using registry::ANAGRAFI;
using Event = rt::RecordingSink::Event;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Draws the registry reports from a small sample registry and checks the text read back from the
// PDF files. SetUp builds the tables and fills env_ by hand, so the date, year and logo do not
// depend on the run's globals. A successful drawing goes through TextOf, which also checks the
// file and that no message was shown. RegistryPrintTest builds on the same sample to run the whole
// print command with a queue that only notes its jobs.
class ReportsTest : public registry::testsupport::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // TSCONTI is not among the tables the base SetUp makes, so it is added once the folders exist.
    data::testsupport::MakeTables(folders_, {"TSCONTI"});
    // The footer draws this image, so a report fails without it; the logo test also relies on
    // finding it in prog/.
    ASSERT_TRUE(WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.fontFolder = pdf_test::InstallFolder();
    env_.logo = root_.file("prog/kvx.jdz");
    env_.dealerFooter = "Rivenditore di prova";
    // Fixed values the tests count on: the footer shows 10/05/24, and working year 2024 makes the
    // yearly columns run from 2023 to 2014.
    env_.today = rt::Date::FromYmd(2024, 5, 10);
    env_.workingYear = "2024";
    env_.programFolder = root_.file("prog/");

    // The one customer of the sample (T1), with the fields filled that the reports print in their
    // optional parts: discount, group, second address, bank code and invoiced total.
    AddSubject("ROSSI MARIO SRL", {{"T1", std::string("X")},
                                   {"RAGSOC", std::string("Rossi Mario S.r.l.")},
                                   {"CITTA", std::string("Forlì")},
                                   {"PIVA_N", std::string("IT")},
                                   {"PIVA", std::string("01234567890")},
                                   {"SCONTO", 12.5},
                                   {"GRUPPO", std::string("GRUPPO A")},
                                   {"LISTINO", std::string("2")},
                                   {"TFATCLI", 12345.67},
                                   {"INDIRIZZO2", std::string("Via del Deposito 4")},
                                   {"IBAN", std::string("IT60X0542811101000000123456")}});
    {
      ANAGRAFI t;
      ASSERT_TRUE(t.FindNome("ROSSI MARIO SRL"));
      // AddSubject has already released the record, so it must be locked again before the note is
      // written.
      ASSERT_TRUE(t.RLock() && t.BNOTES("Cliente storico") && t.Commit());
      t.Unlock();
    }
    // Neither of these two is marked T1, so a "CLIENTI" selection holds ROSSI alone. They have no
    // contacts either, which exercises the phone list's line for a name without any.
    AddSubject("BIANCHI SPA", {{"T2", std::string("X")}, {"CITTA", std::string("Bra")}});
    AddSubject("MAGAZZINO NORD", {{"T4", std::string("X")}});
    AddContact("ROSSI MARIO SRL", 1, {{"DESCRIZ", std::string("Ufficio acquisti")}, {"TEL", std::string("0543123456")}});
    // With no DESCRIZ here, the phone list has to fall back on TIPO.
    AddContact("ROSSI MARIO SRL", 2, {{"TIPO", std::string("Amministrazione")}, {"FAX", std::string("0543999")}});
    // BIANCHI SPA is named here as a supplier too, so its name can appear inside ROSSI's rules and
    // not just as a subject of its own.
    AddRule("ROSSI MARIO SRL", "C", "BIANCHI SPA", "VITI", "10+5");
    AddRule("ROSSI MARIO SRL", "F", "ALTRO", "DADI", "3");
    // The one total inside the ten-year window; it is expected as "5.000" under 2023.
    AddTotal("ROSSI MARIO SRL", "2023", 5000);
    AddTotal("ROSSI MARIO SRL", "2013", 777);  // older than ten years
    AddTotal("ROSSI MARIO SRL", "2024", 888);  // the working year itself
  }

  // Adds one discount rule through a table of its own, committed and closed before the test opens
  // TSCONTI for reading. A failed ASSERT ends just this helper, not the test that called it.
  static void AddRule(const std::string& nome, const std::string& cf, const std::string& supplier,
                      const std::string& category, const std::string& discount) {
    auto t = data::OpenTable("TSCONTI");
    ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->PutText("NOME", nome) && t->PutText("CF", cf) && t->PutText("FORNITORE", supplier) &&
                t->PutText("CATEGORIA", category) && t->PutText("SCONTO", discount));
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // Fills the customer total alone, so these rows give a figure to a report drawn for customers.
  static void AddTotal(const std::string& nome, const std::string& year, double totc) {
    ANAFATTP t;
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NOME(nome) && t.ANNO(year) && t.TOTC(totc));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  // Draws, checks the file with qpdf and returns its text, every run of
  // blanks read as one (the layout spaces words by their positions).
  std::string TextOf(const std::string& file, const std::function<bool()>& draw) {
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT; after a
    // failure the text is still read and returned.
    EXPECT_TRUE(draw());
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    EXPECT_TRUE(sink_.Entries().empty());
    return Squeezed(pdf_test::PdfText(file));
  }
  // Drops a blank that follows a blank and keeps line breaks: "a   b" becomes "a b". Expected
  // strings go through it too, so "Sconto:  12.50 %" with two blanks still matches.
  static std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == ' ' && !out.empty() && out.back() == ' ') continue;
      out += c;
    }
    return out;
  }

  // Reports take it by value when they are built, so a test that changes the logo must do so
  // before constructing the report.
  registry::ReportEnv env_;
};

// Whole registry with discount tables: the expected strings are spread over the blocks of the
// list, so a block that is not drawn is named by its own failure. Some join two fields, such as
// PIVA_N "IT" and PIVA "01234567890" into IT01234567890.
TEST_F(ReportsTest, RegistryListHoldsEveryBlockOfTheSample) {
  env_.logo = pdf_test::InstallFolder() + "kvx.jdz";  // the logo that ships with the program
  const std::string file = root_.file("prog/PrAna.pdf");
  ANAGRAFI registry({}, true, true);
  registry.SelectKind("");
  auto discounts = data::OpenTable("TSCONTI", {}, true, true);
  registry::PRANA report(env_);
  const std::string text = TextOf(file, [&] { return report.STPDF(file, registry, discounts.get(), ""); });
  for (const char* expected :
       {"Anagrafica", "ROSSI MARIO SRL", "Rossi Mario S.r.l.", "Partita IVA:  IT01234567890", "Forlì",
        "Destinazione materiale o corrispondenza", "Via del Deposito 4", "Informazioni commerciali",
        "Sconto:  12.50 %", "Gruppo:  GRUPPO A", "Tabella Sconti", "BIANCHI SPA", "***", "10+5",
        "IT60X0542811101000000123456", "Memo", "Cliente storico", "MAGAZZINO NORD", "Data: 10/05/24", "Pag. 1",
        "Rivenditore di prova"}) {
    EXPECT_NE(text.find(Squeezed(expected)), std::string::npos) << expected;
  }
  // STPDF leaves the table past its last record; a caller that needs the old position has to
  // restore it.
  EXPECT_TRUE(registry.Eof());
}

// ROSSI has both a group and rules, so it is the null table alone that keeps them out of the list.
TEST_F(ReportsTest, RegistryListWithoutDiscountTablesHasNoGroupNorRules) {
  const std::string file = root_.file("prog/PrAna.pdf");
  ANAGRAFI registry({}, true, true);
  registry.SelectKind("CLIENTI");
  registry::PRANA report(env_);
  const std::string text = TextOf(file, [&] { return report.STPDF(file, registry, nullptr, " Clienti"); });
  EXPECT_NE(text.find("Anagrafica Clienti"), std::string::npos);
  EXPECT_EQ(text.find("Gruppo:"), std::string::npos);
  EXPECT_EQ(text.find("Tabella Sconti"), std::string::npos);
  // Holds for two reasons: the selection leaves this supplier out, and the rule that names it is
  // not printed.
  EXPECT_EQ(text.find("BIANCHI SPA"), std::string::npos);
}

TEST_F(ReportsTest, PhoneListGivesOneLinePerContact) {
  const std::string file = root_.file("prog/PrTel.pdf");
  ANAGRAFI registry({}, true, true);
  registry.SelectKind("");
  registry::PRTEL report(env_);
  const std::string text = TextOf(file, [&] { return report.STPDF(file, registry, ""); });
  for (const char* expected : {"Elenco Telefonico", "Denominazione", "E-Mail", "ROSSI MARIO SRL", "Ufficio acquisti",
                               "0543123456", "Amministrazione", "0543999", "BIANCHI SPA", "MAGAZZINO NORD"}) {
    EXPECT_NE(text.find(Squeezed(expected)), std::string::npos) << expected;
  }
  // The second contact stands on a line of its own, below the subject's.
  EXPECT_LT(text.find("Ufficio acquisti"), text.find("Amministrazione"));
  // From the first contact on, the name must not come again: the second contact's row starts with
  // an empty cell instead.
  EXPECT_EQ(text.substr(text.find("Ufficio acquisti")).find("ROSSI"), std::string::npos);
}

// TFATCLI 12345.67 is expected as "12.345,67 €". The year 2014 is the last of the ten columns,
// 2024 - 10, and is shown although the sample has no total for it.
TEST_F(ReportsTest, EconomicConditionsShowTurnoverRulesAndTenYears) {
  const std::string file = root_.file("prog/PrEco.pdf");
  ANAGRAFI registry({}, true, true);
  registry.SelectKind("CLIENTI");
  ANAFATTP totals({}, true, true);
  auto discounts = data::OpenTable("TSCONTI", {}, true, true);
  registry::PRECO report(env_);
  const std::string text =
      TextOf(file, [&] { return report.STPDF(file, registry, totals, discounts.get(), " Clienti"); });
  for (const char* expected : {"Condizioni economiche Clienti", "ROSSI MARIO SRL", "12.345,67 €", "Listino:  2",
                               "Sconto:  12.50 %", "Tabella Sconti", "Fatturato Anni Precedenti", "2023", "5.000",
                               "2014"}) {
    EXPECT_NE(text.find(Squeezed(expected)), std::string::npos) << expected;
  }
  // 777 belongs to 2013, one year before the window, and 888 to the working year, which is not a
  // previous one. BIANCHI is looked for with its label, since the bare name may stand in ROSSI's
  // rules.
  for (const char* absent : {"Denominazione: BIANCHI", "777", "888", "2013"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

TEST_F(ReportsTest, EmptyRangeGivesOnePageAndLongRangesBreakPages) {
  const std::string file = root_.file("prog/PrAna.pdf");
  {
    ANAGRAFI registry({}, true, true);
    // The page is added before the loop over the subjects, so a selection with no record still
    // gives a page with its footer.
    registry.SelectKind("VETT");  // no carriers
    registry::PRANA report(env_);
    const std::string text = TextOf(file, [&] { return report.STPDF(file, registry, nullptr, " Vettori"); });
    EXPECT_NE(text.find("Pag. 1"), std::string::npos);
    EXPECT_EQ(text.find("Pag. 2"), std::string::npos);
  }
  // Forty more customers are too many for one page; the inner block has closed its table before
  // they are appended.
  for (int i = 0; i < 40; ++i) AddSubject("SOGGETTO " + std::to_string(i), {{"T1", std::string("X")}});
  ANAGRAFI registry({}, true, true);
  registry.SelectKind("CLIENTI");
  registry::PRANA report(env_);
  const std::string text = TextOf(file, [&] { return report.STPDF(file, registry, nullptr, " Clienti"); });
  EXPECT_NE(text.find("Pag. 2"), std::string::npos);
  // A subject from the added group must still be in the text once the report runs over several
  // pages.
  EXPECT_NE(text.find("SOGGETTO 39"), std::string::npos);
}

// A drawing that fails (here the footer's logo is missing) is reported and
// removes the file an earlier print left, so nothing stale can be printed.
TEST_F(ReportsTest, FailedDrawingIsReportedAndLeavesNoOlderFile) {
  env_.logo = root_.file("prog/missing.jdz");
  // Each entry pairs a file name with a drawing that opens its own tables, so no report starts
  // from where another left the registry.
  const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> reports = {
      {"PrAna.pdf",
       [&](const std::string& file) {
         ANAGRAFI registry({}, true, true);
         registry::PRANA report(env_);
         return report.STPDF(file, registry, nullptr, "");
       }},
      {"PrTel.pdf",
       [&](const std::string& file) {
         ANAGRAFI registry({}, true, true);
         registry::PRTEL report(env_);
         return report.STPDF(file, registry, "");
       }},
      {"PrEco.pdf",
       [&](const std::string& file) {
         ANAGRAFI registry({}, true, true);
         registry.SelectKind("FORNITORI");
         ANAFATTP totals({}, true, true);
         registry::PRECO report(env_);
         return report.STPDF(file, registry, totals, nullptr, " Fornitori");
       }},
  };
  for (const auto& [name, draw] : reports) {
    // Clears the previous report's message, so the count of one below belongs to this report.
    sink_.Clear();
    const std::string file = root_.file("prog/" + name);
    // Stands for the result of an earlier run; reading it back as empty shows that it did not
    // survive the failure.
    ASSERT_TRUE(WriteFileBytes(file, "%PDF-1.3 an older print"));
    EXPECT_FALSE(draw(file)) << name;
    EXPECT_TRUE(ReadFileBytes(file).empty()) << name;
    // ASSERT, because the lines below read the first entry and need it to exist.
    ASSERT_EQ(sink_.Entries().size(), 1u) << name;
    EXPECT_EQ(sink_.Entries()[0].title, "PDF Error");
    EXPECT_EQ(sink_.Entries()[0].text, "MDPDF error: File immagine errato o mancante: " + env_.logo) << name;
  }
}

// The footer's logo: the program folder's own, else the one that ships
// beside the program.
TEST_F(ReportsTest, LogoOfTheProgramFolderElseTheShippedOne) {
  shell::GlobalsGuard globals;
  shell::Glob().installFolder = "/install/";
  // No logo was put in data/, so the install folder's path is expected. The test creates no
  // /install/ folder: the path is compared as text.
  shell::Glob().programFolder = root_.file("data/");
  EXPECT_EQ(registry::ReportEnv::FromRun().logo, "/install/kvx.jdz");
  // SetUp wrote a logo in prog/, which now wins over the installed one.
  shell::Glob().programFolder = root_.file("prog/");
  EXPECT_EQ(registry::ReportEnv::FromRun().logo, root_.file("prog/kvx.jdz"));
}

// A print queue that notes the jobs it is given.
class NotingQueue final : public pdf::PrintQueue {
 public:
  // Notes the job as "queue|path|copies" and reports success, so RegistryPrint can return true
  // without a printer.
  bool PrintFile(const std::string& queue, const std::string& path, int copies) override {
    jobs.push_back(queue + "|" + path + "|" + std::to_string(copies));
    return true;
  }
  std::vector<std::string> jobs;
};

class RegistryPrintTest : public ReportsTest {
 protected:
  // Runs the command and reads the file ReportFile names for that kind, so a report written under
  // another name would not be found.
  std::string Printed(registry::ANAGRAFI& table, const registry::PrintChoice& choice) {
    EXPECT_TRUE(registry::RegistryPrint(table, choice, env_, settings_, queue_));
    return Squeezed(pdf_test::PdfText(registry::ReportFile(env_, choice.CTIPOSTAMPA)));
  }
  // In field order: discount tables on, 2 copies, one printer called Laser, which is also the
  // default.
  registry::PrintSettings settings_{true, 2, {{"Laser", "", "", "", ""}}, "Laser"};
  NotingQueue queue_;
};

TEST_F(RegistryPrintTest, UnconfirmedChoiceDoesNothing) {
  ANAGRAFI table;
  // A default PrintChoice has LCONFERMATO false, so the command returns before it touches the
  // table or a file.
  EXPECT_FALSE(registry::RegistryPrint(table, {}, env_, settings_, queue_));
  // A nonzero result from access means that the file does not exist.
  EXPECT_NE(::access(root_.file("prog/PrAna.pdf").c_str(), F_OK), 0);
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_TRUE(queue_.jobs.empty());
}

// The chosen kind and order reach the report, the file is printed with the
// copies of the settings or opened, and the window's table is left on its
// order, range and record.
TEST_F(RegistryPrintTest, ChoiceSelectsTheSubjectsAndTheTableIsPutBack) {
  AddSubject("ALTRO SOGGETTO", {{"T3", std::string("X")}});
  // Invoiced 99999 against ROSSI's 12345.67, so it must lead the list by turnover.
  AddSubject("GRANDE CLIENTE", {{"T1", std::string("X")}, {"TFATCLI", 99999.0}});
  ANAGRAFI table;
  // Gives the table a starting order and record that differ from what the prints below select; the
  // end of the test checks that both are back.
  ASSERT_TRUE(table.SelectKind("FORNITORI"));
  const uint32_t recno = table.RecNo();

  // The last false asks for viewing, so the file goes to the viewer and no job reaches the queue.
  registry::PrintChoice others{true, "A", "Altri", false, "", false};
  std::string text = Printed(table, others);
  EXPECT_NE(text.find("Anagrafica Altri Soggetti"), std::string::npos);
  EXPECT_NE(text.find("ALTRO SOGGETTO"), std::string::npos);
  EXPECT_EQ(text.find("ROSSI MARIO SRL"), std::string::npos);
  EXPECT_EQ(sink_.Texts(Event::Viewer), std::vector<std::string>{root_.file("prog/PrAna.pdf")});

  registry::PrintChoice byTurnover{true, "E", "Clienti", true, "Laser", true};
  text = Printed(table, byTurnover);
  EXPECT_LT(text.find("GRANDE CLIENTE"), text.find("ROSSI MARIO SRL"));
  // One job after two runs: the first was only viewed, and this one carries the 2 copies of
  // settings_.
  EXPECT_EQ(queue_.jobs, std::vector<std::string>{"Laser|" + root_.file("prog/PrEco.pdf") + "|2"});

  registry::PrintChoice byName = byTurnover;
  byName.LPERFATTURATO = false;
  text = Printed(table, byName);
  EXPECT_GT(text.find("GRANDE CLIENTE"), text.find("Denominazione:"));
  EXPECT_LT(text.find("GRANDE CLIENTE"), text.find("ROSSI MARIO SRL"));

  // An empty category selects the whole registry, so a subject that is neither customer nor
  // supplier is listed too.
  registry::PrintChoice phones{true, "T", "", false, "", false};
  text = Printed(table, phones);
  EXPECT_NE(text.find("MAGAZZINO NORD"), std::string::npos);

  // Four reports have moved the table by now; order, record and name must be those noted before
  // the first.
  EXPECT_EQ(table.OrderName(table.IndexOrd()), "FORNITORI");
  EXPECT_EQ(table.RecNo(), recno);
  // The field gives the name in its stored form, so it is compared with NomeKey's result and not
  // with the bare text.
  EXPECT_EQ(table.NOME(), registry::NomeKey("BIANCHI SPA"));
}

// A drawing that fails prints nothing and opens nothing, not even the file
// an earlier run left.
TEST_F(RegistryPrintTest, FailedDrawingPrintsNothing) {
  ASSERT_TRUE(WriteFileBytes(root_.file("prog/PrTel.pdf"), "%PDF-1.3 an older print"));
  env_.logo = root_.file("prog/missing.jdz");
  ANAGRAFI table;
  // This choice asks for paper, so the empty queue below shows that the failed drawing stopped the
  // command before printing.
  EXPECT_FALSE(registry::RegistryPrint(table, {true, "T", "", false, "Laser", true}, env_, settings_, queue_));
  EXPECT_TRUE(queue_.jobs.empty());
  EXPECT_EQ(sink_.Texts(Event::Viewer).size(), 0u);
  // The writer's own message is the only one; RegistryPrint returns false without adding another.
  EXPECT_EQ(sink_.Entries().size(), 1u);
  EXPECT_NE(::access(root_.file("prog/PrTel.pdf").c_str(), F_OK), 0);
}

}  // namespace reports_test
