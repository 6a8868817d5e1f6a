#include "settings/gestfiscini.h"

#include "base/rwvalini.h"
#include "platform/rt/text.h"

namespace settings {
namespace gestfiscini_internal {

constexpr std::string_view kSection = "Contabilita";

std::vector<shell::IniEntry> Keys() {
  return {{std::string(kSection), "PerFis", {}}, {std::string(kSection), "Cognome", {}},
          {std::string(kSection), "Nome", {}},   {std::string(kSection), "NREA", {}},
          {std::string(kSection), "CapSoc", {}}, {std::string(kSection), "UniN", {}}};
}

}  // namespace gestfiscini_internal

FiscalData GESTFISCINI(bool read, const FiscalData& data, bool* ok) {
  std::vector<shell::IniEntry> keys = gestfiscini_internal::Keys();
  if (read) {
    const std::vector<std::string> v = shell::RWVALINI(false, true, keys);
    if (ok != nullptr) *ok = true;
    FiscalData out;
    out.naturalPerson = v[0] == "1";
    out.surname = v[1];
    out.firstName = v[2];
    out.rea = v[3];
    out.shareCapital = v[4];
    out.soleShareholder = v[5] == "1";
    return out;
  }
  keys[0].value = data.naturalPerson ? "1" : "0";
  keys[1].value = data.surname;
  keys[2].value = data.firstName;
  keys[3].value = data.rea;
  keys[4].value = data.shareCapital;
  keys[5].value = data.soleShareholder ? "1" : "0";
  shell::RWVALINI(true, true, keys, ok);
  return data;
}

std::string JoinRea(std::string_view office, std::string_view number) {
  std::string joined(office);
  // The load splits after the second character whatever was typed.
  if (rt::Len(joined) == 1 && !number.empty()) joined += " ";
  return joined + std::string(number);
}

std::pair<std::string, std::string> SplitRea(std::string_view rea) {
  return {rt::AllTrim(rt::SubStr(rea, 1, 2)), rt::SubStr(rea, 3)};
}

}  // namespace settings
