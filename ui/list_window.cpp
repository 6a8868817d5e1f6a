#include "ui/list_window.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/upper_edit.h"
#include "ui/images.h"

namespace ui {

std::vector<ListWindow::ButtonSpec> ListWindow::StandardButtons() {
  return {{"AIUTO", "Aiuto", "", true},
          {"STAMPA", "Stampa tabella"},
          {"NUOVO", "Nuovo Inserimento"},
          {"MODIFICA", "Visualizza dettaglio"},
          {"ELIMINA", "Elimina voce"},
          {"ABBANDONA", "Abbandona"}};
}

ListWindow::ListWindow(const QString& caption, std::unique_ptr<db::DbServer> table, std::vector<ButtonSpec> buttons,
                       QWidget* parent)
    : gui::DataWindow(parent), browser_(new gui::DataBrowser(this)), above_(new QVBoxLayout), below_(new QVBoxLayout) {
  setWindowTitle(caption);
  if (table) Use(std::move(table));

  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 2, 4, 2);
  int leftCount = 0;
  barLayout->addStretch();
  for (const ButtonSpec& spec : buttons) {
    auto* button = new QPushButton(bar);
    button->setObjectName(QString::fromStdString(spec.name));
    ui::SetButtonImage(*button, ui::Bitmap(spec.image.empty() ? spec.name : spec.image), spec.tooltip);
    button->setAccessibleName(spec.tooltip);
    connect(button, &QPushButton::clicked, this, [this, name = spec.name] { RunOperation(name); });
    if (spec.left) {
      barLayout->insertWidget(leftCount++, button);
    } else {
      barLayout->addWidget(button);
    }
    buttons_[spec.name] = button;
  }

  browser_->setObjectName("BROWSER");
  browser_->SetServer(Server());
  browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browser_->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addLayout(above_);
  layout->addWidget(browser_, 1);
  layout->addLayout(below_);
}

QPushButton* ListWindow::Button(const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

void ListWindow::SetButtonEnabled(const std::string& name, bool enabled) {
  if (QPushButton* b = Button(name)) b->setEnabled(enabled);
}

bool ListWindow::ButtonEnabled(const std::string& name) const {
  const QPushButton* b = Button(name);
  return b != nullptr && b->isEnabled();
}

QMdiSubWindow* ListWindow::ShowInArea(QMdiArea* area) {
  QMdiSubWindow* sub = ShowIn(area);
  sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  return sub;
}

int ListWindow::ExecModal(QWidget* owner) {
  QDialog dialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setWindowTitle(windowTitle());
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  const int result = dialog.exec();
  // The window ends with its dialog: give it back to nobody and delete it
  // once control has left its methods.
  setParent(nullptr);
  deleteLater();
  return result;
}

void ListWindow::CloseWindow() {
  QWidget* container = parentWidget();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(container)) {
    sub->close();
  } else if (auto* dialog = qobject_cast<QDialog*>(container)) {
    dialog->done(QDialog::Accepted);
  } else {
    close();
  }
}

void ListWindow::RunOperation(const std::string& name) {
  if (!ButtonEnabled(name)) return;
  if (name == "AIUTO") AIUTO();
  if (name == "STAMPA") STAMPA();
  if (name == "NUOVO") NUOVO();
  if (name == "MODIFICA") MODIFICA();
  if (name == "ELIMINA") ELIMINA();
  if (name == "ABBANDONA") ABBANDONA();
}

void ListWindow::OnFunctionKey(int n) {
  static const char* const kByKey[] = {"", "AIUTO", "NUOVO", "MODIFICA", "ABBANDONA", "", "ELIMINA"};
  // Queued: an operation that opens a modal dialog must not run inside the
  // dispatch of the shortcut, or the dialog's own keys would not work.
  if (n >= 1 && n <= 6 && kByKey[n][0] != '\0') {
    QTimer::singleShot(0, this, [this, name = std::string(kByKey[n])] { RunOperation(name); });
  }
  gui::DataWindow::OnFunctionKey(n);
}

QLineEdit* ListWindow::AddSearchBox(const std::string& name, int maxLength, bool upperCase, QBoxLayout* into) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromStdString(name));
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upperCase) MakeUpperCase(edit);
  connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) { OnSearch(name, text); });
  (into != nullptr ? into : static_cast<QBoxLayout*>(below_))->addWidget(edit);
  return edit;
}

void ListWindow::OnSearch(const std::string&, const QString&) {}

}  // namespace ui
