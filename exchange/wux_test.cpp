/*
 * Checks the exchange both ways, writing files from one company's tables and importing them into
 * another's. The fixture makes both within one process: Company switches the global folders and
 * settings, so the same test is first sender, then receiver. Most tests import the same bytes
 * twice, to show that nothing is stored again. Refused files are made by changing one piece of a
 * good one, and the last test covers the format's conversions without tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "data/table_folders.h"
#include "exchange/wux_format.h"
#include "exchange/wux_import.h"
#include "exchange/wux_writer.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace exchange {
namespace {

using Fields = std::vector<std::pair<std::string, db::Value>>;

// The tables made for each company. It includes all those that the importer opens for its record
// codes, so a new code with a table of its own needs an entry here.
constexpr std::initializer_list<const char*> kTables = {"MOVIDOC", "GIORMAG", "COPA", "ANAGRAFI", "ITEMS",   "IVA",
                                                        "PAGAMEN", "NPRO",    "VCORRISP", "TODO",   "GIACM"};

// Cuts the writer's bytes at "\r\n" and drops the line ends. The text must end with "\r\n", as the
// writer's does.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    out.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Rows, folders and settings belong to the company set last: after a second call to Company, Put,
// Count and ImportWux work on the new one, and the bytes written before are all that passes
// between the two.
class Wux : public documents::testsupport::YearTest {
 protected:
  // A company of its own: folders, tables, counters, identity.
  void Company(const std::string& name) {
    const std::string base = root_.file(name + "/");
    // The empty name makes the company's own folder, before those inside it.
    for (const char* sub : {"", "data", "prog", "2024"}) std::filesystem::create_directories(base + sub);
    folders_ = {base + "data/", base + "prog/", base + "2024/"};
    // From here on OpenTable opens the tables of this company.
    data::SetTableFolders(folders_);
    data::testsupport::MakeTables(folders_, kTables);
    // The settings must agree with the folders just set. The company name also decides whether a
    // file counts as the company's own, and the year which sales are taken.
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().programFolder = folders_.program;
    shell::Glob().yearFolder = folders_.year;
    shell::Glob().workingYear = "2024";
    shell::Glob().companyName = name;
    MakeCounters(7);
  }
  // Adds one row to a table of the current company. A failed ASSERT leaves only this method, so
  // the test goes on and shows the missing row later.
  void Put(const char* symbol, const Fields& fields) {
    auto t = data::OpenTable(symbol);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [name, value] : fields) ASSERT_TRUE(t->FieldPut(name, value)) << symbol << " " << name;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // A sales invoice of ALFA to BETA with two lines, and what it refers to.
  std::string SaleBytes() {
    // Leaves the sender as the current company; a test that imports must call Company again, or
    // the file is refused as its own.
    Company("ALFA SRL");
    Put("IVA", {{"COD_IVA", std::string("22")}, {"ALIQUOTA", 22.0}, {"DESCRIZ", std::string("Aliquota 22")}});
    Put("PAGAMEN", {{"COD_PAG", std::string("30")}, {"PAGAMENTO", std::string("30 gg")}, {"RIBA", true}});
    Put("ANAGRAFI", {{"NOME", std::string("BETA SPA")}, {"PIVA", std::string("09876543210")},
                     {"CODPAG", std::string("30")}, {"COD_IVA", std::string("22")}});
    // Stored as the importer stores it, set to the right in 12 places; in the file the code
    // appears as plain "A1".
    Put("ITEMS", {{"CODICE", rt::PadL("A1", 12)}, {"DESCRIZ", std::string("Vite")}, {"COD_IVA", std::string("22")},
                  {"LISTINO1", 2.5}});
    // The protocol fills all 12 places, and the two GIORMAG rows repeat it in FPROT; this ties
    // them to the document.
    const std::string prot = rt::PadR("      1", 12);
    // DCAUSAL and NOTE hold a ";" and the note a line break as well, to show that such characters
    // do not upset the fields of the file.
    Put("MOVIDOC", {{"NUMPROT", prot}, {"CAUSALE", std::string("BVF")}, {"NUMDOC", std::string("7")},
                    {"DATADOC", rt::Date::FromYmd(2024, 3, 4)}, {"DATAPROT", rt::Date::FromYmd(2024, 3, 4)},
                    {"NOME", std::string("BETA SPA")}, {"DCAUSAL", std::string("Vendita; estero")},
                    {"IMPORTO", 300.0}, {"IVA", 66.0}, {"COD_PAG", std::string("30")},
                    {"NOTE", std::string("Consegna; urgente\r\nRitiro in sede")}, {"FATEL", 1.0}});
    Put("GIORMAG", {{"FPROT", prot}, {"CODICE", rt::PadL("A1", 12)}, {"DESCRIZ", std::string("Vite")},
                    {"QTA", 100.0}, {"LISTUFF", 2.5}, {"COD_IVA", std::string("22")}, {"ALI_IVA", 22.0},
                    {"NEXTRIG", std::string("1")}});
    Put("GIORMAG", {{"FPROT", prot}, {"CODICE", rt::PadL("A1", 12)}, {"DESCRIZ", std::string("Vite lunga")},
                    {"QTA", 20.0}, {"LISTUFF", 2.5}, {"COD_IVA", std::string("22")}, {"ALI_IVA", 22.0},
                    {"NEXTRIG", std::string("2")}});
    auto movidoc = data::OpenTable("MOVIDOC", {}, true, true);
    // Puts the table on its only document before it is handed to the writer.
    movidoc->GoTop();
    return WuxDocumentBytes(SenderFromSettings(), *movidoc);
  }
  // Counts all the rows in record order, so the result does not depend on an index.
  int Count(const char* symbol) {
    auto t = data::OpenTable(symbol, {}, true, true);
    int n = 0;
    for (t->SetOrder(0), t->GoTop(); !t->Eof(); t->Skip(1)) ++n;
    return n;
  }
};

// Fixes the order of the lines and the start of each: a change here means files that the other
// side reads differently.
TEST_F(Wux, WritesThePeersLayout) {
  const std::vector<std::string> lines = Lines(SaleBytes());
  // An ASSERT, because the lines below are read by index up to 8.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "000;WUX-ZUBO-1");
  EXPECT_TRUE(lines[1].starts_with("100;M;ALFA SRL;;")) << lines[1];
  // "114" is the code of kind BVF. In the description the ";" became a space, hence the two spaces
  // in "Vendita  estero".
  EXPECT_TRUE(lines[2].starts_with("M00;114;1;7;;20240304;BETA SPA;Vendita  estero;")) << lines[2];
  // In a note the ";" becomes a comma and the line break a "|", so the record stays on one line.
  EXPECT_NE(lines[2].find(";Consegna, urgente|Ritiro in sede;"), std::string::npos);
  EXPECT_TRUE(lines[3].starts_with("D00;1;A1;Vite;"));
  EXPECT_TRUE(lines[4].starts_with("D00;1;A1;Vite lunga;"));
  EXPECT_TRUE(lines[5].starts_with("A00;BETA SPA;"));
  EXPECT_TRUE(lines[6].starts_with("I00;A1;"));
  EXPECT_TRUE(lines[7].starts_with("TI0;22;22.00;Aliquota 22;"));
  EXPECT_TRUE(lines[8].starts_with("TP0;30;;30 gg;0;1;"));
  EXPECT_EQ(lines.back(), "999;WUX-ZUBO-1.");
  // Identifier, header, document, two lines, registry entry, item, VAT code, payment term and
  // trailer make ten. Code 22 is used by the item, the registry entry and both lines, but is
  // written once.
  EXPECT_EQ(lines.size(), 10u);  // the registry entry and the codes once each
  const WuxLists lists = PREIMP("M");
  // One ";" per field, whatever the values hold.
  EXPECT_EQ(static_cast<std::size_t>(std::count(lines[2].begin(), lines[2].end(), ';')), lists.main[0].size());
  // The record code has no ";" before it, so the count equals the number of fields in the list.
  // Check asks for the same number when it reads.
  EXPECT_EQ(static_cast<std::size_t>(std::count(lines[3].begin(), lines[3].end(), ';')), lists.main[1].size());
}

// Follows one invoice from the sender to the receiver and reads every stored part back from the
// tables.
TEST_F(Wux, ImportMirrorsTheDocumentOnceWithItsReferences) {
  const std::string bytes = SaleBytes();
  Company("BETA SPA");
  // The receiver has code 22 with a description of its own, which the import must leave alone.
  // This is why three references are added and not four.
  Put("IVA", {{"COD_IVA", std::string("22")}, {"ALIQUOTA", 22.0}, {"DESCRIZ", std::string("Nostra 22")}});
  const WuxImportResult r = ImportWux(bytes);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "Importazione dati conclusa correttamente.");
  EXPECT_EQ(r.documents, 1);
  EXPECT_EQ(r.lines, 2);
  EXPECT_EQ(r.references, 3);  // registry entry, item, payment term; the VAT code was there
  auto doc = data::OpenTable("MOVIDOC", {}, true, true);
  doc->GoTop();
  // The sender's BVF travels as 114 and is stored as BAF, the kind seen from the other side.
  EXPECT_EQ(doc->Text("CAUSALE"), "BAF");
  EXPECT_EQ(rt::AllTrim(doc->Text("NUMDOC")), "7");
  EXPECT_EQ(std::get<rt::Date>(doc->FieldGet("DATAPROT")), rt::Date::Today());
  // The line break comes back from "|", but the comma stays: the change of ";" is not undone.
  EXPECT_EQ(rt::AllTrim(doc->Text("NOTE")), "Consegna, urgente\r\nRitiro in sede");
  const std::string prot = doc->Text("NUMPROT");
  EXPECT_EQ(rt::AllTrim(prot), "1");
  auto lines = data::OpenTable("GIORMAG", {}, true, true);
  int mine = 0;
  // Compared without trimming, so the lines must hold the protocol exactly as the document does.
  for (lines->GoTop(); !lines->Eof(); lines->Skip(1)) mine += lines->Text("FPROT") == prot;
  EXPECT_EQ(mine, 2);
  auto iva = data::OpenTable("IVA", {}, true, true);
  iva->GoTop();
  EXPECT_EQ(rt::RTrim(iva->Text("DESCRIZ")), "Nostra 22");

  // Read again: nothing new.
  const WuxImportResult again = ImportWux(bytes);
  EXPECT_TRUE(again.ok);
  // Kind, name, number 7 and date match the stored document, so its two lines are passed over with
  // it, and the references are found by their keys.
  EXPECT_EQ(again.documents + again.lines + again.references, 0);
  EXPECT_EQ(Count("MOVIDOC"), 1);
  EXPECT_EQ(Count("GIORMAG"), 2);
}

TEST_F(Wux, RefusedFilesStoreNothing) {
  const std::string bytes = SaleBytes();
  // No call to Company in between: the sender is still the current company, and the one document
  // counted is the one it wrote itself.
  const WuxImportResult own = ImportWux(bytes);
  EXPECT_EQ(own.message, "Non è possibile reimportare dati esportati !");
  EXPECT_EQ(Count("MOVIDOC"), 1);

  // A company without rows, so that any row found after a refusal must come from that file.
  Company("GAMMA");
  std::string cut = bytes.substr(0, bytes.find("999;"));
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"no trailer", cut, "manca la riga finale"},
      {"a shifted line", rt::StrTran(bytes, "D00;1;A1;Vite lunga;", "D00;1;A1;Vite;lunga;"), "Riga 5: numero di campi"},
      {"a bad date", rt::StrTran(bytes, "20240304", "20241340"), "Riga 3: campo 5 (DATADOC): data non valida"},
      {"an unknown record", rt::StrTran(bytes, "TP0;", "XX0;"), "Riga 9: tipo di record non gestito"},
      {"wrong identifier", rt::StrTran(bytes, "000;WUX-ZUBO-1", "000;ALTRO"), "File errato o corrotto"},
  };
  for (const Case& c : cases) {
    const WuxImportResult r = ImportWux(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_TRUE(r.message.starts_with("File errato o corrotto")) << c.what << ": " << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.what << ": " << r.message;
    // All cases run on the same tables, so the total must be zero after each one; a single stored
    // row would fail the later cases too.
    EXPECT_EQ(Count("MOVIDOC") + Count("GIORMAG") + Count("ANAGRAFI") + Count("ITEMS"), 0) << c.what;
  }
}

// A file of counts ("G") stores nothing here: it asks for the inventory
// check window, where the counts are taken; a file of agenda entries that
// holds a document is refused whole.
TEST_F(Wux, OnlyACountsFileAsksForTheInventoryCheck) {
  const std::string sale = SaleBytes();
  Company("GAMMA");
  // Only the kind in the header changes; the records stay those of a document, and still none is
  // stored.
  const WuxImportResult counts = ImportWux(rt::StrTran(sale, "100;M;", "100;G;"));
  EXPECT_TRUE(counts.ok);
  EXPECT_EQ(counts.message, "Importazione dati conclusa correttamente.");
  EXPECT_TRUE(counts.inventoryCheck);
  const WuxImportResult agenda = ImportWux(rt::StrTran(sale, "100;M;", "100;T;"));
  EXPECT_FALSE(agenda.ok);
  EXPECT_NE(agenda.message.find("Riga 3: record \"M00\" in un file di tipo T"), std::string::npos) << agenda.message;
  EXPECT_FALSE(agenda.inventoryCheck);
  EXPECT_EQ(Count("MOVIDOC") + Count("GIORMAG"), 0);
  // Comes last because this import does store rows, and the count above must still be zero.
  EXPECT_FALSE(ImportWux(sale).inventoryCheck);
}

// Counter sales travel whole: written by ALFA, read by BETA with BETA's
// own sale numbers, once; a sale of another year stays out.
TEST_F(Wux, CounterSalesRoundTrip) {
  Company("ALFA SRL");
  Put("IVA", {{"COD_IVA", std::string("22")}, {"ALIQUOTA", 22.0}, {"DESCRIZ", std::string("Aliquota 22")}});
  Put("ITEMS", {{"CODICE", rt::PadL("A1", 12)}, {"DESCRIZ", std::string("Vite")}, {"COD_IVA", std::string("22")}});
  const rt::Date day = rt::Date::FromYmd(2024, 3, 4);
  // Two lines of one sale, with the same number, and one sale of the year before.
  for (const auto& [nvend, date, qta] : {std::tuple{"  5", day, 2.0}, std::tuple{"  5", day, 3.0},
                                         std::tuple{"  6", rt::Date::FromYmd(2023, 12, 30), 1.0}}) {
    Put("VCORRISP", {{"SEDE", std::string("NEGOZIO")}, {"DATA", date}, {"ORA", std::string("10:15")},
                     {"VENDITORE", std::string("MARIO")}, {"CODICE", rt::PadL("A1", 12)},
                     {"DESCRIZ", std::string("Vite; zincata")}, {"QTA", qta}, {"PREZZO", 1.5},
                     {"T_PREZZO", 1.5 * qta}, {"COD_IVA", std::string("22")}, {"ALI_IVA", 22.0},
                     {"NVEND", std::string(nvend)}, {"CF", std::string("RSSMRA80A01H501U")}});
  }
  auto sales = data::OpenTable("VCORRISP", {}, true, true);
  sales->SetOrder(0);
  sales->GoTop();
  const std::string bytes = WuxRowsBytes(SenderFromSettings(), "C", *sales);
  const std::vector<std::string> lines = Lines(bytes);
  // An ASSERT, as the lines are read by index below. The three sales lines share one item and one
  // VAT code, so each of these appears once.
  ASSERT_EQ(lines.size(), 8u);  // identifier, header, three sales lines, item, VAT code, trailer
  EXPECT_TRUE(lines[1].starts_with("100;C;ALFA SRL;")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("C00;NEGOZIO;;20240304;10:15;MARIO;A1;Vite  zincata;")) << lines[2];
  EXPECT_EQ(static_cast<std::size_t>(std::count(lines[2].begin(), lines[2].end(), ';')),
            PREIMP("C").main[0].size());
  EXPECT_TRUE(lines[5].starts_with("I00;A1;"));
  EXPECT_TRUE(lines[6].starts_with("TI0;22;"));

  Company("BETA SPA");
  // The receiver has no items or VAT codes yet, so both references are added. The line dated
  // 20231230 is left out, as its year is not 2024.
  const WuxImportResult r = ImportWux(bytes);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.saleLines, 2);
  EXPECT_EQ(r.references, 2);
  auto in = data::OpenTable("VCORRISP", {}, true, true);
  in->SetOrder(0);
  std::vector<std::string> got;
  for (in->GoTop(); !in->Eof(); in->Skip(1)) {
    got.push_back(rt::RTrim(in->Text("SEDE")) + "|" + rt::DTOS(std::get<rt::Date>(in->FieldGet("DATA"))) + "|" +
                  rt::RTrim(in->Text("ORA")) + "|" + rt::RTrim(in->Text("VENDITORE")) + "|" + in->Text("CODICE") +
                  "|" + rt::RTrim(in->Text("DESCRIZ")) + "|" + rt::Str(in->Num("QTA"), 5, 1) + "|" +
                  rt::AllTrim(in->Text("NVEND")) + "|" + rt::RTrim(in->Text("CF")));
  }
  // The code as the table gives it back: "A1" set to the right in 12 places, then filled to the
  // field's 20.
  const std::string code = rt::PadR(rt::PadL("A1", 12), 20);
  // Both lines show number 1, drawn from the receiver's own counter, in place of the sender's 5;
  // the quantities show that neither line was lost.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "NEGOZIO|20240304|10:15|MARIO|" + code + "|Vite  zincata|  2.0|1|RSSMRA80A01H501U",
                     "NEGOZIO|20240304|10:15|MARIO|" + code + "|Vite  zincata|  3.0|1|RSSMRA80A01H501U"}));
  const WuxImportResult again = ImportWux(bytes);
  EXPECT_TRUE(again.ok);
  // The sale is recognised by date, time, site and seller, because its number differs between the
  // two companies.
  EXPECT_EQ(again.saleLines + again.references, 0);
  EXPECT_EQ(Count("VCORRISP"), 2);
}

// Agenda entries travel once; an open entry that arrives done is marked
// done, and nothing else of it changes.
TEST_F(Wux, AgendaRoundTripAndCompletionMark) {
  Company("ALFA SRL");
  // Only one of the two subjects below has a registry entry, and the file carries that one after
  // the two agenda lines.
  Put("ANAGRAFI", {{"NOME", std::string("BETA SPA")}});
  const rt::Date day = rt::Date::FromYmd(2024, 5, 2);
  Put("TODO", {{"DATA", day}, {"ORA", std::string("09:00")}, {"AZIONE", std::string("Telefonare")},
               {"SOGGETTO", std::string("BETA SPA")}, {"CAT", std::string("CLIENTI")}, {"IMPORTO", 120.5},
               {"OK", std::string("A")}, {"M_NOTE", std::string("Chiedere; il listino\r\nnuovo")}});
  Put("TODO", {{"DATA", day}, {"ORA", std::string("11:00")}, {"AZIONE", std::string("Visita")},
               {"SOGGETTO", std::string("GAMMA")}, {"CAT", std::string("CLIENTI")}, {"OK", std::string("X")}});
  // Opens the table anew at each call, so the second file shows the entry as changed in between.
  auto write = [&] {
    auto t = data::OpenTable("TODO", {}, true, true);
    t->SetOrder(0);
    t->GoTop();
    return WuxRowsBytes(SenderFromSettings(), "T", *t);
  };
  const std::string first = write();
  EXPECT_TRUE(Lines(first)[2].starts_with("T00;20240502;09:00;Telefonare;;;BETA SPA;CLIENTI;120.50;")) << first;
  EXPECT_TRUE(Lines(first)[4].starts_with("A00;BETA SPA;"));
  {
    // The first row in record order is the open entry of 09:00; it becomes done at the sender.
    auto t = data::OpenTable("TODO");
    t->SetOrder(0);
    t->GoTop();
    ASSERT_TRUE(t->PutText("OK", "X") && t->Commit());
  }
  const std::string done = write();

  Company("BETA SPA");
  const WuxImportResult r = ImportWux(first);
  EXPECT_TRUE(r.ok) << r.message;
  // The first file adds both entries; read again it finds them both and changes nothing.
  EXPECT_EQ(r.agenda, 2);
  EXPECT_EQ(ImportWux(first).agenda, 0);
  const WuxImportResult marked = ImportWux(done);
  EXPECT_TRUE(marked.ok);
  // Only the 09:00 entry goes from "A" to "X". The other was done from the start and is not
  // counted.
  EXPECT_EQ(marked.agenda, 1);
  auto t = data::OpenTable("TODO", {}, true, true);
  t->SetOrder(0);
  std::vector<std::string> got;
  for (t->GoTop(); !t->Eof(); t->Skip(1)) {
    got.push_back(rt::RTrim(t->Text("ORA")) + "|" + rt::RTrim(t->Text("AZIONE")) + "|" +
                  rt::RTrim(t->Text("SOGGETTO")) + "|" + t->Text("OK") + "|" + rt::Str(t->Num("IMPORTO"), 6, 2) +
                  "|" + rt::AllTrim(t->Text("M_NOTE")));
  }
  // Two rows only, so the mark was set on the stored entry and no copy was added; amount and note
  // are those of the first import.
  EXPECT_EQ(got, (std::vector<std::string>{"09:00|Telefonare|BETA SPA|X|120.50|Chiedere, il listino\r\nnuovo",
                                           "11:00|Visita|GAMMA|X|  0.00|"}));
}

// A document file may carry stock counts: each is added once per item and
// site.
TEST_F(Wux, CountsInADocumentFileAreAddedOnce) {
  const std::string sale = SaleBytes();
  const std::string bytes =
      rt::StrTran(sale, "\r\nA00;", "\r\nG00;A1;MAGAZZINO;Vite;5.00;20240304;4.00;20240305;;\r\nA00;");
  Company("BETA SPA");
  const WuxImportResult r = ImportWux(bytes);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.counts, 1);
  // The item has a count at that site by now, so the second reading passes it over.
  EXPECT_EQ(ImportWux(bytes).counts, 0);
  EXPECT_EQ(Count("GIACM"), 1);
}

// Each case goes out with mode 1 and comes in with mode 2. The state can choose the code: BVO
// gives 112 with "R" and 111 with "G", and reading the code back gives the same state again.
TEST(WuxFormat, DocumentKindCodes) {
  struct Case {
    const char* kind;
    const char* state;
    const char* code;
    const char* mirrored;
    const char* newState;
    int slot;
  } cases[] = {{"BVF", "", "114", "BAF", "", 5},  {"BVO", "R", "112", "BAO", "R", 3},
               {"BVO", "G", "111", "BAO", "G", 3}, {"SVD", "", "213", "RAD", "", 4},
               {"BAN", "", "125", "BVN", "", 6},  {"R_S", "", "306", "S_C", "", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(CONVCAU(1, c.kind, c.state).text, c.code) << c.kind;
    const ConvertedKind k = CONVCAU(2, c.code, "");
    EXPECT_EQ(k.text, c.mirrored) << c.code;
    EXPECT_EQ(k.state, c.newState) << c.code;
    EXPECT_EQ(k.slot, c.slot) << c.code;
  }
  // A kind whose code has two digits instead of three.
  EXPECT_EQ(CONVCAU(1, "PVF", "").text, "14");
  // The way out and back does not restore the note fully: spaces at both ends are gone and ";" is
  // now a comma.
  EXPECT_EQ(NoteIn(NoteOut(" a;b\r\nc ")), "a,b\r\nc");
  // The empty value in the middle is kept and the one after the last ";" is not; Run depends on
  // this when it adds one.
  EXPECT_EQ(SplitRecord("a;;b;"), (std::vector<std::string>{"a", "", "b"}));
  // Date and time number follow the trimmed name as they are: 3600 is written as "3600", not as an
  // hour.
  EXPECT_EQ(NOMFILE(true, "ALFA SRL  ", "20240304", 3600), "wuxxALFA SRL202403043600.txt");
  // The name is cut to 18 characters, and this form has neither date nor extension.
  EXPECT_EQ(NOMFILE(false, "UNA DITTA DAL NOME MOLTO LUNGO"), "wuxxUNA DITTA DAL NOME");
}

}  // namespace
}  // namespace exchange
