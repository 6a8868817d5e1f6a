// Reading a bank's return flow (CBI records): the whole file is checked
// before anything is concluded from it. A line of a known record type whose
// numbers or dates are not digits makes the file malformed, and the fault
// lists every such line with its number and reason; otherwise the bank's
// totals and counts are compared with those of the receipts read.
//
// A file larger than the largest return flow accepted (kMaxReturnReceipts
// receipts) is refused before it is read; the others are read line by line,
// keeping only the receipts. After a flow's trailer (" EF") only another
// whole flow, checked on its own, counts: any other content refuses the
// file, blank lines and a final end-of-file byte aside.
//
// The firm and the bank a flow names are checked in its header (" IB"); a
// flow without a header is checked so in its trailer (" EF"), and a flow
// with both is refused when its trailer names another firm or bank than its
// header (a field the trailer leaves blank names nothing).
//
// Only a regular file is read: a device, a pipe or a folder is refused
// unread, as its size (or its end) is not known.
//
// Nothing of the system is changed by a reading: the command hands a file
// that passed every check to the recording of its outcome
// (return_outcome.h); outcomes can also be chosen by hand in the selection
// dialog.
#ifndef ZUBO_RIBA_RETURN_FLOW_H_
#define ZUBO_RIBA_RETURN_FLOW_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "riba/cbi.h"

namespace riba {

// The most receipts a return flow may hold, and the largest file that can
// hold them: seven records a receipt, and a header, totals and a trailer
// with room to spare, of 120 columns and a line end each.
constexpr int kMaxReturnReceipts = 50000;
constexpr uintmax_t kMaxReturnFlowBytes = (uintmax_t{kMaxReturnReceipts} * 7 + 8) * 122;

struct ReturnFlowReading {
  bool opened = false;          // false: the file could not be opened
  bool refusedOtherBank = false;  // the user stopped on a file of another bank
  std::string bankDescription;
  std::vector<Receipt> receipts;
  int lines = 0;
  double paid = 0;
  double reversed = 0;
  double charges = 0;
  std::string fault;            // empty when every check passed
  bool trailer = false;         // an " EF" record was read: the file is whole
  uintmax_t tooLarge = 0;       // the size of a file refused unread, 0 when read
  bool notAFile = false;        // not a regular file: refused unread
  // The file's own identity: a digest of its records (line ends and blank
  // lines aside), the same for a renamed file or a copy of it.
  std::string identity;
};

struct ReturnFlowContext {
  std::string abi;                 // ABI of the account the window shows
  std::string accountDescription;  // its description
  std::string sia;                 // the firm's SIA code
  // Asked when the file comes from another bank: true goes on.
  std::function<bool()> acceptOtherBank;
  // The description of a bank by its ABI code (empty when unknown).
  std::function<std::string(const std::string& abi)> bankByAbi;
};

ReturnFlowReading ReadReturnFlow(const std::string& path, const ReturnFlowContext& context);

// The same, from the file's bytes (tests and the reading above).
ReturnFlowReading ReadReturnFlowText(std::string_view text, const ReturnFlowContext& context);

enum class ReturnFlowEnd {
  kDone,            // nothing more to do
  kSelectByHand,    // no file chosen: the user selects the returned receipts (mode "E")
};

// The command of the received tab: choose the file, read it, tell the user
// the faults (offering the list of the receipts read) or hand a consistent
// file to `record` with its path; or offer the selection by hand when no
// file was chosen. `showList` draws the list and opens it for viewing.
ReturnFlowEnd ReadReturnFlowCommand(
    const ReturnFlowContext& context, const std::function<void(const ReturnFlowReading&)>& showList,
    const std::function<void(const ReturnFlowReading&, const std::string& path)>& record);

}  // namespace riba

#endif  // ZUBO_RIBA_RETURN_FLOW_H_
