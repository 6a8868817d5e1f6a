#include "pdf/window/lprform.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/gui/function_keys.h"
#include "ui/images.h"

namespace pdf {

namespace lprform {

QPushButton* MakeButton(QWidget* parent, const char* name, const ui::Image& image, std::string_view tip) {
  return ui::MakeImageButton(parent, name, image, ui::ButtonTip(0, tip));
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const std::string& text, bool editable) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(name);
  edit->setEnabled(editable);
  return edit;
}

}  // namespace lprform

LPRFORM::LPRFORM(STAMPANTE& logic, STAMPANTE::FormStart start, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      logic_(logic),
      start_(std::move(start)) {
  setObjectName("LprForm");
  setWindowTitle("Dettaglio stampante");
  setModal(true);
  const bool editable = start_.mode != 'O';
  const PrinterEntry& entry = start_.entry;
  name_ = lprform::MakeEdit(this, "CLPRSET", entry.name, editable);
  address_ = lprform::MakeEdit(this, "CIPSET", entry.address, editable);
  port_ = lprform::MakeEdit(this, "CPORTSET", entry.port, editable);
  default_ = new QCheckBox("Stampante predefinita", this);
  default_->setObjectName("CBSETP");
  default_->setChecked(entry.flag == "X");

  auto* band = new QGroupBox(this);
  band->setObjectName("GROUPBOX1");
  auto* bar = new QHBoxLayout(band);
  bar->setContentsMargins(4, 2, 4, 2);
  QPushButton* aiuto = lprform::MakeButton(this, "AIUTO", ui::AIUTO(), "Aiuto");
  QPushButton* salva = lprform::MakeButton(this, "SALVA", ui::SALVA(), "Conferma l' operazione");
  QPushButton* annulla = lprform::MakeButton(this, "ANNULLA", ui::ABBANDONA(), "Abbandona");
  bar->addWidget(aiuto);
  bar->addStretch();
  bar->addWidget(salva);
  bar->addWidget(annulla);

  auto* form = new QGridLayout;
  const struct {
    const char* name;
    const char* caption;
    QLineEdit* edit;
    int chars;
  } rows[] = {{"FTLPR", "Stampante", name_, 33},
              {"FTIP", "Indirizzo IP", address_, 16},
              {"FTPORT", "Porta", port_, 33}};
  int row = 0;
  for (const auto& r : rows) {
    auto* label = new QLabel(r.caption, this);
    label->setObjectName(r.name);
    label->setBuddy(r.edit);
    r.edit->setMinimumWidth(r.edit->fontMetrics().averageCharWidth() * r.chars);
    form->addWidget(label, row, 0);
    form->addWidget(r.edit, row, 1, Qt::AlignLeft);
    r.edit->installEventFilter(this);
    ++row;
  }
  form->addWidget(default_, row, 1);
  form->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(band);
  layout->addLayout(form);
  layout->addStretch();

  setTabOrder(name_, address_);
  setTabOrder(address_, port_);
  setTabOrder(port_, default_);
  setTabOrder(default_, aiuto);
  setTabOrder(aiuto, salva);
  setTabOrder(salva, annulla);
  (editable ? static_cast<QWidget*>(name_) : default_)->setFocus();

  connect(salva, &QPushButton::clicked, this, &LPRFORM::SALVA);
  connect(annulla, &QPushButton::clicked, this, &LPRFORM::ANNULLA);
  // The keys of every detail form: Enter in a field and F5 save, F4
  // abandons (Esc too, as a dialog does).
  for (QPushButton* b : {aiuto, salva, annulla}) b->setAutoDefault(true);
  salva->setDefault(true);
  gui::FunctionKeys* keys = gui::FunctionKeys::Of(this);
  keys->Take({4, 5});
  connect(keys, &gui::FunctionKeys::pressed, this, [this](int n) {
    // Queued: a refusal shows a box, which must not open inside the
    // shortcut's dispatch.
    QTimer::singleShot(0, this, [this, n] {
      if (n == 4) ANNULLA();
      if (n == 5) SALVA();
    });
  });
}

QPushButton* LPRFORM::Button(const char* name) const { return findChild<QPushButton*>(name); }

bool LPRFORM::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Only a move within the form: a box or another window taking the focus
    // must not be fought over.
    const bool withinForm =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
    if (edit != nullptr && withinForm && edit->isEnabled() && edit->text().isEmpty()) {
      QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LPRFORM::SALVA() {
  const STAMPANTE::FormInput input{name_->text().toStdString(), address_->text().toStdString(),
                                   port_->text().toStdString(), default_->isChecked()};
  STAMPANTE::Field refused = STAMPANTE::Field::kNone;
  if (!logic_.SALVA(start_, input, &refused)) {
    QLineEdit* edit = refused == STAMPANTE::Field::kName      ? name_
                      : refused == STAMPANTE::Field::kAddress ? address_
                      : refused == STAMPANTE::Field::kPort    ? port_
                                                              : nullptr;
    if (edit != nullptr) {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
    }
    return;
  }
  lok_ = true;
  accept();
}

void LPRFORM::ANNULLA() {
  lok_ = false;
  reject();
}

}  // namespace pdf
