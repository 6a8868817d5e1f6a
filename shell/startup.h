// Startup: the program's start-up as an ordered list of named steps.
//
// A step either runs a function or waits for the subsystem that will
// provide it: such a step keeps its place in the order and is skipped,
// reporting nothing, until that subsystem installs its function. A step
// that ends the start stops the list; the steps after it do not run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Startup {
 public:
  enum class Outcome { kGoOn, kEnd };
  using Step = std::function<Outcome()>;

  struct Entry {
    std::string name;
    std::string waitingFor;  // the subsystem that provides the step; "" once it runs
    Step run;
  };

  // A step that runs.
  void Add(std::string name, Step run);
  // A step whose subsystem is not built yet.
  void AddWaiting(std::string name, std::string subsystem);
  // Gives a listed step its function; false when no step has that name.
  bool Install(std::string_view name, Step run);

  // Runs the steps in order; `before` is told each step's name before it
  // runs. True when no step ended the start.
  bool Run(const std::function<void(const std::string&)>& before = {});

  const std::vector<Entry>& Steps() const { return steps_; }
  // The names of the steps still waiting, with their subsystems.
  std::vector<std::string> Waiting() const;
  // The names of the steps that ran in the last Run, in order.
  const std::vector<std::string>& Ran() const { return ran_; }
  // The step that ended the last Run; "" when none did.
  const std::string& EndedAt() const { return endedAt_; }

 private:
  std::vector<Entry> steps_;
  std::vector<std::string> ran_;
  std::string endedAt_;
};

// The steps that later subsystems provide, by name, for the program's
// start-up: the program wiring registers them before the start-up is
// built, and BuildStartup installs each in its waiting place.
void RegisterStartupStep(std::string name, Startup::Step run);
// Installs every registered step that `startup` lists.
void InstallRegisteredSteps(Startup& startup);
// The names of the registered steps, in name order.
std::vector<std::string> RegisteredStepNames();
// Forgets the registered steps (tests).
void ClearRegisteredSteps();

}  // namespace shell
