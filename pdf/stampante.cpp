#include "pdf/stampante.h"

#include <algorithm>

#include "pdf/printer_address.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

bool HoldsSeparator(const std::string& field) {
  return field.find_first_of(";\r\n") != std::string::npos;
}

constexpr const char* kSeparatorRefused = "Il carattere \";\" e gli a capo non sono ammessi nel campo ";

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

std::pair<STAMPANTE::Field, std::string> STAMPANTE::CheckEntry(const FormStart& start,
                                                               const PrinterEntry& entry) const {
  const struct {
    Field field;
    const std::string& value;
    const char* caption;
  } fields[] = {{Field::kName, entry.name, "\"Stampante\"."},
                {Field::kAddress, entry.address, "\"Indirizzo IP\"."},
                {Field::kPort, entry.port, "\"Porta\"."}};
  for (const auto& f : fields) {
    if (HoldsSeparator(f.value)) return {f.field, kSeparatorRefused + std::string(f.caption)};
  }
  if (rt::AllTrim(entry.name).empty()) return {Field::kName, "Indicare il nome della stampante nel campo \"Stampante\"."};
  for (size_t i = 0; i < ALPR_.size(); ++i) {
    const bool self = start.mode != 'S' && current_ && *current_ == i;
    if (!self && ALPR_[i].name == entry.name) {
      return {Field::kName, "Esiste già una stampante di nome \"" + entry.name + "\": cambiare il campo \"Stampante\"."};
    }
  }
  // An entry read from the file whose address and port are left as they
  // were (a queue no longer installed, say) may still change its name or flag.
  const bool unchanged = start.mode == 'M' && entry.address == start.entry.address && entry.port == start.entry.port;
  if (unchanged) return {Field::kNone, ""};
  if (!IsIpv4Address(entry.address) && !IsHostName(entry.address)) {
    return {Field::kAddress,
            "Il campo \"Indirizzo IP\" deve contenere un indirizzo IPv4 (per esempio 192.168.1.20) o un nome host."};
  }
  if (!ParsePort(entry.port)) return {Field::kPort, "Il campo \"Porta\" deve contenere un numero da 1 a 65535."};
  return {Field::kNone, ""};
}

bool STAMPANTE::SALVA(const FormStart& start, const FormInput& input, Field* refused) {
  if (refused != nullptr) *refused = Field::kNone;
  if (start.mode != 'S' && (!current_ || *current_ >= ALPR_.size())) return false;
  PrinterEntry entry;
  if (start.mode == 'O') {
    // A system queue keeps its name and device; only the flag changes.
    entry = start.entry;
  } else {
    entry.name = rt::RTrim(input.name);
    entry.address = rt::AllTrim(input.address);
    entry.port = rt::AllTrim(input.port);
    entry.preamble.clear();
    const auto [field, message] = CheckEntry(start, entry);
    if (field != Field::kNone) {
      rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE", message);
      if (refused != nullptr) *refused = field;
      return false;
    }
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
