// MoviformLogic: the document form without its widgets. It opens a document
// (new or stored) into a FormState, keeps the row snapshot in step with the
// rows the user enters, changes and removes, recomputes the totals, saves
// the header with its numbers, finishes the document (statistics, journal
// proposal, due dates), and undoes every row change when the form is
// abandoned. The window MOVIFORM shows FormState and forwards every key and
// button here; tests drive it directly.
//
// Contract:
// - Rows are written to GIORMAG (and stock moved through MODQP) the moment
//   they are entered, changed or removed; the snapshot ARIGHE remembers what
//   each row was at opening or at the last save, so that ABBANDONA can put
//   rows, extension records and stock back exactly. A refused stock change
//   writes nothing and leaves the row as it was.
// - A stored document is held by this workstation while the form is open:
//   its header record and all its rows are locked at opening (all or none);
//   when any is held elsewhere the form opens read-only with a warning.
// - Every record write happens under its record lock; a lock that cannot be
//   had stops the change with a message before anything is written.
// - SALVA is not re-entered: a second call while a pass runs (a key pressed
//   while the pass lets window events run) returns at once without doing
//   anything. A refused pass tells the user why and keeps what was typed,
//   but for a number typed over a stored one and refused by the clerk: the
//   box shows the stored number again.
// - A number typed by hand is asked about and stored with the counter of
//   its series held, so that no workstation hands it out or stores it in
//   between; no question is asked while a counter is held.
// - Messages go through the shell's boxes; dialogs through FormUi.
#ifndef ZUBO_DOCUMENTS_FORM_MOVIFORM_LOGIC_H_
#define ZUBO_DOCUMENTS_FORM_MOVIFORM_LOGIC_H_

#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "documents/form/form_host.h"
#include "documents/form/form_state.h"
#include "documents/form/form_ui.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/giormag.h"
#include "plant/upcomm.h"
#include "documents/print/pacod.h"
#include "documents/store/movidoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/inscad.h"
#include "items/core/picker.h"

namespace einvoice {
struct ReceivedLine;
struct ReceivedInvoice;
}

namespace documents::form {

struct ConversionNote;
struct TypedNumberHold;
struct FollowersHold;

// The text SALVA returns when the user refused a duplicate number.
inline constexpr char kRefusedDuplicate[] = "1";
// The text SALVA returns when the user kept a new document without rows from
// being saved (asked on a save by the clerk, SaveByKey).
inline constexpr char kRefusedEmpty[] = "2";
// The text SALVA returns to a call made while a pass runs.
inline constexpr char kSaveRunning[] = "Salvataggio in corso.";
// The text SALVA and the conversions return for a stored document another
// workstation deleted before the form held it.
inline constexpr char kDocumentDeleted[] =
    "Il documento è stato eliminato da un altro utente:\rnon può essere salvato né convertito.";

// The text SALVA returns for a document whose number is another's (a
// supplier's) left without its date.
inline constexpr char kDateMissing[] =
    "Inserire la data del documento nel campo \"Data\":\ril numero e la data sono quelli del documento ricevuto !";

// A stored document's save: its completion (F5), or its header only, the
// form kept open (a print's or a command's save). A first save is the latter.
enum class SaveMode { kComplete, kKeepOpen };

// The job orders a movement may be charged to (neither closed nor
// cancelled): protocol and description, in protocol order.
struct JobOrderName {
  std::string nprot;
  std::string descr;
};
std::vector<JobOrderName> OpenJobOrders();
// The open job order of number `nprot` (blanks aside); none when it is
// closed, cancelled or gone.
std::optional<JobOrderName> OpenJobOrder(std::string_view nprot);
// A job order as the name box lists it: its number, then its description,
// elided to the width of the box's other entries, so that two job orders of
// one description are told apart.
std::string JobOrderEntry(const JobOrderName& job);

class MoviformLogic : public FormHost, public items::ItemReceiver {
 public:
  // `header` is the opener's header table object (the form's server); when
  // null the form opens one of its own on the working year.
  explicit MoviformLogic(FormUi ui = {}, MOVIDOC* header = nullptr);
  ~MoviformLogic() override;
  MoviformLogic(const MoviformLogic&) = delete;
  MoviformLogic& operator=(const MoviformLogic&) = delete;

  // Construction: PREINIT takes the parameters and fills the lists; POSTINIT
  // opens the document (new or record params.recno) into the state.
  void PREINIT(const FormParams& params);
  void POSTINIT(const FormParams& params);
  // Both, in order.
  void Open(const FormParams& params);

  // FormHost.
  FormState& State() override { return st_; }
  MOVIDOC& Header() override { return *header_; }
  GIORMAG& Lines() override { return *lines_; }
  std::string SALVA() override;
  bool RefusalShown() const override { return reasonShown_; }
  void RICALCOLA() override;
  void ENDISBOTTOM(int level) override;
  void SETCAPTION() override;
  void NEWBOXANA() override;
  bool SALVAFUORI(const OutOfStockRow& row) override;
  bool NUOVO_ITEM(std::string_view code, double quantity) override;
  void SOTTOCOSTO(std::string_view code, std::string_view description) override;
  void RowTyped(uint32_t recno) override;
  std::string EXMOVI() override;
  void EVAPROT() override;
  std::string OK_ORDINE(std::string_view mark) override;
  bool CLIFOROK(std::string_view name, std::string_view side) override;
  void ABBANDONA() override;
  uint32_t ChangesNote() override;

  // F5 and the button: a pass whose refusal is shown (the result is the
  // same as SALVA's, which completes).
  std::string SaveByKey(SaveMode mode = SaveMode::kComplete);
  // F5 and the form's save button: on a read-only form, the completion of
  // an issued conversion, the entry proposal of an issued document still
  // out of the books (its lock released for the entry form, the form
  // closed), or the words of why nothing can be saved; otherwise SaveByKey.
  std::string SaveKey();
  // The form, standing on a conversion's source, remembers itself as it is
  // now: what GiveConversionBack puts it back to.
  void BeginConversion() { conversionStart_ = st_; }
  // Gives back what the pending conversion of the form wrote, and nothing
  // more (its note's writes, its new document with its numbers when one was
  // stored, the source's lines and header as they were), and ends it: the
  // form stands on the source again as the conversion found it. False when
  // it could not be done whole: the clerk is told, and the note stays for
  // the repair, marked as let go of with `earlier` (the chain's earlier
  // conversions, which are not given back then either).
  bool GiveConversionBack(const std::vector<uint32_t>& earlier = {});
  // A conversion made in this form whose new document is stored and whose
  // final save has not come is completed on the way by the completion's
  // own parts, the form staying open on the new document as stored, its
  // own rows shown. Before the next conversion of a chain (`forPrint`
  // false): as its final save would complete it (the sources fulfilled,
  // the statistics counted, an invoice's due dates made, whatever it came
  // from), once; its note stays until the chain's final save, which
  // proposes its entry before the chain's last document's. Before a print
  // (`forPrint`) of one whose rows are still its sources': the sources
  // fulfilled and its rows its own, so that what is printed is what is
  // stored; its final save then ends it as one with nothing left to
  // fulfil. False when it could not be completed (told).
  bool CompleteOnTheWay(bool forPrint);
  // A stored document's change kept by a save that leaves the form open (its
  // total no longer the opened one): its due dates made, its entry proposed
  // once the form lets it go, as its final save would.
  void CompleteKeptChange();
  // Invoicing, or an Issued conversion not completed on the way: what the
  // new document's own save makes (due dates, statistics, entry) is still
  // to be made.
  bool CompletionPending() const;
  // An Issued conversion: the new document no longer goes back, and
  // leaving it ends the chain as its final save would.
  bool IssuedConversionPending() const;
  // What the final save of the pending conversion's document would refuse
  // that the clerk can correct in the form (a credit note taking back more
  // than its invoice sold); "" when nothing. The print asks it first, so
  // that nothing is printed that its save refuses.
  std::string ConversionRefusal();
  bool Closed() const { return closed_; }
  // The header record the form stands on: the document's own, or its source's
  // while a conversion's new document waits for its first save (else 0).
  uint32_t HeaderRecNo() const { return st_.Stored() ? st_.record : st_.sourceRecno; }
  // The document was issued: from now on it is read-only; rows can no
  // longer be added, removed or saved, the form can still be left.
  void MarkIssued();
  // The form, read-only on the document it stood on (issued here or before,
  // closed), turns into that document's conversion: what kept the source
  // from changes is the source's; the new document is being made, editable,
  // with its own save and its own entry.
  void TakeNewDocument();
  // A file of the document (its PDF, its e-invoice or exchange file) was
  // written from this form: whatever its mark, it is never given back, nor
  // by the next start's repair should the program stop before its final
  // save (the conversion's note says so).
  void MarkPrinted();
  // Opened headless on the new document of the conversion `note` describes,
  // printed before its program stopped: takes up that conversion as its
  // form held it and ends it as its final save does (sources fulfilled,
  // statistics, due dates, the chain's notes gone). "" when done; else
  // what refused it, the note staying.
  std::string EndPrintedConversion(const ConversionNote& note);
  bool Saving() const { return saving_; }
  // The control a refused save or event asks the focus for ("" none).
  const std::string& FocusRequest() const { return focus_; }
  void ClearFocusRequest() { focus_.clear(); }

  // Duplicate numbers: "" or the text listing the documents that already
  // carry `number`.
  std::string DUPDOC(std::string_view number, std::string_view causale, std::string_view name);
  // E-invoice type index of a document of `causale` in `group` dated `date`,
  // read in the table of `headers` (left where it stood).
  static int FATDIFFE(MOVIDOC& headers, const std::string& causale, const std::string& group, const rt::Date& date);
  // Whether the firm has registered a site besides the main one: without
  // one, no document is asked for its site.
  static bool FirmHasSites();

  // Header field events: the control that lost the focus, a combo choice,
  // the code field's text changing.
  void EDITFOCUSCHANGE(std::string_view control);
  void LISTBOXSELECT(std::string_view control);
  // True when the stored document holds rows that booked stock at its site
  // (an order, or a document made from an order in this session, does not).
  bool SiteHeldByStock() const;
  void EDITCHANGE(std::string_view control);

  // Row edits made in the grid: the line (record `recno`) already holds the
  // new value; these carry it to stock, job order and snapshot, or put the
  // old value back.
  void M_QTA(uint32_t recno, double quantity);
  void M_PREZZO(uint32_t recno, double price, std::string_view discount);
  void M_DESC(uint32_t recno);
  void M_COD(uint32_t recno);
  // Grid edit entry points: write the value into the line, then call the
  // handler above (what the grid's notification does).
  bool EditQuantity(uint32_t recno, double quantity);
  bool EditPrice(uint32_t recno, double price, std::string_view discount);
  bool EditDescription(uint32_t recno, std::string_view description);
  // Switches line `recno` between base and derived unit.
  void UMS(uint32_t recno);
  // F6: removes line `recno` (0: none selected, nothing happens).
  void RIMUOVI(uint32_t recno);
  // No due date in the working year's agenda yet.
  static bool AgendaEmpty();
  // F2: the item picker.
  void AGGIUNGI();
  // The non-stock row button.
  void FUORIMAG();
  // One row by item code (row save of the rows helper).
  bool SALVARIGA(std::string_view code, double quantity, double price = 0);
  // The item a picker stands on, as a row (items::ItemReceiver).
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;

  // Copies the rows of the customer's last sale into the document.
  void CopyLastSale();
  // Stores a new document, then copies the last sale into it.
  void CopyLastSaleNow();

  // Rows of an earlier order, or of an other movement closed into this
  // invoice.
  void IMPORTAORD();

  // A received e-invoice imported into this purchase document.
  void IMPOFAT();
  // One line of a received e-invoice as an item row (the row save);
  // `written` tells whether a row was written for it.
  bool SaveInvoiceLine(const einvoice::ReceivedLine& line, bool* written = nullptr);

  // The public-administration references of a sales document (RIFPA): a
  // new document is saved first (its refusal is shown and comes back, and
  // nothing else happens); `dialog` shows
  // them (PACOD) and gives back whether it was confirmed and the office
  // code, which then becomes the header's.
  struct PaDialogResult {
    bool ok = false;
    std::string office;
  };
  std::string RIFPA(const std::function<PaDialogResult(const PacodArgs&)>& dialog);
  // The e-invoice document type (CODFAT): `dialog` is shown the entries of
  // ACAUSALI, the invoice kind, the entry now chosen and whether the
  // document may change, and gives back the position chosen (0 none), which
  // the document then shows and stores.
  void CODFAT(const std::function<int(const std::vector<std::string>& entries, int kind, int preselect,
                                      bool changeable)>& dialog);

  // Rows read from the barcode terminal.
  void READBC();

  // Attachments.
  void FILLDOC();
  void ALALLE();
  void OPALLE();

  // Tools.
  void SCADENZE();
  void SETSCABO();
  // The due-dates button dressed for a job order: the register as a picker.
  void CHOOSECOMM();
  // Gives the stored document the job order `nprot`, charging it with the
  // rows already held (all or nothing); false (told) when refused.
  bool SetJobOrder(std::string_view nprot, std::string_view descr);
  void SELCOM(std::string_view protocol, std::string_view description);
  void RIGEXT(uint32_t recno);

  // The lines of the document, in the grid's order (component lines hidden).
  std::vector<uint32_t> VisibleRows();

  // The taxable amount and VAT of a line as the grid's computed columns show them.
  // The total the invoice states, as the form shows it (CTOTALE): the
  // shown taxable amount and VAT under the document discount, taken from
  // each group of the invoice's summary (InvoiceAmounts), as the lists'
  // InvoiceTotalOf takes it from the stored document.
  double InvoiceTotalShown() const;
  // A line's amount by the one rule of a stored row (pricing::LineAmount)
  // with `decimals`, and its VAT to the cent.
  static double CALCIMPO(const GIORMAG& line, pricing::AmountDecimals decimals);
  static double CALCIVA(const GIORMAG& line, pricing::AmountDecimals decimals);
  // The decimals the document's lines are priced with: those it was stored
  // with, or today's for a new one or one priced again.
  pricing::AmountDecimals RowDecimals() const;

 private:
  std::string Save(SaveMode mode);
  std::string SavePass(SaveMode mode);
  duedates::InscadArgs DueDatesArgs(bool message) const;
  std::string CheckHeader();
  // Whether the subject's VAT regime, changed since the document was
  // stored, re-prices its rows: the clerk's Yes, asked before the save holds
  // anything for its writes.
  bool RegimeChangeAccepted(bool firstPass);
  // The books of the entries the save changes (the document's own when
  // `entryChanges` and it has one, its payments' when they follow its
  // number or date, `followersEnding` closing the words of a refusal),
  // held into `books` as an entry's save holds them, from after the clerk's
  // last answer to the save's last write of an entry: a definitive print
  // of them running elsewhere is waited for, and what a print took is read
  // again under the hold. "" when held, else why the save is refused
  // (nothing held).
  std::string HoldEntryBooks(bool entryChanges, const std::string& followersEnding,
                             std::vector<settings::BookHold>* books);
  bool WriteHeader(bool firstPass, bool repriced);
  // The final save: "" when done (or left open for what it told), else the
  // words of a refusal (told) that wrote nothing and keeps the form open.
  std::string Finish();
  // The way out that keeps a document the form can no longer change (an
  // issued conversion, an invoice of a DDT left read-only): its completion.
  std::string KeepWhole();
  // A credit note's final save lowers the due dates of the invoices of its
  // group in every year: they are held (creditedDues_) before its first
  // write, until the form lets its documents go. "" when held or when there
  // is nothing to hold; else the refusal, told, naming the due date another
  // workstation keeps (nothing held).
  std::string HoldCreditedDues();
  // The fulfilment of the pending conversion's sources and the document's
  // statistics, as the save that completes it makes them; `notice` gets
  // what the clerk is to be told. False when the fulfilment was refused
  // (told): the conversion stays pending.
  bool FulfilAndCount(std::string* notice);
  // FulfilAndCount under the conversion's note, with an invoice's due dates
  // when `dueDates`; false when refused (told) or, its note failing, the
  // form closed.
  bool FulfilPending(bool dueDates, std::string* notice);
  // The form on the new document's own rows once its sources are
  // fulfilled, `notice` told; false when another workstation holds a row.
  bool StandOnOwnRows(const std::string& notice);
  // The due dates the finishing save of an invoice makes (automatic due
  // dates on), or the words in `notice` telling how to make them; true
  // when another workstation held them past the wait and none were made.
  bool FinishingDueDates(std::string* notice);
  // The chain of conversions made in this form, as leaving it splits it: a
  // document printed (or its file written) at an earlier step has left the
  // firm, so that conversion and those before it stay as the chain
  // completed them on the way; only the later ones go back with the
  // pending one.
  struct LeftChain {
    std::vector<uint32_t> back;  // the earlier conversions given back, the latest first
    uint32_t kept = 0;           // the source of the latest one kept, 0 none
  };
  LeftChain ChainBeingLeft() const;
  // Once the pending conversion went back: the earlier ones of `chain` that
  // go back follow it, the latest first, then the kept part's notes go, as
  // its final save would remove them. False when one could not go back
  // (told; the repair undoes it once the program has ended).
  bool EndLeftChain(const LeftChain& chain);
  // Gives back this form's conversion and the earlier ones of its chain
  // that go back, keeps the printed part, proposes the entries of what stands,
  // and closes the form, once all they write is held (waiting for another
  // workstation's holds); false, the clerk told, nothing written and the
  // form open, when something stays held elsewhere.
  bool LeaveGivingBack(const LeftChain& chain);
  // An invoice stored without its due dates (another workstation held them
  // past the wait): the form stays open, read-only, and its next save makes
  // the stored invoice's due dates and nothing else, then closes.
  void KeepOpenForDueDates();
  std::string SaveDueDatesOnly();
  // The entries of the documents the chain completed on the way, kept
  // without its final save (left by Esc), proposed in turn once the form
  // no longer holds them.
  void ProposeChainEntries();
  // The form lets its documents go: unlocked, their entries proposed (`proposing`), closed.
  void LetGo(bool proposing) { UnlockAll(); if (proposing) ProposeChainEntries(); Close(); }
  // The invoice's due dates (INSCAD, `message` as there). Those it writes
  // for an invoice whose payments stand already (taken while it had none)
  // are settled by them at once, as a payment settles them; `headerHeld`:
  // the form holds the invoice's lock.
  std::vector<tables::Instalment> WriteDueDates(bool message, bool headerHeld);
  void FillFromHeader();
  bool LoadRows();
  // The snapshot entry of the line `g` stands on, as it is now.
  static RowEntry EntryOfLine(GIORMAG& g);
  // The payments and due dates of the stored `undated` document take the
  // date it was given.
  void DateUndated(const PaidDocument& undated);
  // What the rows of the snapshot add up to, as RICALCOLA keeps it: the
  // amounts before the header discount.
  struct RowSums {
    double taxable = 0, mater = 0, cost = 0, services = 0, serviceCost = 0, expenses = 0, expenseCost = 0, free = 0;
    std::vector<std::pair<double, double>> groups;  // {rate, taxable}
    std::vector<documents::VatGroup> byCode;
    bool stockRows = false;    // a row moves stock (LRICALC)
    bool rowDiscount = false;  // a row has a discount, or the setting asks for the column (LTMPSCO)
  };
  RowSums SumRows();
  void ApplySubject(std::string_view name, bool* focusPayment);
  void QueueOrSaveExpense(const std::string& code, double times, const std::string& tag);
  std::string SiteName() const;
  // Fills the name box with the job orders a job-order movement may name.
  void OfferJobOrders();
  // The grid's rows: the chain of the reason chosen, this document's.
  void ChainRows();
  // Takes the job order the name box names (its entry, or a description no
  // other open job order bears); false when none. Rows already charged keep
  // theirs.
  bool TakeJobOrder();
  // MODQP on the snapshot with the document's letters and sites.
  bool Stock(std::vector<ChangeEntry>& changes);
  // Appends a row filled by `fill` with the next row key; with `book` it
  // takes the document's stock mark and moves its stock (a refusal takes it
  // out again). Its record number, 0 when it was not kept.
  uint32_t AppendImportedRow(const std::function<void(GIORMAG&)>& fill, bool book);
  bool RowLineLocked(uint32_t recno);
  // A row change is written at once: a form that cannot save its stored
  // document (held by another workstation, or open read-only) writes none
  // and says why.
  bool DocumentWritable();
  // RIMUOVI of a row a pending conversion took from its source.
  void DropTakenRow(uint32_t recno);
  // The change of the line `r` (the rows table standing on it) to the job
  // order it carries, or to `comprot` when the line is about to be given
  // that one: nullopt when the line charges none.
  // The charge carries what the line counted as produced and its quantity
  // before the change.
  std::optional<plant::JobCharge> JobChargeOf(const RowEntry& r, double qty, double value,
                                              std::string_view comprot = {}) const;
  // Writes into the line `recno` (locked by the caller) what it counts as
  // produced once the reserved charge `c` is booked; nothing for a line
  // that keeps no count.
  void KeepMade(plant::JobBooking& job, const plant::JobCharge& c, uint32_t recno);
  void UnlockAll();
  void Close();
  void Events();
  // Disables a control for as long as the form is open (ENDISBOTTOM(0) does
  // not bring it back).
  void Disable(const std::string& control);
  // The rounding rows that bring the imported rows' rates to the summary
  // of the received invoice, and the clerk told of the difference.
  void AddSummaryRoundings(const einvoice::ReceivedInvoice& inv);
  // An imported document not saved since its import, and the attachment
  // (DOC record and file) the import made: leaving the form takes them out.
  bool importPending_ = false;
  std::pair<uint32_t, std::string> importAttachment_;
  void DropPendingImport();

  FormUi ui_;
  FormState st_;
  std::unique_ptr<MOVIDOC> ownHeader_;
  MOVIDOC* header_ = nullptr;
  std::unique_ptr<GIORMAG> lines_;
  // The decimals of the stored document as it opened.
  std::optional<pricing::AmountDecimals> openedDecimals_;
  // The stored header's figures as the save pass found them (a stored
  // document), and whether its entry lies in the books printed definitively.
  std::optional<EntryFigures> storedFigures_;
  std::unique_ptr<duedates::SettlementHold> creditedDues_;  // HoldCreditedDues
  bool entryPrinted_ = false;
  double openedTotal_ = 0;  // the stored document's total as the form opened it
  std::optional<FormState> conversionStart_;  // the form on the source of its latest conversion
  // The invoices and credit notes a chain made in this form completed on the
  // way, waiting for their entries: proposed at the chain's final save, the
  // earliest first, once the form no longer holds them.
  std::vector<uint32_t> entriesOfChain_;
  // The form's document joins them, once, when it has no entry.
  void WaitForOwnEntry();
  // What MarkIssued took from a form that was editable: the grid's look and
  // the buttons it disabled.
  struct BeforeIssue {
    bool readOnlyGrid = false;
    std::vector<std::string> enabled;
  };
  std::optional<BeforeIssue> beforeIssue_;
  // The form stands on the new document of a conversion still noted.
  bool ConversionDocument() const;
  // Such a document printed here becomes an Issued conversion; false on
  // any other document.
  bool IssueConversion();
  // The number box holds a number the save asks the duplicate question
  // about: any number of a document not stored yet, another than the
  // stored one of a stored document.
  bool NumberAskedAtSave();
  // What the header would record of the document from the form's boxes.
  EntryFigures FormFigures();
  // The entry form a finished save opens (kEntryNew, kEntryStored,
  // kEntryFollowing of form_ui.h), -1 none; `notice` gets what the clerk is
  // told of an entry left with other figures than its document's.
  int EntryAfterSave(std::string* notice);
  // A document whose entry a save will propose (a new one, or a stored one
  // with none yet) registered on a day its books are printed definitively
  // to: the clerk is told before anything is written and offered the first
  // day after the print as its registration date, which `registered` gets
  // (the document keeps its own date). "" when the save may go on; the
  // refusal, told, when nothing is to be written.
  std::string PrintedDayRefusal(bool firstPass, bool finishing, std::optional<rt::Date>* registered);
  // The number typed in the box asked about with the counter of its series
  // held, and `hold` left holding it once nothing more is to be asked, for
  // the pass to store the number under it. "" when it may be stored;
  // kRefusedDuplicate on the clerk's No (the question's default), with the
  // number its counter would give instead in `free` when it has one; else
  // the refusal, told.
  std::string HoldTypedNumber(std::optional<TypedNumberHold>& hold, std::string* free = nullptr);
  // The number box left with a number the save would ask about: the
  // question is asked there, where the clerk's keys stop, and not later in
  // the middle of the first row's keys; a Yes holds for the save, which asks
  // again only what changed since. True when the clerk refused the number.
  bool AskTypedNumberOnLeaving();
  std::string numberAccepted_;  // the duplicate question the clerk said Yes to
  // The question about a number `last` (the counter's) reaches that no
  // stored document holds; "" when there is none to ask.
  std::string HandedOutQuestion(long long last);
  // The section the form's own documents are numbered in: the stored
  // header's, else the public bodies' "P" for their invoices and notes.
  std::string NumberSection();
  // The section the number box names after its digits ("1-P": the public
  // bodies' series) on a sales invoice or credit note; "" when none.
  std::string TypedNumberSection();
  // The series the number box's number is checked in: the section typed
  // with it, else the form's own; and the counter of that series.
  std::string SeriesSection();
  std::optional<std::string> SeriesCounter();
  // Why the number box's section cannot be stored for this customer (his
  // documents take another series); "" when it can.
  std::string ForeignSectionText();
  // A stored document whose number box holds another number: "" when the
  // change may go on (nothing to ask, or the clerk's Yes, which holds for
  // that number), kRefusedDuplicate on the clerk's No, else why the number
  // stays (told). On a refusal the box shows the stored number again.
  std::string NumberChangeRefusal();
  std::string changeAccepted_;  // the number the clerk said Yes to changing to
  // The question of NumberChangeRefusal and DateChangeRefusal, asked unless
  // `refused` already says why the `typed` value stays; on a refusal the
  // stored value is shown again and the focus asked for `box`.
  template <typename Value>
  std::string StoredChangeRefusal(std::string refused, const Value& typed, Value& accepted,
                                  const std::string& question, const char* box,
                                  const std::function<void()>& showStored);
  // The payments and due dates of the stored document `before` (its
  // number and date before the save) take the number its header holds now,
  // written through `held`.
  void FollowNumber(const PaidDocument& before, FollowersHold& held);
  // Why a stored document's number or date may no longer change: it has
  // left the firm (its e-invoice written, or a payment's entry printed
  // definitively); each text closed by `ending`, "" when it has not.
  std::string LeftTheFirmText(const std::string& ending);
  // The date box of a stored document holds another date than its own
  // (both dates given).
  bool DateAskedAtSave();
  // A stored document whose date box holds another date: "" when the
  // change may go on (nothing to ask, or the clerk's Yes, which holds for
  // that date), kRefusedDuplicate on the clerk's No, else why the date
  // stays (told). On a refusal the box shows the stored date again.
  std::string DateChangeRefusal();
  rt::Date dateAccepted_;  // the date the clerk said Yes to changing to
  // Why a stored document's date may no longer change: it has left the
  // firm, or a receipt of it is at the bank; "" when it may.
  std::string DateKeptText();
  // The payments and due dates of the stored document `before` (its
  // number as it stands and its date before the save) take the date its
  // header holds now, written through `held`.
  void FollowDate(const PaidDocument& before, FollowersHold& held);
  // The number (as its due dates carry it) and date the document had before
  // a change of them some of its due dates did not take: none is made under
  // its new ones while they stand.
  std::optional<std::pair<std::string, rt::Date>> duesFormerly_;
  // The note of the stored document's row changes since it was opened or
  // last saved: asked for (at the first change), and written.
  bool editNoteAsked_ = false;
  bool editNote_ = false;
  // Removes that note once the changes are saved or undone.
  void DropEditNote();
  bool saving_ = false;
  bool askIfEmpty_ = false;  // a save by the clerk: a new document without rows is asked about
  bool emptyConfirmed_ = false;  // the clerk said yes to storing this document without rows
  bool savingForDueDates_ = false;  // the save runs for the due-date key, which makes them next
  bool closed_ = false;
  bool headerSuspended_ = false;
  void ResumeHeader();  // the header's notification back, once the form suspended it
  std::set<std::string> permanentlyDisabled_;
  // Source rows removed from a pending conversion: their lines stay their
  // source's, out of this document's grid and totals.
  std::set<uint32_t> droppedRows_;
  // COSTO_C, COSTO_S, COSTO_V of each stored row at opening or at the last
  // save: the cost fields that price edits change and abandoning restores.
  std::map<uint32_t, std::array<double, 3>> costs_;
  void RememberCosts();
  // A row's unit at opening or at the last save, with its quantity, price
  // and produced count in that unit, taken at its first switch between its
  // item's two units: abandoning puts the line back in it.
  struct UnitAtOpening {
    std::string unit;
    bool lu2 = false;
    double uc = 0;
    double qty = 0;
    double price = 0;
    std::optional<double> made;
  };
  std::map<uint32_t, UnitAtOpening> unitsOpen_;
  // The lot-code rows each removed stored row took with it, which an
  // abandon brings back with the row.
  std::map<uint32_t, std::vector<uint32_t>> removedLots_;
  // The unit cost that values a sales row's stock movements when the row
  // has none: the net price at its first quantity change, kept so that a
  // later change, removal or abandon values the same quantity alike.
  std::map<uint32_t, double> valuing_;
  bool jobFromName_ = false;
  bool lastSalePending_ = false;  // the last sale waits for the document's site  // CCOMPROT was taken from the name box
  bool reasonShown_ = false;  // the refusal of the last pass was already shown
  bool reasonsMissing_ = false;  // no movement reason made yet (other movements)
  std::string focus_;         // the control a refused pass asks the focus for
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_MOVIFORM_LOGIC_H_
