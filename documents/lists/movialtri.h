// MOVIALTRI: the list of the other stock movements ("Movimenti Diversi"):
// loads, unloads and the like (A "X") with their closing documents, by tab
// (Tutti, Ricevuti, Emessi, Altri), by the subject or the document group of
// the selected movement, searched by number, causale or subject; it opens,
// creates and deletes movements and starts their automatic closing.
//
// Contract:
// - FILTRA applies the subject or group view with notifications suspended,
//   returns to the movement last opened (else the last of the view) and
//   refreshes the browser once. Open, delete and both views need a movement.
// - The side and kind letters of the movement last opened or deleted are
//   kept for a new movement (empty before the first).
// - The form is opened through the document list's form opener; without it
//   New and Open stay disabled with "non ancora disponibile".
#ifndef ZUBO_DOCUMENTS_LISTS_MOVIALTRI_H_
#define ZUBO_DOCUMENTS_LISTS_MOVIALTRI_H_

#include <memory>
#include <string>

#include "documents/lists/movialtri_logic.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "ui/brow2.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QTabBar;

namespace documents::lists {

class MOVIALTRI : public ui::ListWindow, public ui::ListOwner {
  Q_OBJECT

 public:
  explicit MOVIALTRI(std::unique_ptr<MOVIDOC> table = nullptr, QWidget* parent = nullptr);

  MOVIDOC& Table() const { return *table_; }
  const std::string& CACQVEN() const { return side_; }
  const std::string& Kind() const { return kind_; }
  const FilterState& Filter() const { return filter_; }
  QTabBar* Tabs() const { return tabs_; }
  QLineEdit* NumberBox() const { return cnumdoc_; }
  QLineEdit* CausaleBox() const { return ccausale_; }
  QLineEdit* NameBox() const { return cnome_; }
  void SetRecGoto(uint32_t recno) { nrecgoto_ = recno; }

  void FILTRA();
  void UNO_TUTTI();
  void UNO_TUTTI_DOC();
  void EDITFORM(int mode) override;
  std::string OpenerName() const override { return "MAINWINDOW"; }
  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(3); }
  void ELIMINA() override;
  void AUTOGE();

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool OnSearch(const std::string& name, const QString& text) override;

 private:
  void SetPicture(const std::string& button, const std::string& picture);
  void SelectAll();

  MOVIDOC* table_;
  QString caption_;  // the caption without the filter's words
  std::string side_;
  std::string kind_;
  FilterState filter_;
  uint32_t nrecgoto_ = 0;
  bool searching_ = false;
  QTabBar* tabs_;
  QLineEdit* cnumdoc_;
  QLineEdit* ccausale_;
  QLineEdit* cnome_;
};

// The menu command _MOVIALTRI.
void OpenMovialtri(QMdiArea* area);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_MOVIALTRI_H_
