/*
 * Holds the program's single set of hooks in a function-local static, built on first use, so
 * installing them does not depend on the order of static initialisation.
 */
#include "items/core/bom_hook.h"

#include <utility>

namespace items {
namespace {

BomHooks& Hooks() {
  static BomHooks hooks;
  return hooks;
}

}  // namespace

void SetBomHooks(BomHooks hooks) { Hooks() = std::move(hooks); }
const BomHooks& Bom() { return Hooks(); }

}  // namespace items
