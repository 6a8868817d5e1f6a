// Cost of the runtime conversions that every stored field goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace {

void BM_Round(benchmark::State& state) {
  double v = 1.005;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::Round(v, 2));
    v += 0.001;
  }
}
BENCHMARK(BM_Round);

void BM_Str(benchmark::State& state) {
  double v = 1234.565;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::Str(v, 12, 2));
    v += 0.01;
  }
}
BENCHMARK(BM_Str);

void BM_Cp1252RoundTrip(benchmark::State& state) {
  const std::string field = rt::PadR("Caffè «Torrefazione» – 5 kg € 12,50", 60);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::Cp1252ToUtf8(rt::Utf8ToCp1252(field)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(field.size()));
}
BENCHMARK(BM_Cp1252RoundTrip);

}  // namespace

BENCHMARK_MAIN();
