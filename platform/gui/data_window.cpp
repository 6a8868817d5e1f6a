#include "platform/gui/data_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace gui {

DataWindow::DataWindow(QWidget* parent) : QWidget(parent), keys_(new FunctionKeys(this)) {
  connect(keys_, &FunctionKeys::pressed, this, [this](int n) { OnFunctionKey(n); });
}

DataWindow::~DataWindow() { Unbind(); }

void DataWindow::Use(db::DbServer* server) {
  Unbind();
  server_ = server;
  if (!server_) return;
  observer_ = server_->Attach([this](const db::Notification& n) {
    if (n.kind == db::NotifyKind::kClose && !owned_) {
      // The caller closed its server: forget it.
      server_->Detach(observer_);
      observer_ = 0;
      server_ = nullptr;
    }
    OnNotify(n);
  });
}

void DataWindow::Use(std::unique_ptr<db::DbServer> server) {
  db::DbServer* raw = server.get();
  Use(raw);
  owned_ = std::move(server);
}

void DataWindow::Unbind() {
  if (server_ && observer_) server_->Detach(observer_);
  observer_ = 0;
  server_ = nullptr;
  if (owned_) {
    owned_->Close();
    owned_.reset();
  }
}

QMdiSubWindow* DataWindow::ShowIn(QMdiArea* area) {
  QMdiSubWindow* sub = area->addSubWindow(this);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->show();
  return sub;
}

void DataWindow::OnFunctionKey(int n) { emit functionKey(n); }

void DataWindow::OnNotify(const db::Notification&) {}

bool DataWindow::QueryClose() { return true; }

void DataWindow::closeEvent(QCloseEvent* event) {
  if (!QueryClose()) {
    event->ignore();
    return;
  }
  if (!CloseOwnWindows()) {
    event->ignore();
    return;
  }
  keys_->ReleaseAll();
  Unbind();
  event->accept();
}

bool DataWindow::CloseOwnWindows() {
  // A form opened over the window works on the window's server and would
  // otherwise go only with the window's deletion, after the server: it goes
  // first, and lets go of its locks through a server still open. It is
  // closed as the clerk's own close would close it, so that a document being
  // typed is saved, given back or kept open after its question, never
  // dropped half-typed. Only windows that are deleted when closed: a modal
  // dialog belongs to whoever runs it.
  QList<QPointer<QWidget>> own;
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->isWindow() && child->testAttribute(Qt::WA_DeleteOnClose)) own.append(child);
  }
  for (const QPointer<QWidget>& window : own) {
    if (window && window->isVisible() && !window->close()) return false;
  }
  // A window deleted takes the windows it owns with it.
  for (const QPointer<QWidget>& window : own) delete window.data();
  return true;
}

}  // namespace gui
