// The job-order window's "Carico" and "Scarico" tabs: the documents charged
// to the job order (purchase orders, DDTs and other load movements, work
// sheets, purchase invoices) and those issued from it (sales DDTs and other
// unload movements, sales invoices). Each sub-tab lists its documents with
// their totals; the window's new, detail and remove buttons open the
// document form or the work-sheet window, or delete the selected record;
// "Compila ordini" proposes the purchase orders the job order still lacks.
//
// Contract:
// - Each document list has a document table of its own, narrowed to the job
//   order's documents of its kind whenever the sub-tab is shown or a
//   document opened from it is saved or abandoned.
// - The work sheets open in the work-sheet window (STATINO), modally over
//   the job-order window; without a window (SetWorkSheetWindow({})) new and
//   detail are disabled there, with the tooltip "non ancora disponibile".
#ifndef ZUBO_PRODUCTION_COMMDETT_LOADS_H_
#define ZUBO_PRODUCTION_COMMDETT_LOADS_H_

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace data {
class DataTable;
}
namespace documents {
class MOVIDOC;
}
namespace gui {
class DataBrowser;
}

namespace production {

// The work-sheet window: `mode` 0 a new sheet of the job order `comprot`, 3
// the sheet `sheets` stands on.
using WorkSheetWindow =
    std::function<void(QWidget* owner, data::DataTable& sheets, int mode, const std::string& comprot)>;
void SetWorkSheetWindow(WorkSheetWindow window);
const WorkSheetWindow& CurrentWorkSheetWindow();

// One document list (TCCOMCS_ORDINI, TCCOMCS_DDT, TCCOMCS_FATTURE): the
// documents of one kind with their totals below.
class JobDocsPage : public QWidget {
  Q_OBJECT

 public:
  JobDocsPage(QWidget* parent, char side, char kind);
  ~JobDocsPage() override;

  char Kind() const { return kind_; }
  documents::MOVIDOC& Table() const { return *table_; }
  gui::DataBrowser* List() const { return list_; }
  QLineEdit* T_IMPORTO() const { return taxable_; }
  QLineEdit* T_IVA() const { return vat_; }
  QLineEdit* T_TOT() const { return total_; }

  // Narrows the list to the job order's documents, shows the totals and
  // selects the last document.
  void FILTRA(const std::string& comprot);

 private:
  char side_;
  char kind_;
  std::unique_ptr<documents::MOVIDOC> table_;
  gui::DataBrowser* list_;
  QLineEdit* taxable_;
  QLineEdit* vat_;
  QLineEdit* total_;
};

// The work sheets of the job order (TCCOMCS_STATINI).
class JobSheetsPage : public QWidget {
  Q_OBJECT

 public:
  explicit JobSheetsPage(QWidget* parent);
  ~JobSheetsPage() override;

  data::DataTable& Table() const { return *table_; }
  gui::DataBrowser* List() const { return list_; }
  void FILTRA(const std::string& comprot);

 private:
  std::unique_ptr<data::DataTable> table_;
  gui::DataBrowser* list_;
};

// TCCOMM_CARICO (side 'A') and TCCOMM_SCARICO (side 'V').
class JobDocumentsTab : public QWidget {
  Q_OBJECT

 public:
  // What the tab reads of the job-order window and how it sets its new (6),
  // detail (7) and remove (8) buttons, with their tooltips.
  struct Owner {
    std::function<std::string()> comprot;
    std::function<std::string()> description;
    std::function<void(int number, bool enabled, const QString& tooltip)> setButton;
  };
  JobDocumentsTab(QWidget* parent, char side, Owner owner);

  char Side() const { return side_; }
  QTabWidget* SubTabs() const { return tabs_; }
  // The page of `kind` (nullptr when the tab has none).
  JobDocsPage* Page(char kind) const;
  JobSheetsPage* Sheets() const { return sheets_; }
  QPushButton* CompileButton() const { return compile_; }

  void FILTRA();
  void EDITFORM(int mode);
  void RIMUOVI();
  void COMPILAO();

 private:
  void SubTabChanged();
  void SetButtons(bool any);

  char side_;
  Owner owner_;
  char kind_ = 0;  // the sub-tab the user chose; none yet: the invoices show
  bool switching_ = false;
  QTabWidget* tabs_;
  JobDocsPage* orders_ = nullptr;
  JobDocsPage* transport_;
  JobSheetsPage* sheets_ = nullptr;
  JobDocsPage* invoices_;
  QPushButton* compile_ = nullptr;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_COMMDETT_LOADS_H_
