// The till's keypad and running total.
#include <algorithm>

#include "base/globals.h"
#include "data/lockr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "till/banco_logic.h"
#include "till/till_db.h"

namespace till {
namespace {

// Cell text and typed digits both pass through here, so the trim takes off the blanks a cell's
// text may carry around its number.
double KeypadValue(std::string_view text) { return rt::ValItalian(rt::AllTrim(text)); }

// A result written back as the keypad reads it: "," before the decimals.
std::string KeypadText(double v) {
  // 12.5 is formatted as 12.50000, loses its trailing zeros and comes out as "12,5"; a whole
  // 14.00000 loses the point as well and comes out as "14".
  std::string s = rt::FormatFixed(v, 5);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace

// Keys are collected until 15 arrives: acc_ holds the first operand, entry_ the digits typed,
// pending_ the operator. With the cell at 12,50, the keys 11, 2 and 15 work out 12.5 + 2 and write
// "14,5" to the cell's column.
void BancoSale::CALCT(std::string_view key, const KeypadCursor& cursor) {
  const int code = static_cast<int>(rt::Val(key));
  if (code <= 10) {
    // The cell is read at the first digit, and its column is remembered with it, because the
    // result goes to that column even if the cursor has moved when 15 is pressed.
    if (acc_.empty()) {
      acc_ = rt::AllTrim(cursor.cellText);
      keypadColumn_ = cursor.column;
    }
    entry_ += code == 10 ? std::string(",") : std::string(key);
    return;
  }
  if (code == 16) {
    acc_.clear();
    entry_.clear();
    pending_.clear();
    return;
  }
  if (code >= 11 && code <= 14) {
    pending_ = std::string(key);
    return;
  }
  if (code != 15) return;

  const double a = KeypadValue(acc_);
  const double b = KeypadValue(entry_);
  // A recno of 0 means no current line; the codes typed in column 1 still work then, as they need
  // no line.
  SaleLine* line = cursor.recno != 0 ? Entry(cursor.recno) : nullptr;
  const std::string mark = line != nullptr ? line->mark : "";
  bool write = true;
  if (pending_ == "11") {
    acc_ = KeypadText(a + b);
  } else if (pending_ == "12") {
    acc_ = KeypadText(a - b);
  } else if (pending_ == "13") {
    if (keypadColumn_ != 1) acc_ = KeypadText(a * b);
  } else if (pending_ == "14") {
    // Column 1 holds the code, where a division has no meaning: there this operator passes the
    // typed entry to SELOPER instead.
    if (keypadColumn_ == 1) {
      SELOPER(rt::PadL(entry_, 2));
    } else if (rt::IsZero(b, 5)) {
      write = false;  // a division by an empty or zero entry writes nothing
    } else {
      acc_ = KeypadText(a / b);
    }
  } else {
    acc_ = entry_;
    const double typed = KeypadValue(entry_);
    S_VCORR& t = *table_;
    if (line != nullptr && t.GoTo(cursor.recno)) {
      data::LOCKR(t, 2);
      if (mark == "S") {
        if (shell::Glob().settings.sconti) {
          // The percentage applies to goods_, so the sums are refreshed first and again after the
          // line has its new price. With goods of 200 and 10 typed, the line is priced 20.
          RICALCOLA();
          t.SCONTO(rt::Left(entry_, 12));
          t.NSCONTO(typed);
          t.PREZZO(TotalDiscountOf(typed));
          t.Commit();
          line->discount = typed;
          line->price = t.PREZZO();
          RICALCOLA();
        } else {
          t.DESCRIZ("SCONTO SUL TOTALE " + entry_ + " %");
          t.Commit();
          data::UNLOCKR(t);
          // Without sconti the typed figure goes in as a price, and M_PREZZO reads it as a
          // percentage on an "S" line and replaces it with the amount.
          EditPrice(cursor.recno, typed);
        }
      } else if (mark == "U") {
        data::UNLOCKR(t);
        EditPrice(cursor.recno, typed);
      }
      data::UNLOCKR(t);
    }
    if (mark != "Y" && mark != "S" && mark != "U" && keypadColumn_ == 1 && !acc_.empty()) {
      // A number typed in column 1 with no operator is an item code to sell. It is padded to the
      // code width, at least 12: an nbCod of 8 still gives 12.
      const int codeLength = std::max(12, shell::Glob().settings.nbCod);
      SALVARIGA(rt::PadL(acc_, codeLength), 1);
    }
  }
  // Deductions were handled above, so this writes back to ordinary and return lines, in the
  // quantity or price column.
  if (write && line != nullptr && (mark.empty() || mark == "Y")) {
    if (keypadColumn_ == 2) {
      EditQuantity(cursor.recno, KeypadValue(acc_));
    } else if (keypadColumn_ == 3) {
      EditPrice(cursor.recno, KeypadValue(acc_));
    }
  }
  acc_.clear();
  entry_.clear();
  pending_.clear();
}

void BancoSale::CALCAPP(std::string_view mark, uint32_t currentRecno) {
  S_VCORR& t = *table_;
  if (mark == "Y") {
    SaleLine* line = currentRecno != 0 ? Entry(currentRecno) : nullptr;
    if (line == nullptr || !line->mark.empty() || !t.GoTo(currentRecno)) return;
    const double qty = t.QTA();
    data::LOCKR(t, 2);
    t.O("Y");
    t.Commit();
    data::UNLOCKR(t);
    // The mark is set before the edit so that M_QTA keeps the line a return. A line of 3 becomes
    // -3, a change of -6 that puts six units back; a line already at -3 would be sent as 3, and
    // M_QTA turns it back to -3.
    line->mark = "Y";
    EditQuantity(currentRecno, -qty);
    return;
  }
  if (mark != "S" && mark != "U") return;
  // A sale takes one line of each deduction mark. A removed one carries "Z", so it does not stop a
  // new one.
  if (std::any_of(lines_.begin(), lines_.end(), [&](const SaleLine& l) { return l.mark == mark; })) return;
  const uint32_t recno = AppendRow(t, [&](S_VCORR& r) {
    return r.DATA(saleDate_) && r.TIPO("U") && r.O(mark) && r.CLIENTE(cbcli_) && r.VENDITORE(operator_) &&
           r.PAGAMENTO(rt::Left(cbpag_, 15)) && r.DESCRIZ(mark == "S" ? "SCONTO SUL TOTALE" : "DETRAZIONE") &&
           r.QTA(1);
  });
  if (recno == 0) return;
  lines_.push_back({"", 1, 0, 0, 0, recno, std::string(mark)});
  ScopeToLines();
  t.GoTo(recno);
}

// Line amounts are those the sale closes at: the net unit price rounded as
// a document row's, times the quantity, and the total to the cent.
void BancoSale::RICALCOLA() {
  goods_ = 0;
  deductions_ = 0;
  std::vector<SaleAmountLine> amounts;
  for (const SaleLine& l : lines_) {
    // goods_ counts unmarked lines alone, so returns do not lower the base of the total discount,
    // though they do enter amount_. Removed lines enter neither.
    if (l.mark.empty()) {
      goods_ += pricing::TOTSCN(l.price, l.qty, l.discount);
    } else if (l.mark == "S" || l.mark == "U") {
      deductions_ += l.price;
    }
    if (l.mark != "Z") amounts.push_back(AmountLine(l, 0));
  }
  amount_ = ShareSale(amounts).total;
}

SaleAmountLine BancoSale::AmountLine(const SaleLine& l, double rate) {
  if (l.mark == "S" || l.mark == "U") return {true, l.price, 1, 0};
  return {false, pricing::NetPrice(l.price, l.discount), l.qty, rate};
}

// This uses goods_ as RICALCOLA last left it, so run that first, as the callers here do.
double BancoSale::TotalDiscountOf(double percent) const { return pricing::RoundComputed(goods_ * percent / 100, 5); }

void BancoSale::TESTSC() {
  auto it = std::find_if(lines_.begin(), lines_.end(), [](const SaleLine& l) { return l.mark == "S"; });
  if (it == lines_.end()) return;
  // The deduction follows the goods: at 10 percent, goods going from 200 to 250 move the line from
  // 20 to 25. amount_ still holds the old deduction afterwards, so callers that need the total run
  // RICALCOLA again.
  RICALCOLA();
  it->price = TotalDiscountOf(it->discount);
  S_VCORR& t = *table_;
  if (t.GoTo(it->recno)) {
    data::LOCKR(t, 2);
    t.PREZZO(it->price);
    t.Commit();
    data::UNLOCKR(t);
  }
}

}  // namespace till
