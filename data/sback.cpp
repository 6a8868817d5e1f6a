#include "data/sback.h"

#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/totlo.h"
#include "data/strufilapp.h"
#include "platform/db/path_resolve.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"

namespace data {
namespace sback_internal {

namespace fs = std::filesystem;

// True when `inner` is `outer` or lies inside it (links resolved).
bool Within(const std::string& inner, const std::string& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  const fs::path b = fs::weakly_canonical(outer, ec);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

class Copier {
 public:
  Copier(BackupResult& result, const std::function<void(std::string_view)>& line)
      : result_(result), line_(line) {}

  void Say(std::string_view text) const {
    if (line_) line_(text);
  }

  // Copies an existing source file into `folder` under its own name.
  void Copy(const std::string& source, const std::string& folder) {
    std::error_code ec;
    const fs::path from(source);
    if (fs::is_regular_file(from, ec) &&
        fs::copy_file(from, fs::path(folder) / from.filename(), fs::copy_options::overwrite_existing, ec)) {
      ++result_.copied;
    } else {
      result_.failed.push_back(source);
    }
  }

  // A file of `folder` named without regard to case; a missing one counts as
  // a failed copy.
  void CopyNamed(const std::string& folder, const std::string& name, const std::string& target) {
    Copy(db::ResolveCaseInsensitive(folder, name).value_or(folder + name), target);
  }

 private:
  BackupResult& result_;
  const std::function<void(std::string_view)>& line_;
};

void Summary(const BackupResult& result, const std::string& target) {
  if (result.failed.empty()) {
    rt::Messages().Show(rt::MessageKind::Information, "Salvataggio dati",
                        "Salvataggio completato: " + std::to_string(result.copied) + " file copiati in " + target);
    return;
  }
  std::string text = "Salvataggio NON completo: " + std::to_string(result.failed.size()) + " file non copiati:\r";
  for (const std::string& f : result.failed) text += "- " + f + "\r";
  text += "Ripetere il salvataggio.";
  shell::WARNING(text, "Salvataggio dati");
}

}  // namespace sback_internal

BackupResult RunBackup(const std::string& targetIn, const std::function<void(std::string_view)>& messageLine) {
  using namespace sback_internal;
  BackupResult result;
  Copier copier(result, messageLine);
  const shell::Globals& g = shell::Glob();
  const std::string target = shell::WithSlash(db::FromWindowsPath(targetIn));
  std::error_code ec;
  if (target.empty() || !fs::is_directory(target, ec)) {
    copier.Say(kBackupRefused);
    return result;
  }
  if (Within(target, g.dataFolder)) {
    copier.Say(kBackupInsideData);
    return result;
  }
  if (!shell::TOTLO("4")) return result;
  result.started = true;

  copier.Say("Copia archivi in corso");
  for (const char* name : {"zubo.ini", "oper.tdz", "guses.tdz"}) copier.CopyNamed(g.dataFolder, name, target);
  // The copy of the settings was taken under this backup's own flag: a
  // restored copy must not come back locked.
  if (const auto ini = db::ResolveCaseInsensitive(target, "zubo.ini")) {
    ini::IniFile(*ini).WriteString("Srv", "TotLo", "");
  }

  const std::string year = shell::YearFolderOf(g.dataFolder, g.workingYear);
  const std::string yearTarget = target + g.workingYear + "/";
  const std::string docTarget = yearTarget + "doc/";
  fs::create_directories(docTarget, ec);
  for (const int group : {2, 3}) {
    for (const TableDef& t : STRUFILAPP(group)) {
      const std::string name(t.file);
      copier.Say("Copia dell'archivio " + name + " in corso");
      copier.CopyNamed(year, name + ".tdz", yearTarget);
      if (const auto memo = db::ResolveCaseInsensitive(year, name + ".fpt")) copier.Copy(*memo, yearTarget);
    }
  }

  copier.Say("Copia documenti in corso");
  const std::string docs = db::ResolveCaseInsensitive(year, "doc").value_or(year + "doc");
  for (fs::directory_iterator it(docs, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    copier.Say("Copia del documento " + it->path().filename().string() + " in corso");
    copier.Copy(it->path().string(), docTarget);
  }
  shell::TOTLO("0");
  Summary(result, target);
  return result;
}

}  // namespace data
