// Values held for the whole run: folders, working year, language, the
// logged-in operator, the global settings. One object per process.
//
// Folders are held with a trailing "/". Start-up fills the object step by
// step; the logic reads it through Glob(). Tests set the members they need
// and put the object back (GlobalsGuard).
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"

namespace shell {

// The eleven account settings (records of PARAC), each an account code.
struct AccountSettings {
  std::string ivaV, ivaO, ivaA, ivaS, ivaP;  // records 1, 2, 3, 22, 23
  std::string mastroC, mastroF, mastroCas;   // records 4, 5, 6
  std::string ivaR, utilP, utilC;            // records 7, 8, 9
};

struct Globals {
  std::string programFolder;  // the workstation's writable folder
  std::string installFolder;  // what ships with the program (beside the executable)
  std::string dataFolder;     // shared data: shared "zubo.ini", logs, year folders
  bool networkFlag = false;   // the data folder is a separate folder
  std::string workingYear;    // four digits
  std::string yearFolder;     // dataFolder + working year + "/" (a caller may point it elsewhere)
  std::vector<std::string> yearList;

  int languageNumber = 1;     // 1 Italian, 2 Spanish
  std::string operatorName;
  std::string rightsLetter;   // "Z" administrator, "M", "A", "V"
  std::string networkName;    // this workstation's host name

  // From the dealer library (IniDealer): the dealer's name, contact lines and
  // report footer line, and the product's display name.
  std::string dealerName;
  std::string dealerContacts;
  std::string dealerFooter;
  std::string displayName = "zubo+";

  std::string companyName;    // the company identity (shell/company.h): name, shown in the caption
  std::string companyVat;     //   and VAT number with its two-letter country prefix
  AccountSettings accounts;   // SETPARA

  bool parameterTest = false; // the settings-check flag (TesP)
  GlobalSettings settings;
  // The stored [Doc] PecP as loaded, and the password it holds, so that a
  // save of an unchanged password writes the same text.
  std::string pecPStored;
  std::string pecPLoaded;

  // The local and the shared "zubo.ini" (one file when the folders agree),
  // found without regard to case as InFolder() does.
  std::string LocalIni() const;
  std::string SharedIni() const;
};

Globals& Glob();

// The year list as the data folder holds it now (its four-digit year
// folders), read afresh into Glob().yearList and returned. Another
// workstation may have made a year since this run read the list: every
// command that reaches other years' records reads it once, at its start.
const std::vector<std::string>& RefreshYearList();

// Saves the globals and puts them back at scope exit.
class GlobalsGuard {
 public:
  GlobalsGuard() : saved_(Glob()) {}
  ~GlobalsGuard() { Glob() = saved_; }
  GlobalsGuard(const GlobalsGuard&) = delete;
  GlobalsGuard& operator=(const GlobalsGuard&) = delete;

 private:
  Globals saved_;
};

}  // namespace shell
