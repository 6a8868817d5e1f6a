// Writing the current record of a table under a record lock its caller
// already holds (one of the caller's own holds, kept across several
// writes): as UpdateRecord does once it has the lock (record_write.h), the
// commit, or nothing written when filling fails. It takes and releases no
// lock.
#ifndef ZUBO_DATA_HELD_RECORD_H_
#define ZUBO_DATA_HELD_RECORD_H_

#include "data/record_write.h"

namespace data {

WriteResult WriteHeldRecord(db::DbServer& table, const RecordFill& fill);

}  // namespace data

#endif  // ZUBO_DATA_HELD_RECORD_H_
