// The steps of XML compilation that need the resource table: the resource
// identifiers of attribute names, and the typed values of attributes.
#include "common/SourcePos.h"
#include "compile/table/ResourceTable.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoAssets.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

// Visits the whole tree even after a failure, so one run reports the bad attributes of all
// elements; a failure here or in a child only turns the final result into UNKNOWN_ERROR.
status_t XMLNode::assignResourceIds(const sp<MivoAssets>& assets, const ResourceTable* table) {
  bool hasErrors = false;
  if (getType() == TYPE_ELEMENT) {
    const String16 attr16("attr");
    const String16 appPackage(assets->getPackage());
    for (size_t i = 0; i < mAttributes.size(); ++i) {
      const attribute_entry& e = mAttributes[i];
      // A name skipped here gets no identifier from this method, and with nameResId 0 flatten
      // keeps it out of the resource map.
      if (e.ns.isEmpty()) continue;
      bool nsIsPublic = true;
      const String16 pkg = getNamespaceResourcePackage(appPackage, e.ns, &nsIsPublic);
      // Other namespaces carry no resources.
      if (pkg.isEmpty()) continue;

      // Without a table only the included resources are asked, so attributes the app itself
      // declares are not found, and nsIsPublic plays no part.
      const uint32_t res = table != nullptr ? table->getResId(pkg, attr16, e.name, nsIsPublic)
                                            : assets->getIncludedResources().identifierForName(
                                                  e.name.string(), e.name.size(), attr16.string(),
                                                  attr16.size(), pkg.string(), pkg.size());
      if (res == 0) {
        SourcePos(mFilename, mStartLineNumber)
            .error("No resource identifier found for attribute '%s' in package '%s'\n",
                   String8(e.name).string(), String8(pkg).string());
        hasErrors = true;
        continue;
      }
      size_t other = 0;
      // Two prefixes can lead to one identifier: app:own and own:own both resolve to 0x7f010000,
      // so the second is refused, keeps 0 and is reported together with the first, whose index
      // comes back in `other`.
      const status_t err = setAttributeResID(i, res, &other);
      if (err == ALREADY_EXISTS) {
        reportDuplicateAttribute(i, other);
        hasErrors = true;
      } else if (err != NO_ERROR) {
        hasErrors = true;
      }
    }
  }
  for (const sp<XMLNode>& child : mChildren) {
    if (child->assignResourceIds(assets, table) != NO_ERROR) hasErrors = true;
  }
  return hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}

// Run assignResourceIds first, since each value is parsed against e.nameResId. The table must not
// be null here, unlike there.
status_t XMLNode::parseValues(const sp<MivoAssets>& assets, ResourceTable* table) {
  bool hasErrors = false;
  if (getType() == TYPE_ELEMENT) {
    const ResTable& included = assets->getIncludedResources();
    const String16 defPackage(assets->getPackage());
    const SourcePos pos(mFilename, mStartLineNumber);
    for (attribute_entry& e : mAttributes) {
      // Parsing can create resources, as "@+id/made" does; they take this position as their own.
      table->setCurrentXmlPos(pos);
      // The text as written: parsing replaces e.string.
      const String16 text(e.string);
      AccessorCookie ac(pos, e.name, text);
      if (!included.stringToValue(&e.value, &e.string, text.string(), text.size(), true, true,
                                  e.nameResId, nullptr, &defPackage, table, &ac)) {
        hasErrors = true;
      }
    }
  }
  for (const sp<XMLNode>& child : mChildren) {
    if (child->parseValues(assets, table) != NO_ERROR) hasErrors = true;
  }
  return hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}
