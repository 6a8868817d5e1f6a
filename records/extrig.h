// EXTRIG: the row extensions of the working year ("extrig.tdz" + memo): what
// a document line cannot hold itself, keyed by NRIGA, the line's NEXTRIG (or
// the RIFACT of a due-date item row). Order NRIGA. At most one record per
// key; a copy under a new key sets NRIGA first and takes fields 2 to the
// last by position, so the spare slots travel with the record.
//
// Contract of the helpers:
// - A key is always matched whole (padded to the 17 characters of NRIGA),
//   so "P1" never finds the extension of "P10".
// - CopyExtension appends the copy under the append's own lock and leaves
//   it locked (with the table's other locks) until the caller unlocks: a
//   batch that holds its records to the end keeps holding them. A failed
//   fill deletes the half-made copy.
// - DeleteExtension takes the record's lock first; without it nothing is
//   deleted and the caller is told. A lock it took is released with the
//   table's other locks; a record the caller already held stays locked.
#ifndef ZUBO_RECORDS_EXTRIG_H_
#define ZUBO_RECORDS_EXTRIG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace documents {

class EXTRIG : public data::DataTable {
 public:
  explicit EXTRIG(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("EXTRIG"), file, shared, readOnly) {}

  std::string NRIGA() const { return Text("NRIGA"); }
  bool NRIGA(std::string_view v) { return PutText("NRIGA", v); }
  std::string DATI1() const { return Text("DATI1"); }
  bool DATI1(std::string_view v) { return PutText("DATI1", v); }
  std::string DATI2() const { return Text("DATI2"); }
  bool DATI2(std::string_view v) { return PutText("DATI2", v); }
  std::string DATI3() const { return Text("DATI3"); }
  bool DATI3(std::string_view v) { return PutText("DATI3", v); }
  std::string DATI4() const { return Text("DATI4"); }
  bool DATI4(std::string_view v) { return PutText("DATI4", v); }
  std::string DATI5() const { return Text("DATI5"); }
  bool DATI5(std::string_view v) { return PutText("DATI5", v); }
  std::string DATI6() const { return Text("DATI6"); }
  bool DATI6(std::string_view v) { return PutText("DATI6", v); }
  std::string DATI7() const { return Text("DATI7"); }
  bool DATI7(std::string_view v) { return PutText("DATI7", v); }
  std::string DATI8() const { return Text("DATI8"); }
  bool DATI8(std::string_view v) { return PutText("DATI8", v); }
  double VALO1() const { return Num("VALO1"); }
  bool VALO1(double v) { return PutNum("VALO1", v); }
  double VALO2() const { return Num("VALO2"); }
  bool VALO2(double v) { return PutNum("VALO2", v); }
  double VALO3() const { return Num("VALO3"); }
  bool VALO3(double v) { return PutNum("VALO3", v); }
  double VALO4() const { return Num("VALO4"); }
  bool VALO4(double v) { return PutNum("VALO4", v); }
  double VALO5() const { return Num("VALO5"); }
  bool VALO5(double v) { return PutNum("VALO5", v); }
  std::string DEXT() const { return Text("DEXT"); }
  bool DEXT(std::string_view v) { return PutText("DEXT", v); }
};

// The width of a line key (NEXTRIG, NRIGA).
inline constexpr int kRowKeyWidth = 17;

// Positions the table (order NRIGA) on the extension of `key`; false (at
// end of file) when the key has none or is blank.
bool SeekExtension(EXTRIG& table, std::string_view key);

enum class ExtResult { kNone, kDone, kLocked, kFailed };

// Copies the extension of `fromKey` under `toKey`: kNone when the source
// has none, kDone with the new record number in `*newRecno`.
ExtResult CopyExtension(EXTRIG& table, std::string_view fromKey, std::string_view toKey, uint32_t* newRecno = nullptr);

// Deletes the extension of `key` (kNone when it has none) under a record
// lock of `timeoutSeconds`; kLocked when another workstation holds it.
ExtResult DeleteExtension(EXTRIG& table, std::string_view key, unsigned timeoutSeconds = 2);

}  // namespace documents

#endif  // ZUBO_RECORDS_EXTRIG_H_
