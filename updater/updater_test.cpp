#include <gtest/gtest.h>
#include <sodium.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include <sys/fsuid.h>
#include <unistd.h>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "base/rwvalini.h"
#include "online/ftpconn.h"
#include "online/upgd.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/net/ftp_test_server.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "updater/handover.h"
#include "updater/updlo.h"
#include "updater/updlog.h"
#include "updater/upg.h"
#include "updater/upstart.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing_support::BrokenDownloads;
using testing_support::FtpTestServer;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(Handover, EightFieldsExactly) {
  struct Case {
    std::vector<std::string> args;
    bool taken;
    std::string user;
  };
  const std::vector<Case> cases = {
      {{"/d/*/p/*/d/tmp/*1*000100*zubo*PC01*ROSSI_mario"}, true, "ROSSI_mario"},
      {{"/d/*/p/*/d/tmp/*1*000100*zubo*PC01*ROSSI_mario*"}, true, "ROSSI_mario"},  // a final "*" adds nothing
      {{"/d/*/p/*/d/tmp/*1*000100*zubo*PC01*"}, false, ""},                        // the eighth is empty: seven
      {{"/d/*/p/*/d/tmp/*1*000100*zubo*PC01*A*B"}, false, ""},
      {{"/d/**/d/tmp/*1*000100*zubo*PC01*ROSSI_mario"}, true, "ROSSI_mario"},  // an empty field counts
      {{"/d/*/p/*/d/tmp/*1*000100*zubo*PC01*ACME", "SRL_mario"}, true, "ACME SRL_mario"},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    const std::optional<Handover> h = ParseHandover(ParameterString(c.args), "/own/");
    ASSERT_EQ(h.has_value(), c.taken) << ParameterString(c.args);
    if (h) {
      EXPECT_EQ(h->user, c.user);
    }
  }
  const Handover h = *ParseHandover("/d/**/d/tmp/*3*000100*zubo*PC01*R_m", "/own/");
  EXPECT_EQ(h.localFolder, "");
  EXPECT_EQ(h.mode, "3");
  EXPECT_EQ(h.mainFolder, "/d/");

  // Mode "0": one folder for both, the program folder passed; the folder of
  // the update program only when none was.
  const Handover single = *ParseHandover("/p/*/p/*/p/tmp/*0*000100*zubo*PC01*R_m", "/own/");
  EXPECT_EQ(single.mainFolder, "/p/");
  EXPECT_EQ(single.localFolder, "/p/");
  EXPECT_EQ(ParseHandover("/d/**/d/tmp/*0*000100*zubo*PC01*R_m", "/own/")->mainFolder, "/own/");
  EXPECT_EQ(SettingsIniName(single), "zubo.ini");
}

TEST(Handover, FoldersWithoutFilesWriteOneLogLineAndEnd) {
  rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
  rt::ScopedMessageSink sinkGuard(sink);
  TempDir root;
  fs::create_directories(root.file("own"));
  fs::create_directories(root.file("empty"));
  const std::string own = root.file("own/");
  const std::string empty = root.file("empty/");
  EXPECT_FALSE(APPSTART({own + "*" + empty + "*" + own + "tmp/*1*000100*zubo*PC01*R_m"}, own));
  // The line goes to the update log of the main folder; the folders are the
  // values the run would have used.
  const std::string log = ReadFileBytes(own + "upzubo.log");
  EXPECT_NE(
      log.find("] - 000100 [PC01:R_m] parametri - Loc: " + empty + ", Main:" + own + ", Lic:000100, Old:000100\r\n"),
      std::string::npos)
      << log;
  EXPECT_TRUE(log.starts_with("["));

  // Mode "0" checks both folders as passed.
  fs::remove(own + "upzubo.log");
  EXPECT_FALSE(APPSTART({empty + "*" + own + "*x*0*000100*zubo*PC01*R_m"}, own));
  EXPECT_TRUE(fs::exists(own + "upzubo.log"));

  // A wrong count: the log line goes to the update program's own folder.
  fs::remove(own + "upzubo.log");
  EXPECT_FALSE(APPSTART({empty + "*" + own}, own));
  EXPECT_NE(ReadFileBytes(own + "upzubo.log").find("] - parametri non validi - campi: 2\r\n"), std::string::npos);

  WriteFileBytes(empty + "zubo.ini", "");
  WriteFileBytes(own + "updlo", "");
  WriteFileBytes(own + "zubo+", "");
  const std::optional<Handover> h = APPSTART({own + "*" + empty + "*" + own + "tmp/*1*000100*zubo*PC01*R_m"}, own);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->localFolder, empty);
  EXPECT_EQ(h->installFolder, own);
}

// zubo+ has ended when it starts the update program: a refused hand-over
// must say why instead of leaving the user with no program at all.
TEST(Handover, ARefusedHandOverShowsItsBox) {
  TempDir root;
  fs::create_directories(root.file("own"));
  fs::create_directories(root.file("empty"));
  const std::string own = root.file("own/");
  const std::string empty = root.file("empty/");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"a*b"}, "i parametri di avvio non sono validi"},
      {{}, "i parametri di avvio non sono validi"},
      {{own + "*" + empty + "*" + own + "tmp/*1*000100*zubo*PC01*R_m"}, "\"" + empty + "\" non esiste"},
      {{root.file("nessuna/") + "*" + own + "*" + own + "tmp/*1*000100*zubo*PC01*R_m"},
       "\"" + root.file("nessuna/") + "\" non esiste"},
  };
  for (const Case& c : cases) {
    rt::RecordingSink sink;
    rt::ScopedMessageSink sinkGuard(sink);
    EXPECT_FALSE(APPSTART(c.args, own));
    ASSERT_EQ(sink.Entries().size(), 1u) << ParameterString(c.args);
    EXPECT_EQ(sink.Entries()[0].event, rt::RecordingSink::Event::Error);
    EXPECT_EQ(sink.Entries()[0].title, kRefusedTitle);
    EXPECT_TRUE(sink.Entries()[0].text.starts_with("Aggiornamento non eseguito: ")) << sink.Entries()[0].text;
    EXPECT_NE(sink.Entries()[0].text.find(c.says), std::string::npos) << sink.Entries()[0].text;
  }
}

// Makes `folder` of `root` read-only for the code run while it lives. Root's
// rights ignore permission bits, so root looks through another user's eyes
// (the filesystem user of this thread) with the rest of the tree open to it.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(const TempDir& root, const std::string& folder) : folder_(root.file(folder)) {
    if (::geteuid() == 0) {
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(root.file("")))
        fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
      fs::permissions(root.file(""), fs::perms::all, fs::perm_options::add);
    }
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (::geteuid() == 0) ::setfsuid(65534);
  }
  ~ReadOnlyFolder() {
    if (::geteuid() == 0) ::setfsuid(0);
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
  }

 private:
  std::string folder_;
};

class RecordingView : public UpdateView {
 public:
  void Show(const std::string& text) override { shown.push_back(text); }
  void Breathe() override {}
  void Received(std::int64_t bytes, std::int64_t size) override { received.emplace_back(bytes, size); }
  std::vector<std::string> shown;
  std::vector<std::pair<std::int64_t, std::int64_t>> received;
};

// A workstation with a data (main) folder, a program (local) folder, an
// install folder with the public key, and the update server's folder.
class Procedure : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"data/tmp", "prog", "inst", "srv/vn6ldd9/z000200", "srv/rv2gfb"})
      fs::create_directories(root_.file(f));
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk_, sk_);
    WriteFileBytes(root_.file("inst/") + kUpdateKeyName, std::string(reinterpret_cast<char*>(pk_), sizeof pk_));
    h_ = *ParseHandover(root_.file("data/") + "*" + root_.file("prog/") + "*" + root_.file("data/tmp/") +
                            "*1*000100*zubo*PC01*ROSSI_mario",
                        "/unused/");
    shell::Glob().dataFolder = h_.mainFolder;
  }
  void Publish(const std::string& name, const std::string& bytes) {
    const std::string path = root_.file("srv/vn6ldd9/z000200/" + name);
    WriteFileBytes(path, bytes);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk_);
    WriteFileBytes(path + ".sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
  }
  // Starts the update server on loopback with its account in the data
  // folder; false when it did not start.
  bool Serve(BrokenDownloads broken = {}) {
    server_ = std::make_unique<FtpTestServer>(root_.file("srv"), "utente", "segreta", broken);
    if (!server_->Started()) return false;
    Account(server_->Host());
    return true;
  }
  void Account(const std::string& host) {
    WriteFileBytes(online::FtpParFile(h_.mainFolder),
                   "[ftp]\r\nip=" + host + "\r\nusr=utente\r\npsw=segreta\r\ntls=0\r\n");
  }
  UpdateOutcome RunOnce() {
    UpdateProcedure p(h_, root_.file("inst/"), view_);
    return p.Run();
  }
  // A run while `folder` of the tree cannot be written.
  UpdateOutcome RunOnceWithReadOnly(const std::string& folder) {
    ReadOnlyFolder readOnly(root_, folder);
    return RunOnce();
  }
  std::string Lic(const std::string& folder) {
    return RWVALINI(h_, false, folder == "data", {{"Directories", "Lic", ""}})[0];
  }
  // The name of the one transfer log the server received.
  std::string ServerLogName() {
    std::string name;
    for (const fs::directory_entry& e : fs::directory_iterator(root_.file("srv/rv2gfb")))
      name += e.path().filename().string();
    return name;
  }
  // The transfer logs the server received.
  std::string ServerLogs() {
    std::string all;
    for (const fs::directory_entry& e : fs::directory_iterator(root_.file("srv/rv2gfb")))
      all += ReadFileBytes(e.path().string());
    return all;
  }

  shell::GlobalsGuard guard_;
  TempDir root_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
  Handover h_;
  RecordingView view_;
  std::unique_ptr<FtpTestServer> server_;
};

TEST_F(Procedure, InstallsTheNextSignedReleaseAndRecordsIt) {
  h_.user = "ROSSI/BIANCHI_mario";  // a company name with a "/"
  WriteFileBytes(h_.tempFolder + "upz000050.uuu", "x;vecchio\r\n");
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\ndoc\\;manuale.txt\r\n\r\n");
  WriteFileBytes(h_.tempFolder + "upz000300.uuu", ";dopo\r\n");
  WriteFileBytes(h_.mainFolder + "zubo+", "vecchio");
  Publish("zubo+", "nuovo programma");
  Publish("manuale.txt", "guida");
  ASSERT_TRUE(Serve());

  const UpdateOutcome out = RunOnce();
  EXPECT_EQ(out.text, "Aggiornamento ricevuto regolarmente.\r\rRiavviare il programma per terminare il processo.");
  EXPECT_EQ(out.errors, 0);
  EXPECT_EQ(out.release, "000200");  // the lower of the two newer lists
  EXPECT_EQ(ReadFileBytes(h_.mainFolder + "zubo+"), "nuovo programma");
  // The program runs from its install folder: the new copy lands there, not
  // in the workstation's own folder.
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "nuovo programma");
  EXPECT_FALSE(fs::exists(h_.localFolder + "zubo+"));
  EXPECT_EQ(ReadFileBytes(h_.mainFolder + "doc/manuale.txt"), "guida");
  EXPECT_FALSE(fs::exists(root_.file("inst/manuale.txt")));
  for (const char* staged : {"zubo+.upd", "doc/manuale.txt.upd"}) EXPECT_FALSE(fs::exists(h_.mainFolder + staged));
  EXPECT_FALSE(fs::exists(root_.file("inst/zubo+.new")));
  EXPECT_FALSE(fs::exists(h_.mainFolder + "zubo+.sig"));
  EXPECT_EQ(Lic("data"), "000200");
  EXPECT_EQ(Lic("prog"), "000200");
  // Each transfer told its bytes: the program's 15, then the manual's 5.
  const std::pair<std::int64_t, std::int64_t> program{15, 15}, manual{5, 5};
  const auto told = [&](std::pair<std::int64_t, std::int64_t> p) {
    return std::find(view_.received.begin(), view_.received.end(), p) != view_.received.end();
  };
  EXPECT_TRUE(told(program) && told(manual));
  EXPECT_NE(view_.shown.front().find("Aggiornamento programma in esecuzione."), std::string::npos);
  EXPECT_NE(std::find(view_.shown.begin(), view_.shown.end(),
                      "Aggiornamento programma 000200 in esecuzione.\rcopia manuale.txt\r\rAttendere..."),
            view_.shown.end());
  // The first list of the folder goes; the later release waits.
  EXPECT_FALSE(fs::exists(h_.tempFolder + "upz000050.uuu"));
  EXPECT_TRUE(fs::exists(h_.tempFolder + "upz000300.uuu"));
  EXPECT_NE(ReadFileBytes(h_.mainFolder + "upzubo.log").find("] - 000100 [PC01:ROSSI/BIANCHI_mario] - OK\r\n"),
            std::string::npos);
  // The transfer log reached the server and left the workstation.
  const std::string log = ServerLogs();
  EXPECT_NE(log.find("Login: "), std::string::npos);
  EXPECT_NE(log.find(" - ROSSI/BIANCHI_mario - PC01\r\nAggiornamento: 000200\r\nAggiornamento file: zubo+ - "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Aggiornamento concluso. - "), std::string::npos);
  EXPECT_TRUE(ServerLogName().starts_with("ROSSI_BIANCHI_mario_")) << ServerLogName();
  for (const fs::directory_entry& e : fs::directory_iterator(h_.tempFolder))
    EXPECT_FALSE(e.path().string().ends_with(".log")) << e.path();
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(Procedure, AnUnsignedOrAlteredFileIsNeverInstalled) {
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\n;libinvpdf.so\r\n;../fuori\r\n;assente\r\n");
  WriteFileBytes(h_.mainFolder + "zubo+", "vecchio");
  WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
  Publish("zubo+", "buono");
  WriteFileBytes(root_.file("srv/vn6ldd9/z000200/zubo+"), "alterato");
  WriteFileBytes(root_.file("srv/vn6ldd9/z000200/libinvpdf.so"), "senza firma");
  Publish("../fuori", "fuori");
  ASSERT_TRUE(Serve());

  const int64_t before = clock_.ElapsedMs();
  const UpdateOutcome out = RunOnce();
  EXPECT_EQ(out.errors, 4);
  EXPECT_EQ(out.text, "Aggiornamento concluso con 4 errori:\r\rContattare il centro di assistenza.");
  EXPECT_FALSE(out.recorded);
  EXPECT_EQ(ReadFileBytes(h_.mainFolder + "zubo+"), "vecchio");
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "vecchio");
  EXPECT_FALSE(fs::exists(h_.mainFolder + "libinvpdf.so"));
  EXPECT_FALSE(fs::exists(h_.mainFolder + "libinvpdf.so.upd"));
  EXPECT_FALSE(fs::exists(root_.file("fuori")));
  EXPECT_EQ(Lic("prog"), "");
  EXPECT_TRUE(fs::exists(h_.tempFolder + "upz000200.uuu"));  // kept for the next run
  // A file missing on the server is tried for ten seconds, once a second.
  EXPECT_GE(clock_.ElapsedMs() - before, 10000);
  const std::string log = ServerLogs();
  EXPECT_NE(log.find("\rzubo+  [firma non verificata, file rifiutato]"), std::string::npos) << log;
  EXPECT_NE(log.find("\r../fuori  [nome di file non valido]"), std::string::npos) << log;
  EXPECT_NE(log.find("Aggiornamento file: assente - "), std::string::npos);
  EXPECT_NE(log.find(" - 10 - 10.00\rassente  ["), std::string::npos) << log;
  EXPECT_NE(log.find("Aggiornamento concluso con 4 errori  - "), std::string::npos);
  EXPECT_FALSE(fs::exists(h_.mainFolder + "upzubo.log"));
}

// One file that fails leaves the whole installation as it was: never a new
// program beside an old library.
TEST_F(Procedure, OneUnsignedFileLeavesEveryOldFileInPlace) {
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\n;libinvpdf.so\r\ndoc\\;manuale.txt\r\n");
  for (const std::string& folder : {h_.mainFolder, root_.file("inst/")}) {
    WriteFileBytes(folder + "zubo+", "vecchio");
    WriteFileBytes(folder + "libinvpdf.so", "vecchia");
  }
  Publish("zubo+", "nuovo");
  Publish("manuale.txt", "guida");
  WriteFileBytes(root_.file("srv/vn6ldd9/z000200/libinvpdf.so"), "senza firma");
  ASSERT_TRUE(Serve());

  const UpdateOutcome out = RunOnce();
  EXPECT_EQ(out.errors, 1);
  EXPECT_FALSE(out.recorded);
  for (const std::string& folder : {h_.mainFolder, root_.file("inst/")}) {
    EXPECT_EQ(ReadFileBytes(folder + "zubo+"), "vecchio") << folder;
    EXPECT_EQ(ReadFileBytes(folder + "libinvpdf.so"), "vecchia") << folder;
    for (const char* staged : {"zubo+.upd", "zubo+.new", "libinvpdf.so.upd"})
      EXPECT_FALSE(fs::exists(folder + staged)) << folder << staged;
  }
  EXPECT_FALSE(fs::exists(h_.mainFolder + "doc/manuale.txt"));
  EXPECT_FALSE(fs::exists(h_.mainFolder + "doc/manuale.txt.upd"));
  EXPECT_EQ(Lic("prog"), "");
  EXPECT_EQ(Lic("data"), "");
}

// The program runs from its install folder only: when that cannot be
// written the release is installed nowhere and not recorded.
TEST_F(Procedure, AReadOnlyInstallFolderInstallsAndRecordsNothing) {
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\n");
  WriteFileBytes(h_.mainFolder + "zubo+", "vecchio");
  WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
  Publish("zubo+", "nuovo");
  ASSERT_TRUE(Serve());

  const UpdateOutcome out = RunOnceWithReadOnly("inst");
  EXPECT_EQ(out.errors, 1);
  EXPECT_FALSE(out.recorded);
  EXPECT_NE(out.text.find("La cartella del programma " + root_.file("inst/") + " non e' scrivibile"),
            std::string::npos)
      << out.text;
  EXPECT_EQ(view_.shown.back(), out.text);
  EXPECT_EQ(ReadFileBytes(h_.mainFolder + "zubo+"), "vecchio");
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "vecchio");
  EXPECT_FALSE(fs::exists(h_.localFolder + "zubo+"));
  EXPECT_EQ(Lic("prog"), "");
  EXPECT_EQ(Lic("data"), "");
  EXPECT_TRUE(fs::exists(h_.tempFolder + "upz000200.uuu"));
  EXPECT_EQ(ReadFileBytes(h_.mainFolder + "upzubo.log").find("- OK"), std::string::npos);
}

TEST_F(Procedure, FailuresBeforeAnyFileChangeNothing) {
  // No account: the connection fails at once.
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\n");
  UpdateOutcome out = RunOnce();
  EXPECT_EQ(out.text, "Connessione fallita");
  EXPECT_EQ(view_.shown.back(), "Connessione fallita");

  // A release folder missing on the server.
  fs::remove_all(root_.file("srv/vn6ldd9/z000200"));
  ASSERT_TRUE(Serve());
  out = RunOnce();
  EXPECT_EQ(out.text, "Aggiornamento respinto dal Server FTP");
  EXPECT_EQ(Lic("prog"), "");
  EXPECT_FALSE(fs::exists(h_.mainFolder + "upzubo.log"));

  // Nothing newer than the installed release: nothing fetched, all is well.
  fs::remove(h_.tempFolder + "upz000200.uuu");
  WriteFileBytes(h_.tempFolder + "upz000100.uuu", ";zubo+\r\n");
  out = RunOnce();
  EXPECT_EQ(out.errors, 0);
  EXPECT_EQ(out.release, "");
  EXPECT_FALSE(out.recorded);
  EXPECT_FALSE(fs::exists(h_.tempFolder + "upz000100.uuu"));
  EXPECT_NE(ReadFileBytes(h_.mainFolder + "upzubo.log").find("- OK"), std::string::npos);
}

TEST_F(Procedure, LocalCopyTakesOnlyTheProgramsFiles) {
  h_.mode = "2";
  for (const char* name : {"zubo+", "libdlrinfo.so", "zubo.ini", "updlo", "guses.tdz", "bankitalia.txt", "upzubo.log",
                           ".nascosto", "zubo.key", "ftpar.ini", "anagrafi.tdz"})
    WriteFileBytes(h_.mainFolder + name, name);
  // The install folder's own files say what belongs to the program.
  for (const char* name : {"zubo+", "libdlrinfo.so", "updlo"}) WriteFileBytes(root_.file("inst/") + name, "vecchio");
  RWVALINI(h_, true, true, {{"Directories", "Lic", "000250"}});
  fs::create_directories(h_.mainFolder + "2026");

  const UpdateOutcome out = RunOnce();
  EXPECT_EQ(out.errors, 0);
  EXPECT_TRUE(out.recorded);
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "zubo+");
  EXPECT_EQ(ReadFileBytes(root_.file("inst/libdlrinfo.so")), "libdlrinfo.so");
  EXPECT_EQ(ReadFileBytes(root_.file("inst/updlo")), "vecchio");
  for (const char* name : {"guses.tdz", "bankitalia.txt", "upzubo.log", ".nascosto", "2026", "zubo.key", "ftpar.ini",
                           "anagrafi.tdz"}) {
    EXPECT_FALSE(fs::exists(root_.file("inst/") + name)) << name;
    EXPECT_FALSE(fs::exists(h_.localFolder + name)) << name;
  }
  EXPECT_EQ(Lic("prog"), "000250");
  EXPECT_EQ(Lic("data"), "000250");
}

// A local file that cannot be made is told in the transfer log with the
// remote name, the same for every attempt.
TEST_F(Procedure, ALocalFileThatCannotBeMadeIsLoggedAsNotReceived) {
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", "doc\\;manuale.txt\r\n");
  fs::create_directories(h_.mainFolder + "doc");
  Publish("manuale.txt", "guida");
  ASSERT_TRUE(Serve());

  const UpdateOutcome out = RunOnceWithReadOnly("data/doc");
  EXPECT_EQ(out.errors, 1);
  EXPECT_FALSE(out.recorded);
  EXPECT_FALSE(fs::exists(h_.mainFolder + "doc/manuale.txt"));
  const std::string log = ServerLogs();
  EXPECT_NE(log.find(" - 10 - 10.00\rmanuale.txt  [File 'manuale.txt' niet received]"), std::string::npos) << log;
  EXPECT_TRUE(sink_.Entries().empty()) << "nothing was received: no box";
}

// Every message box that comes up, as it showed, closed by its first button.
class BoxCloser {
 public:
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon;
    QWidget* parent;
  };
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible() || box->buttons().isEmpty()) continue;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
        box->buttons().front()->click();
      }
    });
    timer_.start(20);
  }
  std::vector<Seen> seen;

 private:
  QTimer timer_;
};

// A download that breaks off in the middle of the file tells the transfer's
// error at once in the "Warning" box, which belongs to no window; the next
// attempt fetches the whole file and the release is installed.
TEST_F(Procedure, ADownloadBrokenOffMidFileShowsTheWarningBoxAndIsFetchedAgain) {
  WriteFileBytes(h_.tempFolder + "upz000200.uuu", ";zubo+\r\n");
  WriteFileBytes(h_.mainFolder + "zubo+", "vecchio");
  WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
  std::string program;
  for (int i = 0; i < 10000; ++i) program += static_cast<char>('a' + i % 26);
  Publish("zubo+", program);
  ASSERT_TRUE(Serve(BrokenDownloads{3000, 1}));

  gui::QtMessageSink boxes;
  rt::ScopedMessageSink boxesGuard(boxes);
  BoxCloser closer;
  UPG dialog(h_, root_.file("inst/"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Finished(); }, 60000));
  ASSERT_EQ(closer.seen.size(), 1u);
  const BoxCloser::Seen& box = closer.seen[0];
  EXPECT_EQ(box.title, "Warning");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_NE(box.text.toStdString().find("7000 bytes remaining"), std::string::npos) << box.text.toStdString();
  EXPECT_EQ(box.parent, nullptr);

  EXPECT_EQ(dialog.Outcome().errors, 0) << dialog.Outcome().text;
  EXPECT_TRUE(dialog.Outcome().recorded);
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), program);
  EXPECT_FALSE(fs::exists(h_.mainFolder + "zubo+.upd.part"));
  EXPECT_NE(ServerLogs().find("Aggiornamento file: zubo+ - "), std::string::npos);
  EXPECT_NE(ServerLogs().find(" - 2 - 1.00\r\n"), std::string::npos) << ServerLogs();
}

TEST_F(Procedure, TheWindowShowsTheBytesOfATransfer) {
  h_.mode = "2";
  UPG dialog(h_, root_.file("inst/"));
  dialog.Received(3000, 10240);
  EXPECT_EQ(dialog.FTPPROGRESSBYTES()->text(), "3 KB di 10 KB");
  EXPECT_EQ(dialog.FTPPROGRESS()->maximum(), 10);
  EXPECT_EQ(dialog.FTPPROGRESS()->value(), 3);
  dialog.Received(2048, 0);
  EXPECT_EQ(dialog.FTPPROGRESSBYTES()->text(), "2 KB");
  EXPECT_EQ(dialog.FTPPROGRESS()->maximum(), 0) << "a size not told keeps the bar busy";
}

TEST_F(Procedure, TheWindowRunsByItselfAndEndsWithItsOkButton) {
  h_.mode = "2";
  WriteFileBytes(h_.mainFolder + "zubo+", "nuovo");
  WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
  UPG dialog(h_, root_.file("inst/"));
  EXPECT_EQ(dialog.windowTitle(), "AGGIORNAMENTO PROGRAMMA ZUBO");
  EXPECT_EQ(dialog.FT1()->text(), "Aggiornamento automatico in corso ....\n\nATTENDERE");
  dialog.show();
  EXPECT_FALSE(dialog.ABBANDONA()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Finished(); }, 10000));
  EXPECT_EQ(dialog.FT1()->text(),
            "Aggiornamento ricevuto regolarmente.\n\nRiavviare il programma per terminare il processo.");
  EXPECT_FALSE(dialog.UPSTARTButton()->isVisible());
  EXPECT_TRUE(dialog.ABBANDONA()->isVisible());
  EXPECT_EQ(dialog.ABBANDONA()->text(), "OK");
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "nuovo");
  QTest::mouseClick(dialog.ABBANDONA(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The whole road of an update on a workstation whose program folder is not
// the install folder: the check of zubo+ (UPGD), the update program it
// starts, the procedure; the next start finds the new program where it runs.
class UpdateRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"data", "prog", "inst", "srv/vn6ldd9/z000200"}) fs::create_directories(root_.file(f));
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk_, sk_);
    WriteFileBytes(root_.file("inst/") + kUpdateKeyName, std::string(reinterpret_cast<char*>(pk_), sizeof pk_));
    WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
    WriteFileBytes(root_.file("inst/updlo"), "updlo installato");
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.file("data/");
    g.programFolder = root_.file("prog/");
    g.installFolder = root_.file("inst/");
    g.companyName = "ROSSI";
    g.operatorName = "mario";
    g.networkName = "PC01";
    shell::RWVALINI(true, false, {{"Srv", "Ftp", "1"}, {"Directories", "Lic", "000100"}});
    Publish("vn6ldd9/upz000200.uuu", ";zubo+\r\n");
    Publish("vn6ldd9/z000200/zubo+", "nuovo");
    server_ = std::make_unique<FtpTestServer>(root_.file("srv"), "utente", "segreta");
  }
  void Publish(const std::string& path, const std::string& bytes) {
    const std::string file = root_.file("srv/" + path);
    WriteFileBytes(file, bytes);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk_);
    WriteFileBytes(file + ".sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
  }
  static bool Start(const std::string& program, const std::vector<std::string>& args) {
    program_ = program;
    args_ = args;
    return true;
  }
  // UPGD, then the update program it started, run as its process would:
  // from its own folder, with the arguments it was given.
  std::optional<UpdateOutcome> Road() {
    if (!server_->Started()) return std::nullopt;
    WriteFileBytes(online::FtpParFile(root_.file("data/")),
                   "[ftp]\r\nip=" + server_->Host() + "\r\nusr=utente\r\npsw=segreta\r\ntls=0\r\n");
    online::SetProcessStarter(&Start);
    sink_.AnswerNext(true);
    const bool started = online::UPGD();
    online::SetProcessStarter(nullptr);
    if (!started) return std::nullopt;
    const std::optional<Handover> h = APPSTART(args_, fs::path(program_).parent_path().string() + "/");
    if (!h) return std::nullopt;
    SetRunFolders(*h);
    RecordingView view;
    return UpdateProcedure(*h, h->installFolder, view).Run();
  }
  std::string Lic() { return shell::RWVALINI(false, false, {{"Directories", "Lic", ""}})[0]; }

  shell::GlobalsGuard guard_;
  TempDir root_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
  std::unique_ptr<FtpTestServer> server_;
  static inline std::string program_;
  static inline std::vector<std::string> args_;
};

TEST_F(UpdateRoad, WhicheverUpdateProgramRunsTheReleaseLandsWhereZuboRuns) {
  for (const bool delivered : {false, true}) {
    SCOPED_TRACE(delivered ? "update program delivered with the release" : "installed update program");
    if (delivered) {
      shell::RWVALINI(true, false, {{"Directories", "Lic", "000100"}});
      WriteFileBytes(root_.file("inst/zubo+"), "vecchio");
      Publish("vn6ldd9/z000200/updlo", "updlo nuovo");
    }
    const std::optional<UpdateOutcome> out = Road();
    ASSERT_TRUE(out);
    EXPECT_EQ(program_, root_.file(delivered ? "prog/updlo" : "inst/updlo"));
    EXPECT_EQ(out->errors, 0) << out->text;
    EXPECT_TRUE(out->recorded);
    EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "nuovo");
    EXPECT_EQ(Lic(), "000200");
    // The next start: the program of the install folder is the new one and
    // the release is not offered again.
    shell::Glob().installFolder = root_.file("inst/");
    EXPECT_FALSE(online::UPGD());
  }
}

TEST_F(UpdateRoad, AnInstallFolderThatCannotBeWrittenGetsNothingAndSaysSo) {
  Publish("vn6ldd9/z000200/updlo", "updlo nuovo");
  std::optional<UpdateOutcome> out;
  {
    ReadOnlyFolder readOnly(root_, "inst");
    out = Road();
  }
  ASSERT_TRUE(out);
  EXPECT_EQ(program_, root_.file("prog/updlo"));
  EXPECT_FALSE(out->recorded);
  EXPECT_NE(out->text.find("La cartella del programma " + root_.file("inst/") + " non e' scrivibile"),
            std::string::npos)
      << out->text;
  EXPECT_EQ(ReadFileBytes(root_.file("inst/zubo+")), "vecchio");
  EXPECT_EQ(Lic(), "000100");

  // Started without the install folder from a folder that does not hold
  // zubo+, the update program installs nothing.
  rt::RecordingSink sink;
  rt::ScopedMessageSink guard(sink);
  std::vector<std::string> handover;
  for (const std::string& a : args_) {
    if (!a.starts_with(online::kInstallFolderOption)) handover.push_back(a);
  }
  EXPECT_FALSE(APPSTART(handover, root_.file("prog/")));
  ASSERT_EQ(sink.Entries().size(), 1u);
  EXPECT_NE(sink.Entries()[0].text.find("non contiene il programma zubo+"), std::string::npos) << sink.Entries()[0].text;
}

}  // namespace
}  // namespace updater
