// Feeds arbitrary bytes, read as a compiled manifest, to the checks the
// package command runs on the application manifest (names, permissions and
// their symbols, feature groups) and to the reading of the platform version
// from an included platform manifest. Neither may crash or hang on any
// document the reader accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/Bundle.h"
#include "compile/pipeline/ManifestValidation.h"
#include "compile/pipeline/PlatformBuildVersion.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading one byte too far is caught.
  std::vector<uint8_t> bytes(data, data + size);
  ResXMLTree tree;
  if (tree.setTo(bytes.data(), bytes.size(), true) != NO_ERROR) return 0;

  static ResTable* const table = new ResTable();  // no references resolve
  sp<MivoAssets> assets = new MivoAssets();
  validateManifest(String8("QuorvexManifest.xml"), *table, tree, assets);

  tree.restart();
  Bundle bundle;
  readPlatformManifest(tree, &bundle, (size & 1) != 0);
  return 0;
}
