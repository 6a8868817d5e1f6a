#include "pdf/stampante.h"

#include <algorithm>

#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

bool HoldsSeparator(const std::string& field) {
  return field.find_first_of(";\r\n") != std::string::npos;
}

}  // namespace

STAMPANTE::STAMPANTE(std::string programFolder, PrinterList system, std::optional<std::string> systemDefault)
    : programFolder_(std::move(programFolder)), system_(std::move(system)) {
  ALPR_ = MergePrinterList(ReadLprFile(programFolder_ + "lpr.ini"), system_);
  CDEFPRINTER_ = GETDEFPRINTER(ALPR_, systemDefault);
  SETLIST();
}

void STAMPANTE::SETLIST() {
  current_.reset();
  for (size_t i = 0; i < ALPR_.size(); ++i) {
    if (ALPR_[i].name == CDEFPRINTER_) {
      current_ = i;
      break;
    }
  }
}

void STAMPANTE::SelectRow(size_t row) {
  if (row < ALPR_.size()) current_ = row;
}

bool STAMPANTE::IsSystemPrinter(const std::string& name) const {
  return std::any_of(system_.begin(), system_.end(), [&](const PrinterEntry& e) { return e.name == name; });
}

STAMPANTE::FormStart STAMPANTE::NUOVA() const { return {'S', {}}; }

std::optional<STAMPANTE::FormStart> STAMPANTE::MODIFICA() const {
  if (!current_) return std::nullopt;
  const PrinterEntry& entry = ALPR_[*current_];
  return FormStart{IsSystemPrinter(entry.name) ? 'O' : 'M', entry};
}

bool STAMPANTE::SALVA(const FormStart& start, const FormInput& input) {
  if (start.mode != 'S' && (!current_ || *current_ >= ALPR_.size())) return false;
  PrinterEntry entry;
  if (start.mode == 'O') {
    // A system queue keeps its name and device; only the flag changes.
    entry = start.entry;
  } else {
    if (HoldsSeparator(input.name) || HoldsSeparator(input.address) || HoldsSeparator(input.port)) {
      rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE",
                          "Il carattere \";\" e gli a capo non sono ammessi.");
      return false;
    }
    entry.name = rt::RTrim(input.name);
    entry.address = rt::RTrim(input.address);
    entry.port = rt::RTrim(input.port);
    entry.preamble.clear();
  }
  entry.flag = input.isDefault ? "X" : "";
  if (input.isDefault) {
    CDEFPRINTER_ = entry.name;
    for (PrinterEntry& e : ALPR_) e.flag.clear();
  }
  if (start.mode == 'S') {
    ALPR_.push_back(entry);
  } else {
    ALPR_[*current_] = entry;
  }
  NEWLPR(programFolder_, ALPR_);
  SETLIST();
  return true;
}

bool STAMPANTE::ELIMINA() {
  if (!current_ || *current_ >= ALPR_.size()) return false;
  if (IsSystemPrinter(ALPR_[*current_].name)) {
    rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE",
                        "Non è possibile eliminare stampanti installate dal sistema operativo!");
    return false;
  }
  ALPR_.erase(ALPR_.begin() + static_cast<std::ptrdiff_t>(*current_));
  NEWLPR(programFolder_, ALPR_);
  SETLIST();
  return true;
}

}  // namespace pdf
