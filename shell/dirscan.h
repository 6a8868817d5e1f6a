// The year folders of the data folder: the scan at start-up (DIRSCAN), the
// making and choosing of a year, and the working-year check (DIRTEST).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace shell {

// The structure upgrade run on a year folder made or chosen (UPDATEDB with
// the year folder's groups, its open checks quiet); installed by the data
// dictionary's upgrade. Empty while it is not installed: nothing runs then.
using YearUpgrade = std::function<void()>;
void SetYearUpgrade(YearUpgrade upgrade);

// Without a year: the year list becomes the four-digit year folders of the
// data folder; when there is none the current calendar year is made.
// With a year: makes data folder + year and its "doc" folder (a year that
// another workstation made meanwhile is taken as it is), runs the year
// upgrade, writes the year to the local [Directories]
// Anno and makes it the working year and year folder. A year that could not
// be made shows "Gli archivi dell'anno selezionato sembrano essere stati
// cancellati !!!\rCONTATTARE IL SERVIZIO DI ASSISTENZA".
// True on failure, as the callers test it.
bool DIRSCAN(const std::optional<std::string>& year = std::nullopt);

// The year chooser (SELANNO) of the year management, modal; false when the
// user ended the start instead. Installed by the year management; empty
// while it is not built.
using YearChooser = std::function<bool()>;
void SetYearChooser(YearChooser chooser);

// The working-year check at start-up: a working year in the year list goes
// on. The only year of the list is taken without asking when this
// workstation never chose a year or the scan has just made that year for a
// new data folder. Otherwise the year chooser decides; while it is not built, the only
// year of the list is taken (the one the scan made for a new data folder)
// and with several years the start ends after an error box, since which
// year to work on is the user's choice. False ends the start.
bool DIRTEST();

}  // namespace shell
