#include "riba/flow_issue.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "base/expfile.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/lockr.h"
#include "data/okdb.h"
#include "data/retry_clock.h"
#include "data/status_text.h"
#include "duedates/core/at_bank.h"
#include "data/year_making.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/flow_order.h"
#include "duedates/core/todo.h"
#include "pdf/output_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "riba/flow_journal.h"
#include "riba/flow_repair.h"
#include "riba/riflux_logic.h"
#include "riba/selection.h"
#include "platform/rt/held_boxes.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

constexpr std::string_view kForbidden = "/\\:*?\"<>|";

bool BadFileCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || kForbidden.find(c) != std::string_view::npos;
}

std::string YearDigits(const std::string& workingYear) { return rt::Right(workingYear, 2); }

std::string ZeroPadded(long long n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), '0') + s;
}

// The next number of a counter kept as the highest value of `field` among
// the records whose key begins with the year's digits; nullopt when the
// year's numbers are used up.
std::optional<std::string> NextOfYear(db::DbServer& table, std::string_view tag, std::string_view field,
                                      const std::string& year, size_t width) {
  table.ClearFilter();
  table.SetOrder(tag);
  table.OrderScope(db::DbServer::kTop, db::Value(year));
  table.OrderScope(db::DbServer::kBottom, db::Value(year));
  table.GoBottom();
  const std::string last = rt::AllTrim(TextOf(table, field));
  table.ClearScope();
  long long next = 0;
  if (last.empty()) {
    next = static_cast<long long>(rt::Val(year)) * static_cast<long long>(std::pow(10.0, width - 2)) + 1;
  } else {
    next = static_cast<long long>(rt::Val(last)) + 1;
  }
  const std::string text = ZeroPadded(next, width);
  if (text.size() != width || text.substr(0, 2) != year) return std::nullopt;
  return text;
}

std::string InvoiceText(std::string_view number, const rt::Date& date) {
  return "Fattura n. " + rt::AllTrim(number) + " del " + rt::DTOC(date);
}

// The receipt number the due date `todo` stands on already has, and its
// document number whole (the work table keeps it cut).
void TakeDueDate(const db::DbServer& todo, Receipt& r) {
  r.number = rt::AllTrim(TextOf(todo, "PROTRI"));
  r.description = InvoiceText(TextOf(todo, "NDOC"), DayOf(todo, "DATADOC"));
}

// Whether the due date `t` stands on could still go into the flow as `r`
// shows it: "" or why not.
std::string StillAsSelected(const db::DbServer& t, const FlowRequest& request, const Receipt& r) {
  if (std::string why = NotOffered(t, request.mode, request.paga); !why.empty()) return why;
  const double amount = duedates::AskedAmount(t);
  if (rt::Round(amount - r.amount, 2) != 0) return "l'importo è ora di € " + shell::NSTR(amount, 1, 2, true);
  if (rt::RTrim(TextOf(t, "SOGGETTO")) != r.name) {
    const std::string who = request.paga ? "il fornitore" : "il cliente";
    return who + " è ora " + rt::AllTrim(TextOf(t, "SOGGETTO"));
  }
  return {};
}

// Reads the due date of `r` again, its lock held, and takes it (TakeDueDate)
// when it can still go into the flow; otherwise says why it cannot.
std::string ReadAgain(db::DbServer& todo, const FlowRequest& request, Receipt& r) {
  if (!todo.GoTo(r.recno) || todo.RecNo() != r.recno) return "non si trova più";
  if (std::string why = StillAsSelected(todo, request, r); !why.empty()) return why;
  if (DayOf(todo, "DATA") != r.due) return "la scadenza è ora del " + rt::DTOC(DayOf(todo, "DATA"));
  TakeDueDate(todo, r);
  return {};
}

// Why the due date `t` stands on no longer goes to the bank in the stored
// flow `flow` of `mode` under the receipt number `number` ("" when it
// does): a file made again would send it a second time.
std::string LeftTheFlow(const db::DbServer& t, const std::string& mode, const std::string& flow,
                        const std::string& number) {
  if (t.Deleted()) return "è stata cancellata";
  const std::string carried = rt::AllTrim(TextOf(t, "NFLU" + mode));
  if (carried != rt::AllTrim(flow)) return carried.empty() ? "non è più nel flusso" : "è ora nel flusso " + carried;
  const std::string protri = rt::AllTrim(TextOf(t, "PROTRI"));
  if (protri != rt::AllTrim(number)) return "ha ora la ricevuta n. " + protri;
  if (duedates::OutcomeOfPresentation(t)) return "ha già l'esito del flusso " + rt::AllTrim(TextOf(t, "NFLUE"));
  if (mode != "P") return {};
  if (TextOf(t, "OK") == "X") return "è stata saldata";
  const std::string recall = rt::AllTrim(TextOf(t, "NFLUR"));
  if (duedates::HeldByRecall(t, recall)) return "è stata richiamata con il flusso " + recall;
  // At the bank by its flow, whatever a settlement once wrote over its letter.
  if (duedates::LiveFlowOf(t).empty()) return "non è più presentata";
  return {};
}

// The copies of a flow's due dates in the other years' agendas (a due date
// the new year's creation carried is one instalment in two agendas): each
// year's agenda opened once, every record of the flow's instalments locked
// in the order of the years, the working year's through the flow's own
// table. Two workstations of two years taking one instalment thus meet at
// its first record, and one waits for the other instead of both failing.
class Copies {
 public:
  Copies(const std::string& workingYear, const std::vector<Receipt>& receipts) : year_(workingYear) {
    for (const Receipt& r : receipts) {
      std::vector<duedates::DueRecord>& copies = of_[r.recno];
      copies = duedates::CopiesOf(year_, r.recno);
      for (const duedates::DueRecord& c : copies) {
        if (!agendas_.count(c.year)) agendas_[c.year] = duedates::OpenAgenda(c.year, false);
      }
    }
  }

  // "" when every record is locked; otherwise the message, nothing held.
  std::string Lock(db::DbServer& todo, const std::vector<Receipt>& receipts, const std::string& refused) {
    std::vector<std::tuple<std::string, uint32_t, const Receipt*>> records;
    for (const Receipt& r : receipts) {
      records.emplace_back(year_, r.recno, &r);
      for (const duedates::DueRecord& c : of_[r.recno]) records.emplace_back(c.year, c.recno, &r);
    }
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [year, recno, r] : records) {
      std::string message;
      if (year == year_) {
        if (data::LOCKRR(todo, 2, recno)) continue;
        message = data::InUseMessage("La scadenza del " + rt::DTOC(r->due) + " di " + r->name +
                                         " è in uso da un altro operatore:\r" + refused,
                                     todo, recno);
      } else {
        duedates::TODO& agenda = *agendas_.at(year);
        if (agenda.IsOpen() && data::RetryFor(2, [&] { return agenda.RLock(recno); })) continue;
        message = "La scadenza del " + rt::DTOC(r->due) + " di " + r->name + " nell'agenda dell'anno " + year +
                  (agenda.IsOpen() ? " è in uso da un altro operatore:\r" : " non si può leggere:\r") + refused;
      }
      data::UNLOCKR(todo);
      Release();
      return message;
    }
    return {};
  }

  // Why a copy of the due date `r` keeps it from the flow: `why` of each
  // copy that `why` refuses, named by its year ("" when none).
  std::string Refusal(const Receipt& r, const std::function<std::string(const db::DbServer&)>& why) {
    for (const duedates::DueRecord& c : of_[r.recno]) {
      duedates::TODO& agenda = *agendas_.at(c.year);
      std::string reason = "non si trova più";
      if (agenda.IsOpen() && agenda.GoTo(c.recno) && agenda.RecNo() == c.recno) reason = why(agenda);
      if (!reason.empty()) return "nell'agenda dell'anno " + c.year + " " + reason;
    }
    return {};
  }

  // Writes the flow's mark of the due date `recno`, already written in the
  // working year, onto each of its copies: "" or what failed.
  std::string Mark(uint32_t recno, const std::string& mode, const std::string& rbok, const std::string& flow,
                   const std::string& protri) {
    for (const duedates::DueRecord& c : of_[recno]) {
      duedates::TODO& agenda = *agendas_.at(c.year);
      const bool written = agenda.GoTo(c.recno) && agenda.RecNo() == c.recno &&
                           agenda.FieldPut("RBOK", db::Value(rbok)) &&
                           agenda.FieldPut("NFLU" + mode, db::Value(flow)) &&
                           agenda.FieldPut("PROTRI", db::Value(protri)) && agenda.Commit();
      if (!written) {
        return "Impossibile segnare la scadenza del " + rt::DTOC(agenda.DATA()) + " nell'agenda dell'anno " + c.year +
               ": " + data::StatusText(agenda.Status());
      }
    }
    return {};
  }

  // Gives up every lock of the copies: "", or the text for the clerk when
  // a write they held back failed.
  std::string Release() {
    std::string failed;
    for (auto& [year, agenda] : agendas_) {
      if (!agenda->Unlock() && failed.empty()) failed = data::UnlockFailureText(*agenda);
    }
    return failed;
  }

 private:
  std::string year_;
  std::map<uint32_t, std::vector<duedates::DueRecord>> of_;
  std::map<std::string, std::unique_ptr<duedates::TODO>> agendas_;
};

Receipt EntryFor(const S_RIBA& row, registry::ANAGRAFI& registry) {
  Receipt r;
  r.name = rt::RTrim(row.SOGGETTO());
  r.due = row.DATA();
  r.amount = row.IMPORTO();
  r.recno = static_cast<uint32_t>(row.NREC());
  r.rbok = row.RBOK();
  r.description = InvoiceText(row.NDOC(), row.DATADOC());
  if (registry.IsOpen() && registry.FindNome(row.SOGGETTO())) {
    r.address = rt::RTrim(rt::AllTrim(registry.INDIRIZZO2()).empty() ? registry.INDIRIZZO() : registry.INDIRIZZO2());
    r.cap = rt::AllTrim(registry.CAP2()).empty() ? registry.CAP() : registry.CAP2();
    const bool second = !rt::AllTrim(registry.CITTA2()).empty();
    r.town = rt::AllTrim(second ? registry.CITTA2() : registry.CITTA());
    r.province = rt::AllTrim(second ? registry.PROV2() : registry.PROV());
    r.vat = registry.PIVA_N() + rt::LTrim(registry.PIVA());
    r.fiscalId = rt::AllTrim(registry.PIVA()).empty() ? rt::AllTrim(registry.CF()) : rt::AllTrim(registry.PIVA());
    r.bank = rt::RTrim(registry.BANCA());
    r.agency = rt::RTrim(registry.BANKAGE());
    r.abi = registry.BANKABI();
    r.cab = registry.BANKCAB();
  }
  return r;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\r" + l;
  return out;
}

std::function<void(FlowStep)>& StepHook() {
  static std::function<void(FlowStep)> hook;
  return hook;
}

void Step(FlowStep step) {
  if (StepHook()) StepHook()(step);
}

// The largest amount a numeric field holds (its width counts the point).
double FieldMaximum(const db::DbServer& table, std::string_view name) {
  for (const db::FieldSpec& f : table.Fields()) {
    if (f.name != name) continue;
    const int whole = f.dec > 0 ? f.len - f.dec - 1 : f.len;
    return std::pow(10.0, whole) - std::pow(10.0, -f.dec);
  }
  return 0;
}

// The receipt as the clerk finds it in the list: its customer, its invoice
// (one customer may have two instalments of one day and amount), its due
// date and amount.
std::string Named(const Receipt& r) {
  constexpr std::string_view kInvoice = "Fattura n. ";
  std::string invoice;
  if (r.description.rfind(kInvoice, 0) == 0 && r.description.compare(kInvoice.size(), 4, " del") != 0) {
    invoice = ", f" + r.description.substr(1);
  }
  return r.name + invoice + ", scadenza del " + rt::DTOC(r.due) + " (€ " + shell::NSTR(r.amount, 1, 2, true) + "): ";
}

// Each due date of a new flow that changed since the selection, with its
// copies in the other years' agendas, and why; each one still as the
// selection shows it is taken (ReadAgain).
std::vector<std::string> ChangedSinceSelection(db::DbServer& todo, Copies& copies, const FlowRequest& request,
                                               std::vector<Receipt>& receipts) {
  std::vector<std::string> changed;
  for (Receipt& r : receipts) {
    std::string why = ReadAgain(todo, request, r);
    if (why.empty()) why = copies.Refusal(r, [&](const db::DbServer& t) { return StillAsSelected(t, request, r); });
    if (!why.empty()) changed.push_back(Named(r) + why);
  }
  return changed;
}

// Why the file of the stored flow `request.storedFlow` cannot be made again
// from `receipts` ("" when it can): the flow is no longer in the register as
// that kind of flow (recalled, deleted), it holds other due dates, or one of
// its due dates, or a copy of one in another year, left it (LeftTheFlow).
std::string StoredFlowChanged(RIBAFL& register_, db::DbServer& todo, Copies& copies, const FlowRequest& request,
                              const std::vector<Receipt>& receipts) {
  const std::string flow = rt::AllTrim(request.storedFlow);
  const std::optional<bool> found = FindFlow(register_, flow);
  if (!found) return "il registro dei flussi non si legge (" + data::StatusText(register_.Status()) + ").";
  if (!*found) return "il flusso non è più nel registro dei flussi.";
  if (const std::string kind = rt::AllTrim(register_.TFLUX()); kind != request.mode) {
    return kind == "R" ? "il flusso è stato richiamato." : "il flusso è ora di un altro tipo.";
  }
  // A deleted flow's number goes to the next flow of its year.
  if (const std::string name = rt::AllTrim(register_.NOMFLU());
      name != rt::AllTrim(rt::Left(rt::AllTrim(request.description), 20))) {
    return "il numero del flusso è ora del flusso \"" + name + "\".";
  }
  std::vector<uint32_t> others = DueDatesOfFlow(todo, request.mode, flow);
  std::vector<std::string> changed;
  for (const Receipt& r : receipts) {
    others.erase(std::remove(others.begin(), others.end(), r.recno), others.end());
    std::string why = "non si trova più";
    if (todo.GoTo(r.recno) && todo.RecNo() == r.recno) why = LeftTheFlow(todo, request.mode, flow, r.number);
    if (why.empty()) {
      why = copies.Refusal(r, [&](const db::DbServer& t) { return LeftTheFlow(t, request.mode, flow, r.number); });
    }
    if (!why.empty()) changed.push_back(Named(r) + why);
  }
  if (!others.empty()) changed.push_back("il flusso ne contiene ora altre " + std::to_string(others.size()));
  if (changed.empty()) return {};
  return "queste ricevute non sono più nel flusso come quando è stato aperto:" + ListedReceipts(changed);
}

bool PutMark(db::DbServer& todo, const std::string& mode, const std::string& rbok, const std::string& flow,
             const std::string& protri) {
  return todo.FieldPut("RBOK", db::Value(rbok)) && todo.FieldPut("NFLU" + mode, db::Value(flow)) &&
         todo.FieldPut("PROTRI", db::Value(protri)) && todo.Commit();
}

// The note of a flow about to be recorded: what each due date holds now and
// the receipt number it gets.
std::optional<FlowJournal> NoteFor(db::DbServer& todo, const FlowRequest& request, const std::string& flow,
                                   const std::string& file, const std::vector<Receipt>& receipts) {
  FlowJournal j{FlowJournal::Kind::kIssue, flow, request.mode, file, {}, "", 0, ""};
  for (const Receipt& r : receipts) {
    if (!todo.GoTo(r.recno) || todo.RecNo() != r.recno) return std::nullopt;
    const std::string protri = TextOf(todo, "PROTRI");
    j.dues.push_back({r.recno, rt::RTrim(TextOf(todo, "RBOK")), rt::RTrim(TextOf(todo, "NFLU" + request.mode)),
                      rt::RTrim(protri), rt::AllTrim(protri).empty() ? r.number : rt::RTrim(protri)});
  }
  return j;
}

// Appends the register record of a flow whose file (if any) exists and
// marks its due dates; the reason of the first write that fails, "" when
// all are written.
std::string RecordFlow(RIBAFL& register_, db::DbServer& todo, Copies& copies, const FlowRequest& request,
                       const FlowEnv& env, const FlowJournal& note, double total) {
  const bool appended = register_.Append();
  const bool written = appended && register_.DATAFLU(env.today) && register_.NFLUX(note.flow) &&
                       register_.NOMFLU(rt::Left(rt::AllTrim(request.description), 20)) &&
                       register_.TFLUX(request.mode) &&
                       register_.BAPP(rt::Left(rt::AllTrim(request.bankText), 50)) &&
                       register_.IMPORTO(rt::Round(total, 2)) && register_.Commit();
  if (!written) return "Impossibile registrare il flusso: " + data::StatusText(register_.Status());
  Step(FlowStep::kRegistered);
  const std::string state = request.mode == "P" ? "G" : request.mode == "R" ? "Z" : "R";
  for (const FlowJournal::Due& d : note.dues) {
    Step(FlowStep::kMarking);
    if (todo.GoTo(d.recno) && todo.RecNo() == d.recno && PutMark(todo, request.mode, state, note.flow, d.protri)) {
      if (std::string why = copies.Mark(d.recno, request.mode, state, note.flow, d.protri); !why.empty()) return why;
      continue;
    }
    // Why the write failed, before the move to name the due date says otherwise.
    std::string status = data::StatusText(todo.Status());
    todo.GoTo(d.recno);
    if (status.empty()) status = data::StatusText(todo.Status());
    return "Impossibile segnare la scadenza del " + rt::DTOC(DayOf(todo, "DATA")) + " di " +
           rt::AllTrim(TextOf(todo, "SOGGETTO")) + ": " + status;
  }
  return {};
}

// Whether `pending` is the note of this run's work (another workstation's
// note under the same number is another work).
bool SameWork(const FlowJournal& pending, const FlowJournal& note) {
  if (pending.kind != note.kind || pending.flow != note.flow || pending.file != note.file ||
      pending.dues.size() != note.dues.size()) {
    return false;
  }
  for (size_t i = 0; i < note.dues.size(); ++i) {
    if (pending.dues[i].recno != note.dues[i].recno) return false;
  }
  return true;
}

// Takes back a flow whose recording failed (UndoFlowIssue) through a
// register opened afresh: the object whose commit failed may hold the
// change it could not write, which it tries again at its next step, and an
// index that does not show what reached the table. The note goes only once
// nothing of the flow stands; what could not be taken back is returned ("":
// all was). The register, open again, holds its file lock when it could be had.
std::string TakeBack(std::unique_ptr<RIBAFL>& register_, db::DbServer& todo, const FlowJournal& note) {
  register_.reset();
  {
    // What the open meets on a failing disk (an index it cannot mend, a
    // setting it cannot write) is told only when the register cannot be
    // opened: the flow's own message says what is left to do.
    rt::HeldBoxes boxes(rt::HeldBoxes::AtEnd::kDrop);
    data::QuietCheckScope quiet;
    register_ = std::make_unique<RIBAFL>();
    if (!register_->IsOpen()) {
      boxes.Release();
      return "il registro dei flussi non si apre (" + data::StatusText(register_->Status()) + ")";
    }
  }
  if (!data::RetryFor(15, [&] { return register_->FLock(); })) return "il registro dei flussi è in uso";
  // Without the lock for a moment, another workstation may have taken the
  // flow back at its opening: its note is gone then, and so is the flow.
  bool noted = false;
  for (const FlowJournal& j : PendingFlowJournals()) noted = noted || SameWork(j, note);
  if (!noted) return FindFlow(*register_, note.flow) == false ? "" : "la nota del flusso non si trova più";
  std::string left = UndoFlowIssue(*register_, todo, note);
  if (left.empty() && !RemoveFlowJournal(note.flow)) left = "la nota del flusso non si può togliere";
  return left;
}

}  // namespace

std::string ListedReceipts(const std::vector<std::string>& lines) {
  constexpr size_t kShown = 20;
  std::string out;
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) out += "\r" + lines[i];
  if (lines.size() > kShown) out += "\r... e altre " + std::to_string(lines.size() - kShown) + " Ri.Ba.";
  return out;
}

void SetFlowStepHook(std::function<void(FlowStep)> hook) { StepHook() = std::move(hook); }

void AtFlowStep(FlowStep step) { Step(step); }

std::optional<std::string> NextFlowNumber(RIBAFL& register_, const std::string& workingYear) {
  return NextOfYear(register_, "NUM", "NFLUX", YearDigits(workingYear), 7);
}

FlowFlags FlowFlagsFor(bool printArg, bool storeArg, const FlowRequest& request) {
  FlowFlags f;
  if (printArg) {
    f.print = true;
    f.store = storeArg;
    return f;
  }
  f.exportFile = true;
  f.store = request.NewFlow();
  f.askAgain = !request.NewFlow();
  return f;
}

std::string TESTFLUX(RIBAFL& register_, std::string_view description) {
  const std::string name = rt::AllTrim(description);
  if (name.empty()) return "Inserire una descrizione del flusso !\rLa si scrive nel campo \"Flusso\".";
  register_.SetOrder("DESF");
  if (register_.Seek(db::Value(rt::Left(name, 20)))) {
    return "Descrizione già utilizzata in un altro flusso !\rScrivere nel campo \"Flusso\" una descrizione diversa.";
  }
  for (const char c : name) {
    if (BadFileCharacter(c)) {
      return "La descrizione del flusso dà il nome al file: non può contenere i caratteri / \\ : * ? \" < > |";
    }
  }
  if (name[0] == '.') return "La descrizione del flusso dà il nome al file: non può iniziare con un punto.";
  return {};
}

std::string FlowFileName(const std::string& exportFolder, std::string_view description) {
  std::string name = rt::AllTrim(description);
  for (char& c : name) {
    if (BadFileCharacter(c)) c = '_';
  }
  if (!name.empty() && name[0] == '.') name[0] = '_';
  if (name.empty()) name = "flusso";
  // A name typed with its extension keeps it once.
  if (rt::Upper(rt::Right(name, 4)) != ".CBI") name += ".cbi";
  return shell::WithSlash(exportFolder) + name;
}

FlowResult FLUSSO(db::DbServer& todo, S_RIBA& work, const FlowRequest& request, const FlowFlags& flags,
                  const FlowEnv& env) {
  FlowResult result;
  shell::RefreshYearList();
  std::string pending;
  if (rt::AllTrim(env.sia).empty()) {
    pending = "E' necessario inserire il codice bancario SIA nelle preferenze\r(Servizi > Preferenze > Azienda, "
              "\"Codice S.I.A.\").";
  } else {
    work.GoTop();
    if (work.Eof()) pending = "Il flusso non contiene Ri.Ba !";
  }
  const bool writesFile = flags.exportFile && request.mode != "E";
  // A stored flow's file made again: only from what the register and its
  // due dates hold now, under the same locks as a new flow.
  const bool again = writesFile && !flags.store && !request.NewFlow();
  const bool locks = flags.store || again;
  std::string exportFolder = shell::ExportFolderFrom(env.exportFolder);
  // A fresh installation has no export folder yet: the data folder's own
  // "export" folder is offered instead of a refusal, once the flow is
  // known to go.
  const bool offerFolder = pending.empty() && writesFile && rt::AllTrim(exportFolder).empty();
  if (offerFolder && rt::AllTrim(env.dataFolder).empty()) return result;
  std::unique_ptr<RIBAFL> register_;
  if (pending.empty()) {
    if (writesFile && !offerFolder && !shell::EXPFILE(false, exportFolder, "", "")) {
      pending = "Il percorso di esportazione dati selezionato nelle 'Preferenze' non esiste !\r" + exportFolder +
                "\rLa cartella si imposta in Servizi > Preferenze > Varie, \"Cartella esportazione dati\".";
    } else if (request.mode == "E" || writesFile || flags.store) {
      register_ = std::make_unique<RIBAFL>();
      if (!register_->IsOpen()) {
        pending = "Impossibile aprire l'archivio dei flussi !";
      } else if (flags.store && request.mode != "E") {
        pending = TESTFLUX(*register_, request.description);
      }
    }
  }
  if (!pending.empty()) {
    shell::WARNING(pending);
    return result;
  }

  // The rows taken, with the receipt number their due date already has.
  const db::DbState todoState = todo.SaveState();
  {
    registry::ANAGRAFI registry({}, true, true);
    work.SuspendNotification();
    for (work.GoTop(); !work.Eof(); work.Skip()) {
      if (work.OK() != "X" && (flags.store || request.anyTicked)) continue;
      Receipt entry = EntryFor(work, registry);
      if (todo.GoTo(entry.recno)) {
        TakeDueDate(todo, entry);
        // A flow to store takes its receipt numbers under its due dates' locks.
        if (flags.store) entry.number.clear();
      }
      result.receipts.push_back(std::move(entry));
    }
    work.GoTop();
    work.ResetNotification();
  }
  todo.RestoreState(todoState);
  if (result.receipts.empty()) {
    shell::WARNING("Nessuna Ri.Ba. risponde alle caratteristiche selezionate !\rLe ricevute si scelgono "
                   "nell'elenco con la barra spaziatrice.");
    return result;
  }

  // The whole flow is checked before anything is locked or written.
  double total = 0;
  for (const Receipt& r : result.receipts) total += r.amount;
  total = rt::Round(total, 2);
  CbiHeader header{env.sia,        request.abi, request.cab, request.account, rt::AllTrim(request.description),
                   request.mode, ""};
  if (writesFile) {
    const std::vector<std::string> errors = CheckCbiFlow(header, result.receipts, env.company);
    if (!errors.empty()) {
      shell::WARNING("Il flusso non può essere esportato:" + Joined(errors));
      return result;
    }
  }
  if (flags.store) {
    const double maximum = FieldMaximum(*register_, "IMPORTO");
    if (rt::Round(total - maximum, 2) > 0) {
      shell::WARNING("Il totale del flusso (" + shell::NSTR(total, 2, 2) +
                     ") supera il massimo che il registro dei flussi può contenere (" + shell::NSTR(maximum, 2, 2) +
                     "):\rdividere le ricevute in più flussi.");
      return result;
    }
  }

  // Locks and numbers of a flow to store; the locks, too, of a stored
  // flow's file made again.
  std::string flowNumber;
  std::optional<Copies> copies;
  // A flow marks its due dates in every year holding them: the making of a
  // new year, which copies them, and the flow exclude each other. Made
  // meanwhile, the new year holds copies of them: the years are read again.
  std::optional<data::YearMakingShare> notDuringYearMaking;
  if (locks) {
    if (!HoldOffYearMaking(notDuringYearMaking,
                           flags.store ? "Il flusso non è stato memorizzato." : "Il file del flusso non è stato creato.",
                           env.today)) {
      return result;
    }
    shell::RefreshYearList();
  }
  if (locks) copies.emplace(shell::Glob().workingYear, result.receipts);
  const std::string refused =
      flags.store ? "il flusso non è stato memorizzato." : "il file del flusso non è stato creato.";
  // The text for the clerk when a write the locks held back failed (empty:
  // none).
  const auto release = [&] {
    std::string failed;
    if (register_ && locks && !register_->Unlock()) failed = data::UnlockFailureText(*register_);
    if (std::string why = copies ? copies->Release() : ""; failed.empty()) failed = why;
    if (!data::UNLOCKR(todo) && failed.empty()) failed = data::UnlockFailureText(todo);
    todo.RestoreState(todoState);
    return failed;
  };
  // What keeps the flow from going as the clerk sees it ("" when nothing
  // does): read before any question is asked, and again under the locks.
  // The selection may be stale: another workstation, of this year or of
  // another year holding a copy of a due date, presented, settled or
  // removed one since, or it changed. A flow goes to the bank only as the
  // clerk saw it; otherwise it is refused whole and the selection is shown
  // again as the due dates now stand.
  const auto stale = [&]() -> std::string {
    if (again) {
      const std::string why = StoredFlowChanged(*register_, todo, *copies, request, result.receipts);
      return why.empty() ? "" : "Il file del flusso " + rt::AllTrim(request.storedFlow) + " non è stato creato: " + why;
    }
    const std::vector<std::string> changed = ChangedSinceSelection(todo, *copies, request, result.receipts);
    if (changed.empty()) return {};
    result.reselect = true;
    return "Il flusso non è stato memorizzato: queste scadenze sono cambiate dopo la selezione:" +
           ListedReceipts(changed) +
           "\rL'elenco mostra ora le scadenze come sono; quelle cambiate sono senza spunta: controllarle, "
           "spuntare le ricevute da presentare e premere di nuovo \"Flusso\".";
  };
  if (locks) {
    const std::string why = stale();
    todo.RestoreState(todoState);
    if (!why.empty()) {
      shell::WARNING(why);
      return result;
    }
  }
  // The questions come only for a flow that goes.
  if (flags.askAgain &&
      !shell::CONFERMA("Il FLUSSO è già stato esportato ! \rVuoi comunque creare un file di esportazione ?")) {
    result.end = FlowEnd::kClosed;
    return result;
  }
  if (offerFolder) {
    const std::string offered = shell::WithSlash(env.dataFolder) + "export/";
    if (!shell::CONFERMA("La cartella di esportazione dati non è impostata (Servizi > Preferenze > Varie, \"Cartella "
                         "esportazione dati\").\rScrivere il flusso nella cartella\r" +
                         offered + " ?")) {
      return result;
    }
    std::error_code ec;
    std::filesystem::create_directories(offered, ec);  // EXPFILE below tells a failure
    exportFolder = offered;
    if (!shell::EXPFILE(false, exportFolder, "", "")) {
      shell::WARNING("Il percorso di esportazione dati selezionato nelle 'Preferenze' non esiste !\r" + exportFolder +
                     "\rLa cartella si imposta in Servizi > Preferenze > Varie, \"Cartella esportazione dati\".");
      return result;
    }
  }
  if (locks) {
    if (std::string why = copies->Lock(todo, result.receipts, refused); !why.empty()) {
      todo.RestoreState(todoState);
      shell::WARNING(why);
      return result;
    }
    if (!data::RetryFor(15, [&] { return register_->FLock(); })) {
      copies->Release();
      data::UNLOCKR(todo);
      todo.RestoreState(todoState);
      shell::WARNING("L'archivio dei flussi è in uso da un altro operatore:\r" + refused);
      return result;
    }
    // A flow left half-recorded is completed or undone before any number
    // is drawn: its number and its due dates are then free or taken for good.
    ShowRepairReport(RepairPendingFlows(*register_, todo));
    if (const std::string why = stale(); !why.empty()) {
      release();
      shell::WARNING(why);
      return result;
    }
  }
  if (flags.store) {
    const std::string year = YearDigits(env.workingYear);
    const std::optional<std::string> flow = NextFlowNumber(*register_, env.workingYear);
    bool numbered = flow.has_value();
    std::optional<std::string> running;
    for (size_t i = 0; numbered && i < result.receipts.size(); ++i) {
      Receipt& r = result.receipts[i];
      if (!r.number.empty()) continue;
      if (!running) {
        running = NextOfYear(todo, "PROTRI", "PROTRI", year, 10);
      } else {
        running = ZeroPadded(static_cast<long long>(rt::Val(*running)) + 1, 10);
        if (running->substr(0, 2) != year) running.reset();
      }
      if (!running) {
        numbered = false;
        break;
      }
      r.number = *running;
    }
    if (!numbered) {
      release();
      shell::WARNING("Numerazione dei flussi o delle ricevute esaurita !");
      return result;
    }
    flowNumber = *flow;
    Step(FlowStep::kNumbersDrawn);
  }

  // The note of the work, then the file, whole under its name; only then
  // is the flow recorded.
  const std::string file = writesFile ? FlowFileName(exportFolder, request.description) : std::string();
  std::optional<FlowJournal> note;
  if (flags.store) {
    note = NoteFor(todo, request, flowNumber, file, result.receipts);
    if (!note || !WriteFlowJournal(*note)) {
      release();
      shell::ERROR("Impossibile annotare il flusso nella cartella dell'anno: il flusso non è stato memorizzato.");
      return result;
    }
  }
  if (writesFile) {
    header.support = SupportName(request.description, env.timeNow.empty() ? rt::TimeNow() : env.timeNow,
                                 env.supportTag.empty() ? SupportTag() : env.supportTag);
    const std::string bytes = BuildCbiFlow(header, result.receipts, env.company, env.today);
    int error = 0;
    if (bytes.empty() || pdf::WriteFileAtomically(file, {bytes}, &error) != pdf::WriteResult::kOk) {
      if (note) RemoveFlowJournal(flowNumber);
      release();
      shell::ERROR("Impossibile creare il file di esportazione !\r" + file + ": " + pdf::WriteFailureText(error) +
                   (flags.store ? "\rIl flusso non è stato memorizzato." : ""));
      return result;
    }
    result.cbiFile = file;
    Step(FlowStep::kFileWritten);
  }
  if (flags.store) {
    const std::string why = RecordFlow(*register_, todo, *copies, request, env, *note, total);
    if (!why.empty()) {
      Step(FlowStep::kUndoing);
      // The copies' locks go first: taking the marks back writes the copies
      // through the agendas of their years. A workstation that meets a mark
      // meanwhile is refused the due date, as it would be the flow's.
      copies->Release();
      const std::string left = TakeBack(register_, todo, *note);
      result.cbiFile.clear();
      release();
      if (left.empty()) {
        shell::ERROR(why + "\rIl flusso non è stato memorizzato" +
                     (writesFile ? " e il suo file è stato tolto." : "."));
      } else {
        shell::ERROR(why + "\rATTENZIONE: non è stato possibile annullare quanto già scritto (" + left +
                     "): il flusso " + flowNumber +
                     " sarà annullato alla prossima apertura dei flussi Ri.Ba." +
                     (writesFile ? "\rNon inviare alla banca il file " + file + "." : ""));
      }
      return result;
    }
    result.flowNumber = flowNumber;
    // A note that cannot be removed is harmless: the next opening finds the
    // flow whole and only removes it.
    RemoveFlowJournal(flowNumber);
    if (const std::string failed = release(); !failed.empty()) {
      shell::ERROR(failed);
      return result;
    }
    // A recall takes its receipts back from the bank: their invoices are
    // settled again by what covers them, their locks released.
    if (request.mode == "R") {
      std::vector<uint32_t> recalled;
      for (const Receipt& r : result.receipts) recalled.push_back(r.recno);
      SettleGivenBack(todo, recalled, env.today);
      todo.RestoreState(todoState);
    }
  }
  // Nothing of a file made again was held back by its locks.
  if (again) release();
  if (flags.print && env.printList) {
    env.printList(result.receipts, request, request.selectionShown ? request.selectionTotal : request.periodTotal);
  }
  // The file to send to the bank is named with its folder: nothing else
  // says where it went.
  if (!result.cbiFile.empty() && request.NewFlow()) {
    shell::IMSG("Il flusso " + result.flowNumber + " è stato esportato nel file:\r" + result.cbiFile);
  } else if (!result.cbiFile.empty()) {
    shell::IMSG("Il file del flusso è stato creato di nuovo, con un nuovo nome di supporto:\rnon inviare alla "
                "banca anche il file esportato in precedenza, o le ricevute saranno presentate due volte.\r"
                "File esportato: " + result.cbiFile);
  }
  result.end = FlowEnd::kClosed;
  return result;
}

}  // namespace riba
