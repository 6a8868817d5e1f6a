// The explosion of a product with its cost roll-up (PARTCOM over the whole
// tree, priced from the flat list) as the bill-of-materials prints and the
// job-order picker ask for it, on a 5-level product of 1,000 and of 10,000
// nodes. Prints the time per node at both sizes and their ratio (goal: at
// most 2.0: each node costs one scoped seek for its children and one seek
// of its flat row, never a scan).
//
// Usage: bom_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "plant/dist.h"
#include "plant/dist_v.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 5;
constexpr int kMaterials = 200;
constexpr char kProduct[] = "PRODOTTO";

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "bom_bench: %s\n", what.c_str());
  std::exit(1);
}

void MakeTable(const std::string& folder, const char* symbol, db::DbServer& t) {
  const data::TableDef* def = data::FindTable(symbol);
  const data::TableDef* entries[] = {def};
  if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
  if (!t.OpenIn(folder, def->file, false)) Die(std::string("cannot open ") + symbol);
}

void Index(db::DbServer& t, const char* symbol) {
  for (const data::TagDef& tag : data::FindTable(symbol)->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 10000})) {
      Die(std::string("cannot index ") + symbol);
    }
  }
}

// `count` nodes filled level by level, each parent with the same number of
// children, so that the tree is 5 levels deep; the leaves are materials.
void MakeProduct(const std::string& folder, int count) {
  const int branching = static_cast<int>(std::ceil(std::pow(count, 1.0 / kLevels)));
  db::DbServer nodes;
  MakeTable(folder, "DIST_V", nodes);
  const std::string code = production::RootCode(kProduct);
  for (int id = 1; id <= count; ++id) {
    const int parent = id <= branching ? 0 : (id - 1) / branching;
    const bool leaf = static_cast<long>(id) * branching + 1 > count;
    nodes.Append();
    nodes.FieldPut("CODICE", db::Value(code));
    nodes.FieldPut("COMPON", db::Value(leaf ? "M" + std::to_string(id % kMaterials) : "C" + std::to_string(id)));
    nodes.FieldPut("IDENTI", db::Value(production::NodeId(id)));
    nodes.FieldPut("PROPRI", db::Value(production::NodeId(parent)));
    nodes.FieldPut("TIPO", db::Value(std::string(leaf ? "I" : "C")));
    nodes.FieldPut("QTA", db::Value(1.0 + id % 3));
  }
  nodes.Commit();
  Index(nodes, "DIST_V");
  db::DbServer flat;
  MakeTable(folder, "DIST", flat);
  for (int m = 0; m < kMaterials; ++m) {
    flat.Append();
    flat.FieldPut("CODICE", db::Value(code));
    flat.FieldPut("COMPON", db::Value("M" + std::to_string(m)));
    flat.FieldPut("QTA", db::Value(1.0));
    flat.FieldPut("COSTO_ULT", db::Value(1.5 + m));
    flat.FieldPut("COSTO_MED", db::Value(1.25 + m));
    flat.FieldPut("TIPO", db::Value(std::string("I")));
  }
  flat.Commit();
  Index(flat, "DIST");
}

// Seconds per node of one priced explosion of the whole product.
double Measure(const std::string& root, int count) {
  const std::string year = root + std::to_string(count) + "/";
  std::filesystem::create_directories(year);
  MakeProduct(year, count);
  data::SetTableFolders({root, root, year});
  plant::DIST_V tree({}, true, true);
  plant::DIST flat({}, true, true);
  if (!tree.IsOpen() || !flat.IsOpen() || !flat.SetOrder("CODICE")) Die("cannot open the bill");
  const int runs = count <= 1000 ? 20 : 2;
  size_t rows = 0;
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    rows = production::PARTCOM(tree, &flat, kProduct, 1, 1, 1, true, production::ExplodeMode::kProduct).size();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / runs;
  if (rows != static_cast<size_t>(count) + 1) Die("the explosion missed nodes");
  return seconds / count;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/bom_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const double small = Measure(root, 1000);
  const double large = Measure(root, 10000);
  std::filesystem::remove_all(pattern);
  std::printf("%-40s %12s %12s %8s\n", "step", "1,000 nodes", "10,000", "ratio");
  std::printf("%-40s %10.2fus %10.2fus %8.2f\n", "priced explosion, per node", small * 1e6, large * 1e6,
              large / small);
  std::printf("goal: ratio at most 2.00\n");
  return 0;
}
