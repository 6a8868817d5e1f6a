/*
 * Runs one reading of a barcode terminal from a dialog, all on the dialog's own thread. CALLP
 * sends the commands and waits in WAITFOR, which keeps processing events; that is how the queued
 * OnReceived calls and a click on the button get through while CALLP is still running. They share
 * state_ (1 ready, 2 reading, 0 stopped, 3 finished) and buffer_, which OnReceived fills and CALLP
 * writes to disk once the port is closed.
 */
#include "till/serial/ccom.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/globals.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"

namespace till {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Letters, digits, "-" and "_" kept; anything else becomes "_".
std::string SafePart(std::string_view text) {
  // Each byte is judged alone: "Cassa 1" becomes "Cassa_1", and an accented letter of two UTF-8
  // bytes becomes two underscores.
  std::string out;
  for (const char c : rt::AllTrim(text)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::string TerminalFileName(std::string_view operatorName, std::string_view port, std::string_view stamp) {
  return SafePart(operatorName) + SafePart(port) + std::string(stamp) + ".tmp";
}

CCOM::CCOM(TerminalSettings settings, QWidget* parent) : QDialog(parent), settings_(std::move(settings)) {
  setWindowTitle("Lettura Terminale");
  setObjectName("CCOM");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  QFont bold("Sans", 10, QFont::Bold);
  number_ = new QLabel(Q("Collegamento alla porta COM" + settings_.port), this);
  number_->setObjectName("FTNUM");
  number_->setAlignment(Qt::AlignCenter);
  number_->setFont(bold);
  layout->addWidget(number_);
  message_ = new QPlainTextEdit(this);
  message_->setObjectName("CMSG");
  message_->setReadOnly(true);
  message_->setFont(bold);
  layout->addWidget(message_);
  button_ = new QPushButton("Avvia", this);
  button_->setObjectName("PBOK");
  button_->setDefault(true);
  layout->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, &CCOM::ClickPBOK);
}

CCOM::~CCOM() {
  if (port_) port_->CLOSE();
}

std::string CCOM::CMSG() const { return message_->toPlainText().toStdString(); }

void CCOM::SetMessage(const std::string& text) {
  message_->setPlainText(Q(text));
  // Painted at once, because the callers go on to block this thread and a normal update would wait
  // for the event loop.
  message_->repaint();
}

void CCOM::ClickPBOK() {
  switch (state_) {
    case 1:
      // Set before CALLP, which processes events while it runs: a second click must find state 2
      // and count as a stop, not start another reading.
      state_ = 2;
      button_->setText("Stop");
      CALLP();
      break;
    case 2:
      SetMessage("Operazione interrotta dall'operatore");
      // This doesn't cut the current wait short. CALLP notices when WAITFOR returns and state_ is
      // no longer 2, and then leaves success false, so no file is written.
      state_ = 0;
      break;
    case 3:
      accept();
      break;
    default:
      break;
  }
}

void CCOM::Send(const std::string& command) {
  port_->WRITET(settings_.carriageReturn ? command + "\r" : command);
}

void CCOM::CALLP() {
  SetMessage("Collegamento al terminale in corso...");
  // The watcher posts to this dialog's thread; a notification finding the
  // port gone is dropped.
  QPointer<CCOM> self(this);
  port_ = std::make_unique<SERIAL>([self](int, long) {
    if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->OnReceived(); }, Qt::QueuedConnection);
  });
  bool success = false;
  if (!port_->OPEN("COM" + settings_.port)) {
    SetMessage("ERRORE: " + port_->ERRORDESC());
  } else {
    port_->ENABLEEVENTS(kEvRxChar);
    Send(settings_.connect);
    WAITFOR();
    // Whatever the terminal answered to the connection command is dropped here, so that the file
    // holds what arrives from now on. Record counting starts at the same point.
    buffer_.clear();
    counting_ = true;
    SetMessage("Lettura dati in corso...");
    Send(settings_.read);
    WAITFOR();
    if (state_ == 2) {
      state_ = 3;
      if (!buffer_.empty()) {
        SetMessage("Lettura terminata correttamente.");
        Send(settings_.end);
        success = true;
      } else {
        SetMessage("ERRORE: Nessun dato è stato letto dal terminale.");
      }
    }
  }
  // Notifications still queued are delivered during the closing pause; with port_ reset they
  // return at once and buffer_ stays as it was.
  port_->CLOSE();
  port_.reset();
  button_->setText("Abbandona");
  // Reached after success, error and stop alike, so the button, now "Abbandona", closes the
  // dialog.
  state_ = 3;
  if (success) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M", &tm);
    out_ = shell::Glob().programFolder + TerminalFileName(shell::Glob().operatorName, settings_.port, stamp);
    // Written whole under a temporary name, then put in place.
    const std::string part = out_ + ".part";
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    file.close();
    std::error_code ec;
    // The stream is tested after close, so that a failed final flush counts too. The rename is
    // tried only if the writing succeeded, and its error code then decides the outcome.
    if (!file || (std::filesystem::rename(part, out_, ec), ec)) {
      std::filesystem::remove(part, ec);
      SetMessage("ERRORE: Impossibile creare il file di esportazione !");
    }
  }
  repaint();
  // Events are processed during the pause, so the last message stays readable and the button keeps
  // working.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.closePauseMs);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    Pause(10);
  }
  if (settings_.closeWhenDone) accept();
}

void CCOM::WAITFOR() {
  // Waits the full time even if the terminal answers early. It can also last longer, since the
  // deadline is checked between event rounds and OnReceived reads on while bytes keep coming.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.waitMs);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    Pause(5);
  }
}

// Reads on for as long as bytes keep coming: once the queue is empty it
// waits half a second and takes one more look.
void CCOM::OnReceived() {
  // A notification may arrive after the port was closed and reset, hence the tests before any use
  // of port_.
  if (!port_ || !port_->IsOpen() || reading_) return;
  reading_ = true;
  int records = 0;
  for (;;) {
    int pending = port_->RECEIVERPENDING();
    if (pending == 0) {
      Pause(500);
      pending = port_->RECEIVERPENDING();
      if (pending == 0) break;
    }
    const std::string got = port_->READ(pending);
    // READ gives an empty string on failure, and also when the first byte is NUL; leaving here
    // keeps the loop from spinning.
    if (got.empty()) break;
    for (const char c : got) {
      buffer_ += c;
      // A record ends at a carriage return, so "123\r456\r" counts two. One that is the very first
      // byte in the buffer is not counted.
      if (counting_ && c == '\r' && buffer_.size() > 1) {
        ++records;
        SetMessage("Lettura record " + std::to_string(records));
      }
    }
  }
  reading_ = false;
}

}  // namespace till
