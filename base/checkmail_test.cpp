/*
 * Runs a table of accepted and a table of refused texts through PlausibleMail, each failure
 * printing its text.
 */
#include "base/checkmail.h"

#include <gtest/gtest.h>

namespace {

TEST(PlausibleMail, AcceptsAddressesAndRefusesWhatIsNotOne) {
  for (const char* good : {"info@rossi.it", " mario.rossi+fatture@pec.azienda.it ", "a@b.co"}) {
    EXPECT_TRUE(shell::PlausibleMail(good)) << good;
  }
  // The tab case sits inside the domain, where trimming cannot remove it.
  for (const char* bad : {"", "non-una-mail", "@rossi.it", "info@", "info@rossi", "info@@rossi.it",
                          "info@rossi.it@x.it", "mario rossi@rossi.it", "info@.it", "info@rossi.", "info@rossi..it",
                          "info@ro\tssi.it"}) {
    EXPECT_FALSE(shell::PlausibleMail(bad)) << bad;
  }
}

}  // namespace
