#include "tables/core/code_table.h"

#include "data/strufilapp.h"

namespace tables {

CodeTable::CodeTable(std::string_view symbol, std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable(symbol), file, shared, readOnly) {}

}  // namespace tables
