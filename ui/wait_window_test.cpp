/*
 * Runs the modal wait with three counting steps: one over at its first look, one that ends by
 * itself, one stopped through the window's button. Since the wait blocks its caller, a poll armed
 * beforehand meets the window from inside the call. The return value, the looks taken and the
 * words shown are then checked.
 */
#include "ui/wait_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "ui/wait_window_test_support.h"

namespace ui {
namespace {

using testsupport::WaitWords;
using testsupport::WhenTheWaitShows;

TEST(WaitWindowTest, ShowsWhatIsWaitedForTillTheWaitIsOverOrTheClerkStops) {
  struct Case {
    const char* what;
    int looksTillOver;  // 0: over at the first look; -1: never
    bool clerkStops;
    bool over;
  };
  for (const Case& c : {Case{"nothing to wait for", 0, false, true}, Case{"the wait ends by itself", 5, false, true},
                        Case{"the clerk stops waiting", -1, true, false}}) {
    QWidget owner;
    owner.show();
    owner.activateWindow();
    int looks = 0;
    int looksAfterStop = -1;
    const WaitStep step = [&]() -> std::optional<std::string> {
      ++looks;
      // With 5, looks 1 to 5 give words and the sixth ends the wait; -1 never passes the first
      // test.
      if (c.looksTillOver >= 0 && looks > c.looksTillOver) return std::nullopt;
      return "Il registro è in uso:\rsu un'altra postazione " + std::to_string(looks) + ".";
    };
    QString shown;
    bool showedAtOnce = false;
    const auto meet = [&](QDialog* d) {
      showedAtOnce = looks <= 3;
      shown = WaitWords(*d);
      if (!c.clerkStops) return;
      QPushButton* stop = d->findChild<QPushButton*>("INTERROMPI");
      ASSERT_NE(stop, nullptr);
      EXPECT_EQ(stop->text().toStdString(), kStopWaiting);
      looksAfterStop = looks;
      stop->click();
    };
    // Armed only when a window is due: otherwise the pending poll would fire in the next case's
    // event loop, holding references to this case's ended locals.
    if (c.looksTillOver != 0) WhenTheWaitShows(meet);
    EXPECT_EQ(WaitModally(step), c.over) << c.what;
    if (c.looksTillOver == 0) {
      EXPECT_EQ(looks, 1) << c.what;
      continue;
    }
    EXPECT_TRUE(showedAtOnce) << c.what;
    // The step's "\r" is shown as "\n"; the look's number is left out of the comparison, since it
    // may differ.
    EXPECT_TRUE(shown.startsWith("Il registro è in uso:\nsu un'altra postazione ")) << c.what << shown.toStdString();
    if (c.clerkStops) {
      EXPECT_EQ(looks, looksAfterStop) << c.what << ": no look once stopped";
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      EXPECT_NE(w->objectName(), "ATTESA") << c.what << ": gone";
    }
  }
}

}  // namespace
}  // namespace ui
