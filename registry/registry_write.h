// WriteRegistry: a change of the registry record a detail form stands on,
// made under that record's lock. The form normally holds the lock already
// and keeps it; when it does not (its lock failed at opening), the lock is
// taken for the change (5 s) and released afterwards, and without it the
// user is told and nothing is written.
#ifndef ZUBO_REGISTRY_REGISTRY_WRITE_H_
#define ZUBO_REGISTRY_REGISTRY_WRITE_H_

#include <functional>

#include "registry/anagrafi.h"

namespace registry {

// `fill` writes the fields; false puts them back. True when committed.
bool WriteRegistry(ANAGRAFI& table, const std::function<bool()>& fill);

}  // namespace registry

#endif  // ZUBO_REGISTRY_REGISTRY_WRITE_H_
