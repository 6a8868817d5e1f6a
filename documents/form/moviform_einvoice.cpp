// The e-invoice data of a sales document chosen in the form: the document
// type (CODFAT) and the public-administration references (RIFPA).
#include <algorithm>

#include "base/msgbox.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "platform/rt/text.h"

namespace documents::form {

// The office code is written into the stored header, so an unsaved document is saved first and a
// refused save returns its own text. Later exits return an empty string, the failed write
// included, since WARNING or ERROR has already told the clerk.
std::string MoviformLogic::RIFPA(const std::function<PaDialogResult(const PacodArgs&)>& dialog) {
  if (!st_.Stored()) {
    const std::string error = SaveByKey();
    if (!error.empty()) return error;
  }
  MOVIDOC& h = *header_;
  if (!h.GoTo(HeaderRecNo())) return {};
  PacodArgs args;
  args.numprot = h.NUMPROT();
  args.identiprot = h.IDENTIPROT();
  args.kindLetter = st_.CTIPODOC;
  args.officeCode = rt::AllTrim(h.CODPA());
  args.number = ShownDocNumber(h.NUMDOC(), h.SEZ());
  args.changeable = st_.LMODIFICABILE();
  const PaDialogResult result = dialog(args);
  const std::string office = rt::AllTrim(result.office);
  if (office.empty()) {
    shell::WARNING(std::string(kOfficeCodeMissing) +
                   "\rLo si scrive nel campo \"Codice Ufficio\" di \"Riferimenti Pubblica Amministrazione\".");
    return {};
  }
  // An office code alone is not enough: the dialog must be confirmed and the document still be
  // changeable.
  if (!result.ok || !st_.LMODIFICABILE()) return {};
  // The next save writes the conditions' code: it is the one chosen here.
  st_.ACONDIZ.codpa = office;
  // The dialog ran since the header was read, so the record is positioned again before the write.
  h.GoTo(HeaderRecNo());
  if (!h.CODPA(office) || !h.Commit()) {
    shell::ERROR("Impossibile registrare il codice ufficio: " + h.Status().ToString());
  }
  return {};
}

void MoviformLogic::CODFAT(const std::function<int(const std::vector<std::string>& entries, int kind, int preselect,
                                                   bool changeable)>& dialog) {
  // Positions passed to and from the dialog count from 1: the third entry is preselected as 3, and
  // an answer of 3 reads index 2. A current type not in the list preselects 1.
  const auto now = std::find(st_.ACAUSALI.begin(), st_.ACAUSALI.end(), st_.ctl.CCAUSALE);
  const int preselect = now == st_.ACAUSALI.end() ? 1 : static_cast<int>(now - st_.ACAUSALI.begin()) + 1;
  const int chosen = dialog(st_.ACAUSALI, st_.NTIPOFE, preselect, st_.LMODIFICABILE());
  if (chosen < 1 || chosen > static_cast<int>(st_.ACAUSALI.size()) || !st_.LMODIFICABILE()) return;
  st_.ctl.CCAUSALE = st_.ACAUSALI[static_cast<size_t>(chosen) - 1];
  SETCAPTION();
}

}  // namespace documents::form
