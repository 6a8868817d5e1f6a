// Helpers shared by the writer's tests: the install folder with the width
// tables, a writer that shows its buffer, and the PDF tools used as peers.
#ifndef ZUBO_PDF_TEST_SUPPORT_H_
#define ZUBO_PDF_TEST_SUPPORT_H_

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "pdf/mdpdf.h"

namespace pdf_test {

// The folder of the running executable, where the build puts the ".ftb"
// tables, with a trailing "/".
inline std::string InstallFolder() {
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string path(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

// A writer whose output so far can be read.
class TestWriter : public pdf::MDPDF {
 public:
  using MDPDF::MDPDF;
  explicit TestWriter(std::optional<std::string> orientation = std::nullopt,
                      std::optional<std::string> unit = std::nullopt)
      : MDPDF(std::move(orientation), std::move(unit), InstallFolder()) {}
  std::string Bytes() const { return Buffer(); }
  using MDPDF::_bufout;
  using MDPDF::_escape;
  using MDPDF::_newobj;
  using MDPDF::_out;
};

// Runs a shell command; its standard output, and *status its exit status.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int rc = ::pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

// "qpdf --check" passes on the file.
inline bool QpdfChecks(const std::string& file) {
  int status = -1;
  Run("qpdf --check '" + file + "' >/dev/null 2>&1", &status);
  return status == 0;
}

// The text pdftotext reads from the file (UTF-8), layout kept.
inline std::string PdfText(const std::string& file) {
  return Run("pdftotext -layout -enc UTF-8 '" + file + "' - 2>/dev/null");
}

}  // namespace pdf_test

#endif  // ZUBO_PDF_TEST_SUPPORT_H_
