// One order (tag) of a table cursor: where its entries live, how a record's
// key is computed, and the scope the cursor keeps on it.
//
// A scope is a key interval independent of the tag's direction, compared on
// the scope value's own length: a key is inside when its first len(top) bytes
// are >= top and its first len(bottom) bytes are <= bottom. An absent bound
// restricts nothing.
#ifndef ZUBO_PLATFORM_DB_ORDER_H_
#define ZUBO_PLATFORM_DB_ORDER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/expr.h"
#include "platform/db/field.h"

namespace db {

class CdxFile;

struct ScopeBound {
  Value value;                       // as the caller gave it; nil = none
  std::optional<std::string> bytes;  // the value as key bytes (unpadded for 'C')
};

class Order {
 public:
  Order(CdxFile* file, int tag, std::string name, Expr key, std::optional<Expr> forCond,
        bool descending, char keyType, int keyLen)
      : file_(file), tag_(tag), name_(std::move(name)), key_(std::move(key)),
        for_(std::move(forCond)), descending_(descending), keyType_(keyType), keyLen_(keyLen),
        joined_(keyType == 'C' ? key_.JoinedFields() : std::vector<int>()) {}

  CdxFile* file() const { return file_; }
  int tag() const { return tag_; }
  const std::string& name() const { return name_; }
  const Expr& keyExpr() const { return key_; }
  const std::optional<Expr>& forExpr() const { return for_; }
  bool descending() const { return descending_; }
  char keyType() const { return keyType_; }  // 'C', 'N', 'D' or 'L'
  int keyLen() const { return keyLen_; }

  // The key of the current record of `rec`.
  std::string KeyOf(const RecordSource& rec) const;
  // Whether the record belongs in the tag (its FOR condition holds).
  bool Includes(const RecordSource& rec) const { return !for_ || for_->EvalLogical(rec); }
  // The bytes a seek or scope value compares with (unpadded for 'C').
  std::string SeekBytes(const Value& v) const;

  // An empty text or nil clears the bound.
  void SetScope(int side, const Value& v);
  const ScopeBound& scope(int side) const { return side == 0 ? top_ : bottom_; }
  bool HasScope() const { return top_.bytes || bottom_.bytes; }
  bool InScope(std::string_view key) const;
  // Whether the key lies before the top bound / after the bottom bound.
  bool BeforeTop(std::string_view key) const;
  bool AfterBottom(std::string_view key) const;

 private:
  CdxFile* file_;
  int tag_;
  std::string name_;
  Expr key_;
  std::optional<Expr> for_;
  bool descending_;
  char keyType_;
  int keyLen_;
  // A key that only joins character fields: their bytes, when plain ASCII,
  // are the key as they stand (see KeyOf).
  std::vector<int> joined_;
  ScopeBound top_;
  ScopeBound bottom_;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_ORDER_H_
