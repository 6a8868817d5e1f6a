// Reading the picture size and colour layout from a JPEG file's header,
// without decoding it.
#ifndef ZUBO_PDF_JPEG_INFO_H_
#define ZUBO_PDF_JPEG_INFO_H_

#include <optional>
#include <string>
#include <string_view>

namespace pdf {

struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour, 4 CMYK
  int bits = 0;        // sample precision
  // An "Adobe" APP14 segment came before the frame: the writers that put it
  // there store CMYK samples inverted (0 = full ink).
  bool adobe = false;
};

// The frame header of the JPEG data in `bytes`: the SOI marker, then
// segments up to the first start-of-frame. nullopt when the data is not
// JPEG, a segment length runs past the end, the scan starts before a frame
// header, or the frame is unusable (no size, 0 or more than 4 components,
// precision other than 8, which is all a PDF DCT filter reads).
std::optional<JpegInfo> mdGetJPEGInfo(std::string_view bytes);

// Why the JPEG data in `bytes` cannot go into a PDF whole; nullopt when it
// can. The data must be baseline, extended or progressive Huffman coding
// (what a PDF DCT filter decodes) of 8-bit samples in 1, 3 or 4 components,
// and hold, after its start marker, one frame header, the quantisation
// tables its components use and the Huffman tables its scans use before
// they are needed (a progressive refinement of DC needs none), at least one
// scan of every component, and the end marker; every segment lies inside
// the data and every table is well formed. Bytes after the end marker are
// left to the reader, which stops there.
std::optional<std::string> JpegFault(std::string_view bytes);

}  // namespace pdf

#endif  // ZUBO_PDF_JPEG_INFO_H_
