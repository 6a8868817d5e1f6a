/*
 * Keeps one pair of callbacks for the whole process and asks the first before running the second.
 */
#include "ui/help_display.h"

#include <utility>

namespace ui {
namespace help_display_internal {

HelpDisplay& Display() {
  static HelpDisplay display;
  return display;
}

}  // namespace help_display_internal

void SetHelpDisplay(HelpDisplay display) { help_display_internal::Display() = std::move(display); }

bool HelpAvailable(std::string_view topic) {
  const HelpDisplay& d = help_display_internal::Display();
  // Both callbacks are tested because calling an empty std::function throws.
  return !topic.empty() && d.has && d.show && d.has(topic);
}

void ShowHelpTopic(std::string_view topic) {
  if (HelpAvailable(topic)) help_display_internal::Display().show(topic);
}

}  // namespace ui
