// Saving the form: the header checks, the numbers of a new document, the
// header record, the change of VAT regime, the duplicate-number check, and
// the finishing of a stored document (statistics, journal proposal, due
// dates) that closes the form.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "accounts/payment_entry_date.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/riposerv.h"
#include "documents/autodoc/autodoc.h"
#include "documents/form/conversion_note.h"
#include "documents/form/credit_note_limit.h"
#include "documents/form/doc_texts.h"
#include "documents/form/form_rows_bridge.h"
#include "platform/rt/held_boxes.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/entry_waiting.h"
#include "documents/store/kinds.h"
#include "documents/store/proposed_entry_note.h"
#include "documents/store/rivam.h"
#include "documents/store/savedoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/allegati.h"
#include "records/nprot.h"
#include "registry/boxanagrafica.h"
#include "settings/book_hold.h"
#include "tables/core/lookups.h"
#include "tables/core/scadpag.h"

namespace documents::form {

namespace {

constexpr char kReadOnlyForm[] = "Il documento è in sola lettura: non può essere salvato.";
constexpr char kAlreadyEntered[] = "Il documento è già registrato in Prima Nota.";
constexpr const char* kConversionNoteFailed =
    "La nota della conversione non può essere scritta: la conversione non è completa e sarà annullata alla prossima "
    "apertura di un documento dopo l'uscita dal programma.";
constexpr const char* kJobOrderHeld = "La commessa è utilizzata da un altro operatore:\ril documento non è stato salvato.";
// The save refused because the document's entry would fall on a day its
// books are printed to (the clerk told why).
constexpr const char* kNotSavedOnPrintedDay = "Il documento non è stato salvato.";

std::string OpeningStockKey() { return rt::PadL("0", kProtocolWidth); }

using JournalEntryHook = decltype(FormUi::journalEntry);

// An entry a finishing save proposes: of a document a chain completed on
// the way (`opening` -1, made ready at its turn as its own save would make
// it), or of the saved document itself (its form's opening, kEntryNew ...,
// and its VAT groups).
struct EntryInTurn {
  uint32_t recno = 0;
  int opening = -1;
  std::vector<VatGroup> vat;
  // Its note, from the chain's end until its own proposal is open (which
  // notes it in turn): a program stopped before its turn names it at the
  // next start.
  std::string note;
};

struct EntryOpeners {
  JournalEntryHook journalEntry;
  decltype(FormUi::afterJournalEntry) after;
  decltype(FormUi::processEvents) events;
};

// The entries of `folder` proposed in the order their documents were made,
// each once the clerk is done with the one before: an entry draws its
// register number at its save, and the numbers shown follow the documents
// as the definitive print keeps them. It goes on after the form closed, so
// it holds nothing of the form.
void ProposeInTurn(const EntryOpeners& openers, const std::string& folder, std::deque<EntryInTurn> entries) {
  for (EntryInTurn& entry : entries) {
    if (entry.note.empty()) entry.note = NoteProposedEntry(folder, entry.recno);
  }
  while (!entries.empty()) {
    EntryInTurn entry = std::move(entries.front());
    entries.pop_front();
    const struct NoteGoes {
      const std::string& path;
      ~NoteGoes() { DropProposedEntryNote(path); }
    } noteGoes{entry.note};
    MOVIDOC h(folder);
    if (!h.IsOpen() || !h.GoTo(entry.recno) || h.Eof() || h.Deleted()) continue;
    if (entry.opening < 0) {
      // One entered elsewhere meanwhile is left as it is; else proposed as
      // its own save proposes it.
      if (!WaitsForEntry(h)) continue;
      const std::optional<std::vector<SummaryGroup>> vat = StoredEntryProposal(h, accounts::DeclinedTold::kHere);
      if (!vat || !h.GoTo(entry.recno)) continue;
      entry.opening = kEntryNew;
      for (const SummaryGroup& g : *vat) entry.vat.push_back({g.code, g.taxable, g.vat});
    }
    if (!openers.journalEntry) continue;
    openers.journalEntry(h, entry.opening, InvoiceTotalOf(h), entry.vat);
    if (openers.events) openers.events();
    if (openers.after && !entries.empty()) {
      // The next opens as the clerk leaves this one, inside that window's
      // closing: no events are let run there, which would delete the
      // closing window under its own handler.
      EntryOpeners later = openers;
      later.events = nullptr;
      openers.after([later, folder, entries] { ProposeInTurn(later, folder, entries); });
      return;
    }
  }
}

// Cuts a sales number before its "/" (the slash and year DOCANNO shows).
std::string PreparedNumber(std::string_view text, std::string_view side) {
  std::string n(text);
  if (side == "V") {
    const size_t slash = n.find('/');
    if (slash != std::string::npos) n.resize(slash);
  }
  return rt::RTrim(n);
}

// The section a sales invoice's or credit note's prepared number names
// after its digits ("1-P": the public bodies' series); "" when none.
std::string SectionTyped(std::string_view side, std::string_view kind, std::string_view prepared) {
  if (side != "V" || (kind != "F" && kind != "N")) return {};
  const std::string n = rt::AllTrim(prepared);
  return n.size() > 2 && n.ends_with("-P") ? "P" : "";
}

// Lets the due dates a save pass held for its final save go when the pass
// ends, however it ends (the final save lets them go sooner).
struct CreditedDuesPassEnd {
  std::unique_ptr<duedates::SettlementHold>& hold;
  ~CreditedDuesPassEnd() { hold.reset(); }
};

}  // namespace

// The counter of a typed number's series held from its last check until the
// number is stored; the boxes with one button shown meanwhile wait for its
// release, so that no clerk's reading holds the counter.
struct TypedNumberHold {
  explicit TypedNumberHold(const std::string& type) : counter(type) {}
  rt::HeldBoxes boxes;
  CounterHold counter;
};

// Every record that follows a stored document's new number or date (its
// payments of every year, its due dates of every year with their copies),
// held from before its header is written until they have followed: no other
// workstation keeps one of them naming the document as it was. Its entry is
// its header, held by the header's own write.
struct FollowersHold {
  FollowersHold(const PaidDocument& doc, const duedates::DueDocumentKey& dueKey, const std::string& year)
      : payments(doc), dues(dueKey, year) {}
  // "" when everything is held, else the words naming what another
  // workstation keeps (nothing is then held).
  std::string Lock() {
    if (std::string kept = payments.Lock(); !kept.empty()) return kept;
    if (const std::optional<duedates::DueRecord> kept = dues.Lock()) {
      payments.Release();
      return duedates::DocumentDueHold::KeptText(*kept);
    }
    return {};
  }
  DocumentPaymentsHold payments;
  duedates::DocumentDueHold dues;
};

std::string MoviformLogic::SALVA() { return Save(SaveMode::kComplete); }

std::string MoviformLogic::Save(SaveMode mode) {
  // A key pressed while a pass lets window events run must not start a
  // second pass: that would take a second protocol or append a second header.
  if (saving_) return kSaveRunning;
  if (st_.stage == FormStage::kDueDatesPending) return SaveDueDatesOnly();
  // Opened while another workstation held the document, the form holds
  // nothing of it and may show what that workstation has since changed:
  // whatever command asks for a save, nothing of the document is written.
  if (st_.LBLOCCATO) {
    const std::string why = st_.readOnlyWhy.empty() ? std::string(kReadOnlyForm) : st_.readOnlyWhy;
    shell::WARNING(why);
    reasonShown_ = true;
    return why;
  }
  saving_ = true;
  // A pending conversion's saves are noted write by write, to be undone
  // whole if the program stops before the conversion is done.
  const ConversionWrites noted(st_.sourceRecno);
  const int level = st_.look.buttonLevel;
  reasonShown_ = false;
  std::string result = SavePass(mode);
  saving_ = false;
  // A save confirms an imported invoice: leaving the form keeps it then.
  if (result.empty()) {
    importPending_ = false;
    importAttachment_ = {};
  }
  if (!result.empty() && !closed_) ENDISBOTTOM(level);
  return result;
}

std::string MoviformLogic::SaveByKey(SaveMode mode) {
  // A key pressed while a pass runs leaves the pass's question as it was.
  const bool outer = !saving_;
  if (outer) askIfEmpty_ = true;
  const std::string result = Save(mode);
  if (outer) askIfEmpty_ = false;
  if (!result.empty() && result != kRefusedDuplicate && result != kRefusedEmpty && result != kSaveRunning &&
      !reasonShown_) {
    shell::ERROR(result);
  }
  return result;
}

std::string MoviformLogic::SaveKey() {
  if (saving_ || st_.LMODIFICABILE() || st_.stage == FormStage::kDueDatesPending) return SaveByKey();
  // Printed, the document takes no change, but its chain still ends at its
  // final save: F5 makes it, as Esc would.
  if (IssuedConversionPending()) return KeepWhole();
  if (st_.stage == FormStage::kWaitingForEntry) {
    // Its entry, no change of the document, proposed as a completion does.
    MOVIDOC& h = *header_;
    if (!h.GoTo(HeaderRecNo()) || h.Deleted()) {
      shell::ERROR(kDocumentDeleted);
      return kDocumentDeleted;
    }
    // Another workstation may have entered it meanwhile.
    if (!WaitsForEntry(h)) {
      st_.stage = FormStage::kReadOnly;
      shell::WARNING(kAlreadyEntered);
      return kAlreadyEntered;
    }
    WaitForOwnEntry();
    if (ui_.refreshOpener) ui_.refreshOpener(HeaderRecNo());
    LetGo(true);
    return {};
  }
  const std::string why = st_.readOnlyWhy.empty() ? std::string(kReadOnlyForm) : st_.readOnlyWhy;
  shell::WARNING(why);
  return why;
}

std::string MoviformLogic::CheckHeader() {
  HeaderControls& c = st_.ctl;
  const std::string& lato = st_.CLATO;
  const std::string& kind = st_.CTIPODOC;
  focus_.clear();
  // 1: the causale. A kind shown in the text field has its causale; the
  // later checks still apply to it (a sales invoice needs its customer).
  if (rt::AllTrim(c.CCBCAUSALE).empty() && rt::AllTrim(c.CCAUSALE).empty()) {
    focus_ = "CCBCAUSALE";
    return "E' necessario inserire la CAUSALE del movimento !";
  }
  // 2: the subject.
  const bool purchaseQuote = kind == "O" && lato == "A" && st_.CSTATO == "G";
  if (rt::AllTrim(c.CCBNOME).empty() && lato != "_" && !purchaseQuote) {
    focus_ = "CCBNOME";
    if (st_.JobMovement()) return "Inserire la commessa !";
    if (lato == "I") return "Inserire la provenienza !";
    return std::string("Inserire il ") + (lato == "A" ? "Fornitore" : "Cliente");
  }
  if (st_.JobMovement() && !TakeJobOrder()) {
    focus_ = "CCBNOME";
    return "La commessa \"" + rt::RTrim(c.CCBNOME) + "\" non esiste o è chiusa !";
  }
  // 3: the site of a document that moves stock. A load or an unload moves
  // stock by what it is: its site is asked at its first save already, before
  // its rows are booked at no site (the site could not be chosen after them).
  const bool movesStock = st_.LRICALC || kind == "C" || kind == "S";
  if (rt::AllTrim(c.CCBDEST).empty() && kind != "O" && movesStock && (kind != "_" || lato == "I") &&
      st_.CNUMPROT != OpeningStockKey() && FirmHasSites()) {
    if (((kind == "D" || kind == "F") && !st_.Stored()) || kind == "C" || kind == "S") {
      if (st_.ADESTINAZ.size() <= 1) st_.ADESTINAZ = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
      focus_ = "CCBDEST";
      const bool destination = st_.JobMovement() ? kind == "C" : lato == "A" || lato == "I";
      return std::string("Inserire la ") + (destination ? "destinazione !" : "provenienza !");
    }
  }
  // 4: origin and destination.
  if (!st_.JobMovement() && !rt::AllTrim(c.CCBNOME).empty() && rt::AllTrim(c.CCBNOME) == rt::AllTrim(c.CCBDEST)) {
    focus_ = "CCBDEST";
    return "La destinazione non può coincidere\rcon la provenienza !";
  }
  // 5: the protocol date's year.
  if (c.CDATAPROT.Year() != static_cast<int>(rt::Val(shell::Glob().workingYear)) && kind != "O") {
    if (!shell::CONFERMA("La data di protocollo non corrisponde all'anno di esercizio ! \rConfermi la data di "
                         "protocollo ?")) {
      focus_ = "CDATAPROT";
      permanentlyDisabled_.erase("CDATAPROT");
      st_.look.disabled.erase("CDATAPROT");
      return "La data di protocollo non corrisponde all'anno\rdi esercizio selezionato !\rCorreggere la \"Data\" "
             "del protocollo, oppure scegliere l'anno in Servizi > Anno attivo.";
    }
  }
  return {};
}

std::string MoviformLogic::SavePass(SaveMode mode) {
  ENDISBOTTOM(3);
  if (st_.Stored() && header_->GoTo(HeaderRecNo()) && header_->Deleted()) {
    return kDocumentDeleted;
  }
  std::string error = CheckHeader();
  if (!error.empty()) return error;
  HeaderControls& c = st_.ctl;
  // A number typed with a section is stored in that series only when the
  // customer's documents take it: never moved to another series unsaid.
  if (NumberAskedAtSave()) {
    if (std::string foreign = ForeignSectionText(); !foreign.empty()) {
      focus_ = "CNUMDOC";
      return foreign;
    }
  }
  const bool firstPass = !st_.Stored();
  storedFigures_.reset();
  entryPrinted_ = false;
  // A header comes to name a job order (a new document's, or another one
  // chosen for a stored movement) only while the job order stands: it is
  // held, as a row's booking holds it, from just before the header is
  // written (after the clerk's questions) until it is, so that a deletion
  // from another workstation either waits and then finds this document, or
  // has taken the job order away and nothing is stored for it. A stored
  // document already naming it keeps a deletion off by itself.
  std::optional<plant::JobBooking> jobHeld;
  const auto holdJobOrder = [&]() -> std::string {
    if (st_.CCOMPROT.empty() || jobHeld) return {};
    if (!firstPass && HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo()) &&
        rt::AllTrim(header_->COMPROT()) == rt::AllTrim(st_.CCOMPROT)) {
      return {};
    }
    jobHeld.emplace(&st_.toldGoneJobs);
    const plant::UpcommResult held = jobHeld->Hold(st_.CCOMPROT);
    if (held == plant::UpcommResult::kBooked) return {};
    reasonShown_ = true;
    if (held == plant::UpcommResult::kGone) {
      jobHeld->TellGone(st_.CCOMPROT);
      const std::string text = "La commessa " + plant::JobNumberText(st_.CCOMPROT) +
                               " è stata eliminata da un altro operatore:\ril documento non è stato salvato.";
      shell::WARNING(text);
      return text;
    }
    if (held == plant::UpcommResult::kLocked) shell::WARNING(kJobOrderHeld);
    return kJobOrderHeld;
  };
  // A document the clerk saves without a row would take its numbers for
  // nothing, or keep an imported invoice none of whose lines came in: asked
  // first, "No" the default (rows a conversion or the pending expenses bring
  // come with the save itself).
  const auto emptyRefused = [this] {
    const bool rows =
        std::any_of(st_.ARIGHE.begin(), st_.ARIGHE.end(), [](const RowEntry& r) { return r.state != 1 && r.state != 3; });
    if (!askIfEmpty_ || st_.Converting() || !st_.ASPESE.empty() || rows) return false;
    if (!shell::ConfirmDefaultNo("Il documento non contiene righe.\r\rConfermi il salvataggio ?")) return true;
    emptyConfirmed_ = true;
    return false;
  };
  // The import stored the header for its lines, and so did the choice of
  // the customer whose last sale is copied, and a conversion: to the clerk
  // the document is still a new one, and the save that finishes it is asked
  // about as the first one would have been, until the clerk said yes once.
  const bool finishing = !firstPass && mode == SaveMode::kComplete;
  const bool madeHere = st_.CreatedHere() || CompletionPending();
  if (!firstPass && (importPending_ || (madeHere && finishing && !emptyConfirmed_)) && emptyRefused()) {
    return kRefusedEmpty;
  }
  std::string givenUp;  // a stored number the clerk typed another one over
  std::optional<PaidDocument> renumbered;  // the stored document as it was named before its new number
  std::optional<PaidDocument> redated;  // the stored document as it was named before its new date
  std::string givenUpSez;
  std::optional<TypedNumberHold> numberHold;  // a typed number's counter, until the number is stored
  // No document is stored without a date. A movement, one without a number
  // of its own and one the firm numbers (its number typed or not) are
  // dated as they are recorded when no date was typed; one whose number is
  // another's (a supplier's) is asked for its own.
  const auto dated = [&] {
    if (!c.CDATADOC.IsEmpty()) return true;
    if (rt::AllTrim(c.CNUMDOC).empty() || st_.CCLASSE == "_" || DocNumberCounter(st_.CCAUS, st_.ACONDIZ.fatel)) {
      c.CDATADOC = c.CDATAPROT;
      return true;
    }
    focus_ = "CDATADOC";
    return false;
  };
  // The registration date the clerk accepted for a document whose entry
  // would fall on a day its books are printed to: written with the header.
  std::optional<rt::Date> registered;
  // A document an older version stored without a date, given one now:
  // what named it without a date (its payments, its due dates) follows.
  std::optional<PaidDocument> undated;
  // The rows re-priced for the subject's new VAT regime (the clerk's Yes).
  bool repriced = false;
  if (!firstPass && HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo())) {
    if (header_->DATADOC().IsEmpty()) undated = PaidDocumentOf(*header_);
    // A stored number or date is never written over by an empty one.
    if (rt::AllTrim(c.CNUMDOC).empty() && !rt::AllTrim(header_->NUMDOC()).empty()) {
      focus_ = "CNUMDOC";
      return "Il documento è registrato col n° " + rt::AllTrim(header_->NUMDOC()) +
             ": inserire il numero nel campo \"n°\" !";
    }
    if (c.CDATADOC.IsEmpty() && !header_->DATADOC().IsEmpty()) {
      focus_ = "CDATADOC";
      return "Il documento è registrato con data " + rt::DTOC(header_->DATADOC(), true) +
             ": inserire la data nel campo \"Data\" del documento !";
    }
    if (!dated()) return kDateMissing;
    // What the stored entry records of the document: a printed entry keeps
    // it whole (refused before anything is written); one not printed yet
    // follows the change once the document is stored (Finish).
    storedFigures_ = EntryFiguresOf(*header_);
    if (const rt::Date printed = EntryPrintedOn(*header_); !printed.IsEmpty()) {
      entryPrinted_ = true;
      if (!SameEntryFigures(*storedFigures_, FormFigures())) return PrintedEntrySaveRefusal(printed);
    }
    if (std::string refused = PrintedDayRefusal(false, finishing, &registered); !refused.empty()) return refused;
    // A date changed after the first save is asked about as a number is,
    // before anything is written (and before a typed number's counter is
    // held): a refusal leaves the stored date.
    if (DateAskedAtSave()) {
      if (std::string refused = DateChangeRefusal(); !refused.empty()) return refused;
      if (header_->GoTo(HeaderRecNo())) redated = PaidDocumentOf(*header_);
    }
    // Asked with the other questions, before the counter, the records that
    // follow and the entries' books are held for the writes.
    repriced = RegimeChangeAccepted(firstPass);
    // A number changed after the first save (a conversion's proposed one
    // typed over, a supplier's number typed in later) is asked about as a
    // new document's is, before anything is written: a refusal leaves the
    // stored number.
    const std::string stored = rt::AllTrim(header_->NUMDOC());
    if (NumberAskedAtSave()) {
      if (!stored.empty()) {
        if (std::string refused = NumberChangeRefusal(); !refused.empty()) return refused;
        if (header_->GoTo(HeaderRecNo())) renumbered = PaidDocumentOf(*header_);
      }
      if (std::string refused = HoldTypedNumber(numberHold); !refused.empty()) {
        // The box shows again the free number the document holds.
        if (refused == kRefusedDuplicate && header_->GoTo(HeaderRecNo())) c.CNUMDOC = DOCANNO(*header_);
        focus_ = "CNUMDOC";
        return refused;
      }
      givenUp = stored;
      givenUpSez = header_->SEZ();
    }
  }
  if (!dated()) return kDateMissing;
  if (firstPass) {
    std::string typed = rt::AllTrim(c.CNUMDOC);
    if (!typed.empty() && DocNumberCounter(st_.CCAUS, st_.ACONDIZ.fatel) &&
        rt::Val(PreparedNumber(typed, st_.CLATO)) == 0) {
      focus_ = "CNUMDOC";
      return "Alcuni caratteri non sono ammessi nel n. documento !";
    }
    if (emptyRefused()) return kRefusedEmpty;
    // Asked before the typed number's counter is held: no clerk's reading holds it.
    if (std::string refused = PrintedDayRefusal(true, false, &registered); !refused.empty()) return refused;
    if (!typed.empty()) {
      // The duplicate question comes before any number is taken, so that a
      // refusal leaves every counter as it was. After a No the box offers
      // the number its counter gives next.
      std::string free;
      if (std::string refused = HoldTypedNumber(numberHold, &free); !refused.empty()) {
        if (refused == kRefusedDuplicate) {
          if (!free.empty()) c.CNUMDOC = free;
          focus_ = "CNUMDOC";
        }
        return refused;
      }
    }
    if (std::string refused = holdJobOrder(); !refused.empty()) return refused;
    const std::optional<HeaderNumbers> numbers = TakeHeaderNumbers(st_.CCAUS, st_.ACONDIZ.fatel, typed);
    if (!numbers) {
      reasonShown_ = true;
      return "Assegnazione del protocollo fallita !";
    }
    const std::string protocolBefore = st_.CNUMPROT;
    const std::string numberBefore = c.CNUMDOC;
    const rt::Date dateBefore = c.CDATADOC;
    st_.CNUMPROT = numbers->numprot;
    Events();
    if (!rt::AllTrim(numbers->numdoc).empty()) {
      if (typed.empty()) c.CDATADOC = c.CDATAPROT;
      c.CNUMDOC = rt::AllTrim(numbers->numdoc);
    }
    SETSCABO();
    header_->SuspendNotification();
    headerSuspended_ = true;
    if (!header_->Append()) {
      header_->ResetNotification();
      headerSuspended_ = false;
      // No header bears the numbers just taken: they go back, so that the
      // next save (or another workstation) takes them instead of leaving
      // holes in the year's numbering; the form keeps what it showed before.
      GiveBackTakenNumbers(*numbers);
      st_.CNUMPROT = protocolBefore;
      c.CNUMDOC = numberBefore;
      c.CDATADOC = dateBefore;
      shell::ERROR("Impossibile registrare il documento: " + header_->Status().ToString());
      reasonShown_ = true;
      return "Registrazione del documento fallita !";
    }
    st_.record = header_->RecNo();
    header_->CODIVA(st_.ACONDIZ.cod_iva);
    header_->NPROGPA(numbers->nprogpa);
    header_->SEZ(numbers->sez);
    header_->NUMPROT(st_.CNUMPROT);
    header_->NUMDOC(numbers->numdoc);
    if (header_->Commit() && numberHold) numberHold->counter.Stored(numbers->numdoc);
    // A conversion's new document is noted with it, to go if it is never finished.
    if (st_.sourceRecno != 0) NoteConversionMade(st_.sourceRecno, HeaderRecNo());
    if (!st_.LDADIVERSI()) {
      lines_->OrderScope(db::DbServer::kTop, db::Value(st_.CNUMPROT));
      lines_->OrderScope(db::DbServer::kBottom, db::Value(st_.CNUMPROT));
      lines_->GoTop();
    }
  }
  if (st_.AEVASIONI.empty()) st_.AEVASIONI.push_back({HeaderRecNo(), st_.CNUMPROT, 0, "", 0, 0});
  if (std::string refused = holdJobOrder(); !refused.empty()) return refused;
  // What follows a new number or date is held before the header takes it:
  // while another workstation keeps any of it, the change is refused and
  // nothing is written, so that no record is left naming the document as it
  // was (nor a save's due dates made again under its new name).
  std::optional<FollowersHold> followers;
  if (renumbered || redated) {
    const PaidDocument& stored = renumbered ? *renumbered : *redated;
    const std::string year = stored.year.empty() ? shell::Glob().workingYear : stored.year;
    duedates::InscadArgs named;
    named.number = stored.number;
    named.causale = stored.causale;
    followers.emplace(stored, duedates::DueDocumentKey{stored.numprot, duedates::DueDateNumber(named, year),
                                                       stored.date, stored.causale},
                      year);
    if (const std::string kept = followers->Lock(); !kept.empty()) {
      const std::string what = !redated     ? "il numero del documento non è stato cambiato"
                               : renumbered ? "il numero e la data del documento non sono stati cambiati"
                                            : "la data del documento non è stata cambiata";
      const std::string text = kept + ":\r" + what + " e nulla è stato salvato.";
      focus_ = redated ? "CDATADOC" : "CNUMDOC";
      reasonShown_ = true;
      shell::WARNING(text);
      return text;
    }
  }
  // A credit note's final save lowers the due dates of its invoices: they
  // are held in every year before its first write, so that one another
  // workstation keeps refuses the save with nothing written instead of
  // being left asking what is no longer owed.
  const CreditedDuesPassEnd creditedDuesEnd{creditedDues_};
  if (finishing) {
    if (std::string refused = HoldCreditedDues(); !refused.empty()) return refused;
  }
  std::optional<rt::HeldBoxes> boxesWhileHeld;  // let go after the books
  std::vector<settings::BookHold> books;
  const bool entryChanges =
      !firstPass && storedFigures_ && (repriced || !SameEntryFigures(*storedFigures_, FormFigures()));
  const std::string followersEnding = renumbered ? "il numero del documento non può essere cambiato."
                                      : redated || undated ? "la data del documento non può essere cambiata."
                                                           : "";
  if (std::string refused = HoldEntryBooks(entryChanges, followersEnding, &books); !refused.empty()) {
    if (redated || renumbered) focus_ = redated ? "CDATADOC" : "CNUMDOC";
    return refused;
  }
  if (numberHold && !firstPass) {
    // The number typed over a stored one is written with the counter held,
    // which is let go before the rest of the header: its write may ask the
    // clerk. Should this write fail, the header's own write below fails
    // alike and says why.
    MOVIDOC& h = *header_;
    if (h.GoTo(HeaderRecNo()) && data::LOCKRR(h, 1, HeaderRecNo()) &&
        h.NUMDOC(SectionNumber(PreparedNumber(c.CNUMDOC, st_.CLATO), h.SEZ())) && h.Commit()) {
      numberHold->counter.Stored(h.NUMDOC());
    }
    numberHold.reset();
  }
  if (!books.empty()) boxesWhileHeld.emplace();
  // The document keeps its own date (a numbered one took the day typed above).
  if (registered) c.CDATAPROT = *registered;
  const bool written = WriteHeader(firstPass, repriced);
  numberHold.reset();  // a new document's number is stored with its header
  jobHeld.reset();  // the rows' bookings hold it in turn
  if (!written) {
    reasonShown_ = true;
    return "Il movimento è aperto da un altro utente.";
  }
  // Renumbered first, so that an undated document's payments and due dates
  // are then found by the number they carry to take its date.
  if (renumbered) FollowNumber(*renumbered, *followers);
  if (redated) {
    if (header_->GoTo(HeaderRecNo())) redated->number = header_->NUMDOC();
    FollowDate(*redated, *followers);
  }
  followers.reset();
  if (undated) {
    if (renumbered && header_->GoTo(HeaderRecNo())) undated->number = header_->NUMDOC();
    DateUndated(*undated);
  }
  books.clear();
  boxesWhileHeld.reset();
  // The number given up goes back to its counter when it was the last one
  // handed out, so that the next document takes it rather than leaving a
  // hole in the year's numbering.
  if (!givenUp.empty()) {
    if (const std::optional<std::string> counter = DocNumberCounter(st_.CCAUS, st_.ACONDIZ.fatel)) {
      GiveBackIfLast(*counter, givenUp, HeldDocNumbers(st_.CCAUS, givenUpSez));
    }
  }
  if (finishing) {
    Finish();
    return {};
  }
  ResumeHeader();
  if (!st_.ASPESE.empty() && rt::AllTrim(header_->A()).empty() && !st_.LEVASIONI) {
    const std::vector<PendingExpense> pending = st_.ASPESE;
    st_.ASPESE.clear();
    for (const PendingExpense& e : pending) {
      if (e.tag == "I" && st_.CTIPODOC != "F") continue;
      SALVARIGA(e.code, e.quantity, 0);
      Events();
    }
  }
  st_.ASPESE.clear();
  // A pending conversion is undone whole by its abandon, whatever was
  // saved of its header meanwhile: its snapshot stays as the conversion's
  // first save left it, rows typed, changed or removed since included.
  const bool conversionPending = !firstPass && (st_.Converting() || CompletionPending());
  if (!conversionPending) {
    // The rows stand as saved from here on (a print or a command of the
    // document saves it so): what they changed since the last save is
    // counted in the items' statistics now, as the final save counts it,
    // since the snapshot taken below no longer shows it.
    if (st_.CTIPODOC != "O") {
      if (const std::string left = EXMOVI(); !left.empty()) shell::WARNING(left);
    }
    for (RowEntry& r : st_.ARIGHE) {
      if (r.state == 1 || r.state == 3) continue;
      r.state = 0;
      r.qtyOpen = r.qtyNow;
      r.priceOpen = r.priceNow;
      r.discOpen = r.discNow;
      r.madeOpen = lines_->GoTo(r.recno) ? lines_->QTAPROD() : std::nullopt;
    }
    // Rows removed before this save stay removed: they leave the snapshot.
    std::erase_if(st_.ARIGHE, [](const RowEntry& r) { return r.state == 1 || r.state == 3; });
    CompleteKeptChange();
    RememberCosts();
    unitsOpen_.clear();
    DropEditNote();
  }
  ENDISBOTTOM(0);
  return {};
}

void MoviformLogic::FollowNumber(const PaidDocument& named, FollowersHold& held) {
  MOVIDOC& h = *header_;
  if (!h.GoTo(HeaderRecNo())) return;
  const std::string number = h.NUMDOC();
  const std::string year = named.year.empty() ? shell::Glob().workingYear : named.year;
  std::string left = RenumberPayments(named, number, held.payments);
  duedates::InscadArgs due;
  due.causale = named.causale;
  due.number = named.number;
  const std::string was = duedates::DueDateNumber(due, year);
  due.number = number;
  const std::string duesLeft = duedates::RenumberDocumentDues({h.NUMPROT(), was, named.date, named.causale},
                                                              duedates::DueDateNumber(due, year), year, held.dues);
  if (!duesLeft.empty()) {
    left += (left.empty() ? "" : "\r") + duesLeft;
    if (!duesFormerly_) duesFormerly_.emplace(was, named.date);
  }
  // The entry is the header itself: its number followed with it, and the
  // number alone asks for no new proposal.
  if (storedFigures_) storedFigures_->numDoc = rt::AllTrim(number);
  if (!left.empty()) shell::WARNING(left);
}

std::string MoviformLogic::NumberChangeRefusal() {
  MOVIDOC& h = *header_;
  if (HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return {};
  const std::string stored = rt::AllTrim(h.NUMDOC());
  const std::string typed = rt::AllTrim(SectionNumber(PreparedNumber(st_.ctl.CNUMDOC, st_.CLATO), h.SEZ()));
  if (stored.empty() || typed.empty() || typed == stored) return {};
  // A stored document's number is what its due dates, its payments and the
  // counter know it by: changed only on the clerk's Yes (No the default, so
  // that a number typed by a slip of the keys is never stored), and never
  // once it has left the firm. A document this form made, or a pending
  // conversion or import, is still a new one to the clerk.
  return StoredChangeRefusal(
      LeftTheFirmText("il numero del documento non può essere cambiato."), typed, changeAccepted_,
      "Il documento è registrato col n° " + stored + ".\rConfermi il cambio del numero in " + typed + " ?", "CNUMDOC",
      [&] { st_.ctl.CNUMDOC = DOCANNO(h); });
}

template <typename Value>
std::string MoviformLogic::StoredChangeRefusal(std::string refused, const Value& typed, Value& accepted,
                                               const std::string& question, const char* box,
                                               const std::function<void()>& showStored) {
  const bool asked = refused.empty() && typed != accepted && !st_.CreatedHere() && !st_.Converting() &&
                     !CompletionPending() && !importPending_;
  if (asked) {
    if (shell::ConfirmDefaultNo(question)) {
      accepted = typed;
    } else {
      refused = kRefusedDuplicate;
    }
  }
  if (refused.empty()) return {};
  if (header_->GoTo(HeaderRecNo())) showStored();
  focus_ = box;
  if (refused != kRefusedDuplicate) {
    reasonShown_ = true;
    shell::WARNING(refused);
  }
  return refused;
}

std::string MoviformLogic::LeftTheFirmText(const std::string& ending) {
  MOVIDOC& h = *header_;
  if (HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return {};
  const std::string number = rt::AllTrim(h.NUMDOC());
  if (st_.CLATO == "V") {
    for (const std::string& file : FILEALLE("P" + h.NUMPROT())) {
      if (rt::Lower(rt::AllTrim(file)).ends_with(".xml")) {
        return "La fattura elettronica del documento n° " + number + " è già stata scritta:\r" + ending;
      }
    }
  }
  for (const PaymentRecord& p : PaymentsOf(PaidDocumentOf(h)).counted) {
    MOVIDOC t(duedates::TablesFolderOf(p.year), true, true);
    if (!t.GoTo(p.recno)) continue;
    if (const rt::Date printed = EntryPrintedOn(t); !printed.IsEmpty()) {
      return "Il movimento contabile del pagamento del " + rt::DTOC(p.date) + " del documento n° " + number +
             " è stato stampato definitivamente il " + rt::DTOC(printed) + ":\r" + ending;
    }
  }
  return {};
}

bool MoviformLogic::DateAskedAtSave() {
  if (!st_.Stored() || !header_->GoTo(HeaderRecNo())) return false;
  const rt::Date stored = header_->DATADOC();
  return !stored.IsEmpty() && !st_.ctl.CDATADOC.IsEmpty() && st_.ctl.CDATADOC != stored;
}

std::string MoviformLogic::DateChangeRefusal() {
  MOVIDOC& h = *header_;
  if (HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return {};
  const rt::Date stored = h.DATADOC();
  const rt::Date typed = st_.ctl.CDATADOC;
  // A stored document's date is what its payments and due dates know it
  // by, with its number: changed only on the clerk's Yes (No the default),
  // and never once it has left the firm or the bank holds a receipt of it.
  // A document this form made, or a pending conversion or import, is still
  // a new one to the clerk.
  return StoredChangeRefusal(DateKeptText(), typed, dateAccepted_,
                             "Il documento è registrato con data " + rt::DTOC(stored) +
                                 ".\rConfermi il cambio della data in " + rt::DTOC(typed) + " ?",
                             "CDATADOC", [&] { st_.ctl.CDATADOC = h.DATADOC(); });
}

std::string MoviformLogic::DateKeptText() {
  const std::string ending = "la data del documento non può essere cambiata.";
  if (std::string left = LeftTheFirmText(ending); !left.empty()) return left;
  MOVIDOC& h = *header_;
  if (HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return {};
  const PaidDocument doc = PaidDocumentOf(h);
  const std::string year = doc.year.empty() ? shell::Glob().workingYear : doc.year;
  duedates::InscadArgs named;
  named.number = doc.number;
  named.causale = doc.causale;
  const std::string atBank = duedates::DocumentDueAtTheBank(
      {doc.numprot, duedates::DueDateNumber(named, year), doc.date, doc.causale}, year);
  return atBank.empty() ? std::string() : atBank + ":\r" + ending;
}

void MoviformLogic::FollowDate(const PaidDocument& before, FollowersHold& held) {
  MOVIDOC& h = *header_;
  if (before.date.IsEmpty() || !h.GoTo(HeaderRecNo())) return;
  const rt::Date date = h.DATADOC();
  if (date.IsEmpty() || date == before.date) return;
  const std::string year = before.year.empty() ? shell::Glob().workingYear : before.year;
  std::string left = RedatePayments(before, date, held.payments);
  // The plan's days for a date, instalment by instalment: each due date
  // follows by the plan of the date it is read against.
  const duedates::InscadArgs plan = DueDatesArgs(false);
  const duedates::PlanDays planDays = [plan](const rt::Date& of) {
    std::vector<rt::Date> days;
    for (const tables::Instalment& i : tables::SCADPAG(plan.paymentCode, of, plan.taxable, plan.vat)) {
      days.push_back(i.due);
    }
    return days;
  };
  duedates::InscadArgs named;
  named.number = before.number;
  named.causale = before.causale;
  const std::string duesLeft = duedates::RedateDocumentDues(
      {h.NUMPROT(), duedates::DueDateNumber(named, year), before.date, before.causale}, date, planDays, year, held.dues);
  if (!duesLeft.empty()) {
    left += (left.empty() ? "" : "\r") + duesLeft;
    if (!duesFormerly_) duesFormerly_.emplace(duedates::DueDateNumber(named, year), before.date);
  }
  // The entry is the header itself: its document date followed with it,
  // and the date alone asks for no new proposal.
  if (storedFigures_) storedFigures_->dataDoc = date;
  if (!left.empty()) shell::WARNING(left);
}

void MoviformLogic::DateUndated(const PaidDocument& undated) {
  MOVIDOC& h = *header_;
  if (!h.GoTo(HeaderRecNo()) || h.DATADOC().IsEmpty() || rt::AllTrim(h.NUMDOC()) != rt::AllTrim(undated.number)) return;
  const rt::Date date = h.DATADOC();
  const std::string year = undated.year.empty() ? shell::Glob().workingYear : undated.year;
  duedates::InscadArgs named;
  named.number = h.NUMDOC();
  named.causale = undated.causale;
  const duedates::DueDocumentKey dues{h.NUMPROT(), duedates::DueDateNumber(named, year), {}, undated.causale};
  std::string left = DateUndatedPayments(undated, date);
  const std::string duesLeft = duedates::DateUndatedDocumentDues(dues, date, year);
  if (!duesLeft.empty()) left += (left.empty() ? "" : "\r") + duesLeft;
  if (!left.empty()) shell::WARNING(left);
  // Paired again, its payments settle what they cover of it.
  if (st_.CTIPODOC == "F" && h.GoTo(HeaderRecNo()) && !PaymentsOf(PaidDocumentOf(h)).counted.empty()) {
    SettleInvoice(h, shell::DEMODAY());
    st_.CSTATO = rt::AllTrim(h.STATO());
  }
}

std::string MoviformLogic::HoldTypedNumber(std::optional<TypedNumberHold>& hold, std::string* free) {
  const HeaderControls& c = st_.ctl;
  const std::optional<std::string> counter = SeriesCounter();
  std::string& accepted = numberAccepted_;  // what the clerk said Yes to
  for (;;) {
    if (counter) {
      hold.emplace(*counter);
      if (!hold->counter.Held()) {
        hold.reset();
        reasonShown_ = true;
        return "Assegnazione del protocollo fallita !";
      }
    }
    std::string question = DUPDOC(c.CNUMDOC, st_.CCLASSE + st_.CLATO + st_.CTIPODOC, c.CCBNOME);
    if (question.empty() && hold) question = HandedOutQuestion(hold->counter.Last());
    if (question.empty() || question == accepted) return {};
    // What the counter would give instead, read while it is held.
    std::string next;
    if (hold) {
      const documents::NumberInUse held = HeldDocNumbers(st_.CCAUS, SeriesSection());
      long long n = hold->counter.Last() + 1;
      while (held(n)) ++n;
      // Offered in the series the clerk typed.
      const std::string typedSection = TypedNumberSection();
      next = std::to_string(n) + (typedSection.empty() ? "" : "-" + typedSection);
    }
    // Asked with the counter free; what changed meanwhile is asked again.
    hold.reset();
    // A Yes stores a fiscal number twice: Return keeps it from being stored.
    if (!shell::ConfirmDefaultNo(question + "\r\rConfermi l'inserimento ?")) {
      if (free != nullptr) *free = next;
      return kRefusedDuplicate;
    }
    accepted = question;
  }
}

bool MoviformLogic::AskTypedNumberOnLeaving() {
  if (!NumberAskedAtSave()) return false;
  // A number the save refuses for its characters is told there, not asked about.
  if (DocNumberCounter(st_.CCAUS, st_.ACONDIZ.fatel) &&
      rt::Val(PreparedNumber(rt::AllTrim(st_.ctl.CNUMDOC), st_.CLATO)) == 0) {
    return false;
  }
  std::optional<TypedNumberHold> hold;  // let go as soon as it is asked
  std::string free;
  // A stored document's change of number is asked first, here too.
  const bool refused = (st_.Stored() && !NumberChangeRefusal().empty()) ||
                       HoldTypedNumber(hold, st_.Stored() ? nullptr : &free) == kRefusedDuplicate;
  if (!refused) return false;
  // Refused: the box offers what the save's refusal offers (a stored
  // document's own number, a new one's next from its counter) and keeps
  // the keys.
  if (st_.Stored() && header_->GoTo(HeaderRecNo())) {
    st_.ctl.CNUMDOC = DOCANNO(*header_);
  } else if (!free.empty()) {
    st_.ctl.CNUMDOC = free;
  }
  focus_ = "CNUMDOC";
  return true;
}

std::string MoviformLogic::NumberSection() {
  std::string section = (st_.CTIPODOC == "F" || st_.CTIPODOC == "N") && st_.ACONDIZ.fatel == 2 ? "P" : "";
  if (HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo())) section = rt::AllTrim(header_->SEZ());
  return section;
}

std::string MoviformLogic::TypedNumberSection() {
  return SectionTyped(st_.CLATO, st_.CTIPODOC, PreparedNumber(st_.ctl.CNUMDOC, st_.CLATO));
}

std::string MoviformLogic::SeriesSection() {
  const std::string typed = TypedNumberSection();
  return typed.empty() ? NumberSection() : typed;
}

std::optional<std::string> MoviformLogic::SeriesCounter() {
  return DocNumberCounter(st_.CCAUS, SeriesSection() == "P" ? 2 : 0);
}

std::string MoviformLogic::ForeignSectionText() {
  const std::string typed = TypedNumberSection();
  const std::string name = rt::RTrim(st_.ctl.CCBNOME);
  if (typed.empty() || rt::AllTrim(name).empty() || typed == NumberSection()) return {};
  return "Il n° " + rt::AllTrim(PreparedNumber(st_.ctl.CNUMDOC, st_.CLATO)) +
         " è della numerazione delle Pubbliche Amministrazioni (sezione " + typed + "),\rma " + name +
         " non è una Pubblica Amministrazione: correggere il numero.";
}

std::string MoviformLogic::HandedOutQuestion(long long last) {
  const std::string number = rt::AllTrim(PreparedNumber(st_.ctl.CNUMDOC, st_.CLATO));
  const auto n = static_cast<long long>(rt::Val(number));
  if (n < 1 || n > last) return {};
  // The document itself never holds a number against its own change.
  if (HeldDocNumbers(st_.CCAUS, SeriesSection(), HeaderRecNo())(n)) {
    // A stored document holds it though the duplicate check listed none:
    // another workstation is writing that document right now (an order's
    // number may repeat for another customer, as the duplicate check says).
    if (st_.CTIPODOC == "O") return {};
    return "Il n° " + number + " è già stato assegnato dalla numerazione automatica (ultimo n° " +
           std::to_string(last) + "),\re un documento in registrazione su un'altra postazione lo riporta.";
  }
  return "Il n° " + number + " è già stato assegnato dalla numerazione automatica (ultimo n° " + std::to_string(last) +
         "),\rma nessun documento registrato lo riporta: può essere in registrazione su un'altra postazione.";
}

EntryFigures MoviformLogic::FormFigures() {
  const HeaderControls& c = st_.ctl;
  EntryFigures f;
  f.name = rt::RTrim(c.CCBNOME);
  f.dataProt = c.CDATAPROT;
  f.dataDoc = c.CDATADOC;
  f.numDoc = rt::AllTrim(c.CNUMDOC);
  if (HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo())) {
    f.numDoc = rt::AllTrim(SectionNumber(PreparedNumber(c.CNUMDOC, st_.CLATO), header_->SEZ()));
  }
  f.amount = c.CIMPORTO;
  f.vat = c.CIVA;
  f.discount = c.CSCONTO;
  return f;
}

bool MoviformLogic::NumberAskedAtSave() {
  if (!st_.Stored() || !header_->GoTo(HeaderRecNo())) {
    return !rt::AllTrim(st_.ctl.CNUMDOC).empty();
  }
  const std::string typed = rt::AllTrim(SectionNumber(PreparedNumber(st_.ctl.CNUMDOC, st_.CLATO), header_->SEZ()));
  return !typed.empty() && typed != rt::AllTrim(header_->NUMDOC());
}

void MoviformLogic::RememberCosts() {
  costs_.clear();
  for (const RowEntry& r : st_.ARIGHE) {
    if (lines_->GoTo(r.recno)) costs_[r.recno] = {lines_->COSTO_C(), lines_->COSTO_S(), lines_->COSTO_V()};
  }
}

bool MoviformLogic::RegimeChangeAccepted(bool firstPass) {
  MOVIDOC& h = *header_;
  if (firstPass || !st_.LMODIFICABILE() || entryPrinted_ || HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return false;
  // An issued document keeps its rows' VAT; a read-only one has not loaded
  // its subject's conditions.
  if (rt::AllTrim(h.ST2()) == kPrintedMark || rt::AllTrim(h.CODIVA()) == rt::AllTrim(st_.ACONDIZ.cod_iva)) return false;
  return shell::CONFERMA("Il regime iva dell'intestatario del documento è variato !\rConfermi la modifica ed il "
                         "ricalcolo dell'imposta ?");
}

std::string MoviformLogic::HoldEntryBooks(bool entryChanges, const std::string& followersEnding,
                                          std::vector<settings::BookHold>* books) {
  MOVIDOC& h = *header_;
  if (HeaderRecNo() == 0 || !h.GoTo(HeaderRecNo())) return {};
  std::vector<std::pair<std::string, std::string>> entries;  // each entry's type and year folder
  const bool ownEntry = entryChanges && !rt::AllTrim(h.PNOTA()).empty();
  if (ownEntry) entries.emplace_back(rt::AllTrim(h.Text("TIPOCAU")), h.Folder());
  if (!followersEnding.empty()) {
    for (const PaymentRecord& p : PaymentsOf(PaidDocumentOf(h)).counted) {
      MOVIDOC t(duedates::TablesFolderOf(p.year), true, true);
      if (t.GoTo(p.recno) && !t.Eof() && !rt::AllTrim(t.PNOTA()).empty()) {
        entries.emplace_back(rt::AllTrim(t.Text("TIPOCAU")), t.Folder());
      }
    }
  }
  for (const auto& [type, folder] : entries) {
    settings::BookHold hold = settings::BookHold::ForSave(type, folder);
    if (!hold.Held()) {
      books->clear();
      return hold.Refusal() + "\rIl documento non è stato salvato: salvarlo di nuovo al termine della stampa.";
    }
    books->push_back(std::move(hold));
  }
  std::string refused;
  if (ownEntry && h.GoTo(HeaderRecNo())) {
    if (const rt::Date printed = EntryPrintedOn(h); !printed.IsEmpty()) refused = PrintedEntrySaveRefusal(printed);
  }
  if (refused.empty() && !followersEnding.empty()) refused = LeftTheFirmText(followersEnding);
  if (!refused.empty()) books->clear();
  return refused;
}

bool MoviformLogic::WriteHeader(bool firstPass, bool repriced) {
  MOVIDOC& h = *header_;
  h.GoTo(HeaderRecNo());
  // The form holds its document's header from the opening (or the append);
  // taking the lock again keeps the rows' locks of this workstation.
  if (!data::LOCKRR(h, 1, HeaderRecNo())) {
    shell::WARNING(data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile salvare.", h));
    return false;
  }
  HeaderControls& c = st_.ctl;
  const bool salesInvoice = st_.IsSalesInvoiceOrNote() && st_.CCLASSE == "B";
  h.NUMPROT(st_.CNUMPROT);
  h.IDENTIPROT(st_.CIDENTIPROT);
  h.ORDPROT(st_.LDAORDINE() && st_.CTIPODOC == "O" ? st_.CIDENTIPROT : st_.CORDPROT);
  h.CAUSALE(st_.CCAUS);
  const bool other = st_.CCLASSE != "B" || st_.LDADIVERSI();
  if (other) h.A("X");
  const std::string causaleText = st_.look.hidden.count("CCBCAUSALE") ? c.CCAUSALE : c.CCBCAUSALE;
  // Once the document has its journal entry the field holds the entry's
  // reason, which the journal, its book and the registers read.
  if (rt::AllTrim(h.PNOTA()).empty()) h.DCAUSAL(causaleText);
  // A credit note's type is set by its conversion while its rows are still
  // its invoice's: stored then, as its final save stores it.
  const std::string einvoiceType = rt::SubStr(c.CCAUSALE, 1, 4);
  if (salesInvoice && (!other || CodifatelIndex(einvoiceType) > 0)) h.CODFAT(einvoiceType);
  h.DATAPROT(c.CDATAPROT);
  const std::string number = SectionNumber(PreparedNumber(c.CNUMDOC, st_.CLATO), h.SEZ());
  c.CNUMDOC = rt::AllTrim(number);
  h.NUMDOC(number);
  h.DATADOC(c.CDATADOC);
  h.IMPORTO(c.CIMPORTO);
  h.IVA(c.CIVA);
  if (st_.pricedWith) h.DECIMALI(DecimalsText(*st_.pricedWith));
  h.NOTE(c.CNOTE);
  h.SCONTO(c.CSCONTO);
  // A job-order movement is named by its job order's description, as the
  // lists show it; the box's entry adds the number.
  std::optional<JobOrderName> job;
  if (st_.JobMovement()) job = OpenJobOrder(st_.CCOMPROT);
  h.NOME(job ? job->descr : c.CCBNOME);
  // A stored document's site stays where its booked stock lies, whatever
  // the site box was given meanwhile (the box's event restores it too).
  if (SiteHeldByStock()) c.CCBDEST = st_.CDESTSTOCK;
  h.TONOME(c.CCBDEST);
  h.AGENTE(st_.CAGENTE);
  h.STATO(st_.CSTATO);
  h.MATER(pricing::TOTSCN(st_.NDOCMATER, 1, c.CSCONTO));
  h.COSTO(st_.NDOCCOSTO);
  h.NOCOS(pricing::TOTSCN(st_.NDOCNOCOS, 1, c.CSCONTO));
  h.CONOCOS(st_.NDOCCONOCOS);
  h.SPESE(st_.NDOCSPESE);
  h.COSPE(st_.NDOCCOSPE);
  h.FMAG(st_.NDOCFMAG);
  if (!rt::AllTrim(c.CCBPAGAMENTO).empty()) h.COD_PAG(tables::PAGADES2COD(c.CCBPAGAMENTO));
  // An issued document keeps what it was issued with: its e-invoice data
  // and its rows' VAT, whatever the subject's conditions say now.
  const bool issued = !firstPass && rt::AllTrim(h.ST2()) == kPrintedMark;
  if (st_.IsSalesInvoiceOrNote() && !issued) {
    if (st_.ACONDIZ.fatel == 2 && st_.ACONDIZ.codpa.empty())
      shell::WARNING(std::string(kOfficeCodeMissing) + "\r" + kOfficeCodeWhere);
    h.FATEL(st_.ACONDIZ.fatel);
    h.CODPA(st_.ACONDIZ.codpa);
    h.PEC(st_.ACONDIZ.pec);
    h.SPAY(st_.ACONDIZ.spay);
  }
  // A change of the subject's VAT regime re-prices the rows, when accepted.
  if (repriced) {
    const std::string now = rt::AllTrim(st_.ACONDIZ.cod_iva);
    h.CODIVA(now);
    items::ITEMS itemTable;
    itemTable.SetOrder("CODICE");
    const double vat = RIVAM(rt::RTrim(h.NOME()), now, *lines_, itemTable, st_.CLATO, [this](uint32_t recno, double rate) {
      if (RowEntry* r = st_.Row(recno)) r->aliIva = rate;
    });
    Events();
    c.CIVA = vat;
    h.IVA(vat);
  }
  if (st_.CDESTSTOCK.empty()) st_.CDESTSTOCK = rt::RTrim(c.CCBDEST);
  h.COMINF(rt::AllTrim(c.CCINF));
  h.COMPROT(st_.CCOMPROT);
  h.LDSCO(st_.LTMPSCO);
  return h.Commit();
}

bool MoviformLogic::FulfilAndCount(std::string* notice) {
  if (const std::string excess = ConversionRefusal(); !excess.empty()) {
    shell::ERROR(excess);
    return false;
  }
  // The fulfilment of source orders and movements; the flags are set by the
  // document actions. A refusal keeps them: the next save tries again.
  std::string fulfil = "l";
  if (st_.LDAORDINE()) {
    fulfil = FulfilSources(*this, 'O');
  } else if (st_.LDADIVERSI()) {
    fulfil = FulfilSources(*this, 'A');
  }
  if (fulfil != "l") return false;
  if (st_.Converting()) st_.stage = FormStage::kInvoicing;
  if (st_.CTIPODOC != "O") {
    *notice = EXMOVI();
    Events();
  }
  return true;
}

bool MoviformLogic::FinishingDueDates(std::string* notice) {
  // F8 saves first and then asks for the due dates itself: one look, one
  // warning.
  if (st_.CTIPODOC != "F" || savingForDueDates_) return false;
  if (shell::Glob().settings.scadenze) {
    MOVIDOC& h = *header_;
    h.GoTo(HeaderRecNo());
    st_.ASCADENZE = WriteDueDates(false, true);
    Events();
    return st_.ASCADENZE.empty() && duedates::DueDatesMissing(DueDatesArgs(false));
  }
  if (st_.CLATO == "V" && duedates::DueDatesMissing(DueDatesArgs(false))) {
    *notice = notice->empty() ? std::string(kDueDatesByKey) : *notice + "\r\r" + kDueDatesByKey;
  }
  return false;
}

bool MoviformLogic::CompleteOnTheWay(bool forPrint) {
  if (HeaderRecNo() == 0 || HeaderRecNo() == st_.sourceRecno) return true;
  // One with nothing to fulfil (a DDT's invoice) is completed all the same
  // before the next conversion, once: its save makes its due dates and
  // counts its statistics as well.
  if (!st_.Converting() && (forPrint || !CompletionPending())) return true;
  std::string notice;
  if (!FulfilPending(!forPrint, &notice)) return false;
  if (!forPrint) st_.stage = IssuedConversionPending() ? FormStage::kIssuedCompleted : FormStage::kStored;
  // Its entry is proposed as its own save would propose it, once the
  // chain's final save has let it go.
  if (!forPrint) WaitForOwnEntry();
  return StandOnOwnRows(notice);
}

void MoviformLogic::CompleteKeptChange() {
  if (st_.stage != FormStage::kStored || !header_->GoTo(HeaderRecNo()) ||
      rt::Round(InvoiceTotalOf(*header_) - openedTotal_, 2) == 0) {
    return;
  }
  std::string notice;
  if (FulfilPending(true, &notice)) WaitForOwnEntry();
  if (!notice.empty()) shell::WARNING(notice);
}

void MoviformLogic::WaitForOwnEntry() {
  if (std::find(entriesOfChain_.begin(), entriesOfChain_.end(), HeaderRecNo()) == entriesOfChain_.end() &&
      header_->GoTo(HeaderRecNo()) && WaitsForEntry(*header_)) {
    entriesOfChain_.push_back(HeaderRecNo());
  }
}

bool MoviformLogic::FulfilPending(bool dueDates, std::string* notice) {
  const ConversionWrites noted(st_.sourceRecno);
  if (!FulfilAndCount(notice)) return false;
  if (dueDates) {
    // An invoice held by another workstation's agenda past the wait goes on
    // without its due dates, which F8 on it makes later.
    if (FinishingDueDates(notice)) {
      *notice = notice->empty() ? std::string(kLeftWithoutDueDates) : *notice + "\r\r" + kLeftWithoutDueDates;
    }
  }
  if (noted.Failed()) {
    // Completed in part, the chain is left as a final save leaves it
    // then: whole, it is undone once the program has ended.
    UnlockAll();
    shell::WARNING(kConversionNoteFailed);
    Close();
    return false;
  }
  return true;
}

bool MoviformLogic::StandOnOwnRows(const std::string& notice) {
  // The form stands on the new document as a save between would open it
  // again: its own rows, and itself the document its next save stores.
  st_.ARIGHE.clear();
  st_.AEVASIONI.clear();
  unitsOpen_.clear();
  ChainRows();
  const bool held = LoadRows();
  if (ui_.refreshGrid) ui_.refreshGrid();
  if (!held) shell::WARNING("Alcuni dati sono utilizzati da un altro utente.");
  if (!notice.empty()) shell::WARNING(notice);
  return held;
}

std::string MoviformLogic::HoldCreditedDues() {
  if (st_.CTIPODOC != "N" || creditedDues_) return {};
  auto dues = std::make_unique<duedates::SettlementHold>();
  if (const std::string kept = HoldGroupInvoiceDues(st_.CIDENTIPROT, CausaleSide(st_.CCAUS), *dues); !kept.empty()) {
    const std::string text = kept + ":\rLa nota di credito non è stata salvata: salvarla di nuovo più tardi.";
    reasonShown_ = true;
    shell::WARNING(text);
    return text;
  }
  creditedDues_ = std::move(dues);
  return {};
}

std::string MoviformLogic::Finish() {
  // Held before anything of the final save is written or noted.
  if (std::string refused = HoldCreditedDues(); !refused.empty()) {
    ENDISBOTTOM(0);
    return refused;
  }
  std::string notice;
  // A conversion keeps its note, write by write, until the last write of its
  // final save: cut short anywhere, it is undone whole.
  const ConversionWrites noted(st_.sourceRecno);
  // The boxes of the final save wait for the form's locks to be released:
  // no clerk's answer holds a document another workstation waits for.
  rt::HeldBoxes boxes;
  if (!FulfilAndCount(&notice)) {
    creditedDues_.reset();
    ENDISBOTTOM(0);
    return {};
  }
  // The entry form's opening once the document is let go; -1 none.
  const int entryOpening = EntryAfterSave(&notice);
  const bool dueDatesLeft = FinishingDueDates(&notice);
  // A credit note lowers what the invoices of its group still owe: they are
  // settled by what covers them now, inside the conversion, the invoices the
  // form holds on its own header.
  if (st_.CTIPODOC == "N") {
    MOVIDOC& h = *header_;
    h.GoTo(HeaderRecNo());
    SettleGroupInvoices(h.IDENTIPROT(), CausaleSide(st_.CCAUS), shell::DEMODAY(), &h);
  }
  // The conversion is done, with those made before it in this form: their
  // notes go while the form still holds its documents, so that no repair
  // ever takes them for abandoned work.
  if (noted.Noting() && !noted.Failed()) RemoveConversionChain(st_.sourceRecno);
  DropEditNote();
  UnlockAll();
  creditedDues_.reset();
  boxes.Release();
  if (!notice.empty()) shell::WARNING(notice);
  // The entries of the documents the chain completed on the way first, as
  // each would have come at its own save, then this document's. The entry
  // form opens on a header this form no longer holds: it keeps the entry
  // for itself, never read-only for this very clerk.
  std::deque<EntryInTurn> entries;
  for (const uint32_t recno : std::exchange(entriesOfChain_, {})) {
    // Completed on the way and then finished here, it is proposed once, as this document.
    if (recno != HeaderRecNo() || entryOpening < 0 || !ui_.journalEntry) entries.push_back({recno, -1, {}, {}});
  }
  if (entryOpening >= 0 && ui_.journalEntry) entries.push_back({HeaderRecNo(), entryOpening, st_.AIVE, {}});
  ProposeInTurn({ui_.journalEntry, ui_.afterJournalEntry, ui_.processEvents}, header_->Folder(), std::move(entries));
  if (noted.Failed()) {
    // A conversion of a program still running is never undone: this one is
    // once the program has ended.
    shell::WARNING(kConversionNoteFailed);
  }
  if (ui_.refreshOpener) ui_.refreshOpener(HeaderRecNo());
  if (dueDatesLeft) {
    KeepOpenForDueDates();
    return {};
  }
  Close();
  return {};
}

std::string MoviformLogic::KeepWhole() {
  saving_ = true;
  std::string refused = Finish();
  saving_ = false;
  return refused;
}

void MoviformLogic::ProposeChainEntries() {
  std::deque<EntryInTurn> entries;
  for (const uint32_t recno : std::exchange(entriesOfChain_, {})) entries.push_back({recno, -1, {}, {}});
  ProposeInTurn({ui_.journalEntry, ui_.afterJournalEntry, ui_.processEvents}, header_->Folder(), std::move(entries));
}

bool MoviformLogic::ConversionDocument() const {
  return st_.Stored() && st_.record != st_.sourceRecno && ConversionNoted(st_.sourceRecno);
}

bool MoviformLogic::IssuedConversionPending() const {
  return (st_.stage == FormStage::kIssuedConversion || st_.stage == FormStage::kIssuedCompleted) &&
         ConversionDocument();
}

std::string MoviformLogic::ConversionRefusal() {
  // A credit note takes back no more than its invoice sold, its rows still
  // its invoice's or taken as its own by a print before its final save.
  const bool ofInvoice = conversionStart_ && conversionStart_->CTIPODOC == "F" && conversionStart_->CCLASSE == "B";
  const bool rowsTaken = ofInvoice && st_.CTIPODOC == "N" && CompletionPending();
  if (!(st_.LDADIVERSI() && !st_.returnSource.empty()) && !rowsTaken) return {};
  return CreditNoteExcess(st_.sourceRecno, HeaderRecNo(), st_.ARIGHE);
}

bool MoviformLogic::CompletionPending() const {
  return (st_.stage == FormStage::kInvoicing || st_.stage == FormStage::kIssuedConversion) && ConversionDocument();
}

std::string MoviformLogic::PrintedDayRefusal(bool firstPass, bool finishing, std::optional<rt::Date>* registered) {
  registered->reset();
  const std::string& kind = st_.CTIPODOC;
  if ((kind != "F" && kind != "N" && kind != "P") || !shell::Glob().settings.autoC) return {};
  // A stored document is proposed an entry by a save that finishes it, and
  // only while it has none.
  if (!firstPass && (!finishing || HeaderRecNo() == 0 || !header_->GoTo(HeaderRecNo()) ||
                     !rt::AllTrim(header_->PNOTA()).empty() || st_.ctl.CIMPORTO <= 0)) {
    return {};
  }
  const std::string year = duedates::YearOfFolder(header_->Folder());
  const std::optional<rt::Date> agreed =
      accounts::DocumentEntryDate(st_.CCAUS, header_->Folder(), std::atoi(year.c_str()), st_.ctl.CDATAPROT);
  if (!agreed) {
    reasonShown_ = true;
    return kNotSavedOnPrintedDay;
  }
  if (*agreed != st_.ctl.CDATAPROT) *registered = *agreed;
  return {};
}

int MoviformLogic::EntryAfterSave(std::string* notice) {
  MOVIDOC& h = *header_;
  h.GoTo(HeaderRecNo());
  const std::string& kind = st_.CTIPODOC;
  const bool automatic = shell::Glob().settings.autoC;
  if (kind != "F" && kind != "N" && kind != "P") return -1;
  if (rt::AllTrim(h.PNOTA()).empty()) return automatic && h.IMPORTO() > 0 ? kEntryNew : -1;
  if (entryPrinted_ || !EntryPrintedOn(h).IsEmpty()) return -1;
  if (storedFigures_ && !SameEntryFigures(*storedFigures_, EntryFiguresOf(h))) {
    // The entry follows the document when it still holds what the
    // proposal gave it (its debit total is the document's former total):
    // proposed again with the new figures, its saving replaces the lines.
    // An entry changed by hand, or no proposal, is left to the clerk.
    const double before = rt::Round(std::fabs(openedTotal_), 2);
    const std::optional<double> held = EntryDebitTotal(h);
    const double now = std::fabs(InvoiceTotalOf(h));
    if (automatic && held && rt::Round(*held - before, 2) == 0 && now > 0) return kEntryFollowing;
    const std::string told = EntryKeptNotice(h, held, now);
    *notice = notice->empty() ? told : *notice + "\r\r" + told;
    return -1;
  }
  return automatic && h.IMPORTO() > 0 && st_.LMODIFICABILE() ? kEntryStored : -1;
}

bool MoviformLogic::AgendaEmpty() {
  duedates::TODO todo({}, true, true);
  if (!todo.IsOpen()) return false;
  todo.GoTop();
  return todo.Eof();
}

duedates::InscadArgs MoviformLogic::DueDatesArgs(bool message) const {
  const MOVIDOC& h = *header_;
  duedates::InscadArgs a;
  a.subject = rt::RTrim(h.NOME());
  a.paymentCode = rt::AllTrim(h.COD_PAG());
  a.protocol = h.NUMPROT();
  a.number = h.NUMDOC();
  a.date = h.DATADOC();
  const DueAmounts due = DueAmountsOf(h, RateGroups(h.CAUSALE(), h.NUMPROT(), StoredDecimals(h)));
  a.taxable = due.taxable;
  a.vat = due.vat;
  const std::string causale = h.CAUSALE();
  a.causale = "P" + rt::SubStr(causale, 2, 2);
  const char side = CausaleSide(causale), kind = CausaleKind(causale);
  a.payable = (side == 'A' && kind == 'F') || (side == 'V' && kind == 'N');
  a.postToJournal = shell::Glob().settings.autoC;
  a.message = message;
  a.write = true;
  a.credited = CreditedDue(h);
  a.formerly = duesFormerly_;
  return a;
}

std::string MoviformLogic::DUPDOC(std::string_view number, std::string_view causale, std::string_view name) {
  if (rt::AllTrim(number).empty()) return {};
  const std::string side = rt::SubStr(causale, 2, 1);
  const std::string kind = rt::SubStr(causale, 3, 1);
  std::string n = side == "V" ? rt::AllTrim(PreparedNumber(number, side)) : rt::RTrim(number);
  const std::string shown = rt::AllTrim(n);
  // A public body's number typed with its section ("1-P") is number 1 of
  // that section: the order reads the digits alone.
  const std::string typedSection = SectionTyped(side, kind, shown);
  if (!typedSection.empty()) n = shown.substr(0, shown.size() - 1 - typedSection.size());
  n = rt::PadL(rt::AllTrim(n), kDocNumberWidth);
  MOVIDOC& h = *header_;
  const data::SavedPosition saved = data::RIPOSERV(h);
  // Numbers of another section ("1-P" of the public administration beside
  // "1") are other numbers, though the order reads them alike.
  std::string section = (kind == "F" || kind == "N") && st_.ACONDIZ.fatel == 2 ? "P" : "";
  // A residual order is made with its parent's number, party and dates (the
  // parent closed by the fulfilment): it repeats no number of its own, so
  // its parents are not held against it.
  struct Stored {
    rt::Date dataprot, datadoc;
    std::string nome;
  };
  std::optional<Stored> self;
  if (HeaderRecNo() != 0 && h.GoTo(HeaderRecNo())) {
    section = rt::AllTrim(h.SEZ());
    self = Stored{h.DATAPROT(), h.DATADOC(), rt::RTrim(h.NOME())};
  }
  if (!typedSection.empty()) section = typedSection;
  const auto parentOfSelf = [&h, &self, &kind] {
    return kind == "O" && self && rt::AllTrim(h.STATO()) == kStateDone && h.DATAPROT() == self->dataprot &&
           h.DATADOC() == self->datadoc && rt::RTrim(h.NOME()) == self->nome;
  };
  h.ClearFilter();
  h.SetOrder("NUMDOC");
  h.OrderScope(db::DbServer::kTop, db::Value(n));
  h.OrderScope(db::DbServer::kBottom, db::Value(n));
  std::string lines;
  const std::string subject = rt::RTrim(name);
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    // The document itself is never its own duplicate; a new one is not
    // stored yet, whatever record the table stood on.
    if (HeaderRecNo() != 0 && h.RecNo() == HeaderRecNo()) continue;
    const bool same = h.CAUSALE() == causale;
    // A counter gives one series of numbers to every causale it numbers (a
    // sales DDT's and a transfer's): a number of the series is held once.
    if (!(same || SharesNumbering(h.CAUSALE(), causale)) || rt::AllTrim(h.SEZ()) != section) continue;
    if (parentOfSelf()) continue;
    bool dup = false;
    if (!same || (kind != "O" && DocNumberCounter(causale, 0))) {
      dup = true;
    } else if (kind == "O") {
      dup = side != "V" || rt::RTrim(h.NOME()) == rt::RTrim(st_.ctl.CCBNOME);
    } else if (side == "V") {
      dup = true;
    } else if (side == "A") {
      dup = rt::RTrim(h.NOME()) == subject;
    }
    if (!dup) continue;
    std::string kindText = rt::RTrim(h.DCAUSAL());
    if (kindText.empty()) kindText = KindName(std::string(1, CausaleKind(h.CAUSALE())));
    lines += "\r- " + rt::RTrim(h.NOME()) + " " + kindText + " del " + rt::DTOC(h.DATADOC());
  }
  data::RIPOSERV(h, saved);
  Events();
  if (lines.empty()) return {};
  return "Documenti già registrati col n° " + shown + " :" + lines;
}

int MoviformLogic::FATDIFFE(MOVIDOC& h, const std::string& causale, const std::string& group, const rt::Date& date) {
  if (CausaleKind(causale) == 'N') return 4;
  if (rt::AllTrim(group).empty()) return 1;
  int result = 1;
  const data::SavedPosition saved = data::RIPOSERV(h);
  h.ClearFilter();
  h.SetOrder("IDENTIPROT");
  h.OrderScope(db::DbServer::kTop, db::Value(group));
  h.OrderScope(db::DbServer::kBottom, db::Value(group));
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    const char k = CausaleKind(h.CAUSALE());
    if (k == 'O' || k == 'F') continue;
    result = 15;
    const rt::Date d = h.DATADOC();
    if (d.Year() < date.Year() || (d.Year() == date.Year() && d.Month() < date.Month())) {
      result = 16;
      break;
    }
  }
  data::RIPOSERV(h, saved);
  return result;
}

bool MoviformLogic::FirmHasSites() {
  for (const std::string& name : registry::BOXANAGRAFICA(registry::PickerMode::kSites)) {
    if (!rt::AllTrim(name).empty()) return true;
  }
  return false;
}

}  // namespace documents::form
