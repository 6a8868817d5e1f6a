// UPCOMM: the effective figures of a job order follow the document lines and
// work-sheet rows charged to it. A charge is always a change (never a total):
// a composition-row line ("V") adds its quantity to COMMVO.QTAOK of the row
// its description begins with; any other line adds quantity and cost to the
// COMMPA row of its component code (or, without a code, of its kind and
// description), created when missing.
//
// Contract:
// - The job-order number is trimmed and padded per table (12 in COMMVO, 20 in
//   COMMPA); a component code counts whole, as the item table stores it
//   (PartCode), so a right-aligned numeric code and one wider than 12 find
//   the part the bill of materials copied.
// - The effective cost is what the job order spent: materials taken, work,
//   charges, less material given back. What it makes is no spend:
//   - an internal load ("I" + "C") of a product or sub-assembly of its tree
//     (a node of kind "B" or "C") counts its quantity as produced on that
//     code's part and leaves the cost alone;
//   - any other internal load returns material: quantity and cost are both
//     taken off;
//   - a sale ("V") is what it delivers: a composition-row line counts on its
//     row, any other sale line writes nothing (kSkipped).
//   Deleting a line passes the same letters with the change negated: a load
//   taken back counts as produced up to what the line itself counted as
//   produced (its QTAPROD, which the caller passes and writes back from
//   MadeAfter), whatever the tree holds by then, and the rest as material
//   returned at the line's value, so that taking back every load, in any
//   order and at any value, puts the part's figures back as they were. A
//   line stored without a count is taken back as produced up to what its
//   part still holds as produced by such lines (COMMPA.I_GIAC, kept here
//   for the lines without a count alone).
// - Every record is locked (5 s) before it is read, so the value added to is
//   the one stored; a missing COMMPA row is appended under the table's file
//   lock after a second look-up, so two workstations never make two rows.
// - A refusal (a record held elsewhere, a table that cannot be opened) writes
//   nothing; the caller tells the user and undoes its own change. Nothing is
//   shown here (a table's open check reports its own failure).
// - A composition row that does not exist is skipped: nothing is written.
// - A booking holds the job order's header (HoldJobOrder) before it locks or
//   writes anything of it, and keeps it held until it goes, so a deletion
//   from another window either waits for the charge or has already taken
//   the job order away: then nothing is written (kGone) and no part is made
//   for a job order that no longer exists.
// - COSTOE is the sum of the costs charged, also where QTAE passes through
//   or stays at 0 (a return at another value, a work-sheet row that costs
//   without a quantity), so every charge and its take-back cancel exactly.
#ifndef ZUBO_PLANT_UPCOMM_H_
#define ZUBO_PLANT_UPCOMM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plant {

class COMMESSE;
class COMMPA;
class COMMVO;

// One change to a job order, the nine arguments of UPCOMM.
struct JobCharge {
  std::string side;     // letter 2 of the causale: "V", "A", "I", "_"
  std::string kind;     // letter 3: "O", "D", "F", "N", "C", "S", "_"; may be empty
  std::string comprot;  // the job order's NPROT
  std::string tipo;     // the line's kind: "V" composition row, "P" step, ...
  std::string code;     // item or component code
  std::string descr;    // the line's description
  std::string unit;     // stored only in a created COMMPA row
  double qty = 0;
  double cost = 0;
  // For a load line of the job order's product: what the line counted as
  // produced before this change (its QTAPROD; 0 for a new line), nullopt
  // when it carries no count (a line written before it was kept): a
  // take-back then counts as produced up to what the part holds as produced.
  std::optional<double> made = std::nullopt;
  // The count a line is put back to (an abandon restoring the line as it was
  // opened): the change is produced by the difference, the rest returned.
  // nullopt: judged by the tree (a load) and by the line's count (a take-back).
  std::optional<double> madeBack = std::nullopt;
  // The line's quantity before the change: a change of value alone parts
  // its cost between what the line produced and what it returned by it.
  double lineQty = 0;
};

enum class UpcommResult {
  kBooked,
  kSkipped,      // no job order, or no such composition row: nothing to write
  kLocked,       // a record held elsewhere: nothing written
  kUnavailable,  // a table could not be opened: nothing written
  kGone,         // the job order was deleted: nothing written
};

// The job order's header, found by its number and locked (besides the
// table's other locks) while something is written for it, so that a
// deletion from another workstation or window either waits for the write or
// has already happened; kGone then, and nothing must be written.
enum class JobHold { kHeld, kGone, kLocked, kUnavailable };
JobHold HoldJobOrder(COMMESSE& table, std::string_view nprot);

// The number as shown: "15/22" for "22        15".
std::string JobNumberText(std::string_view nprot);

// A component's code as the parts list holds it: the item table's code with
// its leading blanks (the item counter's codes are right-aligned numbers),
// trailing blanks off. Every charge and every look-up of a part goes by it.
std::string PartCode(std::string_view code);
// The job-order number as the given table stores it.
std::string JobKey(std::string_view comprot, int width);
// The composition row number a "V" line's description names, right-aligned
// in 5: the text before its first blank (the whole text when it has none).
std::string CompositionRow(std::string_view descr);

// Several charges that must all be booked or none: every record they change
// is locked first (Reserve), then each is booked under its lock. The locks
// are released when the object goes.
//
// The new year's creation copies the job orders whole: a charge booked in a
// year whose next year exists is booked too on the next year's copy of the
// job order (and so on while later years exist), reserved with the rest, so
// that the copy keeps the figures of its original. A copy the next year no
// longer holds (deleted there) takes nothing; one held there refuses the
// charge as a record held in the year itself does.
class JobBooking {
 public:
  // `told`: the job orders already told gone to the clerk, shared by the
  // bookings of one document so that it tells each once; none: this
  // booking's own.
  explicit JobBooking(std::set<std::string>* told = nullptr);
  // The booking of the year `year`'s tables, in `folder`.
  JobBooking(std::set<std::string>* told, int year, std::string folder);
  ~JobBooking();
  JobBooking(const JobBooking&) = delete;
  JobBooking& operator=(const JobBooking&) = delete;

  // Holds the job order (once per booking); kGone when it was deleted.
  UpcommResult Hold(std::string_view comprot);
  // Holds the job order, then locks the record the charge will change (or,
  // for a missing COMMPA row, the table); writes nothing.
  UpcommResult Reserve(const JobCharge& c);
  // Books a charge (reserving it first when needed).
  UpcommResult Book(const JobCharge& c);
  // What the load line of a reserved charge counts as produced once the
  // charge is booked: the caller writes it into the line's QTAPROD with the
  // change. nullopt when the charge is no load of a part, or the line's
  // count is not known (the line keeps none then).
  std::optional<double> MadeAfter(const JobCharge& c);
  // True the first time it is asked for a job order found gone (by this
  // booking, or by those sharing its told set), so that a save, or a
  // document, that charges it several times tells the clerk once.
  bool TellGone(std::string_view comprot);

 private:
  struct Target {
    bool composition = false;
    bool output = false;  // a sale: nothing of the spend
    std::string key;  // seek key in its order
    std::string order;
  };
  static Target TargetOf(const JobCharge& c);
  // The part of the charge's quantity that counts as produced (signed as
  // the charge), the part's current record given (0: none yet).
  double ProducedOf(const JobCharge& c, uint32_t recno);
  // Whether the job order makes the charge's item, asked of the tree once
  // per booking, so that a line's count and its booking agree.
  bool MadeByJobOrder(const JobCharge& c);
  UpcommResult Open(bool composition);
  // The record number of the target, 0 when missing.
  uint32_t Find(const Target& t);
  // The booking of the next year's copy; null when no next year exists.
  JobBooking* Next();
  // Reserves the charge on the next year's copy: kBooked also when there is
  // nothing there to follow.
  UpcommResult ReserveNext(const JobCharge& c);
  // Reserve and Book in this booking's own year alone.
  UpcommResult ReserveHere(const JobCharge& c);
  UpcommResult BookHere(const JobCharge& c);

  std::unique_ptr<COMMESSE> jobs_;
  std::set<std::string> held_, gone_, ownTold_;
  std::set<std::string>* told_;
  std::unique_ptr<COMMVO> rows_;
  std::unique_ptr<COMMPA> parts_;
  bool partsFileLocked_ = false;
  std::map<std::string, bool> madeBy_;
  int year_ = 0;        // 0: the working year
  std::string folder_;  // "": the working year's folder
  bool nextLooked_ = false;
  std::unique_ptr<JobBooking> next_;
};

// One charge on its own.
UpcommResult UPCOMM(std::string_view side, std::string_view kind, std::string_view comprot, std::string_view tipo,
                    std::string_view code, std::string_view descr, std::string_view unit, double qty, double cost);
UpcommResult UPCOMM(const JobCharge& c);

// What a caller tells the user when a booking is refused.
extern const char* const kJobOrderInUse;

// The materials list of a job order for the row picker: {class digit + COMPON,
// DESCRIZ} for every node of its COMMPA_V, class "1" the top-level nodes, "2"
// a node with children, "4" a step without children, "3" anything else;
// sorted by class text, each class text once.
std::vector<std::pair<std::string, std::string>> COMVENMAT(std::string_view comprot);

}  // namespace plant

#endif  // ZUBO_PLANT_UPCOMM_H_
