// The number counters: NPROT takes the next number of a counter or gives
// one back, FPROT writes a value into a counter. Every number the system
// hands out in sequence (protocols, document numbers, automatic item codes)
// comes from here.
//
// Contract:
// - Every read-change-write of a counter runs under the lock of its record
//   (retried for up to 15 s), in a table object of its own that is closed
//   before returning, so two workstations never get the same number and no
//   cached value survives a call.
// - A counter that cannot be opened, found or locked gives no number: the
//   user is told ("Assegnazione protocollo ... fallita.") and the result is
//   nullopt, never an empty text; nothing is written.
// - A number that would need more digits than the counter's width is
//   refused with a message; nothing is written and nothing is cut.
// - A number that `inUse` says a stored document already holds is passed
//   over, under the same lock, so that a number typed by hand ahead of the
//   counter is never handed out a second time.
// - A give-back lowers the counter only when the number given is its
//   current value; otherwise the counter stays and, for the DDT, invoice
//   and credit-note counters (4, 5, 6), the gap is logged and the user
//   warned. A counter that goes back goes on back over the numbers below
//   it that give-backs of documents never kept released (GiveBackReleasing)
//   and no stored document holds. A number typed by hand into a document,
//   or a deleted document's number below the counter, is released no more.
#ifndef ZUBO_RECORDS_NPROT_H_
#define ZUBO_RECORDS_NPROT_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace documents {

class NPRO;

inline constexpr int kCounterCount = 22;
inline constexpr int kItemCodeCounter = 7;

// What the counter of record `record` numbers, as a clerk knows it ("la
// numerazione delle fatture di vendita").
std::string CounterName(int record);

// The words that tell the clerk the number `number` of the counter of record
// `record` stays unused ("Resta inutilizzato il n° 12 per il protocollo
// generale.").
std::string UnusedNumberWords(int record, long long number);

// The record of a counter type: "1" to "22", or "AO", "VO", "VD", "VF",
// "VN" (compared exactly); 0 for none.
int CounterRecord(std::string_view type);

// `number` empty: takes the next number and returns it right-aligned to the
// counter's width. `number` given: gives it back and returns the counter's
// new value, or `number` unchanged when it was not the counter's value.
std::optional<std::string> NPROT(std::string_view type, std::string_view number = {});

// Whether a number a counter would hand out is held by a stored document.
using NumberInUse = std::function<bool(long long number)>;

// Takes the next number of the counter that `inUse` does not name, as
// NPROT takes the next one; the numbers passed over stay used.
std::optional<std::string> NPROT(std::string_view type, const NumberInUse& inUse);

// Gives `number` back, under the counter's lock, only when the counter
// still stands on it and `inUse` says no stored document holds it: a
// number a document gave up for another one is handed out again instead of
// staying a hole. Otherwise nothing changes and no one is told. True when
// the counter went down.
// Gives `number` back as NPROT does, but tells of a hole in the DDT,
// invoice or credit-note numbering only when one is really left: a number
// above the counter (typed ahead by hand) or one `inUse` says another stored
// document still holds leaves none.
std::optional<std::string> NPROT(std::string_view type, std::string_view number, const NumberInUse& inUse);

bool GiveBackIfLast(std::string_view type, std::string_view number, const NumberInUse& inUse);

// Gives `number` back to the counter `type` for a document given up before
// it was ever kept (a conversion undone), under the counter's lock: a
// counter standing on it goes back, as it does below, and under the numbers
// its take passed over from `from` (the counter's value then) that
// documents still hold, so that it stands as before. One standing above it
// keeps its value, and the number is noted as released, so that once every
// number above it goes back the counter goes back over it too, whichever
// order they come in. Nullopt (the user told) when the counter could not
// be written; else the numbers above `number`, up to the counter, that no
// give-back released (the first hundred), whose holders keep `number`
// unused: none when it leaves no gap (the counter went back, or it was
// not the counter's to take back: at or above it, or held by a document).
std::optional<std::vector<long long>> GiveBackReleasing(std::string_view type, std::string_view number, long long from,
                                                        const NumberInUse& inUse);

// The record of a counter locked as NPROT locks it to hand a number out,
// from construction to destruction: a number typed by hand is checked and
// stored meanwhile, so that no workstation hands the same number out, nor
// stores it typed, between the check and the write. No other counter call
// of this process may take this counter while it is held.
class CounterHold {
 public:
  // Locks the counter of `type`; Held() is false (the user told) when it
  // cannot be opened, found or locked.
  explicit CounterHold(std::string_view type);
  ~CounterHold();
  CounterHold(const CounterHold&) = delete;
  CounterHold& operator=(const CounterHold&) = delete;

  bool Held() const { return table_ != nullptr; }
  // The last number the counter handed out, read under the lock.
  long long Last() const { return last_; }
  // `number`, typed by hand, is stored: one that give-backs released below
  // the counter is no longer released, so that no give-back moves the
  // counter back over it, whatever becomes of its document.
  void Stored(std::string_view number);

 private:
  std::unique_ptr<NPRO> table_;
  int record_ = 0;
  long long last_ = 0;
};

// Writes `value` unchanged into the counter of record number `type`, under
// the counter's lock. False (the user told) when it could not.
bool FPROT(std::string_view type, std::string_view value);

// The counter a VAT register's numbers are drawn from between its prints,
// by the register kind (TIPOCAU) of an entry: "10" sales, "11" purchases,
// "12" EU purchases; none for the other kinds (the public administration's
// register, the till's takings, the journal's other entries), which take
// their numbers at the register's print. A document draws none at its
// save: its entry draws one from the register its reason names.
std::optional<std::string> RegisterCounter(std::string_view tipocau);

// The width (LEN) of a counter; nullopt when the table or record is missing.
std::optional<int> CounterWidth(int record);

// Sets a counter's width and writes its value right-aligned to it, under
// the lock. False (the user told) when it could not.
bool SetCounterWidth(int record, int width);

}  // namespace documents

#endif  // ZUBO_RECORDS_NPROT_H_
