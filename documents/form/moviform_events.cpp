// Header field events: leaving a header field or the code field, a choice
// in a combo, the code field typed to full length.
#include "base/globals.h"
#include "base/msgbox.h"
#include "documents/form/moviform_logic.h"
#include "items/core/itcode.h"
#include "platform/rt/text.h"
#include "registry/lookups.h"
#include "tables/core/lookups.h"
#include "tables/core/scadpag.h"

namespace documents::form {

void MoviformLogic::EDITCHANGE(std::string_view control) {
  if (control != "CCODICE" || !st_.LMODIFICABILE()) return;
  const std::string text = st_.ctl.CCODICE;
  if (rt::AllTrim(text).empty()) return;
  std::string left = text;
  left.erase(0, left.find_first_not_of(' '));
  if (static_cast<int>(rt::Len(left)) >= shell::Glob().settings.nbCod) {
    st_.ctl.CCODICE.clear();
    SALVARIGA(items::ITCODE(text), 1);
  }
}

void MoviformLogic::QueueOrSaveExpense(const std::string& code, double times, const std::string& tag) {
  if (!st_.Stored()) {
    st_.ASPESE.push_back({code, times, tag});
  } else {
    SALVARIGA(code, times, 0);
  }
}

void MoviformLogic::ApplySubject(std::string_view name, bool* focusPayment) {
  HeaderControls& c = st_.ctl;
  st_.ACONDIZ = registry::COND4SOGG(name);
  st_.ACONDIZ.codpag = rt::AllTrim(st_.ACONDIZ.codpag);
  st_.ACONDIZ.cod_iva = rt::AllTrim(st_.ACONDIZ.cod_iva);
  st_.CNOMEPREC = std::string(name);
  c.CCBPAGAMENTO = st_.ACONDIZ.codpag.empty() ? std::string()
                                                : rt::RTrim(tables::COD2PAGBA(st_.ACONDIZ.codpag).pagamento);
  c.CSCONTO = st_.ACONDIZ.sconto;
  c.CTOTALE = InvoiceTotalShown();
  SETSCABO();
  if (st_.CLATO == "V" && st_.ACONDIZ.fatel == 2) {
    st_.look.hidden.erase("FATX");
    st_.look.fatxTooltip = "Riferimenti Pubblica Amministrazione";
  } else {
    st_.look.hidden.insert("FATX");
  }
  *focusPayment = st_.ACONDIZ.codpag.empty();
  focus_ = st_.ACONDIZ.codpag.empty() ? "CCBPAGAMENTO" : (st_.ACONDIZ.sconto == 0 ? "CSCONTO" : "CNOTE");
  // A purchase document's n° and Data are the supplier's, typed next (they
  // stand before the supplier on the screen, out of the Tab's way).
  const bool received = st_.CLATO == "A" && (st_.CTIPODOC == "D" || st_.CTIPODOC == "F" || st_.CTIPODOC == "N");
  if (received && rt::AllTrim(c.CNUMDOC).empty()) focus_ = "CNUMDOC";
  if (shell::Glob().settings.noteF && !st_.ACONDIZ.note.empty()) {
    const std::string notes = rt::AllTrim(c.CNOTE);
    if (notes.empty()) {
      c.CNOTE = st_.ACONDIZ.note;
    } else if (notes != st_.ACONDIZ.note && notes.find(st_.ACONDIZ.note) == std::string::npos) {
      c.CNOTE = notes + "\r" + st_.ACONDIZ.note;
    }
  }
  st_.CVETTORE = rt::RTrim(st_.ACONDIZ.vettore);
  st_.CAGENTE = rt::RTrim(st_.ACONDIZ.agente);
  if (!rt::AllTrim(st_.ACONDIZ.codspe).empty() && (st_.CTIPODOC == "D" || st_.CTIPODOC == "F"))
    QueueOrSaveExpense(rt::AllTrim(st_.ACONDIZ.codspe), 1, "T");
}

void MoviformLogic::EDITFOCUSCHANGE(std::string_view control) {
  if (!st_.LMODIFICABILE() || closed_) return;
  Events();
  HeaderControls& c = st_.ctl;
  std::string held;
  bool paymentChanged = false;
  std::string paymentCode;
  if (control == "CCODICE") {
    if (!rt::AllTrim(c.CCODICE).empty()) {
      const std::string code = items::ITCODE(c.CCODICE);
      c.CCODICE.clear();
      SALVARIGA(code, 1);
    }
  } else if (control == "CCBNOME") {
    const std::string name = rt::RTrim(c.CCBNOME);
    if (name.empty()) return;
    const bool stored = st_.Stored() && header_->GoTo(HeaderRecNo());
    if (stored && !rt::AllTrim(header_->IDENTIPROT()).empty() && rt::RTrim(header_->NOME()) != name)
      held = "Il documento è correlato ad altri documenti.\rModificare il soggetto potrebbe creare incongruenze !";
    // The customer's conditions come with a new choice of customer only:
    // the same customer left again (Shift+Tab back to check it) keeps the
    // payment and discount the clerk set since, stored or not.
    const bool newChoice = name != rt::RTrim(st_.CNOMEPREC);
    if (newChoice) {
      bool focusPayment = false;
      ApplySubject(name, &focusPayment);
      // A credit note returns what the customer gives back, and a job
      // order's delivery delivers the job order: the last sale is copied
      // into neither.
      lastSalePending_ = false;
      if (st_.CCLASSE == "B" && st_.CLATO == "V" && st_.CTIPODOC != "N" &&
          rt::AllTrim(st_.CCOMPROT).empty()) {
        // Copied rows take their stock from the document's site: a document
        // that moves stock and has yet to be given its site copies them once
        // it is.
        if (st_.NCASCA != 0 && rt::AllTrim(c.CCBDEST).empty() && FirmHasSites()) {
          lastSalePending_ = true;
        } else {
          CopyLastSaleNow();
        }
      }
      ENDISBOTTOM(0);
    }
  } else if (control == "CNUMDOC" && !saving_) {
    // The focus a save's box takes is no exit: the pass asks of the number
    // itself. A section the customer's documents do not take is told at
    // once; a number the save does not ask about is told as a warning.
    if (const std::string foreign = NumberAskedAtSave() ? ForeignSectionText() : std::string(); !foreign.empty()) {
      focus_ = "CNUMDOC";
      held = foreign;
    } else if (!AskTypedNumberOnLeaving() && !rt::AllTrim(c.CCBNOME).empty() && !NumberAskedAtSave()) {
      const std::string dup = DUPDOC(c.CNUMDOC, st_.CCAUS, c.CCBNOME);
      if (!dup.empty()) {
        focus_ = "CSCONTO";
        held = dup;
      }
    }
  } else if (control == "CSCONTO") {
    c.CTOTALE = InvoiceTotalShown();
  } else if (control == "CCBPAGAMENTO") {
    if (!rt::AllTrim(c.CCBPAGAMENTO).empty()) {
      paymentCode = tables::PAGADES2COD(c.CCBPAGAMENTO);
      const std::string storedCode =
          HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo()) ? rt::AllTrim(header_->COD_PAG()) : std::string();
      paymentChanged = rt::AllTrim(paymentCode) != storedCode;
      focus_ = "CSCONTO";
    }
  }
  if (paymentChanged && st_.CCAUS == "BVF") {
    if (const auto charge = tables::PAGACOD2SPESE(paymentCode))
      QueueOrSaveExpense(rt::AllTrim(charge->codspe), charge->times, "I");
  }
  if (!held.empty()) shell::WARNING(held);
}

bool MoviformLogic::SiteHeldByStock() const {
  if (HeaderRecNo() == 0 || st_.CTIPODOC == "O" || st_.LDAORDINE()) return false;
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state != 1 && r.state != 3) return true;
  }
  return false;
}

void MoviformLogic::LISTBOXSELECT(std::string_view control) {
  if (!st_.LMODIFICABILE() || closed_) return;
  HeaderControls& c = st_.ctl;
  const bool stored = HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo());
  const std::string storedTo = stored ? rt::RTrim(header_->TONOME()) : std::string();
  const bool booked = stored && SiteHeldByStock();
  if (control == "CCBCAUSALE" && !rt::AllTrim(c.CCBCAUSALE).empty()) {
    const std::string causale = tables::DESC2CAU(c.CCBCAUSALE);
    if (!causale.empty()) {
      st_.CCAUS = causale;
      st_.CCLASSE = rt::SubStr(causale, 1, 1);
      st_.CLATO = rt::SubStr(causale, 2, 1);
      st_.CTIPODOC = rt::SubStr(causale, 3, 1);
      NEWBOXANA();
      // The state follows the reason the clerk chose; the refill of the name
      // lists alone (after a conversion refused for a missing field) leaves
      // the document's state as stored.
      if (st_.CLATO != "V") st_.CSTATO = (st_.CLATO == "I" || st_.CCLASSE == "_") ? "" : "R";
      SETCAPTION();
    }
  } else if (control == "CCBDEST" && !rt::AllTrim(c.CCBDEST).empty() && booked) {
    // A stored document's site, the main one included, stays where its
    // booked stock lies.
    c.CCBDEST = storedTo;
  }
  // The stock site is the document's own site (the destination combo); the
  // name combo of an internal movement is its other end.
  if (!booked) st_.CDESTSTOCK = rt::RTrim(c.CCBDEST);
  if (control == "CCBDEST" && lastSalePending_ && !rt::AllTrim(c.CCBDEST).empty()) {
    lastSalePending_ = false;
    CopyLastSaleNow();
  }
}

void MoviformLogic::CopyLastSaleNow() {
  // The rows of the customer's last sale need the document stored.
  const std::string focus = focus_;
  const std::string error = !st_.Stored() ? SALVA() : std::string();
  if (error.empty()) {
    focus_ = focus;
    CopyLastSale();
  } else {
    st_.CNOMEPREC.clear();  // nothing copied: the next exit tries again
    if (error != kRefusedDuplicate && !reasonShown_) shell::ERROR(error);
  }
}

}  // namespace documents::form
