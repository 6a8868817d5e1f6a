// The xBase expression language of index keys, FOR conditions, filters,
// relations and scopes: compiled once into an immutable tree whose field
// references are resolved to positions, then evaluated per record without any
// parsing.
//
// Language: identifiers and function names are matched without regard to
// case; blanks between tokens are free. Operators, by falling precedence:
//   unary - and +                 numbers
//   * /                           numbers (x / 0 gives 0, never a trap)
//   + -                           numbers; text + text joins untrimmed; date + n,
//                                 n + date, date - n give a date; date - date days
//   $                             "a $ b": text a occurs in text b
//   = == != <> # < <= > >=        text, numbers, dates, logicals (same type both sides)
//   .NOT. and prefix !
//   .AND.
//   .OR.
// Text `=` is xBase's inexact comparison (the left side begins with the right
// side, an empty right side matches everything); `==` is exact; `!=`, `<>`
// and `#` are the negation of `=`. `<`, `<=`, `>`, `>=` on text compare the
// Windows-1252 bytes as unsigned (the order of character index keys) and, like
// `=`, only as far as the right side goes: "abc" > "ab" is false, "abc" >= "ab"
// true; a shorter left side counts as padded with blanks. `$` is false for an
// empty left side. Numbers compare equal when they differ by no more than
// rounding noise (0.1 + 0.2 = 0.3).
// Literals: 'text' and "text", numbers (12, 1.5, .5), .T. .F. .Y. .N., true,
// false. "FIELD->NAME" is the same as NAME.
// A name that is not a field is looked up in the Bindings given to Compile:
// bare variables (cNomeSel) and member access (oDialog:dFromData, passed to
// the binding as written, colon included). A name neither a field nor bound
// is a compile error.
// Functions: DTOS STR VAL SUBSTR LEFT RIGHT UPPER LOWER ALLTRIM TRIM RTRIM
// LTRIM PADL PADR PADC EMPTY LEN AT RAT IIF (also IF) INT ABS ROUND MOD YEAR
// MONTH DAY DATE TIME CTOD DTOC STOD STRTRAN REPLICATE SPACE CHR ASC DELETED
// RECNO. A part that depends on neither a field, a live variable, DATE(),
// TIME(), DELETED() nor RECNO() is computed once at compile time. Texts nested
// or chained beyond a fixed depth are refused ("expression too complex").
// Every function and operator is type-checked at compile time: a type
// mismatch ("A" + 1) is a compile error, not a run-time failure.
//
// Thread safety: a compiled Expr is immutable and cheap to copy (it shares
// its tree); several threads may evaluate one Expr at once, each on its own
// record source, provided live bindings (below) are thread-safe themselves.
#ifndef ZUBO_PLATFORM_DB_EXPR_H_
#define ZUBO_PLATFORM_DB_EXPR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/field.h"

namespace db {

// Optional extension of a RecordSource: a cursor that also implements this
// interface lets DELETED() and RECNO() see the record's deletion mark and
// number. Against a source without it DELETED() is false and RECNO() 0.
class DeletedSource {
 public:
  virtual ~DeletedSource() = default;
  virtual bool Deleted() const = 0;
  virtual uint32_t RecNo() const = 0;  // 1-based; 0 when not on a record
};

// Values of the program variables an expression names (cNomeSel,
// oDialog:dFromData). The lookup receives the name as written in the
// expression (member access with its colon) and should match it without
// regard to case; nullopt means "no such variable" (a compile error).
//
// Two ways of binding:
// - kCapture (the usual rule for filters): each variable is looked up once,
//   at compile time, and its value becomes a constant of the compiled tree.
//   The Expr then needs neither the lookup nor the variable any more, so it
//   can be saved and restored exactly (a filter object = {text, compiled
//   predicate with the values captured}).
// - kLive: the value is looked up at every evaluation (the lookup is copied
//   into the tree and must stay valid as long as the Expr lives). The type of
//   a variable is fixed by its value at compile time; a later value of
//   another type, or none, evaluates as the empty value of the fixed type.
class Bindings {
 public:
  using Lookup = std::function<std::optional<Value>(std::string_view name)>;
  enum class Mode { kCapture, kLive };

  explicit Bindings(Lookup lookup, Mode mode = Mode::kCapture)
      : lookup_(std::move(lookup)), mode_(mode) {}

  // Fixed name/value pairs (names matched without regard to case), captured.
  static Bindings Values(std::vector<std::pair<std::string, Value>> values);

  std::optional<Value> Find(std::string_view name) const {
    return lookup_ ? lookup_(name) : std::nullopt;
  }
  const Lookup& lookup() const { return lookup_; }
  Mode mode() const { return mode_; }

 private:
  Lookup lookup_;
  Mode mode_;
};

class Expr {
 public:
  // Compiles `text`. Field names are resolved through `fields` (its
  // FieldIndex/Field; may be null when the expression names no field), other
  // names through `bindings` (may be null). On failure returns nullopt and,
  // when `error` is given, a message naming the problem and its position
  // ("unknown name 'FOO' at 5", "expected ')' at 12", "type mismatch: C + N").
  // Never throws.
  static std::optional<Expr> Compile(std::string_view text, const RecordSource* fields,
                                     const Bindings* bindings, std::string* error);

  // Evaluates on the current record of `rec`, which must have the field
  // layout that Compile saw (same positions; the table the expression was
  // compiled for). A field value of an unexpected kind reads as the empty
  // value of the field's type. The result always has the kind ResultType()
  // says.
  Value Eval(const RecordSource& rec) const;

  // For a character expression: its text (what Eval gives) appended to *out,
  // without a Value around it; nothing for other expressions.
  void AppendText(const RecordSource& rec, std::string* out) const;

  // The character fields whose texts the expression joins, when it is
  // nothing else ("A+B+C", a field alone); empty otherwise.
  std::vector<int> JoinedFields() const;

  // For FOR conditions and filters: the value when logical, false otherwise.
  bool EvalLogical(const RecordSource& rec) const;

  // 'C', 'N', 'D' or 'L'.
  char ResultType() const;

  // The width of the result as an index key needs it. For 'C': the width a
  // value of the expression takes, computed from the stored field widths
  // (A + B sums widths; SubStr/Left/Right/PadL/PadR/Replicate/Space with
  // constant counts; Str(n, len, dec) is len, Str(field) the field's width,
  // Str(n) 10; DTOS 8; DTOC 8; Upper/Lower keep the width; Trim functions
  // keep their argument's width as an upper bound; IIF the wider branch);
  // a literal its length. For 'N' and 'D': 8 (the key bytes); for 'L': 1.
  int ResultWidth() const;

  // The source text as given to Compile.
  const std::string& Text() const;

  // True when the expression reads a variable at each evaluation (kLive).
  bool HasLiveBindings() const;

  struct Node;  // the compiled tree (expr_node.h); opaque to callers

 private:
  explicit Expr(std::shared_ptr<const Node> root, std::string text, bool live);

  std::shared_ptr<const Node> root_;
  std::shared_ptr<const std::string> text_;
  bool live_ = false;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_EXPR_H_
