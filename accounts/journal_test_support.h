// Test helpers of the journal: a working year 2024 with the tables of the
// journal, and short writers of chart accounts, reasons, VAT codes and
// journal entries.
#ifndef ZUBO_ACCOUNTS_JOURNAL_TEST_SUPPORT_H_
#define ZUBO_ACCOUNTS_JOURNAL_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "data/datatable.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace journal::testsupport {

// Fixture that writes records straight into the tables of the year folder. A test calls
// MakeJournalYear first, since the writers and Count open tables that it creates.
class JournalYearTest : public documents::testsupport::YearTest {
 protected:
  void MakeJournalYear() {
    MakeYear({"NPRO", "LOCK", "MOVIDOC", "PNOTAD", "PDC", "CAUCON_S", "CAUCON", "CECO", "IVA", "ANAGRAFI", "PARAC",
              "DOC", "TODO", "TODO_C", "TOACT", "PAGAMEN"});
    MakeCounters();
  }

  // Appends one record, opening the table anew and committing and unlocking before it returns. A
  // failed ASSERT leaves only this method: the test is marked failed, but a caller such as Reason
  // goes on with its next record.
  void Put(const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    auto t = data::OpenTable(symbol, folders_.year);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [name, value] : fields) ASSERT_TRUE(t->FieldPut(name, value)) << symbol << "." << name;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  static db::Value S(std::string s) { return db::Value(std::move(s)); }
  static db::Value N(double n) { return db::Value(n); }
  static db::Value D(int y, int m, int d) { return db::Value(rt::Date::FromYmd(y, m, d)); }

  // The names of the upper levels come from the code itself: "20. 1.    1" gives "MASTRO 20" and
  // "STRINO 20. 1".
  void Account(const std::string& code, const std::string& des, const char* pe = "P") {
    Put("PDC", {{"PE", S(pe)}, {"CODICE", S(code)}, {"DES_MASTRO", S("MASTRO " + code.substr(0, 2))},
                {"DES_STRINO", S("STRINO " + code.substr(0, 5))}, {"DES_SUBCON", S(des)}});
  }
  // Writes the reason's own record, then one template line per inner list. Each list must hold
  // four strings, as they are read by position without a check.
  void Reason(const std::string& name, const std::string& type,
              const std::vector<std::vector<std::string>>& lines) {  // {conto, desc, da, tc}
    Put("CAUCON_S", {{"CAUSALE", S(name)}, {"TIPO", S(type)}});
    int n = 0;
    for (const auto& l : lines) {
      // Padding the number on the left keeps text order equal to line order: "  2" sorts before "
      // 10".
      Put("CAUCON", {{"CAUSALE", S(name)}, {"ORDINE", S(rt::PadL(std::to_string(++n), 3))}, {"CONTO", S(l[0])},
                     {"DESC", S(l[1])}, {"DA", S(l[2])}, {"TC", S(l[3])}});
    }
  }
  void Vat(const std::string& code, double rate, const std::string& det) {
    Put("IVA", {{"COD_IVA", S(code)}, {"ALIQUOTA", N(rate)}, {"DETRAIBILE", S(det)}, {"DESCRIZ", S("IVA " + code)}});
  }
  // Live records of a year-folder table.
  int Count(const char* symbol) {
    // -1 tells a table that did not open from one without live records, which gives 0.
    auto t = data::OpenTable(symbol, folders_.year, true, true);
    return t && t->IsOpen() ? static_cast<int>(t->CountLive()) : -1;
  }
};

}  // namespace journal::testsupport

#endif  // ZUBO_ACCOUNTS_JOURNAL_TEST_SUPPORT_H_
