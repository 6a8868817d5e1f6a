#include "documents/store/testprot.h"

#include <optional>

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "records/npro.h"
#include "records/number_text.h"

namespace documents {
namespace {

constexpr unsigned kCounterLockSeconds = 15;
constexpr char kNotLevel[] =
    "Il contatore dei protocolli non può essere allineato ai documenti registrati:\r";

bool Refuse(std::string_view why) {
  shell::ERROR(kNotLevel + std::string(why) + "\rNessun documento creato.");
  return false;
}

}  // namespace

bool TESTPROT(MOVIDOC& headers) {
  headers.ClearScope();
  long long highest = 0;
  std::string stored;
  const auto readHighest = [&headers, &highest, &stored] {
    highest = 0;
    stored.clear();
    if (headers.SetOrder("PROTOCOLLO") && headers.GoBottom() && !headers.Eof()) {
      stored = rt::AllTrim(headers.NUMPROT());
      highest = LeadingInteger(stored);
    }
  };
  readHighest();
  NPRO counters;
  if (!counters.IsOpen() || counters.LastRec() < 1 || !counters.GoTo(1)) {
    return Refuse("l' archivio dei contatori non è disponibile.");
  }
  if (LeadingInteger(rt::RTrim(counters.N())) >= highest) return true;

  if (!data::LOCKR(counters, kCounterLockSeconds)) return Refuse("il contatore è in uso da un altro operatore.");
  // Both read again under the lock: another workstation may have moved the
  // counter on, or deleted the document at the top and given its protocol
  // back (its header goes before its number does): raised over that number,
  // the counter would leave it a gap nobody is told of.
  readHighest();
  const std::string counter = rt::AllTrim(counters.N());
  bool ok = false;
  if (LeadingInteger(counter) >= highest) {
    ok = true;
  } else {
    shell::LOGG("e", "Protocollo " + counter + " rilevato Movimen: " + stored, shell::Glob().dataFolder);
    const int width = counters.LEN() > 0 ? static_cast<int>(counters.LEN()) : kProtocolWidth;
    const std::optional<std::string> value = RightAligned(highest, width);
    ok = value && counters.N(*value) && counters.Commit();
  }
  data::UNLOCKR(counters);
  return ok || Refuse("il contatore non può essere scritto.");
}

}  // namespace documents
