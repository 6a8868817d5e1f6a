// Images: JPEG and PNG files placed on pages. Neither is decoded for
// display: JPEG data goes into the file as it stands (DCT filter), PNG image
// data as its joined IDAT chunks with the Flate filter and the PNG
// predictors. Both are checked whole first (png_reader.h, JpegFault), and a
// picture over kMaxImagePixels is refused.
#include <fstream>
#include <variant>

#include "pdf/fmtreal.h"
#include "pdf/image_limits.h"
#include "pdf/jpeg_info.h"
#include "pdf/mdpdf.h"
#include "pdf/png_reader.h"

namespace pdf {

namespace {

constexpr std::streamoff kMaxJpegBytes = 65000;

std::string UpperName(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The size of a file, or nullopt when it cannot be opened.
std::optional<std::streamoff> FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff n = in.tellg();
  if (n < 0) return std::nullopt;
  return n;
}

std::optional<std::string> ReadBytes(const std::string& path, std::streamoff count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(count), '\0');
  in.read(bytes.data(), count);
  if (in.gcount() != count) return std::nullopt;
  return bytes;
}

}  // namespace

int MDPDF::_findimage(const std::string& file) const {
  const std::string key = UpperName(file);
  for (const ImageInfo& info : ImageList) {
    if (info.FileKey == key) return info.ImageNumber;
  }
  return 0;
}

void MDPDF::Image(const std::string& file, double x, double y, double w, double h,
                  std::string_view type) {
  Guard([&] { _image(file, x, y, w, h, type); });
}

void MDPDF::_image(const std::string& fileArg, double x, double y, double w, double h,
                   std::string_view typeArg) {
  const std::string file =
      fileArg.find('/') == std::string::npos ? ImageFolder + fileArg : fileArg;
  int number = _findimage(file);
  if (number == 0) {
    std::string type(typeArg);
    if (type.empty()) {
      // The type follows the first dot of the name itself: folders (such as
      // a hidden data folder) may hold dots of their own.
      const size_t slash = file.rfind('/');
      const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
      const size_t dot = file.find('.', nameStart);
      if (dot == std::string::npos) {
        Abort("Il file immagine non ha estensione e nessun tipo è stato specificato: " + file);
      }
      type = file.substr(dot + 1);
    }
    type = LowerName(type);
    ImageInfo info;
    info.FileKey = UpperName(file);
    if (type == "jpg" || type == "jpeg" || type == "jdz") {
      _parsejpg(file, info);
    } else if (type == "png") {
      _parsepng(file, info);
    } else {
      Abort("Il file immagine è di un tipo non supportato: " + type);
    }
    number = static_cast<int>(ImageList.size()) + 1;
    info.ImageNumber = number;
    ImageList.push_back(std::move(info));
  }
  const ImageInfo& info = ImageList[number - 1];
  if (h == 0) h = RoundTo(w * info.PixelHeight / info.PixelWidth, 2);
  _out("q " + FMTREAL(w, 5) + " 0 0 " + FMTREAL(h, 5) + " " + FMTREAL(x, 5) + " -" +
       FMTREAL(y + h, 5) + " cm /I" + std::to_string(number) + " Do Q");
}

void MDPDF::_parsejpg(const std::string& file, ImageInfo& info) {
  const std::optional<std::streamoff> fileSize = FileSize(file);
  if (!fileSize) Abort("File immagine errato o mancante: " + file);
  const std::streamoff size = *fileSize;
  // The header is read from the start of the file; a file beyond the limit
  // is refused once its header proved it a JPEG.
  const std::streamoff headerBytes = size < (1 << 20) ? size : (1 << 20);
  const std::optional<std::string> head = ReadBytes(file, headerBytes);
  if (!head) Abort("Errore in apertura del file: " + file);
  const std::optional<JpegInfo> jpeg = mdGetJPEGInfo(*head);
  if (!jpeg) Abort("File immagine errato o mancante: " + file);
  if (size > kMaxJpegBytes) Abort("File Jpeg troppo grande: " + file);
  // The whole file goes into the PDF: a reader must find there everything a
  // picture needs, or it may stall on it.
  if (const std::optional<std::string> fault = JpegFault(*head)) Abort("File JPEG non valido (" + *fault + "): " + file);
  if (static_cast<uint64_t>(jpeg->width) * static_cast<uint64_t>(jpeg->height) > kMaxImagePixels) {
    Abort(TooManyPixels(static_cast<uint64_t>(jpeg->width), static_cast<uint64_t>(jpeg->height)) + file);
  }
  info.PixelWidth = jpeg->width;
  info.PixelHeight = jpeg->height;
  info.ColorSpace =
      jpeg->components == 3 ? "DeviceRGB" : (jpeg->components == 4 ? "DeviceCMYK" : "DeviceGray");
  info.BitsPerComponent = 8;
  info.FilterName = "DCTDecode";
  // CMYK samples stored inverted read as a negative unless the image says
  // so to the reader.
  if (jpeg->components == 4 && jpeg->adobe) info.DecodeArray = "/Decode [1 0 1 0 1 0 1 0]";
  info.ImageData = *head;
}

void MDPDF::_parsepng(const std::string& file, ImageInfo& info) {
  const std::optional<std::streamoff> size = FileSize(file);
  if (!size) Abort("Cant open image file: " + file);
  const std::optional<std::string> bytes = ReadBytes(file, *size);
  if (!bytes) Abort("Cant open image file: " + file);
  std::variant<PngImage, std::string> read = ReadPng(*bytes);
  if (const std::string* refusal = std::get_if<std::string>(&read)) Abort(*refusal + file);
  PngImage& png = std::get<PngImage>(read);
  info.PixelWidth = static_cast<int>(png.width);
  info.PixelHeight = static_cast<int>(png.height);
  info.ColorSpace = png.colorType == 0 ? "DeviceGray" : (png.colorType == 2 ? "DeviceRGB" : "Indexed");
  info.BitsPerComponent = png.depth;
  info.FilterName = "FlateDecode";
  info.DecodeParms = "/DecodeParms << /Predictor 15 /Colors " + std::string(png.colorType == 2 ? "3" : "1") +
                     " /BitsPerComponent " + std::to_string(png.depth) + " /Columns " + std::to_string(png.width) +
                     " >>";
  info.PaletteData = std::move(png.palette);
  info.MaskText = std::move(png.maskText);
  info.ImageData = std::move(png.data);
}

void MDPDF::_putimages() {
  for (const ImageInfo& info : ImageList) {
    _newobj();
    _out("<< /Type /XObject");
    _out("/Subtype /Image");
    _out("/Width " + std::to_string(info.PixelWidth));
    _out("/Height " + std::to_string(info.PixelHeight));
    if (info.ColorSpace == "Indexed") {
      _out("/ColorSpace [/Indexed /DeviceRGB " + std::to_string(info.PaletteData.size() / 3 - 1) +
           " " + std::to_string(ObjectCount + 1) + " 0 R]");
    } else {
      _out("/ColorSpace /" + info.ColorSpace);
    }
    _out("/BitsPerComponent " + std::to_string(info.BitsPerComponent));
    _out("/Filter /" + info.FilterName);
    if (!info.DecodeArray.empty()) _out(info.DecodeArray);
    if (!info.DecodeParms.empty()) _out(info.DecodeParms);
    if (!info.MaskText.empty()) _out("/Mask [" + info.MaskText + "]");
    _out("/Length " + std::to_string(info.ImageData.size()) + " >>");
    _out("stream");
    // A picture's data may be longer than one piece of the output buffer
    // (a PNG logo of more than 64 KB): it goes in as several pieces, the
    // same bytes.
    for (size_t at = 0; at < info.ImageData.size(); at += kChunkSize) {
      _bufout(std::string_view(info.ImageData).substr(at, kChunkSize));
    }
    _out("");
    _out("endstream");
    _out("endobj");
    if (info.ColorSpace == "Indexed") {
      _newobj();
      _out("<< /Length " + std::to_string(info.PaletteData.size()) + " >>");
      _out("stream");
      _bufout(info.PaletteData);
      _out("");
      _out("endstream");
      _out("endobj");
    }
  }
}

}  // namespace pdf
