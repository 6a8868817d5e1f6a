/*
 * Builds the common frame of the action dialogs and runs their confirmation. The constructor lays
 * out the button bar, and derived dialogs add their radios, checks and edits to the grid. A user's
 * click on a radio settles the group and then calls Clicked; the confirm button goes through
 * CONFERMA, which checks the date and lets Confirm fill result_ before the dialog closes. The
 * edits exist only where a dialog added them, so the helpers that read them accept null pointers.
 */
#include "documents/lists/action_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <set>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "pdf/printer_list.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "ui/button_keys.h"
#include "ui/date_typing.h"
#include "ui/dialog_keys.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/list_window.h"

namespace documents::lists {

namespace {

FirstLabelPicker& LabelPicker() {
  // Built on first use, so a picker can be installed without depending on the order of static
  // initialisation. It is one for the whole process and stays until replaced; an empty function
  // removes it.
  static FirstLabelPicker picker;
  return picker;
}

}  // namespace

void SetFirstLabelPicker(FirstLabelPicker picker) { LabelPicker() = std::move(picker); }

bool FirstLabelPickerInstalled() { return static_cast<bool>(LabelPicker()); }

std::optional<int> PickFirstLabel(QWidget* owner, int labels) {
  if (!LabelPicker()) return std::nullopt;
  return LabelPicker()(owner, labels);
}

ActionDialog::ActionDialog(QWidget* owner, const ActionParams& params, const QString& helpTopic)
    : QDialog(owner), params_(params), grid_(new QGridLayout), bar_(new QGroupBox(this)), helpTopic_(helpTopic) {
  // The title bar loses its close and context help buttons. Esc still works: QDialog turns it into
  // reject(), which is overridden to run ANNULLA.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  bar_->setObjectName("GROUPBOX1");
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(4, 2, 4, 2);
  barLayout->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addLayout(grid_);
  AddBarButton("AIUTO", "AIUTO", "Aiuto");
  Button("AIUTO")->setEnabled(ui::HelpAvailable(helpTopic_.toStdString()));
  AddBarButton("CONFERMA", "ESEGUI", "Conferma l' operazione");
  AddBarButton("ANNULLA", "ABBANDONA", "Abbandona");
  confirmImage_ = "ESEGUI";
  connect(Button("AIUTO"), &QPushButton::clicked, this, [this] { ui::ShowHelpTopic(helpTopic_.toStdString()); });
  connect(Button("CONFERMA"), &QPushButton::clicked, this, [this] { CONFERMA(false); });
  connect(Button("ANNULLA"), &QPushButton::clicked, this, [this] { ANNULLA(); });
}

void ActionDialog::AddBarButton(const std::string& name, const char* image, const QString& tooltip) {
  // Every button has its key: help F1, abandon F4, confirm F5, a further
  // one the key of its name when free, else the first free from F7 up.
  int key = name == "AIUTO" ? 1 : name == "ANNULLA" ? 4 : name == "CONFERMA" ? 5 : 0;
  if (key == 0) {
    // F1, F4 and F5 are reserved even while their buttons do not exist yet, so a further button
    // cannot take them.
    std::set<int> taken = {1, 4, 5};
    for (const auto& [held, b] : buttons_) taken.insert(ui::ButtonKey(b));
    key = ui::ListWindow::StandardKey(name);
    if (key == 0 || taken.count(key) != 0) key = ui::FreeButtonKey(taken);
  }
  auto* button = ui::MakeImageButton(bar_, name.c_str(), ui::Bitmap(image), tooltip);
  ui::SetButtonKey(this, button, key);
  auto* layout = static_cast<QHBoxLayout*>(bar_->layout());
  // The bar reads: help, the stretch, further buttons, confirm, abandon. Help goes in at index 0,
  // ahead of the stretch added by the constructor; confirm and abandon are appended after it.
  if (name == "AIUTO") {
    layout->insertWidget(0, button);
  } else if (buttons_.count("CONFERMA") != 0 && name != "ANNULLA") {
    // Further buttons stand left of the confirm button.
    layout->insertWidget(layout->indexOf(Button("CONFERMA")), button);
  } else {
    layout->addWidget(button);
  }
  buttons_[name] = button;
}

// An unknown name gives nullptr, here and in Radio and Check, so callers must use names that the
// dialog has added.
QPushButton* ActionDialog::Button(const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

QRadioButton* ActionDialog::Radio(const std::string& name) const {
  const auto it = radios_.find(name);
  return it == radios_.end() ? nullptr : it->second;
}

QCheckBox* ActionDialog::Check(const std::string& name) const {
  const auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

QRadioButton* ActionDialog::AddRadio(const std::string& name, const QString& caption, int row, int column) {
  auto* radio = new QRadioButton(caption, this);
  radio->setObjectName(QString::fromStdString(name));
  grid_->addWidget(radio, row, column);
  radios_[name] = radio;
  // One group for all: choosing one clears the others.
  connect(radio, &QRadioButton::clicked, this, [this, name, radio] {
    // A click on the chosen button keeps it chosen, as in a radio group.
    radio->setChecked(true);
    for (auto& [other, button] : radios_) {
      if (other != name) button->setChecked(false);
    }
    // Called once the group is settled, so the rules of the derived dialog already see the new
    // choice as checked.
    Clicked(name);
  });
  // Qt's own exclusivity is off and the handler above replaces it. That handler hangs on clicked,
  // which setChecked does not emit: code that checks a radio itself must clear the others and
  // apply the rules of Clicked on its own.
  radio->setAutoExclusive(false);
  return radio;
}

QCheckBox* ActionDialog::AddCheck(const std::string& name, const QString& caption, int row, int column) {
  auto* check = new QCheckBox(caption, this);
  check->setObjectName(QString::fromStdString(name));
  grid_->addWidget(check, row, column);
  checks_[name] = check;
  return check;
}

void ActionDialog::AddPrinterAndCopies(int row, bool copies) {
  auto* label = new QLabel("Stampante", this);
  label->setObjectName("FTPRINTER");
  printers_ = new QComboBox(this);
  printers_->setObjectName("CBPRINTERS");
  std::vector<std::string> names = pdf::VIEWLPR(pdf::GETPRINTERLIST(shell::Glob().programFolder));
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) printers_->addItem(QString::fromStdString(n));
  // findText gives -1 for a printer that is not in the list, which leaves the box with no
  // selection instead of silently choosing the first one.
  printers_->setCurrentIndex(printers_->findText(QString::fromStdString(params_.printer)));
  label->setBuddy(printers_);
  grid_->addWidget(label, row, 0);
  grid_->addWidget(printers_, row, 1, 1, 2);
  // copies_ stays null from here on, and CopiesText then answers "1".
  if (!copies) return;
  auto* copiesLabel = new QLabel("Copie", this);
  copiesLabel->setObjectName("FT11");
  copies_ = new QLineEdit(this);
  copies_->setObjectName("CCOPIE");
  copies_->setMaxLength(2);
  // Digits only and at most two of them, so the count runs from 0 to 99; an empty edit is accepted
  // too.
  copies_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), copies_));
  copies_->setText(QString::number(shell::Glob().settings.copie));
  copiesLabel->setBuddy(copies_);
  grid_->addWidget(copiesLabel, row, 3);
  grid_->addWidget(copies_, row, 4);
}

void ActionDialog::AddPaymentFields(int row) {
  auto* amountLabel = new QLabel("Importo €", this);
  amountLabel->setObjectName("FTIMPOPAG");
  amount_ = new QLineEdit(this);
  amount_->setObjectName("CIMPOPAG");
  amount_->setMaxLength(13);
  amount_->setAlignment(Qt::AlignRight);
  amountLabel->setBuddy(amount_);
  auto* dateLabel = new QLabel("Data", this);
  dateLabel->setObjectName("FTDATAPAG");
  date_ = new QLineEdit(this);
  date_->setObjectName("CDATAPAG");
  ui::MakeDateLine(date_);
  dateLabel->setBuddy(date_);
  grid_->addWidget(amountLabel, row, 0);
  grid_->addWidget(amount_, row, 1);
  grid_->addWidget(dateLabel, row, 2);
  grid_->addWidget(date_, row, 3);
  // The receipts the proposed amount leaves to the bank, named where the
  // clerk types it.
  if (!params_.atBank.empty()) {
    QString named = QString::fromStdString(params_.atBank);
    // The names come separated by carriage returns, while the label breaks its lines at line
    // feeds.
    named.replace('\r', '\n');
    auto* atBank = new QLabel("Presentate in banca, non proposte:\n" + named, this);
    atBank->setObjectName("FTBANCA");
    atBank->setWordWrap(true);
    grid_->addWidget(atBank, row, 4);
  }
}

void ActionDialog::SetConfirm(const std::string& image, const QString& tooltip) {
  confirmImage_ = image;
  QPushButton* b = Button("CONFERMA");
  // The tooltip is rebuilt around the key the button already holds, so the key survives a change
  // of image and text.
  ui::SetButtonImage(*b, ui::Bitmap(image), ui::KeyedTooltip(ui::ButtonKey(b), tooltip));
  b->setAccessibleName(tooltip);
}

void ActionDialog::SetPrintOptionsEnabled(bool on) {
  if (printers_ != nullptr) printers_->setEnabled(on);
  if (copies_ != nullptr) copies_->setEnabled(on);
}

QString ActionDialog::DateText(const rt::Date& d) { return ui::DateLineText(d); }

rt::Date ActionDialog::TypedDate() const {
  // Blank and mistyped text both end as the empty date here; CONFERMA is where the two are told
  // apart.
  return date_ != nullptr ? ui::DateLineValue(date_->text()).value_or(rt::Date()) : rt::Date();
}

rt::Date ActionDialog::TypedDateOrToday() const {
  const rt::Date typed = TypedDate();
  return typed.IsEmpty() ? shell::DEMODAY() : typed;
}

double ActionDialog::TypedAmount() const {
  // The text is read with the Italian comma and rounded to the cent: "50,5" gives 50.5.
  return amount_ != nullptr ? rt::Round(rt::ValItalian(amount_->text().toStdString()), 2) : 0;
}

void ActionDialog::ShowAmount(double value) {
  if (amount_ != nullptr) amount_->setText(QString::fromStdString(rt::FormatItalian(value, 2, false)));
}

std::string ActionDialog::CopiesText() const {
  const std::string typed = copies_ != nullptr ? rt::AllTrim(copies_->text().toStdString()) : std::string();
  // "", "0" and "00" become "1"; other text is handed back as typed, so "05" stays "05".
  return typed.empty() || rt::Val(typed) == 0 ? "1" : typed;
}

void ActionDialog::CONFERMA(bool preview) {
  // An empty payment date means today; a mistyped one is refused rather
  // than registered as today's payment without a word.
  if (date_ != nullptr && date_->isEnabled()) {
    // A blank edit yields a value, the empty date, and passes; text that is no date yields none. A
    // disabled date edit is not checked, as its content does not count for the chosen action.
    if (!ui::DateLineValue(date_->text())) {
      shell::WARNING("Data non valida: " + date_->text().toStdString());
      date_->setFocus();
      date_->selectAll();
      return;
    }
  }
  // When Confirm returns false the dialog stays open with what the user typed.
  if (Confirm(preview)) accept();
}

void ActionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, for instance after being minimised; only the first time
  // may move the focus, or it would leave the field the user was in.
  if (shown_) return;
  shown_ = true;
  for (const auto& [name, radio] : radios_) {
    if (radio->isChecked() && radio->isEnabled() && radio->isVisible()) radio->setFocus(Qt::OtherFocusReason);
  }
}

void ActionDialog::ANNULLA() {
  result_.LDIALOGOK = false;
  // The qualified call is needed: a plain reject() is the override that calls ANNULLA, and would
  // recurse without end.
  QDialog::reject();
}

}  // namespace documents::lists
