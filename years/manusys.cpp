/*
 * Keeps the ticked maintenance options consistent, freezes them when the run is confirmed, and
 * calls the chosen tasks one after another.
 */
#include "years/manusys.h"

#include <memory>

#include "data/datatable.h"

namespace years {

MANUSYS::MANUSYS() {
  boxes_.indici = boxes_.delexp = boxes_.giacenze = boxes_.totCliFo = true;
}

void MANUSYS::SetGiacenze(bool on) {
  boxes_.giacenze = on;
  giaIniEnabled_ = on;
  if (!on) boxes_.giaIni = false;
}

void MANUSYS::SetGiaIni(bool on) { boxes_.giaIni = on && giaIniEnabled_; }

bool MANUSYS::AVVIA() {
  // The run uses this copy, so later ticks do not change it.
  choice_ = boxes_;
  PackSessions();
  started_ = choice_.indici || choice_.giacenze || choice_.totCliFo || choice_.giaIni;
  return started_;
}

bool PackSessions() {
  std::unique_ptr<data::DataTable> sessions = data::OpenTable("GUSES", {}, false);
  return sessions && sessions->IsOpen() && sessions->Pack();
}

void RunMaintenance(const MaintenanceChoice& choice, const MaintenanceTasks& tasks) {
  const auto run = [&](bool chosen, const std::function<void()>& task, bool pause) {
    // An empty task is skipped like an unticked one; calling it would throw.
    if (!chosen || !task) return;
    task();
    if (pause && tasks.between) tasks.between();
  };
  run(choice.indici, tasks.indici, true);
  run(choice.delexp, tasks.delexp, true);
  run(choice.giaIni, tasks.giacini, true);
  run(choice.giacenze, tasks.inventario, true);
  // No pause here, as no task follows.
  run(choice.totCliFo, tasks.verifatt, false);
}

}  // namespace years
