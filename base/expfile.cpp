/*
 * Gets an export folder ready and then, if asked, copies one file into it, telling the user of
 * each failure so that the caller needs only the bool. The folder is converted and stripped of
 * trailing slashes first, because the later tests and the join with the file name work on that
 * form.
 */
#include "base/expfile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"

namespace shell {

namespace expfile_detail {

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first level of a path: "/media" of "/media/usb/x", "docs" of "docs/x";
// "" for a Windows drive ("c:/..."), which this machine never has.
std::string FirstLevel(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return "";
  // front() needs a non-empty path; EXPFILE has returned on an empty one before it calls this.
  const size_t from = path.front() == '/' ? 1 : 0;
  const size_t slash = path.find('/', from);
  return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace expfile_detail

bool EXPFILE(bool copy, std::string_view folder, const std::string& source, std::string_view targetName) {
  using namespace expfile_detail;
  std::string dir = NativePath(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) {
    ERROR("Indicare la destinazione del file di esportazione dati !");
    return false;
  }
  if (!IsDir(dir)) {
    if (!CONFERMA("La cartella selezionata non esiste.\rVuoi crearla immediatamente ?")) return false;
    const std::string top = FirstLevel(dir);
    std::error_code ec;
    // When top equals dir, the missing folder is itself the first level, as with "docs", and may
    // be created.
    if (top.empty() || (top != dir && !IsDir(top))) {
      ERROR("L'unità disco selezionata\rnon è presente nel sistema !");
      return false;
    }
    std::filesystem::create_directories(dir, ec);
    // The disk decides, not ec, so a folder made meanwhile by another process passes.
    if (!IsDir(dir)) {
      ERROR("Non è possibile creare la cartella " + dir);
      return false;
    }
  }
  if (!copy) return true;
  std::error_code ec;
  const std::string target = WithSlash(dir) + std::string(targetName);
  // Without a name the target would be the folder itself, so that case fails before the copy.
  const bool copied =
      !targetName.empty() &&
      std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
  if (!copied) {
    ERROR("Non è possibile creare il file " + std::string(targetName));
    return false;
  }
  return true;
}

}  // namespace shell
