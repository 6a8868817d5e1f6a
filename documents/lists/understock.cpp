/*
 * Turns stock shortages into purchase orders in two stages that share the ProposalRow type.
 * UnderStockRows walks the items and their order lines and returns rows, completed from an
 * existing order by OrderLineRow or from the item by NewOrderRow. Once the rows are ticked,
 * NUOVIORD refuses the whole batch if a supplier is lacking; otherwise it sorts the rows and
 * writes them one by one, taking new numbers whenever the supplier changes. Line amounts are
 * carried into the totals of the order header.
 */
#include "documents/lists/understock.h"

#include <algorithm>

#include "base/demoday.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"

namespace documents::lists {
namespace {

std::string SupplierOr(const std::string& name) { return rt::AllTrim(name).empty() ? kNoSupplier : name; }

// A number taken from a counter: as the counter gave it (to give it back)
// and right-aligned in its field.
struct Taken {
  std::string raw;
  std::string field;
};

// nullopt (the number given back) when none could be had or it does not fit.
std::optional<Taken> Take(const char* type, int width) {
  // The counter has already moved when NPROT returns a number, so a number that is not used has to
  // be handed back.
  const std::optional<std::string> n = NPROT(type);
  if (!n) return std::nullopt;
  const std::string digits = rt::AllTrim(*n);
  if (digits.empty() || static_cast<int>(digits.size()) > width) {
    if (!digits.empty()) NPROT(type, *n);
    return std::nullopt;
  }
  return Taken{*n, rt::PadL(digits, width)};
}

}  // namespace

// Positions count from 1, so SubStr from 3 takes what follows the year: 220015 gives 0015/22.
std::string PROPRA(const std::string& protocol) { return rt::SubStr(protocol, 3) + "/" + rt::Left(protocol, 2); }

// `row` comes by value, so the caller can complete the same item row once for each order line
// found. The quantities already in it stay as they are.
ProposalRow OrderLineRow(ProposalRow row, const GIORMAG& line, const MOVIDOC& order) {
  row.numdoc = order.NUMDOC();
  row.datadoc = order.DATADOC();
  row.numprot = order.NUMPROT();
  row.stato = rt::AllTrim(order.STATO()).empty() ? "A" : order.STATO();
  row.unita = line.UNITA();
  row.u2 = line.U2();
  // A factor of 0 counts as 1, since the dialog multiplies and divides by it to show the second
  // unit.
  row.uc = line.UC() == 0 ? 1 : line.UC();
  row.lu2 = line.LU2();
  row.costo = row.costoOrder = line.COSTO_C();
  row.fornitore = row.fornOrder = SupplierOr(order.NOME());
  row.codIva = line.COD_IVA();
  row.aliIva = line.ALI_IVA();
  row.tipo = line.TIPO();
  return row;
}

ProposalRow NewOrderRow(ProposalRow row, const items::ITEMS& item) {
  row.unita = item.UNITA();
  row.u2 = item.UNITA2();
  row.uc = item.UCONV() == 0 ? 1 : item.UCONV();
  row.costo = row.costoOrder = item.COSTO_ULT();
  row.fornitore = row.fornOrder = SupplierOr(item.FORN_PRE());
  row.codIva = item.COD_IVA();
  row.aliIva = item.ALI_IVA();
  row.tipo = item.TIPO();
  return row;
}

std::vector<ProposalRow> UnderStockRows() {
  std::vector<ProposalRow> rows;
  items::ITEMS items({}, true, true);
  GIORMAG lines({}, true, true);
  MOVIDOC headers({}, true, true);
  // An archive that does not open gives an empty list, the same answer as having nothing to
  // propose.
  if (!items.IsOpen() || !lines.IsOpen() || !headers.IsOpen()) return rows;
  items.SetOrder("TFORDES");
  items.OrderScope(db::DbServer::kTop, db::Value(std::string("I")));
  items.OrderScope(db::DbServer::kBottom, db::Value(std::string("I")));
  lines.SetOrder("CODICE");
  headers.SetOrder("PROTOCOLLO");
  for (items.GoTop(); !items.Eof(); items.Skip(1)) {
    const double minimum = items.GIACENZA_M();
    const double missing = minimum - items.GIACENZA();
    // Minimum 5 with stock 5 gives 0 and is kept; minimum 3 with stock -2 gives 5; a minimum of 0
    // is dropped whatever the stock.
    if (!(minimum > 0 && missing >= 0)) continue;
    ProposalRow item;
    item.codice = rt::RTrim(items.CODICE());
    item.descriz = items.DESCRIZ();
    item.qta = item.qtaOrder = missing;
    item.giacenza = items.GIACENZA();
    item.qtaOrd = items.QTA_ORD();
    item.qtaPre = items.QTA_PRE();
    bool counted = false;
    lines.OrderScope(db::DbServer::kTop, db::Value(items.CODICE()));
    lines.OrderScope(db::DbServer::kBottom, db::Value(items.CODICE()));
    for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
      const std::string oprot = lines.OPROT();
      // The seek also places `headers` on the line's order, which the next check and OrderLineRow
      // read.
      if (rt::AllTrim(oprot).empty() || !headers.Seek(db::Value(oprot))) continue;
      if (headers.CAUSALE() != "BAO" || headers.STATO() == "V") continue;
      // Each open line gets the item's full shortage, not a share: an item lacking 4 on two open
      // orders gives two rows of 4.
      rows.push_back(OrderLineRow(item, lines, headers));
      counted = true;
    }
    if (!counted) rows.push_back(NewOrderRow(item, items));
  }
  return rows;
}

// Goes by the same tick, quantity and state as the loop of NUOVIORD, so a row that would not be
// written cannot block the others. The positions returned hold only until `rows` is reordered.
std::vector<size_t> RowsWithoutSupplier(const std::vector<ProposalRow>& rows) {
  std::vector<size_t> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ProposalRow& r = rows[i];
    const bool noSupplier = rt::AllTrim(SupplierOr(r.fornOrder)) == rt::AllTrim(kNoSupplier);
    if (r.ticked && r.qtaOrder > 0 && r.stato == "A" && noSupplier) {
      out.push_back(i);
    }
  }
  return out;
}

std::string NoSupplierMessage(const std::vector<ProposalRow>& rows, const std::vector<size_t>& missing) {
  std::string text = "Indicare il fornitore degli articoli da ordinare:";
  for (const size_t i : missing) text += "\r- " + rt::AllTrim(rows[i].codice) + " " + rt::AllTrim(rows[i].descriz);
  return text + "\r\rNessun ordine è stato scritto.";
}

// A problem with one row or supplier is noted or shown and the pass goes on, so true means that
// the pass was run, not that every row was written. False means that no order was touched.
bool NUOVIORD(std::vector<ProposalRow>& rows, const std::string& comprot, const std::string& description) {
  if (const std::vector<size_t> missing = RowsWithoutSupplier(rows); !missing.empty()) {
    shell::ERROR(NoSupplierMessage(rows, missing));
    return false;
  }
  // The loop starts an order whenever the supplier changes, so rows must be grouped: BETA, ALFA,
  // BETA would otherwise make three orders instead of two. "A" sorts before "G", so new orders are
  // written before existing ones are changed.
  std::stable_sort(rows.begin(), rows.end(), [](const ProposalRow& a, const ProposalRow& b) {
    if (a.stato != b.stato) return a.stato < b.stato;
    return a.stato == "A" && a.fornOrder < b.fornOrder;
  });
  MOVIDOC headers;
  GIORMAG lines;
  registry::ANAGRAFI suppliers({}, true, true);
  if (!headers.IsOpen() || !lines.IsOpen()) {
    shell::ERROR("Impossibile aprire gli archivi dei documenti: nessun ordine è stato scritto.");
    return false;
  }
  headers.SetOrder("PROTOCOLLO");
  lines.SetOrder("OPROT");
  suppliers.SetOrder("FORNITORI");
  const rt::Date today = shell::DEMODAY();
  std::vector<std::string> problems;

  bool filling = false;
  bool skipping = false;  // the current supplier got no numbers
  std::string supplier;
  uint32_t header = 0;
  std::string numprot;
  for (const ProposalRow& r : rows) {
    // A ticked row in a state other than "A" or "G" matches neither branch below and is passed
    // over without a message.
    if (!r.ticked || r.qtaOrder <= 0) continue;
    if (r.stato == "A") {
      if (!filling || r.fornOrder != supplier) {
        filling = true;
        supplier = r.fornOrder;
        skipping = false;
        std::string codPag, note, codIva;
        double sconto = 0;
        // A supplier that is not found, or an archive that did not open, leaves the terms blank
        // and the discount 0; the order is still written.
        if (suppliers.IsOpen() && suppliers.Seek(db::Value("X" + registry::NomeKey(supplier)))) {
          codPag = suppliers.CODPAG();
          sconto = suppliers.SCONTO();
          note = suppliers.NOTE();
          // The order is made under the supplier's VAT regime: the form asks
          // about the regime only when it changes afterwards.
          codIva = suppliers.COD_IVA();
        }
        const std::optional<Taken> protocol = Take("1", kProtocolWidth);
        const std::optional<Taken> number = protocol ? Take("2", kDocNumberWidth) : std::nullopt;
        if (!number) {
          if (protocol) NPROT("1", protocol->raw);
          problems.push_back("l'ordine a " + rt::RTrim(supplier) + " non è stato scritto: numerazione non disponibile");
          // `numprot` still holds the previous order's protocol here; without `skipping` the other
          // rows of this supplier would be added to that order.
          skipping = true;
          continue;
        }
        numprot = protocol->field;
        // The setters are chained, so the first that fails ends the filling and the lambda returns
        // false. No totals are set here; they grow as lines are added.
        const data::WriteResult w = data::AppendRecord(headers, [&](db::DbServer&) {
          return headers.NUMPROT(numprot) && headers.COMPROT(comprot) && headers.CAUSALE("BAO") &&
                 headers.DATAPROT(today) && headers.NUMDOC(number->field) && headers.DATADOC(today) &&
                 headers.NOME(supplier) && headers.TONOME(description) && headers.STATO("G") &&
                 headers.COD_PAG(codPag) && headers.SCONTO(sconto) && headers.NOTE(note) && headers.CODIVA(codIva);
        });
        if (w != data::WriteResult::kWritten) {
          problems.push_back("l'ordine a " + rt::RTrim(supplier) + " non è stato scritto");
          skipping = true;
          continue;
        }
        header = headers.RecNo();
      }
      if (skipping) continue;
      const data::WriteResult line = data::AppendRecord(lines, [&](db::DbServer&) {
        return lines.OPROT(numprot) && lines.COMPROT(comprot) && lines.CODICE(r.codice) &&
               lines.DESCRIZ(r.descriz) && lines.UNITA(r.unita) && lines.QTA(r.qtaOrder) &&
               lines.LISTUFF(r.costoOrder) && lines.COSTO_C(r.costoOrder) && lines.LU2(r.lu2) && lines.UC(r.uc) &&
               lines.U2(r.u2) && lines.COD_IVA(r.codIva) && lines.ALI_IVA(r.aliIva) && lines.M("") &&
               lines.TIPO(r.tipo);
      });
      if (line != data::WriteResult::kWritten) {
        problems.push_back("l'articolo " + r.codice + " non è stato aggiunto all'ordine");
        continue;
      }
      headers.GoTo(header);
      // Lines of 10 at 2.50 and 1 at 1.00 with 22% VAT bring the totals to 25.00 and 5.50, then to
      // 26.00 and 5.72.
      const double amount = r.qtaOrder * r.costoOrder;
      data::UpdateRecord(headers, [&](db::DbServer&) {
        return headers.IMPORTO(rt::Round(headers.IMPORTO() + amount, 2)) &&
               headers.IVA(rt::Round(headers.IVA() + amount * r.aliIva / 100, 2));
      });
    } else if (r.stato == "G") {
      // The order's line of the item (the first when it holds it twice).
      bool found = false;
      lines.OrderScope(db::DbServer::kTop, db::Value(r.numprot));
      lines.OrderScope(db::DbServer::kBottom, db::Value(r.numprot));
      // The break leaves `lines` on the matching record, which the code below reads and updates.
      for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
        if (rt::RTrim(lines.CODICE()) == rt::RTrim(r.codice)) {
          found = true;
          break;
        }
      }
      if (!found || !headers.Seek(db::Value(lines.OPROT()))) {
        problems.push_back("l'articolo " + r.codice + " non è più nell'ordine " + rt::AllTrim(r.numdoc) +
                           ": la modifica non è stata fatta");
        continue;
      }
      // The lock is taken before the old amounts are read and released after the totals are
      // committed, so the line and the header change under one lock.
      if (!data::LOCKR(headers, 1)) {
        shell::WARNING("L'ordine è aperto da un altro utente, riprovare la modifica più tardi !");
        continue;
      }
      const double oldAmount = lines.QTA() * lines.COSTO_C();
      const double oldVat = lines.ALI_IVA() * oldAmount / 100;
      const data::WriteResult w = data::UpdateRecord(lines, [&](db::DbServer&) {
        return lines.UNITA(r.unita) && lines.QTA(r.qtaOrder) && lines.LISTUFF(r.costoOrder) &&
               lines.COSTO_C(r.costoOrder) && lines.LU2(r.lu2) && lines.UC(r.uc) && lines.U2(r.u2);
      });
      if (w != data::WriteResult::kWritten) {
        data::UNLOCKR(headers);
        shell::WARNING("L'ordine è aperto da un altro utente, riprovare la modifica più tardi !");
        continue;
      }
      const double amount = r.qtaOrder * r.costoOrder;
      // Only the difference is applied, as the order may hold other lines: changing 4 at 10 to 6
      // at 10 takes a total of 40 to 40 + 60 - 40 = 60.
      headers.IMPORTO(rt::Round(headers.IMPORTO() + amount - oldAmount, 2));
      headers.IVA(rt::Round(headers.IVA() + amount * r.aliIva / 100 - oldVat, 2));
      headers.Commit();
      data::UNLOCKR(headers);
    }
  }
  if (!problems.empty()) {
    std::string text = "Ordini ai fornitori:";
    for (const std::string& p : problems) text += "\r- " + p;
    shell::WARNING(text);
  }
  return true;
}

}  // namespace documents::lists
