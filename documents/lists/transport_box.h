// The transport section of the action dialogs of sales documents and of
// other movements with a transport document: destination (from the
// subject's destinations or typed), whether the transport information is
// printed, carrier, date, time, parcels, appearance and weight, over the
// document's SPED record (transport.h).
#ifndef ZUBO_DOCUMENTS_LISTS_TRANSPORT_BOX_H_
#define ZUBO_DOCUMENTS_LISTS_TRANSPORT_BOX_H_

#include <QWidget>
#include <string>
#include <vector>

#include "documents/lists/boxdest.h"
#include "documents/lists/transport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace documents::lists {

class TransportBox : public QWidget {
  Q_OBJECT

 public:
  // `nome` the document's subject; `printByDefault` see LoadTransport.
  TransportBox(QWidget* parent, const std::string& numprot, const std::string& nome, bool printByDefault,
               const std::string& defaultCarrier, bool editable);

  bool LTRASPOK() const;
  // Every input off (a closed document).
  void Lock();
  // The data as the controls hold them.
  TransportData Data() const;
  // Stores the data (the dialog's confirmation); a document without a
  // record gets one only when `mayAppend`.
  bool Store();
  bool Store(bool mayAppend);

  QComboBox* CCBDESTINATARIO() const { return destination_; }
  QLineEdit* CINDIRIZZO() const { return street_; }
  QLineEdit* CCAP() const { return cap_; }
  QLineEdit* CCITTA() const { return town_; }
  QLineEdit* CPROV() const { return prov_; }
  QCheckBox* CBTRASPOK() const { return print_; }
  QComboBox* CCBNOME() const { return carrier_; }
  QLineEdit* CDATA_TRA() const { return date_; }
  QLineEdit* CORA_TRA() const { return time_; }
  QLineEdit* CN_COLLI() const { return parcels_; }
  QComboBox* CCBASPETTO() const { return appearance_; }
  QLineEdit* CPESO() const { return weight_; }

 private:
  void DestinationChosen(const QString& text);
  void PrintToggled(bool on);
  void SetTransportInputsEnabled(bool on);

  std::string numprot_;
  std::string defaultCarrier_;
  bool editable_;
  std::vector<Destination> destinations_;
  QComboBox* destination_;
  QLineEdit* street_;
  QLineEdit* cap_;
  QLineEdit* town_;
  QLineEdit* prov_;
  QCheckBox* print_;
  QComboBox* carrier_;
  QLineEdit* date_;
  QLineEdit* time_;
  QLineEdit* parcels_;
  QComboBox* appearance_;
  QLineEdit* weight_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_TRANSPORT_BOX_H_
