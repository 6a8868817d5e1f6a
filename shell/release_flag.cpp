#include "shell/release_flag.h"

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "base/totlo.h"
#include "platform/rt/text.h"

namespace shell {

bool ReleaseStaleFlag() {
  const std::string flag = TotloValue();
  if (flag.empty()) {
    WARNING("Nessuna operazione esclusiva risulta in corso.");
    return false;
  }
  if (!CONFERMA(TotloWarningText(flag) +
                "\r\rSe l'operazione non è più in corso (il PC si è fermato durante il lavoro)"
                "\rsi può rilasciare l'uso esclusivo degli archivi.\rRilasciarlo ora ?")) {
    return false;
  }
  if (!ReleaseTotloForced()) {
    ERROR("Impossibile aggiornare il file " + Glob().SharedIni());
    return false;
  }
  LOGG("e", "Rilasciato l'uso esclusivo degli archivi di " + rt::AllTrim(flag.substr(1)), Glob().dataFolder);
  return true;
}

}  // namespace shell
