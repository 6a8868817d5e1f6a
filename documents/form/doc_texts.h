// Texts of the document form that other windows share: the kind text of a
// kind letter (CAU2DES), an e-invoice document type's position, and a
// document number as the form and the journal show it (DOCANNO).
#ifndef ZUBO_DOCUMENTS_FORM_DOC_TEXTS_H_
#define ZUBO_DOCUMENTS_FORM_DOC_TEXTS_H_

#include <string>
#include <string_view>

#include "documents/store/movidoc.h"

namespace documents::form {

// "L' Ordine ", "Il Documento di Trasporto ", "La Fattura ", "La Nota di
// credito " (in the run's language) for "O", "D", "F", "N"; "" otherwise.
std::string CAU2DES(std::string_view kind);
// The kind text without its article, from its fourth character.
std::string KindName(std::string_view kind);

// The position (1-based) among the e-invoice document types of the type
// whose text begins with `code`; 0 none.
int CodifatelIndex(std::string_view code);

// NUMDOC trimmed, followed by "/" and the working year for a sales invoice
// or credit note.
std::string DOCANNO(const MOVIDOC& header);

// An invoice left without its due dates (the agenda held elsewhere).
inline constexpr const char* kLeftWithoutDueDates =
    "La fattura resta senza scadenze: l'agenda e le Ri.Ba. non la conoscono finché non si preme F8 "
    "(\"Crea scadenze\") sulla fattura aperta.";

// What makes an invoice's due dates while they are not made at its save:
// said by the start-up checks and by the invoices saved before the agenda
// holds any due date.
inline constexpr const char* kDueDatesByKey =
    "Le scadenze delle fatture non sono create al salvataggio: si creano col tasto F8 (\"Crea scadenze\") "
    "del documento, oppure attivando \"Scadenze automatiche\" in Servizi > Preferenze > Varie.";

// A public administration's invoice without the office the exchange system
// delivers it to, and where a customer's office code is kept.
inline constexpr const char* kOfficeCodeMissing =
    "E' necessario inserire il 'Codice Ufficio' (IPA o Indice delle Pubbliche Amministrazioni) !";
inline constexpr const char* kOfficeCodeWhere =
    "Lo si scrive nelle condizioni del cliente: Anagrafica, scheda del cliente, \"Informazioni Commerciali\", "
    "campo \"Cod. Ufficio\".";

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_DOC_TEXTS_H_
