// Test helpers of the till: a working year with the tables a sale touches,
// items with stock and prices, payments, operators and customers.
#ifndef ZUBO_TILL_TILL_TEST_SUPPORT_H_
#define ZUBO_TILL_TILL_TEST_SUPPORT_H_

#include <memory>
#include <string>

#include "items/core/items_test_support.h"
#include "items/core/lookups.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "till/banco_logic.h"
#include "till/s_vcorr.h"

namespace till::testsupport {

// Fixture for tests that run a till: SetUp builds the year, the settings, two operators and two
// payments, the Add helpers append single records, and Stock and ItemNum read an item back by its
// code.
class TillTest : public items::testsupport::ItemsTest {
 protected:
  void SetUp() override {
    // The tables must exist before the AddOperator and AddPayment calls below append to them.
    MakeYear({"ITEMS", "NPRO", "LOCK", "IVA", "QTASEDE", "ANAGRAFI", "S_VCORR", "VCORRISP", "CRECORR", "TCORR",
              "OPER", "PAGAMEN", "TSCONTI", "GRUS"});
    MakeCounters(10);
    // Assigning a fresh value drops what an earlier test left in the global settings, so the
    // fields set next must come after it.
    shell::Glob().settings = {};
    shell::Glob().settings.nbCod = 12;
    shell::Glob().settings.twoDeci = true;
    shell::Glob().operatorName = "CASSA";
    AddOperator("CASSA", " 1");
    AddOperator("MARIO", " 5");
    AddPayment("CONTANTI");
    AddPayment("BANCOMAT");
  }

  // An item of kind "I" (unless told) with stock, list-1 price (VAT not
  // included), VAT rate and average cost.
  uint32_t AddStockItem(const std::string& digits, double stock, double price, double rate = 22, double cost = 5,
                        const std::string& kind = "I", const std::string& descr = "") {
    // The stock value is quantity times average cost: 10 pieces at 5 give 50, in step with the
    // VALOR_M written below.
    const uint32_t recno = AddItem(Code(digits), kind, descr, stock, stock * cost);
    items::ITEMS t;
    t.GoTo(recno);
    // EXPECT and not ASSERT, because the ASSERT macros of gtest need a function that returns void.
    EXPECT_TRUE(t.RLock());
    t.LISTINO1(price);
    t.LISTINO2(price);
    t.ALI_IVA(rate);
    t.COD_IVA(rate == 22 ? "22" : "10");
    t.VALOR_M(cost);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return recno;
  }
  void AddOperator(const std::string& name, const std::string& code, const std::string& rights = "V") {
    auto t = data::OpenTable("OPER");
    ASSERT_TRUE(t->Append());
    t->PutText("OPERATORE", name);
    t->PutText("COD", code);
    t->PutText("DIRITTI", rights);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  void AddPayment(const std::string& name, double commission = 0) {
    auto t = data::OpenTable("PAGAMEN");
    ASSERT_TRUE(t->Append());
    // CounterPayments scopes its reading to "X", so this mark is what brings the payment into the
    // commissions list.
    t->PutText("CORR", "X");
    t->PutText("PAGAMENTO", name);
    t->PutNum("COMM", commission);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  void AddCustomer(const std::string& name, const std::string& list = "", double discount = 0,
                   const std::string& cf = "") {
    registry::ANAGRAFI t;
    ASSERT_TRUE(t.Append());
    t.PutText("NOME", name);
    t.PutText("LISTINO", list);
    t.PutNum("SCONTO", discount);
    t.PutText("CF", cf);
    t.PutText("TIPO", "C");
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  double Stock(const std::string& digits) {
    items::ITEMS t({}, true, true);
    // -999 marks an item that was not found, so that it can't be taken for a stock of 0.
    return items::FindCode(t, Code(digits)) ? t.GIACENZA() : -999;
  }
  double ItemNum(const std::string& digits, const std::string& field) {
    items::ITEMS t({}, true, true);
    return items::FindCode(t, Code(digits)) ? t.Num(field) : -999;
  }
  // A till for CASSA in customer mode, its clock fixed.
  std::unique_ptr<BancoSale> NewTill(BancoSale::Hooks hooks = {}) {
    // Only empty hooks are filled, so a test can pass its own clock. The lambda reads today_ at
    // each call: a test may move the date while the till is open, and the till must not outlive
    // the fixture.
    if (!hooks.today) hooks.today = [this] { return today_; };
    if (!hooks.now) hooks.now = [] { return std::string("10:30:15"); };
    auto sale = std::make_unique<BancoSale>("", hooks);
    if (!sale->Closed()) sale->SelectCustomerBox(sale->TillOperator());
    return sale;
  }

  rt::Date today_ = rt::Date::FromYmd(2024, 3, 5);
};

}  // namespace till::testsupport

#endif  // ZUBO_TILL_TILL_TEST_SUPPORT_H_
