// What the registry's windows need from the program around them: the
// windows of other subsystems that the detail form opens (the economic
// conditions of the prices subsystem).
// The program sets them once; an empty function means the window is not
// part of the program yet: its button stays disabled ("non ancora
// disponibile").
#ifndef ZUBO_REGISTRY_WINDOW_REGISTRY_WINDOW_ENV_H_
#define ZUBO_REGISTRY_WINDOW_REGISTRY_WINDOW_ENV_H_

#include <functional>

class QWidget;

namespace registry {

class ANAGRAFI;

struct RegistryWindowEnv {
  // ANAECO: the economic conditions of the subject `table` stands on, modal
  // over `owner`; it writes the record under its lock.
  std::function<void(QWidget* owner, ANAGRAFI& table)> economicConditions;
};

void SetRegistryWindowEnv(RegistryWindowEnv env);
const RegistryWindowEnv& WindowEnv();

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_REGISTRY_WINDOW_ENV_H_
