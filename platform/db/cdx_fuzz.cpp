// libFuzzer target for the compound-index reader: the input is written to a
// temporary file, opened, and every tag is checked, walked both ways, searched
// and changed once. Any outcome but a crash, a hang or a sanitizer report is fine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"

namespace {

constexpr int kMaxSteps = 2000;

void Walk(const db::CdxFile& f, int tag) {
  f.Check(tag);
  std::optional<db::CdxFile::Entry> e;
  db::Status s = f.First(tag, &e);
  for (int i = 0; s.ok() && e && i < kMaxSteps; ++i) {
    const db::CdxFile::Entry cur = *e;
    s = f.Next(tag, cur, &e);
  }
  s = f.Last(tag, &e);
  for (int i = 0; s.ok() && e && i < kMaxSteps; ++i) {
    const db::CdxFile::Entry cur = *e;
    s = f.Prev(tag, cur, &e);
  }
  std::vector<db::CdxFile::Entry> run;
  f.Scan(tag, db::CdxFile::Entry{"", 0}, kMaxSteps, &run);
  f.LowerBound(tag, "M", &e);
  f.PrefixUpperBound(tag, "M", &e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/cdx-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  close(fd);
  std::unique_ptr<db::CdxFile> f;
  if (db::CdxFile::Open(path, false, &f).ok()) {
    for (int t = 0; t < static_cast<int>(f->Tags().size()) && t < 64; ++t) {
      Walk(*f, t);
      const db::CdxFile::Entry probe{
          std::string(static_cast<size_t>(f->Tags()[static_cast<size_t>(t)].keyLen), 'M'), 7};
      if (f->Insert(t, probe).ok()) f->Erase(t, probe);
      Walk(*f, t);
      f->BeginBatch();
      if (f->Insert(t, probe).ok()) Walk(*f, t);
      f->EndBatch();
    }
  }
  f.reset();
  unlink(path);
  return 0;
}
