/*
 * Builds the search dialog and fills its list on request. Picking a field in the combo box sets
 * choice_, empties the text and the list and gives the list that field's columns; TROVA then
 * passes choice_ and the text to FindInRegistry and shows the rows it returns. choice_ and the
 * columns have to stay in step, as the rows are laid out by column position.
 */
#include "registry/window/anafind.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "registry/anafind_logic.h"
#include "ui/images.h"
#include "ui/upper_edit.h"

namespace registry {

ANAFIND::ANAFIND(QWidget* owner)
    : ui::DetailDialog("Ricerca Approfondita", owner),
      field_(new QComboBox(this)),
      search_(new QLineEdit(this)),
      results_(new QTableWidget(this)) {
  setObjectName("ANAFIND");
  // The base dialog's SALVA button serves as the search button, which is why Save runs the search;
  // TROVA looks it up by its new name.
  QPushButton* trova = Button("SALVA");
  trova->setObjectName("TROVA");
  ui::SetButtonImage(*trova, ui::Bitmap("ESEGUI"), "F5 - Avvia Ricerca");

  auto* label = new QLabel("Ricerca in", this);
  label->setObjectName("FT1");
  label->setBuddy(field_);
  field_->setObjectName("CBCAMPO");
  for (const std::string& caption : FindCaptions()) field_->addItem(QString::fromStdString(caption));
  search_->setObjectName("CSEARCH");
  ui::MakeUpperCase(search_);
  search_->setMinimumWidth(QFontMetrics(search_->font()).averageCharWidth() * 40);
  results_->setObjectName("LWFIND");
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setShowGrid(true);
  results_->verticalHeader()->hide();
  results_->horizontalHeader()->setSectionsMovable(true);
  results_->setMinimumSize(600, 300);

  Form()->addWidget(label, 0, 0);
  Form()->addWidget(field_, 0, 1);
  Form()->addWidget(search_, 0, 2);
  Form()->addWidget(results_, 1, 0, 1, 3);
  // activated comes only from the user's own choice, so the constructor calls NEWCOL itself, with
  // the 1 that choice_ starts at.
  connect(field_, &QComboBox::activated, this, &ANAFIND::LISTBOXSELECT);
  NEWCOL(1);
}

void ANAFIND::NEWCOL(int choice) {
  results_->setRowCount(0);
  const std::vector<FindColumn> columns = FindColumns(choice);
  results_->setColumnCount(static_cast<int>(columns.size()));
  const int charWidth = QFontMetrics(results_->font()).averageCharWidth();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    results_->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromStdString(columns[i].heading)));
    // Widths are given in characters: 30 of them at 7 pixels each make 210.
    results_->setColumnWidth(i, columns[i].width * charWidth);
  }
}

void ANAFIND::LISTBOXSELECT(int index) {
  search_->clear();
  // Choices count from 1: the first caption, index 0, is choice 1.
  choice_ = index + 1;
  NEWCOL(choice_);
}

void ANAFIND::TROVA() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<QPushButton*> buttons = {Button("AIUTO"), Button("TROVA"), Button("ABBANDONA")};
  std::vector<bool> enabled;
  for (QPushButton* b : buttons) {
    // Remembered so that a button already disabled stays so after the search.
    enabled.push_back(b->isEnabled());
    b->setEnabled(false);
  }
  results_->setRowCount(0);
  const std::vector<FindRow> rows = FindInRegistry(choice_, search_->text().toStdString());
  // The rows must exist first: setItem puts nothing in a cell outside the table.
  results_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()) && c < results_->columnCount(); ++c) {
      results_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    }
  }
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(enabled[i]);
  QApplication::restoreOverrideCursor();
}

bool ANAFIND::Save() {
  TROVA();
  return false;
}

void OpenAnafind(QWidget* owner) {
  ANAFIND dialog(owner);
  dialog.exec();
}

}  // namespace registry
