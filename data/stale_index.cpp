#include "data/stale_index.h"

#include "base/totlo.h"
#include "data/okdb.h"
#include "platform/rt/text.h"

namespace data {

bool RebuildStaleIndex(db::DbServer& table, std::string_view fileName) {
  if (!table.IsOpen() || !table.IndexStale()) return true;
  // A repair cut short (its program killed while it rebuilt) left its
  // flag behind: it is no one's now. A holder at work keeps it.
  shell::ClearTotloOfGoneHolder();
  // The journal of the writer that died repairs it in a moment: no flag,
  // no window.
  if (table.MendIndex()) return true;
  if (!shell::TOTLO("2")) return false;
  PROGWIN progress;
  progress.SetCaption("Ricostruzione indice " + CheckedName(fileName));
  progress.SetMessage("Ricostruzione indice " + CheckedName(fileName));
  progress.Show();
  PROGSET(progress, 100, static_cast<int>(table.LastRec()));
  progress.ProcessEvents();
  const auto step = [&progress](uint32_t) {
    PROGMOV(progress, 100);
    progress.ProcessEvents();
  };
  bool ok = false;
  if (table.Shared()) {
    db::DbServer writer;
    ok = writer.Open(table.Path()) && writer.Reindex(step, 100);
    // The table's own object reads the rebuilt index at its next step.
    table.GoTop();
  } else {
    ok = table.Reindex(step, 100);
  }
  shell::TOTLO("0");
  return ok && !table.IndexStale();
}

}  // namespace data
