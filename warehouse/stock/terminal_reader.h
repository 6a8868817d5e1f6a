// The barcode terminal as the inventory check reaches it: the reader takes
// the terminal's readings and hands each code with its summed quantity to
// the check's row save, returning the message to show ("" when every
// reading was booked). The program installs it; without one the check's
// terminal button stays disabled.
#ifndef ZUBO_WAREHOUSE_STOCK_TERMINAL_READER_H_
#define ZUBO_WAREHOUSE_STOCK_TERMINAL_READER_H_

#include <functional>
#include <string>

class QWidget;

namespace warehouse {

using ReadingBook = std::function<bool(const std::string& code, double quantity)>;
using TerminalReader = std::function<std::string(QWidget* owner, const ReadingBook& book)>;

void SetTerminalReader(TerminalReader reader);
const TerminalReader& InstalledTerminalReader();

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_TERMINAL_READER_H_
