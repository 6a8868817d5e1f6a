// The start-up: the step list itself, and the program's sequence run
// headless on fresh folders, on a second start, and where it must end.
#include "shell/startup_sequence.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "base/folders.h"
#include "dealer/dlrinfo.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/date.h"
#include "platform/testing/wait_for.h"
#include "shell/company.h"
#include "shell/guses.h"
#include "shell/shell_test_util.h"

namespace startup_test {

using Outcome = shell::Startup::Outcome;
using Event = rt::RecordingSink::Event;
using shell::Glob;

TEST(Startup, RunsInOrderSkipsWaitingStepsAndStopsAtAnEnd) {
  shell::Startup s;
  std::vector<std::string> trace;
  s.Add("a", [&] { trace.push_back("a"); return Outcome::kGoOn; });
  s.AddWaiting("w", "later");
  s.Add("b", [&] { trace.push_back("b"); return Outcome::kGoOn; });
  EXPECT_TRUE(s.Run());
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.Waiting(), (std::vector<std::string>{"w (later)"}));

  // A subsystem installs its step: it runs in its place.
  ASSERT_TRUE(s.Install("w", [&] { trace.push_back("w"); return Outcome::kEnd; }));
  EXPECT_FALSE(s.Install("nothing", [] { return Outcome::kGoOn; }));
  trace.clear();
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "w"}));
  EXPECT_EQ(s.EndedAt(), "w");
  EXPECT_EQ(s.Ran(), (std::vector<std::string>{"a", "w"}));
  EXPECT_TRUE(s.Waiting().empty());
}

TEST(Startup, DataFolderArgument) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(shell::DataFolderArgument(Args{"--data-folder", "/d/"}), "/d/");
  EXPECT_EQ(shell::DataFolderArgument(Args{"--program-folder", "/p", "--data-folder=/x y/"}), "/x y/");
  EXPECT_FALSE(shell::DataFolderArgument(Args{"--data-folder"}));
  EXPECT_FALSE(shell::DataFolderArgument(Args{"--data-folderx=/d"}));
  EXPECT_FALSE(shell::DataFolderArgument(Args{}));
}

// The windows of the start-up, answered from a script.
class ScriptedUi : public shell::StartupUi {
 public:
  void ShowSplash() override { calls.push_back("splash"); }
  void Progress(const std::string&) override {}
  bool AskAdministratorPassword(shell::Login& login) override {
    calls.push_back("admin");
    return login.SetAdministratorPassword(adminPassword, adminPassword);
  }
  bool AskLogin(shell::Login& login) override {
    calls.push_back("login");
    for (const std::string& pw : attempts) {
      switch (login.OKPSW(name, pw)) {
        case shell::Login::Result::kOk: return true;
        case shell::Login::Result::kEnd: return false;
        case shell::Login::Result::kRefused: break;
      }
    }
    return false;
  }
  bool AskCompanyIdentity() override {
    calls.push_back("company");
    return !companyName.empty() &&
           shell::SaveCompanyIdentity(companyName, "IT", "01234567897") == shell::CompanyField::kNone;
  }
  void CreateMainWindow() override { calls.push_back("main"); }
  void SetCaption(const std::string& text) override { caption = text; }
  void BringForward() override { calls.push_back("forward"); }

  std::string adminPassword = "Pw-Admin";
  std::string name = "sovrintendente";
  std::vector<std::string> attempts = {"Pw-Admin"};
  std::string companyName;  // "": the company window is left
  std::vector<std::string> calls;
  std::string caption;
};

class SequenceTest : public shell::shelltest::ShellTest {
 protected:
  // Runs the program's start-up with the folders of the fixture.
  bool RunStartup(ScriptedUi& ui, std::string executableFolder = shell::ExecutableFolder()) {
    context_ = std::make_unique<shell::StartupContext>();
    context_->args = {"--program-folder", program_.path(), "--data-folder", data_.path() + "dati"};
    context_->executableFolder = executableFolder;
    context_->runtimeFolder = QString::fromStdString(runtime_.path());
    startup_ = std::make_unique<shell::Startup>();
    shell::BuildStartup(*startup_, ui, *context_);
    const bool ok = startup_->Run();
    context_->instance.reset();  // the run ends: its lock goes
    return ok;
  }

  static std::string Year() { return std::to_string(rt::Date::Today().Year()); }

  testing_support::TempDir runtime_;
  testing_support::TempDir empty_;
  std::unique_ptr<shell::StartupContext> context_;
  std::unique_ptr<shell::Startup> startup_;
};

TEST_F(SequenceTest, AFreshDataFolderStartsWithTheCurrentYear) {
  ScriptedUi ui;
  ASSERT_TRUE(RunStartup(ui)) << startup_->EndedAt();
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"splash", "main", "admin", "login", "company"}));
  EXPECT_EQ(startup_->Ran(),
            (std::vector<std::string>{"IniDealer", "Istanza unica", "SplashScreen", "Cartelle", "GESTGLOBINI",
                                      "SETDIZ", "MAINWINDOW", "PASSWORD", "InitPF", "Dati azienda", "SETCA",
                                      "DIRSCAN", "DIRTEST", "SETPARA", "GEGUSE"}));
  EXPECT_EQ(startup_->Waiting(),
            (std::vector<std::string>{"POSTINIT: elenco stampanti (stampanti)",
                                      "UPDATEDB (aggiornamento strutture archivi)",
                                      "Conversioni interrotte (documenti)",
                                      "Movimenti proposti non registrati (documenti)",
                                      "Pagamenti interrotti (documenti)",
                                      "TESTERROR (scambio dati)",
                                      "UPGD (aggiornamenti del programma)", "TESTPCON (contabilità)",
                                      "Tabelle larghezze font PDF (stampa PDF)", "TESTNATIVA (tabelle)",
                                      "NBCod (articoli)", "UNATANT (gestione anni)",
                                      "TESTCORR (vendita al dettaglio)"}));

  const shell::Globals& g = Glob();
  const std::string data = data_.path() + "dati/";
  EXPECT_EQ(g.programFolder, program_.path());
  EXPECT_EQ(g.dataFolder, data);
  EXPECT_TRUE(g.networkFlag);
  EXPECT_EQ(g.installFolder, shell::ExecutableFolder());
  EXPECT_EQ(g.workingYear, Year());
  EXPECT_EQ(g.yearList, (std::vector<std::string>{Year()}));
  EXPECT_EQ(g.yearFolder, data + Year() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(data + Year() + "/doc"));
  EXPECT_EQ(g.operatorName, "sovrintendente");
  EXPECT_EQ(g.rightsLetter, "Z");
  EXPECT_EQ(g.languageNumber, 1);
  EXPECT_FALSE(g.dealerName.empty());

  const ini::IniFile local(program_.file("zubo.ini"));
  EXPECT_EQ(local.GetString("Directories", "Dati"), data);
  EXPECT_EQ(local.GetString("Directories", "Anno"), Year());
  EXPECT_EQ(ui.caption, g.displayName + "    Anno " + Year() + std::string(12, ' ') +
                            "   -  operatore: SOVRINTENDENTE");
  EXPECT_TRUE(shell::SessionRegistered());
  EXPECT_TRUE(sink_.Entries().empty());
  // The dealer's footer line is held for the report footers as shipped.
  EXPECT_EQ(g.dealerFooter, IniDealer(1).footerLine);

  // The next start of the same folders: no password question, same year;
  // the company window left the first time is asked again, and its answer
  // reaches the caption.
  ScriptedUi again;
  again.companyName = "Rossi Srl";
  Glob().operatorName.clear();
  Glob().workingYear.clear();
  ASSERT_TRUE(RunStartup(again)) << startup_->EndedAt();
  EXPECT_EQ(again.calls, (std::vector<std::string>{"splash", "main", "login", "company"}));
  EXPECT_EQ(Glob().workingYear, Year());
  EXPECT_EQ(shell::Sessions(data).size(), 1u);
  EXPECT_EQ(again.caption, g.displayName + "    Anno " + Year() + std::string(12, ' ') +
                               "Rossi Srl   -  operatore: SOVRINTENDENTE");
  // Once given, it is loaded at every start and never asked again.
  ScriptedUi third;
  Glob().companyName.clear();
  ASSERT_TRUE(RunStartup(third)) << startup_->EndedAt();
  EXPECT_EQ(third.calls, (std::vector<std::string>{"splash", "main", "login"}));
  EXPECT_EQ(Glob().companyName, "Rossi Srl");
  EXPECT_EQ(Glob().companyVat, "IT01234567897");
}

TEST_F(SequenceTest, AStepRegisteredByASubsystemRunsInItsPlace) {
  std::vector<std::string> seen;
  shell::RegisterStartupStep("UNATANT", [&] {
    seen.push_back("UNATANT with session " + std::string(shell::SessionRegistered() ? "on" : "off"));
    return Outcome::kGoOn;
  });
  shell::RegisterStartupStep("TESTCORR", [&] {
    seen.push_back("TESTCORR");
    return Outcome::kEnd;
  });
  ScriptedUi ui;
  const bool ok = RunStartup(ui);
  shell::ClearRegisteredSteps();
  EXPECT_FALSE(ok);
  EXPECT_EQ(startup_->EndedAt(), "TESTCORR");
  EXPECT_EQ(seen, (std::vector<std::string>{"UNATANT with session on", "TESTCORR"}));
  EXPECT_EQ(startup_->Waiting().size(), 11u);
}

TEST_F(SequenceTest, WithoutTheInvoiceLibraryTheUserIsToldAndTheStartEnds) {
  ScriptedUi ui;
  EXPECT_FALSE(RunStartup(ui, empty_.path()));
  EXPECT_EQ(startup_->EndedAt(), "InitPF");
  const auto errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(empty_.path() + "libinvpdf.so"), std::string::npos);
  EXPECT_NE(errors[0].find("Il programma viene chiuso"), std::string::npos);
  EXPECT_TRUE(shell::Sessions(data_.path() + "dati/").empty());
}

TEST_F(SequenceTest, ThreeFailedLoginsEndTheStart) {
  ScriptedUi ui;
  ui.attempts = {"a", "b", "c", "Pw-Admin"};
  EXPECT_FALSE(RunStartup(ui));
  EXPECT_EQ(startup_->EndedAt(), "PASSWORD");
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 3u);
  EXPECT_TRUE(Glob().operatorName.empty());
}

TEST_F(SequenceTest, ASecondRunAsksTheFirstToComeForwardAndEnds) {
  shell::SingleInstance first(QString::fromStdString(runtime_.path()));
  bool asked = false;
  QObject::connect(&first, &shell::SingleInstance::activationRequested, [&] { asked = true; });
  ASSERT_TRUE(first.Claim());
  ScriptedUi ui;
  EXPECT_FALSE(RunStartup(ui));
  EXPECT_EQ(startup_->EndedAt(), "Istanza unica");
  EXPECT_TRUE(context_->otherInstance);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return asked; }, "the first run asked to come forward"));
}

}  // namespace startup_test
