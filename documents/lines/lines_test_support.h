// Test helpers of the document lines: a working year with the item, line,
// header and per-site tables; items with their running totals; per-site rows
// read back as a map.
#ifndef ZUBO_DOCUMENTS_LINES_LINES_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_LINES_LINES_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "items/core/items.h"
#include "items/core/qtasede.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace documents::testsupport {

// An item's running totals.
struct Totals {
  double giacenza = 0;
  double valore = 0;
  double qtaOrd = 0;
  double qtaPre = 0;
  double valorM = 0;
  // Compares the doubles exactly, so expected figures must carry no more decimals than TotalsOf
  // rounds to.
  friend bool operator==(const Totals&, const Totals&) = default;
};

// GoogleTest finds this by its name and namespace, and a failed comparison then prints the
// figures.
inline void PrintTo(const Totals& t, std::ostream* os) {
  *os << "{giac " << t.giacenza << ", valore " << t.valore << ", ord " << t.qtaOrd << ", pre " << t.qtaPre
      << ", valor_m " << t.valorM << "}";
}

using SiteRows = std::map<std::string, double>;  // site (trimmed) -> quantity

class LinesTest : public YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "DOC", "EXTRIG", "COPA", "TODO"});
    MakeCounters();
    shell::Glob().settings.nbCod = 12;
    // With negative stock off, MODQP checks availability. It reads the setting at each call, so a
    // test may switch it beforehand.
    shell::Glob().settings.giacenzaMeno = false;
    shell::Glob().settings.quantityDecimals = 0;
  }

  // The width equals the nbCod set in SetUp.
  static std::string Code(const std::string& digits) { return rt::PadL(digits, 12); }

  uint32_t AddItem(const std::string& code, const std::string& kind, const Totals& t, double minimum = 0,
                   const std::string& descr = "") {
    items::ITEMS it;
    EXPECT_TRUE(it.Append());
    it.CODICE(code);
    it.TIPO(kind);
    it.DESCRIZ(descr.empty() ? "ARTICOLO " + rt::AllTrim(code) : descr);
    it.GIACENZA(t.giacenza);
    it.VALORE(t.valore);
    // A valorM given wins; otherwise 10 in stock worth 50 gives 5, and no stock gives 0 without
    // dividing.
    it.VALOR_M(t.valorM != 0 ? t.valorM : (t.giacenza != 0 ? t.valore / t.giacenza : 0));
    it.QTA_ORD(t.qtaOrd);
    it.QTA_PRE(t.qtaPre);
    it.GIACENZA_M(minimum);
    EXPECT_TRUE(it.Commit());
    // Released so that the code under test can lock the item itself.
    it.Unlock();
    return it.RecNo();
  }

  Totals TotalsOf(const std::string& code) {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    // The key is padded to 20, as MODQP seeks it. A missing item fails the test, but the function
    // still runs on to its return.
    EXPECT_TRUE(it.Seek(db::Value(rt::PadR(code, 20)))) << code;
    return {rt::Round(it.GIACENZA(), 3), rt::Round(it.VALORE(), 2), rt::Round(it.QTA_ORD(), 3),
            rt::Round(it.QTA_PRE(), 3), rt::Round(it.VALOR_M(), 3)};
  }

  // Adds rows without clearing earlier ones. A failed assertion leaves only this helper, not the
  // calling test.
  void SetSiteRows(const std::string& code, const SiteRows& rows) {
    warehouse::QTASEDE t;
    for (const auto& [site, qty] : rows) {
      ASSERT_TRUE(t.Append());
      t.CODICE(code);
      t.SEDE(site);
      t.QTA(qty);
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
  }

  SiteRows SiteRowsOf(const std::string& code) {
    warehouse::QTASEDE t({}, true, true);
    SiteRows out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Rows sharing a site are summed, so 3 and 2 read back as 5. Only trailing blanks are
      // ignored, so a code needs its leading ones; a row of quantity 0 still gives an entry.
      if (rt::RTrim(t.CODICE()) == rt::RTrim(code)) out[rt::RTrim(t.SEDE())] += rt::Round(t.QTA(), 3);
    }
    return out;
  }
};

}  // namespace documents::testsupport

#endif  // ZUBO_DOCUMENTS_LINES_LINES_TEST_SUPPORT_H_
