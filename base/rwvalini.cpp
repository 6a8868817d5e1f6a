/*
 * Reads or writes a list of INI keys through one FILEINI; RWVALINI only chooses between the shared
 * and the local file.
 */
#include "base/rwvalini.h"

#include "base/fileini.h"
#include "base/globals.h"
#include "platform/ini/ini_document.h"
#include "platform/rt/text.h"

namespace shell {

std::vector<std::string> RWVALINI2(std::string_view file, bool write, const std::vector<IniEntry>& list,
                                   bool* ok) {
  FILEINI ini(file);
  std::vector<std::string> values;
  if (!write) {
    for (const IniEntry& e : list) values.push_back(ini.GETSTRING(e.section, e.key));
    if (ok != nullptr) *ok = true;
    return values;
  }
  // Nothing to write counts as success, without calling Update.
  if (list.empty()) {
    if (ok != nullptr) *ok = true;
    return values;
  }
  const bool written = ini.File().Update([&list](ini::IniDocument& doc) {
    for (const IniEntry& e : list) {
      // The first key that fails makes the callback return false and abandons the update, so no
      // entry is written without the others.
      if (!doc.WriteString(e.section, e.key, rt::AllTrim(e.value))) return false;
    }
    return true;
  });
  if (ok != nullptr) *ok = written;
  return values;
}

std::vector<std::string> RWVALINI(bool write, bool shared, const std::vector<IniEntry>& list, bool* ok) {
  const Globals& g = Glob();
  return RWVALINI2(shared ? g.SharedIni() : g.LocalIni(), write, list, ok);
}

}  // namespace shell
