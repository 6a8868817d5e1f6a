/*
 * Leads a clerk from a document list to finished closing documents: it gathers the subjects, asks
 * the options, runs RunAutoDoc, hands the result to the caller's callbacks and then offers the
 * accounting entries. AUTODOC drives this, with one branch for other movements and one for orders
 * and DDT, both ending in the same hand-off. OfferEntries opens its own header table and walks the
 * created record numbers through it, taking each through ProposeEntry, and StoredEntryProposal
 * settles the registration date before the VAT summary is built. The record number is what passes
 * between steps, because the header cursor is moved repeatedly along the way.
 */
#include "documents/autodoc/autodoc.h"

#include <QApplication>
#include <QCursor>

#include <cstdlib>

#include "accounts/payment_entry_date.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/boxnomefatt.h"
#include "documents/store/entry_waiting.h"
#include "duedates/core/due_document.h"
#include "pdf/printer_list.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/print/cups_printers.h"
#include "platform/rt/text.h"

namespace documents {

namespace {

// Used when AUTODOC is given no `ask` callback. The choice is read only after the dialog reports
// LDIALOGOK, so closing it in another way gives nullopt.
std::optional<FatturazioneChoice> ShowFatturazione(QWidget* owner, const FatturazioneArgs& args) {
  FATTURAZIONE dialog(owner, args);
  dialog.exec();
  if (!dialog.LDIALOGOK()) return std::nullopt;
  return dialog.Choice();
}

// The busy pointer while the run works.
class BusyPointer {
 public:
  // Qt keeps override cursors on a stack, so each push needs exactly one restore. Copying is
  // deleted because a copy would restore a second time.
  BusyPointer() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// The road into the books of a document the run leaves without its entry.
constexpr char kHowToEnter[] =
    "Si registrano aprendo ciascun documento e salvandolo (F5), che ne propone il movimento contabile.";

// Lists the documents from index `first` to the end, one line each. It moves `t`, so callers must
// position the table again afterwards; a record that cannot be reached is left out.
std::string Listed(MOVIDOC& t, const std::vector<uint32_t>& recnos, size_t first) {
  std::string list;
  for (size_t i = first; i < recnos.size(); ++i) {
    if (t.GoTo(recnos[i])) list += "\r- " + WaitingDocumentText(t);
  }
  return list;
}

// The words on those of the listed documents whose kind no reason offers to
// register: their proposal would find nothing to apply.
std::string Unregistered(MOVIDOC& t, const std::vector<uint32_t>& recnos, size_t first) {
  std::string text;
  for (const char* causale : {"BVF", "BVN", "BAF", "BAN"}) {
    std::vector<std::string> named;
    for (size_t i = first; i < recnos.size(); ++i) {
      if (t.GoTo(recnos[i]) && t.CAUSALE() == causale) named.push_back(WaitingDocumentText(t));
    }
    // A causale adds text only when at least one listed document has it and no reason is offered
    // for it. The result is empty when neither condition is met by the four causali, so callers
    // can append it unconditionally.
    if (named.empty() || !accounts::ReasonsOffered(causale, t.Folder()).empty()) continue;
    text += "\r" + accounts::MissingReasonWords(causale, named);
  }
  return text;
}

// The entry of the document `h` stands on proposed, after the printed
// day's check; true once it is saved. The run has already stored the
// document, so the question is the one for a stored document's entry; a No
// is told by the run's closing list of what is not in the books.
bool ProposeEntry(QWidget* owner, MOVIDOC& h, const AutoDocHandOff& handOff) {
  const uint32_t recno = h.RecNo();
  const std::optional<std::vector<SummaryGroup>> vat = StoredEntryProposal(h, accounts::DeclinedTold::kByCaller);
  if (!vat) return false;
  handOff.proposeEntry(owner, h, InvoiceTotalOf(h), *vat);
  // The callback returns nothing, so success is read from the stored document: a filled PNOTA
  // means an entry was saved. Going back to `recno` first ensures the test reads this document.
  return h.GoTo(recno) && !rt::AllTrim(h.PNOTA()).empty();
}

}  // namespace

std::optional<std::vector<SummaryGroup>> StoredEntryProposal(MOVIDOC& h, accounts::DeclinedTold declined) {
  const uint32_t recno = h.RecNo();
  const std::string year = duedates::YearOfFolder(h.Folder());
  const std::optional<rt::Date> agreed = accounts::StoredEntryDateAfterPrint(
      accounts::EntryPrintedTo(h.CAUSALE(), h.Folder()), std::atoi(year.c_str()), h.DATAPROT(), declined);
  if (!agreed) return std::nullopt;
  // The header is locked and written only when the agreed date differs from the stored one;
  // otherwise the document is left untouched.
  if (*agreed != h.DATAPROT()) {
    // The chain stops at the first step that fails, so nothing is committed without the lock and
    // the right record. The unlock below runs in both cases.
    const bool moved = data::LOCKRR(h, 1, recno) && h.GoTo(recno) && h.DATAPROT(*agreed) && h.Commit();
    data::UNLOCKR(h);
    if (!moved) {
      shell::WARNING("Il documento è in uso da un altro operatore: la sua data di registrazione non è stata "
                     "cambiata.");
      return std::nullopt;
    }
  }
  // The summary reads causale, protocol, folder and discount from the current record, so `h` must
  // stand on the document again before it is built.
  if (!h.GoTo(recno)) return std::nullopt;
  return SummaryByCode(RateGroups(h.CAUSALE(), h.NUMPROT(), StoredDecimals(h), h.Folder()), h.SCONTO());
}

void OfferEntries(QWidget* owner, const AutoDocOutcome& outcome, const AutoDocHandOff& handOff) {
  if (!shell::Glob().settings.autoC || outcome.created.empty()) return;
  // A separate table object is opened here, so the record moves below are made on it and not on
  // the headers passed to AUTODOC.
  MOVIDOC h;
  if (!h.IsOpen()) return;
  std::vector<uint32_t> waiting;
  for (const PrintEntry& p : outcome.created) {
    if (h.GoTo(p.recno) && WaitsForEntry(h)) waiting.push_back(p.recno);
  }
  if (waiting.empty()) return;
  const gui::BoxOwner boxes(owner);
  // Both cases end with a single warning that starts at index 0, so it names the whole waiting
  // list.
  if (outcome.printMode == 2 || !handOff.proposeEntry) {
    shell::WARNING("Questi documenti non sono ancora registrati in Prima Nota:" + Listed(h, waiting, 0) + "\r" +
                   kHowToEnter + Unregistered(h, waiting, 0));
    return;
  }
  shell::IMSG("Questi documenti attendono il loro movimento contabile, che viene ora proposto per ciascuno:" +
              Listed(h, waiting, 0));
  // Stops at the first document left without an entry and lists from there on. With three waiting
  // and the second declined, the first is already saved and the warning names the second and
  // third.
  for (size_t i = 0; i < waiting.size(); ++i) {
    if (h.GoTo(waiting[i]) && ProposeEntry(owner, h, handOff)) continue;
    shell::WARNING("Questi documenti non sono stati registrati in Prima Nota:" + Listed(h, waiting, i) + "\r" +
                   kHowToEnter + Unregistered(h, waiting, i));
    return;
  }
}

AutoDocOptions OptionsFromChoice(const FatturazioneChoice& choice, char sourceKind, char side) {
  AutoDocOptions o;
  o.sourceKind = sourceKind;
  o.side = side;
  o.subject = choice.subject;
  o.from = choice.from;
  o.to = choice.to;
  // Builds a three-character causale from class, side and kind: side 'V' gives "BVD" when a DDT is
  // wanted and "BVF" otherwise.
  o.newCausale = std::string("B") + side + (choice.ddt ? 'D' : 'F');
  o.documentDate = choice.documentDate;
  o.grouping = choice.grouping;
  // Viewing takes precedence over the chosen print kind, and mode 2 is the value later tested
  // before opening the documents in their forms.
  o.printMode = choice.view ? 2 : choice.printKind;
  o.printer = choice.printer;
  o.copies = choice.copies;
  o.extendedDescriptions = choice.extendedDescriptions;
  return o;
}

AutoDocOptions OptionsFromMovements(const MovementsChoice& choice) {
  AutoDocOptions o;
  o.sourceKind = 'A';
  // Movements are selected by subject, state and date, so no side is needed for the index key;
  // `fromOtherMovements` switches the run to that selection.
  o.side = ' ';
  o.fromOtherMovements = true;
  o.subject = choice.subject;
  o.from = choice.from;
  o.to = choice.to;
  o.newCausale = choice.causale;
  o.causeDescription = choice.description;
  o.printMode = 0;
  o.copies = "1";
  o.extendedDescriptions = false;
  return o;
}

std::optional<AutoDocOutcome> AUTODOC(QWidget* listWindow, MOVIDOC& headers, char sourceKind, char side,
                                      const AutoDocHandOff& handOff, const AskFatturazione& ask,
                                      const AskMovements& askMovements) {
  const gui::BoxOwner owner(listWindow);
  const bool movements = sourceKind == 'A';
  // The subjects are read before a dialog is shown, so an empty list ends here with a warning,
  // even for movements that have no dialog callback.
  const std::vector<std::string> subjects = BOXNOMEFATT(headers, movements ? 2 : 1);
  if (subjects.empty()) {
    shell::WARNING("Non esistono movimenti che permettano la loro chiusura !");
    return std::nullopt;
  }
  if (movements && !askMovements) {
    shell::WARNING("La chiusura multipla dei movimenti non è ancora disponibile.");
    return std::nullopt;
  }
  if (movements) {
    const std::optional<MovementsChoice> chosen = askMovements(listWindow, subjects);
    if (!chosen) return std::nullopt;
    const AutoDocOptions options = OptionsFromMovements(*chosen);
    AutoDocOutcome outcome;
    {
      // The inner block ends the busy pointer and the progress window before printing and the
      // entry proposals, which may open boxes the clerk has to answer.
      const BusyPointer busy;
      data::PROGWIN progress;
      progress.Show();
      outcome = RunAutoDoc(headers, options, &progress);
    }
    // A run that failed midway still hands over the documents it completed, so the test accepts a
    // non-empty `created` as well as the kCreated status.
    if ((outcome.status == AutoDocOutcome::Status::kCreated || !outcome.created.empty()) && handOff.print) {
      handOff.print(outcome, options);
    }
    // Can be called whatever the status, because OfferEntries returns at once when no document was
    // created.
    OfferEntries(listWindow, outcome, handOff);
    return outcome;
  }
  FatturazioneArgs args;
  args.subjects = subjects;
  const pdf::PrinterList printers = pdf::GETPRINTERLIST(shell::Glob().programFolder);
  args.printers = pdf::VIEWLPR(printers);
  args.defaultPrinter = pdf::GETDEFPRINTER(printers, print::SystemDefaultPrinter());
  args.copies = shell::Glob().settings.copie;
  args.side = side;
  args.sourceKind = sourceKind;
  args.workingDate = shell::DEMODAY();
  const std::optional<FatturazioneChoice> choice = ask ? ask(listWindow, args) : ShowFatturazione(listWindow, args);
  if (!choice) return std::nullopt;
  const AutoDocOptions options = OptionsFromChoice(*choice, sourceKind, side);
  AutoDocOutcome outcome;
  {
    const BusyPointer busy;
    data::PROGWIN progress;
    progress.Show();
    outcome = RunAutoDoc(headers, options, &progress);
  }
  if (outcome.status == AutoDocOutcome::Status::kCreated || !outcome.created.empty()) {
    if (handOff.print) handOff.print(outcome, options);
    // Order matters here: printing comes first, then the forms, then the entry notice, which in
    // mode 2 only names the waiting documents.
    if (outcome.printMode == 2 && handOff.show) handOff.show(outcome, options);
    OfferEntries(listWindow, outcome, handOff);
  }
  return outcome;
}

}  // namespace documents
