// EXPFILE: makes sure an export folder exists (asking to create it) and,
// when asked, copies a file into it.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// 1. An empty folder: error "Indicare la destinazione del file di
//    esportazione dati !", false.
// 2. An existing folder (a trailing separator ignored) passes. A missing one
//    asks "La cartella selezionata non esiste.\rVuoi crearla immediatamente ?":
//    No gives false; Yes creates every missing level. A path whose first
//    level (the drive of a Windows path, the top folder here) does not exist:
//    error "L'unità disco selezionata\rnon è presente nel sistema !", false.
// 3. copy false: true. copy true: copies `source` to the folder + exactly one
//    separator + `targetName`, replacing a file of that name; on failure
//    error "Non è possibile creare il file " + targetName, false.
// The folder may be stored with "\" separators.
bool EXPFILE(bool copy, std::string_view folder, const std::string& source, std::string_view targetName);

}  // namespace shell
