/*
 * Keeps the single installed reader in a function-local static, created empty on first use and
 * replaced by each SetTerminalReader call.
 */
#include "warehouse/stock/terminal_reader.h"

namespace warehouse {

namespace {
TerminalReader& Reader() {
  static TerminalReader reader;
  return reader;
}
}  // namespace

void SetTerminalReader(TerminalReader reader) { Reader() = std::move(reader); }

const TerminalReader& InstalledTerminalReader() { return Reader(); }

}  // namespace warehouse
