// The smaller tools of the form: attachments, due dates and their button,
// the job order chosen from the register, the extended description of a
// row, the rows the grid shows, and closing.
#include <algorithm>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/next_year_stock.h"
#include "duedates/core/inscad.h"
#include "plant/commesse.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"

namespace documents::form {
namespace {

constexpr char kChooseJobOrder[] = "Seleziona commessa o lotto di produzione";

}  // namespace

void MoviformLogic::Events() {
  if (ui_.processEvents) ui_.processEvents();
}

void MoviformLogic::Disable(const std::string& control) {
  permanentlyDisabled_.insert(control);
  st_.look.disabled.insert(control);
}

void MoviformLogic::UnlockAll() {
  data::UNLOCKR(*lines_);
  if (HeaderRecNo() != 0) data::UNLOCKR(*header_);
}

void MoviformLogic::ResumeHeader() {
  if (headerSuspended_) header_->ResetNotification();
  headerSuspended_ = false;
}

void MoviformLogic::Close() {
  ResumeHeader();
  closed_ = true;
  // The rows' stock moved as they were typed; the word about the next year's
  // opening stock waits for the document to be done with, so that it never
  // takes the keys typed ahead for a row. Shown while the form still stands.
  TellNextYearOpeningStock();
  TellNumbersLeftUnused();
  if (ui_.close) ui_.close();
}

std::vector<uint32_t> MoviformLogic::VisibleRows() {
  std::vector<uint32_t> out;
  for (lines_->GoTop(); !lines_->Eof(); lines_->Skip()) {
    if (rt::AllTrim(lines_->NO_V()).empty()) out.push_back(lines_->RecNo());
  }
  // A credit note being made from an invoice stands on the invoice's rows
  // it takes back; the rows typed into it are stored under its own
  // protocol and follow them.
  if (!st_.returnSource.empty() && !rt::AllTrim(st_.CNUMPROT).empty()) {
    GIORMAG own({}, true, true);
    if (own.SelectDocument(st_.CCAUS, rt::PadL(rt::AllTrim(st_.CNUMPROT), 12))) {
      for (; !own.Eof(); own.Skip()) {
        if (rt::AllTrim(own.NO_V()).empty()) out.push_back(own.RecNo());
      }
    }
  }
  return out;
}

void MoviformLogic::READBC() {
  if (!st_.LMODIFICABILE()) return;
  if (!st_.Stored() && !SALVA().empty()) return;
  st_.look.disabled.insert("READBC");
  const std::string message =
      RCOM(ui_.readTerminal, [this](const std::string& code, double quantity) { return SALVARIGA(code, quantity, 0); });
  Events();
  st_.look.disabled.erase("READBC");
  if (!message.empty()) shell::WARNING(message);
}

void MoviformLogic::ALALLE() {
  if (!st_.Stored() && !SALVA().empty()) return;
  const std::string chosen = st_.ctl.CBALLE;
  if (ui_.attachments) ui_.attachments("P" + st_.CNUMPROT, chosen);
  st_.AALLEGATI = FILEALLE("P" + st_.CNUMPROT);
  std::vector<std::string> sorted = st_.AALLEGATI;
  if (!chosen.empty() && std::find(sorted.begin(), sorted.end(), chosen) != sorted.end()) {
    st_.ctl.CBALLE = chosen;
  } else {
    st_.ctl.CBALLE = st_.AALLEGATI.empty() ? std::string() : st_.AALLEGATI.front();
  }
  std::sort(st_.AALLEGATI.begin(), st_.AALLEGATI.end());
}

void MoviformLogic::OPALLE() {
  const std::string entry = rt::RTrim(st_.ctl.CBALLE);
  if (entry.empty()) return;
  // The path is built from the stored entry and kept inside the attachment
  // folder; the file is only ever shown by the desktop's viewer.
  // (a missing file is told by the opener).
  OpenAttachment(entry);
}

void MoviformLogic::SCADENZE() {
  if (st_.look.scadenzeTooltip == kChooseJobOrder) {
    CHOOSECOMM();
    return;
  }
  if (st_.CCOMPROT.empty() && !st_.Stored()) return;
  // The save finishes (and closes) a stored document; the due dates are
  // asked for the header it leaves.
  savingForDueDates_ = true;
  const std::string refused = SALVA();
  savingForDueDates_ = false;
  if (!refused.empty()) return;
  if (HeaderRecNo() == 0 || !header_->GoTo(HeaderRecNo())) return;
  // A credit note of an invoice lowers the invoice's due dates; due dates
  // of its own would ask for the same amount twice.
  if (const uint32_t invoice = CreditedInvoice(*header_); invoice != 0) {
    MOVIDOC m({}, true, true);
    const std::string number = m.GoTo(invoice) ? " n° " + DOCANNO(m) : std::string();
    shell::IMSG("Nessuna scadenza creata: la nota di credito riduce le scadenze della fattura" + number +
                ", che ne tengono conto.");
    return;
  }
  st_.ASCADENZE = WriteDueDates(true, false);
  if (!st_.ASCADENZE.empty()) st_.look.disabled.insert("SCADENZE");
  // The key says what it made: the clerk sees no agenda from here. A
  // document whose term has instalments got none only for what the writing
  // told already (another workstation held the agenda).
  if (st_.ASCADENZE.empty()) {
    const duedates::InscadArgs args = DueDatesArgs(false);
    if (rt::Round(args.taxable + args.vat, 2) > 0 &&
        !tables::SCADPAG(args.paymentCode, args.date.IsEmpty() ? rt::Date::Today() : args.date, args.taxable,
                         args.vat)
             .empty()) {
      return;
    }
    shell::IMSG(
        "Nessuna scadenza creata: il documento non ha un \"Pagamento\" con rate o il suo totale è zero.\r"
        "Il pagamento si sceglie nel campo \"Pagamento\" del documento; i pagamenti e le loro rate si definiscono "
        "in Tabelle > Pagamenti.");
    return;
  }
  std::string text = "Scadenze del documento n° " + DOCANNO(*header_) + ":";
  for (const tables::Instalment& i : st_.ASCADENZE) {
    text += "\r- " + rt::DTOC(i.due, true) + "  € " + rt::FormatItalian(i.amount, 2, true) + (i.riba ? "  Ri.Ba." : "");
  }
  shell::IMSG(text);
}

void MoviformLogic::SETSCABO() {
  if (st_.LBLOCCATO) return;
  // A stored document opened from the lists without a job order may be
  // given one here. Not an invoice: its button keeps making its due dates,
  // which no other key of the form makes.
  if (rt::AllTrim(st_.CCOMPROT).empty() && st_.Stored() && st_.OMAINMOV == kOpenerDocuments &&
      st_.CTIPODOC != "F" && ui_.pickJobOrder) {
    st_.look.scadenzeImage = "FACTORY";
    st_.look.scadenzeTooltip = kChooseJobOrder;
    if (st_.CTIPODOC == "D") {
      permanentlyDisabled_.erase("SCADENZE");
      st_.look.disabled.erase("SCADENZE");
    }
    return;
  }
  st_.look.scadenzeImage = "SCADENZE";
  st_.look.scadenzeTooltip = "Crea scadenze";
  if (st_.CTIPODOC == "F" && st_.Stored()) {
    permanentlyDisabled_.erase("SCADENZE");
    st_.look.disabled.erase("SCADENZE");
  }
}

void MoviformLogic::CHOOSECOMM() {
  if (!st_.LMODIFICABILE() || HeaderRecNo() == 0 || !header_->GoTo(HeaderRecNo())) return;
  if (rt::AllTrim(header_->ST2()) == "P") {
    shell::ERROR("Il documento è già stato emesso:\rnon può essere collegato ad una commessa.");
    return;
  }
  ui_.pickJobOrder([this](const std::string& nprot, const std::string& descr) { SetJobOrder(nprot, descr); });
}

bool MoviformLogic::SetJobOrder(std::string_view nprot, std::string_view descr) {
  if (rt::AllTrim(nprot).empty() || HeaderRecNo() == 0 || !header_->GoTo(HeaderRecNo())) return false;
  // Rows that already carry a job order (given to them through another
  // document of their chain, an invoice of this DDT) have charged it: they
  // cannot charge another one, and the same one is not charged twice.
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 1 || r.state == 3 || !lines_->GoTo(r.recno)) continue;
    const std::string carried = rt::AllTrim(lines_->COMPROT());
    if (!carried.empty() && carried != rt::AllTrim(nprot)) {
      shell::ERROR("Le righe del documento appartengono già ad un'altra commessa:\ril documento non può essere "
                   "collegato a questa.");
      return false;
    }
  }
  // The rows the document holds are charged to the job order, every record
  // locked first: all or nothing, so the job order agrees with the document.
  const std::string previous = st_.CCOMPROT;
  st_.CCOMPROT = std::string(nprot);
  plant::JobBooking job(&st_.toldGoneJobs);
  std::vector<std::pair<uint32_t, plant::JobCharge>> charges;
  bool held = false;
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 1 || r.state == 3 || !RowLineLocked(r.recno)) continue;
    if (!rt::AllTrim(lines_->COMPROT()).empty()) continue;
    const std::optional<plant::JobCharge> c =
        JobChargeOf(r, r.qtyNow, r.qtyNow * JobNet(r.priceNow, r.discNow), st_.CCOMPROT);
    if (!c) continue;
    if (!ReserveJobCharge(job, *c)) {
      held = true;
      break;
    }
    charges.emplace_back(r.recno, *c);
  }
  if (held || !data::LOCKRR(*header_, 2, HeaderRecNo())) {
    st_.CCOMPROT = previous;
    return false;
  }
  const std::string mark = StockMarkOf(st_.CCAUS, st_.CSTATO, st_.CCOMPROT);
  lines_->SuspendNotification();
  for (const auto& [recno, charge] : charges) {
    BookJobCharge(job, charge);
    if (!lines_->GoTo(recno)) continue;
    if (const std::optional<double> made = job.MadeAfter(charge)) lines_->QTAPROD(*made);
    lines_->COMPROT(st_.CCOMPROT);
    if (rt::AllTrim(lines_->M()) == "X") lines_->M(mark);
    lines_->Commit();
  }
  lines_->ResetNotification();
  header_->GoTo(HeaderRecNo());
  header_->COMPROT(st_.CCOMPROT);
  header_->Commit();
  SELCOM(st_.CCOMPROT, descr);
  SETSCABO();
  // Back to due dates, which only an invoice makes.
  if (st_.CTIPODOC != "F") st_.look.disabled.insert("SCADENZE");
  return true;
}

std::vector<JobOrderName> OpenJobOrders() {
  std::vector<JobOrderName> out;
  plant::COMMESSE jobs({}, true, true);
  if (!jobs.IsOpen()) return out;
  for (jobs.GoTop(); !jobs.Eof(); jobs.Skip()) {
    const std::string state = rt::AllTrim(jobs.STATO());
    if (state == "V" || state == "Z") continue;
    out.push_back({jobs.NPROT(), rt::RTrim(jobs.DESCRIZ())});
  }
  return out;
}

std::optional<JobOrderName> OpenJobOrder(std::string_view nprot) {
  for (JobOrderName& j : OpenJobOrders()) {
    if (rt::AllTrim(j.nprot) == rt::AllTrim(nprot)) return std::move(j);
  }
  return std::nullopt;
}

std::string JobOrderEntry(const JobOrderName& job) {
  // As wide as a subject's name, the box's other content.
  constexpr size_t kWidth = 30;
  constexpr std::string_view kElided = "...";
  const std::string number = plant::JobNumberText(job.nprot);
  const std::string descr = rt::AllTrim(job.descr);
  const size_t room = kWidth > number.size() + 1 ? kWidth - number.size() - 1 : 0;
  if (rt::Len(descr) <= room) return number + " " + descr;
  const long kept = room > kElided.size() ? static_cast<long>(room - kElided.size()) : 0;
  return number + " " + rt::RTrim(rt::Left(descr, kept)) + std::string(kElided);
}

bool MoviformLogic::TakeJobOrder() {
  // Rows already booked were charged to the job order they were entered
  // with: the movement stays that job order's.
  if (!st_.CCOMPROT.empty() && SiteHeldByStock()) {
    if (const std::optional<JobOrderName> j = OpenJobOrder(st_.CCOMPROT)) st_.ctl.CCBNOME = JobOrderEntry(*j);
    return true;
  }
  // The job order's own window fixed it: it stays, while it is open.
  if (st_.jobFromOpener) {
    const std::optional<JobOrderName> j = OpenJobOrder(st_.CCOMPROT);
    if (j) st_.ctl.CCBNOME = JobOrderEntry(*j);
    return j.has_value();
  }
  // The entry chosen names its job order by number; a description alone
  // (typed, or stored before) only when no other open job order bears it.
  const std::string name = rt::RTrim(st_.ctl.CCBNOME);
  std::optional<JobOrderName> chosen;
  int described = 0;
  for (JobOrderName& j : OpenJobOrders()) {
    if (JobOrderEntry(j) == name) {
      chosen = std::move(j);
      described = 1;
      break;
    }
    if (j.descr == name && ++described == 1) chosen = std::move(j);
  }
  if (!chosen || described != 1) return false;
  st_.CCOMPROT = chosen->nprot;
  st_.ctl.CCBNOME = JobOrderEntry(*chosen);
  jobFromName_ = true;
  return true;
}

void MoviformLogic::SELCOM(std::string_view protocol, std::string_view description) {
  st_.CCOMPROT = std::string(protocol);
  st_.ADESTINAZ = {rt::RTrim(description)};
  st_.ctl.CCBDEST = rt::RTrim(description);
}

void MoviformLogic::RIGEXT(uint32_t recno) {
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !lines_->GoTo(recno) || !ui_.extendedDescription) return;
  const ExtendedDescriptionResult res =
      ui_.extendedDescription(lines_->NEXTRIG(), lines_->CODICE(), lines_->DESCRIZ(), st_.LMODIFICABILE());
  if (res.confirmed && res.newRecord > 0) {
    if (RowEntry* e = st_.Row(recno)) e->ext = res.newRecord;
  }
}

}  // namespace documents::form
