#include "journal/core/entry_save.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "accounts/payment_entry_date.h"
#include "accounts/pnotad.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "journal/core/journal_list_logic.h"
#include "journal/core/year_tables.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "settings/book_hold.h"
#include "settings/parac.h"

namespace journal {
namespace entry_save_internal {

constexpr const char* kInUse = "Il movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !";

// The lines the save writes: a removed line, and a line after the first
// with no amount at all, are not written (their stored record is deleted).
bool Written(const Line& line, size_t index) {
  if (line.removed) return false;
  return index == 0 || line.dare != 0 || line.avere != 0 || line.iva != 0;
}

// The counters taken for a new entry, given back when the save cannot go on.
struct Numbers {
  std::vector<std::pair<std::string, std::string>> taken;
  std::optional<std::string> Take(const std::string& counter, const documents::NumberInUse& inUse = {}) {
    std::optional<std::string> n = inUse ? documents::NPROT(counter, inUse) : documents::NPROT(counter);
    if (n) taken.emplace_back(counter, *n);
    return n;
  }
  void GiveBack() {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) documents::NPROT(it->first, it->second);
    taken.clear();
  }
};

std::string VatCounter(const std::string& type) { return documents::RegisterCounter(type).value_or(""); }

void PrintedDayRefusal(const rt::Date& printed) {
  shell::ERROR("I registri contabili sono stati stampati fino al giorno " + rt::DTOC(printed) +
               ",\rnon è possibile inserire questo movimento in date antecedenti !");
}

// `keepHeader`: the caller held the header's lock before the save and keeps it.
void Release(db::DbServer& header, db::DbServer* lines, bool keepHeader = false) {
  if (lines) data::UNLOCKR(*lines);
  if (!keepHeader) data::UNLOCKR(header);
}

}  // namespace entry_save_internal

std::string StoredDocNumber(std::string_view shown, std::string_view causale) {
  std::string number = rt::PadL(rt::RTrim(shown), 15);
  const std::string c = rt::PadR(causale, 3);
  if (c[1] == 'V' && number.find('/') != std::string::npos) {
    number = number.substr(0, number.find('/'));
  } else {
    number = rt::RTrim(number);
  }
  return rt::PadL(rt::AllTrim(number), 15);
}

bool DocumentBorne(std::string_view causale) { return !rt::AllTrim(causale).empty(); }

namespace {

// Whether the VAT register number an invoice or credit note stored by an
// earlier version drew at its save (from its side's counter: sales or
// purchases) is of another register than the one its entry of register
// kind `type` is printed in: a public administration's invoice, or an EU
// purchase, booked with its own reason.
bool DrawnForAnotherRegister(std::string_view causale, const std::string& type) {
  const std::string c = rt::PadR(causale, 3);
  if (c[0] != 'B' || (c[2] != 'F' && c[2] != 'N') || (c[1] != 'V' && c[1] != 'A')) return false;
  const std::string printedIn = type == "O" ? "V" : type;
  return printedIn != std::string(1, c[1]);
}

}  // namespace

bool PaymentBorne(std::string_view causale) { return DocumentBorne(causale) && causale.front() == 'P'; }

double EntryAmount(const Totals& totals) {
  return rt::Round(std::max(totals.dare, totals.avere) - std::fabs(totals.iva), 2);
}

SaveResult SaveEntry(data::DataTable& header, const std::string& folder, int year, EntryLines& lines,
                     const EntryHeaderInput& typed, EntryState& state, const rt::Date& registerDate) {
  using namespace entry_save_internal;
  EntryHeaderInput in = typed;
  const Totals totals = lines.Recalculate();
  const std::string& type = lines.ReasonType();
  const std::vector<Line>& all = lines.All();
  // The VAT of a deductible line is posted on the reason's VAT line: a
  // reason without one would store the cost without its VAT, unbalanced.
  if (type != "E" && lines.Vat().kind.empty()) {
    int shown = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].removed) continue;
      ++shown;
      if (Written(all[i], i) && rt::AllTrim(all[i].ivaDet) == "S" && rt::Round(all[i].iva, 2) != 0) {
        shell::ERROR("La voce " + std::to_string(shown) + " (conto " + rt::AllTrim(all[i].conto) +
                     ") ha l'IVA detraibile,\rma la causale \"" + rt::RTrim(in.reason) +
                     "\" non registra l'IVA:\rtogliere il codice IVA dalla voce o scegliere una causale con IVA.");
        return {};
      }
    }
  }
  if (!totals.Balanced()) {
    shell::ERROR("Il saldo del movimento risulta diverso da 0 !\rVerificare le singole voci.");
    return {};
  }
  if (in.dataProt.IsEmpty() || in.dataProt.Year() != year) {
    shell::ERROR("La data di protocollo non corrisponde all'anno\rdi esercizio selezionato !");
    return {false, "CDATAPROT"};
  }
  const bool proposal = state.openingKind == 0 && state.mode != 'P';
  if (!proposal && !registerDate.IsEmpty() && in.dataProt <= registerDate) {
    PrintedDayRefusal(registerDate);
    return {false, "CDATAPROT"};
  }
  bool anyLine = false;
  for (size_t i = 0; i < all.size(); ++i) anyLine = anyLine || Written(all[i], i);
  if (!anyLine) {
    shell::ERROR("Il movimento non contiene alcuna voce da registrare !");
    return {};
  }
  // A posting needs its account.
  for (size_t i = 0; i < all.size(); ++i) {
    if (Written(all[i], i) && rt::AllTrim(all[i].conto).empty()) {
      shell::ERROR("Manca il conto in una voce del movimento !\rScegliere il conto o rimuovere la voce.");
      return {};
    }
  }
  // The first entry of a document or payment already stored, proposed
  // before another workstation printed the books past its day: the record
  // stays out of the books unless its entry moves after the print, and its
  // registration date with it (the header is the record). A payment that
  // cannot have its entry is to be taken back.
  std::string takeBack;
  const auto agreedAfter = [&](const rt::Date& printed) {
    const bool payment = header.GoTo(state.headerRecno) && !header.Eof() && PaymentBorne(header.Text("CAUSALE"));
    // A printed day typed over a payment's own free one is the clerk's slip,
    // refused as any entry's: the payment stays for its entry.
    if (payment && !settings::PrintedDefinitively(HeaderDate(header, "DATAPROT"), printed)) {
      PrintedDayRefusal(printed);
      return false;
    }
    const std::optional<rt::Date> agreed =
        payment ? accounts::StoredPaymentEntryDateAfterPrint(printed, year, in.dataProt, &takeBack)
                : accounts::StoredEntryDateAfterPrint(printed, year, in.dataProt);
    if (agreed) in.dataProt = *agreed;
    return agreed.has_value();
  };
  const auto declined = [&]() -> SaveResult { return {false, takeBack.empty() ? "CDATAPROT" : "", takeBack}; };
  if (proposal && settings::PrintedDefinitively(in.dataProt, registerDate) && !agreedAfter(registerDate)) {
    return declined();
  }
  // A definitive print of the entry's books running on another workstation
  // is waited for, and the printed day read again under the hold, which
  // lasts until the entry is written: no print records a span without it.
  // A print that came meanwhile is met as any printed day is; the clerk is
  // never asked while the books are held.
  std::optional<settings::BookHold> books;
  while (in.journalMark) {
    books.emplace(settings::BookHold::ForSave(type, folder));
    if (!books->Held()) {
      shell::ERROR(books->Refusal() +
                   "\rIl movimento non è stato registrato: salvarlo di nuovo al termine della stampa.");
      return {};
    }
    const rt::Date printed = settings::EntriesClosedTo(type, folder);
    if (!settings::PrintedDefinitively(in.dataProt, printed)) break;
    books.reset();
    if (!proposal) {
      PrintedDayRefusal(printed);
      return {false, "CDATAPROT"};
    }
    if (!agreedAfter(printed)) return declined();
  }

  PNOTAD stored(folder, true, false);
  if (!stored.IsOpen()) return {};

  // The header: numbered and appended for a new stand-alone entry, locked otherwise.
  const bool fresh = state.openingKind == 0 && state.mode == 'P';
  // The form that opened a stored entry holds its header: a save that is
  // refused or fails leaves it held, so nobody else opens the entry while
  // the form is still open and editable.
  const bool callerHolds = !fresh && state.headerRecno != 0 && header.IsLocked(state.headerRecno);
  Numbers numbers;
  std::string order;
  std::string vatOrder;
  if (fresh) {
    // Lines already under a protocol (left without their header) would
    // join the new entry: such a protocol is passed over.
    const std::optional<std::string> prot =
        numbers.Take("1", [&folder](long long n) { return ProtocolHasLines(folder, n); });
    const std::optional<std::string> ord = prot ? numbers.Take("9") : std::nullopt;
    const std::string vatCounter = VatCounter(type);
    std::optional<std::string> vord = std::string();
    if (ord && !vatCounter.empty()) vord = numbers.Take(vatCounter);
    if (!prot || !ord || !vord) {
      numbers.GiveBack();
      return {};
    }
    if (!header.Append()) {
      numbers.GiveBack();
      shell::ERROR("Impossibile registrare il movimento.");
      return {};
    }
    state.numprot = rt::PadL(rt::AllTrim(*prot), 12);
    order = rt::PadL(rt::AllTrim(*ord), 7);
    vatOrder = vord->empty() ? std::string() : rt::PadL(rt::AllTrim(*vord), 7);
    state.headerRecno = header.RecNo();
  } else {
    if (!header.GoTo(state.headerRecno) || header.Eof() || !data::LOCKR(header, 5)) {
      shell::WARNING(data::InUseMessage(kInUse, header, state.headerRecno));
      return {};
    }
    // Never a line without its header: a document deleted since the entry
    // was opened takes no entry.
    if (header.Deleted()) {
      Release(header, nullptr, callerHolds);
      shell::ERROR("Il documento del movimento è stato cancellato nel frattempo,\rimpossibile registrare il movimento.");
      return {};
    }
    // Lines are joined to their header by the protocol alone: never by an empty one.
    if (rt::AllTrim(header.Text("NUMPROT")).empty()) {
      Release(header, nullptr, callerHolds);
      shell::ERROR("Il documento non ha un numero di protocollo:\rimpossibile registrare il movimento.");
      return {};
    }
    // A document's first entry proposed twice (two proposals of one payment,
    // or another workstation's): the one saved first is the entry; a second
    // would join its lines to the same header.
    if (state.openingKind == 0 && !rt::AllTrim(header.Text("PNOTA")).empty()) {
      Release(header, nullptr, callerHolds);
      shell::ERROR("Il movimento contabile del documento è stato registrato nel frattempo,\rnon è possibile "
                   "registrarlo una seconda volta !");
      return {};
    }
    // Lines already under the protocol of a header that has no entry stand
    // without theirs: joined to this entry they would post twice.
    const std::string protocol = rt::AllTrim(header.Text("NUMPROT"));
    if (state.openingKind == 0 && ProtocolHasLines(folder, std::atoll(protocol.c_str()))) {
      Release(header, nullptr, callerHolds);
      shell::ERROR("Il giornale dell'anno contiene già voci del protocollo " + protocol +
                   " senza la loro testata:\ril movimento non è stato registrato, per non unirle a questo "
                   "documento.");
      return {};
    }
  }

  // The first entry of a document or payment draws its register number
  // here, where the register is known, from the counter of the register
  // its reason names; a number such a document drew at its own save (an
  // earlier version) for another register goes back after the save.
  std::string drawnBefore;
  if (!fresh && state.openingKind == 0) {
    const std::string held = rt::AllTrim(header.Text("ORDIVA"));
    const std::string causaleNow = header.Text("CAUSALE");
    if (!held.empty() && DrawnForAnotherRegister(causaleNow, type)) drawnBefore = held;
    if (held.empty() || !drawnBefore.empty()) {
      vatOrder.clear();
      if (const std::string counter = VatCounter(type); !counter.empty()) {
        const std::optional<std::string> drawn = numbers.Take(counter);
        if (!drawn) {
          Release(header, nullptr, callerHolds);
          return {};
        }
        vatOrder = rt::PadL(rt::AllTrim(*drawn), 7);
      }
    } else {
      vatOrder = rt::PadL(held, 7);
    }
  }

  // Every stored line to rewrite or delete is locked before anything changes.
  std::vector<uint32_t> toLock;
  for (const Line& l : all) {
    if (l.nrec != 0) toLock.push_back(l.nrec);
  }
  if (lines.Vat().nrec != 0) toLock.push_back(lines.Vat().nrec);
  for (uint32_t recno : toLock) {
    if (!data::LOCKRR(stored, 1, recno)) {
      const std::string message = data::InUseMessage(kInUse, stored, recno);
      Release(header, &stored, callerHolds);
      if (fresh) {
        // Nothing of the new entry may stay: its header goes and its numbers return.
        header.Delete();
        header.Commit();
        state.numprot.clear();
        state.headerRecno = 0;
      }
      numbers.GiveBack();
      shell::WARNING(message);
      return {};
    }
  }

  // Header.
  if (fresh) {
    header.FieldPut("NUMPROT", state.numprot);
    header.FieldPut("ORDINE", order);
    header.FieldPut("ORDIVA", vatOrder);
    state.ordiva = vatOrder;
  }
  const std::string causale = header.Text("CAUSALE");
  if (!fresh) state.numprot = header.Text("NUMPROT");
  std::string firstDescription;
  for (int idx : lines.Visible()) {
    firstDescription = lines.At(idx).descon;
    break;
  }
  header.FieldPut("PNOTA", in.journalMark ? std::string(kJournalMark) : std::string());
  header.FieldPut("DCAUSAL", rt::Left(in.reason, 30));
  header.FieldPut("DATAPROT", in.dataProt);
  // The number and date of a document, or of the document a payment pays,
  // are the document's own: its due dates, payments and registers are found
  // by them, so they change only in the document's form, which asks first.
  if (!DocumentBorne(causale)) {
    header.FieldPut("NUMDOC", StoredDocNumber(in.numDoc, causale));
    header.FieldPut("DATADOC", in.dataDoc);
  }
  header.FieldPut("CECOS", in.costCentre == kNoCostCentre ? std::string() : rt::Left(in.costCentre, 35));
  if (rt::AllTrim(causale).empty()) header.FieldPut("IMPORTO", EntryAmount(totals));
  header.FieldPut("CONTO", type == "B" || type == "b" ? std::string() : firstDescription);
  header.FieldPut("TIPOCAU", type);
  if (!fresh && state.openingKind == 0) header.FieldPut("ORDIVA", vatOrder);
  if (!fresh) state.ordiva = header.Text("ORDIVA");
  header.FieldPut("NOTEC", rt::Left(in.notes, 40));
  if (!header.Commit()) {
    if (fresh) {
      // The new header goes again and its numbers return.
      header.Delete();
      header.Commit();
      state.numprot.clear();
      state.headerRecno = 0;
    }
    numbers.GiveBack();
    Release(header, &stored, callerHolds);
    shell::ERROR("Impossibile registrare il movimento.");
    return {};
  }
  state.openingKind = 2;
  // Given back when it is still its counter's last; else a gap the
  // register's print closes.
  if (!drawnBefore.empty()) {
    documents::NPROT(rt::PadR(causale, 3)[1] == 'V' ? "10" : "11", drawnBefore);
  }

  // Lines, by their stored records.
  auto writeLine = [&](Line& l) {
    stored.FieldPut("DATAPROT", in.dataProt);
    stored.NUMPROT(state.numprot);
    stored.CONTO(l.conto);
    stored.DA(l.da);
    stored.DESCON(l.descon);
    stored.DARE(l.dare);
    stored.AVERE(l.avere);
    stored.COD_IVA(l.codIva);
    stored.ALIVA(l.aliva);
    stored.IVA(l.iva);
    stored.IVA_DET(l.ivaDet);
    // The lines of an opening ("B") or closing ("b") entry carry their kind:
    // the balances leave the closing lines out.
    if (l.tipoc == "B" || l.tipoc == "b") stored.TIPOC(l.tipoc);
    if (!l.cdes.empty()) stored.CDES(l.cdes);
  };
  bool ok = true;
  for (size_t i = 0; i < all.size(); ++i) {
    Line& l = lines.At(static_cast<int>(i));
    if (!Written(l, i)) {
      if (l.nrec != 0 && stored.GoTo(l.nrec) && !stored.Eof()) ok = stored.Delete() && ok;
      l.nrec = 0;
      continue;
    }
    if (l.nrec == 0) {
      if (!stored.Append()) {
        ok = false;
        continue;
      }
      l.nrec = stored.RecNo();
    } else if (!stored.GoTo(l.nrec) || stored.Eof()) {
      ok = false;
      continue;
    }
    writeLine(l);
  }
  // The VAT line is written anew at every save; a stored one is deleted
  // first, also when the entry no longer has a VAT line.
  VatLine& vat = lines.Vat();
  if (vat.nrec != 0) {
    if (stored.GoTo(vat.nrec) && !stored.Eof()) ok = stored.Delete() && ok;
    vat.nrec = 0;
  }
  if (!vat.kind.empty() && (vat.dare != 0 || vat.avere != 0)) {
    if (stored.Append()) {
      vat.nrec = stored.RecNo();
      stored.FieldPut("DATAPROT", in.dataProt);
      stored.TIPOC(vat.kind);
      stored.NUMPROT(state.numprot);
      stored.CONTO(vat.conto);
      stored.DA(vat.dare > vat.avere ? "D" : "A");
      stored.DESCON(vat.descon);
      stored.DARE(vat.dare);
      stored.AVERE(vat.avere);
    } else {
      ok = false;
    }
  }
  ok = stored.Commit() && ok;
  Release(header, &stored, callerHolds && !ok);
  if (!ok) {
    shell::ERROR("Impossibile registrare tutte le voci del movimento.\rRipetere la registrazione.");
    return {};
  }
  return {true, {}};
}

std::string RegistrationLine(data::DataTable& header, uint32_t recno) {
  if (!header.GoTo(recno) || header.Eof()) return {};
  auto text = [&](const char* f) { return header.Text(f); };
  const db::Value date = header.FieldGet("DATADOC");
  const rt::Date* d = std::get_if<rt::Date>(&date);
  return rt::RTrim(text("DCAUSAL")) + ";" + rt::LTrim(text("NUMDOC")) + ";" + (d ? rt::DTOC(*d) : std::string()) +
         ";" + rt::RTrim(text("CONTO")) + ";" + rt::AllTrim(rt::Str(header.Num("IMPORTO"), 12, 2)) + ";registrata";
}

}  // namespace journal
