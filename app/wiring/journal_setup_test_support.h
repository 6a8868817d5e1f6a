// Test helpers of the whole program's tests that book documents and their
// entries: records written by field name, accounting reasons with their
// template lines, and an account picker that must not open.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/record_write.h"
#include "data/table_folders.h"
#include "journal/prnotaform.h"
#include "platform/rt/text.h"

namespace wiring::testsupport {

// Appends a record of `symbol` in `folder` with the fields given.
inline void PutRecord(const char* symbol, const std::string& folder,
                      const std::vector<std::pair<const char*, db::Value>>& fields) {
  auto t = data::OpenTable(symbol, folder);
  ASSERT_TRUE(t && t->IsOpen()) << symbol;
  ASSERT_EQ(data::AppendRecord(*t,
                               [&](db::DbServer&) {
                                 bool ok = true;
                                 for (const auto& [name, value] : fields) ok = t->FieldPut(name, value) && ok;
                                 return ok;
                               }),
            data::WriteResult::kWritten)
      << symbol;
}

// A reason of `type` and its template lines {conto, desc, da, tc} in `folder`.
inline void AddReason(const std::string& folder, const char* name, const char* type,
                      const std::vector<std::vector<std::string>>& lines) {
  PutRecord("CAUCON_S", folder, {{"CAUSALE", std::string(name)}, {"TIPO", std::string(type)}});
  int n = 0;
  for (const auto& l : lines) {
    PutRecord("CAUCON", folder, {{"CAUSALE", std::string(name)}, {"ORDINE", rt::PadL(std::to_string(++n), 3)},
                                 {"CONTO", l[0]}, {"DESC", l[1]}, {"DA", l[2]}, {"TC", l[3]}});
  }
}

// Every account a proposal needs is known: the picker opening fails the test.
inline void NoAccountPicker() {
  journal::SetAccountPicker([](QWidget*, const std::string& node, const std::string& folder) {
    ADD_FAILURE() << "the account picker opened on \"" << node << "\" of " << folder;
    return std::optional<journal::Account>();
  });
}

}  // namespace wiring::testsupport
