/*
 * Turns the lists' print requests into calls of the document printing. The reprint and the batch
 * print both build a list of record numbers with their FATEL value and pass it to PRDOC with the
 * options chosen; the summary hook picks a report by its name. OpenPayments stands apart and runs
 * the payments window over the list's own table.
 */
#include "app/wiring/document_print_wiring.h"

#include <QApplication>
#include <vector>

#include "documents/autodoc/autodoc.h"
#include "documents/lists/rifatt_logic.h"
#include "documents/print/invoice_reports.h"
#include "documents/print/movipaga.h"
#include "documents/print/prdoc.h"
#include "documents/print/work_tables.h"
#include "documents/store/movidoc.h"

namespace wiring {

namespace {

// Output mode of the document printer: printed on paper or opened.
int OutputMode(bool print) { return print ? 1 : 2; }

}  // namespace

void AddDocumentPrints(documents::lists::ListHooks& hooks) {
  hooks.reprint = [](documents::lists::MOVIMENTI&, documents::MOVIDOC& table, const std::vector<uint32_t>& recnos,
                     const documents::lists::RifattChoice& c) {
    std::vector<documents::PrintDoc> docs;
    for (uint32_t recno : recnos) {
      // A record that can't be reached is left out and the others still print. The search moves
      // the caller's table, and FATEL below is read from the record it then stands on.
      if (!table.GoTo(recno) || table.Eof()) continue;
      documents::PrintDoc d;
      d.recno = recno;
      d.fatel = static_cast<int>(table.FATEL());
      docs.push_back(d);
    }
    if (docs.empty()) return;
    documents::PrintOptions options;
    options.extDesc = c.LDESEXT;
    options.mode = OutputMode(c.LSTAMPA);
    options.printer = c.CPRINTER;
    options.copies = c.CNCOPIE;
    documents::PRDOC(docs, table, options);
    // Lets pending window events run before control goes back to the list.
    QApplication::processEvents();
  };
  hooks.drawSummary = [](const std::string& report, const std::string& file, const std::vector<std::string>& params) {
    documents::S_FATT summary({}, true, true);
    if (!summary.IsOpen()) return false;
    documents::InvoiceReportPeriod period;
    // Missing parameters have defaults: an absent date becomes an empty string, and fewer than
    // three parameters mean sales. So {"01/01/24", "31/12/24"} reports sales, while a third value
    // other than "T" turns `sales` off.
    period.from = params.size() > 0 ? params[0] : std::string();
    period.to = params.size() > 1 ? params[1] : std::string();
    period.sales = params.size() < 3 || params[2] == "T";
    if (report == "RIEPFA") return documents::RunSummaryReport(file, summary, period);
    if (report == "INCAFA") return documents::RunCollectionReport(file, summary, period);
    if (report == "UTILFA") return documents::RunProfitReport(file, summary, period);
    return false;
  };
  // The batch issue's new documents, printed, prepared or shown as its run chose.
  hooks.autodocHandOff.print = [](const documents::AutoDocOutcome& outcome, const documents::AutoDocOptions& o) {
    std::vector<documents::PrintDoc> docs;
    for (const documents::PrintEntry& e : outcome.created) {
      documents::PrintDoc d;
      d.recno = e.recno;
      d.fatel = static_cast<int>(e.fatel);
      docs.push_back(d);
    }
    if (docs.empty()) return;
    // No list lends its table here, so the run opens a header table for itself.
    documents::MOVIDOC headers;
    documents::PrintOptions options;
    options.extDesc = o.extendedDescriptions;
    // The outcome already holds a printer mode, so it passes unchanged and not through OutputMode.
    options.mode = outcome.printMode;
    options.printer = o.printer;
    options.copies = o.copies;
    documents::PRDOC(docs, headers, options);
  };
}

void OpenPayments(documents::MOVIDOC& table, const documents::lists::FormArgs& args) {
  // Zero means the record the table stands on. The number is fixed before the window opens, so the
  // callback names this record even if the table has moved meanwhile.
  const uint32_t recno = args.recno != 0 ? args.recno : table.RecNo();
  auto filtra = args.filtra;
  documents::MOVIPAGA window(table, args.side, [filtra, recno] {
    if (filtra) filtra(recno);
  }, args.owner);
  window.exec();
}

}  // namespace wiring
