// Leaving the form without saving: every row change since the opening or
// the last save is undone from the row snapshot, with the stock, the
// extension records and, when orders or movements were being turned into
// this document, its header, its number and the sources' state; a received
// invoice imported and not saved since goes whole, attachment included.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/modqp.h"
#include "platform/rt/text.h"
#include "plant/tcode.h"
#include "pricing/sconto.h"
#include "records/extrig.h"

namespace documents::form {
namespace {

constexpr char kLeaveInvoicing[] = "Confermi l'abbandono della fatturazione del DDT ?";
constexpr char kMakePendingDueDates[] =
    "Le scadenze della fattura non sono ancora state create.\rCrearle ora ?";

// A conversion given back in part: its notes (`sources`, those of the
// chain not given back yet) stay for the repair, marked as let go of, so
// that the next opening of a document on any workstation undoes the rest
// before anyone works on what this one left half given back.
void TellGiveBackUnfinished(const std::string& failure, const std::vector<uint32_t>& sources) {
  for (const uint32_t source : sources) NoteGiveBackLeft(source);
  shell::WARNING("L'abbandono della conversione non è stato completato (" + failure +
                 "): il documento sarà riportato com'era alla prossima apertura di un documento.");
}

}  // namespace

void MoviformLogic::ABBANDONA() {
  // A save pass lets window events run: an Esc typed right after F5, or the
  // window's close, must not undo the document the pass is storing.
  if (closed_ || saving_) return;
  // An invoice stored without its due dates (the agenda held elsewhere past
  // the wait) would be left with none, and nothing would ask for them again.
  if (st_.stage == FormStage::kDueDatesPending) {
    if (shell::CONFERMA(kMakePendingDueDates)) {
      // F5's road: made, the form closes; held again, it stays as it was.
      SaveByKey();
      return;
    }
    shell::WARNING(kLeftWithoutDueDates);
  }
  // Printed here, it has left the firm (its PDF, its e-invoice file): it is
  // never given back, whichever way the form is left. It ends as F5 ends
  // it; a refusal is told and the form stays open for the clerk to correct
  // it or to try again once another workstation lets go.
  if (IssuedConversionPending()) {
    SaveKey();
    return;
  }
  const int level = st_.look.buttonLevel;
  ENDISBOTTOM(3);
  const bool converting = st_.Converting();
  // A chain of conversions made in this form ends as its last one does: kept
  // with it, or given back with it, the latest first, down to a step whose
  // document was printed, which stays.
  const LeftChain left = ChainBeingLeft();
  // A conversion always starts editable (its new document its own): on a
  // form that may change nothing, or a new document, nothing is pending.
  if (!converting && (!st_.LMODIFICABILE() || !st_.Stored())) {
    // A conversion that had nothing to fulfil (a DDT into its invoice) is
    // done: leaving its new document keeps it whole, as F5 keeps it (its due
    // dates made, its chain's entries proposed).
    if (CompletionPending()) {
      KeepWhole();
      return;
    }
    RemoveConversionChain(st_.sourceRecno);
    DropEditNote();
    LetGo(true);
    return;
  }
  auto stayOpen = [&] { ENDISBOTTOM(level == 3 ? 0 : level); };
  // A DDT turned into its invoice, the invoice stored by the conversion and
  // never saved since: it holds nothing its save makes (due dates, entry).
  // Left, it is given back whole with the chain that made it, rows typed
  // since included, after the clerk's Yes, as a conversion that fulfils its
  // sources is.
  if (!converting && CompletionPending()) {
    if (!shell::CONFERMA(kLeaveInvoicing) || !LeaveGivingBack(left)) return stayOpen();
    return;
  }
  if (st_.LDAORDINE() && !shell::CONFERMA("Confermi l'abbandono della evasione ordine ?")) return stayOpen();
  if (st_.LDADIVERSI() && !shell::CONFERMA("Confermi l'abbandono della chiusura movimento ?"))
    return stayOpen();
  // The restore list: each entry carries its own line's stock mark, so that
  // rows with different marks are restored each at its own site.
  std::vector<ChangeEntry> restore;
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state <= 0 || !(r.tipo == "C" || r.tipo == "B" || r.noV.empty())) continue;
    ChangeEntry c;
    c.row = r.recno;
    c.qty = r.qtyOpen;
    c.price = r.priceOpen;
    c.discount = r.discOpen;
    c.op = kOpAbandon;
    if (lines_->GoTo(r.recno)) c.mark = rt::AllTrim(lines_->M());
    restore.push_back(c);
  }
  if (importPending_) {
    if (!shell::CONFERMA("La fattura importata non è stata salvata.\rAbbandonandola il documento, le sue righe e "
                         "il file allegato saranno eliminati: confermi ?"))
      return stayOpen();
  } else if ((!restore.empty() || !unitsOpen_.empty()) &&
             !shell::CONFERMA("Il documento è stato modificato.\rSei sicuro di abbandonare le modifiche ?")) {
    return stayOpen();
  }
  // A conversion gives back what its note says it wrote and nothing more,
  // as the repair of one a stopped program left does: its new document
  // with the numbers it took, every field of its sources, the rows typed
  // since with their stock and charges.
  if (converting) {
    if (!LeaveGivingBack(left)) stayOpen();
    return;
  }
  // Every record the undo writes is locked before anything changes, the
  // job order's among them: each changed row takes back from it what its
  // edits charged, to its opening quantity and net amount.
  EXTRIG ext;
  std::optional<plant::TCODE> lots;  // opened when a removed row took lot codes
  plant::JobBooking job(&st_.toldGoneJobs);
  std::map<uint32_t, std::vector<plant::JobCharge>> charges;
  bool locked = true;
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 0 && !unitsOpen_.contains(r.recno)) continue;
    if (!RowLineLocked(r.recno)) {
      locked = false;
      break;
    }
    if (r.state > 1) {
      const double qty = r.qtyOpen - r.qtyNow;
      const double netOpen = JobNet(r.priceOpen, r.discOpen);
      const double netNow = JobNet(r.priceNow, r.discNow);
      const double value = r.qtyOpen * netOpen - r.qtyNow * netNow;
      if (std::optional<plant::JobCharge> c = JobChargeOf(r, qty, value)) {
        // The line goes back to what it counted as produced when opened (a
        // row typed since, to nothing), whatever the tree says by now.
        c->madeBack = r.state == 2 ? std::optional<double>(0) : r.madeOpen;
        std::vector<plant::JobCharge>& undo = charges[r.recno];
        if (c->side == "I" && c->kind == "C" && c->made && qty != 0 && r.qtyNow != 0 && netOpen != netNow) {
          // A load whose quantity and value both changed returned part of
          // it at the value it has now: its value goes back first, at the
          // quantity it has now, then its quantity at the opening value.
          plant::JobCharge repriced = *c;
          repriced.qty = 0;
          repriced.cost = r.qtyNow * (netOpen - netNow);
          undo.push_back(repriced);
          c->cost = qty * netOpen;
        }
        undo.push_back(*c);
        for (const plant::JobCharge& u : undo) locked = locked && ReserveJobCharge(job, u);
        if (!locked) break;
      }
    }
    if ((r.state == 2 || r.state == 3) && r.ext != 0 && !data::LOCKRR(ext, 2, r.ext)) {
      shell::WARNING(data::InUseMessage("Una descrizione estesa è utilizzata da un altro operatore,\rle modifiche non "
                                        "possono essere abbandonate.",
                                        ext, r.ext));
      locked = false;
      break;
    }
    if (const auto removed = removedLots_.find(r.recno); r.state == 3 && removed != removedLots_.end()) {
      if (!lots) lots.emplace();
      for (const uint32_t lot : removed->second) {
        if (!lots->IsOpen() || !data::LOCKRR(*lots, 2, lot)) {
          shell::WARNING(data::InUseMessage("I codici di lotto di una voce sono utilizzati da un altro operatore,\rle "
                                            "modifiche non possono essere abbandonate.",
                                            *lots, lot));
          locked = false;
          break;
        }
      }
      if (!locked) break;
    }
  }
  if (!locked) {
    data::UNLOCKR(ext);
    if (lots) data::UNLOCKR(*lots);
    return stayOpen();
  }
  // The undo is noted as the changes it takes back were: in the note of the
  // stored document's changes, marked abandoning (or its chain's note),
  // whose repair takes back the abandon's writes and then the changes. A
  // program stopped in the middle of the abandon thus leaves the document
  // and its stock as before the changes, never a row standing whose stock
  // was given back nor anything given back twice.
  const uint32_t note = ChangesNote();
  const bool ownNote = note != 0 && note != st_.sourceRecno;
  // A note that cannot take the mark would not take the abandon's writes
  // either: the undo does not begin, and the clerk can try again.
  if (ownNote && !NoteAbandoning(note)) {
    data::UNLOCKR(ext);
    if (lots) data::UNLOCKR(*lots);
    shell::WARNING("L'abbandono delle modifiche non può iniziare: la sua nota non può essere scritta (disco pieno o "
                   "cartella dei dati non raggiungibile).\rIl documento resta aperto con le modifiche: riprovare.");
    return stayOpen();
  }
  const ConversionWrites noted(note);
  lines_->SuspendNotification();
  // Rows typed, removed or repriced while a conversion was pending moved
  // their stock then, as any row change does: they give it back too.
  if (st_.CTIPODOC != "_" && !restore.empty() && !Stock(restore)) {
    lines_->ResetNotification();
    data::UNLOCKR(ext);
    if (lots) data::UNLOCKR(*lots);
    if (ownNote) NoteAbandoning(note, false);
    return stayOpen();
  }
  // A write the engine refuses (the disk full, the data folder out of
  // reach) leaves the abandon unfinished although its note took every
  // announcement: a record on disk whose index could not follow stays
  // pending, and every later move of its table is refused with it. The
  // note then stays, marked, for the next start to undo the changes whole,
  // never a row left standing as typed whose stock went back.
  bool written = true;
  const auto wrote = [&written](bool ok) { written = written && ok; return ok; };
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 0 && !unitsOpen_.contains(r.recno)) continue;
    if (!lines_->GoTo(r.recno)) {
      written = false;
      continue;
    }
    if (const auto c = charges.find(r.recno); c != charges.end()) {
      for (const plant::JobCharge& u : c->second) {
        if (const std::optional<double> made = job.MadeAfter(u)) lines_->QTAPROD(*made);
        wrote(BookJobCharge(job, u));
      }
    }
    if (r.state == 2) {
      wrote(lines_->Delete());
      if (r.ext != 0 && ext.GoTo(r.ext)) wrote(ext.Delete() && ext.Commit());
    } else if (r.state == 3) {
      wrote(lines_->Recall());
      if (r.ext != 0 && ext.GoTo(r.ext)) wrote(ext.Recall() && ext.Commit());
      if (const auto removed = removedLots_.find(r.recno); lots && removed != removedLots_.end()) {
        for (const uint32_t lot : removed->second) {
          if (lots->GoTo(lot)) wrote(lots->Recall() && lots->Commit());
        }
      }
    }
    if (r.state > 2) {
      lines_->DESCRIZ(r.descr);
      lines_->QTA(r.qtyOpen);
      lines_->LISTUFF(r.priceOpen);
      lines_->SCONTO(r.discOpen);
      if (const auto cost = costs_.find(r.recno); cost != costs_.end()) {
        lines_->COSTO_C(cost->second[0]);
        lines_->COSTO_S(cost->second[1]);
        lines_->COSTO_V(cost->second[2]);
      } else if (st_.NCASCA < 2 && st_.CLATO != "V") {
        lines_->COSTO_C(r.priceOpen * (100 - pricing::SCONTO2N(r.discOpen)) / 100);
      }
    }
    // A row switched to its item's other unit goes back to the unit it was
    // opened in, with the figures it had in it: its stock moved back above
    // in the unit it stood in.
    if (const auto unit = unitsOpen_.find(r.recno); unit != unitsOpen_.end() && r.state != 1 && r.state != 2) {
      const UnitAtOpening& u = unit->second;
      lines_->UNITA(u.unit);
      lines_->LU2(u.lu2);
      lines_->UC(u.uc);
      lines_->QTA(u.qty);
      lines_->LISTUFF(u.price);
      if (u.made) {
        lines_->QTAPROD(*u.made);
      } else if (const std::optional<double> made = lines_->QTAPROD(); made && r.qtyOpen != 0) {
        lines_->QTAPROD(*made * u.qty / r.qtyOpen);
      }
      if (costs_.find(r.recno) == costs_.end() && st_.NCASCA < 2 && st_.CLATO != "V") {
        lines_->COSTO_C(u.price * (100 - pricing::SCONTO2N(r.discOpen)) / 100);
      }
    }
    wrote(lines_->Commit());
  }
  data::UNLOCKR(ext);
  if (lots) data::UNLOCKR(*lots);
  // A new document left before it held a row goes, then its numbers, its
  // protocol among them, as a conversion's new document does: a number
  // given back under the header would be passed over as still held.
  const bool emptyNew = st_.CreatedHere() && std::all_of(st_.ARIGHE.begin(), st_.ARIGHE.end(), [](const RowEntry& r) {
    return r.state == 1 || r.state == 2;
  });
  lines_->ResetNotification();
  ResumeHeader();
  if (ui_.refreshOpener) ui_.refreshOpener(HeaderRecNo());
  if (emptyNew && header_->GoTo(HeaderRecNo()) && data::LOCKRR(*header_, 2, HeaderRecNo())) {
    if (wrote(header_->Delete() && header_->Commit())) GiveHeaderNumbersBack(*header_, st_.CCAUS, st_.ACONDIZ.fatel);
  }
  if (importPending_) DropPendingImport();
  // Undone whole: nothing is left to undo at an opening. A restore the note
  // could not take was refused: the note stays, and the next start of the
  // program undoes the conversion, or the changes, whole.
  // The documents a chain completed on the way stay, as their saves left
  // them: their entries are proposed once the form lets them go.
  const bool chainKept = !noted.Failed() && written;
  if (chainKept) {
    RemoveConversionChain(st_.sourceRecno);
    DropEditNote();
  } else if (note == 0) {
    shell::WARNING("L'abbandono delle modifiche non è stato completato: il documento potrebbe non essere tornato "
                   "com'era all'ultimo salvataggio.");
  } else if (ownNote) {
    shell::WARNING("L'abbandono delle modifiche non è stato completato: il documento sarà riportato com'era "
                   "all'ultimo salvataggio al prossimo avvio del programma.");
  } else {
    shell::WARNING("L'abbandono della conversione non è stato completato: il documento sarà riportato com'era "
                   "al prossimo avvio del programma.");
  }
  LetGo(chainKept);
}

MoviformLogic::LeftChain MoviformLogic::ChainBeingLeft() const {
  LeftChain chain;
  chain.back = EarlierConversions(st_.sourceRecno);
  const auto printed = std::find_if(chain.back.begin(), chain.back.end(), [](uint32_t source) {
    const std::optional<ConversionNote> n = ConversionNoteOf(source);
    return n && n->printed != 0;
  });
  if (printed == chain.back.end()) return chain;
  chain.kept = *printed;
  chain.back.erase(printed, chain.back.end());
  return chain;
}

bool MoviformLogic::EndLeftChain(const LeftChain& chain) {
  std::string failure;
  lines_->SuspendNotification();
  auto at = chain.back.begin();
  for (; at != chain.back.end(); ++at) {
    failure = form::GiveConversionBack(*at, *header_, *lines_);
    if (!failure.empty()) break;
  }
  lines_->ResetNotification();
  if (!failure.empty()) TellGiveBackUnfinished(failure, {at, chain.back.end()});
  if (!failure.empty()) return false;
  if (chain.kept != 0) RemoveConversionChain(chain.kept);
  return true;
}

bool MoviformLogic::LeaveGivingBack(const LeftChain& chain) {
  std::vector<uint32_t> held{st_.sourceRecno};
  held.insert(held.end(), chain.back.begin(), chain.back.end());
  if (const std::string refused = HoldConversionsBack(held, *header_, *lines_); !refused.empty()) {
    shell::WARNING("L'abbandono non è stato eseguito (" + refused +
                   "): nulla è stato modificato, il documento resta aperto.");
    return false;
  }
  const uint32_t source = st_.sourceRecno;
  // Given back whole, the documents that stand (the kept part, a source
  // whose change its own save kept) have their entries proposed; a given
  // back document is gone, and proposes none.
  const bool given = GiveConversionBack(chain.back) && EndLeftChain(chain);
  if (ui_.refreshOpener) ui_.refreshOpener(source);
  LetGo(given);
  return true;
}

bool MoviformLogic::GiveConversionBack(const std::vector<uint32_t>& earlier) {
  const uint32_t source = st_.sourceRecno;
  lines_->SuspendNotification();
  const std::string failure = form::GiveConversionBack(source, *header_, *lines_);
  lines_->ResetNotification();
  if (conversionStart_ && HeaderRecNo() == st_.sourceRecno) st_ = *conversionStart_;
  conversionStart_.reset();
  if (failure.empty()) return true;
  std::vector<uint32_t> left{source};
  left.insert(left.end(), earlier.begin(), earlier.end());
  TellGiveBackUnfinished(failure, left);
  return false;
}

uint32_t MoviformLogic::ChangesNote() {
  // A pending conversion notes every write as its own.
  if (ConversionNoted(st_.sourceRecno)) return st_.sourceRecno;
  if (!st_.Stored() || !st_.LMODIFICABILE()) return 0;
  if (!editNoteAsked_) {
    editNoteAsked_ = true;
    // A note a stopped program left on this document, not undone yet, stays
    // its own. One created here with no row saved yet goes whole at a kill,
    // as at its Esc.
    editNote_ = !ConversionNoted(HeaderRecNo()) &&
                WriteEditNote(HeaderRecNo(), st_.CCAUS, st_.ACONDIZ.fatel,
                              st_.CreatedHere() && st_.ARIGHE.empty() ? "created" : "");
  }
  return editNote_ ? HeaderRecNo() : 0;
}

void MoviformLogic::DropEditNote() {
  if (editNote_) RemoveConversionNote(HeaderRecNo());
  editNote_ = editNoteAsked_ = false;
}

}  // namespace documents::form
