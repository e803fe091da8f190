// The input tree of one package build: the manifest, the asset directories,
// the resource directories (with their overlays) and raw directories, read
// into memory before anything is compiled.
//
//   MivoAssets (root, a MivoDir)
//     MivoDir "res" / "drawable" ...   named subdirectories and file groups
//       MivoGroup "icon.png"           the variants of one file name
//         MivoFile (drawable-hdpi)     one variant per configuration
//
// The root also keeps the included packages (-I) that resource references
// resolve against, the symbol tables behind the generated R class, and the
// lists of every path read, for dependency files.
#pragma once

#include <memory>

#include "input/MivoFile.h"
#include "input/MivoGroupEntry.h"
#include "input/MivoSymbols.h"
#include "utils/KeyedVector.h"
#include "utils/RefBase.h"
#include "utils/SortedVector.h"
#include "utils/String16.h"
#include "utils/String8.h"
#include "utils/Vector.h"

namespace quorvex {
class AssetManager;
class ResTable;
}  // namespace quorvex

class Bundle;
class ResourceFilter;

extern const char* const kAssetDir;   // "assets"
extern const char* const kResourceDir;  // "res"
extern const char* const kValuesDir;  // "values"
extern const char* const kMipmapDir;  // "mipmap"

// Every resource or asset path read, in the order read (for dependency files).
class FilePathStore : public quorvex::RefBase, public quorvex::Vector<quorvex::String8> {};

// The variants of one file name that differ only by configuration.
class MivoGroup : public quorvex::RefBase {
 public:
  MivoGroup(const quorvex::String8& leaf, const quorvex::String8& path) : mLeaf(leaf), mPath(path) {}

  const quorvex::String8& getLeaf() const { return mLeaf; }
  const quorvex::String8& getPath() const { return mPath; }
  const quorvex::DefaultKeyedVector<MivoGroupEntry, quorvex::sp<MivoFile>>& getFiles() const {
    return mFiles;
  }

  // Adds a variant. With `overwrite`, one of the same configuration is
  // replaced (with a warning); without, it is a duplicate-file error.
  quorvex::status_t addFile(const quorvex::sp<MivoFile>& file, bool overwrite = false);
  void removeFile(size_t index);

  quorvex::String8 getPrintableSource() const;

 private:
  quorvex::String8 mLeaf;
  quorvex::String8 mPath;
  quorvex::DefaultKeyedVector<MivoGroupEntry, quorvex::sp<MivoFile>> mFiles;
};

// A directory of the tree: subdirectories and file groups by name.
class MivoDir : public quorvex::RefBase {
 public:
  MivoDir(const quorvex::String8& leaf, const quorvex::String8& path) : mLeaf(leaf), mPath(path) {}

  const quorvex::String8& getLeaf() const { return mLeaf; }
  const quorvex::String8& getPath() const { return mPath; }
  const quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoGroup>>& getFiles() const {
    return mFiles;
  }
  const quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoDir>>& getDirs() const {
    return mDirs;
  }

  virtual quorvex::status_t addFile(const quorvex::String8& name, const quorvex::sp<MivoGroup>& file);
  // Reads `srcDir` recursively into this directory; the number of files added
  // or a negative status.
  virtual ssize_t slurpFullTree(Bundle* bundle, const quorvex::String8& srcDir,
                                const MivoGroupEntry& kind, const quorvex::String8& resType,
                                const quorvex::sp<FilePathStore>& fullResPaths,
                                bool overwrite = false);

  quorvex::status_t addDir(const quorvex::String8& name, const quorvex::sp<MivoDir>& dir);
  void removeFile(const quorvex::String8& name);
  void removeDir(const quorvex::String8& name);
  // The directory at `path` below this one, created as needed.
  quorvex::sp<MivoDir> makeDir(const quorvex::String8& path);
  quorvex::status_t addLeafFile(const quorvex::String8& leafName, const quorvex::sp<MivoFile>& file,
                                bool overwrite = false);

  // Checks every name below this directory (length, characters, case clashes).
  quorvex::status_t validate() const;
  void print(const quorvex::String8& prefix) const;
  quorvex::String8 getPrintableSource() const;

 private:
  struct DirectoryChain;
  // The recursion of slurpFullTree. `chain` holds the host directories being
  // read, so that a link back to one of them is an error, not endless work.
  ssize_t slurpDirectory(Bundle* bundle, const quorvex::String8& srcDir, const MivoGroupEntry& kind,
                         const quorvex::String8& resType,
                         const quorvex::sp<FilePathStore>& fullResPaths, bool overwrite,
                         DirectoryChain* chain);

  quorvex::String8 mLeaf;
  quorvex::String8 mPath;
  quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoGroup>> mFiles;
  quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoDir>> mDirs;
};

// The files of one resource type by file name (filled by the build pipeline).
class ResourceTypeSet : public quorvex::RefBase,
                        public quorvex::KeyedVector<quorvex::String8, quorvex::sp<MivoGroup>> {};

// The root of the input tree.
class MivoAssets : public MivoDir {
 public:
  MivoAssets();
  ~MivoAssets() override;

  const quorvex::String8& getPackage() const { return mPackage; }
  void setPackage(const quorvex::String8& package) { mPackage = package; }

  const quorvex::SortedVector<MivoGroupEntry>& getGroupEntries() const { return mGroupEntries; }
  void addGroupEntry(const MivoGroupEntry& entry);

  // Adds the file at `filePath` (relative to the tree) with source
  // `srcDir/filePath`; null when any add failed.
  quorvex::sp<MivoFile> addFile(const quorvex::String8& filePath, const MivoGroupEntry& entry,
                                const quorvex::String8& srcDir, quorvex::sp<MivoGroup>* outGroup,
                                const quorvex::String8& resType);
  // Puts a generated file under res/<type-config>/<leafName>.
  void addResource(const quorvex::String8& leafName, const quorvex::String8& path,
                   const quorvex::sp<MivoFile>& file, const quorvex::String8& resType);
  using MivoDir::addFile;

  // Reads the manifest, -A, -S and raw directories; the number of files read
  // or a negative status.
  ssize_t slurpFromArgs(Bundle* bundle);
  ssize_t slurpFullTree(Bundle* bundle, const quorvex::String8& srcDir, const MivoGroupEntry& kind,
                        const quorvex::String8& resType,
                        const quorvex::sp<FilePathStore>& fullResPaths,
                        bool overwrite = false) override;
  ssize_t slurpResourceTree(Bundle* bundle, const quorvex::String8& srcDir);

  quorvex::status_t validate() const;
  // Prunes variants by -c and --preferred-density.
  quorvex::status_t filter(Bundle* bundle);
  void print(const quorvex::String8& prefix) const;

  // Symbol tables by class name, created when missing.
  quorvex::sp<MivoSymbols> getSymbolsFor(const quorvex::String8& name);
  quorvex::sp<MivoSymbols> getJavaSymbolsFor(const quorvex::String8& name);
  quorvex::status_t applyJavaSymbols();
  const quorvex::KeyedVector<quorvex::String8, quorvex::sp<MivoSymbols>>& getSymbols() const {
    return mSymbols;
  }
  bool isJavaSymbol(const MivoSymbolEntry& sym, bool includePrivate) const;

  const quorvex::String8& getSymbolsPrivatePackage() const { return mSymbolsPrivatePackage; }
  void setSymbolsPrivatePackage(const quorvex::String8& pkg);
  bool havePrivateSymbols() const { return mHavePrivateSymbols; }

  // The included packages (-I, then the base feature package), loaded once.
  quorvex::status_t buildIncludedResources(Bundle* bundle);
  // Adds a compiled table (the file's data) to the included resources.
  quorvex::status_t addIncludedResources(const quorvex::sp<MivoFile>& file);
  const quorvex::ResTable& getIncludedResources() const;
  quorvex::AssetManager& getAssetManager();

  const quorvex::Vector<quorvex::sp<MivoDir>>& resDirs() const { return mResDirs; }
  quorvex::sp<MivoDir> resDir(const quorvex::String8& name) const;

  const quorvex::sp<MivoAssets>& getOverlay() const { return mOverlay; }
  void setOverlay(const quorvex::sp<MivoAssets>& overlay) { mOverlay = overlay; }

  // The resource files by type, as the build pipeline grouped them. The tree
  // owns the map: it must come from new and is deleted with the tree (or when
  // another map replaces it).
  quorvex::KeyedVector<quorvex::String8, quorvex::sp<ResourceTypeSet>>* getResources() {
    return mRes;
  }
  void setResources(quorvex::KeyedVector<quorvex::String8, quorvex::sp<ResourceTypeSet>>* res);

  const quorvex::sp<FilePathStore>& getFullResPaths() const { return mFullResPaths; }
  void setFullResPaths(const quorvex::sp<FilePathStore>& paths) { mFullResPaths = paths; }
  const quorvex::sp<FilePathStore>& getFullAssetPaths() const { return mFullAssetPaths; }
  void setFullAssetPaths(const quorvex::sp<FilePathStore>& paths) { mFullAssetPaths = paths; }

 private:
  quorvex::String8 mPackage;
  quorvex::SortedVector<MivoGroupEntry> mGroupEntries;
  quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoSymbols>> mSymbols;
  quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoSymbols>> mJavaSymbols;
  quorvex::String8 mSymbolsPrivatePackage;
  bool mHavePrivateSymbols = false;
  quorvex::Vector<quorvex::sp<MivoDir>> mResDirs;
  bool mHaveIncludedAssets = false;
  std::unique_ptr<quorvex::AssetManager> mIncludedAssets;
  quorvex::sp<MivoAssets> mOverlay;
  quorvex::KeyedVector<quorvex::String8, quorvex::sp<ResourceTypeSet>>* mRes = nullptr;
  quorvex::sp<FilePathStore> mFullResPaths;
  quorvex::sp<FilePathStore> mFullAssetPaths;
};
