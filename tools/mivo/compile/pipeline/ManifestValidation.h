// Checks of the compiled application manifest before it is packaged: the
// names the platform parses (package, class, process and authority names,
// MIME types, schemes) may hold only their allowed characters, and the
// permissions the manifest declares become the constants of the Manifest
// symbol class.
#pragma once

#include <sys/types.h>

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/String8.h"

namespace quorvex {
class ResTable;
class ResXMLParser;
}  // namespace quorvex

class Bundle;

// Results of validateAttr besides the index of the first invalid character.
enum : ssize_t {
  ATTR_OKAY = -1,
  ATTR_NOT_FOUND = -2,
  ATTR_LEADING_SPACES = -3,
  ATTR_TRAILING_SPACES = -4,
};

// Checks attribute `attr` of the parser's current element: its text (after
// resolving a reference through `table`) must use only `validChars` (when
// given) and may not begin or end with a space. Each problem is printed with
// `path` and the element's line.
ssize_t validateAttr(const quorvex::String8& path, const quorvex::ResTable& table,
                     const quorvex::ResXMLParser& parser, const char* ns, const char* attr,
                     const char* validChars, bool required);

// Walks the compiled manifest `tree` (comments kept), validating the
// attributes of every element and adding each declared permission and
// permission group to the "Manifest" symbols of `assets`. UNKNOWN_ERROR when
// anything was reported.
quorvex::status_t validateManifest(const quorvex::String8& path, const quorvex::ResTable& table,
                                   quorvex::ResXMLParser& tree,
                                   const quorvex::sp<MivoAssets>& assets);
