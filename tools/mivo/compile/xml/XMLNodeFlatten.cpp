// Writing an XMLNode tree as a binary XML document: the document header, the
// string pool, the resource map of attribute names, then one chunk per node.
//
// The pool is filled in two passes over the tree. First the names of
// attributes that carry a resource identifier, one position per distinct
// (name, identifier) pair, so that the resource map (entry i is the
// identifier of string i) covers exactly them. Then every other string,
// merged, in document order. Index fields name a string's first position;
// the positions found while collecting are kept, in the order the nodes are
// written, so that writing needs no second lookup.
#include <cstdint>
#include <limits>
#include <vector>

#include "common/SourcePos.h"
#include "compile/xml/ChunkWriter.h"
#include "compile/xml/StringPool.h"
#include "compile/xml/XMLChunks.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"
#include "log/log.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

using xmlchunks::kNoString;

namespace {

// A slot whose text was not added while collecting: looked up when written.
constexpr uint32_t kLookUp = 0xFFFFFFFE;

}  // namespace

// Friend of XMLNode: reads and fills the tree's private fields.
class XMLFlattener {
 public:
  XMLFlattener(bool utf8, bool stripComments, bool stripRawValues)
      : mPool(utf8), mStripComments(stripComments), mStripRawValues(stripRawValues) {}

  status_t write(XMLNode* root, const sp<MivoFile>& dest);

 private:
  void collectResIdStrings(XMLNode* node);
  void collectStrings(XMLNode* node);
  // Adds `text` with merging, remembering the node it came from; its
  // position, or kLookUp when it could not be added.
  uint32_t addMerged(const String16& text, const XMLNode* node);
  // Adds an attribute name as a string of its own, remembering the node;
  // its position, or a negative status (also kept as the collect error).
  ssize_t addName(const String16& name, const XMLNode* node);
  void noteLine(size_t sizeBefore, const XMLNode* node);
  uint32_t indexOf(const String16& text) const;

  // Per node, in the order nodes are collected and written: the positions of
  // its prefix, namespace URI, name, comment and text, then of each
  // attribute's namespace and value (in document order).
  enum { kPrefixSlot, kUriSlot, kNameSlot, kCommentSlot, kCharsSlot, kNodeSlots };
  // The slots of the next node to be written.
  const uint32_t* nextNodeSlots(const XMLNode* node);
  uint32_t commentIndex(const XMLNode* node, const uint32_t* slots) const {
    if (mStripComments || node->mComment.isEmpty()) return kNoString;
    return resolve(slots[kCommentSlot], node->mComment);
  }
  uint32_t resolve(uint32_t slot, const String16& text) const {
    return slot != kLookUp ? slot : indexOf(text);
  }

  status_t writeNode(const XMLNode* node, ChunkWriter& out);
  status_t writeElement(const XMLNode* node, ChunkWriter& out);

  // Reports the string that did not fit the pool at the node it came from.
  void reportTooLong(const XMLNode* root) const;

  StringPool mPool;
  const bool mStripComments;
  const bool mStripRawValues;
  Vector<uint32_t> mResIds;
  // For messages: the node that first needed each pool position.
  std::vector<const XMLNode*> mPositionNodes;
  std::vector<uint32_t> mSlots;
  size_t mNextSlot = 0;
  // Positions of recently added strings by the address of their text.
  // Parsing shares one copy of each name and namespace URI across a file,
  // so most of them are found here without hashing their text; a slot
  // holds the text it was filled from, so a hit is always the same string.
  struct Recent {
    const char16_t* text = nullptr;
    uint32_t pos = 0;
  };
  Recent mRecent[256];
  status_t mCollectError = NO_ERROR;
};

void XMLFlattener::noteLine(size_t sizeBefore, const XMLNode* node) {
  if (mPool.size() > sizeBefore) mPositionNodes.resize(mPool.size(), node);
}

void XMLFlattener::collectResIdStrings(XMLNode* node) {
  for (XMLNode::attribute_entry& attr : node->mAttributes) {
    if (attr.nameResId == 0) continue;
    ssize_t pos = mPool.offsetForString(attr.name);
    while (pos >= 0 &&
           !(static_cast<size_t>(pos) < mResIds.size() && mResIds[pos] == attr.nameResId)) {
      pos = mPool.nextOffsetOf(static_cast<size_t>(pos));
    }
    if (pos < 0) {
      pos = addName(attr.name, node);
      if (pos < 0) return;
      if (mResIds.size() <= static_cast<size_t>(pos)) mResIds.resize(pos + 1);
      mResIds.editItemAt(pos) = attr.nameResId;
    }
    attr.namePoolIdx = static_cast<uint32_t>(pos);
  }
  for (const sp<XMLNode>& child : node->mChildren) collectResIdStrings(child.get());
}

ssize_t XMLFlattener::addName(const String16& name, const XMLNode* node) {
  const size_t before = mPool.size();
  const ssize_t pos = mPool.add(name);
  if (pos < 0) {
    mCollectError = static_cast<status_t>(pos);
    return pos;
  }
  noteLine(before, node);
  return pos;
}

uint32_t XMLFlattener::addMerged(const String16& text, const XMLNode* node) {
  Recent& recent = mRecent[(reinterpret_cast<uintptr_t>(text.string()) >> 4) % std::size(mRecent)];
  if (recent.text == text.string()) return recent.pos;
  const size_t before = mPool.size();
  const ssize_t pos = mPool.add(text, true);
  if (pos < 0) {
    mCollectError = static_cast<status_t>(pos);
    return kLookUp;
  }
  noteLine(before, node);
  recent.text = text.string();
  recent.pos = static_cast<uint32_t>(pos);
  return recent.pos;
}

void XMLFlattener::collectStrings(XMLNode* node) {
  // Names without identifier must not share a position that the resource
  // map gives an identifier.
  for (XMLNode::attribute_entry& attr : node->mAttributes) {
    if (attr.nameResId != 0) continue;
    ssize_t pos = mPool.offsetForString(attr.name);
    while (pos >= 0 && static_cast<size_t>(pos) < mResIds.size()) {
      pos = mPool.nextOffsetOf(static_cast<size_t>(pos));
    }
    if (pos < 0) {
      pos = addName(attr.name, node);
      if (pos < 0) return;
    }
    attr.namePoolIdx = static_cast<uint32_t>(pos);
  }

  const size_t base = mSlots.size();
  mSlots.resize(base + kNodeSlots + 2 * node->mAttributes.size(), kLookUp);
  if (!isToolsNamespace(node->mNamespaceUri)) {
    if (!node->mNamespacePrefix.isEmpty()) {
      mSlots[base + kPrefixSlot] = addMerged(node->mNamespacePrefix, node);
    }
    if (!node->mNamespaceUri.isEmpty()) {
      mSlots[base + kUriSlot] = addMerged(node->mNamespaceUri, node);
    }
  }
  if (!node->mElementName.isEmpty()) mSlots[base + kNameSlot] = addMerged(node->mElementName, node);
  if (!mStripComments && !node->mComment.isEmpty()) {
    mSlots[base + kCommentSlot] = addMerged(node->mComment, node);
  }
  size_t slot = base + kNodeSlots;
  for (const XMLNode::attribute_entry& attr : node->mAttributes) {
    if (!attr.ns.isEmpty()) mSlots[slot] = addMerged(attr.ns, node);
    if (!mStripRawValues || attr.needStringValue()) mSlots[slot + 1] = addMerged(attr.string, node);
    slot += 2;
  }
  if (node->getType() != XMLNode::TYPE_ELEMENT) {
    mSlots[base + kCharsSlot] = addMerged(node->mChars, node);
  }
  for (const sp<XMLNode>& child : node->mChildren) collectStrings(child.get());
}

uint32_t XMLFlattener::indexOf(const String16& text) const {
  const ssize_t pos = mPool.offsetForString(text);
  return pos < 0 ? kNoString : static_cast<uint32_t>(pos);
}

const uint32_t* XMLFlattener::nextNodeSlots(const XMLNode* node) {
  const uint32_t* slots = mSlots.data() + mNextSlot;
  mNextSlot += kNodeSlots + 2 * node->mAttributes.size();
  return slots;
}

status_t XMLFlattener::writeElement(const XMLNode* node, ChunkWriter& out) {
  const size_t count = node->mAttributes.size();
  LOG_ALWAYS_FATAL_IF(count != node->mAttributeOrder.size(), "Attributes messed up!");
  if (count > xmlchunks::kMaxAttributes) {
    SourcePos(node->mFilename, node->mStartLineNumber)
        .error("Element <%s> has %zu attributes, more than the %zu a compiled element can hold",
               String8(node->mElementName).string(), count, xmlchunks::kMaxAttributes);
    return UNKNOWN_ERROR;
  }
  const uint32_t* slots = nextNodeSlots(node);
  const uint32_t ns =
      node->mNamespaceUri.isEmpty() ? kNoString : resolve(slots[kUriSlot], node->mNamespaceUri);
  const uint32_t name = resolve(slots[kNameSlot], node->mElementName);

  xmlchunks::SpecialAttributes special;
  for (size_t i = 0; i < count; ++i) {
    const XMLNode::attribute_entry& attr = node->mAttributes[node->mAttributeOrder.valueAt(i)];
    if (!attr.ns.isEmpty()) continue;
    const uint16_t position = static_cast<uint16_t>(i + 1);
    if (attr.name == u"id") special.id = position;
    if (attr.name == u"class") special.klass = position;
    if (attr.name == u"style") special.style = position;
  }

  ChunkWriter::Record r = xmlchunks::startElement(
      out, node->mStartLineNumber, commentIndex(node, slots), ns, name, count, special);
  if (!r) return out.status();
  for (size_t i = 0; i < count; ++i) {
    const size_t index = node->mAttributeOrder.valueAt(i);
    const XMLNode::attribute_entry& attr = node->mAttributes[index];
    const uint32_t* attrSlots = slots + kNodeSlots + 2 * index;
    const bool keepRaw = !mStripRawValues || attr.needStringValue();
    const uint32_t raw = keepRaw ? resolve(attrSlots[1], attr.string) : kNoString;
    const uint32_t attrNs = attr.ns.isEmpty() ? kNoString : resolve(attrSlots[0], attr.ns);
    if (attr.value.dataType == Res_value::TYPE_NULL ||
        attr.value.dataType == Res_value::TYPE_STRING) {
      xmlchunks::attribute(r, attrNs, attr.namePoolIdx, raw, Res_value::TYPE_STRING,
                           resolve(attrSlots[1], attr.string));
    } else {
      xmlchunks::attribute(r, attrNs, attr.namePoolIdx, raw, attr.value.dataType, attr.value.data);
    }
  }

  for (const sp<XMLNode>& child : node->mChildren) {
    const status_t err = writeNode(child.get(), out);
    if (err != NO_ERROR) return err;
  }

  xmlchunks::endElement(out, node->mEndLineNumber, ns, name);
  return out.status();
}

status_t XMLFlattener::writeNode(const XMLNode* node, ChunkWriter& out) {
  const uint32_t* slots = nullptr;
  switch (node->getType()) {
    case XMLNode::TYPE_ELEMENT:
      return writeElement(node, out);
    case XMLNode::TYPE_CDATA:
      LOG_ALWAYS_FATAL_IF(!node->mAttributes.isEmpty(), "CDATA nodes can't have attributes!");
      slots = nextNodeSlots(node);
      xmlchunks::cdata(out, node->mStartLineNumber, commentIndex(node, slots),
                       resolve(slots[kCharsSlot], node->mChars), node->mCharsValue.dataType,
                       node->mCharsValue.data);
      return out.status();
    case XMLNode::TYPE_NAMESPACE:
      break;
  }
  LOG_ALWAYS_FATAL_IF(!node->mAttributes.isEmpty(), "Namespace nodes can't have attributes!");
  slots = nextNodeSlots(node);
  // Build-time hints have no place in the output; what they enclose does.
  const bool written = !isToolsNamespace(node->mNamespaceUri);
  uint32_t prefix = kNoString;
  uint32_t uri = kNoString;
  if (written) {
    if (!node->mNamespacePrefix.isEmpty()) {
      prefix = resolve(slots[kPrefixSlot], node->mNamespacePrefix);
    }
    uri = resolve(slots[kUriSlot], node->mNamespaceUri);
    xmlchunks::namespaceNode(out, RES_XML_START_NAMESPACE_TYPE, node->mStartLineNumber,
                             commentIndex(node, slots), prefix, uri);
  }
  for (const sp<XMLNode>& child : node->mChildren) {
    const status_t err = writeNode(child.get(), out);
    if (err != NO_ERROR) return err;
  }
  if (written) {
    xmlchunks::namespaceNode(out, RES_XML_END_NAMESPACE_TYPE, node->mEndLineNumber, kNoString,
                             prefix, uri);
  }
  return out.status();
}

void XMLFlattener::reportTooLong(const XMLNode* root) const {
  const ssize_t pos = mPool.tooLongPosition();
  const XMLNode* node =
      pos >= 0 && static_cast<size_t>(pos) < mPositionNodes.size() ? mPositionNodes[pos] : root;
  SourcePos(node->mFilename, node->mStartLineNumber).error("%s", mPool.tooLongMessage().string());
}

// What flattening a tree needs at most: pool strings (a few per node, some
// per attribute) and bytes of node chunks (a start and an end chunk each).
struct FlatSize {
  size_t strings = 0;
  size_t nodeBytes = 0;
};

void measure(const XMLNode* node, FlatSize* size) {
  const size_t attrs = node->getAttributes().size();
  size->strings += 5 + 3 * attrs;
  size->nodeBytes += 36 + 20 * attrs + 24;
  for (const sp<XMLNode>& child : node->getChildren()) measure(child.get(), size);
}

status_t XMLFlattener::write(XMLNode* root, const sp<MivoFile>& dest) {
  FlatSize bound;
  measure(root, &bound);
  mPool.reserve(bound.strings);
  mSlots.reserve(bound.strings);
  mPositionNodes.reserve(bound.strings);
  collectResIdStrings(root);
  if (mCollectError == NO_ERROR) collectStrings(root);
  if (mCollectError != NO_ERROR) return mCollectError;

  const size_t start = dest->getSize();
  ChunkWriter out(dest.get());
  out.chunkHeader(RES_XML_TYPE, 8, 0);
  if (out.status() != NO_ERROR) return out.status();

  const status_t poolErr = mPool.writeStringBlock(dest);
  if (poolErr == BAD_VALUE && mPool.tooLongPosition() >= 0) {
    reportTooLong(root);
    return UNKNOWN_ERROR;
  }
  if (poolErr != NO_ERROR) return poolErr;
  // Room for the rest at once (the buffer keeps its size when cut back).
  const size_t written = dest->getSize();
  if (dest->editDataInRange(written, 8 + 4 * mResIds.size() + bound.nodeBytes) == nullptr) {
    return NO_MEMORY;
  }
  dest->editData(written);

  if (!mResIds.isEmpty()) {
    const size_t size = 8 + 4 * mResIds.size();
    if (ChunkWriter::Record r = out.record(size)) {
      r.chunkHeader(RES_XML_RESOURCE_MAP_TYPE, 8, static_cast<uint32_t>(size));
      for (uint32_t id : mResIds) r.u32(id);
    }
  }

  const status_t err = writeNode(root, out);
  if (err != NO_ERROR) return err;
  const size_t size = out.offset() - start;
  if (size > std::numeric_limits<uint32_t>::max()) {
    SourcePos(root->mFilename, -1).error("Compiled document of %zu bytes is too large", size);
    return UNKNOWN_ERROR;
  }
  out.patchU32(start + 4, static_cast<uint32_t>(size));
  return out.status();
}

status_t XMLNode::flatten(const sp<MivoFile>& dest, bool stripComments, bool stripRawValues) {
  XMLFlattener flattener(mUTF8, stripComments, stripRawValues);
  const size_t start = dest->getSize();
  const status_t err = flattener.write(this, dest);
  // A failed document leaves nothing half-written behind.
  if (err != NO_ERROR && dest->getSize() > start) dest->editData(start);
  // Room was made for the largest document the tree could give.
  if (err == NO_ERROR) dest->releaseUnusedData();
  return err;
}
