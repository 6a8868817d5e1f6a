#include "documents/form/docman.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "documents/rows/doc_actions.h"
#include "documents/rows/pagfat.h"
#include "documents/print/codifat.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/store/kinds.h"
#include "documents/store/setcasca.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/lookups.h"
#include "shell/guses.h"

namespace documents::form {

namespace {

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// The save that completes the document and closes the form (SaveMode::kComplete);
// false when refused (told).
bool SaveAndClose(MoviformLogic& form) {
  const bool saved = form.SaveByKey().empty();
  if (!form.Closed()) form.SETCAPTION();
  return saved;
}

std::string MissingSubject(const FormState& st) {
  return std::string("Inserire il ") + (st.CLATO == "A" ? "Fornitore" : "Cliente");
}

class Gestione {
 public:
  Gestione(MoviformLogic& form, const DocManEnv& env) : form_(form), st_(form.State()), env_(env) {}

  void Run() {
    // A form that does not hold its document (another workstation had it
    // when it opened) saves nothing first: its actions start from the
    // document as stored, and those that would write it are refused by
    // their own save.
    const bool heldElsewhere = st_.LBLOCCATO;
    if (!heldElsewhere && !form_.SaveByKey(SaveMode::kKeepOpen).empty()) return;  // the save told why
    const std::string dialog = ActionDialogOf(st_.CCAUS);
    if (dialog.empty()) return;
    MOVIDOC& h = form_.Header();
    if (heldElsewhere && (!h.GoTo(form_.HeaderRecNo()) || h.Deleted())) {
      shell::ERROR(kDocumentDeleted);
      return;
    }
    headerRecno_ = h.RecNo();
    ActionRequest q;
    q.side = st_.CLATO;
    q.kind = st_.CTIPODOC;
    q.causale = st_.CCAUS;
    q.state = heldElsewhere ? rt::AllTrim(h.STATO()) : st_.CSTATO;
    q.dpag = h.DPAG();
    // What falls due to the firm: under split payment the public body pays
    // the VAT to the Treasury, not to us. Of an invoice or credit note the
    // payment proposes what is still owed, its payments of every year and
    // its credit notes off.
    q.total = DueTotalOf(h);
    if (st_.CTIPODOC == "F" || st_.CTIPODOC == "N") {
      const double owed = rt::Round(std::fabs(q.total) - CoveredAmount(h), 2);
      if (owed > 0) q.total = owed;
      // The receipts at the bank are the bank's to collect: the counter is
      // offered the rest, and the box names them should the clerk take more.
      if (owed > 0 && st_.CTIPODOC == "F") {
        const duedates::OpenAtTheBank atBank =
            duedates::ReceiptsAtTheBank(h.NUMPROT(), h.DATADOC(), duedates::YearOfFolder(h.Folder()));
        if (atBank.asked > 0) {
          q.total = std::max(0.0, rt::Round(owed - atBank.asked, 2));
          q.atBank = atBank.named;
        }
      }
    }
    q.carrier = st_.CVETTORE;
    q.fatel = st_.ACONDIZ.fatel;
    q.fatcomp = st_.ACONDIZ.fcomp;
    q.editable = st_.LMODIFICABILE();
    q.dcausal = h.DCAUSAL();
    q.nome = h.NOME();
    q.numprot = h.NUMPROT();
    std::optional<ActionChoice> choice;
    std::vector<db::RecordWrite> dialogWrites;
    {
      const RecordedWrites recorded;
      if (env_.dialogs) choice = env_.dialogs(dialog, q);
      dialogWrites = recorded.Made();
    }
    if (!choice) {
      shell::WARNING("Le azioni di questo documento non sono ancora disponibili.");
      return;
    }
    if (!choice->LDIALOGOK) return;
    form_.ENDISBOTTOM(3);
    std::string message;
    const int code = choice->NGESTIONE;
    if (code < 0) {
      message = OrderState(code);
    } else if (code == kActionConfirmOrPay) {
      message = ConfirmOrPay(*choice);
    } else if (code == kActionPrint || code == kActionQuality) {
      if (env_.print) {
        env_.print(form_, *choice);
      } else {
        message = "La stampa dei documenti non è ancora disponibile.";
      }
    } else if (code == kActionToDdt || code == kActionToInvoice || code == kActionToClosing) {
      message = CONVERTI(form_, *choice, dialogWrites);
    }
    if (!form_.Closed()) form_.ENDISBOTTOM(0);
    if (!message.empty()) shell::ERROR(message);
  }

 private:
  std::string OrderState(int code) {
    if (st_.CSTATO == "V") return "Ordine già evaso";
    // A cancellation gives the order's commitments back and closes it: a
    // slip of the arrows must not do it unasked.
    if (code == kActionCancel && !shell::ConfirmDefaultNo("L'ordine sarà annullato.\rConfermi ?")) return "";
    if (form_.OK_ORDINE("") != "l") return "";
    st_.CSTATO = code == kActionQuote ? "G" : "Z";
    SaveAndClose(form_);
    return "";
  }

  // Confirms the order with its commitment; false leaves `failState`.
  bool Confirm(const std::string& failState) {
    if (!form_.CLIFOROK(st_.ctl.CCBNOME, st_.CLATO)) return false;
    st_.CSTATO = "R";
    st_.ctl.CDATADOC = shell::DEMODAY();
    if (form_.OK_ORDINE("O") != "l") {
      st_.CSTATO = failState;
      return false;
    }
    return true;
  }

  std::string ConfirmOrPay(const ActionChoice& c) {
    if (rt::AllTrim(st_.ctl.CCBNOME).empty()) return MissingSubject(st_);
    if (st_.CSTATO == "G") {
      if (!Confirm("G")) return "";
      // A payment chosen with the confirmation is registered, not dropped.
      if (c.LPAGA) {
        if (!form_.SaveByKey(SaveMode::kKeepOpen).empty()) return "";
        Pay(c);
        return "";
      }
      SaveAndClose(form_);
      return "";
    }
    if (c.LPAGA) {
      Pay(c);
      return "";
    }
    if (st_.CTIPODOC != "O") return "";
    if (st_.CSTATO == "R") return "Ordine già confermato";
    if (Confirm("Z")) SaveAndClose(form_);
    return "";
  }

  void Pay(const ActionChoice& c) {
    // A document made by a conversion whose final save has not come (a
    // DDT's invoice included) is saved first, as F5 would save it: its
    // sources fulfilled, its due dates made, its chain ended, its entry
    // proposed; a refused save pays nothing (it told why).
    if ((st_.Converting() || form_.CompletionPending()) && (!SaveAndClose(form_) || st_.Converting())) return;
    const rt::Date date = c.DPAGA.IsEmpty() ? shell::DEMODAY() : c.DPAGA;
    if (!PayDocument(headerRecno_, c.NIMPOPAG, date, env_.journal, form_.Closed() ? nullptr : &form_.Header())) return;
    if (!form_.Closed()) form_.ABBANDONA();
  }

  MoviformLogic& form_;
  FormState& st_;
  const DocManEnv& env_;
  uint32_t headerRecno_ = 0;
};

}  // namespace

void GESTIONE(MoviformLogic& form, const DocManEnv& env) { Gestione(form, env).Run(); }

std::string CONVERTI(MoviformLogic& form, const ActionChoice& choice, const std::vector<db::RecordWrite>& dialogWrites) {
  FormState& st = form.State();
  // A conversion starts only from a source the form holds and that still
  // stands: one deleted elsewhere before the form held it makes nothing.
  MOVIDOC& source = form.Header();
  if (form.HeaderRecNo() == 0 || !source.GoTo(form.HeaderRecNo()) || source.Deleted()) return kDocumentDeleted;
  if (st.LBLOCCATO || !source.IsLocked(form.HeaderRecNo())) {
    return data::InUseMessage("Il movimento è aperto da un altro utente,\rnon può essere convertito.", source,
                              form.HeaderRecNo());
  }
  const int code = choice.NGESTIONE;
  bool stop = false;
  // A document whose rows moved stock converts at its own site, the main
  // one included: the stock lies there. A firm without sites has only the
  // main one: nothing to ask.
  const bool siteNeeded = (st.CTIPODOC == "O" || st.NCASCA == 0) && MoviformLogic::FirmHasSites();
  const std::string message =
      ConversionCheck(st.CCAUS, st.CSTATO, st.ctl.CCBNOME, st.ctl.CCBDEST, code, &stop, siteNeeded);
  if (stop) {
    if (message.rfind("Inserire la ", 0) == 0) form.NEWBOXANA();
    return message;
  }
  // An order of services only is no DDT, also when it is a quote.
  if (code == kActionToDdt && !NONSOLP(form.Lines())) return "";
  // A cancelled order is delivered or invoiced only when the clerk says so;
  // it is then confirmed first, as a quote is, so that its rows (and the
  // residual order's) commit the stock an open order commits.
  const bool cancelled = st.CTIPODOC == "O" && st.CSTATO == "Z";
  if (cancelled && !shell::ConfirmDefaultNo("L'ordine è stato annullato.\rConfermi ugualmente la sua evasione ?"))
    return "";
  // A conversion made before in this form whose final save has not come
  // (an order turned into its DDT, now to be invoiced) is completed first,
  // as a save between the two would: this one starts from its new document
  // as stored. Both stay noted until this one's final save, which ends the
  // chain's work whole.
  if (!form.CompleteOnTheWay(false)) return "";
  const uint32_t previous =
      st.sourceRecno != form.HeaderRecNo() && ConversionNoted(st.sourceRecno) ? st.sourceRecno : 0;
  const bool quote = (st.CSTATO == "G" || cancelled) && form.CLIFOROK(st.ctl.CCBNOME, st.CLATO);
  // The form as it stood on the source, for a conversion given back.
  form.BeginConversion();
  // A form read-only on its source never read the subject's conditions:
  // the new document takes them (its numbers' series among them).
  if (!st.LMODIFICABILE()) st.ACONDIZ = registry::COND4SOGG(rt::RTrim(st.ctl.CCBNOME));
  MOVIDOC& h = form.Header();
  h.GoTo(form.HeaderRecNo());
  const ConversionTarget t = ConvertTo(st.CCAUS, code, choice.CDCAUSALE, choice.CCAUSALE);
  // What the conversion changes is noted before its first write, so that a
  // conversion the program never finished is undone at the next opening.
  ConversionNote note;
  note.source = form.HeaderRecNo();
  note.owner = shell::SessionIdentity();
  note.previous = previous;
  note.stato = h.STATO();
  note.identiprot = h.IDENTIPROT();
  note.ordprot = h.ORDPROT();
  note.causale = t.causale;
  note.channel = st.ACONDIZ.fatel;
  note.group = rt::AllTrim(h.IDENTIPROT()).empty() ? h.NUMPROT() : h.IDENTIPROT();
  note.headersBefore = h.LastRec();
  note.chainField = std::string(1, t.causale[2]) + "PROT";
  note.counters = CountersOf(t.causale, note.channel);
  {
    GIORMAG lines({}, true, true);
    for (const RowEntry& r : st.ARIGHE) {
      if (r.state == 1 || r.state == 3 || !lines.GoTo(r.recno)) continue;
      note.lines.push_back({r.recno, lines.Text(note.chainField)});
    }
  }
  // Whatever an earlier conversion of this document left is not this one's.
  if (!RemoveConversionNote(note.source) || !WriteConversionNote(note) || !NoteWritesMade(note.source, dialogWrites)) {
    return "Impossibile scrivere la nota della conversione nella cartella dell'anno: il documento non è stato "
           "convertito.";
  }
  st.sourceRecno = form.HeaderRecNo();
  st.sourceGroup = h.IDENTIPROT();
  // A quote is confirmed first, its rows booked as an order's: the
  // conversion's first writes, so that its abandon or its repair gives the
  // quote back as it was.
  if (quote) {
    const ConversionWrites noted(note.source);
    if (form.OK_ORDINE("O") != "l") {
      form.GiveConversionBack();
      return "";
    }
  }
  // The new document's state: over orders it fulfils, over a movement it
  // closes (an invoice it credits), or with nothing to fulfil.
  st.stage = FormStage::kInvoicing;
  if (st.CTIPODOC == "O") {
    st.stage = FormStage::kConvertingOrders;
    st.CORDPROT = st.CNUMPROT;
  } else {
    st.CORDPROT = h.ORDPROT();
  }
  if (t.closing) {
    if (st.stage == FormStage::kInvoicing) st.stage = FormStage::kConvertingMovement;
    if (st.CCLASSE == "B" && st.CTIPODOC == "F" && t.causale[2] == 'N') st.returnSource = st.CNUMPROT;
    st.NCASCAPREC = st.NCASCA;
    st.CANNOORIG = rt::Left(rt::DTOS(h.DATAPROT()), 4);
  }
  // The source is closed first, in the group it opens or belongs to. An
  // invoice a credit note is made from stays as it is: it is settled when
  // its payments and credit notes cover it, once the credit note is saved.
  if (st.returnSource.empty()) st.CSTATO = "V";
  st.CIDENTIPROT = note.group;
  if (!form.SaveByKey(SaveMode::kKeepOpen).empty()) {
    // Refused at its start: what the conversion wrote (a quote's
    // confirmation) goes back, and the form stands on the source as it was.
    form.GiveConversionBack();
    return "";
  }

  // The form becomes the new document, over the same rows, not stored yet.
  st.record = 0;
  form.TakeNewDocument();
  // A document made from another starts without attachments: the source's
  // (its e-invoice file, its prints) stay the source's.
  st.AALLEGATI.clear();
  st.ctl.CBALLE.clear();
  st.CSTATO = t.stato;
  st.CCLASSE = std::string(1, t.causale[0]);
  st.CTIPODOC = std::string(1, t.causale[2]);
  st.CCAUS = t.causale;
  st.NCASCA = SETCASCA(First(st.CLATO), First(st.CTIPODOC));
  st.ctl.CCAUSALE = t.shownKind;
  st.ctl.CCBCAUSALE = t.shownKind;
  st.ctl.CDATAPROT = ConversionProtocolDate(shell::DEMODAY(), shell::Glob().workingYear);
  st.ctl.CDATADOC = rt::Date();
  st.ctl.CNUMDOC.clear();
  // Its e-invoice type, by the group it joins and its day, stored by its first save.
  if (st.IsSalesInvoiceOrNote()) {
    const std::vector<std::string>& types = EInvoiceDocumentTypes();
    const int at = MoviformLogic::FATDIFFE(h, t.causale, note.group, st.ctl.CDATAPROT);
    if (at >= 1 && at <= static_cast<int>(types.size())) st.ctl.CCAUSALE = types[at - 1];
    st.NTIPOFE = at;
  }
  form.SETCAPTION();
  if (!form.SaveByKey().empty()) {
    // Refused before the new document was stored (its registration day, its
    // numbers): it goes back whole, the form on the source as it was, told.
    if (!st.Stored()) form.GiveConversionBack();
    return "";
  }
  if (t.stampRows) form.EVAPROT();
  // The note lives until the new document's final save has made its last
  // write, or the form is left.
  form.SETCAPTION();
  return "";
}

}  // namespace documents::form
