// xBase-style dates: a value type with an empty date, and its text forms.
//
// A Date holds a Julian Day Number of the proleptic Gregorian calendar, years
// 1 to 9999; 0 stands for the empty date. Anything that would leave that
// range (an invalid day, arithmetic past year 9999) gives the empty date, and
// arithmetic on the empty date keeps it empty. An empty date compares earlier
// than any other date; two empty dates are equal.
// Text forms: "dd/mm/yy" with a settable epoch (1957 by default: "57".."99"
// are 1957-1999, "00".."56" are 2000-2056), "YYYYMMDD" (DTOS) and ISO
// "yyyy-mm-dd". Reading a malformed text gives the empty date; nothing throws.
#ifndef ZUBO_PLATFORM_RT_DATE_H_
#define ZUBO_PLATFORM_RT_DATE_H_

#include <compare>
#include <string>
#include <string_view>

namespace rt {

class Date {
 public:
  Date() = default;  // the empty date

  // Empty when y/m/d is not a valid date of years 1-9999.
  static Date FromYmd(int y, int m, int d);
  static Date FromJulianDay(long jd);  // empty when jd is outside years 1-9999
  static Date Today();                 // the local date of this machine

  bool IsEmpty() const { return jd_ == 0; }
  long JulianDay() const { return jd_; }  // 0 for the empty date
  int Year() const;                       // 0 for the empty date, as Month and Day
  int Month() const;
  int Day() const;
  int Dow() const;    // xBase DOW: Sunday = 1 .. Saturday = 7; 0 when empty
  int DowIt() const;  // Monday = 1 .. Sunday = 7; 0 when empty

  Date AddDays(long days) const;
  // Same day `months` later (or earlier when negative), cut to the last day of
  // a shorter month: 31/01/2024 + 1 month = 29/02/2024.
  Date AddMonths(int months) const;
  Date EndOfMonth() const;  // last day of the date's month

  static bool IsLeap(int year);
  static int DaysInMonth(int year, int month);  // 0 for a month outside 1-12

  friend Date operator+(const Date& d, long days) { return d.AddDays(days); }
  friend Date operator+(long days, const Date& d) { return d.AddDays(days); }
  friend Date operator-(const Date& d, long days) { return d.AddDays(-days); }
  // Days between two dates, as xBase counts them: the empty date weighs 0.
  friend long operator-(const Date& a, const Date& b) { return a.jd_ - b.jd_; }
  friend bool operator==(const Date& a, const Date& b) = default;
  friend auto operator<=>(const Date& a, const Date& b) = default;

 private:
  explicit Date(long jd) : jd_(jd) {}
  long jd_ = 0;
};

// The first year of the hundred years that two-digit years fall in (default
// 1957). Values outside 100-9899 are refused and leave the epoch unchanged.
void SetEpoch(int year);
int Epoch();

// "dd/mm/yy" or "dd/mm/yyyy"; "-" and "." also separate. Day and month may
// have one digit ("1/1/24"), blanks around the numbers are allowed. A blank
// text or a blank template ("  /  /  ") and any malformed or impossible date
// ("31/02/24", "ab/cd/ef") give the empty date.
Date CTOD(std::string_view text);

// "dd/mm/yy" or, with fourDigitYear, "dd/mm/yyyy"; the empty date gives the
// blank template of the same width ("  /  /  " or "  /  /    ").
std::string DTOC(const Date& d, bool fourDigitYear = false);

// "YYYYMMDD"; eight blanks for the empty date.
std::string DTOS(const Date& d);

// Reverse of DTOS: exactly eight digits of a valid date; anything else (eight
// blanks included) gives the empty date.
Date STOD(std::string_view text);

// "yyyy-mm-dd"; "" for the empty date.
std::string DISO(const Date& d);

// Reverse of DISO: exactly "yyyy-mm-dd" of a valid date, else the empty date.
Date ISOD(std::string_view text);

// Local time of this machine: "hh:mm:ss" and seconds since midnight.
std::string TimeNow();
long SecondsNow();

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_DATE_H_
