// TOTLO: the exclusive-operation flag, [Srv] TotLo of the shared "zubo.ini":
// empty when free, else one code character followed by the holder's operator
// name. An operation that needs the data to itself (index rebuild "2", new
// year "3", backup "4", data import "5", attendance recomputation "6") takes
// it; every command tests it before opening its window.
//
// Taking, testing and releasing read the flag under the INI file's exclusive
// lock, so two workstations can never both take it. This process remembers
// what it took: a take under its own "3" (the rebuild inside a new-year
// creation) nests without writing, and the matching release only undoes the
// nesting, so the outer operation keeps the flag. A flag this process did
// not take is another holder's, even when it carries this operator's name
// (the same operator on another workstation, or a crashed run: the
// administrator clears that with ReleaseTotloForced). A refusal shows the
// warning naming the holder and its activity.
//
// Beside the flag the holder's session is noted ([Srv] TotLoOwner, as the
// installed holder check names it), so that a flag left by a program that
// stopped while it held it (killed in the middle of a rebuild) can be told
// from one held by a program at work.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace shell {

// "1" tests, "2".."6" take, "0" releases. True when the caller may go on.
bool TOTLO(std::string_view code);

// The flag as stored now ("" when free).
std::string TotloValue();

// Empties the flag whoever holds it (the administrator's confirmed release
// of a stale flag). False when the file could not be written.
bool ReleaseTotloForced();

// The warning text for a flag value (code + holder).
std::string TotloWarningText(std::string_view flag);

// How a holder is noted and checked, installed once by the program:
// `identity` names this session, `alive` whether a noted session may still
// be at work. Without it no holder is noted, and none is ever taken for
// gone.
void SetTotloHolderCheck(std::function<std::string()> identity, std::function<bool(const std::string&)> alive);

// Empties the flag when the session noted as its holder is no longer at
// work; true when it did. A flag held by this process, by a session still
// at work, or with no holder noted (written before holders were noted)
// stays as it is.
bool ClearTotloOfGoneHolder();

// True while this process holds the flag (it took it and has not released
// it yet).
bool TotloHeldHere();

// Forgets what this process took (tests, and the start of a run).
void ResetTotloState();

}  // namespace shell
