/*
 * Holds the rules by which records of the WUX file are laid out, named and converted. PREIMP picks
 * the field lists of a file kind, and a field's place in its list is its place in the record, so
 * reordering a list changes the format for writer and reader alike. ReferenceTable and
 * ReferenceTableOfKind lead from a record code or a field kind to the table referred to. CONVCAU
 * turns a document kind into digits and back into the receiver's view of it, while the text
 * functions keep ";" and line breaks out of the fields.
 */
#include "exchange/wux_format.h"

#include "platform/rt/text.h"

namespace exchange {
namespace {

// The document header: the reader relies on field 1 (kind), 3 (number),
// 5 (date) and 6 (party); the sender's own links (journal, groups, orders)
// do not travel.
const WuxFieldList kMovidoc = {
    {"CAUSALE", "R"}, {"NUMPROT", "P"},  {"NUMDOC", "C"},  {"SEZ", "C"},     {"DATADOC", "D"},   {"NOME", "AN"},
    {"DCAUSAL", "C"}, {"CODIVA", "TI"},  {"IMPORTO", "N"}, {"IVA", "N"},     {"SCONTO", "N"},    {"MATER", "N"},
    {"COSTO", "N"},   {"NOCOS", "N"},    {"CONOCOS", "N"}, {"SPESE", "N"},   {"COSPE", "N"},     {"FMAG", "N"},
    {"COD_PAG", "TP"}, {"DPAG", "D"},    {"TONOME", "AN"}, {"AGENTE", "AN"}, {"RIF", "C"},       {"COMINF", "C"},
    {"NOTE", "NO"},   {"FATEL", "N"},    {"CODFAT", "C"},  {"PEC", "C"},     {"CODPA", "C"},     {"SPAY", "C"},
    {"CCAUSAL", "C"},
};

// A document line; its protocol travels as the first field and goes into
// the receiver's line slot.
const WuxFieldList kGiormag = {
    {"", "P"},          {"CODICE", "AI"},  {"DESCRIZ", "C"},  {"UNITA", "C"},  {"U2", "C"},      {"UC", "N"},
    {"LU2", "L"},       {"QTA", "N"},      {"LISTUFF", "N"},  {"SCONTO", "C"}, {"COSTO_C", "N"}, {"COSTO_S", "N"},
    {"COSTO_V", "N"},   {"COD_IVA", "TI"}, {"ALI_IVA", "N"},  {"M", "C"},      {"TIPO", "C"},    {"NEXTRIG", "C"},
    {"O", "C"},         {"NO_V", "C"},
};

// A counter-sale line: the reader relies on field 1 (site), 3 (date), 4
// (time), 5 (seller) and 19 (the sale number, the same on every line of a
// sale); the sender's links to its own documents do not travel.
const WuxFieldList kVcorrisp = {
    {"SEDE", "C"},      {"NDOC", "C"},       {"DATA", "D"},      {"ORA", "C"},      {"VENDITORE", "C"},
    {"CODICE", "AI"},   {"DESCRIZ", "C"},    {"UNITA", "C"},     {"QTA", "N"},      {"VALORE", "N"},
    {"PREZZO", "N"},    {"T_PREZZO", "N"},   {"COD_IVA", "TI"},  {"ALI_IVA", "N"},  {"TIPO", "C"},
    {"PAGAMENTO", "C"}, {"NOME", "C"},       {"CF", "C"},        {"NVEND", "P"},    {"INDIRIZZO", "C"},
    {"CITTA", "C"},     {"NOPAG", "N"},      {"COMINF", "C"},    {"TR", "C"},       {"STATO", "C"},
};

// An agenda entry: the reader relies on field 1 (date), 2 (time), 3
// (action), 6 (subject), 7 (category) and 15 (done mark); the sender's
// links to its journal, flows and activities do not travel.
const WuxFieldList kTodo = {
    {"DATA", "D"},   {"ORA", "C"},     {"AZIONE", "C"},  {"NDOC", "C"},    {"DATADOC", "D"}, {"SOGGETTO", "AN"},
    {"CAT", "C"},    {"IMPORTO", "N"}, {"PAGA", "L"},    {"DESPAG", "C"},  {"CAUSALE", "C"}, {"TIPO", "C"},
    {"PERIO", "C"},  {"MULTI", "N"},   {"OK", "C"},      {"DATA_OK", "D"}, {"M_NOTE", "NO"},
};

// A stock count: the item code first, the key of the table's order.
const WuxFieldList kGiacm = {
    {"CODICE", "AI"}, {"SEDE", "C"},     {"DESCRIZ", "C"}, {"GIACENZA", "N"}, {"DATAG", "D"},
    {"RIL", "N"},     {"DATAM", "D"},    {"COD_M", "C"},   {"COD_T", "C"},
};

// Registry entries. CODPAG and COD_IVA have the kinds "TP" and "TI", so an entry can itself refer
// to a payment term and a VAT code.
const WuxFieldList kAnagrafi = {
    {"NOME", "AN"},    {"PIVA_N", "C"},  {"PIVA", "C"},      {"CF", "C"},      {"RAGSOC", "C"},  {"INDIRIZZO", "C"},
    {"CAP", "C"},      {"CITTA", "C"},   {"PROV", "C"},      {"TEL", "C"},     {"FAX", "C"},     {"EMAIL", "C"},
    {"NOTE", "NO"},    {"T1", "C"},      {"T2", "C"},        {"T3", "C"},      {"T4", "C"},      {"T5", "C"},
    {"T6", "C"},       {"T7", "C"},      {"CODPAG", "TP"},   {"IBAN", "C"},    {"BIC", "C"},     {"LISTINO", "C"},
    {"SCONTO", "N"},   {"COD_IVA", "TI"}, {"FATEL", "N"},    {"CODPA", "C"},   {"SPAY", "C"},    {"PEC", "C"},
};

// Items. FORN_PRE refers to a registry entry and COD_IVA to a VAT code, so an item can bring in
// records of both other tables.
const WuxFieldList kItems = {
    {"CODICE", "AI"},   {"MOD", "C"},       {"DESCRIZ", "C"},   {"UNITA", "C"},     {"UCONV", "N"},
    {"UNITA2", "C"},    {"LISTINO1", "N"},  {"LISTINO2", "N"},  {"LISTINO3", "N"},  {"LISTINO4", "N"},
    {"FORN_PRE", "AN"}, {"COD_FOR", "C"},   {"TIPO", "C"},      {"NOTE", "NO"},     {"COD_M", "C"},
    {"COD_T", "C"},     {"COD_IVA", "TI"},  {"ALI_IVA", "N"},
};

// VAT codes: no field here refers to another table, so the chain of references ends with them.
const WuxFieldList kIva = {
    {"COD_IVA", "TI"}, {"ALIQUOTA", "N"}, {"DESCRIZ", "C"}, {"DETRAIBILE", "C"}, {"NAT", "C"},
};

// Payment terms, which like the VAT codes refer to no other table.
const WuxFieldList kPagamen = {
    {"COD_PAG", "TP"}, {"CORR", "C"}, {"PAGAMENTO", "C"}, {"RIBA", "L"}, {"FM", "L"},   {"S01", "C"},
    {"S02", "C"},      {"S03", "C"},  {"S04", "C"},       {"S05", "C"},  {"S06", "C"},  {"S07", "C"},
    {"S08", "C"},      {"S09", "C"},  {"S10", "C"},       {"S11", "C"},  {"S12", "C"},  {"COMM", "N"},
    {"IVA1SCA", "L"},  {"CODSPE", "C"}, {"SPESE", "C"},   {"EUSPE", "N"}, {"SPENSCA", "L"}, {"BANK", "C"},
};

// The order of the rows matters: ReferenceTableOfKind picks a row by position, and `list` repeats
// that position. 0 and 1 are the lists PREIMP returns in `references`, 2 and 3 those it returns in
// `codes`.
const WuxReferenceTable kReferenceTables[] = {
    {"A00", "ANAGRAFI", "NOME", 0},
    {"I00", "ITEMS", "CODICE", 1},
    {"TI0", "IVA", "COD_IVA", 2},
    {"TP0", "PAGAMEN", "CODICE", 3},
};

}  // namespace

// The lists are copied into the result, so a caller may change them freely. A kind other than the
// four gives no main list but still the reference and code lists. For "M" the document header
// comes before its lines.
WuxLists PREIMP(std::string_view kind) {
  WuxLists lists;
  if (kind == "M") lists.main = {kMovidoc, kGiormag};
  if (kind == "C") lists.main = {kVcorrisp};
  if (kind == "T") lists.main = {kTodo};
  if (kind == "G") lists.main = {kGiacm};
  lists.references = {kAnagrafi, kItems};
  lists.codes = {kIva, kPagamen};
  return lists;
}

// The code must match exactly, case included. The pointer leads into the static table: it stays
// valid for the whole run and is not to be freed. An unknown code gives nullptr, which the caller
// has to test for.
const WuxReferenceTable* ReferenceTable(std::string_view code) {
  for (const WuxReferenceTable& t : kReferenceTables) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

const WuxReferenceTable* ReferenceTableOfKind(std::string_view fieldKind) {
  // In step with the rows of kReferenceTables: "TI" is at index 2, and row 2 is IVA. A new kind
  // needs its row at the same index and a higher loop limit. Other kinds, such as "C" or "N",
  // refer to no table and give nullptr.
  const char* const kinds[] = {"AN", "AI", "TI", "TP"};
  for (int i = 0; i < 4; ++i) {
    if (fieldKind == kinds[i]) return &kReferenceTables[i];
  }
  return nullptr;
}

// Writing and reading are not inverse on purpose of the format: the receiver gets the mirrored
// document. "SVD" is written as "213" and read back as "RAD" with slot 4. S and R change places in
// the first letter, V and A in the second, S and C in the third; the others come back as they
// were.
ConvertedKind CONVCAU(int mode, std::string_view kind, std::string_view state) {
  ConvertedKind out;
  if (mode == 1) {
    const std::string k(kind);
    // A missing character counts as a blank, which matches no case and adds no digit. The result
    // is then shorter than three characters, as it is for an unknown letter.
    const char c1 = k.size() > 0 ? k[0] : ' ', c2 = k.size() > 1 ? k[1] : ' ', c3 = k.size() > 2 ? k[2] : ' ';
    switch (c1) {
      case '_': out.text += '0'; break;
      case 'B': out.text += '1'; break;
      case 'S': out.text += '2'; break;
      case 'R': out.text += '3'; break;
      default: break;
    }
    switch (c2) {
      case '_': out.text += '0'; break;
      case 'V': out.text += '1'; break;
      case 'A': out.text += '2'; break;
      case 'I': out.text += '3'; break;
      default: break;
    }
    switch (c3) {
      case '_': out.text += '0'; break;
      // "O" is the one letter that needs the state: "G" gives 1 and "R" gives 2, which lets the
      // reader restore both from a single digit. With another state no digit is added.
      case 'O':
        if (state == "G") out.text += '1';
        else if (state == "R") out.text += '2';
        break;
      case 'D': out.text += '3'; break;
      case 'F': out.text += '4'; break;
      case 'N': out.text += '5'; break;
      case 'S': out.text += '6'; break;
      case 'C': out.text += '7'; break;
      default: break;
    }
    out.state = std::string(state);
    return out;
  }
  // Every mode other than 1 reads. The `state` argument plays no part here, since the state comes
  // from the third digit.
  const std::string code(kind);
  const char d1 = code.size() > 0 ? code[0] : ' ', d2 = code.size() > 1 ? code[1] : ' ',
             d3 = code.size() > 2 ? code[2] : ' ';
  // The crossing happens on this side: the writer gives 2 for S and 3 for R, and here 2 becomes R
  // and 3 becomes S.
  switch (d1) {
    case '0': out.text += '_'; break;
    case '1': out.text += 'B'; break;
    case '2': out.text += 'R'; break;
    case '3': out.text += 'S'; break;
    default: break;
  }
  switch (d2) {
    case '0': out.text += '_'; break;
    case '1': out.text += 'A'; break;
    case '2': out.text += 'V'; break;
    case '3': out.text += 'I'; break;
    default: break;
  }
  // The third digit alone sets the state and the slot. 1 and 2 both give "O" in slot 3 and differ
  // in the state; 0, 6 and 7 share slot 2. An unknown digit leaves the slot at 0.
  switch (d3) {
    case '0': out.text += '_', out.slot = 2; break;
    case '1': out.text += 'O', out.state = "G", out.slot = 3; break;
    case '2': out.text += 'O', out.state = "R", out.slot = 3; break;
    case '3': out.text += 'D', out.slot = 4; break;
    case '4': out.text += 'F', out.slot = 5; break;
    case '5': out.text += 'N', out.slot = 6; break;
    case '6': out.text += 'C', out.slot = 2; break;
    case '7': out.text += 'S', out.slot = 2; break;
    default: break;
  }
  return out;
}

std::string NoteOut(std::string_view text) {
  std::string s = rt::AllTrim(text);
  s = rt::StrTran(s, ";", ",");
  // The pair goes before the single characters, otherwise one CR LF would become two bars. "a;b"
  // CR LF "c" gives "a,b|c".
  s = rt::StrTran(s, "\r\n", "|");
  // A lone line break would end the record early.
  s = rt::StrTran(s, "\r", "|");
  s = rt::StrTran(s, "\n", "|");
  return rt::AllTrim(s);
}

// Each bar becomes CR LF, also one that stood for a lone CR or LF. A comma written in place of ";"
// stays a comma.
std::string NoteIn(std::string_view text) { return rt::AllTrim(rt::StrTran(text, "|", "\r\n")); }

std::string TextOut(std::string_view text) {
  std::string s(text);
  // Going byte by byte is possible in UTF-8, because these three characters do not occur inside a
  // longer sequence. Each is replaced one for one, so CR LF leaves two blanks.
  for (char& c : s) {
    if (c == ';' || c == '\r' || c == '\n') c = ' ';
  }
  // Trimmed after the replacement, so that line breaks at the end of the text go too; leading
  // blanks stay.
  return rt::RTrim(s);
}

std::string NOMFILE(bool newFile, std::string_view company, std::string_view today8, long seconds) {
  // Only a name of up to 18 characters is trimmed; a longer one is just cut.
  const std::string name = rt::Len(company) > 18 ? rt::Left(company, 18) : rt::RTrim(company);
  const std::string prefix = "wuxx" + name;
  if (!newFile) return prefix;
  // The seconds are not padded, so the length of the name varies: "BETA", "20220303" and 36000
  // give "wuxxBETA2022030336000.txt".
  return prefix + std::string(today8) + std::to_string(seconds) + ".txt";
}

std::vector<std::string> SplitRecord(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The loop ends when nothing follows the last ";": "a;;b;" gives "a", an empty field and "b",
  // and an empty line gives no field. A record ending in an empty value thus yields one field
  // fewer than were written, so the count has to be checked before a field is taken by position.
  while (start < line.size()) {
    const std::size_t semi = line.find(';', start);
    if (semi == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      return fields;
    }
    fields.emplace_back(line.substr(start, semi - start));
    start = semi + 1;
  }
  return fields;
}

}  // namespace exchange
