// The number forms of value text: integers (decimal or hexadecimal), floats,
// and dimensions and fractions, which pack a unit, a radix and a signed
// 24-bit mantissa into the 32 bits of a complex value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ResTableInternal.h"
#include "base/Strings.h"
#include "quorvexfw/ResTable.h"

namespace quorvex {

using base::IsAsciiSpace;

namespace {

struct UnitEntry {
  const char* name;
  size_t len;
  uint8_t type;
  uint8_t unit;
  float scale;
};

// In search order.
const UnitEntry kUnitNames[] = {
    {"px", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_PX, 1.0f},
    {"dip", 3, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_DIP, 1.0f},
    {"dp", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_DIP, 1.0f},
    {"sp", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_SP, 1.0f},
    {"pt", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_PT, 1.0f},
    {"in", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_IN, 1.0f},
    {"mm", 2, Res_value::TYPE_DIMENSION, Res_value::COMPLEX_UNIT_MM, 1.0f},
    {"%", 1, Res_value::TYPE_FRACTION, Res_value::COMPLEX_UNIT_FRACTION, 1.0f / 100},
    {"%p", 2, Res_value::TYPE_FRACTION, Res_value::COMPLEX_UNIT_FRACTION_PARENT, 1.0f / 100},
};

// The longest number text handed to strtof.
constexpr size_t kMaxFloatText = 126;

// The unit that runs from `text` to the next white space (or the end), with
// `end` moved past it.
const UnitEntry* parseUnit(const char* text, const char** end) {
  size_t len = 0;
  while (text[len] != 0 && !IsAsciiSpace(static_cast<unsigned char>(text[len]))) len++;
  for (const UnitEntry& unit : kUnitNames) {
    if (unit.len == len && memcmp(unit.name, text, len) == 0) {
      *end = text + len;
      return &unit;
    }
  }
  return nullptr;
}

// Packs a value into a complex number: its magnitude scaled by 2^23 chooses
// the radix that keeps the most fraction bits. False when the magnitude does
// not fit the signed 24-bit mantissa, which a stored value could only show
// as a different number.
bool packComplex(float value, uint8_t unit, uint32_t* outData) {
  const bool neg = value < 0;
  const double magnitude = neg ? -static_cast<double>(value) : value;
  const double scaled = magnitude * (1 << 23) + 0.5;
  if (!(scaled < 18446744073709551616.0)) return false;  // 2^64
  const uint64_t bits = static_cast<uint64_t>(scaled);

  // A whole number reads best as 23p0; otherwise the smallest radix whose
  // integer part holds the value.
  int radix = Res_value::COMPLEX_RADIX_23p0;
  int shift = 23;
  const bool whole = (bits & 0x7fffff) == 0;
  if (!whole && bits < (1ULL << 23)) {
    radix = Res_value::COMPLEX_RADIX_0p23;
    shift = 0;
  } else if (!whole && bits < (1ULL << 31)) {
    radix = Res_value::COMPLEX_RADIX_8p15;
    shift = 8;
  } else if (!whole && bits < (1ULL << 39)) {
    radix = Res_value::COMPLEX_RADIX_16p7;
    shift = 16;
  }
  uint64_t mantissa = bits >> shift;
  // -2^23 is the one magnitude only a negative mantissa holds.
  if (mantissa > (neg ? 0x800000u : 0x7fffffu)) return false;
  if (neg) mantissa = (0 - mantissa) & Res_value::COMPLEX_MANTISSA_MASK;
  *outData = (static_cast<uint32_t>(unit) << Res_value::COMPLEX_UNIT_SHIFT) |
             (static_cast<uint32_t>(radix) << Res_value::COMPLEX_RADIX_SHIFT) |
             (static_cast<uint32_t>(mantissa) << Res_value::COMPLEX_MANTISSA_SHIFT);
  return true;
}

const char* skipSpaces(const char* p) {
  while (*p != 0 && IsAsciiSpace(static_cast<unsigned char>(*p))) p++;
  return p;
}

}  // namespace

bool U16StringToInt(const char16_t* s, size_t len, Res_value* outValue) {
  while (len > 0 && IsAsciiSpace(*s)) {
    s++;
    len--;
  }
  if (len == 0) return false;

  size_t i = 0;
  bool neg = false;
  if (s[i] == u'-') {
    neg = true;
    i++;
  }
  if (i >= len || s[i] < u'0' || s[i] > u'9') return false;

  uint64_t val = 0;
  bool isHex = false;
  if (i + 1 < len && s[i] == u'0' && s[i + 1] == u'x') {
    if (neg) return false;
    isHex = true;
    i += 2;
    if (i >= len || hexDigitValue(s[i]) < 0) return false;
    for (; i < len && hexDigitValue(s[i]) >= 0; i++) {
      val = (val << 4) | static_cast<uint64_t>(hexDigitValue(s[i]));
      if (val > 0xffffffffu) return false;
    }
  } else {
    const uint64_t limit = neg ? 0x80000000u : 0x7fffffffu;
    for (; i < len && s[i] >= u'0' && s[i] <= u'9'; i++) {
      val = val * 10 + static_cast<uint64_t>(s[i] - u'0');
      if (val > limit) return false;
    }
  }
  while (i < len && IsAsciiSpace(s[i])) i++;
  if (i != len) return false;

  if (outValue) {
    outValue->dataType = isHex ? Res_value::TYPE_INT_HEX : Res_value::TYPE_INT_DEC;
    outValue->data = static_cast<uint32_t>(neg ? 0 - val : val);
  }
  return true;
}

bool ResTable::stringToInt(const char16_t* s, size_t len, Res_value* outValue) {
  return U16StringToInt(s, len, outValue);
}

bool ResTable::stringToFloat(const char16_t* s, size_t len, Res_value* outValue) {
  while (len > 0 && IsAsciiSpace(*s)) {
    s++;
    len--;
  }
  if (len == 0 || len > kMaxFloatText) return false;

  char buf[kMaxFloatText + 1];
  for (size_t i = 0; i < len; i++) {
    if (s[i] == 0 || s[i] > 255) return false;
    buf[i] = static_cast<char>(s[i]);
  }
  buf[len] = 0;
  if ((buf[0] < '0' || buf[0] > '9') && buf[0] != '.' && buf[0] != '-' && buf[0] != '+') {
    return false;
  }

  char* numberEnd = nullptr;
  float f = strtof(buf, &numberEnd);
  // "nan", "inf" and numbers beyond the float range have no stored form.
  if (numberEnd == buf || !std::isfinite(f)) return false;
  const char* end = numberEnd;

  if (*end != 0 && !IsAsciiSpace(static_cast<unsigned char>(*end))) {
    const UnitEntry* unit = parseUnit(end, &end);
    if (unit == nullptr || *skipSpaces(end) != 0) return false;
    f *= unit->scale;
    uint32_t data = 0;
    if (!packComplex(f, unit->unit, &data)) return false;
    if (outValue) {
      outValue->dataType = unit->type;
      outValue->data = data;
    }
    return true;
  }

  if (*skipSpaces(end) != 0) return false;
  if (outValue) {
    outValue->dataType = Res_value::TYPE_FLOAT;
    memcpy(&outValue->data, &f, sizeof(f));
  }
  return true;
}

}  // namespace quorvex
