// PROGPA: the e-invoice transmission number of a document, shown and
// changeable before its XML is written. A document without one is offered
// the next number of counter "15" (taken at once). Conferma closes only on
// a number above 0 that no other document holds (its XML file would take
// the same name); Annulla closes without a number.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace documents {

// The number the field starts with: the document's own when not 0, else
// the next of counter "15" ("" when the counter could not be had).
std::string ProgressiveProposal(const std::string& nprogpa);

// The typed number as stored: trimmed, right-aligned in 5.
std::string ProgressiveText(const std::string& typed);

// The number of the document (NUMDOC trimmed) that already holds
// `progressive`, other than the document `numprot`; nullopt when none.
std::optional<std::string> ProgressiveOwner(const std::string& progressive, const std::string& numprot);

class PROGPA : public QDialog {
  Q_OBJECT

 public:
  PROGPA(const std::string& nprogpa, const std::string& numdoc, const std::string& nome, const std::string& numprot,
         QWidget* parent = nullptr);

  bool LOK() const { return lok_; }
  const std::string& CNPROG() const { return cnprog_; }
  QLineEdit* NumberEdit() const { return number_; }
  QLabel* Message() const { return message_; }

  void accept() override;
  void reject() override;

 private:
  QLabel* message_;
  QLineEdit* number_;
  std::string numprot_;
  bool lok_ = false;
  std::string cnprog_;
};

// The dialog shown modally: the confirmed number, or nullopt.
std::optional<std::string> RunProgpa(const std::string& nprogpa, const std::string& numdoc, const std::string& nome,
                                     const std::string& numprot);

}  // namespace documents
