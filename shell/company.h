// The installation's company identity: the company name and its VAT number
// with the two-letter country prefix ("IT01234567897"). Every part of the
// system reads them from the run's globals (Glob().companyName and
// companyVat), loaded at start-up from the data folder's shared "zubo.ini",
// section [Azienda], keys "RagSoc" and "PIva"; the preferences only show
// them. They are set when a data folder is first started and changed later
// only by the administrator's command, both through SaveCompanyIdentity.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Loads the identity of the data folder into the globals.
void LoadCompanyIdentity();

// True when the data folder has no company name or VAT number yet.
bool CompanyIdentityMissing();

// The field a check refused.
enum class CompanyField { kNone, kName, kCountry, kNumber };

// Checks a company name, country prefix and VAT number as typed: the name
// and the number may not be empty, the prefix is two letters, and the
// number passes CHECKIVA for its country. A refusal shows an error naming
// the field and returns it; kNone when all is well.
CompanyField CheckCompanyIdentity(std::string_view name, std::string_view country, std::string_view number);

// Checks, then stores the identity in the shared INI and the globals
// (name trimmed; prefix in capitals followed by the number without blanks).
// The refused field, or kNone once stored; a file that cannot be written
// shows an error and gives kName, nothing changed in memory.
CompanyField SaveCompanyIdentity(std::string_view name, std::string_view country, std::string_view number);

}  // namespace shell
