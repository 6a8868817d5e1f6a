// Group 1 of the data dictionary: the tables of the data folder (sessions
// and operators) and the work and print tables of each workstation, whose
// names begin "s_". None of them takes part in the creation of a new year.
#include "data/strufilapp_groups.h"

namespace data::strufilapp_group1 {
namespace {

// GUSES: Open sessions, one row per running copy of the program.
// NETN is the workstation's network name and the copy's process number
// ("host:pid"), the identity of its row; the
// operator and the login time let an administrator see who holds a
// session. No index: the table is read in record order.
namespace guses {
constexpr FieldDef kFields[] = {
    {"NETN", 'C', 64},
    {"OPERATORE", 'C', 15},
    {"DATA", 'D', 8},
    {"ORA", 'C', 8},
};
constexpr TableDef kTable{
    .symbol = "GUSES",
    .file = "guses",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kData,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace guses

// OPER: Operators, with login name, till code, password hash and rights letter.
// PSW holds a salted password hash (libsodium's text form, up to 127
// characters); the rights letter has a field of its own, never mixed
// with the password.
namespace oper {
constexpr FieldDef kFields[] = {
    {"OPERATORE", 'C', 15},
    {"COD", 'C', 2},
    {"PSW", 'C', 128},
    {"DIRITTI", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"OPERATORE", "OPERATORE"},
};
constexpr TableDef kTable{
    .symbol = "OPER",
    .file = "oper",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kData,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "OPER",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace oper

// S_BIL: Work table of the balance sheets.
namespace s_bil {
constexpr FieldDef kFields[] = {
    {"PE", 'C', 1},
    {"AP", 'C', 1},
    {"CODICE", 'C', 34},
    {"DES_MASTRO", 'C', 30},
    {"DES_STRINO", 'C', 30},
    {"DES_SUBCON", 'C', 60},
    {"DARE", 'N', 14, 2},
    {"AVERE", 'N', 14, 2},
    {"CECOS", 'C', 35},
    {"ABI", 'C', 5},
    {"CAB", 'C', 5},
    {"IBAN", 'C', 34},
};
constexpr TableDef kTable{
    .symbol = "S_BIL",
    .file = "s_bil",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_bil

// S_EXTRA: Work table of the account statements.
namespace s_extra {
constexpr FieldDef kFields[] = {
    {"CONTO", 'C', 11},
    {"NPROT", 'C', 10},
    {"DATAPROT", 'D', 8},
    {"CAUSALE", 'C', 70},
    {"NUMDOC", 'C', 15},
    {"DATADOC", 'D', 8},
    {"DARE", 'N', 12, 2},
    {"AVERE", 'N', 12, 2},
    {"TOT", 'N', 12, 2},
};
constexpr TableDef kTable{
    .symbol = "S_EXTRA",
    .file = "s_extra",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_extra

// S_EXTRA2: Work table of the account statements, one row per account.
namespace s_extra2 {
constexpr FieldDef kFields[] = {
    {"CONTO", 'C', 11},
    {"PE", 'C', 1},
    {"MASTRO", 'C', 30},
    {"STRINO", 'C', 30},
    {"SUBCON", 'C', 30},
    {"DARE", 'N', 11, 2},
    {"AVERE", 'N', 11, 2},
    {"SALDOPRE", 'N', 11, 2},
};
constexpr TableDef kTable{
    .symbol = "S_EXTRA2",
    .file = "s_extra2",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_extra2

// S_FATT: Print table of a document header.
namespace s_fatt {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"DATAPROT", 'D', 8},
    {"NUMDOC", 'C', 22},
    {"DATADOC", 'D', 8},
    {"NM", 'C', 30},
    {"RAG_SOC", 'C', 80},
    {"INDIRIZZO", 'C', 120},
    {"CAP", 'C', 5},
    {"CITTA", 'C', 80},
    {"PROV", 'C', 30},
    {"PIVAN", 'C', 2},
    {"PIVA", 'C', 11},
    {"CF", 'C', 19},
    {"DESTINAT", 'C', 80},
    {"D_INDIRIZZ", 'C', 120},
    {"D_CAP", 'C', 5},
    {"D_CITTA", 'C', 80},
    {"D_PROV", 'C', 2},
    {"IMPORTO", 'N', 12, 2},
    {"IMPORTO_S", 'N', 12, 2},
    {"IVA_S", 'N', 11, 2},
    {"SCONTO", 'N', 5, 2},
    {"COSTOT", 'N', 12, 2},
    {"MATER", 'N', 12, 2},
    {"COSTO", 'N', 12, 2},
    {"NOCOS", 'N', 12, 2},
    {"CONOCOS", 'N', 12, 2},
    {"SPESE", 'N', 10, 2},
    {"COSPE", 'N', 12, 2},
    {"FMAG", 'N', 12, 2},
    {"PAGAMENTO", 'C', 50},
    {"BANCA", 'C', 200},
    {"AGENZIA", 'C', 40},
    {"DATA_TRA", 'D', 8},
    {"ORA_TRA", 'C', 5},
    {"N_COLLI", 'C', 3},
    {"ASPETTO", 'C', 25},
    {"PESO", 'C', 5},
    {"NOTE", 'C', 300},
    {"STATO", 'C', 1},
    {"DPAG", 'D', 8},
    {"VETT", 'C', 120},
    {"LDSCO", 'L', 1},
    {"INFOC", 'C', 50},
    {"NPROGPA", 'C', 5},
    {"CODPA", 'C', 15},
    {"SPAY", 'C', 1},
    {"TPAGPA", 'C', 4},
    {"MPAGPA", 'C', 4},
    {"IBANPA", 'C', 34},
    {"TIPOF", 'C', 60},
};
constexpr TableDef kTable{
    .symbol = "S_FATT",
    .file = "s_fatt",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_fatt

// S_FATT_C: Print table of the document lines. Its figures and texts are at
// least as wide as the stored lines' (GIORMAG, EXTRIG's extended text up to
// the e-invoice's 1,000 characters), so a printed figure is never cut.
namespace s_fatt_c {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"DDT_NUM", 'C', 15},
    {"DDT_DATA", 'D', 8},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 200},
    {"TIPO", 'C', 1},
    {"COD_FOR", 'C', 13},
    {"UNITA", 'C', 4},
    {"QTA", 'N', 12, 3},
    {"COSTO_C", 'N', 13, 5},
    {"COSTO_S", 'N', 18, 5},
    {"PREZZO", 'N', 13, 5},
    {"SCONTOR", 'C', 24},
    {"NSCONTO", 'N', 5, 2},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"SCONTO", 'N', 2, 0},
    {"M", 'C', 1},
    {"N_REC", 'N', 5, 0},
    {"OPER", 'C', 25},
    {"PAG", 'C', 25},
    {"ORDEA", 'C', 60},
    {"NPROT2", 'C', 12},
    {"NDOC2", 'C', 15},
    {"DATA2", 'D', 8},
    {"DESCRC", 'C', 1000},
    {"PREZZPA", 'N', 13, 5},
    {"QTAPA", 'N', 12, 3},
    {"CIVAPA", 'C', 4},
    {"IVAPA", 'N', 5, 2},
    {"IVANAT", 'C', 4},
    {"IVADES", 'C', 32},
    {"NRI", 'N', 4, 0},
};
constexpr TableDef kTable{
    .symbol = "S_FATT_C",
    .file = "s_fatt_c",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_fatt_c

// S_GIACS: Work table of the stock report by site.
namespace s_giacs {
constexpr FieldDef kFields[] = {
    {"SEDE", 'C', 30},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"GIACENZA", 'N', 13, 2},
    {"VALORE", 'N', 14, 5},
    {"VALOR_M", 'N', 14, 5},
    {"COD_M", 'C', 25},
    {"COD_T", 'C', 25},
    {"ACQ", 'N', 13, 2},
    {"ACQVAL", 'N', 14, 5},
    {"VEN", 'N', 13, 2},
    {"VENVAL", 'N', 14, 5},
    {"ORDI", 'N', 13, 2},
    {"PREN", 'N', 13, 2},
};
constexpr TableDef kTable{
    .symbol = "S_GIACS",
    .file = "s_giacs",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_giacs

// S_IVA_F: Print table of the VAT summary of a document.
namespace s_iva_f {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"COD_IVA", 'C', 4},
    {"DESCRIZ", 'C', 32},
    {"ALI_IVA", 'N', 5, 2},
    {"IMPONIBILE", 'N', 12, 2},
    {"IVA", 'N', 11, 2},
    {"NAT", 'C', 4},
};
constexpr TableDef kTable{
    .symbol = "S_IVA_F",
    .file = "s_iva_f",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_iva_f

// S_LIBGIO: Work table of the journal book.
namespace s_libgio {
constexpr FieldDef kFields[] = {
    {"NPROT", 'C', 10},
    {"DATAPROT", 'D', 8},
    {"NOPER", 'C', 11},
    {"CAUSALE", 'C', 60},
    {"CONTO", 'C', 11},
    {"DESCON", 'C', 30},
    {"NUMDOC", 'C', 15},
    {"DATADOC", 'D', 8},
    {"DARE", 'N', 12, 2},
    {"AVERE", 'N', 12, 2},
    {"NOTE", 'C', 40},
};
constexpr TableDef kTable{
    .symbol = "S_LIBGIO",
    .file = "s_libgio",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_libgio

// S_LISTEX: Work table of the price-list export.
namespace s_listex {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"MOD", 'C', 12},
    {"ARTICOLO", 'C', 100},
    {"UNITA", 'C', 3},
    {"LISTINO1", 'N', 13, 5},
    {"LISTINO2", 'N', 13, 5},
    {"LISTINO3", 'N', 13, 5},
    {"LISTINO4", 'N', 13, 5},
};
constexpr TableDef kTable{
    .symbol = "S_LISTEX",
    .file = "s_listex",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_listex

// S_PNOTAD: Work table of the journal-entry form.
namespace s_pnotad {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"CONTO", 'C', 11},
    {"DA", 'C', 1},
    {"DESCON", 'C', 30},
    {"DARE", 'N', 11, 2},
    {"AVERE", 'N', 11, 2},
    {"COD_IVA", 'C', 4},
    {"ALIVA", 'N', 2, 0},
    {"IVA", 'N', 11, 2},
    {"IVA_DET", 'C', 1},
    {"TIPOC", 'C', 1},
    {"N_REC", 'N', 7, 0},
};
constexpr TableDef kTable{
    .symbol = "S_PNOTAD",
    .file = "s_pnotad",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_pnotad

// S_REGIVA: Work table of the VAT registers.
namespace s_regiva {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 10},
    {"NTRI", 'C', 2},
    {"TRI", 'C', 15},
    {"DATAPROT", 'D', 8},
    {"CAUSALE", 'C', 30},
    {"NUMDOC", 'C', 15},
    {"DATADOC", 'D', 8},
    {"DESCON", 'C', 30},
    {"IMPORTO", 'N', 12, 2},
    {"IMPONIBILE", 'N', 12, 2},
    {"COD_IVA", 'C', 4},
    {"IMPOSTA", 'N', 12, 2},
};
constexpr TableDef kTable{
    .symbol = "S_REGIVA",
    .file = "s_regiva",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_regiva

// S_RIBA: Work table of the bank receipt flows.
// Opened in the workstation folder like the other work tables.
namespace s_riba {
constexpr FieldDef kFields[] = {
    {"NREC", 'N', 8, 0},
    {"DATA", 'D', 8},
    {"NDOC", 'C', 9},
    {"DATADOC", 'D', 8},
    {"SOGGETTO", 'C', 60},
    {"PIVA", 'C', 13},
    {"INDIRIZZO", 'C', 40},
    {"CAP", 'C', 5},
    {"CITTA", 'C', 30},
    {"PROV", 'C', 2},
    {"IMPORTO", 'N', 12, 2},
    {"BANCA", 'C', 50},
    {"AGENZIA", 'C', 30},
    {"ABI", 'C', 10},
    {"CAB", 'C', 10},
    {"OK", 'C', 1},
    {"RBOK", 'C', 1},
};
constexpr TableDef kTable{
    .symbol = "S_RIBA",
    .file = "s_riba",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = false,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_riba

// S_RIVA: Work table of the VAT register summary.
namespace s_riva {
constexpr FieldDef kFields[] = {
    {"NTRI", 'C', 2},
    {"TRI", 'C', 15},
    {"COD_IVA", 'C', 4},
    {"DESCRIZ", 'C', 32},
    {"ALIQUOTA", 'N', 2, 0},
    {"IMPORTO", 'N', 14, 2},
    {"IMPONIBILE", 'N', 14, 2},
    {"IMPOSTA", 'N', 14, 2},
    {"IMPONIND", 'N', 14, 2},
    {"IMPOSTND", 'N', 14, 2},
};
constexpr TableDef kTable{
    .symbol = "S_RIVA",
    .file = "s_riva",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_riva

// S_STAT1: Work table of the sales and purchase volumes.
namespace s_stat1 {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"FORN_CLI", 'C', 30},
    {"COD_M", 'C', 25},
    {"COD_T", 'C', 25},
    // Quantity sums: wide and with decimals, so that no addition is rounded
    // and no year's volume overflows.
    {"QTA_ACQ", 'N', 14, 3},
    {"TOT_ACQ", 'N', 14, 2},
    {"QTA_VEND", 'N', 14, 3},
    {"TOT_VEND", 'N', 14, 2},
    {"SEDE", 'C', 30},
    {"VENDITORE", 'C', 35},
    {"TIPO", 'C', 1},
};
constexpr TableDef kTable{
    .symbol = "S_STAT1",
    .file = "s_stat1",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_stat1

// S_STAT2: Work table of the stock forecast.
namespace s_stat2 {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"FORN_CLI", 'C', 30},
    {"COD_M", 'C', 25},
    {"COD_T", 'C', 25},
    {"ORD", 'N', 7, 0},
    {"PREN", 'N', 7, 0},
    {"COSTO", 'N', 14, 2},
    {"NUMDOC", 'C', 15},
    {"DATA", 'D', 8},
    {"GIAC", 'N', 12, 0},
};
constexpr TableDef kTable{
    .symbol = "S_STAT2",
    .file = "s_stat2",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = false,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace s_stat2

// S_VCORR: Work table of the counter sale in progress.
namespace s_vcorr {
constexpr FieldDef kFields[] = {
    {"NUMVEN", 'C', 7},
    {"DATA", 'D', 8},
    {"VENDITORE", 'C', 15},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 3},
    {"QTA", 'N', 11, 3},
    {"GIACENZA", 'N', 14, 3},
    {"VALORE", 'N', 13, 5},
    {"PREZZO", 'N', 13, 5},
    {"SCONTO", 'C', 12},
    {"NSCONTO", 'N', 5, 2},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"TIPO", 'C', 1},
    {"N_COMP", 'C', 10},
    {"CLIENTE", 'C', 30},
    {"PAGAMENTO", 'C', 15},
    {"NO_V", 'C', 1},
    {"O", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"NOV", "VENDITORE+NO_V+O"},
    {"COMP", "VENDITORE+N_COMP+NO_V"},
    {"TOT", "O"},
};
constexpr TableDef kTable{
    .symbol = "S_VCORR",
    .file = "s_vcorr",
    .group = 1,
    .copyToNewYear = false,
    .folder = Folder::kProgram,
    .locking = Locking::kAuto,
    .openCheck = false,
    .indexFile = "S_VCORR",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace s_vcorr

constexpr TableDef kTables[] = {
    guses::kTable,
    oper::kTable,
    s_bil::kTable,
    s_extra::kTable,
    s_extra2::kTable,
    s_fatt::kTable,
    s_fatt_c::kTable,
    s_giacs::kTable,
    s_iva_f::kTable,
    s_libgio::kTable,
    s_listex::kTable,
    s_pnotad::kTable,
    s_regiva::kTable,
    s_riba::kTable,
    s_riva::kTable,
    s_stat1::kTable,
    s_stat2::kTable,
    s_vcorr::kTable,
};

}  // namespace

std::span<const TableDef> Tables() { return kTables; }

}  // namespace data::strufilapp_group1
