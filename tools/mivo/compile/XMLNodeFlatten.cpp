// Writing an XMLNode tree as a binary XML document: the document header, the
// string pool, the resource map of attribute names, then one chunk per node.
//
// The pool is filled in two passes over the tree. First the names of
// attributes that carry a resource identifier, one position per distinct
// (name, identifier) pair, so that the resource map (entry i is the
// identifier of string i) covers exactly them. Then every other string,
// merged, in document order. Index fields name a string's first position.
#include <cstdint>
#include <limits>
#include <vector>

#include "common/SourcePos.h"
#include "compile/ChunkWriter.h"
#include "compile/StringPool.h"
#include "compile/XMLNamespaces.h"
#include "compile/XMLNode.h"
#include "input/MivoFile.h"
#include "log/log.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// Written where an index field has no string; indexOf also returns it for text the pool lacks.
constexpr uint32_t kNoString = 0xFFFFFFFF;
// Eight bytes of chunk header, then the line and the comment index at four bytes each.
constexpr uint16_t kNodeHeaderSize = 16;
// Namespace, name and raw string indices at four bytes each, plus the eight bytes of the typed
// value.
constexpr uint16_t kAttributeSize = 20;
constexpr size_t kMaxAttributes = std::numeric_limits<uint16_t>::max();

const String16& toolsNamespace() {
  static const String16 tools(RESOURCES_TOOLS_NAMESPACE);
  return tools;
}

}  // namespace

// Friend of XMLNode: reads and fills the tree's private fields.
class XMLFlattener {
 public:
  XMLFlattener(bool utf8, bool stripComments, bool stripRawValues)
      : mPool(utf8), mStripComments(stripComments), mStripRawValues(stripRawValues) {}

  // Runs both collecting passes, then writes the header, the pool, the resource map and the nodes.
  // It is meant for one call per object: the pool, the identifiers and the error are never reset.
  status_t write(XMLNode* root, const sp<MivoFile>& dest);

 private:
  void collectResIdStrings(XMLNode* node);
  void collectStrings(XMLNode* node);
  // Adds `text` with merging, remembering the line of the node it came from.
  void addMerged(const String16& text, const XMLNode* node);
  void noteLine(size_t sizeBefore, const XMLNode* node);
  uint32_t indexOf(const String16& text) const;
  uint32_t commentIndex(const XMLNode* node) const;

  status_t writeNode(const XMLNode* node, ChunkWriter& out);
  status_t writeElement(const XMLNode* node, ChunkWriter& out);
  void writeNodeHeader(ChunkWriter& out, uint16_t type, uint32_t size, int32_t line,
                       uint32_t comment);

  // Reports the string that did not fit the pool at the node it came from.
  void reportTooLong(const XMLNode* root) const;

  StringPool mPool;
  const bool mStripComments;
  const bool mStripRawValues;
  // Entry i belongs to pool position i, so the size is a boundary: positions below it carry an
  // identifier, those from it on do not. This holds because only the first pass adds entries.
  Vector<uint32_t> mResIds;
  // For messages: the node that first needed each pool position.
  std::vector<const XMLNode*> mPositionNodes;
  // The collecting passes return nothing, so a failure is left here and write() must look after
  // each pass. The walk may go on after a failure, and a later one overwrites it.
  status_t mCollectError = NO_ERROR;
};

void XMLFlattener::noteLine(size_t sizeBefore, const XMLNode* node) {
  // If the text was merged into an existing position, the pool has not grown and the earlier node
  // stays on record.
  if (mPool.size() > sizeBefore) mPositionNodes.resize(mPool.size(), node);
}

// Must run while the pool is still empty, so that the positions it adds start at 0 and fill
// mResIds without gaps.
void XMLFlattener::collectResIdStrings(XMLNode* node) {
  for (XMLNode::attribute_entry& attr : node->mAttributes) {
    if (attr.nameResId == 0) continue;
    ssize_t pos = -1;
    // With "id" at 0 for one identifier, the same pair reuses 0, while "id" with a second
    // identifier gets a position of its own.
    if (const Vector<size_t>* positions = mPool.offsetsForString(attr.name)) {
      for (size_t p : *positions) {
        if (p < mResIds.size() && mResIds[p] == attr.nameResId) {
          pos = static_cast<ssize_t>(p);
          break;
        }
      }
    }
    if (pos < 0) {
      const size_t before = mPool.size();
      pos = mPool.add(attr.name);
      if (pos < 0) {
        mCollectError = static_cast<status_t>(pos);
        return;
      }
      noteLine(before, node);
      if (mResIds.size() <= static_cast<size_t>(pos)) mResIds.resize(pos + 1);
      mResIds.editItemAt(pos) = attr.nameResId;
    }
    // writeElement uses this stored index, because a lookup by text gives only the first of
    // several positions of a name.
    attr.namePoolIdx = static_cast<uint32_t>(pos);
  }
  for (const sp<XMLNode>& child : node->mChildren) collectResIdStrings(child.get());
}

void XMLFlattener::addMerged(const String16& text, const XMLNode* node) {
  const size_t before = mPool.size();
  const ssize_t pos = mPool.add(text, true);
  if (pos < 0) {
    mCollectError = static_cast<status_t>(pos);
    return;
  }
  noteLine(before, node);
}

void XMLFlattener::collectStrings(XMLNode* node) {
  // Names without identifier must not share a position that the resource
  // map gives an identifier.
  for (XMLNode::attribute_entry& attr : node->mAttributes) {
    if (attr.nameResId != 0) continue;
    ssize_t pos = -1;
    if (const Vector<size_t>* positions = mPool.offsetsForString(attr.name)) {
      for (size_t p : *positions) {
        // If "id" is at 0 with an identifier and mResIds has one entry, a plain "id" passes over 0
        // and gets a new position, which the next plain "id" then finds and shares.
        if (p >= mResIds.size()) {
          pos = static_cast<ssize_t>(p);
          break;
        }
      }
    }
    if (pos < 0) {
      const size_t before = mPool.size();
      pos = mPool.add(attr.name);
      if (pos < 0) {
        mCollectError = static_cast<status_t>(pos);
        return;
      }
      noteLine(before, node);
    }
    attr.namePoolIdx = static_cast<uint32_t>(pos);
  }

  // writeNode leaves out the declaration of the tools namespace, so its prefix and URI are not
  // pooled here.
  if (node->mNamespaceUri != toolsNamespace()) {
    if (!node->mNamespacePrefix.isEmpty()) addMerged(node->mNamespacePrefix, node);
    if (!node->mNamespaceUri.isEmpty()) addMerged(node->mNamespaceUri, node);
  }
  if (!node->mElementName.isEmpty()) addMerged(node->mElementName, node);
  if (!mStripComments && !node->mComment.isEmpty()) addMerged(node->mComment, node);
  for (const XMLNode::attribute_entry& attr : node->mAttributes) {
    if (!attr.ns.isEmpty()) addMerged(attr.ns, node);
    // This test must stay the same as keepRaw in writeElement; otherwise indexOf may not find the
    // text and kNoString is written in place of the raw string.
    if (!mStripRawValues || attr.needStringValue()) addMerged(attr.string, node);
  }
  if (node->getType() != XMLNode::TYPE_ELEMENT) addMerged(node->mChars, node);
  for (const sp<XMLNode>& child : node->mChildren) collectStrings(child.get());
}

uint32_t XMLFlattener::indexOf(const String16& text) const {
  // A missing text gives kNoString without any error, so whatever the writing step looks up must
  // have been added by the collecting passes.
  const ssize_t pos = mPool.offsetForString(text);
  return pos < 0 ? kNoString : static_cast<uint32_t>(pos);
}

uint32_t XMLFlattener::commentIndex(const XMLNode* node) const {
  if (mStripComments || node->mComment.isEmpty()) return kNoString;
  return indexOf(node->mComment);
}

void XMLFlattener::writeNodeHeader(ChunkWriter& out, uint16_t type, uint32_t size, int32_t line,
                                   uint32_t comment) {
  out.chunkHeader(type, kNodeHeaderSize, size);
  out.u32(static_cast<uint32_t>(line));
  out.u32(comment);
}

status_t XMLFlattener::writeElement(const XMLNode* node, ChunkWriter& out) {
  const size_t count = node->mAttributes.size();
  // The loops below go through mAttributeOrder, while the count written comes from mAttributes, so
  // both must have one entry per attribute.
  LOG_ALWAYS_FATAL_IF(count != node->mAttributeOrder.size(), "Attributes messed up!");
  // Checked before anything of the element is written, as the casts to 16 bits below would wrap:
  // 65536 attributes would be stored as 0.
  if (count > kMaxAttributes) {
    SourcePos(node->mFilename, node->mStartLineNumber)
        .error("Element <%s> has %zu attributes, more than the %zu a compiled element can hold",
               String8(node->mElementName).string(), count, kMaxAttributes);
    return UNKNOWN_ERROR;
  }
  const uint32_t ns = node->mNamespaceUri.isEmpty() ? kNoString : indexOf(node->mNamespaceUri);
  const uint32_t name = indexOf(node->mElementName);

  // 1-based output positions of the plain "id", "class" and "style".
  uint16_t idIndex = 0;
  uint16_t classIndex = 0;
  uint16_t styleIndex = 0;
  for (size_t i = 0; i < count; ++i) {
    // mAttributeOrder gives the output order as indices into mAttributes. The writing loop below
    // uses it too, so a position found here matches the attribute's place in the output; 0 means
    // there is none.
    const XMLNode::attribute_entry& attr = node->mAttributes[node->mAttributeOrder.valueAt(i)];
    if (!attr.ns.isEmpty()) continue;
    const uint16_t position = static_cast<uint16_t>(i + 1);
    if (attr.name == u"id") idIndex = position;
    if (attr.name == u"class") classIndex = position;
    if (attr.name == u"style") styleIndex = position;
  }

  // The size covers the node header, the 20 bytes from ns to styleIndex and the attributes: 16 +
  // 20 + 2 * 20 = 76 for two attributes. Children follow as chunks of their own and are not
  // counted.
  writeNodeHeader(out, RES_XML_START_ELEMENT_TYPE,
                  static_cast<uint32_t>(kNodeHeaderSize + 20 + kAttributeSize * count),
                  node->mStartLineNumber, commentIndex(node));
  out.u32(ns);
  out.u32(name);
  out.u16(20);  // attributeStart
  out.u16(kAttributeSize);
  out.u16(static_cast<uint16_t>(count));
  out.u16(idIndex);
  out.u16(classIndex);
  out.u16(styleIndex);
  for (size_t i = 0; i < count; ++i) {
    const XMLNode::attribute_entry& attr = node->mAttributes[node->mAttributeOrder.valueAt(i)];
    const bool keepRaw = !mStripRawValues || attr.needStringValue();
    const uint32_t raw = keepRaw ? indexOf(attr.string) : kNoString;
    out.u32(attr.ns.isEmpty() ? kNoString : indexOf(attr.ns));
    out.u32(attr.namePoolIdx);
    out.u32(raw);
    // Without a typed value the attribute is written as a string, its data being the pool index of
    // the text.
    if (attr.value.dataType == Res_value::TYPE_NULL ||
        attr.value.dataType == Res_value::TYPE_STRING) {
      out.value(Res_value::TYPE_STRING, indexOf(attr.string));
    } else {
      out.value(attr.value.dataType, attr.value.data);
    }
  }

  for (const sp<XMLNode>& child : node->mChildren) {
    const status_t err = writeNode(child.get(), out);
    if (err != NO_ERROR) return err;
  }

  writeNodeHeader(out, RES_XML_END_ELEMENT_TYPE, kNodeHeaderSize + 8, node->mEndLineNumber,
                  kNoString);
  out.u32(ns);
  out.u32(name);
  return out.status();
}

status_t XMLFlattener::writeNode(const XMLNode* node, ChunkWriter& out) {
  switch (node->getType()) {
    case XMLNode::TYPE_ELEMENT:
      return writeElement(node, out);
    case XMLNode::TYPE_CDATA:
      LOG_ALWAYS_FATAL_IF(!node->mAttributes.isEmpty(), "CDATA nodes can't have attributes!");
      writeNodeHeader(out, RES_XML_CDATA_TYPE, kNodeHeaderSize + 12, node->mStartLineNumber,
                      commentIndex(node));
      out.u32(indexOf(node->mChars));
      out.value(node->mCharsValue.dataType, node->mCharsValue.data);
      return out.status();
    case XMLNode::TYPE_NAMESPACE:
      break;
  }
  LOG_ALWAYS_FATAL_IF(!node->mAttributes.isEmpty(), "Namespace nodes can't have attributes!");
  // Build-time hints have no place in the output; what they enclose does.
  const bool written = node->mNamespaceUri != toolsNamespace();
  const uint32_t prefix =
      node->mNamespacePrefix.isEmpty() ? kNoString : indexOf(node->mNamespacePrefix);
  const uint32_t uri = indexOf(node->mNamespaceUri);
  if (written) {
    writeNodeHeader(out, RES_XML_START_NAMESPACE_TYPE, kNodeHeaderSize + 8, node->mStartLineNumber,
                    commentIndex(node));
    out.u32(prefix);
    out.u32(uri);
  }
  for (const sp<XMLNode>& child : node->mChildren) {
    const status_t err = writeNode(child.get(), out);
    if (err != NO_ERROR) return err;
  }
  if (written) {
    writeNodeHeader(out, RES_XML_END_NAMESPACE_TYPE, kNodeHeaderSize + 8, node->mEndLineNumber,
                    kNoString);
    out.u32(prefix);
    out.u32(uri);
  }
  return out.status();
}

void XMLFlattener::reportTooLong(const XMLNode* root) const {
  const ssize_t pos = mPool.tooLongPosition();
  const XMLNode* node =
      pos >= 0 && static_cast<size_t>(pos) < mPositionNodes.size() ? mPositionNodes[pos] : root;
  SourcePos(node->mFilename, node->mStartLineNumber).error("%s", mPool.tooLongMessage().string());
}

status_t XMLFlattener::write(XMLNode* root, const sp<MivoFile>& dest) {
  collectResIdStrings(root);
  if (mCollectError == NO_ERROR) collectStrings(root);
  if (mCollectError != NO_ERROR) return mCollectError;

  const size_t start = dest->getSize();
  ChunkWriter out(dest.get());
  // The size is not known yet, so 0 holds its place until patchU32 fills it in at the end.
  out.chunkHeader(RES_XML_TYPE, 8, 0);
  // The pool is written to dest directly, not through out, so a failed header has to stop the work
  // here.
  if (out.status() != NO_ERROR) return out.status();

  const status_t poolErr = mPool.writeStringBlock(dest);
  // Only a string too long for the pool is reported here, at the node that first needed it; other
  // errors go back to the caller as they are.
  if (poolErr == BAD_VALUE && mPool.tooLongPosition() >= 0) {
    reportTooLong(root);
    return UNKNOWN_ERROR;
  }
  if (poolErr != NO_ERROR) return poolErr;

  if (!mResIds.isEmpty()) {
    // Three identifiers make a chunk of 8 + 4 * 3 = 20 bytes; a document without identifiers has
    // no map at all.
    out.chunkHeader(RES_XML_RESOURCE_MAP_TYPE, 8, static_cast<uint32_t>(8 + 4 * mResIds.size()));
    for (uint32_t id : mResIds) out.u32(id);
  }

  const status_t err = writeNode(root, out);
  if (err != NO_ERROR) return err;
  const size_t size = out.offset() - start;
  if (size > std::numeric_limits<uint32_t>::max()) {
    SourcePos(root->mFilename, -1).error("Compiled document of %zu bytes is too large", size);
    return UNKNOWN_ERROR;
  }
  // The size field sits 4 bytes into the chunk header, after the 16-bit type and the 16-bit header
  // size. It counts from start, since dest may have held data before.
  out.patchU32(start + 4, static_cast<uint32_t>(size));
  return out.status();
}

status_t XMLNode::flatten(const sp<MivoFile>& dest, bool stripComments, bool stripRawValues) {
  // A new flattener for each call means an empty pool each time, so a tree can be flattened again;
  // the pool indices stored in its attributes are then overwritten.
  XMLFlattener flattener(mUTF8, stripComments, stripRawValues);
  const size_t start = dest->getSize();
  const status_t err = flattener.write(this, dest);
  // A failed document leaves nothing half-written behind.
  if (err != NO_ERROR && dest->getSize() > start) dest->editData(start);
  return err;
}
