#include "journal/prnota.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>

#include "accounts/pnotad.h"
#include "base/globals.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "duedates/core/inscad.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/print/movipaga.h"
#include "documents/store/movidoc.h"
#include "journal/entry_form_test_support.h"
#include "journal/prnotaform.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "settings/parac.h"
#include "tables/core/pagamen.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace journal {
namespace {

using rt::RecordingSink;
using zubo::testwait::WaitFor;

class PrNotaTest : public testsupport::EntryFormTest {
 protected:
  // A supplier's invoice 77 (protocol 9, 2 March) of `amount` + `vat`, and
  // the purchase reason that records it.
  void SupplierInvoice(double amount, double vat) {
    shell::Glob().accounts.mastroF = " 2";
    Reason("FATTURE ACQUISTO", "A", {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "MERCI", "D", ""},
                                     {" 3. 1.    2", "IVA", "D", "A"}});
    Put("ANAGRAFI", {{"NOME", S("FORNITORE SPA")}, {"T2", S("X")}, {"PDCFOR", S(" 2. 1.    1")}});
    Put("MOVIDOC", {{"CAUSALE", S("BAF")}, {"NUMPROT", S(rt::PadL("9", 12))}, {"NUMDOC", S(rt::PadL("77", 15))},
                    {"DATADOC", D(2024, 3, 1)}, {"DATAPROT", D(2024, 3, 2)}, {"NOME", S("FORNITORE SPA")},
                    {"IMPORTO", N(amount)}, {"IVA", N(vat)}});
  }
  void SetUp() override {
    MakeGiroYear();
    Account("60. 1.    1", "MERCI", "E");
    Account(" 3. 1.    2", "IVA ACQUISTI");
    Vat("22", 22, "S");
    Reason("ACQUISTI", "A", {{"60. 1.    1", "MERCI", "D", ""}, {" 2. 1.    1", "FORNITORE", "A", ""},
                             {" 3. 1.    2", "IVA", "D", "A"}});
  }
};

TEST_F(PrNotaTest, NewEntryFromTheListIsProposedTypedSavedAndListed) {
  PRNOTA list;
  EXPECT_FALSE(list.ButtonEnabled("MODIFICA"));
  EXPECT_FALSE(list.ButtonEnabled("ELIMINA"));
  list.NUOVO();
  PRNOTAFORM* form = list.LastForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->CDATAPROT()->text(), "31/12/2024");  // today lies after the working year
  EXPECT_FALSE(form->Button("SALVA")->isEnabled());
  Choose(*form, "ACQUISTI");
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Question).empty());  // a new entry asks nothing
  ASSERT_EQ(form->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDescon), "MERCI");
  EXPECT_EQ(form->FT_IVACONTO()->text(), " 3. 1.    2");
  Type(*form, 0, EntryLinesModel::kDare, "100");
  Type(*form, 0, EntryLinesModel::kCodIva, "22");
  Type(*form, 1, EntryLinesModel::kAvere, "121,5");
  EXPECT_EQ(form->FT_DA()->text(), "Dare");
  EXPECT_EQ(form->CSALDO()->text(), "0,50");
  form->Button("SALVA")->click();
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);  // unbalanced: refused
  EXPECT_EQ(Count("MOVIDOC"), 0);
  Type(*form, 1, EntryLinesModel::kAvere, "122");
  EXPECT_EQ(form->CTOT_IVA()->text(), "22,00");
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  QPointer<PRNOTAFORM> alive(form);
  PressAndWaitGone(form, "SALVA");
  EXPECT_TRUE(alive.isNull());  // saved and closed
  EXPECT_EQ(Count("MOVIDOC"), 1);
  EXPECT_EQ(Count("PNOTAD"), 3);
  EXPECT_EQ(rt::RTrim(list.Table().Text("DCAUSAL")), "ACQUISTI");
  EXPECT_TRUE(list.ButtonEnabled("MODIFICA"));
}

// A sale with a document discount is listed at the total its invoice
// states: each VAT code's taxable amount less the discount to the cent, and
// its VAT (27,14 + 9,05 + 9,05 + 5,97 = 51,21), not the header's totals less
// the discount (51,19).
TEST_F(PrNotaTest, ADiscountedSaleIsListedAtItsInvoicesTotal) {
  data::testsupport::MakeTables(folders_, {"GIORMAG"});
  const std::string protocol = rt::PadL("9", 12);
  Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"CAUSALE", S("BVF")}, {"NUMPROT", S(protocol)},
                  {"NUMDOC", S(rt::PadL("5", 15))}, {"DATADOC", D(2024, 3, 1)}, {"DATAPROT", D(2024, 3, 1)},
                  {"IMPORTO", N(50.25)}, {"IVA", N(6.63)}, {"SCONTO", N(10)}});
  int row = 0;
  for (const char* code : {"22", "22", "22", "N41", "N22"}) {
    Put("GIORMAG", {{"FPROT", S(protocol)}, {"DESCRIZ", S("POSA")}, {"QTA", N(1)}, {"LISTUFF", N(10.05)},
                    {"COD_IVA", S(code)}, {"ALI_IVA", N(std::string(code) == "22" ? 22 : 0)}, {"TIPO", S("P")},
                    {"NEXTRIG", S(protocol + rt::PadL(std::to_string(++row), 5))}});
  }
  PRNOTA list;
  const QAbstractItemModel* m = list.Browser()->model();
  ASSERT_EQ(m->rowCount(), 1);
  int amount = -1;
  for (int c = 0; c < m->columnCount(); ++c) {
    if (m->headerData(c, Qt::Horizontal).toString() == "Importo") amount = c;
  }
  ASSERT_GE(amount, 0);
  EXPECT_EQ(m->index(0, amount).data().toString().trimmed(), "51,21");
}

TEST_F(PrNotaTest, TwoFormsKeepTheirOwnLines) {
  PRNOTA list;
  list.NUOVO();
  PRNOTAFORM* first = list.LastForm();
  list.NUOVO();
  PRNOTAFORM* second = list.LastForm();
  Choose(*first, "ACQUISTI");
  Choose(*second, "GIROCONTO");
  EXPECT_EQ(first->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(second->Grid()->model()->rowCount(), 2);
  Type(*first, 0, EntryLinesModel::kDare, "10");
  Type(*second, 0, EntryLinesModel::kDare, "50");
  Type(*second, 1, EntryLinesModel::kAvere, "50");
  EXPECT_EQ(Cell(*first, 0, EntryLinesModel::kDare), "10,00");
  EXPECT_EQ(Cell(*first, 1, EntryLinesModel::kConto), " 2. 1.    1");
  EXPECT_EQ(Cell(*second, 0, EntryLinesModel::kConto), " 4. 1.    1");
  second->Button("SALVA")->click();
  EXPECT_EQ(Count("PNOTAD"), 2);
  EXPECT_EQ(first->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Cell(*first, 0, EntryLinesModel::kDare), "10,00");
  first->Button("ABBANDONA")->click();
  EXPECT_EQ(Count("MOVIDOC"), 1);
}

TEST_F(PrNotaTest, StoredEntryIsLockedWhileOpenAndReleasedOnAbandon) {
  PRNOTA list;
  list.NUOVO();
  Choose(*list.LastForm(), "GIROCONTO");
  Type(*list.LastForm(), 0, EntryLinesModel::kDare, "50");
  Type(*list.LastForm(), 1, EntryLinesModel::kAvere, "50");
  PressAndWaitGone(list.LastForm(), "SALVA");
  ASSERT_EQ(Count("MOVIDOC"), 1);

  list.MODIFICA();
  PRNOTAFORM* form = list.LastForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->ReadOnly());
  EXPECT_EQ(form->Grid()->model()->rowCount(), 2);
  EXPECT_FALSE(form->CCBCAUSALE()->isEnabled());
  auto other = data::OpenTable("MOVIDOC", folders_.year);
  EXPECT_FALSE(other->RLock(1));  // held by the open form
  // Opened again, the entry is the form that holds it, brought forward.
  list.MODIFICA();
  EXPECT_EQ(list.LastForm(), form);
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty());
  // A save refused for a line held elsewhere keeps the form's hold on its entry.
  {
    PNOTAD line(folders_.year);
    ASSERT_TRUE(line.RLock(1));
    form->Button("SALVA")->click();
  }
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  EXPECT_FALSE(form->ReadOnly());
  EXPECT_FALSE(other->RLock(1));
  PressAndWaitGone(form, "ABBANDONA");
  EXPECT_TRUE(other->RLock(1));  // abandoning released it
  // Held elsewhere, the entry opens read-only with a warning.
  list.MODIFICA();
  PRNOTAFORM* second = list.LastForm();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->ReadOnly());
  EXPECT_FALSE(second->Button("SALVA")->isEnabled());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 2u);
  second->Button("ABBANDONA")->click();
  other->Unlock();
}

TEST_F(PrNotaTest, ADocumentsEntryIsProposedAndStoredOnTheDocument) {
  SupplierInvoice(100, 22);
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 100}});
  EXPECT_EQ(form->AppliedReason(), "FATTURE ACQUISTO");
  EXPECT_EQ(form->CCBCAUSALE()->count(), 3);  // every reason with the supplier on the credit side
  EXPECT_EQ(form->CDATAPROT()->text(), "02/03/2024");
  EXPECT_EQ(form->CNUMDOC()->text(), "77");
  ASSERT_EQ(form->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDescon), "FORNITORE SPA");
  EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kAvere), "122,00");
  EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kDare), "100,00");
  EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kIva), "22,00");
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  QPointer<PRNOTAFORM> alive(form);
  PressAndWaitGone(form, "SALVA");
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(Count("MOVIDOC"), 1);
  EXPECT_EQ(Counter(1), rt::PadL("0", 15));
  doc->GoTo(1);
  EXPECT_EQ(doc->Text("PNOTA"), kJournalMark);
  EXPECT_DOUBLE_EQ(doc->Num("IMPORTO"), 100);
  PNOTAD lines(folders_.year, true, true);
  lines.SetOrder("NPROT");
  ASSERT_TRUE(lines.Seek(db::Value(rt::PadL("9", 12))));
}

// A document changed after its entry was stored: the entry proposed again
// from the document's new figures, under its reason, and saved, holds the
// new lines only; left, it keeps the stored ones.
TEST_F(PrNotaTest, AStoredEntryFollowsItsDocumentsNewFigures) {
  SupplierInvoice(30, 6.6);
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  PressAndWaitGone(OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 30}}), "SALVA");
  const auto lines = [this] {
    PNOTAD t(folders_.year, true, true);
    std::string out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out += rt::AllTrim(t.Text("CONTO")) + ":" + rt::FormatItalian(t.DARE(), 2, false) + "/" +
             rt::FormatItalian(t.AVERE(), 2, false) + " ";
    }
    return out;
  };
  const std::string before = lines();
  ASSERT_EQ(before, "2. 1.    1:0,00/36,60 60. 1.    1:30,00/0,00 3. 1.    2:6,60/0,00 ");

  // The invoice stored again at 40,00 + 8,80.
  ASSERT_TRUE(doc->GoTo(1) && doc->RLock() && doc->PutNum("IMPORTO", 40) && doc->PutNum("IVA", 8.8) && doc->Commit());
  doc->Unlock();
  PRNOTAFORM* left = OpenDocumentEntry(nullptr, *doc, {}, 48.8, {{"22", 40}}, true);
  EXPECT_FALSE(left->ReadOnly());
  EXPECT_EQ(Cell(*left, 0, EntryLinesModel::kAvere), "48,80");
  PressAndWaitGone(left, "ABBANDONA");
  EXPECT_EQ(lines(), before) << "left: the stored entry stays";

  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *doc, {}, 48.8, {{"22", 40}}, true);
  EXPECT_EQ(form->AppliedReason(), "FATTURE ACQUISTO");
  EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kDare), "40,00");
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  PressAndWaitGone(form, "SALVA");
  EXPECT_EQ(lines(), "2. 1.    1:0,00/48,80 60. 1.    1:40,00/0,00 3. 1.    2:8,80/0,00 ");
  EXPECT_EQ(Count("PNOTAD"), 3);
  EXPECT_EQ(Count("MOVIDOC"), 1);
}

// A document's entry proposed on one desk while another changes the
// document: the proposal's save is refused naming what changed, nothing of
// the entry is written and the other desk's figures stay; proposed again, it
// takes them.
TEST_F(PrNotaTest, AProposalOverADocumentAnotherDeskChangedMeanwhileWritesNothing) {
  SupplierInvoice(100, 22);
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 100}});
  ASSERT_EQ(Cell(*form, 0, EntryLinesModel::kAvere), "122,00");
  const std::string year = folders_.year;
  const std::vector<int> other = testing_support::RunTogether(1, [&year](int) {
    auto theirs = data::OpenTable("MOVIDOC", year);
    const bool ok = theirs && theirs->GoTo(1) && data::LOCKR(*theirs, 5) &&
                    theirs->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2024, 3, 5))) &&
                    theirs->PutNum("IMPORTO", 120) && theirs->PutNum("IVA", 26.4) && theirs->Commit();
    return ok ? 0 : 1;
  });
  ASSERT_EQ(other, std::vector<int>{0});
  sink_.Clear();
  form->Button("SALVA")->click();
  const std::vector<std::string> warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
  EXPECT_THAT(warnings[0], ::testing::HasSubstr("modificato da un altro operatore"));
  EXPECT_THAT(warnings[0], ::testing::HasSubstr("data di registrazione, importo, IVA"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Count("PNOTAD"), 0);
  {
    auto disk = data::OpenTable("MOVIDOC", folders_.year, true, true);
    ASSERT_TRUE(disk->GoTo(1));
    EXPECT_EQ(rt::AllTrim(disk->Text("PNOTA")), "");
    EXPECT_EQ(HeaderDate(*disk, "DATAPROT"), rt::Date::FromYmd(2024, 3, 5));
    EXPECT_DOUBLE_EQ(disk->Num("IMPORTO"), 120);
    // The document is not left held by the refused save.
    EXPECT_TRUE(disk->RLock(1));
    disk->Unlock();
  }
  PressAndWaitGone(form, "ABBANDONA");
  doc->GoTo(1);
  PRNOTAFORM* again = OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 120}});
  EXPECT_EQ(again->CDATAPROT()->text(), "05/03/2024");
  EXPECT_EQ(Cell(*again, 0, EntryLinesModel::kAvere), "146,40");
  PressAndWaitGone(again, "SALVA");
  EXPECT_EQ(Count("PNOTAD"), 3);
}

TEST_F(PrNotaTest, ACallersRegistrationFileGetsOneLinePerSave) {
  Reason("INCASSO", "G", {{" 2. 1.    1", "SOGGETTO", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  Put("MOVIDOC", {{"CAUSALE", S("PAX")}, {"NUMPROT", S(rt::PadL("3", 12))}, {"NUMDOC", S(rt::PadL("8", 15))},
                  {"DATAPROT", D(2024, 4, 2)}, {"DATADOC", D(2024, 4, 1)}, {"NOME", S("X")}, {"IMPORTO", N(50)}});
  const std::string file = root_.file("reg.txt");
  EntryOpening o;
  o.mode = 'S';
  o.headerFolder = folders_.year;
  o.headerRecno = 1;
  o.document = DocumentData{rt::Date::FromYmd(2024, 4, 2), "8", rt::Date::FromYmd(2024, 4, 1), "X", "PAX", 50};
  o.registrationFile = file;
  auto* form = new PRNOTAFORM(nullptr, o);
  ASSERT_EQ(form->AppliedReason(), "INCASSO");
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  PressAndWaitGone(form, "SALVA");
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "INCASSO;8;01/04/24;FORNITORE SPA;50.00;registrata\r");
}

// A document no reason registers: the clerk is told which reason to
// complete and where, not left before an empty list.
TEST_F(PrNotaTest, ADocumentNoReasonRegistersSaysWhatToComplete) {
  Put("MOVIDOC", {{"CAUSALE", S("BAF")}, {"NUMPROT", S(rt::PadL("3", 12))}, {"NUMDOC", S(rt::PadL("8", 15))},
                  {"DATAPROT", D(2024, 4, 2)}, {"DATADOC", D(2024, 4, 1)}, {"NOME", S("X")}, {"IMPORTO", N(50)}});
  shell::Glob().accounts.mastroF = " 2. 5";
  EntryOpening o;
  o.mode = 'S';
  o.headerFolder = folders_.year;
  o.headerRecno = 1;
  o.document = DocumentData{rt::Date::FromYmd(2024, 4, 2), "8", rt::Date::FromYmd(2024, 4, 1), "X", "BAF", 50};
  auto* form = new PRNOTAFORM(nullptr, o);
  EXPECT_EQ(form->AppliedReason(), "");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Nessuna causale contabile registra questo documento: in 'Tabelle > Causali "
                                     "Contabili' una causale deve avere una riga sul mastro Fornitori (2. 5)."});
  form->deleteLater();
}

// A payment no reason registers, though its document's reason has a line on
// the subject's master: the clerk is told that a receipt's or a payment's
// reason is what is missing, and on which side of the master it posts.
TEST_F(PrNotaTest, APaymentNoReasonRegistersSaysAReceiptOrPaymentReasonIsMissing) {
  shell::Glob().accounts.mastroC = " 1. 1";
  shell::Glob().accounts.mastroF = " 2. 5";
  Put("CAUCON_S", {{"CAUSALE", S("FATTURA VENDITA")}, {"TIPO", S("V")}});
  Put("CAUCON", {{"CAUSALE", S("FATTURA VENDITA")}, {"ORDINE", S("  1")}, {"CONTO", S(" 1. 1")}, {"DA", S("D")}});
  Put("CAUCON_S", {{"CAUSALE", S("FATTURA ACQUISTO")}, {"TIPO", S("A")}});
  Put("CAUCON", {{"CAUSALE", S("FATTURA ACQUISTO")}, {"ORDINE", S("  1")}, {"CONTO", S(" 2. 5")}, {"DA", S("A")}});
  const struct {
    const char* causale;
    const char* told;
  } cases[] = {
      {"PVF", "Nessuna causale contabile registra questo incasso: in 'Tabelle > Causali Contabili' serve una causale "
              "di incasso (tipo Cassa) con una riga in avere sul mastro Clienti (1. 1)."},
      {"PAF", "Nessuna causale contabile registra questo pagamento: in 'Tabelle > Causali Contabili' serve una "
              "causale di pagamento (tipo Cassa) con una riga in dare sul mastro Fornitori (2. 5)."},
      {"PVN", "Nessuna causale contabile registra questo pagamento: in 'Tabelle > Causali Contabili' serve una "
              "causale di pagamento (tipo Cassa) con una riga in dare sul mastro Clienti (1. 1)."},
  };
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.causale);
    sink_.Clear();
    Put("MOVIDOC", {{"CAUSALE", S(c.causale)}, {"NUMPROT", S(rt::PadL("4", 12))}, {"NUMDOC", S(rt::PadL("8", 15))},
                    {"DATAPROT", D(2024, 4, 2)}, {"DATADOC", D(2024, 4, 1)}, {"NOME", S("X")}, {"IMPORTO", N(30)}});
    EntryOpening o;
    o.mode = 'M';
    o.headerFolder = folders_.year;
    o.headerRecno = ++recno;
    o.document = DocumentData{rt::Date::FromYmd(2024, 4, 2), "8", rt::Date::FromYmd(2024, 4, 1), "X", c.causale, 30};
    auto* form = new PRNOTAFORM(nullptr, o);
    EXPECT_EQ(form->AppliedReason(), "");
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{c.told});
    form->deleteLater();
  }
}

}  // namespace
}  // namespace journal

namespace journal {
namespace {

class PrNotaFormTest : public PrNotaTest {
 protected:
  // A stand-alone entry of reason GIROCONTO dated `date`, saved through the list.
  void StoredEntry(PRNOTA& list, const char* date = "10/02/24") {
    list.NUOVO();
    PRNOTAFORM* form = list.LastForm();
    form->CDATAPROT()->setText(QString::fromUtf8(date));
    Choose(*form, "GIROCONTO");
    Type(*form, 0, EntryLinesModel::kDare, "50");
    Type(*form, 1, EntryLinesModel::kAvere, "50");
    PressAndWaitGone(form, "SALVA");
  }
  // A payment of 1.202,50 to the supplier, the reason of a payment and the
  // suppliers' master; the payment's header, on its record.
  std::unique_ptr<data::DataTable> SupplierPayment() {
    shell::Glob().accounts.mastroF = " 2";
    Reason("PAGAMENTO", "G", {{" 2", "FORNITORE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
    Put("MOVIDOC", {{"CAUSALE", S("PAF")}, {"NUMPROT", S(rt::PadL("7", 12))}, {"DATAPROT", D(2024, 3, 1)},
                    {"NUMDOC", S(rt::PadL("12", 15))}, {"NOME", S("FORNITORE SPA")}, {"IMPORTO", N(1202.5)}});
    auto doc = data::OpenTable("MOVIDOC", folders_.year);
    doc->SetOrder(0);
    doc->GoTo(1);
    return doc;
  }
};

// An entry lives whole in the year of the header it hangs on: a payment
// stored in another year's documents takes that year's tables, the working
// year left alone; a header of the working year keeps the entry there,
// dated inside the year whatever the date handed over.
TEST_F(PrNotaFormTest, AnEntryTakesTheTablesOfItsHeadersYearAndLeavesTheWorkingYearAlone) {
  std::filesystem::create_directory(root_.file("data/2023"));
  data::TableFolders other = folders_;
  other.year = root_.file("data/2023/");
  data::testsupport::MakeTables(other, {"MOVIDOC", "PNOTAD", "PDC", "CAUCON_S", "CAUCON", "CECO", "IVA"});
  shell::Glob().dataFolder = folders_.data;
  for (const std::string& year : {other.year, folders_.year}) {
    auto t = data::OpenTable("MOVIDOC", year);
    ASSERT_EQ(data::AppendRecord(*t,
                                 [&](db::DbServer&) {
                                   return t->FieldPut("CAUSALE", S("PAX")) &&
                                          t->FieldPut("NUMPROT", S(rt::PadL("4", 12))) &&
                                          t->FieldPut("DATAPROT", D(2023, 12, 30)) && t->FieldPut("NOME", S("X")) &&
                                          t->FieldPut("IMPORTO", N(30));
                                 }),
              data::WriteResult::kWritten);
  }
  auto inOther = data::OpenTable("MOVIDOC", other.year);
  inOther->GoTo(1);
  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *inOther, rt::Date::FromYmd(2023, 12, 30), 30, {});
  EXPECT_EQ(form->YearFolder(), other.year);
  EXPECT_EQ(shell::Glob().yearFolder, folders_.year);
  EXPECT_EQ(form->CDATAPROT()->text(), "30/12/2023");
  EXPECT_EQ(form->CCBCAUSALE()->count(), 0);  // that year has no reasons: nothing proposed
  sink_.AnswerNext(false);  // the payment kept without its entry
  form->Button("ABBANDONA")->click();
  auto inWorking = data::OpenTable("MOVIDOC", folders_.year);
  inWorking->GoTo(1);
  const struct {
    rt::Date given;
    const char* dated;
    const char* told;
  } cases[] = {{rt::Date::FromYmd(2023, 12, 30), "01/01/2024", "La data del pagamento (30/12/23) non è dell'anno 2024"
                ", in cui è registrato: il movimento contabile è proposto con data 01/01/24.\rSalvando il movimento, "
                "anche il pagamento prende la data 01/01/24."},
               {rt::Date::FromYmd(2030, 1, 1), "31/12/2024", "La data del pagamento (01/01/30) non è dell'anno 2024"
                ", in cui è registrato: il movimento contabile è proposto con data 31/12/24.\rSalvando il movimento, "
                "anche il pagamento prende la data 31/12/24."}};
  for (const auto& c : cases) {
    sink_.Clear();
    PRNOTAFORM* here = OpenDocumentEntry(nullptr, *inWorking, c.given, 30, {});
    EXPECT_EQ(here->YearFolder(), folders_.year) << c.dated;
    EXPECT_EQ(here->CDATAPROT()->text(), c.dated);
    // The payment record takes the entry's date at the save: the clerk is
    // told so before, never left to find it moved.
    EXPECT_THAT(sink_.Texts(RecordingSink::Event::Warning), ::testing::Contains(std::string(c.told)));
    sink_.AnswerNext(false);
    here->Button("ABBANDONA")->click();
  }
}

TEST_F(PrNotaFormTest, AnotherYearsFormPicksAccountsAndAttachmentsOfThatYear) {
  std::filesystem::create_directory(root_.file("data/2023"));
  data::TableFolders other = folders_;
  other.year = root_.file("data/2023/");
  data::testsupport::MakeTables(other, {"MOVIDOC", "PNOTAD", "PDC", "CAUCON_S", "CAUCON", "CECO", "IVA", "DOC"});
  shell::Glob().dataFolder = folders_.data;
  {
    auto payment = data::OpenTable("MOVIDOC", other.year);
    ASSERT_EQ(data::AppendRecord(*payment,
                                 [&](db::DbServer&) {
                                   return payment->FieldPut("CAUSALE", S("PAX")) &&
                                          payment->FieldPut("NUMPROT", S(rt::PadL("4", 12))) &&
                                          payment->FieldPut("NOME", S("X")) && payment->FieldPut("IMPORTO", N(30));
                                 }),
              data::WriteResult::kWritten);
  }
  {
    auto attached = data::OpenTable("DOC", other.year);
    ASSERT_TRUE(attached && attached->IsOpen());
    ASSERT_EQ(data::AppendRecord(*attached,
                                 [](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("FILT", "P") && r.PutText("RIF", rt::PadL("4", 12)) &&
                                          r.PutText("FILE", "estratto.pdf");
                                 }),
              data::WriteResult::kWritten);
  }
  std::vector<std::string> asked;
  SetAccountPicker([&](QWidget*, const std::string&, const std::string& folder) -> std::optional<journal::Account> {
    asked.push_back(folder);
    return std::nullopt;
  });
  auto doc = data::OpenTable("MOVIDOC", other.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2023, 12, 30), 30, {});
  ASSERT_EQ(form->YearFolder(), other.year);
  form->ADDRIGA();
  ASSERT_FALSE(asked.empty());
  for (const std::string& folder : asked) EXPECT_EQ(folder, other.year);
  ASSERT_EQ(form->CBALLE()->count(), 1);
  EXPECT_EQ(form->CBALLE()->itemText(0), "estratto.pdf");
  sink_.AnswerNext(false);  // the payment kept without its entry
  form->Button("ABBANDONA")->click();
  SetAccountPicker({});
}

// A stored receipt names its invoice in the series of the invoice's year, as
// the journal book does: last year's invoice 2-P is "2-P/2023" in 2024.
TEST_F(PrNotaFormTest, AStoredReceiptNamesItsInvoiceWithTheInvoicesYear) {
  const struct {
    int invoiceYear;
    const char* shown;
  } cases[] = {{2023, "2-P/2023"}, {2024, "2-P/2024"}};
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invoiceYear);
    Put("MOVIDOC", {{"CAUSALE", S("PVF")}, {"NUMPROT", S(rt::PadL(std::to_string(++recno), 12))},
                    {"DATAPROT", D(2024, 1, 9)}, {"NUMDOC", S(rt::PadL("2-P", 15))},
                    {"DATADOC", D(c.invoiceYear, 12, 10)}, {"NOME", S("CLIENTE SPA")}, {"IMPORTO", N(100)},
                    {"PNOTA", S(kJournalMark)}, {"DCAUSAL", S("GIROCONTO")}, {"TIPOCAU", S("G")}});
    EntryOpening o;
    o.openingKind = 2;
    o.headerRecno = recno;
    QPointer<PRNOTAFORM> form = new PRNOTAFORM(nullptr, o);
    EXPECT_EQ(form->CNUMDOC()->text().toStdString(), c.shown);
    form->close();
  }
}

// The register number of a stored entry is shown as provisional until its
// own register prints it definitively; the journal book's print, or another
// register's, does not make it final.
TEST_F(PrNotaFormTest, ARegisterNumberNotYetPrintedIsShownProvisional) {
  {
    settings::PARAC parac(false);
    ASSERT_TRUE(parac.IsOpen());
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  ASSERT_TRUE(settings::WriteRegisterProgress("A", {rt::Date::FromYmd(2024, 3, 31), 1, "2"}));
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 6, 30), 1, "9"}));
  const struct {
    const char* type;
    int month;
    const char* ordiva;
    const char* shown;
  } cases[] = {{"A", 3, "2", "2"}, {"A", 4, "3", "3 (provvisorio)"}, {"V", 3, "3", "3 (provvisorio)"}, {"G", 3, "", ""}};
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.month));
    const std::string number = c.ordiva;
    Put("MOVIDOC", {{"NUMPROT", S(rt::PadL(std::to_string(++recno), 12))}, {"DATAPROT", D(2024, c.month, 15)},
                    {"PNOTA", S(kJournalMark)}, {"DCAUSAL", S("GIROCONTO")}, {"TIPOCAU", S(c.type)},
                    {"ORDIVA", S(rt::PadL(number, 7))}});
    EntryOpening o;
    o.openingKind = 2;
    o.headerRecno = recno;
    QPointer<PRNOTAFORM> form = new PRNOTAFORM(nullptr, o);
    EXPECT_EQ(form->SC_STATO()->text().toStdString(), c.shown);
    form->close();
  }
}

// A payment closes the window that asked for its entry (the document form,
// the payments window): the proposal stays with the payment's date and
// amount until the bookkeeper saves it.
TEST_F(PrNotaFormTest, APaymentsProposalOutlivesTheWindowThatAskedForIt) {
  auto doc = SupplierPayment();
  QWidget program;
  program.show();
  QPointer<QDialog> asking = new QDialog(&program);
  asking->setAttribute(Qt::WA_DeleteOnClose);
  asking->show();
  QPointer<PRNOTAFORM> form = OpenDocumentEntry(asking, *doc, rt::Date::FromYmd(2024, 3, 5), 1202.5, {});
  asking->close();
  ASSERT_TRUE(WaitFor([&] { return asking.isNull(); }, "the asking window gone"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(form.isNull()) << "the proposal went with the window that asked for it";
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CDATAPROT()->text(), "05/03/2024");
  ASSERT_EQ(form->AppliedReason(), "PAGAMENTO");
  EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDare), "1.202,50");
  EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kAvere), "1.202,50");
  Type(*form, 0, EntryLinesModel::kConto, " 2. 1.    1");  // the supplier has no registry record here
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the entry saved and closed"))
      << ::testing::PrintToString(sink_.Texts(RecordingSink::Event::Error));
  PNOTAD lines(folders_.year, true, true);
  double dare = 0;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) dare += lines.DARE();
  EXPECT_DOUBLE_EQ(rt::Round(dare, 2), 1202.5);
  doc->GoTo(1);
  EXPECT_EQ(doc->Text("PNOTA"), kJournalMark);
  EXPECT_EQ(HeaderDate(*doc, "DATAPROT"), rt::Date::FromYmd(2024, 3, 5));
}

// A payment whose entry is stored, changed in the payments window from
// 1.202,50 to 1.000,00: its entry is proposed again at 1.000,00 and, saved,
// its lines are the new amount's alone. With the proposal off the change is
// saved and the clerk told that the entry holds the former amount.
TEST_F(PrNotaFormTest, APaymentChangedInThePaymentsWindowTakesItsStoredEntryAlong) {
  auto doc = SupplierPayment();
  const auto saveEntry = [&](PRNOTAFORM* form) {
    ASSERT_NE(form, nullptr);
    Type(*form, 0, EntryLinesModel::kConto, " 2. 1.    1");  // the supplier has no registry record here
    PressAndWaitGone(form, "SALVA");
  };
  ASSERT_NO_FATAL_FAILURE(saveEntry(OpenDocumentEntry(nullptr, *doc, {}, 1202.5, {})));
  const auto lines = [this] {
    PNOTAD t(folders_.year, true, true);
    std::vector<std::pair<double, double>> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out.emplace_back(t.DARE(), t.AVERE());
    return out;
  };
  ASSERT_EQ(lines(), (std::vector<std::pair<double, double>>{{1202.5, 0}, {0, 1202.5}}));
  QPointer<PRNOTAFORM> proposed;
  documents::SetPaymentEntryProposal(
      [&](QWidget* owner, documents::MOVIDOC& docs, const rt::Date& date, double amount, bool follow) {
        proposed = OpenDocumentEntry(owner, docs, date, amount, {}, follow);
      });
  const auto pay = [&](const char* amount) {
    documents::MOVIDOC docs(folders_.year);
    docs.GoTo(1);
    documents::MOVIPAGA window(docs, "A", {});
    window.CPAGA()->setText(QString::fromUtf8(amount));
    window.accept();
  };
  shell::Glob().settings.autoC = true;
  pay("1000");
  ASSERT_FALSE(proposed.isNull());
  EXPECT_EQ(Cell(*proposed, 1, EntryLinesModel::kAvere), "1.000,00");
  ASSERT_NO_FATAL_FAILURE(saveEntry(proposed));
  EXPECT_EQ(lines(), (std::vector<std::pair<double, double>>{{1000, 0}, {0, 1000}}));

  shell::Glob().settings.autoC = false;
  sink_.Clear();
  proposed.clear();
  pay("900");
  EXPECT_TRUE(proposed.isNull());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
            std::vector<std::string>{"Il movimento contabile del 01/03/24 (PAGAMENTO, € 1.000,00) riporta importi "
                                     "diversi dal documento (€ 900,00) e non è stato modificato:\rcorreggerlo in "
                                     "Prima Nota."});
  EXPECT_EQ(lines(), (std::vector<std::pair<double, double>>{{1000, 0}, {0, 1000}}));
  documents::SetPaymentEntryProposal({});
}

// Two proposals of one payment's entry are open (the payment received from
// its invoice, then corrected in the payments window before the first was
// saved): the first saved is the payment's entry; the second's F5 is
// refused and stores nothing, so the journal never holds two entries' lines
// under one header.
TEST_F(PrNotaFormTest, ASecondProposalOfAnEntryAlreadySavedStoresNothing) {
  auto doc = SupplierPayment();
  QPointer<PRNOTAFORM> first = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2024, 3, 5), 1202.5, {});
  QPointer<PRNOTAFORM> second = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2024, 3, 6), 1200, {});
  for (PRNOTAFORM* form : {first.data(), second.data()}) {
    ASSERT_NE(form, nullptr);
    Type(*form, 0, EntryLinesModel::kConto, " 2. 1.    1");  // the supplier has no registry record here
  }
  first->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(first));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }, "the first saved and closed"));
  second->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(second));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
            std::vector<std::string>{"Il movimento contabile del documento è stato registrato nel frattempo,\rnon "
                                     "è possibile registrarlo una seconda volta !"});
  ASSERT_FALSE(second.isNull()) << "the refused proposal stays for the bookkeeper to leave";
  PNOTAD lines(folders_.year, true, true);
  std::vector<std::pair<double, double>> stored;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) stored.emplace_back(lines.DARE(), lines.AVERE());
  EXPECT_EQ(stored, (std::vector<std::pair<double, double>>{{1202.5, 0}, {0, 1202.5}}));
  doc->GoTo(1);
  EXPECT_EQ(HeaderDate(*doc, "DATAPROT"), rt::Date::FromYmd(2024, 3, 5)) << "the first entry's date";
  EXPECT_FALSE(doc->IsLocked(1)) << "the refused save holds nothing";
  second->close();
}

// A payment deleted while its proposed entry is open (in the document list,
// or on another workstation): the entry's F5 is refused and stores no line
// without its header.
TEST_F(PrNotaFormTest, AProposalWhosePaymentWasDeletedStoresNothing) {
  auto doc = SupplierPayment();
  QPointer<PRNOTAFORM> form = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2024, 3, 5), 1202.5, {});
  Type(*form, 0, EntryLinesModel::kConto, " 2. 1.    1");  // the supplier has no registry record here
  {
    auto elsewhere = data::OpenTable("MOVIDOC", folders_.year);
    ASSERT_TRUE(elsewhere->GoTo(1) && elsewhere->RLock() && elsewhere->Delete() && elsewhere->Commit());
    elsewhere->Unlock();
  }
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
            std::vector<std::string>{"Il documento del movimento è stato cancellato nel frattempo,\rimpossibile "
                                     "registrare il movimento."});
  ASSERT_FALSE(form.isNull()) << "the refused proposal stays for the bookkeeper to leave";
  PNOTAD lines(folders_.year, true, true);
  lines.GoTop();
  EXPECT_TRUE(lines.Eof()) << "a journal line without its header";
  form->close();
}

// A payment's proposal on its own free day: a printed day typed over it is
// refused as any entry's, nothing asked and the payment kept. Once another
// desk's print took the payment's own day, No to the day after takes the
// payment back whole, told, and the proposal goes with it.
TEST_F(PrNotaFormTest, APaymentIsTakenBackOnlyWhenAPrintTookItsOwnDay) {
  auto doc = SupplierPayment();  // of 01/03/24
  {
    settings::PARAC parac(false);
    ASSERT_TRUE(parac.IsOpen());
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 2, 20), 1, "1"}));
  QPointer<PRNOTAFORM> form = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2024, 3, 1), 1202.5, {});
  ASSERT_FALSE(form.isNull());
  Type(*form, 0, EntryLinesModel::kConto, " 2. 1.    1");  // the supplier has no registry record here
  form->CDATAPROT()->setText("15/02/2024");
  form->Button("SALVA")->click();
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Question).empty());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
            std::vector<std::string>{"I registri contabili sono stati stampati fino al giorno 20/02/24,\rnon è "
                                     "possibile inserire questo movimento in date antecedenti !"});
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(Count("MOVIDOC"), 1);

  sink_.Clear();
  form->CDATAPROT()->setText("01/03/2024");
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 3, 5), 1, "2"}));
  sink_.AnswerNext(false);
  form->Button("SALVA")->click();
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the proposal gone with its payment"));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question).size(), 1u);
  const std::vector<std::string> told = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("stampati in definitivo fino al giorno 05/03/24"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("Il pagamento è stato annullato e non è registrato."), std::string::npos) << told[0];
  EXPECT_EQ(Count("MOVIDOC"), 0);
  EXPECT_EQ(Count("PNOTAD"), 0);
}

// A credit note's refund is stored negative (as its payment road gives the
// amount too); its entry's sides come from the reason, the customer's
// account debited: the proposal posts the amount refunded, so the refund
// pays the customer back instead of crediting the customer twice.
TEST_F(PrNotaFormTest, ARefundsProposalPostsTheAmountRefunded) {
  shell::Glob().accounts.mastroC = " 1";
  Account(" 1. 1.    1", "CLIENTE SPA");
  Reason("RIMBORSO", "G", {{" 1", "CLIENTE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
  Put("MOVIDOC", {{"CAUSALE", S("PVN")}, {"NUMPROT", S(rt::PadL("7", 12))}, {"DATAPROT", D(2024, 3, 1)},
                  {"NUMDOC", S(rt::PadL("12", 15))}, {"NOME", S("CLIENTE SPA")}, {"IMPORTO", N(-122)}});
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  for (const double given : {-122.0, 0.0}) {  // the payment's amount, or the header's
    SCOPED_TRACE(given);
    QPointer<PRNOTAFORM> form = OpenDocumentEntry(nullptr, *doc, rt::Date::FromYmd(2024, 3, 5), given, {});
    ASSERT_EQ(form->AppliedReason(), "RIMBORSO");
    EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDare), "122,00") << "the customer";
    EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kAvere), "122,00") << "the cash";
    EXPECT_EQ(form->CTOT_DARE()->text(), "122,00");
    sink_.AnswerNext(false);  // the refund kept without its entry
    form->close();
  }
}

// A public body's invoice: the split-payment reason chosen from the list
// asks its question at once and, after Sì, shows its lines before any save;
// F5 stores the lines shown. Stepping through the closed box asks nothing.
TEST_F(PrNotaFormTest, AReasonChosenFromTheListShowsItsLinesAtOnce) {
  shell::Glob().accounts.mastroC = " 1";
  Account(" 1. 1.    1", "ENTE PUBBLICO");
  Account("70. 1.    1", "RICAVI", "E");
  Account("70. 1.    2", "RICAVI PA", "E");
  Account(" 3. 1.    1", "IVA VENDITE");
  Reason("FV", "V", {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
  Reason("FV SPLIT", "V", {{" 1", "CLIENTE", "D", ""}, {"70. 1.    2", "RICAVI PA", "A", ""},
                           {" 3. 1.    1", "IVA", "A", "V"}});
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(rt::PadL("9", 12))}, {"DATAPROT", D(2024, 3, 2)},
                  {"NUMDOC", S(rt::PadL("4", 15))}, {"NOME", S("ENTE")}, {"IMPORTO", N(250)}, {"IVA", N(55)},
                  {"SEZ", S("P")}});
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  QPointer<PRNOTAFORM> form = OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 250}});
  ASSERT_EQ(form->AppliedReason(), "FV");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QComboBox* box = form->CCBCAUSALE();
  box->setFocus();
  const int rows = form->Grid()->model()->rowCount();
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentText(), "FV SPLIT");
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Question).empty()) << "stepping asks nothing";
  EXPECT_EQ(form->AppliedReason(), "FV");
  QTest::keyClick(box, Qt::Key_Up);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  sink_.AnswerNext(true);
  box->setCurrentIndex(box->findText("FV SPLIT"));
  emit box->activated(box->currentIndex());  // chosen from the list
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question).size(), 1u);
  ASSERT_EQ(form->AppliedReason(), "FV SPLIT") << "the choice applied before any save";
  ASSERT_EQ(form->Grid()->model()->rowCount(), rows);
  EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kConto), "70. 1.    2") << "the new reason's lines shown";
  Type(*form, 0, EntryLinesModel::kConto, " 1. 1.    1");
  std::vector<std::string> shown;
  for (int r = 0; r < form->Grid()->model()->rowCount(); ++r) {
    shown.push_back(Cell(*form, r, EntryLinesModel::kConto).toStdString());
  }
  shown.push_back(form->FT_IVACONTO()->text().toStdString());  // the VAT line, shown under the grid
  QTest::keyClick(box, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the entry saved"))
      << ::testing::PrintToString(sink_.Texts(RecordingSink::Event::Error));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question).size(), 1u) << "the save asks nothing more";
  PNOTAD lines(folders_.year, true, true);
  std::vector<std::string> stored;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) stored.push_back(lines.CONTO());
  EXPECT_EQ(stored, shown);
}

TEST_F(PrNotaFormTest, ADocumentsReasonChangedAnsweredNoKeepsTheLines) {
  shell::Glob().accounts.mastroF = " 2";
  Put("MOVIDOC", {{"CAUSALE", S("BAF")}, {"NUMPROT", S(rt::PadL("9", 12))}, {"DATAPROT", D(2024, 3, 2)},
                  {"NOME", S("X")}, {"IMPORTO", N(122)}});
  auto doc = data::OpenTable("MOVIDOC", folders_.year);
  doc->SetOrder(0);
  doc->GoTo(1);
  PRNOTAFORM* form = OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 100}});
  const std::string applied = form->AppliedReason();
  const int rows = form->Grid()->model()->rowCount();
  const QString other = applied == "ACQUISTI" ? "GIROCONTO" : "ACQUISTI";
  sink_.AnswerNext(false);
  Choose(*form, other.toUtf8().constData());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question).size(), 1u);
  EXPECT_EQ(form->CCBCAUSALE()->currentText().toStdString(), applied);
  EXPECT_EQ(form->Grid()->model()->rowCount(), rows);
  sink_.AnswerNext(true);
  Choose(*form, other.toUtf8().constData());
  EXPECT_EQ(form->AppliedReason(), other.toStdString());
  form->Button("ABBANDONA")->click();
}

TEST_F(PrNotaFormTest, AnEntryPrintedDefinitivelyOpensReadOnly) {
  PRNOTA list;
  StoredEntry(list, "10/02/24");
  {
    settings::PARAC parac(false);
    ASSERT_TRUE(parac.IsOpen());
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 2, 10), 1, "1"}));
  list.MODIFICA();
  PRNOTAFORM* form = list.LastForm();
  EXPECT_TRUE(form->ReadOnly());
  EXPECT_FALSE(form->Button("SALVA")->isEnabled());
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty());
  form->Button("ABBANDONA")->click();
  // Nor can it be deleted.
  list.ELIMINA();
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  EXPECT_EQ(Count("MOVIDOC"), 1);
}

TEST_F(PrNotaFormTest, AttachmentsOpenOnlyInsideTheYearsDocFolder) {
  PRNOTA list;
  list.NUOVO();
  EXPECT_FALSE(list.LastForm()->Button("ALALLE")->isEnabled());  // no protocol yet: no key
  list.LastForm()->Button("ABBANDONA")->click();
  StoredEntry(list);
  const std::string prot = rt::PadL("1", 12);
  std::filesystem::create_directory(folders_.year + "doc");
  std::ofstream(folders_.year + "doc/fattura.pdf") << "%PDF";
  std::ofstream(root_.file("fuori.pdf")) << "%PDF";
  for (const char* file : {"fattura.pdf", "../../fuori.pdf", "manca.pdf"}) {
    Put("DOC", {{"FILT", S("P")}, {"RIF", S(prot)}, {"FILE", S(file)}});
  }
  list.MODIFICA();
  PRNOTAFORM* form = list.LastForm();
  ASSERT_EQ(form->CBALLE()->count(), 3);
  for (const char* file : {"fattura.pdf", "../../fuori.pdf", "manca.pdf"}) {
    form->CBALLE()->setCurrentIndex(form->CBALLE()->findText(QString::fromUtf8(file)));
    form->OPALLE();
  }
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Viewer), std::vector<std::string>{folders_.year + "doc/fattura.pdf"});
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 2u);
  form->Button("ABBANDONA")->click();
}


TEST_F(PrNotaFormTest, LinesAddedAndRemovedByHand) {
  PRNOTA list;
  list.NUOVO();
  PRNOTAFORM* form = list.LastForm();
  Choose(*form, "GIROCONTO");
  form->Grid()->setCurrentIndex(form->Grid()->model()->index(1, 0));
  form->ADDRIGA();  // no picker: the line comes with a blank account, on the current line's side
  ASSERT_EQ(form->Grid()->model()->rowCount(), 3);
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kConto), "");
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kDa), "A");
  Type(*form, 2, EntryLinesModel::kConto, "4.1.1");
  EXPECT_EQ(Cell(*form, 2, EntryLinesModel::kDescon), "CASSA");
  Type(*form, 2, EntryLinesModel::kAvere, "5");
  Type(*form, 0, EntryLinesModel::kDare, "5");
  EXPECT_EQ(form->CSALDO()->text(), "0,00");
  form->Grid()->setCurrentIndex(form->Grid()->model()->index(2, 0));
  form->DELRIGA();
  EXPECT_EQ(form->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(form->FT_DA()->text(), "Dare");
  EXPECT_EQ(form->CBCECO()->count(), 1);  // no cost centres: the placeholder alone
  EXPECT_EQ(form->CBCECO()->currentText(), "--------------");
  // A date the calendar does not know is refused, naming the field.
  Type(*form, 0, EntryLinesModel::kDare, "0");
  form->CDATADOC()->setText("31/02/24");
  form->Button("SALVA")->click();
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error), std::vector<std::string>{"Data documento non valida (gg/mm/aaaa)."});
  EXPECT_EQ(Count("MOVIDOC"), 0);
  form->Button("ABBANDONA")->click();
}

TEST_F(PrNotaFormTest, ADateTypedWithItsWholeYearIsStoredAsTyped) {
  PRNOTA list;
  list.NUOVO();
  PRNOTAFORM* form = list.LastForm();
  form->CDATADOC()->setFocus();
  form->CDATADOC()->selectAll();
  QTest::keyClicks(form->CDATADOC(), "13/12/2026");
  EXPECT_EQ(form->CDATADOC()->text(), "13/12/2026");
  Choose(*form, "GIROCONTO");
  Type(*form, 0, EntryLinesModel::kDare, "50");
  Type(*form, 1, EntryLinesModel::kAvere, "50");
  PressAndWaitGone(form, "SALVA");
  auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
  ASSERT_EQ(h->CountLive(), 1u);
  h->SetOrder(0);
  h->GoTop();
  const db::Value stored = h->FieldGet("DATADOC");
  ASSERT_TRUE(std::holds_alternative<rt::Date>(stored));
  EXPECT_EQ(std::get<rt::Date>(stored), rt::Date::FromYmd(2026, 12, 13));
}

TEST_F(PrNotaFormTest, OpeningBalanceReplacesItsStoredLinesOnlyWhenSaved) {
  PRNOTA list;
  StoredEntry(list, "01/01/24");
  const uint32_t recno = list.Table().RecNo();
  auto balance = [&] {
    EntryOpening o;
    o.mode = 'B';
    o.balanceRecord = recno;
    o.balanceDate = rt::Date::FromYmd(2024, 1, 1);
    o.headerFolder = folders_.year;
    return new PRNOTAFORM(nullptr, o);
  };
  PRNOTAFORM* form = balance();
  EXPECT_FALSE(form->CCBCAUSALE()->isEnabled());
  EXPECT_EQ(form->CCBCAUSALE()->currentText(), "Bilancio di Apertura");
  EXPECT_EQ(form->Grid()->model()->rowCount(), 3);  // the balance-sheet accounts, on credit
  EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDa), "A");
  form->Button("ABBANDONA")->click();
  EXPECT_EQ(Count("PNOTAD"), 2);  // abandoned: the stored lines stay
  form = balance();
  Type(*form, 0, EntryLinesModel::kAvere, "70");
  Type(*form, 2, EntryLinesModel::kDa, "D");
  Type(*form, 2, EntryLinesModel::kDare, "70");
  form->Button("SALVA")->click();
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Error).empty());
  EXPECT_EQ(Count("PNOTAD"), 2);  // the old two gone, the two with amounts written
  EXPECT_EQ(Count("MOVIDOC"), 1);
  auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
  h->GoTo(recno);
  EXPECT_EQ(rt::AllTrim(h->Text("CONTO")), "");
  EXPECT_EQ(rt::AllTrim(h->Text("TIPOCAU")), "B");
}


// The opening balance holds its stored entry while its form is open: another
// workstation's form cannot open it to add a line (which the balance's save
// would leave beside its own), and a balance opened while another holds the
// entry is read-only and says so.
TEST_F(PrNotaFormTest, AnOpeningBalanceHoldsItsStoredEntryWhileOpen) {
  PRNOTA list;
  StoredEntry(list, "01/01/24");
  const uint32_t recno = list.Table().RecNo();
  EntryOpening o;
  o.mode = 'B';
  o.balanceRecord = recno;
  o.balanceDate = rt::Date::FromYmd(2024, 1, 1);
  o.headerFolder = folders_.year;
  PRNOTAFORM* form = new PRNOTAFORM(nullptr, o);
  ASSERT_FALSE(form->ReadOnly());
  const std::string year = folders_.year;
  // 0: the other desk held the entry and added a line; 3: it found it held.
  const std::vector<int> other = testing_support::RunTogether(1, [&year, recno](int) {
    auto header = data::OpenTable("MOVIDOC", year);
    if (!header || !header->GoTo(recno) || !data::LOCKR(*header, 1)) return 3;
    const std::string protocol = header->Text("NUMPROT");
    PNOTAD lines(year, true, false);
    return lines.Append() && lines.FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2024, 1, 1))) &&
                   lines.NUMPROT(protocol) && lines.CONTO(" 4. 1.    1") && lines.DA("D") && lines.DARE(9) &&
                   lines.Commit()
               ? 0
               : 1;
  });
  EXPECT_EQ(other, std::vector<int>{3});
  Type(*form, 0, EntryLinesModel::kAvere, "70");
  Type(*form, 2, EntryLinesModel::kDa, "D");
  Type(*form, 2, EntryLinesModel::kDare, "70");
  PressAndWaitGone(form, "SALVA");
  PNOTAD lines(folders_.year, true, true);
  std::vector<std::pair<double, double>> stored;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    if (!lines.Deleted()) stored.emplace_back(lines.DARE(), lines.AVERE());
  }
  EXPECT_EQ(stored, (std::vector<std::pair<double, double>>{{0, 70}, {70, 0}}));

  auto theirs = data::OpenTable("MOVIDOC", folders_.year);
  ASSERT_TRUE(theirs->GoTo(recno) && data::LOCKR(*theirs, 1));
  sink_.Clear();
  PRNOTAFORM* held = new PRNOTAFORM(nullptr, o);
  EXPECT_TRUE(held->ReadOnly());
  EXPECT_FALSE(held->Button("SALVA")->isEnabled());
  ASSERT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  EXPECT_THAT(sink_.Texts(RecordingSink::Event::Warning)[0], ::testing::HasSubstr("aperto da un altro operatore"));
  PressAndWaitGone(held, "ABBANDONA");
  data::UNLOCKR(*theirs);
}

TEST_F(PrNotaFormTest, APurchaseEntryMakesItsDueDatesOnceForTheWholeAmount) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().accounts.mastroF = " 2";
  Put("ANAGRAFI", {{"NOME", S("FORNITORE SPA")}, {"T2", S("X")}, {"PDCFOR", S(" 2. 1.    1")}, {"CODPAG", S("  BO")}});
  Put("PAGAMEN", {{"COD_PAG", S("  BO")}, {"PAGAMENTO", S("BONIFICO 30")}, {"S01", S(" 30")}, {"CORR", S(std::string(tables::kInvoiceTerm))}});
  PRNOTA list;
  list.NUOVO();
  PRNOTAFORM* form = list.LastForm();
  form->CNUMDOC()->setText("55");
  form->CDATADOC()->setText("01/03/24");
  Choose(*form, "ACQUISTI");
  Type(*form, 0, EntryLinesModel::kDare, "100");
  Type(*form, 0, EntryLinesModel::kCodIva, "22");
  Type(*form, 1, EntryLinesModel::kAvere, "122");
  PressAndWaitGone(form, "SALVA");
  auto todo = data::OpenTable("TODO", folders_.year, true, true);
  ASSERT_EQ(todo->CountLive(), 1u);
  todo->SetOrder(0);
  todo->GoTop();
  EXPECT_DOUBLE_EQ(todo->Num("IMPORTO"), 122);  // taxable and VAT: the whole amount owed
  EXPECT_EQ(rt::RTrim(todo->Text("SOGGETTO")), "FORNITORE SPA");
  // Saved once more: the agenda finds them and makes none.
  list.MODIFICA();
  PressAndWaitGone(list.LastForm(), "SALVA");
  EXPECT_EQ(todo->CountLive(), 1u);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}


TEST_F(PrNotaFormTest, TheListSearchesAsTypedAndOpensARowOnDoubleClick) {
  PRNOTA list;
  StoredEntry(list, "10/02/24");
  StoredEntry(list, "05/01/24");
  list.show();
  QTest::keyClicks(list.CPROT(), "1");
  EXPECT_EQ(rt::AllTrim(list.Table().Text("ORDINE")), "1");
  QTest::keyClicks(list.CPROT(), "2");  // "12": no number as high, the end of the list
  EXPECT_TRUE(list.Table().Eof());
  list.CPROT()->clear();
  QTest::keyClicks(list.CPROT(), "2");
  EXPECT_EQ(rt::AllTrim(list.Table().Text("ORDINE")), "2");
  EXPECT_EQ(HeaderDate(list.Table(), "DATAPROT"), rt::Date::FromYmd(2024, 1, 5));
  // A double click on a row opens that entry, once.
  QTableView* browser = list.Browser();
  browser->setCurrentIndex(browser->model()->index(0, 0));
  const QRect cell = browser->visualRect(browser->model()->index(0, 0));
  QTest::mouseDClick(browser->viewport(), Qt::LeftButton, {}, cell.center());
  PRNOTAFORM* form = list.LastForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->State().openingKind, 2);
  EXPECT_EQ(form->Grid()->model()->rowCount(), 2);
  form->Button("ABBANDONA")->click();
}

// An invoice's and a receipt's stored entry opened from the list by F3, "9"
// typed where the form puts the keys, F5: the number and the document date
// are the invoice's, shown and not typed over (the form says where they are
// changed), and on disk the invoice's number and date still match the due
// date that names them.
TEST_F(PrNotaFormTest, ADigitTypedInADocumentsEntryRenumbersNoDocument) {
  const struct {
    const char* causale;
    const char* told;
  } cases[] = {{"BVF", "si modificano nella scheda del documento"},
               {"PVF", "il pagamento, che non ha un numero proprio"}};
  Put("TODO", {{"NDOC", S("2")}, {"DATADOC", D(2024, 3, 1)}, {"N_PROT", S(rt::PadL("1", 12))}});
  PRNOTA list;
  list.show();
  uint32_t recno = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.causale);
    const std::string protocol = rt::PadL(std::to_string(++recno), 12);
    Put("MOVIDOC", {{"CAUSALE", S(c.causale)}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("2", 15))},
                    {"DATADOC", D(2024, 3, 1)}, {"DATAPROT", D(2024, 3, 5)}, {"NOME", S("CLIENTE SPA")},
                    {"IMPORTO", N(122)}, {"PNOTA", S(kJournalMark)}, {"DCAUSAL", S("GIROCONTO")},
                    {"TIPOCAU", S("G")}});
    Put("PNOTAD", {{"NUMPROT", S(protocol)}, {"DATAPROT", D(2024, 3, 5)}, {"CONTO", S(" 4. 1.    1")},
                   {"DA", S("D")}, {"DARE", N(122)}});
    Put("PNOTAD", {{"NUMPROT", S(protocol)}, {"DATAPROT", D(2024, 3, 5)}, {"CONTO", S(" 2. 1.    1")},
                   {"DA", S("A")}, {"AVERE", N(122)}});
    list.Browser()->Refresh();
    ASSERT_TRUE(list.Table().GoTo(recno));
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.Browser()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return list.ButtonEnabled("MODIFICA"); }, "the list on the entry"));
    QTest::keyClick(list.Browser(), Qt::Key_F3);
    ASSERT_TRUE(WaitFor([&] { return list.LastForm() != nullptr; }, "F3 opens the entry"));
    const QPointer<PRNOTAFORM> form = list.LastForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_FALSE(form->CNUMDOC()->isEnabled());
    EXPECT_FALSE(form->CDATADOC()->isEnabled());
    EXPECT_TRUE(form->SC_NOTADOC()->isVisible());
    EXPECT_NE(form->SC_NOTADOC()->text().toStdString().find(c.told), std::string::npos)
        << form->SC_NOTADOC()->text().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "F5 saves the entry"))
        << ::testing::PrintToString(sink_.Texts(RecordingSink::Event::Error));
    auto disk = data::OpenTable("MOVIDOC", folders_.year);
    ASSERT_TRUE(disk->GoTo(recno));
    auto dues = data::OpenTable("TODO", folders_.year);
    ASSERT_TRUE(dues->GoTo(1));
    EXPECT_EQ(rt::AllTrim(disk->Text("NUMDOC")), rt::AllTrim(dues->Text("NDOC")));
    EXPECT_EQ(rt::DTOC(HeaderDate(*disk, "DATADOC")), rt::DTOC(HeaderDate(*dues, "DATADOC")));
  }
}

// With "Scadenze automatiche" on, an invoice of 1 December (122,00, two
// instalments: 16/12/24 and 15/01/25, one in each year's agenda) whose
// entry is opened from the list by F3 and saved by F5, nothing changed:
// the agendas of both years read back as they were, no second set naming
// the entry's protocol. A customer's entry of its own still makes its due
// dates at its save, once.
TEST_F(PrNotaFormTest, OnlyAnEntryOfItsOwnMakesDueDatesAtItsSave) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().accounts.mastroC = " 1";
  std::filesystem::create_directory(root_.file("data/2025"));
  data::TableFolders next = folders_;
  next.year = root_.file("data/2025/");
  data::testsupport::MakeTables(next, {"TODO", "TODO_C", "TOACT", "MOVIDOC", "PNOTAD"});
  shell::Glob().dataFolder = folders_.data;
  Account(" 1. 1.    1", "CLIENTE SPA");
  Account("58. 1.    1", "RICAVI", "E");
  Account(" 3. 1.    1", "IVA VENDITE");
  shell::Glob().accounts.ivaV = " 3. 1.    1";
  Reason("VENDITE", "V", {{" 1. 1.    1", "CLIENTE", "D", ""}, {"58. 1.    1", "RICAVI", "A", ""},
                          {" 3. 1.    1", "IVA", "A", "V"}});
  Put("ANAGRAFI", {{"NOME", S("CLIENTE SPA")}, {"T1", S("X")}, {"PDCCLI", S(" 1. 1.    1")}, {"CODPAG", S("  DU")}});
  Put("PAGAMEN", {{"COD_PAG", S("  DU")}, {"PAGAMENTO", S("15 E 45 GIORNI")}, {"S01", S(" 15")}, {"S02", S(" 45")},
                  {"CORR", S(std::string(tables::kInvoiceTerm))}});
  const std::string protocol = rt::PadL("1", 12);
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("7", 15))},
                  {"DATADOC", D(2024, 12, 1)}, {"DATAPROT", D(2024, 12, 1)}, {"NOME", S("CLIENTE SPA")},
                  {"IMPORTO", N(100)}, {"IVA", N(22)}, {"PNOTA", S(kJournalMark)}, {"DCAUSAL", S("VENDITE")},
                  {"TIPOCAU", S("V")}, {"ORDINE", S(rt::PadL("1", 7))}, {"ORDIVA", S(rt::PadL("1", 7))}});
  Put("PNOTAD", {{"NUMPROT", S(protocol)}, {"DATAPROT", D(2024, 12, 1)}, {"CONTO", S(" 1. 1.    1")},
                 {"DESCON", S("CLIENTE SPA")}, {"DA", S("D")}, {"DARE", N(122)}});
  Put("PNOTAD", {{"NUMPROT", S(protocol)}, {"DATAPROT", D(2024, 12, 1)}, {"CONTO", S("58. 1.    1")},
                 {"DESCON", S("RICAVI")}, {"DA", S("A")}, {"AVERE", N(100)}, {"COD_IVA", S("22")},
                 {"ALIVA", N(22)}, {"IVA", N(22)}, {"IVA_DET", S("S")}});
  Put("PNOTAD", {{"NUMPROT", S(protocol)}, {"DATAPROT", D(2024, 12, 1)}, {"TIPOC", S("V")},
                 {"CONTO", S(" 3. 1.    1")}, {"DESCON", S("IVA VENDITE")}, {"DA", S("A")}, {"AVERE", N(22)}});
  // The invoice's due dates, as its save makes them.
  duedates::InscadArgs invoice;
  invoice.subject = "CLIENTE SPA";
  invoice.paymentCode = "DU";
  invoice.protocol = protocol;
  invoice.number = rt::PadL("7", 15);
  invoice.date = rt::Date::FromYmd(2024, 12, 1);
  invoice.taxable = 100;
  invoice.vat = 22;
  invoice.causale = "PVF";
  ASSERT_EQ(duedates::INSCAD(invoice).size(), 2u);
  // Each year's agenda from disk: due date, amount, the document's and the
  // entry's protocol.
  auto agenda = [](const std::string& folder) {
    std::vector<std::string> out;
    auto t = data::OpenTable("TODO", folder, true, true);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (t->Deleted()) continue;
      out.push_back(rt::DTOC(HeaderDate(*t, "DATA")) + " " + rt::FormatItalian(t->Num("IMPORTO"), 2, false) + " " +
                    rt::AllTrim(t->Text("N_PROT")) + "/" + rt::AllTrim(t->Text("P_NOTA")));
    }
    return out;
  };
  const std::vector<std::string> before2024 = agenda(folders_.year), before2025 = agenda(next.year);
  ASSERT_EQ(before2024, std::vector<std::string>{"16/12/24 61,00 1/"});
  ASSERT_EQ(before2025, std::vector<std::string>{"15/01/25 61,00 1/"});

  PRNOTA list;
  list.show();
  list.Browser()->Refresh();
  ASSERT_TRUE(list.Table().GoTo(1));
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  list.Browser()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return list.ButtonEnabled("MODIFICA"); }, "the list on the entry"));
  QTest::keyClick(list.Browser(), Qt::Key_F3);
  ASSERT_TRUE(WaitFor([&] { return list.LastForm() != nullptr; }, "F3 opens the entry"));
  QPointer<PRNOTAFORM> form = list.LastForm();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  EXPECT_FALSE(form->Button("SCADENZE")->isEnabled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "F5 saves the entry"))
      << ::testing::PrintToString(sink_.Texts(RecordingSink::Event::Error));
  EXPECT_EQ(agenda(folders_.year), before2024);
  EXPECT_EQ(agenda(next.year), before2025);
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty())
      << ::testing::PrintToString(sink_.Texts(RecordingSink::Event::Warning));
  // Nor by hand, with the setting off: the invoice's form makes them (F8).
  shell::Glob().settings.scadenze = false;
  ASSERT_TRUE(list.Table().GoTo(1));
  list.MODIFICA();
  form = list.LastForm();
  EXPECT_FALSE(form->Button("SCADENZE")->isEnabled());
  form->Button("ABBANDONA")->click();
  shell::Glob().settings.scadenze = true;

  // A sale of its own, saved twice: its due dates once, under its protocol.
  list.NUOVO();
  form = list.LastForm();
  form->CNUMDOC()->setText("55");
  form->CDATADOC()->setText("01/12/24");
  Choose(*form, "VENDITE");
  Type(*form, 0, EntryLinesModel::kDare, "122");
  Type(*form, 1, EntryLinesModel::kAvere, "100");
  Type(*form, 1, EntryLinesModel::kCodIva, "22");
  PressAndWaitGone(form, "SALVA");
  const std::string own = rt::AllTrim(list.Table().Text("NUMPROT"));
  const std::vector<std::string> made2024{"16/12/24 61,00 1/", "16/12/24 61,00 /" + own};
  const std::vector<std::string> made2025{"15/01/25 61,00 1/", "15/01/25 61,00 /" + own};
  EXPECT_EQ(agenda(folders_.year), made2024);
  EXPECT_EQ(agenda(next.year), made2025);
  list.MODIFICA();
  PressAndWaitGone(list.LastForm(), "SALVA");
  EXPECT_EQ(agenda(folders_.year), made2024);
  EXPECT_EQ(agenda(next.year), made2025);
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// A stand-alone entry keeps its number and document date for typing.
TEST_F(PrNotaFormTest, AnEntryOfItsOwnTakesANumberTyped) {
  PRNOTA list;
  StoredEntry(list);
  list.MODIFICA();
  const QPointer<PRNOTAFORM> form = list.LastForm();
  ASSERT_FALSE(form.isNull());
  EXPECT_TRUE(form->CNUMDOC()->isEnabled());
  EXPECT_TRUE(form->CDATADOC()->isEnabled());
  EXPECT_TRUE(form->SC_NOTADOC()->isHidden());
  form->CNUMDOC()->setText("9");
  PressAndWaitGone(form, "SALVA");
  auto disk = data::OpenTable("MOVIDOC", folders_.year);
  ASSERT_TRUE(disk->GoTo(1));
  EXPECT_EQ(disk->Text("NUMDOC"), rt::PadL("9", 15));
}

}  // namespace
}  // namespace journal
