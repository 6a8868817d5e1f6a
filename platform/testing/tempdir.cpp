#include "platform/testing/tempdir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zubo-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScratchCurrentFolder::ScratchCurrentFolder(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return;
  }
  std::error_code ec;
  started_ = std::filesystem::current_path(ec).string();
  std::string tmpl = (std::filesystem::temp_directory_path() / "zubo-cwd-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  std::filesystem::current_path(path_);
}

ScratchCurrentFolder::~ScratchCurrentFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  if (!started_.empty()) std::filesystem::current_path(started_, ec);
  std::filesystem::remove_all(path_, ec);
}

bool ScratchCurrentFolder::LeftEmpty() const {
  if (path_.empty()) return true;
  std::vector<std::string> left;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    left.push_back(std::filesystem::relative(e.path(), path_, ec).string());
  if (left.empty()) return true;
  std::sort(left.begin(), left.end());
  std::fprintf(stderr, "The tests left files in the current folder (a test writes only in a temporary folder of its own):\n");
  for (const std::string& name : left) std::fprintf(stderr, "  %s\n", name.c_str());
  return false;
}

static std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

std::string FixturesDir() {
  if (const char* env = std::getenv("ZUBO_FIXTURES")) return WithSlash(env);
  return WithSlash(ZUBO_FIXTURES_DEFAULT);
}

std::string SourceDir() {
  if (const char* env = std::getenv("ZUBO_SOURCE_DIR")) return WithSlash(env);
  return WithSlash(ZUBO_SOURCE_DIR_DEFAULT);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace testing_support
