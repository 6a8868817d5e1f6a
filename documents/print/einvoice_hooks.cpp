/*
 * Holds the two e-invoice writers in function-local statics, built on first use and empty until
 * SetEInvoiceWriters moves callables in; calling an empty std::function throws
 * std::bad_function_call.
 */
#include "documents/print/einvoice_hooks.h"

namespace documents {

namespace {
FattXmlWriter& Xml() {
  static FattXmlWriter writer;
  return writer;
}
FilConadWriter& FilConad() {
  static FilConadWriter writer;
  return writer;
}
}  // namespace

void SetEInvoiceWriters(FattXmlWriter xml, FilConadWriter filconad) {
  Xml() = std::move(xml);
  FilConad() = std::move(filconad);
}

const FattXmlWriter& XmlWriter() { return Xml(); }
const FilConadWriter& FilConadTextWriter() { return FilConad(); }

}  // namespace documents
