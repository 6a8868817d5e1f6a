/*
 * Reads causali by their letters and takes, normalises and gives back the numbers of header
 * records. TakeHeaderNumbers leads: it draws the protocol, then a document number when none is
 * typed and a counter serves the kind, then the progressive for channel 2, and notes each draw in
 * a Taken. A failure on the way gives back what was noted. On success the list passes to the
 * caller inside HeaderNumbers, to be handed to GiveBackTakenNumbers if the header cannot be
 * stored.
 */
#include "documents/store/kinds.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/counters.h"
#include "data/table_folders.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "records/number_text.h"

namespace documents {
namespace {

// The blank past the end lets short causali be tested letter by letter without a length check.
char Letter(std::string_view causale, size_t i) { return i < causale.size() ? causale[i] : ' '; }

constexpr char kDocNumberFailed[] = "L' assegnazione del numero documento è fallita !\rPuò essere assegnato manualmente.";

// Numbers taken so far by one TakeHeaderNumbers, given back in reverse
// order when a later one fails: each give-back then finds its counter at the
// number it gave, unless another workstation took one meanwhile. Then the
// number is released, so that the counter goes back over it once the numbers
// above it go back too, and the clerk is told it stays unused meanwhile, as
// he is of one whose counter could not be written.
class Taken {
 public:
  // A draw is noted after NPROT has given a number, so a failed one leaves nothing to give back.
  std::optional<std::string> Take(std::string type, const NumberInUse& inUse = {}) {
    std::optional<std::string> n = inUse ? NPROT(type, inUse) : NPROT(type);
    if (n) taken_.emplace_back(std::move(type), *n);
    return n;
  }
  // Clearing the list keeps a second call from giving the same numbers back twice.
  void GiveBackAll() {
    GiveBack(taken_);
    taken_.clear();
  }
  // Nothing is given back on destruction, so each failing path after the first draw must call
  // GiveBackAll itself, and after a release the duty lies with whoever holds the list.
  std::vector<std::pair<std::string, std::string>> Release() { return std::move(taken_); }

  static void GiveBack(const std::vector<std::pair<std::string, std::string>>& taken) {
    std::string unused;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      const long long number = LeadingInteger(it->second);
      // The counter is asked to return to the number before the one given: giving back 7 asks for
      // 6.
      const std::optional<std::vector<long long>> above = GiveBackReleasing(it->first, it->second, number - 1, {});
      // An empty list in the result means there is nothing to tell, and a type without a counter
      // record is passed over. No result, or a list with numbers in it, adds a line to the
      // warning.
      if ((above && above->empty()) || CounterRecord(it->first) == 0) continue;
      unused += (unused.empty() ? "" : "\r") + UnusedNumberWords(CounterRecord(it->first), number);
    }
    if (!unused.empty()) shell::WARNING(unused);
  }

 private:
  std::vector<std::pair<std::string, std::string>> taken_;
};

}  // namespace

char CausaleClass(std::string_view causale) { return Letter(causale, 0); }
char CausaleSide(std::string_view causale) { return Letter(causale, 1); }
char CausaleKind(std::string_view causale) { return Letter(causale, 2); }

// The length test matters because the letters alone would let "BVFX" through.
bool IsDocumentCausale(std::string_view causale) {
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  return causale.size() == 3 && CausaleClass(causale) == 'B' && (side == 'V' || side == 'A') &&
         (kind == 'O' || kind == 'D' || kind == 'F' || kind == 'N');
}

bool IsPaymentCausale(std::string_view causale) { return causale == "PVF" || causale == "PAF"; }

std::optional<std::string> DocNumberCounter(std::string_view causale, int channel) {
  const char cls = CausaleClass(causale);
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  // A payment, refund or down payment (class "P") carries the number of
  // the document it settles: it takes none and holds none in a series.
  if (cls == 'R' || cls == 'P') return std::nullopt;
  // "BAF" stops here, since its number is typed, while "BAO" goes on for its kind and "SAS" for
  // its class.
  if (side != 'V' && kind != 'O' && cls != 'S') return std::nullopt;
  // This must come before the rule for side "V", which would send the same invoice to "VF".
  if (kind == 'F' && channel == 2) return "16";
  // Class "S" is settled before the kinds, so a causale such as "SVD" draws from counter 4 and not
  // from "VD".
  if (cls == 'S') return "4";
  if (side == 'A' && kind == 'O') return "AO";
  if (side == 'V' && (kind == 'O' || kind == 'D' || kind == 'F' || kind == 'N')) return std::string("V") + kind;
  return std::nullopt;
}

std::optional<std::string> NormaliseDocNumber(std::string_view text, std::string_view causale, std::string_view sez) {
  std::string number(text);
  if (CausaleSide(causale) == 'V') {
    const size_t slash = number.find('/');
    if (slash != std::string::npos) number.resize(slash);
  }
  // Trailing blanks go before the suffix is added, or "12  " would become "12  -P".
  number = rt::RTrim(number);
  const std::string section = rt::AllTrim(sez);
  // The test on the ending lets a stored number pass through again unchanged: "12" becomes "12-P"
  // and "12-P" stays as it is.
  if (!section.empty() && !number.ends_with("-" + section)) number += "-" + section;
  number = rt::AllTrim(number);
  // The width is measured with the suffix in place: 13 digits and "-P" fill the 15 characters, 14
  // digits are refused rather than cut.
  if (number.empty() || rt::Len(number) > static_cast<size_t>(kDocNumberWidth)) return std::nullopt;
  return rt::PadL(number, kDocNumberWidth);
}

bool SharesNumbering(std::string_view a, std::string_view b) {
  if (rt::PadR(a, 3) == rt::PadR(b, 3)) return true;
  const auto record = [](std::string_view causale) {
    const std::optional<std::string> counter = DocNumberCounter(causale, 0);
    return counter ? CounterRecord(*counter) : 0;
  };
  const int first = record(a);
  // Zero means that no counter numbers the causale. Without this test two such causali, say "BAF"
  // and "PVF", would pass for one series.
  return first != 0 && first == record(b);
}

NumberInUse HeldDocNumbers(std::string_view causale, std::string_view sez, uint32_t except) {
  const int year = data::CounterYear(data::CurrentTableFolders().year,
                                     static_cast<int>(rt::Val(shell::Glob().workingYear)));
  // The returned function outlives this call; shared ownership keeps the table open for as long as
  // a copy of that function exists.
  auto headers = std::make_shared<MOVIDOC>(std::string_view{}, true, true);
  // Copied into strings because the views may no longer be valid when the returned function runs.
  const std::string own(causale);
  const std::string section = rt::AllTrim(sez);
  return [headers, own, section, year, except](long long number) {
    MOVIDOC& h = *headers;
    if (!h.IsOpen()) return false;
    const std::string key = rt::Str(static_cast<double>(number), kDocNumberWidth, 0);
    h.SetOrder("NUMDOC");
    // Equal bounds narrow the walk to the records with this one number; the loop then ends at the
    // first that matches series, section and year.
    h.OrderScope(db::DbServer::kTop, db::Value(key));
    h.OrderScope(db::DbServer::kBottom, db::Value(key));
    bool held = false;
    for (h.GoTop(); !held && !h.Eof(); h.Skip()) {
      held = h.RecNo() != except && SharesNumbering(h.CAUSALE(), own) && rt::AllTrim(h.SEZ()) == section &&
             h.DATAPROT().Year() >= year;
    }
    h.ClearScope();
    return held;
  };
}

std::optional<HeaderNumbers> TakeHeaderNumbers(std::string_view causale, int channel, std::string_view typed) {
  const char kind = CausaleKind(causale);
  const bool invoiceOrNote = IsDocumentCausale(causale) && (kind == 'F' || kind == 'N');
  HeaderNumbers out;
  // The section is settled before the draws, because both HeldDocNumbers and NormaliseDocNumber
  // need it.
  out.sez = invoiceOrNote && channel == 2 ? "P" : " ";
  out.numdoc = rt::Space(kDocNumberWidth);
  out.nprogpa = rt::Space(5);
  Taken taken;

  const std::optional<std::string> protocol = taken.Take("1");
  if (!protocol) return std::nullopt;  // NPROT has told the user
  if (rt::Len(rt::AllTrim(*protocol)) > static_cast<size_t>(kProtocolWidth)) {
    shell::ERROR("Il protocollo " + rt::AllTrim(*protocol) + " supera le " + std::to_string(kProtocolWidth) +
                 " cifre del campo: nessun documento registrato.");
    taken.GiveBackAll();
    return std::nullopt;
  }
  out.numprot = ProtocolKey(*protocol);

  std::string number(typed);
  if (rt::AllTrim(number).empty()) {
    if (const std::optional<std::string> counter = DocNumberCounter(causale, channel)) {
      const std::optional<std::string> given = taken.Take(*counter, HeldDocNumbers(causale, out.sez));
      if (!given) {
        shell::ERROR(kDocNumberFailed);
        taken.GiveBackAll();
        return std::nullopt;
      }
      number = *given;
    }
  }
  // The number can still be blank here, as for a purchase invoice saved without one; numdoc then
  // keeps its 15 spaces.
  if (!rt::AllTrim(number).empty()) {
    const std::optional<std::string> normalised = NormaliseDocNumber(number, causale, out.sez);
    // Nothing is left once a sales number's part from "/" is cut off.
    const bool nothingLeft = CausaleSide(causale) == 'V' && rt::AllTrim(number.substr(0, number.find('/'))).empty();
    // A refused number has two possible causes, and this test picks the message: "/2024" on a sale
    // leaves nothing, while a number that is too long gets the text about the width.
    if (!normalised && nothingLeft) {
      shell::ERROR("Il numero documento " + rt::AllTrim(number) + " non è valido: nessun documento registrato.");
      taken.GiveBackAll();
      return std::nullopt;
    }
    if (!normalised) {
      shell::ERROR("Il numero documento " + rt::AllTrim(number) + " supera i " + std::to_string(kDocNumberWidth) +
                   " caratteri del campo: nessun documento registrato.");
      taken.GiveBackAll();
      return std::nullopt;
    }
    out.numdoc = *normalised;
  }

  // The VAT-register number is not the document's: its entry draws it
  // from the register its reason names (RegisterCounter).
  if (invoiceOrNote && channel == 2) {
    // Drawn last, so a failure here gives back the document number first and the protocol after
    // it.
    const std::optional<std::string> progressive = taken.Take("15");
    if (!progressive) {
      taken.GiveBackAll();
      return std::nullopt;
    }
    out.nprogpa = *progressive;
  }
  out.taken = taken.Release();
  return out;
}

void GiveBackTakenNumbers(const HeaderNumbers& numbers) { Taken::GiveBack(numbers.taken); }

std::string ChainOf(std::string_view orderIdentiprot, std::string_view orderNumprot) {
  // The value is returned with its padding, so it still matches the right-aligned protocol it came
  // from.
  return std::string(rt::AllTrim(orderIdentiprot).empty() ? orderNumprot : orderIdentiprot);
}

}  // namespace documents
