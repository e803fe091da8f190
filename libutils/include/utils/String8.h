// String8: a NUL-terminated byte string (UTF-8 by convention, never
// validated) that keeps its text in a SharedBuffer, so copies share the bytes.
// It carries the path operations with which input trees are walked and
// archive paths are built. Orders by strcmp on unsigned bytes.
#pragma once

#include <sys/types.h>

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "utils/Errors.h"

namespace quorvex {

class String16;
class SharedBuffer;

// The separator of host file paths, and the one used inside packages and
// resource paths.
inline constexpr char OS_PATH_SEPARATOR = '/';
inline constexpr char RES_PATH_SEPARATOR = '/';

class String8 {
 public:
  String8();
  String8(const String8& o);
  String8(String8&& o) noexcept;
  explicit String8(const char* o);
  String8(const char* o, size_t numChars);
  explicit String8(const String16& o);
  explicit String8(const char16_t* o);
  String8(const char16_t* o, size_t numChars);
  String8(const char32_t* o, size_t numChars);
  ~String8();

  static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static String8 formatV(const char* fmt, va_list args);

  const char* string() const { return mString; }
  const char* c_str() const { return mString; }
  size_t size() const;
  size_t bytes() const { return size(); }
  size_t length() const { return size(); }
  bool isEmpty() const { return length() == 0; }
  std::string_view view() const { return std::string_view(mString, size()); }
  const SharedBuffer* sharedBuffer() const;

  void clear();

  void setTo(const String8& other);
  status_t setTo(const char* other);
  status_t setTo(const char* other, size_t numChars);
  status_t setTo(const char16_t* other, size_t numChars);
  status_t setTo(const char32_t* other, size_t numChars);

  status_t append(const String8& other);
  status_t append(const char* other);
  status_t append(const char* other, size_t numChars);

  status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  status_t appendFormatV(const char* fmt, va_list args);

  // A private writable buffer of at least `size` bytes plus the NUL.
  // unlockBuffer() re-measures the length with strlen; unlockBuffer(size) sets
  // it to `size` and writes the NUL there.
  char* lockBuffer(size_t size);
  void unlockBuffer();
  status_t unlockBuffer(size_t size);

  String8& operator=(const String8& other);
  String8& operator=(String8&& other) noexcept;
  String8& operator=(const char* other);

  String8& operator+=(const String8& other);
  String8 operator+(const String8& other) const;
  String8& operator+=(const char* other);
  String8 operator+(const char* other) const;

  int compare(const String8& other) const;

  bool operator<(const String8& other) const { return compare(other) < 0; }
  bool operator<=(const String8& other) const { return compare(other) <= 0; }
  bool operator==(const String8& other) const { return compare(other) == 0; }
  bool operator!=(const String8& other) const { return compare(other) != 0; }
  bool operator>=(const String8& other) const { return compare(other) >= 0; }
  bool operator>(const String8& other) const { return compare(other) > 0; }

  bool operator<(const char* other) const { return strcmp(mString, other) < 0; }
  bool operator<=(const char* other) const { return strcmp(mString, other) <= 0; }
  bool operator==(const char* other) const { return strcmp(mString, other) == 0; }
  bool operator!=(const char* other) const { return strcmp(mString, other) != 0; }
  bool operator>=(const char* other) const { return strcmp(mString, other) >= 0; }
  bool operator>(const char* other) const { return strcmp(mString, other) > 0; }

  operator const char*() const { return mString; }

  // Byte index of the first occurrence of `other` at or after `start`, or -1.
  ssize_t find(const char* other, size_t start = 0) const;
  bool contains(const char* other) const { return find(other) >= 0; }

  // Removes every non-overlapping occurrence, left to right; true when any
  // was found.
  bool removeAll(const char* other);

  // Lower-cases the ASCII letters (the default locale's tolower).
  void toLower();
  void toUpper();

  // Path operations, on the host separator.

  // The text after the last separator; the whole string when there is none.
  String8 getPathLeaf() const;
  // The text before the last separator; empty when there is none.
  String8 getPathDir() const;
  // The first component (one leading separator skipped); `outRemains` gets
  // the text after the separator that ends it, or the empty string.
  String8 walkPath(String8* outRemains = nullptr) const;
  // From the last '.' of the leaf to the end, dot included; empty without one.
  String8 getPathExtension() const;
  // The whole path without getPathExtension().
  String8 getBasePath() const;

  String8& appendPath(const char* leaf);
  String8& appendPath(const String8& leaf) { return appendPath(leaf.string()); }
  String8 appendPathCopy(const char* leaf) const {
    String8 p(*this);
    p.appendPath(leaf);
    return p;
  }
  String8 appendPathCopy(const String8& leaf) const { return appendPathCopy(leaf.string()); }

  // Host separators to '/'; nothing to do on a host that uses '/'.
  String8& convertToResPath();

 private:
  // Replaces the text with `newString` (a freshly made buffer's data);
  // NO_MEMORY, with the text unchanged, when it is null.
  status_t adoptText(const char* newString);
  status_t real_append(const char* other, size_t numChars);
  char* find_extension() const;

  const char* mString;
};

}  // namespace quorvex
