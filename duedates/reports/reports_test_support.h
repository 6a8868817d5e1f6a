// Test helpers of the due-date prints: a working year 2024 with the
// due-date table and its categories, the report values with a logo and the
// font tables, due dates written by field name, printed files recorded.
#ifndef ZUBO_DUEDATES_REPORTS_REPORTS_TEST_SUPPORT_H_
#define ZUBO_DUEDATES_REPORTS_REPORTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "duedates/reports/agenda_print.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/text.h"

// Cases build their due dates with designated initializers naming only the
// fields that matter to them; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace duedates::reports::testsupport {

// One record for AddDue. Left alone, the defaults describe an open receivable of 100: paga is
// false, and ok is "A", the letter the open-date scope in the balances logic starts its keys with.
// The date has no useful default, so a test that filters by period must set it.
struct Due {
  rt::Date data;
  std::string ora;
  std::string azione = "Incasso";
  std::string soggetto = "Bianchi Mario";
  double importo = 100;
  bool paga = false;
  std::string cat = "Ri.Ba.";
  std::string ok = "A";
  rt::Date dataOk;
  std::string ndoc;
  rt::Date datadoc;
  std::string note;
};

// Fixture with a working year on disk, a report environment and writers for the tables the prints
// read. Each Add method opens its table, appends one record and fails the test if the write is not
// confirmed.
class ReportsTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    // Creates the tables the Add methods write to; a test that needs a further table has to add it
    // here.
    MakeYear({"TODO", "TODO_C", "S_BIL", "BANKT", "PDC", "PNOTAD"});
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.report.fontFolder = pdf_test::InstallFolder();
    env_.report.logo = root_.file("prog/kvx.jdz");
    env_.report.dealerFooter = "Rivenditore";
    env_.report.today = rt::Date::FromYmd(2024, 3, 20);
    env_.report.companyName = "Rossi S.r.l.";
    env_.report.programFolder = root_.file("prog/");
    // One day later than the report's own date, so a result shows which of the two was used.
    env_.today = rt::Date::FromYmd(2024, 3, 21);
    // Takes the place of the printer: it notes the file name and reports success. It captures the
    // fixture, so env_.print must not be called after the fixture is gone.
    env_.print = [this](const std::string& file) {
      printed_.push_back(file);
      return true;
    };
  }

  // Returns the number of the new record. The writes are chained with &&, so the first field
  // refused stops the rest and the append is not confirmed. The document number is right-aligned
  // in 15 characters, and the note is written only when there is one. The check is an EXPECT
  // because ASSERT needs a void function.
  uint32_t AddDue(const Due& d) {
    auto todo = data::OpenTable("TODO");
    EXPECT_EQ(data::AppendRecord(*todo,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.FieldPut("DATA", db::Value(d.data)) && r.PutText("ORA", d.ora) &&
                                          r.PutText("AZIONE", d.azione) && r.PutText("SOGGETTO", d.soggetto) &&
                                          r.PutNum("IMPORTO", d.importo) && r.PutFlag("PAGA", d.paga) &&
                                          r.PutText("CAT", d.cat) && r.PutText("OK", d.ok) &&
                                          r.FieldPut("DATA_OK", db::Value(d.dataOk)) &&
                                          r.PutText("NDOC", rt::PadL(d.ndoc, 15)) &&
                                          r.FieldPut("DATADOC", db::Value(d.datadoc)) &&
                                          (d.note.empty() || r.PutText("M_NOTE", d.note));
                                 }),
              data::WriteResult::kWritten);
    return todo->RecNo();
  }

  // A company bank on the ledger account `pdc` (blank for none).
  void AddBank(const std::string& des, const std::string& iban, const std::string& pdc = {}) {
    // Bank and branch codes are cut from the IBAN at offsets 5 and 10: IT60X0542811101... gives
    // 05428 and 11101. An IBAN shorter than ten characters makes substr throw. BAZ is "X", the key
    // by which FillBankAccounts selects banks.
    auto banks = data::OpenTable("BANKT");
    ASSERT_EQ(data::AppendRecord(*banks,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("DES", des) && r.PutText("AGENZIA", "Centro") &&
                                          r.PutText("IBAN", iban) && r.PutText("ABI", iban.substr(5, 5)) &&
                                          r.PutText("CAB", iban.substr(10, 5)) && r.PutText("BAZ", "X") &&
                                          r.PutText("PDC", pdc);
                                 }),
              data::WriteResult::kWritten);
  }
  // The master's name fills both of its description fields, while `name` describes the account
  // itself.
  void AddAccount(const std::string& code, const std::string& master, const std::string& name) {
    auto pdc = data::OpenTable("PDC");
    ASSERT_EQ(data::AppendRecord(*pdc,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("PE", "P") && r.PutText("CODICE", code) &&
                                          r.PutText("DES_MASTRO", master) && r.PutText("DES_STRINO", master) &&
                                          r.PutText("DES_SUBCON", name);
                                 }),
              data::WriteResult::kWritten);
  }
  // Writes one journal line with its debit and credit amounts. The protocol number rises with each
  // line, right-aligned in 12 characters.
  void AddLine(const std::string& conto, const rt::Date& date, double dare, double avere, const std::string& tipoc = {}) {
    auto lines = data::OpenTable("PNOTAD");
    ASSERT_EQ(data::AppendRecord(*lines,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("NUMPROT", rt::PadL(std::to_string(++prot_), 12)) &&
                                          r.PutText("CONTO", conto) && r.FieldPut("DATAPROT", db::Value(date)) &&
                                          r.PutNum("DARE", dare) && r.PutNum("AVERE", avere) &&
                                          r.PutText("TIPOC", tipoc);
                                 }),
              data::WriteResult::kWritten);
  }

  // Fixed to 2024, the year used for the report dates above.
  static rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  PrintEnv env_;
  std::vector<std::string> printed_;
  // GoogleTest builds a new fixture for each test, so numbering starts again from 1.
  int prot_ = 0;
};

}  // namespace duedates::reports::testsupport

#endif  // ZUBO_DUEDATES_REPORTS_REPORTS_TEST_SUPPORT_H_
