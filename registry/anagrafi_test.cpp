// The registry and contacts tables: kind views, the turnover orders, the
// exact seek by name, a subject's contacts in position order.
#include "registry/anagrafi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/text.h"
#include "registry/anacon.h"
#include "registry/registry_test_support.h"

namespace registry {
namespace {

using testsupport::RegistryTest;

// Walks a view from its first row to the end, so it counts on SelectKind leaving the table there.
// The handle is at end of file afterwards, and each call selects its view afresh, which lets one
// handle serve several calls.
std::vector<std::string> Names(ANAGRAFI& t, const char* tag) {
  std::vector<std::string> out;
  EXPECT_TRUE(t.SelectKind(tag));
  for (; !t.Eof(); t.Skip(1)) out.push_back(rt::RTrim(t.NOME()));
  return out;
}

// ZETA carries two marks and so must appear in two views, while NESSUNO carries none and shows up
// just under the empty tag. The tags are passed in mixed case on purpose: "Clienti" and
// "fornitori" must work like "VETT".
TEST_F(RegistryTest, KindViewsListFlaggedSubjectsByName) {
  AddSubject("ZETA", {{"T1", "X"}, {"T2", "X"}});
  AddSubject("ALFA", {{"T1", "X"}});
  AddSubject("NESSUNO");
  AddSubject("VETTORE", {{"T6", "X"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.IsOpen());
  EXPECT_EQ(rt::RTrim(t.NOME()), "ALFA");  // opens on NOME at the first name
  EXPECT_EQ(Names(t, "Clienti"), (std::vector<std::string>{"ALFA", "ZETA"}));
  EXPECT_EQ(Names(t, "fornitori"), (std::vector<std::string>{"ZETA"}));
  EXPECT_EQ(Names(t, "VETT"), (std::vector<std::string>{"VETTORE"}));
  EXPECT_EQ(Names(t, ""), (std::vector<std::string>{"ALFA", "NESSUNO", "VETTORE", "ZETA"}));
}

// D has the highest TFATCLI, 999, but no T1, so TOTC must leave it out. The amounts also tell
// numeric from text order: descending text would put 42 before 300.5.
TEST_F(RegistryTest, TurnoverOrdersListTheLargestFirst) {
  AddSubject("A", {{"T1", "X"}, {"TFATCLI", 10.0}, {"T2", "X"}, {"TFATFOR", 5.0}});
  AddSubject("B", {{"T1", "X"}, {"TFATCLI", 300.5}});
  AddSubject("C", {{"T1", "X"}, {"TFATCLI", 42.0}});
  AddSubject("D", {{"TFATCLI", 999.0}, {"T2", "X"}, {"TFATFOR", 7.0}});
  ANAGRAFI t;
  EXPECT_EQ(Names(t, "TOTC"), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(Names(t, "TOTF"), (std::vector<std::string>{"D", "A"}));
}

TEST_F(RegistryTest, FindNomeIsExactAndEndOfFileReadsBlank) {
  AddSubject("ROSSI MARIO", {{"SCONTO", 5.0}, {"FCOMP", true}});
  ANAGRAFI t;
  EXPECT_FALSE(t.FindNome("ROSSI"));
  EXPECT_TRUE(t.Eof());
  // Past the end a text field still reads at full width, here 30 blanks, not as an empty string.
  EXPECT_EQ(t.NOME(), std::string(30, ' '));
  EXPECT_EQ(t.SCONTO(), 0);
  EXPECT_FALSE(t.FCOMP());
  EXPECT_TRUE(t.PRIFAT().IsEmpty());
  EXPECT_TRUE(t.FindNome("ROSSI MARIO"));
  // The name is found both as typed and in the key form that NomeKey gives.
  EXPECT_TRUE(t.FindNome(NomeKey("ROSSI MARIO")));
  EXPECT_EQ(t.SCONTO(), 5);
  EXPECT_TRUE(t.FCOMP());
}

TEST_F(RegistryTest, DateAndMemoFieldsRoundTrip) {
  AddSubject("A");
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("A"));
  ASSERT_TRUE(t.RLock());
  ASSERT_TRUE(t.PRIFAT(rt::Date::FromYmd(2024, 3, 5)));
  ASSERT_TRUE(t.BNOTES("riga uno\r\nriga due"));
  ASSERT_TRUE(t.Commit());
  t.Unlock();
  // A second handle reads the record back, so the check doesn't rest on what the first one still
  // holds.
  ANAGRAFI again;
  ASSERT_TRUE(again.FindNome("A"));
  EXPECT_EQ(again.PRIFAT(), rt::Date::FromYmd(2024, 3, 5));
  EXPECT_EQ(again.BNOTES(), "riga uno\r\nriga due");
}

TEST_F(RegistryTest, ContactsOfAShorterNameExcludeTheLongerOnes) {
  AddContact("ROSSI", 2, {{"DESCRIZ", "SECONDO"}});
  AddContact("ROSSI MARIO", 1, {{"DESCRIZ", "ALTRO"}});
  AddContact("ROSSI", 1, {{"DESCRIZ", "PRIMO"}});
  for (int p = 3; p <= 10; ++p) AddContact("ROSSI", p);
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  std::vector<std::string> positions;
  for (; !t.Eof(); t.Skip(1)) positions.push_back(t.P());
  // The expected texts are two wide and right-aligned, which puts " 9" before "10"; unpadded text
  // would sort "10" right after "1".
  EXPECT_EQ(positions, (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10"}));
  // The loop left the handle at end of file, so the scope is set again to return to the first
  // contact.
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_EQ(rt::RTrim(t.DESCRIZ()), "PRIMO");
}

TEST_F(RegistryTest, OnlyAnAddressMakesADestination) {
  // An address of blanks counts as none, and the TIPO "Logistica" does not make up for it.
  AddContact("A", 1, {{"INDIRIZZO", "   "}, {"TIPO", "Logistica"}});
  AddContact("A", 2, {{"INDIRIZZO", "VIA ROMA 1"}, {"TIPO", "Persona"}});
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("A"));
  EXPECT_FALSE(t.IsDestination());
  t.Skip(1);
  EXPECT_TRUE(t.IsDestination());
}

}  // namespace
}  // namespace registry
