/*
 * Draws the lot search dialog and leaves the searching to the TrackfindLogic it owns. The button
 * and Enter both run one search step, after which the caption, the item box and the list are
 * filled again from what the logic now holds. Choosing an item goes to the logic first, and the
 * rows are redrawn when it returns true. The constructor reads the data folder, working year and
 * year list from the shell globals, so these must be set before the dialog is made.
 */
#include "production/trackfind.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/qt_text.h"
#include "ui/images.h"

namespace production {

TRACKFIND::TRACKFIND(QWidget* owner)
    : QDialog(owner),
      logic_(std::make_unique<TrackfindLogic>(shell::Glob().dataFolder, shell::Glob().workingYear,
                                              shell::Glob().yearList)),
      code_(new QLineEdit(this)),
      items_(new QComboBox(this)),
      list_(new QTreeWidget(this)) {
  setObjectName("TRACKFIND");
  setWindowTitle(Q(logic_->Caption()));
  // No system menu: the dialog closes through its own button (or Esc).
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* codeLabel = new QLabel("Codice", this);
  codeLabel->setObjectName("CCODICE");
  codeLabel->setBuddy(code_);
  code_->setObjectName("CTCODE");
  code_->setMaxLength(20);
  auto* itemLabel = new QLabel("Oggetto", this);
  itemLabel->setObjectName("FIXEDTEXT1");
  itemLabel->setBuddy(items_);
  items_->setObjectName("CBARTICOLO");
  items_->setMinimumContentsLength(40);
  list_->setObjectName("DLTRACK");
  list_->setRootIsDecorated(false);
  list_->setColumnCount(4);
  list_->setHeaderLabels({"   Data", "                        Movimento", "          Cliente / Fornitore", "Q.tà  "});
  list_->headerItem()->setTextAlignment(3, Qt::AlignRight);
  list_->header()->setSectionsMovable(true);
  // Widths are counted in digits of the list's own font plus 8 pixels. With a digit 7 pixels wide
  // the first column gets 10 * 7 + 8 = 78 pixels.
  const int ch = list_->fontMetrics().horizontalAdvance('0');
  const int widths[] = {10, 32, 25, 8};
  for (int i = 0; i < 4; ++i) list_->setColumnWidth(i, widths[i] * ch + 8);
  // The four columns take 75 digits plus 32 pixels: at 7 pixels a digit that is 557, just inside
  // the 560 asked for here.
  list_->setMinimumWidth(80 * ch);

  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* find = ui::MakeImageButton(bar, "FIND", ui::ESEGUI(), ui::ButtonTip(0, "Ricerca codice"));
  QPushButton* abandon = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), ui::ButtonTip(4, "Abbandona"));
  barLayout->addWidget(find);
  barLayout->addStretch();
  barLayout->addWidget(abandon);
  connect(find, &QPushButton::clicked, this, &TRACKFIND::FIND);
  connect(abandon, &QPushButton::clicked, this, &TRACKFIND::ABBANDONA);
  auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
  connect(f4, &QShortcut::activated, this, &TRACKFIND::ABBANDONA);
  // Enter in the code searches one more year.
  connect(code_, &QLineEdit::returnPressed, this, &TRACKFIND::FIND);
  // This signal also fires when code changes the box, not just the user, which is why FIND raises
  // filling_ while it refills it.
  connect(items_, &QComboBox::currentIndexChanged, this, &TRACKFIND::LISTBOXSELECT);

  auto* grid = new QGridLayout;
  grid->addWidget(codeLabel, 0, 0);
  grid->addWidget(code_, 0, 1);
  grid->addWidget(itemLabel, 1, 0);
  grid->addWidget(items_, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addLayout(grid);
  layout->addWidget(list_, 1);
  code_->setFocus();
}

void TRACKFIND::FIND() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TrackfindLogic::Step step = logic_->FIND(code_->text().toStdString());
  QApplication::restoreOverrideCursor();
  if (step == TrackfindLogic::Step::kNothing) return;
  setWindowTitle(Q(logic_->Caption()));
  // The caption has been renewed by now, but the items and rows of the last search stay on view.
  if (step == TrackfindLogic::Step::kNoEarlierYear) return;
  // clear(), the first addItem() and setCurrentIndex() can each change the current index; without
  // the flag LISTBOXSELECT would choose items from a half-filled box.
  filling_ = true;
  items_->clear();
  for (const auto& [text, code] : logic_->Items()) items_->addItem(Q(rt::RTrim(text)), Q(code));
  items_->setCurrentIndex(logic_->Items().empty() ? -1 : 0);
  filling_ = false;
  NEWLIST();
}

void TRACKFIND::LISTBOXSELECT() {
  // An empty box has index -1, which must be stopped before the cast to size_t below turns it into
  // a huge number.
  if (filling_ || items_->currentIndex() < 0) return;
  const auto& entries = logic_->Items();
  const auto at = static_cast<size_t>(items_->currentIndex());
  // The entry is found by position because the box shows trimmed text; the logic is given the text
  // as it holds it. This needs the box and Items() to keep the same order.
  if (at < entries.size() && logic_->ChooseItem(entries[at].first)) NEWLIST();
}

void TRACKFIND::NEWLIST() {
  list_->clear();
  const int decimals = shell::Glob().settings.quantityDecimals;
  for (const FoundLot& row : logic_->Shown()) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, Q(rt::DTOC(row.date)));
    item->setText(1, Q(row.movement));
    item->setText(2, Q(rt::RTrim(row.name)));
    item->setText(3, Q(rt::AllTrim(rt::Str(row.quantity, 15, decimals))));
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void OpenTrackfind(QWidget* owner) {
  auto* dialog = new TRACKFIND(owner);
  // Nobody keeps the pointer: show() returns at once and the dialog deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  dialog->activateWindow();
}

}  // namespace production
