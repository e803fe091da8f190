/*
 * Opens a package document and sorts failures into missing and corrupt, using a separate look at
 * the package when the asset does not open.
 */
#include "inspect/PackageDocument.h"

#include "quorvexfw/AssetManager.h"
#include "quorvexfw/FileType.h"
#include "quorvexfw/ResXMLTree.h"
#include "quorvexfw/ZipFileRO.h"

using namespace quorvex;

bool packageHasFile(const String8& path, const char* name) {
  if (getFileType(path.string()) == kFileTypeDirectory) {
    return getFileType(path.appendPathCopy(name).string()) == kFileTypeRegular;
  }
  ZipFileRO* zip = ZipFileRO::open(path.string());
  if (zip == nullptr) return false;
  ZipEntryRO entry = zip->findEntryByName(name);
  const bool found = entry != nullptr;
  // The entry has to be released while its archive is still open, so `found` is recorded first and
  // the archive deleted last.
  if (found) zip->releaseEntry(entry);
  delete zip;
  return found;
}

Document loadDocument(AssetManager& assets, int32_t cookie, const String8& packagePath,
                      const char* name, AssetPtr* asset, ResXMLTree* tree) {
  asset->reset(assets.openNonAsset(cookie, name, Asset::ACCESS_BUFFER));
  if (*asset == nullptr) {
    return packageHasFile(packagePath, name) ? Document::kCorrupt : Document::kMissing;
  }
  const void* data = (*asset)->getBuffer(true);
  if (data == nullptr ||
      tree->setTo(data, static_cast<size_t>((*asset)->getLength())) != NO_ERROR) {
    // The asset stays with the caller here, although the tree holds no usable document.
    return Document::kCorrupt;
  }
  return Document::kLoaded;
}
