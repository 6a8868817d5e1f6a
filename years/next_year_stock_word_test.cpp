// Stock moved in a year after its next year was made: the clerk is told that
// the next year's opening stock needs the maintenance once the work that
// moved it is done, never in the middle of it: a row typed ahead reaches the
// document as typed, and a deletion has removed the document before the box
// comes up.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/record_write.h"
#include "data/selanno.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/gui/box_reader_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/gui/timed_keys_test_util.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "shell/dirscan.h"
#include "shell/window/table_services.h"
#include "till/banco.h"
#include "till/s_vcorr.h"
#include "years/new_year.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using zubo::testwait::WaitFor;
using zubo::testwait::WaitForQueuedWork;

constexpr const char* kWordStart = "L'anno ";

std::string Code(const std::string& digits) { return rt::PadL(digits, 12); }
db::Value T(const char* text) { return db::Value(std::string(text)); }

// Every box the stock update's callers show goes by this sink: when the word
// about the next year's stock comes, `atWord` runs first, as the clerk reads
// it; the rest goes on to the sink underneath.
class WordWatch final : public rt::ForwardingSink {
 public:
  WordWatch(rt::MessageSink& next, std::function<void()> atWord) : ForwardingSink(next), atWord_(std::move(atWord)) {}
  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    if (kind == rt::MessageKind::Warning && text.starts_with(kWordStart)) {
      ++words_;
      atWord_();
    }
    ForwardingSink::Show(kind, title, text);
  }
  int Words() const { return words_; }

 private:
  std::function<void()> atWord_;
  int words_ = 0;
};

// The year of today (new documents are dated today) with a customer and
// 10 each of two items, bought by one purchase invoice; the next year then
// made by the year choice, and the work going on in the old year.
class NextYearStockWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::to_string(shell::DEMODAY().Year());
    next_ = std::to_string(shell::DEMODAY().Year() + 1);
    fs::create_directory(root_.file(old_));
    ASSERT_EQ(data::CREAMYDB(Year(old_), {}, true, {}), "");
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.operatorName = "mario";
    g.yearList = {old_};
    shell::ResetTotloState();
    In(old_);
    ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
    documents::form::testsupport::SetFormSettings();
    ASSERT_NO_FATAL_FAILURE(Item("1"));
    ASSERT_NO_FATAL_FAILURE(Item("2"));
    ASSERT_NO_FATAL_FAILURE(Add("IVA", {{"COD_IVA", T("22")}, {"ALIQUOTA", db::Value(22.0)}, {"DESCRIZ", T("IVA 22 %")}}));
    ASSERT_NO_FATAL_FAILURE(Add("ANAGRAFI", {{"NOME", T("ROSSI SPA")}, {"T1", T("X")}, {"COD_IVA", T("22")}}));
    ASSERT_NO_FATAL_FAILURE(Purchase());

    shell::SetYearUpgrade([] { data::UPDATEDB(2); });
    data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
      return FillNewYear(year, say).stockRecomputed;
    });
    data::SELANNO choice(data::ShellYearHooks({}), false, shell::DEMODAY().Year() + 1);
    ASSERT_TRUE(choice.NewYearEnabled());
    ASSERT_EQ(choice.CONFERMA("", true), data::SELANNO::Outcome::kClosed);
    ASSERT_EQ(g.workingYear, next_);
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    In(old_);
    shell::RefreshYearList();
    sink_.Clear();
  }
  void TearDown() override {
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  std::string Year(const std::string& year) const { return root_.file(year) + "/"; }
  void In(const std::string& year) {
    shell::Globals& g = shell::Glob();
    g.workingYear = year;
    g.yearFolder = Year(year);
    data::SetTableFolders({root_.path(), root_.path(), Year(year)});
  }

  static void Add(const char* symbol, std::initializer_list<std::pair<const char*, db::Value>> fields) {
    const std::unique_ptr<data::DataTable> t = data::OpenTable(symbol);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_EQ(data::AppendRecord(*t, [&](db::DbServer&) {
                return std::all_of(fields.begin(), fields.end(), [&](const auto& f) { return t->FieldPut(f.first, f.second); });
              }),
              data::WriteResult::kWritten)
        << symbol;
  }

  // An item whose stock the purchase gives it.
  static void Item(const std::string& digits) {
    items::ITEMS it;
    ASSERT_EQ(data::AppendRecord(it, [&](db::DbServer&) {
                return it.CODICE(Code(digits)) && it.DESCRIZ("ARTICOLO " + digits) && it.TIPO("I") &&
                       it.UNITA("PZ") && it.GIACENZA(10) && it.VALORE(20) && it.VALOR_M(2) &&
                       it.PutText("COD_IVA", "22") && it.PutNum("ALI_IVA", 22);
              }),
              data::WriteResult::kWritten);
  }

  // A purchase invoice, protocol 1, of 10 each of items 1 and 2.
  static void Purchase() {
    const rt::Date day = shell::DEMODAY();
    documents::MOVIDOC h;
    ASSERT_EQ(data::AppendRecord(h, [&](db::DbServer&) {
                return h.NUMPROT(rt::PadL("1", 12)) && h.CAUSALE("BAF") && h.NOME("FERRAMENTA SPA") &&
                       h.NUMDOC(rt::PadL("1", 15)) && h.DATAPROT(day) && h.DATADOC(day) && h.STATO("R");
              }),
              data::WriteResult::kWritten);
    documents::GIORMAG g;
    for (const std::string digits : {"1", "2"}) {
      ASSERT_EQ(data::AppendRecord(g, [&](db::DbServer&) {
                  return g.FPROT(rt::PadL("1", 12)) && g.CODICE(Code(digits)) && g.DESCRIZ("ARTICOLO " + digits) &&
                         g.QTA(10) && g.LISTUFF(2) && g.COSTO_C(2) && g.M("X") &&
                         g.NEXTRIG(rt::PadL("1", 12) + rt::PadL(digits, 5));
                }),
                data::WriteResult::kWritten);
    }
  }

  // An item's stock in a year (the old one unless named), on disk.
  double StockOf(const std::string& digits, const std::string& year = {}) const {
    items::ITEMS it(Year(year.empty() ? old_ : year), true, true);
    it.SetOrder("CODICE");
    if (!it.Seek(db::Value(rt::PadR(Code(digits), 20))) || it.Eof()) return -1;
    return rt::Round(it.GIACENZA(), 3);
  }
  // The old year's live document lines on disk: item code -> quantity, per
  // causale of the document they belong to.
  std::map<std::string, double> LinesOnDisk(const std::string& causale) const {
    std::map<std::string, double> out;
    documents::MOVIDOC h(Year(old_), true, true);
    documents::GIORMAG g(Year(old_), true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.CAUSALE() != causale || !g.SelectDocument(causale, h.NUMPROT())) continue;
      for (; !g.Eof(); g.Skip()) out[rt::AllTrim(g.CODICE())] += rt::Round(g.QTA(), 3);
    }
    return out;
  }
  std::string Word() const {
    return kWordStart + next_ + " è già stato creato: la sua giacenza iniziale non tiene conto\r"
           "dei movimenti di magazzino registrati ora nell'anno " + old_ + ".\r"
           "Per aggiornarla, lavorando nell'anno " + next_ + " eseguire Servizi > Manutenzione\r"
           "con \"Verifica giacenza iniziale e totali Clienti/Fornitori anno precedente\".";
  }

  // Item 1 and Return, item 2 and Return, Shift+Tab back to the second
  // row's quantity, 5 and Return.
  static std::vector<gui::guitest::TypedKey> RowRun() {
    return {{Qt::Key_1, "1"},      {Qt::Key_Return, "\r"}, {Qt::Key_2, "2"},     {Qt::Key_Return, "\r"},
            {Qt::Key_Backtab, ""}, {Qt::Key_5, "5"},       {Qt::Key_Return, "\r"}};
  }
  // Brings `form` forward with the keys in it, as the window manager does
  // once a box over it has gone.
  static void ActiveAgain(QWidget* form) {
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow() && QApplication::focusWidget() != nullptr; },
                        "the form active again"));
  }

  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  std::string old_;
  std::string next_;
};

// A clerk adds rows to a stored sales DDT, typing at 30 ms a key: item 1,
// item 2, back to the second row and its quantity 5. The first row moves
// the old year's stock, but no box takes the keys on their way: both rows
// stand as typed. The word comes once, after F5 has stored the DDT.
TEST_F(NextYearStockWordTest, RowsTypedAheadInTheOldYearStandAsTypedAndTheWordComesAfterTheSave) {
  const rt::Date day = shell::DEMODAY();
  documents::MOVIDOC ddt;
  ASSERT_EQ(data::AppendRecord(ddt, [&](db::DbServer&) {
              return ddt.NUMPROT(rt::PadL("2", 12)) && ddt.CAUSALE("BVD") && ddt.NOME("ROSSI SPA") &&
                     ddt.NUMDOC(rt::PadL("1", 15)) && ddt.DATAPROT(day) && ddt.DATADOC(day) && ddt.STATO("R") &&
                     ddt.PutText("CODIVA", "22");
            }),
            data::WriteResult::kWritten);
  gui::QtMessageSink boxes;
  std::map<std::string, double> rowsAtWord;
  WordWatch watch(boxes, [&] { rowsAtWord = LinesOnDisk("BVD"); });
  const rt::ScopedMessageSink shown(watch);
  documents::form::FormParams p;
  p.side = "V";
  p.kind = "D";
  p.mode = documents::form::kModeEdit;
  p.opener = documents::form::kOpenerDocuments;
  p.recno = ddt.RecNo();
  QPointer<documents::form::MOVIFORM> form = documents::form::EDITFORM(nullptr, p);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == code; }, "the focus on the code"));

  // A key every 30 ms, to whatever holds the keys when it is typed.
  const gui::guitest::TypistAhead typist(RowRun(), 30);
  // A clerk who reads any box that comes up and answers it.
  const gui::guitest::BoxReader reader;
  const std::map<std::string, double> typedRows{{"1", 1}, {"2", 5}};
  ASSERT_TRUE(WaitFor([&] { return typist.Done(); }, "the run typed"));
  EXPECT_TRUE(WaitFor([&] { return LinesOnDisk("BVD") == typedRows; }, "the rows stored as typed"))
      << ::testing::PrintToString(LinesOnDisk("BVD")) << " boxes: " << reader.Texts().join(" | ").toStdString();
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_EQ(watch.Words(), 0) << "the word came while the rows were typed";
  EXPECT_EQ(StockOf("1"), 9);
  EXPECT_EQ(StockOf("2"), 5);

  ASSERT_TRUE(form);
  ASSERT_NO_FATAL_FAILURE(ActiveAgain(form));
  code->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the DDT stored by F5"));
  ASSERT_TRUE(WaitFor([&] { return reader.Texts().contains(gui::QtMessageSink::DisplayText(Word())); },
                      "the word read"));
  EXPECT_EQ(watch.Words(), 1);
  EXPECT_EQ(rowsAtWord, typedRows) << "the word came before the rows were stored";
  EXPECT_EQ(LinesOnDisk("BVD"), typedRows);
}

// A new purchase DDT in the old year, its rows typed without waiting for
// the form, every key queued at once or at a practised clerk's pace: the
// first row also stores the DDT, and the keys behind it reach the rows they
// were typed for. The word comes after the first DDT's F5, with its rows
// stored.
TEST_F(NextYearStockWordTest, RowsTypedAheadIntoANewDocumentInTheOldYearStandAsTyped) {
  ASSERT_NO_FATAL_FAILURE(Add("ANAGRAFI", {{"NOME", T("VERDI FORNITURE")}, {"T2", T("X")}, {"COD_IVA", T("22")}}));
  gui::QtMessageSink boxes;
  std::map<std::string, double> rowsAtWord;
  WordWatch watch(boxes, [&] { rowsAtWord = LinesOnDisk("BAD"); });
  const rt::ScopedMessageSink shown(watch);
  const rt::Date day = shell::DEMODAY();
  const QString date = QString::fromStdString(rt::DTOS(day));
  int typedTimes = 0;
  for (const int everyMs : {0, 10, 30}) {
    SCOPED_TRACE("a key every " + std::to_string(everyMs) + " ms");
    documents::form::FormParams p;
    p.side = "A";
    p.kind = "D";
    p.mode = documents::form::kModeNew;
    p.opener = documents::form::kOpenerDocuments;
    QPointer<documents::form::MOVIFORM> form = documents::form::EDITFORM(nullptr, p);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The supplier's number, the supplier and the date of its DDT.
    auto* number = form->findChild<QLineEdit*>("CNUMDOC");
    auto* dateBox = form->findChild<QLineEdit*>("CDATADOC");
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_TRUE(number != nullptr && dateBox != nullptr && code != nullptr);
    number->setFocus();
    QTest::keyClicks(number, QString::number(everyMs + 1));
    form->findChild<QComboBox*>("CCBNOME")->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "VERDI");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitForQueuedWork());
    dateBox->setFocus();
    dateBox->selectAll();
    QTest::keyClicks(dateBox, date.mid(6, 2) + date.mid(4, 2) + date.left(4));
    QTest::keyClick(dateBox, Qt::Key_Tab);
    ASSERT_TRUE(WaitForQueuedWork());
    code->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == code; }, "the focus on the code"));

    const gui::guitest::BoxReader reader;
    const gui::guitest::TypistAhead typist(RowRun(), everyMs);
    ASSERT_TRUE(WaitFor([&] { return typist.Done(); }, "the run typed"));
    ++typedTimes;
    const std::map<std::string, double> typedRows{{"1", typedTimes}, {"2", 5 * typedTimes}};
    EXPECT_TRUE(WaitFor([&] { return LinesOnDisk("BAD") == typedRows; }, "the rows stored as typed"))
        << ::testing::PrintToString(LinesOnDisk("BAD")) << " boxes: " << reader.Texts().join(" | ").toStdString();
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(watch.Words(), typedTimes == 1 ? 0 : 1) << "the word came while the rows were typed";

    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(ActiveAgain(form));
    code->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the DDT stored by F5"));
    // The word is told once in a run of the program: after the first DDT.
    if (typedTimes == 1) {
      ASSERT_TRUE(WaitFor([&] { return reader.Texts().contains(gui::QtMessageSink::DisplayText(Word())); },
                          "the word read"));
      EXPECT_EQ(rowsAtWord, typedRows) << "the word came before the rows were stored";
    }
    ASSERT_TRUE(WaitForQueuedWork());
    EXPECT_EQ(LinesOnDisk("BAD"), typedRows);
    EXPECT_EQ(StockOf("1"), 10 + typedTimes);
    EXPECT_EQ(StockOf("2"), 10 + 5 * typedTimes);
  }
  EXPECT_EQ(watch.Words(), 1);
}

// A deletion in the old year: the word comes once the document is gone,
// its stock taken back with it.
TEST_F(NextYearStockWordTest, ADeletionInTheOldYearTellsTheWordOnlyOnceTheDocumentIsGone) {
  bool headerAtWord = true;
  std::map<std::string, double> linesAtWord{{"?", 0}};
  std::vector<double> stockAtWord;
  WordWatch watch(sink_, [&] {
    documents::MOVIDOC h(Year(old_), true, true);
    headerAtWord = false;
    for (h.GoTop(); !h.Eof(); h.Skip()) headerAtWord = headerAtWord || h.CAUSALE() == "BAF";
    linesAtWord = LinesOnDisk("BAF");
    stockAtWord = {StockOf("1"), StockOf("2")};
  });
  const rt::ScopedMessageSink shown(watch);
  documents::MOVIDOC docs;
  docs.GoTop();
  ASSERT_EQ(docs.CAUSALE(), "BAF");
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(docs, "B", "A", "F"));
  ASSERT_EQ(watch.Words(), 1);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{Word()});
  EXPECT_FALSE(headerAtWord) << "the word came before the header was removed";
  EXPECT_TRUE(linesAtWord.empty()) << "the word came before the rows were removed: "
                                   << ::testing::PrintToString(linesAtWord);
  EXPECT_EQ(stockAtWord, (std::vector<double>{0, 0}));
  // The next year keeps the opening stock its creation gave it until the
  // maintenance rebuilds it.
  EXPECT_EQ(StockOf("1", next_), 10);
  EXPECT_EQ(StockOf("2", next_), 10);
}

// Two counter sales of item 1 at one till in the old year, by keys: the
// till moves the stock as each line is entered, and the word comes once the
// first sale is closed (F5), never while its line is entered; the second
// sale, in the same run, says nothing more. The next year keeps the opening
// stock its creation gave it until the maintenance rebuilds it.
TEST_F(NextYearStockWordTest, TillSalesInTheOldYearTellTheWordOnceTheFirstSaleIsClosed) {
  ASSERT_NO_FATAL_FAILURE(
      data::testsupport::MakeTables({root_.path() + "/", root_.path() + "/", Year(old_)}, {"OPER", "S_VCORR"}));
  ASSERT_NO_FATAL_FAILURE(Add("OPER", {{"OPERATORE", T("CASSA")}, {"COD", T(" 1")}, {"DIRITTI", T("V")}}));
  ASSERT_NO_FATAL_FAILURE(Add("PAGAMEN", {{"CORR", T("X")}, {"PAGAMENTO", T("CONTANTI")}}));
  {
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(Code("1"), 20))) && it.RLock() && it.LISTINO1(10) && it.Commit());
    it.Unlock();
  }
  shell::Glob().settings.nbCod = 12;
  std::vector<int> openLinesAtWord;
  WordWatch watch(sink_, [&] {
    till::S_VCORR open({}, true, true);
    int lines = 0;
    for (open.GoTop(); !open.Eof(); open.Skip()) lines += rt::AllTrim(open.CODICE()).empty() ? 0 : 1;
    openLinesAtWord.push_back(lines);
  });
  const rt::ScopedMessageSink shown(watch);
  till::BancoSale::Hooks clock;
  clock.today = [] { return shell::DEMODAY(); };
  clock.now = [] { return std::string("09:15:00"); };
  till::BANCO till("", nullptr, clock);
  till.show();
  QApplication::setActiveWindow(&till);
  ASSERT_TRUE(till.CCODICE()->hasFocus());
  for (const int sale : {1, 2}) {
    SCOPED_TRACE("sale " + std::to_string(sale));
    QTest::keyClicks(till.CCODICE(), "1");
    QTest::keyClick(till.CCODICE(), Qt::Key_Return);
    ASSERT_EQ(till.Sale().Lines().size(), 1u);
    EXPECT_EQ(StockOf("1"), 10 - sale);
    EXPECT_EQ(watch.Words(), sale - 1) << "the word came while the line was entered";
    QTest::keyClick(till.CCODICE(), Qt::Key_F5);
    EXPECT_TRUE(till.Sale().Lines().empty()) << "the sale not closed";
    EXPECT_EQ(watch.Words(), 1);
  }
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{Word()});
  EXPECT_EQ(openLinesAtWord, std::vector<int>{0}) << "the word came before the sale was closed";
  EXPECT_EQ(StockOf("1"), 8);
  EXPECT_EQ(StockOf("1", next_), 10);
}

}  // namespace
}  // namespace years
