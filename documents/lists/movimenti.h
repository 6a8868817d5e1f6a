// MOVIMENTI: the list of the purchase ("A") or sales ("V") documents of the
// working year: a tab per kind (Ordini, DDT, Fatture, Note di credito, and
// Pagamenti or Incassi), the shared document browser over the window's own
// MOVIDOC object, two type-ahead searches (number, party), the party and
// related-document filters, and the commands that open, create and delete a
// document or run the batch issue, the reprint, the under-stock orders and
// the receipt import.
//
// Contract:
// - FILTRA applies the tab, side and filter to the table with notifications
//   suspended and refreshes the browser once; it returns to the record of
//   NRECGOTO when set (a form that saved), else to the last record of the
//   scope. A form opened from the list calls FILTRA on it.
// - The list never stands on, opens or prints a deleted record, nor one its
//   page does not show: when the record a closed form left is gone (deleted
//   by the form as it ended, or by another workstation) or of another page
//   (the credit note a form made from an invoice), the list stands on the
//   record it opened the form from, else on the next live one.
// - A document opens in the form as the kind it is, whatever the page.
// - Open, delete and both filters need a record; the batch button needs a
//   non-empty page; the receipt import works on the sales DDT page only.
// - The document and payment forms are opened through the opener installed
//   with SetDocumentFormOpener; without it New and Open stay disabled with
//   "non ancora disponibile".
// - The batch issue and the reprint keep the list's order, scope and record
//   and put them back when they end.
#ifndef ZUBO_DOCUMENTS_LISTS_MOVIMENTI_H_
#define ZUBO_DOCUMENTS_LISTS_MOVIMENTI_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/autodoc/autodoc.h"
#include "documents/lists/movimenti_logic.h"
#include "documents/lists/rifatt_logic.h"
#include "documents/store/movidoc.h"
#include "ui/brow2.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QTabBar;

namespace documents::lists {

class MOVIMENTI;

// The nine values handed to the document form and the payment form.
struct FormArgs {
  std::string side;     // the side of the document
  std::string kind;     // the kind letter of the list's page or of the movement
  int mode = 0;         // 0 new, 2 double click, 3 open
  QWidget* owner = nullptr;
  std::string ownerName;  // "MOVIMENTI" or "MOVIALTRI"
  // What the form calls after saving or abandoning: the list shows its view
  // again on `recno` (0: on the last record of the view).
  std::function<void(uint32_t recno)> filtra;
  std::string comprot;  // job order of the record
  bool automatic = false;
  uint32_t recno = 0;   // the record opened; 0 for a new document
  bool payment = false; // the payment form (a payment record) rather than the document form
};
// Opens the form for `args` over the list's own table object (modeless).
using DocumentFormOpener = std::function<void(MOVIDOC& table, const FormArgs& args)>;
void SetDocumentFormOpener(DocumentFormOpener opener);
bool FormOpenerInstalled();
void OpenDocumentForm(MOVIDOC& table, const FormArgs& args);

// The commands of the list that other subsystems give: each null until
// installed (its button then stays disabled with "non ancora disponibile").
struct ListHooks {
  // What the batch issue does with the documents it created (printing
  // them, opening them for checking).
  AutoDocHandOff autodocHandOff;
  // The reprint of the chosen documents through the document printer.
  std::function<void(MOVIMENTI& list, MOVIDOC& table, const std::vector<uint32_t>& recnos,
                     const RifattChoice& choice)>
      reprint;
  // Draws the summary ("RIEPFA") or statistics ("UTILFA") report from the
  // S_FATT work table into `file` (through RunReport); true when written.
  std::function<bool(const std::string& report, const std::string& file, const std::vector<std::string>& params)>
      drawSummary;
};
void SetListHooks(ListHooks hooks);
const AutoDocHandOff& ListHandOff();

// The state column's cells: a solid block of the state's colour.
gui::CellColors StateColors(const db::Value& value, const db::DbServer& record);

// What the start-up's VAT check found: a zero-rate code without its nature,
// and the codes of a generic nature that the exchange system refuses. The
// sales list warns of them when it opens.
void SetMissingNature(bool missing);
bool MissingNature();
void SetGenericNatures(std::vector<std::string> codes);
const std::vector<std::string>& GenericNatures();

class MOVIMENTI : public ui::ListWindow, public ui::ListOwner {
  Q_OBJECT

 public:
  // `side` "A" purchases or "V" sales; `table` the list's MOVIDOC (a new one
  // when null).
  MOVIMENTI(std::string side, std::unique_ptr<MOVIDOC> table = nullptr, QWidget* parent = nullptr);

  MOVIDOC& Table() const { return *table_; }
  const std::string& CACQVEN() const { return side_; }
  const std::string& CTDOC() const { return ctdoc_; }
  const std::string& CGENDOC() const { return cgendoc_; }
  const FilterState& Filter() const { return filter_; }
  Tab CurrentTab() const;
  QTabBar* Tabs() const { return tabs_; }
  QLineEdit* NumberBox() const { return cnumdoc_; }
  QLineEdit* NameBox() const { return cnome_; }
  // The record FILTRA returns to (a form sets it before calling FILTRA).
  void SetRecGoto(uint32_t recno) { nrecgoto_ = recno; }
  bool PaColumnShown() const;

  void FILTRA();
  void UNO_TUTTI();
  void UNO_TUTTI_DOC();
  void EDITFORM(int mode) override;
  std::string OpenerName() const override { return "MAINWINDOW"; }
  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(3); }
  void ELIMINA() override;
  void FATTURAZIONE(int mode = 0);
  void COMPILAO();
  void READBC();
  // The reprint, summary and statistics of the page (mode 'R': the sales
  // DDT print button).
  void RIFATT(int mode = 0);

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  bool OnSearch(const std::string& name, const QString& text) override;

 private:
  void SetPicture(const std::string& button, const std::string& picture, const QString& tooltip = {});
  void SetColumnSet(bool compact);
  // Goes to `recno`; when it is gone or off the page, to `fallback` when
  // that one is live on the page, else to the record after `recno` in the
  // list's order, else the last.
  void GoToLive(uint32_t recno, uint32_t fallback);
  // The current record read again; false when it is deleted, and the list
  // then stands where GoToLive(it, `fallback`) goes.
  bool OnLiveRecord(uint32_t fallback = 0);
  // Whether the live record `recno` belongs on the page but the filter
  // hides it.
  bool HiddenByFilter(uint32_t recno);

  MOVIDOC* table_;
  QString caption_;  // the caption without the filter's words
  std::string side_;
  std::string ctdoc_ = "P";
  std::string cgendoc_;
  FilterState filter_;
  uint32_t nrecgoto_ = 0;
  uint32_t nrecback_ = 0;  // where FILTRA goes when NRECGOTO's record is gone
  bool compact_ = false;
  bool searching_ = false;
  QTabBar* tabs_;
  QLineEdit* cnumdoc_;
  QLineEdit* cnome_;
};

// The menu commands _ACQUISTI ("A") and _VENDITE ("V").
void OpenMovimenti(QMdiArea* area, const std::string& side);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_MOVIMENTI_H_
