// The books check finds each fault a road can leave in a folder's books,
// and nothing in a sound folder.
#include "documents/lines/books_check_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "data/datatable.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "records/documents_test_support.h"
#include "settings/parac.h"

namespace documents::testsupport {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

// A sales invoice 1/2024 of 20/12/2024, 50,00 + 11,00 VAT, in two
// instalments of 30,50; a payment of 20,00 counted on the first. Its entry
// (protocol 1) has three lines, one of them the VAT line; the journal book
// and the sales register are printed up to its day.
class BooksCheckTest : public YearTest {
 public:
  void SetUp() override {
    MakeYear({"NPRO", "LOCK", "MOVIDOC", "GIORMAG", "PNOTAD", "TODO", "PARAC", "DOC"});
    MakeCounters();
    // The tests call CheckBooks without years, so it takes them from the run's globals; 2024 is
    // the one year listed here.
    shell::Glob().yearList = {"2024"};
    // The invoice carries a journal mark and both order numbers, the payment below none: its group
    // "1" ties it to this protocol.
    invoice_ = Header("BVF", "1", "1", D(2024, 12, 20), 50, 11, true);
    Header("PVF", "2", "1", D(2024, 12, 20), 20, 0, false, "1");
    Line("1", "");
    // Record 2 of PNOTAD: EntryWithoutItsVatLineIsAFault goes to it by number, so the order of
    // these three calls matters.
    Line("1", "22");
    Line("1", "");
    // The open instalments ask 30,50 - 20,00 = 10,50 and 30,50, together 41,00, which is what the
    // invoice still owes: 61,00 - 20,00. Changing one figure alone here makes every test see a
    // fault.
    firstDue_ = Due("1", D(2025, 1, 20), 30.5, 20);
    Due("1", D(2025, 2, 20), 30.5, 0);
    // Printed up to the invoice's own day, so its entry already needs its numbers, while one
    // registered on a later day does not.
    ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(2024, 12, 20), 3, "1"}));
    ASSERT_TRUE(settings::WriteRegisterProgress("V", {D(2024, 12, 20), 2, "1"}));
  }

  // Returns the record number so that a test can alter the record with Change. An empty `group`
  // makes the document its own group. EXPECT is used because ASSERT needs a function returning
  // void.
  static uint32_t Header(const char* causale, const char* protocol, const char* number, const rt::Date& date,
                         double taxable, double vat, bool entry, const char* group = "") {
    MOVIDOC t;
    EXPECT_TRUE(t.Append());
    t.CAUSALE(causale);
    t.NUMPROT(ProtocolKey(protocol));
    t.IDENTIPROT(*group ? ProtocolKey(group) : ProtocolKey(protocol));
    t.NUMDOC(rt::PadL(number, 15));
    t.DATADOC(date);
    t.DATAPROT(date);
    t.IMPORTO(taxable);
    t.IVA(vat);
    if (entry) {
      t.PNOTA(kJournalMark);
      t.PutText("ORDINE", rt::PadL(protocol, 7));
      t.PutText("ORDIVA", rt::PadL(protocol, 7));
      // Sends the entry to the sales register, the one whose progress SetUp writes under "V";
      // ORDIVA is checked against that.
      t.PutText("TIPOCAU", "V");
    }
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  static void Line(const char* protocol, const char* vatCode) {
    auto t = data::OpenTable("PNOTAD");
    ASSERT_TRUE(t->Append());
    t->PutText("NUMPROT", ProtocolKey(protocol));
    t->PutText("COD_IVA", vatCode);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // A due date of the document of `protocol` (N_PROT), or, with `entry`, of
  // Prima Nota's entry of that protocol (P_NOTA).
  static uint32_t Due(const char* protocol, const rt::Date& day, double amount, double paid,
                      const rt::Date& docDate = D(2024, 12, 20), bool entry = false) {
    duedates::TODO t;
    EXPECT_TRUE(t.Append());
    t.DATA(day);
    // One field or the other, not both: CheckBooks looks at P_NOTA only when N_PROT is empty.
    if (entry) {
      t.P_NOTA(duedates::ProtocolKey(protocol));
    } else {
      t.N_PROT(duedates::ProtocolKey(protocol));
    }
    t.NDOC(rt::PadL(std::string(protocol) + "/2024", 15));
    t.DATADOC(docDate);
    t.CAUSALE("PVF");
    t.IMPORTO(amount);
    t.KeepPartPaid(paid);
    t.OK(duedates::kOpen);
    t.IDRATA(duedates::NewInstalmentIdentity());
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  // The change runs between lock and commit, so `change` need do neither. A failed ASSERT leaves
  // this function but not the test that called it.
  static void Change(const char* symbol, uint32_t recno, const std::function<void(data::DataTable&)>& change) {
    auto t = data::OpenTable(symbol);
    ASSERT_TRUE(t->GoTo(recno) && t->RLock());
    change(*t);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }

  uint32_t invoice_ = 0;
  uint32_t firstDue_ = 0;
};

TEST_F(BooksCheckTest, SoundFolderHasNoFault) {
  // The stand-alone entry's own due date (P_NOTA of an entry with no
  // document behind it) is no second set.
  Header("", "3", "", D(2024, 12, 21), 0, 0, true);
  // Its document date matches the header's, so the check does find the entry, and passes it
  // because its causale is neither a document's nor a payment's.
  Due("3", D(2025, 1, 31), 40, 0, D(2024, 12, 21), true);
  EXPECT_THAT(CheckBooks(true), IsEmpty());
}

struct DueFault {
  const char* name;
  // Given the record number because the parameters are built outside any fixture and cannot read
  // firstDue_.
  void (*make)(uint32_t firstDue);
  const char* fault;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DueFault's namespace;
// without it a failure would print the parameter's bytes.
void PrintTo(const DueFault& f, std::ostream* os) { *os << f.name; }

class DueDatesFaultTest : public BooksCheckTest, public ::testing::WithParamInterface<DueFault> {};

TEST_P(DueDatesFaultTest, IsTheOneFaultFound) {
  GetParam().make(firstDue_);
  // ElementsAre with one matcher also fails on a second fault, so each case must upset one rule
  // alone.
  EXPECT_THAT(CheckBooks(true), ElementsAre(HasSubstr(GetParam().fault)));
}

INSTANTIATE_TEST_SUITE_P(
    Books, DueDatesFaultTest,
    ::testing::Values(
        DueFault{"SecondSetNamingTheFormerDate", [](uint32_t) { BooksCheckTest::Due("1", D(2025, 1, 20), 61, 0, D(2024, 12, 21)); },
                 "nessun documento registrato ha il protocollo 1"},
        DueFault{"SecondSetOfTheEntry",
                 [](uint32_t) { BooksCheckTest::Due("1", D(2025, 1, 20), 61, 0, D(2024, 12, 20), true); },
                 "fatta da Prima Nota per il movimento di BVF 1/2024"},
        DueFault{"PaymentAskedAgain",
                 [](uint32_t firstDue) {
                   // The first instalment asks its full 30,50 again: 61,00 in all against the
                   // 41,00 owed.
                   BooksCheckTest::Change("TODO", firstDue, [](data::DataTable& t) { t.PutNum("IMPACC", 0); });
                 },
                 "BVF 1/2024: le scadenze aperte chiedono 61,00, il documento deve 41,00"},
        DueFault{"PaymentNoLongerCounted",
                 [](uint32_t) {
                   MOVIDOC t;
                   for (t.GoTop(); !t.Eof(); t.Skip()) {
                     // Found by causale, since the case receives the due date's record number and
                     // not the payment's. With its document date moved the payment no longer
                     // covers the invoice, which owes 61,00 while its due dates still ask 41,00.
                     if (t.CAUSALE() != "PVF") continue;
                     ASSERT_TRUE(t.RLock() && t.DATADOC(D(2024, 12, 21)) && t.Commit());
                     t.Unlock();
                   }
                 },
                 "chiedono 41,00, il documento deve 61,00"}),
    [](const ::testing::TestParamInfo<DueFault>& info) { return std::string(info.param.name); });

TEST_F(BooksCheckTest, InvoiceOutsideTheBooksIsAFaultUnlessTheClerkWasTold) {
  // Without the mark the check also skips the order numbers, so this stays a single fault although
  // the journal lines are still there.
  Change("MOVIDOC", invoice_, [](data::DataTable& t) { t.PutText("PNOTA", ""); });
  EXPECT_THAT(CheckBooks(true), ElementsAre("BVF 1/2024: senza movimento contabile"));
  EXPECT_THAT(CheckBooks(true, {"BVF 1/2024"}), IsEmpty());
  EXPECT_THAT(CheckBooks(false), IsEmpty()) << "no proposal, nothing owed to the books";
}

TEST_F(BooksCheckTest, EntryWithoutItsVatLineIsAFault) {
  auto lines = data::OpenTable("PNOTAD");
  ASSERT_TRUE(lines->GoTo(2) && lines->RLock() && lines->PutText("COD_IVA", "") && lines->Commit());
  lines->Unlock();
  EXPECT_THAT(CheckBooks(true), ElementsAre("BVF 1/2024: il movimento contabile non ha la voce I.V.A."));
}

TEST_F(BooksCheckTest, PrintedEntryWithoutNumberIsAFaultAndALaterOneIsNot) {
  const uint32_t later = Header("", "4", "", D(2024, 12, 22), 0, 0, true);
  Change("MOVIDOC", later, [](data::DataTable& t) { t.PutText("ORDINE", ""); });
  // Proposals are left off here, so the missing journal lines of the later entry do not matter.
  EXPECT_THAT(CheckBooks(), IsEmpty()) << "not printed yet";
  Change("MOVIDOC", invoice_, [](data::DataTable& t) { t.PutText("ORDINE", ""); });
  EXPECT_THAT(CheckBooks(), ElementsAre("movimento prot. 1 del 20/12/24 (anno 2024): stampato nel Libro Giornale senza "
                                        "numero"));
  // ORDINE is put back, at its width of seven, so that the missing ORDIVA is the one fault left.
  Change("MOVIDOC", invoice_, [](data::DataTable& t) {
    t.PutText("ORDINE", "      1");
    t.PutText("ORDIVA", "");
  });
  EXPECT_THAT(CheckBooks(), ElementsAre(HasSubstr("stampato nel registro I.v.a. senza numero")));
}

}  // namespace
}  // namespace documents::testsupport
