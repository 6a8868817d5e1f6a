// MC_STRINGMERGE1 to MC_STRINGMERGE6: the update program's message
// templates with their placeholders "%1" to "%6" filled in.
//
// Contract:
// - Every occurrence of a placeholder is replaced by its value as text.
// - The placeholders are replaced one after the other, the highest first
//   down to "%3", then "%1", then "%2"; each replacement works on the result
//   of the one before, so a value holding a placeholder replaced later in
//   that order is replaced too, and one replaced earlier stays as it is.
// - A template without placeholders comes back unchanged.
#ifndef ZUBO_UPDATER_MC_STRINGMERGE_H_
#define ZUBO_UPDATER_MC_STRINGMERGE_H_

#include <concepts>
#include <string>
#include <string_view>

namespace updater {

// A value as a merge or a box shows it: text as it stands, a number as its
// plain digits ("-12", "2.5"), whatever the process locale.
class McText {
 public:
  McText(std::string_view text) : text_(text) {}
  McText(const char* text) : text_(text) {}
  McText(const std::string& text) : text_(text) {}
  template <std::integral T>
  McText(T number) : text_(std::to_string(number)) {}
  McText(double number);

  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

std::string MC_STRINGMERGE1(std::string_view tmpl, const McText& v1);
std::string MC_STRINGMERGE2(std::string_view tmpl, const McText& v1, const McText& v2);
std::string MC_STRINGMERGE3(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3);
std::string MC_STRINGMERGE4(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4);
std::string MC_STRINGMERGE5(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4, const McText& v5);
std::string MC_STRINGMERGE6(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4, const McText& v5, const McText& v6);

}  // namespace updater

#endif  // ZUBO_UPDATER_MC_STRINGMERGE_H_
