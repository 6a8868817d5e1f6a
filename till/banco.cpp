#include "till/banco.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "base/globals.h"
#include "base/msgbox.h"
#include "documents/form/rcom.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/function_keys.h"
#include "platform/rt/number.h"
#include "platform/rt/picture.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "till/askcf.h"
#include "till/crediti.h"
#include "till/prcredc.h"
#include "till/serial/terminal_dialog.h"
#include "till/till_db.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/refused_keys.h"

namespace till {
namespace {

TillServices& Services() {
  static TillServices services;
  return services;
}

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The browser's edits go to the till's line changes, never straight to the
// table: each may correct or refuse the typed value.
class LineDelegate final : public QStyledItemDelegate {
 public:
  LineDelegate(BANCO* till, gui::DataBrowser* browser) : QStyledItemDelegate(browser), till_(till), browser_(browser) {}

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr) return;
    const std::string text = edit->text().toStdString();
    const std::string column = browser_->Model()->Column(index.column()).name();
    const uint32_t recno = browser_->Model()->RecNoAt(index.row());
    BANCO* till = till_;
    QMetaObject::invokeMethod(till, [till, column, recno, text] {
      BancoSale& sale = till->Sale();
      if (column == "QTA") {
        sale.EditQuantity(recno, rt::ValItalian(text));
      } else if (column == "PREZZO") {
        sale.EditPrice(recno, rt::ValItalian(text));
      } else if (column == "SCONTO") {
        sale.EditDiscount(recno, text);
      }
      till->Redraw();
    }, Qt::QueuedConnection);
  }

 private:
  BANCO* till_;
  gui::DataBrowser* browser_;
};

}  // namespace

void SetTillServices(TillServices services) { Services() = std::move(services); }
const TillServices& CurrentTillServices() { return Services(); }

BANCO::BANCO(const std::string& tillOperator, QWidget* parent, BancoSale::Hooks hooks) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("BANCO");
  if (!hooks.askBuyer) hooks.askBuyer = [this](const Buyer& preset) { return AskBuyer(this, preset); };
  if (!hooks.newItem && Services().newItem) {
    hooks.newItem = [this](std::string_view code, double qty) { Services().newItem(this, std::string(code), qty); };
  }
  sale_ = std::make_unique<BancoSale>(tillOperator, std::move(hooks));
  BuildControls();
  Redraw();
  if (!sale_->Closed()) (sale_->Recovery() ? static_cast<QWidget*>(payment_) : code_)->setFocus();
}

BANCO::~BANCO() = default;

QPushButton* BANCO::Button(const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

void BANCO::BuildControls() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  amount_ = new QLineEdit(this);
  amount_->setObjectName("CIMPORTO");
  amount_->setReadOnly(true);
  amount_->setFocusPolicy(Qt::NoFocus);
  amount_->setAlignment(Qt::AlignRight);
  QFont big("Arial", 30, QFont::Bold);
  amount_->setFont(big);
  amount_->setStyleSheet("QLineEdit { color: rgb(0,64,128); background: rgb(255,255,200); }");
  top->addWidget(amount_, 3);

  auto* codeGroup = new QGroupBox(this);
  auto* codeLayout = new QVBoxLayout(codeGroup);
  code_ = new QLineEdit(codeGroup);
  code_->setObjectName("CCODICE");
  code_->setFont(QFont("Sans", 14, QFont::Bold));
  // A code, or a quantity, "*" and a code ("3*1002").
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("([0-9]+\\*)?[0-9]*"), code_));
  ui::WatchRefusedKeys(code_);
  codeLayout->addWidget(code_);
  top->addWidget(codeGroup, 2);

  customerGroup_ = new QGroupBox(Q(kCustomerCaption), this);
  auto* cl = new QVBoxLayout(customerGroup_);
  customer_ = new QComboBox(customerGroup_);
  customer_->setObjectName("CBCLI");
  cl->addWidget(customer_);
  top->addWidget(customerGroup_, 2);
  root->addLayout(top);

  auto* middle = new QHBoxLayout;
  browser_ = new gui::DataBrowser(this);
  browser_->setObjectName("BANCODET");
  sale_->ScopeToLines();
  browser_->SetServer(&sale_->Table());
  const bool discounts = shell::Glob().settings.sconti;
  browser_->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", discounts ? 52 : 61));
  // Quantities and prices show the decimals of the settings; the table
  // stores three and five.
  const int qd = items::QuantityDecimals();
  const bool twoDecimals = items::TwoDecimalPrices();
  browser_->AddColumn(gui::DataColumn::Field("QTA", "Q.tà", 7)
                          .SetPicture(rt::DefaultTemplate('N', 7 + qd + (qd > 0 ? 1 : 0), qd))
                          .SetEditable(true));
  auto price = gui::DataColumn::Field("PREZZO", "Prezzo", 11)
                   .SetPicture(rt::DefaultTemplate('N', twoDecimals ? 10 : 13, twoDecimals ? 2 : 5))
                   .SetEditable(true);
  price.SetColorHook([](const db::Value& v, const db::DbServer&) {
    gui::CellColors c;
    const auto* d = std::get_if<double>(&v);
    if (d != nullptr && rt::IsZero(*d, 5)) {
      c.text = Qt::white;
      c.background = Qt::red;
    }
    return c;
  });
  browser_->AddColumn(price);
  if (discounts) browser_->AddColumn(gui::DataColumn::Field("SCONTO", "Sconto", 9).SetEditable(true));
  browser_->AddColumn(gui::DataColumn::Computed(
      "CTOTALE",
      [](const db::DbServer& r) -> db::Value {
        if (!rt::AllTrim(std::get<std::string>(r.FieldGet("O"))).empty()) return db::Value(std::string());
        const double amount = pricing::TOTSCN(std::get<double>(r.FieldGet("PREZZO")),
                                              std::get<double>(r.FieldGet("QTA")), std::get<double>(r.FieldGet("NSCONTO")));
        return db::Value(rt::FormatItalian(amount, 2, true));
      },
      "SubTotale", 12));
  browser_->setItemDelegate(new LineDelegate(this, browser_));
  browser_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  middle->addWidget(browser_, 3);

  auto* side = new QVBoxLayout;
  auto* payGroup = new QGroupBox("Pagamento", this);
  auto* pl = new QVBoxLayout(payGroup);
  payment_ = new QComboBox(payGroup);
  payment_->setObjectName("CBPAG");
  pl->addWidget(payment_);
  payGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  side->addWidget(payGroup);
  auto* calc = new QGroupBox(this);
  auto* grid = new QGridLayout(calc);
  struct Key {
    const char* name;
    const char* caption;
    const char* code;
    int row, col, rows, cols;
  };
  const Key keys[] = {
      {"CALCCL", "CL", "16", 0, 0, 1, 1}, {"CALCDIV", "/", "14", 0, 1, 1, 1},  {"CALCPER", "*", "13", 0, 2, 1, 1},
      {"CALCMENO", "-", "12", 0, 3, 1, 1}, {"CALC7", "7", "7", 1, 0, 1, 1},    {"CALC8", "8", "8", 1, 1, 1, 1},
      {"CALC9", "9", "9", 1, 2, 1, 1},     {"CALCPIU", "+", "11", 1, 3, 2, 1}, {"CALC4", "4", "4", 2, 0, 1, 1},
      {"CALC5", "5", "5", 2, 1, 1, 1},     {"CALC6", "6", "6", 2, 2, 1, 1},    {"CALC1", "1", "1", 3, 0, 1, 1},
      {"CALC2", "2", "2", 3, 1, 1, 1},     {"CALC3", "3", "3", 3, 2, 1, 1},    {"CALCCR", "=", "15", 3, 3, 2, 1},
      {"CALC0", "0", "0", 4, 0, 1, 2},     {"CALCDECI", ",", "10", 4, 2, 1, 1},
  };
  for (const Key& k : keys) {
    auto* b = new QPushButton(k.caption, calc);
    b->setObjectName(k.name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(QFont("Arial", 14, QFont::Bold));
    grid->addWidget(b, k.row, k.col, k.rows, k.cols);
    const std::string code = k.code;
    connect(b, &QPushButton::clicked, this, [this, code] { Calc(code); });
    buttons_[k.name] = b;
  }
  const char* const apps[][3] = {{"CALCSC", "Sconto\n%", "S"}, {"CALCDET", "Detraz.", "U"}, {"CALCRESO", "Reso", "Y"}};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(apps[i][1], calc);
    b->setObjectName(apps[i][0]);
    b->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(b, 5, i, 1, i == 2 ? 2 : 1);
    const std::string mark = apps[i][2];
    connect(b, &QPushButton::clicked, this, [this, mark] {
      const uint32_t recno = browser_->Model()->RecNoAt(browser_->currentIndex().row());
      sale_->CALCAPP(mark, browser_->currentIndex().isValid() ? recno : 0);
      Redraw();
    });
    buttons_[apps[i][0]] = b;
  }
  side->addWidget(calc);
  middle->addLayout(side, 1);
  root->addLayout(middle);

  auto* bar = new QHBoxLayout;
  struct Command {
    const char* name;
    const char* image;
    const char* tip;
    void (BANCO::*run)();
  };
  const Command commands[] = {
      {"AIUTO", "AIUTO", "Aiuto (F1)", &BANCO::AIUTO},
      {"READBC", "BCPALM", "Scansione terminale (F7)", &BANCO::READBC},
      {"CREDITI", "CREDIT", "Crediti (F8)", &BANCO::CREDITI},
      {"FUORIMAG", "ADDFM", "Fuori Magazzino (F9)", &BANCO::FUORIMAG},
      {"AGGIUNGI", "ADD", "Inserisci voce (F2)", &BANCO::AGGIUNGI},
      {"RIMUOVI", "DEL", "Rimuovi voce (F6)", &BANCO::RIMUOVI},
      {"STAMPA", "STAMPA", "Fine vendita con scontrino (F10)", &BANCO::STAMPA},
      {"INCASSA", "CONDIZIONI", "Fine vendita (F5)", &BANCO::INCASSA},
      {"ABBANDONA", "ABBANDONA", "Abbandona (F4)", &BANCO::ABBANDONA},
  };
  // The buttons show their pictures, as every form's button bar does, not
  // the names of their commands.
  for (const Command& c : commands) {
    auto* b = new QPushButton(this);
    b->setObjectName(c.name);
    ui::SetButtonImage(*b, ui::Bitmap(c.image), c.tip);
    b->setAccessibleName(c.tip);
    connect(b, &QPushButton::clicked, this, c.run);
    bar->addWidget(b);
    buttons_[c.name] = b;
  }
  root->addLayout(bar);

  setTabOrder(code_, browser_);
  setTabOrder(browser_, customer_);
  setTabOrder(customer_, payment_);

  auto* keysOf = new gui::FunctionKeys(this);
  // Every button has its key, named in its tooltip; Esc leaves the till as
  // F4 does.
  keysOf->Take({1, 2, 4, 5, 6, 7, 8, 9, 10});
  connect(keysOf, &gui::FunctionKeys::pressed, this, [this](int n) {
    const char* names[] = {"", "AIUTO", "AGGIUNGI", "", "ABBANDONA", "INCASSA", "RIMUOVI", "READBC", "CREDITI", "FUORIMAG",
                           "STAMPA"};
    if (n < 0 || n >= static_cast<int>(std::size(names))) return;
    if (QPushButton* b = Button(names[n]); b != nullptr && b->isEnabled()) b->click();
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (QPushButton* b = Button("ABBANDONA"); b != nullptr && b->isEnabled()) b->click();
  });

  connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int length = std::max(12, shell::Glob().settings.nbCod);
    const QString code = text.mid(text.indexOf('*') + 1);
    if (!code.isEmpty() && static_cast<int>(rt::Len(rt::LTrim(code.toStdString()))) >= length) AddCode();
  });
  connect(code_, &QLineEdit::returnPressed, this, &BANCO::AddCode);
  connect(code_, &QLineEdit::editingFinished, this, [this] {
    if (!code_->hasFocus()) AddCode();
  });
  connect(customer_, &QComboBox::activated, this, [this](int index) {
    if (redrawing_ || index < 0) return;
    sale_->SelectCustomerBox(customer_->itemData(index).toString().toStdString());
    Redraw();
  });
  connect(payment_, &QComboBox::activated, this, [this](int index) {
    if (redrawing_ || index < 0) return;
    sale_->SelectPayment(payment_->itemText(index).toStdString());
    Redraw();
  });
}

void BANCO::FillCombo(QComboBox* box, const std::vector<std::string>& entries, const std::string& current) {
  box->clear();
  int at = -1;
  for (const std::string& e : entries) {
    if (e == current) at = box->count();
    box->addItem(Q(e), Q(e));
  }
  if (at < 0 && !current.empty()) {
    box->addItem(Q(current), Q(current));
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

void BANCO::Redraw() {
  if (sale_->Closed()) return;
  redrawing_ = true;
  setWindowTitle(Q(sale_->Caption()));
  amount_->setText(Q(rt::FormatItalian(sale_->Amount(), 2, true)));
  customerGroup_->setTitle(Q(sale_->GroupCaption()));
  FillCombo(customer_, sale_->CustomerBoxEntries(), sale_->CustomerText());
  FillCombo(payment_, sale_->PaymentEntries(), sale_->PaymentText());
  const TillControls& c = sale_->Controls();
  const TillServices& s = Services();
  Button("RIMUOVI")->setEnabled(c.rimuovi);
  // The slip closes the sale: not while a line has no price.
  Button("STAMPA")->setEnabled(c.stampa && sale_->NoPriceRecord() == 0);
  Button("INCASSA")->setEnabled(c.incassa);
  Button("ABBANDONA")->setEnabled(c.abbandona);
  Button("AGGIUNGI")->setEnabled(c.aggiungi && static_cast<bool>(s.pickItem));
  Button("READBC")->setEnabled(c.readbc);
  Button("FUORIMAG")->setEnabled(c.fuorimag && static_cast<bool>(s.outOfWarehouse));
  Button("CREDITI")->setEnabled(true);
  code_->setEnabled(c.ccodice);
  customer_->setEnabled(c.cbcli);
  browser_->setEditTriggers(c.browserEditable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                    QAbstractItemView::AnyKeyPressed
                                              : QAbstractItemView::NoEditTriggers);
  sale_->ScopeToLines();
  sale_->Table().GoBottom();
  browser_->Refresh();
  redrawing_ = false;
}

void BANCO::AddCode() {
  if (adding_) return;
  const std::string text = code_->text().toStdString();
  if (rt::AllTrim(text).empty()) return;
  // "3*1002": three of item 1002.
  const size_t star = text.find('*');
  const double quantity = star == std::string::npos ? 1 : rt::Val(text.substr(0, star));
  const std::string code = star == std::string::npos ? text : text.substr(star + 1);
  if (rt::AllTrim(code).empty()) return;
  if (quantity <= 0) {
    shell::ERROR("Quantità non valida: " + text);
    return;
  }
  adding_ = true;
  code_->clear();
  code_->setFocus();
  sale_->SALVARIGA(items::ITCODE(code), quantity);
  Redraw();
  adding_ = false;
}

KeypadCursor BANCO::Cursor() const {
  KeypadCursor c;
  const QModelIndex index = browser_->currentIndex();
  if (!index.isValid()) return c;
  c.recno = browser_->Model()->RecNoAt(index.row());
  const std::string name = browser_->Model()->Column(index.column()).name();
  c.column = name == "QTA" ? 2 : name == "PREZZO" ? 3 : name == "SCONTO" ? 4 : 1;
  c.cellText = browser_->Model()->data(index).toString().toStdString();
  return c;
}

void BANCO::Calc(const std::string& key) {
  const QModelIndex index = browser_->currentIndex();
  sale_->CALCT(key, Cursor());
  if (key == "15") {
    Redraw();
    if (index.isValid()) browser_->setCurrentIndex(browser_->model()->index(std::min(index.row(), browser_->model()->rowCount() - 1), index.column()));
    code_->setFocus();
  }
  setWindowTitle(Q(sale_->Caption()));
}

bool BANCO::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  const bool taken = sale_->SALVARIGA(item, row.quantity);
  Redraw();
  return taken;
}

void BANCO::AGGIUNGI() {
  if (Services().pickItem) Services().pickItem(parentWidget() ? parentWidget() : this, *this);
}

void BANCO::RIMUOVI() {
  const QModelIndex index = browser_->currentIndex();
  if (!index.isValid()) return;
  sale_->RIMUOVI(browser_->Model()->RecNoAt(index.row()));
  Redraw();
  code_->setFocus();
}

void BANCO::FUORIMAG() {
  if (!Services().outOfWarehouse) return;
  if (const auto line = Services().outOfWarehouse(this, shell::Glob().settings.iva)) {
    sale_->FUORIMAG(*line);
  }
  Redraw();
}

void BANCO::READBC() {
  Button("READBC")->setEnabled(false);
  const auto dialog = [this](const documents::form::TerminalSettings& s) {
    return RunTerminalDialog(this, s.port, s.carriageReturn, s.connect, s.read, s.end);
  };
  const std::string result = documents::form::RCOM(dialog, [this](const std::string& code, double qty) {
    const bool taken = sale_->SALVARIGA(code, qty);
    Redraw();
    return taken;
  });
  QApplication::processEvents();
  Redraw();
  if (!result.empty()) shell::WARNING(result);
}

void BANCO::CREDITI() {
  auto* window = new till::CREDITI(this);
  window->setModal(true);
  window->show();
}

void BANCO::STAMPA() {
  sale_->ScopeToLines();
  if (sale_->Table().Eof()) return;
  const std::string customer = sale_->CustomerText();
  SlipInfo info;
  info.company = shell::Glob().companyName;
  if (customer != kNoCustomer && !rt::AllTrim(customer).empty()) {
    info.customerLine = customer[0] == '>' ? "Gruppo" + rt::AllTrim(customer.substr(1)) : "Cliente " + rt::AllTrim(customer);
  }
  info.paymentLine = sale_->PaymentText() == kCredit ? "NON PAGATO" : "Pagamento: " + rt::AllTrim(sale_->PaymentText());
  info.total = amount_->text().toStdString();
  info.time = ClockText();
  const registry::ReportEnv env = registry::ReportEnv::FromRun();
  const std::string file = env.programFolder + "PrCedC.pdf";
  PRCEDC slip(env);
  slip.STPDF(file, sale_->Table(), info);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    pdf::PROPFILE({file}, "", shell::Glob().settings.copieC, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
    QApplication::processEvents();
  }
  INCASSA();
}

void BANCO::INCASSA() {
  sale_->INCASSA();
  Redraw();
  code_->setFocus();
}

void BANCO::ABBANDONA() {
  if (!sale_->ABBANDONA()) {
    Redraw();
    return;
  }
  leaving_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->close();
  } else {
    close();
  }
}

void BANCO::AIUTO() { ui::ShowHelpTopic("Vendita al dettaglio"); }

void BANCO::closeEvent(QCloseEvent* event) { event->accept(); }

void OpenTills(QMdiArea* area) {
  const std::string year = std::to_string(rt::Date::Today().Year());
  if (year != shell::Glob().workingYear &&
      !shell::CONFERMA(
          "L'anno di esercizio selezionato è diverso dall'anno corrente !\rVuoi comunque avviare la vendita al "
          "dettaglio ?")) {
    return;
  }
  std::vector<std::string> operators = PendingOperators();
  PendingOperators().clear();
  if (operators.empty()) operators.push_back("");
  for (const std::string& name : operators) {
    auto* till = new BANCO(name);
    if (till->Closed()) {
      delete till;
      continue;
    }
    QMdiSubWindow* sub = area->addSubWindow(till, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowMinMaxButtonsHint);
    QObject::connect(till, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    sub->setWindowTitle(till->windowTitle());
    sub->resize(std::min(area->width(), 1100), std::min(area->height(), 640));
    sub->show();
    // The area places a new window below those already open; the till's
    // keypad and closing buttons are at its bottom, so it is moved back
    // inside the area whenever it would reach past its edge.
    const QRect room = area->viewport()->rect();
    sub->move(std::clamp(sub->x(), 0, std::max(0, room.width() - sub->width())),
              std::clamp(sub->y(), 0, std::max(0, room.height() - sub->height())));
    till->CCODICE()->setFocus();
  }
}

}  // namespace till
