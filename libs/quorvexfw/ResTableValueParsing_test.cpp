/*
 * Checks how the text of an attribute value becomes a typed value. The fixture loads one small
 * platform table and pairs it with an accessor that answers for the package being built. Most
 * tests run rows of texts through parse(), which gathers status, value, collected string and
 * reported messages, and check() compares these with the row. Reports are cleared at the start of
 * a parse, so a row sees its own messages alone, while accessor settings such as the package name
 * or the localization switch last until a test changes them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AttributeTableFixture.h"
#include "ResTableTestAccessor.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// The 0x01 attributes are described by the loaded table and the 0x7f ones by the accessor, so
// rules such as enums, flags and bounds are tested through both sources.
constexpr uint32_t kOrientation = 0x01010000;
constexpr uint32_t kTextStyle = 0x01010001;
constexpr uint32_t kCount = 0x01010002;
constexpr uint32_t kLabel = 0x01010003;
constexpr uint32_t kSummary = 0x01010005;
constexpr uint32_t kOwnEnum = 0x7f010000;
constexpr uint32_t kOwnFlags = 0x7f010001;
constexpr uint32_t kOwnInt = 0x7f010002;
constexpr uint32_t kOwnText = 0x7f010003;

// Stands in a row's type column for a failed parse, so it must differ from any dataType a row
// expects on success.
constexpr uint8_t kFails = 0xff;

// Returns the bit pattern of the float, which is how a float sits in the data field: 1.5f gives
// 0x3fc00000, whereas a cast would give 1. The memcpy avoids reading the float through a pointer
// of another type.
uint32_t floatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// All that one parse yields. After a failure check() still looks at the reports and at the value's
// size and res0, but not at its type or data.
struct Result {
  bool ok;
  Res_value value;
  std::string text;  // the collected string
  std::string reports;
};

class ValueParsingTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs against a table that did
  // not load.
  void SetUp() override {
    mBytes = makeTable(attributeTableSpec());
    ASSERT_EQ(NO_ERROR, mTable.add(mBytes.data(), mBytes.size(), 1));
  }

  // Parses one text with the fixture's table and accessor. An attrID of 0 means no attribute, so
  // attrType alone decides what is allowed.
  Result parse(const char16_t* text, uint32_t attrID = 0, uint32_t attrType = kAttrAny,
               bool coerce = false, bool preserveSpaces = false) {
    mAccessor.clearReports();
    const std::u16string s(text);
    Result r{};
    // Fills the value with a pattern first, so that a size or res0 the parser forgot to write
    // shows up in check(), even when the parse fails.
    memset(&r.value, 0xAB, sizeof(r.value));
    String16 out;
    // No default type is passed, which is why "@" reports a missing type. The app's package is the
    // default package, so "@string/own" finds the same resource as "@com.example.app:string/own".
    r.ok = mTable.stringToValue(&r.value, &out, s.data(), s.size(), preserveSpaces, coerce, attrID,
                                nullptr, &mAppPackage, &mAccessor, nullptr, attrType);
    r.text = String8(out).c_str();
    // Joining the messages into one string lets a single comparison cover their number, order and
    // wording.
    for (const std::string& report : mAccessor.reports()) r.reports += report + "\n";
    return r;
  }

  // Declared before mTable and therefore destroyed after it, because the table was handed a
  // pointer into this buffer.
  std::string mBytes;
  ResTable mTable;
  TestAccessor mAccessor;
  const String16 mAppPackage{u"com.example.app"};
};

// One row: the arguments for parse() and the outcome expected from it. For a string result the
// data column is ignored.
struct Case {
  const char16_t* text;
  uint32_t attrID;
  uint32_t attrType;
  bool coerce;
  uint8_t type;  // kFails: the parse fails
  uint32_t data;
  const char* report;  // every message, each with a newline; "" for none
};

// Compares the reports first, so a wrong status still shows the parser's message. The ASSERT
// leaves this function but not the caller's loop, so later rows still run.
void check(const Case& c, const Result& r) {
  EXPECT_EQ(c.report, r.reports);
  ASSERT_EQ(c.type != kFails, r.ok);
  EXPECT_EQ(sizeof(Res_value), r.value.size);
  EXPECT_EQ(0, r.value.res0);
  if (!r.ok) return;
  EXPECT_EQ(c.type, r.value.dataType);
  // A string's data is the caller's pool index.
  if (c.type != Res_value::TYPE_STRING) {
    EXPECT_EQ(c.data, r.value.data) << std::hex << r.value.data;
  }
}

TEST_F(ValueParsingTest, ReferencesAndThemeAttributes) {
  const uint8_t ref = Res_value::TYPE_REFERENCE;
  const uint8_t dynRef = Res_value::TYPE_DYNAMIC_REFERENCE;
  const uint8_t attr = Res_value::TYPE_ATTRIBUTE;
  const uint8_t dynAttr = Res_value::TYPE_DYNAMIC_ATTRIBUTE;
  const char* notFound = "No resource found that matches the given name\n";
  // The ids read as package, type and entry: 0x01030001 is package 0x01, type 3, entry index 1. A
  // theme attribute may leave out its type, so "?quorvex:label" and "?quorvex:attr/label" give the
  // same id, while a reference without a type fails.
  const Case cases[] = {
      {u"@null", 0, kAttrAny, false, ref, 0, ""},
      {u"  @null\n", 0, kAttrAny, false, ref, 0, ""},
      {u"@empty", 0, kAttrAny, false, Res_value::TYPE_NULL, Res_value::DATA_NULL_EMPTY, ""},
      // References are taken whatever the attribute allows.
      {u"@null", 0, kAttrInteger, false, ref, 0, ""},
      {u"@quorvex:string/ok", 0, kAttrAny, false, ref, 0x01030000, ""},
      {u"@quorvex:string/secret", 0, kAttrAny, false, kFails, 0, "Resource is not public.\n"},
      {u"@*quorvex:string/secret", 0, kAttrAny, false, ref, 0x01030001, ""},
      // Own resources come from the accessor; "@+" creates ids.
      {u"@string/own", 0, kAttrAny, false, ref, 0x7f030000, ""},
      {u"@com.example.app:string/own", 0, kAttrAny, false, ref, 0x7f030000, ""},
      {u"@+id/fresh", 0, kAttrAny, false, ref, 0x7f040000, ""},
      {u"@id/unknown", 0, kAttrAny, false, kFails, 0, notFound},
      {u"@string/missing", 0, kAttrAny, false, kFails, 0, notFound},
      // Package 0x02 is remapped to 0x05 and, being neither the platform's
      // nor the app's, is dynamic; so is a shared library's (0x00).
      {u"@com.lib:string/x", 0, kAttrAny, false, dynRef, 0x05020000, ""},
      {u"@lib:string/shared", 0, kAttrAny, false, dynRef, 0x00050001, ""},
      {u"@quorvex:", 0, kAttrAny, false, kFails, 0, "No resource type specified\n"},
      {u"@string/", 0, kAttrAny, false, kFails, 0, "Resource id cannot be an empty string\n"},
      {u"@", 0, kAttrAny, false, kFails, 0, "No resource type specified\n"},

      {u"?quorvex:attr/label", 0, kAttrAny, false, attr, kLabel, ""},
      {u"?quorvex:label", 0, kAttrAny, false, attr, kLabel, ""},
      {u"?quorvex:attr/hidden", 0, kAttrAny, false, kFails, 0, "Attribute is not public.\n"},
      {u"?ownEnum", 0, kAttrAny, false, attr, kOwnEnum, ""},
      {u"?com.lib:libAttr", 0, kAttrAny, false, dynAttr, 0x05010000, ""},
      {u"?nothing", 0, kAttrAny, false, kFails, 0, notFound},
      {u"?", 0, kAttrAny, false, kFails, 0, "Resource id cannot be an empty string\n"},
  };
  for (const Case& c : cases) {
    // Names the row in failure messages, since the expectations inside check() have the same line
    // for all rows.
    SCOPED_TRACE(String8(c.text).c_str());
    check(c, parse(c.text, c.attrID, c.attrType, c.coerce));
  }
}

TEST_F(ValueParsingTest, PrivacyAndOwnPackage) {
  // The package being built may name its own private resources.
  mAccessor.setPackage(u"quorvex");
  // The same text fails in ReferencesAndThemeAttributes, where the accessor keeps its initial
  // package.
  EXPECT_TRUE(parse(u"@quorvex:string/secret").ok);
  // Theme attributes get no such exemption.
  EXPECT_FALSE(parse(u"?quorvex:attr/hidden").ok);

  // Without an accessor nothing is exempt and nothing is reported.
  Res_value v;
  const std::u16string secret = u"@quorvex:string/secret";
  // Leaves the last argument at its default, under which the private string is refused.
  EXPECT_FALSE(mTable.stringToValue(&v, nullptr, secret.data(), secret.size(), false, false));
  // The final false turns the privacy check off. The arguments before it are spelled out just to
  // reach it.
  EXPECT_TRUE(mTable.stringToValue(&v, nullptr, secret.data(), secret.size(), false, false, 0,
                                   nullptr, nullptr, nullptr, nullptr, kAttrAny, false));
  EXPECT_EQ(0x01030001u, v.data);
}

// Text that looks like a number, color or boolean of a type the attribute does not allow fails
// with a message naming that type. With coerce set and strings allowed, the same text is taken as
// a string instead.
TEST_F(ValueParsingTest, ColorsNumbersAndBooleans) {
  const uint8_t dec = Res_value::TYPE_INT_DEC;
  const uint8_t str = Res_value::TYPE_STRING;
  // Reported when the digits after "#" are too few, of a wrong count or not hexadecimal. Where
  // strings alone are allowed, "#12345" is simply a string.
  const char* badColor = "Color value not valid -- must be #rgb, #argb, #rrggbb, or #aarrggbb\n";
  // Short colors double their digits: #f0a becomes ff, 00, aa with alpha ff, so 0xffff00aa. A
  // dimension keeps its mantissa above the low byte: 12dp is 12 << 8 | 1, or 0x0c01. 50% is 0.5 *
  // 2^23 = 0x400000 in the upper 24 bits plus radix 3 in bits 4 and 5, so 0x40000030. 9000000dp
  // exceeds the largest mantissa, 8388607, and 2147483648 is one past the largest int, so it
  // becomes a float.
  const Case cases[] = {
      {u"#f0a", 0, kAttrAny, false, Res_value::TYPE_INT_COLOR_RGB4, 0xffff00aa, ""},
      {u"#8f0a", 0, kAttrAny, false, Res_value::TYPE_INT_COLOR_ARGB4, 0x88ff00aa, ""},
      {u"#12AbEf", 0, kAttrAny, false, Res_value::TYPE_INT_COLOR_RGB8, 0xff12abef, ""},
      {u"#80123456", 0, kAttrAny, false, Res_value::TYPE_INT_COLOR_ARGB8, 0x80123456, ""},
      {u"#12345", 0, kAttrAny, false, kFails, 0, badColor},
      {u"#", 0, kAttrColor, false, kFails, 0, badColor},
      {u"#ggg", 0, kAttrAny, false, kFails, 0, badColor},
      {u"#fff", 0, kAttrInteger, false, kFails, 0, "Color types not allowed\n"},
      {u"#fff", 0, kAttrString, true, str, 0, ""},
      {u"#12345", 0, kAttrString, false, str, 0, ""},

      {u"12", 0, kAttrAny, false, dec, 12, ""},
      {u"-12", 0, kAttrAny, false, dec, 0xfffffff4, ""},
      {u"0x1F", 0, kAttrAny, false, Res_value::TYPE_INT_HEX, 0x1f, ""},
      {u"10", kCount, kAttrAny, false, dec, 10, ""},
      {u"-5", kCount, kAttrAny, false, dec, 0xfffffffb, ""},
      {u"11", kCount, kAttrAny, false, kFails, 0, "Integer value out of range\n"},
      {u"-6", kCount, kAttrAny, false, kFails, 0, "Integer value out of range\n"},
      {u"100", kOwnInt, kAttrAny, false, dec, 100, ""},
      {u"101", kOwnInt, kAttrAny, false, kFails, 0, "Integer value out of range\n"},
      {u"-1", kOwnInt, kAttrAny, false, kFails, 0, "Integer value out of range\n"},
      {u"12", 0, kAttrString, false, kFails, 0, "Integer types not allowed\n"},
      {u"12", 0, kAttrString, true, str, 0, ""},
      {u"12", 0, kAttrFloat, false, Res_value::TYPE_FLOAT, floatBits(12.0f), ""},
      {u"2147483648", 0, kAttrAny, false, Res_value::TYPE_FLOAT, floatBits(2147483648.0f), ""},

      {u"1.5", 0, kAttrAny, false, Res_value::TYPE_FLOAT, floatBits(1.5f), ""},
      {u"1.5", 0, kAttrInteger, false, kFails, 0, "Float types not allowed\n"},
      {u"12dp", 0, kAttrAny, false, Res_value::TYPE_DIMENSION, 0x00000c01, ""},
      {u"12dp", 0, kAttrInteger, false, kFails, 0, "Dimension types not allowed\n"},
      {u"12dp", 0, kAttrString, true, str, 0, ""},
      {u"50%", 0, kAttrFraction, false, Res_value::TYPE_FRACTION, 0x40000030, ""},
      {u"50%", 0, kAttrDimension, false, kFails, 0, "Fraction types not allowed\n"},
      // Too large for a dimension: treated as text like any other.
      {u"1e40dp", 0, kAttrDimension, false, kFails, 0, "String types not allowed\n"},
      {u"9000000dp", 0, kAttrAny, false, str, 0, ""},
      {u"nan", 0, kAttrFloat, false, kFails, 0, "String types not allowed\n"},

      {u"TRUE", 0, kAttrAny, false, Res_value::TYPE_INT_BOOLEAN, 0xffffffff, ""},
      {u"False", 0, kAttrBoolean, false, Res_value::TYPE_INT_BOOLEAN, 0, ""},
      {u"true", 0, kAttrInteger, false, kFails, 0, "Boolean types not allowed\n"},
      {u"true", 0, kAttrString, true, str, 0, ""},
      {u"yes", 0, kAttrBoolean, false, kFails, 0, "String types not allowed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String8(c.text).c_str());
    check(c, parse(c.text, c.attrID, c.attrType, c.coerce));
  }
}

TEST_F(ValueParsingTest, EnumsAndFlags) {
  const uint8_t hex = Res_value::TYPE_INT_HEX;
  // An unknown enum or flag name has no message of its own: the text ends up as a plain string,
  // which these attributes do not allow.
  const char* noString = "String types not allowed\n";
  // An attrType of 0 leaves the allowed formats to the attribute. Flag values are combined by OR,
  // so bold (1) and italic (2) give 3. Empty text means no flags, and one trailing "|" is
  // accepted, but an empty name before or between others is not. Names are case-sensitive.
  const Case cases[] = {
      // The facts come from the loaded attribute's bag ...
      {u"vertical", kOrientation, 0, false, Res_value::TYPE_INT_DEC, 1, ""},
      {u" horizontal ", kOrientation, 0, false, Res_value::TYPE_INT_DEC, 0, ""},
      {u"Vertical", kOrientation, 0, false, kFails, 0, noString},
      {u"diagonal", kOrientation, 0, false, kFails, 0, noString},
      {u"bold|italic", kTextStyle, 0, false, hex, 3, ""},
      {u"italic", kTextStyle, 0, false, hex, 2, ""},
      {u"bold|", kTextStyle, 0, false, hex, 1, ""},
      {u"", kTextStyle, 0, false, hex, 0, ""},
      {u"bold|weird", kTextStyle, 0, false, kFails, 0, noString},
      {u"|bold", kTextStyle, 0, false, kFails, 0, noString},
      {u"bold||italic", kTextStyle, 0, false, kFails, 0, noString},
      // ... or from the accessor for the package being built.
      {u"left", kOwnEnum, 0, false, Res_value::TYPE_INT_DEC, 3, ""},
      {u"right", kOwnEnum, 0, false, kFails, 0, noString},
      {u"a|b", kOwnFlags, 0, false, hex, 3, ""},
      {u"a|c", kOwnFlags, 0, false, kFails, 0, noString},
      // An attribute the table does not hold keeps the given type.
      {u"5", 0x01010077, kAttrString, false, kFails, 0, "Integer types not allowed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String8(c.text).c_str());
    check(c, parse(c.text, c.attrID, c.attrType, c.coerce));
  }
}

TEST_F(ValueParsingTest, StringsAndLocalization) {
  Result r = parse(u"  two  words\t");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Res_value::TYPE_STRING, r.value.dataType);
  EXPECT_EQ("two words", r.text);
  EXPECT_EQ("", r.reports);

  // With preserveSpaces on, both the outer blanks and the quotes stay in the collected text.
  r = parse(u" \"a  b\" ", 0, kAttrAny, false, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(" \"a  b\" ", r.text);

  r = parse(u"it's");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Apostrophe not preceded by \\\n", r.reports);

  r = parse(u"text", 0, kAttrInteger);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("String types not allowed\n", r.reports);

  // Only ASCII white space is trimmed: this is no reference.
  r = parse(u"\u00a0@null");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Res_value::TYPE_STRING, r.value.dataType);
  // U+00A0 is the byte pair c2 a0 in UTF-8, so the whole text, including that character, was kept.
  EXPECT_EQ("\xc2\xa0@null", r.text);

  // An attribute that asks for localization says so when checking is on,
  // and the value is still taken.
  for (uint32_t attr : {kSummary, kOwnText}) {
    // Parsed once with checking off, to show that the message below comes from the switch and not
    // from the attribute alone.
    EXPECT_EQ("", parse(u"words", attr).reports);
    mAccessor.setLocalization(true);
    r = parse(u"words", attr);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ("This attribute must be localized.\n", r.reports);
    // References are exempt.
    EXPECT_EQ("", parse(u"@null", attr).reports);
    // parse() clears reports but not this switch, so the next attribute's first check would
    // otherwise see a message.
    mAccessor.setLocalization(false);
  }
}

}  // namespace
