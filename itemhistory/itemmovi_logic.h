// The item history of one business year without its widgets (ITEMMOVI's
// MATRICI and SALVA): the item's movements of the year (document lines,
// other movements and counter sales), the quantity sold per month for the
// chart "Vendite mensili", the year's purchase and sale totals as the
// year's item record holds them, and the store of the preferred supplier.
//
// Contract:
// - Only reads: MOVIDOC, GIORMAG, VCORRISP and ITEMS of the year are opened
//   in that year's folder, given by path, and closed before MATRICI
//   returns. The process-wide year folder is never switched, so a message
//   box shown meanwhile cannot let another window write into that year.
// - The item's lines are read through the item-code index limited to the
//   item; each line seeks its header by protocol.
// - A row whose side letter equals the operator's rights letter is hidden
//   (VisibleRows); the totals of the hidden side stay blank.
// - SaveSupplier writes FORN_PRE under a record lock; a complex item's
//   stored supplier is never touched.
#ifndef ZUBO_ITEMHISTORY_ITEMMOVI_LOGIC_H_
#define ZUBO_ITEMHISTORY_ITEMMOVI_LOGIC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/date.h"

namespace db {
class DbServer;
}

namespace itemhistory {

// One movement of the item, in the order of the positions the window and
// the print read.
struct MovementRow {
  rt::Date date;
  std::string movement;  // "VENDITA Fattura n° 12 del 01/02/22"
  std::string name;      // customer or supplier; "ROSSI Vend. ANNA" for a counter sale
  double quantity = 0;
  double listPrice = 0;  // before discount
  std::string discount;  // the discount chain as stored
  double netPrice = 0;   // always positive
  double amount = 0;     // netPrice x quantity
  std::string side;      // "A" sale or unload, "V" purchase or load, "§" unknown
  std::string unit;
};

// The six boxes of the year's totals; nullopt is a blank box (the side the
// operator's rights hide, or nothing gathered yet).
struct YearTotals {
  std::optional<double> qtaAcq, totAcq, costoMed, qtaVend, totVend, vendMed;
};

class ItemHistoryYear {
 public:
  // `code` is CODICE as stored; `description` the item's DESCRIZ without
  // trailing blanks; `rights` the operator's rights letter.
  ItemHistoryYear(std::string code, std::string description, std::string rights, std::string dataFolder,
                  rt::Date today);

  // Gathers `year` (four digits). The caller checked that its folder exists.
  // An item missing from the year's item table sets the six totals to 0
  // and warns.
  void MATRICI(const std::string& year);

  const std::vector<MovementRow>& Rows() const { return rows_; }
  // The rows the operator may see, by date (rows of one date in reading order).
  std::vector<MovementRow> VisibleRows() const;
  // ADATI: pairs {month, quantity sold}.
  const std::vector<std::vector<double>>& Months() const { return months_; }
  const YearTotals& Totals() const { return totals_; }
  const std::string& Rights() const { return rights_; }

 private:
  void DocumentLines(const std::string& folder);
  void CounterSales(const std::string& folder);
  void YearTotalsOf(const std::string& folder, const std::string& year);
  void AddToMonth(int month, double quantity);

  std::string code_;
  std::string description_;
  std::string rights_;
  std::string dataFolder_;
  rt::Date today_;
  std::vector<MovementRow> rows_;
  std::vector<std::vector<double>> months_;
  YearTotals totals_;
};

// ITEMMOVI:SALVA: stores `supplier` (cut to the field) as FORN_PRE of the
// item at `recno`. A complex item ("C") keeps what is stored. False, after
// the warning that the item is in use, when the record cannot be locked.
bool SaveSupplier(db::DbServer& items, uint32_t recno, const std::string& supplier);

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_ITEMMOVI_LOGIC_H_
