// The agenda's menu items that open the due-date prints, the export and the
// balances. Those windows register here at start-up; until they do, the
// items are disabled with "non ancora disponibile".
#ifndef ZUBO_DUEDATES_AGENDA_HOOKS_H_
#define ZUBO_DUEDATES_AGENDA_HOOKS_H_

#include <functional>

namespace duedates {

class AGENDA;

struct AgendaHooks {
  std::function<void(AGENDA&)> stampa;  // "Stam&pa"
  std::function<void(AGENDA&)> expage;  // "Esporta &dati"
  std::function<void(AGENDA&)> saldi;   // "&Saldi"
};

void SetAgendaHooks(AgendaHooks hooks);
const AgendaHooks& CurrentAgendaHooks();

}  // namespace duedates

#endif  // ZUBO_DUEDATES_AGENDA_HOOKS_H_
