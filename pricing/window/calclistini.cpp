/*
 * Collects the filters, mark-ups and base of a price-list recalculation and runs it from the
 * dialog. Save turns the controls into a RecalcRequest, passes it to RecalcLists with a callback
 * and shows the message that comes back. The callback pumps the event queue during the run, so
 * clicks can re-enter the dialog while Save is still on the stack. For that case Save and
 * QueryAbandon share running_ and cancel_.
 */
#include "pricing/window/calclistini.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/globals.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace pricing {
namespace {

// The entries come by value, so sorting leaves the caller's list alone. NoInsert keeps typed text
// from becoming an entry.
QComboBox* Editable(QWidget* owner, const char* name, std::vector<std::string> entries) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  // Qt selects the first entry added to an empty box, so without this the filter would start on
  // that entry.
  box->setCurrentIndex(-1);
  box->setEditText({});
  return box;
}

// Must run before Editable sorts the list, while the heading is still in first place.
std::vector<std::string> Codes(std::vector<std::string> list) {
  if (!list.empty()) list.erase(list.begin());  // the "all" heading
  return list;
}

}  // namespace

CALCLISTINI::CALCLISTINI(QWidget* owner)
    : ui::DetailDialog("Ricalcolo Listini", owner),
      supplier_(Editable(this, "CBFORNITORE", registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers))),
      category_(Editable(this, "CBCOD_M", Codes(tables::BOXCAT()))),
      type_(Editable(this, "CBCOD_T", Codes(tables::BOXTIPO()))),
      valorM_(new QRadioButton("Valor Medio", this)),
      costoUlt_(new QRadioButton("Costo Ultimo", this)),
      listPre_(new QRadioButton("Listini Precedenti", this)),
      message_(new QLabel(this)) {
  SetHelpTopic("Listini");
  Button("SALVA")->setToolTip("F5 - Conferma l' operazione");
  auto* filters = new QGroupBox("Filtri", this);
  auto* f = new QGridLayout(filters);
  f->addWidget(new QLabel("Fornitore", filters), 0, 0);
  f->addWidget(supplier_, 0, 1);
  f->addWidget(new QLabel("Categoria Merceologica", filters), 1, 0);
  f->addWidget(category_, 1, 1);
  f->addWidget(new QLabel("Tipo", filters), 2, 0);
  f->addWidget(type_, 2, 1);
  auto* params = new QGroupBox("Parametri di calcolo", this);
  auto* p = new QGridLayout(params);
  p->addWidget(new QLabel("Ricarico", params), 0, 1);
  p->addWidget(new QLabel("Arrotondamento", params), 0, 3);
  for (int n = 0; n < 4; ++n) {
    percent_[n] = new QLineEdit(params);
    percent_[n]->setObjectName(QString("PERC_%1").arg(n + 1));
    // The upper bound is the largest five-digit number, matching the length limit. A box left
    // empty reaches Request as an empty string.
    percent_[n]->setValidator(new QIntValidator(0, 99999, percent_[n]));
    percent_[n]->setMaxLength(5);
    rounding_[n] = new QLineEdit(params);
    rounding_[n]->setObjectName(QString("ARROTONDA_%1").arg(n + 1));
    rounding_[n]->setMaxLength(10);
    p->addWidget(new QLabel(QString("Listino %1").arg(n + 1), params), n + 1, 0);
    p->addWidget(percent_[n], n + 1, 1);
    p->addWidget(new QLabel("%", params), n + 1, 2);
    p->addWidget(rounding_[n], n + 1, 3);
  }
  auto* base = new QGroupBox("Base", this);
  auto* b = new QVBoxLayout(base);
  valorM_->setObjectName("RBVALOR_M");
  costoUlt_->setObjectName("RBCOSTO_ULT");
  listPre_->setObjectName("RBLIST_PRE");
  // The layout makes the buttons children of the group box, and Qt keeps radio buttons of one
  // parent mutually exclusive.
  for (QRadioButton* r : {valorM_, costoUlt_, listPre_}) b->addWidget(r);
  valorM_->setChecked(true);
  message_->setObjectName("FTMESSAGGIO");
  message_->setMinimumHeight(2 * message_->fontMetrics().height());
  Form()->addWidget(filters, 0, 0, 1, 2);
  Form()->addWidget(params, 1, 0);
  Form()->addWidget(base, 1, 1);
  Form()->addWidget(message_, 2, 0, 1, 2);
}

QRadioButton* CALCLISTINI::Base(RecalcBase base) const {
  return base == RecalcBase::kValorMedio ? valorM_ : base == RecalcBase::kCostoUltimo ? costoUlt_ : listPre_;
}

RecalcRequest CALCLISTINI::Request() const {
  RecalcRequest r;
  r.supplier = supplier_->currentText().toStdString();
  r.category = category_->currentText().toStdString();
  r.type = type_->currentText().toStdString();
  for (int n = 0; n < 4; ++n) r.lists[n] = {percent_[n]->text().toStdString(), rounding_[n]->text().toStdString()};
  r.base = costoUlt_->isChecked()  ? RecalcBase::kCostoUltimo
           : listPre_->isChecked() ? RecalcBase::kListiniPrecedenti
                                   : RecalcBase::kValorMedio;
  r.iva1 = shell::Glob().settings.iva1;
  return r;
}

bool CALCLISTINI::Save() {
  // A second confirm can arrive through processEvents below and must not start a nested run over
  // the same members.
  if (running_) return false;
  running_ = true;
  // A cancel left from an earlier run would otherwise stop this one.
  cancel_ = false;
  message_->setText("ATTENDERE Ricalcolo in corso!");
  Button("SALVA")->setEnabled(false);
  Button("ABBANDONA")->setToolTip("F4 - Interrompi il ricalcolo");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  data::PROGWIN progress;
  int asked = 0;
  result_ = RecalcLists(Request(), &progress, [this, &asked] {
    // Let the abandon button through now and then while the items are locked.
    if (++asked % 64 == 0) QApplication::processEvents();
    // Read after the events are handled: an abandon click delivered at the 64th call stops the run
    // there, one made just after it waits for the 128th.
    return cancel_;
  });
  QApplication::restoreOverrideCursor();
  QString text = QString::fromStdString(result_.message);
  text.replace('\r', '\n');
  message_->setText(text);
  Button("SALVA")->setEnabled(true);
  Button("ABBANDONA")->setToolTip("F4 - Abbandona");
  running_ = false;
  return false;  // the dialog stays open for further runs
}

// Refusing to close during a run keeps the members alive that Save is still using. The flag takes
// effect when the callback next returns it; the dialog then stays open, and a further abandon
// closes it.
bool CALCLISTINI::QueryAbandon() {
  if (!running_) return true;
  cancel_ = true;
  return false;
}

void OpenCalcListini(QMdiArea* area) {
  CALCLISTINI dialog(area != nullptr ? area->window() : nullptr);
  dialog.exec();
}

}  // namespace pricing
