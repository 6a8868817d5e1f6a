#include "accounts/window/cecos.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounts/accounts_test_support.h"
#include "accounts/cecos_logic.h"
#include "accounts/cecosto.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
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

// Two workstations change one centre. Another saves a person while this
// dialog is open; the dialog then changes only the share: both stay, read
// back from disk. Where both changed the share, each its own way, the clerk
// is told, the dialog shows the stored share and keeps the person typed
// here, nothing is written; its next save goes through.
TEST_F(CecosWindowTest, ASaveWritesOnlyWhatTheDialogChangedAndTellsOfAFieldChangedElsewhere) {
  CECO table;
  ASSERT_EQ(SaveCostCentre(table, "S", "MAGAZZINO", 10, "ROSSI"), CecoSave::kSaved);
  // The other workstation, in its own process, through its own dialog's save.
  const auto elsewhere = [](std::optional<double> spege, std::optional<std::string> resp) {
    return testing_support::RunTogether(1, [&](int) {
             CECO theirs;
             theirs.GoTop();
             CecoLoaded loaded = LoadCostCentre(theirs);
             return SaveCostCentre(theirs, "M", "MAGAZZINO", spege.value_or(loaded.spege),
                                   resp.value_or(loaded.resp), &loaded) == CecoSave::kSaved
                        ? 0
                        : 1;
           }) == std::vector<int>{0};
  };
  const auto disk = [] {
    CECO t;
    t.GoTop();
    return std::pair{t.SPEGE(), rt::RTrim(t.RESP())};
  };
  {
    table.GoTop();
    CECOSFORM form(nullptr, table, "M");
    ASSERT_TRUE(elsewhere(std::nullopt, "BIANCHI"));
    form.Spege()->setText("25");
    form.SALVA();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(disk(), std::pair(25.0, std::string("BIANCHI")));
  }
  table.GoTop();
  CECOSFORM form(nullptr, table, "M");
  ASSERT_TRUE(elsewhere(30, std::nullopt));
  form.Spege()->setText("40");
  form.Resp()->setText("NERI");
  form.SALVA();
  EXPECT_NE(form.result(), QDialog::Accepted);
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Il campo Spese generali ora mostra il dato salvato"), std::string::npos) << warnings[0];
  EXPECT_EQ(form.Spege()->text(), "30,0");
  EXPECT_EQ(form.Resp()->text(), "NERI");
  EXPECT_EQ(disk(), std::pair(30.0, std::string("BIANCHI")));
  form.SALVA();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(disk(), std::pair(30.0, std::string("NERI")));
}

// Another workstation, in its own process, deletes the centre this
// dialog has open: its save is told and writes nothing; the record read
// back from disk stays deleted as it was.
TEST_F(CecosWindowTest, ASaveOfACentreDeletedElsewhereWritesNothing) {
  CECO table;
  ASSERT_EQ(SaveCostCentre(table, "S", "MAGAZZINO", 10, "ROSSI"), CecoSave::kSaved);
  const uint32_t recno = table.RecNo();
  table.GoTo(recno);
  CECOSFORM form(nullptr, table, "M");
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [](int) {
                                           CECO theirs;
                                           theirs.GoTop();
                                           return data::DeleteRecord(theirs) == data::WriteResult::kWritten ? 0 : 1;
                                         }),
            std::vector<int>{0});
  form.Spege()->setText("25");
  form.SALVA();
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Il Centro di Costo è stato cancellato da un altro operatore:\rnon è stato salvato."});
  CECO disk;
  ASSERT_TRUE(disk.GoTo(recno));
  EXPECT_TRUE(disk.Deleted());
  EXPECT_DOUBLE_EQ(disk.SPEGE(), 10);
}

}  // namespace
}  // namespace accounts
