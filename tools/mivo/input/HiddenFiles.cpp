/*
 * Decides whether a directory entry is skipped by walking a colon-separated pattern list from left
 * to right until one matches. Each pattern is stripped of its "!" and then its kind marker before
 * the rest is compared with the name. The file system is queried at most once per call.
 */
#include "input/HiddenFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/Bundle.h"
#include "input/AsciiText.h"
#include "quorvexfw/FileType.h"
#include "utils/String8.h"

using namespace quorvex;

namespace {

// An option or variable that is set but empty counts as not set, so the next source is used.
const char* ignorePatterns() {
  if (gUserIgnoreAssets != nullptr && gUserIgnoreAssets[0] != '\0') return gUserIgnoreAssets;
  const char* env = getenv("QUORVEX_MIVO_IGNORE");
  if (env != nullptr && env[0] != '\0') return env;
  return gDefaultIgnoreAssets;
}

bool nameMatches(std::string_view name, std::string_view pattern) {
  // The leading star is tested first, so in "*a*" the second star is an ordinary character. A lone
  // "*" matches only that literal name.
  if (pattern.size() > 1 && pattern.front() == '*') {
    return mivo_ascii::endsWithIgnoreCase(name, pattern.substr(1));
  }
  if (pattern.size() > 1 && pattern.back() == '*') {
    return mivo_ascii::startsWithIgnoreCase(name, pattern.substr(0, pattern.size() - 1));
  }
  return mivo_ascii::equalsIgnoreCase(name, pattern);
}

}  // namespace

bool isHidden(const char* dir, const char* name) {
  const std::string_view entry(name);
  if (entry == "." || entry == "..") return true;

  // The entry's kind is asked of the file system only when a pattern needs it.
  FileType type = kFileTypeUnknown;
  bool haveType = false;
  auto entryType = [&]() {
    if (!haveType) {
      type = getFileType(String8(dir).appendPath(name).string());
      haveType = true;
    }
    return type;
  };

  std::string_view patterns(ignorePatterns());
  for (;;) {
    const size_t colon = patterns.find(':');
    // Without a colon, substr() takes the whole remainder, which makes this the last pattern.
    std::string_view pattern = patterns.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    patterns = last ? std::string_view() : patterns.substr(colon + 1);

    bool chatty = true;
    // The "!" must precede the kind marker. For "!<dir>_*", this leaves "<dir>_*", then "_*",
    // which silently matches a directory "_old".
    if (!pattern.empty() && pattern.front() == '!') {
      chatty = false;
      pattern.remove_prefix(1);
    }
    bool applies = true;
    if (mivo_ascii::startsWithIgnoreCase(pattern, "<dir>")) {
      pattern.remove_prefix(5);
      applies = entryType() == kFileTypeDirectory;
    } else if (mivo_ascii::startsWithIgnoreCase(pattern, "<file>")) {
      pattern.remove_prefix(6);
      applies = entryType() == kFileTypeRegular;
    }
    if (applies && nameMatches(entry, pattern)) {
      if (chatty) {
        // The view points into the middle of the list and has no terminator of its own, so "%s"
        // needs a copy.
        const std::string p(pattern);
        fprintf(stderr, "    (skipping %s '%s' due to QUORVEX_MIVO_IGNORE pattern '%s')\n",
                entryType() == kFileTypeDirectory ? "dir" : "file", name, p.c_str());
      }
      return true;
    }
    if (last) break;
  }
  return false;
}
