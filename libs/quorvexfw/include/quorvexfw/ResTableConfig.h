// The configuration descriptor: the 64-byte record that says for which device
// properties (network, locale, screen, input, density, platform version ...)
// a resource value was written. Every resource type chunk embeds one, and the
// tool keeps configurations in this form throughout.
//
// Besides the record and its constants this file gives the packing of locale
// codes, the qualifier text form (`toString`), the total order used to sort
// configurations (`compare`), the order used for display (`compareLogical`),
// the difference mask (`diff`), and the rules that choose a value for a
// device (`match`, `isBetterThan`, `isMoreSpecificThan`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ByteReader.h"
#include "utils/String8.h"

namespace quorvex {

// The mobile network code 00, which can not be stored as 0 (0 means "any").
constexpr uint16_t ACONFIGURATION_MNC_ZERO = 0xFFFF;

// Size of the buffer `ResTable_config::getBcp47Locale` writes into.
constexpr size_t RESTABLE_MAX_LOCALE_LEN = 40;

struct ResTable_config {
  // Every field zero (size too); a default configuration for comparisons.
  ResTable_config() { memset(static_cast<void*>(this), 0, sizeof(*this)); }

  // Size of this record as written; 64 in current files, older files carry
  // shorter records (see copyFromDtoH).
  uint32_t size;

  union {
    struct {
      uint16_t mcc;  // mobile country code, 0 = any
      uint16_t mnc;  // mobile network code, 0 = any, ACONFIGURATION_MNC_ZERO = "00"
    };
    uint32_t imsi;
  };

  union {
    struct {
      // Packed codes: two ASCII letters, or three letters packed into two
      // bytes with the high bit of the first byte set (see packLanguage).
      char language[2];
      char country[2];
    };
    uint32_t locale;
  };

  union {
    struct {
      uint8_t orientation;
      uint8_t touchscreen;
      uint16_t density;
    };
    uint32_t screenType;
  };

  union {
    struct {
      uint8_t keyboard;
      uint8_t navigation;
      uint8_t inputFlags;
      uint8_t inputPad0;
    };
    uint32_t input;
  };

  union {
    struct {
      uint16_t screenWidth;
      uint16_t screenHeight;
    };
    uint32_t screenSize;
  };

  union {
    struct {
      uint16_t sdkVersion;
      uint16_t minorVersion;  // 0 = any
    };
    uint32_t version;
  };

  union {
    struct {
      uint8_t screenLayout;
      uint8_t uiMode;
      uint16_t smallestScreenWidthDp;
    };
    uint32_t screenConfig;
  };

  union {
    struct {
      uint16_t screenWidthDp;
      uint16_t screenHeightDp;
    };
    uint32_t screenSizeDp;
  };

  // ISO 15924 script, first letter upper case, not NUL-terminated when full.
  char localeScript[4];
  // Lower-case variant, zero-padded.
  char localeVariant[8];

  union {
    struct {
      uint8_t screenLayout2;
      uint8_t colorMode;
      uint16_t screenConfigPad2;
    };
    uint32_t screenConfig2;
  };

  // The script was derived from language and region, not given. A byte
  // rather than a bool: records are copied from files as they are, and a
  // stored byte may hold any value (non-zero means true).
  uint8_t localeScriptWasComputed;
  // Lower-case numbering system, zero-padded.
  char localeNumberingSystem[8];
  uint8_t localePad[3];

  enum {
    ORIENTATION_ANY = 0,
    ORIENTATION_PORT = 1,
    ORIENTATION_LAND = 2,
    ORIENTATION_SQUARE = 3,
  };

  enum {
    TOUCHSCREEN_ANY = 0,
    TOUCHSCREEN_NOTOUCH = 1,
    TOUCHSCREEN_STYLUS = 2,
    TOUCHSCREEN_FINGER = 3,
  };

  enum {
    DENSITY_DEFAULT = 0,
    DENSITY_LOW = 120,
    DENSITY_MEDIUM = 160,
    DENSITY_TV = 213,
    DENSITY_HIGH = 240,
    DENSITY_XHIGH = 320,
    DENSITY_XXHIGH = 480,
    DENSITY_XXXHIGH = 640,
    DENSITY_ANY = 0xFFFE,
    DENSITY_NONE = 0xFFFF,
  };

  enum {
    KEYBOARD_ANY = 0,
    KEYBOARD_NOKEYS = 1,
    KEYBOARD_QWERTY = 2,
    KEYBOARD_12KEY = 3,
  };

  enum {
    NAVIGATION_ANY = 0,
    NAVIGATION_NONAV = 1,
    NAVIGATION_DPAD = 2,
    NAVIGATION_TRACKBALL = 3,
    NAVIGATION_WHEEL = 4,
  };

  enum {
    MASK_KEYSHIDDEN = 0x0003,
    KEYSHIDDEN_ANY = 0,
    KEYSHIDDEN_NO = 1,
    KEYSHIDDEN_YES = 2,
    KEYSHIDDEN_SOFT = 3,
  };

  enum {
    MASK_NAVHIDDEN = 0x000C,
    SHIFT_NAVHIDDEN = 2,
    NAVHIDDEN_ANY = 0,
    NAVHIDDEN_NO = 0x1 << SHIFT_NAVHIDDEN,
    NAVHIDDEN_YES = 0x2 << SHIFT_NAVHIDDEN,
  };

  enum {
    SCREENWIDTH_ANY = 0,
    SCREENHEIGHT_ANY = 0,
    SDKVERSION_ANY = 0,
    MINORVERSION_ANY = 0,
  };

  enum {
    MASK_SCREENSIZE = 0x0F,
    SCREENSIZE_ANY = 0,
    SCREENSIZE_SMALL = 1,
    SCREENSIZE_NORMAL = 2,
    SCREENSIZE_LARGE = 3,
    SCREENSIZE_XLARGE = 4,

    MASK_SCREENLONG = 0x30,
    SHIFT_SCREENLONG = 4,
    SCREENLONG_ANY = 0,
    SCREENLONG_NO = 0x1 << SHIFT_SCREENLONG,
    SCREENLONG_YES = 0x2 << SHIFT_SCREENLONG,

    MASK_LAYOUTDIR = 0xC0,
    SHIFT_LAYOUTDIR = 6,
    LAYOUTDIR_ANY = 0,
    LAYOUTDIR_LTR = 0x1 << SHIFT_LAYOUTDIR,
    LAYOUTDIR_RTL = 0x2 << SHIFT_LAYOUTDIR,
  };

  enum {
    MASK_UI_MODE_TYPE = 0x0F,
    UI_MODE_TYPE_ANY = 0,
    UI_MODE_TYPE_NORMAL = 1,
    UI_MODE_TYPE_DESK = 2,
    UI_MODE_TYPE_CAR = 3,
    UI_MODE_TYPE_TELEVISION = 4,
    UI_MODE_TYPE_APPLIANCE = 5,
    UI_MODE_TYPE_WATCH = 6,
    UI_MODE_TYPE_VR_HEADSET = 7,

    MASK_UI_MODE_NIGHT = 0x30,
    SHIFT_UI_MODE_NIGHT = 4,
    UI_MODE_NIGHT_ANY = 0,
    UI_MODE_NIGHT_NO = 0x1 << SHIFT_UI_MODE_NIGHT,
    UI_MODE_NIGHT_YES = 0x2 << SHIFT_UI_MODE_NIGHT,
  };

  enum {
    SMALLESTSCREENWIDTH_ANY = 0,
    SCREENWIDTH_DP_ANY = 0,
    SCREENHEIGHT_DP_ANY = 0,
  };

  enum {
    MASK_SCREENROUND = 0x03,
    SCREENROUND_ANY = 0,
    SCREENROUND_NO = 1,
    SCREENROUND_YES = 2,
  };

  enum {
    MASK_WIDE_COLOR_GAMUT = 0x03,
    WIDE_COLOR_GAMUT_ANY = 0,
    WIDE_COLOR_GAMUT_NO = 1,
    WIDE_COLOR_GAMUT_YES = 2,

    MASK_HDR = 0x0C,
    SHIFT_COLOR_MODE_HDR = 2,
    HDR_ANY = 0,
    HDR_NO = 0x1 << SHIFT_COLOR_MODE_HDR,
    HDR_YES = 0x2 << SHIFT_COLOR_MODE_HDR,
  };

  // Bits of the `diff` result; typeSpec flags use the same bits.
  enum {
    CONFIG_MCC = 0x0001,
    CONFIG_MNC = 0x0002,
    CONFIG_LOCALE = 0x0004,
    CONFIG_TOUCHSCREEN = 0x0008,
    CONFIG_KEYBOARD = 0x0010,
    CONFIG_KEYBOARD_HIDDEN = 0x0020,
    CONFIG_NAVIGATION = 0x0040,
    CONFIG_ORIENTATION = 0x0080,
    CONFIG_DENSITY = 0x0100,
    CONFIG_SCREEN_SIZE = 0x0200,
    CONFIG_VERSION = 0x0400,
    CONFIG_SCREEN_LAYOUT = 0x0800,
    CONFIG_UI_MODE = 0x1000,
    CONFIG_SMALLEST_SCREEN_SIZE = 0x2000,
    CONFIG_LAYOUTDIR = 0x4000,
    CONFIG_SCREEN_ROUND = 0x8000,
    CONFIG_COLOR_MODE = 0x10000,
  };

  // Copies min(o.size, 64) bytes of `o` and zeroes the rest; `size` keeps
  // o's value.
  void copyFromDeviceNoSwap(const ResTable_config& o);

  // As copyFromDeviceNoSwap, then size = 64. This is how a record stored in
  // a file is taken into memory.
  void copyFromDtoH(const ResTable_config& o);

  // Reads a record stored in a file from `bytes` (which start at the record):
  // the record's own size must lie inside `bytes`; a shorter record is
  // zero-padded, a longer one truncated to the fields known here, and size is
  // set to 64. Returns false (leaving *this untouched) when fewer than 4
  // bytes are given or the stored size runs past them.
  bool copyFromDtoH(const quorvex::base::ByteReader& bytes);
  bool copyFromDtoH(const void* data, size_t available) {
    return copyFromDtoH(quorvex::base::ByteReader(data, available));
  }

  // Device byte order is little-endian like the host's: nothing to do.
  void swapHtoD() {}

  // Compares like `compare`, but in the order the fields are shown.
  int compareLogical(const ResTable_config& o) const;
  // The total order used to sort configurations.
  int compare(const ResTable_config& o) const;
  // CONFIG_* bits of every dimension in which the two differ.
  int diff(const ResTable_config& o) const;

  // True when a resource of this configuration can be used on a device with
  // configuration `settings`.
  bool match(const ResTable_config& settings) const;

  // True when this configuration is a better choice than `o` for a device
  // with configuration `requested`; without a request, isMoreSpecificThan.
  bool isBetterThan(const ResTable_config& o, const ResTable_config* requested) const;
  bool isMoreSpecificThan(const ResTable_config& o) const;

  // Locale parts of the two above. isLocaleMoreSpecificThan returns a
  // positive number when this is more specific, negative when `o` is, 0 when
  // neither is.
  bool isLocaleBetterThan(const ResTable_config& o, const ResTable_config* requested) const;
  int isLocaleMoreSpecificThan(const ResTable_config& o) const;

  // Locale codes. pack* store a 2- or 3-character code (nullptr or "" clears
  // it); unpack* write the code NUL-terminated into 4 bytes and return its
  // length (0, 2 or 3).
  void packLanguage(const char* language);
  void packRegion(const char* region);
  size_t unpackLanguage(char language[4]) const;
  size_t unpackRegion(char region[4]) const;

  // Language, region, script, variant and numbering system zeroed; the
  // script-computed flag false.
  void clearLocale();

  // Sets the locale from a BCP 47 tag such as "sr-Latn-RS" or
  // "de-u-nu-latn". A tag whose tail can not be read prints
  // "Invalid BCP-47 locale string: <tag>" to standard error and keeps what
  // was read before it.
  void setBcp47Locale(const char* in);
  // Writes the locale as a BCP 47 tag into `out` (zeroed first). With
  // `canonicalize`, tl is written as fil.
  void getBcp47Locale(char out[RESTABLE_MAX_LOCALE_LEN], bool canonicalize = false) const;
  // Appends the locale as it appears in a resource directory name: "fr-rCA",
  // or "b+sr+Latn+RS" when a script, variant or numbering system is given.
  void appendDirLocale(String8& str) const;
  // Stores the script derived from language and region in localeScript.
  void computeScript();

  // The qualifier text of this configuration, e.g. "fr-rCA-land-hdpi-v21";
  // empty for the default configuration.
  String8 toString() const;

  bool operator<(const ResTable_config& o) const { return compare(o) < 0; }
  bool operator<=(const ResTable_config& o) const { return compare(o) <= 0; }
  bool operator==(const ResTable_config& o) const { return compare(o) == 0; }
  bool operator!=(const ResTable_config& o) const { return compare(o) != 0; }
  bool operator>=(const ResTable_config& o) const { return compare(o) >= 0; }
  bool operator>(const ResTable_config& o) const { return compare(o) > 0; }

 private:
  int compareLocales(const ResTable_config& o) const;
  void setBcp47LocaleComponent(const char* start, size_t length, int* parserState,
                               int* unicodeState);
};

static_assert(sizeof(ResTable_config) == 64, "ResTable_config is a 64-byte file record");
static_assert(offsetof(ResTable_config, localeScript) == 36);
static_assert(offsetof(ResTable_config, screenConfig2) == 48);
static_assert(offsetof(ResTable_config, localeScriptWasComputed) == 52);
static_assert(offsetof(ResTable_config, localeNumberingSystem) == 53);

}  // namespace quorvex
