// CREAINDICI: the repair pass over the working year. Rebuilds every listed
// tag of every company and production table of the working-year folder,
// reports the tables another workstation holds, then recomputes the
// document-number counters of NPRO from the documents stored.
//
// Contract:
// - Runs only under the exclusive-operation flag (code "2"); a refused flag
//   (the user was told who holds it) ends it at once. The flag is held until
//   the counters are rebuilt, so nobody numbers a document from a counter
//   being recomputed; a flag this process already held (a new-year creation)
//   stays held.
// - Each table is opened exclusively; one that cannot be (in use elsewhere)
//   is skipped, and at the end all of them are named in one box, the
//   counters then left untouched. A missing table file is skipped silently.
// - Each listed tag is created again with its key, FOR condition and
//   direction; a tag that exists is replaced where it stands, tags the list
//   does not name are kept.
// - Counters: see counters.h. Not rebuilt for a template year folder (path
//   ending "vuoti/").
#ifndef ZUBO_DATA_CREAINDICI_H_
#define ZUBO_DATA_CREAINDICI_H_

#include <functional>
#include <string>
#include <vector>

#include "data/progwin.h"

namespace data {

struct RebuildHooks {
  // The progress shown while the tags are built; null: an unshown one.
  PROGWIN* progress = nullptr;
  // The last item code of the consecutive numeric run, formatted to the
  // item-code width (the items' LCOIT; `report` lists misfit codes to the
  // user). Empty: counter 7 keeps its value.
  std::function<std::string(bool report)> lastItemCode;
  // False: the busy tables are left to the caller to tell (in the report),
  // no box here.
  bool tellBusy = true;
};

struct RebuildReport {
  bool flagTaken = false;          // false: nothing was done
  std::vector<std::string> busy;   // tables in use elsewhere, lower case
  int tagsBuilt = 0;
  bool countersRebuilt = false;
};

RebuildReport CREAINDICI(const RebuildHooks& hooks = {});

// The items' LCOIT, installed once by the program: counter 7 is reset from
// it by every rebuild whose hooks name no other (structure upgrade, new
// year, maintenance).
void SetLastItemCodeSource(std::function<std::string(bool report)> source);

// The box text naming the busy tables (one-table and several-table forms).
std::string BusyTablesText(const std::vector<std::string>& names);

}  // namespace data

#endif  // ZUBO_DATA_CREAINDICI_H_
