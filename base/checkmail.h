// Whether a text has the form of an e-mail address: one "@" with a local
// part before it and a domain after it that holds a dot, neither end of it
// a dot, no blanks or control characters. It says nothing of whether the
// mailbox exists; it catches what was typed in the wrong field.
#pragma once

#include <string_view>

namespace shell {

// Blanks around the text are ignored; an empty text is no address.
bool PlausibleMail(std::string_view text);

}  // namespace shell
