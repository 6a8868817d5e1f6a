/*
 * Each test takes a fresh sample invoice, changes a few fields, builds the XML and judges the
 * outcome. The judgement is made in up to three ways: by searching the text for exact fragments,
 * by validating against the schema, and by reading the bytes back with the import side's
 * ReadInvoiceBytes, whose remarks report differences. The figures rest on the sample's three rows,
 * 250.00 and 50.00 at 22% and 50.00 exempt, so a test that alters a quantity, price or discount
 * must also supply matching VAT summaries. Fragments that span elements include the CRLF and the
 * indentation, so a change of layout breaks them.
 */
#include "einvoice/fattxml.h"

#include <gtest/gtest.h>

#include <functional>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/impoxml.h"
#include "einvoice/xml_text.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace einvoice {
namespace {

using testsupport::SampleInvoice;
using testsupport::SchemaErrors;

// Builds an invoice that is expected to pass. EXPECT_TRUE does not stop the test, so after a
// refusal the caller goes on with an empty text and its own searches fail too; the first message
// printed holds the reason.
std::string Xml(const Invoice& inv) {
  XmlResult r = BuildInvoiceXml(inv);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.xml;
}

// Moves on by one character after a hit, so overlapping matches would count as well. An empty
// `what` is no use here, as it matches at each position.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A named change to the sample. In the schema test the name is only a label for messages, while
// the refusal and note tests also search for it in the text produced, so there it must be the
// exact wording.
struct Variant {
  const char* name;
  std::function<void(Invoice&)> change;
};

// Every kind and every optional block the writer makes passes the schema.
TEST(Fattxml, VariantsPassTheSchema) {
  const Variant variants[] = {
      {"business", [](Invoice&) {}},
      {"public administration with references",
       [](Invoice& inv) {
         inv.data.kind = 2;
         inv.data.recipientCode = "UFABCD";
         // The order number and date sit on the rows, while the order, contract, CUP and CIG come
         // from the reference below, whose initialisers follow the field order of PaReference.
         for (InvoiceLine& l : inv.lines) l.ndoc2 = "ORD-7", l.data2 = rt::Date::FromYmd(2024, 1, 5);
         inv.references = {{"         101", "C", "UFABCD", "ORD-7", "CONTR-2024", "CUP123", "CIG456"}};
       }},
      {"consumer with personal fiscal code",
       [](Invoice& inv) {
         inv.data.kind = 4;
         inv.data.recipientCode = "0000000";
         // Without a VAT number the buyer is identified by the personal fiscal code alone.
         inv.header.piva = "";
         inv.header.cf = "RSSMRA80A01F205X";
       }},
      {"filconad with pec",
       [](Invoice& inv) {
         inv.data.kind = 5;
         inv.data.pec = "cliente@pec.it";
       }},
      {"natural person seller, stamp, discount",
       [](Invoice& inv) {
         inv.seller.fiscal.naturalPerson = true;
         inv.seller.fiscal.firstName = "Mario";
         inv.seller.fiscal.surname = "Rossi";
         inv.data.stampDuty = 2;
         inv.header.sconto = 10;
         inv.header.importo = 350;
         inv.header.importoS = 315;
         // The summaries must follow the 10% discount: 300 becomes 270 with tax 270 x 0.22 =
         // 59.40, and 50 becomes 45. With the old amounts the invoice would be refused before the
         // schema is reached.
         inv.vat = {{"Aliquota 22", 22, 270, 59.4, ""}, {"Esente", 0, 45, 0, "N3.1"}};
       }},
      {"two DDT and a credit note",
       [](Invoice& inv) {
         inv.data.docType = "TD04";
         // Rows 1 and 3 share a delivery note while row 2 has another, so the rows of one note are
         // not adjacent.
         inv.lines[0].ddtNum = "D1", inv.lines[0].ddtData = rt::Date::FromYmd(2024, 1, 3);
         inv.lines[1].ddtNum = "D2", inv.lines[1].ddtData = rt::Date::FromYmd(2024, 1, 9);
         inv.lines[2].ddtNum = "D1", inv.lines[2].ddtData = rt::Date::FromYmd(2024, 1, 3);
       }},
      {"no instalments, no contacts, no REA",
       [](Invoice& inv) {
         inv.instalments.clear();
         inv.seller.tel.clear();
         inv.seller.mail.clear();
         inv.seller.fiscal.rea.clear();
       }},
  };
  for (const Variant& v : variants) {
    Invoice inv = SampleInvoice();
    v.change(inv);
    const XmlResult r = BuildInvoiceXml(inv);
    // ASSERT ends the whole test at the first refused variant, since there is no XML left to
    // validate. Schema errors only use EXPECT, so the remaining variants still run.
    ASSERT_TRUE(r.ok()) << v.name << ": " << r.error;
    EXPECT_EQ(SchemaErrors(r.xml), "") << v.name;
  }
}

// What was written reads back with the same header, lines and totals.
TEST(Fattxml, RoundTripGivesTheSameDocument) {
  Invoice inv = SampleInvoice();
  // Quotes, ampersand, angle brackets and accented letters have to survive both the escaping on
  // writing and the decoding on reading.
  inv.lines[1].descrc = "Caffè \"moka\" & tazze <6> à è ì ò ù °";
  const ReceivedInvoice r = ReadInvoiceBytes(Xml(inv), "x.xml", "PZ");
  ASSERT_TRUE(r.found) << r.error;
  EXPECT_EQ(r.summary.idPaese, "IT");
  EXPECT_EQ(r.summary.idCodice, "01234567890");
  EXPECT_EQ(r.summary.denominazione, inv.seller.name);
  EXPECT_EQ(r.summary.indirizzo, "Via Roma 1");
  EXPECT_EQ(r.summary.comune, "Milano");
  EXPECT_EQ(r.summary.tipoDocumento, "TD01");
  EXPECT_EQ(rt::ISOD(r.summary.data), inv.header.dataDoc);
  EXPECT_EQ(r.summary.numero, "125/2024");
  // 300.00 + 66.00 + 50.00: both taxable amounts plus the tax at 22%. It is compared as text,
  // which also pins the two decimals.
  EXPECT_EQ(r.summary.importoTotaleDocumento, "416.00");
  EXPECT_EQ(r.buyer.denominazione, inv.header.ragSoc);
  EXPECT_EQ(r.buyer.idCodice, "09876543217");
  // An ASSERT, because the loop below indexes three rows and would read past the end if fewer came
  // back.
  ASSERT_EQ(r.lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const InvoiceLine& w = inv.lines[i];
    const ReceivedLine& l = r.lines[i];
    EXPECT_EQ(l.numeroLinea, std::to_string(w.nri));
    // The writer turns the euro sign into "EUR", so the expected text gets the same replacement
    // before it is compared.
    EXPECT_EQ(l.descrizione, rt::StrTran(w.descrc, "€", "EUR"));
    EXPECT_DOUBLE_EQ(l.quantita, w.qtaPa);
    EXPECT_DOUBLE_EQ(l.prezzoUnitario, w.prezzPa);
    // The file holds the total rounded to cents. Comparing it with the bare product works because
    // the sample's products are already whole cents.
    EXPECT_DOUBLE_EQ(l.prezzoTotale, w.qtaPa * w.prezzPa);
    EXPECT_DOUBLE_EQ(l.aliquotaIVA, w.ivaPa);
    EXPECT_EQ(l.natura, rt::AllTrim(w.ivaNat));
  }
  ASSERT_EQ(r.vat.size(), 2u);
  EXPECT_DOUBLE_EQ(r.vat[0].imponibileImporto, 300);
  EXPECT_DOUBLE_EQ(r.vat[0].imposta, 66);
  EXPECT_EQ(r.vat[1].natura, "N3.1");
  EXPECT_EQ(r.vat[1].riferimentoNormativo, "Esente art. 8");
  EXPECT_TRUE(r.remarks.empty());
  ASSERT_TRUE(r.transmission.has_value());
  EXPECT_EQ(r.transmission->progressivoInvio, "12");
  EXPECT_EQ(r.transmission->codiceDestinatario, "ABC1234");
}

TEST(Fattxml, TextIsUtf8EscapedByTheLibraryWithoutControlCharacters) {
  Invoice inv = SampleInvoice();
  // The space after the escape ends it; a letter such as "c" in that place would be taken as
  // another hexadecimal digit. The expected text below shows the two treatments: the control
  // character vanishes, while the tab becomes a space.
  inv.lines[0].descrc = "Riga\x01 con\ttab & <tag> è";
  const std::string xml = Xml(inv);
  EXPECT_NE(xml.find("<Denominazione>Caffè Bianchi &lt;Più&gt; srl</Denominazione>"), std::string::npos);
  EXPECT_NE(xml.find("<Denominazione>Rossi &amp; Figli S.r.l.</Denominazione>"), std::string::npos);
  EXPECT_NE(xml.find("<Descrizione>Riga con tab &amp; &lt;tag&gt; è</Descrizione>"), std::string::npos);
  EXPECT_NE(xml.find("Bullone \"speciale\" 10EUR"), std::string::npos);
  EXPECT_TRUE(rt::IsValidUtf8(xml));
  // No numeric character references: accented letters must stand in the file as UTF-8 bytes.
  EXPECT_EQ(xml.find("&#"), std::string::npos);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<p:FatturaElettronica "));
  EXPECT_TRUE(xml.ends_with("</p:FatturaElettronica>"));
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(Count(xml, "\n"), Count(xml, "\r\n"));
}

// The PEC is given in each case, so its absence from the XML is the writer's decision. Kind 3
// writes it only when the recipient code is the all-zero one, kind 5 writes it and replaces
// whatever code was given with zeros, and kinds 2 and 4 leave it out.
TEST(Fattxml, KindDecidesFormatRecipientAndPec) {
  struct Case {
    int kind;
    const char* recipient;
    const char* format;
    bool pec;
  } cases[] = {{2, "UFABCD", "FPA12", false},
               {3, "0000000", "FPR12", true},
               {3, "ABC1234", "FPR12", false},
               {4, "0000000", "FPR12", false},
               {5, "XYZ9999", "FPR12", true}};
  for (const Case& c : cases) {
    Invoice inv = SampleInvoice();
    inv.data.kind = c.kind;
    inv.data.recipientCode = c.recipient;
    inv.data.pec = "dest@pec.it";
    const std::string xml = Xml(inv);
    EXPECT_NE(xml.find(std::string("versione=\"") + c.format + "\""), std::string::npos) << c.kind;
    EXPECT_NE(xml.find(std::string("<FormatoTrasmissione>") + c.format), std::string::npos) << c.kind;
    EXPECT_EQ(xml.find("<PECDestinatario>") != std::string::npos, c.pec) << c.kind << c.recipient;
    // For kind 5 the input "XYZ9999" must not reach the file.
    const std::string expected = c.kind == 5 ? "0000000" : c.recipient;
    EXPECT_NE(xml.find("<CodiceDestinatario>" + expected + "<"), std::string::npos) << c.kind;
  }
}

// A price with more than two decimals keeps them: the exchange system
// checks the line total against quantity x unit price.
TEST(Fattxml, UnitPricesKeepTheirDecimalsSoLineTotalsAddUp) {
  Invoice inv = SampleInvoice();
  inv.lines[0].qtaPa = 100;
  inv.lines[0].prezzPa = 0.333;
  inv.lines[1].qtaPa = 3;
  inv.lines[1].prezzPa = 0.333;
  // The rows give 100 x 0.333 = 33.30 and 3 x 0.333 = 0.999, written as 1.00. The taxable amount
  // is therefore 34.30 and the tax 34.30 x 0.22 = 7.546, rounded to 7.55. A price cut to 0.33
  // would give 33.00 for the first row.
  inv.vat[0] = {"Aliquota 22", 22, 34.30, 7.55, ""};
  const std::string xml = Xml(inv);
  EXPECT_NE(xml.find("<PrezzoUnitario>0.333</PrezzoUnitario>\r\n        <PrezzoTotale>33.30</PrezzoTotale>"),
            std::string::npos);
  EXPECT_NE(xml.find("<PrezzoTotale>1.00</PrezzoTotale>"), std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
}

// The document discount is written once, as each rate's share in its
// Arrotondamento; the body's ScontoMaggiorazione is left out, so a receiver
// reading the file back finds every rate's lines + rounding = its taxable
// amount and a total that counts the discount once.
TEST(Fattxml, DocumentDiscountIsWrittenOnceAsTheRatesRounding) {
  Invoice inv = SampleInvoice();
  inv.header.sconto = 10;
  inv.header.importoS = 315;
  inv.header.ivaS = 59.4;
  inv.vat = {{"Aliquota 22", 22, 270, 59.4, ""}, {"Esente", 0, 45, 0, "N3.1"}};
  const std::string xml = Xml(inv);
  EXPECT_EQ(xml.find("ScontoMaggiorazione"), std::string::npos);
  // The rows at 22% still add up to 300.00, since they are written before the discount. 300.00 -
  // 30.00 = 270.00 is what the summary declares, and in the same way 50.00 - 5.00 = 45.00 for the
  // exempt row.
  EXPECT_NE(xml.find("<Arrotondamento>-30.00</Arrotondamento>\r\n        <ImponibileImporto>270.00"),
            std::string::npos);
  EXPECT_NE(xml.find("<Arrotondamento>-5.00</Arrotondamento>"), std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
  const ReceivedInvoice r = ReadInvoiceBytes(xml, "x", "");
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(r.remarks.empty());
  // 270.00 + 59.40 + 45.00. The discount is already inside the taxable amounts, so taking it off
  // once more would give a lower total.
  EXPECT_EQ(r.summary.importoTotaleDocumento, "374.40");
  // Repeats the receiver's arithmetic from what was read back: for each summary, the rows of the
  // same rate and nature plus the rounding must equal the taxable amount.
  double total = 0;
  for (const ReceivedVat& v : r.vat) {
    double lines = 0;
    for (const ReceivedLine& l : r.lines)
      if (l.aliquotaIVA == v.aliquotaIVA && l.natura == v.natura) lines += l.prezzoTotale;
    EXPECT_NEAR(lines + v.arrotondamento, v.imponibileImporto, 1e-9) << v.aliquotaIVA;
    total += v.imponibileImporto + v.imposta;
  }
  EXPECT_NEAR(total, 374.40, 1e-9);
}

// Without a document discount a rate's summary may differ from its lines
// by the cents of rounding, at most one per line: that is its
// Arrotondamento. A larger gap is no rounding and refuses the file.
TEST(Fattxml, ARoundingIsWrittenOnlyWithinACentPerLine) {
  // With two rows at 22% the tolerance is two cents, so a gap of 0.02 passes and 0.03 is refused.
  // With a 10% discount the expected amount is 270.00: 270.01 leaves a gap of one cent and gives a
  // rounding of 270.01 - 300.00 = -29.99, while 270.05 is five cents off and is refused. An empty
  // text means that no rounding element is written.
  struct Case {
    double taxable22;  // two lines of 300.00 at 22%
    double sconto;
    const char* rounding;  // nullptr: refused
  } cases[] = {{300, 0, ""},        {300.02, 0, "0.02"},  {299.98, 0, "-0.02"}, {300.03, 0, nullptr},
               {301, 0, nullptr},   {270.01, 10, "-29.99"}, {270.05, 10, nullptr}};
  for (const Case& c : cases) {
    Invoice inv = SampleInvoice();
    inv.header.sconto = c.sconto;
    // The exempt summary follows the discount exactly, 50.00 or 45.00, so only the 22% rate can
    // cause a refusal.
    const double exempt = 50 * (100 - c.sconto) / 100;
    // The tax is recomputed from the altered taxable amount; otherwise the check on the tax could
    // refuse the invoice instead of the one under test.
    inv.vat = {{"Aliquota 22", 22, c.taxable22, rt::Round(c.taxable22 * 0.22, 2), ""},
               {"Esente", 0, exempt, 0, "N3.1"}};
    const XmlResult r = BuildInvoiceXml(inv);
    if (c.rounding == nullptr) {
      EXPECT_FALSE(r.ok()) << c.taxable22;
      EXPECT_NE(r.error.find("DatiRiepilogo[22.00]/ImponibileImporto: l'imponibile dell'aliquota 22,00"),
                std::string::npos)
          << r.error;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.taxable22 << ": " << r.error;
    // Ties the rounding to the 22% block: the element must come directly after that rate. The
    // position is used only in the cases that expect one.
    const std::size_t at = r.xml.find("<AliquotaIVA>22.00</AliquotaIVA>\r\n        <Arrotondamento>");
    if (*c.rounding == 0) {
      EXPECT_EQ(r.xml.find("Arrotondamento"), std::string::npos) << c.taxable22;
    } else {
      EXPECT_NE(at, std::string::npos) << c.taxable22;
      EXPECT_NE(r.xml.find(std::string("<Arrotondamento>") + c.rounding + "<"), std::string::npos) << c.taxable22;
    }
    EXPECT_TRUE(ReadInvoiceBytes(r.xml, "x", "").remarks.empty()) << c.taxable22;
  }
}

// Two VAT codes of one rate and nature (two exemptions) stand together
// against the lines of that rate: no rounding is made up for either, and
// the file reads back without a difference.
TEST(Fattxml, SummariesSharingARateAndNatureShareItsLines) {
  Invoice inv = SampleInvoice();
  inv.lines[2].ivaNat = "N4";
  // Copied after the nature was changed, so both exempt rows carry "N4". Their 50 + 30 = 80 has to
  // match the two summaries together, as a row does not tell which of the two codes it belongs to.
  InvoiceLine fourth = inv.lines[2];
  fourth.nri = 4;
  fourth.descrc = "Consulenza esente";
  fourth.prezzPa = 30;
  inv.lines.push_back(fourth);
  inv.header.importo = inv.header.importoS = 380;
  inv.vat = {{"Aliquota 22", 22, 300, 66, ""}, {"Esente art. 10 n. 18", 0, 50, 0, "N4"},
             {"Esente art. 10 n. 27", 0, 30, 0, "N4"}};
  std::string xml = Xml(inv);
  EXPECT_EQ(xml.find("Arrotondamento"), std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
  EXPECT_TRUE(ReadInvoiceBytes(xml, "x", "").remarks.empty());

  // A document discount: the rate's rounding once, on its first summary.
  inv.header.sconto = 10;
  inv.header.importoS = 342;
  inv.header.ivaS = 59.4;
  inv.vat = {{"Aliquota 22", 22, 270, 59.4, ""}, {"Esente art. 10 n. 18", 0, 45, 0, "N4"},
             {"Esente art. 10 n. 27", 0, 27, 0, "N4"}};
  xml = Xml(inv);
  // One rounding for the 22% rate and one for the exempt pair, although there are three summaries.
  // The pair's rows give 80.00 and its summaries 45.00 + 27.00 = 72.00, so the first carries the
  // whole -8.00 and the second none.
  EXPECT_EQ(Count(xml, "<Arrotondamento>"), 2u);
  EXPECT_NE(xml.find("<Arrotondamento>-8.00</Arrotondamento>\r\n        <ImponibileImporto>45.00"), std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
  EXPECT_TRUE(ReadInvoiceBytes(xml, "x", "").remarks.empty());
}

TEST(Fattxml, ReferenceBlocks) {
  // Two DDT: one block each with its rows; "*" rows give none.
  Invoice inv = SampleInvoice();
  inv.lines[0].ddtNum = "D1", inv.lines[0].ddtData = rt::Date::FromYmd(2024, 1, 3);
  inv.lines[1].ddtNum = "D2", inv.lines[1].ddtData = rt::Date::FromYmd(2024, 1, 9);
  std::string xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<DatiDDT>"), 2u);
  EXPECT_NE(xml.find("<NumeroDDT>D1</NumeroDDT>\r\n        <DataDDT>2024-01-03</DataDDT>\r\n        "
                     "<RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>"),
            std::string::npos);
  // With a single delivery note left, the block is written without row numbers; they appear only
  // when there are several notes to tell apart.
  inv.lines[1].ddtNum = "D1", inv.lines[1].ddtData = rt::Date::FromYmd(2024, 1, 3);
  xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<DatiDDT>"), 1u);
  EXPECT_EQ(xml.find("RiferimentoNumeroLinea"), std::string::npos);

  // A business invoice from one customer order names it; without a number the block is left out.
  inv = SampleInvoice();
  // The order block depends on this count as well as on the rows: the number and date are taken
  // from the rows' NDOC2 and DATA2.
  inv.data.orderCount = 1;
  for (InvoiceLine& l : inv.lines) l.ndoc2 = "OC 55", l.data2 = rt::Date::FromYmd(2024, 1, 2);
  xml = Xml(inv);
  EXPECT_NE(xml.find("<DatiOrdineAcquisto>\r\n        <IdDocumento>OC 55</IdDocumento>\r\n        "
                     "<Data>2024-01-02</Data>"),
            std::string::npos);
  for (InvoiceLine& l : inv.lines) l.ndoc2.clear();
  EXPECT_EQ(Xml(inv).find("DatiOrdineAcquisto"), std::string::npos);

  // Public administration: order with CUP and CIG, and the contract.
  inv = SampleInvoice();
  inv.data.kind = 2;
  inv.data.recipientCode = "UFABCD";
  inv.references = {{"         101", "C", "UFABCD", "ORD-7", "CONTR-2024", "CUP123", "CIG456"}};
  // The rows supply only the order's date here; its number "ORD-7" comes from the reference.
  for (InvoiceLine& l : inv.lines) l.data2 = rt::Date::FromYmd(2024, 1, 5);
  xml = Xml(inv);
  EXPECT_NE(xml.find("<IdDocumento>ORD-7</IdDocumento>\r\n        <Data>2024-01-05</Data>\r\n        "
                     "<CodiceCUP>CUP123</CodiceCUP>\r\n        <CodiceCIG>CIG456</CodiceCIG>"),
            std::string::npos);
  EXPECT_NE(xml.find("<DatiContratto>\r\n        <IdDocumento>CONTR-2024</IdDocumento>"), std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
}

// A credit note names the invoices it corrects, after the contracts and
// before the DDT, as the schema orders them.
TEST(Fattxml, ACreditNoteNamesTheInvoicesItCorrects) {
  Invoice inv = SampleInvoice();
  inv.data.docType = "TD04";
  // The second linked invoice has no number, so it must give no block; that is why one block is
  // expected below.
  inv.data.linkedInvoices = {{"21-P", rt::Date::FromYmd(2024, 2, 5)}, {"", rt::Date::FromYmd(2024, 2, 6)}};
  inv.lines[0].ddtNum = "D1", inv.lines[0].ddtData = rt::Date::FromYmd(2024, 1, 3);
  const std::string xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<DatiFattureCollegate>"), 1u);
  EXPECT_NE(xml.find("<DatiFattureCollegate>\r\n        <IdDocumento>21-P</IdDocumento>\r\n        "
                     "<Data>2024-02-05</Data>\r\n      </DatiFattureCollegate>\r\n      <DatiDDT>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(SchemaErrors(xml), "");
}

TEST(Fattxml, PaymentsAndBuyerIdentity) {
  Invoice inv = SampleInvoice();
  std::string xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<DettaglioPagamento>"), 2u);
  EXPECT_NE(xml.find("<DataRiferimentoTerminiPagamento>2024-02-29<"), std::string::npos);
  EXPECT_EQ(Count(xml, "<IBAN>IT60X0542811101000000123456</IBAN>"), 2u);
  // The instalments still hold their valid IBAN, but with this payment method it is not written.
  // `xml` keeps the earlier text, which the next check relies on.
  inv.header.mpagpa = "MP12";
  EXPECT_EQ(Xml(inv).find("<IBAN>"), std::string::npos);

  // Fiscal code equal to the VAT number: IdFiscaleIVA only.
  EXPECT_EQ(Count(xml, "<CodiceFiscale>"), 1u);  // the seller's
  inv.header.cf = "RSSMRA80A01F205X";
  // The buyer still has a VAT number, so a differing fiscal code is not written either, and the
  // one element counted remains the seller's.
  EXPECT_EQ(Count(Xml(inv), "<CodiceFiscale>"), 1u);
  inv.header.piva = "";
  xml = Xml(inv);
  EXPECT_NE(xml.find("<CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale>"), std::string::npos);
  // The remaining VAT identification is the seller's; the buyer now has only the fiscal code.
  EXPECT_EQ(Count(xml, "<IdFiscaleIVA>"), 1u);
}

// The printed invoice speaks the language of the country the file writes:
// an Italian private customer stored without country is "IT" in both.
TEST(Fattxml, TheBuyersCountryIsTheOneTheFileWrites) {
  EXPECT_EQ(BuyerCountry("", "RSSMRA80A01F205X"), "IT");
  // An 11-digit code counts as Italian when its check digit fits: the first ten digits of
  // 09876543217 sum to 43 by the VAT number's rule, and 7 brings that to 50. A blank country is
  // treated like an empty one, while a stored country wins over the fiscal code and is only put in
  // upper case.
  EXPECT_EQ(BuyerCountry(" ", "09876543217"), "IT");
  EXPECT_EQ(BuyerCountry("", "X12345"), "");
  EXPECT_EQ(BuyerCountry("de", "RSSMRA80A01F205X"), "DE");
}

TEST(Fattxml, RefusesWhatTheExchangeSystemWouldRejectNamingTheElement) {
  // Each name is a piece of the expected message, from a bare element path to the full wording.
  // The first entry is used again after the loop, so it must stay one that fails for a credit note
  // too.
  const Variant faults[] = {
      {"FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data", [](Invoice& i) { i.header.dataDoc = {}; }},
      {"DettaglioLinee[3]/Natura", [](Invoice& i) { i.lines[2].ivaNat = ""; }},
      {"DatiRiepilogo[22.00]/Imposta", [](Invoice& i) { i.vat[0].iva = 60; }},
      {"DatiTrasmissione/CodiceDestinatario", [](Invoice& i) { i.data.recipientCode = ""; }},
      {"CessionarioCommittente/Sede/CAP", [](Invoice& i) { i.header.cap = "1012"; }},
      {"CedentePrestatore/DatiAnagrafici/RegimeFiscale", [](Invoice& i) { i.seller.reFisc = ""; }},
      {"DettaglioLinee[1]/Descrizione", [](Invoice& i) { i.lines[0].descrc = "\x01"; }},
      {"DatiRiepilogo: manca il riepilogo dell'aliquota 10.00",
       [](Invoice& i) { i.lines[0].ivaPa = 10, i.vat[0].imponibile = 50, i.vat[0].iva = 11; }},
      {"DatiRiepilogo[22.00]/ImponibileImporto: l'imponibile dell'aliquota 22,00 (300,00) non corrisponde alla "
       "somma delle sue righe (50,00)",
       [](Invoice& i) { i.lines[0].ivaPa = 10; }},
      {"DatiTrasmissione/ProgressivoInvio: manca il numero progressivo di invio: si assegna stampando il "
       "documento dalla sua scheda (\"Gestione documento\", Stampa)",
       [](Invoice& i) { i.data.progressive = ""; }},
      {"DatiTrasmissione/ProgressivoInvio: valore non valido \"12-4\"", [](Invoice& i) { i.data.progressive = "12-4"; }},
      {"DettaglioLinee[3]/Natura: il codice IVA \"N3\" ha la natura generica \"N3\"",
       [](Invoice& i) { i.lines[2].ivaNat = "N3", i.lines[2].civaPa = "N3"; }},
      {"DatiRiepilogo[0.00]/Natura: il codice IVA \"E6\" ha la natura generica \"N6\"",
       [](Invoice& i) { i.lines[2].ivaNat = "N6.1", i.vat[1].nat = "N6", i.vat[1].code = "E6"; }},
      {"DatiRiepilogo[0.00]/Natura: il codice IVA \"E2\" ha la natura generica \"N2\"",
       [](Invoice& i) { i.lines[2].ivaNat = "N2.1", i.vat[1].nat = "N2", i.vat[1].code = "E2"; }},
      // A row whose text was emptied keeps its amount: never dropped.
      {"DettaglioLinee[2]/Descrizione: la riga 2 ha un importo (50,00) ma nessuna descrizione",
       [](Invoice& i) { i.lines[1].descrc = "  "; }},
      {"IdFiscaleIVA/IdCodice: la partita IVA \"09876543210\" del cliente Caffè Bianchi <Più> srl non è valida",
       [](Invoice& i) { i.header.piva = i.header.cf = "09876543210"; }},
      {"CodiceFiscale: il codice fiscale \"RSSMRA80A01F205Y\" del cliente Caffè Bianchi <Più> srl non è valido",
       [](Invoice& i) { i.header.piva = "", i.header.cf = "RSSMRA80A01F205Y"; }},
      {"DatiGeneraliDocumento/Numero: il numero del documento \"ABC/\" non contiene cifre",
       [](Invoice& i) { i.header.numDoc = "ABC/"; }},
      {"DatiGeneraliDocumento/Data: la data del documento 11/02/2024 è successiva alla data di oggi 10/02/2024",
       [](Invoice& i) {
         // Sets today to the sample's date before moving the document one day on, so the result
         // does not depend on the day the test is run.
         i.today = i.header.dataDoc;
         i.header.dataDoc = i.header.dataDoc + 1;
       }},
  };
  for (const Variant& f : faults) {
    Invoice inv = SampleInvoice();
    f.change(inv);
    const XmlResult r = BuildInvoiceXml(inv);
    EXPECT_FALSE(r.ok()) << f.name;
    EXPECT_TRUE(r.xml.empty());
    // The number is taken from the changed invoice, because one of the cases alters the document
    // number itself.
    EXPECT_TRUE(r.error.starts_with("Fattura " + inv.header.numDoc + ": ")) << r.error;
    EXPECT_NE(r.error.find(f.name), std::string::npos) << r.error;
  }
  // A credit note refused among invoices is named as one.
  Invoice note = SampleInvoice();
  note.data.docType = "TD04";
  faults[0].change(note);
  const XmlResult r = BuildInvoiceXml(note);
  EXPECT_TRUE(r.error.starts_with("Nota di credito " + note.header.numDoc + ": ")) << r.error;
}

// The firm's own data are mended in the preferences: a refusal of one says
// where, beside the element's path; a customer's field names no preferences.
TEST(Fattxml, AFirmFieldRefusedSaysWhereItIsMended) {
  // Besides the path, the message for a firm's field must end with the preferences page and the
  // field's label. The two CAP cases show the difference: the same kind of fault is the firm's to
  // mend for the seller, but not for the customer.
  const struct {
    const char* path;
    const char* field;  // "" for a field that is no firm's
    void (*change)(Invoice&);
  } cases[] = {
      {"DatiTrasmissione/IdTrasmittente/IdCodice: manca il valore", "C.F.", [](Invoice& i) { i.seller.cfu = ""; }},
      {"CedentePrestatore/Sede/CAP", "Cap", [](Invoice& i) { i.seller.cap = "201"; }},
      {"CedentePrestatore/DatiAnagrafici/RegimeFiscale", "Regime fiscale", [](Invoice& i) { i.seller.reFisc = "RF99"; }},
      {"CessionarioCommittente/Sede/CAP", "", [](Invoice& i) { i.header.cap = "1012"; }},
  };
  for (const auto& c : cases) {
    Invoice inv = SampleInvoice();
    c.change(inv);
    const XmlResult r = BuildInvoiceXml(inv);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
    if (*c.field != 0) {
      EXPECT_TRUE(r.error.ends_with(std::string(" (dato dell'azienda: si corregge in Servizi > Preferenze, pagina "
                                                "\"Azienda\", campo \"") + c.field + "\")"))
          << r.error;
    } else {
      EXPECT_EQ(r.error.find("Preferenze"), std::string::npos) << r.error;
    }
  }
}

// A later record of a row printed on several lines has neither text nor
// figures: it is no row of its own.
TEST(Fattxml, ContinuationRecordsAreNoRows) {
  Invoice inv = SampleInvoice();
  // The inserted record has the number of row 1 but no description and zero figures, so it is
  // skipped. A record with an amount and no description is a different matter and is refused.
  InvoiceLine more;
  more.nri = 1;
  inv.lines.insert(inv.lines.begin() + 1, more);
  const std::string xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<DettaglioLinee>"), 3u);
  // A foreign customer's VAT number and today's date are not refused.
  inv.header.pivan = "DE";
  inv.header.piva = "123456789";
  // The document's own date as today is the boundary: only a later document date is refused.
  inv.today = inv.header.dataDoc;
  EXPECT_EQ(SchemaErrors(Xml(inv)), "");
}

// An optional value that cannot go into the file is left out with a note:
// the invoice is still written and passes the schema.
TEST(Fattxml, OptionalValuesThatCannotBeWrittenAreLeftOutWithANote) {
  // Each case breaks exactly one optional value, so exactly one note is expected, and it must name
  // the document and the element. The phone number has 13 characters even without its spaces, one
  // more than fits. The last IBAN differs from the valid one only in its final digit, so its check
  // fails.
  const Variant cases[] = {
      {"Telefono", [](Invoice& i) { i.seller.tel = "+39 02 1234 5678"; }},
      {"Email", [](Invoice& i) { i.seller.mail = "info at rossi.it"; }},
      {"CedentePrestatore/Sede/Provincia", [](Invoice& i) { i.seller.prov = "Milano"; }},
      {"CessionarioCommittente/Sede/Provincia",
       [](Invoice& i) {
         i.header.pivan = "DE";
         i.header.piva = "123456789";
         i.header.prov = "Bayern";
       }},
      {"DettaglioPagamento[1]/IBAN", [](Invoice& i) { i.instalments[0].bank = "IT60X0542811101000000123450"; }},
  };
  for (const Variant& c : cases) {
    Invoice inv = SampleInvoice();
    c.change(inv);
    const XmlResult r = BuildInvoiceXml(inv);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
    EXPECT_EQ(SchemaErrors(r.xml), "") << c.name;
    ASSERT_EQ(r.notes.size(), 1u) << c.name;
    EXPECT_TRUE(r.notes[0].starts_with("Fattura 125/2024: ")) << r.notes[0];
    EXPECT_NE(r.notes[0].find(c.name), std::string::npos) << r.notes[0];
  }
  Invoice inv = SampleInvoice();
  inv.instalments[0].bank = "IT60X0542811101000000123450";
  const std::string xml = Xml(inv);
  EXPECT_EQ(Count(xml, "<IBAN>"), 1u);  // the second instalment's is valid

  // A private customer stored without country: an Italian fiscal code says "IT".
  inv = SampleInvoice();
  // The country can come only from the fiscal code here, as neither a VAT number nor a stored
  // country is left.
  inv.data.kind = 4;
  inv.data.recipientCode = "0000000";
  inv.header.piva = "";
  inv.header.pivan = "";
  inv.header.cf = "RSSMRA80A01F205X";
  const XmlResult r = BuildInvoiceXml(inv);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.xml.find("<Nazione>IT</Nazione>\r\n      </Sede>\r\n    </CessionarioCommittente>"),
            std::string::npos);
  EXPECT_EQ(SchemaErrors(r.xml), "");
  // The VAT number's rule would need a final 3 instead of 1, so the country stays unknown. The
  // country is a required element, so this is a refusal and not a note.
  inv.header.cf = "12345678901";  // no check digit: not known to be Italian
  EXPECT_NE(BuildInvoiceXml(inv).error.find("CessionarioCommittente/Sede/Nazione"), std::string::npos);
}

// A quantity keeps its decimals: the line total is quantity x unit price.
TEST(Fattxml, QuantitiesKeepTheirDecimals) {
  Invoice inv = SampleInvoice();
  inv.lines[0].qtaPa = 100.125;
  inv.lines[0].prezzPa = 2;
  // 100.125 x 2 = 200.25, and with the 50.00 of the second row the taxable amount is 250.25. The
  // tax is 250.25 x 0.22 = 55.055, rounded to 55.06. A quantity cut to two decimals would no
  // longer give the written row total.
  inv.vat[0] = {"Aliquota 22", 22, 250.25, 55.06, ""};
  const std::string xml = Xml(inv);
  EXPECT_NE(xml.find("<Quantita>100.125</Quantita>\r\n        <PrezzoUnitario>2.00</PrezzoUnitario>\r\n        "
                     "<PrezzoTotale>200.25</PrezzoTotale>"),
            std::string::npos);
  EXPECT_EQ(SchemaErrors(xml), "");
  EXPECT_DOUBLE_EQ(ReadInvoiceBytes(xml, "x", "").lines[0].quantita, 100.125);
}

TEST(Fattxml, FailedWriteRemovesTheOlderFileOfTheSameName) {
  testing_support::TempDir dir;
  Invoice inv = SampleInvoice();
  std::string error;
  const std::string name = WriteInvoiceFile(inv, dir.path(), &error);
  // An ASSERT, because the later steps need a file that really exists under this name.
  ASSERT_EQ(name, "IT01234567890_00012.xml") << error;
  EXPECT_EQ(SchemaErrors(testing_support::ReadFileBytes(dir.file(name))), "");
  inv.header.dataDoc = {};
  EXPECT_EQ(WriteInvoiceFile(inv, dir.path(), &error), "");
  EXPECT_NE(error.find("/Data"), std::string::npos);
  // The refused invoice has the same progressive and so the same file name. The first file must be
  // gone, or it could be taken for the result of the second call.
  EXPECT_EQ(testing_support::ReadFileBytes(dir.file(name)), "");
  // A valid invoice in a folder that does not exist: the build succeeds and opening the file
  // fails, which must give the file message and not a refusal of the invoice.
  EXPECT_EQ(WriteInvoiceFile(SampleInvoice(), dir.path() + "missing/", &error), "");
  EXPECT_EQ(error, "Impossibile creare il file Fatura PA !");
}

TEST(Fattxml, NumberAndNameForms) {
  EXPECT_EQ(NPTRIM(1234.5), "1234.50");
  EXPECT_EQ(NPTRIM(-3), "-3.00");
  // The double nearest to 1.005 lies slightly below it, so plain formatting to two decimals would
  // give 1.00. The amount has to be rounded as it reads in decimal.
  EXPECT_EQ(NPTRIM(1.005), "1.01");
  EXPECT_EQ(PriceText(2), "2.00");
  EXPECT_EQ(PriceText(1.234), "1.234");
  EXPECT_EQ(PriceText(-0.33333), "-0.33333");
  Seller s;
  s.vatId = "IT01234567890";
  s.cfu = "01234567890";
  EXPECT_EQ(FILEPA("12", s), "IT01234567890_00012.xml");
  // The progressive is trimmed before it is padded with zeros, so leading blanks do not end up in
  // the file name.
  EXPECT_EQ(FILEPA("  7", s), "IT01234567890_00007.xml");
  // Well-formed multi-byte text passes, while the four raw byte sequences are malformed UTF-8 and
  // must be refused.
  for (auto [bytes, ok] : {std::pair{"caffè €", true}, std::pair{"\xC0\xAF", false}, std::pair{"\xED\xA0\x80", false},
                           std::pair{"\xE2\x82", false}, std::pair{"\xF4\x90\x80\x80", false}})
    EXPECT_EQ(WellFormedUtf8(bytes), ok) << bytes;
  EXPECT_EQ(SUBPIVA("IT01234567890"), std::make_pair(std::string("IT"), std::string("01234567890")));

  // The share capital as the company data hold it, typed the Italian way.
  for (auto [typed, written] : {std::pair{"10000", "10000.00"}, std::pair{"10.000,00", "10000.00"},
                                std::pair{"1.500.000", "1500000.00"}, std::pair{"25000.50", "25000.50"}}) {
    Invoice inv = SampleInvoice();
    inv.seller.fiscal.shareCapital = typed;
    EXPECT_NE(Xml(inv).find(std::string("<CapitaleSociale>") + written + "<"), std::string::npos) << typed;
  }
}

}  // namespace
}  // namespace einvoice
