/*
 * Turns PNG bytes into either a PngImage or a refusal text. Read walks the chunks in file order,
 * checks their CRCs and collects header fields, palette, colour key and the joined IDAT data,
 * which stays compressed in the result. CheckImageData then inflates that data purely to verify
 * it, and a RowChecker follows the rows from one output buffer to the next. That pass leans on the
 * earlier checks, since it divides by the depth and sizes its row buffers from the width.
 */
#include "pdf/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "pdf/image_limits.h"

namespace pdf {

namespace png_reader_internal {

constexpr std::string_view kIncorrect = "Incorrect PNG file: ";

// The caller makes sure that four bytes exist from `at`. Going through unsigned char stops a
// signed 0xFF from widening to 0xFFFFFFFF and spoiling the other bytes.
uint32_t Be32(std::string_view b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

int Be16(std::string_view b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

std::string Invalid(const std::string& why) { return "File PNG non valido (" + why + "): "; }

struct Chunk {
  std::string_view type;
  std::string_view data;
};

// The chunk at `at`, when it lies wholly inside the file.
std::optional<Chunk> ChunkAt(std::string_view b, size_t at) {
  // Twelve bytes is the smallest chunk: length, type and CRC of four each. Testing `at` first
  // keeps the subtraction from wrapping. With 20 bytes left, a length of 8 fits and 9 does not.
  if (at > b.size() || b.size() - at < 12) return std::nullopt;
  const uint32_t length = Be32(b, at);
  if (length > 0x7FFFFFFFu || length > b.size() - at - 12) return std::nullopt;
  return Chunk{b.substr(at + 4, 4), b.substr(at + 8, length)};
}

bool CrcMatches(std::string_view b, size_t at, const Chunk& chunk) {
  // The CRC covers type and data but not the length. `chunk` must come from ChunkAt with the same
  // `at`, which proves that the stored CRC lies inside the file.
  const std::string_view covered = b.substr(at + 4, 4 + chunk.data.size());
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB at a time; a chunk is under 2 GiB.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
  return static_cast<uint32_t>(crc) == Be32(b, at + 8 + chunk.data.size());
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool DepthAllowed(int colorType, int depth) {
  if (colorType == 2) return depth == 8;
  return depth == 1 || depth == 2 || depth == 4 || depth == 8;  // grey and palette
}

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  // Ties go to a, then b, then c, as the PNG filter requires. For a=10, b=20, c=15, p is 15 and
  // the distances are 5, 5 and 0, so c is predicted.
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Walks the inflated rows as they come: filter types, the row count, and
// for a palette picture every index against the palette.
class RowChecker {
 public:
  // Rows are rounded up to whole bytes: 5 pixels of depth 4 are 20 bits, and (20 + 7) / 8 = 3.
  // Only palette pictures need row buffers; the zeros in prev_ stand for the row above the first.
  RowChecker(const PngImage& png, size_t paletteEntries)
      : width_(png.width),
        height_(png.height),
        depth_(png.depth),
        indexed_(png.colorType == 3),
        entries_(paletteEntries),
        rowBytes_((static_cast<uint64_t>(png.width) * (png.colorType == 2 ? 3 : 1) * png.depth + 7) / 8) {
    if (indexed_) {
      row_.resize(rowBytes_);
      prev_.assign(rowBytes_, 0);
    }
  }

  // Takes the next inflated bytes; the refusal, if any.
  std::optional<std::string> Take(const unsigned char* bytes, size_t count) {
    // A row is one filter byte and then rowBytes_ bytes, so column_ runs from 0 to rowBytes_. The
    // position lives in members because a row may begin in one call and end in another.
    for (size_t i = 0; i < count; ++i) {
      // Refusing the first surplus byte also stops the inflating, so data that expands hugely
      // costs at most the declared rows plus one output buffer.
      if (rowsDone_ == height_) return Invalid("dati dell'immagine oltre le " + std::to_string(height_) + " righe dichiarate");
      const unsigned char byte = bytes[i];
      if (column_ == 0) {
        if (byte > 4) {
          return Invalid("tipo di filtro " + std::to_string(byte) + " nella riga " + std::to_string(rowsDone_ + 1));
        }
        filter_ = byte;
      } else if (indexed_) {
        row_[column_ - 1] = byte;
      }
      if (column_ == rowBytes_) {
        if (indexed_) {
          if (std::optional<std::string> refusal = FinishIndexedRow()) return refusal;
        }
        column_ = 0;
        ++rowsDone_;
      } else {
        ++column_;
      }
    }
    return std::nullopt;
  }

  bool Complete() const { return rowsDone_ == height_ && column_ == 0; }

 private:
  // Undoes the row's filter (one byte per pixel step for depths up to 8) and
  // checks each index.
  std::optional<std::string> FinishIndexedRow() {
    // Works in place from left to right: row_[x - 1] is already undone when it serves as the left
    // neighbour, and prev_ holds the undone row above.
    for (size_t x = 0; x < rowBytes_; ++x) {
      const int a = x > 0 ? row_[x - 1] : 0;
      const int b = prev_[x];
      const int c = x > 0 ? prev_[x - 1] : 0;
      int predicted = 0;
      switch (filter_) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = PaethPredictor(a, b, c); break;
        default: break;
      }
      // The cast keeps the sum modulo 256: 250 + 10 gives 4.
      row_[x] = static_cast<unsigned char>(row_[x] + predicted);
    }
    const int perByte = 8 / depth_;
    const int mask = (1 << depth_) - 1;
    for (uint64_t px = 0; px < width_; ++px) {
      const unsigned char byte = row_[px / static_cast<uint64_t>(perByte)];
      // Pixels are packed from the high bits down. At depth 2, pixel 5 is the second in byte 1, so
      // the shift is 8 - 2 * 2 = 4.
      const int shift = 8 - depth_ * (static_cast<int>(px % static_cast<uint64_t>(perByte)) + 1);
      const size_t index = static_cast<size_t>((byte >> shift) & mask);
      if (index >= entries_) {
        return Invalid("indice di tavolozza " + std::to_string(index) + " fuori dai " + std::to_string(entries_) +
                       " colori nella riga " + std::to_string(rowsDone_ + 1));
      }
    }
    // The undone row becomes the row above; the stale bytes now in row_ are overwritten before the
    // next row is finished.
    row_.swap(prev_);
    return std::nullopt;
  }

  const uint64_t width_;
  const uint64_t height_;
  const int depth_;
  const bool indexed_;
  const size_t entries_;
  const uint64_t rowBytes_;
  uint64_t rowsDone_ = 0;
  uint64_t column_ = 0;  // 0: the filter byte is next
  int filter_ = 0;
  std::vector<unsigned char> row_, prev_;
};

std::optional<std::string> CheckImageData(const PngImage& png) {
  RowChecker rows(png, png.palette.size() / 3);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Invalid("memoria insufficiente per leggere i dati");
  std::vector<unsigned char> out(1 << 16);
  size_t fed = 0;
  std::optional<std::string> refusal;
  int status = Z_OK;
  while (!refusal && status != Z_STREAM_END) {
    // Refilled only once zlib has used up its input, in pieces of at most 1 MiB so that the size
    // fits avail_in.
    if (z.avail_in == 0 && fed < png.data.size()) {
      const size_t piece = std::min<size_t>(png.data.size() - fed, 1 << 20);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data.data() + fed));
      z.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    const size_t produced = out.size() - z.avail_out;
    if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
      refusal = Invalid("dati compressi danneggiati");
    } else if (produced > 0) {
      refusal = rows.Take(out.data(), produced);
    } else if (status == Z_BUF_ERROR || (z.avail_in == 0 && fed == png.data.size() && status != Z_STREAM_END)) {
      // No output and no input left means the stream was cut; without this exit the loop would
      // never end.
      refusal = Invalid("dati compressi interrotti prima della fine");
    }
  }
  // Refusals wait in a variable until here so that the zlib state is released however the loop
  // ended.
  inflateEnd(&z);
  if (!refusal && !rows.Complete()) {
    refusal = Invalid("dati dell'immagine più corti delle " + std::to_string(png.height) + " righe dichiarate");
  }
  return refusal;
}

// The colour key of a tRNS chunk; nullopt when it is too short for the
// colour type.
std::optional<std::string> MaskText(int colorType, std::string_view t) {
  // Each component is written twice, as a range whose two ends coincide: grey 5 gives "5 5 ".
  if (colorType == 0) {
    if (t.size() < 2) return std::nullopt;
    const std::string v = std::to_string(Be16(t, 0));
    return v + " " + v + " ";
  }
  if (colorType == 2) {
    if (t.size() < 6) return std::nullopt;
    const std::string r = std::to_string(Be16(t, 0));
    const std::string g = std::to_string(Be16(t, 2));
    const std::string b = std::to_string(Be16(t, 4));
    return r + " " + r + " " + g + " " + g + " " + b + " " + b;
  }
  // For a palette, t holds one alpha per entry, and the position of the first zero is the index to
  // mask: alphas 255, 0, 0 give "1 1 ". Without a zero the key is empty.
  const size_t zero = t.find('\0');
  if (zero == std::string_view::npos) return std::string();
  return std::to_string(zero) + " " + std::to_string(zero) + " ";
}

std::variant<PngImage, std::string> Read(std::string_view b) {
  static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (b.size() < 8 || b.substr(0, 8) != std::string_view(reinterpret_cast<const char*>(kSignature), 8)) {
    return std::string("Not a PNG file: ");
  }
  const std::optional<Chunk> ihdr = ChunkAt(b, 8);
  if (!ihdr || ihdr->type != "IHDR" || ihdr->data.size() != 13) return std::string(kIncorrect);
  if (!CrcMatches(b, 8, *ihdr)) return Invalid("CRC errato nel blocco IHDR");
  PngImage png;
  png.width = Be32(ihdr->data, 0);
  png.height = Be32(ihdr->data, 4);
  png.depth = static_cast<unsigned char>(ihdr->data[8]);
  png.colorType = static_cast<unsigned char>(ihdr->data[9]);
  if (png.width == 0 || png.height == 0 || png.width > 0x7FFFFFFFu || png.height > 0x7FFFFFFFu) {
    return std::string(kIncorrect);
  }
  if (png.depth > 8) return std::string("16-bit depth not supported: ");
  if (png.colorType != 0 && png.colorType != 2 && png.colorType != 3) return std::string("Alpha channel not supported: ");
  if (!DepthAllowed(png.colorType, png.depth)) {
    return Invalid("profondità " + std::to_string(png.depth) + " non ammessa per il tipo di colore " +
                   std::to_string(png.colorType));
  }
  if (ihdr->data[10] != 0) return std::string("Unknown compression method: ");
  if (ihdr->data[11] != 0) return std::string("Unknown filter method: ");
  if (ihdr->data[12] != 0) return std::string("Interlacing not supported: ");
  // Both sides are below 2^31, so the 64-bit product cannot overflow. Bounding it here limits what
  // the later inflating can cost.
  if (static_cast<uint64_t>(png.width) * png.height > kMaxImagePixels) return TooManyPixels(png.width, png.height);

  size_t at = 8 + 12 + ihdr->data.size();
  bool paletteSeen = false;
  bool ended = false;
  enum { kBefore, kInside, kAfter } idat = kBefore;
  while (!ended) {
    const std::optional<Chunk> chunk = ChunkAt(b, at);
    if (!chunk) return std::string(kIncorrect);
    const std::string type(chunk->type);
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) {
      return Invalid("blocco di tipo non valido");
    }
    if (!CrcMatches(b, at, *chunk)) return Invalid("CRC errato nel blocco " + type);
    // Any other chunk ends the IDAT run, even one that is otherwise ignored. This precedes the
    // type tests so that a later IDAT meets kAfter.
    if (idat == kInside && type != "IDAT") idat = kAfter;
    if (type == "IHDR") {
      return Invalid("IHDR ripetuto");
    } else if (type == "PLTE") {
      if (png.colorType == 0) return Invalid("tavolozza in un'immagine a toni di grigio");
      if (paletteSeen) return Invalid("PLTE ripetuto");
      if (idat != kBefore) return Invalid("PLTE dopo i dati dell'immagine");
      if (chunk->data.empty() || chunk->data.size() % 3 != 0 || chunk->data.size() > 768) {
        return std::string(kIncorrect);
      }
      // Depth 2 allows 4 colours, so 12 bytes pass and 15 do not. A shorter palette is accepted;
      // RowChecker catches indexes beyond it.
      if (png.colorType == 3 && chunk->data.size() / 3 > (size_t{1} << png.depth)) {
        return Invalid("tavolozza di " + std::to_string(chunk->data.size() / 3) + " colori oltre i " +
                       std::to_string(1 << png.depth) + " della profondità " + std::to_string(png.depth));
      }
      paletteSeen = true;
      png.palette = std::string(chunk->data);
    } else if (type == "tRNS") {
      const std::optional<std::string> mask = MaskText(png.colorType, chunk->data);
      if (!mask) return std::string(kIncorrect);
      png.maskText = *mask;
    } else if (type == "IDAT") {
      if (png.colorType == 3 && !paletteSeen) return std::string("Missing palette in: ");
      if (idat == kAfter) return Invalid("blocchi IDAT non consecutivi");
      idat = kInside;
      // Joined because the chunks carry one zlib stream, which may be cut between them at any
      // byte.
      png.data.append(chunk->data);
    } else if (type == "IEND") {
      ended = true;
    } else if (type[0] >= 'A' && type[0] <= 'Z') {
      // An upper-case first letter marks a chunk that a reader may not ignore; unknown lower-case
      // ones are skipped.
      return Invalid("blocco critico sconosciuto " + type);
    }
    at += 12 + chunk->data.size();
  }
  // An IDAT without a palette was refused above, so this catches a file that has neither.
  if (png.colorType == 3 && png.palette.empty()) return std::string("Missing palette in: ");
  if (idat == kBefore) return Invalid("nessun dato dell'immagine");
  if (std::optional<std::string> refusal = CheckImageData(png)) return *refusal;
  return png;
}

}  // namespace png_reader_internal

std::variant<PngImage, std::string> ReadPng(std::string_view bytes) { return png_reader_internal::Read(bytes); }

}  // namespace pdf
