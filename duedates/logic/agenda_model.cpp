#include "duedates/logic/agenda_model.h"

#include "base/nstr.h"
#include "duedates/core/agenda_text.h"
#include "duedates/core/todo.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

bool IsCategoryNode(std::string_view node) {
  return node != kRootNode && node != kOpenNode && node != kSettledNode && !node.empty();
}

// The scope of a node: none, the state, or state + the whole category.
std::string ScopeOf(std::string_view node) {
  if (node == kOpenNode) return std::string(kOpen);
  if (node == kSettledNode) return std::string(kSettled);
  // Padded to 21 characters, the state and the full category width, so that "ARent" does not take
  // in "ARental" as well.
  if (IsCategoryNode(node)) return rt::PadR(node, 1 + kCatWidth);
  return {};
}

}  // namespace

std::vector<AgendaNode> BuildTree(TODO& todo) {
  std::vector<AgendaNode> nodes{{std::string(kRootNode), "Agenda", ""}};
  if (!todo.IsOpen()) return nodes;
  todo.ClearScope();
  todo.SetOrder("OKCAT");
  std::string lastState = "Z";
  std::string lastCat = "z-Z";
  for (todo.GoTop(); !todo.Eof(); todo.Skip(1)) {
    const std::string state = todo.OK();
    const std::string cat = rt::RTrim(todo.CAT());
    if (state != lastState) {
      lastState = state;
      // Forgetting the category lets one used in both states get a node under each.
      lastCat = "z-Z";
      if (state == kSettled) nodes.push_back({std::string(kSettledNode), "Evase", std::string(kRootNode)});
      if (state == kOpen) nodes.push_back({std::string(kOpenNode), "Aperte", std::string(kRootNode)});
    }
    if (cat != lastCat) {
      lastCat = cat;
      // Due dates without a category get no node of their own; they are listed under their state
      // and the root.
      if (cat.empty()) continue;
      if (state == kSettled) nodes.push_back({"X" + cat, cat, std::string(kSettledNode)});
      if (state == kOpen) nodes.push_back({"A" + cat, cat, std::string(kOpenNode)});
    }
  }
  return nodes;
}

std::optional<AgendaNode> CategoryNodeOf(TODO& todo) {
  const std::string cat = rt::RTrim(todo.CAT());
  if (cat.empty() || todo.Eof()) return std::nullopt;
  // Any state other than "A" counts as settled here, whereas BuildTree makes no node for an
  // unknown one.
  const bool open = todo.OK() == kOpen;
  return AgendaNode{(open ? "A" : "X") + cat, cat, std::string(open ? kOpenNode : kSettledNode)};
}

void SetNodeOrder(TODO& todo, std::string_view node, bool byText) {
  const int dateTag = node == kRootNode ? kTagData : IsCategoryNode(node) ? kTagOkCatD : kTagOkData;
  // Each text tag follows its date tag: an open category takes tag 5 by date and 6 by text.
  todo.SetOrder(dateTag + (byText ? 1 : 0));
  const std::string scope = ScopeOf(node);
  if (scope.empty()) {
    todo.ClearScope();
  } else {
    todo.OrderScope(db::DbServer::kTop, scope);
    todo.OrderScope(db::DbServer::kBottom, scope);
  }
}

RowIcon IconOf(std::string_view ok, const std::string& rifact, double amount, bool payable) {
  // The order decides: a settled due date shows as settled even when it has items or an amount.
  if (ok == kSettled) return RowIcon::kSettled;
  if (!rt::AllTrim(rifact).empty()) return RowIcon::kItems;
  if (amount > 0) return payable ? RowIcon::kPayable : RowIcon::kReceivable;
  return RowIcon::kBlank;
}

std::vector<AgendaRow> BuildRows(TODO& todo, std::string_view node, bool byText) {
  std::vector<AgendaRow> rows;
  if (!todo.IsOpen()) return rows;
  SetNodeOrder(todo, node, byText);
  for (todo.GoTop(); !todo.Eof(); todo.Skip(1)) {
    AgendaRow row;
    row.recno = todo.RecNo();
    row.date = todo.DATA();
    row.time = todo.ORA();
    row.text = AZSCAD(rt::RTrim(todo.AZIONE()), rt::RTrim(todo.SOGGETTO()), rt::AllTrim(todo.NDOC()),
                      todo.DATADOC());
    // Settled by a return whose recording stopped: the bank's money waits
    // for its payment, which the row says until the flow writes it.
    if (todo.BankPaymentToRecord()) {
      row.text += " - pagamento della banca da registrare (esito del flusso " + rt::AllTrim(todo.NFLUE()) + ")";
    }
    const double amount = ShownAmount(todo);
    if (amount > 0) row.amount = shell::NSTR(amount, 1, 2);
    row.settled = todo.OK() == kSettled;
    row.icon = IconOf(todo.OK(), todo.RIFACT(), amount, todo.PAGA());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<size_t> SeekDateRow(TODO& todo, std::string_view node, const rt::Date& date,
                                  const std::vector<AgendaRow>& rows) {
  // The key must be built like the order's: the date alone for the root, the state before it for a
  // state node, the state and padded category for a category.
  const std::string prefix = node == kRootNode       ? std::string()
                             : node == kOpenNode     ? std::string(kOpen)
                             : node == kSettledNode  ? std::string(kSettled)
                                                     : rt::PadR(node, 1 + kCatWidth);
  todo.Seek(prefix + rt::DTOS(date), true);
  if (todo.Eof() || todo.DATA().IsEmpty()) return std::nullopt;
  // Rows are matched on the day of the record found, not the day asked for; the first row of that
  // day wins.
  const rt::Date found = todo.DATA();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].date == found) return i;
  }
  return std::nullopt;
}

}  // namespace duedates
