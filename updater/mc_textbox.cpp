/*
 * Shows message boxes of fixed styles through the installed message sink. The wrappers pass a type
 * number to MC_TEXTBOX, which looks up title, buttons, icon and default button, finds the owner's
 * window, and returns the pressed button as a number. A separate call runs waiting Qt events
 * during long work.
 */
#include "updater/mc_textbox.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"

namespace updater {
namespace {

struct BoxType {
  const char* title;
  rt::BoxButtons buttons;
  rt::BoxIcon icon;
  rt::BoxButton defaultButton;
};

BoxType TypeOf(int type) {
  constexpr const char* kAsk = "Select Yes or No";
  switch (type) {
    case 1: return {kAsk, rt::BoxButtons::YesNo, rt::BoxIcon::Question, rt::BoxButton::Yes};
    case 2: return {kAsk, rt::BoxButtons::YesNoCancel, rt::BoxIcon::Question, rt::BoxButton::Yes};
    case 4: return {"Information", rt::BoxButtons::Ok, rt::BoxIcon::Information, rt::BoxButton::Ok};
    case 5: return {"Warning", rt::BoxButtons::Ok, rt::BoxIcon::Stop, rt::BoxButton::Ok};
    case 7: return {kAsk, rt::BoxButtons::YesNo, rt::BoxIcon::Question, rt::BoxButton::No};
    // Types 3 and 6 land here with every other unlisted number.
    default: return {"Error", rt::BoxButtons::Ok, rt::BoxIcon::Exclamation, rt::BoxButton::Ok};
  }
}

QWidget* OwnerWindow(const QObject* owner) {
  if (owner == nullptr) return nullptr;
  // A control inside a window does not count as that window; it goes on to the property below.
  if (const auto* widget = qobject_cast<const QWidget*>(owner); widget != nullptr && widget->isWindow())
    return const_cast<QWidget*>(widget);
  // An unset property, or one holding no widget, yields null.
  return owner->property("WINDOW").value<QWidget*>();
}

}  // namespace

int MC_TEXTBOX(int type, const McText& message, const QObject* owner) {
  const BoxType box = TypeOf(type);
  QWidget* window = OwnerWindow(owner);
  // Lives until the function returns, so the owner stays named while the box is up; left empty
  // without a window.
  std::optional<gui::BoxOwner> over;
  if (window != nullptr) over.emplace(window);
  // The last field marks a box without an owner, so that a window named by an outer BoxOwner is
  // not used.
  return static_cast<int>(
      rt::Messages().TextBox({box.title, message.str(), box.icon, box.buttons, box.defaultButton, window == nullptr}));
}

int MC_ASKYN(const McText& message, const QObject* owner) { return MC_TEXTBOX(1, message, owner); }
int MC_ASKYNC(const McText& message, const QObject* owner) { return MC_TEXTBOX(2, message, owner); }
int MC_ERRORBOX(const McText& message, const QObject* owner) { return MC_TEXTBOX(3, message, owner); }
int MC_DEBUGBOX(const McText& message, const QObject* owner) { return MC_TEXTBOX(3, message, owner); }
int MC_INFOBOX(const McText& message, const QObject* owner) { return MC_TEXTBOX(4, message, owner); }
int MC_WARNINGBOX(const McText& message, const QObject* owner) { return MC_TEXTBOX(5, message, owner); }
int MC_ASKNY(const McText& message, const QObject* owner) { return MC_TEXTBOX(7, message, owner); }

int MC_APPEXECWHILEEVENT() {
  // AllEvents without WaitForMoreEvents returns once the waiting events are handled; without an
  // application object the step is skipped.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return 0;
}

}  // namespace updater
