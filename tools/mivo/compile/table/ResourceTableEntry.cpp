// The values of one resource: single items, bags and their keys, and the
// comments of a resource name.
#include "compile/table/ResourceTable.h"

using namespace quorvex;

// A null styleSpans leaves style empty, so plain and styled values are built the same way.
ResourceTable::Item::Item(const SourcePos& pos, bool id, const String16& val,
                          const Vector<StringPool::entry_style_span>* styleSpans, int32_t fmt)
    : sourcePos(pos), isId(id), value(val), format(fmt) {
  if (styleSpans != nullptr) style = *styleSpans;
}

// RefBase is built afresh rather than copied: the reference count belongs to the object, and the
// copy starts without the holders of the original.
ResourceTable::Entry::Entry(const Entry& entry)
    : RefBase(),
      mName(entry.mName),
      mParent(entry.mParent),
      mType(entry.mType),
      mItem(entry.mItem),
      mItemFormat(entry.mItemFormat),
      mBag(entry.mBag),
      mNameIndex(entry.mNameIndex),
      mParentId(entry.mParentId),
      mPos(entry.mPos) {}

// Replaces the contents but leaves RefBase alone, since whoever holds this entry goes on holding
// it. A new field has to be added both here and in the copy constructor.
ResourceTable::Entry& ResourceTable::Entry::operator=(const Entry& entry) {
  mName = entry.mName;
  mParent = entry.mParent;
  mType = entry.mType;
  mItem = entry.mItem;
  mItemFormat = entry.mItemFormat;
  mBag = entry.mBag;
  mNameIndex = entry.mNameIndex;
  mParentId = entry.mParentId;
  mPos = entry.mPos;
  return *this;
}

// Turns an undecided entry into a bag and may be called again on a bag without effect. An entry
// that holds a single item keeps it, and the error names both places.
status_t ResourceTable::Entry::makeItABag(const SourcePos& pos) {
  if (mType == TYPE_BAG) return NO_ERROR;
  if (mType == TYPE_UNKNOWN) {
    mType = TYPE_BAG;
    return NO_ERROR;
  }
  pos.error(
      "Resource entry %s is already defined as a single item.\n"
      "%s:%d: Originally defined here.\n",
      String8(mName).c_str(), mItem.sourcePos.file.c_str(), mItem.sourcePos.line);
  return UNKNOWN_ERROR;
}

status_t ResourceTable::Entry::setItem(const SourcePos& pos, const String16& value,
                                       const Vector<StringPool::entry_style_span>* style,
                                       int32_t format, bool overwrite) {
  if (mType == TYPE_BAG) {
    // An empty bag has no item whose position could be given as the first definition.
    if (mBag.isEmpty()) {
      pos.error("Resource entry %s is already defined as a bag.", String8(mName).c_str());
    } else {
      const Item& first = mBag.valueAt(0);
      pos.error(
          "Resource entry %s is already defined as a bag.\n"
          "%s:%d: Originally defined here.\n",
          String8(mName).c_str(), first.sourcePos.file.c_str(), first.sourcePos.line);
    }
    return UNKNOWN_ERROR;
  }
  // The bag test comes first, so overwrite can replace an item by an item but never a bag.
  if (mType != TYPE_UNKNOWN && !overwrite) {
    pos.error(
        "Resource entry %s is already defined.\n"
        "%s:%d: Originally defined here.\n",
        String8(mName).c_str(), mItem.sourcePos.file.c_str(), mItem.sourcePos.line);
    return UNKNOWN_ERROR;
  }
  mType = TYPE_ITEM;
  // The format goes to mItemFormat, which prepareFlatten() reads for single items; the format
  // inside Item is read for bag items.
  mItem = Item(pos, false, value, style);
  mItemFormat = format;
  return NO_ERROR;
}

status_t ResourceTable::Entry::addToBag(const SourcePos& pos, const String16& key,
                                        const String16& value,
                                        const Vector<StringPool::entry_style_span>* style,
                                        bool replace, bool isId, int32_t format) {
  status_t err = makeItABag(pos);
  if (err != NO_ERROR) return err;

  const ssize_t existing = mBag.indexOfKey(key);
  if (existing >= 0 && !replace) {
    const Item& item = mBag.valueAt(existing);
    pos.error(
        "Resource entry %s already has bag item %s.\n"
        "%s:%d: Originally defined here.\n",
        String8(mName).c_str(), String8(key).c_str(), item.sourcePos.file.c_str(),
        item.sourcePos.line);
    return UNKNOWN_ERROR;
  }
  // Adds the key or overwrites its value. A negative result is an error code; any other is a
  // position and is reported as NO_ERROR.
  const ssize_t added = mBag.replaceValueFor(key, Item(pos, isId, value, style, format));
  return added < 0 ? static_cast<status_t>(added) : NO_ERROR;
}

status_t ResourceTable::Entry::emptyBag(const SourcePos& pos) {
  // An undecided entry becomes a bag here, so this also makes a bag that has no items yet.
  status_t err = makeItABag(pos);
  if (err != NO_ERROR) return err;
  mBag.clear();
  return NO_ERROR;
}

status_t ResourceTable::Entry::removeFromBag(const String16& key) {
  // An entry that is no bag counts as success, while a bag without the key gives NAME_NOT_FOUND.
  if (mType != TYPE_BAG) return NO_ERROR;
  return mBag.removeItem(key) >= 0 ? NO_ERROR : static_cast<status_t>(NAME_NOT_FOUND);
}

namespace {

// Joins `text` to `to` with a newline between.
void appendLine(String16& to, const String16& text) {
  if (!to.isEmpty()) to += String16("\n");
  to += text;
}

}  // namespace

void ResourceTable::ConfigList::appendComment(const String16& comment, bool onlyIfEmpty) {
  if (comment.isEmpty()) return;
  // With onlyIfEmpty the first comment stays and later ones are dropped.
  if (onlyIfEmpty && !mComment.isEmpty()) return;
  appendLine(mComment, comment);
}

void ResourceTable::ConfigList::appendTypeComment(const String16& comment) {
  if (comment.isEmpty()) return;
  appendLine(mTypeComment, comment);
}
