// CCOM: the barcode terminal dialog ("Lettura Terminale"). On "Avvia" it
// opens the port, sends the terminal its connection and reading commands,
// collects what the terminal sends back, sends the ending command and
// writes the bytes received into a ".tmp" file of the program folder, whose
// name it leaves in SOUT.
//
// Contract:
// - The serial watcher only posts to the dialog's thread; every read, every
//   message and the file happen here.
// - The file is written whole or not at all (a temporary file renamed into
//   place), and its name holds only letters, digits, "-" and "_" from the
//   operator's name and the port number, so it never leaves the folder.
// - Nothing is sent after a stop, and nothing is written when nothing came.
#ifndef ZUBO_TILL_SERIAL_CCOM_H_
#define ZUBO_TILL_SERIAL_CCOM_H_

#include <QDialog>
#include <memory>
#include <string>

#include "till/serial/serial.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace till {

struct TerminalSettings {
  std::string port;          // [Term] ComT
  bool carriageReturn = false;  // [Term] 00 begins with "S"
  std::string connect;       // [Term] 10
  std::string read;          // [Term] 50
  std::string end;           // [Term] 90
  bool closeWhenDone = true;
  // The listening waits and the pause before closing, in milliseconds.
  int waitMs = 2000;
  int closePauseMs = 1000;
};

// The ".tmp" file name of a reading: operator, port, yyyymmddhhmm.
std::string TerminalFileName(std::string_view operatorName, std::string_view port, std::string_view stamp);

class CCOM : public QDialog {
  Q_OBJECT

 public:
  explicit CCOM(TerminalSettings settings, QWidget* parent = nullptr);
  ~CCOM() override;

  const std::string& SOUT() const { return out_; }
  std::string CMSG() const;
  int State() const { return state_; }
  QPushButton* PBOK() const { return button_; }
  // The button: start, stop, close by the state.
  void ClickPBOK();

 private:
  void CALLP();
  void WAITFOR();
  void OnReceived();
  void SetMessage(const std::string& text);
  void Send(const std::string& command);

  TerminalSettings settings_;
  std::unique_ptr<SERIAL> port_;
  int state_ = 1;
  bool counting_ = false;
  bool reading_ = false;
  std::string buffer_;
  std::string out_;
  QLabel* number_ = nullptr;
  QPlainTextEdit* message_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace till

#endif  // ZUBO_TILL_SERIAL_CCOM_H_
