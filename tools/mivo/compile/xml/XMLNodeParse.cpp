// Reading an XML source file into an XMLNode tree: the reader's content
// becomes namespace, element and text nodes, each child of the node open
// when it came.
#include <vector>

#include "compile/xml/XMLNode.h"
#include "compile/xml/XMLReader.h"
#include "input/MivoFile.h"

using namespace quorvex;

// Friend of XMLNode, for what only parsing needs.
struct XMLNodeParser : XMLReader::Sink {
  explicit XMLNodeParser(const String8& filename) : mFilename(filename) {}

  bool openNamespace(const String16& prefix, const String16& uri, int32_t line) override {
    sp<XMLNode> node = XMLNode::newNamespace(mFilename, prefix, uri);
    node->setStartLineNumber(line);
    return open(node);
  }
  void closeNamespace(int32_t line) override { close(line); }

  bool openElement(const String16& ns, const String16& name, int32_t line, const String16& comment,
                   size_t attributeCount) override {
    sp<XMLNode> node = XMLNode::newElement(mFilename, ns, name);
    node->setStartLineNumber(line);
    if (!comment.isEmpty()) node->appendComment(comment);
    if (!open(node)) return false;
    // Room for the attributes of the start tag, all known at once.
    node->mAttributes.setCapacity(attributeCount);
    node->mAttributeOrder.setCapacity(attributeCount);
    return true;
  }
  void attribute(const String16& ns, const String16& name, std::u16string_view value) override {
    mOpen.back()->addAttribute(ns, name, String16(value.data(), value.size()));
  }
  void closeElement(int32_t line, const String16& comment) override {
    // A comment just before an end tag belongs to the element it closes.
    if (!comment.isEmpty()) mOpen.back()->appendComment(comment);
    close(line);
  }

  bool text(std::u16string_view text, int32_t line) override {
    sp<XMLNode> node = XMLNode::newCData(mFilename);
    node->setStartLineNumber(line);
    node->appendChars(String16(text.data(), text.size()));
    return mOpen.back()->addChild(node) == NO_ERROR;
  }

  // Makes `node` a child of the open node, or the root when none is open,
  // and the open node.
  bool open(const sp<XMLNode>& node) {
    if (mOpen.empty()) {
      mRoot = node;
    } else if (mOpen.back()->addChild(node) != NO_ERROR) {
      return false;
    }
    mOpen.push_back(node.get());
    return true;
  }
  void close(int32_t line) {
    mOpen.back()->setEndLineNumber(line);
    mOpen.pop_back();
  }

  const String8 mFilename;
  sp<XMLNode> mRoot;
  // The open nodes; the root holds them all.
  std::vector<XMLNode*> mOpen;
};

sp<XMLNode> XMLNode::parse(const sp<MivoFile>& file) {
  XMLNodeParser parser(file->getPrintableSource());
  XMLReader reader;
  if (!reader.read(file, &parser)) return nullptr;
  return parser.mRoot;
}
