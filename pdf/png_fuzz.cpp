// libFuzzer target: arbitrary bytes as a PNG file. Reading must refuse
// damage with a message and never read past the end, inflate past the
// declared rows or spend more than the picture bound allows; a picture it
// accepts must carry the pieces the image object needs.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "pdf/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = pdf::ReadPng(std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto* png = std::get_if<pdf::PngImage>(&read)) {
    if (png->width == 0 || png->height == 0 || png->data.empty()) std::abort();
    if (png->colorType == 3 && png->palette.empty()) std::abort();
  }
  return 0;
}
