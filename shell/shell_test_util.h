// Test helpers of the shell: a run's globals over a temporary program and
// data folder, with a recording message sink.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "shell/quick_password_hashes.h"

namespace shell::shelltest {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Globals& g = Glob();
    g.programFolder = program_.path();
    g.dataFolder = data_.path();
    g.networkName = "pc1";
    g.operatorName.clear();
    g.rightsLetter.clear();
    g.languageNumber = 1;
    g.workingYear.clear();
    g.yearFolder.clear();
    g.yearList.clear();
    SETDIZ();
    ResetTotloState();
    data::SetTableFolders({g.dataFolder, g.programFolder, ""});
  }
  void TearDown() override {
    ResetTotloState();
    data::SetTableFolders({});
  }

  // The events log of the workstation "pc1".
  std::string EventsLog() const { return testing_support::ReadFileBytes(data_.file("qmloepc1")); }

  testing_support::TempDir program_;
  testing_support::TempDir data_;
  GlobalsGuard guard_;
  // Operators made by these tests are hashed at the smallest cost: a login
  // test checks who gets in, not how dear a hash is.
  QuickPasswordHashes quickHashes_;
  rt::RecordingSink sink_{rt::RecordingSink::Unscripted::Abort};
  rt::ScopedMessageSink scoped_{sink_};
};

}  // namespace shell::shelltest
