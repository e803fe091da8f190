// Compatibility versioning of XML resource files. Attributes newer than the
// file's level and the minimum SDK are stripped from the file, and a copy that
// keeps them is queued for compiling under the lowest such level; compiling
// that copy repeats the pass, so a file using level-17 and level-21
// attributes ends up as the original, a v17 copy and a v21 copy. Adaptive
// icons, which older levels cannot load at all, move to a v26 copy.
#include <algorithm>

#include "cli/Bundle.h"
#include "compile/table/CompatVersioning.h"
#include "compile/table/ResourceTable.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"

using namespace quorvex;

namespace {

// Subtrees left alone with --no-version-vectors: the build's users provide
// their own compatibility for these.
const char* const kVectorElements[] = {
    "vector",         "animated-vector", "pathInterpolator",
    "objectAnimator", "gradient",        "animated-selector",
};

// Subtrees left alone with --no-version-transitions.
const char* const kTransitionElements[] = {
    "fade",
    "changeBounds",
    "slide",
    "explode",
    "changeImageTransform",
    "changeTransform",
    "changeClipBounds",
    "autoTransition",
    "recolor",
    "changeScroll",
    "transitionSet",
    "transition",
    "transitionManager",
};

template <size_t N>
bool isOneOf(const String16& name, const char* const (&names)[N]) {
  const String8 name8(name);
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name8 == n; });
}

bool isSkippedSubtree(const Bundle* bundle, const XMLNode& node) {
  if (node.getType() != XMLNode::TYPE_ELEMENT) return false;
  const String16& name = node.getElementName();
  return (bundle->getNoVersionVectors() && isOneOf(name, kVectorElements)) ||
         (bundle->getNoVersionTransitions() && isOneOf(name, kTransitionElements));
}

// The one element a document consists of, or null when the document has
// any other shape.
sp<XMLNode> soleElement(const sp<XMLNode>& root) {
  sp<XMLNode> node = root;
  while (node->getType() != XMLNode::TYPE_ELEMENT) {
    if (node->getChildren().size() != 1) return nullptr;
    node = node->getChildren()[0];
  }
  return node;
}

}  // namespace

status_t ResourceTable::modifyForCompat(const Bundle* bundle, const String16& resourceName,
                                        const sp<MivoFile>& file, const sp<XMLNode>& root) {
  const int minSdk = compatMinSdk(bundle);
  const ConfigDescription& fileConfig = file->getGroupEntry().toParams();
  if (minSdk >= kFirstLevelWithoutCompat || file->getResourceType().isEmpty() ||
      fileConfig.sdkVersion >= kFirstLevelWithoutCompat) {
    return NO_ERROR;
  }

  sp<XMLNode> versioned;  // the tree as it was, taken before the first removal
  int level = kFirstLevelWithoutCompat;
  Vector<sp<XMLNode>> pending;
  pending.push(root);
  while (!pending.isEmpty()) {
    const sp<XMLNode> node = pending.top();
    pending.pop();
    if (isSkippedSubtree(bundle, *node)) continue;

    for (size_t i = 0; i < node->getAttributes().size();) {
      const XMLNode::attribute_entry& attr = node->getAttributes()[i];
      const int attrLevel = getPublicAttributeSdkLevel(attr.nameResId);
      if (attrLevel < 2 || attrLevel <= fileConfig.sdkVersion || attrLevel <= minSdk) {
        ++i;
        continue;
      }
      if (versioned == nullptr) versioned = root->clone();
      level = std::min(level, attrLevel);
      if (bundle->getVerbose()) {
        SourcePos(node->getFilename(), node->getStartLineNumber())
            .printf("removing attribute %s%s%s from <%s>", String8(attr.ns).c_str(),
                    attr.ns.isEmpty() ? "" : ":", String8(attr.name).c_str(),
                    String8(node->getElementName()).c_str());
      }
      node->removeAttribute(i);
    }

    // Last child on top: the document is visited in order.
    const Vector<sp<XMLNode>>& children = node->getChildren();
    for (size_t i = children.size(); i-- > 0;) pending.push(children[i]);
  }
  if (versioned == nullptr) return NO_ERROR;

  const String16 type(file->getResourceType());
  if (!shouldGenerateVersionedResource(getConfigList(mAssetsPackage, type, resourceName),
                                       fileConfig, level)) {
    return NO_ERROR;
  }
  const ConfigDescription config = withSdkVersion(fileConfig, level);
  const String8 resPath = generatedXmlResPath(config, file->getResourceType(), resourceName);
  const SourcePos pos(file->getSourceFile(), -1);
  if (bundle->getVerbose()) {
    pos.printf("using v%d attributes; synthesizing resource %s:%s/%s for configuration %s.", level,
               String8(mAssetsPackage).c_str(), file->getResourceType().c_str(),
               String8(resourceName).c_str(), config.toString().c_str());
  }
  if (addEntry(pos, mAssetsPackage, type, resourceName, String16(resPath), nullptr, &config) !=
      NO_ERROR) {
    return UNKNOWN_ERROR;
  }
  // The copy's attributes already carry identifiers and typed values.
  mWorkQueue.push(CompileResourceWorkItem{
      resourceName, resPath,
      new MivoFile(file->getSourceFile(), MivoGroupEntry(config), file->getResourceType()),
      versioned, false});
  return NO_ERROR;
}

bool ResourceTable::versionForCompat(const Bundle* bundle, const String16& resourceName,
                                     const sp<MivoFile>& file, const sp<XMLNode>& root) {
  if (file->getResourceType().isEmpty()) return false;
  const sp<XMLNode> element = soleElement(root);
  if (element == nullptr || !element->getElementNamespace().isEmpty() ||
      element->getElementName() != String16("adaptive-icon")) {
    return false;
  }
  const ConfigDescription& fileConfig = file->getGroupEntry().toParams();
  if (kAdaptiveIconLevel <= compatMinSdk(bundle) || kAdaptiveIconLevel <= fileConfig.sdkVersion) {
    return false;
  }
  const String16 type(file->getResourceType());
  const sp<ConfigList> resource = getConfigList(mAssetsPackage, type, resourceName);
  if (!shouldGenerateVersionedResource(resource, fileConfig, kAdaptiveIconLevel)) return false;

  const ConfigDescription config = withSdkVersion(fileConfig, kAdaptiveIconLevel);
  const String8 resPath = generatedXmlResPath(config, file->getResourceType(), resourceName);
  if (addEntry(SourcePos(file->getSourceFile(), -1), mAssetsPackage, type, resourceName,
               String16(resPath), nullptr, &config) != NO_ERROR) {
    return false;
  }
  // Older levels have no value for it at all rather than one they cannot load.
  if (resource != nullptr) resource->removeEntry(fileConfig);
  mWorkQueue.push(CompileResourceWorkItem{
      resourceName, resPath,
      new MivoFile(file->getSourceFile(), MivoGroupEntry(config), file->getResourceType()), root,
      true});
  return true;
}
