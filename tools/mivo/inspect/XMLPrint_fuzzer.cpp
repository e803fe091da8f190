// Loads outside bytes as a compiled XML document, walks it calling every
// accessor a caller can reach (with and without a dynamic reference table),
// saves and restores parser positions, and prints the document and its
// string pool as the dump command does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/DynamicRefTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// Every node is a chunk of at least 8 bytes, so a longer walk is a loop.
size_t maxSteps(size_t size) { return size / 8 + 16; }

void readNode(const ResXMLParser& parser) {
  size_t len = 0;
  Res_value value;
  parser.getCommentID();
  parser.getComment(&len);
  parser.getLineNumber();
  parser.getTextID();
  parser.getText(&len);
  parser.getTextValue(&value);
  parser.getNamespacePrefixID();
  parser.getNamespacePrefix(&len);
  parser.getNamespaceUriID();
  parser.getNamespaceUri(&len);
  parser.getElementNamespaceID();
  parser.getElementNamespace(&len);
  parser.getElementNameID();
  parser.getElementName(&len);
  const size_t count = parser.getAttributeCount();
  for (size_t i = 0; i <= count; ++i) {  // one past the end, too
    parser.getAttributeNamespaceID(i);
    parser.getAttributeNamespace(i, &len);
    parser.getAttributeNamespace8(i, &len);
    parser.getAttributeNameID(i);
    size_t nameLen = 0;
    const char16_t* name = parser.getAttributeName(i, &nameLen);
    parser.getAttributeName8(i, &len);
    parser.getAttributeNameResID(i);
    parser.getAttributeValueStringID(i);
    parser.getAttributeStringValue(i, &len);
    parser.getAttributeDataType(i);
    parser.getAttributeData(i);
    parser.getAttributeValue(i, &value);
    if (name != nullptr) {
      size_t nsLen = 0;
      const char16_t* ns = parser.getAttributeNamespace(i, &nsLen);
      parser.indexOfAttribute(ns, nsLen, name, nameLen);
    }
  }
  parser.indexOfAttribute(nullptr, "id");
  parser.indexOfAttribute("http://schemas.quorvex.com/vix/res/quorvex", "name");
  parser.indexOfID();
  parser.indexOfClass();
  parser.indexOfStyle();
}

void walk(ResXMLTree& tree, size_t size) {
  ResXMLParser::ResXMLPosition middle{};
  bool saved = false;
  ResXMLParser::event_code_t code;
  size_t steps = 0;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT) {
    if (++steps > maxSteps(size)) __builtin_trap();  // the walk does not end
    readNode(tree);
    if (!saved && steps == 2) {
      tree.getPosition(&middle);
      saved = true;
    }
  }
  if (saved) {
    tree.setPosition(middle);
    readNode(tree);
    tree.next();
  }
  tree.restart();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading one byte past the input is caught.
  std::vector<uint8_t> bytes(data, data + size);

  ResXMLTree tree;
  if (tree.setTo(bytes.data(), bytes.size()) == NO_ERROR) {
    walk(tree, size);
    printXMLBlock(&tree);
    printStringPool(&tree.getStrings());
    // A second parser over the same tree keeps its own position.
    ResXMLParser other(tree);
    other.restart();
    other.next();
    readNode(other);
  }

  // As a document of a package built against a shared library.
  DynamicRefTable refs(0x7f, false);
  refs.addMapping(0x02, 0x03);
  refs.addMapping(0x00, 0x7f);
  ResXMLTree shared(&refs);
  if (shared.setTo(data, size, true) == NO_ERROR) walk(shared, size);
  return 0;
}
