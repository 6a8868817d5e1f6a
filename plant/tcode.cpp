#include "plant/tcode.h"

#include "data/lockr.h"
#include "data/table_folders.h"
#include "platform/os/file_case.h"
#include "platform/rt/text.h"

namespace plant {

bool LotCodesKept() {
  return os::ExistingName(data::DefaultFolder(*data::FindTable("TCODE")), "tcode.tdz").has_value();
}

bool LockLineCodes(TCODE& codes, std::string_view nextrig, unsigned seconds, std::vector<uint32_t>& locked) {
  if (rt::AllTrim(nextrig).empty()) return true;
  std::vector<uint32_t> rows;
  for (codes.ScopeLine(nextrig); !codes.Eof(); codes.Skip()) rows.push_back(codes.RecNo());
  codes.ClearScope();
  for (const uint32_t r : rows) {
    if (!data::LOCKRR(codes, seconds, r)) return false;
    locked.push_back(r);
  }
  return true;
}

}  // namespace plant
