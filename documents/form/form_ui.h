// FormUi: the windows and dialogs the document form's logic asks for while
// it works (pickers, the non-stock row dialog, the journal entry form, the
// attachment dialog, closing the form). The window installs them; a test
// installs its own answers. An empty hook means "not available here": the
// logic then goes on as if the user had closed the dialog unconfirmed.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_UI_H_
#define ZUBO_DOCUMENTS_FORM_FORM_UI_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/form/form_host.h"
#include "documents/form/form_state.h"
#include "documents/form/rcom.h"

namespace data {
class DataTable;
}

namespace documents::form {

// What the row-import selection dialog answers.
struct ImportChoice {
  std::string protocol;   // the chosen document's protocol
  uint32_t recno = 0;
  bool checkBox = false;  // "Aggiorna preventivo" / "Importa solo il totale"
};

// What the extended description dialog answers.
struct ExtendedDescriptionResult {
  bool confirmed = false;
  uint32_t newRecord = 0;  // record number of an extension record it appended; 0 none
};

inline constexpr int kEntryNew = 0;
inline constexpr int kEntryStored = 2;
inline constexpr int kEntryFollowing = 3;

struct FormUi {
  // The form closes (after a finished save or an abandon).
  std::function<void()> close;
  // The rows changed on disk: the grid reloads.
  std::function<void()> refreshGrid;
  // The opener's list re-applies its filter (FILTRA) and stands on the
  // document's header record.
  std::function<void(uint32_t recno)> refreshOpener;
  // Lets pending window events run.
  std::function<void()> processEvents;
  // The journal entry form for the header the table stands on (NEWPNOTA),
  // proposing the invoice's total and its taxable amounts by VAT code;
  // `mode` kEntryNew, kEntryStored (the stored entry as it is) or
  // kEntryFollowing (the stored entry proposed again from the document).
  std::function<void(const data::DataTable& header, int mode, double total, const std::vector<VatGroup>& vat)>
      journalEntry;
  // Runs `next` once the clerk has saved or left the entry form the last
  // journalEntry call opened; at once when it opened none. A save that
  // proposes several entries opens each only then, so that the one in
  // front, saved first, is always the earliest document's. Unset: the
  // entries are proposed one after another at once.
  std::function<void(std::function<void()> next)> afterJournalEntry;
  // The non-stock row dialog (ITEMFUORIM): the row when confirmed.
  std::function<std::optional<OutOfStockRow>(const std::string& side, const std::string& kind,
                                             const std::string& subjectVat)>
      askOutOfStockRow;
  // The item picker (ITEM, or the job-order picker): adds rows itself.
  std::function<void()> pickItems;
  // Opens the job-order register as a picker (see FormDialogs::pickJobOrder).
  std::function<void(const std::function<void(const std::string& nprot, const std::string& descr)>& chosen)>
      pickJobOrder;
  // The quick item dialog (ITEMNEW): true when it created the item or wrote the row.
  std::function<bool(const std::string& code, double quantity)> newItem;
  // The row-import selection dialog.
  std::function<std::optional<ImportChoice>(const std::string& side, const std::string& kind,
                                            const std::string& subject)>
      chooseImport;
  // The attachment dialog (GESALLE) on the key and the selected entry.
  std::function<void(const std::string& key, const std::string& selected)> attachments;
  // A received e-invoice file chosen by the user; "" none.
  std::function<std::string()> chooseInvoiceFile;
  // The barcode terminal dialog: the path of the file it received; "" none.
  TerminalDialog readTerminal;
  // The extended description dialog on a row.
  std::function<ExtendedDescriptionResult(const std::string& key, const std::string& code,
                                          const std::string& description, bool editable)>
      extendedDescription;
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_UI_H_
