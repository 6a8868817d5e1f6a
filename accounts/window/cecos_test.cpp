#include "accounts/window/cecos.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounts/accounts_test_support.h"
#include "accounts/cecosto.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"

namespace accounts {
namespace {

using CecosWindowTest = testsupport::AccountsTest;

TEST_F(CecosWindowTest, ACentreIsTypedSavedChangedAndDeleted) {
  CECOS w;
  w.show();
  EXPECT_FALSE(w.Button("ELIMINA")->isEnabled());
  EXPECT_FALSE(w.Button("AIUTO")->isEnabled());
  auto acted = tables::testsupport::WhenModal<CECOSFORM>([](CECOSFORM* f) {
    EXPECT_EQ(f->windowTitle(), "Inserimento Centro di Costo");
    QTest::keyClicks(f->Des(), "Magazzino");
    f->Spege()->setText("40,5");
    QTest::keyClicks(f->Resp(), "Rossi");
    f->SALVA();
  });
  w.NUOVO();
  EXPECT_TRUE(*acted);
  ASSERT_EQ(CECOSTO().size(), 1u);
  EXPECT_DOUBLE_EQ(CECOSTO()[0].spege, 40.5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  w.UpdateButtons();
  EXPECT_TRUE(w.Button("ELIMINA")->isEnabled());

  acted = tables::testsupport::WhenModal<CECOSFORM>([](CECOSFORM* f) {
    EXPECT_EQ(f->windowTitle(), "Modifica Centro di Costo");
    EXPECT_FALSE(f->Des()->isEnabled());
    EXPECT_EQ(f->Des()->text(), "Magazzino");
    EXPECT_EQ(f->Spege()->text(), "40,5");
    f->Spege()->setText("abc");
    f->SALVA();  // refused: the dialog stays
    EXPECT_TRUE(f->isVisible());
    f->Spege()->setText("60");
    f->SALVA();
  });
  w.Table().GoTop();
  w.MODIFICA();
  EXPECT_TRUE(*acted);
  EXPECT_DOUBLE_EQ(CECOSTO()[0].spege, 60);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);

  sink_.AnswerNext(true);
  w.ELIMINA();
  EXPECT_TRUE(CECOSTO().empty());
}

}  // namespace
}  // namespace accounts
