// Closing a sale: its number, the archive and credit records, the buyer's
// tax code, and the till made ready for the next sale.
#include <cstdio>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "documents/lines/next_year_stock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "registry/lookups.h"
#include "tables/core/picklists.h"
#include "till/banco_logic.h"
#include "till/crecorr.h"
#include "till/sale_amounts.h"
#include "till/till_db.h"
#include "till/vcorrisp.h"

namespace till {
namespace {

// The archive's file lock, retried every 500 ms for up to 5 s.
bool LockArchive(VCORRISP& archive) {
  return data::RetryFor(5, [&] { return archive.FLock(); });
}

// The next composition number of `day` after the archive's highest.
std::string NextComposition(VCORRISP& archive, const rt::Date& day) {
  const std::string digits = rt::SubStr(rt::DTOS(day), 3, 6);
  archive.SetOrder("COMP");
  archive.GoBottom();
  const std::string last = archive.Eof() ? "" : rt::AllTrim(archive.N_COMP());
  archive.SetOrder("DATACOD");
  if (rt::Left(last, 6) != digits) return digits + "0001";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(rt::Val(last)) + 1);
  return buf;
}

}  // namespace

bool BancoSale::INCASSA() {
  const std::string customer = cbcli_ == kNoCustomer ? "" : cbcli_;
  const rt::Date day = Today();
  const std::string time = Now();
  S_VCORR& t = *table_;

  VCORRISP archive;
  CRECORR credits;
  if (!archive.IsOpen() || !credits.IsOpen()) {
    shell::ERROR("Impossibile aprire l'archivio delle vendite al dettaglio:\rla vendita non è stata chiusa.");
    return false;
  }
  bool hasKit = false;
  for (const SaleLine& l : lines_) {
    if (l.mark != "Z" && t.GoTo(l.recno) && rt::AllTrim(t.TIPO()) == "C") hasKit = true;
  }
  // Two workstations must never draw the same composition number: the
  // archive stays locked from reading the highest one to appending ours.
  if (hasKit && !LockArchive(archive)) {
    shell::WARNING("L'archivio delle vendite al dettaglio è in uso da un altro operatore.\rRiprovare più tardi.");
    return false;
  }
  // Without its number the sale is not archived at all: it stays open.
  const std::optional<std::string> number = documents::NPROT("17");
  if (!number) {
    archive.Unlock();
    return false;
  }

  // The buyer's tax code is asked before anything is written, so that the
  // archive is never held during the dialog.
  RICALCOLA();
  const double total = rt::Round(amount_, 2);
  Buyer buyer{customer, ""};
  if (total >= kTaxCodeThreshold) {
    if (!rt::AllTrim(customer).empty()) buyer.cf = rt::AllTrim(registry::NOME2CF(customer));
    if (buyer.cf.empty() && hooks_.askBuyer) {
      if (const std::optional<Buyer> typed = hooks_.askBuyer(buyer)) {
        buyer = {rt::AllTrim(typed->name), rt::AllTrim(typed->cf)};
      }
    }
  }

  // Each archived line books its amount after its share of the total
  // discount and the deduction, so that the lines' nets and VAT add up to
  // what was cashed; the line's price is its unit price net of its own
  // discount, from which the revenue summary recomputes the same amounts.
  auto archived = [&](const SaleLine& l) {
    return l.mark != "Z" && t.GoTo(l.recno) && !t.Deleted() && !rt::IsZero(t.QTA(), 3);
  };
  std::vector<SaleAmountLine> toShare;
  for (const SaleLine& l : lines_) {
    if (archived(l)) toShare.push_back(AmountLine(l, t.ALI_IVA()));
  }
  const SaleAmounts amounts = ShareSale(toShare);
  size_t next = 0;

  const bool onCredit = cbpag_ == kCredit;
  const bool discountsOn = shell::Glob().settings.sconti;
  const std::string payment = rt::Left(cbpag_, 15);
  for (const SaleLine& l : lines_) {
    if (!t.GoTo(l.recno) || t.Deleted()) continue;
    if (archived(l)) {
      const SaleAmountLine& share = toShare[next];
      const LineAmount& amount = amounts.lines[next++];
      const bool special = l.mark == "S" || l.mark == "U";
      const std::string kind = rt::AllTrim(t.TIPO());
      if (onCredit) {
        std::string description = t.DESCRIZ();
        if (l.mark == "S" && discountsOn) {
          description = rt::AllTrim(description) + " " + rt::FormatFixed(t.NSCONTO(), 2) + " %";
        }
        const uint32_t recno = AppendRow(credits, [&](CRECORR& c) {
          bool ok = c.CLIENTE(rt::Left(customer, 30)) && c.DATA(day) && c.ORA(time) && c.VENDITORE(operator_) &&
                    c.CODICE(t.CODICE()) && c.DESCRIZ(rt::Left(description, 60)) && c.UNITA(t.UNITA()) &&
                    c.QTA(t.QTA());
          if (special) {
            ok = ok && c.PREZZO(-t.PREZZO());
          } else {
            ok = ok && c.PREZZO(t.PREZZO()) && c.SCONTO(t.SCONTO()) && c.NSCONTO(t.NSCONTO());
          }
          return ok;
        });
        if (recno == 0) shell::ERROR("Impossibile registrare il credito della riga " + rt::AllTrim(t.DESCRIZ()) + ".");
      }
      const double rate = t.ALI_IVA();
      const double net = amount.net;
      const std::string composition = kind == "C" ? NextComposition(archive, t.DATA()) : "";
      const uint32_t recno = AppendRow(archive, [&](VCORRISP& a) {
        bool ok = a.NVEND(*number) && a.DATA(day) && a.ORA(time) && a.CODICE(t.CODICE()) &&
                  a.COD_IVA(t.COD_IVA()) && a.ALI_IVA(rate) && a.TIPO(t.TIPO()) && a.N_COMP(composition) &&
                  a.QTA(t.QTA()) && a.DESCRIZ(t.DESCRIZ()) && a.VENDITORE(operator_) && a.PAGAMENTO(payment) &&
                  a.NOME(rt::Left(customer, 30)) && a.GIACENZA(0) && a.NOPAG(0) && a.VALORE(0);
        ok = ok && a.PREZZO(special ? -share.unit : share.unit) && a.T_PREZZO(net);
        if (kind != "C") {
          const double cost = rt::IsZero(t.VALORE(), 5) ? net : t.VALORE() * t.QTA();
          ok = ok && a.VALORE(special ? 0 : cost);
        }
        return ok;
      });
      if (recno == 0) shell::ERROR("Impossibile archiviare la riga " + rt::AllTrim(t.DESCRIZ()) + ".");
    }
    data::LOCKR(t, 1);
    t.Delete();
    t.Commit();
  }
  data::UNLOCKR(t);

  const uint32_t closing = AppendRow(archive, [&](VCORRISP& a) {
    return a.NVEND(*number) && a.DATA(day) && a.ORA(time) && a.T_PREZZO(total) && a.QTA(0) && a.GIACENZA(0) &&
           a.VALORE(0) && a.PREZZO(0) && a.ALI_IVA(0) && a.NOPAG(0) && a.VENDITORE(operator_) &&
           a.PAGAMENTO(payment) && a.NOME(rt::Left(buyer.name, 30)) && a.TR("X") && a.CF(rt::Left(buyer.cf, 16));
  });
  const bool released = archive.Unlock();
  if (closing == 0) shell::ERROR("Impossibile registrare la chiusura della vendita " + rt::AllTrim(*number) + ".");
  if (closing != 0 && !released) shell::ERROR(data::UnlockFailureText(archive));
  ResetAfterClose();
  // The lines moved the stock as they were entered; the word about the next
  // year's opening stock waits for the sale to be closed, so that it never
  // takes the keys typed for a line.
  documents::TellNextYearOpeningStock();
  return true;
}

void BancoSale::ResetAfterClose() {
  recovery_ = false;
  controls_.browserEditable = true;
  controls_.readbc = controls_.abbandona = controls_.fuorimag = controls_.aggiungi = controls_.ccodice = true;
  controls_.cbcli = true;
  controls_.incassa = controls_.rimuovi = controls_.stampa = false;
  lines_.clear();
  noPrice_ = 0;
  RICALCOLA();
  payments_ = tables::BOXPAG("X");
  cbpag_ = std::string(kCash);
  cbcli_ = std::string(kNoCustomer);
  groupCaption_ = std::string(kCustomerCaption);
  ScopeToLines();
}

}  // namespace till
