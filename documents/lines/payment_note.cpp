#include "documents/lines/payment_note.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/table_folders.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "pdf/output_file.h"
#include "platform/db/dbserver.h"
#include "platform/rt/text.h"
#include "shell/guses.h"

namespace documents {
namespace {

constexpr std::string_view kPrefix = "pagamento";
constexpr std::string_view kSuffix = ".jrn";
constexpr std::string_view kFirstLine = "zubo+ pagamento in corso 1";

// The folder of `year`: the working year's as the tables take it, another
// year's in the data folder.
std::string YearFolder(const std::string& year) {
  const shell::Globals& g = shell::Glob();
  if (year.empty() || year == g.workingYear) return data::CurrentTableFolders().year;
  return shell::WithSlash(shell::YearFolderOf(g.dataFolder, year));
}

std::string NotePath(const std::string& year, const std::string& protocol) {
  return YearFolder(year) + std::string(kPrefix) + rt::AllTrim(protocol) + std::string(kSuffix);
}

// This program's notes that are work under way: those the payment work
// running now wrote, and those written outside any.
struct OwnNotes {
  int works = 0;
  std::set<std::string> atWork;
  std::set<std::string> unscoped;
};

OwnNotes& Own() {
  static OwnNotes own;
  return own;
}

// Whether the note at `path` written by `owner` is a payment still under way.
bool UnderWay(const std::string& path, const std::string& owner) {
  if (owner != shell::SessionIdentity()) return shell::SessionAlive(owner);
  return Own().atWork.count(path) > 0 || Own().unscoped.count(path) > 0;
}

std::optional<PaymentNote> Parse(const std::string& path) {
  const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path, kFirstLine);
  if (!entries) return std::nullopt;
  PaymentNote n;
  for (const auto& [key, value] : *entries) {
    if (key == "owner") n.owner = value;
    if (key == "year") n.year = value;
    if (key == "protocol") n.protocol = value;
    if (key == "number") n.number = value;
    if (key == "date") n.date = rt::STOD(value);
    if (key == "paid") n.paid = rt::STOD(value);
  }
  if (n.year.empty() || rt::AllTrim(n.protocol).empty()) return std::nullopt;
  return n;
}

// The years whose folders may hold notes: the data folder's as it stands.
std::vector<std::string> Years() {
  std::vector<std::string> years = shell::RefreshYearList();
  const std::string& working = shell::Glob().workingYear;
  if (!working.empty() && std::find(years.begin(), years.end(), working) == years.end()) years.push_back(working);
  std::sort(years.begin(), years.end());
  return years;
}

std::string DocumentName(const PaymentNote& n) {
  return "n. " + rt::AllTrim(n.number) + " del " + rt::DTOC(n.date) + " (protocollo " + rt::AllTrim(n.protocol) +
         ", anno " + n.year + ")";
}

// Settles the document of `n` under its record lock. "" when settled or
// gone; the reason otherwise. `left` when it is not to be settled now: its
// note went meanwhile, its session is alive again, or another workstation
// holds the document.
std::string Settle(const PaymentNote& n, bool& left) {
  left = false;
  MOVIDOC t(duedates::TablesFolderOf(n.year));
  if (!t.IsOpen() || !t.SetOrder("PROTOCOLLO")) return "archivio dei documenti non disponibile";
  const std::string protocol = rt::PadL(rt::AllTrim(n.protocol), static_cast<int>(t.NUMPROT().size()));
  uint32_t recno = 0;
  t.Seek(db::Value(protocol));
  for (; t.Found() && !t.Eof() && t.NUMPROT() == protocol; t.Skip()) {
    const char kind = CausaleKind(t.CAUSALE());
    if (CausaleClass(t.CAUSALE()) == 'P' || (kind != 'F' && kind != 'N')) continue;
    if (rt::AllTrim(t.NUMDOC()) != rt::AllTrim(n.number) || t.DATADOC() != n.date) continue;
    recno = t.RecNo();
    break;
  }
  // A document deleted since leaves nothing to settle: its deletion
  // settled what it left.
  if (recno == 0) return {};
  // Its due dates are held in every year before anything is written, as the
  // payment itself held them: one another workstation keeps would be left
  // asking what the payment settled (or settled by a payment gone). The
  // note stays for the next start, and the clerk is told what holds it.
  duedates::SettlementHold dues;
  if (std::string kept = dues.Hold(t.NUMPROT(), n.date, n.year); !kept.empty()) {
    kept[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(kept[0])));
    return kept;
  }
  if (!t.RLock(recno)) {
    left = true;
    return {};
  }
  // Read again under the lock: the payment may have ended, or another
  // workstation repaired it, since the notes were listed.
  const std::string path = NotePath(n.year, n.protocol);
  const std::optional<PaymentNote> still = Parse(path);
  if (!still || still->owner != n.owner || UnderWay(path, still->owner)) {
    t.Unlock();
    left = true;
    return {};
  }
  const bool ok = t.GoTo(recno) && !t.Deleted() && SettleInvoice(t, n.paid.IsEmpty() ? n.date : n.paid);
  const bool gone = t.Deleted();
  t.Unlock();
  if (!ok && !gone) return "il suo stato e le sue scadenze non sono stati aggiornati";
  return {};
}

}  // namespace

PaymentWork::PaymentWork() { ++Own().works; }

PaymentWork::~PaymentWork() {
  if (--Own().works == 0) Own().atWork.clear();
}

bool WritePaymentNote(const PaymentNote& n) {
  const pdf::NoteEntries e = {{"owner", n.owner},   {"year", n.year},
                              {"protocol", rt::AllTrim(n.protocol)}, {"number", rt::AllTrim(n.number)},
                              {"date", rt::DTOS(n.date)},            {"paid", rt::DTOS(n.paid)}};
  const std::string path = NotePath(n.year, n.protocol);
  if (!pdf::WriteWorkNote(path, kFirstLine, e)) return false;
  (Own().works > 0 ? Own().atWork : Own().unscoped).insert(path);
  return true;
}

bool RemovePaymentNote(const std::string& year, const std::string& protocol) {
  const std::string path = NotePath(year, protocol);
  Own().atWork.erase(path);
  Own().unscoped.erase(path);
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<PaymentNote> PendingPaymentNotes() {
  std::vector<PaymentNote> out;
  for (const std::string& year : Years()) {
    const std::string folder = YearFolder(year);
    if (folder.empty()) continue;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
      std::optional<PaymentNote> n = Parse(entry.path().string());
      // A note is its document's year's: one in another folder is not ours.
      if (n && n->year == year) out.push_back(std::move(*n));
    }
  }
  return out;
}

PaymentRepair RepairPendingPayments() {
  PaymentRepair report;
  for (const PaymentNote& n : PendingPaymentNotes()) {
    // The payment of a program still running is under way; one this
    // program left behind is not.
    if (UnderWay(NotePath(n.year, n.protocol), n.owner)) continue;
    bool left = false;
    std::string failure = Settle(n, left);
    if (left) continue;
    if (failure.empty() && !RemovePaymentNote(n.year, n.protocol)) failure = "la sua nota non può essere rimossa";
    const std::string what = "Pagamento interrotto del documento " + DocumentName(n);
    if (failure.empty()) {
      report.done.push_back(what + ": completato, le sue scadenze seguono il pagamento.");
    } else {
      report.failed.push_back(what + ": non completato, " + failure + ".");
    }
  }
  return report;
}

void RepairPaymentsOnOpening() {
  const PaymentRepair r = RepairPendingPayments();
  shell::ShowRepairOutcome(r.done, r.failed);
}

}  // namespace documents
