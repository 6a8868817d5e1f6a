// The company identity: checked as typed, stored with the data folder's
// settings, loaded at the next start.
#include "shell/company.h"

#include <gtest/gtest.h>

#include "platform/ini/ini_file.h"
#include "shell/shell_test_util.h"

namespace company_test {

using Event = rt::RecordingSink::Event;
using shell::CompanyField;
using shell::Glob;

class CompanyTest : public shell::shelltest::ShellTest {};

// The rows go through SaveCompanyIdentity and not the check alone, so each one also proves that a
// refusal stores nothing.
TEST_F(CompanyTest, RefusalsNameTheField) {
  // Each row breaks one rule. 01234567890 ends in 0 where the Italian check digit is 7, 0123456789
  // is one digit short, and B12345670 ends in 0 where the Spanish control digit is 4. The row with
  // "it" expects "IT" in its message, since the prefix is put in capitals before the number is
  // checked.
  const struct {
    const char* name;
    const char* country;
    const char* number;
    CompanyField refused;
    const char* message;
  } cases[] = {
      {"  ", "IT", "01234567897", CompanyField::kName, "Indicare la ragione sociale dell'azienda !"},
      {"Rossi Srl", "I", "01234567897", CompanyField::kCountry,
       "Indicare il prefisso del paese della partita I.V.A.:\rdue lettere, per esempio IT."},
      {"Rossi Srl", "1T", "01234567897", CompanyField::kCountry,
       "Indicare il prefisso del paese della partita I.V.A.:\rdue lettere, per esempio IT."},
      {"Rossi Srl", "IT", "", CompanyField::kNumber, "Indicare la partita I.V.A. dell'azienda !"},
      {"Rossi Srl", "IT", "01234567890", CompanyField::kNumber, "La partita I.V.A. IT 01234567890 non è valida !"},
      {"Rossi Srl", "it", "0123456789", CompanyField::kNumber, "La partita I.V.A. IT 0123456789 non è valida !"},
      {"Rossi SA", "ES", "B12345670", CompanyField::kNumber, "La partita I.V.A. ES B12345670 non è valida !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.country + "|" + c.number);
    // Without this the errors of earlier rows would pile up, and the comparison with a single
    // message would fail from the second row on.
    sink_.Clear();
    EXPECT_EQ(shell::SaveCompanyIdentity(c.name, c.country, c.number), c.refused);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{c.message});
    EXPECT_TRUE(shell::CompanyIdentityMissing()) << "nothing stored";
  }
  // CompanyIdentityMissing sees only the globals, so the file is read here to show that no name
  // reached it either.
  EXPECT_EQ(ini::IniFile(data_.file("zubo.ini")).GetString("Azienda", "RagSoc"), "");
}

TEST_F(CompanyTest, StoredWithTheDataFolderAndLoadedAtTheNextStart) {
  EXPECT_TRUE(shell::CompanyIdentityMissing());
  // Blanks around the name go while those inside it stay; in the number every blank goes, and the
  // prefix is put in capitals.
  EXPECT_EQ(shell::SaveCompanyIdentity("  Rossi & Figli Srl ", "it", "012 3456 7897"), CompanyField::kNone);
  EXPECT_EQ(Glob().companyName, "Rossi & Figli Srl");
  EXPECT_EQ(Glob().companyVat, "IT01234567897");
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  // The globals are emptied so that the values expected below can come only from the file.
  Glob().companyName.clear();
  Glob().companyVat.clear();
  shell::LoadCompanyIdentity();
  EXPECT_EQ(Glob().companyName, "Rossi & Figli Srl");
  EXPECT_EQ(Glob().companyVat, "IT01234567897");
  EXPECT_FALSE(shell::CompanyIdentityMissing());
  // A country whose numbers are not checked here takes the number as typed.
  EXPECT_EQ(shell::SaveCompanyIdentity("Müller GmbH", "DE", "123456789"), CompanyField::kNone);
  EXPECT_EQ(Glob().companyVat, "DE123456789");
  // The prefix typed in front of the number as well is stored once.
  EXPECT_EQ(shell::SaveCompanyIdentity("Müller GmbH", "DE", "de 123456789"), CompanyField::kNone);
  EXPECT_EQ(Glob().companyVat, "DE123456789");
  EXPECT_EQ(shell::SaveCompanyIdentity("Rossi & Figli Srl", "IT", "IT01234567897"), CompanyField::kNone);
  EXPECT_EQ(Glob().companyVat, "IT01234567897");
}

}  // namespace company_test
