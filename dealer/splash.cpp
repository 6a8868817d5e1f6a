// The splash screen and the about box of the library.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QSplashScreen>
#include <QVBoxLayout>

#include "dealer/dealer_data.h"
#include "dealer/dlrinfo.h"
#include "dealer/icons.h"

struct DlrSplash {
  explicit DlrSplash(const QPixmap& picture) : screen(picture) {}
  QSplashScreen screen;
};

namespace dealer {
namespace {

QString Qs(const std::string& text) { return QString::fromStdString(text).replace('\r', '\n'); }

QPixmap SplashPicture() {
  const DealerData& d = Dealer();
  QPixmap pixmap(420, 220);
  pixmap.fill(QColor(0xf4, 0xf6, 0xfa));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawPixmap(24, 24, DrawIcon(64));
  QFont title;
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0x1f, 0x5f, 0x9f));
  p.drawText(QRect(104, 24, 300, 64), Qt::AlignVCenter | Qt::AlignLeft, Qs(d.displayName));
  QFont body;
  body.setPixelSize(13);
  p.setFont(body);
  p.setPen(Qt::darkGray);
  p.drawText(QRect(24, 110, 372, 70), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Qs(d.dealerName));
  p.setPen(QColor(0xc0, 0xc8, 0xd8));
  p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

}  // namespace
}  // namespace dealer

extern "C" {

DlrSplash* SplashScreen(void) {
  auto* splash = new DlrSplash(dealer::SplashPicture());
  splash->screen.show();
  QApplication::processEvents();
  return splash;
}

void SplashScreenMessage(DlrSplash* splash, const char* text) {
  if (splash == nullptr) return;
  splash->screen.showMessage(QString::fromUtf8(text != nullptr ? text : ""), Qt::AlignBottom | Qt::AlignHCenter,
                             Qt::darkGray);
  QApplication::processEvents();
}

void SplashScreenFinish(DlrSplash* splash) {
  if (splash == nullptr) return;
  splash->screen.close();
  delete splash;
}

void HelpAbout(void* parent) {
  const dealer::DealerData& d = dealer::Dealer();
  QDialog box(static_cast<QWidget*>(parent));
  box.setWindowTitle(QStringLiteral("Informazioni su ") + dealer::Qs(d.displayName));
  auto* layout = new QVBoxLayout(&box);
  auto* icon = new QLabel;
  icon->setPixmap(dealer::DrawIcon(48));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = new QLabel(dealer::Qs(d.displayName));
  QFont big = name->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  name->setFont(big);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  for (const std::string* text : {&d.dealerName, &d.contactLines, &d.footerLine}) {
    if (text->empty()) continue;
    auto* label = new QLabel(dealer::Qs(*text));
    label->setAlignment(Qt::AlignHCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}

}  // extern "C"
