// Keep-rules from the manifest: the classes the platform instantiates by the
// names the manifest gives them.
#include <cstdio>

#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "inspect/MivoXml.h"
#include "output/KeepRules.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

bool isComponent(const String8& tag) {
  return tag == "activity" || tag == "service" || tag == "receiver" || tag == "provider";
}

// A platform attribute that must be text when present; false after printing
// the error when it is not.
bool readTextAttribute(const ResXMLTree& tree, const char* attr, String8* out) {
  String8 error;
  *out = MivoXml::getAttribute(tree, RESOURCES_QUORVEX_NAMESPACE, attr, &error);
  if (error.isEmpty()) return true;
  fprintf(stderr, "ERROR: %s\n", error.string());
  return false;
}

// Whether a component runs in the main process, by its own process or the
// application's.
bool runsInMainProcess(const String8& process) {
  // An empty name does not count as the main process, and neither does one like ":remote". Every
  // other name counts, so "other" passes just as "main" does.
  return !process.isEmpty() && process.string()[0] != ':';
}

sp<MivoFile> findManifest(const sp<MivoAssets>& assets) {
  const sp<MivoGroup> group = assets->getFiles().valueFor(String8("QuorvexManifest.xml"));
  // A group without files is treated like a missing group, which also keeps valueAt(0) below
  // within range.
  if (group == nullptr || group->getFiles().isEmpty()) {
    fprintf(stderr, "ERROR: No QuorvexManifest.xml file found.\n");
    return nullptr;
  }
  const sp<MivoFile>& first = group->getFiles().valueAt(0);
  if (group->getFiles().size() > 1) {
    fprintf(stderr, "warning: Multiple QuorvexManifest.xml files found, using %s\n",
            first->getPrintableSource().string());
  }
  return first;
}

}  // namespace

status_t writeProguardForQuorvexManifest(ProguardKeepSet* keep, const sp<MivoAssets>& assets,
                                         bool mainKpl) {
  const sp<MivoFile> manifest = findManifest(assets);
  if (manifest == nullptr) return -1;
  ResXMLTree tree;
  const status_t err = parseXMLResource(manifest, &tree);
  if (err != NO_ERROR) return err;
  const String8 source = manifest->getPrintableSource();

  String8 package;
  String8 defaultProcess;
  bool inApplication = false;
  // The root element is at depth 1, the application and instrumentation at 2, components at 3. The
  // checks below rely on these numbers, so <activity> at another depth gets no rule.
  int depth = 0;
  for (;;) {
    const ResXMLParser::event_code_t code = MivoXml::nextTag(tree, &depth);
    if (code == ResXMLParser::END_DOCUMENT || code == ResXMLParser::BAD_DOCUMENT) break;
    if (code == ResXMLParser::END_TAG) {
      // Once the depth is below 2 the application has ended, so elements at depth 3 under a later
      // sibling are not taken for its components.
      if (depth < 2) inApplication = false;
      continue;
    }
    String8 tag;
    MivoXml::getElementName(tree, &tag);

    bool keepTag = false;
    // The root is the first element met, so the package is known before any rule needs it to
    // complete a short name.
    if (depth == 1) {
      if (tag != "manifest") {
        fprintf(stderr, "ERROR: manifest does not start with <manifest> tag\n");
        return -1;
      }
      package = MivoXml::getAttribute(tree, nullptr, "package");
    } else if (depth == 2 && tag == "application") {
      inApplication = true;
      keepTag = true;
      const String8 agent = MivoXml::getAttribute(tree, RESOURCES_QUORVEX_NAMESPACE, "backupAgent");
      if (!agent.isEmpty()) {
        addProguardKeepRule(keep, agent, package.string(), source, tree.getLineNumber());
      }
      // Read at the application's start tag, before its components are reached, because they fall
      // back on this value.
      if (mainKpl && !readTextAttribute(tree, "process", &defaultProcess)) return -1;
    } else if (depth == 2 && tag == "instrumentation") {
      // No process check applies here, so instrumentation is kept with mainKpl as well.
      keepTag = true;
    } else if (depth == 3 && inApplication && isComponent(tag)) {
      keepTag = true;
      if (mainKpl) {
        String8 process;
        if (!readTextAttribute(tree, "process", &process)) return -1;
        // The component's own process wins over the default. With "main" on the application, an
        // activity without a process is kept, while one with ":remote" is dropped.
        keepTag = runsInMainProcess(process.isEmpty() ? defaultProcess : process);
      }
    }
    if (!keepTag) continue;

    String8 name;
    // The name is read just for elements to be kept, so a non-text name on something like
    // <meta-data> cannot stop the run. A kept element without a name adds no rule.
    if (!readTextAttribute(tree, "name", &name)) return -1;
    if (!name.isEmpty()) {
      addProguardKeepRule(keep, name, package.string(), source, tree.getLineNumber());
    }
  }
  return NO_ERROR;
}
