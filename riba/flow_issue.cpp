#include "riba/flow_issue.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <filesystem>

#include "data/lockr.h"
#include "data/retry_clock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "shell/core/expfile.h"
#include "shell/core/folders.h"
#include "shell/core/msgbox.h"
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

Receipt EntryFor(const S_RIBA& row, registry::ANAGRAFI& registry) {
  Receipt r;
  r.name = rt::RTrim(row.SOGGETTO());
  r.due = row.DATA();
  r.amount = row.IMPORTO();
  r.recno = static_cast<uint32_t>(row.NREC());
  r.rbok = row.RBOK();
  r.description = "Fattura n. " + rt::AllTrim(row.NDOC()) + " del " + rt::DTOC(row.DATADOC());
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

// The temporary file the flow is written into before it takes its name.
class PartFile {
 public:
  explicit PartFile(std::string target) : target_(std::move(target)), part_(target_ + ".part") {
    file_ = std::fopen(part_.c_str(), "wb");
  }
  ~PartFile() {
    if (file_) {
      std::fclose(file_);
      std::remove(part_.c_str());
    }
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  bool Finish(const std::string& bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
      std::remove(part_.c_str());
      return false;
    }
    std::error_code ec;
    std::filesystem::rename(part_, target_, ec);
    if (ec) std::remove(part_.c_str());
    return !ec;
  }

 private:
  std::string target_;
  std::string part_;
  std::FILE* file_ = nullptr;
};

std::function<void()>& AfterNumbersDrawn() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetAfterNumbersDrawn(std::function<void()> hook) { AfterNumbersDrawn() = std::move(hook); }

FlowFlags FlowFlagsFor(bool printArg, bool storeArg, const FlowRequest& request) {
  FlowFlags f;
  if (printArg) {
    f.print = true;
    f.store = storeArg;
    return f;
  }
  f.exportFile = true;
  f.store = true;
  if (!request.NewFlow()) {
    f.store = false;
    f.exportFile = shell::CONFERMA("Il FLUSSO è già stato esportato ! \rVuoi comunque creare un file di esportazione ?");
  }
  return f;
}

std::string TESTFLUX(RIBAFL& register_, std::string_view description) {
  const std::string name = rt::AllTrim(description);
  if (name.empty()) return "Inserire una descrizione del flusso !";
  register_.SetOrder("DESF");
  if (register_.Seek(db::Value(rt::Left(name, 20)))) return "Descrizione già utilizzata in un altro flusso !";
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
  return shell::WithSlash(exportFolder) + name + ".cbi";
}

FlowResult FLUSSO(db::DbServer& todo, S_RIBA& work, const FlowRequest& request, const FlowFlags& flags,
                  const FlowEnv& env) {
  FlowResult result;
  std::string pending;
  if (rt::AllTrim(env.sia).empty()) {
    pending = "E' necessario inserire il codice bancario SIA nelle preferenze";
  } else {
    work.GoTop();
    if (work.Eof()) pending = "Il flusso non contiene Ri.Ba !";
  }
  const bool writesFile = flags.exportFile && request.mode != "E";
  const std::string exportFolder = shell::ExportFolderFrom(env.exportFolder);
  std::unique_ptr<RIBAFL> register_;
  if (pending.empty()) {
    if (writesFile && !shell::EXPFILE(false, env.exportFolder, "", "")) {
      pending = "Il percorso di esportazione dati selezionato nelle 'Preferenze' non esiste !";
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
      if (todo.GoTo(entry.recno)) entry.number = rt::AllTrim(TextOf(todo, "PROTRI"));
      result.receipts.push_back(std::move(entry));
    }
    work.GoTop();
    work.ResetNotification();
  }
  todo.RestoreState(todoState);
  if (result.receipts.empty()) {
    shell::WARNING("Nessuna Ri.Ba. risponde alle caratteristiche selezionate !");
    return result;
  }

  // The whole flow is checked, and its file made ready, before anything is stored.
  CbiHeader header{env.sia, request.abi, request.cab, request.account, rt::AllTrim(request.description), request.mode};
  std::unique_ptr<PartFile> part;
  if (writesFile) {
    const std::vector<std::string> errors = CheckCbiFlow(header, result.receipts, env.company);
    if (!errors.empty()) {
      shell::WARNING("Il flusso non può essere esportato:" + Joined(errors));
      return result;
    }
    result.cbiFile = FlowFileName(exportFolder, request.description);
    part = std::make_unique<PartFile>(result.cbiFile);
    if (!part->IsOpen()) {
      shell::ERROR("Impossibile creare il file di esportazione !");
      result.cbiFile.clear();
      return result;
    }
  }

  if (flags.store) {
    for (const Receipt& r : result.receipts) {
      if (!data::LOCKRR(todo, 2, r.recno)) {
        const std::string message = data::InUseMessage(
            "La scadenza del " + rt::DTOC(r.due) + " di " + r.name +
                " è in uso da un altro operatore:\ril flusso non è stato memorizzato.",
            todo, r.recno);
        data::UNLOCKR(todo);
        todo.RestoreState(todoState);
        shell::WARNING(message);
        result.cbiFile.clear();
        return result;
      }
    }
    if (!data::RetryFor(15, [&] { return register_->FLock(); })) {
      data::UNLOCKR(todo);
      todo.RestoreState(todoState);
      shell::WARNING("L'archivio dei flussi è in uso da un altro operatore:\ril flusso non è stato memorizzato.");
      result.cbiFile.clear();
      return result;
    }
    const std::string year = YearDigits(env.workingYear);
    const std::optional<std::string> flow = NextOfYear(*register_, "NUM", "NFLUX", year, 7);
    std::vector<std::string> numbers;
    bool numbered = flow.has_value();
    if (numbered) {
      std::optional<std::string> running;
      for (const Receipt& r : result.receipts) {
        if (!r.number.empty()) {
          numbers.push_back(r.number);
          continue;
        }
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
        numbers.push_back(*running);
      }
    }
    if (AfterNumbersDrawn()) AfterNumbersDrawn()();
    double total = 0;
    for (const Receipt& r : result.receipts) total += r.amount;
    bool appended = false;
    if (numbered && register_->Append()) {
      appended = register_->DATAFLU(env.today) && register_->NFLUX(*flow) &&
                 register_->NOMFLU(rt::Left(rt::AllTrim(request.description), 20)) &&
                 register_->TFLUX(request.mode) && register_->BAPP(rt::Left(rt::AllTrim(request.bankText), 50)) &&
                 register_->IMPORTO(rt::Round(total, 2)) && register_->Commit();
      if (!appended) {
        register_->Delete();
        register_->Commit();
      }
    }
    if (!appended) {
      register_->Unlock();
      data::UNLOCKR(todo);
      todo.RestoreState(todoState);
      shell::WARNING(numbered ? "Impossibile registrare il flusso !" : "Numerazione dei flussi o delle ricevute esaurita !");
      result.cbiFile.clear();
      return result;
    }
    result.flowNumber = *flow;
    const std::string state = request.mode == "P" ? "G" : request.mode == "R" ? "Z" : "R";
    for (size_t i = 0; i < result.receipts.size(); ++i) {
      Receipt& r = result.receipts[i];
      r.number = numbers[i];
      todo.GoTo(r.recno);
      todo.FieldPut("RBOK", db::Value(state));
      todo.FieldPut("NFLU" + request.mode, db::Value(*flow));
      if (rt::AllTrim(TextOf(todo, "PROTRI")).empty()) todo.FieldPut("PROTRI", db::Value(r.number));
      todo.Commit();
    }
    register_->Unlock();
    data::UNLOCKR(todo);
    todo.RestoreState(todoState);
  }

  if (part) {
    const std::string bytes = BuildCbiFlow(header, result.receipts, env.company, env.today);
    if (!part->Finish(bytes)) {
      shell::ERROR("Impossibile creare il file di esportazione !");
      result.cbiFile.clear();
    }
  }
  if (flags.print && env.printList) {
    env.printList(result.receipts, request, request.selectionShown ? request.selectionTotal : request.periodTotal);
  }
  result.end = FlowEnd::kClosed;
  return result;
}

}  // namespace riba
