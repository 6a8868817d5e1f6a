// StatusText: what a failed table operation means, in the user's words. The
// engine's own status text is meant for the log (English, technical); a
// message box built from it would show the user half a sentence in another
// language.
#ifndef ZUBO_DATA_STATUS_TEXT_H_
#define ZUBO_DATA_STATUS_TEXT_H_

#include <string>

#include "platform/db/status.h"

namespace data {

// One Italian sentence per kind of failure; "" for a status that is OK.
std::string StatusText(const db::Status& status);

}  // namespace data

#endif  // ZUBO_DATA_STATUS_TEXT_H_
