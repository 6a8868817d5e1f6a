// An invoice of the old year whose due dates the new year's creation
// copied: each instalment stands in both years' agendas, and whatever
// changes one (a payment, a credit note and its deletion, a settlement,
// a recovery or a deletion in the agenda) changes the other alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/record_write.h"
#include "data/selanno.h"
#include "data/updatedb.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/inscad.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_actions.h"
#include "duedates/logic/memo_editor.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "shell/dirscan.h"
#include "shell/window/table_services.h"
#include "tables/core/pagamen.h"
#include "years/new_year.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using Event = rt::RecordingSink::Event;

rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

// The year 2024 in use with an invoice of 20/11/2024, 491,84 in three Ri.Ba.
// instalments at 30, 60 and 90 days end of month, whose due dates are in
// 2024's agenda; the year 2025 is then made by the year choice, as in
// January, and filled from 2024.
class CarriedDueDatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.file("2024"));
    ASSERT_EQ(data::CREAMYDB(Year("2024"), {}, true, {}), "");
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.operatorName = "mario";
    g.settings.nbCod = 12;
    g.yearList = {"2024"};
    shell::ResetTotloState();
    In("2024");
    ASSERT_TRUE(data::CREAINDICI().countersRebuilt);

    tables::PAGAMEN pag;
    ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                return pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL("RB3", 4)) &&
                       pag.PAGAMENTO("RIBA 30 60 90 FM") && pag.FM(true) && pag.RIBA(true) && pag.S(1, "30") &&
                       pag.S(2, "60") && pag.S(3, "90");
              }),
              data::WriteResult::kWritten);
    invoice_ = AddDocument("BVF", "4", "", 403.15, 88.69);
    duedates::InscadArgs args = Args(0);
    args.write = true;
    ASSERT_EQ(duedates::INSCAD(args, D(2024, 11, 20)).size(), 3u);
    documents::RegisterPaymentService();
    ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;

    // The new year as the year choice makes it in January: its own folder
    // and tables, then filled from the year before.
    shell::SetYearUpgrade([] { data::UPDATEDB(2); });
    data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
      FillNewYear(year, say);
    });
    data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
    ASSERT_TRUE(choice.NewYearEnabled());
    choice.CONFERMA("", true);
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    ASSERT_EQ(g.workingYear, "2025");
    ASSERT_TRUE(fs::exists(Year("2025") + "todo.tdz"));
    In("2025");
    sink_.Clear();
  }
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    duedates::SetDocumentSettlement({});
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  std::string Year(const std::string& year) const { return root_.file(year) + "/"; }

  // The clerk works in `year`.
  void In(const std::string& year) {
    shell::Globals& g = shell::Glob();
    g.workingYear = year;
    g.yearFolder = Year(year);
    data::SetTableFolders({root_.path(), root_.path(), Year(year)});
  }

  uint32_t AddDocument(const char* causale, const char* protocol, const std::string& group, double taxable,
                       double vat) {
    documents::MOVIDOC m;
    EXPECT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE(causale) && m.STATO("R") &&
                       m.NUMDOC(rt::PadL("5", 15)) && m.NOME("CLIENTE") && m.DATADOC(D(2024, 11, 20)) &&
                       m.DATAPROT(D(2024, 11, 20)) && m.IMPORTO(taxable) && m.IVA(vat) && m.COD_PAG("RB3") &&
                       (group.empty() || m.IDENTIPROT(rt::PadL(group, 12)));
              }),
              data::WriteResult::kWritten);
    return m.RecNo();
  }

  static duedates::InscadArgs Args(double credited) {
    duedates::InscadArgs a;
    a.subject = "CLIENTE";
    a.paymentCode = "RB3";
    a.protocol = rt::PadL("4", 12);
    a.number = "5";
    a.date = D(2024, 11, 20);
    a.taxable = 403.15;
    a.vat = 88.69;
    a.causale = "PVF";
    a.credited = credited;
    a.write = false;
    return a;
  }

  // The invoice's due dates in `year`'s agenda, in date order: date, amount,
  // state, presentation.
  std::vector<std::string> Agenda(const std::string& year) const {
    duedates::TODO t(Year(year), true, true);
    t.SetOrder("NPROT");
    t.OrderScope(db::DbServer::kTop, duedates::ProtocolKey("4"));
    t.OrderScope(db::DbServer::kBottom, duedates::ProtocolKey("4"));
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out.push_back(rt::DTOC(t.DATA()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " " + t.OK() +
                    rt::AllTrim(t.NFLUP()));
    }
    return out;
  }
  // The record of `year`'s agenda due on `due`.
  uint32_t DueOn(const std::string& year, const rt::Date& due) const {
    duedates::TODO t(Year(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (t.DATA() == due && rt::AllTrim(t.N_PROT()) == "4") return t.RecNo();
    }
    ADD_FAILURE() << "no due date on " << rt::DTOC(due) << " in " << year;
    return 0;
  }

  // Both agendas hold `expected`, and saving the invoice again in the old
  // year finds its due dates in agreement with its total.
  void Expect(const std::vector<std::string>& expected, double credited, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Agenda("2024"), expected);
    EXPECT_EQ(Agenda("2025"), expected);
    const std::string year = shell::Glob().workingYear;
    In("2024");
    sink_.Clear();
    duedates::INSCAD(Args(credited), D(2025, 1, 15));
    for (const std::string& text : sink_.Texts(Event::Warning)) {
      EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text;
    }
    In(year);
    sink_.Clear();
  }

  void SettleInAgenda(const std::string& year, const rt::Date& due, const rt::Date& on) {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueOn(year, due)));
    duedates::MemoEditor editor(t, 'K', on, false, year);
    editor.Values().dataOk = on;
    ASSERT_TRUE(editor.Save());
  }

  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  uint32_t invoice_ = 0;
};

TEST_F(CarriedDueDatesTest, EachRoadChangesBothYearsAgendasAlike) {
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "carried");

  // The clerk, still in the old year, takes the first instalment's payment.
  In("2024");
  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2025, 1, 10)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "paid");

  // A credit note of 157,83 lowers the last instalment in both years.
  const uint32_t credit = AddDocument("BVN", "6", "4", 129.37, 28.46);
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 12)));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "credited");

  // The payment corrected down to 100,00 no longer covers the first.
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::PayDocument(invoice_, 100, D(2025, 1, 13)));
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 6,13 A"}, 157.83, "corrected");

  // The credit note deleted gives the last instalment back.
  {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(credit));
    ASSERT_EQ(data::DeleteRecord(m), data::WriteResult::kWritten);
  }
  ASSERT_TRUE(documents::SettleInvoiceAt(invoice_, D(2025, 1, 14)));
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "credit note deleted");

  // The clerk in the new year settles the first instalment in the agenda,
  // then recovers it, then removes the last one.
  In("2025");
  SettleInAgenda("2025", D(2024, 12, 31), D(2025, 1, 20));
  Expect({"31/12/24 163,94 X", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "settled in the new year");
  {
    duedates::TODO t;
    ASSERT_TRUE(duedates::MEMORECUPERA(t, DueOn("2025", D(2024, 12, 31))));
  }
  Expect({"31/12/24 163,94 A", "31/01/25 163,94 A", "28/02/25 163,96 A"}, 0, "recovered in the new year");
  {
    duedates::TODO t;
    sink_.AnswerNext(true);
    ASSERT_EQ(duedates::MEMOELIMINA(t, DueOn("2025", D(2025, 2, 28))), duedates::DeleteResult::kDeleted);
  }
  EXPECT_EQ(Agenda("2024"), (std::vector<std::string>{"31/12/24 163,94 A", "31/01/25 163,94 A"}));
  EXPECT_EQ(Agenda("2025"), Agenda("2024"));
}

// Copies kept apart before: the old year's first instalment settled, the
// new year's second presented. The one further on counts, so nothing is
// said to disagree; the next settlement aligns the others and says so,
// once.
TEST_F(CarriedDueDatesTest, CopiesThatDisagreeAreAlignedAtTheNextSettlement) {
  const auto write = [](const std::string& folder, uint32_t recno, const std::function<bool(duedates::TODO&)>& f) {
    duedates::TODO t(folder);
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    ASSERT_TRUE(f(t) && t.Commit());
    t.Unlock();
  };
  write(Year("2024"), DueOn("2024", D(2024, 12, 31)),
        [](duedates::TODO& t) { return duedates::SettleCurrent(t, D(2025, 1, 5), false); });
  write(Year("2025"), DueOn("2025", D(2025, 1, 31)),
        [](duedates::TODO& t) { return t.NFLUP("2500001") && t.RBOK("G"); });

  In("2024");
  sink_.Clear();
  duedates::INSCAD(Args(0), D(2025, 1, 15));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();

  ASSERT_TRUE(documents::PayDocument(invoice_, 163.94, D(2025, 1, 10)));
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("Le scadenze del 31/12/2024, 31/01/2025 non erano uguali"), std::string::npos)
      << warned[0];
  const std::vector<std::string> aligned{"31/12/24 163,94 X", "31/01/25 163,94 A2500001", "28/02/25 163,96 A"};
  EXPECT_EQ(Agenda("2024"), aligned);
  EXPECT_EQ(Agenda("2025"), aligned);

  sink_.Clear();
  sink_.AnswerNext(false);  // a second payment
  ASSERT_TRUE(documents::PayDocument(invoice_, 10, D(2025, 1, 11)));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
  EXPECT_EQ(Agenda("2025"), aligned);
}

}  // namespace
}  // namespace years
