// libFuzzer target: arbitrary bytes as a memo file. Every block that the
// file could address is read (lengths past the end must be reported, not
// read), then memos are appended. The same bytes are then the memo file of a
// small table whose records point at blocks all over it, and every order of
// the table is walked both ways, reading every memo on the way.
#include <cstdint>
#include <cstdio>

#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/fpt_file.h"
#include "platform/db/fuzz_support.h"

namespace fpt_fuzz {

// m.tdz: CODE C 4, NOTE M, 24 records whose memos point at blocks 0..69,
// with tags on CODE both ways. Made once.
const std::string& Table() {
  static const std::string path = [] {
    const std::string p = fuzz_support::Folder() + "m.tdz";
    if (!db::DbServer::Create(p, {{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}).ok()) ::abort();
    {
      db::DbfFile f;
      if (!f.Open(p).ok()) ::abort();
      for (uint32_t i = 0; i < 24; ++i) {
        std::string rec = f.BlankRecord();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%4u", (i * 7) % 24);
        rec.replace(static_cast<size_t>(f.FieldOffset(0)), 4, buf);
        std::snprintf(buf, sizeof buf, "%10u", (i * 3) % 70);
        rec.replace(static_cast<size_t>(f.FieldOffset(1)), 10, buf);
        uint32_t n = 0;
        if (!f.AppendRecord(rec, &n).ok()) ::abort();
      }
    }
    db::DbServer t;
    if (!t.Open(p, false)) ::abort();
    t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10});
    t.CreateOrder({"DCODE", "CODE", "", true, "", {}, 10});
    return p;
  }();
  return path;
}

}  // namespace fpt_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_support::Folder() + "t.fpt";
  fuzz_support::WriteInput(path, data, size);
  db::FptFile f;
  if (!f.Open(path, false).ok()) return 0;
  const uint64_t blocks = size / f.block_size() + 2;
  std::string bytes;
  for (uint64_t b = 0; b < blocks && b < 5000; ++b) f.Read(static_cast<uint32_t>(b), &bytes);
  f.Read(0xFFFFFFFFu, &bytes);
  uint32_t block = 0;
  if (f.Write("fuzz\r\nmemo", &block).ok()) f.Read(block, &bytes);
  if (f.Write(std::string(300, 'x'), &block).ok()) f.Read(block, &bytes);
  f.Reset();
  const std::string& table = fpt_fuzz::Table();
  fuzz_support::WriteInput(fuzz_support::Folder() + "m.fpt", data, size);
  db::DbServer t;
  if (t.Open(table, true, true)) fuzz_support::WalkEveryOrder(t, 2 * 24 + 16);
  return 0;
}
