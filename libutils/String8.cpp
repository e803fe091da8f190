// String8: byte strings in shared buffers, with printf formatting and the
// path operations.
#include "utils/String8.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "utils/SharedBuffer.h"
#include "utils/String16.h"
#include "utils/Unicode.h"

namespace quorvex {

namespace {

// The one empty string every empty String8 shares; each caller gets its own
// reference.
char* getEmptyString() {
  // Built on the first call; C++ makes the initialization of a local static safe against
  // concurrent first callers.
  static SharedBuffer* const gEmpty = [] {
    SharedBuffer* buf = SharedBuffer::allocPermanent(1);
    static_cast<char*>(buf->data())[0] = '\0';
    return buf;
  }();
  // Every caller later gives a reference back through releaseText, so one must be taken here for
  // each pointer handed out.
  gEmpty->acquire();
  return static_cast<char*>(gEmpty->data());
}

// A new buffer holding `len` bytes and a NUL; nullptr when memory runs out.
char* allocFromUTF8(const char* in, size_t len) {
  if (len == 0) return getEmptyString();
  // len + 1 would wrap to 0 for this value and allocate far too little.
  if (len == SIZE_MAX) return nullptr;
  SharedBuffer* buf = SharedBuffer::alloc(len + 1);
  if (buf == nullptr) return nullptr;
  char* str = static_cast<char*>(buf->data());
  memcpy(str, in, len);
  str[len] = '\0';
  return str;
}

// Converts in two passes, first measuring the UTF-8 length and then writing into a buffer of that
// size plus the NUL. Null, empty and unmeasurable input gives the shared empty string, so nullptr
// from here means only that memory ran out.
template <typename Char>
char* allocFromUTF16or32(const Char* in, size_t len) {
  if (in == nullptr || len == 0) return getEmptyString();
  ssize_t bytes;
  if constexpr (sizeof(Char) == 2) {
    bytes = utf16_to_utf8_length(in, len);
  } else {
    bytes = utf32_to_utf8_length(in, len);
  }
  if (bytes < 0) return getEmptyString();
  SharedBuffer* buf = SharedBuffer::alloc(static_cast<size_t>(bytes) + 1);
  if (buf == nullptr) return nullptr;
  char* str = static_cast<char*>(buf->data());
  if constexpr (sizeof(Char) == 2) {
    utf16_to_utf8(in, len, str, static_cast<size_t>(bytes) + 1);
  } else {
    utf32_to_utf8(in, len, str, static_cast<size_t>(bytes) + 1);
  }
  return str;
}

// Constructors have no status to return, so a failed allocation leaves them with the empty string.
// The setTo overloads pass the failure on through adoptText instead.
const char* orEmpty(char* str) { return str != nullptr ? str : getEmptyString(); }

void releaseText(const char* str) { SharedBuffer::bufferFromData(str)->release(); }

}  // namespace

// mString is never null: it points at the data of a SharedBuffer on which this object holds one
// reference. The other members rely on that and do not test it.
String8::String8() : mString(getEmptyString()) {}

String8::String8(const String8& o) : mString(o.mString) {
  SharedBuffer::bufferFromData(mString)->acquire();
}

// Takes over the reference of `o` without touching its count, then gives `o` its own reference to
// the empty string so that its destructor has something to release.
String8::String8(String8&& o) noexcept : mString(o.mString) { o.mString = getEmptyString(); }

String8::String8(const char* o)
    : mString(o != nullptr ? orEmpty(allocFromUTF8(o, strlen(o))) : getEmptyString()) {}

// The length is taken as given, so the text may contain NUL bytes: ("a\0b", 3) has size 3. The
// searching and comparing members use C string functions and stop at the first NUL.
String8::String8(const char* o, size_t numChars)
    : mString(o != nullptr ? orEmpty(allocFromUTF8(o, numChars)) : getEmptyString()) {}

String8::String8(const String16& o) : mString(orEmpty(allocFromUTF16or32(o.string(), o.size()))) {}

// The null test must come before strlen16, which would read through the pointer.
String8::String8(const char16_t* o)
    : mString(o != nullptr ? orEmpty(allocFromUTF16or32(o, strlen16(o))) : getEmptyString()) {}

String8::String8(const char16_t* o, size_t numChars)
    : mString(orEmpty(allocFromUTF16or32(o, numChars))) {}

String8::String8(const char32_t* o, size_t numChars)
    : mString(orEmpty(allocFromUTF16or32(o, numChars))) {}

String8::~String8() { releaseText(mString); }

// The length is not stored separately; it is the buffer size less the NUL. Any code that resizes
// the buffer must therefore ask for exactly the text length plus one.
size_t String8::size() const { return SharedBuffer::sizeFromData(mString) - 1; }

const SharedBuffer* String8::sharedBuffer() const { return SharedBuffer::bufferFromData(mString); }

String8 String8::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  String8 result(formatV(fmt, args));
  va_end(args);
  return result;
}

// The status of the append is dropped, so a formatting error or lack of memory yields an empty
// string.
String8 String8::formatV(const char* fmt, va_list args) {
  String8 result;
  result.appendFormatV(fmt, args);
  return result;
}

// Takes ownership of the reference that comes with `newString`. On nullptr it changes nothing, so
// a failed setTo keeps the old text.
status_t String8::adoptText(const char* newString) {
  if (newString == nullptr) return NO_MEMORY;
  releaseText(mString);
  mString = newString;
  return NO_ERROR;
}

void String8::clear() {
  releaseText(mString);
  mString = getEmptyString();
}

void String8::setTo(const String8& other) {
  // Acquire before release: when `other` is this same string, releasing first could free the
  // buffer about to be kept.
  SharedBuffer::bufferFromData(other.mString)->acquire();
  releaseText(mString);
  mString = other.mString;
}

status_t String8::setTo(const char* other) {
  return setTo(other, other != nullptr ? strlen(other) : 0);
}

status_t String8::setTo(const char* other, size_t numChars) {
  // Build the new text first: `other` may point into this string.
  const char* newString = other != nullptr ? allocFromUTF8(other, numChars) : getEmptyString();
  return adoptText(newString);
}

status_t String8::setTo(const char16_t* other, size_t numChars) {
  return adoptText(allocFromUTF16or32(other, numChars));
}

status_t String8::setTo(const char32_t* other, size_t numChars) {
  return adoptText(allocFromUTF16or32(other, numChars));
}

// An empty string takes a reference to the other's buffer instead of copying its bytes; the two
// part when one of them is changed.
status_t String8::append(const String8& other) {
  const size_t otherLen = other.size();
  if (otherLen == 0) return NO_ERROR;
  if (size() == 0) {
    setTo(other);
    return NO_ERROR;
  }
  return real_append(other.string(), otherLen);
}

status_t String8::append(const char* other) {
  return append(other, other != nullptr ? strlen(other) : 0);
}

status_t String8::append(const char* other, size_t numChars) {
  if (other == nullptr || numChars == 0) return NO_ERROR;
  if (size() == 0) return setTo(other, numChars);
  return real_append(other, numChars);
}

// Expects a non-null `other`; the append overloads have already handled null and empty input.
status_t String8::real_append(const char* other, size_t numChars) {
  const size_t myLen = size();
  // Ensures that myLen + numChars + 1 below cannot wrap. The subtraction itself cannot underflow,
  // because the buffer already holds myLen + 1 bytes.
  if (numChars > SIZE_MAX - myLen - 1) return NO_MEMORY;
  // Resizing may move our buffer, so text taken from it is copied first.
  std::string own;
  if (other >= mString && other <= mString + myLen) {
    own.assign(other, numChars);
    other = own.data();
  }
  SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->editResize(myLen + numChars + 1);
  if (buf == nullptr) return NO_MEMORY;
  char* str = static_cast<char*>(buf->data());
  mString = str;
  memcpy(str + myLen, other, numChars);
  str[myLen + numChars] = '\0';
  return NO_ERROR;
}

status_t String8::appendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  status_t result = appendFormatV(fmt, args);
  va_end(args);
  return result;
}

status_t String8::appendFormatV(const char* fmt, va_list args) {
  va_list measureArgs;
  // The first vsnprintf uses up the list it is given, so measuring works on a copy and leaves
  // `args` for the real pass.
  va_copy(measureArgs, args);
  const int n = vsnprintf(nullptr, 0, fmt, measureArgs);
  va_end(measureArgs);
  if (n < 0) return UNKNOWN_ERROR;
  if (n == 0) return NO_ERROR;
  // Format before growing: an argument may be this string's own text, which
  // growing the buffer can move.
  std::string text;
  try {
    text.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  }
  // The size includes the NUL, which lands on the terminator std::string keeps after its n
  // characters.
  vsnprintf(text.data(), text.size() + 1, fmt, args);
  return append(text.data(), text.size());
}

// Gives the caller a writable buffer of `size` characters plus the NUL, detached from strings that
// shared it. size() reports the locked size until unlockBuffer sets the real length: after
// lockBuffer(20) and writing "hi", unlockBuffer() cuts it to 2. Returns nullptr if the buffer
// cannot be had.
char* String8::lockBuffer(size_t size) {
  if (size == SIZE_MAX) return nullptr;
  SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->editResize(size + 1);
  if (buf == nullptr) return nullptr;
  char* str = static_cast<char*>(buf->data());
  // Keep the buffer terminated even when it shrank below the old length.
  str[size] = '\0';
  mString = str;
  return str;
}

// Measures up to the first NUL, so text with NUL bytes inside needs the overload that takes a
// size.
void String8::unlockBuffer() { unlockBuffer(strlen(mString)); }

status_t String8::unlockBuffer(size_t size) {
  // With an unchanged length there is nothing to resize, and lockBuffer has already written the
  // terminator at that position.
  if (size != this->size()) {
    if (size == SIZE_MAX) return NO_MEMORY;
    SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->editResize(size + 1);
    if (buf == nullptr) return NO_MEMORY;
    char* str = static_cast<char*>(buf->data());
    str[size] = '\0';
    mString = str;
  }
  return NO_ERROR;
}

String8& String8::operator=(const String8& other) {
  setTo(other);
  return *this;
}

// The two exchange their texts: no reference count changes, which keeps
// the shifting of sorted containers (one move per element) cheap. The
// moved-from string stays valid and is released when it goes.
String8& String8::operator=(String8&& other) noexcept {
  std::swap(mString, other.mString);
  return *this;
}

String8& String8::operator=(const char* other) {
  setTo(other);
  return *this;
}

String8& String8::operator+=(const String8& other) {
  append(other);
  return *this;
}

String8 String8::operator+(const String8& other) const {
  String8 tmp(*this);
  tmp += other;
  return tmp;
}

String8& String8::operator+=(const char* other) {
  append(other);
  return *this;
}

String8 String8::operator+(const char* other) const {
  String8 tmp(*this);
  tmp += other;
  return tmp;
}

// strcmp compares bytes as unsigned char, so UTF-8 lead bytes sort after ASCII. Text behind an
// embedded NUL does not count.
int String8::compare(const String8& other) const { return strcmp(mString, other.mString); }

ssize_t String8::find(const char* other, size_t start) const {
  // start == size() is allowed and points at the NUL, so an empty pattern is found there: in
  // "hello world" it gives 11 from 11, but -1 from 12.
  if (start > size()) return -1;
  const char* p = strstr(mString + start, other);
  return p != nullptr ? p - mString : -1;
}

// Removes matches from left to right without overlap, and does not search again across the joins.
// For "aaa" and "aa" the match at 0 moves pos to 2, where no match is left, so "a" remains.
// Returns false when nothing matched or the new text could not be stored.
bool String8::removeAll(const char* other) {
  // An empty pattern occurs everywhere and removes nothing.
  if (other == nullptr || *other == '\0') return false;
  ssize_t index = find(other);
  if (index < 0) return false;
  const size_t skip = strlen(other);
  // The kept pieces are gathered apart, because find() and the appends still read the unchanged
  // mString.
  std::string kept(mString, static_cast<size_t>(index));
  size_t pos = static_cast<size_t>(index) + skip;
  for (;;) {
    ssize_t next = find(other, pos);
    if (next < 0) break;
    kept.append(mString + pos, static_cast<size_t>(next) - pos);
    pos = static_cast<size_t>(next) + skip;
  }
  kept.append(mString + pos, size() - pos);
  return setTo(kept.data(), kept.size()) == NO_ERROR;
}

// Works in place on a buffer obtained from lockBuffer, so copies sharing the old text keep their
// case. The cast to unsigned char is required: tolower is undefined for negative values other than
// EOF.
void String8::toLower() {
  const size_t len = size();
  if (len == 0) return;
  char* buf = lockBuffer(len);
  if (buf == nullptr) return;
  for (size_t i = 0; i < len; ++i)
    buf[i] = static_cast<char>(tolower(static_cast<unsigned char>(buf[i])));
  unlockBuffer(len);
}

void String8::toUpper() {
  const size_t len = size();
  if (len == 0) return;
  char* buf = lockBuffer(len);
  if (buf == nullptr) return;
  for (size_t i = 0; i < len; ++i)
    buf[i] = static_cast<char>(toupper(static_cast<unsigned char>(buf[i])));
  unlockBuffer(len);
}

// A path that ends in a separator has an empty leaf: "a/b/" gives "".
String8 String8::getPathLeaf() const {
  const char* cp = strrchr(mString, OS_PATH_SEPARATOR);
  if (cp == nullptr) return *this;
  return String8(cp + 1);
}

// Everything before the last separator, without it. Both "res" and "/abs" give an empty directory.
String8 String8::getPathDir() const {
  const char* cp = strrchr(mString, OS_PATH_SEPARATOR);
  if (cp == nullptr) return String8();
  return String8(mString, static_cast<size_t>(cp - mString));
}

// Splits off the first component: "/res/values/x.xml" returns "res" and leaves "values/x.xml".
// Only one leading separator is skipped, so "//a" returns "" and leaves "a".
String8 String8::walkPath(String8* outRemains) const {
  const char* buf = mString;
  const char* cp = strchr(buf, OS_PATH_SEPARATOR);
  if (cp == buf) {
    // A leading separator is not part of the first component.
    ++buf;
    cp = strchr(buf, OS_PATH_SEPARATOR);
  }
  if (cp == nullptr) {
    // The result is built before outRemains is written, so passing this same string as outRemains
    // does not spoil it.
    String8 res = buf != mString ? String8(buf) : *this;
    if (outRemains) outRemains->clear();
    return res;
  }
  String8 res(buf, static_cast<size_t>(cp - buf));
  if (outRemains) *outRemains = String8(cp + 1);
  return res;
}

// Looks for the last dot in the leaf only, so the dot in "dir.v2/file" does not count. The result
// points at the dot inside this string's own buffer, or is null, and is good only until the text
// changes. A leading dot counts too, which makes ".hidden" all extension.
char* String8::find_extension() const {
  const char* leaf = strrchr(mString, OS_PATH_SEPARATOR);
  leaf = leaf != nullptr ? leaf + 1 : mString;
  return const_cast<char*>(strrchr(leaf, '.'));
}

String8 String8::getPathExtension() const {
  const char* ext = find_extension();
  return ext != nullptr ? String8(ext) : String8();
}

String8 String8::getBasePath() const {
  const char* ext = find_extension();
  if (ext == nullptr) return *this;
  return String8(mString, static_cast<size_t>(ext - mString));
}

// Joins with exactly one added separator if the path lacks one. The trailing separator of `name`
// is dropped only when the name replaces the path: "" with "b/" gives "b", but "a" with "b/" gives
// "a/b/".
String8& String8::appendPath(const char* name) {
  if (name == nullptr || *name == '\0') return *this;
  std::string path;
  if (name[0] == OS_PATH_SEPARATOR || size() == 0) {
    // An absolute name replaces the path; either way it loses one trailing
    // separator.
    path = name;
    if (path.back() == OS_PATH_SEPARATOR) path.pop_back();
  } else {
    path.assign(mString, size());
    if (path.back() != OS_PATH_SEPARATOR) path.push_back(OS_PATH_SEPARATOR);
    path.append(name);
  }
  // `name` may point into this string; its characters are already in `path` by now.
  setTo(path.data(), path.size());
  return *this;
}

String8& String8::convertToResPath() {
  // Where both separators are the same character, the body is dropped at compile time and the text
  // stays untouched.
  if constexpr (OS_PATH_SEPARATOR != RES_PATH_SEPARATOR) {
    const size_t len = size();
    if (len > 0) {
      char* buf = lockBuffer(len);
      if (buf == nullptr) return *this;
      for (size_t i = 0; i < len; ++i) {
        if (buf[i] == OS_PATH_SEPARATOR) buf[i] = RES_PATH_SEPARATOR;
      }
      unlockBuffer(len);
    }
  }
  return *this;
}

}  // namespace quorvex
