// SELANNO: the choice of this workstation's working year among the year
// folders of the data folder, and the making of the current calendar year
// when no earlier year exists to fill it from. Headless: the dialog shows
// Caption(), Years(), Selected(), Message() and the enabled states, and
// forwards its two buttons.
//
// Contract:
// - The year list is read afresh from the data folder when the dialog
//   opens: a year another workstation made since this run started is shown.
// - A plain choice releases this operator's lock notes of the year left,
//   makes the chosen year the working year (also in the local INI), sets
//   the main window's caption and runs the one-pass structure upgrade.
// - "Crea nuovo anno" is offered only when the current calendar year is not
//   made yet (its folder holds no tables) and the working year is the year
//   before it: the new year is made under the exclusive flag "3" and the
//   year's own lock (data/year_making.h) with empty tables, then indexed.
//   When the year before has a folder, the new year is filled from it (the
//   fillFromPrevious hook) while both are still held; without that hook a
//   new year is offered only when the year before has no folder. A year so
//   filled has this operator's lock notes of its folder released.
// - A creation that finds the year made (by another workstation, even at
//   the same moment) is refused with "L'anno <anno> è già stato creato da
//   un'altra postazione: selezionarlo dall'elenco.": nothing is written and
//   the dialog stays open on the list, which shows the year.
// - A year whose making stopped before its end (the program stopped, or
//   its filling could not begin its work) is completed, once, when it is
//   chosen: its filling goes on from its first step not done. A creation
//   whose filling could not begin leaves the workstation in the year it was
//   in, the dialog open on the list.
// - Opened at start-up because the working year has no folder, the dialog
//   stays open until a year is chosen: Conferma with nothing chosen does
//   not let the start go on with a missing folder. Its message says that
//   the working year's archives are missing, or, on a workstation that
//   never chose a year, asks for one.
#ifndef ZUBO_DATA_SELANNO_H_
#define ZUBO_DATA_SELANNO_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {

class YearMakingLock;

// What the year choice needs of the shell.
struct YearHooks {
  // Makes data folder + year with its "doc" folder, adds it to the year
  // list, makes it the working year and upgrades its tables (DIRSCAN with a
  // year); true on failure.
  std::function<bool(const std::string& year)> makeYear;
  // Removes the operator's lock notes of a year folder (ACLOCK).
  std::function<void(const std::string& yearFolder)> releaseLocks;
  // Sets the main window's caption for the working year (SETCA).
  std::function<void()> setCaption;
  // Closes the main window's child windows, which may hold the year's tables.
  std::function<void()> closeChildren;
  // Fills the new working year `year` from the year before, which has a
  // folder; `say` shows each step's line. False when the filling stopped
  // before its work (the box has said why) and is to be run again. Empty:
  // not offered.
  std::function<bool(const std::string& year, const std::function<void(const std::string&)>& say)> fillFromPrevious;
  // Shows a step's line while a year is being made (empty: not shown).
  std::function<void(const std::string& line)> showStep;
};

class SELANNO {
 public:
  enum class Outcome { kClosed, kStayOpen };

  // `missingYear`: opened by the start-up check because the working year
  // has no folder. `calendarYear`: the year of today's date.
  SELANNO(YearHooks hooks, bool missingYear, int calendarYear);

  const std::string& Caption() const { return caption_; }
  std::vector<std::string> Years() const;  // the year list, ascending
  const std::string& Selected() const { return selected_; }
  const std::string& Message() const { return message_; }
  bool NewYearEnabled() const { return newYearEnabled_; }
  bool AbandonEnabled() const { return abandonEnabled_; }
  // True when the making of a new year failed: the start must end.
  bool LSTOP() const { return stop_; }

  // Conferma with the year shown in the combo box ("" for none) and the
  // state of "Crea nuovo anno".
  Outcome CONFERMA(const std::string& chosen, bool createNew);

 private:
  bool CreateYear();
  // Completes the making of `year` that stopped before its end; false when
  // it could not be had.
  bool CompleteYear(const std::string& year);
  // Shows a step's line of a year being made.
  std::function<void(const std::string&)> StepLine();

  YearHooks hooks_;
  bool missingYear_;
  int calendarYear_;
  std::string caption_;
  std::string selected_;
  std::string message_;
  bool newYearEnabled_ = false;
  bool abandonEnabled_ = true;
  bool stop_ = false;
  bool filledFromPrevious_ = false;
  bool refused_ = false;  // the year to make stands made elsewhere
  // The making's lock, held from the making to its index rebuild: a Ri.Ba.
  // flow meeting the new year's tables half made or being indexed would
  // mark its due dates in one year only.
  std::shared_ptr<YearMakingLock> making_;
};

// Whether the making of `year` (of the data folder) has started and not
// ended.
bool YearMakingPending(const std::string& year);

// Completes, once, the making of `year` that stopped before its end (the
// program making it stopped): under the flag "3" and the year's lock, the
// year's tables are made where missing (`hooks.makeYear`, which makes it
// the working year) and its filling goes on from its first step not done;
// `say` shows each step's line. True when nothing is left to complete
// (also when nothing was pending, or no filling is installed); false when
// it could not be had (the box has said why).
bool CompleteYearMaking(const YearHooks& hooks, const std::string& year,
                        const std::function<void(const std::string&)>& say = {});

// Where a year of the data folder has its making pending, clears the
// exclusive flag that the stopped making's program left behind (its holder
// gone), so that the year can be chosen and its making completed; a holder
// at work keeps it. True when a flag was cleared.
bool ReleaseFlagOfStoppedYearMaking();

}  // namespace data

#endif  // ZUBO_DATA_SELANNO_H_
