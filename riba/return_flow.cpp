#include "riba/return_flow.h"

#include <fstream>
#include <sstream>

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

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

bool SameCents(double a, double b) { return rt::Round(a - b, 2) == 0; }

}  // namespace

ReturnFlowReading ReadReturnFlow(const std::string& path, const ReturnFlowContext& context) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return ReadReturnFlowText(bytes.str(), context);
}

ReturnFlowReading ReadReturnFlowText(std::string_view text, const ReturnFlowContext& context) {
  ReturnFlowReading r;
  r.opened = true;
  r.bankDescription = context.accountDescription;
  const std::vector<std::string> lines = SplitLines(text);

  std::string bad;
  int badCount = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string why = Malformed(lines[i]);
    if (why.empty()) continue;
    if (++badCount <= 20) bad += "\rriga " + std::to_string(i + 1) + ": " + why;
  }
  if (badCount > 0) {
    if (badCount > 20) bad += "\r... e altre " + std::to_string(badCount - 20) + " righe";
    r.fault = "Il file contiene righe non valide:" + bad;
    return r;
  }

  Receipt current;
  int closed = 0;
  for (const std::string& line : lines) {
    ++r.lines;
    const std::string type = Cols(line, 1, 3);
    if (type == " IB") {
      if (rt::AllTrim(Cols(line, 4, 8)) != rt::AllTrim(context.abi)) {
        if (!context.acceptOtherBank || !context.acceptOtherBank()) {
          r.refusedOtherBank = true;
          return r;
        }
        r.bankDescription = context.bankByAbi ? context.bankByAbi(Cols(line, 4, 8)) : std::string();
      }
      // The presentation file carries the SIA code in capitals, and the bank
      // sends it back so: a setting typed in small letters is the same code.
      if (rt::Upper(Cols(line, 9, 13)) != rt::PadR(rt::Upper(rt::AllTrim(context.sia)), 5)) {
        r.fault = "Il 'Codice SIA': " + Cols(line, 9, 13) + " non è coerente !";
        return r;
      }
    } else if (type == " 14") {
      current = Receipt();
      current.due = ShortDate(Cols(line, 23, 28));
      current.reason = Cols(line, 29, 33);
      current.sign = Cols(line, 47, 47);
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
      const std::string number = rt::AllTrim(Cols(line, 11, 20));
      current.number = number.empty() ? std::string() : rt::PadL(std::to_string(std::stoll(number)), 10);
      current.charges = Amount(Cols(line, 87, 91));
    } else if (type == " 70") {
      ++closed;
      r.paid += current.amount;
      r.reversed += current.reversed;
      r.charges += current.charges;
      r.receipts.push_back(current);
    } else if (type == " 10") {
      const double total = Amount(Cols(line, 34, 46));
      if (Cols(line, 29, 33) == "16000") {
        if (!SameCents(total, r.charges)) {
          r.fault =
              "Il riepilogo del totale spese o comissioni non coincide con la somma\rdelle spese o comissioni "
              "delle Ri.Ba. stornate !";
          return r;
        }
      } else if (!SameCents(total, r.reversed)) {
        r.fault = "Il riepilogo del totale stornato non coincide con la somma delle Ri.Ba. stornate !";
        return r;
      }
    } else if (type == " EF") {
      r.trailer = true;
      if (static_cast<int>(rt::Val(Cols(line, 46, 52))) != closed) {
        r.fault = "Il n. di riba del flusso non corrisponde al totale !";
        return r;
      }
      if (static_cast<int>(rt::Val(Cols(line, 83, 89))) != r.lines) {
        r.fault = "Il n. di record del flusso non corrisponde al totale !";
        return r;
      }
    }
  }
  return r;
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
