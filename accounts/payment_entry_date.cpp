/*
 * Settles the day on which a journal entry may be registered, given how far the books are already
 * printed, and asks the clerk when that day has to move. For a new payment or document the causale
 * becomes a template key, the key finds the reasons on offer, and the latest closing date among
 * their registers is the limit. Records already stored come with that limit from the caller. In
 * both cases nullopt means that no entry date was agreed. Nothing is written to the tables here:
 * the caller acts on the date returned.
 */
#include "accounts/payment_entry_date.h"

#include <algorithm>
#include <vector>

#include "accounts/caucon.h"
#include "accounts/caucon_s.h"
#include "accounts/testpcon.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "platform/rt/text.h"
#include "settings/parac.h"
#include "tables/core/code_seek.h"

namespace accounts {

// Pads the causale to three characters so that the three positions can be read even when it is
// shorter. With master " 1", "BVF" gives " D 1" and its payment "PVF" gives "CA 1": a payment of
// kind F sits on the opposite side from its document. Kind N swaps the side again, so "PVN" gives
// "CD 1".
std::string DocumentKey(std::string_view causale, std::string_view sideMaster) {
  const std::string c = rt::PadR(causale, 3);
  const bool payment = c[0] == 'P';
  const bool sale = c[1] == 'V';
  const char kind3 = c[2];
  const std::string master(sideMaster);
  if (payment) {
    if (kind3 == 'F') return std::string("C") + (sale ? "A" : "D") + master;
    if (kind3 == 'N') return std::string("C") + (sale ? "D" : "A") + master;
    // Payments of the remaining kinds take the side of kind N, but their key ends there, without
    // the master.
    return std::string("C") + (sale ? "D" : "A");
  }
  if (kind3 == 'F') return std::string(" ") + (sale ? "D" : "A") + master;
  return std::string(" ") + (sale ? "A" : "D") + master;
}

std::string SideMaster(std::string_view causale) {
  const std::string c = rt::PadR(causale, 3);
  const shell::AccountSettings& accounts = shell::Glob().accounts;
  // Only trailing blanks go: a leading one, as in " 1", is part of the account code and must stay
  // in the key built from it.
  return rt::RTrim(c[1] == 'V' ? accounts.mastroC : accounts.mastroF);
}

// Limits the index to one key by setting the same value as top and bottom, then collects the
// reason of each line found. A reason with two matching lines is listed twice. The list is empty
// when the table or its order is not available, just as when no line matches.
std::vector<std::string> ReasonsOffered(std::string_view causale, const std::string& folder) {
  std::vector<std::string> reasons;
  CAUCON templates(folder, true, true);
  if (templates.IsOpen() && templates.SetOrder("TDACON")) {
    const std::string key = DocumentKey(causale, SideMaster(causale));
    templates.OrderScope(db::DbServer::kTop, db::Value(key));
    templates.OrderScope(db::DbServer::kBottom, db::Value(key));
    for (templates.GoTop(); !templates.Eof(); templates.Skip()) reasons.push_back(rt::RTrim(templates.CAUSALE()));
  }
  return reasons;
}

std::string MissingReasonWords(std::string_view causale, const std::vector<std::string>& documents) {
  if (documents.empty()) return {};
  const bool sale = rt::PadR(causale, 3)[1] == 'V';
  // Trimmed on both sides because here the master is only shown to the clerk, not used as a key.
  // When it is blank, the text says where to set it instead.
  const std::string master = rt::AllTrim(SideMaster(causale));
  const std::string text = "Nessuna causale contabile registra questi documenti:" + shell::DocumentLines(documents);
  return text + "\rIn '" + AccountsMenu(shell::Glob().settings.produzione) +
         " > Causali Contabili' una causale deve avere una riga sul mastro " + (sale ? "Clienti" : "Fornitori") +
         (master.empty() ? ", da indicare in 'Servizi > Preferenze', pagina Contabilità" : " (" + master + ")") +
         "; poi si registrano come detto.";
}

// Starts from the journal book's date and only ever raises it, so the result is never earlier than
// that. With the journal closed to 10/03/24 and the offered reasons' registers to 20/03/24 and
// 25/03/24, the result is 25/03/24. A reason with no record in CAUCON_S adds nothing.
rt::Date EntryPrintedTo(std::string_view causale, const std::string& folder) {
  const std::vector<std::string> reasons = ReasonsOffered(causale, folder);
  rt::Date latest = settings::EntriesClosedTo("", folder);
  CAUCON_S types(folder, true, true);
  if (!types.IsOpen()) return latest;
  for (const std::string& reason : reasons) {
    if (tables::SeekExact(types, "CAUSALE", reason)) {
      latest = std::max(latest, settings::EntriesClosedTo(rt::AllTrim(types.TIPO()), folder));
    }
  }
  return latest;
}

namespace {

// What the clerk is told of an entry that would fall on a printed day: the
// question offering the first day after the print, the refusal when that
// day leaves the year, and what follows a No (a payment's box needs no
// more words); a payment's words or a document's, kept together so that
// both say it alike.
struct PrintedDayWords {
  std::string question;
  std::string refusal;
  std::string declined;
};

// `entry` is the day that is refused and `after` the day offered in its place. The braces fill the
// struct by position, so the texts must stay in the order question, refusal, declined.
PrintedDayWords WordsOf(bool payment, int year, const rt::Date& printed, const rt::Date& entry,
                        const rt::Date& after) {
  const std::string books = "I registri contabili sono stati stampati fino al giorno " + rt::DTOC(printed);
  const std::string yearBooks = "I registri contabili del " + std::to_string(year) +
                                " sono stati stampati fino al giorno " + rt::DTOC(printed) + ":\r";
  if (payment) {
    // The payment record is its entry's header: it carries the registration
    // date, and the clerk is told so before choosing.
    return {books + ": il movimento contabile del pagamento non può essere registrato il " + rt::DTOC(entry) +
                ".\rSe confermi, il pagamento e il suo movimento contabile saranno registrati con data " +
                rt::DTOC(after) + ".\rVuoi registrare il pagamento con data di registrazione " + rt::DTOC(after) +
                " ?",
            yearBooks + "non è possibile inserirvi il movimento contabile del pagamento.\r" +
                "Il pagamento non è stato registrato.",
            {}};
  }
  return {books + ": il movimento contabile del documento non può essere registrato il " + rt::DTOC(entry) +
              ".\rIl documento e il suo movimento contabile saranno registrati con data " + rt::DTOC(after) +
              "; la data del documento non cambia.\rConfermi il salvataggio del documento ?",
          yearBooks + "non è possibile inserirvi il movimento contabile del documento.\r" +
              "Il documento non è stato salvato.",
          "Il documento non è stato salvato."};
}

// The same for the entry proposed for a document already stored: the
// question and the refusal say what moves and what stays out of the books,
// and a No tells how the document gets its entry later.
PrintedDayWords StoredDocumentWordsOf(int year, const rt::Date& printed, const rt::Date& entry, const rt::Date& after) {
  // Has no full stop because it is used twice: the refusal continues it with the year, the answer
  // to a No ends it at once.
  const std::string outside = "Il documento è salvato, ma non è nei registri contabili";
  return {"I registri contabili sono stati stampati fino al giorno " + rt::DTOC(printed) +
              ": il movimento contabile del documento non può essere registrato il " + rt::DTOC(entry) +
              ".\rIl documento e il suo movimento contabile saranno registrati con data " + rt::DTOC(after) +
              "; la data del documento non cambia.\rConfermi la registrazione del movimento contabile ?",
          "I registri contabili del " + std::to_string(year) + " sono stati stampati fino al giorno " +
              rt::DTOC(printed) + ":\rnon è possibile inserirvi il movimento contabile del documento.\r" + outside +
              " del " + std::to_string(year) + ".",
          outside + ".\rPer registrarlo, aprire il documento e salvarlo di nuovo (F5): sarà proposto il suo "
                    "movimento contabile."};
}

// Looks at the end of the year before asking, since a Yes could not be honoured there: books
// printed to 31/12/24 give 01/01/25, which is refused without a question.
std::optional<rt::Date> Agreed(const PrintedDayWords& words, const rt::Date& after, const rt::Date& last) {
  if (after > last) {
    shell::ERROR(words.refusal);
    return std::nullopt;
  }
  if (!shell::CONFERMA(words.question)) {
    if (!words.declined.empty()) shell::WARNING(words.declined);
    return std::nullopt;
  }
  return after;
}

// A payment kept in a year its date is not of (the clerk's Yes to its
// year's question): its entry, in this year's books, takes the year's
// nearest day, and the payment record with it, only on the clerk's Yes.
std::string OutsideYearQuestion(int year, const rt::Date& date, const rt::Date& entry) {
  return "La data del pagamento (" + rt::DTOC(date) + ") non è dell'anno " + std::to_string(year) +
         ": il suo movimento contabile non può essere registrato il " + rt::DTOC(date) + " nei registri del " +
         std::to_string(year) + ".\rSe confermi, il pagamento e il suo movimento contabile saranno registrati con "
         "data " + rt::DTOC(entry) + ".\rVuoi registrare il pagamento con data di registrazione " + rt::DTOC(entry) +
         " ?";
}

// Tests the day nearest to `date` within the year, today standing in for an empty date. If that
// day is open, `date` goes back as it came, except for a payment dated outside the year, which
// needs a Yes to move. If it is printed, the day after the print is offered.
std::optional<rt::Date> AgreedEntryDate(const rt::Date& printed, int year, const rt::Date& date, bool payment) {
  const rt::Date first = rt::Date::FromYmd(year, 1, 1);
  const rt::Date last = rt::Date::FromYmd(year, 12, 31);
  rt::Date entry = date.IsEmpty() ? rt::Date::Today() : date;
  if (entry < first) entry = first;
  if (entry > last) entry = last;
  // A payment's date is never moved unasked: one outside the year is asked
  // about, as one on a printed day is.
  const bool outside = payment && !date.IsEmpty() && entry != date;
  if (!settings::PrintedDefinitively(entry, printed)) {
    // Returns `date`, not `entry`: an empty date stays empty, and a document's date outside the
    // year is neither moved nor asked about.
    if (!outside) return date;
    if (!shell::ConfirmDefaultNo(OutsideYearQuestion(year, date, entry))) return std::nullopt;
    return entry;
  }
  const rt::Date after = printed + 1;
  // One question covers both reasons to move. A payment of 05/12/23 in a 2024 printed to 10/03/24
  // is tested as 01/01/24, but the clerk reads the payment's own date and is offered 11/03/24.
  return Agreed(WordsOf(payment, year, printed, outside ? date : entry, after), after, last);
}

}  // namespace

std::optional<rt::Date> PaymentEntryDate(std::string_view causale, const std::string& folder, int year,
                                         const rt::Date& date) {
  return AgreedEntryDate(EntryPrintedTo(causale, folder), year, date, true);
}

// Needs no search among the reasons: the register is already known, so only its closing date
// counts.
std::optional<rt::Date> EntryDateAfterPrint(std::string_view type, const std::string& folder, int year,
                                            const rt::Date& date) {
  return AgreedEntryDate(settings::EntriesClosedTo(type, folder), year, date, true);
}

std::optional<rt::Date> DocumentEntryDate(std::string_view causale, const std::string& folder, int year,
                                          const rt::Date& date) {
  return AgreedEntryDate(EntryPrintedTo(causale, folder), year, date, false);
}

// Unlike the checks for new records, this one does not bring `date` inside the year: it is
// compared with the print as given.
std::optional<rt::Date> StoredEntryDateAfterPrint(const rt::Date& printed, int year, const rt::Date& date,
                                                  DeclinedTold declined) {
  if (!settings::PrintedDefinitively(date, printed)) return date;
  const rt::Date after = printed + 1;
  PrintedDayWords words = StoredDocumentWordsOf(year, printed, date, after);
  // Silences only the message after a No; the refusal at the end of the year is still shown here.
  if (declined == DeclinedTold::kByCaller) words.declined.clear();
  return Agreed(words, after, rt::Date::FromYmd(year, 12, 31));
}

// Does not go through Agreed, which would show the refusal at once. `takenBack` must point to a
// string; it is written only when the result is nullopt and left untouched otherwise. For an entry
// of 16/12/24 printed to that same day, a Yes gives 17/12/24.
std::optional<rt::Date> StoredPaymentEntryDateAfterPrint(const rt::Date& printed, int year, const rt::Date& date,
                                                         std::string* takenBack) {
  if (!settings::PrintedDefinitively(date, printed)) return date;
  const rt::Date after = printed + 1;
  const std::string gone = "\rIl pagamento è stato annullato e non è registrato.";
  if (after > rt::Date::FromYmd(year, 12, 31)) {
    *takenBack = "I registri contabili del " + std::to_string(year) + " sono stati stampati in definitivo fino al "
                 "giorno " + rt::DTOC(printed) + ":\rnon è possibile inserirvi il movimento contabile del pagamento." +
                 gone;
    return std::nullopt;
  }
  // Only the question is taken from the payment's words; the No has its own text, which also says
  // that the payment was cancelled.
  if (!shell::CONFERMA(WordsOf(true, year, printed, date, after).question)) {
    *takenBack = "I registri contabili sono stati stampati in definitivo fino al giorno " + rt::DTOC(printed) +
                 " e il movimento contabile del pagamento non è stato registrato dopo la stampa." + gone;
    return std::nullopt;
  }
  return after;
}

}  // namespace accounts
