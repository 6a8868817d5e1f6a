// ANAFIND: the in-depth search dialog of the registry ("Ricerca
// Approfondita"): a field to search in, a text, and the list of the
// subjects and contacts whose field holds the text anywhere, sorted by the
// subject's name (anafind_logic.h). It only shows: choosing a row opens
// nothing. Enter in the text, or "Avvia Ricerca", runs the search.
#ifndef ZUBO_REGISTRY_WINDOW_ANAFIND_H_
#define ZUBO_REGISTRY_WINDOW_ANAFIND_H_

#include "ui/detail_dialog.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace registry {

class ANAFIND : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit ANAFIND(QWidget* owner);

  QComboBox* CBCAMPO() const { return field_; }
  QLineEdit* CSEARCH() const { return search_; }
  QTableWidget* LWFIND() const { return results_; }

  void TROVA();
  // The columns of a choice (1 to 7), the list emptied.
  void NEWCOL(int choice);

 protected:
  // The search; the dialog stays open.
  bool Save() override;

 private:
  void LISTBOXSELECT(int index);

  QComboBox* field_;
  QLineEdit* search_;
  QTableWidget* results_;
  int choice_ = 1;
};

// The registry window's search command.
void OpenAnafind(QWidget* owner);

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_ANAFIND_H_
