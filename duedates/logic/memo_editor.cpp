#include "duedates/logic/memo_editor.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/held_record.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "duedates/core/at_bank.h"
#include "duedates/core/categories.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/inscad.h"
#include "duedates/core/payment_year.h"
#include "duedates/core/recurrence.h"
#include "duedates/core/scrifact.h"
#include "duedates/core/todo.h"
#include "duedates/logic/settlement.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

constexpr char kHeldElsewhere[] = "La scadenza è aperta da un altro operatore !\rRiprovare la modifica più tardi.";
constexpr char kSettledElsewhere[] =
    "La scadenza è già stata evasa da un altro operatore:\ril saldo non è stato registrato.";
constexpr char kNoReference[] =
    "Non è stato possibile assegnare il riferimento delle voci alla scadenza.\rRiprovare più tardi.";

std::string EuroText(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

// What the clerk is asked when the amount typed is less than the due date
// `due` asks (`asks`, of which `waiting` the document's payments already
// paid for a receipt at the bank): Yes (the default) keeps the rest asked.
std::string RestQuestion(const rt::Date& due, double asks, double typed, bool atBank, const WaitingMoney& waiting) {
  const double rest = rt::Round(asks - waiting.amount - typed, 2);
  const std::string paid = waiting.amount > 0 ? EuroText(waiting.amount) + " già pagati dai pagamenti della fattura"
                                              : std::string();
  std::string yes = "la scadenza resta aperta e il resto resta chiesto.";
  if (atBank) {
    yes = std::string("la scadenza resta aperta e presentata in banca per quanto chiede; il pagamento ") +
          (waiting.othersOpen ? "va alle altre scadenze del documento, come ogni suo pagamento."
                              : "resta per questa scadenza: se la banca la incassa, va restituito al cliente.");
  }
  return "La scadenza del " + rt::DTOC(due, true) + " chiede " + EuroText(asks) +
         (paid.empty() ? "" : ", di cui " + paid) + ": il pagamento di " + EuroText(typed) + " ne lascia " +
         EuroText(rest) + ".\r\rSì: " + yes + "\rNo: la scadenza è saldata " +
         (paid.empty() ? "per " + EuroText(typed) : "con " + paid + " e questo pagamento di " + EuroText(typed)) +
         ", e " + EuroText(rest) + " non sono più chiesti.\r\rLasciare chiesto il resto ?";
}

// Of the money waiting for a receipt at the bank, what settles `needed` of
// it beside the payment typed: each payment with its share, in turn.
std::vector<OwnPart> WaitingTaken(const WaitingMoney& waiting, double needed) {
  std::vector<OwnPart> taken;
  for (const OwnPart& p : waiting.money) {
    if (needed <= 0) break;
    taken.push_back({p.payment, std::min(p.amount, needed)});
    needed = rt::Round(needed - taken.back().amount, 2);
  }
  return taken;
}

// What the dialog lets the clerk change, one field (or the recurrence, its
// three) at a time: its name in words; its key, what two readings compare
// by, as the record keeps it; taking it from one reading into another; and
// writing it. A document's fields and the direction are written only where
// the dialog lets the clerk change them.
enum class FieldScope { kAlways, kDocument, kDirection };
struct ClerkField {
  const char* name;
  FieldScope scope;
  std::string (*key)(const MemoValues&);
  void (*take)(const MemoValues& from, MemoValues& to);
  bool (*write)(TODO&, const MemoValues&);
};

template <auto member>
void Take(const MemoValues& from, MemoValues& to) {
  to.*member = from.*member;
}

const ClerkField kClerkFields[] = {
    {"il giorno", FieldScope::kAlways, [](const MemoValues& v) { return rt::DTOS(v.data); }, Take<&MemoValues::data>,
     [](TODO& t, const MemoValues& v) { return t.DATA(v.data); }},
    {"l'ora", FieldScope::kAlways, [](const MemoValues& v) { return rt::AllTrim(v.ora); }, Take<&MemoValues::ora>,
     [](TODO& t, const MemoValues& v) { return t.ORA(rt::SubStr(v.ora, 1, 5)); }},
    {"la data di evasione", FieldScope::kAlways, [](const MemoValues& v) { return rt::DTOS(v.dataOk); },
     Take<&MemoValues::dataOk>, [](TODO& t, const MemoValues& v) { return t.DATA_OK(v.dataOk); }},
    {"il memo", FieldScope::kAlways, [](const MemoValues& v) { return rt::RTrim(v.azione); },
     Take<&MemoValues::azione>, [](TODO& t, const MemoValues& v) { return t.AZIONE(v.azione); }},
    {"il soggetto", FieldScope::kDocument, [](const MemoValues& v) { return rt::RTrim(v.soggetto); },
     Take<&MemoValues::soggetto>, [](TODO& t, const MemoValues& v) { return t.SOGGETTO(v.soggetto); }},
    {"il numero del documento", FieldScope::kDocument, [](const MemoValues& v) { return rt::AllTrim(v.ndoc); },
     Take<&MemoValues::ndoc>,
     [](TODO& t, const MemoValues& v) { return t.NDOC(rt::PadL(rt::AllTrim(v.ndoc), kNdocWidth)); }},
    {"la data del documento", FieldScope::kDocument, [](const MemoValues& v) { return rt::DTOS(v.datadoc); },
     Take<&MemoValues::datadoc>, [](TODO& t, const MemoValues& v) { return t.DATADOC(v.datadoc); }},
    {"l'importo", FieldScope::kAlways, [](const MemoValues& v) { return rt::FormatItalian(v.importo, 2, false); },
     Take<&MemoValues::importo>, [](TODO& t, const MemoValues& v) { return t.IMPORTO(rt::Round(v.importo, 2)); }},
    {"pagamento o incasso", FieldScope::kDirection,
     [](const MemoValues& v) { return std::string(v.paga ? "P" : "I"); }, Take<&MemoValues::paga>,
     [](TODO& t, const MemoValues& v) { return t.PAGA(v.paga); }},
    {"\"Contabilizza\"", FieldScope::kAlways, [](const MemoValues& v) { return std::string(v.pnota ? "S" : "N"); },
     Take<&MemoValues::pnota>, [](TODO& t, const MemoValues& v) { return t.PNOTAOK(v.pnota); }},
    {"la categoria", FieldScope::kAlways, [](const MemoValues& v) { return rt::AllTrim(v.cat); },
     Take<&MemoValues::cat>, [](TODO& t, const MemoValues& v) { return t.CAT(v.cat); }},
    {"le note", FieldScope::kAlways, [](const MemoValues& v) { return rt::RTrim(v.note); }, Take<&MemoValues::note>,
     [](TODO& t, const MemoValues& v) { return t.M_NOTE(v.note); }},
    {"la ricorrenza", FieldScope::kAlways,
     [](const MemoValues& v) {
       return v.tipo == "1" ? rt::AllTrim(v.perio) + " " + std::to_string(v.multi) : std::string();
     },
     [](const MemoValues& from, MemoValues& to) {
       to.tipo = from.tipo;
       to.perio = from.perio;
       to.multi = from.multi;
     },
     [](TODO& t, const MemoValues& v) { return t.TIPO(v.tipo) && t.PERIO(v.perio) && t.MULTI(v.multi); }},
};

}  // namespace

MemoEditor::StoredState MemoEditor::StoredState::Of(const TODO& todo) {
  StoredState s;
  s.ok = rt::AllTrim(todo.OK());
  s.flow = rt::AllTrim(todo.NFLUP());
  s.amount = rt::Round(todo.IMPORTO(), 2);
  s.asked = rt::Round(AskedAmount(todo), 2);
  s.data = todo.DATA();
  s.dataOk = todo.DATA_OK();
  s.ora = rt::AllTrim(todo.ORA());
  s.azione = rt::RTrim(todo.AZIONE());
  s.soggetto = rt::RTrim(todo.SOGGETTO());
  s.ndoc = rt::AllTrim(todo.NDOC());
  s.datadoc = todo.DATADOC();
  s.paga = todo.PAGA();
  s.pnota = todo.PNOTAOK();
  s.cat = rt::AllTrim(todo.CAT());
  s.note = rt::RTrim(todo.M_NOTE());
  s.recurrence = rt::AllTrim(todo.TIPO()) == "1" ? CAPTPER(static_cast<int>(todo.MULTI()), rt::RTrim(todo.PERIO()))
                                                 : std::string(kNoRecurrence);
  return s;
}

std::string MemoEditor::StoredState::ChangedTo(const StoredState& now, bool byAsked) const {
  std::string what;
  const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  // "<field> è passato dal <day> al <day>", or given or taken away.
  const auto day = [&add](const std::string& field, bool feminine, const rt::Date& was, const rt::Date& is) {
    if (was == is) return;
    const std::string ending = feminine ? "a" : "o";
    if (is.IsEmpty()) return add(field + " è stat" + ending + " tolt" + ending);
    add(field + " è passat" + ending + (was.IsEmpty() ? std::string(" al ") : " dal " + rt::DTOC(was, true) + " al ") +
        rt::DTOC(is, true));
  };
  // "<field> è passato da "<text>" a "<text>"".
  const auto text = [&add](const std::string& field, bool feminine, const std::string& was, const std::string& is) {
    if (was != is) add(field + " è passat" + (feminine ? "a" : "o") + " da \"" + was + "\" a \"" + is + "\"");
  };
  if (now.ok != ok) {
    add(now.ok == kSettled ? "è stata evasa il " + rt::DTOC(now.dataOk, true) : std::string("è stata riaperta"));
  } else {
    day("la data di evasione", true, dataOk, now.dataOk);
  }
  if (now.flow != flow) {
    add(now.flow.empty() ? std::string("non è più presentata in banca")
                         : "è stata presentata in banca con il flusso " + now.flow);
  }
  if (now.amount != amount) {
    add("l'importo è passato da " + EuroText(amount) + " a " + EuroText(now.amount));
  } else if (byAsked && now.asked != asked) {
    add("quanto chiede è passato da " + EuroText(asked) + " a " + EuroText(now.asked));
  }
  day("il giorno", false, data, now.data);
  text("l'ora", true, ora, now.ora);
  text("il numero del documento", false, ndoc, now.ndoc);
  day("la data del documento", true, datadoc, now.datadoc);
  text("il soggetto", false, soggetto, now.soggetto);
  if (now.paga != paga) add(now.paga ? "è diventata un pagamento" : "è diventata un incasso");
  if (now.pnota != pnota) add(now.pnota ? "va ora contabilizzata" : "non va più contabilizzata");
  text("la categoria", true, cat, now.cat);
  text("la ricorrenza", true, recurrence, now.recurrence);
  if (now.azione != azione) add("il memo è stato cambiato");
  if (now.note != note) add("le note sono state cambiate");
  return what;
}

MemoEditor::MemoEditor(TODO& todo, char mode, const rt::Date& today, bool autoAccounting, std::string workingYear)
    : todo_(todo), mode_(mode == 0 ? 'M' : mode), today_(today), workingYear_(std::move(workingYear)) {
  values_.pnota = autoAccounting;
  if (mode_ == 'N') {
    values_.data = today_.AddDays(1);
    return;
  }
  recno_ = todo_.Eof() ? 0 : todo_.RecNo();
  LoadRecord();
}

void MemoEditor::LoadRecord() {
  seen_ = StoredState::Of(todo_);
  values_.data = todo_.DATA();
  values_.ora = rt::RTrim(todo_.ORA());
  values_.dataOk = todo_.DATA_OK();
  values_.azione = rt::RTrim(todo_.AZIONE());
  values_.soggetto = rt::RTrim(todo_.SOGGETTO());
  values_.ndoc = todo_.NDOC();
  values_.datadoc = todo_.DATADOC();
  // Settled, it is paid for what it still asks, less what the document's
  // payments paid already for a receipt at the bank; edited, its amount is
  // the instalment's.
  waiting_ = mode_ == 'K' ? WaitingForReceipt(todo_, workingYear_) : WaitingMoney();
  values_.importo = mode_ == 'K' ? std::max(0.0, rt::Round(AskedAmount(todo_) - waiting_.amount, 2)) : todo_.IMPORTO();
  values_.cat = rt::RTrim(todo_.CAT());
  loadedCat_ = values_.cat;
  values_.note = rt::RTrim(todo_.M_NOTE());
  values_.pnota = todo_.PNOTAOK();
  values_.paga = todo_.PAGA();
  values_.tipo = rt::AllTrim(todo_.TIPO()) == "1" ? "1" : "0";
  values_.perio = rt::RTrim(todo_.PERIO());
  values_.multi = static_cast<int>(todo_.MULTI());
  rifact_ = rt::AllTrim(todo_.RIFACT()).empty() ? std::string() : todo_.RIFACT();
  documentFixed_ = !rt::AllTrim(todo_.N_PROT()).empty() || !rt::AllTrim(todo_.P_NOTA()).empty();
  // A settlement proposes today as its day.
  if (mode_ == 'K') values_.dataOk = today_;
  loaded_ = values_;
}

std::string MemoEditor::Caption() const {
  switch (mode_) {
    case 'N':
      return "Inserimento scadenza";
    case 'K':
      return "Evasione scadenza";
    case 'V':
      return "Visualizza scadenza evasa";
    default:
      return "Modifica scadenza";
  }
}

bool MemoEditor::HasItems() const { return !rifact_.empty(); }

std::string MemoEditor::DirectionCaption() const {
  if (HasItems()) return "Imponibile ";
  return values_.paga ? "Pagamento " : "Incasso ";
}

void MemoEditor::SetRecurrence(const std::string& period, int multiplier) {
  if (rt::AllTrim(period).empty() || rt::AllTrim(period) == kNoRecurrence) {
    values_.tipo = "0";
    values_.perio.clear();
    values_.multi = 0;
    return;
  }
  values_.tipo = "1";
  values_.perio = rt::RTrim(period);
  values_.multi = multiplier;
}

std::string MemoEditor::RecurrenceCaption() const {
  return values_.tipo == "1" ? CAPTPER(values_.multi, values_.perio) : std::string(kNoRecurrence);
}

bool MemoEditor::WriteFields(bool newMemo) {
  const MemoValues& v = values_;
  // Only what the clerk can change here, and of an edit only what the clerk
  // changed: an edit keeps the state, a document's due date its subject,
  // number, date and direction, shown greyed (the document's own, which its
  // corrections keep up to date), and every field the clerk left as read
  // stays as it is stored.
  const bool documentFields = newMemo || !documentFixed_;
  const bool direction = newMemo || DirectionEnabled();
  auto fill = [&](db::DbServer&) {
    if (newMemo && !todo_.OK(kOpen)) return false;
    for (const ClerkField& f : kClerkFields) {
      if ((f.scope == FieldScope::kDocument && !documentFields) || (f.scope == FieldScope::kDirection && !direction)) {
        continue;
      }
      if (!newMemo && f.key(v) == f.key(loaded_)) continue;
      if (!f.write(todo_, v)) return false;
    }
    return !newMemo || rt::AllTrim(v.cat) != kRiBa || todo_.RBOK("N");
  };
  if (newMemo) {
    if (data::AppendRecord(todo_, fill) != data::WriteResult::kWritten) return false;
    recno_ = todo_.RecNo();
    seen_ = StoredState::Of(todo_);
    loaded_ = values_;
    return true;
  }
  if (recno_ == 0 || !todo_.GoTo(recno_)) return false;
  // Read again under its lock: a due date another workstation changed since
  // the dialog opened (settled, presented, lowered, moved, given its
  // document's new number or date) would be written back as the clerk saw
  // it, and its copies with it.
  std::string changed;
  const auto write = [&](db::DbServer& table) {
    changed = seen_.ChangedTo(StoredState::Of(todo_));
    return changed.empty() && fill(table);
  };
  // An amount or a settlement day changed by hand is the instalment's in
  // every year: its copies, and the other due dates of its document, are
  // held before it is written, and its copies written through those holds.
  const bool money = rt::Round(v.importo - loaded_.importo, 2) != 0 || v.dataOk != loaded_.dataOk;
  SettlementHold dues;
  data::WriteResult r = data::WriteResult::kLocked;
  std::string why;
  if (!money) {
    r = data::UpdateRecord(todo_, write);
  } else if (data::LOCKR(todo_, 5)) {
    if (const std::string kept = dues.HoldDueDate(todo_, workingYear_); !kept.empty()) {
      data::UNLOCKR(todo_);
      todo_.GoTo(recno_);
      shell::WARNING(kept + ":\rla modifica non è stata salvata.");
      return false;
    }
    // The lock read the record again: one deleted meanwhile is not written.
    r = todo_.Deleted() ? data::WriteResult::kDeleted : data::WriteHeldRecord(todo_, write);
    if (r == data::WriteResult::kWritten) why = KeepCopiesAlike(todo_, workingYear_);
    data::UNLOCKR(todo_);
  }
  if (r == data::WriteResult::kLocked) shell::WARNING(data::InUseMessage(kHeldElsewhere, todo_));
  if (r == data::WriteResult::kDeleted) changed = "è stata eliminata";
  todo_.GoTo(recno_);
  if (!changed.empty()) {
    RefuseChanged(changed, r == data::WriteResult::kDeleted);
    return false;
  }
  // An instalment's amount or state changed by hand is the instalment's in
  // every year; its date and its memo stay this copy's own.
  if (!money && r == data::WriteResult::kWritten) why = KeepCopiesAlike(todo_, workingYear_);
  if (!why.empty()) {
    shell::WARNING(why);
    todo_.GoTo(recno_);
  }
  if (r != data::WriteResult::kWritten) return false;
  seen_ = StoredState::Of(todo_);
  loaded_ = values_;
  return true;
}

void MemoEditor::RefuseChanged(const std::string& changed, bool deleted) {
  const std::string told =
      "La scadenza del " + rt::DTOC(seen_.data, true) + " è stata cambiata da un altro operatore: " + changed + ".";
  reread_ = true;
  if (deleted) {
    shell::WARNING(told + "\rLa modifica non è stata salvata.");
    return;
  }
  const MemoValues typed = values_;
  const MemoValues read = loaded_;
  LoadRecord();
  // A due date settled meanwhile is only looked at, as the agenda opens one,
  // as it stands.
  if (mode_ != 'K' && seen_.ok == kSettled) {
    mode_ = 'V';
    shell::WARNING(told + "\rLa modifica non è stata salvata: la scadenza è mostrata com'è ora.");
    return;
  }
  // What the clerk changed keeps the clerk's typing, the rest shows the due
  // date as it now stands. A field the other workstation changed too is
  // named: the clerk's value is written only by a second Save.
  bool kept = false;
  std::string both;
  for (const ClerkField& f : kClerkFields) {
    if (f.key(typed) == f.key(read)) continue;
    kept = true;
    if (f.key(values_) != f.key(read) && f.key(values_) != f.key(typed)) {
      both += (both.empty() ? "" : ", ") + std::string(f.name);
    }
    f.take(typed, values_);
  }
  shell::WARNING(told + "\rLa modifica non è stata salvata: la scadenza è mostrata com'è ora" +
                 (kept ? ", con quanto cambiato qui." : ".") +
                 (both.empty() ? ""
                               : "\rCambiati da entrambi: " + both +
                                     ". Restano come scritti qui e sono salvati solo salvando di nuovo."));
}

bool MemoEditor::Settle(const std::function<void()>& onSettled) {
  if (recno_ == 0 || !todo_.GoTo(recno_)) return true;
  // An instalment at the bank is settled by a payment only when the clerk,
  // told which flow holds it, says so: the bank collects it too unless it is
  // recalled. Asked before the lock, so that no box is shown while it is held.
  const std::string flow = LiveFlowOf(todo_);
  if (!flow.empty() && todo_.OK() != kSettled &&
      !shell::ConfirmDefaultNo(AtTheBankQuestion(todo_.DATA(), AskedAmount(todo_), flow, todo_.PROTRI()))) {
    return false;
  }
  // The payment of its document (no items, a document, an amount): dated in
  // another year, it is asked about before anything is written, as on the
  // document's payment box (dated in a later year that is made, it goes
  // whole into that year); on No the due date stays open as it was. Paid
  // for less than the due date asks, the clerk says whether the rest stays
  // asked on it. Both asked before the lock, as the bank's question is.
  const bool pays = !HasItems() && !rt::AllTrim(todo_.N_PROT()).empty() && values_.importo > 0;
  std::string paymentYear;
  if (pays) {
    const std::optional<std::string> year = DocumentPaymentYear(values_.dataOk);
    if (!year) return false;
    paymentYear = *year;
  }
  // Its journal entry, when one follows, goes where the registers still take it.
  rt::Date entryDate;
  if (pays && values_.pnota) {
    const std::optional<rt::Date> agreed = SettlementEntryDate(todo_, values_.dataOk, paymentYear);
    if (!agreed) return false;
    entryDate = *agreed;
  }
  // What the document's payments paid already for it at the bank, read
  // afresh: it settles the receipt beside the payment typed.
  waiting_ = flow.empty() ? WaitingMoney() : WaitingForReceipt(todo_, workingYear_);
  const double unpaid = rt::Round(AskedAmount(todo_) - waiting_.amount, 2);
  std::optional<bool> keepRest;
  if (pays && rt::Round(values_.importo - unpaid, 2) < 0) {
    keepRest = shell::CONFERMA(RestQuestion(todo_.DATA(), AskedAmount(todo_), values_.importo, !flow.empty(), waiting_));
  }
  if (!data::LOCKR(todo_, 5)) {
    shell::WARNING(data::InUseMessage(kHeldElsewhere, todo_));
    return true;
  }
  // The due date stays held until the settlement ends, whatever it writes
  // meanwhile (its payment, its document settled again).
  struct LetGo {
    TODO& todo;
    bool held = true;
    void Now() {
      if (held) data::UNLOCKR(todo);
      held = false;
    }
    ~LetGo() { Now(); }
  } letGo{todo_};
  // Read again under the lock: settled meanwhile by another workstation (a
  // payment on its document, the agenda of another year), a second
  // settlement would count its money twice.
  if (rt::AllTrim(todo_.OK()) == kSettled) {
    letGo.Now();
    shell::WARNING(kSettledElsewhere);
    return true;
  }
  // Changed otherwise since the box read it (what it asks, its amount, its
  // day, its document, presented to the bank), the clerk settles it as it
  // stands now: refused in words, shown again, nothing written.
  if (const std::string changed = seen_.ChangedTo(StoredState::Of(todo_), true); !changed.empty()) {
    letGo.Now();
    todo_.GoTo(recno_);
    RefuseChanged(changed, false);
    return false;
  }
  // Its copies in the other years' agendas, and the other due dates of its
  // document its payment settles again, are held before anything is
  // written: one held elsewhere would be left asking what is no longer
  // owed. Written through these holds until the settlement ends.
  SettlementHold dues;
  if (const std::string kept = dues.HoldDueDate(todo_, workingYear_); !kept.empty()) {
    letGo.Now();
    shell::WARNING(kept + ":\ril saldo non è stato registrato.");
    return false;
  }
  const SettlementPlan plan = PrepareSettlement(todo_, values_.soggetto, values_.importo, values_.cat);
  // Paid for less than it asks (as it stands under the lock), the rest stays
  // asked unless the clerk closed it for the amount typed: the due date is
  // left open, not marked paid by hand. Its payment, once written, is named
  // on it as the part it paid there, which no later reconciliation moves
  // (inscad.h): it asks the rest. One at the bank is presented for what it
  // asks: its payment is the document's as any other.
  if (plan.kind == SettlementPlan::Kind::kPayment &&
      rt::Round(plan.amount - (AskedAmount(todo_) - waiting_.amount), 2) < 0 && keepRest.value_or(true)) {
    // A part beside the ones it already holds is one more of its own.
    const auto withPart = [&](const std::string& payment, double typed) {
      std::vector<OwnPart> parts = todo_.OwnParts();
      parts.push_back({payment, typed});
      return todo_.KeepOwnParts(parts);
    };
    const auto ownPart = [&](const std::string& payment) {
      const double typed = rt::Round(plan.amount, 2);
      const bool named = !payment.empty() && todo_.GoTo(recno_) && todo_.OK() == kOpen && !AtTheBank(todo_) &&
                         withPart(payment, typed) && todo_.KeepPartPaid(rt::Round(todo_.IMPACC() + typed, 2)) &&
                         todo_.Commit();
      if (!named) {
        shell::WARNING("Il pagamento di " + EuroText(typed) + " non è stato assegnato alla scadenza del " +
                       rt::DTOC(todo_.DATA(), true) + ": è un pagamento del documento come gli altri.");
      } else if (const std::string why = KeepCopiesAlike(todo_, workingYear_); !why.empty()) {
        shell::WARNING(why);
      }
    };
    bool paid = false;
    CarryOutSettlement(plan, values_.soggetto, values_.dataOk, values_.pnota, today_, todo_.Folder(), &paid,
                       flow.empty() ? ownPart : std::function<void(const std::string&)>(), paymentYear, entryDate);
    todo_.GoTo(recno_);
    if (!paid) return false;
    letGo.Now();
    if (onSettled) onSettled();
    return true;
  }
  std::optional<rt::Date> next;
  if (values_.tipo == "1") {
    if (values_.multi < 1) {
      // Every 0 periods would reopen the settled due date on its own day,
      // and again at each settlement: no next occurrence.
      shell::WARNING("La ricorrenza ha moltiplicatore 0:\rla scadenza successiva non è stata creata.");
    } else {
      next = NextOccurrence(todo_.DATA(), values_.perio, values_.multi);
      if (!next) {
        shell::WARNING("Il periodo di ricorrenza \"" + values_.perio +
                       "\" non è valido:\rla scadenza successiva non è stata creata.");
      }
    }
  }
  const std::string despag = todo_.DESPAG();
  const std::string causale = todo_.CAUSALE();
  const std::string rifact = todo_.RIFACT();
  const std::string rbok = todo_.RBOK();
  // Its document held elsewhere refuses the payment: told before the due
  // date is written settled, its record stays as it was.
  if (!PaidDocumentFree(plan)) return false;
  // Settled with a payment of its own: it stays settled while that payment
  // stands, whatever else pays or credits its document. The parts settled
  // on it for less before are kept beside that payment: opened again, it
  // holds them again. A receipt at the bank records beside them the money
  // the document's payments paid already for it, as far as the payment
  // typed leaves what it asks unpaid: that money settles it too.
  const bool own = plan.kind == SettlementPlan::Kind::kPayment;
  const std::vector<OwnPart> held = own ? todo_.OwnParts() : std::vector<OwnPart>();
  std::vector<OwnPart> parts = held;
  if (own) {
    for (const OwnPart& p : WaitingTaken(waiting_, rt::Round(AskedAmount(todo_) - plan.amount, 2))) {
      parts.push_back(p);
    }
  }
  const bool settled = SettleCurrent(todo_, values_.dataOk, plan.rbokSettledByHand) &&
                       (!own || todo_.KeepOwnPaymentBeside(rt::Round(plan.amount, 2), {}, parts)) && todo_.Commit();
  if (!settled) return true;
  // The copy of the instalment in another year's agenda is settled too.
  if (const std::string why = KeepCopiesAlike(todo_, workingYear_); !why.empty()) shell::WARNING(why);
  todo_.GoTo(recno_);
  // Its payment, once written, is named on it and its copies as its own:
  // the reconciliation that follows knows it by that record, whatever other
  // payments of the day stand.
  const auto ownPayment = [&](const std::string& payment) {
    const bool named = todo_.GoTo(recno_) && todo_.OK() == kSettled &&
                       todo_.KeepOwnPaymentBeside(rt::Round(plan.amount, 2), payment, parts) && todo_.Commit();
    if (const std::string why = named ? KeepCopiesAlike(todo_, workingYear_) : ""; !why.empty()) {
      shell::WARNING(why);
    }
  };
  bool paid = false;
  CarryOutSettlement(plan, values_.soggetto, values_.dataOk, values_.pnota, today_, todo_.Folder(), &paid,
                     ownPayment, paymentYear, entryDate);
  if (plan.kind == SettlementPlan::Kind::kPayment && !paid) {
    // A due date is settled only with its payment: without it (the clerk
    // was told why) it stays open, to be settled again.
    const bool reopened = todo_.GoTo(recno_) && todo_.OK(kOpen) && todo_.DATA_OK(rt::Date()) && todo_.RBOK(rbok) &&
                          todo_.KeepOwnParts(held) && todo_.Commit();
    if (const std::string why = reopened ? KeepCopiesAlike(todo_, workingYear_) : ""; !why.empty()) {
      shell::WARNING(why);
    }
    if (!reopened) {
      shell::ERROR("La scadenza del " + rt::DTOC(todo_.DATA(), true) +
                   " è rimasta saldata senza il suo pagamento: va riaperta dall'agenda.");
    }
    todo_.GoTo(recno_);
    return false;
  }
  if (next) {
    const MemoValues& v = values_;
    const data::WriteResult r = data::AppendRecord(todo_, [&](db::DbServer&) {
      return todo_.DATA(*next) && todo_.ORA(rt::SubStr(v.ora, 1, 5)) && todo_.AZIONE(v.azione) &&
             todo_.SOGGETTO(v.soggetto) && todo_.CAT(v.cat) && todo_.IMPORTO(rt::Round(plan.amount, 2)) &&
             todo_.PAGA(v.paga) && todo_.DESPAG(despag) && todo_.PNOTAOK(v.pnota) && todo_.CAUSALE(causale) &&
             todo_.OK(kOpen) && todo_.TIPO("1") && todo_.PERIO(v.perio) && todo_.MULTI(v.multi) &&
             todo_.M_NOTE(v.note) && todo_.RIFACT(rifact);
    });
    if (r == data::WriteResult::kWritten) OfferCategory();
  }
  todo_.GoTo(recno_);
  letGo.Now();
  if (onSettled) onSettled();
  return true;
}

bool MemoEditor::Save(const std::function<void()>& onSettled) {
  reread_ = false;
  shell::RefreshYearList();
  if (mode_ == 'V') return true;
  if (mode_ == 'K') return Settle(onSettled);
  const bool newMemo = mode_ == 'N';
  if (!WriteFields(newMemo)) return false;
  lok_ = true;
  mode_ = 'M';
  OfferCategory();
  return true;
}

void MemoEditor::OfferCategory() const {
  if (rt::AllTrim(values_.cat) != rt::AllTrim(loadedCat_)) FINDCAT(values_.cat);
}

std::optional<std::string> MemoEditor::OpenItems() {
  if (mode_ == 'N') {
    if (!WriteFields(true)) return std::nullopt;
    lok_ = true;
    mode_ = 'M';
    OfferCategory();
  }
  if (recno_ == 0 || !todo_.GoTo(recno_)) return std::nullopt;
  if (!data::LOCKR(todo_, 5)) {
    shell::WARNING(data::InUseMessage(kHeldElsewhere, todo_));
    return std::nullopt;
  }
  if (rifact_.empty()) {
    const std::optional<std::string> drawn = DrawDueDateReference(todo_, workingYear_);
    if (!drawn) {
      data::UNLOCKR(todo_);
      shell::WARNING(kNoReference);
      return std::nullopt;
    }
    rifact_ = *drawn;
  }
  return rifact_;
}

void MemoEditor::ItemsClosed(bool noItems, double total) {
  if (recno_ == 0 || !todo_.GoTo(recno_)) return;
  if (noItems) {
    if (todo_.RIFACT("")) rifact_.clear();
  } else if (mode_ != 'V') {
    values_.importo = rt::Round(total, 2);
    loaded_.importo = values_.importo;
    todo_.IMPORTO(values_.importo);
  }
  todo_.Commit();
  seen_ = StoredState::Of(todo_);
  data::UNLOCKR(todo_);
  todo_.GoTo(recno_);
}

}  // namespace duedates
