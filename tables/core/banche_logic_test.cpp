#include "tables/core/banche_logic.h"

#include <gtest/gtest.h>

#include "platform/rt/text.h"
#include "tables/core/iban.h"
#include "data/record_write.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace banche_logic_test {

using Event = rt::RecordingSink::Event;

class BancheLogicTest : public testsupport::CodeTablesTest {
 protected:
  void SetUp() override {
    CodeTablesTest::SetUp();
    BANKT bank;
    ASSERT_EQ(data::AppendRecord(bank, [&](db::DbServer&) {
                return bank.DES("BANCA UNO") && bank.AGENZIA("FILIALE B") && bank.ABI("05428") && bank.CAB("11101");
              }),
              data::WriteResult::kWritten);
  }
  static void TypeIban(BankCard& card, std::string_view iban) {
    const std::vector<std::string> boxes = IbanBoxes(iban);
    for (size_t k = 0; k < 9; ++k) card.ibanBoxes[k] = boxes[k];
  }
  static constexpr std::string_view kIban = "IT60X0542811101000000123456";
};

TEST_F(BancheLogicTest, NewBankRefusedWhenItExists) {
  BANKT bank;
  BankCard card;
  card.abi = "05428";
  card.cab = "11101";
  card.des = "ALTRA";
  CabLeft(card, bank);
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "La Banca BANCA UNO, FILIALE B[ABI 05428 - CAB 11101] esiste già nell'elenco.");
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kRefused);
  card.abi = card.cab = "";
  card.des = "banca uno";
  card.agenzia = "filiale b";
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kRefused);  // same name and branch
  card.agenzia = "FILIALE";                                  // only the beginning of a branch
  card.pdc = "1.1";
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kWritten);
  EXPECT_EQ(bank.CountLive(), 2u);

  BankCard byAbi;
  byAbi.abi = "05428";
  AbiLeft(byAbi, bank);
  EXPECT_EQ(byAbi.des, "BANCA UNO");
}

TEST_F(BancheLogicTest, ANewBankNeedsItsNameAndDigitsInAbiAndCab) {
  BANKT bank;
  const auto card = [](std::string des, std::string abi, std::string cab) {
    BankCard c;
    c.des = std::move(des);
    c.abi = std::move(abi);
    c.cab = std::move(cab);
    return c;
  };
  EXPECT_EQ(CheckBankCard(card("", "", "")), (data::Refusal{"CDES", "Il campo \"Banca\" non può essere vuoto !"}));
  EXPECT_EQ(CheckBankCard(card("BANCA", "05A28", "")), (data::Refusal{"CABI", "Il campo \"ABI\" accetta solo cifre !"}));
  EXPECT_EQ(CheckBankCard(card("BANCA", "", "1x")), (data::Refusal{"CCAB", "Il campo \"CAB\" accetta solo cifre !"}));
  EXPECT_EQ(CheckBankCard(card("BANCA", "03069", "")), std::nullopt);
  BankCard empty;
  EXPECT_EQ(SaveBankCard(empty, bank), BankSave::kRefused);
  EXPECT_EQ(bank.CountLive(), 1u);

  // Only the firm's own banks need their ledger account: any other bank
  // (a customer's) is saved without a word, with or without the chart.
  BankCard noChart = card("BANCA DUE", "", "");
  EXPECT_EQ(SaveBankCard(noChart, bank), BankSave::kWritten);
  BankCard withChart = card("BANCA TRE", "", "");
  withChart.chartAvailable = true;
  EXPECT_EQ(SaveBankCard(withChart, bank), BankSave::kWritten);
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
}

TEST_F(BancheLogicTest, CompanyRelationshipChecksTheTypedIbanAtSave) {
  BANKT bank;
  bank.GoTop();
  BankCard card;
  card.mode = 3;
  LoadBankCard(card, bank);
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kRefused);  // no IBAN
  TypeIban(card, "IT60X0542811101000000123457");
  EXPECT_TRUE(TestIbanOnLeave(card, bank));
  TypeIban(card, "IT68E0306901600000000001234");  // another bank's ABI
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kRefused);
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Il codice IBAN non corrisponde alla Banca selezionata !");

  // Tested right, then changed without leaving the last box: the typed one counts.
  TypeIban(card, kIban);
  EXPECT_FALSE(TestIbanOnLeave(card, bank));
  EXPECT_EQ(card.cc, "000000123456");
  card.cc = "00A123";  // typed account numbers keep zeros and letters
  card.ibanBoxes[6] = "457";
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kRefused);
  card.ibanBoxes[6] = "456";
  card.chartAvailable = true;
  sink_.Clear();
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kWritten);
  // Made the firm's own bank without its ledger account: said.
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("la banca aziendale"), std::string::npos);
  bank.GoTop();
  EXPECT_EQ(rt::RTrim(bank.IBAN()), kIban);
  EXPECT_EQ(rt::RTrim(bank.CC()), "00A123");
  EXPECT_EQ(bank.BAZ(), "X");

  // Mode 1 with the same IBAN: already a company bank.
  BankCard again;
  again.mode = 1;
  LoadBankCard(again, bank);
  TypeIban(again, kIban);
  EXPECT_TRUE(TestIbanOnLeave(again, bank));
  EXPECT_EQ(SaveBankCard(again, bank), BankSave::kRefused);
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "La Banca è già inserita nelle 'aziendali' !");
}

TEST_F(BancheLogicTest, LockedElsewhereNothingWritten) {
  BANKT bank;
  BANKT theirs;
  bank.GoTop();
  theirs.GoTop();
  ASSERT_TRUE(theirs.RLock());
  BankCard card;
  card.mode = 2;
  LoadBankCard(card, bank);
  card.note = "nuova";
  EXPECT_EQ(SaveBankCard(card, bank), BankSave::kLocked);
  EXPECT_FALSE(RemoveCompanyBank(bank));
  sink_.AnswerNext(true);
  EXPECT_FALSE(DeleteBank(bank));
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 3u);
  theirs.Unlock();
  EXPECT_EQ(rt::RTrim(theirs.NOTE()), "");
  EXPECT_EQ(bank.CountLive(), 1u);
}

// Two workstations change one bank: a card that loaded it writes only what
// it changed, so that the other's note stays; where both changed the same
// field, nothing is written, the clerk is told, the card holds the stored
// value, and its next save goes through.
TEST_F(BancheLogicTest, ASaveWritesOnlyWhatTheCardChangedAndTellsOfAFieldChangedElsewhere) {
  BANKT bank, theirs;
  bank.GoTop();
  theirs.GoTop();
  BankCard card;
  card.mode = 2;
  LoadBankCard(card, bank);
  const auto store = [&theirs](const char* field, const char* value) {
    ASSERT_EQ(data::UpdateRecord(theirs, [&](db::DbServer&) { return theirs.PutText(field, value); }),
              data::WriteResult::kWritten);
  };
  store("NOTE", "CONTO ESTERO");
  card.pdc = "0601001";
  ASSERT_EQ(SaveBankCard(card, bank), BankSave::kWritten);
  BANKT disk;
  disk.GoTop();
  EXPECT_EQ(rt::RTrim(disk.NOTE()), "CONTO ESTERO");
  EXPECT_EQ(rt::RTrim(disk.PDC()), "0601001");

  BankCard again;
  again.mode = 2;
  bank.GoTop();
  LoadBankCard(again, bank);
  store("NOTE", "CHIUSO IL VENERDI");
  store("AGENZIA", "FILIALE C");
  again.note = "SOLO BONIFICI";
  again.bic = "BPMOIT22";
  EXPECT_EQ(SaveBankCard(again, bank), BankSave::kChangedElsewhere);
  const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Il campo Note ora mostra il dato salvato"), std::string::npos) << warnings[0];
  EXPECT_EQ(again.note, "CHIUSO IL VENERDI");
  EXPECT_EQ(again.agenzia, "FILIALE C");
  EXPECT_EQ(again.bic, "BPMOIT22");
  disk.GoTop();
  EXPECT_EQ(rt::RTrim(disk.NOTE()), "CHIUSO IL VENERDI");
  EXPECT_EQ(rt::RTrim(disk.BIC()), "");
  EXPECT_EQ(SaveBankCard(again, bank), BankSave::kWritten);
  disk.GoTop();
  EXPECT_EQ(rt::RTrim(disk.NOTE()), "CHIUSO IL VENERDI");
  EXPECT_EQ(rt::RTrim(disk.AGENZIA()), "FILIALE C");
  EXPECT_EQ(rt::RTrim(disk.BIC()), "BPMOIT22");
  EXPECT_EQ(rt::RTrim(disk.PDC()), "0601001");
}

TEST_F(BancheLogicTest, FilterSearchRemoveDelete) {
  BANKT bank;
  EXPECT_FALSE(FilterBanks(bank, true));
  EXPECT_TRUE(FilterBanks(bank, false));
  EXPECT_TRUE(SearchBanks(bank, "CDES", "", "BANCA U"));
  EXPECT_FALSE(SearchBanks(bank, "CDES", "", "banca"));
  EXPECT_TRUE(SearchBanks(bank, "CABI", "", "054"));
  EXPECT_TRUE(SearchBanks(bank, "CCAB", "05428", "111"));
  EXPECT_FALSE(SearchBanks(bank, "CCAB", "054", "11101"));  // a short ABI is joined as typed
  EXPECT_TRUE(SearchBanks(bank, "CCAB", "", "11101"));
  ASSERT_EQ(data::UpdateRecord(bank, [&](db::DbServer&) { return bank.BAZ("X") && bank.IBAN(kIban) && bank.CAST(1000); }),
            data::WriteResult::kWritten);
  EXPECT_TRUE(FilterBanks(bank, true));
  EXPECT_TRUE(RemoveCompanyBank(bank));
  EXPECT_FALSE(FilterBanks(bank, true));
  EXPECT_TRUE(FilterBanks(bank, false));
  EXPECT_EQ(rt::RTrim(bank.IBAN()), "");
  EXPECT_DOUBLE_EQ(bank.CAST(), 0);
  EXPECT_EQ(rt::RTrim(bank.ABI()), "05428");
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeleteBank(bank));
  EXPECT_EQ(sink_.Texts(Event::Question).back(), "Questa Banca sarà cancellata,\rconfermi?");
}

}  // namespace banche_logic_test
}  // namespace tables
