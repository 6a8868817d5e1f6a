// The due-date editor without its widgets: the values of one due date as
// the dialog shows them, what each mode allows, and Save, which writes a new
// memo, an edited due date, or a settlement with its payment, its order from
// items and the next occurrence of a recurring due date.
//
// Contract:
// - Modes: 'N' new memo, 'M' edit, 'K' settle, 'V' view (Save writes
//   nothing). After a new memo is written the mode becomes 'M', so a second
//   Save updates the same record.
// - An edit of a due date reaches its copies in other years' agendas
//   (due_copies.h) but for its date and memo, which stay each copy's own.
//   One that changes its amount or its settlement day holds, under its
//   lock and before anything is written, its copies and the other due
//   dates of its document (SettlementHold::HoldDueDate): one another
//   workstation keeps is named and the edit refused ("... è utilizzata da
//   un altro operatore:\rla modifica non è stata salvata."), nothing
//   written.
// - Every write locks its record first (5 s): an edit or a settlement of a
//   due date held by another workstation is refused with "La scadenza è
//   aperta da un altro operatore !" and nothing is written. Locks are given
//   back when the write ends.
// - An edit writes only what the clerk changed in the dialog since the due
//   date was read (or last written): never the state, nor the subject,
//   document number and date and direction of a document's due date (shown
//   greyed), nor the direction of one with items.
// - An edit reads the due date again under its lock: one another
//   workstation changed since it was read (settled, presented, lowered,
//   moved to another day, given its document's new number or date, any
//   field the dialog shows) or deleted is refused with "La scadenza del ...
//   è stata cambiata da un altro operatore: ..." naming what changed;
//   nothing is written, not a byte. The values become the record's as it
//   now stands but for the fields the clerk changed, which keep the clerk's
//   typing; those the other workstation changed too are named, and written
//   only by the next Save (a settled one is only viewed, 'V', as it
//   stands).
// - A settlement reads the due date again under its lock: one settled
//   meanwhile (by another workstation, or in another year) is refused with
//   "La scadenza è già stata evasa da un altro operatore" and nothing is
//   written, neither the settlement nor a payment. One changed otherwise
//   since it was read (what it asks, as payments of its document made
//   elsewhere lower it, or any field the edit compares) is refused as an
//   edit is, nothing written; the box stays, showing it as it now stands
//   (what it asks proposed again) but for what the clerk typed, the
//   settlement's day as any other.
// - A settlement holds, under the due date's lock and before anything is
//   written, its copies in other years' agendas and the other due dates of
//   its document in every year (SettlementHold::HoldDueDate), keeping them
//   until it ends: its payment and its document's reconciliation write
//   through those holds. One another workstation keeps is named and the
//   settlement refused ("... è utilizzata da un altro operatore:\ril saldo
//   non è stato registrato."), nothing written; the box stays.
// - A settlement writes only OK "X" and the settlement date (and RBOK "V"
//   for a bank receipt paid by hand, one at the bank keeping its letter) on the due date, and on its copies in
//   other years' agendas (due_copies.h); a recurring one is
//   followed by a new open occurrence on its next date, which takes the
//   settled amount and shares the items. A stored period that is none of
//   the four gives no next occurrence, and the user is told. A due date
//   whose settlement is a payment stays settled only with its payment: one
//   not registered (the payment told why) leaves it open as it was, with no
//   next occurrence. The parts settled on it for less before are kept
//   beside that payment (inscad.h). A payment dated outside the working year is asked about
//   first (payment_year.h DocumentPaymentYear): dated in a later year that
//   is made, Yes (the default) writes it whole into that year (record,
//   protocol and journal entry) and settles the due date in both years'
//   agendas; dated in any other year, Yes writes it in the working year, No
//   the default. On No nothing is written, the save fails and the due date
//   stays open.
// - A payment posted to the journal ("Contabilizza") whose entry would fall
//   on or before the day its register is printed to is asked about next
//   (settlement.h SettlementEntryDate): Yes (the default) proposes its entry
//   on the first day after the print; on No, or a year printed to its end,
//   nothing is written and the save fails.
// - A payment of less than the due date asks is asked about next, naming
//   the rest, before the due date is locked: Yes (the default) keeps the
//   rest asked, No closes the due date for the amount typed as above. Kept
//   asked, the due date is not settled (nor a bank receipt marked paid by
//   hand, nor a next occurrence made): the payment is written and named on
//   it, once written and before its document is settled, as the part it paid
//   there beside any it already holds (inscad.h; one its record has no room
//   for is told and left to the document's payments as any other), so that
//   this instalment asks the rest in every year's
//   agenda and keeps that part whatever else its document's payments and
//   credit notes do. A receipt at the bank stays as the bank holds it: its
//   payment is written as any payment of the document. Paid for less
//   once locked, though not asked (lowered meanwhile by another
//   workstation), the rest stays asked.
// - The items button writes a new memo first, then draws the due date's
//   items reference (scrifact.h) under the due date's lock, which it keeps
//   while the items editor is open: one workstation at a time changes a due
//   date's items. Closing the items editor stores its total as the amount,
//   or clears the reference when no item is left, and gives the lock back.
#ifndef ZUBO_DUEDATES_LOGIC_MEMO_EDITOR_H_
#define ZUBO_DUEDATES_LOGIC_MEMO_EDITOR_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "duedates/core/inscad.h"
#include "platform/rt/date.h"

namespace duedates {

class TODO;

struct MemoValues {
  rt::Date data;
  std::string ora;  // "hh:mm" or ""
  rt::Date dataOk;
  std::string azione;
  std::string soggetto;
  std::string ndoc;
  rt::Date datadoc;
  double importo = 0;
  bool paga = true;
  bool pnota = false;
  std::string cat;
  std::string note;
  std::string tipo = "0";
  std::string perio;
  int multi = 0;
};

class MemoEditor {
 public:
  // `todo` stands on the due date (any mode but 'N'); it stays open and
  // is left on the record written. `autoAccounting`: the "AutoC" setting.
  MemoEditor(TODO& todo, char mode, const rt::Date& today, bool autoAccounting, std::string workingYear);

  MemoValues& Values() { return values_; }
  const MemoValues& Values() const { return values_; }
  char Mode() const { return mode_; }
  std::string Caption() const;
  // Subject, document number and date and the direction are the document's.
  bool DocumentFieldsFixed() const { return documentFixed_; }
  bool HasItems() const;
  bool DirectionEnabled() const { return !documentFixed_ && !HasItems(); }
  std::string DirectionCaption() const;
  void ToggleDirection() { values_.paga = !values_.paga; }
  bool SettlementDateEnabled() const { return mode_ != 'N'; }
  // Period empty: no recurrence.
  void SetRecurrence(const std::string& period, int multiplier);
  std::string RecurrenceCaption() const;

  // Save; true when the editor closes. A settlement whose payment was not
  // registered is a failed save: false, the due date open as it was.
  // `onSettled` runs after a settlement is written (the agenda refreshes its
  // tree).
  bool Save(const std::function<void()>& onSettled = {});
  // TRUE once a new or edited due date was written.
  bool LOK() const { return lok_; }
  // The record Save or the items button left the table on; 0 for none.
  uint32_t RecNo() const { return recno_; }
  // Of what a receipt at the bank asks, what the document's payments have
  // paid already and wait for it (WaitingForReceipt), as the settlement
  // read it: the settlement proposes and asks the rest.
  double AlreadyPaid() const { return waiting_.amount; }
  // The last Save was refused because another workstation changed the due
  // date since it was read: the values (and the mode) are the record's now,
  // but for the clerk's own changes.
  bool Reread() const { return reread_; }

  // The items button, first half: writes a new memo, locks the due date and
  // gives it a reference. nullopt (the user told) when it cannot.
  std::optional<std::string> OpenItems();
  // Second half, when the items editor has closed.
  void ItemsClosed(bool noItems, double total);

 private:
  // What the dialog read of the due date and another workstation may
  // change under it: its state and flow, and every field the dialog shows.
  struct StoredState {
    std::string ok, flow;
    double amount = 0, asked = 0;
    rt::Date data, dataOk;
    std::string ora, azione, soggetto, ndoc;
    rt::Date datadoc;
    bool paga = true, pnota = false;
    std::string cat, note, recurrence;
    static StoredState Of(const TODO& todo);
    // What changed from this to `now`, in words; "" when nothing did.
    // `byAsked`: what it asks counts too (a settlement pays it).
    std::string ChangedTo(const StoredState& now, bool byAsked = false) const;
  };
  // Tells the clerk the due date changed elsewhere (`changed`, in words)
  // and shows it as it now stands with the clerk's own changes.
  void RefuseChanged(const std::string& changed, bool deleted);

  void LoadRecord();
  bool WriteFields(bool newMemo);
  bool Settle(const std::function<void()>& onSettled);
  // Offers to list the category when the clerk chose or typed one other
  // than the due date carried (FINDCAT): a category the due date came with
  // is not the clerk's to list.
  void OfferCategory() const;

  TODO& todo_;
  char mode_;
  rt::Date today_;
  std::string workingYear_;
  MemoValues values_;
  // The values as read from the record or last written: where values_
  // differ, the clerk typed.
  MemoValues loaded_;
  bool documentFixed_ = false;
  bool lok_ = false;
  bool reread_ = false;
  uint32_t recno_ = 0;
  StoredState seen_;
  WaitingMoney waiting_;
  std::string rifact_;
  std::string loadedCat_;  // the category the due date carried when read
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_LOGIC_MEMO_EDITOR_H_
