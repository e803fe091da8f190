// The text of a string value as written in XML: outside double quotes, runs
// of white space become one space; double quotes keep what they enclose and
// are dropped; a backslash escapes the next character. A bare apostrophe is
// refused, since it is almost always a forgotten backslash.
#include <string>

#include "ResTableInternal.h"
#include "base/Strings.h"
#include "quorvexfw/ResTable.h"

namespace quorvex {

using base::IsAsciiSpace;

namespace {

// Reads the escape whose backslash is at `p` into `out` and returns the
// position after it; null with outErrorMsg set for a bad \u sequence.
const char16_t* readEscape(const char16_t* p, const char16_t* end, std::u16string* out,
                           const char** outErrorMsg) {
  p++;  // the backslash
  if (p == end) return p;
  const char16_t c = *p++;
  switch (c) {
    case u't':
      out->push_back(u'\t');
      break;
    case u'n':
      out->push_back(u'\n');
      break;
    case u'#':
    case u'@':
    case u'?':
    case u'"':
    case u'\'':
    case u'\\':
      out->push_back(c);
      break;
    case u'u': {
      char16_t unit = 0;
      for (int i = 0; i < 4 && p < end; i++, p++) {
        const int digit = hexDigitValue(*p);
        if (digit < 0) {
          if (outErrorMsg) *outErrorMsg = "Bad character in \\u unicode escape sequence";
          return nullptr;
        }
        unit = static_cast<char16_t>((unit << 4) | digit);
      }
      out->push_back(unit);
      break;
    }
    default:
      // An unknown escape drops both characters.
      break;
  }
  return p;
}

}  // namespace

bool ResTable::collectString(String16* outString, const char16_t* s, size_t len,
                             bool preserveSpaces, const char** outErrorMsg, bool append) {
  std::u16string result;
  result.reserve(len);
  bool inQuotes = false;
  const char16_t* p = s;
  const char16_t* const end = s + len;
  while (p < end) {
    const char16_t c = *p;
    if (c == u'\\') {
      p = readEscape(p, end, &result, outErrorMsg);
      if (p == nullptr) return false;
      continue;
    }
    if (!preserveSpaces) {
      if (c == u'"') {
        inQuotes = !inQuotes;
        p++;
        continue;
      }
      if (c == u'\'' && !inQuotes) {
        if (outErrorMsg) *outErrorMsg = "Apostrophe not preceded by \\";
        return false;
      }
      if (!inQuotes && IsAsciiSpace(c)) {
        // One plain space is kept as it is; any other run of white space
        // becomes a single space.
        result.push_back(u' ');
        p++;
        while (p < end && IsAsciiSpace(*p)) p++;
        continue;
      }
    }
    result.push_back(c);
    p++;
  }

  const String16 text(result.data(), result.size());
  if (append) {
    outString->append(text);
  } else {
    outString->setTo(text);
  }
  return true;
}

}  // namespace quorvex
