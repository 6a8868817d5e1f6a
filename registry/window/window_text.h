// Texts of the registry's windows: system text to a Qt string, and a row of
// the term dictionary in the run's language.
#ifndef ZUBO_REGISTRY_WINDOW_WINDOW_TEXT_H_
#define ZUBO_REGISTRY_WINDOW_WINDOW_TEXT_H_

#include <QString>
#include <string>

#include "base/setdiz.h"

namespace registry::window_text {

inline QString ToQ(const std::string& s) { return QString::fromStdString(s); }
inline QString TermQ(int row) { return ToQ(shell::Term(row)); }

}  // namespace registry::window_text

#endif  // ZUBO_REGISTRY_WINDOW_WINDOW_TEXT_H_
