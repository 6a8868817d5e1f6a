// libFuzzer target for the compound-index reader: the input is written to a
// temporary file, opened, and every tag is checked, walked both ways, searched
// and changed once; then it is the index of a small table, and every order of
// the table is walked both ways. Any outcome but a crash, a hang or a
// sanitizer report is fine: a walk that does not end by itself is a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/fuzz_support.h"

namespace {

// Every step moves strictly, so a walk meets each entry of the file once at
// most: more steps than the file has bytes is a walk that never ends.
void Walk(const db::CdxFile& f, int tag, uint64_t cap) {
  f.Check(tag);
  std::optional<db::CdxFile::Entry> e;
  db::Status s = f.First(tag, &e);
  for (uint64_t i = 0; s.ok() && e; ++i) {
    if (i > cap) ::abort();
    const db::CdxFile::Entry cur = *e;
    s = f.Next(tag, cur, &e);
  }
  s = f.Last(tag, &e);
  for (uint64_t i = 0; s.ok() && e; ++i) {
    if (i > cap) ::abort();
    const db::CdxFile::Entry cur = *e;
    s = f.Prev(tag, cur, &e);
  }
  std::vector<db::CdxFile::Entry> run;
  f.Scan(tag, db::CdxFile::Entry{"", 0}, cap, &run);
  f.LowerBound(tag, "M", &e);
  f.PrefixUpperBound(tag, "M", &e);
}

// A table whose fields the seed indexes key on (COD C 4, DENUMIRE C 36, and
// a few more), with records in no particular key order. Made once.
const std::string& Table() {
  static const std::string path = [] {
    const std::string p = fuzz_support::Folder() + "t.tdz";
    if (!db::DbServer::Create(p, {{"COD", 'C', 4, 0}, {"DENUMIRE", 'C', 36, 0}, {"TEL", 'C', 16, 0},
                                  {"BLOCAT", 'N', 1, 0}})
             .ok()) {
      ::abort();
    }
    db::DbServer t;
    if (!t.Open(p, false)) ::abort();
    for (int i = 0; i < 40; ++i) {
      t.Append();
      t.FieldPut("COD", std::to_string((i * 37) % 100));
      t.FieldPut("DENUMIRE", std::string(1, static_cast<char>('A' + (i * 7) % 26)) + "ROSSI");
      t.FieldPut("BLOCAT", static_cast<double>(i % 2));
      t.Commit();
    }
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t cap = size + 64;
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
      Walk(*f, t, cap);
      const db::CdxFile::Entry probe{
          std::string(static_cast<size_t>(f->Tags()[static_cast<size_t>(t)].keyLen), 'M'), 7};
      if (f->Insert(t, probe).ok()) f->Erase(t, probe);
      Walk(*f, t, cap + 8);
      f->BeginBatch();
      if (f->Insert(t, probe).ok()) Walk(*f, t, cap + 8);
      f->EndBatch();
    }
  }
  f.reset();
  unlink(path);
  // The same bytes as the structural index of a table: every order walked
  // both ways through the cursor.
  const std::string cdx = fuzz_support::Folder() + "t.cdx";
  const std::string& table = Table();
  fuzz_support::WriteInput(cdx, data, size);
  db::DbServer t;
  if (t.Open(table, true, true)) fuzz_support::WalkEveryOrder(t, cap + 64);
  return 0;
}
