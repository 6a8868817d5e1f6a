#include "tables/pagamenti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <variant>

#include "platform/rt/text.h"
#include "ui/form_look.h"
#include "ui/vantissle.h"

namespace tables {
namespace pagamenti_gui_internal {

QString Q(const std::string& s) { return QString::fromStdString(rt::RTrim(s)); }

}  // namespace pagamenti_gui_internal

PAGAMENTIFORM::PAGAMENTIFORM(QWidget* owner, PAGAMEN& table, const std::string& mode, const std::string& kind)
    : ui::DetailDialog("Dettaglio Pagamento", owner), table_(table) {
  using pagamenti_gui_internal::Q;
  SetHelpTopic("Pagamenti");
  form_.mode = mode;
  form_.kind = kind;
  const std::vector<std::string> expenseChoices = BOXSPESE();
  form_.ownBanks = MYBANK();

  description_ = new QLineEdit(this);
  description_->setObjectName("CPAGAMENTO");
  description_->setMaxLength(kind == "F" ? 50 : 15);
  QFont bold = description_->font();
  bold.setBold(true);
  description_->setFont(bold);
  auto* descriptionLabel = new QLabel("Pagamento:", this);
  descriptionLabel->setBuddy(description_);
  riba_ = new QCheckBox("Riba", this);
  riba_->setObjectName("CRIBA");
  fm_ = new QCheckBox("Fine Mese", this);
  fm_->setObjectName("CFM");
  auto* commLabel = new QLabel("Commissioni", this);
  commLabel->setObjectName("FTCOMM");
  comm_ = new ui::VANTISSLE(this);
  comm_->setObjectName("CCOMM");
  comm_->SetFieldSpec({'N', 5, 2, "", false});
  commLabel->setBuddy(comm_);
  auto* perLabel = new QLabel("%", this);
  perLabel->setObjectName("FTPER");

  auto* instalments = new QGroupBox("Scadenze gg.", this);
  instalments->setObjectName("GB1");
  auto* instalmentRow = new QGridLayout(instalments);
  for (int i = 1; i <= 12; ++i) {
    auto* box = new QLineEdit(instalments);
    const QString name = QString("S%1").arg(i, 2, 10, QChar('0'));
    box->setObjectName("C" + name);
    box->setMaxLength(3);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(" *[0-9]{0,3}"), box));
    auto* label = new QLabel(name + ":", instalments);
    label->setBuddy(box);
    instalmentRow->addWidget(label, 0, i - 1);
    instalmentRow->addWidget(box, 1, i - 1);
    s_[static_cast<size_t>(i - 1)] = box;
  }
  s_[1]->installEventFilter(this);

  auto* expenseLabel = new QLabel("Spese", this);
  expenseLabel->setObjectName("FT_SPESE");
  expenses_ = new QComboBox(this);
  expenses_->setObjectName("CBSPESE");
  for (const std::string& e : expenseChoices) expenses_->addItem(QString::fromStdString(e));
  expenses_->model()->sort(0);
  expenseLabel->setBuddy(expenses_);
  auto* euro = new QLabel("\u20AC", this);
  euro->setObjectName("FT_EU");
  amount_ = new QLineEdit(this);
  amount_->setObjectName("CEUSPE");
  amount_->setReadOnly(true);
  amount_->setAlignment(Qt::AlignRight);
  spensca_ = new QCheckBox("Spese su ogni scadenza", this);
  spensca_->setObjectName("CBSPEN");
  iva1sca_ = new QCheckBox("Iva su prima scadenza", this);
  iva1sca_->setObjectName("CBIVA1");
  auto* bankLabel = new QLabel("Banca", this);
  bankLabel->setObjectName("FTBANK");
  bank_ = new QComboBox(this);
  bank_->setObjectName("CBBANK");
  for (const std::string& line : BankChoices(form_.ownBanks)) bank_->addItem(QString::fromStdString(line));
  bankLabel->setBuddy(bank_);

  QGridLayout* grid = Form();
  grid->addWidget(descriptionLabel, 0, 0);
  grid->addWidget(description_, 0, 1, 1, 5);
  grid->addWidget(riba_, 1, 0);
  grid->addWidget(fm_, 1, 1);
  grid->addWidget(commLabel, 1, 3);
  grid->addWidget(comm_, 1, 4);
  grid->addWidget(perLabel, 1, 5);
  grid->addWidget(instalments, 2, 0, 1, 6);
  grid->addWidget(expenseLabel, 3, 0);
  grid->addWidget(expenses_, 3, 1, 1, 3);
  grid->addWidget(euro, 3, 4);
  grid->addWidget(amount_, 3, 5);
  grid->addWidget(spensca_, 4, 0, 1, 3);
  grid->addWidget(iva1sca_, 4, 3, 1, 3);
  grid->addWidget(bankLabel, 5, 0);
  grid->addWidget(bank_, 5, 1, 1, 5);

  connect(expenses_, &QComboBox::activated, this, [this] {
    form_.ChooseExpense(expenses_->currentText().toStdString());
    ShowHeldExpense();
  });
  connect(riba_, &QCheckBox::clicked, this, [this](bool ticked) {
    form_.TickRiba(ticked);
    bank_->setCurrentIndex(form_.bankLine);
  });

  // Layout by kind.
  if (kind == "F") {
    for (QWidget* w : std::initializer_list<QWidget*>{commLabel, comm_, perLabel}) w->setEnabled(false);
    comm_->setStyleSheet("color: rgb(207,207,207); background: rgb(207,207,207);");
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{riba_, fm_, instalments, expenseLabel, expenses_, euro, amount_,
                                                       bank_, bankLabel, spensca_, iva1sca_}) {
      w->setEnabled(false);
    }
  }

  // Loading by mode.
  LoadPaymentTerm(form_, table_);
  if (mode == "M") {
    description_->setText(Q(form_.pagamento));
    description_->setEnabled(false);
    ShowStoredTerm();
  } else {
    description_->setFocus();
    comm_->SetValue(rt::Value(form_.comm));
    bank_->setCurrentIndex(form_.bankLine);
    ShowHeldExpense();
  }
  if (kind == "F") SecondInstalmentChanged();
}

void PAGAMENTIFORM::ShowStoredTerm() {
  riba_->setChecked(form_.riba);
  fm_->setChecked(form_.fm);
  for (size_t i = 0; i < s_.size(); ++i) s_[i]->setText(QString::fromStdString(rt::RTrim(form_.s[i])));
  spensca_->setChecked(form_.spensca);
  iva1sca_->setChecked(form_.iva1sca);
  comm_->SetValue(rt::Value(form_.comm));
  bank_->setCurrentIndex(form_.bankLine);
  ShowHeldExpense();
}

void PAGAMENTIFORM::ShowHeldExpense() {
  const std::string held = rt::RTrim(form_.expense.description);
  const int index = held.empty() ? expenses_->findText(QString::fromStdString(std::string(kNessuna)))
                                 : expenses_->findText(QString::fromStdString(held));
  if (index >= 0) {
    expenses_->setCurrentIndex(index);
  } else {
    // An item no longer among the choices is kept as stored.
    expenses_->setCurrentIndex(-1);
    expenses_->setPlaceholderText(QString::fromStdString(held));
  }
  amount_->setText(ui::ItalianNumber(form_.expense.amount, 2));
}

void PAGAMENTIFORM::SecondInstalmentChanged() {
  form_.s[1] = s_[1]->text().toStdString();
  const bool multi = form_.MultiInstalment();
  spensca_->setEnabled(multi);
  iva1sca_->setEnabled(multi);
}

bool PAGAMENTIFORM::eventFilter(QObject* watched, QEvent* event) {
  if (watched == s_[1] && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    SecondInstalmentChanged();
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

bool PAGAMENTIFORM::Save() {
  comm_->Update();
  form_.pagamento = description_->text().toStdString();
  form_.riba = riba_->isChecked();
  form_.fm = fm_->isChecked();
  for (size_t i = 0; i < s_.size(); ++i) form_.s[i] = s_[i]->text().toStdString();
  const auto* comm = std::get_if<double>(&comm_->Value());
  form_.comm = comm != nullptr ? *comm : 0;
  form_.spensca = spensca_->isChecked();
  form_.iva1sca = iva1sca_->isChecked();
  form_.bankLine = bank_->currentIndex();
  if (const auto refusal = CheckPaymentTerm(form_)) return Refuse(*refusal);
  const TermSave saved = SavePaymentTerm(table_, form_);
  if (saved == TermSave::kChangedElsewhere) {
    RebaseOnStored(form_, table_);
    ShowStoredTerm();
    if (form_.kind == "F") SecondInstalmentChanged();
  }
  return saved == TermSave::kWritten;
}

PAGAMENTI::PAGAMENTI(std::unique_ptr<PAGAMEN> table, QWidget* parent)
    : ui::ListWindow("Tabella Pagamenti & Incassi", nullptr, StandardButtons(), parent), tabs_(new QTabBar(this)) {
  if (!table) table = std::make_unique<PAGAMEN>();
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("PAGAMENTO", "Descrizione", 51));
  tabs_->setObjectName("TCPAG");
  tabs_->addTab("Fatture");
  tabs_->addTab("Corrispettivi");
  AboveBrowser()->addWidget(tabs_);
  connect(tabs_, &QTabBar::currentChanged, this, &PAGAMENTI::TABSELECT);
  SetHelpTopic("Pagamenti");
  tabs_->setCurrentIndex(0);
  TABSELECT(0);
}

void PAGAMENTI::TABSELECT(int index) {
  kind_ = std::string(1, index == 1 ? 'C' : 'F');
  ShowKind(*table_, kind_);
}

void PAGAMENTI::EDITFORM(const std::string& mode) {
  if (mode == "M" && table_->Eof()) return;
  PAGAMENTIFORM form(this, *table_, mode, kind_);
  form.exec();
  // A new term is numbered in the code order: the list goes back to its own
  // order and scope, on the record the dialog left current.
  const uint32_t current = table_->Eof() ? 0 : table_->RecNo();
  ShowKind(*table_, kind_);
  if (current != 0) table_->GoTo(current);
}

void PAGAMENTI::ELIMINA() { DeletePaymentTerm(*table_); }

void OpenPagamentiWindow(QMdiArea* area) { (new PAGAMENTI)->ShowInArea(area); }

}  // namespace tables
