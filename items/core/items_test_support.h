// Test helpers of the items: a year with the item table, the counters and
// the tables the item functions read; items appended by code and kind.
#ifndef ZUBO_ITEMS_CORE_ITEMS_TEST_SUPPORT_H_
#define ZUBO_ITEMS_CORE_ITEMS_TEST_SUPPORT_H_

#include <string>

#include "items/core/items.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace items::testsupport {

class ItemsTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "IVA", "GIORMAG", "QTASEDE", "DOC", "CODMERC", "CODTIP", "ANAGRAFI"});
    MakeCounters();
    shell::Glob().settings.nbCod = 12;
  }

  // Appends an item; returns its record number.
  uint32_t AddItem(const std::string& code, const std::string& kind = "I", const std::string& descr = "",
                   double giacenza = 0, double valore = 0) {
    ITEMS t;
    EXPECT_TRUE(t.Append());
    t.CODICE(code);
    t.TIPO(kind);
    t.DESCRIZ(descr.empty() ? "ARTICOLO " + code : descr);
    t.GIACENZA(giacenza);
    t.VALORE(valore);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  static std::string Code(const std::string& digits) { return std::string(12 - digits.size(), ' ') + digits; }
};

}  // namespace items::testsupport

#endif  // ZUBO_ITEMS_CORE_ITEMS_TEST_SUPPORT_H_
