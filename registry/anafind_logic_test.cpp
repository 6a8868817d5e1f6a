#include "registry/anafind_logic.h"

#include <gtest/gtest.h>

#include "registry/registry_test_support.h"

namespace anafind_logic_test {

using registry::FindInRegistry;
using registry::FindRow;

class AnafindTest : public registry::testsupport::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    AddSubject("VERDI LUIGI", {{"RAGSOC", std::string("Verdi Luigi snc")},
                               {"INDIRIZZO", std::string("Via Roma 1")},
                               {"CAP", std::string("47121")},
                               {"CITTA", std::string("Forlì")},
                               {"PROV", std::string("fc")},
                               {"TEL", std::string("0543 11")}});
    AddSubject("BIANCHI E VERDI", {{"CITTA", std::string("CESENA")}, {"PROV", std::string("FC")}});
    AddSubject("ALFA", {{"CITTA", std::string("Bologna")}});
    AddContact("ALFA", 1, {{"DESCRIZ", std::string("Magazzino")},
                           {"INDIRIZZO", std::string("via forlì 9")},
                           {"CAP", std::string("47122")},
                           {"CITTA", std::string("forlì")},
                           {"PROV", std::string("fc")},
                           {"TEL", std::string("0543 22")}});
  }
};

struct Case {
  int choice;
  const char* text;
  std::vector<FindRow> rows;
};

// A table of searches: where the text stands in the field, which fields are
// compared in capitals, which choices read the contacts, and what each row
// shows.
TEST_F(AnafindTest, Searches) {
  const std::vector<Case> cases = {
      // A surname anywhere in the name; names are compared as stored.
      {1, " VERDI ", {{"BIANCHI E VERDI", "", "CESENA"}, {"VERDI LUIGI", "Verdi Luigi snc", "Forlì"}}},
      // Company names in capitals; never the contacts.
      {2, "LUIGI SNC", {{"VERDI LUIGI", "Verdi Luigi snc", "Forlì"}}},
      // Cities in capitals, the subject's destination beside it under the owner's name.
      {5, "FORLÌ", {{"ALFA", "via forlì 9", "47122", "forlì"}, {"VERDI LUIGI", "Via Roma 1", "47121", "Forlì"}}},
      // The province as stored: a registry "fc" never matches, a contact's does.
      {6, "FC", {{"ALFA", "47122", "forlì", "fc"}, {"BIANCHI E VERDI", "", "CESENA", "FC"}}},
      // The phone: the address of a subject, the description of a contact.
      {7, "0543", {{"ALFA", "Magazzino", "forlì", "0543 22"}, {"VERDI LUIGI", "Via Roma 1", "Forlì", "0543 11"}}},
      {3, "VIA", {{"ALFA", "via forlì 9", "forlì"}, {"VERDI LUIGI", "Via Roma 1", "Forlì"}}},
      {4, "4712", {{"ALFA", "via forlì 9", "47122", "forlì"}, {"VERDI LUIGI", "Via Roma 1", "47121", "Forlì"}}},
      {1, "NESSUNO", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInRegistry(c.choice, c.text), c.rows) << c.choice << " " << c.text;
  }
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(AnafindTest, ColumnsFollowTheChoice) {
  EXPECT_EQ(registry::FindCaptions().size(), 7u);
  for (int choice = 1; choice <= 7; ++choice) {
    const size_t expected = choice <= 3 ? 3 : 4;
    EXPECT_EQ(registry::FindColumns(choice).size(), expected) << choice;
  }
  EXPECT_EQ(registry::FindColumns(7)[1].heading, "              Descrizione");
}

}  // namespace anafind_logic_test
