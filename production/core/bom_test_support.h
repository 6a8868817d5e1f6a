// Test helpers of the bill of materials: a working year with the items, the
// trees, the flat lists and the resource tables; items made in one call;
// nodes added, changed and read back through the node editor.
#ifndef ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_
#define ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "items/core/items.h"
#include "plant/dist.h"
#include "plant/dist_v.h"
#include "production/core/bom_nodes.h"
#include "production/core/node_id.h"
#include "records/documents_test_support.h"

namespace production::testsupport {

class BomTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "DIST", "DIST_V", "COMMPA", "COMMPA_V", "MACCOP", "MACCUT", "LOCK", "DOC"});
    shell::Glob().settings.oraSt = 30;
    shell::Glob().settings.oraStM = 0.5;
    shell::Glob().settings.oraStU = 0.3333;
    shell::Glob().operatorName = "Io";
  }

  // `h`: a time-based step.
  void Item(const std::string& code, const std::string& kind, double stock = 0, double valorM = 0,
            double costoUlt = 0, bool h = false, double orest = 0, const std::string& durata = "") {
    items::ITEMS it;
    ASSERT_TRUE(it.Append());
    it.CODICE(code);
    it.TIPO(kind);
    it.DESCRIZ("DESCR " + code);
    it.UNITA("PZ");
    it.GIACENZA(stock);
    it.VALOR_M(valorM);
    it.COSTO_ULT(costoUlt);
    it.H(h);
    it.OREST(orest);
    it.DURATA(durata);
    it.OPERATORE(plant::kNoResource);
    it.MACCHINA(plant::kNoResource);
    it.UTENSILE(plant::kNoResource);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }

  // Adds the item `code` under `parent` (0: the product) of `product`.
  NodeChange Add(data::DataTable& nodes, const std::string& product, long parent, const std::string& code) {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    EXPECT_TRUE(it.Seek(db::Value(rt::PadR(code, 20)))) << code;
    return AddNode(nodes, {product, "PRODOTTO " + product, parent == 0 ? "" : NodeId(parent)}, it);
  }

  // The flat list of `product`: component -> QTA.
  std::map<std::string, double> Flat(const std::string& product) {
    plant::DIST d({}, true, true);
    std::map<std::string, double> out;
    for (d.GoTop(); !d.Eof(); d.Skip()) {
      if (rt::RTrim(d.CODICE()) == product) out[rt::RTrim(d.COMPON())] += rt::Round(d.QTA(), 3);
    }
    return out;
  }
};

}  // namespace production::testsupport

#endif  // ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_
