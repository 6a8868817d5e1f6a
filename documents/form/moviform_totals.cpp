// The document's totals from its row snapshot (RICALCOLA), the grid's
// computed columns, and the item statistics of the rows changed since the
// last save (EXMOVI).
#include "base/globals.h"
#include "data/lockr.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/calcg.h"
#include "documents/store/savedoc.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents::form {

MoviformLogic::RowSums MoviformLogic::SumRows() {
  std::unique_ptr<GIORMAG> order;
  // While orders are fulfilled, or an invoice's rows are taken back by a
  // credit note, a row's line holds what the new document takes.
  if (st_.LDAORDINE() || !st_.returnSource.empty()) order = std::make_unique<GIORMAG>(std::string_view{}, true, true);
  RowSums sums;
  sums.rowDiscount = shell::Glob().settings.sconti;
  // The VAT code of the rows, read from a table of its own so that the
  // form's lines table does not move.
  std::unique_ptr<GIORMAG> codes;
  std::string lastComplex;
  double ratio = 1;
  const bool sales = st_.CLATO == "V";
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 1 || r.state == 3 || droppedRows_.count(r.recno) != 0) continue;
    double net = 0, rate = r.aliIva, qty = r.qtyNow;
    const std::string& tipo = r.tipo;
    if (order) {
      order->GoTo(r.recno);
      net = pricing::LineAmount(order->LISTUFF(), order->QTA(), rt::AllTrim(order->SCONTO()));
      rate = order->ALI_IVA();
      qty = order->QTA();
      if (!rt::AllTrim(order->CODICE()).empty() && tipo != "P" && tipo != "S") sums.stockRows = true;
      if (!rt::AllTrim(order->SCONTO()).empty()) sums.rowDiscount = true;
    } else {
      net = pricing::LineAmount(r.priceNow, r.qtyNow, r.discNow);
      if (!rt::AllTrim(r.code).empty() && tipo != "P" && tipo != "S") sums.stockRows = true;
      if (!r.discNow.empty()) sums.rowDiscount = true;
    }
    if (!order && !codes) codes = std::make_unique<GIORMAG>(std::string_view{}, true, true);
    GIORMAG& line = order ? *order : *codes;
    if (!order) line.GoTo(r.recno);
    const std::string code = rt::AllTrim(line.COD_IVA());
    auto c = std::find_if(sums.byCode.begin(), sums.byCode.end(), [&](const documents::VatGroup& x) {
      return x.code == code && rt::Round(x.rate - rate, 2) == 0;
    });
    if (c == sums.byCode.end()) {
      sums.byCode.push_back({rate, net, code});
    } else {
      c->taxable += net;
    }
    auto g = std::find_if(sums.groups.begin(), sums.groups.end(), [&](const auto& p) { return p.first == rate; });
    if (g == sums.groups.end()) {
      sums.groups.emplace_back(rate, net);
    } else {
      g->second += net;
    }
    if (sales) {
      if (rt::AllTrim(r.code).empty()) {
        sums.free += net;
      } else if (tipo == "C") {
        lastComplex = r.nextrig;
        sums.mater += net;
        // A complex row of quantity 0 has no ratio: its components count
        // as they stand.
        ratio = order && r.qtyNow != 0 ? order->QTA() / r.qtyNow : 1;
      } else if (!r.noV.empty() && r.nextrig == lastComplex) {
        sums.cost += r.qtyNow * (order ? ratio : 1) * r.unitCost;
      } else if (tipo == "I") {
        sums.mater += net;
        sums.cost += qty * r.unitCost;
      } else if (tipo == "P") {
        sums.services += net;
        sums.serviceCost += qty * r.unitCost;
      } else if (tipo == "S") {
        sums.expenses += net;
        sums.expenseCost += r.unitCost == 0 ? net : qty * r.unitCost;
      }
    } else if (st_.CLATO == "A" && tipo == "S") {
      sums.expenses += net;
    }
    sums.taxable += net;
  }
  return sums;
}

void MoviformLogic::RICALCOLA() {
  RowSums sums = SumRows();
  st_.LTMPSCO = sums.rowDiscount;
  st_.LRICALC = sums.stockRows;
  double vat = 0;
  // Each rate's VAT to the cent as the invoice's summary and the e-invoice
  // state it (a half cent in decimals may lie just below it in binary).
  for (const auto& [rate, amount] : sums.groups) vat += pricing::RoundComputed(amount * rate / 100, 2);
  st_.codeAmounts = std::move(sums.byCode);
  if (st_.LIMPORTI) {
    st_.pricedWith = pricing::SettingsDecimals();
    st_.ctl.CIMPORTO = rt::Round(sums.taxable, 2);
    st_.ctl.CIVA = rt::Round(vat, 2);
    st_.ctl.CTOTALE = InvoiceTotalShown();
  }
  st_.NDOCMATER = sums.mater;
  st_.NDOCCOSTO = sums.cost;
  st_.NDOCNOCOS = sums.services;
  st_.NDOCCONOCOS = sums.serviceCost;
  st_.NDOCSPESE = sums.expenses;
  st_.NDOCCOSPE = sums.expenseCost;
  st_.NDOCFMAG = sums.free;
}

double MoviformLogic::InvoiceTotalShown() const {
  const DueAmounts a = InvoiceAmounts(st_.ctl.CIMPORTO, st_.ctl.CIVA, st_.ctl.CSCONTO, st_.codeAmounts);
  return rt::Round(a.taxable + a.vat, 2);
}

double MoviformLogic::CALCIMPO(const GIORMAG& line, pricing::AmountDecimals decimals) {
  return pricing::LineAmount(line.LISTUFF(), line.QTA(), rt::AllTrim(line.SCONTO()), decimals);
}

double MoviformLogic::CALCIVA(const GIORMAG& line, pricing::AmountDecimals decimals) {
  return pricing::RoundComputed(CALCIMPO(line, decimals) * line.ALI_IVA() / 100, 2);
}

pricing::AmountDecimals MoviformLogic::RowDecimals() const {
  if (st_.pricedWith) return *st_.pricedWith;
  return openedDecimals_.value_or(pricing::SettingsDecimals());
}

std::string MoviformLogic::EXMOVI() {
  st_.AIVE.clear();
  items::ITEMS it;
  it.SetOrder("CODICE");
  lines_->SuspendNotification();
  bool refused = false;
  MOVIDOC& h = *header_;
  h.GoTo(HeaderRecNo());
  const rt::Date date = h.DATAPROT();
  const std::string number = h.NUMDOC();
  const double headerDiscount = h.SCONTO();
  // The entry's VAT rows price the lines as the document was stored, whatever
  // the settings' decimals are today.
  const pricing::AmountDecimals decimals = StoredDecimals(h);
  std::vector<documents::VatGroup> byCode;
  for (const RowEntry& r : st_.ARIGHE) {
    lines_->GoTo(r.recno);
    if (r.state > 1 && !rt::AllTrim(r.code).empty() && it.Seek(db::Value(r.code))) {
      if (!data::LOCKRR(it, 5)) {
        refused = true;
      } else {
        double q = 0, p = 0, v = 0;
        const double netNow = pricing::TOTSCN(r.priceNow, 1, r.discNow);
        const double netOpen = pricing::TOTSCN(r.priceOpen, 1, r.discOpen);
        if (r.state == 2) {
          q = r.qtyNow;
          p = netNow;
          v = q * p;
        } else if (r.state == 3) {
          q = -r.qtyOpen;
          p = netOpen;
          v = q * p;
        } else {
          q = r.qtyNow - r.qtyOpen;
          p = netNow;
          v = r.qtyNow * netNow - r.qtyOpen * netOpen;
        }
        // A row in the derived unit counts in the base unit; a factor of 0
        // leaves it unconverted, as the stock does.
        if (r.lu2 && r.uc != 0) {
          q /= r.uc;
          p *= r.uc;
        }
        if (st_.CLATO == "V") {
          if (st_.NCASCA == 1) {
            it.QTA_VEND(it.QTA_VEND() - q);
            it.TOT_VEND(it.TOT_VEND() - v);
          } else if (st_.NCASCA == 2) {
            it.QTA_VEND(it.QTA_VEND() + q);
            it.TOT_VEND(it.TOT_VEND() + v);
            if (date >= it.ULT_VEND()) {
              it.ULT_VEND(date);
              it.NDOC_V(number);
              it.VEND_ULT(p);
            }
          }
          it.VEND_MED(it.QTA_VEND() != 0 ? it.TOT_VEND() / it.QTA_VEND() : 0);
          it.Commit();
        } else if (st_.CLATO == "A") {
          if (st_.NCASCA == 1) {
            it.QTA_ACQ(it.QTA_ACQ() + q);
            it.TOT_ACQ(it.TOT_ACQ() + v);
            if (date >= it.ULT_ACQ()) {
              it.ULT_ACQ(date);
              it.NDOC_A(number);
              it.COSTO_ULT(p);
            }
            if (rt::AllTrim(it.FORN_PRE()).empty()) it.FORN_PRE(h.NOME());
            if (rt::AllTrim(it.STAG()).empty() && !rt::AllTrim(it.CODTC()).empty()) it.STAG(st_.ctl.CBSTAG);
          } else if (st_.NCASCA == 2) {
            it.QTA_ACQ(it.QTA_ACQ() - q);
            it.TOT_ACQ(it.TOT_ACQ() - v);
          }
          it.COSTO_MED(it.QTA_ACQ() != 0 ? it.TOT_ACQ() / it.QTA_ACQ() : 0);
          it.Commit();
        }
      }
    }
    if (r.state == 0 || r.state == 2 || r.state == 4) {
      const double amount = pricing::LineAmount(r.priceNow, lines_->QTA(), r.discNow, decimals);
      const std::string code = rt::AllTrim(lines_->COD_IVA());
      auto g = std::find_if(byCode.begin(), byCode.end(), [&](const documents::VatGroup& x) { return x.code == code; });
      if (g == byCode.end()) {
        byCode.push_back({lines_->ALI_IVA(), amount, code});
      } else {
        g->taxable += amount;
      }
    }
  }
  // Each code's part of the invoice's summary, so that the entry's VAT rows
  // add up to the invoice's VAT.
  for (const SummaryGroup& g : SummaryByCode(byCode, headerDiscount)) st_.AIVE.push_back({g.code, g.taxable, g.vat});
  data::UNLOCKR(it);
  lines_->ResetNotification();
  if (!refused) return {};
  return "Alcuni articoli sono utilizzati da altri operatori,\rquindi non sono state aggiornte le informazioni "
         "statistiche !\rVerranno aggiornate eseguendo la 'Manutenzione'.";
}

}  // namespace documents::form
