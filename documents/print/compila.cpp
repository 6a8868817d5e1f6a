/*
 * Turns one stored document into print records: a header, the rows and one VAT record for each
 * summary group, plus counts for planning pages. The header is filled first from the document,
 * customer, payment code and transport record. The lines are then walked once to resolve
 * references and add up VAT and category totals, and those totals give the summary and the last
 * header fields. Resolving references moves the document table to other documents, so its own
 * values are read before that walk and its state is put back afterwards.
 */
#include "documents/print/compila.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include "base/globals.h"
#include "documents/extra/sped.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/print/compila_rows.h"
#include "documents/print/work_tables.h"
#include "documents/store/calcg.h"
#include "documents/store/movidoc.h"
#include "einvoice/fattxml.h"
#include "items/core/items.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "registry/anagrafi.h"
#include "tables/core/codmerc.h"
#include "tables/core/lookups.h"
#include "tables/core/scadpag.h"

namespace documents {

namespace {

constexpr char kSplitPayment[] =
    "Operazione assoggettata a split payment con IVA non incassata dal cedente ai sensi dell’ex art.17-ter del DPR "
    "633/1972";
// Rows without a reference of their own sort after every reference text.
const std::string kNoReference = "\xC2\xAF";

struct Labels {
  const char* order;
  const char* ddt;
  const char* date;
};
// Indexed by language - 1: Italian first, English second.
const Labels kLabels[2] = {{" Ordine n° ", " D.D.T. n° ", " del "},
                           {" Purchase order No. ", " Shipping document No. ", " date "}};

int FillKindValue(const std::string& kind) { return static_cast<int>(rt::Val(kind)); }

}  // namespace

// A code of "BOLLO" decides alone, whatever the rate; the description counts only when the code is
// blank, so a coded item merely described as "BOLLO" stays an ordinary row.
bool IsStampDutyRow(std::string_view code, std::string_view description, double rate) {
  if (rt::AllTrim(code) == "BOLLO") return true;
  const std::string text = rt::AllTrim(description);
  return rt::AllTrim(code).empty() && rt::IsZero(rate, 2) &&
         (text == "BOLLO" || text == "BOLLO ASSOLTO IN MODO VIRTUALE");
}

namespace {

// The values are placed by position, so their order must follow the fields of LineRecord. NEXTRIG
// comes last and becomes the key by which the extended text is sought.
LineRecord LineOf(const GIORMAG& l) {
  return {l.CODICE(), l.DESCRIZ(), l.UNITA(), l.QTA(), l.LISTUFF(), l.SCONTO(), l.COD_IVA(), l.ALI_IVA(),
          l.TIPO(),   l.NEXTRIG()};
}

// Groups by code alone, in order of first appearance. A group keeps the rate of the line that
// opened it; later lines with the same code add only their amount.
void AddVat(std::vector<VatGroup>& rows, const std::string& code, double rate, double amount) {
  for (auto& r : rows) {
    if (r.code == code) {
      r.taxable += amount;
      return;
    }
  }
  rows.push_back({rate, amount, code});
}

}  // namespace

// The year is the global working year, not that of the document's date: "15" with "/" gives
// "15/2024" while working in 2024 and stays "15" in 2012.
std::string NDOC(std::string_view number, std::string_view separator) {
  std::string text = rt::AllTrim(number);
  const std::string& year = shell::Glob().workingYear;
  if (rt::Val(year) > 2012) text += std::string(separator) + year;
  return text;
}

// Blanks around the brackets are kept: "AB [x] CD" becomes "AB  CD" with two spaces.
std::string CleanName(std::string_view name) {
  const size_t open = name.find('[');
  const size_t close = name.find(']');
  // A "]" before the first "[" marks no note: the name stays as it is.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::string(name);
  return std::string(name.substr(0, open)) + std::string(name.substr(close + 1));
}

// On a refused figure this returns at once with `refused` set, while the header and the rows
// already written stay in the work tables. A caller has to look at `refused` before using them.
FillResult COMPILA_FAT(S_FATT& header, S_FATT_C& rows, S_IVA_F& vat, MOVIDOC& docs, GIORMAG& lines, EXTRIG& ext,
                       const FillOptions& o) {
  const shell::GlobalSettings& s = shell::Glob().settings;
  FillResult r;
  r.kind = o.kind;
  const int kv = FillKindValue(o.kind);
  // Kinds above 20 other than "23" are handled as certificates: full text width, goods lines only,
  // and order references labelled as lots.
  const bool certificate = kv > 20 && o.kind != "23";
  const std::string numprot = docs.NUMPROT();
  const std::string causale = docs.CAUSALE();
  // Positions count from 1, so "BVN" gives "V". COMPILA_FC never swaps the item code for COD_FOR
  // when it is "V".
  const std::string side = rt::SubStr(causale, 2, 1);

  // Widths.
  double W = rt::Lower(o.orientation) == "p" ? 190 : 277;
  if (kv > 20) W = 190;
  // D is the width descriptions are cut to. Upright with the discount column it is 190 - 100 - 20
  // = 70; kind "6" starts at 190 - 50 = 140 and drops to 120, or 100 with discounts, when costs
  // are shown.
  double D = W - 100 - (o.discountColumn ? 20 : 0);
  if (o.kind == "6") {
    D = W - 50;
    if (s.costoDDT) D -= s.sconti ? 40 : 20;
  } else if (certificate) {
    D = W;
  }

  // Taken before the order, scope and record are changed below, so that the caller gets the table
  // back as it was.
  const db::DbState saved = docs.SaveState();
  // Header record.
  header.Append();
  header.NUMPROT(numprot);
  if (kv < 4) {
    header.NUMDOC(NDOC(ShownDocNumber(docs.NUMDOC(), docs.SEZ()), "/"));
  } else {
    header.NUMDOC(docs.NUMDOC());
  }
  const std::string shownNumber = rt::AllTrim(header.NUMDOC());
  // A figure the work tables cannot hold stops the document, named with
  // its row, so no drawing or file shows a total without it.
  auto Refused = [&](const RowsWritten& w, const LineRecord& line, int lineNumber) {
    r.refused = "Il documento " + shownNumber + " non può essere stampato:\rla riga " +
                (lineNumber > 0 ? std::to_string(lineNumber) + " " : std::string()) + "(" +
                rt::AllTrim(line.code.empty() ? line.description : line.code) + ") ha un valore fuori misura (" +
                w.refused + ").";
    docs.RestoreState(saved);
    return r;
  };
  header.DATADOC(docs.DATADOC());
  // This is the total as stored, also needed later by StoredDecimals. The total worked out again
  // from the rows goes to IMPORTO_S.
  const double storedTaxable = docs.IMPORTO();
  header.IMPORTO(storedTaxable);
  header.SCONTO(docs.SCONTO());
  header.LDSCO(o.discountColumn);
  std::string notes = rt::AllTrim(docs.NOTE());
  // The text is put in front of the document's notes here, before they are copied, so both the
  // header and the notes for print carry it.
  if (docs.SPAY() == "S") notes = kSplitPayment + notes;
  header.NOTE(notes);

  registry::ANAGRAFI reg({}, true, true);
  const std::string nome = docs.NOME();
  std::string ragSoc, indirizzo, cap, citta, prov, pivan, piva, cf;
  std::string custBank, custAge, custAbi, custCab, custIban, custBic;
  // When the customer is not found the local strings stay empty, which also sets off the warning
  // below and keeps the Italian labels.
  if (reg.IsOpen() && reg.FindNome(nome)) {
    ragSoc = CleanName(reg.RAGSOC());
    indirizzo = reg.INDIRIZZO();
    cap = reg.CAP();
    citta = reg.CITTA();
    prov = reg.PROV();
    piva = reg.PIVA();
    cf = reg.CF();
    pivan = einvoice::BuyerCountry(reg.PIVA_N(), cf);
    custBank = reg.BANCA();
    custAge = reg.BANKAGE();
    custAbi = reg.BANKABI();
    custCab = reg.BANKCAB();
    custIban = reg.IBAN();
    custBic = reg.BIC();
    header.NM(reg.NOME());
    header.RAG_SOC(ragSoc);
    header.INDIRIZZO(indirizzo);
    header.CAP(cap);
    header.CITTA(citta);
    header.PROV(prov);
    header.PIVAN(pivan);
    header.PIVA(piva);
    header.CF(cf);
  }
  // Only a customer with a blank or "IT" country is checked, and the message does not stop the
  // filling.
  if ((rt::AllTrim(pivan).empty() || pivan == "IT") && rt::AllTrim(piva).empty() && rt::AllTrim(cf).empty()) {
    rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE",
                        "Il cliente " + rt::AllTrim(nome) + "\rmanca della P. iva e del Codice Fiscale !");
  }
  // English labels need both the setting and a country that is known and not "IT"; a blank country
  // counts as Italian.
  const int language = s.fint && !rt::AllTrim(pivan).empty() && pivan != "IT" ? 2 : 1;
  const Labels& L = kLabels[language - 1];

  // Payment and bank.
  const tables::PaymentCodes pay = tables::COD2PAGBA(docs.COD_PAG());
  header.PAGAMENTO(pay.pagamento);
  header.TPAGPA(pay.terms);
  header.MPAGPA(pay.method);
  const std::string bankField = pay.bank;
  // The bank field has three uses: "AAAA" stands for the customer's own bank, blank or "NNNN" for
  // no bank, and other content is taken as an IBAN to look up. An IBAN that is not found leaves
  // BANCA and IBANPA unset.
  if (rt::Left(bankField, 4) == "AAAA") {
    std::string text = rt::AllTrim(custBank) + " Ag. " + rt::AllTrim(custAge);
    if (rt::AllTrim(custIban).empty()) {
      text += " ABI: " + custAbi + " CAB: " + custCab;
    } else {
      text += " IBAN: " + tables::IBAN2PRN(rt::AllTrim(custIban));
      if (!rt::AllTrim(custBic).empty()) text += " BIC: " + rt::AllTrim(custBic);
    }
    header.BANCA(text);
    header.IBANPA(rt::AllTrim(custIban));
  } else if (!rt::AllTrim(bankField).empty() && rt::Left(bankField, 4) != "NNNN") {
    const std::string iban = rt::AllTrim(bankField);
    if (auto bank = tables::IBAN2BANK(iban)) {
      header.BANCA(rt::AllTrim(bank->des) + " Ag. " + rt::AllTrim(bank->agenzia) + " IBAN: " + tables::IBAN2PRN(iban) +
                   (rt::AllTrim(bank->bic).empty() ? std::string() : " BIC: " + rt::AllTrim(bank->bic)));
      header.IBANPA(iban);
    }
  }
  const double fatel = docs.FATEL();
  header.TIPOF(fatel > 0 ? rt::AllTrim(rt::Str(fatel, 10, 0)) : std::string());
  header.CODPA(docs.CODPA());
  header.SPAY(docs.SPAY());

  // Destination and transport.
  auto customerAsDestination = [&] {
    header.DESTINAT(ragSoc);
    header.D_INDIRIZZ(indirizzo);
    header.D_CAP(cap);
    header.D_CITTA(citta);
    header.D_PROV(prov);
  };
  {
    SPED sped;
    bool found = false;
    if (sped.IsOpen() && sped.SetOrder("PROTOCOLLO")) found = sped.Seek(db::Value(numprot));
    if (found) {
      // A destination starting with "IDEM" means the customer's own address, which is copied in so
      // the print needs no second lookup.
      if (rt::Left(sped.DESTINAT(), 4) == "IDEM") {
        customerAsDestination();
      } else {
        header.DESTINAT(sped.DESTINAT());
        header.D_INDIRIZZ(sped.INDIRIZZO());
        header.D_CAP(sped.CAP());
        header.D_CITTA(sped.CITTA());
        header.D_PROV(sped.PROV());
      }
      header.DATA_TRA(sped.DATA_TRA());
      header.ORA_TRA(sped.ORA_TRA());
      header.N_COLLI(sped.N_COLLI());
      header.ASPETTO(sped.ASPETTO());
      header.PESO(sped.PESO());
      // INDIVETT moves the registry to the carrier; the customer's values were copied into locals
      // earlier for use after this point.
      header.VETT(INDIVETT(reg, sped.VETTORE()));
      r.transport = sped.INFOT();
    } else {
      const auto contact = DESTPREF(nome);
      if (!contact) {
        customerAsDestination();
      } else {
        header.DESTINAT((*contact)[0]);
        header.D_INDIRIZZ((*contact)[1]);
        header.D_CAP((*contact)[2]);
        header.D_CITTA((*contact)[3]);
        header.D_PROV((*contact)[4]);
        // Once stored, this record is found by the next filling of the document, which then takes
        // the branch above instead of asking for a contact.
        if (sped.IsOpen() && sped.Append()) {
          sped.NUMPROT(numprot);
          sped.DESTINAT((*contact)[0]);
          sped.INDIRIZZO((*contact)[1]);
          sped.CAP((*contact)[2]);
          sped.CITTA((*contact)[3]);
          sped.PROV((*contact)[4]);
          sped.Commit();
          sped.Unlock();
        }
      }
      // Without a stored transport record the block depends on the general setting, and only for
      // kinds "1" and "6".
      r.transport = (o.kind == "1" || o.kind == "6") && s.trasp;
    }
  }
  header.Commit();

  // Notes for print.
  r.notes = notes;
  // Messages go only into the notes for print; header NOTE was already written without them. The
  // line break is added only between two texts, so empty notes do not start with a blank line.
  auto addMessage = [&](const std::string& message) {
    if (message.empty()) return;
    r.notes += (r.notes.empty() ? "" : "\r\n") + message;
  };
  if (kv < 3) {
    addMessage(s.cliMsgF);
  } else if (o.kind == "6") {
    addMessage(s.cliMsgD);
  }

  // Labels.
  if (o.kind == "23") {
    items::ITEMS items({}, true, true);
    tables::CODMERC cats({}, true, true);
    items.SetOrder("CODICE");
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      const std::string t = lines.TIPO();
      // Labels are made only for goods; other lines give no row.
      if (t != "I" && t != "B" && t != "C") continue;
      std::string note;
      if (items.IsOpen() && SeekPadded(items, "CODICE", lines.CODICE()) && cats.IsOpen()) {
        cats.SetOrder(1);
        if (cats.Seek(db::Value(items.COD_M()))) note = rt::AllTrim(cats.NOTE());
      }
      COMPILA_2(rows, LineOf(lines), ext, "", rt::Date(), note, numprot);
    }
    // Labels have no totals or summary. Nothing so far has moved docs, so this return needs no
    // RestoreState.
    r.one = 0;
    r.three = 0;
    r.tipof = header.TIPOF();
    return r;
  }

  // Rows.
  docs.ClearScope();
  // References are looked up by protocol across all documents, so the caller's scope has to be
  // gone and this order active before headerByProt is used.
  docs.SetOrder("PROTOCOLLO");
  const bool invoiceFamily = kv < 2 || o.kind == "3";
  if (invoiceFamily || o.kind == "6") {
    // The tag names the line index that ties lines to this document: "NPROT" for causale "BVN",
    // otherwise "FPROT" in the invoice family; "APROT" or "DPROT" for kind "6", depending on A.
    std::string tag = invoiceFamily ? (causale == "BVN" ? "NPROT" : "FPROT") : (docs.A() == "X" ? "APROT" : "DPROT");
    lines.SetOrder(tag);
    // Equal top and bottom keys limit the walk to the lines of this one document.
    lines.OrderScope(db::DbServer::kTop, db::Value(numprot));
    lines.OrderScope(db::DbServer::kBottom, db::Value(numprot));
  }
  std::optional<items::ITEMS> itemTable;
  // Only kind "5" opens the items table; for the others the row context carries a null pointer and
  // the line's own code is printed.
  if (o.kind == "5") {
    itemTable.emplace(std::string_view{}, true, true);
    itemTable->SetOrder("CODICE");
  }
  int lineCount = 0;
  // Counts every line in scope, including those skipped later; the total becomes the number of a
  // stamp-duty row.
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) ++lineCount;
  // A stored document prints the figures it was stored with, whatever the
  // decimal settings say today.
  const pricing::AmountDecimals decimals = StoredDecimals(lines, storedTaxable, docs.IVA(), docs.DECIMALI());
  r.priceDecimals = decimals.price;
  r.quantityDecimals = shell::Glob().settings.quantityDecimals;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    // The widest line wins: with a setting of 2 and one line needing 3 decimals, all quantities
    // print with 3.
    r.quantityDecimals = std::max(r.quantityDecimals, pricing::QuantityDecimalsOf(lines.QTA()));
  }

  const bool ddtWithoutPrices = rt::SubStr(causale, 3, 1) == "D" && !s.costoDDT;
  // These carry over from line to line, so a document is looked up only when the reference changes
  // and the lines after it reuse the number, date and text.
  std::string curDdtProt, curOrderProt, lastOrderProt;
  std::string ddtNum, reference, orderNumber;
  rt::Date ddtDate, orderDate;
  bool movementFlag = false;
  int lineNumber = 0;
  int rowTotal = 0;
  std::vector<VatGroup> vatRows;  // by VAT code
  double costo = 0, nocos = 0, spese = 0;
  bool discountColumn = o.discountColumn;
  struct Merged {
    LineRecord line;
    double amount = 0;
  };
  std::vector<Merged> merged;
  std::vector<std::pair<std::string, rt::Date>> mergedDdts;

  auto headerByProt = [&](const std::string& prot) -> bool {
    // A successful seek leaves docs standing on the other document; a blank protocol never
    // matches.
    return !rt::AllTrim(prot).empty() && docs.Seek(db::Value(prot));
  };

  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    // Keeps the interface responsive during a long document; it also means that event handlers can
    // run in the middle of the filling.
    QCoreApplication::processEvents();
    const std::string tipo = lines.TIPO();
    // Skipped before references and totals are touched, so such a line has no effect on either.
    if (lines.NO_V() == "X") continue;
    if (ddtWithoutPrices && tipo != "I" && tipo != "C" && tipo != "B") continue;
    const bool bollo = IsStampDutyRow(lines.CODICE(), lines.DESCRIZ(), lines.ALI_IVA());
    // References.
    std::string ddtProt, orderProt;
    const std::string riford = lines.RIFORD();
    if ((o.kind == "6" && s.rifOrd) || certificate) {
      if (!rt::AllTrim(riford).empty()) {
        // The order is remembered: a following line with no RIFORD of its own inherits it. In the
        // invoice family below nothing is inherited.
        curOrderProt = riford;
        r.orderRows = true;
      }
      orderProt = curOrderProt;
    } else if (invoiceFamily) {
      ddtProt = lines.DPROT();
      if (rt::AllTrim(ddtProt).empty() && !rt::AllTrim(riford).empty()) {
        // RIFORD may name a movement instead of an order. To find out, the search leaves the
        // current scope and order, so the state must be restored before the loop skips on. The
        // prefix comparison confirms that the record reached really belongs to RIFORD.
        const db::DbState ls = lines.SaveState();
        lines.ClearScope();
        lines.SetOrder("APROT");
        movementFlag = lines.Seek(db::Value(riford), true) && rt::Left(lines.APROT(), riford.size()) == riford;
        lines.RestoreState(ls);
        if (movementFlag) ddtProt = riford;
      } else {
        movementFlag = false;
      }
      // A RIFORD already recognised as a movement serves as the delivery note and must not show up
      // as an order too.
      if (!rt::AllTrim(riford).empty() && s.rifOrd && !movementFlag) {
        orderProt = riford;
        r.orderRows = true;
      }
      if (bollo) {
        // A stamp-duty row belongs to no delivery note, even when its line names one.
        ddtProt.clear();
        r.stampDuty = lines.LISTUFF();
      }
    }
    if (bollo && r.stampDuty == 0) r.stampDuty = lines.LISTUFF();
    // A change of delivery note.
    if (rt::AllTrim(ddtProt) != curDdtProt) {
      // curDdtProt starts blank, so this is reached only after lines that had a delivery note. The
      // "*" separates the lines that follow; leading lines without a note keep a blank number.
      if (rt::AllTrim(ddtProt).empty()) {
        ddtNum = "*";
        ddtDate = rt::Date();
      } else {
        if (headerByProt(ddtProt)) {
          ddtNum = docs.NUMDOC();
          ddtDate = docs.DATADOC();
        } else {
          ddtNum.clear();
          ddtDate = rt::Date();
        }
        if (o.compact) mergedDdts.emplace_back(ddtNum, ddtDate);
        // Only the returned kind changes. The rest of the filling goes on with o.kind and kv, so
        // the row and VAT rules stay those of "1".
        if (r.kind == "1") r.kind = "0";
        r.ddtRows = true;
        r.transport = false;
      }
      curDdtProt = rt::AllTrim(ddtProt);
    }
    // A change of order reference.
    if (rt::AllTrim(orderProt) != lastOrderProt) {
      if (rt::AllTrim(orderProt).empty()) {
        // Reached only when an earlier line had an order. Below kind 3 a line with a delivery note
        // gets a blank reference; the others get the mark that sorts last.
        reference = kv < 3 && !rt::AllTrim(lines.DPROT()).empty() ? "" : kNoReference;
      } else if (headerByProt(orderProt)) {
        orderNumber = rt::AllTrim(docs.NUMDOC());
        orderDate = docs.DATADOC();
        // A referenced document with A filled is labelled as a delivery note, even on a
        // certificate. Number 7 as an order in Italian gives " Ordine n° 7 del " and its date.
        const char* label = !rt::AllTrim(docs.A()).empty() ? L.ddt : (certificate ? " Lotto n°" : L.order);
        reference = std::string(label) + orderNumber + L.date + rt::DTOC(orderDate);
      } else {
        reference = std::string(L.order) + L.date;
      }
      lastOrderProt = rt::AllTrim(orderProt);
    }

    LineRecord line = LineOf(lines);
    double amount = 0;
    if (o.compact) {
      // Lines merge when code, discount and VAT code are equal and prices agree to 5 decimals. The
      // first line supplies the description and other fields; only the quantity is added up.
      auto same = std::find_if(merged.begin(), merged.end(), [&](const Merged& m) {
        return m.line.code == line.code && rt::Round(m.line.price - line.price, 5) == 0 &&
               m.line.discount == line.discount && m.line.vatCode == line.vatCode;
      });
      if (same != merged.end()) {
        same->line.quantity += line.quantity;
      } else {
        merged.push_back({line, 0});
      }
      // VAT and category totals are taken from each line before merging. The amounts of the merged
      // rows written later are not added again.
      amount = pricing::LineAmount(line.price, line.quantity, line.discount, decimals);
      AddVat(vatRows, line.vatCode, line.vatRate, amount);
    } else {
      // Tested after the references, so a line left out here can still set the order for the goods
      // lines that follow.
      if (certificate && tipo != "I" && tipo != "B" && tipo != "C") continue;
      RowContext c;
      c.ddtNum = ddtNum;
      c.ddtDate = ddtDate;
      c.reference = reference;
      c.numprot = numprot;
      c.width = D;
      c.items = itemTable ? &*itemTable : nullptr;
      c.kind = o.kind;
      c.extDesc = o.extDesc;
      c.side = side;
      // Stamp duty takes the total line count without advancing the running number: as third of
      // five printed lines, the numbers run 1, 2, 5, 3, 4.
      c.lineNumber = bollo ? lineCount : ++lineNumber;
      c.orderProt = rt::AllTrim(orderProt).empty() ? std::string() : orderProt;
      c.orderNumber = orderNumber;
      c.orderDate = orderDate;
      c.decimals = decimals;
      const RowsWritten w = COMPILA_FC(rows, line, ext, c);
      if (!w.refused.empty()) return Refused(w, line, c.lineNumber);
      rowTotal += w.rows;
      amount = w.amount;
      AddVat(vatRows, w.vatCode, w.vatRate, amount);
    }
    // Kinds other than these five still count in the VAT groups but in none of the three category
    // totals.
    if (tipo == "I" || tipo == "C" || tipo == "B") costo += amount;
    if (tipo == "P") nocos += amount;
    if (tipo == "S") spese += amount;
    // One discounted line is enough to turn on the header's LDSCO at the end; the text width D
    // stays as chosen from the options.
    if (!rt::AllTrim(lines.SCONTO()).empty()) discountColumn = true;
  }
  if (o.compact) {
    // Only the code is compared and the sort is not stable, so rows of equal code but different
    // price have no fixed order among themselves.
    std::sort(merged.begin(), merged.end(),
              [](const Merged& a, const Merged& b) { return a.line.code < b.line.code; });
    for (const Merged& m : merged) {
      RowContext c;
      c.ddtNum = "#";
      c.numprot = numprot;
      c.width = D;
      c.items = itemTable ? &*itemTable : nullptr;
      c.kind = o.kind;
      c.extDesc = o.extDesc;
      c.side = side;
      // Merged rows have no single source line; 0 also makes Refused leave the number out of its
      // message.
      c.lineNumber = 0;
      c.decimals = decimals;
      const RowsWritten w = COMPILA_FC(rows, m.line, ext, c);
      if (!w.refused.empty()) return Refused(w, m.line, 0);
      rowTotal += w.rows;
    }
    if (!mergedDdts.empty()) {
      std::string text = "Riferimento DDT:";
      for (size_t i = 0; i < mergedDdts.size(); ++i) {
        text += " n° " + rt::AllTrim(mergedDdts[i].first) + " del " + rt::DTOC(mergedDdts[i].second) +
                (i + 1 == mergedDdts.size() ? "." : ",");
      }
      LineRecord ref;
      ref.description = text;
      // Kind "u" makes COMPILA_FC leave the code blank instead of printing "-".
      ref.kind = "u";
      RowContext c;
      c.ddtNum = "#";
      c.numprot = numprot;
      // The reference row is cut at the full width W, not at the description width D.
      c.width = W;
      c.kind = o.kind;
      c.side = side;
      rowTotal += COMPILA_FC(rows, ref, ext, c).rows;
    }
  }
  itemTable.reset();

  // VAT summary.
  header.GoTop();
  double taxable = 0, tax = 0;
  // The document discount enters here, so the category totals in the header are from before it and
  // the summary from after it.
  const std::vector<SummaryGroup> summary = InvoiceSummary(vatRows, header.SCONTO());
  for (const SummaryGroup& v : summary) {
    vat.Append();
    vat.NUMPROT(numprot);
    vat.COD_IVA(v.code);
    vat.DESCRIZ(tables::IVACOD2DES(v.code));
    vat.ALI_IVA(v.rate);
    // The second value is not written when the first is refused, so Status still describes the one
    // that failed.
    bool ok = vat.IMPONIBILE(v.taxable) && vat.IVA(v.vat);
    if (rt::IsZero(v.rate, 2)) vat.NAT(tables::IVAC2ALIDET(v.code).nat);
    if (!ok) {
      r.refused = "Il documento " + shownNumber + " non può essere stampato:\ril riepilogo IVA " +
                  rt::AllTrim(v.code) + " ha un valore fuori misura (" + vat.Status().ToString() + ").";
      vat.Delete();
      vat.Commit();
      docs.RestoreState(saved);
      return r;
    }
    vat.Commit();
    // Adds the values as read back from the table, so the totals agree with the summary records.
    taxable += vat.IMPONIBILE();
    tax += vat.IVA();
  }
  header.COSTO(costo);
  header.NOCOS(nocos);
  header.SPESE(spese);
  header.IMPORTO_S(rt::Round(taxable, 2));
  header.IVA_S(rt::Round(tax, 2));
  header.LDSCO(discountColumn);
  header.Commit();

  // Counts.
  const int vatCount = static_cast<int>(summary.size());
  // Up to kind 3, six rows cover three VAT groups and each further one adds a row: five groups
  // give 6 + 2 = 8. Kinds 4 and 5 reserve six unless amounts are hidden; higher kinds reserve
  // none.
  if (kv > 3) {
    r.vatRows = kv > 5 || o.noAmounts ? 0 : 6;
  } else {
    r.vatRows = 6 + std::max(0, vatCount - 3);
  }
  int ddtGroups = 0;
  if (r.ddtRows || r.orderRows || kv > 7) {
    std::string lastDdt, lastRef;
    rows.OrderScope(db::DbServer::kTop, db::Value(numprot));
    rows.OrderScope(db::DbServer::kBottom, db::Value(numprot));
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      const std::string dn = rows.DDT_NUM(), ref = rows.ORDEA();
      // Counts changes, not distinct numbers: "12", "12", "*", "12" makes three groups. A blank is
      // not counted but ends the group before it.
      if (dn != lastDdt && !rt::AllTrim(dn).empty()) ++ddtGroups;
      if (ref != lastRef && !rt::AllTrim(ref).empty()) ++r.referenceGroups;
      lastDdt = dn;
      lastRef = ref;
    }
    rows.ClearScope();
  }
  r.rowGroups = ddtGroups + rowTotal + r.referenceGroups;
  if (kv < 2 || (o.kind == "4" && !o.noAmounts)) {
    for (double v : {costo, nocos, spese}) {
      // Categories that are negative or round to zero are not counted.
      if (rt::Round(v, 2) > 0) ++r.costCategories;
    }
  }
  // For kind "1" with two VAT groups, two categories and transport this gives 4 + 6 + 1 + 5 = 16.
  // Kinds above 20 stay at 4, as their vatRows is 0.
  r.closingRows = 4 + r.vatRows;
  if (kv <= 20) {
    if (r.costCategories > 1) r.closingRows += 1;
    if (kv > 5 || r.transport) r.closingRows += 5;
  }
  r.tipof = header.TIPOF();
  docs.RestoreState(saved);
  return r;
}

}  // namespace documents
