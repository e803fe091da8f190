#include "compile/pipeline/XmlCompile.h"

#include <cstdio>

#include "archive/ZipEntry.h"
#include "cli/Bundle.h"
#include "common/DeferredOutput.h"
#include "common/JobCount.h"
#include "common/OrderedRun.h"
#include "compile/table/ResourceTable.h"
#include "compile/xml/XMLNode.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

int xmlCompileFlags(const Bundle* bundle) {
  int flags = XML_COMPILE_STANDARD_RESOURCE;
  if (!bundle->getUTF16StringsOption()) flags |= XML_COMPILE_UTF8;
  return flags;
}

status_t compileXmlFile(const Bundle* bundle, const sp<MivoAssets>& assets,
                        const String16& resourceName, const sp<MivoFile>& target,
                        ResourceTable* table, int options) {
  return compileXmlFile(bundle, assets, resourceName, target, target, table, options);
}

status_t compileXmlFile(const Bundle* bundle, const sp<MivoAssets>& assets,
                        const String16& resourceName, const sp<MivoFile>& target,
                        const sp<MivoFile>& outTarget, ResourceTable* table, int options) {
  sp<XMLNode> root = XMLNode::parse(target);
  if (root == nullptr) return UNKNOWN_ERROR;
  return compileXmlFile(bundle, assets, resourceName, root, outTarget, table, options);
}

status_t compileXmlFile(const Bundle* bundle, const sp<MivoAssets>& assets,
                        const String16& resourceName, const sp<XMLNode>& parsedRoot,
                        const sp<MivoFile>& target, ResourceTable* table, int options) {
  sp<XMLNode> root = parsedRoot;
  const status_t err = prepareXmlTree(bundle, assets, resourceName, &root, target, table, options);
  if (err != NO_ERROR) return err;
  return flattenXmlTree(root, target, options);
}

status_t prepareXmlTree(const Bundle* bundle, const sp<MivoAssets>& assets,
                        const String16& resourceName, sp<XMLNode>* rootInOut,
                        const sp<MivoFile>& target, ResourceTable* table, int options) {
  sp<XMLNode>& root = *rootInOut;
  bool versioned = false;
  if (table != nullptr) {
    // An adaptive icon moves to a copy qualified for the level that knows
    // it; that copy is queued with this tree. The original is no longer
    // referenced by the table, but it still goes into the package, so it is
    // compiled from a copy of the tree like any other file (and without a
    // second compatibility pass, which would version it again).
    if (table->versionForCompat(bundle, resourceName, target, root)) {
      root = root->clone();
      versioned = true;
    }
    if (table->processBundleFormat(bundle, resourceName, target, root) != NO_ERROR) {
      return UNKNOWN_ERROR;
    }
  }

  if ((options & XML_COMPILE_STRIP_WHITESPACE) != 0) {
    root->removeWhitespace(true);
  } else if ((options & XML_COMPILE_COMPACT_WHITESPACE) != 0) {
    root->removeWhitespace(false);
  }

  if ((options & XML_COMPILE_ASSIGN_ATTRIBUTE_IDS) != 0 &&
      root->assignResourceIds(assets, table) != NO_ERROR) {
    return UNKNOWN_ERROR;
  }
  if ((options & XML_COMPILE_PARSE_VALUES) != 0 && root->parseValues(assets, table) != NO_ERROR) {
    return UNKNOWN_ERROR;
  }
  // Strips attributes older platform levels do not know, queueing a copy
  // that keeps them; its result only says whether it did.
  if (table != nullptr && !versioned) table->modifyForCompat(bundle, resourceName, target, root);
  return NO_ERROR;
}

status_t flattenXmlTree(const sp<XMLNode>& root, const sp<MivoFile>& target, int options) {
  root->setUTF8((options & XML_COMPILE_UTF8) != 0);
  target->clearData();
  const status_t err = root->flatten(target, (options & XML_COMPILE_STRIP_COMMENTS) != 0,
                                     (options & XML_COMPILE_STRIP_RAW_VALUES) != 0);
  if (err != NO_ERROR) return err;
  target->setCompressionMethod(ZipEntry::kCompressDeflated);
  return NO_ERROR;
}

void checkForIds(const String8& path, ResXMLTree& tree) {
  ResXMLParser::event_code_t code;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG && tree.indexOfAttribute(nullptr, "id") >= 0) {
      reportf(
          stderr,
          "%s:%d: warning: found plain 'id' attribute; did you mean the new 'quorvex:id' name?\n",
          path.string(), tree.getLineNumber());
    }
  }
}

void compileXmlBatch(const Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                     std::vector<XmlCompileUnit>& units, const std::function<void(size_t)>& done) {
  const size_t threads = jobCount();
  if (threads <= 1 || units.size() <= 1) {
    for (size_t i = 0; i < units.size(); i++) {
      XmlCompileUnit& u = units[i];
      u.result =
          u.root != nullptr
              ? compileXmlFile(bundle, assets, u.resourceName, u.root, u.target, table, u.options)
              : compileXmlFile(bundle, assets, u.resourceName, u.target, table, u.options);
      if (done) done(i);
    }
    return;
  }

  // Parsing and flattening on every thread; the steps that use the table
  // on this one, in unit order, as the serial loop calls them. Each tree
  // belongs to one unit and lives from its parsing to its flattening.
  std::vector<sp<XMLNode>> trees(units.size());
  runPipeline(
      units.size(), threads,
      [&](size_t i) {
        trees[i] = units[i].root != nullptr ? units[i].root : XMLNode::parse(units[i].target);
      },
      [&](size_t i) {
        XmlCompileUnit& u = units[i];
        u.result = trees[i] == nullptr ? UNKNOWN_ERROR
                                       : prepareXmlTree(bundle, assets, u.resourceName, &trees[i],
                                                        u.target, table, u.options);
      },
      [&](size_t i) {
        if (units[i].result == NO_ERROR) {
          units[i].result = flattenXmlTree(trees[i], units[i].target, units[i].options);
        }
        trees[i] = nullptr;
      },
      [&](size_t i) {
        if (done) done(i);
      });
}
