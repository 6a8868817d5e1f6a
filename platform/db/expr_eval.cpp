// Evaluation of a compiled expression tree. The tree is statically typed, so
// every node is evaluated by the function of its result type and no Value is
// built on the way; text is appended into one buffer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/db/expr_node.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace db {
namespace expr_eval {

namespace {

class EmptyRecord : public RecordSource {
 public:
  int FieldIndex(std::string_view) const override { return -1; }
  const FieldSpec& Field(int) const override { return spec_; }
  Value FieldValue(int) const override { return {}; }

 private:
  FieldSpec spec_;
};

bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The text of a node without copying when it is a constant or a field.
// `holder` keeps a field's value alive for the returned view.
std::string_view TextRef(const Expr::Node& n, const RecordSource& rec, std::string* scratch,
                         Value* holder) {
  if (n.op == ExprOp::kConst) return std::get<std::string>(n.constant);
  if (n.op == ExprOp::kField) {
    *holder = rec.FieldValue(n.field);
    if (const std::string* s = std::get_if<std::string>(holder)) return *s;
    scratch->assign(static_cast<size_t>(n.width), ' ');
    return *scratch;
  }
  scratch->clear();
  AppendText(n, rec, scratch);
  return *scratch;
}

// Order of two texts as index keys order them: Windows-1252 bytes, unsigned.
// As with `=`, only as many bytes as the right side holds count; a shorter
// left side is compared as if padded with blanks.
int CompareText(std::string_view a, std::string_view b) {
  std::string ca, cb;
  if (!IsAscii(a) || !IsAscii(b)) {
    ca = rt::Utf8ToCp1252(a);
    cb = rt::Utf8ToCp1252(b);
    a = ca;
    b = cb;
  }
  const size_t common = std::min(a.size(), b.size());
  const int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
  if (c != 0) return c;
  for (size_t i = common; i < b.size(); ++i) {  // left ran out: it counts as blanks
    const unsigned char rb = static_cast<unsigned char>(b[i]);
    if (rb != ' ') return ' ' < rb ? -1 : 1;
  }
  return 0;
}

bool NumbersEqual(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
}

int CompareNumbers(double a, double b) {
  if (NumbersEqual(a, b)) return 0;
  return a < b ? -1 : 1;
}

// -1/0/1 for the ordered comparisons, by operand type.
int Compare(const Expr::Node& l, const Expr::Node& r, const RecordSource& rec) {
  switch (l.type) {
    case 'C': {
      std::string sa, sb;
      Value ha, hb;
      return CompareText(TextRef(l, rec, &sa, &ha), TextRef(r, rec, &sb, &hb));
    }
    case 'N':
      return CompareNumbers(Number(l, rec), Number(r, rec));
    case 'D': {
      const long a = DateOf(l, rec).JulianDay(), b = DateOf(r, rec).JulianDay();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default:
      return static_cast<int>(Logical(l, rec)) - static_cast<int>(Logical(r, rec));
  }
}

// `=` (inexact for text) and `==`.
bool Equal(const Expr::Node& l, const Expr::Node& r, const RecordSource& rec, bool exact) {
  if (l.type == 'C') {
    std::string sa, sb;
    Value ha, hb;
    const std::string_view a = TextRef(l, rec, &sa, &ha);
    const std::string_view b = TextRef(r, rec, &sb, &hb);
    return exact ? a == b : rt::EqualInexact(a, b);
  }
  return Compare(l, r, rec) == 0;
}

bool IsBlankText(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

long ToLong(double d) {
  if (!(d > -2e9)) return -2000000000L;
  if (!(d < 2e9)) return 2000000000L;
  return static_cast<long>(d);
}

std::string TextOf(const Expr::Node& n, const RecordSource& rec) {
  std::string s;
  AppendText(n, rec, &s);
  return s;
}

// Str() as rt::Str formats it. Whole numbers without decimals, the usual
// numeric part of a key, are written here directly: no rounding can apply,
// and this is the hot path of index keys.
void AppendStr(double v, int len, int dec, std::string* out) {
  if (dec == 0 && len > 0 && std::fabs(v) < 1e15 && v == std::trunc(v)) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
    const size_t n = static_cast<size_t>(r.ptr - digits);
    if (n > static_cast<size_t>(len)) {
      out->append(static_cast<size_t>(len), '*');
    } else {
      out->append(static_cast<size_t>(len) - n, ' ');
      out->append(digits, n);
    }
    return;
  }
  out->append(rt::Str(v, len, dec));
}

long LongArg(const Expr::Node& n, size_t i, const RecordSource& rec, long fallback) {
  return i < n.kids.size() ? ToLong(Number(*n.kids[i], rec)) : fallback;
}

std::string FillArg(const Expr::Node& n, const RecordSource& rec) {
  return n.kids.size() > 2 ? TextOf(*n.kids[2], rec) : std::string(" ");
}

}  // namespace

const RecordSource& NoRecord() {
  static const EmptyRecord empty;
  return empty;
}

void AppendText(const Expr::Node& n, const RecordSource& rec, std::string* out) {
  const auto kid = [&n](size_t i) -> const Expr::Node& { return *n.kids[i]; };
  std::string scratch;  // for TextRef: the argument text without a copy when it can
  Value holder;
  switch (n.op) {
    case ExprOp::kConst:
      out->append(std::get<std::string>(n.constant));
      return;
    case ExprOp::kField: {
      if (rec.AppendFieldText(n.field, out)) return;
      const Value v = rec.FieldValue(n.field);
      if (const std::string* s = std::get_if<std::string>(&v)) {
        out->append(*s);
      } else {
        out->append(static_cast<size_t>(n.width), ' ');
      }
      return;
    }
    case ExprOp::kLiveVar: {
      const std::optional<Value> v = n.lookup ? n.lookup(n.name) : std::nullopt;
      if (v) {
        if (const std::string* s = std::get_if<std::string>(&*v)) out->append(*s);
      }
      return;
    }
    case ExprOp::kConcat:
      AppendText(kid(0), rec, out);
      AppendText(kid(1), rec, out);
      return;
    case ExprOp::kConcatTrim: {
      const size_t start = out->size();
      AppendText(kid(0), rec, out);
      const size_t end = out->find_last_not_of(' ');
      const size_t keep = (end == std::string::npos || end < start) ? start : end + 1;
      const size_t blanks = out->size() - keep;
      out->resize(keep);
      AppendText(kid(1), rec, out);
      out->append(blanks, ' ');
      return;
    }
    case ExprOp::kDtos:
      out->append(rt::DTOS(DateOf(kid(0), rec)));
      return;
    case ExprOp::kDtoc:
      out->append(rt::DTOC(DateOf(kid(0), rec)));
      return;
    case ExprOp::kTime:
      out->append(rt::TimeNow());
      return;
    case ExprOp::kStr: {
      const double v = Number(kid(0), rec);
      if (n.kids.size() == 1) {
        AppendStr(v, n.width, n.dec, out);
      } else {
        const int len = static_cast<int>(std::clamp(LongArg(n, 1, rec, 10), -1L, 1000L));
        const int dec = static_cast<int>(std::clamp(LongArg(n, 2, rec, 0), 0L, 100L));
        AppendStr(v, len, dec, out);
      }
      return;
    }
    case ExprOp::kSubStr:
      out->append(rt::SubStr(TextRef(kid(0), rec, &scratch, &holder), LongArg(n, 1, rec, 1),
                             LongArg(n, 2, rec, -1)));
      return;
    case ExprOp::kLeft:
      out->append(rt::Left(TextRef(kid(0), rec, &scratch, &holder), LongArg(n, 1, rec, 0)));
      return;
    case ExprOp::kRight:
      out->append(rt::Right(TextRef(kid(0), rec, &scratch, &holder), LongArg(n, 1, rec, 0)));
      return;
    case ExprOp::kPadL:
      out->append(rt::PadL(TextOf(kid(0), rec), LongArg(n, 1, rec, 0), FillArg(n, rec)));
      return;
    case ExprOp::kPadR:
      out->append(rt::PadR(TextOf(kid(0), rec), LongArg(n, 1, rec, 0), FillArg(n, rec)));
      return;
    case ExprOp::kPadC:
      out->append(rt::PadC(TextOf(kid(0), rec), LongArg(n, 1, rec, 0), FillArg(n, rec)));
      return;
    case ExprOp::kUpper:
      out->append(rt::Upper(TextRef(kid(0), rec, &scratch, &holder)));
      return;
    case ExprOp::kLower:
      out->append(rt::Lower(TextOf(kid(0), rec)));
      return;
    case ExprOp::kAllTrim:
      out->append(rt::AllTrim(TextRef(kid(0), rec, &scratch, &holder)));
      return;
    case ExprOp::kRTrim:
      out->append(rt::RTrim(TextRef(kid(0), rec, &scratch, &holder)));
      return;
    case ExprOp::kLTrim:
      out->append(rt::LTrim(TextOf(kid(0), rec)));
      return;
    case ExprOp::kIif:
      AppendText(Logical(kid(0), rec) ? kid(1) : kid(2), rec, out);
      return;
    case ExprOp::kStrTran:
      out->append(rt::StrTran(TextOf(kid(0), rec), TextOf(kid(1), rec),
                              n.kids.size() > 2 ? TextOf(kid(2), rec) : std::string()));
      return;
    case ExprOp::kReplicate:
      out->append(rt::Replicate(TextOf(kid(0), rec), std::min(LongArg(n, 1, rec, 0), 65535L)));
      return;
    case ExprOp::kSpace:
      out->append(rt::Space(std::min(LongArg(n, 0, rec, 0), 65535L)));
      return;
    case ExprOp::kChr:
      out->append(rt::Chr(static_cast<int>(LongArg(n, 0, rec, 0))));
      return;
    default:
      return;
  }
}

double Number(const Expr::Node& n, const RecordSource& rec) {
  const auto kid = [&n](size_t i) -> const Expr::Node& { return *n.kids[i]; };
  switch (n.op) {
    case ExprOp::kConst:
      return std::get<double>(n.constant);
    case ExprOp::kField: {
      const Value v = rec.FieldValue(n.field);
      const double* d = std::get_if<double>(&v);
      return d ? *d : 0.0;
    }
    case ExprOp::kLiveVar: {
      const std::optional<Value> v = n.lookup ? n.lookup(n.name) : std::nullopt;
      const double* d = v ? std::get_if<double>(&*v) : nullptr;
      return d ? *d : 0.0;
    }
    case ExprOp::kNeg:
      return -Number(kid(0), rec);
    case ExprOp::kAdd:
      return Number(kid(0), rec) + Number(kid(1), rec);
    case ExprOp::kSub:
      return Number(kid(0), rec) - Number(kid(1), rec);
    case ExprOp::kMul:
      return Number(kid(0), rec) * Number(kid(1), rec);
    case ExprOp::kDiv: {
      const double d = Number(kid(1), rec);
      return d == 0.0 ? 0.0 : Number(kid(0), rec) / d;
    }
    case ExprOp::kDateDiff:
      return static_cast<double>(DateOf(kid(0), rec) - DateOf(kid(1), rec));
    case ExprOp::kVal: {
      std::string scratch;
      Value holder;
      return rt::Val(TextRef(kid(0), rec, &scratch, &holder));
    }
    case ExprOp::kLen: {
      std::string scratch;
      Value holder;
      return static_cast<double>(rt::Len(TextRef(kid(0), rec, &scratch, &holder)));
    }
    case ExprOp::kAt:
      return static_cast<double>(rt::At(TextOf(kid(0), rec), TextOf(kid(1), rec)));
    case ExprOp::kRAt:
      return static_cast<double>(rt::RAt(TextOf(kid(0), rec), TextOf(kid(1), rec)));
    case ExprOp::kIif:
      return Number(Logical(kid(0), rec) ? kid(1) : kid(2), rec);
    case ExprOp::kInt:
      return rt::Int(Number(kid(0), rec));
    case ExprOp::kAbs:
      return std::fabs(Number(kid(0), rec));
    case ExprOp::kRound:
      return rt::Round(Number(kid(0), rec),
                       static_cast<int>(std::clamp(LongArg(n, 1, rec, 0), -20L, 20L)));
    case ExprOp::kMod:
      return rt::Mod(Number(kid(0), rec), Number(kid(1), rec));
    case ExprOp::kYear:
      return DateOf(kid(0), rec).Year();
    case ExprOp::kMonth:
      return DateOf(kid(0), rec).Month();
    case ExprOp::kDay:
      return DateOf(kid(0), rec).Day();
    case ExprOp::kAsc:
      return rt::Asc(TextOf(kid(0), rec));
    case ExprOp::kRecNo: {
      const auto* state = dynamic_cast<const DeletedSource*>(&rec);
      return state ? static_cast<double>(state->RecNo()) : 0.0;
    }
    default:
      return 0.0;
  }
}

rt::Date DateOf(const Expr::Node& n, const RecordSource& rec) {
  const auto kid = [&n](size_t i) -> const Expr::Node& { return *n.kids[i]; };
  switch (n.op) {
    case ExprOp::kConst:
      return std::get<rt::Date>(n.constant);
    case ExprOp::kField: {
      const Value v = rec.FieldValue(n.field);
      const rt::Date* d = std::get_if<rt::Date>(&v);
      return d ? *d : rt::Date();
    }
    case ExprOp::kLiveVar: {
      const std::optional<Value> v = n.lookup ? n.lookup(n.name) : std::nullopt;
      const rt::Date* d = v ? std::get_if<rt::Date>(&*v) : nullptr;
      return d ? *d : rt::Date();
    }
    case ExprOp::kDateAdd:
      return DateOf(kid(0), rec) + ToLong(Number(kid(1), rec));
    case ExprOp::kDateSub:
      return DateOf(kid(0), rec) - ToLong(Number(kid(1), rec));
    case ExprOp::kIif:
      return DateOf(Logical(kid(0), rec) ? kid(1) : kid(2), rec);
    case ExprOp::kDate:
      return rt::Date::Today();
    case ExprOp::kCtod:
      return rt::CTOD(TextOf(kid(0), rec));
    case ExprOp::kStod:
      return rt::STOD(TextOf(kid(0), rec));
    default:
      return rt::Date();
  }
}

bool Logical(const Expr::Node& n, const RecordSource& rec) {
  const auto kid = [&n](size_t i) -> const Expr::Node& { return *n.kids[i]; };
  switch (n.op) {
    case ExprOp::kConst:
      return std::get<bool>(n.constant);
    case ExprOp::kField: {
      const Value v = rec.FieldValue(n.field);
      const bool* b = std::get_if<bool>(&v);
      return b && *b;
    }
    case ExprOp::kLiveVar: {
      const std::optional<Value> v = n.lookup ? n.lookup(n.name) : std::nullopt;
      const bool* b = v ? std::get_if<bool>(&*v) : nullptr;
      return b && *b;
    }
    case ExprOp::kEq:
      return Equal(kid(0), kid(1), rec, false);
    case ExprOp::kEqExact:
      return Equal(kid(0), kid(1), rec, true);
    case ExprOp::kNe:
      return !Equal(kid(0), kid(1), rec, false);
    case ExprOp::kLt:
      return Compare(kid(0), kid(1), rec) < 0;
    case ExprOp::kLe:
      return Compare(kid(0), kid(1), rec) <= 0;
    case ExprOp::kGt:
      return Compare(kid(0), kid(1), rec) > 0;
    case ExprOp::kGe:
      return Compare(kid(0), kid(1), rec) >= 0;
    case ExprOp::kContains: {
      std::string sa, sb;
      Value ha, hb;
      const std::string_view needle = TextRef(kid(0), rec, &sa, &ha);
      const std::string_view hay = TextRef(kid(1), rec, &sb, &hb);
      return !needle.empty() && hay.find(needle) != std::string_view::npos;
    }
    case ExprOp::kAnd:
      return Logical(kid(0), rec) && Logical(kid(1), rec);
    case ExprOp::kOr:
      return Logical(kid(0), rec) || Logical(kid(1), rec);
    case ExprOp::kNot:
      return !Logical(kid(0), rec);
    case ExprOp::kIif:
      return Logical(Logical(kid(0), rec) ? kid(1) : kid(2), rec);
    case ExprOp::kEmpty: {
      const Expr::Node& x = kid(0);
      switch (x.type) {
        case 'C': {
          std::string scratch;
          Value holder;
          return IsBlankText(TextRef(x, rec, &scratch, &holder));
        }
        case 'N':
          return Number(x, rec) == 0.0;
        case 'D':
          return DateOf(x, rec).IsEmpty();
        default:
          return !Logical(x, rec);
      }
    }
    case ExprOp::kDeleted: {
      const auto* state = dynamic_cast<const DeletedSource*>(&rec);
      return state && state->Deleted();
    }
    default:
      return false;
  }
}

Value Evaluate(const Expr::Node& n, const RecordSource& rec) {
  switch (n.type) {
    case 'C': {
      std::string s;
      AppendText(n, rec, &s);
      return s;
    }
    case 'N':
      return Number(n, rec);
    case 'D':
      return DateOf(n, rec);
    default:
      return Logical(n, rec);
  }
}

}  // namespace expr_eval
}  // namespace db
