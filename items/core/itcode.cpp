/*
 * Turns typed or stored item codes into their normal form and finds a free code for a new item.
 * CanonicalNumber reduces a text to its leading whole number, and the other number functions
 * compare and count on that digit text, never on a machine integer. NEWCIT starts from the typed
 * code or from counter 7, then uses LCOIT and PlusOne to move upwards while the candidate is
 * taken. The counter is written before a moved candidate is tried again.
 */
#include "items/core/itcode.h"

#include "base/msgbox.h"
#include "data/riposerv.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "platform/rt/text.h"
#include "records/nprot.h"

namespace items {
namespace {

// Blanks on the left up to the code length; a longer text stays whole.
std::string Aligned(std::string_view text) {
  const size_t length = static_cast<size_t>(ItemCodeLength());
  if (text.size() >= length) return std::string(text);
  return std::string(length - text.size(), ' ') + std::string(text);
}

// Adds one to a canonical number text.
std::string PlusOne(std::string_view canonical) {
  // Borrowing turns each 0 into 9 until a digit can drop by one: -10 gives 09, then -9 once the
  // leading zero is removed.
  if (!canonical.empty() && canonical[0] == '-') {
    // -1 + 1 = 0; -n + 1 = -(n - 1).
    std::string digits(canonical.substr(1));
    for (size_t i = digits.size(); i-- > 0;) {
      if (digits[i] > '0') {
        --digits[i];
        break;
      }
      digits[i] = '9';
    }
    const std::string rest = CanonicalNumber(digits);
    return rest == "0" ? rest : "-" + rest;
  }
  std::string digits(canonical);
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] < '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  // Only a text of nines, such as 999, gets here, already turned into zeros; the carry makes it
  // 1000.
  return "1" + digits;
}

// Orders canonical non-negative number texts by value.
bool Less(const std::string& a, const std::string& b) {
  // Without leading zeros the longer text is the larger number; at equal length text order is
  // number order.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::string CanonicalNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  while (i < text.size() && text[i] == '0') ++i;
  std::string digits;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
  if (digits.empty()) return "0";
  return negative ? "-" + digits : digits;
}

std::string ITCODE(std::string_view code) {
  const std::string text = rt::AllTrim(code);
  if (text == CanonicalNumber(text)) return Aligned(text);
  // A code that fills the whole length keeps a single leading zero: at length 12, 012345678901
  // stays whole, while 009876543210 is reduced to 9876543210.
  if (static_cast<int>(rt::Len(text)) == ItemCodeLength() && text[0] == '0') {
    const std::string rest = text.substr(1);
    if (rest == CanonicalNumber(rest)) return text;
  }
  return Aligned(CanonicalNumber(text));
}

std::string ITCODS(std::string_view code) {
  const std::string text = rt::AllTrim(code);
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '0') ++zeros;
  const std::string canonical = CanonicalNumber(text);
  std::string out = canonical;
  if (zeros > 0) {
    const size_t room = static_cast<size_t>(ItemCodeLength()) > canonical.size()
                            ? static_cast<size_t>(ItemCodeLength()) - canonical.size()
                            : 0;
    // Zeros give way to digits when space is short: nineteen zeros and a 7 at length 12 leave
    // eleven zeros and the 7. A text of zeros alone gains one, because its canonical form is
    // itself "0".
    out = std::string(std::min(zeros, room), '0') + canonical;
  }
  return Aligned(out);
}

std::string CODTMP(std::string_view code) { return rt::Left(code, ItemCodeLength()) + "_"; }

std::string CODICE1(std::string_view code, int width) {
  const std::string next = PlusOne(CanonicalNumber(code));
  // A width smaller than the number is raised to its length, so padding cannot cost digits.
  return width > 0 ? rt::PadL(next, std::max<long>(width, static_cast<long>(next.size()))) : next;
}

std::string LCOIT(bool report) {
  std::string last = "0";
  // The box names the first codes only: a list of every alphanumeric code of
  // a large table made a box taller than the screen, its button out of reach.
  constexpr int kListed = 20;
  std::string listing;
  int listed = 0;
  int unlisted = 0;
  {
    // The scope ends the table's life before the error box opens. Being a separate read-only
    // table, it leaves the caller's position alone.
    ITEMS table({}, true, true);
    if (table.IsOpen()) {
      table.SetOrder("CODICE");
      for (table.GoTop(); !table.Eof(); table.Skip()) {
        const std::string code = table.CODICE();
        const std::string value = CanonicalNumber(code);
        if (value == PlusOne(last)) {
          last = value;
        } else if (value == "0" || value[0] == '-' || !Less(last, value)) {
          if (listed < kListed) {
            listing += "[" + rt::AllTrim(code) + "], ";
            ++listed;
          } else {
            ++unlisted;
          }
        } else {
          break;
        }
      }
    }
  }
  if (unlisted > 0) listing += "e altri " + std::to_string(unlisted) + ", ";
  if (report && !listing.empty()) {
    shell::ERROR("Gli articoli: " + listing + "\rhanno codice duplicato o incompatibile !!!\r" +
                 "Eliminare gli articoli e reinserirli con codice differente.");
  }
  return ITCODE(last);
}

std::optional<std::string> NEWCIT(std::string_view code, db::DbServer& table) {
  const std::string value = CanonicalNumber(code);
  std::string candidate;
  if (value[0] == '-') {
    shell::WARNING("Il codice assegnato manualmente non è corretto !\rUn nuovo codice verrà assegnato automaticamente.");
  }
  if (value == "0" || value[0] == '-') {
    const std::optional<std::string> taken = documents::NPROT("7");
    if (!taken) return std::nullopt;
    candidate = ITCODE(*taken);
  } else {
    candidate = ITCODE(code);
  }
  // Each round moves to a strictly greater code, and no more codes can be
  // taken than there are records: the walk ends.
  const uint32_t rounds = table.LastRec() + 2;
  for (uint32_t round = 0; data::CHECKDUPSTRING(table, "CODICE", candidate, true) != 0; ++round) {
    if (round > rounds) {
      shell::ERROR("Impossibile assegnare un codice al nuovo articolo.");
      return std::nullopt;
    }
    const std::string run = PlusOne(CanonicalNumber(LCOIT(false)));
    const std::string beyond = PlusOne(CanonicalNumber(candidate));
    // The larger of the two successors wins. With 1 to 130 stored and 123 taken, the run offers
    // 131 against 124; with the run ending at 2 and 3 taken, 4 beats 3.
    const std::string next = beyond[0] != '-' && Less(run, beyond) ? beyond : run;
    candidate = ITCODE(next);
    // Counter 7 follows each moved candidate; a typed code that is free at once never touches it.
    if (!documents::FPROT("7", candidate)) return std::nullopt;
  }
  return candidate;
}

}  // namespace items
