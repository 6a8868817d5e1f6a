#include "data/refusal.h"

#include <algorithm>

#include "platform/rt/text.h"

namespace data {

std::string EmptyFieldMessage(std::string_view label) {
  return "Il campo \"" + std::string(label) + "\" non può essere vuoto !";
}

std::string DigitsOnlyMessage(std::string_view label) {
  return "Il campo \"" + std::string(label) + "\" accetta solo cifre !";
}

std::optional<Refusal> RequireText(std::string_view field, std::string_view label, std::string_view value) {
  if (!rt::AllTrim(value).empty()) return std::nullopt;
  return Refusal{std::string(field), EmptyFieldMessage(label)};
}

std::optional<Refusal> RequireDigits(std::string_view field, std::string_view label, std::string_view value,
                                     bool emptyOk) {
  const std::string trimmed = rt::AllTrim(value);
  if (trimmed.empty()) {
    if (emptyOk) return std::nullopt;
    return Refusal{std::string(field), EmptyFieldMessage(label)};
  }
  if (std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return Refusal{std::string(field), DigitsOnlyMessage(label)};
}

}  // namespace data
