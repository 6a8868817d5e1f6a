/*
 * Moves the new-account dialog from input to input by changing one shared state, s_. Leave passes
 * the text to the handler of its input: a known master or sub-master description brings its code
 * along, a new one gets a proposal from LastCode and NextCode, which the handler of the code input
 * then tests. After the description and number, Salva joins the parts into the result. The methods
 * share pdc_ and move its order, scope and position, so each search selects its own order first,
 * and a field must be read before the next search.
 */
#include "accounts/pdcnew_logic.h"

#include "base/msgbox.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

constexpr char kQ = '"';

// Removes blanks and nothing else: " 1 2" gives "12", and letters stay.
std::string Digits(std::string_view typed) { return rt::StrTran(typed, " ", ""); }

}  // namespace

// " 5" gives " 6" and a blank part gives " 1". "99" in width 2 gives nullopt, because "100" has
// three characters.
std::optional<std::string> NextCode(std::string_view part, size_t width) {
  const long next = static_cast<long>(rt::Val(rt::AllTrim(part))) + 1;
  const std::string text = std::to_string(next);
  if (text.size() > width) return std::nullopt;
  return rt::PadL(text, static_cast<long>(width));
}

// The blocks run from master to number, and a deeper one overrides the focus set before it, so the
// dialog starts at the first level the node leaves open.
PdcNewLogic::PdcNewLogic(const PdcNewOpening& o, std::string_view folder)
    : pdc_(folder, true, true), pe_(o.pe), proposedDes_(o.proposedDes) {
  s_.masters = BoxMastro(pe_);
  s_.master = true;
  s_.focus = Input::kMaster;
  if (!rt::AllTrim(o.desMastro).empty()) {
    s_.masterText = rt::RTrim(o.desMastro);
    // In the key "P 5. 1" the side letter is character 1, the master " 5" starts at 2 and the
    // sub-master " 1" at 5.
    s_.masterCode = rt::SubStr(o.key, 2, 2);
    s_.master = false;
    s_.subs = BoxStrino(pe_ + rt::PadR(o.desMastro, kDesWidth));
    s_.sub = true;
    s_.focus = Input::kSubMaster;
  }
  if (!rt::AllTrim(o.desStrino).empty()) {
    s_.subText = rt::RTrim(o.desStrino);
    s_.subCode = rt::SubStr(o.key, 5, 2);
    s_.descriptionOn = true;
    s_.description.clear();
    s_.focus = Input::kDescription;
  }
  if (!rt::AllTrim(o.proposedCode).empty()) {
    // The number of " 5. 1.   12" starts at character 7, after two parts of two characters and two
    // dots. With a preset number Salva is enabled from the start.
    s_.number = rt::SubStr(o.proposedCode, 7, 5);
    s_.salva = true;
    presetCode_ = true;
  }
}

std::string PdcNewLogic::SideCaption() const { return pe_ == "P" ? "Patrimoniale" : "Economico"; }

void PdcNewLogic::Leave(Input input, std::string_view text) {
  // A blank text leaves the state and the focus as they were.
  if (rt::AllTrim(text).empty()) return;
  switch (input) {
    case Input::kMaster:
      return LeaveMaster(text);
    case Input::kMasterCode:
      return LeaveMasterCode(text);
    case Input::kSubMaster:
      return LeaveSubMaster(text);
    case Input::kSubMasterCode:
      return LeaveSubMasterCode(text);
    case Input::kDescription:
      return LeaveDescription(text);
    case Input::kNumber:
      return LeaveNumber(text);
    case Input::kNone:
      break;
  }
}

std::string PdcNewLogic::LastCode(std::string_view prefix) {
  if (!pdc_.IsOpen() || !pdc_.SetOrder("COD")) return {};
  pdc_.ClearScope();
  // Order COD has no side letter, so the last record carries the highest master code of both sides
  // together.
  if (prefix.empty()) {
    pdc_.GoBottom();
    return pdc_.Eof() ? std::string() : pdc_.CODICE();
  }
  return pdc_.Seek(std::string(prefix), false, true) ? pdc_.CODICE() : std::string();
}

void PdcNewLogic::LeaveMaster(std::string_view text) {
  const std::string typed = rt::Upper(rt::RTrim(text));
  // The comma expression clears the scope after the order is selected and before the seek. Padding
  // to 30 characters makes the seek compare the whole description.
  if (pdc_.IsOpen() && pdc_.SetOrder("MASTRO") && (pdc_.ClearScope(), pdc_.Seek(rt::PadR(typed, kDesWidth)))) {
    s_.masterText = typed;
    // The code is read before BoxStrino, which walks pdc_ through another order and leaves this
    // record.
    s_.masterCode = MasterOf(pdc_.CODICE());
    s_.masterCodeOn = false;
    s_.subs = BoxStrino(pe_ + rt::PadR(typed, kDesWidth));
    s_.sub = true;
    s_.focus = Input::kSubMaster;
    return;
  }
  s_.masterText = typed;
  s_.master = false;
  // With "70. 1.    1" as the last code, the proposal is "71". After master 99 there is none: the
  // input stays blank, and the message asks for a free code.
  const std::optional<std::string> next = NextCode(MasterOf(LastCode("")), kMasterWidth);
  s_.masterCode = next.value_or("");
  s_.masterCodeOn = true;
  s_.focus = Input::kMasterCode;
  if (!next) shell::ERROR("Tutti i codici di Mastro fino a 99 sono già assegnati:\rindicare un codice libero.");
}

void PdcNewLogic::LeaveMasterCode(std::string_view text) {
  // Aligned before the seek, "7" becomes " 7" and cannot match an account of master 70. One
  // account under the code is enough to refuse it.
  const std::string code = rt::PadL(Digits(text), kMasterWidth);
  if (pdc_.SeekCode(code, false)) {
    shell::ERROR(std::string("Il codice ") + kQ + Digits(text) + kQ + " è già stato assegnato ad un altro Mastro");
    s_.masterCode.clear();
    s_.focus = Input::kMasterCode;
    return;
  }
  s_.masterCode = code;
  s_.masterCodeOn = false;
  s_.sub = true;
  s_.focus = Input::kSubMaster;
}

void PdcNewLogic::LeaveSubMaster(std::string_view text) {
  s_.master = false;
  const std::string typed = rt::Upper(rt::RTrim(text));
  // The key starts with side and master, so the same sub-master description under another master
  // is no match.
  const std::string key = pe_ + rt::PadR(rt::AllTrim(s_.masterText), kDesWidth) + rt::PadR(typed, kDesWidth);
  if (pdc_.IsOpen() && pdc_.SetOrder("DESCRI") && (pdc_.ClearScope(), pdc_.Seek(key))) {
    s_.subText = typed;
    s_.subCode = rt::SubStr(pdc_.CODICE(), 4, 2);
    s_.subCodeOn = false;
    s_.descriptionOn = true;
    s_.description = proposedDes_;
    s_.focus = Input::kDescription;
    return;
  }
  s_.subText = typed;
  s_.sub = false;
  const std::optional<std::string> next =
      NextCode(rt::SubStr(LastCode(rt::RTrim(s_.masterCode) + "."), 4, 2), kMasterWidth);
  s_.subCode = next.value_or("");
  s_.subCodeOn = true;
  s_.focus = Input::kSubMasterCode;
  if (!next) shell::ERROR("Tutti i codici di Mastrino fino a 99 sono già assegnati nel Mastro:\rindicare un codice libero.");
}

void PdcNewLogic::LeaveSubMasterCode(std::string_view text) {
  const std::string code = rt::PadL(Digits(text), 2);
  if (pdc_.SeekCode(rt::RTrim(s_.masterCode) + "." + code, false)) {
    shell::ERROR(std::string("Il codice ") + kQ + Digits(text) + " " + kQ +
                 " è già stato assegnato ad un altro Mastrino");
    s_.subCode.clear();
    s_.focus = Input::kSubMasterCode;
    return;
  }
  s_.subCode = code;
  s_.subCodeOn = false;
  s_.descriptionOn = true;
  // A description already in the state survives when there is no proposed one.
  if (!proposedDes_.empty()) s_.description = proposedDes_;
  s_.focus = Input::kDescription;
}

void PdcNewLogic::LeaveDescription(std::string_view text) {
  const std::string typed = rt::Upper(rt::RTrim(text));
  // This is the whole DESCRI key, 1 + 3 * 30 = 91 characters, so a description is refused only
  // within the same side, master and sub-master.
  const std::string key = pe_ + rt::PadR(s_.masterText, kDesWidth) + rt::PadR(s_.subText, kDesWidth) +
                          rt::PadR(typed, kDesWidth);
  if (pdc_.IsOpen() && pdc_.SetOrder("DESCRI") && (pdc_.ClearScope(), pdc_.Seek(key))) {
    shell::ERROR(std::string("Il Conto ") + kQ + typed + kQ + " esiste già nel Mastrino " + kQ +
                 rt::RTrim(s_.subText) + kQ + " anno " + Year());
    s_.description.clear();
    s_.focus = Input::kDescription;
    return;
  }
  s_.description = typed;
  s_.descriptionOn = false;
  // A preset code (one code in two years' charts) stands: no proposal of
  // this chart replaces it.
  if (presetCode_) {
    s_.focus = Input::kNone;
    return;
  }
  const std::optional<std::string> next =
      NextCode(rt::SubStr(LastCode(rt::RTrim(s_.masterCode) + "." + rt::RTrim(s_.subCode) + "."), 7, 5), 5);
  s_.number = next.value_or("");
  s_.numberOn = true;
  s_.focus = Input::kNumber;
  if (!next) shell::ERROR("Tutti i numeri di Conto fino a 99999 sono già assegnati nel Mastrino:\rindicare un numero libero.");
}

void PdcNewLogic::LeaveNumber(std::string_view text) {
  const std::string number = rt::PadL(Digits(text), 5);
  // The parts make up the full eleven characters, so the prefix seek finds just this one code.
  if (pdc_.SeekCode(rt::RTrim(s_.masterCode) + "." + rt::RTrim(s_.subCode) + "." + number, false)) {
    shell::ERROR(std::string("Il codice ") + kQ + Digits(text) + kQ + " è già stato assegnato ad un altro Conto");
    s_.number.clear();
    s_.focus = Input::kNumber;
  } else {
    s_.number = number;
    s_.numberOn = false;
  }
  // Salva is enabled even after a refused number; it then meets the blank number, disables itself
  // and sends the focus back to the number input.
  s_.salva = true;
}

std::optional<PdcNewResult> PdcNewLogic::Salva() {
  if (rt::AllTrim(s_.number).empty()) {
    s_.salva = false;
    s_.numberOn = true;
    s_.focus = Input::kNumber;
    return std::nullopt;
  }
  // A code with a missing part would not be an account of the chart.
  if (rt::AllTrim(s_.masterCode).empty() || rt::AllTrim(s_.subCode).empty()) return std::nullopt;
  PdcNewResult r;
  // Each part is stripped of blanks and aligned again, so "5", "1" and "12" also give " 5. 1.
  // 12". The chart is not searched here; AppendAccount makes its own duplicate test.
  r.codice = rt::PadL(Digits(s_.masterCode), 2) + "." + rt::PadL(Digits(s_.subCode), 2) + "." +
             rt::PadL(Digits(s_.number), 5);
  r.desMastro = s_.masterText;
  r.desStrino = s_.subText;
  r.desSubcon = s_.description;
  r.pe = pe_;
  if (rt::AllTrim(r.desSubcon).empty()) return std::nullopt;
  r.ok = true;
  return r;
}

std::vector<std::string> PdcNewLogic::Box(std::string_view field, std::string_view prefix) {
  std::vector<std::string> out;
  if (!pdc_.IsOpen() || !pdc_.SetOrder("DESCRI")) return out;
  pdc_.ClearScope();
  if (!prefix.empty()) {
    // The same key as top and bottom limits the walk to records whose DESCRI key begins with the
    // prefix.
    pdc_.OrderScope(db::DbServer::kTop, std::string(prefix));
    pdc_.OrderScope(db::DbServer::kBottom, std::string(prefix));
  }
  std::string last;
  bool first = true;
  for (pdc_.GoTop(); !pdc_.Eof(); pdc_.Skip(1)) {
    const std::string value = pdc_.Text(field);
    // Comparing with the previous record removes repeats only where equal values are adjacent, so
    // the prefix must fix the key parts before the field: the side for masters, side and master
    // for sub-masters. The first flag lets a blank first value into the list.
    if (first || value != last) out.push_back(rt::RTrim(value));
    last = value;
    first = false;
  }
  pdc_.ClearScope();
  return out;
}

std::vector<std::string> PdcNewLogic::BoxMastro(std::string_view prefix) { return Box("DES_MASTRO", prefix); }
std::vector<std::string> PdcNewLogic::BoxStrino(std::string_view prefix) { return Box("DES_STRINO", prefix); }

std::string PdcNewLogic::Year() const {
  const std::string& folder = pdc_.Folder();
  // The last character is taken as the folder's closing separator: a folder ending in "2025/"
  // gives "2025".
  const std::string trimmed = folder.empty() ? folder : folder.substr(0, folder.size() - 1);
  return rt::Right(trimmed, 4);
}

}  // namespace accounts
