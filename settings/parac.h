// PARAC: the accounting parameter table of a year folder. Exactly 26
// records, each with a fixed meaning by record number (the record number is
// the key; the label in PDEF is informative and rewritten on every save):
// records 1-9, 22 and 23 hold default accounts in SVAL, records 10-21 and
// 24-26 the progress of the definitive prints of the journal book and of the
// VAT registers (date, page, protocol; a VAT register's page record keeps in
// its DVAL the last day of the last period its pages summarised). A table of
// an earlier version ends at record 23: its public administration's register
// has no progress yet.
//
// Readers open the table shared for one operation and close it at once; the
// accounting page's save holds it exclusively, so it never overlaps a reader
// on another workstation. A register's progress is written under the locks
// of its three records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "data/datatable.h"
#include "platform/rt/date.h"

namespace settings {

inline constexpr int kParacRecords = 26;

// The label of record 1..26 ("Iva_V" ... "IP_o"); "" outside.
std::string_view ParacLabel(int record);

// The table class. The folder is the working year's (the table folders of
// the data layer); `file` overrides it as DataTable's does. The post-open
// check OKDB runs after the open.
class PARAC : public data::DataTable {
 public:
  explicit PARAC(bool shared = true, bool readOnly = false, std::string_view file = {});

  // The fields of the current record (blank, empty date, 0 past the end).
  std::string PDEF() const;
  std::string SVAL() const;
  rt::Date DVAL() const;
  double NVAL() const;
  bool PDEF(std::string_view v) { return FieldPut("PDEF", std::string(v)); }
  bool SVAL(std::string_view v) { return FieldPut("SVAL", std::string(v)); }
  bool DVAL(const rt::Date& v) { return FieldPut("DVAL", v); }
  bool NVAL(double v) { return FieldPut("NVAL", v); }
};

// Record-set repair on a table open exclusively: records 1-26 exist and are
// live (blank records appended, deleted ones among them recalled), every
// record after 26 is marked deleted, and all 26 carry their label. Values
// are left alone. False when a write failed.
bool RepairParac(PARAC& table);

// The default accounts, one per record 1-9, 22 and 23.
inline constexpr std::array<int, 11> kAccountRecords = {1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 23};

class ParacAccounts {
 public:
  // The code of an account record (1-9, 22, 23); other records hold none.
  const std::string& Get(int record) const;
  void Set(int record, std::string code);
  friend bool operator==(const ParacAccounts&, const ParacAccounts&) = default;

 private:
  static int Slot(int record);
  std::array<std::string, kAccountRecords.size() + 1> codes_{};  // last slot: anything else
};

// The run's account settings (shell::Glob().accounts, loaded at start-up)
// record by record, and back.
ParacAccounts FromSettings(const shell::AccountSettings& settings);
void ToSettings(const ParacAccounts& accounts, shell::AccountSettings* settings);

// Reads the eleven accounts of the working year's table (shared); trimmed
// of trailing blanks unless `keepBlanks` (the page shows the 20 characters
// as stored). nullopt when the table does not open; missing records read "".
std::optional<ParacAccounts> ReadParacAccounts(bool readOnly, bool keepBlanks);

enum class ParacSave { kSaved, kInUse, kWriteFailed };

// The accounting page's save: opens the table exclusively with a quiet open
// check (a table held by another workstation is not corrupt: the caller
// says so in its own words), repairs the record set, writes the labels of
// all 26 records and the accounts given (trailing blanks removed) into
// records 1-9, 22, 23, commits and closes. On kSaved the accounts also
// become the run's account settings; otherwise the table and the settings
// are left as they were as far as the engine allows.
ParacSave SaveParacAccounts(const ParacAccounts& accounts);

// The date up to which a register was printed definitively: the later of
// the journal book's date (record 10) and the register's own ("V" record
// 13, "A" 16, "E" 19, "P" the public administration's 24; "O", a sale of
// the sales register, 13); "Z" the latest of all. Empty date when unknown or the table does not open. `folder` names
// the year folder whose registers are asked ("" the working year's).
rt::Date ULDATA(std::string_view kind, std::string_view folder = {});
// The day on or before which no entry of type `kind` is written (saved,
// proposed or moved onto): ULDATA's day, or, when later, the last day of
// the last period (quarter or month) whose VAT summary a register of the
// kind printed on its definitive pages. A register printed up to a period's
// end closes that period even when its last entry is earlier: an entry
// written into it afterwards would contradict the summary already printed.
// Whether a stored entry is printed (and so no longer changes or goes)
// stays ULDATA's: an entry dated after the last printed one is on no page.
rt::Date EntriesClosedTo(std::string_view kind, std::string_view folder = {});
// Whether an entry dated `date` lies inside the books printed definitively
// up to `printed` (its type's ULDATA): such an entry no longer changes or
// goes.
bool PrintedDefinitively(const rt::Date& date, const rt::Date& printed);

// The progress of one register: the journal book "G" (records 10-12) and the
// VAT registers "V" (13-15), "A" (16-18), "E" (19-21), "P" (24-26), in the
// table of `folder` ("" the working year's). Each year's books are
// numbered on their own: a progress dated in another year than its year
// folder's (a folder made by copying the year before) reads as none, here,
// in the locked read and write below and in ULDATA.
struct RegisterProgress {
  rt::Date date;
  double page = 0;
  std::string protocol;  // trimmed
  // The last day of the last period (quarter or month) whose VAT summary the
  // register's definitive pages printed; empty when none is known (a table
  // written before it was kept, the journal book).
  rt::Date summarised{};
};
std::optional<RegisterProgress> ReadRegisterProgress(std::string_view reg, std::string_view folder = {});
// Clears the progress of every register (records 10-21, 24-26) in the table of
// `folder`, a new year's copy of the year before; the default accounts stay.
// False when the table does not open or a record cannot be written.
bool ForgetRegisterProgress(std::string_view folder);
// The same read under the locks of the register's three records, as a
// definitive print reads it when it starts: nullopt when the register is
// unknown, the table cannot be written, or a record is held by another
// workstation (then `refusal`, when given, says by whom).
std::optional<RegisterProgress> ReadRegisterProgressLocked(std::string_view reg, std::string* refusal = nullptr);
// Written after a definitive print, under the locks of the register's three
// records (only they change), and never backwards: a date earlier than the
// one recorded keeps the recorded date and number, the page is the greater
// of the two and the period summarised the later. Returns what is recorded
// now; nullopt when the register is unknown, the table cannot be written, or
// a record is held by another workstation (then `refusal`, when given, says
// by whom).
std::optional<RegisterProgress> WriteRegisterProgress(std::string_view reg, const RegisterProgress& progress,
                                                      std::string* refusal = nullptr);

}  // namespace settings
