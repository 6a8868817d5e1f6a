// DataWindow: a window of the program bound to a table, shown as a child of
// the main window's MDI area (or inside another window).
//
// Contract:
// - It is bound to at most one DbServer. A server given by pointer stays the
//   caller's; a server given by unique_ptr is the window's and is closed and
//   destroyed when the window closes. Either way the window observes the
//   server (OnNotify) until it closes or the server closes.
// - It holds the function keys F1 to F12 as shortcuts of its own (TakeKeys /
//   ReleaseKeys): they work only while the focus is inside the window. A key
//   calls OnFunctionKey, which subclasses override; the default emits
//   functionKey.
// - Closing asks QueryClose first; a refusal keeps the window open. Then the
//   windows it owns that go when closed (the forms opened over it) are closed
//   as their own close would close them (a form may ask first, and stay): one
//   that stays keeps this window open too. A window that closes releases its
//   keys, deletes those windows while its server still stands, then releases
//   its observer and the server it owns.
#ifndef ZUBO_PLATFORM_GUI_DATA_WINDOW_H_
#define ZUBO_PLATFORM_GUI_DATA_WINDOW_H_

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/gui/function_keys.h"

class QMdiArea;
class QMdiSubWindow;

namespace gui {

class DataWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DataWindow(QWidget* parent = nullptr);
  ~DataWindow() override;

  // Binds the window to a server it does not own (nullptr unbinds).
  void Use(db::DbServer* server);
  // Binds the window to a server it owns.
  void Use(std::unique_ptr<db::DbServer> server);
  db::DbServer* Server() const { return server_; }
  bool OwnsServer() const { return owned_ != nullptr; }

  // Puts the window into `area` as a sub-window that is deleted when closed.
  QMdiSubWindow* ShowIn(QMdiArea* area);

  void TakeKeys(const std::vector<int>& keys) { keys_->Take(keys); }
  void ReleaseKeys(const std::vector<int>& keys) { keys_->Release(keys); }
  FunctionKeys& Keys() { return *keys_; }

 Q_SIGNALS:
  void functionKey(int n);

 protected:
  virtual void OnFunctionKey(int n);
  // A notification of the bound server (it has already been acted on).
  virtual void OnNotify(const db::Notification& n);
  // False keeps the window open.
  virtual bool QueryClose();

  void closeEvent(QCloseEvent* event) override;

 private:
  void Unbind();
  // False when one of them stayed open.
  bool CloseOwnWindows();

  FunctionKeys* keys_;
  db::DbServer* server_ = nullptr;
  std::unique_ptr<db::DbServer> owned_;
  int observer_ = 0;
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_DATA_WINDOW_H_
