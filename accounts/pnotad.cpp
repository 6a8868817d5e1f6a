#include "accounts/pnotad.h"

#include "platform/rt/number.h"

namespace journal {

rt::Date PNOTAD::DATAPROT() const {
  const db::Value v = FieldGet("DATAPROT");
  if (const rt::Date* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

bool PNOTAD::ALIVA(double v) { return PutNum("ALIVA", rt::Round(v, 0)); }

bool S_PNOTAD::ALIVA(double v) { return PutNum("ALIVA", rt::Round(v, 0)); }

}  // namespace journal
