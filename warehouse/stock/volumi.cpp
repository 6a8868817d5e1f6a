/*
 * Builds the volumes window, turns its fields into a VolumeRequest and passes that to
 * PrintVolumes. The preview button and Save both go through STAMPA, which reads the fields anew at
 * every print. Date checks are left to PrintVolumes: it returns the name of the refused field, and
 * the window puts the focus there.
 */
#include "warehouse/stock/volumi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "ui/date_typing.h"

namespace warehouse {
namespace {

QLineEdit* DateEdit(QWidget* owner, const char* name, const rt::Date& d) {
  auto* e = new QLineEdit(owner);
  e->setObjectName(name);
  ui::MakeDateLine(e);
  e->setText(ui::DateLineText(d));
  return e;
}

int WorkingYear() { return static_cast<int>(rt::Val(shell::Glob().workingYear)); }

}  // namespace

VOLUMI::VOLUMI(QWidget* owner, ReportEnv env)
    : ui::DetailDialog("Saldo movimenti di magazzino", owner),
      env_(std::move(env)),
      bySite_(new QCheckBox("Ripartizione per magazzino", this)),
      site_(new QComboBox(this)) {
  SetHelpTopic("Volume di affari");
  const auto [first, last] = DefaultPeriod(WorkingYear(), env_.today);
  from_ = DateEdit(this, "CFROMDATA", first);
  to_ = DateEdit(this, "CTODATA", last);
  // The position in these arrays is the Breakdown value: Choice indexes choices_ by it and Request
  // casts the index back. A new or moved button must keep both in step with the enum.
  const char* names[] = {"RBTOTALE", "RBACQUISTI", "RBVENDCLI", "RBVENDCAT"};
  const char* texts[] = {"Totale", "Acquisti", "Clienti", "Categorie"};
  for (int i = 0; i < 4; ++i) {
    choices_[i] = new QRadioButton(texts[i], this);
    choices_[i]->setObjectName(names[i]);
  }
  bySite_->setObjectName("CBSEDI");
  site_->setObjectName("CBOX_SEDE");
  site_->setEditable(true);
  site_->setInsertPolicy(QComboBox::NoInsert);
  std::vector<std::string> sites;
  for (const std::string& s : registry::BOXANAGRAFICA(registry::PickerMode::kSites)) sites.push_back(rt::RTrim(s));
  std::sort(sites.begin(), sites.end());
  for (const std::string& s : sites) site_->addItem(QString::fromStdString(s));
  // A combo box selects the first entry added to an empty list. Without this reset the window
  // would open with a site already filled in, and Request would carry it as a filter.
  site_->setCurrentIndex(-1);
  site_->setEditText({});
  site_->setEnabled(false);
  Button("SALVA")->setToolTip("F5 - Stampa");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza");
  connect(preview, &QPushButton::clicked, this, [this] { STAMPA(true); });

  auto* period = new QGroupBox("Selezione periodo", this);
  auto* p = new QHBoxLayout(period);
  auto* dal = new QLabel("dal", period);
  dal->setBuddy(from_);
  auto* al = new QLabel("al", period);
  al->setBuddy(to_);
  p->addWidget(dal);
  p->addWidget(from_);
  p->addWidget(al);
  p->addWidget(to_);
  auto* goal = new QGroupBox("Selezione obiettivo", this);
  auto* g = new QHBoxLayout(goal);
  auto* left = new QVBoxLayout;
  left->addWidget(choices_[0]);
  left->addWidget(choices_[1]);
  auto* sales = new QGroupBox("Vendite", goal);
  auto* s = new QVBoxLayout(sales);
  s->addWidget(choices_[2]);
  s->addWidget(choices_[3]);
  g->addLayout(left);
  g->addWidget(sales);
  auto* siteBox = new QGroupBox(this);
  auto* b = new QVBoxLayout(siteBox);
  b->addWidget(bySite_);
  b->addWidget(site_);
  Form()->addWidget(period, 0, 0);
  Form()->addWidget(goal, 1, 0);
  Form()->addWidget(siteBox, 2, 0);

  // The operator's rights decide which breakdowns may be printed.
  const std::string rights = shell::Glob().rightsLetter;
  // Letter A leaves purchases only, V leaves customers and categories, and any other value leaves
  // all four. The button checked is one left enabled in each case, so the initial request never
  // asks for a barred breakdown.
  if (rights == "A") {
    for (Breakdown d : {Breakdown::kCustomers, Breakdown::kCategories, Breakdown::kTotal}) Choice(d)->setEnabled(false);
    Choice(Breakdown::kPurchases)->setChecked(true);
  } else if (rights == "V") {
    for (Breakdown d : {Breakdown::kPurchases, Breakdown::kTotal}) Choice(d)->setEnabled(false);
    Choice(Breakdown::kCustomers)->setChecked(true);
  } else {
    Choice(Breakdown::kTotal)->setChecked(true);
  }
  // Unticking the split also clears the site. Request copies the text whatever the tick says, and
  // FillVolumes would then compare the wanted site with the empty one it uses when there is no
  // split.
  connect(bySite_, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) site_->setEditText({});
    site_->setEnabled(on);
  });
}

VolumeRequest VOLUMI::Request() const {
  VolumeRequest r;
  // Text that can't be read as a date becomes an empty date, which CheckPeriod refuses, so the
  // operator is told and returned to the field.
  r.from = ui::DateLineValue(from_->text()).value_or(rt::Date());
  r.to = ui::DateLineValue(to_->text()).value_or(rt::Date());
  for (int i = 0; i < 4; ++i) {
    if (choices_[i]->isChecked()) r.breakdown = static_cast<Breakdown>(i);
  }
  r.bySite = bySite_->isChecked();
  r.site = site_->currentText().toStdString();
  return r;
}

void VOLUMI::STAMPA(bool preview) {
  // The leave button is disabled and the wait cursor shown while the print runs; both are undone
  // before the focus moves.
  Button("ABBANDONA")->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string refused = PrintVolumes(env_, Request(), WorkingYear(), preview);
  QApplication::restoreOverrideCursor();
  Button("ABBANDONA")->setEnabled(true);
  // An empty answer covers success and every failure that isn't about a date, and the focus then
  // stays where it was.
  if (refused == "CFROMDATA") from_->setFocus();
  if (refused == "CTODATA") to_->setFocus();
}

bool VOLUMI::Save() {
  STAMPA(false);
  return false;  // the window stays open for another print
}

void OpenVolumi(QMdiArea* area) {
  // The dialog lives on the stack and exec returns only when it is closed. Without an area it is
  // opened with no owner.
  VOLUMI dialog(area != nullptr ? area->window() : nullptr);
  dialog.exec();
}

}  // namespace warehouse
