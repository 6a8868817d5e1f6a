// The rules of the cost-centre window without its widgets: saving a centre
// typed in the dialog (new "S" or changed "M") and deleting one.
//
// A centre is known by its whole description (35 characters): "Mag" is
// another centre than "Magazzino". The description of a stored centre never
// changes, since entries name the centre by it. The shares of the general
// expenses are summed in tenths of a percent, so a total of exactly 100
// passes whatever the float error.
#ifndef ZUBO_ACCOUNTS_CECOS_LOGIC_H_
#define ZUBO_ACCOUNTS_CECOS_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>

#include "accounts/ceco.h"
#include "data/refusal.h"

namespace accounts {

// The share typed in the dialog (decimal comma or point), or a refusal
// naming the field CSPEGE: not a number, or outside 0-100.
std::optional<data::Refusal> CheckShare(std::string_view typed, double* share);

enum class CecoSave { kSaved, kEmpty, kDuplicate, kOver100, kInUse, kFailed, kChangedElsewhere };

// Share and person of a stored centre as the dialog loaded them.
struct CecoLoaded {
  double spege = 0;
  std::string resp;
};
CecoLoaded LoadCostCentre(const CECO& table);

// Writes the centre: mode "S" appends it, mode "M" rewrites share and person
// of the current record. kEmpty (blank description) says nothing; the other
// outcomes but kSaved show their warning. kOver100: the centre is stored,
// yet the shares of all centres exceed 100.
//
// With `loaded` (mode "M"), only what the dialog changed since is written,
// so that what another workstation stored meanwhile in the other field
// stays. A field both changed, each its own way: nothing is written, the
// user is told, and the result is kChangedElsewhere. `loaded` becomes what
// the record holds after kSaved, kOver100 and kChangedElsewhere.
CecoSave SaveCostCentre(CECO& table, std::string_view mode, std::string_view des, double spege,
                        std::string_view resp, CecoLoaded* loaded = nullptr);

// Asks, then deletes the current centre. True when deleted.
bool DeleteCostCentre(CECO& table);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CECOS_LOGIC_H_
