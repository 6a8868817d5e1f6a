// The lot codes of one document line (the dialog TRACKIN without its
// widgets): the codes of the line the dialog was opened on, a typed code
// for one unit or the document's automatic code for the units still
// uncoded, the removal of a code, and one code given to every uncoded line
// of the document.
//
// Contract:
// - The line is the one the cursor stands on at construction; its NEXTRIG
//   and quantity are taken then, so a later move of the cursor changes
//   nothing. The quantity is the line's QTA with its fraction dropped, a
//   signed 64-bit number; a negative quantity takes no code.
// - The coded units (the sum of QCODE over the line's rows) never exceed
//   the line quantity: a code that would pass it is refused with a message
//   and the add is enabled exactly while units remain uncoded, re-checked
//   after every change.
// - A document that may not be edited takes no code: add, delete, the
//   code field and the assign-to-all run are all disabled.
// - Every row is written whole under the lock of its append (nothing
//   half-written is left when a value is refused; the message names the
//   field); a removal locks the row first and names its holder when
//   another workstation has it.
#ifndef ZUBO_PRODUCTION_CORE_TRACKIN_H_
#define ZUBO_PRODUCTION_CORE_TRACKIN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "documents/lines/giormag.h"
#include "plant/tcode.h"

namespace production {

class TrackinLogic {
 public:
  // `lines`: the document's lines standing on the line to code; `autoCode`:
  // the document's automatic code (documents::AutoLotCode); `table`: a lot
  // code table to work on (null: one of the working year's, opened here).
  TrackinLogic(documents::GIORMAG& lines, std::string autoCode, bool mayEdit, plant::TCODE* table = nullptr);

  bool IsOpen() const { return table_->IsOpen(); }
  plant::TCODE& Table() { return *table_; }
  const std::string& LineKey() const { return nextrig_; }
  int64_t LineQuantity() const { return quantity_; }
  int64_t CodedUnits() const { return coded_; }

  // "Q.tà 5 : 2 Codici".
  std::string Caption() const;
  bool AddEnabled() const { return mayEdit_ && coded_ < quantity_; }
  bool DeleteEnabled() const { return mayEdit_; }
  bool CodeEditable() const { return mayEdit_; }
  bool NewAllEnabled() const { return mayEdit_; }

  // Adds `typed` (trimmed) for one unit; empty: asks, then the automatic
  // code for every uncoded unit. True when a row was stored.
  bool NUOVO(std::string_view typed);
  // Removes the row the table stands on; true when removed.
  bool ELIMINA();
  // Gives `typed` (empty: the automatic code) to every line of the
  // document that has no code yet, after asking; the cursor is put back on
  // the line. Returns the rows added.
  int NEWALL(std::string_view typed);

 private:
  // Stores one row; false (told) when refused.
  bool Store(std::string_view nextrig, std::string_view code, int64_t units);
  void Recount();

  documents::GIORMAG& lines_;
  std::unique_ptr<plant::TCODE> own_;
  plant::TCODE* table_;
  std::string autoCode_;
  bool mayEdit_;
  uint32_t lineRecno_;
  std::string nextrig_;
  int64_t quantity_;
  int64_t coded_ = 0;
};

// A line's QTA as whole units, the fraction dropped.
int64_t WholeUnits(double quantity);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_TRACKIN_H_
