/*
 * Copies the version of the included platform package into the options.
 * extractPlatformBuildVersion finds that package through a known attribute identifier, opens the
 * manifest stored with it and passes the parsed tree to readPlatformManifest. That function moves
 * to the <manifest> element and fills only options that are still empty, so values set beforehand
 * win.
 */
#include "compile/pipeline/PlatformBuildVersion.h"

#include <cstdio>
#include <memory>

#include "cli/Bundle.h"
#include "compile/table/TableLookup.h"
#include "inspect/MivoXml.h"
#include "quorvexfw/Asset.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// The first attribute of the platform package: present exactly when the
// platform package is among the included ones.
constexpr uint32_t kFirstPlatformAttr = 0x01010000;

bool definesCompileSdkVersion(const ResTable& table) {
  static const bool defined = [&table] {
    const std::u16string_view name = u"compileSdkVersion";
    // An identifier of 0 means that the name is not defined; 4 and 7 are the lengths of "attr" and
    // "quorvex".
    return table.identifierForName(name.data(), name.size(), u"attr", 4, u"quorvex", 7) != 0;
  }();
  return defined;
}

}  // namespace

// Needs a tree that stands before <manifest>, since it only reads forward. With empty options,
// versionCode 28 sets the platform version code to "28" and, with `haveCompileSdk`, the compile
// SDK version to 28.
status_t readPlatformManifest(ResXMLTree& tree, Bundle* bundle, bool haveCompileSdk) {
  int depth = 0;
  ResXMLParser::event_code_t code;
  bool found = false;
  while ((code = MivoXml::nextTag(tree, &depth)) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code != ResXMLParser::START_TAG) continue;
    String8 name;
    if (!MivoXml::getElementName(tree, &name)) {
      fprintf(stderr, "ERROR: failed to get XML element name (bad string pool)\n");
      return UNKNOWN_ERROR;
    }
    if (name == "manifest") {
      found = true;
      break;
    }
  }
  if (!found) {
    fprintf(stderr, "ERROR: no <manifest> tag found in platform QuorvexManifest.xml\n");
    return UNKNOWN_ERROR;
  }

  String8 error;
  // The default of -1 marks a missing code, so 0 still counts as a version and a negative one is
  // ignored.
  const int32_t versionCode = MivoXml::getIntegerAttribute(tree, VERSION_CODE_ATTR, -1, &error);
  if (!error.isEmpty()) {
    fprintf(stderr, "ERROR: failed to get platform version code\n");
    return UNKNOWN_ERROR;
  }
  if (versionCode >= 0) {
    if (bundle->getPlatformVersionCode().isEmpty()) {
      bundle->setPlatformVersionCode(String8::format("%d", versionCode));
    }
    if (haveCompileSdk && bundle->getCompileSdkVersion() == 0) {
      bundle->setCompileSdkVersion(versionCode);
    }
  }

  // `error` is known to be empty here, so it can be used again. A failure from here on leaves the
  // version code already stored in `bundle`.
  const String8 versionName = MivoXml::getAttribute(tree, VERSION_NAME_ATTR, &error);
  if (!error.isEmpty()) {
    fprintf(stderr, "ERROR: failed to get platform version name\n");
    return UNKNOWN_ERROR;
  }
  if (!versionName.isEmpty()) {
    if (bundle->getPlatformVersionName().isEmpty()) bundle->setPlatformVersionName(versionName);
    if (haveCompileSdk && bundle->getCompileSdkVersionCodename().isEmpty()) {
      bundle->setCompileSdkVersionCodename(versionName);
    }
  }
  return NO_ERROR;
}

status_t extractPlatformBuildVersion(AssetManager& assets, Bundle* bundle) {
  const ResTable* table = assets.getResources(false);
  if (table == nullptr) return NO_ERROR;
  const ssize_t block = findResourceBlock(*table, kFirstPlatformAttr);
  if (block < 0) return NO_ERROR;
  // The cookie tells which of the included packages the block came from, so that the manifest of
  // that same package is opened.
  const int32_t cookie = table->getTableCookie(static_cast<size_t>(block));
  if (cookie == 0) return NO_ERROR;

  // Declared before `tree`, so the asset and its buffer outlive the parsing.
  std::unique_ptr<Asset> asset(
      assets.openNonAsset(cookie, "QuorvexManifest.xml", Asset::ACCESS_STREAMING));
  if (asset == nullptr) {
    fprintf(stderr, "ERROR: Platform QuorvexManifest.xml not found\n");
    return UNKNOWN_ERROR;
  }
  ResXMLTree tree;
  const void* data = asset->getBuffer(true);
  if (data == nullptr ||
      tree.setTo(data, static_cast<size_t>(asset->getLength()), true) != NO_ERROR) {
    fprintf(stderr, "ERROR: Platform QuorvexManifest.xml is corrupt\n");
    return UNKNOWN_ERROR;
  }
  return readPlatformManifest(tree, bundle, definesCompileSdkVersion(*table));
}
