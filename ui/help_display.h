// The program's help as the windows reach it: whether a topic has a page, and
// showing it. The program sets the display once at start; until then (and in
// tests that set none) no topic has a page, so every help button and F1 of a
// window is disabled with "non ancora disponibile" rather than doing nothing.
#ifndef ZUBO_UI_HELP_DISPLAY_H_
#define ZUBO_UI_HELP_DISPLAY_H_

#include <functional>
#include <string_view>

namespace ui {

struct HelpDisplay {
  std::function<bool(std::string_view topic)> has;
  std::function<void(std::string_view topic)> show;
};

void SetHelpDisplay(HelpDisplay display);
bool HelpAvailable(std::string_view topic);
// Shows the topic when it has a page; nothing otherwise.
void ShowHelpTopic(std::string_view topic);

}  // namespace ui

#endif  // ZUBO_UI_HELP_DISPLAY_H_
