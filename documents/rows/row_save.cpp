/*
 * Adds one item row to a document and saves it, working through a single RowSave object per call
 * of SALVARIGA. Control runs from the header checks to the item lookup, then to the stock check
 * and the write, and the first step that answers false ends it. Inside the write the order
 * matters: the job order is reserved, the stock moves, the line and its component lines are
 * appended, and only then is the job charge booked and the form's counter and snapshot changed. A
 * line that fails after the stock has moved is taken back by a second stock movement to quantity
 * zero. The signed quantity and the component list found by the stock check are shared with the
 * later steps through members.
 */
#include "documents/rows/row_save.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/strhelp.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/giormag.h"
#include "documents/lines/job_charge.h"
#include "documents/rows/row_letters.h"
#include "items/core/barcode.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "items/logic/auto_item.h"
#include "plant/testdist.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "registry/lookups.h"
#include "tables/core/lookups.h"

namespace documents {
namespace {

using rows::kQtyDecimals;
using rows::Letter;
using rows::Net;

// Used for the item itself and again for each component, so a complex item can wait this long
// several times over.
constexpr unsigned kItemLockSeconds = 10;
// The record number MODQP matches the not yet written row by.
constexpr uint32_t kPendingRow = std::numeric_limits<uint32_t>::max();
// A complex item is limited by its components' sites, not by one of its own.
constexpr double kNoSiteLimit = 999999;

// The caption opens the linked-document question and ends in a blank. Its grammatical gender must
// agree with the ending chosen in Checks: "correlata" for kinds F and N, "correlato" for the
// others.
std::string KindCaption(char kind) {
  switch (kind) {
    case 'O':
      return "L'ordine ";
    case 'D':
      return "Il documento di trasporto ";
    case 'F':
      return "La fattura ";
    case 'N':
      return "La nota di credito ";
    default:
      return "Il movimento ";
  }
}

// The form's own hook takes the place of the shell's question, so the save can run without a
// dialog of the shell.
bool Ask(const RowSaveForm& form, const std::string& question) {
  return form.conferma ? form.conferma(question) : shell::CONFERMA(question);
}

// The value of pair `i` of an e-invoice line, "" when missing.
std::string LineValue(const XmlLine& line, size_t i) { return i < line.size() ? line[i].second : std::string(); }

// One save, used for one Run. It holds references to the caller's form, item and request, so it
// must not outlive them.
class RowSave {
 public:
  // A causale "BVO" gives side V and kind O, a sales order. One that is too short gives blanks,
  // which match none of the letters tested later.
  RowSave(RowSaveForm& form, const RowItem& item, const items::RowRequest& row)
      : form_(form), item_(item), row_(row), side_(Letter(form.ccaus, 1)), kind_(Letter(form.ccaus, 2)) {}

  // The finish hook runs after a refusal too, so the form gets its state back on either outcome.
  // The answer may be true with nothing written, when Unknown dealt with the code.
  RowSaveResult Run() {
    if (form_.clearCode) form_.clearCode();
    result_.ok = Checks() && Lookup();
    if (form_.finish) form_.finish(result_.noPrice);
    return result_;
  }

 private:
  // Steps before the item: the header in use, the first save, the links.
  bool Checks() {
    if (form_.lbloccato) {
      shell::WARNING("Il Movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !");
      return false;
    }
    // The header must be stored before its first row, since the row's protocol and key are built
    // from cnumprot, which the save sets. A form without the hook is refused like a failed save.
    if (form_.nfase == 0) {
      const std::string text = form_.salva ? form_.salva() : std::string("Salvataggio non disponibile");
      if (!text.empty()) {
        // The marker only silences the message; the row is refused all the same.
        if (text != kRefusalTold) shell::ERROR(text);
        return false;
      }
    }
    // A request with the flag set skips this whole block, so linked_ stays false and no FPROT is
    // carried to the new line.
    if (!rt::AllTrim(form_.identiprot).empty() && !row_.flag) {
      // A fulfilled order is refused outright, before any question is asked.
      if (kind_ == 'O') {
        shell::ERROR("L'ordine è stato evaso, la modifica sarà possibile\rsolo dal documento correlato !");
        return false;
      }
      // Only kind D keeps the current row's FPROT. Write copies it to the new line once the user
      // has accepted the change.
      if (kind_ == 'D') carriedFprot_ = rt::AllTrim(form_.currentFprot);
      const std::string question = KindCaption(kind_) + "risulta correlat" +
                                   ((kind_ == 'F' || kind_ == 'N') ? "a" : "o") + " ad altri movimenti." + "\r" +
                                   "\r" + "Vuoi comunqe effettuare la modifica?";
      // The code field is emptied whichever way the question is answered.
      const bool yes = Ask(form_, question);
      if (form_.clearCode) form_.clearCode();
      if (!yes) return false;
      linked_ = true;
    }
    return true;
  }

  // Finds the item from whichever of the three sources was given. A table opened here lives until
  // this method returns, so it covers the stock check and the write, which run from inside it.
  bool Lookup() {
    std::optional<items::ITEMS> own;
    items::ITEMS* table = item_.table;
    if (table == nullptr) {
      own.emplace();
      table = &*own;
    }
    if (!table->IsOpen()) return false;  // the open check told the user
    bool found = false;
    // A picker's table is already on its item, so nothing is searched: its current record is the
    // answer, and end of file means none.
    if (item_.table != nullptr) {
      table->SetOrder("CODICE");
      found = !table->Eof();
      code_ = table->CODICE();
    } else if (item_.line != nullptr) {
      XmlLine& line = *item_.line;
      code_ = rt::AllTrim(LineValue(line, 2));
      const std::string type = rt::AllTrim(LineValue(line, 1));
      if (code_.empty()) {
        found = false;
      } else if (type == "EAN" || rt::Len(code_) == 13) {
        // Thirteen characters are enough to be read as an EAN, whatever type the line declares.
        // The type is then rewritten in the caller's line even if no item is found.
        found = FindEan(*table, code_);
        if (line.size() > 1) line[1].second = "EAN";
      } else {
        // A successful Seek is not taken as proof: the record's whole supplier code must equal the
        // one looked for. The order goes back to CODICE whether or not it matched.
        found = table->SetOrder("CodFor") && table->Seek(db::Value(code_)) && !table->Eof() &&
                rt::AllTrim(table->COD_FOR()) == code_;
        table->SetOrder("CODICE");
      }
    } else {
      code_ = item_.code;
      found = items::FindCode(*table, code_);
    }
    if (!found) return Unknown(*table);
    return Item(*table);
  }

  // Decides what becomes of a code with no item. A setting already on the form is not read again.
  // With neither a "2" that has a receiver and a code, nor a "1" that has its hook, the answer is
  // true and the row is skipped without a message.
  bool Unknown(items::ITEMS& table) {
    if (rt::AllTrim(form_.cautoit).empty()) {
      form_.cautoit = rt::AllTrim(shell::RWVALINI(false, false, {{"Term", "AutoIt", {}}})[0]);
    }
    const std::string autoIt = rt::AllTrim(form_.cautoit);
    if (autoIt == "2" && form_.receiver != nullptr && !rt::AllTrim(code_).empty()) {
      // The quantity is passed as entered, without a sign, because the sign is given only in Item.
      return items::AUTO_ITEM(*form_.receiver, table, items::ITCODE(code_), row_.quantity);
    }
    if (autoIt == "1" && form_.nuovoItem) return form_.nuovoItem(item_, row_.quantity);
    return true;
  }

  // Steps from a found item to the written row.
  bool Item(items::ITEMS& table) {
    const std::string itemKind = rt::AllTrim(table.TIPO());
    const std::string descr = items::ITDES(table);
    // Kind "_" on side A is exempt, so the refusal does not reach those movements.
    if (side_ == 'A' && kind_ != '_' && itemKind == "C") {
      shell::ERROR("Non è possibile effettuare operazioni di acquisto con Articoli complessi !");
      return false;
    }
    const int nb = items::ItemCodeLength();
    // The underscore is looked for just past the nb characters of the item code proper. Only a
    // purchase order, side A and kind O, lets such a code through.
    if (rt::SubStr(table.CODICE(), nb + 1, 1) == "_" && !(side_ == 'A' && kind_ == 'O')) {
      shell::ERROR("Articoli con codice temporaneo possono essere inseriti solo in ordini di acquisto !");
      return false;
    }
    // From here the quantity is signed: 5 pieces become -5 on an unload. The stock check adds it
    // as it is, while Write goes back to the absolute value.
    quantity_ = row_.quantity;
    if (form_.ncasca >= 2) quantity_ = -quantity_;
    if (!CheckStock(table, itemKind, descr)) return false;
    return Write(table, itemKind);
  }

  // The item is locked while its stock is read; MODQP locks it again to move
  // it. A complex item is checked on its components, from its bill of
  // materials, each of them locked too.
  bool CheckStock(items::ITEMS& table, const std::string& itemKind, const std::string& descr) {
    // Kept because looking up the components moves this same table, and Write needs it back on the
    // item.
    const uint32_t recno = table.RecNo();
    if (!data::LOCKR(table, kItemLockSeconds)) {
      shell::WARNING(data::InUseMessage("L' articolo " + descr + " è utilizzato da un altro utente", table, recno) +
                     "." + "\r" + "Non è possibile variarne la giacenza.");
      return false;
    }
    double availability = 0;
    double siteAvailability = 0;
    // An internal movement is checked at the site named in ccbnome, any other at the document's
    // own site.
    const std::string site = side_ == 'I' ? rt::AllTrim(form_.ccbnome) : rt::AllTrim(form_.csede);
    if (itemKind == "I" || itemKind == "B") {
      table.GoTo(recno);
      const double giacenza = table.GIACENZA();
      // What would be left after the row: with 3 in stock and 5 unloaded, 3 + (-5) = -2, a
      // shortage. A document that moves no stock leaves the figure as it is.
      availability = giacenza + (form_.ncasca != 0 ? quantity_ : 0);
      const warehouse::SiteStock s = warehouse::TESTQ4SEDE(code_, site);
      // Where the site's stock is not tracked, the item's total stock stands in for it.
      siteAvailability = (s.untracked ? giacenza : s.qty) + quantity_;
    } else if (itemKind == "C") {
      // Element 0 holds the figures of the complex item, the components start at 1. Write walks
      // the same list, so both loops must keep that start.
      components_ = plant::TESTDIST(table.CODICE());
      availability = components_[0].stock + (form_.ncasca != 0 ? quantity_ : 0);
      siteAvailability = kNoSiteLimit;
      for (size_t i = 1; i < components_.size(); ++i) {
        const plant::DistCheckRow& c = components_[i];
        // A blank or unknown component code is passed over, not refused, and sets no limit.
        if (rt::AllTrim(c.code).empty() || !items::FindCode(table, c.code)) continue;
        const uint32_t component = table.RecNo();
        if (!data::LOCKRR(table, kItemLockSeconds, component)) {
          shell::WARNING(data::InUseMessage("Il componente " + items::ITDES(table) + " è utilizzato da un altro operatore",
                                            table, component) +
                         "." + "\r" + "Non è possibile variarne la giacenza.");
          // The table is unlocked and put back on the complex item before refusing, since a
          // picker's table belongs to the caller.
          data::UNLOCKR(table);
          table.GoTo(recno);
          return false;
        }
        // Components of other kinds are locked but do not limit the site's availability.
        if (c.kind != "I") continue;
        const warehouse::SiteStock s = warehouse::TESTQ4SEDE(c.code, site);
        // The scarcest component decides. Unloading 2 items that take 3 pieces each from a site
        // holding 5 gives 5 + (-2 * 3) = -1, and the row is refused.
        siteAvailability = std::min(siteAvailability, (s.untracked ? table.GIACENZA() : s.qty) + quantity_ * c.qty);
      }
    }
    data::UNLOCKR(table);
    table.GoTo(recno);
    // Only unloads other than orders can be refused here, and only while the setting giacenzaMeno
    // is off. Rounding to three decimals keeps a tiny floating-point remainder below zero from
    // counting as a shortage.
    if (form_.ncasca >= 2 && kind_ != 'O' && !shell::Glob().settings.giacenzaMeno &&
        (rt::Round(availability, kQtyDecimals) < 0 || rt::Round(siteAvailability, kQtyDecimals) < 0)) {
      if (form_.clearCode) form_.clearCode();
      // The site is named only when the overall stock is enough and the site's is not.
      shell::ERROR("L' articolo " + descr + " non è disponibile" +
                   (rt::Round(availability, kQtyDecimals) < 0 ? std::string(".") : "\rnella sede " + site) + "\r" +
                   ShortageHint(kOpChange));
      return false;
    }
    return true;
  }

  // Works out prices and costs, then writes. Up to the stock movement a refusal can simply return;
  // after it, a failure must go through UndoStock.
  bool Write(items::ITEMS& table, const std::string& itemKind) {
    pricing::PriceData price = pricing::FCOSTO(table, form_.nome, std::string(1, side_));
    // The subject's VAT regime is needed only where the item has no VAT
    // code of its own: without either the row's tax cannot be computed.
    if (rt::AllTrim(price.codIva).empty() && rt::AllTrim(registry::COND4SOGG(form_.nome).cod_iva).empty()) {
      shell::WARNING(registry::kNoVatRegime);
    }
    const double rate = tables::IVACOD2ALI(price.codIva);
    const std::string model = rt::AllTrim(table.MOD());
    // Offers the previous row's price to an unpriced item of the same model. The test for an empty
    // model keeps two items without one from being taken as alike.
    if (price.price == 0 && !model.empty() && model == rt::AllTrim(form_.cmodprec)) {
      if (Ask(form_, "Il modello dell'articolo corrisponde al modello\rdell' articolo precedente.\r\rAnche il prezzo ( " +
                         rt::AllTrim(rt::Str(form_.nprezprec, 12, 2)) + " ) corrisponde ?")) {
        price.price = form_.nprezprec;
      }
    }
    // The text and its numeric value are replaced together: the text is stored on the line, the
    // number enters the costs.
    if (!row_.discount.empty()) {
      price.sconto = row_.discount;
      price.nsconto = pricing::SCONTO2N(row_.discount);
    }
    const double absQty = std::abs(quantity_);
    // A typed price wins over the item's; 0 means none was typed.
    const double listuff = row_.unitPrice != 0 ? row_.unitPrice : price.price;
    const bool salesOrder = side_ == 'V' && kind_ == 'O';
    double costoC = 0;
    double costoS = 0;
    double costoV = 0;
    const bool salesReturn = side_ == 'V' && form_.ncasca == 1;
    if (salesReturn) {
      // A return comes back at the cost it goes out at, and the credit's
      // amount is what the sale statistics take off.
      costoV = pricing::TOTSCN(listuff, 1, price.nsconto);
      costoC = price.cost > 0 ? price.cost : costoV;  // as the stock is valued (MODQP)
    } else if (form_.ncasca != 2 && !salesOrder) {
      // Loads, and documents without an unload other than sales orders, take the typed price as
      // cost, or else the item's cost, net of the discount.
      costoC = pricing::TOTSCN(row_.unitPrice != 0 ? row_.unitPrice : price.cost, 1, price.nsconto);
    } else {
      // A return to the supplier goes out at its price, as the stock is valued.
      if (itemKind != "C") costoS = side_ == 'A' ? pricing::TOTSCN(listuff, 1, price.nsconto) : price.cost;
      // The sale value is set for sales orders and sales unloads. A complex item gets no COSTO_S
      // of its own here, since its component lines carry theirs.
      if (side_ == 'V') costoV = pricing::TOTSCN(row_.unitPrice != 0 ? row_.unitPrice : price.price, 1, price.nsconto);
    }
    const LineKind lineKind = LineKindOf(itemKind, table.DESCRIZ());
    std::string descr;
    std::vector<std::string> xmlDescr;
    if (item_.line != nullptr) {
      // The invoice's description is cut into pieces of up to 60: the first goes on the line, the
      // rest are left to Extension.
      xmlDescr = shell::CUTSTRN(LineValue(*item_.line, 3), 60);
      descr = xmlDescr.empty() ? std::string() : xmlDescr.front();
    } else {
      descr = items::ITDES(table) + items::SizeColourSuffix(table);
    }
    descr = rt::Left(descr, 60);
    const std::string mark = StockMarkOf(form_.ccaus, form_.cstato, form_.ccomprot);
    // The next number is only worked out here. The form's counter changes at the end, so a refused
    // row uses up no number.
    const std::string next = items::CODICE1(form_.cnriga, kRowCounterWidth);
    const std::string nextrig = RowKey(form_.cnumprot, static_cast<int>(rt::Val(next)));
    const std::string itemCode = table.CODICE();
    const double unitCost = side_ == 'V' ? price.cost : 0;
    result_.noPrice = price.price == 0;

    RowEntry entry;
    entry.state = 2;
    // No record exists yet, so the row goes by this reserved number until the line is written.
    entry.recno = kPendingRow;
    entry.code = itemCode;
    entry.descr = descr;
    entry.priceNow = listuff;
    entry.discNow = price.sconto;
    entry.unitCost = unitCost;
    entry.aliIva = rate;
    entry.tipo = lineKind.tipo;
    entry.nextrig = nextrig;

    // The job order's record is locked before the stock moves: a job order
    // held elsewhere refuses the row with nothing written.
    plant::JobBooking job(form_.toldGoneJobs);
    const bool charges = ChargesJobOrder(form_.ccomprot, mark);
    plant::JobCharge charge{std::string(1, side_), std::string(1, kind_), form_.ccomprot, lineKind.tipo,
                            itemCode, descr, table.UNITA(), absQty,
                            absQty * JobNet(listuff, rt::Left(price.sconto, 24))};
    GIORMAG lines;
    if (lines.KeepsMade()) charge.made = 0;  // a new line has produced nothing yet
    // Nothing has been written at this point, so a refusal needs no undoing.
    if (charges && !ReserveJobCharge(job, charge)) return false;
    const std::optional<double> made = charges ? job.MadeAfter(charge) : std::nullopt;

    // The component lines of a complex item, as the snapshot will hold them.
    std::vector<RowEntry> parts;
    // The list is empty unless the item is complex, so other items produce no component lines.
    for (size_t i = 1; i < components_.size(); ++i) {
      const plant::DistCheckRow& c = components_[i];
      if (rt::AllTrim(c.code).empty()) continue;
      RowEntry part;
      part.state = 2;
      // Counts down from kPendingRow, the first part getting one less and the second two less, so
      // that each pending row has its own number.
      part.recno = kPendingRow - static_cast<uint32_t>(parts.size()) - 1;
      part.code = c.code;
      // Quantity per unit times the row's: 0.125 for each of 3 pieces makes 0.375.
      part.qtyOpen = part.qtyNow = rt::Round(c.qty * absQty, kQtyDecimals);
      // A component without a cost is valued at its service figure.
      part.unitCost = c.cost > 0 ? c.cost : c.service;
      part.aliIva = rate;
      part.tipo = c.kind;
      part.nextrig = nextrig;
      part.noV = "X";
      parts.push_back(part);
    }

    // Stock first: a refusal there (its lock or the stock) leaves nothing written.
    if (!MoveStock(entry, parts, absQty, mark)) return false;
    // Set only after the stock has moved. UndoStock needs it, because it goes from this quantity
    // back to 0.
    entry.qtyNow = absQty;

    const std::optional<std::string> chain = GIORMAG::ChainField(form_.ccaus);
    // A class B causale without a chain field leaves the name empty. The write below then fails
    // and the stock is put back.
    const std::string protField = Letter(form_.ccaus, 0) == 'B' ? chain.value_or("") : "APROT";
    const std::string protocol = rt::PadL(rt::AllTrim(form_.cnumprot), 12);
    const bool written =
        lines.IsOpen() && !protField.empty() &&
        data::AppendRecord(lines, [&](db::DbServer&) {
          // Each field is written only if those before it were accepted, and the combined answer
          // decides whether the record counts as written.
          bool ok = lines.PutText(protField, protocol);
          if (linked_ && !carriedFprot_.empty()) ok = ok && lines.FPROT(rt::PadL(carriedFprot_, 12));
          ok = ok && lines.CODICE(itemCode) && lines.DESCRIZ(descr) && lines.UNITA(table.UNITA()) &&
               lines.QTA(absQty) && lines.LISTUFF(listuff) && lines.SCONTO(rt::Left(price.sconto, 24)) &&
               lines.TIPO(lineKind.tipo) && lines.NEXTRIG(nextrig) && lines.COD_IVA(price.codIva) &&
               lines.ALI_IVA(rate) && lines.M(mark) && lines.COMPROT(form_.ccomprot);
          // Costs of 0 are not written at all, nor is QTAPROD when there is no job charge to give
          // it.
          if (costoC != 0) ok = ok && lines.COSTO_C(costoC);
          if (costoS != 0) ok = ok && lines.COSTO_S(costoS);
          if (costoV != 0) ok = ok && lines.COSTO_V(costoV);
          if (!lineKind.o.empty()) ok = ok && lines.O(lineKind.o);
          if (made) ok = ok && lines.QTAPROD(*made);
          return ok;
        }) == data::WriteResult::kWritten;
    // Remembered because appending the component lines moves the table off this record.
    const uint32_t lineRecno = written ? lines.RecNo() : 0;
    const bool partsWritten = written && WriteParts(lines, protField, protocol, parts, price, rate, mark,
                                                    form_.ncasca != 2 && !salesOrder);
    if (!partsWritten) {
      // WriteParts has already deleted its own lines, so only the main line is left to remove
      // before the stock goes back.
      if (written) {
        lines.GoTo(lineRecno);
        data::DeleteRecord(lines);
      }
      UndoStock(entry, parts, mark);
      shell::ERROR("Non è stato possibile salvare la riga dell' articolo " + rt::AllTrim(descr) + ".");
      return false;
    }
    lines.GoTo(lineRecno);
    // The real number replaces the pending one only now, past the last point where UndoStock could
    // still have to match the row by kPendingRow.
    entry.recno = lineRecno;
    // Booked once the lines exist, so a failed write leaves no charge on the job order reserved
    // earlier.
    if (charges) BookJobCharge(job, charge);
    if (row_.extendedDescription && !rt::AllTrim(table.DEXT()).empty()) entry.ext = Extension(table, nextrig, xmlDescr);

    // The form is changed only on success: the counter, and the model and price that the next row
    // may be offered.
    form_.cnriga = rt::PadL(rt::AllTrim(next), kRowCounterWidth);
    form_.cmodprec = table.MOD();
    form_.nprezprec = price.price;
    if (form_.arighe != nullptr) {
      // The components follow their complex line directly in the snapshot.
      form_.arighe->push_back(entry);
      form_.arighe->insert(form_.arighe->end(), parts.begin(), parts.end());
    }
    // A return sells nothing: no under-cost warning for it.
    if (!result_.noPrice && side_ == 'V' && !salesReturn && costoV < price.cost && Letter(form_.ccaus, 0) == 'B' &&
        form_.sottoCosto) {
      // The line is already saved, so this warns and does not refuse. The comparison is per unit
      // and net: 100 less 30 percent is 70, which against a cost of 80 gives the warning.
      form_.sottoCosto(rt::AllTrim(itemCode), rt::AllTrim(descr));
    }
    result_.written = true;
    result_.recno = entry.recno;
    result_.nextrig = nextrig;
    return true;
  }

  // Only an internal movement of kind "_" has a second site to move; otherwise MODQP is given an
  // empty name.
  std::string CounterSite() const { return side_ == 'I' && kind_ == '_' ? rt::AllTrim(form_.ccbnome) : ""; }

  // Presents the new row to MODQP as a change to absQty of the row known as kPendingRow. The rows
  // are copied, so the caller's entries stay as they were.
  bool MoveStock(RowEntry& entry, const std::vector<RowEntry>& parts, double absQty, const std::string& mark) {
    std::vector<RowEntry> rows{entry};
    rows.insert(rows.end(), parts.begin(), parts.end());
    std::vector<ChangeEntry> changes{ChangeEntry{kPendingRow, absQty, 0, "", kOpChange, 0, 0, mark, {}, true}};
    return MODQP(changes, rows, std::string(1, side_), std::string(1, kind_), form_.csede, CounterSite(),
                 form_.ncasca, form_.saidBelowMinimum);
  }

  // Runs the same change with a new quantity of 0, so 5 pieces moved are given back. It expects
  // the entry with qtyNow set and its number still pending. The answer is not used, as the save is
  // refused either way.
  void UndoStock(RowEntry entry, const std::vector<RowEntry>& parts, const std::string& mark) {
    std::vector<RowEntry> rows{entry};
    rows.insert(rows.end(), parts.begin(), parts.end());
    std::vector<ChangeEntry> changes{ChangeEntry{kPendingRow, 0, 0, "", kOpChange, 0, 0, mark, {}, true}};
    MODQP(changes, rows, std::string(1, side_), std::string(1, kind_), form_.csede, CounterSite(), form_.ncasca);
  }

  // The lines of a complex item's components: each with the complex line's
  // key and marks, not sold on its own (NO_V "X"). The written records'
  // numbers go into `parts`; on a failure every one written is deleted again.
  bool WriteParts(GIORMAG& lines, const std::string& protField, const std::string& protocol,
                  std::vector<RowEntry>& parts, const pricing::PriceData& price, double rate,
                  const std::string& mark, bool loadCost) {
    // Holds only the lines appended by this call; the complex line before them is for Write to
    // delete.
    std::vector<uint32_t> done;
    for (RowEntry& p : parts) {
      const bool ok = data::AppendRecord(lines, [&](db::DbServer&) {
                        bool w = lines.PutText(protField, protocol) && lines.CODICE(p.code) && lines.TIPO(p.tipo) &&
                                 lines.QTA(p.qtyNow) && lines.COD_IVA(price.codIva) && lines.ALI_IVA(rate) &&
                                 lines.M(mark) && lines.NO_V("X") && lines.NEXTRIG(p.nextrig) &&
                                 lines.COMPROT(form_.ccomprot);
                        // The same split as for the main line: loads store the unit cost in
                        // COSTO_C, unloads and sales orders in COSTO_S.
                        return w && (loadCost ? lines.COSTO_C(p.unitCost) : lines.COSTO_S(p.unitCost));
                      }) == data::WriteResult::kWritten;
      if (!ok) {
        for (uint32_t r : done) {
          lines.GoTo(r);
          data::DeleteRecord(lines);
        }
        return false;
      }
      p.recno = lines.RecNo();
      done.push_back(p.recno);
    }
    return true;
  }

  // Answers the number of the extension record, or 0 when there is none. A failure here does not
  // undo the row, which is already stored.
  uint32_t Extension(const items::ITEMS& table, const std::string& nextrig, const std::vector<std::string>& xmlDescr) {
    EXTRIG ext;
    if (!ext.IsOpen()) return 0;
    std::string text;
    if (item_.line != nullptr) {
      // Starts at 1 because piece 0 is already the line's description. The pieces are joined with
      // nothing between them.
      for (size_t i = 1; i < xmlDescr.size(); ++i) text += xmlDescr[i];
    } else {
      text = table.DEXT();
    }
    if (data::AppendRecord(ext, [&](db::DbServer&) { return ext.NRIGA(nextrig) && ext.DEXT(text); }) !=
        data::WriteResult::kWritten) {
      shell::WARNING("La descrizione estesa della riga non è stata salvata.");
      return 0;
    }
    return ext.RecNo();
  }

  RowSaveForm& form_;
  const RowItem& item_;
  const items::RowRequest& row_;
  const char side_;
  const char kind_;
  RowSaveResult result_;
  std::string code_;
  // Signed: negative for an unload.
  double quantity_ = 0;
  std::vector<plant::DistCheckRow> components_;  // of a complex item: its stock check
  // True only after the user agreed to change a linked document.
  bool linked_ = false;
  std::string carriedFprot_;
};

}  // namespace

// Tries the reading as a whole item code first, in two paddings, and only then as an EAN-13. An
// empty reading or a closed table finds nothing.
bool FindEan(items::ITEMS& table, std::string_view ean) {
  const std::string wanted = rt::AllTrim(ean);
  if (wanted.empty() || !table.IsOpen() || !table.SetOrder("CODICE")) return false;
  // The whole code, as the item code field holds it.
  for (const std::string& code : {items::ITCODE(wanted), rt::PadL(wanted, items::ItemCodeLength())}) {
    // The trimmed code must equal the whole reading, so a record that only resembles it is not
    // accepted.
    if (items::FindCode(table, code) && rt::AllTrim(table.CODICE()) == wanted) return true;
  }
  // The item whose EAN-13 is the reading: its first 12 digits are the code
  // padded with zeros, the 13th their check digit.
  if (!items::Ean13Valid(wanted)) return false;
  // For the reading 0000001234565 the item code looked up is 000000123456. The check digit is
  // worked out again from the code found: the weighted sum is 45, so the digit is 5 and the two
  // agree.
  return items::FindCode(table, items::ITCODE(wanted.substr(0, 12))) &&
         items::CHECKEAN(rt::AllTrim(table.CODICE())) == wanted;
}

// The object lasts for this one call, so nothing but the form and the caller's item carries over
// to the next row.
RowSaveResult SALVARIGA(RowSaveForm& form, const RowItem& item, const items::RowRequest& row) {
  return RowSave(form, item, row).Run();
}

}  // namespace documents
