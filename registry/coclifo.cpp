#include "registry/coclifo.h"

#include <algorithm>
#include <optional>

#include "data/riposerv.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/code_lock.h"

namespace registry {
namespace {

constexpr int kCodeWidth = 10;

// The value of a code made of digits only (blanks around it allowed).
std::optional<long> WholeNumber(const std::string& code) {
  const std::string digits = rt::AllTrim(code);
  if (digits.empty() || digits.size() > static_cast<size_t>(kCodeWidth)) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return std::stol(digits);
}

}  // namespace

std::string COCLIFO(ANAGRAFI& table) {
  const data::SavedPosition saved = data::RIPOSERV(table);
  long highest = 0;
  if (table.SetOrder("CODICE")) {
    table.ClearScope();
    table.ClearFilter();
    // Right-aligned numbers sort by value and before every code that holds
    // a letter or a leading digit; walking back from the end over those
    // others, the first right-aligned number is the highest of its kind.
    for (table.GoBottom(); !table.Eof() && !table.Bof(); table.Skip(-1)) {
      const std::string code = table.COCLIFO();
      const std::optional<long> n = WholeNumber(code);
      if (!n) continue;
      highest = std::max(highest, *n);
      if (code == rt::PadL(rt::AllTrim(code), kCodeWidth)) break;
    }
  }
  data::RIPOSERV(table, saved);
  return rt::Str(static_cast<double>(highest + 1), kCodeWidth, 0);
}

NewSubject AppendWithCode(ANAGRAFI& table, const data::RecordFill& fill) {
  NewSubject out;
  CodeLock lock(table.Path());
  if (!lock.Acquire(5)) {
    out.result = data::WriteResult::kLocked;
    return out;
  }
  const std::string code = COCLIFO(table);
  out.result = data::AppendRecord(table, [&](db::DbServer& t) { return t.FieldPut("COCLIFO", code) && fill(t); });
  if (out.result == data::WriteResult::kWritten) out.code = code;
  return out;
}

}  // namespace registry
