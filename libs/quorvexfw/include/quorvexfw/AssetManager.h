// Uniform read access to a list of packages: ZIP packages and directories
// laid out like one. Each package is numbered by a cookie (its position + 1);
// named files inside them open as Assets, directories list as AssetDirs, and
// the "resources.arsc" of every package is merged into one ResTable
// configured for the configuration and locale the caller sets.
//
// Opened archives and their parsed tables are shared process-wide by path,
// so a package opened by several managers is parsed once.
#pragma once

#include <stdint.h>
#include <time.h>

#include "quorvexfw/Asset.h"
#include "quorvexfw/AssetDir.h"
#include "quorvexfw/FileType.h"
#include "quorvexfw/ZipFileRO.h"
#include "utils/KeyedVector.h"
#include "utils/Mutex.h"
#include "utils/RefBase.h"
#include "utils/SortedVector.h"
#include "utils/String8.h"
#include "utils/Vector.h"

namespace quorvex {

class ResTable;
struct ResTable_config;

class AssetManager {
 public:
  // The resource table every package may hold at its top level.
  static const char* const RESOURCES_FILENAME;
  // A directory entry "name.EXCLUDE" is left out of listings and hides
  // "name" from what was listed before it.
  static const char* const kExcludeExtension;

  AssetManager();
  virtual ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // Adds a ZIP package or a directory. Adding a path already present stores
  // its cookie and succeeds. False (after a warning) for anything else.
  bool addAssetPath(const String8& path, int32_t* cookie, bool appAsLib = false,
                    bool isSystemAsset = false);

  // Cookie of the first path, and the path of a cookie (empty when invalid).
  size_t getAssetPathCount() const;
  String8 getAssetPath(int32_t cookie) const;

  // The merged table of every path, built on first use. With `required`, a
  // first build that finds no table in any path gives null (after a warning).
  const ResTable* getResources(bool required = true) const;
  const ResTable* getResTable(bool required = true) const { return getResources(required); }

  // Copies the configuration; the locale text (or, without it, the
  // configuration's own language and region) becomes the table's locale.
  void setConfiguration(const ResTable_config& config, const char* locale = nullptr);
  void getConfiguration(ResTable_config* outConfig) const;

  // Opens a file of the packages, searching from the last path added to the
  // first; `outCookie` receives the cookie of the path that held it.
  Asset* openNonAsset(const char* fileName, Asset::AccessMode mode, int32_t* outCookie = nullptr);
  // Opens a file of the package with that cookie only.
  Asset* openNonAsset(int32_t cookie, const char* fileName, Asset::AccessMode mode);
  // Lists a directory of the package with that cookie (never null; an
  // invalid cookie gives an empty listing). The caller owns the result.
  AssetDir* openNonAssetDir(int32_t cookie, const char* dirName);

 private:
  class SharedZip;

  struct asset_path {
    String8 path;
    int32_t rawFd = -1;
    FileType type = kFileTypeRegular;
    String8 idmap;
    bool isSystemOverlay = false;
    bool isSystemAsset = false;
    bool assumeOwnership = false;
    mutable sp<SharedZip> zip;
  };

  // One opened archive with its cached resource table, shared by path.
  class SharedZip : public RefBase {
   public:
    static sp<SharedZip> get(const String8& path);

    ZipFileRO* getZip() const { return mZipFile; }
    Asset* getResourceTableAsset();
    Asset* setResourceTableAsset(Asset* asset);
    ResTable* getResourceTable();
    ResTable* setResourceTable(ResTable* res);
    bool isUpToDate();

    ~SharedZip() override;

   private:
    explicit SharedZip(const String8& path, time_t modWhen);

    String8 mPath;
    ZipFileRO* mZipFile = nullptr;
    time_t mModWhen;
    Asset* mResourceTableAsset = nullptr;
    ResTable* mResourceTable = nullptr;
    Vector<asset_path> mOverlays;

    static Mutex gLock;
    static DefaultKeyedVector<String8, wp<SharedZip>> gOpen;
  };

  // Every archive this manager touched, kept alive for its lifetime.
  class ZipSet {
   public:
    ZipSet() = default;
    ~ZipSet();

    ZipFileRO* getZip(const String8& path);
    sp<SharedZip> getSharedZip(const String8& path);
    Asset* getZipResourceTableAsset(const String8& path);
    Asset* setZipResourceTableAsset(const String8& path, Asset* asset);
    ResTable* getZipResourceTable(const String8& path);
    ResTable* setZipResourceTable(const String8& path, ResTable* res);

   private:
    int getIndex(const String8& zip) const;
    void closeZip(int idx);

    mutable Vector<String8> mZipPath;
    mutable Vector<sp<SharedZip>> mZipFile;
  };

  bool appendPathToResTable(const asset_path& ap, bool appAsLib = false) const;
  Asset* openNonAssetInPathLocked(const char* fileName, Asset::AccessMode mode,
                                  const asset_path& path);
  ZipFileRO* getZipFileLocked(const asset_path& path);
  Asset* openAssetFromZipLocked(const ZipFileRO* pZipFile, const ZipEntryRO entry,
                                Asset::AccessMode mode, const String8& entryName);
  String8 createZipSourceNameLocked(const String8& zipFileName, const String8& dirName,
                                    const String8& fileName);
  void setLocaleLocked(const char* locale);
  void updateResourceParamsLocked() const;
  void applyLocaleLocked() const;
  bool scanAndMergeZipLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo, const asset_path& ap,
                             const char* rootDir, const char* dirName);
  bool scanAndMergeDirLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo, const asset_path& ap,
                             const char* rootDir, const char* dirName);
  SortedVector<AssetDir::FileInfo>* scanDirLocked(const String8& path);
  void mergeInfoLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo,
                       const SortedVector<AssetDir::FileInfo>* pContents);

  mutable Mutex mLock;
  mutable ZipSet mZipSet;
  Vector<asset_path> mAssetPaths;
  char* mLocale = nullptr;
  mutable ResTable* mResources = nullptr;
  ResTable_config* mConfig;
};

}  // namespace quorvex
