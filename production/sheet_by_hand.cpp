#include "production/sheet_by_hand.h"

#include <filesystem>
#include <system_error>

#include "base/fileini.h"
#include "base/folders.h"
#include "base/gestglobini.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "data/table_folders.h"

namespace production {

std::unique_ptr<STATINO> OpenSheetByHand(const SheetByHand& sheet, std::string* error) {
  std::error_code ec;
  const std::string data =
      shell::WithSlash(std::filesystem::absolute(sheet.dataFolder, ec).lexically_normal().string());
  if (sheet.dataFolder.empty() || !std::filesystem::is_directory(data, ec)) {
    *error = "la cartella dati \"" + sheet.dataFolder + "\" non esiste";
    return nullptr;
  }
  const std::string yearFolder = shell::YearFolderOf(data, sheet.year);
  if (sheet.year.size() != 4 || !std::filesystem::is_directory(yearFolder, ec)) {
    *error = "l'anno \"" + sheet.year + "\" non ha una cartella in " + data;
    return nullptr;
  }
  shell::Globals& g = shell::Glob();
  g.programFolder = shell::WithSlash(sheet.programFolder);
  // As the program's start does with a data folder on its command line: the
  // workstation's own file names it, and the firm's settings are read from it.
  if (!shell::FILEINI(g.LocalIni()).WRITESTRING("Directories", "Dati", data)) {
    *error = "impossibile scrivere il file " + g.LocalIni();
    return nullptr;
  }
  shell::SETDIZ();
  shell::GESTGLOBINI(true);
  // The year is the tool's own choice, whatever the workstation last worked in.
  g.workingYear = sheet.year;
  g.yearFolder = yearFolder;
  data::SetTableFolders({g.dataFolder, g.programFolder, g.yearFolder});
  return std::make_unique<STATINO>(sheet.jobOrder, sheet.number);
}

}  // namespace production
