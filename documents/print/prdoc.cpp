/*
 * Produces the printed and electronic forms of a batch of stored documents. For each one PRDOC has
 * COMPILA_FAT fill three scratch tables, from which the e-invoice writers and then DrawDocument
 * read, so each stage depends on what the previous one left there. Finished files are copied to
 * the attachment folder and registered, and the PDF may go on to the printer. Trouble with one
 * document is shown to the user and the loop carries on; only a failure to open the scratch tables
 * ends the whole run.
 */
#include "documents/print/prdoc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <QCoreApplication>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "data/lockr.h"
#include "data/updatedb.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/print/compila.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/invoice_library.h"
#include "documents/print/newalle.h"
#include "documents/print/paradoc.h"
#include "documents/print/progpa.h"
#include "documents/print/work_tables.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "documents/store/savedoc.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/extrig.h"
#include "settings/gestfiscini.h"

namespace fs = std::filesystem;

namespace documents {

namespace {

// Kinds travel as text; the number lets PRDOC test ranges such as below 2 or above 5.
int PrintKindValue(const std::string& kind) { return static_cast<int>(rt::Val(kind)); }

// The company lines of every document: name, footer line, tax-id line,
// address, register number and capital.
// The invoices a credit note made from them corrects: its lines name the
// invoice they were taken back from; each once, numbered as its own file.
std::vector<LinkedInvoiceInfo> CorrectedInvoices(const std::string& causale, const std::string& numprot) {
  std::vector<LinkedInvoiceInfo> out;
  GIORMAG lines({}, true, true);
  MOVIDOC invoices({}, true, true);
  if (!lines.SelectDocument(causale, numprot) || !invoices.SetOrder("PROTOCOLLO")) return out;
  std::vector<std::string> seen;
  for (; !lines.Eof(); lines.Skip()) {
    const std::string protocol = rt::AllTrim(lines.RIFORD());
    if (protocol.empty() || std::find(seen.begin(), seen.end(), protocol) != seen.end()) continue;
    // Marked before the lookup, so a protocol that leads to no invoice is not sought again for
    // every line that names it.
    seen.push_back(protocol);
    // The record found is checked again: it must carry exactly the protocol sought and be an
    // invoice by its causale, otherwise it is left out without a message.
    if (!invoices.Seek(db::Value(ProtocolKey(protocol))) || invoices.Eof() ||
        rt::AllTrim(invoices.NUMPROT()) != protocol || CausaleKind(invoices.CAUSALE()) != 'F')
      continue;
    out.push_back({NDOC(ShownDocNumber(invoices.NUMDOC(), invoices.SEZ()), "/"), invoices.DATADOC()});
  }
  return out;
}

std::array<std::string, 12> CompanyArray() {
  const shell::Globals& g = shell::Glob();
  const shell::GlobalSettings& s = g.settings;
  std::array<std::string, 12> a;
  a[0] = g.companyName;
  a[1] = g.dealerFooter;
  const std::string& v = g.companyVat;
  const std::string& f = s.cfu;
  if (g.languageNumber == 2) {
    a[2] = "N.I.F. " + v;
  } else if (f.empty()) {
    // Compares the tax code with the VAT number from its third character on: "IT123" with tax code
    // "123" gives the joint line, while a different code gets both printed separately.
    a[2] = "P.Iva " + v;
  } else if (f == rt::SubStr(v, 3)) {
    a[2] = "C.F. e  P.Iva " + v;
  } else {
    a[2] = "C.F. " + f + " P.Iva " + v;
  }
  a[3] = s.via;
  a[4] = s.cap;
  a[5] = s.citta;
  a[6] = s.prov;
  a[7] = s.tel;
  a[8] = shell::RWVALINI(false, true, {{"MSede", "AltriR", {}}})[0];
  a[9] = s.mail;
  // For language 2 the register number and capital stay empty.
  if (g.languageNumber != 2) {
    const settings::FiscalData fiscal = settings::GESTFISCINI(true);
    a[10] = fiscal.rea;
    a[11] = fiscal.shareCapital;
  }
  return a;
}

// The texts of a declaration of conformity, from the company's data.
std::array<std::string, 4> Declaration() {
  const shell::Globals& g = shell::Glob();
  const settings::FiscalData fiscal = settings::GESTFISCINI(true);
  const std::string signatory = rt::AllTrim(fiscal.surname + " " + fiscal.firstName);
  const shell::GlobalSettings& s = g.settings;
  return {"Il sottoscritto " + signatory + " in qualità di legale rappresentante della ditta " + g.companyName,
          "con sede in " + s.via + " - " + s.cap + " " + s.citta + (s.prov.empty() ? "" : " (" + s.prov + ")"),
          s.citta, signatory};
}

// A piece of a file name: letters, digits, "-" and "_" kept, anything else
// (separators, dots, blanks) becomes "_", so no typed number or name can
// lead the file out of its folder.
std::string FileNamePart(const std::string& text) {
  std::string out;
  // Read as unsigned because isalnum is undefined for the negative values a plain char can hold,
  // as in accented letters.
  for (unsigned char c : text) {
    out.push_back(std::isalnum(c) != 0 || c == '-' || c == '_' ? static_cast<char>(c) : '_');
  }
  return out;
}

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that cannot
// be opened reads as empty.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A transmission number names one file for good: the file kept in the
// attachments under it is never replaced by other content.
bool OtherContentKept(const std::string& xml) {
  const fs::path kept = fs::path(AttachmentFolder()) / fs::path(xml).filename();
  std::error_code ec;
  // An identical file is not a conflict, so the same invoice can be produced again under its
  // number.
  return fs::exists(kept, ec) && FileBytes(kept) != FileBytes(xml);
}

// The delivery-note test comes first: a first letter "S" or a third letter "D" gives "6" whatever
// the rest. Then "BVN" alone gives "3", and everything else is "1".
std::string DeriveKind(const std::string& causale) {
  if (rt::Left(causale, 1) == "S" || rt::SubStr(causale, 3, 1) == "D") return "6";
  if (causale == "BVN") return "3";
  return "1";
}

// The work tables of this workstation as the dictionary describes them:
// created when missing, brought to the current layout when an older program
// made them (their records are scratch, one document at a time).
void PrepareWorkTables() {
  const shell::Globals& g = shell::Glob();
  const data::TableDef* tables[] = {data::FindTable("S_FATT"), data::FindTable("S_FATT_C"),
                                    data::FindTable("S_IVA_F")};
  data::CreationContext context;
  context.year = g.workingYear;
  context.operatorName = g.operatorName;
  context.workstation = g.networkName;
  data::UpgradeFolder(g.programFolder, tables, context);
}

bool OpenWorkTables(S_FATT& header, S_FATT_C& rows, S_IVA_F& vat) {
  if (!header.IsOpen() || !rows.IsOpen() || !vat.IsOpen()) {
    shell::ERROR("Impossibile aprire le tabelle di stampa dei documenti.");
    return false;
  }
  const std::string folder = shell::Glob().programFolder;
  // The names are joined to the folder directly, so programFolder has to end with a separator.
  // Both orders start with NUMPROT, which keeps a document's rows together; the rest of the key
  // sets their sequence within it.
  db::OrderSpec tipo;
  tipo.tag = "Tipo";
  tipo.key = "NUMPROT+DDT_NUM+ORDEA+TIPO";
  tipo.indexFile = folder + "S_FATT_C.CDX";
  db::OrderSpec cod;
  cod.tag = "Cod";
  cod.key = "NUMPROT+COD_IVA";
  cod.indexFile = folder + "S_IVA_F.CDX";
  if (!rows.CreateOrder(tipo) || !vat.CreateOrder(cod) || !rows.SetOrder("Tipo") || !vat.SetOrder("Cod")) {
    shell::ERROR("Impossibile creare gli indici delle tabelle di stampa dei documenti.");
    return false;
  }
  return true;
}

void EmptyWorkTables(S_FATT& header, S_FATT_C& rows, S_IVA_F& vat) {
  header.Zap();
  rows.Zap();
  vat.Zap();
}

}  // namespace

// Gives instalments for sales invoices only, that is side 'V' and kind 'F'; credit notes and
// purchases get an empty list. The total is rounded to cents before the test, so 0.004 counts as
// zero and yields none.
std::vector<tables::Instalment> PrintedInstalments(const MOVIDOC& headers) {
  const std::string causale = headers.CAUSALE();
  if (CausaleSide(causale) != 'V' || CausaleKind(causale) != 'F') return {};
  const DueAmounts due = DueAmountsOf(
      headers, RateGroups(causale, headers.NUMPROT(), StoredDecimals(headers)));
  // Nothing falls due of a total that is not above zero, as in the agenda.
  if (rt::Round(due.taxable + due.vat, 2) <= 0) return {};
  return tables::SCADPAG(headers.COD_PAG(), headers.DATADOC(), due.taxable, due.vat);
}

// Sets up once what the batch shares (layout, company lines, scratch tables), then handles each
// document in a fixed order: fill, e-invoice files, compact refill, totals blanked, PDF,
// attachment, printer. The order matters because all stages use the same three tables. The
// attached list is passed through every NEWALLE call and returned with the names added so far,
// also when some documents failed.
std::vector<std::string> PRDOC(std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& options,
                               std::vector<std::string> attached) {
  const shell::Globals& g = shell::Glob();
  const shell::GlobalSettings& s = g.settings;
  const LayoutArray layout = PARADOC();
  const std::array<std::string, 12> company = CompanyArray();
  EXTRIG ext({}, true, true);
  GIORMAG lines({}, true, true);
  PrepareWorkTables();
  // Old index files go before the tables are opened, since OpenWorkTables builds the orders anew.
  for (const char* name : {"s_fatt_c.cdx", "s_iva_f.cdx"}) {
    std::error_code ec;
    fs::remove(shell::InFolder(g.programFolder, name), ec);
  }
  S_FATT header({}, false, false);
  S_FATT_C rows({}, false, false);
  S_IVA_F vat({}, false, false);
  if (!OpenWorkTables(header, rows, vat)) return attached;
  // An empty or zero count still means one copy; "3" means three.
  const int copies = std::max(1, static_cast<int>(rt::Val(options.copies)));

  for (PrintDoc& d : docs) {
    QCoreApplication::processEvents();
    // Cleared first and set only after a successful drawing, so an empty pdfFile tells the caller
    // that this document has no PDF from this run.
    d.pdfFile.clear();
    if (!headers.GoTo(d.recno) || headers.Eof()) continue;
    // Each document's own kind, so a batch of invoices and credit notes
    // draws each as what it is.
    const std::string causale = headers.CAUSALE();
    const std::string kind = options.kind.empty() ? DeriveKind(causale) : options.kind;
    const std::string numprot = headers.NUMPROT();
    const std::string reference = "P" + numprot;
    if (kind != "1" && kind != "3" && kind != "6" && kind != "0") lines.SelectDocument(causale, numprot);
    FillOptions fill;
    fill.kind = kind;
    fill.discountColumn = headers.LDSCO();
    fill.noAmounts = options.noTotals;
    fill.extDesc = options.extDesc;
    fill.orientation = layout[0];
    // The tables hold one document at a time; rows of the previous one would otherwise be mixed
    // into this one.
    EmptyWorkTables(header, rows, vat);
    d.fill = COMPILA_FAT(header, rows, vat, headers, lines, ext, fill);
    d.numprot = numprot;
    // A refused document gets neither e-invoice nor PDF.
    if (!d.fill.refused.empty()) {
      shell::ERROR(d.fill.refused);
      continue;
    }
    d.number = ShownDocNumber(headers.NUMDOC(), headers.SEZ());
    d.fatel = static_cast<int>(headers.FATEL());

    // E-invoice files.
    if (d.fatel > 1 && (kind == "0" || kind == "1" || kind == "3") && options.mode < 3) {
      // The XML is attached once it is in the attachment folder, whatever
      // the dialog said: a file that could not be copied is never attached.
      if (options.fromForm) {
        const auto ask = options.askProgressive ? options.askProgressive : ProgressiveQuestion(RunProgpa);
        const auto number = ask(headers.NPROGPA(), headers.NUMDOC(), headers.NOME(), numprot);
        // Without an answer, or with the number unchanged, the header is not touched. The write
        // happens before the XML is built, because the writer takes the number from the header
        // record.
        if (number && *number != headers.NPROGPA()) {
          if (data::LOCKR(headers, 1)) {
            headers.NPROGPA(*number);
            headers.Commit();
            data::UNLOCKR(headers);
          } else {
            shell::WARNING("Il documento è in uso da un altro utente:\ril progressivo di spedizione non è stato "
                           "registrato.");
          }
        }
      }
      std::string docType = rt::AllTrim(headers.CODFAT());
      // An explicit CODFAT wins. Otherwise the third letter of the causale decides: "F" gives
      // TD01, an invoice, and anything else TD04, a credit note.
      if (docType.empty()) docType = rt::SubStr(causale, 3, 1) == "F" ? "TD01" : "TD04";
      if (XmlWriter()) {
        EInvoiceInfo info{headers.NPROGPA(), headers.CODPA(),  d.fill.referenceGroups, header.NOTE(),
                          d.fatel,           headers.PEC(),    docType,                 d.fill.stampDuty};
        if (CausaleKind(causale) == 'N') info.linkedInvoices = CorrectedInvoices(causale, numprot);
        header.GoTop();
        const std::string xml = XmlWriter()(info, header, rows, vat, d.fill.kind, PrintedInstalments(headers));
        std::error_code ec;
        // An empty path or a missing file counts as nothing written: nothing is attached and no
        // message is shown here.
        if (!xml.empty() && fs::exists(xml, ec)) {
          if (OtherContentKept(xml)) {
            // Removes the file just written, not the one kept in the attachments, so the rejected
            // version is not left where it could be sent by mistake.
            fs::remove(xml, ec);
            shell::ERROR("La fattura elettronica del documento " + d.number + " è diversa da quella già creata con "
                         "il progressivo di invio " + rt::AllTrim(headers.NPROGPA()) + ":\rnon è stata sostituita. "
                         "Per inviarla di nuovo assegnarle un nuovo progressivo di invio.");
          } else if (!CopyToAttachments(xml)) {
            shell::ERROR("Impossibile copiare il file " + xml + "\rnella cartella degli allegati.");
          } else {
            attached = NEWALLE(reference, fs::path(xml).filename().string(), "Fattura in formato XML", attached);
            shell::IMSG("La fattura elettronica del documento " + d.number + " è stata scritta\rnel file: " + xml);
          }
        }
      } else {
        shell::WARNING("La fattura elettronica del documento " + d.number + " non è stata creata:\r"
                       "la scrittura dei file XML non è disponibile.");
      }
      // This export comes in addition to the XML and does not depend on whether that was written.
      if (d.fatel == 5) {
        const std::string folder = shell::ExportFolderFrom(s.expDat);
        const std::string name =
            "wuxfc" + rt::DTOS(rt::Date::Today()) + std::to_string(rt::SecondsNow()) + ".txt";
        const std::string path = folder + name;
        // Wrapped in a lambda so that it runs only after the folder has been checked. A writer
        // that is not installed counts as a failed export.
        const auto writeText = [&] {
          if (!FilConadTextWriter()) return false;
          header.GoTop();
          return FilConadTextWriter()(path, header, rows, vat);
        };
        if (rt::AllTrim(folder).empty()) {
          // Never into whatever folder the program was started from.
          shell::ERROR("La cartella di esportazione non è impostata (Preferenze) !\r"
                       "Impossibile creare il file di esportazione !");
        } else if (!writeText()) {
          std::error_code ec;
          // A failed writer may have left a partial file behind.
          fs::remove(path, ec);
          shell::ERROR("Impossibile creare il file di esportazione !");
        } else {
          if (!CopyToAttachments(path)) {
            shell::ERROR("Impossibile copiare il file " + path + "\rnella cartella degli allegati.");
          } else {
            attached = NEWALLE(reference, name, "Fattura in formato FillConad", attached);
          }
          // Shown even if the copy to the attachments failed, because the export file itself
          // exists.
          shell::IMSG("Il documento è stato esportato correttamente\rnel file: " + path);
        }
      }
    }

    // Compact invoice: the PDF is drawn from the merged rows.
    if (headers.FATCOMP()) {
      // Done after the e-invoice files, which need the unmerged rows; the refill replaces them in
      // the same tables.
      EmptyWorkTables(header, rows, vat);
      fill.compact = true;
      const FillResult compact = COMPILA_FAT(header, rows, vat, headers, lines, ext, fill);
      if (!compact.refused.empty()) {
        shell::ERROR(compact.refused);
        continue;
      }
      // Only the results that depend on the merged rows are taken over. Kind, notes, decimals and
      // the other fields stay as the first fill set them.
      d.fill.rowGroups = compact.rowGroups;
      d.fill.closingRows = compact.closingRows;
      d.fill.one = compact.one;
      d.fill.referenceGroups = compact.referenceGroups;
    }
    if (options.noTotals) {
      header.GoTop();
      // Blanks the amounts in the scratch header only, not in the stored document, and after the
      // e-invoice writers have read that record.
      header.IMPORTO(0);
      header.IMPORTO_S(0);
      header.IVA_S(0);
      header.Commit();
    }
    // Uses the kind COMPILA_FAT returned, not the one requested; it decides the title and the file
    // name prefix.
    const int kv = PrintKindValue(d.fill.kind);
    if (kv == 5) {
      d.title = options.orderTitle;
    } else if (kv > 5) {
      d.title = rt::AllTrim(headers.DCAUSAL());
      if (d.title.empty()) d.title = "VENDITA";
    } else {
      d.title.clear();
    }

    // The PDF.
    std::string prefix = kv < 2 ? "fattura" : kv == 3 ? "nc" : (kv == 6 || kv == 7) ? "ddt" : options.prefix;
    prefix = FileNamePart(prefix);
    if (prefix.empty()) prefix = "documento";
    const std::string number = PrintKindValue(kind) < 4 ? NDOC(d.number, "_") : rt::AllTrim(d.number);
    // With kind 6, the number "12/A" becomes "ddt12_A.pdf". The name holds no date or protocol, so
    // documents with the same prefix and number share one file in the program folder.
    const std::string fileName = prefix + FileNamePart(number) + ".pdf";
    const std::string pdfPath = g.programFolder + fileName;
    DrawRequest request;
    request.outputFile = pdfPath;
    request.company = company;
    request.layout = layout;
    auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
    // The elements below are read by position, and yes/no values go as "T" or "F" here but as 1 or
    // 0 in the switches.
    request.document = {d.fill.kind,         flag(d.fill.ddtRows), flag(d.fill.orderRows), flag(d.fill.transport),
                        d.title,             flag(options.noTotals), d.fill.notes};
    request.switches = {d.fill.quantityDecimals, d.fill.priceDecimals == 2 ? 1 : 0, s.costoDDT ? 1 : 0,
                        header.LDSCO() ? 1 : 0};
    request.declaration = Declaration();
    header.GoTop();
    std::string error;
    QCoreApplication::processEvents();
    if (!DrawDocument(request, header, rows, vat, &error)) {
      // Errors that begin with the PDF library's own prefix get a separate caption; the others use
      // the usual one.
      shell::ERROR(error, error.rfind("MDPDF error: ", 0) == 0 ? "PDF Error" : shell::kCaptionAttenzione);
      continue;
    }
    d.pdfFile = pdfPath;
    // The mode sets what happens to the result: 0 attaches without calling PROPFILE, 1 to 3 do
    // both, 4 and above call PROPFILE without attaching. E-invoice files are made only below 3.
    if (options.mode < 4) {
      if (!CopyToAttachments(pdfPath)) {
        shell::ERROR("Impossibile copiare il file " + pdfPath + "\rnella cartella degli allegati.");
      } else {
        attached = NEWALLE(reference, fileName, "Fattura in formato PDF", attached);
      }
    }
    if (options.mode > 0) {
      const pdf::RunPrinters& printers = pdf::Printers();
      // Works on the file in the program folder, so a failed copy to the attachments does not stop
      // it.
      pdf::PROPFILE({pdfPath}, options.printer, copies, options.mode == 1 || options.mode == 3, printers.GALPR,
                    printers.GCDEFPRINTER);
    }
  }
  return attached;
}

}  // namespace documents
