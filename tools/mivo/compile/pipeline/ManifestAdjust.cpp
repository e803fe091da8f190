// Edits the parsed manifest tree to match the command's options before it is compiled, and builds
// the small manifest that goes into each split other than the base. Values travel both ways
// through the bundle: options are written into the tree, then the versions and minimum SDK level
// that ended up there are read back into the bundle. The split manifests are generated later and
// take their version code from the bundle, so the main manifest has to be adjusted first. It also
// has to be adjusted before the tables are flattened, because the round icon step may add entries
// to the resource table.
#define LOG_TAG "mivo"

#include "compile/pipeline/ManifestAdjust.h"

#include <cstdio>

#include "archive/ZipEntry.h"
#include "cli/Bundle.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "compile/pipeline/XmlCompile.h"
#include "log/log.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

// The first platform level with round icons.
constexpr uint32_t kRoundIconSdkLevel = 26;

// Built on the first call and shared afterwards, so attribute lookups need not convert the
// namespace again.
const String16& platformNs() {
  static const String16 ns(RESOURCES_QUORVEX_NAMESPACE);
  return ns;
}

// A null value means the option was not given, and counts as success. When `replace` is true the
// bundle's error-on-failed-insert setting has no effect, since an existing attribute is then
// simply overwritten.
bool insertPlatformAttr(Bundle* bundle, const sp<XMLNode>& node, const char* attr,
                        const char* value, bool replace) {
  return addTagAttribute(node, RESOURCES_QUORVEX_NAMESPACE, attr, value,
                         bundle->getErrorOnFailedInsert(), replace);
}

// A copy of the platform attribute's value, or null when it is absent.
const String16* platformAttrValue(const sp<XMLNode>& node, const char* attr) {
  const XMLNode::attribute_entry* entry = node->getAttribute(platformNs(), String16(attr));
  // The pointer leads to the string held in the node's attribute entry, so use it before changing
  // the node's attributes again, as the callers here do.
  return entry != nullptr ? &entry->string : nullptr;
}

// An empty list gives 0. Entries for levels 0, 21 and 26 give 26.
uint32_t highestSdkLevel(const ResourceTable::ConfigList& list) {
  uint32_t level = 0;
  const auto& entries = list.getEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries.keyAt(i).sdkVersion > level) level = entries.keyAt(i).sdkVersion;
  }
  return level;
}

// The name parts are kept beside the list because the round icon step needs them to write a
// reference and to add entries.
struct ResourceRef {
  String16 package;
  String16 type;
  String16 name;
  sp<ResourceTable::ConfigList> list;
};

// False both for text that is not a usable reference and for a reference with no list in the
// table, so `list` may be dereferenced only after true.
bool resolveRef(const String16& ref, ResourceTable* table, ResourceRef* out) {
  if (!ResTable::expandResourceRef(ref.string(), ref.size(), &out->package, &out->type, &out->name,
                                   nullptr, &table->getAssetsPackage())) {
    return false;
  }
  out->list = findEntry(out->package, out->type, out->name, table);
  return out->list != nullptr;
}

bool applyVersions(Bundle* bundle, const sp<XMLNode>& manifest) {
  if (!insertPlatformAttr(bundle, manifest, "versionCode", bundle->getVersionCode(),
                          bundle->getReplaceVersion())) {
    return false;
  }
  // Reads back whichever value won. With 5 in the manifest and 7 in the options, both end as 7
  // when replacing; otherwise the manifest keeps 5 and the bundle takes 5, unless the insert is
  // set to fail. Split manifests are thereby given the same code as the main one.
  if (const String16* code = platformAttrValue(manifest, "versionCode")) {
    bundle->setVersionCode(String8(*code).string());
  }
  if (!insertPlatformAttr(bundle, manifest, "versionName", bundle->getVersionName(),
                          bundle->getReplaceVersion())) {
    return false;
  }
  if (const String16* name = platformAttrValue(manifest, "versionName")) {
    bundle->setVersionName(String8(*name).string());
  }
  return true;
}

bool applySdkLevels(Bundle* bundle, const sp<XMLNode>& manifest) {
  sp<XMLNode> usesSdk = manifest->getChildElement(String16(), String16("uses-sdk"));
  if (bundle->getMinSdkVersion() != nullptr || bundle->getTargetSdkVersion() != nullptr ||
      bundle->getMaxSdkVersion() != nullptr) {
    // The element is created only when at least one level was given as an option, and it goes in
    // front of the manifest's other children. Levels already in the manifest are not replaced.
    if (usesSdk == nullptr) {
      usesSdk = XMLNode::newElement(manifest->getFilename(), String16(), String16("uses-sdk"));
      manifest->insertChildAt(usesSdk, 0);
    }
    if (!insertPlatformAttr(bundle, usesSdk, "minSdkVersion", bundle->getMinSdkVersion(), false) ||
        !insertPlatformAttr(bundle, usesSdk, "targetSdkVersion", bundle->getTargetSdkVersion(),
                            false) ||
        !insertPlatformAttr(bundle, usesSdk, "maxSdkVersion", bundle->getMaxSdkVersion(), false)) {
      return false;
    }
  }
  // Done without any option too, so a level that only the manifest states still reaches the
  // bundle.
  if (usesSdk != nullptr) {
    if (const String16* min = platformAttrValue(usesSdk, "minSdkVersion")) {
      bundle->setMinSdkVersion(String8(*min).string());
    }
  }
  return true;
}

// These attributes describe the platform compiled against, so values from the bundle replace what
// the manifest says. A zero or empty value means unknown and leaves the manifest as it is. The two
// platformBuildVersion attributes carry no namespace, unlike the compileSdk ones.
bool applyPlatformVersion(Bundle* bundle, const sp<XMLNode>& manifest) {
  if (bundle->getCompileSdkVersion() != 0 &&
      !insertPlatformAttr(bundle, manifest, "compileSdkVersion",
                          String8::format("%d", bundle->getCompileSdkVersion()).string(), true)) {
    return false;
  }
  if (!bundle->getCompileSdkVersionCodename().isEmpty() &&
      !insertPlatformAttr(bundle, manifest, "compileSdkVersionCodename",
                          bundle->getCompileSdkVersionCodename().string(), true)) {
    return false;
  }
  const bool failOnInsert = bundle->getErrorOnFailedInsert();
  if (!bundle->getPlatformVersionCode().isEmpty() &&
      !addTagAttribute(manifest, "", "platformBuildVersionCode",
                       bundle->getPlatformVersionCode().string(), failOnInsert, true)) {
    return false;
  }
  if (!bundle->getPlatformVersionName().isEmpty() &&
      !addTagAttribute(manifest, "", "platformBuildVersionName",
                       bundle->getPlatformVersionName().string(), failOnInsert, true)) {
    return false;
  }
  return true;
}

// The components of the application keep working under the new package
// name: their relative class names are made absolute in the old one.
bool renamePackage(Bundle* bundle, const sp<XMLNode>& manifest) {
  XMLNode::attribute_entry* attr = manifest->editAttribute(String16(), String16("package"));
  if (attr == nullptr) {
    fprintf(stderr, "package name is required with --rename-manifest-package.\n");
    return false;
  }
  // The old name must be copied before the attribute is overwritten, because the class names below
  // are completed with it. If com.example.a is renamed to com.example.b, the activity ".Main"
  // becomes "com.example.a.Main", where the class really is.
  const String8 origPackage(attr->string);
  attr->string = String16(bundle->getManifestPackageNameOverride());

  const sp<XMLNode> application = manifest->getChildElement(String16(), String16("application"));
  if (application == nullptr) return true;
  const String16 name("name");
  fullyQualifyClassName(origPackage, application, name);
  fullyQualifyClassName(origPackage, application, String16("backupAgent"));
  for (const sp<XMLNode>& child : application->getChildren()) {
    if (child->getType() != XMLNode::TYPE_ELEMENT || !child->getElementNamespace().isEmpty()) {
      continue;
    }
    const String8 tag(child->getElementName());
    if (tag == "activity" || tag == "service" || tag == "receiver" || tag == "provider") {
      fullyQualifyClassName(origPackage, child, name);
    } else if (tag == "activity-alias") {
      fullyQualifyClassName(origPackage, child, name);
      // An alias names a second class, the activity it opens, which needs the same treatment.
      fullyQualifyClassName(origPackage, child, String16("targetActivity"));
    }
  }
  return true;
}

void renameInstrumentationTargets(Bundle* bundle, const sp<XMLNode>& manifest) {
  const String16 target(bundle->getInstrumentationPackageNameOverride());
  for (const sp<XMLNode>& child : manifest->getChildren()) {
    if (child->getType() != XMLNode::TYPE_ELEMENT || !child->getElementNamespace().isEmpty() ||
        child->getElementName() != String16("instrumentation")) {
      continue;
    }
    XMLNode::attribute_entry* attr = child->editAttribute(platformNs(), String16("targetPackage"));
    // An instrumentation without a targetPackage is left without one; only existing values are
    // redirected.
    if (attr != nullptr) attr->string = target;
  }
}

}  // namespace

// Sets one attribute and returns false only on failure. An existing attribute is overwritten if
// `replaceExisting` is set; otherwise it is an error or silently kept, depending on
// `errorOnFailedInsert`. A null or empty `ns8` means no namespace.
bool addTagAttribute(const sp<XMLNode>& node, const char* ns8, const char* attr8, const char* value,
                     bool errorOnFailedInsert, bool replaceExisting) {
  if (value == nullptr) return true;
  const String16 ns(ns8 != nullptr ? ns8 : "");
  const String16 attr(attr8);
  XMLNode::attribute_entry* existing = node->editAttribute(ns, attr);
  if (existing != nullptr) {
    if (replaceExisting) {
      existing->string = String16(value);
      return true;
    }
    if (errorOnFailedInsert) {
      fprintf(stderr,
              "Error: QuorvexManifest.xml already defines %s (in %s); cannot insert new value "
              "%s.\n",
              attr8, String8(ns).string(), value);
      return false;
    }
    return true;
  }
  return node->addAttribute(ns, attr, String16(value)) == NO_ERROR;
}

void fullyQualifyClassName(const String8& package, const sp<XMLNode>& node,
                           const String16& attrName) {
  XMLNode::attribute_entry* attr = node->editAttribute(platformNs(), attrName);
  if (attr == nullptr) return;
  const String8 name(attr->string);
  // The leading dot is tested first, since such a name also contains a dot. In package
  // com.example, ".Main" and "Main" both become "com.example.Main", while "org.other.Main" is
  // already complete and stays.
  if (name.string()[0] == '.') {
    attr->string = String16(package + name);
  } else if (name.find(".") < 0) {
    attr->string = String16(package + "." + name);
  }
}

sp<ResourceTable::ConfigList> findEntry(const String16& packageStr, const String16& typeStr,
                                        const String16& nameStr, ResourceTable* table) {
  return table->getConfigList(packageStr, typeStr, nameStr);
}

// When the icon has entries for level 26 or above and the round icon has none, a newer device
// would resolve the round icon to its older entry. The round icon is therefore given an entry for
// each of those newer configurations, referring to the icon. With the icon at levels 0 and 26 and
// the round icon at 0, one entry is added, at 26.
void massageRoundIconSupport(const String16& iconRef, const String16& roundIconRef,
                             ResourceTable* table) {
  ResourceRef icon;
  if (!resolveRef(iconRef, table, &icon)) return;
  if (highestSdkLevel(*icon.list) < kRoundIconSdkLevel) return;
  ResourceRef round;
  if (!resolveRef(roundIconRef, table, &round)) return;
  // This also covers both attributes naming the same resource, so the loop below does not add to
  // the list it is walking.
  if (highestSdkLevel(*round.list) >= kRoundIconSdkLevel) return;

  const String16 value(String8::format("@%s:%s/%s", String8(icon.package).string(),
                                       String8(icon.type).string(), String8(icon.name).string()));
  const auto& entries = icon.list->getEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ConfigDescription& config = entries.keyAt(i);
    if (config.sdkVersion < kRoundIconSdkLevel) continue;
    table->addEntry(SourcePos(), round.package, round.type, round.name, value, nullptr, &config);
  }
}

// Expects resource identifiers to be assigned already and the tree not yet compiled. On failure
// the tree may be partly changed, and the caller gives up without compiling it.
status_t massageManifest(Bundle* bundle, ResourceTable* table, const sp<XMLNode>& root) {
  const sp<XMLNode> manifest = root->searchElement(String16(), String16("manifest"));
  if (manifest == nullptr) {
    fprintf(stderr, "No <manifest> tag.\n");
    return UNKNOWN_ERROR;
  }
  if (!applyVersions(bundle, manifest) || !applySdkLevels(bundle, manifest) ||
      !applyPlatformVersion(bundle, manifest)) {
    return UNKNOWN_ERROR;
  }

  if (bundle->getDebugMode()) {
    const sp<XMLNode> application = manifest->getChildElement(String16(), String16("application"));
    // A debuggable attribute already in the manifest is kept, even if it is "false", or reported
    // as an error if the bundle asks for that.
    if (application != nullptr &&
        !insertPlatformAttr(bundle, application, "debuggable", "true", false)) {
      return UNKNOWN_ERROR;
    }
  }

  if (bundle->getManifestPackageNameOverride() != nullptr && !renamePackage(bundle, manifest)) {
    return UNKNOWN_ERROR;
  }
  if (bundle->getInstrumentationPackageNameOverride() != nullptr) {
    renameInstrumentationTargets(bundle, manifest);
  }

  const sp<XMLNode> application = manifest->getChildElement(String16(), String16("application"));
  if (application != nullptr) {
    const String16* icon = platformAttrValue(application, "icon");
    const String16* roundIcon = platformAttrValue(application, "roundIcon");
    if (icon != nullptr && roundIcon != nullptr) {
      massageRoundIconSupport(*icon, *roundIcon, table);
    }
  }

  const XMLNode::attribute_entry* featureName =
      manifest->getAttribute(String16(), String16("featureName"));
  // A feature names its split after itself: featureName "camera" gives split "feature_camera".
  if (featureName != nullptr) {
    const String16 split = String16("feature_") + featureName->string;
    const status_t err = manifest->addAttribute(String16(), String16("split"), split);
    if (err != NO_ERROR) {
      ALOGE("Failed to insert split name into QuorvexManifest.xml");
      return err;
    }
  }
  return NO_ERROR;
}

status_t generateQuorvexManifestForSplit(Bundle* bundle, const sp<MivoAssets>& assets,
                                         const sp<VixSplit>& split, const sp<MivoFile>& outFile,
                                         ResourceTable* table) {
  const String8 filename("QuorvexManifest.xml");
  const String16 quorvexPrefix("quorvex");
  const sp<XMLNode> root = XMLNode::newNamespace(filename, quorvexPrefix, platformNs());

  const sp<XMLNode> manifest = XMLNode::newElement(filename, String16(), String16("manifest"));
  // Renaming changes only the main manifest's tree, not the package stored in the assets, so the
  // override is looked up again here to keep the split under the same package name as the base.
  const char* packageName = bundle->getManifestPackageNameOverride();
  addTagAttribute(manifest, "", "package",
                  packageName != nullptr ? packageName : assets->getPackage().string(), true, true);
  addTagAttribute(manifest, RESOURCES_QUORVEX_NAMESPACE, "versionCode", bundle->getVersionCode(),
                  true, true);
  if (!bundle->getRevisionCode().isEmpty()) {
    addTagAttribute(manifest, RESOURCES_QUORVEX_NAMESPACE, "revisionCode",
                    bundle->getRevisionCode().string(), true, true);
  }
  // The name is prefixed, so a split whose safe name is "hdpi" is called "config.hdpi".
  addTagAttribute(manifest, "", "split",
                  (String8("config.") + split->getPackageSafeName()).string(), true, true);

  const sp<XMLNode> application =
      XMLNode::newElement(filename, String16(), String16("application"));
  // Tells the platform not to look for code in this split.
  addTagAttribute(application, RESOURCES_QUORVEX_NAMESPACE, "hasCode", "false", true, true);

  manifest->addChild(application);
  root->addChild(manifest);

  const status_t err = compileXmlFile(bundle, assets, String16(), root, outFile, table,
                                      XML_COMPILE_STANDARD_RESOURCE);
  // Only negative results are failures; a positive one is turned into NO_ERROR below, as the
  // caller treats anything else as an error.
  if (err < NO_ERROR) return err;
  outFile->setCompressionMethod(ZipEntry::kCompressDeflated);
  return NO_ERROR;
}
