/*
 * Offers a job order's entries for a document and hands the chosen one to the document form. The
 * constructor loads the entries once, and the tab bar filters that list by digit. SELEZIONA
 * branches on the digit of the current entry: digit 1 builds a free row for form_, any other looks
 * the code up among the items and passes the record to receiver_. NUOVO opens the item list with
 * this dialog as its receiver, so the item picked there comes back through SALVARIGA, which
 * forwards it and closes the dialog.
 */
#include "production/commite.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "items/core/items.h"
#include "items/core/itcode.h"
#include "items/core/lookups.h"
#include "items/item_list.h"
#include "platform/rt/text.h"
#include "ui/button_keys.h"
#include "ui/images.h"
#include "ui/tab_keys.h"

namespace production {

COMMITE::COMMITE(QWidget* owner, documents::form::FormHost& form, items::ItemReceiver& receiver, std::string nprot,
                 const std::string& causale)
    : QDialog(owner),
      form_(form),
      receiver_(receiver),
      nprot_(std::move(nprot)),
      entries_(CommiteEntries(nprot_)),
      tabs_(new QTabBar(this)),
      list_(new QTreeWidget(this)) {
  setWindowTitle("Voci della commessa");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* nuovo = ui::MakeImageButton(this, "NUOVO", ui::Bitmap("NUOVO"), "Seleziona da magazzino");
  auto* seleziona = ui::MakeImageButton(this, "SELEZIONA", ui::Bitmap("ADD"), "Seleziona voce");
  auto* abbandona = ui::MakeImageButton(this, "ABBANDONA", ui::Bitmap("ABBANDONA"), "Abbandona");
  for (QPushButton* b : {nuovo, seleziona, abbandona}) bar->addWidget(b);
  ui::KeyButtons(this, {nuovo, seleziona, abbandona});
  ui::InstallTabKeys(this);
  layout->addLayout(bar);
  tabs_->setObjectName("TCTIPO");
  const CommiteTabs tabs = TabsFor(causale);
  digits_ = tabs.digits;
  // A digit is the index of its caption here, so the digits of TabsFor must lie between 1 and 4.
  // Index 0 is blank because digit 0 stands for no filter.
  static const char* const kCaptions[] = {"", "Voci Commessa", "Complessi", "Materie Prime", "Lavorazioni"};
  for (const int d : digits_) tabs_->addTab(kCaptions[d]);
  layout->addWidget(tabs_);
  list_->setObjectName("LVITE");
  list_->setHeaderLabels({"", "Codice", "Descrizione"});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  layout->addWidget(list_);
  connect(abbandona, &QPushButton::clicked, this, &QDialog::reject);
  connect(seleziona, &QPushButton::clicked, this, &COMMITE::SELEZIONA);
  connect(nuovo, &QPushButton::clicked, this, &COMMITE::NUOVO);
  connect(list_, &QTreeWidget::itemActivated, this, &COMMITE::SELEZIONA);
  // Connected after the tabs are added, since the first addTab already changes the current tab.
  // Tab i stands for digits_[i]; Qt passes -1 when no tab is current, and digit 0 then lists the
  // entries unfiltered.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { NEWLISTV(i >= 0 ? digits_[i] : 0); });
  const auto first = std::find(digits_.begin(), digits_.end(), tabs.first);
  tabs_->setCurrentIndex(static_cast<int>(first - digits_.begin()));
  // Called outright because setCurrentIndex emits nothing when that tab is already current, and
  // the list would stay empty.
  NEWLISTV(tabs.first);
  list_->setFocus();
}

void COMMITE::NEWLISTV(int digit) {
  list_->clear();
  for (const CommiteEntry& e : entries_) {
    if (digit != 0 && e.digit != digit) continue;
    // Digit 3 with code "1" shows "31" in the first column. SELEZIONA reads the digit from
    // UserRole and the code from column 1, so it need not split that text.
    auto* item = new QTreeWidgetItem(list_, {QString::number(e.digit) + QString::fromStdString(e.code),
                                             QString::fromStdString(e.code), QString::fromStdString(e.descr)});
    item->setData(0, Qt::UserRole, e.digit);
  }
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

void COMMITE::SELEZIONA() {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  const int digit = item->data(0, Qt::UserRole).toInt();
  const std::string code = item->text(1).toStdString();
  if (digit == 1) {
    // The row is read again now because entries_ dates from the opening. If it is gone, nothing is
    // added and the dialog still closes.
    if (const std::optional<CompositionLine> l = CompositionLineOf(nprot_, code)) {
      documents::form::OutOfStockRow row;
      row.description = l->descr;
      row.unit = l->unit;
      row.quantity = 1;
      row.price = l->price;
      row.discount = l->discount;
      row.vatCode = l->vatCode;
      row.vatRate = l->vatRate;
      row.kind = "V";
      row.comprot = nprot_;
      form_.SALVAFUORI(row);
    }
  } else {
    items::ITEMS table({}, true, true);
    if (table.IsOpen() && items::FindCode(table, items::ITCODE(code))) {
      items::RowRequest request;
      request.flag = true;
      receiver_.SALVARIGA(table, request);
    }
  }
  accept();
}

void COMMITE::NUOVO() {
  items::ItemListOpening opening;
  opening.receiver = this;
  opening.side = "V";
  opening.marker = "aa";
  auto* picker = new items::ITEM(opening, this);
  picker->ExecModal(this);
}

bool COMMITE::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  receiver_.SALVARIGA(item, row);
  accept();
  return true;
}

void OpenCommite(QWidget* owner, documents::form::FormHost& form, items::ItemReceiver& receiver,
                 const std::string& nprot, const std::string& causale) {
  COMMITE picker(owner, form, receiver, nprot, causale);
  picker.exec();
}

}  // namespace production
