// GESTGLOBINI: the settings store. Loads every global setting from the local
// and the shared "zubo.ini" at start-up, and writes them back when the
// preferences are saved.
//
// Stored forms: yes/no keys "S"/"N" (on when the trimmed text begins with
// "S"), others "1"/"0" (on when it begins with "1"); numbers as text without
// blanks (missing reads 0); [MagG] CliMsgF and CliMsgD keep each line break
// as "[CR]"; [MagG] TesP is "" while the settings check is on and "N" when
// off; [Doc] PecP is enciphered (secret.h). A load, a save and a load again
// change nothing.
#pragma once

#include "base/globals.h"

namespace shell {

// load true: fills Glob() from the files (Glob().programFolder must be set):
// settings, data folder, network flag, working year and year folder,
// settings-check flag. A local [Srv] Ftp other than "1" is rewritten "0".
// load false: writes the settings of Glob() back in one replacement of each
// file; with the settings check on, logs "Riabilitato test parametri" to the
// events log. False when a file could not be written.
bool GESTGLOBINI(bool load);

// The main site's name (Glob().settings.sedeP), read again from the shared
// file when it changed since this workstation read or wrote it: another
// workstation renamed the main site meanwhile, and the stock rows of the
// main site moved with the name. Every booking at a site goes by it.
const std::string& CurrentMainSite();

// Line breaks of a text as stored ("[CR]"), and back (CR LF).
std::string CrToStored(std::string_view text);
std::string StoredToCr(std::string_view stored);

}  // namespace shell
