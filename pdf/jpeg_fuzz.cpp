// libFuzzer target: arbitrary bytes as a JPEG file. The header reader and
// the whole-file check must never read past the end; a file both accept
// has a usable frame.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdf/jpeg_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto info = pdf::mdGetJPEGInfo(bytes);
  const auto fault = pdf::JpegFault(bytes);
  if (info && !fault && (info->width == 0 || info->height == 0 || info->components == 2)) std::abort();
  return 0;
}
