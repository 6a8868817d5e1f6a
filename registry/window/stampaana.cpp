/*
 * Asks which registry report to print, for which category, in which order and on which printer,
 * then starts it. The radio buttons report to BUTTONCLICK, which keeps the other controls in step
 * with the report chosen; Save() turns the state of the widgets into choice_. ANAGRAFICA_STAMPA
 * runs the dialog and passes that choice to RegistryPrint even when the user abandons it, with
 * LCONFERMATO then still false.
 */
#include "registry/window/stampaana.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "pdf/run_printers.h"
#include "ui/images.h"

namespace registry {
namespace {

const std::vector<std::string> kAllKinds = {"Clienti", "Fornitori", "Altri", "Sedi"};
const std::vector<std::string> kEconomicKinds = {"Clienti", "Fornitori"};

}  // namespace

STAMPAANA::STAMPAANA(QWidget* owner, const std::vector<std::string>& printers, const std::string& printer)
    : ui::DetailDialog("Stampa Anagrafica", owner),
      categories_(new QComboBox(this)),
      printers_(new QComboBox(this)),
      order_(new QGroupBox("Ordinamento", this)) {
  setObjectName("STAMPAANA");
  // The confirming button prints; the abandon button is the dialog's cancel.
  QPushButton* stampa = Button("SALVA");
  stampa->setObjectName("STAMPA");
  ui::SetButtonImage(*stampa, ui::Bitmap("STAMPA"), "F5 - Stampa");
  Button("ABBANDONA")->setObjectName("ANNULLA");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza");
  connect(preview, &QPushButton::clicked, this, &STAMPAANA::PREVIEW);

  // Qt makes radio buttons exclusive among those with the same parent, so the box given here
  // decides the group and the three boxes choose independently. The slot hangs on clicked, which
  // setChecked() does not send, so BUTTONCLICK can check buttons without calling itself.
  auto radio = [this](const char* name, const char* text, QWidget* box, QLayout* row) {
    auto* r = new QRadioButton(QString::fromUtf8(text), box);
    r->setObjectName(name);
    row->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this, n = QString(name)] { BUTTONCLICK(n); });
    return r;
  };
  auto* reports = new QGroupBox(this);
  reports->setObjectName("GB2");
  auto* reportRow = new QHBoxLayout(reports);
  radio("RBANAGRAFI", "Anagrafica", reports, reportRow)->setChecked(true);
  radio("RBTELEFONICO", "Elenco telefonico", reports, reportRow);
  radio("RBC_ECO", "Economica", reports, reportRow);

  auto* selection = new QGroupBox("Selezione", this);
  selection->setObjectName("GB3");
  auto* selectionRow = new QHBoxLayout(selection);
  radio("RBCOMPLETA", "Completa", selection, selectionRow)->setChecked(true);
  radio("RBCAT_ANA", "Categoria", selection, selectionRow);
  categories_->setObjectName("CBCATANA");
  categories_->setParent(selection);
  selectionRow->addWidget(categories_);
  FillCategories(kAllKinds);
  categories_->setEnabled(false);

  order_->setObjectName("GB4");
  auto* orderRow = new QHBoxLayout(order_);
  radio("RBALFA", "Alfabetico", order_, orderRow)->setChecked(true);
  radio("RBFATT", "Per fatturato", order_, orderRow);
  order_->setEnabled(false);

  auto* label = new QLabel("Stampa su", this);
  label->setObjectName("FIXEDTEXT1");
  label->setBuddy(printers_);
  printers_->setObjectName("CBPRINTERS");
  std::vector<std::string> sorted = printers;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) printers_->addItem(QString::fromStdString(name));
  // A default printer that is not in the list gives index -1: nothing is selected and Save()
  // stores an empty CSTAMPANTE.
  printers_->setCurrentIndex(printers_->findText(QString::fromStdString(printer)));

  Form()->addWidget(reports, 0, 0, 1, 2);
  Form()->addWidget(selection, 1, 0, 1, 2);
  Form()->addWidget(order_, 2, 0, 1, 2);
  Form()->addWidget(label, 3, 0);
  Form()->addWidget(printers_, 3, 1);
}

QRadioButton* STAMPAANA::Radio(const char* name) const { return findChild<QRadioButton*>(name); }

// An earlier choice of category is dropped and Clienti selected again, by its text because sorting
// moves it: index 1 in the full list, after Altri, and 0 in the economic one.
void STAMPAANA::FillCategories(const std::vector<std::string>& kinds) {
  categories_->clear();
  std::vector<std::string> sorted = kinds;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& k : sorted) categories_->addItem(QString::fromStdString(k));
  categories_->setCurrentIndex(categories_->findText("Clienti"));
}

// RBALFA and RBFATT match no branch, as no other control depends on them.
void STAMPAANA::BUTTONCLICK(const QString& name) {
  if (name == "RBC_ECO") {
    order_->setEnabled(true);
    FillCategories(kEconomicKinds);
    // The economic report covers one category at a time: checking this button unchecks RBCOMPLETA,
    // which is then disabled.
    Radio("RBCAT_ANA")->setChecked(true);
    categories_->setEnabled(true);
    Radio("RBCOMPLETA")->setEnabled(false);
  } else if (name == "RBANAGRAFI" || name == "RBTELEFONICO") {
    // Disabling the box leaves RBFATT as it was; Save() ignores it for these two reports.
    order_->setEnabled(false);
    FillCategories(kAllKinds);
    Radio("RBCOMPLETA")->setEnabled(true);
    Radio("RBCOMPLETA")->setChecked(true);
    categories_->setEnabled(false);
  } else if (name == "RBCOMPLETA") {
    categories_->setEnabled(false);
  } else if (name == "RBCAT_ANA") {
    categories_->setEnabled(true);
  }
}

void STAMPAANA::PREVIEW() {
  // Set before SALVA(), which leads to Save(); Save() does not touch this flag.
  choice_.LSUSTAMPANTE = false;
  SALVA();
}

// Refuses nothing. Type E is what remains when neither of the other two reports is checked, and an
// empty category stands for the complete registry.
bool STAMPAANA::Save() {
  choice_.LCONFERMATO = true;
  choice_.CTIPOSTAMPA = Radio("RBANAGRAFI")->isChecked() ? "A" : Radio("RBTELEFONICO")->isChecked() ? "T" : "E";
  choice_.LPERFATTURATO = choice_.CTIPOSTAMPA == "E" && Radio("RBFATT")->isChecked();
  choice_.CCATEGORIA =
      Radio("RBCOMPLETA")->isChecked() ? std::string() : categories_->currentText().trimmed().toStdString();
  choice_.CSTAMPANTE = printers_->currentText().toStdString();
  return true;
}

void ANAGRAFICA_STAMPA(QWidget* owner, ANAGRAFI& table) {
  const pdf::RunPrinters& run = pdf::Printers();
  STAMPAANA dialog(owner, pdf::VIEWLPR(run.GALPR), run.GCDEFPRINTER);
  dialog.exec();
  RegistryPrint(table, dialog.Choice(), ReportEnv::FromRun(), PrintSettings::FromRun());
}

}  // namespace registry
