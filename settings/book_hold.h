// The hold that keeps a legal book's span whole while its definitive print
// runs. A definitive print holds its book (the journal book "G", the VAT
// registers "V", "A", "E", "P") from after its questions, reading its
// progress again, to recording it; every save of an entry into the books holds, around its
// printed-day check and its writes, the books its entry is printed in (the
// journal book and the VAT register of its kind). The two exclude each other
// on every workstation: a save waits for a print of its books, a print for
// the saves under way, each a bounded time, then refused in words naming
// the other. A save that waits shows the clerk what it waits for, through
// the wait installed (SetBookHoldWait), and the clerk may stop waiting: the
// save is then refused as at the end of the wait.
//
// The holds are open-file-description locks on bytes of the year's PARAC
// data file, far beyond those the table engine locks, so a process that
// ends, killed or not, lets its holds go with it. A year folder without
// PARAC has no print to wait for: its holds are granted at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

class BookHold {
 public:
  // A definitive print of book `reg` of the year folder `folder` ("" the
  // working year's): exclusive.
  static BookHold ForPrint(std::string_view reg, std::string_view folder = {});
  // A save of an entry of register kind `type` (TIPOCAU) into the books of
  // `folder`: shared with the other saves.
  static BookHold ForSave(std::string_view type, std::string_view folder);

  BookHold(BookHold&& other) noexcept;
  BookHold& operator=(BookHold&& other) noexcept;
  BookHold(const BookHold&) = delete;
  BookHold& operator=(const BookHold&) = delete;
  ~BookHold();

  bool Held() const { return held_; }
  // Why the hold was not granted, in the clerk's words ("" when held); a
  // save's caller adds what was not done.
  const std::string& Refusal() const { return refusal_; }

 private:
  BookHold() = default;
  void Release();

  int fd_ = -1;
  bool held_ = false;
  std::string refusal_;
};

// How long a save waits for a running print of its books, and a print for
// the saves under way, before the hold is refused.
struct BookHoldWaits {
  std::chrono::milliseconds save{std::chrono::seconds(90)};
  std::chrono::milliseconds print{std::chrono::seconds(15)};
};
void SetBookHoldWaits(const BookHoldWaits& waits);

// What a save shows while it waits for a print of its books: it looks at
// `step` (nullopt once the wait is over, else the words saying what is
// waited for) until the wait is over, true, or the clerk stops waiting,
// false. Without one installed (a run with no windows) the save waits
// unseen.
using BookHoldWait = std::function<bool(const std::function<std::optional<std::string>()>& step)>;
void SetBookHoldWait(BookHoldWait wait);
// The mark of a payment's first entry being made. The entry form that
// proposes it holds the mark while it is open (a read lock on a byte of the
// payment's year's PARAC file, in a range of its own, named by the
// payment's record), so that a definitive print of the payment's day knows
// a workstation is making its entry; a process that ends, killed or not,
// lets its marks go. Two proposals of one payment may both hold it.
class EntryProposalMark {
 public:
  EntryProposalMark() = default;
  // The mark of the payment at `recno` of the year folder `folder`; held
  // when it could be taken (none is, for a folder without PARAC).
  static EntryProposalMark Take(std::string_view folder, uint32_t recno);

  enum class Where { kNowhere, kHere, kElsewhere };
  // Where a mark of that payment is held: by this program, by another
  // workstation, or nowhere.
  static Where Of(std::string_view folder, uint32_t recno);

  EntryProposalMark(EntryProposalMark&& other) noexcept;
  EntryProposalMark& operator=(EntryProposalMark&& other) noexcept;
  EntryProposalMark(const EntryProposalMark&) = delete;
  EntryProposalMark& operator=(const EntryProposalMark&) = delete;
  ~EntryProposalMark();

 private:
  void Release();

  int fd_ = -1;
  uint32_t recno_ = 0;
};

}  // namespace settings
