/*
 * Composes the agenda's Italian texts by joining the parts that are present and looking up day and
 * month names in fixed tables.
 */
#include "duedates/core/agenda_text.h"

#include "platform/rt/text.h"

namespace duedates {
namespace {

// Monday comes first because DATAEXT takes DowIt() - 1 as the index: 1 gives "Lunedì".
constexpr const char* kWeekdays[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};
constexpr const char* kMonths[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                   "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};

}  // namespace

std::string AZSCAD(std::string_view action, std::string_view subject, std::string_view number,
                   const rt::Date& documentDate) {
  std::string text(action);
  if (!subject.empty()) text += " " + std::string(subject);
  if (!number.empty()) text += " " + std::string(number);
  if (!documentDate.IsEmpty()) text += " del " + rt::DTOC(documentDate);
  // With no action the first part added brings its own blank: " X 12" becomes "X 12".
  return rt::LTrim(text);
}

std::string DATAEXT(const rt::Date& date) {
  // The empty date has no weekday or month to index the tables with.
  if (date.IsEmpty()) return {};
  return std::string(kWeekdays[date.DowIt() - 1]) + " " + std::to_string(date.Day()) + " " +
         kMonths[date.Month() - 1] + "  " + std::to_string(date.Year());
}

}  // namespace duedates
