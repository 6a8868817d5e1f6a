// DbServer: the orders of the open index files, creating and rebuilding
// tags, and the check that every tag agrees with the records.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/db/cdx_file.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_internal.h"
#include "platform/db/file_lock.h"
#include "platform/db/image_source.h"
#include "platform/db/key.h"
#include "platform/db/path_resolve.h"
#include "platform/db/side_by_side.h"

namespace db {

namespace index_detail {

// The key type a compound index stores for an expression's result: logical
// keys are one character.
char CdxKeyType(char exprType) { return exprType == 'L' ? 'C' : exprType; }

int KeyLenFor(const Expr& e) {
  switch (e.ResultType()) {
    case 'N':
    case 'D':
      return 8;
    case 'L':
      return 1;
    default:
      return std::clamp(e.ResultWidth(), 1, kMaxKeyLen);
  }
}

// Tag and file names compare without regard to ASCII case, whatever the
// process locale.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A new file gets its name in lower case; the folder is kept as given.
std::string LowerFileName(const std::string& path) {
  std::string out = path;
  for (size_t i = out.rfind('/') == std::string::npos ? 0 : out.rfind('/') + 1; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

// Sorts one set of entries by (key, recno), keys compared as unsigned bytes.
// The keys of a set are mostly blanks and fixed text in the same columns (a
// chained protocol left empty, an item code's prefix): only the columns that
// differ somewhere decide the order, so the first 16 of them are packed into
// two integers and most comparisons touch neither the heap nor memcmp.
void SortEntrySet(std::vector<CdxFile::Entry>* set) {
  std::vector<CdxFile::Entry>& v = *set;
  if (v.size() < 2) return;
  const size_t len = v[0].key.size();
  bool sameLength = true;
  // Eight columns at a time: the bytes of a word that differ from the first
  // key's somewhere, then by column.
  const size_t words = len / 8 + 1;
  std::vector<uint64_t> differWords(words, 0);
  std::vector<uint64_t> firstWords(words, 0);
  std::memcpy(firstWords.data(), v[0].key.data(), len);
  for (const CdxFile::Entry& e : v) {
    if (e.key.size() != len) {
      sameLength = false;
      break;
    }
    const char* k = e.key.data();
    size_t p = 0;
    for (size_t w = 0; p + 8 <= len; ++w, p += 8) {
      uint64_t word;
      std::memcpy(&word, k + p, sizeof word);
      differWords[w] |= word ^ firstWords[w];
    }
    if (p < len) {
      uint64_t word = 0;
      std::memcpy(&word, k + p, len - p);
      differWords[p / 8] |= word ^ firstWords[p / 8];
    }
  }
  std::vector<unsigned char> differs(words * 8, 0);
  std::memcpy(differs.data(), differWords.data(), words * 8);
  if (!sameLength) {
    std::sort(v.begin(), v.end(), [](const CdxFile::Entry& a, const CdxFile::Entry& b) {
      const int c = a.key.compare(b.key);  // unsigned bytes, as the index orders
      return c != 0 ? c < 0 : a.recno < b.recno;
    });
    return;
  }
  std::vector<size_t> columns;
  for (size_t p = 0; p < len; ++p) {
    if (differs[p] != 0) columns.push_back(p);
  }
  // Keys equal in the packed columns compare on from the next differing one.
  const size_t packed = std::min<size_t>(columns.size(), 16);
  const size_t rest = packed < columns.size() ? columns[packed] : len;
  struct Sortable {
    uint64_t hi;
    uint64_t lo;
    uint32_t recno;
    uint32_t index;
  };
  std::vector<Sortable> order(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const auto* k = reinterpret_cast<const unsigned char*>(v[i].key.data());
    uint64_t words[2] = {0, 0};
    for (size_t c = 0; c < packed; ++c) words[c / 8] |= uint64_t{k[columns[c]]} << (56 - 8 * (c % 8));
    order[i] = Sortable{words[0], words[1], v[i].recno, static_cast<uint32_t>(i)};
  }
  std::sort(order.begin(), order.end(), [&v, rest, len](const Sortable& a, const Sortable& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    if (rest < len) {
      const int c = std::memcmp(v[a.index].key.data() + rest, v[b.index].key.data() + rest, len - rest);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  });
  // The entries go to their places in the set itself, a cycle of the
  // permutation at a time (a second set as large would be fresh memory).
  for (size_t i = 0; i < v.size(); ++i) {
    if (order[i].index == i) continue;
    CdxFile::Entry held = std::move(v[i]);
    for (size_t at = i;;) {
      const size_t from = order[at].index;
      order[at].index = static_cast<uint32_t>(at);
      if (from == i) {
        v[at] = std::move(held);
        break;
      }
      v[at] = std::move(v[from]);
      at = from;
    }
  }
}

// Sorts every set of entries, the sets side by side: the sorts are most of a
// rebuild's work.
void SortEntrySets(std::vector<std::vector<CdxFile::Entry>>* sets) {
  size_t items = 0;
  for (const auto& set : *sets) items += set.size();
  SideBySide(sets->size(), items, [sets](size_t i) { SortEntrySet(&(*sets)[i]); });
}

}  // namespace index_detail


std::string DbServer::OrderName(int n) const {
  return n >= 1 && n <= OrderCount() ? orders_[n - 1].name() : std::string();
}

std::string DbServer::OrderKey(int n) const {
  return n >= 1 && n <= OrderCount() ? orders_[n - 1].keyExpr().Text() : std::string();
}

int DbServer::OrderNumber(std::string_view tag) const {
  for (int i = 0; i < OrderCount(); ++i) {
    const std::string& name = orders_[i].name();
    if (name.size() == tag.size() &&
        std::equal(name.begin(), name.end(), tag.begin(), [](char a, char b) {
          return index_detail::AsciiUpper(a) == index_detail::AsciiUpper(b);
        })) {
      return i + 1;
    }
  }
  return 0;
}

// Compiles the key and FOR expressions of every tag of every open index
// file. The scopes set on an order survive, matched by tag name.
db::Status DbServer::BuildOrders() {
  std::map<std::string, std::pair<Value, Value>> scopes;
  for (const Order& o : orders_) scopes[o.name()] = {o.scope(kTop).value, o.scope(kBottom).value};
  const std::string current = OrderName(order_);
  // The entry the cursor stands on keeps its place in a tag written anew
  // with the same name, key, condition and direction (a rebuild, a repair):
  // its key is the one the tag held for the record, which the record's
  // bytes, read again since, may no longer give.
  const Order* stood = nullptr;
  for (const Order& o : orders_) {
    if (at_ && o.file() == at_->file && o.tag() == at_->tag) stood = &o;
  }
  std::optional<Standing> kept;  // at_, once its tag is found again
  std::vector<Order> orders;
  for (const auto& file : indexes_) {
    const auto& tags = file->cdx->Tags();
    for (int t = 0; t < static_cast<int>(tags.size()); ++t) {
      const CdxFile::TagInfo& info = tags[t];
      std::string error;
      std::optional<Expr> key = Expr::Compile(info.keyExpr, this, nullptr, &error);
      if (!key) return db::Status::Corrupt("tag " + info.name + ": " + error);
      std::optional<Expr> forCond;
      if (!info.forExpr.empty()) {
        forCond = Expr::Compile(info.forExpr, this, nullptr, &error);
        if (!forCond) return db::Status::Corrupt("tag " + info.name + " FOR: " + error);
      }
      const char type = key->ResultType();
      file->cdx->SetKeyType(t, index_detail::CdxKeyType(type));
      const int keyLen = type == 'C' ? info.keyLen : index_detail::KeyLenFor(*key);
      if (stood && !kept && file->cdx.get() == at_->file && info.name == stood->name() &&
          info.keyExpr == stood->keyExpr().Text() && info.descending == stood->descending() &&
          info.forExpr == (stood->forExpr() ? stood->forExpr()->Text() : std::string()) &&
          keyLen == stood->keyLen()) {
        kept = Standing{at_->file, t, at_->entry};
      }
      orders.emplace_back(file->cdx.get(), t, info.name, std::move(*key), std::move(forCond),
                          info.descending, type, keyLen);
      if (const auto it = scopes.find(info.name); it != scopes.end()) {
        orders.back().SetScope(kTop, it->second.first);
        orders.back().SetScope(kBottom, it->second.second);
      }
    }
  }
  at_ = kept;
  orders_ = std::move(orders);
  order_ = current.empty() ? 0 : OrderNumber(current);
  ahead_ = ReadAhead{};
  return db::Status::OK();
}

// Re-reads the tag directory of any index file another object changed.
// Called under the structure lock.
bool DbServer::SyncIndexes() {
  bool changed = false;
  for (const auto& file : indexes_) {
    CdxFile::State state;
    const db::Status r = file->cdx->ReadState(&state);
    if (!r.ok()) return Fail(r);
    const uint32_t counter = state.counter;
    file->commits = state.commits;
    // A mark this object did not set: a writer at work in a batch (it holds
    // the update lock), or one that died half way.
    file->busy = file->stale = false;
    if (state.marked && !file->marked) (IsUpdateLockedElsewhere(dbf_->fd()) ? file->busy : file->stale) = true;
    file->damaged = state.damaged;
    if (counter == file->counter) continue;
    const db::Status s = file->cdx->Reload();
    if (!s.ok()) return Fail(s);
    file->counter = counter;
    changed = true;
  }
  if (!changed) return true;
  const db::Status s = BuildOrders();
  return s.ok() || Fail(s);
}

bool DbServer::AddIndexFile(const std::string& path, bool structural, bool create) {
  for (const auto& file : indexes_) {
    if (file->path == path) return true;
  }
  auto file = std::make_unique<IndexFile>();
  file->path = path;
  file->structural = structural;
  db::Status s = CdxFile::Open(path, readOnly_, &file->cdx);
  if (s.IsNotFound() && create) s = CdxFile::Create(path, &file->cdx);
  if (!s.ok()) return Fail(s);
  CdxFile::State state;
  if (file->cdx->ReadState(&state).ok()) file->commits = state.commits;
  file->counter = file->cdx->ChangeCounter();
  // The structural index comes first in the order list.
  indexes_.insert(structural ? indexes_.begin() : indexes_.end(), std::move(file));
  s = BuildOrders();
  if (!s.ok()) {
    std::erase_if(indexes_, [&](const auto& f) { return f->path == path; });
    BuildOrders();
    return Fail(s);
  }
  return true;
}

bool DbServer::SetIndex(const std::string& path) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  const std::optional<std::string> resolved = ResolvePath(path);
  if (!resolved) return Fail(db::Status::NotFound("missing index file " + path));
  StructureReadLock guard(dbf_->fd());
  return AddIndexFile(*resolved, false, false) && Ok();
}

// Every entry of the given tags computed from the records (deleted ones
// included, as the index keys them; not the blank ones of appends never
// committed, which commits leave out of the tags too), in one pass that reads
// runs of records at a time; (*entries)[i] belongs to orders[i]. Without a
// progress report, and when the work is worth threads (see side_by_side.h),
// the keys of several tags are computed side by side (a compiled expression
// may be evaluated by several threads at once; index keys bind no
// variables).
bool DbServer::ComputeEntries(const std::vector<const Order*>& orders,
                              std::vector<std::vector<CdxFileEntry>>* entries,
                              const std::function<void(uint32_t)>& progress, uint32_t every) {
  // The records on disk: a record appended alone with the file is not there
  // before its commit, which writes it and puts its keys in itself.
  const uint32_t count = dbf_->RecordCount();
  const bool sideBySide = orders.size() > 1 && !progress && size_t{count} * orders.size() >= kSideBySideItems;
  const uint32_t kRun = sideBySide ? 4096 : 256;
  entries->assign(orders.size(), {});
  for (auto& e : *entries) e.reserve(count);
  const size_t length = dbf_->record_length();
  std::string run;
  for (uint32_t first = 1; first <= count; first += kRun) {
    const uint32_t n = std::min(kRun, count - first + 1);
    const db::Status s = dbf_->ReadRecords(first, n, &run);
    if (!s.ok()) return Fail(s);
    if (sideBySide) {
      SideBySide(orders.size(), size_t{count} * orders.size(), [&](size_t o) {
        for (uint32_t i = 0; i < n; ++i) {
          const std::string_view image = std::string_view(run).substr(i * length, length);
          if (NeverCommitted(image)) continue;
          const ImageSource rec(*dbf_, image, first + i);
          if (orders[o]->Includes(rec)) (*entries)[o].push_back(CdxFileEntry{orders[o]->KeyOf(rec), first + i});
        }
      });
      continue;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t recno = first + i;
      const std::string_view image = std::string_view(run).substr(i * length, length);
      const ImageSource rec(*dbf_, image, recno);
      for (size_t o = 0; o < orders.size() && !NeverCommitted(image); ++o) {
        if (orders[o]->Includes(rec)) (*entries)[o].push_back(CdxFileEntry{orders[o]->KeyOf(rec), recno});
      }
      if (progress && every > 0 && recno % every == 0) progress(recno);
    }
  }
  if (progress && (every == 0 || count % every != 0)) progress(count);
  return true;
}

bool DbServer::CreateOrder(const OrderSpec& spec) { return CreateOrders({spec}) == 1; }

int DbServer::CreateOrders(const std::vector<OrderSpec>& specs, const std::function<void(size_t)>& starting) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (readOnly_) return Fail(db::Status::NotSupported("table opened read-only"));
  if (!FlushPending() || !FinishBatch()) return 0;
  // A tag to build: its spec, its compiled expressions and how it is stored.
  struct Planned {
    size_t spec;
    Order order;
    CdxFile::TagInfo info;
    std::string path;
  };
  std::vector<Planned> planned;
  db::Status refused;
  for (size_t i = 0; i < specs.size(); ++i) {
    const OrderSpec& spec = specs[i];
    if (spec.tag.empty() || spec.tag.size() > 10) {
      refused = db::Status::InvalidArgument("bad tag name '" + spec.tag + "'");
      continue;
    }
    std::string error;
    std::optional<Expr> key = Expr::Compile(spec.key, this, nullptr, &error);
    if (!key) {
      refused = db::Status::InvalidArgument("key " + spec.key + ": " + error);
      continue;
    }
    std::optional<Expr> forCond;
    if (!spec.forCond.empty()) {
      forCond = Expr::Compile(spec.forCond, this, nullptr, &error);
      if (!forCond || forCond->ResultType() != 'L') {
        refused = db::Status::InvalidArgument("FOR " + spec.forCond + ": " + error);
        continue;
      }
    }
    const char type = key->ResultType();
    const int keyLen = index_detail::KeyLenFor(*key);
    CdxFile::TagInfo info;
    info.name = spec.tag;
    info.keyExpr = spec.key;
    info.forExpr = spec.forCond;
    info.descending = spec.descending;
    info.keyLen = keyLen;
    info.keyType = index_detail::CdxKeyType(type);
    planned.push_back(Planned{i, Order(nullptr, 0, spec.tag, std::move(*key), std::move(forCond), spec.descending,
                                       type, keyLen),
                              std::move(info), {}});
  }
  const auto done = [&](int built) {
    if (refused.ok()) Ok();
    else Fail(refused);
    return built;
  };
  if (planned.empty()) return done(0);

  StructureLock guard(dbf_->fd());
  if (!guard.ok()) return Fail(guard.status());
  // An index left stale is repaired first: the mark this build clears must
  // be its own.
  if (!SyncIndexes() || !IndexesWritable()) return 0;
  std::vector<std::string> paths;  // the files written, in order of first mention
  for (Planned& p : planned) {
    const bool structural = specs[p.spec].indexFile.empty();
    if (structural) {
      const std::string wanted = ReplaceExtension(path_, ".cdx");
      p.path = ResolvePath(wanted).value_or(wanted);
    } else {
      p.path = ResolvePath(specs[p.spec].indexFile).value_or(index_detail::LowerFileName(specs[p.spec].indexFile));
    }
    if (std::find(paths.begin(), paths.end(), p.path) != paths.end()) continue;
    paths.push_back(p.path);
    if (!AddIndexFile(p.path, structural, true)) {
      // An index that cannot be read at all is replaced by a fresh one, when
      // nobody else can be using it.
      if (!status_.IsCorrupt() || shared_) return 0;
      ::unlink(p.path.c_str());
      if (!AddIndexFile(p.path, structural, true)) return 0;
    }
    if (structural) indexDamaged_ = false;
    if (structural && !dbf_->has_structural_cdx()) {
      const db::Status s = dbf_->SetStructuralCdxFlag(true);
      if (!s.ok()) return Fail(s);
    }
  }
  std::vector<std::vector<CdxFileEntry>> entries(planned.size());
  for (size_t i = 0; i < planned.size(); ++i) {
    const OrderSpec& spec = specs[planned[i].spec];
    if (starting) starting(planned[i].spec);
    std::vector<std::vector<CdxFileEntry>> computed;
    if (!ComputeEntries({&planned[i].order}, &computed, spec.progress, spec.every)) return 0;
    entries[i] = std::move(computed[0]);
  }
  for (const std::string& path : paths) {
    IndexFile* file = nullptr;
    for (const auto& f : indexes_) {
      if (f->path == path) file = f.get();
    }
    std::vector<CdxFile::TagInfo> infos;
    std::vector<std::vector<CdxFileEntry>> sets;
    for (size_t i = 0; i < planned.size(); ++i) {
      if (planned[i].path != path) continue;
      infos.push_back(planned[i].info);
      sets.push_back(std::move(entries[i]));
    }
    // Tags written anew go over the pages of the ones they replace: the file
    // carries the mark until they are whole, and readers that keep entries
    // learn of it by the commit counter. No journal covers the build: one a
    // dead writer left would no longer describe the file.
    file->cdx->DropJournal();
    db::Status s = file->cdx->SetUpdateMark(true);
    if (s.ok()) s = file->cdx->BuildTags(infos, std::move(sets));
    if (s.ok()) s = file->cdx->SetCommitCounter(++file->commits, true);
    // Alone with the file, what the new trees left unused at its end goes:
    // tags created again leave a file as small as a fresh one.
    if (s.ok() && !shared_) s = file->cdx->TrimUnused();
    if (!s.ok()) return Fail(s);
    file->counter = file->cdx->ChangeCounter();
  }
  const db::Status b = BuildOrders();
  if (!b.ok()) return Fail(b);
  return done(static_cast<int>(planned.size()));
}

bool DbServer::Reindex(const std::function<void(uint32_t)>& progress, uint32_t every) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (readOnly_) return Fail(db::Status::NotSupported("table opened read-only"));
  if (!FlushPending() || !FinishBatch() || !RebuildIndexes(progress, every)) return false;
  // Observers may read the table again: told once the lock is released.
  NotifyFileChanged();
  return Ok();
}

bool DbServer::RebuildIndexes(const std::function<void(uint32_t)>& progress, uint32_t every) {
  StructureLock guard(dbf_->fd());
  if (!guard.ok()) return Fail(guard.status());
  if (!SyncIndexes()) return false;
  for (const auto& file : indexes_) {
    if (file->busy) return Fail(db::Status::Locked("index " + file->path + " being updated by another"));
  }
  // The keys of every tag of every file come from one pass over the records.
  // A small table is rebuilt a tag at a time instead, each from a pass of its
  // own: the memory one tag takes is used again by the next, where all tags
  // at once would take fresh memory for every one (on a small table that
  // costs more than the passes).
  std::vector<const Order*> all;
  for (const Order& o : orders_) all.push_back(&o);
  const bool tagByTag = !progress && size_t{dbf_->RecordCount()} * all.size() < kSideBySideItems;
  std::vector<std::vector<CdxFileEntry>> computed;
  if (!tagByTag) {
    if (!ComputeEntries(all, &computed, progress, every)) return false;
    index_detail::SortEntrySets(&computed);
  }
  for (auto& file : indexes_) {
    std::vector<CdxFile::TagInfo> tags = file->cdx->Tags();
    std::vector<std::vector<CdxFileEntry>> entries(tags.size());
    std::vector<const Order*> orders(tags.size(), nullptr);
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i]->file() != file->cdx.get()) continue;
      orders[all[i]->tag()] = all[i];
      if (!tagByTag) entries[all[i]->tag()] = std::move(computed[i]);
    }
    std::unique_ptr<CdxFile> target;
    std::string tmp;
    if (!shared_) {
      // Nobody else has the table open: write a fresh file (pages of the old
      // one may be damaged), then put it in place.
      tmp = file->path + ".tmp";
      ::unlink(tmp.c_str());
      const db::Status s = CdxFile::Create(tmp, &target);
      if (!s.ok()) return Fail(s);
    }
    // A journal left by a dead writer no longer describes the file.
    file->cdx->DropJournal();
    CdxFile& cdx = target ? *target : *file->cdx;
    // Rebuilt in place, the file carries the mark until every tag is whole.
    if (!target) {
      const db::Status s = cdx.SetUpdateMark(true);
      if (!s.ok()) return Fail(s);
    }
    if (tagByTag) {
      for (size_t t = 0; t < tags.size(); ++t) {
        if (orders[t] == nullptr) return Fail(db::Status::Corrupt("tag " + tags[t].name + " of " + file->path));
        std::vector<std::vector<CdxFileEntry>> one;
        if (!ComputeEntries({orders[t]}, &one, {}, 0)) return false;
        index_detail::SortEntrySet(&one[0]);
        // The tags still to come are written anew too: a damaged one among
        // them keeps no page of the others from being used again.
        const db::Status s = cdx.BuildTag(tags[t], std::move(one[0]), {tags.begin() + static_cast<std::ptrdiff_t>(t) + 1, tags.end()});
        if (!s.ok()) return Fail(s);
      }
    } else {
      const db::Status s = cdx.BuildTags(tags, std::move(entries));
      if (!s.ok()) return Fail(s);
    }
    if (!target) {
      // Readers that keep entries or records learn of the rebuild; the
      // damage it mends is forgotten.
      db::Status s = cdx.SetCommitCounter(++file->commits, true);
      if (s.ok()) s = cdx.SetDamageMark(false);
      if (!s.ok()) return Fail(s);
    }
    if (target) {
      target.reset();
      if (std::rename(tmp.c_str(), file->path.c_str()) != 0) {
        return Fail(db::Status::IOError("cannot replace " + file->path));
      }
      const db::Status s = CdxFile::Open(file->path, readOnly_, &file->cdx);
      if (!s.ok()) return Fail(s);
      file->commits = 0;
    }
    file->counter = file->cdx->ChangeCounter();
    file->stale = file->marked = file->damaged = false;
  }
  const db::Status b = BuildOrders();
  return b.ok() || Fail(b);
}

db::Status DbServer::CheckIndexes() {
  if (!dbf_) return db::Status::NotFound("table not open");
  FlushPending();
  ApplyDeferred();
  StructureReadLock guard(dbf_->fd());
  if (!SyncIndexes()) return status_;
  // Records that look never committed may have entries or not (see
  // NeverCommitted): theirs are not compared. A live one keyed otherwise
  // than blank is a commit whose keys reached the index and whose record
  // did not (a write cut short after its first byte).
  std::set<uint32_t> unsure;
  std::string image;
  std::optional<std::string> liveBlank;
  std::set<uint32_t> live;
  for (uint32_t n = 1, count = LastRec(); n <= count; ++n) {
    if (!dbf_->ReadRecord(n, &image).ok() || !NeverCommitted(image)) continue;
    unsure.insert(n);
    if (image[0] == ' ') {
      live.insert(n);
      liveBlank = image;
    }
  }
  for (const Order& o : orders_) {
    db::Status s = o.file()->Check(o.tag());
    if (!s.ok()) return db::Status::Corrupt("tag " + o.name() + ": " + s.ToString());
    std::vector<std::vector<CdxFileEntry>> computed;
    if (!ComputeEntries({&o}, &computed, {}, 0)) return status_;
    std::vector<CdxFileEntry>& expected = computed[0];
    std::sort(expected.begin(), expected.end(), [](const CdxFileEntry& a, const CdxFileEntry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    std::vector<CdxFileEntry> run;
    CdxFileEntry after{"", 0};  // before every entry
    size_t i = 0;
    while ((s = o.file()->Scan(o.tag(), after, 1024, &run)).ok() && !run.empty()) {
      for (const CdxFileEntry& e : run) {
        if (live.contains(e.recno)) {
          const ImageSource blank(*dbf_, *liveBlank, e.recno);
          if (!o.Includes(blank) || o.KeyOf(blank) != e.key) {
            return db::Status::Corrupt("record " + std::to_string(e.recno) +
                                       " was written blank (a write cut short): tag " + o.name() +
                                       " keys it otherwise");
          }
        }
        if (unsure.contains(e.recno)) continue;
        if (i >= expected.size() || !(expected[i] == e)) {
          return db::Status::Corrupt("tag " + o.name() + ": entry " + std::to_string(i + 1) +
                                     " (record " + std::to_string(e.recno) +
                                     ") differs from the records");
        }
        ++i;
      }
      after = run.back();
    }
    if (!s.ok()) return db::Status::Corrupt("tag " + o.name() + ": " + s.ToString());
    if (i != expected.size()) {
      return db::Status::Corrupt("tag " + o.name() + " holds " + std::to_string(i) +
                                 " entries, the records give " + std::to_string(expected.size()));
    }
  }
  return db::Status::OK();
}

}  // namespace db
