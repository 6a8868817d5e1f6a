// Small picture files made by the tests: PNG written with zlib, and baseline
// JPEG files of one 8x8 block whose every sample is mid-grey.
#ifndef ZUBO_PDF_TEST_IMAGES_H_
#define ZUBO_PDF_TEST_IMAGES_H_

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pdf_test {

inline std::string Be32Bytes(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
  std::string chunk = Be32Bytes(static_cast<uint32_t>(data.size())) + type + data;
  const std::string crcInput = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(crcInput.data()),
                          static_cast<uInt>(crcInput.size()));
  return chunk + Be32Bytes(static_cast<uint32_t>(crc));
}

struct PngSpec {
  uint32_t width = 2;
  uint32_t height = 2;
  int depth = 8;
  int colorType = 2;
  int interlace = 0;
  std::string pixelRow;  // one row of samples, repeated for every row; filter byte 0 added
  std::string palette;
  std::string transparency;
  int idatPieces = 1;
};

// A 2 x 2 picture unless the width and height are set afterwards.
inline PngSpec Png(int depth, int colorType, std::string pixelRow) {
  PngSpec spec;
  spec.depth = depth;
  spec.colorType = colorType;
  spec.pixelRow = std::move(pixelRow);
  return spec;
}

inline PngSpec WithPalette(PngSpec spec, std::string palette, int idatPieces = 1) {
  spec.palette = std::move(palette);
  spec.idatPieces = idatPieces;
  return spec;
}

inline PngSpec WithTransparency(PngSpec spec, std::string transparency) {
  spec.transparency = std::move(transparency);
  return spec;
}

// zlib data of `raw`.
inline std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  return packed;
}

inline std::string IhdrData(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0) {
  std::string ihdr = Be32Bytes(width) + Be32Bytes(height);
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colorType);
  ihdr += std::string(2, '\0');
  ihdr += static_cast<char>(interlace);
  return ihdr;
}

// A PNG file of the chunks given, each with its right CRC, after the signature.
struct RawChunk {
  std::string type;
  std::string data;
};
inline std::string AssemblePng(const std::vector<RawChunk>& chunks) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  for (const RawChunk& c : chunks) png += PngChunk(c.type, c.data);
  return png;
}

// The chunks of the picture `spec` describes, in file order.
inline std::vector<RawChunk> PngChunks(const PngSpec& spec) {
  std::string raw;
  for (uint32_t y = 0; y < spec.height; ++y) raw += std::string(1, '\0') + spec.pixelRow;
  const std::string packed = Deflate(raw);
  std::vector<RawChunk> chunks{{"IHDR", IhdrData(spec.width, spec.height, spec.depth, spec.colorType, spec.interlace)},
                               {"tEXt", std::string("Comment\0zubo", 12)}};
  if (!spec.palette.empty()) chunks.push_back({"PLTE", spec.palette});
  if (!spec.transparency.empty()) chunks.push_back({"tRNS", spec.transparency});
  const size_t step = (packed.size() + spec.idatPieces - 1) / spec.idatPieces;
  for (size_t at = 0; at < packed.size(); at += step) chunks.push_back({"IDAT", packed.substr(at, step)});
  chunks.push_back({"IEND", ""});
  return chunks;
}

inline std::string MakePng(const PngSpec& spec) { return AssemblePng(PngChunks(spec)); }

// A baseline JPEG of 8x8 pixels with `components` channels (1, 3 or 4):
// every coefficient is 0, so each channel decodes to 128.
inline std::string MakeJpeg(int components, const std::string& padding = "") {
  std::string j("\xFF\xD8", 2);
  if (!padding.empty()) {  // a comment segment to reach a wanted size
    j += std::string("\xFF\xFE", 2);
    const size_t len = padding.size() + 2;
    j += static_cast<char>(len >> 8);
    j += static_cast<char>(len & 0xFF);
    j += padding;
  }
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC0", 2);
  j += static_cast<char>(0);
  j += static_cast<char>(8 + 3 * components);
  j += std::string("\x08\x00\x08\x00\x08", 5);
  j += static_cast<char>(components);
  for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x11', '\x00'};
  const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
  j += std::string("\xFF\xDA", 2);
  j += static_cast<char>(0);
  j += static_cast<char>(6 + 2 * components);
  j += static_cast<char>(components);
  for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x00'};
  j += std::string("\x00\x3F\x00", 3);
  // Two zero bits per block (DC difference 0, end of block), padded with ones.
  const int bits = 2 * components;
  j += static_cast<char>(bits >= 8 ? 0 : (0xFF >> bits));
  j += std::string("\xFF\xD9", 2);
  return j;
}

// A baseline CMYK JPEG of 8x8 pixels whose four channels all decode to 255,
// with or without the "Adobe" APP14 segment (transform 0) that marks its
// samples as stored inverted, as print shops' programs write them.
inline std::string MakeFullCmykJpeg(bool adobeMarker) {
  std::string j("\xFF\xD8", 2);
  if (adobeMarker) j += std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x00", 16);
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC0\x00\x14\x08\x00\x08\x00\x08\x04", 10);
  for (int c = 1; c <= 4; ++c) j += std::string{static_cast<char>(c), '\x11', '\x00'};
  // DC: one code "0" for category 10; AC: one code "0" for end of block.
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + std::string("\x01", 1) + std::string(15, '\0') + "\x0A";
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + std::string("\x01", 1) + std::string(16, '\0');
  j += std::string("\xFF\xDA\x00\x0E\x04", 5);
  for (int c = 1; c <= 4; ++c) j += std::string{static_cast<char>(c), '\x00'};
  j += std::string("\x00\x3F\x00", 3);
  // Per block "0" (category 10), 1111111000 (DC 1016: 128 + 1016 / 8 = 255),
  // "0" (end of block): 12 bits, 48 for the four components.
  j += std::string("\x7F\x07\xF0\x7F\x07\xF0", 6);
  j += std::string("\xFF\xD9", 2);
  return j;
}

// A progressive JPEG of 8x8 grey pixels: a DC scan, then the Huffman table
// of the AC scan that follows it; every sample decodes to 128.
inline std::string MakeProgressiveJpeg() {
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC2\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + "\x7F";  // DC 0
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10) + "\x7F";  // end of band
  j += std::string("\xFF\xD9", 2);
  return j;
}

}  // namespace pdf_test

#endif  // ZUBO_PDF_TEST_IMAGES_H_
