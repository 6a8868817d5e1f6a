#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "documents/core/allegati.h"
#include "documents/form/form_test_support.h"
#include "platform/testing/tempdir.h"
#include "registry/anagrafi.h"

namespace documents::form {
namespace {

using testsupport::FormTest;

// A received invoice file with the given supplier and DettaglioLinee.
std::string ReceivedInvoice(const std::string& country, const std::string& vat, const std::string& name,
                            const std::string& number, const std::string& lines) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<p:FatturaElettronica versione="FPR12" xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2">
 <FatturaElettronicaHeader><CedentePrestatore><DatiAnagrafici>
  <IdFiscaleIVA><IdPaese>)" + country + "</IdPaese><IdCodice>" + vat + R"(</IdCodice></IdFiscaleIVA>
  <Anagrafica><Denominazione>)" + name + R"(</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore>
 </FatturaElettronicaHeader>
 <FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>
  <Data>2026-03-15</Data><Numero>)" + number + R"(</Numero></DatiGeneraliDocumento></DatiGenerali>
  <DatiBeniServizi>)" + lines + R"(</DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>)";
}

class ImportInvoiceTest : public FormTest {
 protected:
  std::unique_ptr<MoviformLogic> Import(const std::string& path) {
    FormUi ui;
    ui.chooseInvoiceFile = [path] { return path; };
    auto form = std::make_unique<MoviformLogic>(ui);
    form->Open(Params("A", "F"));
    form->IMPOFAT();
    return form;
  }
  static std::string Sample() { return testing_support::FixturesDir() + "fatturapa/IT01234567890_FPR01.xml"; }
};

TEST_F(ImportInvoiceTest, AReceivedInvoiceBecomesAPurchaseInvoiceWithItsSupplierRowsAndFile) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  auto form = Import(Sample());
  const FormState& st = form->State();
  ASSERT_EQ(st.NMODO, kModeEdit);
  EXPECT_EQ(st.CCAUS, "BAF");
  registry::ANAGRAFI a({}, true, true);
  a.SetOrder("PIVA");
  ASSERT_TRUE(a.Seek(db::Value(std::string("01234567890"))));
  EXPECT_EQ(rt::RTrim(a.NOME()), "SOCIETA' ALPHA SRL");
  EXPECT_EQ(a.T2(), "X");
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "123");
  EXPECT_EQ(h.DATADOC(), rt::Date::FromYmd(2014, 12, 18));
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  form->Lines().GoTo(st.ARIGHE[0].recno);
  EXPECT_EQ(rt::RTrim(form->Lines().DESCRIZ()), "DESCRIZIONE DELLA FORNITURA");
  EXPECT_EQ(form->Lines().QTA(), 5);
  EXPECT_EQ(rt::AllTrim(form->Lines().COD_IVA()), "22");
  EXPECT_EQ(FILEALLE("P" + st.CNUMPROT), std::vector<std::string>{"IT01234567890_FPR01.xml"});
  EXPECT_TRUE(std::filesystem::exists(AttachmentFolder() + "IT01234567890_FPR01.xml"));
  EXPECT_TRUE(st.look.disabled.count("FATX"));
  EXPECT_EQ(form->SALVA(), "");

  // The same file again: the supplier is found, the number reported, the
  // stored copy kept and the new one named apart.
  sink_.Clear();
  sink_.AnswerNext(true);  // register it all the same
  auto again = Import(Sample());
  EXPECT_EQ(a.CountLive(), 4u);  // the three of the fixture and the supplier
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning)[0].rfind("Documenti già registrati col n° 123", 0), 0u);
  EXPECT_EQ(FILEALLE("P" + again->State().CNUMPROT), std::vector<std::string>{"IT01234567890_FPR01_1.xml"});
}

// A file of several invoices (one body each) is refused whole: their lines
// under the last invoice's number would make a document never issued.
TEST_F(ImportInvoiceTest, AFileOfSeveralInvoicesIsRefusedAndWritesNothing) {
  testing_support::TempDir dir;
  const std::string path = dir.file("lotto.xml");
  std::string xml = ReceivedInvoice("IT", "01234567890", "ALPHA SRL", "7", "");
  const std::string body = xml.substr(xml.find("<FatturaElettronicaBody>"),
                                      xml.find("</FatturaElettronicaBody>") + 25 - xml.find("<FatturaElettronicaBody>"));
  xml.insert(xml.find("</p:FatturaElettronica>"), body);
  std::ofstream(path) << xml;
  auto form = Import(path);
  EXPECT_EQ(form->State().NMODO, kModeNew);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"Il file contiene 2 fatture: non possono essere importate in un solo "
                                     "documento.\rImpossibile effettuare l'importazione."});
  MOVIDOC h({}, true, true);
  EXPECT_EQ(h.CountLive(), 0u);
  registry::ANAGRAFI a({}, true, true);
  EXPECT_EQ(a.CountLive(), 3u);
}

TEST_F(ImportInvoiceTest, AFileWithoutInvoiceOrSupplierNameWritesNothing) {
  testing_support::TempDir dir;
  const std::string path = dir.file("vuota.xml");
  std::ofstream(path) << "<?xml version=\"1.0\"?><root/>";
  auto form = Import(path);
  EXPECT_EQ(form->State().NMODO, kModeNew);
  MOVIDOC h({}, true, true);
  EXPECT_EQ(h.CountLive(), 0u);
  registry::ANAGRAFI a({}, true, true);
  EXPECT_EQ(a.CountLive(), 3u);
}


// With the lines imported as item rows, a line whose item is not found
// writes no row; the user is told which lines the document lacks.
TEST_F(ImportInvoiceTest, LinesWithoutTheirItemAreNamedNotDroppedSilently) {
  shell::Glob().settings.iFatFM = false;
  shell::Glob().settings.iva = "22";
  Add("ITEMS", {{"CODICE", testsupport::T(testsupport::Code("7"))}, {"DESCRIZ", testsupport::T("VITE")}, {"TIPO", testsupport::T("I")}, {"UNITA", testsupport::T("PZ")},
                {"COD_FOR", testsupport::T("SUP-1")}, {"COD_IVA", testsupport::T("22")}, {"ALI_IVA", testsupport::N(22)}});
  testing_support::TempDir dir;
  const std::string path = dir.file("ricevuta.xml");
  std::ofstream(path) << ReceivedInvoice("IT", "01234567890", "Fornitore Uno", "77", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><CodiceArticolo><CodiceTipo>COD</CodiceTipo>
    <CodiceValore>SUP-1</CodiceValore></CodiceArticolo><Descrizione>Vite</Descrizione><Quantita>4.00</Quantita>
    <PrezzoUnitario>2.00</PrezzoUnitario><PrezzoTotale>8.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DettaglioLinee><NumeroLinea>2</NumeroLinea><Descrizione>Trasporto</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>)");
  auto form = Import(path);
  ASSERT_EQ(form->State().NMODO, kModeEdit);
  ASSERT_EQ(form->State().ARIGHE.size(), 1u);
  form->Lines().GoTo(form->State().ARIGHE[0].recno);
  EXPECT_EQ(rt::RTrim(form->Lines().CODICE()), testsupport::Code("7"));
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Righe della fattura non importate nel documento:\r2: Trasporto");
}


// A line's surcharge (MG) raises the row's amount as the invoice does; a
// discount (SC) lowers it: the document's total is the invoice's.
TEST_F(ImportInvoiceTest, LineSurchargesAndDiscountsKeepTheInvoiceAmount) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  testing_support::TempDir dir;
  const std::string path = dir.file("maggiorazione.xml");
  std::ofstream(path) << ReceivedInvoice("IT", "01234567890", "Fornitore Uno", "78", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Urgenza</Descrizione><Quantita>2.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>MG</Tipo><Percentuale>5.00</Percentuale>
    </ScontoMaggiorazione><PrezzoTotale>21.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
   <DettaglioLinee><NumeroLinea>2</NumeroLinea><Descrizione>Vite</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC</Tipo><Percentuale>10.00</Percentuale>
    </ScontoMaggiorazione><PrezzoTotale>9.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>)");
  auto form = Import(path);
  const FormState& st = form->State();
  ASSERT_EQ(st.ARIGHE.size(), 2u);
  form->Lines().GoTo(st.ARIGHE[0].recno);
  EXPECT_EQ(rt::AllTrim(form->Lines().SCONTO()), "-5.00");
  form->Lines().GoTo(st.ARIGHE[1].recno);
  EXPECT_EQ(rt::AllTrim(form->Lines().SCONTO()), "10.00");
  EXPECT_EQ(st.ctl.CIMPORTO, 30);
}


// The supplier is the one whose whole VAT number is the invoice's: a
// shorter foreign number is no prefix of another supplier's.
TEST_F(ImportInvoiceTest, TheSupplierIsFoundByItsWholeVatNumber) {
  shell::Glob().settings.iFatFM = true;
  shell::Glob().settings.iva = "22";
  Add("ANAGRAFI", {{"NOME", testsupport::T("ALTRO FORNITORE")}, {"PIVA_N", testsupport::T("IT")},
                   {"PIVA", testsupport::T("12345678901")}, {"COD_IVA", testsupport::T("22")}});
  testing_support::TempDir dir;
  const std::string path = dir.file("estero.xml");
  std::ofstream(path) << ReceivedInvoice("AT", "12345", "Lieferant GmbH", "5", R"(
   <DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Ware</Descrizione><Quantita>1.00</Quantita>
    <PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>0.00</AliquotaIVA>
    <Natura>N3.2</Natura></DettaglioLinee>)");
  auto form = Import(path);
  ASSERT_EQ(form->State().NMODO, kModeEdit);
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::RTrim(h.NOME()), "LIEFERANT GMBH");
  registry::ANAGRAFI a({}, true, true);
  a.SetOrder("PIVA");
  ASSERT_TRUE(a.Seek(db::Value(std::string("12345678901"))));
  EXPECT_EQ(rt::RTrim(a.NOME()), "ALTRO FORNITORE");
  EXPECT_EQ(rt::AllTrim(a.T2()), "");
}

}  // namespace
}  // namespace documents::form
