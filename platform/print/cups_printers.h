// The system's print queues through CUPS: listing them, reading the desktop's
// default queue, and sending a file to a named queue.
//
// The scheduler is the one CUPS is configured for (CUPS_SERVER and the
// client configuration are honoured). Nothing here ever changes the
// desktop's default printer: a job always names its queue.
#ifndef ZUBO_PLATFORM_PRINT_CUPS_PRINTERS_H_
#define ZUBO_PLATFORM_PRINT_CUPS_PRINTERS_H_

#include <optional>
#include <string>
#include <vector>

namespace print {

struct SystemPrinter {
  std::string name;    // the queue name
  std::string device;  // where the queue prints (its device URI), may be empty
};

// The queues the scheduler knows, in its order; empty when it cannot be
// reached or has none.
std::vector<SystemPrinter> ListSystemPrinters();

// The desktop's default queue, when there is one.
std::optional<std::string> SystemDefaultPrinter();

// Sends a file to the named queue (an empty name: the desktop's default
// queue) as one job of `copies` copies. False with a message in *error when
// the scheduler refused the job.
bool PrintFile(const std::string& queue, const std::string& path, int copies, const std::string& title,
               std::string* error);

}  // namespace print

#endif  // ZUBO_PLATFORM_PRINT_CUPS_PRINTERS_H_
