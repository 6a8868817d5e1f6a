// What the registry needs from the program around it that lives in
// subsystems of its own: the chart of accounts.
// An empty function means the part is not there: the registry then leaves
// the matter alone rather than inventing a result.
#ifndef ZUBO_REGISTRY_REGISTRY_ENV_H_
#define ZUBO_REGISTRY_REGISTRY_ENV_H_

#include <functional>

namespace registry {

class ANAGRAFI;

struct RegistryEnv {
  // TESTANAPDC: gives the current subject of the table its missing customer
  // and supplier sub-accounts in the chart of accounts and commits.
  std::function<void(ANAGRAFI& table)> subAccounts;
};

const RegistryEnv& Env();
void SetRegistryEnv(RegistryEnv env);

}  // namespace registry

#endif  // ZUBO_REGISTRY_REGISTRY_ENV_H_
