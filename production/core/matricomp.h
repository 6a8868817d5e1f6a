// MATRICOMP: the tree of one product (or job order) as a matrix in pre-order,
// one row per node with what the tree view and the explosion prints show and
// its path of identifiers from the top. ORDLAV: the position of a step about
// to be added in the product's single step sequence, later steps moved one
// place down to make room.
//
// Contract:
// - MATRICOMP only reads. Each row's path runs from the node under the
//   product to the node itself, padded with the root parent value to the
//   longest path; rows sort on their paths, so every node is followed by its
//   subtree. A parent that cannot be found, or a parent chain that comes
//   back to a node already met (a loop written by another program), ends the
//   walk there. On return the tree has order "CODPRO", scoped to the code.
// - ORDLAV locks every step it moves (3 s each) before moving any: when one
//   is held elsewhere nothing moves and the result is empty, with `refusal`
//   naming the holder. The caller's locks on the table are released, unless
//   `fileLocked` says the caller holds the table's file lock (then no record
//   lock is needed and every lock stays). The tree's order, scope and record
//   are put back.
#ifndef ZUBO_PRODUCTION_CORE_MATRICOMP_H_
#define ZUBO_PRODUCTION_CORE_MATRICOMP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"

namespace production {

struct MatrixRow {
  std::string compon;            // 1
  std::string descr;             // 2: DESCRIZ trimmed, " - " PNUM when set
  std::string um;                // 3
  double qta = 0;                // 4
  std::string kind;              // 5
  double cost = 0;               // 6: COSTO_ULT of the flat row; 0 for a time-based step or assembly
  double orest = 0;              // 7: a time-based step's or assembly's OREST
  std::string durata;            // 8: a time-based step's or assembly's DURATA
  bool h = false;                // 9
  int length = 0;                // 10: 10 plus the depth
  std::vector<std::string> path; // 11..N: the path, padded with the root parent value
};

std::vector<MatrixRow> MATRICOMP(data::DataTable& nodes, std::string_view code, bool jobOrder);

std::optional<std::string> ORDLAV(data::DataTable& nodes, std::string_view code, std::string_view parent,
                                  std::string* refusal = nullptr, bool fileLocked = false);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_MATRICOMP_H_
