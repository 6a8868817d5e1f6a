#include "accounts/desutile.h"

#include <cctype>

#include "accounts/pdc.h"
#include "base/globals.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The opposite word in the letter case of the first word: two capitals
// first, all capitals; one, each word capitalised; else all lower case.
std::string InCaseOf(std::string_view first, std::string_view word) {
  const bool upper0 = !first.empty() && IsUpperLetter(first[0]);
  const bool upper1 = first.size() > 1 && IsUpperLetter(first[1]);
  if (upper0 && upper1) return rt::Upper(word);
  std::string out = rt::Lower(word);
  if (upper0) {
    bool start = true;
    for (char& c : out) {
      if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      start = c == ' ';
    }
  }
  return out;
}

// A description that names both results ("UTILE (PERDITA) D'ESERCIZIO",
// "UTILE/PERDITA ESERCIZIO") loses its second word from the rest: the result
// then reads with one word ("PERDITA D'ESERCIZIO"), never with two.
void DropNamedOpposite(std::string* rest, std::string_view opposite) {
  size_t i = 0;
  while (i < rest->size() && std::string_view(" /(-").find((*rest)[i]) != std::string_view::npos) ++i;
  if (rt::Upper(rest->substr(i, opposite.size())) != rt::Upper(opposite)) return;
  size_t end = i + opposite.size();
  if (end < rest->size() && std::isalpha(static_cast<unsigned char>((*rest)[end]))) return;
  if (end < rest->size() && (*rest)[end] == ')') ++end;
  rest->erase(0, end);
}

}  // namespace

std::array<std::string, 3> ResultWords(std::string_view description) {
  const size_t p = rt::At(" ", description);
  std::string first = p == 0 ? std::string(description) : rt::Left(description, static_cast<long>(p) - 1);
  std::string rest = p == 0 ? std::string() : rt::SubStr(description, static_cast<long>(p));
  if (const size_t slash = first.find('/'); slash != std::string::npos && slash > 0) {
    rest = first.substr(slash) + rest;
    first.resize(slash);
  }
  const std::string key = rt::Upper(first);
  std::string opposite;
  if (key == "UTILE") {
    opposite = "perdita";
  } else if (key == "UTILI") {
    opposite = "perdite";
  } else if (key == "AVANZO") {
    opposite = "disavanzo";
  } else {
    opposite = first + " passivo";
  }
  if (key == "UTILE" || key == "UTILI" || key == "AVANZO") DropNamedOpposite(&rest, opposite);
  return {first, InCaseOf(first, opposite), rest};
}

ResultTexts DESUTILE() {
  ResultTexts out;
  const shell::AccountSettings& s = shell::Glob().accounts;
  const std::string* codes[] = {&s.utilC, &s.utilP};
  PDC pdc({}, true, true);
  for (size_t row = 0; row < 2; ++row) {
    std::string description;
    if (!rt::AllTrim(*codes[row]).empty() && pdc.IsOpen() && pdc.SeekCode(rt::RTrim(*codes[row]), false)) {
      description = pdc.DES_SUBCON();
    }
    out[row] = description.empty() ? std::array<std::string, 3>{"", " passivo", ""} : ResultWords(description);
  }
  return out;
}

}  // namespace accounts
