// Compiled XML documents: the records of the format, ResXMLTree, which
// validates and holds one document (its string pool, attribute resource map
// and node chunks), and ResXMLParser, a pull parser over the document's nodes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResStringPool.h"
#include "utils/Errors.h"

namespace quorvex {

class DynamicRefTable;

// The document chunk (type RES_XML_TYPE, headerSize 8); its size covers the
// whole document.
struct ResXMLTree_header {
  ResChunk_header header;
};

// Header of every node chunk.
struct ResXMLTree_node {
  ResChunk_header header;
  // Line of the node in the source text.
  uint32_t lineNumber;
  // Comment attached to the node, or 0xFFFFFFFF.
  ResStringPool_ref comment;
};

// Extension of a CDATA node.
struct ResXMLTree_cdataExt {
  // The text.
  ResStringPool_ref data;
  // Its typed value.
  Res_value typedData;
};

// Extension of namespace start and end nodes.
struct ResXMLTree_namespaceExt {
  ResStringPool_ref prefix;
  ResStringPool_ref uri;
};

// Extension of an element end node.
struct ResXMLTree_endElementExt {
  ResStringPool_ref ns;
  ResStringPool_ref name;
};

// Extension of an element start node; the attributes follow.
struct ResXMLTree_attrExt {
  // Element namespace URI, or 0xFFFFFFFF.
  ResStringPool_ref ns;
  // Element name.
  ResStringPool_ref name;
  // Bytes from the start of this extension to the first attribute.
  uint16_t attributeStart;
  // Bytes per attribute record.
  uint16_t attributeSize;
  // Number of attributes.
  uint16_t attributeCount;
  // 1-based indices of the attributes named "id", "class" and "style"; 0 if none.
  uint16_t idIndex;
  uint16_t classIndex;
  uint16_t styleIndex;
};

struct ResXMLTree_attribute {
  // Attribute namespace URI, or 0xFFFFFFFF.
  ResStringPool_ref ns;
  ResStringPool_ref name;
  // Source text of the value, or 0xFFFFFFFF.
  ResStringPool_ref rawValue;
  // The parsed value.
  Res_value typedValue;
};

static_assert(sizeof(ResXMLTree_header) == 8);
static_assert(sizeof(ResXMLTree_node) == 16);
static_assert(sizeof(ResXMLTree_cdataExt) == 12);
static_assert(sizeof(ResXMLTree_namespaceExt) == 8);
static_assert(sizeof(ResXMLTree_endElementExt) == 8);
static_assert(sizeof(ResXMLTree_attrExt) == 20);
static_assert(sizeof(ResXMLTree_attribute) == 20);

class ResXMLTree;

// Walks the nodes of a loaded ResXMLTree. Several parsers may read one tree,
// each with its own position.
class ResXMLParser {
 public:
  enum event_code_t {
    BAD_DOCUMENT = -1,
    START_DOCUMENT = 0,
    END_DOCUMENT = 1,

    FIRST_CHUNK_CODE = RES_XML_FIRST_CHUNK_TYPE,

    START_NAMESPACE = RES_XML_START_NAMESPACE_TYPE,
    END_NAMESPACE = RES_XML_END_NAMESPACE_TYPE,
    START_TAG = RES_XML_START_ELEMENT_TYPE,
    END_TAG = RES_XML_END_ELEMENT_TYPE,
    TEXT = RES_XML_CDATA_TYPE,
  };

  struct ResXMLPosition {
    event_code_t eventCode;
    const ResXMLTree_node* curNode;
    const void* curExt;
  };

  explicit ResXMLParser(const ResXMLTree& tree);
  virtual ~ResXMLParser() = default;
  ResXMLParser(const ResXMLParser&) = delete;
  ResXMLParser& operator=(const ResXMLParser&) = delete;

  // Back to START_DOCUMENT, or BAD_DOCUMENT when the tree failed to load.
  void restart();
  const ResStringPool& getStrings() const;

  event_code_t getEventType() const;
  // Advances to the next node and returns its event. END_DOCUMENT and
  // BAD_DOCUMENT repeat once reached.
  event_code_t next();

  // Node events: comment and line; -1 without a current node.
  int32_t getCommentID() const;
  const char16_t* getComment(size_t* outLen) const;
  int32_t getLineNumber() const;

  // TEXT: the text and its typed value (getTextValue returns 8 or BAD_TYPE).
  int32_t getTextID() const;
  const char16_t* getText(size_t* outLen) const;
  ssize_t getTextValue(Res_value* outValue) const;

  // START_NAMESPACE, END_NAMESPACE.
  int32_t getNamespacePrefixID() const;
  const char16_t* getNamespacePrefix(size_t* outLen) const;
  int32_t getNamespaceUriID() const;
  const char16_t* getNamespaceUri(size_t* outLen) const;

  // START_TAG, END_TAG.
  int32_t getElementNamespaceID() const;
  const char16_t* getElementNamespace(size_t* outLen) const;
  int32_t getElementNameID() const;
  const char16_t* getElementName(size_t* outLen) const;

  // START_TAG attributes, idx below getAttributeCount(). The namespace ID
  // gives -2 on a wrong event or index, the other ID forms -1.
  size_t getAttributeCount() const;
  int32_t getAttributeNamespaceID(size_t idx) const;
  const char16_t* getAttributeNamespace(size_t idx, size_t* outLen) const;
  const char* getAttributeNamespace8(size_t idx, size_t* outLen) const;
  int32_t getAttributeNameID(size_t idx) const;
  const char16_t* getAttributeName(size_t idx, size_t* outLen) const;
  const char* getAttributeName8(size_t idx, size_t* outLen) const;
  // Resource identifier of the attribute's name (0 when it has none),
  // translated through the tree's dynamic reference table when it has one.
  uint32_t getAttributeNameResID(size_t idx) const;
  int32_t getAttributeValueStringID(size_t idx) const;
  const char16_t* getAttributeStringValue(size_t idx, size_t* outLen) const;
  // dataType of the typed value, a dynamic reference reported as a reference.
  int32_t getAttributeDataType(size_t idx) const;
  int32_t getAttributeData(size_t idx) const;
  // Copies the typed value (dynamic references resolved); 8 or BAD_TYPE.
  ssize_t getAttributeValue(size_t idx, Res_value* outValue) const;

  // Index of the attribute with that namespace (null: none) and name, or
  // NAME_NOT_FOUND.
  ssize_t indexOfAttribute(const char* ns, const char* attr) const;
  ssize_t indexOfAttribute(const char16_t* ns, size_t nsLen, const char16_t* attr,
                           size_t attrLen) const;

  ssize_t indexOfID() const;
  ssize_t indexOfClass() const;
  ssize_t indexOfStyle() const;

  void getPosition(ResXMLPosition* pos) const;
  void setPosition(const ResXMLPosition& pos);

 private:
  friend class ResXMLTree;

  event_code_t nextNode();
  // Makes `node` current (skipping unknown node types) and returns its event.
  event_code_t stepTo(const ResXMLTree_node* node);
  // Copies attribute record idx of the current start tag; false when there is
  // no such record. Records are copied because their stride comes from the file.
  bool readAttribute(size_t idx, ResXMLTree_attribute* out) const;

  const ResXMLTree& mTree;
  event_code_t mEventCode;
  const ResXMLTree_node* mCurNode;
  const void* mCurExt;
};

// A validated compiled XML document; it is also the parser of its own nodes.
class ResXMLTree : public ResXMLParser {
 public:
  // With a dynamic reference table the tree keeps its own copy, used to
  // translate identifiers of shared-library packages.
  explicit ResXMLTree(const DynamicRefTable* dynamicRefTable);
  ResXMLTree();
  ~ResXMLTree() override;

  // Validates and loads a document. Without copyData the bytes must outlive
  // the tree. NO_ERROR, or BAD_TYPE / NO_MEMORY / the pool's error.
  status_t setTo(const void* data, size_t size, bool copyData = false);
  status_t getError() const;
  void uninit();

  // Checks a node chunk (and, for a start element, its attribute records)
  // against the document's end.
  status_t validateNode(const ResXMLTree_node* node) const;

 private:
  friend class ResXMLParser;

  struct DynamicRefTableDeleter {
    void operator()(DynamicRefTable* table) const;
  };

  std::unique_ptr<DynamicRefTable, DynamicRefTableDeleter> mDynamicRefTable;
  status_t mError;
  void* mOwnedData;
  const ResXMLTree_header* mHeader;
  size_t mSize;
  const uint8_t* mDataEnd;
  ResStringPool mStrings;
  const uint32_t* mResIds;
  size_t mNumResIds;
  const ResXMLTree_node* mRootNode;
  const void* mRootExt;
  event_code_t mRootCode;
};

}  // namespace quorvex
