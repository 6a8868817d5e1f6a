/*
 * Saves rows on documents through SALVARIGA and checks what each save leaves behind. A test puts
 * items in stock, builds a form for one kind of document, saves, then compares the item's totals,
 * the lines in the journal table, the form's row list and the recorded messages with literal
 * figures. The row list and the message sink belong to the fixture, so they build up over the
 * saves of one test. That is why tests index rows by save order and clear the sink between cases.
 * Settings, locks and queued answers must be in place before the save that depends on them.
 */
#include "documents/rows/row_save.h"

#include <gtest/gtest.h>

#include "documents/rows/rows_test_support.h"
#include "items/core/barcode.h"
#include "documents/lines/job_charge.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "plant/upcomm.h"
#include "records/extrig.h"
#include "registry/lookups.h"

namespace documents {
namespace {

using testsupport::Line;
using testsupport::SiteRows;
using testsupport::Totals;
using Event = rt::RecordingSink::Event;

class RowSaveTest : public testsupport::RowsTest {
 protected:
  // Looks the item up by its code with only quantity, price and discount set. Tests that need a
  // temporary code, an XML line or the extended description call SALVARIGA directly. A price of 0
  // leaves the pricing to the save.
  RowSaveResult Save(RowSaveForm& f, const std::string& code, double qty, double price = 0,
                     const std::string& discount = "") {
    items::RowRequest r;
    r.quantity = qty;
    r.unitPrice = price;
    r.discount = discount;
    return SALVARIGA(f, RowItem::Code(Code(code)), r);
  }
  // Holds the texts since the sink was last cleared, not just those of the latest save.
  std::vector<std::string> Errors() { return sink_.Texts(Event::Error); }
  std::vector<std::string> Warnings() { return sink_.Texts(Event::Warning); }
};

// One row on a document of one causale: what it does to the item and lines.
struct StockCase {
  const char* name;
  const char* causale;
  const char* stato;
  // The figures read as stock, stock value, quantity on order, quantity committed and unit cost,
  // so {10, 45, 0, 0, 4.5} is 10 pieces worth 45 at 4.5 each.
  Totals before;
  double qty;
  double price;
  const char* discount;
  bool negativeAllowed;
  bool ok;
  Totals after;
  // Empty when the save is refused, because the whole journal is compared and not only the new
  // line.
  std::vector<Line> lines;
  const char* error;  // "" for none
};

class RowSaveStockTest : public RowSaveTest, public ::testing::WithParamInterface<StockCase> {};

// Runs one case from an empty journal: a single item, a single save, then every trace of it. A
// refused case must leave the totals as they were, no line and no entry in the row list.
TEST_P(RowSaveStockTest, MovesTheItemAndWritesTheLine) {
  const StockCase& c = GetParam();
  // Set before the save and in each case, since the fixture's SetUp turns negative stock off.
  shell::Glob().settings.giacenzaMeno = c.negativeAllowed;
  AddItem(Code("1"), "I", c.before);
  RowSaveForm f = Form(c.causale, "7", c.stato);
  const RowSaveResult r = Save(f, "1", c.qty, c.price, c.discount);
  EXPECT_EQ(r.ok, c.ok);
  EXPECT_EQ(r.written, c.ok);
  EXPECT_EQ(TotalsOf(Code("1")), c.after);
  EXPECT_EQ(Lines(), c.lines);
  EXPECT_EQ(rows_.size(), c.ok ? 1u : 0u);
  if (std::string(c.error).empty()) {
    EXPECT_TRUE(Errors().empty());
  } else {
    // Stops the test here if the count is wrong, as the next line indexes the first error.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], c.error);
  }
}

// Purchase: 10 at 5 less 10% is worth 45, so the unit cost becomes 4.5. Oversold DDT: 3 leave a
// stock of 2 at cost 4, giving 2 - 3 = -1 pieces and 8 - 12 = -4 of value, with the cost still 4.
// Sales value the outgoing stock at cost, not at the price of 9. The mark at the end of a line is
// X where stock moved, O where an order was booked and empty for the quote, which differs from the
// sales order only in its state G.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowSaveStockTest,
    ::testing::Values(
        StockCase{"purchase DDT loads at the net price", "BAD", "R", {0, 0}, 10, 5, "10", false, true,
                  {10, 45, 0, 0, 4.5}, {{"D:7", "1", 10, "X"}}, ""},
        StockCase{"sales invoice empties the stock and its value", "BVF", "R", {10, 40}, 10, 9, "", false, true,
                  {0, 0, 0, 0, 0}, {{"F:7", "1", 10, "X"}}, ""},
        StockCase{"sales DDT short of stock is refused", "BVD", "R", {2, 8}, 3, 9, "", false, false, {2, 8, 0, 0, 4},
                  {}, "L' articolo ARTICOLO 1 non è disponibile."
                  "\rLa riga non è stata salvata."
                  "\rLa giacenza si carica con un documento d'acquisto o da Magazzino > Movimenti diversi; "
                  "la vendita senza giacenza si permette in Servizi > Preferenze > Magazzino, \"Giacenza negativa\"."},
        StockCase{"sales DDT short of stock with negative stock allowed", "BVD", "R", {2, 8}, 3, 9, "", true, true,
                  {-1, -4, 0, 0, 4}, {{"D:7", "1", 3, "X"}}, ""},
        StockCase{"sales order is never refused for stock and commits", "BVO", "R", {2, 8}, 3, 9, "", false, true,
                  {2, 8, 0, 3, 4}, {{"O:7", "1", 3, "O"}}, ""},
        StockCase{"quote changes no figure", "BVO", "G", {2, 8}, 3, 9, "", false, true, {2, 8, 0, 0, 4},
                  {{"O:7", "1", 3, ""}}, ""},
        StockCase{"purchase order orders", "BAO", "R", {0, 0}, 5, 2, "", false, true, {0, 0, 5, 0, 0},
                  {{"O:7", "1", 5, "O"}}, ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        // GoogleTest refuses spaces and punctuation in parameter names, so they become
        // underscores. The cast is needed because isalnum is undefined for negative char values.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// The subject's VAT regime is asked for only where a row needs it: an item
// with no VAT code of its own, for a subject without one.
TEST_F(RowSaveTest, OnlyARowWithoutAnyVatCodeWarnsOfTheSubjectsRegime) {
  AddItem(Code("1"), "I", {5, 10});
  AddItem(Code("2"), "I", {5, 10});
  // Only item 2 gets a VAT code; item 1 stays without one.
  SetVat(Code("2"));
  RowSaveForm f = Form("BVD", "7");
  // The item with a VAT code goes first: warnings accumulate, so the empty check has to come
  // before the row that warns.
  ASSERT_TRUE(Save(f, "2", 1).written);
  EXPECT_TRUE(Warnings().empty());
  // The missing regime is only a warning, and the row is still written.
  ASSERT_TRUE(Save(f, "1", 1).written);
  EXPECT_EQ(Warnings(), std::vector<std::string>{registry::kNoVatRegime});
}

// Follows one purchase row into three places that must agree: the result, the journal record and
// the form's row list.
TEST_F(RowSaveTest, WritesTheLineFieldsTheSnapshotAndTheRowCounter) {
  AddItem(Code("1"), "I", {0, 0});
  SetPrice(Code("1"), 12, 5);
  RowSaveForm f = Form("BAD", "7");
  // The form holds the last row number used, five characters wide; the save advances it to 13 and
  // uses that for the new row.
  f.cnriga = "   12";
  const RowSaveResult r = Save(f, "1", 4, 0, "10");
  ASSERT_TRUE(r.written);
  // The row key is the 12-character protocol followed by the five-character row number, so both
  // paddings matter.
  EXPECT_EQ(r.nextrig, rt::PadL("7", 12) + "   13");
  EXPECT_EQ(f.cnriga, "   13");
  GIORMAG g({}, true, true);
  g.GoTo(r.recno);
  EXPECT_EQ(g.NEXTRIG(), r.nextrig);
  EXPECT_DOUBLE_EQ(g.LISTUFF(), 5);  // a purchase is priced at the last cost
  // The last cost of 5 less the 10% discount is 4.5; the list price of 12 plays no part.
  EXPECT_DOUBLE_EQ(g.COSTO_C(), 4.5);
  EXPECT_EQ(rt::AllTrim(g.SCONTO()), "10");
  EXPECT_EQ(rt::AllTrim(g.COD_IVA()), "22");
  EXPECT_DOUBLE_EQ(g.ALI_IVA(), 22);
  EXPECT_EQ(rt::AllTrim(g.TIPO()), "I");
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0].state, 2);
  EXPECT_EQ(rows_[0].recno, r.recno);
  EXPECT_DOUBLE_EQ(rows_[0].qtyOpen, 0);
  // The entry carries the whole quantity just saved, with nothing left open.
  EXPECT_DOUBLE_EQ(rows_[0].qtyNow, 4);
  EXPECT_EQ(rows_[0].nextrig, r.nextrig);
}

// A return is stored at the figures the stock moved by: a sales return
// comes back at the item's cost with the credit's amount as its sale value
// (and sells nothing, so no under-cost warning); a return to the supplier
// goes out at its price.
TEST_F(RowSaveTest, ReturnsKeepTheFiguresTheStockMovedBy) {
  // Both items start with 10 pieces worth 40, cost 4. The sales return brings 2 back at cost: 12
  // pieces, 40 + 8 = 48, cost still 4. The supplier return sends 2 out at 3: 8 pieces, 40 - 6 =
  // 34, cost 34 / 8 = 4.25.
  const struct {
    const char* causale;
    Totals after;
    double costoC, costoS, costoV;
  } cases[] = {{"BVN", {12, 48, 0, 0, 4}, 4, 0, 9}, {"BAN", {8, 34, 0, 0, 4.25}, 0, 3, 0}};
  int underCost = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.causale);
    // The causale doubles as the item code, so each case moves an item of its own and the first
    // cannot disturb the totals of the second.
    AddItem(Code(c.causale), "I", {10, 40});
    RowSaveForm f = Form(c.causale, "7");
    f.sottoCosto = [&underCost](const std::string&, const std::string&) { ++underCost; };
    // The second letter of the causale tells sales (V, priced 9) from purchases (priced 3).
    const RowSaveResult r = Save(f, c.causale, 2, c.causale[1] == 'V' ? 9 : 3);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(TotalsOf(Code(c.causale)), c.after);
    GIORMAG g({}, true, true);
    g.GoTo(r.recno);
    EXPECT_DOUBLE_EQ(g.COSTO_C(), c.costoC);
    EXPECT_DOUBLE_EQ(g.COSTO_S(), c.costoS);
    EXPECT_DOUBLE_EQ(g.COSTO_V(), c.costoV);
  }
  EXPECT_EQ(underCost, 0);
}

// Both items are of type P; the description decides. The one starting with SPESE is stored with
// type S, while the other keeps P and gets T in its O field.
TEST_F(RowSaveTest, AServiceNamedSpeseIsAnExpenseLineAndMovesNoStock) {
  AddItem(Code("3"), "P", {0, 0}, 0, "SPESE TRASPORTO");
  AddItem(Code("4"), "P", {0, 0}, 0, "ABBUONOX");
  RowSaveForm f = Form("BVF", "7");
  ASSERT_TRUE(Save(f, "3", 1, 10).written);
  ASSERT_TRUE(Save(f, "4", 1, 10).written);
  GIORMAG g({}, true, true);
  // The journal starts empty, so records 1 and 2 are the two rows in the order they were saved.
  g.GoTo(1);
  EXPECT_EQ(g.TIPO(), "S");
  EXPECT_EQ(g.O(), "S");
  g.GoTo(2);
  EXPECT_EQ(g.TIPO(), "P");
  EXPECT_EQ(g.O(), "T");
  EXPECT_EQ(TotalsOf(Code("3")), (Totals{0, 0}));
}

TEST_F(RowSaveTest, TheSiteMustHoldTheQuantityToo) {
  AddItem(Code("1"), "I", {5, 10});
  // The empty name is the main site. The item has 5 pieces in all, enough for the 2 asked, but the
  // shop holds just 1, so only the check by site can refuse this row.
  SetSiteRows(Code("1"), {{"", 4}, {"NEGOZIO", 1}});
  RowSaveForm f = Form("BVD", "7");
  f.csede = "NEGOZIO";
  EXPECT_FALSE(Save(f, "1", 2, 3).ok);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "L' articolo ARTICOLO 1 non è disponibile\rnella sede NEGOZIO"
                  "\rLa riga non è stata salvata."
                  "\rLa giacenza si carica con un documento d'acquisto o da Magazzino > Movimenti diversi; "
                  "la vendita senza giacenza si permette in Servizi > Preferenze > Magazzino, \"Giacenza negativa\".");
  EXPECT_TRUE(Lines().empty());
  // A refusal must leave the site quantities alone as well as the journal.
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 4}, {"NEGOZIO", 1}}));
}

TEST_F(RowSaveTest, ATransferGivesOnlyWhatItsGivingSiteHolds) {
  AddItem(Code("1"), "I", {5, 10});
  SetSiteRows(Code("1"), {{"", 4}, {"NEGOZIO", 1}});
  RowSaveForm f = Form("MI_", "7");
  f.ccbnome = "NEGOZIO";  // from the shop to the main site
  // The shop is the giver and holds 1 of the 2 asked; the 4 at the main site do not count.
  EXPECT_FALSE(Save(f, "1", 2, 0).ok);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "La q.tà richiesta di ARTICOLO 1 non è disponibile\rnel magazzino NEGOZIO\r" +
                             ShortageHint(kOpChange));
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 4}, {"NEGOZIO", 1}}));
  // The same form serves again after the refusal, this time for exactly what the shop holds.
  ASSERT_TRUE(Save(f, "1", 1, 0).written);
  EXPECT_EQ(SiteRowsOf(Code("1")), SiteRows{});  // all 5 back at the main site
  // A transfer moves pieces between sites, so the item's overall stock, value and cost do not
  // change.
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{5, 10, 0, 0, 2}));
}

TEST_F(RowSaveTest, ALockedItemIsRefusedBeforeAnythingIsWritten) {
  const uint32_t rec = AddItem(Code("1"), "I", {5, 10});
  // A second table object on the same record plays the other user; its lock must be taken before
  // the save and held until it returns.
  items::ITEMS other;
  other.GoTo(rec);
  ASSERT_TRUE(other.RLock());
  RowSaveForm f = Form("BVD", "7");
  const RowSaveResult r = Save(f, "1", 1, 3);
  other.Unlock();
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "L' articolo ARTICOLO 1 è utilizzato da un altro utente.\rNon è possibile variarne la giacenza.");
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(rows_.empty());
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{5, 10, 0, 0, 2}));
}

// A row of a job order's purchase document books its quantity and net
// amount on the job order; a job order held elsewhere refuses the row before
// the stock moves.
TEST_F(RowSaveTest, AJobOrderRowBooksItsQuantityAndNetAmount) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
  // The key has the two-digit year first and the number right-aligned after it; messages show it
  // the other way round, as 3/26.
  const std::string job = "26         3";
  plant::testsupport::MakeJobOrders(folders_, {job});
  AddItem(Code("1"), "I", {20, 80});
  SetVat(Code("1"));
  // Reads the job order's booked parts as pairs of quantity and amount, opening the table anew at
  // each call so that it sees the latest state.
  auto parts = [] {
    std::vector<std::pair<double, double>> out;
    plant::COMMPA t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) out.emplace_back(t.QTAE(), t.COSTOE());
    return out;
  };
  RowSaveForm f = Form("BAD", "7");
  f.ccomprot = job;
  ASSERT_TRUE(Save(f, "1", 5, 10, "10").written);
  // 5 at 10 is 50, less 10% is 45: the amount booked is net of the discount.
  EXPECT_EQ(parts(), (std::vector<std::pair<double, double>>{{5, 45}}));
  // A row charged to a job order is marked C, where a plain purchase row gets X.
  EXPECT_EQ(Lines(), (std::vector<Line>{{"D:7", "1", 5, "C"}}));
  plant::COMMPA other;
  other.GoTop();
  // Holding the booked part's record is enough to have the next row refused.
  ASSERT_TRUE(other.RLock());
  EXPECT_FALSE(Save(f, "1", 2, 10).ok);
  other.Unlock();
  EXPECT_EQ(Warnings(), std::vector<std::string>{plant::kJobOrderInUse});
  EXPECT_EQ(Lines().size(), 1u);
  // 20 in stock plus the first row's 5; the refused 2 never arrived.
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 25);
  EXPECT_EQ(parts(), (std::vector<std::pair<double, double>>{{5, 45}}));
}

// A job order deleted while the document is open takes no charge: the line
// is written and the clerk told which job order is gone.
TEST_F(RowSaveTest, ADeletedJobOrderTakesNoChargeAndIsNamed) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
  const std::string job = "26         3";
  plant::testsupport::MakeJobOrders(folders_, {job});
  AddItem(Code("1"), "I", {20, 80});
  SetVat(Code("1"));
  // Deleted before the save while the form still names it, as when another user removes it under
  // an open document.
  plant::testsupport::DeleteJobOrderHeader(job);
  RowSaveForm f = Form("BVD", "7");
  f.ccomprot = job;
  ASSERT_TRUE(Save(f, "1", 5, 10, "10").written);
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(plant::COMMPA({}, true, true).CountLive(), 0u);
  EXPECT_EQ(Warnings(), std::vector<std::string>{JobGoneMessage(job)});
  EXPECT_NE(JobGoneMessage(job).find("3/26"), std::string::npos);
}

TEST_F(RowSaveTest, RefusalsBeforeTheItemWriteNothing) {
  AddItem(Code("1"), "I", {5, 10});
  AddItem(Code("2"), "C", {5, 10});
  // A temporary code is the 12-character number followed by an underscore.
  AddItem(rt::PadL("3", 12) + "_", "I", {5, 10});
  struct Case {
    const char* name;
    std::function<void(RowSaveForm&)> setUp;
    const char* code;
    Event event;
    const char* text;
  };
  // Each case changes a BVD form that could otherwise be saved, so the expected message can come
  // only from that change.
  const Case cases[] = {
      {"header in use", [](RowSaveForm& f) { f.lbloccato = true; }, "1", Event::Warning,
       "Il Movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !"},
      {"first save fails",
       [](RowSaveForm& f) {
         // Phase 0 stands for a document not yet saved, so the row save first runs the salva
         // callback. Any text it returns is shown as the error and stops the row.
         f.nfase = 0;
         f.salva = [] { return std::string("Inserire la provenienza !"); };
       },
       "1", Event::Error, "Inserire la provenienza !"},
      {"fulfilled order",
       [](RowSaveForm& f) {
         f.ccaus = "BVO";
         f.identiprot = rt::PadL("3", 12);
       },
       "1", Event::Error, "L'ordine è stato evaso, la modifica sarà possibile\rsolo dal documento correlato !"},
      {"complex item on a purchase", [](RowSaveForm& f) { f.ccaus = "BAD"; }, "2", Event::Error,
       "Non è possibile effettuare operazioni di acquisto con Articoli complessi !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the count of one entry below would include the messages of earlier cases.
    sink_.Clear();
    RowSaveForm f = Form("BVD", "7");
    c.setUp(f);
    EXPECT_FALSE(Save(f, c.code, 1, 3).ok);
    ASSERT_EQ(sink_.Entries().size(), 1u);
    EXPECT_EQ(sink_.Entries()[0].event, c.event);
    EXPECT_EQ(sink_.Entries()[0].text, c.text);
  }
  // A temporary code only on a purchase order.
  sink_.Clear();
  RowSaveForm f = Form("BVD", "7");
  items::RowRequest one;
  EXPECT_FALSE(SALVARIGA(f, RowItem::Code(rt::PadL("3", 12) + "_"), one).ok);
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"Articoli con codice temporaneo possono essere inseriti solo in ordini di acquisto !"});
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{5, 10, 0, 0, 2}));
  // The same code that was refused on the sales DDT is accepted on a purchase order.
  RowSaveForm order = Form("BAO", "8");
  EXPECT_TRUE(SALVARIGA(order, RowItem::Code(rt::PadL("3", 12) + "_"), one).written);
}

TEST_F(RowSaveTest, ALinkedDocumentAsksAndADdtCarriesItsInvoice) {
  AddItem(Code("1"), "I", {5, 10});
  SetVat(Code("1"));
  RowSaveForm f = Form("BVF", "7");
  f.identiprot = rt::PadL("3", 12);
  // The answer is queued before the save, which asks its question while it runs. Answering no
  // refuses the row.
  sink_.AnswerNext(false);
  EXPECT_FALSE(Save(f, "1", 1, 3).ok);
  EXPECT_EQ(sink_.Entries().back().text,
            "La fattura risulta correlata ad altri movimenti.\r\rVuoi comunqe effettuare la modifica?");
  EXPECT_TRUE(Lines().empty());

  RowSaveForm d = Form("BVD", "8");
  d.identiprot = rt::PadL("3", 12);
  // The DDT is already invoiced under protocol 9, so its new line must carry both protocols, D:8
  // and F:9.
  d.currentFprot = rt::PadL("9", 12);
  sink_.AnswerNext(true);
  ASSERT_TRUE(Save(d, "1", 1, 3).written);
  EXPECT_EQ(sink_.Entries().back().text,
            "Il documento di trasporto risulta correlato ad altri movimenti.\r\rVuoi comunqe effettuare la modifica?");
  EXPECT_EQ(Lines(), (std::vector<Line>{{"D:8 F:9", "1", 1, "X"}}));
}

TEST_F(RowSaveTest, AnEanFindsOnlyTheItemWhoseWholeCodeItIs) {
  AddItem(Code("12"), "I", {5, 10});
  // An item whose code begins like the tail of an EAN that is no item's.
  AddItem(Code("27"), "I", {5, 10});
  const std::string ean = items::CHECKEAN("12");
  RowSaveForm f = Form("BAD", "7");
  items::RowRequest one;
  XmlLine line{{"NumeroLinea", "1"}, {"CodiceTipo", "EAN13"}, {"CodiceValore", ean}, {"Descrizione", "Vite"}};
  ASSERT_TRUE(SALVARIGA(f, RowItem::Line(line), one).written);
  // The save rewrites the caller's own line, turning the code type EAN13 into EAN.
  EXPECT_EQ(line[1].second, "EAN");
  EXPECT_EQ(Lines(), (std::vector<Line>{{"D:7", "12", 1, "X"}}));

  // 0000000000279 is no item's EAN (its check digit is wrong for 27), and
  // an unknown code with AutoIt off writes nothing.
  XmlLine other{{"NumeroLinea", "2"}, {"CodiceTipo", "EAN"}, {"CodiceValore", "0000000000271"}, {"Descrizione", "X"}};
  ASSERT_NE(items::CHECKEAN("27"), "0000000000271");
  // The result is ok although the journal still has one line, so ok alone does not mean that a row
  // was added.
  EXPECT_TRUE(SALVARIGA(f, RowItem::Line(other), one).ok);
  EXPECT_EQ(Lines().size(), 1u);
  items::ITEMS t;
  EXPECT_FALSE(FindEan(t, "1234567890128"));
  // A successful search leaves the table on the item found, which the next check reads.
  EXPECT_TRUE(FindEan(t, items::CHECKEAN("27")));
  EXPECT_EQ(rt::AllTrim(t.CODICE()), "27");
}

TEST_F(RowSaveTest, CopiesTheExtendedDescriptionOnlyWhenThereIsOne) {
  AddItem(Code("1"), "I", {0, 0});
  AddItem(Code("2"), "I", {0, 0});
  {
    items::ITEMS it;
    it.SetOrder("CODICE");
    // The key is padded to 20 characters to match the width of the code in the index.
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(Code("1"), 20))));
    ASSERT_TRUE(it.RLock());
    it.PutText("DEXT", "Testo lungo");
    ASSERT_TRUE(it.Commit());
    // The lock must go before the saves below, since a locked item is refused.
    it.Unlock();
  }
  RowSaveForm f = Form("BAD", "7");
  items::RowRequest r;
  r.extendedDescription = true;
  ASSERT_TRUE(SALVARIGA(f, RowItem::Code(Code("1")), r).written);
  ASSERT_TRUE(SALVARIGA(f, RowItem::Code(Code("2")), r).written);
  // The entry keeps the record number of its extended description, with 0 meaning none.
  EXPECT_NE(rows_[0].ext, 0u);
  EXPECT_EQ(rows_[1].ext, 0u);
  EXTRIG e({}, true, true);
  e.GoTo(rows_[0].ext);
  // The description is tied to its row by the full row key, protocol and number together.
  EXPECT_EQ(e.NRIGA(), rows_[0].nextrig);
  EXPECT_EQ(rt::AllTrim(e.DEXT()), "Testo lungo");
}

}  // namespace
}  // namespace documents
