#include "platform/rt/text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/rt/cp1252_vectors.h"

namespace rt {
namespace text_impl {

// Code points of bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the character at s[pos] and returns its length in bytes (at least
// 1). An ill-formed sequence yields kInvalid with length 1, so that a broken
// byte is one character and the next byte is looked at afresh.
size_t Decode(std::string_view s, size_t pos, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t n;
  char32_t v;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, v = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, v = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, v = b0 & 0x07, min = 0x10000;
  } else {
    *cp = kInvalid;
    return 1;
  }
  if (pos + n > s.size()) {
    *cp = kInvalid;
    return 1;
  }
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      *cp = kInvalid;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *cp = kInvalid;
    return 1;
  }
  *cp = v;
  return n;
}

size_t CharBytes(std::string_view s, size_t pos) {
  char32_t cp;
  return Decode(s, pos, &cp);
}

void Append(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t FromByte(unsigned char b) {
  return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t{b};
}

// Local to this file (also in a shared library): the conversion's steps are
// inlined into it.
namespace {

// What LimitCp1252Vectors allows.
std::atomic<Cp1252Vectors> g_widest{Cp1252Vectors::kAvx512};

// The UTF-8 form of every byte of the code page (1, 2 or 3 bytes), padded to
// four so that a form is stored with one unaligned write.
struct Utf8Form {
  char bytes[4];
  uint32_t len;
};

constexpr std::array<Utf8Form, 256> MakeForms() {
  std::array<Utf8Form, 256> forms{};
  for (int b = 0; b <= 0xFF; ++b) {
    const char32_t cp = FromByte(static_cast<unsigned char>(b));
    Utf8Form& f = forms[static_cast<size_t>(b)];
    if (cp < 0x80) {
      f = {{static_cast<char>(cp), 0, 0, 0}, 1};
    } else if (cp < 0x800) {
      f = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0, 0}, 2};
    } else {
      f = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F)), 0},
           3};
    }
  }
  return forms;
}

constexpr std::array<Utf8Form, 256> kForms = MakeForms();

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The high bit of each byte of `word` that lies in 0x80-0x9F, the part of
// the code page whose forms are not Latin-1's.
uint64_t C1Bytes(uint64_t word) {
  const uint64_t x = (word & 0xE0E0E0E0E0E0E0E0ull) ^ kHighBits;  // 0 where the byte is 100xxxxx
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// Writes the forms of p[0, n) at out, a byte at a time; returns the end.
char* FillBytes(const char* p, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) {
    const Utf8Form& f = kForms[static_cast<unsigned char>(p[i])];
    for (uint32_t k = 0; k < f.len; ++k) *out++ = f.bytes[k];
  }
  return out;
}

// The forms of p[0, 8) at out, each written four bytes wide: the output must
// have room for 25 bytes. Returns the end of the forms.
char* FillEightWide(const char* p, char* out) {
  for (size_t k = 0; k < 8; ++k) {
    const Utf8Form& f = kForms[static_cast<unsigned char>(p[k])];
    std::memcpy(out, f.bytes, 4);
    out += f.len;
  }
  return out;
}

// As FillBytes, eight bytes at a time while the output has room for the
// widest eight (24 bytes, the last form written four bytes wide): ASCII is
// copied a word at a time, the rest through the table. Returns the bytes
// converted; *end moves on.
size_t FillWords(const char* p, size_t n, char** end, const char* limit) {
  char* out = *end;
  size_t i = 0;
  for (; i + 8 <= n && limit - out >= 25; i += 8) {
    const uint64_t word = Load8(p + i);
    if ((word & kHighBits) == 0) {
      std::memcpy(out, &word, 8);
      out += 8;
      continue;
    }
    out = FillEightWide(p + i, out);
  }
  *end = out;
  return i;
}

#if defined(__x86_64__)
// For each mask of the high bytes among eight: which bytes of the
// interleaved (lead, continuation) pairs make their UTF-8 (ASCII keeps its
// lead alone). Lanes not used read as 0.
constexpr std::array<std::array<uint8_t, 16>, 256> MakePairShuffles() {
  std::array<std::array<uint8_t, 16>, 256> table{};
  for (size_t m = 0; m < 256; ++m) {
    size_t j = 0;
    for (size_t i = 0; i < 8; ++i) {
      table[m][j++] = static_cast<uint8_t>(2 * i);
      if ((m >> i) & 1) table[m][j++] = static_cast<uint8_t>(2 * i + 1);
    }
    while (j < 16) table[m][j++] = 0x80;
  }
  return table;
}

constexpr std::array<std::array<uint8_t, 16>, 256> kPairShuffles = MakePairShuffles();

// How many bits each mask of eight has set.
constexpr std::array<uint8_t, 256> MakeHighCounts() {
  std::array<uint8_t, 256> counts{};
  for (size_t m = 0; m < 256; ++m) counts[m] = static_cast<uint8_t>((m & 1) + (m > 1 ? counts[m >> 1] : 0));
  return counts;
}

constexpr std::array<uint8_t, 256> kHighCount = MakeHighCounts();

// As FillWords, sixteen bytes at a time with SSSE3 while the output has room
// for the widest eight and then the widest eight written wide (24 + 25):
// sixteen ASCII bytes are copied at once; eight of ASCII and Latin-1
// (0xA0-0xFF, two bytes each) are expanded by one shuffle, without a branch
// on where the high bytes are; eight that hold a byte of 0x80-0x9F go
// through the table.
__attribute__((target("ssse3"))) size_t FillVector(const char* p, size_t n, char** end, const char* limit) {
  char* out = *end;
  const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i low6 = _mm_set1_epi8(0x3F);
  const __m128i leadC2 = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i belowC0 = _mm_set1_epi8(static_cast<char>(0xBF));
  size_t i = 0;
  for (; i + 16 <= n && limit - out >= 49; i += 16) {
    // Asked for ahead: text read from a mapping is rarely in the cache.
    _mm_prefetch(p + i + 512, _MM_HINT_T0);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(v) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      out += 16;
      continue;
    }
    for (size_t half = 0; half < 16; half += 8) {
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i + half));
      const int mask = _mm_movemask_epi8(b) & 0xFF;
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(b, top3), high)) & 0xFF) != 0) {
        out = FillEightWide(p + i + half, out);
        continue;
      }
      // Latin-1: lead 0xC2 below 0xC0, 0xC3 from it; continuation 10xxxxxx.
      const __m128i isHigh = _mm_cmplt_epi8(b, _mm_setzero_si128());
      const __m128i fromC0 = _mm_and_si128(_mm_cmpgt_epi8(b, belowC0), isHigh);
      const __m128i lead =
          _mm_or_si128(_mm_andnot_si128(isHigh, b), _mm_and_si128(isHigh, _mm_sub_epi8(leadC2, fromC0)));
      const __m128i cont = _mm_or_si128(_mm_and_si128(b, low6), high);
      const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairShuffles[static_cast<size_t>(mask)].data()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_unpacklo_epi8(lead, cont), shuffle));
      out += 8 + kHighCount[static_cast<size_t>(mask)];
    }
  }
  *end = out;
  return i;
}

// The forms of 0x80-0x9F as 32-bit lanes (first byte lowest, unused bytes 0).
constexpr std::array<uint32_t, 32> MakeC1Lanes() {
  std::array<uint32_t, 32> lanes{};
  for (size_t k = 0; k < 32; ++k) {
    const Utf8Form& f = kForms[0x80 + k];
    for (uint32_t j = 0; j < f.len; ++j) lanes[k] |= static_cast<uint32_t>(static_cast<unsigned char>(f.bytes[j])) << (8 * j);
  }
  return lanes;
}

alignas(64) constexpr std::array<uint32_t, 32> kC1Lanes = MakeC1Lanes();

// Sixteen bytes of any kind with AVX-512 (VBMI2), stored 64 bytes wide:
// each byte's form is made in a 32-bit lane of its own (ASCII as it is,
// Latin-1 by arithmetic, 0x80-0x9F from a 32-entry table held in two
// registers; a lane's unused bytes 0), then those bytes are squeezed out by
// one compress. The zero-masked forms over every lane stand for the plain
// ones, which trip GCC 12's uninitialised-value warning inside its headers.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) inline char* FillSixteenWide(__m128i v, char* out) {
  constexpr __mmask16 kAll = 0xFFFF;
  const __m512i x80 = _mm512_set1_epi32(0x80);
  const __m512i b = _mm512_maskz_cvtepu8_epi32(kAll, v);
  // Latin-1: lead 0xC0 | b >> 6, continuation 0x80 | (b & 0x3F).
  const __m512i pair =
      _mm512_or_si512(_mm512_or_si512(_mm512_maskz_srli_epi32(kAll, b, 6), _mm512_set1_epi32(0x80C0)),
                      _mm512_maskz_slli_epi32(kAll, _mm512_and_si512(b, _mm512_set1_epi32(0x3F)), 8));
  const __mmask16 c1 = _mm512_cmplt_epu32_mask(_mm512_sub_epi32(b, x80), _mm512_set1_epi32(0x20));
  __m512i forms = _mm512_mask_mov_epi32(b, _mm512_cmpge_epu32_mask(b, x80), pair);
  forms = _mm512_mask_mov_epi32(forms, c1,
                                _mm512_permutex2var_epi32(_mm512_load_si512(kC1Lanes.data()), b,
                                                          _mm512_load_si512(kC1Lanes.data() + 16)));
  // The first byte of a lane is always part of its form (NUL included).
  const uint64_t keep = _cvtmask64_u64(_mm512_test_epi8_mask(forms, forms)) | 0x1111111111111111ull;
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(_cvtu64_mask64(keep), forms));
  return out + _mm_popcnt_u64(keep);
}

// As FillVector with AVX-512, sixteen bytes a round while the output has
// room for a 64-byte store: plain ASCII is copied, the rest goes through
// FillSixteenWide without a branch on what it holds (a branch on whether a
// round holds 0x80-0x9F was a guess the processor missed often on accented
// text, and cost more than it saved).
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) size_t FillAvx512(const char* p, size_t n, char** end, const char* limit) {
  char* out = *end;
  size_t i = 0;
  for (; i + 16 <= n && limit - out >= 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(v) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      out += 16;
      continue;
    }
    out = FillSixteenWide(v, out);
  }
  *end = out;
  return i;
}

// Which of the bytes 0x80-0x8F and 0x90-0x9F have a three-byte form (0xFF),
// in the order of their low four bits.
constexpr std::array<uint8_t, 16> ThreeByteFlags(size_t from) {
  std::array<uint8_t, 16> flags{};
  for (size_t k = 0; k < 16; ++k) flags[k] = kForms[from + k].len == 3 ? 0xFF : 0;
  return flags;
}

constexpr std::array<uint8_t, 16> kThreeBytes80 = ThreeByteFlags(0x80);
constexpr std::array<uint8_t, 16> kThreeBytes90 = ThreeByteFlags(0x90);

// The bytes the UTF-8 of p[0, n) takes beyond n, sixteen input bytes at a
// time with SSSE3 and without a branch on what they hold (accented text
// makes such branches a guess): each lane counts its high bytes and its
// three-byte forms, summed every 255 rounds before a lane overflows. *done
// is how many bytes were looked at (a multiple of sixteen).
__attribute__((target("ssse3"))) size_t SizeVector(const char* p, size_t n, size_t* done) {
  const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i c1 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i flags80 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kThreeBytes80.data()));
  const __m128i flags90 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kThreeBytes90.data()));
  size_t extra = 0;
  size_t i = 0;
  while (i + 16 <= n) {
    __m128i counts = _mm_setzero_si128();
    for (size_t round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i index = _mm_and_si128(v, low4);
      const __m128i upper = _mm_cmpeq_epi8(_mm_and_si128(v, bit4), bit4);
      const __m128i flags = _mm_or_si128(_mm_and_si128(upper, _mm_shuffle_epi8(flags90, index)),
                                         _mm_andnot_si128(upper, _mm_shuffle_epi8(flags80, index)));
      const __m128i threeBytes = _mm_and_si128(flags, _mm_cmpeq_epi8(_mm_and_si128(v, top3), c1));
      counts = _mm_sub_epi8(counts, _mm_cmplt_epi8(v, _mm_setzero_si128()));
      counts = _mm_sub_epi8(counts, threeBytes);
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    extra += static_cast<size_t>(_mm_cvtsi128_si64(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
  *done = i;
  return extra;
}

// The widest path this processor has, within what LimitCp1252Vectors allows.
Cp1252Vectors Widest() {
  static const Cp1252Vectors has = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt")) {
      return Cp1252Vectors::kAvx512;
    }
    return __builtin_cpu_supports("ssse3") ? Cp1252Vectors::kSsse3 : Cp1252Vectors::kNone;
  }();
  return std::min(has, g_widest.load(std::memory_order_relaxed));
}
#endif

}  // namespace

// The code-page byte of a character, or -1 when the page cannot hold it.
int ToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Byte offset of the character that starts `chars` characters into s (the
// size of s when it holds fewer).
size_t ByteOffset(std::string_view s, size_t chars) {
  size_t pos = 0;
  while (chars > 0 && pos < s.size()) {
    pos += CharBytes(s, pos);
    --chars;
  }
  return pos;
}

// Number of characters in s[0, bytes).
size_t CharsBefore(std::string_view s, size_t bytes) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < bytes && pos < s.size()) {
    pos += CharBytes(s, pos);
    ++count;
  }
  return count;
}

std::string_view FirstChar(std::string_view s) {
  if (s.empty()) return " ";
  return s.substr(0, CharBytes(s, 0));
}

char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0xFF: return 0x178;
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    default: return c;
  }
}

char32_t LowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x178: return 0xFF;
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    default: return c;
  }
}

template <typename Map>
std::string MapCase(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp;
    const size_t n = Decode(s, pos, &cp);
    if (cp == kInvalid) {
      out.append(s.substr(pos, n));
    } else {
      Append(&out, map(cp));
    }
    pos += n;
  }
  return out;
}

std::string Repeat(std::string_view unit, size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(unit);
  return out;
}

}  // namespace text_impl


size_t Cp1252ToUtf8Size(const char* bytes, size_t n) {
  // Every high byte takes one byte more; those of 0x80-0x9F that stand for
  // characters past U+07FF one more again.
  size_t size = n;
  size_t i = 0;
#if defined(__x86_64__)
  if (text_impl::Widest() >= Cp1252Vectors::kSsse3) size += text_impl::SizeVector(bytes, n, &i);
#endif
  for (; i + 8 <= n; i += 8) {
    const uint64_t word = text_impl::Load8(bytes + i);
    const uint64_t high = word & text_impl::kHighBits;
    if (high == 0) continue;
    // One per high byte: their high bits, moved to the low bit of each byte, summed.
    size += static_cast<size_t>(((high >> 7) * 0x0101010101010101ull) >> 56);
    if (text_impl::C1Bytes(word) == 0) continue;
    for (size_t k = 0; k < 8; ++k) size += text_impl::kForms[static_cast<unsigned char>(bytes[i + k])].len == 3;
  }
  for (; i < n; ++i) size += text_impl::kForms[static_cast<unsigned char>(bytes[i])].len - 1;
  return size;
}

size_t Cp1252ToUtf8Into(const char* bytes, size_t n, char* out, size_t room) {
  // The wide writes reach past the forms they store: they run while the
  // output has room for them, the rest goes a byte at a time.
  char* const start = out;
  const char* const limit = out + room;
  size_t done = 0;
#if defined(__x86_64__)
  const Cp1252Vectors widest = text_impl::Widest();
  if (widest == Cp1252Vectors::kAvx512) {
    done = text_impl::FillAvx512(bytes, n, &out, limit);
  } else if (widest == Cp1252Vectors::kSsse3) {
    done = text_impl::FillVector(bytes, n, &out, limit);
  }
#endif
  done += text_impl::FillWords(bytes + done, n - done, &out, limit);
  return static_cast<size_t>(text_impl::FillBytes(bytes + done, n - done, out) - start);
}

void LimitCp1252Vectors(Cp1252Vectors widest) { text_impl::g_widest = widest; }

std::string Cp1252ToUtf8(std::string_view bytes) {
  const size_t size = Cp1252ToUtf8Size(bytes.data(), bytes.size());
  // Plain ASCII, most text, is the same in UTF-8.
  if (size == bytes.size()) return std::string(bytes);
  std::string out(size, '\0');
  Cp1252ToUtf8Into(bytes.data(), bytes.size(), out.data(), size);
  return out;
}

bool Utf8ToCp1252Exact(std::string_view utf8, std::string* out) {
  out->clear();
  out->reserve(utf8.size());
  bool exact = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    pos += text_impl::Decode(utf8, pos, &cp);
    const int b = cp == text_impl::kInvalid ? -1 : text_impl::ToByte(cp);
    if (b < 0) {
      out->push_back('?');
      exact = false;
    } else {
      out->push_back(static_cast<char>(b));
    }
  }
  return exact;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  Utf8ToCp1252Exact(utf8, &out);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    pos += text_impl::Decode(text, pos, &cp);
    if (cp == text_impl::kInvalid) return false;
  }
  return true;
}

size_t Len(std::string_view s) { return text_impl::CharsBefore(s, s.size()); }

std::string SubStr(std::string_view s, long start, long count) {
  const long len = static_cast<long>(Len(s));
  long from;  // 0-based
  if (start > 0) {
    from = start - 1;
  } else if (start < 0) {
    from = len + start;
    if (from < 0) from = 0;
  } else {
    from = 0;
  }
  if (from >= len || count == 0) return "";
  const long take = (count < 0 || count > len - from) ? len - from : count;
  const size_t b = text_impl::ByteOffset(s, static_cast<size_t>(from));
  const std::string_view rest = s.substr(b);
  return std::string(rest.substr(0, text_impl::ByteOffset(rest, static_cast<size_t>(take))));
}

std::string Left(std::string_view s, long n) {
  if (n <= 0) return "";
  return std::string(s.substr(0, text_impl::ByteOffset(s, static_cast<size_t>(n))));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return "";
  const long len = static_cast<long>(Len(s));
  if (n >= len) return std::string(s);
  return std::string(s.substr(text_impl::ByteOffset(s, static_cast<size_t>(len - n))));
}

std::string PadR(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  return std::string(s) + text_impl::Repeat(text_impl::FirstChar(fill), static_cast<size_t>(n) - len);
}

std::string PadL(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  return text_impl::Repeat(text_impl::FirstChar(fill), static_cast<size_t>(n) - len) + std::string(s);
}

std::string PadC(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  const size_t missing = static_cast<size_t>(n) - len;
  const std::string_view f = text_impl::FirstChar(fill);
  return text_impl::Repeat(f, missing / 2) + std::string(s) + text_impl::Repeat(f, missing - missing / 2);
}

std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string RTrim(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(s.substr(0, end + 1));
}

std::string LTrim(std::string_view s) {
  const size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? "" : std::string(s.substr(begin));
}

std::string Upper(std::string_view s) { return text_impl::MapCase(s, text_impl::UpperOf); }
std::string Lower(std::string_view s) { return text_impl::MapCase(s, text_impl::LowerOf); }

// UTF-8 is self-synchronising: a byte match of valid text starts on a
// character boundary, so the byte search needs only the position converted.
size_t At(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  const size_t b = hay.find(needle);
  return b == std::string_view::npos ? 0 : text_impl::CharsBefore(hay, b) + 1;
}

size_t RAt(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  const size_t b = hay.rfind(needle);
  return b == std::string_view::npos ? 0 : text_impl::CharsBefore(hay, b) + 1;
}

std::string StrTran(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string Stuff(std::string_view s, long start, long deleteCount, std::string_view insert) {
  const size_t at = text_impl::ByteOffset(s, start <= 0 ? 0 : static_cast<size_t>(start - 1));
  const std::string_view tail = s.substr(at);
  const size_t skip = text_impl::ByteOffset(tail, deleteCount <= 0 ? 0 : static_cast<size_t>(deleteCount));
  std::string out(s.substr(0, at));
  out.append(insert);
  out.append(tail.substr(skip));
  return out;
}

std::string Replicate(std::string_view s, long n) {
  return n <= 0 ? "" : text_impl::Repeat(s, static_cast<size_t>(n));
}

std::string Space(long n) { return n <= 0 ? "" : std::string(static_cast<size_t>(n), ' '); }

std::string Chr(int code) {
  if (code < 0 || code > 255) return "";
  std::string out;
  text_impl::Append(&out, text_impl::FromByte(static_cast<unsigned char>(code)));
  return out;
}

int Asc(std::string_view s) {
  if (s.empty()) return 0;
  char32_t cp;
  text_impl::Decode(s, 0, &cp);
  const int b = cp == text_impl::kInvalid ? -1 : text_impl::ToByte(cp);
  return b < 0 ? '?' : b;
}

bool EqualInexact(std::string_view left, std::string_view right) {
  if (right.size() <= left.size()) return left.substr(0, right.size()) == right;
  return right.substr(0, left.size()) == left &&
         right.find_first_not_of(' ', left.size()) == std::string_view::npos;
}

bool EqualExact(std::string_view a, std::string_view b) { return a == b; }

}  // namespace rt
