// IMPOXML: a received FatturaPA invoice file read into the values that the
// import of a purchase document and the view of a received invoice use.
//
// The members keep the names (and, in comments, the positions) of the
// groups the callers address: `summary` is the seller and document summary,
// `stamp` the stamp duty, `ddt` the DDT references, `lines` the invoice
// lines (then the fund line), `transmission` the transmission data, `notes`
// the withholding note.
//
// Contract:
// - A real XML parser reads the file: values spanning several lines, CDATA,
//   every standard character reference and namespace prefixes are read as
//   XML means them; entities are never expanded from a DTD, and a file with
//   a DOCTYPE is refused. A file above kMaxFileBytes is refused unread.
// - Signed files (".p7m") are opened with OpenSSL's CMS: DER, PEM, or base64
//   of DER (once or twice encoded). The signature is not checked: the
//   content is what is read.
// - Values are UTF-8; a file whose bytes are not UTF-8 is read as
//   Windows-1252. The program's own old references "&#135;" and "&#x80;"
//   (written for "à" and "€") read back as those characters.
// - Numbers are read strictly ("12.50"); a value that is not a number
//   counts 0 and is named in `remarks`.
// - The per-rate totals of DatiRiepilogo are authoritative: a difference
//   against the sum of the lines (with or without Arrotondamento) is never
//   a refusal. Every rate whose summary differs from its lines is in `gaps`
//   (GapsText names both totals, for the import and the view to show); a
//   difference that its Arrotondamento does not explain is also named in
//   `remarks`.
// - A text element longer than the schema allows (the attachments aside) is
//   refused: nothing is read (`error` names the element). A file lacking an
//   element that an invoice cannot do without is read, and `missing` names
//   the first such element for the import to refuse it.
// - Messages: the errors and the warning of the reader go through the
//   message sink (ERROR/WARNING) unless `quiet`; `error` holds the reason
//   in any case. Nothing is written anywhere.
#ifndef ZUBO_EINVOICE_IMPOXML_H_
#define ZUBO_EINVOICE_IMPOXML_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace einvoice {

inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// Position 2: seller (CedentePrestatore, its Sede address) and document.
struct ReceivedSummary {
  std::string idPaese;        // slot 1
  std::string idCodice;       // slot 2: the seller's VAT number
  std::string codiceFiscale;  // slot 3
  std::string denominazione;  // slot 4: "Cognome Nome" when the file has none
  std::string cognome;        // slot 5
  std::string nome;           // slot 6
  std::string indirizzo;      // slot 7
  std::string numeroCivico;   // slot 8
  std::string cap;            // slot 9
  std::string comune;         // slot 10
  std::string provincia;      // slot 11
  std::string nazione;        // slot 12
  std::string tipoDocumento;  // slot 13
  std::string divisa;         // slot 14
  std::string data;           // slot 15, ISO text (rt::ISOD gives the date)
  std::string numero;         // slot 16
  std::string importoTotaleDocumento;  // slot 17, as written
};

// Position 3.
struct ReceivedStamp {
  std::string bolloVirtuale;
  std::string importoBollo;
};

// Position 4, one per DatiDDT.
struct ReceivedDdt {
  std::vector<std::string> riferimentoNumeroLinea;
  std::string numeroDDT;
  std::string dataDDT;
};

// Position 5, one per DettaglioLinee (slots 1-22), then the fund line.
struct ReceivedLine {
  std::string numeroLinea, codiceTipo, codiceValore, descrizione;
  double quantita = 0;
  std::string unitaMisura, dataInizioPeriodo, dataFinePeriodo;
  double prezzoUnitario = 0;
  std::string tipo;         // "-" discount, "+" surcharge, "" none
  std::string percentuale;  // every percentage of the line joined by "+"
  double importo = 0;       // discount amount
  double prezzoTotale = 0;
  double aliquotaIVA = 0;
  std::string ritenuta, natura, riferimentoAmministrazione;
  std::string tipoDato, riferimentoTesto, riferimentoNumero, riferimentoData;
};

// Position 6.
struct ReceivedTransmission {
  std::string idPaese, idCodice, progressivoInvio, formatoTrasmissione, codiceDestinatario;
  std::string telefono, email, pecDestinatario;
};

// One DatiRiepilogo (the authoritative totals by rate).
struct ReceivedVat {
  double aliquotaIVA = 0;
  std::string natura;
  double arrotondamento = 0;
  double imponibileImporto = 0;
  double imposta = 0;
  std::string esigibilitaIVA;
  std::string riferimentoNormativo;
};

// The buyer, read for the view of an invoice and for round trips.
struct ReceivedBuyer {
  std::string idPaese, idCodice, codiceFiscale, denominazione, indirizzo, cap, comune, provincia, nazione;
};

// A rate whose summary taxable amount is not the sum of its lines.
struct ReceivedGap {
  double rate = 0;
  std::string nature;
  double lines = 0;     // sum of the lines' PrezzoTotale
  double rounding = 0;  // the summaries' Arrotondamento
  double summary = 0;   // the summaries' ImponibileImporto: what counts
};

// An invoice of the file as its body names it.
struct ReceivedInvoiceRef {
  std::string numero;
  std::string data;  // YYYY-MM-DD as written
};

struct ReceivedInvoice {
  bool found = false;  // position 1: the file holds FatturaElettronicaHeader
  ReceivedSummary summary;
  std::optional<ReceivedStamp> stamp;
  std::vector<ReceivedDdt> ddt;
  std::vector<ReceivedLine> lines;
  std::optional<ReceivedTransmission> transmission;
  std::vector<std::string> notes;
  std::vector<ReceivedVat> vat;
  ReceivedBuyer buyer;
  std::vector<std::string> remarks;  // differences and unreadable numbers, for the user
  std::vector<std::string> unreadable;  // the unreadable numbers alone ("Riga 2: PrezzoUnitario ...")
  std::vector<ReceivedGap> gaps;     // rates whose summary is not the sum of their lines
  std::string missing;               // path of the first mandatory element the file lacks; "" when none
  std::string error;                 // why nothing was read ("" when read)
  int bodies = 0;                    // the invoices (FatturaElettronicaBody) the file holds
  std::vector<ReceivedInvoiceRef> invoices;  // each of them, in the file's order
};

// Reads a file (XML or signed .p7m). `defaultUnit` fills an empty
// UnitaMisura; nullopt takes [MagG] Um of the settings. `body` 0 reads every
// invoice of the file into one result; n reads the n-th (1 the first) alone,
// its mandatory elements checked in it.
ReceivedInvoice IMPOXML(const std::string& path, bool quiet = false,
                        std::optional<std::string> defaultUnit = std::nullopt, int body = 0);

// The same on bytes already read (no size or open messages).
ReceivedInvoice ReadInvoiceBytes(std::string_view bytes, std::string_view name, std::string_view defaultUnit,
                                 int body = 0);

// One line per gap: "Aliquota 22,00: riepilogo 10,50, righe 10,00" (and the
// Arrotondamento when the file has one); "" when there is none.
std::string GapsText(const ReceivedInvoice& invoice);
std::string GapsText(const std::vector<ReceivedGap>& gaps);

// The XML inside a signed file; nullopt when the bytes are no CMS message of
// ours (DER, PEM, or base64 of DER once or twice).
std::optional<std::string> P7mContent(std::string_view bytes);

}  // namespace einvoice

#endif  // ZUBO_EINVOICE_IMPOXML_H_
