#include "platform/db/cdx_page.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace db::cdx {

namespace cdx_page_detail {

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Bits needed to hold v (at least 1).
int BitsFor(uint64_t v) { return std::max(1, static_cast<int>(std::bit_width(v))); }

// The packing of one leaf: entry size and bit widths.
struct LeafLayout {
  int bytes = 0;
  int recBits = 0;
  int dupBits = 0;
  int trailBits = 0;
};

LeafLayout LayoutFor(uint32_t maxRecno, int keyLen) {
  LeafLayout l;
  l.dupBits = l.trailBits = BitsFor(static_cast<uint64_t>(keyLen));
  const int need = BitsFor(maxRecno) + l.dupBits + l.trailBits;
  l.bytes = (need + 7) / 8;
  l.recBits = std::min(32, l.bytes * 8 - l.dupBits - l.trailBits);
  return l;
}

// Every page write measures each key of the page, so both measures below
// compare eight bytes at a time.
uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Trailing fill bytes of a key (0 when the format does not compress them).
int TrailOf(const std::string& key, const KeyFormat& fmt) {
  if (!fmt.compressTrail) return 0;
  const uint64_t fill = 0x0101010101010101ull * static_cast<uint8_t>(fmt.fill);
  size_t i = key.size();
  while (i >= 8 && Word(key.data() + i - 8) == fill) i -= 8;
  while (i > 0 && key[i - 1] == fmt.fill) --i;
  return static_cast<int>(key.size() - i);
}

// Leading bytes shared with the previous key, leaving room for the trail,
// and never more than the previous key stores before its own trail: readers
// that rebuild a key from the previous one without its trailing fill bytes
// (after an all-blank key: from nothing) would otherwise fill the shared
// part with zero bytes.
int DupOf(const std::string& prev, int prevTrail, const std::string& key, int trail) {
  const size_t limit =
      std::min(prev.size() - static_cast<size_t>(prevTrail), key.size() - static_cast<size_t>(trail));
  size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= limit; n += 8) {
      const uint64_t diff = Word(prev.data() + n) ^ Word(key.data() + n);
      if (diff != 0) return static_cast<int>(n + static_cast<size_t>(std::countr_zero(diff) / 8));
    }
  }
  while (n < limit && prev[n] == key[n]) ++n;
  return static_cast<int>(n);
}

// The trailing fill bytes of an item, worked out once and kept.
int TrailOfItem(const Item& it, const KeyFormat& fmt) {
  if (it.trail < 0) it.trail = static_cast<int16_t>(TrailOf(it.key, fmt));
  return it.trail;
}

}  // namespace cdx_page_detail

using cdx_page_detail::DupOf;
using cdx_page_detail::TrailOfItem;
using cdx_page_detail::LayoutFor;
using cdx_page_detail::ReadLe16;
using cdx_page_detail::TrailOf;
using cdx_page_detail::WriteLe16;

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void WriteBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

int CompareItem(const std::string& aKey, uint32_t aRec, const std::string& bKey, uint32_t bRec) {
  const int c = aKey.compare(bKey);  // char_traits<char>::compare is unsigned (memcmp)
  if (c != 0) return c < 0 ? -1 : 1;
  if (aRec != bRec) return aRec < bRec ? -1 : 1;
  return 0;
}

namespace {

Status DecodeLeaf(const uint8_t* page, const KeyFormat& fmt, uint16_t count, Node* out) {
  const int recBits = page[20];
  const int dupBits = page[21];
  const int trailBits = page[22];
  const int bytes = page[23];
  if (count == 0) {
    out->items.clear();
    return Status::OK();
  }
  if (bytes < 1 || bytes > 8 || recBits < 1 || recBits > 32 || dupBits > 16 || trailBits > 16 ||
      recBits + dupBits + trailBits > bytes * 8) {
    return Status::Corrupt("index leaf page with a bad entry layout");
  }
  const size_t entriesEnd = 24 + static_cast<size_t>(count) * bytes;
  if (entriesEnd > kPageSize) return Status::Corrupt("index leaf page with too many keys");
  const uint64_t recMask = (uint64_t{1} << recBits) - 1;
  const uint64_t dupMask = (uint64_t{1} << dupBits) - 1;
  const uint64_t trailMask = (uint64_t{1} << trailBits) - 1;
  const size_t keyLen = static_cast<size_t>(fmt.keyLen);
  size_t keyPos = kPageSize;
  out->items.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    const uint8_t* e = page + 24 + i * bytes;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    const uint32_t recno = static_cast<uint32_t>(v & recMask);
    const size_t dup = static_cast<size_t>((v >> recBits) & dupMask);
    const size_t trail = static_cast<size_t>((v >> (recBits + dupBits)) & trailMask);
    if (dup + trail > keyLen || (i == 0 && dup != 0)) {
      return Status::Corrupt("index leaf key with bad duplicate or trailing count");
    }
    const size_t stored = keyLen - dup - trail;
    if (keyPos < entriesEnd + stored)
      return Status::Corrupt("index leaf keys overlap their entries");
    keyPos -= stored;
    Item& item = out->items[i];
    item.recno = recno;
    item.child = 0;
    item.dup = item.trail = -1;
    item.key.clear();
    item.key.reserve(keyLen);
    if (dup > 0) item.key.append(out->items[i - 1].key, 0, dup);
    item.key.append(reinterpret_cast<const char*>(page + keyPos), stored);
    item.key.append(trail, fmt.fill);
  }
  out->used = entriesEnd - 24 + (kPageSize - keyPos);
  return Status::OK();
}

}  // namespace

Status DecodeNode(const uint8_t* page, const KeyFormat& fmt, Node* out) {
  // The items' strings keep their capacity: a node decoded again over an
  // old one allocates nothing.
  std::vector<Item> reuse = std::move(out->items);
  *out = Node{};
  out->items = std::move(reuse);
  out->attr = ReadLe16(page);
  const uint16_t count = ReadLe16(page + 2);
  out->left = ReadLe32(page + 4);
  out->right = ReadLe32(page + 8);
  if (out->attr > 7) return Status::Corrupt("index page with bad attributes");
  if (fmt.keyLen < 1 || fmt.keyLen > kMaxKeyLen)
    return Status::Corrupt("index key length out of range");
  if (out->leaf()) {
    out->freeSpace = ReadLe16(page + 12);
    return DecodeLeaf(page, fmt, count, out);
  }
  const size_t entry = static_cast<size_t>(fmt.keyLen) + 8;
  if (count * entry > kInteriorSpace)
    return Status::Corrupt("index interior page with too many keys");
  out->items.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = page + 12 + i * entry;
    Item& item = out->items[i];
    item.key.assign(reinterpret_cast<const char*>(e), static_cast<size_t>(fmt.keyLen));
    item.dup = item.trail = -1;
    item.recno = ReadBe32(e + fmt.keyLen);
    item.child = ReadBe32(e + fmt.keyLen + 4);
  }
  return Status::OK();
}

namespace {

// Bytes the items [begin, end) take in a leaf with the given layout.
size_t LeafBytes(const std::vector<Item>& items, size_t begin, size_t end, const KeyFormat& fmt,
                 int entryBytes) {
  size_t total = 0;
  int prevTrail = 0;
  for (size_t i = begin; i < end; ++i) {
    const int trail = TrailOf(items[i].key, fmt);
    const int dup = i == begin ? 0 : DupOf(items[i - 1].key, prevTrail, items[i].key, trail);
    prevTrail = trail;
    total += static_cast<size_t>(entryBytes) + static_cast<size_t>(fmt.keyLen - dup - trail);
  }
  return total;
}

uint32_t MaxRecno(const std::vector<Item>& items, size_t begin, size_t end) {
  uint32_t m = 0;
  for (size_t i = begin; i < end; ++i) m = std::max(m, items[i].recno);
  return m;
}

}  // namespace

bool LeafFits(const std::vector<Item>& items, size_t begin, size_t end, const KeyFormat& fmt) {
  const auto layout = LayoutFor(MaxRecno(items, begin, end), fmt.keyLen);
  return LeafBytes(items, begin, end, fmt, layout.bytes) <= kLeafSpace;
}

size_t StoredKeyBytes(const std::string* prev, const std::string& key, const KeyFormat& fmt) {
  const int trail = TrailOf(key, fmt);
  const int dup = prev == nullptr ? 0 : DupOf(*prev, TrailOf(*prev, fmt), key, trail);
  return static_cast<size_t>(fmt.keyLen - dup - trail);
}

size_t StoredKeyBytesAt(const std::vector<Item>& items, size_t i, const KeyFormat& fmt) {
  const Item& it = items[i];
  const int trail = TrailOfItem(it, fmt);
  if (i > 0 && it.dup < 0) it.dup = static_cast<int16_t>(DupOf(items[i - 1].key, TrailOfItem(items[i - 1], fmt), it.key, trail));
  return static_cast<size_t>(fmt.keyLen - (i == 0 ? 0 : it.dup) - trail);
}

std::pair<size_t, size_t> StoredKeyBytesBetween(const std::vector<Item>& items, size_t at, const std::string& key,
                                                const KeyFormat& fmt) {
  const int trail = TrailOf(key, fmt);
  const int dup = at == 0 ? 0 : DupOf(items[at - 1].key, TrailOfItem(items[at - 1], fmt), key, trail);
  const size_t own = static_cast<size_t>(fmt.keyLen - dup - trail);
  if (at >= items.size()) return {own, 0};
  const int nextTrail = TrailOfItem(items[at], fmt);
  const int nextDup = DupOf(key, trail, items[at].key, nextTrail);
  return {own, static_cast<size_t>(fmt.keyLen - nextDup - nextTrail)};
}

bool LeafFitsBytes(size_t count, size_t keyBytes, uint32_t maxRecno, const KeyFormat& fmt) {
  const auto layout = LayoutFor(maxRecno, fmt.keyLen);
  return count * static_cast<size_t>(layout.bytes) + keyBytes <= kLeafSpace;
}

bool LeafSizer::TryAdd(const std::string& key, uint32_t recno) {
  const int trail = TrailOf(key, fmt_);
  const int dup = count_ == 0 ? 0 : DupOf(prev_, prevTrail_, key, trail);
  const size_t keyBytes = keyBytes_ + static_cast<size_t>(fmt_.keyLen - dup - trail);
  const uint32_t maxRecno = std::max(maxRecno_, recno);
  const auto layout = LayoutFor(maxRecno, fmt_.keyLen);
  if ((count_ + 1) * static_cast<size_t>(layout.bytes) + keyBytes > kLeafSpace) return false;
  prev_ = key;
  prevTrail_ = trail;
  ++count_;
  keyBytes_ = keyBytes;
  maxRecno_ = maxRecno;
  return true;
}

void LeafSizer::Clear() {
  prev_.clear();
  count_ = 0;
  keyBytes_ = 0;
  maxRecno_ = 0;
}

bool InteriorFits(size_t count, const KeyFormat& fmt) {
  return count * (static_cast<size_t>(fmt.keyLen) + 8) <= kInteriorSpace;
}

bool NodeFits(const Node& node, const KeyFormat& fmt) {
  return node.leaf() ? LeafFits(node.items, 0, node.items.size(), fmt)
                     : InteriorFits(node.items.size(), fmt);
}

namespace {

// Encodes a leaf whose first node.imageItems items (and their order) are
// unchanged since node.image was encoded: those are copied from the image,
// only the rest is encoded. False when the layout of the page must change
// (then the whole page is encoded anew). The page is byte for byte the one
// a whole encoding gives.
bool EncodeFromImage(const Node& node, const KeyFormat& fmt, uint8_t* page) {
  const size_t count = node.items.size();
  const size_t kept = std::min(node.imageItems, count);
  if (!node.leaf() || node.image.size() != kPageSize || kept == 0 || count > 0xFFFF) return false;
  const auto l = LayoutFor(MaxRecno(node.items, 0, count), fmt.keyLen);
  const uint8_t* image = node.image.data();
  if (image[20] != l.recBits || image[21] != l.dupBits || image[22] != l.trailBits ||
      image[23] != l.bytes) {
    return false;
  }
  const size_t keyLen = static_cast<size_t>(fmt.keyLen);
  const size_t entriesEnd = 24 + count * static_cast<size_t>(l.bytes);
  if (entriesEnd > kPageSize) return false;
  // Where the kept items' keys end: the sum of their stored bytes.
  size_t used = 0;
  for (size_t i = 0; i < kept; ++i) {
    uint64_t v = 0;
    const uint8_t* e = image + 24 + i * static_cast<size_t>(l.bytes);
    for (int b = l.bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    const size_t dup = static_cast<size_t>((v >> l.recBits) & ((1u << l.dupBits) - 1));
    const size_t trail = static_cast<size_t>((v >> (l.recBits + l.dupBits)) & ((1u << l.trailBits) - 1));
    used += static_cast<size_t>(l.bytes) + keyLen - dup - trail;
  }
  size_t keyPos = kPageSize - (used - kept * static_cast<size_t>(l.bytes));
  const size_t keptEntriesEnd = 24 + kept * static_cast<size_t>(l.bytes);
  if (keyPos < keptEntriesEnd) return false;
  std::memcpy(page, image, keptEntriesEnd);
  std::memset(page + keptEntriesEnd, 0, keyPos - keptEntriesEnd);
  std::memcpy(page + keyPos, image + keyPos, kPageSize - keyPos);
  for (size_t i = kept; i < count; ++i) {
    const Item& it = node.items[i];
    if (it.trail < 0) it.trail = static_cast<int16_t>(TrailOf(it.key, fmt));
    if (it.dup < 0) it.dup = static_cast<int16_t>(DupOf(node.items[i - 1].key, TrailOfItem(node.items[i - 1], fmt), it.key, it.trail));
    const size_t stored = keyLen - static_cast<size_t>(it.dup) - static_cast<size_t>(it.trail);
    if (keyPos < entriesEnd + stored) return false;
    keyPos -= stored;
    std::memcpy(page + keyPos, it.key.data() + it.dup, stored);
    const uint64_t v = static_cast<uint64_t>(it.recno) |
                       (static_cast<uint64_t>(it.dup) << l.recBits) |
                       (static_cast<uint64_t>(it.trail) << (l.recBits + l.dupBits));
    uint8_t* e = page + 24 + i * static_cast<size_t>(l.bytes);
    for (int b = 0; b < l.bytes; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    used += static_cast<size_t>(l.bytes) + stored;
  }
  WriteLe16(page, node.attr);
  WriteLe16(page + 2, static_cast<uint16_t>(count));
  WriteLe32(page + 4, node.left);
  WriteLe32(page + 8, node.right);
  WriteLe16(page + 12, static_cast<uint16_t>(kLeafSpace - used));
  return true;
}

bool EncodeWhole(const Node& node, const KeyFormat& fmt, uint8_t* page);

}  // namespace

bool EncodeNode(const Node& node, const KeyFormat& fmt, uint8_t* page) {
  return EncodeFromImage(node, fmt, page) || EncodeWhole(node, fmt, page);
}

namespace {

bool EncodeWhole(const Node& node, const KeyFormat& fmt, uint8_t* page) {
  if (!node.leaf() && !InteriorFits(node.items.size(), fmt)) return false;
  std::memset(page, 0, kPageSize);
  WriteLe16(page, node.attr);
  WriteLe16(page + 2, static_cast<uint16_t>(node.items.size()));
  WriteLe32(page + 4, node.left);
  WriteLe32(page + 8, node.right);
  const size_t keyLen = static_cast<size_t>(fmt.keyLen);
  if (!node.leaf()) {
    for (size_t i = 0; i < node.items.size(); ++i) {
      uint8_t* e = page + 12 + i * (keyLen + 8);
      std::memcpy(e, node.items[i].key.data(), keyLen);
      WriteBe32(e + keyLen, node.items[i].recno);
      WriteBe32(e + keyLen + 4, node.items[i].child);
    }
    return true;
  }
  const auto l = LayoutFor(MaxRecno(node.items, 0, node.items.size()), fmt.keyLen);
  const uint32_t recMask = l.recBits >= 32 ? 0xFFFFFFFFu : ((1u << l.recBits) - 1);
  WriteLe32(page + 14, recMask);
  page[18] = static_cast<uint8_t>((1u << l.dupBits) - 1);
  page[19] = static_cast<uint8_t>((1u << l.trailBits) - 1);
  page[20] = static_cast<uint8_t>(l.recBits);
  page[21] = static_cast<uint8_t>(l.dupBits);
  page[22] = static_cast<uint8_t>(l.trailBits);
  page[23] = static_cast<uint8_t>(l.bytes);
  size_t keyPos = kPageSize;
  size_t used = 0;
  const size_t entriesEnd = 24 + node.items.size() * static_cast<size_t>(l.bytes);
  for (size_t i = 0; i < node.items.size(); ++i) {
    const Item& it = node.items[i];
    if (it.trail < 0) it.trail = static_cast<int16_t>(TrailOf(it.key, fmt));
    if (i > 0 && it.dup < 0) {
      it.dup = static_cast<int16_t>(DupOf(node.items[i - 1].key, TrailOfItem(node.items[i - 1], fmt), it.key, it.trail));
    }
    const int trail = it.trail;
    const int dup = i == 0 ? 0 : it.dup;
    const size_t stored = keyLen - static_cast<size_t>(dup) - static_cast<size_t>(trail);
    if (entriesEnd > kPageSize || keyPos < entriesEnd + stored) {
      std::memset(page, 0, kPageSize);
      return false;
    }
    keyPos -= stored;
    std::memcpy(page + keyPos, it.key.data() + dup, stored);
    const uint64_t v = static_cast<uint64_t>(it.recno) | (static_cast<uint64_t>(dup) << l.recBits) |
                       (static_cast<uint64_t>(trail) << (l.recBits + l.dupBits));
    uint8_t* e = page + 24 + i * static_cast<size_t>(l.bytes);
    for (int b = 0; b < l.bytes; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    used += static_cast<size_t>(l.bytes) + stored;
  }
  WriteLe16(page + 12, static_cast<uint16_t>(kLeafSpace - used));
  return true;
}

}  // namespace

Status DecodeHeader(const uint8_t* buf, Header* out) {
  *out = Header{};
  out->root = ReadLe32(buf);
  out->freeList = ReadLe32(buf + 4);
  out->counter = ReadBe32(buf + kHeaderCounterOffset);
  out->keyLen = ReadLe16(buf + 12);
  out->options = buf[14];
  out->signature = buf[15];
  out->descending = ReadLe16(buf + 502) != 0;
  if (out->keyLen < 1 || out->keyLen > kMaxKeyLen)
    return Status::Corrupt("index header with bad key length");
  const size_t forPos = ReadLe16(buf + 504);
  const size_t forLen = ReadLe16(buf + 506);
  const size_t keyPos = ReadLe16(buf + 508);
  const size_t keyLen = ReadLe16(buf + 510);
  if (forPos + forLen > kExprPoolSize || keyPos + keyLen > kExprPoolSize) {
    return Status::Corrupt("index header with bad expression lengths");
  }
  const auto text = [&](size_t pos, size_t len) {
    const char* p = reinterpret_cast<const char*>(buf + 512 + pos);
    return std::string(p, strnlen(p, len));
  };
  out->keyExpr = text(keyPos, keyLen);
  out->forExpr = text(forPos, forLen);
  return Status::OK();
}

bool EncodeHeader(const Header& h, uint8_t* buf) {
  const size_t keyLen = h.keyExpr.size() + 1;
  const size_t forLen = h.forExpr.size() + 1;
  if (keyLen + forLen > kExprPoolSize) return false;
  std::memset(buf, 0, kHeaderSize);
  WriteLe32(buf, h.root);
  WriteLe32(buf + 4, h.freeList);
  WriteBe32(buf + kHeaderCounterOffset, h.counter);
  WriteLe16(buf + 12, static_cast<uint16_t>(h.keyLen));
  buf[14] = h.options;
  buf[15] = h.signature;
  WriteLe16(buf + 502, h.descending ? 1 : 0);
  WriteLe16(buf + 504, static_cast<uint16_t>(keyLen));  // FOR text follows the key text
  WriteLe16(buf + 506, static_cast<uint16_t>(forLen));
  WriteLe16(buf + 508, 0);
  WriteLe16(buf + 510, static_cast<uint16_t>(keyLen));
  std::memcpy(buf + 512, h.keyExpr.data(), h.keyExpr.size());
  std::memcpy(buf + 512 + keyLen, h.forExpr.data(), h.forExpr.size());
  return true;
}

}  // namespace db::cdx
