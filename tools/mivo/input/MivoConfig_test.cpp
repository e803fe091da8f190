/*
 * Pins down how qualifier strings, directory names and locale filters become configurations, and
 * how those print again. Most tests are tables whose rows go through a parser and are compared
 * with the canonical text of the result, so one row covers both the accepted spelling and the
 * version that gets filled in. Other tests look at the struct itself, where the text would hide a
 * detail: special field values, bits that share a field, and the output after a failure.
 */
#include "input/MivoConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/MivoGroupEntry.h"
#include "input/MivoLocaleValue.h"
#include "input/MivoUtil.h"

namespace {

using quorvex::ResTable_config;
using quorvex::String8;

// The qualifier text of what `qualifiers` parses to, or "<invalid>".
std::string parsed(const char* qualifiers) {
  // The marker keeps a failure apart from the default configuration, whose text is empty. The text
  // is copied into the returned string before the temporary from toString() is destroyed.
  ConfigDescription config;
  if (!MivoConfig::parse(String8(qualifiers), &config)) return "<invalid>";
  return config.toString().c_str();
}

// The columns differ wherever input is normalised. Case is ignored, leading zeros go (mnc004
// becomes mnc4), and a b+ tag that the short form can express is shortened (b+en+US becomes
// en-rUS). A qualifier that needs a minimum version raises a missing or lower one: hdpi-v3 becomes
// hdpi-v4, while hdpi-v21 stays.
TEST(MivoConfigTest, ParsesEveryQualifierWithItsImpliedVersion) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"mcc310", "mcc310"},
      {"MCC310-MNC00", "mcc310-mnc00"},
      {"mnc1", "mnc1"},
      {"mnc004", "mnc4"},
      {"en-rUS", "en-rUS"},
      {"EN-rus", "en-rUS"},
      {"b+en+US", "en-rUS"},
      {"fil", "fil"},
      {"b+sr+latn", "b+sr+Latn"},
      {"b+es+419", "es-r419"},
      {"b+de+1901", "b+de+1901"},
      {"b+ca+valencia", "b+ca+valencia"},
      {"b+sr+latn+rs", "b+sr+Latn+RS"},
      {"b+en+us+posix", "b+en+US+posix"},
      {"b+zh+hant+tw+abcd", "b+zh+Hant+TW+abcd"},
      {"ldltr", "ldltr"},
      {"ldrtl", "ldrtl"},
      {"sw600dp", "sw600dp-v13"},
      {"w720dp", "w720dp-v13"},
      {"h480dp", "h480dp-v13"},
      {"sw65535dp", "sw65535dp-v13"},
      {"small", "small-v4"},
      {"normal", "normal-v4"},
      {"large", "large-v4"},
      {"xlarge", "xlarge-v4"},
      {"long", "long-v4"},
      {"notlong", "notlong-v4"},
      {"round", "round-v23"},
      {"notround", "notround-v23"},
      {"widecg", "widecg-v26"},
      {"nowidecg", "nowidecg-v26"},
      {"highdr", "highdr-v26"},
      {"lowdr", "lowdr-v26"},
      {"port", "port"},
      {"land", "land"},
      {"square", "square"},
      {"car", "car-v8"},
      {"desk", "desk-v8"},
      {"television", "television-v8"},
      {"appliance", "appliance-v8"},
      {"watch", "watch-v8"},
      {"vrheadset", "vrheadset-v26"},
      {"night", "night-v8"},
      {"notnight", "notnight-v8"},
      {"ldpi", "ldpi-v4"},
      {"mdpi", "mdpi-v4"},
      {"tvdpi", "tvdpi-v4"},
      {"hdpi", "hdpi-v4"},
      {"xhdpi", "xhdpi-v4"},
      {"xxhdpi", "xxhdpi-v4"},
      {"xxxhdpi", "xxxhdpi-v4"},
      {"nodpi", "nodpi-v4"},
      {"anydpi", "anydpi-v21"},
      {"300DPI", "300dpi-v4"},
      {"65533dpi", "65533dpi-v4"},
      {"notouch", "notouch"},
      {"stylus", "stylus"},
      {"finger", "finger"},
      {"keysexposed", "keysexposed"},
      {"keyshidden", "keyshidden"},
      {"keyssoft", "keyssoft"},
      {"nokeys", "nokeys"},
      {"qwerty", "qwerty"},
      {"12key", "12key"},
      {"navexposed", "navexposed"},
      {"navhidden", "navhidden"},
      {"nonav", "nonav"},
      {"dpad", "dpad"},
      {"trackball", "trackball"},
      {"wheel", "wheel"},
      {"1280x720", "1280x720"},
      {"720x720", "720x720"},
      {"v21", "v21"},
      {"v65535", "v65535"},
      {"hdpi-v4", "hdpi-v4"},
      {"hdpi-v3", "hdpi-v4"},
      {"hdpi-v21", "hdpi-v21"},
      {"fr-rCA-land-xhdpi-v21", "fr-rCA-land-xhdpi-v21"},
      // The first qualifier that implies a version decides.
      {"sw600dp-night", "sw600dp-night-v13"},
      {"mcc310-mnc004-en-rUS-ldltr-sw320dp-w720dp-h1024dp-large-long-round-widecg-highdr-land-"
       "car-night-hdpi-finger-keysexposed-qwerty-navhidden-dpad-1280x720-v27",
       "mcc310-mnc4-en-rUS-ldltr-sw320dp-w720dp-h1024dp-large-long-round-highdr-widecg-land-car-"
       "night-hdpi-finger-keysexposed-qwerty-navhidden-dpad-1280x720-v27"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, parsed(c.in)) << c.in;
}

// Qualifiers must come in a fixed order and at most once, so v21-land and hdpi-hdpi fail though
// their parts are valid. Together with the table above, limits are tested from both sides: v65535
// passes and v65536 fails, 720x720 passes and 720x1280 fails because the first number may not be
// the smaller one.
TEST(MivoConfigTest, RejectsUnknownRepeatedMisorderedAndOversizedQualifiers) {
  // Stray dashes yield empty pieces, which are refused, although the wholly empty string is the
  // default configuration. The literal with the ff byte is split in two because a hex escape takes
  // in all hex digits that follow, and the d of dp is one.
  const char* cases[] = {
      "foobar",
      "v21-land",
      "land-port",
      "hdpi-hdpi",
      "en-fr",
      "hdpi-en",
      "mcc000",
      "mcc31",
      "mcc3100",
      "mcc31a",
      "mnc0000",
      "mncx",
      "720x1280",
      "100x",
      "x100",
      "100x100x100",
      // Numbers too large for their field, or colliding with anydpi/nodpi.
      "sw70000dp",
      "w65536dp",
      "h99999999999999999999dp",
      "v65536",
      "v65537",
      "70000dpi",
      "65534dpi",
      "65535dpi",
      "0dpi",
      "xdpi",
      "sw600",
      "swdp",
      "v",
      "70000x1",
      "en-rUS-foo",
      "-",
      "en-",
      "-en",
      "land--v21",
      // UTF-8 and other bytes above 127 are no letters.
      "\xc3\xa9n",
      "h\xff"
      "dp",
  };
  for (const char* c : cases) EXPECT_EQ("<invalid>", parsed(c)) << c;
}

// The messages are compared byte for byte, including a difference between them: with too many
// subtags, as in b+a+b+c+d+e, a colon follows the word name, while a subtag of the wrong length or
// in the wrong place gives the text without it.
TEST(MivoConfigTest, InvalidBcp47TagsAreReported) {
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {"b+en+x", "ERROR: Invalid BCP 47 tag in directory name b+en+x\n"},
      {"b+en+toolongvariant", "ERROR: Invalid BCP 47 tag in directory name b+en+toolongvariant\n"},
      {"b+en+latin+us", "ERROR: Invalid BCP 47 tag in directory name b+en+latin+us\n"},
      {"b+a+b+c+d+e", "ERROR: Invalid BCP 47 tag in directory name: b+a+b+c+d+e\n"},
  };
  for (const Case& c : cases) {
    // Capturing has to start before the parse and end within the same row, since GoogleTest allows
    // one stderr capture at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ("<invalid>", parsed(c.in));
    EXPECT_EQ(c.message, testing::internal::GetCapturedStderr());
  }
}

TEST(MivoConfigTest, FieldsOfSpecialValues) {
  ConfigDescription config;
  ASSERT_TRUE(MivoConfig::parse(String8("mcc310-mnc00"), &config));
  EXPECT_EQ(310, config.mcc);
  // An explicit zero code is stored as 0xFFFF, which leaves 0 in the field to mean that no mnc was
  // given.
  EXPECT_EQ(0xFFFF, config.mnc);

  ASSERT_TRUE(MivoConfig::parse(String8("b+sr+Latn"), &config));
  // The script is four characters without a terminator, so it is compared as bytes.
  EXPECT_EQ(0, memcmp(config.localeScript, "Latn", 4));
  EXPECT_FALSE(config.localeScriptWasComputed);

  ASSERT_TRUE(MivoConfig::parse(String8("car"), &config));
  // Parsing replaces the whole configuration: the sr left by the previous parse must be gone, not
  // merged with car.
  EXPECT_EQ(0, config.language[0]);
  EXPECT_EQ(ResTable_config::UI_MODE_TYPE_CAR, config.uiMode);

  // The out value is left alone when the string is invalid.
  ASSERT_FALSE(MivoConfig::parse(String8("land-port"), &config));
  // If the half-parsed result were written back, uiMode would have lost the car value from the
  // earlier parse.
  EXPECT_EQ(ResTable_config::UI_MODE_TYPE_CAR, config.uiMode);
  EXPECT_TRUE(MivoConfig::parse(String8("land")));
}

// For the single-qualifier parsers, the word any means no restriction and puts the field back to
// its default, so a row sets a field and then clears it in the same object.
TEST(MivoConfigTest, AnyResetsEachQualifier) {
  struct Case {
    bool (*parser)(const char*, ResTable_config*);
    const char* value;
  } cases[] = {
      {MivoConfig::parseMcc, "mcc310"},
      {MivoConfig::parseMnc, "mnc00"},
      {MivoConfig::parseLayoutDirection, "ldrtl"},
      {MivoConfig::parseSmallestScreenWidthDp, "sw600dp"},
      {MivoConfig::parseScreenWidthDp, "w600dp"},
      {MivoConfig::parseScreenHeightDp, "h600dp"},
      {MivoConfig::parseScreenLayoutSize, "xlarge"},
      {MivoConfig::parseScreenLayoutLong, "long"},
      {MivoConfig::parseScreenRound, "round"},
      {MivoConfig::parseWideColorGamut, "widecg"},
      {MivoConfig::parseHdr, "highdr"},
      {MivoConfig::parseOrientation, "land"},
      {MivoConfig::parseUiModeType, "watch"},
      {MivoConfig::parseUiModeNight, "night"},
      {MivoConfig::parseDensity, "hdpi"},
      {MivoConfig::parseTouchscreen, "finger"},
      {MivoConfig::parseKeysHidden, "keyssoft"},
      {MivoConfig::parseKeyboard, "qwerty"},
      {MivoConfig::parseNavHidden, "navhidden"},
      {MivoConfig::parseNavigation, "wheel"},
      {MivoConfig::parseScreenSize, "640x480"},
      {MivoConfig::parseVersion, "v21"},
  };
  for (const Case& c : cases) {
    ConfigDescription config;
    ASSERT_TRUE(c.parser(c.value, &config)) << c.value;
    // Without this check a parser that accepts its value but stores nothing would pass the final
    // comparison.
    EXPECT_NE(ConfigDescription(), config) << c.value;
    ASSERT_TRUE(c.parser("any", &config)) << c.value;
    EXPECT_EQ(ConfigDescription(), config) << c.value;
  }
}

// Size, long and direction are bit groups within screenLayout. A parser has to clear and set its
// own bits alone; a plain assignment would keep just the last of the three.
TEST(MivoConfigTest, SharedFieldsKeepTheOtherQualifiersBits) {
  ResTable_config config;
  ASSERT_TRUE(MivoConfig::parseScreenLayoutSize("large", &config));
  ASSERT_TRUE(MivoConfig::parseScreenLayoutLong("long", &config));
  ASSERT_TRUE(MivoConfig::parseLayoutDirection("ldrtl", &config));
  EXPECT_EQ(ResTable_config::SCREENSIZE_LARGE | ResTable_config::SCREENLONG_YES |
                ResTable_config::LAYOUTDIR_RTL,
            config.screenLayout);
  ASSERT_TRUE(MivoConfig::parseScreenLayoutLong("any", &config));
  EXPECT_EQ(ResTable_config::SCREENSIZE_LARGE | ResTable_config::LAYOUTDIR_RTL,
            config.screenLayout);
}

// Three entries give two configurations: hdpi gains the implied v4 and so equals the spelled-out
// hdpi-v4. The set orders by configuration, so hdpi comes first although XHDPI was listed first.
TEST(MivoConfigTest, CommaSeparatedList) {
  std::set<ConfigDescription> configs;
  ASSERT_TRUE(MivoConfig::parseCommaSeparatedList(String8("XHDPI,hdpi,hdpi-v4"), &configs));
  std::vector<std::string> texts;
  for (const ConfigDescription& c : configs) texts.push_back(c.toString().c_str());
  EXPECT_EQ((std::vector<std::string>{"hdpi-v4", "xhdpi-v4"}), texts);

  // One unknown entry makes the whole list fail, even after a valid one.
  EXPECT_FALSE(MivoConfig::parseCommaSeparatedList(String8("hdpi,hpdi"), &configs));
}

TEST(MivoConfigTest, DensityOnlySameExceptAndVersion) {
  auto config = [](const char* text) {
    ConfigDescription c;
    EXPECT_TRUE(MivoConfig::parse(String8(text), &c)) << text;
    return c;
  };
  // An implied version does not count against a density: hdpi carries v4 and anydpi v21, and both
  // still pass. In hdpi-v21 the version is a restriction of its own, so the answer is no.
  EXPECT_TRUE(MivoConfig::isDensityOnly(config("hdpi")));
  EXPECT_TRUE(MivoConfig::isDensityOnly(config("anydpi")));
  EXPECT_FALSE(MivoConfig::isDensityOnly(config("hdpi-v21")));
  EXPECT_FALSE(MivoConfig::isDensityOnly(config("en-hdpi")));
  EXPECT_FALSE(MivoConfig::isDensityOnly(config("")));

  const int density = ResTable_config::CONFIG_DENSITY;
  EXPECT_TRUE(MivoConfig::isSameExcept(config("hdpi"), config("xhdpi"), density));
  EXPECT_FALSE(MivoConfig::isSameExcept(config("hdpi"), config("land-xhdpi"), density));
  // The named axis must actually differ, so equal configurations do not qualify.
  EXPECT_FALSE(MivoConfig::isSameExcept(config("hdpi"), config("hdpi"), density));

  EXPECT_STREQ("v21", MivoConfig::getVersion(config("land-v21")).c_str());
  // A configuration without a version gives v0, not an empty string.
  EXPECT_STREQ("v0", MivoConfig::getVersion(config("land")).c_str());
}

// The part before the first dash must be a known type in exact lower case, so Values fails, while
// the rest follows the qualifier rules. Implied versions appear in the name built back:
// drawable-hdpi returns as drawable-hdpi-v4.
TEST(MivoGroupEntryTest, DirectoryNames) {
  struct Case {
    const char* dir;
    bool valid;
    const char* type;
    const char* dirName;  // toDirName(type) of the result
  } cases[] = {
      {"values", true, "values", "values"},
      {"values-fr-rCA", true, "values", "values-fr-rCA"},
      {"drawable-hdpi", true, "drawable", "drawable-hdpi-v4"},
      {"mipmap-anydpi", true, "mipmap", "mipmap-anydpi-v21"},
      {"layout-sw600dp", true, "layout", "layout-sw600dp-v13"},
      {"values-b+sr+Latn", true, "values", "values-b+sr+Latn"},
      {"font", true, "font", "font"},
      {"transition-v21", true, "transition", "transition-v21"},
      {"values-foobar", false, "", ""},
      {"foobar", false, "", ""},
      {"Values", false, "", ""},
      {"strings.xml", false, "", ""},
      {"drawable-v21-land", false, "", ""},
  };
  for (const Case& c : cases) {
    MivoGroupEntry entry;
    String8 type;
    ASSERT_EQ(c.valid, entry.initFromDirName(c.dir, &type)) << c.dir;
    if (!c.valid) continue;
    EXPECT_STREQ(c.type, type.c_str());
    EXPECT_STREQ(c.dirName, entry.toDirName(type).c_str());
  }
  // The type output may be null, and an empty type gives the qualifiers without a leading dash.
  MivoGroupEntry entry;
  ASSERT_TRUE(entry.initFromDirName("drawable-land", nullptr));
  EXPECT_STREQ("land", entry.toDirName(String8()).c_str());
}

// Filters use underscores and the order language, script, region, variant, with the later parts
// optional. A part is recognised by its form: the four letters of Latn make a script, the three
// digits of 419 a region, and 1901 a variant.
TEST(MivoLocaleValueTest, FilterStrings) {
  struct Case {
    const char* in;
    const char* locale;  // as a qualifier string, or null when invalid
  } cases[] = {
      {"en", "en"},
      {"EN_us", "en-rUS"},
      {"es_419", "es-r419"},
      {"en_Latn", "b+en+Latn"},
      {"en_latn_us", "b+en+Latn+US"},
      {"en_US_POSIX", "b+en+US+posix"},
      {"de_1901", "b+de+1901"},
      {"sr_Latn_RS_abcd", "b+sr+Latn+RS+abcd"},
      {"fil_PH", "fil-rPH"},
      {"e", nullptr},
      {"english", nullptr},
      {"e1", nullptr},
      {"en_U", nullptr},
      {"en_US_X", nullptr},
      {"en_US_RS", nullptr},  // a region after a region
      {"en_Latn_US_POSIX_x", nullptr},
      {"en-rUS", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    MivoLocaleValue locale;
    const bool ok = locale.initFromFilterString(String8(c.in));
    ASSERT_EQ(c.locale != nullptr, ok) << c.in;
    if (!ok) continue;
    ConfigDescription config;
    locale.writeTo(&config);
    EXPECT_STREQ(c.locale, config.toString().c_str()) << c.in;

    // Reading the locale back must give the same bytes. Because memcmp covers the whole object,
    // unused characters have to be filled alike on both paths, not just the visible text.
    MivoLocaleValue back;
    back.initFromResTable(config);
    EXPECT_EQ(0, memcmp(&back, &locale, sizeof(locale))) << c.in;
  }
}

TEST(MivoUtilTest, SplitKeepsEmptyPieces) {
  auto pieces = [](const char* text, char sep, bool lower) {
    quorvex::Vector<String8> parts = lower ? MivoUtil::splitAndLowerCase(String8(text), sep)
                                           : MivoUtil::split(String8(text), sep);
    std::vector<std::string> out;
    for (size_t i = 0; i < parts.size(); i++) out.push_back(parts[i].c_str());
    return out;
  };
  // Empty text still gives one empty piece, and n separators give n + 1 pieces: the three commas
  // in the next check give four.
  EXPECT_EQ((std::vector<std::string>{""}), pieces("", ',', false));
  EXPECT_EQ((std::vector<std::string>{"a", "", "B", ""}), pieces("a,,B,", ',', false));
  EXPECT_EQ((std::vector<std::string>{"values", "fr", "rca"}), pieces("values-FR-rCA", '-', true));
}

}  // namespace
