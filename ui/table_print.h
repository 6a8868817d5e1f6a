// The print of a maintenance window's table ("Stampa tabella"): the rows of
// the window's browser, in its order and scope, under its column headers.
// The report is drawn by the print room, which app/wiring installs here:
// windows below it reach it through PrintTable.
#ifndef ZUBO_UI_TABLE_PRINT_H_
#define ZUBO_UI_TABLE_PRINT_H_

#include <QString>
#include <functional>

namespace gui {
class DataBrowser;
}

namespace ui {

using TablePrinter = std::function<void(const QString& title, gui::DataBrowser& browser)>;

void SetTablePrinter(TablePrinter printer);
// Prints `browser`'s table under `title`; nothing while no printer is set.
void PrintTable(const QString& title, gui::DataBrowser& browser);

}  // namespace ui

#endif  // ZUBO_UI_TABLE_PRINT_H_
