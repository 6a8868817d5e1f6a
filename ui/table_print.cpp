#include "ui/table_print.h"

#include <utility>

namespace ui {
namespace {

TablePrinter& Printer() {
  static TablePrinter printer;
  return printer;
}

}  // namespace

void SetTablePrinter(TablePrinter printer) { Printer() = std::move(printer); }

void PrintTable(const QString& title, gui::DataBrowser& browser) {
  if (Printer()) Printer()(title, browser);
}

}  // namespace ui
