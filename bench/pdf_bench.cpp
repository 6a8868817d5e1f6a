// The PDF writer against libharu: the same 100-page document (a table of
// text cells with rule lines and a JPEG logo on every page), drawn and
// written by each, uncompressed. Prints both times, both file sizes and
// their ratios.
#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "pdf/mdpdf.h"

namespace {

constexpr int kPages = 100;
constexpr int kRows = 45;
constexpr int kRepeats = 5;
const char* const kColumns[] = {"Codice", "Descrizione", "Quantità", "Prezzo €", "Importo €"};
constexpr double kWidthsMm[] = {25, 75, 25, 30, 35};

std::string ExeFolder() {
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  const std::string path(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

std::string CellText(int page, int row, int column) {
  switch (column) {
    case 0: return "ART" + std::to_string(page * 1000 + row);
    case 1: return "Articolo di prova numero " + std::to_string(row) + " città";
    case 2: return std::to_string(row % 7 + 1) + ",00";
    case 3: return std::to_string(10 + row) + ",50";
    default: return std::to_string((row % 7 + 1) * (10 + row)) + ",50";
  }
}

// A baseline colour JPEG of 96 x 48 pixels whose blocks are all mid-grey.
std::string MakeLogo() {
  const int width = 96, height = 48, components = 3;
  std::string j("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
  j += std::string(64, '\x01');
  j += std::string("\xFF\xC0\x00", 3);
  j += static_cast<char>(8 + 3 * components);
  j += '\x08';
  j += static_cast<char>(height >> 8);
  j += static_cast<char>(height & 0xFF);
  j += static_cast<char>(width >> 8);
  j += static_cast<char>(width & 0xFF);
  j += static_cast<char>(components);
  for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x11', '\x00'};
  const std::string oneCode = std::string("\x01", 1) + std::string(16, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
  j += std::string("\xFF\xDA\x00", 3);
  j += static_cast<char>(6 + 2 * components);
  j += static_cast<char>(components);
  for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x00'};
  j += std::string("\x00\x3F\x00", 3);
  const int bits = (width / 8) * (height / 8) * components * 2;  // two zero bits per block
  j += std::string(static_cast<size_t>(bits / 8), '\0');
  if (bits % 8 != 0) j += static_cast<char>(0xFF >> (bits % 8));
  j += std::string("\xFF\xD9", 2);
  return j;
}

void DrawWithMdpdf(const std::string& logo, const std::string& file) {
  pdf::MDPDF w(std::nullopt, std::nullopt, ExeFolder());
  const bool ok = w.Draw([&] {
    w.Open();
    w.SetFont("helvetica", "", 8);
    for (int page = 0; page < kPages; ++page) {
      w.AddPage();
      w.Image(logo, 10, 8, 30);
      w.SetXY(10, 30);
      w.SetFillColor(220);
      for (int c = 0; c < 5; ++c) w.Cell(kWidthsMm[c], 5, kColumns[c], 1, 0, "C", 1);
      w.Ln();
      for (int row = 0; row < kRows; ++row) {
        for (int c = 0; c < 5; ++c) w.Cell(kWidthsMm[c], 5, CellText(page, row, c), 1, 0, c >= 2 ? "R" : "L");
        w.Ln();
      }
      w.Line(10, 270, 200, 270);
      w.Line(10, 272, 200, 272);
    }
    w.Output(file);
  });
  if (!ok) std::fprintf(stderr, "MDPDF failed: %s\n", w.LastError().c_str());
}

void ErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu error %04X %u\n", static_cast<unsigned>(error), static_cast<unsigned>(detail));
}

// libharu's text is in the font's encoding, like the writer's.
std::string Cp1252(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC3 && i + 1 < utf8.size()) {
      out += static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40);
    } else if (c == 0xE2 && i + 2 < utf8.size()) {  // the euro sign
      out += '\x80';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void DrawWithLibharu(const std::string& logo, const std::string& file) {
  HPDF_Doc doc = HPDF_New(ErrorHandler, nullptr);
  HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
  HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
  HPDF_Image image = HPDF_LoadJpegImageFromFile(doc, logo.c_str());
  const double k = 72 / 25.4;
  for (int page = 0; page < kPages; ++page) {
    HPDF_Page p = HPDF_AddPage(doc);
    HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    const double height = HPDF_Page_GetHeight(p);
    HPDF_Page_SetLineWidth(p, 0.567);
    HPDF_Page_DrawImage(p, image, 10 * k, height - 23 * k, 30 * k, 15 * k);
    HPDF_Page_SetFontAndSize(p, font, 8);
    auto cell = [&](double x, double y, double w, const std::string& text, bool fill, int align) {
      HPDF_Page_SetGrayFill(p, 220 / 255.0);
      HPDF_Page_Rectangle(p, x * k, height - (y + 5) * k, w * k, 5 * k);
      if (fill) {
        HPDF_Page_FillStroke(p);
      } else {
        HPDF_Page_Stroke(p);
      }
      HPDF_Page_SetGrayFill(p, 0);
      const std::string bytes = Cp1252(text);
      const double tw = HPDF_Page_TextWidth(p, bytes.c_str()) / k;
      const double dx = align == 1 ? (w - tw) / 2 : align == 2 ? w - 1 - tw : 1;
      HPDF_Page_BeginText(p);
      HPDF_Page_TextOut(p, (x + dx) * k, height - (y + 2.5 + 0.3 * 8 / k) * k, bytes.c_str());
      HPDF_Page_EndText(p);
    };
    double y = 30;
    double x = 10;
    for (int c = 0; c < 5; ++c) {
      cell(x, y, kWidthsMm[c], kColumns[c], true, 1);
      x += kWidthsMm[c];
    }
    for (int row = 0; row < kRows; ++row) {
      y += 5;
      x = 10;
      for (int c = 0; c < 5; ++c) {
        cell(x, y, kWidthsMm[c], CellText(page, row, c), false, c >= 2 ? 2 : 0);
        x += kWidthsMm[c];
      }
    }
    for (const double ly : {270.0, 272.0}) {
      HPDF_Page_MoveTo(p, 10 * k, height - ly * k);
      HPDF_Page_LineTo(p, 200 * k, height - ly * k);
      HPDF_Page_Stroke(p);
    }
  }
  HPDF_SaveToFile(doc, file.c_str());
  HPDF_Free(doc);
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

long FileSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

}  // namespace

int main() {
  char folder[] = "/tmp/pdf_bench_XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string dir = std::string(folder) + "/";
  const std::string logo = dir + "logo.jpg";
  std::ofstream(logo, std::ios::binary) << MakeLogo();

  const std::string ours = dir + "mdpdf.pdf";
  const std::string theirs = dir + "libharu.pdf";
  const double ourTime = BestSeconds([&] { DrawWithMdpdf(logo, ours); });
  const double theirTime = BestSeconds([&] { DrawWithLibharu(logo, theirs); });
  const long ourSize = FileSize(ours);
  const long theirSize = FileSize(theirs);

  std::printf("%d pages, best of %d runs\n", kPages, kRepeats);
  std::printf("MDPDF    %9.2f ms %10ld bytes\n", ourTime * 1000, ourSize);
  std::printf("libharu  %9.2f ms %10ld bytes\n", theirTime * 1000, theirSize);
  std::printf("ratio MDPDF/libharu: time %.3f, size %.3f\n", ourTime / theirTime,
              static_cast<double>(ourSize) / static_cast<double>(theirSize));
  for (const std::string& f : {ours, theirs, logo}) std::remove(f.c_str());
  ::rmdir(folder);
  return 0;
}
