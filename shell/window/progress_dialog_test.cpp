/*
 * Takes one ProgressDialog through a job's life: shown on construction, updated once the job
 * processes events, empty for a zero maximum, deaf to Escape and close, and detached when
 * destroyed.
 */
#include "shell/window/progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace data {
namespace progress_dialog_test {

TEST(ProgressDialog, FollowsTheJobAndOnlyTheJobEndsIt) {
  PROGWIN job;
  auto dialog = std::make_unique<ProgressDialog>(job);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

  job.SetCaption("Ricostruzione indice /dati/2024/items");
  job.SetMessage("Creazione ordine CODICE");
  PROGSET(job, 10, 200);
  PROGMOV(job, 10);
  EXPECT_EQ(dialog->MessageLine()->text(), "") << "nothing repaints before the job lets events through";
  job.ProcessEvents();
  EXPECT_EQ(dialog->windowTitle(), "Ricostruzione indice /dati/2024/items");
  EXPECT_EQ(dialog->MessageLine()->text(), "Creazione ordine CODICE");
  EXPECT_EQ(dialog->Bar()->maximum(), 200);
  EXPECT_EQ(dialog->Bar()->value(), 11);

  PROGSET(job, 1, 0);
  job.ProcessEvents();
  // QProgressBar::reset() puts the value one below the minimum, which tells an empty bar from one
  // standing at its start.
  EXPECT_EQ(dialog->Bar()->value(), dialog->Bar()->minimum() - 1) << "an empty table shows an empty bar";

  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  // QWidget::close() returns false when closeEvent ignores the event.
  EXPECT_FALSE(dialog->close());
  EXPECT_TRUE(dialog->isVisible());
  dialog.reset();
  job.ProcessEvents();  // no window any more: nothing to repaint
}

}  // namespace progress_dialog_test
}  // namespace data
