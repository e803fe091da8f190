/*
 * Loads one XML resource of a package and collects the category of each aid-group directly under a
 * top-level service element of the wanted kind. Depth from the tag walk, together with a flag for
 * the current top element, decides which groups count.
 */
#include "inspect/NfcAidCategories.h"

#include "inspect/MivoXml.h"
#include "inspect/PackageDocument.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

Vector<String8> getNfcAidCategories(AssetManager& assets, int32_t cookie,
                                    const String8& packagePath, const DynamicRefTable* refTable,
                                    const String8& xmlPath, bool offHost, String8* outError) {
  Vector<String8> categories;
  // Declared before the tree so that it is destroyed after it, as the tree reads the asset's
  // buffer in place.
  AssetPtr asset;
  ResXMLTree tree(refTable);
  switch (loadDocument(assets, cookie, packagePath, xmlPath.string(), &asset, &tree)) {
    case Document::kMissing:
      *outError = "xml resource does not exist";
      return categories;
    case Document::kCorrupt:
      *outError = "xml resource is corrupt";
      return categories;
    case Document::kLoaded:
      break;
  }

  const char* serviceTag = offHost ? "offhost-apdu-service" : "host-apdu-service";
  bool withinService = false;
  int depth = 0;
  ResXMLParser::event_code_t code;
  while ((code = MivoXml::nextTag(tree, &depth)) == ResXMLParser::START_TAG ||
         code == ResXMLParser::END_TAG) {
    if (code == ResXMLParser::END_TAG) {
      // Depth is already lowered here: closing an aid-group gives 1 and keeps the flag, closing
      // the service gives 0 and clears it.
      if (depth < 1) withinService = false;
      continue;
    }
    String8 tag;
    if (!MivoXml::getElementName(tree, &tag)) {
      *outError = "failed to get XML element name (bad string pool)";
      return categories;
    }
    if (depth == 1) {
      withinService = tag == serviceTag;
    } else if (depth == 2 && withinService && tag == "aid-group") {
      String8 error;
      const String8 category = MivoXml::getAttribute(tree, CATEGORY_ATTR, &error);
      if (!error.isEmpty()) {
        *outError = error;
        return categories;
      }
      // A group without a category adds an empty string, since absence sets no error.
      categories.add(category);
    }
  }
  if (code == ResXMLParser::BAD_DOCUMENT) *outError = "xml resource is corrupt";
  return categories;
}
