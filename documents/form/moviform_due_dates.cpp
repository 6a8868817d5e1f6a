// An invoice the final save stored without its due dates (another
// workstation held the agenda past the wait, or the agenda refused them):
// the form stays open on it, read-only, until F5 makes them.
#include "base/demoday.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/invoice_settlement.h"
#include "duedates/core/inscad.h"
#include "platform/rt/held_boxes.h"

namespace documents::form {

namespace {

constexpr char kDueDatesNotMade[] = "Le scadenze del documento non sono state create.";
constexpr char kPendingDueDates[] =
    "Il documento è stato salvato, le sue scadenze no: il documento resta aperto e F5 crea le scadenze.";

}  // namespace

void MoviformLogic::KeepOpenForDueDates() {
  // The document is stored whole: nothing of it changes here any more, and
  // leaving the form keeps it as it is.
  st_.stage = FormStage::kDueDatesPending;
  // A program ended before F5 makes them leaves the invoice named to its next start.
  editNoteAsked_ = true;
  editNote_ = !ConversionNoted(HeaderRecNo()) && WriteEditNote(HeaderRecNo(), st_.CCAUS, 0, "dues");
  st_.look.readOnlyGrid = true;
  ENDISBOTTOM(0);
  ENDISBOTTOM(1);
  // Every field is off: the focus goes where F5 still works.
  focus_ = "SALVA";
  shell::IMSG(kPendingDueDates);
}

std::string MoviformLogic::SaveDueDatesOnly() {
  // The invoice as stored, held while its due dates are written: a deletion
  // from another workstation waits, or has taken it and nothing is written.
  MOVIDOC& h = *header_;
  if (!data::LOCKRR(h, 1, HeaderRecNo())) {
    reasonShown_ = true;
    shell::WARNING(data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile salvare.", h));
    return kDueDatesNotMade;
  }
  if (!h.GoTo(HeaderRecNo()) || h.Deleted()) {
    data::UNLOCKR(h);
    shell::WARNING("Il documento è stato eliminato da un altro operatore: le sue scadenze non sono state create.");
    st_.stage = FormStage::kReadOnly;
    Close();
    return {};
  }
  // What the writing tells waits for the invoice's release.
  rt::HeldBoxes boxes;
  st_.ASCADENZE = WriteDueDates(false, true);
  const bool missing = st_.ASCADENZE.empty() && duedates::DueDatesMissing(DueDatesArgs(false));
  data::UNLOCKR(h);
  boxes.Release();
  if (missing) {
    reasonShown_ = true;
    return kDueDatesNotMade;
  }
  st_.stage = FormStage::kReadOnly;
  DropEditNote();
  if (ui_.refreshOpener) ui_.refreshOpener(HeaderRecNo());
  Close();
  return {};
}

std::vector<tables::Instalment> MoviformLogic::WriteDueDates(bool message, bool headerHeld) {
  // A payment taken while the invoice had no due dates settled none: the
  // ones written now would ask again what was received.
  const bool missing = duedates::DueDatesMissing(DueDatesArgs(false));
  std::vector<tables::Instalment> rows = duedates::INSCAD(DueDatesArgs(message));
  MOVIDOC& h = *header_;
  if (!missing || rows.empty() || !h.GoTo(HeaderRecNo()) || PaymentsOf(PaidDocumentOf(h)).counted.empty()) {
    return rows;
  }
  if (headerHeld) {
    SettleInvoice(h, shell::DEMODAY());
  } else {
    SettleInvoiceAt(HeaderRecNo(), shell::DEMODAY());
  }
  return rows;
}

}  // namespace documents::form
