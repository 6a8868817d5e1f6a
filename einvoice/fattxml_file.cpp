// FATTXML's side that reads the work tables and the settings and writes
// the file; the XML itself is BuildInvoiceXml's.
#include <cstdio>
#include <fstream>
#include <set>

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "einvoice/fattxml.h"
#include "platform/rt/text.h"
#include "records/copa.h"

namespace einvoice {
namespace {

// Reads the field as a date. FieldGet hands back a variant, so a field that holds something other
// than a date gives the empty date instead of an exception.
rt::Date DateField(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

}  // namespace

// The name and the VAT id come from the globals themselves, the other identity fields from the
// shared settings inside them, and the fiscal data from GESTFISCINI. Nothing is checked here; a
// missing value comes to light in BuildInvoiceXml.
Seller SellerFromSettings() {
  const shell::Globals& g = shell::Glob();
  const shell::GlobalSettings& s = g.settings;
  Seller seller;
  seller.name = g.companyName;
  seller.vatId = g.companyVat;
  seller.cfu = s.cfu;
  seller.reFisc = s.reFisc;
  seller.via = s.via;
  seller.cap = s.cap;
  seller.citta = s.citta;
  seller.prov = s.prov;
  seller.tel = s.tel;
  seller.mail = s.mail;
  seller.fiscal = settings::GESTFISCINI(true);
  return seller;
}

// S_FATT is read where it stands and is not moved, so the caller must have placed it on the
// document. The other two tables are walked from the top in whatever order is active and are left
// at their end.
Invoice InvoiceFromWorkTables(const EInvoiceData& data, data::DataTable& sFatt, data::DataTable& sFattC,
                              data::DataTable& sIvaF, const std::vector<tables::Instalment>& instalments) {
  Invoice inv;
  inv.data = data;
  inv.seller = SellerFromSettings();
  inv.instalments = instalments;
  inv.today = rt::Date::Today();
  InvoiceHeader& h = inv.header;
  h.ragSoc = sFatt.Text("RAG_SOC");
  h.indirizzo = sFatt.Text("INDIRIZZO");
  h.cap = sFatt.Text("CAP");
  h.citta = sFatt.Text("CITTA");
  h.prov = sFatt.Text("PROV");
  h.pivan = sFatt.Text("PIVAN");
  h.piva = sFatt.Text("PIVA");
  h.cf = sFatt.Text("CF");
  h.dataDoc = DateField(sFatt, "DATADOC");
  h.numDoc = sFatt.Text("NUMDOC");
  h.importo = sFatt.Num("IMPORTO");
  h.importoS = sFatt.Num("IMPORTO_S");
  h.ivaS = sFatt.Num("IVA_S");
  h.sconto = sFatt.Num("SCONTO");
  h.spay = sFatt.Text("SPAY");
  h.mpagpa = sFatt.Text("MPAGPA");

  std::set<std::string> protocols;
  for (sFattC.GoTop(); !sFattC.Eof(); sFattC.Skip(1)) {
    InvoiceLine l;
    l.numProt = sFattC.Text("NUMPROT");
    l.ddtNum = sFattC.Text("DDT_NUM");
    l.ddtData = DateField(sFattC, "DDT_DATA");
    l.nprot2 = sFattC.Text("NPROT2");
    l.ndoc2 = sFattC.Text("NDOC2");
    l.data2 = DateField(sFattC, "DATA2");
    l.ordea = sFattC.Text("ORDEA");
    l.descrc = sFattC.Text("DESCRC");
    l.prezzPa = sFattC.Num("PREZZPA");
    l.qtaPa = sFattC.Num("QTAPA");
    l.ivaPa = sFattC.Num("IVAPA");
    l.ivaNat = sFattC.Text("IVANAT");
    l.civaPa = sFattC.Text("CIVAPA");
    l.nri = static_cast<int>(sFattC.Num("NRI"));
    // NPROT2 wins and NUMPROT is used only when it is blank. Trimming makes a padded key such as "
    // 101" equal to "101", and the set keeps a protocol shared by many rows once.
    protocols.insert(rt::AllTrim(rt::AllTrim(l.nprot2).empty() ? l.numProt : l.nprot2));
    inv.lines.push_back(std::move(l));
  }
  for (sIvaF.GoTop(); !sIvaF.Eof(); sIvaF.Skip(1)) {
    inv.vat.push_back({sIvaF.Text("DESCRIZ"), sIvaF.Num("ALI_IVA"), sIvaF.Num("IMPONIBILE"), sIvaF.Num("IVA"),
                       sIvaF.Text("NAT"), sIvaF.Text("COD_IVA")});
  }
  if (data.kind == 2 && !protocols.empty()) {
    documents::COPA copa({}, true, true);
    // When COPA cannot be opened the references stay empty and no error is raised here.
    if (copa.IsOpen()) {
      for (copa.GoTop(); !copa.Eof(); copa.Skip(1)) {
        // The table is scanned in full and compared by trimmed protocol, so one protocol may
        // contribute several references, in COPA's own order.
        if (!protocols.count(rt::AllTrim(copa.NUMPROT()))) continue;
        inv.references.push_back({copa.NUMPROT(), copa.OCCONV(), copa.CODUFF(), copa.NORD(), copa.COCOCONV(),
                                  copa.COCU(), copa.COCI()});
      }
    }
  }
  return inv;
}

// `error` must not be null: it is assigned on each failure and left untouched on success. `notes`
// is filled only once the file has its final name.
std::string WriteInvoiceFile(const Invoice& invoice, const std::string& folder, std::string* error,
                             std::vector<std::string>* notes) {
  XmlResult r = BuildInvoiceXml(invoice);
  // The name is needed even for a refused invoice, because the old file is removed before the
  // result is looked at.
  const std::string path = folder + r.fileName;
  // An older file of this name must never pass for the new one.
  std::remove(path.c_str());
  if (!r.ok()) {
    *error = r.error;
    return "";
  }
  // The bytes go to a temporary name first, so a write that breaks off halfway never appears under
  // the final name.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(r.xml.data(), static_cast<std::streamsize>(r.xml.size()));
    // Closing before the test flushes the buffer, so a full disk shows in the stream's state. A
    // failed open shows there too, since write and close on such a stream leave it failed.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      *error = "Impossibile creare il file Fatura PA !";
      return "";
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    *error = "Impossibile creare il file Fatura PA !";
    return "";
  }
  if (notes != nullptr) *notes = std::move(r.notes);
  return r.fileName;
}

std::string FATTXML(const EInvoiceData& data, data::DataTable& sFatt, data::DataTable& sFattC,
                    data::DataTable& sIvaF, const std::vector<tables::Instalment>& instalments) {
  const Invoice inv = InvoiceFromWorkTables(data, sFatt, sFattC, sIvaF, instalments);
  std::string error;
  std::vector<std::string> notes;
  const std::string name = WriteInvoiceFile(inv, shell::Glob().programFolder, &error, &notes);
  // After a failure `notes` is empty, so only notes of an invoice that was written reach the log.
  for (const std::string& note : notes) shell::LOGG("e", note, shell::Glob().dataFolder);
  if (name.empty()) {
    // The two kinds of failure are told apart by the exact text WriteInvoiceFile assigns. If that
    // message is changed there, it must be changed here as well, or a disk error is shown as a
    // refused invoice.
    const bool created = error == "Impossibile creare il file Fatura PA !";
    shell::ERROR(created ? error : "Fattura elettronica non generata.\r" + error);
  }
  return name;
}

}  // namespace einvoice
