// The note a document's conversion (order -> DDT, DDT -> invoice, invoice
// -> credit note, a movement closed into another) leaves in the year folder
// from its first write until the last write of the new document's final
// save, or until the form is left ("conversione<source record>.jrn"). One
// file a conversion: its head, written whole before the source is touched,
// names the program at work (its session, "host:pid") and holds what the
// source and its lines were; then, appended in the order of the work, the
// record of the new document once it exists and every record write of the
// conversion's saves and rows (the fulfilment: rows split, residual order,
// stock, statistics, due dates), each announced before it is written and
// told made once it is in its file.
//
// The note covers a program that stops (killed, or ended while the
// conversion was pending): what it appended is in the file as soon as the
// call returns, so nothing is synced. A crash of the machine itself may
// lose its last entries, as the engine's index undo file may.
//
// A note whose program is no longer alive (shell::SessionAlive) is undone
// before documents are worked on again (a document opened, a year opened,
// a deletion from the lists, the batch issue, the till): the writes made are
// taken back and an announced write never made gives back nothing, the
// source gets back its state, group and order link, its lines their chain
// field, the new document's numbers go back to their counters and its header
// is deleted, so that either both documents stand done or the source stands
// as before and no new document exists. A conversion whose program is alive
// is never undone, unless its form let go of it with its give-back cut short
// (NoteGiveBackLeft). A conversion is never started, and none of its writes
// made, when its note cannot be written.
//
// A stored document whose rows are changed outside a conversion keeps a
// note of the same form (marked "edit") from its first row change until it
// is saved or left: its rows' writes, then, once the clerk leaves it by Esc,
// a mark and the abandon's own writes. A stopped program's note is undone
// whole, marked or not: the document as at its last save.
#ifndef ZUBO_DOCUMENTS_FORM_CONVERSION_NOTE_H_
#define ZUBO_DOCUMENTS_FORM_CONVERSION_NOTE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "documents/lines/giormag.h"
#include "documents/lines/modqp.h"
#include "documents/store/movidoc.h"
#include "platform/db/write_watch.h"

namespace documents::form {

struct ConversionNote {
  uint32_t source = 0;  // the source header's record
  std::string owner;    // the session at work (shell::SessionIdentity)
  // The source header as it was.
  std::string stato, identiprot, ordprot;
  std::string causale;  // the new document's causale
  int channel = 0;      // its e-invoice channel, for its numbers' counters
  std::string group;    // the group the new document joins
  uint32_t headersBefore = 0;  // the header table's records when the note was written
  uint32_t made = 0;           // the new document's header, once appended
  // The source of the conversion made just before this one in the same form
  // (a chain: an order into its DDT, the DDT into its invoice), whose work
  // is completed by this one's final save: undone after this one.
  uint32_t previous = 0;
  std::string chainField;      // the lines' field that takes the new protocol
  // The counters the new document takes its numbers from (document number,
  // VAT register order, sending number), with the value each held before.
  struct Counter {
    std::string type, before;
  };
  std::vector<Counter> counters;
  struct Line {
    uint32_t recno = 0;
    std::string chainBefore;
  };
  std::vector<Line> lines;
  // Every record write of the conversion's saves and rows, in order, with
  // what each changed field held before and after (the table named
  // relative to its folder: "anno:" or "dati:").
  struct Write {
    uint32_t seq = 0;  // its number among the conversion's writes
    db::RecordWrite write;
    bool made = false;  // told made; else only announced (perhaps never written)
    // What the repair writes to undo it, noted before it is written beside
    // the value each field held then, so that a repair cut short and run
    // again gives back only the difference it still owes: a figure others
    // moved since keeps their move. `targetMade` once the undo is on disk.
    bool hasTarget = false;
    bool targetDeleted = false;
    std::vector<std::pair<std::string, db::Value>> target;
    std::vector<db::Value> found;  // one per target field; empty in a note that did not keep them
    bool targetMade = false;
  };
  std::vector<Write> writes;
  // The note of a stored document's row changes rather than of a
  // conversion: its writes since it was opened or last saved, then, once
  // `abandoning` (the clerk left it by Esc and its abandon began), the
  // abandon's own. The repair takes them all back, the abandon's first.
  bool edit = false;
  bool abandoning = false;
  // "created": of a document its form created (sent through `channel`),
  // nothing of it saved yet: the repair deletes it too, with its numbers,
  // as its Esc does. "dues": of an invoice stored without its due dates,
  // nothing noted: the next start tells it.
  std::string kind;
  // A conversion's note its form let go of with its give-back cut short
  // (NoteGiveBackLeft): no form works on it any more, and the repair undoes
  // it at the next opening although its program still runs.
  bool left = false;
  // The new document, once a file of it left the firm (printed, previewed,
  // its e-invoice written): it is never given back, only completed.
  uint32_t printed = 0;
};

// Writes the head of the note of `note.source` (its noted writes and its new
// document apart, appended as they come); false when it could not be written.
bool WriteConversionNote(const ConversionNote& note);

// Writes the head of the note of the row changes of the stored document at
// header `recno` (causale `causale`, `kind` as the note's); false when it
// could not be written.
bool WriteEditNote(uint32_t recno, const std::string& causale, int channel = 0, const std::string& kind = "");

// Notes that the abandon of the changes noted for `source` begins (or,
// refused before its first write, that it no longer does); false when it
// could not be noted.
bool NoteAbandoning(uint32_t source, bool begins = true);

// Notes that the form giving back the conversion of `source` let go of it
// before the give-back was whole (a record held elsewhere): the next
// opening of a document on any workstation undoes the rest, so that no one
// works meanwhile on documents half given back. False when it could not be
// noted.
bool NoteGiveBackLeft(uint32_t source);

// Whether a note of `source` (a conversion's or a document's changes) is on disk.
bool ConversionNoted(uint32_t source);

// The note of the conversion of `source` with its noted writes, when its
// head is whole.
std::optional<ConversionNote> ConversionNoteOf(uint32_t source);

// Adds the new document's header to the note of `source`; false when the
// note could not be written again.
bool NoteConversionMade(uint32_t source, uint32_t made);

// Notes that the new document `made` of the conversion of `source` was
// printed (or its file written); false when it could not be noted.
bool NoteConversionPrinted(uint32_t source, uint32_t made);

// The row snapshot `rows` of the new document of `n` (its lines in the
// table `lines`) as its form held it: each line's quantity, price and
// discount as the conversion's first write of it found them, a line it
// appended counted as added.
void RowsAsConversionFound(const ConversionNote& n, const std::string& lines, std::vector<RowEntry>& rows);

// Removes the note of `source`; true when none is left.
bool RemoveConversionNote(uint32_t source);

// The sources of the conversions made before that of `source` in its form
// whose notes its final save removes (its chain), the latest first.
std::vector<uint32_t> EarlierConversions(uint32_t source);

// The chain's work ends at the final save of its last conversion: the notes
// of `source` and of the conversions before it go, the earliest first, so
// that a program stopped on the way leaves only later conversions noted,
// whose undo leaves the earlier ones as completed. True when none is left.
bool RemoveConversionChain(uint32_t source);

// While it lives, every record this thread writes to the firm's tables is
// announced in the note of the conversion of `source` before it is written
// (a write that cannot be announced is refused) and told made after, so
// that work cut short is undone whole. Nothing is noted when the conversion
// has no note.
class ConversionWrites {
 public:
  explicit ConversionWrites(uint32_t source);
  ~ConversionWrites();
  ConversionWrites(const ConversionWrites&) = delete;
  ConversionWrites& operator=(const ConversionWrites&) = delete;
  // Whether writes are being noted (the conversion has its note).
  bool Noting() const { return installed_; }
  // Whether a write was refused because the note could not be written.
  bool Failed() const { return failed_; }

 private:
  db::Status Note(const db::RecordWrite& w);
  void Made(const std::string& path, uint32_t recno);

  const uint32_t source_;
  db::WriteWatcher previous_;
  db::WrittenWatcher previousWritten_;
  // The write announced last, until it is told made.
  uint32_t announced_ = 0;
  std::string announcedPath_;
  uint32_t announcedRecno_ = 0;
  bool installed_ = false;
  bool failed_ = false;
};

// While it lives, the writes this thread makes to the firm's tables are
// kept (and made as asked), so that work which turns out to begin a
// conversion only afterwards (the management dialog storing the transport
// data of the document it shows) can be noted as that conversion's.
class RecordedWrites {
 public:
  RecordedWrites();
  ~RecordedWrites();
  RecordedWrites(const RecordedWrites&) = delete;
  RecordedWrites& operator=(const RecordedWrites&) = delete;
  // The writes made so far, in order (those a failure refused left out).
  std::vector<db::RecordWrite> Made() const;

 private:
  db::WriteWatcher previous_;
  db::WrittenWatcher previousWritten_;
  std::vector<std::pair<db::RecordWrite, bool>> writes_;  // each with whether it was told made
};

// Adds `writes`, made before the note of `source` was written, to that note
// as its first, so that its give-back takes them back; false when the note
// could not be written.
bool NoteWritesMade(uint32_t source, const std::vector<db::RecordWrite>& writes);

// Gives back to their counters the general protocol, document number, VAT
// order and sending number the header `h` stands on took, a new document of
// `causale` (sent through `channel`) deleted before it was kept: a counter
// goes back over its number when it is at the top, else the number is
// released and told unused when the form lets go (TellNumbersLeftUnused).
void GiveHeaderNumbersBack(MOVIDOC& h, const std::string& causale, int channel);

// The counters a new document of `causale` (sent through `channel`) takes
// its numbers from, each with its value now.
std::vector<ConversionNote::Counter> CountersOf(const std::string& causale, int channel);

struct ConversionRepair {
  std::vector<std::string> done;    // one line per conversion undone
  std::vector<std::string> failed;  // what could not be undone (its note stays)
};

// Undoes every conversion left noted by a program no longer alive (what its
// saves and rows wrote first, the last write first, then the conversion
// itself) whose documents no form of this or another workstation holds.
ConversionRepair RepairPendingConversions();

// The same before work on documents (a document or a year opened, the
// batch issue, the till): what was undone is told in an information box,
// what could not be in a warning; nothing when nothing was left.
void RepairConversionsOnOpening();

// Gives back, in the program at work on it, the conversion of `source`
// that is not to be finished (refused, or left by the clerk): what it wrote
// and nothing more, as a repair would once the program had ended; a record
// another workstation holds is waited for (SetGiveBackWait). `h` and
// `lines` are the form's header and row tables, which hold its locks. ""
// when given back whole, its note gone; else the reason, the note staying
// for the repair.
std::string GiveConversionBack(uint32_t source, MOVIDOC& h, GIORMAG& lines);

// Tells the clerk, in one box, which numbers the give-backs of this
// program since the last call left unused under their counters (others
// took numbers above them); nothing when none did. Told once the form
// that gave them back lets go of its records.
void TellNumbersLeftUnused();

// Holds, before the give-back of the conversions of `sources` (a chain, the
// latest first) writes anything, every record it would write, waiting for
// one another workstation holds as the give-back itself does; then lets
// go of all but the form's `h` and `lines`. "" when all could be held;
// else the words naming what is held elsewhere (the clerk stopped
// waiting), nothing written.
std::string HoldConversionsBack(const std::vector<uint32_t>& sources, MOVIDOC& h, GIORMAG& lines);

// What a give-back shows while it waits for a record another workstation
// holds: it looks at `step` (nullopt once the record is held, else the
// words saying what it waits for) until the wait is over, true, or the
// clerk stops waiting, false. Without one installed (a run with no
// windows) it waits unseen for the seconds a record lock waits.
using GiveBackWait = std::function<bool(const std::function<std::optional<std::string>()>& step)>;
void SetGiveBackWait(GiveBackWait wait);

// The message that refuses deleting the header at `recno` while a
// conversion it belongs to (as its source or its new document) is noted:
// under way, or left by a stopped program and not undone yet; "" when none is.
std::string ConversionPendingOn(uint32_t recno);

// The lists' deletion of the document `doc` stands on (ELIMOV): the
// conversions stopped programs left are undone first, and a document that
// still belongs to a noted conversion is not deleted, the user told which.
bool DeleteDocument(data::DataTable& doc, std::string_view cls, std::string_view side, std::string_view kind);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_CONVERSION_NOTE_H_
