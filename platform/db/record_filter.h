// A filter of a table cursor: a predicate over the current record and the
// text that shows it. Immutable and shared, so that a saved cursor state puts
// back exactly the filter object that was in force (with the values of
// program variables captured when it was set), not a recompiled text.
#ifndef ZUBO_PLATFORM_DB_RECORD_FILTER_H_
#define ZUBO_PLATFORM_DB_RECORD_FILTER_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace db {

class DbServer;

class RecordFilter {
 public:
  using Predicate = std::function<bool(const DbServer&)>;

  RecordFilter(Predicate predicate, std::string text)
      : predicate_(std::move(predicate)), text_(std::move(text)) {}

  bool Accepts(const DbServer& table) const { return !predicate_ || predicate_(table); }
  const std::string& Text() const { return text_; }

 private:
  Predicate predicate_;
  std::string text_;
};

using FilterPtr = std::shared_ptr<const RecordFilter>;

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_RECORD_FILTER_H_
