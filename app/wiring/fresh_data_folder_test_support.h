// The whole program's tests over a fresh program folder and data folder:
// the subsystems installed, messages recorded, and everything a test may
// have set on the way (folders, the session, the year hooks, the start-up
// steps) undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/wiring/program_wiring.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/quick_password_hashes.h"
#include "shell/startup.h"

namespace wiring::testsupport {

class FreshDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::ResetTotloState();
    wiring::InstallSubsystems();
  }
  void TearDown() override {
    if (loggedIn_) shell::GEGUSE(false);
    shell::SetYearUpgrade({});
    shell::SetYearChooser({});
    shell::ClearRegisteredSteps();
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  // The supervisor at work on "pc1" over the two folders, with the tables of
  // each of `years` made and this session registered, as after a log-in.
  void LogInWithYears(std::initializer_list<const char*> years) { LogInAt(program_.path(), data_.path(), years); }
  // The same over the folders `program` and `data` (another process's).
  void LogInAt(const std::string& program, const std::string& data, std::initializer_list<const char*> years) {
    shell::Globals& g = shell::Glob();
    g.programFolder = program;
    g.dataFolder = data;
    g.networkName = "pc1";
    g.operatorName = "sovrintendente";
    g.rightsLetter = "Z";
    shell::SETDIZ();
    shell::ResetTotloState();
    data::SetTableFolders({g.dataFolder, g.programFolder, ""});
    for (const char* year : years) ASSERT_FALSE(shell::DIRSCAN(std::string(year))) << year;
    std::string error;
    ASSERT_TRUE(shell::EnsureSessionTable(g.dataFolder, &error)) << error;
    ASSERT_TRUE(shell::GEGUSE(true));
    loggedIn_ = true;
  }

  testing_support::TempDir program_, data_;
  shell::GlobalsGuard globals_;
  // An administrator's password typed in a walk is hashed at the smallest cost.
  shell::QuickPasswordHashes quickHashes_;
  rt::RecordingSink sink_{rt::RecordingSink::Unscripted::UseDefault};
  rt::ScopedMessageSink scoped_{sink_};

 private:
  bool loggedIn_ = false;
};

}  // namespace wiring::testsupport
