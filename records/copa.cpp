/*
 * Finds, stores and deletes the references a protocol has in a COPA table. A search without a
 * kind, a write and a delete start with ScopeTo, which narrows the table to the protocol and
 * stands on its first record, so end of file there means it has none. The scope stays set in the
 * table, so each of these paths clears it before returning; a search by kind seeks the full key
 * instead.
 */
#include "records/copa.h"

#include <vector>

#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"

namespace documents {

namespace {

constexpr int kCopaKeyWidth = 12;

// Scopes the order PROT to the protocol's records and goes top.
void ScopeTo(COPA& table, std::string_view numprot) {
  table.SetOrder("PROT");
  // Padded so that "7" cannot take in "70". The kind letter that follows in the index key is left
  // out, so records of each kind fall inside the scope.
  const std::string key = rt::PadR(numprot, kCopaKeyWidth);
  table.OrderScope(db::DbServer::kTop, key);
  table.OrderScope(db::DbServer::kBottom, key);
  table.GoTop();
}

PaReferences Read(const COPA& t) {
  return {rt::RTrim(t.OCCONV()),   rt::RTrim(t.CODUFF()), rt::RTrim(t.NORD()),
          rt::RTrim(t.COCOCONV()), rt::RTrim(t.COCU()),   rt::RTrim(t.COCI())};
}

}  // namespace

std::optional<PaReferences> FindReferences(COPA& table, std::string_view numprot, std::string_view kind) {
  std::optional<PaReferences> found;
  if (kind.empty()) {
    ScopeTo(table, numprot);
    if (!table.Eof()) found = Read(table);
    table.ClearScope();
    return found;
  }
  // A kind of one blank is not empty: it comes here and seeks the record stored without a letter.
  table.SetOrder("PROT");
  if (table.Seek(rt::PadR(numprot, kCopaKeyWidth) + std::string(kind.substr(0, 1))) && table.Found()) {
    found = Read(table);
  }
  return found;
}

CopaResult WriteReferences(COPA& table, std::string_view numprot, const PaReferences& refs) {
  const auto fill = [&](db::DbServer& t) {
    auto& c = static_cast<COPA&>(t);
    return c.NUMPROT(numprot) && c.OCCONV(refs.occonv) && c.CODUFF(rt::AllTrim(refs.coduff)) &&
           c.NORD(rt::AllTrim(refs.nord)) && c.COCOCONV(rt::AllTrim(refs.cococonv)) && c.COCU(rt::AllTrim(refs.cocu)) &&
           c.COCI(rt::AllTrim(refs.coci));
  };
  ScopeTo(table, numprot);
  const bool exists = !table.Eof();
  // UpdateRecord is given no key, so nothing may move the table between ScopeTo and that call.
  table.ClearScope();
  data::WriteResult r;
  if (exists) {
    r = data::UpdateRecord(table, fill);
  } else {
    // Texts of blanks count as unfilled, and coduff is left out because it earns no record by
    // itself. This guards the append only: an existing record is rewritten even with empty texts.
    PaReferences trimmed{
        refs.occonv,           "", rt::AllTrim(refs.nord), rt::AllTrim(refs.cococonv), rt::AllTrim(refs.cocu),
        rt::AllTrim(refs.coci)};
    if (!trimmed.Any()) return CopaResult::kNone;
    r = data::AppendRecord(table, fill);
  }
  switch (r) {
    case data::WriteResult::kWritten:
      return CopaResult::kDone;
    case data::WriteResult::kLocked:
      return CopaResult::kLocked;
    case data::WriteResult::kFailed:
    case data::WriteResult::kDeleted:
      break;
  }
  return CopaResult::kFailed;
}

CopaResult DeleteReferences(COPA& table, std::string_view numprot) {
  ScopeTo(table, numprot);
  if (table.Eof()) {
    table.ClearScope();
    return CopaResult::kNone;
  }
  // Every record locked before the first is deleted: a deletion never stops
  // half-way, and a record held elsewhere is never waited for forever.
  if (!data::LOCKMR(table, 5)) {
    table.ClearScope();
    return CopaResult::kLocked;
  }
  std::vector<uint32_t> recnos(table.Locks().begin(), table.Locks().end());
  table.ClearScope();
  bool ok = true;
  for (uint32_t recno : recnos) {
    // `ok` stands last so that one failed deletion does not keep the others from being tried.
    ok = table.GoTo(recno) && table.Delete() && ok;
  }
  ok = table.Commit() && ok;
  data::UNLOCKR(table);
  return ok ? CopaResult::kDone : CopaResult::kFailed;
}

}  // namespace documents
