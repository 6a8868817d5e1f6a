/*
 * Holds the rules of the bank card and the bank list: filling a card, checking its boxes as they
 * are left, saving it, and filtering, searching and deleting banks. LoadBankCard keeps a snapshot
 * of the record in card.stored, and SaveBankCard compares card, snapshot and record so that two
 * users who change different fields of one bank both keep their work. Modes 0 and 1 append a
 * record and the others update the current one; modes 1 and 3 also store the IBAN and account that
 * go with a company bank, marked "X" in BAZ. Seeks, filters and searches may leave the table on
 * another order or record.
 */
#include "tables/core/banche_logic.h"

#include <string>
#include <vector>

#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/code_seek.h"
#include "tables/core/iban.h"

namespace tables {
namespace banche_internal {

constexpr std::string_view kLockWarning = "La banca è utilizzata da un altro operatore !\rRiprovare più tardi.";
constexpr std::string_view kDeletedWarning = "La banca è stata cancellata da un altro operatore:\rnon è stata salvata.";

// Seeks a whole key with the table's position kept; the found record's
// duplicate-bank message, or "" when there is none.
std::string FindBank(BANKT& table, std::string_view tag, const std::string& key) {
  const data::SavedPosition saved = data::RIPOSERV(table);
  std::string message;
  // The message is read from the record just found, so it has to be built before the position is
  // put back.
  if (SeekExact(table, tag, key)) message = DuplicateBankMessage(table);
  data::RIPOSERV(table, saved);
  return message;
}

// An empty ABI or CAB box agrees with any IBAN. Both sides are padded to five characters, so
// trailing blanks do not matter but leading zeros do: "1234" does not match "01234".
bool AbiCabMatch(const BankCard& card, const IbanParts& parts) {
  const bool abiOk = rt::AllTrim(card.abi).empty() || rt::PadR(card.abi, 5) == rt::PadR(parts.abi, 5);
  const bool cabOk = rt::AllTrim(card.cab).empty() || rt::PadR(card.cab, 5) == rt::PadR(parts.cab, 5);
  return abiOk && cabOk;
}

// A field of the bank card that a later save writes only when the card
// changed it.
struct CardField {
  const char* field;
  const char* caption;
  std::string BankCard::*typed;
  std::string BankCard::Stored::*loaded;
};
// SaveBankCard walks this list to compare, write and refresh the text fields of a stored bank. A
// new text field needs its row here and its lines in StoredOf, LoadBankCard and the full write.
// CAST is a number and is handled apart.
constexpr CardField kCardFields[] = {
    {"DES", "Banca", &BankCard::des, &BankCard::Stored::des},
    {"BIC", "BIC", &BankCard::bic, &BankCard::Stored::bic},
    {"ABI", "ABI", &BankCard::abi, &BankCard::Stored::abi},
    {"CAB", "CAB", &BankCard::cab, &BankCard::Stored::cab},
    {"AGENZIA", "Agenzia", &BankCard::agenzia, &BankCard::Stored::agenzia},
    {"PDC", "Piano dei Conti", &BankCard::pdc, &BankCard::Stored::pdc},
    {"NOTE", "Note", &BankCard::note, &BankCard::Stored::note},
    {"IBAN", "IBAN", &BankCard::codiban, &BankCard::Stored::codiban},
    {"CC", "Conto corrente", &BankCard::cc, &BankCard::Stored::cc},
};

// Texts are trimmed on the right as they are when SaveBankCard compares them, so the padding of a
// field never looks like a change. `loaded` tells a real snapshot from a blank one; without it a
// save writes all the fields of the card.
BankCard::Stored StoredOf(const BANKT& table) {
  BankCard::Stored s;
  s.loaded = true;
  s.codiban = rt::RTrim(table.IBAN());
  s.bic = rt::RTrim(table.BIC());
  s.abi = rt::RTrim(table.ABI());
  s.des = rt::RTrim(table.DES());
  s.cab = rt::RTrim(table.CAB());
  s.agenzia = rt::RTrim(table.AGENZIA());
  s.pdc = rt::RTrim(table.PDC());
  s.note = rt::RTrim(table.NOTE());
  s.cc = rt::RTrim(table.CC());
  s.cast = table.CAST();
  return s;
}

}  // namespace banche_internal

std::string DuplicateBankMessage(const BANKT& found) {
  return "La Banca " + rt::RTrim(found.DES()) + ", " + rt::RTrim(found.AGENZIA()) + "[ABI " + found.ABI() +
         " - CAB " + found.CAB() + "] esiste già nell'elenco.";
}

void LoadBankCard(BankCard& card, const BANKT& table) {
  card.salvabile = true;
  // A card for a new bank takes nothing from the record the table happens to stand on.
  if (card.mode == 0) return;
  card.stored = banche_internal::StoredOf(table);
  card.codiban = rt::RTrim(table.IBAN());
  card.bic = rt::RTrim(table.BIC());
  card.abi = rt::RTrim(table.ABI());
  card.des = rt::RTrim(table.DES());
  card.cab = rt::RTrim(table.CAB());
  card.agenzia = rt::RTrim(table.AGENZIA());
  card.pdc = rt::RTrim(table.PDC());
  card.note = rt::RTrim(table.NOTE());
  // Account, CAST and the IBAN boxes are filled only for a company card. The snapshot above holds
  // the first two in either case, which is why SaveBankCard must not compare them for other cards.
  if (!card.company) return;
  card.cc = rt::RTrim(table.CC());
  card.cast = table.CAST();
  if (card.codiban.empty()) return;
  card.paese = rt::Left(card.codiban, 2);
  const std::vector<std::string> boxes = IbanBoxes(card.codiban);
  // IbanBoxes must return at least as many pieces as the card has boxes, since the index is not
  // checked.
  for (size_t k = 0; k < card.ibanBoxes.size(); ++k) card.ibanBoxes[k] = boxes[k];
}

// Returns true for a malformed IBAN or one already assigned. An IBAN of a different bank returns
// false, yet it too blocks saving, through `salvabile`.
bool TestIbanOnLeave(BankCard& card, BANKT& table) {
  const IbanParts parts = TESTIBAN(card.ibanBoxes);
  if (!parts.ok) {
    shell::ERROR("Codice IBAN non corretto !");
    return true;
  }
  card.codiban = parts.iban;
  // An empty IBAN is accepted when the box is left; SaveBankCard is stricter for modes 1 and 3.
  if (card.codiban.empty()) {
    card.salvabile = true;
    return false;
  }
  if (data::CHECKDUPSTRING(table, "IBAN", card.codiban, true) != 0) {
    card.salvabile = false;
    shell::ERROR("Il codice IBAN è già stato assegnato ad un altro rapporto !");
    return true;
  }
  if (!banche_internal::AbiCabMatch(card, parts)) {
    card.salvabile = false;
    shell::ERROR("Il codice IBAN non corrisponde alla Banca selezionata !");
    return false;
  }
  card.salvabile = true;
  // Fills only the boxes still empty. ABI and CAB that were typed already agree with the IBAN at
  // this point, and a typed account is kept as it is.
  if (rt::AllTrim(card.abi).empty()) card.abi = parts.abi;
  if (rt::AllTrim(card.cab).empty()) card.cab = parts.cab;
  if (rt::AllTrim(card.cc).empty()) card.cc = parts.account;
  return false;
}

void AbiLeft(BankCard& card, BANKT& table) {
  if (rt::AllTrim(card.abi).empty()) return;
  // The ABI order holds ABI followed by CAB, as the key in CabLeft shows, so five characters are
  // only the front of a key and reach some branch of that bank. Its name is copied over whatever
  // the card had.
  if (table.SetOrder("ABI") && table.Seek(db::Value(rt::PadR(card.abi, 5))) && !table.Eof()) {
    card.des = rt::RTrim(table.DES());
  }
}

void CabLeft(const BankCard& card, BANKT& table) {
  if (rt::AllTrim(card.cab).empty()) return;
  // Only a warning, and `salvabile` stays as it was: for a new bank SaveBankCard looks for the
  // same key again and refuses there.
  if (SeekExact(table, "ABI", rt::PadR(card.abi, 5) + card.cab)) shell::WARNING(DuplicateBankMessage(table));
}

std::optional<data::Refusal> CheckBankCard(const BankCard& card) {
  // Only a new bank of mode 0 is checked here; the other modes are held back by the IBAN checks of
  // SaveBankCard or not at all.
  if (card.mode != 0) return std::nullopt;
  if (auto empty = data::RequireText("CDES", "Banca", card.des)) return empty;
  if (auto abi = data::RequireDigits("CABI", "ABI", card.abi, true)) return abi;
  if (auto cab = data::RequireDigits("CCAB", "CAB", card.cab, true)) return cab;
  return std::nullopt;
}

// Works in stages: checks that may refuse, then one write under the lock, then the messages for
// its outcome. The card is changed too: `salvabile`, the trimmed account and the IBAN are set on
// the way, and after a clash the card is refreshed from the record.
BankSave SaveBankCard(BankCard& card, BANKT& table) {
  if (const auto refusal = CheckBankCard(card)) {
    shell::ERROR(refusal->message);
    return BankSave::kRefused;
  }
  const bool relationship = card.mode == 1 || card.mode == 3;
  if (card.mode == 0) {
    // A bank with neither ABI nor CAB is recognised by its name padded to 70 characters plus the
    // agency, in capitals. As soon as one of the two is filled, the ABI and CAB key is used
    // instead.
    const std::string message =
        rt::AllTrim(card.abi).empty() && rt::AllTrim(card.cab).empty()
            ? banche_internal::FindBank(table, "DES", rt::Upper(rt::PadR(card.des, 70) + card.agenzia))
            : banche_internal::FindBank(table, "ABI", rt::PadR(card.abi, 5) + card.cab);
    card.salvabile = message.empty();
    if (!card.salvabile) shell::ERROR(message);
  } else if (relationship) {
    const IbanParts parts = TESTIBAN(card.ibanBoxes);
    // Starts as refused and is set only in the last branch, so each failed check needs no more
    // than its message.
    card.salvabile = false;
    if (!parts.ok) {
      shell::ERROR("Codice IBAN non corretto !");
    } else if (parts.iban.empty()) {
      shell::WARNING("Il codice IBAN non è stato inserito, perciò\rla banca non può essere utilizzata come 'aziendale' !");
    } else if (!banche_internal::AbiCabMatch(card, parts)) {
      shell::ERROR("Il codice IBAN non corrisponde alla Banca selezionata !");
    } else if (data::CHECKDUPSTRING(table, "IBAN", parts.iban, true) != 0) {
      shell::ERROR("La Banca è già inserita nelle 'aziendali' !");
    } else {
      card.codiban = parts.iban;
      card.salvabile = true;
    }
  }
  // Mode 2 passes no check above, so this still holds what loading the card or leaving the IBAN
  // box put there.
  if (!card.salvabile) return BankSave::kRefused;

  // A card of mode 2 that is not a company card never loaded CAST, so writing it would replace the
  // stored amount with whatever the card holds.
  const bool writeCast = relationship || (card.mode == 2 && card.company);
  const auto fill = [&](db::DbServer&) {
    bool ok = table.DES(card.des) && table.BIC(card.bic) && table.ABI(card.abi) && table.CAB(card.cab) &&
              table.AGENZIA(card.agenzia) && table.PDC(card.pdc) && table.NOTE(card.note);
    // The "X" in BAZ is what puts the bank into the company list of FilterBanks.
    if (relationship) ok = ok && table.BAZ("X") && table.IBAN(card.codiban) && table.CC(rt::AllTrim(card.cc));
    if (writeCast) ok = ok && table.CAST(card.cast);
    return ok;
  };
  // A stored bank: only what the card changed, checked against the record
  // under its lock.
  const bool changedOnly = (card.mode == 2 || card.mode == 3) && card.stored.loaded;
  if (relationship) card.cc = rt::AllTrim(card.cc);
  // True when the card's text differs from the snapshot. IBAN and account count only in modes 1
  // and 3, because other cards may not have loaded them.
  const auto byCard = [&](const banche_internal::CardField& f) {
    return (relationship || (f.typed != &BankCard::codiban && f.typed != &BankCard::cc)) &&
           rt::RTrim(card.*f.typed) != card.stored.*f.loaded;
  };
  std::vector<std::string> clashes;
  // Compares three values before writing anything. With "A" in the snapshot and "B" on the card, a
  // record still at "A" is written, one already at "B" is no clash, and one at "C" is. Clashes are
  // gathered over all fields first, so that a clash leaves the record untouched and the user sees
  // every caption at once.
  const auto fillChanged = [&](db::DbServer&) {
    for (const banche_internal::CardField& f : banche_internal::kCardFields) {
      const std::string now = rt::RTrim(table.Text(f.field));
      if (byCard(f) && now != card.stored.*f.loaded && now != rt::RTrim(card.*f.typed))
        clashes.push_back(f.caption);
    }
    // Amounts are floating-point numbers, so they are compared within six decimals instead of for
    // equality.
    const bool castTyped = writeCast && !rt::IsZero(card.cast - card.stored.cast, 6);
    if (castTyped && !rt::IsZero(table.CAST() - card.stored.cast, 6) && !rt::IsZero(table.CAST() - card.cast, 6))
      clashes.push_back("Castelletto");
    if (!clashes.empty()) return false;
    bool ok = true;
    for (const banche_internal::CardField& f : banche_internal::kCardFields) {
      if (ok && byCard(f)) ok = table.PutText(f.field, card.*f.typed);
    }
    // An ordinary bank becomes a company bank here; one already marked is not written again.
    if (ok && relationship && rt::AllTrim(table.BAZ()) != "X") ok = table.BAZ("X");
    if (ok && castTyped) ok = table.CAST(card.cast);
    return ok;
  };
  const data::WriteResult written = card.mode == 0 || card.mode == 1 ? data::AppendRecord(table, fill)
                                    : changedOnly                    ? data::UpdateRecord(table, fillChanged)
                                                                     : data::UpdateRecord(table, fill);
  // Tested before `written`, which after a clash holds only the failure caused by the false
  // returned from fillChanged.
  if (!clashes.empty()) {
    // What the other workstation stored shows, but in the fields only this
    // card changed.
    const BankCard::Stored now = banche_internal::StoredOf(table);
    for (const banche_internal::CardField& f : banche_internal::kCardFields) {
      // If the card changed the note and the other user the BIC, the card keeps its note and takes
      // the new BIC. In a clashing field the typed value gives way to the stored one.
      if (!byCard(f) || now.*f.loaded != card.stored.*f.loaded) card.*f.typed = now.*f.loaded;
    }
    if (!writeCast || rt::IsZero(card.cast - card.stored.cast, 6) || !rt::IsZero(now.cast - card.stored.cast, 6))
      card.cast = now.cast;
    // The boxes are rebuilt only when the card ends up with the record's IBAN; an IBAN changed on
    // this card alone stays in its boxes as typed.
    if (relationship && card.codiban == now.codiban && !now.codiban.empty()) {
      const std::vector<std::string> boxes = IbanBoxes(now.codiban);
      for (size_t k = 0; k < card.ibanBoxes.size(); ++k) card.ibanBoxes[k] = boxes[k];
    }
    // Replaced last, because byCard and the CAST test above still need the old snapshot. With the
    // new one, the next save no longer clashes over changes the user has now been shown.
    card.stored = now;
    shell::WARNING(data::ChangedElsewhereWarning(
        "La banca è stata modificata da un altro operatore mentre era aperta qui.", clashes));
    return BankSave::kChangedElsewhere;
  }
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(banche_internal::kLockWarning, table));
    return BankSave::kLocked;
  }
  if (written == data::WriteResult::kDeleted) {
    shell::WARNING(banche_internal::kDeletedWarning);
    return BankSave::kFailed;
  }
  if (written != data::WriteResult::kWritten) {
    shell::ERROR("Impossibile salvare la banca !");
    return BankSave::kFailed;
  }
  // Only the firm's own bank is booked on a ledger account; a customer's
  // bank or any other has none to miss.
  if (card.chartAvailable && rt::AllTrim(card.pdc).empty() && rt::AllTrim(table.BAZ()) == "X") {
    // The bank is already written at this point, so the result stays kWritten.
    shell::WARNING(
        "Non è stato selezionato alcun 'Conto' dal Piano dei Conti,\rperciò la banca aziendale non può essere "
        "utilizata in contabilità!\rRicorda di inserirlo il prima possibile.\rSi sceglie nel campo \"Piano dei "
        "Conti\" della scheda della banca (F3 - Modifica, nell'elenco delle banche).");
  }
  return BankSave::kWritten;
}

bool FilterBanks(BANKT& table, bool company) {
  // Without this, the limits set for the company list would still apply when the full list is
  // asked for.
  table.ClearScope();
  if (company) {
    table.SetOrder("BDES");
    // Top and bottom are both "X", which limits the BDES order to the banks marked as company
    // banks.
    table.OrderScope(db::DbServer::kTop, db::Value(std::string("X")));
    table.OrderScope(db::DbServer::kBottom, db::Value(std::string("X")));
  } else {
    table.SetOrder("DES");
  }
  table.GoTop();
  return !table.Eof();
}

bool SearchBanks(BANKT& table, std::string_view box, std::string_view abiText, std::string_view text) {
  std::string order = "DES";
  std::string key = rt::AllTrim(text);
  if (box == "CABI") {
    order = "ABI";
  } else if (box == "CAGENZIA") {
    order = "AGE";
  } else if (box == "CCAB") {
    order = rt::AllTrim(abiText).empty() ? "CAB" : "ABI";
    // With "01234" in the ABI box and "567" typed as CAB, the key is "01234567". The ABI text is
    // used as given, so it needs its full five characters for the CAB to fall in the right place.
    if (order == "ABI") key = std::string(abiText) + key;
  }
  table.SetOrder(order);
  return table.Seek(db::Value(key)) && !table.Eof();
}

// The bank itself stays in the table and in the full list; only its company mark, IBAN, account
// and CAST are cleared, in one update.
bool RemoveCompanyBank(BANKT& table) {
  const data::WriteResult result = data::UpdateRecord(
      table, [&table](db::DbServer&) { return table.BAZ("") && table.IBAN("") && table.CC("") && table.CAST(0); });
  if (result == data::WriteResult::kLocked) shell::WARNING(data::InUseMessage(banche_internal::kLockWarning, table));
  if (result == data::WriteResult::kDeleted) shell::WARNING(banche_internal::kDeletedWarning);
  return result == data::WriteResult::kWritten;
}

bool DeleteBank(BANKT& table) {
  if (table.Eof()) return false;
  // Chooses only the wording of the question; a company bank is deleted in the same way as any
  // other.
  const bool company = table.BAZ() == "X";
  if (!shell::CONFERMA(company ? "LA banca è inserita tra i rapporti aziendali,\rconfermi la cancellazione?"
                               : "Questa Banca sarà cancellata,\rconfermi?")) {
    return false;
  }
  const data::WriteResult result = data::DeleteRecord(table);
  if (result == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(
        "La banca è utilizzata da un altro operatore !\rRiprovare la cancellazione più tardi.", table));
  }
  return result == data::WriteResult::kWritten;
}

}  // namespace tables
