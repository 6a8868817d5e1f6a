/*
 * Fills numbered placeholders in message templates. The six entry points differ only in how many
 * values they take; each hands pointers to them to Merge, which replaces one number after another
 * in a running result. Numbers become text earlier, when the McText argument is constructed, so
 * Merge handles strings only.
 */
#include "updater/mc_stringmerge.h"

#include <charconv>
#include <initializer_list>
#include <vector>

#include "platform/rt/text.h"

namespace updater {
namespace {

// Replaces the placeholders of `values` (value i for "%i", from 1) in the
// merges' order: the highest number down to 3, then 1, then 2.
std::string Merge(std::string_view tmpl, std::initializer_list<const McText*> values) {
  const std::vector<const McText*> v(values);
  std::vector<std::size_t> order;
  // Six values give the order 6, 5, 4, 3, 1, 2; one or two values skip this loop.
  for (std::size_t n = v.size(); n >= 3; --n) order.push_back(n);
  order.push_back(1);
  if (v.size() >= 2) order.push_back(2);
  std::string out(tmpl);
  // Each pass works on the last one's result: "%1" with the values "%2" and "x" becomes "%2", then
  // "x".
  for (const std::size_t n : order) out = rt::StrTran(out, "%" + std::to_string(n), v[n - 1]->str());
  return out;
}

}  // namespace

McText::McText(double number) {
  char buffer[32];
  // Gives the shortest digits that read back as the same number, without a terminator, hence the
  // range up to `end`; a failed conversion leaves the text empty.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  text_.assign(buffer, ec == std::errc() ? end : buffer);
}

std::string MC_STRINGMERGE1(std::string_view tmpl, const McText& v1) { return Merge(tmpl, {&v1}); }

std::string MC_STRINGMERGE2(std::string_view tmpl, const McText& v1, const McText& v2) {
  return Merge(tmpl, {&v1, &v2});
}

std::string MC_STRINGMERGE3(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3) {
  return Merge(tmpl, {&v1, &v2, &v3});
}

std::string MC_STRINGMERGE4(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4) {
  return Merge(tmpl, {&v1, &v2, &v3, &v4});
}

std::string MC_STRINGMERGE5(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4, const McText& v5) {
  return Merge(tmpl, {&v1, &v2, &v3, &v4, &v5});
}

std::string MC_STRINGMERGE6(std::string_view tmpl, const McText& v1, const McText& v2, const McText& v3,
                            const McText& v4, const McText& v5, const McText& v6) {
  return Merge(tmpl, {&v1, &v2, &v3, &v4, &v5, &v6});
}

}  // namespace updater
