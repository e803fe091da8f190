/*
 * Runs the dump command: it loads a package and prints the one report named by the first argument.
 * Control runs from doDump, which checks the arguments and fills an AssetManager, to dumpPackage,
 * which validates the resource table and picks the report. Reports on the table or on named
 * documents are answered first, and the rest are reached only once the manifest has loaded. The
 * cookie given to the dumped package runs through all of this, since it tells that package's table
 * and documents from those of the includes. Failure travels up as false, and doDump turns it into
 * exit status 1.
 */
#include "inspect/DumpCommand.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "common/SourcePos.h"
#include "inspect/Badging.h"
#include "inspect/MivoXml.h"
#include "inspect/PackageDocument.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/Asset.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/FileType.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"
#include "quorvexfw/ZipFileRO.h"
#include "utils/Vector.h"

using namespace quorvex;

namespace {

// Printed unchanged by "dump badger".
const char kBadger[] =
    "                                                                \n"
    "                                                                \n"
    "                                                                \n"
    "          *                                           *         \n"
    "                                                                \n"
    "     *         *                                 *         *    \n"
    "                                                                \n"
    "    *           *               .               *           *   \n"
    "                        #####.......#####                       \n"
    "     *         *    ::#######.......#######::    *         *    \n"
    "                  ::::#######.......#######::::                 \n"
    "          *     ::::::#######.......#######::::::     *         \n"
    "              ::::::::#######.......#######::::::::             \n"
    "             :::::::::#######.......#######:::::::::            \n"
    "           :::::::::::#######.......#######:::::::::::          \n"
    "          ::::::::::::#######.......#######::::::::::::         \n"
    "          ::::::::::::#######.......#######::::::::::::         \n"
    "         :::::::::::::#######.......#######:::::::::::::        \n"
    "        ::::::::::::::#######.......#######::::::::::::::       \n"
    "        ::::::::::::::#######.......#######::::::::::::::       \n"
    "       :::::::::::::::#######.......#######:::::::::::::::      \n"
    "       :::::::::::::::#OOO###.......###OOO#:::::::::::::::      \n"
    "       :::::::::::::::#OOO###.......###OOO#:::::::::::::::      \n"
    "       :::::::::::::::#OOO###.......###OOO#:::::::::::::::      \n"
    "      ::::::::::::::::#######.......#######::::::::::::::::     \n"
    "       :::::::::::::::#######.......#######:::::::::::::::      \n"
    "       :::::::::::::::#######.......#######:::::::::::::::      \n"
    "       :::::::::::::::#######.......#######:::::::::::::::      \n"
    "       :::::::::::::::#######.......#######:::::::::::::::      \n"
    "        ::::::::::::::#######.......#######::::::::::::::       \n"
    "        ::::::::::::::#######.......#######::::::::::::::       \n"
    "         :::::::::::::#######.......#######:::::::::::::        \n"
    "          ::::::::::::#######.......#######::::::::::::         \n"
    "          ::::::::::::#######@@@@@@@#######::::::::::::         \n"
    "           :::::::::::#######@@@@@@@#######:::::::::::          \n"
    "             :::::::::#######.......#######:::::::::            \n"
    "              ::::::::#######.......#######::::::::             \n"
    "                ::::::#######.......#######::::::               \n"
    "                  ::::#######.......#######::::                 \n"
    "                    ::#######.......#######::                   \n"
    "                        #####.......#####                       \n"
    "                                .                               \n"
    "                                                                \n"
    "                                                                \n"
    "                                                                \n";

// The asset manager takes any existing file as a package and would then show
// a damaged archive as an empty one; a package file must open as an archive.
bool addPackage(AssetManager& assets, const String8& path, int32_t* cookie) {
  // Only regular files get the archive check. Any other path goes straight to addAssetPath, whose
  // result then decides.
  if (getFileType(path.string()) == kFileTypeRegular) {
    // The archive is opened purely as a test and closed again, because addAssetPath is given the
    // path and not this handle.
    ZipFileRO* zip = ZipFileRO::open(path.string());
    if (zip == nullptr) return false;
    delete zip;
  }
  return assets.addAssetPath(path, cookie);
}

// The value pool of the table the package with `cookie` contributed, or null
// when it contributed none.
const ResStringPool* packageStringPool(const ResTable& res, int32_t cookie) {
  // The table can hold several packages' tables when includes were loaded, so the pool is looked
  // up by cookie and not by a fixed index.
  for (size_t i = 0; i < res.getTableCount(); i++) {
    if (res.getTableCookie(i) != cookie) continue;
    const ResStringPool* pool = res.getTableStringBlock(i);
    // The first table with the cookie settles the answer. If its pool was never initialised the
    // result is null, and later tables are not tried, so callers can take a non-null pool as
    // initialised.
    return pool != nullptr && pool->getError() != NO_INIT ? pool : nullptr;
  }
  return nullptr;
}

// The permissions report: the package name and every permission the
// manifest declares or uses. Returns false after reporting a problem.
bool dumpPermissions(ResXMLTree& tree) {
  const String8 manifestFile(kManifestName);
  // Starts from the top of the document wherever the tree was left, so the depth count below
  // begins at the root.
  tree.restart();
  int depth = 0;
  ResXMLParser::event_code_t code;
  // nextTag keeps `depth` up to date through the pointer, so the root element is seen at 1 and its
  // children at 2. The loop ends on the first code that is neither a start nor an end tag, and the
  // check after it separates a damaged document from a normal end.
  while ((code = MivoXml::nextTag(tree, &depth)) == ResXMLParser::START_TAG ||
         code == ResXMLParser::END_TAG) {
    // End tags have nothing to print, but they must still be fetched one by one so that the depth
    // stays right for the next sibling.
    if (code == ResXMLParser::END_TAG) continue;
    String8 tag;
    if (!MivoXml::getElementName(tree, &tag)) {
      SourcePos(manifestFile, tree.getLineNumber())
          .error("ERROR: failed to get XML element name (bad string pool)");
      return false;
    }
    if (depth == 1) {
      if (tag != "manifest") {
        SourcePos(manifestFile, tree.getLineNumber())
            .error("ERROR: manifest does not start with <manifest> tag");
        return false;
      }
      // No error string is passed, so a package name that cannot be read does not stop the report,
      // unlike a permission name.
      const String8 pkg = MivoXml::getAttribute(tree, nullptr, "package");
      printf("package: %s\n", normalizeForOutput(pkg).string());
    } else if (depth == 2) {
      // Only direct children of the root are considered. A `permission` tag nested one level
      // further down, at depth 3, prints nothing.
      String8 name;
      if (tag == "permission") {
        // Stopping here leaves the lines already printed on stdout, so a failed report can still
        // have partial output.
        if (!readPermissionName(tree, "ERROR getting 'quorvex:name'", tag, &name)) return false;
        printf("permission: %s\n", normalizeForOutput(name).string());
      } else if (tag == "uses-permission") {
        if (!readPermissionName(tree, "ERROR getting 'quorvex:name' attribute", tag, &name)) {
          return false;
        }
        // The defaults stand for absent attributes. Without a required attribute the value is 1,
        // so the permission is not optional, while an explicit 0 makes it optional. Without a
        // maximum SDK the value is -1, which the printer leaves out.
        printUsesPermission(name, MivoXml::getIntegerAttribute(tree, REQUIRED_ATTR, 1) == 0,
                            MivoXml::getIntegerAttribute(tree, MAX_SDK_VERSION_ATTR, -1));
      } else if (tag == "uses-permission-sdk-23" || tag == "uses-permission-sdk-m") {
        // Both spellings of the tag give the same output line, and a missing name is reported
        // under the `uses-permission-sdk-23` spelling for either.
        if (!readPermissionName(tree, "ERROR getting 'quorvex:name' attribute",
                                String8("uses-permission-sdk-23"), &name)) {
          return false;
        }
        printUsesPermissionSdk23(name,
                                 MivoXml::getIntegerAttribute(tree, MAX_SDK_VERSION_ATTR, -1));
      }
    }
  }
  // A node that fails validation part-way through is a damaged manifest,
  // not the end of it.
  if (code == ResXMLParser::BAD_DOCUMENT) {
    fprintf(stderr, "ERROR: %s is corrupt\n", kManifestName);
    return false;
  }
  return true;
}

// The body of doDump once the asset manager holds the package; false on failure.
bool dumpPackage(Bundle* bundle, AssetManager& assets, int32_t assetsCookie) {
  // Entries 0 and 1 are read without a check here, because doDump has already refused fewer than
  // two arguments.
  const char* option = bundle->getFileSpecEntry(0);
  const String8 packagePath(bundle->getFileSpecEntry(1));

  // Set before the table is fetched and any report runs, so that values which vary by device are
  // resolved for this one fixed configuration.
  assets.setConfiguration(dumpConfiguration());
  const ResTable* table = assets.getResources(false);
  if (table == nullptr || table->getError() != NO_ERROR) {
    fprintf(stderr, "ERROR: dump failed because the resource table is invalid/corrupt.\n");
    return false;
  }
  const ResTable& res = *table;
  // A table file that could not be read (damaged entry) leaves the package
  // without a table, which must not pass for a package that has none.
  if (packageStringPool(res, assetsCookie) == nullptr &&
      packageHasFile(packagePath, "resources.arsc")) {
    fprintf(stderr, "ERROR: dump failed because the resource table is invalid/corrupt.\n");
    return false;
  }
  // Looked up for the dumped package's cookie, and handed to each document tree built below, so
  // that identifiers are translated by that package's own mapping.
  const DynamicRefTable* dynamicRefTable = res.getDynamicRefTableForCookie(assetsCookie);

  if (strcmp("resources", option) == 0) {
    res.print(bundle->getValues());
    return true;
  }
  if (strcmp("strings", option) == 0) {
    // The dumped package's own table (not an included one). A package of raw
    // files only has none, and so no value pool.
    const ResStringPool* pool = packageStringPool(res, assetsCookie);
    // A null pool can only mean that there is no table here, since a table file that is present
    // but unreadable was already rejected above.
    if (pool == nullptr) {
      fprintf(stderr, "ERROR: dump strings failed because the package has no resource table\n");
      return false;
    }
    printStringPool(pool);
    return true;
  }
  if (strcmp("xmltree", option) == 0 || strcmp("xmlstrings", option) == 0) {
    const bool printTree = strcmp("xmltree", option) == 0;
    // Documents follow the option and the package, so they start at index 2. With `xmltree app.vix
    // a.xml b.xml` the count is 4 and the loop visits indexes 2 and 3.
    if (bundle->getFileSpecCount() < 3) {
      fprintf(stderr, "ERROR: no dump xmltree resource file specified\n");
      return false;
    }
    for (int i = 2; i < bundle->getFileSpecCount(); i++) {
      const char* resname = bundle->getFileSpecEntry(i);
      // Each document gets its own asset and tree. As the asset is declared first it is destroyed
      // last, so it outlives the tree; keep this order unless the tree is known to hold its own
      // copy of the data.
      AssetPtr asset;
      ResXMLTree tree(dynamicRefTable);
      const Document doc = loadDocument(assets, assetsCookie, packagePath, resname, &asset, &tree);
      // The first document that fails ends the command, and the output of those before it stays.
      if (doc == Document::kMissing) {
        fprintf(stderr, "ERROR: dump failed because resource %s not found\n", resname);
        return false;
      }
      if (doc == Document::kCorrupt) {
        fprintf(stderr, "ERROR: Resource %s is corrupt\n", resname);
        return false;
      }
      if (printTree) {
        printXMLBlock(&tree);
      } else {
        printStringPool(&tree.getStrings());
      }
    }
    return true;
  }

  // Everything from here on needs a readable manifest, including `configurations`, `badger` and
  // unknown options. A mistyped option on a package without a manifest is therefore reported as a
  // missing manifest. A report that must work without one belongs above this point.
  AssetPtr asset;
  ResXMLTree tree(dynamicRefTable);
  const Document manifest =
      loadDocument(assets, assetsCookie, packagePath, kManifestName, &asset, &tree);
  if (manifest == Document::kMissing) {
    fprintf(stderr, "ERROR: dump failed because no %s found\n", kManifestName);
    return false;
  }
  if (manifest == Document::kCorrupt) {
    fprintf(stderr, "ERROR: %s is corrupt\n", kManifestName);
    return false;
  }

  if (strcmp("permissions", option) == 0) return dumpPermissions(tree);
  if (strcmp("badging", option) == 0) return dumpBadging(*bundle, assets, assetsCookie, tree);
  if (strcmp("badger", option) == 0) {
    printf("%s", kBadger);
    return true;
  }
  if (strcmp("configurations", option) == 0) {
    Vector<ResTable_config> configs;
    res.getConfigurations(&configs, false, false, true);
    for (size_t i = 0; i < configs.size(); i++) {
      printf("%s\n", configs[i].toString().string());
    }
    return true;
  }
  fprintf(stderr, "ERROR: unknown dump option '%s'\n", option);
  return false;
}

}  // namespace

ResTable_config dumpConfiguration() {
  ResTable_config config;
  // Clears the whole structure first, so that each field not assigned below is zero and not
  // indeterminate.
  memset(static_cast<void*>(&config), 0, sizeof(config));
  config.language[0] = 'e';
  config.language[1] = 'n';
  config.country[0] = 'U';
  config.country[1] = 'S';
  config.orientation = ResTable_config::ORIENTATION_PORT;
  config.density = ResTable_config::DENSITY_MEDIUM;
  // Far above real platform levels, so resources qualified by a minimum platform version are not
  // ruled out by it.
  config.sdkVersion = 10000;
  config.screenLayout = ResTable_config::SCREENSIZE_NORMAL;
  // These sizes must agree with each other and with the orientation: 320 wide by 480 high is
  // portrait, and its smaller side is 320. Change them together.
  config.smallestScreenWidthDp = 320;
  config.screenWidthDp = 320;
  config.screenHeightDp = 480;
  return config;
}

String8 normalizeForOutput(const String8& text) {
  return ResTable::normalizeForOutput(text.string());
}

// `name` is assigned before the checks, so its content is meaningful only when the result is true.
// Problems go through SourcePos and are printed by doDump at the end, not at this point.
bool readPermissionName(const ResXMLTree& tree, const char* readError, const String8& element,
                        String8* name) {
  String8 error;
  *name = MivoXml::getAttribute(tree, NAME_ATTR, &error);
  const SourcePos pos(String8(kManifestName), tree.getLineNumber());
  // The read error is tested before the empty name, so that a value which exists but cannot be
  // read is not reported as missing.
  if (!error.isEmpty()) {
    pos.error("%s: %s", readError, error.string());
    return false;
  }
  if (name->isEmpty()) {
    pos.error("ERROR: missing 'quorvex:name' for %s", element.string());
    return false;
  }
  return true;
}

// A maximum SDK of -1 and empty feature names mean "not given" and are left out. For name `p`,
// optional, with maximum 22, it prints `uses-permission: name='p' maxSdkVersion='22'` and then
// `optional-permission: name='p' maxSdkVersion='22'`. The feature parts appear on the first line
// only.
void printUsesPermission(const String8& name, bool optional, int maxSdkVersion,
                         const String8& requiredFeature, const String8& requiredNotFeature) {
  printf("uses-permission: name='%s'", normalizeForOutput(name).string());
  if (maxSdkVersion != -1) printf(" maxSdkVersion='%d'", maxSdkVersion);
  if (!requiredFeature.isEmpty()) {
    printf(" requiredFeature='%s'", normalizeForOutput(requiredFeature).string());
  }
  if (!requiredNotFeature.isEmpty()) {
    printf(" requiredNotFeature='%s'", normalizeForOutput(requiredNotFeature).string());
  }
  printf("\n");
  if (optional) {
    printf("optional-permission: name='%s'", normalizeForOutput(name).string());
    if (maxSdkVersion != -1) printf(" maxSdkVersion='%d'", maxSdkVersion);
    printf("\n");
  }
}

// Takes no optional flag and so prints a single line; -1 again leaves out the maximum SDK.
void printUsesPermissionSdk23(const String8& name, int maxSdkVersion) {
  printf("uses-permission-sdk-23: ");
  printf("name='%s'", normalizeForOutput(name).string());
  if (maxSdkVersion != -1) printf(" maxSdkVersion='%d'", maxSdkVersion);
  printf("\n");
}

int doDump(Bundle* bundle) {
  if (bundle->getFileSpecCount() < 1) {
    fprintf(stderr, "ERROR: no dump option specified\n");
    return 1;
  }
  if (bundle->getFileSpecCount() < 2) {
    fprintf(stderr, "ERROR: no dump file specified\n");
    return 1;
  }
  const char* filename = bundle->getFileSpecEntry(1);

  bool ok = true;
  {
    // Lives in its own block, so the asset manager and the packages it holds are released before
    // the collected errors are printed.
    AssetManager assets;
    int32_t assetsCookie = 0;
    const Vector<String8>& includes = bundle->getPackageIncludes();
    // Includes are added ahead of the dumped package, and the first that fails stops the loop.
    // Their cookies are not kept, because the reports ask only about the dumped package.
    for (size_t i = 0; ok && i < includes.size(); i++) {
      if (!addPackage(assets, includes[i], nullptr)) {
        fprintf(stderr, "ERROR: included asset path %s could not be loaded\n",
                includes[i].string());
        ok = false;
      }
    }
    if (ok && !addPackage(assets, String8(filename), &assetsCookie)) {
      fprintf(stderr, "ERROR: dump failed because assets could not be loaded\n");
      ok = false;
    }
    if (ok) ok = dumpPackage(bundle, assets, assetsCookie);
  }

  // Prints the problems recorded against manifest lines during the report. The exit status depends
  // on `ok` alone, so code that records an error must also return false for the command to fail.
  if (SourcePos::hasErrors()) SourcePos::printErrors(stderr);
  return ok ? 0 : 1;
}
