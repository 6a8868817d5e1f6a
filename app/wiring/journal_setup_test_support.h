// Test helpers of the whole program's tests that book documents and their
// entries: records written by field name, accounting reasons with their
// template lines, an account picker that must not open, and the program's
// window shown and closed with the entries it proposed.
#pragma once

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/record_write.h"
#include "data/table_folders.h"
#include "journal/prnotaform.h"
#include "platform/rt/text.h"
#include "shell/window/mainwindow.h"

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

// The program's window shown and active, its menu as the session allows.
inline void ShowMain(shell::MAINWINDOW& main) {
  main.UpdateMenu();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
}

// The entry form shown (a proposal, or one opened from a list); nullptr: none.
inline journal::PRNOTAFORM* ShownProposal() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<journal::PRNOTAFORM*>(w); form != nullptr && form->isVisible()) return form;
  }
  return nullptr;
}

// The entries proposed and left open closed, then the program's window.
inline void CloseProposalsAndMain(shell::MAINWINDOW& main) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<journal::PRNOTAFORM*>(w) != nullptr) w->close();
  }
  main.SetLoggedIn(false);
  main.close();
}

}  // namespace wiring::testsupport
