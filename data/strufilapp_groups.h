// The three parts of the data dictionary, one per group; only the
// dictionary's own files include this.
#ifndef ZUBO_DATA_STRUFILAPP_GROUPS_H_
#define ZUBO_DATA_STRUFILAPP_GROUPS_H_

#include <span>

#include "data/strufilapp.h"

namespace data {
namespace strufilapp_group1 {
std::span<const TableDef> Tables();
}
namespace strufilapp_group2 {
std::span<const TableDef> Tables();
}
namespace strufilapp_group3 {
std::span<const TableDef> Tables();
}
}  // namespace data

#endif  // ZUBO_DATA_STRUFILAPP_GROUPS_H_
