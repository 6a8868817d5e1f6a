// The dialogs of document printing: transmission number, document type,
// public-administration references, payments and order import.
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "documents/print/codifat.h"
#include "documents/print/importaord.h"
#include "documents/print/movipaga.h"
#include "documents/print/pacod.h"
#include "documents/print/print_test_support.h"
#include "documents/print/progpa.h"
#include "documents/print/viewfat.h"
#include "documents/store/movidoc.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/gui/timed_keys_test_util.h"
#include "platform/testing/tempdir.h"
#include "records/copa.h"
#include "settings/parac.h"
#include "ui/form_look.h"

namespace documents {
namespace {

using testsupport::N;
using testsupport::T;
using Event = rt::RecordingSink::Event;

class DialogsTest : public testsupport::PrintTest {};

TEST_F(DialogsTest, ProgressiveIsProposedTypedAndNeverShared) {
  EXPECT_EQ(ProgressiveProposal("   37"), "37");
  EXPECT_EQ(rt::AllTrim(Counter(15)), "0");
  EXPECT_EQ(ProgressiveProposal("     "), "1");
  EXPECT_EQ(rt::AllTrim(Counter(15)), "1");
  EXPECT_EQ(ProgressiveText(" 5"), "    5");

  AddDoc("1", "BVF", "10", {{"NPROGPA", T("    7")}});
  PROGPA dialog("     ", "11", "BIANCHI", ProtocolKey("2"));
  dialog.show();
  // A business customer's e-invoice is no P.A. invoice.
  EXPECT_EQ(dialog.windowTitle(), "Esportazione Fattura elettronica");
  EXPECT_EQ(dialog.Message()->text().toStdString(),
            "Alla fattura n. 11, del cliente BIANCHI, è stato attribuito il 'Progressivo spedizione' numero :");
  dialog.NumberEdit()->setText("0");
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  // Number 7 belongs to invoice 10: its XML file would be replaced.
  dialog.NumberEdit()->setText("7");
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.LOK());
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0], "Il progressivo 7 è già stato attribuito al documento n. 10 !");
  dialog.NumberEdit()->setText("5");
  QTest::keyClick(dialog.NumberEdit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.LOK());
  EXPECT_EQ(dialog.CNPROG(), "    5");
}

// The e-invoice's number box comes up while the clerk types on: the keys
// already on their way (a number, the Return that would write the XML)
// neither change its number nor answer it, and the box says they were
// dropped.
TEST_F(DialogsTest, KeysTypedAheadOfTheProgressiveBoxAreDroppedAndTold) {
  const gui::QtMessageSink watch;
  QLineEdit below;
  below.show();
  below.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
  ulong stamp = 7000000;
  for (const auto& [key, text] : {std::pair{Qt::Key_9, "9"}, std::pair{Qt::Key_Return, ""}}) {
    QMetaObject::invokeMethod(
        qApp,
        [key, text, stamp] {
          QWidget* target = QApplication::activeModalWidget();
          if (target == nullptr) target = QApplication::focusWidget();
          if (target != nullptr) gui::guitest::PressAt(target, key, stamp, QString::fromLatin1(text));
        },
        Qt::QueuedConnection);
    stamp += 60;
  }
  bool up = false;
  QString number, told;
  QTimer::singleShot(400, [&] {
    auto* box = qobject_cast<PROGPA*>(QApplication::activeModalWidget());
    up = box != nullptr;
    if (box == nullptr) return;
    number = box->NumberEdit()->text();
    if (auto* label = box->findChild<QLabel*>(gui::QtMessageSink::kKeysDroppedLabel); label && label->isVisible()) {
      told = label->text();
    }
    box->reject();
  });
  EXPECT_EQ(RunProgpa("     ", "11", "BIANCHI", ProtocolKey("2")), std::nullopt);
  EXPECT_TRUE(up) << "a Return typed ahead answered the box";
  EXPECT_EQ(number.toStdString(), "1");
  EXPECT_EQ(told.toStdString(), "I tasti premuti prima di questo messaggio sono stati ignorati.");
  EXPECT_EQ(below.text().toStdString(), "");
}

TEST_F(DialogsTest, DocumentTypeMustFitTheInvoiceKind) {
  struct Case {
    int kind;
    int position;
    bool accepted;
  };
  const Case cases[] = {{4, 1, false}, {4, 4, true},   {1, 15, false}, {1, 2, true},
                        {15, 16, false}, {15, 15, true}, {0, 16, true},  {16, 16, true}};
  for (const Case& c : cases) EXPECT_EQ(FitsInvoiceKind(c.position, c.kind), c.accepted) << c.kind << " " << c.position;

  const auto& types = EInvoiceDocumentTypes();
  ASSERT_EQ(types.size(), 18u);
  CODIFAT dialog("Tipo Documento Fattura Elettronica", types, 4, 0, true);
  dialog.show();
  QTest::keyClick(dialog.List(), Qt::Key_Return);  // TD01 on a credit note
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.NCODF(), 0);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(3));
  dialog.accept();
  EXPECT_EQ(dialog.NCODF(), 4);

  CODIFAT locked("Tipo Documento Fattura Elettronica", types, 1, 18, false);
  EXPECT_FALSE(locked.SalvaButton()->isEnabled());
  EXPECT_EQ(locked.List()->currentItem(), locked.List()->topLevelItem(17));
  locked.accept();
  EXPECT_EQ(locked.NCODF(), 0);
}

TEST_F(DialogsTest, ReferencesComeFromTheGroupAndAreStored) {
  {
    COPA copa;
    ASSERT_EQ(WriteReferences(copa, ProtocolKey("90"), {"", "", "ORD-1", "", "CUP123", ""}), CopaResult::kDone);
  }
  const PacodArgs args{ProtocolKey("91"), ProtocolKey("90"), "F", "UFF01", "15", true};
  PACOD dialog(args);
  // Its buttons have their keys, named in their tooltips.
  EXPECT_EQ(dialog.findChild<QPushButton*>("SALVA")->toolTip(), "F5 - Salva");
  EXPECT_EQ(dialog.findChild<QPushButton*>("ABBANDONA")->toolTip(), "F4 - Abbandona");
  EXPECT_EQ(dialog.CNORD()->text(), "ORD-1");
  EXPECT_FALSE(dialog.CNORD()->isEnabled());
  EXPECT_EQ(dialog.CCUP()->text(), "CUP123");
  EXPECT_EQ(dialog.CCUFF()->text(), "UFF01");
  // A code without its kind is refused and nothing is lost.
  dialog.CCOCOCONV()->setText("  CONV-9 ");
  dialog.accept();
  EXPECT_FALSE(dialog.LOK());
  {
    COPA copa({}, true, true);
    EXPECT_FALSE(FindReferences(copa, ProtocolKey("91")).has_value());
  }
  dialog.CBOCV()->setCurrentIndex(2);
  dialog.accept();
  EXPECT_TRUE(dialog.LOK());
  EXPECT_EQ(dialog.CCODUF(), "UFF01");
  COPA copa({}, true, true);
  const auto stored = FindReferences(copa, ProtocolKey("91"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->occonv, "V");
  EXPECT_EQ(stored->cococonv, "CONV-9");
  EXPECT_EQ(stored->nord, "ORD-1");
  EXPECT_EQ(stored->cocu, "CUP123");

  // No group: nothing proposed; an order proposes its own number.
  const PacodProposal order = ProposeReferences({ProtocolKey("92"), "", "O", "", "33", true});
  EXPECT_EQ(order.refs.nord, "33");
  EXPECT_TRUE(order.refs.cocu.empty());
}

TEST_F(DialogsTest, PaymentsWindowListsTotalsAndSavesThePaymentDate) {
  const rt::Date paid = rt::Date::FromYmd(2024, 3, 1);
  AddDoc("1", "BVF", "10", {{"IMPORTO", N(100)}, {"IVA", N(22)}});
  AddDoc("2", "BVF", "11", {{"IMPORTO", N(80)}, {"IVA", N(20)}, {"SCONTO", N(10)}});
  AddDoc("3", "BVN", "2", {{"IMPORTO", N(10)}, {"IVA", N(2)}});
  AddDoc("4", "BVO", "5", {{"IMPORTO", N(999)}});
  AddDoc("5", "BAF", "6", {{"IMPORTO", N(999)}});
  const uint32_t pay = AddDoc("6", "PVF", "10", {{"IMPORTO", N(50)}, {"DATAPROT", db::Value(paid)}});
  MOVIDOC docs;
  docs.SetOrder("CDATA");
  docs.GoTo(pay);
  int filtered = 0;
  MOVIPAGA window(docs, "V", [&] { ++filtered; });
  EXPECT_EQ(window.windowTitle().toStdString(), "Incassato BIANCHI");
  const PaymentView& v = window.View();
  ASSERT_EQ(v.rows.size(), 4u);
  EXPECT_DOUBLE_EQ(v.invoiced, 122 + 90 - 12);
  EXPECT_DOUBLE_EQ(v.paid, 50);
  EXPECT_EQ(window.CSALDO()->text().toStdString(), "150,00");
  EXPECT_EQ(window.List()->topLevelItem(0)->text(0).toStdString(), "Fattura n° 10");
  // The window stands on the payment: its date and amount can be typed.
  EXPECT_TRUE(window.CPAGA()->isEnabled());
  window.List()->setCurrentItem(window.List()->topLevelItem(2));
  EXPECT_FALSE(window.CPAGA()->isEnabled());
  for (int i = 0; i < 4; ++i) {
    if (window.List()->topLevelItem(i)->text(0).startsWith("Fattura") &&
        window.List()->topLevelItem(i)->text(3).isEmpty() == false) {
      window.List()->setCurrentItem(window.List()->topLevelItem(i));
    }
  }
  ASSERT_TRUE(window.CPAGA()->isEnabled());
  window.CDATADOC()->clear();
  window.CPAGA()->setText("60,50");
  sink_.AnswerNext(true);  // today is not in the working year: taken into it
  window.accept();
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(docs.RecNo(), pay);
  EXPECT_EQ(docs.OrderName(docs.IndexOrd()), "CDATA");
  MOVIDOC check({}, true, true);
  check.GoTo(pay);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 60.5);
  EXPECT_EQ(check.DATAPROT(), rt::Date::Today());
  // The paid document's date stays on the payment record.
  EXPECT_EQ(check.DATADOC(), rt::Date::FromYmd(2024, 3, 10));
}

// A split-payment document counts for what the party pays it, its total
// less the VAT the public body pays the State, as its due dates and its
// state count it; its credit note alike: "Saldo" is what the party owes.
TEST_F(DialogsTest, PaymentsWindowCountsASplitPaymentDocumentForWhatThePartyPays) {
  struct Case {
    const char* party;
    const char* invoiced;
    const char* paid;
    const char* balance;
  };
  // A public body's split-payment invoice paid whole: nothing owed.
  AddDoc("1", "BVF", "1", {{"NOME", T("COMUNE")}, {"IMPORTO", N(1000)}, {"IVA", N(220)}, {"SPAY", T("S")}});
  const uint32_t whole = AddDoc("2", "PVF", "1", {{"NOME", T("COMUNE")}, {"IMPORTO", N(1000)}});
  // Another's split-payment invoice, its credit note and an ordinary
  // invoice, paid in part.
  AddDoc("3", "BVF", "2", {{"NOME", T("PROVINCIA")}, {"IMPORTO", N(1000)}, {"IVA", N(220)}, {"SPAY", T("S")}});
  AddDoc("4", "BVN", "1", {{"NOME", T("PROVINCIA")}, {"IMPORTO", N(100)}, {"IVA", N(22)}, {"SPAY", T("S")}});
  AddDoc("5", "BVF", "3", {{"NOME", T("PROVINCIA")}, {"IMPORTO", N(500)}, {"IVA", N(110)}});
  const uint32_t part = AddDoc("6", "PVF", "2", {{"NOME", T("PROVINCIA")}, {"IMPORTO", N(700)}});
  // A third's split-payment invoice paid in two parts, then credited in
  // part and that credit refunded (a refund is stored negative): nothing owed.
  AddDoc("7", "BVF", "4", {{"NOME", T("REGIONE")}, {"IMPORTO", N(1000)}, {"IVA", N(220)}, {"SPAY", T("S")}});
  AddDoc("8", "PVF", "4", {{"NOME", T("REGIONE")}, {"IMPORTO", N(400)}});
  const uint32_t second = AddDoc("9", "PVF", "4", {{"NOME", T("REGIONE")}, {"IMPORTO", N(600)}});
  AddDoc("10", "BVN", "2", {{"NOME", T("REGIONE")}, {"IMPORTO", N(200)}, {"IVA", N(44)}, {"SPAY", T("S")}});
  AddDoc("11", "PVN", "2", {{"NOME", T("REGIONE")}, {"IMPORTO", N(-200)}});
  const std::pair<uint32_t, Case> cases[] = {
      {whole, {"COMUNE", "1.000,00", "1.000,00", "0,00"}},
      {part, {"PROVINCIA", "1.510,00", "700,00", "810,00"}},
      {second, {"REGIONE", "800,00", "800,00", "0,00"}},
  };
  for (const auto& [payment, c] : cases) {
    SCOPED_TRACE(c.party);
    MOVIDOC docs;
    docs.GoTo(payment);
    MOVIPAGA window(docs, "V", [] {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.CTOTFATT()->text().toStdString(), c.invoiced);
    EXPECT_EQ(window.CTOTPAG()->text().toStdString(), c.paid);
    EXPECT_EQ(window.CSALDO()->text().toStdString(), c.balance);
    window.reject();
  }
}

// Every digit of an amount is shown, up to the widest amount the field
// holds; a payment saved untouched keeps the amount shown.
TEST_F(DialogsTest, PaymentsWindowShowsEveryDigitAndSavesTheAmountShown) {
  AddDoc("1", "BAF", "10", {{"IMPORTO", N(1298.16)}, {"IVA", N(285.59)}});
  AddDoc("2", "BAF", "11", {{"IMPORTO", N(999999999.99)}});
  const uint32_t pay = AddDoc("6", "PAF", "10", {{"IMPORTO", N(1583.75)}});
  MOVIDOC docs;
  docs.GoTo(pay);
  MOVIPAGA window(docs, "A", [] {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto shown = [](QLineEdit* box) {
    return ui::FieldWidthFor(*box, 0) + box->fontMetrics().horizontalAdvance(box->text()) <= box->width();
  };
  for (const char* name : {"CTOTFATT", "CTOTPAG", "CSALDO", "CFATT", "CPAGA"}) {
    auto* box = window.findChild<QLineEdit*>(name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(shown(box)) << name << " " << box->text().toStdString();
    const QString before = box->text();
    box->setText("999.999.999,99");
    EXPECT_TRUE(shown(box)) << name << " with the widest amount";
    box->setText(before);
  }
  EXPECT_EQ(window.findChild<QLineEdit*>("CTOTPAG")->text(), "1.583,75");
  EXPECT_EQ(window.CPAGA()->text(), "1583,75");
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.CPAGA(), Qt::Key_Return);
  EXPECT_FALSE(window.isVisible()) << "Return saves and closes";
  MOVIDOC check({}, true, true);
  check.GoTo(pay);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 1583.75);
}

// The totals are sums: a credit note of the widest amount gives a negative
// total one character wider than any amount, and two wide invoices a total
// past the billion; each is shown whole, never cut to the boxes' length.
TEST_F(DialogsTest, PaymentsWindowShowsWholeTotalsWiderThanOneAmount) {
  struct Case {
    const char* party;
    const char* kind;
    const char* invoiced;
    const char* balance;
  };
  const Case cases[] = {
      {"BIANCHI", "BAN", "-999.998.416,24", "-999.998.616,74"},
      {"VERDI", "BAF", "1.000.001.583,74", "1.000.001.383,24"},
  };
  int numdoc = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string first = std::to_string(++numdoc);
    AddDoc(first.c_str(), "BAF", "10", {{"NOME", T(c.party)}, {"IMPORTO", N(1583.75)}});
    const std::string second = std::to_string(++numdoc);
    AddDoc(second.c_str(), c.kind, "11", {{"NOME", T(c.party)}, {"IMPORTO", N(999999999.99)}});
    const std::string third = std::to_string(++numdoc);
    const uint32_t pay = AddDoc(third.c_str(), "PAF", "10", {{"NOME", T(c.party)}, {"IMPORTO", N(200.5)}});
    MOVIDOC docs;
    docs.GoTo(pay);
    MOVIPAGA window(docs, "A", [] {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* invoiced = window.findChild<QLineEdit*>("CTOTFATT");
    auto* balance = window.findChild<QLineEdit*>("CSALDO");
    EXPECT_EQ(invoiced->text().toStdString(), c.invoiced);
    EXPECT_EQ(balance->text().toStdString(), c.balance);
    for (QLineEdit* box : {invoiced, balance}) {
      EXPECT_LE(ui::FieldWidthFor(*box, 0) + box->fontMetrics().horizontalAdvance(box->text()), box->width())
          << box->objectName().toStdString();
    }
    window.reject();
  }
}

// A payment whose journal entry is printed definitively keeps the date and
// amount its printed entry holds (the entry's date is the payment's): a
// change is refused and nothing is written; one saved untouched, or a
// payment whose entry is not yet printed, is saved as ever.
TEST_F(DialogsTest, PaymentsWindowKeepsAPaymentWhoseEntryIsPrintedDefinitively) {
  data::testsupport::MakeTables(folders_, {"PARAC", "PNOTAD"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
    ASSERT_TRUE(parac.GoTo(10) && parac.RLock() && parac.DVAL(rt::Date::FromYmd(2024, 3, 31)) && parac.Commit());
    parac.Unlock();
  }
  AddDoc("1", "BAF", "10", {{"IMPORTO", N(1202.5)}});
  const auto withEntry = [](const char* protocol, const rt::Date& date) {
    return AddDoc(protocol, "PAF", "10",
                  {{"PNOTA", T("         1")}, {"TIPOCAU", T("G")}, {"IMPORTO", N(1202.5)}, {"DATAPROT", db::Value(date)}});
  };
  const uint32_t printed = withEntry("6", rt::Date::FromYmd(2024, 3, 20));
  const uint32_t open = withEntry("7", rt::Date::FromYmd(2024, 4, 2));
  struct Case {
    uint32_t recno;
    const char* date;
    const char* amount;
    bool refused;
  };
  const Case cases[] = {
      {printed, "20/03/24", "1200", true},       // the amount
      {printed, "05/04/24", "1202,50", true},    // the date, out of the printed period
      {printed, "20/03/24", "1202,50", false},   // untouched
      {open, "03/04/24", "1200", false},         // an entry not yet printed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.amount);
    sink_.Clear();
    MOVIDOC before({}, true, true);
    before.GoTo(c.recno);
    const rt::Date date = before.DATAPROT();
    const double amount = before.IMPORTO();
    MOVIDOC docs;
    docs.GoTo(c.recno);
    MOVIPAGA window(docs, "A", [] {});
    window.show();
    window.findChild<QLineEdit*>("CDATADOC")->setText(c.date);
    window.CPAGA()->setText(c.amount);
    window.accept();
    MOVIDOC check({}, true, true);
    check.GoTo(c.recno);
    if (c.refused) {
      EXPECT_EQ(sink_.Texts(Event::Warning),
                std::vector<std::string>{"Il movimento contabile del pagamento è stato stampato definitivamente il "
                                         "31/03/24,\rimpossibile modificare il pagamento."});
      EXPECT_EQ(check.DATAPROT(), date);
      EXPECT_DOUBLE_EQ(check.IMPORTO(), amount);
    } else {
      // The entry not yet printed holds none of the new amount (it has no
      // lines): the clerk is told.
      const bool changed = rt::ValItalian(c.amount) != amount;
      EXPECT_EQ(sink_.Texts(Event::Warning),
                changed ? std::vector<std::string>{"Il movimento contabile del " + std::string(c.date) +
                                                   " (€ 0,00) riporta importi diversi dal documento (€ 1.200,00) e non è "
                                                   "stato modificato:\rcorreggerlo in Prima Nota."}
                        : std::vector<std::string>{});
      EXPECT_EQ(rt::DTOC(check.DATAPROT()), c.date);
      EXPECT_DOUBLE_EQ(check.IMPORTO(), rt::ValItalian(c.amount));
    }
  }
}

// A payment whose entry is stored, re-dated in the payments window with the
// journal printed definitively to 31/03/24 and the proposal of entries off:
// its record (the entry's header) and the entry's lines take one date. A
// printed day typed is told, naming the date the payment will carry: Yes
// keeps them on the day after the print, No writes nothing; a later day
// moves both; lines held by another desk refuse the save in words, nothing
// written.
TEST_F(DialogsTest, PaymentsWindowMovesAStoredEntrysLinesWithItsPayment) {
  data::testsupport::MakeTables(folders_, {"PARAC", "PNOTAD"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
    ASSERT_TRUE(parac.GoTo(10) && parac.RLock() && parac.DVAL(rt::Date::FromYmd(2024, 3, 31)) && parac.Commit());
    parac.Unlock();
  }
  AddDoc("1", "BAF", "10", {{"IMPORTO", N(100)}});
  const rt::Date stored = rt::Date::FromYmd(2024, 4, 2);
  const uint32_t pay = AddDoc("6", "PAF", "10",
                              {{"PNOTA", T("         1")}, {"TIPOCAU", T("G")}, {"IMPORTO", N(100)},
                               {"DATAPROT", db::Value(stored)}});
  for (const char* da : {"D", "A"}) {
    Add("PNOTAD", {{"NUMPROT", T(ProtocolKey("6"))}, {"DATAPROT", db::Value(stored)}, {"DA", T(da)},
                   {"DARE", N(da[0] == 'D' ? 100 : 0)}, {"AVERE", N(da[0] == 'A' ? 100 : 0)}});
  }
  // "header date, line dates" from disk.
  const auto onDisk = [pay] {
    MOVIDOC header({}, true, true);
    header.GoTo(pay);
    std::string out = rt::DTOC(header.DATAPROT());
    const auto lines = data::OpenTable("PNOTAD", {}, true, true);
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      const db::Value d = lines->FieldGet("DATAPROT");
      out += " " + rt::DTOC(std::get<rt::Date>(d));
    }
    return out;
  };
  struct Case {
    const char* name;
    const char* typed;
    std::optional<bool> answer;  // the print's question, answered so
    bool linesHeld;              // a line held by another desk
    const char* disk;            // after the save, from the stored 02/04/24
  };
  const Case cases[] = {
      {"printed day, Yes", "31/03/24", true, false, "01/04/24 01/04/24 01/04/24"},
      {"printed day, No", "31/03/24", false, false, "02/04/24 02/04/24 02/04/24"},
      {"a later day", "05/04/24", std::nullopt, false, "05/04/24 05/04/24 05/04/24"},
      {"lines held", "05/04/24", std::nullopt, true, "02/04/24 02/04/24 02/04/24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      MOVIDOC back;
      ASSERT_TRUE(back.GoTo(pay) && back.RLock() && back.DATAPROT(stored) && back.Commit());
      back.Unlock();
      const auto lines = data::OpenTable("PNOTAD");
      for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
        ASSERT_TRUE(lines->RLock() && lines->FieldPut("DATAPROT", stored) && lines->Commit());
      }
      lines->Unlock();
    }
    sink_.Clear();
    const auto other = data::OpenTable("PNOTAD");
    if (c.linesHeld) {
      ASSERT_TRUE(other->GoTo(2) && other->RLock());
    }
    if (c.answer) sink_.AnswerNext(*c.answer);
    MOVIDOC docs;
    docs.GoTo(pay);
    MOVIPAGA window(docs, "A", [] {});
    window.show();
    window.CDATADOC()->setText(c.typed);
    window.accept();
    other->Unlock();
    EXPECT_EQ(onDisk(), c.disk);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u) << ::testing::PrintToString(asked);
    if (c.answer.has_value()) {
      EXPECT_NE(asked[0].find("il pagamento e il suo movimento contabile saranno registrati con data 01/04/24"),
                std::string::npos)
          << asked[0];
    }
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    EXPECT_EQ(told.size(), c.linesHeld ? 1u : 0u) << ::testing::PrintToString(told);
    if (c.linesHeld && !told.empty()) {
      EXPECT_NE(told[0].find("utilizzato"), std::string::npos) << told[0];
    }
    EXPECT_EQ(window.isVisible(), c.linesHeld || c.answer == false) << "a refused save leaves the window as typed";
  }
}

// The payment's date is typed as every date of the program: eight digits
// after Tab are the date stored, never the same day of another year read
// from the first two digits of the year; a date that does not exist is
// refused in words and nothing is stored.
TEST_F(DialogsTest, PaymentsWindowStoresTheWholeDateTyped) {
  AddDoc("1", "BAF", "10", {{"IMPORTO", N(100)}});
  const uint32_t pay = AddDoc("6", "PAF", "10", {{"IMPORTO", N(100)}});
  const struct {
    const char* keys;
    rt::Date stored;  // empty: refused
  } cases[] = {{"29022028", rt::Date::FromYmd(2028, 2, 29)},
               {"011226", rt::Date::FromYmd(2026, 12, 1)},
               {"31022027", rt::Date()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sink_.Clear();
    MOVIDOC docs;
    docs.GoTo(pay);
    MOVIPAGA window(docs, "A", [] {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.CDATADOC()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(window.CDATADOC(), c.keys);
    if (!c.stored.IsEmpty()) sink_.AnswerNext(true);  // a date out of the working year, taken into it
    QTest::keyClick(window.CDATADOC(), Qt::Key_Return);
    MOVIDOC check({}, true, true);
    check.GoTo(pay);
    if (c.stored.IsEmpty()) {
      EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Data non valida: 31/02/2027"});
      EXPECT_TRUE(window.isVisible());
      EXPECT_EQ(check.DATAPROT(), rt::Date::FromYmd(2026, 12, 1)) << "the date stored before";
    } else {
      EXPECT_FALSE(window.isVisible()) << "Return saves and closes";
      EXPECT_EQ(check.DATAPROT(), c.stored);
    }
  }
}

TEST_F(DialogsTest, OrderImportChecksStateAndKeepsTheLock) {
  struct Case {
    const char* stato;
    const char* side;
    const char* kind;
    ImportRefusal refusal;
  };
  const Case cases[] = {{"R", "V", "D", ImportRefusal::kNone},
                        {"G", "V", "D", ImportRefusal::kNotImportable},
                        {"V", "V", "D", ImportRefusal::kClosed},
                        {"V", "V", "O", ImportRefusal::kNone},
                        {"G", "A", "O", ImportRefusal::kNotImportable}};
  for (const Case& c : cases) EXPECT_EQ(CanImport(c.stato, c.side, c.kind), c.refusal) << c.stato << c.side << c.kind;

  AddDoc("1", "BVO", "1", {{"STATO", T("G")}});
  AddDoc("2", "BVO", "2", {{"STATO", T("R")}});
  const uint32_t self = AddDoc("3", "BVO", "3", {{"STATO", T("R")}});
  IMPORTAORD dialog("V", "D", "BIANCHI", ProtocolKey("3"));
  dialog.show();
  MOVIDOC& t = dialog.Table();
  t.GoTop();
  EXPECT_EQ(rt::AllTrim(t.NUMDOC()), "1");
  dialog.accept();  // a quote of state "G" on a DDT
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Il documento non può essere importato !"});
  t.Skip();
  EXPECT_EQ(rt::AllTrim(t.NUMDOC()), "2");
  t.Skip();
  EXPECT_TRUE(t.Eof());  // the document being entered is not offered
  t.GoTop();
  t.Skip();
  dialog.accept();
  EXPECT_TRUE(dialog.Chosen());
  EXPECT_EQ(dialog.ChosenProtocol(), ProtocolKey("2"));
  // The lock is kept while the dialog lives: another object cannot have it.
  MOVIDOC other;
  other.GoTo(t.RecNo());
  EXPECT_FALSE(other.RLock());
  static_cast<void>(self);
}

TEST_F(DialogsTest, ReceivedViewShowsTheTransmissionRows) {
  const std::string file = folders_.program + "ViewFat.pdf";
  TransmissionData d{"IT", "01234567890", "00042", "FPR12", "ABC1234", "", "a&amp;b@x.it", ""};
  ASSERT_TRUE(DrawReceivedView(file, d, true));
  std::string out;
  FILE* pipe = ::popen(("pdftotext -layout '" + file + "' -").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  EXPECT_NE(out.find("DatiTrasmissione"), std::string::npos);
  EXPECT_NE(out.find("ProgressivoInvio"), std::string::npos);
  EXPECT_NE(out.find("a&amp;b@x.it"), std::string::npos);
  EXPECT_NE(out.find("ContattiTrasmittente"), std::string::npos);
}

}  // namespace
}  // namespace documents

namespace documents {
namespace {

TEST_F(DialogsTest, ReceivedInvoiceFileBecomesItsPage) {
  const std::string xml = folders_.program + "IT01234567890_00042.xml";
  std::ofstream(xml) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<p:FatturaElettronica versione=\"FPR12\" "
                        "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">"
                        "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
                        "<IdCodice>01234567890</IdCodice></IdTrasmittente><ProgressivoInvio>00042</ProgressivoInvio>"
                        "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>ABC1234"
                        "</CodiceDestinatario></DatiTrasmissione></FatturaElettronicaHeader>"
                        "<FatturaElettronicaBody></FatturaElettronicaBody></p:FatturaElettronica>\n";
  sink_.Clear();
  const std::string page = XML2PDF(xml);
  ASSERT_EQ(page, folders_.program + "ViewFat.pdf");
  std::string out;
  FILE* pipe = ::popen(("pdftotext -layout '" + page + "' -").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  EXPECT_NE(out.find("00042"), std::string::npos) << out;
  EXPECT_NE(out.find("ABC1234"), std::string::npos);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());
  // A rate whose summary differs from its lines is shown with both totals.
  std::string body = testing_support::ReadFileBytes(xml);
  body = rt::StrTran(body, "<FatturaElettronicaBody></FatturaElettronicaBody>",
                     "<FatturaElettronicaBody><DatiBeniServizi><DettaglioLinee><NumeroLinea>1</NumeroLinea>"
                     "<Descrizione>x</Descrizione><PrezzoUnitario>10.00</PrezzoUnitario><PrezzoTotale>10.00"
                     "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee><DatiRiepilogo><AliquotaIVA>22.00"
                     "</AliquotaIVA><ImponibileImporto>10.40</ImponibileImporto><Imposta>2.29</Imposta>"
                     "</DatiRiepilogo></DatiBeniServizi></FatturaElettronicaBody>");
  std::ofstream(xml) << body;
  sink_.Clear();
  ASSERT_EQ(XML2PDF(xml), page);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Il riepilogo IVA della fattura non corrisponde alla somma delle righe:\r"
                                     "Aliquota 22,00: riepilogo 10,40, righe 10,00\rVale il riepilogo."});
  // A gap its Arrotondamento explains is a line of the page, not a warning.
  std::ofstream(xml) << rt::StrTran(body, "<AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>",
                                    "<AliquotaIVA>22.00</AliquotaIVA><Arrotondamento>0.40</Arrotondamento>"
                                    "<ImponibileImporto>");
  sink_.Clear();
  ASSERT_EQ(XML2PDF(xml), page);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());
  {
    std::string text;
    FILE* view = ::popen(("pdftotext -layout '" + page + "' -").c_str(), "r");
    while ((n = std::fread(buf, 1, sizeof buf, view)) > 0) text.append(buf, n);
    ::pclose(view);
    EXPECT_NE(text.find("Aliquota 22,00: righe 10,00, arrotondamento 0,40, riepilogo 10,40"), std::string::npos)
        << text;
  }
  // A file that is no e-invoice gives no page and leaves the last one.
  const std::string other = folders_.program + "note.xml";
  std::ofstream(other) << "<?xml version=\"1.0\"?><nota>testo</nota>\n";
  sink_.Clear();
  EXPECT_EQ(XML2PDF(other), "");
  EXPECT_TRUE(std::filesystem::exists(page));

  // The command: the page of the file the clerk picks opens in the viewer;
  // no file, or no e-invoice, opens nothing.
  using Event = rt::RecordingSink::Event;
  for (const auto& [chosen, viewed] : {std::pair{std::optional<std::string>(xml), 1},
                                       std::pair{std::optional<std::string>(other), 0},
                                       std::pair{std::optional<std::string>(), 0}}) {
    sink_.Clear();
    sink_.ChooseNext(chosen);
    ViewReceivedInvoice();
    EXPECT_EQ(sink_.Texts(Event::OpenFile).size(), 1u);
    EXPECT_EQ(sink_.Texts(Event::Viewer), viewed == 1 ? std::vector<std::string>{page} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace documents
