#include "exchange/wux_send.h"

#include <filesystem>
#include <utility>

#include "base/msgbox.h"

namespace exchange {
namespace {

ExchangeUpload& Upload() {
  static ExchangeUpload upload;
  return upload;
}

}  // namespace

void SetExchangeUpload(ExchangeUpload upload) { Upload() = std::move(upload); }

bool SendExchangeFile(const std::string& path) {
  const std::filesystem::path p(path);
  if (Upload() && Upload()(p.parent_path().string() + "/", p.filename().string())) return true;
  // Without the server's account nothing is sent and the upload says nothing.
  shell::WARNING("Il file non è stato inviato al sistema di scambio dati:\rè rimasto in " + path);
  return false;
}

}  // namespace exchange
