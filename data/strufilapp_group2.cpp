// Group 2 of the data dictionary: the company tables of a year folder.
#include "data/strufilapp_groups.h"

namespace data::strufilapp_group2 {
namespace {

constexpr bool kDescending = false;

// NPRO: Number counters, one record per counter, addressed by record number.
namespace npro {
constexpr FieldDef kFields[] = {
    {"N", 'C', 15},
    {"LEN", 'N', 2, 0},
};
constexpr TableDef kTable{
    .symbol = "NPRO",
    .file = "npro",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace npro

// PARAC: Accounting parameters, addressed by record number.
namespace parac {
constexpr FieldDef kFields[] = {
    {"PDEF", 'C', 10},
    {"SVAL", 'C', 20},
    {"DVAL", 'D', 8},
    {"NVAL", 'N', 14, 0},
};
constexpr TableDef kTable{
    .symbol = "PARAC",
    .file = "parac",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "",
    .fields = kFields,
};
}  // namespace parac

// ANAGRAFI: Customers, suppliers and the other subjects.
namespace anagrafi {
constexpr FieldDef kFields[] = {
    {"COCLIFO", 'C', 10},
    {"NOME", 'C', 30},
    {"PIVA_N", 'C', 2},
    {"PIVA", 'C', 11},
    {"CF", 'C', 19},
    {"RAGSOC", 'C', 80},
    {"INDIRIZZO", 'C', 120},
    {"CAP", 'C', 5},
    {"CITTA", 'C', 80},
    {"PROV", 'C', 25},
    {"TEL", 'C', 15},
    {"FAX", 'C', 15},
    {"EMAIL", 'C', 40},
    {"NOTE", 'C', 200},
    {"T1", 'C', 1},
    {"T2", 'C', 1},
    {"T3", 'C', 1},
    {"T4", 'C', 1},
    {"T5", 'C', 1},
    {"T6", 'C', 1},
    {"T7", 'C', 1},
    {"FCOMP", 'L', 1},
    {"CODPAG", 'C', 4},
    {"BANCA", 'C', 70},
    {"BANKAGE", 'C', 70},
    {"IBAN", 'C', 34},
    {"BANKABI", 'C', 5},
    {"BANKCAB", 'C', 5},
    {"BIC", 'C', 11},
    {"LISTINO", 'C', 1},
    {"SCONTO", 'N', 5, 2},
    {"GRUPPO", 'C', 15},
    {"AGENTE", 'C', 30},
    {"VETTORE", 'C', 30},
    {"CODSPE", 'C', 20},
    {"SPESE", 'C', 60},
    {"PROVINC", 'C', 25},
    {"COD_IVA", 'C', 4},
    {"INDIRIZZO2", 'C', 120},
    {"CAP2", 'C', 5},
    {"CITTA2", 'C', 80},
    {"PROV2", 'C', 25},
    {"PDCCLI", 'C', 11},
    {"PDCDCLI", 'C', 30},
    {"PDCFOR", 'C', 11},
    {"PDCDFOR", 'C', 30},
    {"PRIFAT", 'D', 8},
    {"SALDO", 'N', 13, 2},
    {"TFATCLI", 'N', 13, 2},
    {"TFATFOR", 'N', 13, 2},
    {"FATEL", 'N', 2, 0},
    {"CODPA", 'C', 15},
    {"SPAY", 'C', 1},
    {"PEC", 'C', 40},
    {"BNOTES", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"NOME", "NOME"},
    {"CLIENTI", "T1+NOME"},
    {"FORNITORI", "T2+NOME"},
    {"ALTRI", "T3+NOME"},
    {"SEDI", "T4+NOME"},
    {"AGEN", "T5+NOME"},
    {"VETT", "T6+NOME"},
    {"PIVA", "PIVA"},
    {"IBAN", "IBAN"},
    {"PDCC", "PDCCLI"},
    {"PDCF", "PDCFOR"},
    {"TOTC", "T1+Str(TFATCLI)", "", kDescending},
    {"TOTF", "T2+Str(TFATFOR)", "", kDescending},
    {"CODICE", "COCLIFO"},
    {"CLIRAG", "T1+RAGSOC"},
};
constexpr TableDef kTable{
    .symbol = "ANAGRAFI",
    .file = "anagrafi",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "ANAGRAFI",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace anagrafi

// ANACON: Contacts of the subjects.
namespace anacon {
constexpr FieldDef kFields[] = {
    {"NOME", 'C', 30},
    {"DESCRIZ", 'C', 35},
    {"INDIRIZZO", 'C', 60},
    {"CAP", 'C', 5},
    {"CITTA", 'C', 30},
    {"PROV", 'C', 30},
    {"TEL", 'C', 15},
    {"FAX", 'C', 15},
    {"EMAIL", 'C', 40},
    {"PEC", 'L', 1},
    {"TIPO", 'C', 15},
    {"P", 'C', 2},
    {"COIDEN", 'C', 7},
    {"NOTE", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"NOME", "NOME + P"},
    {"DESCRIZ", "NOME + DESCRIZ"},
    {"TIPO", "TIPO + P"},
};
constexpr TableDef kTable{
    .symbol = "ANACON",
    .file = "anacon",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "ANACON",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace anacon

// IVA: VAT codes.
namespace iva {
constexpr FieldDef kFields[] = {
    {"COD_IVA", 'C', 4},
    {"ALIQUOTA", 'N', 5, 2},
    {"DESCRIZ", 'C', 35},
    {"DETRAIBILE", 'C', 1},
    {"NAT", 'C', 4},
};
constexpr TagDef kTags[] = {
    {"DESCRIZ", "DESCRIZ"},
    {"COD_IVA", "COD_IVA"},
    {"ALI_IVA", "ALIQUOTA"},
};
constexpr TableDef kTable{
    .symbol = "IVA",
    .file = "iva",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "IVA",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace iva

// ANAFATTP: Yearly turnover per subject.
namespace anafattp {
constexpr FieldDef kFields[] = {
    {"NOME", 'C', 30},
    {"ANNO", 'C', 4},
    {"TOTC", 'N', 11, 0},
    {"TOTF", 'N', 11, 0},
};
constexpr TagDef kTags[] = {
    {"NOME", "NOME+ANNO"},
};
constexpr TableDef kTable{
    .symbol = "ANAFATTP",
    .file = "anafattp",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "ANAFATTP",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace anafattp

// BANKT: Banks.
namespace bankt {
constexpr FieldDef kFields[] = {
    {"DES", 'C', 70},
    {"AGENZIA", 'C', 70},
    {"ABI", 'C', 5},
    {"CAB", 'C', 5},
    {"IBAN", 'C', 34},
    {"CC", 'C', 18},
    {"BIC", 'C', 11},
    {"INDIRIZZO", 'C', 70},
    {"CITTA", 'C', 35},
    {"CAP", 'C', 5},
    {"PROV", 'C', 2},
    {"CAST", 'N', 13, 2},
    {"NOTE", 'C', 100},
    {"BAZ", 'C', 1},
    {"PDC", 'C', 11},
    {"MN", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"PDC", "PDC"},
    {"BDES", "BAZ+Upper(DES+AGENZIA)"},
    {"DES", "Upper(DES+AGENZIA)"},
    {"ABI", "ABI+CAB"},
    {"AGE", "Upper(AGENZIA)"},
    {"CAB", "CAB"},
    {"IBAN", "IBAN"},
};
constexpr TableDef kTable{
    .symbol = "BANKT",
    .file = "bankt",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "bankt",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace bankt

// CAUCON: Accounting reasons, one row per account of a reason.
namespace caucon {
constexpr FieldDef kFields[] = {
    {"CAUSALE", 'C', 30},
    {"ORDINE", 'C', 3},
    {"CONTO", 'C', 11},
    {"DESC", 'C', 30},
    {"DA", 'C', 1},
    {"TC", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"CAUSALE", "CAUSALE+ORDINE"},
    {"TDACON", "TC+DA+CONTO+DESC"},
};
constexpr TableDef kTable{
    .symbol = "CAUCON",
    .file = "caucon",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "CAUCON",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace caucon

// CAUCON_S: Accounting reasons.
namespace caucon_s {
constexpr FieldDef kFields[] = {
    {"CAUSALE", 'C', 30},
    {"TIPO", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"CAUSALE", "CAUSALE"},
};
constexpr TableDef kTable{
    .symbol = "CAUCON_S",
    .file = "caucon_s",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "CAUCON_S",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace caucon_s

// CAUSALTR: Transport reasons.
namespace causaltr {
constexpr FieldDef kFields[] = {
    {"CAUSALE", 'C', 3},
    {"DESCRIZ", 'C', 30},
};
constexpr TagDef kTags[] = {
    {"DESCRIZ", "DESCRIZ"},
    {"CAUS", "CAUSALE"},
};
constexpr TableDef kTable{
    .symbol = "CAUSALTR",
    .file = "causaltr",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "CAUSALTR",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace causaltr

// CECO: Cost centres.
namespace ceco {
constexpr FieldDef kFields[] = {
    {"DES", 'C', 35},
    {"RESP", 'C', 25},
    {"SPEGE", 'N', 5, 1},
};
constexpr TagDef kTags[] = {
    {"CECO", "DES"},
};
constexpr TableDef kTable{
    .symbol = "CECO",
    .file = "ceco",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "CECO",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace ceco

// CODMERC: Item categories.
namespace codmerc {
constexpr FieldDef kFields[] = {
    {"COD_MT", 'C', 25},
    {"NOTE", 'C', 150},
};
constexpr TagDef kTags[] = {
    {"CODMT", "COD_MT"},
};
constexpr TableDef kTable{
    .symbol = "CODMERC",
    .file = "codmerc",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "CODMERC",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace codmerc

// CODTIP: Item types.
namespace codtip {
constexpr FieldDef kFields[] = {
    {"COD_MT", 'C', 25},
    {"NOTE", 'C', 150},
};
constexpr TagDef kTags[] = {
    {"CODMT", "COD_MT"},
};
constexpr TableDef kTable{
    .symbol = "CODTIP",
    .file = "codtip",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "CODTIP",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace codtip

// CRECORR: Counter-sale credits.
namespace crecorr {
constexpr FieldDef kFields[] = {
    {"CLIENTE", 'C', 30},
    {"DATA", 'D', 8},
    {"ORA", 'C', 8},
    {"VENDITORE", 'C', 15},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 3},
    {"QTA", 'N', 11, 3},
    {"PREZZO", 'N', 13, 5},
    {"SCONTO", 'C', 12},
    {"NSCONTO", 'N', 5, 2},
};
constexpr TagDef kTags[] = {
    {"DATA", "DToS(DATA)+ORA+CLIENTE"},
    {"CLI", "CLIENTE+DToS(DATA)+ORA"},
};
constexpr TableDef kTable{
    .symbol = "CRECORR",
    .file = "crecorr",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "CRECORR",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace crecorr

// GRUS: Discount groups.
namespace grus {
constexpr FieldDef kFields[] = {
    {"GRUPPO", 'C', 15},
};
constexpr TagDef kTags[] = {
    {"GRUPPO", "GRUPPO"},
};
constexpr TableDef kTable{
    .symbol = "GRUS",
    .file = "grus",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "GRUS",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace grus

// ITEMS: Items.
namespace items {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"MOD", 'C', 12},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 4},
    {"UCONV", 'N', 10, 4},
    {"UNITA2", 'C', 4},
    {"GIACENZA", 'N', 14, 3},
    {"VALORE", 'N', 14, 2},
    {"VALOR_M", 'N', 13, 5},
    {"QTA_ORD", 'N', 14, 3},
    {"QTA_PRE", 'N', 14, 3},
    {"COSTO_ULT", 'N', 13, 5},
    {"ULT_ACQ", 'D', 8},
    {"NDOC_A", 'C', 15},
    {"VEND_ULT", 'N', 13, 5},
    {"ULT_VEND", 'D', 8},
    {"NDOC_V", 'C', 15},
    {"QTA_ACQ", 'N', 14, 3},
    {"TOT_ACQ", 'N', 14, 2},
    {"COSTO_MED", 'N', 13, 5},
    {"QTA_VEND", 'N', 14, 3},
    {"TOT_VEND", 'N', 14, 2},
    {"VEND_MED", 'N', 13, 5},
    {"GIACENZA_M", 'N', 14, 3},
    {"LISTINO1", 'N', 13, 5},
    {"LISTINO2", 'N', 13, 5},
    {"LISTINO3", 'N', 13, 5},
    {"LISTINO4", 'N', 13, 5},
    {"FORN_PRE", 'C', 30},
    {"COD_FOR", 'C', 13},
    {"TIPO", 'C', 1},
    {"NOTE", 'C', 120},
    {"COD_M", 'C', 25},
    {"COD_T", 'C', 25},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"H", 'L', 1},
    {"DURATA", 'C', 12},
    {"OREST", 'N', 7, 3},
    {"OPERATORE", 'C', 30},
    {"MACCHINA", 'C', 30},
    {"UTENSILE", 'C', 30},
    {"AUTOC", 'L', 1},
    {"CODTC", 'C', 12},
    {"TTG", 'C', 6},
    {"TG", 'C', 10},
    {"TCOL", 'C', 6},
    {"COL", 'C', 20},
    {"STAG", 'C', 25},
    {"NO_V", 'C', 1},
    {"DEXT", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"CODICE", "CODICE"},
    {"CODFOR", "COD_FOR"},
    {"TCODICE", "TIPO+CODICE"},
    {"DESCRIZION", "DESCRIZ"},
    {"TDESCRIZIO", "TIPO+DESCRIZ"},
    {"TMOD", "TIPO+MOD"},
    {"TFORDES", "TIPO+FORN_PRE+DESCRIZ"},
    {"TFORMOD", "TIPO+FORN_PRE+MOD"},
    {"FORNITOR", "FORN_PRE"},
    {"TMERCDES", "TIPO+COD_M+DESCRIZ"},
    {"TMERCMOD", "TIPO+COD_M+MOD"},
    {"FORM", "FORN_PRE+COD_M"},
    {"FORT", "FORN_PRE+COD_T"},
    {"FORMT", "FORN_PRE+COD_M+COD_T"},
    {"CMERC", "COD_M"},
    {"CTIPO", "COD_T"},
    {"TMT", "TIPO+COD_M+COD_T"},
    {"CODTC", "CODTC"},
    {"STAG", "FORN_PRE+STAG+CODTC"},
};
constexpr TableDef kTable{
    .symbol = "ITEMS",
    .file = "items",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "ITEMS",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace items

// PAGAMEN: Payment terms.
namespace pagamen {
constexpr FieldDef kFields[] = {
    {"CORR", 'C', 1},
    {"COD_PAG", 'C', 4},
    {"PAGAMENTO", 'C', 50},
    {"RIBA", 'L', 1},
    {"FM", 'L', 1},
    {"S01", 'C', 3},
    {"S02", 'C', 3},
    {"S03", 'C', 3},
    {"S04", 'C', 3},
    {"S05", 'C', 3},
    {"S06", 'C', 3},
    {"S07", 'C', 3},
    {"S08", 'C', 3},
    {"S09", 'C', 3},
    {"S10", 'C', 3},
    {"S11", 'C', 3},
    {"S12", 'C', 3},
    {"COMM", 'N', 5, 2},
    {"IVA1SCA", 'L', 1},
    {"CODSPE", 'C', 20},
    {"SPESE", 'C', 60},
    {"EUSPE", 'N', 7, 2},
    {"SPENSCA", 'L', 1},
    {"BANK", 'C', 34},
};
constexpr TagDef kTags[] = {
    {"PAGAMENTO", "CORR + PAGAMENTO"},
    {"CODPAG", "CORR + COD_PAG"},
    {"CODICE", "COD_PAG"},
};
constexpr TableDef kTable{
    .symbol = "PAGAMEN",
    .file = "pagamen",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "PAGAMEN",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace pagamen

// PDC: Chart of accounts.
namespace pdc {
constexpr FieldDef kFields[] = {
    {"PE", 'C', 1},
    {"CODICE", 'C', 11},
    {"TIPO", 'C', 1},
    {"DES_MASTRO", 'C', 30},
    {"DES_STRINO", 'C', 30},
    {"DES_SUBCON", 'C', 30},
    {"COD_CLIFOR", 'C', 5},
    {"CONTOA", 'C', 14},
    {"CONTOP", 'C', 14},
};
constexpr TagDef kTags[] = {
    {"CODICE", "PE+CODICE"},
    {"COD", "CODICE"},
    {"DESCRI", "PE+DES_MASTRO+DES_STRINO+DES_SUBCON"},
    {"MASTRO", "DES_MASTRO"},
    {"STRINO", "DES_STRINO"},
    {"SUBCON", "DES_SUBCON"},
    {"TIPO", "TIPO"},
};
constexpr TableDef kTable{
    .symbol = "PDC",
    .file = "pdc",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "PDC",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace pdc

// QSEDEAP: Opening stock per site.
// Tags are read by name only: an index copied from QTASEDE holds them
// in another order.
namespace qsedeap {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"QTA", 'N', 14, 3},
    {"SEDE", 'C', 30},
};
constexpr TagDef kTags[] = {
    {"SEDE", "SEDE"},
    {"CODICE", "CODICE"},
    {"CODSEDE", "CODICE+SEDE"},
};
constexpr TableDef kTable{
    .symbol = "QSEDEAP",
    .file = "qsedeap",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "QSEDEAP",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace qsedeap

// QTASEDE: Stock per site.
namespace qtasede {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"QTA", 'N', 14, 3},
    {"SEDE", 'C', 30},
};
constexpr TagDef kTags[] = {
    {"CODICE", "CODICE"},
    {"CODSEDE", "CODICE+SEDE"},
    {"SEDE", "SEDE"},
};
constexpr TableDef kTable{
    .symbol = "QTASEDE",
    .file = "qtasede",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "QTASEDE",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace qtasede

// TOACT: Lines of the scheduled activities.
// The tag and its key are written in lower case as the index list has
// them; names are compared without regard to case.
namespace toact {
constexpr FieldDef kFields[] = {
    {"RIFACT", 'C', 17},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 4},
    {"U2", 'C', 4},
    {"UC", 'N', 10, 4},
    {"LU2", 'L', 1},
    {"QTA", 'N', 12, 3},
    {"LISTUFF", 'N', 13, 5},
    {"SCONTO", 'C', 12},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"M", 'C', 1},
    {"TIPO", 'C', 1},
    {"NO_V", 'C', 1},
    {"O", 'C', 1},
    {"DEXT", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"rifact", "rifact"},
};
constexpr TableDef kTable{
    .symbol = "TOACT",
    .file = "toact",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "TOACT",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace toact

// TODO_C: Categories of the agenda.
namespace todo_c {
constexpr FieldDef kFields[] = {
    {"CAT", 'C', 20},
};
constexpr TagDef kTags[] = {
    {"CAT", "CAT"},
};
constexpr TableDef kTable{
    .symbol = "TODO_C",
    .file = "todo_c",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "Todo_c",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace todo_c

// TSCONTI: Discount tables.
namespace tsconti {
constexpr FieldDef kFields[] = {
    {"NOME", 'C', 30},
    {"FORNITORE", 'C', 30},
    {"CATEGORIA", 'C', 25},
    {"TIPO", 'C', 25},
    {"SCONTO", 'C', 12},
    {"NSCONTO", 'N', 5, 2},
    {"CF", 'C', 1},
    {"ART", 'C', 20},
    {"DESART", 'C', 40},
};
constexpr TagDef kTags[] = {
    {"FORN", "CF+NOME+FORNITORE+CATEGORIA+TIPO"},
    {"CAT", "CF+NOME+CATEGORIA+TIPO"},
    {"TIPO", "CF+NOME+TIPO+FORNITORE"},
    {"ART", "CF+NOME+ART"},
    {"FART", "CF+NOME+FORNITORE+ART"},
    {"NOME", "NOME+FORNITORE+CATEGORIA+TIPO"},
};
constexpr TableDef kTable{
    .symbol = "TSCONTI",
    .file = "tsconti",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "TSCONTI",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace tsconti

// TSTAG: Seasons.
namespace tstag {
constexpr FieldDef kFields[] = {
    {"STAG", 'C', 25},
    {"INI", 'D', 8},
    {"FIN", 'D', 8},
};
constexpr TagDef kTags[] = {
    {"STAG", "STAG"},
};
constexpr TableDef kTable{
    .symbol = "TSTAG",
    .file = "tstag",
    .group = 2,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "TSTAG",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace tstag

// COPA: Public-administration references of the documents.
// The key is written in lower case as the index list has it.
namespace copa {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"OCCONV", 'C', 1},
    {"CODUFF", 'C', 6},
    {"NORD", 'C', 15},
    {"COCOCONV", 'C', 100},
    {"COCU", 'C', 15},
    {"COCI", 'C', 15},
};
constexpr TagDef kTags[] = {
    {"PROT", "numprot+occonv"},
};
constexpr TableDef kTable{
    .symbol = "COPA",
    .file = "copa",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "COPA",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace copa

// DOC: Files attached to documents and subjects.
// The key of FRIF is kept verbatim, blanks included; 217 bytes, near
// the limit of a compound index key.
namespace doc {
constexpr FieldDef kFields[] = {
    {"FILT", 'C', 1},
    {"RIF", 'C', 24},
    {"PATH", 'C', 128},
    {"FILE", 'C', 64},
    {"COMMENT", 'C', 100},
};
constexpr TagDef kTags[] = {
    {"FRIF", "FILT +  RIF + PATH + FILE"},
};
constexpr TableDef kTable{
    .symbol = "DOC",
    .file = "doc",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "DOC",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace doc

// EXTRIG: Extra data of document lines.
namespace extrig {
constexpr FieldDef kFields[] = {
    {"NRIGA", 'C', 17},
    {"DATI1", 'C', 35},
    {"DATI2", 'C', 35},
    {"DATI3", 'C', 35},
    {"DATI4", 'C', 35},
    {"DATI5", 'C', 35},
    {"DATI6", 'C', 25},
    {"DATI7", 'C', 25},
    {"DATI8", 'C', 25},
    {"VALO1", 'N', 11, 2},
    {"VALO2", 'N', 11, 2},
    {"VALO3", 'N', 5, 0},
    {"VALO4", 'N', 13, 5},
    {"VALO5", 'N', 13, 5},
    {"DEXT", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"NRIGA", "NRIGA"},
};
constexpr TableDef kTable{
    .symbol = "EXTRIG",
    .file = "extrig",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "EXTRIG",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace extrig

// GIACM: Stock-taking.
namespace giacm {
constexpr FieldDef kFields[] = {
    {"SEDE", 'C', 30},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"GIACENZA", 'N', 13, 2},
    {"DATAG", 'D', 8},
    {"RIL", 'N', 13, 2},
    {"DATAM", 'D', 8},
    {"COD_M", 'C', 25},
    {"COD_T", 'C', 25},
};
constexpr TagDef kTags[] = {
    {"COD", "CODICE"},
};
constexpr TableDef kTable{
    .symbol = "GIACM",
    .file = "giacm",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "GIACM",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace giacm

// GIORMAG: Warehouse journal: the lines of every document.
namespace giormag {
constexpr FieldDef kFields[] = {
    {"RIFORD", 'C', 12},
    {"APROT", 'C', 12},
    {"OPROT", 'C', 12},
    {"DPROT", 'C', 12},
    {"FPROT", 'C', 12},
    {"NPROT", 'C', 12},
    {"COMPROT", 'C', 20},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 4},
    {"U2", 'C', 4},
    {"UC", 'N', 10, 4},
    {"LU2", 'L', 1},
    {"QTA", 'N', 12, 3},
    {"LISTUFF", 'N', 13, 5},
    {"SCONTO", 'C', 24},
    {"COSTO_C", 'N', 13, 5},
    {"COSTO_S", 'N', 13, 5},
    {"COSTO_V", 'N', 13, 5},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"PROVP", 'N', 5, 2},
    {"PROVE", 'N', 11, 2},
    {"M", 'C', 1},
    {"TIPO", 'C', 1},
    {"N_COMP", 'C', 12},
    {"NEXTRIG", 'C', 17},
    {"NO_V", 'C', 1},
    {"O", 'C', 1},
    // What a load of a job order's product counts as produced, so that
    // taking it back undoes what its booking did; blank on lines written
    // before it was kept.
    {"QTAPROD", 'N', 12, 3},
};
constexpr TagDef kTags[] = {
    {"CODICE", "CODICE"},
    {"APROT", "APROT+O+NEXTRIG"},
    {"OPROT", "OPROT+O+NEXTRIG"},
    {"DPROT", "DPROT+O+NEXTRIG"},
    {"FPROT", "FPROT+NEXTRIG+O"},
    {"NPROT", "NPROT+O+NEXTRIG"},
    {"NRIGA", "NEXTRIG"},
};
constexpr TableDef kTable{
    .symbol = "GIORMAG",
    .file = "giormag",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "GIORMAG",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace giormag

// LOCK: Record locks held, so that other workstations can name the holder.
// A lock helper adds a row when it takes a record lock and removes it on
// unlock; FILE is the table's file name in lower case ("anagrafi.tdz").
namespace lock {
constexpr FieldDef kFields[] = {
    {"OPERATORE", 'C', 15},
    {"FILE", 'C', 20},
    {"NREC", 'N', 10, 0},
};
constexpr TagDef kTags[] = {
    {"OPERATORE", "OPERATORE"},
    {"FILEREC", "FILE+Str(NREC,10,0)"},
};
constexpr TableDef kTable{
    .symbol = "LOCK",
    .file = "lock",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "LOCK",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace lock

// MOVIDOC: Document headers.
// NOTE is wider than 255: its width is stored over the length and
// decimals bytes of the field descriptor.
namespace movidoc {
constexpr FieldDef kFields[] = {
    {"DATAPROT", 'D', 8},
    {"A", 'C', 1},
    {"CAUSALE", 'C', 3},
    {"DCAUSAL", 'C', 30},
    {"NUMPROT", 'C', 12},
    {"NUMDOC", 'C', 15},
    {"SEZ", 'C', 1},
    {"ORDPROT", 'C', 12},
    {"IDENTIPROT", 'C', 12},
    {"DATADOC", 'D', 8},
    {"PNOTA", 'C', 10},
    {"NOME", 'C', 30},
    {"TONOME", 'C', 30},
    {"CODIVA", 'C', 4},
    {"IMPORTO", 'N', 12, 2},
    {"IVA", 'N', 11, 2},
    {"SCONTO", 'N', 5, 2},
    {"MATER", 'N', 12, 2},
    {"COSTO", 'N', 12, 2},
    {"NOCOS", 'N', 12, 2},
    {"CONOCOS", 'N', 12, 2},
    {"SPESE", 'N', 10, 2},
    {"COSPE", 'N', 12, 2},
    {"FMAG", 'N', 12, 2},
    {"COD_PAG", 'C', 4},
    {"STATO", 'C', 1},
    {"ST2", 'C', 1},
    {"DPAG", 'D', 8},
    {"AGENTE", 'C', 30},
    {"TNETTO", 'N', 11, 2},
    {"TPROV", 'N', 11, 2},
    {"DATAPROV", 'D', 8},
    {"COMPROT", 'C', 20},
    {"COMINF", 'C', 30},
    {"RIF", 'C', 30},
    {"LDSCO", 'L', 1},
    {"NOTE", 'C', 300},
    {"FATCOMP", 'L', 1},
    {"FATEL", 'N', 2, 0},
    {"CODFAT", 'C', 4},
    {"NPROGPA", 'C', 5},
    {"PEC", 'C', 40},
    {"CODPA", 'C', 7},
    {"SPAY", 'C', 1},
    {"IMPOT", 'N', 12, 2},
    {"ORDINE", 'C', 7},
    {"ORDIVA", 'C', 7},
    {"CCAUSAL", 'C', 30},
    {"TIPOCAU", 'C', 1},
    {"CONTO", 'C', 30},
    {"CECOS", 'C', 35},
    {"NOTEC", 'C', 40},
    // The price and quantity decimals the lines were priced with ("53"),
    // blank in a document stored before it was kept.
    {"DECIMALI", 'C', 2},
};
constexpr TagDef kTags[] = {
    {"CDATA", "CAUSALE+DTOS(DATAPROT)+Str(Val(NUMDOC),15,0)"},
    {"NOME", "NOME"},
    {"CNOME", "CAUSALE+NOME"},
    {"CDOC", "CAUSALE+NUMDOC"},
    {"NOMECAU", "NOME+CAUSALE"},
    {"NUMDOC", "Str(Val(NUMDOC),15,0)"},
    {"CNUMDOC", "CAUSALE+Str(Val(NUMDOC),15,0)"},
    {"PROTOCOLLO", "NUMPROT"},
    {"IDENTIPROT", "IDENTIPROT"},
    {"IDENTICAUS", "IDENTIPROT+CAUSALE"},
    {"CIDENTIPRO", "CAUSALE+IDENTIPROT"},
    {"CORDPRO", "CAUSALE+ORDPROT"},
    {"IDENTINUM", "IDENTIPROT+NUMPROT"},
    {"STATO_D", "STATO+CAUSALE+DTOS(DATADOC)"},
    {"STATO_N", "STATO+CAUSALE+NOME"},
    {"STATO_I", "STATO+CAUSALE+IDENTIPROT"},
    {"ADCAUSAL", "A+DCAUSAL"},
    {"ANOME", "A+NOME"},
    {"ANUMDOC", "A+Str(Val(NUMDOC),15,0)"},
    {"ADATA", "A+DTOS(DATAPROT)"},
    {"APROV", "A+DTOS(DATAPROV)+AGENTE"},
    {"PROGPA", "NPROGPA"},
    {"DATA", "DTOS(DATAPROT)"},
    {"PDATA", "PNOTA+DTOS(DATAPROT)"},
    {"PDATADOC", "PNOTA+DTOS(DATADOC)+Str(Val(NUMDOC),15,0)"},
    {"PORDATA", "PNOTA+ORDINE+DTOS(DATAPROT)"},
    {"PDOCDATA", "PNOTA+Str(Val(NUMDOC),15,0)+DTOS(DATAPROT)"},
    {"PCAUSDATA", "PNOTA+CAUSALE+DTOS(DATAPROT)"},
    {"PCONTODATA", "PNOTA+CONTO+DTOS(DATAPROT)"},
    {"ORDIVA", "ORDIVA"},
    {"CPAGA", "SubStr(CAUSALE,1,1)+NOME+DTOS(DATAPROT)"},
    {"COMCDATA", "COMPROT+CAUSALE+DTOS(DATAPROT)"},
    {"COMDATA", "COMPROT+DTOS(DATAPROT)"},
    {"CCOMDATA", "CAUSALE+COMPROT+DTOS(DATAPROT)"},
};
constexpr TableDef kTable{
    .symbol = "MOVIDOC",
    .file = "movidoc",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "MOVIDOC",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace movidoc

// PNOTAD: Journal-entry lines.
namespace pnotad {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"DATAPROT", 'D', 8},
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
    {"NOPER", 'C', 11},
    {"CDES", 'C', 45},
};
constexpr TagDef kTags[] = {
    {"NPROT", "NUMPROT"},
    {"PROTIVA", "NUMPROT+COD_IVA"},
    {"CONTODATA", "CONTO+DTOS(DATAPROT)+NUMPROT"},
    {"PROTT", "NUMPROT+TIPOC"},
    {"CONTO", "CONTO"},
};
constexpr TableDef kTable{
    .symbol = "PNOTAD",
    .file = "pnotad",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "PNOTAD",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace pnotad

// RIBAFL: Bank receipt flows.
// The key of TDATA is kept verbatim, blanks included.
namespace ribafl {
constexpr FieldDef kFields[] = {
    {"DATAFLU", 'D', 8},
    {"NFLUX", 'C', 7},
    {"NOMFLU", 'C', 20},
    {"TFLUX", 'C', 1},
    {"BAPP", 'C', 50},
    {"IMPORTO", 'N', 12, 2},
    {"SPESE", 'N', 7, 2},
    {"DATARE", 'D', 8},
};
constexpr TagDef kTags[] = {
    {"NUM", "NFLUX"},
    {"DESF", "NOMFLU"},
    {"TDATA", "TFLUX +  DTOS(DATAFLU) + BAPP"},
};
constexpr TableDef kTable{
    .symbol = "RIBAFL",
    .file = "ribafl",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "RIBAFL",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace ribafl

// SPED: Shipping data of the documents.
namespace sped {
constexpr FieldDef kFields[] = {
    {"NUMPROT", 'C', 12},
    {"DESTINAT", 'C', 80},
    {"INDIRIZZO", 'C', 120},
    {"CAP", 'C', 5},
    {"CITTA", 'C', 80},
    {"PROV", 'C', 2},
    {"INFOT", 'L', 1},
    {"VETTORE", 'C', 30},
    {"DATA_TRA", 'D', 8},
    {"ORA_TRA", 'C', 5},
    {"N_COLLI", 'C', 3},
    {"ASPETTO", 'C', 25},
    {"PESO", 'C', 5},
    {"FCOMP", 'L', 1},
};
constexpr TagDef kTags[] = {
    {"PROTOCOLLO", "NUMPROT"},
};
constexpr TableDef kTable{
    .symbol = "SPED",
    .file = "sped",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "SPED",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace sped

// TCORR: Daily takings.
namespace tcorr {
constexpr FieldDef kFields[] = {
    {"DATA", 'D', 8},
    {"GIORNO", 'C', 12},
    {"VALORE", 'N', 12, 2},
    {"PREZZO", 'N', 12, 2},
    {"IVA", 'N', 12, 2},
    {"P_NOTA", 'C', 10},
};
constexpr TagDef kTags[] = {
    {"DATA", "DToS(DATA)"},
    {"GIORNO", "GIORNO"},
};
constexpr TableDef kTable{
    .symbol = "TCORR",
    .file = "tcorr",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "TCORR",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace tcorr

// TODO: Agenda and due dates.
// P_NOTA is 12 wide so that a whole journal-entry protocol fits: cut to
// 7 characters it would be blank for most protocols and never found.
// IMPNC holds what the document's credit notes took off the due date's
// amount, so that a credit note edited or deleted gives back to each due
// date exactly what it took (amounts set by hand included).
// IMPPAG holds what its own payment paid on a due date settled with one (in
// the agenda, or at the bank with the clerk's yes): it stays settled while
// that payment stands, whatever else the invoice's payments do.
// IDRATA names the instalment: written when the due date is made and copied
// unchanged into its copies of later years, so that two instalments of one
// document on one date are never taken for each other. IDPAG names the
// payment a due date was settled with (the year and protocol of its record):
// while that record stands the due date keeps its settlement.
// IMPACC holds what the document's payments paid on an instalment that no
// whole payment settled: it asks the rest, and its amount stays the
// instalment's, so that the due dates still add up to the document.
// IMPINC holds what the bank collected on a receipt that no payment of its
// document records (the document was paid otherwise: collected twice, to be
// given back); IDINC names the payment the bank's outcome wrote for it. The
// bank's money stays counted: what the document comes to owe again is
// written from IMPINC, and the bank's payment deleted reopens the receipt.
// PAGPARZ holds the parts the clerk settled for less in the agenda on an
// instalment beside the payment IDPAG names (on an open one the first part,
// on a settled one its own payment): each its payment's link and what it
// paid there, so that every part stays on that instalment, opened again or
// not, and each payment lowered or deleted gives back its own. The
// payment records hold no field of their own for it: the free ones travel
// to peers or carry the journal or a job order.
// DATAPIANO holds, on an instalment that kept its day when its document's
// date was corrected, the document date whose payment plan gave that day:
// it is still its plan's instalment, and credit notes and payments reach it
// as before the correction.
namespace todo {
constexpr FieldDef kFields[] = {
    {"DATA", 'D', 8},
    {"ORA", 'C', 5},
    {"AZIONE", 'C', 60},
    {"NDOC", 'C', 15},
    {"DATADOC", 'D', 8},
    {"SOGGETTO", 'C', 60},
    {"CAT", 'C', 20},
    {"IMPORTO", 'N', 12, 2},
    {"PAGA", 'L', 1},
    {"DESPAG", 'C', 50},
    {"N_PROT", 'C', 12},
    {"PNOTAOK", 'L', 1},
    {"P_NOTA", 'C', 12},
    {"CAUSALE", 'C', 3},
    {"OK", 'C', 1},
    {"DATA_OK", 'D', 8},
    {"RBOK", 'C', 1},
    {"TIPO", 'C', 1},
    {"PERIO", 'C', 9},
    {"MULTI", 'N', 3, 0},
    {"M_NOTE", 'M', 10},
    {"NFLUP", 'C', 7},
    {"NFLUR", 'C', 7},
    {"NFLUE", 'C', 7},
    {"PROTRI", 'C', 10},
    {"CAUFLU", 'C', 5},
    {"SPESE", 'N', 7, 2},
    {"DATARE", 'D', 8},
    {"RIFACT", 'C', 12},
    {"IMPNC", 'N', 12, 2},
    {"IMPPAG", 'N', 12, 2},
    {"IDRATA", 'C', 16},
    {"IDPAG", 'C', 16},
    {"IMPACC", 'N', 12, 2},
    {"IMPINC", 'N', 12, 2},
    {"IDINC", 'C', 16},
    {"PAGPARZ", 'C', 254},
    {"DATAPIANO", 'D', 8},
};
constexpr TagDef kTags[] = {
    {"DATA", "DTOS(DATA)+ORA"},
    {"ADATA", "AZIONE+SOGGETTO+NDOC+DTOS(DATA)+ORA"},
    {"OKDATA", "OK+DTOS(DATA)+ORA"},
    {"OKADATA", "OK+AZIONE+SOGGETTO+NDOC+DTOS(DATA)+ORA"},
    {"OKCATD", "OK+CAT+DTOS(DATA)+ORA"},
    {"OKACATD", "OK+CAT+AZIONE+SOGGETTO+NDOC+DTOS(DATA)+ORA"},
    {"OKDATAD", "OK+DTOS(DATADOC)"},
    {"OKCATDD", "OK+CAT+DTOS(DATADOC)"},
    {"AZIONE", "AZIONE"},
    {"OKCAT", "OK+CAT"},
    {"CATD", "CAT+DTOS(DATA)+ORA"},
    {"NPROT", "N_PROT+DTOS(DATA)+OK"},
    {"PNPROT", "P_NOTA+DTOS(DATA)+OK"},
    {"PROTRI", "PROTRI"},
    {"NFLUP", "NFLUP"},
    {"NFLUR", "NFLUR"},
    {"NFLUE", "NFLUE"},
    {"RIFACT", "RIFACT"},
};
constexpr TableDef kTable{
    .symbol = "TODO",
    .file = "todo",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "TODO",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace todo

// VCORRISP: Counter sales.
namespace vcorrisp {
constexpr FieldDef kFields[] = {
    {"SEDE", 'C', 30},
    {"NDOC", 'C', 10},
    {"DATA", 'D', 8},
    {"ORA", 'C', 8},
    {"VENDITORE", 'C', 15},
    {"CODICE", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UNITA", 'C', 3},
    {"QTA", 'N', 11, 3},
    {"GIACENZA", 'N', 14, 3},
    {"VALORE", 'N', 13, 5},
    {"PREZZO", 'N', 13, 5},
    {"T_PREZZO", 'N', 12, 2},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 5, 2},
    {"TIPO", 'C', 1},
    {"N_COMP", 'C', 10},
    {"PAGAMENTO", 'C', 15},
    {"NOME", 'C', 30},
    {"NVEND", 'C', 10},
    {"TR", 'C', 1},
    {"CF", 'C', 16},
    {"INDIRIZZO", 'C', 40},
    {"CITTA", 'C', 40},
    {"NOPAG", 'N', 12, 2},
    {"COMPROT", 'C', 12},
    {"COMINF", 'C', 30},
    {"STATO", 'C', 1},
    {"ST2", 'C', 1},
    {"EXT", 'M', 10},
    {"SP", 'C', 1},
};
constexpr TagDef kTags[] = {
    {"DATACOD", "DToS(DATA) + CODICE"},
    {"NVEND", "NVEND"},
    {"CODICE", "CODICE"},
    {"DATA", "DToS(DATA) + ORA + NVEND"},
    {"DATACOMP", "TR + DToS(DATA) + N_COMP + TIPO + CODICE"},
    {"SDATACOMP", "SEDE + TR + DToS(DATA) + N_COMP + TIPO + CODICE"},
    {"COMP", "N_COMP"},
    {"FDATA", "TR + DToS(DATA) + NDOC"},
    {"FDOC", "TR + NDOC"},
    {"FNVEN", "TR + NVEND"},
    {"FNOME", "TR + NOME"},
    {"FCF", "TR + CF"},
    {"FCPRO", "TR + COMPROT"},
    {"FCINF", "TR + COMINF"},
};
constexpr TableDef kTable{
    .symbol = "VCORRISP",
    .file = "vcorrisp",
    .group = 2,
    .copyToNewYear = false,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "VCORRISP",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace vcorrisp

constexpr TableDef kTables[] = {
    npro::kTable,
    parac::kTable,
    anagrafi::kTable,
    anacon::kTable,
    iva::kTable,
    anafattp::kTable,
    bankt::kTable,
    caucon::kTable,
    caucon_s::kTable,
    causaltr::kTable,
    ceco::kTable,
    codmerc::kTable,
    codtip::kTable,
    crecorr::kTable,
    grus::kTable,
    items::kTable,
    pagamen::kTable,
    pdc::kTable,
    qsedeap::kTable,
    qtasede::kTable,
    toact::kTable,
    todo_c::kTable,
    tsconti::kTable,
    tstag::kTable,
    copa::kTable,
    doc::kTable,
    extrig::kTable,
    giacm::kTable,
    giormag::kTable,
    lock::kTable,
    movidoc::kTable,
    pnotad::kTable,
    ribafl::kTable,
    sped::kTable,
    tcorr::kTable,
    todo::kTable,
    vcorrisp::kTable,
};

}  // namespace

std::span<const TableDef> Tables() { return kTables; }

}  // namespace data::strufilapp_group2
