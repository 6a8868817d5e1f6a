#include "platform/rt/date.h"

#include <atomic>
#include <charconv>
#include <ctime>

namespace rt {
namespace date_impl {

std::atomic<int> g_epoch{1957};

constexpr long ToJulian(int y, int m, int d) {
  const long a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct Ymd {
  int y = 0;
  int m = 0;
  int d = 0;
};

Ymd FromJulian(long jd) {
  const long a = jd + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long d = (4 * c + 3) / 1461;
  const long e = c - 1461 * d / 4;
  const long m = (5 * e + 2) / 153;
  Ymd r;
  r.d = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  r.m = static_cast<int>(m + 3 - 12 * (m / 10));
  r.y = static_cast<int>(100 * b + d - 4800 + m / 10);
  return r;
}

constexpr long kFirstDay = ToJulian(1, 1, 1);
constexpr long kLastDay = ToJulian(9999, 12, 31);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// All of `s` as a non-negative number of at most `maxDigits` digits; -1 otherwise.
int Number(std::string_view s, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return -1;
  int v = 0;
  for (const char c : s) {
    if (!IsDigit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void AppendDigits(std::string* out, int value, int width) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out->append(static_cast<size_t>(width) - static_cast<size_t>(res.ptr - buf), '0');
  out->append(buf, res.ptr);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace date_impl

Date Date::FromYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return Date();
  return Date(date_impl::ToJulian(y, m, d));
}

Date Date::FromJulianDay(long jd) {
  if (jd < date_impl::kFirstDay || jd > date_impl::kLastDay) return Date();
  return Date(jd);
}

Date Date::Today() {
  const std::tm tm = date_impl::LocalNow();
  return FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int Date::Year() const { return IsEmpty() ? 0 : date_impl::FromJulian(jd_).y; }
int Date::Month() const { return IsEmpty() ? 0 : date_impl::FromJulian(jd_).m; }
int Date::Day() const { return IsEmpty() ? 0 : date_impl::FromJulian(jd_).d; }

// Julian Day 0 was a Monday.
int Date::Dow() const { return IsEmpty() ? 0 : static_cast<int>((jd_ + 1) % 7) + 1; }
int Date::DowIt() const { return IsEmpty() ? 0 : static_cast<int>(jd_ % 7) + 1; }

Date Date::AddDays(long days) const {
  if (IsEmpty()) return Date();
  // Both terms are bounded (days by the caller's long, jd_ by the range), so
  // check against the range before adding to stay clear of overflow.
  if (days > date_impl::kLastDay - jd_ || days < date_impl::kFirstDay - jd_) return Date();
  return Date(jd_ + days);
}

Date Date::AddMonths(int months) const {
  if (IsEmpty()) return Date();
  const date_impl::Ymd ymd = date_impl::FromJulian(jd_);
  const long index = static_cast<long>(ymd.y) * 12 + (ymd.m - 1) + months;
  if (index < 12 || index > 9999L * 12 + 11) return Date();
  const int y = static_cast<int>(index / 12);
  const int m = static_cast<int>(index % 12) + 1;
  const int last = DaysInMonth(y, m);
  return FromYmd(y, m, ymd.d < last ? ymd.d : last);
}

Date Date::EndOfMonth() const {
  if (IsEmpty()) return Date();
  const date_impl::Ymd ymd = date_impl::FromJulian(jd_);
  return FromYmd(ymd.y, ymd.m, DaysInMonth(ymd.y, ymd.m));
}

bool Date::IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return (month == 2 && IsLeap(year)) ? 29 : kDays[month - 1];
}

void SetEpoch(int year) {
  if (year >= 100 && year <= 9899) date_impl::g_epoch = year;
}

int Epoch() { return date_impl::g_epoch; }

Date CTOD(std::string_view text) {
  using namespace date_impl;
  std::string_view parts[3];
  size_t count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      if (count == 3) return Date();
      parts[count++] = TrimBlanks(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (count == 1 && parts[0].empty()) return Date();  // blank text
  if (count != 3) return Date();
  if (parts[0].empty() && parts[1].empty() && parts[2].empty()) return Date();  // "  /  /  "
  const int d = Number(parts[0], 2);
  const int m = Number(parts[1], 2);
  int y = -1;
  if (parts[2].size() == 4) {
    y = Number(parts[2], 4);
  } else if (parts[2].size() == 2) {
    const int yy = Number(parts[2], 2);
    if (yy >= 0) {
      const int epoch = Epoch();
      y = epoch / 100 * 100 + yy;
      if (y < epoch) y += 100;
    }
  }
  if (d < 0 || m < 0 || y < 0) return Date();
  return Date::FromYmd(y, m, d);
}

std::string DTOC(const Date& d, bool fourDigitYear) {
  if (d.IsEmpty()) return fourDigitYear ? "  /  /    " : "  /  /  ";
  std::string out;
  date_impl::AppendDigits(&out, d.Day(), 2);
  out.push_back('/');
  date_impl::AppendDigits(&out, d.Month(), 2);
  out.push_back('/');
  date_impl::AppendDigits(&out, fourDigitYear ? d.Year() : d.Year() % 100, fourDigitYear ? 4 : 2);
  return out;
}

std::string DTOS(const Date& d) {
  if (d.IsEmpty()) return std::string(8, ' ');
  std::string out;
  date_impl::AppendDigits(&out, d.Year(), 4);
  date_impl::AppendDigits(&out, d.Month(), 2);
  date_impl::AppendDigits(&out, d.Day(), 2);
  return out;
}

Date STOD(std::string_view text) {
  using date_impl::Number;
  if (text.size() != 8) return Date();
  const int y = Number(text.substr(0, 4), 4);
  const int m = Number(text.substr(4, 2), 2);
  const int d = Number(text.substr(6, 2), 2);
  if (y < 0 || m < 0 || d < 0) return Date();
  return Date::FromYmd(y, m, d);
}

std::string DISO(const Date& d) {
  if (d.IsEmpty()) return "";
  std::string out;
  date_impl::AppendDigits(&out, d.Year(), 4);
  out.push_back('-');
  date_impl::AppendDigits(&out, d.Month(), 2);
  out.push_back('-');
  date_impl::AppendDigits(&out, d.Day(), 2);
  return out;
}

Date ISOD(std::string_view text) {
  using date_impl::Number;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return Date();
  const int y = Number(text.substr(0, 4), 4);
  const int m = Number(text.substr(5, 2), 2);
  const int d = Number(text.substr(8, 2), 2);
  if (y < 0 || m < 0 || d < 0) return Date();
  return Date::FromYmd(y, m, d);
}

std::string TimeNow() {
  const std::tm tm = date_impl::LocalNow();
  std::string out;
  date_impl::AppendDigits(&out, tm.tm_hour, 2);
  out.push_back(':');
  date_impl::AppendDigits(&out, tm.tm_min, 2);
  out.push_back(':');
  date_impl::AppendDigits(&out, tm.tm_sec, 2);
  return out;
}

long SecondsNow() {
  const std::tm tm = date_impl::LocalNow();
  return tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

}  // namespace rt
