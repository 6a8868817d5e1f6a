// Images: JPEG and PNG files placed on pages. Neither is decoded: JPEG data
// goes into the file as it stands (DCT filter), PNG image data as its joined
// IDAT chunks with the Flate filter and the PNG predictors.
#include <fstream>

#include "pdf/fmtreal.h"
#include "pdf/jpeg_info.h"
#include "pdf/mdpdf.h"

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

uint32_t Be32(std::string_view b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

int Be16At(std::string_view b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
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
  info.PixelWidth = jpeg->width;
  info.PixelHeight = jpeg->height;
  info.ColorSpace =
      jpeg->components == 3 ? "DeviceRGB" : (jpeg->components == 4 ? "DeviceCMYK" : "DeviceGray");
  info.BitsPerComponent = 8;
  info.FilterName = "DCTDecode";
  info.ImageData = *head;
}

void MDPDF::_parsepng(const std::string& file, ImageInfo& info) {
  const std::optional<std::streamoff> size = FileSize(file);
  if (!size) Abort("Cant open image file: " + file);
  const std::optional<std::string> bytes = ReadBytes(file, *size);
  if (!bytes) Abort("Cant open image file: " + file);
  const std::string_view b(*bytes);
  static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (b.size() < 8 || b.substr(0, 8) != std::string_view(reinterpret_cast<const char*>(kSignature), 8)) {
    Abort("Not a PNG file: " + file);
  }
  // Every chunk must lie wholly inside the file: lengths are never trusted.
  auto chunkFits = [&](size_t at, uint32_t length) {
    return length <= 0x7FFFFFFFu && at + 12 <= b.size() && length <= b.size() - at - 12;
  };
  if (b.size() < 16 || b.substr(12, 4) != "IHDR" || Be32(b, 8) < 13 || !chunkFits(8, Be32(b, 8))) {
    Abort("Incorrect PNG file: " + file);
  }
  const uint32_t width = Be32(b, 16);
  const uint32_t height = Be32(b, 20);
  const int depth = static_cast<unsigned char>(b[24]);
  const int colorType = static_cast<unsigned char>(b[25]);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    Abort("Incorrect PNG file: " + file);
  }
  if (depth > 8) Abort("16-bit depth not supported: " + file);
  if (colorType == 0) {
    info.ColorSpace = "DeviceGray";
  } else if (colorType == 2) {
    info.ColorSpace = "DeviceRGB";
  } else if (colorType == 3) {
    info.ColorSpace = "Indexed";
  } else {
    Abort("Alpha channel not supported: " + file);
  }
  if (b[26] != 0) Abort("Unknown compression method: " + file);
  if (b[27] != 0) Abort("Unknown filter method: " + file);
  if (b[28] != 0) Abort("Interlacing not supported: " + file);
  info.DecodeParms = "/DecodeParms << /Predictor 15 /Colors " +
                     std::string(colorType == 2 ? "3" : "1") + " /BitsPerComponent " +
                     std::to_string(depth) + " /Columns " + std::to_string(width) + " >>";

  size_t pos = 8 + 12 + Be32(b, 8);
  bool ended = false;
  while (!ended) {
    if (pos + 8 > b.size()) Abort("Incorrect PNG file: " + file);
    const uint32_t length = Be32(b, pos);
    if (!chunkFits(pos, length)) Abort("Incorrect PNG file: " + file);
    const std::string_view type = b.substr(pos + 4, 4);
    const std::string_view data = b.substr(pos + 8, length);
    if (type == "PLTE") {
      if (data.empty() || data.size() % 3 != 0 || data.size() > 768) {
        Abort("Incorrect PNG file: " + file);
      }
      info.PaletteData = std::string(data);
    } else if (type == "tRNS") {
      info.MaskText.clear();
      if (colorType == 0) {
        if (data.size() < 2) Abort("Incorrect PNG file: " + file);
        const std::string v = std::to_string(Be16At(data, 0));
        info.MaskText = v + " " + v + " ";
      } else if (colorType == 2) {
        if (data.size() < 6) Abort("Incorrect PNG file: " + file);
        const std::string r = std::to_string(Be16At(data, 0));
        const std::string g = std::to_string(Be16At(data, 2));
        const std::string bl = std::to_string(Be16At(data, 4));
        info.MaskText = r + " " + r + " " + g + " " + g + " " + bl + " " + bl;
      } else {
        const size_t zero = data.find('\0');
        if (zero != std::string_view::npos) {
          info.MaskText = std::to_string(zero) + " " + std::to_string(zero) + " ";
        }
      }
    } else if (type == "IDAT") {
      info.ImageData.append(data);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + length;
  }
  if (info.ColorSpace == "Indexed" && info.PaletteData.empty()) Abort("Missing palette in: " + file);
  info.PixelWidth = static_cast<int>(width);
  info.PixelHeight = static_cast<int>(height);
  info.BitsPerComponent = depth;
  info.FilterName = "FlateDecode";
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
    if (!info.DecodeParms.empty()) _out(info.DecodeParms);
    if (!info.MaskText.empty()) _out("/Mask [" + info.MaskText + "]");
    _out("/Length " + std::to_string(info.ImageData.size()) + " >>");
    _out("stream");
    _bufout(info.ImageData);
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
