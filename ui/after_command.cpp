#include "ui/after_command.h"

#include <QObject>

namespace ui {

void AfterCommand(QObject* context, std::function<void()> fn) {
  // A deferred deletion is delivered only once control is back in the loop
  // (and out of the event) where it was asked for: the ticket's end is the
  // moment wanted.
  auto* ticket = new QObject;
  QObject::connect(ticket, &QObject::destroyed, context, std::move(fn));
  ticket->deleteLater();
}

}  // namespace ui
