// Opening a compiled XML document of a package for the dump reports, and
// telling a missing document from one that exists but cannot be read.
#pragma once

#include <memory>

#include "quorvexfw/Asset.h"
#include "utils/String8.h"

namespace quorvex {
class AssetManager;
class ResXMLTree;
}  // namespace quorvex

// Closes and frees an asset when it goes out of scope.
struct AssetCloser {
  void operator()(quorvex::Asset* asset) const {
    asset->close();
    delete asset;
  }
};
using AssetPtr = std::unique_ptr<quorvex::Asset, AssetCloser>;

// Whether the package (archive or directory) at `path` holds a file `name`,
// so that one that cannot be opened is reported as damaged, not missing.
bool packageHasFile(const quorvex::String8& path, const char* name);

enum class Document { kLoaded, kMissing, kCorrupt };

// Opens document `name` of the package with `cookie` (found at
// `packagePath`) and loads it into `tree`, which reads it in place from
// `asset`. An entry that exists but cannot be read is corrupt, not missing.
Document loadDocument(quorvex::AssetManager& assets, int32_t cookie,
                      const quorvex::String8& packagePath, const char* name, AssetPtr* asset,
                      quorvex::ResXMLTree* tree);
