// FATTFILCO: one sales document as FilConad fixed-width records: a record
// "01" (144 characters) for the document and for every DDT its rows come
// from, a record "02" (128 characters) for every record of the lines work
// table, each ended by CR LF, Windows-1252.
//
// Texts are cut or padded to their columns, so no value ever shifts the
// next; numbers are zero-filled whole numbers with implied decimals.
#ifndef ZUBO_EXCHANGE_FATTFILCO_H_
#define ZUBO_EXCHANGE_FATTFILCO_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace data {
class DataTable;
}

namespace exchange {

// What the records take from S_FATT.
struct FilconadHeader {
  std::string numDoc;  // the number followed by "/" and the year
  rt::Date dataDoc;
  std::string nm;      // the customer's name key
  std::string codPa;   // the e-invoice recipient code
};

// What a record takes from S_FATT_C.
struct FilconadLine {
  std::string ddtNum;  // "*" for a row that went through no DDT
  rt::Date ddtData;
  std::string codice;  // "-" for a row without code
  std::string descriz;
  std::string unita;
  double qta = 0;
  double prezzo = 0;
  double aliIva = 0;
};

// The file's bytes; `kind` is the document kind letter ("F").
std::string FilconadBytes(const FilconadHeader& header, const std::vector<FilconadLine>& lines,
                          std::string_view kind = "F");

// The same from the open work tables (S_FATT on the document, S_FATT_C read
// from its first record in its current order).
std::string FATTFILCO(data::DataTable& sFatt, data::DataTable& sFattC, std::string_view kind = "F");

// Writes the file "wuxfc" + today (8 digits) + seconds since midnight +
// ".txt" into the export folder and returns its path; "" with the error
// "Impossibile creare il file di esportazione !" shown when it could not.
std::string WriteFilconadFile(data::DataTable& sFatt, data::DataTable& sFattC);

// The number rounded to a whole number, padded on the left with "0" to
// `width` (a longer text keeps its first `width` characters).
std::string NPTRIM0(double value, int width);
// "YYMMDD"; six blanks for the empty date.
std::string D6TRIM(const rt::Date& date);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_FATTFILCO_H_
