// A value as the business code and the runtime pass it around: nil, text
// (UTF-8), number (double), date or logical. The table engine stores and reads
// the same type, so a field's value goes to the picture formatter unchanged.
#ifndef ZUBO_PLATFORM_RT_VALUE_H_
#define ZUBO_PLATFORM_RT_VALUE_H_

#include <string>
#include <variant>

#include "platform/rt/date.h"

namespace rt {

using Value = std::variant<std::monostate, std::string, double, Date, bool>;

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_VALUE_H_
