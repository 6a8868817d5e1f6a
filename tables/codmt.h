// CODMT: the maintenance window of the merchandise categories ("M") or the
// item types (any other letter), and CODMTFORM, its dialog of one code and
// its note. The window lists the codes in code order, moves to the first
// code that begins with what is typed in its search box; its keys and
// buttons are the list base's.
#ifndef ZUBO_TABLES_CODMT_H_
#define ZUBO_TABLES_CODMT_H_

#include <memory>
#include <string>

#include "tables/core/codmerc.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QPlainTextEdit;

namespace tables {

class CODMTFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // editMode "S" new, "M" change (the code read-only). A new code is
  // checked against `table` before the dialog closes.
  CODMTFORM(QWidget* owner, CodeNoteTable& table, const std::string& subjectMode, const std::string& editMode,
            const QString& code, const QString& note);

  bool LOK() const { return lok_; }
  const QString& SCODMT() const { return scodmt_; }
  const QString& SNOTE() const { return snote_; }
  QLineEdit* CodeEdit() const { return code_; }
  QPlainTextEdit* NoteEdit() const { return note_; }

 protected:
  bool Save() override;

 private:
  CodeNoteTable& table_;
  std::string subjectMode_;
  std::string editMode_;
  QLineEdit* code_;
  QPlainTextEdit* note_;
  bool lok_ = false;
  QString scodmt_;
  QString snote_;
};

class CODMT : public ui::ListWindow {
  Q_OBJECT

 public:
  CODMT(std::unique_ptr<CodeNoteTable> table, const std::string& mode, QWidget* parent = nullptr);

  CodeNoteTable& Table() const { return *table_; }
  QLineEdit* SearchBox() const { return search_; }

  void NUOVO() override { EDITFORM("S"); }
  void MODIFICA() override { EDITFORM("M"); }
  void ELIMINA() override;
  void EDITFORM(const std::string& editMode);

 protected:
  bool OnSearch(const std::string& name, const QString& text) override;

 private:
  CodeNoteTable* table_;
  std::string smt_;
  QLineEdit* search_;
};

// The menu commands _CODMERCEOL and _CODTIPO: the window over a new table
// object, modal over the main window.
void OpenCodMerceolWindow(QMdiArea* area);
void OpenCodTipoWindow(QMdiArea* area);

}  // namespace tables

#endif  // ZUBO_TABLES_CODMT_H_
