#include "data/item_code_fields.h"

#include <array>

namespace data {

std::span<const CodeField> ItemCodeFieldList() {
  static constexpr CodeField kFields[] = {
      {"ITEMS", "CODICE", CodeUse::kItemCode},
      {"QTASEDE", "CODICE", CodeUse::kItemCode},
      {"QSEDEAP", "CODICE", CodeUse::kItemCode},
      {"GIACM", "CODICE", CodeUse::kItemCode},
      {"GIORMAG", "CODICE", CodeUse::kItemCode},
      {"VCORRISP", "CODICE", CodeUse::kItemCode},
      {"CRECORR", "CODICE", CodeUse::kItemCode},
      {"TOACT", "CODICE", CodeUse::kItemCode},
      // The charges item of a payment term and of a subject.
      {"PAGAMEN", "CODSPE", CodeUse::kItemCode},
      {"ANAGRAFI", "CODSPE", CodeUse::kItemCode},
      {"TSCONTI", "ART", CodeUse::kItemCode},
      // Attachments: kind "I" belongs to an item; other kinds to subjects,
      // documents and job orders.
      {"DOC", "RIF", CodeUse::kOfItemKind},
      {"DIST", "CODICE", CodeUse::kItemCode},
      {"DIST", "COMPON", CodeUse::kItemCode},
      {"DIST_V", "CODICE", CodeUse::kItemCode},
      {"DIST_V", "COMPON", CodeUse::kItemCode},
      {"COMMVO", "CODICE", CodeUse::kItemCode},
      // The parts and the tree of a job order are keyed by the job order's
      // number, not by an item; their components are items.
      {"COMMPA", "CODICE", CodeUse::kNotItemCode},
      {"COMMPA", "COMPON", CodeUse::kItemCode},
      {"COMMPA_V", "CODICE", CodeUse::kNotItemCode},
      {"COMMPA_V", "COMPON", CodeUse::kBelowRows},
      {"STDETT", "COMPON", CodeUse::kItemCode},
      // An account of the chart of accounts.
      {"PDC", "CODICE", CodeUse::kNotItemCode},
      // The customer's reference texts of a document and of a job order.
      {"MOVIDOC", "RIF", CodeUse::kNotItemCode},
      {"COMMESSE", "RIF", CodeUse::kNotItemCode},
  };
  return kFields;
}

bool NamedLikeACode(std::string_view field) {
  static constexpr std::array<std::string_view, 5> kNames = {"CODICE", "COMPON", "ART", "CODSPE", "RIF"};
  for (std::string_view name : kNames) {
    if (field == name) return true;
  }
  return false;
}

}  // namespace data
