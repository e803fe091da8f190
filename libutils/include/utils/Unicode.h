// Conversions between UTF-8, UTF-16 and UTF-32, and the 16-bit counterparts
// of the C string functions. Lengths are counted in units of the source or
// destination type; ssize_t results are -1 on failure.
//
// The UTF-8 decoder is lenient on purpose: a stray continuation byte is a
// character of its own, continuation markers are not checked and overlong
// forms are accepted, because stored text may depend on it. A sequence that
// decodes above U+10FFFF becomes U+FFFD.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

int strcmp16(const char16_t* s1, const char16_t* s2);
int strncmp16(const char16_t* s1, const char16_t* s2, size_t n);
size_t strlen16(const char16_t* s);
size_t strnlen16(const char16_t* s, size_t maxlen);
char16_t* strstr16(const char16_t* src, const char16_t* target);

// Compares two counted UTF-16 strings by unsigned code unit, then by length:
// the shorter sorts first unless the longer one's next unit is zero.
int strzcmp16(const char16_t* s1, size_t n1, const char16_t* s2, size_t n2);

// Bytes utf32_to_utf8 writes (without the NUL); -1 for a null or empty source.
ssize_t utf32_to_utf8_length(const char32_t* src, size_t src_len);
// Writes the UTF-8 form and a NUL; dst_len must cover both.
void utf32_to_utf8(const char32_t* src, size_t src_len, char* dst, size_t dst_len);

// Bytes utf16_to_utf8 writes (without the NUL); -1 for a null or empty source.
ssize_t utf16_to_utf8_length(const char16_t* src, size_t src_len);
// Writes the UTF-8 form and a NUL; dst_len must cover both. Unpaired
// surrogates are dropped.
void utf16_to_utf8(const char16_t* src, size_t src_len, char* dst, size_t dst_len);

// Units the UTF-8 to UTF-16 conversion produces; -1 when a lead byte announces
// more bytes than remain (a fatal assertion with overreadIsFatal).
ssize_t utf8_to_utf16_length(const uint8_t* src, size_t src_len, bool overreadIsFatal = false);

// Converts until the source is used up or the destination is full and returns
// the pointer behind the last unit written. When only one unit of room is left
// for a surrogate pair, the high half is written and the returned pointer
// points at it, so that a terminating zero written there removes it.
char16_t* utf8_to_utf16_no_null_terminator(const uint8_t* src, size_t srcLen, char16_t* dst,
                                           size_t dstLen);

// As above into at most dstLen - 1 units, then a zero unit. dstLen must not be 0.
char16_t* utf8_to_utf16(const uint8_t* src, size_t srcLen, char16_t* dst, size_t dstLen);
