#include "duedates/core/due_copies.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/folders.h"
#include "base/globals.h"
#include "data/held_record.h"
#include "data/record_write.h"
#include "data/status_text.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

// The fields the roads change; a field a year's table lacks (an older
// structure) is left out there.
constexpr const char* kStateFields[] = {"OK",    "DATA_OK", "RBOK",  "IMPORTO", "IMPNC", "IMPPAG", "IMPACC",
                                        "IDPAG", "NFLUP",   "NFLUR", "NFLUE",   "PROTRI", "IMPINC", "IDINC", "PAGPARZ"};

std::string YearBy(const std::string& year, int step) { return std::to_string(std::atoi(year.c_str()) + step); }

// One record of a document in one year's agenda.
struct CopyRow {
  uint32_t recno = 0;
  rt::Date data;
  std::string cat;
  std::string instalment;  // IDRATA; "": written before instalments had one
};

// Which document a record belongs to.
struct DocumentOf {
  bool journal = false;
  std::string key;
  std::optional<std::string> number;
  rt::Date date;
};

// The document's records in `year`'s agenda, in record order; `extra` (a
// record just deleted, which no walk meets) is counted among them.
std::vector<CopyRow> RecordsIn(const std::string& year, const DocumentOf& doc, uint32_t extra = 0) {
  std::vector<CopyRow> rows;
  const std::unique_ptr<TODO> t = OpenAgenda(year, true);
  if (!t->IsOpen() || !t->SetOrder(doc.journal ? "PNPROT" : "NPROT")) return rows;
  const auto mine = [&]() {
    return t->DATADOC() == doc.date && (!doc.number || rt::AllTrim(t->NDOC()) == rt::AllTrim(*doc.number)) &&
           rt::AllTrim(doc.journal ? t->P_NOTA() : t->N_PROT()) == rt::AllTrim(doc.key);
  };
  t->OrderScope(db::DbServer::kTop, doc.key);
  t->OrderScope(db::DbServer::kBottom, doc.key);
  for (t->GoTop(); !t->Eof(); t->Skip(1)) {
    if (mine()) rows.push_back({t->RecNo(), t->DATA(), rt::RTrim(t->CAT()), t->IDRATA()});
  }
  const bool listed = std::any_of(rows.begin(), rows.end(), [&](const CopyRow& r) { return r.recno == extra; });
  if (extra != 0 && !listed && t->GoTo(extra) && t->RecNo() == extra && mine()) {
    rows.push_back({extra, t->DATA(), rt::RTrim(t->CAT()), t->IDRATA()});
  }
  std::sort(rows.begin(), rows.end(), [](const CopyRow& a, const CopyRow& b) { return a.recno < b.recno; });
  return rows;
}

// Whether two records may be copies by today's rule (date, then order):
// not when each names its instalment and the two differ.
bool Alike(const CopyRow& a, const CopyRow& b) {
  return a.instalment.empty() || b.instalment.empty() || a.instalment == b.instalment;
}

// The copies between a year's records (`earlier`) and the next year's
// (`later`): for each earlier record the index of its copy, or -1.
std::vector<int> Paired(const std::vector<CopyRow>& earlier, const std::string& earlierYear,
                        const std::vector<CopyRow>& later) {
  std::vector<int> partner(earlier.size(), -1);
  std::vector<bool> taken(later.size(), false);
  const auto pair = [&](size_t i, size_t j) {
    partner[i] = static_cast<int>(j);
    taken[j] = true;
  };
  // Due in the earlier year yet in the later year's agenda: only the
  // creation puts one there.
  bool carried = std::any_of(later.begin(), later.end(), [&](const CopyRow& r) {
    return !r.data.IsEmpty() && std::to_string(r.data.Year()) <= earlierYear;
  });
  // One instalment by its identity, whatever its dates.
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (earlier[i].instalment.empty()) continue;
    for (size_t j = 0; j < later.size(); ++j) {
      if (taken[j] || later[j].instalment != earlier[i].instalment) continue;
      pair(i, j);
      carried = true;
      break;
    }
  }
  // Records without one by date: first those of neither side's identity,
  // then one written into a year whose table lacked the field beside one
  // that has it.
  for (const bool mixed : {false, true}) {
    for (size_t i = 0; i < earlier.size(); ++i) {
      if (partner[i] >= 0) continue;
      for (size_t j = 0; j < later.size(); ++j) {
        if (taken[j] || later[j].data != earlier[i].data || !Alike(earlier[i], later[j])) continue;
        if (!mixed && !(earlier[i].instalment.empty() && later[j].instalment.empty())) continue;
        pair(i, j);
        carried = true;
        break;
      }
    }
  }
  for (const CopyRow& r : earlier) carried = carried || std::to_string(r.data.Year()) > earlierYear;
  if (!carried) return partner;
  // A date changed by hand: the rest pair in the order they were copied.
  size_t from = 0;
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (partner[i] >= 0) continue;
    for (size_t j = from; j < later.size(); ++j) {
      if (taken[j] || later[j].cat != earlier[i].cat || !Alike(earlier[i], later[j])) continue;
      pair(i, j);
      from = j + 1;
      break;
    }
  }
  return partner;
}

// The copy, in the year `step` away, of the record `recno` of `year`; 0
// when there is none.
uint32_t CopyIn(const std::string& year, uint32_t recno, int step, const DocumentOf& doc, uint32_t extra) {
  const std::string other = YearBy(year, step);
  if (!AgendaYear(other)) return 0;
  const std::vector<CopyRow> mine = RecordsIn(year, doc, extra);
  const std::vector<CopyRow> theirs = RecordsIn(other, doc);
  const bool forward = step > 0;
  const std::vector<CopyRow>& earlier = forward ? mine : theirs;
  const std::vector<CopyRow>& later = forward ? theirs : mine;
  const std::vector<int> partner = Paired(earlier, forward ? year : other, later);
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (partner[i] < 0) continue;
    const uint32_t e = earlier[i].recno, l = later[static_cast<size_t>(partner[i])].recno;
    if (forward && e == recno) return l;
    if (!forward && l == recno) return e;
  }
  return 0;
}

DocumentOf DocumentAt(const db::DbServer& todo) {
  const auto text = [&](std::string_view f) {
    const db::Value v = todo.FieldGet(f);
    const auto* s = std::get_if<std::string>(&v);
    return s != nullptr ? *s : std::string();
  };
  DocumentOf doc;
  doc.journal = rt::AllTrim(text("N_PROT")).empty();
  doc.key = text(doc.journal ? "P_NOTA" : "N_PROT");
  doc.number = text("NDOC");
  const db::Value d = todo.FieldGet("DATADOC");
  if (const auto* date = std::get_if<rt::Date>(&d)) doc.date = *date;
  return doc;
}

// Writes the change onto the copy `recno` of `year` (an addition: beside
// it; 0 beside none); "" or what failed.
std::string WriteCopy(const db::DbServer& from, const std::string& year, uint32_t recno, DueChange change) {
  const std::unique_ptr<TODO> t = OpenAgenda(year, false);
  data::WriteResult r = data::WriteResult::kFailed;
  std::string heldWhy;  // why a write under this process's own hold failed
  rt::Date due;
  const db::Value day = from.FieldGet("DATA");
  if (const auto* d = std::get_if<rt::Date>(&day)) due = *d;
  const bool beside = change == DueChange::kAdded && recno == 0;
  if (t->IsOpen() && (beside || (t->GoTo(recno) && t->RecNo() == recno))) {
    if (!beside) due = t->DATA();
    const auto put = [&](db::DbServer& to, std::string_view field) {
      return to.FieldPos(field) == 0 || from.FieldPos(field) == 0 || to.FieldGet(field) == from.FieldGet(field) ||
             to.FieldPut(field, from.FieldGet(field));
    };
    const auto state = [&](db::DbServer& to) {
      return std::all_of(std::begin(kStateFields), std::end(kStateFields), [&](const char* f) { return put(to, f); });
    };
    TODO* held = change == DueChange::kAdded ? nullptr : HeldDueDates::Holder(t->Path(), recno);
    if (held != nullptr) {
      // Held by this process already: written under that hold, the table
      // left where it stood.
      const db::DbState at = held->SaveState();
      if (held->GoTo(recno) && held->RecNo() == recno) {
        r = change == DueChange::kDeleted ? (held->Delete() && held->Commit() ? data::WriteResult::kWritten
                                                                               : data::WriteResult::kFailed)
                                          : data::WriteHeldRecord(*held, state);
      }
      if (r != data::WriteResult::kWritten) heldWhy = data::StatusText(held->Status());
      held->RestoreState(at);
    } else if (change == DueChange::kDeleted) {
      r = data::DeleteRecord(*t);
    } else if (change == DueChange::kChanged) {
      r = data::UpdateRecord(*t, state);
    } else {
      r = data::AppendRecord(*t, [&](db::DbServer& to) {
        return std::all_of(from.Fields().begin(), from.Fields().end(),
                           [&](const db::FieldSpec& f) { return put(to, f.name); });
      });
    }
  }
  if (r == data::WriteResult::kWritten) return {};
  const std::string what = (change == DueChange::kAdded ? "La nuova scadenza del " : "La scadenza del ") +
                           rt::DTOC(due, true) + " nell'agenda dell'anno " + year;
  if (r == data::WriteResult::kLocked) {
    return what + " è utilizzata da un altro operatore:\rnon è stata aggiornata e va sistemata dall'agenda.";
  }
  const std::string why = !heldWhy.empty() ? heldWhy
                          : t->IsOpen()     ? data::StatusText(t->Status())
                                            : std::string("l'agenda non si apre");
  return what + " non è stata aggiornata (" + why + "):\rva sistemata dall'agenda.";
}

double AmountOf(const TODO& t) { return rt::Round(t.IMPORTO(), 2); }

// The registries of the holds this process keeps, innermost last.
std::vector<const std::vector<TODO*>*>& HeldRegistries() {
  static std::vector<const std::vector<TODO*>*> registries;
  return registries;
}

}  // namespace

HeldDueDates::HeldDueDates() { HeldRegistries().push_back(&tables_); }

HeldDueDates::~HeldDueDates() { std::erase(HeldRegistries(), &tables_); }

void HeldDueDates::Add(TODO& table) { tables_.push_back(&table); }

TODO* HeldDueDates::Holder(std::string_view path, uint32_t recno) {
  for (auto r = HeldRegistries().rbegin(); r != HeldRegistries().rend(); ++r) {
    for (TODO* t : **r) {
      if (!t->IsOpen() || t->Locks().count(recno) == 0) continue;
      std::error_code error;
      if (t->Path() == path || std::filesystem::equivalent(t->Path(), path, error)) return t;
    }
  }
  return nullptr;
}

std::unique_ptr<TODO> OpenAgenda(const std::string& year, bool readOnly) {
  const shell::Globals& g = shell::Glob();
  if (year == g.workingYear) return std::make_unique<TODO>(std::string_view{}, true, readOnly);
  return std::make_unique<TODO>(shell::YearFolderOf(g.dataFolder, year), true, readOnly);
}

bool AgendaYear(const std::string& year) {
  const shell::Globals& g = shell::Glob();
  return year == g.workingYear || std::find(g.yearList.begin(), g.yearList.end(), year) != g.yearList.end();
}

std::vector<DueRecord> CopiesOf(std::string_view year, uint32_t recno) {
  std::vector<DueRecord> out;
  // Without a year beside it no agenda can hold a copy: nothing to open.
  if (!AgendaYear(YearBy(std::string(year), -1)) && !AgendaYear(YearBy(std::string(year), 1))) return out;
  const std::unique_ptr<TODO> t = OpenAgenda(std::string(year), true);
  if (!t->IsOpen() || !t->GoTo(recno) || t->RecNo() != recno) return out;
  const DocumentOf doc = DocumentAt(*t);
  if (rt::AllTrim(doc.key).empty()) return out;
  for (const int step : {-1, 1}) {
    std::string y(year);
    uint32_t r = recno;
    while ((r = CopyIn(y, r, step, doc, y == year ? recno : 0)) != 0) {
      y = YearBy(y, step);
      out.push_back({y, r});
    }
  }
  std::stable_sort(out.begin(), out.end(), [&](const DueRecord& a, const DueRecord& b) {
    return std::abs(std::atoi(a.year.c_str()) - std::atoi(std::string(year).c_str())) <
           std::abs(std::atoi(b.year.c_str()) - std::atoi(std::string(year).c_str()));
  });
  return out;
}

std::string KeepCopiesAlike(const db::DbServer& todo, std::string_view year, DueChange change, uint32_t beside) {
  const DocumentOf doc = DocumentAt(todo);
  if (rt::AllTrim(doc.key).empty()) return {};
  const uint32_t anchor = change == DueChange::kAdded ? beside : todo.RecNo();
  std::string failed;
  for (const int step : {-1, 1}) {
    std::string y(year);
    uint32_t r = anchor;
    // A deleted record is met by no walk: it is named where it stood.
    uint32_t gone = change == DueChange::kDeleted ? anchor : 0;
    for (;;) {
      const uint32_t copy = CopyIn(y, r, step, doc, gone);
      if (copy == 0) break;
      y = YearBy(y, step);
      r = copy;
      if (const std::string why = WriteCopy(todo, y, copy, change); !why.empty()) {
        failed += (failed.empty() ? "" : "\r") + why;
        break;
      }
      if (change == DueChange::kDeleted) gone = copy;
    }
  }
  return failed;
}

std::string CarryForward(const db::DbServer& todo, std::string_view year) {
  const DocumentOf doc = DocumentAt(todo);
  if (rt::AllTrim(doc.key).empty()) return {};
  std::string y(year);
  uint32_t r = todo.RecNo();
  for (std::string next = YearBy(y, 1); AgendaYear(next); y = next, next = YearBy(y, 1)) {
    uint32_t copy = CopyIn(y, r, 1, doc, 0);
    if (copy == 0) {
      // A record of the later year that copies none of this year's was
      // written there after the year was made: the carry-over never met the
      // document, and its due dates stay each in its own year.
      const std::vector<CopyRow> later = RecordsIn(next, doc);
      const std::vector<int> partner = Paired(RecordsIn(y, doc), y, later);
      if (std::count_if(partner.begin(), partner.end(), [](int p) { return p >= 0; }) <
          static_cast<std::ptrdiff_t>(later.size())) {
        break;
      }
      if (std::string why = WriteCopy(todo, next, 0, DueChange::kAdded); !why.empty()) return why;
      copy = CopyIn(y, r, 1, doc, 0);
      if (copy == 0) break;
    }
    r = copy;
  }
  return {};
}

namespace {

// The date the due dates of a document stored without one carry: its due
// dates were dated on the day they were made. That of the first of its
// protocol and number in `fromYear`'s agenda or a later one's; empty when
// none is found.
rt::Date UndatedDocumentsDueDate(const std::string& key, const std::string& number, const std::string& fromYear) {
  for (std::string year = fromYear; year == fromYear || AgendaYear(year); year = YearBy(year, 1)) {
    const std::unique_ptr<TODO> t = OpenAgenda(year, true);
    if (t->IsOpen() && t->SetOrder("NPROT")) {
      t->OrderScope(db::DbServer::kTop, key);
      t->OrderScope(db::DbServer::kBottom, key);
      for (t->GoTop(); !t->Eof(); t->Skip(1)) {
        if (rt::AllTrim(t->N_PROT()) == rt::AllTrim(key) && rt::AllTrim(t->NDOC()) == rt::AllTrim(number)) {
          return t->DATADOC();
        }
      }
    }
    if (year.size() != 4) break;
  }
  return {};
}

}  // namespace

std::vector<std::vector<DueRecord>> InstalmentsOf(bool journal, const std::string& key,
                                                  const std::optional<std::string>& number,
                                                  const rt::Date& documentDate, const std::string& fromYear) {
  const bool undated = documentDate.IsEmpty() && !journal && number && !rt::AllTrim(*number).empty();
  const DocumentOf doc{journal, key, number, undated ? UndatedDocumentsDueDate(key, *number, fromYear) : documentDate};
  std::vector<std::vector<DueRecord>> groups;
  std::vector<CopyRow> previous;
  std::vector<size_t> previousGroup;
  std::string previousYear;
  for (std::string year = fromYear; year == fromYear || AgendaYear(year); year = YearBy(year, 1)) {
    const std::vector<CopyRow> rows = AgendaYear(year) ? RecordsIn(year, doc) : std::vector<CopyRow>{};
    std::vector<size_t> groupOf(rows.size(), 0);
    std::vector<bool> joined(rows.size(), false);
    if (!previous.empty() && !rows.empty()) {
      const std::vector<int> partner = Paired(previous, previousYear, rows);
      for (size_t i = 0; i < previous.size(); ++i) {
        if (partner[i] < 0) continue;
        const size_t j = static_cast<size_t>(partner[i]);
        groupOf[j] = previousGroup[i];
        joined[j] = true;
      }
    }
    for (size_t j = 0; j < rows.size(); ++j) {
      if (!joined[j]) {
        groupOf[j] = groups.size();
        groups.emplace_back();
      }
      groups[groupOf[j]].push_back({year, rows[j].recno});
    }
    previous = rows;
    previousGroup = groupOf;
    previousYear = year;
    if (year.size() != 4) break;
  }
  return groups;
}

StandingCopy StandingOf(const std::vector<DueRecord>& records) {
  StandingCopy out;
  if (records.empty()) return out;
  out.record = records.front();
  if (records.size() == 1) return out;
  struct State {
    int rank = 0;
    double amount = 0;
    double part = 0;       // what the payments paid on it (IMPACC)
    double twice = 0;      // the bank's money it keeps (IMPINC)
    std::string ok, rbok, nflup, nflur, nflue;
    std::string bankPayment;  // IDINC
    bool holdsParts = false;  // its table has the parts' field (PAGPARZ)
    // Its own payment and parts (IMPPAG, IDPAG, PAGPARZ), where its table
    // has the fields: a copy written without them is not told apart by them.
    std::optional<std::string> ownParts;
  };
  std::vector<State> states;
  for (const DueRecord& r : records) {
    const std::unique_ptr<TODO> t = OpenAgenda(r.year, true);
    State s;
    if (t->IsOpen() && t->GoTo(r.recno)) {
      s.ok = rt::AllTrim(t->OK());
      s.nflup = rt::AllTrim(t->NFLUP());
      s.nflur = rt::AllTrim(t->NFLUR());
      s.nflue = rt::AllTrim(t->NFLUE());
      s.rbok = rt::AllTrim(t->RBOK());
      s.amount = AmountOf(*t);
      s.part = rt::Round(t->IMPACC(), 2);
      s.twice = rt::Round(t->IMPINC(), 2);
      s.bankPayment = rt::AllTrim(t->IDINC());
      s.holdsParts = t->FieldPos("PAGPARZ") != 0;
      s.rank = s.ok == kSettled ? 2 : !s.nflup.empty() ? 1 : 0;
      if (t->FieldPos("IMPPAG") != 0 && t->FieldPos("IDPAG") != 0 && t->FieldPos("PAGPARZ") != 0) {
        s.ownParts = rt::Str(t->IMPPAG(), 15, 2) + "|" + rt::AllTrim(t->IDPAG()) + "|" +
                     rt::AllTrim(t->Text("PAGPARZ"));
      }
    }
    states.push_back(s);
  }
  size_t best = 0;
  // Alike in state and amount, the bank's money written as a payment is
  // further on than the same money still kept on the receipt.
  const auto further = [](const State& a, const State& b) {
    if (a.rank != b.rank) return a.rank > b.rank;
    if (a.amount != b.amount) return a.amount < b.amount;
    if (a.bankPayment.empty() != b.bankPayment.empty()) return !a.bankPayment.empty();
    if (a.twice != b.twice) return a.twice < b.twice;
    // A table of an earlier structure, not yet upgraded, keeps none of the
    // further parts the clerk settled on the instalment: the copy that could
    // keep them holds them all.
    return a.holdsParts && !b.holdsParts;
  };
  for (size_t i = 1; i < states.size(); ++i) {
    if (further(states[i], states[best])) best = i;
  }
  out.record = records[best];
  const State& w = states[best];
  // Copies that ask different amounts, or hold different money of the
  // bank's, disagree as much as copies of different states.
  for (const State& s : states) {
    out.disagree = out.disagree || s.ok != w.ok || s.amount != w.amount || s.nflup != w.nflup ||
                   s.nflur != w.nflur || s.nflue != w.nflue || s.rbok != w.rbok || s.part != w.part ||
                   s.twice != w.twice || s.bankPayment != w.bankPayment ||
                   (s.ownParts && w.ownParts && *s.ownParts != *w.ownParts);
  }
  return out;
}

void TakeFurtherPartsFromCopies() {
  const std::string year = shell::Glob().workingYear;
  // Nothing to take where no other year's agenda could hold further parts
  // (a data folder of an earlier version upgraded in its first year chosen).
  const std::vector<std::string>& years = shell::Glob().yearList;
  if (std::none_of(years.begin(), years.end(), [&](const std::string& other) {
        return other != year && OpenAgenda(other, true)->FieldPos("PAGPARZ") != 0;
      })) {
    return;
  }
  const std::unique_ptr<TODO> t = OpenAgenda(year, false);
  if (!t->IsOpen() || t->FieldPos("PAGPARZ") == 0) return;
  for (t->GoTop(); !t->Eof(); t->Skip(1)) {
    // Further parts are looked for beside a payment IDPAG names. One the
    // payments settled beside its parts holds them beside none: its copy in
    // the later agenda, which has their field, stands for it.
    if (t->IDPAG().empty() || !rt::AllTrim(t->Text("PAGPARZ")).empty()) continue;
    for (const DueRecord& c : CopiesOf(year, t->RecNo())) {
      const std::unique_ptr<TODO> copy = OpenAgenda(c.year, true);
      if (!copy->IsOpen() || copy->FieldPos("PAGPARZ") == 0 || !copy->GoTo(c.recno) || copy->RecNo() != c.recno) {
        continue;
      }
      // The same payment, for the same amount, in the same state: the parts
      // beside it are this instalment's too.
      if (copy->IDPAG() != t->IDPAG() || rt::Round(copy->IMPPAG() - t->IMPPAG(), 2) != 0 || copy->OK() != t->OK()) {
        continue;
      }
      const std::string further = copy->Text("PAGPARZ");
      if (rt::AllTrim(further).empty()) continue;
      data::UpdateRecord(*t, [&](db::DbServer& to) { return to.FieldPut("PAGPARZ", db::Value(further)); });
      break;
    }
  }
}

}  // namespace duedates
