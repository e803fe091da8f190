// UTF-8 / UTF-16 / UTF-32 conversion and the 16-bit string functions.
#define LOG_TAG "unicode"

#include "utils/Unicode.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "log/log.h"

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kReplacementChar = 0xFFFD;

// UTF-8 bytes of one code point; 0 for surrogates and values past U+10FFFF,
// which are dropped from the output.
size_t utf32CodepointUtf8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return (cp >= 0xD800 && cp <= 0xDFFF) ? 0 : 3;
  if (cp <= kMaxCodePoint) return 4;
  return 0;
}

void utf32CodepointToUtf8(char* dst, char32_t cp, size_t bytes) {
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  switch (bytes) {
    case 4:
      out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      cp >>= 6;
      [[fallthrough]];
    case 3:
      out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      cp >>= 6;
      [[fallthrough]];
    case 2:
      out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      cp >>= 6;
      [[fallthrough]];
    case 1: {
      static constexpr uint8_t kLeadMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
      out[0] = static_cast<uint8_t>(cp | kLeadMark[bytes]);
      break;
    }
    default:
      break;
  }
}

// The code point at `*pos` of a UTF-16 string ending at `end`; a high
// surrogate followed by a low one forms a pair, every other unit stands alone.
char32_t nextUtf16CodePoint(const char16_t*& pos, const char16_t* end) {
  char32_t unit = *pos++;
  if ((unit & 0xFC00) == 0xD800 && pos < end && (*pos & 0xFC00) == 0xDC00) {
    char32_t low = *pos++;
    return (((unit - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
  }
  return unit;
}

// Bytes of the UTF-8 sequence that `lead` starts, by the lead byte alone:
// 0x00-0xBF one (a stray continuation byte is a character of its own),
// 0xC0-0xDF two, 0xE0-0xEF three, 0xF0-0xFF four.
size_t utf8SequenceLength(uint8_t lead) { return ((0xE5000000u >> ((lead >> 3) & 0x1E)) & 3) + 1; }

// Decodes one sequence of `length` bytes. Continuation markers are not
// checked and overlong forms are accepted; only a value past U+10FFFF is
// replaced, so that no out-of-range surrogates can come of it.
char32_t decodeUtf8(const uint8_t* src, size_t length) {
  static constexpr uint8_t kLeadMask[5] = {0, 0xFF, 0x1F, 0x0F, 0x07};
  char32_t cp = src[0] & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (src[i] & 0x3F);
  return cp > kMaxCodePoint ? kReplacementChar : cp;
}

template <typename Char>
ssize_t utfToUtf8Length(const Char* src, size_t src_len) {
  if (src == nullptr || src_len == 0) return -1;
  size_t total = 0;
  const Char* const end = src + src_len;
  while (src < end) {
    char32_t cp;
    if constexpr (sizeof(Char) == 2) {
      cp = nextUtf16CodePoint(src, end);
    } else {
      cp = *src++;
    }
    size_t bytes = utf32CodepointUtf8Length(cp);
    if (total > static_cast<size_t>(SSIZE_MAX) - bytes) return -1;
    total += bytes;
  }
  return static_cast<ssize_t>(total);
}

template <typename Char>
void utfToUtf8(const Char* src, size_t src_len, char* dst, size_t dst_len) {
  if (src == nullptr || src_len == 0 || dst == nullptr) return;
  const Char* const end = src + src_len;
  while (src < end) {
    char32_t cp;
    if constexpr (sizeof(Char) == 2) {
      cp = nextUtf16CodePoint(src, end);
    } else {
      cp = *src++;
    }
    size_t bytes = utf32CodepointUtf8Length(cp);
    LOG_ALWAYS_FATAL_IF(dst_len < bytes, "%zu < %zu", dst_len, bytes);
    utf32CodepointToUtf8(dst, cp, bytes);
    dst += bytes;
    dst_len -= bytes;
  }
  LOG_ALWAYS_FATAL_IF(dst_len < 1, "%zu < 1", dst_len);
  *dst = '\0';
}

}  // namespace

int strcmp16(const char16_t* s1, const char16_t* s2) {
  while (*s1 == *s2 && *s1 != 0) {
    ++s1;
    ++s2;
  }
  return static_cast<int>(*s1) - static_cast<int>(*s2);
}

int strncmp16(const char16_t* s1, const char16_t* s2, size_t n) {
  for (; n > 0; --n, ++s1, ++s2) {
    if (*s1 != *s2) return static_cast<int>(*s1) - static_cast<int>(*s2);
    if (*s1 == 0) break;
  }
  return 0;
}

size_t strlen16(const char16_t* s) {
  const char16_t* p = s;
  while (*p) ++p;
  return static_cast<size_t>(p - s);
}

size_t strnlen16(const char16_t* s, size_t maxlen) {
  size_t n = 0;
  while (n < maxlen && s[n] != 0) ++n;
  return n;
}

char16_t* strstr16(const char16_t* src, const char16_t* target) {
  const size_t targetLen = strlen16(target);
  if (targetLen == 0) return const_cast<char16_t*>(src);
  for (; *src != 0; ++src) {
    if (*src == *target && strncmp16(src, target, targetLen) == 0) {
      return const_cast<char16_t*>(src);
    }
  }
  return nullptr;
}

int strzcmp16(const char16_t* s1, size_t n1, const char16_t* s2, size_t n2) {
  const size_t n = n1 < n2 ? n1 : n2;
  size_t i = 0;
  // Names share long beginnings ("string_0012", "string_0013"): skip the
  // equal units four at a time, then compare unit by unit.
  for (; i + 4 <= n; i += 4) {
    uint64_t a;
    uint64_t b;
    memcpy(&a, s1 + i, sizeof(a));
    memcpy(&b, s2 + i, sizeof(b));
    if (a != b) break;
  }
  for (; i < n; ++i) {
    const int d = static_cast<int>(s1[i]) - static_cast<int>(s2[i]);
    if (d != 0) return d;
  }
  if (n1 < n2) return -static_cast<int>(s2[n]);
  if (n1 > n2) return static_cast<int>(s1[n]);
  return 0;
}

ssize_t utf32_to_utf8_length(const char32_t* src, size_t src_len) {
  return utfToUtf8Length(src, src_len);
}

void utf32_to_utf8(const char32_t* src, size_t src_len, char* dst, size_t dst_len) {
  utfToUtf8(src, src_len, dst, dst_len);
}

ssize_t utf16_to_utf8_length(const char16_t* src, size_t src_len) {
  return utfToUtf8Length(src, src_len);
}

void utf16_to_utf8(const char16_t* src, size_t src_len, char* dst, size_t dst_len) {
  utfToUtf8(src, src_len, dst, dst_len);
}

ssize_t utf8_to_utf16_length(const uint8_t* src, size_t src_len, bool overreadIsFatal) {
  if (src == nullptr) return src_len == 0 ? 0 : -1;
  size_t units = 0;
  size_t pos = 0;
  while (pos < src_len) {
    const size_t length = utf8SequenceLength(src[pos]);
    if (length > src_len - pos) {
      LOG_ALWAYS_FATAL_IF(overreadIsFatal, "Attempt to overread computing length of utf8 string");
      return -1;
    }
    const char32_t cp = decodeUtf8(src + pos, length);
    pos += length;
    units += cp > 0xFFFF ? 2 : 1;
  }
  return static_cast<ssize_t>(units);
}

char16_t* utf8_to_utf16_no_null_terminator(const uint8_t* src, size_t srcLen, char16_t* dst,
                                           size_t dstLen) {
  if (src == nullptr || dst == nullptr) return dst;
  char16_t* const dstEnd = dst + dstLen;
  size_t pos = 0;
  while (pos < srcLen && dst < dstEnd) {
    const size_t length = utf8SequenceLength(src[pos]);
    // A sequence cut off by the end of the input is never read past it.
    if (length > srcLen - pos) break;
    char32_t cp = decodeUtf8(src + pos, length);
    pos += length;
    if (cp <= 0xFFFF) {
      *dst++ = static_cast<char16_t>(cp);
      continue;
    }
    cp -= 0x10000;
    *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    if (dst == dstEnd) {
      // No room for the low half: point at the high half so that the
      // caller's terminating zero replaces it.
      return dst - 1;
    }
    *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return dst;
}

char16_t* utf8_to_utf16(const uint8_t* src, size_t srcLen, char16_t* dst, size_t dstLen) {
  LOG_ALWAYS_FATAL_IF(dstLen == 0, "u16len is %zu", dstLen);
  if (dst == nullptr) return nullptr;
  char16_t* end = utf8_to_utf16_no_null_terminator(src, srcLen, dst, dstLen - 1);
  *end = 0;
  return end;
}
