#include "documents/form/form_rows_bridge.h"

#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/lines/giormag.h"
#include "documents/rows/evadoc.h"
#include "documents/store/movidoc.h"
#include "platform/rt/text.h"

namespace documents::form {
namespace {

constexpr unsigned kRowLockSeconds = 5;

// The rows taken from the sources are sold or bought by this document: its
// save counts them in the items' statistics as rows it added, with what
// each took (a row taken as 0 is gone and counts nothing).
void CountTakenRows(FormHost& host) {
  GIORMAG& lines = host.Lines();
  for (RowEntry& e : host.State().ARIGHE) {
    if (e.state != 0 || !rt::AllTrim(e.noV).empty()) continue;
    e.state = 2;
    e.qtyOpen = 0;
    e.qtyNow = lines.GoTo(e.recno) && !lines.Eof() && !lines.Deleted() ? lines.QTA() : 0;
  }
}

}  // namespace

RowSaveResult SaveRow(FormHost& host, const RowItem& item, const items::RowRequest& row, uint32_t currentRow) {
  FormState& st = host.State();
  // Undone by an abandon or a conversion cut short; a new document's first row from its header's save on.
  std::optional<ConversionWrites> noted(std::in_place, host.ChangesNote());
  FormItemReceiver receiver(host);
  RowSaveForm f;
  f.ccaus = st.CCAUS;
  f.cstato = st.CSTATO;
  f.ncasca = st.NCASCA;
  f.ccomprot = st.CCOMPROT;
  f.lbloccato = st.LBLOCCATO || !st.LMODIFICABILE();
  f.nfase = st.Stored() ? 3 : 0;
  f.cnumprot = st.CNUMPROT;
  f.csede = st.CDESTSTOCK;
  // An internal movement names its other site in the name box; a job-order
  // movement names its job order there, its stock moving at its own site.
  f.ccbnome = st.JobMovement() ? st.CDESTSTOCK : st.ctl.CCBNOME;
  f.nome = st.ctl.CCBNOME;
  f.identiprot = st.CIDENTIPROT;
  f.otherMovements = st.OMAINMOV == kOpenerOtherMovements;
  f.saidBelowMinimum = &st.saidBelowMinimum;
  f.toldGoneJobs = &st.toldGoneJobs;
  f.cnriga = st.CULTRIGA;
  f.cmodprec = st.CULTCOD;
  f.nprezprec = st.FULTPREZZO;
  f.arighe = &st.ARIGHE;
  f.cautoit = st.CAUTOIT;
  if (currentRow != 0) {
    GIORMAG& lines = host.Lines();
    const uint32_t at = lines.RecNo();
    if (lines.GoTo(currentRow) && !lines.Eof()) f.currentFprot = lines.FPROT();
    lines.GoTo(at);
  }
  f.salva = [&host, &f, &noted] {
    const std::string text = host.SALVA();
    if (!noted->Noting()) noted.emplace(host.ChangesNote());
    const FormState& s = host.State();
    f.nfase = s.Stored() ? 3 : 0;
    f.cnumprot = s.CNUMPROT;
    f.identiprot = s.CIDENTIPROT;
    // The first save of a job-order movement takes its job order.
    f.ccomprot = s.CCOMPROT;
    // A refusal the save has shown already is not shown again by the row.
    return !text.empty() && host.RefusalShown() ? std::string(kRefusalTold) : text;
  };
  f.clearCode = [&st] { st.ctl.CCODICE.clear(); };
  f.nuovoItem = [&host](const RowItem& it, double qty) {
    return host.NUOVO_ITEM(it.line != nullptr ? std::string() : it.code, qty);
  };
  f.receiver = &receiver;
  f.sottoCosto = [&host](const std::string& code, const std::string& descr) { host.SOTTOCOSTO(code, descr); };
  f.finish = [&host](bool) { host.RICALCOLA(); };
  const RowSaveResult r = SALVARIGA(f, item, row);
  st.CULTRIGA = f.cnriga;
  st.CULTCOD = f.cmodprec;
  st.FULTPREZZO = f.nprezprec;
  st.CAUTOIT = f.cautoit;
  // The form holds every row of its document.
  if (r.written) {
    data::LOCKRR(host.Lines(), kRowLockSeconds, r.recno);
    host.RowTyped(r.recno);
  }
  return r;
}

bool FormItemReceiver::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  return SaveRow(host_, RowItem::Item(item), row).ok;
}

std::string FulfilSources(FormHost& host, char chain) {
  FormState& st = host.State();
  std::vector<documents::SourceDoc> sources;
  for (const FulfilEntry& e : st.AEVASIONI) {
    sources.push_back({e.recno, e.protocol, static_cast<uint32_t>(e.quantity), e.text, e.value5, e.value6});
  }
  std::vector<documents::SourceRow> map;
  for (const FulfilEntry& e : st.ARIGHEEVA) map.push_back({e.recno, static_cast<uint32_t>(e.quantity)});
  FulfilForm f;
  f.ccaus = st.CCAUS;
  f.cnumprot = st.CNUMPROT;
  f.nome = st.ctl.CCBNOME;
  f.arighe = &st.ARIGHE;
  f.adocorig = &sources;
  f.arigorig = &map;
  f.lmultiorig = st.LEVASIONI;
  f.ncasca = st.NCASCA;
  f.ncascaorig = st.NCASCAPREC;
  f.cannoorig = st.CANNOORIG;
  f.csede = st.CDESTSTOCK;
  f.ccbnome = st.ctl.CCBNOME;
  if (chain == 'A') f.returnFrom = rt::AllTrim(st.returnSource);
  f.expenseCode = rt::AllTrim(st.ACONDIZ.codspe);
  f.cnriga = st.CULTRIGA;
  f.addExpense = [&host, &st, &f](const std::string& code) {
    st.CULTRIGA = f.cnriga;  // the expense row follows the document's own rows
    items::RowRequest one;
    one.flag = true;
    SaveRow(host, RowItem::Code(code), one);
  };
  f.lines = &host.Lines();
  f.headers = &host.Header();
  const std::string result = EVADOC(f, chain);
  if (result == "l") {
    st.NCASCA = f.ncasca;
    if (f.ncasca != 0 && !f.lmultiorig && f.returnFrom.empty()) CountTakenRows(host);
    st.returnSource.clear();
    if (!f.cnriga.empty()) st.CULTRIGA = f.cnriga;
    st.AEVASIONI.clear();
    for (const documents::SourceDoc& d : sources) {
      st.AEVASIONI.push_back({d.recno, d.protocol, static_cast<double>(d.residualRecno), d.residualProtocol, d.amount,
                              d.vat});
    }
  }
  return result;
}

}  // namespace documents::form
