// The single-qualifier parsers of MivoConfig, one per qualifier.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "input/AsciiText.h"
#include "input/MivoConfig.h"

using quorvex::ResTable_config;

namespace {

// Every parser below accepts this exact lower-case word and stores zero for it, which lifts the
// restriction of that qualifier. When a parser returns false, `out` has not been touched.
constexpr std::string_view kAny = "any";
// The largest number a uint16_t field can hold, so the casts that follow a check against it lose
// nothing.
constexpr uint32_t kMax16 = 0xFFFF;

// A decimal number made of digits only, not above `max`. Anything larger is
// refused rather than cut down to the field it would be stored in.
bool parseNumber(std::string_view digits, uint32_t max, uint32_t* out) {
  // Digits only means that signs, spaces and an empty text are refused; leading zeros are
  // accepted, so "007" gives 7.
  if (digits.empty() || !mivo_ascii::allDigits(digits)) return false;
  uint32_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checking after each digit also prevents overflow: `value` is at most 65535 before the next
    // step, and 65535 * 10 + 9 still fits 32 bits. "65536" reaches 6553, then 65536, and is
    // refused against kMax16.
    if (value > max) return false;
  }
  *out = value;
  return true;
}

// "<prefix><number><suffix>" with the number not above `max`.
bool parseAffixedNumber(std::string_view part, std::string_view prefix, std::string_view suffix,
                        uint32_t max, uint32_t* out) {
  // Keeps prefix and suffix from overlapping and the size subtractions below from wrapping around.
  // "sw5" is shorter than "sw" plus "dp" and stops here; "swdp" gets through, but its empty number
  // is refused by parseNumber.
  if (part.size() < prefix.size() + suffix.size()) return false;
  if (part.substr(0, prefix.size()) != prefix) return false;
  // An empty suffix compares the empty end of the text with itself and matches, which parseVersion
  // relies on.
  if (part.substr(part.size() - suffix.size()) != suffix) return false;
  // For "sw600dp" the number starts at 2 and is 7 - 2 - 2 = 3 characters long: "600".
  return parseNumber(part.substr(prefix.size(), part.size() - prefix.size() - suffix.size()), max,
                     out);
}

// One accepted spelling and its bits, already in the position they take in the field. They must
// lie within the mask handed to parseChoice, since they are OR-ed in unmasked.
struct Choice {
  std::string_view name;
  uint8_t value;
};

// A qualifier with a fixed set of names, each setting the bits under `mask`
// of the field that `fieldOf` picks; "any" clears them.
template <typename FieldOf>
bool parseChoice(const char* name, std::initializer_list<Choice> choices, uint8_t mask,
                 ResTable_config* out, FieldOf fieldOf) {
  // The name must be a non-null, NUL-terminated string; the comparison is exact, so "Land" does
  // not match "land".
  const std::string_view part(name);
  uint8_t value = 0;
  if (part != kAny) {
    const Choice* found = nullptr;
    for (const Choice& c : choices) {
      if (c.name == part) found = &c;
    }
    if (found == nullptr) return false;
    value = found->value;
  }
  // Without an output the call only tells whether the name is valid.
  if (out != nullptr) {
    // `fieldOf` has to return a reference, hence the explicit return types of the lambdas below;
    // the write must reach the configuration itself.
    uint8_t& field = fieldOf(*out);
    // Several qualifiers can share one byte, so only the masked bits change. With mask 0x0F and
    // value 0x03, a field of 0x21 becomes 0x20 | 0x03 = 0x23. A mask of 0xFF replaces the whole
    // byte.
    field = static_cast<uint8_t>((field & ~mask) | value);
  }
  return true;
}

// A 16-bit dp value spelled "<prefix><number>dp".
template <typename FieldOf>
bool parseDp(const char* name, std::string_view prefix, ResTable_config* out, FieldOf fieldOf) {
  const std::string_view part(name);
  uint32_t value = 0;
  // "any" skips the number and keeps the zero. The prefix must match in lower case, and the unit
  // "dp" is required: "sw600" is refused.
  if (part != kAny && !parseAffixedNumber(part, prefix, "dp", kMax16, &value)) return false;
  if (out != nullptr) fieldOf(*out) = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

namespace MivoConfig {

bool parseMcc(const char* name, ResTable_config* out) {
  const std::string_view part(name);
  uint32_t value = 0;
  if (part != kAny) {
    // Unlike most qualifiers here, the prefix matches in either letter case. The match also
    // guarantees three characters, so substr(3) stays within the text.
    if (!mivo_ascii::startsWithIgnoreCase(part, "mcc")) return false;
    const std::string_view digits = part.substr(3);
    // Exactly three digits: "mcc310" gives 310, "mcc31" is refused. "mcc000" is refused as well,
    // because a stored 0 means "any".
    if (digits.size() != 3 || !parseNumber(digits, 999, &value) || value == 0) return false;
  }
  if (out != nullptr) out->mcc = static_cast<uint16_t>(value);
  return true;
}

bool parseMnc(const char* name, ResTable_config* out) {
  const std::string_view part(name);
  uint32_t value = 0;
  if (part != kAny) {
    if (!mivo_ascii::startsWithIgnoreCase(part, "mnc")) return false;
    const std::string_view digits = part.substr(3);
    // One to three digits, and the count is not kept: "mnc4", "mnc04" and "mnc004" all store 4. A
    // bare "mnc" is refused.
    if (digits.size() < 1 || digits.size() > 3 || !parseNumber(digits, 999, &value)) return false;
    // 0 means "any network"; the network code 00 has its own value.
    if (value == 0) value = quorvex::ACONFIGURATION_MNC_ZERO;
  }
  if (out != nullptr) out->mnc = static_cast<uint16_t>(value);
  return true;
}

bool parseLayoutDirection(const char* name, ResTable_config* out) {
  // Direction, size and long share the screenLayout byte. Each parser passes its own mask, so they
  // can run in any order without erasing one another.
  return parseChoice(
      name, {{"ldltr", ResTable_config::LAYOUTDIR_LTR}, {"ldrtl", ResTable_config::LAYOUTDIR_RTL}},
      ResTable_config::MASK_LAYOUTDIR, out,
      [](ResTable_config& c) -> uint8_t& { return c.screenLayout; });
}

bool parseSmallestScreenWidthDp(const char* name, ResTable_config* out) {
  // The three dp parsers differ in prefix and field. "sw600dp" does not begin with "w", so the
  // width parser cannot take it by mistake.
  return parseDp(name, "sw", out,
                 [](ResTable_config& c) -> uint16_t& { return c.smallestScreenWidthDp; });
}

bool parseScreenWidthDp(const char* name, ResTable_config* out) {
  return parseDp(name, "w", out, [](ResTable_config& c) -> uint16_t& { return c.screenWidthDp; });
}

bool parseScreenHeightDp(const char* name, ResTable_config* out) {
  return parseDp(name, "h", out, [](ResTable_config& c) -> uint16_t& { return c.screenHeightDp; });
}

bool parseScreenLayoutSize(const char* name, ResTable_config* out) {
  // Replaces only the size bits; direction and long, stored in the same byte, survive.
  return parseChoice(name,
                     {{"small", ResTable_config::SCREENSIZE_SMALL},
                      {"normal", ResTable_config::SCREENSIZE_NORMAL},
                      {"large", ResTable_config::SCREENSIZE_LARGE},
                      {"xlarge", ResTable_config::SCREENSIZE_XLARGE}},
                     ResTable_config::MASK_SCREENSIZE, out,
                     [](ResTable_config& c) -> uint8_t& { return c.screenLayout; });
}

bool parseScreenLayoutLong(const char* name, ResTable_config* out) {
  return parseChoice(
      name,
      {{"long", ResTable_config::SCREENLONG_YES}, {"notlong", ResTable_config::SCREENLONG_NO}},
      ResTable_config::MASK_SCREENLONG, out,
      [](ResTable_config& c) -> uint8_t& { return c.screenLayout; });
}

bool parseScreenRound(const char* name, ResTable_config* out) {
  // Roundness is kept in screenLayout2, apart from the other layout bits.
  return parseChoice(
      name,
      {{"round", ResTable_config::SCREENROUND_YES}, {"notround", ResTable_config::SCREENROUND_NO}},
      ResTable_config::MASK_SCREENROUND, out,
      [](ResTable_config& c) -> uint8_t& { return c.screenLayout2; });
}

bool parseWideColorGamut(const char* name, ResTable_config* out) {
  // Shares colorMode with the HDR setting below; the mask keeps the two independent.
  return parseChoice(name,
                     {{"widecg", ResTable_config::WIDE_COLOR_GAMUT_YES},
                      {"nowidecg", ResTable_config::WIDE_COLOR_GAMUT_NO}},
                     ResTable_config::MASK_WIDE_COLOR_GAMUT, out,
                     [](ResTable_config& c) -> uint8_t& { return c.colorMode; });
}

bool parseHdr(const char* name, ResTable_config* out) {
  return parseChoice(
      name, {{"highdr", ResTable_config::HDR_YES}, {"lowdr", ResTable_config::HDR_NO}},
      ResTable_config::MASK_HDR, out, [](ResTable_config& c) -> uint8_t& { return c.colorMode; });
}

bool parseOrientation(const char* name, ResTable_config* out) {
  // Orientation has a byte to itself, so the full mask overwrites it.
  return parseChoice(name,
                     {{"port", ResTable_config::ORIENTATION_PORT},
                      {"land", ResTable_config::ORIENTATION_LAND},
                      {"square", ResTable_config::ORIENTATION_SQUARE}},
                     0xFF, out, [](ResTable_config& c) -> uint8_t& { return c.orientation; });
}

bool parseUiModeType(const char* name, ResTable_config* out) {
  // Type and night mode share uiMode. MivoLocaleValue declines "car" as a language, which leaves
  // that part available for this parser.
  return parseChoice(name,
                     {{"desk", ResTable_config::UI_MODE_TYPE_DESK},
                      {"car", ResTable_config::UI_MODE_TYPE_CAR},
                      {"television", ResTable_config::UI_MODE_TYPE_TELEVISION},
                      {"appliance", ResTable_config::UI_MODE_TYPE_APPLIANCE},
                      {"watch", ResTable_config::UI_MODE_TYPE_WATCH},
                      {"vrheadset", ResTable_config::UI_MODE_TYPE_VR_HEADSET}},
                     ResTable_config::MASK_UI_MODE_TYPE, out,
                     [](ResTable_config& c) -> uint8_t& { return c.uiMode; });
}

bool parseUiModeNight(const char* name, ResTable_config* out) {
  return parseChoice(name,
                     {{"night", ResTable_config::UI_MODE_NIGHT_YES},
                      {"notnight", ResTable_config::UI_MODE_NIGHT_NO}},
                     ResTable_config::MASK_UI_MODE_NIGHT, out,
                     [](ResTable_config& c) -> uint8_t& { return c.uiMode; });
}

// Tries "any", then the fixed names, then "<number>dpi". "any" stores 0 for no density given,
// while "anydpi" stores DENSITY_ANY, a value of its own.
bool parseDensity(const char* name, ResTable_config* out) {
  struct Named {
    std::string_view name;
    uint16_t density;
  };
  static constexpr Named kNamed[] = {
      {"anydpi", ResTable_config::DENSITY_ANY},      {"nodpi", ResTable_config::DENSITY_NONE},
      {"ldpi", ResTable_config::DENSITY_LOW},        {"mdpi", ResTable_config::DENSITY_MEDIUM},
      {"tvdpi", ResTable_config::DENSITY_TV},        {"hdpi", ResTable_config::DENSITY_HIGH},
      {"xhdpi", ResTable_config::DENSITY_XHIGH},     {"xxhdpi", ResTable_config::DENSITY_XXHIGH},
      {"xxxhdpi", ResTable_config::DENSITY_XXXHIGH},
  };
  const std::string_view part(name);
  uint32_t value = 0;
  bool found = part == kAny;
  for (const Named& n : kNamed) {
    // `found` starts out true for "any", so the table is then passed over and the value stays 0.
    if (!found && n.name == part) {
      value = n.density;
      found = true;
    }
  }
  if (!found) {
    // The suffix may be in either case but the names above may not: "420DPI" gives 420, while
    // "HDPI" leaves "H", which is no number, and is refused.
    if (!mivo_ascii::endsWithIgnoreCase(part, "dpi")) return false;
    // A number must not reach the two values that mean "any" and "none".
    if (!parseNumber(part.substr(0, part.size() - 3), ResTable_config::DENSITY_ANY - 1, &value) ||
        value == 0) {
      return false;
    }
  }
  if (out != nullptr) out->density = static_cast<uint16_t>(value);
  return true;
}

bool parseTouchscreen(const char* name, ResTable_config* out) {
  return parseChoice(name,
                     {{"notouch", ResTable_config::TOUCHSCREEN_NOTOUCH},
                      {"stylus", ResTable_config::TOUCHSCREEN_STYLUS},
                      {"finger", ResTable_config::TOUCHSCREEN_FINGER}},
                     0xFF, out, [](ResTable_config& c) -> uint8_t& { return c.touchscreen; });
}

bool parseKeysHidden(const char* name, ResTable_config* out) {
  // Shares inputFlags with the navigation-hidden setting, hence the mask.
  return parseChoice(name,
                     {{"keysexposed", ResTable_config::KEYSHIDDEN_NO},
                      {"keyshidden", ResTable_config::KEYSHIDDEN_YES},
                      {"keyssoft", ResTable_config::KEYSHIDDEN_SOFT}},
                     ResTable_config::MASK_KEYSHIDDEN, out,
                     [](ResTable_config& c) -> uint8_t& { return c.inputFlags; });
}

bool parseKeyboard(const char* name, ResTable_config* out) {
  // "12key" is matched as a whole name; its digits are never read as a number.
  return parseChoice(name,
                     {{"nokeys", ResTable_config::KEYBOARD_NOKEYS},
                      {"qwerty", ResTable_config::KEYBOARD_QWERTY},
                      {"12key", ResTable_config::KEYBOARD_12KEY}},
                     0xFF, out, [](ResTable_config& c) -> uint8_t& { return c.keyboard; });
}

bool parseNavHidden(const char* name, ResTable_config* out) {
  // Changes only the navigation bits of inputFlags and keeps those set by parseKeysHidden.
  return parseChoice(name,
                     {{"navexposed", ResTable_config::NAVHIDDEN_NO},
                      {"navhidden", ResTable_config::NAVHIDDEN_YES}},
                     ResTable_config::MASK_NAVHIDDEN, out,
                     [](ResTable_config& c) -> uint8_t& { return c.inputFlags; });
}

bool parseNavigation(const char* name, ResTable_config* out) {
  return parseChoice(name,
                     {{"nonav", ResTable_config::NAVIGATION_NONAV},
                      {"dpad", ResTable_config::NAVIGATION_DPAD},
                      {"trackball", ResTable_config::NAVIGATION_TRACKBALL},
                      {"wheel", ResTable_config::NAVIGATION_WHEEL}},
                     0xFF, out, [](ResTable_config& c) -> uint8_t& { return c.navigation; });
}

bool parseScreenSize(const char* name, ResTable_config* out) {
  const std::string_view part(name);
  uint32_t width = 0;
  uint32_t height = 0;
  if (part != kAny) {
    // The first 'x' splits the text. A missing side leaves an empty number and a second 'x' a
    // non-digit, and parseNumber refuses both.
    const size_t x = part.find('x');
    if (x == std::string_view::npos) return false;
    // The larger side comes first: "1280x720" and "480x480" pass, "720x1280" is refused.
    if (!parseNumber(part.substr(0, x), kMax16, &width) ||
        !parseNumber(part.substr(x + 1), kMax16, &height) || width < height) {
      return false;
    }
  }
  // Both numbers have been checked by now, so width and height are set together or not at all.
  if (out != nullptr) {
    out->screenWidth = static_cast<uint16_t>(width);
    out->screenHeight = static_cast<uint16_t>(height);
  }
  return true;
}

bool parseVersion(const char* name, ResTable_config* out) {
  const std::string_view part(name);
  uint32_t sdk = 0;
  // The suffix is empty, so everything after "v" must be digits: "v21" gives 21, while "v" and
  // "v21.1" are refused.
  if (part != kAny && !parseAffixedNumber(part, "v", "", kMax16, &sdk)) return false;
  if (out != nullptr) {
    out->sdkVersion = static_cast<uint16_t>(sdk);
    // The qualifier has no minor part; clearing the field keeps a value from earlier use of `out`
    // from surviving beside the new version.
    out->minorVersion = 0;
  }
  return true;
}

}  // namespace MivoConfig
