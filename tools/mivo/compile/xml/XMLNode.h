// The editable tree of one XML source file (the manifest, a layout, a
// drawable, any XML resource). A file is parsed into it, compacted, given
// attribute resource identifiers and typed values, edited by later stages,
// and flattened into a binary XML document.
//
// Three kinds of node: an element (a name, attributes, children), a text node
// (character data), and a namespace node, which encloses the element that
// declares the namespace. Attributes are kept in document order; the output
// order puts those whose name carries a resource identifier first, ascending
// by identifier, then the others in document order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "quorvexfw/ResChunk.h"
#include "utils/KeyedVector.h"
#include "utils/RefBase.h"
#include "utils/String16.h"
#include "utils/String8.h"
#include "utils/Vector.h"

namespace quorvex {
class ResXMLTree;
}  // namespace quorvex

class MivoAssets;
class MivoFile;
class ResourceTable;

class XMLNode : public quorvex::RefBase {
 public:
  enum type { TYPE_NAMESPACE, TYPE_ELEMENT, TYPE_CDATA };

  struct attribute_entry {
    quorvex::String16 ns;
    quorvex::String16 name;
    // The value text as written (after value parsing, the text it gives back).
    quorvex::String16 string;
    // The typed value; all zero (type null) until values are parsed.
    quorvex::Res_value value{};
    // Ordering key given at creation: document order from 0x80000000 up.
    uint32_t index = 0;
    // Resource identifier of the attribute's name, 0 when none.
    uint32_t nameResId = 0;
    // Position of `name` in the document's string pool, set while flattening.
    uint32_t namePoolIdx = 0;

    // Whether the value must be written as text: it has no typed meaning of
    // its own (no name identifier, or a null or string value).
    bool needStringValue() const;
  };

  // Reads the file's source path into a tree and returns its root, or null
  // after reporting the problem (with file and line) through SourcePos.
  // Nesting deeper than 1024 nodes is refused: later passes recurse.
  static quorvex::sp<XMLNode> parse(const quorvex::sp<MivoFile>& file);

  static quorvex::sp<XMLNode> newNamespace(const quorvex::String8& filename,
                                           const quorvex::String16& prefix,
                                           const quorvex::String16& uri);
  static quorvex::sp<XMLNode> newElement(const quorvex::String8& filename,
                                         const quorvex::String16& ns,
                                         const quorvex::String16& name);
  static quorvex::sp<XMLNode> newCData(const quorvex::String8& filename);

  type getType() const;

  const quorvex::String16& getNamespacePrefix() const { return mNamespacePrefix; }
  const quorvex::String16& getNamespaceUri() const { return mNamespaceUri; }
  const quorvex::String16& getElementNamespace() const { return mNamespaceUri; }
  const quorvex::String16& getElementName() const { return mElementName; }
  const quorvex::Vector<quorvex::sp<XMLNode>>& getChildren() const { return mChildren; }
  quorvex::Vector<quorvex::sp<XMLNode>>& getChildren() { return mChildren; }
  const quorvex::Vector<attribute_entry>& getAttributes() const { return mAttributes; }
  const quorvex::String16& getCData() const { return mChars; }
  const quorvex::Res_value& getCDataValue() const { return mCharsValue; }
  void setCDataValue(const quorvex::Res_value& value) { mCharsValue = value; }
  const quorvex::String16& getComment() const { return mComment; }
  const quorvex::String8& getFilename() const { return mFilename; }
  int32_t getStartLineNumber() const { return mStartLineNumber; }
  int32_t getEndLineNumber() const { return mEndLineNumber; }
  void setStartLineNumber(int32_t line) { mStartLineNumber = line; }
  void setEndLineNumber(int32_t line) { mEndLineNumber = line; }
  // On the root: write the document's string pool in UTF-8.
  void setUTF8(bool utf8) { mUTF8 = utf8; }

  // Children. A text node has none: both report "Child to CDATA node." and
  // fail with UNKNOWN_ERROR.
  quorvex::status_t addChild(const quorvex::sp<XMLNode>& child);
  quorvex::status_t insertChildAt(const quorvex::sp<XMLNode>& child, size_t index);

  // Appends an attribute in document order. Attributes in the tools
  // namespace are build-time hints: they are dropped without a trace.
  quorvex::status_t addAttribute(const quorvex::String16& ns, const quorvex::String16& name,
                                 const quorvex::String16& value);
  // The first attribute with that namespace and name, or null.
  const attribute_entry* getAttribute(const quorvex::String16& ns,
                                      const quorvex::String16& name) const;
  attribute_entry* editAttribute(const quorvex::String16& ns, const quorvex::String16& name);
  quorvex::status_t removeAttribute(size_t index);

  // Gives attribute `attrIdx` the name identifier `resId` (0 takes it away),
  // which also moves it in the output order. Two attributes of one element cannot carry the
  // same identifier (say, one in the automatic-package namespace and one in
  // the application's own): then nothing changes, the result is
  // ALREADY_EXISTS and `outOtherIdx` (when given) receives the position of
  // the attribute that has it. BAD_INDEX for a position out of range.
  quorvex::status_t setAttributeResID(size_t attrIdx, uint32_t resId,
                                      size_t* outOtherIdx = nullptr);
  // Reports attribute `attrIdx`, refused by setAttributeResID because of
  // `otherIdx`, as a duplicate at this element's file and line.
  void reportDuplicateAttribute(size_t attrIdx, size_t otherIdx) const;

  // Depth first, this node first: the first element with that namespace and
  // name, or null.
  quorvex::sp<XMLNode> searchElement(const quorvex::String16& ns, const quorvex::String16& name);
  // The first direct child element with that namespace and name, or null.
  quorvex::sp<XMLNode> getChildElement(const quorvex::String16& ns, const quorvex::String16& name);

  // Text nodes only; on another node reports "Adding characters to element node.".
  void appendChars(const quorvex::String16& chars);
  // Appends to the comment, on a new line when there is one already.
  void appendComment(const quorvex::String16& comment);

  // Compacts the text of the whole subtree: text that is only white space is
  // removed (stripAll) or becomes one blank; otherwise leading and trailing
  // white space are each cut to their one innermost character.
  void removeWhitespace(bool stripAll);

  // Gives the name of every namespaced attribute its resource identifier,
  // from `table` when given, else from the included packages; and parses
  // every attribute value into a typed value against `table`. Both report
  // each problem and fail with UNKNOWN_ERROR after seeing every attribute.
  // (Defined with the resource table.)
  quorvex::status_t assignResourceIds(const quorvex::sp<MivoAssets>& assets,
                                      const ResourceTable* table = nullptr);
  quorvex::status_t parseValues(const quorvex::sp<MivoAssets>& assets, ResourceTable* table);

  // A deep copy.
  quorvex::sp<XMLNode> clone() const;

  // Appends this tree as a binary XML document to `dest`. Sets each
  // attribute's namePoolIdx and changes nothing else. Problems (a string or
  // an element too large for the format) are reported with file and line and
  // give UNKNOWN_ERROR; NO_MEMORY when the buffer cannot grow.
  quorvex::status_t flatten(const quorvex::sp<MivoFile>& dest, bool stripComments,
                            bool stripRawValues);

 private:
  friend class XMLFlattener;
  friend struct XMLNodeParser;

  XMLNode(const quorvex::String8& filename, const quorvex::String16& s1,
          const quorvex::String16& s2, bool isNamespace);
  explicit XMLNode(const quorvex::String8& filename);

  // The ordering key an attribute is filed under in mAttributeOrder.
  static uint32_t orderKey(const attribute_entry& e) { return e.nameResId ? e.nameResId : e.index; }
  // Where `key` is filed, or -1 when no attribute has it.
  ssize_t attributeWithKey(uint32_t key) const;

  quorvex::String16 mNamespacePrefix;
  quorvex::String16 mNamespaceUri;
  quorvex::String16 mElementName;
  quorvex::Vector<quorvex::sp<XMLNode>> mChildren;
  quorvex::Vector<attribute_entry> mAttributes;
  // Ordering key to position in mAttributes; walked for the output order.
  quorvex::KeyedVector<uint32_t, uint32_t> mAttributeOrder;
  uint32_t mNextAttributeIndex = 0x80000000;
  quorvex::String16 mChars;
  quorvex::Res_value mCharsValue{};
  quorvex::String16 mComment;
  quorvex::String8 mFilename;
  int32_t mStartLineNumber = 0;
  int32_t mEndLineNumber = 0;
  bool mUTF8 = false;
};

// Parses `file`, compacts its white space (all of it with stripAll) and
// loads the flattened document into `outTree` (a copy of its bytes), keeping
// comments when asked. UNKNOWN_ERROR when the file cannot be parsed.
quorvex::status_t parseXMLResource(const quorvex::sp<MivoFile>& file, quorvex::ResXMLTree* outTree,
                                   bool stripAll = true, bool keepComments = false);

// True when every unit of the zero-terminated text is ASCII white space.
bool isWhitespace(const char16_t* str);

// What removeWhitespace leaves of one text: false when it goes (white space
// alone, with stripAll); else, in `outKept`, " " for white space alone or the
// part of `text` kept.
bool compactWhitespace(std::u16string_view text, bool stripAll, std::u16string_view* outKept);
