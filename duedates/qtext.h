// Text conversions between the logic's UTF-8 strings and Qt's strings, for
// the due-date windows.
#ifndef ZUBO_DUEDATES_QTEXT_H_
#define ZUBO_DUEDATES_QTEXT_H_

#include <QString>
#include <string>

namespace duedates {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace duedates

#endif  // ZUBO_DUEDATES_QTEXT_H_
