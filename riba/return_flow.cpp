#include "riba/return_flow.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <QCryptographicHash>

#include "base/msgbox.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

// Columns from..to counted from 1; blanks beyond the line's end.
std::string Cols(std::string_view line, size_t from, size_t to) {
  std::string out;
  for (size_t c = from; c <= to; ++c) out += c <= line.size() ? line[c - 1] : ' ';
  return out;
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits, or all blanks (a field the bank left empty).
bool DigitsOrBlank(std::string_view s) { return Digits(s) || rt::AllTrim(s).empty(); }

double Amount(std::string_view cents) { return rt::Round(rt::Val(cents) / 100.0, 2); }

rt::Date ShortDate(std::string_view ddmmyy) {
  return rt::CTOD(std::string(ddmmyy.substr(0, 2)) + "/" + std::string(ddmmyy.substr(2, 2)) + "/" +
                  std::string(ddmmyy.substr(4, 2)));
}

// Why a line of a known type cannot be read; empty when it can.
std::string Malformed(std::string_view line) {
  const std::string type = Cols(line, 1, 3);
  if (type == " IB") {
    if (line.size() < 13) return "record IB troppo corto";
  } else if (type == " 14") {
    const std::string date = Cols(line, 23, 28);
    if (!Digits(date) || ShortDate(date).IsEmpty()) return "data di scadenza non valida";
    if (!Digits(Cols(line, 34, 46))) return "importo non numerico";
  } else if (type == " 51") {
    if (!DigitsOrBlank(Cols(line, 11, 20))) return "numero di ricevuta non numerico";
    if (!DigitsOrBlank(Cols(line, 87, 91))) return "spese non numeriche";
  } else if (type == " 10") {
    if (!Digits(Cols(line, 34, 46))) return "totale non numerico";
  } else if (type == " EF") {
    if (!Digits(Cols(line, 46, 52))) return "numero di Ri.Ba. non numerico";
    if (!Digits(Cols(line, 83, 89))) return "numero di record non numerico";
  }
  return {};
}

// The columns of a line that are ever read: a record has 120, and what a
// longer line holds beyond them is never looked at, so it is not kept.
constexpr size_t kKeptColumns = 128;

// The next line of `in` (its line end, and a carriage return before it,
// taken off), cut to kKeptColumns; false at the end of the file.
bool NextLine(std::streambuf& in, std::string& line) {
  line.clear();
  int c = in.sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.sbumpc()) {
    if (line.size() < kKeptColumns) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool BlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The end-of-file byte some systems put after the last line, alone on its line.
bool EndOfFileMark(std::string_view line) {
  return !line.empty() && line.back() == '\x1A' && BlankLine(line.substr(0, line.size() - 1));
}

bool SameCents(double a, double b) { return rt::Round(a - b, 2) == 0; }

std::string Thousands(uintmax_t n) { return rt::FormatItalian(static_cast<double>(n), 0, true); }

// The creation date of a header or trailer (columns 14-19, DDMMYY); empty
// when the bank left it blank or it is no date.
rt::Date CreationDate(std::string_view line) {
  const std::string date = Cols(line, 14, 19);
  return Digits(date) ? ShortDate(date) : rt::Date();
}

// The bank (columns 4-8) and the firm's SIA code (columns 9-13) a header or
// a trailer names.
struct Parties {
  std::string bank, firm;
};

Parties PartiesOf(std::string_view line) { return {Cols(line, 4, 8), Cols(line, 9, 13)}; }

enum class PartiesCheck { kPassed, kRefusedBank, kFault };

// The check of a flow's bank and firm: a file of another bank is read only
// when the user accepts it (its bank's description then names the file); a
// file of another firm is a fault.
PartiesCheck CheckParties(const Parties& p, const ReturnFlowContext& context, ReturnFlowReading& r) {
  if (rt::AllTrim(p.bank) != rt::AllTrim(context.abi)) {
    if (!context.acceptOtherBank || !context.acceptOtherBank()) {
      r.refusedOtherBank = true;
      return PartiesCheck::kRefusedBank;
    }
    r.bankDescription = context.bankByAbi ? context.bankByAbi(p.bank) : std::string();
  }
  // The presentation file carries the SIA code in capitals, and the bank
  // sends it back so: a setting typed in small letters is the same code.
  if (rt::Upper(p.firm) != rt::PadR(rt::Upper(rt::AllTrim(context.sia)), 5)) {
    r.fault = "Il 'Codice SIA': " + p.firm + " non è coerente !";
    return PartiesCheck::kFault;
  }
  return PartiesCheck::kPassed;
}

// Why a trailer disagrees with its flow's header; empty when it does not (a
// field it leaves blank names nothing).
std::string Disagreement(const Parties& header, const Parties& trailer, int line) {
  std::string why;
  if (!rt::AllTrim(trailer.bank).empty() && trailer.bank != header.bank) {
    why = "la banca " + rt::AllTrim(trailer.bank) + " invece di " + rt::AllTrim(header.bank);
  } else if (!rt::AllTrim(trailer.firm).empty() && rt::Upper(trailer.firm) != rt::Upper(header.firm)) {
    why = "il 'Codice SIA' " + rt::AllTrim(trailer.firm) + " invece di " + rt::AllTrim(header.firm);
  }
  if (why.empty()) return why;
  return "Il record di coda \"EF\" (riga " + std::to_string(line) + ") non corrisponde all'intestazione \"IB\" " +
         "del suo flusso: indica " + why + " !";
}

// The digest of the records of a file: what it says, whatever its name,
// its line ends or the blank lines around its records.
class Identity {
 public:
  void Add(std::string_view line) {
    if (BlankLine(line) || EndOfFileMark(line)) return;
    hash_.addData(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    hash_.addData(QByteArrayView("\n", 1));
  }
  std::string Hex() const { return hash_.result().toHex().toStdString(); }

 private:
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// Reads the lines of `in` twice: first every line is checked for its form,
// then, when all are well formed, the flow is read and its totals compared.
ReturnFlowReading ReadLines(std::streambuf& in, const ReturnFlowContext& context) {
  ReturnFlowReading r;
  r.opened = true;
  r.bankDescription = context.accountDescription;
  std::string line;

  std::string bad;
  int badCount = 0;
  Identity identity;
  for (int number = 1; NextLine(in, line); ++number) {
    identity.Add(line);
    const std::string why = Malformed(line);
    if (why.empty()) continue;
    if (++badCount <= 20) bad += "\rriga " + std::to_string(number) + ": " + why;
  }
  if (badCount > 0) {
    if (badCount > 20) bad += "\r... e altre " + std::to_string(badCount - 20) + " righe";
    r.fault = "Il file contiene righe non valide:" + bad;
    return r;
  }
  r.identity = identity.Hex();
  if (in.pubseekpos(0, std::ios_base::in) != std::streampos(0)) {
    r.opened = false;
    return r;
  }

  // Each flow (header to trailer) is checked on its own: its lines, its
  // receipts and its totals.
  Receipt current;
  int lines = 0, closed = 0;
  double reversed = 0, charges = 0;
  bool afterTrailer = false;
  // The flow being read: its header, when it has one, and its first receipt.
  std::optional<Parties> header;
  rt::Date created;
  size_t firstReceipt = 0;
  for (int number = 1; NextLine(in, line); ++number) {
    const std::string type = Cols(line, 1, 3);
    if (afterTrailer) {
      // After a trailer only another whole flow counts; blank lines and a
      // final end-of-file byte are no content.
      if (BlankLine(line) || (EndOfFileMark(line) && in.sgetc() == std::char_traits<char>::eof())) continue;
      if (type != " IB") {
        r.fault = "Il file contiene dati dopo il record di coda \"EF\" (riga " + std::to_string(number) +
                  ") che nessun flusso comprende.";
        return r;
      }
      afterTrailer = r.trailer = false;
      lines = closed = 0;
      reversed = charges = 0;
      header.reset();
      created = rt::Date();
      firstReceipt = r.receipts.size();
    }
    ++r.lines;
    ++lines;
    if (type == " IB") {
      header = PartiesOf(line);
      created = CreationDate(line);
      if (CheckParties(*header, context, r) != PartiesCheck::kPassed) return r;
    } else if (type == " 14") {
      current = Receipt();
      current.due = ShortDate(Cols(line, 23, 28));
      current.reason = Cols(line, 29, 33);
      current.sign = Cols(line, 47, 47);
      current.created = created;
      const double amount = Amount(Cols(line, 34, 46));
      if (current.sign == "+") {
        current.amount = amount;
      } else {
        current.reversed = amount;
      }
    } else if (type == " 30") {
      current.name = rt::AllTrim(Cols(line, 11, 40)) + rt::AllTrim(Cols(line, 41, 70));
    } else if (type == " 40") {
      current.address = rt::AllTrim(Cols(line, 11, 40));
      current.cap = Cols(line, 41, 45);
      current.town = rt::AllTrim(Cols(line, 46, 70));
      current.bank = rt::AllTrim(Cols(line, 71, 120));
    } else if (type == " 51") {
      const std::string number51 = rt::AllTrim(Cols(line, 11, 20));
      current.number = number51.empty() ? std::string() : rt::PadL(std::to_string(std::stoll(number51)), 10);
      current.charges = Amount(Cols(line, 87, 91));
    } else if (type == " 70") {
      if (r.receipts.size() >= static_cast<size_t>(kMaxReturnReceipts)) {
        r.fault = "Il file contiene più di " + Thousands(kMaxReturnReceipts) +
                  " Ri.Ba.: non è un flusso di ritorno che si possa importare.";
        return r;
      }
      ++closed;
      r.paid += current.amount;
      r.reversed += current.reversed;
      r.charges += current.charges;
      reversed += current.reversed;
      charges += current.charges;
      r.receipts.push_back(current);
    } else if (type == " 10") {
      const double total = Amount(Cols(line, 34, 46));
      if (Cols(line, 29, 33) == "16000") {
        if (!SameCents(total, charges)) {
          r.fault =
              "Il riepilogo del totale spese o comissioni non coincide con la somma\rdelle spese o comissioni "
              "delle Ri.Ba. stornate !";
          return r;
        }
      } else if (!SameCents(total, reversed)) {
        r.fault = "Il riepilogo del totale stornato non coincide con la somma delle Ri.Ba. stornate !";
        return r;
      }
    } else if (type == " EF") {
      r.trailer = afterTrailer = true;
      if (header) {
        r.fault = Disagreement(*header, PartiesOf(line), number);
        if (!r.fault.empty()) return r;
      } else {
        // A flow without its header names its firm and bank in its trailer
        // alone, and its creation date too.
        if (CheckParties(PartiesOf(line), context, r) != PartiesCheck::kPassed) return r;
        for (size_t i = firstReceipt; i < r.receipts.size(); ++i) r.receipts[i].created = CreationDate(line);
      }
      if (static_cast<int>(rt::Val(Cols(line, 46, 52))) != closed) {
        r.fault = "Il n. di riba del flusso non corrisponde al totale !";
        return r;
      }
      if (static_cast<int>(rt::Val(Cols(line, 83, 89))) != lines) {
        r.fault = "Il n. di record del flusso non corrisponde al totale !";
        return r;
      }
    }
  }
  return r;
}

}  // namespace

ReturnFlowReading ReadReturnFlow(const std::string& path, const ReturnFlowContext& context) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return {};
  ReturnFlowReading r;
  // A device or a pipe has no end that can be told beforehand (some none at
  // all), and opening a pipe waits for its writer: only a file is opened.
  if (!std::filesystem::is_regular_file(status)) {
    r.opened = true;
    r.notAFile = true;
    return r;
  }
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {};
  if (size > kMaxReturnFlowBytes) {
    r.opened = true;
    r.tooLarge = size;
    return r;
  }
  std::filebuf in;
  if (in.open(path, std::ios::in | std::ios::binary) == nullptr) return {};
  return ReadLines(in, context);
}

ReturnFlowReading ReadReturnFlowText(std::string_view text, const ReturnFlowContext& context) {
  std::stringbuf in(std::string(text), std::ios::in);
  return ReadLines(in, context);
}

ReturnFlowEnd ReadReturnFlowCommand(
    const ReturnFlowContext& context, const std::function<void(const ReturnFlowReading&)>& showList,
    const std::function<void(const ReturnFlowReading&, const std::string& path)>& record) {
  const std::optional<std::string> path = rt::Messages().ChooseOpenFile("Apri", "", "*.*");
  if (!path || path->empty()) {
    if (shell::CONFERMA("Non è stato selezionato alcun file.\rVuoi selezionare le Ri.Ba. respinte ?")) {
      return ReturnFlowEnd::kSelectByHand;
    }
    return ReturnFlowEnd::kDone;
  }
  const ReturnFlowReading r = ReadReturnFlow(*path, context);
  if (!r.opened) {
    shell::ERROR("Impossibile aprire il file: " + *path + "!");
  } else if (r.tooLarge > 0) {
    shell::WARNING("Il file " + *path + " è di " + Thousands(r.tooLarge) + " byte: un flusso di ritorno delle Ri.Ba. " +
                   "non supera i " + Thousands(kMaxReturnFlowBytes) + " byte (" + Thousands(kMaxReturnReceipts) +
                   " Ri.Ba.).\rIl file non è stato letto: nessun dato è stato modificato.");
  } else if (r.notAFile) {
    shell::WARNING("Il file " + *path + " non è un file ordinario (è una cartella, una periferica o un canale): non "
                   "è un flusso di ritorno delle Ri.Ba.\rIl file non è stato letto: nessun dato è stato modificato.");
  } else if (r.refusedOtherBank) {
    // The user stopped on a file of another bank: nothing to say.
  } else if (!r.fault.empty()) {
    if (shell::CONFERMA(r.fault + "\r\rDi conseguenza il flusso non può essere importato.\r" +
                        "Desideri visualizzarlo o stamparlo ?") &&
        showList) {
      showList(r);
    }
  } else if (!r.trailer) {
    // Without its closing record the totals were never checked: a cut file,
    // or no flow at all, is not called consistent.
    shell::WARNING("Il file non contiene il record di coda \"EF\": il flusso è incompleto o non è un flusso CBI." +
                   std::string("\rNessun dato è stato modificato."));
  } else if (record) {
    record(r, *path);
  }
  return ReturnFlowEnd::kDone;
}

}  // namespace riba
