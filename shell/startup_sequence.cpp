#include "shell/startup_sequence.h"

#include <QSysInfo>
#include <filesystem>
#include <system_error>

#include "base/fileini.h"
#include "base/folders.h"
#include "base/gestglobini.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "dealer/dlrinfo.h"
#include "platform/rt/text.h"
#include "shell/company.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/setpara.h"

namespace shell {

namespace startup_detail {

using Outcome = Startup::Outcome;

Outcome End(std::string_view text) {
  ERROR(text);
  return Outcome::kEnd;
}

Outcome Dealer() {
  const DlrDealer d = IniDealer(1);
  Globals& g = Glob();
  g.languageNumber = d.language == 2 ? 2 : 1;
  g.dealerName = d.dealerName;
  g.dealerContacts = d.contactLines;
  g.dealerFooter = d.footerLine;
  g.displayName = d.displayName;
  return Outcome::kGoOn;
}

Outcome Folders(const StartupContext& c) {
  Globals& g = Glob();
  const auto folder = ResolveProgramFolder(ProgramFolderArgument(c.args), c.executableFolder, c.xdgDataHome, c.home);
  if (!folder) return End("Impossibile creare la cartella di lavoro del programma.");
  g.programFolder = *folder;
  g.installFolder = WithSlash(c.executableFolder);
  g.networkName = QSysInfo::machineHostName().toStdString();
  if (g.networkName.empty()) g.networkName = "localhost";
  return Outcome::kGoOn;
}

Outcome Settings(const StartupContext& c) {
  Globals& g = Glob();
  // A data folder named on the command line becomes this workstation's
  // data folder, as if chosen in the preferences.
  if (const auto dataFolder = DataFolderArgument(c.args)) {
    std::error_code ec;
    const std::string folder = WithSlash(std::filesystem::absolute(*dataFolder, ec).lexically_normal().string());
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return End("Impossibile creare la cartella dati " + folder);
    if (!FILEINI(g.LocalIni()).WRITESTRING("Directories", "Dati", folder)) {
      return End("Impossibile scrivere il file " + g.LocalIni());
    }
  }
  GESTGLOBINI(true);
  LoadCompanyIdentity();
  ResetTotloState();
  data::SetTableFolders({g.dataFolder, g.programFolder, g.yearFolder});
  return Outcome::kGoOn;
}

Outcome LogIn(StartupUi& ui) {
  Login login(Glob().dataFolder);
  if (!login.Prepare()) return Outcome::kEnd;
  if (login.NeedsAdministratorPassword() && !ui.AskAdministratorPassword(login)) return Outcome::kEnd;
  return ui.AskLogin(login) ? Outcome::kGoOn : Outcome::kEnd;
}

Outcome InvoiceLibrary(StartupContext& c) {
  const std::string path = Glob().installFolder + "libinvpdf.so";
  if (!c.invpdf.Open(path)) {
    return End("Impossibile caricare la libreria di stampa dei documenti\r" + path + "\r" + c.invpdf.Error() +
               "\rIl programma viene chiuso.");
  }
  auto* initPF = reinterpret_cast<void (*)(bool, bool)>(c.invpdf.Symbol("InitPF"));
  if (initPF == nullptr) {
    return End("La libreria di stampa dei documenti\r" + path +
               "\rnon è valida (manca InitPF).\rIl programma viene chiuso.");
  }
  const GlobalSettings& s = Glob().settings;
  initPF(s.twoDeci, s.quantityDecimals != 0);
  return Outcome::kGoOn;
}

Outcome Session() {
  std::string error;
  if (!EnsureSessionTable(Glob().dataFolder, &error) || !GEGUSE(true)) {
    return End("Impossibile registrare la sessione di lavoro.\r" + error);
  }
  return Outcome::kGoOn;
}

}  // namespace startup_detail

std::optional<std::string> DataFolderArgument(const std::vector<std::string>& args) {
  static constexpr std::string_view kOption = "--data-folder";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kOption && i + 1 < args.size()) return args[i + 1];
    if (a.size() > kOption.size() && a.starts_with(kOption) && a[kOption.size()] == '=') {
      return a.substr(kOption.size() + 1);
    }
  }
  return std::nullopt;
}

std::string CaptionText() {
  const Globals& g = Glob();
  return g.displayName + "    Anno " + g.workingYear + std::string(12, ' ') + g.companyName +
         "   -  operatore: " + rt::Upper(g.operatorName);
}

void BuildStartup(Startup& s, StartupUi& ui, StartupContext& c) {
  using namespace startup_detail;
  s.Add("IniDealer", Dealer);
  s.Add("Istanza unica", [&ui, &c] {
    c.instance = std::make_unique<SingleInstance>(c.runtimeFolder);
    if (!c.instance->Claim()) {
      c.otherInstance = true;
      return Outcome::kEnd;
    }
    QObject::connect(c.instance.get(), &SingleInstance::activationRequested, [&ui] { ui.BringForward(); });
    return Outcome::kGoOn;
  });
  s.Add("SplashScreen", [&ui] {
    ui.ShowSplash();
    ui.Progress("Avvio in corso...");
    return Outcome::kGoOn;
  });
  s.Add("Cartelle", [&c] { return Folders(c); });
  s.Add("GESTGLOBINI", [&c] { return Settings(c); });
  s.Add("SETDIZ", [] {
    SETDIZ();
    return Outcome::kGoOn;
  });
  s.Add("MAINWINDOW", [&ui] {
    ui.CreateMainWindow();
    return Outcome::kGoOn;
  });
  s.AddWaiting("POSTINIT: elenco stampanti", "stampanti");
  s.Add("PASSWORD", [&ui] { return LogIn(ui); });
  s.Add("InitPF", [&c] { return InvoiceLibrary(c); });
  // A data folder without its company identity asks the administrator once
  // logged in; another operator cannot give it and starts without it.
  s.Add("Dati azienda", [&ui] {
    if (CompanyIdentityMissing() && Glob().rightsLetter == "Z") ui.AskCompanyIdentity();
    return Outcome::kGoOn;
  });
  s.Add("SETCA", [&ui] {
    ui.SetCaption(CaptionText());
    return Outcome::kGoOn;
  });
  s.Add("DIRSCAN", [] {
    if (DIRSCAN()) return End("Impossibile creare la cartella dell'anno in corso nella cartella dati\r" + Glob().dataFolder);
    return Outcome::kGoOn;
  });
  s.Add("DIRTEST", [&ui] {
    if (!DIRTEST()) return Outcome::kEnd;
    ui.SetCaption(CaptionText());
    return Outcome::kGoOn;
  });
  s.AddWaiting("UPDATEDB", "aggiornamento strutture archivi");
  s.Add("SETPARA", [] {
    SETPARA();
    return Outcome::kGoOn;
  });
  s.Add("GEGUSE", Session);
  s.AddWaiting("Conversioni interrotte", "documenti");
  s.AddWaiting("Movimenti proposti non registrati", "documenti");
  s.AddWaiting("Pagamenti interrotti", "documenti");
  s.AddWaiting("TESTERROR", "scambio dati");
  s.AddWaiting("UPGD", "aggiornamenti del programma");
  s.AddWaiting("TESTPCON", "contabilità");
  s.AddWaiting("Tabelle larghezze font PDF", "stampa PDF");
  s.AddWaiting("TESTNATIVA", "tabelle");
  s.AddWaiting("NBCod", "articoli");
  s.AddWaiting("UNATANT", "gestione anni");
  s.AddWaiting("TESTCORR", "vendita al dettaglio");
  InstallRegisteredSteps(s);
}

}  // namespace shell
