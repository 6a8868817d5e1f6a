#include "platform/print/cups_printers.h"

#include <cups/cups.h>

namespace print {

std::vector<SystemPrinter> ListSystemPrinters() {
  std::vector<SystemPrinter> printers;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance != nullptr) continue;  // instances share their queue's name
    const char* uri = cupsGetOption("device-uri", dests[i].num_options, dests[i].options);
    printers.push_back({dests[i].name, uri != nullptr ? uri : ""});
  }
  cupsFreeDests(count, dests);
  return printers;
}

std::optional<std::string> SystemDefaultPrinter() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::optional<std::string> name;
  const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests);
  if (dest != nullptr) name = dest->name;
  cupsFreeDests(count, dests);
  return name;
}

bool PrintFile(const std::string& queue, const std::string& path, int copies, const std::string& title,
               std::string* error) {
  std::string target = queue;
  if (target.empty()) {
    const std::optional<std::string> fallback = SystemDefaultPrinter();
    if (!fallback) {
      if (error != nullptr) *error = "no default printer";
      return false;
    }
    target = *fallback;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  const std::string copiesText = std::to_string(copies);
  count = cupsAddOption("copies", copiesText.c_str(), count, &options);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, target.c_str(), path.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job == 0) {
    if (error != nullptr) *error = cupsLastErrorString();
    return false;
  }
  return true;
}

}  // namespace print
