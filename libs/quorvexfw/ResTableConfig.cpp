/*
 * Reads, packs, compares, matches and prints resource configurations, in which a zero field means
 * that a qualifier isn't given. Records from a table are first copied into a full-size struct; a
 * locale is set from a BCP 47 tag and packed into two-byte codes. To pick a resource for a device,
 * match drops what the device can't use and isBetterThan ranks two that are left, so its choices
 * lean on match having passed for both. A script worked out from language and region helps in
 * matching but isn't part of a configuration's identity.
 */
#include "quorvexfw/ResTableConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "quorvexfw/LocaleData.h"

namespace quorvex {

namespace {

const char kTagalog[2] = {'t', 'l'};
const char kFilipino[2] = {'\xAD', '\x05'};  // "fil", packed
const char kEnglish[2] = {'e', 'n'};
const char kUnitedStates[2] = {'U', 'S'};

bool areIdentical(const char a[2], const char b[2]) { return a[0] == b[0] && a[1] == b[1]; }

// Tagalog and Filipino are the same language under two codes.
bool langsAreEquivalent(const char a[2], const char b[2]) {
  if (areIdentical(a, b)) return true;
  return (areIdentical(a, kTagalog) && areIdentical(b, kFilipino)) ||
         (areIdentical(a, kFilipino) && areIdentical(b, kTagalog));
}

// A code of two characters is stored as is; one of three (language base 'a',
// region base '0') is packed into 15 bits behind a set high bit.
void packCode(const char* in, char base, char out[2]) {
  if (in == nullptr || in[0] == '\0') {
    out[0] = out[1] = 0;
  } else if (in[1] == '\0' || in[2] == '\0') {
    // A two-character ASCII code leaves the high bit of the first byte clear, which is how
    // unpackCode tells it from a packed one. A lone letter lands here too, with a zero second
    // byte.
    out[0] = in[0];
    out[1] = in[1];
  } else {
    // Each character becomes five bits counted from the base. For "fil" they are 5, 8 and 11: the
    // first byte is 0x80 | 11 << 2 | 8 >> 3 = 0xAD, the second (8 << 5 | 5) & 0xFF = 0x05, which
    // is kFilipino. The region "419" gives 4, 1 and 9, hence 0xA4 0x24.
    const uint8_t first = (in[0] - base) & 0x1F;
    const uint8_t second = (in[1] - base) & 0x1F;
    const uint8_t third = (in[2] - base) & 0x1F;
    out[0] = static_cast<char>(0x80 | (third << 2) | (second >> 3));
    out[1] = static_cast<char>(((second << 5) | first) & 0xFF);
  }
}

// Undoes packCode and writes a terminated string; out needs room for four characters. The count
// returned is that of the stored form, so a lone letter gives 2 although its second character is
// NUL.
size_t unpackCode(const char in[2], char base, char out[4]) {
  const uint8_t b0 = static_cast<uint8_t>(in[0]);
  const uint8_t b1 = static_cast<uint8_t>(in[1]);
  if (b0 & 0x80) {
    const uint8_t first = b1 & 0x1F;
    const uint8_t second = ((b1 & 0xE0) >> 5) | ((b0 & 0x03) << 3);
    const uint8_t third = (b0 & 0x7C) >> 2;
    out[0] = static_cast<char>(first + base);
    out[1] = static_cast<char>(second + base);
    out[2] = static_cast<char>(third + base);
    out[3] = 0;
    return 3;
  }
  if (b0 != 0) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = 0;
    return 2;
  }
  out[0] = 0;
  return 0;
}

// Compares instead of subtracting, as the difference of two 32-bit words may not fit an int:
// 0xFFFFFFFF - 0 would come out as -1.
int compareUnsigned(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The tri-state used while walking dimensions: 1 = this one decides for
// itself, -1 = the other one, 0 = no decision here.
int presence(uint32_t mine, uint32_t theirs) {
  // Two set values that differ also give 0 in the end, since neither is more specific than the
  // other: port against land goes on to the next dimension, while port against nothing gives 1.
  if (mine == theirs) return 0;
  if (mine == 0) return -1;
  if (theirs == 0) return 1;
  return 0;
}

// The locale fields have no terminator when they are full, as with "Latn" in the four bytes of
// localeScript, so the width bounds the search.
size_t fieldLength(const char* field, size_t width) { return strnlen(field, width); }

// How far a size falls short of the requested one, summed over the
// dimensions the request gives (0 = not given); the smaller, the nearer.
int sizeShortfall(int requestedWidth, int requestedHeight, int width, int height) {
  // A dimension the request gives but the resource doesn't counts in full. For a request of 400 by
  // 800, a resource with width 360 alone falls short by 40 + 800 = 840, and one of 320 by 700 by
  // 80 + 100 = 180, so the second is nearer.
  int shortfall = 0;
  if (requestedWidth != 0) shortfall += requestedWidth - width;
  if (requestedHeight != 0) shortfall += requestedHeight - height;
  return shortfall;
}

// Parser states of setBcp47Locale.
enum { BASE, UNICODE_EXTENSION, IGNORE_THE_REST };
// Progress inside the u extension: no key seen yet, a value done so that another key may follow, a
// key whose value is skipped, and the nu key whose value is wanted.
enum { NO_KEY, EXPECT_KEY, IGNORE_KEY, NUMBERING_SYSTEM };

}  // namespace

// ---- Reading and copying ------------------------------------------------

void ResTable_config::copyFromDeviceNoSwap(const ResTable_config& o) {
  // o may be a record that is shorter than this struct, so no more than its own size is read and
  // the rest becomes zero, which means not given; a longer record is cut off. The size field keeps
  // the stored value. Going through a local buffer also lets o be this very object.
  const size_t n = std::min<size_t>(o.size, sizeof(ResTable_config));
  uint8_t bytes[sizeof(ResTable_config)] = {};
  memcpy(bytes, &o, n);
  memcpy(static_cast<void*>(this), bytes, sizeof(ResTable_config));
}

void ResTable_config::copyFromDtoH(const ResTable_config& o) {
  copyFromDeviceNoSwap(o);
  // The copy is a full struct whatever the length of the record was, and its size has to say so: a
  // later copy goes by it and would otherwise drop the fields beyond the old size.
  size = sizeof(ResTable_config);
}

bool ResTable_config::copyFromDtoH(const quorvex::base::ByteReader& bytes) {
  uint32_t storedSize;
  // The stored size must lie within the bytes at hand. On failure the function returns before it
  // touches this configuration.
  if (!bytes.u32(0, &storedSize) || storedSize > bytes.size()) return false;
  uint8_t record[sizeof(ResTable_config)] = {};
  bytes.copy(0, record, std::min<size_t>(storedSize, sizeof(ResTable_config)));
  memcpy(static_cast<void*>(this), record, sizeof(ResTable_config));
  size = sizeof(ResTable_config);
  return true;
}

// ---- Locale codes ----------------------------------------------------------

void ResTable_config::packLanguage(const char* lang) { packCode(lang, 'a', language); }

void ResTable_config::packRegion(const char* region) { packCode(region, '0', country); }

size_t ResTable_config::unpackLanguage(char lang[4]) const {
  return unpackCode(language, 'a', lang);
}

size_t ResTable_config::unpackRegion(char region[4]) const {
  return unpackCode(country, '0', region);
}

void ResTable_config::clearLocale() {
  locale = 0;
  localeScriptWasComputed = false;
  memset(localeScript, 0, sizeof(localeScript));
  memset(localeVariant, 0, sizeof(localeVariant));
  memset(localeNumberingSystem, 0, sizeof(localeNumberingSystem));
}

// Fills localeScript just as a given script would; the caller has to set localeScriptWasComputed,
// or the result would count as part of the configuration.
void ResTable_config::computeScript() { localeDataComputeScript(localeScript, language, country); }

// Handles one subtag, told apart by its length, and moves the two parser states on. For
// "en-Latn-US-u-nu-arab" it sets language en, script Latn and region US; "u" then switches to the
// extension, "nu" selects the numbering system and "arab" is stored as its value.
void ResTable_config::setBcp47LocaleComponent(const char* start, size_t length, int* parserState,
                                              int* unicodeState) {
  if (*parserState == UNICODE_EXTENSION) {
    // A key may come first or after a finished value. Two characters directly after another key
    // fall through to the length check and end the parsing.
    if (length == 2 && (*unicodeState == NO_KEY || *unicodeState == EXPECT_KEY)) {
      const bool isNumberingKey = tolower(static_cast<unsigned char>(start[0])) == 'n' &&
                                  tolower(static_cast<unsigned char>(start[1])) == 'u';
      *unicodeState = isNumberingKey ? NUMBERING_SYSTEM : IGNORE_KEY;
      return;
    }
    if (length < 3 || length > 8) {
      *parserState = IGNORE_THE_REST;
      return;
    }
    switch (*unicodeState) {
      case NUMBERING_SYSTEM:
        if (localeNumberingSystem[0] != '\0') {
          *parserState = IGNORE_THE_REST;
          return;
        }
        memset(localeNumberingSystem, 0, sizeof(localeNumberingSystem));
        for (size_t i = 0; i < length; ++i) {
          localeNumberingSystem[i] =
              static_cast<char>(tolower(static_cast<unsigned char>(start[i])));
        }
        *unicodeState = EXPECT_KEY;
        break;
      case IGNORE_KEY:
        *unicodeState = EXPECT_KEY;
        break;
      case EXPECT_KEY:
        *parserState = IGNORE_THE_REST;
        break;
      default:  // NO_KEY: an attribute before the first key
        break;
    }
    return;
  }

  auto setVariant = [this](const char* text, size_t n) {
    memset(localeVariant, 0, sizeof(localeVariant));
    for (size_t i = 0; i < n; ++i) {
      localeVariant[i] = static_cast<char>(tolower(static_cast<unsigned char>(text[i])));
    }
  };

  switch (length) {
    case 0:
      *parserState = IGNORE_THE_REST;
      break;
    case 1:
      *parserState = (start[0] == 'u' || start[0] == 'U') ? UNICODE_EXTENSION : IGNORE_THE_REST;
      break;
    case 2:
    case 3: {
      char code[4] = {};
      memcpy(code, start, length);
      // The first code of two or three characters is the language and a later one the region, as
      // in "es-419". Case isn't changed here, so the tag has to bring "en" and "US" in their usual
      // case.
      if (language[0] != '\0') {
        packRegion(code);
      } else {
        packLanguage(code);
      }
      break;
    }
    case 4:
      // Four characters starting with a digit are a variant, such as 1901; otherwise they are a
      // script, stored with a capital first letter, so that "latn" and "LATN" both become "Latn"
      // and compare equal.
      if (start[0] >= '0' && start[0] <= '9') {
        setVariant(start, length);
      } else {
        localeScript[0] = static_cast<char>(toupper(static_cast<unsigned char>(start[0])));
        for (size_t i = 1; i < 4; ++i) {
          localeScript[i] = static_cast<char>(tolower(static_cast<unsigned char>(start[i])));
        }
      }
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      setVariant(start, length);
      break;
    default:
      *parserState = IGNORE_THE_REST;
      break;
  }
}

void ResTable_config::setBcp47Locale(const char* in) {
  // The old locale goes first: setBcp47LocaleComponent tells language from region by whether the
  // language field is empty, and it takes a numbering system just when none is stored.
  clearLocale();
  // No tag at all means no locale, not a malformed one.
  if (in == nullptr || in[0] == '\0') return;

  int parserState = BASE;
  int unicodeState = NO_KEY;
  const char* start = in;
  const char* separator;
  while ((separator = strchr(start, '-')) != nullptr) {
    setBcp47LocaleComponent(start, static_cast<size_t>(separator - start), &parserState,
                            &unicodeState);
    if (parserState == IGNORE_THE_REST) break;
    start = separator + 1;
  }
  // The text after the last hyphen has no separator behind it, so it is handled here, unless a
  // subtag before it has stopped the parsing.
  if (parserState != IGNORE_THE_REST) {
    setBcp47LocaleComponent(start, strlen(start), &parserState, &unicodeState);
  }
  // The parts read before the subtag that stopped the parsing stay set.
  if (parserState == IGNORE_THE_REST) fprintf(stderr, "Invalid BCP-47 locale string: %s\n", in);

  // A script is worked out just when the tag gave none. The flag keeps it out of compareLocales
  // and of the text forms, while match may still use it.
  localeScriptWasComputed = localeScript[0] == '\0';
  if (localeScriptWasComputed) computeScript();
}

void ResTable_config::getBcp47Locale(char str[RESTABLE_MAX_LOCALE_LEN], bool canonicalize) const {
  memset(str, 0, RESTABLE_MAX_LOCALE_LEN);
  if (language[0] == '\0' && country[0] == '\0') return;

  // Lengths are counted rather than taken from the codes' forms: a record
  // read from a file may hold a lone letter or a short script, and a NUL
  // inside the tag would hide everything after it.
  size_t written = 0;
  if (language[0] != '\0') {
    if (canonicalize && areIdentical(language, kTagalog)) {
      memcpy(str, "fil", 3);
      written = 3;
    } else {
      unpackLanguage(str);
      written = strlen(str);
    }
  }
  if (localeScript[0] != '\0' && !localeScriptWasComputed) {
    if (written > 0) str[written++] = '-';
    const size_t n = fieldLength(localeScript, sizeof(localeScript));
    memcpy(str + written, localeScript, n);
    written += n;
  }
  if (country[0] != '\0') {
    if (written > 0) str[written++] = '-';
    unpackRegion(str + written);
    written += strlen(str + written);
  }
  if (localeVariant[0] != '\0') {
    if (written > 0) str[written++] = '-';
    const size_t n = fieldLength(localeVariant, sizeof(localeVariant));
    memcpy(str + written, localeVariant, n);
    written += n;
  }
  // The numbering system is an extension of a tag and needs one to extend.
  if (localeNumberingSystem[0] != '\0' && written > 0) {
    memcpy(str + written, "-u-nu-", 6);
    written += 6;
    const size_t n = fieldLength(localeNumberingSystem, sizeof(localeNumberingSystem));
    memcpy(str + written, localeNumberingSystem, n);
  }
}

void ResTable_config::appendDirLocale(String8& out) const {
  // Without a language nothing is written, not even a region. English for the US becomes "en-rUS";
  // once a given script, a variant or a numbering system is set, the old form can't express it and
  // the tag form is used, as in "b+sr+Latn+RS".
  if (language[0] == '\0') return;
  const bool scriptWasProvided = localeScript[0] != '\0' && !localeScriptWasComputed;
  // Codes are appended up to their NUL: a malformed stored code (a lone
  // letter) unpacks to fewer characters than its form says.
  char code[4];
  auto appendLanguage = [this, &out, &code] {
    unpackLanguage(code);
    out.append(code, strlen(code));
  };
  auto appendRegion = [this, &out, &code] {
    unpackRegion(code);
    out.append(code, strlen(code));
  };
  if (!scriptWasProvided && localeVariant[0] == '\0' && localeNumberingSystem[0] == '\0') {
    // The legacy form: language, then "r" and the region.
    if (out.size() > 0) out.append("-");
    appendLanguage();
    if (country[0] != '\0') {
      out.append("-r");
      appendRegion();
    }
    return;
  }

  // The tag form: "b+" and the subtags joined with "+".
  if (out.size() > 0) out.append("-");
  out.append("b+");
  appendLanguage();
  if (scriptWasProvided) {
    out.append("+");
    out.append(localeScript, fieldLength(localeScript, sizeof(localeScript)));
  }
  if (country[0] != '\0') {
    out.append("+");
    appendRegion();
  }
  if (localeVariant[0] != '\0') {
    out.append("+");
    out.append(localeVariant, fieldLength(localeVariant, sizeof(localeVariant)));
  }
  if (localeNumberingSystem[0] != '\0') {
    out.append("+u+nu+");
    out.append(localeNumberingSystem,
               fieldLength(localeNumberingSystem, sizeof(localeNumberingSystem)));
  }
}

// ---- Orders and differences ------------------------------------------------

int ResTable_config::compareLocales(const ResTable_config& o) const {
  // Language and region are compared as one word. The other fields are looked at when that is
  // equal, with a computed script treated as empty: "en" with a computed Latn equals "en" without
  // a script.
  if (locale != o.locale) return compareUnsigned(locale, o.locale);
  // A computed script is not part of the configuration's identity.
  static const char kNoScript[4] = {};
  const char* script = localeScriptWasComputed ? kNoScript : localeScript;
  const char* oScript = o.localeScriptWasComputed ? kNoScript : o.localeScript;
  int cmp = memcmp(script, oScript, sizeof(localeScript));
  if (cmp != 0) return cmp;
  cmp = memcmp(localeVariant, o.localeVariant, sizeof(localeVariant));
  if (cmp != 0) return cmp;
  return memcmp(localeNumberingSystem, o.localeNumberingSystem, sizeof(localeNumberingSystem));
}

// Gives -1, 0 or 1 and goes through the fields in a fixed order, several of them packed into
// words, so it is a plain ordering and doesn't tell which configuration suits a device.
// compareLocales returns what memcmp gives, hence the reduction to a sign.
int ResTable_config::compare(const ResTable_config& o) const {
  if (imsi != o.imsi) return compareUnsigned(imsi, o.imsi);
  int cmp = compareLocales(o);
  if (cmp != 0) return cmp < 0 ? -1 : 1;
  if (screenType != o.screenType) return compareUnsigned(screenType, o.screenType);
  if (input != o.input) return compareUnsigned(input, o.input);
  if (screenSize != o.screenSize) return compareUnsigned(screenSize, o.screenSize);
  if (version != o.version) return compareUnsigned(version, o.version);
  if (screenLayout != o.screenLayout) return compareUnsigned(screenLayout, o.screenLayout);
  if (screenLayout2 != o.screenLayout2) return compareUnsigned(screenLayout2, o.screenLayout2);
  if (colorMode != o.colorMode) return compareUnsigned(colorMode, o.colorMode);
  if (uiMode != o.uiMode) return compareUnsigned(uiMode, o.uiMode);
  if (smallestScreenWidthDp != o.smallestScreenWidthDp) {
    return compareUnsigned(smallestScreenWidthDp, o.smallestScreenWidthDp);
  }
  return compareUnsigned(screenSizeDp, o.screenSizeDp);
}

// Orders by single qualifiers where compare takes packed words: mcc before mnc, the layout
// direction taken out of screenLayout and put ahead of the widths, the version last.
int ResTable_config::compareLogical(const ResTable_config& o) const {
  if (mcc != o.mcc) return compareUnsigned(mcc, o.mcc);
  if (mnc != o.mnc) return compareUnsigned(mnc, o.mnc);
  int cmp = compareLocales(o);
  if (cmp != 0) return cmp < 0 ? -1 : 1;
  if ((screenLayout & MASK_LAYOUTDIR) != (o.screenLayout & MASK_LAYOUTDIR)) {
    return compareUnsigned(screenLayout & MASK_LAYOUTDIR, o.screenLayout & MASK_LAYOUTDIR);
  }
  if (smallestScreenWidthDp != o.smallestScreenWidthDp) {
    return compareUnsigned(smallestScreenWidthDp, o.smallestScreenWidthDp);
  }
  if (screenWidthDp != o.screenWidthDp) return compareUnsigned(screenWidthDp, o.screenWidthDp);
  if (screenHeightDp != o.screenHeightDp) return compareUnsigned(screenHeightDp, o.screenHeightDp);
  if (screenWidth != o.screenWidth) return compareUnsigned(screenWidth, o.screenWidth);
  if (screenHeight != o.screenHeight) return compareUnsigned(screenHeight, o.screenHeight);
  if (density != o.density) return compareUnsigned(density, o.density);
  if (orientation != o.orientation) return compareUnsigned(orientation, o.orientation);
  if (touchscreen != o.touchscreen) return compareUnsigned(touchscreen, o.touchscreen);
  if (input != o.input) return compareUnsigned(input, o.input);
  if (screenLayout != o.screenLayout) return compareUnsigned(screenLayout, o.screenLayout);
  if (screenLayout2 != o.screenLayout2) return compareUnsigned(screenLayout2, o.screenLayout2);
  if (colorMode != o.colorMode) return compareUnsigned(colorMode, o.colorMode);
  if (uiMode != o.uiMode) return compareUnsigned(uiMode, o.uiMode);
  return compareUnsigned(version, o.version);
}

// Sets a CONFIG_ bit for each kind of change, and 0 means that none was found. Several fields may
// share a bit, such as the sizes in pixels and in dp.
int ResTable_config::diff(const ResTable_config& o) const {
  int diffs = 0;
  if (mcc != o.mcc) diffs |= CONFIG_MCC;
  if (mnc != o.mnc) diffs |= CONFIG_MNC;
  if (orientation != o.orientation) diffs |= CONFIG_ORIENTATION;
  if (density != o.density) diffs |= CONFIG_DENSITY;
  if (touchscreen != o.touchscreen) diffs |= CONFIG_TOUCHSCREEN;
  if (((inputFlags ^ o.inputFlags) & (int{MASK_KEYSHIDDEN} | int{MASK_NAVHIDDEN})) != 0) {
    diffs |= CONFIG_KEYBOARD_HIDDEN;
  }
  if (keyboard != o.keyboard) diffs |= CONFIG_KEYBOARD;
  if (navigation != o.navigation) diffs |= CONFIG_NAVIGATION;
  if (screenSize != o.screenSize || screenSizeDp != o.screenSizeDp) diffs |= CONFIG_SCREEN_SIZE;
  if (version != o.version) diffs |= CONFIG_VERSION;
  // Direction has a bit of its own: going from ltr to rtl sets CONFIG_LAYOUTDIR and, through the
  // inverted mask below, not CONFIG_SCREEN_LAYOUT.
  if ((screenLayout & MASK_LAYOUTDIR) != (o.screenLayout & MASK_LAYOUTDIR)) {
    diffs |= CONFIG_LAYOUTDIR;
  }
  if ((screenLayout & ~MASK_LAYOUTDIR) != (o.screenLayout & ~MASK_LAYOUTDIR)) {
    diffs |= CONFIG_SCREEN_LAYOUT;
  }
  if ((screenLayout2 & MASK_SCREENROUND) != (o.screenLayout2 & MASK_SCREENROUND)) {
    diffs |= CONFIG_SCREEN_ROUND;
  }
  if ((colorMode & MASK_WIDE_COLOR_GAMUT) != (o.colorMode & MASK_WIDE_COLOR_GAMUT) ||
      (colorMode & MASK_HDR) != (o.colorMode & MASK_HDR)) {
    diffs |= CONFIG_COLOR_MODE;
  }
  if (uiMode != o.uiMode) diffs |= CONFIG_UI_MODE;
  if (smallestScreenWidthDp != o.smallestScreenWidthDp) diffs |= CONFIG_SMALLEST_SCREEN_SIZE;
  if (compareLocales(o) != 0) diffs |= CONFIG_LOCALE;
  return diffs;
}

// ---- Matching a device -------------------------------------------------------

bool ResTable_config::match(const ResTable_config& settings) const {
  // settings describes the device. The test of the whole word in front of a block skips it when
  // nothing in it is given, and a zero field inside a block makes no demand. Sizes and the SDK
  // version are lower limits; the other fields tested must be equal, apart from the locale rules
  // and the soft keyboard case.
  if (imsi != 0) {
    if (mcc != 0 && mcc != settings.mcc) return false;
    if (mnc != 0 && mnc != settings.mnc) return false;
  }
  if (locale != 0) {
    if (!langsAreEquivalent(language, settings.language)) return false;

    // Regions only need to agree when scripts can not tell the locales
    // apart: the device names no script, or none is known for this one.
    bool countriesMustMatch = false;
    // A missing script is worked out into a local array, because match is const and must leave the
    // record as it is. With scripts to compare, regions may differ: an en-US resource with Latn
    // matches an en-GB device with Latn, and isLocaleBetterThan weighs the regions later.
    char computedScript[4];
    const char* script = localeScript;
    if (settings.localeScript[0] == '\0') {
      countriesMustMatch = true;
    } else if (localeScript[0] == '\0' && !localeScriptWasComputed) {
      localeDataComputeScript(computedScript, language, country);
      if (computedScript[0] == '\0') {
        countriesMustMatch = true;
      } else {
        script = computedScript;
      }
    }
    if (countriesMustMatch) {
      // A resource without a region still matches here: "en" serves a device set to en-GB, while
      // "en-rUS" doesn't.
      if (country[0] != '\0' && !areIdentical(country, settings.country)) return false;
    } else if (memcmp(script, settings.localeScript, sizeof(localeScript)) != 0) {
      return false;
    }
  }
  if (screenConfig != 0) {
    const int layoutDir = screenLayout & MASK_LAYOUTDIR;
    if (layoutDir != 0 && layoutDir != (settings.screenLayout & MASK_LAYOUTDIR)) return false;
    const int screenSizeBits = screenLayout & MASK_SCREENSIZE;
    // Any screen size at or below the device's is fine.
    if (screenSizeBits != 0 && screenSizeBits > (settings.screenLayout & MASK_SCREENSIZE)) {
      return false;
    }
    const int screenLong = screenLayout & MASK_SCREENLONG;
    if (screenLong != 0 && screenLong != (settings.screenLayout & MASK_SCREENLONG)) return false;
    const int uiModeType = uiMode & MASK_UI_MODE_TYPE;
    if (uiModeType != 0 && uiModeType != (settings.uiMode & MASK_UI_MODE_TYPE)) return false;
    const int uiModeNight = uiMode & MASK_UI_MODE_NIGHT;
    if (uiModeNight != 0 && uiModeNight != (settings.uiMode & MASK_UI_MODE_NIGHT)) return false;
    if (smallestScreenWidthDp != 0 && smallestScreenWidthDp > settings.smallestScreenWidthDp) {
      return false;
    }
  }
  if (screenConfig2 != 0) {
    const int round = screenLayout2 & MASK_SCREENROUND;
    if (round != 0 && round != (settings.screenLayout2 & MASK_SCREENROUND)) return false;
    const int hdr = colorMode & MASK_HDR;
    if (hdr != 0 && hdr != (settings.colorMode & MASK_HDR)) return false;
    const int wideColorGamut = colorMode & MASK_WIDE_COLOR_GAMUT;
    if (wideColorGamut != 0 && wideColorGamut != (settings.colorMode & MASK_WIDE_COLOR_GAMUT)) {
      return false;
    }
  }
  if (screenSizeDp != 0) {
    if (screenWidthDp != 0 && screenWidthDp > settings.screenWidthDp) return false;
    if (screenHeightDp != 0 && screenHeightDp > settings.screenHeightDp) return false;
  }
  if (screenType != 0) {
    if (orientation != 0 && orientation != settings.orientation) return false;
    // Density always matches: the resource is scaled.
    if (touchscreen != 0 && touchscreen != settings.touchscreen) return false;
  }
  if (input != 0) {
    const int keysHidden = inputFlags & MASK_KEYSHIDDEN;
    const int setKeysHidden = settings.inputFlags & MASK_KEYSHIDDEN;
    // A device with a soft keyboard showing also counts as keys exposed.
    if (keysHidden != 0 && keysHidden != setKeysHidden &&
        !(keysHidden == KEYSHIDDEN_NO && setKeysHidden == KEYSHIDDEN_SOFT)) {
      return false;
    }
    const int navHidden = inputFlags & MASK_NAVHIDDEN;
    if (navHidden != 0 && navHidden != (settings.inputFlags & MASK_NAVHIDDEN)) return false;
    if (keyboard != 0 && keyboard != settings.keyboard) return false;
    if (navigation != 0 && navigation != settings.navigation) return false;
  }
  if (screenSize != 0) {
    if (screenWidth != 0 && screenWidth > settings.screenWidth) return false;
    if (screenHeight != 0 && screenHeight > settings.screenHeight) return false;
  }
  if (version != 0) {
    // A resource for SDK 26 fits a device at 26 or later, but a given minor version has to be
    // equal.
    if (sdkVersion != 0 && sdkVersion > settings.sdkVersion) return false;
    if (minorVersion != 0 && minorVersion != settings.minorVersion) return false;
  }
  return true;
}

int ResTable_config::isLocaleMoreSpecificThan(const ResTable_config& o) const {
  if (locale != 0 || o.locale != 0) {
    // The first byte is enough, as the question is whether a code is set at all. Two different
    // codes decide nothing here.
    if (language[0] != o.language[0]) {
      if (language[0] == '\0') return -1;
      if (o.language[0] == '\0') return 1;
    }
    if (country[0] != o.country[0]) {
      if (country[0] == '\0') return -1;
      if (o.country[0] == '\0') return 1;
    }
  }
  // The weights rank the parts: a variant alone scores 4 and beats a script with a numbering
  // system, 2 + 1 = 3. A computed script earns nothing.
  auto score = [](const ResTable_config& c) {
    return (c.localeVariant[0] != '\0' ? 4 : 0) +
           (c.localeScript[0] != '\0' && !c.localeScriptWasComputed ? 2 : 0) +
           (c.localeNumberingSystem[0] != '\0' ? 1 : 0);
  };
  return score(*this) - score(o);
}

// Goes through the dimensions in a fixed order, and the first one given by just one side decides,
// with the locale using its own score: mcc on one side beats a layout direction on the other.
// Density takes no part. Two configurations that give the same dimensions yield false either way
// round.
bool ResTable_config::isMoreSpecificThan(const ResTable_config& o) const {
  int d;
  if (imsi != 0 || o.imsi != 0) {
    if ((d = presence(mcc, o.mcc)) != 0) return d > 0;
    if ((d = presence(mnc, o.mnc)) != 0) return d > 0;
  }
  if ((d = isLocaleMoreSpecificThan(o)) != 0) return d > 0;
  if ((d = presence(screenLayout & MASK_LAYOUTDIR, o.screenLayout & MASK_LAYOUTDIR)) != 0) {
    return d > 0;
  }
  if ((d = presence(smallestScreenWidthDp, o.smallestScreenWidthDp)) != 0) return d > 0;
  if (screenSizeDp != 0 || o.screenSizeDp != 0) {
    if ((d = presence(screenWidthDp, o.screenWidthDp)) != 0) return d > 0;
    if ((d = presence(screenHeightDp, o.screenHeightDp)) != 0) return d > 0;
  }
  if ((d = presence(screenLayout & MASK_SCREENSIZE, o.screenLayout & MASK_SCREENSIZE)) != 0) {
    return d > 0;
  }
  if ((d = presence(screenLayout & MASK_SCREENLONG, o.screenLayout & MASK_SCREENLONG)) != 0) {
    return d > 0;
  }
  if ((d = presence(screenLayout2 & MASK_SCREENROUND, o.screenLayout2 & MASK_SCREENROUND)) != 0) {
    return d > 0;
  }
  if ((d = presence(colorMode & MASK_HDR, o.colorMode & MASK_HDR)) != 0) return d > 0;
  if ((d = presence(colorMode & MASK_WIDE_COLOR_GAMUT, o.colorMode & MASK_WIDE_COLOR_GAMUT)) != 0) {
    return d > 0;
  }
  if ((d = presence(orientation, o.orientation)) != 0) return d > 0;
  if ((d = presence(uiMode & MASK_UI_MODE_TYPE, o.uiMode & MASK_UI_MODE_TYPE)) != 0) return d > 0;
  if ((d = presence(uiMode & MASK_UI_MODE_NIGHT, o.uiMode & MASK_UI_MODE_NIGHT)) != 0) {
    return d > 0;
  }
  if ((d = presence(touchscreen, o.touchscreen)) != 0) return d > 0;
  if (input != 0 || o.input != 0) {
    if ((d = presence(inputFlags & MASK_KEYSHIDDEN, o.inputFlags & MASK_KEYSHIDDEN)) != 0) {
      return d > 0;
    }
    if ((d = presence(inputFlags & MASK_NAVHIDDEN, o.inputFlags & MASK_NAVHIDDEN)) != 0) {
      return d > 0;
    }
    if ((d = presence(keyboard, o.keyboard)) != 0) return d > 0;
    if ((d = presence(navigation, o.navigation)) != 0) return d > 0;
  }
  if ((d = presence(screenWidth, o.screenWidth)) != 0) return d > 0;
  if ((d = presence(screenHeight, o.screenHeight)) != 0) return d > 0;
  if ((d = presence(sdkVersion, o.sdkVersion)) != 0) return d > 0;
  if ((d = presence(minorVersion, o.minorVersion)) != 0) return d > 0;
  return false;
}

bool ResTable_config::isLocaleBetterThan(const ResTable_config& o,
                                         const ResTable_config* requested) const {
  if (requested->locale == 0) return false;
  if (locale == 0 && o.locale == 0) return false;

  // Both sides are expected to match the request, so languages that aren't equivalent mean that
  // one side names none.
  if (!langsAreEquivalent(language, o.language)) {
    // One side has the requested language and the other is the default.
    // The default of an app is mostly American English, so for English
    // requests a default may beat an English value of a far region.
    if (areIdentical(requested->language, kEnglish)) {
      if (areIdentical(requested->country, kUnitedStates)) {
        if (language[0] != '\0') {
          // For a request of en-US, "en" and "en-rUS" beat the default, while "en-rGB" loses to
          // it.
          return country[0] == '\0' || areIdentical(country, kUnitedStates);
        }
        return !(o.country[0] == '\0' || areIdentical(o.country, kUnitedStates));
      }
      // Other regions whose English is close to that of the US follow the same idea: an English
      // value beats the default if its own region is close as well.
      if (localeDataIsCloseToUsEnglish(requested->country)) {
        if (language[0] != '\0') return localeDataIsCloseToUsEnglish(country);
        return !localeDataIsCloseToUsEnglish(o.country);
      }
    }
    return language[0] != '\0';
  }

  // Positive favours this region, negative the other; with zero, the variant, the numbering system
  // and the exact language code are tried in turn.
  const int regionComparison = localeDataCompareRegions(
      country, o.country, requested->language, requested->localeScript, requested->country);
  if (regionComparison != 0) return regionComparison > 0;

  // The fields are compared over their full eight bytes, which works because shorter values are
  // padded with zeroes. A side wins when it alone equals the request, and having no variant is the
  // match for a request without one.
  const bool variantMatches = memcmp(localeVariant, requested->localeVariant, 8) == 0;
  const bool oVariantMatches = memcmp(o.localeVariant, requested->localeVariant, 8) == 0;
  if (variantMatches != oVariantMatches) return variantMatches;

  const bool numberingMatches =
      memcmp(localeNumberingSystem, requested->localeNumberingSystem, 8) == 0;
  const bool oNumberingMatches =
      memcmp(o.localeNumberingSystem, requested->localeNumberingSystem, 8) == 0;
  if (numberingMatches != oNumberingMatches) return numberingMatches;

  // tl and fil are equivalent, but the code asked for is better still.
  const bool languageIdentical = areIdentical(language, requested->language);
  const bool oLanguageIdentical = areIdentical(o.language, requested->language);
  if (languageIdentical != oLanguageIdentical) return languageIdentical;
  return false;
}

// Ranks two configurations that should both have passed match for the request. That is why many
// tests below just ask which side gives a value: a given one already agrees with the device. False
// means not better, which includes a tie.
bool ResTable_config::isBetterThan(const ResTable_config& o,
                                   const ResTable_config* requested) const {
  if (requested == nullptr) return isMoreSpecificThan(o);

  if (imsi != 0 || o.imsi != 0) {
    if (mcc != o.mcc && requested->mcc != 0) return mcc != 0;
    if (mnc != o.mnc && requested->mnc != 0) return mnc != 0;
  }

  if (isLocaleBetterThan(o, requested)) return true;

  if (screenLayout != 0 || o.screenLayout != 0) {
    if (((screenLayout ^ o.screenLayout) & MASK_LAYOUTDIR) != 0 &&
        (requested->screenLayout & MASK_LAYOUTDIR) != 0) {
      return (screenLayout & MASK_LAYOUTDIR) > (o.screenLayout & MASK_LAYOUTDIR);
    }
  }

  if ((smallestScreenWidthDp != 0 || o.smallestScreenWidthDp != 0) &&
      smallestScreenWidthDp != o.smallestScreenWidthDp) {
    // The larger width is the nearer one, as neither exceeds the device: for a device of 720,
    // sw600dp beats sw320dp, and both beat a resource without a smallest width.
    return smallestScreenWidthDp > o.smallestScreenWidthDp;
  }

  // The nearer the size in dp is to the request, the better.
  if (screenSizeDp != 0 || o.screenSizeDp != 0) {
    // For a request of 600 by 1000, w500dp falls short by 100 + 1000 = 1100 and h900dp by 600 +
    // 100 = 700, so h900dp wins. Equal sums go on to the next dimension.
    const int myShortfall = sizeShortfall(requested->screenWidthDp, requested->screenHeightDp,
                                          screenWidthDp, screenHeightDp);
    const int otherShortfall = sizeShortfall(requested->screenWidthDp, requested->screenHeightDp,
                                             o.screenWidthDp, o.screenHeightDp);
    if (myShortfall != otherShortfall) return myShortfall < otherShortfall;
  }

  if (screenLayout != 0 || o.screenLayout != 0) {
    if (((screenLayout ^ o.screenLayout) & MASK_SCREENSIZE) != 0 &&
        (requested->screenLayout & MASK_SCREENSIZE) != 0) {
      const int mySize = screenLayout & MASK_SCREENSIZE;
      const int otherSize = o.screenLayout & MASK_SCREENSIZE;
      int fixedMySize = mySize;
      int fixedOtherSize = otherSize;
      // On a normal or larger screen an unspecified size is as good as normal.
      if ((requested->screenLayout & MASK_SCREENSIZE) >= SCREENSIZE_NORMAL) {
        // On a normal screen, no size against small becomes normal against small and wins. No size
        // against normal becomes a tie, which the next test gives to the side that names its size.
        if (fixedMySize == 0) fixedMySize = SCREENSIZE_NORMAL;
        if (fixedOtherSize == 0) fixedOtherSize = SCREENSIZE_NORMAL;
      }
      if (fixedMySize == fixedOtherSize) return mySize != 0;
      return fixedMySize > fixedOtherSize;
    }
    if (((screenLayout ^ o.screenLayout) & MASK_SCREENLONG) != 0 &&
        (requested->screenLayout & MASK_SCREENLONG) != 0) {
      return (screenLayout & MASK_SCREENLONG) != 0;
    }
  }

  // A difference counts just when the request gives the dimension as well; the side with a value
  // then wins, having matched it. The tests down to the night mode follow this pattern.
  if (((screenLayout2 ^ o.screenLayout2) & MASK_SCREENROUND) != 0 &&
      (requested->screenLayout2 & MASK_SCREENROUND) != 0) {
    return (screenLayout2 & MASK_SCREENROUND) != 0;
  }
  if (((colorMode ^ o.colorMode) & MASK_WIDE_COLOR_GAMUT) != 0 &&
      (requested->colorMode & MASK_WIDE_COLOR_GAMUT) != 0) {
    return (colorMode & MASK_WIDE_COLOR_GAMUT) != 0;
  }
  if (((colorMode ^ o.colorMode) & MASK_HDR) != 0 && (requested->colorMode & MASK_HDR) != 0) {
    return (colorMode & MASK_HDR) != 0;
  }

  if (orientation != o.orientation && requested->orientation != 0) return orientation != 0;

  if (((uiMode ^ o.uiMode) & MASK_UI_MODE_TYPE) != 0 &&
      (requested->uiMode & MASK_UI_MODE_TYPE) != 0) {
    return (uiMode & MASK_UI_MODE_TYPE) != 0;
  }
  if (((uiMode ^ o.uiMode) & MASK_UI_MODE_NIGHT) != 0 &&
      (requested->uiMode & MASK_UI_MODE_NIGHT) != 0) {
    return (uiMode & MASK_UI_MODE_NIGHT) != 0;
  }

  if (screenType != 0 || o.screenType != 0) {
    if (density != o.density) {
      // An unspecified density is the medium one the resource is scaled from.
      const int thisDensity = density != 0 ? int{density} : int{DENSITY_MEDIUM};
      const int otherDensity = o.density != 0 ? int{o.density} : int{DENSITY_MEDIUM};
      // DENSITY_ANY isn't a real number of dots, so it is settled before the values are compared.
      // The densities differ at this point, so just one side can have it.
      if (thisDensity == DENSITY_ANY) return true;
      if (otherDensity == DENSITY_ANY) return false;
      int requestedDensity = requested->density;
      if (requestedDensity == 0 || requestedDensity == DENSITY_ANY) {
        requestedDensity = DENSITY_MEDIUM;
      }
      // Equal after that (unspecified against 160): density does not decide.
      if (thisDensity != otherDensity) {
        const int h = std::max(thisDensity, otherDensity);
        const int l = std::min(thisDensity, otherDensity);
        const bool imBigger = thisDensity == h;
        if (requestedDensity >= h) return imBigger;   // scale down from the higher one
        if (l >= requestedDensity) return !imBigger;  // scale down from the lower one
        // Between the two: scaling up from the lower one is worth it only
        // when it is close enough to the request.
        const int64_t lowerScore = static_cast<int64_t>(2 * l - requestedDensity) * h;
        // Between 160 and 480, a request of 200 gives (320 - 200) * 480 = 57600 against 200 * 200
        // = 40000, so the lower one is taken; a request of 240 gives 80 * 480 = 38400 against
        // 57600, so the higher one is. Large densities make products that need 64 bits.
        const int64_t requestSquared = static_cast<int64_t>(requestedDensity) * requestedDensity;
        return lowerScore > requestSquared ? !imBigger : imBigger;
      }
    }
    if (touchscreen != o.touchscreen && requested->touchscreen != 0) return touchscreen != 0;
  }

  if (input != 0 || o.input != 0) {
    const int keysHidden = inputFlags & MASK_KEYSHIDDEN;
    const int oKeysHidden = o.inputFlags & MASK_KEYSHIDDEN;
    const int reqKeysHidden = requested->inputFlags & MASK_KEYSHIDDEN;
    // match lets a resource for exposed keys through on a device whose soft keyboard shows, so
    // here both sides can be set and differ. The exact one wins: on such a device keyssoft beats
    // keysexposed, and both beat a resource without the qualifier.
    if (keysHidden != oKeysHidden && reqKeysHidden != 0) {
      if (keysHidden == 0) return false;
      if (oKeysHidden == 0) return true;
      if (reqKeysHidden == keysHidden) return true;
      if (reqKeysHidden == oKeysHidden) return false;
    }
    const int navHidden = inputFlags & MASK_NAVHIDDEN;
    const int oNavHidden = o.inputFlags & MASK_NAVHIDDEN;
    if (navHidden != oNavHidden && (requested->inputFlags & MASK_NAVHIDDEN) != 0) {
      if (navHidden == 0) return false;
      if (oNavHidden == 0) return true;
    }
    if (keyboard != o.keyboard && requested->keyboard != 0) return keyboard != 0;
    if (navigation != o.navigation && requested->navigation != 0) return navigation != 0;
  }

  if (screenSize != 0 || o.screenSize != 0) {
    const int myShortfall =
        sizeShortfall(requested->screenWidth, requested->screenHeight, screenWidth, screenHeight);
    const int otherShortfall = sizeShortfall(requested->screenWidth, requested->screenHeight,
                                             o.screenWidth, o.screenHeight);
    if (myShortfall != otherShortfall) return myShortfall < otherShortfall;
  }

  if (version != 0 || o.version != 0) {
    // Neither version is above the device's, so the higher one is the closer: on SDK 30, v26 beats
    // v21, and v21 beats a resource without a version.
    if (sdkVersion != o.sdkVersion && requested->sdkVersion != 0) {
      return sdkVersion > o.sdkVersion;
    }
    if (minorVersion != o.minorVersion && requested->minorVersion != 0) {
      return minorVersion != 0;
    }
  }
  return false;
}

// ---- Text form -----------------------------------------------------------------

String8 ResTable_config::toString() const {
  // Writes the qualifiers joined with "-" in a fixed order: mcc 310, en-US, a smallest width of
  // 600 and landscape give "mcc310-en-rUS-sw600dp-land". Fields at zero are left out, so a default
  // configuration gives an empty string. A value without a name is in most cases written as a
  // label and a number, which keeps odd records visible in the output.
  String8 res;
  auto add = [&res](const char* text) {
    if (res.size() > 0) res.append("-");
    res.append(text);
  };
  // The longest label, "inputFlagsNavHidden=", has 20 characters; with up to 11 for an int and the
  // NUL that makes 32, so these texts fit whole. A longer label needs a larger buffer.
  char buf[32];
  auto addFormat = [&](const char* fmt, int value) {
    snprintf(buf, sizeof(buf), fmt, value);
    add(buf);
  };

  if (mcc != 0) addFormat("mcc%d", mcc);
  if (mnc != 0) {
    // The network code 00 is stored as a special value; write it as typed.
    if (mnc == ACONFIGURATION_MNC_ZERO) {
      // Zero in mnc means not given, which is why the code 00 needs a value of its own; printed as
      // a number, that value would show instead of the code.
      add("mnc00");
    } else {
      addFormat("mnc%d", mnc);
    }
  }
  appendDirLocale(res);

  switch (screenLayout & MASK_LAYOUTDIR) {
    case 0:
      break;
    case LAYOUTDIR_LTR:
      add("ldltr");
      break;
    case LAYOUTDIR_RTL:
      add("ldrtl");
      break;
    default:
      addFormat("layoutDir=%d", screenLayout & MASK_LAYOUTDIR);
      break;
  }
  if (smallestScreenWidthDp != 0) addFormat("sw%ddp", smallestScreenWidthDp);
  if (screenWidthDp != 0) addFormat("w%ddp", screenWidthDp);
  if (screenHeightDp != 0) addFormat("h%ddp", screenHeightDp);

  static const char* const kScreenSizes[] = {nullptr, "small", "normal", "large", "xlarge"};
  const int sizeBits = screenLayout & MASK_SCREENSIZE;
  if (sizeBits != 0) {
    // The size bits index the table of names, so values past the last name take the numeric form
    // instead of reading beyond it. Entry 0 isn't reached, as zero is excluded above.
    if (sizeBits <= SCREENSIZE_XLARGE) {
      add(kScreenSizes[sizeBits]);
    } else {
      addFormat("screenLayoutSize=%d", sizeBits);
    }
  }
  switch (screenLayout & MASK_SCREENLONG) {
    case 0:
      break;
    case SCREENLONG_NO:
      add("notlong");
      break;
    case SCREENLONG_YES:
      add("long");
      break;
    default:
      addFormat("screenLayoutLong=%d", screenLayout & MASK_SCREENLONG);
      break;
  }
  switch (screenLayout2 & MASK_SCREENROUND) {
    case 0:
      break;
    case SCREENROUND_NO:
      add("notround");
      break;
    case SCREENROUND_YES:
      add("round");
      break;
    default:
      addFormat("screenRound=%d", screenLayout2 & MASK_SCREENROUND);
      break;
  }
  switch (colorMode & MASK_HDR) {
    case 0:
      break;
    case HDR_NO:
      add("lowdr");
      break;
    case HDR_YES:
      add("highdr");
      break;
    default:
      addFormat("hdr=%d", colorMode & MASK_HDR);
      break;
  }
  switch (colorMode & MASK_WIDE_COLOR_GAMUT) {
    case 0:
      break;
    case WIDE_COLOR_GAMUT_NO:
      add("nowidecg");
      break;
    case WIDE_COLOR_GAMUT_YES:
      add("widecg");
      break;
    default:
      addFormat("wideColorGamut=%d", colorMode & MASK_WIDE_COLOR_GAMUT);
      break;
  }
  switch (orientation) {
    case ORIENTATION_ANY:
      break;
    case ORIENTATION_PORT:
      add("port");
      break;
    case ORIENTATION_LAND:
      add("land");
      break;
    case ORIENTATION_SQUARE:
      add("square");
      break;
    default:
      addFormat("orientation=%d", orientation);
      break;
  }
  switch (uiMode & MASK_UI_MODE_TYPE) {
    case UI_MODE_TYPE_ANY:
      break;
    case UI_MODE_TYPE_DESK:
      add("desk");
      break;
    case UI_MODE_TYPE_CAR:
      add("car");
      break;
    case UI_MODE_TYPE_TELEVISION:
      add("television");
      break;
    case UI_MODE_TYPE_APPLIANCE:
      add("appliance");
      break;
    case UI_MODE_TYPE_WATCH:
      add("watch");
      break;
    case UI_MODE_TYPE_VR_HEADSET:
      add("vrheadset");
      break;
    default:  // UI_MODE_TYPE_NORMAL has no qualifier of its own
      addFormat("uiModeType=%d", uiMode & MASK_UI_MODE_TYPE);
      break;
  }
  switch (uiMode & MASK_UI_MODE_NIGHT) {
    case UI_MODE_NIGHT_ANY:
      break;
    case UI_MODE_NIGHT_NO:
      add("notnight");
      break;
    case UI_MODE_NIGHT_YES:
      add("night");
      break;
    default:
      addFormat("uiModeNight=%d", uiMode & MASK_UI_MODE_NIGHT);
      break;
  }
  switch (density) {
    case DENSITY_DEFAULT:
      break;
    case DENSITY_LOW:
      add("ldpi");
      break;
    case DENSITY_MEDIUM:
      add("mdpi");
      break;
    case DENSITY_TV:
      add("tvdpi");
      break;
    case DENSITY_HIGH:
      add("hdpi");
      break;
    case DENSITY_XHIGH:
      add("xhdpi");
      break;
    case DENSITY_XXHIGH:
      add("xxhdpi");
      break;
    case DENSITY_XXXHIGH:
      add("xxxhdpi");
      break;
    case DENSITY_NONE:
      add("nodpi");
      break;
    case DENSITY_ANY:
      add("anydpi");
      break;
    default:
      addFormat("%ddpi", density);
      break;
  }
  switch (touchscreen) {
    case TOUCHSCREEN_ANY:
      break;
    case TOUCHSCREEN_NOTOUCH:
      add("notouch");
      break;
    case TOUCHSCREEN_FINGER:
      add("finger");
      break;
    case TOUCHSCREEN_STYLUS:
      add("stylus");
      break;
    default:
      addFormat("touchscreen=%d", touchscreen);
      break;
  }
  switch (inputFlags & MASK_KEYSHIDDEN) {
    case KEYSHIDDEN_NO:
      add("keysexposed");
      break;
    case KEYSHIDDEN_YES:
      add("keyshidden");
      break;
    case KEYSHIDDEN_SOFT:
      add("keyssoft");
      break;
    // Zero, meaning not given, ends up here, as it has no case of its own above.
    default:
      break;
  }
  switch (keyboard) {
    case KEYBOARD_ANY:
      break;
    case KEYBOARD_NOKEYS:
      add("nokeys");
      break;
    case KEYBOARD_QWERTY:
      add("qwerty");
      break;
    case KEYBOARD_12KEY:
      add("12key");
      break;
    default:
      addFormat("keyboard=%d", keyboard);
      break;
  }
  switch (inputFlags & MASK_NAVHIDDEN) {
    case NAVHIDDEN_ANY:
      break;
    case NAVHIDDEN_NO:
      add("navexposed");
      break;
    case NAVHIDDEN_YES:
      add("navhidden");
      break;
    default:
      addFormat("inputFlagsNavHidden=%d", inputFlags & MASK_NAVHIDDEN);
      break;
  }
  switch (navigation) {
    case NAVIGATION_ANY:
      break;
    case NAVIGATION_NONAV:
      add("nonav");
      break;
    case NAVIGATION_DPAD:
      add("dpad");
      break;
    case NAVIGATION_TRACKBALL:
      add("trackball");
      break;
    case NAVIGATION_WHEEL:
      add("wheel");
      break;
    default:
      addFormat("navigation=%d", navigation);
      break;
  }
  if (screenSize != 0) {
    // The pair is one qualifier, so both numbers are written even if one of them is zero, as in
    // "480x0".
    snprintf(buf, sizeof(buf), "%dx%d", screenWidth, screenHeight);
    add(buf);
  }
  if (version != 0) {
    // SDK 21 gives "v21", and with minor version 1 it gives "v21.1".
    if (minorVersion != 0) {
      snprintf(buf, sizeof(buf), "v%d.%d", sdkVersion, minorVersion);
      add(buf);
    } else {
      addFormat("v%d", sdkVersion);
    }
  }
  return res;
}

}  // namespace quorvex
