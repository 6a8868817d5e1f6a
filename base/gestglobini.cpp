/*
 * Moves the settings between two INI files and the Globals object. One table pairs each bound
 * shared key with a reader and a writer, so a load and a save walk the same list; the local keys,
 * NBCod, TesP and PecP are handled by hand. A load must come before a save, because it finds the
 * data folder and fills the values that the save writes back. Both leave a process-wide stamp of
 * the shared file, by which CurrentMainSite() tells whether the site name must be read again.
 */
#include "base/gestglobini.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/fileini.h"
#include "base/folders.h"
#include "base/logg.h"
#include "base/nstr.h"
#include "base/secret.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace shell {

namespace gestglobini_detail {

// The keys of the shared file, each bound to its member in both directions.
struct Binding {
  const char* section;
  const char* key;
  std::function<void(GlobalSettings&, const std::string&)> load;  // gets the trimmed stored text
  std::function<std::string(const GlobalSettings&)> store;
};

// Case counts and an empty text gives false: "Si" is on for 'S', while "si" or an empty value is
// off.
bool BeginsWith(const std::string& text, char c) { return !text.empty() && text[0] == c; }

// At least one copy, with fractions cut off: "0" or an unreadable text gives 1, "2.7" gives 2.
int CopiesFrom(const std::string& text) {
  const double n = rt::Val(text);
  return n < 1 ? 1 : static_cast<int>(n);
}

// A yes/no key stored "S"/"N".
Binding YesNo(const char* section, const char* key, bool GlobalSettings::*member) {
  // The lambdas capture the member pointer by value, so the binding stays valid after this
  // function returns.
  return {section, key, [member](GlobalSettings& s, const std::string& v) { s.*member = BeginsWith(v, 'S'); },
          [member](const GlobalSettings& s) { return std::string(s.*member ? "S" : "N"); }};
}

// A yes/no key stored "1"/"0".
Binding OneZero(const char* section, const char* key, bool GlobalSettings::*member) {
  return {section, key, [member](GlobalSettings& s, const std::string& v) { s.*member = BeginsWith(v, '1'); },
          [member](const GlobalSettings& s) { return std::string(s.*member ? "1" : "0"); }};
}

Binding Text(const char* section, const char* key, std::string GlobalSettings::*member) {
  return {section, key, [member](GlobalSettings& s, const std::string& v) { s.*member = v; },
          [member](const GlobalSettings& s) { return s.*member; }};
}

// A decimal comma ends the number: "25,5" loads as 25 and is then saved as "25", while 25.5 is
// saved as "25.5".
Binding Number(const char* section, const char* key, double GlobalSettings::*member) {
  return {section, key, [member](GlobalSettings& s, const std::string& v) { s.*member = rt::Val(v); },
          [member](const GlobalSettings& s) { return N0TRIM(s.*member); }};
}

// An INI value takes a single line, so the breaks of these texts are converted on the way in and
// out.
Binding Message(const char* key, std::string GlobalSettings::*member) {
  return {"MagG", key, [member](GlobalSettings& s, const std::string& v) { s.*member = StoredToCr(v); },
          [member](const GlobalSettings& s) { return CrToStored(s.*member); }};
}

// The list is built at the first call and holds no settings itself, only pointers to members. Its
// order is the order of loading, and QDeci must stay ahead of QDeciN, whose reader looks at what
// QDeci has just set.
const std::vector<Binding>& SharedBindings() {
  using S = GlobalSettings;
  static const std::vector<Binding> bindings = {
      OneZero("MagG", "2Deci", &S::twoDeci),
      {"MagG", "QDeci", [](S& s, const std::string& v) { s.quantityDecimals = BeginsWith(v, '1') ? 2 : 0; },
       [](const S& s) { return std::string(s.quantityDecimals != 0 ? "1" : "0"); }},
      // The exact quantity decimals; read after QDeci and only when they agree.
      {"MagG", "QDeciN",
       [](S& s, const std::string& v) {
         // With QDeci=1 the decimals are 2 at this point, and QDeciN=1 makes them 1. With QDeci=0
         // and QDeciN=3 the two disagree on zero, so 0 stays. A missing QDeciN leaves the 2 or 0
         // that QDeci gave.
         if (v.size() == 1 && v[0] >= '0' && v[0] <= '3' && (v[0] != '0') == (s.quantityDecimals != 0))
           s.quantityDecimals = v[0] - '0';
       },
       [](const S& s) { return std::to_string(s.quantityDecimals); }},
      YesNo("MagG", "Sconti", &S::sconti),
      Text("MagG", "Iva", &S::iva),
      Text("MagG", "Listino", &S::listino),
      Text("MagG", "Um", &S::um),
      YesNo("MagG", "MoDes", &S::moDes),
      YesNo("MagG", "Iva1", &S::iva1),
      YesNo("MagG", "GiacenzaMeno", &S::giacenzaMeno),
      OneZero("MagG", "Scadenze", &S::scadenze),
      OneZero("MagG", "NoteF", &S::noteF),
      OneZero("MagG", "ScaNote", &S::scaNote),
      Text("MagG", "AsColli", &S::asColli),
      YesNo("MagG", "CostoDDT", &S::costoDDT),
      YesNo("MagG", "RifOrd", &S::rifOrd),
      Message("CliMsgF", &S::cliMsgF),
      Message("CliMsgD", &S::cliMsgD),
      {"Moduli", "Copie", [](S& s, const std::string& v) { s.copie = CopiesFrom(v); },
       [](const S& s) { return std::to_string(s.copie); }},
      {"Moduli", "CopieC", [](S& s, const std::string& v) { s.copieC = CopiesFrom(v); },
       [](const S& s) { return std::to_string(s.copieC); }},
      OneZero("Moduli", "Trasp", &S::trasp),
      {"Moduli", "Fint", [](S& s, const std::string& v) { s.fint = rt::Val(v) == 1; },
       [](const S& s) { return std::string(s.fint ? "1" : "0"); }},
      OneZero("Contabilita", "AutoC", &S::autoC),
      OneZero("Contabilita", "IvaTrim", &S::ivaTrim),
      Text("Contabilita", "CFU", &S::cfu),
      Text("Contabilita", "ReFisc", &S::reFisc),
      Text("Contabilita", "SIA", &S::sia),
      Text("MSede", "Via", &S::via),
      Text("MSede", "Cap", &S::cap),
      Text("MSede", "Citta", &S::citta),
      Text("MSede", "Prov", &S::prov),
      Text("MSede", "Tel", &S::tel),
      Text("MSede", "Mail", &S::mail),
      Text("MSede", "SedeP", &S::sedeP),
      OneZero("Doc", "IFatFM", &S::iFatFM),
      Text("Doc", "CodAz", &S::codAz),
      Text("Doc", "Pec", &S::pec),
      Text("Doc", "SdiP", &S::sdiP),
      Text("Agenti", "IvaProv", &S::ivaProv),
      Number("Agenti", "Enasarco", &S::enasarco),
      Number("Agenti", "RitAcc", &S::ritAcc),
      Text("Agenti", "Copie", &S::copieAge),
      Number("Produzione", "OraSt", &S::oraSt),
      Number("Produzione", "OraStM", &S::oraStM),
      Number("Produzione", "OraStU", &S::oraStU),
  };
  return bindings;
}

// A file read once: every key of a load comes from the same version.
class Snapshot {
 public:
  // Writers replace the file atomically, so one plain read sees one whole
  // version; it needs no lock and works on a read-only folder.
  explicit Snapshot(const std::string& path) {
    // A file that cannot be opened yields no bytes, so the document is parsed from an empty text
    // and the load goes on with defaults.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    doc_ = ini::IniDocument::Parse(bytes);
  }
  std::string Get(const char* section, const char* key) const {
    return rt::Left(doc_.GetString(section, key), kIniValueMax);
  }
  // GetString returns its third argument for an absent key, so a key that is present but empty
  // still counts as there.
  bool Has(const char* section, const char* key) const {
    return doc_.GetString(section, key, "\x01") != "\x01";
  }

 private:
  ini::IniDocument doc_;
};

// Which version of the shared file this workstation's settings come from:
// a replaced file (writers rename a new one over it) or a rewritten one
// shows as another stamp.
struct FileStamp {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modifiedNs = 0;
  off_t size = 0;
  // The comparison covers every field, so a field added to the struct takes part without further
  // work.
  bool operator==(const FileStamp&) const = default;
};

// When stat fails the stamp keeps its path, with exists false and zeros elsewhere.
FileStamp StampOf(const std::string& path) {
  FileStamp s;
  s.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  // The cast comes before the product so that it is computed in 64 bits: 2 s and 5 ns give
  // 2000000005.
  s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = st.st_size;
  return s;
}

// One stamp for the whole process; its path is empty until the first load or the first
// CurrentMainSite() call.
FileStamp& SharedRead() {
  static FileStamp stamp;
  return stamp;
}

// The local file is read first because its Dati key decides the data folder, and with it where the
// shared file lies.
void Load(Globals& g) {
  FILEINI local(g.LocalIni());
  const Snapshot localKeys(local.Path());
  GlobalSettings& s = g.settings;
  // Starting from defaults keeps values of an earlier load from surviving.
  s = GlobalSettings{};
  s.dati = localKeys.Get("Directories", "Dati");
  s.anno = localKeys.Get("Directories", "Anno");
  s.expDat = localKeys.Get("Directories", "ExpDat");
  s.lic = localKeys.Get("Directories", "Lic");
  s.produzione = BeginsWith(localKeys.Get("Menu", "Produzione"), '1');
  const std::string ftp = localKeys.Get("Srv", "Ftp");
  s.ftp = ftp == "1";
  // "yes" or a missing key is written as "0"; a stored "0" leaves the file untouched.
  if (!s.ftp && (ftp != "0" || !localKeys.Has("Srv", "Ftp"))) local.WRITESTRING("Srv", "Ftp", "0");

  // This has to precede each use of SharedIni(), which is built from the data folder.
  g.dataFolder = DataFolderFrom(s.dati, g.programFolder);
  g.networkFlag = IsNetworkDataFolder(g.dataFolder, g.programFolder);
  g.workingYear = s.anno;
  g.yearFolder = s.anno.empty() ? "" : YearFolderOf(g.dataFolder, s.anno);

  // The stamp is taken before the read. If the file is replaced in between, the older stamp makes
  // CurrentMainSite() read again; the reverse order would hide that change.
  SharedRead() = StampOf(g.SharedIni());
  const Snapshot shared(g.SharedIni());
  for (const Binding& b : SharedBindings()) b.load(s, shared.Get(b.section, b.key));
  const long nbCod = static_cast<long>(rt::Val(shared.Get("MagG", "NBCod")));
  // Held within 12 to 255: "5" or a missing key gives 12, "300" gives 255. The key has no binding
  // and a save does not write it.
  s.nbCod = nbCod < 12 ? 12 : (nbCod > 255 ? 255 : static_cast<int>(nbCod));
  g.parameterTest = shared.Get("MagG", "TesP") != "N";

  // The stored text is kept even when it cannot be opened; the password is then empty and the load
  // continues after a log line.
  g.pecPStored = shared.Get("Doc", "PecP");
  const auto pec = OpenSecret(g.dataFolder, g.pecPStored);
  s.pecP = pec.value_or("");
  g.pecPLoaded = s.pecP;
  if (!pec) LOGG("e", "Password PEC illeggibile: reimpostarla nelle preferenze", g.dataFolder);
}

bool Save(Globals& g) {
  const GlobalSettings& s = g.settings;
  bool ok = true;

  std::string pecStored = g.pecPStored;
  // An unchanged password whose stored text still opens goes back as that same text. A changed
  // one, or a text that no longer opens, is sealed anew.
  if (s.pecP != g.pecPLoaded || !OpenSecret(g.dataFolder, g.pecPStored)) {
    const auto sealed = SealSecret(g.dataFolder, s.pecP);
    if (sealed) {
      pecStored = *sealed;
    } else {
      ok = false;  // keep what is stored rather than write the password in clear
    }
  }

  FILEINI local(g.LocalIni());
  // The call stands before "&& ok" so that each write is attempted even after an earlier one
  // failed.
  ok = local.WRITESTRING("Directories", "ExpDat", s.expDat) && ok;
  ok = local.WRITESTRING("Menu", "Produzione", s.produzione ? "1" : "0") && ok;

  ini::IniFile shared(g.SharedIni());
  const bool parameterTest = g.parameterTest;
  ok = shared.Update([&](ini::IniDocument& doc) {
    bool written = true;
    for (const Binding& b : SharedBindings()) written = doc.WriteString(b.section, b.key, b.store(s)) && written;
    written = doc.WriteString("MagG", "TesP", parameterTest ? "" : "N") && written;
    written = doc.WriteString("Doc", "PecP", pecStored) && written;
    return written;
  }) && ok;
  // Only a full success moves these marks. After a failure the next save still sees a changed
  // password as changed. The new stamp keeps this workstation's own write from looking like
  // someone else's.
  if (ok) {
    g.pecPStored = pecStored;
    g.pecPLoaded = s.pecP;
    SharedRead() = StampOf(g.SharedIni());
  }
  if (parameterTest) LOGG("e", "Riabilitato test parametri", g.dataFolder);
  return ok;
}

}  // namespace gestglobini_detail

std::string CrToStored(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Skipping the LF of a CR LF pair makes it one mark: "a\r\nb" becomes "a[CR]b".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "[CR]";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A lone CR or LF therefore comes back as CR LF, and a further round trip changes nothing more.
std::string StoredToCr(std::string_view stored) { return rt::StrTran(stored, "[CR]", "\r\n"); }

// Costs one stat per call, and a read only when the stamp differs. The result refers to the live
// setting, so a caller that needs the old name after a later change must copy it.
const std::string& CurrentMainSite() {
  using namespace gestglobini_detail;
  Globals& g = Glob();
  const FileStamp now = StampOf(g.SharedIni());
  FileStamp& read = SharedRead();
  // A file never read here (settings set by the caller, another data
  // folder): what is in memory is what this workstation goes by.
  if (read.path != now.path) {
    read = now;
  } else if (now.exists && !(now == read)) {
    // Only the site name is refreshed; the other settings stay as loaded. If the file has
    // vanished, the name and the old stamp are both kept.
    g.settings.sedeP = Snapshot(now.path).Get("MSede", "SedeP");
    read = now;
  }
  return g.settings.sedeP;
}

// A load returns true even with no files present, the settings then holding defaults; only a save
// can return false.
bool GESTGLOBINI(bool load) {
  if (load) {
    gestglobini_detail::Load(Glob());
    return true;
  }
  return gestglobini_detail::Save(Glob());
}

}  // namespace shell
