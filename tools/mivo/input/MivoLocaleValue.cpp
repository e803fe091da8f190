/*
 * Turns the textual spellings of a locale into four fixed-width, zero-padded fields and moves
 * those fields to and from a ResTable_config. The two text readers tell what a subtag is from its
 * length and characters, then store it through the setters, which settle the letter case. Neither
 * reader clears the fields first, so both expect a fresh value, and a value whose parse failed may
 * be partly filled.
 */
#include "input/MivoLocaleValue.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "input/AsciiText.h"
#include "input/MivoUtil.h"

using namespace quorvex;

namespace {

// Copies up to `width` characters of `text`, zero-filling the rest.
template <size_t N, typename Transform>
void setField(char (&field)[N], const char* text, Transform transform) {
  // Clearing first removes the tail of a longer earlier value: "posix" written over "polytoni"
  // would otherwise read "posixoni".
  memset(field, 0, N);
  for (size_t i = 0; i < N && text[i] != '\0'; i++) {
    field[i] = transform(i, text[i]);
  }
}

// Two letters ("us") or three digits ("419").
bool isRegionForm(std::string_view s) {
  return (s.size() == 2 && mivo_ascii::allAlpha(s)) || (s.size() == 3 && mivo_ascii::allDigits(s));
}

// Tests the length alone, so a four-letter script such as "latn" passes too; callers must try
// isScriptForm first.
bool isVariantForm(std::string_view s) { return s.size() >= 4 && s.size() <= 8; }

bool isScriptForm(std::string_view s) { return s.size() == 4 && mivo_ascii::allAlpha(s); }

}  // namespace

void MivoLocaleValue::setLanguage(const char* text) {
  setField(language, text, [](size_t, char c) { return mivo_ascii::toLower(c); });
}

void MivoLocaleValue::setRegion(const char* text) {
  setField(region, text, [](size_t, char c) { return mivo_ascii::toUpper(c); });
}

void MivoLocaleValue::setScript(const char* text) {
  // The index decides the case, so "latn" and "LATN" both become "Latn".
  setField(script, text, [](size_t i, char c) {
    return i == 0 ? mivo_ascii::toUpper(c) : mivo_ascii::toLower(c);
  });
}

void MivoLocaleValue::setVariant(const char* text) {
  setField(variant, text, [](size_t, char c) { return c; });
}

ssize_t MivoLocaleValue::initFromDirName(const Vector<String8>& parts, size_t startIndex) {
  if (startIndex >= parts.size()) return static_cast<ssize_t>(startIndex);
  const String8& part = parts[startIndex];

  if (part.view().substr(0, 2) == "b+") {
    // A BCP 47 tag with its subtags joined by '+'; the leading "b" is no subtag.
    Vector<String8> subtags = MivoUtil::split(part, '+');
    // "b+sr+latn" splits into "b", "sr", "latn"; dropping the "b" leaves two subtags, and that
    // count selects the case below.
    subtags.removeAt(0);
    auto len = [&subtags](size_t i) { return subtags[i].length(); };
    switch (subtags.size()) {
      case 1:
        setLanguage(subtags[0]);
        break;
      case 2:
        setLanguage(subtags[0]);
        // With one subtag after the language, its length decides: 2 or 3 is a region, 4 a script
        // or a variant, 5 to 8 a variant.
        if (len(1) == 2 || len(1) == 3) {
          setRegion(subtags[1]);
        } else if (len(1) == 4) {
          // Four letters are a script ("latn"); four characters with a digit among them are a
          // variant ("1996").
          if (mivo_ascii::allAlpha(subtags[1].view())) {
            setScript(subtags[1]);
          } else {
            setVariant(subtags[1]);
          }
        } else if (len(1) >= 5 && len(1) <= 8) {
          setVariant(subtags[1]);
        } else {
          fprintf(stderr, "ERROR: Invalid BCP 47 tag in directory name %s\n", part.string());
          return -1;
        }
        break;
      case 3:
        setLanguage(subtags[0]);
        if (len(1) == 4) {
          setScript(subtags[1]);
        } else if (len(1) == 2 || len(1) == 3) {
          setRegion(subtags[1]);
        } else {
          fprintf(stderr, "ERROR: Invalid BCP 47 tag in directory name %s\n", part.string());
          return -1;
        }
        // "b+en+us+posix" ends in a variant, "b+sr+latn+rs" in a region; the length of the last
        // subtag separates them.
        if (len(2) >= 4) {
          setVariant(subtags[2]);
        } else {
          setRegion(subtags[2]);
        }
        break;
      // With four subtags the position alone gives the meaning: language, script, region, variant.
      case 4:
        setLanguage(subtags[0]);
        setScript(subtags[1]);
        setRegion(subtags[2]);
        setVariant(subtags[3]);
        break;
      default:
        fprintf(stderr, "ERROR: Invalid BCP 47 tag in directory name: %s\n", part.string());
        return -1;
    }
    // A tag takes up a single directory part however many subtags it has.
    return static_cast<ssize_t>(startIndex + 1);
  }

  // The legacy form: a language of two or three letters ("car" is the UI
  // mode), optionally followed by "r" and a region.
  const std::string_view lang = part.view();
  if ((lang.size() == 2 || lang.size() == 3) && mivo_ascii::allAlpha(lang) && lang != "car") {
    setLanguage(part);
    size_t next = startIndex + 1;
    if (next < parts.size()) {
      const String8& regionPart = parts[next];
      // "rus" is the region "us" behind its marker "r". Any other part is not consumed, and the
      // returned index points at it.
      if (regionPart.length() == 3 && regionPart[0] == 'r') {
        setRegion(regionPart.string() + 1);
        next++;
      }
    }
    return static_cast<ssize_t>(next);
  }
  return static_cast<ssize_t>(startIndex);
}

bool MivoLocaleValue::initFromFilterString(const String8& text) {
  const Vector<String8> pieces = MivoUtil::splitAndLowerCase(text, '_');
  if (pieces.size() > 4) return false;

  const std::string_view lang = pieces[0].view();
  if ((lang.size() != 2 && lang.size() != 3) || !mivo_ascii::allAlpha(lang)) return false;
  setLanguage(pieces[0]);
  if (pieces.size() == 1) return true;

  const std::string_view second = pieces[1].view();
  bool haveScript = false;
  if (isRegionForm(second)) {
    setRegion(pieces[1]);
  } else if (isScriptForm(second)) {
    // Must precede the variant test, which would also accept four letters.
    setScript(pieces[1]);
    haveScript = true;
  } else if (isVariantForm(second)) {
    setVariant(pieces[1]);
  } else {
    return false;
  }
  if (pieces.size() == 2) return true;

  const std::string_view third = pieces[2].view();
  // A region can come third only after a script: "en_latn_us" passes, "en_us_gb" is refused.
  if (haveScript && isRegionForm(third)) {
    setRegion(pieces[2]);
  } else if (isVariantForm(third)) {
    setVariant(pieces[2]);
  } else {
    return false;
  }
  if (pieces.size() == 3) return true;

  if (!isVariantForm(pieces[3].view())) return false;
  setVariant(pieces[3]);
  return true;
}

void MivoLocaleValue::initFromResTable(const ResTable_config& config) {
  char code[4];
  config.unpackLanguage(code);
  // Copies the code out at once, because the same buffer receives the region next.
  setLanguage(code);
  config.unpackRegion(code);
  setRegion(code);
  memset(script, 0, sizeof(script));
  // A script flagged as computed was derived from the language and region, so it is left out and
  // only an explicitly given one is kept.
  if (config.localeScript[0] != '\0' && !config.localeScriptWasComputed) {
    memcpy(script, config.localeScript, sizeof(script));
  }
  memset(variant, 0, sizeof(variant));
  if (config.localeVariant[0] != '\0') {
    memcpy(variant, config.localeVariant, sizeof(variant));
  }
}

void MivoLocaleValue::writeTo(ResTable_config* out) const {
  // The pack functions read a code up to its NUL or its third character, so
  // a full four-character field is safe to hand over.
  out->packLanguage(language);
  out->packRegion(region);
  // An empty script or variant leaves what `out` already holds in place instead of clearing it.
  if (script[0] != '\0') memcpy(out->localeScript, script, sizeof(out->localeScript));
  if (variant[0] != '\0') memcpy(out->localeVariant, variant, sizeof(out->localeVariant));
}
