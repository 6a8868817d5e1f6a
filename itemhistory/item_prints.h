// The item prints of the item list (ITEM:STAMPA) without widgets: the items
// chosen by a code range, one goods category or all categories, printed as
// the item list report (PRELITE, "PrElIte.pdf") or as text or barcode
// labels, one sheet of 65 a job, on the chosen printer. The list's table is
// left with the order, scope, filter and record it had.
#ifndef ZUBO_ITEMHISTORY_ITEM_PRINTS_H_
#define ZUBO_ITEMHISTORY_ITEM_PRINTS_H_

#include <string>
#include <vector>

#include "itemhistory/itlabel.h"
#include "pdf/mdpdf.h"
#include "pdf/propfile.h"
#include "registry/registry_report.h"

namespace items {
class ITEMS;
}

namespace itemhistory {

inline constexpr int kTextLabels = 0;
inline constexpr int kBarcodeLabels = 1;
inline constexpr int kItemList = 2;

// What the item prints dialog confirmed.
struct ItemPrintChoice {
  int kind = kTextLabels;
  std::string fromCode, toCode;  // without leading blanks
  std::string category;          // empty: the code range; else the category list's text
  std::string copies = "1";      // labels per item, as typed
  std::string printer;
  int firstLabel = 1;            // the first free label of the sheet, 1 to 65
};

struct ItemPrintsEnv {
  registry::ReportEnv report;  // the report's fonts, footer and program folder
  LabelEnv labels;
  std::string allCategories;   // the category list's heading ("Tutte le Categorie")
  int codeLength = 12;         // item codes are stored right-aligned in this width
  bool modelInDescription = false;
  long secondsOfDay = 0;       // for the label job's name
};

// The label rows of the items of `table` from its current record to its end:
// first label - 1 placeholders, then `copies` rows of each item ("I", "B" or
// "C"; services get none).
std::vector<LabelRow> ItemLabelRows(items::ITEMS& table, const ItemPrintChoice& choice, bool modelInDescription);

// Runs the print. False when nothing was printed (the user has been told).
bool RunItemPrints(items::ITEMS& table, const ItemPrintChoice& choice, const ItemPrintsEnv& env,
                   pdf::PrintQueue& queue = pdf::SystemPrintQueue());

// PRELITE: the item list report from the table's current record to its end.
class PRELITE : public pdf::MDPDF {
 public:
  explicit PRELITE(registry::ReportEnv env);

  // `grouped`: the items come by goods category and are grouped under it.
  bool STPDF(const std::string& file, items::ITEMS& table, const std::string& selection, bool grouped);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Headings();
  // Outline boxes from `top` down to the current line (from the body's top
  // when a page break came in between).
  void Frame(double top, const std::vector<std::pair<double, double>>& boxes);

  registry::ReportEnv env_;
  std::string selection_;
};

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_ITEM_PRINTS_H_
