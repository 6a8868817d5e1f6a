// The open document of the document form MOVIFORM, as the form's logic and
// every helper that works on an open document (row save, fulfilment,
// document actions) read and change it: the opener's parameters, the
// causale letters, the modes and marks, the values of the header controls,
// the subject's conditions and the row snapshot ARIGHE.
//
// Contract:
// - Plain data: nothing here reads or writes a table. The form's logic
//   (MoviformLogic) fills it at opening and keeps it in step; a window shows
//   `ctl` and writes back what the user typed before calling the logic.
// - One-letter causale parts (CCLASSE, CLATO, CTIPODOC) hold one character
//   or are empty, never blank-padded; protocols are right-aligned in 12 as
//   the header stores them.
// - ARIGHE holds one entry per line of the document (component lines of a
//   complex item included), in the order the lines were loaded or added.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_STATE_H_
#define ZUBO_DOCUMENTS_FORM_FORM_STATE_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/lines/modqp.h"
#include "documents/store/calcg.h"
#include "platform/rt/date.h"
#include "pricing/sconto.h"
#include "registry/lookups.h"
#include "tables/core/scadpag.h"

namespace documents::form {

// Names of the windows that open the form; several rules branch on them.
inline constexpr char kOpenerMain[] = "MAINWINDOW";
inline constexpr char kOpenerDocuments[] = "MOVIMENTI";
inline constexpr char kOpenerOtherMovements[] = "MOVIALTRI";
inline constexpr char kOpenerJobLoad[] = "TCCOMM_CARICO";
inline constexpr char kOpenerJobUnload[] = "TCCOMM_SCARICO";

// Opening modes an opener asks for (FormParams::mode; once open, FormState::Stored).
inline constexpr int kModeNew = 0;       // new, never saved
inline constexpr int kModeEdit = 3;      // opened by the edit button, automatically, or from a list

// One document to produce or fulfil (AEVASIONI), or one row to fulfil
// (ARIGHEEVA): the header's record number and protocol, and what the
// document actions add.
struct FulfilEntry {
  uint32_t recno = 0;
  std::string protocol;
  double quantity = 0;
  std::string text;
  double value5 = 0;
  double value6 = 0;
};

// The parameter array an opener hands to the form, by position (the sixth is always false).
struct FormParams {
  std::string side;                     // 1: side letter
  std::string kind;                     // 2: kind letter (may be empty)
  int mode = kModeNew;                  // 3: 0 new, 2 double-click, 3 edit button / automatic
  std::string opener;                   // 4: the opening window's name (kOpener...)
  std::string comprot;                  // 5: job-order protocol
  std::vector<FulfilEntry> evasioni;    // 7: documents to produce
  std::vector<FulfilEntry> righeEva;    // 8: rows to fulfil
  uint32_t recno = 0;                   // 9: header record to open; 0 new
};

// A row waiting for the document's first save (ASPESE): tag "T" the
// subject's expense item, "I" the payment terms' collection expense.
struct PendingExpense {
  std::string code;
  double quantity = 0;
  std::string tag;
};

// The document's net amounts by VAT code (AIVE), less the document discount,
// and each code's part of the invoice's VAT (SummaryByCode).
struct VatGroup {
  std::string code;
  double taxable = 0;
  double vat = 0;
};

// The values of the header controls, as the window shows them.
struct HeaderControls {
  rt::Date CDATAPROT;
  std::string CCBCAUSALE;   // causale combo text
  std::string CCAUSALE;     // kind text or e-invoice type shown instead of the combo
  std::string CNUMDOC;
  rt::Date CDATADOC;
  std::string CCBNOME;
  std::string CCBDEST;
  std::string CCBPAGAMENTO;
  double CSCONTO = 0;
  std::string CCINF;
  std::string CBSTAG;
  std::string CCPRO;
  std::string CNOTE;
  std::string CCODICE;
  double CTOTALE = 0;
  double CIMPORTO = 0;
  double CIVA = 0;
  std::string CBALLE;
};

// What the window shows beside the values: caption, state text and colour,
// labels, and which controls are hidden or disabled by the rules (names as
// the form's controls are named: "FATX", "IMPORTAORD", "CDATAPROT" ...).
struct FormLook {
  std::string caption;
  std::string stateText;                // SC_STATO
  char stateColour = ' ';               // 'R' red, 'G' green, 'Y' yellow, 'K' black, ' ' unchanged
  bool stateEnabled = true;
  std::string ftNome;                   // label of CCBNOME
  std::string ftDest;                   // label of CCBDEST
  std::string importTooltip;            // IMPORTAORD
  std::string codeHint;                 // how rows are added while CCODICE is off
  std::string fatxTooltip;              // FATX
  std::string scadenzeTooltip = "Crea scadenze";
  std::string scadenzeImage = "SCADENZE";
  int buttonLevel = 0;                  // ENDISBOTTOM level
  bool readOnlyGrid = false;
  bool amountColumns = true;            // price, discount, taxable and VAT columns shown
  bool discountColumn = true;
  std::set<std::string> hidden;
  std::set<std::string> disabled;
};

// The form's state, one value, as the table of its states and ways out
// beside this code (STATES.md) names them; LMODIFICABILE, LDAORDINE and
// LDADIVERSI, which the rows and the print read, are its views.
enum class FormStage {
  kNew,                 // never stored, or stored by this form's first save
  kStored,              // stored, editable, held here (a chain's step completed on the way too)
  kConvertingOrders,    // Converting: the rows still those of the orders it fulfils
  kConvertingMovement,  // Converting: a movement it closes, or the invoice a credit note credits
  kInvoicing,           // a conversion with nothing left to fulfil, its own final save to come
  kIssuedConversion,    // Invoicing's document printed, previewed or written to a file here
  kIssuedCompleted,     // the same, completed on the way before a next conversion of its chain
  kWaitingForEntry,     // issued and out of the books, read-only: F5 proposes its entry
  kReadOnly,            // held elsewhere, closed, grouped (readOnlyWhy says why)
  kDueDatesPending,     // stored without its due dates: F5 makes them and nothing else
};

struct FormState {
  // What the clerk was told once for this document: the items said below
  // their minimum stock, the job orders said gone.
  std::set<std::string> saidBelowMinimum;
  std::set<std::string> toldGoneJobs;
  // Lists of the combos.
  std::vector<std::string> ACAUSALI;
  std::vector<std::string> ANOMI;
  std::vector<std::string> ADESTINAZ;
  std::vector<std::string> APAGAMENTI;
  std::vector<std::string> AALLEGATI;

  // Causale letters and the document's identity.
  std::string CCLASSE;
  std::string CLATO;
  std::string CTIPODOC;
  std::string CCAUS;
  std::string CNUMPROT;
  std::string CIDENTIPROT;
  // The group a converted source belonged to before its conversion, which
  // abandoning the conversion gives back to it (an invoice stays with its DDT).
  uint32_t sourceRecno = 0;
  std::string sourceGroup;
  // A credit note made from an invoice: the invoice's protocol. The rows
  // shown are the invoice's; the final save gives the credit note lines of
  // its own and the invoice its rows back as they were.
  std::string returnSource;
  std::string CORDPROT;
  std::string CSTATO;
  std::string OMAINMOV;     // the opener's name
  std::string CCOMPROT;
  bool jobFromOpener = false;  // CCOMPROT was given by the window that opened the form
  std::string CTONOME;

  FormStage stage = FormStage::kReadOnly;
  // The stage's data: the open document's stored header record, 0 while it
  // was never stored (a new document, a conversion's new document before its
  // first save). Whether the document is stored is read from it only.
  uint32_t record = 0;
  bool Stored() const { return record != 0; }
  // A new document whose header this form's first save stored: still a new
  // one to the clerk (asked about an empty save; left holding no row, it goes).
  bool CreatedHere() const { return stage == FormStage::kNew && Stored(); }
  // Editable: nothing keeps the document from changes.
  bool LMODIFICABILE() const {
    return readOnlyWhy.empty() && stage != FormStage::kReadOnly && stage != FormStage::kWaitingForEntry &&
           stage != FormStage::kDueDatesPending;
  }
  bool LDAORDINE() const { return stage == FormStage::kConvertingOrders; }
  bool LDADIVERSI() const { return stage == FormStage::kConvertingMovement; }
  bool Converting() const { return LDAORDINE() || LDADIVERSI(); }

  // Marks.
  bool LBLOCCATO = false;
  bool LEVASIONI = false;
  bool LIMPORTI = true;
  bool LRICALC = false;
  bool LTMPSCO = false;
  bool LCOLCOD = false;     // the grid lets a temporary item code be edited
  // Why the form is read-only, told when F5 is pressed on it.
  std::string readOnlyWhy;

  // Subject and stock site.
  std::string CNOMEPREC;
  std::string CDESTSTOCK;
  registry::Conditions ACONDIZ;
  std::string CVETTORE;
  std::string CAGENTE;

  // Work lists.
  std::vector<FulfilEntry> AEVASIONI;
  std::vector<FulfilEntry> ARIGHEEVA;
  std::vector<PendingExpense> ASPESE;
  std::vector<VatGroup> AIVE;
  // The rows' net amounts by VAT code, before the document discount: what
  // the invoice's summary and total are taken from.
  std::vector<documents::VatGroup> codeAmounts;
  // The decimals the shown amounts were priced with, recorded in the header
  // (DECIMALI) by the save; unknown for a document stored before they were
  // recorded and not priced again since.
  std::optional<pricing::AmountDecimals> pricedWith;
  std::vector<tables::Instalment> ASCADENZE;
  std::vector<RowEntry> ARIGHE;

  // Rows.
  std::string CULTCOD;
  double FULTPREZZO = 0;
  std::string CULTRIGA;
  std::string CAUTOIT;

  // E-invoice type index (1 "TD01", 4 "TD04", 15 "TD24", 16 "TD25").
  int NTIPOFE = 1;

  // Header amounts as loaded and recomputed.
  double NDOCFMAG = 0, NDOCMATER = 0, NDOCCOSTO = 0, NDOCSPESE = 0, NDOCCOSPE = 0, NDOCNOCOS = 0,
         NDOCCONOCOS = 0;

  // Stock effect of the kind: 1 load, 2 unload, 0 none.
  int NCASCA = 0;
  int NCASCAPREC = 0;
  // Year (yyyy) of the protocol date of the movement a closing conversion
  // closes: a movement of another year moves no stock at the final save.
  std::string CANNOORIG;

  HeaderControls ctl;
  FormLook look;

  // The snapshot entry of line `recno`; null when the line has none.
  RowEntry* Row(uint32_t recno) {
    for (auto& r : ARIGHE) {
      if (r.recno == recno) return &r;
    }
    return nullptr;
  }
  bool IsSalesInvoiceOrNote() const { return CLATO == "V" && (CTIPODOC == "F" || CTIPODOC == "N"); }
  // An other movement of a job-order reason entered from the other
  // movements' list without a job order, or from the job order's own loads
  // and unloads (its job order fixed): its name box holds the job order,
  // its destination box the site where the stock moves.
  bool JobMovement() const {
    const bool jobWindow = OMAINMOV == kOpenerJobLoad || OMAINMOV == kOpenerJobUnload;
    return (jobWindow || (OMAINMOV == kOpenerOtherMovements && !jobFromOpener)) && CLATO == "I" &&
           (CTIPODOC == "C" || CTIPODOC == "S");
  }
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_STATE_H_
