// The document printer end to end: work tables filled, the library draws,
// files land in the program folder and the attachments, nothing is left or
// attached after a failed drawing, and the e-invoice steps.
#include "documents/print/prdoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/globals.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/print_test_support.h"
#include "documents/print/work_tables.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "pricing/sconto.h"
#include "records/allegati.h"

namespace documents {
namespace {

namespace fs = std::filesystem;
using testsupport::N;
using testsupport::T;
using Event = rt::RecordingSink::Event;

// Runs a shell command and returns what it wrote to standard output. `status` takes the value
// pclose gives, 0 for a command that ended well; when the pipe cannot be opened it is left
// untouched, which is why callers start it at -1.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int rc = ::pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

// Runs PRDOC on documents stored in a temporary year and looks at what it leaves: files,
// attachments, sink entries and the values handed to the e-invoice writers. The writers are set
// through a free function and outlive a test, while the lambdas given here capture a test's locals
// by reference, so they are cleared on both sides of every test.
class PrdocTest : public testsupport::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    SetEInvoiceWriters({}, {});
  }
  void TearDown() override {
    SetEInvoiceWriters({}, {});
    PrintTest::TearDown();
  }
  // Stores a header and one line of 2 x 50 at 22 %: taxable 100, VAT 22, total 122. `more` goes
  // into the header after the defaults, so it can replace them; the line stays the same.
  uint32_t Invoice(const char* protocol, const char* causale, const char* number, testsupport::Fields more = {}) {
    const uint32_t recno = AddDoc(protocol, causale, number, more);
    // The causale picks the line's field that holds the protocol: BVN goes to NPROT, BVD to DPROT,
    // anything else to FPROT.
    const char* chain = std::string(causale) == "BVN" ? "NPROT" : std::string(causale) == "BVD" ? "DPROT" : "FPROT";
    AddDocLine(chain, protocol,
               {{"CODICE", T("ART1")}, {"DESCRIZ", T("Lastra float")}, {"QTA", N(2)}, {"LISTUFF", N(50)},
                {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}, {"TIPO", T("I")}, {"UNITA", T("MQ")}});
    return recno;
  }
  // Prints with headers opened for this call and keeps the documents in `docs_`, so a test can
  // read what PRDOC filled in. Just `recno` is given and `fatel` stays 0: the e-invoice tests rest
  // on the FATEL stored in the header.
  std::vector<std::string> Print(std::vector<uint32_t> recnos, PrintOptions o) {
    MOVIDOC headers;
    docs_.clear();
    for (uint32_t r : recnos) docs_.push_back({r});
    return PRDOC(docs_, headers, o);
  }
  // The PDF's text with its layout kept. Errors are discarded, so a file that cannot be read gives
  // an empty text and the searches in it fail. The path is put in single quotes and must not
  // contain one.
  std::string Text(const std::string& file) { return Shell("pdftotext -layout -enc UTF-8 '" + file + "' - 2>/dev/null"); }

  std::vector<PrintDoc> docs_;
};

TEST_F(PrdocTest, InvoiceIsDrawnCopiedAndAttached) {
  const uint32_t inv = Invoice("11", "BVF", "15");
  const auto attached = Print({inv}, {.kind = "1", .mode = 0});
  // The number is shown as 15/2024; in the file name the slash becomes an underscore.
  const std::string pdf = folders_.program + "fattura15_2024.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << sink_.Entries().size();
  int status = -1;
  Shell("qpdf --check '" + pdf + "' >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
  const std::string text = Text(pdf);
  EXPECT_NE(text.find("15/2024"), std::string::npos) << text;
  EXPECT_NE(text.find("Lastra float"), std::string::npos);
  // 2 x 50 = 100 plus 22 % makes the 122,00 looked for, written with a decimal comma.
  EXPECT_NE(text.find("122,00"), std::string::npos);
  EXPECT_TRUE(fs::exists(folders_.year + "doc/fattura15_2024.pdf"));
  EXPECT_EQ(attached, std::vector<std::string>{"fattura15_2024.pdf"});
  // Attachments are looked up under "P" followed by the document's protocol key, and are listed by
  // bare file name without the folder.
  EXPECT_EQ(FILEALLE("P" + ProtocolKey("11")), std::vector<std::string>{"fattura15_2024.pdf"});
  EXPECT_TRUE(sink_.Texts(Event::Viewer).empty());
  EXPECT_EQ(docs_[0].fill.kind, "1");
  EXPECT_EQ(docs_[0].numprot, ProtocolKey("11"));
  // Printed again: the attachment is not registered twice.
  Print({inv}, {.kind = "1", .mode = 0});
  EXPECT_EQ(FILEALLE("P" + ProtocolKey("11")).size(), 1u);
}

// The e-invoice states the same payment schedule whoever prints it (the
// form or the list's reprint hand nothing): the invoice's own instalments on
// what falls due, without the VAT under split payment; a credit note none.
TEST_F(PrdocTest, EInvoicePaymentScheduleIsTheStoredDocumentsWhoeverPrints) {
  // A term with one instalment at 30 days, so an invoice that uses it must yield exactly one due
  // date.
  Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("R30")}, {"PAGAMENTO", T("RIBA 30 GG")}, {"S01", T("30")}});
  std::vector<std::vector<tables::Instalment>> seen;
  SetEInvoiceWriters([&](const EInvoiceInfo&, S_FATT&, S_FATT_C&, S_IVA_F&, const std::string&,
                         const std::vector<tables::Instalment>& instalments) {
    seen.push_back(instalments);
    return std::string();
  },
                     {});
  // A causale, its split payment flag and the amounts expected. The total of 122 less 10 % gives
  // 109.80; under split payment the VAT is left out and 100 less 10 % gives 90.00; the credit note
  // expects an empty schedule.
  struct Case {
    const char* causale;
    const char* spay;
    std::vector<double> amounts;
  };
  // One row of 2 x 50 at 22 %, less 10 %.
  const Case cases[] = {{"BVF", "", {109.80}}, {"BVF", "S", {90.00}}, {"BVN", "", {}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.causale) + " spay '" + c.spay + "'");
    // Protocols 71, 72 and 73, one for each case, keep the lines of one document out of the next.
    const std::string prot = std::to_string(70 + ++n);
    const uint32_t recno = Invoice(prot.c_str(), c.causale, prot.c_str(),
                                   {{"FATEL", N(3)}, {"COD_PAG", T("R30")}, {"SPAY", T(c.spay)},
                                    {"IMPORTO", N(100)}, {"IVA", N(22)}, {"SCONTO", N(10)}});
    seen.clear();
    Print({recno}, {.kind = "", .mode = 0});
    // The second print goes the form's way, with the number question answered as cancelled. The
    // writer is still expected to run, so `seen` must hold two schedules, one for each print.
    Print({recno}, {.kind = "", .fromForm = true, .askProgressive = [](auto&&...) { return std::nullopt; },
                    .mode = 0});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), c.amounts.size());
    // The size check above does not stop the test, so the loop is bounded by both lists and cannot
    // read past the shorter one.
    for (size_t i = 0; i < seen[0].size() && i < c.amounts.size(); ++i) {
      EXPECT_DOUBLE_EQ(rt::Round(seen[0][i].amount, 2), c.amounts[i]);
      // The document is dated 10 March 2024, so its 30 days end on 9 April.
      EXPECT_EQ(seen[0][i].due, rt::Date::FromYmd(2024, 3, 10).AddDays(30));
    }
    ASSERT_EQ(seen[1].size(), seen[0].size());
    for (size_t i = 0; i < seen[0].size(); ++i) EXPECT_EQ(seen[1][i].amount, seen[0][i].amount);
  }
}

// A transmission number names one file for good: printed again unchanged
// the same file is kept; changed, the kept file stays and the user is told
// to give the invoice a new number.
TEST_F(PrdocTest, ATransmissionNumberIsNeverReusedForOtherContent) {
  // This writer puts the taxable amount into the file, so a changed line changes the content while
  // the name stays tied to the transmission number: "    7" is trimmed and gives
  // IT01234567890_7.xml.
  SetEInvoiceWriters([this](const EInvoiceInfo& i, S_FATT& h, S_FATT_C&, S_IVA_F&, const std::string&,
                            const std::vector<tables::Instalment>&) {
    // The work table has to be placed on its first record before the amount is read from it.
    h.GoTop();
    const std::string path = folders_.program + "IT01234567890_" + rt::AllTrim(i.nprogpa) + ".xml";
    std::ofstream(path) << "importo " << h.IMPORTO_S();
    return path;
  },
                     {});
  const uint32_t inv = Invoice("81", "BVF", "81", {{"FATEL", N(3)}, {"NPROGPA", T("    7")}});
  const std::string kept = folders_.year + "doc/IT01234567890_7.xml";
  // Reads the first line of a file; a missing file gives an empty text, which matches none of the
  // expected contents.
  const auto contents = [](const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
  };
  Print({inv}, {.kind = "1", .mode = 0});
  ASSERT_EQ(contents(kept), "importo 100");
  Print({inv}, {.kind = "1", .mode = 0});
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  // One more line of 1 x 5 raises the taxable amount from 100 to 105. The third print therefore
  // produces other content under the number 7, which the kept file already has.
  AddDocLine("FPROT", "81", {{"CODICE", T("ART2")}, {"DESCRIZ", T("Altro")}, {"QTA", N(1)}, {"LISTUFF", N(5)},
                             {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}, {"TIPO", T("I")}});
  Print({inv}, {.kind = "1", .mode = 0});
  EXPECT_EQ(contents(kept), "importo 100");
  // The file just written must be gone from the program folder too, so that no second version of
  // number 7 is left lying beside the kept one.
  EXPECT_FALSE(fs::exists(folders_.program + "IT01234567890_7.xml"));
  const auto errors = sink_.Texts(Event::Error);
  // The sink was not cleared between the prints, so this single error is the count over all three:
  // the unchanged reprint added none.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("progressivo di invio 7"), std::string::npos) << errors[0];
}

TEST_F(PrdocTest, BatchDerivesEachDocumentsKind) {
  const uint32_t inv = Invoice("21", "BVF", "16");
  const uint32_t nc = Invoice("22", "BVN", "3");
  // No kind is given here, so the causale of each document has to decide: BVF gives the "fattura"
  // prefix, BVN the "nc" prefix and kind "3".
  Print({inv, nc}, {.mode = 0});
  ASSERT_TRUE(fs::exists(folders_.program + "fattura16_2024.pdf"));
  ASSERT_TRUE(fs::exists(folders_.program + "nc3_2024.pdf"));
  EXPECT_NE(Text(folders_.program + "nc3_2024.pdf").find("Nota di Credito"), std::string::npos);
  EXPECT_EQ(docs_[1].fill.kind, "3");
}

TEST_F(PrdocTest, TypedNumberNeverLeavesTheProgramFolderAndModeFourOnlyOpens) {
  // The six characters of "../../" and the space each become an underscore, so "../../x 1" ends up
  // as "______x_1" after the "ddt" prefix and no part of it can act as a folder.
  const uint32_t ddt = Invoice("31", "BVD", "../../x 1");
  const auto attached = Print({ddt}, {.kind = "6", .mode = 4});
  // Mode 4 opens the PDF without registering it: the viewer gets the path, while the returned list
  // and the document's attachments stay empty.
  EXPECT_TRUE(attached.empty());
  ASSERT_EQ(docs_.size(), 1u);
  const fs::path pdf(docs_[0].pdfFile);
  EXPECT_EQ(pdf.parent_path().string() + "/", folders_.program);
  EXPECT_EQ(pdf.filename().string(), "ddt______x_1.pdf");
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_EQ(sink_.Texts(Event::Viewer), std::vector<std::string>{pdf.string()});
  EXPECT_TRUE(FILEALLE("P" + ProtocolKey("31")).empty());
}

TEST_F(PrdocTest, FailedDrawingLeavesAttachesAndOpensNothing) {
  const uint32_t inv = Invoice("41", "BVF", "18");
  const std::string pdf = folders_.program + "fattura18_2024.pdf";
  // An older PDF under the same name is put there first. It must be gone afterwards, or a user
  // could take it for the result of the print that failed.
  std::ofstream(pdf) << "%PDF-1.3 older";
  // A logo file that holds no picture is what makes the library's drawing fail.
  std::ofstream(folders_.program + "tlogo.jpg") << "no picture";
  const auto attached = Print({inv}, {.kind = "1", .mode = 2});
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(attached.empty());
  EXPECT_TRUE(FILEALLE("P" + ProtocolKey("41")).empty());
  EXPECT_TRUE(sink_.Texts(Event::Viewer).empty());
  const auto& entries = sink_.Entries();
  ASSERT_FALSE(entries.empty());
  // The failure must be the last thing reported, so nothing may follow it in the sink. The search
  // from position 0 that returns 0 checks that the text begins with the library's prefix.
  EXPECT_EQ(entries.back().event, Event::Error);
  EXPECT_EQ(entries.back().title, "PDF Error");
  EXPECT_EQ(entries.back().text.rfind("MDPDF error: ", 0), 0u);
}

TEST_F(PrdocTest, EInvoiceFromTheFormStoresTheProgressiveAndAttachesTheXml) {
  const uint32_t inv = Invoice("51", "BVF", "19", {{"FATEL", N(3)}});
  std::string kindSeen, progressiveSeen;
  // The writer records the kind and number it is handed and checks the work table's header. Its
  // file name is fixed and does not follow the number, so the name says nothing about the
  // progressive; `progressiveSeen` does.
  SetEInvoiceWriters(
      [&](const EInvoiceInfo& info, S_FATT& h, S_FATT_C&, S_IVA_F&, const std::string& kind,
          const std::vector<tables::Instalment>&) {
        kindSeen = kind;
        progressiveSeen = info.nprogpa;
        EXPECT_EQ(info.docType, "TD01");
        EXPECT_EQ(rt::RTrim(h.NUMDOC()), "19/2024");
        const std::string file = folders_.program + "IT01234567890_00042.xml";
        std::ofstream(file) << "<xml/>";
        return file;
      },
      {});
  std::vector<std::string> asked;
  PrintOptions o{.kind = "1", .fromForm = true, .mode = 0};
  // Answers the number question in place of the dialog, already in the stored form of five
  // characters, and notes what was asked. One entry in `asked` proves that the question came once.
  o.askProgressive = [&](const std::string& nprogpa, const std::string& numdoc, const std::string&,
                         const std::string&) -> std::optional<std::string> {
    asked.push_back(rt::AllTrim(numdoc) + "|" + nprogpa);
    return std::string("   42");
  };
  const auto attached = Print({inv}, o);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(progressiveSeen, "   42");
  EXPECT_EQ(kindSeen, "1");
  // The record is read again through newly opened headers, so the check sees the number as stored
  // and not a value held by the print.
  MOVIDOC docs({}, true, true);
  docs.GoTo(inv);
  EXPECT_EQ(docs.NPROGPA(), "   42");
  // The order matters: the XML is attached before the PDF.
  EXPECT_EQ(attached, (std::vector<std::string>{"IT01234567890_00042.xml", "fattura19_2024.pdf"}));
  EXPECT_TRUE(fs::exists(folders_.year + "doc/IT01234567890_00042.xml"));
  // The file written is named with its folder.
  EXPECT_EQ(sink_.Texts(Event::Information),
            std::vector<std::string>{"La fattura elettronica del documento 19 è stata scritta\rnel file: " +
                                     folders_.program + "IT01234567890_00042.xml"});

  // Without a writer the user is told and the PDF still comes.
  SetEInvoiceWriters({}, {});
  sink_.Clear();
  // The question belongs to the form's call; with `fromForm` off this print goes ahead without it.
  // The sink was cleared just before, so the one warning counted below comes from this print.
  o.fromForm = false;
  Print({inv}, o);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_TRUE(fs::exists(folders_.program + "fattura19_2024.pdf"));
}

// The FilConad file of channel 5 goes into the export folder and is attached;
// with no export folder set it is refused, never written into the folder the
// program was started from.
TEST_F(PrdocTest, FilConadFileNeedsTheExportFolder) {
  const uint32_t inv = Invoice("71", "BVF", "23", {{"FATEL", N(5)}});
  std::vector<std::string> paths;
  SetEInvoiceWriters({}, [&](const std::string& path, S_FATT&, S_FATT_C&, S_IVA_F&) {
    paths.push_back(path);
    std::ofstream(path) << "FC";
    return true;
  });
  const PrintOptions o{.kind = "1", .mode = 0};
  // First round: no export folder is set, so the writer must not even be called.
  shell::Glob().settings.expDat = "";
  const fs::path started = fs::current_path();
  // The current folder is moved into the test's own for the time of the print, so a file written
  // under a relative path would land there, and is put back before the checks.
  fs::current_path(folders_.program);
  Print({inv}, o);
  fs::current_path(started);
  EXPECT_TRUE(paths.empty());
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La cartella di esportazione non è impostata (Preferenze) !\r"
                                     "Impossibile creare il file di esportazione !"});

  const std::string exportFolder = folders_.program + "export/";
  fs::create_directories(exportFolder);
  shell::Glob().settings.expDat = exportFolder;
  sink_.Clear();
  const auto attached = Print({inv}, o);
  ASSERT_EQ(paths.size(), 1u);
  // The name must begin with the export folder followed by "wuxfc"; the rest of it is left open,
  // and the name is taken from the path for the checks that follow.
  EXPECT_EQ(paths[0].rfind(exportFolder + "wuxfc", 0), 0u) << paths[0];
  const std::string name = fs::path(paths[0]).filename().string();
  EXPECT_TRUE(fs::exists(folders_.year + "doc/" + name));
  EXPECT_NE(std::find(attached.begin(), attached.end(), name), attached.end());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
}

}  // namespace
}  // namespace documents

#include "einvoice/fattxml.h"
#include "platform/testing/tempdir.h"

namespace documents {
namespace {

// The document printer with the e-invoice subsystem's own writer: the XML it
// writes from the work tables passes the schema.
TEST_F(PrdocTest, WorkTablesMakeAValidEInvoice) {
  // The seller's data the XML is built from; the company name and VAT number come from the
  // fixture.
  shell::Globals& g = shell::Glob();
  g.settings.cfu = "01234567890";
  g.settings.reFisc = "RF01";
  g.settings.via = "Via Roma 1";
  g.settings.cap = "20100";
  g.settings.citta = "Milano";
  g.settings.prov = "MI";
  std::string written;
  SetEInvoiceWriters(
      [&](const EInvoiceInfo& i, S_FATT& h, S_FATT_C& r, S_IVA_F& v, const std::string&,
          const std::vector<tables::Instalment>& instalments) -> std::string {
        // The values are matched to the members of EInvoiceData by position, so their order here
        // has to follow that type's declaration.
        const einvoice::EInvoiceData data{i.nprogpa, i.codpa, i.referenceGroups, i.notes,
                                          i.fatel,   i.pec,   i.docType,         i.stampDuty};
        // FATTXML gives a bare file name, while the printer expects a full path, so the folder is
        // put in front. An empty name stays empty: with the folder added it would look like a
        // written file.
        const std::string name = einvoice::FATTXML(data, h, r, v, instalments);
        written = name;
        return name.empty() ? std::string() : folders_.program + name;
      },
      {});
  const uint32_t inv = Invoice("61", "BVF", "21",
                               {{"FATEL", N(3)}, {"NPROGPA", T("    9")}, {"CODPA", T("ABC1234")},
                                {"IMPORTO", N(100)}, {"IVA", N(22)}});
  const auto attached = Print({inv}, {.kind = "1", .mode = 0});
  ASSERT_FALSE(written.empty()) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  const std::string xml = folders_.program + written;
  int status = -1;
  // Errors are sent to the same output as the report, so when the schema check fails the reasons
  // are shown with the assertion.
  const std::string report = Shell("xmllint --noout --schema '" + testing_support::FixturesDir() +
                                       "fatturapa/fatturapa-1.2.1.xsd' '" + xml +
                                   "' 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(attached.front(), written);
}

// A credit note made from an invoice names it in its e-invoice, with the
// number and date the invoice's own file gives; one typed by hand names none.
TEST_F(PrdocTest, ACreditNoteNamesTheInvoiceItCorrects) {
  std::vector<std::vector<LinkedInvoiceInfo>> linked;
  // The writer just collects the linked invoices and returns no file, so this print has no XML to
  // attach.
  SetEInvoiceWriters([&](const EInvoiceInfo& i, S_FATT&, S_FATT_C&, S_IVA_F&, const std::string&,
                         const std::vector<tables::Instalment>&) -> std::string {
    linked.push_back(i.linkedInvoices);
    return {};
  },
                     {});
  Invoice("61", "BVF", "21", {{"FATEL", N(3)}, {"SEZ", T("P")}, {"DATADOC", db::Value(rt::Date::FromYmd(2024, 2, 5))}});
  const uint32_t note = Invoice("62", "BVN", "4", {{"FATEL", N(3)}});
  // RIFORD holds the protocol key of invoice 61, and that is what ties the note to it. The note's
  // first line, added by Invoice, carries no such reference, as does the note typed by hand.
  AddDocLine("NPROT", "62", {{"DESCRIZ", T("Reso")}, {"QTA", N(1)}, {"LISTUFF", N(50)}, {"COD_IVA", T("22")},
                             {"ALI_IVA", N(22)}, {"TIPO", T("I")}, {"RIFORD", T(ProtocolKey("61"))}});
  const uint32_t typed = Invoice("63", "BVN", "5", {{"FATEL", N(3)}});
  Print({note, typed}, {.kind = "1", .mode = 0});
  ASSERT_EQ(linked.size(), 2u);
  ASSERT_EQ(linked[0].size(), 1u);
  // Number 21 with section P and the year gives "21-P/2024"; the date is the invoice's own 5
  // February, not the note's 10 March.
  EXPECT_EQ(linked[0][0].number, "21-P/2024");  // as the invoice's own file numbers it
  EXPECT_EQ(linked[0][0].date, rt::Date::FromYmd(2024, 2, 5));
  EXPECT_TRUE(linked[1].empty());
}

// A document stored with prices of two decimals and quantities of three
// prints the figures it was stored with after the settings change to five
// and two: 100 x 10,00 less 33,33 % stays 667,00 (not 666,70) and 1,235
// stays 1,235 at 12,35 (not 1,24 at 12,40), in the work tables, the PDF
// and the payment schedule.
TEST_F(PrdocTest, StoredDocumentPrintsItsOwnFiguresAfterTheDecimalSettingsChange) {
  // The header holds the totals of the two lines: 667,00 + 12,35 = 679,35, and 22 % of that is
  // 149,457, rounded to 149,46.
  const uint32_t inv = AddDoc("61", "BVF", "21", {{"IMPORTO", N(679.35)}, {"IVA", N(149.46)}, {"FATEL", N(3)}});
  // 10,00 less 33,33 % is 6,667. Rounded to two decimals it is 6,67, and 100 of them make 667,00;
  // with five decimals kept it would be 666,70.
  for (const auto& [qty, discount] : {std::pair{100.0, "33,33"}, std::pair{1.235, ""}}) {
    AddDocLine("FPROT", "61",
               {{"DESCRIZ", T("Posa")}, {"QTA", N(qty)}, {"LISTUFF", N(10)}, {"SCONTO", T(discount)},
                {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}, {"TIPO", T("P")}, {"UNITA", T("NR")}});
  }
  // The settings change after the document was stored, so from here on a figure computed with the
  // current settings would differ from the stored one.
  shell::Glob().settings.twoDeci = false;
  shell::Glob().settings.quantityDecimals = 2;
  std::vector<std::pair<double, double>> rows;  // quantity, amount
  double taxable = 0;
  SetEInvoiceWriters(
      [&](const EInvoiceInfo&, S_FATT& h, S_FATT_C& r, S_IVA_F&, const std::string&,
          const std::vector<tables::Instalment>&) {
        for (r.GoTop(); !r.Eof(); r.Skip()) {
          rows.emplace_back(r.QTAPA(), r.COSTO_S());
          // Each row must also agree with itself: quantity times unit price, rounded to two
          // decimals, is the amount stated beside it.
          EXPECT_NEAR(pricing::RoundComputed(r.QTAPA() * r.PREZZPA(), 2), r.COSTO_S(), 1e-9);
        }
        h.GoTop();
        taxable = h.IMPORTO_S();
        return std::string();
      },
      {});
  Print({inv}, {.kind = "1", .mode = 0});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].second, 667);
  EXPECT_DOUBLE_EQ(rows[1].first, 1.235);
  EXPECT_DOUBLE_EQ(rows[1].second, 12.35);
  EXPECT_DOUBLE_EQ(taxable, 679.35);
  const std::string text = Text(folders_.program + "fattura21_2024.pdf");
  // The last figure is the document's total, 679,35 + 149,46 = 828,81.
  for (const char* shown : {"667,00", "1,235", "12,35", "679,35", "828,81"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing from\n" << text;
  }
  MOVIDOC headers;
  headers.GoTo(inv);
  // The same rule away from the print: grouping with the decimals stored for the document gives
  // 679,35 although the settings now differ. Both lines have code 22, hence one group.
  const std::vector<VatGroup> groups =
      RateGroups("BVF", headers.NUMPROT(), StoredDecimals(headers));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_DOUBLE_EQ(groups[0].taxable, 679.35);
}

}  // namespace
}  // namespace documents
