#include "documents/lines/invoice_settlement.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/inscad.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

constexpr unsigned kLockSeconds = 5;

std::string GroupKey(std::string_view group) { return rt::PadL(rt::AllTrim(group), 12); }

}  // namespace

double CoveredAmount(const MOVIDOC& headers) {
  const std::string causale = headers.CAUSALE();
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  const std::string group = rt::AllTrim(headers.IDENTIPROT()).empty() ? headers.NUMPROT() : headers.IDENTIPROT();
  const std::string key = GroupKey(group);
  MOVIDOC t({}, true, true);
  if (!t.IsOpen() || !t.SetOrder("IDENTIPROT")) return 0;
  double paid = 0, credited = 0;
  t.Seek(db::Value(key));
  for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
    const std::string c = t.CAUSALE();
    if (c.size() < 3 || CausaleSide(c) != side) continue;
    if (c[0] == 'P') {
      if (CausaleKind(c) == kind) paid += t.IMPORTO();
    } else if (kind == 'F' && CausaleKind(c) == 'N') {
      credited += std::fabs(InvoiceTotalOf(t));
    }
  }
  return rt::Round(std::fabs(paid) + credited, 2);
}

bool SettleInvoice(MOVIDOC& headers, const rt::Date& date) {
  const double covered = CoveredAmount(headers);
  const double total = InvoiceTotalOf(headers);
  // Nothing paid nor credited settles nothing, whatever the total.
  const bool settled = rt::Round(covered, 2) > 0 && rt::Round(covered - std::fabs(total), 2) >= 0;
  const std::string state = rt::AllTrim(headers.STATO());
  bool ok = true;
  if (settled && state != "V") {
    ok = headers.STATO("V") && (!rt::AllTrim(headers.ST2()).empty() || headers.ST2("P"));
  } else if (!settled && state == "V") {
    ok = headers.STATO("R");
  }
  if (!ok || !headers.Commit()) return false;
  duedates::SettlePaidDueDates(headers.NUMPROT(), headers.DATADOC(), covered, date);
  return true;
}

bool SettleInvoiceAt(uint32_t recno, const rt::Date& date) {
  MOVIDOC t;
  if (!t.IsOpen() || !t.GoTo(recno) || t.Eof()) return false;
  if (!data::LOCKR(t, kLockSeconds)) {
    shell::WARNING(data::InUseMessage("La fattura correlata è utilizzata da un altro operatore.", t, recno) +
                   "\rIl suo stato non è stato aggiornato.");
    return false;
  }
  const bool ok = SettleInvoice(t, date);
  if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(t.NUMDOC()) + " non è stato aggiornato.");
  data::UNLOCKR(t);
  return ok;
}

bool SettleGroupInvoices(std::string_view group, char side, const rt::Date& date, MOVIDOC* held) {
  const std::string key = GroupKey(group);
  if (rt::AllTrim(key).empty()) return true;
  std::vector<uint32_t> invoices;
  {
    MOVIDOC t({}, true, true);
    if (!t.IsOpen() || !t.SetOrder("IDENTIPROT")) return false;
    t.Seek(db::Value(key));
    for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
      const std::string c = t.CAUSALE();
      if (c.size() >= 3 && c[0] != 'P' && CausaleSide(c) == side && CausaleKind(c) == 'F')
        invoices.push_back(t.RecNo());
    }
  }
  bool all = true;
  const uint32_t stood = held != nullptr ? held->RecNo() : 0;
  for (uint32_t recno : invoices) {
    if (held == nullptr || !held->IsLocked(recno)) {
      all = SettleInvoiceAt(recno, date) && all;
      continue;
    }
    const bool ok = held->GoTo(recno) && SettleInvoice(*held, date);
    if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(held->NUMDOC()) + " non è stato aggiornato.");
    all = ok && all;
  }
  if (held != nullptr) held->GoTo(stood);
  return all;
}

}  // namespace documents
