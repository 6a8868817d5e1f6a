// A work sheet opened by hand on a real data folder, outside the program
// (the statino_by_hand tool): the workstation's folders and the firm's
// settings set up as the program's start sets them for a data folder named
// on its command line, then the sheet's window.
#ifndef ZUBO_PRODUCTION_SHEET_BY_HAND_H_
#define ZUBO_PRODUCTION_SHEET_BY_HAND_H_

#include <memory>
#include <string>

#include "production/statino.h"

namespace production {

struct SheetByHand {
  std::string dataFolder;     // the data folder, "/" at the end or not
  std::string year;           // four digits: a year folder of the data folder
  std::string programFolder;  // this workstation's folder: its zubo.ini is told the data folder
  std::string jobOrder;       // the job order's COMPROT
  std::string number;         // the sheet's number; "" a new sheet
};

// The window of the sheet, not shown yet; nullptr with `error` set when the
// data folder or its year folder is missing or the settings cannot be
// written, and then nothing was opened.
std::unique_ptr<STATINO> OpenSheetByHand(const SheetByHand& sheet, std::string* error);

}  // namespace production

#endif  // ZUBO_PRODUCTION_SHEET_BY_HAND_H_
