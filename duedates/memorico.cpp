/*
 * Lets the user pick how often a due date recurs and by what multiplier. The constructor builds
 * the controls and seeds them from the stored values; after that a choice in the period list
 * resets the multiplier, and saving copies the controls into the result members before the dialog
 * closes. Those members keep their defaults until then, so an opener has to check LOK() before
 * using the period or the multiplier.
 */
#include "duedates/memorico.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "duedates/core/recurrence.h"
#include "platform/rt/text.h"
#include "ui/images.h"

namespace duedates {

MEMORICO::MEMORICO(QWidget* owner, const std::string& period, int multiplier) : QDialog(owner) {
  setObjectName("MEMORICO");
  setWindowTitle("Scadenza ricorrente");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* salva = ui::MakeImageButton(bar, "SALVA", ui::SALVA(), ui::ButtonTip(5, "Salva"));
  QPushButton* abbandona = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), ui::ButtonTip(4, "Abbandona"));
  // Return in the period or the multiplier confirms, as in every other dialog; on a focused button it presses that one.
  for (QPushButton* b : {salva, abbandona}) b->setAutoDefault(true);
  salva->setDefault(true);
  barLayout->addStretch();
  barLayout->addWidget(salva);
  barLayout->addWidget(abbandona);
  layout->addWidget(bar);
  auto* perBox = new QGroupBox("Ricorrenza", this);
  auto* perLayout = new QHBoxLayout(perBox);
  periods_ = new QComboBox(perBox);
  periods_->setObjectName("CBPERI");
  // The length is passed along because a string_view need not end in a null.
  for (std::string_view p : kPeriodChoices) periods_->addItem(QString::fromUtf8(p.data(), static_cast<int>(p.size())));
  perLayout->addWidget(periods_);
  layout->addWidget(perBox);
  auto* multiBox = new QGroupBox("Moltiplicatore", this);
  auto* multiLayout = new QHBoxLayout(multiBox);
  multi_ = new QLineEdit(multiBox);
  multi_->setObjectName("CMULTI");
  multi_->setMaxLength(3);
  multi_->setAlignment(Qt::AlignRight);
  multi_->setValidator(new QIntValidator(0, 999, multi_));
  multiLayout->addWidget(multi_);
  layout->addWidget(multiBox);

  // findText compares the whole text, so the trailing blanks of the stored period must go first. A
  // blank period, an unknown one and entry 0 all give an index of 0 or less and open the dialog
  // with no recurrence and the multiplier disabled.
  const std::string p = rt::RTrim(period);
  const int index = p.empty() ? -1 : periods_->findText(QString::fromStdString(p));
  if (index <= 0) {
    periods_->setCurrentIndex(0);
    multi_->setEnabled(false);
  } else {
    // Setting the index from code does not emit activated, so LISTBOXSELECT does not run and a
    // stored multiplier of 3 is not replaced by 1.
    periods_->setCurrentIndex(index);
    multi_->setText(QString::number(multiplier));
  }
  connect(salva, &QPushButton::clicked, this, &MEMORICO::SALVA);
  connect(abbandona, &QPushButton::clicked, this, &MEMORICO::ABBANDONA);
  connect(periods_, &QComboBox::activated, this, &MEMORICO::LISTBOXSELECT);
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { SALVA(); });
  new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { ABBANDONA(); });
  periods_->setFocus();
}

// Qt emits activated for a user's choice even when the entry stays the same, so picking "Mesi"
// again turns a multiplier of 3 back into 1.
void MEMORICO::LISTBOXSELECT() {
  if (periods_->currentIndex() == 0) {
    multi_->clear();
    multi_->setEnabled(false);
  } else {
    multi_->setText("1");
    multi_->setEnabled(true);
  }
}

// Entry 0 is returned as an empty period, the form the constructor takes for none, and not as its
// label. The empty multiplier that goes with it becomes 0.
void MEMORICO::SALVA() {
  lok_ = true;
  cperio_ = periods_->currentIndex() == 0 ? std::string() : periods_->currentText().toStdString();
  nmulti_ = multi_->text().trimmed().isEmpty() ? 0 : multi_->text().trimmed().toInt();
  accept();
}

void MEMORICO::ABBANDONA() { reject(); }

}  // namespace duedates
