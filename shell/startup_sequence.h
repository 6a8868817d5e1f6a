// The program's start-up: the steps in their order, over the windows the
// program gives (StartupUi) so that tests run them headless.
//
// Steps of subsystems that are not built yet are listed as waiting
// (Startup::AddWaiting); a subsystem provides its step with
// RegisterStartupStep before the start-up is built.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/library.h"
#include "shell/okpsw.h"
#include "shell/single_instance.h"
#include "shell/startup.h"

namespace shell {

// What the start-up asks of the windows.
class StartupUi {
 public:
  virtual ~StartupUi() = default;
  virtual void ShowSplash() = 0;
  // A line of progress while the start-up runs.
  virtual void Progress(const std::string& text) = 0;
  // First start: asks until Login::SetAdministratorPassword succeeds; false
  // when the user gave up.
  virtual bool AskAdministratorPassword(Login& login) = 0;
  // The login window: true once OKPSW gave kOk; false when it gave kEnd or
  // the user gave up.
  virtual bool AskLogin(Login& login) = 0;
  // The first start of a data folder: the administrator gives the company
  // name and VAT number (DatiAzienda). False when the window was left; the
  // start goes on and asks again next time.
  virtual bool AskCompanyIdentity() { return false; }
  virtual void CreateMainWindow() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Another run asked this one to come forward.
  virtual void BringForward() = 0;
};

// What a run keeps from its start-up.
struct StartupContext {
  std::vector<std::string> args;  // the command line without the program name
  std::string executableFolder;   // the install folder, with "/"
  std::string xdgDataHome;
  std::string home;
  QString runtimeFolder;          // single-instance lock folder; "" the user's
  std::unique_ptr<SingleInstance> instance;
  os::SharedLibrary invpdf;
  bool otherInstance = false;     // another run was already there: end quietly
};

// "--data-folder DIR" or "--data-folder=DIR"; nullopt when absent.
std::optional<std::string> DataFolderArgument(const std::vector<std::string>& args);

// The caption: display name + "    Anno " + working year + 12 blanks +
// company name + "   -  operatore: " + operator name in capitals.
std::string CaptionText();

// Adds the program's steps to `startup`, in order.
void BuildStartup(Startup& startup, StartupUi& ui, StartupContext& context);

}  // namespace shell
