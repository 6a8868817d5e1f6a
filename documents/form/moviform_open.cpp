// Preparing and opening the form: parameters, lists, caption and state
// text by kind, the new or stored document into the state, the rows and
// their locks, and whether the document may be edited.
#include <algorithm>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/rate_groups.h"
#include "documents/print/codifat.h"
#include "documents/store/entry_waiting.h"
#include "documents/store/kinds.h"
#include "documents/store/savedoc.h"
#include "documents/store/setcasca.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "records/allegati.h"
#include "registry/boxanagrafica.h"
#include "registry/lookups.h"
#include "tables/core/causaltr.h"
#include "tables/core/picklists.h"
#include "tables/core/scadpag.h"

namespace documents::form {

namespace {

std::string Upper(std::string_view s) { return rt::Upper(s); }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A new movement opened from the other movements' list takes its reason
// from the list the user chooses in.
bool ChoosesReason(const FormParams& p) { return p.mode == kModeNew && p.opener == kOpenerOtherMovements; }

// The default conditions of a form before a subject is chosen.
registry::Conditions DefaultConditions() {
  registry::Conditions c;
  c.fatel = 1;
  c.spay = "I";
  return c;
}

std::string OpeningStockProtocol() { return rt::PadL("0", kProtocolWidth); }

}  // namespace

MoviformLogic::MoviformLogic(FormUi ui, MOVIDOC* header) : ui_(std::move(ui)), header_(header) {
  if (header_ == nullptr) {
    ownHeader_ = std::make_unique<MOVIDOC>();
    header_ = ownHeader_.get();
  }
  lines_ = std::make_unique<GIORMAG>();
}

MoviformLogic::~MoviformLogic() {
  if (closed_) return;
  // Gone without a save or an abandon (the program ending): its changes
  // stay noted, given back at the next start as a stopped program's are.
  UnlockAll();
}

void MoviformLogic::Open(const FormParams& params) {
  // A conversion the program never finished is undone before any document
  // is shown, so that neither of its documents is seen half-made.
  RepairConversionsOnOpening();
  PREINIT(params);
  POSTINIT(params);
}

void MoviformLogic::PREINIT(const FormParams& p) {
  st_.CLATO = p.side;
  st_.CTIPODOC = p.kind;
  st_.record = p.mode == kModeNew ? 0 : p.recno;
  st_.OMAINMOV = p.opener;
  // A stored document's job-order field is blank-padded: blank is no job order.
  st_.CCOMPROT = rt::AllTrim(p.comprot).empty() ? std::string() : p.comprot;
  // The other movements' list hands a stored movement its own job order,
  // not one it fixes: the movement is opened as it was made.
  st_.jobFromOpener = !st_.CCOMPROT.empty() && !(p.opener == kOpenerOtherMovements && p.mode != kModeNew);
  st_.AEVASIONI = p.evasioni;
  st_.ARIGHEEVA = p.righeEva;
  st_.LTMPSCO = shell::Glob().settings.sconti;
  st_.LIMPORTI = true;
  st_.ASPESE.clear();
  st_.APAGAMENTI = tables::BOXPAG(" ");
  st_.AALLEGATI.clear();
  st_.ACONDIZ = DefaultConditions();
  st_.ADESTINAZ = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
  st_.ACAUSALI.clear();
  if (st_.IsSalesInvoiceOrNote()) {
    st_.ACAUSALI = EInvoiceDocumentTypes();
  } else {
    tables::CAUSALTR causes({}, true, true);
    if (causes.IsOpen()) {
      if (p.opener == kOpenerOtherMovements) {
        for (causes.GoTop(); !causes.Eof(); causes.Skip()) st_.ACAUSALI.push_back(rt::RTrim(causes.DESCRIZ()));
        reasonsMissing_ = st_.ACAUSALI.empty();
        st_.ACAUSALI.push_back("INVENTARIO");
      } else if (StartsWith(p.opener, "TCCOMM") && st_.CTIPODOC == "D" && !st_.Stored()) {
        const bool load = p.opener == kOpenerJobLoad;
        for (causes.GoTop(); !causes.Eof(); causes.Skip()) {
          const std::string c = causes.CAUSALE();
          const char l1 = CausaleClass(c), l2 = CausaleSide(c), l3 = CausaleKind(c);
          const bool ok = load ? (l1 == 'R' || (l3 == 'C' && l2 != 'I') || (l3 == 'S' && l2 == 'I'))
                               : (l1 == 'S' || (l3 == 'S' && l2 != 'I') || (l3 == 'C' && l2 == 'I'));
          if (ok) st_.ACAUSALI.push_back(rt::RTrim(causes.DESCRIZ()));
        }
      }
    }
    st_.ACAUSALI.push_back(Upper(KindName(st_.CTIPODOC)));
  }
}

void MoviformLogic::SETCAPTION() {
  FormLook& lk = st_.look;
  const std::string& lato = st_.CLATO;
  const std::string& kind = st_.CTIPODOC;
  std::string title = shell::Term(st_.Stored() ? 3 : 9);
  std::string des = KindName(kind);
  // State text and colour.
  const std::string& s = st_.CSTATO;
  auto set = [&](const std::string& text, char colour) {
    lk.stateText = text;
    if (colour != ' ') lk.stateColour = colour;
    lk.stateEnabled = true;
  };
  const bool purchase = lato == "A";
  if (kind == "D" || kind == "F" || kind == "N") {
    if (s == "G") {
      lk.stateText.clear();
      lk.stateEnabled = false;
    } else if (s == "R") {
      if (kind == "D") set(shell::Term(152), 'R');
      if (kind == "F") set(shell::Term(purchase ? 154 : 155), 'R');
      if (kind == "N") set(shell::Term(purchase ? 155 : 154), ' ');
    } else if (s == "V") {
      if (kind == "D") set(shell::Term(153), 'G');
      if (kind == "F") set(shell::Term(purchase ? 156 : 157), 'G');
      if (kind == "N") set(shell::Term(purchase ? 157 : 156), 'G');
    }
  } else if (kind == "O") {
    if (s == "G") set(shell::Term(purchase ? 150 : 151), 'Y');
    if (s == "R") set(shell::Term(152), 'R');
    if (s == "V") set(shell::Term(153), 'G');
    if (s == "Z") set(shell::Term(149), 'K');
  } else {
    if (s == "R") set(shell::Term(152), 'R');
    if (s == "V") set(shell::Term(153), 'G');
  }
  // Labels by side.
  std::string sideWord;
  lk.disabled.erase("CCBNOME");
  if (st_.JobMovement()) {
    lk.ftNome = shell::Term(160);
    lk.ftDest = shell::Term(kind == "C" ? 158 : 159);
  } else if (lato == "I" && kind != "_") {
    lk.ftNome = shell::Term(kind == "C" ? 158 : 159);
    lk.ftDest = shell::Term(160);
  } else if (lato == "I") {
    lk.ftNome = shell::Term(159);
    lk.ftDest = shell::Term(158);
  } else if (lato == "V" || lato == "A") {
    sideWord = shell::Term(lato == "V" ? 132 : 131);
    lk.ftNome = shell::Term(lato == "V" ? 32 : 34);
    // The box is captioned by what it lists: the sites, but for a job
    // order's order, which lists its job order as well.
    const bool jobBox = !st_.CCOMPROT.empty() && kind == "O";
    if (lato == "V") lk.ftDest = shell::Term(jobBox ? 160 : 159);
    if (lato == "A") lk.ftDest = shell::Term(jobBox ? 160 : 158);
    if (kind == "O") {
      st_.ADESTINAZ = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
      if (!st_.CCOMPROT.empty()) st_.ADESTINAZ.push_back(st_.CTONOME);
    }
  } else if (lato == "_") {
    lk.ftNome.clear();
    lk.ftDest = shell::Term(kind == "C" ? 158 : 159);
    lk.disabled.insert("CCBNOME");
  } else {
    if (st_.CCLASSE == "R") lk.ftDest = shell::Term(158);
    if (st_.CCLASSE == "S") lk.ftDest = shell::Term(159);
  }
  if (st_.CCLASSE != "B" && !st_.CCLASSE.empty()) des = rt::AllTrim(st_.ctl.CCBCAUSALE);
  std::string caption = title + " " + des;
  if (!StartsWith(st_.OMAINMOV, "TCCOMM")) caption += " " + sideWord;
  lk.caption = rt::RTrim(caption);
  if (!st_.CDESTSTOCK.empty() && st_.Stored()) lk.caption += "   " + rt::RTrim(st_.CDESTSTOCK);
  st_.NCASCA = SETCASCA(lato.empty() ? ' ' : lato[0], kind.empty() ? ' ' : kind[0]);
}

void MoviformLogic::ENDISBOTTOM(int level) {
  static const char* const kAll[] = {"AIUTO",  "READBC",   "SCADENZE", "IMPORTAORD", "GESTIONE", "TCODE",  "RIGEXT",
                                     "FUORIMAG", "AGGIUNGI", "RIMUOVI", "SALVA",      "ABBANDONA", "OPALLE", "ALALLE"};
  static const char* const kLevel1[] = {"READBC",  "SCADENZE", "IMPORTAORD", "AGGIUNGI",
                                        "FUORIMAG", "RIMUOVI",  "SALVA",      "ALALLE"};
  static const char* const kLevel2[] = {"GESTIONE", "TCODE", "RIGEXT", "OPALLE"};
  static const char* const kLevel3[] = {"AIUTO", "ABBANDONA"};
  auto& d = st_.look.disabled;
  st_.look.buttonLevel = level;
  if (level == 0) {
    for (const char* b : kAll) d.erase(b);
    // Opening may have disabled some buttons for good; level 0 does not
    // bring those back.
    for (const auto& b : permanentlyDisabled_) d.insert(b);
    return;
  }
  for (const char* b : kLevel1) d.insert(b);
  if (level > 1)
    for (const char* b : kLevel2) d.insert(b);
  if (level > 2)
    for (const char* b : kLevel3) d.insert(b);
}

void MoviformLogic::MarkIssued() {
  constexpr const char* kEditing[] = {"AGGIUNGI", "RIMUOVI", "FUORIMAG", "SALVA"};
  if (st_.LMODIFICABILE()) {
    beforeIssue_ = BeforeIssue{st_.look.readOnlyGrid, {}};
    for (const char* b : kEditing) {
      if (!permanentlyDisabled_.contains(b)) beforeIssue_->enabled.emplace_back(b);
    }
  }
  st_.readOnlyWhy = "Il documento è stato stampato: non può più essere modificato in questa finestra.";
  if (!IssueConversion()) {
    const bool waits = HeaderRecNo() != 0 && header_->GoTo(HeaderRecNo()) && WaitsForEntry(*header_);
    st_.stage = waits ? FormStage::kWaitingForEntry : FormStage::kReadOnly;
  }
  st_.look.readOnlyGrid = true;
  for (const char* b : kEditing) Disable(b);
  permanentlyDisabled_.erase("ABBANDONA");
  st_.look.disabled.erase("ABBANDONA");
}

void MoviformLogic::TakeNewDocument() {
  if (st_.LMODIFICABILE() || st_.LBLOCCATO) return;
  st_.readOnlyWhy.clear();
  st_.look.readOnlyGrid = beforeIssue_ && beforeIssue_->readOnlyGrid;
  if (beforeIssue_) {
    for (const std::string& b : beforeIssue_->enabled) permanentlyDisabled_.erase(b);
  }
  beforeIssue_.reset();
}

void MoviformLogic::NEWBOXANA() {
  if (st_.OMAINMOV == kOpenerDocuments) {
    st_.ADESTINAZ = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
  } else {
    st_.CCLASSE = rt::SubStr(st_.CCAUS, 1, 1);
    st_.CLATO = rt::SubStr(st_.CCAUS, 2, 1);
    st_.CTIPODOC = rt::SubStr(st_.CCAUS, 3, 1);
    st_.ANOMI = registry::BOXANAGRAFICA(registry::PickerModeOf(st_.CLATO));
    st_.ctl.CCBNOME.clear();
    // A job order taken from the name box goes with the reason that asked
    // for it.
    if (jobFromName_) {
      st_.CCOMPROT.clear();
      jobFromName_ = false;
    }
    if (st_.JobMovement()) {
      // The job order is chosen in the name box; the stock moves at the
      // site of the destination box, as for every other movement.
      OfferJobOrders();
      st_.ADESTINAZ = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
      // The job order's own window has chosen it already: the rows come as
      // after the choice in the name box.
      if (st_.jobFromOpener && !st_.ctl.CCBNOME.empty()) ENDISBOTTOM(0);
    } else if (st_.OMAINMOV == kOpenerOtherMovements) {
      st_.ADESTINAZ = registry::BOXANAGRAFICA(st_.CCOMPROT.empty() ? registry::PickerMode::kSites
                                                                    : registry::PickerMode::kAll);
    }
    if (StartsWith(st_.OMAINMOV, "TCCOMM")) {
      // A job order's sales DDT takes its rows by F2 alone; any other reason
      // the job order's tabs offer takes them by "Codice" as well, as it does
      // from Movimenti diversi.
      if (st_.CLATO == "V") {
        Disable("CCODICE");
      } else {
        permanentlyDisabled_.erase("CCODICE");
        st_.look.disabled.erase("CCODICE");
      }
    }
    if (!st_.Stored()) ChainRows();
  }
}

void MoviformLogic::ChainRows() {
  // The rows are chained by the reason's field (an internal movement's by
  // APROT), whatever kind the form opened as: the grid shows that chain.
  lines_->SetOrder(st_.CCLASSE != "B" ? "APROT" : st_.CTIPODOC + "PROT");
  const bool stored = !st_.CNUMPROT.empty();
  lines_->OrderScope(db::DbServer::kTop, db::Value(stored ? st_.CNUMPROT : std::string("--")));
  lines_->OrderScope(db::DbServer::kBottom, db::Value(stored ? st_.CNUMPROT : std::string("-- ")));
  lines_->GoTop();
}

void MoviformLogic::OfferJobOrders() {
  st_.ANOMI.clear();
  if (!st_.jobFromOpener) {
    for (const JobOrderName& j : OpenJobOrders()) st_.ANOMI.push_back(JobOrderEntry(j));
    return;
  }
  // The job order's own window fixes its job order.
  if (const std::optional<JobOrderName> j = OpenJobOrder(st_.CCOMPROT)) {
    st_.ANOMI.push_back(JobOrderEntry(*j));
    st_.ctl.CCBNOME = st_.ANOMI.front();
  }
}

void MoviformLogic::POSTINIT(const FormParams& p) {
  FormLook& lk = st_.look;
  lk.hidden.insert("FATX");
  lk.hidden.insert("VIEWFAT");
  if (p.opener == kOpenerMain) return;
  Events();
  const std::string& kind = st_.CTIPODOC;
  // Beside the import of a received e-invoice: the page of such a file.
  if (st_.CLATO == "A" && (kind == "F" || kind == "N")) lk.hidden.erase("VIEWFAT");
  if (kind == "F") {
    lk.importTooltip = "Importa doc. diverso";
  } else if (kind == "O" && st_.CLATO == "V") {
    lk.importTooltip = "Importa da Ordini o Preventivi precedenti";
  } else {
    lk.hidden.insert("IMPORTAORD");
  }
  lk.disabled.insert("SCADENZE");
  if (p.opener != kOpenerDocuments && p.opener != kOpenerOtherMovements && st_.CLATO == "V") {
    Disable("CCODICE");
    lk.codeHint = "Le righe si aggiungono con F2 - Inserisci voce.";
  }
  std::string order = kind + "PROT";
  if (kind == "O" || kind == "N") Disable("TCODE");
  if (kind != "O" && kind != "D" && kind != "F" && kind != "N") order = "APROT";
  if (!st_.CCOMPROT.empty() && p.recno != 0 && header_->GoTo(p.recno)) st_.CTONOME = header_->TONOME();
  const bool quote = !st_.Stored() && kind == "O";
  bool storedQuote = false;
  if (st_.Stored() && header_->GoTo(p.recno)) storedQuote = header_->STATO() == "G";
  if (st_.JobMovement()) {
    OfferJobOrders();
  } else if (st_.CLATO == "I") {
    st_.ANOMI = registry::BOXANAGRAFICA(registry::PickerMode::kSites);
  } else {
    const bool others = kind == "O" && (quote || storedQuote);
    st_.ANOMI = registry::BOXANAGRAFICA(registry::PickerModeOf(st_.CLATO),
                                        others ? registry::PickerOption::kOthers : registry::PickerOption::kNone);
  }
  st_.ARIGHE.clear();
  lines_->SetOrder(order);
  std::string lockMessage;

  if (!st_.Stored()) {
    ENDISBOTTOM(2);
    if (st_.CLATO == "A" && (kind == "F" || kind == "N")) {
      lk.hidden.erase("FATX");
      lk.fatxTooltip = "Importa fattura XML";
    }
    Disable("GESTIONE");
    st_.ctl.CDATAPROT = shell::DEMODAY();
    st_.ctl.CNUMDOC.clear();
    st_.ctl.CDATADOC = rt::Date();
    // A new document starts blank: nothing is taken from whatever header
    // record the opener's table happened to stand on.
    st_.ctl.CCBNOME.clear();
    st_.ctl.CCBPAGAMENTO.clear();
    st_.ctl.CNOTE.clear();
    st_.ctl.CIMPORTO = st_.ctl.CIVA = st_.ctl.CSCONTO = 0;
    st_.CNUMPROT.clear();
    st_.CIDENTIPROT.clear();
    st_.CSTATO = kind == "O" ? "G" : "R";
    st_.CCAUS = "B" + st_.CLATO + kind;
    st_.CCLASSE = "B";
    st_.CNOMEPREC = " ";
    lines_->OrderScope(db::DbServer::kTop, db::Value(std::string("--")));
    lines_->OrderScope(db::DbServer::kBottom, db::Value(std::string("-- ")));
    lines_->GoTop();
    st_.stage = FormStage::kNew;
  } else {
    Disable("CDATAPROT");
    Disable("CCBCAUSALE");
    header_->GoTo(p.recno);
    if (!data::LOCKR(*header_, 5)) {
      lockMessage = data::InUseMessage("Il movimento è aperto da un altro utente.", *header_);
      st_.LBLOCCATO = true;
    } else if (header_->Deleted()) {
      // Deleted elsewhere between the list and this lock: shown, never
      // written nor converted.
      lockMessage = "Il documento è stato eliminato da un altro utente";
      st_.LBLOCCATO = true;
    }
    FillFromHeader();
    // A stored job-order movement stays charged to its job order.
    if (st_.JobMovement() && st_.CCOMPROT.empty() && !rt::AllTrim(header_->COMPROT()).empty())
      st_.CCOMPROT = header_->COMPROT();
    // Its name box shows the job order's entry, as when it was chosen.
    if (st_.JobMovement() && !st_.CCOMPROT.empty()) {
      if (const std::optional<JobOrderName> j = OpenJobOrder(st_.CCOMPROT)) st_.ctl.CCBNOME = JobOrderEntry(*j);
    }
    const bool grouped = !rt::AllTrim(header_->IDENTIPROT()).empty() && header_->NUMPROT() > header_->IDENTIPROT() &&
                         st_.CCLASSE != "B";
    if (!LoadRows() && lockMessage.empty()) {
      lockMessage = "Alcuni dati sono utilizzati da un altro utente.";
    }
    if (st_.CSTATO != "V" && (kind == "O" || st_.CCLASSE != "B")) {
      RICALCOLA();
    } else {
      // The stored material and non-cost figures are less the header
      // discount: what each save discounts is what the rows give.
      const RowSums rows = SumRows();
      st_.NDOCMATER = rows.mater;
      st_.NDOCNOCOS = rows.services;
    }
    lines_->GoBottom();
    const bool admin = shell::Glob().rightsLetter == "Z";
    const bool issued = (st_.CSTATO == "V" || header_->ST2() == kPrintedMark) && !admin;
    st_.readOnlyWhy.clear();
    st_.stage = FormStage::kStored;
    if (st_.LBLOCCATO || grouped || issued) {
      if (st_.LBLOCCATO) {
        const std::string held = lockMessage.empty() ? "Il movimento è aperto da un altro utente." : lockMessage;
        st_.readOnlyWhy = held + "\rIl documento non può essere salvato.";
      } else if (grouped) {
        st_.readOnlyWhy = "Il movimento fa parte di un raggruppamento: non può essere modificato.";
      } else {
        st_.readOnlyWhy = std::string("Il documento risulta già ") + (st_.CSTATO == "V" ? "evaso" : "stampato") +
                          ", solo\rl'amministratore ha il potere di modificarlo !";
      }
      // Its entry is no change of the document: any clerk may propose it.
      st_.stage = !st_.LBLOCCATO && WaitsForEntry(*header_) ? FormStage::kWaitingForEntry : FormStage::kReadOnly;
    } else if (header_->NUMPROT() == OpeningStockProtocol()) {
      constexpr char kOnlyAdministrator[] =
          "Questo movimento di 'Giacenza Iniziale' è stato generato automaticamente.\rLe eventuali modifiche "
          "possono essere apportate solo dall' 'amministratore'.";
      if (admin) {
        if (!shell::CONFERMA(
                "Questo movimento di 'Giacenza Iniziale' è stato generato automaticamente.\rLe eventuali modifiche "
                "verranno perdute nel caso di un nuovo ricalcolo.\rVuoi abilitare la modifica ?")) {
          st_.stage = FormStage::kReadOnly;
          st_.readOnlyWhy = "La modifica del movimento di 'Giacenza Iniziale' non è stata abilitata.";
        }
      } else {
        st_.stage = FormStage::kReadOnly;
        st_.readOnlyWhy = kOnlyAdministrator;
        shell::WARNING(kOnlyAdministrator);
      }
    } else {
      if (st_.CLATO != "_") st_.ACONDIZ = registry::COND4SOGG(rt::RTrim(header_->NOME()));
    }
  }

  // Causale display.
  if (st_.IsSalesInvoiceOrNote()) {
    lk.hidden.insert("CCBCAUSALE");
    lk.hidden.erase("CCAUSALE");
    const int index = st_.Stored() ? CodifatelIndex(header_->CODFAT()) : 0;
    const int fallback = kind == "N" ? 4 : 1;
    st_.ctl.CCAUSALE = st_.ACAUSALI[(index > 0 ? index : fallback) - 1];
    st_.NTIPOFE =
        st_.Stored() ? FATDIFFE(*header_, st_.CCAUS, header_->IDENTIPROT(), header_->DATADOC()) : fallback;
    if (st_.ACAUSALI.size() == 1) Disable("CODFAT");
  } else if (st_.CCLASSE != "B" || (kind == "D" && !st_.CCOMPROT.empty()) || ChoosesReason(p)) {
    std::string text = st_.Stored() ? rt::RTrim(header_->DCAUSAL()) : std::string();
    // A new other movement is given its reason from the list by the user.
    if (text.empty() && !ChoosesReason(p)) text = Upper(KindName(kind));
    if (std::find(st_.ACAUSALI.begin(), st_.ACAUSALI.end(), text) == st_.ACAUSALI.end()) st_.ACAUSALI.push_back(text);
    st_.ctl.CCBCAUSALE = text;
    lk.hidden.insert("CCAUSALE");
    lk.hidden.insert("CODFAT");
  } else {
    lk.hidden.insert("CCBCAUSALE");
    st_.ctl.CCAUSALE = Upper(KindName(kind));
  }
  SETCAPTION();
  // Destination.
  if (!st_.Stored()) {
    st_.ctl.CCBDEST.clear();
  } else {
    const std::string to = rt::RTrim(header_->TONOME());
    if (st_.CSTATO != "V" && kind == "O" && !to.empty()) st_.ADESTINAZ = {to};
    st_.ctl.CCBDEST = to;
  }
  if (!st_.AEVASIONI.empty()) {
    st_.LEVASIONI = true;
    if (st_.CCAUS == "BAF" || st_.CCAUS == "BAD") Disable("ABBANDONA");
  }
  lk.hidden.insert("CCINF");
  lk.hidden.insert("CCPRO");
  lk.hidden.insert("CBSTAG");
  if (p.opener == kOpenerOtherMovements && shell::Glob().rightsLetter == "A" &&
      rt::AllTrim(st_.Stored() ? header_->DCAUSAL() : std::string()) != kOpeningStockText) {
    st_.LIMPORTI = false;
    st_.ctl.CTOTALE = 0;
    Disable("CTOTALE");
    lk.amountColumns = false;
  } else {
    lk.discountColumn = st_.LTMPSCO;
  }
  SETSCABO();
  // The fixed "INVENTARIO" alone gives a movement no kind: the clerk is
  // told where the reasons are made before typing anything.
  if (ChoosesReason(p) && reasonsMissing_) {
    shell::IMSG("Non è stata ancora creata alcuna causale di movimento.\rLe causali si creano in "
                "Tabelle > Causali Movimento.");
  }
  if (!st_.LMODIFICABILE()) {
    ENDISBOTTOM(1);
    lk.readOnlyGrid = true;
    if (st_.LBLOCCATO && !lockMessage.empty())
      shell::WARNING(lockMessage + ",\rnon è possibile effettuare alcuna modifica !");
  } else if (st_.Stored() && header_->GoTo(HeaderRecNo())) {
    openedTotal_ = InvoiceTotalOf(*header_);
    // Its notes and transport data may still change; what the printed
    // entry records may not, and the clerk knows it before typing.
    if (const rt::Date printed = EntryPrintedOn(*header_); !printed.IsEmpty()) {
      shell::WARNING(PrintedEntryOpeningText(printed));
    }
  }
}

void MoviformLogic::FillFromHeader() {
  MOVIDOC& h = *header_;
  st_.CNOMEPREC = h.NOME();
  st_.CCAUS = h.CAUSALE();
  st_.CCLASSE = rt::SubStr(st_.CCAUS, 1, 1);
  st_.CNUMPROT = h.NUMPROT();
  st_.CIDENTIPROT = h.IDENTIPROT();
  st_.CORDPROT = h.ORDPROT();
  st_.CSTATO = rt::AllTrim(h.STATO());
  st_.CAGENTE = h.AGENTE();
  st_.NDOCCOSTO = h.COSTO();
  st_.NDOCCONOCOS = h.CONOCOS();
  st_.NDOCSPESE = h.SPESE();
  st_.NDOCCOSPE = h.COSPE();
  st_.NDOCFMAG = h.FMAG();
  HeaderControls& c = st_.ctl;
  c.CDATAPROT = h.DATAPROT();
  c.CNUMDOC = DOCANNO(h);
  c.CDATADOC = h.DATADOC();
  c.CIMPORTO = h.IMPORTO();
  c.CIVA = h.IVA();
  c.CSCONTO = h.SCONTO();
  c.CNOTE = rt::RTrim(h.NOTE());
  c.CCINF = rt::RTrim(h.COMINF());
  c.CCPRO = rt::RTrim(h.COMPROT());
  st_.ACONDIZ.fatel = static_cast<int>(h.FATEL());
  st_.ACONDIZ.codpa = rt::AllTrim(h.CODPA());
  st_.ACONDIZ.pec = rt::RTrim(h.PEC());
  st_.ACONDIZ.spay = rt::RTrim(h.SPAY());
  st_.ACONDIZ.fcomp = h.FATCOMP();
  if (st_.CLATO == "V" && st_.ACONDIZ.fatel == 2) {
    st_.look.hidden.erase("FATX");
    st_.look.fatxTooltip = "Riferimenti Pubblica Amministrazione";
  }
  FILLDOC();
  if (st_.CCLASSE != "B") c.CCBCAUSALE = rt::RTrim(h.DCAUSAL());
  c.CCBNOME = rt::RTrim(h.NOME());
  if (!rt::AllTrim(h.COD_PAG()).empty()) c.CCBPAGAMENTO = rt::RTrim(tables::COD2PAGBA(h.COD_PAG()).pagamento);
  st_.pricedWith = RecordedDecimals(h.DECIMALI());
  openedDecimals_ = StoredDecimals(h);
  st_.codeAmounts = RateGroups(h.CAUSALE(), h.NUMPROT(), *openedDecimals_);
  c.CTOTALE = InvoiceTotalShown();
  // The per-site stock of the rows is booked at the document's own site,
  // the one its deletion reverses them at (TONOME), never at the
  // customer's or supplier's name.
  st_.CDESTSTOCK = rt::RTrim(h.TONOME());
}

bool MoviformLogic::LoadRows() {
  GIORMAG& g = *lines_;
  g.OrderScope(db::DbServer::kTop, db::Value(st_.CNUMPROT));
  g.OrderScope(db::DbServer::kBottom, db::Value(st_.CNUMPROT));
  bool locked = true;
  if (!st_.LBLOCCATO) {
    g.GoTop();
    if (!g.Eof() && !data::LOCKMR(g, 1)) {
      st_.LBLOCCATO = true;
      locked = false;
    }
  }
  const int nb = shell::Glob().settings.nbCod;
  const bool openSalesOrder = st_.CLATO == "V" && st_.CTIPODOC == "O" && st_.CSTATO != "V";
  std::unique_ptr<items::ITEMS> itemTable;
  if (openSalesOrder) {
    itemTable = std::make_unique<items::ITEMS>();
    itemTable->SetOrder("CODICE");
  }
  const std::string subject = rt::RTrim(header_->NOME());
  for (g.GoTop(); !g.Eof(); g.Skip()) {
    const std::string key = g.NEXTRIG();
    const std::string counter = key.size() >= 5 ? key.substr(key.size() - 5) : key;
    if (rt::Val(counter) > rt::Val(st_.CULTRIGA)) st_.CULTRIGA = counter;
    const std::string code = g.CODICE();
    if (static_cast<int>(code.size()) > nb && code[nb] == '_') st_.LCOLCOD = true;
    double cost = 0;
    if (st_.CLATO == "V") {
      if (openSalesOrder) {
        itemTable->Seek(db::Value(code));
        cost = pricing::FCOSTO(*itemTable, subject, st_.CLATO).cost;
      } else {
        cost = g.COSTO_S();
      }
    }
    RowEntry r = EntryOfLine(g);
    r.qtyOpen = r.qtyNow = g.QTA();
    r.madeOpen = g.QTAPROD();
    r.priceOpen = r.priceNow;
    r.discOpen = r.discNow;
    r.unitCost = cost;
    st_.ARIGHE.push_back(r);
    costs_[r.recno] = {g.COSTO_C(), g.COSTO_S(), g.COSTO_V()};
    if (!r.discNow.empty()) st_.LTMPSCO = true;
  }
  return locked;
}

RowEntry MoviformLogic::EntryOfLine(GIORMAG& g) {
  RowEntry e;
  e.recno = g.RecNo();
  e.code = g.CODICE();
  e.descr = g.DESCRIZ();
  e.priceNow = g.LISTUFF();
  e.discNow = rt::AllTrim(g.SCONTO());
  e.aliIva = g.ALI_IVA();
  e.tipo = rt::AllTrim(g.TIPO());
  e.nextrig = g.NEXTRIG();
  e.lu2 = g.LU2();
  e.uc = g.UC();
  e.noV = rt::AllTrim(g.NO_V());
  return e;
}

void MoviformLogic::FILLDOC() {
  st_.AALLEGATI = FILEALLE("P" + st_.CNUMPROT);
  std::sort(st_.AALLEGATI.begin(), st_.AALLEGATI.end());
  st_.ctl.CBALLE = st_.AALLEGATI.empty() ? std::string() : FILEALLE("P" + st_.CNUMPROT).front();
}

}  // namespace documents::form
