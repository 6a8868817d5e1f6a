#include "duedates/core/inscad.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/lockr.h"
#include "data/record_write.h"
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

constexpr char kNotWritten[] = "Le scadenze del documento non sono state create:\r";

constexpr char kBusy[] =
    "Le scadenze del documento non sono state create: un altro operatore sta creando scadenze.\rRiprovare più "
    "tardi.";

bool HasFolder(const std::string& year) {
  const auto& years = shell::Glob().yearList;
  return std::find(years.begin(), years.end(), year) != years.end();
}

// The TODO of `year`: the working year's own folder, else the year's folder
// of the data folder.
std::unique_ptr<TODO> OpenYear(const std::string& year, bool readOnly) {
  const shell::Globals& g = shell::Glob();
  if (year == g.workingYear) return std::make_unique<TODO>(std::string_view{}, true, readOnly);
  return std::make_unique<TODO>(shell::YearFolderOf(g.dataFolder, year), true, readOnly);
}

std::string NextYear(const std::string& year) { return std::to_string(std::atoi(year.c_str()) + 1); }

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

// The due dates the agenda holds for a document (its protocol key, number
// and date), over the working year and the later years with a folder.
std::vector<tables::Instalment> Found(bool journal, const std::string& key, const std::string& number,
                                      const rt::Date& date) {
  const shell::Globals& g = shell::Glob();
  std::vector<tables::Instalment> rows;
  for (std::string year = g.workingYear; year == g.workingYear || HasFolder(year); year = NextYear(year)) {
    std::unique_ptr<TODO> todo = OpenYear(year, true);
    if (!todo->IsOpen()) continue;
    todo->SetOrder(journal ? "PNPROT" : "NPROT");
    todo->OrderScope(db::DbServer::kTop, key);
    todo->OrderScope(db::DbServer::kBottom, key);
    for (todo->GoTop(); !todo->Eof(); todo->Skip(1)) {
      if (rt::AllTrim(todo->NDOC()) != rt::AllTrim(number) || todo->DATADOC() != date) continue;
      tables::Instalment row;
      row.due = todo->DATA();
      row.amount = todo->IMPORTO();
      rows.push_back(row);
    }
    if (year.size() != 4) break;
  }
  return rows;
}

struct Due {
  std::string year;
  uint32_t recno = 0;
  rt::Date data;
  double amount = 0;
  bool receipt = false;
  bool settled = false;
  bool presented = false;
};

// The amounts the due dates (in date order) keep under a credit of
// `credited`: each its plan's (a presented one its own), less the credit
// taken off latest first from what the payments, earliest first, leave
// open. `untaken` is the credit no due date could take; `passed` the
// presented due dates the credit went by while some was left.
struct Credited {
  std::vector<double> amounts;
  double untaken = 0;
  std::vector<size_t> passed;
};

Credited TakeOffCredit(const std::vector<Due>& dues, const std::vector<double>& plan, double paid, double credited) {
  Credited out;
  std::vector<double> open(dues.size());
  double payments = paid;
  for (size_t i = 0; i < dues.size(); ++i) {
    out.amounts.push_back(dues[i].presented ? dues[i].amount : rt::Round(plan[i], 2));
    const double covered = std::min(out.amounts[i], payments);
    payments = rt::Round(payments - covered, 2);
    open[i] = rt::Round(out.amounts[i] - covered, 2);
  }
  double credit = credited;
  for (size_t i = dues.size(); i-- > 0 && credit > 0;) {
    if (open[i] <= 0) continue;
    if (dues[i].presented) {
      out.passed.push_back(i);
      continue;
    }
    const double taken = std::min(open[i], credit);
    out.amounts[i] = rt::Round(out.amounts[i] - taken, 2);
    credit = rt::Round(credit - taken, 2);
  }
  out.untaken = credit;
  return out;
}

std::string Euro(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

}  // namespace

bool DueDatesMissing(const InscadArgs& args, const rt::Date& today) {
  if (rt::Round(args.taxable + args.vat, 2) <= 0 || rt::AllTrim(args.paymentCode).empty()) return false;
  const rt::Date date = args.date.IsEmpty() ? today : args.date;
  const bool journal = args.origin == DueOrigin::kJournalEntry;
  if (!Found(journal, ProtocolKey(args.protocol), DueDateNumber(args, shell::Glob().workingYear), date).empty()) {
    return false;
  }
  return !tables::SCADPAG(args.paymentCode, date, args.taxable, args.vat).empty();
}

std::string DueDateNumber(const InscadArgs& args, std::string_view workingYear) {
  if (args.origin == DueOrigin::kDocument && rt::SubStr(args.causale, 2, 1) == "V") {
    return rt::PadL(rt::AllTrim(args.number) + "/" + std::string(workingYear), kNdocWidth);
  }
  return args.number;
}

std::vector<tables::Instalment> INSCAD(const InscadArgs& args, const rt::Date& today) {
  std::vector<tables::Instalment> rows;
  if (rt::Round(args.taxable + args.vat, 2) <= 0) return rows;
  const shell::Globals& g = shell::Glob();
  const bool journal = args.origin == DueOrigin::kJournalEntry;
  const std::string number = DueDateNumber(args, g.workingYear);
  const rt::Date date = args.date.IsEmpty() ? today : args.date;
  const std::string key = ProtocolKey(args.protocol);

  // One workstation at a time scans and writes: two saves of the same
  // document at the same moment never both find nothing and both write.
  std::unique_ptr<TodoFileLock> lock;
  if (const std::unique_ptr<TODO> working = OpenYear(g.workingYear, true); working->IsOpen()) {
    lock = std::make_unique<TodoFileLock>(working->Path(), TodoLock::kInstalments);
    if (!lock->Held()) {
      shell::WARNING(kBusy);
      return rows;
    }
  }

  rows = Found(journal, key, number, date);
  double found = 0;
  for (const tables::Instalment& row : rows) found += row.amount;
  const double total = rt::Round(args.taxable + args.vat, 2);
  const double credited = rt::Round(std::min(std::fabs(args.credited), total), 2);
  if (!rows.empty()) {
    if (rt::Round(found, 2) != total && rt::Round(found, 2) != rt::Round(total - credited, 2)) {
      shell::WARNING(kTotalsDiffer);
    } else if (args.message) {
      shell::WARNING(kAlreadyThere);
    }
    return rows;
  }

  if (rt::AllTrim(args.paymentCode).empty()) return rows;
  rows = tables::SCADPAG(args.paymentCode, date, args.taxable, args.vat);
  if (credited > 0) {
    std::vector<Due> plan(rows.size());
    std::vector<double> amounts;
    for (const tables::Instalment& row : rows) amounts.push_back(row.amount);
    const Credited c = TakeOffCredit(plan, amounts, 0, credited);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].amount = c.amounts[i];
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
  };
  std::vector<Step> plan;
  for (const tables::Instalment& row : rows) {
    std::string year = std::to_string(row.due.Year());
    if (year != g.workingYear && !HasFolder(year)) year = g.workingYear;
    TODO* todo = tableOf(year);
    if (!todo->IsOpen() || !todo->OpenCheckPassed()) {
      shell::WARNING(std::string(kNotWritten) + "l'agenda dell'anno " + year + " non si apre.");
      return {};
    }
    plan.push_back({year, todo, &row});
  }
  // A written due date, or one whose take-back failed: its year and record.
  std::vector<std::pair<std::string, uint32_t>> written;
  for (const auto& [year, todo, row] : plan) {
    TODO& t = *todo;
    bool takenBack = true;
    const data::WriteResult r = data::AppendRecord(t, [&](db::DbServer&) {
      return t.OK(kOpen) && t.SOGGETTO(args.subject) && t.NDOC(number) && t.DATADOC(date) &&
             (journal ? t.P_NOTA(key) : t.N_PROT(key)) && (!row->riba || t.CAT(kRiBa)) && t.PAGA(args.payable) &&
             t.DATA(row->due) && t.IMPORTO(row->amount) && (row->amount > 0 || SettleCurrent(t, today, false)) &&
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


int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, double paid, const rt::Date& date) {
  DueCover cover;
  cover.paid = paid;
  return SettlePaidDueDates(protocol, documentDate, cover, date);
}

int SettlePaidDueDates(std::string_view protocol, const rt::Date& documentDate, const DueCover& cover,
                       const rt::Date& date) {
  const shell::Globals& g = shell::Glob();
  const std::string key = ProtocolKey(protocol);
  std::vector<Due> dues;
  for (std::string year = g.workingYear; year == g.workingYear || HasFolder(year); year = NextYear(year)) {
    std::unique_ptr<TODO> todo = OpenYear(year, true);
    if (todo->IsOpen() && todo->SetOrder("NPROT")) {
      todo->OrderScope(db::DbServer::kTop, key);
      todo->OrderScope(db::DbServer::kBottom, key);
      for (todo->GoTop(); !todo->Eof(); todo->Skip(1)) {
        if (todo->DATADOC() != documentDate) continue;
        dues.push_back({year, todo->RecNo(), todo->DATA(), std::fabs(todo->IMPORTO()),
                        rt::RTrim(todo->CAT()) == kRiBa, todo->OK() == kSettled,
                        !rt::AllTrim(todo->NFLUP()).empty()});
      }
    }
    if (year.size() != 4) break;
  }
  std::stable_sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) { return a.data < b.data; });
  const double covered = rt::Round(std::fabs(cover.paid), 2);
  const double credited = rt::Round(std::fabs(cover.credited), 2);

  // The amounts the plan less the credit notes gives.
  std::vector<double> amounts;
  for (const Due& due : dues) amounts.push_back(due.amount);
  std::string told;
  if (!dues.empty() && !rt::AllTrim(cover.paymentCode).empty()) {
    std::vector<double> plan;
    for (const tables::Instalment& i : tables::SCADPAG(cover.paymentCode, documentDate, cover.taxable, cover.vat))
      plan.push_back(i.amount);
    if (plan.size() != dues.size()) {
      if (credited > 0) {
        told += "\rLe scadenze del documento non sono quelle del suo pagamento: le note di credito (" +
                Euro(credited) + ") vanno tolte a mano dall'agenda.";
      }
    } else {
      bool aboveThePlan = false;
      for (size_t i = 0; i < dues.size(); ++i) {
        aboveThePlan = aboveThePlan || (!dues[i].presented && rt::Round(dues[i].amount - plan[i], 2) > 0);
      }
      if (credited > 0 || !aboveThePlan) {
        const Credited c = TakeOffCredit(dues, plan, covered, credited);
        amounts = c.amounts;
        for (size_t i : c.passed) {
          told += "\rLa scadenza del " + rt::DTOC(dues[i].data, true) + " (" + Euro(dues[i].amount) +
                  ") è già presentata in banca: la nota di credito non la riduce.";
        }
        if (c.untaken > 0) {
          told += "\r" + Euro(c.untaken) + " delle note di credito non riducono nessuna scadenza aperta del "
                  "documento: vanno regolati a parte.";
        }
      }
    }
  }

  int count = 0;
  bool held = false;
  std::string tableYear;
  std::unique_ptr<TODO> todo;
  // Writes one due date under its lock; false when it is held or the write fails.
  auto change = [&](const Due& due, const std::function<bool(TODO&)>& fields) {
    if (!todo || tableYear != due.year) {
      todo = OpenYear(due.year, false);
      tableYear = due.year;
    }
    if (!todo->IsOpen() || !todo->GoTo(due.recno) || !data::LOCKR(*todo, 5)) return false;
    const bool ok = fields(*todo) && todo->Commit();
    data::UNLOCKR(*todo);
    return ok;
  };
  const auto reopen = [](TODO& t) {
    return t.OK(kOpen) && t.DATA_OK(rt::Date()) && (rt::AllTrim(t.RBOK()) != "V" || t.RBOK(""));
  };
  // A due date the credit takes whole is settled by it; one it gives back
  // opens again, for the payments to settle.
  for (size_t i = 0; i < dues.size() && !held; ++i) {
    Due& due = dues[i];
    const double amount = amounts[i];
    if (rt::Round(amount - due.amount, 2) == 0) continue;
    const bool settle = amount <= 0 && !due.settled;
    const bool open = due.amount <= 0 && amount > 0 && due.settled;
    if (!change(due, [&](TODO& t) {
          return t.IMPORTO(amount) && (!settle || SettleCurrent(t, date, false)) && (!open || reopen(t));
        })) {
      held = true;
      break;
    }
    due.amount = amount;
    if (settle) due.settled = true;
    if (open) due.settled = false;
    ++count;
  }

  // The payments alone settle what the credit left; a due date the credit
  // took whole is no payment's.
  std::vector<Due*> open, done;
  double settled = 0;
  for (Due& due : dues) {
    if (due.settled && due.amount <= 0) continue;
    if (due.settled) {
      settled += due.amount;
      done.push_back(&due);
    } else {
      open.push_back(&due);
    }
  }
  // A payment corrected downward: the latest settled due dates it no longer
  // covers open again.
  for (auto due = done.rbegin(); !held && due != done.rend() && rt::Round(settled, 2) > covered; ++due) {
    if (!change(**due, reopen)) {
      held = true;
      break;
    }
    settled -= (*due)->amount;
    ++count;
  }
  for (const Due* due : open) {
    if (held || rt::Round(settled + due->amount, 2) > covered) break;
    if (!change(*due, [&](TODO& t) { return SettleCurrent(t, date, due->receipt); })) {
      held = true;
      break;
    }
    settled += due->amount;
    ++count;
  }
  if (held) {
    told += "\rUna scadenza del documento è utilizzata da un altro operatore:\r"
            "non è stata aggiornata e va sistemata dall'agenda.";
  }
  if (!told.empty()) shell::WARNING(told.substr(1));
  return count;
}

}  // namespace duedates
