// The tables the shell needs before the structure upgrade runs (the
// operators and the sessions of the data folder): made when missing, with
// the tags the dictionary gives them, so a fresh data folder can log in.
#pragma once

#include <string>

#include "data/strufilapp.h"

namespace shell {

// Makes folder + the table's file when missing (another workstation making
// it at the same moment is no failure) and adds every dictionary tag the
// file's index lacks. False, with the reason in *error, when the table
// cannot be made or opened.
bool EnsureTable(const data::TableDef& table, const std::string& folder, std::string* error);

}  // namespace shell
