// String16: a NUL-terminated UTF-16 string of char16_t code units, the text
// form of resource names and values. Like String8 it keeps its units in a
// SharedBuffer shared between copies. Orders by strzcmp16: unsigned code
// units, then length, never by locale.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "utils/Errors.h"
#include "utils/Unicode.h"

namespace quorvex {

class String8;
class SharedBuffer;

class String16 {
 public:
  String16();
  String16(const String16& o);
  String16(String16&& o) noexcept;
  // The range [begin, begin + len) of `o`, clamped to what `o` holds.
  String16(const String16& o, size_t len, size_t begin = 0);
  explicit String16(const char16_t* o);
  String16(const char16_t* o, size_t len);
  explicit String16(const String8& o);
  explicit String16(const char* o);
  String16(const char* o, size_t len);
  ~String16();

  const char16_t* string() const { return mString; }
  size_t size() const;
  bool isEmpty() const { return size() == 0; }
  const SharedBuffer* sharedBuffer() const;

  void clear();

  void setTo(const String16& other);
  status_t setTo(const char16_t* other);
  status_t setTo(const char16_t* other, size_t len);
  // The range form: the length is clamped to what remains after `begin`,
  // begin at or past the end gives the empty string.
  status_t setTo(const String16& other, size_t len, size_t begin = 0);

  status_t append(const String16& other);
  status_t append(const char16_t* other, size_t len);

  status_t insert(size_t pos, const char16_t* chrs);
  status_t insert(size_t pos, const char16_t* chrs, size_t len);

  // Index of the first/last unit equal to `c`, or -1.
  ssize_t findFirst(char16_t c) const;
  ssize_t findLast(char16_t c) const;

  bool startsWith(const String16& prefix) const;
  bool startsWith(const char16_t* prefix) const;
  bool contains(const char16_t* chrs) const;

  status_t makeLower();
  status_t replaceAll(char16_t replaceThis, char16_t withThis);

  // Reduces the string to the range [begin, begin + len) (clamped); begin at
  // or past the end leaves the empty string.
  status_t remove(size_t len, size_t begin = 0);

  String16& operator=(const String16& other);
  String16& operator=(String16&& other) noexcept;
  String16& operator+=(const String16& other);
  String16 operator+(const String16& other) const;

  int compare(const String16& other) const;

  bool operator<(const String16& other) const { return compare(other) < 0; }
  bool operator<=(const String16& other) const { return compare(other) <= 0; }
  bool operator==(const String16& other) const { return compare(other) == 0; }
  bool operator!=(const String16& other) const { return compare(other) != 0; }
  bool operator>=(const String16& other) const { return compare(other) >= 0; }
  bool operator>(const String16& other) const { return compare(other) > 0; }

  bool operator<(const char16_t* other) const { return strcmp16(mString, other) < 0; }
  bool operator<=(const char16_t* other) const { return strcmp16(mString, other) <= 0; }
  bool operator==(const char16_t* other) const { return strcmp16(mString, other) == 0; }
  bool operator!=(const char16_t* other) const { return strcmp16(mString, other) != 0; }
  bool operator>=(const char16_t* other) const { return strcmp16(mString, other) >= 0; }
  bool operator>(const char16_t* other) const { return strcmp16(mString, other) > 0; }

  operator const char16_t*() const { return mString; }

 private:
  const char16_t* mString;
};

// Hashes the units, for unordered containers keyed by String16.
struct String16Hash {
  size_t operator()(const String16& s) const {
    return std::hash<std::u16string_view>()(std::u16string_view(s.string(), s.size()));
  }
};

}  // namespace quorvex
