#include "tables/tables_env.h"

#include <utility>

namespace tables {
namespace tables_env_internal {

TablesEnv& Current() {
  static TablesEnv env;
  return env;
}

}  // namespace tables_env_internal

void SetTablesEnv(TablesEnv env) { tables_env_internal::Current() = std::move(env); }

const TablesEnv& Env() { return tables_env_internal::Current(); }

}  // namespace tables
