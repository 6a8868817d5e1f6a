// The data backup of the SBACK dialog: copies the working year's tables
// (data and memo files, not the indexes) and attachments, the shared
// settings and the operator and session tables to a folder the user chose:
//   target/zubo.ini, target/oper.tdz, target/guses.tdz,
//   target/<year>/<table>.tdz and .fpt, target/<year>/doc/<every file>.
// Files keep their names; an earlier backup there is overwritten.
//
// Contract:
// - Refuses a target that is missing, not a folder, or the data folder or a
//   folder inside it (the message line says why); nothing is copied.
// - Holds the exclusive-operation flag with code "4" while it copies, so
//   that no workstation starts writing meanwhile; a refused flag (the user
//   was told who holds it) copies nothing.
// - Every copy that fails is named; the run ends with a summary box.
#ifndef ZUBO_DATA_SBACK_H_
#define ZUBO_DATA_SBACK_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct BackupResult {
  bool started = false;              // the target was accepted and the flag taken
  int copied = 0;                    // files copied
  std::vector<std::string> failed;   // source paths that were not copied
};

// `messageLine` shows each step (the dialog's FTMSG) and lets pending events
// through; may be empty.
BackupResult RunBackup(const std::string& target,
                       const std::function<void(std::string_view)>& messageLine = {});

inline constexpr std::string_view kBackupRefused =
    "Non è possibile effettuare il salvataggio nel disco selezionato !";
inline constexpr std::string_view kBackupInsideData =
    "Non è possibile effettuare il salvataggio nella cartella dei dati !";

}  // namespace data

#endif  // ZUBO_DATA_SBACK_H_
