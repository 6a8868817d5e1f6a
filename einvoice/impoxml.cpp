/*
 * Turns the bytes of an electronic invoice, plain XML or a signed envelope, into a
 * ReceivedInvoice. IMPOXML loads the file and passes its bytes to ReadInvoiceBytes, which unwraps
 * them, settles the encoding, parses them with pugixml and refuses overlong texts before a Reader
 * walks the tree. The Reader fills one shared result: header first, then the chosen bodies, then
 * the lines and notes derived from them, and last the checks, which need everything before them in
 * place. A refusal goes into the result's error text, while doubts about the content become
 * remarks, gaps or a missing path beside the data that was read.
 */
#include "einvoice/impoxml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/globals.h"
#include "base/msgbox.h"
#include "einvoice/xml_text.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace einvoice {
namespace {

// Drops the namespace prefix, so "p:FatturaElettronica" and "FatturaElettronica" compare equal
// whatever prefix the sender chose. The view points into the document's own storage and must not
// outlive it.
std::string_view LocalName(pugi::xml_node n) {
  std::string_view name = n.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first direct child with that local name, or a null node. A null parent has no
// children in pugixml, so calls can be nested and a missing step simply carries through to a null
// result.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c) == name) return c;
  }
  return {};
}

// Visits direct children only, in file order. The next sibling is taken after f returns, so f must
// leave the node in the tree.
template <typename F>
void EachChild(pugi::xml_node parent, std::string_view name, F f) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c) == name) f(c);
  }
}

// The longest text the schema allows an element; 0 for no limit (the
// attachment's data). The elements not listed are at most 1,000 characters
// long, the schema's longest text type.
std::size_t MaxTextLength(std::string_view element) {
  // The key is the element name alone, so an element has the same limit wherever it stands:
  // "Numero" is held to 20 characters under any parent.
  static const std::map<std::string_view, std::size_t> kLimits = {
      {"Attachment", 0},          {"Denominazione", 80},       {"Nome", 60},
      {"Cognome", 60},            {"Titolo", 10},              {"Indirizzo", 60},
      {"NumeroCivico", 8},        {"CAP", 5},                  {"Comune", 60},
      {"Provincia", 2},           {"Nazione", 2},              {"IdPaese", 2},
      {"IdCodice", 28},           {"CodiceFiscale", 16},       {"TipoDocumento", 4},
      {"Divisa", 3},              {"Data", 10},                {"Numero", 20},
      {"NumeroLinea", 4},         {"CodiceTipo", 35},          {"CodiceValore", 35},
      {"Descrizione", 1000},      {"UnitaMisura", 10},         {"Natura", 4},
      {"Causale", 200},           {"RiferimentoTesto", 60},    {"RiferimentoNormativo", 100},
      {"TipoDato", 10},           {"NumeroDDT", 20},           {"IdDocumento", 20},
      {"ProgressivoInvio", 10},   {"CodiceDestinatario", 7},   {"Telefono", 12},
      {"Email", 256},             {"PECDestinatario", 256},    {"NomeAttachment", 60},
      {"DescrizioneAttachment", 100}, {"RiferimentoAmministrazione", 20},
  };
  const auto it = kLimits.find(element);
  return it != kLimits.end() ? it->second : 1000;
}

// The first element whose text is longer than the schema allows, with its
// path; "" when none. Bytes are counted loosely (a character is at most
// four), then the characters of the few long ones exactly.
std::string OverlongElement(pugi::xml_node root) {
  // An explicit stack replaces recursion, so nesting depth does not use up the call stack. Each
  // entry carries its path for the message.
  std::vector<std::pair<pugi::xml_node, std::string>> stack{{root, std::string(LocalName(root))}};
  while (!stack.empty()) {
    auto [node, path] = std::move(stack.back());
    stack.pop_back();
    const std::size_t max = MaxTextLength(LocalName(node));
    std::size_t bytes = 0;
    // Children are pushed from last to first, so they are popped in file order and the element
    // reported is the first one in the file.
    for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
      if (c.type() == pugi::node_element) stack.emplace_back(c, path + "/" + std::string(LocalName(c)));
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) bytes += std::strlen(c.value());
    }
    // A character takes at least one byte, so a byte count within the limit settles the matter. A
    // 60-character name with three two-byte accented letters has 63 bytes: it fails this test, but
    // passes the exact count below.
    if (max == 0 || bytes <= max) continue;
    std::string text;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    // Trimmed before counting, so padding around a value does not get the file refused.
    const std::size_t chars = rt::Len(rt::AllTrim(text));
    if (chars > max)
      return path + " (" + std::to_string(chars) + " caratteri, al massimo " + std::to_string(max) + ")";
  }
  return {};
}

// The text of an element: its character data and CDATA sections joined.
std::string Value(pugi::xml_node n) {
  // Text broken up by a comment or a CDATA section is held in several child nodes, so taking only
  // the first would cut the value short.
  std::string raw;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) raw += c.value();
  }
  return ReceivedText(raw);
}

// Follows the path through the first match at each step. A missing element and an empty one both
// give no text; a caller that must tell them apart has to test Child itself.
std::string ValueAt(pugi::xml_node n, std::initializer_list<std::string_view> path) {
  for (std::string_view step : path) {
    n = Child(n, step);
    if (!n) return "";
  }
  return Value(n);
}

// A code outside the table is returned as it is, so the description still shows what the file
// said.
std::string FundText(const std::string& code) {
  static const std::map<std::string, std::string> kFunds = {
      {"TC01", "Cassa previdenza avvocati e procuratori legali"},
      {"TC02", "Cassa previdenza dottori commercialisti"},
      {"TC03", "Cassa previdenza geometri"},
      {"TC04", "Cassa previdenza ingegneri e architetti"},
      {"TC05", "Cassa previdenza del notariato"},
      {"TC06", "Cassa previdenza ragionieri e periti commerciali"},
      {"TC07", "Ente previdenza agenti e rappresentanti commercio (ENASARCO)"},
      {"TC08", "Ente previdenza consulenti del lavoro (ENPACL)"},
      {"TC09", "Ente previdenza medici (ENPAM)"},
      {"TC10", "Ente previdenza farmacisti (ENPAF)"},
      {"TC11", "Ente previdenza veterinari (ENPAV)"},
      {"TC12", "Ente previdenza impiegati dell'agricoltura (ENPAIA)"},
      {"TC13", "Fondo previdenza impiegati imprese spedizione e ag. marittime"},
      {"TC14", "Istituto previdenza giornalisti italiani (INPGI)"},
      {"TC15", "Opera previdenza assistenza orfani sanitari (ONAOSI)"},
      {"TC16", "Cassa assistenza integrativa giornalisti (CASAGIT)"},
      {"TC17", "Ente previdenza periti industriali (EPPI)"},
      {"TC18", "Ente previdenza pluricategoriale (EPAP)"},
      {"TC19", "Ente previdenza biologi (ENPAB)"},
      {"TC20", "Ente previdenza professione infermieristica (ENPAPI)"},
      {"TC21", "Ente previdenza psicologi (ENPAP)"},
      {"TC22", "INPS"},
  };
  const auto it = kFunds.find(code);
  return it != kFunds.end() ? it->second : code;
}

std::string WithholdingText(const std::string& code) {
  static const std::map<std::string, std::string> kTypes = {
      {"RT01", "Ritenuta acconto persone fisiche"}, {"RT02", "Ritenuta acconto persone giuridiche"},
      {"RT03", "Contributo INPS"},                  {"RT04", "Contributo ENASARCO"},
      {"RT05", "Contributo ENPAM"},                 {"RT06", "Altro contributo previdenziale"},
  };
  const auto it = kTypes.find(code);
  return it != kTypes.end() ? it->second : code;
}

// Reads one invoice document into one result. The withholding and fund fields carry data from Body
// to the end of Read, so a Reader serves for a single Read.
class Reader {
 public:
  // The name and unit are copied, but the result is held by reference and must outlive the Reader.
  Reader(std::string_view name, std::string_view defaultUnit, int body, ReceivedInvoice* out)
      : name_(name), unit_(defaultUnit), body_(body), out_(*out) {}

  void Read(pugi::xml_node root);

 private:
  // A missing or blank element counts as 0 without a word. Text that is not a number also gives 0,
  // but leaves the same message in both remarks and unreadable, with "where" telling the user
  // which row or section it came from.
  double Number(pugi::xml_node n, std::string_view element, const std::string& where) {
    const pugi::xml_node c = Child(n, element);
    if (!c) return 0;
    const std::string text = Value(c);
    if (rt::AllTrim(text).empty()) return 0;
    if (std::optional<double> v = ParseDecimal(text)) return *v;
    out_.remarks.push_back(where + ": " + std::string(element) + " non numerico (\"" + text + "\")");
    out_.unreadable.push_back(out_.remarks.back());
    return 0;
  }
  void Seller(pugi::xml_node seller);
  void Buyer(pugi::xml_node buyer);
  void Body(pugi::xml_node body);
  ReceivedLine Line(pugi::xml_node n);
  void CheckTotals();
  void CheckMandatory(pugi::xml_node header, pugi::xml_node body);

  std::string name_;
  std::string unit_;
  int body_;  // the body read alone (1 the first); 0 every body
  ReceivedInvoice& out_;
  // Document data of the last body.
  std::string ritTipo_, ritImporto_, ritAliquota_;
  std::string cassaTipo_, cassaAl_, cassaImporto_, cassaImponibile_, cassaAliquota_, cassaNatura_;
};

// Without a header nothing is read and found is not set, which IMPOXML reports as a file that
// holds no invoice.
void Reader::Read(pugi::xml_node root) {
  const pugi::xml_node header = Child(root, "FatturaElettronicaHeader");
  if (!header) return;
  out_.found = true;
  if (const pugi::xml_node t = Child(header, "DatiTrasmissione")) {
    ReceivedTransmission tr;
    tr.idPaese = ValueAt(t, {"IdTrasmittente", "IdPaese"});
    tr.idCodice = ValueAt(t, {"IdTrasmittente", "IdCodice"});
    tr.progressivoInvio = ValueAt(t, {"ProgressivoInvio"});
    tr.formatoTrasmissione = ValueAt(t, {"FormatoTrasmissione"});
    tr.codiceDestinatario = ValueAt(t, {"CodiceDestinatario"});
    tr.telefono = ValueAt(t, {"ContattiTrasmittente", "Telefono"});
    tr.email = ValueAt(t, {"ContattiTrasmittente", "Email"});
    tr.pecDestinatario = ValueAt(t, {"PECDestinatario"});
    out_.transmission = tr;
  }
  Seller(Child(header, "CedentePrestatore"));
  Buyer(Child(header, "CessionarioCommittente"));
  pugi::xml_node chosen;
  EachChild(root, "FatturaElettronicaBody", [&](pugi::xml_node body) {
    // Counted and listed before the filter below, so the caller learns of every invoice in the
    // file even when it asked for just one.
    ++out_.bodies;
    const pugi::xml_node doc = Child(Child(body, "DatiGenerali"), "DatiGeneraliDocumento");
    out_.invoices.push_back({ValueAt(doc, {"Numero"}), ValueAt(doc, {"Data"})});
    // The count has already been raised, so body_ compares from 1. Asking for body 3 of 2 reads
    // none and leaves chosen null, which CheckMandatory then treats as a missing body.
    if (body_ != 0 && out_.bodies != body_) return;
    // Only the first body read goes through the mandatory checks, even when several are read.
    if (!chosen) chosen = body;
    Body(body);
  });

  ReceivedSummary& s = out_.summary;
  // A seller who is a natural person has a surname and first name instead of a company name. The
  // two are joined only when at least one is filled, so the field never becomes a lone space.
  if (rt::AllTrim(s.denominazione).empty() && (!rt::AllTrim(s.cognome).empty() || !rt::AllTrim(s.nome).empty()))
    s.denominazione = rt::AllTrim(s.cognome) + " " + rt::AllTrim(s.nome);
  // The pension fund contribution stands outside the line details but is taxed like a line, so it
  // is added as one: 4% on 1000.00 becomes a quantity of 1 at 40.00. This must come before
  // CheckTotals, or the summary for its rate would seem 40.00 too high.
  if (!rt::AllTrim(cassaTipo_).empty()) {
    ReceivedLine fund;
    fund.descrizione = FundText(rt::AllTrim(cassaTipo_)) + " " + cassaAl_ + " %" + "\r" + "Imponibile \xE2\x82\xAC " +
                       cassaImponibile_;
    fund.quantita = 1;
    fund.unitaMisura = "n\xC2\xB0";
    fund.prezzoUnitario = ParseDecimal(cassaImporto_).value_or(0);
    fund.prezzoTotale = fund.prezzoUnitario;
    fund.aliquotaIVA = ParseDecimal(cassaAliquota_).value_or(0);
    // An exempt contribution carries its nature, which chooses its VAT code
    // and puts it with the lines of that nature.
    fund.natura = rt::AllTrim(cassaNatura_);
    out_.lines.push_back(fund);
  }
  // The withholding becomes a note, not a line, so it does not enter the sums that CheckTotals
  // compares.
  if (!rt::AllTrim(ritTipo_).empty()) {
    out_.notes.push_back(WithholdingText(rt::AllTrim(ritTipo_)) + " " + ritAliquota_ + " %" + " uguale a \xE2\x82\xAC " +
                         ritImporto_);
  }
  CheckTotals();
  CheckMandatory(header, chosen);
}

// What an invoice cannot do without, in the order of the file.
void Reader::CheckMandatory(pugi::xml_node header, pugi::xml_node body) {
  const pugi::xml_node doc = Child(Child(body, "DatiGenerali"), "DatiGeneraliDocumento");
  const pugi::xml_node goods = Child(body, "DatiBeniServizi");
  const pugi::xml_node transmission = Child(header, "DatiTrasmissione");
  const pugi::xml_node sender = Child(transmission, "IdTrasmittente");
  // An element that is there but blank counts as absent.
  auto has = [](pugi::xml_node parent, std::string_view name) {
    return !rt::AllTrim(Value(Child(parent, name))).empty();
  };
  // The whole table is worked out before the loop. This works with missing parents because Child
  // and Value accept null nodes and give null or empty results.
  const struct {
    bool present;
    const char* path;
  } checks[] = {
      {bool(transmission), "FatturaElettronicaHeader/DatiTrasmissione"},
      {bool(sender), "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente"},
      {has(sender, "IdPaese"), "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdPaese"},
      {has(sender, "IdCodice"), "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdCodice"},
      {has(transmission, "ProgressivoInvio"), "FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio"},
      {has(transmission, "FormatoTrasmissione"), "FatturaElettronicaHeader/DatiTrasmissione/FormatoTrasmissione"},
      {has(transmission, "CodiceDestinatario"),
       "FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"},
      {bool(Child(header, "CedentePrestatore")), "FatturaElettronicaHeader/CedentePrestatore"},
      {bool(Child(Child(Child(header, "CedentePrestatore"), "DatiAnagrafici"), "IdFiscaleIVA")),
       "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA"},
      {bool(Child(header, "CessionarioCommittente")), "FatturaElettronicaHeader/CessionarioCommittente"},
      {bool(body), "FatturaElettronicaBody"},
      {bool(doc), "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento"},
      {has(doc, "TipoDocumento"), "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/TipoDocumento"},
      {has(doc, "Divisa"), "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Divisa"},
      {has(doc, "Data") && !rt::ISOD(Value(Child(doc, "Data"))).IsEmpty(),
       "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data"},
      {has(doc, "Numero"), "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero"},
      {bool(goods), "FatturaElettronicaBody/DatiBeniServizi"},
      {bool(Child(goods, "DettaglioLinee")), "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee"},
      {bool(Child(goods, "DatiRiepilogo")), "FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo"},
  };
  for (const auto& c : checks) {
    if (!c.present) {
      out_.missing = c.path;
      return;
    }
  }
}

// Fills the seller's part of the summary; Body later fills the document's part of the same object.
// The name is left as read here, and Read completes it from surname and first name.
void Reader::Seller(pugi::xml_node seller) {
  if (!seller) return;
  ReceivedSummary& s = out_.summary;
  const pugi::xml_node reg = Child(seller, "DatiAnagrafici");
  s.idPaese = ValueAt(reg, {"IdFiscaleIVA", "IdPaese"});
  s.idCodice = ValueAt(reg, {"IdFiscaleIVA", "IdCodice"});
  s.codiceFiscale = ValueAt(reg, {"CodiceFiscale"});
  s.denominazione = ValueAt(reg, {"Anagrafica", "Denominazione"});
  s.cognome = ValueAt(reg, {"Anagrafica", "Cognome"});
  s.nome = ValueAt(reg, {"Anagrafica", "Nome"});
  // Only the registered office reaches the summary, never a permanent establishment's address.
  const pugi::xml_node seat = Child(seller, "Sede");
  s.indirizzo = ValueAt(seat, {"Indirizzo"});
  s.numeroCivico = ValueAt(seat, {"NumeroCivico"});
  s.cap = ValueAt(seat, {"CAP"});
  s.comune = ValueAt(seat, {"Comune"});
  s.provincia = ValueAt(seat, {"Provincia"});
  s.nazione = ValueAt(seat, {"Nazione"});
}

void Reader::Buyer(pugi::xml_node buyer) {
  if (!buyer) return;
  ReceivedBuyer& b = out_.buyer;
  const pugi::xml_node reg = Child(buyer, "DatiAnagrafici");
  b.idPaese = ValueAt(reg, {"IdFiscaleIVA", "IdPaese"});
  b.idCodice = ValueAt(reg, {"IdFiscaleIVA", "IdCodice"});
  b.codiceFiscale = ValueAt(reg, {"CodiceFiscale"});
  b.denominazione = ValueAt(reg, {"Anagrafica", "Denominazione"});
  // The buyer's surname and first name stand in for a blank company name at once, since the buyer
  // has no separate fields for them here.
  if (rt::AllTrim(b.denominazione).empty())
    b.denominazione = rt::AllTrim(ValueAt(reg, {"Anagrafica", "Cognome"})) + " " +
                      rt::AllTrim(ValueAt(reg, {"Anagrafica", "Nome"}));
  const pugi::xml_node seat = Child(buyer, "Sede");
  b.indirizzo = ValueAt(seat, {"Indirizzo"});
  b.cap = ValueAt(seat, {"CAP"});
  b.comune = ValueAt(seat, {"Comune"});
  b.provincia = ValueAt(seat, {"Provincia"});
  b.nazione = ValueAt(seat, {"Nazione"});
}

// With several bodies, lines, VAT summaries and delivery notes add up, while the document data is
// overwritten by each body that has it, so the last one stands.
void Reader::Body(pugi::xml_node body) {
  const pugi::xml_node general = Child(body, "DatiGenerali");
  if (const pugi::xml_node doc = Child(general, "DatiGeneraliDocumento")) {
    ReceivedSummary& s = out_.summary;
    s.tipoDocumento = ValueAt(doc, {"TipoDocumento"});
    s.divisa = ValueAt(doc, {"Divisa"});
    s.data = ValueAt(doc, {"Data"});
    s.numero = ValueAt(doc, {"Numero"});
    s.importoTotaleDocumento = ValueAt(doc, {"ImportoTotaleDocumento"});
    // Cleared first, so a body without a stamp does not keep the one from the body before.
    out_.stamp.reset();
    if (const pugi::xml_node stamp = Child(doc, "DatiBollo"))
      out_.stamp = ReceivedStamp{ValueAt(stamp, {"BolloVirtuale"}), ValueAt(stamp, {"ImportoBollo"})};
    // Only the first withholding block is taken, and likewise the first fund block below. When a
    // block is absent its fields are set to empty text, which also wipes the values of an earlier
    // body.
    const pugi::xml_node rit = Child(doc, "DatiRitenuta");
    ritTipo_ = ValueAt(rit, {"TipoRitenuta"});
    ritImporto_ = ValueAt(rit, {"ImportoRitenuta"});
    ritAliquota_ = ValueAt(rit, {"AliquotaRitenuta"});
    const pugi::xml_node fund = Child(doc, "DatiCassaPrevidenziale");
    cassaTipo_ = ValueAt(fund, {"TipoCassa"});
    cassaAl_ = ValueAt(fund, {"AlCassa"});
    cassaImporto_ = ValueAt(fund, {"ImportoContributoCassa"});
    cassaImponibile_ = ValueAt(fund, {"ImponibileCassa"});
    cassaAliquota_ = ValueAt(fund, {"AliquotaIVA"});
    cassaNatura_ = ValueAt(fund, {"Natura"});
  }
  EachChild(general, "DatiDDT", [&](pugi::xml_node d) {
    ReceivedDdt ddt;
    // The element may repeat, one for each invoice line the delivery note refers to; the list
    // stays empty when there is none.
    EachChild(d, "RiferimentoNumeroLinea", [&](pugi::xml_node r) { ddt.riferimentoNumeroLinea.push_back(Value(r)); });
    ddt.numeroDDT = ValueAt(d, {"NumeroDDT"});
    ddt.dataDDT = ValueAt(d, {"DataDDT"});
    out_.ddt.push_back(std::move(ddt));
  });
  const pugi::xml_node goods = Child(body, "DatiBeniServizi");
  EachChild(goods, "DettaglioLinee", [&](pugi::xml_node n) { out_.lines.push_back(Line(n)); });
  EachChild(goods, "DatiRiepilogo", [&](pugi::xml_node n) {
    const std::string where = "Riepilogo IVA";
    ReceivedVat v;
    v.aliquotaIVA = Number(n, "AliquotaIVA", where);
    v.natura = ValueAt(n, {"Natura"});
    v.arrotondamento = Number(n, "Arrotondamento", where);
    v.imponibileImporto = Number(n, "ImponibileImporto", where);
    v.imposta = Number(n, "Imposta", where);
    v.esigibilitaIVA = ValueAt(n, {"EsigibilitaIVA"});
    v.riferimentoNormativo = ValueAt(n, {"RiferimentoNormativo"});
    out_.vat.push_back(std::move(v));
  });
}

// Reads one detail line, then fills in what the file leaves out: the discount sign, the
// percentage, the quantity and the unit.
ReceivedLine Reader::Line(pugi::xml_node n) {
  ReceivedLine l;
  l.numeroLinea = ValueAt(n, {"NumeroLinea"});
  const std::string where = "Riga " + rt::AllTrim(l.numeroLinea);
  l.codiceTipo = ValueAt(n, {"CodiceArticolo", "CodiceTipo"});
  l.codiceValore = ValueAt(n, {"CodiceArticolo", "CodiceValore"});
  l.descrizione = ValueAt(n, {"Descrizione"});
  l.quantita = Number(n, "Quantita", where);
  l.unitaMisura = ValueAt(n, {"UnitaMisura"});
  l.dataInizioPeriodo = ValueAt(n, {"DataInizioPeriodo"});
  l.dataFinePeriodo = ValueAt(n, {"DataFinePeriodo"});
  l.prezzoUnitario = Number(n, "PrezzoUnitario", where);
  // Repeated discounts gather their percentages into one text, such as "10.00+5.00", while the
  // type and amount are those of the last block that applies.
  EachChild(n, "ScontoMaggiorazione", [&](pugi::xml_node d) {
    l.tipo = ValueAt(d, {"Tipo"});
    const std::string pct = ValueAt(d, {"Percentuale"});
    if (!pct.empty()) l.percentuale += (l.percentuale.empty() ? "" : "+") + pct;
    // Tested first because Number gives 0 for a missing element, which would wipe the amount of an
    // earlier block.
    if (Child(d, "Importo")) l.importo = Number(d, "Importo", where);
  });
  l.prezzoTotale = Number(n, "PrezzoTotale", where);
  l.aliquotaIVA = Number(n, "AliquotaIVA", where);
  l.ritenuta = ValueAt(n, {"Ritenuta"});
  l.natura = ValueAt(n, {"Natura"});
  l.riferimentoAmministrazione = ValueAt(n, {"RiferimentoAmministrazione"});
  // Each block overwrites all four fields, blanks included, so the line keeps the last block as a
  // whole.
  EachChild(n, "AltriDatiGestionali", [&](pugi::xml_node a) {
    l.tipoDato = ValueAt(a, {"TipoDato"});
    l.riferimentoTesto = ValueAt(a, {"RiferimentoTesto"});
    l.riferimentoNumero = ValueAt(a, {"RiferimentoNumero"});
    l.riferimentoData = ValueAt(a, {"RiferimentoData"});
  });

  // Everything inside needs a unit price, since it divides by it or by a price derived from it. On
  // a line with a zero price the type keeps the code from the file instead of becoming a sign.
  if (l.prezzoUnitario != 0) {
    const std::string tipo = rt::AllTrim(l.tipo);
    l.tipo = tipo == "SC" ? "-" : tipo == "MG" ? "+" : "";
    // An amount without a percentage is turned into one on the unit price: 5.00 on 50.00 gives 10
    // percent. A percentage given in the file takes precedence.
    if (l.percentuale.empty() && l.importo != 0)
      l.percentuale = rt::FormatItalian(l.importo * 100 / l.prezzoUnitario, 2, false);
    // A quantity of 0 here means missing, blank, unreadable or written as 0; it is worked back
    // from the line total. For a price of 10.00, discounts of 10 and 5 percent and a total of
    // 17.10, the factor is 0.9 * 0.95 = 0.855, the net price 8.55 and the quantity 2.
    if (l.quantita == 0 && l.prezzoTotale != 0) {
      // The net factor of every percentage of the line, applied in turn.
      double factor = 1;
      std::size_t start = 0;
      while (start <= l.percentuale.size()) {
        // Without another plus sign find returns npos, and adding 1 to that would wrap to 0 and
        // start the loop again. Capping it at the size makes the next start pass the end, so the
        // last piece finishes the loop.
        const std::size_t plus = std::min(l.percentuale.find('+', start), l.percentuale.size());
        // The percentage may come from the file with a point or from FormatItalian above with a
        // comma, so it is brought to the point before conversion.
        const std::string pct = rt::StrTran(l.percentuale.substr(start, plus - start), ",", ".");
        factor *= (100 - rt::Val(pct)) / 100;
        start = plus + 1;
      }
      // For a surcharge the factor is mirrored around 1: 10 percent gives 0.9, and 2 - 0.9 = 1.1.
      const double netPrice = l.prezzoUnitario * (l.tipo == "+" ? 2 - factor : factor);
      // A full discount makes the net price 0; the quantity then stays 0 instead of dividing by
      // zero.
      if (netPrice != 0) l.quantita = rt::Round(l.prezzoTotale / netPrice, 2);
    }
  }
  if (rt::AllTrim(l.unitaMisura).empty()) l.unitaMisura = unit_;
  return l;
}

// Compares the taxable amount of each VAT summary with the sum of its lines. It starts from the
// summaries, so a rate that has lines but no summary is not reported, while a summary without
// lines is compared with 0.
void Reader::CheckTotals() {
  using Key = std::pair<double, std::string>;
  std::map<Key, double> byRate;
  // The rate is rounded because it is part of a map key, where doubles must match exactly. The
  // nature keeps lines with the same zero rate but different exemption reasons apart.
  for (const ReceivedLine& l : out_.lines) byRate[{rt::Round(l.aliquotaIVA, 2), rt::AllTrim(l.natura)}] += l.prezzoTotale;
  // Summaries that share a rate and nature (several VAT codes of one
  // nature) stand together against the lines of that rate.
  std::vector<Key> keys;
  std::map<Key, double> taxable, rounding;
  for (const ReceivedVat& v : out_.vat) {
    const Key key{rt::Round(v.aliquotaIVA, 2), rt::AllTrim(v.natura)};
    // This must come before the additions, since indexing the map creates the entry. The separate
    // list keeps the messages in the order of the file, which the sorted maps would lose.
    if (!taxable.count(key)) keys.push_back(key);
    taxable[key] += v.imponibileImporto;
    rounding[key] += v.arrotondamento;
  }
  for (const Key& key : keys) {
    const double lines = rt::Round(byRate[key], 2);
    const double summary = rt::Round(taxable[key], 2);
    // A gap ignores the declared rounding, a remark allows for it. Lines of 100.00 against a
    // summary of 100.05 with a rounding of 0.05 give a gap but no remark; a summary of 101.00 with
    // the same rounding gives both. The differences are rounded again so that binary residue does
    // not count as one.
    if (rt::Round(summary - lines, 2) != 0)
      out_.gaps.push_back({key.first, key.second, lines, rt::Round(rounding[key], 2), summary});
    const double diff = rt::Round(summary - rounding[key] - lines, 2);
    if (diff != 0) {
      out_.remarks.push_back("Aliquota " + rt::FormatItalian(key.first, 2, false) +
                             ": l'imponibile del riepilogo (" + rt::FormatItalian(summary, 2, true) +
                             ") differisce dalla somma delle righe (" + rt::FormatItalian(lines, 2, true) +
                             (rounding[key] != 0 ? " con arrotondamento " + rt::FormatItalian(rounding[key], 2, true)
                                                 : std::string()) +
                             "); vale il riepilogo.");
    }
  }
}

// Looks for "<" as the first character after an optional UTF-8 byte order mark and blanks. Empty
// input gives false and so goes on to the signed-file attempt.
bool LooksLikeXml(std::string_view bytes) {
  std::size_t i = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) i = 3;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return i < bytes.size() && bytes[i] == '<';
}

// A DOCTYPE may declare entities; a FatturaPA never has one.
bool HasDoctype(std::string_view xml) {
  // Searches the whole text, not just the prologue, so the same words inside a comment or CDATA
  // section also get the file refused.
  const std::size_t root = xml.find("<!DOCTYPE");
  return root != std::string_view::npos;
}

}  // namespace

// On failure the result carries an error and no invoice data. A well-formed document with another
// root comes back with an empty error, so callers must look at found as well.
ReceivedInvoice ReadInvoiceBytes(std::string_view bytes, std::string_view name, std::string_view defaultUnit,
                                 int body) {
  ReceivedInvoice out;
  std::string xml;
  if (LooksLikeXml(bytes)) {
    xml.assign(bytes);
  } else if (std::optional<std::string> content = P7mContent(bytes)) {
    xml = std::move(*content);
  } else {
    out.error = "Il file " + std::string(name) + " non è un file XML né un file firmato leggibile !";
    return out;
  }
  // A file declared UTF-8 (or undeclared) whose bytes are not UTF-8 was
  // written in Windows-1252.
  const std::size_t declEnd = xml.find("?>");
  const std::string decl = xml.starts_with("<?xml") && declEnd != std::string::npos ? xml.substr(0, declEnd) : "";
  // Any encoding other than UTF-8 named in the declaration leaves the bytes as they are for
  // pugixml to decode; converting them here would decode them twice.
  const bool declaresOther = decl.find("encoding") != std::string::npos &&
                             rt::Lower(decl).find("utf-8") == std::string::npos;
  // For example, a lone byte E0, an accented "a" in Windows-1252, followed by a space is not valid
  // UTF-8 and triggers the conversion. Afterwards a UTF-8 declaration matches the text.
  if (!declaresOther && !WellFormedUtf8(xml)) xml = rt::Cp1252ToUtf8(xml);
  if (HasDoctype(xml)) {
    out.error = "Il file " + std::string(name) + " contiene una dichiarazione DOCTYPE e non viene letto !";
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_auto);
  if (!parsed) {
    out.error = "Il file " + std::string(name) + " non è un documento XML valido (" + parsed.description() + ") !";
    return out;
  }
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "FatturaElettronica") return out;
  // Runs over the whole document before any field is copied, so one overlong text refuses the file
  // even if it stands in a body the caller did not ask for.
  if (const std::string overlong = OverlongElement(root); !overlong.empty()) {
    out.error = "Il file " + std::string(name) + " contiene un testo più lungo di quanto ammesso: " + overlong +
                " !";
    return out;
  }
  Reader(name, defaultUnit, body, &out).Read(root);
  return out;
}

std::string GapsText(const ReceivedInvoice& invoice) { return GapsText(invoice.gaps); }

// Writes one entry per gap, separated by a carriage return with none at the end; no gaps give an
// empty text. The rounding is mentioned only when it is not zero.
std::string GapsText(const std::vector<ReceivedGap>& gaps) {
  std::string text;
  for (const ReceivedGap& g : gaps) {
    if (!text.empty()) text += "\r";
    text += "Aliquota " + rt::FormatItalian(g.rate, 2, false) + (g.nature.empty() ? "" : " " + g.nature) +
            ": riepilogo " + rt::FormatItalian(g.summary, 2, true) + ", righe " +
            rt::FormatItalian(g.lines, 2, true);
    if (g.rounding != 0) text += " (arrotondamento " + rt::FormatItalian(g.rounding, 2, true) + ")";
  }
  return text;
}

// With quiet set no message box appears and the caller has to read the error text. An absent
// default unit is taken from the settings, while an empty one given by the caller is kept.
ReceivedInvoice IMPOXML(const std::string& path, bool quiet, std::optional<std::string> defaultUnit, int body) {
  const std::string unit = defaultUnit ? *defaultUnit : shell::Glob().settings.um;
  ReceivedInvoice out;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::string bytes;
  // The error code is tested first because a failed file_size returns the largest possible value,
  // and an unreadable file would be reported as too big.
  if (!ec && size > kMaxFileBytes) {
    out.error = "La memoria libera è insufficente per la importazione del file " + path + " !";
  } else {
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
      out.error = "Errore in lettura del file: " + path + " !";
    } else {
      bytes.resize(static_cast<std::size_t>(size));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Cut to what was really read, so a file that shrank after its size was taken does not leave
      // trailing zero bytes for the parser.
      bytes.resize(static_cast<std::size_t>(in.gcount()));
      out = ReadInvoiceBytes(bytes, path, unit, body);
    }
  }
  if (!quiet && !out.error.empty()) shell::ERROR(out.error);
  // Also reached after a read or parse error: the first error text is kept, but the user sees this
  // warning as well. From here on, a result without an invoice has a non-empty error.
  if (!out.found) {
    const std::string warning = "il file '" + path + "' non contiene una fattura elettronica !";
    if (out.error.empty()) out.error = warning;
    if (!quiet) shell::WARNING(warning);
  }
  return out;
}

}  // namespace einvoice
