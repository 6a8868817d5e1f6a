// The resource tables of the workshop without their windows: operators
// (MACCOP), machines and tools (MACCUT) and the revision log of a machine or
// tool (REVIS).
//
// Contract:
// - A new record's name is compared with the stored names padded to the
//   field's width, for equality: "AB" is a new name when "ABC" exists, and
//   confirming "AB" never lands on "ABC". The name of a stored record never
//   changes.
// - What the user typed is checked before anything is written: an empty
//   name, a number that is not one, a date that is not one, and a value the
//   field cannot hold are refused with a message naming the field by its
//   caption (data::Refusal, the control's object name). A new record is
//   written whole under its append's lock, a stored one under its record
//   lock (a record held elsewhere is told, naming the holder): nothing is
//   ever half-written.
// - Changes of a stored record go to the record the editor was opened on,
//   by its number, whatever the shared table object stands on meanwhile.
#ifndef ZUBO_PRODUCTION_CORE_RESOURCES_H_
#define ZUBO_PRODUCTION_CORE_RESOURCES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/refusal.h"
#include "plant/maccop.h"
#include "plant/maccut.h"
#include "plant/revis.h"
#include "platform/rt/date.h"

namespace production {

// A number typed in an edit ("1,5", "1.5", "1.234,5", blank for 0), by the
// program's one rule; nullopt when the text is no number.
std::optional<double> TypedNumber(std::string_view text);

// The hourly cost an editor proposes for `orest` standard hours: × OraSt for
// an operator (kind 0), also × OraStM for a machine ("M"), × OraStU for a
// tool ("U").
double ProposedCost(double orest, char kind = 0);

// Whether leaving the standard hours puts the proposed cost into a cost
// field holding `costText`: an empty or zero cost, or the cost proposed
// before (`proposed`), gives way; a cost the clerk typed stays as typed.
bool TakesProposedCost(std::string_view costText, std::string_view proposed);

// The outcome of a save: written (with the record's number), or refused
// (told: a refusal naming the field, or a message already shown).
struct SaveOutcome {
  bool written = false;
  uint32_t recno = 0;
  std::optional<data::Refusal> refusal;  // to be shown by the editor
  // A field the editor changed was changed another way by another
  // workstation meanwhile: nothing written, the clash told; the editor
  // shows what is stored there and counts the record as loaded again.
  bool changedElsewhere = false;
};

// What the operator editor holds, as typed.
struct OperatorInput {
  std::string nome, qualif, orest, costo, oretot, note;
};
// mode 'S': a new operator; 'M': record `recno`. Given what the editor
// showed when it opened (`loaded`), a change writes only the fields the
// editor changed (data::UpdateChanged): a total another work booked
// meanwhile stays.
SaveOutcome SaveOperator(plant::MACCOP& table, char mode, uint32_t recno, const OperatorInput& in,
                         const OperatorInput* loaded = nullptr);

// What the machine and tool editor holds, as typed.
struct MachineInput {
  std::string descriz, tipo, orest, costo, oretot, oreum, oreman, note;
  rt::Date dataman;
  bool datamanValid = true;  // false: the date typed is no date
};
// mode 'S': a new machine ("M") or tool ("U"); 'M': record `recno`, with
// `loaded` as SaveOperator.
SaveOutcome SaveMachine(plant::MACCUT& table, char mode, char kind, uint32_t recno, const MachineInput& in,
                        const MachineInput* loaded = nullptr);

// What an editor shows after a clash: a field it changed that nobody else
// did keeps what was typed; every other field shows what is `stored`.
OperatorInput Rebased(const OperatorInput& typed, const OperatorInput& loaded, const OperatorInput& stored);
MachineInput Rebased(const MachineInput& typed, const MachineInput& loaded, const MachineInput& stored);

// Asks with `question`, then deletes the current record of `table` under
// its lock; true when deleted. Nothing happens on an empty table.
bool DeleteResource(db::DbServer& table, std::string_view question);

// A maintenance that resets the counter: record `recno` gets DATAMAN `date`
// and OREUM 0, under its lock; true when written.
bool ResetMaintenance(plant::MACCUT& table, uint32_t recno, const rt::Date& date);

// The revision log of one machine or tool (MACREV without widgets).
class RevisionLog {
 public:
  struct Machine {
    std::string kind;  // "M" or "U"
    std::string name;  // DESCRIZ as stored
    double oreum = 0, oreman = 0, oretot = 0;
  };
  // Reads the machine from record `recno` of `machines`.
  static Machine Of(plant::MACCUT& machines, uint32_t recno, char kind);

  explicit RevisionLog(Machine machine, plant::REVIS* table = nullptr);
  plant::REVIS& Table() { return *table_; }
  bool IsOpen() const { return table_->IsOpen(); }

  // SALVA: stores a revision of `dateText` ("dd/mm/yy") and `description`
  // (cut to 40); a refusal names the field. True when stored.
  SaveOutcome SALVA(std::string_view dateText, std::string_view description);
  // RESET: the same, asking for the counter reset; the request stays for a
  // later SALVA when this one is refused.
  SaveOutcome RESET(std::string_view dateText, std::string_view description);
  // RIMUOVI: asks, then deletes the current revision under its lock.
  bool RIMUOVI();

  // A revision was stored while the reset was asked for: its date.
  std::optional<rt::Date> ResetDate() const { return resetDate_; }

 private:
  Machine machine_;
  std::unique_ptr<plant::REVIS> own_;
  plant::REVIS* table_;
  bool resetRequested_ = false;
  std::optional<rt::Date> resetDate_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_RESOURCES_H_
