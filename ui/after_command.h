// Runs a window's own ending (its close, its list's close) once the command
// that asked for it is over: when control is back in the event loop that
// delivered the command's key or click, never inside the loop of a box the
// command shows afterwards nor under the command's code still running. A
// timer would fire inside such a box and take the box and the window whose
// code runs with it.
#ifndef ZUBO_UI_AFTER_COMMAND_H_
#define ZUBO_UI_AFTER_COMMAND_H_

#include <functional>

class QObject;

namespace ui {

// Calls `fn` once the current command is over; nothing when `context` is
// gone by then.
void AfterCommand(QObject* context, std::function<void()> fn);

}  // namespace ui

#endif  // ZUBO_UI_AFTER_COMMAND_H_
