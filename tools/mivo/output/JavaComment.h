// Text from the resources (their comments and the attribute documentation)
// on its way into a documentation comment of a generated class. The text is
// the user's, so it must never end the comment early or carry code past it:
// "*/" and the unicode escape "\u" (which the compiler decodes before it looks
// for the end of a comment) are written as HTML character references.
//
// A comment also carries marks for the declaration it documents:
// "@deprecated" makes it deprecated, and "@SystemApi" (removed from the text)
// makes it part of the system API.
#pragma once

#include <cstdio>

#include "utils/String16.h"
#include "utils/String8.h"

// The text with "*/" written as "*&#47;" and "\u" as "&#92;u".
quorvex::String8 escapeCommentText(const quorvex::String8& text);

class CommentAnnotations {
 public:
  // The comment as it is printed: "@SystemApi" removed, escaped. Notes the
  // marks it carries.
  quorvex::String8 process(const quorvex::String16& comment);
  // One annotation line per mark noted, each after `indent`.
  void print(FILE* fp, const char* indent) const;

 private:
  bool mDeprecated = false;
  bool mSystemApi = false;
};
