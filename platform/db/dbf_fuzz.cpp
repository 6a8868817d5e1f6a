// libFuzzer target: arbitrary bytes as a data file. Opening must report
// damage with a status, and every record, field and memo pointer of a file
// that opens must be read without reading past the end; the write paths
// (append, delete flag, pack) must keep within the file too. Tags on its
// first field are built, and every order is walked both ways.
#include <cstdint>
#include <cstdio>

#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/fpt_file.h"
#include "platform/db/fuzz_support.h"

namespace dbf_fuzz {

// A small valid memo file beside the fuzzed table, so that memo fields are
// followed (their pointers are fuzzed, the memo file is not).
void MakeMemo(const std::string& path) {
  ::unlink(path.c_str());
  if (!db::FptFile::Create(path).ok()) ::abort();
  db::FptFile f;
  if (!f.Open(path, false).ok()) ::abort();
  uint32_t block = 0;
  f.Write("first memo\r\n", &block);
  f.Write(std::string(200, 'm'), &block);
}

}  // namespace dbf_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_support::Folder() + "t.dbf";
  dbf_fuzz::MakeMemo(fuzz_support::Folder() + "t.fpt");
  fuzz_support::WriteInput(path, data, size);
  {
    db::DbfFile t;
    if (!t.Open(path, {false, true}).ok()) return 0;
    const uint32_t n = t.RecordCount();
    std::string rec;
    for (uint32_t r = 1; r <= n + 1; ++r) {
      if (!t.ReadRecord(r, &rec).ok()) continue;
      for (int i = 0; i < t.FieldCount(); ++i) {
        db::Value v;
        t.GetValue(rec, i, &v);
      }
    }
  }
  db::DbfFile w;
  if (!w.Open(path, {true, false}).ok()) return 0;
  uint32_t added = 0;
  if (w.AppendRecord(w.BlankRecord(), &added).ok()) w.SetDeleted(1, true);
  std::vector<uint32_t> map;
  db::PackRecords(w, false, &map);
  w.Close();
  std::remove((fuzz_support::Folder() + "t.cdx").c_str());
  db::DbServer t;
  if (!t.Open(path, false)) return 0;
  const std::string first = t.Fields()[0].name;
  t.CreateOrder({"UP", first, "", false, "", {}, 10});
  t.CreateOrder({"DOWN", first, "!Deleted()", true, "", {}, 10});
  fuzz_support::WalkEveryOrder(t, 2 * static_cast<uint64_t>(t.LastRec()) + 16);
  return 0;
}
