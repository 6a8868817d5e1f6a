// Test helpers of the bill of materials: a working year with the items, the
// trees, the flat lists and the resource tables; items made in one call;
// nodes added, changed and read back through the node editor.
#ifndef ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_
#define ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "items/core/items.h"
#include "pdf/test_images.h"
#include "platform/db/storage_test_util.h"
#include "pdf/test_support.h"
#include "plant/commesse.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/dist.h"
#include "plant/dist_v.h"
#include "production/core/bom_nodes.h"
#include "production/core/composition.h"
#include "production/core/job_figures.h"
#include "production/core/node_id.h"
#include "records/allegati.h"
#include "records/documents_test_support.h"
#include "registry/registry_report.h"

namespace production::testsupport {

// Every live and deleted record of a table, as another program reads it.
inline std::string Dump(const testing_support::TempDir& dir, const std::string& path) {
  const auto read = storage_test::RunPython(dir, R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', ignore_missing_memofile=True)
for r in t:
    print(sorted((k, str(v)) for k, v in r.items()))
for r in t.deleted:
    print('deleted', sorted((k, str(v)) for k, v in r.items()))
)PY", path);
  EXPECT_EQ(read.exitCode, 0) << read.output;
  return read.output;
}


// The stored job order `job` makes `qta` of `product`: its composition row
// 1 `voce`, and the product's bill copied under it.
inline ::testing::AssertionResult MakeInJob(const std::string& job, const std::string& voce, double qta,
                                            const std::string& product) {
  plant::COMMVO rows;
  uint32_t row = 0;
  CompositionRow r;
  r.comp = "1";
  r.voce = voce;
  r.un = "PZ";
  r.qta = qta;
  if (!SaveCompositionRow(rows, job, row, r)) return ::testing::AssertionFailure() << "composition row not saved";
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  if (!it.Seek(db::Value(rt::PadR(product, 20)))) return ::testing::AssertionFailure() << "no item " << product;
  plant::COMMPA_V nodes;
  const NodeChange c = AddNode(nodes, {job, voce, NodeId(1)}, it);
  if (!c.changed) return ::testing::AssertionFailure() << c.message;
  return ::testing::AssertionSuccess();
}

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

  // A job order `job` making 5 of `product` (its composition row `voce`):
  // the standard total of its plan.
  double PlannedForFive(const std::string& job, const char* voce, const char* product) {
    plant::COMMESSE jobs;
    EXPECT_TRUE(jobs.Append() && jobs.NPROT(job) && jobs.Commit());
    jobs.Unlock();
    EXPECT_TRUE(MakeInJob(job, voce, 5, product));
    return SummaryTotalsOf(job).standard;
  }

  // A file `name` made in the test folder and attached under `key`.
  void Attach(const std::string& key, const std::string& name, const std::string& comment) {
    const std::string file = root_.file(name);
    { std::ofstream(file) << "%PDF"; }
    documents::GESALLE(key, "", [&](const documents::DocFileRequest&) {
      documents::DocFileResult r;
      r.saved = true;
      const std::optional<documents::StoredName> stored = documents::AttachmentName('D', file);
      if (stored) {
        r.path = stored->path;
        r.file = stored->file;
      }
      r.comment = comment;
      return r;
    });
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

// Product P: sub-assembly S1 (2 per P) holding M1 (3), M2 (0.5) and step L1;
// material M3 (4); sub-assembly S2 (1) holding M4 (2) and the time-based
// step L2 (one hour of 2 standard hours); step L3 right under P. Ids follow
// that order: S1 1, M1 2, M2 3, L1 4, M3 5, S2 6, M4 7, L2 8, L3 9.
class SampleTest : public BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    tree_ = std::make_unique<plant::DIST_V>();
    Item("P", "B");
    Item("S1", "C");
    Item("S2", "C");
    Item("M1", "I", 20, 2, 2.5);
    Item("M2", "I", 5, 0, 4);
    Item("M3", "I", 10, 1, 1.2);
    Item("M4", "I", 9, 3, 3);
    Item("L1", "P", 0, 0, 10, false, 1.5, "        0:30");
    Item("L2", "P", 0, 0, 20, true, 2);
    Item("L3", "P", 0, 0, 5, false, 1);
    const std::pair<long, const char*> tree[] = {{0, "S1"}, {1, "M1"}, {1, "M2"}, {1, "L1"}, {0, "M3"},
                                                 {0, "S2"}, {6, "M4"}, {6, "L2"}, {0, "L3"}};
    for (const auto& [parent, code] : tree) {
      const NodeChange c = Add(*tree_, "P", parent, code);
      ASSERT_TRUE(c.changed) << code << " " << c.message;
    }
    const std::pair<long, double> quantities[] = {{1, 2}, {2, 3}, {3, 0.5}, {5, 4}, {7, 2}};
    for (const auto& [id, qty] : quantities) {
      const NodeChange c = SetNodeQuantity(*tree_, "P", NodeId(id), qty);
      ASSERT_TRUE(c.changed) << id << " " << c.message;
    }
  }

  // The reports' fonts, a logo, a dealer line, a fixed date and the
  // program folder of the test.
  registry::ReportEnv Env() {
    registry::ReportEnv env;
    env.fontFolder = pdf_test::InstallFolder();
    env.programFolder = root_.file("prog/");
    env.logo = env.programFolder + "kvx.jdz";
    EXPECT_TRUE(testing_support::WriteFileBytes(env.logo, pdf_test::MakeJpeg(3)));
    env.dealerFooter = "Rivenditore";
    env.today = rt::Date::FromYmd(2024, 3, 20);
    return env;
  }

  std::unique_ptr<plant::DIST_V> tree_;
};

}  // namespace production::testsupport

#endif  // ZUBO_PRODUCTION_CORE_BOM_TEST_SUPPORT_H_
