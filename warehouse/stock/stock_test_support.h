// Test helpers of the warehouse: a working year with the journal, the
// items, the per-site tables, the takings and the registry; documents,
// lines, sites and takings written in one call each; an item's figures and
// per-site rows read back.
#ifndef ZUBO_WAREHOUSE_STOCK_STOCK_TEST_SUPPORT_H_
#define ZUBO_WAREHOUSE_STOCK_STOCK_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/datatable.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/core/qtasede.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"
#include "warehouse/stock/qsedeap.h"

namespace warehouse::testsupport {

using SiteRows = std::map<std::string, double>;  // site (trimmed) -> quantity

// Which protocol field of a line names its document.
enum class Chain { kOrder, kMovement, kDdt, kInvoice, kCreditNote };

struct LineSpec {
  std::string code;
  std::string m = "X";
  double qta = 0;
  double costoC = 0;
  double costoS = 0;
  double costoV = 0;
  std::string tipo = "I";
  bool lu2 = false;
  double uc = 0;
  std::string noV;
};

// Gives each test a fresh working year and helpers that write records the way the program's own
// tables store them. Headers and lines are tied together by nothing but the protocol text:
// AddHeader and AddLine both pad it on the left to 12, so passing "7" to both links them. The
// helpers use ASSERT, which on failure leaves the helper but not the calling test.
class StockTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "QSEDEAP", "VCORRISP", "ANAGRAFI", "DOC",
              "EXTRIG", "COPA", "GIACM"});
    MakeCounters();
    shell::Glob().settings.nbCod = 12;
    shell::Glob().settings.giacenzaMeno = true;
  }

  // Empties the year's tables, for a table of cases run in one test.
  void ClearYear() {
    // Each table is opened unshared before it is emptied, so a test must not keep one of them open
    // across this call. ANAGRAFI isn't in the list: sites added by AddSite survive.
    for (const char* symbol : {"ITEMS", "GIORMAG", "MOVIDOC", "QTASEDE", "QSEDEAP", "VCORRISP", "GIACM"}) {
      data::DataTable t(*data::FindTable(symbol), {}, false);
      ASSERT_TRUE(t.IsOpen()) << symbol;
      ASSERT_TRUE(t.Zap()) << symbol;
    }
  }

  static rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

  void AddSite(const std::string& name) {
    data::DataTable t(*data::FindTable("ANAGRAFI"));
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.PutText("NOME", name));
    ASSERT_TRUE(t.PutText("T4", "X"));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  void AddItem(const std::string& code, const std::string& kind = "I", double giacenza = 0, double valore = 0) {
    items::ITEMS it;
    ASSERT_TRUE(it.Append());
    it.CODICE(code);
    it.TIPO(kind);
    it.DESCRIZ("ARTICOLO " + code);
    it.GIACENZA(giacenza);
    it.VALORE(valore);
    // The average is value over quantity, 26 over 2.6 giving 10; a zero quantity gets 0 instead of
    // a division by zero.
    it.VALOR_M(giacenza != 0 ? valore / giacenza : 0);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }

  // A header; `protocol` right-aligned in 12.
  void AddHeader(const std::string& protocol, const std::string& causale, const rt::Date& date,
                 const std::string& site = "", const std::string& name = "", const std::string& number = "") {
    documents::MOVIDOC h;
    ASSERT_TRUE(h.Append());
    h.NUMPROT(rt::PadL(protocol, 12));
    h.CAUSALE(causale);
    h.DATAPROT(date);
    h.DATADOC(date);
    h.TONOME(site);
    h.NOME(name);
    h.NUMDOC(rt::PadL(number, 15));
    // The size test matters: an empty causale would otherwise read as a character other than 'B'
    // and set the field as well.
    if (causale.size() > 0 && causale[0] != 'B') h.A("X");
    ASSERT_TRUE(h.Commit());
    h.Unlock();
  }

  void AddLine(const std::string& protocol, Chain chain, const LineSpec& l) {
    documents::GIORMAG g;
    ASSERT_TRUE(g.Append());
    const std::string p = rt::PadL(protocol, 12);
    // Just one protocol field is filled and the others stay blank. FillVolumes depends on that: it
    // counts kInvoice and kDdt lines, and passes over the three other kinds.
    switch (chain) {
      case Chain::kOrder: g.OPROT(p); break;
      case Chain::kMovement: g.APROT(p); break;
      case Chain::kDdt: g.DPROT(p); break;
      case Chain::kInvoice: g.FPROT(p); break;
      case Chain::kCreditNote: g.NPROT(p); break;
    }
    g.CODICE(l.code);
    g.DESCRIZ("RIGA " + l.code);
    g.M(l.m);
    g.TIPO(l.tipo);
    g.QTA(l.qta);
    g.COSTO_C(l.costoC);
    g.COSTO_S(l.costoS);
    g.COSTO_V(l.costoV);
    g.LU2(l.lu2);
    g.UC(l.uc);
    g.NO_V(l.noV);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }

  // DATA is left unset, and FillVolumes passes over a taking with no date, so a case about volumes
  // has to write the date itself.
  void AddTaking(const std::string& code, double qta, double valore, const std::string& tipo = "I") {
    data::DataTable t(*data::FindTable("VCORRISP"));
    ASSERT_TRUE(t.Append());
    t.PutText("CODICE", code);
    t.PutText("DESCRIZ", "VENDUTO " + code);
    t.PutNum("QTA", qta);
    t.PutNum("VALORE", valore);
    t.PutText("TIPO", tipo);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  // Writes to QSEDEAP, a different table from the QTASEDE that SetSiteRows fills and SiteRowsOf
  // reads.
  void AddOpeningRow(const std::string& code, const std::string& site, double qta) {
    QSEDEAP t;
    ASSERT_TRUE(t.Append());
    t.CODICE(code);
    t.SEDE(site);
    t.QTA(qta);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  // Rows are appended and those the code already has stay in place, so a second call for the same
  // code and site adds to the figure SiteRowsOf reports.
  void SetSiteRows(const std::string& code, const SiteRows& rows) {
    QTASEDE t;
    for (const auto& [site, qty] : rows) {
      ASSERT_TRUE(t.Append());
      t.CODICE(code);
      t.SEDE(site);
      t.QTA(qty);
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
  }

  // Sums the rows of each site, so two rows of one site come back as one figure, and a code
  // without rows gives an empty map. Rounding to 3 decimals lets tests compare with plain decimal
  // figures.
  SiteRows SiteRowsOf(const std::string& code) {
    QTASEDE t({}, true, true);
    SiteRows out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::RTrim(t.CODICE()) == rt::RTrim(code)) out[rt::RTrim(t.SEDE())] += rt::Round(t.QTA(), 3);
    }
    return out;
  }

  // Reads the item's record into `it` (order CODICE); false when missing.
  static bool Item(items::ITEMS& it, const std::string& code) {
    // The code is padded to the full 20 characters so that "A1" can't stop at "A10". The order
    // stays on CODICE afterwards.
    it.SetOrder("CODICE");
    return it.Seek(db::Value(rt::PadR(code, 20)));
  }
};

}  // namespace warehouse::testsupport

#endif  // ZUBO_WAREHOUSE_STOCK_STOCK_TEST_SUPPORT_H_
