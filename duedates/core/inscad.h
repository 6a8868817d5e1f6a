// INSCAD: the due dates of a sales or purchase document, or of a journal
// entry that records an invoice, one open TODO record per instalment of its
// payment term. The document store (on saving an invoice, from the form's
// due-dates button, in batch conversion) and the journal entry form (its
// due-dates button) call it; nobody else writes instalments.
// SettlePaidDueDates, below with its own contract, is the one
// reconciliation of a document's due dates with its plan, its payments and
// its credit notes, whatever road changed them.
//
// Contract:
// - Nothing happens and an empty list comes back when taxable + VAT is not
//   above zero.
// - A document's due dates carry its protocol in N_PROT, a journal entry's
//   in P_NOTA, both as ProtocolKey() makes it (the whole protocol, never cut),
//   and the scan looks them up with the same key.
// - The scan: the working year's TODO and each later year that has a folder
//   (consecutive years only, as long as the data folder has them) are read
//   shared and read-only; a record of the protocol counts when its NDOC and
//   DATADOC are the document's (another document of another year with the
//   same protocol does not). A due date the new year's creation copied
//   counts once with its copies (due_copies.h), as the copy further on
//   stands. When any is found nothing is written: the found
//   rows come back (only their due date and amount filled), and the user is
//   warned when their total differs from the document's (always), or when it
//   agrees and `message` is set. They agree with the document's total, or
//   with that total less what `credited` (its credit notes) takes off them:
//   all of it, but for what the paid and presented ones, which keep their
//   amounts, leave no room for.
// - A document whose due dates still carry the number or date it had before
//   (`formerly`: some did not take the change) has them: none is made under
//   its new ones, the user is told and an empty list comes back.
// - Otherwise the instalments of the payment term (tables::SCADPAG) for the
//   document date are computed; an empty or unknown code gives none;
//   `credited` comes off them latest first, never below zero, and one it
//   takes whole is written settled on `today`. With
//   `write` each is appended to the TODO of the year it falls in when that
//   year has a folder, else to the working year's, whole and committed
//   (data::AppendRecord), each with an identity of its own (IDRATA); the
//   rows come back either way. Written all or
//   none: a year's table that does not open stops the writing before the
//   first append, and a failed append takes back those made before it; the
//   user is told why and an empty list comes back. What cannot be taken
//   back (a full disk refuses the deletion too) is named in the message
//   (due date and amount) and comes back instead: the list then holds
//   exactly the due dates of the document that the agenda keeps.
// - A sales document's number (causale letter 2 "V") is stored and matched
//   as the trimmed number + "/" + working year, right-aligned in 15.
// - An empty document date is today's for the instalments and DATADOC; the
//   scan of a document without a date finds the due dates of its protocol
//   and number made on any day (InstalmentsOf), so calling again for the
//   same document finds what the first call wrote, whenever it did.
// - The scan and the writing run under a lock of the working year's TODO
//   file that one workstation holds at a time: two saves of one document
//   never both write. Another workstation's writing is waited for (5 s), the
//   wait shown (data::PROGWIN); no box is shown while the lock is held.
//   Without it the user is told and nothing is written (an empty list comes
//   back, so the caller may try again).
// - The working year, its folder list and the data folder are the run's
//   (shell::Glob()); no process-wide folder is changed.
#ifndef ZUBO_DUEDATES_CORE_INSCAD_H_
#define ZUBO_DUEDATES_CORE_INSCAD_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "platform/rt/date.h"
#include "tables/core/scadpag.h"

namespace duedates {

// Whose due dates: the journal entry form passes kJournalEntry, every
// document caller kDocument.
enum class DueOrigin { kDocument, kJournalEntry };

struct InscadArgs {
  DueOrigin origin = DueOrigin::kDocument;
  std::string subject;      // registry name (SOGGETTO)
  std::string paymentCode;  // PAGAMEN code
  std::string protocol;     // MOVIDOC NUMPROT, or the journal entry's protocol
  std::string number;       // document number as typed or stored
  rt::Date date;            // document date; empty: today
  double taxable = 0;
  double vat = 0;
  std::string causale;      // "P" + side letter + kind letter
  bool payable = false;     // PAGA
  bool postToJournal = false;  // PNOTAOK
  bool message = false;     // warn also when the existing due dates agree
  bool write = true;        // false: compute only
  double credited = 0;      // what the document's credit notes take off what falls due
  // The number (as its due dates carry it) and date of a document before a
  // change of them some of its due dates did not take.
  std::optional<std::pair<std::string, rt::Date>> formerly;
};

// The instalment rows found or computed (tables::Instalment: description,
// terms code, method code, bank-receipt flag, end-of-month flag, day offset,
// due date, amount, bank).
std::vector<tables::Instalment> INSCAD(const InscadArgs& args, const rt::Date& today = rt::Date::Today());

// Whether a document whose payment term has instalments, for a total above
// zero, has none of its due dates in the agenda (as INSCAD looks them up).
bool DueDatesMissing(const InscadArgs& args, const rt::Date& today = rt::Date::Today());

// A payment of a document, sign aside, on the day it was received.
struct CoverPayment {
  rt::Date date;
  double amount = 0;
  std::string link{};  // its record (PaymentLink: its year and protocol); "": not told
};

// What covers a document paid from the document itself, and the payment
// plan its due dates were made by.
struct DueCover {
  double paid = 0;          // its payments, sign aside (`payments` when given: their sum)
  std::vector<CoverPayment> payments;  // each of its payments, in the order they were recorded
  double credited = 0;      // the totals of its standing credit notes
  std::string paymentCode;  // its PAGAMEN code; empty: the amounts stay as stored
  double taxable = 0;       // what falls due by the plan, as INSCAD was given it
  double vat = 0;
  bool askAtBank = false;   // a payment typed on the document: the clerk may let it settle one at the bank
  std::string year;         // the year whose documents hold it; "": the working year
  std::string typed{};      // the link of the payment typed on the document, when `askAtBank`
  // The caller tells what the payments and credit notes pay beyond the
  // document, once it is settled: credit that no due date takes within
  // that money is not told again here.
  bool excessToldApart = false;
};

// The reconciliation of a document's due dates: whatever road changed the
// document, its payments or its credit notes, its instalments (N_PROT, same
// document date) in the document's year (`cover.year`) and the later years
// with a folder are set from what covers it.
//
// What it works on:
// - An instalment is known by its identity (IDRATA), not by its date or its
//   amount: two instalments of one document may fall on one date. Its
//   records in several years' agendas (the carry-over's copies, the copies
//   the roads make) are that one instalment and count once (due_copies.h):
//   the copy further on stands for it, every change is written to each of
//   them alike, and copies found disagreeing take its state, which the user
//   is told once. Records made before instalments had an identity pair as
//   they always did (by date, then by order).
// - A due date's own payment is the payment record it was settled with:
//   the agenda's settlement's payment, or the payment typed on the document
//   that the clerk let settle it at the bank (`cover.typed`). The due date
//   names that record (IDPAG, PaymentLink) and what it paid on it (IMPPAG).
//   It is that record, whatever other payments of that day and amount
//   stand. A due date settled before payments were named (IMPPAG alone),
//   and a receipt the bank's outcome settled (what it asked), keep the
//   older reading: a payment of the document on its settlement day
//   (DATA_OK) of at least that much, or of at least the due date's amount
//   where it paid more, each claimed once; one that names the payment the
//   bank's outcome wrote for it (IDINC) claims that payment for what of
//   the bank's money it records (what it asked less IMPINC). A receipt the
//   bank collected, its paid outcome recorded on it, stays settled by the
//   bank whatever else stands: the bank's outcome applies once.
// - What the payments as a whole paid on an instalment they do not settle
//   is kept on it (IMPACC, beside its amount, which stays the plan's less
//   the credit notes'): it asks the rest (AskedAmount), in the agenda, the
//   bank-receipt selection, its flow and the bank's return. A due date
//   settled with its own payment or collected by the bank keeps what the
//   payments paid on it beside what its payment paid; one at the bank keeps
//   it too: it was presented for the rest.
// - A receipt is at the bank while the at-the-bank test holds for it
//   (AtTheBank, at_bank.h): from its presentation (its flow, NFLUP) until
//   the bank's outcome or its recall is recorded. Settling or reopening it
//   leaves its flow, its receipt and its letter as they are. A receipt
//   whose recall is recorded is back from the bank: the payments and the
//   credit notes reach it as any open instalment, though its recalled flow
//   still names it until that flow is deleted.
//
// Its phases, in this order:
// 1. Own payments: a due date settled with its own payment stays settled
//    while that payment stands: its record still there, paying at least
//    what the settlement recorded (IMPPAG, up to the due date's amount).
//    It then claims what that payment now pays, up to its amount: raised,
//    the due date is paid whole and only the rest is the other payments'.
//    One settled for less than it asked is one the clerk chose to close for
//    the amount typed (the agenda asks first, memo_editor.h): raised
//    part-way, it stays closed as the clerk made it. A due date whose rest
//    the clerk kept asked stays open, its payment named on it (IDPAG) for
//    the part it paid there (IMPPAG, within IMPACC), and each further part
//    settled so on it with its own payment (PAGPARZ): while a part's
//    payment stands it pays that instalment alone, up to that part, and no
//    other payment, credit note or deletion moves the part elsewhere;
//    lowered or deleted, the payment takes back from it exactly what it no
//    longer pays, the other parts staying as they are. Settled (its rest
//    paid by the agenda, or by the payments beside its parts, the first
//    part then its own payment), it keeps the other parts beside its own
//    payment, counted as what the payments paid on it, and holds them again
//    as its parts when it opens. One at the bank takes no such part: its
//    payment is one of the others.
//    Its own payment lowered below what it paid there, or deleted, it no
//    longer stands settled by it, and the next phases decide it as any
//    other; but what that payment still pays there stays on it: opened
//    again, it holds that first, as its own part, beside the other parts.
//    So a part the clerk settled stays on the instalment the clerk chose
//    through every later step (the instalment settled and opened again by
//    other payments or credit notes, the part's payment lowered or
//    deleted), in every year's copy alike: a payment lowered gives back
//    exactly what it no longer pays there, and never moves the rest of its
//    part to another instalment. What the other payments paid on it
//    (IMPACC), as far as its own payment leaves it unpaid, and what they
//    paid on one at the bank, are theirs first.
// 2. Payments no longer covering: the other payments settle whole
//    instalments, earliest first, as the agenda settles them (SettleCurrent,
//    on `date`). The latest settled ones they no longer cover, beside what
//    they paid of the bank's money collected twice (phase 4), open again (a
//    payment corrected downward or deleted, the bank's payment that money
//    made given back to its receipt); one that opens at the bank
//    still keeps what the payments paid on it, counted there alone; where
//    they no longer pay even what a settled or presented due date keeps,
//    what they lack comes back as a new open due date of its date, latest
//    first, as a credit note's does, and the kept one, lowered alike, asks
//    what it asked.
// 3. Credit notes: they change the due dates as they stand, amounts set by
//    hand included: what they took so far is what the due dates (settled
//    and open) lack of the document's total (taxable + VAT). More credit is
//    taken off the latest due dates that are neither settled nor presented,
//    never below zero nor below an open one's own part, and each due date
//    keeps what was taken off it
//    (IMPNC); a presented one it passes by is named, and so is the part no
//    due date can take. Less credit is given back where it was taken:
//    exactly what each due date lost, the open ones earliest first, then,
//    where the one it lowered is paid or presented, as a new open due date
//    of that amount on its date (named to the user): a new instalment with
//    an identity of its own, which stands in the later years' agendas too
//    (the paid one's copies beside it, or, where it has none, a copy as the
//    carry-over would make it). What was taken before the due dates kept
//    it (older tables) comes back as far as each date's instalment of the
//    plan (SCADPAG of the payment code, the document date and its amounts)
//    lacks it: to the latest open one, to those it took whole, to the paid
//    or presented ones as above, then to the other open ones. A paid or
//    presented due date keeps its amount, its payment and its state. The
//    plan's dates are those of the plan for the document's date, or, for an
//    instalment that kept its day when the document's date was corrected
//    (TODO::PlanDate), of the plan for the date it kept it from: credit
//    notes reach the plan's instalments as before the correction. Due
//    dates that are not on the plan's dates, or add up to more than the
//    document, keep their amounts, and what of the credit notes they still
//    ask beyond what the document owes is named, to be taken off by hand.
//    A due date the credit takes whole is settled on `date`; given back, it
//    is opened again for the payments.
// 4. Payments settling: what the payments cover beyond the settled ones
//    (and beyond what they paid of the bank's money a receipt the bank
//    collected holds as collected twice, IMPINC) settles the open
//    instalments in date order (one holding its own part
//    for what it asks beyond it, keeping that part; one its own parts pay
//    whole is settled whatever an earlier one still asks); what pays no
//    whole one lowers the earliest open one not at the bank, which asks the
//    rest (paying the rest settles it), and every other open one not at the
//    bank asks its whole amount (a payment lowered or deleted gives back
//    exactly what it paid on it). When the payments pass by ones at the bank to
//    lower a later one, or when nothing is left that can take what they
//    pay, the clerk is told, naming the ones at the bank (their flow and
//    receipt) the money was left for. One at the bank is never lowered,
//    and never settled by them, which pass it by for the next ones; only a
//    payment typed on the document (`askAtBank`) settles one, for what it
//    asks, and only after the clerk, told which flow and receipt hold it and
//    that the bank will collect it too unless recalled, says yes (default
//    no): it then records the money that settles it (SETTLEMENTS.md): the
//    payment typed, then the money the other payments leave beyond what the
//    payments settled or kept so far, latest first by date, each payment
//    with what it pays there, written while every copy is held. In phase 1
//    it stays settled while each of them still pays what is recorded; one
//    of them gone or lowered below it, it goes back to the bank in phase
//    2, whatever the other payments still cover, and the clerk is told. A
//    receipt settled so before records were written names one payment for
//    all it asked: that one alone settles it. One the payments
//    would settle is read again under its lock: settled or presented by
//    another workstation since it was read (while the clerk was asked), it
//    is left as that workstation made it, named to the user, and the
//    payments go on to the next ones.
// 5. Copies: those that disagreed are aligned (see above).
// A due date of an earlier year that opens again, in any phase, stands in
// every later year's agenda, as the year's carry-over would have put it
// there: where a later year holds no copy of it, one is made (CarryForward)
// while it is locked, and what the later phases change of it reaches that
// copy too: every year's copy of an instalment ends with the same amount
// and state. The later years are those of the data folder as it stands
// (the run's year list read afresh): another workstation may have made one
// since this one started. A due date held by another workstation (a copy
// too) stays as it is, the phases after it change nothing and the user is
// told. A record this process holds already (HeldDueDates, due_copies.h)
// is written through that hold, never told as another's; a write that
// fails is told as such. A give-back of phase 2 is whole or not at all:
// the kept due date is held in every year's agenda and read again first
// (changed by another workstation since it was read, the reconciliation
// starts once more from what the agendas hold), the new due date then
// written beside it and the kept one lowered; a lowering that fails takes
// the new due date back. Returns how many due dates were changed.
int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, const DueCover& cover,
                       const rt::Date& date);
// The same with `paid` as the payments and the amounts as stored.
int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, double paid, const rt::Date& date);

// The money a receipt at the bank has waiting for it: what its document's
// payments pay beyond the instalments they settled, the parts they keep and
// what the open instalments not at the bank ask (the money the
// reconciliation tells as left for the receipts at the bank), as far as the
// receipts due before it leave it and it asks. Each payment with its share,
// the latest money first.
struct WaitingMoney {
  std::vector<OwnPart> money;
  double amount = 0;
  bool othersOpen = false;  // another instalment, not at the bank, still asks something
};
// What covers the document `document` now (its payments, credit notes and
// plan): registered by the document form beside the payment service.
using DocumentCoverQuery = std::function<std::optional<DueCover>(const DocumentRef& document)>;
void SetDocumentCoverQuery(DocumentCoverQuery query);
// What waits for the receipt `todo` stands on (of `year`'s agenda), read
// afresh; nothing when it is not open at the bank, its document is not
// found or no query is registered.
WaitingMoney WaitingForReceipt(const TODO& todo, const std::string& year);

// While one stands, the reconciliations tell what the payments pay that no
// instalment takes, the ones at the bank named, as where a payment is typed
// on the document (`askAtBank`): for a road that takes a payment off the
// instalment it settled (a settlement reopened), where the clerk was never
// told that the money now waits on receipts the bank will collect.
class TellingUnplacedPayments {
 public:
  TellingUnplacedPayments();
  ~TellingUnplacedPayments();
  TellingUnplacedPayments(const TellingUnplacedPayments&) = delete;
  TellingUnplacedPayments& operator=(const TellingUnplacedPayments&) = delete;
  static bool Active();
};

// What the clerk is asked before a payment settles an instalment at the
// bank (presented in `flow` as receipt `receipt`): the bank collects it too
// unless it is recalled. Asked with No as the default.
std::string AtTheBankQuestion(const rt::Date& due, double amount, std::string_view flow, std::string_view receipt);

// The instalments of a document (its protocol and date, found as the
// reconciliation finds them from `year`, "" the working year) that are open
// at the bank: the bank collects them unless they are recalled. What they
// ask in all, and each named with its flow and receipt, one a line.
struct OpenAtTheBank {
  double asked = 0;
  std::string named;
};
OpenAtTheBank ReceiptsAtTheBank(std::string_view protocol, const rt::Date& documentDate, const std::string& year);

// The form of NDOC a document's due dates carry (see the contract).
std::string DueDateNumber(const InscadArgs& args, std::string_view workingYear);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_INSCAD_H_
