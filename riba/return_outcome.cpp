#include "riba/return_outcome.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/lockr.h"
#include "data/okdb.h"
#include "data/retry_clock.h"
#include "data/status_text.h"
#include "data/table_folders.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/store/movidoc.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/flow_order.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/logic/settlement.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "riba/bank_payment_year.h"
#include "riba/flow_issue.h"
#include "riba/flow_repair.h"
#include "platform/rt/held_boxes.h"
#include "riba/return_files.h"
#include "riba/riflux_logic.h"

namespace riba {
namespace {

// What the note says of each due date (FlowJournal::Due::rbok), and that a
// paid one's payment is written or being written (FlowJournal::Due::protri).
constexpr std::string_view kPaid = "P";
constexpr std::string_view kUnpaid = "I";
constexpr std::string_view kCollectedTwice = "T";
// Paid to the bank while another payment had settled it: the bank's money
// is its document's payment as far as the document still owed it.
constexpr std::string_view kPaidBesideASettlement = "S";
constexpr std::string_view kPaymentWritten = "X";
constexpr char kPaymentBeingWritten = 'W';
// The state of a bank receipt whose outcome is recorded.
constexpr std::string_view kOutcomeState = "R";
// The receipts a file made before their standing presentation speaks of.
constexpr std::string_view kToldAfter =
    " Ri.Ba. presentate dopo la creazione del file, o nel suo stesso giorno, lasciate come sono:";

std::string ReturnDueFailure(const db::DbServer& todo) {
  return "Impossibile aggiornare la scadenza " + std::to_string(todo.RecNo()) + ": " +
         data::StatusText(todo.Status());
}

std::string Euro(double v) { return "€ " + shell::NSTR(v, 1, 2, true); }

// The note of a payment being written: its document's payment group as it
// stood before, "W<count>/<total>".
std::string BeingWritten(const duedates::PaymentGroupState& before) {
  return kPaymentBeingWritten + std::to_string(before.count) + "/" + rt::AllTrim(rt::Str(before.total, 15, 2));
}

// Whether the payment noted as being written by `noted` reached the disk:
// its group holds one payment more, or a corrected sum.
bool ReachedDisk(const std::string& noted, const duedates::PaymentGroupState& now) {
  const size_t slash = noted.find('/');
  if (noted.empty() || noted[0] != kPaymentBeingWritten || slash == std::string::npos) return false;
  const int count = static_cast<int>(rt::Val(noted.substr(1, slash - 1)));
  const double total = rt::Val(noted.substr(slash + 1));
  return now.count != count || rt::Round(now.total - total, 2) != 0;
}

// The document of the due date `todo` stands on, as the clerk knows it.
std::string DocumentName(const duedates::TODO& todo) {
  const std::optional<duedates::DocumentRef> found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(todo));
  if (!found) return "documento n. " + rt::AllTrim(todo.NDOC()) + " del " + rt::DTOC(todo.DATADOC());
  return "documento n. " + rt::AllTrim(found->number) + " del " + rt::DTOC(found->date);
}

// The bank receipt `todo` stands on, as the clerk knows it.
std::string ReceiptName(const duedates::TODO& todo) {
  return "Ri.Ba. del " + rt::DTOC(todo.DATA()) + " (" + Euro(duedates::AskedAmount(todo)) + ") di " +
         rt::AllTrim(todo.SOGGETTO()) + ", " + DocumentName(todo);
}

// Why the bank's payment of the receipt `todo` stands on was not written:
// what the payment's own steps said (another desk holding its document,
// say), and what the receipt says meanwhile.
std::string StoppedPayment(const duedates::TODO& todo, const std::vector<std::string>& said) {
  constexpr std::string_view kNotRegistered = "il pagamento non è stato registrato.";
  std::string text = "Il pagamento della " + ReceiptName(todo) + ", incassata dalla banca, non è stato registrato.";
  for (std::string why : said) {
    const size_t line = why.rfind('\r');
    if (line != std::string::npos && std::string_view(why).substr(line + 1) == kNotRegistered) why.resize(line);
    if (!why.empty() && why.back() == ':') why.back() = '.';
    if (!why.empty()) text += "\r" + why;
  }
  return text + "\rLa scadenza resta saldata dall'esito, con il pagamento della banca ancora da registrare.";
}

struct Matching {
  std::vector<std::string> problems;
  std::vector<std::string> told;  // receipts presented again after the file was made
  std::vector<std::string> twice;  // paid to the bank after another payment settled them
  std::vector<std::string> keptSettled;  // unpaid at the bank, settled by another payment
  std::vector<FlowJournal::Due> dues;
  int already = 0;
  int paid = 0, unpaid = 0;
  double paidTotal = 0, unpaidTotal = 0;
};

// The receivable bank receipt the presentation numbered `number`; false
// when there is none.
bool SeekReceipt(duedates::TODO& todo, const std::string& number) {
  todo.OrderScope(db::DbServer::kTop, db::Value(number));
  todo.OrderScope(db::DbServer::kBottom, db::Value(number));
  bool found = false;
  for (todo.GoTop(); !found && !todo.Eof(); todo.Skip(1)) {
    found = !todo.PAGA() && rt::RTrim(todo.CAT()) == duedates::kRiBa;
    if (found) break;
  }
  todo.ClearScope();
  return found;
}

// The agendas a return file's receipts are looked up in: the working year's
// (the caller's table), then each later year with a folder, then each
// earlier one, nearest first. A receipt stands in the agenda of its flow's
// year and in every later one that holds its copy: one settled before the
// new year was made is in the old year's alone, one of a new year's flow
// maybe in the new year's alone. The nearest record found stands for it
// (its copies follow it).
class Agendas {
 public:
  Agendas(duedates::TODO& working, std::string workingYear) : working_(working), year_(std::move(workingYear)) {}

  // The table of `year` ("" or the working year: the caller's); nullptr
  // when it does not open.
  duedates::TODO* Of(const std::string& year) {
    if (year.empty() || year == year_) return &working_;
    for (auto& [y, t] : others_) {
      if (y == year) return t->IsOpen() ? t.get() : nullptr;
    }
    others_.emplace_back(year, duedates::OpenAgenda(year, false));
    duedates::TODO* t = others_.back().second.get();
    return t->IsOpen() ? t : nullptr;
  }
  // The years to look in, the working year first ("").
  std::vector<std::string> Years() const {
    std::vector<std::string> years{""};
    for (const std::string& y : duedates::YearsFrom(year_)) {
      if (y != year_) years.push_back(y);
    }
    for (const std::string& y : duedates::YearsBackFrom(year_)) {
      if (y != year_) years.push_back(y);
    }
    return years;
  }
  // Every table opened, the working year's first.
  std::vector<duedates::TODO*> Opened() {
    std::vector<duedates::TODO*> out{&working_};
    for (auto& [y, t] : others_) {
      if (t->IsOpen()) out.push_back(t.get());
    }
    return out;
  }
  const std::string& WorkingYear() const { return year_; }

 private:
  duedates::TODO& working_;
  std::string year_;
  std::vector<std::pair<std::string, std::unique_ptr<duedates::TODO>>> others_;
};

// The record of the receipt numbered `number` in `agendas`: its year ("":
// the working year) and table; nullptr when no agenda holds it.
std::pair<std::string, duedates::TODO*> FindReceipt(Agendas& agendas, const std::string& number) {
  for (const std::string& year : agendas.Years()) {
    duedates::TODO* t = agendas.Of(year);
    if (t == nullptr) continue;
    if (!year.empty()) {
      t->ClearFilter();
      t->SetOrder("PROTRI");
    }
    if (SeekReceipt(*t, number)) return {year, t};
  }
  return {"", nullptr};
}

// What the documents of a file's paid receipts still owe: what falls due of
// each less what covers it (its payments and credit notes), less what the
// file's earlier receipts of it took. The bank's money counts once: what
// goes beyond is collected twice.
class StillOwed {
 public:
  // What the document of the due date `todo` stands on owes now, read
  // afresh; nullopt when it is not found or cannot be read.
  static std::optional<double> Now(const duedates::TODO& todo) {
    const std::optional<duedates::DocumentRef> found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(todo));
    if (!found) return std::nullopt;
    return Owed(*found);
  }

  // What of `amount`, collected by the bank on the due date `todo` stands
  // on, its document still owes: all of it for a due date whose document
  // is not found or cannot be read.
  double Take(const duedates::TODO& todo, double amount) {
    const std::optional<duedates::DocumentRef> found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(todo));
    if (!found) return amount;
    const auto [at, fresh] = owed_.try_emplace(found->year + "|" + std::to_string(found->recno));
    if (fresh) at->second = Owed(*found);
    if (!at->second) return amount;
    const double taken = std::clamp(rt::Round(*at->second, 2), 0.0, amount);
    *at->second = rt::Round(*at->second - taken, 2);
    return taken;
  }

 private:
  static std::optional<double> Owed(const duedates::DocumentRef& found) {
    documents::MOVIDOC doc(duedates::TablesFolderOf(found.year), true, true);
    if (!doc.IsOpen() || !doc.GoTo(found.recno) || doc.RecNo() != found.recno) return std::nullopt;
    const double total = std::fabs(documents::DueTotalOf(doc));
    if (total <= 0) return std::nullopt;
    return rt::Round(total - documents::CoveredAmount(doc), 2);
  }

  std::map<std::string, std::optional<double>> owed_;
};

// Whether the due date `todo` stands on has its unpaid outcome recorded: it
// carries an outcome and waits for no other (no longer presented), or the
// outcome it carries is of the presentation standing.
bool UnpaidRecorded(const duedates::TODO& todo) {
  if (rt::AllTrim(todo.NFLUE()).empty()) return false;
  return rt::AllTrim(todo.RBOK()) != "G" || duedates::OutcomeOfPresentation(todo);
}

// The day of each presentation flow, read once from the register of its
// own year (the first two digits of its number): the working year's, or an
// earlier year's when the due date came over with the year; nullopt when
// that register does not hold it. A receipt no presentation holds any
// longer is judged by the registers of every year with an agenda (`years`):
// a desk of either year presents receipts, and reads their outcomes.
class PresentationDays {
 public:
  PresentationDays(RIBAFL& register_, const std::string& workingYear, std::vector<std::string> years)
      : register_(register_), workingYear_(workingYear), years_(std::move(years)) {}
  std::optional<rt::Date> Of(const std::string& flow) {
    const auto [at, fresh] = days_.try_emplace(flow);
    if (fresh) at->second = Read(flow);
    return at->second;
  }

  // The latest day the presentation ended by the outcome flow `outcome` can
  // have, for a receipt whose outcome took its presentation from it: the
  // day of the last presentation flow recorded before that outcome, in the
  // register of its year one numbered below it, in another year's one made
  // on or before the outcome's day (any, when that day is not known). The
  // receipt was in one of those flows, never in a later one; nullopt when
  // no register holds one.
  std::optional<rt::Date> EndedBy(const std::string& outcome) {
    const auto [at, fresh] = ended_.try_emplace(outcome);
    if (!fresh) return at->second;
    const std::string own = YearOf(outcome);
    const std::optional<rt::Date> outcomeDay = Of(outcome);
    std::vector<std::string> years = years_;
    if (std::find(years.begin(), years.end(), own) == years.end()) years.push_back(own);
    for (const std::string& year : years) {
      const std::optional<rt::Date> day = WithRegister(year, [&](RIBAFL& r) {
        return year == own ? LastPresentation(r, outcome, std::nullopt) : LastPresentation(r, {}, outcomeDay);
      });
      if (day && (!at->second || *day > *at->second)) at->second = day;
    }
    return at->second;
  }

  // The day of the latest flow deleted from any year's register once
  // recalled (a presentation recalled, or a recall flow): a receipt such a
  // deletion released was presented on that day or before, and its
  // register record, deleted, still tells the day. nullopt when none was.
  std::optional<rt::Date> LastDeleted() {
    if (deletedRead_) return lastDeleted_;
    deletedRead_ = true;
    for (const std::string& year : years_) {
      const std::optional<rt::Date> day = WithRegister(year, [](RIBAFL& r) -> std::optional<rt::Date> {
        std::optional<rt::Date> latest;
        for (uint32_t n = 1; n <= r.LastRec(); ++n) {
          if (!r.GoTo(n)) return latest;
          if (!r.Deleted() || rt::AllTrim(r.TFLUX()) != "R" || r.DATAFLU().IsEmpty()) continue;
          if (!latest || r.DATAFLU() > *latest) latest = r.DATAFLU();
        }
        return latest;
      });
      if (day && (!lastDeleted_ || *day > *lastDeleted_)) lastDeleted_ = day;
    }
    return lastDeleted_;
  }

 private:
  std::string YearOf(const std::string& flow) const { return rt::Left(workingYear_, 2) + rt::Left(flow, 2); }

  std::optional<rt::Date> Read(const std::string& flow) {
    return WithRegister(YearOf(flow), [&](RIBAFL& r) -> std::optional<rt::Date> {
      if (FindFlow(r, flow).value_or(false)) return r.DATAFLU();
      return std::nullopt;
    });
  }

  // What `read` finds in the register of `year`: the working year's, or
  // another year's opened for reading; nullopt when it has none.
  std::optional<rt::Date> WithRegister(const std::string& year,
                                       const std::function<std::optional<rt::Date>(RIBAFL&)>& read) {
    if (year == workingYear_) return read(register_);
    const std::string folder = shell::YearFolderOf(data::CurrentTableFolders().data, year);
    std::error_code error;
    if (year.size() != 4 || !std::filesystem::exists(folder + "ribafl.tdz", error)) return std::nullopt;
    // A register that cannot be read holds no day: the receipt is told.
    rt::HeldBoxes boxes(rt::HeldBoxes::AtEnd::kDrop);
    data::QuietCheckScope quiet;
    RIBAFL other(folder, true, true);
    if (!other.IsOpen()) return std::nullopt;
    return read(other);
  }

  // The day of the highest-numbered presentation flow of `r` ("P", or "R"
  // once recalled; deleted since or not: a deletion takes no receipt back
  // from an outcome) numbered below `below` ("": any) and made on or before
  // `by` (nullopt: any day).
  static std::optional<rt::Date> LastPresentation(RIBAFL& r, const std::string& below,
                                                  const std::optional<rt::Date>& by) {
    std::string latest;
    std::optional<rt::Date> day;
    for (uint32_t n = 1; n <= r.LastRec(); ++n) {
      if (!r.GoTo(n)) return std::nullopt;
      const std::string flow = rt::AllTrim(r.NFLUX());
      const std::string kind = rt::AllTrim(r.TFLUX());
      if ((kind != "P" && kind != "R") || (!below.empty() && flow >= rt::AllTrim(below))) continue;
      if (by && r.DATAFLU() > *by) continue;
      // Of one number twice (a deleted flow's number drawn again), the
      // later record.
      if (flow >= latest) {
        latest = flow;
        day = r.DATAFLU();
      }
    }
    return day;
  }

  RIBAFL& register_;
  std::string workingYear_;
  std::vector<std::string> years_;
  std::map<std::string, std::optional<rt::Date>> days_;
  std::map<std::string, std::optional<rt::Date>> ended_;
  bool deletedRead_ = false;
  std::optional<rt::Date> lastDeleted_;
};

// The documents a return file's paid receipts pay, each held under its
// record lock from before its receipts are judged until what the bank
// collected twice of them is written. A payment of one deleted or lowered
// on another workstation holds the document too, and reads what the bank
// collected under that hold: whichever comes second sees what the first
// did. A document another workstation keeps held (its form open there) is
// judged unheld after a short wait, as no payment of it changes meanwhile
// but the holder's own, which reads the receipts again once it is answered.
class PaidDocumentHolds {
 public:
  PaidDocumentHolds() = default;
  PaidDocumentHolds(const PaidDocumentHolds&) = delete;
  PaidDocumentHolds& operator=(const PaidDocumentHolds&) = delete;
  ~PaidDocumentHolds() { Release(); }

  // Holds the document of the due date `todo` stands on, or waits for it
  // once (one not found holds nothing).
  void Hold(const duedates::TODO& todo) {
    const std::optional<duedates::DocumentRef> found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(todo));
    if (!found) return;
    const std::string key = found->year + "|" + std::to_string(found->recno);
    if (std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.first == key; })) return;
    auto t = std::make_unique<documents::MOVIDOC>(duedates::TablesFolderOf(found->year));
    if (!t->IsOpen() || !t->GoTo(found->recno)) return;
    const bool held = data::LOCKRR(*t, kDocumentHoldSeconds, found->recno);
    held_.emplace_back(key, held ? std::move(t) : nullptr);
  }
  void Release() {
    for (auto& [key, t] : held_) {
      if (t) data::UNLOCKR(*t);
    }
    held_.clear();
  }

 private:
  static constexpr unsigned kDocumentHoldSeconds = 2;
  std::vector<std::pair<std::string, std::unique_ptr<documents::MOVIDOC>>> held_;
};

Matching Match(Agendas& agendas, RIBAFL& register_, const ReturnFlowReading& reading,
               const std::string& workingYear, PaidDocumentHolds& holds) {
  Matching m;
  std::vector<std::string> years{workingYear};
  for (const std::string& y : agendas.Years()) {
    if (!y.empty()) years.push_back(y);
  }
  PresentationDays days(register_, workingYear, years);
  StillOwed owed;
  agendas.Of("")->ClearFilter();
  agendas.Of("")->SetOrder("PROTRI");
  std::set<std::string> seen;
  for (const Receipt& r : reading.receipts) {
    const bool paid = r.sign == "+";
    const double amount = paid ? r.amount : r.reversed;
    const std::string label = "Ri.Ba. n. " + rt::AllTrim(r.number) + " di " + rt::AllTrim(r.name) + " del " +
                              rt::DTOC(r.due) + " (" + Euro(amount) + "): ";
    if (rt::AllTrim(r.number).empty()) {
      m.problems.push_back(label + "senza numero di ricevuta");
      continue;
    }
    if (!seen.insert(r.number).second) {
      m.problems.push_back(label + "ripetuta nel flusso");
      continue;
    }
    const auto [year, found] = FindReceipt(agendas, r.number);
    if (found == nullptr) {
      m.problems.push_back(label + "nessuna scadenza presentata con questo numero");
      continue;
    }
    duedates::TODO& todo = *found;
    // A paid receipt is judged, and read, while its document is held.
    if (paid) {
      holds.Hold(todo);
      todo.GoTo(todo.RecNo());
    }
    const double due = duedates::AskedAmount(todo);
    if (rt::Round(due - amount, 2) != 0) {
      m.problems.push_back(label + "la scadenza è di " + Euro(due));
      continue;
    }
    // A file made before the due date's standing presentation, or on its
    // very day (the bank cannot have worked it yet), speaks of an earlier
    // one: what it says is told, never applied, whatever the due date's
    // state (settled meanwhile by another payment included). So is a file
    // whose presentation is nowhere to be found: it is no proof of none
    // later.
    const std::string presented = rt::AllTrim(todo.NFLUP());
    // An outcome that took the receipt from its presentation (returned
    // unpaid) leaves it none to name: the registers bound that
    // presentation's day.
    const std::string outcome = rt::AllTrim(todo.NFLUE());
    if (!r.created.IsEmpty() && presented.empty() && !outcome.empty()) {
      const std::optional<rt::Date> day = days.EndedBy(outcome);
      if (day && !day->IsEmpty() && r.created <= *day) {
        m.told.push_back(label + "esito già registrato con il flusso " + outcome +
                         ", di una presentazione non successiva al " + rt::DTOC(*day) + ": il file, creato il " +
                         rt::DTOC(r.created) + ", non può esserne l'esito");
        continue;
      }
    }
    // Nor does a flow deleted once recalled, which released the receipt
    // (one its outcome took from its presentation keeps the outcome's
    // letter): the latest such flow bounds the day it was presented last.
    const bool leftByItsOutcome = !outcome.empty() && rt::AllTrim(todo.RBOK()) == kOutcomeState;
    if (!r.created.IsEmpty() && presented.empty() && !leftByItsOutcome) {
      const std::optional<rt::Date> day = days.LastDeleted();
      if (day && r.created <= *day) {
        m.told.push_back(label + "tolta da un flusso richiamato ed eliminato (l'ultimo del " + rt::DTOC(*day) +
                         "): il file, creato il " + rt::DTOC(r.created) + ", non può esserne l'esito");
        continue;
      }
    }
    if (!r.created.IsEmpty() && !presented.empty()) {
      const std::optional<rt::Date> day = days.Of(presented);
      if (!day) {
        m.told.push_back(label + "presentata con il flusso " + presented +
                         ", che non si trova nel registro dei flussi del suo anno");
        continue;
      }
      // Made before the presentation, the file speaks of an earlier one;
      // made on its day, of none the bank can have worked yet. "Again" only
      // where an earlier presentation is known.
      if (!day->IsEmpty() && r.created <= *day) {
        const bool again = r.created < *day || !rt::AllTrim(todo.NFLUE()).empty();
        m.told.push_back(label + (again ? "presentata di nuovo il " : "presentata il ") + rt::DTOC(*day) +
                         " (flusso " + presented + "), " +
                         (r.created < *day ? "dopo la creazione del file (" + rt::DTOC(r.created) + ")"
                                           : std::string("lo stesso giorno della creazione del file: il file non "
                                                         "può esserne l'esito")));
        continue;
      }
    }
    const bool settled = todo.OK() == duedates::kSettled;
    // Settled by another payment while the bank held it, then returned
    // unpaid: the customer paid it otherwise, so the outcome ends the
    // presentation and the due date stays settled, never offered again.
    if (!paid && settled && rt::AllTrim(todo.RBOK()) != kOutcomeState) {
      m.keptSettled.push_back(label + "insoluta, ma già saldata da un altro pagamento: la scadenza resta saldata");
      m.dues.push_back({todo.RecNo(), std::string(kUnpaid), "", "", "", year});
      continue;
    }
    if (!paid && settled) {
      m.problems.push_back(label + "insoluta, ma la scadenza risulta già saldata");
      continue;
    }
    // Settled by another payment (not by an outcome), yet collected by the
    // bank: the customer paid it twice, but for what its document still
    // owes, which the bank's money pays as for any receipt.
    // Its outcome ends the presentation all the same.
    if (paid && settled && rt::AllTrim(todo.RBOK()) != kOutcomeState) {
      const double taken = owed.Take(todo, amount);
      if (taken <= 0) {
        m.twice.push_back(label + "la scadenza era già saldata da un altro pagamento: incassata due volte");
        m.dues.push_back({todo.RecNo(), std::string(kCollectedTwice), "", "", "", year});
        continue;
      }
      if (taken < amount) {
        m.twice.push_back(label + "la scadenza era già saldata da un altro pagamento e il documento doveva ancora " +
                          Euro(taken) + ": " + Euro(amount - taken) + " incassati due volte, da restituire");
      }
      m.dues.push_back({todo.RecNo(), std::string(kPaidBesideASettlement), "", "", "", year,
                        taken < amount ? rt::AllTrim(rt::Str(taken, 15, 2)) : ""});
      ++m.paid;
      m.paidTotal += taken;
      continue;
    }
    if ((paid && settled) || (!paid && UnpaidRecorded(todo))) {
      ++m.already;
      continue;
    }
    // Paid to the bank while the document's other payments (or the file's
    // earlier receipts of it) already cover it, the clerk having left the
    // receipt to the bank: collected twice as well, whole or beyond what
    // the document still owed.
    const double taken = paid ? owed.Take(todo, amount) : 0;
    if (paid && taken <= 0) {
      m.twice.push_back(label + "il documento era già pagato da altri pagamenti: incassata due volte");
      m.dues.push_back({todo.RecNo(), std::string(kCollectedTwice), "", "", "", year});
      continue;
    }
    if (paid && taken < amount) {
      m.twice.push_back(label + "il documento doveva ancora " + Euro(taken) + ": " + Euro(amount - taken) +
                        " incassati due volte, da restituire");
      m.dues.push_back({todo.RecNo(), std::string(kPaid), "", "", "", year, rt::AllTrim(rt::Str(taken, 15, 2))});
      ++m.paid;
      m.paidTotal += taken;
      continue;
    }
    m.dues.push_back({todo.RecNo(), std::string(paid ? kPaid : kUnpaid), "", "", "", year});
    (paid ? m.paid : m.unpaid) += 1;
    (paid ? m.paidTotal : m.unpaidTotal) += amount;
  }
  // The receipts whose payment is written come last: a document stays held
  // until what the bank collected twice of it is written, and is let go
  // before its payment is written, which holds it in its turn.
  std::stable_partition(m.dues.begin(), m.dues.end(), [](const FlowJournal::Due& d) { return d.rbok != kPaid; });
  return m;
}

// The outcome flow's record of the register, appended unless it is there.
std::string RegisterOutcome(RIBAFL& register_, Agendas& agendas, const FlowJournal& j, const rt::Date& today) {
  const std::optional<bool> found = FindFlow(register_, j.flow);
  if (found == true) return {};
  if (!found) return "Impossibile leggere il registro dei flussi: " + data::StatusText(register_.Status());
  // What the file returned unpaid: what each receipt asked when it was
  // presented (the file's amount, matched with it), not its whole instalment.
  // The register is written before any due date changes.
  double unpaid = 0;
  for (const FlowJournal::Due& d : j.dues) {
    duedates::TODO* todo = agendas.Of(d.year);
    if (d.rbok == kUnpaid && todo != nullptr && todo->GoTo(d.recno)) unpaid += duedates::AskedAmount(*todo);
  }
  const bool written = register_.Append() && register_.DATAFLU(today) && register_.DATARE(today) &&
                       register_.NFLUX(j.flow) && register_.NOMFLU(rt::Left(j.file, 20)) &&
                       register_.TFLUX("E") && register_.BAPP(rt::Left(j.bank, 50)) &&
                       register_.IMPORTO(rt::Round(unpaid, 2)) && register_.SPESE(rt::Round(j.charges, 2)) &&
                       register_.Commit();
  if (written) return {};
  return "Impossibile registrare il flusso di esito: " + data::StatusText(register_.Status());
}

// Each due date as the note says. A paid one's payment is noted as being
// written, with its document's payment group as it stood, before it is
// written, and as written at once after; refused before anything was
// written, it is noted as still owed. A completion (`completing`) writes a
// payment still owed for what the document owes by then, the rest of the
// bank's money kept on the receipt as collected twice (told in `twice`),
// and judges one being written when the program stopped by the payment the
// receipt names, or else by its document's payment group. Each payment goes
// where `places` says (bank_payment_year.h), asked before it is written.
std::string ApplyDues(Agendas& agendas, FlowJournal& j, const rt::Date& today, BankPaymentPlaces& places,
                      const std::function<void()>& beforePayments = {}, bool completing = false,
                      std::vector<std::string>* twice = nullptr) {
  bool paying = false;
  for (FlowJournal::Due& d : j.dues) {
    duedates::TODO* found = agendas.Of(d.year);
    if (found == nullptr) return "Impossibile aprire le scadenze dell'anno " + d.year;
    duedates::TODO& todo = *found;
    const std::string year = d.year.empty() ? agendas.WorkingYear() : d.year;
    if (d.rbok == kUnpaid) {
      std::string failure = MarkRecalled(todo, j.flow, {d.recno}, year);
      if (failure.empty()) failure = ReleaseRecalled(todo, j.flow, {d.recno}, year);
      if (!failure.empty()) return failure;
      if (!todo.GoTo(d.recno) || !todo.RBOK(kOutcomeState) || !todo.NFLUE(j.flow) || !todo.Commit()) {
        return ReturnDueFailure(todo);
      }
      if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
      continue;
    }
    if (d.rbok == kCollectedTwice) {
      // The bank's outcome ends the presentation; the money the document
      // already had writes no payment. Left open (the clerk left it to the
      // bank), it is settled on its day, as the outcome settles one.
      if (!todo.GoTo(d.recno)) return ReturnDueFailure(todo);
      // The bank's money stays on the receipt, counted for its document
      // should the payment that made it twice go.
      const bool open = todo.OK() != duedates::kSettled;
      const double asked = duedates::AskedAmount(todo);
      if ((open && !duedates::SettleCurrent(todo, todo.DATA(), false)) || !todo.RBOK(kOutcomeState) ||
          !todo.NFLUE(j.flow) || !todo.KeepBankCollection(asked, "") || !todo.Commit()) {
        return ReturnDueFailure(todo);
      }
      if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
      continue;
    }
    if (d.protri == kPaymentWritten) continue;
    if (!todo.GoTo(d.recno)) return ReturnDueFailure(todo);
    const std::string subject = rt::RTrim(todo.SOGGETTO());
    const rt::Date date = todo.DATA();
    bool pay = true;
    // What the document still owed of the bank's money (what the receipt
    // asked when presented) is its payment; the rest stays on the receipt,
    // collected twice.
    const double asked = duedates::AskedAmount(todo);
    double bank = d.part.empty() ? asked : rt::Val(d.part);
    const bool besideASettlement = d.rbok == kPaidBesideASettlement && todo.OK() == duedates::kSettled &&
                                   rt::AllTrim(todo.NFLUE()) != rt::AllTrim(j.flow);
    if (todo.OK() != duedates::kSettled || besideASettlement) {
      // One another payment settled keeps its settlement; the outcome is
      // recorded on it all the same, and the bank's payment is its own.
      // Until that payment is written and named on it, the receipt says it
      // is still to be recorded, so that no other payment of the document
      // is taken for it. What was collected twice is kept on the receipt
      // with the payment that names it, not before: the document is let go
      // before its payment is written, and a desk changing its payments
      // meanwhile must find no money of the bank's to write.
      if ((!besideASettlement && !duedates::SettleCurrent(todo, date, false)) || !todo.RBOK(kOutcomeState) ||
          !todo.NFLUE(j.flow) || !todo.KeepBankCollection(0, duedates::kBankPaymentToRecord) ||
          !todo.Commit()) {
        return ReturnDueFailure(todo);
      }
      if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
    } else {
      // Settled before this outcome reached it (by hand, meanwhile): its
      // payment is not this flow's to register.
      pay = rt::AllTrim(todo.NFLUE()) == rt::AllTrim(j.flow);
    }
    const std::string noteFailure = "Impossibile annotare il pagamento della scadenza " + std::to_string(d.recno);
    // The payment the receipt names before its own is written: none yet
    // (kBankPaymentToRecord), or the bank's payment already written (a
    // desk lowering or deleting another payment of the document meanwhile
    // writes the money the receipt keeps as its payment).
    const std::string kept = todo.GoTo(d.recno) ? rt::AllTrim(todo.IDINC()) : std::string();
    const bool toRecord = kept == duedates::kBankPaymentToRecord;
    const bool namesItsPayment = !toRecord && !kept.empty();
    if (pay && !paying && beforePayments) beforePayments();
    paying = paying || pay;
    // Where the payment goes is asked before its own steps hold their boxes.
    std::optional<BankPaymentPlace> place;
    if (pay && !namesItsPayment) {
      place = places.For(todo, d.year, ReceiptName(todo));
      if (!place) return StoppedPayment(todo, {});
    }
    if (pay) {
      // The boxes of a payment's own steps are held back while it is
      // written. A payment that fails is told once, by the outcome: what a
      // failing disk makes those steps say besides (an index to mend, a
      // setting that cannot be written) is no advice to follow. A payment
      // written shows what they held (a document held by another
      // workstation).
      rt::HeldBoxes boxes(rt::HeldBoxes::AtEnd::kDrop);
      // A payment being written when the program stopped (the note says so)
      // may have reached the disk without the receipt naming it: its
      // document's payments as they stood before tell. A stop that wrote
      // nothing leaves no such note.
      std::optional<duedates::PaymentGroupState> group;
      bool reached = namesItsPayment;
      if (!reached && !d.protri.empty() && d.protri[0] == kPaymentBeingWritten) {
        group = duedates::PaymentGroupOf(duedates::PrepareSettlement(todo, subject, bank, todo.CAT()));
        reached = group && ReachedDisk(d.protri, *group);
      }
      // Completed later, the bank's money pays what the document owes now:
      // other payments of it may have come, gone or been lowered
      // meanwhile. Owing nothing, the whole of it is collected twice.
      if (!reached && completing) {
        if (const std::optional<double> owes = StillOwed::Now(todo)) bank = std::clamp(*owes, 0.0, asked);
        if (bank <= 0) {
          if (!todo.GoTo(d.recno) || !todo.KeepBankCollection(asked, "") || !todo.Commit()) {
            return ReturnDueFailure(todo);
          }
          if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
          if (twice != nullptr) twice->push_back(ReceiptName(todo) + ": " + Euro(asked) + " incassati due volte");
          d.protri = std::string(kPaymentWritten);
          if (!WriteFlowJournal(j)) return noteFailure;
          continue;
        }
        if (bank < asked && twice != nullptr) {
          twice->push_back(ReceiptName(todo) + ": " + Euro(rt::Round(asked - bank, 2)) + " incassati due volte");
        }
      }
      if (!todo.GoTo(d.recno)) return ReturnDueFailure(todo);
      const double uncounted = rt::Round(asked - bank, 2);
      const duedates::SettlementPlan plan = duedates::PrepareSettlement(todo, subject, bank, todo.CAT());
      bool written = false;
      // The receipt names the bank's payment, keeping what was collected
      // twice beside it: it is the receipt's own. Never over a payment
      // another desk named on it meanwhile.
      bool namedDone = false;
      bool told = false;
      const auto named = [&](const std::string& payment) {
        told = told || !payment.empty();
        if (!todo.GoTo(d.recno) || rt::AllTrim(todo.IDINC()) != kept) return;
        namedDone = todo.KeepBankCollection(uncounted, payment) && todo.Commit();
        if (namedDone) duedates::KeepCopiesAlike(todo, year);
      };
      if (!reached) {
        if (!group) group = duedates::PaymentGroupOf(plan);
        if (group) {
          d.protri = BeingWritten(*group);
          if (!WriteFlowJournal(j)) return noteFailure;
        }
        bool paid = false;
        written = duedates::CarryOutSettlement(plan, subject, date, false, today, agendas.Of("")->Folder(), &paid,
                                               named, place ? place->year : std::string(),
                                               place ? place->entryDate : rt::Date());
        // Refused before anything was written (its document held by another
        // desk, say): the payment is still owed, and the note says no
        // payment is on its way to the disk. Until the outcome is completed
        // the bank's money stays on the receipt, still to be recorded: a
        // desk lowering or deleting a payment of the document meanwhile
        // writes it as the document's payment, as far as the document owes
        // it, and the receipt then names that payment.
        if (!written && !paid && !told) {
          if (todo.GoTo(d.recno) && todo.BankPaymentToRecord() &&
              todo.KeepBankCollection(asked, duedates::kBankPaymentToRecord) && todo.Commit()) {
            duedates::KeepCopiesAlike(todo, year);
          }
          d.protri.clear();
          if (!WriteFlowJournal(j)) return noteFailure;
        }
      } else {
        // The payment reached the disk before a stop; its invoice may not
        // have followed it. A receipt still waiting for it waits no longer
        // before its invoice is settled, which then counts that payment as
        // the receipt's own.
        if (toRecord) named(std::string());
        written = duedates::SettlePlanDocument(plan, date);
      }
      // Naming no payment (none of its own, or one written before a stop),
      // the receipt keeps what was collected twice all the same, and no
      // longer waits for a payment.
      if (written && !namedDone && !namesItsPayment && (uncounted > 0 || toRecord)) named(std::string());
      if (!written) return StoppedPayment(todo, boxes.Take(0));
      // Noted as written before its held boxes are shown: a note that
      // cannot be written is the one failure told.
      d.protri = std::string(kPaymentWritten);
      if (!WriteFlowJournal(j)) return noteFailure;
      boxes.Release();
      continue;
    }
    d.protri = std::string(kPaymentWritten);
    if (!WriteFlowJournal(j)) return noteFailure;
  }
  return {};
}

// The documents whose receipts kept part of the bank's money as collected
// twice, judged again once the locks are released: a payment of theirs
// lowered or deleted on another desk while their own was being written
// leaves them owing what the receipt keeps, which is then their payment,
// and their due dates follow it.
void FollowCollectedTwice(Agendas& agendas, const FlowJournal& j, const rt::Date& today) {
  std::set<std::string> followed;
  for (const FlowJournal::Due& d : j.dues) {
    duedates::TODO* todo = agendas.Of(d.year);
    if (d.rbok == kUnpaid || d.part.empty() || todo == nullptr || !todo->GoTo(d.recno)) continue;
    const std::optional<duedates::DocumentRef> found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(*todo));
    if (!found || !followed.insert(found->year + "|" + std::to_string(found->recno)).second) continue;
    const std::string folder = duedates::TablesFolderOf(found->year);
    if (documents::FollowInvoiceChange(folder, found->recno)) documents::SettleInvoiceIn(folder, found->recno, today);
  }
}

std::string TwiceText(const std::vector<std::string>& twice) {
  return std::to_string(twice.size()) + " Ri.Ba. pagate alla banca e già pagate dal cliente con un altro pagamento: "
         "denaro incassato due volte, da restituire al cliente o da regolare:" + ListedReceipts(twice);
}

void TellRecorded(const OutcomeResult& r) {
  std::string text = "L'esito del flusso è stato registrato con il n. " + r.flow + ":";
  if (r.paid > 0) {
    text += "\r" + std::to_string(r.paid) + " Ri.Ba. pagate (" + Euro(r.paidTotal) + "): scadenze saldate";
  }
  if (r.unpaid > 0) {
    text += "\r" + std::to_string(r.unpaid) + " Ri.Ba. insolute (" + Euro(r.unpaidTotal) +
            "): scadenze riaperte, di nuovo presentabili";
  }
  if (r.already > 0) text += "\r" + std::to_string(r.already) + " Ri.Ba. già registrate in precedenza, lasciate come sono";
  if (!r.told.empty()) text += "\r" + std::to_string(r.told.size()) + std::string(kToldAfter) + ListedReceipts(r.told);
  if (!r.keptSettled.empty()) {
    text += "\r" + std::to_string(r.keptSettled.size()) + " Ri.Ba. insolute già saldate da un altro pagamento, " +
            "lasciate saldate:" + ListedReceipts(r.keptSettled);
  }
  if (!r.twice.empty()) text += "\r" + TwiceText(r.twice);
  shell::IMSG(text);
}

// Where a return file was recorded: the year and its outcome flow.
struct RecordedIn {
  std::string year, flow;
};

// Whether the return file `identity` names was recorded, in any year with a
// folder, by its list or by an outcome still noted there; where is put in
// `where`. nullopt when a list cannot be read: its fault is put in `fault`.
std::optional<bool> AlreadyRecorded(const std::string& identity, const std::string& workingYear, RecordedIn& where,
                                    std::string& fault) {
  for (const ReturnFileList& list : ReturnFileListsOfEveryYear(workingYear)) {
    if (!list.Read()) {
      fault = ReturnFileListFault(list);
      return std::nullopt;
    }
    for (const RecordedReturnFile& f : list.files) {
      if (f.identity != identity) continue;
      where = {list.year, f.flow};
      return true;
    }
    for (const FlowJournal& j : PendingFlowJournals(list.folder)) {
      if (j.kind != FlowJournal::Kind::kOutcome || j.identity != identity) continue;
      where = {list.year, j.flow};
      return true;
    }
  }
  return false;
}

// The return file of an outcome noted in `j` joins the list of those
// recorded (return_files.h); "" when it is there.
std::string KeepReturnFile(const FlowJournal& j) {
  if (j.identity.empty() || KeepRecordedReturnFile({j.flow, j.identity, j.file})) return {};
  return "Impossibile annotare il file di ritorno tra quelli registrati";
}

}  // namespace

std::string CompleteOutcome(RIBAFL& register_, const FlowJournal& j, const rt::Date& today,
                            std::vector<std::string>* twice) {
  duedates::TODO todo;
  if (!todo.IsOpen()) return "le scadenze non si aprono";
  Agendas agendas(todo, shell::Glob().workingYear);
  FlowJournal work = j;
  std::string failure = KeepReturnFile(work);
  if (failure.empty()) failure = RegisterOutcome(register_, agendas, work, today);
  BankPaymentPlaces places(agendas.WorkingYear());
  if (failure.empty()) failure = ApplyDues(agendas, work, today, places, {}, true, twice);
  return failure;
}

OutcomeResult RecordReturnFlow(const ReturnFlowReading& reading, const std::string& file,
                               const std::string& workingYear, const rt::Date& today) {
  OutcomeResult result;
  // The outcome marks due dates in every year holding them, which a year's
  // making copies.
  std::optional<data::YearMakingShare> notDuringYearMaking;
  if (!HoldOffYearMaking(notDuringYearMaking, "Nessun dato è stato modificato.", today)) {
    result.end = OutcomeResult::End::kHeld;
    return result;
  }
  shell::RefreshYearList();
  duedates::TODO todo;
  RIBAFL register_;
  if (!todo.IsOpen() || !register_.IsOpen()) {
    result.end = OutcomeResult::End::kFailed;
    return result;  // the open checks told the user
  }
  if (!data::RetryFor(15, [&] { return register_.FLock(); })) {
    shell::WARNING("L'archivio dei flussi è in uso da un altro operatore:\rnessun dato è stato modificato.");
    result.end = OutcomeResult::End::kHeld;
    return result;
  }
  // An outcome left half-recorded is completed first: the receipts it
  // reached then read as recorded.
  ShowRepairReport(RepairPendingFlows(register_, todo));
  // A file recorded once, in whatever year, changes nothing again, whatever
  // it is named and whatever happened to its receipts since (presented
  // again, say). Each year holds its own register: the data folder's hold
  // keeps a workstation of another year from recording the file meanwhile,
  // until this year's list holds it.
  std::optional<ReturnFilesHold> oneYearAtATime;
  if (!reading.identity.empty()) {
    oneYearAtATime.emplace(data::CurrentTableFolders().data);
    if (!oneYearAtATime->Held()) {
      register_.Unlock();
      shell::WARNING(oneYearAtATime->Opened()
                         ? std::string("Un'altra postazione sta registrando un flusso di esiti: riprovare al termine.\r"
                                       "Nessun dato è stato modificato.")
                         : "Impossibile aprire " + std::string(kReturnFilesHoldName) +
                               " nella cartella dei dati: nessun dato è stato modificato.");
      result.end = OutcomeResult::End::kHeld;
      return result;
    }
    RecordedIn recordedIn;
    std::string fault;
    const std::optional<bool> recorded = AlreadyRecorded(reading.identity, workingYear, recordedIn, fault);
    if (!recorded || *recorded) {
      register_.Unlock();
      if (recorded) {
        const std::string flow = rt::AllTrim(recordedIn.flow);
        shell::IMSG(flow.empty() ? "Questo flusso di esiti è già stato letto nell'anno " + recordedIn.year +
                                       ": nessun dato è stato modificato."
                                 : "Gli esiti di questo flusso sono già registrati nell'anno " + recordedIn.year +
                                       " con il n. " + flow + ": nessun dato è stato modificato.");
      } else {
        shell::ERROR(fault);
        result.end = OutcomeResult::End::kFailed;
      }
      return result;
    }
    AtFlowStep(FlowStep::kReturnFileUnrecorded);
  }
  Agendas agendas(todo, workingYear);
  PaidDocumentHolds holds;
  const Matching m = Match(agendas, register_, reading, workingYear, holds);
  result.already = m.already;
  result.told = m.told;
  result.twice = m.twice;
  result.keptSettled = m.keptSettled;
  if (!m.problems.empty()) {
    register_.Unlock();
    const std::string text = "Il flusso non può essere importato: queste Ri.Ba. non corrispondono a una scadenza "
                             "presentata:" + ListedReceipts(m.problems);
    shell::WARNING(text + "\rNessun dato è stato modificato.");
    result.end = OutcomeResult::End::kRefused;
    return result;
  }
  if (m.dues.empty()) {
    register_.Unlock();
    if (m.told.empty()) {
      shell::IMSG("Gli esiti di questo flusso sono già registrati: nessun dato è stato modificato.");
    } else {
      shell::IMSG("Nessun esito del flusso è stato registrato:\r" + std::to_string(m.told.size()) +
                  std::string(kToldAfter) + ListedReceipts(m.told));
    }
    return result;
  }
  // Where each payment of the bank goes is asked before anything is
  // written: a No leaves the file unrecorded.
  BankPaymentPlaces places(workingYear);
  for (const FlowJournal::Due& d : m.dues) {
    if (d.rbok != kPaid && d.rbok != kPaidBesideASettlement) continue;
    duedates::TODO& todo = *agendas.Of(d.year);
    if (!todo.GoTo(d.recno) || places.For(todo, d.year, ReceiptName(todo))) continue;
    register_.Unlock();
    shell::WARNING("Il flusso di esiti non è stato registrato: nessun dato è stato modificato.");
    result.end = OutcomeResult::End::kRefused;
    return result;
  }
  for (const FlowJournal::Due& d : m.dues) {
    duedates::TODO& held = *agendas.Of(d.year);
    if (data::LOCKRR(held, 2, d.recno)) continue;
    const std::string message = data::InUseMessage(
        "Una scadenza del flusso è in uso da un altro operatore:\rnessun dato è stato modificato.", held, d.recno);
    for (duedates::TODO* t : agendas.Opened()) data::UNLOCKR(*t);
    register_.Unlock();
    shell::WARNING(message);
    result.end = OutcomeResult::End::kHeld;
    return result;
  }
  // The payments the outcome writes settle their invoices, whose due dates
  // these are: written through these holds, never refused by them.
  duedates::HeldDueDates ownHolds;
  for (duedates::TODO* t : agendas.Opened()) ownHolds.Add(*t);
  // False when a write the locks held back failed (its text in *failure).
  const auto release = [&](std::string* failure = nullptr) {
    bool dues = true;
    db::DbServer* failed = nullptr;
    for (duedates::TODO* t : agendas.Opened()) {
      if (!data::UNLOCKR(*t) && dues) {
        dues = false;
        failed = t;
      }
    }
    const bool flows = register_.Unlock();
    if (failure != nullptr && failure->empty() && !(dues && flows))
      *failure = data::UnlockFailureText(dues ? static_cast<db::DbServer&>(register_) : *failed);
    return dues && flows;
  };
  const std::optional<std::string> flow = NextFlowNumber(register_, workingYear);
  if (!flow) {
    release();
    shell::WARNING("Numerazione dei flussi esaurita !");
    result.end = OutcomeResult::End::kFailed;
    return result;
  }
  FlowJournal j{FlowJournal::Kind::kOutcome, *flow, "E", "", m.dues, reading.bankDescription, reading.charges,
                reading.identity};
  // The register names the flow by the file it came in; a line break would cut the note.
  for (const char c : std::filesystem::path(file).filename().string()) j.file += c == '\n' || c == '\r' ? ' ' : c;
  if (!WriteFlowJournal(j)) {
    release();
    shell::ERROR("Impossibile annotare l'operazione nella cartella dell'anno: nessun dato è stato modificato.");
    result.end = OutcomeResult::End::kFailed;
    return result;
  }
  // The file is known as recorded before its first change: from then on
  // the note completes its outcome, and nothing else applies it again.
  if (!KeepReturnFile(j).empty()) {
    RemoveFlowJournal(j.flow);
    release();
    shell::ERROR("Impossibile annotare il file di ritorno tra quelli registrati (" +
                 std::string(kRecordedReturnFilesName) + " nella cartella dell'anno): nessun dato è stato modificato.");
    result.end = OutcomeResult::End::kFailed;
    return result;
  }
  oneYearAtATime.reset();
  std::string failure = RegisterOutcome(register_, agendas, j, today);
  if (failure.empty()) failure = ApplyDues(agendas, j, today, places, [&] {
    holds.Release();
    AtFlowStep(FlowStep::kPaidDocumentsLetGo);
  });
  if (failure.empty() && !RemoveFlowJournal(j.flow)) failure = "Impossibile togliere la nota dell'operazione.";
  release(&failure);
  holds.Release();
  if (!failure.empty()) {
    shell::ERROR(failure + "\rL'esito del flusso " + *flow + " dell'anno " + workingYear +
                 " sarà completato alla prossima apertura dei flussi Ri.Ba., in questo anno o in un altro.");
    result.end = OutcomeResult::End::kFailed;
    return result;
  }
  result.end = OutcomeResult::End::kRecorded;
  result.flow = *flow;
  result.paid = m.paid;
  result.unpaid = m.unpaid;
  result.paidTotal = m.paidTotal;
  result.unpaidTotal = m.unpaidTotal;
  TellRecorded(result);
  // The receipts returned unpaid are the firm's again: their invoices are
  // settled again now that the locks are released.
  std::map<std::string, std::vector<uint32_t>> givenBack;
  for (const FlowJournal::Due& d : j.dues) {
    if (d.rbok == kUnpaid) givenBack[d.year].push_back(d.recno);
  }
  for (const auto& [year, recnos] : givenBack) SettleGivenBack(*agendas.Of(year), recnos, today);
  FollowCollectedTwice(agendas, j, today);
  return result;
}

}  // namespace riba
