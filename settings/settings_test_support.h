// Test helpers of the settings module: a program folder that is also the
// data folder, a working year folder with an empty PARAC, message boxes
// recorded and five-second waits that cost no time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/setdiz.h"
#include "data/data_test_support.h"
#include "data/retry_clock.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace settings::testsupport {

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::Glob() = shell::Globals{};
    shell::Glob().programFolder = dir_.path();
    shell::Glob().dataFolder = dir_.path();
    shell::Glob().workingYear = "2025";
    shell::Glob().yearFolder = dir_.file("2025/");
    shell::Glob().operatorName = "mario";
    shell::Glob().rightsLetter = "Z";
    shell::SETDIZ();
    ASSERT_TRUE(std::filesystem::create_directories(YearFolder()));
    data::SetTableFolders({dir_.path(), dir_.path(), YearFolder()});
  }
  void TearDown() override { data::SetTableFolders({}); }

  std::string YearFolder() const { return dir_.file("2025/"); }
  std::string ParacPath() const { return YearFolder() + "parac.tdz"; }
  // Creates the table with `records` blank records.
  void MakeParac(int records) {
    ASSERT_TRUE(db::DbServer::Create(ParacPath(), data::FieldSpecs(*data::FindTable("PARAC"))).ok());
    db::DbServer t;
    ASSERT_TRUE(t.Open(ParacPath(), false));
    for (int i = 0; i < records; ++i) ASSERT_TRUE(t.Append() && t.Commit());
  }
  // Creates the VAT table with the given {code, description} records.
  void MakeIva(const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::string path = YearFolder() + "iva.tdz";
    const data::TableDef& def = *data::FindTable("IVA");
    ASSERT_TRUE(db::DbServer::Create(path, data::FieldSpecs(def)).ok());
    db::DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    for (const auto& [code, text] : rows) {
      ASSERT_TRUE(t.Append() && t.FieldPut("COD_IVA", code) && t.FieldPut("DESCRIZ", text) && t.Commit());
    }
    for (const data::TagDef& tag : def.tags) {
      ASSERT_TRUE(t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), "", false, "", {}, 100}))
          << t.Status().ToString();
    }
  }
  std::vector<std::string> Boxes(rt::RecordingSink::Event e) const { return sink_.Texts(e); }

  testing_support::TempDir dir_;
  shell::GlobalsGuard guard_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

}  // namespace settings::testsupport
