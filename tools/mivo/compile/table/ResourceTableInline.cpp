// Inline resources: an XML resource may define the value of one of its
// attributes in place, as a child element wrapped in the tool's own <attr>:
//
//   <animated-vector xmlns:mivo="http://schemas.quorvex.com/mivo" ...>
//     <mivo:attr name="quorvex:drawable">
//       <vector ...> ... </vector>
//     </mivo:attr>
//   </animated-vector>
//
// The wrapped element becomes a resource of its own ("<name>_1", "<name>_2",
// ... of the file's type and configuration), compiled from the work queue,
// and the element around the wrapper gets the attribute referring to it.
#include <cstdio>

#include "cli/Bundle.h"
#include "compile/table/CompatVersioning.h"
#include "compile/table/ResourceTable.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"

using namespace quorvex;

namespace {

const String16 kAttr16("attr");

bool isInlineResourceWrapper(const XMLNode& node) {
  static const String16 kMivoNamespace(RESOURCES_MIVO_NAMESPACE);
  return node.getType() == XMLNode::TYPE_ELEMENT && node.getElementNamespace() == kMivoNamespace &&
         node.getElementName() == kAttr16;
}

SourcePos positionOf(const XMLNode& node) {
  return SourcePos(node.getFilename(), node.getStartLineNumber());
}

// The wrapper's content: its one child that is not text (an element, or a
// namespace declaration around one), or null.
sp<XMLNode> wrappedContent(const XMLNode& wrapper) {
  sp<XMLNode> content;
  for (const sp<XMLNode>& child : wrapper.getChildren()) {
    if (child->getType() == XMLNode::TYPE_CDATA) continue;
    if (content != nullptr) return nullptr;
    content = child;
  }
  return content;
}

// `content` inside copies of `namespaces`, the innermost declaration closest
// to it, so that the extracted document declares every prefix it may use.
sp<XMLNode> wrapInNamespaces(const sp<XMLNode>& content, const Vector<sp<XMLNode>>& namespaces) {
  sp<XMLNode> root = content;
  for (size_t i = namespaces.size(); i-- > 0;) {
    const sp<XMLNode>& ns = namespaces[i];
    sp<XMLNode> copy =
        XMLNode::newNamespace(ns->getFilename(), ns->getNamespacePrefix(), ns->getNamespaceUri());
    copy->setStartLineNumber(ns->getStartLineNumber());
    copy->setEndLineNumber(ns->getEndLineNumber());
    copy->addChild(root);
    root = copy;
  }
  return root;
}

}  // namespace

status_t ResourceTable::processBundleFormat(const Bundle* bundle, const String16& resourceName,
                                            const sp<MivoFile>& file, const sp<XMLNode>& root) {
  // Only resource files have a type to define the inline resources in; the
  // manifest is left as it is.
  if (file->getResourceType().isEmpty()) return NO_ERROR;
  Vector<sp<XMLNode>> namespaces;
  return processBundleFormatImpl(bundle, resourceName, file, root, nullptr, &namespaces);
}

status_t ResourceTable::processBundleFormatImpl(const Bundle* bundle, const String16& resourceName,
                                                const sp<MivoFile>& file, const sp<XMLNode>& parent,
                                                const sp<XMLNode>& element,
                                                Vector<sp<XMLNode>>* namespaces) {
  const bool isNamespace = parent->getType() == XMLNode::TYPE_NAMESPACE;
  const sp<XMLNode> enclosing = parent->getType() == XMLNode::TYPE_ELEMENT ? parent : element;
  if (isNamespace) namespaces->push(parent);

  status_t err = NO_ERROR;
  for (size_t i = 0; err == NO_ERROR && i < parent->getChildren().size();) {
    const sp<XMLNode> child = parent->getChildren()[i];
    if (isInlineResourceWrapper(*child)) {
      // The wrapper leaves `parent`: the next child moves to position i.
      err = extractInlineResource(bundle, resourceName, file, parent, i, enclosing, *namespaces);
    } else {
      err = processBundleFormatImpl(bundle, resourceName, file, child, enclosing, namespaces);
      ++i;
    }
  }

  if (isNamespace) namespaces->pop();
  return err;
}

status_t ResourceTable::extractInlineResource(const Bundle* bundle, const String16& resourceName,
                                              const sp<MivoFile>& file, const sp<XMLNode>& parent,
                                              size_t index, const sp<XMLNode>& element,
                                              const Vector<sp<XMLNode>>& namespaces) {
  const sp<XMLNode> wrapper = parent->getChildren()[index];
  const SourcePos pos = positionOf(*wrapper);

  const sp<XMLNode> content = wrappedContent(*wrapper);
  if (content == nullptr) {
    pos.error("<%s:%s> must have exactly one child element",
              String8(wrapper->getElementNamespace()).c_str(),
              String8(wrapper->getElementName()).c_str());
    return UNKNOWN_ERROR;
  }
  const XMLNode::attribute_entry* nameAttr = wrapper->getAttribute(String16(), String16("name"));
  if (nameAttr == nullptr) {
    pos.error("inline resource definition must specify an attribute via 'name'");
    return UNKNOWN_ERROR;
  }
  String16 attrPackage, attrType, attrName;
  const char* errorMsg = "";
  if (!ResTable::expandResourceRef(nameAttr->string.string(), nameAttr->string.size(), &attrPackage,
                                   &attrType, &attrName, &kAttr16, &mAssetsPackage, &errorMsg)) {
    pos.error("invalid attribute name for 'name': %s", errorMsg);
    return UNKNOWN_ERROR;
  }
  if (attrType != kAttr16) {
    pos.error("value of 'name' must be an attribute reference.");
    return UNKNOWN_ERROR;
  }
  // A wrapper at the top of the document has no element to give the
  // attribute to (and namespace nodes cannot hold attributes).
  if (element == nullptr) {
    pos.error("inline resource definition must be inside an element");
    return UNKNOWN_ERROR;
  }
  const String16 attrNamespace = String16(RESOURCES_ROOT_NAMESPACE) + attrPackage;
  if (element->getAttribute(attrNamespace, attrName) != nullptr) {
    positionOf(*element).error("parent of nested resource already defines attribute '%s:%s'",
                               String8(attrPackage).c_str(), String8(attrName).c_str());
    return UNKNOWN_ERROR;
  }

  // The first free name in the file's type and configuration.
  const String16 type(file->getResourceType());
  const ConfigDescription& config = file->getGroupEntry().toParams();
  String16 nestedName;
  for (int suffix = 1;; ++suffix) {
    nestedName = String16(String8::format("%s_%d", String8(resourceName).c_str(), suffix));
    const sp<Entry> entry = getEntry(mAssetsPackage, type, nestedName, pos, false, &config, true);
    if (entry == nullptr) return UNKNOWN_ERROR;
    if (entry->getType() == Entry::TYPE_UNKNOWN) break;
  }
  const String8 resPath = generatedXmlResPath(config, file->getResourceType(), nestedName);
  if (addEntry(pos, mAssetsPackage, type, nestedName, String16(resPath), nullptr, &config, true) !=
      NO_ERROR) {
    return UNKNOWN_ERROR;
  }
  if (bundle->getVerbose()) {
    printf("generating nested resource %s:%s/%s\n", String8(mAssetsPackage).c_str(),
           file->getResourceType().c_str(), String8(nestedName).c_str());
  }

  element->addAttribute(
      attrNamespace, attrName,
      String16(String8::format("@%s:%s/%s", String8(mAssetsPackage).c_str(),
                               file->getResourceType().c_str(), String8(nestedName).c_str())));
  parent->getChildren().removeAt(index);

  // Inline resources within this one stay in its tree: compiling it from the
  // queue extracts them, named after it, once every file compiled before has
  // had its own extracted.
  const sp<MivoFile> nestedFile =
      new MivoFile(file->getSourceFile(), file->getGroupEntry(), file->getResourceType());
  mWorkQueue.push(CompileResourceWorkItem{nestedName, resPath, nestedFile,
                                          wrapInNamespaces(content, namespaces), true});
  return NO_ERROR;
}
