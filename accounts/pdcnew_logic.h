// The rules of the new-account dialog without its widgets. The dialog leads
// from side and master through sub-master to the account: each level is
// chosen among the existing descriptions or typed as a new one, its code
// proposed as the next free number under its parent and tested against the
// chart. The state is what the dialog's inputs show (texts, which inputs are
// enabled, which has the focus); the dialog calls one Leave* per input that
// loses the focus with a text, then shows the state again.
//
// Descriptions are compared whole (30 characters), so "ABC" never takes the
// code of an existing "ABCD", nor is "ALFA" refused because "ALFA BETA"
// exists. A proposal that no longer fits its width (beyond 99 or 99999) is
// not cut: the user is told and types a free code.
//
// The logic reads its own chart object, opened in `folder` ("" the working
// year's), and never writes it: the caller appends the confirmed account.
#ifndef ZUBO_ACCOUNTS_PDCNEW_LOGIC_H_
#define ZUBO_ACCOUNTS_PDCNEW_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/pdc.h"

namespace accounts {

// What the dialog opens on.
struct PdcNewOpening {
  std::string key;          // side letter + master or sub-master code of the node ("P", "P 5", "P 5. 1")
  std::string pe;           // side letter
  std::string desMastro;    // master description, empty when the node is a side
  std::string desStrino;    // sub-master description, empty above sub-master level
  std::string proposedDes;  // proposed account description
  std::string proposedCode; // full proposed code (11 characters), empty when none
};

// What the dialog hands back.
struct PdcNewResult {
  bool ok = false;  // closed with Salva and a description
  std::string codice, desMastro, desStrino, desSubcon, pe;
};

// CODICE1: the number in `part` plus one (blank reads 0), right-aligned to
// `width`; nullopt when it no longer fits.
std::optional<std::string> NextCode(std::string_view part, size_t width);

class PdcNewLogic {
 public:
  enum class Input { kNone, kMaster, kMasterCode, kSubMaster, kSubMasterCode, kDescription, kNumber };
  struct State {
    std::string masterText, masterCode, subText, subCode, description, number;
    bool master = false, masterCodeOn = false, sub = false, subCodeOn = false, descriptionOn = false,
         numberOn = false, salva = false;
    Input focus = Input::kNone;
    std::vector<std::string> masters, subs;  // the combo lists, trimmed
  };

  PdcNewLogic(const PdcNewOpening& opening, std::string_view folder = {});

  const State& state() const { return s_; }
  const std::string& Side() const { return pe_; }
  // "Patrimoniale" or "Economico".
  std::string SideCaption() const;

  // An input left with its text; an empty text does nothing. Messages go
  // through the message sink.
  void Leave(Input input, std::string_view text);

  // Salva: the result when the dialog may close, nullopt when it stays open
  // (no account number yet, or no description).
  std::optional<PdcNewResult> Salva();

  // The description lists of the combos: values of the DESCRI order under
  // `prefix` without repeats, trimmed.
  std::vector<std::string> BoxMastro(std::string_view prefix);
  std::vector<std::string> BoxStrino(std::string_view prefix);

 private:
  void LeaveMaster(std::string_view text);
  void LeaveMasterCode(std::string_view text);
  void LeaveSubMaster(std::string_view text);
  void LeaveSubMasterCode(std::string_view text);
  void LeaveDescription(std::string_view text);
  void LeaveNumber(std::string_view text);
  // The highest code beginning with `prefix` ("" the whole chart), blank
  // when there is none.
  std::string LastCode(std::string_view prefix);
  std::vector<std::string> Box(std::string_view field, std::string_view prefix);
  std::string Year() const;

  PDC pdc_;
  std::string pe_;
  std::string proposedDes_;
  bool presetCode_ = false;
  State s_;
};

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_PDCNEW_LOGIC_H_
