#include "duedates/core/inscad.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/held_record.h"
#include "data/lockr.h"
#include "data/progwin.h"
#include "data/record_write.h"
#include "data/status_text.h"
#include "duedates/core/at_bank.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_lock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

constexpr char kTotalsDiffer[] =
    "Le scadenze sono già inserite nell'agenda ed il loro \rimporto NON coincide col totale del documento "
    "!\rModificare manualmente le scadenze esistenti.";
constexpr char kAlreadyThere[] =
    "Le scadenze di questo documento sono già inserite nell'agenda !\rEventuali modifiche si possono apportare "
    "manualmente.";

constexpr char kFormerName[] =
    "Le scadenze del documento portano ancora il numero o la data di prima: non ne sono state create altre.\r"
    "Vanno corrette a mano dall'agenda.";

// RBOK of a bank receipt whose outcome the bank's return flow recorded.
constexpr std::string_view kCollectedByTheBank = "R";

constexpr char kNotWritten[] = "Le scadenze del documento non sono state create:\r";

// How long a save waits for another workstation's due dates, and what it
// shows meanwhile.
constexpr int kWaitSeconds = 5;
constexpr char kWaitCaption[] = "Scadenze del documento";
constexpr char kWaitMessage[] = "Un altro operatore sta creando scadenze: attendere...";

constexpr char kBusy[] =
    "Le scadenze del documento non sono state create: un altro operatore sta creando scadenze.\rRiprovare più "
    "tardi.";

std::unique_ptr<TODO> OpenYear(const std::string& year, bool readOnly) { return OpenAgenda(year, readOnly); }

// One step of the wait for another workstation's due dates: the window
// shown at the first, the bar moved and the window repainted at each.
void ShowWait(data::PROGWIN& wait) {
  if (wait.Caption().empty()) {
    wait.SetCaption(kWaitCaption);
    wait.SetMessage(kWaitMessage);
    data::PROGSET(wait, 1, 2 * kWaitSeconds);
    wait.Show();
  }
  data::PROGMOV(wait, 1);
  wait.ProcessEvents();
}

// Of the records (year, record number) that a failed writing may have left,
// those the agenda shows: live records of the document, read afresh.
std::vector<tables::Instalment> Staying(const std::vector<std::pair<std::string, uint32_t>>& records, bool journal,
                                        const std::string& key, const rt::Date& date) {
  std::vector<tables::Instalment> out;
  for (const auto& [year, recno] : records) {
    const std::unique_ptr<TODO> todo = OpenYear(year, true);
    if (!todo->IsOpen() || !todo->GoTo(recno) || todo->RecNo() != recno || todo->Deleted()) continue;
    if (rt::AllTrim(journal ? todo->P_NOTA() : todo->N_PROT()) != rt::AllTrim(key) || todo->DATADOC() != date) {
      continue;
    }
    tables::Instalment row;
    row.due = todo->DATA();
    row.amount = todo->IMPORTO();
    out.push_back(row);
  }
  std::sort(out.begin(), out.end(), [](const tables::Instalment& a, const tables::Instalment& b) {
    return a.due < b.due;
  });
  return out;
}

// A due date of a document as the agenda holds it.
struct Due {
  std::string year;
  uint32_t recno = 0;
  rt::Date data;
  double amount = 0;
  bool receipt = false;
  bool settled = false;
  bool presented = false;  // at the bank (AtTheBank) as it was read
  double taken = 0;  // what the credit notes took off it, as far as recorded
  double own = 0;    // what its own payment paid on it (IMPPAG)
  rt::Date settledOn{};
  std::string flow{}, receiptNo{};  // the presentation that holds it (NFLUP, PROTRI)
  bool ownStands = false;  // settled with its own payment, which stands
  // Settled by a credit note that took it whole: no payment is in it.
  bool TakenWhole() const { return settled && amount <= 0; }
  // Its amount is no longer the credit notes' to change: paid, or in the
  // bank's hands.
  bool Kept() const { return presented || (settled && amount > 0); }
  // Its copies in other years' agendas (one instalment), and whether they
  // hold another state than this one, which stands for them.
  std::vector<DueRecord> copies{};
  bool disagree = false;
  std::string ownPayment{};  // the payment record it was settled with (IDPAG); "": not named
  bool collected = false;  // a receipt the bank's paid outcome settled
  // Of what the bank collected on it, what the document's other payments
  // had paid already (IMPINC, collected twice): theirs, as a part they paid
  // on it. None while the bank's money waits for the payment that records
  // it (kBankPaymentToRecord): that money is the bank's own.
  double twice = 0;
  bool atBank = false;     // at the bank (at_bank.h): a payment settles it only on the clerk's yes
  // What the payments paid on it without settling it (IMPACC); on an open
  // one, the part the clerk settled on it with its own payment included.
  double part = 0;
  double claimed = 0;      // what its own payment pays on it, as claimed
  // Settled with its own payment, now lowered below what it paid there:
  // what that payment still pays there, the part it holds once open.
  OwnPart lowered{};
  // Open: the parts the clerk settled on it, each with its payment (IDPAG
  // with IMPPAG, then PAGPARZ), and what each payment pays there now.
  // Settled: those it holds beside its own payment, or beside none when the
  // payments settled it (PAGPARZ), counted as the payments' until it opens
  // again.
  std::vector<OwnPart> parts{};
  std::vector<double> partClaims{};
  // Of `part`, what the payments as a whole must still pay: it stays on a
  // due date settled with its own payment or collected by the bank, and on
  // one at the bank, which asks the rest.
  double fixed = 0;
  bool theirs = false;     // changed by another workstation while read: left as they made it
  // The document date whose plan gave it its day when the document's date
  // was corrected since and it kept its day; empty: the document's date.
  rt::Date planDate{};
  // What it asks: its amount less what the payments paid on it.
  double Asks() const { return rt::Round(amount - part, 2); }
};

// What a due date's own payment paid on it: what the agenda's settlement
// recorded (IMPPAG), or, for a bank receipt the bank's outcome settled, what
// the receipt asked (the outcome registers its payment on the due date's
// day).
double OwnPayment(const TODO& todo) {
  if (todo.IMPPAG() != 0) return rt::Round(std::fabs(todo.IMPPAG()), 2);
  const bool collected = todo.OK() == kSettled && rt::AllTrim(todo.RBOK()) == kCollectedByTheBank;
  return collected ? AskedAmount(todo) : 0;
}

// The due dates of a document over the working year and the later years
// with a folder, one for each instalment however many years hold a copy of
// it: the copy further on stands for it.
std::vector<Due> DuesOf(bool journal, const std::string& key, const std::optional<std::string>& number,
                        const rt::Date& date, const std::string& fromYear = shell::Glob().workingYear) {
  std::vector<Due> rows;
  std::vector<std::pair<std::string, std::unique_ptr<TODO>>> tables;
  for (const std::vector<DueRecord>& records : InstalmentsOf(journal, key, number, date, fromYear)) {
    const StandingCopy standing = StandingOf(records);
    auto at = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == standing.record.year; });
    if (at == tables.end()) {
      tables.emplace_back(standing.record.year, OpenYear(standing.record.year, true));
      at = std::prev(tables.end());
    }
    TODO* todo = at->second.get();
    if (!todo->IsOpen() || !todo->GoTo(standing.record.recno)) continue;
    // At the bank by the one test every road asks: a recalled receipt is
    // back from the bank, and payments and credit notes reach it.
    const bool atBank = AtTheBank(*todo);
    Due due{standing.record.year, standing.record.recno, todo->DATA(), todo->IMPORTO(),
            rt::RTrim(todo->CAT()) == kRiBa, todo->OK() == kSettled, atBank,
            std::max(0.0, todo->IMPNC()),
            OwnPayment(*todo),
            todo->DATA_OK(),
            rt::AllTrim(todo->NFLUP()),
            rt::AllTrim(todo->PROTRI())};
    for (const DueRecord& r : records) {
      if (!(r == standing.record)) due.copies.push_back(r);
    }
    due.disagree = standing.disagree;
    due.ownPayment = todo->IDPAG();
    due.parts = due.settled ? todo->FurtherParts() : todo->OwnParts();
    due.atBank = atBank;
    due.collected = due.receipt && CollectedByTheBank(*todo);
    due.part = std::max(0.0, rt::Round(todo->IMPACC(), 2));
    due.planDate = todo->PlanDate();
    // The payment the bank's outcome wrote is the receipt's own, for what
    // of the bank's money it records: what the receipt asked, less what of
    // it was collected twice.
    if (due.collected && !todo->IDINC().empty()) {
      due.ownPayment = todo->IDINC();
      due.own = rt::Round(AskedAmount(*todo) - std::fabs(todo->IMPINC()), 2);
    }
    if (due.collected && !todo->BankPaymentToRecord()) due.twice = rt::Round(std::fabs(todo->IMPINC()), 2);
    rows.push_back(std::move(due));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Due& a, const Due& b) { return a.data < b.data; });
  return rows;
}

// The due dates the agenda holds for a document (its protocol key, number
// and date), over the working year and the later years with a folder.
std::vector<Due> Found(bool journal, const std::string& key, const std::string& number, const rt::Date& date) {
  return DuesOf(journal, key, number, date);
}

// Takes `credit` off `amounts` (those of `dues`, in date order) latest
// first, from the due dates neither settled nor presented, never below zero.
// The presented ones it goes by while some is left are added to `passed`;
// what no due date can take comes back.
double TakeOff(const std::vector<Due>& dues, std::vector<double>& amounts, double credit,
               std::vector<size_t>& passed) {
  for (size_t i = dues.size(); i-- > 0 && credit > 0;) {
    if (dues[i].settled || amounts[i] <= 0) continue;
    if (dues[i].presented) {
      passed.push_back(i);
      continue;
    }
    const double taken = std::min(amounts[i], credit);
    amounts[i] = rt::Round(amounts[i] - taken, 2);
    credit = rt::Round(credit - taken, 2);
  }
  return credit;
}

// Gives `credit`, taken off earlier, back to the due dates it came from.
// First exactly what each one is recorded to have lost (`taken`, by due
// date, lowered by what comes back): the open ones earliest first (the
// credit took the latest first), then, latest first, the paid or presented
// ones, whose part comes back as a new open due date of their date (added
// to `added`: index, amount). What is left, taken before the due dates
// recorded it, goes as far as each date's instalment of the plan (`caps`,
// by due date; `slots`, by due date, tells which due dates stand on one
// instalment of the plan) lacks it: first the open one a credit lowered
// last (the latest open one), then those it took whole (earliest first),
// then the paid or presented ones as above, then the other open ones.
void GiveBack(const std::vector<Due>& dues, std::vector<double>& amounts, std::vector<double>& taken,
              const std::vector<double>& caps, const std::vector<size_t>& slots, double credit,
              std::vector<std::pair<size_t, double>>& added) {
  const auto give = [&](size_t i, double given) {
    if (dues[i].Kept()) {
      added.emplace_back(i, given);
    } else {
      amounts[i] = rt::Round(amounts[i] + given, 2);
    }
    taken[i] = std::max(0.0, rt::Round(taken[i] - given, 2));
    credit = rt::Round(credit - given, 2);
  };
  std::vector<size_t> recorded;
  for (size_t i = 0; i < dues.size(); ++i) {
    if (!dues[i].Kept()) recorded.push_back(i);
  }
  for (size_t i = dues.size(); i-- > 0;) {
    if (dues[i].Kept()) recorded.push_back(i);
  }
  for (size_t i : recorded) {
    if (credit <= 0) return;
    if (taken[i] > 0) give(i, std::min(credit, taken[i]));
  }

  const auto lacking = [&](size_t i) {
    double onSlot = 0;
    for (size_t j = 0; j < dues.size(); ++j) {
      if (slots[j] == slots[i]) onSlot += amounts[j];
    }
    for (const auto& [j, amount] : added) {
      if (slots[j] == slots[i]) onSlot += amount;
    }
    return rt::Round(caps[i] - onSlot, 2);
  };
  const auto openOne = [&](size_t i) { return !dues[i].settled && !dues[i].presented && amounts[i] > 0; };
  std::vector<size_t> order;
  for (size_t i = dues.size(); i-- > 0;) {
    if (openOne(i)) {
      order.push_back(i);
      break;
    }
  }
  for (size_t i = 0; i < dues.size(); ++i) {
    if (dues[i].TakenWhole() && !dues[i].presented) order.push_back(i);
  }
  for (size_t i = dues.size(); i-- > 0;) {
    if (dues[i].Kept()) order.push_back(i);
  }
  for (size_t i = dues.size(); i-- > 0;) {
    if (openOne(i) && std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  }
  for (size_t i : order) {
    if (credit <= 0) break;
    const double given = std::min(credit, lacking(i));
    if (given > 0) give(i, given);
  }
}

// What the credit notes (`credited`) take off due dates found with amounts
// `dues`, for a document of `total`: all of it, but for what the paid and
// presented ones, which keep their amounts, leave no room for.
double TakenByCredit(const std::vector<Due>& dues, double total, double credited) {
  double kept = 0;
  for (const Due& due : dues) {
    if (due.Kept()) kept += due.amount;
  }
  return std::max(0.0, std::min(credited, rt::Round(total - kept, 2)));
}

std::string Euro(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

// A due date opened again: no longer settled, nor settled with a payment of
// its own, but holding again the parts the clerk settled on it for less
// before, and first `own` (none when its amount is 0): what its own
// payment, lowered, still pays there. A receipt at the bank stays there: its
// letter says so again where a settlement once wrote over it.
bool ReopenHolding(TODO& t, const OwnPart& own) {
  std::vector<OwnPart> parts = t.FurtherParts();
  if (own.amount > 0) parts.insert(parts.begin(), own);
  return t.OK(kOpen) && t.DATA_OK(rt::Date()) && t.KeepOwnParts(parts) &&
         (rt::AllTrim(t.RBOK()) != "V" || t.RBOK(AtTheBank(t) ? "G" : ""));
}
bool Reopen(TODO& t) { return ReopenHolding(t, {}); }

// The parts of an open instalment as their payments now pay them there:
// one whose payment no longer pays anything there is gone.
std::vector<OwnPart> StandingParts(const Due& due) {
  std::vector<OwnPart> standing;
  for (size_t i = 0; i < due.parts.size() && i < due.partClaims.size(); ++i) {
    if (due.partClaims[i] > 0) standing.push_back({due.parts[i].payment, due.partClaims[i]});
  }
  return standing;
}

// Whether what an open instalment records of its own parts (IDPAG, IMPPAG,
// PAGPARZ) is no longer what their payments pay there: one lowered or
// deleted since.
bool OwnPartChanged(const Due& due) {
  if (due.settled) return false;
  if (due.parts.empty()) return !due.ownPayment.empty();
  for (size_t i = 0; i < due.parts.size(); ++i) {
    const double claim = i < due.partClaims.size() ? due.partClaims[i] : 0;
    if (rt::Round(claim - due.parts[i].amount, 2) != 0) return true;
  }
  return false;
}

// What the payments as a whole paid on `due` that it keeps whatever they
// pay now (Due::fixed): a settlement or a presentation was made on the
// rest. A due date settled with its own payment that stands keeps it, and
// so does one at the bank, settled or open, however it came back there.
double KeptPart(const Due& due) {
  const bool keeps = due.settled ? due.ownStands : due.atBank;
  if (!keeps) return 0;
  const double others = due.settled ? due.part : std::max(0.0, rt::Round(due.part - due.claimed, 2));
  return std::min(others, std::max(0.0, rt::Round(due.amount - due.claimed, 2)));
}

// Of the parts a settled receipt at the bank records beside its own
// payment, those it held when it was presented: the first ones, as far as
// what it kept as paid then (IMPACC); the others are money its settlement
// took.
std::vector<OwnPart> HeldWhenPresented(const Due& due) {
  std::vector<OwnPart> held;
  double sum = 0;
  for (const OwnPart& p : due.parts) {
    sum = rt::Round(sum + p.amount, 2);
    if (rt::Round(sum - due.part, 2) > 0) break;
    held.push_back(p);
  }
  return held;
}

// Records an open instalment's own parts as their payments now pay them.
bool RecordOwnPart(TODO& t, const Due& due) { return t.KeepOwnParts(StandingParts(due)); }

// What `due` keeps of its own parts once recorded as they now stand.
void KeepRecordedParts(Due& due) {
  due.parts = StandingParts(due);
  due.partClaims.clear();
  for (const OwnPart& p : due.parts) due.partClaims.push_back(p.amount);
  due.own = due.parts.empty() ? 0 : due.parts.front().amount;
  due.ownPayment = due.parts.empty() ? std::string() : due.parts.front().payment;
}

// One reconciliation of a document's due dates (SettlePaidDueDates), its
// phases in the order the contract gives them. A due date held by another
// workstation stops it: the phases after that one change nothing.
class Reconciliation {
 public:
  Reconciliation(std::vector<Due> dues, const DueCover& cover, const rt::Date& documentDate, const rt::Date& date)
      : dues_(std::move(dues)), cover_(cover), documentDate_(documentDate), date_(date) {
    for (Due& due : dues_) due.amount = std::fabs(due.amount);
    payments_ = cover.payments;
    for (CoverPayment& p : payments_) p.amount = rt::Round(std::fabs(p.amount), 2);
  }

  void ClaimOwnPayments();
  void ReopenUncovered();
  void ReopenOne(Due& due);
  void FollowCreditNotes();
  void SettleByPayments();
  void AlignDisagreeing();
  // Whether a due date was found changed by another workstation since it
  // was read, and the phases stopped there: a fresh reading goes on.
  bool Stale() const { return stale_; }
  // Tells the user what the phases left to tell; how many due dates
  // changed. `goingOn`: a fresh reconciliation follows, which tells of any
  // due date still held.
  int Tell(bool goingOn = false);

 private:
  // What the credit notes make of the due dates: their amounts and what
  // each lost to them, and what comes back to paid or presented ones as new
  // due dates (index, amount).
  struct Credited {
    std::vector<double> amounts, taken;
    std::vector<std::pair<size_t, double>> added;
  };
  Credited CreditedAmounts();
  void WriteCreditChanges(const Credited& credited);
  void AddGivenBack(const Credited& credited);
  bool AddBeside(const Due& from, double given, std::vector<Due>& made);
  void TakeBack(const Due& added);
  void Join(std::vector<Due>& made);
  void GiveBackParts();
  bool ClaimNamedPayment(Due& due);
  void ClaimRecord(Due& due);
  std::vector<OwnPart> SettlingMoney(double asks);

 public:
  WaitingMoney Waiting(const DueRecord& receipt);

 private:
  void KeepLoweredPart(Due& due);
  void ClaimOwnPart(Due& due);
  void LowerByTheRest(double rest);
  TODO& TableOf(const std::string& year);
  bool Change(Due& due, const std::function<bool(TODO&)>& fields, bool whole = false);
  void Follow(const std::string& why) {
    if (!why.empty()) copiesLeft_ += "\r" + why;
  }

  std::vector<Due> dues_;
  const DueCover& cover_;
  const rt::Date documentDate_, date_;
  // The payments, sign aside, less what the due dates settled with their
  // own payment claimed of them.
  std::vector<CoverPayment> payments_;
  double covered_ = 0;  // what the payments cover beyond those claims
  double settled_ = 0;  // what the instalments settled by the payments as a whole add up to
  double fixed_ = 0;    // what the payments paid on the due dates that keep it (Due::fixed)
  // What the payments paid of the bank's money collected twice on the
  // receipts it collected (Due::twice): spent there, it settles no other
  // instalment. Lowered payments no longer paying it are the roads' to
  // follow, which write that money as the bank's payment.
  double twice_ = 0;
  // Of `settled_`, what the receipts settled on the clerk's yes in this
  // reconciliation took, its money already taken off the payments.
  double settledOnRecords_ = 0;
  std::string told_;
  std::string copiesLeft_;  // copies in other years that could not follow
  int count_ = 0;
  bool held_ = false;
  bool stale_ = false;
  // Why the last change that failed was not written, when no other
  // workstation held it: what the clerk is told instead of another's hold.
  std::string unwritten_;
  std::vector<DueRecord> aligned_;  // due dates whose copies were written
  std::string tableYear_;
  std::unique_ptr<TODO> table_;
};

TODO& Reconciliation::TableOf(const std::string& year) {
  if (!table_ || tableYear_ != year) {
    table_ = OpenYear(year, false);
    tableYear_ = year;
  }
  return *table_;
}

// Writes one due date under its lock, and its copies alike; false when it
// is held or the write fails (`unwritten_` then says why). A record this
// process already holds (HeldDueDates: the bank's return recording its
// outcome, say) is written through that hold, in order, never refused as
// another operator's. `whole`: each copy is held too before anything is
// written, so that the instalment changes in every year's agenda or in
// none; otherwise a copy held elsewhere is told and aligned later.
bool Reconciliation::Change(Due& due, const std::function<bool(TODO&)>& fields, bool whole) {
  unwritten_.clear();
  TODO& own = TableOf(due.year);
  if (!own.IsOpen()) {
    unwritten_ = "l'agenda dell'anno " + due.year + " non si apre";
    return false;
  }
  TODO* t = HeldDueDates::Holder(own.Path(), due.recno);
  const std::optional<db::DbState> at = t != nullptr ? std::optional(t->SaveState()) : std::nullopt;
  if (t == nullptr) {
    if (!own.GoTo(due.recno) || !data::LOCKR(own, 5)) return false;
    t = &own;
  } else if (!t->GoTo(due.recno)) {
    t->RestoreState(*at);
    unwritten_ = data::StatusText(t->Status());
    return false;
  }
  // Held before anything is written, the copies are written through those
  // holds.
  HeldDueDates holds;
  std::vector<std::unique_ptr<TODO>> copies;
  bool copiesHeld = true;
  for (const DueRecord& c : whole ? due.copies : std::vector<DueRecord>{}) {
    std::unique_ptr<TODO> copy = OpenAgenda(c.year, false);
    // One that does not open is named where the copies are written.
    if (!copy->IsOpen() || !copy->GoTo(c.recno) || HeldDueDates::Holder(copy->Path(), c.recno) != nullptr) continue;
    if (!data::LOCKR(*copy, 5)) {
      copiesHeld = false;
      break;
    }
    holds.Add(*copy);
    copies.push_back(std::move(copy));
  }
  const bool ok = copiesHeld && data::WriteHeldRecord(*t, [&](db::DbServer&) { return fields(*t); }) ==
                                    data::WriteResult::kWritten;
  if (copiesHeld && !ok) {
    unwritten_ = data::StatusText(t->Status());
    if (unwritten_.empty()) unwritten_ = "un valore non è stato accettato.";
  }
  // Open again, it stands in the later years' agendas as the carry-over
  // would have put it there: made while it is held. What the next phases
  // change of it reaches the copies so made too.
  if (ok && due.settled && t->OK() == kOpen) {
    Follow(CarryForward(*t, due.year));
    if (due.copies.empty()) due.copies = CopiesOf(due.year, due.recno);
  }
  if (ok && !due.copies.empty()) {
    t->GoTo(due.recno);
    Follow(KeepCopiesAlike(*t, due.year));
    aligned_.push_back({due.year, due.recno});
  }
  for (const std::unique_ptr<TODO>& copy : copies) data::UNLOCKR(*copy);
  if (at) {
    t->RestoreState(*at);
  } else {
    data::UNLOCKR(own);
  }
  return ok;
}

// The payment record `due` was settled with, when it stands and still pays
// what the settlement recorded: claimed, up to the due date's amount, for it.
bool Reconciliation::ClaimNamedPayment(Due& due) {
  const auto p = std::find_if(payments_.begin(), payments_.end(),
                              [&](const CoverPayment& c) { return c.link == due.ownPayment; });
  if (p == payments_.end()) return false;
  const double recorded = due.amount > 0 ? std::min(due.own, rt::Round(due.amount, 2)) : due.own;
  if (rt::Round(p->amount - recorded, 2) < 0) return false;
  const double claim = due.amount > 0 ? std::min(p->amount, rt::Round(due.amount, 2)) : recorded;
  p->amount = rt::Round(p->amount - claim, 2);
  due.ownStands = true;
  due.claimed = claim;
  return true;
}

// A receipt at the bank settled on the clerk's yes, or closed by the clerk
// in the agenda, records every payment that settles it and what each pays
// there (its own payment, IDPAG with IMPPAG, then PAGPARZ: first the parts
// it held before it was presented, then the money its settlement took). It
// stays settled while each of them still pays at least that much; then that
// money is its own, and no other instalment's. A receipt settled before
// such records were written names one payment, for what it asked: that one
// alone settles it. Its own payment raised pays it whole, as far as the
// others leave it unpaid, and the rest goes on.
void Reconciliation::ClaimRecord(Due& due) {
  std::vector<OwnPart> record{{due.ownPayment, due.own}};
  record.insert(record.end(), due.parts.begin(), due.parts.end());
  std::vector<std::pair<CoverPayment*, double>> needs;
  double recorded = 0;
  for (const OwnPart& part : record) {
    const auto p = std::find_if(payments_.begin(), payments_.end(),
                                [&](const CoverPayment& c) { return c.link == part.payment; });
    if (p == payments_.end()) return;
    const auto need = std::find_if(needs.begin(), needs.end(), [&](const auto& n) { return n.first == &*p; });
    if (need == needs.end()) {
      needs.emplace_back(&*p, part.amount);
    } else {
      need->second = rt::Round(need->second + part.amount, 2);
    }
    recorded = rt::Round(recorded + part.amount, 2);
  }
  for (const auto& [p, need] : needs) {
    if (rt::Round(p->amount - need, 2) < 0) return;
  }
  for (const auto& [p, need] : needs) p->amount = rt::Round(p->amount - need, 2);
  CoverPayment& own = *needs.front().first;
  const double raised = std::max(0.0, std::min(own.amount, rt::Round(due.amount - recorded, 2)));
  own.amount = rt::Round(own.amount - raised, 2);
  due.ownStands = true;
  due.claimed = rt::Round(recorded + raised, 2);
}

// The payments by date (then record), whatever year stores them, and what
// each has free once `used` took the earliest money: of the payments `last`
// names, only after the others.
struct FreeMoney {
  std::vector<CoverPayment*> order;
  std::vector<double> free;
};
FreeMoney FreeOf(std::vector<CoverPayment>& payments, double used, const std::function<bool(const CoverPayment&)>& last) {
  FreeMoney out;
  for (CoverPayment& p : payments) out.order.push_back(&p);
  std::stable_sort(out.order.begin(), out.order.end(), [](const CoverPayment* a, const CoverPayment* b) {
    return a->date != b->date ? a->date < b->date : a->link < b->link;
  });
  for (const CoverPayment* p : out.order) out.free.push_back(p->amount);
  for (const bool late : {false, true}) {
    for (size_t i = 0; i < out.order.size() && used > 0; ++i) {
      if (last(*out.order[i]) != late) continue;
      const double taken = std::min(out.free[i], used);
      used = rt::Round(used - taken, 2);
      out.free[i] = rt::Round(out.free[i] - taken, 2);
    }
  }
  return out;
}

// Up to `asks` of the free money, from the payments `first` names, then
// from the others latest first: each payment with what it gives. Money no
// record can name (a payment without its record) gives nothing.
std::vector<OwnPart> TakeFree(const FreeMoney& money, double asks, const std::function<bool(const CoverPayment&)>& first) {
  std::vector<size_t> from;
  for (size_t i = 0; i < money.order.size(); ++i) {
    if (first(*money.order[i])) from.push_back(i);
  }
  for (size_t i = money.order.size(); i-- > 0;) {
    if (!first(*money.order[i])) from.push_back(i);
  }
  std::vector<OwnPart> taken;
  for (size_t i : from) {
    if (asks <= 0) break;
    const double part = std::min(money.free[i], asks);
    if (part <= 0 || money.order[i]->link.empty()) continue;
    taken.push_back({money.order[i]->link, part});
    asks = rt::Round(asks - part, 2);
  }
  return taken;
}

double Sum(const std::vector<OwnPart>& parts) {
  double sum = 0;
  for (const OwnPart& p : parts) sum = rt::Round(sum + p.amount, 2);
  return sum;
}

// The money of the payments, as they stand in this reconciliation, that
// settles `asks` of a receipt at the bank on the clerk's yes: first the
// payment typed, then the money waiting on the other payments beyond what
// the payments settled or kept so far (those took their earliest money),
// latest first. Each payment with what it pays there, taken off the
// payments; none when the payments that can be named do not cover it all
// (the payment typed then stands for the whole, as before records were
// written).
std::vector<OwnPart> Reconciliation::SettlingMoney(double asks) {
  const auto typed = [&](const CoverPayment& p) { return !cover_.typed.empty() && p.link == cover_.typed; };
  const FreeMoney money = FreeOf(payments_, rt::Round(settled_ - settledOnRecords_ + fixed_ + twice_, 2), typed);
  std::vector<OwnPart> taken = TakeFree(money, asks, typed);
  if (rt::Round(Sum(taken) - asks, 2) < 0) return {};
  for (const OwnPart& m : taken) {
    for (CoverPayment& p : payments_) {
      if (p.link == m.payment) p.amount = rt::Round(p.amount - m.amount, 2);
    }
  }
  return taken;
}

// What waits for `receipt`, open at the bank: what the payments pay beyond
// the instalments they settled, the parts they keep and what the open
// instalments not at the bank ask, as far as the receipts at the bank due
// before it leave it and it asks; the latest money first.
WaitingMoney Reconciliation::Waiting(const DueRecord& receipt) {
  WaitingMoney out;
  const auto self = [&](const Due& due) {
    return (due.year == receipt.year && due.recno == receipt.recno) ||
           std::find(due.copies.begin(), due.copies.end(), receipt) != due.copies.end();
  };
  const auto it = std::find_if(dues_.begin(), dues_.end(), self);
  if (it == dues_.end() || it->settled || !it->atBank) return out;
  double used = rt::Round(fixed_ + twice_, 2);
  for (const Due& due : dues_) {
    if (self(due)) continue;
    if (due.settled && due.amount > 0 && !due.ownStands) used = rt::Round(used + due.amount, 2);
    if (due.settled) continue;
    if (!due.atBank && rt::Round(due.amount - due.claimed, 2) > 0) {
      out.othersOpen = true;
      used = rt::Round(used + due.amount - due.claimed, 2);
    }
    if (due.atBank && due.data < it->data) used = rt::Round(used + due.Asks(), 2);
  }
  const auto none = [](const CoverPayment&) { return false; };
  out.money = TakeFree(FreeOf(payments_, used, none), it->Asks(), none);
  out.amount = Sum(out.money);
  return out;
}

// A due date settled with its own payment, which now pays less there than
// it did: the clerk put that money on it, so what the payment still pays
// there stays its own, as a part it holds once it opens (ReopenUncovered);
// the payment gives back exactly what it no longer pays. One at the bank
// takes no such part, nor one the bank collected.
void Reconciliation::KeepLoweredPart(Due& due) {
  if (due.atBank || due.collected) return;
  const auto p = std::find_if(payments_.begin(), payments_.end(),
                              [&](const CoverPayment& c) { return c.link == due.ownPayment; });
  if (p == payments_.end()) return;
  const double part = rt::Round(std::min({p->amount, due.own, std::max(0.0, due.amount)}), 2);
  if (part > 0) due.lowered = {due.ownPayment, part};
}

// The parts the clerk settled in the agenda on an open instalment, the rest
// kept asked on it: each part's payment, while it stands, pays that
// instalment alone, as far as it paid it there; lowered or deleted, it
// takes back from that instalment exactly what it no longer pays, and the
// other parts stay as they are.
void Reconciliation::ClaimOwnPart(Due& due) {
  double left = std::max(0.0, rt::Round(due.amount, 2));
  due.claimed = 0;
  due.partClaims.assign(due.parts.size(), 0);
  for (size_t i = 0; i < due.parts.size(); ++i) {
    const auto p = std::find_if(payments_.begin(), payments_.end(),
                                [&](const CoverPayment& c) { return c.link == due.parts[i].payment; });
    if (p == payments_.end()) continue;
    const double claim = std::max(0.0, std::min({p->amount, due.parts[i].amount, left}));
    p->amount = rt::Round(p->amount - claim, 2);
    left = rt::Round(left - claim, 2);
    due.partClaims[i] = claim;
    due.claimed = rt::Round(due.claimed + claim, 2);
  }
  due.ownStands = due.claimed > 0;
}

// A due date settled with its own payment keeps it while that payment
// stands: what it pays there, up to the due date's amount, is no one
// else's; what it pays beyond counts as any payment does. An open one keeps
// the part its own payment paid on it.
void Reconciliation::ClaimOwnPayments() {
  for (Due& due : dues_) {
    if (due.ownPayment.empty()) continue;
    if (due.settled && due.atBank && !due.collected) {
      ClaimRecord(due);
    } else if (due.settled) {
      if (!ClaimNamedPayment(due)) KeepLoweredPart(due);
    } else if (!due.parts.empty()) {
      ClaimOwnPart(due);
    }
  }
  // Settled before payments were named: the payment of just what was
  // recorded on its day first, then one that still pays it.
  for (const bool exact : {true, false}) {
    for (Due& due : dues_) {
      if (!due.settled || due.own <= 0 || due.ownStands || !due.ownPayment.empty()) continue;
      const double claim = due.amount > 0 ? std::min(due.own, rt::Round(due.amount, 2)) : due.own;
      for (CoverPayment& p : payments_) {
        const double over = rt::Round(p.amount - claim, 2);
        if (p.date != due.settledOn || over < 0 || (exact && rt::Round(p.amount - due.own, 2) != 0)) continue;
        p.amount = over;
        due.ownStands = true;
        due.claimed = claim;
        break;
      }
    }
  }
  // The bank's outcome applies once: a receipt it collected stays settled
  // by it, its payment written or told as collected twice.
  for (Due& due : dues_) due.ownStands = due.ownStands || due.collected;
  double pooled = 0;
  for (const CoverPayment& p : payments_) pooled += p.amount;
  covered_ = rt::Round(cover_.payments.empty() ? std::fabs(cover_.paid) : pooled, 2);
  // What the payments paid on one that keeps it (see Due::fixed) is theirs
  // first: a settlement or a presentation was made on the rest.
  for (Due& due : dues_) {
    due.fixed = KeptPart(due);
    fixed_ = rt::Round(fixed_ + due.fixed, 2);
    if (due.settled && due.collected) {
      const double unpaid = std::max(0.0, rt::Round(due.amount - due.claimed - due.fixed, 2));
      twice_ = rt::Round(twice_ + std::min(due.twice, unpaid), 2);
    }
  }
}

// A payment corrected downward or deleted: the latest settled due dates
// the payments no longer cover open again, before the credit notes look
// for open ones. A due date the credit took whole is no payment's, nor is
// one settled with its own payment that stands.
void Reconciliation::ReopenUncovered() {
  for (const Due& due : dues_) {
    if (due.settled && due.amount > 0 && !due.ownStands) settled_ += due.amount;
  }
  // A receipt at the bank was settled by the money its record names: that
  // money no longer covering it (one of those payments gone, taken back or
  // lowered), it goes back to the bank first, whatever the other payments
  // still cover, and the clerk is told, whichever road took the money.
  for (Due& due : dues_) {
    if (held_) return;
    if (due.settled && due.atBank && !due.collected && !due.ownStands && !due.ownPayment.empty() &&
        due.amount > 0) {
      ReopenOne(due);
      if (held_) return;
      told_ += "\rLa scadenza del " + rt::DTOC(due.data, true) + " (" + Euro(due.Asks()) +
               "), presentata in banca con il flusso " + due.flow +
               (due.receiptNo.empty() ? "" : ", ricevuta n. " + due.receiptNo) +
               ", non è più saldata: i pagamenti che la saldavano non la coprono più.\r"
               "La banca la incasserà, se la Ri.Ba. non viene richiamata.";
    }
  }
  for (size_t i = dues_.size(); i-- > 0 && !held_ && rt::Round(settled_ + fixed_ + twice_, 2) > covered_;) {
    Due& due = dues_[i];
    if (!due.settled || due.amount <= 0 || due.ownStands) continue;
    ReopenOne(due);
  }
  GiveBackParts();
}

// Opens `due` again, its parts held again; `held_` when it could not be.
void Reconciliation::ReopenOne(Due& due) {
  // Back at the bank, it holds again only the parts it held when it was
  // presented: the money its settlement took is the document's again.
  if (due.atBank) due.parts = HeldWhenPresented(due);
  if (!Change(due, [&](TODO& t) {
        return ReopenHolding(t, due.lowered) && (!due.atBank || t.KeepOwnParts(due.parts));
      })) {
    held_ = true;
    return;
  }
  due.settled = false;
  settled_ -= due.amount;
  ++count_;
  // Open, it holds its parts again, its own payment's first where it
  // still pays there: their payments pay it alone.
  if (due.lowered.amount > 0) due.parts.insert(due.parts.begin(), due.lowered);
  if (!due.parts.empty()) {
    due.ownPayment = due.parts.front().payment;
    ClaimOwnPart(due);
    covered_ = rt::Round(covered_ - due.claimed, 2);
  }
  // Back at the bank, it still keeps what the payments paid on it: the
  // receipt asks the rest, and that part is no other instalment's.
  due.fixed = KeptPart(due);
  fixed_ = rt::Round(fixed_ + due.fixed, 2);
}

// What the payments no longer pay of the part a settled or presented due
// date keeps (a payment lowered or deleted since) comes back as a credit
// note's does: a new open due date of its date, latest first. The kept one
// is lowered alike, so that it asks what it asked and the due dates still
// add up to the document.
void Reconciliation::GiveBackParts() {
  double lacking = rt::Round(fixed_ - covered_, 2);
  std::vector<Due> made;
  for (size_t i = dues_.size(); i-- > 0 && lacking > 0 && !held_;) {
    Due& due = dues_[i];
    if (due.fixed <= 0) continue;
    const double given = std::min(due.fixed, lacking);
    // Whole or not at all: the kept one is held in every year before the
    // new due date is written beside it, then lowered under that hold. Held
    // by another workstation, nothing is written; changed by one since it
    // was read, what it keeps is read afresh; lowered in vain, the new due
    // date goes again.
    bool added = false, notAdded = false, changed = false;
    if (!Change(due, [&](TODO& k) {
          changed = (k.OK() == kSettled) != due.settled || rt::Round(std::fabs(k.IMPORTO()) - due.amount, 2) != 0 ||
                    rt::Round(std::max(0.0, k.IMPACC()) - due.part, 2) != 0;
          if (changed) return false;
          added = AddBeside(due, given, made);
          notAdded = !added;
          return added && k.IMPORTO(rt::Round(due.amount - given, 2)) && k.KeepPartPaid(rt::Round(due.part - given, 2));
        }, true)) {
      if (added) {
        TakeBack(made.back());
        made.pop_back();
      }
      if (notAdded) break;  // told where it was refused
      // Changed by another workstation: theirs, as one they hold.
      if (changed) unwritten_.clear();
      stale_ = changed;
      held_ = true;
      break;
    }
    told_ += "\rLa scadenza del " + rt::DTOC(due.data, true) + " (" + Euro(due.Asks()) + ") è già " +
             (due.settled ? "saldata" : "presentata in banca") + ": quanto i pagamenti le avevano pagato e non " +
             "pagano più (" + Euro(given) + ") torna in una nuova scadenza aperta alla stessa data.";
    due.amount = rt::Round(due.amount - given, 2);
    due.part = rt::Round(due.part - given, 2);
    due.fixed = rt::Round(due.fixed - given, 2);
    fixed_ = rt::Round(fixed_ - given, 2);
    lacking = rt::Round(lacking - given, 2);
    ++count_;
  }
  Join(made);
}

// The credit notes change the due dates as they stand by what changed in
// them since: what they took so far is what the due dates lack of the
// document's total; more is taken off the latest open ones, less is given
// back where it was taken. Paid and presented due dates keep their amounts.
Reconciliation::Credited Reconciliation::CreditedAmounts() {
  Credited out;
  for (const Due& due : dues_) {
    out.amounts.push_back(due.amount);
    out.taken.push_back(due.taken);
  }
  if (held_ || dues_.empty() || rt::AllTrim(cover_.paymentCode).empty()) return out;
  const double credited = rt::Round(std::fabs(cover_.credited), 2);
  // Each due date stands on the instalments of the plan that fall on its day
  // by the plan of its document's date, or of the date it kept its day from
  // when that date was corrected (Due::planDate): its slot (the first of
  // them) and its cap (their amounts: the due dates of one slot share it).
  // The plans of two dates differ in their days alone.
  std::vector<std::pair<rt::Date, std::vector<tables::Instalment>>> plans;
  const auto planOf = [&](const rt::Date& date) {
    for (const auto& [d, p] : plans) {
      if (d == date) return p;
    }
    plans.emplace_back(date, tables::SCADPAG(cover_.paymentCode, date, cover_.taxable, cover_.vat));
    return plans.back().second;
  };
  const size_t instalments = planOf(documentDate_).size();
  constexpr size_t kNoSlot = static_cast<size_t>(-1);
  std::vector<double> caps(dues_.size(), 0);
  std::vector<size_t> slots(dues_.size(), kNoSlot);
  std::vector<bool> reached(instalments, false);
  bool thePlans = instalments > 0;
  double standing = 0;
  for (size_t d = 0; d < dues_.size(); ++d) {
    const std::vector<tables::Instalment> plan =
        planOf(dues_[d].planDate.IsEmpty() ? documentDate_ : dues_[d].planDate);
    for (size_t k = 0; k < plan.size() && k < instalments; ++k) {
      if (plan[k].due != dues_[d].data) continue;
      caps[d] = rt::Round(caps[d] + plan[k].amount, 2);
      slots[d] = std::min(slots[d], k);
      reached[k] = true;
    }
    thePlans = thePlans && slots[d] != kNoSlot;
    standing += dues_[d].amount;
  }
  thePlans = thePlans && std::find(reached.begin(), reached.end(), false) == reached.end();
  // Due dates above the document's total (a copy, amounts raised by hand)
  // tell nothing of what the credit notes took: what of the credit notes
  // they still ask beyond what the document owes is told, to be taken off
  // by hand.
  const double total = rt::Round(cover_.taxable + cover_.vat, 2);
  if (!thePlans || rt::Round(standing - total, 2) > 0) {
    const double left = std::min(credited, rt::Round(standing - (total - credited), 2));
    if (left > 0) {
      told_ += "\rLe scadenze del documento non sono quelle del suo pagamento: le note di credito (" +
               Euro(left) + ") vanno tolte a mano dall'agenda.";
    }
    return out;
  }
  const double took = rt::Round(total - standing, 2);
  if (credited > took) {
    // What an open one's own payment paid on it is paid: the credit takes
    // only what it asks beyond that.
    std::vector<size_t> passed;
    for (size_t i = 0; i < dues_.size(); ++i) {
      if (!dues_[i].settled) out.amounts[i] = rt::Round(out.amounts[i] - dues_[i].claimed, 2);
    }
    const double untaken = TakeOff(dues_, out.amounts, rt::Round(credited - took, 2), passed);
    for (size_t i = 0; i < dues_.size(); ++i) {
      if (!dues_[i].settled) out.amounts[i] = rt::Round(out.amounts[i] + dues_[i].claimed, 2);
    }
    for (size_t i = 0; i < dues_.size(); ++i) {
      out.taken[i] = rt::Round(out.taken[i] + dues_[i].amount - out.amounts[i], 2);
    }
    for (size_t i : passed) {
      told_ += "\rLa scadenza del " + rt::DTOC(dues_[i].data, true) + " (" + Euro(dues_[i].amount) +
               ") è già presentata in banca: la nota di credito non la riduce.";
    }
    // Credit beyond instalments the payments had paid in part frees what
    // they paid: money the customer paid in more, told as such by the
    // caller, with one figure for the whole excess.
    const double paid = std::fabs(cover_.paid);
    const double paidBeyond = std::min(paid, rt::Round(paid + credited - total, 2));
    if (untaken > 0 && !(cover_.excessToldApart && rt::Round(untaken - paidBeyond, 2) <= 0)) {
      told_ += "\r" + Euro(untaken) + " delle note di credito non riducono nessuna scadenza aperta del "
               "documento: vanno regolati a parte.";
    }
  } else if (credited < took) {
    GiveBack(dues_, out.amounts, out.taken, caps, slots, rt::Round(took - credited, 2), out.added);
  }
  return out;
}

// A due date the credit takes whole is settled by it; one it gives back
// opens again, for the payments to settle.
void Reconciliation::WriteCreditChanges(const Credited& credited) {
  for (size_t i = 0; i < dues_.size() && !held_; ++i) {
    Due& due = dues_[i];
    const double amount = credited.amounts[i];
    const double taken = credited.taken[i];
    if (rt::Round(amount - due.amount, 2) == 0) continue;
    const bool settle = amount <= 0 && !due.settled;
    const bool open = due.TakenWhole() && amount > 0;
    if (!Change(due, [&](TODO& t) {
          return t.IMPORTO(amount) && t.KeepCreditTaken(taken) &&
                 (!settle || (SettleCurrent(t, date_, false) && t.KeepPartPaid(0))) && (!open || Reopen(t));
        })) {
      held_ = true;
      break;
    }
    due.amount = amount;
    due.taken = taken;
    if (settle) {
      due.settled = true;
      due.part = 0;
    }
    if (open) due.settled = false;
    ++count_;
  }
}

// A new open due date of `given` on the date of `from`, an instalment of its
// own, standing where `from` stands in the later years' agendas; added to
// `made`. False, the clerk told, when it was not written.
bool Reconciliation::AddBeside(const Due& from, double given, std::vector<Due>& made) {
  // A table of its own: the one beside it may be held on the reconciliation's.
  const std::unique_ptr<TODO> table = OpenYear(from.year, false);
  TODO& t = *table;
  const bool there = t.IsOpen() && t.GoTo(from.recno);
  const std::string subject = t.SOGGETTO(), number = t.NDOC(), nprot = t.N_PROT(), cat = t.CAT();
  const std::string causale = t.CAUSALE(), despag = t.DESPAG();
  const bool payable = t.PAGA(), post = t.PNOTAOK();
  if (!there || data::AppendRecord(t, [&](db::DbServer&) {
        return t.OK(kOpen) && t.SOGGETTO(subject) && t.NDOC(number) && t.DATADOC(documentDate_) &&
               t.N_PROT(nprot) && t.CAT(cat) && t.PAGA(payable) && t.DATA(from.data) &&
               t.KeepPlanDate(from.planDate) && t.IDRATA(NewInstalmentIdentity()) && t.IMPORTO(given) &&
               t.CAUSALE(causale) && t.PNOTAOK(post) && t.DESPAG(despag);
      }) != data::WriteResult::kWritten) {
    told_ += "\rLa nuova scadenza del " + rt::DTOC(from.data, true) + " (" + Euro(given) +
             ") non è stata scritta: va inserita dall'agenda.";
    return false;
  }
  made.push_back({from.year, t.RecNo(), from.data, given, from.receipt, false, false});
  made.back().planDate = from.planDate;
  if (!from.copies.empty()) {
    Follow(KeepCopiesAlike(t, from.year, DueChange::kAdded, from.recno));
    made.back().copies = CopiesOf(from.year, made.back().recno);
  } else if (data::LOCKR(t, 5)) {
    // Open, it stands in the later years' agendas as the carry-over would
    // have put it there, though the one beside it was paid before.
    Follow(CarryForward(t, from.year));
    data::UNLOCKR(t);
    made.back().copies = CopiesOf(from.year, made.back().recno);
  }
  return true;
}

// Takes back, with its copies, a due date AddBeside wrote whose give-back
// was then not written.
void Reconciliation::TakeBack(const Due& added) {
  const std::unique_ptr<TODO> t = OpenYear(added.year, false);
  if (t->IsOpen() && t->GoTo(added.recno) && data::DeleteRecord(*t) == data::WriteResult::kWritten) {
    Follow(KeepCopiesAlike(*t, added.year, DueChange::kDeleted));
    return;
  }
  told_ += "\rLa nuova scadenza del " + rt::DTOC(added.data, true) + " (" + Euro(added.amount) +
           ") non è stata tolta: va eliminata dall'agenda.";
}

void Reconciliation::Join(std::vector<Due>& made) {
  for (Due& due : made) dues_.push_back(std::move(due));
  std::stable_sort(dues_.begin(), dues_.end(), [](const Due& a, const Due& b) { return a.data < b.data; });
}

// What comes back to a paid or presented due date is a new open one of its
// date, an instalment of its own: the one there keeps its amount, its
// payment and its state.
void Reconciliation::AddGivenBack(const Credited& credited) {
  std::vector<Due> made;
  for (const auto& [i, amount] : credited.added) {
    if (held_) break;
    Due& from = dues_[i];
    if (!AddBeside(from, amount, made)) break;
    // The kept one no longer lacks what came back; written after the new
    // due date, so that a failed append leaves it to be given back again.
    if (rt::Round(credited.taken[i] - from.taken, 2) != 0 &&
        !Change(from, [&](TODO& k) { return k.KeepCreditTaken(credited.taken[i]); })) {
      held_ = true;
    }
    told_ += "\rLa scadenza del " + rt::DTOC(from.data, true) + " (" + Euro(from.amount) + ") è già " +
             (from.presented ? "presentata in banca" : "saldata") +
             ": quanto le note di credito le avevano tolto (" + Euro(amount) +
             ") torna in una nuova scadenza aperta alla stessa data.";
    ++count_;
  }
  Join(made);
}

void Reconciliation::FollowCreditNotes() {
  const Credited credited = CreditedAmounts();
  WriteCreditChanges(credited);
  AddGivenBack(credited);
}

// The payments alone settle what the credit left, in date order, as far
// as they cover them beyond the ones settled. One at the bank they reach
// is passed by for the next, unless the payment typed on the document is
// let settle it: the bank collects it too unless it is recalled. What pays
// no whole instalment lowers the earliest open one not at the bank.
void Reconciliation::SettleByPayments() {
  const double available = rt::Round(covered_ - fixed_ - twice_, 2);
  // Past the first instalment they cannot pay, the payments settle none;
  // one its own parts pay whole asks nothing of them and is settled all the
  // same.
  bool stopped = false;
  for (Due& due : dues_) {
    if (held_) break;
    if (due.settled) continue;
    // One at the bank asks what it was presented for; any other is paid
    // whole but for its own part, what the payments paid on it before
    // counted again below.
    const double asks = due.atBank ? due.Asks() : rt::Round(due.amount - due.claimed, 2);
    if (stopped && (due.atBank || asks > 0)) continue;
    if (rt::Round(settled_ + asks, 2) > available) {
      if (!due.atBank) stopped = true;
      continue;
    }
    const bool own = due.atBank;
    if (own && (!cover_.askAtBank ||
                !shell::ConfirmDefaultNo(AtTheBankQuestion(due.data, asks, due.flow, due.receiptNo)))) {
      continue;
    }
    // Settled by the payments beside the parts the clerk settled on it for
    // less, the rest kept asked, no payment of its own settled it: its
    // parts stand beside none (PAGPARZ alone), counted as the payments'
    // until it opens again, so that the payments no longer paying the rest
    // reopen it holding them, never an earlier one its own payment covers.
    // Paid whole by its own parts (or where the agenda has no room for them
    // beside none), it keeps the first as its own payment and the others
    // beside it, counted with what the payments paid there, as one the
    // agenda settled in several parts.
    const std::vector<OwnPart> standing = StandingParts(due);
    const double kept = standing.empty() ? 0 : standing.front().amount;
    const double paidBeside = kept > 0 ? rt::Round(due.amount - kept, 2) : 0;
    double ownParts = 0;
    for (const OwnPart& p : standing) ownParts = rt::Round(ownParts + p.amount, 2);
    const bool restPaidBeside = kept > 0 && rt::Round(due.amount - ownParts, 2) > 0;
    // Read again under its lock: settled or presented by another
    // workstation since it was read (while the clerk was asked, say), it is
    // theirs, and the payment goes on to the next ones.
    // Settled on the clerk's yes, it records the money that settles it:
    // every copy held while the record is written.
    const std::vector<OwnPart> money = own ? SettlingMoney(asks) : std::vector<OwnPart>();
    std::vector<OwnPart> beside = standing;
    if (!money.empty()) beside.insert(beside.end(), money.begin() + 1, money.end());
    bool changedMeanwhile = false;
    if (!Change(due, [&](TODO& t) {
          changedMeanwhile = t.OK() != kOpen || rt::AllTrim(t.NFLUP()) != rt::AllTrim(due.flow);
          if (changedMeanwhile || !SettleCurrent(t, date_, due.receipt)) return false;
          if (own && money.empty()) return t.KeepOwnPaymentBeside(asks, cover_.typed, standing);
          if (own) return t.KeepOwnPaymentBeside(money.front().amount, money.front().payment, beside);
          if (!t.KeepPartPaid(paidBeside)) return false;
          if (restPaidBeside && t.KeepOwnPaymentBeside(0, {}, standing)) return true;
          if (kept > 0) {
            return t.KeepOwnPaymentBeside(kept, standing.front().payment, {standing.begin() + 1, standing.end()});
          }
          return !OwnPartChanged(due) || t.KeepOwnPayment(0);
        }, own)) {
      for (const OwnPart& m : money) {
        for (CoverPayment& p : payments_) {
          if (p.link == m.payment) p.amount = rt::Round(p.amount + m.amount, 2);
        }
      }
      if (changedMeanwhile) {
        told_ += "\rLa scadenza del " + rt::DTOC(due.data, true) + " (" + Euro(asks) +
                 ") è stata cambiata da un altro operatore: il pagamento non l'ha saldata.";
        due.theirs = true;
        continue;
      }
      held_ = true;
      break;
    }
    due.settled = true;
    if (!own) due.part = paidBeside;
    if (own) settledOnRecords_ = rt::Round(settledOnRecords_ + asks, 2);
    settled_ += asks;
    ++count_;
  }
  if (!held_) LowerByTheRest(rt::Round(available - settled_, 2));
}

// What the payments pay beyond the instalments they settle lowers the
// earliest open one not at the bank, which then asks the rest; the other
// open ones ask their whole amount again, less what their own payment
// pays there (a payment lowered or deleted gives back what it paid on
// them). Money no such instalment can take is told, with the ones at the
// bank it was left for.
void Reconciliation::LowerByTheRest(double rest) {
  rest = std::max(0.0, rest);
  std::vector<const Due*> atBank;
  for (const Due& due : dues_) {
    if (!due.settled && due.atBank) atBank.push_back(&due);
  }
  const auto dates = [](const std::vector<const Due*>& dues) {
    std::string out;
    for (size_t i = 0; i < dues.size(); ++i) {
      const Due& d = *dues[i];
      out += std::string(i == 0 ? "" : i + 1 == dues.size() ? " e " : ", ") + "del " + rt::DTOC(d.data, true) + " (" +
             Euro(d.Asks()) + ", flusso " + d.flow + (d.receiptNo.empty() ? "" : ", ricevuta n. " + d.receiptNo) + ")";
    }
    return out;
  };
  for (Due& due : dues_) {
    if (held_) return;
    if (due.settled || due.atBank || due.theirs) continue;
    // Its own part stays on it; the other payments pay what it asks beyond.
    const double pooled = rt::Round(std::min(rest, std::max(0.0, due.amount - due.claimed)), 2);
    rest = rt::Round(rest - pooled, 2);
    const double part = rt::Round(due.claimed + pooled, 2);
    const bool ownChanged = OwnPartChanged(due);
    if (rt::Round(part - due.part, 2) == 0 && !ownChanged) continue;
    // Read again under its lock: presented by another workstation since it
    // was read, it asks what the bank was sent, and the rest goes on to the
    // next one, as for any receipt at the bank.
    bool presented = false;
    if (!Change(due, [&](TODO& t) {
          presented = AtTheBank(t);
          if (presented) {
            due.flow = rt::AllTrim(t.NFLUP());
            due.receiptNo = rt::AllTrim(t.PROTRI());
            due.part = std::max(0.0, rt::Round(t.IMPACC(), 2));
          }
          return !presented && t.KeepPartPaid(part) && (!ownChanged || RecordOwnPart(t, due));
        })) {
      if (presented) {
        due.atBank = true;
        atBank.insert(std::upper_bound(atBank.begin(), atBank.end(), &due,
                                       [](const Due* a, const Due* b) { return a->data < b->data; }),
                      &due);
        rest = rt::Round(rest + pooled, 2);
        continue;
      }
      held_ = true;
      return;
    }
    due.part = part;
    if (ownChanged) KeepRecordedParts(due);
    ++count_;
    std::vector<const Due*> before;
    for (const Due* b : atBank) {
      if (b->data <= due.data) before.push_back(b);
    }
    if (pooled > 0 && !before.empty()) {
      const bool one = before.size() == 1;
      told_ += std::string("\r") + (one ? "La scadenza " : "Le scadenze ") + dates(before) +
               (one ? " è presentata in banca e non è ridotta" : " sono presentate in banca e non sono ridotte") +
               ": i pagamenti riducono la scadenza del " + rt::DTOC(due.data, true) + ", che chiede ora " +
               Euro(due.Asks()) + ".";
    }
  }
  // Told where a payment is typed, or taken off the instalment it settled:
  // a later save of the document leaves the money where it was, and the
  // clerk has been told of it already.
  if (rest > 0 && !atBank.empty() && (cover_.askAtBank || TellingUnplacedPayments::Active())) {
    told_ += "\r" + Euro(rest) + " dei pagamenti del documento non riducono nessuna scadenza: restano per " +
             (atBank.size() == 1 ? "la scadenza " : "le scadenze ") + dates(atBank) +
             (atBank.size() == 1 ? ", presentata in banca: se la banca la incassa"
                                 : ", presentate in banca: se la banca le incassa") +
             ", vanno restituiti al cliente.";
  }
}

// Copies in two years' agendas that disagreed (kept apart before): the
// one further on stands, and the others take its state now, once.
void Reconciliation::AlignDisagreeing() {
  std::string disagreeing;
  for (const Due& due : dues_) {
    if (!due.disagree) continue;
    if (std::find(aligned_.begin(), aligned_.end(), DueRecord{due.year, due.recno}) == aligned_.end()) {
      TODO& t = TableOf(due.year);
      if (!t.IsOpen() || !t.GoTo(due.recno)) continue;
      Follow(KeepCopiesAlike(t, due.year));
    }
    disagreeing += (disagreeing.empty() ? "" : ", ") + rt::DTOC(due.data, true);
  }
  if (!disagreeing.empty()) {
    told_ += "\rLe scadenze del " + disagreeing +
             " non erano uguali nelle agende dei due anni: ora lo sono, come quella saldata, presentata o ridotta.";
  }
}

int Reconciliation::Tell(bool goingOn) {
  // Only a due date another workstation held is told as theirs: one whose
  // write failed says why.
  if (held_ && !goingOn) {
    told_ += unwritten_.empty() ? std::string("\rUna scadenza del documento è utilizzata da un altro operatore:\r"
                                              "non è stata aggiornata e va sistemata dall'agenda.")
                                : "\rUna scadenza del documento non è stata aggiornata (" + unwritten_ +
                                      "):\rva sistemata dall'agenda.";
  }
  told_ += copiesLeft_;
  if (!told_.empty()) shell::WARNING(told_.substr(1));
  return count_;
}

}  // namespace

namespace {

// Whether the document's due dates stand under the number or date it had
// before a change they did not all take.
bool HeldUnderFormerName(const InscadArgs& args) {
  return args.origin == DueOrigin::kDocument && args.formerly &&
         !Found(false, ProtocolKey(args.protocol), args.formerly->first, args.formerly->second).empty();
}

}  // namespace

bool DueDatesMissing(const InscadArgs& args, const rt::Date& today) {
  if (rt::Round(args.taxable + args.vat, 2) <= 0 || rt::AllTrim(args.paymentCode).empty()) return false;
  const rt::Date date = args.date.IsEmpty() ? today : args.date;
  const bool journal = args.origin == DueOrigin::kJournalEntry;
  if (!Found(journal, ProtocolKey(args.protocol), DueDateNumber(args, shell::Glob().workingYear),
            journal ? date : args.date).empty()) {
    return false;
  }
  if (HeldUnderFormerName(args)) return false;
  return !tables::SCADPAG(args.paymentCode, date, args.taxable, args.vat).empty();
}

std::string DueDateNumber(const InscadArgs& args, std::string_view workingYear) {
  if (args.origin == DueOrigin::kDocument && rt::SubStr(args.causale, 2, 1) == "V") {
    return rt::PadL(rt::AllTrim(args.number) + "/" + std::string(workingYear), kNdocWidth);
  }
  return args.number;
}

std::vector<tables::Instalment> INSCAD(const InscadArgs& args, const rt::Date& today) {
  shell::RefreshYearList();
  std::vector<tables::Instalment> rows;
  if (rt::Round(args.taxable + args.vat, 2) <= 0) return rows;
  const shell::Globals& g = shell::Glob();
  const bool journal = args.origin == DueOrigin::kJournalEntry;
  const std::string number = DueDateNumber(args, g.workingYear);
  const rt::Date date = args.date.IsEmpty() ? today : args.date;
  const std::string key = ProtocolKey(args.protocol);

  // One workstation at a time scans and writes: two saves of the same
  // document at the same moment never both find nothing and both write.
  // The other one's writing takes a moment: the wait is shown meanwhile.
  std::unique_ptr<TodoFileLock> lock;
  if (const std::unique_ptr<TODO> working = OpenYear(g.workingYear, true); working->IsOpen()) {
    data::PROGWIN wait;
    lock = std::make_unique<TodoFileLock>(working->Path(), TodoLock::kInstalments, kWaitSeconds,
                                          [&wait] { ShowWait(wait); });
    wait.Destroy();
    if (!lock->Held()) {
      shell::WARNING(kBusy);
      return rows;
    }
  }

  // A document without a date finds the due dates made for it on any day.
  const std::vector<Due> found = Found(journal, key, number, journal ? date : args.date);
  const double total = rt::Round(args.taxable + args.vat, 2);
  const double credited = rt::Round(std::min(std::fabs(args.credited), total), 2);
  if (!found.empty()) {
    double sum = 0;
    for (const Due& due : found) {
      sum += due.amount;
      tables::Instalment row;
      row.due = due.data;
      row.amount = due.amount;
      rows.push_back(row);
    }
    // Paid and presented due dates keep their amounts: the credit notes
    // come off the others only.
    const double owed = rt::Round(total - TakenByCredit(found, total, credited), 2);
    lock.reset();  // a box never holds the other workstations' due dates back
    if (rt::Round(sum, 2) != total && rt::Round(sum, 2) != owed) {
      shell::WARNING(kTotalsDiffer);
    } else if (args.message) {
      shell::WARNING(kAlreadyThere);
    }
    return rows;
  }

  if (HeldUnderFormerName(args)) {
    lock.reset();
    shell::WARNING(kFormerName);
    return rows;
  }
  if (rt::AllTrim(args.paymentCode).empty()) return rows;
  rows = tables::SCADPAG(args.paymentCode, date, args.taxable, args.vat);
  // What a credit note standing already takes off each instalment.
  std::vector<double> taken(rows.size(), 0);
  if (credited > 0) {
    std::vector<Due> plan(rows.size());
    std::vector<double> amounts;
    for (const tables::Instalment& row : rows) amounts.push_back(row.amount);
    std::vector<size_t> passed;
    TakeOff(plan, amounts, credited, passed);
    for (size_t i = 0; i < rows.size(); ++i) {
      taken[i] = rt::Round(rows[i].amount - amounts[i], 2);
      rows[i].amount = amounts[i];
    }
  }
  if (rows.empty() || !args.write) return rows;

  // All or none: every year's table is opened before the first append, and
  // an append that fails takes back the ones made before it.
  std::vector<std::pair<std::string, std::unique_ptr<TODO>>> tables;
  auto tableOf = [&](const std::string& year) -> TODO* {
    for (auto& [y, t] : tables) {
      if (y == year) return t.get();
    }
    tables.emplace_back(year, OpenYear(year, false));
    return tables.back().second.get();
  };
  struct Step {
    std::string year;
    TODO* todo;
    const tables::Instalment* row;
    double taken;
  };
  std::vector<Step> plan;
  for (size_t i = 0; i < rows.size(); ++i) {
    const tables::Instalment& row = rows[i];
    std::string year = std::to_string(row.due.Year());
    if (!AgendaYear(year)) year = g.workingYear;
    TODO* todo = tableOf(year);
    if (!todo->IsOpen() || !todo->OpenCheckPassed()) {
      lock.reset();
      shell::WARNING(std::string(kNotWritten) + "l'agenda dell'anno " + year + " non si apre.");
      return {};
    }
    plan.push_back({year, todo, &row, taken[i]});
  }
  // A written due date, or one whose take-back failed: its year and record.
  std::vector<std::pair<std::string, uint32_t>> written;
  for (const auto& [year, todo, row, creditTaken] : plan) {
    TODO& t = *todo;
    bool takenBack = true;
    const data::WriteResult r = data::AppendRecord(t, [&](db::DbServer&) {
      return t.OK(kOpen) && t.SOGGETTO(args.subject) && t.NDOC(number) && t.DATADOC(date) &&
             (journal ? t.P_NOTA(key) : t.N_PROT(key)) && (!row->riba || t.CAT(kRiBa)) && t.PAGA(args.payable) &&
             t.DATA(row->due) && t.IDRATA(NewInstalmentIdentity()) && t.IMPORTO(row->amount) &&
             (row->amount > 0 || SettleCurrent(t, today, false)) &&
             (creditTaken <= 0 || t.KeepCreditTaken(creditTaken)) &&
             t.CAUSALE(args.causale) &&
             t.PNOTAOK(args.postToJournal) && t.DESPAG(row->descrizione);
    }, &takenBack);
    if (r != data::WriteResult::kWritten) {
      std::vector<std::pair<std::string, uint32_t>> maybe;
      if (!takenBack) maybe.emplace_back(year, t.RecNo());
      for (const auto& [doneYear, recno] : written) {
        TODO* done = tableOf(doneYear);
        if (!done->GoTo(recno) || data::DeleteRecord(*done) != data::WriteResult::kWritten) {
          maybe.emplace_back(doneYear, recno);
        }
      }
      const std::vector<tables::Instalment> stay = Staying(maybe, journal, key, date);
      lock.reset();
      std::string left;
      for (const tables::Instalment& s : stay) {
        left += "\r" + rt::DTOC(s.due) + "  " + shell::NSTR(s.amount, 2, 2);
      }
      shell::WARNING(std::string(kNotWritten) + "la scrittura nell'agenda dell'anno " +
                     std::to_string(row->due.Year()) + " non è riuscita." +
                     (stay.empty() ? "" : "\rNon è stato possibile togliere dall'agenda queste scadenze del "
                                          "documento, che vanno eliminate a mano:" + left));
      return stay;
    }
    written.emplace_back(year, t.RecNo());
  }
  return rows;
}


OpenAtTheBank ReceiptsAtTheBank(std::string_view protocol, const rt::Date& documentDate, const std::string& year) {
  shell::RefreshYearList();
  OpenAtTheBank out;
  const std::string from = year.empty() ? shell::Glob().workingYear : year;
  for (const Due& due : DuesOf(false, ProtocolKey(protocol), std::nullopt, documentDate, from)) {
    if (due.settled || !due.atBank || due.Asks() <= 0) continue;
    out.asked = rt::Round(out.asked + due.Asks(), 2);
    out.named += std::string(out.named.empty() ? "" : "\r") + "Scadenza del " + rt::DTOC(due.data, true) + " (" +
                 Euro(due.Asks()) + "), flusso " + due.flow +
                 (due.receiptNo.empty() ? "" : ", ricevuta n. " + due.receiptNo);
  }
  return out;
}

namespace {
int tellingUnplaced = 0;

DocumentCoverQuery& CoverQuery() {
  static DocumentCoverQuery query;
  return query;
}
}  // namespace

void SetDocumentCoverQuery(DocumentCoverQuery query) { CoverQuery() = std::move(query); }

WaitingMoney WaitingForReceipt(const TODO& todo, const std::string& year) {
  if (!CoverQuery() || todo.OK() == kSettled || !AtTheBank(todo)) return {};
  shell::RefreshYearList();
  const std::optional<DocumentRef> document = FindDueDocument(DueDocumentKeyOf(todo));
  if (!document) return {};
  const std::optional<DueCover> cover = CoverQuery()(*document);
  if (!cover) return {};
  const std::string from = cover->year.empty() ? shell::Glob().workingYear : cover->year;
  Reconciliation reading(DuesOf(false, ProtocolKey(todo.N_PROT()), std::nullopt, todo.DATADOC(), from), *cover,
                         todo.DATADOC(), rt::Date());
  reading.ClaimOwnPayments();
  return reading.Waiting({year, todo.RecNo()});
}

TellingUnplacedPayments::TellingUnplacedPayments() { ++tellingUnplaced; }
TellingUnplacedPayments::~TellingUnplacedPayments() { --tellingUnplaced; }
bool TellingUnplacedPayments::Active() { return tellingUnplaced > 0; }

std::string AtTheBankQuestion(const rt::Date& due, double amount, std::string_view flow, std::string_view receipt) {
  return "La scadenza del " + rt::DTOC(due, true) + " (" + Euro(std::fabs(amount)) +
         ") è presentata in banca con il flusso " + rt::AllTrim(flow) + ", ricevuta n. " + rt::AllTrim(receipt) +
         ":\rla banca la incasserà comunque, se la Ri.Ba. non viene richiamata.\r\rSaldarla con questo pagamento ?";
}

int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, double paid, const rt::Date& date) {
  DueCover cover;
  cover.paid = paid;
  return SettlePaidDueDates(protocol, documentDate, cover, date);
}

int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, const DueCover& cover,
                       const rt::Date& date) {
  // The document's due dates may stand in a year another workstation made
  // after this one started, and one that opens again belongs there too.
  shell::RefreshYearList();
  const std::string year = cover.year.empty() ? shell::Glob().workingYear : cover.year;
  int changed = 0;
  // Once more from what the agendas hold when another workstation changed
  // a due date while it was being read.
  for (int pass = 0; pass < 2; ++pass) {
    Reconciliation reconciliation(DuesOf(false, ProtocolKey(protocol), std::nullopt, documentDate, year), cover,
                                  documentDate, date);
    reconciliation.ClaimOwnPayments();
    reconciliation.ReopenUncovered();
    reconciliation.FollowCreditNotes();
    reconciliation.SettleByPayments();
    reconciliation.AlignDisagreeing();
    const bool again = pass == 0 && reconciliation.Stale();
    changed += reconciliation.Tell(again);
    if (!again) break;
  }
  return changed;
}

}  // namespace duedates
