// Walks a binary XML document held in one memory block as a stream of events. ResXMLTree owns or
// borrows the block, checks its header, locates the string pool, resource ID map and first node,
// and is itself a parser over its own data. A parser's cursor is an event code, a node and its
// extension; next() moves it through nextNode() and stepTo(), which validate a node before
// exposing it. Getters pick the extension layout from the event code and resolve indexes through
// the tree's string pool. setTo() must succeed before next() can deliver nodes.
#define LOG_TAG "ResourceType"

#include "quorvexfw/ResXMLTree.h"

#include <cstdlib>
#include <cstring>

#include "base/ByteReader.h"
#include "log/log.h"
#include "quorvexfw/DynamicRefTable.h"
#include "utils/String16.h"
#include "utils/String8.h"

namespace quorvex {

namespace {

const uint8_t* bytesOf(const void* p) { return static_cast<const uint8_t*>(p); }

// Bytes of extension each node type needs after its header.
size_t extensionSize(uint16_t type) {
  switch (type) {
    case RES_XML_START_NAMESPACE_TYPE:
    case RES_XML_END_NAMESPACE_TYPE:
      return sizeof(ResXMLTree_namespaceExt);
    case RES_XML_START_ELEMENT_TYPE:
      return sizeof(ResXMLTree_attrExt);
    case RES_XML_END_ELEMENT_TYPE:
      return sizeof(ResXMLTree_endElementExt);
    case RES_XML_CDATA_TYPE:
      return sizeof(ResXMLTree_cdataExt);
    // Zero doubles as the "unknown type" answer: stepTo() skips such nodes instead of rejecting
    // the document, so a type added above must have a non-zero extension size.
    default:
      return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// ResXMLParser

ResXMLParser::ResXMLParser(const ResXMLTree& tree)
    : mTree(tree), mEventCode(START_DOCUMENT), mCurNode(nullptr), mCurExt(nullptr) {}

// Places the cursor before the first node, so the following next() delivers the root. The event
// code is derived from the tree's mError, which is why ResXMLTree sets mError before calling this.
void ResXMLParser::restart() {
  mCurNode = nullptr;
  mCurExt = nullptr;
  mEventCode = mTree.mError == NO_ERROR ? START_DOCUMENT : BAD_DOCUMENT;
}

const ResStringPool& ResXMLParser::getStrings() const { return mTree.mStrings; }

ResXMLParser::event_code_t ResXMLParser::getEventType() const { return mEventCode; }

ResXMLParser::event_code_t ResXMLParser::next() {
  if (mEventCode == START_DOCUMENT) {
    // A separately constructed parser starts at START_DOCUMENT whatever state its tree is in, so
    // the tree's error has to be checked here as well as in restart().
    if (mTree.mError != NO_ERROR) return (mEventCode = BAD_DOCUMENT);
    // The tree already validated and stepped into its first node in setTo(), so the saved result
    // is reused rather than parsed again.
    mCurNode = mTree.mRootNode;
    mCurExt = mTree.mRootExt;
    return (mEventCode = mTree.mRootCode);
  }
  // Node events use the chunk type as their code and move on to the next chunk. Lower codes such
  // as END_DOCUMENT and BAD_DOCUMENT are returned again without moving, so calling next() after
  // the end is harmless.
  if (mEventCode >= FIRST_CHUNK_CODE) return nextNode();
  return mEventCode;
}

ResXMLParser::event_code_t ResXMLParser::nextNode() {
  if (mCurNode == nullptr) return (mEventCode = BAD_DOCUMENT);
  // The next node starts where the current one ends: a node at offset 100 with size 36 is followed
  // by one at 136. The size was validated when the current node was entered.
  return stepTo(
      reinterpret_cast<const ResXMLTree_node*>(bytesOf(mCurNode) + mCurNode->header.size));
}

// Settles the cursor on the first node of a known type at or after the given one. Reaching
// mDataEnd gives END_DOCUMENT, and a malformed node gives BAD_DOCUMENT; both clear the node and
// extension pointers so that getters cannot use stale ones.
ResXMLParser::event_code_t ResXMLParser::stepTo(const ResXMLTree_node* node) {
  while (true) {
    if (bytesOf(node) >= mTree.mDataEnd) {
      mCurNode = nullptr;
      mCurExt = nullptr;
      return (mEventCode = END_DOCUMENT);
    }
    // Must come before the type and sizes are used below, and before the jump over an unknown
    // node, because both rely on the header being within the data.
    if (mTree.validateNode(node) != NO_ERROR) {
      mCurNode = nullptr;
      mCurExt = nullptr;
      return (mEventCode = BAD_DOCUMENT);
    }
    mCurNode = node;
    const uint16_t headerSize = node->header.headerSize;
    const uint16_t type = node->header.type;
    mCurExt = bytesOf(node) + headerSize;
    const size_t need = extensionSize(type);
    if (need == 0) {
      ALOGW("Unknown XML block: header type %d in node at %d\n", type,
            static_cast<int>(bytesOf(node) - bytesOf(mTree.mHeader)));
      node = reinterpret_cast<const ResXMLTree_node*>(bytesOf(node) + node->header.size);
      continue;
    }
    // validateNode() checks extension room just for start elements, so this test covers the other
    // types. With a 16-byte header and a 20-byte node, 4 bytes are left, which is too few if the
    // extension needs 8.
    const size_t have = node->header.size - headerSize;
    if (have < need) {
      ALOGW("Bad XML block: header type 0x%x in node at 0x%x has size %d, need %d\n", type,
            static_cast<int>(bytesOf(node) - bytesOf(mTree.mHeader)), static_cast<int>(have),
            static_cast<int>(need));
      mCurNode = nullptr;
      mCurExt = nullptr;
      return (mEventCode = BAD_DOCUMENT);
    }
    // Event codes for nodes are numerically equal to their chunk types, so the type converts
    // directly. The getters depend on this code and mCurExt being set together.
    return (mEventCode = static_cast<event_code_t>(type));
  }
}

int32_t ResXMLParser::getCommentID() const {
  // An index of 0xffffffff converts to -1, the same answer as having no current node. The string
  // getters treat any negative ID as "no string".
  return mCurNode != nullptr ? static_cast<int32_t>(mCurNode->comment.index) : -1;
}

const char16_t* ResXMLParser::getComment(size_t* outLen) const {
  const int32_t id = getCommentID();
  // When there is no ID, outLen is not written, so callers should test the returned pointer before
  // using the length. The other string getters follow the same pattern.
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

int32_t ResXMLParser::getLineNumber() const {
  return mCurNode != nullptr ? static_cast<int32_t>(mCurNode->lineNumber) : -1;
}

int32_t ResXMLParser::getTextID() const {
  // The event code is the sole record of which structure mCurExt points to, so this check has to
  // precede the cast. The getters below guard their casts in the same way.
  if (mEventCode != TEXT) return -1;
  return static_cast<int32_t>(static_cast<const ResXMLTree_cdataExt*>(mCurExt)->data.index);
}

const char16_t* ResXMLParser::getText(size_t* outLen) const {
  const int32_t id = getTextID();
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

ssize_t ResXMLParser::getTextValue(Res_value* outValue) const {
  // Failure is a status code, while success returns the size of the value. The value is handed out
  // as stored, without the dynamic reference lookup that getAttributeValue() performs.
  if (mEventCode != TEXT) return BAD_TYPE;
  *outValue = static_cast<const ResXMLTree_cdataExt*>(mCurExt)->typedData;
  return sizeof(Res_value);
}

int32_t ResXMLParser::getNamespacePrefixID() const {
  if (mEventCode != START_NAMESPACE && mEventCode != END_NAMESPACE) return -1;
  return static_cast<int32_t>(static_cast<const ResXMLTree_namespaceExt*>(mCurExt)->prefix.index);
}

const char16_t* ResXMLParser::getNamespacePrefix(size_t* outLen) const {
  const int32_t id = getNamespacePrefixID();
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

int32_t ResXMLParser::getNamespaceUriID() const {
  if (mEventCode != START_NAMESPACE && mEventCode != END_NAMESPACE) return -1;
  return static_cast<int32_t>(static_cast<const ResXMLTree_namespaceExt*>(mCurExt)->uri.index);
}

const char16_t* ResXMLParser::getNamespaceUri(size_t* outLen) const {
  const int32_t id = getNamespaceUriID();
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

// Start and end element extensions both begin with the namespace and name.
int32_t ResXMLParser::getElementNamespaceID() const {
  if (mEventCode == START_TAG) {
    return static_cast<int32_t>(static_cast<const ResXMLTree_attrExt*>(mCurExt)->ns.index);
  }
  if (mEventCode == END_TAG) {
    return static_cast<int32_t>(static_cast<const ResXMLTree_endElementExt*>(mCurExt)->ns.index);
  }
  // -1 is returned both when the cursor is not on a tag and when the element has no namespace;
  // check the event type to tell them apart.
  return -1;
}

const char16_t* ResXMLParser::getElementNamespace(size_t* outLen) const {
  const int32_t id = getElementNamespaceID();
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

int32_t ResXMLParser::getElementNameID() const {
  if (mEventCode == START_TAG) {
    return static_cast<int32_t>(static_cast<const ResXMLTree_attrExt*>(mCurExt)->name.index);
  }
  if (mEventCode == END_TAG) {
    return static_cast<int32_t>(static_cast<const ResXMLTree_endElementExt*>(mCurExt)->name.index);
  }
  return -1;
}

const char16_t* ResXMLParser::getElementName(size_t* outLen) const {
  const int32_t id = getElementNameID();
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

size_t ResXMLParser::getAttributeCount() const {
  if (mEventCode != START_TAG) return 0;
  return static_cast<const ResXMLTree_attrExt*>(mCurExt)->attributeCount;
}

// Copies one attribute record out of the current start tag, and returns false for a different
// event or an index past the end. Records are spaced by the document's attributeSize, not by the
// structure size, so longer records still work. With attributeStart 20 and attributeSize 24, index
// 2 is read at 20 + 2 * 24 = 68 bytes from the extension.
bool ResXMLParser::readAttribute(size_t idx, ResXMLTree_attribute* out) const {
  if (mEventCode != START_TAG) return false;
  const auto* tag = static_cast<const ResXMLTree_attrExt*>(mCurExt);
  if (idx >= tag->attributeCount) return false;
  // validateNode checked that every record lies inside the node.
  const size_t offset = tag->attributeStart + idx * static_cast<size_t>(tag->attributeSize);
  memcpy(out, bytesOf(mCurExt) + offset, sizeof(*out));
  return true;
}

int32_t ResXMLParser::getAttributeNamespaceID(size_t idx) const {
  ResXMLTree_attribute attr;
  // -2 means there is no such attribute, which keeps it distinct from -1, an existing attribute
  // without a namespace. indexOfAttribute() relies on that difference.
  return readAttribute(idx, &attr) ? static_cast<int32_t>(attr.ns.index) : -2;
}

const char16_t* ResXMLParser::getAttributeNamespace(size_t idx, size_t* outLen) const {
  const int32_t id = getAttributeNamespaceID(idx);
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

const char* ResXMLParser::getAttributeNamespace8(size_t idx, size_t* outLen) const {
  const int32_t id = getAttributeNamespaceID(idx);
  return id >= 0 ? mTree.mStrings.string8At(static_cast<size_t>(id), outLen) : nullptr;
}

int32_t ResXMLParser::getAttributeNameID(size_t idx) const {
  ResXMLTree_attribute attr;
  return readAttribute(idx, &attr) ? static_cast<int32_t>(attr.name.index) : -1;
}

const char16_t* ResXMLParser::getAttributeName(size_t idx, size_t* outLen) const {
  const int32_t id = getAttributeNameID(idx);
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

const char* ResXMLParser::getAttributeName8(size_t idx, size_t* outLen) const {
  const int32_t id = getAttributeNameID(idx);
  return id >= 0 ? mTree.mStrings.string8At(static_cast<size_t>(id), outLen) : nullptr;
}

// The resource map runs parallel to the string pool: an attribute whose name is string 5 has its
// ID in entry 5. Names past the end of the map have no ID and give 0, as does a failed dynamic
// lookup.
uint32_t ResXMLParser::getAttributeNameResID(size_t idx) const {
  const int32_t id = getAttributeNameID(idx);
  if (id < 0 || static_cast<size_t>(id) >= mTree.mNumResIds) return 0;
  uint32_t resId = mTree.mResIds[id];
  // The lookup rewrites the local copy, so the document's own map stays unchanged.
  if (mTree.mDynamicRefTable != nullptr &&
      mTree.mDynamicRefTable->lookupResourceId(&resId) != NO_ERROR) {
    return 0;
  }
  return resId;
}

int32_t ResXMLParser::getAttributeValueStringID(size_t idx) const {
  ResXMLTree_attribute attr;
  return readAttribute(idx, &attr) ? static_cast<int32_t>(attr.rawValue.index) : -1;
}

const char16_t* ResXMLParser::getAttributeStringValue(size_t idx, size_t* outLen) const {
  const int32_t id = getAttributeValueStringID(idx);
  return id >= 0 ? mTree.mStrings.stringAt(static_cast<size_t>(id), outLen) : nullptr;
}

int32_t ResXMLParser::getAttributeDataType(size_t idx) const {
  ResXMLTree_attribute attr;
  if (!readAttribute(idx, &attr)) return Res_value::TYPE_NULL;
  // Dynamic references are reported as ordinary ones because getAttributeData() resolves them
  // through the table. Callers that need the stored type can't get it from here.
  if (attr.typedValue.dataType == Res_value::TYPE_DYNAMIC_REFERENCE) {
    return Res_value::TYPE_REFERENCE;
  }
  return attr.typedValue.dataType;
}

int32_t ResXMLParser::getAttributeData(size_t idx) const {
  ResXMLTree_attribute attr;
  if (!readAttribute(idx, &attr)) return 0;
  uint32_t data = attr.typedValue.data;
  // Without a table the stored data is returned unresolved. A failed lookup returns 0, which can't
  // be told apart from a stored zero.
  if (attr.typedValue.dataType == Res_value::TYPE_DYNAMIC_REFERENCE &&
      mTree.mDynamicRefTable != nullptr &&
      mTree.mDynamicRefTable->lookupResourceId(&data) != NO_ERROR) {
    return 0;
  }
  return static_cast<int32_t>(data);
}

ssize_t ResXMLParser::getAttributeValue(size_t idx, Res_value* outValue) const {
  ResXMLTree_attribute attr;
  if (!readAttribute(idx, &attr)) return BAD_TYPE;
  *outValue = attr.typedValue;
  // outValue has already been overwritten at this point, so its contents must not be used when
  // BAD_TYPE is returned.
  if (mTree.mDynamicRefTable != nullptr &&
      mTree.mDynamicRefTable->lookupResourceValue(outValue) != NO_ERROR) {
    return BAD_TYPE;
  }
  return sizeof(Res_value);
}

// Widens the names to UTF-16 and forwards to the overload below. The String16 objects have to stay
// alive for that call, since it receives pointers into them. A null ns is passed on as null,
// meaning "no namespace".
ssize_t ResXMLParser::indexOfAttribute(const char* ns, const char* attr) const {
  if (attr == nullptr) return NAME_NOT_FOUND;
  const String16 attr16(attr);
  if (ns == nullptr) return indexOfAttribute(nullptr, 0, attr16.string(), attr16.size());
  const String16 ns16(ns);
  return indexOfAttribute(ns16.string(), ns16.size(), attr16.string(), attr16.size());
}

ssize_t ResXMLParser::indexOfAttribute(const char16_t* ns, size_t nsLen, const char16_t* attr,
                                       size_t attrLen) const {
  if (attr == nullptr || mEventCode != START_TAG) return NAME_NOT_FOUND;
  const size_t count = getAttributeCount();
  // Matching is done in the pool's own encoding, so the search names are converted once instead of
  // converting each attribute's strings. Both branches must keep the same matching rules.
  if (mTree.mStrings.isUTF8()) {
    const String8 ns8 = ns != nullptr ? String8(ns, nsLen) : String8();
    const String8 attr8(attr, attrLen);
    for (size_t i = 0; i < count; ++i) {
      size_t nameLen = 0;
      const char* name = getAttributeName8(i, &nameLen);
      // Lengths are compared first, so memcmp stays within both strings and a name that is merely
      // a prefix of another does not match.
      if (name == nullptr || nameLen != attr8.size() ||
          memcmp(name, attr8.string(), nameLen) != 0) {
        continue;
      }
      // A null ns matches just those attributes that have no namespace; it is not a wildcard. An
      // attribute with the right name but some namespace is passed over and the search goes on.
      if (ns == nullptr) {
        if (getAttributeNamespaceID(i) == -1) return static_cast<ssize_t>(i);
        continue;
      }
      size_t curNsLen = 0;
      const char* curNs = getAttributeNamespace8(i, &curNsLen);
      if (curNs != nullptr && curNsLen == ns8.size() &&
          memcmp(curNs, ns8.string(), curNsLen) == 0) {
        return static_cast<ssize_t>(i);
      }
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      size_t nameLen = 0;
      const char16_t* name = getAttributeName(i, &nameLen);
      // Lengths here count char16_t units, so memcmp needs them multiplied by the unit size; the
      // UTF-8 branch compares plain bytes.
      if (name == nullptr || nameLen != attrLen ||
          memcmp(name, attr, attrLen * sizeof(char16_t)) != 0) {
        continue;
      }
      if (ns == nullptr) {
        if (getAttributeNamespaceID(i) == -1) return static_cast<ssize_t>(i);
        continue;
      }
      size_t curNsLen = 0;
      const char16_t* curNs = getAttributeNamespace(i, &curNsLen);
      if (curNs != nullptr && curNsLen == nsLen &&
          memcmp(curNs, ns, nsLen * sizeof(char16_t)) == 0) {
        return static_cast<ssize_t>(i);
      }
    }
  }
  return NAME_NOT_FOUND;
}

ssize_t ResXMLParser::indexOfID() const {
  if (mEventCode != START_TAG) return NAME_NOT_FOUND;
  const ssize_t idx = static_cast<const ResXMLTree_attrExt*>(mCurExt)->idIndex;
  // The stored index is one-based, with 0 meaning the element has no such attribute: a stored 3
  // gives attribute 2. The class and style lookups below use the same scheme.
  return idx > 0 ? idx - 1 : static_cast<ssize_t>(NAME_NOT_FOUND);
}

ssize_t ResXMLParser::indexOfClass() const {
  if (mEventCode != START_TAG) return NAME_NOT_FOUND;
  const ssize_t idx = static_cast<const ResXMLTree_attrExt*>(mCurExt)->classIndex;
  return idx > 0 ? idx - 1 : static_cast<ssize_t>(NAME_NOT_FOUND);
}

ssize_t ResXMLParser::indexOfStyle() const {
  if (mEventCode != START_TAG) return NAME_NOT_FOUND;
  const ssize_t idx = static_cast<const ResXMLTree_attrExt*>(mCurExt)->styleIndex;
  return idx > 0 ? idx - 1 : static_cast<ssize_t>(NAME_NOT_FOUND);
}

// Saves the complete cursor as raw pointers into the tree's data. The position becomes invalid
// once the tree is reloaded or destroyed.
void ResXMLParser::getPosition(ResXMLPosition* pos) const {
  pos->eventCode = mEventCode;
  pos->curNode = mCurNode;
  pos->curExt = mCurExt;
}

// Restores the three fields together, since the getters interpret curExt by eventCode. Nothing is
// checked, so the position must come from a parser on the same tree, with its data still loaded.
void ResXMLParser::setPosition(const ResXMLPosition& pos) {
  mEventCode = pos.eventCode;
  mCurNode = pos.curNode;
  mCurExt = pos.curExt;
}

// ---------------------------------------------------------------------------
// ResXMLTree

void ResXMLTree::DynamicRefTableDeleter::operator()(DynamicRefTable* table) const { delete table; }

// The base parser is constructed before the members below, so it may only keep the reference to
// this tree. Once mError is NO_INIT, restart() turns the event code into BAD_DOCUMENT until
// setTo() succeeds. The reference table is copied, so the caller's table is not retained.
ResXMLTree::ResXMLTree(const DynamicRefTable* dynamicRefTable)
    : ResXMLParser(*this),
      mDynamicRefTable(dynamicRefTable != nullptr ? new DynamicRefTable(*dynamicRefTable)
                                                  : nullptr),
      mError(NO_INIT),
      mOwnedData(nullptr),
      mHeader(nullptr),
      mSize(0),
      mDataEnd(nullptr),
      mResIds(nullptr),
      mNumResIds(0),
      mRootNode(nullptr),
      mRootExt(nullptr),
      mRootCode(END_DOCUMENT) {
  restart();
}

ResXMLTree::ResXMLTree() : ResXMLTree(nullptr) {}

ResXMLTree::~ResXMLTree() { uninit(); }

// Loads a document, replacing the previous one. If the bytes are not copied, the caller must keep
// them alive and unchanged while the tree or its parsers use them. Each exit sets mError before
// restart(), because restart() chooses the event code from it. Other parsers on this tree keep
// their old pointers and must be restarted after a reload.
status_t ResXMLTree::setTo(const void* data, size_t size, bool copyData) {
  uninit();
  mEventCode = START_DOCUMENT;

  if (data == nullptr || size == 0) {
    mError = BAD_TYPE;
    restart();
    return mError;
  }
  // Nodes are read in place, so bytes that do not start on a 4-byte boundary
  // are copied to memory that does.
  if (copyData || (reinterpret_cast<uintptr_t>(data) & 0x3) != 0) {
    // This buffer belongs to the tree and is freed by uninit(), including when a later check fails
    // and the tree is reloaded or destroyed.
    mOwnedData = malloc(size);
    if (mOwnedData == nullptr) {
      mError = NO_MEMORY;
      restart();
      return mError;
    }
    memcpy(mOwnedData, data, size);
    data = mOwnedData;
  }

  const uint8_t* start = bytesOf(data);
  // The size is tested before each read because the input may be shorter than a header. Short
  // input yields zeros here and is then rejected by the first condition below.
  const uint32_t headerSize = size >= sizeof(ResXMLTree_header) ? base::loadLE16(start + 2) : 0;
  mSize = size >= sizeof(ResXMLTree_header) ? base::loadLE32(start + 4) : 0;
  // The declared size may be smaller than the supplied size; trailing bytes are then ignored. A
  // header claiming 200 bytes in a 150-byte buffer is rejected.
  if (size < sizeof(ResXMLTree_header) || headerSize > mSize || mSize > size) {
    ALOGW("Bad XML block: header size %d or total size %d is larger than data size %d\n",
          static_cast<int>(headerSize), static_cast<int>(mSize), static_cast<int>(size));
    mError = BAD_TYPE;
    restart();
    return mError;
  }
  // The chunks after the header are read in place and must start aligned.
  if (headerSize < sizeof(ResXMLTree_header) || (headerSize & 0x3) != 0) {
    ALOGW("Bad XML block: header size %d is not a multiple of 4 of at least %d\n",
          static_cast<int>(headerSize), static_cast<int>(sizeof(ResXMLTree_header)));
    mError = BAD_TYPE;
    restart();
    return mError;
  }
  mHeader = static_cast<const ResXMLTree_header*>(data);
  // The end comes from the declared size, not the supplied one. It has to be set before the walk,
  // since chunk validation and stepTo() use it as their limit.
  mDataEnd = start + mSize;

  mStrings.uninit();
  mRootNode = nullptr;
  mResIds = nullptr;
  mNumResIds = 0;

  // Walk the chunks up to the first node. A chunk reaching exactly to the end
  // of the document is not examined: a document needs more than that.
  size_t offset = headerSize;
  bool foundNode = false;
  // The 64-bit sum keeps a huge chunk size from wrapping where size_t has 32 bits: 8 + 0xfffffff8
  // would become 0 and pass the test.
  while (offset + sizeof(ResChunk_header) < mSize &&
         offset + static_cast<uint64_t>(base::loadLE32(start + offset + 4)) < mSize) {
    const auto* chunk = reinterpret_cast<const ResChunk_header*>(start + offset);
    status_t err = validate_chunk(chunk, sizeof(ResChunk_header), mDataEnd, "XML");
    if (err != NO_ERROR) {
      mError = err;
      restart();
      return mError;
    }
    const uint16_t type = chunk->type;
    if (type == RES_STRING_POOL_TYPE) {
      mStrings.setTo(chunk, chunk->size);
    } else if (type == RES_XML_RESOURCE_MAP_TYPE) {
      mResIds = reinterpret_cast<const uint32_t*>(start + offset + chunk->headerSize);
      // The entry count is whatever fits after the chunk header: a 28-byte chunk with an 8-byte
      // header holds (28 - 8) / 4 = 5 IDs.
      mNumResIds = (chunk->size - chunk->headerSize) / sizeof(uint32_t);
    } else if (type >= RES_XML_FIRST_CHUNK_TYPE && type <= RES_XML_LAST_CHUNK_TYPE) {
      const auto* node = reinterpret_cast<const ResXMLTree_node*>(chunk);
      if (validateNode(node) != NO_ERROR) {
        mError = BAD_TYPE;
        restart();
        return mError;
      }
      // Step into the node as the parser would (skipping unknown node types).
      if (stepTo(node) == BAD_DOCUMENT) {
        mError = BAD_TYPE;
        restart();
        return mError;
      }
      mRootNode = mCurNode;
      mRootExt = mCurExt;
      mRootCode = mEventCode;
      foundNode = true;
      break;
    }
    offset += chunk->size;
  }

  if (!foundNode) {
    ALOGW("Bad XML block: no root element node found\n");
    mError = BAD_TYPE;
    restart();
    return mError;
  }

  // The string pool has the final say: with a pool error, restart() leaves the parser at
  // BAD_DOCUMENT even though a root was found. On success, restart() also rewinds the cursor that
  // stepTo() moved.
  mError = mStrings.getError();
  restart();
  return mError;
}

status_t ResXMLTree::getError() const { return mError; }

void ResXMLTree::uninit() {
  mError = NO_INIT;
  // The pool was set from a chunk inside the data, so it is released before the buffer is freed.
  mStrings.uninit();
  free(mOwnedData);
  mOwnedData = nullptr;
  mHeader = nullptr;
  mSize = 0;
  mDataEnd = nullptr;
  mResIds = nullptr;
  mNumResIds = 0;
  mRootNode = nullptr;
  mRootExt = nullptr;
  mRootCode = END_DOCUMENT;
  restart();
}

// Checks that a node lies inside the document and, for a start element, that its attribute records
// do too. readAttribute() does no bounds check of its own beyond the index, so it depends on this.
status_t ResXMLTree::validateNode(const ResXMLTree_node* node) const {
  const uint8_t* start = bytesOf(node);
  status_t err =
      validate_chunk(&node->header, sizeof(ResXMLTree_node), mDataEnd, "ResXMLTree_node");
  if (err != NO_ERROR) return err;
  if (node->header.type != RES_XML_START_ELEMENT_TYPE) return NO_ERROR;

  const size_t headerSize = node->header.headerSize;
  const size_t size = node->header.size;
  // The attribute fields themselves are part of the extension, so its presence must be established
  // before they are read.
  if (size < headerSize + sizeof(ResXMLTree_attrExt)) {
    ALOGW("Bad XML start block: node header size 0x%x, size 0x%x\n",
          static_cast<unsigned>(headerSize), static_cast<unsigned>(size));
    return BAD_TYPE;
  }
  const auto* attrExt = reinterpret_cast<const ResXMLTree_attrExt*>(start + headerSize);
  const size_t attrStart = attrExt->attributeStart;
  const size_t attrSize = attrExt->attributeSize;
  const size_t attrCount = attrExt->attributeCount;
  // attributeStart counts from the extension, not from the node, so the header is excluded from
  // the available space. With start 20 and three records of 20 bytes, 80 bytes must be available.
  const size_t avail = size - headerSize;
  if (attrStart + attrSize * attrCount > avail) {
    ALOGW("Bad XML block: node attributes use 0x%x bytes, only have 0x%x bytes\n",
          static_cast<unsigned>(attrStart + attrSize * attrCount), static_cast<unsigned>(avail));
    return BAD_TYPE;
  }
  // Every record is read as a full attribute, so each must be at least that
  // long and the last one must end inside the node.
  if (attrCount != 0 && (attrSize < sizeof(ResXMLTree_attribute) ||
                         !base::rangeFits(avail, attrStart + (attrCount - 1) * attrSize,
                                          sizeof(ResXMLTree_attribute)))) {
    ALOGW("Bad XML block: node attribute size 0x%x is too small, need 0x%x\n",
          static_cast<unsigned>(attrSize), static_cast<unsigned>(sizeof(ResXMLTree_attribute)));
    return BAD_TYPE;
  }
  return NO_ERROR;
}

}  // namespace quorvex
