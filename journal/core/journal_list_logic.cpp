/*
 * Reads header records for the journal list, finds entries in it, deletes them and prepares their
 * due dates. The searches all go through SelectJournalOrder, which narrows an order to rows under
 * the journal mark, so a row whose PNOTA is blanked drops out of the list. DeleteEntry leans on
 * that: it checks, asks, takes the hold of the books and locks before it writes, then puts the
 * cursor on a neighbouring row. Due dates take two steps: SCADCONTA picks the subject from the
 * entry's lines, and CreateEntryDueDates hands that subject with the amounts to INSCAD.
 */
#include "journal/core/journal_list_logic.h"

#include <optional>
#include <set>

#include "accounts/pnotad.h"
#include "base/msgbox.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "duedates/core/inscad.h"
#include "journal/core/entry_save.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "settings/book_hold.h"
#include "settings/parac.h"
#include "tables/core/code_seek.h"

namespace journal {
namespace journal_list_internal {

// Shown as it stands when a line of the entry is held; when the header is held it is passed to
// InUseMessage together with the record. The "\r" breaks the message into two rows.
constexpr const char* kInUse = "Il Movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !";
constexpr const char* kPrintedEntry = "Il Movimento è stato stampato definitivamente \rnon è possibile cancellarlo !";

}  // namespace journal_list_internal

// The value is not converted: get_if gives null for another type, so a numeric or date field read
// here comes back blank. HeaderNum and HeaderDate work the same way for their own types.
std::string HeaderText(const db::DbServer& header, std::string_view field) {
  const db::Value v = header.FieldGet(field);
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

double HeaderNum(const db::DbServer& header, std::string_view field) {
  const db::Value v = header.FieldGet(field);
  if (const double* n = std::get_if<double>(&v)) return *n;
  return 0;
}

rt::Date HeaderDate(const db::DbServer& header, std::string_view field) {
  const db::Value v = header.FieldGet(field);
  if (const rt::Date* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

// Example: CAUSALE "BVF", NUMDOC "12" and a DATADOC in 2022 give "12/2022" behind eight blanks.
std::string ListDocNumber(const db::DbServer& header) {
  // Padding to three characters keeps causale[1] in range when the field is blank or short.
  const std::string causale = rt::PadR(HeaderText(header, "CAUSALE"), 3);
  std::string text = HeaderText(header, "NUMDOC");
  if (causale[1] == 'V') {
    const rt::Date d = HeaderDate(header, "DATADOC");
    // With an empty DATADOC the slash stays and no year follows it.
    text = rt::LTrim(text) + "/" + (d.IsEmpty() ? std::string() : std::to_string(d.Year()));
  }
  return rt::PadL(rt::Left(text, 15), 15);
}

// Unlike ListDocNumber, the year is the caller's and not that of DATADOC, and the result is
// trimmed rather than aligned. The two characters after the first decide: "BVF" gives "VF" and
// takes the year, "BAF" gives "AF" and does not.
std::string FormDocNumber(const db::DbServer& header, int year) {
  const std::string causale = rt::PadR(HeaderText(header, "CAUSALE"), 3);
  const std::string number = rt::AllTrim(HeaderText(header, "NUMDOC"));
  const std::string kind = causale.substr(1, 2);
  if (kind == "VF" || kind == "VN") return number + "/" + std::to_string(year);
  return number;
}

// Works in three passes: the protocols that have lines, then the headers, then the lines again. An
// empty result also comes back when either table cannot be opened.
std::vector<std::string> SplitEntries(const std::string& folder) {
  std::vector<std::string> out;
  auto headers = data::OpenTable("MOVIDOC", folder, true, true);
  PNOTAD lines(folder, true, true);
  if (!headers || !headers->IsOpen() || !lines.IsOpen()) return out;
  std::set<std::string> withHeader;
  std::set<std::string> withLines;
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) withLines.insert(rt::AllTrim(lines.NUMPROT()));
  for (headers->GoTop(); !headers->Eof(); headers->Skip(1)) {
    const std::string protocol = rt::AllTrim(headers->Text("NUMPROT"));
    if (protocol.empty()) continue;
    // Recorded before the journal mark is tested, so a header outside the journal still counts as
    // the owner of its lines.
    withHeader.insert(protocol);
    if (headers->Text("PNOTA") != kJournalMark || withLines.contains(protocol)) continue;
    const rt::Date date = HeaderDate(*headers, "DATAPROT");
    out.push_back("movimento del " + (date.IsEmpty() ? std::string() : rt::DTOC(date)) + " (" +
                  rt::RTrim(headers->Text("DCAUSAL")) + ", documento " + rt::AllTrim(ListDocNumber(*headers)) +
                  ", protocollo " + protocol + ") senza voci");
  }
  std::set<std::string> told;
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
    const std::string protocol = rt::AllTrim(lines.NUMPROT());
    // The insert into `told` fails from the second line of a protocol on, which keeps the report
    // to one text per protocol.
    if (withHeader.contains(protocol) || !told.insert(protocol).second) continue;
    out.push_back("voci del protocollo " + protocol + " del " + rt::DTOC(lines.DATAPROT()) +
                  " senza il loro movimento");
  }
  return out;
}

// Numbers are cut and then right-aligned to a fixed width, because the keys compare as text: order
// "12" becomes five blanks and "12". An account is added as typed, so the beginning of a code is
// enough to search by.
SearchKey JournalSearchKey(SearchKind kind, std::string_view text, const rt::Date& date) {
  const std::string mark = kJournalMark;
  switch (kind) {
    case SearchKind::kOrder:
      return {"PORDATA", mark + rt::PadL(rt::Left(text, 7), 7)};
    case SearchKind::kDocNumber:
      return {"PDOCDATA", mark + rt::PadL(rt::Left(text, 15), 15)};
    case SearchKind::kAccount:
      return {"PCONTODATA", mark + std::string(text)};
    case SearchKind::kDate:
      return {"PDATA", mark + rt::DTOS(date)};
    case SearchKind::kDocDate:
      return {"PDATADOC", mark + rt::DTOS(date)};
  }
  return {};
}

// The same mark at the top and bottom of the scope leaves only the rows whose key begins with it.
// The scope is set after the order is selected, and not at all when the tag is refused.
bool SelectJournalOrder(data::DataTable& movidoc, std::string_view tag) {
  if (!movidoc.SetOrder(tag)) return false;
  movidoc.OrderScope(db::DbServer::kTop, db::Value(std::string(kJournalMark)));
  movidoc.OrderScope(db::DbServer::kBottom, db::Value(std::string(kJournalMark)));
  return true;
}

void JournalSeek(data::DataTable& movidoc, const SearchKey& key) {
  if (!SelectJournalOrder(movidoc, key.tag)) return;
  movidoc.Seek(db::Value(key.key), true, true);
}

// Reads backwards from the last row by date, so the first match is the latest entry. The whole
// reason is compared: "VEN" does not find "VENDITE".
bool SeekReason(data::DataTable& movidoc, std::string_view reason) {
  const uint32_t before = movidoc.RecNo();
  const std::string wanted = rt::RTrim(reason);
  SelectJournalOrder(movidoc, "PDATA");
  for (movidoc.GoBottom(); !movidoc.Bof() && !movidoc.Eof(); movidoc.Skip(-1)) {
    if (rt::RTrim(movidoc.Text("DCAUSAL")) == wanted) return true;
    if (movidoc.Bof()) break;
  }
  movidoc.GoTo(before);
  return false;
}

// The order of the steps matters: nothing is written until the print check, the confirmation, the
// hold of the books and the locks have all passed, and each refusal before that returns with the
// records as they were.
DeleteOutcome DeleteEntry(data::DataTable& movidoc, const std::string& folder, const rt::Date& registerDate) {
  using journal_list_internal::kInUse;
  if (movidoc.Eof()) return DeleteOutcome::kFailed;
  const rt::Date date = HeaderDate(movidoc, "DATAPROT");
  // A first check against the date the caller already knows, so that an entry printed by then is
  // refused before any question is asked.
  if (settings::PrintedDefinitively(date, registerDate)) {
    shell::WARNING(journal_list_internal::kPrintedEntry);
    return DeleteOutcome::kPrinted;
  }
  // Kept as stored, blanks included, because it serves below as the scope key of the NPROT order;
  // it is trimmed only to see whether it is empty.
  const std::string numprot = movidoc.Text("NUMPROT");
  // A blank CAUSALE means no document stands behind the entry. This picks the question asked here
  // and, at the end, between deleting the header and blanking its journal fields.
  const bool standAlone = rt::AllTrim(movidoc.Text("CAUSALE")).empty();
  const bool yes = shell::CONFERMA(standAlone ? "Il movimento sarà cancellato,\rconfermi ?"
                                              : "Il movimento contabile risulta correlato ad un\rmovimento di "
                                                "magazzino che rimarrà attivo.\rConfermi la cancellazione ?");
  if (!yes) return DeleteOutcome::kNotConfirmed;
  // An entry of the books goes under the hold of the books it is printed
  // in: a definitive print running elsewhere is waited for, and the printed
  // day read again, so that no page carries an entry deleted meanwhile.
  std::optional<settings::BookHold> books;
  if (!rt::AllTrim(movidoc.Text("PNOTA")).empty()) {
    const std::string type = rt::AllTrim(movidoc.Text("TIPOCAU"));
    books.emplace(settings::BookHold::ForSave(type, folder));
    if (!books->Held()) {
      shell::WARNING(books->Refusal() + "\rIl movimento non è stato cancellato: ripetere la cancellazione al termine "
                                        "della stampa.");
      return DeleteOutcome::kInUse;
    }
    if (settings::PrintedDefinitively(date, settings::ULDATA(type, folder))) {
      shell::WARNING(journal_list_internal::kPrintedEntry);
      return DeleteOutcome::kPrinted;
    }
  }
  const uint32_t recno = movidoc.RecNo();
  // The entry before it in the current order is the current row afterwards.
  uint32_t previous = 0;
  // The neighbour has to be found now: once deleted or blanked, the row is no longer in the list
  // to step back from. Zero stands for no row before it.
  if (movidoc.Skip(-1) && !movidoc.Bof()) previous = movidoc.RecNo();
  movidoc.GoTo(recno);
  if (!data::LOCKR(movidoc, 5)) {
    shell::WARNING(data::InUseMessage(kInUse, movidoc, recno));
    return DeleteOutcome::kInUse;
  }
  PNOTAD lines(folder, true, false);
  const bool withLines = !rt::AllTrim(numprot).empty();
  if (withLines) {
    if (!lines.IsOpen() || !lines.SetOrder("NPROT")) {
      // Nothing has been deleted yet, so releasing the header is all that is needed to back out.
      data::UNLOCKR(movidoc);
      return DeleteOutcome::kFailed;
    }
    lines.OrderScope(db::DbServer::kTop, db::Value(numprot));
    lines.OrderScope(db::DbServer::kBottom, db::Value(numprot));
    // All the lines or none: a line held elsewhere stops the deletion.
    if (!data::LOCKMR(lines, 1)) {
      shell::WARNING(kInUse);
      data::UNLOCKR(movidoc);
      return DeleteOutcome::kInUse;
    }
    // A deleted line leaves the range, so the first one left is the next.
    for (lines.GoTop(); !lines.Eof();) {
      if (!lines.Delete()) break;
      lines.GoTop();
    }
    lines.Commit();
    data::UNLOCKR(lines);
  }
  movidoc.GoTo(recno);
  if (standAlone) {
    movidoc.Delete();
  } else {
    // Blanking PNOTA takes the row out of the journal scope, while fields not named here, such as
    // NOME and DCAUSAL, keep their values.
    for (const char* f : {"PNOTA", "ORDINE", "ORDIVA", "TIPOCAU", "CONTO", "CECOS", "NOTEC"}) movidoc.PutText(f, "");
  }
  movidoc.Commit();
  data::UNLOCKR(movidoc);
  movidoc.NotifyFileChanged();
  if (previous != 0) {
    movidoc.GoTo(previous);
  } else {
    movidoc.GoTop();
  }
  return DeleteOutcome::kDeleted;
}

// The first line on the master account decides alone: if its description is not in the registry,
// its account differs or the payment term is blank, the result is nullopt and later lines are not
// tried.
std::optional<DueSubject> SCADCONTA(std::string_view type, const EntryLines& lines, std::string_view masterC,
                                    std::string_view masterF) {
  if (type != "V" && type != "A" && type != "E") return std::nullopt;
  const std::string master = rt::RTrim(type == "V" ? masterC : masterF);
  // An empty master would be a prefix of every account, so the first visible line would match.
  if (master.empty()) return std::nullopt;
  for (int idx : lines.Visible()) {
    const Line& l = lines.At(idx);
    if (l.conto.compare(0, master.size(), master) != 0) continue;
    auto registry = data::OpenTable("ANAGRAFI", {}, true, true);
    if (!registry || !registry->IsOpen() || !tables::SeekExact(*registry, "NOME", l.descon)) return std::nullopt;
    const std::string account = registry->Text(type == "V" ? "PDCCLI" : "PDCFOR");
    const std::string term = registry->Text("CODPAG");
    if (rt::AllTrim(term).empty() || rt::RTrim(account) != rt::RTrim(l.conto)) return std::nullopt;
    // The side of the line sets `credit`, which CreateEntryDueDates passes on as `payable`: "A"
    // makes the due dates payable, any other side does not.
    return DueSubject{rt::RTrim(l.descon), term, l.da == "A"};
  }
  return std::nullopt;
}

bool CreateEntryDueDates(const db::DbServer& header, const DueDateRequest& request) {
  // Tested on the header itself, before INSCAD is called, so no caller can make due dates for a
  // document's entry by this road.
  if (DocumentBorne(HeaderText(header, "CAUSALE"))) return false;
  duedates::InscadArgs args;
  args.origin = duedates::DueOrigin::kJournalEntry;
  args.subject = request.subject.name;
  args.paymentCode = request.subject.payTerm;
  args.protocol = request.numprot;
  args.number = request.numdoc;
  args.date = request.datadoc;
  args.taxable = request.net;
  args.vat = request.vat;
  args.causale = request.reason;
  args.payable = request.subject.credit;
  args.postToJournal = true;
  args.message = true;
  args.write = true;
  return !duedates::INSCAD(args).empty();
}

}  // namespace journal
