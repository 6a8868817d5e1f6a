// The e-invoice writer and reader against xmllint: 1,000 invoices of 20
// lines written as FatturaPA files and read back, then the same files
// validated by xmllint against the schema in one run. Prints both times and
// their ratio (ours / xmllint's), the best of three runs each: the program
// must never be the slow step.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "einvoice/fattxml.h"
#include "einvoice/impoxml.h"
#include "platform/rt/number.h"

namespace {

constexpr int kInvoices = 1000;
constexpr int kLines = 20;
constexpr int kRepeats = 3;

einvoice::Invoice MakeInvoice(int n) {
  einvoice::Invoice inv;
  inv.data.progressive = std::to_string(n + 1);
  inv.data.recipientCode = "ABC1234";
  inv.data.kind = 3;
  inv.data.docType = "TD01";
  inv.seller = {"Rossi & Figli S.r.l.", "IT01234567890", "01234567890", "RF01", "Via Roma 1", "20100", "Milano",
                "MI", "021234567", "info@rossi.it", {}};
  inv.header.ragSoc = "Cliente numero " + std::to_string(n) + " città";
  inv.header.indirizzo = "Piazza Duomo 2";
  inv.header.cap = "10121";
  inv.header.citta = "Torino";
  inv.header.prov = "TO";
  inv.header.pivan = "IT";
  inv.header.piva = "09876543217";
  inv.header.dataDoc = rt::Date::FromYmd(2024, 1 + n % 12, 1 + n % 28);
  inv.header.numDoc = std::to_string(n + 1) + "/2024";
  inv.header.spay = "I";
  double taxable = 0;
  for (int l = 1; l <= kLines; ++l) {
    einvoice::InvoiceLine line;
    line.descrc = "Articolo di prova numero " + std::to_string(l) + " - descrizione più lunga";
    line.qtaPa = l % 7 + 1;
    line.prezzPa = 10.125 + l;
    line.ivaPa = 22;
    line.nri = l;
    taxable += rt::Round(line.qtaPa * line.prezzPa, 2);
    inv.lines.push_back(line);
  }
  taxable = rt::Round(taxable, 2);
  const double tax = rt::Round(taxable * 0.22, 2);
  inv.vat = {{"Aliquota 22", 22, taxable, tax, ""}};
  inv.header.importo = inv.header.importoS = taxable;
  inv.header.ivaS = tax;
  return inv;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("einvoice_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";

  std::vector<einvoice::Invoice> invoices;
  for (int n = 0; n < kInvoices; ++n) invoices.push_back(MakeInvoice(n));

  // The XML alone, without the files.
  auto buildStart = std::chrono::steady_clock::now();
  std::size_t bytes = 0;
  for (const einvoice::Invoice& inv : invoices) bytes += einvoice::BuildInvoiceXml(inv).xml.size();
  const double building = Seconds(buildStart);

  // The best of a few runs on each side: the machine is shared.
  double ours = 1e9, writing = 0, lint = 1e9;
  std::string names;
  int rc = 0;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> files;
    for (const einvoice::Invoice& inv : invoices) {
      std::string error;
      const std::string name = einvoice::WriteInvoiceFile(inv, folder, &error);
      if (name.empty()) {
        std::fprintf(stderr, "invoice not written: %s\n", error.c_str());
        return 1;
      }
      files.push_back(folder + name);
    }
    const double written = Seconds(start);
    std::size_t lines = 0;
    for (const std::string& file : files) lines += einvoice::IMPOXML(file, true, "PZ").lines.size();
    const double total = Seconds(start);
    if (lines != static_cast<std::size_t>(kInvoices * kLines)) {
      std::fprintf(stderr, "read back %zu lines instead of %d\n", lines, kInvoices * kLines);
      return 1;
    }
    if (total < ours) ours = total, writing = written;
    if (names.empty())
      for (const std::string& file : files) names += " '" + file + "'";

    const auto lintStart = std::chrono::steady_clock::now();
    const std::string cmd = "xmllint --noout --schema '" ZUBO_FIXTURES_DIR "/fatturapa/fatturapa-1.2.1.xsd'" + names +
                            " > /dev/null 2>&1";
    rc |= std::system(cmd.c_str());
    lint = std::min(lint, Seconds(lintStart));
  }
  fs::remove_all(dir);
  std::printf("%d invoices x %d lines\n", kInvoices, kLines);
  std::printf("write + read back: %.3f s (writing %.3f s, reading %.3f s)\n", ours, writing, ours - writing);
  std::printf("of which building the XML in memory: %.3f s (%zu bytes)\n", building, bytes);
  std::printf("xmllint schema validation: %.3f s (%s)\n", lint, rc == 0 ? "all valid" : "INVALID FILES");
  std::printf("ratio ours / xmllint: %.3f\n", ours / lint);
  return rc == 0 && ours <= lint ? 0 : 1;
}
