// The till's lines: adding an item, changing a line's quantity, price and
// discount, out-of-warehouse lines and removal, each with its stock.
#include <algorithm>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/next_year_stock.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "items/logic/auto_item.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "till/banco_logic.h"
#include "till/till_db.h"

namespace till {
namespace {

// These are the kinds whose stock moves with a sale. AddLine counts other kinds as having 1
// available, so its out-of-stock refusal does not stop them.
bool Goods(std::string_view kind) { return kind == "I" || kind == "B"; }

// A number as the messages write it: no leading blanks, no useless decimals.
std::string NumText(double v) {
  // The point stops the loop, so 10 goes from "10.000" to "10." and then "10", keeping its own
  // zero; 2.5 ends as "2.5".
  std::string s = rt::FormatFixed(v, 3);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The sold figures follow every change of a line's quantity, a return
// lowering them, at the line's price without VAT and its discount.
void BookSold(items::ITEMS& item, double qty, double price, double discount) {
  // qty is the change, not the line's quantity. Going from 2 to 5 units at 122 with 22 percent VAT
  // and no discount adds 3 and 300. The caller holds the item's lock and commits.
  item.QTA_VEND(item.QTA_VEND() + qty);
  item.TOT_VEND(item.TOT_VEND() + pricing::TOTSCN(price * 100 / (100 + item.ALI_IVA()), qty, discount));
}

// The message that refuses an item held by another workstation.
std::string ItemInUse(const items::ITEMS& item, std::string_view retry) {
  const auto holder = data::LockHolder(item.FileName(), item.RecNo());
  const std::string who = holder ? "dall' operatore " + rt::Upper(rt::AllTrim(*holder)) : "da un altro operatore";
  return "L' articolo è utilizzato " + who + " !\r" + std::string(retry);
}

// Hands an automatically created item back to the till.
class TillReceiver final : public items::ItemReceiver {
 public:
  explicit TillReceiver(BancoSale& sale) : sale_(sale) {}
  // The created item is already at hand, so it enters through the overload that skips the code
  // search. The receiver borrows the sale and lives only for the AUTO_ITEM call.
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override { return sale_.SALVARIGA(item, row.quantity); }

 private:
  BancoSale& sale_;
};

}  // namespace

bool BancoSale::SALVARIGA(std::string_view code, double qty) {
  if (OperatorMode()) NEWOP(operator_);
  items::ITEMS item;
  if (!item.IsOpen()) return true;
  if (!items::FindCode(item, code)) {
    // An unknown code is created and sold at once in mode "2", offered to the quick dialog in mode
    // "1" and dropped without a message in other modes. The result is true in each case; false
    // comes from AddLine when an item out of stock is not taken.
    if (newCodeMode_ == "2") {
      TillReceiver receiver(*this);
      items::AUTO_ITEM(receiver, item, code, qty);
    } else if (newCodeMode_ == "1") {
      if (hooks_.newItem) {
        hooks_.newItem(code, qty);
      } else {
        shell::WARNING("La creazione rapida dell'articolo " + rt::AllTrim(code) + " non è ancora disponibile.");
      }
    }
    return true;
  }
  return AddLine(item, qty);
}

bool BancoSale::SALVARIGA(items::ITEMS& item, double qty) {
  if (OperatorMode()) NEWOP(operator_);
  item.SetOrder("CODICE");
  return AddLine(item, qty);
}

// A new item first gets a row and an entry with quantity 0; the shared steps after that add qty to
// the row, the stock and the sold figures, so a repeated code follows the same path. False is
// returned only for the two out-of-stock refusals; other failures show their message and return
// true.
bool BancoSale::AddLine(items::ITEMS& item, double qty) {
  const shell::GlobalSettings& s = shell::Glob().settings;
  const std::string code = item.CODICE();
  const int codeLength = std::max(12, s.nbCod);
  if (rt::SubStr(code, codeLength + 1, 1) == "_") {
    shell::ERROR("Non si possono vendere Articoli con codice temporaneo !");
    return true;
  }
  const std::string kind = rt::AllTrim(item.TIPO());
  // A cost of 0 means neither figure is known, which the return branch below warns about.
  const double unitCost = item.VALOR_M() > 0 ? item.VALOR_M() : item.COSTO_ULT();
  const double available = Goods(kind) ? item.GIACENZA() : 1;
  const std::string description = items::ITDES(item);

  SaleLine* existing = nullptr;
  for (SaleLine& e : lines_) {
    // A second scan of a code adds to its line instead of making another. Removed lines are passed
    // over, so a code sold again after removal gets a fresh row.
    if (e.mark != "Z" && rt::RTrim(e.code) == rt::RTrim(code)) {
      existing = &e;
      break;
    }
  }
  // On a line that is already a return, more units are more returned goods: a line at -2 scanned
  // once more goes to -3, whatever the stock.
  if (existing != nullptr && existing->qty < 0) {
    qty = -qty;
  } else if (available <= 0 && !s.giacenzaMeno) {
    if (existing == nullptr) {
      if (!shell::CONFERMA("L' articolo " + description + " non è disponibile.\rVuoi effettuare un resa ?")) {
        noPrice_ = 0;
        return false;
      }
      qty = -qty;
      if (unitCost == 0) {
        shell::WARNING("L' articolo " + description + " non è mai stato acquistato\rda alcun fornitore !\r" +
                       "Il valore di magazzino sarà uguale al prezzo di resa.");
      }
    } else {
      shell::WARNING("L' articolo " + description + " non è disponibile !");
      noPrice_ = 0;
      return false;
    }
  }

  // The item's record, and its per-site row, are held from here until its
  // stock has moved: without them nothing is written.
  if (!data::LOCKR(item, 5)) {
    controls_.incassa = true;
    shell::WARNING(ItemInUse(item, "Riprovare la vendita più tardi."));
    return true;
  }
  // The site stock moves before the till row is written, since it can still refuse here with
  // nothing to undo but the item's lock. A sale of 2 passes -2, a return of 1 passes 1.
  if (Goods(kind) && !warehouse::QTA4SEDE(code, -qty, "")) {
    data::UNLOCKR(item);
    controls_.incassa = true;
    shell::WARNING(ItemInUse(item, "Riprovare la vendita più tardi."));
    return true;
  }

  S_VCORR& t = *table_;
  double lineCost = unitCost;
  double linePrice = 0;
  double lineDiscount = 0;
  if (existing == nullptr) {
    SETCCLI(cbcli_);
    SETSCON(item);
    double price = ItemPrice(item, priceList_, 0);
    // With sconti off the row shows no discount: the price is worked out again with the percentage
    // inside it, and discount_ is emptied so that it is not taken off twice.
    if (!s.sconti && discount_.number > 0) {
      price = ItemPrice(item, priceList_, discount_.number);
      discount_ = {};
    }
    std::string lineKind = kind;
    if (kind == "P") {
      const std::string d = item.DESCRIZ();
      // The blank is part of the test, hence 6 and 8 characters: "SPESE POSTALI" becomes kind "S",
      // while "SPESEX" stays "P".
      lineKind = rt::Left(d, 6) == "SPESE " ? "S" : rt::Left(d, 8) == "ABBUONO " ? "U" : "P";
    }
    const std::string shown = rt::Left(description + items::SizeColourSuffix(item), 60);
    const uint32_t recno = AppendRow(t, [&](S_VCORR& r) {
      return r.VENDITORE(operator_) && r.DATA(saleDate_) && r.CODICE(code) && r.DESCRIZ(shown) &&
             r.UNITA(rt::Left(item.UNITA(), 3)) && r.TIPO(lineKind) && r.VALORE(unitCost) && r.PREZZO(price) &&
             r.SCONTO(discount_.text) && r.NSCONTO(discount_.number) && r.COD_IVA(item.COD_IVA()) &&
             r.ALI_IVA(item.ALI_IVA()) && r.CLIENTE(cbcli_) && r.PAGAMENTO(rt::Left(cbpag_, 15));
    });
    if (recno == 0) {
      // The site stock has already moved, so the opposite quantity puts it back before the item is
      // released.
      warehouse::QTA4SEDE(code, qty, "");
      data::UNLOCKR(item);
      shell::ERROR("Impossibile registrare la riga della vendita.");
      return true;
    }
    // The row is remembered as lacking a price; the end of this method then blocks the till until
    // one is given or the line is removed.
    if (price == 0) noPrice_ = recno;
    lines_.push_back({code, 0, available, price, discount_.number, recno, ""});
    existing = &lines_.back();
    controls_.stampa = controls_.incassa = true;
  }
  t.GoTo(existing->recno);
  data::LOCKR(t, 1);
  // With 5 in stock, a new line sold for 2 goes from quantity 0 to 2 and from stock 5 to 3.
  existing->qty += qty;
  existing->stock -= qty;
  t.QTA(existing->qty);
  t.GIACENZA(existing->stock);
  t.Commit();
  // The figures are read back from the row because an existing line may have had its price or
  // discount edited; the added units are booked at those, not at the item's present price.
  lineCost = t.VALORE();
  linePrice = t.PREZZO();
  lineDiscount = t.NSCONTO();
  const rt::Date lineDate = t.DATA();
  data::UNLOCKR(t);

  std::string underStock;
  if (Goods(kind)) {
    const double before = item.GIACENZA();
    item.GIACENZA(item.GIACENZA() - qty);
    // A return has a negative qty, so the same two lines raise both the stock and its value.
    item.VALORE(item.VALORE() - lineCost * qty);
    item.Commit();
    documents::NoteNextYearOpeningStock();
    // Said when this sale takes the stock below the minimum, not again for
    // every unit of a stock already below it.
    if (qty > 0 && before >= item.GIACENZA_M() && item.GIACENZA_M() > item.GIACENZA() &&
        !(s.giacenzaMeno && item.GIACENZA() <= 0)) {
      underStock += "\rL'articolo " + description + " è sceso sotto le " + NumText(item.GIACENZA_M()) + " unità.";
    }
  }
  const double netPrice = linePrice * 100 / (100 + item.ALI_IVA());
  BookSold(item, qty, linePrice, lineDiscount);
  if (lineDate > item.ULT_VEND()) {
    item.ULT_VEND(lineDate);
    item.VEND_ULT(pricing::TOTSCN(netPrice, 1, lineDiscount));
    item.NDOC_V("Corrispettivi");
  }
  item.Commit();
  data::UNLOCKR(item);
  // The message waits until the item and the row are released, so neither stays locked while it is
  // open.
  if (!underStock.empty()) shell::WARNING(underStock);
  controls_.rimuovi = true;
  ScopeToLines();
  t.GoBottom();
  // TESTSC comes first because it may reprice the total-discount line, which RICALCOLA then takes
  // into the total.
  TESTSC();
  RICALCOLA();
  if (noPrice_ != 0) {
    controls_.abbandona = controls_.incassa = controls_.aggiungi = controls_.rimuovi = false;
    shell::WARNING("E' necessario attribuire un prezzo  all' articolo.");
  }
  return true;
}

void BancoSale::EditQuantity(uint32_t recno, double qty) {
  S_VCORR& t = *table_;
  if (!t.GoTo(recno)) return;
  data::LOCKR(t, 2);
  t.QTA(qty);
  t.Commit();
  data::UNLOCKR(t);
  // The row already has the new quantity while the entry in lines_ keeps the old one; M_QTA needs
  // that difference to move the stock, so do not update the entry before this call.
  M_QTA(recno, qty);
  RICALCOLA();
}

void BancoSale::EditPrice(uint32_t recno, double price) {
  S_VCORR& t = *table_;
  if (!t.GoTo(recno)) return;
  data::LOCKR(t, 2);
  t.PREZZO(price);
  t.Commit();
  data::UNLOCKR(t);
  M_PREZZO(recno, price);
  RICALCOLA();
}

void BancoSale::EditDiscount(uint32_t recno, std::string_view text) {
  S_VCORR& t = *table_;
  if (!t.GoTo(recno)) return;
  // The percentage is worked out from the whole cleaned chain, while the row's text keeps just its
  // first 12 characters.
  const std::string chain = pricing::CLEANSCONTO(text);
  const double percent = pricing::SCONTO2N(chain);
  data::LOCKR(t, 2);
  t.SCONTO(rt::Left(chain, 12));
  t.NSCONTO(percent);
  t.Commit();
  data::UNLOCKR(t);
  M_SCONTO(recno, percent);
  RICALCOLA();
}

void BancoSale::M_QTA(uint32_t recno, double qty) {
  SaleLine* e = Entry(recno);
  S_VCORR& t = *table_;
  if (e == nullptr || !t.GoTo(recno)) return;
  const shell::GlobalSettings& s = shell::Glob().settings;
  data::LOCKR(t, 2);
  // A negative quantity turns the line into a return, and a return stays one: 3 typed on it is
  // stored as -3.
  if (qty < 0) {
    e->mark = "Y";
    t.O("Y");
  } else if (e->mark == "Y" && qty > 0) {
    qty = -qty;
    t.QTA(qty);
  }
  t.Commit();
  std::string error;
  std::string underStock;
  // Stock and sold figures move by the difference: 2 changed to 5 takes out 3, and 5 changed to 2
  // puts 3 back.
  double change = qty - e->qty;
  const std::string code = t.CODICE();
  // Zero does not remove a line; the row gets back the quantity held in the entry, and removal is
  // left to RIMUOVI.
  if (rt::IsZero(qty, 3) || e->mark == "S" || e->mark == "U") {
    t.QTA(e->qty);
    t.Commit();
    data::UNLOCKR(t);
    return;
  }
  // A line without a code came from outside the warehouse, so its quantity changes with no stock
  // to move.
  if (rt::AllTrim(code).empty()) {
    e->qty = qty;
    data::UNLOCKR(t);
    TESTSC();
    return;
  }
  items::ITEMS item;
  if (!item.IsOpen() || !items::FindCode(item, code)) {
    e->qty = qty;
    data::UNLOCKR(t);
    TESTSC();
    return;
  }
  const std::string kind = rt::AllTrim(item.TIPO());
  const std::string description = rt::AllTrim(item.DESCRIZ());
  // Without the item's record no quantity change may reach the stock: the
  // line takes back the quantity it had.
  if (!data::LOCKR(item, 5)) {
    t.QTA(e->qty);
    t.Commit();
    data::UNLOCKR(t);
    data::UNLOCKR(item);
    shell::WARNING(ItemInUse(item, "Riprovare la modifica più tardi."));
    return;
  }
  // Stock already below zero leaves nothing to sell.
  const double available = Goods(kind) ? std::max(0.0, item.GIACENZA()) : 0;
  // The line takes what is there: with 2 on the line, 3 in stock and 10 typed, the change of 8 is
  // cut to 3 and the line ends at 5. Kind "C" counts as having 0, so an increase leaves its
  // quantity as it was.
  if ((Goods(kind) || kind == "C") && available < change && !s.giacenzaMeno) {
    error = "La giacenza di " + description + " è pari a " + NumText(available) +
            " unità,\rnon è possibile scaricarne " + NumText(qty) + ".";
    qty = e->qty + available;
    change = available;
    t.QTA(qty);
    t.GIACENZA(0);
  } else {
    t.GIACENZA(t.GIACENZA() - change);
    // Said when a larger quantity takes the stock below the minimum; a
    // smaller one, or a stock already below it, says nothing.
    if (Goods(kind) && change > 0 && item.GIACENZA() >= item.GIACENZA_M() &&
        available - change < item.GIACENZA_M() && !(s.giacenzaMeno && available - change <= 0)) {
      underStock = "L' articolo " + description + " è sceso sotto\rla scorta minima di " +
                   NumText(item.GIACENZA_M()) + " unità.";
    }
  }
  // The entry still holds the old quantity and stock here, so a refusal can restore the row from
  // it. It is brought up to date only once the site stock has moved.
  if (Goods(kind) && change != 0 && !warehouse::QTA4SEDE(code, -change, "")) {
    t.QTA(e->qty);
    t.GIACENZA(e->stock);
    t.Commit();
    data::UNLOCKR(t);
    data::UNLOCKR(item);
    shell::WARNING(ItemInUse(item, "Riprovare la modifica più tardi."));
    return;
  }
  t.Commit();
  e->qty = qty;
  e->stock = t.GIACENZA();
  if (Goods(kind)) {
    item.GIACENZA(item.GIACENZA() - change);
    item.VALORE(item.GIACENZA() * item.VALOR_M());
    if (change != 0) documents::NoteNextYearOpeningStock();
  }
  BookSold(item, change, t.PREZZO(), t.NSCONTO());
  item.Commit();
  data::UNLOCKR(item);
  data::UNLOCKR(t);
  if (!error.empty()) {
    shell::ERROR(error);
  } else if (!underStock.empty()) {
    shell::WARNING(underStock);
  }
  if (error.empty() && e->mark != "S") TESTSC();
}

void BancoSale::M_PREZZO(uint32_t recno, double price) {
  SaleLine* e = Entry(recno);
  S_VCORR& t = *table_;
  if (e == nullptr || !t.GoTo(recno)) return;
  const shell::GlobalSettings& s = shell::Glob().settings;
  data::LOCKR(t, 2);
  // A zero price is refused, as is a price typed on the total-discount line when sconti is on; the
  // row takes back the entry's price if it had one.
  if (rt::IsZero(price, 5) || (s.sconti && e->mark == "S")) {
    if (e->price > 0) {
      t.PREZZO(e->price);
      t.Commit();
    }
    data::UNLOCKR(t);
    return;
  }
  // Here the figure typed is a percentage: 10 on goods of 200 sets the discount to 10 and the
  // price to 20, overwriting the 10 that EditPrice had put in the row.
  if (e->mark == "S") {
    RICALCOLA();
    e->discount = rt::Round(price, 2);
    t.DESCRIZ("SCONTO SUL TOTALE " + NumText(e->discount) + " %");
    e->price = TotalDiscountOf(e->discount);
    t.PREZZO(e->price);
    t.Commit();
    data::UNLOCKR(t);
    return;
  }
  e->price = price;
  data::UNLOCKR(t);
  if (noPrice_ != 0) {
    items::ITEMS item;
    if (item.IsOpen() && !rt::AllTrim(e->code).empty() && items::FindCode(item, e->code) &&
        rt::IsZero(item.LISTINO1(), 5) && data::LOCKR(item, 2)) {
      // While a line waits for its price, the price typed also becomes the item's LISTINO1 if that
      // is zero. With iva1 it is kept as typed; otherwise VAT comes off first, so 12.20 at 22
      // percent is stored as 10.
      item.LISTINO1(s.iva1 ? price : pricing::RoundComputed(price * 100 / (100 + item.ALI_IVA()), 5));
      item.Commit();
      data::UNLOCKR(item);
    }
    // The buttons come back when no line is left at zero, not at the first price given.
    if (std::none_of(lines_.begin(), lines_.end(), [](const SaleLine& l) { return rt::IsZero(l.price, 5); })) {
      noPrice_ = 0;
      EnableAfterPrice();
    }
  }
  TESTSC();
}

void BancoSale::EnableAfterPrice() { controls_.abbandona = controls_.incassa = controls_.aggiungi = controls_.rimuovi = true; }

void BancoSale::M_SCONTO(uint32_t recno, double percent) {
  SaleLine* e = Entry(recno);
  S_VCORR& t = *table_;
  if (e == nullptr || !t.GoTo(recno)) return;
  data::LOCKR(t, 2);
  // A fixed deduction takes no discount, so the text just written is cleared.
  if (e->mark == "U") {
    t.SCONTO("");
    t.Commit();
    data::UNLOCKR(t);
    return;
  }
  e->discount = percent;
  // The total-discount line is repriced from the new percentage; a discount on another line
  // changes the goods, so TESTSC adjusts the total-discount line instead.
  if (e->mark == "S") {
    RICALCOLA();
    t.PREZZO(TotalDiscountOf(percent));
    t.Commit();
    e->price = t.PREZZO();
  } else {
    TESTSC();
  }
  data::UNLOCKR(t);
}

// The row carries no item code, which is how M_QTA and RIMUOVI later know that there is no stock
// to move for it.
void BancoSale::FUORIMAG(const OutOfWarehouseLine& line) {
  if (OperatorMode()) NEWOP(operator_);
  S_VCORR& t = *table_;
  const double percent = pricing::SCONTO2N(line.discount);
  const uint32_t recno = AppendRow(t, [&](S_VCORR& r) {
    return r.DATA(saleDate_) && r.DESCRIZ(rt::Left(line.description, 60)) && r.UNITA(rt::Left(line.unit, 3)) &&
           r.TIPO(line.kind) && r.QTA(line.qty) && r.PREZZO(line.price) &&
           r.SCONTO(rt::Left(pricing::CLEANSCONTO(line.discount), 12)) && r.NSCONTO(percent) &&
           r.COD_IVA(line.vatCode) && r.ALI_IVA(line.vatRate) && r.CLIENTE(cbcli_) && r.VENDITORE(operator_) &&
           r.PAGAMENTO(rt::Left(cbpag_, 15)) && r.GIACENZA(0);
  });
  if (recno == 0) {
    shell::ERROR("Impossibile registrare la riga della vendita.");
    return;
  }
  // The entry takes the percentage as the row stored it, so that lines_ and the table agree.
  lines_.push_back({"", line.qty, 0, line.price, t.GoTo(recno) ? t.NSCONTO() : percent, recno, ""});
  ScopeToLines();
  TESTSC();
  t.GoBottom();
  RICALCOLA();
  controls_.rimuovi = controls_.stampa = controls_.incassa = true;
}

// Removal undoes what the sale did, using the row's own quantity, cost, price and discount. If the
// item's record or its site stock cannot be held, the line stays.
void BancoSale::RIMUOVI(uint32_t recno) {
  S_VCORR& t = *table_;
  if (recno == 0 || !t.GoTo(recno) || t.Deleted()) return;
  const shell::GlobalSettings& s = shell::Glob().settings;
  const std::string code = t.CODICE();
  if (!rt::AllTrim(code).empty()) {
    items::ITEMS item;
    if (item.IsOpen() && items::FindCode(item, code)) {
      if (!data::LOCKR(item, 5)) {
        shell::WARNING(ItemInUse(item, "Riprovare la modifica più tardi."));
        return;
      }
      const std::string kind = rt::AllTrim(t.TIPO());
      const double stock = Goods(kind) ? item.GIACENZA() : 0;
      // Removing a return takes the goods out again: a line of -3 with 2 in stock would leave -1,
      // which is refused unless giacenzaMeno allows it.
      if ((Goods(kind) || kind == "C") && t.QTA() + stock < 0 && !s.giacenzaMeno) {
        data::UNLOCKR(item);
        shell::ERROR("La quantità di " + rt::AllTrim(item.DESCRIZ()) + " non è disponibile.");
        return;
      }
      if (Goods(kind)) {
        if (!warehouse::QTA4SEDE(code, t.QTA(), "")) {
          data::UNLOCKR(item);
          shell::WARNING(ItemInUse(item, "Riprovare la modifica più tardi."));
          return;
        }
        item.GIACENZA(stock + t.QTA());
        item.VALORE(item.VALORE() + t.QTA() * t.VALORE());
        documents::NoteNextYearOpeningStock();
      }
      BookSold(item, -t.QTA(), t.PREZZO(), t.NSCONTO());
      item.Commit();
      data::UNLOCKR(item);
    }
  }
  data::LOCKR(t, 5);
  t.Delete();
  t.Commit();
  data::UNLOCKR(t);
  if (SaleLine* e = Entry(recno)) {
    // The entry stays in the list marked as removed, which keeps it out of the totals and the code
    // search. A zero price is replaced by 1 so that the zero-price checks do not go on waiting for
    // it.
    e->mark = "Z";
    if (rt::IsZero(e->price, 5)) e->price = 1;
  }
  // Once all entries are removed the list is emptied, with nothing left to print or cash, and the
  // till may be left.
  if (std::all_of(lines_.begin(), lines_.end(), [](const SaleLine& l) { return l.mark == "Z"; })) {
    lines_.clear();
    controls_.rimuovi = controls_.incassa = controls_.stampa = false;
    controls_.abbandona = true;
  }
  if (noPrice_ != 0 &&
      std::none_of(lines_.begin(), lines_.end(), [](const SaleLine& l) { return rt::IsZero(l.price, 5); })) {
    noPrice_ = 0;
    EnableAfterPrice();
    // EnableAfterPrice turns on four buttons at once, and two of them make no sense on an empty
    // sale.
    if (lines_.empty()) controls_.rimuovi = controls_.incassa = false;
  }
  ScopeToLines();
  TESTSC();
  RICALCOLA();
}

}  // namespace till
