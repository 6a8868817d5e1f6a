/*
 * Asks what to print for the items and how, then starts that print. The constructor gives each
 * control an object name, and the other methods find the controls again by that name, so a renamed
 * control must be renamed everywhere. Follow runs after each change of a field or radio button and
 * decides what is enabled, "Stampa" included. CONFERMA copies the controls into choice_, which
 * OpenItemPrints reads once the dialog has closed and passes to RunItemPrints with the run's
 * settings.
 */
#include "itemhistory/stampeitems.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QVBoxLayout>

#include "base/globals.h"
#include "itemhistory/label_pickers.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/item_list.h"
#include "pdf/printer_list.h"
#include "pdf/run_printers.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/picklists.h"
#include "ui/button_keys.h"

namespace itemhistory {
namespace {

QString ToQString(const std::string& s) { return QString::fromStdString(s); }
std::string FromQString(const QString& s) { return s.toStdString(); }

}  // namespace

STAMPEITEMS::STAMPEITEMS(QWidget* owner, const std::string& code, const std::string& printer,
                         const std::vector<std::string>& categories, const std::vector<std::string>& printers,
                         int codeLength)
    : QDialog(owner) {
  setObjectName("STAMPEITEMS");
  setWindowTitle("Stampa articoli");
  setModal(true);
  const auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Buttons in a dialog are auto-default unless told otherwise, and Return in a field would then
    // press one of them.
    b->setAutoDefault(false);
    return b;
  };
  auto* help = button("AIUTO", "Aiuto", ui::KeyedTooltip(1, "Aiuto"));
  help->setEnabled(false);
  auto* pick = button("SELEZIONA", "Etichette...", ui::KeyedTooltip(8, "Seleziona le etichette sul foglio"));
  auto* confirm = button("CONFERMA", "Stampa", ui::KeyedTooltip(7, "Stampa"));
  auto* cancel = button("ANNULLA", "Abbandona", ui::KeyedTooltip(4, "Abbandona"));
  // Each button has its key, as on every form; a disabled one ignores it.
  ui::KeyButtons(this, {help, pick, confirm, cancel});
  connect(pick, &QPushButton::clicked, this, &STAMPEITEMS::SELEZIONA);
  connect(confirm, &QPushButton::clicked, this, &STAMPEITEMS::CONFERMA);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GROUPBOX1");
  auto* barRow = new QHBoxLayout(bar);
  barRow->addWidget(help);
  barRow->addStretch();
  barRow->addWidget(pick);
  barRow->addWidget(confirm);
  barRow->addWidget(cancel);

  const auto radio = [this](const char* name, const char* text) {
    auto* r = new QRadioButton(QString::fromUtf8(text), this);
    r->setObjectName(name);
    return r;
  };
  auto* kinds = new QGroupBox(this);
  kinds->setObjectName("GROUPBOX2");
  auto* kindRow = new QHBoxLayout(kinds);
  auto* kindGroup = new QButtonGroup(this);
  for (auto* r : {radio("RBRIEP", "Elenco"), radio("RBETICHETTE", "Etichette"), radio("RBBARCODE", "Codici a barre")}) {
    // The new parent puts the radio button inside the box; Radio still finds it, because findChild
    // searches children at every depth.
    r->setParent(kinds);
    kindRow->addWidget(r);
    kindGroup->addButton(r);
  }
  // A second group of its own, so that choosing codes or category does not clear the print kind.
  auto* modeGroup = new QButtonGroup(this);
  auto* byCodes = radio("RBSELCOD", "Seleziona codici");
  auto* byCategory = radio("RBSELCAT", "Seleziona categoria");
  modeGroup->addButton(byCodes);
  modeGroup->addButton(byCategory);

  const auto edit = [this](const char* name, int length) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(length);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    // textChanged also fires on setText, and Follow uses its controls without a null check. No
    // text may therefore be set before all the controls exist, which is why the starting values
    // come after the layout.
    connect(e, &QLineEdit::textChanged, this, &STAMPEITEMS::Follow);
    return e;
  };
  auto* from = edit("CFROM_COD", codeLength);
  auto* to = edit("CTO_COD", codeLength);
  auto* number = edit("CNUMERO", 4);
  const auto label = [this](const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  auto* category = new QComboBox(this);
  category->setObjectName("CBCOD_M");
  // The order is kept as given, unlike the printers below: OpenItemPrints takes the first entry as
  // the one for all categories.
  for (const std::string& c : categories) category->addItem(ToQString(rt::RTrim(c)));
  auto* printerBox = new QComboBox(this);
  printerBox->setObjectName("CBPRINTERS");
  QStringList names;
  for (const std::string& p : printers) names << ToQString(p);
  names.sort();
  printerBox->addItems(names);

  auto* selection = new QGridLayout;
  selection->addWidget(byCodes, 0, 0);
  selection->addWidget(label("FTDAL", "dal", from), 0, 1);
  selection->addWidget(from, 0, 2);
  selection->addWidget(label("FTAL", "al", to), 0, 3);
  selection->addWidget(to, 0, 4);
  selection->addWidget(byCategory, 1, 0);
  selection->addWidget(category, 1, 1, 1, 4);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(label("FTNUM", "N. etichette per articolo", number));
  bottom->addWidget(number);
  bottom->addWidget(label("FTSTA", "Stampante", printerBox));
  bottom->addWidget(printerBox, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(kinds);
  layout->addLayout(selection);
  layout->addLayout(bottom);

  // Both ends start at the current code, so switching to codes offers a range of that single item.
  from->setText(ToQString(rt::AllTrim(code)));
  to->setText(ToQString(rt::AllTrim(code)));
  number->setText("1");
  // Chosen by text because sorting has moved the names. When the list lacks this printer, the box
  // stays on its first entry.
  printerBox->setCurrentText(ToQString(printer));
  category->setCurrentIndex(0);
  Radio("RBRIEP")->setChecked(true);
  byCategory->setChecked(true);
  // Connected after the starting choices are set, so these do not trigger Follow; the call below
  // brings the controls in line once. Later a change of choice toggles two buttons and runs Follow
  // twice, which does no harm as it works from the current state alone.
  for (QRadioButton* r : findChildren<QRadioButton*>()) connect(r, &QRadioButton::toggled, this, &STAMPEITEMS::Follow);
  Follow();
  Radio("RBRIEP")->setFocus();
}

// These four return null for a name that no control of that type bears.
QPushButton* STAMPEITEMS::Button(const char* name) const { return findChild<QPushButton*>(name); }
QRadioButton* STAMPEITEMS::Radio(const char* name) const { return findChild<QRadioButton*>(name); }
QLineEdit* STAMPEITEMS::Edit(const char* name) const { return findChild<QLineEdit*>(name); }
QComboBox* STAMPEITEMS::Box(const char* name) const { return findChild<QComboBox*>(name); }

void STAMPEITEMS::Follow() {
  const bool list = Radio("RBRIEP")->isChecked();
  const bool byCodes = Radio("RBSELCOD")->isChecked();
  // The first free label and the labels per item matter for both label kinds, not for the list.
  for (const char* name : {"SELEZIONA"}) Button(name)->setEnabled(!list);
  findChild<QLabel*>("FTNUM")->setEnabled(!list);
  Edit("CNUMERO")->setEnabled(!list);
  for (const char* name : {"FTDAL", "FTAL"}) findChild<QLabel*>(name)->setEnabled(byCodes);
  Edit("CFROM_COD")->setEnabled(byCodes);
  Edit("CTO_COD")->setEnabled(byCodes);
  Box("CBCOD_M")->setEnabled(!byCodes);
  // What the chosen mode needs: a range in order for codes, a count for labels.
  const std::string from = FromQString(Edit("CFROM_COD")->text());
  const std::string to = FromQString(Edit("CTO_COD")->text());
  // The ends are compared as numbers: 9 to 10 is in order, while as text "9" would come after
  // "10". Equal ends pass, an empty one does not. In category mode the codes are not looked at.
  const bool codesOk = !byCodes || (!from.empty() && !to.empty() && rt::Val(from) <= rt::Val(to));
  const bool countOk = list || !Edit("CNUMERO")->text().isEmpty();
  Button("CONFERMA")->setEnabled(codesOk && countOk);
}

void STAMPEITEMS::SELEZIONA() {
  SELAB65 picker(this);
  picker.exec();
  // Goes straight into choice_, and CONFERMA leaves it alone. If the picker is never opened, the
  // default of ItemPrintChoice stands.
  choice_.firstLabel = picker.Selected();
}

void STAMPEITEMS::CONFERMA() {
  // Text labels are the remaining case, taken when neither of the other two is checked.
  choice_.kind = Radio("RBRIEP")->isChecked()     ? kItemList
                 : Radio("RBBARCODE")->isChecked() ? kBarcodeLabels
                                                   : kTextLabels;
  choice_.fromCode = rt::LTrim(FromQString(Edit("CFROM_COD")->text()));
  choice_.toCode = rt::LTrim(FromQString(Edit("CTO_COD")->text()));
  // An empty category goes with a code range. The codes above are stored in either mode, so they
  // alone do not tell which was chosen.
  choice_.category = Radio("RBSELCOD")->isChecked() ? std::string() : FromQString(Box("CBCOD_M")->currentText());
  choice_.copies = FromQString(Edit("CNUMERO")->text());
  choice_.printer = FromQString(Box("CBPRINTERS")->currentText());
  // Must come last: it ends exec() with the result that Confirmed tests, and the caller then reads
  // choice_.
  accept();
}

void OpenItemPrints(items::ITEM& list) {
  items::ITEMS& table = list.Table();
  const std::vector<std::string> categories = tables::BOXCAT();
  const pdf::RunPrinters& printers = pdf::Printers();
  STAMPEITEMS dialog(&list, rt::AllTrim(table.CODICE()), printers.GCDEFPRINTER, categories,
                     pdf::VIEWLPR(printers.GALPR), items::ItemCodeLength());
  dialog.exec();
  if (!dialog.Confirmed()) return;
  ItemPrintsEnv env;
  env.report = registry::ReportEnv::FromRun();
  env.labels = LabelEnv::FromRun();
  // Trimmed like the entries of the category box, so that the comparison further down can match.
  env.allCategories = categories.empty() ? std::string() : rt::RTrim(categories.front());
  env.codeLength = items::ItemCodeLength();
  env.modelInDescription = shell::Glob().settings.moDes;
  // Whole seconds since midnight: 10:30:00 gives 37800.
  env.secondsOfDay = QTime::currentTime().msecsSinceStartOfDay() / 1000;
  ItemPrintChoice choice = dialog.Choice();
  // The category list shows the categories without their trailing blanks;
  // the category order's keys hold them.
  if (!choice.category.empty() && choice.category != env.allCategories) choice.category = rt::PadR(choice.category, 25);
  RunItemPrints(table, choice, env);
}

}  // namespace itemhistory
