// The table print of the maintenance windows ("Stampa tabella"): every row
// of a browser, in its order and scope, under its column headers, as the PDF
// list "PrTab.pdf" of the program folder, opened in the viewer to be printed.
// Columns keep the proportions of the browser's columns across the page; a
// text wider than its column is cut. The table's position is not moved.
#ifndef ZUBO_PDF_WINDOW_TABLE_PRINT_H_
#define ZUBO_PDF_WINDOW_TABLE_PRINT_H_

#include <QString>
#include <string>

#include "platform/rt/date.h"

namespace gui {
class DataBrowser;
}

namespace pdf {

struct TablePrintEnv {
  std::string fontFolder;    // the ".ftb" width tables, ending "/"
  std::string logo;          // the footer logo
  std::string dealerFooter;  // the dealer's footer line
  rt::Date today;

  // The run's values (the logo of the program folder, else the shipped one).
  static TablePrintEnv FromRun();
};

// Draws the list into `file`; true when it was written whole.
bool WriteTableList(const std::string& file, const QString& title, gui::DataBrowser& browser,
                    const TablePrintEnv& env);

// The window's print: the list into the program folder's "PrTab.pdf", then
// opened in the viewer.
void PrintTableList(const QString& title, gui::DataBrowser& browser);

}  // namespace pdf

#endif  // ZUBO_PDF_WINDOW_TABLE_PRINT_H_
