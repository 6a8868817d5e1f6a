// PACOD: the public-administration references of a document (order number,
// contract or agreement with its code, CUP, CIG) kept in COPA, and the
// office code of its header. A document without references of its own is
// offered those of its group (the identifying protocol); a group that has
// no protocol offers nothing.
//
// Save refuses a contract or agreement code without its kind (the dialog
// stays open, nothing is lost); a record held by another workstation is not
// written and the user is told.
#pragma once

#include <QDialog>
#include <string>

#include "records/copa.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace documents {

struct PacodArgs {
  std::string numprot;     // the document's protocol
  std::string identiprot;  // its group's identifying protocol
  std::string kindLetter;  // third letter of its causale
  std::string officeCode;  // CODPA of the header
  std::string number;      // the document number as shown
  bool changeable = true;
};

// What the dialog starts with.
struct PacodProposal {
  PaReferences refs;
  bool isNew = true;
  bool orderNumberFixed = false;  // taken from the group: not typed over
};
PacodProposal ProposeReferences(const PacodArgs& args);

enum class PacodSave { kSaved, kNothing, kNeedKind, kLocked, kFailed };
// Stores `refs` for the document (kNothing: new and empty, nothing stored).
PacodSave SaveReferences(const std::string& numprot, const PaReferences& refs);

class PACOD : public QDialog {
  Q_OBJECT

 public:
  explicit PACOD(const PacodArgs& args, QWidget* parent = nullptr);

  bool LOK() const { return lok_; }
  const std::string& CCODUF() const { return ccoduf_; }

  QLineEdit* CCUFF() const { return office_; }
  QLineEdit* CNORD() const { return order_; }
  QComboBox* CBOCV() const { return kind_; }
  QLineEdit* CCOCOCONV() const { return code_; }
  QLineEdit* CCUP() const { return cup_; }
  QLineEdit* CCIG() const { return cig_; }
  QPushButton* SalvaButton() const { return save_; }

  void accept() override;

 private:
  PacodArgs args_;
  QLineEdit* office_;
  QLineEdit* order_;
  QComboBox* kind_;
  QLineEdit* code_;
  QLineEdit* cup_;
  QLineEdit* cig_;
  QPushButton* save_ = nullptr;
  bool lok_ = false;
  std::string ccoduf_;
};

}  // namespace documents
