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

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "items/core/items.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"
#include "registry/anagrafi.h"
#include "tables/core/iva.h"

namespace pricing::testsupport {

using Fields = std::initializer_list<std::pair<const char*, db::Value>>;

class PricingTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ANAGRAFI", "ITEMS", "TSCONTI", "GRUS", "IVA", "LOCK", "OPER", "CODMERC", "CODTIP", "PAGAMEN", "BANKT"});
  }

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
};

}  // namespace pricing::testsupport

#endif  // ZUBO_PRICING_PRICING_TEST_SUPPORT_H_
