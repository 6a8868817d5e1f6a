/*
 * Shows and edits the item rows that belong to one due date's reference. The editor's table holds
 * the data and the grid is only a picture of it: a change is written to the table first, then
 * Refresh rebuilds the grid and CALCTOT the total. recnos_ links the two, giving the record number
 * behind each grid row. Rows arrive by typed code, from the item list through SALVARIGA, or from
 * the outside-row dialog that the program may register.
 */
#include "duedates/scadvoci.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/record_write.h"
#include "duedates/memodlg.h"
#include "duedates/qtext.h"
#include "items/core/itcode.h"
#include "items/item_list.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/window/rigaext.h"
#include "registry/lookups.h"
#include "ui/help_display.h"
#include "ui/images.h"

namespace duedates {
namespace {

// The order is that of the header labels and of the widths array in the constructor; a new column
// has to be added in all three places and in Refresh.
enum Column { kCodice, kDescriz, kUnita, kQta, kListuff, kSconto };


OutsideRowDialog& OutsideDialog() {
  static OutsideRowDialog dialog;
  return dialog;
}

QPushButton* Unavailable(QPushButton* button) {
  button->setEnabled(false);
  button->setToolTip(button->toolTip() + " (non ancora disponibile)");
  return button;
}

}  // namespace

void SetOutsideRowDialog(OutsideRowDialog dialog) { OutsideDialog() = std::move(dialog); }

SCADVOCI::SCADVOCI(QWidget* owner, const std::string& rifact, const std::string& subject)
    : QDialog(owner), editor_(rifact, subject), subject_(subject), showDiscount_(editor_.ShowDiscount()) {
  setObjectName("SCADVOCI");
  setWindowTitle("Fatturazione alla scadenza");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* aiuto = ui::MakeImageButton(bar, "AIUTO", ui::AIUTO(), ui::ButtonTip(1, "Aiuto"));
  QPushButton* rigext = ui::MakeImageButton(bar, "RIGEXT", ui::EXTEND(), "Descrizione estesa");
  QPushButton* fuori = ui::MakeImageButton(bar, "FUORIMAG", ui::ADDFM(), "Fuori Magazzino");
  QPushButton* aggiungi = ui::MakeImageButton(bar, "AGGIUNGI", ui::ADD(), ui::ButtonTip(2, "Inserisci voce"));
  QPushButton* rimuovi = ui::MakeImageButton(bar, "RIMUOVI", ui::DEL(), ui::ButtonTip(6, "Rimuovi voce"));
  QPushButton* abbandona = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), ui::ButtonTip(4, "Abbandona"));
  aiuto->setEnabled(ui::HelpAvailable("Movimenti Dettaglio"));
  // Tested once, while the window is built: an outside-row dialog registered later enables the
  // button only in windows opened after that.
  if (OutsideDialog()) {
    connect(fuori, &QPushButton::clicked, this, &SCADVOCI::FUORIMAG);
  } else {
    Unavailable(fuori);
  }
  for (QPushButton* b : {aiuto, rigext, fuori, aggiungi, rimuovi}) barLayout->addWidget(b);
  barLayout->addStretch();
  barLayout->addWidget(abbandona);
  layout->addWidget(bar);

  rows_ = new QTableWidget(0, 6, this);
  rows_->setObjectName("SCAVBROW");
  rows_->setHorizontalHeaderLabels({"Codice", "Descrizione", "U.M.", "Q.tà", "Prezzo U.", "Sconto"});
  rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  rows_->verticalHeader()->hide();
  const QFontMetrics fm(rows_->font());
  // When the discount column is hidden, its 8 characters go to the description: 45 + 8 = 53, so
  // the total width stays the same.
  const int widths[] = {14, showDiscount_ ? 45 : 53, 5, 7, 12, 8};
  for (int c = 0; c < 6; ++c) rows_->setColumnWidth(c, fm.averageCharWidth() * widths[c] + 12);
  rows_->setColumnHidden(kSconto, !showDiscount_);
  layout->addWidget(rows_);

  auto* bottom = new QHBoxLayout;
  auto* codeLabel = new QLabel("Codice", this);
  code_ = new QLineEdit(this);
  code_->setObjectName("CCODICE");
  codeLabel->setBuddy(code_);
  total_ = new QLineEdit(this);
  total_->setObjectName("CIMPO");
  total_->setReadOnly(true);
  total_->setAlignment(Qt::AlignRight);
  bottom->addWidget(codeLabel);
  bottom->addWidget(code_);
  bottom->addStretch();
  bottom->addWidget(new QLabel("Totale Imponibile", this));
  bottom->addWidget(total_);
  layout->addLayout(bottom);
  resize(fm.averageCharWidth() * 110, 380);

  connect(aiuto, &QPushButton::clicked, this, [] { ui::ShowHelpTopic("Movimenti Dettaglio"); });
  connect(rigext, &QPushButton::clicked, this, &SCADVOCI::RIGEXT);
  connect(aggiungi, &QPushButton::clicked, this, &SCADVOCI::AGGIUNGI);
  connect(rimuovi, &QPushButton::clicked, this, &SCADVOCI::RIMUOVI);
  connect(abbandona, &QPushButton::clicked, this, &SCADVOCI::ABBANDONA);
  connect(code_, &QLineEdit::returnPressed, this, &SCADVOCI::AddTypedCode);
  // Connected before the first Refresh, whose setItem calls emit cellChanged too; filling_ is what
  // keeps CellEdited from taking them for edits.
  connect(rows_, &QTableWidget::cellChanged, this, &SCADVOCI::CellEdited);
  // The function keys match the numbers given to ButtonTip above: 1 help, 2 insert, 4 leave, 6
  // remove.
  new QShortcut(QKeySequence(Qt::Key_F1), this, [] { ui::ShowHelpTopic("Movimenti Dettaglio"); });
  new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { AGGIUNGI(); });
  new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { ABBANDONA(); });
  new QShortcut(QKeySequence(Qt::Key_F6), this, [this] { RIMUOVI(); });
  Refresh();
  CALCTOT();
  code_->setFocus();
}

void SCADVOCI::FUORIMAG() {
  if (!OutsideDialog()) return;
  const std::optional<OutsideRow> row = OutsideDialog()(this, registry::COND4SOGG(subject_).cod_iva);
  // No value means the dialog gave no row, so the table and the grid stay as they are.
  if (!row) return;
  if (editor_.AddOutside(*row)) {
    Refresh();
    CALCTOT();
  }
}

// Rebuilds the grid and recnos_ together in table order, so that index r means the same row in
// both. It ends by selecting the last row, which shows a row just added at the end; a caller that
// wants another row must select it afterwards.
void SCADVOCI::Refresh() {
  filling_ = true;
  TOACT& t = editor_.Table();
  recnos_.clear();
  rows_->setRowCount(0);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const int r = rows_->rowCount();
    rows_->insertRow(r);
    recnos_.push_back(t.RecNo());
    const auto cell = [&](int c, const std::string& text, bool editable, bool right) {
      auto* item = new QTableWidgetItem(Q(text));
      if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      rows_->setItem(r, c, item);
    };
    cell(kCodice, rt::AllTrim(t.CODICE()), false, false);
    cell(kDescriz, rt::RTrim(t.DESCRIZ()), true, false);
    cell(kUnita, rt::RTrim(t.UNITA()), false, false);
    // Quantities show either two decimals or none: a setting of 1 or 3 gives two, a setting of 0
    // gives whole numbers.
    cell(kQta, rt::FormatItalian(t.QTA(), shell::Glob().settings.quantityDecimals > 0 ? 2 : 0, false), true, true);
    cell(kListuff, rt::FormatItalian(t.LISTUFF(), pricing::PriceDecimals(), false), true, true);
    cell(kSconto, rt::AllTrim(t.SCONTO()), true, false);
  }
  filling_ = false;
  if (rows_->rowCount() > 0) rows_->selectRow(rows_->rowCount() - 1);
}

// Writes one edited cell back to its record. A quantity or price is parsed before the table is
// touched, and a text that is not a number is reported and replaced by the stored value through
// Refresh.
void SCADVOCI::CellEdited(int row, int column) {
  if (filling_ || row < 0 || row >= static_cast<int>(recnos_.size())) return;
  TOACT& t = editor_.Table();
  const std::string text = rows_->item(row, column)->text().toStdString();
  std::optional<double> number;
  if (column == kQta || column == kListuff) {
    number = TypedAmount(text);
    if (!number) {
      shell::ERROR(column == kQta ? "Quantità non valida." : "Prezzo non valido.");
      Refresh();
      return;
    }
  }
  // The table's position is whatever the last walk left, so the record behind the edited row must
  // be made current before the update.
  t.GoTo(recnos_[row]);
  const data::WriteResult r = data::UpdateRecord(t, [&](db::DbServer&) {
    // number is filled for the quantity and price columns only, so the two cases that dereference
    // it are the ones already checked above. Code and unit cells are not editable and have no case
    // of their own.
    switch (column) {
      case kDescriz:
        return t.DESCRIZ(text);
      case kQta:
        return t.QTA(*number);
      case kListuff:
        return t.LISTUFF(*number);
      case kSconto:
        return t.SCONTO(pricing::CLEANSCONTO(text));
      default:
        return true;
    }
  });
  if (r != data::WriteResult::kWritten) shell::ERROR("La voce non è stata aggiornata.");
  // The description does not enter the total, so an edit of it skips the sum.
  if (column != kDescriz) CALCTOT();
  // Runs after a failed write as well, so the grid shows what the table really holds. Since
  // Refresh selects the last row, the edited one is selected again.
  Refresh();
  rows_->selectRow(row);
}

// The item list opened by AGGIUNGI calls this on its receiver with the chosen item and quantity.
// The grid and total are brought up to date at once, while the list may still be open.
bool SCADVOCI::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  code_->clear();
  editor_.AddItem(item, row.quantity);
  Refresh();
  CALCTOT();
  return true;
}

// Clears the field and takes the focus back before looking at the code, so the next one can be
// typed whether or not this one is accepted. An empty entry does nothing.
void SCADVOCI::AddTypedCode() {
  const std::string typed = rt::AllTrim(code_->text().toStdString());
  code_->clear();
  code_->setFocus();
  if (typed.empty()) return;
  if (editor_.AddItem(items::ITCODE(typed))) {
    Refresh();
    CALCTOT();
  }
}

void SCADVOCI::AGGIUNGI() {
  items::ItemListOpening opening;
  opening.receiver = this;
  opening.side = "V";
  opening.marker = "P";
  (new items::ITEM(opening))->ExecModal(this);
  Refresh();
  CALCTOT();
}

void SCADVOCI::RIGEXT() {
  const int row = rows_->currentRow();
  if (row < 0 || row >= static_cast<int>(recnos_.size())) return;
  TOACT& t = editor_.Table();
  // The reference, code and description handed to the dialog are read from the current record, so
  // the selected row's record has to be current first.
  t.GoTo(recnos_[row]);
  documents::RIGAEXT dialog(this, nullptr, {t.RIFACT(), rt::AllTrim(t.CODICE()), rt::RTrim(t.DESCRIZ())});
  dialog.exec();
}

// RemoveCurrent works on the table's current record, hence the GoTo just before it. The record
// numbers in recnos_ are out of step with the table until Refresh, which must follow directly.
// With no row selected, currentRow is -1 and nothing is removed.
void SCADVOCI::RIMUOVI() {
  if (!shell::CONFERMA("La voce di dettaglio sarà cancellata !\r\rConfermi?")) return;
  const int row = rows_->currentRow();
  if (row < 0 || row >= static_cast<int>(recnos_.size())) return;
  editor_.Table().GoTo(recnos_[row]);
  editor_.RemoveCurrent();
  Refresh();
  CALCTOT();
}

// nimpovoci_ keeps the editor's sum as it comes and only the shown text is rounded: 10.126 appears
// as 10,13.
void SCADVOCI::CALCTOT() {
  nimpovoci_ = editor_.CALCTOT();
  total_->setText(Q(rt::FormatItalian(rt::Round(nimpovoci_, 2), 2, true)));
}

// Notes whether any items are left before the window closes. The result is Rejected even after
// changes, because edits are written to the table as they are made and there is nothing left to
// confirm.
void SCADVOCI::ABBANDONA() {
  lnovoci_ = editor_.NoItems();
  done(QDialog::Rejected);
}

}  // namespace duedates
