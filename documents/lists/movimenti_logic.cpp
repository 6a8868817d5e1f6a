/*
 * Turns a page of the list (side, tab, filter) into an index order with two scope values, and uses
 * the same scope to tell whether a single record belongs to the page. The filter toggles change
 * only the filter text and the button pictures, so the table shows the change once the caller runs
 * ScopeFor and ApplyScope again. A search sets its own order and scope without the filter, which
 * stay on the table until a view is applied again. The column functions at the end only read the
 * record.
 */
#include "documents/lists/movimenti_logic.h"

#include <variant>

#include "base/msgbox.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents::lists {
namespace {

// A field that does not hold text reads as empty instead of raising an error.
std::string TextOf(const db::DbServer& record, std::string_view field) {
  const db::Value v = record.FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

ListScope Prefix(std::string order, std::string key) { return {std::move(order), key, key}; }

}  // namespace

std::string KindOf(Tab tab) {
  switch (tab) {
    case Tab::kOrders: return "O";
    case Tab::kDdt: return "D";
    case Tab::kInvoices: return "F";
    case Tab::kCreditNotes: return "N";
    case Tab::kPayments: return "";
  }
  return "";
}

std::string ClassOf(Tab tab) { return tab == Tab::kPayments ? "P" : "B"; }

bool CompactColumns(Tab tab) { return tab == Tab::kOrders || tab == Tab::kDdt || tab == Tab::kPayments; }

// For sales invoices, no filter gives CDATA on "BVF", a group gives CIDENTIPRO on "BVF" plus the
// group, and a party gives CNOME on "BVF" plus the name.
ListScope ScopeFor(std::string_view side, Tab tab, std::string_view cfiltsog) {
  const std::string s(side);
  const bool related = cfiltsog.rfind("=*", 0) == 0;
  const std::string group = related ? std::string(cfiltsog.substr(2)) : std::string();
  // The range from "PVD" to "PVO" takes in "PVF" and "PVN" too, since D, F, N, O are in
  // alphabetical order.
  if (tab == Tab::kPayments) {
    // A filter shows the payment records of both sides: the group or the
    // party may have been paid and have paid.
    if (cfiltsog.empty()) return {"CDATA", "P" + s + "D", "P" + s + "O"};
    // These two orders put the causale last, so a "P" right after the group or name picks payments
    // and leaves the side open. The filter must keep its full stored width, or the "P" would meet
    // a padding blank.
    if (related) return Prefix("IDENTICAUS", group + "P");
    return Prefix("NOMECAU", std::string(cfiltsog) + "P");
  }
  const std::string head = "B" + s + KindOf(tab);
  if (related) return Prefix("CIDENTIPRO", head + group);
  if (!cfiltsog.empty()) return Prefix("CNOME", head + std::string(cfiltsog));
  return Prefix("CDATA", head);
}

void ApplyScope(db::DbServer& table, const ListScope& scope) {
  // The scope values are keys of the current order, so the order has to be chosen first.
  table.SetOrder(scope.order);
  table.OrderScope(db::DbServer::kTop, db::Value(scope.top));
  table.OrderScope(db::DbServer::kBottom, db::Value(scope.bottom));
}

// The key is rebuilt here by hand: an order added to ScopeFor needs its key here as well.
bool PageShows(const db::DbServer& record, std::string_view side, Tab tab, std::string_view cfiltsog) {
  const ListScope scope = ScopeFor(side, tab, cfiltsog);
  const std::string causale = TextOf(record, "CAUSALE");
  // The part of the view's key that its scope values reach.
  std::string key = causale;
  if (scope.order == "CIDENTIPRO") key += TextOf(record, "IDENTIPROT");
  if (scope.order == "CNOME") key += TextOf(record, "NOME");
  if (scope.order == "IDENTICAUS") key = TextOf(record, "IDENTIPROT") + causale;
  if (scope.order == "NOMECAU") key = TextOf(record, "NOME") + causale;
  // The keys of a scope: from its top, up to those beginning with its bottom.
  return key >= scope.top && key.substr(0, scope.bottom.size()) <= scope.bottom;
}

// With a party filter on, any name that is not blank switches it off, even another party's.
bool ToggleParty(FilterState& state, std::string_view nome) {
  if (rt::AllTrim(nome).empty()) return false;
  if (state.PartyActive()) {
    state.cfiltsog.clear();
    state.partyPicture = "Uno";
  } else {
    state.cfiltsog = std::string(nome);
    state.partyPicture = "Tutti";
    state.relatedPicture = "UnoDoc";
  }
  return true;
}

bool ToggleRelated(FilterState& state, std::string_view identiprot, std::string_view a) {
  // A blank group is refused even while the related filter is on, so that record cannot switch it
  // off.
  if (rt::AllTrim(identiprot).empty()) {
    shell::WARNING("Non esistono documenti correlati");
    return false;
  }
  if (a == "X") {
    shell::WARNING("I documenti correlati sono visibili tra i 'Movimenti Diversi'");
    return true;
  }
  if (state.RelatedActive()) {
    state.cfiltsog.clear();
    state.relatedPicture = "UnoDoc";
  } else {
    state.cfiltsog = "=*" + std::string(identiprot);
    state.relatedPicture = "TuttiDoc";
    state.partyPicture = "Uno";
  }
  return true;
}

void ClearFilter(FilterState& state) {
  state.cfiltsog.clear();
  state.partyPicture = "Uno";
  state.relatedPicture = "UnoDoc";
}

std::string FilterCaption(const FilterState& state) {
  if (!state.RelatedActive()) return {};
  return " - Documenti correlati al protocollo " + rt::AllTrim(state.cfiltsog.substr(2));
}

std::string NumberKey(std::string_view typed) { return rt::PadL(std::string(typed), kDocNumberWidth); }

bool SearchList(db::DbServer& table, std::string_view side, std::string_view ctdoc, std::string_view cgendoc,
                bool byName, std::string_view typed) {
  const std::string s(side);
  table.SetOrder(byName ? "CNOME" : "CDOC");
  bool found = false;
  if (ctdoc == "P") {
    table.OrderScope(db::DbServer::kTop, db::Value("P" + s + "D"));
    table.OrderScope(db::DbServer::kBottom, db::Value("P" + s + "O"));
    // Payment records are few: walk them from the top of the scope.
    const std::string number = NumberKey(typed);
    // A number must match at full width, a name only by its beginning; an empty name therefore
    // stops on the first record.
    for (table.GoTop(); !table.Eof(); table.Skip(1)) {
      const std::string value = TextOf(table, byName ? "NOME" : "NUMDOC");
      if (byName ? value.rfind(std::string(typed), 0) == 0 : value == number) {
        found = true;
        break;
      }
    }
  } else {
    const std::string head = "B" + s + std::string(cgendoc);
    table.OrderScope(db::DbServer::kTop, db::Value(head));
    table.OrderScope(db::DbServer::kBottom, db::Value(head));
    // The padded number keeps "1" from matching "12", while the bare name finds the first one that
    // begins with it.
    found = table.Seek(db::Value(head + (byName ? std::string(typed) : NumberKey(typed))));
  }
  if (!found) table.GoBottom();
  return found;
}

std::string N_DOC(const db::DbServer& record) {
  return ShownDocNumber(TextOf(record, "NUMDOC"), TextOf(record, "SEZ"));
}

std::string VIEW_TO(const db::DbServer& record) {
  const std::string causale = TextOf(record, "CAUSALE");
  const std::string tonome = TextOf(record, "TONOME");
  // "SIS" has "I" as its second letter and shows TONOME, unless that is blank or equals SEDIMP().
  if (rt::SubStr(causale, 2, 1) == "I" && !rt::AllTrim(tonome).empty() &&
      rt::AllTrim(tonome) != rt::AllTrim(SEDIMP())) {
    return tonome;
  }
  return TextOf(record, "NOME");
}

double CALC_IMPORTO(const db::DbServer& record) {
  return InvoiceTotalOf(record);
}

}  // namespace documents::lists
