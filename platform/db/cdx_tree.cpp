#include "platform/db/cdx_tree.h"

#include <optional>
#include <set>
#include <string>

namespace db::cdx {

namespace {

// Deeper than any real tree (fan-out is at least 2 and a file holds < 2^32 bytes).
constexpr int kMaxDepth = 40;
// Pages a cache holds: interior pages, which every search crosses, and a few
// leaves for walks in order (a few MB at most); beyond that an arbitrary page goes.
constexpr size_t kMaxCachedInterior = 4096;
constexpr size_t kMaxCachedLeaves = 64;

bool SameItem(const Item& a, const Item& b) { return a.recno == b.recno && a.key == b.key; }

Item MaxOf(const Node& node, uint32_t off) {
  Item m = node.items.back();
  m.child = off;
  return m;
}

}  // namespace

Status Tree::Root(uint32_t* root, uint32_t* counter) const {
  uint8_t buf[16];
  Status s = io_->Read(header_, buf, sizeof buf);
  if (!s.ok()) return s;
  if ((buf[12] | (buf[13] << 8)) != fmt_.keyLen)
    return Status::Corrupt("index tag changed its key length");
  *root = ReadLe32(buf + kHeaderRootOffset);
  *counter = ReadBe32(buf + kHeaderCounterOffset);
  if (cache_ != nullptr && (!cache_->valid || cache_->counter != *counter)) {
    cache_->interior.clear();
    cache_->leaves.clear();
    cache_->valid = true;
    cache_->counter = *counter;
  }
  return Status::OK();
}

Status Tree::PageLimit(uint64_t* pages) const {
  uint64_t size = 0;
  Status s = io_->Size(&size);
  *pages = size / kPageSize + 1;
  return s;
}

// One walk along the sibling links: a page visited twice ends it (a damaged
// link sends a walk round in circles). Every page visited was read whole from
// the file, so a walk visits at most the pages the file holds.
Status Tree::WalkGuard::Visit(uint32_t from, uint32_t to) {
  if (visited.empty()) visited.insert(from);
  if (!visited.insert(to).second) return Status::Corrupt("index sibling chain loops");
  return Status::OK();
}

Status Tree::ReadNode(uint32_t off, Node* node) const {
  if (off % kPageSize != 0 || off < kPageSize)
    return Status::Corrupt("index page pointer out of range");
  uint8_t page[kPageSize];
  Status s = io_->Read(off, page, kPageSize);
  if (!s.ok()) return s;
  return DecodeNode(page, fmt_, node);
}

// A page through the cache; only valid after Root() in the same call.
Status Tree::Load(uint32_t off, std::shared_ptr<const Node>* node) const {
  if (cache_ != nullptr) {
    for (const auto* map : {&cache_->interior, &cache_->leaves}) {
      const auto it = map->find(off);
      if (it != map->end()) {
        *node = it->second;
        return Status::OK();
      }
    }
  }
  // A leaf the cache lets go of is decoded over (its strings keep their
  // memory) when nobody else holds it.
  std::shared_ptr<Node> fresh;
  if (cache_ != nullptr && cache_->spare) fresh = std::move(cache_->spare);
  if (!fresh) fresh = std::make_shared<Node>();
  Status s = ReadNode(off, fresh.get());
  if (!s.ok()) return s;
  Remember(off, fresh);
  *node = std::move(fresh);
  return Status::OK();
}

void Tree::Remember(uint32_t off, std::shared_ptr<const Node> node) const {
  if (cache_ == nullptr) return;
  auto& map = node->leaf() ? cache_->leaves : cache_->interior;
  if (map.size() >= (node->leaf() ? kMaxCachedLeaves : kMaxCachedInterior) && !map.contains(off)) {
    const auto victim = map.begin();
    // Pages are only ever created non-const (make_shared<Node>).
    if (victim->second.use_count() == 1)
      cache_->spare = std::const_pointer_cast<Node>(std::move(victim->second));
    map.erase(victim);
  }
  map.insert_or_assign(off, std::move(node));
}

Node& Tree::Step::Mut() {
  if (own) return *own;
  if (cache != nullptr) {
    cache->interior.erase(off);
    cache->leaves.erase(off);
  }
  // Pages are only ever created non-const (make_shared<Node>), so a page
  // nobody else holds may be taken over.
  if (shared.use_count() == 1) {
    own = std::move(const_cast<Node&>(*shared));
  } else {
    own = *shared;
  }
  shared.reset();
  return *own;
}

void Tree::Keep(Step* step) const {
  if (step->own) {
    step->shared = std::make_shared<const Node>(std::move(*step->own));
    step->own.reset();
  }
  Remember(step->off, step->shared);
}

Status Tree::WriteNode(uint32_t off, const Node& node) const {
  uint8_t page[kPageSize];
  if (!EncodeNode(node, fmt_, page)) return Status::Corrupt("index page overflow");
  Forget(off);
  return io_->Write(off, page, kPageSize);
}

Status Tree::Descend(const Pred& pred, std::vector<Pos>* path) const {
  uint32_t off = 0, counter = 0;
  Status s = Root(&off, &counter);
  if (!s.ok()) return s;
  return DescendFrom(off, pred, path);
}

Status Tree::DescendFrom(uint32_t off, const Pred& pred, std::vector<Pos>* path) const {
  path->clear();
  Status s;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    for (const Pos& above : *path) {
      if (above.off == off) return Status::Corrupt("index page reached twice");
    }
    Pos pos;
    pos.off = off;
    s = Load(off, &pos.node);
    if (!s.ok()) return s;
    const auto& items = pos.node->items;
    if (!pos.node->leaf() && items.empty()) return Status::Corrupt("empty index interior page");
    // Entries are in order: binary search for the first that holds.
    size_t lo = 0, hi = items.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (pred(items[mid])) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    if (pos.node->leaf()) {
      pos.idx = lo;
      path->push_back(std::move(pos));
      return Status::OK();
    }
    pos.idx = lo < items.size() ? lo : items.size() - 1;
    off = items[pos.idx].child;
    path->push_back(std::move(pos));
  }
  return Status::Corrupt("index tree too deep");
}

Status Tree::PathToChange(const std::string& key, uint32_t recno, uint32_t* root, uint32_t* counter,
                          std::vector<Step>* path) const {
  Status s = Root(root, counter);
  if (!s.ok()) return s;
  return PathForChange(*root, [&](const Item& it) { return CompareItem(it.key, it.recno, key, recno) >= 0; }, path);
}

Status Tree::PathForChange(uint32_t root, const Pred& pred, std::vector<Step>* path) const {
  std::vector<Pos> read;
  Status s = DescendFrom(root, pred, &read);
  path->clear();
  for (const Pos& p : read) path->push_back(Step{p.off, p.node, std::nullopt, p.idx, cache_});
  return s;
}

// Moves a read path to the next (or previous) leaf in the tree's own order,
// through the parents' entries: the sibling links are only checked against
// it (a damaged link cannot send a walk astray, and is reported). The leaf is
// entered at its first item going forward, past its last going back. *moved
// is false at either end of the tree.
Status Tree::Advance(std::vector<Pos>* path, bool forward, WalkGuard* guard, bool* moved) const {
  *moved = false;
  const size_t depth = path->size();
  size_t up = depth - 1;
  while (up > 0) {
    const Pos& p = (*path)[up - 1];
    if (forward ? p.idx + 1 < p.node->items.size() : p.idx > 0) break;
    --up;
  }
  const std::shared_ptr<const Node> leaf = path->back().node;
  const uint32_t from = path->back().off;
  if (up == 0) {
    if ((forward ? leaf->right : leaf->left) != kNoPage) return Status::Corrupt("index sibling links broken");
    return Status::OK();
  }
  Pos& parent = (*path)[up - 1];
  parent.idx = forward ? parent.idx + 1 : parent.idx - 1;
  uint32_t off = parent.node->items[parent.idx].child;
  for (size_t level = up; level < depth; ++level) {
    for (size_t above = 0; above < level; ++above) {
      if ((*path)[above].off == off) return Status::Corrupt("index page reached twice");
    }
    Pos next;
    next.off = off;
    Status s = Load(off, &next.node);
    if (!s.ok()) return s;
    const bool atLeaf = level + 1 == depth;
    if (next.node->leaf() != atLeaf) return Status::Corrupt("index leaves at different depths");
    if (!atLeaf) {
      if (next.node->items.empty()) return Status::Corrupt("empty index interior page");
      next.idx = forward ? 0 : next.node->items.size() - 1;
      off = next.node->items[next.idx].child;
    } else {
      next.idx = forward ? 0 : next.node->items.size();
    }
    (*path)[level] = std::move(next);
  }
  const Pos& now = path->back();
  if ((forward ? leaf->right : leaf->left) != now.off || (forward ? now.node->left : now.node->right) != from) {
    return Status::Corrupt("index sibling links broken");
  }
  Status s = guard->Visit(from, now.off);
  if (!s.ok()) return s;
  *moved = true;
  return Status::OK();
}

// The read path to the first entry for which pred holds; when none does, the
// end of the last leaf.
Status Tree::FindPath(const Pred& pred, std::vector<Pos>* path, WalkGuard* guard) const {
  Status s = Descend(pred, path);
  if (!s.ok()) return s;
  // Separators are exact in a sound tree, so this walk normally stops at once;
  // it keeps the answer right (and bounded) when a page holds stale ones.
  for (bool moved = true; moved && path->back().idx == path->back().node->items.size();) {
    s = Advance(path, true, guard, &moved);
    if (!s.ok()) return s;
    if (!moved) {
      // Back to the end of the last leaf (Advance leaves the path there).
      path->back().idx = path->back().node->items.size();
      break;
    }
    Pos& leaf = path->back();
    while (leaf.idx < leaf.node->items.size() && !pred(leaf.node->items[leaf.idx])) ++leaf.idx;
  }
  return Status::OK();
}

Status Tree::StepBack(std::vector<Pos>* path, WalkGuard* guard, std::optional<Item>* out) const {
  out->reset();
  for (;;) {
    const Pos& leaf = path->back();
    if (leaf.idx > 0) {
      if (leaf.idx > leaf.node->items.size()) return Status::Corrupt("index position out of its page");
      *out = leaf.node->items[leaf.idx - 1];
      return Status::OK();
    }
    bool moved = false;
    Status s = Advance(path, false, guard, &moved);
    if (!s.ok() || !moved) return s;
  }
}

Status Tree::FindFirst(const Pred& pred, std::optional<Item>* out) const {
  out->reset();
  std::vector<Pos> path;
  WalkGuard guard;
  Status s = FindPath(pred, &path, &guard);
  if (s.ok() && path.back().idx < path.back().node->items.size()) *out = path.back().node->items[path.back().idx];
  return s;
}

Status Tree::FindLastNot(const Pred& pred, std::optional<Item>* out) const {
  out->reset();
  std::vector<Pos> path;
  WalkGuard guard;
  Status s = FindPath(pred, &path, &guard);
  if (!s.ok()) return s;
  return StepBack(&path, &guard, out);
}

Status Tree::Collect(const Pred& pred, size_t max, std::vector<Item>* out) const {
  return Gather(pred, max, true, out);
}

Status Tree::CollectBack(const Pred& pred, size_t max, std::vector<Item>* out) const {
  return Gather(pred, max, false, out);
}

Status Tree::Gather(const Pred& pred, size_t max, bool forward, std::vector<Item>* out) const {
  out->clear();
  std::vector<Pos> path;
  WalkGuard guard;
  Status s = FindPath(pred, &path, &guard);
  if (!s.ok()) return s;
  for (;;) {
    const Pos& pos = path.back();
    const auto& items = pos.node->items;
    if (pos.idx > items.size()) return Status::Corrupt("index position out of its page");
    // Forward from the position to the page's end, backward from the entry
    // before it to the page's start.
    const size_t count = forward ? items.size() - pos.idx : pos.idx;
    for (size_t k = 0; k < count && out->size() < max; ++k) {
      const Item& item = items[forward ? pos.idx + k : pos.idx - 1 - k];
      // A run goes strictly one way: a key out of order ends it.
      if (!out->empty()) {
        const int c = CompareItem(out->back().key, out->back().recno, item.key, item.recno);
        if (forward ? c >= 0 : c <= 0) return Status::Corrupt("index keys out of order");
      }
      out->push_back(item);
    }
    if (out->size() >= max) return Status::OK();
    bool moved = false;
    s = Advance(&path, forward, &guard, &moved);
    if (!s.ok() || !moved) return s;
  }
}

// Writes path[level] and the levels above it as far as they changed:
// an overfull page splits in two (a new root when the root splits), and a
// page whose greatest entry changed updates its separator in the parent.
Status Tree::Propagate(std::vector<Step>* path, size_t level, uint32_t* root, size_t tail) const {
  for (;;) {
    Step& cur = (*path)[level];
    Node& node = cur.Mut();
    uint8_t page[kPageSize];
    // A leaf cut at `tail` is known not to fit: no encoding tried.
    if (tail == 0 && EncodeNode(node, fmt_, page)) {
      const Item max = level == 0 ? Item{} : MaxOf(node, cur.off);
      Status s = io_->Write(cur.off, page, kPageSize);
      if (!s.ok()) return s;
      if (node.leaf()) node.KeepImage(page);
      Keep(&cur);
      if (level == 0) return s;
      Step& parent = (*path)[level - 1];
      if (SameItem(parent.Get().items[parent.idx], max)) return Status::OK();
      parent.Mut().items[parent.idx] = max;
      --level;
      continue;
    }
    const size_t n = node.items.size();
    size_t cut = 0;
    // Where the page is cut. Keys added in order (at the end of the last page
    // of a level, or at the start of the first) leave the page they filled
    // full and start a new one. A page that holds two entries (keys too long
    // for more) is cut where the change is: between the two halves of the
    // child that split, or before the key added. Cut in the middle, such
    // pages would keep one entry each, and every split would add a level.
    const auto fits = [&](size_t m) {
      // An interior page overflows by one entry: any part of fewer fits. The
      // leading items of a leaf's last encoding fit: they were one page.
      return m >= 1 && m < n &&
             (!node.leaf() ||
              ((node.imageItems >= m || LeafFits(node.items, 0, m, fmt_)) && LeafFits(node.items, m, n, fmt_)));
    };
    const bool appending = cur.idx + 1 == n && node.right == kNoPage;
    const bool prepending = cur.idx == 0 && node.left == kNoPage;
    if (node.leaf() && tail > 0 && fits(tail)) {
      cut = tail;
    } else if (appending && fits(n - 1)) {
      cut = n - 1;
    } else if (prepending && fits(1)) {
      cut = 1;
    } else if (n <= 3) {
      for (const size_t m : {cur.idx, cur.idx + 1}) {
        if (cut == 0 && fits(m)) cut = m;
      }
    }
    if (cut == 0 && node.leaf()) {
      for (size_t d = 0; d < n && cut == 0; ++d) {
        for (const size_t m : {n / 2 - std::min(d, n / 2), n / 2 + d}) {
          if (m >= 1 && m < n && LeafFits(node.items, 0, m, fmt_) &&
              LeafFits(node.items, m, n, fmt_)) {
            cut = m;
            break;
          }
        }
      }
      if (cut == 0) return Status::NotSupported("index leaf cannot be split");
    } else if (cut == 0) {
      cut = n / 2;
    }
    Node right;
    right.attr = static_cast<uint16_t>(node.attr & ~kAttrRoot);
    node.attr = right.attr;
    right.items.assign(std::make_move_iterator(node.items.begin() + static_cast<std::ptrdiff_t>(cut)),
                       std::make_move_iterator(node.items.end()));
    node.items.resize(cut);
    node.ItemsChangedFrom(cut);
    uint32_t rightOff = 0;
    Status s = io_->AllocatePage(&rightOff);
    if (!s.ok()) return s;
    right.left = cur.off;
    right.right = node.right;
    node.right = rightOff;
    if (right.right != kNoPage) {
      // The page after now follows the new one: only its link changes, in
      // place (decoding and encoding it all again would cost a page each).
      // It must be a page of this level that this page was before.
      if (right.right % kPageSize != 0 || right.right < kPageSize)
        return Status::Corrupt("index page pointer out of range");
      uint8_t after[kPageSize];
      s = io_->Read(right.right, after, kPageSize);
      if (!s.ok()) return s;
      const uint16_t attr = static_cast<uint16_t>(after[0] | (after[1] << 8));
      if (attr > 7 || ((attr & kAttrLeaf) != 0) != node.leaf() || ReadLe32(after + 4) != cur.off)
        return Status::Corrupt("index sibling link disagrees");
      WriteLe32(after + 4, rightOff);
      Forget(right.right);
      s = io_->Write(right.right, after, kPageSize);
      if (!s.ok()) return s;
    }
    s = WriteNode(rightOff, right);
    if (s.ok()) s = WriteNode(cur.off, node);
    if (!s.ok()) return s;
    const Item leftMax = MaxOf(node, cur.off);
    const Item rightMax = MaxOf(right, rightOff);
    // The new page is what the file holds now: the next step of a bulk
    // insert, which mostly goes on in it, finds it decoded.
    Remember(rightOff, std::make_shared<Node>(std::move(right)));
    if (level == 0) {
      Node top;
      top.attr = kAttrRoot;
      top.items = {leftMax, rightMax};
      uint32_t topOff = 0;
      s = io_->AllocatePage(&topOff);
      if (s.ok()) s = WriteNode(topOff, top);
      if (s.ok()) *root = topOff;
      return s;
    }
    Node& up = (*path)[level - 1].Mut();
    const size_t at = (*path)[level - 1].idx;
    up.items[at] = leftMax;
    up.items.insert(up.items.begin() + static_cast<std::ptrdiff_t>(at) + 1, rightMax);
    // The entry the parent gained: where its own split, if any, cuts.
    (*path)[level - 1].idx = at + 1;
    tail = 0;
    --level;
  }
}

Status Tree::Unlink(const Node& node) const {
  for (const auto& [off, isLeft] : {std::pair{node.left, true}, std::pair{node.right, false}}) {
    if (off == kNoPage) continue;
    Node sib;
    Status s = ReadNode(off, &sib);
    if (!s.ok()) return s;
    (isLeft ? sib.right : sib.left) = isLeft ? node.right : node.left;
    s = WriteNode(off, sib);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

// An interior root with a single child hands the root over to that child;
// the pages it leaves are added to *freed.
Status Tree::CollapseRoot(uint32_t* root, std::vector<uint32_t>* freed) const {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Node top;
    Status s = ReadNode(*root, &top);
    if (!s.ok() || top.leaf() || top.items.size() != 1) return s;
    const uint32_t child = top.items[0].child;
    Node node;
    s = ReadNode(child, &node);
    if (!s.ok()) return s;
    node.attr |= kAttrRoot;
    node.left = node.right = kNoPage;
    s = WriteNode(child, node);
    if (!s.ok()) return s;
    freed->push_back(*root);
    *root = child;
  }
  return Status::Corrupt("index tree too deep");
}

// The header gets the new root (when it moved) and the next change counter.
Status Tree::FinishChange(uint32_t oldRoot, uint32_t root, uint32_t counter) const {
  uint8_t buf[4];
  if (root != oldRoot) {
    WriteLe32(buf, root);
    Status s = io_->Write(header_ + kHeaderRootOffset, buf, sizeof buf);
    if (!s.ok()) return s;
  }
  WriteBe32(buf, counter + 1);
  Status s = io_->Write(header_ + kHeaderCounterOffset, buf, sizeof buf);
  // The pages this change wrote have left the cache; the rest are still what
  // the file holds, so the cache stays valid under the new counter.
  if (s.ok() && cache_ != nullptr && cache_->valid && cache_->counter == counter)
    cache_->counter = counter + 1;
  return s;
}

void Tree::Forget(uint32_t off) const {
  if (cache_ == nullptr) return;
  cache_->interior.erase(off);
  cache_->leaves.erase(off);
}

Status Tree::Insert(const std::string& key, uint32_t recno, bool* changed) const {
  *changed = false;
  if (key.size() != static_cast<size_t>(fmt_.keyLen))
    return Status::InvalidArgument("key of the wrong length");
  uint32_t root = 0, counter = 0;
  std::vector<Step> path;
  Status s = PathToChange(key, recno, &root, &counter, &path);
  if (!s.ok()) return s;
  const uint32_t oldRoot = root;
  Step& leaf = path.back();
  const auto& items = leaf.Get().items;
  if (leaf.idx < items.size() && items[leaf.idx].recno == recno && items[leaf.idx].key == key) {
    return Status::OK();
  }
  Node& changing = leaf.Mut();
  auto& mut = changing.items;
  changing.ItemsChangedFrom(leaf.idx);
  mut.insert(mut.begin() + static_cast<std::ptrdiff_t>(leaf.idx), Item{key, recno, 0});
  if (leaf.idx + 1 < mut.size()) mut[leaf.idx + 1].dup = -1;  // its predecessor changed
  s = Propagate(&path, path.size() - 1, &root);
  if (!s.ok()) return s;
  *changed = true;
  return FinishChange(oldRoot, root, counter);
}

const Item* Tree::LeafBound(const std::vector<Step>& path) {
  // The least separator on the way down that is not its page's last.
  const Item* bound = nullptr;
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    const auto& items = path[level].Get().items;
    const size_t at = path[level].idx;
    if (at + 1 < items.size() &&
        (bound == nullptr || CompareItem(items[at].key, items[at].recno, bound->key, bound->recno) < 0))
      bound = &items[at];
  }
  return bound;
}

bool Tree::FallsUnder(const std::vector<Step>& path, const Item& x) {
  const Item* bound = LeafBound(path);
  return bound == nullptr || CompareItem(x.key, x.recno, bound->key, bound->recno) <= 0;
}

Status Tree::InsertSorted(std::vector<Item> sorted) const {
  for (const Item& it : sorted) {
    if (it.key.size() != static_cast<size_t>(fmt_.keyLen)) return Status::InvalidArgument("key of the wrong length");
  }
  for (size_t i = 0; i < sorted.size();) {
    uint32_t root = 0, counter = 0;
    std::vector<Step> path;
    Status s = PathToChange(sorted[i].key, sorted[i].recno, &root, &counter, &path);
    if (!s.ok()) return s;
    const uint32_t oldRoot = root;
    Step& leaf = path.back();
    size_t idx = leaf.idx;
    size_t added = 0;
    Node* node = nullptr;
    // The leaf's size, kept as items go in (LeafFits would go over the whole
    // page for every item).
    size_t keyBytes = 0;
    uint32_t maxRecno = 0;
    // Items past the end of the last leaf, when it is full: they fill a page
    // of their own that the split cuts off at `tail` (as many as that page
    // takes, where one at a time would split the full leaf for the first and
    // come back for the rest).
    size_t tail = 0;
    size_t tailBytes = 0;
    uint32_t tailMax = 0;
    // A run of items going in one after the other before older keys of a
    // full leaf (keys added in order at the end of a group of equal
    // prefixes, in the middle of the tree): they fill the leaf up to them,
    // and the split cuts it after them (`head`: the items before the cut).
    // Cut in the middle instead, the leaf would split at every few items
    // and leave half-empty pages behind.
    bool heading = false;
    size_t head = 0;
    size_t headBytes = 0;
    uint32_t headMax = 0;
    size_t afterLast = 0;  // the position after the last item added
    // The older keys after a run, set aside while it goes in (each item of
    // the run would move them all one place on).
    std::vector<Item> later;
    // Worked out once: only the leaf changes while items go in.
    const Item* bound = LeafBound(path);
    const auto fallsUnder = [bound](const Item& x) {
      return bound == nullptr || CompareItem(x.key, x.recno, bound->key, bound->recno) <= 0;
    };
    for (const size_t start = i; i < sorted.size() && (i == start || fallsUnder(sorted[i])); ++i) {
      Item& x = sorted[i];
      const auto& items = leaf.Get().items;
      while (idx < items.size() && CompareItem(items[idx].key, items[idx].recno, x.key, x.recno) < 0) ++idx;
      if (idx < items.size() && items[idx].recno == x.recno && items[idx].key == x.key) continue;
      if (heading) {
        const int c = CompareItem(x.key, x.recno, later.front().key, later.front().recno);
        if (c == 0) continue;  // there already
        if (c > 0) break;      // past the run's place
      }
      if (node == nullptr) {
        node = &leaf.Mut();
        node->ItemsChangedFrom(idx);
        for (size_t k = 0; k < node->items.size(); ++k) {
          keyBytes += StoredKeyBytesAt(node->items, k, fmt_);
          maxRecno = std::max(maxRecno, node->items[k].recno);
        }
      }
      auto& mut = node->items;
      const auto [own, after] = StoredKeyBytesBetween(mut, idx, x.key, fmt_);
      const size_t grown = keyBytes + own + after - (idx < mut.size() ? StoredKeyBytesAt(mut, idx, fmt_) : 0);
      const uint32_t grownMax = std::max(maxRecno, x.recno);
      const bool atEnd = idx == mut.size() && node->right == kNoPage;
      if (tail > 0) {
        const size_t tailGrown = tailBytes + own;
        if (!atEnd || !LeafFitsBytes(mut.size() - tail + 1, tailGrown, std::max(tailMax, x.recno), fmt_)) break;
        tailBytes = tailGrown;
        tailMax = std::max(tailMax, x.recno);
      } else if (heading) {
        const size_t headGrown = headBytes + own;
        if (!LeafFitsBytes(head + 1, headGrown, std::max(headMax, x.recno), fmt_)) break;
        headBytes = headGrown;
        headMax = std::max(headMax, x.recno);
      } else if (!mut.empty() && !LeafFitsBytes(mut.size() + 1, grown, grownMax, fmt_)) {
        // The leaf is full. A run that goes on before older keys (this item
        // right after the last one added, or the first item followed by the
        // next one) fills the leaf up to itself.
        const bool run = idx < mut.size() &&
                         (added > 0 ? idx == afterLast
                                    : i + 1 < sorted.size() && CompareItem(sorted[i + 1].key, sorted[i + 1].recno,
                                                                           mut[idx].key, mut[idx].recno) < 0);
        if (run) {
          headBytes = own;
          headMax = x.recno;
          for (size_t k = 0; k < idx; ++k) {
            headBytes += StoredKeyBytesAt(mut, k, fmt_);
            headMax = std::max(headMax, mut[k].recno);
          }
        }
        if (run && LeafFitsBytes(idx + 1, headBytes, headMax, fmt_)) {
          heading = true;
          later.assign(std::make_move_iterator(mut.begin() + static_cast<std::ptrdiff_t>(idx)),
                       std::make_move_iterator(mut.end()));
          mut.resize(idx);
        } else if (added > 0) {
          break;
        } else if (atEnd) {
          // The first item overfills the last leaf: the others follow it
          // into the page the split makes.
          tail = idx;
          tailBytes = StoredKeyBytes(nullptr, x.key, fmt_);
          tailMax = x.recno;
        }
      }
      // The first item may overfill the leaf (it splits as a single insert
      // does); the others go in only while it (or the tail) still fits.
      mut.insert(mut.begin() + static_cast<std::ptrdiff_t>(idx), Item{std::move(x.key), x.recno, 0});
      if (idx + 1 < mut.size()) mut[idx + 1].dup = -1;  // its predecessor changed
      keyBytes = grown;
      maxRecno = grownMax;
      ++added;
      ++idx;
      afterLast = idx;
      if (heading) head = idx;
    }
    if (heading) {
      later.front().dup = -1;  // its predecessor changed
      node->items.insert(node->items.end(), std::make_move_iterator(later.begin()),
                         std::make_move_iterator(later.end()));
    }
    if (added == 0) continue;
    leaf.idx = idx - 1;  // the last item added: where an overfull leaf cuts
    s = Propagate(&path, path.size() - 1, &root, tail > 0 ? tail : head);
    if (s.ok()) s = FinishChange(oldRoot, root, counter);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status Tree::EraseSorted(const std::vector<Item>& sorted) const {
  for (const Item& it : sorted) {
    if (it.key.size() != static_cast<size_t>(fmt_.keyLen)) return Status::InvalidArgument("key of the wrong length");
  }
  for (size_t i = 0; i < sorted.size();) {
    uint32_t root = 0, counter = 0;
    std::vector<Step> path;
    Status s = PathToChange(sorted[i].key, sorted[i].recno, &root, &counter, &path);
    if (!s.ok()) return s;
    const uint32_t oldRoot = root;
    Step& leaf = path.back();
    // Positions in the leaf of the items that fall into it and are there.
    std::vector<size_t> gone;
    {
      const auto& items = leaf.Get().items;
      size_t idx = leaf.idx;
      for (const size_t start = i; i < sorted.size() && (i == start || FallsUnder(path, sorted[i])); ++i) {
        const Item& x = sorted[i];
        while (idx < items.size() && CompareItem(items[idx].key, items[idx].recno, x.key, x.recno) < 0) ++idx;
        if (idx < items.size() && items[idx].recno == x.recno && items[idx].key == x.key) gone.push_back(idx++);
      }
    }
    if (gone.empty()) continue;
    // The leaf is not emptied here: its last item goes through Erase.
    std::optional<Item> last;
    if (gone.size() == leaf.Get().items.size()) {
      last = leaf.Get().items[gone.back()];
      gone.pop_back();
    }
    if (!gone.empty()) {
      Node& node = leaf.Mut();
      node.ItemsChangedFrom(gone.front());
      auto& mut = node.items;
      size_t kept = gone.front();
      for (size_t k = gone.front(), g = 0; k < mut.size(); ++k) {
        if (g < gone.size() && gone[g] == k) {
          ++g;
          continue;
        }
        if (g > 0 && gone[g - 1] == k - 1) mut[k].dup = -1;  // its predecessor went
        if (kept != k) mut[kept] = std::move(mut[k]);
        ++kept;
      }
      mut.resize(kept);
      leaf.idx = std::min(gone.front(), mut.size() - 1);
      s = Propagate(&path, path.size() - 1, &root);
      if (s.ok()) s = FinishChange(oldRoot, root, counter);
      if (!s.ok()) return s;
    }
    if (last) {
      bool changed = false;
      s = Erase(last->key, last->recno, &changed);
      if (!s.ok()) return s;
    }
  }
  return Status::OK();
}

Status Tree::Erase(const std::string& key, uint32_t recno, bool* changed) const {
  *changed = false;
  if (key.size() != static_cast<size_t>(fmt_.keyLen))
    return Status::InvalidArgument("key of the wrong length");
  uint32_t root = 0, counter = 0;
  std::vector<Step> path;
  Status s = PathToChange(key, recno, &root, &counter, &path);
  if (!s.ok()) return s;
  const uint32_t oldRoot = root;
  Step& leaf = path.back();
  const auto& items = leaf.Get().items;
  if (leaf.idx >= items.size() || items[leaf.idx].recno != recno || items[leaf.idx].key != key) {
    return Status::OK();
  }
  Node& changing = leaf.Mut();
  changing.ItemsChangedFrom(leaf.idx);
  auto& mut = changing.items;
  mut.erase(mut.begin() + static_cast<std::ptrdiff_t>(leaf.idx));
  if (leaf.idx < mut.size()) mut[leaf.idx].dup = -1;  // its predecessor changed
  size_t level = path.size() - 1;
  // Empty pages leave the tree: unlinked from their siblings and their
  // parent, and kept for the pages later changes need.
  std::vector<uint32_t> freed;
  while (level > 0 && path[level].Get().items.empty()) {
    s = Unlink(path[level].Get());
    if (!s.ok()) return s;
    freed.push_back(path[level].off);
    auto& up = path[level - 1].Mut().items;
    up.erase(up.begin() + static_cast<std::ptrdiff_t>(path[level - 1].idx));
    --level;
  }
  if (level == 0 && path[0].Get().items.empty()) {
    Node empty;
    empty.attr = kAttrRoot | kAttrLeaf;
    s = WriteNode(path[0].off, empty);
  } else {
    s = Propagate(&path, level, &root);
    if (s.ok()) s = CollapseRoot(&root, &freed);
  }
  for (size_t i = 0; i < freed.size() && s.ok(); ++i) {
    Forget(freed[i]);
    s = io_->FreePage(freed[i]);
  }
  if (!s.ok()) return s;
  *changed = true;
  return FinishChange(oldRoot, root, counter);
}

Status Tree::Check(uint64_t* entries) const {
  if (entries != nullptr) *entries = 0;
  uint32_t root = 0, counter = 0;
  Status s = Root(&root, &counter);
  if (!s.ok()) return s;
  uint64_t limit = 0;
  s = PageLimit(&limit);
  if (!s.ok()) return s;
  std::set<uint32_t> seen;
  // Each level: the pages in order, with the separator their parent holds.
  std::vector<Item> level{Item{"", 0, root}};
  uint64_t count = 0;
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= kMaxDepth) return Status::Corrupt("index tree too deep");
    std::vector<Item> below;
    std::optional<Item> prevItem;
    std::optional<bool> leafLevel;
    for (size_t p = 0; p < level.size(); ++p) {
      const uint32_t off = level[p].child;
      if (!seen.insert(off).second || seen.size() > limit)
        return Status::Corrupt("index page reached twice");
      Node node;
      s = ReadNode(off, &node);
      if (!s.ok()) return s;
      if (node.root() != (depth == 0)) return Status::Corrupt("index page with a wrong root flag");
      if (leafLevel.has_value() && *leafLevel != node.leaf()) {
        return Status::Corrupt("index leaves at different depths");
      }
      leafLevel = node.leaf();
      const uint32_t wantLeft = p == 0 ? kNoPage : level[p - 1].child;
      const uint32_t wantRight = p + 1 == level.size() ? kNoPage : level[p + 1].child;
      if (node.left != wantLeft || node.right != wantRight)
        return Status::Corrupt("index sibling links broken");
      if (node.items.empty() && depth != 0)
        return Status::Corrupt("empty index page below the root");
      if (node.leaf() && node.freeSpace != kLeafSpace - node.used && !node.items.empty()) {
        return Status::Corrupt("index leaf free space does not match its keys");
      }
      for (const Item& it : node.items) {
        if (prevItem && CompareItem(prevItem->key, prevItem->recno, it.key, it.recno) >= 0) {
          return Status::Corrupt("index keys out of order");
        }
        prevItem = it;
        if (!node.leaf()) below.push_back(it);
      }
      if (depth > 0 && !SameItem(node.items.back(), Item{level[p].key, level[p].recno, 0})) {
        return Status::Corrupt("index separator does not match its page");
      }
      if (node.leaf()) count += node.items.size();
    }
    level = std::move(below);
  }
  if (entries != nullptr) *entries = count;
  return Status::OK();
}

Status Tree::Plan(const KeyFormat& fmt, std::vector<Item> sorted, Planned* out) {
  return Plan(
      fmt, sorted.size(),
      [&sorted](size_t i, std::string* key, uint32_t* recno) {
        *key = std::move(sorted[i].key);
        *recno = sorted[i].recno;
      },
      out);
}

Status Tree::Plan(const KeyFormat& fmt, size_t count, const Take& take, Planned* out) {
  // Leaves are filled to the brim, then each interior level over the one below.
  std::vector<std::vector<Node>>& levels = out->levels;
  levels.assign(1, {});
  LeafSizer sizer(fmt);
  levels[0].emplace_back();
  for (size_t i = 0; i < count; ++i) {
    Item it;
    take(i, &it.key, &it.recno);
    if (!sizer.TryAdd(it.key, it.recno)) {
      sizer.Clear();
      sizer.TryAdd(it.key, it.recno);
      levels[0].emplace_back();
    }
    levels[0].back().items.push_back(std::move(it));
  }
  out->perInterior = kInteriorSpace / (static_cast<size_t>(fmt.keyLen) + 8);
  size_t total = levels[0].size();
  while (levels.back().size() > 1) {
    std::vector<Node> up((levels.back().size() + out->perInterior - 1) / out->perInterior);
    for (Node& n : up) n.attr = 0;
    levels.push_back(std::move(up));
    total += levels.back().size();
  }
  if (total > (0xFFFFFE00u / kPageSize))
    return Status::NotSupported("index file would exceed 4 GB");
  out->pages = total;
  return Status::OK();
}

Status Tree::Encode(const KeyFormat& fmt, const std::vector<uint32_t>& offsets, Planned* planned, uint8_t* buf,
                    uint32_t* root) {
  if (offsets.size() != planned->pages) return Status::InvalidArgument("a place for every index page");
  auto& levels = planned->levels;
  size_t first = 0;
  for (size_t l = 0; l < levels.size(); ++l) {
    auto& pages = levels[l];
    for (size_t i = 0; i < pages.size(); ++i) {
      Node& n = pages[i];
      n.left = i == 0 ? kNoPage : offsets[first + i - 1];
      n.right = i + 1 == pages.size() ? kNoPage : offsets[first + i + 1];
      if (l + 1 == levels.size()) n.attr |= kAttrRoot;
      if (l + 1 < levels.size() && !n.items.empty()) {
        levels[l + 1][i / planned->perInterior].items.push_back(MaxOf(n, offsets[first + i]));
      }
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      if (!EncodeNode(pages[i], fmt, buf + (first + i) * kPageSize))
        return Status::InvalidArgument("index entry does not fit a page");
    }
    first += pages.size();
    // The pages are in the buffer: their items are needed no more.
    if (l > 0) levels[l - 1].clear();
  }
  levels.clear();
  *root = offsets[first - 1];
  return Status::OK();
}

Status Tree::Pages(std::vector<uint32_t>* out) const {
  uint32_t root = 0, counter = 0;
  Status s = Root(&root, &counter);
  if (!s.ok()) return s;
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> level{root};
  Node node;
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= kMaxDepth) return Status::Corrupt("index tree too deep");
    std::vector<uint32_t> below;
    for (const uint32_t off : level) {
      if (!seen.insert(off).second) return Status::Corrupt("index page in two places");
      if (off % kPageSize != 0 || off < kPageSize) return Status::Corrupt("index page pointer out of range");
      uint8_t page[kPageSize];
      s = io_->Read(off, page, kPageSize);
      if (!s.ok()) return s;
      out->push_back(off);
      // A leaf points nowhere: only interior pages are decoded (a rebuild
      // that goes over every tag of a file reads every one of its pages).
      const auto attr = static_cast<uint16_t>(page[0] | (page[1] << 8));
      if (attr <= 7 && (attr & kAttrLeaf) != 0) continue;
      s = DecodeNode(page, fmt_, &node);
      if (!s.ok()) return s;
      for (const Item& it : node.items) below.push_back(it.child);
    }
    level = std::move(below);
  }
  return Status::OK();
}

Status Tree::Build(PageIo* io, const KeyFormat& fmt, std::vector<Item> sorted,
                   uint32_t* root) {
  Planned planned;
  Status s = Plan(fmt, std::move(sorted), &planned);
  if (!s.ok()) return s;
  uint32_t base = 0;
  s = io->Allocate(planned.pages * kPageSize, &base);
  if (!s.ok()) return s;
  std::vector<uint32_t> offsets(planned.pages);
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = base + static_cast<uint32_t>(i * kPageSize);
  std::string buf(planned.pages * kPageSize, '\0');
  uint32_t top = 0;
  s = Encode(fmt, offsets, &planned, reinterpret_cast<uint8_t*>(buf.data()), &top);
  if (s.ok()) s = io->Write(base, buf.data(), buf.size());
  if (s.ok()) *root = top;
  return s;
}

}  // namespace db::cdx
