// The program's run: the start-up over real windows, the event loop, and
// the end. app/zubo_main.cpp hands the process to RunProgram.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <memory>
#include <string>
#include <vector>

#include "shell/startup_sequence.h"
#include "shell/window/mainwindow.h"

struct DlrSplash;

namespace shell {

// The start-up's windows: the splash of the dealer library, the first-start
// and login dialogs, the main window.
class QtStartupUi final : public StartupUi {
 public:
  QtStartupUi();
  ~QtStartupUi() override;

  void ShowSplash() override;
  void Progress(const std::string& text) override;
  bool AskAdministratorPassword(Login& login) override;
  bool AskLogin(Login& login) override;
  bool AskCompanyIdentity() override;
  void CreateMainWindow() override;
  void SetCaption(const std::string& caption) override;
  void BringForward() override;

  // Closes the splash and shows the main window.
  void Finish();
  MAINWINDOW* MainWindow() const { return main_.get(); }

 private:
  void CloseSplash();

  DlrSplash* splash_ = nullptr;
  QElapsedTimer splashShown_;
  std::unique_ptr<MAINWINDOW> main_;
};

// Runs the program; the process's exit code.
int RunProgram(QApplication& app, const std::vector<std::string>& args);

}  // namespace shell
