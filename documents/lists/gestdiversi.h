// GESTDIVERSI and GESTDIVERSIDDT: the actions of an other movement. Without
// a transport document of its own: close it into a new document of a kind
// its causale allows, print item or barcode labels, or send it to the
// data-exchange system (label kind 9). With a transport document (class
// "S" or letter 3 "I"): print or preview its document, or close it, keeping
// its transport data, stored at every confirmation.
//
// Contract (beside ActionDialog's):
// - Only a movement waiting to be closed ("R") can be closed: NGESTIONE 4
//   with the closing document's description (CDCAUSALE) and causale
//   (CCAUSALE); otherwise NGESTIONE 1.
// - GESTDIVERSI stays open when nothing is chosen.
// - GESTDIVERSIDDT writes a transport record only when there is something
//   to store (transport information, a destination, an address).
#ifndef ZUBO_DOCUMENTS_LISTS_GESTDIVERSI_H_
#define ZUBO_DOCUMENTS_LISTS_GESTDIVERSI_H_

#include <string>
#include <vector>

#include "documents/lists/action_dialog.h"
#include "documents/lists/transport_box.h"
#include "tables/core/picklists.h"

namespace documents::lists {

class GESTDIVERSI : public ActionDialog {
  Q_OBJECT

 public:
  GESTDIVERSI(QWidget* owner, const ActionParams& params, const std::string& dcausal);
  QComboBox* Closing() const { return closing_; }

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  std::vector<tables::PickPair> closings_;
  QComboBox* closing_;
};

class GESTDIVERSIDDT : public ActionDialog {
  Q_OBJECT

 public:
  GESTDIVERSIDDT(QWidget* owner, const ActionParams& params, const std::string& dcausal, const std::string& nome,
                 const std::string& numprot);
  QComboBox* Closing() const { return closing_; }
  TransportBox* Transport() const { return transport_; }
  bool LTRASPOK() const;

 protected:
  void Clicked(const std::string&) override {}
  bool Confirm(bool preview) override;

 private:
  std::vector<tables::PickPair> closings_;
  QComboBox* closing_;
  TransportBox* transport_;
  bool closingChosen_ = false;
};

// The causale of the first closing document described as `description`.
std::string ClosingCausale(const std::vector<tables::PickPair>& closings, const std::string& description);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_GESTDIVERSI_H_
