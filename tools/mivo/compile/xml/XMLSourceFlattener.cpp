// The file's content is kept as nodes in document order (the order the tree
// would be walked in) and a list of open and close events; strings are views
// of the reader's shared names or of copies kept here. Writing then follows
// XMLNode::flatten: the pool holds every string once, in the order that
// walk first meets it, and the node chunks follow the events.
#include "compile/xml/XMLSourceFlattener.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/SourcePos.h"
#include "compile/xml/ChunkWriter.h"
#include "compile/xml/StringPool.h"
#include "compile/xml/XMLChunks.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "compile/xml/XMLReader.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;
using xmlchunks::kNoString;

namespace {

// A slot whose text was not added while collecting: looked up when written.
constexpr uint32_t kLookUp = 0xFFFFFFFE;
constexpr uint32_t kCloseEvent = 0x80000000;

std::u16string_view view(const String16& s) { return {s.string(), s.size()}; }

// Copies of texts that must outlive the reader's buffers, in blocks that
// never move.
class TextArena {
 public:
  std::u16string_view copy(std::u16string_view text) { return join(text, {}, {}); }

  // The concatenation of three texts.
  std::u16string_view join(std::u16string_view a, std::u16string_view b, std::u16string_view c) {
    const size_t len = a.size() + b.size() + c.size();
    if (len == 0) return {};
    if (mFree < len) {
      const size_t size = len > kBlockUnits ? len : kBlockUnits;
      mBlocks.push_back(std::make_unique<char16_t[]>(size));
      mNext = mBlocks.back().get();
      mFree = size;
    }
    char16_t* at = mNext;
    a.copy(at, a.size());
    b.copy(at + a.size(), b.size());
    c.copy(at + a.size() + b.size(), c.size());
    mNext += len;
    mFree -= len;
    return {at, len};
  }

 private:
  static constexpr size_t kBlockUnits = 16384;
  std::vector<std::unique_ptr<char16_t[]>> mBlocks;
  char16_t* mNext = nullptr;
  size_t mFree = 0;
};

// A string of the document and its pool position once collected.
struct Slot {
  std::u16string_view text;
  uint32_t pos = kLookUp;
};

struct Node {
  enum Kind : uint8_t { kNamespace, kElement, kText };
  Kind kind = kText;
  // In the tools namespace (its URI, or an element's namespace).
  bool inToolsNamespace = false;
  int32_t startLine = 0;
  int32_t endLine = 0;
  Slot prefix;  // namespace nodes
  Slot uri;     // the URI of a namespace node, the namespace of an element
  Slot name;    // elements
  Slot chars;   // text nodes
  Slot comment;
  uint32_t firstAttribute = 0;
  uint32_t attributeCount = 0;
};

struct Attribute {
  Slot ns;
  Slot name;
  Slot value;
};

// The distinct strings of the document in order of first use: a string pool
// in which every string is added merged.
class PoolCollector {
 public:
  // The position of `text`, added when new; `node` is remembered as the
  // first user of a new string.
  uint32_t add(std::u16string_view text, uint32_t node) {
    // Names and namespace URIs are shared by the reader: most are found
    // here by their address.
    Recent& recent = mRecent[(reinterpret_cast<uintptr_t>(text.data()) >> 4) % std::size(mRecent)];
    if (recent.data == text.data() && recent.size == text.size() && recent.data != nullptr) {
      return recent.pos;
    }
    const auto [it, added] = mIndex.try_emplace(text, static_cast<uint32_t>(mStrings.size()));
    if (added) {
      mStrings.push_back(text);
      mFirstNode.push_back(node);
    }
    recent = Recent{text.data(), text.size(), it->second};
    return it->second;
  }

  // The position of `text`, or kNoString.
  uint32_t find(std::u16string_view text) const {
    const auto found = mIndex.find(text);
    return found != mIndex.end() ? found->second : kNoString;
  }

  const std::vector<std::u16string_view>& strings() const { return mStrings; }
  uint32_t firstNode(size_t pos) const { return mFirstNode[pos]; }

 private:
  struct Recent {
    const char16_t* data = nullptr;
    size_t size = 0;
    uint32_t pos = 0;
  };
  std::unordered_map<std::u16string_view, uint32_t> mIndex;
  std::vector<std::u16string_view> mStrings;
  std::vector<uint32_t> mFirstNode;
  Recent mRecent[256];
};

class SourceFlattener : public XMLReader::Sink {
 public:
  SourceFlattener(const String8& filename, bool stripAll, bool stripComments)
      : mFilename(filename), mStripAll(stripAll), mStripComments(stripComments) {}

  bool openNamespace(const String16& prefix, const String16& uri, int32_t line) override {
    return guarded([&] {
      Node& node = open(Node::kNamespace, line);
      node.prefix.text = view(prefix);
      node.uri.text = view(uri);
      node.inToolsNamespace = isToolsNamespace(uri);
    });
  }
  void closeNamespace(int32_t line) override { close(line); }

  bool openElement(const String16& ns, const String16& name, int32_t line, const String16& comment,
                   size_t attributeCount) override {
    return guarded([&] {
      Node& node = open(Node::kElement, line);
      node.uri.text = view(ns);
      node.inToolsNamespace = isToolsNamespace(ns);
      node.name.text = view(name);
      node.comment.text = mArena.copy(view(comment));
      node.firstAttribute = static_cast<uint32_t>(mAttributes.size());
    });
  }
  void attribute(const String16& ns, const String16& name, std::u16string_view value) override {
    // Build-time hints are dropped, as XMLNode::addAttribute drops them.
    if (isToolsNamespace(ns)) return;
    guarded([&] {
      mAttributes.push_back(Attribute{{view(ns)}, {view(name)}, {mArena.copy(value)}});
      mNodes[mOpen.back()].attributeCount++;
    });
  }
  void closeElement(int32_t line, const String16& comment) override {
    if (!comment.isEmpty()) {
      guarded([&] {
        // Joined as XMLNode::appendComment joins them.
        Node& node = mNodes[mOpen.back()];
        node.comment.text = node.comment.text.empty()
                                ? mArena.copy(view(comment))
                                : mArena.join(node.comment.text, u"\n", view(comment));
      });
    }
    close(line);
  }

  bool text(std::u16string_view text, int32_t line) override {
    std::u16string_view kept;
    if (!compactWhitespace(text, mStripAll, &kept)) return true;
    return guarded([&] {
      Node& node = open(Node::kText, line);
      node.chars.text = mArena.copy(kept);
      mOpen.pop_back();  // a text node holds nothing
    });
  }

  status_t write(const sp<MivoFile>& dest);

 private:
  // Runs `step`; false (and the document failed) when memory ran out.
  template <typename Step>
  bool guarded(Step step) {
    try {
      step();
      return true;
    } catch (const std::bad_alloc&) {
      mOutOfMemory = true;
      return false;
    }
  }

  Node& open(Node::Kind kind, int32_t line) {
    const uint32_t index = static_cast<uint32_t>(mNodes.size());
    mNodes.emplace_back();
    mEvents.push_back(index);
    mOpen.push_back(index);
    Node& node = mNodes.back();
    node.kind = kind;
    node.startLine = line;
    return node;
  }

  void close(int32_t line) {
    const uint32_t index = mOpen.back();
    mOpen.pop_back();
    mNodes[index].endLine = line;
    guarded([&] { mEvents.push_back(index | kCloseEvent); });
  }

  void collect();
  void collectNode(uint32_t index);
  uint32_t resolve(const Slot& slot) const {
    return slot.pos != kLookUp ? slot.pos : mCollector.find(slot.text);
  }
  uint32_t commentIndex(const Node& node) const {
    if (mStripComments || node.comment.text.empty()) return kNoString;
    return resolve(node.comment);
  }
  status_t writeEvent(uint32_t event, ChunkWriter& out);
  status_t writeStartElement(const Node& node, ChunkWriter& out);
  void reportTooLong(const StringPool& pool) const;

  const String8 mFilename;
  const bool mStripAll;
  const bool mStripComments;
  bool mOutOfMemory = false;
  TextArena mArena;
  std::vector<Node> mNodes;
  std::vector<Attribute> mAttributes;
  // Node indices in document order, with kCloseEvent on the end of a
  // namespace or an element.
  std::vector<uint32_t> mEvents;
  std::vector<uint32_t> mOpen;
  PoolCollector mCollector;
};

// The strings of one node, in the order XMLFlattener::collectStrings adds
// them: attribute names, prefix and URI (unless in the tools namespace), the
// element name, the comment, each attribute's namespace and value, and the
// text of any node that is not an element (the empty text of a namespace
// node too).
void SourceFlattener::collectNode(uint32_t index) {
  Node& node = mNodes[index];
  Attribute* attrs = mAttributes.data() + node.firstAttribute;
  for (uint32_t i = 0; i < node.attributeCount; ++i) {
    attrs[i].name.pos = mCollector.add(attrs[i].name.text, index);
  }
  if (!node.inToolsNamespace) {
    if (!node.prefix.text.empty()) node.prefix.pos = mCollector.add(node.prefix.text, index);
    if (!node.uri.text.empty()) node.uri.pos = mCollector.add(node.uri.text, index);
  }
  if (!node.name.text.empty()) node.name.pos = mCollector.add(node.name.text, index);
  if (!mStripComments && !node.comment.text.empty()) {
    node.comment.pos = mCollector.add(node.comment.text, index);
  }
  for (uint32_t i = 0; i < node.attributeCount; ++i) {
    if (!attrs[i].ns.text.empty()) attrs[i].ns.pos = mCollector.add(attrs[i].ns.text, index);
    attrs[i].value.pos = mCollector.add(attrs[i].value.text, index);
  }
  if (node.kind != Node::kElement) node.chars.pos = mCollector.add(node.chars.text, index);
}

void SourceFlattener::collect() {
  for (uint32_t i = 0; i < mNodes.size(); ++i) collectNode(i);
}

status_t SourceFlattener::writeStartElement(const Node& node, ChunkWriter& out) {
  const size_t count = node.attributeCount;
  if (count > xmlchunks::kMaxAttributes) {
    SourcePos(mFilename, node.startLine)
        .error("Element <%s> has %zu attributes, more than the %zu a compiled element can hold",
               String8(node.name.text.data(), node.name.text.size()).string(), count,
               xmlchunks::kMaxAttributes);
    return UNKNOWN_ERROR;
  }
  const Attribute* attrs = mAttributes.data() + node.firstAttribute;
  xmlchunks::SpecialAttributes special;
  for (size_t i = 0; i < count; ++i) {
    if (!attrs[i].ns.text.empty()) continue;
    const uint16_t position = static_cast<uint16_t>(i + 1);
    if (attrs[i].name.text == u"id") special.id = position;
    if (attrs[i].name.text == u"class") special.klass = position;
    if (attrs[i].name.text == u"style") special.style = position;
  }
  const uint32_t ns = node.uri.text.empty() ? kNoString : resolve(node.uri);
  ChunkWriter::Record r = xmlchunks::startElement(out, node.startLine, commentIndex(node), ns,
                                                  resolve(node.name), count, special);
  if (!r) return out.status();
  for (size_t i = 0; i < count; ++i) {
    const Attribute& attr = attrs[i];
    const uint32_t value = resolve(attr.value);
    xmlchunks::attribute(r, attr.ns.text.empty() ? kNoString : resolve(attr.ns), attr.name.pos,
                         value, Res_value::TYPE_STRING, value);
  }
  return NO_ERROR;
}

status_t SourceFlattener::writeEvent(uint32_t event, ChunkWriter& out) {
  const bool isClose = (event & kCloseEvent) != 0;
  const Node& node = mNodes[event & ~kCloseEvent];
  switch (node.kind) {
    case Node::kElement:
      if (!isClose) return writeStartElement(node, out);
      xmlchunks::endElement(out, node.endLine,
                            node.uri.text.empty() ? kNoString : resolve(node.uri),
                            resolve(node.name));
      return NO_ERROR;
    case Node::kText:
      xmlchunks::cdata(out, node.startLine, kNoString, resolve(node.chars), 0, 0);
      return NO_ERROR;
    case Node::kNamespace:
      break;
  }
  // Build-time hints have no place in the output; what they enclose does.
  if (node.inToolsNamespace) return NO_ERROR;
  const uint32_t prefix = node.prefix.text.empty() ? kNoString : resolve(node.prefix);
  if (isClose) {
    xmlchunks::namespaceNode(out, RES_XML_END_NAMESPACE_TYPE, node.endLine, kNoString, prefix,
                             resolve(node.uri));
  } else {
    xmlchunks::namespaceNode(out, RES_XML_START_NAMESPACE_TYPE, node.startLine, kNoString, prefix,
                             resolve(node.uri));
  }
  return NO_ERROR;
}

void SourceFlattener::reportTooLong(const StringPool& pool) const {
  const ssize_t pos = pool.tooLongPosition();
  const Node& node = pos >= 0 && static_cast<size_t>(pos) < mCollector.strings().size()
                         ? mNodes[mCollector.firstNode(static_cast<size_t>(pos))]
                         : mNodes.front();
  SourcePos(mFilename, node.startLine).error("%s", pool.tooLongMessage().string());
}

status_t SourceFlattener::write(const sp<MivoFile>& dest) {
  if (mOutOfMemory) return NO_MEMORY;
  StringPool pool(false);
  try {
    collect();
    pool.reserve(mCollector.strings().size());
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  }
  for (std::u16string_view text : mCollector.strings()) {
    const ssize_t pos = pool.add(String16(text.data(), text.size()), true);
    if (pos < 0) return static_cast<status_t>(pos);
  }

  const size_t start = dest->getSize();
  ChunkWriter out(dest.get());
  out.chunkHeader(RES_XML_TYPE, 8, 0);
  if (out.status() != NO_ERROR) return out.status();
  const status_t poolErr = pool.writeStringBlock(dest);
  if (poolErr == BAD_VALUE && pool.tooLongPosition() >= 0) {
    reportTooLong(pool);
    return UNKNOWN_ERROR;
  }
  if (poolErr != NO_ERROR) return poolErr;
  // Room for the node chunks at once (the buffer keeps its size when cut back).
  const size_t written = dest->getSize();
  const size_t nodeBytes =
      mEvents.size() * 24 + mNodes.size() * 12 + mAttributes.size() * xmlchunks::kAttributeSize;
  if (dest->editDataInRange(written, nodeBytes) == nullptr) return NO_MEMORY;
  dest->editData(written);

  for (uint32_t event : mEvents) {
    const status_t err = writeEvent(event, out);
    if (err != NO_ERROR) return err;
  }
  if (out.status() != NO_ERROR) return out.status();
  const size_t size = out.offset() - start;
  if (size > std::numeric_limits<uint32_t>::max()) {
    SourcePos(mFilename, -1).error("Compiled document of %zu bytes is too large", size);
    return UNKNOWN_ERROR;
  }
  out.patchU32(start + 4, static_cast<uint32_t>(size));
  return out.status();
}

}  // namespace

status_t flattenXMLSource(const sp<MivoFile>& file, const sp<MivoFile>& dest, bool stripAll,
                          bool stripComments) {
  SourceFlattener flattener(file->getPrintableSource(), stripAll, stripComments);
  // The reader keeps the names the nodes refer to until the document is written.
  XMLReader reader;
  if (!reader.read(file, &flattener)) return UNKNOWN_ERROR;
  const size_t start = dest->getSize();
  const status_t err = flattener.write(dest);
  // A failed document leaves nothing half-written behind.
  if (err != NO_ERROR && dest->getSize() > start) dest->editData(start);
  return err;
}
