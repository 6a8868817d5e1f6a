// Test helpers of the row save and fulfilment: a working year with every
// table they touch, a form state for a causale, lines and headers read back.
#ifndef ZUBO_DOCUMENTS_ROWS_ROWS_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_ROWS_ROWS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/lines/giormag.h"
#include "documents/lines/lines_test_support.h"
#include "documents/rows/row_save.h"
#include "documents/store/movidoc.h"
#include "documents/store/setcasca.h"
#include "tables/core/iva.h"

namespace documents::testsupport {

// A line as the scenario tables write it.
struct Line {
  std::string chain;  // the protocols of the chain: "O:<p> D:<p> F:<p>" (only the non-empty ones)
  std::string code;
  double qta = 0;
  std::string m;
  friend bool operator==(const Line&, const Line&) = default;
};

inline void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << l.chain << " | " << l.code << " | " << l.qta << " | M=" << l.m << "}";
}

class RowsTest : public LinesTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "NPRO", "LOCK", "GIORMAG", "MOVIDOC", "QTASEDE", "DOC", "EXTRIG", "COPA", "ANAGRAFI",
              "TSCONTI", "GRUS", "IVA", "CODMERC", "CODTIP", "PAGAMEN", "BANKT", "SPED", "TODO", "OPER"});
    MakeCounters(12);
    shell::Glob().settings.nbCod = 12;
    shell::Glob().settings.giacenzaMeno = false;
    shell::Glob().settings.quantityDecimals = 0;
    tables::IVA iva;
    ASSERT_TRUE(iva.Append());
    iva.COD_IVA("22");
    iva.ALIQUOTA(22);
    ASSERT_TRUE(iva.Commit());
    iva.Unlock();
  }

  // A form on a new row of a document of `causale`, saved once with
  // protocol `protocol` (12 characters, right-aligned).
  RowSaveForm Form(const std::string& causale, const std::string& protocol, const std::string& stato = "R") {
    RowSaveForm f;
    f.ccaus = causale;
    f.cstato = stato;
    f.ncasca = SETCASCA(causale[1], causale[2]);
    f.nfase = 3;
    f.cnumprot = rt::PadL(protocol, 12);
    f.nome = "CLIENTE";
    f.arighe = &rows_;
    f.cautoit = "0";
    return f;
  }

  void SetPrice(const std::string& code, double listino1, double cost, const std::string& iva = "22") {
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(code, 20))));
    ASSERT_TRUE(it.RLock());
    it.LISTINO1(listino1);
    it.COSTO_ULT(cost);
    it.COD_IVA(iva);
    it.ALI_IVA(22);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }

  void SetVat(const std::string& code, const std::string& iva = "22") {
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(code, 20))));
    ASSERT_TRUE(it.RLock());
    it.COD_IVA(iva);
    it.ALI_IVA(22);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }

  // Every line of the year in record order, deleted ones hidden.
  std::vector<Line> Lines() {
    GIORMAG g({}, true, true);
    g.SetOrder(0);
    std::vector<Line> out;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      std::string chain;
      for (const char* f : {"OPROT", "DPROT", "FPROT", "NPROT", "APROT"}) {
        const std::string v = rt::AllTrim(g.Text(f));
        if (!v.empty()) chain += (chain.empty() ? "" : " ") + std::string(1, f[0]) + ":" + v;
      }
      out.push_back({chain, rt::AllTrim(g.CODICE()), rt::Round(g.QTA(), 3), rt::AllTrim(g.M())});
    }
    return out;
  }

  std::vector<RowEntry> rows_;
};

}  // namespace documents::testsupport

#endif  // ZUBO_DOCUMENTS_ROWS_ROWS_TEST_SUPPORT_H_
