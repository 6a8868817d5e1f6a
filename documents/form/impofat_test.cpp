/*
 * Runs whole e-invoice imports on generated or sample XML files and checks what they leave in the
 * registry, the document tables, the attachment folder and the message sink. A test writes a file,
 * queues the clerk's answers in sink_ in the order the questions will come, and then calls IMPOFAT
 * through a form whose file chooser returns that path. The answers must be queued first, because
 * the questions are asked inside the call. SALVA then confirms the import, or ABBANDONA takes it
 * out again. The place reached in a file of several invoices is kept in a static of the import, so
 * it passes from one form to the next and from one test to another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "documents/form/form_test_support.h"
#include "platform/testing/tempdir.h"
#include "records/allegati.h"
#include "registry/anagrafi.h"

namespace documents::form {
namespace {

using testsupport::FormTest;

// A received invoice file with the given supplier and DettaglioLinee.
std::string ReceivedInvoice(const std::string& country, const std::string& vat, const std::string& name,
                            const std::string& number, const std::string& lines) {
  // The lines argument fills the whole DatiBeniServizi element, so it has to bring its
  // DatiRiepilogo along with the DettaglioLinee; an empty string makes an invoice without lines.
  // The type is TD01, which the import stores as BAF, not as a credit note. The arguments go in
  // unescaped, so a name with an ampersand would break the XML.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<p:FatturaElettronica versione="FPR12" xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2">
 <FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice>
  </IdTrasmittente><ProgressivoInvio>1</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione>
  <CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione><CedentePrestatore><DatiAnagrafici>
  <IdFiscaleIVA><IdPaese>)" + country + "</IdPaese><IdCodice>" + vat + R"(</IdCodice></IdFiscaleIVA>
  <Anagrafica><Denominazione>)" + name + R"(</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore>
  <CessionarioCommittente><DatiAnagrafici><CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale><Anagrafica>
  <Denominazione>NOI</Denominazione></Anagrafica></DatiAnagrafici></CessionarioCommittente>
 </FatturaElettronicaHeader>
 <FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>
  <Divisa>EUR</Divisa><Data>2026-03-15</Data><Numero>)" + number + R"(</Numero></DatiGeneraliDocumento></DatiGenerali>
  <DatiBeniServizi>)" + lines + R"(</DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>)";
}

// The helpers leave settings and answers to each test: iFatFM decides whether lines become rows
// without an item or are matched to items, and it has to be set before Import is called.
class ImportInvoiceTest : public FormTest {
 protected:
  // The chooser set here is consulted only when no invoice of an earlier file is waiting, or when
  // the clerk declines it; otherwise IMPOFAT reopens the remembered path. The form comes back with
  // its import still pending, so the caller decides between SALVA and ABBANDONA.
  std::unique_ptr<MoviformLogic> Import(const std::string& path) {
    FormUi ui;
    // The path is captured by value because the form handed back outlives this call's argument.
    ui.chooseInvoiceFile = [path] { return path; };
    auto form = std::make_unique<MoviformLogic>(ui);
    form->Open(Params("A", "F"));
    form->IMPOFAT();
    return form;
  }
  // This file's supplier number fails its check digit, so the first import of it asks a question
  // and needs a queued answer.
  static std::string Sample() { return testing_support::FixturesDir() + "fatturapa/IT01234567890_FPR01.xml"; }
};

TEST_F(ImportInvoiceTest, AReceivedInvoiceBecomesAPurchaseInvoiceWithItsSupplierRowsAndFile) {
  shell::Glob().settings.iFatFM = true;
  // The import writes this code as COD_IVA of a supplier it adds; the code of a row is looked up
  // from the line's own rate and nature.
  shell::Glob().settings.iva = "22";
  sink_.AnswerNext(true);  // the sample's supplier, whose VAT number fails its check
  auto form = Import(Sample());
  const FormState& st = form->State();
  ASSERT_TRUE(st.Stored());
  // Any document type other than TD04 takes this cause.
  EXPECT_EQ(st.CCAUS, "BAF");
  registry::ANAGRAFI a({}, true, true);
  a.SetOrder("PIVA");
  ASSERT_TRUE(a.Seek(db::Value(std::string("01234567890"))));
  // A supplier added by the import gets its name in upper case, and that name is also the one the
  // document carries.
  EXPECT_EQ(rt::RTrim(a.NOME()), "SOCIETA' ALPHA SRL");
  // T2 marks the record as a supplier; the import sets it on a new record and on a found one where
  // it is blank.
  EXPECT_EQ(a.T2(), "X");
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "123");
  EXPECT_EQ(h.DATADOC(), rt::Date::FromYmd(2014, 12, 18));
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  // ARIGHE holds record numbers, so the lines table has to be moved to the row before its fields
  // are read.
  form->Lines().GoTo(st.ARIGHE[0].recno);
  EXPECT_EQ(rt::RTrim(form->Lines().DESCRIZ()), "DESCRIZIONE DELLA FORNITURA");
  EXPECT_EQ(form->Lines().QTA(), 5);
  EXPECT_EQ(rt::AllTrim(form->Lines().COD_IVA()), "22");
  // Attachments are looked up by the letter P followed by the protocol number, the same two values
  // the import stores in FILT and RIF.
  EXPECT_EQ(FILEALLE("P" + st.CNUMPROT), std::vector<std::string>{"IT01234567890_FPR01.xml"});
  EXPECT_TRUE(std::filesystem::exists(AttachmentFolder() + "IT01234567890_FPR01.xml"));
  // One document takes one invoice: only a refusal gives the button back, so after a successful
  // import it stays disabled.
  EXPECT_TRUE(st.look.disabled.count("FATX"));
  // The sample's VAT number fails its check digit: the clerk was asked.
  const std::vector<std::string> questions = sink_.Texts(rt::RecordingSink::Event::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "La partita IVA 01234567890 del fornitore SOCIETA' ALPHA SRL non è valida: la cifra di "
                          "controllo non corrisponde.\rRegistrare comunque il fornitore e importare la fattura ?");
  // An empty string from SALVA means the save went through, and from here on the import is no
  // longer pending.
  EXPECT_EQ(form->SALVA(), "");

  // The same file again: the supplier is found, the number reported, the
  // stored copy kept and the new one named apart.
  sink_.Clear();
  // The VAT number is found in the registry this time, so the check digit question of the first
  // import is not reached again.
  sink_.AnswerNext(true);  // register it all the same
  auto again = Import(Sample());
  EXPECT_EQ(a.CountLive(), 4u);  // the three of the fixture and the supplier
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  // Finding the text at position 0 is a test for how the warning begins; the details after the
  // number are left open.
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning)[0].rfind("Documenti già registrati col n° 123", 0), 0u);
  // The first copy still holds the plain name, so FreeName puts "_1" between the stem and the
  // extension.
  EXPECT_EQ(FILEALLE("P" + again->State().CNUMPROT), std::vector<std::string>{"IT01234567890_FPR01_1.xml"});
}

// A file of several invoices: each becomes a document of its own, one after
// the other or the one picked, read alone and checked as a file of one; a
// refused invoice writes nothing and the next import goes on after it.
TEST_F(ImportInvoiceTest, AFileOfSeveralInvoicesIsImportedOneInvoicePerDocument) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  const std::string path = dir.file("lotto.xml");
  // The taxable amount of the summary repeats the price of the single line, so no rounding row
  // appears and the document's amount is exactly the price.
  const auto lines = [](const char* price) {
    return std::string("<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Vite</Descrizione>"
                       "<Quantita>1.00</Quantita><PrezzoUnitario>") + price + "</PrezzoUnitario><PrezzoTotale>" +
           price + "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee><DatiRiepilogo><AliquotaIVA>"
           "22.00</AliquotaIVA><ImponibileImporto>" + price + "</ImponibileImporto><Imposta>0</Imposta></DatiRiepilogo>";
  };
  // The closing tag is 25 characters long, so the cut runs from the opening tag to the end of the
  // closing one and gives a complete body.
  const auto bodyOf = [](const std::string& xml) {
    const auto from = xml.find("<FatturaElettronicaBody>");
    return xml.substr(from, xml.find("</FatturaElettronicaBody>") + 25 - from);
  };
  // This VAT number has a valid check digit, so the questions about which invoice to import are
  // not mixed with one about the supplier.
  std::string xml = ReceivedInvoice("IT", "03123456786", "ALPHA SRL", "7", lines("10.00"));
  const std::string refused = bodyOf(ReceivedInvoice("IT", "03123456786", "ALPHA SRL", "8", ""));
  const std::string third = bodyOf(ReceivedInvoice("IT", "03123456786", "ALPHA SRL", "9", lines("30.00")));
  // The two bodies go in just before the root's closing tag, which gives one header with invoices
  // 7, 8 and 9 in that order; number 8 has no lines.
  xml.insert(xml.find("</p:FatturaElettronica>"), refused + third);
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before an import reads it.
  std::ofstream(path) << xml;
  // The table is opened anew at each call, so the list shows what is stored at that moment and not
  // what a form holds. Amounts are rounded to two decimals so that they compare exactly.
  const auto stored = [] {
    std::vector<std::pair<std::string, double>> docs;
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) docs.emplace_back(rt::AllTrim(h.NUMDOC()), rt::Round(h.IMPORTO(), 2));
    return docs;
  };

  // Yes to invoice 1 of 3 also makes the import remember this path with invoice 2 for the next
  // form.
  sink_.AnswerNext(rt::Answer::Yes);  // the first invoice
  auto first = Import(path);
  ASSERT_TRUE(first->State().Stored());
  ASSERT_EQ(first->State().ARIGHE.size(), 1u);
  EXPECT_EQ(first->SALVA(), "");
  const std::vector<std::string> asked = sink_.Texts(rt::RecordingSink::Event::YesNoCancel);
  // The loop over the invoices stops at the first Yes, so invoices 2 and 3 are not offered here.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Il file contiene 3 fatture: ognuna diventa un documento di acquisto a sé.\rImportare "
                           "in questo documento la fattura 1 di 3, n° 7 del 15/03/2026 ?", 0), 0u);

  // The next import offers the second, which lacks its lines: refused as a
  // file of one invoice would be, nothing written.
  sink_.Clear();
  // Two questions come in this order: whether to go on with the remembered file, then the choice
  // of the invoice, which starts at 2 instead of 1.
  sink_.AnswerNext(true);
  sink_.AnswerNext(rt::Answer::Yes);
  auto second = Import(path);
  // The place in the file moves on to 3 before the chosen invoice is read and checked, so this
  // refusal does not make the next import offer number 8 again.
  EXPECT_FALSE(second->State().Stored());
  // The sink records the three-way choice of the invoice under an event of its own, so only the
  // yes or no question is listed here.
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question),
            std::vector<std::string>{"Importare la fattura successiva (2) del file lotto.xml ?"});
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"Il file non contiene l'elemento obbligatorio "
                                     "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee !\rImpossibile effettuare "
                                     "l'importazione."});
  EXPECT_EQ(stored().size(), 1u);

  // ... and the one after it the third, with its own number and lines.
  sink_.AnswerNext(true);
  sink_.AnswerNext(rt::Answer::Yes);
  // Invoice 3 is the last, so nothing is remembered after it; the next import asks for a file
  // again and starts from invoice 1.
  auto third_ = Import(path);
  ASSERT_TRUE(third_->State().Stored());
  EXPECT_EQ(third_->SALVA(), "");

  // Picking one: the clerk passes the first two by and takes the third.
  sink_.AnswerNext(rt::Answer::No);
  sink_.AnswerNext(rt::Answer::No);
  sink_.AnswerNext(rt::Answer::Yes);
  sink_.AnswerNext(true);  // the number already registered: go on
  // Two times No moves the offer from 1 to 2 to 3. Invoice 9 is already stored from the import
  // before, hence the further answer about its number.
  auto picked = Import(path);
  ASSERT_TRUE(picked->State().Stored());
  // This answers the question ABBANDONA asks before it deletes a pending import.
  sink_.AnswerNext(true);
  picked->ABBANDONA();  // left without saving: the pending import is taken out
  EXPECT_TRUE(picked->Closed());
  // Cancel imports none.
  sink_.AnswerNext(rt::Answer::Cancel);
  // Cancel ends the choice before any place in the file is remembered, so no later import in this
  // process is offered this file.
  EXPECT_FALSE(Import(path)->State().Stored());
  // No answer is left over, which proves that each expected question was really asked.
  EXPECT_EQ(sink_.PendingAnswers(), 0u);

  const auto docs = stored();
  // Number 9 appears once although it was imported twice, because the second copy was abandoned;
  // number 8 was never written.
  EXPECT_EQ(docs, (std::vector<std::pair<std::string, double>>{{"7", 10}, {"9", 30}}));
  registry::ANAGRAFI a({}, true, true);
  EXPECT_EQ(a.CountLive(), 4u);  // the three of the fixture and the supplier, once
}

// The XML is well formed but holds no invoice, so the import stops right after reading, before the
// supplier is looked up or added.
TEST_F(ImportInvoiceTest, AFileWithoutInvoiceOrSupplierNameWritesNothing) {
  testing_support::TempDir dir;
  const std::string path = dir.file("vuota.xml");
  std::ofstream(path) << "<?xml version=\"1.0\"?><root/>";
  auto form = Import(path);
  EXPECT_FALSE(form->State().Stored());
  MOVIDOC h({}, true, true);
  EXPECT_EQ(h.CountLive(), 0u);
  registry::ANAGRAFI a({}, true, true);
  // Three is the number of records the fixture starts with.
  EXPECT_EQ(a.CountLive(), 3u);
}


// With the lines imported as item rows, a line whose item is not found
// writes no row; the user is told which lines the document lacks.
TEST_F(ImportInvoiceTest, LinesWithoutTheirItemAreNamedNotDroppedSilently) {
  // With this setting off, each line goes through SaveInvoiceLine, which needs an item to write a
  // row.
  shell::Glob().settings.iFatFM = false;
  shell::Glob().settings.iva = "22";
  Add("ITEMS", {{"CODICE", testsupport::T(testsupport::Code("7"))}, {"DESCRIZ", testsupport::T("VITE")}, {"TIPO", testsupport::T("I")}, {"UNITA", testsupport::T("PZ")},
                {"COD_FOR", testsupport::T("SUP-1")}, {"COD_IVA", testsupport::T("22")}, {"ALI_IVA", testsupport::N(22)}});
  testing_support::TempDir dir;
  const std::string path = dir.file("ricevuta.xml");
  // The lines add up to 8.00 + 10.00 + 1.00 = 19.00, as the summary says, so no rounding warning
  // joins the one about missing lines.
  std::ofstream(path) << ReceivedInvoice("IT", "00743110157", "Fornitore Uno", "77", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><CodiceArticolo><CodiceTipo>COD</CodiceTipo>
    <CodiceValore>SUP-1</CodiceValore></CodiceArticolo><Descrizione>Vite</Descrizione><Quantita>4.00</Quantita>
    <PrezzoUnitario>2.00</PrezzoUnitario><PrezzoTotale>8.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DettaglioLinee><NumeroLinea>2</NumeroLinea><Descrizione>Trasporto</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DettaglioLinee><NumeroLinea>3</NumeroLinea><CodiceArticolo><CodiceTipo>COD</CodiceTipo>
    <CodiceValore>SUP-9</CodiceValore></CodiceArticolo><Descrizione>Dado</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>1.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>19.00</ImponibileImporto><Imposta>4.18</Imposta>
    </DatiRiepilogo>)");
  auto form = Import(path);
  ASSERT_TRUE(form->State().Stored());
  ASSERT_EQ(form->State().ARIGHE.size(), 1u);
  form->Lines().GoTo(form->State().ARIGHE[0].recno);
  // The row takes the item's own code, not the supplier's code from the file.
  EXPECT_EQ(rt::RTrim(form->Lines().CODICE()), testsupport::Code("7"));
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  // The lines left out are collected and shown in one box after the last line, not one box for
  // each.
  ASSERT_EQ(warnings.size(), 1u);
  // Each line names why it is missing and what would import it.
  const std::string settings =
      "; la importano come riga fuori magazzino \"Importa articoli fuori magazzino\" (Servizi > Preferenze, pagina "
      "Documenti), o la creazione dell'articolo \"Articoli sconosciuti\" (pagina Magazzino)";
  EXPECT_EQ(warnings[0], "Righe della fattura non importate nel documento:\r2: Trasporto - senza codice articolo" +
                             settings + "\r3: Dado - nessun articolo col codice SUP-9" + settings);
}


// A line's surcharge (MG) raises the row's amount as the invoice does; a
// discount (SC) lowers it: the document's total is the invoice's.
TEST_F(ImportInvoiceTest, LineSurchargesAndDiscountsKeepTheInvoiceAmount) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  const std::string path = dir.file("maggiorazione.xml");
  std::ofstream(path) << ReceivedInvoice("IT", "00743110157", "Fornitore Uno", "78", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Urgenza</Descrizione><Quantita>2.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>MG</Tipo><Percentuale>5.00</Percentuale>
    </ScontoMaggiorazione><PrezzoTotale>21.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DettaglioLinee><NumeroLinea>2</NumeroLinea><Descrizione>Vite</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC</Tipo><Percentuale>10.00</Percentuale>
    </ScontoMaggiorazione><PrezzoTotale>9.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>30.00</ImponibileImporto><Imposta>6.60</Imposta>
    </DatiRiepilogo>)");
  auto form = Import(path);
  const FormState& st = form->State();
  ASSERT_EQ(st.ARIGHE.size(), 2u);
  form->Lines().GoTo(st.ARIGHE[0].recno);
  // The discount chain reads a negative percentage as an increase, so a surcharge is stored with
  // its sign turned; the discount below keeps its text.
  EXPECT_EQ(rt::AllTrim(form->Lines().SCONTO()), "-5.00");
  form->Lines().GoTo(st.ARIGHE[1].recno);
  EXPECT_EQ(rt::AllTrim(form->Lines().SCONTO()), "10.00");
  // 21.00 + 9.00; had the surcharge been taken as a discount, the total would be 19.00 + 9.00 =
  // 28.00.
  EXPECT_EQ(st.ctl.CIMPORTO, 30);
}


// The supplier is the one whose whole VAT number is the invoice's: a
// shorter foreign number is no prefix of another supplier's.
TEST_F(ImportInvoiceTest, TheSupplierIsFoundByItsWholeVatNumber) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  // This number begins with 12345, the foreign supplier's whole number, so a seek for 12345 can
  // stop on this record; the comparison that follows the seek has to reject it.
  Add("ANAGRAFI", {{"NOME", testsupport::T("ALTRO FORNITORE")}, {"PIVA_N", testsupport::T("IT")},
                   {"PIVA", testsupport::T("12345678901")}, {"COD_IVA", testsupport::T("22")}});
  testing_support::TempDir dir;
  const std::string path = dir.file("estero.xml");
  // The check digit is verified only for country IT, so this number raises no question and no
  // answer is queued.
  std::ofstream(path) << ReceivedInvoice("AT", "12345", "Lieferant GmbH", "5", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Ware</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>0.00</AliquotaIVA>
    <Natura>N3.2</Natura></DettaglioLinee><DatiRiepilogo><AliquotaIVA>0.00</AliquotaIVA><Natura>N3.2</Natura>
    <ImponibileImporto>10.00</ImponibileImporto><Imposta>0.00</Imposta></DatiRiepilogo>)");
  auto form = Import(path);
  ASSERT_TRUE(form->State().Stored());
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::RTrim(h.NOME()), "LIEFERANT GMBH");
  registry::ANAGRAFI a({}, true, true);
  a.SetOrder("PIVA");
  ASSERT_TRUE(a.Seek(db::Value(std::string("12345678901"))));
  EXPECT_EQ(rt::RTrim(a.NOME()), "ALTRO FORNITORE");
  // A supplier taken as found would have been marked with X, so the blank shows that the import
  // did not touch this record.
  EXPECT_EQ(rt::AllTrim(a.T2()), "");
}

// Tests also use this text to cut the line out of a finished file, so it must stay in the file
// character for character as written here.
const char kLine[] = R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Consulenza</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>)";

// The rounding argument is a complete element or nothing. The tax stays at 2.20, 22% of 10.00,
// whatever taxable amount is passed.
std::string Summary(const std::string& taxable, const std::string& rounding = "") {
  return "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA>" + rounding + "<ImponibileImporto>" + taxable +
         "</ImponibileImporto><Imposta>2.20</Imposta></DatiRiepilogo>";
}

// A refused file stores nothing (no supplier, no document) and gives the
// import button back: the next file imports in the same form.
TEST_F(ImportInvoiceTest, ARefusedFileStoresNothingAndTheFormImportsTheNext) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  // The summary agrees with the line, so this file imports without a warning about totals; the bad
  // files, apart from the first, are this one with a single change.
  const std::string good = ReceivedInvoice("IT", "00743110157", "Fornitore Uno", "31", kLine + Summary("10.00"));
  // A null error means that the message is not compared, only that nothing is stored. In the last
  // case the final digit goes from 7 to 8, which breaks the check digit.
  const struct {
    const char* what;
    std::string xml;
    bool answer;  // to the VAT number's question
    const char* error;
  } cases[] = {
      {"not an invoice", "<?xml version=\"1.0\"?><root/>", true, nullptr},
      {"no number", rt::StrTran(good, "<Numero>31</Numero>", ""), true,
       "Il file non contiene l'elemento obbligatorio "
       "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero !\rImpossibile effettuare l'importazione."},
      {"no summary", rt::StrTran(good, Summary("10.00"), ""), true,
       "Il file non contiene l'elemento obbligatorio FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo !\r"
       "Impossibile effettuare l'importazione."},
      {"no lines", rt::StrTran(good, kLine, ""), true, nullptr},
      {"a price that is no number", rt::StrTran(good, "<PrezzoUnitario>10.00<", "<PrezzoUnitario>10,00<"), true,
       "Il file contiene valori non numerici:\rRiga 1: PrezzoUnitario non numerico (\"10,00\")\rImpossibile "
       "effettuare l'importazione."},
      {"wrong VAT number refused by the clerk", rt::StrTran(good, "00743110157", "00743110158"), false, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string bad = dir.file("bad" + std::to_string(++n) + ".xml");
    std::ofstream(bad) << c.xml;
    const std::string next = dir.file("good" + std::to_string(n) + ".xml");
    std::ofstream(next) << good;
    std::vector<std::string> files{bad, next};
    FormUi ui;
    // The chooser hands out the bad file at the first import and the good one at the second. It
    // refers to the vector, which is declared before the form and so outlives it.
    ui.chooseInvoiceFile = [&files] {
      const std::string f = files.front();
      files.erase(files.begin());
      return f;
    };
    sink_.Clear();
    // Only the last case gets as far as the supplier; the others are refused earlier, and an
    // answer queued for them would be left for a later question.
    if (!c.answer) sink_.AnswerNext(false);
    MoviformLogic form(ui);
    form.Open(Params("A", "F"));
    registry::ANAGRAFI a({}, true, true);
    // Counted anew in each round, because abandoning an import does not remove a supplier it
    // added: one from an earlier good file may already be there.
    const std::size_t subjects = a.CountLive();
    form.IMPOFAT();
    EXPECT_FALSE(form.State().Stored()) << c.what;
    // The refusal has to take the button out of the disabled set, otherwise the second import
    // below would have no button to start it.
    EXPECT_EQ(form.State().look.disabled.count("FATX"), 0u) << c.what;
    if (c.error != nullptr) {
      EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{c.error});
    }
    MOVIDOC h({}, true, true);
    EXPECT_EQ(h.CountLive(), 0u) << c.what;
    EXPECT_EQ(a.CountLive(), subjects) << c.what;
    EXPECT_TRUE(FILEALLE("P").empty()) << c.what;

    // The same form is used on purpose: the state set by the refused attempt must not hinder this
    // one.
    form.IMPOFAT();
    EXPECT_TRUE(form.State().Stored()) << c.what;
    EXPECT_EQ(h.CountLive(), 1u) << c.what;
    // Agreeing to abandon takes the good document out, so the next round starts again from an
    // empty table.
    sink_.AnswerNext(true);
    form.ABBANDONA();
    EXPECT_EQ(h.CountLive(), 0u) << c.what;
  }
}

// Leaving the form before saving an imported invoice takes it out whole:
// the document, its rows and stock, its attached file. A save keeps it.
TEST_F(ImportInvoiceTest, AnAbandonedImportStoresNothing) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  const std::string path = dir.file("abbandonata.xml");
  std::ofstream(path) << ReceivedInvoice("IT", "00743110157", "Fornitore Uno", "32", kLine + Summary("10.00"));
  auto form = Import(path);
  ASSERT_TRUE(form->State().Stored());
  const std::string attached = AttachmentFolder() + "abbandonata.xml";
  EXPECT_TRUE(std::filesystem::exists(attached));
  sink_.Clear();
  // No keeps the form open with the import still pending, which is why the next ABBANDONA asks
  // again.
  sink_.AnswerNext(false);
  form->ABBANDONA();
  EXPECT_FALSE(form->Closed());
  sink_.AnswerNext(true);
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).back(),
            "La fattura importata non è stata salvata.\rAbbandonandola il documento, le sue righe e il file "
            "allegato saranno eliminati: confermi ?");
  MOVIDOC h({}, true, true);
  EXPECT_EQ(h.CountLive(), 0u);
  GIORMAG g({}, true, true);
  EXPECT_EQ(g.CountLive(), 0u);
  DOC d({}, true, true);
  EXPECT_EQ(d.CountLive(), 0u);
  // The file is removed only after its attachment record has been deleted, so both have to be gone
  // here.
  EXPECT_FALSE(std::filesystem::exists(attached));

  // The first copy is gone, so the attachment can take the same name again.
  form = Import(path);
  ASSERT_EQ(form->SALVA(), "");
  // After the save nothing is pending, so leaving the form keeps the document, its stock entry and
  // its attachment.
  form->ABBANDONA();
  EXPECT_EQ(h.CountLive(), 1u);
  EXPECT_EQ(g.CountLive(), 1u);
  EXPECT_EQ(d.CountLive(), 1u);
}

// The summary's taxable amount per rate is what the document stores: a
// difference from the lines becomes a rounding row, and the clerk is told
// both totals, with or without the file's own Arrotondamento.
TEST_F(ImportInvoiceTest, TheStoredTotalsPerRateFollowTheSummary) {
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  // The last field is the line expected for the rate: the lines make 10.00, the summary says
  // 10.50, and the file's own rounding is only mentioned, not subtracted from the difference.
  const struct {
    bool outOfStock;
    std::string rounding;
    const char* shown;
  } cases[] = {
      {true, "", "Aliquota 22,00: riepilogo 10,50, righe 10,00"},
      {true, "<Arrotondamento>0.50</Arrotondamento>", "Aliquota 22,00: riepilogo 10,50, righe 10,00 (arrotondamento 0,50)"},
      {false, "", "Aliquota 22,00: riepilogo 10,50, righe 10,00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    shell::Glob().settings.iFatFM = c.outOfStock;
    const std::string path = dir.file("riepilogo" + std::to_string(++n) + ".xml");
    // Each round has its own number, 41, 42 and 43; a repeated one would bring the duplicate
    // warning first and shift the index checked below.
    std::ofstream(path) << ReceivedInvoice("IT", "00743110157", "Fornitore Uno", "4" + std::to_string(n),
                                           kLine + Summary("10.50", c.rounding));
    sink_.Clear();
    auto form = Import(path);
    ASSERT_TRUE(form->State().Stored());
    // Without the out-of-stock setting the line finds no item and writes no row, so only the
    // rounding row counts. It is still 0.50 and not 10.50, because the difference is taken from
    // the lines of the file, not from the rows stored.
    EXPECT_DOUBLE_EQ(form->State().ctl.CIMPORTO, c.outOfStock ? 10.50 : 0.50) << c.shown;
    const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
    ASSERT_FALSE(warnings.empty());
    // Only the first warning is compared, since the third case shows a second one about the line
    // not imported.
    EXPECT_EQ(warnings[0], std::string("Il riepilogo IVA della fattura non corrisponde alla somma delle righe:\r") +
                               c.shown + "\rIl documento segue il riepilogo, con le righe:\rArrotondamento riepilogo "
                               "IVA 22,00: 0,50");
    ASSERT_EQ(form->SALVA(), "");
  }
}

}  // namespace
}  // namespace documents::form
