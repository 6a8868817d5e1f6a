/*
 * Edits one node: a work step with its time, standard hours and resources, or a component with its
 * quantity, cost and part number. DetailRequestOf() reads the current row into a request, which
 * goes to a replaceable runner if one is set and otherwise to the dialog; the node table itself is
 * not written here. In a step the time and the resources give the unit hours, these give the unit
 * cost, and the totals multiply both by the quantity, or by the duration if the step is timed. The
 * recompute runs when a box loses the focus or a resource is chosen.
 */
#include "production/node_detail.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "base/globals.h"
#include "base/msgbox.h"
#include "items/core/ore.h"
#include "plant/maccop.h"
#include "plant/maccut.h"
#include "platform/rt/number.h"
#include "platform/rt/typed_number.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"
#include "production/qt_text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "ui/button_keys.h"
#include "ui/images.h"

namespace production {
namespace {

// Built on first use and returned by reference, so that SetNodeDetailRunner() can assign to the
// one instance RunNodeDetail() tests.
NodeDetailRunner& Runner() {
  static NodeDetailRunner runner;
  return runner;
}

QString Number(double v) { return QString::fromStdString(rt::FormatItalian(v, 3, false)); }
std::optional<double> Parse(const QLineEdit* e) {
  return rt::ReadTypedNumber(e->text().toStdString());
}

std::string KindText(const std::string& kind) {
  if (kind == "I") return "Materia prima";
  if (kind == "P") return "Lavorazione";
  if (kind == "B") return "Prodotto";
  if (kind == "C") return "Complesso";
  return "";
}

double HourCost() { return shell::Glob().settings.oraSt; }

// The operators, machines ("M") or tools ("U") a step can name, with the
// none entry first.
QStringList ResourceList(int which) {
  QStringList out{plant::kNoResource};
  if (which == 0) {
    plant::MACCOP ops({}, true, true);
    // A table that does not open leaves the list with the none entry alone.
    if (ops.IsOpen()) {
      for (ops.GoTop(); !ops.Eof(); ops.Skip()) {
        if (!rt::AllTrim(ops.NOME()).empty()) out << Q(rt::RTrim(ops.NOME()));
      }
    }
  } else {
    plant::MACCUT res({}, true, true);
    const std::string kind = which == 1 ? "M" : "U";
    if (res.IsOpen()) {
      for (res.GoTop(); !res.Eof(); res.Skip()) {
        if (rt::AllTrim(res.MU()) == kind && !rt::AllTrim(res.DESCRIZ()).empty()) out << Q(rt::RTrim(res.DESCRIZ()));
      }
    }
  }
  out.removeDuplicates();
  // Sorting starts at the second entry to keep the none entry at index 0, where BuildStep()
  // selects it.
  std::sort(out.begin() + 1, out.end());
  return out;
}

// A blank text and the none entry mean the same; SALVA() stores either as an empty string.
bool IsNoResource(const QString& text) { return text.trimmed().isEmpty() || text == plant::kNoResource; }

// Index 0 is the operator, 1 the machine, 2 the tool. ResourceList(), resources_, the stored
// values and the arguments of CALC_OREST all follow this order.
constexpr const char* kResourceNames[] = {"CB_OPERATORE", "CB_MACCHINA", "CB_UTENSILE"};
constexpr const char* kResourceCaptions[] = {"Operatore", "Macchina", "Utensile"};

}  // namespace

NodeDetailDialog::NodeDetailDialog(QWidget* owner, NodeDetailRequest request)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), r_(std::move(request)) {
  setObjectName(r_.step ? "DETTP" : "DETTI");
  setWindowTitle(Q(r_.caption));
  auto* form = new QFormLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  QPushButton* save = ui::MakeImageButton(this, "SALVA", ui::SALVA(), ui::KeyedTooltip(5, "Salva"));
  QPushButton* quit = ui::MakeImageButton(this, "ABBANDONA", ui::ABBANDONA(), ui::KeyedTooltip(4, "Abbandona"));
  bar->addWidget(save);
  bar->addWidget(quit);
  form->addRow(bar);
  connect(save, &QPushButton::clicked, this, [this] { SALVA(); });
  connect(quit, &QPushButton::clicked, this, [this] { ABBANDONA(); });
  if (r_.step) {
    BuildStep(form);
  } else {
    BuildComponent(form);
  }
  notes_ = new QPlainTextEdit(Q(r_.values.notes), this);
  notes_->setObjectName("CNOTE");
  form->addRow("Note", notes_);
  // Must come before the keys are given out below, which look up the two attachment buttons by
  // object name.
  BuildAttachments(form);
  // The typing starts where the node is measured.
  QWidget* first = r_.timed ? static_cast<QWidget*>(hours_) : qta_;
  setFocusProxy(first);
  first->setFocus();
  // Saved by F5, abandoned by F4, the attachments' buttons on the keys left
  // free, as every window keys its buttons.
  ui::KeyButtons(this, {save, quit, findChild<QPushButton*>("ALALLE"), findChild<QPushButton*>("OPALLE")});
}

// A missing, empty or unreadable box counts as 0, so a recompute always has a number. Where the
// difference matters, SALVA() calls Parse() itself.
double NodeDetailDialog::Box(const QLineEdit* box) const {
  const std::optional<double> v = box == nullptr ? std::nullopt : Parse(box);
  return v.value_or(0);
}

void NodeDetailDialog::SetBox(QLineEdit* box, double v) {
  if (box != nullptr) box->setText(Number(v));
}

// Joins the two boxes as hours, colon and two-digit minutes, an empty box counting as 0: no hours
// and "5" give "0:05".
double NodeDetailDialog::Duration() const {
  const std::string h = rt::AllTrim(hours_->text().toStdString());
  const std::string m = rt::AllTrim(minutes_->text().toStdString());
  return items::ORE2DECI((h.empty() ? "0" : h) + ":" + rt::PadL(m.empty() ? "0" : m, 2, "0"));
}

// The measure is the quantity, or the duration of a timed step. Unit hours of 1,5 and a unit cost
// of 30 with a measure of 4 give 6 hours and 120.
void NodeDetailDialog::Totals(double measure) {
  SetBox(totHours_, Box(unitHours_) * measure);
  SetBox(totCost_, measure * Box(unitCost_));
}

// The unit cost is set first because Totals() reads it back from its box. At an hour cost of 20,
// unit hours of 1,5 cost 30.
void NodeDetailDialog::FullRecompute() {
  const double measure = r_.timed ? Duration() : Box(qta_);
  SetBox(unitCost_, Box(unitHours_) * HourCost());
  Totals(measure);
}

void NodeDetailDialog::TimeChanged() {
  const double time = Duration();
  // The unit hours of a timed step do not depend on its duration. For other steps an unchanged
  // time must stop here, or merely passing through the time boxes would overwrite unit hours typed
  // by hand.
  if (r_.timed || rt::IsZero(time - lastTime_, 6)) return;
  lastTime_ = time;
  // The standard hours of a unit are its time at the standard hours that
  // an hour of the step's operator, machine and tool counts for (1 without
  // them), as a change of those computes them.
  SetBox(unitHours_, CALC_OREST(resources_[0]->currentText().toStdString(), resources_[1]->currentText().toStdString(),
                                resources_[2]->currentText().toStdString())
                             .total *
                         time);
}

void NodeDetailDialog::BuildStep(QFormLayout* form) {
  const auto edit = [this](const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    // The filter is what brings a box's loss of focus to Left(); a box made without it would never
    // start a recompute.
    e->installEventFilter(this);
    return e;
  };
  qta_ = edit("SL_QTA");
  auto* quantity = new QGroupBox("Q.tà", this);
  quantity->setObjectName("GB_QTA");
  auto* ql = new QFormLayout(quantity);
  ql->addRow(rt::AllTrim(r_.unit).empty() ? QString(" ") : Q(rt::AllTrim(r_.unit)), qta_);
  hours_ = edit("CORE");
  hours_->setValidator(new QIntValidator(0, 999999999, hours_));
  minutes_ = edit("CMINUTI");
  // The validator lets 60 to 99 through; Left() turns them back.
  minutes_->setValidator(new QIntValidator(0, 99, minutes_));
  minutes_->setMaxLength(2);
  auto* time = new QGroupBox(r_.timed ? "Tempo lavorazione" : "Tempo per Unità", this);
  time->setObjectName("GB_TMP");
  auto* tl = new QHBoxLayout(time);
  tl->addWidget(hours_);
  tl->addWidget(new QLabel("h.", time));
  tl->addWidget(minutes_);
  tl->addWidget(new QLabel("'", time));
  auto* top = new QHBoxLayout;
  top->addWidget(quantity);
  top->addWidget(time);
  form->addRow(top);

  unitHours_ = edit("COREU");
  // A step costs its own standard hours at the hour's cost, in the flat list
  // and in the cost report alike: the unit cost follows the hours.
  unitCost_ = edit("CCOSTOU", true);
  totHours_ = edit("CORET", true);
  totCost_ = edit("CCOSTOT", true);
  auto* figures = new QFormLayout;
  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(new QLabel("Ore standard", this));
  unitRow->addWidget(unitHours_);
  unitRow->addWidget(new QLabel("€", this));
  unitRow->addWidget(unitCost_);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(new QLabel("Ore standard", this));
  totalRow->addWidget(totHours_);
  totalRow->addWidget(new QLabel("€", this));
  totalRow->addWidget(totCost_);
  figures->addRow("Unitario", unitRow);
  figures->addRow("Totale", totalRow);
  form->addRow(figures);

  const std::optional<std::string>* chosen[] = {&r_.values.op, &r_.values.machine, &r_.values.tool};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QComboBox(this);
    box->setObjectName(kResourceNames[i]);
    box->addItems(ResourceList(i));
    const QString current = Q(chosen[i]->value_or(""));
    if (IsNoResource(current)) {
      box->setCurrentIndex(0);
    } else {
      // A name stored on the node but no longer in the tables is added at the end, so that opening
      // and saving the node does not lose it.
      if (box->findText(current.trimmed()) < 0) box->addItem(current.trimmed());
      box->setCurrentIndex(box->findText(current.trimmed()));
    }
    // Qt sends activated on the user's choice, not when the code sets the index, so filling the
    // box asks no question.
    connect(box, &QComboBox::activated, this, [this] { ResourceChosen(); });
    resources_[i] = box;
    form->addRow(kResourceCaptions[i], box);
  }

  // Filling: the node's figures as stored.
  const std::string durata = rt::PadL(rt::AllTrim(r_.values.durata), 12);
  // The text is read as nine characters of hours, a separator and two of minutes, the layout
  // SALVA() writes. "2:05" padded to twelve has the 2 in the ninth place and 05 in the last two.
  hours_->setText(Q(rt::AllTrim(durata.substr(0, 9))));
  minutes_->setText(Q(rt::AllTrim(durata.substr(10, 2))));
  // The stored time is the starting point for TimeChanged(), so leaving an untouched box keeps the
  // stored hours.
  lastTime_ = Duration();
  SetBox(unitHours_, r_.values.orest);
  // The opening figure uses the request's rate; a recompute puts the hour cost of the settings in
  // its place.
  SetBox(unitCost_, r_.values.orest * r_.rate);
  if (r_.timed) {
    // A timed step is measured by its duration: the quantity box stays empty and disabled, and
    // SALVA() reads it as 0.
    qta_->clear();
    quantity->setEnabled(false);
    SetBox(totHours_, items::ORE2DECI(durata) * r_.values.orest);
    SetBox(totCost_, Box(totHours_) * HourCost());
  } else {
    SetBox(qta_, r_.values.qta);
    Totals(r_.values.qta);
  }
}

// These boxes have no event filter, since nothing is derived from them; their contents are checked
// in SALVA().
void NodeDetailDialog::BuildComponent(QFormLayout* form) {
  qta_ = new QLineEdit(Number(r_.values.qta), this);
  qta_->setObjectName("SL_QTA");
  form->addRow(rt::AllTrim(r_.unit).empty() ? QString("Q.tà") : Q(rt::AllTrim(r_.unit)), qta_);
  cost_ = new QLineEdit(Number(r_.values.cost), this);
  cost_->setObjectName("SL_COSTO");
  form->addRow("Costo Presunto", cost_);
  pnum_ = new QLineEdit(Q(rt::RTrim(r_.pnum)), this);
  pnum_->setObjectName("CPARTNUM");
  pnum_->setMaxLength(15);
  form->addRow("Particolare", pnum_);
}

void NodeDetailDialog::Refill(const std::string& keep, bool own) {
  attachments_->clear();
  std::vector<std::string> entries = documents::FILEALLE(r_.attachmentKey);
  // A node with no file of its own shows its item's, until its own are managed.
  if (entries.empty() && !own && !r_.step && !rt::AllTrim(r_.compon).empty()) {
    entries = documents::FILEALLE("I" + rt::RTrim(r_.compon));
  }
  for (const std::string& e : entries) attachments_->addItem(Q(e));
  attachments_->model()->sort(0);
  // The entry is looked up after sorting, because its index may have moved. If it is gone the
  // first entry is taken, or none when the list is empty.
  const int at = attachments_->findText(Q(keep));
  attachments_->setCurrentIndex(at >= 0 ? at : (attachments_->count() > 0 ? 0 : -1));
}

void NodeDetailDialog::BuildAttachments(QFormLayout* form) {
  attachments_ = new QComboBox(this);
  attachments_->setObjectName("CBALLE");
  attachments_->setEditable(true);
  Refill({}, false);
  auto* alalle = ui::MakeImageButton(this, "ALALLE", ui::BOOK(), "Gestione documenti allegati ");
  auto* opalle = ui::MakeImageButton(this, "OPALLE", ui::OPENBOOK(), "Apri documento selezionato");
  // Managing files needs a key to file them under; opening the entry shown does not.
  alalle->setEnabled(!r_.attachmentKey.empty());
  connect(alalle, &QPushButton::clicked, this, [this] {
    // The text is copied first because Refill() clears the box before selecting it again. Passing
    // true there keeps the item's files from reappearing when the node has none left.
    const std::string selected = attachments_->currentText().toStdString();
    documents::GESALLE(r_.attachmentKey, selected, documents::DocFileOver(this));
    Refill(selected, true);
  });
  connect(opalle, &QPushButton::clicked, this, [this] {
    const std::string entry = rt::AllTrim(attachments_->currentText().toStdString());
    if (!entry.empty()) documents::OpenAttachment(entry);
  });
  auto* files = new QHBoxLayout;
  files->addWidget(alalle);
  files->addWidget(opalle);
  files->addWidget(attachments_, 1);
  form->addRow("Documenti allegati", files);
}

bool NodeDetailDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) Left(watched);
  // The event is passed on after the recompute, so the box still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

void NodeDetailDialog::Left(QObject* box) {
  if (!r_.step) return;
  if (box == qta_ && !qta_->text().trimmed().isEmpty()) {
    Totals(Box(qta_));
  } else if (box == minutes_) {
    const QString m = minutes_->text().trimmed();
    // "75" becomes "00" and the focus returns to the box, while "7" becomes "07".
    if (m.toInt() > 59) {
      minutes_->setText("00");
      minutes_->setFocus();
    } else {
      minutes_->setText(m.rightJustified(2, '0'));
    }
    // TimeChanged() goes first: it may set the unit hours from which FullRecompute() takes the
    // costs.
    TimeChanged();
    FullRecompute();
  } else if (box == hours_ && !r_.timed) {
    TimeChanged();
    FullRecompute();
  } else if (box == unitHours_ && !unitHours_->text().trimmed().isEmpty()) {
    FullRecompute();
  }
}

void NodeDetailDialog::ResourceChosen() {
  // The question is put once: the answer stays in recalc_, and later choices follow it without
  // asking. After a no, changing a resource leaves the figures alone.
  if (recalc_ == '?') {
    recalc_ = shell::CONFERMA(
                  "Variando parametri come 'Operatore', 'Macchina' e 'Utensile',\rpuò variare anche il costo della "
                  "lavorazione !\rDESIDERI CHE IL COSTO VENGA RICALCOLATO ?")
                  ? 'S'
                  : 'N';
  }
  if (recalc_ != 'S') return;
  if (IsNoResource(resources_[0]->currentText()) && IsNoResource(resources_[1]->currentText()) &&
      IsNoResource(resources_[2]->currentText())) {
    shell::WARNING(
        "Non è stato selezionato alcun operatore, macchina o utensile,\rquindi non esistono elementi per calcolare il "
        "costo !");
    return;
  }
  const double hoursPerHour = CALC_OREST(resources_[0]->currentText().toStdString(),
                                         resources_[1]->currentText().toStdString(),
                                         resources_[2]->currentText().toStdString())
                                  .total;
  // Unit hours are per hour of work in a timed step and per unit otherwise. If the resources count
  // for 2 and the duration is 0,5, a timed step gets 2 and any other gets 1.
  const double perUnit = r_.timed ? 1 : Duration();
  SetBox(unitHours_, hoursPerHour * perUnit);
  SetBox(unitCost_, Box(unitHours_) * HourCost());
  Totals(r_.timed ? Duration() : Box(qta_));
}

void NodeDetailDialog::SALVA() {
  // Works on a copy of the values received, so what is not typed here keeps its stored value. Each
  // failed check returns before result_ is set and leaves the dialog open.
  NodeDetail v = r_.values;
  if (!r_.step) {
    const std::optional<double> q = Parse(qta_);
    const std::optional<double> c = Parse(cost_);
    // The quantity must be above 0, and a wrong one is replaced by the stored one; a cost of 0 is
    // accepted below.
    if (!q || *q <= 0) {
      SetBox(qta_, r_.values.qta);
      qta_->setFocus();
      return;
    }
    if (!c || *c < 0) {
      shell::ERROR("Costo non valido");
      cost_->setFocus();
      return;
    }
    v.qta = *q;
    v.cost = *c;
    v.pnum = pnum_->text().toStdString();
  } else {
    const std::string h = rt::AllTrim(hours_->text().toStdString());
    const std::string m = rt::AllTrim(minutes_->text().toStdString());
    const bool hasTime = rt::Val(h) + rt::Val(m) > 0;
    const std::optional<double> q = Parse(qta_);
    v.qta = q.value_or(0);
    // Hours 2 and minutes 5 are stored as the 2 in the ninth place, a colon and "05". With no time
    // typed, the stored duration stays.
    if (hasTime) v.durata = rt::PadL(h, 9) + ":" + rt::PadL(m, 2, "0");
    if (r_.timed && !hasTime) {
      hours_->setFocus();
      return;
    }
    if (!r_.timed && v.qta == 0) {
      qta_->setFocus();
      return;
    }
    v.orest = Box(unitHours_);
    // A step of no standard hours would cost nothing in the bill and in the
    // job order: refused, with the reason.
    if (rt::IsZero(rt::Round(v.orest, 3), 6)) {
      shell::ERROR("Le ore standard della lavorazione sono 0:\rindicare il tempo per unità o le ore standard !");
      unitHours_->setFocus();
      return;
    }
    // A timed step carries the cost of an hour, to go with its duration; any other carries the
    // cost of one unit.
    v.cost = r_.timed ? HourCost() : Box(unitCost_);
    std::optional<std::string>* chosen[] = {&v.op, &v.machine, &v.tool};
    for (int i = 0; i < 3; ++i) {
      const QString t = resources_[i]->currentText();
      *chosen[i] = IsNoResource(t) ? std::string() : t.toStdString();
    }
  }
  v.notes = notes_->toPlainText().toStdString();
  // Set before accept(), because RunNodeDetail() asks for the result once exec() has returned.
  result_ = v;
  accept();
}

// The runner set here takes the place of the dialog in later calls; an empty one brings the dialog
// back.
void SetNodeDetailRunner(NodeDetailRunner runner) { Runner() = std::move(runner); }

// Reads the row the table stands on, so the caller must place it on the node first.
NodeDetailRequest DetailRequestOf(const data::DataTable& nodes, const std::string& code, bool jobOrder) {
  NodeDetailRequest r;
  r.attachmentKey = NodeAttachmentKey(jobOrder, code, nodes.Text("IDENTI"));
  const std::string kind = rt::AllTrim(nodes.Text("TIPO"));
  r.caption = KindText(kind) + " - [" + rt::AllTrim(nodes.Text("COMPON")) + "] " + rt::AllTrim(nodes.Text("DESCRIZ"));
  r.step = kind == "P";
  r.timed = nodes.Flag("H");
  r.unit = nodes.Text("UM");
  r.compon = nodes.Text("COMPON");
  r.pnum = nodes.Text("PNUM");
  r.rate = jobOrder ? nodes.Num("ORA") : HourCost();
  r.values.qta = nodes.Num("QTA");
  r.values.orest = nodes.Num("OREST");
  r.values.durata = nodes.Text("DURATA");
  r.values.notes = nodes.Text("NOTE");
  // The three resources are filled for a step alone; for a component they stay unset, which is not
  // the same as an empty name.
  if (r.step) {
    r.values.op = nodes.Text("OPERATORE");
    r.values.machine = nodes.Text("MACCHINA");
    r.values.tool = nodes.Text("UTENSILE");
  }
  std::unique_ptr<data::DataTable> flat = FlatListOf(nodes);
  if (flat && flat->IsOpen()) {
    // The component code is padded to its full width, as the key joins fixed-width parts. If there
    // is no such row, the cost keeps its default.
    flat->Seek(db::Value(RootCode(code) + rt::PadR(rt::RTrim(nodes.Text("COMPON")), kCodeWidth)));
    if (flat->Found() && !flat->Eof()) r.values.cost = flat->Num("COSTO_ULT");
  }
  return r;
}

std::optional<NodeDetail> RunNodeDetail(QWidget* owner, const data::DataTable& nodes, const std::string& code,
                                        bool jobOrder) {
  const NodeDetailRequest r = DetailRequestOf(nodes, code, jobOrder);
  if (Runner()) return Runner()(r);
  NodeDetailDialog d(owner, r);
  d.exec();
  return d.Result();
}

}  // namespace production
