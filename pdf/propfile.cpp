#include "pdf/propfile.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/print/cups_printers.h"
#include "platform/print/raw_connection.h"
#include "platform/rt/number.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

class CupsQueue final : public PrintQueue {
 public:
  bool PrintFile(const std::string& queue, const std::string& path, int copies) override {
    std::string error;
    const std::string title = path.substr(path.rfind('/') + 1);
    return print::PrintFile(queue, path, copies, title, &error);
  }
};

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int PortNumber(const std::string& text) {
  const double value = rt::Val(text);
  return value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
}

bool PrintOverNetwork(const PrinterEntry& entry, const std::vector<std::string>& files, int copies) {
  print::RawConnection connection(kNetworkPrinterTimeoutMs);
  if (!connection.Connect(entry.address, PortNumber(entry.port))) {
    rt::Messages().Show(rt::MessageKind::Warning, entry.name, "Stampante non connessa o spenta !");
    return false;
  }
  if (!rt::AllTrim(entry.preamble).empty()) connection.SendLine(entry.preamble);
  bool ok = true;
  for (const std::string& file : files) {
    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
      ok = false;
      continue;
    }
    for (int copy = 0; copy < copies; ++copy) {
      if (!connection.Send(*bytes)) {
        rt::Messages().Show(rt::MessageKind::Warning, entry.name, "Errore di stampa !");
        ok = false;
        break;
      }
    }
  }
  connection.Close();
  return ok;
}

}  // namespace

PrintQueue& SystemPrintQueue() {
  static CupsQueue queue;
  return queue;
}

bool PROPFILE(const std::vector<std::string>& filesArg, std::string_view printer, int copies, bool print,
              const PrinterList& printers, std::string_view defaultPrinter, PrintQueue& queue) {
  std::vector<std::string> files;
  for (const std::string& f : filesArg) files.push_back(rt::AllTrim(f));
  if (!print) {
    if (files.empty()) return false;
    if (rt::Messages().OpenInViewer(files.front())) return true;
    rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE !",
                        "Impossibile aprire il file " + files.front() +
                            "\rNon è installato un programma per visualizzarlo.");
    return false;
  }
  if (printers.empty()) {
    rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE !",
                        "Impossibile stampare. Non esistono stampanti installate !");
    return false;
  }
  const std::string_view wanted = printer.empty() ? defaultPrinter : printer;
  const PrinterEntry* entry = FindPrinter(printers, wanted);
  if (entry != nullptr && IsNetworkPrinter(*entry)) return PrintOverNetwork(*entry, files, copies);
  const std::string queueName = entry != nullptr ? entry->name : std::string(wanted);
  if (copies <= 0) return true;
  bool ok = true;
  for (const std::string& file : files) {
    if (!queue.PrintFile(queueName, file, copies)) {
      rt::Messages().Show(rt::MessageKind::Warning, queueName, "Errore di stampa !");
      ok = false;
    }
  }
  return ok;
}

bool RunReport(MDPDF& report, const std::string& file, const std::function<void()>& drawing) {
  ::unlink(file.c_str());
  const bool drawn = report.Draw(drawing);
  report.Destroy();
  return drawn && ::access(file.c_str(), F_OK) == 0;
}

}  // namespace pdf
