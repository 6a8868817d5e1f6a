/*
 * Computes and stores new sale prices for the selected items in three steps: lock every item, work
 * out every value, then write. The first two can still end the run with no price changed, which is
 * why the values wait in a vector until the last item is worked out. The filter stays on for both,
 * so that the items locked are the items computed; the writes go by record number. A failed write
 * concerns one item, and the run continues.
 */
#include "pricing/calclistini_logic.h"

#include <cmath>
#include <vector>

#include "data/lockr.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"

namespace pricing {
namespace {

constexpr const char* kListFields[] = {"LISTINO1", "LISTINO2", "LISTINO3", "LISTINO4"};
// N 13.5: seven places before the point, the sign included.
constexpr double kListLimit = 9999999.99999;
constexpr double kListNegativeLimit = -999999.99999;


// A typed text longer than the field never matches: compare stops at the field's end and finds the
// two unequal. An empty one matches every field.
bool Begins(const std::string& field, const std::string& typed) {
  return field.compare(0, typed.size(), typed) == 0 && field.size() >= typed.size();
}

// The order that serves the selection, as the item indexes offer it.
const char* OrderOf(bool s, bool c, bool t) {
  // The fullest combination is tested first, since a selection by all three would also satisfy the
  // shorter tests. The order does not narrow anything; the filter does that.
  if (s && c && t) return "FORMT";
  if (s && c) return "FORM";
  if (s && t) return "FORT";
  if (c && t) return "TMT";
  if (s) return "FORNITOR";
  if (c) return "CMERC";
  if (t) return "CTIPO";
  return nullptr;
}

// One item's pending write. A value counts only where its flag in set is true; the others hold 0,
// and writing them would wipe a list that takes no part. The code is kept so that an item can be
// named even when its record cannot be read again.
struct NewLists {
  uint32_t recno;
  std::string code;
  std::array<double, 4> value;
  std::array<bool, 4> set;
};

// Names the items whose lists could not be written, the first few by code.
std::string NotWrittenMessage(const std::vector<std::string>& codes) {
  constexpr size_t kNamed = 10;
  std::string named;
  for (size_t i = 0; i < codes.size() && i < kNamed; ++i) {
    named += (i > 0 ? ", " : "") + (codes[i].empty() ? std::string("(senza codice)") : codes[i]);
  }
  if (codes.size() > kNamed) named += " e altri " + std::to_string(codes.size() - kNamed);
  return "Ricalcolo non completato: i listini di " + std::to_string(codes.size()) +
         (codes.size() == 1 ? " articolo" : " articoli") + " non sono stati scritti:\r" + named +
         ".\rRipetere il ricalcolo per questi articoli.";
}

}  // namespace

// Only the place of the last significant digit counts, not the digit: "0,05" gives 2 like "0,01",
// so it rounds to the cent. Without a separator the length decides, "100" giving 1 - 3 = -2; with
// one, "0,50" loses its last zero and leaves one decimal.
int RoundingDecimals(std::string_view step) {
  std::string t(step);
  size_t sep = t.find(',');
  if (sep == std::string::npos) sep = t.find('.');
  if (sep == std::string::npos) return 1 - static_cast<int>(t.size());
  while (t.size() > sep + 1 && t.back() == '0') t.pop_back();
  return static_cast<int>(t.size() - sep - 1);
}

RecalcResult RecalcLists(const RecalcRequest& request, data::PROGWIN* progress, const std::function<bool()>& cancel) {
  RecalcResult result;
  std::array<bool, 4> takes{}, rounds{};
  std::array<double, 4> markup{};
  std::array<int, 4> decimals{};
  for (int n = 0; n < 4; ++n) {
    const ListParams& p = request.lists[n];
    // Blank and "0" differ: blank leaves the list out, "0" sets it to the bare base.
    takes[n] = !Blank(p.percent);
    markup[n] = rt::Val(rt::AllTrim(p.percent));
    rounds[n] = !Blank(p.rounding);
    if (rounds[n]) decimals[n] = RoundingDecimals(rt::AllTrim(p.rounding));
  }

  items::ITEMS items;
  if (!items.IsOpen()) {
    result.outcome = RecalcResult::Outcome::kLocked;
    result.message = "Impossibile aprire l'archivio articoli.";
    return result;
  }
  const bool s = !Blank(request.supplier), c = !Blank(request.category), t = !Blank(request.type);
  if (const char* order = OrderOf(s, c, t)) items.SetOrder(std::string_view(order));
  // A typed text selects the items whose field begins with it, trailing
  // blanks included; a picked entry has the field's width.
  const std::string supplier = request.supplier, category = request.category, type = request.type;
  items.SetFilter(
      [=](const db::DbServer& row) {
        const auto& item = static_cast<const items::ITEMS&>(row);
        return (!s || Begins(item.FORN_PRE(), supplier)) && (!c || Begins(item.COD_M(), category)) &&
               (!t || Begins(item.COD_T(), type));
      },
      "selezione ricalcolo listini");

  long count = 0;
  for (items.GoTop(); !items.Eof(); items.Skip()) ++count;
  result.selected = count;
  if (progress) {
    progress->SetCaption("Ricalcolo Listini");
    progress->SetMessage("Blocco degli articoli selezionati");
    progress->Show();
    data::PROGSET(*progress, 1, static_cast<int>(count * 2));
  }
  bool cancelled = false;
  // LOCKMR returns false both for a held item and for a callback that stops it; the cancelled flag
  // tells the two apart below.
  const bool locked = data::LOCKMR(items, 5, [&](uint32_t) {
    if (progress) {
      data::PROGMOV(*progress, 1);
      progress->ProcessEvents();
    }
    if (cancel && cancel()) cancelled = true;
    return !cancelled;
  });
  if (!locked) {
    items.ClearFilter();
    if (progress) progress->Destroy();
    if (cancelled) {
      result.outcome = RecalcResult::Outcome::kCancelled;
      result.message = "Ricalcolo annullato: nessun listino è stato modificato.";
    } else {
      result.outcome = RecalcResult::Outcome::kLocked;
      result.message = "Alcuni degli articoli sono utilizzati da altri operatori !\rEffettuare il ricalcolo più tardi.";
    }
    return result;
  }

  // Every new value first, so that a value that cannot be stored stops the
  // run before its first write.
  std::vector<NewLists> changes;
  changes.reserve(count);
  for (items.GoTop(); !items.Eof(); items.Skip()) {
    std::array<double, 4> base{};
    switch (request.base) {
      case RecalcBase::kListiniPrecedenti:
        for (int n = 0; n < 4; ++n) base[n] = items.Num(kListFields[n]);
        break;
      case RecalcBase::kValorMedio: {
        // A zero or negative average falls back to the last cost, and a last cost that is not
        // positive gives 0, which leaves the lists alone.
        const double b = items.VALOR_M() > 0 ? items.VALOR_M() : items.COSTO_ULT() > 0 ? items.COSTO_ULT() : 0;
        base.fill(b);
        break;
      }
      case RecalcBase::kCostoUltimo:
        base.fill(items.COSTO_ULT());
        break;
    }
    NewLists change{items.RecNo(), rt::RTrim(items.CODICE()), {}, {}};
    bool any = false;
    for (int n = 0; n < 4; ++n) {
      if (base[n] == 0) {
        result.notRecalculated = true;
        continue;
      }
      if (!takes[n]) continue;
      double v = base[n] * (1 + markup[n] / 100);
      // Average 10 at 30% is 13, and with 22% VAT 15.86. A previous list 1 that includes VAT
      // already carries it, so adding it again would compound at every run.
      if (n == 0 && request.iva1 && request.base != RecalcBase::kListiniPrecedenti) {
        v = v * (1 + items.ALI_IVA() / 100);
      }
      if (rounds[n]) v = RoundComputed(v, decimals[n]);
      // NaN would slip past both comparisons, so isfinite has to catch it.
      if (!std::isfinite(v) || v > kListLimit || v < kListNegativeLimit) {
        data::UNLOCKR(items);
        items.ClearFilter();
        if (progress) progress->Destroy();
        result.outcome = RecalcResult::Outcome::kTooWide;
        result.message = "Il listino " + std::to_string(n + 1) + " dell'articolo " + rt::RTrim(items.CODICE()) +
                         " risulterebbe troppo grande.\rNessun listino è stato modificato.";
        return result;
      }
      change.value[n] = v;
      change.set[n] = true;
      any = true;
    }
    // Items with nothing to change are not written, so written can be lower than selected without
    // a failure.
    if (any) changes.push_back(change);
  }

  if (progress) {
    progress->SetMessage("ATTENDERE Ricalcolo in corso!");
    data::PROGSET(*progress, 1, static_cast<int>(changes.size()));
  }
  items.ClearFilter();
  long done = 0;
  for (const NewLists& change : changes) {
    bool ok = items.GoTo(change.recno) && !items.Eof();
    for (int n = 0; n < 4 && ok; ++n) {
      if (change.set[n]) ok = items.PutNum(kListFields[n], change.value[n]);
    }
    if (ok && items.Commit()) {
      ++result.written;
    } else {
      result.notWritten.push_back(change.code);
    }
    if (progress && ++done % 256 == 0) {
      data::PROGMOV(*progress, 256);
      progress->ProcessEvents();
    }
  }
  data::UNLOCKR(items);
  if (progress) progress->Destroy();
  result.message = "Ricalcolo terminato";
  if (result.notRecalculated) result.message += "\rIl listino di alcuni articoli non è stato ricalcolato !";
  if (!result.notWritten.empty()) {
    result.outcome = RecalcResult::Outcome::kNotWritten;
    // Replaces the whole text, note included; notRecalculated still tells the caller.
    result.message = NotWrittenMessage(result.notWritten);
  }
  return result;
}

}  // namespace pricing
