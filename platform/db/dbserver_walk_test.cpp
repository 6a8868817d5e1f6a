// Walks through an order when the index and the records disagree, or the
// index is damaged: the cursor steps from the entry it stands on, every walk
// ends, the damage is reported naming the tag and the table, nothing is
// written into a damaged tag, and the index rebuild mends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/db/cdx_page.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

// Overwrites the CODE field of a record on disk, leaving the index as it is
// (what another program writing the table without its index does).
void WriteCodeBehindTheIndex(const std::string& path, uint32_t recno, const std::string& code) {
  DbfFile f;
  ASSERT_TRUE(f.Open(path).ok());
  std::string rec;
  ASSERT_TRUE(f.ReadRecord(recno, &rec).ok());
  std::string padded = code;
  padded.resize(6, ' ');
  rec.replace(static_cast<size_t>(f.FieldOffset(f.FieldIndex("CODE"))), 6, padded);
  ASSERT_TRUE(f.WriteRecord(recno, rec).ok());
}

// A table of five records whose CODE is A..E, with the tags CODE and DCODE.
std::string MakeFive(const testing_support::TempDir& dir) {
  const std::string path = dir.file("five.tdz");
  EXPECT_TRUE(DbServer::Create(path, SampleFields()).ok());
  DbServer t;
  EXPECT_TRUE(t.Open(path, false));
  for (const char* code : {"A", "B", "C", "D", "E"}) AppendRow(t, Row{code, "x", 1, "X"});
  EXPECT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10}));
  EXPECT_TRUE(t.CreateOrder({"DCODE", "CODE", "", true, "", {}, 10}));
  return path;
}

// The record numbers of a walk (at most `cap` of them) and how it ended.
struct Trip {
  std::vector<uint32_t> recnos;
  bool ended = false;  // by itself, before the cap
};

Trip Forward(DbServer& t, size_t cap = 100) {
  Trip trip;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (trip.recnos.size() == cap) return trip;
    trip.recnos.push_back(t.RecNo());
  }
  trip.ended = true;
  return trip;
}

Trip Backward(DbServer& t, size_t cap = 100) {
  Trip trip;
  for (t.GoBottom(); !t.Eof() && !t.Bof(); t.Skip(-1)) {
    if (trip.recnos.size() == cap) return trip;
    trip.recnos.push_back(t.RecNo());
  }
  trip.ended = true;
  return trip;
}

// Record bytes that disagree with the index (the key changed behind its
// back): walks follow the index, never repeat a record, never skip one.
TEST(DbServerWalk, StepsFromTheEntryNotFromTheRecordBytes) {
  const struct {
    uint32_t recno;
    const char* code;  // written behind the index
  } cases[] = {
      {2, "C"},  // between its own entry and the next: stepping back from the bytes repeats record 2
      {4, "A"},  // before every entry: stepping back from the bytes jumps to record 1
      {2, "D"},  // stepping forward from the bytes jumps over record 3
      {5, "0"},  // the last record's bytes sort first
      {1, "Z"},  // the first record's bytes sort last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.recno) + " -> " + c.code);
    testing_support::TempDir dir;
    const std::string path = MakeFive(dir);
    WriteCodeBehindTheIndex(path, c.recno, c.code);
    DbServer t;
    ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
    ASSERT_TRUE(t.SetOrder("CODE"));
    Trip up = Forward(t);
    EXPECT_TRUE(up.ended);
    EXPECT_EQ(up.recnos, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    Trip down = Backward(t);
    EXPECT_TRUE(down.ended);
    EXPECT_EQ(down.recnos, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    EXPECT_TRUE(t.Status().ok()) << t.Status().ToString();
    ASSERT_TRUE(t.SetOrder("DCODE"));
    EXPECT_EQ(Forward(t).recnos, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(Backward(t).recnos, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    // Reached by GoTo the cursor has only the bytes to go by: it still never
    // lands on the record it leaves.
    ASSERT_TRUE(t.SetOrder("CODE"));
    ASSERT_TRUE(t.GoTo(c.recno));
    t.Skip(-1);
    EXPECT_NE(t.RecNo(), c.recno);
    ASSERT_TRUE(t.GoTo(c.recno));
    t.Skip(1);
    EXPECT_NE(t.RecNo(), c.recno);
  }
}

// The cursor stays on its entry when its own commit moves the record's key.
TEST(DbServerWalk, OwnKeyChangeMovesThePosition) {
  testing_support::TempDir dir;
  const std::string path = MakeFive(dir);
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_TRUE(t.SetOrder("CODE"));
  ASSERT_TRUE(t.Seek(std::string("B")));
  ASSERT_TRUE(t.FieldPut("CODE", std::string("DD")));
  ASSERT_TRUE(t.Commit());
  ASSERT_TRUE(t.Skip(1));
  EXPECT_EQ(t.RecNo(), 5u);  // after "DD" comes "E"
  ASSERT_TRUE(t.Skip(-1));
  EXPECT_EQ(t.RecNo(), 2u);
  ASSERT_TRUE(t.Skip(-1));
  EXPECT_EQ(t.RecNo(), 4u);
}

// Walks in record order read records in runs when the table is open
// exclusively: the object's own changes are seen by the next step all the
// same. Shared, every step sees what another object committed before it.
TEST(DbServerWalk, RecordOrderSeesEveryCommit) {
  testing_support::TempDir dir;
  const std::string path = MakeFive(dir);
  const auto codes = [](DbServer& t) {
    std::string out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) out += Text(t.FieldGet("CODE")).substr(0, 1);
    return out;
  };
  {
    DbServer x;
    ASSERT_TRUE(x.Open(path, false));
    EXPECT_EQ(codes(x), "ABCDE");
    ASSERT_TRUE(x.GoTo(2));
    ASSERT_TRUE(x.FieldPut("CODE", std::string("Q")));
    ASSERT_TRUE(x.Commit());
    EXPECT_EQ(codes(x), "AQCDE");
    ASSERT_TRUE(x.GoTo(3));
    ASSERT_TRUE(x.Delete());
    EXPECT_EQ(codes(x), "AQDE");
    ASSERT_TRUE(x.Append());
    ASSERT_TRUE(x.FieldPut("CODE", std::string("F")));
    ASSERT_TRUE(x.Commit());
    EXPECT_EQ(codes(x), "AQDEF");
    ASSERT_TRUE(x.GoBottom());
    ASSERT_TRUE(x.Skip(-1));
    EXPECT_EQ(Text(x.FieldGet("CODE")).substr(0, 1), "E");
    // By tag, the entries read ahead go with the object's own key change.
    ASSERT_TRUE(x.SetOrder("CODE"));
    ASSERT_TRUE(x.GoTop());
    ASSERT_TRUE(x.Skip(1));
    EXPECT_EQ(Text(x.FieldGet("CODE")).substr(0, 1), "D");
    ASSERT_TRUE(x.FieldPut("CODE", std::string("Z")));
    ASSERT_TRUE(x.Commit());
    EXPECT_FALSE(x.Skip(1));
    EXPECT_TRUE(x.Eof());
    EXPECT_TRUE(x.Status().ok()) << x.Status().ToString();
  }
  DbServer reader;
  DbServer writer;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(writer.Open(path));
  ASSERT_TRUE(reader.GoTop());
  ASSERT_TRUE(writer.GoTo(2));
  ASSERT_TRUE(writer.Delete());
  ASSERT_TRUE(writer.GoTo(4));
  ASSERT_TRUE(writer.FieldPut("CODE", std::string("R")));
  ASSERT_TRUE(writer.Commit());
  std::string seen;
  while (reader.Skip(1)) seen += Text(reader.FieldGet("CODE")).substr(0, 1);
  EXPECT_EQ(seen, "REF");
}

// ---- damaged index files ----

struct PageInfo {
  uint16_t attr = 0;
  uint32_t left = 0;
  uint32_t right = 0;
};

uint32_t Le32(const std::string& b, size_t at) {
  return cdx::ReadLe32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

void PutLe32(std::string* b, size_t at, uint32_t v) {
  cdx::WriteLe32(reinterpret_cast<uint8_t*>(b->data()) + at, v);
}

// One 32-bit value written into the file: little-endian like the page links,
// or big-endian like the child pointers of interior pages.
struct Patch {
  uint32_t off;
  uint32_t value;
  bool bigEndian = false;
};

// The leaf chains of an index file, each in sibling order (one per tag, in
// the order of their first page).
std::vector<std::vector<uint32_t>> LeafChains(const std::string& bytes) {
  std::map<uint32_t, PageInfo> pages;
  // Pages of the trees follow the file header, the directory and the first tag header.
  for (uint32_t off = 2560; off + 512 <= bytes.size(); off += 512) {
    PageInfo p;
    p.attr = static_cast<uint16_t>(static_cast<uint8_t>(bytes[off]) | static_cast<uint8_t>(bytes[off + 1]) << 8);
    p.left = Le32(bytes, off + 4);
    p.right = Le32(bytes, off + 8);
    if ((p.attr & ~7u) == 0 && (p.attr & cdx::kAttrLeaf) != 0) pages[off] = p;
  }
  std::vector<std::vector<uint32_t>> chains;
  for (const auto& [off, p] : pages) {
    if (p.left != cdx::kNoPage || (p.attr & cdx::kAttrRoot) != 0) continue;
    std::vector<uint32_t> chain{off};
    while (pages.contains(chain.back()) && pages[chain.back()].right != cdx::kNoPage && chain.size() < pages.size()) {
      chain.push_back(pages[chain.back()].right);
    }
    chains.push_back(chain);
  }
  return chains;
}

constexpr uint32_t kRecords = 600;

// A table of kRecords records, CODE "000001".., with the tags CODE and DCODE,
// each several leaves long.
std::string MakeLong(const testing_support::TempDir& dir) {
  const std::string path = dir.file("long.tdz");
  EXPECT_TRUE(DbServer::Create(path, SampleFields()).ok());
  DbServer t;
  EXPECT_TRUE(t.Open(path, false));
  for (uint32_t r = 1; r <= kRecords; ++r) {
    std::string code = std::to_string(r);
    code.insert(0, 6 - code.size(), '0');
    AppendRow(t, Row{code, "n" + std::to_string(r % 7), static_cast<double>(r), "X"});
  }
  EXPECT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10}));
  EXPECT_TRUE(t.CreateOrder({"DCODE", "CODE", "", true, "", {}, 10}));
  return path;
}

// Steps of any length either way, in ascending and descending tags, with
// hidden records (deleted, filtered out) and with another object changing
// keys between the steps: every step lands where a whole walk of the table as
// it is then puts it, whichever way the entries read ahead were read.
TEST(DbServerWalk, StepsEitherWayLandWhereAWholeWalkSays) {
  testing_support::TempDir dir;
  const std::string path = MakeLong(dir);
  DbServer writer;
  ASSERT_TRUE(writer.Open(path));
  for (uint32_t r = 7; r <= kRecords; r += 11) {
    ASSERT_TRUE(writer.GoTo(r));
    ASSERT_TRUE(writer.Delete());
  }
  writer.Unlock();
  std::mt19937 rng(37);
  for (const char* tag : {"CODE", "DCODE"}) {
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(tag) + (filtered ? " filtered" : ""));
      DbServer t, model;
      ASSERT_TRUE(t.Open(path));
      ASSERT_TRUE(model.Open(path));
      ASSERT_TRUE(t.SetOrder(tag));
      ASSERT_TRUE(model.SetOrder(tag));
      if (filtered) {
        ASSERT_TRUE(t.SetFilter("Mod(QTY, 5) <> 2"));
        ASSERT_TRUE(model.SetFilter("Mod(QTY, 5) <> 2"));
      }
      std::vector<uint32_t> order = Forward(model, 4 * kRecords).recnos;
      ASSERT_TRUE(t.GoTop());
      long at = 0;  // index into order; order.size() = EOF
      for (int step = 0; step < 400; ++step) {
        if (step % 40 == 39) {
          // Another object moves a record's key, never the current one's.
          uint32_t r = 1 + rng() % kRecords;
          if (!t.Eof() && r == t.RecNo()) r = r % kRecords + 1;
          ASSERT_TRUE(writer.GoTo(r));
          std::string code = std::to_string(rng() % 999999);
          code.insert(0, 6 - code.size(), '0');
          ASSERT_TRUE(writer.FieldPut("CODE", code));
          ASSERT_TRUE(writer.Commit());
          writer.Unlock();
          order = Forward(model, 4 * kRecords).recnos;
          if (!t.Eof()) {
            at = std::find(order.begin(), order.end(), t.RecNo()) - order.begin();
            ASSERT_LT(at, static_cast<long>(order.size()));
          } else {
            at = static_cast<long>(order.size());
          }
        }
        const long n = static_cast<long>(rng() % 141) - 70;
        t.Skip(n);
        ASSERT_TRUE(t.Status().ok()) << t.Status().ToString();
        at = std::clamp(at + n, 0L, static_cast<long>(order.size()));
        if (at == static_cast<long>(order.size())) {
          ASSERT_TRUE(t.Eof()) << "step " << step << " by " << n;
        } else {
          ASSERT_FALSE(t.Eof()) << "step " << step << " by " << n;
          ASSERT_EQ(t.RecNo(), order[static_cast<size_t>(at)]) << "step " << step << " by " << n;
        }
      }
    }
  }
}

// Every kind of damage to the sibling links and page pointers: every walk
// of every order ends (in either direction, bounded), a walk cut short says
// which tag of which table is damaged, and every writer (not only the one
// that walked) repairs the index before it writes into the tag; the index
// rebuild mends it too.
TEST(DbServerWalk, DamagedIndexWalksEndReportAndRebuildMends) {
  testing_support::TempDir dir;
  const std::string path = MakeLong(dir);
  const std::string cdxPath = dir.file("long.cdx");
  const std::string good = testing_support::ReadFileBytes(cdxPath);
  const std::vector<std::vector<uint32_t>> chains = LeafChains(good);
  ASSERT_EQ(chains.size(), 2u);
  const std::vector<uint32_t>& leaves = chains[0];  // the CODE tag
  ASSERT_GE(leaves.size(), 4u);
  const uint32_t a = leaves[0], b = leaves[1], c = leaves[2], last = leaves.back();
  const uint32_t outside = static_cast<uint32_t>(good.size() + 512 * 40);
  const uint32_t tagHeader = 1536;
  const uint32_t root = Le32(good, tagHeader);
  const uint32_t firstChild = root + 12 + 6 + 4;  // after the first entry's key and record number
  const struct {
    const char* what;
    std::vector<Patch> patch;
  } cases[] = {
      {"leaf names itself as its right neighbour", {{b + 8, b}}},
      {"leaf names itself as its left neighbour", {{b + 4, b}}},
      {"last leaf links back to the first (cycle)", {{last + 8, a}, {a + 4, last}}},
      {"right link to an earlier page", {{c + 8, a}}},
      {"right link out of the file", {{b + 8, outside}}},
      {"left link out of the file", {{c + 4, outside}}},
      {"right link not on a page boundary", {{a + 8, b + 7}}},
      {"leaves chained out of key order", {{a + 8, c}, {c + 4, a}, {c + 8, b}, {b + 4, c}, {b + 8, leaves[3]}}},
      {"root out of the file", {{tagHeader, outside}}},
      {"root's first child out of the file", {{firstChild, outside, true}}},
      {"root's first child is the root", {{firstChild, root, true}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string bad = good;
    for (const Patch& p : k.patch) {
      if (p.bigEndian) {
        cdx::WriteBe32(reinterpret_cast<uint8_t*>(bad.data()) + p.off, p.value);
      } else {
        PutLe32(&bad, p.off, p.value);
      }
    }
    ASSERT_TRUE(testing_support::WriteFileBytes(cdxPath, bad));
    {
      // Open before the damage is found, and never walks.
      DbServer writer;
      ASSERT_TRUE(writer.Open(path)) << writer.Status().ToString();
      DbServer t;
      ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
      const bool atOpen = !t.Status().ok();
      if (atOpen) {
        EXPECT_TRUE(t.Status().IsCorrupt());
        EXPECT_NE(t.Status().message().find(path), std::string::npos) << t.Status().ToString();
        EXPECT_TRUE(t.IndexDamaged());
      }
      bool reported = atOpen;
      for (const char* tag : {"CODE", "DCODE"}) {
        SCOPED_TRACE(tag);
        if (!t.SetOrder(tag)) {
          EXPECT_TRUE(t.Status().IsCorrupt());
          EXPECT_NE(t.Status().message().find(tag), std::string::npos) << t.Status().ToString();
          continue;
        }
        for (const bool forward : {true, false}) {
          const Trip trip = forward ? Forward(t, 4 * kRecords) : Backward(t, 4 * kRecords);
          EXPECT_TRUE(trip.ended);
          std::vector<uint32_t> seen = trip.recnos;
          std::sort(seen.begin(), seen.end());
          EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a record came twice";
          if (trip.recnos.size() != kRecords) {
            // Cut short: only by a damage report naming the tag and the table.
            EXPECT_TRUE(t.Status().IsCorrupt()) << trip.recnos.size();
            EXPECT_NE(t.Status().message().find(tag), std::string::npos) << t.Status().ToString();
            EXPECT_NE(t.Status().message().find(path), std::string::npos) << t.Status().ToString();
            reported = true;
          }
        }
        t.Seek(std::string("0003"));
      }
      EXPECT_TRUE(reported) << "the damage went unnoticed";
      EXPECT_TRUE(t.IndexDamaged());
      // The other object's write goes into a repaired tag, and the walker
      // takes the repaired tag back at its next step.
      t.SetOrder(0);
      ASSERT_TRUE(writer.GoTo(300));
      ASSERT_TRUE(writer.FieldPut("CODE", std::string("X00300")));
      EXPECT_TRUE(writer.Commit()) << writer.Status().ToString();
      writer.Unlock();
      EXPECT_TRUE(writer.CheckIndexes().ok()) << writer.CheckIndexes().ToString();
      ASSERT_TRUE(t.GoTop());
      EXPECT_FALSE(t.IndexDamaged());
      ASSERT_TRUE(t.SetOrder("DCODE")) << t.Status().ToString();
      EXPECT_EQ(Forward(t, 4 * kRecords).recnos.size(), kRecords);
      ASSERT_TRUE(t.SetOrder("CODE")) << t.Status().ToString();
      EXPECT_TRUE(t.Seek(std::string("X00300")));
    }
    {
      DbServer x;
      ASSERT_TRUE(x.Open(path, false));
      ASSERT_TRUE(x.Reindex()) << x.Status().ToString();
      EXPECT_FALSE(x.IndexDamaged());
      EXPECT_TRUE(x.CheckIndexes().ok()) << x.CheckIndexes().ToString();
      ASSERT_TRUE(x.SetOrder("DCODE"));
      EXPECT_EQ(Forward(x, 4 * kRecords).recnos.size(), kRecords);
      EXPECT_TRUE(x.Status().ok());
      // Back to the first version of record 300 for the next case.
      ASSERT_TRUE(x.GoTo(300));
      ASSERT_TRUE(x.FieldPut("CODE", std::string("000300")));
      ASSERT_TRUE(x.Commit());
    }
    ASSERT_TRUE(testing_support::WriteFileBytes(cdxPath, good));
  }
}

// An index whose directory cannot be read: the open says so, naming the
// table, and the table is usable in record order until the tags are built
// again (as the index rebuild does).
TEST(DbServerWalk, OpenReportsAnUnreadableIndex) {
  testing_support::TempDir dir;
  const std::string path = MakeFive(dir);
  std::string bytes = testing_support::ReadFileBytes(dir.file("five.cdx"));
  PutLe32(&bytes, 0, static_cast<uint32_t>(bytes.size() * 4));  // the directory's root out of the file
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("five.cdx"), bytes));
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path));
    EXPECT_TRUE(t.Status().IsCorrupt());
    EXPECT_NE(t.Status().message().find(path), std::string::npos) << t.Status().ToString();
    EXPECT_TRUE(t.IndexDamaged());
    EXPECT_FALSE(t.SetOrder("CODE"));
    EXPECT_EQ(Forward(t).recnos, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  }
  DbServer x;
  ASSERT_TRUE(x.Open(path, false));
  ASSERT_TRUE(x.CreateOrder({"CODE", "CODE", "", false, "", {}, 10})) << x.Status().ToString();
  EXPECT_FALSE(x.IndexDamaged());
  x.Close();
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  EXPECT_TRUE(t.Status().ok()) << t.Status().ToString();
  ASSERT_TRUE(t.SetOrder("CODE"));
  EXPECT_EQ(Backward(t).recnos, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace db::dbtest
