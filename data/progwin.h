// PROGWIN: the progress of a long batch job, as the job drives it: a
// caption naming the job, a line naming the current step and a bar. This
// is the headless model; a window that shows it (the program's small
// modeless dialog without close box) attaches through SetView and repaints
// when the job processes pending events.
//
// The job calls Show when it starts and Destroy when it ends (the object's
// end destroys the window too). Show asks the presenter that the program
// installs (SetProgressPresenter) for the window; without a presenter, as
// in tests and batch runs, the progress stays headless.
#ifndef ZUBO_DATA_PROGWIN_H_
#define ZUBO_DATA_PROGWIN_H_

#include <functional>
#include <memory>
#include <string>

namespace data {

class PROGWIN {
 public:
  // Called when the job lets pending events through (the point where a
  // shown window repaints).
  using View = std::function<void(const PROGWIN&)>;

  PROGWIN() = default;
  ~PROGWIN();
  PROGWIN(const PROGWIN&) = delete;
  PROGWIN& operator=(const PROGWIN&) = delete;

  void SetView(View view) { view_ = std::move(view); }

  // Shows the window through the installed presenter (once); headless
  // without one.
  void Show();
  // Takes the shown window away.
  void Destroy();
  bool Shown() const { return shown_ != nullptr; }

  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const std::string& Caption() const { return caption_; }
  const std::string& Message() const { return message_; }

  int Unit() const { return unit_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

  // Processes pending events once: the view, when attached, repaints.
  void ProcessEvents() const;

 private:
  friend void PROGSET(PROGWIN& window, int unit, int maximum);
  friend bool PROGMOV(PROGWIN& window, int steps);

  View view_;
  std::shared_ptr<void> shown_;  // the presenter's window
  std::string caption_;
  std::string message_;
  int unit_ = 1;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
};

// What shows a PROGWIN on screen: returns the window, which is destroyed
// when the returned object goes. An empty presenter: nothing is shown.
using ProgressPresenter = std::function<std::shared_ptr<void>(PROGWIN&)>;
void SetProgressPresenter(ProgressPresenter presenter);

// Unit size as given, range 1..maximum, position 1. A maximum below 1 (an
// empty table) is accepted: the bar then shows no progress.
void PROGSET(PROGWIN& window, int unit, int maximum);

// Advances the position by `steps` items; never past the maximum. True.
bool PROGMOV(PROGWIN& window, int steps);

}  // namespace data

#endif  // ZUBO_DATA_PROGWIN_H_
