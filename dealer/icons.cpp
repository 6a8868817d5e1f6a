#include "dealer/icons.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <array>

#include "dealer/dlrinfo.h"

namespace dealer {

namespace {
const QColor kTile(0x1f, 0x5f, 0x9f);
}  // namespace

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kTile);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  QFont font;
  font.setBold(true);
  font.setPixelSize(size * 5 / 8);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, size >= 24 ? "z+" : "z");
  return pixmap;
}

const QByteArray& IconPng(int which) {
  static std::array<QByteArray, 3> cache;
  static const QByteArray none;
  if (which != DLR_ICON_APP && which != DLR_ICON_SMALL) return none;
  QByteArray& png = cache[static_cast<size_t>(which)];
  if (png.isEmpty()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    DrawIcon(which == DLR_ICON_APP ? 48 : 16).save(&buffer, "PNG");
  }
  return png;
}

}  // namespace dealer

extern "C" size_t DlrIcon(int which, const unsigned char** png) {
  const QByteArray& bytes = dealer::IconPng(which);
  if (png != nullptr) *png = reinterpret_cast<const unsigned char*>(bytes.constData());
  return static_cast<size_t>(bytes.size());
}
