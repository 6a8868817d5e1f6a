/*
 * Holds the accessors that convert or round posting-line fields, and a read-only probe for lines
 * under a protocol.
 */
#include "accounts/pnotad.h"

#include "platform/db/path_resolve.h"
#include "platform/os/file_case.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace journal {

rt::Date PNOTAD::DATAPROT() const {
  const db::Value v = FieldGet("DATAPROT");
  // A field holding another type gives a default-constructed date.
  if (const rt::Date* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

bool PNOTAD::ALIVA(double v) { return PutNum("ALIVA", rt::Round(v, 0)); }

bool ProtocolHasLines(const std::string& folder, long long number) {
  const std::string f = db::WithTrailingSlash(folder);
  if (!os::ExistingName(f, "pnotad.tdz")) return false;
  PNOTAD t(f, true, true);
  if (!t.IsOpen() || !t.SetOrder("NPROT")) return false;
  // Pads to 12 characters, as NUMPROT is stored: 7 becomes eleven blanks and "7".
  return t.Seek(db::Value(rt::PadL(std::to_string(number), 12))) && !t.Eof();
}

bool S_PNOTAD::ALIVA(double v) { return PutNum("ALIVA", rt::Round(v, 0)); }

}  // namespace journal
