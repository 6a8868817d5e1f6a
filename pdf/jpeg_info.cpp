#include "pdf/jpeg_info.h"

namespace pdf {

namespace {

int Be16(std::string_view b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

bool IsStartOfFrame(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<JpegInfo> mdGetJPEGInfo(std::string_view b) {
  if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF ||
      static_cast<unsigned char>(b[1]) != 0xD8) {
    return std::nullopt;
  }
  size_t pos = 2;
  while (pos < b.size()) {
    if (static_cast<unsigned char>(b[pos]) != 0xFF) return std::nullopt;
    while (pos < b.size() && static_cast<unsigned char>(b[pos]) == 0xFF) ++pos;  // fill bytes
    if (pos >= b.size()) return std::nullopt;
    const int marker = static_cast<unsigned char>(b[pos++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the image data
    if (pos + 2 > b.size()) return std::nullopt;
    const size_t length = static_cast<size_t>(Be16(b, pos));
    if (length < 2 || pos + length > b.size()) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      if (length < 8) return std::nullopt;
      JpegInfo info;
      info.bits = static_cast<unsigned char>(b[pos + 2]);
      info.height = Be16(b, pos + 3);
      info.width = Be16(b, pos + 5);
      info.components = static_cast<unsigned char>(b[pos + 7]);
      if (info.width == 0 || info.height == 0 || info.components < 1 || info.components > 4 ||
          info.bits != 8 || length < 8 + 3u * info.components) {
        return std::nullopt;
      }
      return info;
    }
    pos += length;
  }
  return std::nullopt;
}

}  // namespace pdf
