// The rules of the document management command and of the form's side
// commands, without widgets: which action dialog a causale gets, what the
// print of a document is called and whether it issues the document, where
// label jobs start, what a conversion checks and turns the document into,
// the lot code and type chooser start of the side buttons.
//
// Contract: pure functions of their arguments, except NONSOLP (reads the
// lines table it is given, puts its record back, shows its error) and
// TcodeAllowed (shows its warning).
#ifndef ZUBO_DOCUMENTS_ROWS_DOC_ACTIONS_H_
#define ZUBO_DOCUMENTS_ROWS_DOC_ACTIONS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace documents {

class GIORMAG;

// The action dialog of a causale (empty: none, the command ends after its save).
std::string ActionDialogOf(std::string_view causale);

// Action codes of the dialogs (NGESTIONE).
inline constexpr int kActionQuote = -1;
inline constexpr int kActionCancel = -2;
inline constexpr int kActionConfirmOrPay = 0;
inline constexpr int kActionPrint = 1;
inline constexpr int kActionToDdt = 2;
inline constexpr int kActionToInvoice = 3;
inline constexpr int kActionToClosing = 4;
inline constexpr int kActionQuality = 5;

// What the print of a document does.
struct PrintPlan {
  std::string kindCode;     // the document printer's type code; empty: nothing to print
  std::string fileBase;     // the PDF's base name
  bool labels = false;      // labels instead of the print
  bool issue = false;       // mark the document issued (ST2 "P") and read-only
  bool setFatcomp = false;  // with the issue, FATCOMP := `compact`
  bool compact = false;
  bool noTotals = false;
};

// `code` 1 print or 5 quality document; `stampa` print (true) or preview;
// `cdcausale` the sales order print chosen; `dcausal` the header's DCAUSAL;
// `st2` its print mark; `ntlab` the label type (9 and above: none).
PrintPlan PlanPrint(std::string_view causale, int code, bool stampa, std::string_view cdcausale,
                    std::string_view dcausal, std::string_view st2, int ntlab, bool lfcomp, bool lnotot);

// Whether the print saves the document first: not a closed document that was
// never issued (or any closed one for the administrator), unless the form
// is closing movements.
bool PrintSavesFirst(std::string_view stato, std::string_view st2, bool administrator, bool closing);

// The first entry of each label job, one job a sheet: 1, 66, 131 ... up to
// `entries` for the 65-label sheet; 1, 33, 65 ... for the 32 lot labels of
// label type 2.
std::vector<int> LabelJobStarts(int entries, int type = 0);

// The exchange export file of a document: "wuxexp" + the destination (only
// letters, digits, "_" and "-" kept, others become "_") + yyyymmdd + the
// seconds since midnight + ".txt".
std::string ExchangeFileName(std::string_view tonome, const rt::Date& day, long secondsOfDay);

// The first check of a conversion that fails: its message, or "" when the
// conversion may go on. `stop` is set when it must stop (a closed document
// other than an invoice converted with code 4 stops without a message). `siteNeeded`: the
// conversion asks for a site when none is chosen (not for a document whose
// rows already moved stock at its own site).
std::string ConversionCheck(std::string_view causale, std::string_view stato, std::string_view name,
                            std::string_view site, int code, bool* stop, bool siteNeeded = true);

// The document a conversion turns the form into.
struct ConversionTarget {
  std::string causale;                // class + side + kind of the new document
  std::string stato = "R";
  bool fulfilOrders = false;          // LEVAORD: the final save fulfils the source order
  bool closing = false;               // LCHIUSURA: the final save closes the movements
  bool ownCausale = false;            // code 4 with a causale of its own (ADIVDOC = the source)
  bool stampRows = false;             // EVAPROT on the rows
  std::string shownKind;              // the text shown for the kind
};
ConversionTarget ConvertTo(std::string_view causale, int code, std::string_view cdcausale,
                           std::string_view ccausale);

// The new document's protocol date: today, or 31 December of the working
// year when today lies in another year.
rt::Date ConversionProtocolDate(const rt::Date& today, std::string_view workingYear);

// True when the lines hold a line of goods ("I", "B" or "C"); otherwise the
// error "L' ordine contiene solo prestazioni" and false. The table's record
// is put back.
bool NONSOLP(GIORMAG& lines);

// The automatic lot code of a document: DATAPROT as yyyymmdd and the
// protocol without blanks padded with "0" to 7.
std::string AutoLotCode(const rt::Date& dataprot, std::string_view protocol);

// False, after the warning, for a line of an invoice made from a DDT.
bool TcodeAllowed(std::string_view kind, std::string_view lineDprot);

// The entry the type chooser starts on (1-based; 0 the first).
int CodfatStart(std::string_view side, std::string_view kind, std::string_view stored,
                const std::vector<std::string>& entries);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_ROWS_DOC_ACTIONS_H_
