#include "compile/values/Pseudolocalizer.h"

#include <algorithm>
#include <string>

using quorvex::String16;

namespace {

const char16_t k_expansion_string[] =
    u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
    u"fiveteen sixteen seventeen nineteen twenty";

const char16_t k_rlm = 0x200f;  // right-to-left mark
const char16_t k_rlo = 0x202e;  // right-to-left override
const char16_t k_pdf = 0x202c;  // pop directional formatting

const char16_t k_placeholder_open = 0x00bb;   // »
const char16_t k_placeholder_close = 0x00ab;  // «

const char16_t k_arg_start = u'{';
const char16_t k_arg_end = u'}';
// In a message, an apostrophe makes the next character literal.
const char16_t k_quote = u'\'';

String16 toString16(const std::u16string& s) { return String16(s.data(), s.size()); }
std::u16string toU16(const String16& s) { return std::u16string(s.string(), s.size()); }

// White space for counting words and for the direction marks.
bool isPseudoSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The accented look-alike of a character, or 0 for none.
char16_t accentOf(char16_t c) {
  static const char16_t kLower[26] = {
      0x00e5, 0x0253, 0x00e7, 0x00f0, 0x00e9, 0x0192, 0x011d, 0x0125, 0x00ee,
      0x0135, 0x0137, 0x013c, 0x1e3f, 0x00f1, 0x00f6, 0x00fe, 0x0051, 0x0155,
      0x0161, 0x0163, 0x00fb, 0x0056, 0x0175, 0x0445, 0x00fd, 0x017e,
  };
  // F has no look-alike of its own.
  static const char16_t kUpper[26] = {
      0x00c5, 0x03b2, 0x00c7, 0x00d0, 0x00c9, 0,      0x011c, 0x0124, 0x00ce,
      0x0134, 0x0136, 0x013b, 0x1e3e, 0x00d1, 0x00d6, 0x00de, 0x0071, 0x0154,
      0x0160, 0x0162, 0x00db, 0x03bd, 0x0174, 0x00d7, 0x00dd, 0x017d,
  };
  if (c >= u'a' && c <= u'z') return kLower[c - u'a'];
  if (c >= u'A' && c <= u'Z') return kUpper[c - u'A'];
  switch (c) {
    case u'!':
      return 0x00a1;
    case u'?':
      return 0x00bf;
    case u'$':
      return 0x20ac;
    default:
      return 0;
  }
}

// Characters that end a "%" placeholder.
bool endsPlaceholder(char16_t c) {
  switch (c) {
    case u'%':
    case u'A':
    case u'B':
    case u'C':
    case u'E':
    case u'G':
    case u'H':
    case u'S':
    case u'X':
    case u'a':
    case u'b':
    case u'c':
    case u'd':
    case u'e':
    case u'f':
    case u'g':
    case u'h':
    case u'n':
    case u'o':
    case u's':
    case u'x':
      return true;
    default:
      return false;
  }
}

bool isEntityChar(char16_t c) {
  return c == u'#' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= u'0' && c <= u'9');
}

// Copies the escape whose backslash is at s[i] and returns the index after
// it: the backslash and the next character, and the four digits of a "\u"
// escape as far as the text has them.
size_t copyEscape(const std::u16string& s, size_t i, std::u16string* out) {
  size_t end = i + 1;
  if (end < s.size()) {
    end++;
    if (s[i + 1] == u'u') end = std::min(s.size(), end + 4);
  }
  out->append(s, i, end - i);
  return end;
}

// Copies markup starting with "<" or "&" at s[i] up to and including its
// ">", and returns the index after it. An entity other than "&lt;" ends the
// markup by itself.
size_t copyMarkup(const std::u16string& s, size_t i, std::u16string* out) {
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'&') {
      size_t end = i + 1;
      while (end < s.size() && isEntityChar(s[end])) end++;
      if (end < s.size() && s[end] == u';') end++;
      const std::u16string entity = s.substr(i, end - i);
      out->append(entity);
      i = end;
      if (entity != u"&lt;") return i;
      continue;
    }
    out->push_back(c);
    i++;
    if (c == u'>') return i;
  }
  return i;
}

}  // namespace

String16 pseudo_generate_expansion(size_t length) {
  const std::u16string words(k_expansion_string);
  std::u16string result;
  // Whole copies of the words while more is needed than they hold.
  while (words.size() < length) {
    result += words;
    result += u' ';
    length -= words.size();
  }
  // Then the words up to `length`, completed to the end of the word there.
  size_t cut = length + 1;
  while (cut < words.size() && words[cut] != u' ') cut++;
  result.append(words, 0, std::min(cut, words.size()));
  return toString16(result);
}

// ---------------------------------------------------------------------------
// PseudoMethodAccent

String16 PseudoMethodAccent::start() {
  String16 result;
  if (mDepth == 0) result = String16(u"[");
  mWordCount = mLength = 0;
  mDepth++;
  return result;
}

String16 PseudoMethodAccent::end() {
  std::u16string result;
  if (mLength != 0) {
    result += u' ';
    result += toU16(pseudo_generate_expansion(mWordCount > 3 ? mLength : mLength / 2));
  }
  mWordCount = mLength = 0;
  // An end() without its start() adds no bracket.
  if (mDepth > 0 && --mDepth == 0) result += u']';
  return toString16(result);
}

String16 PseudoMethodAccent::text(const String16& source) {
  const std::u16string s = toU16(source);
  std::u16string out;
  out.reserve(s.size() * 2);
  bool lastSpace = true;
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'\\') {
      i = copyEscape(s, i, &out);
    } else if (c == u'%') {
      size_t end = i + 1;
      bool done = false;
      while (!done && end < s.size()) {
        const char16_t p = s[end++];
        if (endsPlaceholder(p)) {
          done = true;
        } else if (p == u't' && end < s.size()) {
          end++;  // a date/time conversion: one more character
          done = true;
        }
      }
      const std::u16string chunk = s.substr(i, end - i);
      // "%%" (or a lone "%") is no placeholder.
      out += chunk.back() == u'%' ? chunk : toU16(placeholder(toString16(chunk)));
      i = end;
    } else if (c == u'<' || c == u'&') {
      i = copyMarkup(s, i, &out);
    } else {
      const char16_t accented = accentOf(c);
      const bool space = isPseudoSpace(c);
      if (accented != 0) {
        out.push_back(accented);
      } else {
        out.push_back(c);
        if (lastSpace && !space) mWordCount++;
      }
      lastSpace = space;
      mLength++;
      i++;
    }
  }
  return toString16(out);
}

String16 PseudoMethodAccent::placeholder(const String16& source) {
  std::u16string out(1, k_placeholder_open);
  out += toU16(source);
  out += k_placeholder_close;
  return toString16(out);
}

// ---------------------------------------------------------------------------
// PseudoMethodBidi

String16 PseudoMethodBidi::text(const String16& source) {
  const std::u16string s = toU16(source);
  std::u16string out;
  out.reserve(s.size() * 2);
  bool lastSpace = true;
  bool escape = false;
  auto put = [&](bool space, const char16_t* chars, size_t n) {
    if (lastSpace && !space) {
      out += k_rlm;
      out += k_rlo;
    } else if (!lastSpace && space) {
      out += k_pdf;
      out += k_rlm;
    }
    lastSpace = space;
    out.append(chars, n);
  };
  for (size_t i = 0; i < s.size(); i++) {
    const bool escaped = escape;
    escape = s[i] == u'\\' && !escaped;
    if (escape) continue;  // copied with the character it escapes
    // "\n" and "\t" are white space as much as the characters themselves.
    const bool space = escaped ? (s[i] == u'n' || s[i] == u't') : isPseudoSpace(s[i]);
    if (escaped) {
      const char16_t pair[2] = {u'\\', s[i]};
      put(space, pair, 2);
    } else {
      put(space, &s[i], 1);
    }
  }
  // A backslash at the very end escapes nothing here but is still text.
  if (escape) put(false, u"\\", 1);
  if (!lastSpace) {
    out += k_pdf;
    out += k_rlm;
  }
  return toString16(out);
}

String16 PseudoMethodBidi::placeholder(const String16& source) {
  std::u16string out = {k_rlm, k_rlo};
  out += toU16(source);
  out += k_pdf;
  out += k_rlm;
  return toString16(out);
}

// ---------------------------------------------------------------------------
// Pseudolocalizer

Pseudolocalizer::Pseudolocalizer(PseudolocalizationMethod m) { setMethod(m); }

void Pseudolocalizer::setMethod(PseudolocalizationMethod m) {
  switch (m) {
    case PSEUDO_ACCENTED:
      mImpl = std::make_unique<PseudoMethodAccent>();
      break;
    case PSEUDO_BIDI:
      mImpl = std::make_unique<PseudoMethodBidi>();
      break;
    default:
      mImpl = std::make_unique<PseudoMethodNone>();
      break;
  }
}

String16 Pseudolocalizer::text(const String16& text) {
  const std::u16string s = toU16(text);
  std::u16string out;
  // Text at even depth is pseudolocalized; a whole argument "{...}" becomes
  // a placeholder; anything else inside arguments is copied.
  auto emit = [&](size_t begin, size_t end, bool pseudo) {
    if (end <= begin) return;
    const String16 chunk = toString16(s.substr(begin, end - begin));
    if (pseudo) {
      out += toU16(mImpl->text(chunk));
    } else if (s[begin] == k_arg_start && s[end - 1] == k_arg_end) {
      out += toU16(mImpl->placeholder(chunk));
    } else {
      out += toU16(chunk);
    }
  };

  size_t depth = mLastDepth;
  size_t lastPos = 0;
  bool literal = false;
  for (size_t pos = 0; pos < s.size(); pos++) {
    const char16_t c = s[pos];
    if (literal) {
      literal = false;
    } else if (c == k_quote) {
      literal = true;
    } else if (c == k_arg_start) {
      depth++;
    } else if (c == k_arg_end && depth > 0) {
      depth--;
    }
    // The last chunk is emitted at the last character whatever it is, so
    // that text ending in a quoted character is not lost.
    if (depth == mLastDepth && pos + 1 != s.size()) continue;

    // Pseudo text ends before the brace that changed the depth; an argument
    // chunk keeps its closing brace.
    const bool pseudo = mLastDepth % 2 == 0;
    const size_t nextPos = (!pseudo || depth == mLastDepth) ? pos + 1 : pos;
    emit(lastPos, nextPos, pseudo);
    if (pseudo && depth < mLastDepth) {
      out += toU16(mImpl->end());
    } else if (!pseudo && depth > mLastDepth) {
      out += toU16(mImpl->start());
    }
    lastPos = nextPos;
    mLastDepth = depth;
  }
  // A brace that opens an argument as the very last character is still
  // copied; the argument continues in the next text.
  emit(lastPos, s.size(), mLastDepth % 2 == 0);
  return toString16(out);
}
