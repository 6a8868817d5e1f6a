/*
 * Checks the account, the connection, the update check and the uploads against a real FTP exchange
 * on the local machine, with the "srv" folder as the server's disk. Online points the program's
 * globals at scratch folders, and takes over messages and the retry clock, so questions are
 * answered from a queue and waits cost no real time. Update adds a signing key and a recorder in
 * place of the process starter. Answers must be queued before the call that asks, and the server
 * started before Account, which needs its host.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "data/data_test_support.h"
#include "online/ftpconn.h"
#include "online/upgd.h"
#include "online/uplwux.h"
#include "platform/net/ftp_test_server.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace online {
namespace {

namespace fs = std::filesystem;
using Event = rt::RecordingSink::Event;
using testing_support::FtpTestServer;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// A workstation (data, program and install folders) and a server folder.
class Online : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"data", "prog", "inst", "srv"}) fs::create_directories(root_.file(f));
    shell::Glob().dataFolder = root_.file("data/");
    shell::Glob().programFolder = root_.file("prog/");
    shell::Glob().installFolder = root_.file("inst/");
    shell::Glob().companyName = "ROSSI";
    shell::Glob().operatorName = "mario";
    // The trailing blank is deliberate test data: the names expected below carry "PC01" without
    // it.
    shell::Glob().networkName = "PC01 ";
    shell::Glob().displayName = "zubo+";
  }
  // Writes the password in clear, as a person would, so the next SETPFTP takes the sealing path.
  // tls=0 makes the connection a plain one.
  void Account(const std::string& host, const std::string& password = "segreta") {
    WriteFileBytes(FtpParFile(root_.file("data/")),
                   "[ftp]\r\nip=" + host + "\r\nusr=utente\r\npsw=" + password + "\r\ntls=0\r\n");
  }
  std::string Srv(const std::string& name) { return root_.file("srv/" + name); }

  // Members are destroyed in reverse order, so each guard goes before the sink or clock it was
  // given, and the globals' guard goes after them all.
  shell::GlobalsGuard guard_;
  TempDir root_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
};

TEST_F(Online, AccountComesFromTheDataFolderWithThePasswordSealed) {
  // No file has been written yet, so the host is empty.
  EXPECT_EQ(SETPFTP().host, "");
  Account("ftp.example.invalid", "k7 segreta");
  FtpParams p = SETPFTP();
  EXPECT_EQ(p.host, "ftp.example.invalid");
  EXPECT_EQ(p.user, "utente");
  EXPECT_EQ(p.password, "k7 segreta");
  EXPECT_FALSE(p.tls);
  const std::string file = ReadFileBytes(FtpParFile(root_.file("data/")));
  EXPECT_EQ(file.find("k7 segreta"), std::string::npos);
  EXPECT_NE(file.find("psw=sb1:"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(FtpParFile(root_.file("data/")).c_str(), &st), 0);
  // The mask 07 keeps the permission bits of other users, and the mode 0660 set by SETPFTP leaves
  // none of them.
  EXPECT_EQ(st.st_mode & 07, 0);
  // This second reading finds the sealed value and opens it, where the first one found clear text.
  EXPECT_EQ(SETPFTP().password, "k7 segreta");

  // Nothing overridden: the file stays; TLS on unless turned off.
  WriteFileBytes(FtpParFile(root_.file("data/")), "[ftp]\r\nip=\r\n");
  p = SETPFTP();
  EXPECT_TRUE(p.tls);
  EXPECT_TRUE(fs::exists(FtpParFile(root_.file("data/"))));
}

TEST_F(Online, ConnectionRetriesForFiveSecondsThenAsks) {
  net::FtpConnection ftp;
  EXPECT_FALSE(OKFTPCONN(ftp));  // no account: nothing tried, nothing asked
  EXPECT_TRUE(sink_.Entries().empty());

  // Nothing in this test listens on this port, so each attempt fails and the round runs its full
  // time.
  Account("127.0.0.1:" + std::to_string(testing_support::FreePort()));
  sink_.AnswerNext(true);
  sink_.AnswerNext(false);
  EXPECT_FALSE(OKFTPCONN(ftp));
  const auto questions = sink_.Texts(Event::Question);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Collegamento NON riuscito !\r\rVuoi ritentare ?");
  EXPECT_EQ(sink_.Entries()[0].title, "Connessione Server KVX");
  // Yes and then no make two rounds. Each ends once five seconds have passed, which five default
  // pauses of 1000 ms reach, so 2 x 5000 gives 10000 ms. The upper bound shows that no third round
  // was run.
  EXPECT_GE(clock_.ElapsedMs(), 10000);
  EXPECT_LE(clock_.ElapsedMs(), 12000);

  FtpTestServer server(root_.file("srv"), "utente", "segreta");
  ASSERT_TRUE(server.Started());
  Account(server.Host());
  sink_.Clear();
  EXPECT_TRUE(OKFTPCONN(ftp));
  EXPECT_TRUE(sink_.Entries().empty());
}

// The update check with a release signed by a test key.
class Update : public Online {
 protected:
  // Makes a new key pair for each test and puts the public half in the install folder, where the
  // update check finds it. The ini gives 000100 as the installed release. sodium_init returns 1
  // when the library is already initialised, as it is from the second test on, so only a negative
  // value is a failure.
  void SetUp() override {
    Online::SetUp();
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk_, sk_);
    WriteFileBytes(root_.file("inst/") + kUpdateKeyFile, std::string(reinterpret_cast<char*>(pk_), sizeof pk_));
    shell::RWVALINI(true, false, {{"Srv", "Ftp", "1"}, {"Directories", "Lic", "000100"}});
    fs::create_directories(Srv("vn6ldd9/z000200"));
  }
  // Puts a file on the server with a detached signature of its exact bytes beside it, under the
  // same name plus ".sig". Writing the file again without Publish leaves the old signature in
  // place, which is how a test makes an altered file.
  void Publish(const std::string& path, const std::string& bytes, bool sign = true) {
    WriteFileBytes(Srv(path), bytes);
    if (!sign) return;
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk_);
    WriteFileBytes(Srv(path) + ".sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
  }
  // Stands in for the process starter: nothing is run. The program and its arguments go into one
  // flat list, so index 0 is the program and its arguments follow from index 1.
  static bool Record(const std::string& program, const std::vector<std::string>& args) {
    started_.push_back(program);
    for (const std::string& a : args) started_.push_back(a);
    return startResult_;
  }
  // The starter and the static fields outlast the fixture, so they are put back here or the next
  // test would begin with this one's record and result.
  void TearDown() override {
    SetProcessStarter(nullptr);
    started_.clear();
    startResult_ = true;
  }

  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
  static inline std::vector<std::string> started_;
  static inline bool startResult_ = true;
};

// With 000100 installed, 000050 and 000100 are not newer and 000150 is empty, so 000200 is the one
// offered, and 000300 is left alone although it is newer still.
TEST_F(Update, OffersTheNextSignedReleaseAndHandsOver) {
  Publish("vn6ldd9/upz000050.uuu", "vecchia");
  Publish("vn6ldd9/upz000100.uuu", "installata");
  Publish("vn6ldd9/upz000150.uuu", "");  // empty: skipped
  Publish("vn6ldd9/upz000200.uuu", "nuova");
  Publish("vn6ldd9/upz000300.uuu", "successiva");
  Publish("vn6ldd9/z000200/updlo", "#!/bin/sh\n");
  Publish("vn6ldd9/z000200/newsup.txt", "Novita 1\r\nxxCONV7\r\nNovita 2\r\n");
  FtpTestServer server(root_.file("srv"), "utente", "segreta");
  ASSERT_TRUE(server.Started());
  Account(server.Host());
  SetProcessStarter(&Record);
  sink_.AnswerNext(true);

  EXPECT_TRUE(UPGD());
  EXPECT_EQ(ReadFileBytes(root_.file("data/tmp/upz000200.uuu")), "nuova");
  EXPECT_EQ(ReadFileBytes(root_.file("prog/updlo")), "#!/bin/sh\n");
  // The update program must end up under its final name, with no "_updlo" left beside it.
  EXPECT_FALSE(fs::exists(root_.file("prog/_updlo")));
  const auto questions = sink_.Texts(Event::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Sono disponibili aggiornamenti al programma zubo+ :\rNovita 1\rNovita 2\r\r\rPremere 'SI' "
                          "per avviare l'aggiornamento.");
  // The "xxCONV7" line of the notes is absent from the question above and is kept in the ini
  // instead.
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Srv", "Ut", ""}})[0], "xxCONV7");
  EXPECT_EQ(shell::RWVALINI(false, true, {{"Srv", "Up", ""}})[0], "0");
  ASSERT_EQ(started_.size(), 3u);
  EXPECT_EQ(started_[0], root_.file("prog/updlo"));
  const std::string d = root_.file("data/"), p = root_.file("prog/");
  // The first argument is a single string of fields parted by asterisks, beginning with the data,
  // program and temporary folders. The order matters to whoever reads it, and 000100 is the
  // installed release, not the one offered.
  EXPECT_EQ(started_[1], d + "*" + p + "*" + d + "tmp/*0*000100*zubo*PC01*ROSSI_mario");
  // Whichever copy runs, it installs where zubo+ runs.
  EXPECT_EQ(started_[2], std::string(kInstallFolderOption) + root_.file("inst/"));
}

// A good name is "upz", six digits and ".uuu", in either case. The bad ones break that in one way
// each or more: five or seven digits, a blank or letter among or after them, folder parts, a
// trailing carriage return, or nothing at all.
TEST(UpdateNames, OnlyAReleaseListsOwnNameFromTheListingReachesTheDisk) {
  for (const char* good : {"upz000200.uuu", "UPZ000200.UUU"}) EXPECT_TRUE(IsReleaseListName(good)) << good;
  for (const char* bad : {"upz000200/../../../etc/x.uuu", "upz000200..uuu", "../upz000200.uuu", "upz000200.uuu/..",
                          "upz00020.uuu", "upz0002000.uuu", "upz000200x.uuu", "upz000200.uuu\r", "upz 00200.uuu",
                          "upz000200\\..\\x.uuu", ""}) {
    EXPECT_FALSE(IsReleaseListName(bad)) << bad;
  }
}

TEST_F(Update, RefusesWhatIsNotSignedAndStaysWhenTheStartFails) {
  Publish("vn6ldd9/upz000200.uuu", "nuova");
  // The false signature has the right length, 64 bytes, so the refusal has to come from verifying
  // it and not from its size.
  WriteFileBytes(Srv("vn6ldd9/upz000200.uuu.sig"), std::string(64, 'x'));
  FtpTestServer server(root_.file("srv"), "utente", "segreta");
  ASSERT_TRUE(server.Started());
  Account(server.Host());
  SetProcessStarter(&Record);
  EXPECT_FALSE(UPGD());
  EXPECT_TRUE(started_.empty());
  // The refused list must not stay in the temporary folder.
  EXPECT_FALSE(fs::exists(root_.file("data/tmp/upz000200.uuu")));
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information)[0].find("upz000200.uuu  [firma non verificata"), std::string::npos);

  // A signed list but a tampered update program: the list is offered, the
  // program is not replaced; a start that fails keeps the program running.
  sink_.Clear();
  Publish("vn6ldd9/upz000200.uuu", "nuova");
  Publish("vn6ldd9/z000200/updlo", "buono");
  // The signature still belongs to "buono", so these bytes no longer match it and the copy in the
  // program folder must stay "vecchio".
  WriteFileBytes(Srv("vn6ldd9/z000200/updlo"), "alterato");
  WriteFileBytes(root_.file("prog/updlo"), "vecchio");
  startResult_ = false;
  sink_.AnswerNext(true);
  EXPECT_FALSE(UPGD());
  EXPECT_EQ(ReadFileBytes(root_.file("prog/updlo")), "vecchio");
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  // The successful hand-over above leaves "0" under this key, so any other value shows that a
  // failed start was not recorded as one.
  EXPECT_NE(shell::RWVALINI(false, true, {{"Srv", "Up", ""}})[0], "0");

  // Updates off: no connection, but the temporary folder exists.
  fs::remove_all(root_.file("data/tmp"));
  shell::RWVALINI(true, false, {{"Srv", "Ftp", "0"}});
  EXPECT_FALSE(UPGD());
  EXPECT_TRUE(fs::is_directory(root_.file("data/tmp")));
}

// Covers both forms of UPLWUX and then TESTERROR. Called with empty names it sends the program's
// log to one server folder without a message, and called with a folder and a file it sends that
// file to another and reports.
TEST_F(Online, UploadsSendLogsOnlyUnderSafeNames) {
  fs::create_directories(Srv("sq9uzf"));
  fs::create_directories(Srv("rttuno95"));
  FtpTestServer server(root_.file("srv"), "utente", "segreta");
  ASSERT_TRUE(server.Started());
  Account(server.Host());
  WriteFileBytes(root_.file("prog/zadirov.log"), "errore");
  WriteFileBytes(root_.file("prog/zubo.ini"), "[Doc]\r\nPecP=sb1:00\r\n");
  // The company name holds slashes and dots, which would lead out of the server folder if used as
  // they are. The name expected below has underscores there, and the operator in capitals.
  shell::Glob().companyName = "ROSSI/../X";
  EXPECT_TRUE(UPLWUX("", "", true));
  EXPECT_EQ(ReadFileBytes(Srv("sq9uzf/ROSSI___X_PC01_MARIO_zadirov.log")), "errore");
  std::vector<std::string> sent;
  for (const auto& e : fs::directory_iterator(Srv("sq9uzf"))) sent.push_back(e.path().filename().string());
  // zubo.ini lies beside the log and holds a password entry, so the count of one shows that it was
  // not sent.
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sink_.Entries().empty());

  WriteFileBytes(root_.file("prog/scambio.txt"), "dati");
  shell::Glob().dealerName = "Rivenditore";
  EXPECT_TRUE(UPLWUX(root_.file("prog/"), "scambio.txt", true));
  EXPECT_EQ(ReadFileBytes(Srv("rttuno95/scambio.txt")), "dati");
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].title, "Scambio dati Rivenditore");
  EXPECT_EQ(sink_.Entries()[0].text, "Dati inviati correttamente al sistema di scambio");

  // The start-up offer: sent, then deleted; declined, kept.
  sink_.Clear();
  fs::create_directories(root_.file("data/tmp"));
  WriteFileBytes(root_.file("data/tmp/sessione.log"), "x");
  // Queued answers are used in order: the first call is declined and must keep the log, the second
  // is accepted and must delete it.
  sink_.AnswerNext(false);
  TESTERROR();
  EXPECT_TRUE(ErrorLogsPresent());
  sink_.AnswerNext(true);
  TESTERROR();
  EXPECT_FALSE(ErrorLogsPresent());
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
  sink_.Clear();
  TESTERROR();  // nothing left: no question
  EXPECT_TRUE(sink_.Entries().empty());
}

}  // namespace
}  // namespace online
