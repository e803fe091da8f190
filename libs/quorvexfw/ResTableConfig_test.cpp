/*
 * Pins down how configuration records are read, printed, compared, matched and ranked, and how
 * scripts and regions of locales are weighed. Cfg chains setters over one ResTable_config and
 * converts to it implicitly, so most cases are rows of a table: a loop runs one operation per row
 * and compares the result, with SCOPED_TRACE naming the row in many of them. Selection is checked
 * in two stages, first match() alone and then choose(), which filters with match() and ranks the
 * survivors with isBetterThan(). The last tests call the localeData functions directly, on the
 * packed fields that Cfg fills in.
 */
#include "quorvexfw/ResTableConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quorvexfw/LocaleData.h"

using quorvex::ResTable_config;

namespace {

// Builds configurations field by field, so that the cases below read as the
// qualifiers they stand for.
struct Cfg {
  ResTable_config c;
  // The size field gets the full structure size, the same state copyFromDtoH leaves behind after a
  // successful read.
  Cfg() { c.size = sizeof(ResTable_config); }
  Cfg& locale(const char* tag) {
    // Parsing a tag also fills localeScript: "en-US" ends up with the computed script Latn. Use
    // lang() where a case needs the script left unset, because a device built this way matches by
    // script while one built with lang() matches by region.
    c.setBcp47Locale(tag);
    return *this;
  }
  // Language and region only, as a table would store them (no script).
  Cfg& lang(const char* l, const char* r = "") {
    // Writes only the two packed codes and leaves script and variant alone. The diff cases rely on
    // this: locale("ca-ES-valencia") followed by lang("", "") clears language and region but keeps
    // the variant. Leaving out the region argument also clears a region set earlier in the chain.
    c.packLanguage(l);
    c.packRegion(r);
    return *this;
  }
  Cfg& mcc(uint16_t v) { return set(c.mcc, v); }
  Cfg& mnc(uint16_t v) { return set(c.mnc, v); }
  Cfg& orientation(uint8_t v) { return set(c.orientation, v); }
  Cfg& touch(uint8_t v) { return set(c.touchscreen, v); }
  Cfg& density(uint16_t v) { return set(c.density, v); }
  Cfg& keyboard(uint8_t v) { return set(c.keyboard, v); }
  Cfg& navigation(uint8_t v) { return set(c.navigation, v); }
  // Bits are added, not replaced, because the keys-hidden and navigation-hidden states share this
  // byte; a second call cannot clear what the first one set. The cast is needed since | yields an
  // int, and set() deduces one type from both of its arguments.
  Cfg& inputFlags(uint8_t v) { return set(c.inputFlags, static_cast<uint8_t>(c.inputFlags | v)); }
  Cfg& screen(uint16_t w, uint16_t h) {
    c.screenWidth = w;
    c.screenHeight = h;
    return *this;
  }
  // Leaving out the minor version resets it to 0, so sdk(21) after sdk(21, 3) drops the 3.
  Cfg& sdk(uint16_t v, uint16_t minor = 0) {
    c.sdkVersion = v;
    c.minorVersion = minor;
    return *this;
  }
  Cfg& layout(uint8_t bits) {
    // Layout direction, screen size and long flag live in one byte (their masks print as 192 for
    // direction and 48 for long), so bits are ORed in to let a chain set them one after another.
    return set(c.screenLayout, static_cast<uint8_t>(c.screenLayout | bits));
  }
  // Type and night mode share uiMode, with night under mask 48 and the type in the low bits; ORing
  // keeps one while the other is set.
  Cfg& ui(uint8_t bits) { return set(c.uiMode, static_cast<uint8_t>(c.uiMode | bits)); }
  Cfg& sw(uint16_t v) { return set(c.smallestScreenWidthDp, v); }
  Cfg& wdp(uint16_t v) { return set(c.screenWidthDp, v); }
  Cfg& hdp(uint16_t v) { return set(c.screenHeightDp, v); }
  Cfg& layout2(uint8_t bits) {
    return set(c.screenLayout2, static_cast<uint8_t>(c.screenLayout2 | bits));
  }
  // HDR uses the bits of mask 12 and wide color gamut those of mask 3 in the same byte, so both
  // can be combined in one call or in two.
  Cfg& color(uint8_t bits) { return set(c.colorMode, static_cast<uint8_t>(c.colorMode | bits)); }
  // Lets a Cfg stand wherever a const ResTable_config& is expected. The reference points into the
  // Cfg and must not outlive it, which is why results are stored by value as R. C++ does not apply
  // this conversion to the object a member is called on, so such calls go through .c or an
  // explicit static_cast.
  operator const ResTable_config&() const { return c; }  // NOLINT

 private:
  // T is deduced from the field and from the value, and both must agree. A wider value fails to
  // compile instead of being silently narrowed here.
  template <typename T>
  Cfg& set(T& field, T v) {
    field = v;
    return *this;
  }
};

std::string str(const ResTable_config& c) { return c.toString().c_str(); }

std::string bcp47(const ResTable_config& c, bool canonicalize = false) {
  // The buffer has the size the library sets aside for a whole locale, and the return statement
  // reads it as a C string, so getBcp47Locale has to leave a terminator in it, also for an empty
  // locale.
  char buf[quorvex::RESTABLE_MAX_LOCALE_LEN];
  c.getBcp47Locale(buf, canonicalize);
  return buf;
}

std::string script(const ResTable_config& c) {
  // A full script fills all four bytes with no terminator, so the length is capped at 4. Shorter
  // or unset scripts stop at the first zero byte, giving "La" or "".
  return std::string(c.localeScript, strnlen(c.localeScript, 4));
}

using R = ResTable_config;

TEST(ResTableConfigTest, PacksTwoAndThreeLetterCodes) {
  struct Case {
    const char* language;
    const char* region;
    uint8_t bytes[4];
  };
  // Two-letter codes are stored as plain ASCII. Three-character codes have to fit the same two
  // bytes, and in these rows their first byte has the top bit set (0xAD, 0xA4, 0x84), which no
  // ASCII character has. An empty code is two zero bytes.
  const Case cases[] = {
      {"en", "US", {'e', 'n', 'U', 'S'}},
      {"fil", "PH", {0xAD, 0x05, 'P', 'H'}},
      {"es", "419", {'e', 's', 0xA4, 0x24}},
      {"en", "001", {'e', 'n', 0x84, 0x00}},
      {"", "", {0, 0, 0, 0}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.language) + "-" + tc.region);
    R c;
    c.packLanguage(tc.language);
    c.packRegion(tc.region);
    // Compares four bytes starting at language and so reads on into the region. This depends on
    // the two 2-byte fields lying next to each other, language first.
    EXPECT_EQ(0, memcmp(c.language, tc.bytes, 4));
    // Room for three characters and the terminator. The returned length must agree with the
    // terminated text, and is 0 for an unset code.
    char out[4];
    EXPECT_EQ(strlen(tc.language), c.unpackLanguage(out));
    EXPECT_STREQ(tc.language, out);
    EXPECT_EQ(strlen(tc.region), c.unpackRegion(out));
    EXPECT_STREQ(tc.region, out);
  }
}

// A record as it lies in a file: `size` says how much of it there is.
std::vector<uint8_t> record(uint32_t storedSize, size_t bytesPresent) {
  std::vector<uint8_t> bytes(bytesPresent);
  // The pattern starts at 0x11 and, for the longest buffer used here (200 bytes), ends at 0xD8. It
  // never wraps to zero, so a byte that was cleared can be told from one that was copied.
  for (size_t i = 0; i < bytesPresent; ++i) bytes[i] = static_cast<uint8_t>(0x11 + i);
  uint8_t sizeField[4];
  quorvex::base::storeLE32(sizeField, storedSize);
  // The size goes first, in little-endian order, over the pattern. Buffers shorter than four bytes
  // get only the part that fits, and an empty vector is skipped because its data() may be null.
  if (bytesPresent > 0) memcpy(bytes.data(), sizeField, std::min<size_t>(4, bytesPresent));
  return bytes;
}

TEST(ResTableConfigTest, ReadsRecordsOfAnySizeFromBytes) {
  struct Case {
    const char* what;
    uint32_t storedSize;
    size_t bytesPresent;
    bool ok;
  };
  // Acceptance depends on the stored size fitting into the bytes present, not on the size of the
  // structure: 80 in 80 is read, 64 in 63 is refused. A size of 4 is valid and describes a record
  // with no fields at all. The huge size guards against arithmetic that would wrap around.
  const Case cases[] = {
      {"older, shorter record", 28, 28, true}, {"current record", 64, 64, true},
      {"newer, longer record", 80, 80, true},  {"record inside a larger buffer", 28, 200, true},
      {"size field only", 4, 4, true},         {"size runs past the bytes", 64, 63, false},
      {"huge size", 0xFFFFFFFF, 64, false},    {"no room for the size", 4, 3, false},
      {"nothing at all", 0, 0, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    std::vector<uint8_t> bytes = record(tc.storedSize, tc.bytesPresent);
    R c;
    c.mcc = 7;  // must survive a failed read
    // For the empty case data() may be null with a length of 0, so the reader has to refuse on the
    // length before it touches the pointer.
    ASSERT_EQ(tc.ok, c.copyFromDtoH(bytes.data(), bytes.size()));
    if (!tc.ok) {
      EXPECT_EQ(7, c.mcc);
      continue;
    }
    // The stored size is not carried over: 28, 4 and 80 all become 64, the size of the structure
    // in memory.
    EXPECT_EQ(64u, c.size);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c);
    // A 28-byte record keeps bytes 4 to 27 and must read as zero from 28 to 63. An 80-byte record
    // keeps its first 64 bytes and the rest is dropped.
    const size_t kept = std::min<size_t>(tc.storedSize, 64);
    // Starts at 4 because the size field has been rewritten. Comparing raw bytes expects a
    // little-endian host, where converting from the file's byte order changes nothing.
    for (size_t i = 4; i < 64; ++i) {
      ASSERT_EQ(i < kept ? bytes[i] : 0, raw[i]) << "byte " << i;
    }
  }
}

TEST(ResTableConfigTest, CopyFromDeviceKeepsSizeAndZeroesTheRest) {
  // Claims 28 bytes but fills all 64 with the pattern, so anything copied from beyond the claimed
  // size would show up as a nonzero field.
  std::vector<uint8_t> bytes = record(28, 64);
  ResTable_config stored;
  // The cast to void* tells the compiler that overwriting a class object byte by byte is intended.
  memcpy(static_cast<void*>(&stored), bytes.data(), 64);

  R noSwap;
  noSwap.copyFromDeviceNoSwap(stored);
  EXPECT_EQ(28u, noSwap.size);
  R host;
  host.copyFromDtoH(stored);
  EXPECT_EQ(64u, host.size);
  EXPECT_EQ(stored.sdkVersion, host.sdkVersion);  // offset 24, inside the record
  EXPECT_EQ(0, host.screenLayout);                // offset 28, past it
  EXPECT_EQ(0, host.localeNumberingSystem[0]);
  // The sizes differ here, 64 against 28, yet the result is 0: compare() does not look at the size
  // field. It also means both copies agree on the cleared part past byte 28.
  EXPECT_EQ(0, host.compare(noSwap));
}

TEST(ResTableConfigTest, TextFormNamesEveryQualifier) {
  struct Case {
    Cfg config;
    const char* text;
  };
  // Values without a qualifier name print as name=number, using the masked but unshifted bits:
  // both direction bits give layoutDir=192, not 3. The b+ form appears once a script was given or
  // a variant or numbering system is present; a computed script does not trigger it, so "en-US"
  // stays en-rUS. An mnc of 0 means unset, hence the separate ACONFIGURATION_MNC_ZERO for a real
  // 00.
  const Case cases[] = {
      {Cfg(), ""},
      {Cfg().mcc(310).mnc(260), "mcc310-mnc260"},
      {Cfg().mcc(310).mnc(quorvex::ACONFIGURATION_MNC_ZERO), "mcc310-mnc00"},
      {Cfg().lang("en", "US"), "en-rUS"},
      {Cfg().locale("en-US"), "en-rUS"},
      {Cfg().locale("sr-Latn-RS"), "b+sr+Latn+RS"},
      {Cfg().locale("fil"), "fil"},
      {Cfg().locale("es-419"), "es-r419"},
      {Cfg().locale("ca-ES-valencia"), "b+ca+ES+valencia"},
      {Cfg().locale("de-u-nu-latn"), "b+de+u+nu+latn"},
      {Cfg().layout(R::LAYOUTDIR_LTR), "ldltr"},
      {Cfg().layout(R::LAYOUTDIR_RTL), "ldrtl"},
      {Cfg().layout(R::MASK_LAYOUTDIR), "layoutDir=192"},
      {Cfg().sw(600).wdp(720).hdp(1024), "sw600dp-w720dp-h1024dp"},
      {Cfg().layout(R::SCREENSIZE_SMALL), "small"},
      {Cfg().layout(R::SCREENSIZE_NORMAL), "normal"},
      {Cfg().layout(R::SCREENSIZE_LARGE), "large"},
      {Cfg().layout(R::SCREENSIZE_XLARGE), "xlarge"},
      {Cfg().layout(5), "screenLayoutSize=5"},
      {Cfg().layout(R::SCREENLONG_NO), "notlong"},
      {Cfg().layout(R::SCREENLONG_YES), "long"},
      {Cfg().layout(R::MASK_SCREENLONG), "screenLayoutLong=48"},
      {Cfg().layout2(R::SCREENROUND_NO), "notround"},
      {Cfg().layout2(R::MASK_SCREENROUND), "screenRound=3"},
      {Cfg().color(R::HDR_NO | R::WIDE_COLOR_GAMUT_NO), "lowdr-nowidecg"},
      {Cfg().color(R::MASK_HDR | R::MASK_WIDE_COLOR_GAMUT), "hdr=12-wideColorGamut=3"},
      {Cfg()
           .layout2(R::SCREENROUND_YES)
           .color(R::HDR_YES | R::WIDE_COLOR_GAMUT_YES)
           .orientation(R::ORIENTATION_LAND),
       "round-highdr-widecg-land"},
      {Cfg().orientation(R::ORIENTATION_PORT), "port"},
      {Cfg().orientation(R::ORIENTATION_SQUARE), "square"},
      {Cfg().orientation(4), "orientation=4"},
      {Cfg().ui(R::UI_MODE_TYPE_NORMAL), "uiModeType=1"},
      {Cfg().ui(R::UI_MODE_TYPE_DESK), "desk"},
      {Cfg().ui(R::UI_MODE_TYPE_TELEVISION), "television"},
      {Cfg().ui(R::UI_MODE_TYPE_APPLIANCE), "appliance"},
      {Cfg().ui(R::UI_MODE_TYPE_WATCH), "watch"},
      {Cfg().ui(R::UI_MODE_TYPE_VR_HEADSET), "vrheadset"},
      {Cfg().ui(8), "uiModeType=8"},
      {Cfg().ui(R::UI_MODE_NIGHT_NO), "notnight"},
      {Cfg().ui(R::MASK_UI_MODE_NIGHT), "uiModeNight=48"},
      {Cfg().density(R::DENSITY_LOW), "ldpi"},
      {Cfg().density(R::DENSITY_MEDIUM), "mdpi"},
      {Cfg().density(R::DENSITY_TV), "tvdpi"},
      {Cfg().density(R::DENSITY_HIGH), "hdpi"},
      {Cfg().density(R::DENSITY_XXHIGH), "xxhdpi"},
      {Cfg().density(R::DENSITY_XXXHIGH), "xxxhdpi"},
      {Cfg().density(R::DENSITY_NONE), "nodpi"},
      {Cfg().density(R::DENSITY_ANY), "anydpi"},
      {Cfg().density(300), "300dpi"},
      {Cfg().touch(R::TOUCHSCREEN_NOTOUCH), "notouch"},
      {Cfg().touch(R::TOUCHSCREEN_STYLUS), "stylus"},
      {Cfg().touch(9), "touchscreen=9"},
      {Cfg().inputFlags(R::KEYSHIDDEN_NO), "keysexposed"},
      {Cfg().inputFlags(R::KEYSHIDDEN_SOFT), "keyssoft"},
      {Cfg().keyboard(R::KEYBOARD_NOKEYS), "nokeys"},
      {Cfg().keyboard(R::KEYBOARD_12KEY), "12key"},
      {Cfg().keyboard(7), "keyboard=7"},
      {Cfg().inputFlags(R::NAVHIDDEN_NO), "navexposed"},
      {Cfg().inputFlags(R::MASK_NAVHIDDEN), "inputFlagsNavHidden=12"},
      {Cfg().navigation(R::NAVIGATION_NONAV), "nonav"},
      {Cfg().navigation(R::NAVIGATION_TRACKBALL), "trackball"},
      {Cfg().navigation(R::NAVIGATION_WHEEL), "wheel"},
      {Cfg().navigation(6), "navigation=6"},
      {Cfg().screen(1280, 720), "1280x720"},
      {Cfg().sdk(21), "v21"},
      {Cfg().sdk(21, 3), "v21.3"},
      // Every dimension at once, in the order the qualifiers are written.
      {Cfg()
           .mcc(310)
           .mnc(260)
           .lang("fr", "CA")
           .layout(R::LAYOUTDIR_RTL | R::SCREENSIZE_LARGE | R::SCREENLONG_YES)
           .sw(600)
           .wdp(720)
           .hdp(1024)
           .layout2(R::SCREENROUND_YES)
           .color(R::HDR_YES | R::WIDE_COLOR_GAMUT_YES)
           .orientation(R::ORIENTATION_LAND)
           .ui(R::UI_MODE_TYPE_CAR | R::UI_MODE_NIGHT_YES)
           .density(R::DENSITY_XHIGH)
           .touch(R::TOUCHSCREEN_FINGER)
           .inputFlags(R::KEYSHIDDEN_YES | int{R::NAVHIDDEN_YES})
           .keyboard(R::KEYBOARD_QWERTY)
           .navigation(R::NAVIGATION_DPAD)
           .screen(1280, 720)
           .sdk(26),
       "mcc310-mnc260-fr-rCA-ldrtl-sw600dp-w720dp-h1024dp-large-long-round-highdr-widecg-land-car-"
       "night-xhdpi-finger-keyshidden-qwerty-navhidden-dpad-1280x720-v26"},
  };
  // EXPECT_EQ compares text here, not pointers, because str() returns a std::string.
  for (const Case& tc : cases) EXPECT_EQ(tc.text, str(tc.config));
}

TEST(ResTableConfigTest, DirLocaleAppendsToExistingText) {
  quorvex::String8 out("values");
  // A dash is put in front of the locale when the string already holds text. With nothing to show,
  // as in the last case below, no dash is added either.
  Cfg().lang("fr", "CA").c.appendDirLocale(out);
  EXPECT_STREQ("values-fr-rCA", out.c_str());
  quorvex::String8 tag("drawable");
  Cfg().locale("sr-Latn").c.appendDirLocale(tag);
  EXPECT_STREQ("drawable-b+sr+Latn", tag.c_str());
  quorvex::String8 none("raw");
  Cfg().lang("", "US").c.appendDirLocale(none);  // a region without a language is not shown
  EXPECT_STREQ("raw", none.c_str());
}

TEST(ResTableConfigTest, ReadsBcp47Tags) {
  struct Case {
    const char* tag;
    const char* bcp47;  // written back
    const char* script;
    bool computed;
    bool complains;
  };
  // Parsing stops at the first bad subtag but keeps what came before: "en--US" yields "en" and
  // never reaches the region. Key u-ca is skipped silently, while a second nu complains and the
  // first value stays. Case is normalized, so latn becomes Latn and VALENCIA becomes valencia. The
  // computed flag is also set when no script is known, as for "qaa", but not for an empty tag.
  const Case cases[] = {
      {"sr-Latn-RS", "sr-Latn-RS", "Latn", false, false},
      {"en-US", "en-US", "Latn", true, false},
      {"de-u-nu-latn", "de-u-nu-latn", "Latn", true, false},
      {"en-US-x-foo", "en-US", "Latn", true, true},
      {"zh-TW", "zh-TW", "Hant", true, false},
      {"zh", "zh", "Hans", true, false},
      {"sr", "sr", "Cyrl", true, false},
      {"az-IQ", "az-IQ", "Arab", true, false},
      {"ja", "ja", "Jpan", true, false},
      {"en-XA", "en-XA", "~~~A", true, false},
      {"ar-XB", "ar-XB", "~~~B", true, false},
      {"qaa", "qaa", "", true, false},
      {"sr-latn", "sr-Latn", "Latn", false, false},
      {"es-419", "es-419", "Latn", true, false},
      {"ca-ES-VALENCIA", "ca-ES-valencia", "Latn", true, false},
      {"de-1996", "de-1996", "Latn", true, false},
      {"en-u-ca-gregory-nu-arab", "en-u-nu-arab", "Latn", true, false},
      {"en-u-nu-latn-nu-arab", "en-u-nu-latn", "Latn", true, true},
      {"en-u-nu-latn-gregory", "en-u-nu-latn", "Latn", true, true},
      {"en-toolongsubtag", "en", "Latn", true, true},
      {"en--US", "en", "Latn", true, true},
      {"en-US-", "en-US", "Latn", true, true},
      {"", "", "", false, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.tag);
    R c;
    c.screenWidth = 480;  // not part of the locale: must survive
    // The complaint goes to stderr, so capturing has to start before the call. GoogleTest allows
    // one stderr capture at a time, so each must be collected before the next round starts
    // another.
    testing::internal::CaptureStderr();
    c.setBcp47Locale(tc.tag);
    const std::string err = testing::internal::GetCapturedStderr();
    // Checks the whole output: the message repeats the full tag, not just the bad part, and an
    // accepted tag must print nothing.
    EXPECT_EQ(tc.complains ? "Invalid BCP-47 locale string: " + std::string(tc.tag) + "\n" : "",
              err);
    // A computed script is left out when the tag is written back: "zh-TW" carries Hant internally
    // but returns as "zh-TW". Only a script given in the tag, as in "sr-Latn-RS", reappears.
    EXPECT_EQ(tc.bcp47, bcp47(c));
    EXPECT_EQ(tc.script, script(c));
    EXPECT_EQ(tc.computed, c.localeScriptWasComputed);
    EXPECT_EQ(480, c.screenWidth);
  }
}

TEST(ResTableConfigTest, CanonicalBcp47WritesTagalogAsFilipino) {
  R c = Cfg().lang("tl", "PH");
  // The stored code is untouched; "tl" turns into "fil" only in the output, and only on request.
  EXPECT_EQ("tl-PH", bcp47(c));
  EXPECT_EQ("fil-PH", bcp47(c, /*canonicalize=*/true));
  R regionOnly = Cfg().lang("", "US");
  // A lone region is written here, whereas appendDirLocale drops it.
  EXPECT_EQ("US", bcp47(regionOnly));
}

TEST(ResTableConfigTest, MalformedStoredCodesDoNotCutTheText) {
  // As a file may hold them: a one-letter language, a two-letter script.
  R c = Cfg().lang("x", "US").density(R::DENSITY_HIGH);
  // The second byte of the language is zero here. Code that always appended two characters would
  // place a terminator inside the text and lose "-US" and everything after it.
  EXPECT_EQ("x-US", bcp47(c));
  EXPECT_EQ("x-rUS-hdpi", str(c));
  // Set directly, without marking the script as computed, so it counts as given: it appears in the
  // tag and switches the directory text to the b+ form. The two trailing zeros must not end the
  // text early.
  memcpy(c.localeScript, "La\0\0", 4);
  EXPECT_EQ("x-La-US", bcp47(c));
  EXPECT_EQ("b+x+La+US-hdpi", str(c));
}

TEST(ResTableConfigTest, ComputedScriptIsNotPartOfTheIdentity) {
  R computed = Cfg().locale("en-US");
  R plain = Cfg().lang("en", "US");
  // One side holds the computed script Latn and the other none, yet all three operations must see
  // them as equal. Otherwise a locale parsed from a tag would not be recognized as the same one
  // stored in a table.
  EXPECT_EQ(0, computed.compare(plain));
  EXPECT_EQ(0, computed.compareLogical(plain));
  EXPECT_EQ(0, computed.diff(plain));

  R latin = Cfg().locale("sr-Latn");
  R cyrillic = Cfg().locale("sr-Cyrl");
  // Scripts that were given do count. Latn sorts after Cyrl because 'L' is greater than 'C'.
  EXPECT_EQ(R::CONFIG_LOCALE, latin.diff(cyrillic));
  EXPECT_GT(latin.compare(cyrillic), 0);
  EXPECT_LT(cyrillic.compare(latin), 0);
}

TEST(ResTableConfigTest, DiffNamesTheDimensionThatDiffers) {
  struct Case {
    Cfg config;
    int bits;
  };
  // Several fields can report the same bit: keys-hidden and navigation-hidden both give
  // CONFIG_KEYBOARD_HIDDEN, and pixel size and width in dp both give CONFIG_SCREEN_SIZE. The
  // reverse holds too: direction and size share the screenLayout byte but report different bits. A
  // minor version alone is enough for CONFIG_VERSION.
  const Case cases[] = {
      {Cfg(), 0},
      {Cfg().mcc(310), R::CONFIG_MCC},
      {Cfg().mnc(1), R::CONFIG_MNC},
      {Cfg().lang("fr"), R::CONFIG_LOCALE},
      {Cfg().locale("ca-ES-valencia").lang("", ""), R::CONFIG_LOCALE},  // variant only
      {Cfg().touch(R::TOUCHSCREEN_FINGER), R::CONFIG_TOUCHSCREEN},
      {Cfg().keyboard(R::KEYBOARD_QWERTY), R::CONFIG_KEYBOARD},
      {Cfg().inputFlags(R::KEYSHIDDEN_YES), R::CONFIG_KEYBOARD_HIDDEN},
      {Cfg().inputFlags(R::NAVHIDDEN_YES), R::CONFIG_KEYBOARD_HIDDEN},
      {Cfg().navigation(R::NAVIGATION_DPAD), R::CONFIG_NAVIGATION},
      {Cfg().orientation(R::ORIENTATION_LAND), R::CONFIG_ORIENTATION},
      {Cfg().density(R::DENSITY_HIGH), R::CONFIG_DENSITY},
      {Cfg().screen(1280, 720), R::CONFIG_SCREEN_SIZE},
      {Cfg().wdp(600), R::CONFIG_SCREEN_SIZE},
      {Cfg().sdk(0, 1), R::CONFIG_VERSION},
      {Cfg().layout(R::SCREENSIZE_LARGE), R::CONFIG_SCREEN_LAYOUT},
      {Cfg().layout(R::SCREENLONG_YES), R::CONFIG_SCREEN_LAYOUT},
      {Cfg().layout(R::LAYOUTDIR_RTL), R::CONFIG_LAYOUTDIR},
      {Cfg().ui(R::UI_MODE_NIGHT_YES), R::CONFIG_UI_MODE},
      {Cfg().sw(600), R::CONFIG_SMALLEST_SCREEN_SIZE},
      {Cfg().layout2(R::SCREENROUND_YES), R::CONFIG_SCREEN_ROUND},
      {Cfg().color(R::HDR_YES), R::CONFIG_COLOR_MODE},
      {Cfg().color(R::WIDE_COLOR_GAMUT_NO), R::CONFIG_COLOR_MODE},
      {Cfg().density(R::DENSITY_HIGH).sdk(21).lang("de"),
       R::CONFIG_DENSITY | R::CONFIG_VERSION | R::CONFIG_LOCALE},
  };
  const R base = Cfg();
  for (const Case& tc : cases) {
    SCOPED_TRACE(str(tc.config));
    EXPECT_EQ(tc.bits, base.diff(tc.config));
    // The result must be the same from either side, as it names dimensions and not a direction.
    EXPECT_EQ(tc.bits, static_cast<const R&>(tc.config).diff(base));
    // Ties the two operations together: compare() may return 0 only where diff() finds nothing, so
    // a field known to one but not to the other fails here.
    EXPECT_EQ(tc.bits == 0, base.compare(tc.config) == 0);
  }
}

TEST(ResTableConfigTest, TotalAndLogicalOrders) {
  // The total order compares the locale as a little-endian number, so the
  // region weighs more than the language.
  std::vector<R> sorted = {Cfg().lang("en", "US"), Cfg().lang("fr", "CA"), Cfg().lang("fr"),
                           Cfg().lang("en"), Cfg()};
  // Sorts with operator<, so that operator is exercised too. As little-endian numbers, "en" is
  // 0x6E65, "fr" is 0x7266, "fr-CA" is 0x41437266 and "en-US" is 0x53556E65, which gives the order
  // expected below: CA sorts before US although fr comes after en.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> texts;
  for (const R& c : sorted) texts.push_back(str(c));
  EXPECT_EQ((std::vector<std::string>{"", "en", "fr", "fr-rCA", "en-rUS"}), texts);

  // The total order looks at density before the smallest width; the logical
  // one the other way round.
  R wideLow = Cfg().sw(600).density(R::DENSITY_LOW);
  R narrowHigh = Cfg().sw(320).density(R::DENSITY_HIGH);
  EXPECT_LT(wideLow.compare(narrowHigh), 0);
  EXPECT_GT(wideLow.compareLogical(narrowHigh), 0);
  // Version comes last in the logical order, before screen type in the total one.
  R v21Port = Cfg().sdk(21).orientation(R::ORIENTATION_PORT);
  R v4Land = Cfg().sdk(4).orientation(R::ORIENTATION_LAND);
  // Orientation decides before the version is looked at: port sorts below land, even though 21 is
  // greater than 4.
  EXPECT_LT(v21Port.compareLogical(v4Land), 0);
  // The total order gives the same answer for this pair, so orientation outweighs the version here
  // as well.
  EXPECT_LT(v21Port.compare(v4Land), 0);
  // With everything else equal, the version does decide.
  EXPECT_GT(Cfg().sdk(21).c.compare(Cfg().sdk(4)), 0);
  EXPECT_EQ(0, Cfg().sdk(21).c.compareLogical(Cfg().sdk(21)));
}

// The device below, set as an application would see it.
R phone() {
  // Roundness and color mode stay unset, which is why resources asking for a round screen, HDR or
  // a wide gamut are refused below. The setters return a reference to a temporary Cfg; the R is
  // copied out of it before it goes away.
  return Cfg()
      .locale("en-US")
      .orientation(R::ORIENTATION_PORT)
      .touch(R::TOUCHSCREEN_FINGER)
      .density(R::DENSITY_HIGH)
      .keyboard(R::KEYBOARD_NOKEYS)
      .inputFlags(R::KEYSHIDDEN_SOFT | int{R::NAVHIDDEN_YES})
      .navigation(R::NAVIGATION_NONAV)
      .layout(R::SCREENSIZE_NORMAL | R::SCREENLONG_YES | R::LAYOUTDIR_LTR)
      .ui(R::UI_MODE_TYPE_NORMAL | R::UI_MODE_NIGHT_NO)
      .sw(360)
      .wdp(480)
      .hdp(640)
      .screen(1920, 1080)
      .sdk(19)
      .mcc(310)
      .mnc(260);
}

TEST(ResTableConfigTest, MatchesDevice) {
  struct Case {
    Cfg resource;
    bool matches;
  };
  // Sizes and versions are upper limits, so a resource may ask for at most what the device has:
  // w480dp fits a width of 480, w600dp does not. A minor version counts as well, so 19.1 fails on
  // 19. Codes such as mcc, and states such as orientation or night, must be equal. A field left
  // unset in the resource fits any device.
  const Case cases[] = {
      {Cfg(), true},
      {Cfg().sdk(19), true},
      {Cfg().sdk(21), false},
      {Cfg().sdk(19, 1), false},
      {Cfg().wdp(480), true},
      {Cfg().wdp(600), false},
      {Cfg().hdp(700), false},
      {Cfg().sw(600), false},
      {Cfg().mcc(310), true},
      {Cfg().mcc(311), false},
      {Cfg().mcc(310).mnc(261), false},
      {Cfg().lang("en"), true},
      {Cfg().lang("en", "GB"), true},  // same script: the region does not matter
      {Cfg().lang("fr"), false},
      {Cfg().locale("en-Cyrl"), false},
      {Cfg().layout(R::LAYOUTDIR_RTL), false},
      {Cfg().layout(R::SCREENSIZE_SMALL), true},
      {Cfg().layout(R::SCREENSIZE_NORMAL), true},
      {Cfg().layout(R::SCREENSIZE_LARGE), false},
      {Cfg().layout(R::SCREENLONG_NO), false},
      {Cfg().ui(R::UI_MODE_TYPE_CAR), false},
      {Cfg().ui(R::UI_MODE_NIGHT_YES), false},
      {Cfg().layout2(R::SCREENROUND_YES), false},
      {Cfg().color(R::HDR_YES), false},
      {Cfg().color(R::WIDE_COLOR_GAMUT_YES), false},
      {Cfg().orientation(R::ORIENTATION_LAND), false},
      {Cfg().density(R::DENSITY_LOW), true},  // densities are scaled
      {Cfg().touch(R::TOUCHSCREEN_STYLUS), false},
      {Cfg().inputFlags(R::KEYSHIDDEN_NO), true},  // a soft keyboard counts as exposed keys
      {Cfg().inputFlags(R::KEYSHIDDEN_YES), false},
      {Cfg().inputFlags(R::NAVHIDDEN_NO), false},
      {Cfg().keyboard(R::KEYBOARD_QWERTY), false},
      {Cfg().navigation(R::NAVIGATION_DPAD), false},
      {Cfg().screen(1920, 1080), true},
      {Cfg().screen(2560, 1080), false},
  };
  const R device = phone();
  for (const Case& tc : cases) {
    SCOPED_TRACE(str(tc.resource));
    // The resource is the object and the device the argument; swapping them would turn the size
    // and version limits around.
    EXPECT_EQ(tc.matches, static_cast<const R&>(tc.resource).match(device));
  }
}

TEST(ResTableConfigTest, MatchesLocalesByScriptOrRegion) {
  struct Case {
    Cfg resource;
    Cfg device;
    bool matches;
  };
  // The resources built with lang() carry no script, so it has to be worked out from language and
  // region during the match: zh-TW gives Hant and fits zh-HK, zh-CN gives Hans and does not fit
  // zh-TW. "tl" and "fil" are treated as one language in both directions.
  const Case cases[] = {
      {Cfg().lang("zh", "TW"), Cfg().locale("zh-HK"), true},   // both Hant
      {Cfg().lang("zh", "CN"), Cfg().locale("zh-TW"), false},  // Hans against Hant
      {Cfg().lang("zh"), Cfg().locale("zh-TW"), false},
      {Cfg().locale("zh-Hant"), Cfg().locale("zh-TW"), true},
      {Cfg().lang("tl"), Cfg().locale("fil-PH"), true},
      {Cfg().lang("fil"), Cfg().locale("tl"), true},
      // A device without a script: the region decides.
      {Cfg().lang("en", "GB"), Cfg().lang("en", "US"), false},
      {Cfg().lang("en"), Cfg().lang("en", "US"), true},
      // No script known for the resource: the region decides.
      {Cfg().lang("qaa", "GB"), Cfg().locale("qaa-US-Latn"), false},
      {Cfg().lang("en"), Cfg(), false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(str(tc.resource) + " on " + str(tc.device));
    EXPECT_EQ(tc.matches, static_cast<const R&>(tc.resource).match(tc.device));
  }
}

// Picks a value the way the table does: the first matching candidate, then
// any later one that is better for the request.
int choose(const std::vector<Cfg>& candidates, const R& request) {
  // Stays -1 if no candidate matches.
  int best = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const R& c = candidates[i];
    // Has to come before the ranking: isBetterThan() compares two usable candidates, and one that
    // does not match must never become the best.
    if (!c.match(request)) continue;
    // The replacement needs a strictly better candidate, so of two equal ones the earlier stays.
    if (best < 0 || c.isBetterThan(candidates[best], &request)) best = static_cast<int>(i);
  }
  return best;
}

TEST(ResTableConfigTest, ChoosesTheBestCandidate) {
  struct Case {
    const char* what;
    std::vector<Cfg> candidates;
    Cfg request;
    int chosen;
  };
  const std::vector<Cfg> french = {Cfg(), Cfg().lang("fr"), Cfg().lang("fr", "CA")};
  // Index 0 is the high density and 1 the medium one, so the expected results below read as 0 for
  // 240 and 1 for 160.
  const std::vector<Cfg> densities = {Cfg().density(R::DENSITY_HIGH),
                                      Cfg().density(R::DENSITY_MEDIUM)};
  // The expected value is an index into the candidates. Density 200 lies equally far from 160 and
  // 240 and goes to the larger, which is scaled down, while 180 goes to 160. In the English rows
  // the default counts as US English, so for en-US it beats en-GB, even though en-GB matches by
  // script. For en-AU the order turns around and en-001 beats the default.
  const Case cases[] = {
      {"exact locale", french, Cfg().locale("fr-CA"), 2},
      {"language only", french, Cfg().locale("fr-FR"), 1},
      {"no such language", french, Cfg().locale("de-DE"), 0},
      {"density below both", densities, Cfg().density(120), 1},
      {"density above both", densities, Cfg().density(320), 0},
      {"density 200 scales down from 240", densities, Cfg().density(200), 0},
      {"density 180 scales up from 160", densities, Cfg().density(180), 1},
      {"unset request density counts as medium", densities, Cfg().orientation(1), 1},
      {"unset density counts as medium",
       {Cfg().density(R::DENSITY_HIGH), Cfg()},
       Cfg().density(160),
       1},
      {"any density wins",
       {Cfg().density(R::DENSITY_XXHIGH), Cfg().density(R::DENSITY_ANY)},
       Cfg().density(480),
       1},
      {"orientation before version",
       {Cfg(), Cfg().sdk(21), Cfg().orientation(R::ORIENTATION_LAND)},
       Cfg().orientation(R::ORIENTATION_LAND).sdk(23),
       2},
      {"newer version of the same orientation",
       {Cfg().orientation(R::ORIENTATION_LAND), Cfg().orientation(R::ORIENTATION_LAND).sdk(21),
        Cfg().orientation(R::ORIENTATION_LAND).sdk(24)},
       Cfg().orientation(R::ORIENTATION_LAND).sdk(23),
       1},
      {"far English loses to the default for en-US",
       {Cfg(), Cfg().lang("en", "GB")},
       Cfg().locale("en-US"),
       0},
      {"US English region beats the default for en-US",
       {Cfg(), Cfg().lang("en", "US")},
       Cfg().locale("en-US"),
       1},
      {"near English beats the default when asked for near English",
       {Cfg(), Cfg().lang("en", "CA")},
       Cfg().locale("en-PR"),
       1},
      {"far English loses to the default when asked for near English",
       {Cfg(), Cfg().lang("en", "GB")},
       Cfg().locale("en-PR"),
       0},
      {"British English for Australia",
       {Cfg().lang("en", "US"), Cfg().lang("en", "GB")},
       Cfg().locale("en-AU"),
       1},
      {"international English for Australia over the default",
       {Cfg(), Cfg().lang("en", "001")},
       Cfg().locale("en-AU"),
       1},
      {"Latin-American Spanish for Mexico",
       {Cfg().lang("es", "ES"), Cfg().lang("es", "419")},
       Cfg().locale("es-MX"),
       1},
      {"Spanish of the US competes as Latin-American",
       {Cfg().lang("es", "ES"), Cfg().lang("es", "US")},
       Cfg().locale("es-AR"),
       1},
      {"parent language over a sibling",
       {Cfg().lang("pt", "PT"), Cfg().lang("pt")},
       Cfg().locale("pt-BR"),
       1},
      {"representative region",
       {Cfg().lang("de", "AT"), Cfg().lang("de", "DE")},
       Cfg().locale("de-LU"),
       1},
      {"lower region code",
       {Cfg().lang("de", "CH"), Cfg().lang("de", "AT")},
       Cfg().locale("de-LU"),
       1},
      {"Traditional Chinese of Macao falls back to Hong Kong",
       {Cfg().lang("zh", "TW"), Cfg().lang("zh", "HK")},
       Cfg().locale("zh-MO"),
       1},
      {"identical language code", {Cfg().lang("tl"), Cfg().lang("fil")}, Cfg().locale("fil-PH"), 1},
      {"variant asked for",
       {Cfg().lang("ca", "ES"), Cfg().locale("ca-ES-valencia")},
       Cfg().locale("ca-ES-valencia"),
       1},
      {"mcc", {Cfg(), Cfg().mcc(310)}, Cfg().mcc(310), 1},
      {"larger smallest width", {Cfg().sw(320), Cfg().sw(600), Cfg()}, Cfg().sw(720), 1},
      {"nearer width in dp", {Cfg().wdp(320), Cfg().wdp(600)}, Cfg().wdp(720).hdp(1000), 1},
      {"normal screen beats small",
       {Cfg().layout(R::SCREENSIZE_SMALL), Cfg().layout(R::SCREENSIZE_NORMAL)},
       Cfg().layout(R::SCREENSIZE_LARGE),
       1},
      {"explicit normal beats unset",
       {Cfg(), Cfg().layout(R::SCREENSIZE_NORMAL)},
       Cfg().layout(R::SCREENSIZE_NORMAL),
       1},
      {"unset counts as normal on a large screen",
       {Cfg().layout(R::SCREENSIZE_SMALL), Cfg()},
       Cfg().layout(R::SCREENSIZE_LARGE),
       1},
      {"night", {Cfg(), Cfg().ui(R::UI_MODE_NIGHT_YES)}, Cfg().ui(R::UI_MODE_NIGHT_YES), 1},
      {"layout direction",
       {Cfg(), Cfg().layout(R::LAYOUTDIR_RTL)},
       Cfg().layout(R::LAYOUTDIR_RTL),
       1},
      {"keys exposed on a soft keyboard",
       {Cfg(), Cfg().inputFlags(R::KEYSHIDDEN_NO)},
       Cfg().inputFlags(R::KEYSHIDDEN_SOFT),
       1},
      {"exact keys hidden state",
       {Cfg().inputFlags(R::KEYSHIDDEN_NO), Cfg().inputFlags(R::KEYSHIDDEN_SOFT)},
       Cfg().inputFlags(R::KEYSHIDDEN_SOFT),
       1},
      {"nearer screen size",
       {Cfg().screen(800, 480), Cfg().screen(1280, 720)},
       Cfg().screen(1920, 1080),
       1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(tc.chosen, choose(tc.candidates, tc.request));
    // The choice does not depend on the order the candidates come in.
    std::vector<Cfg> reversed(tc.candidates.rbegin(), tc.candidates.rend());
    // Maps back with size - 1 - index: of three French candidates, number 2 is number 0 in the
    // reversed list, and 3 - 1 - 0 is 2 again. Since choose() keeps the earlier of two equals, a
    // tie for the best would give different answers and fail here, so a new case needs one clear
    // winner.
    const int chosenReversed = choose(reversed, tc.request);
    EXPECT_EQ(tc.chosen, chosenReversed < 0
                             ? -1
                             : static_cast<int>(tc.candidates.size()) - 1 - chosenReversed);
  }
}

TEST(ResTableConfigTest, MoreSpecificWithoutARequest) {
  struct Case {
    Cfg more;
    Cfg less;
  };
  // The mixed pairs fix the precedence when there is no request: mcc outranks locale, smallest
  // width outranks orientation, and orientation outranks version. Within a locale, a variant
  // outranks a given script.
  const Case cases[] = {
      {Cfg().lang("fr", "CA"), Cfg().lang("fr")},
      {Cfg().lang("fr"), Cfg()},
      {Cfg().locale("sr-Latn"), Cfg().lang("sr")},
      {Cfg().locale("ca-ES-valencia"), Cfg().locale("ca-Latn-ES")},
      {Cfg().mcc(310), Cfg().lang("fr")},
      {Cfg().sw(600), Cfg().orientation(R::ORIENTATION_LAND)},
      {Cfg().orientation(R::ORIENTATION_LAND), Cfg().sdk(21)},
      {Cfg().sdk(21), Cfg()},
      {Cfg().inputFlags(R::KEYSHIDDEN_YES), Cfg()},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(str(tc.more) + " over " + str(tc.less));
    const R& more = tc.more;
    EXPECT_TRUE(more.isMoreSpecificThan(tc.less));
    // Without a request there is nothing to measure closeness against, so the answer has to agree
    // with isMoreSpecificThan().
    EXPECT_TRUE(more.isBetterThan(tc.less, nullptr));
    EXPECT_FALSE(static_cast<const R&>(tc.less).isMoreSpecificThan(more));
  }
  // Density never makes a configuration more specific.
  R hdpi = Cfg().density(R::DENSITY_HIGH);
  // Both directions must be false, which makes the two a tie. This fits match(), which accepts any
  // density because resources can be scaled.
  EXPECT_FALSE(hdpi.isMoreSpecificThan(Cfg()));
  EXPECT_FALSE(Cfg().c.isMoreSpecificThan(hdpi));
}

TEST(LocaleDataTest, ScriptsAndEnglishRegions) {
  struct ScriptCase {
    const char* language;
    const char* region;
    const char* script;
  };
  // An unknown region falls back to the script of the language, so en-QQ is still Latn. An unknown
  // language, or a region without a language, gives an empty script.
  const ScriptCase scripts[] = {
      {"en", "", "Latn"},   {"zh", "", "Hans"},   {"zh", "TW", "Hant"}, {"sr", "", "Cyrl"},
      {"az", "IQ", "Arab"}, {"az", "", "Latn"},   {"ja", "", "Jpan"},   {"en", "QQ", "Latn"},
      {"en", "XA", "~~~A"}, {"ar", "XB", "~~~B"}, {"qq", "", ""},       {"", "US", ""},
  };
  for (const ScriptCase& tc : scripts) {
    SCOPED_TRACE(std::string(tc.language) + "-" + tc.region);
    R c = Cfg().lang(tc.language, tc.region);
    char out[4];
    // Takes the packed codes and not text, so the strings are first packed through Cfg. The result
    // may fill all four bytes without a terminator, hence the strnlen below.
    quorvex::localeDataComputeScript(out, c.language, c.country);
    EXPECT_EQ(tc.script, std::string(out, strnlen(out, 4)));
  }

  struct EnglishCase {
    const char* region;
    bool closeToUs;
  };
  // A missing region counts as close to US English, which is what lets plain "en" stand for it.
  // The world region 001 does not.
  const EnglishCase english[] = {{"", true},    {"US", true},  {"PR", true},  {"GB", false},
                                 {"AU", false}, {"DE", false}, {"001", false}};
  for (const EnglishCase& tc : english) {
    SCOPED_TRACE(tc.region);
    R c = Cfg().lang("en", tc.region);
    // Only the region is passed; the function cannot see the language, so it is up to the caller
    // to ask it for English alone.
    EXPECT_EQ(tc.closeToUs, quorvex::localeDataIsCloseToUsEnglish(c.country));
  }
}

TEST(LocaleDataTest, CompareRegionsIsAntisymmetric) {
  struct Case {
    const char* language;
    const char* left;
    const char* right;
    const char* request;
    int sign;
  };
  // 1 means the left region suits the request better, -1 the right one, 0 that they are equal. For
  // Mexico, es-US loses to es-419 although it beats es-ES for Argentina: it competes as Latin
  // American but does not replace the real parent. Between CH and AT for LU, neither is closer and
  // the lower code, AT, wins.
  const Case cases[] = {
      {"en", "GB", "GB", "AU", 0},  {"en", "001", "GB", "AU", 1}, {"en", "GB", "US", "AU", 1},
      {"es", "419", "ES", "MX", 1}, {"es", "US", "ES", "AR", 1},  {"es", "US", "419", "MX", -1},
      {"de", "DE", "AT", "LU", 1},  {"de", "CH", "AT", "LU", -1}, {"pt", "", "PT", "BR", 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.language) + " " + tc.left + "/" + tc.right + " for " + tc.request);
    R left = Cfg().lang(tc.language, tc.left);
    R right = Cfg().lang(tc.language, tc.right);
    // Built from a tag, unlike the two candidates, because the comparison also needs the script of
    // the request and locale() computes it.
    R request = Cfg().locale((std::string(tc.language) + "-" + tc.request).c_str());
    // Only the sign is pinned down; the size of the returned number is free to change.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(tc.sign,
              sign(quorvex::localeDataCompareRegions(left.country, right.country, request.language,
                                                     request.localeScript, request.country)));
    // Swapping the regions must flip the sign, and equal regions must stay at 0. Without this the
    // best candidate would depend on the order in which the candidates are visited.
    EXPECT_EQ(-tc.sign,
              sign(quorvex::localeDataCompareRegions(right.country, left.country, request.language,
                                                     request.localeScript, request.country)));
  }
}

}  // namespace
