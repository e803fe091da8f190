// Byte-wise prefix and suffix tests on strings, and the white-space test
// used on text of any code-unit width. They compare raw units, so they work
// on UTF-8, UTF-16 and binary names alike, and never look at the locale.
#pragma once

#include <string_view>

namespace quorvex::base {

inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

inline bool StartsWith(std::string_view s, char prefix) {
  return !s.empty() && s.front() == prefix;
}

inline bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

inline bool EndsWith(std::string_view s, char suffix) { return !s.empty() && s.back() == suffix; }

// Space, tab, line feed, vertical tab, form feed or carriage return: the C
// locale's white space. Units above 127 never are, so a UTF-16 unit can be
// tested without handing it to the C library.
constexpr bool IsAsciiSpace(char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r'); }

}  // namespace quorvex::base
