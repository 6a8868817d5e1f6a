/*
 * Works out the price, cost, discount and VAT code of an item for one customer or supplier. FCOSTO
 * reads the subject's registry record, asks SCONTO for the discount when discounts are switched
 * on, and then picks price and cost by side: "V" is a sale, anything else a purchase. SCONTO tries
 * keys from narrow to broad through RuleSearch, and the hit with the highest priority wins. A
 * missing registry record or rule is no error: defaults or an empty discount are used.
 */
#include "pricing/fcosto.h"

#include <vector>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"
#include "registry/anagrafi.h"
#include "tables/core/lookups.h"

namespace pricing {
namespace {


struct Found {
  Discount discount;
  // Below zero means nothing found yet; 0 is a real hit, the group's catch-all rule.
  int priority = -1;
};

class RuleSearch {
 public:
  RuleSearch() : rules_({}, true, true) {}

  // Seeks `key` on `tag`; a hit becomes the found rule when it ranks higher.
  // Item rules hold blank supplier, category and type, so they share the
  // keys of the general rules on every tag but "ART": there only a rule
  // with a blank item is a hit.
  bool Try(const char* tag, const std::string& key, int priority, Found* found) {
    if (!rules_.IsOpen()) return false;
    const bool itemRule = std::string_view(tag) == "ART";
    rules_.SetOrder(std::string_view(tag));
    rules_.OrderScope(db::DbServer::kTop, db::Value(key));
    rules_.OrderScope(db::DbServer::kBottom, db::Value(key));
    rules_.GoTop();
    while (!itemRule && !rules_.Eof() && !Blank(rules_.ART())) rules_.Skip(1);
    // A rule without an item is a general rule, never an item's own.
    const bool hit = !rules_.Eof() && !(itemRule && Blank(rules_.ART()));
    rules_.ClearScope();
    if (!hit) return false;
    // On equal priority the earlier hit stays, so the order of the calls matters too.
    if (priority > found->priority) {
      found->priority = priority;
      found->discount = {rt::RTrim(rules_.SCONTO()), rules_.NSCONTO()};
    }
    // True even when the hit was outranked: the key exists, and the broader keys chained after it
    // are not tried.
    return true;
  }

 private:
  TSCONTI rules_;
};

}  // namespace

std::string ListField(std::string_view number) {
  const std::string n = rt::AllTrim(number);
  // Accepts a single digit from 1 to 4: " 2 " gives "LISTINO2", while "5", "12" and a blank give
  // an empty name.
  if (n.size() == 1 && n[0] >= '1' && n[0] <= '4') return "LISTINO" + n;
  return "";
}

Discount SCONTO(std::string_view side, std::string_view name, std::string_view group, std::string_view supplier,
                std::string_view category, std::string_view type, std::string_view item) {
  const bool sale = side == "V";
  // The group is a second level for sales alone, and the loop reaches it just when the customer's
  // own rules gave nothing.
  const int levels = sale && !Blank(group) ? 2 : 1;
  const std::string sup = Pad(rt::RTrim(supplier), kFornitoreWidth);
  const std::string cat = Pad(rt::RTrim(category), kCategoriaWidth);
  const std::string typ = Pad(rt::RTrim(type), kTipoWidth);
  const std::string art = Pad(rt::RTrim(item), kArtWidth);
  const std::string noSup(kFornitoreWidth, ' ');
  const std::string noCat(kCategoriaWidth, ' ');
  const std::string noTyp(kTipoWidth, ' ');
  const bool hasSup = !Blank(supplier), hasCat = !Blank(category), hasTyp = !Blank(type);

  RuleSearch search;
  Found found;
  for (int level = 1; level <= levels && found.priority < 0; ++level) {
    const std::string kind = level == 2 ? "G" : (sale ? "C" : "F");
    const std::string head = kind + Pad(rt::RTrim(level == 2 ? group : name), kNomeWidth);
    if (!Blank(art)) search.Try("ART", head + art, 10, &found);
    // An item's own rule settles the matter; the broader keys are skipped.
    if (found.priority >= 0) break;
    if (hasSup && (hasCat || !hasTyp)) {
      // Supplier, category and type together rank 7, supplier and category 6, supplier alone 4.
      // The chain stops at its first hit.
      search.Try("FORN", head + sup + cat + typ, 4 + (hasCat ? 2 : 0) + (hasTyp ? 1 : 0), &found) ||
          search.Try("FORN", head + sup + cat + noTyp, 6, &found) ||
          search.Try("FORN", head + sup + noCat + noTyp, 4, &found);
    }
    if (hasCat) {
      search.Try("CAT", head + cat + typ, 2 + (hasTyp ? 1 : 0), &found) ||
          search.Try("CAT", head + cat + noTyp, 2, &found);
    }
    if (hasTyp) {
      // Type with supplier ranks 5, so it beats a supplier-only hit (4) from above but not
      // supplier with category (6).
      search.Try("TIPO", head + typ + sup, 1 + (hasSup ? 4 : 0), &found) ||
          search.Try("TIPO", head + typ + noSup, 1, &found);
    }
    // The group's rule with blank supplier, category and type is the last resort.
    if (found.priority < 0 && kind == "G") search.Try("FORN", head + noSup + noCat + noTyp, 0, &found);
  }
  return found.priority < 0 ? Discount{} : found.discount;
}

PriceData FCOSTO(const items::ITEMS& item, std::string_view subject, std::string_view side) {
  const auto& settings = shell::Glob().settings;
  std::string pivaN, codIva, group, list;
  {
    registry::ANAGRAFI registry({}, true, true);
    if (registry.IsOpen() && registry.FindNome(subject)) {
      pivaN = rt::AllTrim(registry.PIVA_N());
      codIva = registry.COD_IVA();
      group = registry.GRUPPO();
      list = registry.LISTINO();
    }
  }
  PriceData out;
  const std::string company = shell::Glob().companyVat.substr(0, 2);
  // Compares with the first two characters of the company's VAT number; a subject with a blank
  // prefix counts as domestic.
  out.foreign = !pivaN.empty() && pivaN != company;

  const double itemRate = item.ALI_IVA();
  // The subject's code replaces the item's only when its rate is lower: 10 against an item at 22
  // is used, 22 against 10 is not.
  out.codIva = Blank(codIva) || tables::IVACOD2ALI(codIva) >= itemRate ? item.COD_IVA() : codIva;

  const bool sale = side == "V";
  if (settings.sconti) {
    // On a purchase the subject is the supplier, so its name fills both places, as supplier rules
    // are stored.
    const Discount d = SCONTO(side, subject, group, sale ? item.FORN_PRE() : std::string(subject), item.COD_M(),
                              item.COD_T(), item.CODICE());
    out.sconto = d.sconto;
    out.nsconto = d.nsconto;
  }
  if (sale) {
    std::string field = ListField(list);
    if (field.empty()) field = "LISTINO1";
    double price = item.Num(field);
    // Takes VAT out of list 1 when the setting asks for it: 122 at a rate of 22 becomes 100. Other
    // lists are left as they are.
    if (field == "LISTINO1" && settings.iva1) price = price * 100 / (100 + itemRate);
    out.price = RoundComputed(price, PriceDecimals());
    out.cost = item.VALOR_M() > 0 ? item.VALOR_M() : item.COSTO_ULT();
  } else {
    // A purchase prefers COSTO_ULT and falls back on VALOR_M, the reverse of the cost in a sale.
    out.price = item.COSTO_ULT() > 0 ? item.COSTO_ULT() : item.VALOR_M();
    out.cost = out.price;
  }
  return out;
}

}  // namespace pricing
