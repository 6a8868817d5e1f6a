/*
 * Runs the item card against real item tables and checks what ends up in the records. The usual
 * path is to build a card, load an item or start a new one, change a copy of its values and hand
 * that to SALVA; the record is then read back through a separate table object. Other workstations
 * are played by a second table object, or by a second card in another process. Messages to the
 * clerk land in sink_, where their number and exact text are compared. Some groups of tests at the
 * end have fixtures of their own and do without the VAT codes set up for ItemCardTest.
 */
#include "items/logic/item_card_logic.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "data/record_write.h"
#include "items/core/items_test_support.h"
#include "platform/db/storage_test_util.h"
#include "platform/testing/processes.h"
#include "records/nprot.h"
#include "tables/core/iva.h"

namespace items {
namespace {

using rt::RecordingSink;

class ItemCardTest : public testsupport::ItemsTest {
 protected:
  // The base set-up runs first. "Z" is neither "A" nor "V", so the limits on what those operators
  // may write stay out of a test unless it sets another letter. The two VAT rows give the save
  // something to find when it turns a description such as "IVA 10 %" into a code and a rate.
  void SetUp() override {
    ItemsTest::SetUp();
    shell::Glob().rightsLetter = "Z";
    tables::IVA iva;
    for (const auto& [code, rate, descr] : {std::tuple{"22", 22.0, "IVA 22 %"}, {"10", 10.0, "IVA 10 %"}}) {
      ASSERT_TRUE(iva.Append());
      iva.COD_IVA(code);
      iva.ALIQUOTA(rate);
      iva.DESCRIZ(descr);
      iva.Commit();
      iva.Unlock();
    }
  }
  // Another workstation's change of one field of a record.
  void Change(uint32_t recno, const std::function<void(ITEMS&)>& put) {
    // A table object of its own keeps this lock and write apart from the card's. The lock must be
    // gone on return, or the card's next save would meet a locked record. A failing ASSERT here
    // ends only this helper, not the test that called it.
    ITEMS other;
    other.GoTo(recno);
    ASSERT_TRUE(other.RLock());
    put(other);
    ASSERT_TRUE(other.Commit());
    other.Unlock();
  }
  // Opens a new table object for each call, so a check sees the stored record and not what the
  // card's own table holds. The caller owns it.
  std::unique_ptr<ITEMS> Reader(uint32_t recno) {
    auto t = std::make_unique<ITEMS>(std::string_view{}, true, true);
    t->GoTo(recno);
    return t;
  }
};

TEST_F(ItemCardTest, NewItemTakesTheNextCodeAndIsStoredWhole) {
  // Mode 0 with record 0 and no code is a new item; the tests use 1 for a copy and 2 for editing
  // an existing record.
  ItemCardLogic card("I", 0, 0, "");
  card.StartNew();
  // The code stays empty in these values, which is what makes the save draw one from the counter.
  ItemCardValues v = card.Values();
  v.descriz = "VITE M6";
  v.listino = {1.5, 2, 3, 4};
  // The card carries only the VAT description; the save has to find the row behind it and store
  // both its code "10" and its rate 10.
  v.ivaDescr = "IVA 10 %";
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  EXPECT_EQ(card.StoredCode(), Code("1"));
  EXPECT_EQ(Counter(7), Code("1"));  // the number drawn stays drawn
  EXPECT_FALSE(card.IsNew());
  // The pointer is kept in a variable because t below refers to the table it owns.
  auto reader = Reader(card.RecNo());
  ITEMS& t = *reader;
  EXPECT_EQ(rt::RTrim(t.CODICE()), Code("1"));
  EXPECT_EQ(rt::RTrim(t.DESCRIZ()), "VITE M6");
  EXPECT_EQ(t.TIPO(), "I");
  EXPECT_EQ(rt::RTrim(t.COD_IVA()), "10");
  EXPECT_EQ(t.ALI_IVA(), 10);
  EXPECT_EQ(t.LISTINO4(), 4);
  EXPECT_TRUE(card.Table().Locks().empty());
}

TEST_F(ItemCardTest, EmptyDescriptionOrBusyCounterStoresNothing) {
  ItemCardLogic card("I", 0, 0, "");
  ItemCardValues v;
  // Blanks alone count as no description, and the refusal comes with an error the clerk can act
  // on.
  v.descriz = "   ";
  EXPECT_EQ(card.SALVA(v), CardSave::kRefused);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error), std::vector<std::string>{"Inserire la descrizione"});
  documents::NPRO counter;
  counter.GoTo(7);
  // Holding the counter's record 7 keeps the save from drawing a code. The description is now
  // valid, so the result changes from kRefused to kFailed, and the card must still be a new one
  // afterwards.
  ASSERT_TRUE(counter.RLock());
  v.descriz = "DADO";
  EXPECT_EQ(card.SALVA(v), CardSave::kFailed);
  EXPECT_TRUE(card.IsNew());
  ITEMS t({}, true, true);
  // The table has no record at all, so neither failed save appended a blank one.
  EXPECT_EQ(t.LastRec(), 0u);
}

TEST_F(ItemCardTest, SaveWritesOnlyWhatTheCardChanged) {
  const uint32_t recno = AddItem(Code("5"), "I", "BULLONE");
  ItemCardLogic card("I", 2, recno, Code("5"));
  ASSERT_TRUE(card.Load());
  // Meanwhile documents on other workstations move the figures and a price.
  Change(recno, [](ITEMS& t) {
    t.QTA_ORD(7);
    t.QTA_PRE(3);
    t.LISTINO2(9.9);
    t.GIACENZA(12);
  });
  // These values date from before the change above, so the old second price is still among them.
  // It equals what the card loaded and therefore counts as unchanged; writing it would undo the
  // 9.9.
  ItemCardValues v = card.Values();
  v.descriz = "BULLONE M8";
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  auto reader = Reader(recno);
  ITEMS& t = *reader;
  EXPECT_EQ(rt::RTrim(t.DESCRIZ()), "BULLONE M8");
  EXPECT_EQ(t.QTA_ORD(), 7);
  EXPECT_EQ(t.QTA_PRE(), 3);
  EXPECT_DOUBLE_EQ(t.LISTINO2(), 9.9);
  EXPECT_EQ(t.GIACENZA(), 12);
}

// Two clerks on one item, the other in its own process through its own
// card; records read back from disk. The same field changed both ways is
// told, shown as stored and not written, what this card alone changed is
// kept for its next save, which goes through; an item deleted meanwhile is
// told and stays deleted.
TEST_F(ItemCardTest, AFieldChangedByAnotherCardIsToldNotOverwritten) {
  const uint32_t recno = AddItem(Code("5"), "I", "BULLONE");
  ItemCardLogic card("I", 2, recno, Code("5"));
  ASSERT_TRUE(card.Load());
  // Runs the work once in another process and expects the single result 0. The work below returns
  // 2 when its load fails and 1 when its save is not written.
  const auto elsewhere = [&](const std::function<int()>& work) {
    return testing_support::RunTogether(1, [&](int) { return work(); }) == std::vector<int>{0};
  };
  ASSERT_TRUE(elsewhere([&] {
    ItemCardLogic theirs("I", 2, recno, Code("5"));
    if (!theirs.Load()) return 2;
    ItemCardValues v = theirs.Values();
    v.descriz = "BULLONE M10";
    v.listino[0] = 2.5;
    return theirs.SALVA(v) == CardSave::kWritten ? 0 : 1;
  }));
  // This card still holds what it loaded before the other save. Three cases meet here: the
  // description was changed on both sides (M10 there, M8 here), the first price only there and the
  // note only here.
  ItemCardValues v = card.Values();
  v.descriz = "BULLONE M8";
  v.note = "ZINCATO";
  EXPECT_EQ(card.SALVA(v), CardSave::kChangedElsewhere);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
            std::vector<std::string>{"L'articolo è stato modificato da un altro operatore mentre era aperto qui.\rIl "
                                     "campo Descrizione ora mostra il dato salvato: controllare e salvare di nuovo."});
  const auto disk = [this, recno] {
    auto t = Reader(recno);
    return std::tuple{rt::RTrim(t->DESCRIZ()), rt::RTrim(t->NOTE()), t->LISTINO1(), t->Deleted()};
  };
  // One clash stops the whole save: the note, which nobody else touched, is not stored either.
  EXPECT_EQ(disk(), std::tuple(std::string("BULLONE M10"), std::string(""), 2.5, false));
  EXPECT_EQ(card.Rebased().descriz, "BULLONE M10");
  EXPECT_EQ(card.Rebased().note, "ZINCATO");
  EXPECT_DOUBLE_EQ(card.Rebased().listino[0], 2.5);
  // The rebased description and price equal the stored ones, so the note is the one difference
  // left to write. The argument is a reference to the card's own rebased_ member, so SALVA must
  // not alter that member before it has finished reading the values.
  ASSERT_EQ(card.SALVA(card.Rebased()), CardSave::kWritten);
  EXPECT_EQ(disk(), std::tuple(std::string("BULLONE M10"), std::string("ZINCATO"), 2.5, false));

  ASSERT_TRUE(elsewhere([&] {
    ITEMS t;
    t.GoTo(recno);
    return data::DeleteRecord(t) == data::WriteResult::kWritten ? 0 : 1;
  }));
  v = card.Values();
  v.note = "NERO";
  EXPECT_EQ(card.SALVA(v), CardSave::kFailed);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).back(),
            "L'articolo è stato cancellato o modificato da un altro operatore.\rChiudere la scheda e riaprirla dall'elenco.");
  // The deleted record can still be read by its number: its old contents and the deletion mark
  // show that the refused save neither changed nor revived it.
  EXPECT_EQ(disk(), std::tuple(std::string("BULLONE M10"), std::string("ZINCATO"), 2.5, true));
}

TEST_F(ItemCardTest, CardWritesItsOwnItemOrNothing) {
  const uint32_t first = AddItem(Code("1"), "I", "PRIMO");
  AddItem(Code("2"), "I", "SECONDO");
  ItemCardLogic card("I", 2, first, Code("1"));
  ASSERT_TRUE(card.Load());
  card.Table().GoBottom();  // whatever moves the table, the card's item is written
  ItemCardValues v = card.Values();
  v.note = "NOTA";
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  EXPECT_EQ(rt::RTrim(Reader(first)->NOTE()), "NOTA");
  // Record 2 is the second item added and the last in the table, where GoBottom may have left the
  // cursor; its note must stay empty.
  EXPECT_EQ(rt::RTrim(Reader(2)->NOTE()), "");
  // Another workstation recodes the record: the card refuses to write.
  Change(first, [](ITEMS& t) { t.CODICE(Code("77")); });
  v.note = "ALTRA";
  EXPECT_EQ(card.SALVA(v), CardSave::kFailed);
  EXPECT_EQ(rt::RTrim(Reader(first)->NOTE()), "NOTA");
}

TEST_F(ItemCardTest, LockedRecordIsWarnedAndCanBeSavedLater) {
  const uint32_t recno = AddItem(Code("1"), "I", "PRIMO");
  ItemCardLogic card("I", 2, recno, Code("1"));
  ASSERT_TRUE(card.Load());
  ItemCardValues v = card.Values();
  v.mod = "M1";
  {
    ITEMS other;
    other.GoTo(recno);
    ASSERT_TRUE(other.RLock());
    // The other table holds the lock throughout, so this call uses up its whole retry time before
    // it gives up with one warning.
    EXPECT_EQ(card.SALVA(v), CardSave::kLocked);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  }
  // The other table object went out of scope with its lock. The same values are sent again, so the
  // failed save must not have taken them over as loaded, or the model would no longer count as
  // changed.
  EXPECT_EQ(card.SALVA(v), CardSave::kWritten);
  EXPECT_EQ(rt::RTrim(Reader(recno)->MOD()), "M1");
}

TEST_F(ItemCardTest, RightsKeepHiddenFiguresAsStored) {
  const uint32_t recno = AddItem(Code("1"), "P", "MONTAGGIO");
  Change(recno, [](ITEMS& t) {
    t.VALOR_M(25);
    t.LISTINO2(8);
  });
  // Both operators send 0 for the average value, and "A" also sends 0 for the second price, while
  // the stored 25 and 8 must survive. The note differs in each round so that the save has a real
  // change to write.
  for (const char* rights : {"A", "V"}) {
    shell::Glob().rightsLetter = rights;
    ItemCardLogic card("P", 2, recno, Code("1"));
    ASSERT_TRUE(card.Load());
    ItemCardValues v = card.Values();
    v.valorM = 0;  // shown blank to these operators
    // Making one side a std::string compares the text; two plain char pointers would compare
    // addresses.
    v.listino[1] = rights == std::string("A") ? 0 : 8;
    v.note = rights;
    ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
    EXPECT_EQ(Reader(recno)->VALOR_M(), 25) << rights;
    EXPECT_EQ(Reader(recno)->LISTINO2(), 8) << rights;
  }
  // "M" falls under neither limit, so the same field that was kept above is now written.
  shell::Glob().rightsLetter = "M";
  ItemCardLogic card("P", 2, recno, Code("1"));
  ASSERT_TRUE(card.Load());
  ItemCardValues v = card.Values();
  v.valorM = 30;
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  EXPECT_EQ(Reader(recno)->VALOR_M(), 30);
}

TEST_F(ItemCardTest, SizeColourMemberKeepsItsPlainDescription) {
  const uint32_t recno = AddItem(Code("1"), "I", "MAGLIA", 0, 40);
  Change(recno, [](ITEMS& t) {
    t.CODTC("G1");
    t.TG("XL");
    t.COL("ROSSO");
  });
  ItemCardLogic card("I", 2, recno, Code("1"));
  ASSERT_TRUE(card.Load());
  EXPECT_EQ(card.Values().descriz, "MAGLIA");
  EXPECT_EQ(card.Shown().sizeColour, " XL ROSSO");
  EXPECT_EQ(card.Shown().valorM, 0);  // value without stock: no division by zero
  // Two saves in a row, since a size and colour slipping into the description could show up only
  // once the card works on with the values of its first save. The new note gives each round
  // something to write.
  for (int i = 0; i < 2; ++i) {
    ItemCardValues v = card.Values();
    v.note = "N" + std::to_string(i);
    ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  }
  EXPECT_EQ(rt::RTrim(Reader(recno)->DESCRIZ()), "MAGLIA");
}

TEST_F(ItemCardTest, FieldChecks) {
  AddItem(Code("1"), "I", "VITE M6");
  ItemCardLogic card("I", 0, 0, "");
  bool duplicate = false;
  EXPECT_EQ(card.CheckCode("1", &duplicate), Code("1"));
  EXPECT_TRUE(duplicate);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error), std::vector<std::string>{"Codice già presente in archivio."});
  // The flag is still true from the call before, so this also checks that CheckCode clears it when
  // the code is free.
  card.CheckCode("2", &duplicate);
  EXPECT_FALSE(duplicate);
  // "VITE" is warned about although the stored text is "VITE M6", so a matching beginning is
  // enough. "VITE M8" below begins no stored description and passes.
  EXPECT_TRUE(card.CheckDescription("VITE"));
  EXPECT_FALSE(card.CheckDescription("VITE"));  // the same text again: no second warning
  EXPECT_FALSE(card.CheckDescription("VITE M8"));
  Change(1, [](ITEMS& t) { t.MOD("M6"); });
  EXPECT_TRUE(card.CheckModel("M6"));
  // A card of kind "P" gives no warning for the very model that the "I" card was just warned
  // about.
  ItemCardLogic service("P", 0, 0, "");
  EXPECT_FALSE(service.CheckModel("M6"));
}

TEST_F(ItemCardTest, CopyStartsAsANewItemWithoutCodeOrFigures) {
  const uint32_t recno = AddItem(Code("3"), "I", "RONDELLA", 5, 10);
  ItemCardLogic card("I", 1, recno, Code("3"));
  ASSERT_TRUE(card.Load());
  EXPECT_TRUE(card.IsNew());
  EXPECT_EQ(card.Values().codice, "");
  EXPECT_EQ(card.Values().descriz, "RONDELLA");
  // The source item has a stock of 5; the copy takes over its description but none of its stock.
  EXPECT_EQ(card.Shown().giacenza, 0);
  ItemCardValues v = card.Values();
  v.descriz = "RONDELLA 2";
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  EXPECT_NE(card.RecNo(), recno);
  EXPECT_EQ(Reader(card.RecNo())->GIACENZA(), 0);
}

}  // namespace
}  // namespace items

namespace items {
namespace {

class RawMaterialCardTest : public testsupport::ItemsTest {};

TEST_F(RawMaterialCardTest, UnitsFactorAndViews) {
  ItemCardLogic card("I", 0, 0, "");
  // The raw-material switch belongs to one card object and starts off, so the second card further
  // down has to set it again before it loads.
  card.SetRawMaterial();
  card.StartNew();
  ItemCardValues v = card.Values();
  v.descriz = "FILO RAME";
  v.unita = "KG";
  v.unita2 = "G";
  // The derived unit "G" is set while uconv is still 0, and that pair is refused.
  EXPECT_EQ(card.SALVA(v), CardSave::kRefused);  // a derived unit needs its factor
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).back(),
            "Inserire il fattore di conversione tra le 2 unità di misura");
  v.uconv = 1000;
  v.listino[0] = 10;
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  {
    ITEMS t({}, true, true);
    t.GoTo(card.RecNo());
    EXPECT_EQ(rt::RTrim(t.UNITA2()), "G");
    EXPECT_EQ(t.UCONV(), 1000);
  }
  // With stock the factor stays as stored, whatever the card sends.
  {
    ITEMS t;
    t.GoTo(card.RecNo());
    ASSERT_TRUE(t.RLock());
    t.GIACENZA(2);
    t.COSTO_ULT(10);
    t.Commit();
    t.Unlock();
  }
  // A new card is opened because the stock was put into the record after the first one had saved.
  ItemCardLogic edit("I", 2, card.RecNo(), card.StoredCode());
  edit.SetRawMaterial();
  ASSERT_TRUE(edit.Load());
  EXPECT_TRUE(edit.FactorLocked());
  // With 1000 G to the KG, a stock of 2 shows as 2 × 1000 = 2000, and the cost and price of 10
  // show as 10 / 1000 = 0.01.
  const UnitView derived = DerivedUnitView(edit.Shown(), edit.Values(), 1000);
  EXPECT_EQ(derived.giacenza, 2000);
  EXPECT_DOUBLE_EQ(derived.costoUlt, 0.01);
  EXPECT_DOUBLE_EQ(derived.listino1, 0.01);
  EXPECT_EQ(MainUnitView(edit.Shown(), edit.Values()).giacenza, 2);
  // A price and a minimum typed in the derived view are stored in the main unit.
  EXPECT_DOUBLE_EQ(PriceToMainUnit(0.02, 1000), 20);
  // The way back is the reverse: a price of 0.02 per G is 0.02 × 1000 = 20 per KG, and a minimum
  // of 500 G is 500 / 1000 = 0.5 KG.
  EXPECT_DOUBLE_EQ(MinimumToMainUnit(500, 1000), 0.5);
  ItemCardValues e = edit.Values();
  e.uconv = 10;
  // The new factor is dropped without failing the save: the result is kWritten while the record
  // keeps 1000.
  ASSERT_EQ(edit.SALVA(e), CardSave::kWritten);
  ITEMS t({}, true, true);
  t.GoTo(card.RecNo());
  EXPECT_EQ(t.UCONV(), 1000);
}

}  // namespace
}  // namespace items

namespace items {
namespace {

class ItemOnDiskTest : public testsupport::ItemsTest {};

// What the card stored is on disk for another reader of the format.
TEST_F(ItemOnDiskTest, AStoredItemReadsInAnotherReader) {
  ItemCardLogic card("I", 0, 0, "");
  ItemCardValues v;
  v.descriz = "CAFFÈ IN GRANI";
  v.unita = "KG";
  v.listino = {12.5, 0, 0, 0};
  ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
  // The script gets the table's path as its argument and decodes the text as cp1252, so the È
  // comes out right only if the card stored it in that code page. The strip calls take off the
  // blanks that pad the fields to their width.
  const auto read = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', ignore_missing_memofile=True):
    print(r['CODICE'].strip(), r['DESCRIZ'].strip(), r['UNITA'].strip(), r['TIPO'], '%.2f' % r['LISTINO1'])
)PY", card.Table().Path());
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, "1 CAFFÈ IN GRANI KG I 12.50\n");
}

}  // namespace
}  // namespace items

namespace items {
namespace {

class Ean13CodeTest : public testsupport::ItemsTest {};

TEST_F(Ean13CodeTest, WrongCheckDigitOfANewCodeIsWarned) {
  shell::Glob().settings.nbCod = 13;
  // For 400638133393 the digits weighted 1 and 3 in turn add up to 20 + 3 × 23 = 89, and 1 is
  // missing to reach 90. The code ending in 1 is therefore right and the one ending in 0 wrong.
  for (const auto& [code, warned] : {std::pair{"4006381333931", false}, {"4006381333930", true}}) {
    sink_.Clear();
    ItemCardLogic card("I", 0, 0, "");
    ItemCardValues v;
    v.codice = code;
    v.descriz = std::string("ARTICOLO ") + code;
    // A wrong check digit only warns: both codes are stored as typed. The sink is cleared in each
    // round, so the count below belongs to one code.
    ASSERT_EQ(card.SALVA(v), CardSave::kWritten);
    EXPECT_EQ(rt::AllTrim(card.StoredCode()), code);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), warned ? 1u : 0u) << code;
  }
}

}  // namespace
}  // namespace items
