#include "till/askcf.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/rt/messages.h"

namespace till {
namespace {

class AskcfTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink guard_{sink_};
};

TEST_F(AskcfTest, TypesInCapitalsAndChecksTheCode) {
  ASKCF dialog({"ROSSI", ""});
  EXPECT_EQ(dialog.CNOME()->text(), "ROSSI");
  QTest::keyClicks(dialog.CCF(), "rssmra80a01h501ux");
  EXPECT_EQ(dialog.CCF()->text(), "RSSMRA80A01H501U");  // no 17th character
  dialog.SALVA();
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result().cf, "RSSMRA80A01H501U");
}

TEST_F(AskcfTest, AWrongCodeIsKeptOnlyWhenConfirmed) {
  ASKCF dialog({"", ""});
  dialog.show();
  dialog.CCF()->setText("RSSMRA80A01H501A");
  sink_.AnswerNext(false);
  dialog.SALVA();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), 1u);
  dialog.ABBANDONA();
  EXPECT_FALSE(dialog.Accepted());
  ASKCF again({"", ""});
  again.CCF()->setText("RSSMRA80A01H501A");
  sink_.AnswerNext(true);
  again.SALVA();
  EXPECT_TRUE(again.Accepted());
  EXPECT_EQ(again.Result().cf, "RSSMRA80A01H501A");
}

TEST_F(AskcfTest, AnEmptyCodePasses) {
  ASKCF dialog({"", ""});
  dialog.SALVA();
  EXPECT_TRUE(dialog.Accepted());
  EXPECT_TRUE(sink_.Entries().empty());
}

}  // namespace
}  // namespace till
