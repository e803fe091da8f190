// Parses outside text as an XML source file, compacts it, gives identifiers
// and typed values to the attributes whose names are in a small list, as the
// compiler would, and flattens it. Every document that flattens must load in
// the reader with every string readable, and a clone must flatten to the
// same bytes. The document written straight from the source, without a
// tree, must be the tree's (without identifiers), or fail where it fails.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"
#include "common/SourcePos.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "compile/xml/XMLSourceFlattener.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

const char* const kIdentifiedNames[] = {"id", "name", "text", "layout_width", "color", "style"};

void assignIds(XMLNode* node, uint32_t seed) {
  static const String16 autoNs(RESOURCES_PREFIX_AUTO_PACKAGE);
  const Vector<XMLNode::attribute_entry>& attrs = node->getAttributes();
  for (size_t i = 0; i < attrs.size(); ++i) {
    const XMLNode::attribute_entry& attr = attrs[i];
    if (attr.ns.isEmpty()) continue;
    for (uint32_t n = 0; n < std::size(kIdentifiedNames); ++n) {
      if (attr.name != String16(kIdentifiedNames[n])) continue;
      // The app's package for its own namespace, the platform for the rest;
      // two namespaces of one package may collide, which must be refused.
      const uint32_t id = (attr.ns == autoNs ? 0x7f010000 : 0x01010000) + n;
      size_t other = 0;
      if (node->setAttributeResID(i, id, &other) == ALREADY_EXISTS) {
        if (other >= attrs.size() || attrs[other].nameResId != id) __builtin_trap();
        continue;
      }
      XMLNode::attribute_entry* edit = node->editAttribute(attr.ns, attr.name);
      if ((seed & 4) != 0 && edit != nullptr && !edit->string.isEmpty() &&
          edit->string.string()[0] == '@') {
        edit->value.size = sizeof(Res_value);
        edit->value.dataType = Res_value::TYPE_REFERENCE;
        edit->value.data = 0x7f020000 + n;
      }
    }
  }
  for (const sp<XMLNode>& child : node->getChildren()) assignIds(child.get(), seed);
}

void readBack(const MivoFile& out, size_t start) {
  const uint8_t* data = static_cast<const uint8_t*>(out.getData()) + start;
  ResXMLTree tree;
  if (tree.setTo(data, out.getSize() - start) != NO_ERROR) __builtin_trap();
  const ResStringPool& pool = tree.getStrings();
  size_t len = 0;
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pool.stringAt(i, &len) == nullptr) __builtin_trap();
  }
  ResXMLParser::event_code_t code;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT) {
    if (code == ResXMLParser::BAD_DOCUMENT) __builtin_trap();
    if (code != ResXMLParser::START_TAG) continue;
    if (tree.getElementName(&len) == nullptr) __builtin_trap();
    for (size_t i = 0; i < tree.getAttributeCount(); ++i) {
      if (tree.getAttributeName(i, &len) == nullptr) __builtin_trap();
    }
  }
}

bool sameBytes(const MivoFile& a, const MivoFile& b) {
  if (a.getSize() != b.getSize()) return false;
  // Files that failed to flatten hold no data at all.
  return a.getSize() == 0 || memcmp(a.getData(), b.getData(), a.getSize()) == 0;
}

void compareWithDirect(const sp<MivoFile>& file, bool stripAll, bool stripComments) {
  sp<MivoFile> fromTree = new MivoFile(String8(), MivoGroupEntry(), String8());
  sp<XMLNode> root = XMLNode::parse(file);
  status_t treeStatus = UNKNOWN_ERROR;
  if (root != nullptr) {
    root->removeWhitespace(stripAll);
    treeStatus = root->flatten(fromTree, stripComments, false);
  }
  sp<MivoFile> direct = new MivoFile(String8(), MivoGroupEntry(), String8());
  const status_t directStatus = flattenXMLSource(file, direct, stripAll, stripComments);
  if (treeStatus != directStatus || !sameBytes(*fromTree, *direct)) __builtin_trap();
  // The collected messages would only grow.
  SourcePos::clearErrors();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mivo_test::MemoryFile* input = new mivo_test::MemoryFile("source.xml");
  if (!input->setContents(data, size)) return 0;
  sp<MivoFile> file = new MivoFile(String8(input->path()), MivoGroupEntry(), String8("layout"));
  // The options come from the input's size, so that each text is tried
  // several ways as it mutates.
  const uint32_t seed = static_cast<uint32_t>(size);
  compareWithDirect(file, (seed & 1) != 0, (seed & 8) != 0);
  sp<XMLNode> root = XMLNode::parse(file);
  if (root == nullptr) return 0;

  root->removeWhitespace((seed & 1) != 0);
  root->setUTF8((seed & 2) != 0);
  assignIds(root.get(), seed);
  const bool stripComments = (seed & 8) != 0;
  const bool stripRaw = (seed & 16) != 0;

  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  if (root->flatten(out, stripComments, stripRaw) != NO_ERROR) {
    // Refused (a string or an element too large): nothing is left behind.
    if (out->getSize() != 0) __builtin_trap();
    return 0;
  }
  readBack(*out, 0);

  sp<MivoFile> again = new MivoFile(String8(), MivoGroupEntry(), String8());
  again->writeData("pre", 3);
  if (root->clone()->flatten(again, stripComments, stripRaw) != NO_ERROR) __builtin_trap();
  if (again->getSize() != out->getSize() + 3 ||
      memcmp(static_cast<const uint8_t*>(again->getData()) + 3, out->getData(), out->getSize()) !=
          0) {
    __builtin_trap();
  }
  return 0;
}
