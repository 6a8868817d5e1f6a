// The forms a network printer's address and port may take in the printer
// dialog: a dotted IPv4 address or a host name, and a TCP port 1-65535.
#ifndef ZUBO_PDF_PRINTER_ADDRESS_H_
#define ZUBO_PDF_PRINTER_ADDRESS_H_

#include <optional>
#include <string_view>

namespace pdf {

// Four decimal parts 0-255 joined by "." ("192.168.1.20"); no sign, blank or
// leading zero ("010" could be read as octal by other tools).
bool IsIpv4Address(std::string_view text);

// A host name (RFC 1123): labels of 1-63 letters, digits and "-", not
// beginning or ending with "-", joined by "." up to 253 characters; its last
// label is not all digits, so that "999.999.1.1" is no host name.
bool IsHostName(std::string_view text);

// The port of a text of digits only, 1-65535; nullopt otherwise.
std::optional<int> ParsePort(std::string_view text);

}  // namespace pdf

#endif  // ZUBO_PDF_PRINTER_ADDRESS_H_
