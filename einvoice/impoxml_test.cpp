/*
 * Checks how a received FatturaPA file becomes a ReceivedInvoice, from the text of single elements
 * up to signed files and refusals. Most tests pass an in-memory document to Read, usually one
 * assembled by Invoice, and look at the fields, remarks, gaps, missing element or error that come
 * back. Tests that need a path, the size limit, the messages or a signature call IMPOXML on
 * fixtures or on files written to a temporary directory. Variants of a document are made by
 * replacing exact pieces of its text, so the wording inside Invoice is part of what the tests rely
 * on. The message sink is the one global state touched: the test that installs a sink removes it
 * again.
 */
#include "einvoice/impoxml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "einvoice/einvoice_test_support.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace einvoice {
namespace {

using testing_support::FixturesDir;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// A body with the elements a test names, inside a valid header.
std::string Invoice(const std::string& seller, const std::string& documentExtra, const std::string& lines) {
  // The seller text lands inside Anagrafica, documentExtra after Numero in DatiGeneraliDocumento,
  // and lines inside DatiBeniServizi, so a DatiRiepilogo has to be passed as part of lines. The
  // sender and the seller carry the same IdPaese and IdCodice text, so a replacement aimed at one
  // of them must include a neighbouring tag. The second address, in StabileOrganizzazione, is
  // there to show that it does not overwrite the one in Sede.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<p:FatturaElettronica versione=\"FPR12\" xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/"
         "fatture/v1.2\"><FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
         "<IdCodice>01234567890</IdCodice></IdTrasmittente><ProgressivoInvio>7</ProgressivoInvio>"
         "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000</CodiceDestinatario>"
         "</DatiTrasmissione><CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>"
         "01234567890</IdCodice></IdFiscaleIVA><Anagrafica>" +
         seller +
         "</Anagrafica></DatiAnagrafici><Sede><Indirizzo>Via A &amp; B</Indirizzo><NumeroCivico>1&amp;2"
         "</NumeroCivico><CAP>20100</CAP><Comune>Milano</Comune></Sede><StabileOrganizzazione><Indirizzo>Altrove"
         "</Indirizzo></StabileOrganizzazione></CedentePrestatore><CessionarioCommittente><DatiAnagrafici>"
         "<CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale><Anagrafica><Denominazione>Noi</Denominazione></Anagrafica>"
         "</DatiAnagrafici></CessionarioCommittente></FatturaElettronicaHeader>"
         "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>"
         "<Divisa>EUR</Divisa><Data>2024-05-06</Data><Numero>9</Numero>" +
         documentExtra + "</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>" + lines +
         "</DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>";
}

// The unit "PZ" is passed explicitly, so a line without UnitaMisura gets a known value and no
// settings are needed. The body number stays at its default 0, which reads every invoice of the
// text into one result.
ReceivedInvoice Read(const std::string& xml) { return ReadInvoiceBytes(xml, "f.xml", "PZ"); }

TEST(Impoxml, ReadsTheOfficialSamples) {
  for (const char* name : {"IT01234567890_FPA01.xml", "IT01234567890_FPR01.xml", "IT01234567890_FPR02.xml"}) {
    const std::string path = FixturesDir() + "fatturapa/" + name;
    const ReceivedInvoice r = IMPOXML(path, true, "PZ");
    // ASSERT leaves the test at once, which matters because the checks below make sense only for a
    // file that was read; the reader's own reason is printed with the name.
    ASSERT_TRUE(r.found) << name << r.error;
    EXPECT_EQ(r.summary.idCodice, "01234567890") << name;
    EXPECT_FALSE(r.summary.denominazione.empty());
    EXPECT_EQ(r.summary.numero, "123");
    EXPECT_EQ(r.summary.tipoDocumento, "TD01");
    EXPECT_FALSE(rt::ISOD(r.summary.data).IsEmpty());
    // The name is compared as a std::string because comparing two char pointers would compare
    // addresses. FPR02 is the sample with two lines, the others have one.
    EXPECT_EQ(r.lines.size(), name == std::string("IT01234567890_FPR02.xml") ? 2u : 1u);
    EXPECT_EQ(r.vat.size(), 1u);
    // The streamed message is evaluated only when the check fails, that is when remarks has an
    // element, so front() is not called on an empty vector.
    EXPECT_TRUE(r.remarks.empty()) << r.remarks.front();
    // This also guards the dereference of pa.transmission after the loop, which reads one of the
    // same files again.
    ASSERT_TRUE(r.transmission.has_value());
  }
  const ReceivedInvoice pa = IMPOXML(FixturesDir() + "fatturapa/IT01234567890_FPA01.xml", true, "PZ");
  EXPECT_EQ(pa.summary.denominazione, "ALPHA SRL");
  EXPECT_DOUBLE_EQ(pa.lines[0].quantita, 5);
  EXPECT_EQ(pa.lines[0].unitaMisura, "PZ");
  EXPECT_EQ(pa.transmission->formatoTrasmissione, "FPA12");
}

TEST(Impoxml, ReadsXmlAsXmlMeansIt) {
  const std::string pretty = ReadFileBytes(FixturesDir() + "fatturapa/IT01234567890_FPR02.xml");
  std::string oneLine;
  // Joining the whole sample into one line shows that line breaks between elements carry no
  // meaning. The comparison below relies on the compared values having no line break inside them,
  // since the loop would remove that one too.
  for (char c : pretty) {
    if (c != '\n' && c != '\r') oneLine += c;
  }
  const ReceivedInvoice a = Read(pretty), b = Read(oneLine);
  ASSERT_TRUE(b.found);
  EXPECT_EQ(a.lines.size(), b.lines.size());
  EXPECT_EQ(a.lines[0].descrizione, b.lines[0].descrizione);
  EXPECT_EQ(a.summary.denominazione, b.summary.denominazione);

  // Values over several lines, CDATA, standard references, any prefix.
  const std::string lines =
      "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Prima riga\nseconda riga &#224; &amp; "
      "<![CDATA[<b>x</b>]]></Descrizione><PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale>"
      "<AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>";
  const ReceivedInvoice r = Read(Invoice("<Denominazione>Alfa</Denominazione>", "", lines));
  ASSERT_EQ(r.lines.size(), 1u);
  // The line break inside the value is kept, &#224; becomes "à" (code point 224), and the tags
  // inside the CDATA section stay literal text instead of becoming child elements.
  EXPECT_EQ(r.lines[0].descrizione, "Prima riga\nseconda riga à & <b>x</b>");
  EXPECT_EQ(r.summary.indirizzo, "Via A & B");
  EXPECT_EQ(r.summary.numeroCivico, "1&2");
  // Every "<" first gets the prefix, then the places where it does not belong are undone one by
  // one. The order matters: a closing tag such as "</b>" first turns into "<q:/b>", the next step
  // makes it "</q:b>", and only then can the later replacement restore "</b>" inside the CDATA
  // text.
  std::string prefixed = rt::StrTran(Invoice("<Denominazione>Alfa</Denominazione>", "", lines), "<", "<q:");
  prefixed = rt::StrTran(prefixed, "<q:/", "</q:");
  prefixed = rt::StrTran(prefixed, "<q:?xml", "<?xml");
  prefixed = rt::StrTran(prefixed, "<q:![CDATA[", "<![CDATA[");
  prefixed = rt::StrTran(prefixed, "<q:b>", "<b>");
  prefixed = rt::StrTran(prefixed, "</q:b>", "</b>");
  // The root element already has the prefix p, and "<q:p:" would not be a valid name, so its
  // opening and closing tags go back to p.
  prefixed = rt::StrTran(prefixed, "<q:p:", "<p:");
  prefixed = rt::StrTran(prefixed, "</q:p:", "</p:");
  // The prefix q has to be declared on the root, or a namespace-aware parser would reject the
  // text. It is bound to "urn:q", not to the FatturaPA namespace, so the read that follows
  // succeeds only if elements are recognised by their local name.
  prefixed = rt::StrTran(prefixed, "xmlns:p=", "xmlns:q=\"urn:q\" xmlns:p=");
  const ReceivedInvoice q = Read(prefixed);
  ASSERT_TRUE(q.found) << q.error;
  EXPECT_EQ(q.lines.size(), 1u);
  EXPECT_EQ(q.summary.comune, "Milano");
  // The permanent establishment's address never replaces the office's.
  EXPECT_EQ(r.summary.indirizzo, "Via A & B");
}

// The expected values follow from the line's own amounts. Two discounts are joined as written, and
// 10.00 less 10 % less 5 % is the 8.55 of the total. A discount given only as an amount becomes a
// percentage of the price: 2.00 of 10.00 is "20,00", with a comma because it is computed, while
// percentages copied from the file keep their point. A missing quantity is the total divided by
// the discounted price: 15.00 / 5.00 = 3. SC gives "-", MG gives "+".
TEST(Impoxml, CompletesLines) {
  struct Case {
    const char* what;
    const char* line;
    double quantity;
    const char* tipo;
    const char* percent;
  } cases[] = {
      {"two discounts", "<Quantita>1.00</Quantita><PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC"
                        "</Tipo><Percentuale>10.00</Percentuale></ScontoMaggiorazione><ScontoMaggiorazione><Tipo>SC"
                        "</Tipo><Percentuale>5.00</Percentuale></ScontoMaggiorazione><PrezzoTotale>8.55</PrezzoTotale>",
       1, "-", "10.00+5.00"},
      {"amount only", "<Quantita>1.00</Quantita><PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC"
                      "</Tipo><Importo>2.00</Importo></ScontoMaggiorazione><PrezzoTotale>8.00</PrezzoTotale>",
       1, "-", "20,00"},
      {"no quantity", "<PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale>", 1, "", ""},
      {"no quantity, discounted", "<PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC</Tipo>"
                                  "<Percentuale>50.00</Percentuale></ScontoMaggiorazione><PrezzoTotale>15.00"
                                  "</PrezzoTotale>",
       3, "-", "50.00"},
      {"surcharge", "<Quantita>2.00</Quantita><PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>MG"
                    "</Tipo><Percentuale>10.00</Percentuale></ScontoMaggiorazione><PrezzoTotale>22.00</PrezzoTotale>",
       2, "+", "10.00"},
  };
  for (const Case& c : cases) {
    // None of the cases has a UnitaMisura, so each of them must come back with the default "PZ".
    // There is no DatiRiepilogo either, which does not stop the lines from being read.
    const std::string line = std::string("<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>x</Descrizione>") +
                             c.line + "<AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>";
    const ReceivedInvoice r = Read(Invoice("<Denominazione>A</Denominazione>", "", line));
    // The size is asserted before lines[0] is used, because indexing an empty vector is undefined
    // behaviour.
    ASSERT_EQ(r.lines.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(r.lines[0].quantita, c.quantity) << c.what;
    EXPECT_EQ(r.lines[0].tipo, c.tipo) << c.what;
    EXPECT_EQ(r.lines[0].percentuale, c.percent) << c.what;
    EXPECT_EQ(r.lines[0].unitaMisura, "PZ") << c.what;
  }
}

TEST(Impoxml, PersonFundAndWithholding) {
  // The fund contribution is consistent with its base: 4.00 % of 1000.00 is 40.00. The document
  // has no DettaglioLinee at all, so the fund line is the only line that can appear.
  const std::string extra =
      "<DatiRitenuta><TipoRitenuta>RT01</TipoRitenuta><ImportoRitenuta>100.00</ImportoRitenuta><AliquotaRitenuta>"
      "20.00</AliquotaRitenuta></DatiRitenuta><DatiBollo><BolloVirtuale>SI</BolloVirtuale><ImportoBollo>2.00"
      "</ImportoBollo></DatiBollo><DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
      "<ImportoContributoCassa>40.00</ImportoContributoCassa><ImponibileCassa>1000.00</ImponibileCassa>"
      "<AliquotaIVA>22.00</AliquotaIVA></DatiCassaPrevidenziale>";
  // The name comes before the surname here and both have stray spaces; the composed denomination
  // must still be the surname first, trimmed, with one space between.
  const ReceivedInvoice r = Read(Invoice("<Nome> Mario </Nome><Cognome>Rossi </Cognome>", extra, ""));
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.summary.denominazione, "Rossi Mario");
  ASSERT_EQ(r.lines.size(), 1u);
  const ReceivedLine& fund = r.lines[0];
  // The fund code TC22 is shown as "INPS", and the two parts of the description are separated by a
  // carriage return alone, not by a line feed. The numbers appear as the file writes them, with a
  // point.
  EXPECT_EQ(fund.descrizione, "INPS 4.00 %\rImponibile € 1000.00");
  // The fund line has its own unit, so the default "PZ" passed by Read must not be applied to it.
  EXPECT_EQ(fund.unitaMisura, "n°");
  EXPECT_DOUBLE_EQ(fund.quantita, 1);
  EXPECT_DOUBLE_EQ(fund.prezzoUnitario, 40);
  EXPECT_DOUBLE_EQ(fund.prezzoTotale, 40);
  EXPECT_DOUBLE_EQ(fund.aliquotaIVA, 22);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0], "Ritenuta acconto persone fisiche 20.00 % uguale a € 100.00");
  ASSERT_TRUE(r.stamp.has_value());
  EXPECT_EQ(r.stamp->importoBollo, "2.00");
}

// An exempt fund contribution keeps its nature: it counts with the lines of
// that nature against their summary.
TEST(Impoxml, AnExemptFundKeepsItsNature) {
  const std::string extra =
      "<DatiCassaPrevidenziale><TipoCassa>TC04</TipoCassa><AlCassa>4.00</AlCassa><ImportoContributoCassa>40.00"
      "</ImportoContributoCassa><ImponibileCassa>1000.00</ImponibileCassa><AliquotaIVA>0.00</AliquotaIVA>"
      "<Natura>N4</Natura></DatiCassaPrevidenziale>";
  // The line of 1000.00 and the contribution of 40.00 together make the 1040.00 of the N4 summary.
  // If the fund line lost its nature, N4 would add up to 1000.00 against 1040.00 and a remark
  // would appear.
  const std::string lines =
      "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Visita</Descrizione><PrezzoUnitario>1000.00"
      "</PrezzoUnitario><PrezzoTotale>1000.00</PrezzoTotale><AliquotaIVA>0.00</AliquotaIVA><Natura>N4</Natura>"
      "</DettaglioLinee><DatiRiepilogo><AliquotaIVA>0.00</AliquotaIVA><Natura>N4</Natura><ImponibileImporto>"
      "1040.00</ImponibileImporto><Imposta>0.00</Imposta></DatiRiepilogo>";
  const ReceivedInvoice r = Read(Invoice("<Denominazione>Studio</Denominazione>", extra, lines));
  // The fund line comes after the invoice lines, so it is at index 1.
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].natura, "N4");
  EXPECT_TRUE(r.remarks.empty()) << r.remarks.front();
}

TEST(Impoxml, TextEncodings) {
  // Bytes that are not UTF-8 read as Windows-1252; the program's old
  // references for "à" and "€" read back as those characters.
  const ReceivedInvoice a = Read(Invoice("<Denominazione>Caff\xE8 &#135; &#x80;</Denominazione>", "", ""));
  // The byte E8 followed by a space is not valid UTF-8, so the bytes decide against the declared
  // encoding. By the XML standard the two references would be the control characters U+0087 and
  // U+0080, which is why they need a reading of their own.
  EXPECT_EQ(a.summary.denominazione, "Caffè à €");
  std::string latin = Invoice("<Denominazione>Caff\xE8</Denominazione>", "", "");
  // Here the declaration names a single-byte encoding. E8 is "è" in both ISO-8859-1 and
  // Windows-1252, so the result is the same whichever of the two is applied.
  latin = rt::StrTran(latin, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
  EXPECT_EQ(Read(latin).summary.denominazione, "Caffè");
}

TEST(Impoxml, SummaryTotalsAreAuthoritativeAndDifferencesNamed) {
  const std::string line =
      "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>x</Descrizione><PrezzoUnitario>10.00"
      "</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>";
  // The rounding argument is a whole Arrotondamento element or an empty string, so the same text
  // serves for a summary with and without one. The line always totals 10.00.
  auto summary = [&](const char* taxable, const char* rounding) {
    return line + "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA>" + rounding + "<ImponibileImporto>" + taxable +
           "</ImponibileImporto><Imposta>2.20</Imposta></DatiRiepilogo>";
  };
  // Explained by its Arrotondamento: no remark, but the gap is there for
  // the clerk to see, both totals named.
  const ReceivedInvoice rounded =
      Read(Invoice("<Denominazione>A</Denominazione>", "", summary("15.00", "<Arrotondamento>5.00</Arrotondamento>")));
  // 15.00 less the rounding of 5.00 is the 10.00 of the lines, so nothing is left to remark; the
  // gap compares the plain totals, 15.00 against 10.00, and is therefore still listed.
  EXPECT_TRUE(rounded.remarks.empty());
  EXPECT_EQ(GapsText(rounded), "Aliquota 22,00: riepilogo 15,00, righe 10,00 (arrotondamento 5,00)");
  // Any difference without one is named, within the exchange system's
  // tolerance or beyond it; the summary's figure stays.
  for (const char* taxable : {"10.50", "15.00"}) {
    const ReceivedInvoice r = Read(Invoice("<Denominazione>A</Denominazione>", "", summary(taxable, "")));
    ASSERT_TRUE(r.found);
    ASSERT_EQ(r.remarks.size(), 1u) << taxable;
    // The taxable amount stays the one of the summary and is not replaced by the 10.00 of the
    // lines.
    EXPECT_DOUBLE_EQ(r.vat[0].imponibileImporto, rt::Val(taxable));
    EXPECT_EQ(GapsText(r), "Aliquota 22,00: riepilogo " + rt::StrTran(taxable, ".", ",") + ", righe 10,00");
  }
  const ReceivedInvoice even = Read(Invoice("<Denominazione>A</Denominazione>", "", summary("10.00", "")));
  EXPECT_TRUE(even.remarks.empty());
  EXPECT_EQ(GapsText(even), "");
  // The replacement hits both PrezzoUnitario and PrezzoTotale, but not the rate, whose text ends
  // in "22.00<". With a comma "1,5" is not a number under the strict reading, and the first remark
  // must name PrezzoUnitario.
  const ReceivedInvoice bad = Read(Invoice("<Denominazione>A</Denominazione>", "", rt::StrTran(line, "10.00<", "1,5<")));
  ASSERT_FALSE(bad.remarks.empty());
  EXPECT_NE(bad.remarks[0].find("PrezzoUnitario"), std::string::npos);
}

// A file lacking what an invoice cannot do without is read, the first
// missing element named for the import to refuse it.
TEST(Impoxml, NamesTheFirstMandatoryElementMissing) {
  const std::string line =
      "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>x</Descrizione><PrezzoUnitario>10.00"
      "</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>";
  const std::string summary =
      "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>10.00</ImponibileImporto><Imposta>2.20"
      "</Imposta></DatiRiepilogo>";
  const std::string whole = Invoice("<Denominazione>A</Denominazione>", "", line + summary);
  // The uncut document must lack nothing, otherwise the cases below could report an element that
  // was missing from the start.
  EXPECT_EQ(Read(whole).missing, "");
  // Each case removes one piece of the complete document. The numbers 25 and 19 added to the
  // position of a closing tag are the length of that tag, so the cut ends just after it; they must
  // change together with the tag's name.
  const struct {
    std::string cut;
    const char* missing;
  } cases[] = {
      {"<Numero>9</Numero>", "DatiGeneraliDocumento/Numero"},
      {"<TipoDocumento>TD01</TipoDocumento>", "DatiGeneraliDocumento/TipoDocumento"},
      {"<Data>2024-05-06</Data>", "DatiGeneraliDocumento/Data"},
      {"<Divisa>EUR</Divisa>", "DatiGeneraliDocumento/Divisa"},
      {"<CodiceDestinatario>0000000</CodiceDestinatario>", "DatiTrasmissione/CodiceDestinatario"},
      {"<ProgressivoInvio>7</ProgressivoInvio>", "DatiTrasmissione/ProgressivoInvio"},
      {"<FormatoTrasmissione>FPR12</FormatoTrasmissione>", "DatiTrasmissione/FormatoTrasmissione"},
      {"<IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice></IdTrasmittente>",
       "DatiTrasmissione/IdTrasmittente"},
      {whole.substr(whole.find("<CessionarioCommittente>"),
                    whole.find("</CessionarioCommittente>") + 25 - whole.find("<CessionarioCommittente>")),
       "FatturaElettronicaHeader/CessionarioCommittente"},
      {whole.substr(whole.find("<DatiTrasmissione>"),
                    whole.find("</DatiTrasmissione>") + 19 - whole.find("<DatiTrasmissione>")),
       "FatturaElettronicaHeader/DatiTrasmissione"},
      {summary, "DatiBeniServizi/DatiRiepilogo"},
      {line, "DatiBeniServizi/DettaglioLinee"},
      {whole.substr(whole.find("<FatturaElettronicaBody>"),
                    whole.find("</FatturaElettronicaBody>") + 25 - whole.find("<FatturaElettronicaBody>")),
       "FatturaElettronicaBody"},
  };
  for (const auto& c : cases) {
    // If a cut no longer matches the text of Invoice, the document stays whole, missing is empty
    // and the check below fails, so a stale case cannot pass unnoticed.
    const ReceivedInvoice r = Read(rt::StrTran(whole, c.cut, ""));
    ASSERT_TRUE(r.found) << c.missing;
    EXPECT_TRUE(r.missing.ends_with(c.missing)) << r.missing;
  }
  // An element that is present but holds nothing except blanks counts as missing.
  EXPECT_TRUE(Read(rt::StrTran(whole, "<Numero>9</Numero>", "<Numero> </Numero>")).missing.ends_with("/Numero"));
  // The sender's country and code, each on its own.
  EXPECT_EQ(Read(rt::StrTran(whole, "<IdTrasmittente><IdPaese>IT</IdPaese>", "<IdTrasmittente>")).missing,
            "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdPaese");
  // The cut includes the closing IdTrasmittente tag because the seller has an IdCodice with the
  // same digits, which has to stay.
  EXPECT_EQ(Read(rt::StrTran(whole, "<IdCodice>01234567890</IdCodice></IdTrasmittente>", "</IdTrasmittente>")).missing,
            "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdCodice");
}

// A text longer than the schema allows is refused before anything is
// read: no supplier's system sends one, and megabytes of it would stall
// the window.
TEST(Impoxml, RefusesTextsLongerThanTheSchemaAllows) {
  // Each text is exactly at its limit, 80 and 1000 characters, and must be accepted. The 5000
  // characters of the attachment show that attachments are not subject to the length check.
  const std::string ok = Invoice("<Denominazione>" + std::string(80, 'a') + "</Denominazione>", "",
                                 "<DettaglioLinee><Descrizione>" + std::string(1000, 'x') + "</Descrizione>"
                                 "</DettaglioLinee><Allegati><Attachment>" + std::string(5000, 'Q') +
                                     "</Attachment></Allegati>");
  EXPECT_TRUE(Read(ok).found) << Read(ok).error;
  // The first and last case exceed their limit by a single character, 81 over 80 and 201 over 200.
  // The middle one has 3 << 20 = 3145728 characters, to show that the refusal does not slow down
  // with size.
  const struct {
    std::string xml;
    const char* element;
  } cases[] = {
      {Invoice("<Denominazione>" + std::string(81, 'a') + "</Denominazione>", "", ""),
       "CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione (81 caratteri, al massimo 80)"},
      {Invoice("<Denominazione>A</Denominazione>", "",
               "<DettaglioLinee><Descrizione>" + std::string(3 << 20, 'x') + "</Descrizione></DettaglioLinee>"),
       "DatiBeniServizi/DettaglioLinee/Descrizione (3145728 caratteri, al massimo 1000)"},
      {Invoice("<Denominazione>A</Denominazione>", "<Causale>" + std::string(201, 'c') + "</Causale>", ""),
       "DatiGeneraliDocumento/Causale (201 caratteri"},
  };
  // The long strings are already built at this point, so the time measured is the reader's alone;
  // the five seconds cover all the cases together.
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    const ReceivedInvoice r = Read(c.xml);
    EXPECT_FALSE(r.found);
    EXPECT_NE(r.error.find(c.element), std::string::npos) << r.error;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Characters, not bytes: 80 accented letters are 160 bytes.
  std::string accents;
  // "è" takes two bytes in UTF-8, so a limit counted in bytes would see 160 and refuse a name that
  // the schema allows.
  for (int i = 0; i < 80; ++i) accents += "è";
  EXPECT_TRUE(Read(Invoice("<Denominazione>" + accents + "</Denominazione>", "", "")).found);
}

// Hostile files are refused at once, with a message, and nothing expands.
TEST(Impoxml, RefusesHostileInputQuickly) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  // Each entity refers ten times to the one before it, and the first refers to "lol". Expanding
  // lol9 would give 10^9 copies of three characters, about 3 GB, from a text of a few hundred
  // bytes.
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + rt::Replicate("&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";", 10) + "\">";
  laughs += "]><p:FatturaElettronica xmlns:p=\"x\"><FatturaElettronicaHeader>&lol9;</FatturaElettronicaHeader>"
            "</p:FatturaElettronica>";
  // The entity points to a local file, whose content would end up in the header if external
  // entities were loaded.
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p:FatturaElettronica "
      "xmlns:p=\"x\"><FatturaElettronicaHeader>&e;</FatturaElettronicaHeader></p:FatturaElettronica>";
  std::string deep = "<p:FatturaElettronica xmlns:p=\"x\"><FatturaElettronicaHeader>";
  // The elements are never closed, so the text is malformed anyway; what matters is that 100000
  // levels of nesting end in an error and not in an exhausted stack.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const auto start = std::chrono::steady_clock::now();
  // The last input starts like DER: 30 opens a SEQUENCE and 82 announces a length in two bytes.
  // Those are "g" and "a", 0x6761 or 26465 bytes, far more than the text holds.
  for (const std::string& bytes : {laughs, external, deep, std::string("\x30\x82garbage")}) {
    const ReceivedInvoice r = Read(bytes);
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Impoxml, FileErrorsShowTheirMessagesThenTheWarning) {
  TempDir dir;
  rt::RecordingSink sink;
  // The sink is global and points to a local object, so it has to be reset before this test ends.
  // No ASSERT stands between the two calls, since one that failed would leave the function with
  // the pointer still set.
  rt::SetMessageSink(&sink);
  IMPOXML(dir.file("none.xml"), false, "PZ");
  const std::string big = dir.file("big.xml");
  WriteFileBytes(big, "<");
  // The file is extended from one byte to 67108865, one more than the limit, without writing its
  // content.
  std::filesystem::resize_file(big, kMaxFileBytes + 1);
  IMPOXML(big, false, "PZ");
  const std::string plain = dir.file("plain.xml");
  WriteFileBytes(plain, "<?xml version=\"1.0\"?><altro/>");
  IMPOXML(plain, false, "PZ");
  rt::SetMessageSink(nullptr);
  using E = rt::RecordingSink::Event;
  // The missing file and the oversized one each give an error. The third file opens and is
  // well-formed XML with another root, so it appears in the list of warnings below and not here.
  EXPECT_EQ(sink.Texts(E::Error),
            (std::vector<std::string>{"Errore in lettura del file: " + dir.file("none.xml") + " !",
                                      "La memoria libera è insufficente per la importazione del file " + big + " !"}));
  EXPECT_EQ(sink.Texts(E::Warning),
            (std::vector<std::string>{"il file '" + dir.file("none.xml") + "' non contiene una fattura elettronica !",
                                      "il file '" + big + "' non contiene una fattura elettronica !",
                                      "il file '" + plain + "' non contiene una fattura elettronica !"}));
}

// Signed files in every form a supplier's system sends them.
TEST(Impoxml, OpensSignedFiles) {
  TempDir dir;
  const std::string xmlPath = FixturesDir() + "fatturapa/IT01234567890_FPR02.xml";
  const std::string key = dir.file("k.pem"), cert = dir.file("c.pem");
  // The test needs the openssl command and a shell. The -nodes and -subj options keep it from
  // asking for a passphrase or a name, which would block an unattended run. Paths are in single
  // quotes, so a temporary directory with an apostrophe in its name would break the commands.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=t -days 1 -keyout '" + key +
                           "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto sign = [&](const char* form, const std::string& out) {
    // With -nodetach the XML is embedded in the signed message; a detached signature would leave
    // nothing to read. The -binary option keeps openssl from converting line endings, so the
    // content stays byte for byte the sample.
    const std::string cmd = "openssl cms -sign -nodetach -binary -in '" + xmlPath + "' -signer '" + cert +
                            "' -inkey '" + key + "' -outform " + form + " -out '" + out + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  ASSERT_TRUE(sign("DER", dir.file("a.xml.p7m")));
  ASSERT_TRUE(sign("PEM", dir.file("b.xml.p7m")));
  ASSERT_EQ(std::system(("openssl base64 -in '" + dir.file("a.xml.p7m") + "' -out '" + dir.file("c.xml.p7m") + "'")
                            .c_str()),
            0);
  // This encodes the base64 text of the previous step again, giving the twice-encoded form.
  ASSERT_EQ(std::system(("openssl base64 -in '" + dir.file("c.xml.p7m") + "' -out '" + dir.file("d.xml.p7m") + "'")
                            .c_str()),
            0);
  // The unsigned sample is the reference: each of the four signed forms must give the same seller
  // name and number of lines.
  const ReceivedInvoice plain = IMPOXML(xmlPath, true, "PZ");
  for (const char* f : {"a.xml.p7m", "b.xml.p7m", "c.xml.p7m", "d.xml.p7m"}) {
    const ReceivedInvoice r = IMPOXML(dir.file(f), true, "PZ");
    ASSERT_TRUE(r.found) << f << ": " << r.error;
    EXPECT_EQ(r.summary.denominazione, plain.summary.denominazione) << f;
    EXPECT_EQ(r.lines.size(), plain.lines.size()) << f;
  }
  // A signed file cut short is refused, not half read.
  const std::string der = ReadFileBytes(dir.file("a.xml.p7m"));
  // Half of the DER bytes still begin like a valid message, but the lengths declared inside it run
  // past the end.
  WriteFileBytes(dir.file("cut.xml.p7m"), der.substr(0, der.size() / 2));
  EXPECT_FALSE(IMPOXML(dir.file("cut.xml.p7m"), true, "PZ").found);
}

}  // namespace
}  // namespace einvoice
