/*
 * Seals texts and opens them again in temporary folders, then checks that a wrong key, altered
 * text, a foreign form or a missing folder gives nullopt.
 */
#include "base/secret.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/tempdir.h"

namespace secret_test {

using testing_support::TempDir;

TEST(SecretTest, RoundTripAndKeyFile) {
  TempDir tmp;
  // Others may read this folder, so the mode check below shows that the key file does not inherit
  // that right.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0775), 0);
  for (const char* plain : {"", "x", "pass word è €", "a\r\nb"}) {
    const auto sealed = shell::SealSecret(tmp.path(), plain);
    ASSERT_TRUE(sealed) << plain;
    // An empty text would be found in any string, so a byte that cannot occur in the stored form
    // is sought instead.
    EXPECT_EQ(std::string(*sealed).find(plain[0] ? plain : "\x01"), std::string::npos);
    EXPECT_EQ(shell::OpenSecret(tmp.path(), *sealed), plain);
  }
  struct stat st;
  ASSERT_EQ(::stat(shell::SecretKeyFile(tmp.path()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0007, 0u);  // never readable by others
  EXPECT_EQ(st.st_size, 32);
}

TEST(SecretTest, ForeignOrDamagedValuesDoNotOpen) {
  TempDir a;
  TempDir b;
  const auto sealed = shell::SealSecret(a.path(), "secret");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(shell::OpenSecret(b.path(), *sealed), std::nullopt);  // another folder's key
  std::string damaged = *sealed;
  // Changes the last hexadecimal digit, which keeps the form valid but breaks the authentication.
  damaged.back() = damaged.back() == '0' ? '1' : '0';
  EXPECT_EQ(shell::OpenSecret(a.path(), damaged), std::nullopt);
  EXPECT_EQ(shell::OpenSecret(a.path(), "115101099"), std::nullopt);  // an old stored form
  EXPECT_EQ(shell::OpenSecret(a.path(), "sb1:zz"), std::nullopt);
  EXPECT_EQ(shell::SealSecret(a.path() + "missing/", "x"), std::nullopt);
}

}  // namespace secret_test
