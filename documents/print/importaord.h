// IMPORTAORD: the earlier document whose lines the document form brings in:
// for an invoice the party's other warehouse movements, on the purchase side
// the confirmed customer orders, on the sales side the customer orders and
// quotes (the document being entered left out). A document is taken only
// when it may be imported and its record lock is had.
//
// The lock proves nobody edits the chosen document while the form copies
// its lines and closes it: the dialog keeps it until it is destroyed, so the
// form keeps the dialog object until it has done so.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;

namespace gui {
class DataBrowser;
}

namespace documents {

class MOVIDOC;

enum class ImportRefusal { kNone, kClosed, kNotImportable };
// Whether a document of state `stato` may be imported into a document of
// `side` and `kind`.
ImportRefusal CanImport(const std::string& stato, const std::string& side, const std::string& kind);

class IMPORTAORD : public QDialog {
  Q_OBJECT

 public:
  // `current` is the protocol of the document being entered.
  IMPORTAORD(const std::string& side, const std::string& kind, const std::string& party, const std::string& current,
             QWidget* parent = nullptr);
  ~IMPORTAORD() override;

  bool Chosen() const { return chosen_; }
  const std::string& ChosenProtocol() const { return protocol_; }
  bool Option() const { return option_; }

  MOVIDOC& Table() { return *docs_; }
  gui::DataBrowser* Browser() const { return browser_; }
  QCheckBox* CBCOMP() const { return option_box_; }

  void accept() override;
  void reject() override;

 private:
  std::string side_, kind_;
  std::unique_ptr<MOVIDOC> docs_;
  gui::DataBrowser* browser_;
  QCheckBox* option_box_;
  bool chosen_ = false;
  bool option_ = false;
  std::string protocol_;
};

}  // namespace documents
