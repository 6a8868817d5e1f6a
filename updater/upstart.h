// UPSTART: one run of the update procedure, without widgets: installs one
// release, by transfer from the update server or (mode "2") by a local copy
// from the main folder, and tells its progress through an UpdateView.
//
// Contract:
// - Transfer: the first release list of the temporary folder ("up" + the
//   tag's first letter + six digits + ".uuu", by name) newer than the
//   installed release names the files; each is fetched from the release's
//   server folder into the main folder (retried for 10 seconds) together
//   with its detached signature, and waits beside its old copy (".upd")
//   until the whole release has verified against the public key of the
//   install folder: an unsigned or altered file is an error, and then no
//   file of the release is installed and what was staged is removed.
//   Program files (no sub-folder) go to the install folder as well, the
//   folder the program runs from (a local copy, mode "2", takes from the
//   main folder only the files the install folder holds).
// - An install folder that cannot be written is an error before anything
//   is fetched; the release is not recorded.
// - A file name that leaves the main folder ("..", an absolute path) is an
//   error; nothing is written for it.
// - The release is recorded ([Directories] Lic of "zubo.ini") only when
//   every file was installed; the transfer log is sent to the server.
// - The outcome text is what the dialog shows at the end.
#ifndef ZUBO_UPDATER_UPSTART_H_
#define ZUBO_UPDATER_UPSTART_H_

#include <cstdint>
#include <string>
#include <vector>

#include "updater/handover.h"

namespace net {
class FtpConnection;
}

namespace updater {

// What the procedure shows (the dialog's message area; "\r" breaks a line)
// and lets run between its steps.
class UpdateView {
 public:
  virtual ~UpdateView() = default;
  virtual void Show(const std::string& text) = 0;
  virtual void Breathe() = 0;
  // Bytes of the file being received so far, of its size (0: not known).
  virtual void Received(std::int64_t bytes, std::int64_t size) = 0;
};

inline constexpr const char* kReleaseServerFolder = "/vn6ldd9/";
inline constexpr const char* kUpdateKeyName = "update_key.pub";

struct UpdateOutcome {
  std::string text;     // shown at the end
  int errors = 0;       // files not installed
  std::string release;  // the release installed ("" when none)
  bool recorded = false;
};

class UpdateProcedure {
 public:
  // `installFolder` holds the public key of the updates (ends with "/").
  UpdateProcedure(const Handover& h, std::string installFolder, UpdateView& view);
  UpdateOutcome Run();

 private:
  struct Entry {
    std::string folder;  // below the main folder, "" for a program file
    std::string name;
  };
  bool Transfer() const { return h_.mode != "2"; }
  std::vector<std::string> ReleaseLists() const;
  void ChooseList(net::FtpConnection& ftp);
  // "" when the file was installed, else the reason; counts the attempts.
  std::string Fetch(net::FtpConnection& ftp, const Entry& e, int* attempts);
  void Install(net::FtpConnection* ftp, const Entry& e);
  bool InstallFolderIsMain() const;
  // Copies the release's program files beside their place in the install
  // folder (".new").
  void StageProgramFiles();
  // Moves every staged file into place when no error was counted, else
  // removes them all.
  void PutStagedInPlace();

  struct Staged {
    std::string from, to;
  };

  Handover h_;
  std::string installFolder_;
  UpdateView& view_;
  std::vector<Entry> files_;
  std::vector<Staged> staged_;
  std::string release_;
  std::string error_;
  std::string logName_;
  int errors_ = 0;
};

}  // namespace updater

#endif  // ZUBO_UPDATER_UPSTART_H_
