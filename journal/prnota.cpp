/*
 * Shows the journal entries of the working year in a list, with search fields below it, and opens,
 * follows and deletes entries. The browser and all the searches share one table: a search moves
 * its current record and then refreshes the browser, and editing and deleting act on the record
 * where the table stands. A form tells the list of a saved entry through its saved signal, which
 * brings the list to that record. The table's order is chosen before its first positioning,
 * because the bottom record depends on it.
 */
#include "journal/prnota.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include "base/globals.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/movidoc.h"
#include "journal/core/journal_list_logic.h"
#include "journal/core/year_tables.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/parac.h"
#include "ui/calendario.h"
#include "ui/images.h"

namespace journal {
namespace prnota_internal {

QString QText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {{"AIUTO", QString::fromUtf8("Aiuto"), {}, true},
          {"NUOVO", QString::fromUtf8("Nuovo documento")},
          {"MODIFICA", QString::fromUtf8("Visualizza dettaglio"), {}, false, 0, true},
          {"ELIMINA", QString::fromUtf8("Elimina documento"), {}, false, 0, true},
          {"ABBANDONA", QString::fromUtf8("Abbandona")}};
}

// The reason names, then the two VAT settlements of the period kept.
std::vector<std::string> BoxCaucon(const YearTables& tables) {
  std::vector<std::string> rows = tables.ReasonNames();
  // The settlements are not read from the reasons table, so they are added here, and only for the
  // period set: quarterly when ivaTrim is on, monthly otherwise.
  if (shell::Glob().settings.ivaTrim) {
    rows.insert(rows.end(), {"Saldo trimestrale Iva Acquisti", "Saldo trimestrale Iva Vendite"});
  } else {
    rows.insert(rows.end(), {"Saldo mensile Iva Acquisti", "Saldo mensile Iva Vendite"});
  }
  return rows;
}

}  // namespace prnota_internal

using prnota_internal::QText;

PRNOTA::PRNOTA(std::unique_ptr<data::DataTable> table, QWidget* parent)
    : ui::ListWindow(QString::fromUtf8("Prima Nota"), nullptr, prnota_internal::Buttons(), parent) {
  if (!table) table = std::make_unique<documents::MOVIDOC>();
  // The plain pointer is taken before the move, which leaves table empty. The window owns the
  // table from then on, and table_ only refers to it.
  table_ = table.get();
  Use(std::move(table));
  gui::DataBrowser* b = Browser();
  b->SetServer(table_);
  b->AddColumn(gui::DataColumn::Field("DATAPROT", "Data", 9));
  b->AddColumn(gui::DataColumn::Field("ORDINE", "n°", 9).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  b->AddColumn(gui::DataColumn::Field("DCAUSAL", "Causale", 30));
  b->AddColumn(gui::DataColumn::Field("CONTO", "Conto", 34));
  b->AddColumn(gui::DataColumn::Computed(
                   "DOCANNO", [](const db::DbServer& r) { return db::Value(ListDocNumber(r)); }, "n° doc.", 15)
                   .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  b->AddColumn(gui::DataColumn::Field("DATADOC", "Data", 9));
  // The total is worked out from the record for each row and shown as text with two decimals, so
  // the right alignment has to be given here.
  b->AddColumn(gui::DataColumn::Computed(
                   "CALC_IMPORTO",
                   [](const db::DbServer& r) { return db::Value(rt::FormatItalian(documents::InvoiceTotalOf(r), 2, true)); },
                   "Importo", 11)
                   .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));

  // The search bar under the list, each field under the column it searches.
  const YearTables tables(shell::Glob().yearFolder);
  auto* bar = new QHBoxLayout;
  auto* godprot = MakeImageButton(this, "GODPROT", ui::Bitmap("SUEGIU"), QString::fromUtf8("Ricerca per data protocollo"));
  prot_ = new QLineEdit(this);
  prot_->setObjectName("CPROT");
  prot_->setMaxLength(7);
  reason_ = new QComboBox(this);
  reason_->setObjectName("CCBCAUSALE");
  for (const std::string& r : prnota_internal::BoxCaucon(tables)) reason_->addItem(QText(r));
  // Sorting mixes the settlement rows in among the reason names instead of leaving them at the
  // end.
  reason_->model()->sort(0);
  // A combo box selects its first item when it is filled. Index -1 leaves it blank, so no reason
  // seems to be searched when the window opens.
  reason_->setCurrentIndex(-1);
  account_ = new QComboBox(this);
  account_->setObjectName("CCBCONTO");
  for (const std::string& d : tables.AccountDescriptions()) account_->addItem(QText(d));
  account_->model()->sort(0);
  account_->setCurrentIndex(-1);
  numDoc_ = new QLineEdit(this);
  numDoc_->setObjectName("CNUMDOC");
  numDoc_->setMaxLength(15);
  auto* goddoc = MakeImageButton(this, "GODDOC", ui::Bitmap("SUEGIU"), QString::fromUtf8("Ricerca per data documento"));
  for (QWidget* w : std::initializer_list<QWidget*>{godprot, prot_, reason_, account_, numDoc_, goddoc}) bar->addWidget(w);
  BelowBrowser()->addLayout(bar);
  connect(godprot, &QPushButton::clicked, this, [this] { CALENDAR(1); });
  connect(goddoc, &QPushButton::clicked, this, [this] { CALENDAR(2); });
  // textEdited comes only from typing, not from clear(), so emptying this field in another search
  // does not start a seek of its own. Each keystroke searches again with the text so far.
  connect(prot_, &QLineEdit::textEdited, this, [this](const QString& text) {
    JournalSeek(*table_, JournalSearchKey(SearchKind::kOrder, text.toStdString()));
    Browser()->Refresh();
  });
  connect(numDoc_, &QLineEdit::textEdited, this, [this](const QString& text) {
    JournalSeek(*table_, JournalSearchKey(SearchKind::kDocNumber, text.toStdString()));
    Browser()->Refresh();
  });
  // activated is sent only when the user picks a row. The setCurrentIndex(-1) calls in the two
  // searches do not send it, so they cannot set each other off.
  connect(reason_, &QComboBox::activated, this, [this](int) { ReasonSearch(); });
  connect(account_, &QComboBox::activated, this, [this](int) { AccountSearch(); });

  SetHelpTopic("Prima nota contabile");
  SelectJournalOrder(*table_, "PDATA");
  // The list opens on the last entry by registration date.
  table_->GoBottom();
}

void PRNOTA::ReasonSearch() {
  const std::string text = reason_->currentText().toStdString();
  if (text.empty()) return;
  // The other fields are emptied so that the bar shows only the search that placed the list.
  prot_->clear();
  account_->setCurrentIndex(-1);
  numDoc_->clear();
  SeekReason(*table_, text);
  Browser()->Refresh();
}

void PRNOTA::AccountSearch() {
  const std::string text = account_->currentText().toStdString();
  if (text.empty()) return;
  prot_->clear();
  reason_->setCurrentIndex(-1);
  numDoc_->clear();
  // The header keeps the description of its first line's account, 30 wide.
  JournalSeek(*table_, JournalSearchKey(SearchKind::kAccount, rt::PadR(text, 30)));
  Browser()->Refresh();
}

void PRNOTA::CALENDAR(int mode) {
  // The calendar starts from the date of the selected entry, and from today when the list is at
  // its end or that date is empty.
  rt::Date start = table_->Eof() ? rt::Date() : HeaderDate(*table_, mode == 1 ? "DATAPROT" : "DATADOC");
  if (start.IsEmpty()) start = rt::Date::Today();
  ui::CALENDARIO picker(this, start);
  picker.exec();
  const rt::Date chosen = picker.DGODATA();
  // No date chosen: the list stays where it was.
  if (chosen.IsEmpty()) return;
  JournalSeek(*table_, JournalSearchKey(mode == 1 ? SearchKind::kDate : SearchKind::kDocDate, {}, chosen));
  Browser()->Refresh();
}

void PRNOTA::EDITFORM(int mode) {
  // A new entry (mode 0) needs no record, so it can also be made from an empty list; the other
  // modes need one to stand on.
  if (mode != 0 && table_->Eof()) return;
  // The entry already open in a form of this program (a payment's proposal
  // left behind other windows, an earlier F3) comes forward as it stands:
  // a second form would be refused by that form's hold, naming this clerk.
  if (PRNOTAFORM* open = mode != 0 ? FormHolding(table_->Folder(), table_->RecNo()) : nullptr) {
    // A form already followed is not connected again. UniqueConnection works for the slot but not
    // for a lambda, so this test is what keeps the destroyed handler from being added at each
    // call.
    if (open != lastForm_) {
      lastForm_ = open;
      connect(open, &PRNOTAFORM::saved, this, &PRNOTA::Refresh, Qt::UniqueConnection);
      connect(open, &QObject::destroyed, this, [this](QObject* form) {
        // The form is already being destroyed here, so its address may be compared but nothing in
        // it used. If lastForm_ has moved on to a newer form, it is left alone.
        if (form == lastForm_) lastForm_ = nullptr;
      });
    }
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  EntryOpening o;
  o.openingKind = mode;
  o.headerFolder = table_->Folder();
  // Record 0 stands for an entry that has no header yet.
  o.headerRecno = mode != 0 ? table_->RecNo() : 0;
  o.mode = 'P';
  // An earlier form may still be open. It stays connected, so its saves still refresh the list,
  // though lastForm_ now points to the new one.
  lastForm_ = new PRNOTAFORM(window(), std::move(o));
  connect(lastForm_, &PRNOTAFORM::saved, this, &PRNOTA::Refresh);
  connect(lastForm_, &QObject::destroyed, this, [this](QObject* form) {
    if (form == lastForm_) lastForm_ = nullptr;
  });
  lastForm_->show();
}

void PRNOTA::Refresh(uint32_t recno) {
  // The table goes to the saved record before the browser redraws, so a new entry becomes the
  // selected one. The buttons follow, since the list may have been empty until now.
  table_->GoTo(recno);
  Browser()->Refresh();
  UpdateButtons();
}

void PRNOTA::ELIMINA() {
  if (table_->Eof()) return;
  // The type is read while the header still exists; it also goes into the ULDATA call, which is
  // made before DeleteEntry starts.
  const std::string type = rt::AllTrim(table_->Text("TIPOCAU"));
  setCursor(Qt::BusyCursor);
  DeleteEntry(*table_, table_->Folder(), settings::ULDATA(type, table_->Folder()));
  unsetCursor();
  Browser()->Refresh();
  UpdateButtons();
}

// No table is passed, so the constructor opens MOVIDOC itself.
void OpenPrNotaWindow(QMdiArea* area) { (new PRNOTA)->ShowInArea(area); }

}  // namespace journal
