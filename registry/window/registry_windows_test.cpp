// The print, search and activity windows of the registry, driven offscreen.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "pdf/test_support.h"
#include "registry/registry_test_support.h"
#include "registry/window/anafind.h"
#include "registry/window/anagrafica.h"
#include "registry/window/anamovi.h"
#include "registry/window/registry_gui_test_support.h"
#include "registry/window/stampaana.h"

namespace registry_windows_test {

using registry::ANAFIND;
using registry::ANAMOVI;
using registry::STAMPAANA;

// Builds on RegistryTest and not on RegistryWindowTest, so that class's SETDIZ call is not made
// here; the print command test makes it itself.
class RegistryWindowsTest : public registry::testsupport::RegistryTest {};

// Clienti must be the current category although Altri sorts before it, and Laser the current
// printer although Aghi does.
TEST_F(RegistryWindowsTest, PrintDialogOpensOnTheRegistryListAndFollowsTheReportChosen) {
  STAMPAANA dialog(nullptr, {"Laser", "Aghi"}, "Laser");
  EXPECT_TRUE(dialog.Radio("RBANAGRAFI")->isChecked());
  EXPECT_TRUE(dialog.Radio("RBCOMPLETA")->isChecked());
  EXPECT_FALSE(dialog.CBCATANA()->isEnabled());
  EXPECT_EQ(dialog.CBCATANA()->currentText(), "Clienti");
  EXPECT_EQ(dialog.CBCATANA()->count(), 4);
  EXPECT_FALSE(dialog.GB4()->isEnabled());
  EXPECT_TRUE(dialog.Radio("RBALFA")->isChecked());
  EXPECT_FALSE(dialog.Button("AIUTO")->isEnabled());
  EXPECT_EQ(dialog.CBPRINTERS()->currentText(), "Laser");

  // A click is needed: BUTTONCLICK hangs on the clicked signal, which setChecked() does not send.
  QTest::mouseClick(dialog.Radio("RBC_ECO"), Qt::LeftButton);
  EXPECT_TRUE(dialog.Radio("RBCAT_ANA")->isChecked());
  EXPECT_FALSE(dialog.Radio("RBCOMPLETA")->isEnabled());
  EXPECT_EQ(dialog.CBCATANA()->count(), 2);
  EXPECT_TRUE(dialog.CBCATANA()->isEnabled());
  EXPECT_TRUE(dialog.GB4()->isEnabled());
  QTest::mouseClick(dialog.Radio("RBFATT"), Qt::LeftButton);
  dialog.CBCATANA()->setCurrentIndex(dialog.CBCATANA()->findText("Fornitori"));
  // PREVIEW clears LSUSTAMPANTE and then goes the way of SALVA, so this one call also fills the
  // choice checked below.
  dialog.PREVIEW();
  const registry::PrintChoice& c = dialog.Choice();
  EXPECT_TRUE(c.LCONFERMATO);
  EXPECT_EQ(c.CTIPOSTAMPA, "E");
  EXPECT_EQ(c.CCATEGORIA, "Fornitori");
  EXPECT_TRUE(c.LPERFATTURATO);
  EXPECT_FALSE(c.LSUSTAMPANTE);
  EXPECT_EQ(c.CSTAMPANTE, "Laser");
}

// Per fatturato stays checked in its disabled box when the telephone list is chosen; LPERFATTURATO
// must still be false because Save() accepts it only with report type E.
TEST_F(RegistryWindowsTest, PrintDialogBackToTheListRestoresEveryKindAndIgnoresTheOrder) {
  STAMPAANA dialog(nullptr, {}, "");
  QTest::mouseClick(dialog.Radio("RBC_ECO"), Qt::LeftButton);
  QTest::mouseClick(dialog.Radio("RBFATT"), Qt::LeftButton);
  QTest::mouseClick(dialog.Radio("RBTELEFONICO"), Qt::LeftButton);
  EXPECT_EQ(dialog.CBCATANA()->count(), 4);
  EXPECT_TRUE(dialog.Radio("RBCOMPLETA")->isEnabled() && dialog.Radio("RBCOMPLETA")->isChecked());
  QTest::mouseClick(dialog.Radio("RBCAT_ANA"), Qt::LeftButton);
  // Sedi is missing from the economic list, so finding it shows that the full one is back.
  dialog.CBCATANA()->setCurrentIndex(dialog.CBCATANA()->findText("Sedi"));
  dialog.SALVA();
  EXPECT_EQ(dialog.Choice().CTIPOSTAMPA, "T");
  EXPECT_EQ(dialog.Choice().CCATEGORIA, "Sedi");
  EXPECT_FALSE(dialog.Choice().LPERFATTURATO);
  EXPECT_TRUE(dialog.Choice().LSUSTAMPANTE);

  STAMPAANA cancelled(nullptr, {}, "");
  cancelled.ABBANDONA();
  EXPECT_FALSE(cancelled.Choice().LCONFERMATO);
}

// One subject and one contact of his, both in Forlì, give two rows: the subject first, then the
// contact with its address in column 1.
TEST_F(RegistryWindowsTest, SearchListsMatchesAndAnotherFieldEmptiesTheList) {
  AddSubject("ROSSI MARIO", {{"CITTA", std::string("Forlì")}});
  AddContact("ROSSI MARIO", 1, {{"CITTA", std::string("Forlì")}, {"INDIRIZZO", std::string("Via Emilia 3")}});
  ANAFIND dialog(nullptr);
  dialog.show();
  EXPECT_EQ(dialog.LWFIND()->columnCount(), 3);
  EXPECT_EQ(dialog.LWFIND()->horizontalHeaderItem(0)->text(), "     Denominazione");

  // setCurrentIndex() does not send activated, which Qt keeps for a choice made by the user, so
  // the test sends it.
  dialog.CBCAMPO()->setCurrentIndex(4);
  emit dialog.CBCAMPO()->activated(4);  // "Città"
  EXPECT_EQ(dialog.LWFIND()->columnCount(), 4);
  // The field turns the text into capitals, and FORL still has to find the stored Forlì.
  QTest::keyClicks(dialog.CSEARCH(), "forl");
  EXPECT_EQ(dialog.CSEARCH()->text(), "FORL");
  QTest::keyClick(dialog.CSEARCH(), Qt::Key_Return);
  ASSERT_EQ(dialog.LWFIND()->rowCount(), 2);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.LWFIND()->item(0, 0)->text(), "ROSSI MARIO");
  EXPECT_EQ(dialog.LWFIND()->item(1, 1)->text(), "Via Emilia 3");

  dialog.CBCAMPO()->setCurrentIndex(0);
  emit dialog.CBCAMPO()->activated(0);
  EXPECT_EQ(dialog.LWFIND()->rowCount(), 0);
  EXPECT_TRUE(dialog.CSEARCH()->text().isEmpty());
  EXPECT_EQ(dialog.LWFIND()->columnCount(), 3);
}

// Adds a second year folder, 2023, beside the fixture's own, so that the window has a year to step
// to.
class ActivityWindowTest : public RegistryWindowsTest {
 protected:
  void SetUp() override {
    RegistryWindowsTest::SetUp();
    std::filesystem::create_directory(root_.file("2023"));
    data::testsupport::MakeTables(folders_, {"GIORMAG"});
    data::testsupport::MakeTables({folders_.data, folders_.program, root_.file("2023/")}, {"MOVIDOC", "GIORMAG"});
  }
  // Writes a document to MOVIDOC and its one item line to GIORMAG. The line refers to the document
  // through a field named after the causale: BVF gives FPROT, BVN gives NPROT, so a causale needs
  // at least two characters. A failed ASSERT leaves only this helper, not the test that called it.
  void AddInvoice(const std::string& folder, const std::string& causale, rt::Date date, const std::string& prot,
                  double importo, const std::string& item, double qta) {
    auto h = data::OpenTable("MOVIDOC", folder);
    ASSERT_TRUE(h->Append() && h->PutText("NOME", "ROSSI") && h->PutText("CAUSALE", causale) &&
                h->FieldPut("DATAPROT", date) && h->FieldPut("DATADOC", date) && h->PutText("NUMDOC", prot) &&
                h->PutText("NUMPROT", prot) && h->PutNum("IMPORTO", importo) && h->Commit());
    h->Unlock();
    auto l = data::OpenTable("GIORMAG", folder);
    ASSERT_TRUE(l->Append() && l->PutText(causale.substr(2) + "PROT", prot) && l->PutText("CODICE", item) &&
                l->PutNum("QTA", qta) && l->Commit());
    l->Unlock();
  }
};

// Totals, lists and chart through a year change and both chart modes.
TEST_F(ActivityWindowTest, YearsAndModes) {
  AddInvoice(folders_.year, "BVF", rt::Date::FromYmd(2024, 2, 1), "1", 1234.5, "A1", 3);
  AddInvoice(folders_.year, "BVN", rt::Date::FromYmd(2024, 3, 1), "2", 34.5, "A1", 1);
  AddInvoice(root_.file("2023/"), "BVF", rt::Date::FromYmd(2023, 6, 1), "9", 10, "B2", 5);
  ANAMOVI w(nullptr, registry::NomeKey("ROSSI"), "V", root_.path(), {"2023", "2024"}, "2024",
            rt::Date::FromYmd(2024, 12, 31), false);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Riepilogo cliente ROSSI");
  EXPECT_EQ(w.OKANNO()->text(), "2024");
  // BVN counts against BVF: 1234.5 - 34.5 = 1200.
  EXPECT_EQ(w.CFATT()->text(), "1.200,00");
  EXPECT_EQ(w.DLMOVI()->rowCount(), 2);
  EXPECT_EQ(w.DLMOVI()->item(0, 2)->text(), "1234,50");
  // The items list adds both quantities of A1 as stored, 3 + 1 = 4; the chart in quantity mode
  // gives the BVN one a minus sign.
  EXPECT_EQ(w.DLART()->item(0, 2)->text(), "4");
  // One row for each month, holding the month number and its value, so index 1 is February.
  ASSERT_EQ(w.ADATI().size(), 12u);
  EXPECT_EQ(w.ADATI()[1], (std::vector<double>{2, 1234.5}));
  EXPECT_EQ(w.ASETG().title, "Vendite mensili");

  // Quantity mode charts a single item, here A1 in row 0 of the items list.
  QTest::mouseClick(w.RBQTA(), Qt::LeftButton);
  EXPECT_EQ(w.ADATI()[1][1], 3);
  EXPECT_EQ(w.ADATI()[2][1], -1);
  EXPECT_EQ(w.DLART()->currentRow(), 0);

  w.ANNOPIU();  // no 2025 folder: nothing changes
  EXPECT_EQ(w.OKANNO()->text(), "2024");
  w.ANNOMENO();
  EXPECT_EQ(w.OKANNO()->text(), "2023");
  EXPECT_EQ(w.CFATT()->text(), "10,00");
  EXPECT_EQ(w.ADATI()[5][1], 0);  // the item chosen in 2024 was not moved in 2023
  // A1 has no row in the 2023 list, so none is current, and the 5 pieces of B2 moved in June stay
  // out of the chart.
  EXPECT_EQ(w.DLART()->currentRow(), -1);

  QTest::mouseClick(w.RBFATT(), Qt::LeftButton);
  EXPECT_EQ(w.ADATI()[5][1], 10);
  w.ANNOMENO();  // no 2022 folder
  EXPECT_EQ(w.OKANNO()->text(), "2023");
}

// The registry window's print command: the dialog, the report opened for
// viewing, and the list left on the tab and subject it showed.
TEST_F(RegistryWindowsTest, PrintCommandKeepsTheListOnItsSubject) {
  shell::GlobalsGuard globals;
  shell::Glob().installFolder = pdf_test::InstallFolder();
  shell::Glob().programFolder = folders_.program;
  shell::SETDIZ();
  AddSubject("ALFA", {{"T1", std::string("X")}});
  AddSubject("BETA", {{"T1", std::string("X")}});
  // GAMMA is of another kind than the customers in the window; finding it in the PDF shows that
  // the report is not limited to the tab on screen.
  AddSubject("GAMMA", {{"T2", std::string("X")}});
  registry::ANAGRAFICA window(registry::Kind::kCustomers);
  window.show();
  // Off the first row, so that a print that loses the position is noticed.
  ASSERT_TRUE(window.Table().Skip(1));
  ASSERT_EQ(rt::RTrim(window.Table().NOME()), "BETA");

  // Queued before STAMPA(), which blocks in the dialog's exec() until this handler closes it.
  registry::testsupport::WhenModal<STAMPAANA>([](STAMPAANA* dialog) { dialog->PREVIEW(); });
  window.STAMPA();
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Viewer), std::vector<std::string>{folders_.program + "PrAna.pdf"});
  EXPECT_TRUE(pdf_test::QpdfChecks(folders_.program + "PrAna.pdf"));
  EXPECT_NE(pdf_test::PdfText(folders_.program + "PrAna.pdf").find("GAMMA"), std::string::npos);
  EXPECT_EQ(rt::RTrim(window.Table().NOME()), "BETA");
  EXPECT_EQ(window.CurrentKind(), registry::Kind::kCustomers);
}

}  // namespace registry_windows_test
