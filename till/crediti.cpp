/*
 * Puts the credits list on screen: the period and debtor boxes feed LISTACRE, CreditsList rebuilds
 * its rows, and Show copies rows, total, period and customer back into the widgets. The list holds
 * the state, so what the boxes say counts only once LISTACRE has taken it; whole period,
 * collection and print work from the list's values instead. The constructor must build and fill
 * the boxes before its first LISTACRE, which reads them.
 */
#include "till/crediti.h"

#include <algorithm>
#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "base/globals.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "till/prcredc.h"
#include "ui/date_typing.h"
#include "ui/help_display.h"

namespace till {
namespace {

QString QStr(const std::string& s) { return QString::fromStdString(s); }

// Text that yields no date becomes an empty one: as a start it opens the period downwards, as an
// end it selects nothing.
rt::Date DateOf(const QLineEdit* edit) { return ui::DateLineValue(edit->text()).value_or(rt::Date()); }

}  // namespace

CREDITI::CREDITI(QWidget* owner, std::unique_ptr<CRECORR> table) : QDialog(owner), list_(std::move(table)) {
  setWindowTitle("Crediti su Vendita ad dettaglio");
  setObjectName("CREDITI");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  const char* const buttons[][2] = {
      {"AIUTO", "Aiuto"}, {"STAMPA", "Stampa"}, {"INCASSA", "Incassa credito"}, {"ABBANDONA", "Abbandona"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b[1], this);
    button->setObjectName(b[0]);
    button->setToolTip(b[1]);
    // Without this, Enter in a date box could also press one of the dialog's buttons.
    button->setAutoDefault(false);
    bar->addWidget(button);
    if (b[0] == std::string("AIUTO")) bar->addStretch();
  }
  root->addLayout(bar);
  auto* selection = new QHBoxLayout;
  auto* period = new QGroupBox("Periodo", this);
  auto* pl = new QHBoxLayout(period);
  auto* whole = new QPushButton("Intero", period);
  whole->setObjectName("TUTTEDATE");
  whole->setAutoDefault(false);
  from_ = new QLineEdit(period);
  from_->setObjectName("CFROMDATA");
  ui::MakeDateLine(from_);
  to_ = new QLineEdit(period);
  to_->setObjectName("CTODATA");
  ui::MakeDateLine(to_);
  auto* dal = new QLabel("&dal", period);
  dal->setBuddy(from_);
  auto* al = new QLabel("&al", period);
  al->setBuddy(to_);
  pl->addWidget(whole);
  pl->addWidget(dal);
  pl->addWidget(from_);
  pl->addWidget(al);
  pl->addWidget(to_);
  selection->addWidget(period);
  auto* debtor = new QGroupBox("Debitore", this);
  auto* dl = new QHBoxLayout(debtor);
  customer_ = new QComboBox(debtor);
  customer_->setObjectName("CBCLI");
  // The first debtor is the no-customer entry, put there by CreditsList even when the table is not
  // open, so begin() + 1 is valid. It is kept out of the sort to stay at index 0.
  std::vector<std::string> debtors(list_.Debtors().begin() + 1, list_.Debtors().end());
  std::sort(debtors.begin(), debtors.end());
  customer_->addItem(QStr(std::string(kNoDebtor)), QStr(std::string(kNoDebtor)));
  // The box shows the name trimmed but carries it as stored; LISTACRE passes that on, and Show
  // finds the entry again by it.
  for (const std::string& d : debtors) customer_->addItem(QStr(rt::RTrim(d)), QStr(d));
  dl->addWidget(customer_);
  selection->addWidget(debtor);
  root->addLayout(selection);
  rows_ = new QTreeWidget(this);
  rows_->setObjectName("LWCRED");
  rows_->setRootIsDecorated(false);
  rows_->header()->setSectionsMovable(true);
  root->addWidget(rows_);
  auto* totalRow = new QHBoxLayout;
  totalRow->addStretch();
  total_ = new QLineEdit(this);
  total_->setObjectName("CTOTALE");
  total_->setReadOnly(true);
  auto* totalLabel = new QLabel("Totale selezionato", this);
  totalLabel->setBuddy(total_);
  totalRow->addWidget(totalLabel);
  totalRow->addWidget(total_);
  root->addLayout(totalRow);

  connect(Button("ABBANDONA"), &QPushButton::clicked, this, &QDialog::close);
  connect(Button("AIUTO"), &QPushButton::clicked, this, [] { ui::ShowHelpTopic("Credito al dettaglio"); });
  connect(Button("STAMPA"), &QPushButton::clicked, this, &CREDITI::STAMPA);
  connect(Button("INCASSA"), &QPushButton::clicked, this, &CREDITI::INCASSA);
  connect(whole, &QPushButton::clicked, this, &CREDITI::TUTTEDATE);
  for (QLineEdit* edit : {from_, to_}) {
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      // The slashes are removed before the test, so a box holding nothing else counts as blank;
      // leaving it blank keeps the present list.
      if (!rt::AllTrim(rt::StrTran(edit->text().toStdString(), "/", "")).empty()) LISTACRE();
    });
  }
  // `activated` comes from the user's choice alone, so setCurrentIndex in Show does not start
  // another rebuild.
  connect(customer_, &QComboBox::activated, this, [this](int) { LISTACRE(); });

  resize(820, 520);
  Button("STAMPA")->setEnabled(list_.CanPrint());
  from_->setText(ui::DateLineText(list_.From()));
  // The list has no end date until its first LISTACRE, hence today is set here.
  to_->setText(ui::DateLineText(rt::Date::Today()));
  LISTACRE();
}

CREDITI::~CREDITI() {
  // A box of the period losing the focus as the dialog goes would refresh
  // a list that is gone by then.
  for (QLineEdit* edit : {from_, to_}) edit->disconnect(this);
}

QPushButton* CREDITI::Button(const char* name) const { return findChild<QPushButton*>(name); }

void CREDITI::LISTACRE() {
  const std::string customer = customer_->currentData().toString().toStdString();
  if (list_.LISTACRE(DateOf(from_), DateOf(to_), customer)) Show();
}

void CREDITI::Show() {
  const bool discounts = shell::Glob().settings.sconti;
  // Headings and widths are set on the first call only, so columns the user has resized keep their
  // width when the list is refreshed.
  if (!columns_) {
    QStringList headings{"   Codice", "                              Descrizione", "Q.tà", " Costo "};
    if (discounts) headings << " Sconto ";
    headings << "  Totale  ";
    rows_->setHeaderLabels(headings);
    // Widths in average character widths: code 8, description 34 or 40,
    // quantity 4, price 6, discount 6, amount 7.
    std::vector<int> widths{8, discounts ? 34 : 40, 4, 6};
    // The discount column takes its 6 from the description's 40, so both layouts add up to 65
    // characters.
    if (discounts) widths.push_back(6);
    widths.push_back(7);
    const int unit = rows_->fontMetrics().averageCharWidth();
    for (size_t c = 0; c < widths.size(); ++c) {
      const int column = static_cast<int>(c);
      rows_->setColumnWidth(column, std::max(widths[c] * unit, rows_->header()->sectionSizeHint(column)));
    }
    columns_ = true;
  }
  rows_->clear();
  for (const CreditRow& r : list_.Rows()) {
    QStringList cells{QStr(r.code), QStr(rt::AllTrim(r.description)), QStr(r.qty), QStr(r.price)};
    if (discounts) cells << QStr(rt::AllTrim(r.discount));
    cells << QStr(r.amount);
    auto* item = new QTreeWidgetItem(cells);
    for (int c = 2; c < cells.size(); ++c) item->setTextAlignment(c, Qt::AlignRight);
    rows_->addTopLevelItem(item);
  }
  // Grouped, unlike the amounts in the rows: 1234.5 reads 1.234,50 here and 1234,50 there.
  total_->setText(QStr(rt::FormatItalian(list_.Total(), 2, true)));
  Button("INCASSA")->setEnabled(list_.CanCollect());
  // TUTTEDATE and INCASSA choose a new period in the list, so the boxes must follow or the next
  // LISTACRE would read the old dates. setText does not emit editingFinished, so this causes no
  // refresh.
  from_->setText(ui::DateLineText(list_.From()));
  to_->setText(ui::DateLineText(list_.To()));
  const int at = customer_->findData(QStr(list_.Customer()));
  if (at >= 0) customer_->setCurrentIndex(at);
}

void CREDITI::TUTTEDATE() {
  list_.TUTTEDATE(rt::Date::Today());
  Show();
}

void CREDITI::INCASSA() {
  // The list returns to all customers even when the user declines, so Show runs whatever the
  // outcome.
  list_.INCASSA(rt::Date::Today());
  Show();
}

void CREDITI::STAMPA() {
  const registry::ReportEnv env = registry::ReportEnv::FromRun();
  const std::string file = env.programFolder + "PrCredC.pdf";
  // The report reads the list's own table, which building the rows left at its end; this scopes it
  // again and puts it on the first record.
  list_.ScopeToListed();
  PRCREDC report(env);
  report.STPDF(file, list_.Table(), list_.CustomerListed() ? 2 : 1, rt::DTOC(list_.From()), rt::DTOC(list_.To()));
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    pdf::PROPFILE({file}, "", 1, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  }
}

}  // namespace till
