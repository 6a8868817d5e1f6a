#include "duedates/core/document_dues.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "data/status_text.h"
#include "duedates/core/flow_order.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

constexpr unsigned kDueLockSeconds = 5;
constexpr char kCannotDelete[] = "impossibile effettuare la cancellazione.";

std::string Named(const TODO& t) {
  return "La scadenza del " + rt::DTOC(t.DATA(), true) + " (€ " + rt::FormatItalian(std::fabs(t.IMPORTO()), 2, true) +
         ") del documento";
}

}  // namespace

namespace {

// Writes `write` on every due date of the document (protocol, number,
// date), each held through `held` first; "" when every one took it, else the
// lines naming those that did not.
std::string WriteDocumentDues(const DueDocumentKey& document, const std::string& year, DocumentDueHold& held,
                              const std::function<bool(TODO&)>& write) {
  std::string left;
  for (const std::vector<DueRecord>& instalment :
       InstalmentsOf(false, ProtocolKey(document.protocol), document.number, document.date, year)) {
    for (const DueRecord& r : instalment) {
      TODO& t = held.TableOf(r.year);
      const bool written = t.IsOpen() && data::LOCKRR(t, kDueLockSeconds, r.recno) && t.GoTo(r.recno) &&
                           write(t) && t.Commit();
      if (!written) left += "\r" + rt::DTOC(t.DATA(), true) + " nell'agenda dell'anno " + r.year;
    }
  }
  return left;
}

}  // namespace

std::string DateUndatedDocumentDues(const DueDocumentKey& undated, const rt::Date& date, const std::string& year) {
  DueDocumentKey key = undated;
  key.date = rt::Date();
  DocumentDueHold held(key, year);
  const std::string left = WriteDocumentDues(key, year, held, [&date](TODO& t) { return t.DATADOC(date); });
  if (left.empty()) return {};
  return "Queste scadenze del documento non hanno preso la sua data e vanno corrette a mano:" + left;
}

std::string RenumberDocumentDues(const DueDocumentKey& document, const std::string& number, const std::string& year,
                                 DocumentDueHold& held) {
  const std::string left = WriteDocumentDues(document, year, held, [&number](TODO& t) { return t.NDOC(number); });
  if (left.empty()) return {};
  return "Queste scadenze del documento non hanno preso il suo nuovo numero e vanno corrette a mano:" + left;
}

std::string RedateDocumentDues(const DueDocumentKey& document, const rt::Date& date, const PlanDays& planDays,
                               const std::string& year, DocumentDueHold& held) {
  // The plan's days for each date asked, read once.
  std::vector<std::pair<rt::Date, std::vector<rt::Date>>> plans;
  const auto daysOf = [&](const rt::Date& of) {
    for (const auto& [d, days] : plans) {
      if (d == of) return days;
    }
    plans.emplace_back(of, planDays ? planDays(of) : std::vector<rt::Date>());
    return plans.back().second;
  };
  const std::vector<rt::Date> now = daysOf(date);
  std::string left;
  for (const std::vector<DueRecord>& instalment :
       InstalmentsOf(false, ProtocolKey(document.protocol), document.number, document.date, year)) {
    // Every record of the instalment held before any is read or written, so
    // that its copies move together and what decides the move is what stands
    // (one written since the hold was taken is held now).
    bool locked = true;
    for (const DueRecord& r : instalment) {
      TODO& t = held.TableOf(r.year);
      locked = t.IsOpen() && data::LOCKRR(t, kDueLockSeconds, r.recno) && locked;
    }
    // The date whose plan the instalment is read against: the one it kept
    // from an earlier correction, else the document's former date.
    rt::Date plan = document.date;
    std::optional<rt::Date> day;
    if (locked) {
      const DueRecord standing = StandingOf(instalment).record;
      TODO& t = held.TableOf(standing.year);
      if (t.GoTo(standing.recno)) {
        if (!t.PlanDate().IsEmpty()) plan = t.PlanDate();
        const std::vector<rt::Date> was = daysOf(plan);
        // A due date lives in the agenda of its year: a plan that would
        // carry one instalment into another calendar year moves none, so
        // that the agenda never shows half a plan moved.
        bool wholePlan = true;
        for (size_t k = 0; k < was.size() && k < now.size(); ++k) {
          wholePlan = wholePlan && was[k].Year() == now[k].Year();
        }
        if (wholePlan && rt::AllTrim(t.OK()) != kSettled && !AtTheBank(t)) {
          for (size_t k = 0; k < was.size() && k < now.size(); ++k) {
            if (was[k] == t.DATA()) {
              day = now[k];
              break;
            }
          }
        }
      }
    }
    for (const DueRecord& r : instalment) {
      TODO& t = held.TableOf(r.year);
      // One that keeps its day keeps the date whose plan gave it; one that
      // moved is the new date's plan's.
      const bool written = locked && t.GoTo(r.recno) && t.DATADOC(date) &&
                           (day ? t.DATA(*day) && t.KeepPlanDate(rt::Date()) : t.KeepPlanDate(plan)) && t.Commit();
      if (!written) left += "\r" + rt::DTOC(t.DATA(), true) + " nell'agenda dell'anno " + r.year;
    }
  }
  if (left.empty()) return {};
  return "Queste scadenze del documento non hanno preso la sua nuova data e vanno corrette a mano:" + left;
}

std::string DocumentDueAtTheBank(const DueDocumentKey& document, const std::string& year) {
  for (const std::vector<DueRecord>& instalment :
       InstalmentsOf(false, ProtocolKey(document.protocol), document.number, document.date, year)) {
    for (const DueRecord& r : instalment) {
      const std::unique_ptr<TODO> t = OpenAgenda(r.year, true);
      if (!t->IsOpen() || !t->GoTo(r.recno)) continue;
      if (const std::string flow = LiveFlowOf(*t); !flow.empty()) {
        return Named(*t) + " è nel flusso Ri.Ba. " + flow + ", presentato alla banca";
      }
    }
  }
  return {};
}

DocumentDueHold::DocumentDueHold(DueDocumentKey document, std::string year, bool anyNumber, bool ownHoldsCount)
    : document_(std::move(document)), year_(std::move(year)), anyNumber_(anyNumber), ownHoldsCount_(ownHoldsCount) {}

DocumentDueHold::~DocumentDueHold() { Release(); }

std::vector<DueRecord> DocumentDueHold::Records() const {
  std::vector<DueRecord> out;
  for (const std::vector<DueRecord>& instalment :
       InstalmentsOf(false, ProtocolKey(document_.protocol),
                     anyNumber_ ? std::nullopt : std::optional<std::string>(document_.number), document_.date, year_)) {
    out.insert(out.end(), instalment.begin(), instalment.end());
  }
  return out;
}

TODO& DocumentDueHold::TableOf(const std::string& year) {
  for (auto& [y, t] : tables_) {
    if (y == year) return *t;
  }
  tables_.emplace_back(year, OpenAgenda(year, false));
  return *tables_.back().second;
}

std::optional<DueRecord> DocumentDueHold::Lock(unsigned seconds) {
  // What another workstation wrote meanwhile (a copy, a given-back amount)
  // is locked too: the walk ends when no record is left unlocked.
  for (;;) {
    bool added = false;
    for (const DueRecord& r : Records()) {
      if (std::find(locked_.begin(), locked_.end(), r) != locked_.end()) continue;
      TODO& t = TableOf(r.year);
      // One this process holds already (the road's own due date, locked
      // on the caller's table) is held: the writes go through that hold.
      if (ownHoldsCount_ && t.IsOpen() && HeldDueDates::Holder(t.Path(), r.recno) != nullptr) continue;
      if (!t.IsOpen() || !data::LOCKRR(t, seconds, r.recno)) {
        Release();
        return r;
      }
      locked_.push_back(r);
      added = true;
    }
    if (!added) return std::nullopt;
  }
}

std::string DocumentDueHold::KeptText(const DueRecord& kept) {
  const std::unique_ptr<TODO> t = OpenAgenda(kept.year, true);
  const std::string what = t->IsOpen() && t->GoTo(kept.recno) ? Named(*t) : std::string("Una scadenza del documento");
  const std::string text = what + ", nell'agenda dell'anno " + kept.year + ", è utilizzata da un altro operatore";
  // The lock notes name a table by its file alone: only the working year's
  // holder is told for sure.
  return kept.year == shell::Glob().workingYear ? data::InUseMessage(text, *t, kept.recno) : text;
}

void DocumentDueHold::Release() {
  for (auto& [year, t] : tables_) {
    if (t->IsOpen()) data::UNLOCKR(*t);
  }
  locked_.clear();
}

std::string SettlementHold::Hold(std::string_view protocol, const rt::Date& documentDate, const std::string& year) {
  auto hold =
      std::make_unique<DocumentDueHold>(DueDocumentKey{std::string(protocol), {}, documentDate, {}}, year, true, true);
  // Rounds of short waits, each letting go of what it took: a desk waiting
  // for one of them has its next attempt (every 500 ms) between two rounds.
  data::RetryClock& clock = data::CurrentRetryClock();
  const int64_t start = clock.Seconds();
  for (std::optional<DueRecord> kept = hold->Lock(1); kept; kept = hold->Lock(1)) {
    if (clock.Seconds() - start >= kDueLockSeconds) return DocumentDueHold::KeptText(*kept);
    clock.Pause(600);
  }
  std::vector<std::string> years;
  for (const DueRecord& r : hold->Held()) {
    if (std::find(years.begin(), years.end(), r.year) != years.end()) continue;
    years.push_back(r.year);
    through_.Add(hold->TableOf(r.year));
  }
  holds_.push_back(std::move(hold));
  return {};
}

std::string SettlementHold::HoldDueDate(TODO& todo, const std::string& year) {
  const uint32_t recno = todo.RecNo();
  through_.Add(todo);
  if (!rt::AllTrim(todo.N_PROT()).empty()) {
    // Its document's due dates from the earliest year whose agenda holds
    // any of them (the document's own year, copies carried from there).
    const std::string protocol = todo.N_PROT();
    const rt::Date date = todo.DATADOC();
    std::string from = year;
    for (const std::string& earlier : YearsBackFrom(year)) {
      if (earlier == year) continue;
      const std::vector<std::vector<DueRecord>> found =
          InstalmentsOf(false, ProtocolKey(protocol), std::nullopt, date, earlier);
      const bool held = std::any_of(found.begin(), found.end(), [&](const std::vector<DueRecord>& instalment) {
        return !instalment.empty() && instalment.front().year == earlier;
      });
      if (!held) break;
      from = earlier;
    }
    std::string kept = Hold(protocol, date, from);
    todo.GoTo(recno);
    return kept;
  }
  // A due date of no document: its copies alone.
  for (const DueRecord& c : CopiesOf(year, recno)) {
    std::unique_ptr<TODO> t = OpenAgenda(c.year, false);
    if (t->IsOpen() && HeldDueDates::Holder(t->Path(), c.recno) != nullptr) continue;
    if (!t->IsOpen() || !data::LOCKRR(*t, kDueLockSeconds, c.recno)) {
      for (const std::unique_ptr<TODO>& held : copies_) data::UNLOCKR(*held);
      copies_.clear();
      todo.GoTo(recno);
      return DocumentDueHold::KeptText(c);
    }
    copies_.push_back(std::move(t));
  }
  for (const std::unique_ptr<TODO>& t : copies_) through_.Add(*t);
  todo.GoTo(recno);
  return {};
}

SettlementHold::~SettlementHold() {
  for (const std::unique_ptr<TODO>& t : copies_) data::UNLOCKR(*t);
}

DocumentDueRemoval::DocumentDueRemoval(DueDocumentKey document, std::string year)
    : hold_(std::move(document), std::move(year)) {}

DocumentDueRemoval::~DocumentDueRemoval() { Release(); }

std::string DocumentDueRemoval::Refusal() const {
  std::string settled;
  for (const DueRecord& r : hold_.Records()) {
    const std::unique_ptr<TODO> t = OpenAgenda(r.year, true);
    if (!t->IsOpen() || !t->GoTo(r.recno) || t->RecNo() != r.recno) continue;
    if (const std::string flow = LiveFlowOf(*t); !flow.empty()) {
      return Named(*t) + " è nel flusso Ri.Ba. " + flow + ", presentato alla banca:\r" + kCannotDelete +
             "\rPer eliminare il documento richiamare prima il flusso dal registro dei flussi Ri.Ba.";
    }
    // Settled for an amount: a payment took it (a credit note that took it
    // whole left nothing in it).
    if (settled.empty() && t->OK() == kSettled && rt::Round(std::fabs(t->IMPORTO()), 2) > 0) {
      settled = Named(*t) + " è saldata" +
                (t->DATA_OK().IsEmpty() ? std::string() : " dal pagamento del " + rt::DTOC(t->DATA_OK(), true)) +
                ":\r" + kCannotDelete + "\rEliminare prima il pagamento, o riaprire la scadenza dall'agenda.";
    }
  }
  return settled;
}

std::string DocumentDueRemoval::Lock() {
  if (const std::optional<DueRecord> kept = hold_.Lock()) {
    return "Una scadenza del documento nell'agenda dell'anno " + kept->year +
           " è utilizzata da un altro operatore.\rImpossibile effettuare la cancellazione.";
  }
  std::string refused = Refusal();
  if (!refused.empty()) Release();
  return refused;
}

std::string DocumentDueRemoval::Remove() {
  std::string left;
  for (const DueRecord& r : hold_.Held()) {
    TODO* t = &hold_.TableOf(r.year);
    if (t->GoTo(r.recno) && t->RecNo() == r.recno && (t->Deleted() || (t->Delete() && t->Commit()))) continue;
    left += "\r" + rt::DTOC(t->DATA(), true) + " (€ " + rt::FormatItalian(std::fabs(t->IMPORTO()), 2, true) +
            ") nell'agenda dell'anno " + r.year + ": " + data::StatusText(t->Status());
  }
  if (left.empty()) return {};
  return "Queste scadenze del documento eliminato non sono state tolte dall'agenda e vanno eliminate a mano:" + left;
}

void DocumentDueRemoval::Release() { hold_.Release(); }

}  // namespace duedates
