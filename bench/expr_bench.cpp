// Cost of the expression evaluator where it runs per record: a tag's key on
// every append and reindex step, a filter on every record a browser walks.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/db/expr.h"
#include "platform/db/expr_test_record.h"
#include "platform/db/key.h"

namespace {

db::MemRecord Record() {
  db::MemRecord rec({{"CAUSALE", 'C', 3, 0},
                     {"DATAPROT", 'D', 8, 0},
                     {"NUMDOC", 'C', 10, 0},
                     {"NOME", 'C', 30, 0},
                     {"STATO", 'C', 1, 0},
                     {"DATADOC", 'D', 8, 0},
                     {"PAGA", 'L', 1, 0},
                     {"RBOK", 'C', 1, 0}});
  rec.Set("CAUSALE", "FVC").Set("DATAPROT", rt::Date::FromYmd(2024, 3, 7)).Set("NUMDOC", "41/B");
  rec.Set("NOME", "ROSSI MARIO").Set("STATO", "R").Set("DATADOC", rt::Date::FromYmd(2024, 3, 7));
  return rec;
}

void BM_KeyEval(benchmark::State& state) {
  const db::MemRecord rec = Record();
  const db::Expr key =
      *db::Expr::Compile("CAUSALE+DTOS(DATAPROT)+Str(Val(NUMDOC),15,0)", &rec, nullptr, nullptr);
  std::string bytes;
  for (auto _ : state) {
    bytes.clear();
    db::AppendKey(key.Eval(rec), 'C', key.ResultWidth(), &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_KeyEval);

void BM_FilterEval(benchmark::State& state) {
  const db::MemRecord rec = Record();
  const db::Bindings vars = db::Bindings::Values({{"cNomeSel", std::string("ROSSI")}});
  const db::Expr filter = *db::Expr::Compile(
      "NOME=cNomeSel .and. STATO='R' .and. SubStr(CAUSALE,1,1)!='B'", &rec, &vars, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(filter.EvalLogical(rec));
}
BENCHMARK(BM_FilterEval);

void BM_DateRangeFilterEval(benchmark::State& state) {
  const db::MemRecord rec = Record();
  const db::Bindings vars =
      db::Bindings::Values({{"oDialog:dFromData", rt::Date::FromYmd(2024, 1, 1)},
                            {"oDialog:dToData", rt::Date::FromYmd(2024, 12, 31)}});
  const db::Expr filter = *db::Expr::Compile(
      "DATADOC>= oDialog:dFromData .AND. DATADOC<= oDialog:dToData", &rec, &vars, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(filter.EvalLogical(rec));
}
BENCHMARK(BM_DateRangeFilterEval);

void BM_Compile(benchmark::State& state) {
  const db::MemRecord rec = Record();
  for (auto _ : state) {
    benchmark::DoNotOptimize(db::Expr::Compile(
        "CAUSALE+DTOS(DATAPROT)+Str(Val(NUMDOC),15,0)", &rec, nullptr, nullptr));
  }
}
BENCHMARK(BM_Compile);

}  // namespace

BENCHMARK_MAIN();
