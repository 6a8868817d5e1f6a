// ANAGRAFICA: the registry window. One tab per kind of subject (Clienti,
// Fornitori, Vettori, Sedi / Magazzini, Altri, Tutti) over one list of the
// registry, quick searches by name and VAT number below it, and the buttons
// and keys that create (F2), open (F3), delete (F6) a subject and close the
// window (F4). The detail form edits the list's own table object.
//
// Contract:
// - FILTRA applies the selected tab's order and scope, empties the search
//   boxes without searching and puts the focus in the name box. MODIFICA
//   and ELIMINA (and F3, F6) work only while the list stands on a subject.
// - Typing in the name box seeks the name in the tab's kind; typing in the
//   VAT box moves to "Tutti" and seeks the VAT number among all subjects.
// - The deletion refuses to act without a current subject (registry
//   logic); the keys stay with the window after it, as its buttons do.
// - After a form that stored something the list shows its view again, on
//   the stored subject when the view holds it.
#ifndef ZUBO_REGISTRY_WINDOW_ANAGRAFICA_H_
#define ZUBO_REGISTRY_WINDOW_ANAGRAFICA_H_

#include <memory>
#include <string>

#include "registry/anagrafi.h"
#include "registry/anagrafica_logic.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QTabBar;

namespace registry {

class ANAGRAFICA : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit ANAGRAFICA(Kind start = Kind::kAll, std::unique_ptr<ANAGRAFI> table = nullptr, QWidget* parent = nullptr);

  ANAGRAFI& Table() const { return *table_; }
  Kind CurrentKind() const { return kind_; }
  QTabBar* Tabs() const { return tabs_; }
  QLineEdit* NameBox() const { return cnome_; }
  QLineEdit* VatBox() const { return cpiva_; }

  void FILTRA();
  // 0 a new subject, 2 the current one.
  void EDITFORM(int mode);
  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(2); }
  void ELIMINA() override;
  void FIND();
  void STAMPA() override;

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool OnSearch(const std::string& name, const QString& text) override;

 private:
  ANAGRAFI* table_;
  Kind kind_;
  QTabBar* tabs_;
  QLineEdit* cnome_;
  QLineEdit* cpiva_;
  bool search_ = false;
};

// The menu commands CLIENTI (customers), FORNITORI (suppliers) and
// _ANAGRAFICA (all): the window, modal over the main window.
void OpenAnagraficaWindow(QMdiArea* area, Kind start);

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_ANAGRAFICA_H_
