/*
 * Lays out one sheet of labels as a PDF page and hands it to the printer. PrintLabels settles the
 * printer and the file name, then has an ITLABEL draw the file; STPDF turns each row's position
 * into coordinates, and Label draws the texts and bars there. The label kind decides both the
 * sheet's geometry and what a label contains. Printing starts only after the file has been
 * written.
 */
#include "itemhistory/itlabel.h"

#include <algorithm>
#include <utility>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/strhelp.h"
#include "items/core/barcode.h"
#include "pdf/run_printers.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace itemhistory {
namespace {

// A4 height, used to turn the sheet's distances from the bottom into the distances from the top
// that drawing needs.
constexpr double kPageHeight = 297;
constexpr double kModule = 0.33;      // millimetres per module: what a scanner reads at a hand's distance
constexpr double kMinModule = 0.19;   // narrower than this a long lot code is not read reliably
// Blank modules kept on each side of a symbol, so the width calculations count them twice.
constexpr int kQuietModules = 10;

}  // namespace

// Any kind other than 2 gets the 65-label sheet. The values follow the field order of LabelSheet.
LabelSheet SheetOf(int kind) {
  if (kind == 2) return {32, 4, 7.5, 284.5, 50.5, 35};
  return {65, 5, 11.75, 282.3, 38, 21.2};
}

ITLABEL::ITLABEL(const std::string& fontFolder, std::string companyLine, int kind, double offsetMm)
    : MDPDF(std::nullopt, std::nullopt, fontFolder), company_(std::move(companyLine)), kind_(kind), offset_(offsetMm) {}

// Joins neighbouring '1' modules into one rectangle, so a wide bar has no seams. "1101" at 0.33 mm
// gives a bar 0.66 wide at x and one 0.33 wide at x + 0.99.
void ITLABEL::Bars(const std::string& modules, double x, double top, double height, double module) {
  for (size_t i = 0; i < modules.size();) {
    if (modules[i] != '1') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < modules.size() && modules[end] == '1') ++end;
    Rect(x + static_cast<double>(i) * module, top, static_cast<double>(end - i) * module, height, "F");
    i = end;
  }
}

void ITLABEL::Label(double x, double top, const LabelRow& row) {
  // `top` is the label's reference line (its first text's baseline); every
  // other text lies the given millimetres below it.
  const LabelSheet sheet = SheetOf(kind_);
  // Two millimetres less than the pitch keep neighbouring labels apart: 36 mm on the 65-label
  // sheet, 48.5 mm on the other.
  const double width = sheet.columnPitch - 2;
  if (kind_ == 0) {
    SetFont("Helvetica", "", 8);
    DrawText(x, top, company_);
    DrawText(x, top + 4, row[1]);
    DrawText(x, top + 7.5, row[2]);
    DrawText(x, top + 11, "art. n° " + row[0]);
    SetFont("Helvetica", "B", 9);
    DrawText(x, top + 15, row[3]);
    return;
  }
  SetFont("Helvetica", "", 6);
  DrawText(x, top, company_);
  const items::LabelCode code = items::LabelBarcode(row[0]);
  // The widest module at which the symbol and both quiet zones still fit. With 95 modules on 36 mm
  // it is 36 / 115 = 0.313, below kModule and so used as it is; above 169 modules it drops under
  // kMinModule and no bars are drawn.
  const double fit = code.modules.empty() ? 0 : width / static_cast<double>(code.modules.size() + 2 * kQuietModules);
  if (!code.modules.empty() && fit >= kMinModule) {
    const double module = std::min(kModule, fit);
    // Centring also secures the quiet zone: when `fit` sets the module, the margin left on each
    // side is exactly ten modules.
    const double barsX = x + (width - module * code.modules.size()) / 2;
    Bars(code.modules, barsX, top + 1, 6.5, module);
    SetFont("Helvetica", "", 6);
    DrawText(barsX + (module * code.modules.size() - GetStringWidth(code.text)) / 2, top + 9.6, code.text);
  } else {
    // No symbol a scanner would read as this item: the label says so.
    SetFont("Helvetica", "", 6);
    // Without a reason from LabelBarcode the label blames the length, as for a symbol whose `fit`
    // is too small.
    DrawText(x, top + 4, code.why.empty() ? "Codice troppo lungo per le barre" : code.why);
    DrawText(x, top + 9.6, rt::AllTrim(row[0]));
  }
  SetFont("Times", "", 7);
  DrawText(x, top + 11.8, row[1]);
  DrawText(x, top + 14.5, row[2]);
  SetFont("Times", "", 8);
  DrawText(x, top + 17, row[3]);
  if (kind_ != 2) return;
  const std::string lot = rt::AllTrim(row[4]);
  if (lot.empty()) return;
  const std::string lotModules = items::Code128BModules(lot);
  // Held between kMinModule and kModule: 101 modules on 48.5 mm would allow 0.40, so 0.33 is used.
  const double module = std::max(kMinModule, std::min(kModule, width / (lotModules.size() + 2 * kQuietModules)));
  Bars(lotModules, x + std::max(0.0, (width - module * lotModules.size()) / 2), top + 18.5, 5, module);
  SetFont("Times", "", 10);
  DrawText(x, top + 28, lot);
}

bool ITLABEL::STPDF(const std::string& file, const std::vector<LabelRow>& rows, int start) {
  const LabelSheet sheet = SheetOf(kind_);
  return pdf::RunReport(*this, file, [&] {
    // Labels near the bottom edge would otherwise trigger an automatic break and spill onto a
    // second page.
    SetAutoPageBreak(false, 0);
    Open();
    AddPage();
    // Bars fills its rectangles with the current fill colour, so black is set before the first
    // label.
    SetFillColor(0);
    // A start below 1 counts as 1. Start 66 on the 65-label sheet begins at index 65; a start
    // beyond the rows draws no label, but the page is still written.
    const size_t first = static_cast<size_t>(std::max(start, 1)) - 1;
    const size_t end = std::min(rows.size(), first + static_cast<size_t>(sheet.labels));
    for (size_t i = first; i < end; ++i) {
      const size_t position = i - first;
      const size_t column = position % static_cast<size_t>(sheet.columns);
      const size_t line = position / static_cast<size_t>(sheet.columns);
      // Skipped only after its position was counted, which keeps the place blank instead of
      // closing the gap.
      if (rows[i][0] == "E") continue;
      const double x = sheet.firstX + static_cast<double>(column) * sheet.columnPitch;
      const double y = sheet.firstY - static_cast<double>(line) * sheet.rowPitch;
      Label(x, kPageHeight - y + offset_, rows[i]);
    }
    Output(file);
  });
}

std::string CompanyLine(const std::string& companyName) {
  // With no line break, find_first_of returns npos and the whole name is kept.
  const std::string firstLine = companyName.substr(0, companyName.find_first_of("\r\n"));
  const auto lines = shell::DESEXT(rt::RTrim(firstLine), 20, 0);
  return lines.empty() ? std::string() : lines.front().first;
}

LabelEnv LabelEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  LabelEnv env;
  env.fontFolder = g.installFolder;
  env.programFolder = g.programFolder;
  env.companyName = g.companyName;
  env.offsetMm = rt::Val(shell::RWVALINI(false, false, {{"Prf", "GaPrt", {}}})[0]);
  env.printers = pdf::Printers().GALPR;
  env.defaultPrinter = pdf::Printers().GCDEFPRINTER;
  return env;
}

// A blank printer name means the default one. The check for unknown printers applies only when
// both a name and a printer list exist; otherwise the name goes on to PROPFILE as it is.
bool PrintLabels(const std::string& job, const std::string& printer, const std::vector<LabelRow>& rows, int kind,
                 int start, const LabelEnv& env, pdf::PrintQueue& queue) {
  const std::string wanted = rt::AllTrim(printer).empty() ? env.defaultPrinter : rt::AllTrim(printer);
  // A printer the program does not know would send the sheet to some other
  // queue: say so instead.
  if (!wanted.empty() && !env.printers.empty() && pdf::FindPrinter(env.printers, wanted) == nullptr) {
    shell::WARNING("Stampante \"" + wanted + "\" non configurata: etichette non stampate.");
    return false;
  }
  // Slashes would be taken as folders in the path. Adding `start` keeps the sheets of one job
  // apart: "A/5" from 66 becomes "A_5_66.pdf".
  const std::string name = rt::StrTran(rt::StrTran(rt::AllTrim(job), "/", "_"), "\\", "_");
  const std::string file = shell::InFolder(env.programFolder, name + "_" + std::to_string(start) + ".pdf");
  ITLABEL sheet(env.fontFolder, CompanyLine(env.companyName), kind, env.offsetMm);
  if (!sheet.STPDF(file, rows, start)) return false;
  return pdf::PROPFILE({file}, wanted, 1, true, env.printers, env.defaultPrinter, queue);
}

}  // namespace itemhistory
