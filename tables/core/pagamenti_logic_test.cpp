#include "tables/core/pagamenti_logic.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/retry_clock.h"
#include "platform/db/write_watch.h"
#include "platform/rt/text.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "tables/core/bankt.h"
#include "data/record_write.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace pagamenti_logic_test {

using Event = rt::RecordingSink::Event;

class PagamentiLogicTest : public testsupport::CodeTablesTest {
 protected:
  PaymentTermForm NewForm(const char* kind, const char* des) {
    PaymentTermForm f;
    f.kind = kind;
    f.ownBanks = MYBANK();
    LoadPaymentTerm(f, *pag_);
    f.pagamento = des;
    return f;
  }
  void SetUp() override {
    CodeTablesTest::SetUp();
    pag_ = std::make_unique<PAGAMEN>();
  }
  std::unique_ptr<PAGAMEN> pag_;
};

TEST_F(PagamentiLogicTest, DescriptionAndInstalmentOffsetsAreChecked) {
  struct Case {
    std::vector<std::string> offsets;
    std::optional<data::Refusal> refusal;
  };
  const std::vector<Case> cases = {
      {{"30", "60", "90"}, std::nullopt},
      {{"0", " 30"}, std::nullopt},
      {{}, std::nullopt},
      {{"30", "", "90"},
       data::Refusal{"CS02", "La scadenza \"S02\" è vuota ma ne seguono altre:\rinserire le scadenze di seguito !"}},
      {{"", "30"},
       data::Refusal{"CS01", "La scadenza \"S01\" è vuota ma ne seguono altre:\rinserire le scadenze di seguito !"}},
      {{"60", "30"}, data::Refusal{"CS02", "La scadenza \"S02\" (30 gg.) deve cadere dopo la \"S01\" (60 gg.) !"}},
      {{"30", "30"}, data::Refusal{"CS02", "La scadenza \"S02\" (30 gg.) deve cadere dopo la \"S01\" (30 gg.) !"}},
      {{"3a"}, data::Refusal{"CS01", "Il campo \"S01\" accetta solo cifre !"}},
  };
  for (const Case& c : cases) {
    PaymentTermForm f = NewForm("F", "RATE");
    for (size_t i = 0; i < c.offsets.size(); ++i) f.s[i] = c.offsets[i];
    EXPECT_EQ(CheckPaymentTerm(f), c.refusal) << ::testing::PrintToString(c.offsets);
  }
  PaymentTermForm counter = NewForm("C", "CONTANTI");
  counter.s[1] = "30";  // counter-sale methods have no instalments
  EXPECT_EQ(CheckPaymentTerm(counter), std::nullopt);
  EXPECT_EQ(CheckPaymentTerm(NewForm("F", "  ")), (data::Refusal{"CPAGAMENTO", "Il campo \"Pagamento\" non può essere vuoto !"}));
  PaymentTermForm falling = NewForm("F", "RATE");
  falling.s[0] = "60";
  falling.s[1] = "30";
  EXPECT_EQ(SavePaymentTerm(*pag_, falling), TermSave::kRefused);
  pag_->GoTop();
  EXPECT_TRUE(pag_->Eof());  // nothing stored
}

TEST_F(PagamentiLogicTest, NewInvoiceTermsAreNumberedRightAligned) {
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("F", "   ")), TermSave::kRefused);
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("F", "RIMESSA DIRETTA")), TermSave::kWritten);
  EXPECT_EQ(pag_->COD_PAG(), "   1");
  EXPECT_EQ(pag_->CORR(), " ");
  EXPECT_EQ(rt::RTrim(pag_->BANK()), "NNNN");
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("C", "BANCOMAT")), TermSave::kWritten);
  EXPECT_EQ(pag_->COD_PAG(), "    ");
  EXPECT_EQ(pag_->CORR(), "X");
  PaymentTermForm f = NewForm("F", "BONIFICO 30");
  f.s[0] = " 30";
  f.s[1] = "";
  EXPECT_EQ(SavePaymentTerm(*pag_, f), TermSave::kWritten);
  EXPECT_EQ(pag_->COD_PAG(), "   2");
  EXPECT_EQ(pag_->S(1), "30 ");  // stored left-aligned

  // The beginning of a description of the same kind is taken; the other kind is not.
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("F", "BONIFICO")), TermSave::kDuplicate);
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("C", "RIMESSA DIRETTA")), TermSave::kWritten);
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("F", "BONIFICO 30 60")), TermSave::kWritten);
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Il campo \"Pagamento\" non può essere vuoto !",
                                                                 "Incasso o pagamento già inserito !"}));
}

TEST_F(PagamentiLogicTest, TwoWorkstationsNumberOneAtATime) {
  ASSERT_EQ(SavePaymentTerm(*pag_, NewForm("F", "UNO")), TermSave::kWritten);
  // The other workstation is numbering: it holds the highest term and has
  // appended its own, not yet written.
  PAGAMEN theirs;
  theirs.GoTop();
  ASSERT_TRUE(theirs.RLock(theirs.RecNo()));
  ASSERT_TRUE(theirs.Append());
  ASSERT_TRUE(theirs.COD_PAG("   2") && theirs.PAGAMENTO("ALTRO"));
  const uint32_t before = pag_->LastRec();
  EXPECT_EQ(SavePaymentTerm(*pag_, NewForm("F", "DUE")), TermSave::kLocked);
  EXPECT_EQ(pag_->LastRec(), before);  // no blank record left behind
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "La forma di pagamento è utilizzata da un altro operatore !\rRiprovare più tardi.");
  ASSERT_TRUE(theirs.Commit());
  theirs.Unlock();
  ASSERT_EQ(SavePaymentTerm(*pag_, NewForm("F", "DUE")), TermSave::kWritten);
  EXPECT_EQ(pag_->COD_PAG(), "   3");
}

// Two workstations that add invoice terms at the same moment on a table
// without any: the first code is drawn under a lock like every later one, so
// no code is taken twice. Each round starts both processes together on an
// empty table.
TEST_F(PagamentiLogicTest, TwoProcessesOnAnEmptyTableNeverDrawTheSameCode) {
  constexpr int kRounds = 20;
  constexpr int kProcesses = 2;
  constexpr int kTermsEach = 3;
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    pag_.reset();
    for (const std::string& folder : {folders_.data, folders_.year}) {
      for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (rt::Lower(file.path().stem().string()) == "pagamen") std::filesystem::remove(file.path());
      }
    }
    data::testsupport::MakeTables(folders_, {"PAGAMEN"});
    // Each child opens its table before the release, so the saves start together.
    std::optional<PAGAMEN> mine;
    const auto open = [&](int) {
      data::SetRetryClock(&quickPauses);  // really wait for the other process
      mine.emplace();
      return mine->IsOpen();
    };
    const auto save = [&](int p) {
      for (int i = 0; i < kTermsEach; ++i) {
        PaymentTermForm f;
        LoadPaymentTerm(f, *mine);
        f.pagamento = "RATA " + std::to_string(p) + "-" + std::to_string(i);
        const TermSave saved = SavePaymentTerm(*mine, f);
        if (saved != TermSave::kWritten) return 10 + static_cast<int>(saved);
      }
      return 0;
    };
    ASSERT_EQ(testing_support::RunTogether(kProcesses, save, open), std::vector<int>(kProcesses, 0))
        << "10 + the TermSave of a refused save";
    PAGAMEN table;
    std::set<std::string> codes;
    int terms = 0;
    for (table.GoTop(); !table.Eof(); table.Skip(1)) {
      ++terms;
      codes.insert(table.COD_PAG());
    }
    EXPECT_EQ(terms, kProcesses * kTermsEach);
    std::set<std::string> expected;
    for (int n = 1; n <= kProcesses * kTermsEach; ++n) expected.insert(rt::PadL(std::to_string(n), 4));
    EXPECT_EQ(codes, expected);
  }
}

// The disk fills as the file lock of a new invoice term ends (its index
// changes, held until then, cannot be written): the save is told failed,
// not done. The term's record went in with its commit; once the disk works
// again it is found by its description (the index repaired first).
TEST_F(PagamentiLogicTest, AFileLockThatCannotWriteWhatItHeldIsAFailedSave) {
  const std::vector<int> ends = testing_support::RunTogether(1, [&](int) {
    // Every write after the term's record fails.
    db::SetWrittenWatcher([](const std::string&, uint32_t) { testing_support::FailWritesFrom(1, ENOSPC); });
    const TermSave saved = SavePaymentTerm(*pag_, NewForm("F", "RATE"));
    db::SetWrittenWatcher({});
    testing_support::StopFailingWrites();
    if (saved != TermSave::kFailed) return 2;
    if (sink_.Texts(Event::Error) != std::vector<std::string>{"Impossibile salvare la forma di pagamento !"}) return 3;
    PAGAMEN after;
    if (!after.SetOrder("Pagamento")) return 4;
    int found = 0;
    for (after.GoTop(); !after.Eof(); after.Skip(1)) found += rt::RTrim(after.PAGAMENTO()) == "RATE" ? 1 : 0;
    return found == 1 && after.CheckIndexes().ok() ? 0 : 5;
  });
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(PagamentiLogicTest, BankChoiceByPositionAndExpenses) {
  BANKT bank;
  for (const char* agency : {"A", "B"}) {
    ASSERT_EQ(data::AppendRecord(bank, [&](db::DbServer&) {
                // Two foreign IBANs whose characters 16-27 are blank: only the position tells them apart.
                return bank.DES("BANCA") && bank.AGENZIA(agency) && bank.BAZ("X") &&
                       bank.IBAN(std::string("DE8937040044053201300") + (agency[0] == 'A' ? "0" : "1"));
              }),
              data::WriteResult::kWritten);
  }
  // The items' look-up stands in for the items room, which the program installs.
  std::vector<std::string> keys;
  SetChargeItemLookup([&keys](std::string_view key) {
    keys.emplace_back(key);
    return HeldExpense{"SP1", "SPESE INCASSO", 2.5};
  });

  PaymentTermForm f = NewForm("F", "RIBA 30");
  ASSERT_EQ(BankChoices(f.ownBanks).size(), 4u);
  EXPECT_EQ(BankChoices(f.ownBanks)[3], "2013001 - BANCA Ag. B");
  f.bankLine = 3;
  f.ChooseExpense("SPESE INCASSO");
  SetChargeItemLookup(nullptr);
  EXPECT_EQ(keys, std::vector<std::string>{"PSPESE INCASSO"});
  EXPECT_DOUBLE_EQ(f.expense.amount, 2.5);
  ASSERT_EQ(SavePaymentTerm(*pag_, f), TermSave::kWritten);
  EXPECT_EQ(rt::RTrim(pag_->BANK()), "DE89370400440532013001");
  EXPECT_EQ(rt::RTrim(pag_->CODSPE()), "SP1");
  EXPECT_DOUBLE_EQ(pag_->EUSPE(), 2.5);

  PaymentTermForm edit;
  edit.mode = "M";
  edit.ownBanks = f.ownBanks;
  LoadPaymentTerm(edit, *pag_);
  EXPECT_EQ(edit.bankLine, 3);
  edit.TickRiba(true);
  edit.ChooseExpense(std::string(kNessuna));
  ASSERT_EQ(SavePaymentTerm(*pag_, edit), TermSave::kWritten);
  EXPECT_EQ(rt::RTrim(pag_->BANK()), "AAAA");
  EXPECT_EQ(rt::RTrim(pag_->SPESE()), "");
  EXPECT_EQ(pag_->COD_PAG(), "   1");
}

// Two workstations edit one invoice term, the other in its own process
// through its own form, records read back from disk. What each changed in
// its own fields stays; the same field changed both ways is told, shown as
// stored, not written, and the next save goes through; a term deleted
// meanwhile is told and not written back to life.
TEST_F(PagamentiLogicTest, ASaveWritesOnlyWhatTheDialogChangedAndNeverIntoADeletedTerm) {
  PaymentTermForm made = NewForm("F", "RATE 30 60");
  made.s[0] = "30";
  made.s[1] = "60";
  ASSERT_EQ(SavePaymentTerm(*pag_, made), TermSave::kWritten);
  const uint32_t recno = pag_->RecNo();
  const auto loaded = [this, recno] {
    PaymentTermForm f;
    f.mode = "M";
    f.ownBanks = MYBANK();
    pag_->GoTo(recno);
    LoadPaymentTerm(f, *pag_);
    return f;
  };
  const auto elsewhere = [](const std::function<bool(PAGAMEN&)>& work) {
    return testing_support::RunTogether(1, [&](int) {
             PAGAMEN theirs;
             theirs.GoTop();
             return work(theirs) ? 0 : 1;
           }) == std::vector<int>{0};
  };
  const auto theirSave = [](std::function<void(PaymentTermForm&)> change) {
    return [change](PAGAMEN& theirs) {
      PaymentTermForm f;
      f.mode = "M";
      f.ownBanks = MYBANK();
      LoadPaymentTerm(f, theirs);
      change(f);
      return SavePaymentTerm(theirs, f) == TermSave::kWritten;
    };
  };
  const auto disk = [recno] {
    PAGAMEN t;
    t.GoTo(recno);
    return std::tuple{rt::RTrim(t.S(1)), rt::RTrim(t.S(2)), t.FM(), t.RIBA(), t.Deleted()};
  };

  PaymentTermForm mine = loaded();
  ASSERT_TRUE(elsewhere(theirSave([](PaymentTermForm& f) { f.s[1] = "90"; })));
  mine.fm = true;
  EXPECT_EQ(SavePaymentTerm(*pag_, mine), TermSave::kWritten);
  EXPECT_EQ(disk(), std::tuple(std::string("30"), std::string("90"), true, false, false));

  mine = loaded();
  ASSERT_TRUE(elsewhere(theirSave([](PaymentTermForm& f) { f.s[0] = "20"; })));
  mine.s[0] = "40";
  mine.TickRiba(true);
  EXPECT_EQ(SavePaymentTerm(*pag_, mine), TermSave::kChangedElsewhere);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Il campo S01 ora mostra il dato salvato"), std::string::npos)
      << sink_.Texts(Event::Warning)[0];
  EXPECT_EQ(disk(), std::tuple(std::string("20"), std::string("90"), true, false, false));
  RebaseOnStored(mine, *pag_);
  EXPECT_EQ(rt::RTrim(mine.s[0]), "20");
  EXPECT_TRUE(mine.riba);  // changed here only: kept
  EXPECT_EQ(mine.bankLine, 1);
  EXPECT_EQ(SavePaymentTerm(*pag_, mine), TermSave::kWritten);
  EXPECT_EQ(disk(), std::tuple(std::string("20"), std::string("90"), true, true, false));
  EXPECT_EQ(rt::RTrim(pag_->BANK()), "AAAA");

  mine = loaded();
  ASSERT_TRUE(elsewhere([](PAGAMEN& theirs) { return data::DeleteRecord(theirs) == data::WriteResult::kWritten; }));
  mine.s[0] = "10";
  sink_.Clear();
  EXPECT_EQ(SavePaymentTerm(*pag_, mine), TermSave::kFailed);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La forma di pagamento è stata cancellata da un altro operatore:\rnon è stata salvata."});
  EXPECT_EQ(disk(), std::tuple(std::string("20"), std::string("90"), true, true, true));
}

TEST_F(PagamentiLogicTest, KindsAndLockedDelete) {
  ASSERT_EQ(SavePaymentTerm(*pag_, NewForm("C", "CONTANTI")), TermSave::kWritten);
  EXPECT_FALSE(ShowKind(*pag_, "F"));
  EXPECT_TRUE(ShowKind(*pag_, "C"));
  PAGAMEN theirs;
  theirs.GoTop();
  ASSERT_TRUE(theirs.RLock());
  PaymentTermForm edit;
  edit.mode = "M";
  edit.kind = "C";
  LoadPaymentTerm(edit, *pag_);
  edit.comm = 1.5;
  EXPECT_EQ(SavePaymentTerm(*pag_, edit), TermSave::kLocked);
  sink_.AnswerNext(true);
  EXPECT_FALSE(DeletePaymentTerm(*pag_));
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 2u);
  theirs.Unlock();
  EXPECT_EQ(SavePaymentTerm(*pag_, edit), TermSave::kWritten);
  EXPECT_DOUBLE_EQ(pag_->COMM(), 1.5);
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeletePaymentTerm(*pag_));
  EXPECT_FALSE(ShowKind(*pag_, "C"));
}

}  // namespace pagamenti_logic_test
}  // namespace tables
