// Reading a PNG file for embedding in a PDF without decoding it for display:
// the checks that make sure what goes into the file is a picture every reader
// can draw, and the pieces the image object needs.
//
// Contract of ReadPng:
// - Every chunk lies inside the file and its CRC is right; IHDR comes first
//   and once; PLTE at most once, before the image data, never in a grey
//   picture, and not longer than the bit depth can index; the IDAT chunks
//   follow one another; IEND ends the picture; an unknown critical chunk is
//   refused.
// - Colour type and bit depth form a pair PNG allows and the writer embeds
//   (grey 1, 2, 4, 8; RGB 8; palette 1, 2, 4, 8), without interlacing, and
//   the picture holds at most kMaxImagePixels.
// - The image data is inflated (never kept whole) to check that it holds
//   exactly the rows the header declares, each with a filter type 0-4, and
//   that every palette index (after undoing the filters) is in the palette.
// - A refusal is the message the file name follows; the messages of the
//   classic checks (signature, IHDR, depth, colour type, methods, palette)
//   stay as they were.
#ifndef ZUBO_PDF_PNG_READER_H_
#define ZUBO_PDF_PNG_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pdf {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int depth = 0;
  int colorType = 0;     // 0 grey, 2 RGB, 3 palette
  std::string palette;   // the PLTE chunk's bytes
  std::string data;      // the IDAT chunks joined
  std::string maskText;  // the colour key from tRNS ("" without)
};

// The picture, or the refusal message that the file name follows.
std::variant<PngImage, std::string> ReadPng(std::string_view bytes);

}  // namespace pdf

#endif  // ZUBO_PDF_PNG_READER_H_
