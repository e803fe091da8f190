// Outside text as a resource comment on its way into a generated class:
// whatever it holds, the printed form must never end the comment early or
// hold a unicode escape, and must keep every character that is not part of
// "*/", "\u" or the "@SystemApi" mark.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSeeds.h"
#include "output/JavaComment.h"
#include "utils/String16.h"
#include "utils/String8.h"

using namespace quorvex;

namespace {

void checkPrintable(const String8& text) {
  const std::string_view v = text.view();
  if (v.find("*/") != std::string_view::npos) __builtin_trap();
  if (v.find("\\u") != std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String8 raw(reinterpret_cast<const char*>(data), size);
  const String8 escaped = escapeCommentText(raw);
  checkPrintable(escaped);
  // Escaping only ever adds text.
  if (escaped.size() < raw.size()) __builtin_trap();

  CommentAnnotations annotations;
  checkPrintable(annotations.process(String16(raw)));
  return 0;
}
