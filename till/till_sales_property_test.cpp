// Random counter sales, keyed as a clerk keys them: items at several VAT
// rates, quantity and price changes on the keypad, line discounts (typed or
// from the discount rules), returns, removals, out-of-warehouse lines, a
// discount on the total and a deduction, with the discount setting on and
// off. After every key the display shows what the stored lines make, and
// what the sale closes at; each day's revenue plus its VAT is its takings.
//
// ZUBO_PROPERTY_SEEDS sets how many seeds run (default 40) and
// ZUBO_PROPERTY_SEED the first one (default 1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/number.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"
#include "till/till_test_support.h"
#include "till/totcorr_logic.h"
#include "till/vcorrisp.h"

namespace till {
namespace {

// An empty variable counts as unset; text that is no number gives 0.
long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

class TillSalesProperty : public testsupport::TillTest {
 protected:
  // The sale as its stored lines make it: the lines' amounts less the
  // total discount and the deduction, to the cent; and the goods total.
  struct Stored {
    double total = 0;
    double goods = 0;
    double totalDiscount = -1;  // the "S" line's price; -1 without one
  };
  Stored FromTable(const std::string& op) {
    S_VCORR t({}, true, true);
    t.SetOrder(0);
    Stored s;
    double sum = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Only this operator's lines with a blank NO_V make up the sale being checked.
      if (t.NO_V() != " " || t.VENDITORE() != op) continue;
      const std::string mark = t.O();
      if (mark == "S" || mark == "U") {
        // "S" and "U" lines hold an amount to take off, so their price is subtracted without
        // quantity or discount.
        sum -= t.PREZZO();
        if (mark == "S") s.totalDiscount = t.PREZZO();
      } else {
        const double amount = pricing::TOTSCN(t.PREZZO(), t.QTA(), t.NSCONTO());
        sum += amount;
        // Only unmarked lines count as goods, the base of the total discount; returns and other
        // marked lines enter the total alone.
        if (mark == " ") s.goods += amount;
      }
    }
    // Rounded once, after summing; rounding each line could drift from the total by cents.
    s.total = pricing::RoundComputed(sum, 2);
    return s;
  }
};

TEST_F(TillSalesProperty, TheDisplayIsWhatTheSaleClosesAtAndRevenuePlusVatIsTheTakings) {
  const char* const codes[] = {"11", "12", "13", "14", "15", "16"};
  const double prices[] = {12.345, 7.99, 0.35, 19.9, 3.3333, 104.1};
  const double rates[] = {22, 10, 4, 0, 22, 5};
  for (int i = 0; i < 6; ++i) AddStockItem(codes[i], 1000000, prices[i], rates[i]);
  AddCustomer("CLIENTE");
  {
    registry::ANAGRAFI r;
    r.SetOrder("NOME");
    ASSERT_TRUE(r.Seek(db::Value(rt::PadR("CLIENTE", 30))));
    // Puts the customer in group GRP, so that the group rule below concerns the same customer as
    // the personal one.
    ASSERT_TRUE(r.RLock() && r.GRUPPO("GRP") && r.Commit());
    r.Unlock();
    pricing::TSCONTI rules;
    // Two rules: "10+5" for this customer on item 12 only, and "3" for the group with no item
    // named.
    for (const auto& [cf, nome, art, chain] :
         {std::tuple{"C", "CLIENTE", Code("12"), "10+5"}, std::tuple{"G", "GRP", std::string(), "3"}}) {
      ASSERT_TRUE(rules.Append());
      rules.CF(cf);
      rules.NOME(nome);
      rules.ART(art);
      rules.SCONTO(chain);
      rules.NSCONTO(pricing::SCONTO2N(chain));
      ASSERT_TRUE(rules.Commit());
      rules.Unlock();
    }
  }
  const char* const chains[] = {"10", "10+5", "12,5", "3+2", "50", ""};

  const long first = EnvNumber("ZUBO_PROPERTY_SEED", 1);
  const long seeds = EnvNumber("ZUBO_PROPERTY_SEEDS", 40);
  const rt::Date start = today_;
  for (long seed = first; seed < first + seeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // A number from 0 to n - 1. The standard fixes the sequence of mt19937, and no library
    // distribution is used, as those may differ between implementations.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    shell::Glob().settings.sconti = pick(2) == 0;
    shell::Glob().settings.twoDeci = pick(3) != 0;
    // Each seed has its own day, so the day's rows at the end hold its sales alone: with first =
    // 1, seed 3 runs on start + 2.
    today_ = start + static_cast<int>(seed - first);
    auto till = NewTill();
    const std::string op = till->TillOperator();
    std::string trace;
    // Adds the step to the trace, which a failure prints as the way to repeat the sale. A failed
    // ASSERT leaves only this lambda, so callers must look at HasFatalFailure() themselves.
    auto check = [&](const std::string& step, double totalDiscountPercent) {
      trace += step + "; ";
      const Stored s = FromTable(op);
      ASSERT_NEAR(till->Amount(), s.total, 1e-9) << "seed " << seed << ": " << trace;
      // Skipped without an "S" line or with percent 0. Otherwise goods of 20 at 10 percent must
      // have stored 2, rounded to five decimals.
      if (s.totalDiscount >= 0 && totalDiscountPercent > 0) {
        ASSERT_NEAR(s.totalDiscount, pricing::RoundComputed(s.goods * totalDiscountPercent / 100, 5), 1e-9)
            << "seed " << seed << ": " << trace;
      }
    };
    auto keys = [&](const std::vector<std::string>& pressed, const KeypadCursor& at, double percent) {
      for (const std::string& k : pressed) {
        till->CALCT(k, at);
        check("key " + k, percent);
        if (HasFatalFailure()) return;
      }
    };
    // Turns a value into key presses: the digits, then with decimals "10" and two random digits,
    // and "15" to end the entry. So 23 with decimals 4 and 7 gives 2, 3, 10, 4, 7, 15.
    auto number = [&](int value, bool decimals) {
      std::vector<std::string> out;
      for (char c : std::to_string(value)) out.push_back(std::string(1, c));
      if (decimals) {
        out.push_back("10");
        out.push_back(std::to_string(pick(10)));
        out.push_back(std::to_string(pick(10)));
      }
      out.push_back("15");
      return out;
    };

    const int sales = 1 + pick(3);
    for (int sale = 0; sale < sales; ++sale) {
      if (pick(2) == 0) till->SelectCustomerBox("CLIENTE");
      double percent = 0;  // of the total discount, once keyed
      const int actions = 3 + pick(10);
      for (int a = 0; a < actions && !HasFatalFailure(); ++a) {
        // Collected anew for each action, because the pointers refer to the till's lines and must
        // not be used after a call that changes the sale.
        std::vector<const SaleLine*> ordinary;
        for (const SaleLine& l : till->Lines()) {
          if (l.mark.empty() || l.mark == "Y") ordinary.push_back(&l);
        }
        const SaleLine* line = ordinary.empty() ? nullptr : ordinary[static_cast<size_t>(pick(static_cast<int>(ordinary.size())))];
        switch (pick(10)) {
          case 0:
          case 1:
          case 2: {
            const std::string code = codes[pick(6)];
            ASSERT_TRUE(till->SALVARIGA(Code(code), 1 + pick(3)));
            check("add " + code, percent);
            break;
          }
          case 3:
            // Column 2 takes whole numbers from 1 to 5; column 3, in the next case, takes 1.00 to
            // 40.99.
            if (line) keys(number(1 + pick(5), false), {line->recno, 2, "1"}, percent);
            break;
          case 4:
            if (line) keys(number(1 + pick(40), true), {line->recno, 3, ""}, percent);
            break;
          case 5:
            if (line) {
              const char* chain = chains[pick(6)];
              till->EditDiscount(line->recno, chain);
              check(std::string("discount ") + chain, percent);
            }
            break;
          case 6:
            if (line) {
              till->CALCAPP("Y", line->recno);
              check("return", percent);
            }
            break;
          case 7: {
            till->CALCAPP(pick(2) == 0 ? "S" : "U", 0);
            check("special line", percent);
            for (const SaleLine& l : till->Lines()) {
              // A price of zero marks the special line that still awaits its value.
              if (l.mark == "S" && rt::IsZero(l.price, 5)) {
                const int typed = 5 * (1 + pick(4));
                // Percent 0 turns the discount check off while the digits are keyed, since a
                // half-typed number does not yet give the final discount; the check after the
                // entry uses the full value.
                keys(number(typed, false), {l.recno, 1, "SCONTO SUL TOTALE"}, 0);
                percent = typed;
                check("total discount keyed", percent);
                // The keys have changed the sale, so the loop over its lines must not go on.
                break;
              }
              if (l.mark == "U" && rt::IsZero(l.price, 5)) {
                keys(number(1 + pick(15), true), {l.recno, 3, ""}, percent);
                break;
              }
            }
            break;
          }
          case 8:
            // At least one ordinary line stays in the sale after a removal.
            if (line && ordinary.size() > 1) {
              till->RIMUOVI(line->recno);
              check("remove", percent);
            }
            break;
          default: {
            const double rate = rates[pick(6)];
            till->FUORIMAG({"CORNICE", "PZ", static_cast<double>(1 + pick(2)), 0.01 * (1 + pick(5000)),
                            chains[pick(6)], rate == 0 ? "" : "22", rate, "P"});
            check("out of warehouse", percent);
            break;
          }
        }
      }
      if (HasFatalFailure()) return;
      if (till->Lines().empty()) continue;
      // Read before INCASSA closes the sale, to be compared with the amount archived last for the
      // day.
      const double shown = rt::Round(till->Amount(), 2);
      ASSERT_TRUE(till->INCASSA()) << "seed " << seed;
      VCORRISP archive({}, true, true);
      const auto closed = TakingsRows(archive, today_, today_, "");
      ASSERT_FALSE(closed.empty());
      EXPECT_NEAR(closed.back().amount, shown, 1e-9) << "seed " << seed << ": " << trace;
    }

    VCORRISP archive({}, true, true);
    double takings = 0, revenue = 0, vat = 0;
    for (const TakingsRow& r : TakingsRows(archive, today_, today_, "")) takings += r.amount;
    for (const TakingsRow& r : RevenueRows(archive, today_, today_, "")) {
      revenue += r.amount;
      vat += r.vat;
    }
    // The tolerance is below half a cent, so revenue plus VAT must match the day's takings to the
    // cent, leaving room only for floating-point sums.
    EXPECT_NEAR(revenue + vat, takings, 0.004) << "seed " << seed << ": " << trace;
  }
}

}  // namespace
}  // namespace till
