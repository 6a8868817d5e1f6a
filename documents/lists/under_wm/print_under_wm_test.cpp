// An invoice made from a DDT (rows of stock items and a service), printed
// as a clerk prints it: the document form open in its window, "Gestione
// documento", then "Visualizza Stampa" in the action dialog, whose closing
// gives the form back its activation and repaints its grid while the
// printer walks the rows. Reprinted from the list, it must give the same PDF
// text and the same e-invoice bytes. Run on a real display with a window
// manager (run_under_wm.sh): offscreen, activation never moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "documents/form/doc_print.h"
#include "documents/form/docman.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/gestddtfattv.h"
#include "documents/print/einvoice_hooks.h"
#include "documents/print/prdoc.h"
#include "documents/print/progpa.h"
#include "platform/testing/wait_for.h"

namespace documents {
namespace {

std::string PdfText(const std::string& path) {
  std::string out;
  FILE* pipe = ::popen(("pdftotext -layout -enc UTF-8 '" + path + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

class PrintUnderWindowManager : public form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"SPED", "ANACON", "BANKT", "CODMERC", "TODO_C", "TOACT", "OPER"});
    shell::Globals& g = shell::Glob();
    // The invoice library and its font tables lie beside the executable.
    std::array<char, 4096> exe{};
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    const std::string path(exe.data(), n > 0 ? static_cast<size_t>(n) : 0);
    g.installFolder = path.substr(0, path.rfind('/') + 1);
    std::filesystem::create_directories(folders_.year + "doc");
    g.settings.scadenze = true;
    EInvoiceCompany();
    TakeEInvoices("CLIENTE WM", &xml_);
  }
  void TearDown() override {
    form::SetFormCommand("GESTIONE", {});
    SetEInvoiceWriters({}, {});
    FormTest::TearDown();
  }

  // A DDT of two stock items and a service, invoiced by the batch issue.
  uint32_t InvoiceFromDdt() {
    AddItem("1", 50, 500);
    AddItem("2", 50, 500);
    AddDocument("BVD", "CLIENTE WM", {{"1", 3, 40}, {"2", 2, 65.5}, {"", 1, 170.8, "", "P", ""}});
    const std::vector<uint32_t> made = InvoiceOpenDdts();
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? 0 : made[0];
  }

  std::string xml_;
};

TEST_F(PrintUnderWindowManager, FormAndListPrintTheSameInvoice) {
  const uint32_t recno = InvoiceFromDdt();
  ASSERT_NE(recno, 0u);
  std::string formPdf;
  // "Gestione documento" opens the real action dialog; "Visualizza Stampa"
  // is pressed once it shows, and the printer runs after it closes.
  form::SetFormCommand("GESTIONE", [&](form::MOVIFORM& window) {
    form::DocManEnv env;
    env.dialogs = [](const std::string& name, const form::ActionRequest& q) -> std::optional<form::ActionChoice> {
      if (name != "GESTDDTFATTV") return std::nullopt;
      lists::GESTDDTFATTV d(QApplication::activeWindow(), q, q.nome, q.numprot);
      QTimer::singleShot(300, &d, [&d] { QTest::mouseClick(d.Button("PREV"), Qt::LeftButton); });
      d.exec();
      return d.Result();
    };
    env.print = [&](form::MoviformLogic& logic, const form::ActionChoice& choice) {
      form::DocPrintEnv print;
      print.prdoc = [&](std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& o,
                        std::vector<std::string> attached) {
        PrintOptions confirmed = o;
        confirmed.askProgressive = [](const std::string& n, auto&&...) {
          return std::optional<std::string>(ProgressiveText(ProgressiveProposal(n)));
        };
        auto result = PRDOC(docs, headers, confirmed, attached);
        formPdf = docs.empty() ? std::string() : docs[0].pdfFile;
        return result;
      };
      form::PrintDocument(logic, choice, print);
    };
    form::GESTIONE(window.Logic(), env);
  });
  QPointer<form::MOVIFORM> window = form::EDITFORM(nullptr, Params("V", "F", recno));
  ASSERT_TRUE(window);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, 10000)) << "the window manager never activated the form";
  QTest::mouseClick(window->Button("GESTIONE"), Qt::LeftButton);
  EXPECT_TRUE(
      zubo::testwait::WaitFor([&] { return !formPdf.empty() && !xml_.empty(); }, "the form's print and e-invoice"));
  std::string told;
  for (const auto& e : sink_.Entries()) told += "\n" + e.title + ": " + e.text;
  ASSERT_FALSE(formPdf.empty()) << "the form printed nothing; messages:" << told;
  ASSERT_FALSE(xml_.empty()) << "the form wrote no e-invoice";
  const std::string fromFormText = PdfText(formPdf);
  const std::string fromFormXml = form::testsupport::FileBytes(xml_);
  if (window) window->close();

  // The list's reprint of the same invoice.
  xml_.clear();
  MOVIDOC headers;
  std::vector<PrintDoc> docs(1);
  docs[0].recno = recno;
  PRDOC(docs, headers, {.mode = 0});
  ASSERT_FALSE(docs[0].pdfFile.empty());
  ASSERT_FALSE(xml_.empty());
  EXPECT_EQ(PdfText(docs[0].pdfFile), fromFormText);
  EXPECT_EQ(form::testsupport::FileBytes(xml_), fromFormXml);

  // Every row is there: 3 x 40 + 2 x 65,50 + 170,80 = 421,80, VAT 92,80.
  for (const char* shown : {"ARTICOLO 1", "ARTICOLO 2", "VOCE LIBERA", "421,80", "514,60"}) {
    EXPECT_NE(fromFormText.find(shown), std::string::npos) << shown << " missing from\n" << fromFormText;
  }
  size_t lines = 0;
  for (size_t at = fromFormXml.find("<DettaglioLinee>"); at != std::string::npos;
       at = fromFormXml.find("<DettaglioLinee>", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
  EXPECT_NE(fromFormXml.find("<ImportoTotaleDocumento>514.60</ImportoTotaleDocumento>"), std::string::npos);
}

}  // namespace
}  // namespace documents
