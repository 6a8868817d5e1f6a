// Small helpers shared by the two item cards (general and raw-material):
// texts of the term dictionary with their Italian fallback, and the number
// an amount edit holds.
#ifndef ZUBO_ITEMS_CARD_SUPPORT_H_
#define ZUBO_ITEMS_CARD_SUPPORT_H_

#include <QString>
#include <string>
#include <variant>

#include "base/setdiz.h"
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

}  // namespace items::card_support

#endif  // ZUBO_ITEMS_CARD_SUPPORT_H_
