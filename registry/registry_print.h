// The print command of the registry window (ANAGRAFICA:STAMPA) without its
// dialog: the choice made in STAMPAANA runs one of the three registry
// reports over the window's own registry table and hands the file to
// PROPFILE, to print it or to open it for viewing.
//
// Contract:
// - Nothing happens unless the choice was confirmed.
// - The window's table is put back on the order, scope, filter and record it
//   had, and its observers are told once at the end (the browser is not
//   moved record by record while the report runs).
// - The auxiliary tables (yearly totals, discount rules) are opened shared
//   and read-only for the command and closed at its end.
// - A file is printed or opened only when this run's drawing wrote it; a
//   failed drawing has been reported by the writer and leaves no older file.
#ifndef ZUBO_REGISTRY_REGISTRY_PRINT_H_
#define ZUBO_REGISTRY_REGISTRY_PRINT_H_

#include <string>
#include <string_view>

#include "pdf/printer_list.h"
#include "pdf/propfile.h"
#include "registry/anagrafi.h"
#include "registry/registry_report.h"

namespace registry {

// What the print dialog hands back (its fields of the same names).
struct PrintChoice {
  bool LCONFERMATO = false;
  std::string CTIPOSTAMPA = "A";  // "A" registry list, "T" phone list, "E" economic conditions
  std::string CCATEGORIA;         // "Clienti", "Fornitori", "Altri", "Sedi"; empty: every subject
  bool LPERFATTURATO = false;     // "E" only: by invoiced total
  std::string CSTAMPANTE;         // printer name; empty: the default printer
  bool LSUSTAMPANTE = true;       // true prints, false opens the file
};

// The run's settings the command reads.
struct PrintSettings {
  bool discountTables = false;  // [MagG] Sconti "S"
  int copies = 1;               // [Moduli] CopieC
  pdf::PrinterList printers;
  std::string defaultPrinter;
  static PrintSettings FromRun();
};

// The title suffix of a report for a kind of subject ("" for every subject).
std::string TitleSuffix(std::string_view reportKind, std::string_view category);

// The report's file in the program folder: "PrAna.pdf", "PrTel.pdf" or "PrEco.pdf".
std::string ReportFile(const ReportEnv& env, std::string_view reportKind);

// Runs the chosen report over `table` and prints or opens its file. True
// when the file was written and handed over successfully.
bool RegistryPrint(ANAGRAFI& table, const PrintChoice& choice, const ReportEnv& env, const PrintSettings& settings,
                   pdf::PrintQueue& queue = pdf::SystemPrintQueue());

}  // namespace registry

#endif  // ZUBO_REGISTRY_REGISTRY_PRINT_H_
