// The job-order windows: COMMMAIN, the register of the working year's job
// orders (search, customer filter, new, open, delete, state dialog, or, as a
// picker, the choice of a job order for a document); GESTCOMM, the state
// dialog; COMMDETT, the detail window of one job order (header, composition
// rows, parts tree, summary of standard and effective figures, processing
// steps); COMMCOMP, the editor of one composition row. The rules live in
// production/core.
#ifndef ZUBO_PRODUCTION_COMMMAIN_H_
#define ZUBO_PRODUCTION_COMMMAIN_H_

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/propfile.h"
#include "plant/commesse.h"
#include "plant/upcomm.h"
#include "plant/commpa.h"
#include "plant/commvo.h"
#include "production/core/composition.h"
#include "production/core/job_order.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QTabWidget;

namespace gui {
class DataBrowser;
}

namespace production {

class AttachmentBox;
class TCCOMM_LAVORAZIONI;
class TCCOMM_PARTICOLARI;
class TCCOMM_RIEPILOGO;
class JobDocumentsTab;

// The editor of one composition row: `editing` 0 for a new row, which takes
// the discount and VAT code of the customer `customer` as its defaults.
class COMMCOMP : public ui::DetailDialog {
  Q_OBJECT

 public:
  COMMCOMP(QWidget* owner, plant::COMMVO& rows, std::string nprot, uint32_t editing, const std::string& customer = {});
  uint32_t Saved() const { return editing_; }

 protected:
  bool Save() override;

 private:
  CompositionRow Gather() const;
  void ShowTotal();

  plant::COMMVO& rows_;
  std::string nprot_;
  uint32_t editing_;
  std::vector<data::FieldEdit> read_;  // the stored row as the editor read it
  QLineEdit* comp_;
  QLineEdit* voce_;
  QLineEdit* costo_;
  QLineEdit* un_;
  QLineEdit* qta_;
  QLineEdit* sconto_;
  QComboBox* iva_;
  QLineEdit* tot_;
  AttachmentBox* attachments_;
};

// The detail window of one job order over the register's table object:
// `recno` 0 makes a new job order (written only by its first save).
class COMMDETT : public ui::DetailDialog {
  Q_OBJECT

 public:
  COMMDETT(QWidget* owner, plant::COMMESSE& table, uint32_t recno);
  ~COMMDETT() override;

  uint32_t Record() const { return recno_; }
  const std::string& CCODICE() const { return nprot_; }
  QTabWidget* Tabs() const { return tabs_; }
  gui::DataBrowser* Rows() const { return rowsBrowser_; }
  TCCOMM_PARTICOLARI* Parts() const { return partsTab_; }
  TCCOMM_RIEPILOGO* Summary() const { return summaryTab_; }
  TCCOMM_LAVORAZIONI* Steps() const { return stepsTab_; }

  // The toolbar: each acts on the selected tab.
  void AGGIUNGI();
  void DETTAGLIO();
  void RIMUOVI();
  void EXPEPART();

  // The "Carico" and "Scarico" tabs.
  JobDocumentsTab* Loads() const { return loads_; }
  JobDocumentsTab* Unloads() const { return unloads_; }
  // Enables the bar's new (6), detail (7) or remove (8) button; a tooltip
  // replaces the button's own.
  void SETBUTTON(int number, bool enabled, const QString& tooltip = {});

 protected:
  bool Save() override;
  // The window stays while a document opened from its tabs is open.
  bool QueryAbandon() override;
  void done(int result) override;

 private:
  void MakeJobTabs();
  bool DocumentsOpen() const;
  // The loads or unloads tab the window shows, else nullptr.
  JobDocumentsTab* ShownJobTab() const;
  void JobTabShown();
  JobHeader Gather() const;
  // After a save: the fields another workstation changed since `loaded`
  // show what is stored; the others keep what was typed.
  void ShowStoredOver(const JobHeader& loaded);
  // Saves a new job order before its tabs are used; false keeps the first tab.
  bool SaveNew();
  void TabChanged(int index);
  // The selected tab shows the job order anew and sets the toolbar.
  void FilterTab();
  // The extended description of the current composition row.
  void RIGEXT();
  void Filter();
  void ShowAmount(double amount);
  // The amount follows the composition rows, and the tabs show them.
  void RowsChanged();

  plant::COMMESSE& table_;
  uint32_t recno_;
  std::string nprot_;
  JobHeader loaded_;  // the stored header as the window last read it
  std::unique_ptr<plant::COMMVO> rows_;
  QLabel* startLabel_;
  QLineEdit* inizio_;
  QLineEdit* scadenza_;
  QLineEdit* descriz_;
  QComboBox* nome_;
  QLineEdit* rif_;
  QLineEdit* importo_;
  QLineEdit* sconto_;
  QLineEdit* totale_;
  QLineEdit* note_;
  QLineEdit* corep_;
  AttachmentBox* attachments_;
  QTabWidget* tabs_;
  gui::DataBrowser* rowsBrowser_;
  TCCOMM_PARTICOLARI* partsTab_;
  TCCOMM_RIEPILOGO* summaryTab_;
  TCCOMM_LAVORAZIONI* stepsTab_;
  bool switching_ = false;
  JobDocumentsTab* loads_ = nullptr;
  JobDocumentsTab* unloads_ = nullptr;
  bool jobTabButtons_ = false;  // the bar's buttons are set for a loads or unloads tab
};

// The state dialog of the current job order: a new state, and with it (or
// alone) its summary printed ("Stampa su", the printer and copies chosen) or
// exported as a PDF file ("Esporta nella cartella"). Prints go to `queue`.
class GESTCOMM : public QDialog {
  Q_OBJECT

 public:
  GESTCOMM(QWidget* owner, plant::COMMESSE& table, pdf::PrintQueue& queue = pdf::SystemPrintQueue());

 private:
  // The job order's state as this dialog last read it: the one a choice is
  // made over.
  std::string shown_;
};

class COMMMAIN : public ui::ListWindow {
  Q_OBJECT

 public:
  // Picker mode: F3, Enter or a double click choose the current job order
  // (number and description) and close the register.
  using Chosen = std::function<void(const std::string& nprot, const std::string& descriz)>;
  explicit COMMMAIN(Chosen chosen = {}, QWidget* parent = nullptr);

  plant::COMMESSE& Table() const { return *table_; }

  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override;
  // Closes the register, unless a job order of it is still open: that one
  // comes forward instead, so that Esc never closes two windows at once.
  void ABBANDONA() override;
  void ELIMINA() override;
  void SALVA();  // F5: the state dialog
  void EDITFORM(int mode);
  QComboBox* Customers() const { return customers_; }

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool OnSearch(const std::string& name, const QString& text) override;

 private:
  void CustomerChosen(const QString& name);
  void DateSearch(bool delivery);

  plant::COMMESSE* table_;
  Chosen chosen_;
  QComboBox* customers_;
};

// The menu command _COMMMAIN.
void OpenCommmainWindow(QMdiArea* area);
// The register as a picker over `owner`, modal.
void PickJobOrder(QWidget* owner, const COMMMAIN::Chosen& chosen);

}  // namespace production

#endif  // ZUBO_PRODUCTION_COMMMAIN_H_
