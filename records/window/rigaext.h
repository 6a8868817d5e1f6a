// RIGAEXT: the "Descrizione estesa" dialog, where the user writes the
// extended description of one row (DEXT of its EXTRIG record, or of the
// table of the same layout the caller hands in). A read-only heading with
// the row's code and description, a multi-line edit, SALVA and ABBANDONA.
//
// Contract: a record held by another workstation is shown with SALVA
// disabled and the user is told why once the dialog is shown. After the
// dialog closes, LOK() is true when saving appended a record, NREC() its
// record number (0 otherwise), so the document form can undo it.
#ifndef ZUBO_RECORDS_WINDOW_RIGAEXT_H_
#define ZUBO_RECORDS_WINDOW_RIGAEXT_H_

#include <cstdint>
#include <string>

#include "records/rigaext_logic.h"
#include "ui/detail_dialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace documents {

// What the caller passes: the row key (up to 17 characters), code and
// description.
struct RigaExtRow {
  std::string key;
  std::string code;
  std::string description;
};

class RIGAEXT : public ui::DetailDialog {
  Q_OBJECT

 public:
  // `table`: null (the dialog opens EXTRIG) or an open table of the same
  // layout ordered on NRIGA, not owned.
  RIGAEXT(QWidget* owner, db::DbServer* table, const RigaExtRow& row);

  bool LOK() const { return edit_.Appended(); }
  uint32_t NREC() const { return edit_.AppendedRecno(); }

  QString CEXTEND() const;
  QString CRIGA() const;

 protected:
  bool Save() override;
  void showEvent(QShowEvent* event) override;

 private:
  RigaExtEdit edit_;
  QLineEdit* criga_;
  QPlainTextEdit* cextend_;
  bool told_ = false;
};

}  // namespace documents

#endif  // ZUBO_RECORDS_WINDOW_RIGAEXT_H_
