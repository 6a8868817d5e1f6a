// The production road through the warehouse: materials bought, taken out of
// stock onto a job order, the finished product loaded from the job order
// and delivered to the customer. After every step the stock of each item,
// in total and per site, is what a count of the stored lines gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "documents/form/form_test_support.h"
#include "documents/form/form_window_test_support.h"
#include "documents/form/moviform.h"
#include "items/core/items.h"
#include "items/item_list.h"
#include "data/lockr.h"
#include "documents/lines/job_charge.h"
#include "items/core/qta4sede.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commvo.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using testsupport::T;
using zubo::testwait::WaitFor;
using zubo::testwait::WaitForQueuedWork;
using Event = rt::RecordingSink::Event;

constexpr const char* kRoadJob = "26         9";
constexpr const char* kRoadJobName = "TAVOLO ROSSI";
constexpr const char* kRoadJobEntry = "9/26 TAVOLO ROSSI";
constexpr const char* kRoadSite = "SEDE NORD";

// Quantity of an item per site name ("" the main site).
using SiteCount = std::map<std::string, double>;

class JobRoadTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMESSE", "COMMPA", "COMMPA_V", "COMMVO", "CODMERC"});
    Add("ANAGRAFI", {{"NOME", T(kRoadSite)}, {"T4", T("X")}});
    Add("CAUSALTR", {{"DESCRIZ", T("SCARICO A COMMESSA")}, {"CAUSALE", T("_IS")}});
    Add("CAUSALTR", {{"DESCRIZ", T("CARICO DA PRODUZIONE")}, {"CAUSALE", T("_IC")}});
    Add("COMMESSE", {{"NPROT", T(kRoadJob)}, {"DESCRIZ", T(kRoadJobName)}, {"NOME", T("ROSSI SPA")}, {"STATO", T("R")}});
    Add("COMMESSE", {{"NPROT", T("26        10")}, {"DESCRIZ", T("SEDIA CHIUSA")}, {"STATO", T("V")}});
    AddItem("1", 0, 0);  // the material
    AddItem("2", 0, 0);  // the finished product
  }

  // The stock of `digits` per site by the count of the stored lines that
  // move stock: loads add, unloads take away, at the header's site.
  static SiteCount Counted(const std::string& digits) {
    SiteCount out;
    MOVIDOC h({}, true, true);
    h.SetOrder("PROTOCOLLO");
    GIORMAG g({}, true, true);
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      const std::string m = rt::AllTrim(g.M());
      if (rt::AllTrim(g.CODICE()) != digits || (m != "X" && m != "C")) continue;
      std::string protocol;
      for (const char* f : {"NPROT", "FPROT", "DPROT", "APROT", "OPROT"}) {
        const db::Value v = g.FieldGet(f);
        const auto* s = std::get_if<std::string>(&v);
        if (s != nullptr && !rt::AllTrim(*s).empty()) {
          protocol = *s;
          break;
        }
      }
      EXPECT_TRUE(h.Seek(db::Value(protocol)) && !h.Eof()) << protocol;
      const std::string c = rt::PadR(h.CAUSALE(), 3);
      const bool load = c[2] == 'C' || (c[1] == 'A' && (c[2] == 'D' || c[2] == 'F'));
      const bool unload = c[2] == 'S' || (c[1] == 'V' && (c[2] == 'D' || c[2] == 'F'));
      const double q = load ? g.QTA() : unload ? -g.QTA() : 0;
      out[rt::RTrim(h.TONOME())] += q;
    }
    return out;
  }

  // What the items and the per-site table say, at the sites of the count
  // and the job order's name (which is no site).
  static SiteCount Stored(const std::string& digits, const SiteCount& counted) {
    SiteCount out;
    std::vector<std::string> sites = {"", kRoadSite, kRoadJobName};
    for (const auto& [site, qty] : counted) sites.push_back(site);
    for (const std::string& site : sites) {
      const warehouse::SiteStock s = warehouse::TESTQ4SEDE(Code(digits), site);
      const double qty = s.untracked ? StockOf(digits).giacenza : s.qty;
      if (qty != 0 || counted.count(site) != 0) out[site] = qty;
    }
    return out;
  }

  static void ExpectCounted(const std::string& digits, const char* step) {
    SCOPED_TRACE(std::string(step) + ", item " + digits);
    SiteCount counted = Counted(digits);
    double total = 0;
    for (auto it = counted.begin(); it != counted.end();) {
      total += it->second;
      it = it->second == 0 ? counted.erase(it) : std::next(it);
    }
    EXPECT_EQ(StockOf(digits).giacenza, total);
    EXPECT_EQ(Stored(digits, counted), counted);
  }

  // A new document of the logic, opened as the clerk's window opens it.
  std::unique_ptr<MoviformLogic> New(const std::string& side, const std::string& kind, const char* opener,
                                     const std::string& comprot = {}) {
    auto f = std::make_unique<MoviformLogic>(FormUi{});
    FormParams p = Params(side, kind);
    p.opener = opener;
    p.comprot = comprot;
    f->Open(p);
    return f;
  }

  static void Finish(MoviformLogic& f) { testsupport::SaveToTheEnd(f); }

  // A new load from production, its job order named `name` in the name box.
  std::unique_ptr<MoviformLogic> NewProductionLoad(const char* name) {
    auto f = New("", "", kOpenerOtherMovements);
    f->State().ctl.CCBCAUSALE = "CARICO DA PRODUZIONE";
    f->LISTBOXSELECT("CCBCAUSALE");
    f->State().ctl.CCBNOME = name;
    f->EDITFOCUSCHANGE("CCBNOME");
    return f;
  }

  // A document whose name box is given `name` and whose destination box
  // the site, with one row of `qty` of `digits` at `price`, saved to the end.
  // `reason` is the reason of an other movement.
  void Enter(std::unique_ptr<MoviformLogic> f, const char* reason, const char* name, const std::string& digits,
             double qty, double price) {
    testsupport::TypeHeader(*f, reason, "7", name, kRoadSite);
    ASSERT_TRUE(f->SALVARIGA(Code(digits), qty, price));
    Finish(*f);
  }
  // An other movement of `reason` for the job order.
  void JobMovement(const char* reason, const std::string& digits, double qty) {
    Enter(New("", "", kOpenerOtherMovements), reason, kRoadJobName, digits, qty, 30);
  }

  // A new DDT of the job order window's loads ('A') or unloads ('V') tab,
  // its reason chosen and its site in the destination box; then one row by
  // "Codice" and Return and one by F2 in the item list and Return, each
  // in the grid as it is made; saved by F5.
  void RowsByKeysFromTheJobWindow(const char* side, const char* reason, const std::string& digits) {
    FormParams p = Params(side, "D");
    p.opener = side[0] == 'A' ? kOpenerJobLoad : kOpenerJobUnload;
    p.comprot = kRoadJob;
    QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBCAUSALE", reason));
    ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBDEST", kRoadSite));
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(code->isEnabled()) << "\"Codice\" off: " << code->toolTip().toStdString();
    code->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(code, QString::fromStdString(digits));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row by \"Codice\" in the grid"));
    ASSERT_TRUE(form->Button("AGGIUNGI")->isEnabled()) << "F2 - Inserisci voce off";
    QTest::keyClick(code, Qt::Key_F2);
    ASSERT_TRUE(WaitFor([&] { return form->findChild<items::ITEM*>() != nullptr; }, "the item list opened by F2"));
    QPointer<items::ITEM> picker = form->findChild<items::ITEM*>();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    auto* typed = picker->findChild<QLineEdit*>("CCODICE");
    typed->setFocus();
    ASSERT_TRUE(WaitFor([&] { return typed->hasFocus(); }, "the keys in the item list's code"));
    QTest::keyClicks(typed, QString::fromStdString(digits));
    QTest::keyClick(typed, Qt::Key_Tab);  // a short code is sought as the box is left
    ASSERT_TRUE(WaitFor([&] { return rt::AllTrim(static_cast<items::ITEMS*>(picker->Server())->CODICE()) == digits; },
                        "the item list on the code typed"));
    picker->Browser()->setFocus();
    QTest::keyClick(picker->Browser(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return picker.isNull() && form->Grid()->model()->rowCount() == 2; },
                        "the row by F2 in the grid"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_TRUE(WaitFor([&] { return form->isAncestorOf(QApplication::focusWidget()); }, "the keys back in the form")) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " in " + QApplication::focusWidget()->window()->metaObject()->className() : std::string("none")) << " active " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the movement stored by F5"))
        << ::testing::PrintToString(sink_.Entries().empty() ? std::string() : sink_.Entries().back().text);
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The stored header of `causale` (job order and site) and its lines
  // (code x quantity).
  static std::pair<std::string, std::vector<std::string>> Stored(const char* causale) {
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof() && h.CAUSALE() != causale; h.Skip()) {
    }
    if (h.Eof()) return {};
    std::vector<std::string> rows;
    GIORMAG g({}, true, true);
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (rt::AllTrim(g.APROT()) == rt::AllTrim(h.NUMPROT())) rows.push_back(rt::AllTrim(g.CODICE()) + " x " + rt::FormatItalian(g.QTA(), 0, false));
    }
    return {rt::AllTrim(h.COMPROT()) + "|" + rt::RTrim(h.TONOME()), rows};
  }
};

TEST_F(JobRoadTest, StockFollowsTheLinesFromMaterialsToDelivery) {
  // The materials bought for the job order.
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  ExpectCounted("1", "materials bought");
  EXPECT_EQ(StockOf("1").giacenza, 10);

  // Taken out of stock onto the job order.
  JobMovement("SCARICO A COMMESSA", "1", 10);
  ExpectCounted("1", "materials to the job order");
  EXPECT_EQ(StockOf("1").giacenza, 0);

  // The finished product loaded from the job order.
  JobMovement("CARICO DA PRODUZIONE", "2", 5);
  ExpectCounted("2", "product loaded");
  EXPECT_EQ(StockOf("2").giacenza, 5);
  {
    MOVIDOC h({}, true, true);
    int charged = 0;
    for (h.GoTop(); !h.Eof(); h.Skip()) charged += rt::AllTrim(h.COMPROT()) == rt::AllTrim(kRoadJob);
    EXPECT_EQ(charged, 2) << "both movements charged to the job order";
  }

  // Delivered to the customer by the job order's DDT.
  Enter(New("V", "D", kOpenerJobUnload, kRoadJob), nullptr, "ROSSI SPA", "2", 5, 100);
  ExpectCounted("2", "product delivered");
  ExpectCounted("1", "product delivered");
  EXPECT_EQ(StockOf("2").giacenza, 0);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// The window of a new other movement, by keys: a job-order reason names the
// job order in the name box, which lists the open job orders (not the
// sites), and the site in the destination box; the load is stored at that
// site and charged to the job order.
TEST_F(JobRoadTest, AJobOrderReasonOffersTheJobOrdersByKeys) {
  FormParams p = Params("", "");
  p.opener = kOpenerOtherMovements;
  QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBCAUSALE", "CARICO DA PRODUZIONE"));
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  auto* dest = form->findChild<QComboBox*>("CCBDEST");
  ASSERT_TRUE(name != nullptr && dest != nullptr);
  QStringList names, sites;
  for (int i = 0; i < name->count(); ++i) names << name->itemText(i).trimmed();
  for (int i = 0; i < dest->count(); ++i) sites << dest->itemText(i).trimmed();
  EXPECT_TRUE(names.contains(kRoadJobEntry)) << names.join("|").toStdString();
  EXPECT_FALSE(names.contains("10/26 SEDIA CHIUSA")) << "a closed job order";
  EXPECT_FALSE(names.contains(kRoadSite)) << names.join("|").toStdString();
  EXPECT_TRUE(sites.contains(kRoadSite)) << sites.join("|").toStdString();
  EXPECT_FALSE(sites.contains(kRoadJobName)) << sites.join("|").toStdString();
  const auto label = [&](QWidget* box) {
    QLabel* l = nullptr;
    for (QLabel* each : form->findChildren<QLabel*>()) {
      if (each->buddy() == box) l = each;
    }
    return l != nullptr ? l->text().remove('&').toStdString() : std::string();
  };
  EXPECT_EQ(label(name), "Commessa");
  EXPECT_EQ(label(dest), "Destinazione");
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", kRoadJobEntry));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBDEST", kRoadSite));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "2");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return StockOf("2").giacenza == 1; }, "the product loaded"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::RTrim(h.NOME()), kRoadJobName);
  EXPECT_EQ(rt::RTrim(h.TONOME()), kRoadSite);
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(kRoadJob));
  ExpectCounted("2", "loaded by keys");
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
}

// A repeat order for two customers: two open job orders of one
// description. The name box tells them apart by number, and the unload is
// charged to the one picked, by keys, the stock taken at its site.
TEST_F(JobRoadTest, TwoJobOrdersOfOneDescriptionAreToldApartByKeys) {
  Add("COMMESSE", {{"NPROT", T("26        11")}, {"DESCRIZ", T("TAVOLO")}, {"NOME", T("ROSSI SPA")}, {"STATO", T("R")}});
  Add("COMMESSE", {{"NPROT", T("26        12")}, {"DESCRIZ", T("TAVOLO")}, {"NOME", T("BIANCHI SRL")}, {"STATO", T("R")}});
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  FormParams p = Params("", "");
  p.opener = kOpenerOtherMovements;
  QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBCAUSALE", "SCARICO A COMMESSA"));
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  ASSERT_NE(name, nullptr);
  QStringList names;
  for (int i = 0; i < name->count(); ++i) names << name->itemText(i).trimmed();
  EXPECT_TRUE(names.contains("11/26 TAVOLO") && names.contains("12/26 TAVOLO")) << names.join("|").toStdString();
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", "12/26 TAVOLO"));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBDEST", kRoadSite));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return StockOf("1").giacenza == 9; }, "the material taken"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  MOVIDOC h({}, true, true);
  h.SetOrder(0);
  ASSERT_TRUE(h.GoTo(h.LastRec()));
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), "26        12");
  EXPECT_EQ(rt::RTrim(h.NOME()), "TAVOLO") << "stored by description, as the lists show it";
  EXPECT_EQ(rt::RTrim(h.TONOME()), kRoadSite);
  plant::COMMPA parts({}, true, true);
  std::vector<std::string> charged;
  for (parts.GoTop(); !parts.Eof(); parts.Skip()) charged.push_back(rt::AllTrim(parts.CODICE()));
  EXPECT_EQ(charged, std::vector<std::string>{"26        12"});
  ExpectCounted("1", "material to the second job order");
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
}

// From the job order window's unloads tab, the product's load from
// production takes its rows by "Codice" and by F2 as from Movimenti diversi,
// each in the grid; stored charged to the job order at the site chosen.
TEST_F(JobRoadTest, TheUnloadsTabsLoadFromProductionTakesRowsByCodeAndF2) {
  ASSERT_NO_FATAL_FAILURE(RowsByKeysFromTheJobWindow("V", "CARICO DA PRODUZIONE", "2"));
  const auto [header, rows] = Stored("_IC");
  EXPECT_EQ(header, rt::AllTrim(kRoadJob) + "|" + kRoadSite);
  EXPECT_EQ(rows, (std::vector<std::string>{"2 x 1", "2 x 1"}));
  EXPECT_EQ(warehouse::TESTQ4SEDE(Code("2"), kRoadSite).qty, 2);
  ExpectCounted("2", "loaded from the unloads tab by keys");
}

// From the loads tab, the material's unload onto the job order: every row
// stored under it shows in its grid, whatever reason was chosen after the
// form opened as a DDT.
TEST_F(JobRoadTest, TheLoadsTabsUnloadToTheJobOrderShowsItsRows) {
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  ASSERT_NO_FATAL_FAILURE(RowsByKeysFromTheJobWindow("A", "SCARICO A COMMESSA", "1"));
  const auto [header, rows] = Stored("_IS");
  EXPECT_EQ(header, rt::AllTrim(kRoadJob) + "|" + kRoadSite);
  EXPECT_EQ(rows, (std::vector<std::string>{"1 x 1", "1 x 1"}));
  EXPECT_EQ(warehouse::TESTQ4SEDE(Code("1"), kRoadSite).qty, 8);
  ExpectCounted("1", "taken onto the job order from the loads tab by keys");
}

// The destination box of a DDT from the job order's tabs lists the sites
// and says so: "Provenienza" for the sales DDT, "Destinazione" for the
// purchase DDT, never "Commessa"; F2 comes with the subject chosen.
TEST_F(JobRoadTest, TheJobOrdersDdtCaptionsItsSiteBoxByWhatItHolds) {
  for (const auto& [side, caption] : {std::pair{"V", "Provenienza"}, {"A", "Destinazione"}}) {
    SCOPED_TRACE(side);
    FormParams p = Params(side, "D");
    p.opener = side[0] == 'A' ? kOpenerJobLoad : kOpenerJobUnload;
    p.comprot = kRoadJob;
    QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
    auto* dest = form->findChild<QComboBox*>("CCBDEST");
    ASSERT_NE(dest, nullptr);
    QStringList sites;
    for (int i = 0; i < dest->count(); ++i) sites << dest->itemText(i).trimmed();
    EXPECT_TRUE(sites.contains(kRoadSite)) << sites.join("|").toStdString();
    QString label;
    for (QLabel* each : form->findChildren<QLabel*>()) {
      if (each->buddy() == dest) label = each->text().remove('&');
    }
    EXPECT_EQ(label.toStdString(), caption);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    name->setFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", side[0] == 'V' ? "ROSSI SPA" : "VERDI FORNITURE"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_TRUE(form->Button("AGGIUNGI")->isEnabled()) << "F2 waits for no other box than the subject";
    sink_.AnswerNext(true);
    form->close();
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form closed"));
  }
}

// The entry keeps the number whole and elides a long description to the
// width of a subject's name.
TEST(JobOrderEntryTest, NumberFirstLongDescriptionElided) {
  const std::string longer(60, 'X');
  EXPECT_EQ(JobOrderEntry({"26         9", "TAVOLO ROSSI"}), "9/26 TAVOLO ROSSI");
  const std::string elided = JobOrderEntry({"26      1234", longer});
  EXPECT_EQ(elided.size(), 30u);
  EXPECT_EQ(elided, "1234/26 " + std::string(19, 'X') + "...");
}

// The job order is deleted while its delivery is typed, after its first
// row stored it: the further rows are written without its charge, and the
// clerk is told once for the document, not at every row.
TEST_F(JobRoadTest, AJobOrderGoneIsToldOncePerDocument) {
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "2", 10, 4);
  auto f = New("V", "D", kOpenerJobUnload, kRoadJob);
  testsupport::TypeHeader(*f, nullptr, "8", "ROSSI SPA", kRoadSite);
  ASSERT_TRUE(f->SALVARIGA(Code("2"), 1, 100));
  {
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.SetOrder("PROT") && jobs.Seek(db::Value(std::string(kRoadJob))));
    ASSERT_TRUE(jobs.RLock() && jobs.Delete() && jobs.Commit());
  }
  for (int row = 0; row < 3; ++row) ASSERT_TRUE(f->SALVARIGA(Code("2"), 1, 100));
  Finish(*f);
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{JobGoneMessage(kRoadJob)});
  EXPECT_EQ(StockOf("2").giacenza, 6);
}

// The job order is deleted elsewhere before the new DDT's first row: the
// first row's save of the header finds it gone and the clerk hears it in one
// box, not once from the header and again from the row.
TEST_F(JobRoadTest, AJobOrderGoneBeforeTheFirstRowIsToldInOneBox) {
  auto f = New("A", "D", kOpenerJobLoad, kRoadJob);
  testsupport::TypeHeader(*f, nullptr, "8", "VERDI FORNITURE", kRoadSite);
  {
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.SetOrder("PROT") && jobs.Seek(db::Value(std::string(kRoadJob))));
    ASSERT_TRUE(jobs.RLock() && jobs.Delete() && jobs.Commit());
  }
  EXPECT_FALSE(f->SALVARIGA(Code("1"), 2, 4));
  std::vector<std::string> boxes;
  for (const auto& e : sink_.Entries()) boxes.push_back(e.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"La commessa 9/26 è stata eliminata da un altro operatore:\ril documento "
                                            "non è stato salvato."});
  EXPECT_EQ(StockOf("1").giacenza, 0);
}

// From Movimenti diversi: a job-order movement whose job order is deleted
// elsewhere before its first row hears it in one box (the job order named
// in its name box is no longer there), stores nothing and moves no stock.
TEST_F(JobRoadTest, AJobMovementsJobOrderGoneBeforeTheFirstRowIsToldInOneBox) {
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  sink_.Clear();
  auto f = New("", "", kOpenerOtherMovements);
  testsupport::TypeHeader(*f, "SCARICO A COMMESSA", "", kRoadJobEntry, kRoadSite);
  {
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.SetOrder("PROT") && jobs.Seek(db::Value(std::string(kRoadJob))));
    ASSERT_TRUE(jobs.RLock() && jobs.Delete() && jobs.Commit());
  }
  EXPECT_FALSE(f->SALVARIGA(Code("1"), 2, 4));
  std::vector<std::string> boxes;
  for (const auto& e : sink_.Entries()) boxes.push_back(e.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"La commessa \"9/26 TAVOLO ROSSI\" non esiste o è chiusa !"});
  EXPECT_EQ(StockOf("1").giacenza, 10);
  ExpectCounted("1", "the movement refused");
  MOVIDOC h({}, true, true);
  int named = 0;
  for (h.GoTop(); !h.Eof(); h.Skip()) named += rt::AllTrim(h.COMPROT()) == rt::AllTrim(kRoadJob);
  EXPECT_EQ(named, 0);
}

// Another workstation deletes the job order while its purchase DDT is typed
// here: the deletion holds the job order, finds no document of it, and
// takes a moment over its other records before the header goes. The DDT's
// first save waits for it and is told the job order is gone: no document
// is left naming it, no stock moved.
TEST_F(JobRoadTest, AJobOrderDeletedWhileItsDdtIsTypedLeavesNoDocumentNamingIt) {
  auto f = New("A", "D", kOpenerJobLoad, kRoadJob);
  testsupport::TypeHeader(*f, nullptr, "8", "VERDI FORNITURE", kRoadSite);
  data::testsupport::QuickPauseClock realWaits;  // the hold waits for the other process for real
  data::ScopedRetryClock realGuard{realWaits};
  testing_support::HoldingProcess deletion([]() -> std::shared_ptr<void> {
    auto jobs = std::make_shared<plant::COMMESSE>();
    if (!jobs->SetOrder("PROT") || !jobs->Seek(db::Value(std::string(kRoadJob))) || !data::LOCKR(*jobs, 1)) {
      return nullptr;
    }
    MOVIDOC docs({}, true, true);
    if (docs.SetOrder("COMDATA") && docs.Seek(db::Value(std::string(kRoadJob))) && !docs.Eof() &&
        rt::RTrim(docs.COMPROT()) == rt::RTrim(kRoadJob)) {
      return nullptr;  // a document of it: the deletion is refused
    }
    std::thread([jobs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      jobs->Delete() && jobs->Commit();
      data::UNLOCKR(*jobs);
    }).detach();
    return jobs;
  });
  ASSERT_TRUE(deletion.ready());
  EXPECT_FALSE(f->SALVARIGA(Code("1"), 2, 4));
  deletion.LetGo();
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La commessa 9/26 è stata eliminata da un altro operatore:\ril documento non è "
                                     "stato salvato."});
  MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof(); h.Skip()) EXPECT_NE(rt::AllTrim(h.COMPROT()), rt::AllTrim(kRoadJob)) << "a header names it";
  EXPECT_EQ(StockOf("1").giacenza, 0);
  plant::COMMPA parts({}, true, true);
  parts.GoTop();
  EXPECT_TRUE(parts.Eof()) << "nothing charged";
}

// A load typed rows first: the first row asks for the site before anything
// is booked (a row booked at no site left a site that could no longer be
// chosen, and every save refused, the rows lost with the abandon); chosen
// then, the row and the save go through.
TEST_F(JobRoadTest, ALoadAsksForItsSiteBeforeItsFirstRow) {
  auto f = NewProductionLoad(kRoadJobName);
  FormState& s = f->State();
  EXPECT_FALSE(f->SALVARIGA(Code("2"), 5, 30));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Inserire la destinazione !"});
  EXPECT_EQ(f->FocusRequest(), "CCBDEST");
  EXPECT_EQ(StockOf("2").giacenza, 0);
  s.ctl.CCBDEST = kRoadSite;
  f->LISTBOXSELECT("CCBDEST");
  EXPECT_EQ(s.ctl.CCBDEST, kRoadSite);
  ASSERT_TRUE(f->SALVARIGA(Code("2"), 5, 30));
  Finish(*f);
  ExpectCounted("2", "product loaded");
  EXPECT_EQ(StockOf("2").giacenza, 5);
}

// A load from production typed without a document number or date: it is
// stored dated as recorded, never without a date.
TEST_F(JobRoadTest, AMovementWithoutNumberOrDateIsStoredWithTheProtocolDate) {
  auto f = NewProductionLoad(kRoadJobEntry);
  FormState& s = f->State();
  s.ctl.CCBDEST = kRoadSite;
  f->LISTBOXSELECT("CCBDEST");
  ASSERT_TRUE(s.ctl.CDATADOC.IsEmpty());
  const rt::Date recorded = s.ctl.CDATAPROT;
  ASSERT_TRUE(f->SALVARIGA(Code("2"), 5, 30));
  Finish(*f);
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTop() && !h.Eof());
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(kRoadJob));
  EXPECT_FALSE(h.DATADOC().IsEmpty());
  EXPECT_EQ(rt::DTOS(h.DATADOC()), rt::DTOS(recorded));
  EXPECT_EQ(rt::DTOS(h.DATAPROT()), rt::DTOS(recorded));
  // One stored undated before is dated by its next save.
  const uint32_t recno = h.RecNo();
  {
    MOVIDOC undated;
    ASSERT_TRUE(undated.GoTo(recno) && undated.RLock() && undated.DATADOC(rt::Date()) && undated.Commit());
    undated.Unlock();
  }
  FormParams p = Params("I", "C", recno);
  p.opener = kOpenerOtherMovements;
  p.comprot = h.COMPROT();
  MoviformLogic again{FormUi{}};
  again.Open(p);
  Finish(again);
  MOVIDOC read({}, true, true);
  ASSERT_TRUE(read.GoTo(recno));
  EXPECT_EQ(rt::DTOS(read.DATADOC()), rt::DTOS(recorded));
}

// A job-order movement typed with a number of its own but no date: stored
// dated as recorded all the same, for either direction.
TEST_F(JobRoadTest, AMovementWithANumberButNoDateIsStoredWithTheProtocolDate) {
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  for (const char* reason : {"SCARICO A COMMESSA", "CARICO DA PRODUZIONE"}) {
    SCOPED_TRACE(reason);
    auto f = New("", "", kOpenerOtherMovements);
    testsupport::TypeHeader(*f, reason, "15", kRoadJobEntry, kRoadSite);
    FormState& s = f->State();
    s.ctl.CDATADOC = rt::Date();
    const rt::Date recorded = s.ctl.CDATAPROT;
    ASSERT_TRUE(f->SALVARIGA(Code(reason[0] == 'S' ? "1" : "2"), 2, 30));
    Finish(*f);
    MOVIDOC h({}, true, true);
    bool found = false;
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (rt::AllTrim(h.NUMDOC()) != "15" || rt::RTrim(h.DCAUSAL()) != reason) continue;
      found = true;
      EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(kRoadJob));
      EXPECT_EQ(rt::DTOS(h.DATADOC()), rt::DTOS(recorded));
    }
    EXPECT_TRUE(found);
  }
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// A job-order unload and load made from the job order's window at a second
// site, reopened and given another site (which stays where the booked stock
// lies); then the load lowered to 0 (kept, as a row never stands at 0) and
// deleted. Stock per site follows the stored lines at every step, and the
// job order's charge ends as before the load.
TEST_F(JobRoadTest, JobMovementsReopenedAtAnotherSiteAndALoadTakenBack) {
  constexpr const char* kOther = "SEDE SUD";
  Add("ANAGRAFI", {{"NOME", T(kOther)}, {"T4", T("X")}});
  Add("COMMVO", {{"NPROT", T(kRoadJob)}, {"COMP", T("    1")}});
  Add("COMMPA_V", {{"CODICE", T(plant::JobKey(kRoadJob, 20))}, {"COMPON", T(Code("2"))}, {"TIPO", T("B")},
                   {"PROPRI", T(rt::PadR(rt::PadL("0", 12), 20))}, {"IDENTI", T(rt::PadR(rt::PadL("1", 12), 20))}});
  Enter(New("A", "D", kOpenerDocuments), nullptr, "VERDI FORNITURE", "1", 10, 4);
  {
    auto f = New("A", "D", kOpenerDocuments);
    testsupport::TypeHeader(*f, nullptr, "8", "VERDI FORNITURE", kOther);
    ASSERT_TRUE(f->SALVARIGA(Code("1"), 10, 4));
    Finish(*f);
  }
  const auto charged = [](const std::string& digits) {
    plant::COMMPA parts({}, true, true);
    parts.SetOrder("CODICE");
    if (!parts.Seek(db::Value(plant::JobKey(kRoadJob, 20) + rt::PadR(Code(digits), 20))) || parts.Eof()) {
      return std::pair{0.0, 0.0};
    }
    return std::pair{rt::Round(parts.QTAE(), 3), rt::Round(parts.COSTOE(), 2)};
  };
  // Made from the job order's window: its loads tab and its unloads tab.
  Enter(New("A", "D", kOpenerJobLoad, kRoadJob), "SCARICO A COMMESSA", kRoadJobEntry, "1", 3, 30);
  Enter(New("V", "D", kOpenerJobUnload, kRoadJob), "CARICO DA PRODUZIONE", kRoadJobEntry, "2", 2, 30);
  EXPECT_EQ(warehouse::TESTQ4SEDE(Code("1"), kRoadSite).qty, 7);
  EXPECT_EQ(warehouse::TESTQ4SEDE(Code("2"), kRoadSite).qty, 2);
  const std::pair<double, double> material = charged("1");
  EXPECT_EQ(material, (std::pair{3.0, 90.0}));
  const std::pair<double, double> product = charged("2");
  EXPECT_EQ(product.second, 0) << "a product the job order makes costs nothing more";

  // Reopened from Movimenti diversi, or from the job order's window (its
  // loads tab holds the materials taken onto it, its unloads tab the
  // products loaded from it).
  const auto reopen = [](const char* causale, bool fromJob) {
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.CAUSALE() == causale) break;
    }
    EXPECT_FALSE(h.Eof()) << causale;
    FormParams p;
    p.side = "I";
    p.kind = std::string(1, causale[2]);
    p.mode = kModeEdit;
    p.recno = h.RecNo();
    p.opener = !fromJob ? kOpenerOtherMovements : causale[2] == 'S' ? kOpenerJobLoad : kOpenerJobUnload;
    p.comprot = h.COMPROT();
    auto f = std::make_unique<MoviformLogic>(FormUi{});
    f->Open(p);
    return f;
  };
  for (const auto& [causale, fromJob] : {std::pair{"_IS", false}, {"_IC", false}, {"_IS", true}, {"_IC", true}}) {
    SCOPED_TRACE(std::string(causale) + (fromJob ? " from the job order" : ""));
    auto f = reopen(causale, fromJob);
    f->State().ctl.CCBDEST = kOther;
    f->LISTBOXSELECT("CCBDEST");
    EXPECT_EQ(f->State().ctl.CCBDEST, kRoadSite) << "a stored movement's site stays where its stock lies";
    Finish(*f);
    ExpectCounted("1", "reopened at another site");
    ExpectCounted("2", "reopened at another site");
  }
  EXPECT_EQ(charged("1"), material);
  EXPECT_EQ(charged("2"), product);

  {
    auto f = reopen("_IC", true);
    ASSERT_EQ(f->State().ARIGHE.size(), 1u);
    const uint32_t line = f->State().ARIGHE[0].recno;
    f->EditQuantity(line, 0);
    ExpectCounted("2", "the load lowered to 0");
    EXPECT_EQ(StockOf("2").giacenza, 2);
    sink_.AnswerNext(true);
    f->RIMUOVI(line);
    Finish(*f);
  }
  ExpectCounted("2", "the load deleted");
  EXPECT_EQ(StockOf("2").giacenza, 0);
  EXPECT_EQ(charged("2"), (std::pair{0.0, 0.0}));
  EXPECT_EQ(charged("1"), material);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// The job order's DDT, by keys: its code box is off and says, in its
// tooltip and in the status line, how rows are added; saved without rows it
// asks first, and a "no" stores nothing and takes no number.
TEST_F(JobRoadTest, AJobOrdersDdtSaysHowRowsComeAndAsksBeforeSavingNone) {
  FormParams p = Params("V", "D");
  p.opener = kOpenerJobUnload;
  p.comprot = kRoadJob;
  QPointer<MOVIFORM> form = EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  auto* status = form->findChild<QLabel*>("FTMSG");
  ASSERT_TRUE(code != nullptr && status != nullptr);
  EXPECT_FALSE(code->isEnabled());
  EXPECT_EQ(code->toolTip().toStdString(), "Le righe si aggiungono con F2 - Inserisci voce.");
  EXPECT_EQ(status->text(), code->toolTip());
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBNOME", "ROSSI SPA"));
  ASSERT_NO_FATAL_FAILURE(testsupport::Choose(form, "CCBDEST", kRoadSite));
  const auto headers = [] {
    MOVIDOC h({}, true, true);
    int n = 0;
    for (h.GoTop(); !h.Eof(); h.Skip()) ++n;
    return n;
  };
  sink_.AnswerNext(false);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Il documento non contiene righe.\r\rConfermi il salvataggio ?"});
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  ASSERT_TRUE(form && form->isVisible());
  EXPECT_EQ(headers(), 0) << "nothing stored";
  EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text(), "") << "no number taken";
  // Asked again, and stored on a "yes".
  sink_.Clear();
  sink_.AnswerNext(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_EQ(headers(), 1);
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
}

}  // namespace
}  // namespace documents::form
