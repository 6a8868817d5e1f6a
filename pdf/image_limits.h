// The largest picture the PDF writer embeds. A logo or a scanned page is far
// below it (an A4 page scanned at 400 dpi is 15.5 million pixels); a header
// declaring more is refused, so that no reader is handed a picture it would
// spend minutes and gigabytes expanding.
#ifndef ZUBO_PDF_IMAGE_LIMITS_H_
#define ZUBO_PDF_IMAGE_LIMITS_H_

#include <cstdint>
#include <string>

namespace pdf {

inline constexpr uint64_t kMaxImagePixels = 25'000'000;

// The refusal of a picture over the bound; the file name follows it.
inline std::string TooManyPixels(uint64_t width, uint64_t height) {
  return "Immagine troppo grande (" + std::to_string(width) + " x " + std::to_string(height) +
         " pixel; al massimo 25 milioni di pixel): ";
}

}  // namespace pdf

#endif  // ZUBO_PDF_IMAGE_LIMITS_H_
