/*
 * Runs the end of a document's stay in the form against real tables: the save, the read-only F5,
 * the abandon, and the labels printed from its rows. A test stores items and a document, opens it
 * in MoviformLogic through Params, changes it, finishes it, then reads the tables back through
 * handles of its own. FormUi callbacks take the place of the window and record the proposed
 * journal entry, the close and the refresh. The settings and rights letter in shell::Glob() are
 * shared with the form and must be set before it acts. Answers to its questions are likewise
 * queued in sink_ before the call that asks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "documents/form/form_test_support.h"
#include "documents/form/stampa_lab.h"
#include "plant/tcode.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::T;

class FinishTest : public FormTest {
 protected:
  // A stored sales invoice of 3 pieces of item 1 at 10.00 less 10 %, paid
  // "RIBA 30 GG", whose stock has been moved.
  uint32_t Invoice() {
    // 97 pieces are what remains once the invoice's 3 are out, so a change to 5 must bring the
    // stock to 95.
    AddItem("1", 97, 970);
    const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 3, 10, "10"}}, "R", "12");
    MOVIDOC h;
    h.GoTo(recno);
    // The header is written under a record lock, and the lock is given back at the end: an invoice
    // still held here would open read-only in the form.
    EXPECT_TRUE(h.RLock());
    h.COD_PAG("R30");
    h.Commit();
    h.Unlock();
    return recno;
  }
  static std::vector<std::pair<rt::Date, double>> DueDates() {
    std::vector<std::pair<rt::Date, double>> out;
    auto t = data::OpenTable("TODO", {}, true, true);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      const db::Value d = t->FieldGet("DATA");
      out.emplace_back(std::get_if<rt::Date>(&d) ? *std::get_if<rt::Date>(&d) : rt::Date(), t->Num("IMPORTO"));
    }
    return out;
  }
};

TEST_F(FinishTest, FinishingAnInvoiceUpdatesStatisticsProposesTheEntryAndMakesDueDates) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  const uint32_t recno = Invoice();
  std::vector<VatGroup> proposed;
  int entries = 0;
  bool closed = false;
  bool refreshed = false;
  FormUi ui;
  ui.journalEntry = [&](const data::DataTable& h, int mode, double, const std::vector<VatGroup>& vat) {
    ++entries;
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(h.RecNo(), recno);
    proposed = vat;
  };
  ui.close = [&] { closed = true; };
  ui.refreshOpener = [&](uint32_t r) { refreshed = r == recno; };
  MoviformLogic form(ui);
  form.Open(Params("V", "F", recno));
  const uint32_t line = form.State().ARIGHE[0].recno;
  ASSERT_TRUE(form.EditQuantity(line, 5));
  EXPECT_EQ(form.SALVA(), "");
  EXPECT_TRUE(closed && refreshed && form.Closed());
  // Statistics count the change since opening: 2 more pieces, 45.00 - 27.00.
  const testsupport::Stock s = StockOf("1");
  EXPECT_EQ(s.giacenza, 95);
  EXPECT_EQ(s.qtaVend, 2);
  EXPECT_EQ(s.totVend, 18);
  ASSERT_EQ(entries, 1);
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0].code, "22");
  EXPECT_DOUBLE_EQ(proposed[0].taxable, 45);
  MOVIDOC h({}, true, true);
  h.GoTo(recno);
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 45);
  EXPECT_DOUBLE_EQ(h.IVA(), 9.9);
  const auto due = DueDates();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_DOUBLE_EQ(due[0].second, 54.9);
  // The document's locks went with the form.
  MoviformLogic again;
  again.Open(Params("V", "F", recno));
  EXPECT_TRUE(again.State().LMODIFICABILE());
}

// F5 on a read-only document: an issued invoice still out of the books
// proposes its entry to any clerk and closes, the invoice as it was
// (printed in the form, or issued before it was opened by a clerk who is not
// the administrator); one that has its entry, or is held by another
// workstation, says why nothing is saved and stays open.
TEST_F(FinishTest, F5OnAReadOnlyDocumentProposesAnIssuedInvoicesEntryOrSaysWhy) {
  shell::Glob().settings.autoC = true;
  struct Case {
    const char* name;
    const char* rights;
    bool printedInTheForm;
    bool issued;
    bool entered;
    bool heldElsewhere;
    const char* told;  // "" the entry proposed
  };
  const Case cases[] = {
      {"printed in the form", "Z", true, false, false, false, ""},
      {"issued, a clerk", "V", false, true, false, false, ""},
      {"issued with its entry, a clerk", "V", false, true, true, false,
       "Il documento risulta già stampato, solo\rl'amministratore ha il potere di modificarlo !"},
      {"held elsewhere", "Z", false, false, false, true,
       "Il movimento è aperto da un altro utente.\rIl documento non può essere salvato."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::Glob().rightsLetter = c.rights;
    const uint32_t recno = Invoice();
    {
      MOVIDOC h;
      // The totals are written by hand because a read-only form does not save the document: the
      // entry is proposed from 27.00 and 5.94, hence the 32.94 expected in the callback.
      ASSERT_TRUE(h.GoTo(recno) && h.RLock() && h.IMPORTO(27) && h.IVA(5.94));
      if (c.issued) h.ST2("P");
      if (c.entered) h.PNOTA(kJournalMark);
      ASSERT_TRUE(h.Commit());
      h.Unlock();
    }
    // A second handle holding the record lock plays the other workstation. It must keep the lock
    // through Open and SaveKey, so it is released only after the checks.
    MOVIDOC other;
    if (c.heldElsewhere) {
      ASSERT_TRUE(other.GoTo(recno) && other.RLock());
    }
    int entries = 0;
    bool closed = false;
    FormUi ui;
    ui.journalEntry = [&](const data::DataTable& h, int mode, double total, const std::vector<VatGroup>& vat) {
      ++entries;
      EXPECT_EQ(mode, kEntryNew);
      EXPECT_EQ(h.RecNo(), recno);
      EXPECT_DOUBLE_EQ(total, 32.94);
      ASSERT_EQ(vat.size(), 1u);
      EXPECT_DOUBLE_EQ(vat[0].taxable, 27);
    };
    ui.close = [&] { closed = true; };
    MoviformLogic form(ui);
    form.Open(Params("V", "F", recno));
    // Printing makes the open form read-only while ST2 stays blank in the table, as the last check
    // of the loop expects for this case.
    if (c.printedInTheForm) form.MarkIssued();
    ASSERT_FALSE(form.State().LMODIFICABILE());
    // What opening the document told is dropped, so that the warnings compared below are those of
    // SaveKey alone.
    sink_.Clear();
    EXPECT_EQ(form.SaveKey(), c.told);
    // An empty text stands for the proposal: one entry, the form closed, no warning. Any other
    // text must be both returned and shown once, with the form left open.
    EXPECT_EQ(entries, *c.told == '\0' ? 1 : 0);
    EXPECT_EQ(closed, *c.told == '\0');
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
              *c.told == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    other.Unlock();
    MOVIDOC h({}, true, true);
    h.GoTo(recno);
    EXPECT_DOUBLE_EQ(h.IMPORTO(), 27);
    EXPECT_EQ(h.ST2(), c.issued ? "P" : " ");
  }
  // The rights letter is global and the loop changes it; it is put back for the tests that follow.
  shell::Glob().rightsLetter = "Z";
}

// Due dates and the entry proposal are both switched on, so their absence comes from the document
// being an order and not from the settings.
TEST_F(FinishTest, OrdersAreFinishedWithoutStatisticsEntryOrDueDates) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  AddItem("1", 10, 100);
  const uint32_t recno = AddDocument("BVO", "ROSSI SPA", {{"1", 2, 10, "", "I", "O"}});
  int entries = 0;
  FormUi ui;
  ui.journalEntry = [&](const data::DataTable&, int, double, const std::vector<VatGroup>&) { ++entries; };
  MoviformLogic form(ui);
  form.Open(Params("V", "O", recno));
  ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 4));
  EXPECT_EQ(form.SALVA(), "");
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(entries, 0);
  EXPECT_TRUE(DueDates().empty());
  EXPECT_EQ(StockOf("1").qtaVend, 0);
  // The order's row goes from 2 to 4 in the form, and only that step of 2 is counted.
  EXPECT_EQ(StockOf("1").qtaPre, 2);
}

// Printing starts at the third label, so two "E" entries fill the places before it. The 2.9 pieces
// of item 1 give 2 labels, the "P" row and the negative quantity give none, and the last row gives
// 1: 2 + 2 + 1 = 5.
TEST_F(FinishTest, LabelsGiveOnePerPieceOfItemRowsOnly) {
  AddItem("1", 10, 100);
  AddItem("2", 10, 100);
  Add("ITEMS", {{"CODICE", T(testsupport::Code("3"))}, {"TIPO", T("P")}});
  const uint32_t recno = AddDocument(
      "BVD", "ROSSI SPA", {{"1", 2.9, 10}, {"3", 4, 10, "", "P"}, {"2", -2, 10}, {"2", 1, 10}});
  MoviformLogic form;
  form.Open(Params("V", "D", recno));
  const auto labels = STAMPA_LAB(form.Lines(), 3, 0);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0][0], "E");
  EXPECT_EQ(labels[1][0], "E");
  EXPECT_EQ(labels[2][0], "1");
  EXPECT_EQ(labels[2][1], "ARTICOLO 1");
  EXPECT_EQ(labels[4][0], "2");
}

// The first row has 3 pieces but 2 lot codes: its labels read A, B and B again, the last code
// being repeated. The second row has no codes, and its label must stay blank instead of carrying B
// on.
TEST_F(FinishTest, LotLabelsNeverCarryAnotherRowsLotCode) {
  AddItem("1", 10, 100);
  AddItem("2", 10, 100);
  const uint32_t recno = AddDocument("BVD", "ROSSI SPA", {{"1", 3, 10}, {"2", 1, 10}});
  // Lot codes hang on the document's protocol and the row number, here protocol 101 and row 1.
  const std::string key = RowKey(ProtocolKey("101"), 1);
  Add("TCODE", {{"NRIGA", T(key)}, {"TCODE", T("LOTTO-A")}, {"ANNO", T("2024")}});
  Add("TCODE", {{"NRIGA", T(key)}, {"TCODE", T("LOTTO-B")}, {"ANNO", T("2024")}});
  MoviformLogic form;
  form.Open(Params("V", "D", recno));
  const auto labels = STAMPA_LAB(form.Lines(), 1, 2);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0][4], "LOTTO-A");
  EXPECT_EQ(labels[1][4], "LOTTO-B");
  EXPECT_EQ(labels[2][4], "LOTTO-B");
  EXPECT_EQ(labels[3][4], "");
}

// A row removed in the form takes its lot codes with it; the other row
// keeps its own; an abandon brings the row back with its codes.
TEST_F(FinishTest, ARemovedRowTakesItsLotCodesAndAnAbandonBringsThemBack) {
  AddItem("1", 10, 100);
  AddItem("2", 10, 100);
  const uint32_t recno = AddDocument("BVD", "ROSSI SPA", {{"1", 3, 10}, {"2", 1, 10}});
  Add("TCODE", {{"NRIGA", T(RowKey(ProtocolKey("101"), 1))}, {"TCODE", T("LOTTO-A")}, {"ANNO", T("2024")}});
  Add("TCODE", {{"NRIGA", T(RowKey(ProtocolKey("101"), 1))}, {"TCODE", T("LOTTO-B")}, {"ANNO", T("2024")}});
  Add("TCODE", {{"NRIGA", T(RowKey(ProtocolKey("101"), 2))}, {"TCODE", T("LOTTO-C")}, {"ANNO", T("2024")}});
  // Gathers the lot codes still in force, leaving out records marked as deleted, so a removed code
  // counts as gone.
  auto codes = [] {
    std::vector<std::string> out;
    plant::TCODE t({}, true, true);
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (!t.Deleted()) out.push_back(rt::AllTrim(t.Code()));
    }
    return out;
  };
  // Both passes use the same document, so the abandon comes first: it restores the row and the
  // three codes that the saving pass then removes for good.
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "abandoned");
    MoviformLogic form;
    form.Open(Params("V", "D", recno));
    sink_.AnswerNext(true);
    form.RIMUOVI(form.State().ARIGHE[0].recno);
    EXPECT_EQ(codes(), std::vector<std::string>{"LOTTO-C"});
    if (save) {
      ASSERT_EQ(form.SaveByKey(), "");
      EXPECT_EQ(codes(), std::vector<std::string>{"LOTTO-C"});
    } else {
      // Abandoning a changed document asks for confirmation, as the removal did, so a second
      // answer is queued for this branch only.
      sink_.AnswerNext(true);
      form.ABBANDONA();
      ASSERT_TRUE(form.Closed());
      EXPECT_EQ(codes(), (std::vector<std::string>{"LOTTO-A", "LOTTO-B", "LOTTO-C"}));
    }
  }
}

// An invoice whose entry is stored, not printed, changed in its rows: the
// entry its proposal made (its lines still hold the invoice's former total)
// is proposed again with the new figures; one the clerk changed by hand, or
// any with the proposal off, is left as it is and the clerk told, naming it.
TEST_F(FinishTest, AChangedInvoiceTakesItsEntryAlongOrTellsTheEntryHoldsOtherFigures) {
  data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
  AddItem("1", 97, 970);
  struct Case {
    const char* name;
    bool automatic;
    double entryTotal;
    bool follows;
  };
  // The invoice's former total is 27.00 + 5.94 = 32.94. An entry of that amount is taken as
  // untouched and follows if the proposal is on; one of 40.00 no longer matches and counts as
  // changed by hand.
  const Case cases[] = {{"proposed, proposal on", true, 32.94, true},
                        {"proposed, proposal off", false, 32.94, false},
                        {"changed by hand", true, 40, false}};
  int number = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::Glob().settings.autoC = c.automatic;
    const uint32_t recno =
        AddDocument("BVF", "ROSSI SPA", {{"1", 3, 10, "10"}}, "R", std::to_string(++number));
    ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "R30", 27, 5.94));
    // The entry stays balanced whatever its total: for 40.00 the "R" line becomes 34.06, which
    // with 5.94 makes 40.00 again.
    ASSERT_NO_FATAL_FAILURE(AddSaleEntry(recno, {{"C", c.entryTotal, 0}, {"R", 0, c.entryTotal - 5.94}, {"I", 0, 5.94}}));
    std::vector<int> modes;
    FormUi ui;
    ui.journalEntry = [&](const data::DataTable& h, int mode, double total, const std::vector<VatGroup>& vat) {
      modes.push_back(mode);
      EXPECT_EQ(h.RecNo(), recno);
      EXPECT_DOUBLE_EQ(total, 54.9);
      ASSERT_EQ(vat.size(), 1u);
      EXPECT_DOUBLE_EQ(vat[0].taxable, 45);
    };
    sink_.Clear();
    MoviformLogic form(ui);
    form.Open(Params("V", "F", recno));
    ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 5));
    EXPECT_EQ(form.SALVA(), "");
    EXPECT_TRUE(form.Closed());
    const std::vector<std::string> warned = sink_.Texts(rt::RecordingSink::Event::Warning);
    // The warning quotes the total the entry still holds, 32,94 or 40,00, beside the document's
    // new 54,90, both in Italian notation.
    const std::string told = "Il movimento contabile del " + rt::DTOC(Day(3, 1)) + " (FATTURA VENDITA, € " +
                             rt::FormatItalian(c.entryTotal, 2, true) +
                             ") riporta importi diversi dal documento (€ 54,90) e non è stato modificato:\r"
                             "correggerlo in Prima Nota.";
    // The sentence is looked for inside each warning, so other warnings or text around it do not
    // matter.
    const bool toldSo = std::any_of(warned.begin(), warned.end(),
                                    [&](const std::string& w) { return w.find(told) != std::string::npos; });
    EXPECT_EQ(toldSo, !c.follows) << ::testing::PrintToString(warned);
    // An entry that follows is proposed exactly once, as kEntryFollowing and never as a new one;
    // otherwise the callback must not run at all.
    EXPECT_EQ(modes, c.follows ? std::vector<int>{kEntryFollowing} : std::vector<int>{});
  }
}

}  // namespace
}  // namespace documents::form

namespace documents::form {
namespace {

// Each document goes from 3 to 5 pieces at 12.00, so the statistics move by 2 pieces and 24.00.
// The second letter of the causale picks sales or purchases, and a credit note turns the sign.
TEST_F(FinishTest, StatisticsFollowTheKindAndTheLastPurchaseDate) {
  struct Case {
    const char* causale;
    // The documents are dated 1 March: a last purchase on the 5th is later and stays, one on the
    // 1st is replaced.
    int lastPurchaseDay;  // ULT_ACQ in March; 0 none
    double qtaVend, totVend, qtaAcq, totAcq;
    bool lastUpdated;
  };
  const Case cases[] = {
      {"BVN", 0, -2, -24, 0, 0, false},  // a sales credit note lowers the sales
      {"BAD", 5, 0, 0, 2, 24, false},    // a purchase dated before the last one keeps it
      {"BAD", 1, 0, 0, 2, 24, true},     // one of the same day takes it
      {"BAN", 0, 0, 0, -2, -24, false},  // a purchase credit note lowers the purchases
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.causale + std::to_string(c.lastPurchaseDay));
    // A new item for each case keeps the totals of one from adding to those of the next.
    const std::string code = std::to_string(++n);
    AddItem(code, 100, 1000);
    items::ITEMS it;
    it.SetOrder("CODICE");
    // The key is padded to 20 characters, the width the search on CODICE expects.
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code(code), 20))));
    if (c.lastPurchaseDay != 0) {
      ASSERT_TRUE(it.RLock());
      it.ULT_ACQ(Day(3, c.lastPurchaseDay));
      // "OLD" marks the earlier purchase: NDOC_A reads "1", the number of the document, only if
      // the save replaced it.
      it.NDOC_A("OLD");
      it.Commit();
      it.Unlock();
    }
    const std::string side(1, c.causale[1]), kind(1, c.causale[2]);
    const uint32_t recno = AddDocument(c.causale, side == "V" ? "ROSSI SPA" : "VERDI FORNITURE", {{code, 3, 12}});
    MoviformLogic form;
    form.Open(Params(side, kind, recno));
    ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 5));
    ASSERT_EQ(form.SALVA(), "");
    // The item is sought again because the form wrote its record through another handle after this
    // one was positioned.
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code(code), 20))));
    EXPECT_DOUBLE_EQ(it.QTA_VEND(), c.qtaVend);
    EXPECT_DOUBLE_EQ(it.TOT_VEND(), c.totVend);
    EXPECT_DOUBLE_EQ(it.QTA_ACQ(), c.qtaAcq);
    EXPECT_DOUBLE_EQ(it.TOT_ACQ(), c.totAcq);
    EXPECT_EQ(rt::AllTrim(it.NDOC_A()) == "1", c.lastUpdated);
  }
}


}  // namespace
}  // namespace documents::form
