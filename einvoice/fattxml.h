// FATTXML: one sales document (invoice or credit note) written as a
// FatturaPA 1.2 electronic invoice, for a public administration (FPA12) or
// any other recipient (FPR12), from the three print work tables that the
// document printer has just filled (S_FATT, S_FATT_C in order "Tipo",
// S_IVA_F in order "Cod") and the document's instalments.
//
// Contract:
// - The XML is made by the XML library: text is UTF-8 as declared, escaped
//   by the library; control characters are removed; a Windows-1252
//   character outside Latin-1 (the only ones the schema's text types refuse)
//   becomes its plain form ("€" "EUR", curly quotes straight ones ...); texts
//   are cut to the lengths the schema allows.
// - Amounts carry two decimals; a unit price carries up to five (at least
//   two), so that the line total is quantity x unit price within 0.01.
// - The document discount is written once: as its share of each rate's
//   taxable amount, in that rate's Arrotondamento (taxable = sum of the
//   lines + rounding, the exchange system's arithmetic); the body's
//   ScontoMaggiorazione is left out, so no receiver counts it twice. Without
//   a document discount an Arrotondamento appears only for a real rounding:
//   at most one cent per line of the rate. A larger gap between a rate's
//   lines and its summary is a refusal naming the rate.
// - An invoice is written only when every element the schema requires has a
//   value of the right form and the exchange system's checks hold: line
//   total, taxable per rate, tax = taxable x rate within 0.01, a zero rate
//   carries a specific nature (the generic N2, N3 and N6 are refused naming
//   the VAT code), every row with an amount has a description, an Italian
//   customer's VAT number has its check digit, the document date is not
//   after today. Otherwise nothing is written and the error names the
//   document and the element path.
// - Optional elements without a value are left out (the schema refuses
//   them empty); an order reference without a document number is left out.
//   An optional value that cannot go into the file (a phone of more than 12
//   characters, a province that is no two-letter code, a malformed e-mail,
//   an IBAN that fails its check) is left out and named in `notes`, which
//   FATTXML writes to the events log. A buyer without VAT country whose
//   fiscal code is Italian is in "IT".
// - The file goes into the program folder as FILEPA(progressive); an older
//   file of that name is deleted first, so a failure never leaves it there.
#ifndef ZUBO_EINVOICE_FATTXML_H_
#define ZUBO_EINVOICE_FATTXML_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"
#include "settings/gestfiscini.h"
#include "tables/core/scadpag.h"

namespace data {
class DataTable;
}

namespace einvoice {

// An invoice a credit note corrects, as its own file numbers and dates it.
struct LinkedInvoice {
  std::string number;
  rt::Date date;
};

// The e-invoice data list the document printer builds from the header.
struct EInvoiceData {
  std::string progressive;    // NPROGPA
  std::string recipientCode;  // CODPA
  int orderCount = 0;         // distinct customer orders feeding the rows
  std::string note;           // S_FATT NOTE; not written
  int kind = 1;               // FATEL: 2 P.A., 3 B2B, 4 B2C, 5 Filconad
  std::string pec;            // PEC of the recipient
  std::string docType;        // CODFAT, or "TD01"/"TD04" by the causale
  double stampDuty = 0;       // price of the "BOLLO" row, 0 when none
  std::vector<LinkedInvoice> linkedInvoices{};  // the invoices a credit note corrects
};

// The company itself, from its identity and the shared settings.
struct Seller {
  std::string name;     // company name
  std::string vatId;    // country code + number ("IT" + 11 digits)
  std::string cfu;      // fiscal code
  std::string reFisc;   // fiscal regime, such as "RF01"
  std::string via, cap, citta, prov, tel, mail;
  settings::FiscalData fiscal;
};

// The S_FATT record of the document (what the writer reads of it).
struct InvoiceHeader {
  std::string ragSoc, indirizzo, cap, citta, prov, pivan, piva, cf;
  rt::Date dataDoc;
  std::string numDoc;
  double importo = 0;    // goods before the document discount
  double importoS = 0;   // taxable after it
  double ivaS = 0;
  double sconto = 0;     // document discount percentage
  std::string spay;      // VAT chargeability "I", "D", "S"
  std::string mpagpa;    // payment method of the document
};

// One S_FATT_C record. A document row printed on several records has
// DESCRC only on its first.
struct InvoiceLine {
  std::string numProt;
  std::string ddtNum;
  rt::Date ddtData;
  std::string nprot2, ndoc2;
  rt::Date data2;
  std::string ordea;
  std::string descrc;
  double prezzPa = 0;  // unit price net of the row discount
  double qtaPa = 0;
  double ivaPa = 0;    // VAT rate
  std::string ivaNat;
  std::string civaPa{};  // VAT code of a zero rate
  int nri = 0;         // row number
};

// One S_IVA_F record.
struct VatSummary {
  std::string descriz;  // the VAT code's description (legal reference)
  double aliIva = 0;
  double imponibile = 0;
  double iva = 0;
  std::string nat;
  std::string code{};   // the VAT code
};

// A public-administration reference of the document (COPA).
struct PaReference {
  std::string numprot, occonv, coduff, nord, cococonv, cocu, coci;
};

struct Invoice {
  EInvoiceData data;
  Seller seller;
  InvoiceHeader header;
  std::vector<InvoiceLine> lines;
  std::vector<VatSummary> vat;
  std::vector<tables::Instalment> instalments;
  std::vector<PaReference> references;  // the document's COPA rows, kind 2 only
  rt::Date today;                        // a later document date is refused; empty: not checked
};

struct XmlResult {
  std::string fileName;  // FILEPA of the progressive
  std::string xml;       // the file's bytes; empty on failure
  std::string error;     // empty on success; else names the document and the element
  std::vector<std::string> notes;  // optional values left out, each naming the document
  bool ok() const { return error.empty(); }
};

// The XML of an invoice, checked. No file, no message.
XmlResult BuildInvoiceXml(const Invoice& invoice);

// The seller from the company identity (Glob) and the shared settings.
Seller SellerFromSettings();

// The invoice from the open work tables (read from their first records in
// their current orders; S_FATT on the document's record) and, for kind 2,
// the document's public-administration references of the year's COPA.
Invoice InvoiceFromWorkTables(const EInvoiceData& data, data::DataTable& sFatt, data::DataTable& sFattC,
                              data::DataTable& sIvaF, const std::vector<tables::Instalment>& instalments);

// Writes the file into the program folder and returns its name, without
// folder; "" when it was not written (the reason shown with ERROR).
std::string FATTXML(const EInvoiceData& data, data::DataTable& sFatt, data::DataTable& sFattC,
                    data::DataTable& sIvaF, const std::vector<tables::Instalment>& instalments);

// Writes a built invoice to `folder` (with its "/"); "" and the reason in
// `error` when it could not. The old file of that name is removed first.
// `notes`, when given, receives the optional values left out.
std::string WriteInvoiceFile(const Invoice& invoice, const std::string& folder, std::string* error,
                             std::vector<std::string>* notes = nullptr);

// Number texts of the files: two decimals, point, no grouping.
std::string NPTRIM(double value);

// The country the e-invoice writes for its buyer (IdPaese, Nazione): the
// stored one, upper case; for a customer stored without one, "IT" when the
// fiscal code is an Italian one. The printed invoice speaks its language.
std::string BuyerCountry(std::string_view pivan, std::string_view cf);
// The company VAT id's country code and number.
std::pair<std::string, std::string> SUBPIVA(std::string_view vatId);
// Country code of the company VAT id + fiscal code + "_" + progressive
// padded with "0" to 5 + ".xml".
std::string FILEPA(std::string_view progressive, const Seller& seller);

}  // namespace einvoice

#endif  // ZUBO_EINVOICE_FATTXML_H_
