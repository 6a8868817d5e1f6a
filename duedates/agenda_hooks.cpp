/*
 * Keeps the agenda's hooks in one static object, made at first use and replaced whole.
 */
#include "duedates/agenda_hooks.h"

#include <utility>

namespace duedates {
namespace {

AgendaHooks& Hooks() {
  static AgendaHooks hooks;
  return hooks;
}

}  // namespace

void SetAgendaHooks(AgendaHooks hooks) { Hooks() = std::move(hooks); }
const AgendaHooks& CurrentAgendaHooks() { return Hooks(); }

}  // namespace duedates
