// SELANNO: the choice of this workstation's working year among the year
// folders of the data folder, and the making of the current calendar year
// when no earlier year exists to fill it from. Headless: the dialog shows
// Caption(), Years(), Selected(), Message() and the enabled states, and
// forwards its two buttons.
//
// Contract:
// - A plain choice releases this operator's lock notes of the year left,
//   makes the chosen year the working year (also in the local INI), sets
//   the main window's caption and runs the one-pass structure upgrade.
// - "Crea nuovo anno" is offered only when the current calendar year has no
//   folder yet and the working year is the year before it: the new year is
//   made under the exclusive flag "3" with empty tables, then indexed. When
//   the year before has a folder, the new year is filled from it (the
//   fillFromPrevious hook) while the flag is still held; without that hook
//   a new year is offered only when the year before has no folder. A year
//   so filled has this operator's lock notes of its folder released.
// - Opened at start-up because the working year has no folder, the dialog
//   stays open until a year is chosen: Conferma with nothing chosen does
//   not let the start go on with a missing folder. Its message says that
//   the working year's archives are missing, or, on a workstation that
//   never chose a year, asks for one.
#ifndef ZUBO_DATA_SELANNO_H_
#define ZUBO_DATA_SELANNO_H_

#include <functional>
#include <string>
#include <vector>

namespace data {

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
  // folder; `say` shows each step's line. Empty: not offered.
  std::function<void(const std::string& year, const std::function<void(const std::string&)>& say)> fillFromPrevious;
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
};

}  // namespace data

#endif  // ZUBO_DATA_SELANNO_H_
