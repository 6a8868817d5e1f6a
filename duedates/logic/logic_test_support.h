// Test helpers of the due-date logic: the core fixture plus counters,
// items, VAT codes, registry subjects and documents as the settlement and
// the items editor read them.
#ifndef ZUBO_DUEDATES_LOGIC_LOGIC_TEST_SUPPORT_H_
#define ZUBO_DUEDATES_LOGIC_LOGIC_TEST_SUPPORT_H_

#include <memory>
#include <string>

#include "data/datatable.h"
#include "duedates/core/duedates_test_support.h"
#include "duedates/core/toact.h"
#include "records/npro.h"

namespace duedates::testsupport {

class LogicTest : public DueDatesTest {
 protected:
  // The counters, each at `value`, 12 wide.
  void MakeCounters(int value = 0) {
    documents::NPRO t;
    ASSERT_TRUE(t.IsOpen());
    for (int r = 1; r <= 22; ++r) {
      ASSERT_TRUE(t.Append());
      ASSERT_TRUE(t.LEN(12));
      ASSERT_TRUE(t.N(rt::PadL(std::to_string(value), 12)));
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
  }
  std::string Counter(int record) {
    documents::NPRO t({}, true, true);
    t.GoTo(record);
    return rt::AllTrim(t.N());
  }
  // Appends a record to a dictionary table by field name.
  template <typename Fill>
  uint32_t Add(const char* symbol, Fill fill) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol);
    EXPECT_TRUE(t && t->IsOpen()) << symbol;
    EXPECT_EQ(data::AppendRecord(*t, [&](db::DbServer&) { return fill(*t); }), data::WriteResult::kWritten);
    return t->RecNo();
  }
  void AddVat(const char* code, double rate) {
    Add("IVA", [&](data::DataTable& t) {
      return t.PutText("COD_IVA", code) && t.PutNum("ALIQUOTA", rate) && t.PutText("DESCRIZ", code);
    });
  }
  void AddItemRow(const std::string& rifact, double price, double qty, const char* discount, double rate,
                  const char* code = "") {
    TOACT a;
    ASSERT_EQ(data::AppendRecord(a, [&](db::DbServer&) {
                return a.RIFACT(rifact) && a.CODICE(code) && a.DESCRIZ(std::string("Voce ") + code) &&
                       a.UNITA("NR") && a.QTA(qty) && a.LISTUFF(price) && a.SCONTO(discount) && a.COD_IVA("22") &&
                       a.ALI_IVA(rate) && a.TIPO("I");
              }),
              data::WriteResult::kWritten);
  }
  // Every record of a table, read by `get`, in record order.
  template <typename Get>
  auto Records(const char* symbol, Get get) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, {}, true, true);
    std::vector<decltype(get(*t))> out;
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip(1)) out.push_back(get(*t));
    return out;
  }
};

}  // namespace duedates::testsupport

#endif  // ZUBO_DUEDATES_LOGIC_LOGIC_TEST_SUPPORT_H_
