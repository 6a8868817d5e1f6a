// Test helpers of the e-invoice files: a complete sample invoice and the
// schema check by xmllint, the official validator's peer.
#ifndef ZUBO_EINVOICE_EINVOICE_TEST_SUPPORT_H_
#define ZUBO_EINVOICE_EINVOICE_TEST_SUPPORT_H_

#include <cstdlib>
#include <string>

#include "einvoice/fattxml.h"
#include "platform/testing/tempdir.h"

namespace einvoice::testsupport {

// A business invoice of two rows at 22% and one exempt row, two instalments.
inline Invoice SampleInvoice() {
  // The figures depend on each other: 100 x 2.5 + 5 x 10 = 300 at 22% gives 66 of tax, the exempt
  // row adds 50, so the taxable total is 350 and the document 416, paid as 2 x 208. Changing a
  // quantity, price or rate means changing the VAT summaries too, or the writer refuses the
  // invoice.
  Invoice inv;
  inv.data.progressive = "12";
  inv.data.recipientCode = "ABC1234";
  inv.data.kind = 3;
  inv.data.docType = "TD01";
  inv.seller.name = "Rossi & Figli S.r.l.";
  inv.seller.vatId = "IT01234567890";
  inv.seller.cfu = "01234567890";
  inv.seller.reFisc = "RF01";
  inv.seller.via = "Via Roma 1";
  inv.seller.cap = "20100";
  inv.seller.citta = "Milano";
  inv.seller.prov = "MI";
  inv.seller.tel = "021234567";
  inv.seller.mail = "info@rossi.it";
  inv.seller.fiscal.rea = "MI1234567";
  inv.seller.fiscal.shareCapital = "10000";
  InvoiceHeader& h = inv.header;
  // The ampersand, angle brackets, quotes, accents and euro sign in these texts make the sample
  // exercise XML escaping and text conversion.
  h.ragSoc = "Caffè Bianchi <Più> srl";
  h.indirizzo = "Piazza Duomo 2";
  h.cap = "10121";
  h.citta = "Torino";
  h.prov = "TO";
  h.pivan = "IT";
  h.piva = "09876543217";
  h.cf = "09876543217";
  h.dataDoc = rt::Date::FromYmd(2024, 2, 10);
  h.numDoc = "125/2024";
  h.importo = 350;
  h.importoS = 350;
  h.ivaS = 66;
  h.spay = "I";
  h.mpagpa = "MP05";
  auto line = [](int nri, const char* desc, double qty, double price, double rate, const char* nat) {
    InvoiceLine l;
    l.numProt = "         101";
    // A DDT number that begins with an asterisk counts as none, so the sample has no DatiDDT
    // element.
    l.ddtNum = "*";
    l.descrc = desc;
    l.qtaPa = qty;
    l.prezzPa = price;
    l.ivaPa = rate;
    l.ivaNat = nat;
    l.nri = nri;
    return l;
  };
  inv.lines = {line(1, "Vite M6 zincata", 100, 2.5, 22, ""), line(2, "Bullone \"speciale\" 10€", 5, 10, 22, ""),
               line(3, "Trasporto esente", 1, 50, 0, "N3.1")};
  inv.vat = {{"Aliquota 22", 22, 300, 66, ""}, {"Esente art. 8", 0, 50, 0, "N3.1"}};
  tables::Instalment a;
  a.terms = "TP01";
  a.method = "MP05";
  a.days = 30;
  a.due = rt::Date::FromYmd(2024, 3, 31);
  a.amount = 208;
  // Terms run from the end of the month: a document of 10 February 2024 gets 29 February as its
  // reference date.
  a.fm = true;
  a.bank = "IT60X0542811101000000123456";
  tables::Instalment b = a;
  b.days = 60;
  b.due = rt::Date::FromYmd(2024, 4, 30);
  b.amount = 208;
  inv.instalments = {a, b};
  return inv;
}

// "" when the file is valid FatturaPA 1.2.1; else xmllint's complaint.
inline std::string SchemaErrors(const std::string& xml) {
  testing_support::TempDir dir;
  const std::string file = dir.file("f.xml");
  testing_support::WriteFileBytes(file, xml);
  const std::string out = dir.file("out.txt");
  const std::string cmd = "xmllint --noout --schema '" + testing_support::FixturesDir() +
                          "fatturapa/fatturapa-1.2.1.xsd' '" + file + "' > '" + out + "' 2>&1";
  // The exit status decides; the captured output is only the explanation. An empty output still
  // returns a text, because "" would read as valid.
  if (std::system(cmd.c_str()) == 0) return "";
  const std::string text = testing_support::ReadFileBytes(out);
  return text.empty() ? "xmllint failed" : text;
}

}  // namespace einvoice::testsupport

#endif  // ZUBO_EINVOICE_EINVOICE_TEST_SUPPORT_H_
