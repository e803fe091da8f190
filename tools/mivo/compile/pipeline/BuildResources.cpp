#include "compile/pipeline/BuildResources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "cli/Bundle.h"
#include "common/DeferredOutput.h"
#include "common/JobCount.h"
#include "common/OrderedRun.h"
#include "compile/pipeline/ManifestAdjust.h"
#include "compile/pipeline/ManifestValidation.h"
#include "compile/pipeline/PlatformBuildVersion.h"
#include "compile/pipeline/ResourceDirIterator.h"
#include "compile/pipeline/ResourceFiles.h"
#include "compile/table/ResourceTable.h"
#include "compile/table/SymbolDefinition.h"
#include "compile/table/TableLookup.h"
#include "compile/values/ValuesCompiler.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "compile/pipeline/XmlCompile.h"
#include "images/Images.h"
#include "input/MivoConfig.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// The resource types the build treats by file, in the order their overlays
// are merged.
enum FileType {
  kDrawable,
  kLayout,
  kAnim,
  kAnimator,
  kInterpolator,
  kTransition,
  kXml,
  kRaw,
  kColor,
  kMenu,
  kFont,
  kMipmap,
  kFileTypeCount
};
const char* const kFileTypeNames[kFileTypeCount] = {
    "drawable", "layout", "anim",  "animator", "interpolator", "transition",
    "xml",      "raw",    "color", "menu",     "font",         "mipmap"};

// The sets of those types from the main type map (null where the app has
// none).
using TypeSets = sp<ResourceTypeSet>[kFileTypeCount];

using DensityVaryingResources = KeyedVector<Symbol, Vector<SymbolDefinition>>;

ResourceTable::PackageType packageTypeFor(const Bundle* bundle) {
  if (bundle->getBuildSharedLibrary()) return ResourceTable::SharedLibrary;
  if (bundle->getExtending()) return ResourceTable::System;
  if (!bundle->getFeatureOfPackage().isEmpty()) return ResourceTable::AppFeature;
  return ResourceTable::App;
}

String8 elementName(const ResXMLParser& parser) {
  size_t len = 0;
  const char16_t* name = parser.getElementName(&len);
  return name != nullptr ? String8(name, len) : String8();
}

String8 attributeText(const ResXMLParser& parser, ssize_t index) {
  size_t len = 0;
  const char16_t* text =
      index >= 0 ? parser.getAttributeStringValue(static_cast<size_t>(index), &len) : nullptr;
  return text != nullptr ? String8(text, len) : String8();
}

// The manifest file, with its package, revision code and minimum SDK level
// read into the tree and the options. Null after a message.
sp<MivoFile> readManifestPackage(Bundle* bundle, const sp<MivoAssets>& assets) {
  const sp<MivoGroup> group = assets->getFiles().valueFor(String8("QuorvexManifest.xml"));
  if (group == nullptr || group->getFiles().isEmpty()) {
    fprintf(stderr, "ERROR: No QuorvexManifest.xml file found.\n");
    return nullptr;
  }
  const sp<MivoFile> manifest = group->getFiles().valueAt(0);
  if (group->getFiles().size() > 1) {
    fprintf(stderr, "warning: Multiple QuorvexManifest.xml files found, using %s\n",
            manifest->getPrintableSource().string());
  }

  ResXMLTree block;
  if (parseXMLResource(manifest, &block) != NO_ERROR) return nullptr;
  const String8 path = manifest->getPrintableSource();
  ResXMLParser::event_code_t code;
  while ((code = block.next()) != ResXMLParser::START_TAG && code != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
  }
  if (code != ResXMLParser::START_TAG) {
    fprintf(stderr, "%s:%d: No start tag found\n", path.string(), block.getLineNumber());
    return nullptr;
  }
  const String8 root = elementName(block);
  if (root != "manifest") {
    fprintf(stderr, "%s:%d: Invalid start tag %s, expected <manifest>\n", path.string(),
            block.getLineNumber(), root.string());
    return nullptr;
  }
  const ssize_t packageIndex = block.indexOfAttribute(nullptr, "package");
  if (packageIndex < 0) {
    fprintf(stderr, "%s:%d: <manifest> does not have package attribute.\n", path.string(),
            block.getLineNumber());
    return nullptr;
  }
  const String8 package = attributeText(block, packageIndex);
  assets->setPackage(package);
  assets->setSymbolsPrivatePackage(package);

  const ssize_t revision = block.indexOfAttribute(RESOURCES_QUORVEX_NAMESPACE, "revisionCode");
  if (revision >= 0) bundle->setRevisionCode(attributeText(block, revision));

  while ((code = block.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code != ResXMLParser::START_TAG || elementName(block) != "uses-sdk") continue;
    const ssize_t min = block.indexOfAttribute(RESOURCES_QUORVEX_NAMESPACE, "minSdkVersion");
    if (min >= 0) bundle->setManifestMinSdkVersion(attributeText(block, min).string());
  }
  return manifest;
}

sp<ResourceTypeSet> typeSet(ResourceTypeMap* map, const char* type) {
  const ssize_t index = map->indexOfKey(String8(type));
  return index >= 0 ? map->valueAt(index) : nullptr;
}

// One type map for the main tree and one per overlay.
void collectAllFiles(const sp<MivoAssets>& assets) {
  auto* resources = new ResourceTypeMap();
  collect_files(assets, resources);
  assets->setResources(resources);
  for (sp<MivoAssets> overlay = assets->getOverlay(); overlay != nullptr;
       overlay = overlay->getOverlay()) {
    auto* overlayRes = new ResourceTypeMap();
    collect_files(overlay, overlayRes);
    overlay->setResources(overlayRes);
  }
}

// The main map's set of each type, with the overlays' files merged in.
void takeTypeSets(Bundle* bundle, const sp<MivoAssets>& assets, TypeSets& sets) {
  ResourceTypeMap* map = assets->getResources();
  for (int t = 0; t < kFileTypeCount; ++t) sets[t] = typeSet(map, kFileTypeNames[t]);
  for (int t = 0; t < kFileTypeCount; ++t) {
    applyFileOverlay(bundle, assets, &sets[t], kFileTypeNames[t]);
  }
}

bool registerFiles(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                   const TypeSets& sets, FileType type) {
  if (sets[type] == nullptr) return true;
  return makeFileResources(bundle, assets, table, sets[type], kFileTypeNames[type]) == NO_ERROR;
}

// Images are crunched (when a package is written) before they are
// registered.
bool registerImages(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                    const TypeSets& sets, FileType type) {
  if (sets[type] == nullptr) return true;
  if (bundle->getOutputVIXFile() != nullptr &&
      preProcessImages(bundle, assets, sets[type], kFileTypeNames[type]) != NO_ERROR) {
    return false;
  }
  return registerFiles(bundle, assets, table, sets, type);
}

// One values file, read ahead of its turn.
struct ValuesUnit {
  sp<MivoFile> file;
  ResTable_config params;
  bool overlay = false;
  std::unique_ptr<ResXMLTree> block;
  status_t readResult = NO_ERROR;
  // What was reported before the unit's turn (listing its directory), then
  // what reading it reported.
  DeferredOutput reports;
};

// The values files of the main tree, then of each overlay, compiled in
// that order. Reading a file (parsing its XML) touches nothing but the file
// and runs on MIVO_JOBS threads ahead of the compiling, which builds the
// table and runs here; everything is reported in the serial order.
bool compileValues(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table) {
  bool ok = true;
  std::vector<ValuesUnit> units;
  DeferredOutput pending;  // reports waiting for the next unit (or the end)
  for (sp<MivoAssets> current = assets; current != nullptr; current = current->getOverlay()) {
    ResourceTypeMap* map = current->getResources();
    const sp<ResourceTypeSet> values = map != nullptr ? typeSet(map, "values") : nullptr;
    if (values == nullptr) continue;
    ResourceDirIterator it(values, String8("values"));
    ssize_t res;
    while (true) {
      {
        DeferredOutputScope scope(&pending);
        res = it.next();
      }
      if (res != NO_ERROR) break;
      ValuesUnit& unit = units.emplace_back();
      unit.file = it.getFile();
      unit.params = it.getParams();
      unit.overlay = current != assets;
      std::swap(unit.reports, pending);
    }
    if (res < 0) ok = false;
  }

  runOrdered(
      units.size(), jobCount(),
      [&](size_t i) {
        DeferredOutputScope scope(&units[i].reports);
        units[i].block = std::make_unique<ResXMLTree>();
        units[i].readResult = readResourceFile(units[i].file, units[i].block.get());
      },
      [&](size_t i) {
        ValuesUnit& unit = units[i];
        unit.reports.replay();
        if (unit.readResult != NO_ERROR ||
            compileResourceFile(bundle, assets, unit.file, *unit.block, unit.params, unit.overlay,
                                table) != NO_ERROR) {
          ok = false;
        }
        unit.block.reset();
        return true;
      });
  pending.replay();
  return ok;
}

enum class XmlCheck { None, PlainIds, Image };

// What is checked after each unit of the XML step.
struct XmlStepCheck {
  XmlCheck check;
};

// The XML files of one type, as units of the XML step; layouts and menus
// are checked for plain "id" attributes afterwards, images are compiled only
// when they are XML. Registering the files iterated these sets already, so
// the iterator cannot fail here; should it, the step fails all the same.
bool collectXmlType(const Bundle* bundle, const TypeSets& sets, FileType type, int flags,
                    XmlCheck check, bool onlyXmlFiles, std::vector<XmlCompileUnit>* units,
                    std::vector<XmlStepCheck>* checks) {
  if (sets[type] == nullptr) return true;
  ResourceDirIterator it(sets[type], String8(kFileTypeNames[type]));
  ssize_t res;
  while ((res = it.next()) == NO_ERROR) {
    const sp<MivoFile>& file = it.getFile();
    XmlCompileUnit unit;
    if (check == XmlCheck::Image) {
      // As postProcessImage() does: every other image is done already.
      if (!xmlImageResourceName(file, &unit.resourceName)) continue;
      unit.options = xmlCompileFlags(bundle);
    } else {
      if (onlyXmlFiles && file->getSourceFile().getPathExtension() != ".xml") continue;
      unit.resourceName = String16(it.getBaseName());
      unit.options = flags;
    }
    unit.target = file;
    units->push_back(unit);
    checks->push_back({check});
  }
  return res >= 0;
}

// After a unit: whether it succeeded, and the plain-id warnings.
bool checkXmlUnit(const XmlCompileUnit& unit, const XmlStepCheck& check) {
  if (unit.result != NO_ERROR) return false;
  if (check.check == XmlCheck::Image) return true;
  const sp<MivoFile>& file = unit.target;
  if (!file->hasData()) return false;
  if (check.check == XmlCheck::PlainIds) {
    ResXMLTree block;
    if (block.setTo(file->getData(), file->getSize(), true) != NO_ERROR) return false;
    // Named by the file the user wrote, not by the compiled buffer.
    checkForIds(file->getSourceFile(), block);
  }
  return true;
}

// Every XML file, type by type in a fixed order, compiled as one batch.
bool compileXmlFiles(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                     const TypeSets& sets, int flags) {
  std::vector<XmlCompileUnit> units;
  std::vector<XmlStepCheck> checks;
  bool listed = true;
  auto collect = [&](FileType type, XmlCheck check, bool onlyXmlFiles = false) {
    listed &= collectXmlType(bundle, sets, type, flags, check, onlyXmlFiles, &units, &checks);
  };
  collect(kLayout, XmlCheck::PlainIds);
  for (FileType type : {kAnim, kAnimator, kInterpolator, kTransition, kXml}) {
    collect(type, XmlCheck::None);
  }
  collect(kDrawable, XmlCheck::Image);
  collect(kMipmap, XmlCheck::Image);
  collect(kColor, XmlCheck::None);
  collect(kMenu, XmlCheck::PlainIds);
  // Fonts are files of their own; only font families are XML.
  collect(kFont, XmlCheck::None, true);

  bool ok = listed;
  compileXmlBatch(bundle, assets, table, units,
                  [&](size_t i) { ok &= checkXmlUnit(units[i], checks[i]); });
  return ok;
}

// The files the compatibility passes generated while compiling;
// compiling one may queue more. They are compiled in batches of what is
// queued, which keeps the order of the queue: whatever a batch queues comes
// after it. A tree queued twice goes into a later batch, since the units of
// one batch must not share a tree.
bool compileGeneratedFiles(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                           int flags) {
  bool ok = true;
  std::queue<CompileResourceWorkItem>& queue = table->getWorkQueue();
  while (!queue.empty()) {
    std::vector<CompileResourceWorkItem> items;
    std::vector<XmlCompileUnit> units;
    std::set<const XMLNode*> trees;
    while (!queue.empty() && trees.insert(queue.front().xmlRoot.get()).second) {
      items.push_back(queue.front());
      queue.pop();
      const CompileResourceWorkItem& item = items.back();
      XmlCompileUnit unit;
      unit.resourceName = item.resourceName;
      unit.target = item.file;
      unit.root = item.xmlRoot;
      unit.options = flags;
      if (!item.needsCompiling) {
        unit.options &= ~(XML_COMPILE_ASSIGN_ATTRIBUTE_IDS | XML_COMPILE_PARSE_VALUES);
      }
      units.push_back(unit);
    }
    compileXmlBatch(bundle, assets, table, units, [&](size_t i) {
      const CompileResourceWorkItem& item = items[i];
      if (units[i].result != NO_ERROR || !item.file->hasData()) {
        ok = false;
        return;
      }
      assets->addResource(item.resPath.getPathLeaf(), item.resPath, item.file,
                          item.file->getResourceType());
    });
  }
  return ok;
}

// The manifest, adjusted from the options and compiled in place.
status_t compileManifest(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                         const sp<MivoFile>& manifest) {
  manifest->clearData();
  const sp<XMLNode> root = XMLNode::parse(manifest);
  if (root == nullptr) return UNKNOWN_ERROR;
  status_t err = massageManifest(bundle, table, root);
  if (err < NO_ERROR) return err;
  // The platform reads manifests with UTF-16 string pools only.
  err = compileXmlFile(bundle, assets, String16(), root, manifest, table,
                       XML_COMPILE_STANDARD_RESOURCE);
  return err < NO_ERROR ? err : NO_ERROR;
}

// For a split that is not the base: each of its density-only
// configurations must resolve every resource that varies by density, in
// the split or in the base.
bool checkDensitySplit(Bundle* bundle, const sp<VixSplit>& split, ResTable& splitTable,
                       ResTable& mainTable, const DensityVaryingResources& resources) {
  bool ok = true;
  for (const ConfigDescription& config : split->getConfigs()) {
    if (!MivoConfig::isDensityOnly(config)) continue;
    splitTable.setParameters(&config);
    for (size_t i = 0; i < resources.size(); ++i) {
      const Symbol& symbol = resources.keyAt(i);
      if (findResourceBlock(splitTable, symbol.id) >= 0) continue;
      mainTable.setParameters(&config);
      if (findResourceBlock(mainTable, symbol.id) >= 0) continue;

      ok = false;
      SourcePos().error("%s has no definition for density split '%s'", symbol.toString().string(),
                        config.toString().string());
      if (!bundle->getVerbose()) continue;
      const Vector<SymbolDefinition>& defs = resources.valueAt(i);
      const size_t shown = defs.size() < 5 ? defs.size() : 5;
      for (size_t d = 0; d < shown; ++d) {
        defs[d].source.printf("%s has definition for %s", symbol.toString().string(),
                              defs[d].config.toString().string());
      }
      if (defs.size() > shown) SourcePos().printf("and %zu more ...", defs.size() - shown);
    }
  }
  return ok;
}

// One resources.arsc per split, the base read back into
// `mainTable`; splits also get their own manifest.
status_t flattenSplits(Bundle* bundle, const sp<MivoAssets>& assets, const sp<VixBuilder>& builder,
                       ResourceTable* table, ResTable* mainTable, sp<MivoFile>* mainTableFile) {
  DensityVaryingResources densityVarying;
  if (builder->getSplits().size() > 1) table->getDensityVaryingResources(densityVarying);

  for (const sp<VixSplit>& split : builder->getSplits()) {
    sp<MivoFile> flattened = new MivoFile(String8(), MivoGroupEntry(), String8());
    status_t err = table->flatten(bundle, split->getResourceFilter(), flattened, split->isBase());
    if (err != NO_ERROR) {
      fprintf(stderr, "Failed to generate resource table for split '%s'\n",
              split->getPrintableName().string());
      return err;
    }
    split->addEntry(String8("resources.arsc"), flattened);

    if (split->isBase()) {
      *mainTableFile = flattened;
      // Read in place: the file outlives the table and no longer changes.
      err = mainTable->add(flattened->getData(), flattened->getSize(), -1, false);
      if (err != NO_ERROR) {
        fprintf(stderr, "Generated resource table is corrupt.\n");
        return err;
      }
      continue;
    }

    ResTable splitTable;
    err = splitTable.add(flattened->getData(), flattened->getSize(), -1, false);
    if (err != NO_ERROR) {
      fprintf(stderr, "Generated resource table for split '%s' is corrupt.\n",
              split->getPrintableName().string());
      return err;
    }
    if (!checkDensitySplit(bundle, split, splitTable, *mainTable, densityVarying)) {
      return UNKNOWN_ERROR;
    }

    sp<MivoFile> manifest = new MivoFile(String8(), MivoGroupEntry(), String8());
    err = generateQuorvexManifestForSplit(bundle, assets, split, manifest, table);
    if (err != NO_ERROR) {
      fprintf(stderr, "Failed to generate QuorvexManifest.xml for split '%s'\n",
              split->getPrintableName().string());
      return err;
    }
    split->addEntry(String8("QuorvexManifest.xml"), manifest);
  }
  return NO_ERROR;
}

status_t writePublicDefinitionsFile(Bundle* bundle, const sp<MivoAssets>& assets,
                                    ResourceTable* table) {
  const char* path = bundle->getPublicOutputFile();
  if (path == nullptr) return NO_ERROR;
  FILE* fp = fopen(path, "w+");
  if (fp == nullptr) {
    fprintf(stderr, "ERROR: Unable to open public definitions output file %s: %s\n", path,
            strerror(errno));
    return UNKNOWN_ERROR;
  }
  if (bundle->getVerbose()) printf("  Writing public definitions to %s.\n", path);
  table->writePublicDefinitions(String16(assets->getPackage()), fp);
  const bool written = !ferror(fp);
  if (fclose(fp) != 0 || !written) {
    fprintf(stderr, "ERROR: Unable to write public definitions output file %s: %s\n", path,
            strerror(errno));
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

// The manifest compiled once more with its comments, which become
// the documentation of the Manifest class's permission constants.
status_t validateCompiledManifest(Bundle* bundle, const sp<MivoAssets>& assets,
                                  ResourceTable* table, const sp<MivoFile>& manifest,
                                  const String8& manifestPath, const ResTable& mainTable) {
  sp<MivoFile> withComments = new MivoFile(manifest->getSourceFile(), manifest->getGroupEntry(),
                                           manifest->getResourceType());
  const status_t err = compileXmlFile(bundle, assets, String16(), manifest, withComments, table,
                                      XML_COMPILE_STANDARD_RESOURCE & ~XML_COMPILE_STRIP_COMMENTS);
  if (err < NO_ERROR) return err;
  ResXMLTree block;
  if (block.setTo(withComments->getData(), withComments->getSize(), true) != NO_ERROR) {
    return UNKNOWN_ERROR;
  }
  return validateManifest(manifestPath, mainTable, block, assets);
}

}  // namespace

status_t buildResources(Bundle* bundle, const sp<MivoAssets>& assets,
                        const sp<VixBuilder>& builder) {
  const sp<MivoFile> manifest = readManifestPackage(bundle, assets);
  if (manifest == nullptr) return UNKNOWN_ERROR;
  if (!bundle->getPrivateSymbolsPackage().isEmpty()) {
    assets->setSymbolsPrivatePackage(bundle->getPrivateSymbolsPackage());
  }

  const ResourceTable::PackageType packageType = packageTypeFor(bundle);
  ResourceTable table(bundle, String16(assets->getPackage()), packageType);
  status_t err = table.addIncludedResources(bundle, assets);
  if (err != NO_ERROR) return err;

  const int xmlFlags = xmlCompileFlags(bundle);

  collectAllFiles(assets);
  TypeSets sets;
  takeTypeSets(bundle, assets, sets);

  // Every file becomes a resource and every values file is compiled, in a
  // fixed order (colors and menus after the values); identifiers can only
  // be given once all of them are in.
  bool ok = true;
  ok &= registerImages(bundle, assets, &table, sets, kDrawable);
  ok &= registerImages(bundle, assets, &table, sets, kMipmap);
  for (FileType type : {kFont, kLayout, kAnim, kAnimator, kTransition, kInterpolator, kXml, kRaw}) {
    ok &= registerFiles(bundle, assets, &table, sets, type);
  }
  ok &= compileValues(bundle, assets, &table);
  ok &= registerFiles(bundle, assets, &table, sets, kColor);
  ok &= registerFiles(bundle, assets, &table, sets, kMenu);
  if (!ok) return UNKNOWN_ERROR;

  if (table.hasResources()) {
    err = table.assignResourceIds();
    if (err < NO_ERROR) return err;
  }

  ok &= compileXmlFiles(bundle, assets, &table, sets, xmlFlags);
  ok &= compileGeneratedFiles(bundle, assets, &table, xmlFlags);
  if (table.validateLocalizations() != NO_ERROR) ok = false;
  if (!ok) return UNKNOWN_ERROR;

  if (packageType != ResourceTable::System &&
      (bundle->getPlatformVersionCode().isEmpty() || bundle->getPlatformVersionName().isEmpty() ||
       bundle->getCompileSdkVersionCodename().isEmpty() || bundle->getCompileSdkVersion() == 0) &&
      extractPlatformBuildVersion(assets->getAssetManager(), bundle) != NO_ERROR) {
    return UNKNOWN_ERROR;
  }

  const String8 manifestPath = manifest->getPrintableSource();
  err = compileManifest(bundle, assets, &table, manifest);
  if (err != NO_ERROR) return err;

  if (table.modifyForCompat(bundle) != NO_ERROR) return UNKNOWN_ERROR;

  ResTable mainTable;
  sp<MivoFile> mainTableFile;
  if (table.hasResources()) {
    err = table.addSymbols(assets->getSymbolsFor(String8("R")),
                           bundle->getSkipSymbolsWithoutDefaultLocalization());
    if (err < NO_ERROR) return err;
    err = flattenSplits(bundle, assets, builder, &table, &mainTable, &mainTableFile);
    if (err != NO_ERROR) return err;
    err = writePublicDefinitionsFile(bundle, assets, &table);
    if (err != NO_ERROR) return err;
    if (mainTable.getTableCount() == 0 || mainTableFile == nullptr) {
      fprintf(stderr, "No resource table was generated.\n");
      return UNKNOWN_ERROR;
    }
  }

  err = validateCompiledManifest(bundle, assets, &table, manifest, manifestPath, mainTable);
  if (err != NO_ERROR) return err;

  if (mainTableFile != nullptr) {
    err = assets->addIncludedResources(mainTableFile);
    if (err != NO_ERROR) {
      fprintf(stderr, "ERROR: Unable to parse generated resources, aborting.\n");
      return err;
    }
  }
  return NO_ERROR;
}
