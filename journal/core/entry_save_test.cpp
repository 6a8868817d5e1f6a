#include "journal/core/entry_save.h"

#include <gmock/gmock.h>

#include <map>

#include "data/lockr.h"

#include "accounts/journal_test_support.h"
#include "journal/core/journal_list_logic.h"
#include "journal/core/proposals.h"
#include "platform/rt/number.h"
#include "records/nprot.h"

namespace journal {
namespace {

using rt::RecordingSink;

Line L(const char* conto, const char* da, double dare, double avere, double iva = 0, const char* det = "") {
  Line l;
  l.conto = conto;
  l.descon = std::string("DES ") + conto;
  l.da = da;
  l.dare = dare;
  l.avere = avere;
  l.iva = iva;
  l.ivaDet = det;
  if (iva != 0) {
    l.codIva = "22";
    l.aliva = 22;
  }
  return l;
}

class EntrySaveTest : public testsupport::JournalYearTest {
 protected:
  void SetUp() override { MakeJournalYear(); }

  std::unique_ptr<data::DataTable> Header() { return data::OpenTable("MOVIDOC", folders_.year); }
  // A purchase: cost 100 + VAT 22 against the supplier's 122.
  EntryLines Purchase() {
    EntryLines lines;
    lines.SetReasonType("A");
    lines.Append(L("60. 1.    1", "D", 100, 0, 22, "S"));
    lines.Append(L(" 2. 1.    1", "A", 0, 122));
    lines.Vat() = VatLine{0, "A", " 3. 1.    2", "IVA ACQUISTI", "", 0, 0};
    return lines;
  }
  EntryHeaderInput Input(rt::Date date = rt::Date::FromYmd(2024, 3, 5)) {
    return {"ACQUISTI", date, "  77/A", rt::Date::FromYmd(2024, 3, 1), "--------------", "nota"};
  }
  SaveResult Save(EntryLines& lines, EntryState& state, const EntryHeaderInput& in, rt::Date reg = {}) {
    auto h = Header();
    return SaveEntry(*h, folders_.year, 2024, lines, in, state, reg);
  }
  std::vector<std::string> StoredLines() {
    std::vector<std::string> out;
    PNOTAD t(folders_.year, true, true);
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out.push_back(std::to_string(t.RecNo()) + "|" + t.NUMPROT() + "|" + t.CONTO() + "|" + t.DA() + "|" +
                    rt::Str(t.DARE(), 8, 2) + "|" + rt::Str(t.AVERE(), 8, 2) + "|" + t.TIPOC() + "|" +
                    rt::DTOS(t.DATAPROT()));
    }
    return out;
  }
};

TEST_F(EntrySaveTest, NewEntryIsNumberedWrittenAndASecondSaveRewritesItInPlace) {
  EntryLines lines = Purchase();
  EntryState state;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  EXPECT_TRUE(sink_.Entries().empty());
  const std::string prot = rt::PadL("1", 12);
  EXPECT_EQ(state.numprot, prot);
  EXPECT_EQ(state.openingKind, 2);
  EXPECT_EQ(Counter(1), rt::PadL("1", 15));
  EXPECT_EQ(Counter(9), rt::PadL("1", 15));
  EXPECT_EQ(Counter(11), rt::PadL("1", 15));  // purchases
  EXPECT_EQ(Counter(10), rt::PadL("0", 15));
  auto h = Header();
  ASSERT_EQ(h->CountLive(), 1u);
  h->GoTop();
  EXPECT_EQ(h->Text("PNOTA"), "         1");
  EXPECT_EQ(h->Text("NUMPROT"), prot);
  EXPECT_EQ(h->Text("ORDINE"), rt::PadL("1", 7));
  EXPECT_EQ(h->Text("ORDIVA"), rt::PadL("1", 7));
  EXPECT_EQ(rt::RTrim(h->Text("DCAUSAL")), "ACQUISTI");
  EXPECT_EQ(h->Text("NUMDOC"), rt::PadL("77/A", 15));  // not a sale: kept whole
  EXPECT_EQ(rt::RTrim(h->Text("CONTO")), "DES 60. 1.    1");
  EXPECT_EQ(h->Text("CECOS"), std::string(35, ' '));
  EXPECT_EQ(rt::RTrim(h->Text("TIPOCAU")), "A");
  EXPECT_DOUBLE_EQ(h->Num("IMPORTO"), 100);
  std::vector<std::string> first;
  for (const std::string& l : StoredLines()) first.push_back(l.substr(l.find('|') + 1));
  EXPECT_EQ(first, (std::vector<std::string>{prot + "|60. 1.    1|D|  100.00|    0.00| |20240305",
                                             prot + "| 2. 1.    1|A|    0.00|  122.00| |20240305",
                                             prot + "| 3. 1.    2|D|   22.00|    0.00|A|20240305"}));

  // Saved again with a changed amount: the same header and lines, no new number.
  lines.SetAmount(0, 'D', 90);
  lines.At(0).iva = 22;
  lines.At(1).avere = 112;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  EXPECT_EQ(Counter(1), rt::PadL("1", 15));
  EXPECT_EQ(Header()->CountLive(), 1u);
  const std::vector<std::string> second = StoredLines();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].substr(0, 2), "1|");
  EXPECT_NE(second[0].find("   90.00"), std::string::npos);
  EXPECT_EQ(second[2].substr(0, 2), "4|");  // the VAT line written anew
}

TEST_F(EntrySaveTest, RefusedSavesWriteNothing) {
  struct Case {
    const char* name;
    EntryLines lines;
    rt::Date date;
    rt::Date registers;
    const char* message;
    const char* focus;
  };
  EntryLines unbalanced = Purchase();
  unbalanced.At(1).avere = 121.99;
  EntryLines noAccount = Purchase();
  noAccount.At(1).conto = "";
  EntryLines empty = Purchase();
  empty.Remove(0);
  empty.Remove(1);
  empty.Vat().kind.clear();
  // Reasons without a VAT line: the VAT of a deductible line has nowhere to go.
  EntryLines generic = Purchase();
  generic.SetReasonType("G");
  generic.Vat() = VatLine{};
  EntryLines cash = generic;
  cash.SetReasonType("C");
  cash.Remove(0);
  cash.Append(L("60. 1.    2", "D", 100, 0, 22, "S"));
  const Case cases[] = {
      {"VAT on a general reason", generic, rt::Date::FromYmd(2024, 3, 5), {},
       "La voce 1 (conto 60. 1.    1) ha l'IVA detraibile,\rma la causale \"ACQUISTI\" non registra l'IVA", ""},
      {"VAT on a cash reason", cash, rt::Date::FromYmd(2024, 3, 5), {},
       "La voce 2 (conto 60. 1.    2) ha l'IVA detraibile", ""},
      {"unbalanced", unbalanced, rt::Date::FromYmd(2024, 3, 5), {}, "Il saldo del movimento risulta diverso da 0 !", ""},
      {"next year", Purchase(), rt::Date::FromYmd(2025, 1, 1), {}, "La data di protocollo non corrisponde", "CDATAPROT"},
      {"no date", Purchase(), {}, {}, "La data di protocollo non corrisponde", "CDATAPROT"},
      {"on the register date", Purchase(), rt::Date::FromYmd(2024, 3, 31), rt::Date::FromYmd(2024, 3, 31),
       "I registri contabili sono stati stampati fino al giorno 31/03/24,", "CDATAPROT"},
      {"no line", empty, rt::Date::FromYmd(2024, 3, 5), {}, "Il movimento non contiene alcuna voce", ""},
      {"a line without account", noAccount, rt::Date::FromYmd(2024, 3, 5), {}, "Manca il conto in una voce", ""},
  };
  for (const Case& c : cases) {
    sink_.Clear();
    EntryLines lines = c.lines;
    EntryState state;
    const SaveResult r = Save(lines, state, Input(c.date), c.registers);
    EXPECT_FALSE(r.saved) << c.name;
    EXPECT_EQ(r.focus, c.focus) << c.name;
    const auto errors = sink_.Texts(RecordingSink::Event::Error);
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << c.name << ": " << errors[0];
    EXPECT_EQ(Count("MOVIDOC"), 0) << c.name;
    EXPECT_EQ(Count("PNOTAD"), 0) << c.name;
    EXPECT_EQ(Counter(1), rt::PadL("0", 15)) << c.name;
    EXPECT_EQ(state.openingKind, 0) << c.name;
  }
  // A balance within 0.001 passes.
  EntryLines nearly = Purchase();
  nearly.At(1).avere = 122.0009;
  EntryState state;
  EXPECT_TRUE(Save(nearly, state, Input()).saved);
}

TEST_F(EntrySaveTest, CounterRefusedGivesBackTheNumbersAndWritesNothing) {
  documents::NPRO held;
  ASSERT_TRUE(held.RLock(9));  // the journal order counter, held elsewhere
  EntryLines lines = Purchase();
  EntryState state;
  EXPECT_FALSE(Save(lines, state, Input()).saved);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_EQ(Counter(1), rt::PadL("0", 15));
  EXPECT_EQ(Count("MOVIDOC"), 0);
  EXPECT_EQ(Count("PNOTAD"), 0);
  EXPECT_TRUE(state.numprot.empty());
  held.Unlock();
  sink_.Clear();
  EXPECT_TRUE(Save(lines, state, Input()).saved);
  EXPECT_EQ(state.numprot, rt::PadL("1", 12));
}

TEST_F(EntrySaveTest, ExistingEntryHeldElsewhereIsNotChanged) {
  EntryLines lines = Purchase();
  EntryState state;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  const std::vector<std::string> before = StoredLines();
  lines.At(0).dare = 50;
  lines.At(0).iva = 11;
  lines.At(1).avere = 61;
  {
    auto other = Header();
    other->GoTo(state.headerRecno);
    ASSERT_TRUE(other->RLock());
    EXPECT_FALSE(Save(lines, state, Input()).saved);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  }
  {
    PNOTAD other(folders_.year);
    ASSERT_TRUE(other.RLock(2));  // one stored line held elsewhere
    EXPECT_FALSE(Save(lines, state, Input()).saved);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 2u);
  }
  EXPECT_EQ(StoredLines(), before);
  auto h = Header();
  h->GoTo(state.headerRecno);
  EXPECT_DOUBLE_EQ(h->Num("IMPORTO"), 100);
  EXPECT_TRUE(Save(lines, state, Input()).saved);
}

TEST_F(EntrySaveTest, ARefusedSaveLeavesTheFormsLockOnItsEntry) {
  EntryLines lines = Purchase();
  EntryState state;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  // The form of the stored entry holds its header while open.
  auto form = Header();
  ASSERT_TRUE(form->GoTo(state.headerRecno));
  ASSERT_TRUE(data::LOCKR(*form, 1));
  {
    PNOTAD other(folders_.year);
    ASSERT_TRUE(other.RLock(2));  // a stored line held elsewhere refuses the save
    EXPECT_FALSE(SaveEntry(*form, folders_.year, 2024, lines, Input(), state, {}).saved);
  }
  EXPECT_TRUE(form->IsLocked(state.headerRecno));
  auto elsewhere = Header();
  ASSERT_TRUE(elsewhere->GoTo(state.headerRecno));
  EXPECT_FALSE(elsewhere->RLock()) << "another workstation cannot open the entry meanwhile";
  // Saved: the form closes and lets it go.
  EXPECT_TRUE(SaveEntry(*form, folders_.year, 2024, lines, Input(), state, {}).saved);
  EXPECT_TRUE(elsewhere->RLock());
}

TEST_F(EntrySaveTest, EmptyAndRemovedLinesAreDeletedAndAVatLineWithoutVatIsDropped) {
  EntryLines lines = Purchase();
  lines.Append(L("60. 1.    2", "D", 0, 0));  // no amount: never stored
  EntryState state;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  EXPECT_EQ(Count("PNOTAD"), 3);
  // The cost line goes without VAT: the VAT line is deleted and none written.
  lines.Remove(0);
  lines.Append(L("60. 1.    3", "D", 122, 0));
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  const std::vector<std::string> stored = StoredLines();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0].find(" 2. 1.    1|A"), std::string::npos);
  EXPECT_NE(stored[1].find("60. 1.    3|D"), std::string::npos);
  // The first line is written even without amounts.
  EntryLines bare;
  bare.SetReasonType("G");
  bare.Append(L("60. 1.    1", "D", 0, 0));
  EntryState second;
  ASSERT_TRUE(Save(bare, second, Input()).saved);
  EXPECT_EQ(Count("PNOTAD"), 3);
  EXPECT_EQ(Counter(10) + Counter(11) + Counter(12), rt::PadL("0", 15) + rt::PadL("1", 15) + rt::PadL("0", 15));
  auto h = Header();
  h->GoTo(second.headerRecno);
  EXPECT_EQ(h->Text("ORDIVA"), std::string(7, ' '));  // type G takes no VAT-register number
}

TEST_F(EntrySaveTest, DocumentEntryKeepsTheDocumentsAmountAndNumber) {
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(rt::PadL("40", 12))}, {"NUMDOC", S(rt::PadL("12", 15))},
                  {"DATADOC", D(2024, 3, 1)}, {"IMPORTO", N(500)}, {"NOME", S("ROSSI SPA")}});
  EntryLines lines;
  lines.SetReasonType("V");
  lines.Append(L(" 1. 1.    1", "D", 122, 0));
  lines.Append(L("70. 1.    1", "A", 0, 100, 22, "S"));
  lines.Vat() = VatLine{0, "V", " 3. 1.    1", "IVA VENDITE", "A", 0, 0};
  EntryState state{0, 'M', 1, rt::PadL("40", 12), ""};
  EntryHeaderInput in = Input();
  in.numDoc = "12/2024";
  ASSERT_TRUE(Save(lines, state, in).saved);
  EXPECT_EQ(Counter(1), rt::PadL("0", 15));  // a document keeps its protocol
  auto h = Header();
  h->GoTo(1);
  EXPECT_DOUBLE_EQ(h->Num("IMPORTO"), 500);
  EXPECT_EQ(h->Text("NUMDOC"), rt::PadL("12", 15));
  EXPECT_EQ(h->Text("ORDINE"), std::string(7, ' '));
  EXPECT_EQ(h->Text("PNOTA"), "         1");
  EXPECT_EQ(StoredLines().size(), 3u);
  EXPECT_EQ(RegistrationLine(*h, 1), "ACQUISTI;12;01/03/24;DES  1. 1.    1;500.00;registrata");
}

// The first entry of a document draws its register number from the counter
// of the register its reason names: the purchases', the EU purchases', none
// for the public administration's (numbered at its print). A number a
// document stored by an earlier version drew from its side's counter is
// kept for that register, and otherwise goes back to its counter when it is
// still the last. Saved again, the entry draws nothing.
TEST_F(EntrySaveTest, ADocumentsEntryDrawsItsNumberFromTheRegisterItsReasonNames) {
  enum Held { kNone, kLast, kNotLast };
  const struct {
    const char* name;
    const char* causale;
    const char* type;
    Held held;                 // a number the document drew from its side's counter at its save
    std::map<int, int> moved;  // counter record -> how far the entry's save moved it
    int storedFrom;            // the counter the stored number is the last of; 0 none, -1 the one held
  } cases[] = {
      {"purchase", "BAF", "A", kNone, {{11, 1}}, 11},
      {"EU purchase", "BAF", "E", kNone, {{12, 1}}, 12},
      {"split payment", "BVF", "P", kNone, {}, 0},
      {"sale drawn before", "BVF", "V", kLast, {}, -1},
      {"EU purchase drawn before, the last", "BAF", "E", kLast, {{11, -1}, {12, 1}}, 12},
      {"EU purchase drawn before, not the last", "BAF", "E", kNotLast, {{12, 1}}, 12},
      {"PA invoice drawn before", "BVF", "P", kLast, {{10, -1}}, 0},
  };
  const auto counter = [&](int record) { return std::atol(rt::AllTrim(Counter(record)).c_str()); };
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++recno;
    const char* side = std::string(c.causale)[1] == 'V' ? "10" : "11";
    std::string held;
    if (c.held != kNone) held = rt::AllTrim(documents::NPROT(side).value_or(""));
    if (c.held == kNotLast) {
      ASSERT_TRUE(documents::NPROT(side));
    }
    const std::string protocol = rt::PadL(std::to_string(40 + recno), 12);
    Put("MOVIDOC", {{"CAUSALE", S(c.causale)}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("7", 15))},
                    {"DATADOC", D(2024, 3, 1)}, {"DATAPROT", D(2024, 3, 5)}, {"IMPORTO", N(100)},
                    {"ORDIVA", S(rt::PadL(held, 7))}});
    std::map<int, long> before;
    for (const int record : {10, 11, 12}) before[record] = counter(record);
    EntryLines lines = Purchase();
    lines.SetReasonType(c.type);
    // An EU purchase's VAT stays out of the balance.
    if (std::string(c.type) == "E") lines.At(1).avere = 100;
    EntryState state{0, 'M', recno, protocol, ""};
    ASSERT_TRUE(Save(lines, state, Input()).saved);
    ASSERT_TRUE(Save(lines, state, Input()).saved) << "saved again";
    const std::string stored = c.storedFrom > 0    ? std::to_string(counter(c.storedFrom))
                               : c.storedFrom < 0 ? held
                                                  : std::string();
    EXPECT_EQ(rt::AllTrim(state.ordiva), stored);
    auto h = Header();
    ASSERT_TRUE(h->GoTo(recno));
    EXPECT_EQ(rt::AllTrim(h->Text("ORDIVA")), stored);
    for (const int record : {10, 11, 12}) {
      const auto m = c.moved.find(record);
      EXPECT_EQ(counter(record) - before[record], m == c.moved.end() ? 0 : m->second) << "counter " << record;
    }
  }
  EXPECT_THAT(sink_.Texts(RecordingSink::Event::Warning), ::testing::IsEmpty());
}

// A stored entry saved with another number and document date typed in its
// header: an invoice's and a receipt's record keep the invoice's number and
// date (its due dates and payments are found by them); an entry of its own
// takes what was typed.
TEST_F(EntrySaveTest, OnlyAnEntryOfItsOwnTakesTheNumberAndDateTyped) {
  const struct {
    const char* causale;
    const char* number;  // stored after the save
    rt::Date date;
  } cases[] = {{"BVF", "2", rt::Date::FromYmd(2024, 3, 1)},
               {"PVF", "2", rt::Date::FromYmd(2024, 3, 1)},
               {"PAN", "2", rt::Date::FromYmd(2024, 3, 1)},
               {"", "9", rt::Date::FromYmd(2024, 3, 4)}};
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.causale);
    ++recno;
    const std::string protocol = rt::PadL(std::to_string(40 + recno), 12);
    Put("MOVIDOC", {{"CAUSALE", S(c.causale)}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("2", 15))},
                    {"DATADOC", D(2024, 3, 1)}, {"DATAPROT", D(2024, 3, 5)}, {"IMPORTO", N(122)},
                    {"PNOTA", S(kJournalMark)}});
    EntryLines lines;
    lines.SetReasonType("G");
    lines.Append(L(" 4. 1.    1", "D", 122, 0));
    lines.Append(L(" 1. 1.    1", "A", 0, 122));
    EntryState state{2, 'P', recno, protocol, ""};
    EntryHeaderInput in = Input();
    in.numDoc = "9";
    in.dataDoc = rt::Date::FromYmd(2024, 3, 4);
    ASSERT_TRUE(Save(lines, state, in).saved);
    auto h = Header();
    ASSERT_TRUE(h->GoTo(recno));
    EXPECT_EQ(h->Text("NUMDOC"), rt::PadL(c.number, 15));
    EXPECT_EQ(rt::DTOC(HeaderDate(*h, "DATADOC")), rt::DTOC(c.date));
    EXPECT_EQ(rt::DTOC(HeaderDate(*h, "DATAPROT")), "05/03/24");
  }
}

TEST_F(EntrySaveTest, ADocumentWithoutProtocolGetsNoLines) {
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"IMPORTO", N(122)}});
  EntryLines lines = Purchase();
  EntryState state{0, 'M', 1, "", ""};
  EXPECT_FALSE(Save(lines, state, Input()).saved);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_EQ(Count("PNOTAD"), 0);
  auto h = Header();
  h->GoTo(1);
  EXPECT_EQ(h->Text("PNOTA"), std::string(10, ' '));
  EXPECT_TRUE(h->RLock());  // nothing left locked
}

// Lines left in the journal under a protocol with no header of theirs (an
// entry once split between two years) never join a new entry: a new
// stand-alone entry passes that protocol over, and a document holding it
// gets no entry, nothing written.
TEST_F(EntrySaveTest, LinesWithoutTheirHeaderJoinNoNewEntry) {
  Put("PNOTAD", {{"NUMPROT", S(rt::PadL("1", 12))}, {"CONTO", S(" 1. 1.    1")}, {"DA", S("A")}, {"AVERE", N(15.25)}});
  EntryLines lines = Purchase();
  EntryState state;
  ASSERT_TRUE(Save(lines, state, Input()).saved);
  EXPECT_EQ(state.numprot, rt::PadL("2", 12));
  EXPECT_EQ(Counter(1), rt::PadL("2", 15));

  Put("MOVIDOC", {{"CAUSALE", S("PVN")}, {"NUMPROT", S(rt::PadL("1", 12))}, {"IMPORTO", N(-15.25)}});
  const int before = Count("PNOTAD");
  EntryLines refund = Purchase();
  EntryState document{0, 'M', 2, rt::PadL("1", 12), ""};
  EXPECT_FALSE(Save(refund, document, Input()).saved);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
            std::vector<std::string>{"Il giornale dell'anno contiene già voci del protocollo 1 senza la loro "
                                     "testata:\ril movimento non è stato registrato, per non unirle a questo "
                                     "documento."});
  EXPECT_EQ(Count("PNOTAD"), before);
  auto h = Header();
  h->GoTo(2);
  EXPECT_EQ(h->Text("PNOTA"), std::string(10, ' '));
  EXPECT_TRUE(h->RLock());  // nothing left locked
}

TEST(StoredDocNumberTest, SalesLoseTheYearOthersAreKeptWhole) {
  struct Case {
    const char* shown;
    const char* causale;
    const char* stored;
  };
  for (const Case& c : {Case{"12/2024", "BVF", "12"}, Case{"12", "BVF", "12"}, Case{"12/A", "BAF", "12/A"},
                        Case{" 7 / 2024 ", "PVN", "7"}, Case{"", "", ""}, Case{"A B", "", "A B"}}) {
    EXPECT_EQ(StoredDocNumber(c.shown, c.causale), rt::PadL(c.stored, 15)) << c.shown;
  }
}

}  // namespace
}  // namespace journal
