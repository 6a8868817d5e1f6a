// libFuzzer target: arbitrary bytes as a memo file. Every block that the
// file could address is read (lengths past the end must be reported, not
// read), then memos are appended.
#include <cstdint>

#include "platform/db/fpt_file.h"
#include "platform/db/fuzz_support.h"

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
  return 0;
}
