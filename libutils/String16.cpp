// String16: UTF-16 strings in shared buffers.
#include "utils/String16.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "utils/SharedBuffer.h"
#include "utils/String8.h"

namespace quorvex {

namespace {

// All empty strings share one permanent buffer, built on first use, that holds just the
// terminating zero. This keeps mString non-null, so the other methods can read and release it
// without a check.
char16_t* getEmptyString() {
  static SharedBuffer* const gEmpty = [] {
    SharedBuffer* buf = SharedBuffer::allocPermanent(sizeof(char16_t));
    static_cast<char16_t*>(buf->data())[0] = 0;
    return buf;
  }();
  gEmpty->acquire();
  return static_cast<char16_t*>(gEmpty->data());
}

// Bytes of a buffer for `len` units and the terminating zero; 0 on overflow.
size_t bufferBytes(size_t len) {
  // Keeps the sum and product below from wrapping. Three units need 8 bytes, and even zero units
  // need 2, so 0 is free to mean overflow.
  if (len >= SIZE_MAX / sizeof(char16_t) - 1) return 0;
  return (len + 1) * sizeof(char16_t);
}

// A new buffer holding `len` units and a zero; nullptr when memory runs out.
char16_t* allocFromUTF16(const char16_t* in, size_t len) {
  if (len == 0) return getEmptyString();
  const size_t bytes = bufferBytes(len);
  if (bytes == 0) return nullptr;
  SharedBuffer* buf = SharedBuffer::alloc(bytes);
  if (buf == nullptr) return nullptr;
  char16_t* str = static_cast<char16_t*>(buf->data());
  // Copies by length, so zero units inside the text are kept.
  memcpy(str, in, len * sizeof(char16_t));
  str[len] = 0;
  return str;
}

// Invalid UTF-8 (a sequence that runs past the end) gives the empty string.
char16_t* allocFromUTF8(const char* in, size_t len) {
  if (in == nullptr || len == 0) return getEmptyString();
  const uint8_t* u8 = reinterpret_cast<const uint8_t*>(in);
  const ssize_t units = utf8_to_utf16_length(u8, len);
  if (units < 0) return getEmptyString();
  if (units == 0) return getEmptyString();
  const size_t bytes = bufferBytes(static_cast<size_t>(units));
  if (bytes == 0) return nullptr;
  SharedBuffer* buf = SharedBuffer::alloc(bytes);
  if (buf == nullptr) return nullptr;
  char16_t* str = static_cast<char16_t*>(buf->data());
  // The capacity passed includes the unit for the terminating zero, which bufferBytes has already
  // counted.
  utf8_to_utf16(u8, len, str, static_cast<size_t>(units) + 1);
  return str;
}

// Constructors cannot return a status, so a failed allocation gives an empty string there.
const char16_t* orEmpty(char16_t* str) { return str != nullptr ? str : getEmptyString(); }

// `str` must be the start of a SharedBuffer's data, because the header is found from that address.
void releaseText(const char16_t* str) { SharedBuffer::bufferFromData(str)->release(); }

// The upper bound is inclusive, so a pointer to the terminating zero also counts as inside.
bool pointsInto(const char16_t* p, const char16_t* str, size_t len) {
  return p >= str && p <= str + len;
}

}  // namespace

String16::String16() : mString(getEmptyString()) {}

// Shares the text by taking a reference; the bytes are copied only when one of the strings is
// edited.
String16::String16(const String16& o) : mString(o.mString) {
  SharedBuffer::bufferFromData(mString)->acquire();
}

// The source gets the empty text because its destructor will still release whatever it holds.
String16::String16(String16&& o) noexcept : mString(o.mString) { o.mString = getEmptyString(); }

// Starts with the empty text because setTo releases the current one. The status is dropped, so
// running out of memory leaves the string empty.
String16::String16(const String16& o, size_t len, size_t begin) : mString(getEmptyString()) {
  setTo(o, len, begin);
}

String16::String16(const char16_t* o)
    : mString(o != nullptr ? orEmpty(allocFromUTF16(o, strlen16(o))) : getEmptyString()) {}

String16::String16(const char16_t* o, size_t len)
    : mString(o != nullptr ? orEmpty(allocFromUTF16(o, len)) : getEmptyString()) {}

String16::String16(const String8& o) : mString(orEmpty(allocFromUTF8(o.string(), o.size()))) {}

String16::String16(const char* o)
    : mString(o != nullptr ? orEmpty(allocFromUTF8(o, strlen(o))) : getEmptyString()) {}

String16::String16(const char* o, size_t len) : mString(orEmpty(allocFromUTF8(o, len))) {}

String16::~String16() { releaseText(mString); }

// The length is not stored but worked out from the buffer: 8 bytes are 4 units, less the zero
// makes 3. Buffers must therefore be sized exactly, with no spare room.
size_t String16::size() const { return SharedBuffer::sizeFromData(mString) / sizeof(char16_t) - 1; }

const SharedBuffer* String16::sharedBuffer() const { return SharedBuffer::bufferFromData(mString); }

void String16::clear() {
  releaseText(mString);
  mString = getEmptyString();
}

void String16::setTo(const String16& other) {
  // Acquired before the release, so that assigning a string to itself cannot free the text in
  // between.
  SharedBuffer::bufferFromData(other.mString)->acquire();
  releaseText(mString);
  mString = other.mString;
}

status_t String16::setTo(const String16& other, size_t len, size_t begin) {
  const size_t n = other.size();
  if (begin >= n) {
    clear();
    return NO_ERROR;
  }
  // With 5 units, begin 3 and len 10, this cuts len to 2. Comparing with n - begin avoids the
  // overflow that begin + len could have.
  if (len > n - begin) len = n - begin;
  // The whole text is wanted, so the buffer is shared instead of copied.
  if (begin == 0 && len == n) {
    setTo(other);
    return NO_ERROR;
  }
  return setTo(other.string() + begin, len);
}

status_t String16::setTo(const char16_t* other) {
  return setTo(other, other != nullptr ? strlen16(other) : 0);
}

status_t String16::setTo(const char16_t* other, size_t len) {
  // A fresh buffer first: `other` may point into this string.
  const char16_t* newString = other != nullptr ? allocFromUTF16(other, len) : getEmptyString();
  // Nothing has been released yet, so the string keeps its old text on failure.
  if (newString == nullptr) return NO_MEMORY;
  releaseText(mString);
  mString = newString;
  return NO_ERROR;
}

status_t String16::append(const String16& other) {
  if (other.size() == 0) return NO_ERROR;
  if (size() == 0) {
    setTo(other);
    return NO_ERROR;
  }
  return append(other.string(), other.size());
}

status_t String16::append(const char16_t* chrs, size_t otherLen) {
  if (chrs == nullptr || otherLen == 0) return NO_ERROR;
  const size_t myLen = size();
  if (myLen == 0) return setTo(chrs, otherLen);
  // Keeps the combined length within what bufferBytes accepts, so the call below cannot get 0 as
  // its size.
  if (otherLen > SIZE_MAX / sizeof(char16_t) - 2 - myLen) return NO_MEMORY;
  std::u16string own;
  // editResize may move or free the block that `chrs` points into, as when a string is appended to
  // itself, so that text is set aside first.
  if (pointsInto(chrs, mString, myLen)) {
    own.assign(chrs, otherLen);
    chrs = own.data();
  }
  SharedBuffer* buf =
      SharedBuffer::bufferFromData(mString)->editResize(bufferBytes(myLen + otherLen));
  // A failed editResize leaves the old buffer in place, and mString still points to it. After a
  // success the old pointer may be dead, so mString has to be updated.
  if (buf == nullptr) return NO_MEMORY;
  char16_t* str = static_cast<char16_t*>(buf->data());
  memcpy(str + myLen, chrs, otherLen * sizeof(char16_t));
  str[myLen + otherLen] = 0;
  mString = str;
  return NO_ERROR;
}

status_t String16::insert(size_t pos, const char16_t* chrs) {
  return insert(pos, chrs, chrs != nullptr ? strlen16(chrs) : 0);
}

status_t String16::insert(size_t pos, const char16_t* chrs, size_t len) {
  if (chrs == nullptr || len == 0) return NO_ERROR;
  const size_t myLen = size();
  if (myLen == 0) return setTo(chrs, len);
  if (len > SIZE_MAX / sizeof(char16_t) - 2 - myLen) return NO_MEMORY;
  // A position past the end turns the insertion into an append.
  if (pos > myLen) pos = myLen;
  std::u16string own;
  if (pointsInto(chrs, mString, myLen)) {
    own.assign(chrs, len);
    chrs = own.data();
  }
  SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->editResize(bufferBytes(myLen + len));
  if (buf == nullptr) return NO_MEMORY;
  char16_t* str = static_cast<char16_t*>(buf->data());
  // The ranges can overlap, hence memmove. Inserting "XY" at 1 into "abcd" first moves "bcd" from
  // 1 to 3, then fills the gap to give "aXYbcd". The old zero is not moved, so a new one is
  // written below.
  memmove(str + pos + len, str + pos, (myLen - pos) * sizeof(char16_t));
  memcpy(str + pos, chrs, len * sizeof(char16_t));
  str[myLen + len] = 0;
  mString = str;
  return NO_ERROR;
}

ssize_t String16::findFirst(char16_t c) const {
  const size_t n = size();
  for (size_t i = 0; i < n; ++i) {
    if (mString[i] == c) return static_cast<ssize_t>(i);
  }
  return -1;
}

ssize_t String16::findLast(char16_t c) const {
  // i stays one above the index under test, so the unsigned counter can stop at zero without
  // wrapping.
  for (size_t i = size(); i > 0; --i) {
    if (mString[i - 1] == c) return static_cast<ssize_t>(i - 1);
  }
  return -1;
}

bool String16::startsWith(const String16& prefix) const {
  const size_t ps = prefix.size();
  // Checked first so that memcmp does not read past the end of this text. An empty prefix matches
  // every string.
  if (ps > size()) return false;
  return memcmp(mString, prefix.mString, ps * sizeof(char16_t)) == 0;
}

bool String16::startsWith(const char16_t* prefix) const {
  const size_t ps = strlen16(prefix);
  if (ps > size()) return false;
  return memcmp(mString, prefix, ps * sizeof(char16_t)) == 0;
}

// No lengths are passed, so the search relies on the terminating zeros of both texts.
bool String16::contains(const char16_t* chrs) const { return strstr16(mString, chrs) != nullptr; }

// Changes only the letters A to Z. It looks for the first capital before calling edit, so a text
// without capitals keeps sharing its buffer.
status_t String16::makeLower() {
  const size_t len = size();
  for (size_t i = 0; i < len; ++i) {
    const char16_t v = mString[i];
    if (v >= 'A' && v <= 'Z') {
      // edit gives a private copy if the buffer is shared, so other strings with this text do not
      // change.
      SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->edit();
      if (buf == nullptr) return NO_MEMORY;
      char16_t* str = static_cast<char16_t*>(buf->data());
      // Starts at i because the units before it were already found to need no change.
      for (size_t j = i; j < len; ++j) {
        if (str[j] >= 'A' && str[j] <= 'Z') str[j] = static_cast<char16_t>(str[j] - 'A' + 'a');
      }
      mString = str;
      return NO_ERROR;
    }
  }
  return NO_ERROR;
}

// Works like makeLower: the buffer is edited only once a match is found, and no match means no
// copy.
status_t String16::replaceAll(char16_t replaceThis, char16_t withThis) {
  const size_t len = size();
  for (size_t i = 0; i < len; ++i) {
    if (mString[i] == replaceThis) {
      SharedBuffer* buf = SharedBuffer::bufferFromData(mString)->edit();
      if (buf == nullptr) return NO_MEMORY;
      char16_t* str = static_cast<char16_t*>(buf->data());
      for (size_t j = i; j < len; ++j) {
        if (str[j] == replaceThis) str[j] = withThis;
      }
      mString = str;
      return NO_ERROR;
    }
  }
  return NO_ERROR;
}

// Keeps the `len` units from `begin` and drops everything else: "abcdef" with len 2 and begin 1
// becomes "bc". A begin at or past the end empties the string, and a len that is too large is cut
// to the end.
status_t String16::remove(size_t len, size_t begin) {
  const size_t n = size();
  if (begin >= n) {
    clear();
    return NO_ERROR;
  }
  if (len > n - begin) len = n - begin;
  if (begin == 0 && len == n) return NO_ERROR;
  // The source lies in this string's own buffer, which works because setTo copies it before
  // releasing the old text.
  return setTo(mString + begin, len);
}

String16& String16::operator=(const String16& other) {
  setTo(other);
  return *this;
}

// The two exchange their texts: no reference count changes, which keeps
// the shifting of sorted containers (one move per element) cheap. The
// moved-from string stays valid and is released when it goes.
String16& String16::operator=(String16&& other) noexcept {
  std::swap(mString, other.mString);
  return *this;
}

String16& String16::operator+=(const String16& other) {
  // The status is dropped; if memory runs out, the text stays as it was.
  append(other);
  return *this;
}

String16 String16::operator+(const String16& other) const {
  // tmp shares this string's buffer at first. Appending then finds the buffer shared and copies
  // it, so this string keeps its text.
  String16 tmp(*this);
  tmp += other;
  return tmp;
}

int String16::compare(const String16& other) const {
  return strzcmp16(mString, size(), other.mString, other.size());
}

}  // namespace quorvex
