#include "platform/db/fpt_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/db/read_map.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace fpt_file_test {

using db::FptFile;
using testing_support::TempDir;

uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

TEST(FptFile, CreatesAnEmptyFileAndNeverOverwrites) {
  TempDir dir;
  const std::string path = dir.file("a.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  const std::string bytes = testing_support::ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 512u);
  EXPECT_EQ(Be32(bytes, 0), 8u);  // first free block after the 512-byte header
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 64);
  EXPECT_TRUE(FptFile::Create(path).IsAlreadyExists());
}

TEST(FptFile, EveryTextGoesToNewBlocksAtTheEnd) {
  TempDir dir;
  const std::string path = dir.file("a.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  FptFile f;
  ASSERT_TRUE(f.Open(path, false).ok());
  uint32_t b1 = 0;
  ASSERT_TRUE(f.Write("hello\r\nworld", &b1).ok());
  EXPECT_EQ(b1, 8u);
  uint32_t b2 = 0;
  ASSERT_TRUE(f.Write(std::string(100, 'x'), &b2).ok());
  EXPECT_EQ(b2, 9u);  // 8 + 12 bytes fit one 64-byte block
  uint32_t next = 0;
  ASSERT_TRUE(f.NextFreeBlock(&next).ok());
  EXPECT_EQ(next, 11u);  // 8 + 100 bytes take two blocks

  // Every text goes to new blocks, also one that would fit a memo's old
  // blocks: those stay as they were.
  const std::string texts[] = {std::string(120, 'y'), "", std::string(56, 'k'), "last"};
  uint32_t expected = 11;
  for (const std::string& text : texts) {
    uint32_t got = 12345;
    ASSERT_TRUE(f.Write(text, &got).ok());
    EXPECT_EQ(got, text.empty() ? 0u : expected) << text.size();
    if (!text.empty()) expected += static_cast<uint32_t>((8 + text.size() + 63) / 64);
    std::string back;
    uint32_t type = 0;
    ASSERT_TRUE(f.Read(got, &back, &type).ok());
    EXPECT_EQ(back, text);
    EXPECT_EQ(type, 1u);
  }
  std::string back;
  ASSERT_TRUE(f.Read(b2, &back).ok());
  EXPECT_EQ(back, std::string(100, 'x'));
  EXPECT_EQ(testing_support::ReadFileBytes(path).size() % 64, 0u);
}

TEST(FptFile, HonoursTheFilesOwnBlockSize) {
  TempDir dir;
  const std::string path = dir.file("b.fpt");
  ASSERT_TRUE(FptFile::Create(path, 512).ok());
  FptFile f;
  ASSERT_TRUE(f.Open(path, false).ok());
  EXPECT_EQ(f.block_size(), 512u);
  uint32_t b = 0;
  ASSERT_TRUE(f.Write("a", &b).ok());
  EXPECT_EQ(b, 1u);
  ASSERT_TRUE(f.Write("b", &b).ok());
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(testing_support::ReadFileBytes(path).size(), 3u * 512);
}

TEST(FptFile, LengthsPastTheEndAreCorruptNeverRead) {
  TempDir dir;
  const std::string path = dir.file("c.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  {
    FptFile f;
    ASSERT_TRUE(f.Open(path, false).ok());
    uint32_t b = 0;
    ASSERT_TRUE(f.Write("twelve bytes", &b).ok());
  }
  std::string bytes = testing_support::ReadFileBytes(path);
  bytes[512 + 4] = '\x7F';  // length ~2 GB
  testing_support::WriteFileBytes(path, bytes);
  FptFile f;
  ASSERT_TRUE(f.Open(path, true).ok());
  std::string text = "old";
  EXPECT_TRUE(f.Read(8, &text).IsCorrupt());
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(f.Read(9, &text).IsCorrupt());
  EXPECT_TRUE(f.Read(1, &text).IsCorrupt());
  EXPECT_TRUE(f.Read(0, &text).ok());
  EXPECT_TRUE(text.empty());

  testing_support::WriteFileBytes(path, std::string(8, '\0'));  // block size 0
  EXPECT_TRUE(f.Open(path, true).IsCorrupt());
  testing_support::WriteFileBytes(path, "\x00\x00");
  EXPECT_TRUE(f.Open(path, true).IsCorrupt());
  EXPECT_TRUE(f.Open(dir.file("none.fpt"), true).IsNotFound());
}

// Texts in the code page come back as UTF-8, converted where they lie in the
// mapping or from bytes read from the file, the same either way; a memo file
// cut short under the mapping is an error, never a crash.
TEST(FptFile, TextsComeBackAsUtf8MappedOrRead) {
  TempDir dir;
  const std::string path = dir.file("d.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  std::string accented;
  for (int i = 0; i < 3000; ++i) accented += i % 7 == 0 ? "\xE0" : i % 50 == 0 ? "\x80\x93" : "ab";
  std::string huge;  // past what is converted in place
  while (huge.size() < 300000) huge += accented;
  const std::string texts[] = {"plain text\r\n", accented, std::string(5000, 'z'), "\x81\x8D\x8F\x90\x9D\xFF", huge};
  std::vector<uint32_t> blocks;
  {
    FptFile w;
    ASSERT_TRUE(w.Open(path, false).ok());
    for (const std::string& t : texts) {
      uint32_t b = 0;
      ASSERT_TRUE(w.Write(t, &b).ok());
      blocks.push_back(b);
    }
  }
  for (const bool mapped : {true, false}) {
    db::SetMappedReadsEnabled(mapped);
    FptFile f;
    ASSERT_TRUE(f.Open(path, true).ok());
    for (size_t i = 0; i < blocks.size(); ++i) {
      std::string utf8;
      ASSERT_TRUE(f.ReadCp1252AsUtf8(blocks[i], &utf8).ok());
      EXPECT_EQ(utf8, rt::Cp1252ToUtf8(texts[i])) << mapped << " " << i;
    }
    std::string none = "old";
    EXPECT_TRUE(f.ReadCp1252AsUtf8(0, &none).ok());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(f.ReadCp1252AsUtf8(1, &none).IsCorrupt());
  }
  db::SetMappedReadsEnabled(true);
  FptFile f;
  ASSERT_TRUE(f.Open(path, true).ok());
  std::string utf8;
  ASSERT_TRUE(f.ReadCp1252AsUtf8(blocks[1], &utf8).ok());
  ASSERT_EQ(::truncate(path.c_str(), 512), 0);
  EXPECT_FALSE(f.ReadCp1252AsUtf8(blocks[2], &utf8).ok());
  EXPECT_TRUE(utf8.empty());
}

TEST(FptFile, ResetEmptiesAndReadOnlyRefuses) {
  TempDir dir;
  const std::string path = dir.file("d.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  FptFile f;
  ASSERT_TRUE(f.Open(path, false).ok());
  uint32_t b = 0;
  ASSERT_TRUE(f.Write(std::string(1000, 'q'), &b).ok());
  ASSERT_TRUE(f.Reset().ok());
  EXPECT_EQ(testing_support::ReadFileBytes(path).size(), 512u);
  ASSERT_TRUE(f.Write("again", &b).ok());
  EXPECT_EQ(b, 8u);

  FptFile ro;
  ASSERT_TRUE(ro.Open(path, true).ok());
  EXPECT_TRUE(ro.Write("x", &b).IsNotSupported());
  EXPECT_TRUE(ro.Reset().IsNotSupported());
}

// Two objects (two descriptors) allocating at once never get the same block:
// allocation re-reads the next free block under the structure lock.
TEST(FptFile, SeparateObjectsAllocateDistinctBlocks) {
  TempDir dir;
  const std::string path = dir.file("e.fpt");
  ASSERT_TRUE(FptFile::Create(path).ok());
  FptFile a;
  FptFile b;
  ASSERT_TRUE(a.Open(path, false).ok());
  ASSERT_TRUE(b.Open(path, false).ok());
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 20; ++i) {
    uint32_t x = 0;
    ASSERT_TRUE((i % 2 ? a : b).Write(std::string(70 + i, static_cast<char>('a' + i)), &x).ok());
    blocks.push_back(x);
  }
  for (int i = 0; i < 20; ++i) {
    std::string text;
    ASSERT_TRUE(a.Read(blocks[i], &text).ok());
    EXPECT_EQ(text, std::string(70 + i, static_cast<char>('a' + i)));
  }
}

}  // namespace fpt_file_test
