// Import of a received e-invoice into a purchase document: the supplier
// found (or added) in the registry, the header filled and saved, one row
// per invoice line, the stamp duty as a row, and the file attached.
//
// Outside input: the file is read by the e-invoice reader (no DTD, bounded
// size, signed files through CMS); a file lacking a mandatory element is
// refused naming it. A supplier without VAT number is found by its tax
// code, never by an empty key; the attached copy never replaces another
// file.
//
// An import is the clerk's to confirm: a refused file stores nothing and
// gives the import button back; an imported document stays pending until
// the next save, and leaving the form before it (Esc) takes the document,
// its rows and its attached file out again. The stored totals per rate
// follow the invoice's summary: a rate whose summary differs from its lines
// gets a rounding row of the difference, and the clerk is shown both totals.
#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "base/checkiva.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/form/form_rows_bridge.h"
#include "documents/form/moviform_logic.h"
#include "einvoice/impoxml.h"
#include "platform/rt/date.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/allegati.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"
#include "registry/coclifo.h"
#include "registry/lookups.h"
#include "tables/core/picklists.h"
#include "tables/core/scadpag.h"

namespace documents::form {

namespace {

// The registry record of the supplier: by VAT number, else by tax code.
bool FindSupplier(registry::ANAGRAFI& a, const einvoice::ReceivedSummary& s) {
  const std::string vat = rt::AllTrim(s.idCodice);
  if (!vat.empty()) {
    // A seek finds a key that begins with the value: only the whole number
    // is this supplier (a short foreign number is no prefix of another).
    a.SetOrder("PIVA");
    return a.Seek(db::Value(vat)) && rt::AllTrim(a.PIVA()) == vat;
  }
  const std::string cf = rt::Upper(rt::AllTrim(s.codiceFiscale));
  if (cf.empty()) return false;
  a.SetOrder("NOME");
  for (a.GoTop(); !a.Eof(); a.Skip()) {
    if (rt::Upper(rt::AllTrim(a.CF())) == cf) return true;
  }
  return false;
}

// A name in the attachment folder that no file holds yet: the file's own
// name, else the name with "_1", "_2" ... before its extension.
std::string FreeName(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  if (!fs::exists(folder + name)) return name;
  const fs::path p(name);
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = p.stem().string() + "_" + std::to_string(n) + p.extension().string();
    if (!fs::exists(folder + candidate)) return candidate;
  }
  return {};
}

// The row's discount text of an invoice line: its percentages as they
// are for a discount; for a surcharge each one negated ("-5+-2"), which
// the discount chain reads as a price increase, so the row's amount is
// the invoice's.
std::string DiscountText(const einvoice::ReceivedLine& l) {
  if (l.tipo == "-") return l.percentuale;
  if (l.tipo != "+" || l.percentuale.empty()) return {};
  std::string out;
  std::size_t start = 0;
  while (start <= l.percentuale.size()) {
    const std::size_t plus = std::min(l.percentuale.find('+', start), l.percentuale.size());
    out += (out.empty() ? "-" : "+-") + l.percentuale.substr(start, plus - start);
    start = plus + 1;
  }
  return out;
}

// The amount a line of the file makes as a row of the document: the
// program's own rule on the price, quantity and discount the row takes.
double RowAmount(const einvoice::ReceivedLine& l) {
  return rt::Round(pricing::TOTSCN(l.prezzoUnitario, l.quantita, DiscountText(l)), 2);
}

// A file of several invoices is imported one invoice per document, in the
// file's order: the invoice after the last one chosen, offered by the next
// import (in this run of the program).
struct NextInFile {
  std::string path;
  int body = 0;
};

NextInFile& Next() {
  static NextInFile next;
  return next;
}

// The invoice of a file of several the clerk imports into this document,
// asked in the file's order from `first`; 0 for none.
int ChooseInvoice(const einvoice::ReceivedInvoice& inv, int first) {
  const int count = static_cast<int>(inv.invoices.size());
  for (int k = first; k <= count; ++k) {
    const einvoice::ReceivedInvoiceRef& ref = inv.invoices[static_cast<std::size_t>(k - 1)];
    const rt::Answer a = rt::Messages().AskYesNoCancel(
        "Importa fattura XML",
        "Il file contiene " + std::to_string(count) + " fatture: ognuna diventa un documento di acquisto a sé.\r"
        "Importare in questo documento la fattura " + std::to_string(k) + " di " + std::to_string(count) + ", n° " +
            rt::AllTrim(ref.numero) + " del " + rt::DTOC(rt::ISOD(ref.data), true) +
            " ?\r\rSì: la importa; dopo il salvataggio (F5), \"Importa fattura XML\" in un nuovo documento di "
            "acquisto propone la successiva.\rNo: propone la fattura successiva del file.\rAnnulla: nessuna.");
    if (a == rt::Answer::Yes) return k;
    if (a == rt::Answer::Cancel) return 0;
  }
  return 0;
}

// The preferences that turn the lines of a file into rows without an item.
constexpr char kImportSettings[] =
    "la importano come riga fuori magazzino \"Importa articoli fuori magazzino\" (Servizi > Preferenze, pagina "
    "Documenti), o la creazione dell'articolo \"Articoli sconosciuti\" (pagina Magazzino)";

}  // namespace

bool MoviformLogic::SaveInvoiceLine(const einvoice::ReceivedLine& line, bool* written) {
  XmlLine pairs{{"NumeroLinea", line.numeroLinea},
                {"CodiceTipo", line.codiceTipo},
                {"CodiceValore", line.codiceValore},
                {"Descrizione", line.descrizione}};
  items::RowRequest row;
  row.quantity = line.quantita;
  row.unitPrice = line.prezzoUnitario;
  row.discount = DiscountText(line);
  row.flag = false;
  row.extendedDescription = true;
  const RowSaveResult r = SaveRow(*this, RowItem::Line(pairs), row);
  if (written != nullptr) *written = r.written;
  return r.ok;
}

void MoviformLogic::IMPOFAT() {
  std::string path;
  int first = 1;
  if (const NextInFile next = std::exchange(Next(), {}); !next.path.empty() && std::filesystem::exists(next.path)) {
    if (shell::CONFERMA("Importare la fattura successiva (" + std::to_string(next.body) + ") del file " +
                        std::filesystem::path(next.path).filename().string() + " ?")) {
      path = next.path;
      first = next.body;
    }
  }
  if (path.empty()) {
    path = ui_.chooseInvoiceFile ? ui_.chooseInvoiceFile()
                                 : rt::Messages().ChooseOpenFile("Importa fattura XML", "", "*.xml*").value_or("");
  }
  if (path.empty()) return;
  Disable("FATX");
  // A refusal before anything is stored leaves the form as it was, the
  // import button usable for another file.
  const auto refused = [this] {
    permanentlyDisabled_.erase("FATX");
    st_.look.disabled.erase("FATX");
  };
  einvoice::ReceivedInvoice inv = einvoice::IMPOXML(path);
  if (!inv.found) return refused();
  // One document per invoice: the lines of several invoices under the last
  // one's number would make a document the supplier never issued. The
  // chosen invoice is read alone and goes through every check below.
  if (inv.bodies > 1) {
    const int body = ChooseInvoice(inv, first);
    if (body == 0) return refused();
    if (body < inv.bodies) Next() = {path, body + 1};
    inv = einvoice::IMPOXML(path, true, std::nullopt, body);
  }
  const einvoice::ReceivedSummary& s = inv.summary;
  if (rt::AllTrim(s.denominazione).empty()) {
    shell::ERROR("Il documento manca della ragione sociale Fornitore!\rImpossibile effettuare l'importazione.");
    return refused();
  }
  if (!inv.missing.empty()) {
    shell::ERROR("Il file non contiene l'elemento obbligatorio " + inv.missing +
                 " !\rImpossibile effettuare l'importazione.");
    return refused();
  }
  // A figure that is no number would be imported as 0.
  if (!inv.unreadable.empty()) {
    std::string list;
    for (const std::string& u : inv.unreadable) list += "\r" + u;
    shell::ERROR("Il file contiene valori non numerici:" + list + "\rImpossibile effettuare l'importazione.");
    return refused();
  }
  if (s.tipoDocumento == "TD04") {
    st_.CCAUS = "BAN";
    st_.CTIPODOC = "N";
    lines_->SetOrder("NPROT");
    st_.ACAUSALI = {"NOTA DI CREDITO"};
    st_.ctl.CCAUSALE = "NOTA DI CREDITO";
  } else {
    st_.CCAUS = "BAF";
    st_.CTIPODOC = "F";
  }
  std::string name;
  {
    registry::ANAGRAFI a;
    if (FindSupplier(a, s)) {
      name = rt::RTrim(a.NOME());
      if (rt::AllTrim(a.T2()).empty()) {
        if (data::UpdateRecord(a, [](db::DbServer& t) { return t.FieldPut("T2", db::Value(std::string("X"))); }) !=
            data::WriteResult::kWritten)
          shell::WARNING(data::InUseMessage(
              "Il fornitore è utilizzato da un altro operatore:\rnon è stato segnato come fornitore.", a));
      }
    } else {
      name = rt::Upper(rt::AllTrim(s.denominazione));
      // The clerk decides on a supplier whose Italian VAT number fails its
      // check digit: a typing error of the supplier, or a wrong file.
      const std::string vat = rt::AllTrim(s.idCodice);
      if (rt::Upper(rt::AllTrim(s.idPaese)) == "IT" && !vat.empty() && !shell::CHECKIVA(vat, "IT") &&
          !shell::CONFERMA("La partita IVA " + vat + " del fornitore " + name +
                           " non è valida: la cifra di controllo non corrisponde.\rRegistrare comunque il "
                           "fornitore e importare la fattura ?"))
        return refused();
      std::string address = rt::RTrim(s.indirizzo);
      if (!rt::AllTrim(s.numeroCivico).empty()) address += ", " + rt::AllTrim(s.numeroCivico);
      const std::string code = registry::COCLIFO(a);
      const auto put = [](db::DbServer& t, const char* f, const std::string& v) { return t.FieldPut(f, db::Value(v)); };
      const data::WriteResult r = data::AppendRecord(a, [&](db::DbServer& t) {
        return put(t, "COCLIFO", code) && put(t, "T2", "X") && put(t, "NOME", name) && put(t, "RAGSOC", name) &&
               put(t, "PIVA_N", rt::Upper(s.idPaese)) && put(t, "PIVA", s.idCodice) && put(t, "CF", s.codiceFiscale) &&
               put(t, "INDIRIZZO", address) && put(t, "CAP", s.cap) && put(t, "CITTA", s.comune) &&
               put(t, "PROV", rt::Upper(s.provincia)) && put(t, "LISTINO", "1") &&
               put(t, "COD_IVA", shell::Glob().settings.iva);
      });
      if (r != data::WriteResult::kWritten) {
        shell::ERROR("Impossibile registrare il fornitore " + name + ": nessun documento importato.");
        return refused();
      }
      st_.ANOMI.push_back(name);
    }
  }
  st_.CNOMEPREC = name;
  st_.ACONDIZ = registry::COND4SOGG(name);
  st_.ACONDIZ.codpag = rt::AllTrim(st_.ACONDIZ.codpag);
  st_.ctl.CCBNOME = name;
  st_.ANOMI = {name};
  HeaderControls& c = st_.ctl;
  c.CDATAPROT = shell::DEMODAY();
  c.CNUMDOC = s.numero;
  c.CDATADOC = rt::ISOD(s.data);
  c.CCBPAGAMENTO = st_.ACONDIZ.codpag.empty() ? std::string()
                                                : rt::RTrim(tables::COD2PAGBA(st_.ACONDIZ.codpag).pagamento);
  c.CSCONTO = st_.ACONDIZ.sconto;
  if (!inv.notes.empty()) c.CNOTE = inv.notes.front();
  SETCAPTION();
  if (!SALVA().empty()) return refused();
  importPending_ = true;
  header_->GoTo(HeaderRecNo());
  const std::string dup = DUPDOC(header_->NUMDOC(), header_->CAUSALE(), header_->NOME());
  if (!dup.empty()) shell::WARNING(dup);
  if (shell::Glob().settings.iFatFM) {
    for (const einvoice::ReceivedLine& l : inv.lines) {
      OutOfStockRow row;
      row.description = l.descrizione;
      row.unit = l.unitaMisura;
      row.quantity = l.quantita;
      row.price = l.prezzoUnitario;
      row.discount = DiscountText(l);
      const std::vector<tables::PickPair> codes = tables::BOXIVA(l.aliquotaIVA, l.natura);
      row.vatCode = codes.empty() ? std::string() : codes.front().code;
      row.vatRate = l.aliquotaIVA;
      row.kind = "I";
      SALVAFUORI(row);
    }
    AddSummaryRoundings(inv);
    if (inv.stamp && rt::Val(inv.stamp->importoBollo) > 0) {
      OutOfStockRow row;
      row.description = "BOLLO" + std::string(inv.stamp->bolloVirtuale == "SI" ? " ASSOLTO IN MODO VIRTUALE" : "");
      row.unit = "n°";
      row.quantity = 1;
      row.price = rt::Val(inv.stamp->importoBollo);
      const std::vector<tables::PickPair> codes = tables::BOXIVA(0, "N1");
      row.vatCode = codes.empty() ? std::string() : codes.front().code;
      row.kind = "P";
      SALVAFUORI(row);
    }
  } else {
    // A line whose item is not found (and not created by the AutoIt
    // setting) writes no row: the user is told which lines the document
    // lacks, why, and what would import them, so that it is never taken
    // for the whole invoice.
    std::string missing;
    std::string stoppedAt;
    for (const einvoice::ReceivedLine& l : inv.lines) {
      bool written = false;
      std::string reason;
      if (!stoppedAt.empty()) {
        reason = "non letta: l'importazione si è fermata alla riga " + stoppedAt;
      } else if (!SaveInvoiceLine(l, &written)) {
        stoppedAt = rt::AllTrim(l.numeroLinea);
        reason = "rifiutata (vedi il messaggio)";
      } else if (!written) {
        const std::string code = rt::AllTrim(l.codiceValore);
        reason = code.empty() ? "senza codice articolo" : "nessun articolo col codice " + code;
      }
      if (!written)
        missing += "\r" + rt::AllTrim(l.numeroLinea) + ": " + rt::Left(rt::AllTrim(l.descrizione), 60) + " - " +
                   reason + "; " + kImportSettings;
    }
    AddSummaryRoundings(inv);
    if (inv.stamp && rt::Val(inv.stamp->importoBollo) > 0)
      missing += "\rBollo di " + rt::FormatItalian(rt::Val(inv.stamp->importoBollo), 2, true) +
                 " - lo importa come riga \"Importa articoli fuori magazzino\" (Servizi > Preferenze, pagina Documenti)";
    if (!missing.empty()) shell::WARNING("Righe della fattura non importate nel documento:" + missing);
  }
  Events();
  // The file becomes the document's attachment, never over another file.
  const std::string folder = AttachmentFolder();
  std::string file = std::filesystem::path(path).filename().string();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  file = FreeName(folder, file);
  if (!file.empty() && std::filesystem::copy_file(path, folder + file, ec) && !ec) {
    DOC doc;
    const std::string reference = "P" + st_.CNUMPROT;
    data::AppendRecord(doc, [&](db::DbServer& t) {
      return t.FieldPut("FILT", db::Value(std::string("P"))) && t.FieldPut("RIF", db::Value(st_.CNUMPROT)) &&
             t.FieldPut("PATH", db::Value(std::string())) && t.FieldPut("FILE", db::Value(file)) &&
             t.FieldPut("COMMENT", db::Value(std::string("Fattura Acquisto in formato XML")));
    });
    importAttachment_ = {doc.RecNo(), folder + file};
    st_.AALLEGATI = FILEALLE(reference);
    st_.ctl.CBALLE = file;
  }
  Events();
}

void MoviformLogic::AddSummaryRoundings(const einvoice::ReceivedInvoice& inv) {
  if (inv.gaps.empty()) return;
  // What the document's rows make per rate, by the rule that stores them,
  // against what the summary says: the difference is a row of its own.
  using Key = std::pair<double, std::string>;
  std::map<Key, double> rows;
  for (const einvoice::ReceivedLine& l : inv.lines)
    rows[{rt::Round(l.aliquotaIVA, 2), rt::AllTrim(l.natura)}] += RowAmount(l);
  std::string added;
  for (const einvoice::ReceivedGap& g : inv.gaps) {
    const double difference = rt::Round(g.summary - rt::Round(rows[{rt::Round(g.rate, 2), g.nature}], 2), 2);
    if (difference == 0) continue;
    OutOfStockRow row;
    row.description = "Arrotondamento riepilogo IVA " + rt::FormatItalian(g.rate, 2, false) +
                      (g.nature.empty() ? "" : " " + g.nature);
    row.unit = "n°";
    row.quantity = 1;
    row.price = difference;
    const std::vector<tables::PickPair> codes = tables::BOXIVA(g.rate, g.nature);
    row.vatCode = codes.empty() ? std::string() : codes.front().code;
    row.vatRate = g.rate;
    row.kind = "P";
    SALVAFUORI(row);
    added += "\r" + row.description + ": " + rt::FormatItalian(difference, 2, true);
  }
  shell::WARNING("Il riepilogo IVA della fattura non corrisponde alla somma delle righe:\r" +
                 einvoice::GapsText(inv) + "\rIl documento segue il riepilogo" +
                 (added.empty() ? std::string(".") : ", con le righe:" + added));
}

void MoviformLogic::DropPendingImport() {
  importPending_ = false;
  if (HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo()) && data::LOCKRR(*header_, 2, HeaderRecNo())) {
    const std::string protocol = rt::AllTrim(header_->NUMPROT());
    header_->Delete();
    header_->Commit();
    // The protocol goes back when it is still the last one given.
    if (!protocol.empty()) NPROT("1", protocol);
  }
  const auto [recno, file] = std::exchange(importAttachment_, {});
  if (recno == 0) return;
  DOC doc;
  if (doc.GoTo(recno) && data::DeleteRecord(doc) == data::WriteResult::kWritten) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace documents::form
