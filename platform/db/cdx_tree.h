// The B-tree of one compound-index tag (or of the tag directory) on an open
// file descriptor: search, insert and erase with page splits, bulk building
// and a structural check. Every call first reads the tag header; decoded
// pages kept from earlier calls (NodeCache) are used only while the header's
// change counter is the one they were read under, so changes made by other
// processes are always seen. Reads move from leaf to leaf through the parents'
// entries and check the sibling links against them; a page met twice in one
// walk, a link that disagrees, a page out of the file or keys out of order in
// a run give Corrupt, never a loop or a silent jump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/cdx_io.h"
#include "platform/db/cdx_page.h"
#include "platform/db/status.h"

namespace db::cdx {

// Decoded pages of one tree kept between calls, valid while the tag header's
// change counter equals `counter`. Not thread-safe: one per owner.
struct NodeCache {
  bool valid = false;
  uint32_t counter = 0;
  std::unordered_map<uint32_t, std::shared_ptr<const Node>> interior;
  std::unordered_map<uint32_t, std::shared_ptr<const Node>> leaves;
  std::shared_ptr<Node> spare;  // a page let go of, decoded over by the next read
};

class Tree {
 public:
  // A monotone test on (key, recno) order: false for a prefix of the entries,
  // true for the rest.
  using Pred = std::function<bool(const Item&)>;

  // cache may be null (every page read from the file).
  Tree(PageIo* io, uint32_t headerOffset, const KeyFormat& fmt, NodeCache* cache = nullptr)
      : io_(io), header_(headerOffset), fmt_(fmt), cache_(cache) {}

  // The first entry for which pred holds (none when it holds for none).
  Status FindFirst(const Pred& pred, std::optional<Item>* out) const;
  // The last entry for which pred does not hold (none when it holds for all).
  Status FindLastNot(const Pred& pred, std::optional<Item>* out) const;
  // Up to max entries in order, from the first for which pred holds.
  Status Collect(const Pred& pred, size_t max, std::vector<Item>* out) const;
  // Up to max entries in reverse order, from the last for which pred does
  // not hold.
  Status CollectBack(const Pred& pred, size_t max, std::vector<Item>* out) const;

  // Adds/removes one (key, recno); *changed says whether the tree changed.
  // Both bump the header's change counter when they change something.
  Status Insert(const std::string& key, uint32_t recno, bool* changed) const;
  Status Erase(const std::string& key, uint32_t recno, bool* changed) const;
  // Adds items sorted by (key, recno) without duplicates, those already there
  // left out: each leaf takes every item that falls into it while they fit,
  // and is written once for them (the items of a bulk append mostly fall
  // into the same leaves). The header's change counter moves once per leaf.
  // The keys are moved out of `sorted`.
  Status InsertSorted(std::vector<Item> sorted) const;
  // Removes items sorted by (key, recno) without duplicates, those not there
  // left out: each leaf loses every item that falls into it and is written
  // once. A leaf that would be left empty keeps one of them, which then
  // goes as Erase takes it (an emptied page leaves the tree there).
  Status EraseSorted(const std::vector<Item>& sorted) const;

  // Validates the whole tree (see CdxFile::Check).
  Status Check(uint64_t* entries) const;

  // Writes the pages of a tree holding the given sorted, unique items at the
  // end of the file and returns its root page; the header is the caller's.
  // The keys are moved out of `sorted`.
  static Status Build(PageIo* io, const KeyFormat& fmt, std::vector<Item> sorted,
                      uint32_t* root);

  // Bulk building in two steps, so that several trees can be laid out and
  // encoded side by side (neither step touches the file): Plan fills the
  // leaves and the interior levels over them, Encode writes the pages of a
  // planned tree as they go to the file from offset `base` on.
  struct Planned {
    std::vector<std::vector<Node>> levels;  // leaves first, the root last
    size_t perInterior = 0;
    size_t pages = 0;
  };
  static Status Plan(const KeyFormat& fmt, std::vector<Item> sorted, Planned* out);
  // The same for `count` items handed over in order by take(i, &key,
  // &recno): a caller keeping its entries in another shape moves each key
  // straight into its leaf, without a second copy of the whole set.
  using Take = std::function<void(size_t, std::string*, uint32_t*)>;
  static Status Plan(const KeyFormat& fmt, size_t count, const Take& take, Planned* out);
  // `buf` holds out->pages pages, page i going to the file at offsets[i];
  // *root receives the root's offset.
  static Status Encode(const KeyFormat& fmt, const std::vector<uint32_t>& offsets, Planned* planned, uint8_t* buf,
                       uint32_t* root);

  // Every page of the tree (Corrupt when a page is met twice or cannot be
  // read): what a rebuild must leave alone.
  Status Pages(std::vector<uint32_t>* out) const;

 private:
  // A position on a read path (pages shared with the cache).
  struct Pos {
    uint32_t off = 0;
    std::shared_ptr<const Node> node;
    size_t idx = 0;
  };
  // A position on the path of a change: the page as read, made this
  // change's own before it is changed. A page leaves the cache once changed;
  // when nobody else holds it, it is taken over rather than copied.
  struct Step {
    uint32_t off = 0;
    std::shared_ptr<const Node> shared;
    std::optional<Node> own;
    size_t idx = 0;
    NodeCache* cache = nullptr;
    const Node& Get() const { return own ? *own : *shared; }
    Node& Mut();
  };

  // The pages one walk along sibling links has visited.
  struct WalkGuard {
    std::unordered_set<uint32_t> visited;
    Status Visit(uint32_t from, uint32_t to);
  };

  Status Root(uint32_t* root, uint32_t* counter) const;
  Status ReadNode(uint32_t off, Node* node) const;
  Status Load(uint32_t off, std::shared_ptr<const Node>* node) const;
  Status WriteNode(uint32_t off, const Node& node) const;
  // Keeps a page of a change's path, just written, in the cache: it is what
  // the file holds now.
  void Keep(Step* step) const;
  void Remember(uint32_t off, std::shared_ptr<const Node> node) const;
  Status PageLimit(uint64_t* pages) const;
  Status Descend(const Pred& pred, std::vector<Pos>* path) const;
  // Descend from a root just read by Root() in the same call.
  Status DescendFrom(uint32_t root, const Pred& pred, std::vector<Pos>* path) const;
  Status PathForChange(uint32_t root, const Pred& pred, std::vector<Step>* path) const;
  // The root and the header's change counter read now, and the path of a
  // change down to where (key, recno) belongs.
  Status PathToChange(const std::string& key, uint32_t recno, uint32_t* root, uint32_t* counter,
                      std::vector<Step>* path) const;
  // Whether x falls into the leaf at the end of `path`: at every level above,
  // the descent would choose the same entry (x is not past its separator, or
  // the entry is its page's last). For x not before the item the path was
  // found for.
  static bool FallsUnder(const std::vector<Step>& path, const Item& x);
  // The item that what falls into that leaf is not past (null: none).
  static const Item* LeafBound(const std::vector<Step>& path);
  Status Advance(std::vector<Pos>* path, bool forward, WalkGuard* guard, bool* moved) const;
  Status FindPath(const Pred& pred, std::vector<Pos>* path, WalkGuard* guard) const;
  Status StepBack(std::vector<Pos>* path, WalkGuard* guard, std::optional<Item>* out) const;
  // Collect (forward) or CollectBack.
  Status Gather(const Pred& pred, size_t max, bool forward, std::vector<Item>* out) const;
  // `tail`, when not 0, is where the leaf path[level], known not to fit, is
  // cut: items added past the end of the last leaf, or before the first of
  // a leaf, go to a page of their own.
  Status Propagate(std::vector<Step>* path, size_t level, uint32_t* root, size_t tail = 0) const;
  Status Unlink(const Node& node) const;
  Status CollapseRoot(uint32_t* root, std::vector<uint32_t>* freed) const;
  Status FinishChange(uint32_t oldRoot, uint32_t root, uint32_t counter) const;
  void Forget(uint32_t off) const;

  PageIo* io_;
  uint32_t header_;
  KeyFormat fmt_;
  NodeCache* cache_;
};

}  // namespace db::cdx
