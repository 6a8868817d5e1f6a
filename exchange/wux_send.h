// The sending of an exchange file to the data-exchange system: the one-file
// upload of the update server's account, which the program installs at
// start-up (the upload lives in a room above the callers). The upload tells
// the user its outcome; when nothing sent the file, the user is told where
// it stays.
#ifndef ZUBO_EXCHANGE_WUX_SEND_H_
#define ZUBO_EXCHANGE_WUX_SEND_H_

#include <functional>
#include <string>

namespace exchange {

// Sends folder + file (the folder ends with "/"); true when it was sent.
using ExchangeUpload = std::function<bool(const std::string& folder, const std::string& file)>;

void SetExchangeUpload(ExchangeUpload upload);

// Sends the written file `path`; false (the user told) when it was not sent.
bool SendExchangeFile(const std::string& path);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_WUX_SEND_H_
