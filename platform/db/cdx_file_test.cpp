#include "platform/db/cdx_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/cdx_page.h"
#include "platform/db/key.h"
#include "platform/testing/tempdir.h"

namespace db {
namespace cdx_file_test {

using Entry = CdxFile::Entry;
using TagInfo = CdxFile::TagInfo;
using testing_support::TempDir;

struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const {
    return cdx::CompareItem(a.key, a.recno, b.key, b.recno) < 0;
  }
};
using Model = std::set<Entry, EntryLess>;

std::string Pad(std::string s, size_t len) {
  s.resize(len, ' ');
  return s;
}

TagInfo CharTag(const std::string& name, int keyLen, bool descending = false) {
  TagInfo t;
  t.name = name;
  t.keyExpr = name;
  t.keyLen = keyLen;
  t.descending = descending;
  return t;
}

std::unique_ptr<CdxFile> CreateIndex(const std::string& path) {
  std::unique_ptr<CdxFile> f;
  EXPECT_TRUE(CdxFile::Create(path, &f).ok());
  return f;
}

// Every entry of a tag, walking forward with First/Next.
std::vector<Entry> Forward(const CdxFile& f, int tag) {
  std::vector<Entry> out;
  std::optional<Entry> e;
  EXPECT_TRUE(f.First(tag, &e).ok());
  while (e) {
    out.push_back(*e);
    const Entry cur = *e;
    EXPECT_TRUE(f.Next(tag, cur, &e).ok());
  }
  return out;
}

// Every entry of a tag, walking backward with Last/Prev, returned in ascending order.
std::vector<Entry> Backward(const CdxFile& f, int tag) {
  std::vector<Entry> out;
  std::optional<Entry> e;
  EXPECT_TRUE(f.Last(tag, &e).ok());
  while (e) {
    out.push_back(*e);
    const Entry cur = *e;
    EXPECT_TRUE(f.Prev(tag, cur, &e).ok());
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Every entry of a tag, read in runs with Scan.
std::vector<Entry> ByScan(const CdxFile& f, int tag, size_t run) {
  std::vector<Entry> out, chunk;
  Entry after{"", 0};
  do {
    EXPECT_TRUE(f.Scan(tag, after, run, &chunk).ok());
    EXPECT_LE(chunk.size(), run);
    out.insert(out.end(), chunk.begin(), chunk.end());
    if (!chunk.empty()) after = chunk.back();
  } while (chunk.size() == run);
  return out;
}

std::vector<Entry> Sorted(std::vector<Entry> v) {
  std::sort(v.begin(), v.end(), EntryLess());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// What index_dump (libdbd-xbase-perl) lists for a tag: "key recno" lines,
// the key as the tool prints it. Empty optional when the tool is missing.
std::optional<std::vector<std::string>> IndexDump(const std::string& path, const std::string& tag,
                                                  const std::string& type) {
  if (access("/usr/bin/index_dump", X_OK) != 0) return std::nullopt;
  const std::string cmd = "/usr/bin/index_dump --type=" + type + " '" + path + "' " + tag + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = fgetc(p)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  pclose(p);
  return lines;
}

// index_dump prints each character key without its trailing blanks, and
// numeric keys as Perl prints a number (15 significant digits).
std::vector<std::string> DumpLines(const std::vector<Entry>& entries,
                                   const std::string& type = "char") {
  std::vector<std::string> out;
  for (const Entry& e : entries) {
    std::string k = e.key;
    if (type == "num") {
      char buf[40];
      const auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(DecodeKey(e.key, 'N')),
                                   std::chars_format::general, 15);
      k.assign(buf, r.ptr);
    } else {
      k.erase(k.find_last_not_of(' ') + 1);
    }
    out.push_back(k + " " + std::to_string(e.recno));
  }
  return out;
}

TEST(CdxFileTest, ReadsFixtureWrittenByFoxPro) {
  const std::string path = testing_support::FixturesDir() + "dbf/issue115.cdx";
  std::unique_ptr<CdxFile> f;
  const Status opened = CdxFile::Open(path, true, &f);
  ASSERT_TRUE(opened.ok()) << opened.ToString();
  ASSERT_EQ(f->Tags().size(), 2u);
  EXPECT_EQ(f->Tags()[0].name, "DENUMIRE");
  EXPECT_EQ(f->Tags()[0].keyExpr, "denumire");
  EXPECT_EQ(f->Tags()[0].keyLen, 36);
  EXPECT_EQ(f->Tags()[1].name, "COD");
  EXPECT_FALSE(f->Tags()[0].descending);
  EXPECT_EQ(f->FindTag("denumire"), 0);
  EXPECT_EQ(f->FindTag("Cod"), 1);
  EXPECT_EQ(f->FindTag("CODX"), -1);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(f->Tags()[static_cast<size_t>(t)].name);
    EXPECT_TRUE(f->Check(t).ok());
    const auto entries = Forward(*f, t);
    EXPECT_EQ(entries, Backward(*f, t));
    const auto dump = IndexDump(path, f->Tags()[static_cast<size_t>(t)].name, "char");
    if (dump) {
      EXPECT_EQ(*dump, DumpLines(entries));
    }
  }
  // What index_dump printed for this file when these tests were written.
  EXPECT_EQ(DumpLines(Forward(*f, 0)), std::vector<std::string>{"AGENTUL 1"});
  EXPECT_EQ(DumpLines(Forward(*f, 1)), std::vector<std::string>{"0001 1"});
  EXPECT_FALSE(f->Insert(0, Entry{Pad("X", 36), 2}).ok()) << "read-only";
}

TEST(CdxFileTest, OpenAndCreateErrors) {
  TempDir dir;
  std::unique_ptr<CdxFile> f;
  EXPECT_TRUE(CdxFile::Open(dir.file("none.cdx"), false, &f).IsNotFound());
  ASSERT_TRUE(CdxFile::Create(dir.file("a.cdx"), &f).ok());
  f.reset();
  EXPECT_TRUE(CdxFile::Create(dir.file("a.cdx"), &f).IsAlreadyExists());
  ASSERT_TRUE(CdxFile::Open(dir.file("a.cdx"), false, &f).ok());
  EXPECT_TRUE(f->Tags().empty());
  std::optional<Entry> e;
  EXPECT_TRUE(f->First(0, &e).IsInvalidArgument());

  const struct {
    const char* what;
    TagInfo info;
    std::vector<Entry> entries;
  } bad[] = {
      {"empty name", CharTag("", 4), {}},
      {"name too long", CharTag("ABCDEFGHIJK", 4), {}},
      {"blank in name", CharTag("A B", 4), {}},
      {"key length 0", CharTag("A", 0), {}},
      {"key length 241", CharTag("A", 241), {}},
      {"key of the wrong length", CharTag("A", 4), {Entry{"abc", 1}}},
  };
  for (const auto& c : bad) {
    EXPECT_TRUE(f->BuildTag(c.info, c.entries).IsInvalidArgument()) << c.what;
  }
  TagInfo longExpr = CharTag("A", 4);
  longExpr.keyExpr = std::string(300, 'x');
  longExpr.forExpr = std::string(300, 'y');
  EXPECT_TRUE(f->BuildTag(longExpr, {}).IsInvalidArgument());
  EXPECT_TRUE(f->Tags().empty());
}

// Builds one tag per case, reopens the file and reads each tag back both ways.
void BuildEveryShape(bool together);

// Every shape of tag, built one at a time, or all at once over tags of the
// same names built before (replaced in place) and new ones (added in order).
TEST(CdxFileTest, BuildTagsOfEveryShape) {
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "all at once" : "one at a time");
    BuildEveryShape(together);
  }
}

void BuildEveryShape(bool together) {
  TempDir dir;
  const std::string path = dir.file("shapes.cdx");
  std::mt19937 rng(1234);
  struct Case {
    TagInfo info;
    std::vector<Entry> entries;
    const char* dumpType;  // how index_dump is told to read the keys
  };
  std::vector<Case> cases;
  cases.push_back({CharTag("EMPTY", 10), {}, "char"});
  cases.push_back({CharTag("ONE", 10), {Entry{Pad("ROSSI", 10), 7}}, "char"});
  {
    Case c{CharTag("MANY", 12), {}, "char"};
    for (uint32_t r = 1; r <= 12000; ++r) {
      std::string k = std::to_string(rng() % 100000);
      c.entries.push_back(
          Entry{Pad(std::string(6 - std::min<size_t>(6, k.size()), ' ') + k, 12), r});
    }
    cases.push_back(std::move(c));
  }
  // Keys with leading blanks after all-blank ones: what a key shares with an
  // all-blank key before it is nothing, for readers that rebuild keys
  // without their trailing blanks.
  cases.push_back({CharTag("BLANKS", 8),
                   {Entry{Pad("", 8), 1}, Entry{Pad("", 8), 2}, Entry{Pad("  AB", 8), 3},
                    Entry{Pad("  ABC", 8), 4}, Entry{Pad("  B", 8), 5}, Entry{Pad(" ", 8), 6}},
                   "char"});
  {
    Case c{CharTag("EQUAL", 8), {}, "char"};
    for (uint32_t r = 3000; r >= 1; --r)
      c.entries.push_back(Entry{Pad(r % 3 == 0 ? "A" : "B", 8), r});
    cases.push_back(std::move(c));
  }
  {
    Case c{CharTag("LONG", 240), {}, "char"};
    for (uint32_t r = 1; r <= 700; ++r) {
      std::string k(240, 'a');
      for (char& ch : k) ch = static_cast<char>('a' + rng() % 26);
      if (r % 5 == 0) k.replace(200, 40, 40, ' ');
      c.entries.push_back(Entry{k, r * 1000});
    }
    cases.push_back(std::move(c));
  }
  {
    Case c{CharTag("NUM", 8), {}, "num"};
    c.info.keyType = 'N';
    for (uint32_t r = 1; r <= 2000; ++r) {
      const double v = (static_cast<double>(rng() % 20001) - 10000.0) / 100.0;
      c.entries.push_back(Entry{EncodeKey(Value(v), 'N', 8), r});
    }
    cases.push_back(std::move(c));
  }
  {
    Case c{CharTag("DESC", 6, true), {}, "char"};
    for (uint32_t r = 1; r <= 500; ++r)
      c.entries.push_back(Entry{Pad(std::to_string(r % 97), 6), r});
    cases.push_back(std::move(c));
  }
  {
    Case c{CharTag("WITHFOR", 4), {Entry{"ABCD", 2}, Entry{"ABCD", 1}}, "char"};
    c.info.keyExpr = "UPPER(NOME)";
    c.info.forExpr = "STATO = 'R' .AND. !DELETED()";
    cases.push_back(std::move(c));
  }
  {
    auto f = CreateIndex(path);
    ASSERT_TRUE(f);
    if (together) {
      std::vector<TagInfo> infos;
      std::vector<std::vector<Entry>> sets;
      for (size_t i = 0; i < cases.size(); ++i) {
        if (i < cases.size() / 2) {
          ASSERT_TRUE(f->BuildTag(cases[i].info, {Entry{std::string(cases[i].info.keyLen, 'Z'), 99}}).ok());
        }
        infos.push_back(cases[i].info);
        sets.push_back(cases[i].entries);
      }
      ASSERT_TRUE(f->BuildTags(infos, std::move(sets)).ok());
    } else {
      for (const Case& c : cases) ASSERT_TRUE(f->BuildTag(c.info, c.entries).ok()) << c.info.name;
    }
  }
  std::unique_ptr<CdxFile> f;
  ASSERT_TRUE(CdxFile::Open(path, false, &f).ok());
  ASSERT_EQ(f->Tags().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.info.name);
    const int tag = static_cast<int>(i);
    const TagInfo& t = f->Tags()[i];
    EXPECT_EQ(t.name, c.info.name);
    EXPECT_EQ(t.keyExpr, c.info.keyExpr);
    EXPECT_EQ(t.forExpr, c.info.forExpr);
    EXPECT_EQ(t.descending, c.info.descending);
    EXPECT_EQ(t.keyLen, c.info.keyLen);
    ASSERT_TRUE(f->SetKeyType(tag, c.info.keyType).ok());
    uint64_t count = 0;
    ASSERT_TRUE(f->Check(tag, &count).ok());
    const auto want = Sorted(c.entries);
    EXPECT_EQ(count, want.size());
    EXPECT_EQ(Forward(*f, tag), want);
    EXPECT_EQ(Backward(*f, tag), want);
    EXPECT_EQ(ByScan(*f, tag, 37), want);
    // index_dump knows nothing of descending tags: it lists the stored
    // (ascending) order, as we do.
    const auto dump = IndexDump(path, t.name, c.dumpType);
    if (dump) {
      EXPECT_EQ(*dump, DumpLines(want, c.dumpType));
    }
  }
  // Numeric keys come back in numeric order.
  const auto num = Forward(*f, f->FindTag("num"));
  for (size_t i = 1; i < num.size(); ++i) {
    EXPECT_LE(std::get<double>(DecodeKey(num[i - 1].key, 'N')),
              std::get<double>(DecodeKey(num[i].key, 'N')));
  }
}

// FoxPro drops trailing zero bytes of numeric keys; the key type set after
// opening tells the reader which byte to put back.
TEST(CdxFileTest, NumericKeysWithTrailingZerosCompressed) {
  TempDir dir;
  const std::string path = dir.file("foxnum.cdx");
  std::vector<Entry> entries;
  for (const double v : {-2.5, 0.0, 1.0, 4.0, 22.0, 1e6}) {
    entries.push_back(
        Entry{EncodeKey(Value(v), 'N', 8), static_cast<uint32_t>(entries.size() + 1)});
  }
  {
    auto f = CreateIndex(path);
    ASSERT_TRUE(f);
    TagInfo t = CharTag("ALI_IVA", 8);
    t.keyType = 'N';
    ASSERT_TRUE(f->BuildTag(t, entries).ok());
  }
  // Rewrite the single leaf the way FoxPro packs it.
  std::string bytes = testing_support::ReadFileBytes(path);
  const uint32_t root = cdx::ReadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 1536);
  cdx::Node leaf;
  leaf.attr = cdx::kAttrRoot | cdx::kAttrLeaf;
  for (const Entry& e : Sorted(entries)) leaf.items.push_back(cdx::Item{e.key, e.recno, 0});
  const cdx::KeyFormat fox{8, '\0', true};
  ASSERT_TRUE(cdx::EncodeNode(leaf, fox, reinterpret_cast<uint8_t*>(bytes.data()) + root));
  ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes));

  std::unique_ptr<CdxFile> f;
  ASSERT_TRUE(CdxFile::Open(path, false, &f).ok());
  EXPECT_NE(Forward(*f, 0), Sorted(entries)) << "read as character keys, blanks come back";
  ASSERT_TRUE(f->SetKeyType(0, 'N').ok());
  EXPECT_EQ(Forward(*f, 0), Sorted(entries));
  std::optional<Entry> e;
  ASSERT_TRUE(f->LowerBound(0, EncodeKey(Value(4.0), 'N', 8), &e).ok());
  EXPECT_EQ(e, (Entry{EncodeKey(Value(4.0), 'N', 8), 4}));
  ASSERT_TRUE(f->Insert(0, Entry{EncodeKey(Value(3.0), 'N', 8), 7}).ok());
  EXPECT_TRUE(f->Check(0).ok());
  EXPECT_TRUE(f->SetKeyType(0, 'X').IsInvalidArgument());
}

TEST(CdxFileTest, TagOrderIsCreationOrderAndReplacingKeepsPosition) {
  TempDir dir;
  const std::string path = dir.file("order.cdx");
  auto f = CreateIndex(path);
  ASSERT_TRUE(f);
  const auto names = [&] {
    std::vector<std::string> v;
    for (const auto& t : f->Tags()) v.push_back(t.name);
    return v;
  };
  // Names chosen so that alphabetical order differs from creation order.
  for (const char* n : {"ZETA", "alpha", "Mid", "BETA"})
    ASSERT_TRUE(f->BuildTag(CharTag(n, 4), {}).ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"ZETA", "ALPHA", "MID", "BETA"}));
  const uint32_t before = f->ChangeCounter();
  ASSERT_TRUE(f->BuildTag(CharTag("mid", 6, true), {Entry{"QWERTY", 3}}).ok());
  EXPECT_NE(f->ChangeCounter(), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"ZETA", "ALPHA", "MID", "BETA"}));
  EXPECT_EQ(f->Tags()[2].keyLen, 6);
  EXPECT_TRUE(f->Tags()[2].descending);
  EXPECT_TRUE(f->RemoveTag("Alpha").ok());
  EXPECT_TRUE(f->RemoveTag("alpha").IsNotFound());
  ASSERT_TRUE(f->BuildTag(CharTag("ALPHA", 4), {}).ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"ZETA", "MID", "BETA", "ALPHA"}));
  // Enough tags to split the directory's own pages.
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(f->BuildTag(CharTag("T" + std::to_string(i), 4), {}).ok());
  std::unique_ptr<CdxFile> g;
  ASSERT_TRUE(CdxFile::Open(path, true, &g).ok());
  ASSERT_EQ(g->Tags().size(), 124u);
  EXPECT_EQ(g->Tags()[1].name, "MID");
  EXPECT_EQ(g->Tags()[123].name, "T119");
  std::optional<Entry> e;
  ASSERT_TRUE(g->First(1, &e).ok());
  EXPECT_EQ(e, (Entry{"QWERTY", 3}));
  for (size_t t = 0; t < g->Tags().size(); ++t) EXPECT_TRUE(g->Check(static_cast<int>(t)).ok());
}

// Random inserts and erases against a std::set, with the tree checked as it goes.
TEST(CdxFileTest, InsertEraseMatchesModel) {
  const struct {
    int keyLen;
    int keySpace;  // distinct keys: small = many equal keys
    uint32_t maxRecno;
    unsigned seed;
    int ops;
    int batch;  // changes per batch; 0: no batches
  } cases[] = {
      {10, 50, 100000, 1, 12000, 0}, {3, 5, 70000000, 2, 8000, 0},
      {240, 400, 5000, 3, 2500, 0},  {40, 100000, 3000000, 4, 10000, 0},
      {1, 3, 500, 5, 6000, 0},       {10, 50, 100000, 6, 12000, 300},
      {240, 400, 5000, 7, 2500, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("keyLen " + std::to_string(c.keyLen) + " seed " + std::to_string(c.seed));
    TempDir dir;
    auto f = CreateIndex(dir.file("rand.cdx"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->BuildTag(CharTag("R", c.keyLen), {}).ok());
    // A second object on the file, with its own page cache, must follow every change.
    std::unique_ptr<CdxFile> reader;
    ASSERT_TRUE(CdxFile::Open(dir.file("rand.cdx"), true, &reader).ok());
    const auto seenByReader = [&](const Entry& e) {
      bool found = false;
      EXPECT_TRUE(reader->Find(0, e, &found).ok());
      return found;
    };
    std::mt19937 rng(c.seed);
    Model model;
    if (c.batch > 0) f->BeginBatch();
    const auto randomKey = [&] {
      std::string k = std::to_string(rng() % static_cast<unsigned>(c.keySpace));
      k.resize(static_cast<size_t>(c.keyLen), k.size() % 2 ? ' ' : 'x');
      return k;
    };
    for (int op = 0; op < c.ops; ++op) {
      // Grow for the first two thirds, then shrink to empty.
      const bool insert = op < c.ops * 2 / 3 ? rng() % 4 != 0 : rng() % 4 == 0;
      if (insert || model.empty()) {
        const Entry e{randomKey(), 1 + static_cast<uint32_t>(rng() % c.maxRecno)};
        ASSERT_TRUE(f->Insert(0, e).ok());
        model.insert(e);
        ASSERT_TRUE(c.batch > 0 || seenByReader(e)) << "op " << op;
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        const Entry gone = *it;
        ASSERT_TRUE(f->Erase(0, gone).ok());
        model.erase(it);
        ASSERT_FALSE(c.batch == 0 && seenByReader(gone)) << "op " << op;
      }
      if (c.batch > 0 && op % c.batch == 0) {
        ASSERT_TRUE(f->EndBatch().ok());
        ASSERT_EQ(ByScan(*reader, 0, 500), std::vector<Entry>(model.begin(), model.end()))
            << "op " << op;
        f->BeginBatch();
      }
      if (op == c.ops * 2 / 3) {
        const std::vector<Entry> want(model.begin(), model.end());
        ASSERT_EQ(Forward(*f, 0), want);
        ASSERT_EQ(Backward(*f, 0), want);
      }
      if (op % 997 == 0) {
        uint64_t n = 0;
        ASSERT_TRUE(f->Check(0, &n).ok()) << "op " << op;
        ASSERT_EQ(n, model.size());
      }
    }
    ASSERT_TRUE(f->EndBatch().ok());
    while (!model.empty()) {
      ASSERT_TRUE(f->Erase(0, *model.begin()).ok());
      model.erase(model.begin());
      if (model.size() % 500 == 0) {
        ASSERT_TRUE(f->Check(0).ok());
      }
    }
    uint64_t n = 1;
    ASSERT_TRUE(f->Check(0, &n).ok());
    EXPECT_EQ(n, 0u);
    std::optional<Entry> e;
    ASSERT_TRUE(f->First(0, &e).ok());
    EXPECT_FALSE(e);
  }
}

// Many entries at once give the tree that inserting them one by one gives:
// in key order (a bulk append), against it, at random, onto many equal keys,
// with entries already there and repeated ones, inside a batch or not.
TEST(CdxFileTest, InsertManyMatchesModel) {
  enum Shape { kRising, kFalling, kRandom, kFewKeys };
  const struct {
    Shape shape;
    int keyLen;
    size_t chunk;  // entries per call
    int chunks;
    bool batch;
  } cases[] = {
      {kRising, 17, 1000, 12, true}, {kRising, 240, 300, 5, false}, {kFalling, 10, 500, 6, true},
      {kRandom, 10, 1000, 10, true}, {kRandom, 1, 50, 20, false},   {kFewKeys, 6, 700, 8, false},
      {kRandom, 40, 1, 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.shape) + " keyLen " + std::to_string(c.keyLen) + " chunk " +
                 std::to_string(c.chunk));
    TempDir dir;
    const std::string path = dir.file("many.cdx");
    auto f = CreateIndex(path);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->BuildTag(CharTag("M", c.keyLen), {}).ok());
    std::mt19937 rng(static_cast<unsigned>(c.shape * 100 + c.keyLen));
    Model model;
    uint32_t next = 0;
    const auto key = [&](uint32_t n) {
      uint32_t v = n;
      if (c.shape == kFalling) v = 1000000 - n;
      if (c.shape == kRandom) v = rng() % 1000000;
      if (c.shape == kFewKeys) v = rng() % 7;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%07u", v);
      std::string k = std::string(digits).substr(7 - std::min<size_t>(7, static_cast<size_t>(c.keyLen)));
      k.resize(static_cast<size_t>(c.keyLen), ' ');
      return k;
    };
    for (int round = 0; round < c.chunks; ++round) {
      std::vector<Entry> chunk;
      for (size_t i = 0; i < c.chunk; ++i) {
        ++next;
        chunk.push_back(Entry{key(next), next});
        // Entries already in the tag and repeats within the call change nothing.
        if (i % 97 == 5 && !model.empty()) chunk.push_back(*model.begin());
        if (i % 101 == 7) chunk.push_back(chunk.front());
      }
      model.insert(chunk.begin(), chunk.end());
      if (c.batch) f->BeginBatch();
      ASSERT_TRUE(f->InsertMany(0, chunk).ok()) << "round " << round;
      if (c.batch) {
        ASSERT_TRUE(f->EndBatch().ok());
      }
      uint64_t n = 0;
      ASSERT_TRUE(f->Check(0, &n).ok()) << "round " << round;
      ASSERT_EQ(n, model.size()) << "round " << round;
    }
    const std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(ByScan(*f, 0, 1000), want);
    EXPECT_EQ(Backward(*f, 0), want);
    std::unique_ptr<CdxFile> reader;
    ASSERT_TRUE(CdxFile::Open(path, true, &reader).ok());
    EXPECT_EQ(ByScan(*reader, 0, 700), want);
    if (c.keyLen == 17) {
      const auto dump = IndexDump(path, "M", "char");
      if (dump) {
        EXPECT_EQ(*dump, DumpLines(want));
      }
    }
  }
}

// Many entries erased at once leave what erasing them one by one leaves: a
// second file takes the same changes one entry at a time. Random picks
// (leaves losing a few), runs in key order (whole leaves emptied, pages
// leaving the tree, the root collapsing), many equal keys, entries not there
// and repeats; each round puts some back so that leaves split again.
TEST(CdxFileTest, EraseManyMatchesErasingOneByOne) {
  enum Pick { kScattered, kRuns, kAll };
  const struct {
    Pick pick;
    int keyLen;
    int keySpace;  // distinct keys: small = many equal keys
    size_t entries;
    int rounds;
    bool batch;
  } cases[] = {
      {kScattered, 10, 1000000, 6000, 6, false}, {kScattered, 3, 4, 4000, 5, true}, {kRuns, 12, 1000000, 8000, 6, true},
      {kRuns, 240, 300, 1500, 4, false},         {kAll, 8, 50, 3000, 2, true},     {kScattered, 1, 3, 600, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pick " + std::to_string(c.pick) + " keyLen " + std::to_string(c.keyLen));
    TempDir dir;
    auto bulk = CreateIndex(dir.file("bulk.cdx"));
    auto each = CreateIndex(dir.file("each.cdx"));
    ASSERT_TRUE(bulk && each);
    std::mt19937 rng(static_cast<unsigned>(c.pick * 1000 + c.keyLen));
    const auto entry = [&](uint32_t recno) {
      std::string k = std::to_string(rng() % static_cast<unsigned>(c.keySpace));
      k.resize(static_cast<size_t>(c.keyLen), k.size() % 2 ? ' ' : 'x');
      return Entry{k, recno};
    };
    std::vector<Entry> start;
    for (uint32_t n = 1; n <= c.entries; ++n) start.push_back(entry(n));
    for (CdxFile* f : {bulk.get(), each.get()}) ASSERT_TRUE(f->BuildTag(CharTag("E", c.keyLen), start).ok());
    Model model(start.begin(), start.end());
    uint32_t next = static_cast<uint32_t>(c.entries);
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const std::vector<Entry> now(model.begin(), model.end());
      std::vector<Entry> erase;
      if (c.pick == kAll) {
        erase = now;
      } else if (c.pick == kRuns) {
        // A few runs of neighbours in key order, long enough to empty leaves.
        for (int run = 0; run < 3 && !now.empty(); ++run) {
          const size_t from = rng() % now.size();
          const size_t len = std::min(now.size() - from, static_cast<size_t>(50 + rng() % 400));
          erase.insert(erase.end(), now.begin() + static_cast<long>(from), now.begin() + static_cast<long>(from + len));
        }
      } else {
        for (const Entry& e : now) {
          if (rng() % 5 == 0) erase.push_back(e);
        }
      }
      // Entries not there and repeats change nothing.
      erase.push_back(entry(next + 1000));
      if (!erase.empty()) erase.push_back(erase.front());
      std::shuffle(erase.begin(), erase.end(), rng);
      if (c.batch) bulk->BeginBatch();
      ASSERT_TRUE(bulk->EraseMany(0, erase).ok());
      if (c.batch) {
        ASSERT_TRUE(bulk->EndBatch().ok());
      }
      for (const Entry& e : erase) {
        ASSERT_TRUE(each->Erase(0, e).ok());
        model.erase(e);
      }
      const std::vector<Entry> want(model.begin(), model.end());
      ASSERT_EQ(Forward(*each, 0), want);
      for (CdxFile* f : {bulk.get(), each.get()}) {
        uint64_t n = 0;
        ASSERT_TRUE(f->Check(0, &n).ok());
        ASSERT_EQ(n, want.size());
      }
      ASSERT_EQ(ByScan(*bulk, 0, 300), want);
      ASSERT_EQ(Backward(*bulk, 0), want);
      // Some come back and new ones arrive: leaves fill and split again.
      std::vector<Entry> add(erase.begin(), erase.begin() + static_cast<long>(erase.size() / 2));
      for (int i = 0; i < 300; ++i) add.push_back(entry(++next));
      for (CdxFile* f : {bulk.get(), each.get()}) ASSERT_TRUE(f->InsertMany(0, add).ok());
      model.insert(add.begin(), add.end());
    }
    const std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(ByScan(*bulk, 0, 500), want);
    EXPECT_EQ(ByScan(*each, 0, 500), want);
    std::unique_ptr<CdxFile> reader;
    ASSERT_TRUE(CdxFile::Open(dir.file("bulk.cdx"), true, &reader).ok());
    EXPECT_EQ(ByScan(*reader, 0, 700), want);
    EXPECT_TRUE(reader->Check(0).ok());
  }
}

// Keys too long for more than two to an interior page, added in key order
// (rising or falling, one at a time or many at once): the tree stays
// shallow enough to take thousands of them, as a tag on a long text field
// must.
TEST(CdxFileTest, LongKeysAddedInOrderKeepTheTreeShallow) {
  const struct {
    bool rising;
    size_t chunk;  // entries per call; 1: Insert
  } cases[] = {{true, 1}, {false, 1}, {true, 100}, {false, 100}};
  constexpr uint32_t kEntries = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rising ? "rising" : "falling") + " chunk " + std::to_string(c.chunk));
    TempDir dir;
    auto f = CreateIndex(dir.file("long.cdx"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->BuildTag(CharTag("L", 200), {}).ok());
    Model model;
    std::vector<Entry> chunk;
    for (uint32_t n = 1; n <= kEntries; ++n) {
      std::string k = std::to_string(c.rising ? n : kEntries + 1 - n);
      k = std::string(7 - k.size(), '0') + k + std::string(193, static_cast<char>('a' + n % 26));
      chunk.push_back(Entry{k, n});
      model.insert(chunk.back());
      if (chunk.size() == c.chunk) {
        ASSERT_TRUE(c.chunk == 1 ? f->Insert(0, chunk[0]).ok() : f->InsertMany(0, chunk).ok()) << "entry " << n;
        chunk.clear();
      }
    }
    uint64_t n = 0;
    ASSERT_TRUE(f->Check(0, &n).ok());
    EXPECT_EQ(n, model.size());
    EXPECT_EQ(ByScan(*f, 0, 500), std::vector<Entry>(model.begin(), model.end()));
  }
}

TEST(CdxFileTest, InsertEraseKeepOrderAndReadableByIndexDump) {
  TempDir dir;
  const std::string path = dir.file("mix.cdx");
  auto f = CreateIndex(path);
  ASSERT_TRUE(f);
  std::mt19937 rng(77);
  std::vector<Entry> initial;
  for (uint32_t r = 1; r <= 3000; ++r)
    initial.push_back(Entry{Pad(std::to_string(rng() % 400), 8), r});
  ASSERT_TRUE(f->BuildTag(CharTag("MIX", 8), initial).ok());
  Model model(initial.begin(), initial.end());
  for (int i = 0; i < 4000; ++i) {
    if (rng() % 3 == 0) {
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      ASSERT_TRUE(f->Erase(0, *it).ok());
      model.erase(it);
    } else {
      const Entry e{Pad(std::to_string(rng() % 400), 8),
                    3000 + static_cast<uint32_t>(rng() % 900000)};
      ASSERT_TRUE(f->Insert(0, e).ok());
      model.insert(e);
    }
  }
  // Inserting what is there and erasing what is not change nothing.
  ASSERT_TRUE(f->Insert(0, *model.begin()).ok());
  ASSERT_TRUE(f->Erase(0, Entry{Pad("nothing", 8), 1}).ok());
  bool found = false;
  ASSERT_TRUE(f->Find(0, *model.rbegin(), &found).ok());
  EXPECT_TRUE(found);
  ASSERT_TRUE(f->Find(0, Entry{model.rbegin()->key, model.rbegin()->recno + 1}, &found).ok());
  EXPECT_FALSE(found);
  const std::vector<Entry> want(model.begin(), model.end());
  ASSERT_TRUE(f->Check(0).ok());
  EXPECT_EQ(Forward(*f, 0), want);
  EXPECT_EQ(Backward(*f, 0), want);
  EXPECT_EQ(ByScan(*f, 0, 1000), want);
  const auto dump = IndexDump(path, "MIX", "char");
  if (dump) {
    EXPECT_EQ(*dump, DumpLines(want));
  }
}

TEST(CdxFileTest, ChangesOfOneObjectAreSeenByAnother) {
  TempDir dir;
  const std::string path = dir.file("shared.cdx");
  auto writer = CreateIndex(path);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->BuildTag(CharTag("K", 4), {Entry{"BBBB", 1}}).ok());
  std::unique_ptr<CdxFile> reader;
  ASSERT_TRUE(CdxFile::Open(path, true, &reader).ok());
  std::optional<Entry> e;
  ASSERT_TRUE(reader->First(0, &e).ok());
  EXPECT_EQ(e, (Entry{"BBBB", 1}));
  for (uint32_t r = 2; r < 400; ++r) ASSERT_TRUE(writer->Insert(0, Entry{"AAAA", r}).ok());
  ASSERT_TRUE(reader->First(0, &e).ok());
  EXPECT_EQ(e, (Entry{"AAAA", 2}));
  ASSERT_TRUE(reader->Next(0, Entry{"AAAA", 399}, &e).ok());
  EXPECT_EQ(e, (Entry{"BBBB", 1}));
  // A tag added by the writer shows after Reload, signalled by the counter.
  const uint32_t counter = reader->ChangeCounter();
  ASSERT_TRUE(writer->BuildTag(CharTag("K2", 4), {}).ok());
  EXPECT_NE(reader->ChangeCounter(), counter);
  ASSERT_TRUE(reader->Reload().ok());
  EXPECT_EQ(reader->Tags().size(), 2u);
  // The counter of a tag moves with its entries, and when it is removed.
  uint32_t before = 0, after = 0;
  ASSERT_TRUE(reader->TagCounter(0, &before).ok());
  ASSERT_TRUE(writer->Insert(0, Entry{"CCCC", 400}).ok());
  ASSERT_TRUE(reader->TagCounter(0, &after).ok());
  EXPECT_NE(after, before);
  ASSERT_TRUE(writer->Insert(0, Entry{"CCCC", 400}).ok());  // already there: no change
  ASSERT_TRUE(reader->TagCounter(0, &before).ok());
  EXPECT_EQ(before, after);
  ASSERT_TRUE(writer->RemoveTag("K").ok());
  ASSERT_TRUE(reader->TagCounter(0, &after).ok());
  EXPECT_NE(after, before);
  EXPECT_TRUE(reader->TagCounter(2, &after).IsInvalidArgument());
}

// Inside a batch the writer sees its changes and the file does not; EndBatch
// (or closing the object) writes them all.
TEST(CdxFileTest, BatchHoldsWritesUntilEnded) {
  TempDir dir;
  const std::string path = dir.file("batch.cdx");
  auto f = CreateIndex(path);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->BuildTag(CharTag("B", 6), {Entry{"MIDDLE", 1}}).ok());
  std::unique_ptr<CdxFile> reader;
  ASSERT_TRUE(CdxFile::Open(path, true, &reader).ok());
  const std::string before = testing_support::ReadFileBytes(path);
  std::vector<Entry> want{{"MIDDLE", 1}};
  f->BeginBatch();
  for (uint32_t r = 2; r <= 3000; ++r) {
    const Entry e{Pad(std::to_string(r * 7919 % 10007), 6), r};
    ASSERT_TRUE(f->Insert(0, e).ok());
    want.push_back(e);
  }
  ASSERT_TRUE(f->Erase(0, Entry{"MIDDLE", 1}).ok());
  want.erase(want.begin());
  want = Sorted(want);
  EXPECT_EQ(Forward(*f, 0), want);
  EXPECT_TRUE(f->Check(0).ok());
  EXPECT_EQ(testing_support::ReadFileBytes(path), before);
  EXPECT_EQ(Forward(*reader, 0), (std::vector<Entry>{{"MIDDLE", 1}}));
  ASSERT_TRUE(f->EndBatch().ok());
  EXPECT_EQ(Forward(*reader, 0), want);
  EXPECT_TRUE(reader->Check(0).ok());
  const auto dump = IndexDump(path, "B", "char");
  if (dump) {
    EXPECT_EQ(*dump, DumpLines(want));
  }
  // A batch left open is written when the object goes.
  f->BeginBatch();
  ASSERT_TRUE(f->Insert(0, Entry{"ZZZZZZ", 9999}).ok());
  f.reset();
  std::optional<Entry> last;
  ASSERT_TRUE(reader->Last(0, &last).ok());
  EXPECT_EQ(last, (Entry{"ZZZZZZ", 9999}));
}

// An index whose one tag K holds the numbers 1..count as keys of 6.
std::unique_ptr<CdxFile> IndexOfNumbers(const std::string& path, uint32_t count, std::vector<Entry>* entries) {
  auto f = CreateIndex(path);
  entries->clear();
  for (uint32_t r = 1; r <= count; ++r) entries->push_back(Entry{Pad(std::to_string(r), 6), r});
  if (f && !f->BuildTag(CharTag("K", 6), *entries).ok()) f.reset();
  return f;
}

// A tag found damaged by one object is mended by another from the journal a
// dead writer left (which moves no counter of the tag directory): the note
// goes with it, and the first object may walk the tag again.
TEST(CdxFileTest, ADamageNoteGoesWhenAnotherObjectMendsTheTag) {
  TempDir dir;
  const std::string path = dir.file("mended.cdx");
  std::vector<Entry> entries;
  auto writer = IndexOfNumbers(path, 300, &entries);
  ASSERT_TRUE(writer);
  std::unique_ptr<CdxFile> reader;
  ASSERT_TRUE(CdxFile::Open(path, true, &reader).ok());
  const uint32_t directory = reader->ChangeCounter();
  // A writer that changes the tag under its mark and dies.
  ASSERT_TRUE(writer->StartJournal(300).ok());
  ASSERT_TRUE(writer->SetUpdateMark(true).ok());
  for (uint32_t r = 301; r <= 340; ++r) ASSERT_TRUE(writer->Insert(0, Entry{Pad(std::to_string(r), 6), r}).ok());
  reader->MarkDamaged(0);
  ASSERT_TRUE(reader->TagDamaged(0));
  std::unique_ptr<CdxFile> mender;
  ASSERT_TRUE(CdxFile::Open(path, false, &mender).ok());
  CdxFile::Intent intent;
  ASSERT_TRUE(mender->RollBack(&intent).ok());
  ASSERT_TRUE(mender->SetCommitCounter(1, true).ok());
  mender->DropJournal();
  EXPECT_EQ(reader->ChangeCounter(), directory);
  EXPECT_FALSE(reader->TagDamaged(0));
  EXPECT_EQ(Forward(*reader, 0), Sorted(entries));
  // Found damaged again, the note holds while the tag stays as it is.
  reader->MarkDamaged(0);
  EXPECT_TRUE(reader->TagDamaged(0));
  EXPECT_TRUE(reader->TagDamaged(0));
}

// The journal keeps no image of a tag header whose change counter alone
// moved. A later flush of the same run that moves the root saves the header
// as the file holds it then: the repair still puts back the tree of the mark.
TEST(CdxFileTest, ARepairPutsBackARootMovedAfterACounterOnlyFlush) {
  TempDir dir;
  const std::string path = dir.file("root.cdx");
  std::vector<Entry> entries;
  auto writer = IndexOfNumbers(path, 300, &entries);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->StartJournal(300).ok());
  ASSERT_TRUE(writer->SetUpdateMark(true).ok());
  writer->BeginBatch();
  ASSERT_TRUE(writer->Insert(0, Entry{Pad("150", 6), 301}).ok());
  ASSERT_TRUE(writer->EndBatch().ok());
  writer->BeginBatch();
  for (uint32_t r = 302; r <= 6000; ++r) ASSERT_TRUE(writer->Insert(0, Entry{Pad(std::to_string(r), 6), r}).ok());
  ASSERT_TRUE(writer->EndBatch().ok());
  writer.reset();  // dies under the mark (its journal's run stays live)
  std::unique_ptr<CdxFile> mender;
  ASSERT_TRUE(CdxFile::Open(path, false, &mender).ok());
  CdxFile::Intent intent;
  ASSERT_TRUE(mender->RollBack(&intent).ok());
  EXPECT_EQ(Forward(*mender, 0), Sorted(entries));
  EXPECT_TRUE(mender->Check(0).ok());
}

TEST(CdxFileTest, PrefixBounds) {
  TempDir dir;
  auto f = CreateIndex(dir.file("prefix.cdx"));
  ASSERT_TRUE(f);
  const std::vector<Entry> entries = {
      {"--    ", 1}, {"AB    ", 2}, {"ABC   ", 3}, {"ABC   ", 4}, {"ABCD  ", 5},
      {"ABD   ", 6}, {"B     ", 7}, {"ROSSI ", 8}, {"ROSSIA", 9}, {"\xAF     ", 10},
  };
  ASSERT_TRUE(f->BuildTag(CharTag("P", 6), entries).ok());
  const struct {
    const char* prefix;
    uint32_t lower;  // 0: none
    uint32_t upper;
  } cases[] = {
      {"", 1, 10},       // empty: everything
      {"AB", 2, 6},      // keys beginning with AB
      {"ABC", 3, 5},     // equal keys by record number, then the longer key
      {"ABC ", 3, 4},    // trailing blank is significant
      {"ROSSI ", 8, 8},  // a padded name is not a prefix of a longer one
      {"ROSSI", 8, 9},
      {"AA", 2, 1},  // between keys: empty range (lower > upper)
      {"-- ", 1, 1},
      {"qqzzz", 10, 9},  // a key nobody has: after every ASCII key, before 0xAF
      {"\xB0", 0, 10},
      {"\x01", 1, 0},
      {"ABCD  xyz", 5, 5},  // longer than the key: cut to the key length
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("prefix '") + c.prefix + "'");
    std::optional<Entry> lo, hi;
    ASSERT_TRUE(f->LowerBound(0, c.prefix, &lo).ok());
    ASSERT_TRUE(f->PrefixUpperBound(0, c.prefix, &hi).ok());
    EXPECT_EQ(lo ? lo->recno : 0u, c.lower);
    EXPECT_EQ(hi ? hi->recno : 0u, c.upper);
  }
  std::optional<Entry> e;
  ASSERT_TRUE(f->Prev(0, Entry{"ABC   ", 4}, &e).ok());
  EXPECT_EQ(e, (Entry{"ABC   ", 3}));
  ASSERT_TRUE(f->Next(0, Entry{"ABC   ", 4}, &e).ok());
  EXPECT_EQ(e, (Entry{"ABCD  ", 5}));
  ASSERT_TRUE(f->Next(0, Entry{"ABC   ", 0xFFFFFFFFu}, &e).ok());
  EXPECT_EQ(e, (Entry{"ABCD  ", 5}));
  ASSERT_TRUE(f->Prev(0, Entry{"--    ", 1}, &e).ok());
  EXPECT_FALSE(e);
  ASSERT_TRUE(f->Next(0, Entry{"\xAF     ", 10}, &e).ok());
  EXPECT_FALSE(e);
}

// A split sets the page after it to follow the new page only where that page
// says it follows the page split: a link that disagrees is damage, reported,
// never written over.
TEST(CdxFileTest, SplitChecksTheLinkOfThePageAfter) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "whole");
    TempDir dir;
    const std::string path = dir.file("link.cdx");
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 2000; ++r) entries.push_back(Entry{Pad(std::to_string(r), 10), r});
    {
      auto f = CreateIndex(path);
      ASSERT_TRUE(f);
      ASSERT_TRUE(f->BuildTag(CharTag("K", 10), entries).ok());
    }
    std::string bytes = testing_support::ReadFileBytes(path);
    const uint32_t firstLeaf = 1536 + 1024;  // after the file header, the directory and the tag header
    const uint32_t secondLeaf = cdx::ReadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + firstLeaf + 8);
    ASSERT_LT(secondLeaf + 8, bytes.size());
    if (damaged) cdx::WriteLe32(reinterpret_cast<uint8_t*>(bytes.data()) + secondLeaf + 4, secondLeaf);
    ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes));
    std::unique_ptr<CdxFile> f;
    ASSERT_TRUE(CdxFile::Open(path, false, &f).ok());
    // Keys that all go into the first (full) leaf, between its first two.
    std::vector<Entry> more;
    for (uint32_t r = 1; r <= 40; ++r) more.push_back(Entry{Pad("1", 10), 100000 + r});
    const Status s = f->InsertMany(0, more);
    if (damaged) {
      EXPECT_TRUE(s.IsCorrupt()) << s.ToString();
    } else {
      ASSERT_TRUE(s.ok()) << s.ToString();
      ASSERT_TRUE(f->Check(0).ok());
    }
  }
}

// Damaged files are reported, never read past their end or walked forever.
TEST(CdxFileTest, CorruptFilesAreReported) {
  TempDir dir;
  const std::string good = dir.file("good.cdx");
  {
    auto f = CreateIndex(good);
    ASSERT_TRUE(f);
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 2000; ++r) entries.push_back(Entry{Pad(std::to_string(r), 10), r});
    ASSERT_TRUE(f->BuildTag(CharTag("K", 10), entries).ok());
  }
  const std::string bytes = testing_support::ReadFileBytes(good);
  ASSERT_GT(bytes.size(), 4096u);
  const uint32_t tagHeader = 1536;  // first tag after the file header and the directory page
  const uint32_t root = cdx::ReadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + tagHeader);
  const auto patch = [&](uint32_t off, std::string with) {
    std::string b = bytes;
    b.replace(off, with.size(), with);
    return b;
  };
  const std::string le = [&] {
    std::string s(4, '\0');
    cdx::WriteLe32(reinterpret_cast<uint8_t*>(s.data()), root);
    return s;
  }();
  // The last leaf is the last child of the root; its right link is sent back
  // to the first leaf, which follows the tag header.
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint32_t rootKeys = raw[root + 2] | (raw[root + 3] << 8);
  const uint32_t lastLeaf = cdx::ReadBe32(raw + root + 12 + (rootKeys - 1) * 18 + 14);
  std::string firstLeaf(4, '\0');
  cdx::WriteLe32(reinterpret_cast<uint8_t*>(firstLeaf.data()), tagHeader + 1024);
  const struct {
    const char* what;
    std::string file;
    bool opens;
  } cases[] = {
      {"leaf chain looping back", patch(lastLeaf + 8, firstLeaf), true},
      {"truncated header", bytes.substr(0, 700), false},
      {"truncated directory", bytes.substr(0, 1100), false},
      {"truncated tree", bytes.substr(0, bytes.size() - 2048), true},
      {"root past the end", patch(tagHeader, std::string("\x00\x00\x00\x7f", 4)), true},
      {"root not aligned", patch(tagHeader, std::string("\x01\x06\x00\x00", 4)), true},
      {"root pointing to itself as a child",
       patch(root + 12 + 10 + 4, std::string(le.rbegin(), le.rend())), true},
      {"huge key count", patch(root + 2, std::string("\xff\x7f", 2)), true},
      {"bad key length", patch(tagHeader + 12, std::string("\x00\x10", 2)), false},
      {"bad page attributes", patch(root, std::string("\x09\x00", 2)), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("bad.cdx");
    unlink(path.c_str());
    ASSERT_TRUE(testing_support::WriteFileBytes(path, c.file));
    std::unique_ptr<CdxFile> f;
    const Status s = CdxFile::Open(path, false, &f);
    ASSERT_EQ(s.ok(), c.opens) << s.ToString();
    if (!s.ok()) {
      EXPECT_TRUE(s.IsCorrupt()) << s.ToString();
      continue;
    }
    EXPECT_TRUE(f->Check(0).IsCorrupt());
    std::optional<Entry> e;
    Status walk = f->First(0, &e);
    for (int i = 0; walk.ok() && e && i < 5000; ++i) {
      const Entry cur = *e;
      walk = f->Next(0, cur, &e);
    }
    EXPECT_FALSE(walk.ok() && e) << "walk did not end";
    EXPECT_FALSE(f->Insert(0, Entry{Pad("1", 10), 9999}).ok() && f->Check(0).ok());
  }
}


uint64_t FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return static_cast<uint64_t>(size);
}

// Pages emptied by erasing are used again by the splits of later inserts,
// and a tag written anew goes over the tree it replaces: neither ordinary
// changes nor rebuilds make the file grow round after round, and what is
// left reads the same in index_dump.
TEST(CdxFileTest, FreedPagesAndReplacedTreesAreUsedAgain) {
  TempDir dir;
  const std::string path = dir.file("reuse.cdx");
  auto f = CreateIndex(path);
  ASSERT_TRUE(f->BuildTag(CharTag("A", 12), {}).ok());
  ASSERT_TRUE(f->BuildTag(CharTag("B", 12), {}).ok());
  std::mt19937 rng(7);
  Model model;
  uint64_t peak = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Fill, then empty most of it: the emptied leaves go to the chain.
    for (uint32_t n = 1; n <= 3000; ++n) {
      const Entry e{Pad("K" + std::to_string(rng() % 100000), 12), n};
      ASSERT_TRUE(f->Insert(0, e).ok());
      model.insert(e);
    }
    for (auto it = model.begin(); it != model.end();) {
      if (rng() % 10 != 0) {
        ASSERT_TRUE(f->Erase(0, *it).ok());
        it = model.erase(it);
      } else {
        ++it;
      }
    }
    if (round == 1) peak = FileSize(path);
    if (round > 1) { EXPECT_LE(FileSize(path), peak + 8 * cdx::kPageSize); }
  }
  ASSERT_TRUE(f->Check(0).ok());
  EXPECT_EQ(Forward(*f, 0), std::vector<Entry>(model.begin(), model.end()));

  // Tags written anew over and over: the file stays as it is.
  std::vector<Entry> entries;
  for (uint32_t n = 1; n <= 5000; ++n) entries.push_back(Entry{Pad("R" + std::to_string(n * 7919 % 5000), 12), n});
  ASSERT_TRUE(f->BuildTag(CharTag("B", 12), entries).ok());
  const uint64_t built = FileSize(path);
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(f->BuildTags({CharTag("A", 12), CharTag("B", 12)},
                             {std::vector<Entry>(model.begin(), model.end()), entries})
                    .ok());
    EXPECT_LE(FileSize(path), built) << "round " << round;
  }
  // Another object (another process) reads the trees written over old pages.
  std::unique_ptr<CdxFile> other;
  ASSERT_TRUE(CdxFile::Open(path, true, &other).ok());
  for (int t = 0; t < 2; ++t) {
    ASSERT_TRUE(other->Check(t).ok());
  }
  EXPECT_EQ(Forward(*other, 0), std::vector<Entry>(model.begin(), model.end()));
  std::sort(entries.begin(), entries.end(), EntryLess());
  EXPECT_EQ(Forward(*other, 1), entries);
  if (const auto dump = IndexDump(path, "B", "char")) {
    EXPECT_EQ(*dump, DumpLines(entries));
  }
  if (const auto dump = IndexDump(path, "A", "char")) {
    EXPECT_EQ(*dump, DumpLines(std::vector<Entry>(model.begin(), model.end())));
  }
}

// A chain of unused pages that leads to a page a tree uses (a file changed by
// a writer that died half way) is dropped, never followed into the tree.
TEST(CdxFileTest, ChainLeadingIntoATreeIsDropped) {
  TempDir dir;
  const std::string path = dir.file("chain.cdx");
  auto f = CreateIndex(path);
  std::vector<Entry> entries;
  for (uint32_t n = 1; n <= 2000; ++n) entries.push_back(Entry{Pad("E" + std::to_string(n), 12), n});
  ASSERT_TRUE(f->BuildTag(CharTag("A", 12), entries).ok());
  // The chain's head points at the directory's page.
  {
    FILE* raw = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(raw, nullptr);
    uint8_t head[4];
    cdx::WriteLe32(head, cdx::kHeaderSize);
    std::fseek(raw, cdx::kHeaderFreeChainOffset, SEEK_SET);
    std::fwrite(head, 1, sizeof head, raw);
    std::fclose(raw);
  }
  std::unique_ptr<CdxFile> g;
  ASSERT_TRUE(CdxFile::Open(path, false, &g).ok());
  for (uint32_t n = 2001; n <= 4000; ++n) {
    const Entry e{Pad("E" + std::to_string(n), 12), n};
    ASSERT_TRUE(g->Insert(0, e).ok());
    entries.push_back(e);
  }
  ASSERT_TRUE(g->Check(0).ok());
  std::sort(entries.begin(), entries.end(), EntryLess());
  EXPECT_EQ(Forward(*g, 0), entries);
  EXPECT_EQ(g->Tags().size(), 1u);
}


// Keys added in order inside the tree (at the end of each group of keys that
// share a prefix, as a tag on a field blank in most records gets them) fill
// the leaves they go into: the tag takes about the pages a fresh build of the
// same entries takes, not twice as many half-empty ones.
TEST(CdxFileTest, RunsAddedInsideTheTreeFillTheirLeaves) {
  TempDir dir;
  const std::string path = dir.file("runs.cdx");
  auto f = CreateIndex(path);
  ASSERT_TRUE(f->BuildTag(CharTag("R", 14), {}).ok());
  Model model;
  uint32_t recno = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    std::vector<Entry> chunk;
    for (int i = 0; i < 600; ++i) {
      ++recno;
      const char group = i % 10 == 9 ? 'C' : i % 10 == 8 ? 'B' : 'A';
      char key[16];
      std::snprintf(key, sizeof key, "%c%012u", group, recno);
      chunk.push_back(Entry{Pad(key, 14), recno});
    }
    model.insert(chunk.begin(), chunk.end());
    f->BeginBatch();
    ASSERT_TRUE(f->InsertMany(0, chunk).ok());
    ASSERT_TRUE(f->EndBatch().ok());
    uint64_t n = 0;
    ASSERT_TRUE(f->Check(0, &n).ok());
    ASSERT_EQ(n, model.size());
  }
  const std::vector<Entry> want(model.begin(), model.end());
  EXPECT_EQ(ByScan(*f, 0, 1000), want);
  EXPECT_EQ(Backward(*f, 0), want);
  const std::string freshPath = dir.file("fresh.cdx");
  auto fresh = CreateIndex(freshPath);
  ASSERT_TRUE(fresh->BuildTag(CharTag("R", 14), want).ok());
  EXPECT_LE(FileSize(path), FileSize(freshPath) * 3 / 2);
}

}  // namespace cdx_file_test
}  // namespace db
