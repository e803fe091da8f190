/*
 * Builds and edits the nodes of an XML tree. A node's kind is not stored: getType derives it from
 * which names are filled in. Attributes live in two structures that must agree, mAttributes in
 * document order and mAttributeOrder, which maps a sorted key to a position in the first; adding,
 * removing or re-identifying an attribute updates the map as well. White space is compacted from a
 * parent down, each parent handling the text of its children. parseXMLResource goes from source to
 * binary document without building a tree.
 */
#include "compile/xml/XMLNode.h"

#include "common/SourcePos.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLSourceFlattener.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// The white space of the C locale, ASCII only.
bool isWhitespaceUnit(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

String8 describeAttribute(const XMLNode::attribute_entry& e) {
  if (e.ns.isEmpty()) return String8(e.name);
  String8 text(e.ns);
  text.append(":");
  text.append(String8(e.name));
  return text;
}

}  // namespace

bool isWhitespace(const char16_t* str) {
  for (; *str != 0; ++str) {
    // Blanks outside ASCII, such as the no-break space U+00A0, count as text. An empty string
    // passes as white space.
    if (*str >= 128 || !isWhitespaceUnit(*str)) return false;
  }
  return true;
}

bool compactWhitespace(std::u16string_view text, bool stripAll, std::u16string_view* outKept) {
  const char16_t* units = text.data();
  const size_t len = text.size();
  // White space alone (up to a zero unit, as isWhitespace reads it).
  size_t i = 0;
  while (i < len && units[i] != 0 && units[i] < 128 && isWhitespaceUnit(units[i])) ++i;
  // Empty text lands here too, as does text with a zero unit right after its blanks, whatever
  // follows the zero. The length test comes first so that units[len] is not read.
  if (i == len || units[i] == 0) {
    if (stripAll) return false;
    *outKept = u" ";
    return true;
  }
  // Keep the innermost character of each outer run of white space.
  size_t begin = 0;
  while (begin < len && units[begin] < 128 && isWhitespaceUnit(units[begin])) ++begin;
  size_t end = len;
  while (end > begin && units[end - 1] < 128 && isWhitespaceUnit(units[end - 1])) --end;
  // Some text other than white space is certain by now, so begin < end. For "\n  Hi \n", 7 units,
  // begin goes from 3 to 2 and end from 5 to 6, which keeps " Hi ".
  if (begin > 0) --begin;
  if (end < len) ++end;
  *outKept = text.substr(begin, end - begin);
  return true;
}

bool XMLNode::attribute_entry::needStringValue() const {
  return nameResId == 0 || value.dataType == Res_value::TYPE_NULL ||
         value.dataType == Res_value::TYPE_STRING;
}

// For a namespace node s1 and s2 are prefix and URI; for an element they are URI and name. The
// fields left empty are what getType relies on.
XMLNode::XMLNode(const String8& filename, const String16& s1, const String16& s2, bool isNamespace)
    : mNamespacePrefix(isNamespace ? s1 : String16()),
      mNamespaceUri(isNamespace ? s2 : s1),
      mElementName(isNamespace ? String16() : s2),
      mFilename(filename) {}

XMLNode::XMLNode(const String8& filename) : mFilename(filename) {}

sp<XMLNode> XMLNode::newNamespace(const String8& filename, const String16& prefix,
                                  const String16& uri) {
  return new XMLNode(filename, prefix, uri, true);
}

sp<XMLNode> XMLNode::newElement(const String8& filename, const String16& ns, const String16& name) {
  return new XMLNode(filename, ns, name, false);
}

sp<XMLNode> XMLNode::newCData(const String8& filename) { return new XMLNode(filename); }

XMLNode::type XMLNode::getType() const {
  // The element name is tested first because an element in a namespace has a URI too. A namespace
  // node is known by its URI alone, so it needs a non-empty one.
  if (!mElementName.isEmpty()) return TYPE_ELEMENT;
  if (!mNamespaceUri.isEmpty()) return TYPE_NAMESPACE;
  return TYPE_CDATA;
}

status_t XMLNode::addChild(const sp<XMLNode>& child) {
  return insertChildAt(child, mChildren.size());
}

status_t XMLNode::insertChildAt(const sp<XMLNode>& child, size_t index) {
  if (getType() == TYPE_CDATA) {
    SourcePos(mFilename, mStartLineNumber).error("Child to CDATA node.");
    return UNKNOWN_ERROR;
  }
  // The result is either the new position or a negative status, told apart by sign.
  const ssize_t at = mChildren.insertAt(child, index);
  return at < 0 ? static_cast<status_t>(at) : NO_ERROR;
}

status_t XMLNode::addAttribute(const String16& ns, const String16& name, const String16& value) {
  if (getType() == TYPE_CDATA) {
    SourcePos(mFilename, mStartLineNumber).error("Child to CDATA node.");
    return UNKNOWN_ERROR;
  }
  if (isToolsNamespace(ns)) return NO_ERROR;

  // A name identifier of a package at 0x80 or above may already hold the
  // next creation key; skip it rather than file two attributes under one key.
  // (Keys are sorted: only an identifier at or above it can collide.)
  while (!mAttributeOrder.isEmpty() &&
         mAttributeOrder.keyAt(mAttributeOrder.size() - 1) >= mNextAttributeIndex &&
         mAttributeOrder.indexOfKey(mNextAttributeIndex) >= 0) {
    // If the next key is 0x80000000 and an attribute already has that value as its name
    // identifier, the new attribute gets 0x80000001. Gaps do no harm, since only the order of the
    // keys matters.
    ++mNextAttributeIndex;
  }
  const size_t pos = mAttributes.size();
  const ssize_t grown = mAttributes.resize(pos + 1);
  if (grown < 0) return static_cast<status_t>(grown);
  attribute_entry& e = mAttributes.editItemAt(pos);
  e.index = mNextAttributeIndex++;
  e.ns = ns;
  e.name = name;
  e.string = value;
  const ssize_t filed = mAttributeOrder.add(e.index, static_cast<uint32_t>(pos));
  if (filed < 0) {
    // Takes back the entry added above; without a key it would be missing from any walk of
    // mAttributeOrder.
    mAttributes.pop();
    return static_cast<status_t>(filed);
  }
  return NO_ERROR;
}

const XMLNode::attribute_entry* XMLNode::getAttribute(const String16& ns,
                                                      const String16& name) const {
  for (const attribute_entry& e : mAttributes) {
    if (e.ns == ns && e.name == name) return &e;
  }
  return nullptr;
}

XMLNode::attribute_entry* XMLNode::editAttribute(const String16& ns, const String16& name) {
  return const_cast<attribute_entry*>(getAttribute(ns, name));
}

status_t XMLNode::removeAttribute(size_t index) {
  if (getType() == TYPE_CDATA) return UNKNOWN_ERROR;
  if (index >= mAttributes.size()) return BAD_INDEX;
  // The key is read from the entry itself, so this must come before removeAt.
  mAttributeOrder.removeItem(orderKey(mAttributes[index]));
  mAttributes.removeAt(index);
  // Entries behind the removed one have moved down: with positions 0, 1 and 2 and index 1 removed,
  // 2 becomes 1. The keys stay as they are, so the sort order holds.
  for (size_t i = 0; i < mAttributeOrder.size(); ++i) {
    const uint32_t pos = mAttributeOrder.valueAt(i);
    if (pos > index) mAttributeOrder.replaceValueAt(i, pos - 1);
  }
  return NO_ERROR;
}

ssize_t XMLNode::attributeWithKey(uint32_t key) const {
  const ssize_t i = mAttributeOrder.indexOfKey(key);
  return i < 0 ? -1 : static_cast<ssize_t>(mAttributeOrder.valueAt(i));
}

status_t XMLNode::setAttributeResID(size_t attrIdx, uint32_t resId, size_t* outOtherIdx) {
  if (attrIdx >= mAttributes.size()) return BAD_INDEX;
  attribute_entry& e = mAttributes.editItemAt(attrIdx);
  // Taking the identifier away brings back the creation key, and with it the attribute's
  // document-order place among those without one.
  const uint32_t newKey = resId != 0 ? resId : e.index;
  const ssize_t holder = attributeWithKey(newKey);
  // An attribute is no conflict to itself, so giving it the identifier it already has succeeds.
  if (holder >= 0 && static_cast<size_t>(holder) != attrIdx) {
    if (outOtherIdx != nullptr) *outOtherIdx = static_cast<size_t>(holder);
    return ALREADY_EXISTS;
  }
  // orderKey depends on nameResId, so the old key must go before that field changes, or a stale
  // entry would remain. An attribute created with key 0x80000001 and given 0x01010003 moves ahead
  // of one still at 0x80000000.
  mAttributeOrder.removeItem(orderKey(e));
  e.nameResId = resId;
  const ssize_t filed = mAttributeOrder.add(newKey, static_cast<uint32_t>(attrIdx));
  return filed < 0 ? static_cast<status_t>(filed) : NO_ERROR;
}

void XMLNode::reportDuplicateAttribute(size_t attrIdx, size_t otherIdx) const {
  if (attrIdx >= mAttributes.size() || otherIdx >= mAttributes.size()) return;
  // The temporary String8 objects live until the end of this whole expression, so the pointers
  // passed to error() stay valid during the call.
  SourcePos(mFilename, mStartLineNumber)
      .error("Duplicate attribute '%s' (also given as '%s')",
             describeAttribute(mAttributes[attrIdx]).string(),
             describeAttribute(mAttributes[otherIdx]).string());
}

sp<XMLNode> XMLNode::searchElement(const String16& ns, const String16& name) {
  if (getType() == TYPE_ELEMENT && mNamespaceUri == ns && mElementName == name) return this;
  // A namespace node never matches, but the search passes through it to the element it encloses.
  for (const sp<XMLNode>& child : mChildren) {
    sp<XMLNode> found = child->searchElement(ns, name);
    if (found != nullptr) return found;
  }
  return nullptr;
}

sp<XMLNode> XMLNode::getChildElement(const String16& ns, const String16& name) {
  for (const sp<XMLNode>& child : mChildren) {
    // A child element that declares a namespace is wrapped in a namespace node and is not found
    // here; searchElement does reach it.
    if (child->getType() == TYPE_ELEMENT && child->mNamespaceUri == ns &&
        child->mElementName == name) {
      return child;
    }
  }
  return nullptr;
}

void XMLNode::appendChars(const String16& chars) {
  if (getType() != TYPE_CDATA) {
    SourcePos(mFilename, mStartLineNumber).error("Adding characters to element node.");
    return;
  }
  mChars.append(chars);
}

void XMLNode::appendComment(const String16& comment) {
  if (!mComment.isEmpty()) mComment.append(u"\n", 1);
  mComment.append(comment);
}

void XMLNode::removeWhitespace(bool stripAll) {
  // Children that stay are moved down over removed ones in one pass.
  size_t kept = 0;
  // With stripAll, the children blank, A, blank, B end as A, B: A moves to slot 0, B to slot 1,
  // and the last two slots are cut off. Called on a text node this does nothing, as its own text
  // is its parent's to compact.
  for (size_t i = 0; i < mChildren.size(); ++i) {
    XMLNode* child = mChildren[i].get();
    if (child->getType() != TYPE_CDATA) {
      child->removeWhitespace(stripAll);
    } else {
      String16& text = child->mChars;
      std::u16string_view kept;
      if (!compactWhitespace(std::u16string_view(text.string(), text.size()), stripAll, &kept)) {
        continue;
      }
      // Text that loses nothing is left alone, which saves rewriting the string.
      if (kept.data() != text.string() || kept.size() != text.size()) {
        text.setTo(kept.data(), kept.size());
      }
    }
    if (kept != i) mChildren.editItemAt(kept) = std::move(mChildren.editItemAt(i));
    ++kept;
  }
  // The slots from `kept` on hold removed text nodes or pointers already moved from, so none of
  // them may stay.
  mChildren.removeItemsAt(kept, mChildren.size() - kept);
}

sp<XMLNode> XMLNode::clone() const {
  sp<XMLNode> copy = new XMLNode(mFilename);
  copy->mNamespacePrefix = mNamespacePrefix;
  copy->mNamespaceUri = mNamespaceUri;
  copy->mElementName = mElementName;
  // Children are cloned one by one because copying the sp pointers would make both trees share
  // nodes.
  for (const sp<XMLNode>& child : mChildren) copy->mChildren.add(child->clone());
  copy->mAttributes = mAttributes;
  copy->mAttributeOrder = mAttributeOrder;
  // Carried over so that attributes added to the copy get keys after those it already has.
  copy->mNextAttributeIndex = mNextAttributeIndex;
  copy->mChars = mChars;
  copy->mCharsValue = mCharsValue;
  copy->mComment = mComment;
  copy->mStartLineNumber = mStartLineNumber;
  copy->mEndLineNumber = mEndLineNumber;
  copy->mUTF8 = mUTF8;
  return copy;
}

status_t parseXMLResource(const sp<MivoFile>& file, ResXMLTree* outTree, bool stripAll,
                          bool keepComments) {
  // The document XMLNode::parse, removeWhitespace and flatten would make,
  // written without the tree.
  sp<MivoFile> rsc = new MivoFile(String8(), MivoGroupEntry(), String8());
  const status_t err = flattenXMLSource(file, rsc, stripAll, !keepComments);
  if (err != NO_ERROR) return err;
  // The final true asks for a copy of the bytes, needed because `rsc` and its buffer are released
  // on return.
  return outTree->setTo(rsc->getData(), rsc->getSize(), true);
}
