/*
 * Decides what the document commands do from the three letters of a causale, read as class, side
 * and kind. The functions share no state: each takes plain values and returns a name, plan, check
 * or target for the caller to carry out. A conversion has its check, its target and its protocol
 * date in separate functions, so the caller must look at the check's stop flag before using the
 * others. Only the lines scan and the traceability test show messages.
 */
#include "documents/rows/doc_actions.h"

#include <cctype>

#include "base/msgbox.h"
#include "documents/lines/giormag.h"
#include "documents/rows/row_letters.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {

using rows::Letter;

std::string ActionDialogOf(std::string_view causale) {
  const char cls = Letter(causale, 0);
  const char side = Letter(causale, 1);
  const char kind = Letter(causale, 2);
  // Class B is settled wholly inside this block, so an unlisted kind such as "BVX" gets no dialog
  // and never falls to the general ones below.
  if (cls == 'B') {
    if (kind == 'O') return "GESTORDINI";
    if (kind == 'D' || kind == 'F') return side == 'V' ? "GESTDDTFATTV" : "GESTDDTFATTA";
    if (kind == 'N') return "GESTACCREDITO";
    return "";
  }
  if (cls == 'S' || kind == 'I') return "GESTDIVERSIDDT";
  return "GESTDIVERSI";
}

PrintPlan PlanPrint(std::string_view causale, int code, bool stampa, std::string_view cdcausale,
                    std::string_view dcausal, std::string_view st2, int ntlab, bool lfcomp, bool lnotot) {
  const char cls = Letter(causale, 0);
  const char side = Letter(causale, 1);
  const char kind = Letter(causale, 2);
  // A mark of blanks counts as not issued, which is what lets the branches below issue a document
  // only once.
  const bool notIssued = rt::AllTrim(st2).empty();
  PrintPlan p;
  if (kind == 'O') {
    if (side != 'V') {
      p.kindCode = "5";
      p.fileBase = "ordine_a";
    } else if (cdcausale == "Fattura Proforma") {
      p.kindCode = "2";
      p.fileBase = "proforma";
    } else if (cdcausale == "Preventivo") {
      p.kindCode = "4";
      p.fileBase = "preventivo";
      p.noTotals = lnotot;
    } else {
      p.kindCode = "8";
      p.fileBase = "ordine_v";
    }
  } else if (kind == 'D' || (kind != 'F' && kind != 'N' && !rt::AllTrim(dcausal).empty())) {
    // This test comes before the quality code, so incoming goods get labels or nothing. With ntlab
    // 9 or more the plan stays empty.
    if ((side == 'A' && kind == 'D') || (cls != 'B' && kind == 'C')) {
      p.labels = ntlab < 9;
    } else if (code == 5) {
      p.kindCode = "21";
      p.fileBase = "cqd";
    } else {
      p.kindCode = "6";
      p.fileBase = "ddt";
      // A transport document is issued by the real print, whereas invoices and credit notes below
      // are issued by the preview.
      if (notIssued && stampa) {
        p.issue = true;
        p.setFatcomp = true;
        p.compact = false;
      }
    }
  } else if (kind == 'F') {
    if (side != 'V') {
      p.labels = true;
    } else {
      p.kindCode = code == 5 ? "22" : "1";
      p.fileBase = code == 5 ? "cqf" : "fattura";
      if (code != 5 && notIssued && !stampa) {
        p.issue = true;
        p.setFatcomp = true;
        p.compact = lfcomp;
      }
    }
  } else if (kind == 'N') {
    p.kindCode = "3";
    p.fileBase = "nc";
    // setFatcomp stays false here: issuing a credit note leaves FATCOMP alone.
    p.issue = notIssued && !stampa;
  }
  return p;
}

bool PrintSavesFirst(std::string_view stato, std::string_view st2, bool administrator, bool closing) {
  // A closed document already marked "P" is still saved for an ordinary user, but not for the
  // administrator.
  const bool closedUntouched = rt::AllTrim(stato) == "V" && (rt::AllTrim(st2).empty() || administrator);
  return closing || !closedUntouched;
}

std::vector<int> LabelJobStarts(int entries, int type) {
  const int perSheet = type == 2 ? 32 : 65;
  std::vector<int> out;
  for (int i = 1; i <= entries; i += perSheet) out.push_back(i);
  return out;
}

std::string ExchangeFileName(std::string_view tonome, const rt::Date& day, long secondsOfDay) {
  std::string safe;
  // Unsigned, because isalnum is undefined for negative values. The limit of 128 keeps the locale
  // from admitting accented bytes; a two-byte UTF-8 letter becomes two underscores.
  for (unsigned char c : rt::AllTrim(tonome)) {
    safe += (std::isalnum(c) && c < 128) || c == '_' || c == '-' ? static_cast<char>(c) : '_';
  }
  return "wuxexp" + safe + rt::DTOS(day) + std::to_string(secondsOfDay) + ".txt";
}

// The flag starts true and is cleared only at the end, so every early return stops the conversion.
// Callers must read it and not the text, which may be empty on a stop.
std::string ConversionCheck(std::string_view causale, std::string_view stato, std::string_view name,
                            std::string_view site, int code, bool* stop, bool siteNeeded) {
  const char side = Letter(causale, 1);
  const char kind = Letter(causale, 2);
  *stop = true;
  if (rt::AllTrim(name).empty()) return std::string("Inserire il ") + (side == 'A' ? "Fornitore" : "Cliente");
  // Kind '_' needs no site, whatever siteNeeded says.
  if (siteNeeded && rt::AllTrim(site).empty() && kind != '_') {
    return std::string("Inserire la ") + (side == 'A' ? "Destinazione" : "Provenienza");
  }
  if (rt::AllTrim(stato) == "V") {
    // A credit note of an invoice its payments closed is refused with the
    // reason; other closing conversions of a closed document stop quietly.
    if (code == kActionToClosing && kind != 'F') return "";
    switch (kind) {
      case 'O':
        return "Ordine già evaso";
      case 'D':
        return "DDT già fatturato";
      case 'F':
        return std::string("Fattura già ") + (side == 'V' ? "incassata" : "saldata");
      default:
        return "Movimento già chiuso !";
    }
  }
  *stop = false;
  return "";
}

ConversionTarget ConvertTo(std::string_view causale, int code, std::string_view cdcausale,
                           std::string_view ccausale) {
  ConversionTarget t;
  const char side = Letter(causale, 1);
  char cls = 'B';
  char kind = ' ';
  // Depends on the source alone, so it holds for every action code.
  t.fulfilOrders = Letter(causale, 2) == 'O';
  if (code == kActionToDdt) {
    kind = 'D';
    t.shownKind = "DOCUMENTO DI TRASPORTO";
  } else if (code == kActionToInvoice) {
    kind = 'F';
    t.shownKind = "FATTURA";
  } else {
    t.closing = true;
    t.shownKind = std::string(cdcausale);
    if (cdcausale == "FATTURA") {
      kind = 'F';
    } else if (cdcausale == "NOTA DI CREDITO") {
      kind = 'N';
    } else {
      t.ownCausale = true;
      t.stato = "V";
      // Class and kind come from the chosen causale but the side stays the source's: "BAD" with
      // "RVC" gives "RAC".
      cls = Letter(ccausale, 0);
      kind = Letter(ccausale, 2);
    }
  }
  t.causale = std::string(1, cls) + side + kind;
  t.stampRows = kind == 'F' || (kind == 'D' && !t.closing);
  return t;
}

rt::Date ConversionProtocolDate(const rt::Date& today, std::string_view workingYear) {
  // A blank or zero working year leaves today unchanged.
  const int year = static_cast<int>(rt::Val(workingYear));
  if (year <= 0 || today.Year() == year) return today;
  return rt::Date::FromYmd(year, 12, 31);
}

bool NONSOLP(GIORMAG& lines) {
  const uint32_t at = lines.RecNo();
  bool goods = false;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    const std::string t = rt::AllTrim(lines.TIPO());
    if (t == "I" || t == "B" || t == "C") {
      goods = true;
      break;
    }
  }
  // Done before the error shows, so the record is back on both outcomes; the scan has moved it
  // even when it stops early.
  lines.GoTo(at);
  if (!goods) shell::ERROR("L' ordine contiene solo prestazioni");
  return goods;
}

std::string AutoLotCode(const rt::Date& dataprot, std::string_view protocol) {
  const std::string p = rt::AllTrim(protocol);
  // A longer protocol is taken whole, never cut.
  return rt::DTOS(dataprot) + (rt::Len(p) >= 7 ? p : rt::PadL(p, 7, "0"));
}

bool TcodeAllowed(std::string_view kind, std::string_view lineDprot) {
  if (kind == "F" && !rt::AllTrim(lineDprot).empty()) {
    shell::WARNING("Questa è una fattura differita !\rLavorare sulla tracciabilità dal relativo DDT.");
    return false;
  }
  return true;
}

int CodfatStart(std::string_view side, std::string_view kind, std::string_view stored,
                const std::vector<std::string>& entries) {
  if (side != "V") return 0;
  const std::string code = rt::AllTrim(stored);
  // Fixed positions in the chooser: the list must keep the credit note type fourth and the
  // ordinary invoice first.
  if (code.empty()) return kind == "N" ? 4 : 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Matched as a prefix, since entries carry a description after the code: "TD24" finds "TD24
    // Fattura differita". The first match wins.
    if (rt::Left(entries[i], static_cast<long>(rt::Len(code))) == code) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace documents
