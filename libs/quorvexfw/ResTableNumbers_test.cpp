/*
 * Checks the number parsers against tables of cases, each pairing a text with the type byte and
 * data word it must give. One helper runs a case through a parser passed as a function pointer, so
 * the integer table can be put to both the free function and the ResTable method and hold them to
 * the same answers. The float table covers plain floats, units and the packed bits of complex
 * values. The limit on text length and the characters that must be refused have a test of their
 * own, which builds its strings at run time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

constexpr uint8_t kNone = 0xff;  // the parse fails

// When type is kNone the data field is not compared. The text ends at its first zero, so a case
// with a zero inside cannot be written here and is built as a u16string instead.
struct NumberCase {
  const char16_t* text;
  uint8_t type;
  uint32_t data;
};

// The raw bits of a float, as a TYPE_FLOAT value stores them: 1.5f gives 0x3fc00000. The
// comparison is therefore exact, with no rounding allowance.
uint32_t floatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// Runs one case through the given parser. The fatal assertion leaves only this helper, so the
// caller's loop still goes on to the next case, and the trace names the text that failed.
void expectParse(bool (*parse)(const char16_t*, size_t, Res_value*), const NumberCase& c) {
  const std::u16string text(c.text);
  SCOPED_TRACE(String8(text.data(), text.size()).c_str());
  Res_value v{};
  const bool ok = parse(text.data(), text.size(), &v);
  ASSERT_EQ(c.type != kNone, ok);
  // A refused text ends here, since its out value has no expected contents.
  if (!ok) return;
  EXPECT_EQ(c.type, v.dataType);
  EXPECT_EQ(c.data, v.data) << std::hex << v.data;
  // Without an out value only the answer is given.
  EXPECT_TRUE(parse(text.data(), text.size(), nullptr));
}

// Decimal results are compared as two's complement words, so -2147483648 expects 0x80000000, while
// hexadecimal text may use all 32 bits. Leading zeros do not count against the range, but a ninth
// significant hexadecimal digit does.
TEST(ValueNumbersTest, Integers) {
  const uint8_t dec = Res_value::TYPE_INT_DEC;
  const uint8_t hex = Res_value::TYPE_INT_HEX;
  const NumberCase cases[] = {
      {u"0", dec, 0},
      {u"-0", dec, 0},
      {u"42", dec, 42},
      {u" \t42\r\n", dec, 42},
      {u"007", dec, 7},
      {u"2147483647", dec, 0x7fffffff},
      {u"-2147483648", dec, 0x80000000},
      {u"2147483648", kNone, 0},
      {u"-2147483649", kNone, 0},
      {u"99999999999999999999999", kNone, 0},
      {u"0x1F", hex, 0x1f},
      {u"0xffffffff", hex, 0xffffffff},
      {u"0x00000000ff", hex, 0xff},
      {u"0x100000000", kNone, 0},
      {u"-0x1", kNone, 0},
      {u"0x", kNone, 0},
      {u"0x ", kNone, 0},
      {u"0xg", kNone, 0},
      {u"0X10", kNone, 0},
      {u"-", kNone, 0},
      {u"", kNone, 0},
      {u"   ", kNone, 0},
      {u"+1", kNone, 0},
      {u"4 2", kNone, 0},
      {u"42a", kNone, 0},
      {u"1.0", kNone, 0},
      // Only ASCII white space surrounds a number.
      {u"\u00a042", kNone, 0},
      {u"42\u3000", kNone, 0},
      {u"\u0660", kNone, 0},  // a digit of another script
  };
  for (const NumberCase& c : cases) expectParse(&U16StringToInt, c);
  for (const NumberCase& c : cases) expectParse(&ResTable::stringToInt, c);
}

TEST(ValueNumbersTest, FloatsDimensionsAndFractions) {
  const uint8_t flt = Res_value::TYPE_FLOAT;
  const uint8_t dim = Res_value::TYPE_DIMENSION;
  const uint8_t frac = Res_value::TYPE_FRACTION;
  // Packed results can be worked out by hand. For 0.75px, 0.75 * 2^23 is 0x600000, which is below
  // 2^23, so radix 3 (0p23) keeps it unshifted: 0x600000 << 8, plus 3 << 4, plus unit 0, gives
  // 0x60000030.
  const NumberCase cases[] = {
      {u"1.5", flt, floatBits(1.5f)},
      {u" .5 ", flt, floatBits(0.5f)},
      {u"-.25", flt, floatBits(-0.25f)},
      {u"+2", flt, floatBits(2.0f)},
      {u"1e3", flt, floatBits(1000.0f)},
      {u"2147483648", flt, floatBits(2147483648.0f)},
      {u"abc", kNone, 0},
      {u"", kNone, 0},
      {u"1.5x", kNone, 0},
      {u"1.5 2", kNone, 0},
      // Values without a stored form.
      {u"1e40", kNone, 0},
      {u"-1e40", kNone, 0},
      {u"nan", kNone, 0},
      {u"-nan", kNone, 0},
      {u"+inf", kNone, 0},
      {u"-infinity", kNone, 0},

      // Every unit, whole numbers in radix 23p0.
      {u"12px", dim, 0x00000c00},
      {u"12dip", dim, 0x00000c01},
      {u"12dp", dim, 0x00000c01},
      {u"12sp", dim, 0x00000c02},
      {u"12pt", dim, 0x00000c03},
      {u"12in", dim, 0x00000c04},
      {u"12mm", dim, 0x00000c05},
      {u"0dp", dim, 0x00000001},
      {u" 12dp\t", dim, 0x00000c01},
      {u"-12dp", dim, 0xfffff401},
      {u"12 dp", kNone, 0},
      {u"12DP", kNone, 0},
      {u"12dpx", kNone, 0},
      {u"12dp x", kNone, 0},
      // The radix follows the magnitude: 0p23 below 1, 8p15 below 2^8,
      // 16p7 below 2^16, 23p0 above.
      {u"0.75px", dim, 0x60000030},
      {u"-0.5dp", dim, 0xc0000031},
      {u"1.5dp", dim, 0x00c00021},
      {u"255.5dp", dim, 0x7fc00021},
      {u"256.5dp", dim, 0x00804011},
      {u"65535.5dp", dim, 0x7fffc011},
      {u"65536.5dp", dim, 0x01000001},
      // The 24-bit mantissa holds -2^23 .. 2^23-1.
      {u"8388607px", dim, 0x7fffff00},
      {u"-8388608px", dim, 0x80000000},
      {u"8388608px", kNone, 0},
      {u"-8388609px", kNone, 0},
      {u"1e40dp", kNone, 0},
      {u"1e20dp", kNone, 0},

      {u"50%", frac, 0x40000030},
      {u"50%p", frac, 0x40000031},
      {u"100%", frac, 0x00000100},
      {u"-50%p", frac, 0xc0000031},
      {u"50 %", kNone, 0},
  };
  for (const NumberCase& c : cases) expectParse(&ResTable::stringToFloat, c);
}

TEST(ValueNumbersTest, FloatTextLimits) {
  // 126 characters are read; one more is too many.
  std::u16string longest = u"0." + std::u16string(123, u'0') + u"1";
  // Two characters, 123 zeros and a final 1 make 126. The number is far below the float range and
  // reads as zero, which is finite and so accepted.
  ASSERT_EQ(126u, longest.size());
  Res_value v{};
  EXPECT_TRUE(ResTable::stringToFloat(longest.data(), longest.size(), &v));
  std::u16string tooLong = longest + u"0";
  EXPECT_FALSE(ResTable::stringToFloat(tooLong.data(), tooLong.size(), &v));
  // Leading white space does not count.
  std::u16string padded = u"   " + longest;
  EXPECT_TRUE(ResTable::stringToFloat(padded.data(), padded.size(), &v));

  // Units outside Latin-1 and zero units are refused, not truncated.
  const std::u16string odd[] = {u"12d\u0170", std::u16string(u"12\0dp", 5)};
  // U+0170 cut to eight bits would be 0x70, the letter p, and the text would pass as 12dp. The
  // zero in the second text would end the number early and leave a plain 12.
  for (const std::u16string& s : odd) EXPECT_FALSE(ResTable::stringToFloat(s.data(), s.size(), &v));
}

}  // namespace
