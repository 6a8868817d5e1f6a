/*
 * Holds one program-wide RegistryEnv, built on first use, which SetRegistryEnv replaces as a
 * whole.
 */
#include "registry/registry_env.h"

#include <utility>

namespace registry {
namespace {

RegistryEnv& Current() {
  static RegistryEnv env;
  return env;
}

}  // namespace

const RegistryEnv& Env() { return Current(); }

void SetRegistryEnv(RegistryEnv env) { Current() = std::move(env); }

}  // namespace registry
