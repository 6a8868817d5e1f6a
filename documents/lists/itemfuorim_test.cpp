/*
 * Drives the dialog without showing it: each test sets the options, builds an ITEMFUORIM, fills
 * its fields, calls SALVA and reads Line. Questions go to the recording sink, which gives the
 * answers queued with AnswerNext and keeps the texts for checking. The options must be set before
 * the dialog is built, because its constructor reads them.
 */
#include "documents/lists/itemfuorim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "documents/lists/lists_test_support.h"
#include "tables/core/iva.h"

namespace documents::lists {
namespace {

using Event = rt::RecordingSink::Event;

class ItemFuoriTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"IVA"});
    // Two codes share a description: the chosen entry's code must win.
    AddVat("22", "IVA ORDINARIA", 22);
    // The rate differs from that of "22", so the line's NALIVA shows which of the two codes was
    // taken.
    AddVat("22B", "IVA ORDINARIA", 10);
    AddVat("4", "IVA MINIMA", 4);
    shell::Glob().settings.sconti = true;
    shell::Glob().settings.um = "PZ";
  }
  static void AddVat(const std::string& code, const std::string& descr, double rate) {
    tables::IVA iva;
    ASSERT_TRUE(iva.Append());
    iva.COD_IVA(code);
    iva.DESCRIZ(descr);
    iva.ALIQUOTA(rate);
    ASSERT_TRUE(iva.Commit());
    iva.Unlock();
  }
  // Leaves the VAT entry and the item check box alone; tests set those themselves.
  static void Fill(ITEMFUORIM& d, const QString& descr, const QString& qty, const QString& price, const QString& unit,
                   const QString& discount) {
    d.CDESCRIZ()->setText(descr);
    d.CQTA()->setText(qty);
    d.CPREZZO()->setText(price);
    d.CUNITA()->setText(unit);
    d.CSCONTO()->setText(discount);
  }
};

TEST_F(ItemFuoriTest, StartsFromTheDefaultsAndTakesTheChosenEntrysCode) {
  ITEMFUORIM d(nullptr, "F", "4");
  EXPECT_EQ(d.CUNITA()->text(), "PZ");
  EXPECT_EQ(d.CQTA()->text(), "1");
  EXPECT_TRUE(d.CBART()->isChecked());
  EXPECT_TRUE(d.CBART()->isEnabledTo(&d));
  EXPECT_EQ(d.CCBIVA()->currentText(), "IVA MINIMA");
  // The quantity has a decimal comma and the price a decimal point; both must be read as decimals,
  // 2.5 and 10.5.
  Fill(d, "MONTAGGIO", "2,5", "10.50", "H", "10 % +5");
  d.CBART()->setChecked(false);
  d.CCBIVA()->setCurrentIndex(1);  // the second "IVA ORDINARIA"
  d.SALVA();
  ASSERT_TRUE(d.LOK());
  const FuoriLine& l = *d.Line();
  EXPECT_EQ(l.SDESCRIZ, "MONTAGGIO");
  EXPECT_EQ(l.SUM, "H");
  EXPECT_DOUBLE_EQ(l.NQTA, 2.5);
  EXPECT_DOUBLE_EQ(l.NPREZZO, 10.5);
  EXPECT_EQ(l.SSCONTO, "10+5");
  // The expected code is read from the list entry itself, so the test does not depend on which of
  // the two equal descriptions comes first.
  EXPECT_EQ(l.SCODIVA, rt::AllTrim(d.CCBIVA()->itemData(1).toString().toStdString()));
  EXPECT_DOUBLE_EQ(l.NALIVA, l.SCODIVA == "22B" ? 10 : 22);
  EXPECT_EQ(l.STIPO, "P");
  EXPECT_TRUE(sink_.Entries().empty());
}

// Three saves fail in turn on description, quantity and VAT, and none of them may raise a
// question.
TEST_F(ItemFuoriTest, RequiredFieldsKeepItOpenAndQuestionsComeOneAtATime) {
  ITEMFUORIM d(nullptr, "D", "");
  // On a transport document the line is always an item.
  EXPECT_FALSE(d.CBART()->isEnabledTo(&d));
  EXPECT_EQ(d.CCBIVA()->currentIndex(), -1);
  Fill(d, "", "1", "5", "PZ", "");
  d.SALVA();
  d.CDESCRIZ()->setText("VITE");
  d.CQTA()->setText("0");
  d.SALVA();
  d.CQTA()->setText("1");
  d.SALVA();  // no VAT chosen
  EXPECT_FALSE(d.LOK());
  EXPECT_TRUE(sink_.Entries().empty());

  // Zero price and no unit: the price question only; No keeps the dialog.
  d.CCBIVA()->setCurrentIndex(0);
  Fill(d, "VITE", "1", "", "", "5+3");
  // The first save is answered no and must leave no line; the second, with the same fields, is
  // answered yes.
  sink_.AnswerNext(false);
  d.SALVA();
  EXPECT_FALSE(d.LOK());
  sink_.AnswerNext(true);
  d.SALVA();
  ASSERT_TRUE(d.LOK());
  // Two saves give the price question twice; the unit question never appears although the unit is
  // empty too.
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>(2, "Il costo non è stato inserito !\rVuoi proseguire comunque ?"));
  EXPECT_EQ(d.Line()->SUM, "");
  EXPECT_EQ(d.Line()->SSCONTO, "5+3");
  EXPECT_EQ(d.Line()->STIPO, "I");
}

TEST_F(ItemFuoriTest, WithoutDiscountsTheDiscountStaysEmpty) {
  shell::Glob().settings.sconti = false;
  ITEMFUORIM d(nullptr, "aa", "4");
  EXPECT_FALSE(d.CSCONTO()->isEnabledTo(&d));
  // The text is set from code, which works on a disabled field, so Save itself has to drop the
  // "10". The price of 5 lets the check reach the unit question.
  Fill(d, "VITE", "1", "5", "", "10");
  sink_.AnswerNext(true);
  d.SALVA();
  ASSERT_TRUE(d.LOK());
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"L' unità di misura non è stata inserita !\rVuoi proseguire comunque ?"});
  EXPECT_EQ(d.Line()->SSCONTO, "");
}

}  // namespace
}  // namespace documents::lists
