#include "pdf/printer_address.h"

namespace pdf {

namespace printer_address_internal {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace printer_address_internal

bool IsIpv4Address(std::string_view text) {
  int parts = 0;
  size_t at = 0;
  for (;;) {
    const size_t dot = text.find('.', at);
    const std::string_view part = text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int value = 0;
    for (const char c : part) {
      if (!printer_address_internal::IsDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  return parts == 4;
}

bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  size_t at = 0;
  bool lastAllDigits = false;
  for (;;) {
    const size_t dot = text.find('.', at);
    const std::string_view label = text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    lastAllDigits = true;
    for (const char c : label) {
      if (!printer_address_internal::IsLetterOrDigit(c) && c != '-') return false;
      lastAllDigits = lastAllDigits && printer_address_internal::IsDigit(c);
    }
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  return !lastAllDigits;
}

std::optional<int> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!printer_address_internal::IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace pdf
