// An invoice the final save stored without its due dates (another
// workstation held the agenda past the wait, or the agenda refused them):
// the form stays open on it, read-only, until F5 makes them.
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/moviform_logic.h"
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
  st_.LMODIFICABILE = false;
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
  if (!data::LOCKRR(h, 1, headerRecno_)) {
    reasonShown_ = true;
    shell::WARNING(data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile salvare.", h));
    return kDueDatesNotMade;
  }
  if (!h.GoTo(headerRecno_) || h.Deleted()) {
    data::UNLOCKR(h);
    shell::WARNING("Il documento è stato eliminato da un altro operatore: le sue scadenze non sono state create.");
    st_.dueDatesPending = false;
    Close();
    return {};
  }
  // What the writing tells waits for the invoice's release.
  rt::HeldBoxes boxes;
  st_.ASCADENZE = duedates::INSCAD(DueDatesArgs(false));
  const bool missing = st_.ASCADENZE.empty() && duedates::DueDatesMissing(DueDatesArgs(false));
  data::UNLOCKR(h);
  boxes.Release();
  if (missing) {
    reasonShown_ = true;
    return kDueDatesNotMade;
  }
  st_.dueDatesPending = false;
  if (ui_.refreshOpener) ui_.refreshOpener(headerRecno_);
  Close();
  return {};
}

}  // namespace documents::form
