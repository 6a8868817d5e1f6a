// TRACKFIND: "Ricerca oggetti", the search of a lot or serial code through
// the business years, from the working year backwards, one year per press
// of the search button. The rules are TrackfindLogic's.
#ifndef ZUBO_PRODUCTION_TRACKFIND_H_
#define ZUBO_PRODUCTION_TRACKFIND_H_

#include <QDialog>
#include <memory>

#include "production/core/trackfind.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace production {

class TRACKFIND : public QDialog {
  Q_OBJECT

 public:
  explicit TRACKFIND(QWidget* owner = nullptr);

  TrackfindLogic& Logic() { return *logic_; }
  QLineEdit* CodeEdit() const { return code_; }
  QComboBox* ItemBox() const { return items_; }
  QTreeWidget* List() const { return list_; }

  void FIND();
  void ABBANDONA() { close(); }

 private:
  void LISTBOXSELECT();
  void NEWLIST();

  std::unique_ptr<TrackfindLogic> logic_;
  QLineEdit* code_;
  QComboBox* items_;
  QTreeWidget* list_;
  bool filling_ = false;
};

// The menu command _TRACKFIND: the search over the main window.
void OpenTrackfind(QWidget* owner);

}  // namespace production

#endif  // ZUBO_PRODUCTION_TRACKFIND_H_
