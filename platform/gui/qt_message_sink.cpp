#include "platform/gui/qt_message_sink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace gui {

namespace sink_detail {

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

BoxOwner*& Innermost() {
  static BoxOwner* innermost = nullptr;
  return innermost;
}

QWidget* Owner() {
  if (QWidget* owner = BoxOwner::Current()) return owner;
  return QApplication::activeWindow();
}

QMessageBox::Icon IconOf(rt::MessageKind kind) {
  switch (kind) {
    case rt::MessageKind::Error:
      return QMessageBox::Critical;
    case rt::MessageKind::Warning:
      return QMessageBox::Warning;
    case rt::MessageKind::Information:
      break;
  }
  return QMessageBox::Information;
}

// Gives the window the user worked in its activation and its focused field
// back once a box or chooser shown over it closes (nothing else can have
// opened meanwhile: the box is modal). A desktop's window manager activates
// the box's owner, which need not be the window that held the focus, and
// some platforms activate nothing at all; a clerk at the keyboard must find
// the keys where they were.
class FocusReturn {
 public:
  FocusReturn()
      : focus_(QApplication::focusWidget()),
        window_(focus_ != nullptr ? focus_->window() : QApplication::activeWindow()) {}
  ~FocusReturn() {
    if (window_.isNull() || !window_->isVisible()) return;
    if (QApplication::activeWindow() != window_) window_->activateWindow();
    if (!focus_.isNull() && focus_->isVisible() && focus_->isEnabled() && focus_->window() == window_) {
      focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
  }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> focus_;
  QPointer<QWidget> window_;
};

}  // namespace sink_detail

using sink_detail::FocusReturn;
using sink_detail::FromUtf8;

BoxOwner::BoxOwner(QWidget* owner) : owner_(owner), outer_(sink_detail::Innermost()) {
  sink_detail::Innermost() = this;
}

BoxOwner::~BoxOwner() { sink_detail::Innermost() = outer_; }

QWidget* BoxOwner::Current() {
  for (const BoxOwner* guard = sink_detail::Innermost(); guard != nullptr; guard = guard->outer_) {
    if (guard->owner_) return guard->owner_->window();
  }
  return nullptr;
}

QString QtMessageSink::DisplayText(std::string_view text) {
  QString s = FromUtf8(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString QtMessageSink::NameFilter(std::string_view pattern) {
  if (pattern.empty() || pattern == "*.*") return QString();
  return FromUtf8(pattern);
}

void QtMessageSink::Show(rt::MessageKind kind, std::string_view title, std::string_view text) {
  const FocusReturn back;
  QMessageBox box(sink_detail::IconOf(kind), FromUtf8(title), DisplayText(text), QMessageBox::NoButton,
                  sink_detail::Owner());
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

bool QtMessageSink::Ask(std::string_view title, std::string_view text, bool defaultYes) {
  const FocusReturn back;
  QMessageBox box(QMessageBox::Question, FromUtf8(title), DisplayText(text), QMessageBox::NoButton,
                  sink_detail::Owner());
  QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
  box.setDefaultButton(defaultYes ? yes : no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

rt::Answer QtMessageSink::AskYesNoCancel(std::string_view title, std::string_view text) {
  const FocusReturn back;
  QMessageBox box(QMessageBox::Question, FromUtf8(title), DisplayText(text), QMessageBox::NoButton,
                  sink_detail::Owner());
  QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == yes) return rt::Answer::Yes;
  if (box.clickedButton() == no) return rt::Answer::No;
  return rt::Answer::Cancel;
}

std::optional<std::string> QtMessageSink::ChooseOpenFile(std::string_view title, std::string_view folder,
                                                         std::string_view pattern) {
  const FocusReturn back;
  const QString path =
      QFileDialog::getOpenFileName(sink_detail::Owner(), FromUtf8(title), FromUtf8(folder), NameFilter(pattern));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtMessageSink::ChooseSaveFile(std::string_view title, std::string_view folder,
                                                         std::string_view suggestedName,
                                                         std::string_view pattern) {
  const FocusReturn back;
  QString start = FromUtf8(folder);
  if (!suggestedName.empty()) {
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    start += FromUtf8(suggestedName);
  }
  const QString path = QFileDialog::getSaveFileName(sink_detail::Owner(), FromUtf8(title), start, NameFilter(pattern));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtMessageSink::ChoosePrinter(std::string_view title,
                                                        const std::vector<std::string>& printers,
                                                        std::string_view current) {
  if (printers.empty()) return std::nullopt;
  const FocusReturn back;
  QStringList items;
  int selected = 0;
  for (size_t i = 0; i < printers.size(); ++i) {
    items << FromUtf8(printers[i]);
    if (printers[i] == current) selected = static_cast<int>(i);
  }
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(sink_detail::Owner(), FromUtf8(title), QString(), items, selected, false, &ok);
  if (!ok) return std::nullopt;
  return chosen.toStdString();
}

bool QtMessageSink::OpenInViewer(std::string_view path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(FromUtf8(path)));
}

}  // namespace gui
