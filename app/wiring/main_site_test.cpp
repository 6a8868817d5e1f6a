// The main site named and renamed in Servizi > Preferenze, by keys, with the
// program's own services: every site keeps its stock, read back per site
// from the table on disk and read at once by the stock checks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/wiring/program_wiring.h"
#include "base/gestglobini.h"
#include "base/globals.h"
#include "data/data_test_support.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items_test_support.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "platform/testing/processes.h"
#include "settings/preferenze.h"
#include "warehouse/stock/inventario.h"

namespace {

using Event = rt::RecordingSink::Event;
using SiteRows = std::map<std::string, double>;

class MainSiteTest : public items::testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    data::testsupport::MakeTables(folders_, {"PARAC", "MOVIDOC", "QSEDEAP", "VCORRISP"});
    shell::Glob().rightsLetter = "Z";
    {
      std::unique_ptr<data::DataTable> sites = data::OpenTable("ANAGRAFI");
      for (const char* site : {"SEDE", "MAGAZZINO B"}) {
        ASSERT_TRUE(sites->Append() && sites->PutText("NOME", site) && sites->PutText("T4", "X") && sites->Commit());
      }
    }
    AddItem(kCode, "I", "TAVOLO", 14);
    // Item 2 has stock at the unnamed main site and at SEDE.
    AddItem("2", "I", "SEDIA", 5);
    warehouse::QTASEDE rows;
    for (const auto& [code, site, qty] : {std::tuple<const char*, const char*, double>{kCode, "SEDE", 10},
                                          {kCode, "MAGAZZINO B", 4},
                                          {"2", "", 3},
                                          {"2", "SEDE", 2}}) {
      ASSERT_TRUE(rows.Append() && rows.CODICE(code) && rows.SEDE(site) && rows.QTA(qty) && rows.Commit());
    }
    // The DDTs that loaded those rows: the unnamed main site is the blank.
    for (const auto& [protocol, code, site, qty] :
         {std::tuple<const char*, const char*, const char*, double>{"1", kCode, "SEDE", 10},
          {"2", kCode, "MAGAZZINO B", 4},
          {"3", "2", "", 3},
          {"4", "2", "SEDE", 2}}) {
      documents::MOVIDOC h;
      ASSERT_TRUE(h.Append() && h.NUMPROT(rt::PadL(protocol, 12)) && h.CAUSALE("BAD") &&
                  h.DATAPROT(rt::Date::FromYmd(2024, 2, 1)) && h.TONOME(site) && h.Commit());
      documents::GIORMAG g;
      ASSERT_TRUE(g.Append() && g.DPROT(rt::PadL(protocol, 12)) && g.CODICE(code) && g.M("X") && g.TIPO("I") &&
                  g.QTA(qty) && g.Commit());
    }
    ASSERT_TRUE(shell::GESTGLOBINI(false));
  }

  // Servizi > Preferenze: "Sede / Mag. Principale" chosen by the arrow keys,
  // stored by F5.
  void ChooseMainSite(const QString& text) {
    settings::PREFERENZE d(wiring::ProgramPreferencesEnv(nullptr), nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* box = d.findChild<QComboBox*>("CB_SEDEP");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
    QTest::keyClick(box, Qt::Key_F5);
    (void)QTest::qWaitFor([&d] { return d.result() == QDialog::Accepted; }, 20000);
    ASSERT_EQ(d.result(), QDialog::Accepted);
  }

  // The item's rows as the table on disk holds them, by site name.
  static SiteRows OnDisk(const char* code = kCode) {
    SiteRows out;
    warehouse::QTASEDE t({}, true, true);
    t.SetOrder(0);
    for (uint32_t r = 1; r <= t.LastRec(); ++r) {
      if (t.GoTo(r) && !t.Deleted() && rt::RTrim(t.CODICE()) == code) out[rt::RTrim(t.SEDE())] += t.QTA();
    }
    return out;
  }

  // What the stock checks of a sale read at a site: the row, or the item's
  // stock when it is untracked and the site is the main one.
  static double AtSite(const char* site, const char* code = kCode) {
    const warehouse::SiteStock s = warehouse::TESTQ4SEDE(code, site);
    return s.untracked ? StockOf(code) : s.qty;
  }
  static double StockOf(const char* code) {
    items::ITEMS t({}, true, true);
    return t.SetOrder("CODICE") && t.Seek(db::Value(rt::PadR(code, 20))) ? t.GIACENZA() : -1;
  }

  static constexpr const char* kCode = "1";
};

TEST_F(MainSiteTest, NamingAndRenamingTheMainSiteKeepsEverySitesStock) {
  ChooseMainSite("SEDE");
  EXPECT_EQ(shell::Glob().settings.sedeP, "SEDE");
  EXPECT_EQ(OnDisk(), (SiteRows{{"", 10}, {"MAGAZZINO B", 4}}));
  EXPECT_EQ(AtSite("SEDE"), 10) << "the sale of 6 at SEDE is covered";
  EXPECT_EQ(AtSite("MAGAZZINO B"), 4);
  // Joined to the main row, item 2 lies whole at the main site: untracked.
  EXPECT_EQ(OnDisk("2"), SiteRows{});
  EXPECT_EQ(AtSite("SEDE", "2"), 5);
  const auto said = sink_.Texts(Event::Information);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Le altre postazioni"), std::string::npos) << said[0];

  // Renamed: the old main site's stock keeps the old name, the new main
  // site's its own.
  ChooseMainSite("MAGAZZINO B");
  EXPECT_EQ(OnDisk(), (SiteRows{{"", 4}, {"SEDE", 10}}));
  EXPECT_EQ(AtSite("MAGAZZINO B"), 4) << "a sale of 8 at MAGAZZINO B is not covered";
  EXPECT_EQ(AtSite("SEDE"), 10);
  EXPECT_EQ(StockOf(kCode), 14);
  // The stock recomputation rebuilds the same rows from the documents.
  ASSERT_TRUE(warehouse::INVENTARIO("").sitesRebuilt);
  EXPECT_EQ(OnDisk(), (SiteRows{{"", 4}, {"SEDE", 10}}));
  EXPECT_EQ(OnDisk("2"), (SiteRows{{"SEDE", 5}}));
  EXPECT_EQ(StockOf(kCode), 14);

  // A sale books at the new main site; unnamed again, each site keeps its own.
  ASSERT_TRUE(warehouse::QTA4SEDE(kCode, -3, "MAGAZZINO B"));
  ChooseMainSite("");
  EXPECT_EQ(OnDisk(), (SiteRows{{"MAGAZZINO B", 1}, {"SEDE", 10}}));
  EXPECT_EQ(AtSite("MAGAZZINO B"), 1);
}

// Another workstation booking the item holds its rows: the save keeps the
// old name and moves nothing, and says so; once it has gone, the save moves
// the rows.
TEST_F(MainSiteTest, RowsHeldElsewhereKeepTheOldName) {
  {
    testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
      auto t = std::make_shared<db::DbServer>();
      return t->OpenIn(folders_.year, "qtasede", true) && t->RLock(1) ? t : nullptr;  // item 1 at SEDE
    });
    ASSERT_TRUE(other.ready());
    ChooseMainSite("SEDE");
    EXPECT_EQ(shell::Glob().settings.sedeP, "");
    EXPECT_EQ(OnDisk(), (SiteRows{{"SEDE", 10}, {"MAGAZZINO B", 4}}));
    const auto errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Impossibile spostare le giacenze"), std::string::npos) << errors[0];
  }
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  EXPECT_EQ(shell::Glob().settings.sedeP, "") << "the stored name is the old one";
  ChooseMainSite("SEDE");
  EXPECT_EQ(OnDisk(), (SiteRows{{"", 10}, {"MAGAZZINO B", 4}}));
  EXPECT_EQ(AtSite("SEDE"), 10);
}

}  // namespace
