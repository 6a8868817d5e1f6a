/*
 * Binds the two table classes to the structures data::FindTable returns for their names, which
 * must be registered before either is built.
 */
#include "data/strufilapp.h"
#include "duedates/core/toact.h"
#include "duedates/core/todo_c.h"

namespace duedates {

TODO_C::TODO_C(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("TODO_C"), file, shared, readOnly) {}

TOACT::TOACT(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("TOACT"), file, shared, readOnly) {}

}  // namespace duedates
