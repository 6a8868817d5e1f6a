// Test helpers of prices and discounts: a working year with the registry,
// the items, the rules and groups and the tables they meet; subjects, items
// and rules added in one line; settings put back after each test.
#ifndef ZUBO_PRICING_PRICING_TEST_SUPPORT_H_
#define ZUBO_PRICING_PRICING_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "items/core/items.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"
#include "registry/anagrafi.h"
#include "shell/core/globals.h"
#include "tables/core/iva.h"

namespace pricing::testsupport {

using Fields = std::initializer_list<std::pair<const char*, db::Value>>;

class PricingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_.file("data"));
    std::filesystem::create_directory(root_.file("prog"));
    std::filesystem::create_directory(root_.file("2024"));
    folders_ = {root_.file("data/"), root_.file("prog/"), root_.file("2024/")};
    data::SetTableFolders(folders_);
    data::testsupport::MakeTables(folders_, {"ANAGRAFI", "ITEMS", "TSCONTI", "GRUS", "IVA", "LOCK", "OPER",
                                             "CODMERC", "CODTIP", "PAGAMEN", "BANKT"});
  }
  void TearDown() override { data::SetTableFolders({}); }

  template <class Table>
  static uint32_t Add(Fields fields) {
    Table t;
    EXPECT_TRUE(t.Append());
    for (const auto& [field, value] : fields) EXPECT_TRUE(t.FieldPut(field, value)) << field;
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  static uint32_t AddSubject(Fields fields) { return Add<registry::ANAGRAFI>(fields); }
  static uint32_t AddItem(Fields fields) { return Add<items::ITEMS>(fields); }
  static uint32_t AddVat(const std::string& code, double rate) {
    return Add<tables::IVA>({{"COD_IVA", db::Value(code)}, {"ALIQUOTA", db::Value(rate)}});
  }
  // A rule: kind, name, supplier, category, type, item, chain.
  static uint32_t AddRule(const std::string& cf, const std::string& nome, const std::string& forn,
                          const std::string& cat, const std::string& tipo, const std::string& art,
                          const std::string& sconto) {
    return Add<TSCONTI>({{"CF", db::Value(cf)},
                         {"NOME", db::Value(nome)},
                         {"FORNITORE", db::Value(forn)},
                         {"CATEGORIA", db::Value(cat)},
                         {"TIPO", db::Value(tipo)},
                         {"ART", db::Value(art)},
                         {"SCONTO", db::Value(sconto)},
                         {"NSCONTO", db::Value(SCONTO2N(sconto))}});
  }

  shell::GlobalsGuard globals_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  testing_support::TempDir root_;
  data::TableFolders folders_;
};

}  // namespace pricing::testsupport

#endif  // ZUBO_PRICING_PRICING_TEST_SUPPORT_H_
