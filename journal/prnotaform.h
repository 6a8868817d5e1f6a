// PRNOTAFORM: the journal entry form. One entry: its header (a MOVIDOC
// record) above, its lines in a grid below, the totals and the balance at
// the foot. Opened by the journal list for a new or a stored entry, and for
// a document's or payment's entry (OpenDocumentEntry) with its lines
// proposed from the document.
//
// Contract:
// - The form works on the tables of its own year folder (the entry's year:
//   that of the header it hangs on, for a document's or payment's entry, so
//   that header and lines are never split between two years) and on a
//   header table object of its own; it never moves the program's working
//   year, so other windows are never affected.
// - Its lines live in the form (EntryLines): two forms never mix them.
// - A stored entry is locked while the form is open (read-only, with a
//   warning, when another operator holds it); closing the form, by save or
//   by Abbandona, releases the lock.
// - The save (SALVA) writes only when every check and lock passes; then the
//   form closes and `saved` tells the opener the header's record.
// - A document's first entry is proposed from the document as the form read
//   it, without holding it: its save is refused, naming what changed and
//   writing nothing, when another workstation changed the document's date,
//   number, subject or figures meanwhile. A payment's proposal marks the
//   payment's entry as being made while it is open
//   (settings::EntryProposalMark): a definitive print of its day waits for
//   it. A payment whose entry can no longer be saved is taken back whole,
//   and the form closes. Left unsaved, the proposal asks whether the
//   payment is taken back whole or kept to be entered later. A document's
//   proposal is noted while it stands (documents::NoteProposedEntry): a
//   program that ends with it unanswered has the next start tell the clerk
//   the document is not in the books.
// - Attachments open only inside the year's "doc/" folder, through the
//   desktop's viewer, never run.
// - Due dates (with "Scadenze automatiche" at the save, else by the
//   SCADENZE button) are made only for a sale or purchase entry of its own:
//   the entry of a document or payment leaves the document's to its form.
#ifndef ZUBO_JOURNAL_PRNOTAFORM_H_
#define ZUBO_JOURNAL_PRNOTAFORM_H_

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/changed_fields.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "journal/core/entry_lines.h"
#include "journal/core/entry_save.h"
#include "journal/core/journal_list_logic.h"
#include "journal/core/proposals.h"
#include "journal/core/year_tables.h"
#include "platform/rt/date.h"
#include "settings/book_hold.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTableView;

namespace journal {

// The document an entry is proposed from.
struct DocumentData {
  rt::Date date;          // entry date given by the caller; empty: today
  std::string numDoc;
  rt::Date dataDoc;
  std::string name;       // customer's or supplier's name
  std::string causale;    // the document's three letters
  double amount = 0;
  bool splitPayment = false;  // a sales invoice or credit note whose VAT is split payment
};

struct EntryOpening {
  int openingKind = 0;            // 0 new entry; else the stored entry of the header record
  uint32_t balanceRecord = 0;     // opening balance: its stored header, 0 none
  rt::Date balanceDate;           // opening balance: its date
  std::string headerFolder;       // folder of the header table ("" the working year's)
  uint32_t headerRecno = 0;       // the header record of a stored entry or of the document
  std::optional<DocumentData> document;
  std::vector<VatRow> vatRows;
  std::string registrationFile;   // a caller's file the save appends its line to ("" none)
  char mode = 'P';                // 'P' journal list, 'M' / 'S' document or payment, 'B' opening balance
  // A stored entry (openingKind 2) of `document` proposed again from it.
  bool followDocument = false;
};

// The account picker of the chart of accounts, opened on a node of the chart
// of the year folder `folder` (the form's own year); nullopt when closed
// without a choice. Installed by the program; without it an account must be
// typed whole.
using AccountPicker =
    std::function<std::optional<Account>(QWidget* owner, const std::string& node, const std::string& folder)>;
void SetAccountPicker(AccountPicker picker);

class EntryLinesModel;

class PRNOTAFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  PRNOTAFORM(QWidget* owner, EntryOpening opening);
  ~PRNOTAFORM() override;

  // The controls, by their names.
  QLineEdit* CDATAPROT() const { return dataProt_; }
  QLineEdit* CNUMDOC() const { return numDoc_; }
  QLineEdit* CDATADOC() const { return dataDoc_; }
  QComboBox* CCBCAUSALE() const { return reason_; }
  QComboBox* CBCECO() const { return costCentre_; }
  QComboBox* CBALLE() const { return attachments_; }
  QLineEdit* CNOTE() const { return notes_; }
  QLineEdit* CTOT_DARE() const { return totDare_; }
  QLineEdit* CTOT_AVERE() const { return totAvere_; }
  QLineEdit* CTOT_IVA() const { return totIva_; }
  QLineEdit* CSALDO() const { return saldo_; }
  QLabel* FT_DA() const { return side_; }
  QLabel* FT_IVACONTO() const { return vatAccount_; }
  QLabel* SC_STATO() const { return state_; }
  // Why the number and the document date cannot be changed here; hidden
  // for an entry of its own.
  QLabel* SC_NOTADOC() const { return numDocNote_; }
  QTableView* Grid() const { return grid_; }

  EntryLines& Lines() { return lines_; }
  const EntryState& State() const { return state_data_; }
  const std::string& YearFolder() const { return folder_; }
  bool ReadOnly() const { return readOnly_; }
  // Whether this form holds the stored entry whose header is `recno` of the
  // year folder `folder`.
  bool Holds(const std::string& folder, uint32_t recno) const;
  const std::string& AppliedReason() const { return applied_; }

  void ADDRIGA();
  void DELRIGA();
  void SCADENZE();
  void ALALLE();
  void OPALLE();
  // The reason box left with another reason (its focus lost, or a save
  // asked meanwhile): the new reason's lines replace the old ones.
  void ReasonChosen();
  // Totals, balance and buttons from the lines.
  void RICALCOLA();

 signals:
  void saved(uint32_t headerRecno);

 protected:
  bool Save() override;
  // A payment's first entry proposal left unsaved: the clerk is told the
  // payment stands without its entry and asked whether to take it back
  // whole (No, the default, keeps it, saying where its entry is made
  // later). False when the payment could not be taken back (told): the
  // proposal stays.
  bool QueryAbandon() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Keys typed in the line grid act on the cell, never on the whole entry:
  // Enter confirms the cell (it does not save); Esc with a cell open drops
  // the cell's edit (eventFilter; it does not abandon the entry).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The amount or code still in a cell's editor reaches its line.
  void CommitOpenCell();
  void Prepare();
  void BuildControls();
  void OpenNew();
  void OpenStored();
  void OpenDocument();
  // The stored entry's lines replaced by the proposal from its document.
  void FollowDocument();
  void OpenBalance();
  void ApplyReason(const std::string& reason);
  void RefreshDueSubject();
  void LoadAttachments(const std::string& select);
  void SetReadOnly();
  // A document's or payment's number and date are the document's: shown,
  // not typed over (the save never writes them), the form saying where
  // they are changed.
  void KeepDocumentNumber(const std::string& causale);
  LineServices Services();
  std::string MasterFor(const std::string& causale) const;
  EntryHeaderInput HeaderInput() const;
  // A proposal's document read again under its lock: false, told and
  // released, when held elsewhere or changed since the form read it;
  // `held` says whether the lock was taken here.
  bool ProposedDocumentUnchanged(bool* held);

  EntryOpening opening_;
  std::string folder_;
  int year_ = 0;
  std::unique_ptr<data::DataTable> header_;
  EntryLines lines_;
  EntryState state_data_;
  std::string applied_;
  bool steppingReasons_ = false;  // a key is moving the closed reason box
  bool choosingReason_ = false;   // a reason's choice is being applied
  std::string subjectAccount_;
  std::optional<DueSubject> dueSubject_;
  rt::Date entryDate_;
  bool readOnly_ = false;
  // The entry's header is a document's or payment's record (its CAUSALE).
  bool documentBorne_ = false;
  bool locked_ = false;
  // The record this form holds is said to be open here, by the entry it
  // shows, when another window of the program is refused it.
  data::LockHolderName holderName_;
  // Held while the form proposes a payment's first entry.
  settings::EntryProposalMark proposalMark_;
  // The note of a document's entry proposed and not yet answered ("" none).
  std::string proposalNote_;
  // The form proposes a payment's first entry, opened by its recording.
  bool paymentProposal_ = false;
  // A proposal's document as the form read it (empty for any other entry).
  std::vector<data::FieldEdit> proposedFrom_;

  QLineEdit* dataProt_;
  QLineEdit* numDoc_;
  QLineEdit* dataDoc_;
  QComboBox* reason_;
  QComboBox* costCentre_;
  QComboBox* attachments_;
  QLineEdit* notes_;
  QLineEdit* totDare_;
  QLineEdit* totAvere_;
  QLineEdit* totIva_;
  QLineEdit* saldo_;
  QLabel* side_;
  QLabel* vatAccount_;
  QLabel* state_;
  QLabel* numDocNote_;
  QTableView* grid_;
  EntryLinesModel* model_ = nullptr;
};

// The grid's model: the visible lines of an entry; every edit runs the line
// rules and then `changed`.
class EntryLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kConto, kDa, kDescon, kDare, kAvere, kCodIva, kIva, kColumns };
  explicit EntryLinesModel(EntryLines& lines, QObject* parent = nullptr) : QAbstractTableModel(parent), lines_(lines) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  void Reload();
  // Redraws after the rules changed amounts; reloads when lines came or went.
  void Refresh();
  // The line index of a grid row; -1 when none.
  int LineAt(int row) const;

 signals:
  void changed(int column);

 private:
  EntryLines& lines_;
  std::vector<int> rows_;
  bool readOnly_ = false;
};

// The entry form of this program that holds the stored entry whose header
// is `recno` of the year folder `folder`, shown or not; null when none.
PRNOTAFORM* FormHolding(const std::string& folder, uint32_t recno);

// Opens the entry form, not modally, for the current record of a document
// or payment header (`doc`): an entry of its own when it has none yet,
// else its stored entry. It is owned by the root of `owner`'s windows (none
// when `owner` is a dialog without an owner), so it stays until saved or
// left whatever becomes of the window that asked.
// `followDocument`: a stored entry is proposed again from the document's
// figures (its reason kept), and saving it replaces its stored lines.
PRNOTAFORM* OpenDocumentEntry(QWidget* owner, const data::DataTable& doc, const rt::Date& entryDate, double amount,
                              std::vector<VatRow> vatRows, bool followDocument = false);

}  // namespace journal

#endif  // ZUBO_JOURNAL_PRNOTAFORM_H_
