/*
 * Builds the transport section of a dialog and moves data between its controls and the document's
 * transport record. The constructor fills the choice lists, lays out the controls, loads the
 * stored or default data and only then connects the signals. After that the user's choices drive
 * the address fields and the enabled state of the transport inputs. Store collects the controls
 * through Data and hands the result to StoreTransport.
 */
#include "documents/lists/transport_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

#include "base/demoday.h"
#include "platform/rt/text.h"
#include "ui/date_typing.h"
#include "ui/upper_edit.h"

namespace documents::lists {
namespace {

QString BoxText(const std::string& s) { return QString::fromStdString(s); }
std::string BoxStd(const QString& s) { return s.toStdString(); }

QLineEdit* BoxEdit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  return e;
}

}  // namespace

// The child controls are created with this widget as parent, so Qt deletes them and the members
// are plain pointers. Filling the lists comes before loading, because the loaded values are
// matched against the items.
TransportBox::TransportBox(QWidget* parent, const std::string& numprot, const std::string& nome, bool printByDefault,
                           const std::string& defaultCarrier, bool editable)
    : QWidget(parent),
      numprot_(numprot),
      defaultCarrier_(defaultCarrier),
      editable_(editable),
      destinations_(BOXDEST(nome)),
      destination_(new QComboBox(this)),
      street_(BoxEdit(this, "CINDIRIZZO", 120)),
      cap_(BoxEdit(this, "CCAP", 5)),
      town_(BoxEdit(this, "CCITTA", 80)),
      prov_(BoxEdit(this, "CPROV", 2)),
      print_(new QCheckBox("Stampa informazioni trasporto", this)),
      carrier_(new QComboBox(this)),
      date_(BoxEdit(this, "CDATA_TRA", 8)),
      time_(BoxEdit(this, "CORA_TRA", 5)),
      parcels_(BoxEdit(this, "CN_COLLI", 3)),
      appearance_(new QComboBox(this)),
      weight_(BoxEdit(this, "CPESO", 5)) {
  destination_->setObjectName("CCBDESTINATARIO");
  destination_->setEditable(true);
  destination_->lineEdit()->setMaxLength(80);
  for (const Destination& d : destinations_) destination_->addItem(BoxText(rt::RTrim(d.name)));
  ui::MakeUpperCase(prov_);
  ui::MakeDateLine(date_);
  print_->setObjectName("CBTRASPOK");
  carrier_->setObjectName("CCBNOME");
  std::vector<std::string> carriers = CarrierNames();
  // Sorting touches only the local copy; for the appearances below too, the shared list keeps its
  // own order.
  std::sort(carriers.begin(), carriers.end());
  for (const std::string& c : carriers) carrier_->addItem(BoxText(rt::RTrim(c)));
  appearance_->setObjectName("CCBASPETTO");
  appearance_->setEditable(true);
  appearance_->lineEdit()->setMaxLength(25);
  std::vector<std::string> appearances = Appearances();
  std::sort(appearances.begin(), appearances.end());
  for (const std::string& a : appearances) {
    // The shared list can hold blank entries, for instance when it is empty, and they are not
    // offered.
    if (!a.empty()) appearance_->addItem(BoxText(a));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* where = new QGroupBox(this);
  where->setObjectName("GB2");
  auto* g = new QGridLayout(where);
  // The texts go through fromUtf8 because some hold characters outside ASCII. The labels start as
  // children of this widget, and the grid layouts move them into the group boxes.
  const auto label = [this](const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  g->addWidget(label("FT1", "Destinatario", destination_), 0, 0);
  g->addWidget(destination_, 0, 1, 1, 5);
  g->addWidget(label("FT9", "Indirizzo", street_), 1, 0);
  g->addWidget(street_, 1, 1, 1, 5);
  g->addWidget(label("FT2", "CAP", cap_), 2, 0);
  g->addWidget(cap_, 2, 1);
  g->addWidget(label("FT3", "Città", town_), 2, 2);
  g->addWidget(town_, 2, 3);
  g->addWidget(label("FT4", "Prov.", prov_), 2, 4);
  g->addWidget(prov_, 2, 5);
  layout->addWidget(where);
  auto* how = new QGroupBox(this);
  how->setObjectName("GB3");
  auto* h = new QGridLayout(how);
  h->addWidget(print_, 0, 0, 1, 4);
  h->addWidget(label("FTVETT", "Trasportatore", carrier_), 1, 0);
  h->addWidget(carrier_, 1, 1, 1, 3);
  h->addWidget(label("FT5", "Data", date_), 2, 0);
  h->addWidget(date_, 2, 1);
  h->addWidget(label("FT6", "Ora", time_), 2, 2);
  h->addWidget(time_, 2, 3);
  h->addWidget(label("FT7", "n° colli", parcels_), 3, 0);
  h->addWidget(parcels_, 3, 1);
  h->addWidget(label("FT8", "Peso Kg.", weight_), 3, 2);
  h->addWidget(weight_, 3, 3);
  h->addWidget(label("THEFIXEDTEXT9", "Aspetto", appearance_), 4, 0);
  h->addWidget(appearance_, 4, 1, 1, 3);
  layout->addWidget(how);

  const LoadedTransport loaded = LoadTransport(numprot_, printByDefault, defaultCarrier_);
  const TransportData& d = loaded.data;
  // An editable combo box accepts text that is not among its items, so a typed destination from
  // the record is shown as it stands. The call also replaces the first item, which Qt selects by
  // itself while the list is filled.
  destination_->setCurrentText(BoxText(d.destinat));
  street_->setText(BoxText(d.indirizzo));
  cap_->setText(BoxText(d.cap));
  town_->setText(BoxText(d.citta));
  prov_->setText(BoxText(d.prov));
  // This combo box is not editable: findText gives -1 for a name not in the list, and index -1
  // leaves no carrier selected rather than the first one.
  carrier_->setCurrentIndex(carrier_->findText(BoxText(d.vettore)));
  date_->setText(ui::DateLineText(d.dataTra));
  time_->setText(BoxText(d.oraTra));
  parcels_->setText(BoxText(d.nColli));
  appearance_->setCurrentText(BoxText(d.aspetto));
  weight_->setText(BoxText(d.peso));
  print_->setChecked(d.infot);
  // setChecked does not emit clicked, so the inputs have to be brought in line with the box by
  // hand here.
  SetTransportInputsEnabled(d.infot);

  // textActivated comes from a choice by the user, not from setCurrentText, so putting a
  // destination in by code does not overwrite the loaded address.
  connect(destination_, &QComboBox::textActivated, this, &TransportBox::DestinationChosen);
  connect(print_, &QCheckBox::clicked, this, &TransportBox::PrintToggled);
}

bool TransportBox::LTRASPOK() const { return print_->isChecked(); }

void TransportBox::SetTransportInputsEnabled(bool on) {
  // The print box itself is left out, otherwise switching it off would leave no way to switch it
  // on again.
  for (QWidget* w : std::initializer_list<QWidget*>{carrier_, date_, time_, parcels_, appearance_, weight_}) {
    w->setEnabled(on);
  }
}

// Disabling the print box as well keeps PrintToggled from enabling the inputs again. Only the
// controls change: Data still reads them, and Store does not look at whether they are enabled.
void TransportBox::Lock() {
  for (QWidget* w : std::initializer_list<QWidget*>{destination_, street_, cap_, town_, prov_, print_}) {
    w->setEnabled(false);
  }
  SetTransportInputsEnabled(false);
}

void TransportBox::DestinationChosen(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  const Destination* d = FindDestination(destinations_, BoxStd(text));
  // A name that is not among the subject's destinations leaves the address fields as they are, so
  // a typed address survives.
  if (d == nullptr) return;
  street_->setText(BoxText(rt::RTrim(d->indirizzo)));
  cap_->setText(BoxText(rt::RTrim(d->cap)));
  town_->setText(BoxText(rt::RTrim(d->citta)));
  prov_->setText(BoxText(rt::RTrim(d->prov)));
}

void TransportBox::PrintToggled(bool on) {
  SetTransportInputsEnabled(on);
  // An empty date stands for details not yet filled in, and then time and carrier are set along
  // with it. A text that gives no date at all yields an empty optional, which is not equal to
  // rt::Date(), so it is left alone. Switching the box off and on again therefore keeps details
  // that already have a date.
  if (on && ui::DateLineValue(date_->text()) == rt::Date()) {
    date_->setText(ui::DateLineText(shell::DEMODAY()));
    time_->setText(QTime::currentTime().toString("hh:mm"));
    carrier_->setCurrentIndex(carrier_->findText(BoxText(rt::RTrim(defaultCarrier_))));
  }
}

TransportData TransportBox::Data() const {
  TransportData d;
  d.destinat = BoxStd(destination_->currentText());
  d.indirizzo = BoxStd(street_->text());
  d.cap = BoxStd(cap_->text());
  d.citta = BoxStd(town_->text());
  d.prov = BoxStd(prov_->text());
  d.infot = print_->isChecked();
  // Without printing, the transport details keep their TransportData defaults, even though the
  // disabled controls may still show text.
  if (d.infot) {
    d.vettore = BoxStd(carrier_->currentText());
    // A text that cannot be read as a date is stored as an empty date.
    d.dataTra = ui::DateLineValue(date_->text()).value_or(rt::Date());
    d.oraTra = BoxStd(time_->text());
    d.nColli = BoxStd(parcels_->text());
    d.aspetto = CleanAppearance(BoxStd(appearance_->currentText()));
    d.peso = BoxStd(weight_->text());
  }
  return d;
}

// Uses the permission given at construction; the other overload lets the caller decide at the
// moment of storing whether a missing record may be created.
bool TransportBox::Store() { return Store(editable_); }

bool TransportBox::Store(bool mayAppend) { return StoreTransport(numprot_, Data(), mayAppend); }

}  // namespace documents::lists
