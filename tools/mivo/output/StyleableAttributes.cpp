/*
 * Resolves the attributes of one styleable to resource identifiers and gives each its index in a
 * sorted array of them. The constructor looks up every entry, gathers the identifiers, sorts them
 * without duplicates and only then assigns indexes. getAttributeComment separately fetches an
 * attribute's comments from the tree's nested R and attr tables.
 */
#include "output/StyleableAttributes.h"

#include <algorithm>
#include <cstdio>

#include "input/MivoAssets.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableFormat.h"

using namespace quorvex;

namespace {

// The identifier of the attribute `name` in the tree's package (or the
// package its name gives), with its type-spec flags; 0 when absent.
uint32_t lookUpAttribute(const MivoAssets& assets, const String8& name, uint32_t* outFlags) {
  static const String16 attrType(u"attr");
  const String16 name16(name);
  const String16 package16(assets.getPackage());
  *outFlags = 0;
  return assets.getIncludedResources().identifierForName(
      name16.string(), name16.size(), attrType.string(), attrType.size(), package16.string(),
      package16.size(), outFlags);
}

// A nested table of the tree's symbols, or null; never creates one.
sp<MivoSymbols> nestedTable(const KeyedVector<String8, sp<MivoSymbols>>& tables, const char* name) {
  const ssize_t i = tables.indexOfKey(String8(name));
  return i >= 0 ? tables.valueAt(static_cast<size_t>(i)) : nullptr;
}

}  // namespace

StyleableAttributes::StyleableAttributes(const MivoAssets& assets, const String8& flatName,
                                         const MivoSymbols& styleable) {
  const KeyedVector<String8, MivoSymbolEntry>& entries = styleable.getSymbols();
  for (size_t i = 0; i < entries.size(); i++) {
    // A reference, because the attribute below stores this entry's address: it is valid only as
    // long as the styleable's table.
    const MivoSymbolEntry& entry = entries.valueAt(i);
    uint32_t flags = 0;
    const uint32_t found = lookUpAttribute(assets, entry.name, &flags);
    // A non-zero integer in the entry itself takes precedence over the identifier that was looked
    // up. The lookup still runs, since its flags tell whether the attribute is public.
    const bool ownValue = entry.typeCode == MivoSymbolEntry::TYPE_INT32 && entry.int32Val != 0;
    const bool linkIsPublic = (flags & ResTable_typeSpec::SPEC_PUBLIC) != 0;
    StyleableAttribute attr{&entry, ownValue ? static_cast<uint32_t>(entry.int32Val) : found,
                            ownValue || linkIsPublic, linkIsPublic, 0};
    if (attr.id == 0) {
      fprintf(stderr, "ERROR: In <declare-styleable> %s, unable to find attribute %s\n",
              flatName.string(), entry.name.string());
      // The loop goes on after a failure, so one run reports every missing attribute.
      mOk = false;
    }
    mAttributes.push_back(attr);
    mIds.push_back(attr.id);
  }

  std::sort(mIds.begin(), mIds.end());
  // unique drops only neighbouring duplicates, so the sort must come first.
  mIds.erase(std::unique(mIds.begin(), mIds.end()), mIds.end());
  // Two names for one attribute share its index: each keeps its constant.
  for (StyleableAttribute& attr : mAttributes) {
    // Every attribute's id is in mIds, so lower_bound finds it exactly. Ids 5, 2, 5 give the array
    // 2, 5 and the indexes 1, 0, 1.
    attr.index =
        static_cast<size_t>(std::lower_bound(mIds.begin(), mIds.end(), attr.id) - mIds.begin());
  }
}

String16 getAttributeComment(const MivoAssets& assets, const String8& name,
                             String16* outTypeComment) {
  const sp<MivoSymbols> r = nestedTable(assets.getSymbols(), "R");
  const sp<MivoSymbols> attrs = r != nullptr ? nestedTable(r->getNestedSymbols(), "attr") : nullptr;
  // Without an attr table the result is empty and `outTypeComment` is left as the caller set it.
  if (attrs == nullptr) return String16();
  if (outTypeComment != nullptr) *outTypeComment = attrs->getTypeComment(name);
  return attrs->getComment(name);
}
