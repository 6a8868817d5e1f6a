// The running sales and purchase statistics of the items (QTA_VEND,
// TOT_VEND, VEND_MED; QTA_ACQ, TOT_ACQ, COSTO_MED) moved by documents booked
// outside the form's save: a deletion takes its rows off, the batch issue
// adds the rows it books. The form's save counts its own rows the same way.
//
// Contract:
// - Each change is a row's quantity in the stock unit and its net amount,
//   signed as the document adds it (a row removed is negative). A sales
//   document that unloads adds to the sold figures, one that loads (a
//   credit note) takes off; a purchase that loads adds to the bought
//   figures, one that unloads takes off. Other sides and documents without
//   a stock effect change nothing.
// - Each item is locked (5 s); an item held elsewhere keeps its figures and
//   the answer is false (the caller tells the user); the others are booked.
// - Rows without a code or whose item no longer exists are passed over.
#ifndef ZUBO_DOCUMENTS_LINES_ITEM_STATISTICS_H_
#define ZUBO_DOCUMENTS_LINES_ITEM_STATISTICS_H_

#include <string>
#include <vector>

namespace documents {

struct StatisticsChange {
  std::string code;
  double qty = 0;
  double value = 0;
};

bool BookStatistics(const std::vector<StatisticsChange>& changes, char side, int effect);

// The warning of an item whose statistics could not be updated.
inline constexpr char kStatisticsNotUpdated[] =
    "Alcuni articoli sono utilizzati da altri operatori,\rquindi non sono state aggiornte le informazioni "
    "statistiche !\rVerranno aggiornate eseguendo la 'Manutenzione'.";

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_ITEM_STATISTICS_H_
