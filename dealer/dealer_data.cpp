#include "dealer/dealer_data.h"

#include <dlfcn.h>

#include "platform/ini/ini_file.h"
#include "platform/rt/text.h"

namespace dealer {

namespace {
constexpr const char* kDataFile = "dlrinfo.ini";
constexpr const char* kSection = "Dealer";

std::string Lines(const std::string& stored) { return rt::StrTran(stored, "[CR]", "\r"); }
}  // namespace

DealerData ReadDealerData(const std::string& path) {
  const ini::IniFile file(path);
  DealerData d;
  d.language = file.GetNumber(kSection, "Lingua") == 2 ? 2 : 1;
  d.dealerName = file.GetString(kSection, "Nome");
  d.contactLines = Lines(file.GetString(kSection, "Contatti"));
  d.footerLine = file.GetString(kSection, "Piede");
  const std::string product = file.GetString(kSection, "Prodotto");
  if (!product.empty()) d.displayName = product;
  return d;
}

std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ReadDealerData), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string lib = info.dli_fname;
  const size_t slash = lib.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : lib.substr(0, slash + 1);
}

const DealerData& Dealer() {
  static const DealerData data = ReadDealerData(LibraryFolder() + kDataFile);
  return data;
}

}  // namespace dealer
