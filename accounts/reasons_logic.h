// The rules of the accounting reasons editor without its widgets: the reason
// types, a new reason with the VAT lines of its type, the template lines
// added by hand, removed, moved and switched from one side to the other, the
// deletion of a reason, and the settings check at opening.
//
// Every action writes at once. A reason is known by its whole name (30
// characters): "VEN" is another reason than "VENDITE". The VAT lines written
// with a reason (kind = the reason's type letter) cannot be removed by hand.
// Nothing is written for a reason that is not there, and a setting that
// names no account of the chart gives a message and no line.
#ifndef ZUBO_ACCOUNTS_REASONS_LOGIC_H_
#define ZUBO_ACCOUNTS_REASONS_LOGIC_H_

#include <string>
#include <string_view>
#include <vector>

#include "accounts/caucon.h"
#include "accounts/caucon_s.h"

namespace accounts {

// The caption of a type letter ("V" -> "Vendite"), "" for another letter.
std::string TypeCaption(std::string_view letter);
// The letter of a caption, "" for another text.
std::string TypeLetter(std::string_view caption);
// The captions a new reason may take, in the order offered: the last two
// only while a suspended-VAT account is set.
std::vector<std::string> TypeCaptions(bool suspendedVat);

// Stands `lines` on the template lines of `reason` (30 characters, blanks
// included), in their order, the first current.
void ScopeLines(CAUCON& lines, std::string_view reason);

enum class ReasonOutcome { kDone, kRefused, kInUse, kFailed };

// A new reason with the VAT lines of its type; `reasons` ends on it.
// Refused, with a message, when the name is empty, longer than 30
// characters or already stored, or the type is unknown.
ReasonOutcome AddReason(CAUCON_S& reasons, CAUCON& lines, std::string_view name, std::string_view letter);

// The VAT lines of a type for `reason`, numbered from 1.
void AddDefaultLines(CAUCON& lines, std::string_view reason, std::string_view letter);

// A line added by hand on `account` at the end of the template of the
// current reason of `reasons` (just before a final VAT line).
ReasonOutcome AddLine(const CAUCON_S& reasons, CAUCON& lines, std::string_view account, std::string_view description);

// Removes the current line (refused for a VAT line of the reason) and numbers
// the others 1, 2, 3 ... in their order.
ReasonOutcome DeleteLine(CAUCON& lines);

// The current line one place up (-1) or down (+1).
ReasonOutcome MoveLine(CAUCON& lines, int step);

// Debit <-> credit on the current line.
ReasonOutcome ToggleSide(CAUCON& lines);

// The caption of the side button: the side the current line does not have.
std::string SideButtonCaption(const CAUCON& lines);

// Asks, then deletes the current reason of `reasons` with all its template
// lines; `reasons` ends on the first remaining reason.
ReasonOutcome DeleteReason(CAUCON_S& reasons, CAUCON& lines);

// The settings check of the editor's opening: while the check is on and the
// settings are in trouble, asks whether to go on checking; an administrator
// answering No switches it off for good.
void ReasonsSettingsCheck();

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_REASONS_LOGIC_H_
