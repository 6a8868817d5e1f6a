#include "documents/lines/document_payments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>

#include "base/globals.h"
#include "data/lockr.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

std::string P12(std::string_view protocol) { return rt::PadL(rt::AllTrim(protocol), 12); }

bool Bare(const MOVIDOC& t) { return rt::AllTrim(t.NUMDOC()).empty() && t.DATADOC().IsEmpty(); }

// An earlier year's document that a bare payment may be of.
struct Owner {
  std::string year;
  uint32_t recno = 0;
  std::string number;
  rt::Date date;
};

// Of the earlier years' documents of `protocol` paid by `causale`, those
// whose due dates `year`'s agenda holds; all of them when none does.
std::vector<Owner> OwnersIn(const std::string& year, const std::string& protocol, const std::string& causale,
                            bool& holding) {
  std::vector<Owner> all;
  const std::vector<std::string> back = duedates::YearsBackFrom(year);
  for (size_t i = 1; i < back.size(); ++i) {
    MOVIDOC t(duedates::TablesFolderOf(back[i]), true, true);
    if (!t.IsOpen() || !t.SetOrder("PROTOCOLLO")) continue;
    t.Seek(db::Value(P12(protocol)));
    for (; t.Found() && !t.Eof() && t.NUMPROT() == P12(protocol); t.Skip()) {
      const std::string c = t.CAUSALE();
      if (c.size() < 3 || c[0] == 'P' || CausaleSide(c) != causale[1] || CausaleKind(c) != causale[2]) continue;
      all.push_back({back[i], t.RecNo(), t.NUMDOC(), t.DATADOC()});
    }
  }
  std::vector<Owner> held;
  const std::unique_ptr<duedates::TODO> todo = duedates::OpenAgenda(year, true);
  const std::string key = duedates::ProtocolKey(protocol);
  if (todo->IsOpen() && todo->SetOrder("NPROT")) {
    todo->OrderScope(db::DbServer::kTop, key);
    todo->OrderScope(db::DbServer::kBottom, key);
    for (const Owner& o : all) {
      for (todo->GoTop(); !todo->Eof(); todo->Skip(1)) {
        if (todo->DATADOC() == o.date && duedates::NumberNames(todo->NDOC(), causale, o.number, o.year)) {
          held.push_back(o);
          break;
        }
      }
    }
  }
  holding = !held.empty();
  return holding ? held : all;
}

}  // namespace

PaidDocument PaidDocumentOf(const MOVIDOC& headers) {
  PaidDocument doc;
  doc.year = duedates::YearOfFolder(headers.Folder());
  doc.numprot = headers.NUMPROT();
  doc.group = rt::AllTrim(headers.IDENTIPROT()).empty() ? headers.NUMPROT() : headers.IDENTIPROT();
  doc.number = headers.NUMDOC();
  doc.date = headers.DATADOC();
  const std::string causale = headers.CAUSALE();
  doc.causale = std::string("P") + rt::SubStr(causale, 2, 2);
  return doc;
}

DocumentPayments PaymentsOf(const PaidDocument& doc) {
  DocumentPayments out;
  const std::string own = doc.year.empty() ? shell::Glob().workingYear : doc.year;
  const std::vector<std::string> years = duedates::YearsFrom(own);
  for (const std::string& year : years) {
    MOVIDOC t(duedates::TablesFolderOf(year), true, true);
    if (!t.IsOpen() || !t.SetOrder("IDENTIPROT")) continue;
    std::vector<std::string> keys{P12(doc.group)};
    // A bare payment's group is the protocol of the due date it settled.
    if (year != own && P12(doc.numprot) != keys.front()) keys.push_back(P12(doc.numprot));
    const size_t yearFrom = out.counted.size();
    for (const std::string& key : keys) {
      t.Seek(db::Value(key));
      for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
        // A group holds an invoice and its credit notes, which may share a
        // number and a date: only the payments of the document's own side
        // and kind are its own.
        if (t.CAUSALE() != doc.causale) continue;
        const PaymentRecord payment{year, t.RecNo(), t.CAUSALE(), t.IMPORTO(), t.DATAPROT(), t.NUMPROT()};
        if (key == keys.front() && rt::AllTrim(t.NUMDOC()) == rt::AllTrim(doc.number) && t.DATADOC() == doc.date) {
          out.counted.push_back(payment);
          continue;
        }
        if (year == own || key != P12(doc.numprot) || !Bare(t)) continue;
        bool holding = false;
        const std::vector<Owner> owners = OwnersIn(year, doc.numprot, doc.causale, holding);
        const bool mine = std::any_of(owners.begin(), owners.end(), [&](const Owner& o) {
          return o.year == own && rt::AllTrim(o.number) == rt::AllTrim(doc.number) && o.date == doc.date;
        });
        if (!mine) continue;
        if (holding && owners.size() == 1) {
          out.counted.push_back(payment);
        } else {
          out.untold.push_back(payment);
        }
      }
    }
    std::stable_sort(out.counted.begin() + static_cast<std::ptrdiff_t>(yearFrom), out.counted.end(),
                     [](const PaymentRecord& a, const PaymentRecord& b) { return a.recno < b.recno; });
  }
  return out;
}

std::string DateUndatedPayments(const PaidDocument& undated, const rt::Date& date) {
  const std::string own = undated.year.empty() ? shell::Glob().workingYear : undated.year;
  std::string left;
  for (const std::string& year : duedates::YearsFrom(own)) {
    MOVIDOC t(duedates::TablesFolderOf(year));
    if (!t.IsOpen() || !t.SetOrder("IDENTIPROT")) continue;
    const std::string key = P12(undated.group);
    std::vector<uint32_t> found;
    t.Seek(db::Value(key));
    for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
      if (t.CAUSALE() != undated.causale || rt::AllTrim(t.NUMDOC()) != rt::AllTrim(undated.number)) continue;
      // In its own year the group is the document's alone, and a payment
      // settled from one of its due dates carries the date that due date was
      // given; in a later year another document may hold the protocol, and
      // only an undated payment is the undated document's.
      if (year == own ? t.DATADOC() != date : t.DATADOC().IsEmpty()) found.push_back(t.RecNo());
    }
    for (const uint32_t recno : found) {
      const bool dated = t.GoTo(recno) && data::LOCKR(t, 5) && t.DATADOC(date) && t.Commit();
      data::UNLOCKR(t);
      if (!dated) {
        left += "\r- anno " + year + ", € " + rt::FormatItalian(std::fabs(t.IMPORTO()), 2, true) + " del " +
                rt::DTOC(t.DATAPROT());
      }
    }
  }
  if (left.empty()) return {};
  return "Questi pagamenti del documento non hanno preso la sua data e vanno corretti a mano:" + left;
}

namespace {

// Writes `write` on every payment of `doc`, each held through `held`; the
// lines naming those that did not take it.
std::string WritePayments(const PaidDocument& doc, DocumentPaymentsHold& held,
                          const std::function<bool(MOVIDOC&)>& write) {
  std::string left;
  for (const PaymentRecord& p : PaymentsOf(doc).counted) {
    MOVIDOC& t = held.TableOf(p.year);
    const bool written = t.IsOpen() && data::LOCKRR(t, 5, p.recno) && t.GoTo(p.recno) && write(t) && t.Commit();
    if (!written) {
      left += "\r- anno " + p.year + ", € " + rt::FormatItalian(std::fabs(p.amount), 2, true) + " del " +
              rt::DTOC(p.date);
    }
  }
  return left;
}

}  // namespace

DocumentPaymentsHold::DocumentPaymentsHold(PaidDocument doc) : doc_(std::move(doc)) {}

DocumentPaymentsHold::~DocumentPaymentsHold() { Release(); }

MOVIDOC& DocumentPaymentsHold::TableOf(const std::string& year) {
  for (auto& [y, t] : tables_) {
    if (y == year) return *t;
  }
  tables_.emplace_back(year, std::make_unique<MOVIDOC>(duedates::TablesFolderOf(year)));
  return *tables_.back().second;
}

std::string DocumentPaymentsHold::Lock() {
  // A payment another workstation wrote meanwhile is held too: the walk ends
  // when none is left.
  std::vector<std::pair<std::string, uint32_t>> locked;
  for (;;) {
    bool added = false;
    for (const PaymentRecord& p : PaymentsOf(doc_).counted) {
      if (std::find(locked.begin(), locked.end(), std::pair{p.year, p.recno}) != locked.end()) continue;
      MOVIDOC& t = TableOf(p.year);
      if (!t.IsOpen() || !data::LOCKRR(t, 5, p.recno)) {
        std::string kept = "Il pagamento del " + rt::DTOC(p.date) + " (€ " +
                           rt::FormatItalian(std::fabs(p.amount), 2, true) + ") del documento, nei documenti dell'anno " +
                           p.year + ", è utilizzato da un altro operatore";
        // The lock notes name a table by its file alone: only the working
        // year's holder is told for sure.
        if (p.year == shell::Glob().workingYear) kept = data::InUseMessage(kept, t, p.recno);
        Release();
        return kept;
      }
      locked.emplace_back(p.year, p.recno);
      added = true;
    }
    if (!added) return {};
  }
}

void DocumentPaymentsHold::Release() {
  for (auto& [year, t] : tables_) {
    if (t->IsOpen()) data::UNLOCKR(*t);
  }
}

std::string RenumberPayments(const PaidDocument& doc, const std::string& number, DocumentPaymentsHold& held) {
  const std::string left = WritePayments(doc, held, [&number](MOVIDOC& t) { return t.NUMDOC(number); });
  if (left.empty()) return {};
  return "Questi pagamenti del documento non hanno preso il suo nuovo numero e vanno corretti a mano:" + left;
}

std::string RedatePayments(const PaidDocument& doc, const rt::Date& date, DocumentPaymentsHold& held) {
  const std::string left = WritePayments(doc, held, [&date](MOVIDOC& t) { return t.DATADOC(date); });
  if (left.empty()) return {};
  return "Questi pagamenti del documento non hanno preso la sua nuova data e vanno corretti a mano:" + left;
}

std::string UntoldText(const PaidDocument& doc, const std::vector<PaymentRecord>& untold) {
  std::string text;
  for (const PaymentRecord& p : untold) {
    text += "\r- anno " + p.year + ", € " + rt::FormatItalian(std::fabs(p.amount), 2, true) + " del " +
            rt::DTOC(p.date);
  }
  if (text.empty()) return text;
  return "Questi pagamenti sono registrati con il protocollo " + rt::AllTrim(doc.numprot) +
         " senza numero e data del documento: non si può dire se siano del documento n. " +
         rt::AllTrim(doc.number) + " del " + rt::DTOC(doc.date) + " e non sono contati." + text +
         "\rVanno controllati e attribuiti a mano.";
}

}  // namespace documents
