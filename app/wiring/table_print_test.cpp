// "Stampa tabella" of the maintenance windows, by its key in the real window:
// the table's list as a PDF file whose text holds the window's caption, its
// column headers and the rows it shows, opened in the viewer.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/window/contcau.h"
#include "accounts/window/pdcv.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "data/datatable.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_browser_model.h"
#include "platform/gui/function_keys.h"
#include "platform/testing/wait_for.h"
#include "pricing/window/creasconti.h"
#include "pricing/window/gruppis.h"
#include "production/addizionali.h"
#include "production/maop.h"
#include "production/maut.h"
#include "tables/aliiva.h"
#include "tables/causali.h"
#include "tables/codmt.h"
#include "tables/core/codmerc.h"
#include "tables/pagamenti.h"

namespace {

using Row = std::vector<std::pair<const char*, db::Value>>;

// Fixture for the printing test: each test starts on a fresh data folder logged in to 2024, and
// Add fills that year's tables before a window reads them.
class TablePrint : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2024"});
    shell::Glob().installFolder = pdf_test::InstallFolder();
  }
  // Writes one record through a table handle of its own, which closes on return. A failed ASSERT
  // here leaves only Add, not the test that called it, so the test goes on without the record.
  static void Add(const char* symbol, const Row& row) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [field, value] : row) ASSERT_TRUE(t->FieldPut(field, value)) << symbol << "." << field;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
};

TEST_F(TablePrint, EveryTableWindowPrintsItsColumnsAndRowsByItsKey) {
  // The literal becomes a std::string first, so that the field receives text and not whatever a
  // bare pointer would convert to.
  const auto text = [](const char* s) { return db::Value(std::string(s)); };
  // The loop below waits for at least one row in each window, so a window whose table stayed empty
  // would fail there.
  Add("IVA", {{"COD_IVA", text("97")}, {"DESCRIZ", text("ALIQUOTA DI PROVA")}, {"ALIQUOTA", 12.0}});
  Add("PAGAMEN", {{"COD_PAG", text("R97")}, {"PAGAMENTO", text("RIMESSA DI PROVA")}});
  Add("CODMERC", {{"COD_MT", text("VITERIA DI PROVA")}});
  Add("CAUSALTR", {{"CAUSALE", text("P97")}, {"DESCRIZ", text("TRASPORTO DI PROVA")}});
  Add("GRUS", {{"GRUPPO", text("GRUPPO DI PROVA")}});
  Add("TSCONTI", {{"CF", text("C")}, {"NOME", text("CLIENTE DI PROVA")}, {"FORNITORE", text("FORNITORE DI PROVA")},
                  {"CATEGORIA", text("BULLONI")}, {"SCONTO", text("10+5")}});
  Add("PDC", {{"PE", text("P")}, {"CODICE", text("0901097")}, {"TIPO", text("S")}, {"DES_MASTRO", text("COSTI")},
              {"DES_STRINO", text("SPESE")}, {"DES_SUBCON", text("SPESE DI PROVA")}});
  // The CAUCON_S and CAUCON records carry the same CAUSALE text; keep the two alike when changing
  // either.
  Add("CAUCON_S", {{"CAUSALE", text("AAA CAUSALE DI PROVA")}, {"TIPO", text("V")}});
  Add("CAUCON", {{"CAUSALE", text("AAA CAUSALE DI PROVA")}, {"ORDINE", text("1")}, {"CONTO", text("0501097")},
                 {"DESC", text("RICAVI DI PROVA")}, {"DA", text("A")}});
  Add("MACCOP", {{"NOME", text("OPERATORE DI PROVA")}});
  Add("MACCUT", {{"MU", text("M")}, {"DESCRIZ", text("TORNIO DI PROVA")}, {"OREST", 2.5}, {"COSTO", 40.0}});
  Add("ADDLAV", {{"ADDIZ", text("TRASPORTO DI PROVA")}, {"VALORE", 7.0}});

  // Factories instead of ready windows: each window is built only at its turn, with the records
  // already on disk, and the loop's unique_ptr takes ownership of the raw pointer.
  const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
      {"ALIIVA", [] { return new tables::ALIIVA; }},
      {"PAGAMENTI", [] { return new tables::PAGAMENTI; }},
      {"CODMT", [] { return new tables::CODMT(std::make_unique<tables::CODMERC>(), "M"); }},
      {"CAUSALI", [] { return new tables::CAUSALI; }},
      {"GRUPPIS", [] { return new pricing::GRUPPIS; }},
      {"CREASCONTI", [] { return new pricing::CREASCONTI; }},
      {"PDCV", [] { return new accounts::PDCV(nullptr, false); }},
      {"CONTCAU", [] { return new accounts::CONTCAU; }},
      {"MAOP", [] { return new production::MAOP; }},
      {"MAUT", [] { return new production::MAUT; }},
      {"ADDIZIONALI", [] { return new production::ADDIZIONALI; }},
  };
  // One path serves all the windows, so each pass has to clear it before printing.
  const std::string file = shell::Glob().programFolder + "PrTab.pdf";
  for (const auto& [name, make] : windows) {
    SCOPED_TRACE(name);
    std::unique_ptr<QWidget> window(make());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* browser = window->findChild<gui::DataBrowser*>();
    ASSERT_NE(browser, nullptr);
    gui::DataBrowserModel& model = *browser->Model();
    // Rows are awaited before the expected texts are gathered; read too early, the model would
    // give headers alone and the check would pass on less.
    ASSERT_TRUE(zubo::testwait::WaitFor([&model] { return model.rowCount() > 0; }, std::string(name) + " rows"));
    auto* print = window->findChild<QPushButton*>("STAMPA");
    ASSERT_NE(print, nullptr);
    // A disabled button does not answer its shortcut, so the key waits for it.
    ASSERT_TRUE(zubo::testwait::WaitFor([print] { return print->isEnabled(); }, std::string(name) + " STAMPA"));
    // What must be printed is taken from the screen, before the key: the caption, then each
    // visible column's header and cells. One row in three visible columns gives 1 + 3 * 2 = 7
    // texts.
    std::vector<std::string> expected{window->windowTitle().toStdString()};
    for (int c = 0; c < model.columnCount(); ++c) {
      if (browser->isColumnHidden(c)) continue;
      expected.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
      for (int r = 0; r < model.rowCount(); ++r) {
        // Trimmed, so padding around a value is not demanded of the PDF's text. An empty cell adds
        // "", which find meets at position 0 and so asks nothing.
        expected.push_back(model.data(model.index(r, c)).toString().trimmed().toStdString());
      }
    }
    // Without this, the previous window's PDF could be read as this one's. On the first pass there
    // may be no file, and remove then just returns false.
    std::filesystem::remove(file);
    // The sink keeps the entries of earlier windows, so the wait below looks for growth: with 1
    // already there, it needs 2.
    const size_t viewed = sink_.Texts(rt::RecordingSink::Event::Viewer).size();
    const QKeySequence f7 = gui::FunctionKeys::Sequence(7);
    // keyClick takes key and modifiers apart, so the sequence's first chord is split; sending the
    // key alone would lose any modifier.
    QTest::keyClick(window.get(), static_cast<Qt::Key>(f7[0].key()), f7[0].keyboardModifiers());
    ASSERT_TRUE(zubo::testwait::WaitFor(
        [&] { return sink_.Texts(rt::RecordingSink::Event::Viewer).size() > viewed; }, std::string(name) + " viewed"));
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    const std::string printed = pdf_test::PdfText(file);
    // Each text is sought anywhere in the print; neither order nor repetition is checked.
    for (const std::string& e : expected) {
      EXPECT_NE(printed.find(e), std::string::npos) << "\"" << e << "\"\n" << printed;
    }
  }
}

}  // namespace
