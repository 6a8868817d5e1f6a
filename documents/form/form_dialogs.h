// Dialogs of other subsystems that the document window opens but cannot
// name itself (their modules build on this one): the non-stock row dialog,
// the barcode terminal, the row-import selection, the journal entry of a
// saved document. The program installs
// them at start; a missing one leaves its button disabled, "non ancora
// disponibile".
#ifndef ZUBO_DOCUMENTS_FORM_FORM_DIALOGS_H_
#define ZUBO_DOCUMENTS_FORM_FORM_DIALOGS_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/form/form_host.h"
#include "documents/form/form_ui.h"
#include "documents/form/rcom.h"

class QWidget;

namespace items {
class ItemReceiver;
}

namespace documents::form {

struct FormDialogs {
  std::function<std::optional<OutOfStockRow>(QWidget* owner, const std::string& side, const std::string& kind,
                                             const std::string& subjectVat)>
      outOfStockRow;
  std::function<std::string(QWidget* owner, const TerminalSettings& settings)> terminal;
  std::function<std::optional<ImportChoice>(QWidget* owner, const std::string& side, const std::string& kind,
                                            const std::string& subject)>
      importChoice;
  // The quick item dialog for a code no item holds: true when the new
  // item's card opened; the card hands the saved item to `receiver`.
  std::function<bool(QWidget* owner, const std::string& side, const std::string& kind, const std::string& code,
                     double quantity, items::ItemReceiver* receiver)>
      newItem;
  // The journal's entry form of a saved document, its lines proposed from
  // the document's VAT groups and its invoice total; `follow`: its stored
  // entry proposed again from them, its saving replacing the stored lines.
  // The entry's window, shown until saved or left; null when none opened.
  std::function<QWidget*(QWidget* owner, const data::DataTable& header, double total, const std::vector<VatGroup>& vat,
                         bool follow)>
      journalEntry;
  // The job-order register as a picker: `chosen` gets the number and the
  // description of the job order chosen (nothing when none is).
  std::function<void(QWidget* owner, const std::function<void(const std::string& nprot, const std::string& descr)>&
                                         chosen)>
      pickJobOrder;
  // The job order's item picker: adds rows of the job order `nprot` to the
  // form (free rows through `form`, item rows through `receiver`).
  std::function<void(QWidget* owner, FormHost& form, items::ItemReceiver& receiver, const std::string& nprot,
                     const std::string& causale)>
      pickJobItems;
};

void SetFormDialogs(FormDialogs dialogs);
const FormDialogs& InstalledFormDialogs();

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_DIALOGS_H_
