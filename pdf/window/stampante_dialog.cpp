#include "pdf/window/stampante_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/globals.h"
#include "pdf/run_printers.h"
#include "pdf/window/lprform.h"
#include "platform/print/cups_printers.h"
#include "ui/images.h"

namespace pdf {

namespace stampante {

QPushButton* MakeButton(QWidget* parent, const char* name, const ui::Image& image, std::string_view tip) {
  return ui::MakeImageButton(parent, name, image, ui::ButtonTip(0, tip));
}

QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace stampante

StampanteDialog::StampanteDialog(const std::string& programFolder, PrinterList system,
                                 std::optional<std::string> systemDefault, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      logic_(programFolder, std::move(system), std::move(systemDefault)),
      list_(new QTableWidget(0, 4, this)) {
  setObjectName("Stampante");
  setWindowTitle("Selezione stampante");
  setModal(true);

  auto* band = new QGroupBox(this);
  band->setObjectName("GROUPBOX1");
  auto* bar = new QHBoxLayout(band);
  bar->setContentsMargins(4, 2, 4, 2);
  QPushButton* aiuto = stampante::MakeButton(this, "AIUTO", ui::AIUTO(), "Aiuto");
  QPushButton* nuova = stampante::MakeButton(this, "NUOVA", ui::NUOVO(), "Nuova stampante");
  QPushButton* modifica = stampante::MakeButton(this, "MODIFICA", ui::MODIFICA(), "Modifica stampante");
  QPushButton* elimina = stampante::MakeButton(this, "ELIMINA", ui::ELIMINA(), "Elimina stampante");
  QPushButton* abbandona = stampante::MakeButton(this, "ABBANDONA", ui::ABBANDONA(), "Abbandona");
  for (QPushButton* b : {aiuto, nuova, modifica, elimina}) bar->addWidget(b);
  bar->addStretch();
  bar->addWidget(abbandona);

  list_->setObjectName("LVLPR");
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setHorizontalHeaderLabels({"         STAMPANTE", "          PORTA", "  INDIRIZZO IP", ""});
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const int charWidth = list_->fontMetrics().averageCharWidth();
  const int widths[] = {20, 20, 11, 2};
  // A column is never narrower than its header's caption ("INDIRIZZO IP").
  const QFontMetrics header = list_->horizontalHeader()->fontMetrics();
  for (int c = 0; c < 4; ++c) {
    const QString caption = list_->horizontalHeaderItem(c)->text();
    list_->setColumnWidth(c, std::max(widths[c] * charWidth, header.horizontalAdvance(caption) + 3 * charWidth));
  }
  list_->horizontalHeader()->setStretchLastSection(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(band);
  layout->addWidget(list_, 1);
  resize(60 * charWidth + 40, 300);

  setTabOrder(aiuto, nuova);
  setTabOrder(nuova, modifica);
  setTabOrder(modifica, elimina);
  setTabOrder(elimina, abbandona);
  setTabOrder(abbandona, list_);
  list_->setFocus();

  connect(nuova, &QPushButton::clicked, this, &StampanteDialog::NUOVA);
  connect(modifica, &QPushButton::clicked, this, &StampanteDialog::MODIFICA);
  connect(elimina, &QPushButton::clicked, this, &StampanteDialog::ELIMINA);
  connect(abbandona, &QPushButton::clicked, this, &StampanteDialog::ABBANDONA);
  connect(list_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { LISTVIEWITEMCHANGED(row); });
  SETLIST();
}

QPushButton* StampanteDialog::Button(const char* name) const { return findChild<QPushButton*>(name); }

void StampanteDialog::SETLIST() {
  const QSignalBlocker quiet(list_);
  list_->clearContents();
  const PrinterList& entries = logic_.ALPR();
  list_->setRowCount(static_cast<int>(entries.size()));
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    const PrinterEntry& e = entries[static_cast<size_t>(row)];
    list_->setItem(row, 0, stampante::Cell(e.name));
    list_->setItem(row, 1, stampante::Cell(e.port));
    list_->setItem(row, 2, stampante::Cell(e.address));
    list_->setItem(row, 3, stampante::Cell(e.flag));
  }
  if (const auto current = logic_.CurrentRow()) {
    const int row = static_cast<int>(*current);
    list_->setCurrentCell(row, 0);
    list_->selectRow(row);
    list_->scrollToItem(list_->item(row, 0));
  } else {
    list_->setCurrentCell(-1, -1);
    list_->clearSelection();
  }
}

void StampanteDialog::LISTVIEWITEMCHANGED(int row) {
  if (row >= 0) logic_.SelectRow(static_cast<size_t>(row));
}

void StampanteDialog::NUOVA() { EDITFORM(logic_.NUOVA()); }

void StampanteDialog::MODIFICA() {
  // Without a current row there is nothing to change.
  if (const auto start = logic_.MODIFICA()) EDITFORM(*start);
}

void StampanteDialog::EDITFORM(const STAMPANTE::FormStart& start) {
  LPRFORM form(logic_, start, this);
  form.exec();
  SETLIST();
}

void StampanteDialog::ELIMINA() {
  if (logic_.ELIMINA()) SETLIST();
}

void StampanteDialog::ABBANDONA() { accept(); }

void OpenStampante(QWidget* owner) {
  std::optional<std::string> systemDefault = print::SystemDefaultPrinter();
  StampanteDialog dialog(shell::Glob().programFolder, GETWINPRINTERS(), std::move(systemDefault), owner);
  dialog.exec();
  // The run's printers follow what the dialog left, saved or not, as the
  // reports print with them from now on.
  Printers() = {dialog.ALPR(), dialog.CDEFPRINTER()};
}

}  // namespace pdf
