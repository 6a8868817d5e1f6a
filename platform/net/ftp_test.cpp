#include "platform/net/ftp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/net/ftp_test_server.h"
#include "platform/testing/tempdir.h"

namespace net {
namespace {

using testing_support::FtpTestServer;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(Ftp, MatchesMask) {
  EXPECT_TRUE(MatchesMask("upz*.uuu", "upz000123.uuu"));
  EXPECT_FALSE(MatchesMask("upz*.uuu", "upz000123.uuu.sig"));
  EXPECT_TRUE(MatchesMask("a?c", "abc"));
  EXPECT_FALSE(MatchesMask("a?c", "ac"));
  EXPECT_TRUE(MatchesMask("*", ""));
}

TEST(Ftp, TransfersAgainstALoopbackServer) {
  TempDir root, local;
  std::filesystem::create_directories(root.file("rel/sub"));
  WriteFileBytes(root.file("rel/upz000001.uuu"), "lista 1");
  WriteFileBytes(root.file("rel/upz000002.uuu"), "");
  WriteFileBytes(root.file("rel/altro.txt"), "x");
  FtpTestServer server(root.path(), "utente", "segreta");
  ASSERT_TRUE(server.Started());

  FtpConnection wrong;
  wrong.SetTimeout(5);
  EXPECT_FALSE(wrong.Connect(server.Host(), "utente", "sbagliata", false));
  EXPECT_NE(wrong.Error(), 0);
  EXPECT_EQ(wrong.ErrorMsg().find("sbagliata"), std::string::npos);

  FtpConnection ftp;
  ASSERT_TRUE(ftp.Connect(server.Host(), "utente", "segreta", false)) << ftp.ErrorMsg();
  EXPECT_FALSE(ftp.SetCurDir("/manca"));
  EXPECT_EQ(ftp.GetCurDir(), "/");
  ASSERT_TRUE(ftp.SetCurDir("/rel"));
  EXPECT_EQ(ftp.GetCurDir(), "/rel/");
  const std::vector<FtpEntry> lists = ftp.Directory("upz*.uuu");
  ASSERT_EQ(lists.size(), 2u);
  std::vector<std::string> names = {lists[0].name, lists[1].name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"upz000001.uuu", "upz000002.uuu"}));
  EXPECT_TRUE(ftp.Directory("sub").empty());  // a folder is no file

  ASSERT_TRUE(ftp.GetFile("upz000001.uuu", local.file("l.uuu"), true));
  EXPECT_EQ(ReadFileBytes(local.file("l.uuu")), "lista 1");
  EXPECT_FALSE(ftp.GetFile("upz000001.uuu", local.file("l.uuu"), true));
  EXPECT_FALSE(ftp.GetFile("manca.uuu", local.file("m.uuu"), false));
  EXPECT_FALSE(std::filesystem::exists(local.file("m.uuu")));
  EXPECT_FALSE(std::filesystem::exists(local.file("m.uuu.part")));

  WriteFileBytes(local.file("su.log"), "righe\r\n");
  ASSERT_TRUE(ftp.SetCurDir("sub"));
  ASSERT_TRUE(ftp.PutFile(local.file("su.log"), "ROSSI_PC01_su.log")) << ftp.ErrorMsg();
  EXPECT_EQ(ReadFileBytes(root.file("rel/sub/ROSSI_PC01_su.log")), "righe\r\n");
  EXPECT_FALSE(ftp.PutFile(local.file("manca.log"), "x.log"));
  ftp.Close();
  EXPECT_FALSE(ftp.IsConnected());
}

TEST(Ftp, RefusesAServerWithoutTlsWhenTlsIsAsked) {
  TempDir root;
  FtpTestServer server(root.path(), "utente", "segreta");
  ASSERT_TRUE(server.Started());
  FtpConnection ftp;
  EXPECT_FALSE(ftp.Connect(server.Host(), "utente", "segreta", true));
}

}  // namespace
}  // namespace net
