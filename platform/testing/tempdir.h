// Test helpers: a temporary folder removed at scope exit, and the paths of
// the shared fixtures.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, with a trailing "/".
  const std::string& path() const { return path_; }
  // path() + name.
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// The test program's current folder for its whole run: a temporary folder
// of its own, so that a file a test writes by a relative name never lands
// where the program was started (the source tree under CTest, or wherever a
// developer runs it). Gone again, with the old current folder back, at
// scope exit. A death test's child stays in its parent's.
class ScratchCurrentFolder {
 public:
  ScratchCurrentFolder(int argc, char** argv);
  ~ScratchCurrentFolder();
  ScratchCurrentFolder(const ScratchCurrentFolder&) = delete;
  ScratchCurrentFolder& operator=(const ScratchCurrentFolder&) = delete;

  // True when the tests left nothing in it; else names what they left on
  // stderr and gives false, which fails the run.
  bool LeftEmpty() const;

 private:
  std::string started_;
  std::string path_;
};

// The folder of the shared test fixtures, with a trailing "/".
std::string FixturesDir();

// The project's source folder, with a trailing "/".
std::string SourceDir();

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
