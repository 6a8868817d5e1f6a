// Small helpers shared by the two item cards (general and raw-material):
// texts of the term dictionary with their Italian fallback, the number an
// amount edit holds, when a field is left, and the question before a new
// item goes without its VAT code.
#ifndef ZUBO_ITEMS_CARD_SUPPORT_H_
#define ZUBO_ITEMS_CARD_SUPPORT_H_

#include <QComboBox>
#include <QFocusEvent>
#include <QString>
#include <string>
#include <variant>

#include "base/msgbox.h"
#include "base/setdiz.h"
#include "platform/rt/text.h"
#include "ui/vantissle.h"

namespace items::card_support {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// Term `row` of the dictionary in the run's language; `fallback` when the
// dictionary has no text for it.
inline QString T(int row, const char* fallback) {
  const std::string& t = shell::Term(row);
  return t.empty() ? QString(fallback) : Q(t);
}

// The number an amount edit holds; 0 when it holds none.
inline double ValueOf(const ui::VANTISSLE* edit) {
  const auto* d = std::get_if<double>(&edit->Value());
  return d != nullptr ? *d : 0;
}

// A focus-out that leaves the field: not the card losing the keys to
// another window (a box, the list behind, the window manager), after which
// the clerk's next Tab leaves the field from where it stood.
inline bool LeavesField(const QEvent* event) {
  if (event->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Return saves a card from any field: a new item is stored without its VAT
// code only when the clerk says so (No the default). False when not, the
// focus then on the VAT box.
inline bool VatCodeAgreed(bool newItem, QComboBox* vat) {
  if (!newItem || !rt::AllTrim(vat->currentText().toStdString()).empty()) return true;
  if (shell::ConfirmDefaultNo("Non è stato indicato il codice I.V.A. dell'articolo.\rSalvarlo senza codice I.V.A. ?"))
    return true;
  vat->setFocus(Qt::OtherFocusReason);
  return false;
}

}  // namespace items::card_support

#endif  // ZUBO_ITEMS_CARD_SUPPORT_H_
