// The compiled form of an expression: a statically typed tree whose field
// references are positions and whose constant parts are already folded.
// Built by expr_parse.cpp, walked by expr_eval.cpp; not for use outside the
// expression compiler.
#ifndef ZUBO_PLATFORM_DB_EXPR_NODE_H_
#define ZUBO_PLATFORM_DB_EXPR_NODE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/expr.h"
#include "platform/db/field.h"

namespace db {

enum class ExprOp : uint8_t {
  // leaves
  kConst,    // `constant` holds the value
  kField,    // `field` is the position in the record source
  kLiveVar,  // `name` looked up through `lookup` at each evaluation
  // arithmetic and text operators
  kNeg,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kConcat,      // C + C
  kConcatTrim,  // C - C: left's trailing blanks moved to the end
  kDateAdd,     // kids: date, number (N + D is normalised to this order)
  kDateSub,     // date - number
  kDateDiff,    // date - date, in days
  // comparisons (operand type = kids[0]->type) and logic
  kEq,
  kEqExact,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kContains,  // a $ b
  kAnd,
  kOr,
  kNot,
  // functions
  kDtos,
  kStr,  // one kid: the width/decimals are in the node; else len (and dec) kids
  kVal,
  kSubStr,
  kLeft,
  kRight,
  kUpper,
  kLower,
  kAllTrim,
  kRTrim,
  kLTrim,
  kPadL,
  kPadR,
  kPadC,
  kEmpty,
  kLen,
  kAt,
  kRAt,
  kIif,
  kInt,
  kAbs,
  kRound,
  kMod,
  kYear,
  kMonth,
  kDay,
  kDate,
  kTime,
  kCtod,
  kDtoc,
  kStod,
  kStrTran,
  kReplicate,
  kSpace,
  kChr,
  kAsc,
  kDeleted,
  kRecNo,
};

struct Expr::Node {
  ExprOp op = ExprOp::kConst;
  char type = 'C';  // result type: 'C', 'N', 'D' or 'L'
  int width = 0;    // 'C': the static width (see Expr::ResultWidth)
  int dec = 0;      // 'N': decimals known at compile time (Str's default form)
  int field = -1;   // kField
  Value constant;   // kConst, always of the kind `type` names
  std::string name;         // kLiveVar, as written
  Bindings::Lookup lookup;  // kLiveVar
  std::vector<std::unique_ptr<Node>> kids;
  int depth = 1;  // levels of the subtree; bounded at compile time
};

// Evaluation by result type; each expects a node of that type.
namespace expr_eval {

void AppendText(const Expr::Node& n, const RecordSource& rec, std::string* out);
double Number(const Expr::Node& n, const RecordSource& rec);
rt::Date DateOf(const Expr::Node& n, const RecordSource& rec);
bool Logical(const Expr::Node& n, const RecordSource& rec);
Value Evaluate(const Expr::Node& n, const RecordSource& rec);

// A record source without fields, for folding constants.
const RecordSource& NoRecord();

}  // namespace expr_eval

// Builds the tree; nullptr with *error set on failure.
std::unique_ptr<Expr::Node> ParseExpr(std::string_view text, const RecordSource* fields,
                                      const Bindings* bindings, std::string* error,
                                      bool* live);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_EXPR_NODE_H_
