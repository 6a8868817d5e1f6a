// The maintenance run: MANUSYS is the options dialog's logic ("Manutenzione
// Archivi"), RunMaintenance the fixed order in which the chosen tasks run.
//
// Contract:
// - The dialog starts with every task but the previous-year opening stock
//   ticked. That option can only be ticked with "Verifica magazzino":
//   unticking the stock check unticks and disables it; ticking the stock
//   check again enables it, unticked.
// - AVVIA packs the session table every time it is pressed, then closes the
//   dialog only when there is work beyond emptying the export folder (that
//   alone does not start a run).
// - The run order is index rebuild, export folder, opening stock, stock
//   recomputation, invoiced totals; a task that fails does not stop the
//   later ones.
#ifndef ZUBO_YEARS_MANUSYS_H_
#define ZUBO_YEARS_MANUSYS_H_

#include <functional>

namespace years {

struct MaintenanceChoice {
  bool indici = false;     // "Ricostruzione indici"
  bool delexp = false;     // "Vuota la cartella di esportazione dati"
  bool giacenze = false;   // "Verifica magazzino"
  bool totCliFo = false;   // "Totali Clienti/Fornitori"
  bool giaIni = false;     // "Verifica giacenza iniziale e totali ... anno precedente"
};

class MANUSYS {
 public:
  MANUSYS();

  const MaintenanceChoice& Boxes() const { return boxes_; }
  bool GiaIniEnabled() const { return giaIniEnabled_; }
  // Ticks or unticks a box, as a click does (the stock rule included).
  void SetIndici(bool on) { boxes_.indici = on; }
  void SetDelexp(bool on) { boxes_.delexp = on; }
  void SetGiacenze(bool on);
  void SetTotCliFo(bool on) { boxes_.totCliFo = on; }
  void SetGiaIni(bool on);

  // True when the dialog closes with a run to do (LAVVIATO); the choice is
  // then Choice().
  bool AVVIA();
  bool Started() const { return started_; }
  const MaintenanceChoice& Choice() const { return choice_; }

 private:
  MaintenanceChoice boxes_;
  MaintenanceChoice choice_;
  bool giaIniEnabled_ = true;
  bool started_ = false;
};

// Packs the session table of the data folder (the rows of closed sessions go);
// false when it could not be had exclusively, which the dialog goes past.
bool PackSessions();

struct MaintenanceTasks {
  std::function<void()> indici;
  std::function<void()> delexp;
  std::function<void()> giacini;
  std::function<void()> inventario;
  std::function<void()> verifatt;
  // Lets waiting events through between tasks.
  std::function<void()> between;
};

void RunMaintenance(const MaintenanceChoice& choice, const MaintenanceTasks& tasks);

}  // namespace years

#endif  // ZUBO_YEARS_MANUSYS_H_
