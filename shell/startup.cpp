#include "shell/startup.h"

#include <map>

namespace shell {

namespace startup_registry {
std::map<std::string, Startup::Step, std::less<>>& Registered() {
  static std::map<std::string, Startup::Step, std::less<>> steps;
  return steps;
}
}  // namespace startup_registry

void RegisterStartupStep(std::string name, Startup::Step run) {
  startup_registry::Registered()[std::move(name)] = std::move(run);
}

void InstallRegisteredSteps(Startup& startup) {
  for (const auto& [name, run] : startup_registry::Registered()) startup.Install(name, run);
}

std::vector<std::string> RegisteredStepNames() {
  std::vector<std::string> names;
  for (const auto& entry : startup_registry::Registered()) names.push_back(entry.first);
  return names;
}

void ClearRegisteredSteps() { startup_registry::Registered().clear(); }

void Startup::Add(std::string name, Step run) { steps_.push_back({std::move(name), {}, std::move(run)}); }

void Startup::AddWaiting(std::string name, std::string subsystem) {
  steps_.push_back({std::move(name), std::move(subsystem), {}});
}

bool Startup::Install(std::string_view name, Step run) {
  for (Entry& e : steps_) {
    if (e.name != name) continue;
    e.run = std::move(run);
    e.waitingFor.clear();
    return true;
  }
  return false;
}

bool Startup::Run(const std::function<void(const std::string&)>& before) {
  ran_.clear();
  endedAt_.clear();
  for (const Entry& e : steps_) {
    if (!e.run) continue;
    if (before) before(e.name);
    ran_.push_back(e.name);
    if (e.run() == Outcome::kEnd) {
      endedAt_ = e.name;
      return false;
    }
  }
  return true;
}

std::vector<std::string> Startup::Waiting() const {
  std::vector<std::string> names;
  for (const Entry& e : steps_) {
    if (!e.run) names.push_back(e.name + " (" + e.waitingFor + ")");
  }
  return names;
}

}  // namespace shell
