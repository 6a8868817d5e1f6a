// The saved state of a table cursor: what a routine puts back after it has
// searched a table that a window is showing.
#ifndef ZUBO_PLATFORM_DB_DB_STATE_H_
#define ZUBO_PLATFORM_DB_DB_STATE_H_

#include <cstdint>

#include "platform/db/field.h"
#include "platform/db/record_filter.h"

namespace db {

struct DbState {
  uint32_t recno = 0;  // 0 when the cursor stood at EOF
  int order = 0;       // 0 = record order
  Value top;           // scopes of that order; nil = none
  Value bottom;
  FilterPtr filter;    // null = no filter
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_DB_STATE_H_
