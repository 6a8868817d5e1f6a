// The ".ftb" character width tables that ship beside the program: the core
// fonts' twelve text faces, Symbol, ZapfDingbats and the barcode table.
#ifndef ZUBO_PDF_WIDTH_TABLES_H_
#define ZUBO_PDF_WIDTH_TABLES_H_

#include <string>
#include <vector>

namespace pdf {

// The file names of every width table, "courier.ftb" ... "ean.ftb".
const std::vector<std::string>& WidthTableFiles();

// The width tables missing from `fontFolder` (a folder with a trailing "/").
std::vector<std::string> MissingWidthTables(const std::string& fontFolder);

}  // namespace pdf

#endif  // ZUBO_PDF_WIDTH_TABLES_H_
