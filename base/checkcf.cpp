#include "base/checkcf.h"

namespace shell {

namespace checkcf_detail {

constexpr int kOddDigits[10] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
constexpr int kOddLetters[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                 20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

}  // namespace checkcf_detail

std::optional<int> FiscalCodeSum(std::string_view text) {
  using namespace checkcf_detail;
  int sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool odd = i % 2 == 0;  // position i + 1
    if (c >= '0' && c <= '9') {
      sum += odd ? kOddDigits[c - '0'] : c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      sum += odd ? kOddLetters[c - 'A'] : c - 'A';
    } else {
      return std::nullopt;
    }
  }
  return sum;
}

int WHCHAR(std::string_view text) { return FiscalCodeSum(text.substr(0, 255)).value_or(0); }

bool CHECKCF(std::string_view code) {
  if (code.empty()) return true;
  if (code.size() != 16) return false;
  const std::optional<int> sum = FiscalCodeSum(code.substr(0, 15));
  const char last = code[15];
  return sum && last == static_cast<char>('A' + *sum % 26);
}

bool FiscalCodeShape(std::string_view code) {
  constexpr std::string_view kHomonymDigits = "LMNPQRSTUV";
  constexpr std::string_view kMonths = "ABCDEHLMPRST";
  // 'L' a letter, 'D' a digit or its homonym letter, 'M' a month letter.
  constexpr std::string_view kForm = "LLLLLLDDMDDLDDDL";
  if (code.size() != kForm.size()) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    const bool letter = c >= 'A' && c <= 'Z';
    bool fits = false;
    switch (kForm[i]) {
      case 'L': fits = letter; break;
      case 'M': fits = kMonths.find(c) != std::string_view::npos; break;
      default: fits = (c >= '0' && c <= '9') || kHomonymDigits.find(c) != std::string_view::npos; break;
    }
    if (!fits) return false;
  }
  return true;
}

}  // namespace shell
