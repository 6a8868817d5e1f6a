// Test helpers of the registry: a working year holding the registry, its
// contacts and the tables they meet, message boxes recorded and lock waits
// costing no real time; subjects added in one line.
#ifndef ZUBO_REGISTRY_REGISTRY_TEST_SUPPORT_H_
#define ZUBO_REGISTRY_REGISTRY_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "registry/anacon.h"
#include "registry/anagrafi.h"

namespace registry::testsupport {

// The fields of a subject a test cares about, by name.
using Fields = std::initializer_list<std::pair<const char*, db::Value>>;

class RegistryTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ANAGRAFI", "ANACON", "ANAFATTP", "MOVIDOC", "BANKT", "IVA", "PAGAMEN", "OPER", "LOCK"});
  }

  // Appends a subject; its code is its record number unless given.
  static void AddSubject(const std::string& nome, Fields fields = {}) {
    ANAGRAFI t;
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NOME(nome));
    ASSERT_TRUE(t.COCLIFO(std::string(10 - std::to_string(t.RecNo()).size(), ' ') + std::to_string(t.RecNo())));
    for (const auto& [field, value] : fields) ASSERT_TRUE(t.FieldPut(field, value)) << field;
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  static void AddContact(const std::string& nome, int position, Fields fields = {}) {
    ANACON t;
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NOME(nome));
    ASSERT_TRUE(t.P(PositionText(position)));
    for (const auto& [field, value] : fields) ASSERT_TRUE(t.FieldPut(field, value)) << field;
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
};

}  // namespace registry::testsupport

#endif  // ZUBO_REGISTRY_REGISTRY_TEST_SUPPORT_H_
