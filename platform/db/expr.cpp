#include "platform/db/expr.h"

#include "platform/db/expr_node.h"

namespace db {

namespace expr_names {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace expr_names

Bindings Bindings::Values(std::vector<std::pair<std::string, Value>> values) {
  auto table = std::make_shared<const std::vector<std::pair<std::string, Value>>>(std::move(values));
  return Bindings([table](std::string_view name) -> std::optional<Value> {
    for (const auto& [key, value] : *table) {
      if (expr_names::SameName(key, name)) return value;
    }
    return std::nullopt;
  });
}

Expr::Expr(std::shared_ptr<const Node> root, std::string text, bool live)
    : root_(std::move(root)),
      text_(std::make_shared<const std::string>(std::move(text))),
      live_(live) {}

std::optional<Expr> Expr::Compile(std::string_view text, const RecordSource* fields,
                                  const Bindings* bindings, std::string* error) {
  bool live = false;
  std::unique_ptr<Node> root = ParseExpr(text, fields, bindings, error, &live);
  if (!root) return std::nullopt;
  return Expr(std::shared_ptr<const Node>(std::move(root)), std::string(text), live);
}

Value Expr::Eval(const RecordSource& rec) const { return expr_eval::Evaluate(*root_, rec); }

void Expr::AppendText(const RecordSource& rec, std::string* out) const {
  if (root_->type == 'C') expr_eval::AppendText(*root_, rec, out);
}

bool Expr::EvalLogical(const RecordSource& rec) const {
  return root_->type == 'L' && expr_eval::Logical(*root_, rec);
}

namespace {

bool JoinFields(const Expr::Node& n, std::vector<int>* fields) {
  if (n.type != 'C') return false;
  if (n.op == ExprOp::kField) {
    fields->push_back(n.field);
    return true;
  }
  return n.op == ExprOp::kConcat && JoinFields(*n.kids[0], fields) && JoinFields(*n.kids[1], fields);
}

}  // namespace

std::vector<int> Expr::JoinedFields() const {
  std::vector<int> fields;
  if (!JoinFields(*root_, &fields)) fields.clear();
  return fields;
}

char Expr::ResultType() const { return root_->type; }

int Expr::ResultWidth() const {
  switch (root_->type) {
    case 'C':
      return root_->width;
    case 'L':
      return 1;
    default:
      return 8;
  }
}

const std::string& Expr::Text() const { return *text_; }

bool Expr::HasLiveBindings() const { return live_; }

}  // namespace db
