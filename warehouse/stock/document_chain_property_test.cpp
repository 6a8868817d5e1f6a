// The chain property over the documents' own steps (the fixture and its
// steps are in document_chain_test_support.h).
//
// ZUBO_CHAIN_DEBUG adds the per-site rows after each step to the report.
// ZUBO_CHAIN_SEQUENCES sets the number of sequences (200; more seeds),
// ZUBO_CHAIN_SEED the first seed (1); a divergence prints its seed, which
// ZUBO_CHAIN_SEQUENCES=1 ZUBO_CHAIN_SEED=<seed> runs again alone.
#include <gtest/gtest.h>

#include "documents/form/conversion_note.h"
#include "platform/testing/processes.h"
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

// Chains of conversions made in one form, nothing saved between, by a
// program that then ends: every item's stock, committed quantity, sales and
// per-site rows are as the lines on disk count them, after the final save
// and after the next start's repair, which finds nothing to undo.
class OneFormChainTest : public testsupport::DocumentChainTest {};

TEST_F(OneFormChainTest, ChainsMadeInOneFormFollowTheLinesThroughTheNextStart) {
  using documents::form::ActionChoice;
  using documents::form::MoviformLogic;
  Start();
  ASSERT_EQ(Check(), "");
  const auto step = [](int code, const char* closing = "") {
    ActionChoice c = Choice(code);
    c.CDCAUSALE = closing;
    return c;
  };
  const ActionChoice ddt = step(documents::kActionToDdt);
  const ActionChoice invoice = step(documents::kActionToInvoice);
  const ActionChoice creditNote = step(documents::kActionToClosing, "NOTA DI CREDITO");
  struct Chain {
    const char* name;
    bool quote;
    bool part;  // the DDT takes one piece less of the first row
    std::vector<ActionChoice> steps;
  };
  const std::vector<Chain> chains = {
      {"order to DDT to invoice", false, false, {ddt, invoice}},
      {"order to DDT in part to invoice", false, true, {ddt, invoice}},
      {"quote to DDT to invoice", true, false, {ddt, invoice}},
      {"order to invoice to credit note", false, false, {invoice, creditNote}},
      {"order to DDT to invoice to credit note", false, false, {ddt, invoice, creditNote}},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    MoviformLogic order;
    OpenNew(order, Params("V", "O"));
    order.State().ctl.CCBNOME = testsupport::kCustomer;
    order.SALVARIGA(testsupport::Code("1"), 5, 5);
    order.SALVARIGA(testsupport::Code("2"), 3, 5);
    SaveAndLeave(order);
    const uint32_t recno = order.HeaderRecNo();
    ASSERT_NE(recno, 0u);
    if (!chain.quote) Manage(recno, "V", "O", Choice(documents::kActionConfirmOrPay), nullptr);
    ASSERT_EQ(Check(), "") << "the order";
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      bool made = true;
      Manage(recno, "V", "O", chain.steps.front(), [&](MoviformLogic& f) {
        if (chain.part) made = f.EditQuantity(f.State().ARIGHE.front().recno, 4);
        for (size_t i = 1; i < chain.steps.size() && made; ++i) {
          documents::form::DocManEnv env;
          env.dialogs = [c = chain.steps[i]](const std::string&, const documents::form::ActionRequest&) {
            return std::optional<ActionChoice>(c);
          };
          const std::string kind = f.State().CTIPODOC;
          documents::form::GESTIONE(f, env);
          made = !f.Closed() && f.State().CTIPODOC != kind;
        }
        if (!made) return;
        made = f.SaveByKey().empty() && f.Closed();
      });
      return made ? 0 : 1;
    });
    ASSERT_EQ(status, std::vector<int>{0}) << yes_.TakeBoxes();
    EXPECT_EQ(Check(), "") << "after the final save";
    const documents::form::ConversionRepair repair = documents::form::RepairPendingConversions();
    EXPECT_TRUE(repair.done.empty() && repair.failed.empty()) << ::testing::PrintToString(repair.done);
    EXPECT_EQ(Check(), "") << "after the next start";
  }
}

}  // namespace
}  // namespace warehouse
