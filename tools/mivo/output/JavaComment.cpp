/*
 * Rewrites resource text in one pass for use in a documentation comment and gathers the marks
 * found on the way. CommentAnnotations sets its flags in process and does not reset them, so print
 * covers all comments processed before it.
 */
#include "output/JavaComment.h"

#include <string>
#include <string_view>

using namespace quorvex;

String8 escapeCommentText(const String8& text) {
  const std::string_view in = text.view();
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); i++) {
    // At the end of the text '\0' matches neither pair, so a final '*' or '\' is copied unchanged.
    const char next = i + 1 < in.size() ? in[i + 1] : '\0';
    if (in[i] == '*' && next == '/') {
      out += "*&#47;";
      i++;
    } else if (in[i] == '\\' && next == 'u') {
      out += "&#92;u";
      i++;
    } else {
      out += in[i];
    }
  }
  return String8(out.data(), out.size());
}

String8 CommentAnnotations::process(const String16& comment) {
  String8 text(comment);
  if (text.contains("@deprecated")) mDeprecated = true;
  if (text.removeAll("@SystemApi")) mSystemApi = true;
  return escapeCommentText(text);
}

void CommentAnnotations::print(FILE* fp, const char* indent) const {
  if (mDeprecated) fprintf(fp, "%s@Deprecated\n", indent);
  if (mSystemApi) fprintf(fp, "%s@quorvex.annotation.SystemApi\n", indent);
}
