// ITLABEL: one sheet of adhesive labels as one A4 PDF page drawn in
// millimetres: 65 labels (5 x 13) of item texts or barcodes, or 32 labels
// (4 x 8) of barcodes with their lot codes. The program draws the bars
// itself (EAN-13 of the item code, Code 128 set B of the lot code), with
// the human-readable text below them.
//
// A row is six texts: the item code, two description lines, the price text,
// the lot code, and (unused here) the lot code's font string of older
// callers. A row whose first text is "E" leaves its position blank. One
// sheet takes the rows from `start` (1-based) for as many positions as the
// sheet has; the first of them goes to the top-left label.
//
// PrintLabels prints the sheet through PROPFILE on the named printer (the
// desktop's default printer is never changed); a printer the program does
// not know is reported and nothing is printed.
#ifndef ZUBO_ITEMHISTORY_ITLABEL_H_
#define ZUBO_ITEMHISTORY_ITLABEL_H_

#include <array>
#include <string>
#include <vector>

#include "pdf/mdpdf.h"
#include "pdf/printer_list.h"
#include "pdf/propfile.h"

namespace itemhistory {

using LabelRow = std::array<std::string, 6>;

// 0 text labels and 1 barcode labels on the 65-label sheet; 2 lot labels on
// the 32-label sheet.
struct LabelSheet {
  int labels, columns;
  double firstX, firstY;  // first reference point, millimetres from the left and from the bottom
  double columnPitch, rowPitch;
};
LabelSheet SheetOf(int kind);

class ITLABEL : public pdf::MDPDF {
 public:
  // `offsetMm`: [Prf] GaPrt, positive moving the sheet down.
  ITLABEL(const std::string& fontFolder, std::string companyLine, int kind, double offsetMm);

  // Draws the sheet of `rows` from `start` into `file`; true when written.
  bool STPDF(const std::string& file, const std::vector<LabelRow>& rows, int start);

  void Footer() override {}

 private:
  void Label(double x, double top, const LabelRow& row);
  // Filled bars of `modules` from `x`, between `top` and `top + height`.
  void Bars(const std::string& modules, double x, double top, double height, double module);

  std::string company_;
  int kind_;
  double offset_;
};

struct LabelEnv {
  std::string fontFolder;
  std::string programFolder;  // where "Etichette.pdf" is written
  std::string companyName;
  double offsetMm = 0;
  pdf::PrinterList printers;
  std::string defaultPrinter;

  // The run's values: [Prf] GaPrt of the local INI, the company's name, the
  // run's printers.
  static LabelEnv FromRun();
};

// The first line of the company's name cut to the label's 20 characters.
std::string CompanyLine(const std::string& companyName);

// One print job of one sheet on `printer` ("" the program's default).
bool PrintLabels(const std::string& job, const std::string& printer, const std::vector<LabelRow>& rows, int kind,
                 int start, const LabelEnv& env, pdf::PrintQueue& queue = pdf::SystemPrintQueue());

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_ITLABEL_H_
