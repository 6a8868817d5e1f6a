// The composition rows of a job order (COMMVO) without widgets: the checks
// and the save of the row editor, the removal of a row, the job order's
// total, and the row's top-level node in the job order's tree (COMMPA_V).
//
// Contract:
// - A row number is compared trimmed and right-aligned in 5 ("7" = " 7",
//   "07" is another number); it is unique within its job order.
// - A new row's extension key is the job order's number followed by one more
//   than the highest counter of its rows' keys and of its EXTCOM keys, so two
//   rows never share one and a deleted row's extension is never reused.
// - A stored row is rewritten under its lock; a row that delivered something
//   (QTAOK not 0) keeps its number, since the documents name it by it. The
//   editor's save over a row another workstation changed since the editor
//   read it is refused naming what changed; nothing is written.
// - A new quantity of a stored row rescales the parts below its node
//   (SetNodeQuantity); when they are held the row is saved and the user told.
// - Removing a row takes its extended description, its attachments and its
//   top-level node with the subtree below it and the parts that subtree
//   brought into the flat list (COMMPA); a row with deliveries is refused,
//   and a subtree held elsewhere refuses the removal before anything goes.
#ifndef ZUBO_PRODUCTION_CORE_COMPOSITION_H_
#define ZUBO_PRODUCTION_CORE_COMPOSITION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/changed_fields.h"
#include "data/refusal.h"
#include "plant/commvo.h"

namespace production {

struct CompositionRow {
  std::string comp;  // as typed
  std::string voce;
  std::string un;
  std::string codIva;
  double aliIva = 0;
  double costo = 0;
  double qta = 0;
  double sconto = 0;
};

// The row number as stored.
std::string RowNumber(std::string_view typed);
// The taxable total of a row: cost x quantity less the discount.
double RowTotal(const CompositionRow& r);

// `rows` is the job order's row table; `editing` the record of the row being
// changed (0 for a new row).
std::optional<data::Refusal> CheckCompositionRow(plant::COMMVO& rows, std::string_view nprot, uint32_t editing,
                                                 const CompositionRow& r);

// The editable fields of the row at the current record, as an editor reads them.
std::vector<data::FieldEdit> ReadCompositionRow(const plant::COMMVO& rows);

// Saves the row (checks included, a refusal shown as an error); `editing` is
// set to the new row's record. False when refused or held. `read`, when
// given, is the stored row as the editor read it (ReadCompositionRow).
bool SaveCompositionRow(plant::COMMVO& rows, std::string_view nprot, uint32_t& editing, const CompositionRow& r,
                        const std::vector<data::FieldEdit>* read = nullptr);

// Removes the row at `recno` with what belongs to it; false (told) when
// refused or held.
bool RemoveCompositionRow(plant::COMMVO& rows, uint32_t recno);

// The sum of TOT over the job order's rows.
double CompositionTotal(std::string_view nprot);

// The next extension key of the job order's rows.
std::string NextRowKey(std::string_view nprot);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_COMPOSITION_H_
