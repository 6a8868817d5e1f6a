// Filling the print work tables from stored documents.
#include "documents/print/compila.h"

#include <gtest/gtest.h>

#include "documents/lines/giormag.h"
#include "documents/print/compila_rows.h"
#include "documents/print/paradoc.h"
#include "documents/print/print_test_support.h"
#include "documents/print/work_tables.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "records/extrig.h"
#include "registry/anagrafi.h"

namespace documents {
namespace {

using testsupport::N;
using testsupport::T;

// Fills the print work tables from documents stored for the purpose and checks what lands in them.
// A test stores a document and its lines, at times patches line fields under a record lock, then
// calls Fill, which runs COMPILA_FAT and reads the three work tables back into plain values, so
// the checks need no open table. Fill empties the work tables first, so a test may call it again
// after changing a setting or an option. The remaining tests call the text helpers and the layout
// reader directly, without a filled document.
class CompilaTest : public testsupport::PrintTest {
 protected:
  // What one fill left behind. `rows` and `figures` are pushed together, so the same index in both
  // is the same printed row; they stand in index order, not in the order the lines were entered.
  struct Filled {
    FillResult result;
    std::vector<std::array<std::string, 6>> rows;  // DDT_NUM, CODICE, DESCRIZ, TIPO, ORDEA, NRI
    std::vector<std::array<double, 3>> figures;    // QTA, COSTO_S, NSCONTO
    std::vector<std::pair<std::string, std::array<double, 2>>> vat;
    std::string numdoc, ragSoc, note, einvoiceText;
  };
  // Opens its own tables, so a test's lines must be committed before the call. Creating and
  // selecting the orders comes before the filling, so that the rows written are indexed and the
  // loops below read them sorted.
  Filled Fill(uint32_t recno, FillOptions o) {
    MOVIDOC docs;
    GIORMAG lines;
    EXTRIG ext({}, true, true);
    docs.GoTo(recno);
    // For kinds "1", "3" and "6" the lines go in with no selection made here; any other kind gets
    // the lines selected by the document's CAUSALE and protocol beforehand.
    if (o.kind != "1" && o.kind != "3" && o.kind != "6") lines.SelectDocument(docs.CAUSALE(), docs.NUMPROT());
    S_FATT h({}, false);
    S_FATT_C r({}, false);
    S_IVA_F v({}, false);
    db::OrderSpec tipo;
    tipo.tag = "Tipo";
    // Within a document DDT_NUM leads the key, which is what gathers the rows of one delivery note
    // whatever order the lines have.
    tipo.key = "NUMPROT+DDT_NUM+ORDEA+TIPO";
    tipo.indexFile = folders_.program + "S_FATT_C.CDX";
    db::OrderSpec cod;
    cod.tag = "Cod";
    cod.key = "NUMPROT+COD_IVA";
    cod.indexFile = folders_.program + "S_IVA_F.CDX";
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this method returns a
    // Filled.
    EXPECT_TRUE(r.CreateOrder(tipo) && v.CreateOrder(cod));
    r.SetOrder("Tipo");
    v.SetOrder("Cod");
    // A second Fill in the same test would otherwise read back the first one's rows as well.
    h.Zap();
    r.Zap();
    v.Zap();
    Filled f;
    f.result = COMPILA_FAT(h, r, v, docs, lines, ext, o);
    // The filling must leave the caller's document on the record it was given.
    EXPECT_EQ(docs.RecNo(), recno);
    h.GoTop();
    f.numdoc = rt::RTrim(h.NUMDOC());
    f.ragSoc = rt::RTrim(h.RAG_SOC());
    f.note = rt::RTrim(h.NOTE());
    for (r.GoTop(); !r.Eof(); r.Skip()) {
      f.rows.push_back({rt::RTrim(r.DDT_NUM()), rt::RTrim(r.CODICE()), rt::RTrim(r.DESCRIZ()), r.TIPO(),
                        rt::RTrim(r.ORDEA()), std::to_string(static_cast<int>(r.NRI()))});
      f.figures.push_back({r.QTA(), r.COSTO_S(), r.NSCONTO()});
      // Keeps the first non-empty text in index order; later rows never replace it.
      if (f.einvoiceText.empty()) f.einvoiceText = rt::RTrim(r.DESCRC());
    }
    for (v.GoTop(); !v.Eof(); v.Skip()) f.vat.push_back({rt::RTrim(v.COD_IVA()), {v.IMPONIBILE(), v.IVA()}});
    return f;
  }
  // `vat` is the VAT code, and the rate follows from it: "22" gives 22, "10" gives 10, any other
  // code, such as "E15", gives 0. Discount and delivery note are not set here; tests that need
  // them patch the stored line.
  static FieldList Line(const char* code, const char* description, double qty, double price, const char* vat = "22",
                     const char* kind = "I") {
    return {{"CODICE", T(code)},     {"DESCRIZ", T(description)},          {"QTA", N(qty)},
            {"LISTUFF", N(price)},  {"COD_IVA", T(vat)},
            {"ALI_IVA", N(std::string(vat) == "22" ? 22 : std::string(vat) == "10" ? 10 : 0)},
            {"TIPO", T(kind)},      {"UNITA", T("PZ")}};
  }
};

TEST_F(CompilaTest, InvoiceRowsGroupByDeliveryNoteAndComeBackAsDeferred) {
  AddDoc("101", "BVD", "7", {{"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 1))}});
  AddDoc("102", "BVD", "8", {{"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 2))}});
  const uint32_t inv = AddDoc("103", "BVF", "15", {{"SEZ", T("P")}});
  // A direct line first, then lines of the two DDTs interleaved, then a direct one.
  AddDocLine("FPROT", "103", Line("A", "Diretta uno", 1, 10));
  const uint32_t l2 = AddDocLine("FPROT", "103", Line("B", "Dal DDT 8", 1, 10));
  const uint32_t l3 = AddDocLine("FPROT", "103", Line("C", "Dal DDT 7", 1, 10));
  AddDocLine("FPROT", "103", Line("D", "Diretta due", 1, 10));
  // The line entered first goes to note 102, number 8, and the next to note 101, number 7, so
  // entry order and number order differ and the sorting shows.
  for (auto [recno, ddt] : {std::pair{l2, "102"}, std::pair{l3, "101"}}) {
    const auto t = data::OpenTable("GIORMAG");
    t->GoTo(recno);
    ASSERT_TRUE(t->RLock());
    t->PutText("DPROT", ProtocolKey(ddt));
    t->Commit();
    t->Unlock();
  }
  const Filled f = Fill(inv, {.kind = "1"});
  // The document goes in as kind "1" and comes back as "0", since some of its lines belong to
  // delivery notes.
  EXPECT_EQ(f.result.kind, "0");
  EXPECT_TRUE(f.result.ddtRows);
  EXPECT_FALSE(f.result.transport);
  // Number 15, section P and the year are joined: "15" + "-P" + "/2024".
  EXPECT_EQ(f.numdoc, "15-P/2024");
  // Stored with its section, as the form stores it: the section once.
  const uint32_t stored = AddDoc("104", "BVF", "16-P", {{"SEZ", T("P")}});
  EXPECT_EQ(Fill(stored, {.kind = "1"}).numdoc, "16-P/2024");
  ASSERT_EQ(f.rows.size(), 4u);
  // Index order: blank DDT first, then by DDT number, "*" rows after "7"/"8"? "*" sorts first.
  std::vector<std::string> groups;
  for (const auto& r : f.rows) groups.push_back(r[0]);
  // B and C take "8" and "7", so the two direct lines hold the blank and the "*" group: a direct
  // line after delivery-note lines does not fall back among the first ones. A blank sorts before
  // "*", and "*" before the digits.
  EXPECT_EQ(groups, (std::vector<std::string>{"", "*", "7", "8"}));
  // The blank group adds nothing to the count beyond its own row.
  EXPECT_EQ(f.result.rowGroups, 3 + 4);  // "*", "7", "8" and the four rows
  // The bracketed note never prints; the blanks around it stay.
  EXPECT_EQ(f.ragSoc, "Bianchi  S.p.A.");
}

TEST_F(CompilaTest, DiscountsAndVatSummary) {
  const uint32_t inv = AddDoc("201", "BVF", "16", {{"SCONTO", N(10)}});
  AddDocLine("FPROT", "201", Line("A", "Lastra", 2, 100));
  // The last argument "10" is the VAT code, not a discount. It puts this line under another rate
  // than the first, so the summary gets two rows.
  const uint32_t chained = AddDocLine("FPROT", "201", Line("B", "Vetro", 1, 50, "10"));
  {
    const auto t = data::OpenTable("GIORMAG");
    t->GoTo(chained);
    ASSERT_TRUE(t->RLock());
    t->PutText("SCONTO", "10+5");
    t->PutNum("QTA", 2);
    t->PutNum("LISTUFF", 100);
    t->Commit();
    t->Unlock();
  }
  const Filled f = Fill(inv, {.kind = "1"});
  ASSERT_EQ(f.figures.size(), 2u);
  // The chain applies in steps: 100 less 10 % is 90, less 5 % is 85.50, hence 14.5 and not 15.
  EXPECT_DOUBLE_EQ(f.figures[1][2], 14.5);
  // 85.50 x 2. The document's own discount is not in the row's amount; it enters only in the VAT
  // summary.
  EXPECT_DOUBLE_EQ(f.figures[1][1], 171);
  // Document discount 10 % on 200 and 171.
  ASSERT_EQ(f.vat.size(), 2u);
  // The summary is read by VAT code, so "10" comes before "22".
  EXPECT_EQ(f.vat[0].first, "10");
  // 171 less 10 % is 153.90, and 10 % VAT on it is 15.39. Below, 200 less 10 % is 180, with 39.60
  // at 22 %.
  EXPECT_DOUBLE_EQ(f.vat[0].second[0], 153.9);
  EXPECT_DOUBLE_EQ(f.vat[0].second[1], 15.39);
  EXPECT_DOUBLE_EQ(f.vat[1].second[0], 180);
  EXPECT_DOUBLE_EQ(f.vat[1].second[1], 39.6);
  EXPECT_EQ(f.result.vatRows, 6);
  EXPECT_EQ(f.result.closingRows, 10);
}

// A printed row carries the stored row's figures: the amount by the rule
// that stored it (net unit price rounded, times the quantity), quantities
// with their third decimal, and amounts of many millions either sign.
TEST_F(CompilaTest, RowFiguresAreTheStoredRowsToTheCent) {
  // Set before the documents are stored and filled, as the expected amounts rest on them: unit
  // prices net to two decimals, quantities to three.
  shell::Glob().settings.quantityDecimals = 3;
  shell::Glob().settings.twoDeci = true;
  struct Case {
    double qty, price;
    const char* discount;
    double amount;
  };
  // The first case tells the two roundings apart: 10 less 33.33 % is 6.667, rounded to 6.67, times
  // 100 is 667.00. In the last, 2.5 x 1000000.55 is 2500001.375, rounded up to the cent. Discounts
  // are text with a decimal comma.
  const Case cases[] = {
      {100, 10, "33,33", 667.00},          // 6,67 x 100, not 666,70
      {3, 19.99, "10+5", 51.27},           // 17,09 x 3
      {1.235, 10, "", 12.35},              // the quantity keeps its third decimal
      {10, 1234567.89, "", 12345678.90},   // beyond N 13.5
      {-1, 2500000, "", -2500000.00},      // a negative row of millions
      {2.5, 1000000.55, "", 2500001.38},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string prot = std::to_string(700 + ++n);
    const uint32_t inv = AddDoc(prot, "BVF", prot);
    const uint32_t l = AddDocLine("FPROT", prot, Line("A", "Riga", c.qty, c.price));
    const auto t = data::OpenTable("GIORMAG");
    t->GoTo(l);
    ASSERT_TRUE(t->RLock());
    t->PutText("SCONTO", c.discount);
    t->Commit();
    t->Unlock();
    SCOPED_TRACE(prot);
    const Filled f = Fill(inv, {.kind = "1"});
    EXPECT_EQ(f.result.refused, "");
    ASSERT_EQ(f.figures.size(), 1u);
    EXPECT_DOUBLE_EQ(f.figures[0][0], c.qty);
    EXPECT_DOUBLE_EQ(f.figures[0][1], c.amount);
    ASSERT_EQ(f.vat.size(), 1u);
    EXPECT_DOUBLE_EQ(f.vat[0].second[0], c.amount);
    // The VAT is taken on the row's rounded amount: 667.00 at 22 % gives 146.74. The negative row
    // gives negative VAT.
    EXPECT_DOUBLE_EQ(f.vat[0].second[1], rt::Round(c.amount * 22 / 100, 2));
  }
}

// A figure even the work tables cannot hold stops the document, naming it
// and its row, instead of printing the row as 0.
TEST_F(CompilaTest, FigureTooLargeForThePrintStopsTheDocumentNamingTheRow) {
  const uint32_t inv = AddDoc("801", "BVF", "42");
  AddDocLine("FPROT", "801", Line("A", "Lastra", 1, 10));
  // Quantity and price each fit the stored line, but their product is close to 10^15. The good
  // line before it makes sure the message counts rows, naming row 2.
  AddDocLine("FPROT", "801", Line("B", "Enorme", 99999999, 9999999.5));
  const Filled f = Fill(inv, {.kind = "1"});
  EXPECT_NE(f.result.refused.find("Il documento 42/2024"), std::string::npos) << f.result.refused;
  EXPECT_NE(f.result.refused.find("riga 2 (B)"), std::string::npos) << f.result.refused;
  EXPECT_NE(f.result.refused.find("COSTO_S"), std::string::npos) << f.result.refused;
}

// Only the stamp-duty row declares the virtual stamp: item code "BOLLO", or
// no code and the whole text of the import's stamp row at rate 0.
TEST_F(CompilaTest, StampDutyIsTheBolloRowOnly) {
  struct Case {
    const char* code;
    const char* description;
    const char* vat;
    double stamp;
  };
  // The refused cases each break one condition: text that goes on beyond the known wording, a rate
  // of 22, and a code other than "BOLLO".
  const Case cases[] = {
      {"BOLLO", "Imposta di bollo", "E15", 2},
      {"", "BOLLO", "E15", 2},
      {"", "BOLLO ASSOLTO IN MODO VIRTUALE", "E15", 2},
      {"", "BOLLO AUTO rimborso", "E15", 0},
      {"", "BOLLO", "22", 0},
      {"X", "BOLLO", "E15", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.description + "/" + c.vat);
    const std::string prot = std::to_string(900 + ++n);
    const uint32_t inv = AddDoc(prot, "BVF", prot);
    AddDocLine("FPROT", prot, Line("A", "Lastra", 1, 250));
    AddDocLine("FPROT", prot, Line(c.code, c.description, 1, 2, c.vat, "P"));
    // The declared duty is the stamp row's amount, 1 x 2; the ordinary line of 250 never enters
    // it.
    EXPECT_DOUBLE_EQ(Fill(inv, {.kind = "1"}).result.stampDuty, c.stamp);
  }
}

TEST_F(CompilaTest, LongDescriptionExtendedTextAndEmptyDescriptionRows) {
  const uint32_t inv = AddDoc("301", "BVF", "17");
  const uint32_t line = AddDocLine(
      "FPROT", "301", Line("LUNGO", "Lastra di vetro temperato extrachiaro con bordo filo lucido", 1, 300));
  // The extended text is found by the protocol key followed by the line's record number, padded on
  // the left to five characters.
  Add("EXTRIG", {{"NRIGA", T(ProtocolKey("301") + rt::PadL(std::to_string(line), 5))},
                 {"DEXT", T("Fori per cerniere\r\nSpessore 10 mm")}});
  AddDocLine("FPROT", "301", Line("", "", 1, 5, "22", "S"));
  // The same document is filled both ways: the option changes the printed rows but must not change
  // the e-invoice text.
  for (const bool ext : {true, false}) {
    const Filled f = Fill(inv, {.kind = "1", .discountColumn = true, .extDesc = ext});
    // Two description rows, two rows of extended text when asked, and the
    // line without description on a row of its own.
    ASSERT_EQ(f.rows.size(), ext ? 5u : 3u);
    EXPECT_EQ(f.rows[0][1], "LUNGO");
    EXPECT_EQ(f.rows[1][1], "");
    EXPECT_DOUBLE_EQ(f.figures[0][1], 0);
    // The last row belongs to the line without description, so the long line ends one before it:
    // index 3 of five rows, or 1 of three. Its amount stands there and its first row shows 0.
    const size_t last = f.rows.size() - 2;
    EXPECT_DOUBLE_EQ(f.figures[last][1], 300);
    if (ext) {
      EXPECT_EQ(f.rows[last][2], "Spessore 10 mm");
    }
    // Expected even when the extended text is not printed; its line break becomes a blank.
    EXPECT_EQ(f.einvoiceText, "Lastra di vetro temperato extrachiaro con bordo filo lucido Fori per cerniere "
                              "Spessore 10 mm");
    // An empty code comes out as "-", which tells this row from a continuation row, whose code is
    // blank.
    EXPECT_EQ(f.rows.back()[1], "-");
    EXPECT_DOUBLE_EQ(f.figures.back()[1], 5);
    // NRI counts the document's lines, not the printed rows: this is the second line, though the
    // fifth or third row.
    EXPECT_EQ(f.rows.back()[5], "2");
  }
}

TEST_F(CompilaTest, CompactInvoiceMergesEqualLinesAndAddsTheDdtReference) {
  AddDoc("401", "BVD", "9", {{"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 5))}});
  const uint32_t inv = AddDoc("402", "BVF", "18");
  // Two equal lines of the same delivery note, the condition under which they are expected to
  // merge.
  for (int i = 0; i < 2; ++i) {
    const uint32_t l = AddDocLine("FPROT", "402", Line("A", "Lastra", 1, 10));
    const auto t = data::OpenTable("GIORMAG");
    t->GoTo(l);
    ASSERT_TRUE(t->RLock());
    t->PutText("DPROT", ProtocolKey("401"));
    t->Commit();
    t->Unlock();
  }
  const Filled f = Fill(inv, {.kind = "1", .compact = true});
  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0][0], "#");
  // The quantities are added, 1 + 1, in a single row.
  EXPECT_DOUBLE_EQ(f.figures[0][0], 2);
  // The reference to the delivery note is a row of its own, marked by type "u" and with no code.
  EXPECT_EQ(f.rows[1][3], "u");
  EXPECT_EQ(f.rows[1][2], "Riferimento DDT: n° 9 del 05/03/24.");
  EXPECT_EQ(f.rows[1][1], "");
}

TEST_F(CompilaTest, DeliveryNoteWithoutPricesLeavesOutServices) {
  const uint32_t ddt = AddDoc("501", "BVD", "19");
  // Lines of a delivery note hang on DPROT, where those of an invoice hang on FPROT.
  AddDocLine("DPROT", "501", Line("A", "Lastra", 1, 10));
  AddDocLine("DPROT", "501", Line("", "Posa in opera", 1, 30, "22", "P"));
  Filled f = Fill(ddt, {.kind = "6"});
  ASSERT_EQ(f.rows.size(), 1u);
  EXPECT_EQ(f.result.vatRows, 0);
  EXPECT_EQ(f.result.closingRows, 9);
  // With this setting on, the same document prints its service line too, so the second fill gives
  // two rows.
  shell::Glob().settings.costoDDT = true;
  f = Fill(ddt, {.kind = "6"});
  EXPECT_EQ(f.rows.size(), 2u);
}

TEST_F(CompilaTest, SplitPaymentNoteAndMissingTaxIdWarning) {
  Add("ANAGRAFI", {{"NOME", T("PRIVATO")}, {"RAGSOC", T("Mario Privato")}});
  const uint32_t inv = AddDoc("601", "BVF", "20", {{"SPAY", T("S")}, {"NOTE", T("Consegna al piano")},
                                                   {"NOME", T("PRIVATO")}});
  const Filled f = Fill(inv, {.kind = "1"});
  // A result of 0 means the note begins with this text. The document's own note follows it
  // directly, with no separator, as the next check shows.
  EXPECT_EQ(f.note.rfind("Operazione assoggettata a split payment", 0), 0u);
  EXPECT_NE(f.note.find("DPR 633/1972Consegna al piano"), std::string::npos);
  const auto warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  // Exactly one warning for the customer, and the document is filled all the same.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Il cliente PRIVATO\rmanca della P. iva e del Codice Fiscale !");
}

TEST_F(CompilaTest, NumberWithItsWorkingYear) {
  shell::Glob().workingYear = "2012";
  // With working year 2012 the number is only trimmed; with 2013 the separator and the year are
  // added.
  EXPECT_EQ(NDOC(" 15 ", "/"), "15");
  shell::Glob().workingYear = "2013";
  EXPECT_EQ(NDOC("15", "/"), "15/2013");
  EXPECT_EQ(NDOC("15-P", "_"), "15-P_2013");
  // A "]" before a "[" encloses nothing, so the name stays as it is.
  EXPECT_EQ(CleanName("Rossi ] [x"), "Rossi ] [x");
}

TEST_F(CompilaTest, CarrierAndDestinationTexts) {
  Add("ANAGRAFI", {{"NOME", T("CORRIERE")}, {"RAGSOC", T("Corriere Veloce")}, {"INDIRIZZO", T("Via A 1")},
                   {"CAP", T("20100")}, {"CITTA", T("Milano")}, {"PROV", T("MI")},
                   {"INDIRIZZO2", T("Via B 2")}, {"CAP2", T("20200")}, {"CITTA2", T("Rho")}, {"PROV2", T("MI")}});
  registry::ANAGRAFI reg({}, true, true);
  // Both addresses are stored and the second one is printed.
  EXPECT_EQ(INDIVETT(reg, "CORRIERE"), "Corriere Veloce\rVia B 2\r20200 Rho (MI)");
  // The leading blanks are part of the fixed choice. Without them the word is looked up as a
  // carrier's name, and as the registry has none, the text is empty.
  EXPECT_EQ(INDIVETT(reg, "   MITTENTE"), "TRASPORTO A CURA DEL MITTENTE");
  EXPECT_EQ(INDIVETT(reg, "MITTENTE"), "");
  EXPECT_FALSE(DESTPREF("BIANCHI").has_value());
  // A contact with no address must be passed over, so the one added after it is found.
  Add("ANACON", {{"NOME", T("BIANCHI")}, {"DESCRIZ", T("Ufficio")}});
  Add("ANACON", {{"NOME", T("BIANCHI")}, {"DESCRIZ", T("Magazzino")}, {"INDIRIZZO", T("Via Po 9")},
                 {"CITTA", T("Asti")}});
  const auto dest = DESTPREF("BIANCHI");
  ASSERT_TRUE(dest.has_value());
  EXPECT_EQ(rt::RTrim((*dest)[0]), "Magazzino");
}

TEST(Paradoc, LayoutFromTheSettings) {
  struct Case {
    std::array<std::string, 7> values;
    LayoutArray expected;
  };
  // Seven settings spread over fourteen slots. "40x25" splits into two, and a missing part becomes
  // "0", as in "12". "[CR]" turns into a line break. An empty kind counts as "p". Kind "l" ignores
  // the final list, leaving zeros and blanks, while "p" fills from it as far as it goes: "5,6,7"
  // leaves the fourth number at "0".
  const Case cases[] = {
      {{"L", "40x25", "R", "14x120", "Riga uno[CR]Riga due", "", "1,2,3,4,H,B"},
       {"l", "40", "25", "R", "14", "120", "Riga uno\r\nRiga due", "", "0", "0", "0", "0", "", ""}},
      {{"", "", "", "", "", "Pubblicita", "5,6,7"},
       {"p", "0", "0", "", "0", "0", "", "Pubblicita", "5", "6", "7", "0", "", ""}},
      {{"p", "0x0", "U", "12", "", "Testo", "1.5,2,8,60,T,I"},
       {"p", "0", "0", "U", "12", "0", "", "Testo", "1.5", "2", "8", "60", "T", "I"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutFromValues(c.values), c.expected) << c.values[0];
}

}  // namespace
}  // namespace documents
