// Lexer and recursive-descent parser of the expression language. Types are
// checked and field names resolved while the tree is built; a subtree whose
// leaves are all constants is evaluated once and replaced by its value.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/expr_node.h"
#include "platform/rt/text.h"

namespace db {
namespace expr_parse {

enum class Tok {
  kEnd,
  kNumber,
  kString,
  kIdent,
  kLParen,
  kRParen,
  kComma,
  kColon,
  kArrow,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kDollar,
  kEq,
  kEqEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kAnd,
  kOr,
  kNot,
  kTrue,
  kFalse,
  kBad,
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;  // identifier / string contents / number text
  size_t pos = 0;         // 0-based offset in the source
  double number = 0;
  int decimals = 0;  // digits after the point of a number literal
};

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool NameIs(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != upper[i]) return false;
  }
  return true;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
    Token t;
    t.pos = pos_;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (c == '.') {
      if (const Tok dotted = DottedWord(); dotted != Tok::kBad) {
        t.kind = dotted;
        return t;
      }
      if (pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) return Number(t);
      return Single(t, Tok::kBad);
    }
    if (IsDigit(c)) return Number(t);
    if (IsIdentStart(c)) {
      const size_t start = pos_;
      while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
      t.kind = Tok::kIdent;
      t.text = text_.substr(start, pos_ - start);
      return t;
    }
    if (c == '\'' || c == '"') {
      const size_t close = text_.find(c, pos_ + 1);
      if (close == std::string_view::npos) {
        t.kind = Tok::kBad;
        t.text = "unterminated string";
        pos_ = text_.size();
        return t;
      }
      t.kind = Tok::kString;
      t.text = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return t;
    }
    const char d = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    switch (c) {
      case '(': return Single(t, Tok::kLParen);
      case ')': return Single(t, Tok::kRParen);
      case ',': return Single(t, Tok::kComma);
      case ':': return Single(t, Tok::kColon);
      case '+': return Single(t, Tok::kPlus);
      case '*': return Single(t, Tok::kStar);
      case '/': return Single(t, Tok::kSlash);
      case '$': return Single(t, Tok::kDollar);
      case '#': return Single(t, Tok::kNe);
      case '-': return d == '>' ? Double(t, Tok::kArrow) : Single(t, Tok::kMinus);
      case '=': return d == '=' ? Double(t, Tok::kEqEq) : Single(t, Tok::kEq);
      case '!': return d == '=' ? Double(t, Tok::kNe) : Single(t, Tok::kNot);
      case '<':
        if (d == '=') return Double(t, Tok::kLe);
        if (d == '>') return Double(t, Tok::kNe);
        return Single(t, Tok::kLt);
      case '>': return d == '=' ? Double(t, Tok::kGe) : Single(t, Tok::kGt);
      default: return Single(t, Tok::kBad);
    }
  }

 private:
  Token Single(Token t, Tok kind) {
    t.kind = kind;
    t.text = text_.substr(pos_, 1);
    pos_ += 1;
    return t;
  }
  Token Double(Token t, Tok kind) {
    t.kind = kind;
    t.text = text_.substr(pos_, 2);
    pos_ += 2;
    return t;
  }

  // .AND. .OR. .NOT. .T. .F. .Y. .N. in any case.
  Tok DottedWord() {
    const size_t close = text_.find('.', pos_ + 1);
    if (close == std::string_view::npos || close - pos_ > 4) return Tok::kBad;
    const std::string_view word = text_.substr(pos_ + 1, close - pos_ - 1);
    Tok kind = Tok::kBad;
    if (NameIs(word, "AND")) kind = Tok::kAnd;
    else if (NameIs(word, "OR")) kind = Tok::kOr;
    else if (NameIs(word, "NOT")) kind = Tok::kNot;
    else if (NameIs(word, "T") || NameIs(word, "Y")) kind = Tok::kTrue;
    else if (NameIs(word, "F") || NameIs(word, "N")) kind = Tok::kFalse;
    if (kind != Tok::kBad) pos_ = close + 1;
    return kind;
  }

  Token Number(Token t) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.' && pos_ + 1 < text_.size() &&
        IsDigit(text_[pos_ + 1])) {
      const size_t point = pos_++;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
      t.decimals = static_cast<int>(pos_ - point - 1);
    }
    t.kind = Tok::kNumber;
    t.text = text_.substr(start, pos_ - start);
    // from_chars reads no leading "."; give it a zero in front.
    std::string digits(t.text.front() == '.' ? "0" : "");
    digits.append(t.text);
    std::from_chars(digits.data(), digits.data() + digits.size(), t.number);
    return t;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

using NodePtr = std::unique_ptr<Expr::Node>;

struct FunctionInfo {
  std::string_view name;
  ExprOp op;
  int minArgs;
  int maxArgs;
};

constexpr FunctionInfo kFunctions[] = {
    {"DTOS", ExprOp::kDtos, 1, 1},          {"STR", ExprOp::kStr, 1, 3},
    {"VAL", ExprOp::kVal, 1, 1},            {"SUBSTR", ExprOp::kSubStr, 2, 3},
    {"LEFT", ExprOp::kLeft, 2, 2},          {"RIGHT", ExprOp::kRight, 2, 2},
    {"UPPER", ExprOp::kUpper, 1, 1},        {"LOWER", ExprOp::kLower, 1, 1},
    {"ALLTRIM", ExprOp::kAllTrim, 1, 1},    {"TRIM", ExprOp::kRTrim, 1, 1},
    {"RTRIM", ExprOp::kRTrim, 1, 1},        {"LTRIM", ExprOp::kLTrim, 1, 1},
    {"PADL", ExprOp::kPadL, 2, 3},          {"PADR", ExprOp::kPadR, 2, 3},
    {"PADC", ExprOp::kPadC, 2, 3},          {"EMPTY", ExprOp::kEmpty, 1, 1},
    {"LEN", ExprOp::kLen, 1, 1},            {"AT", ExprOp::kAt, 2, 2},
    {"RAT", ExprOp::kRAt, 2, 2},            {"IIF", ExprOp::kIif, 3, 3},
    {"IF", ExprOp::kIif, 3, 3},             {"INT", ExprOp::kInt, 1, 1},
    {"ABS", ExprOp::kAbs, 1, 1},            {"ROUND", ExprOp::kRound, 2, 2},
    {"MOD", ExprOp::kMod, 2, 2},            {"YEAR", ExprOp::kYear, 1, 1},
    {"MONTH", ExprOp::kMonth, 1, 1},        {"DAY", ExprOp::kDay, 1, 1},
    {"DATE", ExprOp::kDate, 0, 0},          {"TIME", ExprOp::kTime, 0, 0},
    {"CTOD", ExprOp::kCtod, 1, 1},          {"DTOC", ExprOp::kDtoc, 1, 1},
    {"STOD", ExprOp::kStod, 1, 1},          {"STRTRAN", ExprOp::kStrTran, 2, 3},
    {"REPLICATE", ExprOp::kReplicate, 2, 2}, {"SPACE", ExprOp::kSpace, 1, 1},
    {"CHR", ExprOp::kChr, 1, 1},            {"ASC", ExprOp::kAsc, 1, 1},
    {"DELETED", ExprOp::kDeleted, 0, 0},    {"RECNO", ExprOp::kRecNo, 0, 0},
};

const FunctionInfo* FindFunction(std::string_view name) {
  for (const FunctionInfo& f : kFunctions) {
    if (NameIs(name, f.name)) return &f;
  }
  return nullptr;
}

char TypeOfField(char fieldType) {
  switch (fieldType) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': return 'N';
    case 'D': case 'T': return 'D';
    case 'L': return 'L';
    default: return 'C';
  }
}

char TypeOfValue(const Value& v) {
  if (std::holds_alternative<std::string>(v)) return 'C';
  if (std::holds_alternative<double>(v)) return 'N';
  if (std::holds_alternative<rt::Date>(v)) return 'D';
  if (std::holds_alternative<bool>(v)) return 'L';
  return 'U';
}

std::string TypeName(char t) {
  switch (t) {
    case 'C': return "character";
    case 'N': return "numeric";
    case 'D': return "date";
    case 'L': return "logical";
    default: return "nil";
  }
}

NodePtr MakeConst(Value v, int dec = 0) {
  auto n = std::make_unique<Expr::Node>();
  n->op = ExprOp::kConst;
  n->type = TypeOfValue(v);
  if (const std::string* s = std::get_if<std::string>(&v)) n->width = static_cast<int>(rt::Len(*s));
  n->dec = dec;
  n->constant = std::move(v);
  return n;
}

std::optional<long> ConstNumber(const Expr::Node& n) {
  if (n.op != ExprOp::kConst || n.type != 'N') return std::nullopt;
  const double d = std::get<double>(n.constant);
  if (!(d > -1e6 && d < 1e6)) return std::nullopt;
  return static_cast<long>(d);
}

bool IsFoldable(ExprOp op) {
  switch (op) {
    case ExprOp::kConst:
    case ExprOp::kField:
    case ExprOp::kLiveVar:
    case ExprOp::kDate:
    case ExprOp::kTime:
    case ExprOp::kDeleted:
    case ExprOp::kRecNo:
      return false;
    default:
      return true;
  }
}

// A node whose arguments are all constants becomes its value.
NodePtr FoldConstants(NodePtr n) {
  if (!IsFoldable(n->op)) return n;
  for (const NodePtr& k : n->kids) {
    if (k->op != ExprOp::kConst) return n;
  }
  NodePtr folded = MakeConst(expr_eval::Evaluate(*n, expr_eval::NoRecord()), n->dec);
  folded->width = n->width;
  return folded;
}

// Bounds on nesting, so that neither parsing nor evaluating (both
// recursive) can exhaust the stack on a hostile text.
constexpr int kMaxTreeDepth = 200;
constexpr int kMaxNesting = 100;

class Parser {
 public:
  Parser(std::string_view text, const RecordSource* fields, const Bindings* bindings)
      : lexer_(text), fields_(fields), bindings_(bindings) {
    Advance();
  }

  NodePtr ParseAll() {
    NodePtr n = ParseOr();
    if (n && tok_.kind != Tok::kEnd) return Fail("unexpected '" + std::string(TokenText()) + "'");
    return n;
  }

  const std::string& error() const { return error_; }
  bool live() const { return live_; }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  std::string_view TokenText() const {
    if (tok_.kind == Tok::kEnd) return "end of expression";
    return tok_.text;
  }

  NodePtr Fail(const std::string& message) { return FailAt(message, tok_.pos); }
  NodePtr FailAt(const std::string& message, size_t pos) {
    if (error_.empty()) error_ = message + " at " + std::to_string(pos + 1);
    return nullptr;
  }

  // Every composite node passes here: depth check, then constant folding.
  NodePtr Fold(NodePtr n) {
    for (const NodePtr& k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
    if (n->depth > kMaxTreeDepth) return Fail("expression too complex");
    return FoldConstants(std::move(n));
  }

  // Counts the parser's own recursion while in scope.
  class Nest {
   public:
    explicit Nest(Parser* p) : p_(p) { ++p_->nesting_; }
    ~Nest() { --p_->nesting_; }
    bool TooDeep() const { return p_->nesting_ > kMaxNesting; }

   private:
    Parser* p_;
  };

  NodePtr Make(ExprOp op, char type, NodePtr a, NodePtr b = nullptr) {
    auto n = std::make_unique<Expr::Node>();
    n->op = op;
    n->type = type;
    n->kids.push_back(std::move(a));
    if (b) n->kids.push_back(std::move(b));
    return n;
  }

  NodePtr ParseOr() {
    const Nest nest(this);
    if (nest.TooDeep()) return Fail("expression nested too deeply");
    NodePtr left = ParseAnd();
    while (left && tok_.kind == Tok::kOr) {
      const size_t pos = tok_.pos;
      Advance();
      NodePtr right = ParseAnd();
      if (!right) return nullptr;
      if (left->type != 'L' || right->type != 'L') return FailAt("type mismatch: .OR. needs logicals", pos);
      left = Fold(Make(ExprOp::kOr, 'L', std::move(left), std::move(right)));
    }
    return left;
  }

  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (left && tok_.kind == Tok::kAnd) {
      const size_t pos = tok_.pos;
      Advance();
      NodePtr right = ParseNot();
      if (!right) return nullptr;
      if (left->type != 'L' || right->type != 'L') return FailAt("type mismatch: .AND. needs logicals", pos);
      left = Fold(Make(ExprOp::kAnd, 'L', std::move(left), std::move(right)));
    }
    return left;
  }

  NodePtr ParseNot() {
    if (tok_.kind != Tok::kNot) return ParseComparison();
    const size_t pos = tok_.pos;
    Advance();
    const Nest nest(this);
    if (nest.TooDeep()) return Fail("expression nested too deeply");
    NodePtr operand = ParseNot();
    if (!operand) return nullptr;
    if (operand->type != 'L') return FailAt("type mismatch: .NOT. needs a logical", pos);
    return Fold(Make(ExprOp::kNot, 'L', std::move(operand)));
  }

  static std::optional<ExprOp> ComparisonOp(Tok t) {
    switch (t) {
      case Tok::kEq: return ExprOp::kEq;
      case Tok::kEqEq: return ExprOp::kEqExact;
      case Tok::kNe: return ExprOp::kNe;
      case Tok::kLt: return ExprOp::kLt;
      case Tok::kLe: return ExprOp::kLe;
      case Tok::kGt: return ExprOp::kGt;
      case Tok::kGe: return ExprOp::kGe;
      case Tok::kDollar: return ExprOp::kContains;
      default: return std::nullopt;
    }
  }

  NodePtr ParseComparison() {
    NodePtr left = ParseAdditive();
    while (left) {
      const std::optional<ExprOp> op = ComparisonOp(tok_.kind);
      if (!op) break;
      const size_t pos = tok_.pos;
      const std::string opText(tok_.text);
      Advance();
      NodePtr right = ParseAdditive();
      if (!right) return nullptr;
      if (left->type != right->type || (*op == ExprOp::kContains && left->type != 'C')) {
        return FailAt("type mismatch: " + TypeName(left->type) + " " + opText + " " +
                          TypeName(right->type),
                      pos);
      }
      left = Fold(Make(*op, 'L', std::move(left), std::move(right)));
    }
    return left;
  }

  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    while (left && (tok_.kind == Tok::kPlus || tok_.kind == Tok::kMinus)) {
      const bool plus = tok_.kind == Tok::kPlus;
      const size_t pos = tok_.pos;
      Advance();
      NodePtr right = ParseMultiplicative();
      if (!right) return nullptr;
      const char a = left->type, b = right->type;
      NodePtr n;
      if (a == 'N' && b == 'N') {
        const int dec = std::max(left->dec, right->dec);
        n = Make(plus ? ExprOp::kAdd : ExprOp::kSub, 'N', std::move(left), std::move(right));
        n->dec = dec;
      } else if (a == 'C' && b == 'C') {
        const int width = left->width + right->width;
        n = Make(plus ? ExprOp::kConcat : ExprOp::kConcatTrim, 'C', std::move(left), std::move(right));
        n->width = width;
      } else if (a == 'D' && b == 'N') {
        n = Make(plus ? ExprOp::kDateAdd : ExprOp::kDateSub, 'D', std::move(left), std::move(right));
      } else if (plus && a == 'N' && b == 'D') {
        n = Make(ExprOp::kDateAdd, 'D', std::move(right), std::move(left));
      } else if (!plus && a == 'D' && b == 'D') {
        n = Make(ExprOp::kDateDiff, 'N', std::move(left), std::move(right));
      } else {
        return FailAt("type mismatch: " + TypeName(a) + (plus ? " + " : " - ") + TypeName(b), pos);
      }
      left = Fold(std::move(n));
    }
    return left;
  }

  NodePtr ParseMultiplicative() {
    NodePtr left = ParseUnary();
    while (left && (tok_.kind == Tok::kStar || tok_.kind == Tok::kSlash)) {
      const bool times = tok_.kind == Tok::kStar;
      const size_t pos = tok_.pos;
      Advance();
      NodePtr right = ParseUnary();
      if (!right) return nullptr;
      if (left->type != 'N' || right->type != 'N') {
        return FailAt("type mismatch: " + TypeName(left->type) + (times ? " * " : " / ") +
                          TypeName(right->type),
                      pos);
      }
      const int dec = times ? left->dec + right->dec : std::max({left->dec, right->dec, 2});
      left = Make(times ? ExprOp::kMul : ExprOp::kDiv, 'N', std::move(left), std::move(right));
      left->dec = std::min(dec, 9);
      left = Fold(std::move(left));
    }
    return left;
  }

  NodePtr ParseUnary() {
    if (tok_.kind == Tok::kMinus || tok_.kind == Tok::kPlus) {
      const bool minus = tok_.kind == Tok::kMinus;
      const size_t pos = tok_.pos;
      Advance();
      const Nest nest(this);
      if (nest.TooDeep()) return Fail("expression nested too deeply");
      NodePtr operand = ParseUnary();
      if (!operand) return nullptr;
      if (operand->type != 'N') return FailAt("type mismatch: sign before a " + TypeName(operand->type), pos);
      if (!minus) return operand;
      const int dec = operand->dec;
      NodePtr n = Make(ExprOp::kNeg, 'N', std::move(operand));
      n->dec = dec;
      return Fold(std::move(n));
    }
    return ParsePrimary();
  }

  NodePtr ParsePrimary() {
    const Token t = tok_;
    switch (t.kind) {
      case Tok::kNumber:
        Advance();
        return MakeConst(t.number, t.decimals);
      case Tok::kString:
        Advance();
        return MakeConst(std::string(t.text));
      case Tok::kTrue:
        Advance();
        return MakeConst(true);
      case Tok::kFalse:
        Advance();
        return MakeConst(false);
      case Tok::kLParen: {
        Advance();
        NodePtr inner = ParseOr();
        if (!inner) return nullptr;
        if (tok_.kind != Tok::kRParen) return Fail("expected ')'");
        Advance();
        return inner;
      }
      case Tok::kIdent:
        return ParseName();
      case Tok::kBad:
        if (t.text == "unterminated string") return Fail("unterminated string");
        return Fail("unexpected character '" + std::string(t.text) + "'");
      case Tok::kEnd:
        return Fail("unexpected end of expression");
      default:
        return Fail("unexpected '" + std::string(t.text) + "'");
    }
  }

  NodePtr ParseName() {
    const Token name = tok_;
    Advance();
    if (tok_.kind == Tok::kLParen) return ParseCall(name);
    if (tok_.kind == Tok::kArrow) {
      if (!NameIs(name.text, "FIELD") && !NameIs(name.text, "_FIELD")) {
        return FailAt("unknown alias '" + std::string(name.text) + "'", name.pos);
      }
      Advance();
      if (tok_.kind != Tok::kIdent) return Fail("expected a field name");
      const Token field = tok_;
      Advance();
      NodePtr n = FieldNode(field.text);
      if (!n) return FailAt("unknown field '" + std::string(field.text) + "'", field.pos);
      return n;
    }
    if (tok_.kind == Tok::kColon) {
      // Member access: the binding receives "object:member" as written.
      std::string full(name.text);
      while (tok_.kind == Tok::kColon) {
        Advance();
        if (tok_.kind != Tok::kIdent) return Fail("expected a member name");
        full += ':';
        full.append(tok_.text);
        Advance();
      }
      return Variable(full, name.pos);
    }
    if (NodePtr n = FieldNode(name.text)) return n;
    if (NameIs(name.text, "TRUE")) return MakeConst(true);
    if (NameIs(name.text, "FALSE")) return MakeConst(false);
    return Variable(std::string(name.text), name.pos);
  }

  NodePtr FieldNode(std::string_view name) {
    if (!fields_) return nullptr;
    const int index = fields_->FieldIndex(name);
    if (index < 0) return nullptr;
    const FieldSpec& spec = fields_->Field(index);
    auto n = std::make_unique<Expr::Node>();
    n->op = ExprOp::kField;
    n->field = index;
    n->type = TypeOfField(spec.type);
    n->dec = spec.dec;
    // Str(field) prints at the field's width; binary numbers have no text
    // width of their own and print like any other number.
    const bool textNumber = spec.type == 'N' || spec.type == 'F';
    n->width = (n->type != 'N' || textNumber) ? spec.len : 10 + (spec.dec > 0 ? spec.dec + 1 : 0);
    return n;
  }

  NodePtr Variable(const std::string& name, size_t pos) {
    const std::optional<Value> v = bindings_ ? bindings_->Find(name) : std::nullopt;
    if (!v) return FailAt("unknown name '" + name + "'", pos);
    const char type = TypeOfValue(*v);
    if (type == 'U') return FailAt("variable '" + name + "' has no value", pos);
    if (bindings_->mode() == Bindings::Mode::kCapture) return MakeConst(*v);
    live_ = true;
    auto n = std::make_unique<Expr::Node>();
    n->op = ExprOp::kLiveVar;
    n->type = type;
    if (const std::string* s = std::get_if<std::string>(&*v)) n->width = static_cast<int>(rt::Len(*s));
    n->name = name;
    n->lookup = bindings_->lookup();
    return n;
  }

  NodePtr ParseCall(const Token& name) {
    const FunctionInfo* f = FindFunction(name.text);
    if (!f) return FailAt("unknown function '" + std::string(name.text) + "'", name.pos);
    Advance();  // (
    std::vector<NodePtr> args;
    if (tok_.kind != Tok::kRParen) {
      while (true) {
        NodePtr arg = ParseOr();
        if (!arg) return nullptr;
        args.push_back(std::move(arg));
        if (tok_.kind == Tok::kComma) {
          Advance();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::kRParen) return Fail("expected ')'");
    Advance();
    const int count = static_cast<int>(args.size());
    if (count < f->minArgs || count > f->maxArgs) {
      return FailAt("wrong number of arguments to " + std::string(f->name), name.pos);
    }
    auto n = std::make_unique<Expr::Node>();
    n->op = f->op;
    n->kids = std::move(args);
    if (!TypeCall(n.get())) {
      return FailAt("type mismatch in the arguments of " + std::string(f->name), name.pos);
    }
    return Fold(std::move(n));
  }

  // Sets the result type and static width of a call; false on an argument of
  // the wrong type.
  static bool TypeCall(Expr::Node* n) {
    const auto& k = n->kids;
    const auto is = [&k](size_t i, char t) { return i >= k.size() || k[i]->type == t; };
    const auto num = [&k](size_t i) { return i < k.size() ? ConstNumber(*k[i]) : std::nullopt; };
    const int w0 = k.empty() ? 0 : k[0]->width;
    switch (n->op) {
      case ExprOp::kDtos:
      case ExprOp::kDtoc:
        n->type = 'C';
        n->width = 8;
        return is(0, 'D');
      case ExprOp::kTime:
        n->type = 'C';
        n->width = 8;
        return true;
      case ExprOp::kStr: {
        n->type = 'C';
        if (!is(0, 'N') || !is(1, 'N') || !is(2, 'N')) return false;
        if (k.size() == 1) {
          // Str(field) prints with the field's own width and decimals.
          const int dec = k[0]->dec;
          n->dec = dec;
          n->width = k[0]->op == ExprOp::kField ? k[0]->width : 10 + (dec > 0 ? dec + 1 : 0);
        } else {
          n->width = static_cast<int>(std::max(0L, num(1).value_or(10)));
        }
        return true;
      }
      case ExprOp::kVal:
        n->type = 'N';
        return is(0, 'C');
      case ExprOp::kSubStr: {
        n->type = 'C';
        if (!is(0, 'C') || !is(1, 'N') || !is(2, 'N')) return false;
        long avail = w0;
        if (const std::optional<long> start = num(1)) {
          avail = *start < 0 ? std::min(-*start, static_cast<long>(w0))
                             : std::max(0L, w0 - std::max(*start, 1L) + 1);
        }
        if (const std::optional<long> count = num(2); count && *count >= 0) {
          avail = std::min(avail, *count);
        }
        n->width = static_cast<int>(avail);
        return true;
      }
      case ExprOp::kLeft:
      case ExprOp::kRight:
        n->type = 'C';
        n->width = static_cast<int>(std::clamp(num(1).value_or(w0), 0L, static_cast<long>(w0)));
        return is(0, 'C') && is(1, 'N');
      case ExprOp::kPadL:
      case ExprOp::kPadR:
      case ExprOp::kPadC:
        n->type = 'C';
        n->width = static_cast<int>(std::max(0L, num(1).value_or(w0)));
        return is(0, 'C') && is(1, 'N') && is(2, 'C');
      case ExprOp::kUpper:
      case ExprOp::kLower:
      case ExprOp::kAllTrim:
      case ExprOp::kRTrim:
      case ExprOp::kLTrim:
        n->type = 'C';
        n->width = w0;
        return is(0, 'C');
      case ExprOp::kStrTran:
        n->type = 'C';
        n->width = w0;
        return is(0, 'C') && is(1, 'C') && is(2, 'C');
      case ExprOp::kReplicate:
        n->type = 'C';
        n->width = static_cast<int>(std::max(0L, num(1).value_or(1)) * w0);
        return is(0, 'C') && is(1, 'N');
      case ExprOp::kSpace:
        n->type = 'C';
        n->width = static_cast<int>(std::max(0L, num(0).value_or(0)));
        return is(0, 'N');
      case ExprOp::kChr:
        n->type = 'C';
        n->width = 1;
        return is(0, 'N');
      case ExprOp::kEmpty:
        n->type = 'L';
        return true;
      case ExprOp::kLen:
      case ExprOp::kAsc:
        n->type = 'N';
        return is(0, 'C');
      case ExprOp::kAt:
      case ExprOp::kRAt:
        n->type = 'N';
        return is(0, 'C') && is(1, 'C');
      case ExprOp::kIif:
        if (!is(0, 'L') || k[1]->type != k[2]->type) return false;
        n->type = k[1]->type;
        n->width = std::max(k[1]->width, k[2]->width);
        n->dec = std::max(k[1]->dec, k[2]->dec);
        return true;
      case ExprOp::kInt:
        n->type = 'N';
        return is(0, 'N');
      case ExprOp::kAbs:
        n->type = 'N';
        n->dec = k[0]->dec;
        return is(0, 'N');
      case ExprOp::kRound:
        n->type = 'N';
        n->dec = static_cast<int>(std::clamp(num(1).value_or(0), 0L, 9L));
        return is(0, 'N') && is(1, 'N');
      case ExprOp::kMod:
        n->type = 'N';
        n->dec = std::max(k[0]->dec, k[1]->dec);
        return is(0, 'N') && is(1, 'N');
      case ExprOp::kYear:
      case ExprOp::kMonth:
      case ExprOp::kDay:
        n->type = 'N';
        return is(0, 'D');
      case ExprOp::kDate:
        n->type = 'D';
        return true;
      case ExprOp::kCtod:
      case ExprOp::kStod:
        n->type = 'D';
        return is(0, 'C');
      case ExprOp::kDeleted:
        n->type = 'L';
        return true;
      case ExprOp::kRecNo:
        n->type = 'N';
        return true;
      default:
        return false;
    }
  }

  Lexer lexer_;
  Token tok_;
  const RecordSource* fields_;
  const Bindings* bindings_;
  std::string error_;
  bool live_ = false;
  int nesting_ = 0;
};

}  // namespace expr_parse

std::unique_ptr<Expr::Node> ParseExpr(std::string_view text, const RecordSource* fields,
                                      const Bindings* bindings, std::string* error, bool* live) {
  expr_parse::Parser parser(text, fields, bindings);
  std::unique_ptr<Expr::Node> root = parser.ParseAll();
  if (!root) {
    if (error) *error = parser.error().empty() ? "invalid expression" : parser.error();
    return nullptr;
  }
  if (live) *live = parser.live();
  return root;
}

}  // namespace db
