/*
 * Shows a label sheet as a grid of buttons on which the user picks the first label to print. A
 * click, Return or double click on a label goes through Select, which stores the number and has
 * SETLAB repaint the grid and the caption. The choice starts at 1, so confirming at once means the
 * whole sheet.
 */
#include "itemhistory/label_pickers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "ui/button_keys.h"

namespace itemhistory {
namespace {

// The two pictures of a label: one that will be printed, one left blank.
constexpr const char* kPrinted = "background: #f4e04d; font-family: monospace;";
constexpr const char* kBlank = "background: #fbf3b5;";

}  // namespace

LabelSheetPicker::LabelSheetPicker(QWidget* owner, int labels, int columns) : QDialog(owner), columns_(columns) {
  setWindowTitle("Prima etichetta in stampa");
  setModal(true);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GROUPBOX1");
  auto* barRow = new QHBoxLayout(bar);
  auto* close = new QPushButton("Conferma", bar);
  close->setObjectName("ANNULLA");
  close->setToolTip("F5 - Conferma");
  ui::KeyButtons(this, {close});
  // The button named ANNULLA accepts the dialog; it does not discard the choice.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  barRow->addStretch();
  barRow->addWidget(close);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int n = 1; n <= labels; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "PBLAB%02d", n);
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setToolTip("Stampa etichetta con tutte le successive");
    b->setFixedSize(50, 20);
    // Push buttons in a QDialog are auto-default, so a focused label would otherwise take over as
    // the dialog's default button.
    b->setAutoDefault(false);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, n] { Select(n); });
    // Numbers start at 1 and grid cells at 0: with five columns, label 7 goes to row 1, column 1.
    grid->addWidget(b, (n - 1) / columns, (n - 1) % columns);
    buttons_.push_back(b);
  }
  choice_ = new QLabel(this);
  choice_->setObjectName("FTETISEL");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addLayout(grid);
  layout->addWidget(choice_);
  close->setFocus();
  // Comes last because it needs all the buttons and the caption label to exist.
  SETLAB();
}

bool LabelSheetPicker::eventFilter(QObject* watched, QEvent* event) {
  // Return on a label, or a double click, chooses it as a picker's entry is
  // chosen: the label is taken and the sheet confirmed.
  const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
  if (it != buttons_.end()) {
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (enter || event->type() == QEvent::MouseButtonDblClick) {
      // The button's index in the list plus one is its label number. Returning true afterwards
      // stops the event from also reaching the button.
      Select(static_cast<int>(it - buttons_.begin()) + 1);
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LabelSheetPicker::Select(int label) {
  // A number outside the sheet is ignored and the earlier choice stays.
  if (label < 1 || label > static_cast<int>(buttons_.size())) return;
  selected_ = label;
  SETLAB();
}

bool LabelSheetPicker::Printed(int n) const { return n >= selected_; }

void LabelSheetPicker::SETLAB() {
  for (int i = 1; i <= static_cast<int>(buttons_.size()); ++i) {
    QPushButton* b = buttons_[static_cast<size_t>(i - 1)];
    b->setStyleSheet(Printed(i) ? kPrinted : kBlank);
    b->setText(Printed(i) ? "|||" : "");
  }
  // Division rounded up gives a row counted from 1: label 7 of five columns is (7 + 4) / 5 = 2,
  // and its column is 7 - 5 = 2.
  const int row = (selected_ + columns_ - 1) / columns_;
  const int column = selected_ - (row - 1) * columns_;
  choice_->setText(QString::fromUtf8("Etichetta selezionata: n° %1 (riga %2, colonna %3)")
                       .arg(selected_)
                       .arg(row)
                       .arg(column));
}

}  // namespace itemhistory
