/*
 * Keeps one environment for the whole program in a function-local static, empty until
 * SetRegistryWindowEnv replaces it whole.
 */
#include "registry/window/registry_window_env.h"

#include <utility>

namespace registry {
namespace {

RegistryWindowEnv& Current() {
  static RegistryWindowEnv env;
  return env;
}

}  // namespace

void SetRegistryWindowEnv(RegistryWindowEnv env) { Current() = std::move(env); }

const RegistryWindowEnv& WindowEnv() { return Current(); }

}  // namespace registry
