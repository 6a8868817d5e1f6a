// What the registry needs from the program around it that lives in
// subsystems of its own: the company's identity and the chart of accounts.
// An empty function means the part is not there: the registry then leaves
// the matter alone rather than inventing a result.
#ifndef ZUBO_REGISTRY_REGISTRY_ENV_H_
#define ZUBO_REGISTRY_REGISTRY_ENV_H_

#include <functional>
#include <string>

namespace registry {

class ANAGRAFI;

struct RegistryEnv {
  // The company's own name and VAT number with its two-letter country
  // prefix ("IT01234567890"); a new site starts with them.
  std::string companyName;
  std::string companyVat;
  // TESTANAPDC: gives the current subject of the table its missing customer
  // and supplier sub-accounts in the chart of accounts and commits.
  std::function<void(ANAGRAFI& table)> subAccounts;
};

const RegistryEnv& Env();
void SetRegistryEnv(RegistryEnv env);

}  // namespace registry

#endif  // ZUBO_REGISTRY_REGISTRY_ENV_H_
