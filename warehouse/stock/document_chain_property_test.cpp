// The chain property over the documents' own steps (the fixture and its
// steps are in document_chain_test_support.h).
//
// ZUBO_CHAIN_DEBUG adds the per-site rows after each step to the report.
// ZUBO_CHAIN_SEQUENCES sets the number of sequences (200; more seeds),
// ZUBO_CHAIN_SEED the first seed (1); a divergence prints its seed, which
// ZUBO_CHAIN_SEQUENCES=1 ZUBO_CHAIN_SEED=<seed> runs again alone.
#include <gtest/gtest.h>

#include "warehouse/stock/document_chain_test_support.h"

namespace warehouse {
namespace {

using testsupport::FirstSeed;
using testsupport::SequenceCount;

// The sequences are shared out over shards, each a test of its own, so
// that every test stays within its time on a small machine.
constexpr int kShards = 8;

class DocumentChainShardTest : public testsupport::DocumentChainTest, public ::testing::WithParamInterface<int> {};

TEST_P(DocumentChainShardTest, StockOrdersAndStatisticsFollowTheLinesThroughChains) {
  const int shard = GetParam();
  const int total = SequenceCount();
  const int from = total * shard / kShards;
  const int to = total * (shard + 1) / kShards;
  for (int s = from; s < to; ++s) {
    if (!RunSequence(FirstSeed() + static_cast<unsigned>(s), 40)) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentChainShardTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace warehouse
