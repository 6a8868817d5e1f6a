// The byte layout of a compound index (.cdx): the 1024-byte header of a tag
// (and of the tag directory, which is laid out like a tag), and the 512-byte
// pages of its B-tree, decoded into plain structs and encoded back.
//
// Pages:
// - Interior page: attributes, key count, left and right sibling, then per
//   entry the full key, the record number and the child page (both 4 bytes
//   big-endian). An entry holds the greatest (key, recno) of its child.
// - Leaf page: attributes, key count, siblings, free space, record-number
//   mask, duplicate and trailing masks, their bit widths and the entry size;
//   the entries (record number | duplicate count | trailing count, packed
//   little-endian) grow from the front, the key bytes that are neither shared
//   with the previous key nor trailing fill bytes grow from the back.
// Header integers are little-endian; the change counter is kept as FoxPro
// keeps it (big-endian) and is only ever compared and incremented.
// Decoding checks every count and length against the page, so a damaged page
// is reported as Corrupt and never read out of bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/status.h"

namespace db::cdx {

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kHeaderSize = 1024;
inline constexpr int kMaxKeyLen = 240;
inline constexpr uint32_t kNoPage = 0xFFFFFFFFu;
inline constexpr uint16_t kAttrRoot = 1;
inline constexpr uint16_t kAttrLeaf = 2;
// FoxPro also sets 4 on some pages; it is kept as found and means nothing here.
inline constexpr size_t kLeafSpace = kPageSize - 24;        // bytes for entries and keys
inline constexpr size_t kInteriorSpace = kPageSize - 12;    // bytes for entries
inline constexpr size_t kExprPoolSize = kHeaderSize - 512;  // key and FOR texts

// Index option bits of a header.
inline constexpr uint8_t kOptUnique = 0x01;
inline constexpr uint8_t kOptFor = 0x08;
inline constexpr uint8_t kOptCompact = 0x20;
inline constexpr uint8_t kOptCompound = 0x40;
inline constexpr uint8_t kOptStructure = 0x80;

// How the keys of one tree are stored: their length, the byte that trailing
// compression removes when reading, and whether writing compresses it.
struct KeyFormat {
  int keyLen = 0;
  char fill = ' ';
  bool compressTrail = true;
};

// One page entry; child is meaningful in interior pages only.
struct Item {
  std::string key;
  uint32_t recno = 0;
  uint32_t child = 0;
  // How a leaf stores the key, worked out by EncodeNode and kept for the next
  // encoding of the same page (-1: not known yet): the trailing fill bytes,
  // and the leading bytes shared with the item before it. Whoever puts
  // another item right before this one in a leaf resets `dup`.
  mutable int16_t dup = -1;
  mutable int16_t trail = -1;
};

// (key, recno) order: unsigned bytes, then record number.
int CompareItem(const std::string& aKey, uint32_t aRec, const std::string& bKey, uint32_t bRec);

struct Node {
  uint16_t attr = kAttrLeaf;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  uint16_t freeSpace = 0;  // as read from a leaf; recomputed when encoding
  size_t used = 0;         // bytes of entries and keys, as decoded from a leaf
  std::vector<Item> items;
  // A leaf as it was last encoded (by EncodeNode) and how many of its
  // leading items are still those the page holds: the next encoding copies
  // their part of the page and encodes only the items after them. Whoever
  // changes the items tells from which position on (ItemsChangedFrom).
  std::vector<uint8_t> image;
  size_t imageItems = 0;

  void KeepImage(const uint8_t* page) {
    image.assign(page, page + kPageSize);
    imageItems = items.size();
  }
  void ItemsChangedFrom(size_t pos) {
    imageItems = std::min(imageItems, pos);
    if (imageItems == 0) image.clear();
  }
  void ItemsChanged() { ItemsChangedFrom(0); }
  bool leaf() const { return (attr & kAttrLeaf) != 0; }
  bool root() const { return (attr & kAttrRoot) != 0; }
};

// Decodes a page (kPageSize bytes).
Status DecodeNode(const uint8_t* page, const KeyFormat& fmt, Node* out);

// Whether the items [begin, end) fit in one page of the node's kind.
bool LeafFits(const std::vector<Item>& items, size_t begin, size_t end, const KeyFormat& fmt);
bool InteriorFits(size_t count, const KeyFormat& fmt);
// The bytes of `key` a leaf stores after `prev` (null: first of its page):
// those neither shared with prev nor trailing fill bytes.
size_t StoredKeyBytes(const std::string* prev, const std::string& key, const KeyFormat& fmt);
// The same for items[i] of a leaf after items[i - 1], with the counts kept
// in the items (as EncodeNode keeps them): worked out once per item.
size_t StoredKeyBytesAt(const std::vector<Item>& items, size_t i, const KeyFormat& fmt);
// What `key` stores in a leaf between items[at - 1] and items[at] (either
// may be missing), and what items[at] then stores after it (0 without it).
std::pair<size_t, size_t> StoredKeyBytesBetween(const std::vector<Item>& items, size_t at, const std::string& key,
                                                const KeyFormat& fmt);
// Whether `count` items storing `keyBytes` key bytes in all, the greatest
// record number maxRecno, fit in one leaf (what LeafFits works out).
bool LeafFitsBytes(size_t count, size_t keyBytes, uint32_t maxRecno, const KeyFormat& fmt);
bool NodeFits(const Node& node, const KeyFormat& fmt);

// Whether a leaf being filled in key order still fits: bulk building adds
// items one at a time and starts a new page when TryAdd refuses.
class LeafSizer {
 public:
  explicit LeafSizer(const KeyFormat& fmt) : fmt_(fmt) {}
  // Adds the item when the leaf still fits with it; false (nothing added) when not.
  bool TryAdd(const std::string& key, uint32_t recno);
  void Clear();

 private:
  KeyFormat fmt_;
  std::string prev_;
  int prevTrail_ = 0;
  size_t count_ = 0;
  size_t keyBytes_ = 0;
  uint32_t maxRecno_ = 0;
};

// Encodes a node into a page; false (page zeroed) when it does not fit.
bool EncodeNode(const Node& node, const KeyFormat& fmt, uint8_t* page);

// The header of a tag, or of the directory.
struct Header {
  uint32_t root = 0;
  uint32_t freeList = 0;
  uint32_t counter = 0;
  int keyLen = 0;
  uint8_t options = kOptCompact | kOptCompound;
  uint8_t signature = 1;
  bool descending = false;
  std::string keyExpr;
  std::string forExpr;
};

// Decodes kHeaderSize bytes; Corrupt when lengths or pool positions are out of range.
Status DecodeHeader(const uint8_t* buf, Header* out);
// Encodes into kHeaderSize zeroed bytes; false when the texts exceed the pool.
bool EncodeHeader(const Header& h, uint8_t* buf);

// Byte offsets inside a header.
inline constexpr uint32_t kHeaderRootOffset = 0;
inline constexpr uint32_t kHeaderCounterOffset = 8;
// Four bytes of the file header's reserved area (16..501, zero in files of
// other programs, which never look at them): the "being updated" mark.
inline constexpr uint32_t kHeaderUpdateMarkOffset = 16;
inline constexpr char kUpdateMark[4] = {'Z', 'U', 'P', 'D'};
// The four reserved bytes after the mark: the commit counter (big-endian),
// moved by every commit to the table, so that a reader knows with one read
// whether what it holds of the table and its tags is still what the files say.
inline constexpr uint32_t kHeaderCommitOffset = 20;
// The four reserved bytes after the commit counter: the damage mark, set by
// whoever finds a tag of the file damaged, so that every writer repairs the
// index before it writes; cleared by the rebuild.
inline constexpr uint32_t kHeaderDamageMarkOffset = 24;
inline constexpr char kDamageMark[4] = {'Z', 'D', 'M', 'G'};
// The four reserved bytes after the damage mark: the first page of the
// chain of pages no tree uses (0: none). Each page of the chain begins with
// kFreePageMark and the offset of the next (little-endian, 0 at the end); no
// tree page begins so (its attributes are 0..7), so a chain that leads to a
// page a tree took back is told apart and dropped.
inline constexpr uint32_t kHeaderFreeChainOffset = 28;
inline constexpr char kFreePageMark[4] = {'Z', 'F', 'R', 'E'};

uint32_t ReadLe32(const uint8_t* p);
void WriteLe32(uint8_t* p, uint32_t v);
uint32_t ReadBe32(const uint8_t* p);
void WriteBe32(uint8_t* p, uint32_t v);

}  // namespace db::cdx
