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
#include <tuple>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "data/record_write.h"
#include "items/core/items.h"
#include "registry/anagrafi.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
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

// VAT 22 % and a 30 days' term "R30".
inline void MakeRateAndTerm() {
  tables::IVA rates;
  ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
              rates.DETRAIBILE("S") && rates.Commit());
  rates.Unlock();
  tables::PAGAMEN terms;
  ASSERT_TRUE(terms.Append() && terms.COD_PAG("R30") && terms.PAGAMENTO("RIMESSA 30") && terms.S(1, "30") &&
              terms.Commit());
  terms.Unlock();
}

// Today's year's records of a sale: VAT 22 %, a 30 days' term, the customer
// NERI SNC with his account, the item 1001 at 50,00, the accounts of the
// customer, the sales VAT and the revenue, and the reasons of a sales
// invoice and of a credit note.
inline void MakeSaleRecords() {
  ASSERT_NO_FATAL_FAILURE(MakeRateAndTerm());
  registry::ANAGRAFI subjects;
  ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
              subjects.COD_IVA("22") && subjects.CODPAG("R30") && subjects.PDCCLI(" 1. 1.    1") &&
              subjects.Commit());
  subjects.Unlock();
  items::ITEMS item;
  ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
              item.UNITA("PZ") && item.LISTINO1(50) && item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
  item.Unlock();
  const std::string folder = shell::Glob().yearFolder;
  for (const auto& [code, name, pe] : {std::tuple{" 1. 1.    1", "NERI SNC", "P"},
                                       std::tuple{" 3. 1.    1", "IVA VENDITE", "P"},
                                       std::tuple{"70. 1.    1", "RICAVI", "E"}}) {
    wiring::testsupport::PutRecord(
        "PDC", folder, {{"PE", std::string(pe)}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
  }
  wiring::testsupport::AddReason(
      folder, "FATTURA VENDITA", "V",
      {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
  wiring::testsupport::AddReason(
      folder, "NOTA CREDITO", "V",
      {{" 1", "CLIENTE", "A", ""}, {"70. 1.    1", "RICAVI", "D", ""}, {" 3. 1.    1", "IVA", "D", "V"}});
}

// The reasons of a sales credit note and of a supplier's, in `folder`.
inline void AddCreditNoteReasons(const std::string& folder) {
  AddReason(folder, "NOTA CREDITO", "V",
            {{" 1", "CLIENTE", "A", ""}, {"70. 1.    1", "RICAVI", "D", ""}, {" 3. 1.    1", "IVA", "D", "V"}});
  AddReason(folder, "NOTA CREDITO FORNITORE", "A",
            {{" 2", "FORNITORE", "D", ""}, {"60. 1.    1", "ACQUISTI", "A", ""}, {" 3. 1.    2", "IVA", "A", "A"}});
}

// Today's year's records of a chain of sales or purchases: VAT 22 %, a 30
// days' term, the customer NERI SNC and the supplier BIANCHI SRL (with their
// accounts in the chart, named on them when `subjectAccounts`), the firm's
// one site DEPOSITO, the item 1001 at 50,00 (cost 30,00) and none in stock,
// the accounts of both sides and the reasons of the invoices and, when
// `creditNoteReasons`, of their credit notes.
inline void MakeChainRecords(bool subjectAccounts, bool creditNoteReasons) {
  ASSERT_NO_FATAL_FAILURE(MakeRateAndTerm());
  registry::ANAGRAFI subjects;
  ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
              subjects.COD_IVA("22") && subjects.CODPAG("R30") &&
              (!subjectAccounts || subjects.PDCCLI(" 1. 1.    1")) && subjects.Commit());
  ASSERT_TRUE(subjects.Append() && subjects.NOME("BIANCHI SRL") && subjects.RAGSOC("BIANCHI SRL") &&
              subjects.T2("X") && subjects.COD_IVA("22") && subjects.CODPAG("R30") &&
              (!subjectAccounts || subjects.PDCFOR(" 2. 1.    1")) && subjects.Commit());
  ASSERT_TRUE(subjects.Append() && subjects.NOME("DEPOSITO") && subjects.RAGSOC("DEPOSITO") && subjects.T4("X") &&
              subjects.Commit());
  subjects.Unlock();
  items::ITEMS item;
  ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
              item.UNITA("PZ") && item.LISTINO1(50) && item.COSTO_ULT(30) && item.COD_IVA("22") &&
              item.ALI_IVA(22) && item.Commit());
  item.Unlock();
  const std::string folder = shell::Glob().yearFolder;
  for (const auto& [code, name, pe] : {std::tuple{" 1. 1.    1", "NERI SNC", "P"},
                                       std::tuple{" 2. 1.    1", "BIANCHI SRL", "P"},
                                       std::tuple{" 3. 1.    1", "IVA VENDITE", "P"},
                                       std::tuple{" 3. 1.    2", "IVA ACQUISTI", "P"},
                                       std::tuple{"60. 1.    1", "ACQUISTI", "C"},
                                       std::tuple{"70. 1.    1", "RICAVI", "E"}}) {
    PutRecord("PDC", folder,
              {{"PE", std::string(pe)}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
  }
  AddReason(folder, "FATTURA VENDITA", "V",
            {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
  AddReason(folder, "FATTURA ACQUISTO", "A",
            {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "ACQUISTI", "D", ""}, {" 3. 1.    2", "IVA", "D", "A"}});
  if (creditNoteReasons) AddCreditNoteReasons(folder);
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
