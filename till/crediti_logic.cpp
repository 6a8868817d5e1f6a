/*
 * Turns credit records into display rows and sums, and deletes those a customer pays. The listed
 * period and customer are kept as members, and Scope applies them to the one shared table by
 * choosing its tag and key bounds; listing, collecting and printing go through it first. Clearing
 * `listed_` forces LISTACRE to rebuild even for unchanged values.
 */
#include "till/crediti_logic.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace till {
namespace {

// An empty date as the key reads it: eight blanks.
std::string DayKey(const rt::Date& d) { return d.IsEmpty() ? std::string(8, ' ') : rt::DTOS(d); }

// Numbers as an Italian reader takes them: a decimal comma and no grouping,
// so a quantity of 1 reads "1,000" and never "1.000" (one thousand).
std::string Plain(double v, int decimals) { return rt::FormatItalian(v, decimals, false); }

}  // namespace

// Quantity 2 at 10 with discount 10 gives 10 x 2 x 90 / 100 = 18; a deduction's negative price
// makes the amount negative.
double CreditAmount(const CRECORR& line) { return line.PREZZO() * line.QTA() * (100 - line.NSCONTO()) / 100; }

CreditsList::CreditsList(std::unique_ptr<CRECORR> table) : table_(table ? std::move(table) : std::make_unique<CRECORR>()) {
  customer_ = std::string(kNoDebtor);
  debtors_.push_back(std::string(kNoDebtor));
  if (!IsOpen()) {
    canPrint_ = false;
    return;
  }
  CRECORR& t = *table_;
  t.SetOrder("CLI");
  std::string last;
  bool first = true;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const std::string name = t.CLIENTE();
    // Tag CLI puts equal names next to each other, so comparing with the previous one is enough to
    // list a customer once; `first` lets the first record in whatever its name.
    if (first || name != last) debtors_.push_back(name);
    last = name;
    first = false;
  }
  t.SetOrder("DATA");
  t.GoTop();
  if (t.Eof()) {
    from_ = rt::CTOD("01/01/" + shell::Glob().workingYear);
    canPrint_ = false;
  } else {
    from_ = t.DATA();
  }
}

// The tag is set before the bounds, whose keys must match it: the name padded to 30 plus an
// eight-digit day for CLI, the day alone for DATA. An empty date becomes blanks, which sort before
// digits. GoTop then lands on the first record in scope, or at Eof when there is none.
void CreditsList::Scope(const rt::Date& from, const rt::Date& to, std::string_view customer) {
  CRECORR& t = *table_;
  if (customer != kNoDebtor) {
    const std::string name = rt::PadR(customer, 30);
    t.SetOrder("CLI");
    t.OrderScope(db::DbServer::kTop, name + DayKey(from));
    t.OrderScope(db::DbServer::kBottom, name + DayKey(to));
  } else {
    t.SetOrder("DATA");
    t.OrderScope(db::DbServer::kTop, DayKey(from));
    t.OrderScope(db::DbServer::kBottom, DayKey(to));
  }
  t.GoTop();
}

void CreditsList::ScopeToListed() { Scope(from_, to_, customer_); }

bool CreditsList::LISTACRE(const rt::Date& from, const rt::Date& to, std::string_view customer) {
  if (listed_ && from == from_ && to == to_ && customer == customer_) return false;
  listed_ = true;
  from_ = from;
  to_ = to;
  customer_ = std::string(customer);
  rows_.clear();
  total_ = 0;
  if (!IsOpen()) return true;
  canCollect_ = customer_ != kNoDebtor;
  Scope(from_, to_, customer_);
  CRECORR& t = *table_;
  const bool discounts = shell::Glob().settings.sconti;
  auto totalRow = [&](double amount) {
    CreditRow r;
    (discounts ? r.discount : r.price) = "Totale";
    r.amount = Plain(amount, 2);
    rows_.push_back(r);
  };
  std::string saleKey;
  double saleTotal = 0;
  bool anySale = false;
  for (; !t.Eof(); t.Skip(1)) {
    // Both tags keep lines of equal customer, day and time together, so a changed key means a new
    // sale and closes the one before.
    const std::string key = t.CLIENTE() + rt::DTOS(t.DATA()) + t.ORA();
    if (!anySale || key != saleKey) {
      if (anySale) {
        totalRow(saleTotal);
        rows_.push_back({std::string(20, '.'), std::string(120, '.'), std::string(25, '.'), std::string(25, '.'),
                         std::string(25, '.'), std::string(25, '.')});
        saleTotal = 0;
      }
      CreditRow heading;
      heading.description = "<<o>>  " + rt::DTOC(t.DATA()) + " ore:" + t.ORA() + "   " + rt::AllTrim(t.CLIENTE());
      rows_.push_back(heading);
      saleKey = key;
      anySale = true;
    }
    const double amount = CreditAmount(t);
    rows_.push_back({t.CODICE(), t.DESCRIZ(), Plain(t.QTA(), 3), Plain(t.PREZZO(), 2), t.SCONTO(), Plain(amount, 2)});
    saleTotal += amount;
    total_ += amount;
  }
  // Closes the last sale, which no later key change does; with no lines at all it leaves a single
  // total of 0,00.
  totalRow(saleTotal);
  return true;
}

void CreditsList::TUTTEDATE(const rt::Date& today) {
  if (!IsOpen()) return;
  Scope(from_, to_, customer_);
  // Looked up within the period still listed, so the start can only move later, unless nothing is
  // found: the date is then empty and sets no lower bound.
  const rt::Date first = table_->Eof() ? rt::Date() : table_->DATA();
  listed_ = false;
  LISTACRE(first, today, customer_);
}

void CreditsList::INCASSA(const rt::Date& today) {
  if (!IsOpen() || customer_ == kNoDebtor) return;
  const std::string question = "Tutti i debiti di " + rt::AllTrim(customer_) + "\rdal " + rt::DTOC(from_) + " al " +
                               rt::DTOC(to_) + " saranno definitivamente cancellati.\r\rConfermi ?";
  if (shell::CONFERMA(question)) {
    CRECORR& t = *table_;
    Scope(from_, to_, customer_);
    // Every line is locked before the first is deleted: a debt is never
    // half collected.
    if (!data::LOCKMR(t, 2)) {
      shell::WARNING("Alcune righe del credito di " + rt::AllTrim(customer_) +
                     " sono in uso da un altro operatore:\rnessuna riga è stata cancellata. Riprovare più tardi.");
    } else {
      // A deleted record must drop out of the scoped view: GoTop then reaches the next one, and
      // the loop ends when none is left.
      for (t.GoTop(); !t.Eof();) {
        t.Delete();
        t.Commit();
        t.GoTop();
      }
      data::UNLOCKR(t);
    }
  }
  // Reached on refusal, failed lock and success alike; the empty start date lists all credits up
  // to today.
  listed_ = false;
  LISTACRE(rt::Date(), today, kNoDebtor);
}

}  // namespace till
