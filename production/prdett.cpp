/*
 * Builds a modal dialog of radio buttons from one table of reports and leaves the answer in the
 * dialog's public fields. The constructor creates the widgets, then POSTINIT adapts captions and
 * enabled state to the tree. A bar button or its function key ends the dialog through STAMPA or
 * ANNULLA. LCONFERMA turns true only in STAMPA, so a caller must check it before using NTIPOST and
 * LSTAMPA.
 */
#include "production/prdett.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/button_keys.h"
#include "ui/images.h"

namespace production {
namespace {

// The buttons' function keys, named in their tooltips.
constexpr int kAbandonKey = 4;
constexpr int kPrintKey = 7;
constexpr int kPreviewKey = 8;

// One runner shared by the setter and RunPrintDialog, created at the first call and empty until
// one is set.
PrintDialogRunner& DialogRunner() {
  static PrintDialogRunner runner;
  return runner;
}

// `name` becomes the radio button's object name, the key by which Option finds it again, so it
// must be unique in the dialog.
struct OptionSpec {
  TreeReport report;
  const char* name;
  const char* caption;
};
// In the order the choice is read.
constexpr OptionSpec kOptions[] = {
    {TreeReport::kSummary, "RBRIEPCO", "Riepilogo Componenti"},
    {TreeReport::kProductDetail, "RBDETTPR", "Dettaglio Prodotto"},
    {TreeReport::kNodeDetail, "RBDETTCO", "Dettaglio Componente selezionato"},
    {TreeReport::kProductCost, "RBCOSTPR", "Prodotto"},
    {TreeReport::kNodeCost, "RBCOSTICO", "Componente selezionato"},
};

}  // namespace

PRDETT::PRDETT(QWidget* owner, bool selection, bool jobOrder) : QDialog(owner) {
  setObjectName("PRDETT");
  setWindowTitle("Stampa dettaglio");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* buttons = new QHBoxLayout(bar);
  buttons->addStretch();
  const auto button = [&](const char* name, const ui::Image& image, const QString& tip, std::function<void()> slot) {
    QPushButton* b = ui::MakeImageButton(bar, name, image, tip);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(slot));
  };
  button("PREVIEW", ui::MONITOR(), ui::KeyedTooltip(kPreviewKey, "Visualizza"), [this] { PREVIEW(); });
  button("STAMPA", ui::STAMPA(), ui::KeyedTooltip(kPrintKey, "Stampa"), [this] { STAMPA(); });
  button("ANNULLA", ui::ABBANDONA(), ui::KeyedTooltip(kAbandonKey, "Abbandona"), [this] { ANNULLA(); });
  layout->addWidget(bar);
  // The buttons have two different parents, and Qt's own exclusivity works per parent; the group
  // keeps a single choice across both.
  auto* group = new QButtonGroup(this);
  auto* costs = new QGroupBox("Dettaglio costi", this);
  costs->setObjectName("GBCOSTI");
  auto* costLayout = new QVBoxLayout(costs);
  for (const OptionSpec& o : kOptions) {
    const bool cost = o.report == TreeReport::kProductCost || o.report == TreeReport::kNodeCost;
    auto* radio = new QRadioButton(o.caption, cost ? static_cast<QWidget*>(costs) : this);
    radio->setObjectName(o.name);
    group->addButton(radio, static_cast<int>(o.report));
    (cost ? costLayout : layout)->addWidget(radio);
  }
  layout->addWidget(costs);
  // Must follow the loop: POSTINIT reaches the buttons through Option, which would return null
  // before they exist.
  POSTINIT(selection, jobOrder);
}

// findChild searches recursively, so the cost choices nested in GBCOSTI are found too. A report
// absent from kOptions gives null, which the callers here do not check for.
QRadioButton* PRDETT::Option(TreeReport report) const {
  for (const OptionSpec& o : kOptions) {
    if (o.report == report) return findChild<QRadioButton*>(o.name);
  }
  return nullptr;
}

void PRDETT::POSTINIT(bool selection, bool jobOrder) {
  Option(TreeReport::kSummary)->setChecked(true);
  if (jobOrder) {
    Option(TreeReport::kProductDetail)->setText("Dettaglio Commessa");
    Option(TreeReport::kProductCost)->setText("Commessa");
  }
  if (!selection) {
    Option(TreeReport::kNodeDetail)->setEnabled(false);
    Option(TreeReport::kNodeCost)->setEnabled(false);
  }
  // The dialog opens on its choice, never on a button of its bar: Tab and
  // Space typed at once choose, they do not print.
  Option(TreeReport::kSummary)->setFocus();
}

void PRDETT::STAMPA(bool preview) {
  for (const OptionSpec& o : kOptions) {
    if (Option(o.report)->isChecked()) {
      NTIPOST = o.report;
      break;
    }
  }
  // The fields are set before accept(), which ends the modal loop and returns control to the
  // caller.
  LCONFERMA = true;
  LSTAMPA = !preview;
  accept();
}

void PRDETT::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier) {
    // Qt numbers the function keys consecutively: Key_F1 + 8 - 1 is Key_F8.
    if (event->key() == Qt::Key_F1 + kPreviewKey - 1) return PREVIEW();
    if (event->key() == Qt::Key_F1 + kPrintKey - 1) return STAMPA();
    if (event->key() == Qt::Key_F1 + kAbandonKey - 1) return ANNULLA();
  }
  // Other keys keep QDialog's handling, such as Escape, which rejects and leaves LCONFERMA false.
  QDialog::keyPressEvent(event);
}

void RunPrintDialog(PRDETT& dialog) {
  if (DialogRunner()) {
    DialogRunner()(dialog);
  } else {
    dialog.exec();
  }
}

void SetPrintDialogRunner(PrintDialogRunner runner) { DialogRunner() = std::move(runner); }

}  // namespace production
