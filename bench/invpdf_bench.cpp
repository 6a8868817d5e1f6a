// The invoice library against the PDF writer it draws with: a 200-row
// invoice drawn through the library's entry point, per page, next to the
// writer's own 100-page table document, per page. The invoice layer should
// cost at most as much again as the writer (a ratio of 2 or less).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "invpdf/invpdf_test_support.h"
#include "pdf/mdpdf.h"

namespace {

constexpr int kWriterPages = 100;
constexpr int kRows = 45;
constexpr int kInvoiceRows = 200;
constexpr int kRepeats = 5;
constexpr double kWidthsMm[] = {25, 75, 25, 30, 35};

void DrawWithWriter(const std::string& fonts, const std::string& file) {
  pdf::MDPDF w(std::nullopt, std::nullopt, fonts);
  w.Draw([&] {
    w.Open();
    w.SetFont("helvetica", "", 8);
    for (int page = 0; page < kWriterPages; ++page) {
      w.AddPage();
      w.SetXY(10, 30);
      for (int c = 0; c < 5; ++c) w.Cell(kWidthsMm[c], 5, "Colonna", 1, 0, "C");
      w.Ln();
      for (int row = 0; row < kRows; ++row) {
        for (int c = 0; c < 5; ++c) w.Cell(kWidthsMm[c], 5, "ART" + std::to_string(page * 1000 + row + c), 1, 0);
        w.Ln();
      }
      w.Line(10, 270, 200, 270);
    }
    w.Output(file);
  });
}

template <class F>
double BestSeconds(F&& run) {
  double best = 1e9;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

int Pages(const std::string& file) {
  const std::string info = invpdf_test::Run("pdfinfo '" + file + "' 2>/dev/null | grep Pages:");
  return info.empty() ? 0 : std::atoi(info.c_str() + info.find(':') + 1);
}

}  // namespace

int main() {
  const std::string fonts = invpdf_test::ExeFolder();
  void* library = ::dlopen((fonts + "libinvpdf.so").c_str(), RTLD_NOW);
  auto stPdf = library != nullptr ? reinterpret_cast<int (*)(const InvPdfCall*, char*, int)>(::dlsym(library, "StPdf"))
                                  : nullptr;
  if (stPdf == nullptr) {
    std::fprintf(stderr, "libinvpdf.so not found beside the benchmark\n");
    return 1;
  }
  char folder[] = "/tmp/invpdf_bench_XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string dir = std::string(folder) + "/";
  const std::string writerFile = dir + "writer.pdf";
  const std::string invoiceFile = dir + "invoice.pdf";

  invpdf_test::TestDoc doc = invpdf_test::TestDoc::Invoice("IT", kInvoiceRows);
  doc.folder = fonts;
  doc.pictures = dir;
  const InvPdfCall call = doc.Call(invoiceFile);
  char message[256];
  const double writerTime = BestSeconds([&] { DrawWithWriter(fonts, writerFile); });
  const double invoiceTime = BestSeconds([&] { stPdf(&call, message, sizeof message); });
  const int invoicePages = Pages(invoiceFile);
  const int writerPages = Pages(writerFile);
  if (invoicePages <= 0 || writerPages <= 0) {
    std::fprintf(stderr, "a document was not written: %s\n", message);
    return 1;
  }
  const double writerPerPage = writerTime / writerPages;
  const double invoicePerPage = invoiceTime / invoicePages;
  std::printf("best of %d runs\n", kRepeats);
  std::printf("writer   %3d pages %9.2f ms  %7.3f ms/page\n", writerPages, writerTime * 1000, writerPerPage * 1000);
  std::printf("invoice  %3d pages %9.2f ms  %7.3f ms/page (%d rows)\n", invoicePages, invoiceTime * 1000,
              invoicePerPage * 1000, kInvoiceRows);
  std::printf("ratio invoice/writer per page: %.3f (at most 2)\n", invoicePerPage / writerPerPage);
  std::remove(writerFile.c_str());
  std::remove(invoiceFile.c_str());
  ::rmdir(folder);
  return 0;
}
