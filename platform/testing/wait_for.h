// Waiting in widget tests: a key's work is often queued (a button key clicks
// after the key's own dispatch, a modal window opens from the event loop), so
// a test waits for the condition it needs with a deadline rather than for a
// number of event-loop turns, which a loaded machine can outrun.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <memory>
#include <string>

namespace zubo::testwait {

// Long enough for a busy machine; a passing wait returns as soon as it holds.
inline constexpr int kDeadlineMs = 20000;

// Runs the event loop (deferred deletions included) until `holds` returns
// true; fails naming `what` if the deadline passes first. Use it as
// ASSERT_TRUE(WaitFor([&] { ... }, "the title \"...\"")).
template <typename Condition>
::testing::AssertionResult WaitFor(Condition holds, const std::string& what, int deadlineMs = kDeadlineMs) {
  const bool held = QTest::qWaitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return holds();
      },
      deadlineMs);
  if (held) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << deadlineMs << " ms for " << what;
}

// For a test that checks something did NOT happen after a key: waits until
// the work queued before the call has run, and the work that work queued in
// turn (a button key clicks from the loop; the click may queue its save). It
// waits on the order of the queue, not on time, so load cannot outrun it.
inline ::testing::AssertionResult WaitForQueuedWork(int deadlineMs = kDeadlineMs) {
  auto reached = std::make_shared<bool>(false);
  QTimer::singleShot(0, qApp, [reached] { QTimer::singleShot(0, qApp, [reached] { *reached = true; }); });
  return WaitFor([reached] { return *reached; }, "the queued work to run", deadlineMs);
}

}  // namespace zubo::testwait
