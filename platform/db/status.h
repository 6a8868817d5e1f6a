// The result of every table-engine operation: success, or a failure kind with
// a message for the log. No exception leaves the engine; callers test ok() or
// one of the Is*() predicates.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace db {

class Status {
 public:
  enum class Code {
    kOk = 0,
    kNotFound,         // missing file, record past the end, absent tag
    kCorrupt,          // a file whose bytes contradict its own structure
    kIOError,          // the operating system refused a read, write or open
    kLocked,           // a lock or an exclusive open held by another object
    kInvalidArgument,  // a caller's value that cannot be stored (overflow, wrong type)
    kNotSupported,     // a format variant or operation this engine does not handle
    kAlreadyExists,    // a create that would overwrite an existing file
    kStaleIndex,       // an index a writer died while updating: to be rebuilt
  };

  Status() = default;  // OK

  static Status OK() { return Status(); }
  static Status NotFound(std::string_view msg) { return Status(Code::kNotFound, msg); }
  static Status Corrupt(std::string_view msg) { return Status(Code::kCorrupt, msg); }
  static Status IOError(std::string_view msg) { return Status(Code::kIOError, msg); }
  static Status Locked(std::string_view msg) { return Status(Code::kLocked, msg); }
  static Status InvalidArgument(std::string_view msg) { return Status(Code::kInvalidArgument, msg); }
  static Status NotSupported(std::string_view msg) { return Status(Code::kNotSupported, msg); }
  static Status AlreadyExists(std::string_view msg) { return Status(Code::kAlreadyExists, msg); }
  static Status StaleIndex(std::string_view msg) { return Status(Code::kStaleIndex, msg); }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsCorrupt() const { return code_ == Code::kCorrupt; }
  bool IsIOError() const { return code_ == Code::kIOError; }
  bool IsLocked() const { return code_ == Code::kLocked; }
  bool IsInvalidArgument() const { return code_ == Code::kInvalidArgument; }
  bool IsNotSupported() const { return code_ == Code::kNotSupported; }
  bool IsAlreadyExists() const { return code_ == Code::kAlreadyExists; }
  bool IsStaleIndex() const { return code_ == Code::kStaleIndex; }

  Code code() const { return code_; }
  const std::string& message() const { return msg_; }

  // "OK", or the kind followed by the message: "Corrupt: bad header length".
  std::string ToString() const {
    const char* kind = "OK";
    switch (code_) {
      case Code::kOk: return "OK";
      case Code::kNotFound: kind = "Not found"; break;
      case Code::kCorrupt: kind = "Corrupt"; break;
      case Code::kIOError: kind = "IO error"; break;
      case Code::kLocked: kind = "Locked"; break;
      case Code::kInvalidArgument: kind = "Invalid argument"; break;
      case Code::kNotSupported: kind = "Not supported"; break;
      case Code::kAlreadyExists: kind = "Already exists"; break;
      case Code::kStaleIndex: kind = "Stale index"; break;
    }
    return msg_.empty() ? std::string(kind) : std::string(kind) + ": " + msg_;
  }

 private:
  Status(Code code, std::string_view msg) : code_(code), msg_(msg) {}
  Code code_ = Code::kOk;
  std::string msg_;
};

}  // namespace db
