#include "pdf/jpeg_info.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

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
  bool adobe = false;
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
    if (marker == 0xEE && length >= 7 && b.substr(pos + 2, 5) == "Adobe") adobe = true;
    if (IsStartOfFrame(marker)) {
      if (length < 8) return std::nullopt;
      JpegInfo info;
      info.adobe = adobe;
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

namespace pdf {

namespace {

struct FrameComponent {
  int id = 0;
  int quantTable = 0;
};

bool IsSupportedFrame(int marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

// The quantisation tables of a DQT segment.
std::optional<std::string> ReadQuantTables(std::string_view seg, bool defined[4]) {
  size_t at = 0;
  while (at < seg.size()) {
    const int precision = static_cast<unsigned char>(seg[at]) >> 4;
    const int table = static_cast<unsigned char>(seg[at]) & 0x0F;
    const size_t size = 1 + 64 * static_cast<size_t>(precision + 1);
    if (precision > 1 || table > 3 || seg.size() - at < size) return "tabella di quantizzazione (DQT) non valida";
    defined[table] = true;
    at += size;
  }
  return std::nullopt;
}

// The Huffman tables of a DHT segment; a table whose codes overflow their
// lengths is refused as a decoder would.
std::optional<std::string> ReadHuffmanTables(std::string_view seg, bool dc[4], bool ac[4]) {
  size_t at = 0;
  while (at < seg.size()) {
    const int tableClass = static_cast<unsigned char>(seg[at]) >> 4;
    const int table = static_cast<unsigned char>(seg[at]) & 0x0F;
    if (tableClass > 1 || table > 3 || seg.size() - at < 17) return "tabella di Huffman (DHT) non valida";
    size_t symbols = 0;
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
      const int count = static_cast<unsigned char>(seg[at + static_cast<size_t>(length)]);
      symbols += static_cast<size_t>(count);
      code += static_cast<uint32_t>(count);
      if (code >= (uint32_t{1} << length)) return "tabella di Huffman (DHT) non valida";
      code <<= 1;
    }
    if (symbols == 0 || symbols > 256 || seg.size() - at - 17 < symbols) return "tabella di Huffman (DHT) non valida";
    (tableClass == 0 ? dc : ac)[table] = true;
    at += 17 + symbols;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> JpegFault(std::string_view b) {
  const auto byte = [&b](size_t at) { return static_cast<unsigned char>(b[at]); };
  if (b.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8) return "manca il marcatore d'inizio (SOI)";
  std::vector<FrameComponent> frame;
  bool frameSeen = false;
  bool progressive = false;
  bool quant[4] = {}, dc[4] = {}, ac[4] = {};
  std::set<int> scanned;
  size_t pos = 2;
  for (;;) {
    if (pos >= b.size()) return "manca il marcatore di fine (EOI)";
    if (byte(pos) != 0xFF) return "dati estranei tra i segmenti";
    while (pos < b.size() && byte(pos) == 0xFF) ++pos;  // fill bytes
    if (pos >= b.size()) return "manca il marcatore di fine (EOI)";
    const int marker = byte(pos++);
    if (marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0x00 || marker == 0xD8) return "marcatore fuori posto";
    if (b.size() - pos < 2) return "segmento interrotto dalla fine del file";
    const size_t length = static_cast<size_t>(Be16(b, pos));
    if (length < 2 || length > b.size() - pos) return "segmento interrotto dalla fine del file";
    const std::string_view seg = b.substr(pos + 2, length - 2);
    pos += length;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (!IsSupportedFrame(marker)) return "codifica JPEG non supportata: solo sequenziale o progressiva di Huffman";
      if (frameSeen) return "più di un'intestazione di fotogramma (SOF)";
      frameSeen = true;
      progressive = marker == 0xC2;
      if (seg.size() < 6) return "intestazione di fotogramma (SOF) non valida";
      const int components = static_cast<unsigned char>(seg[5]);
      if (seg[0] != 8) return "campioni di " + std::to_string(static_cast<unsigned char>(seg[0])) + " bit non ammessi";
      if (Be16(seg, 1) == 0 || Be16(seg, 3) == 0) return "larghezza o altezza nulla";
      if (components != 1 && components != 3 && components != 4) {
        return std::to_string(components) + " componenti di colore non ammessi";
      }
      if (seg.size() != 6 + 3 * static_cast<size_t>(components)) return "intestazione di fotogramma (SOF) non valida";
      for (int c = 0; c < components; ++c) {
        const size_t at = 6 + 3 * static_cast<size_t>(c);
        const int id = static_cast<unsigned char>(seg[at]);
        const int h = static_cast<unsigned char>(seg[at + 1]) >> 4;
        const int v = static_cast<unsigned char>(seg[at + 1]) & 0x0F;
        const int tq = static_cast<unsigned char>(seg[at + 2]);
        const bool repeated =
            std::any_of(frame.begin(), frame.end(), [id](const FrameComponent& f) { return f.id == id; });
        if (repeated || h < 1 || h > 4 || v < 1 || v > 4 || tq > 3) return "intestazione di fotogramma (SOF) non valida";
        frame.push_back({id, tq});
      }
    } else if (marker == 0xDB) {
      if (std::optional<std::string> fault = ReadQuantTables(seg, quant)) return fault;
    } else if (marker == 0xC4) {
      if (std::optional<std::string> fault = ReadHuffmanTables(seg, dc, ac)) return fault;
    } else if (marker == 0xDA) {
      if (!frameSeen) return "scansione (SOS) prima dell'intestazione di fotogramma (SOF)";
      if (seg.empty()) return "scansione (SOS) non valida";
      const size_t count = static_cast<unsigned char>(seg[0]);
      if (count < 1 || count > 4 || seg.size() != 4 + 2 * count) return "scansione (SOS) non valida";
      const int ss = static_cast<unsigned char>(seg[1 + 2 * count]);
      const int se = static_cast<unsigned char>(seg[2 + 2 * count]);
      const int ah = static_cast<unsigned char>(seg[3 + 2 * count]) >> 4;
      if (progressive && (ss > se || se > 63 || (ss == 0 && se != 0) || (ss > 0 && count != 1))) {
        return "scansione progressiva (SOS) non valida";
      }
      for (size_t c = 0; c < count; ++c) {
        const int id = static_cast<unsigned char>(seg[1 + 2 * c]);
        const int td = static_cast<unsigned char>(seg[2 + 2 * c]) >> 4;
        const int ta = static_cast<unsigned char>(seg[2 + 2 * c]) & 0x0F;
        const auto found =
            std::find_if(frame.begin(), frame.end(), [id](const FrameComponent& f) { return f.id == id; });
        if (found == frame.end() || td > 3 || ta > 3) return "scansione (SOS) di un componente inesistente";
        if (!quant[found->quantTable]) return "manca la tabella di quantizzazione (DQT) " + std::to_string(found->quantTable);
        const bool needDc = progressive ? ss == 0 && ah == 0 : true;
        const bool needAc = progressive ? ss > 0 : true;
        if ((needDc && !dc[td]) || (needAc && !ac[ta])) return "manca una tabella di Huffman (DHT) della scansione";
        scanned.insert(id);
      }
      // The entropy-coded data runs to the next marker that is neither a
      // stuffed 0xFF nor a restart.
      for (;;) {
        if (pos >= b.size() - 1 || b.size() < 2) return "manca il marcatore di fine (EOI)";
        if (byte(pos) != 0xFF) {
          ++pos;
          continue;
        }
        const int next = byte(pos + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          pos += 2;
        } else if (next == 0xFF) {
          ++pos;
        } else {
          break;
        }
      }
    }
  }
  if (!frameSeen) return "manca l'intestazione di fotogramma (SOF)";
  if (scanned.empty()) return "manca la scansione dell'immagine (SOS)";
  for (const FrameComponent& f : frame) {
    if (scanned.count(f.id) == 0) return "il componente " + std::to_string(f.id) + " non ha scansione";
  }
  return std::nullopt;
}

}  // namespace pdf
