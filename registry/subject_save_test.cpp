// Checking and saving a subject: whole-name duplicates, VAT number and
// fiscal code checks on real codes, the first and later saves, a subject
// held by another workstation, and no record left by a failed save.
#include "registry/subject_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "data/lockr.h"
#include "platform/db/storage_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "registry/code_lock.h"
#include "registry/registry_test_support.h"

namespace registry {
namespace {

using testsupport::RegistryTest;
using Event = rt::RecordingSink::Event;

TEST_F(RegistryTest, DuplicateNamesAreWholeNames) {
  AddSubject("ROSSI MARIO", {{"PIVA", "00743110157"}});
  ANAGRAFI t;
  EXPECT_FALSE(NameTaken(t, "ROSSI", false));
  EXPECT_TRUE(NameTaken(t, "ROSSI MARIO", false));
  EXPECT_TRUE(NameTaken(t, "  ROSSI MARIO", false));  // leading blanks are not part of a name
  ASSERT_TRUE(t.FindNome("ROSSI MARIO"));
  EXPECT_FALSE(NameTaken(t, "ROSSI MARIO", true));  // a stored subject is not its own duplicate
  EXPECT_EQ(CheckVat(t, "0074311015", "IT", false), VatCheck::kInvalid);  // a prefix is no duplicate
  EXPECT_EQ(CheckVat(t, "00743110157", "IT", false), VatCheck::kDuplicate);
  EXPECT_EQ(CheckVat(t, "00743110157", "IT", true), VatCheck::kOk);
}

TEST_F(RegistryTest, VatNumbersAndFiscalCodes) {
  ANAGRAFI t;
  struct Case {
    const char* piva;
    const char* country;
    VatCheck result;
  };
  for (const Case& c : {Case{"00488410010", "IT", VatCheck::kOk}, Case{"02313821007", "IT", VatCheck::kOk},
                        Case{"12345678901", "IT", VatCheck::kInvalid}, Case{"0074311015A", "IT", VatCheck::kInvalid},
                        Case{"B12345678", "ES", VatCheck::kInvalid}, Case{"ANYTHING", "DE", VatCheck::kOk}}) {
    EXPECT_EQ(CheckVat(t, c.piva, c.country, false), c.result) << c.piva;
  }
  struct CfCase {
    const char* cf;
    const char* country;
    bool valid;
  };
  for (const CfCase& c : {CfCase{"RSSMRA80A01H501U", "IT", true}, CfCase{"RSSMRA80A01H501A", "IT", false},
                          CfCase{"MRTMTT25D09F205Z", "ES", true},  // a letter: always an Italian code
                          CfCase{"00743110157", "IT", true}, CfCase{"00743110158", "IT", false},
                          CfCase{"00743110158", "FR", true},  // a digit: the country's VAT rule
                          CfCase{"", "IT", true}}) {
    EXPECT_EQ(FiscalCodeValid(c.cf, c.country), c.valid) << c.cf << " " << c.country;
  }
}

TEST_F(RegistryTest, FirstSaveAppendsAWholeRecordWithItsCodeAndDefaults) {
  shell::GlobalsGuard globals;
  shell::Glob().settings.iva = "22";
  shell::Glob().settings.listino = "2";
  AddSubject("ESISTENTE", {{"COCLIFO", "         7"}, {"T1", "X"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.SelectKind("CLIENTI"));
  SubjectFields f{"NUOVO SRL", "IT", "00488410010", "00488410010", "NUOVO SRL", "VIA ROMA 1", "20100",
                  "MILANO", " MI", "consegna"};
  ASSERT_EQ(SaveSubject(t, f, KindFlags{}, false), SaveOutcome::kSaved);
  EXPECT_EQ(t.Locks().count(t.RecNo()), 1u);  // the form holds its new record
  ANAGRAFI other;
  ASSERT_TRUE(other.FindNome("NUOVO SRL"));
  EXPECT_EQ(other.COCLIFO(), "         8");
  EXPECT_EQ(other.T3(), "X");  // no kind given: an other subject
  EXPECT_EQ(other.T1(), " ");
  EXPECT_EQ(rt::RTrim(other.PROV()), "MI");
  EXPECT_EQ(rt::RTrim(other.COD_IVA()), "22");
  EXPECT_EQ(other.LISTINO(), "2");
  EXPECT_EQ(LoadFields(other).citta, "MILANO");
  // A later save keeps the name and a stored VAT code.
  ASSERT_TRUE(t.RLock());
  t.COD_IVA("10");
  ASSERT_TRUE(t.Commit());
  f.nome = "ALTRO NOME";
  f.citta = "ROMA";
  KindFlags customer;
  customer.customer = true;
  ASSERT_EQ(SaveSubject(t, f, customer, true), SaveOutcome::kSaved);
  ASSERT_TRUE(other.FindNome("NUOVO SRL"));
  EXPECT_EQ(rt::RTrim(other.CITTA()), "ROMA");
  EXPECT_EQ(rt::RTrim(other.COD_IVA()), "10");
  EXPECT_EQ(other.T1(), "X");
  EXPECT_EQ(other.T3(), " ");
  EXPECT_FALSE(other.FindNome("ALTRO NOME"));
}

TEST_F(RegistryTest, ASubjectHeldElsewhereIsNotSaved) {
  AddSubject("ROSSI", {{"CITTA", "MILANO"}});
  ANAGRAFI mine, theirs;
  ASSERT_TRUE(theirs.FindNome("ROSSI"));
  ASSERT_TRUE(data::LOCKR(theirs));
  ASSERT_TRUE(mine.FindNome("ROSSI"));
  SubjectFields f = LoadFields(mine);
  f.citta = "ROMA";
  EXPECT_EQ(SaveSubject(mine, f, LoadFlags(mine), true), SaveOutcome::kInUse);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi."});
  ANAGRAFI check;
  ASSERT_TRUE(check.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(check.CITTA()), "MILANO");
}

// Another workstation, in its own process, deletes the subject a save is
// about to write: the clerk is told, and the record read back from disk
// stays deleted as it was.
TEST_F(RegistryTest, ASubjectDeletedElsewhereIsNotWrittenBack) {
  AddSubject("ROSSI", {{"CITTA", "MILANO"}});
  ANAGRAFI mine;
  ASSERT_TRUE(mine.FindNome("ROSSI"));
  const uint32_t recno = mine.RecNo();
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [](int) {
                                           ANAGRAFI theirs;
                                           return theirs.FindNome("ROSSI") && theirs.RLock() && theirs.Delete() &&
                                                          theirs.Commit() && theirs.Unlock()
                                                      ? 0
                                                      : 1;
                                         }),
            std::vector<int>{0});
  SubjectBase base{LoadFields(mine), LoadFlags(mine)};
  SubjectFields f = base.fields;
  f.citta = "ROMA";
  EXPECT_EQ(SaveSubject(mine, f, base.flags, true, &base), SaveOutcome::kFailed);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è stato cancellato da un altro operatore:\rnon è stato salvato."});
  ANAGRAFI disk;
  ASSERT_TRUE(disk.GoTo(recno));
  EXPECT_TRUE(disk.Deleted());
  EXPECT_EQ(rt::RTrim(disk.CITTA()), "MILANO");
}

SubjectFields Named(const char* nome) {
  SubjectFields f;
  f.nome = nome;
  return f;
}

TEST_F(RegistryTest, AFailedFirstSaveLeavesNoRecord) {
  ANAGRAFI t;
  // Another workstation is drawing a code for the whole wait.
  CodeLock busy(t.Path());
  ASSERT_TRUE(busy.Acquire());
  EXPECT_EQ(SaveSubject(t, Named("A"), KindFlags{}, false), SaveOutcome::kInUse);
  busy.Release();
  // A table that refuses the append.
  ANAGRAFI readOnly({}, true, true);
  EXPECT_EQ(SaveSubject(readOnly, Named("B"), KindFlags{}, false), SaveOutcome::kFailed);
  EXPECT_EQ(t.CountLive(), 0u);
  EXPECT_EQ(t.LastRec(), 0u);
  // The next save works and takes code 1.
  EXPECT_EQ(SaveSubject(t, Named("C"), KindFlags{}, false), SaveOutcome::kSaved);
  EXPECT_EQ(t.COCLIFO(), "         1");
  EXPECT_EQ(t.CountLive(), 1u);
}

// What the form stored is on disk for another reader of the format.
TEST_F(RegistryTest, AStoredSubjectReadsInAnotherReader) {
  ANAGRAFI t;
  SubjectFields f = Named("CAFFÈ ROSSI");
  f.citta = "FORLÌ";
  KindFlags flags;
  flags.customer = true;
  ASSERT_EQ(SaveSubject(t, f, flags, false), SaveOutcome::kSaved);
  data::UNLOCKR(t);
  const auto read = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', ignore_missing_memofile=True):
    print(r['COCLIFO'].strip(), r['NOME'].strip(), r['CITTA'].strip(), r['T1'], r['T3'] or '-')
)PY", t.Path());
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, "1 CAFFÈ ROSSI FORLÌ X -\n");
}

}  // namespace
}  // namespace registry
