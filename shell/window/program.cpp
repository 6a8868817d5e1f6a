#include "shell/window/program.h"

#include <QThread>

#include "base/folders.h"
#include "base/globals.h"
#include "dealer/dlrinfo.h"
#include "shell/window/company_dialog.h"
#include "shell/window/password_dialog.h"

namespace shell {

namespace program_detail {
// The splash stays up at least this long, so that it can be read before
// the first dialog takes its place.
constexpr qint64 kSplashMinimumMs = 1500;
}  // namespace program_detail

QtStartupUi::QtStartupUi() = default;

QtStartupUi::~QtStartupUi() { CloseSplash(); }

void QtStartupUi::CloseSplash() {
  if (splash_ == nullptr) return;
  while (splashShown_.elapsed() < program_detail::kSplashMinimumMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  SplashScreenFinish(splash_);
  splash_ = nullptr;
}

void QtStartupUi::ShowSplash() {
  if (splash_ != nullptr) return;
  splash_ = SplashScreen();
  splashShown_.start();
}

void QtStartupUi::Progress(const std::string& text) { SplashScreenMessage(splash_, text.c_str()); }

bool QtStartupUi::AskAdministratorPassword(Login& login) {
  // The splash stays on top of every window: it goes before the first dialog.
  CloseSplash();
  AdministratorPasswordDialog dialog(login);
  return dialog.exec() == QDialog::Accepted;
}

bool QtStartupUi::AskLogin(Login& login) {
  CloseSplash();
  PASSWORD dialog(login);
  return dialog.exec() == QDialog::Accepted;
}

bool QtStartupUi::AskCompanyIdentity() {
  CloseSplash();
  DatiAzienda dialog(true);
  return dialog.exec() == QDialog::Accepted;
}

void QtStartupUi::CreateMainWindow() {
  main_ = std::make_unique<MAINWINDOW>(Glob().settings.produzione);
}

void QtStartupUi::SetCaption(const std::string& caption) {
  if (main_) main_->SETCA(caption);
}

void QtStartupUi::BringForward() {
  if (!main_) return;
  if (main_->isMinimized()) main_->showNormal();
  main_->raise();
  main_->activateWindow();
}

void QtStartupUi::Finish() {
  CloseSplash();
  if (!main_) return;
  main_->SetLoggedIn(true);
  main_->UpdateMenu();
  main_->ShowAsLeft();
  // The start-up's boxes came and went before the main window was shown: a
  // window manager need not hand it the keys by itself.
  main_->raise();
  main_->activateWindow();
}

int RunProgram(QApplication& app, const std::vector<std::string>& args) {
  // Dialogs of the start-up close while no other window is up yet.
  app.setQuitOnLastWindowClosed(false);
  StartupContext context;
  context.args = args;
  context.executableFolder = ExecutableFolder();
  context.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
  context.home = qEnvironmentVariable("HOME").toStdString();
  QtStartupUi ui;
  Startup startup;
  BuildStartup(startup, ui, context);
  if (!startup.Run()) {
    return context.otherInstance ? 0 : 1;
  }
  ui.Finish();
  app.setQuitOnLastWindowClosed(true);
  return app.exec();
}

}  // namespace shell
