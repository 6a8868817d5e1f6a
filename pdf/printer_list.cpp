#include "pdf/printer_list.h"

#include <algorithm>
#include <fstream>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "pdf/output_file.h"
#include "pdf/printer_address.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace pdf {

bool IsNetworkPrinter(const PrinterEntry& entry) {
  if (std::count(entry.address.begin(), entry.address.end(), '.') == 3 &&
      entry.address.find("://") == std::string::npos) {
    return true;
  }
  // The dialog also registers a printer by host name; a queue never has a port.
  return !rt::AllTrim(entry.port).empty() && IsHostName(entry.address);
}

PrinterList ReadLprFile(const std::string& path) {
  PrinterList list;
  std::ifstream in(path, std::ios::binary);
  if (!in) return list;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      const size_t sep = line.find(';', start);
      fields.push_back(rt::Cp1252ToUtf8(line.substr(start, sep == std::string::npos ? sep : sep - start)));
      if (sep == std::string::npos) break;
      start = sep + 1;
    }
    fields.resize(5);
    list.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return list;
}

PrinterList ToEntries(const std::vector<print::SystemPrinter>& printers) {
  PrinterList list;
  for (const print::SystemPrinter& p : printers) list.push_back({p.name, p.device, "", "", ""});
  return list;
}

PrinterList GETWINPRINTERS() { return ToEntries(print::ListSystemPrinters()); }

PrinterList MergePrinterList(PrinterList list, const PrinterList& system) {
  for (const PrinterEntry& queue : system) {
    const bool registered = std::any_of(list.begin(), list.end(),
                                        [&](const PrinterEntry& e) { return e.name == queue.name; });
    if (!registered) list.push_back(queue);
  }
  // Italian collation, as a user reads the list: "Èpson" beside "Epson",
  // never after "Zebra" as an order of bytes would put it.
  QCollator collator(QLocale(QLocale::Italian, QLocale::Italy));
  std::stable_sort(list.begin(), list.end(), [&collator](const PrinterEntry& a, const PrinterEntry& b) {
    const int order = collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name));
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return list;
}

PrinterList GETPRINTERLIST(const std::string& programFolder) {
  return MergePrinterList(ReadLprFile(programFolder + "lpr.ini"), GETWINPRINTERS());
}

std::string GETDEFPRINTER(const PrinterList& list, const std::optional<std::string>& systemDefault) {
  for (const PrinterEntry& e : list) {
    if (!e.flag.empty() && e.flag[0] == 'X') return e.name;
  }
  return systemDefault.value_or("");
}

std::vector<std::string> VIEWLPR(const PrinterList& list) {
  std::vector<std::string> names;
  for (const PrinterEntry& e : list) names.push_back(e.name);
  return names;
}

bool NEWLPR(const std::string& programFolder, const PrinterList& list) {
  std::string text;
  for (const PrinterEntry& e : list) {
    text += rt::Utf8ToCp1252(rt::RTrim(e.name) + ";" + rt::RTrim(e.address) + ";" + rt::RTrim(e.port) + ";" +
                             rt::RTrim(e.preamble) + ";" + e.flag) +
            "\r\n";
  }
  if (WriteFileAtomically(programFolder + "lpr.ini", {text}) == WriteResult::kOk) return true;
  rt::Messages().Show(rt::MessageKind::Error, "ATTENZIONE", "Impossibile memorizzare le modifiche !");
  return false;
}

const PrinterEntry* FindPrinter(const PrinterList& list, std::string_view name) {
  if (name.empty()) return nullptr;
  for (const PrinterEntry& e : list) {
    if (e.name == name) return &e;
  }
  for (const PrinterEntry& e : list) {
    if (e.name.size() >= name.size() && std::string_view(e.name).substr(0, name.size()) == name) return &e;
  }
  return nullptr;
}

}  // namespace pdf
