/*
 * Turns one invoice into FatturaPA XML text, or into a message saying why it can't be written.
 * BuildInvoiceXml makes a Writer, whose Run gathers the document references, appends the header
 * and body to a pugixml tree and saves it. The order of the appends is the order of the elements
 * in the file, which the schema fixes. Lines must run before Summaries, which compares the VAT
 * summaries with the totals collected per rate and nature. A failure doesn't stop the walk: the
 * first one is kept and the tree is dropped at the end, while malformed optional values only leave
 * notes.
 */
#include "einvoice/fattxml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "einvoice/xml_text.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "tables/core/iban.h"

namespace einvoice {
namespace {

// The document as a message names it: its kind and number, so that a credit
// note among the invoices of a reprint is called what it is.
std::string DocumentName(const Invoice& inv) {
  // Type "TD01" with number "125/2024" gives "Fattura 125/2024"; a type not listed here, such as
  // "TD16", is called "Documento".
  const std::string type = rt::AllTrim(inv.data.docType);
  const char* kind = type == "TD04"   ? "Nota di credito"
                     : type == "TD05" ? "Nota di debito"
                     : type == "TD01" || type == "TD24" || type == "TD25" || type == "TD06" ? "Fattura"
                                                                                             : "Documento";
  return std::string(kind) + " " + rt::AllTrim(inv.header.numDoc);
}

constexpr const char* kNamespace = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
constexpr const char* kSchemaPa = "fatturaordinaria_v1.2.xsd";
constexpr const char* kSchemaPrivate =
    "http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/Schema_del_file_xml_FatturaPA_versione_1.2.xsd";

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool UpperOrDigit(char c) { return Upper(c) || Digit(c); }
bool Alnum(char c) { return UpperOrDigit(c) || (c >= 'a' && c <= 'z'); }
bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }
bool MailChar(char c) { return c != '@' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v'; }

// `min` to `max` characters, each accepted by `ok`.
bool Run(std::string_view t, std::size_t min, std::size_t max, bool (*ok)(char)) {
  return t.size() >= min && t.size() <= max && std::all_of(t.begin(), t.end(), ok);
}

bool Mail(const std::string& t, std::size_t max) {
  // The split is at the first '@', and MailChar refuses that character, so a second one makes the
  // address fail. `max` limits each side and not the whole address.
  const std::size_t at = t.find('@');
  return at != std::string::npos && Run(std::string_view(t).substr(0, at), 1, max, MailChar) &&
         Run(std::string_view(t).substr(at + 1), 1, max, MailChar);
}

// The forms the schema gives its coded values (as its patterns say them);
// checked by hand, as they are checked for every invoice.
bool Matches(const std::string& t, std::string_view pattern) {
  // The pattern's text is the key to the checks below, so it must be spelled exactly as the
  // callers write it. A pattern with no branch here still works through the regex at the end.
  if (pattern == "[A-Z]{2}") return Run(t, 2, 2, Upper);
  if (pattern == "[A-Za-z0-9]{1,10}") return Run(t, 1, 10, Alnum);
  if (pattern == "[A-Z0-9]{6}") return Run(t, 6, 6, UpperOrDigit);
  if (pattern == "[A-Z0-9]{7}") return Run(t, 7, 7, UpperOrDigit);
  if (pattern == "[A-Z0-9]{11,16}") return Run(t, 11, 16, UpperOrDigit);
  if (pattern == "[0-9]{5}") return Run(t, 5, 5, Digit);
  if (pattern == "[\\x20-\\x7E]{5,12}") return Run(t, 5, 12, Printable);
  if (pattern == "[^@\\s]+@[^@\\s]+") return Mail(t, 256);
  if (pattern == "[^@\\s]{1,250}@[^@\\s]{1,250}") return Mail(t, 250);
  if (pattern == "[DIS]") return t == "D" || t == "I" || t == "S";
  if (pattern == "TP0[1-3]") return t == "TP01" || t == "TP02" || t == "TP03";
  if (pattern == "MP(0[1-9]|1[0-9]|2[0-3])") {
    // The two digits are read as a number from 1 to 23: "MP05" gives 5 and passes, while "MP00"
    // and "MP24" fail.
    if (t.size() != 4 || !t.starts_with("MP") || !Digit(t[2]) || !Digit(t[3])) return false;
    const int n = (t[2] - '0') * 10 + (t[3] - '0');
    return n >= 1 && n <= 23;
  }
  // The length is tested first because substr throws when it starts past the end; 15 is the
  // shortest form, 2 letters + 2 digits + 11 characters.
  if (pattern == "[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}")
    return t.size() >= 15 && Run(std::string_view(t).substr(0, 2), 2, 2, Upper) &&
           Run(std::string_view(t).substr(2, 2), 2, 2, Digit) && Run(std::string_view(t).substr(4), 11, 30, UpperOrDigit);
  // The whole text must match. The expression is compiled anew on each call, which is the cost the
  // branches above avoid.
  return std::regex_match(t, std::regex(std::string(pattern)));
}

bool OneOf(const std::string& text, std::initializer_list<const char*> values) {
  return std::any_of(values.begin(), values.end(), [&](const char* v) { return text == v; });
}

// N2, N3 and N6 are absent on purpose of the check: they fail here too, and IsGenericNature tells
// them apart from unknown codes.
bool IsNature(const std::string& n) {
  return OneOf(n, {"N1", "N2.1", "N2.2", "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4", "N5", "N6.1", "N6.2",
                   "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7"});
}

// The natures the exchange system refuses since its sub-natures came in.
bool IsGenericNature(const std::string& n) { return n == "N2" || n == "N3" || n == "N6"; }

// A fiscal code of an Italian person (16 characters with its check letter)
// or firm (11 digits with their check digit).
bool ItalianFiscalCode(const std::string& cf) {
  // The length picks the check, and a text of any other length, the empty one included, is false.
  // Letters are expected in upper case: the callers convert first.
  if (cf.size() == 16) return shell::CHECKCF(cf);
  return cf.size() == 11 && Run(cf, 11, 11, Digit) && shell::CHECKIVA(cf, "IT");
}

// For messages only, with a decimal comma; amounts in the file go through NPTRIM, which writes a
// point.
std::string Italian(double value) { return rt::FormatItalian(value, 2, true); }

bool IsDocumentType(const std::string& t) {
  return OneOf(t, {"TD01", "TD02", "TD03", "TD04", "TD05", "TD06", "TD16", "TD17", "TD18", "TD19", "TD20", "TD21",
                   "TD22", "TD23", "TD24", "TD25", "TD26", "TD27"});
}

bool IsRegime(const std::string& r) {
  return OneOf(r, {"RF01", "RF02", "RF04", "RF05", "RF06", "RF07", "RF08", "RF09", "RF10", "RF11", "RF12", "RF13",
                   "RF14", "RF15", "RF16", "RF17", "RF18", "RF19"});
}

// The small extra absorbs binary error: 0.30 - 0.29 comes out a hair above 0.01, yet must count as
// one cent.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance + 1e-9; }

// A reference list entry: the document protocol (empty for the business
// case), the order number and date, the line numbers.
struct Reference {
  std::string key;  // DDT number or document protocol
  std::string number;
  rt::Date date;
  // Grows by one number for each further line with the same key. The numbers are written only when
  // the list holds more than one entry, and the single order of a business invoice has none.
  std::vector<int> lines;
};

// Builds the element tree; the first failure is kept with its path.
// The firm's own data come from the preferences: a refusal of one of them
// says where the clerk mends it, beside the element's path.
std::string FirmFieldHint(const std::string& path) {
  // The entries are searched as parts of the path and the first match wins, so
  // "CedentePrestatore/DatiAnagrafici/IdFiscaleIVA" also covers the IdPaese and IdCodice below it.
  // Paths of the buyer, the lines or the payments match none and get no hint.
  static const std::pair<const char*, const char*> kFields[] = {
      {"DatiTrasmissione/IdTrasmittente/IdPaese", "Partita I.v.a."},
      {"DatiTrasmissione/IdTrasmittente/IdCodice", "C.F."},
      {"CedentePrestatore/DatiAnagrafici/IdFiscaleIVA", "Partita I.v.a."},
      {"CedentePrestatore/DatiAnagrafici/CodiceFiscale", "C.F."},
      {"CedentePrestatore/DatiAnagrafici/Anagrafica/Nome", "Nome"},
      {"CedentePrestatore/DatiAnagrafici/Anagrafica/Cognome", "Cognome"},
      {"CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione", "ragione sociale"},
      {"CedentePrestatore/DatiAnagrafici/RegimeFiscale", "Regime fiscale"},
      {"CedentePrestatore/Sede/Indirizzo", "Indirizzo"},
      {"CedentePrestatore/Sede/CAP", "Cap"},
      {"CedentePrestatore/Sede/Comune", "Città"},
      {"CedentePrestatore/IscrizioneREA", "n. REA"},
  };
  for (const auto& [element, field] : kFields) {
    if (path.find(element) != std::string::npos) {
      return std::string(" (dato dell'azienda: si corregge in Servizi > Preferenze, pagina \"Azienda\", campo \"") +
             field + "\")";
    }
  }
  return "";
}

// Good for one Run: totals, notes and the first error pile up in the members and are not reset. It
// keeps a reference to the invoice, which must outlive it.
class Writer {
 public:
  explicit Writer(const Invoice& inv) : inv_(inv) {}

  XmlResult Run();

 private:
  // Appends <name>value</name>.
  pugi::xml_node Leaf(pugi::xml_node parent, const char* name, const std::string& value) {
    // The value is passed as plain text: pugixml copies it and escapes characters such as & and <
    // when the tree is saved.
    pugi::xml_node n = parent.append_child(name);
    n.text().set(value.c_str());
    return n;
  }
  // A required text: cut to `max`, refused when empty.
  void Required(pugi::xml_node parent, const std::string& path, const char* name, std::string_view value,
                std::size_t max) {
    // Emptiness is tested after SchemaText, so a value of which nothing is left counts as missing
    // too.
    const std::string text = SchemaText(value, max);
    if (text.empty()) return Fail(path + "/" + name, "manca il valore");
    Leaf(parent, name, text);
  }
  // A value that must have a fixed form.
  void Formed(pugi::xml_node parent, const std::string& path, const char* name, const std::string& value,
              const char* pattern) {
    // The value is tested as given, so a caller whose stored data may hold blanks or lower case
    // trims and converts it first.
    if (!Matches(value, pattern)) return Fail(path + "/" + name, "valore non valido \"" + value + "\"");
    Leaf(parent, name, value);
  }
  void Fail(const std::string& path, const std::string& why) {
    // Returns normally, so the code after a failure still runs and must cope with the bad value.
    // Later failures are ignored, as they may only follow from the first.
    if (error_.empty()) error_ = path + ": " + why + FirmFieldHint(path);
  }
  // An optional value: written when it has the form, else left out with a
  // note (a whole invoice is never refused for it).
  void Optional(pugi::xml_node parent, const std::string& path, const char* name, const std::string& value,
                const char* pattern, const std::string& what) {
    // An empty value is simply absent and leaves no note; only a filled one of the wrong form
    // does.
    if (value.empty()) return;
    if (Matches(value, pattern)) {
      Leaf(parent, name, value);
      return;
    }
    notes_.push_back(DocumentName(inv_) + ": " + what + " \"" + value +
                     "\" non scritto nella fattura elettronica (" + path + "/" + name + " non valido)");
  }
  // The nature of a zero rate, refused when missing or generic.
  void Nature(pugi::xml_node parent, const std::string& path, const std::string& nature, const std::string& code) {
    const std::string vatCode = rt::AllTrim(code);
    // The generic natures are tested first because IsNature refuses them as well, and its message
    // would not tell the clerk that a sub-nature is wanted.
    if (IsGenericNature(nature)) {
      Fail(path + "/Natura", "il codice IVA \"" + vatCode + "\" ha la natura generica \"" + nature +
                                 "\", che lo SDI non accetta più: indicarne la sotto-natura (" + nature + ".1 ...)");
    } else if (!IsNature(nature)) {
      Fail(path + "/Natura", "un'aliquota zero richiede la natura (\"" + nature + "\"" +
                                 (vatCode.empty() ? std::string() : ", codice IVA \"" + vatCode + "\"") + ")");
    }
    Leaf(parent, "Natura", nature);
  }

  void Header(pugi::xml_node root);
  void SellerBlock(pugi::xml_node header);
  void BuyerBlock(pugi::xml_node header);
  void Body(pugi::xml_node root);
  void GatherReferences();
  void CorrelatedDocuments(pugi::xml_node general);
  void Lines(pugi::xml_node goods);
  void Summaries(pugi::xml_node goods);
  void Payments(pugi::xml_node body);
  const PaReference* FirstReference(const std::string& protocol, const char* kind = nullptr) const;

  const Invoice& inv_;
  // Empty means that nothing has failed so far; Run decides on it between a file and a message.
  std::string error_;
  std::vector<std::string> notes_;
  std::string recipient_;
  std::vector<Reference> ddt_, orders_, contracts_, agreements_;
  // The rate is keyed by its two-decimal text, so no doubles are compared. For lines of 250 and 50
  // at 22% the key {"22.00", ""} holds 300.
  std::map<std::pair<std::string, std::string>, double> lineTotals_;  // by rate text and nature
  // Counts the lines behind each total; Summaries allows one cent of rounding for each.
  std::map<std::pair<std::string, std::string>, int> lineCounts_;
};

XmlResult Writer::Run() {
  XmlResult result;
  // Set before any check, so the file name is in the result even when the invoice is refused.
  result.fileName = FILEPA(inv_.data.progressive, inv_.seller);
  // Kind 5 goes out with seven zeros whatever code is stored. Header needs the value twice: to
  // write it and to decide whether the certified mail address is added.
  recipient_ = inv_.data.kind == 5 ? "0000000" : rt::AllTrim(inv_.data.recipientCode);

  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("p:FatturaElettronica");
  // Only kind 2 takes the FPA12 format; any other kind gets FPR12.
  const bool pa = inv_.data.kind == 2;
  // The attribute holds a pair, the namespace and the schema's place, parted by a blank. It may
  // stand before the xmlns:xsi that declares its prefix, since attribute order has no meaning in
  // XML.
  root.append_attribute("xsi:schemaLocation") =
      (std::string(kNamespace) + " " + (pa ? kSchemaPa : kSchemaPrivate)).c_str();
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_attribute("xmlns:p") = kNamespace;
  root.append_attribute("xmlns:ds") = "http://www.w3.org/2000/09/xmldsig#";
  root.append_attribute("versione") = pa ? "FPA12" : "FPR12";

  GatherReferences();
  Header(root);
  Body(root);

  // A refused invoice returns its message without any XML, and the notes gathered so far are
  // dropped with it.
  if (!error_.empty()) {
    result.error = DocumentName(inv_) + ": " + error_;
    return result;
  }
  result.notes = std::move(notes_);
  // Lines end with CR LF; no value holds a line break (SchemaText).
  struct CrLfWriter : pugi::xml_writer {
    std::string out;
    // pugixml hands over the text in pieces of its own choosing. One character is replaced by two
    // with no look at its neighbours, so a piece may end anywhere.
    void write(const void* data, size_t size) override {
      std::string_view rest(static_cast<const char*>(data), size);
      for (std::size_t nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
        out.append(rest.substr(0, nl)).append("\r\n");
        rest.remove_prefix(nl + 1);
      }
      out.append(rest);
    }
  } writer;
  writer.out.reserve(16384);
  // The tree carries its own declaration node, so pugixml adds no second one.
  doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  // The line end left after the last element is cut, so the text finishes with the root's closing
  // tag.
  std::string& xml = writer.out;
  while (!xml.empty() && (xml.back() == '\n' || xml.back() == '\r')) xml.pop_back();
  result.xml = std::move(xml);
  return result;
}

void Writer::Header(pugi::xml_node root) {
  const std::string path = "FatturaElettronicaHeader/DatiTrasmissione";
  pugi::xml_node header = root.append_child("FatturaElettronicaHeader");
  pugi::xml_node trans = header.append_child("DatiTrasmissione");
  // The sender pairs the country of the VAT number with the seller's fiscal code, while
  // SellerBlock pairs the same country with the VAT digits.
  const auto [country, number] = SUBPIVA(inv_.seller.vatId);
  pugi::xml_node sender = trans.append_child("IdTrasmittente");
  Formed(sender, path + "/IdTrasmittente", "IdPaese", country, "[A-Z]{2}");
  Required(sender, path + "/IdTrasmittente", "IdCodice", inv_.seller.cfu, 28);
  // The number is given when the document is printed from its form: a
  // first print from a list has none yet, and the message says where to give it.
  if (rt::AllTrim(inv_.data.progressive).empty())
    Fail(path + "/ProgressivoInvio",
         "manca il numero progressivo di invio: si assegna stampando il documento dalla sua scheda "
         "(\"Gestione documento\", Stampa)");
  else
    Formed(trans, path, "ProgressivoInvio", rt::LTrim(inv_.data.progressive), "[A-Za-z0-9]{1,10}");
  // Must agree with the "versione" attribute that Run gives the root. The recipient code follows
  // the same choice: 6 characters for kind 2, otherwise 7.
  Leaf(trans, "FormatoTrasmissione", inv_.data.kind == 2 ? "FPA12" : "FPR12");
  Formed(trans, path, "CodiceDestinatario", recipient_, inv_.data.kind == 2 ? "[A-Z0-9]{6}" : "[A-Z0-9]{7}");
  // Created before its two optional values, so the element stays in the file even when neither is
  // written.
  pugi::xml_node contacts = trans.append_child("ContattiTrasmittente");
  Optional(contacts, path + "/ContattiTrasmittente", "Telefono", rt::AllTrim(inv_.seller.tel),
           "[\\x20-\\x7E]{5,12}", "il telefono dell'azienda");
  Optional(contacts, path + "/ContattiTrasmittente", "Email", rt::AllTrim(inv_.seller.mail), "[^@\\s]+@[^@\\s]+",
           "l'e-mail dell'azienda");
  const std::string pec = rt::AllTrim(inv_.data.pec);
  // The address counts only when no real recipient code is given: for kind 5, or for kind 3 with
  // the zero code. Once needed it is no longer optional, and a wrong form refuses the invoice.
  if ((inv_.data.kind == 5 || (inv_.data.kind == 3 && recipient_.starts_with("0000000"))) && !pec.empty())
    Formed(trans, path, "PECDestinatario", pec, "[^@\\s]{1,250}@[^@\\s]{1,250}");
  SellerBlock(header);
  BuyerBlock(header);
}

void Writer::SellerBlock(pugi::xml_node header) {
  const std::string path = "FatturaElettronicaHeader/CedentePrestatore";
  const Seller& s = inv_.seller;
  pugi::xml_node seller = header.append_child("CedentePrestatore");
  pugi::xml_node reg = seller.append_child("DatiAnagrafici");
  const auto [country, number] = SUBPIVA(s.vatId);
  pugi::xml_node vat = reg.append_child("IdFiscaleIVA");
  Formed(vat, path + "/DatiAnagrafici/IdFiscaleIVA", "IdPaese", country, "[A-Z]{2}");
  Required(vat, path + "/DatiAnagrafici/IdFiscaleIVA", "IdCodice", number, 28);
  const std::string cfu = rt::AllTrim(s.cfu);
  // A blank fiscal code is passed over here, but Header requires the same field as the sender's
  // code, so an invoice without it is refused all the same.
  if (!cfu.empty()) Formed(reg, path + "/DatiAnagrafici", "CodiceFiscale", rt::Upper(cfu), "[A-Z0-9]{11,16}");
  pugi::xml_node names = reg.append_child("Anagrafica");
  // The schema takes either the first name and surname of a person or the name of a firm, not
  // both.
  if (s.fiscal.naturalPerson) {
    Required(names, path + "/DatiAnagrafici/Anagrafica", "Nome", s.fiscal.firstName, 60);
    Required(names, path + "/DatiAnagrafici/Anagrafica", "Cognome", s.fiscal.surname, 60);
  } else {
    Required(names, path + "/DatiAnagrafici/Anagrafica", "Denominazione", s.name, 80);
  }
  const std::string regime = rt::AllTrim(s.reFisc);
  if (!IsRegime(regime)) Fail(path + "/DatiAnagrafici/RegimeFiscale", "valore non valido \"" + regime + "\"");
  Leaf(reg, "RegimeFiscale", regime);

  pugi::xml_node seat = seller.append_child("Sede");
  Required(seat, path + "/Sede", "Indirizzo", s.via, 60);
  Formed(seat, path + "/Sede", "CAP", rt::AllTrim(s.cap), "[0-9]{5}");
  Required(seat, path + "/Sede", "Comune", s.citta, 60);
  Optional(seat, path + "/Sede", "Provincia", rt::Upper(rt::AllTrim(s.prov)), "[A-Z]{2}",
           "la provincia dell'azienda");
  Leaf(seat, "Nazione", country);

  const std::string rea = rt::AllTrim(s.fiscal.rea);
  // The first two characters are the office and the rest is the number: "MI1234567" gives "MI" and
  // "1234567". A blank value leaves out the whole block.
  if (!rea.empty()) {
    pugi::xml_node reaNode = seller.append_child("IscrizioneREA");
    Formed(reaNode, path + "/IscrizioneREA", "Ufficio", rt::Upper(rt::Left(rea, 2)), "[A-Z]{2}");
    Required(reaNode, path + "/IscrizioneREA", "NumeroREA", rt::SubStr(rea, 3), 20);
    // The company data hold the capital as typed, in the Italian form
    // ("10.000,00"): read as such, never cut at the grouping point.
    const double capital = rt::ValItalian(s.fiscal.shareCapital);
    // The shareholder mark is written only together with a positive capital.
    if (capital > 0) {
      Leaf(reaNode, "CapitaleSociale", NPTRIM(capital));
      Leaf(reaNode, "SocioUnico", s.fiscal.soleShareholder ? "SU" : "SM");
    }
    Leaf(reaNode, "StatoLiquidazione", "LN");
  }
}

void Writer::BuyerBlock(pugi::xml_node header) {
  const std::string path = "FatturaElettronicaHeader/CessionarioCommittente";
  const InvoiceHeader& h = inv_.header;
  pugi::xml_node buyer = header.append_child("CessionarioCommittente");
  pugi::xml_node reg = buyer.append_child("DatiAnagrafici");
  const std::string piva = rt::AllTrim(h.piva);
  const std::string cf = rt::AllTrim(h.cf);
  // This country serves three times: as the prefix of the VAT number, as the address's Nazione,
  // and to decide whether the Italian check digits apply.
  const std::string pivan = BuyerCountry(h.pivan, cf);
  if (!piva.empty()) {
    pugi::xml_node vat = reg.append_child("IdFiscaleIVA");
    Formed(vat, path + "/DatiAnagrafici/IdFiscaleIVA", "IdPaese", pivan, "[A-Z]{2}");
    Required(vat, path + "/DatiAnagrafici/IdFiscaleIVA", "IdCodice", piva, 28);
    // Only Italian numbers have their check digit tested; for another country any text that isn't
    // empty passes, cut to 28 characters.
    if (pivan == "IT" && !shell::CHECKIVA(piva, "IT"))
      Fail(path + "/DatiAnagrafici/IdFiscaleIVA/IdCodice",
           "la partita IVA \"" + piva + "\" del cliente " + rt::AllTrim(h.ragSoc) +
               " non è valida (cifra di controllo errata): correggerla nell'anagrafica");
  }
  // A fiscal code that begins with the VAT number counts as the same.
  const bool sameAsVat = rt::PadR(cf, 11) == rt::PadR(h.piva, 11);
  // Beside a VAT number the fiscal code is written only if it differs and rt::Val reads a positive
  // number in it, as in an 11-digit code. Without a VAT number any code is written, since it is
  // then the sole identifier.
  if (!cf.empty() && !sameAsVat && (rt::Val(cf) > 0 || piva.empty())) {
    Formed(reg, path + "/DatiAnagrafici", "CodiceFiscale", rt::Upper(cf), "[A-Z0-9]{11,16}");
    // Formed has already looked at length and characters, so for a malformed code its message is
    // the one kept.
    if (pivan == "IT" && !ItalianFiscalCode(rt::Upper(cf)))
      Fail(path + "/DatiAnagrafici/CodiceFiscale", "il codice fiscale \"" + cf + "\" del cliente " +
                                                       rt::AllTrim(h.ragSoc) +
                                                       " non è valido (carattere di controllo errato): correggerlo "
                                                       "nell'anagrafica");
  }
  if (piva.empty() && cf.empty()) Fail(path + "/DatiAnagrafici", "mancano partita IVA e codice fiscale");
  pugi::xml_node names = reg.append_child("Anagrafica");
  Required(names, path + "/DatiAnagrafici/Anagrafica", "Denominazione", h.ragSoc, 80);

  pugi::xml_node seat = buyer.append_child("Sede");
  Required(seat, path + "/Sede", "Indirizzo", h.indirizzo, 60);
  Formed(seat, path + "/Sede", "CAP", rt::AllTrim(h.cap), "[0-9]{5}");
  Required(seat, path + "/Sede", "Comune", h.citta, 60);
  Optional(seat, path + "/Sede", "Provincia", rt::Upper(rt::AllTrim(h.prov)), "[A-Z]{2}",
           "la provincia del cliente " + rt::AllTrim(h.ragSoc));
  // A country still blank after BuyerCountry is refused here, even for a customer with no VAT
  // number.
  Formed(seat, path + "/Sede", "Nazione", pivan, "[A-Z]{2}");
}

const PaReference* Writer::FirstReference(const std::string& protocol, const char* kind) const {
  // The order "PROT" (protocol + kind) finds the lowest kind first.
  const PaReference* best = nullptr;
  // `protocol` must come trimmed, as it is compared with the trimmed field. A null `kind` accepts
  // all kinds, and among equal kinds the first in the list stays. The result points into the
  // invoice's own list, or is null when nothing matches.
  for (const PaReference& r : inv_.references) {
    if (rt::AllTrim(r.numprot) != protocol) continue;
    if (kind != nullptr && rt::AllTrim(r.occonv) != kind) continue;
    if (best == nullptr || r.occonv < best->occonv) best = &r;
  }
  return best;
}

void Writer::GatherReferences() {
  // The first line with a key fixes the entry's number and date, and later ones add only their
  // line number. Entries keep the order of first appearance, which becomes their order in the
  // file.
  auto addTo = [](std::vector<Reference>& list, const std::string& key, const std::string& number,
                  const rt::Date& date, int nri) {
    for (Reference& r : list) {
      if (r.key == key) {
        r.lines.push_back(nri);
        return;
      }
    }
    list.push_back({key, number, date, {nri}});
  };
  int last = 0;
  for (const InvoiceLine& l : inv_.lines) {
    // A row spread over consecutive records has the same number on each and is taken once, from
    // its first record.
    if (l.nri == last) continue;
    last = l.nri;
    const std::string ddt = rt::AllTrim(l.ddtNum);
    // A number that is blank or begins with an asterisk stands for no delivery note.
    if (!ddt.empty() && ddt[0] != '*') addTo(ddt_, ddt, "", l.ddtData, l.nri);
    if (inv_.data.kind == 2) {
      // The second protocol takes precedence when filled; otherwise the line's own is used.
      const std::string protocol = rt::AllTrim(rt::AllTrim(l.nprot2).empty() ? l.numProt : l.nprot2);
      if (const PaReference* r = FirstReference(protocol)) {
        // The two tests are independent: a contract that also carries an order number, a CUP or a
        // CIG is listed as an order and as a contract.
        if (!rt::AllTrim(r->nord).empty() || !rt::AllTrim(r->cocu).empty() || !rt::AllTrim(r->coci).empty())
          addTo(orders_, protocol, l.ndoc2, l.data2, l.nri);
        if (rt::AllTrim(r->occonv) == "C") addTo(contracts_, protocol, l.ndoc2, l.data2, l.nri);
        else if (rt::AllTrim(r->occonv) == "V") addTo(agreements_, protocol, l.ndoc2, l.data2, l.nri);
      }
    } else if (inv_.data.kind == 3 && inv_.data.orderCount == 1) {
      // Assigned and not added, so one entry remains, with the number and date of the last line.
      // Its empty key tells CorrelatedDocuments that there is no reference record to look up.
      orders_ = {{"", l.ndoc2, l.data2, {}}};
    }
  }
}

void Writer::Body(pugi::xml_node root) {
  const std::string path = "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento";
  const InvoiceHeader& h = inv_.header;
  pugi::xml_node body = root.append_child("FatturaElettronicaBody");
  pugi::xml_node general = body.append_child("DatiGenerali");
  pugi::xml_node doc = general.append_child("DatiGeneraliDocumento");
  const std::string type = rt::AllTrim(inv_.data.docType);
  if (!IsDocumentType(type)) Fail(path + "/TipoDocumento", "valore non valido \"" + type + "\"");
  Leaf(doc, "TipoDocumento", type);
  Leaf(doc, "Divisa", "EUR");
  if (h.dataDoc.IsEmpty()) Fail(path + "/Data", "manca la data del documento");
  // An empty `today` switches this check off; a document dated today passes.
  if (!inv_.today.IsEmpty() && h.dataDoc > inv_.today)
    Fail(path + "/Data", "la data del documento " + rt::DTOC(h.dataDoc, true) + " è successiva alla data di oggi " +
                             rt::DTOC(inv_.today, true));
  Leaf(doc, "Data", rt::DISO(h.dataDoc));
  Required(doc, path, "Numero", h.numDoc, 20);
  // A blank number is left to Required above, so that the message names the missing value and not
  // the missing digits.
  if (const std::string number = rt::AllTrim(h.numDoc);
      !number.empty() && std::none_of(number.begin(), number.end(), Digit))
    Fail(path + "/Numero", "il numero del documento \"" + number + "\" non contiene cifre");
  if (inv_.data.stampDuty > 0) {
    pugi::xml_node stamp = doc.append_child("DatiBollo");
    Leaf(stamp, "BolloVirtuale", "SI");
    Leaf(stamp, "ImportoBollo", NPTRIM(inv_.data.stampDuty));
  }
  // Taken from the header's taxable and tax figures, not from the lines: 350 + 66 gives "416.00".
  Leaf(doc, "ImportoTotaleDocumento", NPTRIM(h.importoS + h.ivaS));
  CorrelatedDocuments(general);

  pugi::xml_node goods = body.append_child("DatiBeniServizi");
  Lines(goods);
  Summaries(goods);
  Payments(body);
}

void Writer::CorrelatedDocuments(pugi::xml_node general) {
  const bool manyOrders = orders_.size() > 1;
  for (const Reference& e : orders_) {
    // An empty key marks the single order of a business invoice, which has only the number found
    // on the line. Otherwise the order number of the reference record comes first and the line's
    // is the fallback.
    const PaReference* r = e.key.empty() ? nullptr : FirstReference(e.key);
    const std::string id =
        SchemaText(r != nullptr && !rt::AllTrim(r->nord).empty() ? r->nord : e.number, 20);
    // The schema wants the document's number: a reference without one says nothing.
    if (id.empty()) continue;
    pugi::xml_node n = general.append_child("DatiOrdineAcquisto");
    // With a single order the line numbers are left out, and the reference then holds for the
    // whole document.
    if (manyOrders)
      for (int line : e.lines) Leaf(n, "RiferimentoNumeroLinea", std::to_string(line));
    Leaf(n, "IdDocumento", id);
    if (!e.date.IsEmpty()) Leaf(n, "Data", rt::DISO(e.date));
    if (r != nullptr) {
      if (const std::string cup = SchemaText(r->cocu, 15); !cup.empty()) Leaf(n, "CodiceCUP", cup);
      if (const std::string cig = SchemaText(r->coci, 15); !cig.empty()) Leaf(n, "CodiceCIG", cig);
    }
  }
  auto agreements = [&](const std::vector<Reference>& list, const char* element, const char* kind) {
    for (const Reference& e : list) {
      // The lookup is by kind here, since one protocol may have records of several kinds and only
      // the contract or the agreement holds the wanted number.
      const PaReference* r = FirstReference(e.key, kind);
      if (r == nullptr) continue;
      const std::string id = SchemaText(r->cococonv, 20);
      if (id.empty()) continue;
      pugi::xml_node n = general.append_child(element);
      if (list.size() > 1)
        for (int line : e.lines) Leaf(n, "RiferimentoNumeroLinea", std::to_string(line));
      Leaf(n, "IdDocumento", id);
      if (!e.date.IsEmpty()) Leaf(n, "Data", rt::DISO(e.date));
      if (const std::string cup = SchemaText(r->cocu, 15); !cup.empty()) Leaf(n, "CodiceCUP", cup);
      if (const std::string cig = SchemaText(r->coci, 15); !cig.empty()) Leaf(n, "CodiceCIG", cig);
    }
  };
  agreements(contracts_, "DatiContratto", "C");
  agreements(agreements_, "DatiConvenzione", "V");
  // A credit note names the invoices it corrects.
  for (const LinkedInvoice& l : inv_.data.linkedInvoices) {
    const std::string id = SchemaText(l.number, 20);
    if (id.empty()) continue;
    pugi::xml_node n = general.append_child("DatiFattureCollegate");
    Leaf(n, "IdDocumento", id);
    if (!l.date.IsEmpty()) Leaf(n, "Data", rt::DISO(l.date));
  }
  for (const Reference& e : ddt_) {
    const std::string number = SchemaText(e.key, 20);
    // Unlike an order, whose date may be left out, a delivery note needs its date in the schema,
    // so a missing one refuses the invoice.
    if (e.date.IsEmpty()) {
      Fail("FatturaElettronicaBody/DatiGenerali/DatiDDT/DataDDT", "manca la data del DDT " + number);
      continue;
    }
    pugi::xml_node n = general.append_child("DatiDDT");
    Leaf(n, "NumeroDDT", number);
    Leaf(n, "DataDDT", rt::DISO(e.date));
    if (ddt_.size() > 1)
      for (int line : e.lines) Leaf(n, "RiferimentoNumeroLinea", std::to_string(line));
  }
}

void Writer::Lines(pugi::xml_node goods) {
  const std::string base = "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee";
  // Set only by a line that is written, so a document made up of blank rows is refused like one
  // without rows.
  bool any = false;
  for (const InvoiceLine& l : inv_.lines) {
    // A row printed on several records carries its text and figures on the
    // first: the others have neither. A row with figures and no text would
    // leave its amount unexplained in the file.
    if (rt::AllTrim(l.descrc).empty()) {
      // The amount is judged in whole cents: a blank row whose product rounds to zero is skipped
      // without a message.
      if (rt::Round(l.qtaPa * l.prezzPa, 2) != 0)
        Fail(base + "[" + std::to_string(l.nri) + "]/Descrizione",
             "la riga " + std::to_string(l.nri) + " ha un importo (" + Italian(l.qtaPa * l.prezzPa) +
                 ") ma nessuna descrizione");
      continue;
    }
    any = true;
    const std::string path = base + "[" + std::to_string(l.nri) + "]";
    pugi::xml_node n = goods.append_child("DettaglioLinee");
    if (l.nri < 1 || l.nri > 9999) Fail(path + "/NumeroLinea", "numero di riga non valido");
    Leaf(n, "NumeroLinea", std::to_string(l.nri));
    Required(n, path, "Descrizione", l.descrc, 1000);
    // The schema's quantity has no sign: a returned quantity is written
    // positive with the price negated, which keeps the line's total.
    double qty = l.qtaPa;
    double price = l.prezzPa;
    // Three pieces returned at 2.50 are held as -3 at 2.50 and written as 3 at -2.50; the total
    // stays -7.50.
    if (qty < 0) {
      qty = -qty;
      price = -price;
    }
    const std::string qtyText = PriceText(qty);
    const std::string priceText = PriceText(price);
    // Rounded as the stored row's amount is: a product that lands on half a
    // cent in decimals may lie just below it in binary.
    const std::string totalText = NPTRIM(pricing::RoundComputed(l.qtaPa * l.prezzPa, 2));
    Leaf(n, "Quantita", qtyText);
    Leaf(n, "PrezzoUnitario", priceText);
    Leaf(n, "PrezzoTotale", totalText);
    // The check works on the written texts, because those are the figures a reader of the file can
    // multiply. One cent is allowed for decimals the texts may have cut.
    const double total = rt::Val(totalText);
    if (!Near(rt::Val(qtyText) * rt::Val(priceText), total, 0.01))
      Fail(path + "/PrezzoTotale", "non corrisponde a quantità per prezzo");
    // Rounded before it is tested, so a rate of 0.004 counts as zero and needs a nature.
    const double rate = rt::Round(l.ivaPa, 2);
    if (rate < 0 || rate >= 1000) Fail(path + "/AliquotaIVA", "aliquota non valida");
    Leaf(n, "AliquotaIVA", NPTRIM(rate));
    std::string nature;
    if (rate == 0) {
      nature = rt::AllTrim(l.ivaNat);
      Nature(n, path, nature, l.civaPa);
    }
    // Adds the total as written, already rounded to cents, so that Summaries compares with the sum
    // a reader gets. The nature is part of the key only at rate zero.
    lineTotals_[{NPTRIM(rate), nature}] += total;
    ++lineCounts_[{NPTRIM(rate), nature}];
  }
  if (!any) Fail(base, "il documento non ha righe");
}

void Writer::Summaries(pugi::xml_node goods) {
  const std::string base = "FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo";
  std::map<std::pair<std::string, std::string>, bool> summarised;
  if (inv_.vat.empty()) Fail(base, "manca il riepilogo IVA");
  // Several VAT codes may share a rate and nature (two exemptions of
  // nature N4): their summaries together stand against the lines of that
  // rate, so the rounding of the key is written once, on its first summary.
  std::map<std::pair<std::string, std::string>, double> summaryTotals;
  // A pass of its own, because the first summary of a key already needs the sum of all of them.
  // The key is built as in Lines, with the nature ignored unless the rate is zero.
  for (const VatSummary& v : inv_.vat) {
    const double rate = rt::Round(v.aliIva, 2);
    summaryTotals[{NPTRIM(rate), rate == 0 ? rt::AllTrim(v.nat) : std::string()}] += rt::Round(v.imponibile, 2);
  }
  for (const VatSummary& v : inv_.vat) {
    const double rate = rt::Round(v.aliIva, 2);
    const std::string rateText = NPTRIM(rate);
    const std::string path = base + "[" + rateText + "]";
    pugi::xml_node n = goods.append_child("DatiRiepilogo");
    Leaf(n, "AliquotaIVA", rateText);
    std::string nature;
    if (rate == 0) {
      nature = rt::AllTrim(v.nat);
      Nature(n, path, nature, v.code);
    }
    const std::pair<std::string, std::string> key{rateText, nature};
    // The map gives false for a key not met before, so only the first summary of each rate and
    // nature is compared with the lines.
    const bool first = !summarised[key];
    summarised[key] = true;
    const double taxable = rt::Round(v.imponibile, 2);
    const double tax = rt::Round(v.iva, 2);
    // What the lines do not explain is this rate's rounding, so that
    // taxable = lines + rounding holds: the document discount's share of
    // the rate and the cents of rounding the stored amounts may carry, at
    // most one per line. Anything more is a figure the lines do not hold.
    double rounding = 0;
    if (first) {
      // A rate without lines gets a zero entry here. That doesn't disturb the last loop, as its
      // key is already marked as summarised.
      const double lines = rt::Round(lineTotals_[key], 2);
      const double summary = rt::Round(summaryTotals[key], 2);
      rounding = rt::Round(summary - lines, 2);
      // Two lines worth 300 with a 10% discount should give 270, within 2 cents. A summary of 270
      // passes and -30 is written as rounding; 269.97 is 3 cents off and is refused. A negative
      // discount counts as none.
      const double discounted = lines * (100 - std::max(inv_.header.sconto, 0.0)) / 100;
      const double bound = 0.01 * std::max(lineCounts_[key], 1);
      if (!Near(summary, discounted, bound)) {
        Fail(path + "/ImponibileImporto",
             "l'imponibile dell'aliquota " + Italian(rate) + (nature.empty() ? "" : " " + nature) + " (" +
                 Italian(summary) + ") non corrisponde alla somma delle sue righe (" + Italian(lines) +
                 (inv_.header.sconto > 0 ? " meno lo sconto del " + Italian(inv_.header.sconto) + "%" : "") + ")");
      }
    }
    if (rounding != 0) Leaf(n, "Arrotondamento", NPTRIM(rounding));
    Leaf(n, "ImponibileImporto", NPTRIM(taxable));
    Leaf(n, "Imposta", NPTRIM(tax));
    // Each summary is checked by itself, with one cent allowed: 300 at 22% must carry a tax
    // between 65.99 and 66.01.
    if (!Near(rt::Round(taxable * rate / 100, 2), tax, 0.01))
      Fail(path + "/Imposta", "non corrisponde a imponibile per aliquota");
    // The collection mark belongs to taxed rates and may be blank. A zero rate carries the
    // description of its VAT code instead, as the legal reference.
    if (rate > 0) {
      const std::string spay = rt::AllTrim(inv_.header.spay);
      if (!spay.empty()) Formed(n, path, "EsigibilitaIVA", spay, "[DIS]");
    } else if (const std::string ref = SchemaText(v.descriz, 100); !ref.empty()) {
      Leaf(n, "RiferimentoNormativo", ref);
    }
  }
  // The reverse check: a rate and nature found on the lines but in no summary would leave those
  // lines out of the tax figures.
  for (const auto& [key, total] : lineTotals_) {
    if (!summarised.count(key))
      Fail(base, "manca il riepilogo dell'aliquota " + key.first + (key.second.empty() ? "" : " " + key.second));
  }
}

void Writer::Payments(pugi::xml_node body) {
  // The schema wants at least one detail in a payment block, so without instalments the block
  // itself is left out.
  if (inv_.instalments.empty()) return;
  const std::string path = "FatturaElettronicaBody/DatiPagamento";
  pugi::xml_node pay = body.append_child("DatiPagamento");
  // The block states its terms once, and those of the first instalment stand for all.
  Formed(pay, path, "CondizioniPagamento", inv_.instalments.front().terms, "TP0[1-3]");
  // The header's payment method decides whether an IBAN is written, not the method of the single
  // instalment.
  const bool transfer = rt::AllTrim(inv_.header.mpagpa) == "MP05";
  for (std::size_t i = 0; i < inv_.instalments.size(); ++i) {
    const tables::Instalment& e = inv_.instalments[i];
    const std::string p = path + "/DettaglioPagamento[" + std::to_string(i + 1) + "]";
    pugi::xml_node d = pay.append_child("DettaglioPagamento");
    Formed(d, p, "ModalitaPagamento", e.method, "MP(0[1-9]|1[0-9]|2[0-3])");
    // With `fm` set the days count from the end of the document's month: 10 February 2024 becomes
    // 29 February 2024.
    const rt::Date reference = e.fm ? inv_.header.dataDoc.EndOfMonth() : inv_.header.dataDoc;
    if (!reference.IsEmpty()) Leaf(d, "DataRiferimentoTerminiPagamento", rt::DISO(reference));
    // Outside 0 to 999, the range of the schema, the day count is left out; the due date still
    // tells when to pay.
    if (e.days >= 0 && e.days <= 999) Leaf(d, "GiorniTerminiPagamento", std::to_string(e.days));
    if (!e.due.IsEmpty()) Leaf(d, "DataScadenzaPagamento", rt::DISO(e.due));
    Leaf(d, "ImportoPagamento", NPTRIM(e.amount));
    // The blanks of an IBAN stored in groups are removed before it is checked and written.
    const std::string iban = rt::Upper(rt::AllTrim(rt::StrTran(e.bank, " ", "")));
    if (transfer && !iban.empty()) {
      // An IBAN stored before the bank forms checked it may be wrong: the
      // payment details go without it rather than the invoice not at all.
      if (tables::CHECKIBAN(iban))
        Leaf(d, "IBAN", iban);
      else
        notes_.push_back(DocumentName(inv_) + ": l'IBAN \"" + iban +
                         "\" non è valido e non è stato scritto nella fattura elettronica (" + p + "/IBAN)");
    }
  }
}

}  // namespace

// Two decimals are kept even for whole numbers: 10 gives "10.00". The same text forms the rate
// part of the keys in Lines and Summaries, so a change of format touches those as well.
std::string NPTRIM(double value) { return rt::FormatFixed(value, 2); }

std::string BuyerCountry(std::string_view pivan, std::string_view cf) {
  // A stored country wins over the fiscal code. If neither gives one the result is empty, and
  // BuyerBlock refuses it.
  const std::string country = rt::Upper(rt::AllTrim(pivan));
  // A private customer stored without country: an Italian fiscal code says it.
  if (country.empty() && ItalianFiscalCode(rt::Upper(rt::AllTrim(cf)))) return "IT";
  return country;
}

std::pair<std::string, std::string> SUBPIVA(std::string_view vatId) {
  // "IT01234567890" gives "IT" and "01234567890". The prefix isn't checked here: an id stored
  // without its country yields two digits, which the IdPaese form then refuses.
  const std::string id = rt::AllTrim(vatId);
  return {rt::Left(id, 2), rt::SubStr(id, 3)};
}

std::string FILEPA(std::string_view progressive, const Seller& seller) {
  // Country IT, fiscal code 01234567890 and progressive 12 give "IT01234567890_00012.xml".
  return rt::Left(rt::AllTrim(seller.vatId), 2) + rt::AllTrim(seller.cfu) + "_" +
         rt::PadL(rt::AllTrim(progressive), 5, "0") + ".xml";
}

// Each call has its own Writer, so no totals or notes pass from one invoice to the next.
XmlResult BuildInvoiceXml(const Invoice& invoice) { return Writer(invoice).Run(); }

}  // namespace einvoice
