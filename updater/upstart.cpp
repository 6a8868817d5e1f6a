/*
 * Carries out one release update in stages: find the files, stage each under a temporary name,
 * then move them into place or discard them. Run drives it: in transfer mode ChooseList fills
 * files_ from a release list and Install has Fetch get and verify each entry; in mode "2" Run
 * lists the main folder itself. StageProgramFiles and PutStagedInPlace then work on staged_. The
 * count errors_ decides between moving and discarding, while a text in error_ ends the run before
 * any file is fetched.
 */
#include "updater/upstart.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "base/strhelp.h"
#include "data/retry_clock.h"
#include "online/ftpconn.h"
#include "online/upgd.h"
#include "platform/net/ftp.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "updater/mc_stringmerge.h"
#include "updater/mc_textbox.h"
#include "updater/updlog.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWait = "\r\rAttendere...";

bool IsDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// A path below the main folder: relative, no "..".
bool StaysInside(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  // Compared part by part: "a/../b" is refused, while "a..b" is an ordinary name and passes.
  for (const fs::path& part : fs::path(relative)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

UpdateProcedure::UpdateProcedure(const Handover& h, std::string installFolder, UpdateView& view)
    : h_(h), installFolder_(std::move(installFolder)), view_(view) {}

std::vector<std::string> UpdateProcedure::ReleaseLists() const {
  const std::string prefix = "up" + rt::Lower(h_.tag.substr(0, 1));
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(h_.tempFolder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".uuu")) names.push_back(name);
  }
  // Directory order is unspecified. With six digits each, sorting by name is sorting by release:
  // "upz000101.uuu" comes before "upz000102.uuu".
  std::sort(names.begin(), names.end());
  return names;
}

void UpdateProcedure::ChooseList(net::FtpConnection& ftp) {
  // Releases are compared as numbers, so leading zeros do not matter. With 100 installed and lists
  // 000101 and 000102 waiting, the loop takes 000101 and returns: one run advances one release.
  const double installed = rt::Val(h_.release);
  for (const std::string& name : ReleaseLists()) {
    std::error_code ec;
    const std::string path = h_.tempFolder + name;
    const std::string number = name.size() >= 9 ? name.substr(3, 6) : "";
    // On failure file_size returns its largest value, not 0, so ec is tested right after it.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec || !IsDigits(number) ||
        rt::Val(number) <= installed)
      continue;
    release_ = number;
    view_.Show("Aggiornamento programma " + release_ + " in esecuzione." + kWait);
    FTPLOG(h_, ftp, logName_, false, "Aggiornamento: " + release_);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> f = shell::SUBPAR(rt::Cp1252ToUtf8(line), ";");
      // A line without a file name (an empty last line) names nothing.
      if (f.size() < 2 || rt::AllTrim(f[1]).empty()) continue;
      // Folder and name are later joined without a separator: "sub\;a.dat" gives "sub/" and
      // "a.dat". An empty folder marks a program file.
      files_.push_back({rt::StrTran(f[0], "\\", "/"), f[1]});
    }
    // The list "upz000101.uuu" leads to the server folder ending in "z000101". The connection
    // stays there, which is why Fetch asks for bare file names.
    if (!ftp.SetCurDir(std::string(kReleaseServerFolder) + name.substr(2, 7)))
      error_ = "Aggiornamento respinto dal Server FTP";
    return;
  }
}

// Fetches one file and its signature. An empty result means the file is staged, not yet in place:
// the new content waits in "name.upd", so the old file stays usable meanwhile. The caller must
// have checked the name.
std::string UpdateProcedure::Fetch(net::FtpConnection& ftp, const Entry& e, int* attempts) {
  const std::string target = h_.mainFolder + e.folder + e.name;
  const std::string fetched = target + ".upd";
  const std::string signature = target + ".sig";
  std::error_code ec;
  fs::create_directories(fs::path(target).parent_path(), ec);
  data::RetryClock& clock = data::CurrentRetryClock();
  const int64_t start = clock.Seconds();
  bool got = false;
  // The time is tested only before an attempt: one begun in the ninth second runs to its end.
  while (clock.Seconds() - start < 10) {
    ++*attempts;
    ftp.SetProgress([this](std::int64_t bytes, std::int64_t size) {
      view_.Received(bytes, size);
      view_.Breathe();
    });
    got = ftp.GetFile(e.name, fetched, false);
    // The callback is dropped so that the signature's transfer does not move the bar.
    ftp.SetProgress({});
    // A transfer that broke off after its first bytes is told at once, in a
    // box of no window; one that never began is only logged.
    if (!got && ftp.Received() > 0) MC_WARNINGBOX(ftp.ErrorMsg());
    view_.Breathe();
    if (got) break;
    clock.Pause(1000);
  }
  if (!got && ftp.Error() == net::FtpConnection::kLocalFileNotMade)
    return MC_STRINGMERGE1("File '%1' niet received", e.name);
  if (!got) return ftp.ErrorMsg();
  // The signature is fetched once, without retries, and checked with the key in the install
  // folder. If it does not arrive, the file is refused just like one that fails the check.
  const bool verified = ftp.GetFile(e.name + ".sig", signature, false) &&
                        online::VerifySignature(fetched, signature, installFolder_ + kUpdateKeyName);
  fs::remove(signature, ec);
  if (!verified) {
    fs::remove(fetched, ec);
    return "firma non verificata, file rifiutato";
  }
  staged_.push_back({fetched, target});
  return "";
}

// With a null connection (mode "2") this only announces the name; StageProgramFiles does the
// copying. A failed fetch is counted and logged but does not stop the loop in Run, so the log
// tells of each file.
void UpdateProcedure::Install(net::FtpConnection* ftp, const Entry& e) {
  view_.Show("Aggiornamento programma " + release_ + " in esecuzione.\rcopia " + e.name + kWait);
  view_.Breathe();
  // A "/" in the name is refused even below the main folder: "sub/a" with an empty folder would
  // otherwise pass for a program file.
  const bool safe = StaysInside(e.folder + e.name) && e.name.find('/') == std::string::npos;
  if (ftp != nullptr) {
    data::RetryClock& clock = data::CurrentRetryClock();
    const int64_t start = clock.Seconds();
    int attempts = 0;
    const std::string why = safe ? Fetch(*ftp, e, &attempts) : "nome di file non valido";
    std::string note;
    if (!why.empty()) {
      note = "\r" + e.name + "  [" + why + "]";
      ++errors_;
    }
    FTPLOG(h_, *ftp, logName_, false,
           "Aggiornamento file: " + e.name + " - " + rt::TimeNow() + " - " + std::to_string(attempts) + " - " +
               rt::FormatFixed(static_cast<double>(clock.Seconds() - start), 2) + note);
  }
}

bool UpdateProcedure::InstallFolderIsMain() const {
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a symbolic link to the main folder
  // counts as the same; an error gives false.
  return fs::equivalent(h_.mainFolder, installFolder_, ec);
}

void UpdateProcedure::StageProgramFiles() {
  // With one folder for both, the files are already staged by Fetch or, in mode "2", already in
  // place.
  if (InstallFolderIsMain()) return;
  for (const Entry& e : files_) {
    if (!e.folder.empty()) continue;
    // A fetched file waits beside its final name; a local copy takes the
    // main folder's file as it stands.
    std::string source = h_.mainFolder + e.name;
    for (const Staged& s : staged_) {
      if (s.to == source) source = s.from;
    }
    const std::string target = installFolder_ + e.name;
    std::error_code ec;
    // The copy lies in the target's own folder, so the later rename stays within one file system
    // and replaces the old file in one step.
    fs::copy_file(source, target + ".new", fs::copy_options::overwrite_existing, ec);
    if (ec) {
      ++errors_;
      return;
    }
    staged_.push_back({target + ".new", target});
  }
}

void UpdateProcedure::PutStagedInPlace() {
  std::error_code ec;
  if (errors_ > 0) {
    for (const Staged& s : staged_) fs::remove(s.from, ec);
  } else {
    for (const Staged& s : staged_) {
      // A failed rename is counted, which later keeps the release from being recorded.
      fs::rename(s.from, s.to, ec);
      if (ec) ++errors_;
    }
  }
  staged_.clear();
}

UpdateOutcome UpdateProcedure::Run() {
  view_.Show(std::string("Aggiornamento programma in esecuzione.") + kWait);
  files_.clear();
  staged_.clear();
  error_.clear();
  errors_ = 0;
  net::FtpConnection ftp;
  if (!Transfer()) {
    // The main folder's settings name the release being copied; the local folder's settings
    // receive it at the end.
    release_ = RWVALINI(h_, false, true, {{"Directories", "Lic", ""}})[0];
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(h_.mainFolder, ec)) {
      const std::string name = e.path().filename().string();
      const std::string lower = rt::Lower(name);
      // Only the program's own files: those the install folder holds. The
      // data folder's tables, settings and key file never leave it.
      if (!e.is_regular_file(ec) || name.starts_with(".") || lower.starts_with(SettingsIniName(h_)) ||
          lower == "updlo" || lower == "updlo.exe" || lower.starts_with("guses.") || lower.starts_with("bankit") ||
          lower.ends_with("log") || !fs::is_regular_file(installFolder_ + name, ec))
        continue;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) files_.push_back({"", name});
  } else if (!online::OKFTPCONN(ftp, 500)) {
    error_ = "Connessione fallita";
  } else {
    // The user tag holds the company's name, which may hold a "/": the log's
    // name stays one file name, here and on the server.
    logName_ = rt::StrTran(rt::StrTran(h_.user, "/", "_"), "\\", "_") + "_" + rt::DTOS(rt::Date::Today()) +
               std::to_string(rt::SecondsNow()) + ".log";
    FTPLOG(h_, ftp, logName_, false,
           "Login: " + rt::DTOC(rt::Date::Today(), true) + " " + rt::TimeNow() + " - " + rt::RTrim(h_.user) + " - " +
               rt::RTrim(h_.station));
    ChooseList(ftp);
  }
  const bool programFiles =
      std::any_of(files_.begin(), files_.end(), [](const Entry& e) { return e.folder.empty(); });
  // Asked for the effective user, whose rights the later copies use. A release with sub-folder
  // files alone skips this test.
  if (error_.empty() && programFiles && ::faccessat(AT_FDCWD, installFolder_.c_str(), W_OK, AT_EACCESS) != 0) {
    // The program runs from its install folder only: a release that cannot
    // reach it is not installed anywhere.
    error_ = "La cartella del programma " + installFolder_ +
             " non e' scrivibile:\raggiornamento non installato.\r\rContattare il centro di assistenza.";
    errors_ = 1;
  }
  UpdateOutcome out;
  if (!error_.empty()) {
    view_.Show(error_);
    out.text = error_;
    out.errors = errors_;
    return out;
  }
  for (const Entry& e : files_) Install(Transfer() ? &ftp : nullptr, e);
  // The whole release is staged before any file takes its place, so that a
  // failure leaves the installation as it was.
  if (errors_ == 0) StageProgramFiles();
  // Called after errors too, as it then removes the staged files.
  PutStagedInPlace();
  if (Transfer() && !files_.empty()) {
    FTPLOG(h_, ftp, logName_, true,
           "Aggiornamento concluso" + (errors_ > 0 ? " con " + std::to_string(errors_) + " errori " : ".") + " - " +
               rt::TimeNow());
    view_.Breathe();
    ftp.Close();
  }
  if (!files_.empty() && errors_ == 0) {
    // A transfer renews the main folder, so its settings are updated too, unless both folders are
    // one and the next call covers it; mode "2" records only in the local folder.
    if (Transfer() && h_.mainFolder != h_.localFolder) RWVALINI(h_, true, true, {{"Directories", "Lic", release_}});
    RWVALINI(h_, true, false, {{"Directories", "Lic", release_}});
    out.recorded = true;
  }
  if (errors_ > 0) {
    out.text =
        "Aggiornamento concluso con " + std::to_string(errors_) + " errori:\r\rContattare il centro di assistenza.";
  } else {
    LOGG(h_, h_.release + " [" + h_.station + ":" + h_.user + "] - OK");
    out.text = "Aggiornamento ricevuto regolarmente.\r\rRiavviare il programma per terminare il processo.";
    if (Transfer()) {
      const std::vector<std::string> lists = ReleaseLists();
      std::error_code ec;
      if (!lists.empty()) fs::remove(h_.tempFolder + lists.front(), ec);
    }
  }
  view_.Show(out.text);
  view_.Breathe();
  out.errors = errors_;
  out.release = release_;
  return out;
}

}  // namespace updater
