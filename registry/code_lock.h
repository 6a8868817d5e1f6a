// CodeLock: the registry's lock around drawing a new code. Whoever holds it
// computes the next free code and appends the subject that takes it; nobody
// else draws a code meanwhile, in this process or on another workstation, so
// two new subjects never get the same code.
//
// Contract:
// - The lock is a byte of "anagrafi.tdz" far beyond its data and apart from
//   the record, file and structure locks of the table engine, taken through
//   a descriptor of its own (an open-file-description lock): holding it
//   blocks no reader or writer of the table, only other drawers.
// - Acquire retries every 500 ms up to the time-out (whole seconds, 0 means
//   5), as the record locks do; it shows no message.
// - The lock is released when the object ends or by Release.
#ifndef ZUBO_REGISTRY_CODE_LOCK_H_
#define ZUBO_REGISTRY_CODE_LOCK_H_

#include <string>

namespace registry {

class CodeLock {
 public:
  // `tablePath` is the data file of the registry ("…/anagrafi.tdz").
  explicit CodeLock(std::string tablePath);
  ~CodeLock();
  CodeLock(const CodeLock&) = delete;
  CodeLock& operator=(const CodeLock&) = delete;

  bool Acquire(unsigned timeoutSeconds = 0);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_CODE_LOCK_H_
