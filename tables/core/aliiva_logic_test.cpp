/*
 * Exercises the VAT code rules against table files, reading the outcome both from the returned
 * values and from the records stored. Messages are collected by sink_, which also supplies the
 * answers to confirmations. A second table object on the same file plays another workstation
 * holding a lock, and the last test uses separate processes to make adds collide. The bulk
 * replacement of one VAT code by another in items and registry, declared in another header, is
 * tested here too.
 */
#include "tables/core/aliiva_logic.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "data/progwin.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/elabiva.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "data/data_test_support.h"
#include "platform/testing/processes.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace aliiva_logic_test {

using Event = rt::RecordingSink::Event;

class AliivaLogicTest : public testsupport::CodeTablesTest {
 protected:
  // Opens a new table object for each save, so nothing carries over between calls except what was
  // stored.
  VatSave Save(const char* code, const char* des, const char* rate, const char* det = "S", const char* nature = "") {
    IVA iva;
    iva.SetOrder("COD_IVA");
    return SaveVatCode(iva, {code, des, rate, det, nature});
  }
};

TEST_F(AliivaLogicTest, NatureList) {
  ASSERT_EQ(NATIVA().size(), 21u);
  EXPECT_EQ(NATURIVA("N4  ", NATIVA()), "N4 Esente da IVA");
  // A code no line has is shown as stored: an older generic "N3" never
  // passes for the sub-nature "N3.1" it is not.
  EXPECT_EQ(NATURIVA("N3", NATIVA()), "N3");
  // Index 3 is the line of N3.1: N1, N2.1 and N2.2 come before it.
  EXPECT_EQ(NATURIVA("N3.1", NATIVA()), NATIVA()[3]);
  EXPECT_EQ(NATURIVA("N9", NATIVA()), "N9");
  EXPECT_EQ(NATURIVA("    ", NATIVA()), "");
  EXPECT_EQ(NatureCode(NATIVA()[2]), "N2.2");
  EXPECT_EQ(NATIVA()[1], "N2.1 Non soggette ad IVA ex art. da 7 a 7-\u00A0septies");
}

TEST_F(AliivaLogicTest, SavingChecksWholeCodesDescriptionsAndRates) {
  EXPECT_EQ(Save("", "IVA 22", "22"), VatSave::kEmpty);
  // Two blanks are trimmed away and count as an empty description.
  EXPECT_EQ(Save("22", "  ", "22"), VatSave::kEmpty);
  EXPECT_EQ(Save("22", "IVA 22%", "22"), VatSave::kWritten);
  EXPECT_EQ(Save("2", "IVA 2%", "2"), VatSave::kWritten);  // "22" does not take "2"
  // The description is new, so only the code can be the reason for the refusal; the next line
  // turns this round with a new code and a used description.
  EXPECT_EQ(Save(" 22", "ALTRA", "22"), VatSave::kCodeTaken);
  EXPECT_EQ(Save("23", "IVA 22%", "22"), VatSave::kDescriptionTaken);
  EXPECT_EQ(Save("24", "IVA 24", ""), VatSave::kBadRate);
  EXPECT_EQ(Save("25", "IVA 100", "100"), VatSave::kBadRate);
  EXPECT_EQ(Save("26", "IVA NEG", "-1"), VatSave::kBadRate);
  // Seven refusals give seven messages: a refusal in the first check returns before the check
  // under the lock could show a second one.
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Il campo \"Codice\" non può essere vuoto !",
                                      "Il campo \"Descrizione\" non può essere vuoto !", "Codice I.V.A. già inserito", "Descrizione I.V.A. già utilizzata per un altro codice",
                                      "Inserire un'aliquota da 0 a 99,99 !", "Inserire un'aliquota da 0 a 99,99 !",
                                      "Inserire un'aliquota da 0 a 99,99 !"}));
  IVA iva;
  EXPECT_EQ(iva.CountLive(), 2u);
}

TEST_F(AliivaLogicTest, RatesTakeTheDecimalCommaOrPoint) {
  struct Case {
    const char* typed;
    std::optional<double> rate;
  };
  // "0,004" and "99,995" show the rounding to two decimals: the first becomes 0 and is valid, the
  // second becomes 100 and is not.
  for (const Case& c : std::vector<Case>{{"7,5", 7.5}, {"7.5", 7.5}, {" 22 ", 22.0}, {"99,99", 99.99}, {"0,004", 0.0},
                                         {"99,995", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}}) {
    EXPECT_EQ(ParseRate(c.typed), c.rate) << c.typed;
  }
  const VatEntry entry{"B", "IVA 7,5", "7,5", "S", ""};
  // The temporary table lives until the end of the statement, so it is closed again before the
  // save below opens its own.
  EXPECT_EQ(CheckVatEntry(*std::make_unique<IVA>(), {"", "X", "1", "S", ""}),
            (data::Refusal{"CCOD_IVA", "Il campo \"Codice\" non può essere vuoto !"}));
  ASSERT_EQ(SaveVatCode(*std::make_unique<IVA>(), entry), VatSave::kWritten);
  IVA iva;
  iva.GoTop();
  EXPECT_DOUBLE_EQ(iva.ALIQUOTA(), 7.5);  // once stored as 75
}

TEST_F(AliivaLogicTest, WhatIsStored) {
  // "N22" is stored first but read second below, because the COD_IVA order puts "10" ahead of it.
  ASSERT_EQ(Save("N22", "NON SOGG", "0", "NO", NATIVA()[2].c_str()), VatSave::kWritten);
  // A nature is passed on purpose with a rate of 10, to show that it is not stored.
  ASSERT_EQ(Save("10", "IVA 10", "10", "N", NATIVA()[0].c_str()), VatSave::kWritten);
  IVA iva;
  iva.SetOrder("COD_IVA");
  iva.GoTop();
  // Fields come back padded to their width, here four characters.
  EXPECT_EQ(iva.COD_IVA(), "10  ");
  EXPECT_EQ(iva.DETRAIBILE(), "N");
  EXPECT_EQ(iva.NAT(), "    ");  // a rate above 0 has no nature
  iva.Skip(1);
  EXPECT_EQ(iva.DETRAIBILE(), "S");  // "NO" is not "N"
  EXPECT_EQ(iva.NAT(), "N2.2");
  EXPECT_DOUBLE_EQ(iva.ALIQUOTA(), 0);
}

TEST_F(AliivaLogicTest, MissingNatureCheck) {
  EXPECT_FALSE(TESTNATIVA());
  ASSERT_EQ(Save("N3", "NON IMPONIBILE", "0", "S", NATIVA()[3].c_str()), VatSave::kWritten);
  ASSERT_EQ(Save("22", "IVA 22%", "22"), VatSave::kWritten);
  // Code 22 has no nature either, but its rate is not zero, so the scan passes it over.
  EXPECT_FALSE(TESTNATIVA());
  ASSERT_EQ(Save("ES", "ESENTE", "0", "S", ""), VatSave::kWritten);  // allowed, but reported
  EXPECT_TRUE(TESTNATIVA());
}

// Codes of an older list carry the generic natures the exchange refuses:
// they are named at start-up and each takes one of its sub-natures.
TEST_F(AliivaLogicTest, GenericNaturesAreNamedAndTakeASubNature) {
  IVA iva;
  // Written straight to the table, as the nature list offers no generic line to choose. The "N6  "
  // of E6 shows that trailing blanks do not hide a generic nature.
  for (const auto& [code, nat] : {std::pair{"N3X", "N3"}, std::pair{"N4", "N4"}, std::pair{"E6", "N6  "}}) {
    ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                return iva.COD_IVA(code) && iva.DESCRIZ(code) && iva.ALIQUOTA(0) && iva.NAT(nat);
              }),
              data::WriteResult::kWritten);
  }
  // All three codes have some nature, and a generic one does not count as missing.
  EXPECT_FALSE(TESTNATIVA());
  // The codes come in the order they were appended; sorted by code, E6 would stand before N3X.
  EXPECT_EQ(GenericNatureCodes(), (std::vector<std::string>{"N3X", "E6"}));
  EXPECT_EQ(NatureWarning(false, {}), "");
  EXPECT_EQ(NatureWarning(true, {}), kMissingNatureWarning);
  EXPECT_TRUE(NatureWarning(true, {"N3X"}).starts_with(std::string(kMissingNatureWarning) + "\r\rGli articoli Iva N3X "));
  EXPECT_EQ(SubNatures("N6").size(), 9u);
  EXPECT_TRUE(SubNatures("N4").empty());

  iva.SetOrder("COD_IVA");
  ASSERT_TRUE(iva.Seek(db::Value(std::string("N3X"))));
  EXPECT_FALSE(SetSubNature(iva, NATIVA()[1]));  // N2.1 is not of N3
  EXPECT_TRUE(SetSubNature(iva, NATIVA()[4]));   // N3.2
  EXPECT_EQ(iva.NAT(), "N3.2");
  // N3.3 would have been a valid choice a moment ago, but the code now holds N3.2, which has no
  // sub-natures.
  EXPECT_FALSE(SetSubNature(iva, NATIVA()[5]));  // no longer generic
  EXPECT_EQ(iva.NAT(), "N3.2");
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Scegliere una sotto-natura di N3 per il codice I.V.A. N3X !",
                                      "La natura del codice I.V.A. N3X non è generica."}));
  // N3X left the list as soon as its sub-nature was written.
  EXPECT_EQ(GenericNatureCodes(), std::vector<std::string>{"E6"});
}

TEST_F(AliivaLogicTest, DeletingAskedAndLockedElsewhere) {
  ASSERT_EQ(Save("22", "IVA 22%", "22"), VatSave::kWritten);
  IVA mine;
  IVA theirs;
  // Both objects stand on the only record, so the lock taken through one is met by the deletion
  // through the other.
  mine.GoTop();
  theirs.GoTop();
  sink_.AnswerNext(false);
  EXPECT_FALSE(DeleteVatCode(mine));
  ASSERT_TRUE(theirs.RLock());
  sink_.AnswerNext(true);
  EXPECT_FALSE(DeleteVatCode(mine));
  // One warning in all: answering no to the question gives none, only the locked record does.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  theirs.Unlock();
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeleteVatCode(mine));
  EXPECT_EQ(mine.CountLive(), 0u);
}

TEST_F(AliivaLogicTest, BulkReplacementChangesOnlyTheOldCode) {
  std::unique_ptr<data::DataTable> items = data::OpenTable("ITEMS");
  std::unique_ptr<data::DataTable> registry = data::OpenTable("ANAGRAFI");
  // The name goes to DESCRIZ for an item and to NOME for a subject; the other fields stay unset,
  // so the items start with an ALI_IVA of 0.
  const auto add = [](data::DataTable& t, const char* name, const char* code) {
    ASSERT_EQ(data::AppendRecord(t, [&](db::DbServer& r) {
                return r.FieldPut(t.Def().symbol == "ITEMS" ? "DESCRIZ" : "NOME", db::Value(std::string(name))) &&
                       r.FieldPut("COD_IVA", db::Value(std::string(code)));
              }),
              data::WriteResult::kWritten);
  };
  add(*items, "VITE", "20");
  add(*items, "DADO", "22");
  // The code "2" is the beginning of the old code "20" and must survive, which shows that whole
  // codes are compared.
  add(*items, "BULLONE", "2");
  add(*registry, "ROSSI", "20");
  data::PROGWIN progress;

  // Three requests that must not start: no new code, a new code equal to the old one, and neither
  // archive selected. Each gives one warning.
  EXPECT_FALSE(ReplaceVatCode({"20  ", "", 22, true, true}, progress).started);
  EXPECT_FALSE(ReplaceVatCode({"20  ", "20  ", 22, true, true}, progress).started);
  EXPECT_FALSE(ReplaceVatCode({"20  ", "22  ", 22, false, false}, progress).started);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 3u);

  // Another workstation holds a subject: the registry is left and the user told.
  std::unique_ptr<data::DataTable> other = data::OpenTable("ANAGRAFI");
  other->GoTop();
  ASSERT_TRUE(other->RLock());
  const VatReplacementResult r = ReplaceVatCode({"20  ", "22  ", 22, true, true}, progress);
  EXPECT_TRUE(r.started);
  // Items and registry are handled apart: the one item with code 20 is changed although the
  // registry is refused.
  EXPECT_EQ(r.itemsChanged, 1);
  // -1 tells a registry that was left alone from one where no record had the old code.
  EXPECT_EQ(r.registryChanged, -1);
  EXPECT_EQ(sink_.Texts(Event::Warning).back(),
            "L'archivio anagrafica non è stato modificato.\rAlcuni record sono utilizzati da un altro operatore.");
  other->Unlock();

  items->GoTop();
  std::vector<std::string> codes;
  for (items->GoTop(); !items->Eof(); items->Skip(1)) {
    codes.push_back(std::get<std::string>(items->FieldGet("COD_IVA")) + "/" +
                    rt::Str(std::get<double>(items->FieldGet("ALI_IVA")), 2, 0));
  }
  // Only VITE received the rate 22 along with the new code. DADO already had code 22, and its rate
  // still at 0 shows that it was not rewritten.
  EXPECT_EQ(codes, (std::vector<std::string>{"22  /22", "22  / 0", "2   / 0"}));
  registry->GoTop();
  EXPECT_EQ(std::get<std::string>(registry->FieldGet("COD_IVA")), "20  ");
  EXPECT_EQ(progress.Message(), "Elaborazione articoli terminata.");  // the registry never started
}

// Workstations adding the same codes at once: each code is stored once,
// whoever added it, and the others are told it is taken.
TEST_F(AliivaLogicTest, ACodeAddedByTwoWorkstationsAtOnceIsStoredOnce) {
  constexpr int kProcesses = 3;
  constexpr int kCodes = 15;
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  // Filled in `open`, so that each process works through a table object it opened itself.
  std::optional<IVA> mine;
  const auto open = [&](int) {
    data::SetRetryClock(&quickPauses);
    mine.emplace();
    return mine->IsOpen() && mine->SetOrder("COD_IVA");
  };
  const auto save = [&](int p) {
    for (int c = 0; c < kCodes; ++c) {
      const std::string code = std::to_string(60 + c);
      // The process number makes each description unique, so a collision can only come from the
      // code: process 0 adds "ALIQUOTA 60 DA 0" and process 1 "ALIQUOTA 60 DA 1".
      const std::string description = "ALIQUOTA " + code + " DA " + std::to_string(p);
      const VatSave saved = SaveVatCode(*mine, {code, description, "10", "S", ""});
      // Added to 10 so that no failure can look like the 0 of success: kEmpty has the value 0 and
      // would return 10, while kFailed, with the value 5, returns 15.
      if (saved != VatSave::kWritten && saved != VatSave::kCodeTaken) return 10 + static_cast<int>(saved);
    }
    return 0;
  };
  ASSERT_EQ(testing_support::RunTogether(kProcesses, save, open), std::vector<int>(kProcesses, 0))
      << "10 + the VatSave of a failed save";
  IVA iva({}, true, true);
  std::map<std::string, int> stored;
  for (iva.GoTop(); !iva.Eof(); iva.Skip(1)) ++stored[rt::AllTrim(iva.COD_IVA())];
  // Fifteen different codes, 60 to 74, show that none was lost; the counts below show that none
  // was stored twice.
  EXPECT_EQ(stored.size(), static_cast<size_t>(kCodes));
  for (const auto& [code, times] : stored) EXPECT_EQ(times, 1) << code;
}

}  // namespace aliiva_logic_test
}  // namespace tables
