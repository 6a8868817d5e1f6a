// A conversion's document printed from its form before its final save (on
// paper or previewed) against the same document printed from the list once
// F5 stored it: the PDF's text and the e-invoice file must be the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/form_walk_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/print/prdoc.h"
#include "documents/print/progpa.h"
#include "documents/rows/doc_actions.h"
#include "pdf/test_support.h"
#include "platform/rt/number.h"

namespace documents::form {
namespace {

using testsupport::Choice;
using testsupport::Env;

class PrintBeforeSaveTest : public testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"SPED", "ANACON", "BANKT", "CODMERC", "TODO_C", "TOACT", "OPER"});
    // The invoice library and its font tables lie beside the executable.
    shell::Glob().installFolder = pdf_test::InstallFolder();
    std::filesystem::create_directories(folders_.year + "doc");
    testsupport::SetEInvoiceCompany();
    TakeEInvoices("CLIENTE FE", &xml_);
  }
  void TearDown() override {
    SetEInvoiceWriters({}, {});
    FormTest::TearDown();
  }

  std::unique_ptr<MoviformLogic> Open(uint32_t recno, const std::string& kind) {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", kind, recno));
    return form;
  }

  // What a print wrote: the PDF's text and the e-invoice's bytes.
  struct Printed {
    std::string pdf, xml;
  };
  // The form's print through the document printer, files only; the
  // sending number proposed is taken.
  Printed PrintInForm(MoviformLogic& form, bool paper) {
    std::string pdf;
    xml_.clear();
    testsupport::PrintIn(form, paper, true, &pdf);
    return {pdf.empty() ? std::string() : pdf_test::PdfText(pdf),
            xml_.empty() ? std::string() : testsupport::FileBytes(xml_)};
  }
  // The stored document `recno` printed as the list prints it.
  Printed PrintFromList(uint32_t recno) {
    xml_.clear();
    MOVIDOC headers;
    std::vector<PrintDoc> docs(1);
    docs[0].recno = recno;
    PRDOC(docs, headers, {.mode = 0});
    return {docs[0].pdfFile.empty() ? std::string() : pdf_test::PdfText(docs[0].pdfFile),
            xml_.empty() ? std::string() : testsupport::FileBytes(xml_)};
  }
  // The stored DDT `ddt` turned into its invoice and stored by F5.
  uint32_t StoredInvoiceOf(uint32_t ddt) {
    auto form = Open(ddt, "D");
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
    EXPECT_EQ(form->SaveByKey(), "");
    EXPECT_TRUE(form->Closed());
    return form->HeaderRecNo();
  }

  // Every message shown so far, for a failure's report.
  std::string Told() const {
    std::string told;
    for (const auto& e : sink_.Entries()) told += "\n" + e.title + ": " + e.text;
    return told;
  }

  std::string xml_;
};

// Each conversion the form can print before F5, a row's quantity changed
// first (an order's row taken in part, a credit note's row taken back in
// part), printed on paper and previewed.
TEST_F(PrintBeforeSaveTest, APrintBeforeF5ShowsWhatTheStoredDocumentPrints) {
  struct Case {
    const char* name;
    const char* sourceCausale;
    int action;
    const char* closing;  // the closing document's description, for a credit note
    double total;         // the new document's total, VAT included
    bool einvoice;
  };
  // Each source: 3 pieces at 100,00 and 2 at 50,00; the first row's quantity
  // becomes 1: 1 x 100 + 2 x 50 = 200,00 + 44,00 VAT.
  const Case cases[] = {
      {"DDT into its invoice", "BVD", kActionToInvoice, "", 244, true},
      {"order into its invoice", "BVO", kActionToInvoice, "", 244, true},
      {"order into its DDT", "BVO", kActionToDdt, "", 244, false},
      {"invoice into a credit note", "", kActionToClosing, "NOTA DI CREDITO", 244, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool paper : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (paper ? ", on paper" : ", previewed"));
      const std::string first = std::to_string(++n * 10), second = std::to_string(n * 10 + 1);
      AddItem(first, 50, 500);
      AddItem(second, 50, 500);
      const std::vector<testsupport::LineSpec> rows = {{first, 3, 100}, {second, 2, 50}};
      uint32_t source = 0;
      std::string kind;
      if (c.action == kActionToClosing) {
        const uint32_t ddt = AddDocument("BVD", "CLIENTE FE", rows, "R", std::to_string(n));
        SetPaymentAndTotals(ddt, "R30", 400, 88);
        source = StoredInvoiceOf(ddt);
        kind = "F";
      } else {
        source = AddDocument(c.sourceCausale, "CLIENTE FE", rows, "R", std::to_string(n));
        kind = std::string(1, c.sourceCausale[2]);
      }
      ASSERT_NE(source, 0u);
      auto form = Open(source, kind);
      ActionChoice convert = Choice(c.action);
      convert.CDCAUSALE = c.closing;
      GESTIONE(*form, Env(convert));
      const uint32_t made = form->HeaderRecNo();
      ASSERT_NE(made, source);
      ASSERT_TRUE(form->EditQuantity(form->State().ARIGHE.at(0).recno, 1));
      ASSERT_TRUE(form->EditDescription(form->State().ARIGHE.at(1).recno, "RIGA " + second + " RIVISTA"));

      const Printed before = PrintInForm(*form, paper);
      ASSERT_FALSE(before.pdf.empty()) << "nothing printed:" << Told();
      EXPECT_NE(before.pdf.find("ARTICOLO " + first), std::string::npos) << before.pdf;
      EXPECT_NE(before.pdf.find("RIGA " + second + " RIVISTA"), std::string::npos) << before.pdf;
      if (c.action != kActionToDdt) {
        EXPECT_NE(before.pdf.find(rt::FormatItalian(c.total, 2, true)), std::string::npos) << before.pdf;
      }
      EXPECT_EQ(!before.xml.empty(), c.einvoice);

      sink_.Clear();
      form->SaveKey();
      ASSERT_TRUE(form->Closed()) << Told();
      form.reset();
      const Printed after = PrintFromList(made);
      EXPECT_EQ(before.pdf, after.pdf);
      EXPECT_EQ(before.xml, after.xml);
    }
  }
}


// A stored invoice opened in its own form (no conversion), its first row
// taken down to one piece or left as stored, its files written before F5,
// on paper or previewed: the e-invoice written then is byte for byte the one
// written from what F5 stored; and so is the exchange file of a customer who
// takes his invoices by it, written from the form before F5 and after.
TEST_F(PrintBeforeSaveTest, AStoredInvoicesFilesBeforeF5AreThoseOfWhatF5Stores) {
  const std::string exports = root_.file("export/");
  std::filesystem::create_directories(exports);
  shell::Glob().settings.expDat = exports;
  Add("ANAGRAFI", {{"NOME", T("CLIENTE WUX")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"CODPAG", T("R30")}});
  ASSERT_NO_FATAL_FAILURE(TakesDocumentsBy("CLIENTE WUX", 99));
  // The exchange file the print before wrote, taken out of the folder.
  const auto exported = [&exports] {
    std::string bytes;
    for (const auto& e : std::filesystem::directory_iterator(exports)) {
      bytes += testsupport::FileBytes(e.path().string());
      std::filesystem::remove(e.path());
    }
    return bytes;
  };
  int n = 0;
  for (const char* customer : {"CLIENTE FE", "CLIENTE WUX"}) {
    const bool eInvoice = customer == std::string("CLIENTE FE");
    for (const bool changed : {false, true}) {
      for (const bool paper : {true, false}) {
        SCOPED_TRACE(std::string(customer) + (changed ? ", a row changed" : "") + (paper ? ", on paper" : ", previewed"));
        const std::string first = std::to_string(++n * 10), second = std::to_string(n * 10 + 1);
        AddItem(first, 50, 500);
        AddItem(second, 50, 500);
        const uint32_t ddt = AddDocument("BVD", customer, {{first, 3, 100}, {second, 2, 50}}, "R", std::to_string(n));
        SetPaymentAndTotals(ddt, "R30", 400, 88);
        const uint32_t invoice = StoredInvoiceOf(ddt);
        ASSERT_NE(invoice, 0u);
        exported();
        auto form = Open(invoice, "F");
        if (changed) {
          ASSERT_TRUE(form->EditQuantity(form->State().ARIGHE.at(0).recno, 1));
        }
        const Printed before = eInvoice ? PrintInForm(*form, paper) : Printed{};
        if (!eInvoice) testsupport::PrintIn(*form, paper);
        const std::string exportedBefore = exported();
        EXPECT_EQ(before.xml.empty(), !eInvoice);
        EXPECT_EQ(exportedBefore.empty(), eInvoice);
        sink_.Clear();
        // Previewed, its e-invoice written, it may no longer change here:
        // F5 says so, and the clerk leaves it by Esc.
        form->SaveKey();
        if (!form->Closed()) form->ABBANDONA();
        ASSERT_TRUE(form->Closed()) << Told();
        form.reset();
        if (eInvoice) {
          const Printed after = PrintFromList(invoice);
          EXPECT_EQ(before.xml, after.xml);
          EXPECT_EQ(before.pdf, after.pdf);
          continue;
        }
        auto again = Open(invoice, "F");
        testsupport::PrintIn(*again, paper);
        EXPECT_EQ(exportedBefore, exported());
      }
    }
  }
}
}  // namespace
}  // namespace documents::form
