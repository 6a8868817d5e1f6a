// The due dates of a document that is deleted: they go with it from every
// year's agenda, or they keep it.
//
// Contract:
// - A document's due dates are the records of its protocol key (N_PROT),
//   number (NDOC, in the form its due dates carry it) and document date in
//   the agenda of `year` and each later year with a folder: the copies the
//   year's creation made included (due_copies.h).
// - Refusal: why the document cannot go while its due dates stand ("" when
//   it can), naming the due date: one in the hands of the bank (a live
//   presentation, LiveFlowOf, of any of its copies), which is to be
//   recalled first, or one settled for an amount (by a payment), whose
//   payment is to be deleted first. A due date a credit note took whole is
//   no payment's and goes with the others.
// - Lock: every record, copies included, is locked (5 s each) and Refusal is
//   asked again under the locks (a flow or a payment may have taken one since
//   the clerk was asked). "" when every record is held and none refuses; else
//   what to tell, and no lock is kept. Nothing is written.
// - Remove: deletes every locked record; "" or what could not be deleted
//   (named for the clerk to delete by hand). The locks go with the object or
//   with Release.
// - DocumentDueHold holds every record of a document's due dates, copies
//   included, for as long as it lives (or until Release): what another
//   workstation wrote meanwhile is held too, the walk ending when no record
//   is left. All or none: a record another workstation keeps past the wait
//   (5 s each) is named and no lock is kept. The followers of a new number
//   or date write through its tables (TableOf), so that no other
//   workstation reads or writes a due date between the document's header
//   and its due dates. Made with `anyNumber`, it holds the due dates of the
//   protocol and date whatever number they carry, as the reconciliation of
//   a document's due dates reads them (SettlePaidDueDates).
// - SettlementHold holds, before a road that writes money (a payment taken
//   or deleted, a refund deleted) writes anything, the due dates of every
//   document the road settles again, in every year, and lets this process's
//   writes reach them through its holds (HeldDueDates) until it ends: one
//   another workstation keeps (the agenda's deletion question, its editor)
//   refuses the road instead of being left behind by it. A record this
//   process holds already (HeldDueDates) counts as held: a road nested in
//   another (the agenda's settlement writing its payment) is never refused
//   by the outer road's hold.
// - HoldDueDate is the agenda's form of it: the caller holds the due date
//   `todo` stands on under its own lock, and it is written through `todo`
//   until the hold ends; the due dates of its document are held in every
//   year from the earliest one holding any of them (its copies included),
//   those of a due date of no document being its copies.
#ifndef ZUBO_DUEDATES_CORE_DOCUMENT_DUES_H_
#define ZUBO_DUEDATES_CORE_DOCUMENT_DUES_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duedates/core/at_bank.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/todo.h"

namespace duedates {

// The due dates of a document stored without a date (`undated`: its
// protocol, its number as its due dates carry it, no date), found as
// InstalmentsOf finds them in `year`'s agenda and the later ones', copies
// included, take the date `date` the document is given now, so that they
// are its own again. "" when all did, else which did not (held by another
// workstation, or not written).
std::string DateUndatedDocumentDues(const DueDocumentKey& undated, const rt::Date& date, const std::string& year);

// The due dates of `document` (found as InstalmentsOf finds them in `year`'s
// agenda and the later ones', copies included) take `number` (NDOC, in the
// form DueDateNumber gives it) once the document is renumbered, so that they
// stay its own and never name the number it gave up. They are written
// through `held`, which holds them (and any found since) until its end. ""
// when all did, else which did not.
class DocumentDueHold;
std::string RenumberDocumentDues(const DueDocumentKey& document, const std::string& number, const std::string& year,
                                 DocumentDueHold& held);

// The days of a document's payment plan, instalment by instalment, for a
// date the document is given.
using PlanDays = std::function<std::vector<rt::Date>(const rt::Date& date)>;

// The due dates of `document` (found as InstalmentsOf finds them in `year`'s
// agenda and the later ones', copies included) take `date`, the date the
// document is given now in place of `document.date`, so that they stay its
// own. Each instalment follows by its own plan: the plan (`planDays`) of the
// date it is read against (the one it kept, TODO::PlanDate, else the
// document's former date). One that is open and not at the bank, standing on
// a day of its plan, moves with its copies to that instalment's day of the
// plan for the new date and is read against the new date from then on: the
// invoice printed again states the plan's days of its date, and the agenda
// asks on those. A plan one of whose days would move into another calendar
// year moves none of its instalments (an agenda is a year's), so no half of
// a plan is moved. A settled one, one at the bank, a day set by hand and one
// of a plan that does not move keep their days and the date whose plan they
// are read against, so that an instalment of the plan stays one, however
// many corrections come; what each asks never changes. They are written
// through `held`, which holds them (and any found since) until its end. ""
// when all did, else which did not (held by another workstation, or not
// written).
std::string RedateDocumentDues(const DueDocumentKey& document, const rt::Date& date, const PlanDays& planDays,
                               const std::string& year, DocumentDueHold& held);

// The first due date of `document` (found as InstalmentsOf finds them)
// presented to the bank and not yet back, named with its flow; "" when none.
std::string DocumentDueAtTheBank(const DueDocumentKey& document, const std::string& year);

class DocumentDueHold {
 public:
  // `ownHoldsCount`: a record this process holds already (HeldDueDates)
  // counts as held without being locked again (the settlement's holds).
  DocumentDueHold(DueDocumentKey document, std::string year, bool anyNumber = false, bool ownHoldsCount = false);
  ~DocumentDueHold();
  DocumentDueHold(const DocumentDueHold&) = delete;
  DocumentDueHold& operator=(const DocumentDueHold&) = delete;

  // Every record held: nullopt; else the one another workstation keeps
  // past `seconds` (none is then held).
  std::optional<DueRecord> Lock(unsigned seconds = 5);
  // The words naming `kept`, a due date another workstation keeps ("La
  // scadenza del 20/01/2025 (€ 30,50) del documento, nell'agenda dell'anno
  // 2025, è utilizzata da un altro operatore", its holder named when known).
  static std::string KeptText(const DueRecord& kept);
  const std::vector<DueRecord>& Held() const { return locked_; }
  std::vector<DueRecord> Records() const;
  TODO& TableOf(const std::string& year);
  void Release();

 private:
  DueDocumentKey document_;
  std::string year_;
  bool anyNumber_;
  bool ownHoldsCount_;
  std::vector<std::pair<std::string, std::unique_ptr<TODO>>> tables_;
  std::vector<DueRecord> locked_;
};

class SettlementHold {
 public:
  SettlementHold() = default;
  ~SettlementHold();
  SettlementHold(const SettlementHold&) = delete;
  SettlementHold& operator=(const SettlementHold&) = delete;

  // Holds the due dates of the document of `protocol` (NUMPROT) and
  // `documentDate` in `year`'s agenda and the later ones', copies included:
  // "" when every one is held, else the words naming the one another
  // workstation kept for 5 s (DocumentDueHold::KeptText); the document's
  // are then not held, and the caller writes nothing. It never waits long
  // holding part of them: a desk that holds one and waits for another one
  // this desk took (a bank's return writing a copy) gets it meanwhile.
  std::string Hold(std::string_view protocol, const rt::Date& documentDate, const std::string& year);
  // The due date `todo` of `year`'s agenda stands on, locked by the caller
  // on `todo`, with the other due dates of its document (or its copies):
  // "" when every one is held, else the words naming the one kept
  // elsewhere (nothing more is then held). `todo` is left on its record.
  std::string HoldDueDate(TODO& todo, const std::string& year);

 private:
  std::vector<std::unique_ptr<DocumentDueHold>> holds_;
  std::vector<std::unique_ptr<TODO>> copies_;
  // Declared after the holds: no write goes through a table once its locks went.
  HeldDueDates through_;
};

class DocumentDueRemoval {
 public:
  DocumentDueRemoval(DueDocumentKey document, std::string year);
  ~DocumentDueRemoval();
  DocumentDueRemoval(const DocumentDueRemoval&) = delete;
  DocumentDueRemoval& operator=(const DocumentDueRemoval&) = delete;

  std::string Refusal() const;
  std::string Lock();
  std::string Remove();
  void Release();

 private:
  DocumentDueHold hold_;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_DOCUMENT_DUES_H_
