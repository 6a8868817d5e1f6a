// NEWALLE: a generated file of a document registered as its attachment, and
// the copy into the year's attachment folder that must come first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace documents {

// Copies `source` into the working year's attachment folder under its own
// name (replacing an older copy). False when it could not be copied.
bool CopyToAttachments(const std::string& source);

// Registers `fileName` (a name in the attachment folder) as an attachment of
// the record `reference` ("P" + protocol) with `comment` ("Fattura in
// formato XML" when empty), unless that record already has it; then adds the
// name to `list` when it is not there yet. Returns the list.
std::vector<std::string> NEWALLE(std::string_view reference, std::string_view fileName, std::string_view comment,
                                 std::vector<std::string> list);

}  // namespace documents
