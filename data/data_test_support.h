// Test helpers of the table services: retry clocks that let a five-second
// wait run in a fraction of that, and tables made from the dictionary.
#ifndef ZUBO_DATA_DATA_TEST_SUPPORT_H_
#define ZUBO_DATA_DATA_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "data/creamydb.h"
#include "data/retry_clock.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data::testsupport {

// Time that passes only when the code pauses: waits cost no real time.
class VirtualClock final : public RetryClock {
 public:
  int64_t Seconds() override { return (startMs_ + elapsedMs_) / 1000; }
  void Pause(int milliseconds) override {
    elapsedMs_ += milliseconds;
    ++pauses_;
  }
  int64_t ElapsedMs() const { return elapsedMs_; }
  int Pauses() const { return pauses_; }
  // Starts the clock part-way into a second, as the wall clock usually is.
  void StartAt(int64_t ms) { startMs_ = ms; }

 private:
  int64_t startMs_ = 0;
  int64_t elapsedMs_ = 0;
  int pauses_ = 0;
};

// Real time for the length of a wait, as the program's clock, but each pause
// a tenth of what the code asks: two processes taking turns at one lock wait
// for each other for real, without idling half a second at every turn.
class QuickPauseClock final : public RetryClock {
 public:
  int64_t Seconds() override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Pause(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10)); }
};

// Creates the tables in their folders with every tag of the dictionary.
inline void MakeTables(const TableFolders& folders, std::initializer_list<const char*> symbols) {
  for (const char* symbol : symbols) {
    const TableDef* def = FindTable(symbol);
    ASSERT_NE(def, nullptr) << symbol;
    const std::string folder = def->folder == Folder::kData      ? folders.data
                               : def->folder == Folder::kProgram ? folders.program
                                                                       : folders.year;
    const TableDef* entries[] = {def};
    ASSERT_EQ(CREAMYDB(folder, entries, true, {}), "");
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folder, def->file, false)) << t.Status().ToString();
    std::vector<db::OrderSpec> specs;
    for (const TagDef& tag : def->tags) {
      specs.push_back({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                       "", {}, 1000});
    }
    ASSERT_EQ(t.CreateOrders(specs), static_cast<int>(specs.size())) << t.Status().ToString();
  }
}

// A working year 2024 with its data and program folders in a temporary
// directory, holding the tables a test names; message boxes recorded, lock
// waits costing no real time, the table folders put back at the end.
class YearTest : public ::testing::Test {
 protected:
  void MakeYear(std::initializer_list<const char*> symbols) {
    std::filesystem::create_directory(root_.file("data"));
    std::filesystem::create_directory(root_.file("prog"));
    std::filesystem::create_directory(root_.file("2024"));
    folders_ = {root_.file("data/"), root_.file("prog/"), root_.file("2024/")};
    SetTableFolders(folders_);
    MakeTables(folders_, symbols);
  }
  void TearDown() override { SetTableFolders({}); }

  testing_support::TempDir root_;
  TableFolders folders_;
  VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

}  // namespace data::testsupport

#endif  // ZUBO_DATA_DATA_TEST_SUPPORT_H_
