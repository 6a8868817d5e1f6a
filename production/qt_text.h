// Text of the tables (UTF-8 in memory) as Qt shows it.
#ifndef ZUBO_PRODUCTION_QT_TEXT_H_
#define ZUBO_PRODUCTION_QT_TEXT_H_

#include <QString>
#include <string>

namespace production {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace production

#endif  // ZUBO_PRODUCTION_QT_TEXT_H_
