#include "documents/form/doc_print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/form/form_commands.h"
#include "documents/form/form_test_support.h"
#include "documents/form/movidetail.h"
#include "documents/form/moviform.h"
#include "documents/form/moviform_logic.h"
#include "documents/rows/doc_actions.h"
#include "exchange/wux_send.h"
#include "platform/testing/wait_for.h"
#include "records/allegati.h"

namespace documents::form {
namespace {

namespace fs = std::filesystem;
using testsupport::Fields;
using testsupport::FormTest;
using testsupport::N;
using testsupport::T;
using Event = rt::RecordingSink::Event;

// What the document printer was asked.
struct PrintCall {
  uint32_t recno = 0;
  int fatel = 0;
  PrintOptions options;
  std::vector<std::string> attached;
};

class DocPrintTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    exportFolder_ = folders_.data + "export/";
    fs::create_directories(exportFolder_);
    shell::Glob().settings.expDat = exportFolder_;
  }

  // The printer records its call and hands back one more attachment.
  DocPrintEnv Env() {
    DocPrintEnv env;
    env.prdoc = [this](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions& o,
                       std::vector<std::string> attached) {
      calls_.push_back({docs.at(0).recno, docs.at(0).fatel, o, attached});
      attached.push_back("stampa.pdf");
      return attached;
    };
    env.seconds = [] { return 4321L; };
    return env;
  }

  // A stored document of ROSSI SPA with one row of 2 x 50, and its header
  // fields as given.
  uint32_t Doc(const std::string& causale, Fields fields, const std::string& stato = "R") {
    if (!item_) item_ = AddItem("1", 20, 40);
    const uint32_t recno = AddDocument(causale, "ROSSI SPA", {{"1", 2, 50}}, stato);
    MOVIDOC m;
    m.GoTo(recno);
    EXPECT_TRUE(m.RLock());
    m.IMPORTO(100);
    m.IVA(22);
    m.TONOME("SEDE");
    for (const auto& [field, value] : fields) EXPECT_TRUE(m.FieldPut(field, value)) << field;
    EXPECT_TRUE(m.Commit());
    m.Unlock();
    return recno;
  }

  std::unique_ptr<MoviformLogic> Open(uint32_t recno) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    const std::string causale = m.CAUSALE();
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params(causale.substr(1, 1), causale.substr(2, 1), recno));
    return form;
  }

  static ActionChoice Choice(int code, bool stampa) {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = code;
    c.LSTAMPA = stampa;
    c.NTLAB = 9;
    return c;
  }

  static std::string Stored(uint32_t recno, const char* field) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    return rt::AllTrim(m.Text(field));
  }
  static bool StoredFlag(uint32_t recno, const char* field) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    return m.Flag(field);
  }

  std::string exportFolder_;
  std::vector<PrintCall> calls_;
  uint32_t item_ = 0;
};

// What each document prints as, and which prints issue it.
TEST_F(DocPrintTest, KindFileAndIssueByDocument) {
  struct Case {
    const char* causale;
    int code;
    bool stampa;
    const char* cdcausale;
    const char* kind;
    const char* prefix;
    bool issued;
  };
  const Case cases[] = {
      {"BVD", kActionPrint, true, "", "6", "ddt", true},
      {"BVD", kActionPrint, false, "", "6", "ddt", false},  // a DDT preview leaves it open
      {"BVD", kActionQuality, true, "", "21", "cqd", false},
      {"BVF", kActionPrint, false, "", "1", "fattura", true},
      {"BVF", kActionPrint, true, "", "1", "fattura", false},  // on paper: not marked
      {"BVF", kActionQuality, false, "", "22", "cqf", false},
      {"BVN", kActionPrint, false, "", "3", "nc", true},
      {"BVN", kActionPrint, true, "", "3", "nc", false},
      {"BVO", kActionPrint, false, "Preventivo", "4", "preventivo", false},
      {"BAO", kActionPrint, true, "", "5", "ordine_a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.causale) + " code " + std::to_string(c.code) + (c.stampa ? " print" : " preview"));
    calls_.clear();
    const uint32_t recno = Doc(c.causale, {});
    auto form = Open(recno);
    ActionChoice choice = Choice(c.code, c.stampa);
    choice.CDCAUSALE = c.cdcausale;
    choice.CNCOPIE = "0";
    PrintDocument(*form, choice, Env());
    ASSERT_EQ(calls_.size(), 1u);
    const PrintOptions& o = calls_[0].options;
    EXPECT_EQ(calls_[0].recno, recno);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.prefix, c.prefix);
    EXPECT_EQ(o.mode, c.stampa ? 1 : 2);
    EXPECT_EQ(o.copies, "1");
    EXPECT_TRUE(o.fromForm);
    EXPECT_EQ(Stored(recno, "ST2"), c.issued ? "P" : "");
    EXPECT_EQ(form->State().LMODIFICABILE(), !c.issued);
    form->ABBANDONA();
  }
}

// The DDT through "Gestione documento": issued, the form read-only with
// only the abandon left, the rows where they were, the attachments shown.
TEST_F(DocPrintTest, APrintedDdtIsIssuedAndTheFormReadOnly) {
  AddItem("1", 20, 40);
  AddItem("2", 20, 40);
  const uint32_t recno = AddDocument("BVD", "ROSSI SPA", {{"1", 2, 50}, {"2", 1, 10}});
  auto form = Open(recno);
  form->State().ctl.CCBDEST = "SEDE";
  ActionChoice choice = Choice(kActionPrint, true);
  choice.CPRINTER = "Ufficio";
  choice.CNCOPIE = "2";
  choice.LDESEXT = true;
  DocManEnv env;
  env.dialogs = [&](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
  env.print = [this](MoviformLogic& f, const ActionChoice& c) { PrintDocument(f, c, Env()); };
  GESTIONE(*form, env);

  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].options.printer, "Ufficio");
  EXPECT_EQ(calls_[0].options.copies, "2");
  EXPECT_TRUE(calls_[0].options.extDesc);
  EXPECT_EQ(Stored(recno, "ST2"), "P");
  EXPECT_FALSE(StoredFlag(recno, "FATCOMP"));
  const FormState& st = form->State();
  EXPECT_FALSE(st.LMODIFICABILE());
  EXPECT_TRUE(st.look.readOnlyGrid);
  for (const char* b : {"AGGIUNGI", "RIMUOVI", "FUORIMAG", "SALVA"}) EXPECT_EQ(st.look.disabled.count(b), 1u) << b;
  EXPECT_EQ(st.look.disabled.count("ABBANDONA"), 0u);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(st.AALLEGATI, std::vector<std::string>{"stampa.pdf"});
  EXPECT_EQ(st.ctl.CBALLE, "stampa.pdf");
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  // The form still holds its document.
  MOVIDOC other;
  other.GoTo(recno);
  EXPECT_FALSE(other.RLock());
}

// Previewing an invoice marks it issued with the compact layout chosen;
// printing it on paper does not.
TEST_F(DocPrintTest, InvoiceIssueMark) {
  for (const bool stampa : {false, true}) {
    SCOPED_TRACE(stampa ? "print" : "preview");
    calls_.clear();
    const uint32_t recno = Doc("BVF", {{"SCONTO", N(10)}, {"COD_PAG", T("R30")}});
    auto form = Open(recno);
    ActionChoice choice = Choice(kActionPrint, stampa);
    choice.LFCOMP = true;
    PrintDocument(*form, choice, Env());
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(Stored(recno, "ST2"), stampa ? "" : "P");
    EXPECT_EQ(StoredFlag(recno, "FATCOMP"), !stampa);
    form->ABBANDONA();
  }
}

TEST_F(DocPrintTest, ACreditNoteKeepsItsCompactLayoutAndAQualityCertificateNeverMarks) {
  const uint32_t note = Doc("BVN", {{"FATCOMP", db::Value(true)}});
  auto form = Open(note);
  PrintDocument(*form, Choice(kActionPrint, false), Env());
  EXPECT_EQ(Stored(note, "ST2"), "P");
  EXPECT_TRUE(StoredFlag(note, "FATCOMP"));
  form->ABBANDONA();

  const uint32_t ddt = Doc("BVD", {});
  auto second = Open(ddt);
  PrintDocument(*second, Choice(kActionQuality, true), Env());
  EXPECT_EQ(Stored(ddt, "ST2"), "");
  EXPECT_TRUE(second->State().LMODIFICABILE());
}

// A closed document never issued is printed without saving; an issued and
// closed one is saved first by an operator who is not the administrator.
TEST_F(DocPrintTest, ClosedDocumentsAndTheSaveBeforeThePrint) {
  struct Case {
    const char* rights;
    const char* st2;
    bool saved;
  };
  for (const Case& c : {Case{"Z", "", false}, Case{"A", "", false}, Case{"Z", "P", false}, Case{"A", "P", true}}) {
    SCOPED_TRACE(std::string(c.rights) + " st2 '" + c.st2 + "'");
    shell::Glob().rightsLetter = c.rights;
    const uint32_t recno = Doc("BVD", {{"ST2", T(c.st2)}}, "V");
    auto form = Open(recno);
    form->State().ctl.CNOTE = "NOTA NUOVA";
    GIORMAG& lines = form->Lines();
    ASSERT_TRUE(lines.GoTop());
    const uint32_t at = lines.RecNo();
    PrintDocument(*form, Choice(kActionQuality, true), Env());
    EXPECT_EQ(Stored(recno, "NOTE") == "NOTA NUOVA", c.saved);
    // The rows keep their place and the document's scope across the print.
    EXPECT_EQ(lines.RecNo(), at);
    int visible = 0;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) ++visible;
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(calls_.size(), 1u);
    calls_.clear();
    form->ABBANDONA();
  }
}

// An issued invoice printed again keeps what it was issued with: a later
// change of its customer's VAT regime or e-invoice conditions neither
// re-prices its rows nor rewrites its header, and nothing is asked.
TEST_F(DocPrintTest, PrintingAnIssuedInvoiceAgainNeverRepricesOrRewritesIt) {
  Add("ANAGRAFI", {{"NOME", T("CAMBIATO SRL")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"SPAY", T("S")},
                   {"FATEL", N(3)}});
  if (!item_) item_ = AddItem("1", 20, 40);
  const uint32_t recno = AddDocument("BVF", "CAMBIATO SRL", {{"1", 2, 50, "", "I", "X", 10}});
  {
    MOVIDOC m;
    m.GoTo(recno);
    ASSERT_TRUE(m.RLock());
    m.IMPORTO(100);
    m.IVA(10);
    m.CODIVA("");
    m.ST2("P");
    m.TONOME("SEDE");
    ASSERT_TRUE(m.Commit());
    m.Unlock();
  }
  auto form = Open(recno);
  PrintDocument(*form, Choice(kActionPrint, false), Env());
  form->ABBANDONA();
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Stored(recno, "CODIVA"), "");
  EXPECT_EQ(Stored(recno, "SPAY"), "");
  {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    EXPECT_DOUBLE_EQ(m.IVA(), 10);
  }
  GIORMAG lines({}, true, true);
  ASSERT_TRUE(lines.SelectDocument("BVF", Stored(recno, "NUMPROT")));
  EXPECT_EQ(lines.ALI_IVA(), 10);
}

// A refused save is shown and skips the print; the exchange export still runs.
TEST_F(DocPrintTest, ARefusedSaveSkipsThePrintNotTheExport) {
  Add("ANAGRAFI", {{"NOME", T("SCAMBIO SRL")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"T4", T("X")}});
  const uint32_t recno = Doc("BVD", {{"NOME", T("SCAMBIO SRL")}, {"FATEL", N(99)}});
  auto form = Open(recno);
  form->State().ctl.CCBNOME.clear();
  PrintDocument(*form, Choice(kActionPrint, true), Env());
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Inserire il Cliente"});
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Stored(recno, "ST2"), "");
  EXPECT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_EQ(form->State().AALLEGATI.size(), 1u);
}

// A header held by another operator: the issue says so, nothing is marked,
// nothing printed.
TEST_F(DocPrintTest, AHeaderInUseIsNeitherMarkedNorPrinted) {
  const uint32_t recno = Doc("BVD", {}, "V");
  MOVIDOC other;
  other.GoTo(recno);
  ASSERT_TRUE(other.RLock());
  auto form = Open(recno);
  sink_.Clear();
  PrintDocument(*form, Choice(kActionPrint, true), Env());
  other.Unlock();
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].rfind("Il movimento è aperto da un altro ", 0), 0u)
      << sink_.Texts(Event::Warning)[0];
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Stored(recno, "ST2"), "");
}

// A document of the exchange channel gets its WUX file, whole, under a name
// its destination cannot turn into a path; attached and shown in the combo.
TEST_F(DocPrintTest, TheExchangeFileHoldsTheDocumentAndIsAttached) {
  Add("ANAGRAFI", {{"NOME", T("SCAMBIO SRL")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"T4", T("X")}});
  const uint32_t recno = Doc("BVF", {{"NOME", T("SCAMBIO SRL")}, {"TONOME", T("../SEDE 2")}});
  auto form = Open(recno);
  form->State().ctl.CCBDEST = "../SEDE 2";
  PrintDocument(*form, Choice(kActionPrint, true), Env());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].fatel, 99);

  const std::string name = "wuxexp___SEDE_2" + rt::DTOS(shell::DEMODAY()) + "4321.txt";
  const std::string path = exportFolder_ + name;
  ASSERT_TRUE(fs::exists(path)) << path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> records;
  for (std::string line; std::getline(text, line);) records.push_back(line);
  ASSERT_GE(records.size(), 4u);
  // The document's record and its row with its quantity and price.
  const auto has = [&](const std::string& start, const std::string& inside) {
    return std::any_of(records.begin(), records.end(), [&](const std::string& r) {
      return r.rfind(start, 0) == 0 && r.find(inside) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("M00;", ";SCAMBIO SRL;")) << text.str();
  EXPECT_TRUE(has("D00;", ";ARTICOLO 1;;;0.0000;1;2.000;50.00000;")) << text.str();
  EXPECT_EQ(records[0].back(), '\r');

  EXPECT_TRUE(fs::exists(shell::Glob().yearFolder + "doc/" + name));
  const std::string numprot = Stored(recno, "NUMPROT");
  const auto listed = FILEALLE("P" + rt::PadL(numprot, 12));
  EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end());
  EXPECT_EQ(form->State().AALLEGATI, (std::vector<std::string>{"stampa.pdf", name}));
  EXPECT_EQ(form->State().ctl.CBALLE, "stampa.pdf");
  EXPECT_EQ(sink_.Texts(Event::Information),
            std::vector<std::string>{"Il documento è stato esportato correttamente\rnel file: " + path});
}

TEST_F(DocPrintTest, NoExportFolderNoSuccess) {
  Add("ANAGRAFI", {{"NOME", T("SCAMBIO SRL")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"T4", T("X")}});
  for (const std::string& folder : {std::string(), folders_.data + "missing"}) {
    SCOPED_TRACE("'" + folder + "'");
    sink_.Clear();
    shell::Glob().settings.expDat = folder;
    const uint32_t recno = Doc("BVF", {{"NOME", T("SCAMBIO SRL")}});
    auto form = Open(recno);
    PrintDocument(*form, Choice(kActionPrint, true), Env());
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Impossibile creare il file di esportazione !"});
    EXPECT_TRUE(sink_.Texts(Event::Information).empty());
    EXPECT_EQ(form->State().AALLEGATI, std::vector<std::string>{"stampa.pdf"});
    form->ABBANDONA();
  }
  EXPECT_TRUE(fs::is_empty(exportFolder_));
}

// Labels never reach the document printer; without a label printer the user
// is told they are not available yet.
TEST_F(DocPrintTest, LabelsAreNotAvailableYet) {
  struct Case {
    const char* causale;
    int ntlab;
    const char* warning;
  };
  const Case cases[] = {
      {"BAD", 0, "La stampa delle etichette non è ancora disponibile."},
      {"BAF", 9, "La stampa delle etichette non è ancora disponibile."},  // a purchase invoice: always labels
      {"RAC", 1, "La stampa delle etichette non è ancora disponibile."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.causale) + " " + std::to_string(c.ntlab));
    sink_.Clear();
    const uint32_t recno = Doc(c.causale, {{"DCAUSAL", T("CARICO")}});
    auto form = Open(recno);
    ActionChoice choice = Choice(kActionPrint, true);
    choice.NTLAB = c.ntlab;
    PrintDocument(*form, choice, Env());
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{c.warning});
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Stored(recno, "ST2"), "");
    form->ABBANDONA();
  }
}

// The data-exchange choice of another movement writes the movement's WUX
// file into the export folder and sends it; without the upload the user is
// told where the file stays. Nothing is issued or printed.
TEST_F(DocPrintTest, AnotherMovementIsSentToTheDataExchange) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    sink_.Clear();
    std::vector<std::string> sent;
    exchange::SetExchangeUpload(installed ? exchange::ExchangeUpload([&](const std::string& folder,
                                                                         const std::string& file) {
      sent.push_back(folder + file);
      return true;
    })
                                          : exchange::ExchangeUpload());
    const uint32_t recno = Doc("RAC", {{"DCAUSAL", T("CARICO")}});
    auto form = Open(recno);
    ActionChoice choice = Choice(kActionPrint, true);
    choice.NTLAB = 9;
    PrintDocument(*form, choice, Env());
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(exportFolder_)) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_FALSE(first.empty());
    if (installed) {
      EXPECT_EQ(sent, files);
      EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
    } else {
      EXPECT_EQ(sink_.Texts(Event::Warning),
                std::vector<std::string>{"Il file non è stato inviato al sistema di scambio dati:\rè rimasto in " +
                                         files[0]});
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Stored(recno, "ST2"), "");
    form->ABBANDONA();
    fs::remove(files[0]);
  }
  exchange::SetExchangeUpload({});
}

// With a label printer: one job of 65 entries at most, from entry 1, 66 ...
TEST_F(DocPrintTest, LabelJobsOf65) {
  for (const auto& [pieces, starts] : {std::pair{65, std::vector<int>{1}}, std::pair{66, std::vector<int>{1, 66}}}) {
    SCOPED_TRACE(pieces);
    AddItem("9", 100, 100);
    const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"9", static_cast<double>(pieces), 1}});
    auto form = Open(recno);
    std::vector<int> got;
    size_t entries = 0;
    DocPrintEnv env = Env();
    env.labels = [&](const std::string& job, const std::string& printer, const std::vector<LabelRecord>& e, int type,
                     int start) {
      EXPECT_EQ(job, "Labels4321");
      EXPECT_EQ(printer, "Etichette");
      EXPECT_EQ(type, 1);
      entries = e.size();
      got.push_back(start);
    };
    ActionChoice choice = Choice(kActionPrint, true);
    choice.NTLAB = 1;
    choice.CPRINTER = "Etichette";
    PrintDocument(*form, choice, env);
    EXPECT_EQ(got, starts);
    EXPECT_EQ(entries, static_cast<size_t>(pieces));
    EXPECT_TRUE(calls_.empty());
    form->ABBANDONA();
  }
}

// The window: "Gestione documento" prints the DDT and leaves the form open,
// read-only, with only the way out.
TEST_F(DocPrintTest, TheWindowAfterTheDdtIsPrinted) {
  const uint32_t recno = Doc("BVD", {});
  ActionChoice choice = Choice(kActionPrint, true);
  SetFormCommand("GESTIONE", [&](MOVIFORM& window) {
    DocManEnv env;
    env.dialogs = [&](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
    env.print = [this](MoviformLogic& f, const ActionChoice& c) { PrintDocument(f, c, Env()); };
    GESTIONE(window.Logic(), env);
  });
  QPointer<MOVIFORM> form = EDITFORM(nullptr, Params("V", "D", recno));
  ASSERT_TRUE(form);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  EXPECT_TRUE(form->Button("AGGIUNGI")->isEnabled());
  QTest::mouseClick(form->Button("GESTIONE"), Qt::LeftButton);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  SetFormCommand("GESTIONE", {});
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(Stored(recno, "ST2"), "P");
  for (const char* b : {"AGGIUNGI", "RIMUOVI", "FUORIMAG", "SALVA"}) EXPECT_FALSE(form->Button(b)->isEnabled()) << b;
  EXPECT_TRUE(form->Button("ABBANDONA")->isEnabled());
  const QModelIndex cell = form->Grid()->model()->index(0, MovidetailModel::kDescriz);
  EXPECT_FALSE(form->Grid()->model()->flags(cell) & Qt::ItemIsEditable);
  // The way out still closes it.
  QTest::mouseClick(form->Button("ABBANDONA"), Qt::LeftButton);
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form closed"));
  EXPECT_TRUE(form.isNull() || !form->isVisible());
}

// The grid's repaint runs inside any loop over the form's rows (the print
// and the save let window events through): painting a cell reads its line
// and must leave the rows where that loop stands.
TEST_F(DocPrintTest, PaintingTheGridNeverMovesTheRowsALoopWalks) {
  if (!item_) item_ = AddItem("1", 20, 40);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}, {"1", 2, 20}, {"", 1, 30, "", "P"}});
  auto form = Open(recno);
  MovidetailModel grid(*form);
  grid.Reload();
  ASSERT_EQ(grid.rowCount(), 3);
  GIORMAG& lines = form->Lines();
  std::vector<uint32_t> walked;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    walked.push_back(lines.RecNo());
    for (int row = 0; row < grid.rowCount(); ++row) {
      for (int column = 0; column < MovidetailModel::kColumns; ++column) grid.data(grid.index(row, column), Qt::DisplayRole);
    }
  }
  EXPECT_EQ(walked, (std::vector<uint32_t>{grid.RecnoAt(0), grid.RecnoAt(1), grid.RecnoAt(2)}));
  form->ABBANDONA();
}

// The grid shows a quantity with the settings' decimals, three included,
// and never fewer than the stored quantity carries; a row's amount keeps the
// decimals the document was stored with.
TEST_F(DocPrintTest, GridShowsQuantitiesWithTheirDecimals) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"", 1.235, 10, "", "P"}, {"", 2, 10, "", "P"}});
  shell::Glob().settings.quantityDecimals = 3;
  auto form = Open(recno);
  MovidetailModel grid(*form);
  grid.Reload();
  ASSERT_EQ(grid.rowCount(), 2);
  auto shown = [&](int row) { return grid.index(row, MovidetailModel::kQta).data().toString().trimmed().toStdString(); };
  struct Case {
    int decimals;
    const char* first;
    const char* second;
  };
  for (const Case& c : {Case{3, "1,235", "2,000"}, Case{2, "1,235", "2,00"}, Case{0, "1,235", "2"}}) {
    shell::Glob().settings.quantityDecimals = c.decimals;
    EXPECT_EQ(shown(0), c.first) << c.decimals;
    EXPECT_EQ(shown(1), c.second) << c.decimals;
  }
  EXPECT_EQ(grid.index(0, MovidetailModel::kImponibile).data().toString().trimmed().toStdString(), "12,35");
  shell::Glob().settings.quantityDecimals = 3;
  form->ABBANDONA();
}

TEST(CopiesText, EmptyOrZeroIsOne) {
  EXPECT_EQ(CopiesText(""), "1");
  EXPECT_EQ(CopiesText(" 0"), "1");
  EXPECT_EQ(CopiesText("-2"), "1");
  EXPECT_EQ(CopiesText(" 3 "), "3");
}

}  // namespace
}  // namespace documents::form
