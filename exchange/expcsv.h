// EXPCSV: every row of an open table as a ";"-separated text file, one line
// per record in the table's current order, fields in the table's order:
// numbers as their decimal text, texts trimmed, dates "dd/mm/yyyy", logicals
// "S"/"N". No peer reads it, so values are quoted as RFC 4180 says (a ";"
// never shifts a column). Windows-1252, lines ended by CR LF.
#ifndef ZUBO_EXCHANGE_EXPCSV_H_
#define ZUBO_EXCHANGE_EXPCSV_H_

#include <string>

namespace db {
class DbServer;
}

namespace exchange {

// "" when the file was written, else "Impossibile creare il file '<path>' !";
// no message is shown.
std::string EXPCSV(db::DbServer& table, const std::string& path);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_EXPCSV_H_
