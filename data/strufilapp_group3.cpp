// Group 3 of the data dictionary: the production tables of a year folder.
#include "data/strufilapp_groups.h"

namespace data::strufilapp_group3 {
namespace {

constexpr bool kDescending = false;

// TCODE: Lot codes.
namespace tcode {
constexpr FieldDef kFields[] = {
    {"NRIGA", 'C', 17},
    {"TCODE", 'C', 20},
    {"QCODE", 'N', 5, 0},
    {"ANNO", 'C', 4},
};
constexpr TagDef kTags[] = {
    {"TCODE", "TCODE", "", kDescending},
    {"NRIGA", "NRIGA+ANNO"},
};
constexpr TableDef kTable{
    .symbol = "TCODE",
    .file = "tcode",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "TCODE",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace tcode

// DIST: Bills of materials.
namespace dist {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"COMPON", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UM", 'C', 4},
    {"QTA", 'N', 11, 3},
    {"COSTO_ULT", 'N', 13, 5},
    {"COSTO_MED", 'N', 13, 5},
    {"TIPO", 'C', 1},
    {"I_GIAC", 'N', 14, 3},
};
constexpr TagDef kTags[] = {
    {"CODICE", "CODICE+COMPON"},
    {"COMPON", "COMPON"},
};
constexpr TableDef kTable{
    .symbol = "DIST",
    .file = "dist",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "DIST",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace dist

// DIST_V: Work cycles of the bills of materials.
namespace dist_v {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"COMPON", 'C', 20},
    {"PROPRI", 'C', 20},
    {"IDENTI", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"PNUM", 'C', 15},
    {"OGGETTO", 'C', 60},
    {"TIPO", 'C', 1},
    {"H", 'L', 1},
    {"UM", 'C', 4},
    {"QTA", 'N', 11, 3},
    {"QTOT", 'N', 14, 3},
    {"OREST", 'N', 12, 3},
    {"ORA", 'N', 11, 3},
    {"DURATA", 'C', 12},
    {"ORDL", 'C', 12},
    {"QTAL", 'N', 11, 3},
    {"OPERATORE", 'C', 30},
    {"MACCHINA", 'C', 30},
    {"UTENSILE", 'C', 30},
    {"NOTE", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"CODPRO", "CODICE+IDENTI+PROPRI", "", kDescending},
    {"PROPRI", "CODICE+PROPRI"},
    {"TORDPROP", "CODICE+TIPO+ORDL+PROPRI"},
    {"IDENTI", "CODICE+IDENTI"},
    {"COCOMP", "CODICE+COMPON"},
    {"COMPON", "COMPON"},
};
constexpr TableDef kTable{
    .symbol = "DIST_V",
    .file = "dist_v",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kNone,
    .openCheck = true,
    .indexFile = "DIST_V",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace dist_v

// COMMESSE: Job orders.
namespace commesse {
constexpr FieldDef kFields[] = {
    {"NPROT", 'C', 12},
    {"INIZIO", 'D', 8},
    {"DESCRIZ", 'C', 60},
    {"RIF", 'C', 15},
    {"NOME", 'C', 30},
    {"IMPORTO", 'N', 13, 2},
    {"COD_PAG", 'C', 4},
    {"SCONTO", 'N', 5, 2},
    {"SCADENZA", 'D', 8},
    {"STATO", 'C', 1},
    {"NOTE", 'C', 150},
};
constexpr TagDef kTags[] = {
    {"PROT", "NPROT"},
    {"SUBPROT", "substr(NPROT,3)"},
    {"SPROT", "STATO+NPROT"},
    {"INIZ", "DTOS(INIZIO)+DESCRIZ"},
    {"SCAD", "DTOS(SCADENZA)+NOME"},
    {"COMM", "DESCRIZ+NOME"},
    {"NOME", "NOME+DESCRIZ"},
    {"RIF", "RIF+DESCRIZ"},
};
constexpr TableDef kTable{
    .symbol = "COMMESSE",
    .file = "commesse",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "COMMESSE",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace commesse

// COMMVO: Items of the job orders.
// Older data folders spell the file "CommVo.tdz"; names are matched
// without regard to case.
namespace commvo {
constexpr FieldDef kFields[] = {
    {"NPROT", 'C', 12},
    {"COMP", 'C', 5},
    {"CODICE", 'C', 20},
    {"VOCE", 'C', 60},
    {"COSTO", 'N', 13, 2},
    {"COD_IVA", 'C', 4},
    {"ALI_IVA", 'N', 2, 0},
    {"SCONTO", 'N', 5, 2},
    {"UN", 'C', 4},
    {"QTA", 'N', 7, 0},
    {"QTAOK", 'N', 11, 3},
    {"TOT", 'N', 13, 2},
    {"NEXTRIG", 'C', 17},
};
constexpr TagDef kTags[] = {
    {"PROT", "NPROT+COMP"},
    {"PVOCE", "NPROT+VOCE"},
};
constexpr TableDef kTable{
    .symbol = "COMMVO",
    .file = "commvo",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "COMMVO",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace commvo

// COMMPA: Bills of materials of the job orders.
namespace commpa {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"COMPON", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"UM", 'C', 4},
    {"QTA", 'N', 11, 3},
    {"QTAE", 'N', 11, 3},
    {"COSTO_ULT", 'N', 13, 2},
    {"COSTOE", 'N', 13, 2},
    {"TIPO", 'C', 1},
    {"I_GIAC", 'N', 14, 4},
};
constexpr TagDef kTags[] = {
    {"CODICE", "CODICE+COMPON"},
    {"CODT", "CODICE+TIPO+COMPON"},
    {"COMPON", "COMPON"},
    {"CODVOCE", "CODICE+TIPO+DESCRIZ"},
};
constexpr TableDef kTable{
    .symbol = "COMMPA",
    .file = "commpa",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "COMMPA",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace commpa

// COMMPA_V: Work cycles of the job orders.
namespace commpa_v {
constexpr FieldDef kFields[] = {
    {"CODICE", 'C', 20},
    {"COMPON", 'C', 20},
    {"PROPRI", 'C', 20},
    {"IDENTI", 'C', 20},
    {"DESCRIZ", 'C', 60},
    {"PNUM", 'C', 15},
    {"OGGETTO", 'C', 60},
    {"TIPO", 'C', 1},
    {"H", 'L', 1},
    {"UM", 'C', 4},
    {"QTA", 'N', 11, 3},
    {"QTOT", 'N', 14, 3},
    {"OREST", 'N', 12, 3},
    {"ORA", 'N', 11, 3},
    {"DURATA", 'C', 12},
    {"ORDL", 'C', 12},
    {"QTAL", 'N', 11, 3},
    {"OPERATORE", 'C', 30},
    {"MACCHINA", 'C', 30},
    {"UTENSILE", 'C', 30},
    {"NOTE", 'M', 10},
};
constexpr TagDef kTags[] = {
    {"CODPRO", "CODICE+IDENTI+PROPRI", "", kDescending},
    {"PROPRI", "CODICE+PROPRI"},
    {"TORDPROP", "CODICE+TIPO+ORDL+PROPRI"},
    {"IDENTI", "CODICE+IDENTI"},
    {"COCOMP", "CODICE+COMPON"},
    {"COMPON", "COMPON"},
};
constexpr TableDef kTable{
    .symbol = "COMMPA_V",
    .file = "commpa_v",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "COMMPA_V",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace commpa_v

// EXTCOM: Extra data of the job-order items.
namespace extcom {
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
    .symbol = "EXTCOM",
    .file = "extcom",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "EXTCOM",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace extcom

// MACCOP: Operators of the workshop.
namespace maccop {
constexpr FieldDef kFields[] = {
    {"COD", 'C', 6},
    {"NOME", 'C', 30},
    {"QUALIF", 'C', 20},
    {"COSTO", 'N', 7, 2},
    {"OREST", 'N', 6, 2},
    {"ORETOT", 'C', 12},
    {"NOTE", 'C', 100},
    {"INDIRIZZO", 'C', 40},
    {"PROV", 'C', 2},
    {"CITTA", 'C', 30},
    {"TEL", 'C', 12},
};
constexpr TagDef kTags[] = {
    {"NOME", "NOME"},
    {"CODICE", "COD"},
};
constexpr TableDef kTable{
    .symbol = "MACCOP",
    .file = "maccop",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "MACCOP",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace maccop

// MACCUT: Machines and tools.
// Older data folders spell the file "MaccUt.tdz"; names are matched
// without regard to case.
namespace maccut {
constexpr FieldDef kFields[] = {
    {"MU", 'C', 1},
    {"DESCRIZ", 'C', 30},
    {"TIPO", 'C', 20},
    {"COSTO", 'N', 7, 2},
    {"OREST", 'N', 6, 2},
    {"OREUM", 'N', 10, 2},
    {"OREMAN", 'N', 10, 2},
    {"DATAMAN", 'D', 8},
    {"ORETOT", 'N', 12, 2},
    {"NOTE", 'C', 100},
};
constexpr TagDef kTags[] = {
    {"MACC", "MU+DESCRIZ"},
};
constexpr TableDef kTable{
    .symbol = "MACCUT",
    .file = "maccut",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "MACCUT",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace maccut

// STATIN: Work sheets.
namespace statin {
constexpr FieldDef kFields[] = {
    {"COMPROT", 'C', 12},
    {"DATAPROT", 'D', 8},
    {"NUMDOC", 'C', 12},
    {"RESPON", 'C', 30},
    {"ORE", 'N', 8, 2},
    {"COSTO", 'N', 12, 2},
};
constexpr TagDef kTags[] = {
    {"PROT", "COMPROT"},
    {"DOC", "NUMDOC"},
};
constexpr TableDef kTable{
    .symbol = "STATIN",
    .file = "statin",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "STATIN",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace statin

// STDETT: Lines of the work sheets.
namespace stdett {
constexpr FieldDef kFields[] = {
    {"NUMDOC", 'C', 12},
    {"DATAPROT", 'D', 8},
    {"COMPROT", 'C', 12},
    {"SPESE", 'C', 30},
    {"OGGETTO", 'C', 60},
    {"COMPON", 'C', 20},
    {"LAVORAZ", 'C', 60},
    {"OPER", 'C', 30},
    {"MACCH", 'C', 30},
    {"UTEN", 'C', 30},
    {"ORE", 'C', 12},
    {"QTA", 'N', 6, 2},
    {"OREST", 'N', 6, 3},
    {"AUTOC", 'L', 1},
    {"COSTO", 'N', 10, 2},
    {"H", 'L', 1},
    {"OREOP", 'N', 6, 2},
    {"COSTO_B", 'N', 6, 2},
    {"ORESTRA", 'N', 6, 2},
    {"COSTO_S", 'N', 6, 2},
    {"ADDIZ", 'C', 25},
    {"PERC", 'L', 1},
    {"ADDC", 'N', 7, 2},
    {"COSTO_A", 'N', 6, 2},
};
constexpr TagDef kTags[] = {
    {"DOC", "COMPROT+NUMDOC"},
    {"OPERD", "OPER+DTOS(DATAPROT)"},
};
constexpr TableDef kTable{
    .symbol = "STDETT",
    .file = "stdett",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "STDETT",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace stdett

// ADDLAV: Surcharges of the work sheets.
namespace addlav {
constexpr FieldDef kFields[] = {
    {"ADDIZ", 'C', 25},
    {"PERC", 'L', 1},
    {"VALORE", 'N', 7, 2},
};
constexpr TagDef kTags[] = {
    {"ADD", "ADDIZ"},
};
constexpr TableDef kTable{
    .symbol = "ADDLAV",
    .file = "addlav",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "ADDLAV",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace addlav

// REVIS: Machine services.
namespace revis {
constexpr FieldDef kFields[] = {
    {"MU", 'C', 1},
    {"MACCHINA", 'C', 30},
    {"DATA", 'D', 8},
    {"REVISIONE", 'C', 40},
    {"ORETOT", 'N', 12, 2},
    {"OREMAN", 'N', 10, 2},
    {"OREUM", 'N', 10, 2},
};
constexpr TagDef kTags[] = {
    {"DATA", "MU+MACCHINA+DToS(DATA)"},
};
constexpr TableDef kTable{
    .symbol = "REVIS",
    .file = "revis",
    .group = 3,
    .copyToNewYear = true,
    .folder = Folder::kYear,
    .locking = Locking::kAuto,
    .openCheck = true,
    .indexFile = "REVIS",
    .fields = kFields,
    .tags = kTags,
};
}  // namespace revis

constexpr TableDef kTables[] = {
    tcode::kTable,
    dist::kTable,
    dist_v::kTable,
    commesse::kTable,
    commvo::kTable,
    commpa::kTable,
    commpa_v::kTable,
    extcom::kTable,
    maccop::kTable,
    maccut::kTable,
    statin::kTable,
    stdett::kTable,
    addlav::kTable,
    revis::kTable,
};

}  // namespace

std::span<const TableDef> Tables() { return kTables; }

}  // namespace data::strufilapp_group3
