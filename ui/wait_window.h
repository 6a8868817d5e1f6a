// A modal wait for what another workstation holds: the clerk sees at once
// what the work waits for, and the window's only action stops waiting. The
// wait ends by itself as soon as the work can go on.
#ifndef ZUBO_UI_WAIT_WINDOW_H_
#define ZUBO_UI_WAIT_WINDOW_H_

#include <functional>
#include <optional>
#include <string>

namespace ui {

// One look at what is waited for: nullopt once the wait is over, whatever
// its outcome; else the words saying what the work still waits for.
using WaitStep = std::function<std::optional<std::string>()>;

// The button that stops waiting.
inline constexpr const char* kStopWaiting = "Interrompi l'attesa";

// Looks at `step` at once and, while it says what is waited for, shows its
// words in a modal window over the window the clerk works in, looking again
// a few times a second. True once the step says the wait is over; false when
// the clerk stopped waiting first (the button, Esc, the window's close).
bool WaitModally(const WaitStep& step);

}  // namespace ui

#endif  // ZUBO_UI_WAIT_WINDOW_H_
