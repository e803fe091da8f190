/*
 * Cuts a string at a separator character, and can lower-case the resulting pieces in place.
 */
#include "input/MivoUtil.h"

#include <string_view>

using namespace quorvex;

namespace MivoUtil {

Vector<String8> split(const String8& str, char sep) {
  Vector<String8> parts;
  const std::string_view text = str.view();
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    if (end == std::string_view::npos) break;
    parts.add(String8(text.data() + start, end - start));
    start = end + 1;
  }
  // The loop has not added the text after the last separator, so "a," gives "a" and an empty
  // piece.
  parts.add(String8(text.data() + start, text.size() - start));
  return parts;
}

Vector<String8> splitAndLowerCase(const String8& str, char sep) {
  Vector<String8> parts = split(str, sep);
  for (size_t i = 0; i < parts.size(); i++) {
    parts.editItemAt(i).toLower();
  }
  return parts;
}

}  // namespace MivoUtil
