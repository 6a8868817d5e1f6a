/*
 * Turns an image name into a pixmap: the name is looked up in a fixed table, its picture is read
 * from the icon theme's folder, and a tile is drawn when the theme yields none. The theme folder
 * is one shared string read at each load, so it has to be set before the images are loaded;
 * pixmaps already made do not change. The helpers at the end put ready images into icon lists and
 * onto buttons.
 */
#include "ui/images.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <array>

namespace ui {
namespace images_internal {

constexpr bool kSized = true;

// name, icon, width, height, colours, sized, picture in the theme
constexpr ImageInfo kImages[] = {
    {"ABBANDONA", false, 32, 32, 256, false, "actions/system-log-out"},
    {"AIUTO", false, 32, 32, 256, false, "apps/help-browser"},
    {"SALVA", false, 32, 32, 256, false, "actions/document-save"},
    {"STAMPA", false, 32, 32, 256, false, "actions/document-print"},
    // The theme's "edit-delete" is a shredder, read as a printer beside
    // "Stampa": a delete is the waste bin.
    {"ELIMINA", false, 32, 32, 16, false, "places/user-trash"},
    {"NUOVO", false, 32, 32, 256, false, "actions/document-new"},
    {"MODIFICA", false, 32, 32, 256, false, "actions/document-properties"},
    {"ESEGUI", false, 32, 32, 16, false, "actions/media-playback-start"},
    {"ADD", false, 32, 32, 256, false, "actions/list-add"},
    {"MONITOR", false, 32, 32, 256, false, "devices/video-display"},
    {"DEL", false, 32, 32, 256, false, "actions/list-remove"},
    {"DIRECTRY", false, 16, 16, 16, false, "places/folder"},
    {"GESTIONE", false, 32, 32, 16, false, "mimetypes/x-office-document"},
    {"GIU", false, 32, 32, 16, false, "actions/go-down"},
    {"SUEGIU", false, 32, 32, 16, false, "apps/office-calendar"},
    {"LENTE", false, 32, 32, 16, false, "actions/system-search"},
    {"SU", false, 32, 32, 16, false, "actions/go-up"},
    {"GRAFICO", false, 32, 32, 256, false, "apps/utilities-system-monitor"},
    {"SCADENZE", false, 32, 32, 16, false, "mimetypes/x-office-calendar"},
    {"ADDFM", false, 32, 32, 256, false, "mimetypes/package-x-generic"},
    {"BCPALM", false, 33, 33, 256, kSized, "devices/multimedia-player"},
    {"EXPFF", false, 32, 32, 256, kSized, "actions/mail-send-receive"},
    {"HOME", false, 32, 32, 256, false, "actions/go-home"},
    {"FLAB", false, 32, 32, 256, false, "actions/edit-select-all"},
    {"ADDCOMP", false, 32, 32, 256, false, "actions/tab-new"},
    {"CONDIZIONI", false, 32, 32, 256, false, "apps/accessories-calculator"},
    {"CREDIT", false, 32, 32, 16, false, "actions/mail-forward"},
    {"EXTEND", false, 32, 32, 256, false, "mimetypes/text-x-generic"},
    {"PARTIBMP", false, 32, 32, 16, kSized, "actions/edit-find-replace"},
    {"NOTE", false, 32, 32, 256, false, "apps/accessories-text-editor"},
    {"COPY", false, 32, 32, 256, false, "actions/edit-copy"},
    {"ESPLOSOBMP", false, 32, 32, 16, false, "actions/view-fullscreen"},
    {"ADDROOT", false, 32, 32, 256, false, "actions/folder-new"},
    {"COLLAPSE", false, 32, 32, 256, false, "actions/format-justify-fill"},
    {"RIBAB", false, 33, 32, 16, false, "mimetypes/x-office-spreadsheet-template"},
    {"NOTEECO", false, 32, 32, 256, false, "emblems/emblem-important"},
    {"MANUT", false, 32, 32, 256, false, "categories/preferences-system"},
    {"ORME", false, 32, 32, 16, false, "actions/go-jump"},
    {"IMBUTO", false, 32, 32, 256, kSized, "actions/document-open"},
    {"XMLPA", false, 32, 32, 256, kSized, "mimetypes/text-html"},
    {"GODOC", false, 32, 32, 16, kSized, "mimetypes/x-office-document-template"},
    {"TGCOL", false, 32, 32, 256, kSized, "apps/preferences-desktop-theme"},
    {"TUTTI", false, 32, 32, 256, false, "actions/edit-select-all"},
    {"CALC", false, 32, 32, 256, false, "mimetypes/x-office-spreadsheet"},
    {"EXPAND", false, 32, 32, 256, false, "actions/go-bottom"},
    {"PHONE", false, 32, 32, 256, kSized, "apps/internet-group-chat"},
    {"PRPDF", false, 32, 32, 256, false, "actions/document-print-preview"},
    {"RECICLE2", false, 32, 32, 256, kSized, "actions/view-refresh"},
    {"FACTORY", false, 32, 32, 256, kSized, "categories/applications-system"},
    {"ADDEXT", false, 32, 32, 256, kSized, "actions/document-save-as"},
    {"EXPDF", false, 32, 32, 256, kSized, "mimetypes/x-office-presentation"},
    {"UNO", false, 32, 32, 256, kSized, "actions/go-first"},
    {"TUTTIDOC", false, 32, 32, 16, false, "mimetypes/x-office-document-template"},
    {"UNODOC", false, 32, 32, 16, false, "mimetypes/text-x-generic-template"},
    {"ITEM_DEL", false, 32, 32, 16, false, "actions/edit-clear"},
    {"ITEM_ADD", false, 32, 32, 16, false, "actions/bookmark-new"},
    {"BUST_ADD", false, 32, 32, 16, false, "actions/mail-message-new"},
    {"BUST_DEL", false, 32, 32, 16, false, "actions/mail-mark-junk"},
    {"INFO", false, 32, 32, 16, false, "status/dialog-information"},
    {"ABACO", false, 32, 32, 16, false, "apps/accessories-calculator"},
    {"GIFT", false, 32, 32, 16, false, "emblems/emblem-favorite"},
    {"BCSCAN", false, 33, 33, 256, kSized, "devices/camera-photo"},
    {"RECICLE", true, 16, 16, 16, kSized, "actions/view-refresh"},
    {"OPENBOOK", true, 16, 16, 16, false, "status/folder-open"},
    {"BOOK", true, 16, 16, 16, kSized, "places/folder"},
    {"NO_ICO", true, 16, 16, 16, false, "status/image-missing"},
    {"EUROR", true, 16, 16, 16, false, "status/dialog-error"},
    {"EUROV", true, 16, 16, 16, false, "status/software-update-available"},
    {"SMICONOK", true, 16, 16, 16, false, "apps/system-software-update"},
    {"INGRA", true, 20, 21, 16, kSized, "actions/go-next"},
    {"BOOKOPEN", true, 16, 16, 16, kSized, "status/folder-open"},
    {"CALENDAR", true, 16, 16, 16, false, "apps/office-calendar"},
    {"ICOG", true, 16, 16, 16, false, "status/dialog-warning"},
    {"ICOR", true, 16, 16, 16, false, "emblems/emblem-important"},
    {"ICOV", true, 16, 16, 16, false, "emblems/emblem-favorite"},
    {"COMPATTO", true, 32, 32, 16, false, "mimetypes/package-x-generic"},
    {"ESPLOSO", true, 32, 32, 16, false, "categories/applications-other"},
    {"PARTI", true, 32, 32, 16, kSized, "mimetypes/x-office-drawing"},
    {"CASH", true, 32, 32, 16, false, "mimetypes/x-office-spreadsheet"},
    {"SMICONONE", true, 16, 16, 16, false, "status/weather-few-clouds"},
    {"SMICONTWO", true, 16, 16, 16, false, "status/weather-overcast"},
    {"SMICONTHREE", true, 16, 16, 16, false, "status/weather-showers"},
    {"ICOZ", true, 16, 16, 16, kSized, "status/image-loading"},
};

// A static inside the function is built at first use, so the folder is ready even for code that
// runs during static initialisation. It is returned by reference, which is how SetImageThemeFolder
// replaces it.
std::string& ThemeFolder() {
  static std::string folder = "/usr/share/icons/Tango/";
  return folder;
}

// Ignores case for the letters a to z only, whatever the locale: "salva" finds "SALVA", while all
// other bytes must be equal.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The theme's picture, from the smallest size folder that is not smaller
// than the image (the largest one otherwise).
QPixmap FromTheme(const ImageInfo& info, QSize size) {
  // Must stay in ascending order, since the search stops at the first size that is large enough.
  static constexpr std::array<int, 4> kSizes = {16, 22, 24, 32};
  // The longer side decides: a 20 by 21 image wants 21, so the 16 folder is passed over and the 22
  // one is taken, or the 24 one if 22 has no such file.
  const int want = std::max(size.width(), size.height());
  QPixmap best;
  for (const int s : kSizes) {
    const QString path = QString::fromStdString(ThemeFolder()) + QString::number(s) + "x" +
                         QString::number(s) + "/" + QString::fromUtf8(info.theme.data(), info.theme.size()) +
                         ".png";
    if (!QFileInfo::exists(path)) continue;
    best = QPixmap(path);
    // A file that exists but cannot be decoded gives a null pixmap and does not end the search.
    if (s >= want && !best.isNull()) break;
  }
  // The null pixmap tells LoadImage to draw the tile instead.
  if (best.isNull()) return best;
  QPixmap out(size);
  // A new QPixmap starts with undefined content; without the fill, the margins around the picture
  // could show garbage.
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The proportions are kept and the rest is split evenly: a square picture asked for at 40 by 32
  // becomes 32 by 32 and is drawn 4 pixels from the left.
  const QPixmap scaled = best.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
  return out;
}

// Without the theme: a tile in a colour of the name with its initials.
QPixmap Drawn(const ImageInfo& info, QSize size) {
  QPixmap out(size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  // The remainder keeps the hue within 0 to 359. A name has the same colour throughout a run, but
  // std::hash does not promise the same value in another run.
  const size_t hash = std::hash<std::string_view>{}(info.name);
  p.setBrush(QColor::fromHsv(static_cast<int>(hash % 360), 160, 200));
  p.setPen(Qt::darkGray);
  // The half-pixel inset centres the one-pixel outline on whole pixels: at width 32 it runs from
  // 0.5 to 31.5, so no side is clipped.
  p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 3, 3);
  QFont font;
  // A third of the height, but at least 6 pixels: 32 gives 10, while 16 would give 5 and is raised
  // to 6.
  font.setPixelSize(std::max(6, size.height() / 3));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  // Takes the first two bytes, not characters; this works because the table's names are plain
  // ASCII.
  p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
             QString::fromUtf8(info.name.data(), static_cast<qsizetype>(std::min<size_t>(info.name.size(), 2))));
  return out;
}

}  // namespace images_internal

std::span<const ImageInfo> AllImages() { return images_internal::kImages; }

// Scans the table in order and returns the first match. The pointer leads into the static table,
// so it stays valid for the whole run and must not be deleted.
const ImageInfo* FindImage(std::string_view name) {
  for (const ImageInfo& info : images_internal::kImages) {
    if (images_internal::SameName(info.name, name)) return &info;
  }
  return nullptr;
}

void SetImageThemeFolder(std::string folder) {
  // FromTheme appends the size folder directly to this string, so "icons/Tango" has to become
  // "icons/Tango/" to give "icons/Tango/16x16/". An empty folder is stored as it is.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  images_internal::ThemeFolder() = std::move(folder);
}

const std::string& ImageThemeFolder() { return images_internal::ThemeFolder(); }

// An unknown name gives a null pixmap; the drawn tile is only for names in the table.
QPixmap LoadImage(std::string_view name, QSize size) {
  const ImageInfo* info = FindImage(name);
  if (info == nullptr) return {};
  // A default QSize, or one with a side of zero or less, means the table's own size: "BOOK" then
  // comes out at 16 by 16.
  if (!size.isValid() || size.isEmpty()) size = QSize(info->width, info->height);
  QPixmap themed = images_internal::FromTheme(*info, size);
  return themed.isNull() ? images_internal::Drawn(*info, size) : themed;
}

// The image is scaled within the list's size with its proportions kept, so one side may come out
// shorter. The count is read after the append, hence the minus one for the new icon's index.
int ImageList::Add(const Image& image) {
  icons_.push_back(QIcon(image.Pixmap().scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  return Count() - 1;
}

// Key 8 with "Stampa" gives "F8 - Stampa"; a key of 0 or less gives the term alone.
QString ButtonTip(int functionKey, std::string_view term) {
  const QString text = QString::fromUtf8(term.data(), static_cast<qsizetype>(term.size()));
  return functionKey > 0 ? "F" + QString::number(functionKey) + " - " + text : text;
}

void SetButtonImage(QAbstractButton& button, const Image& image, const QString& tooltip) {
  button.setIcon(image.AsIcon());
  // Without this the button would use the style's default icon size and could shrink a larger
  // picture.
  button.setIconSize(image.Pixmap().size());
  button.setText({});
  button.setToolTip(tooltip);
}

// The parent, when given, owns the button and deletes it.
QPushButton* MakeImageButton(QWidget* parent, const char* name, const Image& image, const QString& tooltip) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  SetButtonImage(*button, image, tooltip);
  // The button has no text, so the tooltip also serves as the name a screen reader announces.
  button->setAccessibleName(tooltip);
  // Inside a QDialog push buttons are auto-default, and Enter pressed in a field could otherwise
  // click this one.
  button->setAutoDefault(false);
  return button;
}

}  // namespace ui
