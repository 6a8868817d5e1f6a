// AGENDACAT: the categories window, "Categoria Scadenze": the list of the
// categories of TODO_C, an edit for a new name (20 characters) and the
// buttons Salva (add), Elimina voce (delete the highlighted one), Abbandona.
// Each addition and removal is written at once.
#ifndef ZUBO_DUEDATES_AGENDACAT_H_
#define ZUBO_DUEDATES_AGENDACAT_H_

#include <QDialog>
#include <memory>

#include "duedates/core/todo_c.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace duedates {

class AGENDACAT : public QDialog {
  Q_OBJECT

 public:
  explicit AGENDACAT(QWidget* owner);
  ~AGENDACAT() override;

  QListWidget* List() const { return list_; }
  QLineEdit* Edit() const { return edit_; }
  QPushButton* DeleteButton() const { return elimina_; }

  void SALVA();
  void ELIMINA();
  void ABBANDONA() { reject(); }

 private:
  void Refresh(const QString& select = {});

  std::unique_ptr<TODO_C> table_;
  QListWidget* list_;
  QLineEdit* edit_;
  QPushButton* elimina_;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_AGENDACAT_H_
