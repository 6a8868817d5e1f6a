/*
 * Searches the subjects, and for some choices their contacts, for a text inside one field, and
 * gives the result list its captions and columns. The choice number picks an entry of one fixed
 * table, which says what field to compare and what fields to show. FindInRegistry scans the tables
 * record by record, read-only, turns each match into a row and sorts the rows together. The
 * columns of a choice must stay in step with the fields its entry shows, because rows carry no
 * field names.
 */
#include "registry/anafind_logic.h"

#include <algorithm>

#include "platform/rt/text.h"
#include "registry/anacon.h"
#include "registry/anagrafi.h"

namespace registry {
namespace {

// One search choice: for each table, the field compared and the fields shown, in column order.
// Every filled value list begins with NOME, which the final sort relies on.
struct ChoiceFields {
  const char* registryField;
  bool registryInCapitals;
  std::vector<const char*> registryValues;
  const char* contactField;  // null: contacts are not searched
  std::vector<const char*> contactValues;
};

const ChoiceFields& FieldsOf(int choice) {
  static const std::vector<ChoiceFields> kChoices = {
      {"NOME", false, {"NOME", "RAGSOC", "CITTA"}, nullptr, {}},
      {"RAGSOC", true, {"NOME", "RAGSOC", "CITTA"}, nullptr, {}},
      {"INDIRIZZO", true, {"NOME", "INDIRIZZO", "CITTA"}, "INDIRIZZO", {"NOME", "INDIRIZZO", "CITTA"}},
      {"CAP", false, {"NOME", "INDIRIZZO", "CAP", "CITTA"}, "CAP", {"NOME", "INDIRIZZO", "CAP", "CITTA"}},
      {"CITTA", true, {"NOME", "INDIRIZZO", "CAP", "CITTA"}, "CITTA", {"NOME", "INDIRIZZO", "CAP", "CITTA"}},
      {"PROV", false, {"NOME", "CAP", "CITTA", "PROV"}, "PROV", {"NOME", "CAP", "CITTA", "PROV"}},
      {"TEL", false, {"NOME", "INDIRIZZO", "CITTA", "TEL"}, "TEL", {"NOME", "DESCRIZ", "CITTA", "TEL"}},
  };
  // Choices count from 1, the vector from 0; numbers out of range are clamped, so 0 reads as 1 and
  // 9 as 7.
  return kChoices[static_cast<size_t>(std::clamp(choice, 1, 7) - 1)];
}

FindRow RowOf(const data::DataTable& t, const std::vector<const char*>& fields) {
  FindRow row;
  for (const char* f : fields) row.push_back(rt::RTrim(t.Text(f)));
  return row;
}

}  // namespace

const std::vector<std::string>& FindCaptions() {
  static const std::vector<std::string> kCaptions = {"Denominazione", "Ragione Sociale", "Indirizzo", "CAP",
                                                     "Città",         "Provincia",       "Telefono"};
  return kCaptions;
}

std::vector<FindColumn> FindColumns(int choice) {
  switch (choice) {
    case 3:
      return {{"     Denominazione", 20}, {"              Indirizzo", 24}, {"     Città", 16}};
    case 4:
    case 5:
      return {{"     Denominazione", 19}, {"              Indirizzo", 21}, {"CAP", 5}, {"     Città", 15}};
    case 6:
      return {{"     Denominazione", 24}, {"CAP", 5}, {"     Città", 23}, {"Provincia", 8}};
    case 7:
      return {{"     Denominazione", 17}, {"              Descrizione", 19}, {"     Città", 14}, {"Telefono", 10}};
    default:
      return {{"     Denominazione", 20}, {"              Ragione Sociale", 24}, {"     Città", 16}};
  }
}

std::vector<FindRow> FindInRegistry(int choice, std::string_view text) {
  const ChoiceFields& c = FieldsOf(choice);
  // A blank search text becomes empty here and is then found in every value, so all records match.
  const std::string wanted = rt::AllTrim(text);
  std::vector<FindRow> rows;
  {
    ANAGRAFI registry({}, true, true);
    for (registry.GoTop(); !registry.Eof(); registry.Skip(1)) {
      const std::string value = registry.Text(c.registryField);
      if ((c.registryInCapitals ? rt::Upper(value) : value).find(wanted) != std::string::npos) {
        rows.push_back(RowOf(registry, c.registryValues));
      }
    }
  }
  if (c.contactField != nullptr) {
    ANACON contacts({}, true, true);
    for (contacts.GoTop(); !contacts.Eof(); contacts.Skip(1)) {
      if (rt::Upper(contacts.Text(c.contactField)).find(wanted) != std::string::npos) {
        rows.push_back(RowOf(contacts, c.contactValues));
      }
    }
  }
  // The first cell is the subject's name; for equal names the stable sort keeps registry rows
  // ahead of contact rows.
  std::stable_sort(rows.begin(), rows.end(), [](const FindRow& a, const FindRow& b) { return a[0] < b[0]; });
  return rows;
}

}  // namespace registry
