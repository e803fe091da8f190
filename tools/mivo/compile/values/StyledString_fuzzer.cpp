// Loads outside bytes as a compiled XML document and reads the content of
// its first elements as styled strings, the way the values compiler does:
// with and without spans, as a format string or not, under each
// pseudolocalization method.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "common/SourcePos.h"
#include "compile/values/StyledString.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/String16.h"

using namespace quorvex;

namespace {

// Bounds the work per input: each element is read twelve times.
constexpr size_t kMaxElements = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  ResXMLTree tree;
  if (tree.setTo(bytes.data(), bytes.size()) != NO_ERROR) return 0;

  std::vector<ResXMLParser::ResXMLPosition> elements;
  ResXMLParser::event_code_t code;
  while (elements.size() < kMaxElements && (code = tree.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code != ResXMLParser::START_TAG) continue;
    ResXMLParser::ResXMLPosition pos;
    tree.getPosition(&pos);
    elements.push_back(pos);
  }

  const PseudolocalizationMethod methods[] = {NO_PSEUDOLOCALIZATION, PSEUDO_ACCENTED, PSEUDO_BIDI};
  for (const ResXMLParser::ResXMLPosition& pos : elements) {
    for (PseudolocalizationMethod method : methods) {
      for (int variant = 0; variant < 4; variant++) {
        tree.setPosition(pos);
        size_t len = 0;
        const char16_t* name = tree.getElementName(&len);
        const String16 endTag = name ? String16(name, len) : String16();
        String16 out;
        Vector<StringPool::entry_style_span> spans;
        parseStyledString(nullptr, "fuzz.xml", &tree, endTag, &out,
                          (variant & 1) ? &spans : nullptr, variant & 2, method);
      }
    }
  }
  SourcePos::clearErrors();
  return 0;
}
