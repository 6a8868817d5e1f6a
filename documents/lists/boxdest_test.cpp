/*
 * Checks BOXDEST and FindDestination against real contact rows: which rows are offered, in what
 * order, and which of two equal names a lookup returns.
 */
#include "documents/lists/boxdest.h"

#include "documents/lists/lists_test_support.h"
#include "registry/anacon.h"

namespace documents::lists {
namespace {

class BoxDestTest : public testsupport::ListsTest {
 protected:
  void SetUp() override { MakeYear({"ANACON"}); }
  static void AddContact(const std::string& nome, const std::string& p, const std::string& descr,
                         const std::string& street, const std::string& town = "") {
    registry::ANACON c;
    ASSERT_TRUE(c.Append());
    c.NOME(nome);
    c.P(p);
    c.DESCRIZ(descr);
    c.INDIRIZZO(street);
    c.CITTA(town);
    ASSERT_TRUE(c.Commit());
    c.Unlock();
  }
  static std::vector<std::string> Names(const std::vector<Destination>& list) {
    std::vector<std::string> out;
    for (const Destination& d : list) out.push_back(rt::AllTrim(d.name));
    return out;
  }
};

TEST_F(BoxDestTest, IdemThenTheSubjectsAddressesInTheirOrder) {
  // With no contacts stored yet, the list is IDEM alone.
  EXPECT_EQ(Names(BOXDEST("ROSSI")), std::vector<std::string>{"IDEM"});
  AddContact("ROSSI", " 2", "MAGAZZINO", "VIA ROMA 1", "MILANO");
  // The blank street is what drops this row; its name must not appear in the lists below.
  AddContact("ROSSI", " 1", "TELEFONO", "   ");
  AddContact("ROSSI", " 3", "MAGAZZINO", "VIA PO 2", "TORINO");
  AddContact("ROSSI SPA", " 1", "SEDE", "VIA VERDI 3");
  // The padded name must select the same rows as the bare one, compared two lines down.
  const std::vector<Destination> list = BOXDEST(rt::PadR("ROSSI", 30));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"IDEM", "MAGAZZINO", "MAGAZZINO"}));
  EXPECT_EQ(Names(BOXDEST("ROSSI")), Names(list));
  const Destination* found = FindDestination(list, "MAGAZZINO ");
  ASSERT_NE(found, nullptr);
  // Both warehouses share a name, so only the town shows that the first added row came first.
  EXPECT_EQ(rt::AllTrim(found->citta), "MILANO");
  EXPECT_EQ(FindDestination(list, "SEDE"), nullptr);
}

}  // namespace
}  // namespace documents::lists
