// The login: every operator, the administrator included, gives a name and
// a password checked against the hash stored in OPER. The administrator's
// name is term 13 of the term dictionary ("sovrintendente"); the name alone
// grants nothing. A data folder whose OPER holds no administrator password
// that can be checked (a new one, or one taken over from an older program
// whose passwords were enciphered) first has the administrator set one.
//
// Three failed attempts end the program. Each failure is written to the
// events log (type "e") with the name given, never the password.
#pragma once

#include <string>
#include <string_view>

namespace shell {

class Login {
 public:
  static constexpr int kMaxAttempts = 3;
  enum class Result { kOk, kRefused, kEnd };

  explicit Login(std::string dataFolder);

  // Term 13 in the run's language.
  static std::string AdministratorName();
  // Whether `name` (trimmed) is the administrator's, without regard to case.
  static bool IsAdministrator(std::string_view name);

  // The name of the only operator of OPER (the administrator alone on a new
  // data folder), which the login window offers; "" when there are several
  // or none.
  std::string OnlyOperator() const;

  // Makes OPER when missing; false after an error box when it cannot be
  // opened (the program cannot let anyone in).
  bool Prepare();

  // True when OPER has no administrator row whose password can be checked.
  bool NeedsAdministratorPassword();

  // Stores the administrator's password, rights "Z". Both texts must be the
  // same and not empty; otherwise an error box and false.
  bool SetAdministratorPassword(std::string_view password, std::string_view confirmation);

  // OKPSW: checks the name (trimmed, without regard to case) and the password. kOk: the operator's
  // name and rights letter are the run's (Glob()). kRefused: an error box,
  // the failure logged. kEnd: the third failure (or OPER unusable); the
  // program ends.
  Result OKPSW(std::string_view name, std::string_view password);

  int Failures() const { return failures_; }

 private:
  std::string dataFolder_;
  int failures_ = 0;
};

}  // namespace shell
