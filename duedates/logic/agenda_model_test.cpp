#include "duedates/logic/agenda_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "duedates/logic/logic_test_support.h"

namespace duedates {
namespace {

using testsupport::D;

class AgendaModelTest : public testsupport::LogicTest {
 protected:
  // The defaults leave a plain entry: no time, no action, no items reference and a zero amount.
  // The setters are chained with &&, so the first that fails makes the whole fill report false.
  uint32_t Entry(std::string_view ok, const char* cat, const rt::Date& date, const char* time = "",
                 const char* action = "", double amount = 0, bool payable = false, const char* rifact = "") {
    return AddDue([&](TODO& t) {
      return t.OK(ok) && t.CAT(cat) && t.DATA(date) && t.ORA(time) && t.AZIONE(action) && t.IMPORTO(amount) &&
             t.PAGA(payable) && t.RIFACT(rifact);
    });
  }
  // Flattens each node to "key<parent", so one comparison checks order, keys and parentage; the
  // root ends in a bare "<" because its parent is empty. Captions are not compared.
  static std::vector<std::string> Keys(const std::vector<AgendaNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.key + "<" + n.parent);
    return out;
  }
  static std::vector<uint32_t> Recnos(const std::vector<AgendaRow>& rows) {
    std::vector<uint32_t> out;
    for (const auto& r : rows) out.push_back(r.recno);
    return out;
  }
};

TEST_F(AgendaModelTest, AnEmptyTableHasOnlyTheRoot) {
  TODO todo;
  EXPECT_EQ(Keys(BuildTree(todo)), std::vector<std::string>{"TODO_ROOT<"});
  EXPECT_TRUE(BuildRows(todo, kRootNode, false).empty());
}

TEST_F(AgendaModelTest, TreeHasStatesThenTheirCategoriesInOrder) {
  Entry(kSettled, "Tasse", D(2024, 1, 1));
  Entry(kOpen, "Ri.Ba.", D(2024, 1, 1));
  Entry(kOpen, "", D(2024, 1, 2));
  Entry(kOpen, "Ri", D(2024, 1, 3));
  Entry(kOpen, "Ri.Ba.", D(2024, 1, 4));
  TODO todo;
  // The settled entry was written first, yet its state comes last, so the order does not follow
  // the records. The two "Ri.Ba." entries share one node, and the entry without category adds
  // none.
  EXPECT_EQ(Keys(BuildTree(todo)), (std::vector<std::string>{"TODO_ROOT<", "TODO_APERTE<TODO_ROOT", "ARi<TODO_APERTE",
                                                             "ARi.Ba.<TODO_APERTE", "TODO_EVASE<TODO_ROOT",
                                                             "XTasse<TODO_EVASE"}));
}

TEST_F(AgendaModelTest, EachNodeListsItsOwnEntriesByDateOrByText) {
  const uint32_t a = Entry(kOpen, "Ri", D(2024, 2, 1), "10:00", "Banca");
  const uint32_t b = Entry(kOpen, "Ri.Ba.", D(2024, 1, 15), "", "Zeta");
  const uint32_t c = Entry(kOpen, "Ri.Ba.", D(2024, 1, 15), "", "Alfa");
  const uint32_t d = Entry(kSettled, "Ri", D(2024, 1, 1), "", "Chiusa");
  const uint32_t e = Entry(kOpen, "", D(2024, 2, 1), "09:00", "Mattina");
  TODO todo;
  // By date d comes first; b and c tie on 15 January with no time and keep record order; on 1
  // February e at 09:00 precedes a at 10:00, although a was written earlier.
  EXPECT_EQ(Recnos(BuildRows(todo, kRootNode, false)), (std::vector<uint32_t>{d, b, c, e, a}));
  EXPECT_EQ(Recnos(BuildRows(todo, kOpenNode, false)), (std::vector<uint32_t>{b, c, e, a}));
  EXPECT_EQ(Recnos(BuildRows(todo, kSettledNode, false)), std::vector<uint32_t>{d});
  // "Ri" is also the start of "Ri.Ba.", so a scope on the bare prefix would wrongly bring in b and
  // c.
  EXPECT_EQ(Recnos(BuildRows(todo, "ARi", false)), std::vector<uint32_t>{a});
  EXPECT_EQ(Recnos(BuildRows(todo, "ARi.Ba.", false)), (std::vector<uint32_t>{b, c}));
  EXPECT_EQ(Recnos(BuildRows(todo, "ARi.Ba.", true)), (std::vector<uint32_t>{c, b}));
  EXPECT_EQ(Recnos(BuildRows(todo, kOpenNode, true)), (std::vector<uint32_t>{c, a, e, b}));
}

TEST_F(AgendaModelTest, RowsShowTextAmountAndTheFirstIconThatHolds) {
  Entry(kSettled, "", D(2024, 1, 1), "", "Chiusa", 10, false, "24         1");
  Entry(kOpen, "", D(2024, 1, 2), "", "Voci", 10, true, "24         2");
  Entry(kOpen, "", D(2024, 1, 3), "", "Paga", 1234.5, true);
  Entry(kOpen, "", D(2024, 1, 4), "", "Incassa", 10, false);
  Entry(kOpen, "", D(2024, 1, 5), "", "Zero", 0, false);
  // With no action, the text is built from subject, trimmed number and document date, as the last
  // expectation shows.
  AddDue([](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 1, 6)) && t.SOGGETTO("X") && t.NDOC("             12") &&
           t.DATADOC(D(2015, 1, 5));
  });
  TODO todo;
  const auto rows = BuildRows(todo, kRootNode, false);
  ASSERT_EQ(rows.size(), 6u);
  // The entries overlap on purpose to fix the precedence: the first is settled but also has an
  // amount and a reference, and the second has a reference and is payable. The last two have no
  // amount above zero, so they stay blank.
  const RowIcon icons[] = {RowIcon::kSettled, RowIcon::kItems, RowIcon::kPayable,
                           RowIcon::kReceivable, RowIcon::kBlank, RowIcon::kBlank};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].icon, icons[i]) << i;
  EXPECT_EQ(rows[2].amount, "1.234,50");
  EXPECT_EQ(rows[4].amount, "");
  EXPECT_EQ(rows[5].text, "X 12 del 05/01/15");
}

// A receipt the bank's return settled while its payment could not be written
// yet (its invoice held elsewhere) says so until the flow writes it.
TEST_F(AgendaModelTest, AReceiptWhoseBankPaymentIsStillToBeRecordedSaysSo) {
  const uint32_t waiting = AddDue([](TODO& t) {
    return t.OK(kSettled) && t.DATA(D(2024, 12, 31)) && t.SOGGETTO("X") && t.NDOC("              4") &&
           t.DATADOC(D(2024, 11, 20)) && t.IMPORTO(163.94) && t.NFLUE("2500002") &&
           t.KeepBankCollection(163.94, kBankPaymentToRecord);
  });
  // Same flow number as the waiting receipt, so the extra words can come only from what
  // KeepBankCollection stored, not from NFLUE.
  const uint32_t recorded = AddDue([](TODO& t) {
    return t.OK(kSettled) && t.DATA(D(2025, 1, 31)) && t.SOGGETTO("X") && t.NDOC("              4") &&
           t.DATADOC(D(2024, 11, 20)) && t.IMPORTO(163.94) && t.NFLUE("2500002") &&
           t.KeepBankCollection(0, "        12");
  });
  TODO todo;
  std::map<uint32_t, std::string> texts;
  for (const AgendaRow& row : BuildRows(todo, kRootNode, false)) texts[row.recno] = row.text;
  EXPECT_EQ(texts, (std::map<uint32_t, std::string>{
                       {waiting, "X 4 del 20/11/24 - pagamento della banca da registrare (esito del flusso 2500002)"},
                       {recorded, "X 4 del 20/11/24"}}));
}

// An instalment its document's payments paid in part shows what it asks.
TEST_F(AgendaModelTest, AnInstalmentPaidInPartShowsWhatItAsks) {
  const uint32_t recno = Entry(kOpen, "Ri.Ba.", D(2024, 3, 31), "", "", 105);
  {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    // 105 asked less 95 already paid leaves the 10,00 expected below.
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.KeepPartPaid(95); }), data::WriteResult::kWritten);
  }
  TODO todo;
  const auto rows = BuildRows(todo, kRootNode, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].amount, "10,00");
}

// A settled instalment of 163,94 shows its whole amount when it was paid
// whole, whatever the parts; closed by the clerk for less than it asked, it
// shows what it showed before: what it asked.
TEST_F(AgendaModelTest, ASettledInstalmentShowsItsWholeAmountWhenPaidWhole) {
  struct Case {
    const char* what;
    std::string_view ok;
    double own, part;  // IMPPAG, IMPACC
    const char* shown;
  };
  // Open, the row shows 163,94 - 100 = 63,94. Settled, 63,94 + 100 covers the whole, so 163,94
  // shows, as it does when no own payment is kept. Closed with 30 after a part of 100, only 130
  // was paid, so the row falls back to what was asked: 163,94 - 100 = 63,94.
  const Case cases[] = {
      {"open, paid in part", kOpen, 100, 100, "63,94"},
      {"settled in one go", kSettled, 163.94, 0, "163,94"},
      {"settled in two parts", kSettled, 63.94, 100, "163,94"},
      {"settled by the payments as a whole", kSettled, 0, 0, "163,94"},
      {"collected by the bank for the rest", kSettled, 0, 100, "163,94"},
      {"closed for less", kSettled, 100, 0, "163,94"},
      {"closed for less after a part", kSettled, 30, 100, "63,94"},
  };
  for (const Case& c : cases) {
    const uint32_t recno = AddDue([&](TODO& t) {
      return t.OK(c.ok) && t.DATA(D(2024, 12, 31)) && t.IMPORTO(163.94) && t.KeepOwnPayment(c.own) &&
             t.KeepPartPaid(c.part);
    });
    TODO todo;
    const auto rows = BuildRows(todo, kRootNode, false);
    // Entries of earlier cases stay in the table with the same date, so the row is found by record
    // number, not position.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const AgendaRow& r) { return r.recno == recno; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->amount, c.shown) << c.what;
  }
}

TEST_F(AgendaModelTest, ADateSeekLandsOnThatDateOrTheNextOne) {
  Entry(kOpen, "Tasse", D(2024, 1, 10));
  Entry(kOpen, "Tasse", D(2024, 1, 20));
  Entry(kOpen, "Tasse", D(2024, 1, 20), "08:00");
  Entry(kOpen, "", D(2024, 1, 25));
  TODO todo;
  for (const std::string& node : {std::string(kRootNode), std::string(kOpenNode), std::string("ATasse")}) {
    SCOPED_TRACE(node);
    const auto rows = BuildRows(todo, node, false);
    SetNodeOrder(todo, node, false);
    EXPECT_EQ(SeekDateRow(todo, node, D(2024, 1, 10), rows), 0u);
    // No entry falls on the 15th, so the seek moves on to the 20th and lands on its first row, the
    // one without a time, ahead of 08:00.
    EXPECT_EQ(SeekDateRow(todo, node, D(2024, 1, 15), rows), 1u);
    EXPECT_EQ(SeekDateRow(todo, node, D(2024, 1, 26), rows), std::nullopt);
  }
  // The entry of 25 January has no category: a seek that left the node's scope would find it
  // instead of running past the end.
  const auto rows = BuildRows(todo, "ATasse", false);
  EXPECT_EQ(SeekDateRow(todo, "ATasse", D(2024, 1, 21), rows), std::nullopt);
}

TEST_F(AgendaModelTest, ACategoryNodeForTheCurrentEntry) {
  const uint32_t r = Entry(kSettled, "Tasse   ", D(2024, 1, 1));
  const uint32_t n = Entry(kOpen, "", D(2024, 1, 1));
  TODO todo;
  // CategoryNodeOf reads the current record, so the table must be positioned first.
  todo.GoTo(r);
  const auto node = CategoryNodeOf(todo);
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->key, "XTasse");
  EXPECT_EQ(node->caption, "Tasse");
  EXPECT_EQ(node->parent, "TODO_EVASE");
  todo.GoTo(n);
  EXPECT_FALSE(CategoryNodeOf(todo).has_value());
}

}  // namespace
}  // namespace duedates
