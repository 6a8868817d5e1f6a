/*
 * Lists, adds and removes discount groups, reporting problems through the shell's message boxes.
 * The list opens its own table, while saving and deleting work on the caller's open table and care
 * about where it is left positioned. Deleting also walks the customer registry, clearing the group
 * there before the group record itself is removed.
 */
#include "pricing/gruppi_logic.h"

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace pricing {

// When the table cannot be opened the result is still usable: it holds the no-group entry if
// requested and is otherwise empty.
std::vector<std::string> BOXGRUPPI(bool withNone) {
  std::vector<std::string> out;
  if (withNone) out.emplace_back(kNoGroup);
  GRUS groups({}, true, true);
  if (!groups.IsOpen()) return out;
  groups.SetOrder(std::string_view("GRUPPO"));
  for (groups.GoTop(); !groups.Eof(); groups.Skip()) out.push_back(Pad(rt::RTrim(groups.GRUPPO()), kNomeWidth));
  return out;
}

GroupSave SaveGroup(GRUS& groups, std::string_view typed) {
  const std::string name = rt::LTrim(typed);
  if (rt::RTrim(name).empty()) return GroupSave::kEmpty;
  // Cutting comes before the search, so two long names that agree in their first 15 characters
  // count as the same group. The padding makes the key full width, so a short name cannot match a
  // longer one that merely begins with it.
  const std::string key = Pad(name.substr(0, kGruppoWidth), kGruppoWidth);
  // The search changes both the order and the position of the caller's table, so the state is put
  // back on either outcome, before any message or append.
  const db::DbState state = groups.SaveState();
  groups.SetOrder(std::string_view("GRUPPO"));
  if (groups.Seek(db::Value(key)) && groups.Found()) {
    groups.RestoreState(state);
    shell::ERROR("Gruppo di Sconto già inserito");
    return GroupSave::kDuplicate;
  }
  groups.RestoreState(state);
  const data::WriteResult r = data::AppendRecord(groups, [&](db::DbServer& t) {
    return static_cast<GRUS&>(t).GRUPPO(key);
  });
  if (r != data::WriteResult::kWritten) {
    shell::ERROR("Impossibile salvare il Gruppo di Sconto.");
    return GroupSave::kFailed;
  }
  return GroupSave::kWritten;
}

// The steps run in a fixed order: confirmation, customers, group record, warning. The group name
// is copied first because it is needed for the comparisons and the message.
bool DeleteGroup(GRUS& groups) {
  if (groups.Eof()) return false;
  const std::string group = groups.GRUPPO();
  if (!shell::CONFERMA(
          "Questo Gruppo di Sconto sarà eliminato, tutti\ri clienti ad esso associati perderanno il gruppo,\r\r"
          "confermi?")) {
    return false;
  }
  std::string held;
  {
    // The block closes the registry before the group record is deleted.
    registry::ANAGRAFI customers;
    if (customers.IsOpen() && customers.SelectKind("CLIENTI")) {
      for (customers.GoTop(); !customers.Eof(); customers.Skip()) {
        if (customers.GRUPPO() != group) continue;
        if (data::UpdateRecord(customers, [](db::DbServer& t) {
              return static_cast<registry::ANAGRAFI&>(t).GRUPPO("");
            }) != data::WriteResult::kWritten) {
          // A customer that could not be updated does not stop the loop; its name is collected for
          // the warning.
          held += rt::RTrim(customers.NOME()) + "\r";
        }
      }
    }
  }
  std::string message;
  if (!held.empty()) {
    message = "I Clienti:\r" + held + "Associati al gruppo di sconto " + rt::RTrim(group) + ",\r" +
              "risultano utilizzati da una altro operatore,\rper cui non è stato possibile eliminare la\r" +
              "loro appartenenza.\rE' necessario effettuarlo manualmente.";
  }
  const bool deleted = data::DeleteRecord(groups) == data::WriteResult::kWritten;
  if (deleted) {
    // Leaves the deleted record for the one before it; when there is none, the table goes to its
    // first remaining group.
    groups.Skip(-1);
    if (groups.Bof()) groups.GoTop();
  } else {
    shell::ERROR(data::InUseMessage("Il Gruppo di Sconto è utilizzato da un altro operatore.", groups));
  }
  // Shown last and whether or not the group was deleted, since the customers have already been
  // processed by then.
  if (!message.empty()) shell::WARNING(message);
  return deleted;
}

}  // namespace pricing
