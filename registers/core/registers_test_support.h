// Test helpers of the registers: a working year 2024 with the journal, the
// chart, the VAT codes and the work tables, and a writer of journal entries
// (header and lines) by field name.
#ifndef ZUBO_REGISTERS_CORE_REGISTERS_TEST_SUPPORT_H_
#define ZUBO_REGISTERS_CORE_REGISTERS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/journal_test_support.h"
#include "base/globals.h"
#include "data/data_test_support.h"
#include "journal/core/journal_list_logic.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "registers/core/register_run.h"
#include "registers/core/worktables.h"
#include "settings/parac.h"

// Cases write their entries with designated initializers naming only the
// fields that matter to them; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace registers::testsupport {

struct L {
  std::string conto;
  std::string da = "D";
  double dare = 0;
  double avere = 0;
  std::string codIva;
  double aliva = 0;
  double iva = 0;
  std::string ivaDet;
  std::string descon;
  std::string tipoc;
  std::string noper;
  std::string cdes;
};

struct E {
  rt::Date date;
  std::string tipocau;
  std::string dcausal = "Giroconto";
  std::string causale;
  std::string numdoc;
  rt::Date datadoc;
  std::string ordine;
  std::string ordiva;
  std::string notec;
  std::string cecos;
  std::string conto;
  std::string note;
  bool journal = true;  // carries the journal mark
};

class RegistersTest : public journal::testsupport::JournalYearTest {
 protected:
  void SetUp() override {
    MakeJournalYear();
    data::testsupport::MakeTables(folders_, {"S_LIBGIO", "S_REGIVA", "S_RIVA", "S_EXTRA", "S_EXTRA2", "S_BIL"});
    {
      settings::PARAC parac(false, false);
      ASSERT_TRUE(parac.IsOpen());
      ASSERT_TRUE(settings::RepairParac(parac));
    }
    shell::Glob().companyName = "Rossi S.r.l.";
    shell::Glob().companyVat = "IT01234567890";
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.report.fontFolder = pdf_test::InstallFolder();
    env_.report.logo = root_.file("prog/kvx.jdz");
    env_.report.dealerFooter = "Rivenditore";
    env_.report.programFolder = folders_.program;
    env_.report.companyName = "Rossi S.r.l.";
    env_.report.companyVat = "IT01234567890";
    env_.report.workingYear = "2024";
    env_.report.today = rt::Date::FromYmd(2024, 12, 31);
    env_.today = rt::Date::FromYmd(2024, 12, 31);
    env_.output = [this](const std::string& file, bool preview) {
      outputs_.push_back({file, preview});
      return outputOk_;
    };
  }

  std::string PdfText(const std::string& file) {
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    return pdf_test::PdfText(file);
  }

  // Appends an entry and its lines; returns its protocol.
  std::string Entry(const E& e, const std::vector<L>& lines) {
    // The protocol of the entries' counter, as the entry form takes it.
    const std::optional<std::string> taken = documents::NPROT("1");
    EXPECT_TRUE(taken);
    const std::string numprot = rt::PadL(rt::AllTrim(taken.value_or("")), 12);
    Open();
    EXPECT_TRUE(movidoc_->Append());
    auto& h = *movidoc_;
    h.PutText("PNOTA", e.journal ? journal::kJournalMark : "");
    h.FieldPut("DATAPROT", db::Value(e.date));
    h.PutText("NUMPROT", numprot);
    h.PutText("TIPOCAU", e.tipocau);
    h.PutText("DCAUSAL", e.dcausal);
    h.PutText("CAUSALE", e.causale);
    h.PutText("NUMDOC", e.numdoc);
    h.FieldPut("DATADOC", db::Value(e.datadoc));
    h.PutText("ORDINE", e.ordine);
    h.PutText("ORDIVA", e.ordiva);
    h.PutText("NOTEC", e.notec);
    h.PutText("CECOS", e.cecos);
    h.PutText("CONTO", e.conto);
    h.PutText("NOTE", e.note);
    EXPECT_TRUE(h.Commit());
    for (const L& l : lines) {
      auto& t = *pnotad_;
      EXPECT_TRUE(t.Append());
      t.PutText("NUMPROT", numprot);
      t.FieldPut("DATAPROT", db::Value(e.date));
      t.PutText("CONTO", l.conto);
      t.PutText("DA", l.da);
      t.PutText("DESCON", l.descon.empty() ? "Conto " + l.conto : l.descon);
      t.PutNum("DARE", l.dare);
      t.PutNum("AVERE", l.avere);
      t.PutText("COD_IVA", l.codIva);
      t.PutNum("ALIVA", l.aliva);
      t.PutNum("IVA", l.iva);
      t.PutText("IVA_DET", l.ivaDet);
      t.PutText("TIPOC", l.tipoc);
      t.PutText("NOPER", l.noper);
      t.PutText("CDES", l.cdes);
      EXPECT_TRUE(t.Commit());
    }
    return numprot;
  }
  // Releases the writers' tables (their automatic locks included).
  void Close() {
    movidoc_.reset();
    pnotad_.reset();
  }
  void TearDown() override {
    Close();
    journal::testsupport::JournalYearTest::TearDown();
  }

  static rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  // A customer with the sales accounts and the sales reason "FATTURE
  // VENDITA" (customer, revenue, VAT line), VAT code 22.
  void SalesBooks(const std::string& customer = "CLIENTE SPA") {
    shell::Glob().accounts.mastroC = " 1";
    shell::Glob().accounts.ivaV = " 3. 1.    1";
    Vat("22", 22, "S");
    Account(" 1. 1.    1", customer);
    Account("58. 1.    1", "RICAVI", "E");
    Account(" 3. 1.    1", "IVA VENDITE");
    Reason("FATTURE VENDITA", "V",
           {{" 1", "CLIENTE", "D", ""}, {"58. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    Put("ANAGRAFI", {{"NOME", S(customer)}, {"T1", S("X")}, {"PDCCLI", S(" 1. 1.    1")}});
  }

  void Open() {
    if (!movidoc_) movidoc_ = data::OpenTable("MOVIDOC", folders_.year);
    if (!pnotad_) pnotad_ = data::OpenTable("PNOTAD", folders_.year);
  }

  RunEnv env_;
  std::vector<std::pair<std::string, bool>> outputs_;
  bool outputOk_ = true;
  std::unique_ptr<data::DataTable> movidoc_;
  std::unique_ptr<data::DataTable> pnotad_;
};

}  // namespace registers::testsupport

#endif  // ZUBO_REGISTERS_CORE_REGISTERS_TEST_SUPPORT_H_
