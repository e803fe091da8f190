// Keep-rules from the XML resources: custom views and fragments in layouts,
// preference fragments, menu action classes, transition and path motion
// classes, and click handlers.
#include <string_view>

#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "inspect/MivoXml.h"
#include "output/KeepRules.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// What to look for in the files of one resource type.
struct XmlKeepSpec {
  // Root elements a file may have; when empty, any root is accepted.
  Vector<String8> startTags;
  // For each element name, the attributes whose value is a class name.
  TagAttributePairs pairs;

  XmlKeepSpec& start(const char* tag) {
    startTags.add(String8(tag));
    return *this;
  }
  // Extends the list of an element that is already known: the list is copied out, added to and
  // stored again under the same key. That is how "fragment" ends up with both "class" and "name".
  XmlKeepSpec& pair(const char* tag, const char* ns, const char* attr) {
    const String8 key(tag);
    const ssize_t i = pairs.indexOfKey(key);
    Vector<NamespaceAttributePair> list;
    if (i >= 0) list = pairs.valueAt(static_cast<size_t>(i));
    list.add(NamespaceAttributePair{ns, attr});
    pairs.add(key, list);
    return *this;
  }
};

// "layout" or "layout-...".
bool isDirOfType(const String8& dirName, std::string_view type) {
  // "layout-land" matches "layout" because '-' follows the type, while "layouts" does not. The
  // size is compared before name[type.size()] is read, so a name equal to the type is not indexed
  // past its end.
  const std::string_view name = dirName.view();
  return name.substr(0, type.size()) == type &&
         (name.size() == type.size() || name[type.size()] == '-');
}

// What to keep from the files of a resource type directory; false for a
// type whose files name no classes.
bool specForType(const String8& dirName, XmlKeepSpec* spec) {
  const char* platform = RESOURCES_QUORVEX_NAMESPACE;
  if (isDirOfType(dirName, "layout")) {
    // No start tags are set, so the root element of a layout gets rules too, as for a file holding
    // just <com.example.MyView />.
    spec->pair("view", nullptr, "class")
        .pair("fragment", nullptr, "class")
        .pair("fragment", platform, "name");
  } else if (isDirOfType(dirName, "xml")) {
    // With start tags the root itself is skipped, so the PreferenceScreen pair takes effect on
    // nested screens.
    spec->start("PreferenceScreen")
        .start("preference-headers")
        .pair("PreferenceScreen", platform, "fragment")
        .pair("header", platform, "fragment");
  } else if (isDirOfType(dirName, "menu")) {
    // Without pairs, a menu file yields rules from dotted element names and onClick values alone.
    spec->start("menu");
  } else if (isDirOfType(dirName, "transition")) {
    spec->pair("transition", nullptr, "class").pair("pathMotion", nullptr, "class");
  } else {
    return false;
  }
  return true;
}

bool isOneOf(const String8& name, const Vector<String8>& names) {
  for (size_t i = 0; i < names.size(); i++) {
    if (names[i] == name) return true;
  }
  return false;
}

// Moves to the first element; false when there is none.
bool toRootElement(ResXMLTree& tree) {
  for (;;) {
    const ResXMLParser::event_code_t code = tree.next();
    if (code == ResXMLParser::START_TAG) return true;
    if (code == ResXMLParser::END_DOCUMENT || code == ResXMLParser::BAD_DOCUMENT) return false;
  }
}

void addElementRules(ProguardKeepSet* keep, const ResXMLTree& tree, const String8& source,
                     const TagAttributePairs* pairs) {
  const int line = tree.getLineNumber();
  String8 tag;
  MivoXml::getElementName(tree, &tag);
  // A dot marks the element name as a class name. Such an element is not looked up in the pairs,
  // but its click handler is still read below. The package is null because these files have none
  // to complete a short name with.
  if (tag.contains(".")) {
    addProguardKeepRule(keep, tag, nullptr, source, line);
  } else if (pairs != nullptr) {
    const ssize_t i = pairs->indexOfKey(tag);
    if (i >= 0) {
      const Vector<NamespaceAttributePair>& attrs = pairs->valueAt(static_cast<size_t>(i));
      for (size_t a = 0; a < attrs.size(); a++) {
        // An absent attribute is passed over here, so it does not reach addProguardKeepRule as an
        // empty name, which would print a warning.
        if (tree.indexOfAttribute(attrs[a].ns, attrs[a].attr) < 0) continue;
        addProguardKeepRule(keep, MivoXml::getAttribute(tree, attrs[a].ns, attrs[a].attr), nullptr,
                            source, line);
      }
    }
  }
  // Applies to every element that gets here, whether or not its tag produced a rule.
  if (tree.indexOfAttribute(RESOURCES_QUORVEX_NAMESPACE, "onClick") >= 0) {
    addProguardKeepMethodRule(keep,
                              MivoXml::getAttribute(tree, RESOURCES_QUORVEX_NAMESPACE, "onClick"),
                              nullptr, source, line);
  }
}

status_t writeProguardForDir(ProguardKeepSet* keep, const MivoDir& dir, const XmlKeepSpec& spec) {
  const DefaultKeyedVector<String8, sp<MivoGroup>>& groups = dir.getFiles();
  for (size_t g = 0; g < groups.size(); g++) {
    const DefaultKeyedVector<MivoGroupEntry, sp<MivoFile>>& files = groups.valueAt(g)->getFiles();
    for (size_t f = 0; f < files.size(); f++) {
      // An empty pairs map is passed as null, which makes addElementRules skip the lookup. The
      // first file that fails ends the directory with its error.
      const status_t err = writeProguardForXml(keep, files.valueAt(f), spec.startTags,
                                               spec.pairs.isEmpty() ? nullptr : &spec.pairs);
      if (err < 0) return err;
    }
  }
  return NO_ERROR;
}

}  // namespace

status_t writeProguardForXml(ProguardKeepSet* keep, const sp<MivoFile>& file,
                             const Vector<String8>& startTags, const TagAttributePairs* pairs) {
  ResXMLTree tree;
  const status_t err = parseXMLResource(file, &tree);
  if (err != NO_ERROR) return err;
  const String8 source = file->getPrintableSource();

  if (!startTags.isEmpty()) {
    // This moves the tree onto the root, and the loop below begins with the event after it, so the
    // root gets no rules. Without start tags the tree is still before the root and the loop sees
    // it.
    if (!toRootElement(tree)) return NO_ERROR;
    String8 root;
    MivoXml::getElementName(tree, &root);
    if (!isOneOf(root, startTags)) return NO_ERROR;
  }
  for (;;) {
    const ResXMLParser::event_code_t code = tree.next();
    if (code == ResXMLParser::END_DOCUMENT || code == ResXMLParser::BAD_DOCUMENT) break;
    if (code == ResXMLParser::START_TAG) addElementRules(keep, tree, source, pairs);
  }
  return NO_ERROR;
}

status_t writeProguardForLayouts(ProguardKeepSet* keep, const sp<MivoAssets>& assets) {
  const Vector<sp<MivoDir>>& dirs = assets->resDirs();
  for (size_t i = 0; i < dirs.size(); i++) {
    // A new spec for each directory, so start tags and pairs of one type do not carry over to the
    // next.
    XmlKeepSpec spec;
    if (!specForType(dirs[i]->getLeaf(), &spec)) continue;
    const status_t err = writeProguardForDir(keep, *dirs[i], spec);
    if (err < 0) return err;
  }
  // Follows the chain of overlays until there is none. All rules go into the same set, so a class
  // named in two trees gets one rule with both places listed.
  const sp<MivoAssets>& overlay = assets->getOverlay();
  return overlay != nullptr ? writeProguardForLayouts(keep, overlay) : NO_ERROR;
}
