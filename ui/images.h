// The images of the program's buttons and of its list and tree views: one
// small class per image. Creating an object loads the image of the same
// name; names are matched without regard to case ("BookOpen" finds BOOKOPEN).
//
// Pictures come from the Tango icon theme (Debian package tango-icon-theme,
// public domain) installed on the system, scaled to each image's own size;
// when the theme is missing an image is drawn instead (a tile with the
// image's initials), so every class always has a picture of its size.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace ui {

struct ImageInfo {
  std::string_view name;  // upper case, as the resource is stored
  bool icon = false;      // icon class, else bitmap class
  int width = 32;
  int height = 32;
  int colours = 256;      // 16 or 256
  bool optionalArgs = false;  // the class takes a size (unused by the windows)
  std::string_view theme;     // context/name of the picture in the icon theme
};

// The 83 images.
std::span<const ImageInfo> AllImages();
// The image named `name` (without regard to case); null when none.
const ImageInfo* FindImage(std::string_view name);

// The folder of the icon theme ("/usr/share/icons/Tango/" unless replaced).
void SetImageThemeFolder(std::string folder);
const std::string& ImageThemeFolder();

// The picture of an image at its size (or at `size` when given); a null
// pixmap for an unknown name.
QPixmap LoadImage(std::string_view name, QSize size = {});

class Image {
 public:
  const QPixmap& Pixmap() const { return pixmap_; }
  QIcon AsIcon() const { return QIcon(pixmap_); }
  bool IsNull() const { return pixmap_.isNull(); }

 protected:
  Image(std::string_view name, QSize size) : pixmap_(LoadImage(name, size)) {}

 private:
  QPixmap pixmap_;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(std::string_view name, QSize size = {}) : Image(name, size) {}
};

class Icon : public Image {
 public:
  explicit Icon(std::string_view name, QSize size = {}) : Image(name, size) {}
};

// A list of 16 x 16 images for a list or tree view; an image's number is its
// position in the order of adding, counted from 0.
class ImageList {
 public:
  explicit ImageList(QSize size = QSize(16, 16)) : size_(size) {}
  int Add(const Image& image);
  int Count() const { return static_cast<int>(icons_.size()); }
  const QIcon& At(int n) const { return icons_.at(static_cast<size_t>(n)); }
  QSize ImageSize() const { return size_; }

 private:
  QSize size_;
  std::vector<QIcon> icons_;
};

// The tooltip of a toolbar button: "F4 - Abbandona" for key 4 and the term,
// the term alone for key 0.
QString ButtonTip(int functionKey, std::string_view term);

// Gives a button its image (shown at the image's size, no text) and its
// tooltip.
void SetButtonImage(QAbstractButton& button, const Image& image, const QString& tooltip = {});

// A button of a form's button bar: named after the form's control, showing
// `image`, with `tooltip` as its tooltip and accessible name. It never becomes
// the default button, so Enter in an edit does not press it.
QPushButton* MakeImageButton(QWidget* parent, const char* name, const Image& image, const QString& tooltip);

#define ZUBO_IMAGE_CLASS(Base, Name) \
  class Name : public Base {         \
   public:                           \
    Name() : Base(#Name) {}          \
  };
#define ZUBO_IMAGE_CLASS_SIZED(Base, Name)                      \
  class Name : public Base {                                    \
   public:                                                      \
    explicit Name(QSize size = {}) : Base(#Name, size) {}       \
  };

// Bitmaps of the buttons.
ZUBO_IMAGE_CLASS(Bitmap, ABBANDONA)
ZUBO_IMAGE_CLASS(Bitmap, AIUTO)
ZUBO_IMAGE_CLASS(Bitmap, SALVA)
ZUBO_IMAGE_CLASS(Bitmap, STAMPA)
ZUBO_IMAGE_CLASS(Bitmap, ELIMINA)
ZUBO_IMAGE_CLASS(Bitmap, NUOVO)
ZUBO_IMAGE_CLASS(Bitmap, MODIFICA)
ZUBO_IMAGE_CLASS(Bitmap, ESEGUI)
ZUBO_IMAGE_CLASS(Bitmap, ADD)
ZUBO_IMAGE_CLASS(Bitmap, MONITOR)
ZUBO_IMAGE_CLASS(Bitmap, DEL)
ZUBO_IMAGE_CLASS(Bitmap, DIRECTRY)
ZUBO_IMAGE_CLASS(Bitmap, GESTIONE)
ZUBO_IMAGE_CLASS(Bitmap, GIU)
ZUBO_IMAGE_CLASS(Bitmap, SUEGIU)
ZUBO_IMAGE_CLASS(Bitmap, LENTE)
ZUBO_IMAGE_CLASS(Bitmap, SU)
ZUBO_IMAGE_CLASS(Bitmap, GRAFICO)
ZUBO_IMAGE_CLASS(Bitmap, SCADENZE)
ZUBO_IMAGE_CLASS(Bitmap, ADDFM)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, BCPALM)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, EXPFF)
ZUBO_IMAGE_CLASS(Bitmap, HOME)
ZUBO_IMAGE_CLASS(Bitmap, FLAB)
ZUBO_IMAGE_CLASS(Bitmap, ADDCOMP)
ZUBO_IMAGE_CLASS(Bitmap, CONDIZIONI)
ZUBO_IMAGE_CLASS(Bitmap, CREDIT)
ZUBO_IMAGE_CLASS(Bitmap, EXTEND)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, PARTIBMP)
ZUBO_IMAGE_CLASS(Bitmap, NOTE)
ZUBO_IMAGE_CLASS(Bitmap, COPY)
ZUBO_IMAGE_CLASS(Bitmap, ESPLOSOBMP)
ZUBO_IMAGE_CLASS(Bitmap, ADDROOT)
ZUBO_IMAGE_CLASS(Bitmap, COLLAPSE)
ZUBO_IMAGE_CLASS(Bitmap, RIBAB)
ZUBO_IMAGE_CLASS(Bitmap, NOTEECO)
ZUBO_IMAGE_CLASS(Bitmap, MANUT)
ZUBO_IMAGE_CLASS(Bitmap, ORME)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, IMBUTO)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, XMLPA)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, GODOC)
// Bitmaps no window shows yet.
ZUBO_IMAGE_CLASS_SIZED(Bitmap, TGCOL)
ZUBO_IMAGE_CLASS(Bitmap, TUTTI)
ZUBO_IMAGE_CLASS(Bitmap, CALC)
ZUBO_IMAGE_CLASS(Bitmap, EXPAND)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, PHONE)
ZUBO_IMAGE_CLASS(Bitmap, PRPDF)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, RECICLE2)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, FACTORY)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, ADDEXT)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, EXPDF)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, UNO)
ZUBO_IMAGE_CLASS(Bitmap, TUTTIDOC)
ZUBO_IMAGE_CLASS(Bitmap, UNODOC)
ZUBO_IMAGE_CLASS(Bitmap, ITEM_DEL)
ZUBO_IMAGE_CLASS(Bitmap, ITEM_ADD)
ZUBO_IMAGE_CLASS(Bitmap, BUST_ADD)
ZUBO_IMAGE_CLASS(Bitmap, BUST_DEL)
ZUBO_IMAGE_CLASS(Bitmap, INFO)
ZUBO_IMAGE_CLASS(Bitmap, ABACO)
ZUBO_IMAGE_CLASS(Bitmap, GIFT)
ZUBO_IMAGE_CLASS_SIZED(Bitmap, BCSCAN)
// Icons of buttons, lists and trees.
ZUBO_IMAGE_CLASS_SIZED(Icon, RECICLE)
ZUBO_IMAGE_CLASS(Icon, OPENBOOK)
ZUBO_IMAGE_CLASS_SIZED(Icon, BOOK)
ZUBO_IMAGE_CLASS(Icon, NO_ICO)
ZUBO_IMAGE_CLASS(Icon, EUROR)
ZUBO_IMAGE_CLASS(Icon, EUROV)
ZUBO_IMAGE_CLASS(Icon, SMICONOK)
ZUBO_IMAGE_CLASS_SIZED(Icon, INGRA)
ZUBO_IMAGE_CLASS_SIZED(Icon, BOOKOPEN)
ZUBO_IMAGE_CLASS(Icon, CALENDAR)
ZUBO_IMAGE_CLASS(Icon, ICOG)
ZUBO_IMAGE_CLASS(Icon, ICOR)
ZUBO_IMAGE_CLASS(Icon, ICOV)
ZUBO_IMAGE_CLASS(Icon, COMPATTO)
ZUBO_IMAGE_CLASS(Icon, ESPLOSO)
ZUBO_IMAGE_CLASS_SIZED(Icon, PARTI)
ZUBO_IMAGE_CLASS(Icon, CASH)
ZUBO_IMAGE_CLASS(Icon, SMICONONE)
ZUBO_IMAGE_CLASS(Icon, SMICONTWO)
ZUBO_IMAGE_CLASS(Icon, SMICONTHREE)
ZUBO_IMAGE_CLASS_SIZED(Icon, ICOZ)

#undef ZUBO_IMAGE_CLASS
#undef ZUBO_IMAGE_CLASS_SIZED

}  // namespace ui
