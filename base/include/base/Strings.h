// Byte-wise prefix and suffix tests on strings. They compare raw bytes, so
// they work on UTF-8 and on binary names alike, and never look at the locale.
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

}  // namespace quorvex::base
