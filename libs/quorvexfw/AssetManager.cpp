// The asset manager: asset paths with cookies, the process-wide cache of
// opened archives, opening and listing files of packages, and the merged
// resource table.
#define LOG_TAG "asset"

#include "quorvexfw/AssetManager.h"

#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <zlib.h>

#include <string_view>

#include "log/log.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/FileMap.h"

namespace quorvex {

// The table is looked up at the top level of each package. In a directory package a gzipped
// "resources.arsc.gz" is found too, through the fallback in openNonAssetInPathLocked().
const char* const AssetManager::RESOURCES_FILENAME = "resources.arsc";
const char* const AssetManager::kExcludeExtension = ".EXCLUDE";

namespace {

// Ignores case, so "a.GZ" counts as well. Decides both how a directory file is opened and how it
// is listed.
bool hasGzExtension(const String8& path) {
  return strcasecmp(path.getPathExtension().string(), ".gz") == 0;
}

// A name inside a directory package must stay inside it: no absolute names
// and no ".." components.
bool staysInside(const char* name) {
  if (name == nullptr) return false;
  if (name[0] == '/') return false;
  // Walks the name one component at a time and compares whole components: "res/../x" gives "res",
  // then "..", and fails, while "..a" is an ordinary name. An empty name passes, which lets the
  // package directory itself be listed.
  std::string_view rest(name);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// SharedZip

Mutex AssetManager::SharedZip::gLock;
// Holds weak pointers, so the map alone keeps no archive open. Once the last strong reference is
// gone, promote() gives null and get() opens the path again.
DefaultKeyedVector<String8, wp<AssetManager::SharedZip>> AssetManager::SharedZip::gOpen;

// A failed open still leaves a usable object, only with a null mZipFile. Callers of getZip() have
// to test for null, and the failure is remembered for as long as the object is held.
AssetManager::SharedZip::SharedZip(const String8& path, time_t modWhen)
    : mPath(path), mModWhen(modWhen) {
  mZipFile = ZipFileRO::open(mPath.string());
  if (mZipFile == nullptr) ALOGD("failed to open Zip archive '%s'\n", mPath.string());
}

AssetManager::SharedZip::~SharedZip() {
  // The table points into the asset's buffer.
  delete mResourceTable;
  delete mResourceTableAsset;
  delete mZipFile;
}

// Holders of the same path share one object as long as the file's modification time is unchanged.
// When it differs, a new object takes over the map entry, while holders of the old one keep it
// alive and go on using it.
sp<AssetManager::SharedZip> AssetManager::SharedZip::get(const String8& path) {
  Mutex::Autolock l(gLock);
  const time_t modWhen = getFileModDate(path.string());
  sp<SharedZip> zip = gOpen.valueFor(path).promote();
  if (zip != nullptr && zip->mModWhen == modWhen) return zip;
  zip = new SharedZip(path, modWhen);
  gOpen.add(path, zip);
  return zip;
}

Asset* AssetManager::SharedZip::getResourceTableAsset() {
  Mutex::Autolock l(gLock);
  return mResourceTableAsset;
}

// Takes ownership of the asset: the first one offered is kept, a later one is deleted. Callers
// must go on with the returned pointer, because the one they passed in may be gone.
Asset* AssetManager::SharedZip::setResourceTableAsset(Asset* asset) {
  Mutex::Autolock l(gLock);
  // The lock is free between a caller's getResourceTableAsset() and this call, so two managers can
  // both have found the cache empty. The second one must not overwrite a pointer that the first
  // already uses.
  if (mResourceTableAsset == nullptr) {
    // Load the buffer now, while we hold the lock.
    asset->getBuffer(true);
    mResourceTableAsset = asset;
    return asset;
  }
  delete asset;
  return mResourceTableAsset;
}

ResTable* AssetManager::SharedZip::getResourceTable() {
  Mutex::Autolock l(gLock);
  return mResourceTable;
}

// Follows the same ownership rule as setResourceTableAsset(): the first table stays, a later one
// is deleted, and only the returned pointer may be used afterwards.
ResTable* AssetManager::SharedZip::setResourceTable(ResTable* res) {
  Mutex::Autolock l(gLock);
  if (mResourceTable == nullptr) {
    mResourceTable = res;
    return res;
  }
  delete res;
  return mResourceTable;
}

bool AssetManager::SharedZip::isUpToDate() { return mModWhen == getFileModDate(mPath.string()); }

// ---------------------------------------------------------------------------
// ZipSet

AssetManager::ZipSet::~ZipSet() {
  // Clearing a slot only drops this manager's reference. The archive stays open while another
  // manager still holds the same SharedZip.
  for (size_t i = 0; i < mZipFile.size(); ++i) closeZip(static_cast<int>(i));
}

void AssetManager::ZipSet::closeZip(int idx) { mZipFile.editItemAt(idx) = nullptr; }

// Adds a slot for a path it has not met before, so the result is a valid index even on the first
// call. mZipPath and mZipFile must grow together, since one index serves both; the new slot stays
// null until getSharedZip() fills it.
int AssetManager::ZipSet::getIndex(const String8& zip) const {
  for (size_t i = 0; i < mZipPath.size(); ++i) {
    if (strcmp(mZipPath[i].string(), zip.string()) == 0) return static_cast<int>(i);
  }
  mZipPath.add(zip);
  mZipFile.add(sp<SharedZip>());
  return static_cast<int>(mZipPath.size() - 1);
}

// Once a slot is filled, the file's modification time is not looked at again here. A manager thus
// keeps working with the archive it first got, even if the file on disk is replaced.
sp<AssetManager::SharedZip> AssetManager::ZipSet::getSharedZip(const String8& path) {
  const int idx = getIndex(path);
  sp<SharedZip> zip = mZipFile[idx];
  if (zip == nullptr) {
    zip = SharedZip::get(path);
    mZipFile.editItemAt(idx) = zip;
  }
  return zip;
}

ZipFileRO* AssetManager::ZipSet::getZip(const String8& path) {
  return getSharedZip(path)->getZip();
}

Asset* AssetManager::ZipSet::getZipResourceTableAsset(const String8& path) {
  return getSharedZip(path)->getResourceTableAsset();
}

Asset* AssetManager::ZipSet::setZipResourceTableAsset(const String8& path, Asset* asset) {
  return getSharedZip(path)->setResourceTableAsset(asset);
}

ResTable* AssetManager::ZipSet::getZipResourceTable(const String8& path) {
  return getSharedZip(path)->getResourceTable();
}

ResTable* AssetManager::ZipSet::setZipResourceTable(const String8& path, ResTable* res) {
  return getSharedZip(path)->setResourceTable(res);
}

// ---------------------------------------------------------------------------
// AssetManager

AssetManager::AssetManager() : mConfig(new ResTable_config) {}

AssetManager::~AssetManager() {
  delete mConfig;
  // Has to happen in the destructor body, before the members are destroyed: the table can point
  // into assets that live in the archives held by mZipSet.
  delete mResources;
  delete[] mLocale;
}

bool AssetManager::addAssetPath(const String8& path, int32_t* cookie, bool appAsLib,
                                bool isSystemAsset) {
  Mutex::Autolock l(mLock);

  asset_path ap;
  ap.path = path;
  ap.type = getFileType(path.string());
  if (ap.type != kFileTypeDirectory && ap.type != kFileTypeRegular) {
    ALOGW("Asset path %s is neither a directory nor file (type=%d).", path.string(),
          static_cast<int>(ap.type));
    return false;
  }

  // A path that is already present keeps its position, its cookie and its first isSystemAsset
  // value. Cookies are the index plus one, so they stay valid as long as paths are only appended.
  for (size_t i = 0; i < mAssetPaths.size(); ++i) {
    if (strcmp(mAssetPaths[i].path.string(), path.string()) == 0) {
      if (cookie != nullptr) *cookie = static_cast<int32_t>(i + 1);
      return true;
    }
  }

  ap.isSystemAsset = isSystemAsset;
  mAssetPaths.add(ap);
  if (cookie != nullptr) *cookie = static_cast<int32_t>(mAssetPaths.size());
  // Without a table there is nothing to extend yet; the first getResources() call walks
  // mAssetPaths and picks this path up.
  if (mResources != nullptr) appendPathToResTable(mAssetPaths.top(), appAsLib);
  return true;
}

size_t AssetManager::getAssetPathCount() const {
  Mutex::Autolock l(mLock);
  return mAssetPaths.size();
}

String8 AssetManager::getAssetPath(int32_t cookie) const {
  Mutex::Autolock l(mLock);
  // Cookie 0 wraps around to the largest size_t here. The test below rejects it, along with
  // negative cookies, before the index is used.
  const size_t which = static_cast<size_t>(cookie) - 1;
  if (cookie <= 0 || which >= mAssetPaths.size()) return String8();
  return mAssetPaths[which].path;
}

// Adds one table for the path, or an empty placeholder, and returns true for the placeholder.
// Needs mLock held and one call per path in path order, because the cookie is taken from the
// number of tables already present.
bool AssetManager::appendPathToResTable(const asset_path& ap, bool appAsLib) const {
  AssetManager* self = const_cast<AssetManager*>(this);
  Asset* ass = nullptr;
  ResTable* sharedRes = nullptr;
  bool shared = true;
  const int32_t cookie = static_cast<int32_t>(mResources->getTableCount() + 1);

  if (ap.type != kFileTypeDirectory) {
    // A parsed table is shared only in first position. It was built with cookie 1 and is added
    // further down without a cookie of its own, so in any later position it would name the wrong
    // path. There only the raw asset is shared, and each manager parses it for itself.
    if (cookie == 1) sharedRes = mZipSet.getZipResourceTable(ap.path);
    if (sharedRes == nullptr) {
      ass = mZipSet.getZipResourceTableAsset(ap.path);
      if (ass == nullptr) {
        ass = self->openNonAssetInPathLocked(RESOURCES_FILENAME, Asset::ACCESS_BUFFER, ap);
        if (ass != nullptr) ass = mZipSet.setZipResourceTableAsset(ap.path, ass);
      }
      if (cookie == 1 && ass != nullptr) {
        ResTable* res = new ResTable();
        res->add(ass, nullptr, cookie, false);
        sharedRes = mZipSet.setZipResourceTable(ap.path, res);
      }
    }
  } else {
    ass = self->openNonAssetInPathLocked(RESOURCES_FILENAME, Asset::ACCESS_BUFFER, ap);
    shared = false;
  }

  if (ass == nullptr && sharedRes == nullptr) {
    // Keep the table cookies aligned with the path cookies.
    mResources->addEmpty(cookie);
    return true;
  }
  if (sharedRes != nullptr) {
    mResources->add(sharedRes, ap.isSystemAsset);
  } else {
    // A directory's asset is deleted right after this call, so its data must be copied (!shared is
    // true). An archive's asset lives on in its SharedZip, and the table may point into its
    // buffer.
    mResources->add(ass, nullptr, cookie, !shared, appAsLib, ap.isSystemAsset);
  }
  if (!shared) delete ass;
  return false;
}

const ResTable* AssetManager::getResources(bool required) const {
  ResTable* rt = mResources;
  if (rt != nullptr) return rt;

  Mutex::Autolock l(mLock);
  if (mResources != nullptr) return mResources;

  mResources = new ResTable();
  // Settings from setConfiguration() calls made before the table existed were only stored in
  // mConfig and mLocale. This is where they reach the table.
  updateResourceParamsLocked();

  bool onlyEmptyResources = true;
  for (size_t i = 0; i < mAssetPaths.size(); ++i) {
    const bool empty = appendPathToResTable(mAssetPaths[i]);
    onlyEmptyResources = onlyEmptyResources && empty;
  }
  // Placeholders alone count as no resources. With required set, the table is dropped and
  // mResources goes back to null, so a later call tries again; otherwise the empty table is kept
  // and returned.
  if (required && onlyEmptyResources) {
    ALOGW("Unable to find resources file resources.arsc");
    delete mResources;
    mResources = nullptr;
  }
  return mResources;
}

// mLocale decides: whatever locale mConfig carries is overwritten by it, or cleared when mLocale
// is null.
void AssetManager::applyLocaleLocked() const {
  if (mLocale != nullptr) {
    mConfig->setBcp47Locale(mLocale);
  } else {
    mConfig->clearLocale();
  }
}

void AssetManager::updateResourceParamsLocked() const {
  if (mResources == nullptr) return;
  applyLocaleLocked();
  mResources->setParameters(mConfig);
}

// Keeps a private copy with its terminator, because the caller's string may be short-lived, like
// the stack buffer in setConfiguration(). Null removes the stored locale.
void AssetManager::setLocaleLocked(const char* locale) {
  delete[] mLocale;
  mLocale = nullptr;
  if (locale != nullptr) {
    const size_t len = strlen(locale);
    mLocale = new char[len + 1];
    memcpy(mLocale, locale, len + 1);
  }
  updateResourceParamsLocked();
}

// An explicit locale wins over the one inside config. If neither names a language, the stored
// mLocale survives and is applied again: after "de-DE", a config without a language still gives
// "de-DE". Each branch ends in updateResourceParamsLocked(), so an existing table sees the change
// at once.
void AssetManager::setConfiguration(const ResTable_config& config, const char* locale) {
  Mutex::Autolock l(mLock);
  memcpy(static_cast<void*>(mConfig), &config, sizeof(ResTable_config));
  if (locale != nullptr) {
    setLocaleLocked(locale);
  } else if (config.language[0] != 0) {
    char spec[RESTABLE_MAX_LOCALE_LEN];
    config.getBcp47Locale(spec);
    setLocaleLocked(spec);
  } else {
    updateResourceParamsLocked();
  }
}

void AssetManager::getConfiguration(ResTable_config* outConfig) const {
  Mutex::Autolock l(mLock);
  *outConfig = *mConfig;
}

Asset* AssetManager::openNonAsset(const char* fileName, Asset::AccessMode mode,
                                  int32_t* outCookie) {
  Mutex::Autolock l(mLock);
  // Goes from the newest path to the oldest, so a later package hides the same name in an earlier
  // one. Testing before decrementing keeps the unsigned index in range: with two paths, i is 1,
  // then 0. If nothing is found, outCookie is left as it was.
  for (size_t i = mAssetPaths.size(); i-- > 0;) {
    Asset* pAsset = openNonAssetInPathLocked(fileName, mode, mAssetPaths[i]);
    if (pAsset != nullptr) {
      if (outCookie != nullptr) *outCookie = static_cast<int32_t>(i + 1);
      return pAsset;
    }
  }
  return nullptr;
}

Asset* AssetManager::openNonAsset(int32_t cookie, const char* fileName, Asset::AccessMode mode) {
  Mutex::Autolock l(mLock);
  const size_t which = static_cast<size_t>(cookie) - 1;
  if (cookie <= 0 || which >= mAssetPaths.size()) return nullptr;
  return openNonAssetInPathLocked(fileName, mode, mAssetPaths[which]);
}

Asset* AssetManager::openNonAssetInPathLocked(const char* fileName, Asset::AccessMode mode,
                                              const asset_path& ap) {
  Asset* pAsset = nullptr;
  if (ap.type == kFileTypeDirectory) {
    // Here the name becomes part of a real file path. In the archive branch it is only a key
    // looked up among the entry names.
    if (!staysInside(fileName)) {
      ALOGW("Refusing to open '%s': the name leaves the package directory %s", fileName,
            ap.path.string());
      return nullptr;
    }
    String8 path(ap.path);
    path.appendPath(fileName);
    if (hasGzExtension(path)) {
      pAsset = Asset::createFromCompressedFile(path.string(), mode);
    } else {
      pAsset = Asset::createFromFile(path.string(), mode);
    }
    // The suffix is added to path itself, so the source recorded below is the file really opened:
    // a request for "res/b.xml" that is met by the gzipped file reports "res/b.xml.gz".
    if (pAsset == nullptr) {
      path.append(".gz");
      pAsset = Asset::createFromCompressedFile(path.string(), mode);
    }
    if (pAsset != nullptr) pAsset->setAssetSource(path);
  } else {
    ZipFileRO* pZip = getZipFileLocked(ap);
    if (pZip != nullptr) {
      ZipEntryRO entry = pZip->findEntryByName(fileName);
      if (entry != nullptr) {
        pAsset = openAssetFromZipLocked(pZip, entry, mode, String8(fileName));
        pZip->releaseEntry(entry);
      }
    }
    if (pAsset != nullptr) {
      pAsset->setAssetSource(createZipSourceNameLocked(ap.path, String8(), String8(fileName)));
    }
  }
  return pAsset;
}

// Caches a strong reference in the path entry, which saves the search through mZipSet on later
// opens. This writes to ap although it is const, so mLock must be held. The result is null if the
// archive could not be opened.
ZipFileRO* AssetManager::getZipFileLocked(const asset_path& ap) {
  if (ap.zip == nullptr) ap.zip = mZipSet.getSharedZip(ap.path);
  return ap.zip->getZip();
}

Asset* AssetManager::openAssetFromZipLocked(const ZipFileRO* pZipFile, const ZipEntryRO entry,
                                            Asset::AccessMode mode, const String8& entryName) {
  uint16_t method;
  uint32_t uncompressedLen;
  uint32_t crc;
  if (!pZipFile->getEntryInfo(entry, &method, &uncompressedLen, nullptr, nullptr, nullptr, &crc)) {
    ALOGW("getEntryInfo failed\n");
    return nullptr;
  }
  FileMap* dataMap = pZipFile->createEntryFileMap(entry);
  if (dataMap == nullptr) {
    ALOGW("create map from entry failed\n");
    return nullptr;
  }

  Asset* pAsset;
  if (method == ZipFileRO::kCompressStored) {
    // Damaged stored data is refused here; there is no inflater to notice it.
    const uLong actual =
        crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(dataMap->getDataPtr()),
              static_cast<uInt>(dataMap->getDataLength()));
    if (actual != crc) {
      ALOGW("Zip entry %s of %s is damaged: crc32 %08lx, expected %08x", entryName.string(),
            pZipFile->getFileName(), actual, crc);
      delete dataMap;
      return nullptr;
    }
    pAsset = Asset::createFromUncompressedMap(dataMap, mode);
  } else {
    // The uncompressed bytes do not exist yet, so the expected CRC is handed to the asset. A
    // mismatch shows up when the content is read, not when it is opened.
    pAsset = Asset::createFromCompressedMap(dataMap, uncompressedLen, mode, &crc);
  }
  if (pAsset == nullptr) {
    ALOGW("create from segment failed\n");
    return nullptr;
  }
  return pAsset;
}

// For archive "p.vix", directory "lib" and file "a.so" the result is "zip:p.vix:/lib/a.so";
// appendPath() supplies the slashes. An empty dirName is left out.
String8 AssetManager::createZipSourceNameLocked(const String8& zipFileName, const String8& dirName,
                                                const String8& fileName) {
  String8 sourceName("zip:");
  sourceName.append(zipFileName);
  sourceName.append(":");
  if (dirName.length() > 0) sourceName.appendPath(dirName);
  sourceName.appendPath(fileName);
  return sourceName;
}

// Never returns null: a bad cookie or a failed scan gives a listing without files. The list is
// handed over to the AssetDir and not freed here; the caller deletes the AssetDir.
AssetDir* AssetManager::openNonAssetDir(int32_t cookie, const char* dirName) {
  Mutex::Autolock l(mLock);
  SortedVector<AssetDir::FileInfo>* pMergedInfo = new SortedVector<AssetDir::FileInfo>;
  const size_t which = static_cast<size_t>(cookie) - 1;
  if (cookie > 0 && which < mAssetPaths.size()) {
    const asset_path& ap = mAssetPaths[which];
    if (ap.type == kFileTypeRegular) {
      scanAndMergeZipLocked(pMergedInfo, ap, nullptr, dirName);
    } else {
      scanAndMergeDirLocked(pMergedInfo, ap, nullptr, dirName);
    }
  }
  AssetDir* pDir = new AssetDir;
  pDir->setFileList(pMergedInfo);
  return pDir;
}

// Derives a listing from entry names alone. What follows the directory prefix is a file if it
// holds no further slash; otherwise its first component is a subdirectory. For "lib", the entry
// "lib/top.txt" gives the file "top.txt" and "lib/x86/a.so" gives the directory "x86".
bool AssetManager::scanAndMergeZipLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo,
                                         const asset_path& ap, const char* rootDir,
                                         const char* baseDirName) {
  ZipFileRO* pZip = mZipSet.getZip(ap.path);
  if (pZip == nullptr) {
    ALOGW("Failure opening zip %s\n", ap.path.string());
    return false;
  }

  String8 dirName;
  if (rootDir != nullptr) dirName.setTo(rootDir);
  dirName.appendPath(baseDirName != nullptr ? baseDirName : "");
  const size_t dirNameLen = dirName.length();

  void* iterationCookie;
  if (!pZip->startIteration(&iterationCookie, dirName.string(), nullptr)) {
    ALOGW("ZipFileRO::startIteration returned false");
    return false;
  }

  SortedVector<AssetDir::FileInfo> contents;
  Vector<String8> dirs;
  ZipEntryRO entry;
  while ((entry = pZip->nextEntry(iterationCookie)) != nullptr) {
    char nameBuf[256];
    // A name that does not fit into the buffer together with its terminator is left out, and the
    // scan carries on with the next entry.
    if (pZip->getEntryFileName(entry, nameBuf, sizeof(nameBuf)) != 0) {
      ALOGE("ARGH: name too long?\n");
      continue;
    }
    // The iteration prefix is plain text, so "lib" also matches "library/d". The character after
    // the prefix separates them: '/' in "lib/top.txt", but 'r' in "library/d".
    if (dirNameLen != 0 && nameBuf[dirNameLen] != '/') continue;
    const char* remainder = dirNameLen == 0 ? nameBuf : nameBuf + dirNameLen + 1;
    // An entry that names the directory itself ("dir/") lists nothing.
    if (*remainder == '\0') continue;

    const char* slash = strchr(remainder, '/');
    if (slash == nullptr) {
      AssetDir::FileInfo info;
      info.set(String8(nameBuf).getPathLeaf(), kFileTypeRegular);
      info.setSourceName(createZipSourceNameLocked(ap.path, dirName, info.getFileName()));
      contents.add(info);
    } else {
      // Several entries can lie below the same subdirectory, so its name is collected once here
      // and turned into a listing item after the loop.
      const String8 subdirName(remainder, static_cast<size_t>(slash - remainder));
      bool seen = false;
      for (size_t i = 0; i < dirs.size() && !seen; ++i) {
        seen = strcmp(dirs[i].string(), subdirName.string()) == 0;
      }
      if (!seen) dirs.add(subdirName);
    }
  }
  pZip->endIteration(iterationCookie);

  for (size_t i = 0; i < dirs.size(); ++i) {
    AssetDir::FileInfo info;
    info.set(dirs[i], kFileTypeDirectory);
    info.setSourceName(createZipSourceNameLocked(ap.path, dirName, info.getFileName()));
    contents.add(info);
  }

  mergeInfoLocked(pMergedInfo, &contents);
  return true;
}

// Returns false and leaves pMergedInfo untouched if a name would leave the package or the
// directory cannot be opened.
bool AssetManager::scanAndMergeDirLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo,
                                         const asset_path& ap, const char* rootDir,
                                         const char* dirName) {
  if (!staysInside(rootDir != nullptr ? rootDir : "") ||
      !staysInside(dirName != nullptr ? dirName : "")) {
    ALOGW("Refusing to list '%s': the name leaves the package directory %s",
          dirName != nullptr ? dirName : "", ap.path.string());
    return false;
  }
  String8 path(ap.path);
  if (rootDir != nullptr) path.appendPath(rootDir);
  if (dirName != nullptr && dirName[0] != '\0') path.appendPath(dirName);

  SortedVector<AssetDir::FileInfo>* pContents = scanDirLocked(path);
  if (pContents == nullptr) return false;

  // A listed "name.EXCLUDE" hides "name" from what was merged before.
  const size_t excludeLen = strlen(kExcludeExtension);
  for (size_t i = 0; i < pContents->size(); ++i) {
    const String8& name = pContents->itemAt(i).getFileName();
    // The name must be longer than the suffix: "gone.txt.EXCLUDE" has 16 characters, 8 of them
    // suffix, and leaves "gone.txt", while a bare ".EXCLUDE" stays in the listing as an ordinary
    // file.
    if (name.length() > excludeLen &&
        strcmp(name.string() + name.length() - excludeLen, kExcludeExtension) == 0) {
      const String8 match(name.string(), name.length() - excludeLen);
      const int matchIdx = AssetDir::FileInfo::findEntry(pMergedInfo, match);
      if (matchIdx >= 0) pMergedInfo->removeAt(matchIdx);
      ALOGD("HEY: size=%d removing %d\n", static_cast<int>(pContents->size()), static_cast<int>(i));
      // The reference name points into pContents and must not be used after this.
      pContents->removeAt(i);
      // The next item has moved into slot i, so the index steps back to visit it. At 0 it wraps,
      // which is well defined for size_t, and the loop's ++i returns it to 0.
      --i;
    }
  }

  mergeInfoLocked(pMergedInfo, pContents);
  delete pContents;
  return true;
}

// The caller deletes the returned list. Null means the directory could not be opened, whereas an
// empty list means it held nothing to show.
SortedVector<AssetDir::FileInfo>* AssetManager::scanDirLocked(const String8& path) {
  DIR* dir = opendir(path.string());
  if (dir == nullptr) return nullptr;

  SortedVector<AssetDir::FileInfo>* pContents = new SortedVector<AssetDir::FileInfo>;
  struct dirent* entry;
  while ((entry = readdir(dir)) != nullptr) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    const FileType type = getFileType(path.appendPathCopy(entry->d_name).string());
    if (type != kFileTypeRegular && type != kFileTypeDirectory) continue;

    AssetDir::FileInfo info;
    String8 name(entry->d_name);
    // Listing the name without ".gz" gives callers a name they can open, since
    // openNonAssetInPathLocked() tries the plain name first and then appends ".gz".
    if (hasGzExtension(name)) name = name.getBasePath();
    info.set(name, type);
    info.setSourceName(path.appendPathCopy(info.getFileName()));
    pContents->add(info);
  }
  closedir(dir);
  return pContents;
}

// A two-way merge that relies on both lists being sorted by file name. The result is built aside,
// because both inputs are read until the end, and only then replaces *pMergedInfo.
void AssetManager::mergeInfoLocked(SortedVector<AssetDir::FileInfo>* pMergedInfo,
                                   const SortedVector<AssetDir::FileInfo>* pContents) {
  SortedVector<AssetDir::FileInfo> merged;
  size_t i = 0;
  size_t j = 0;
  const size_t mergeMax = pMergedInfo->size();
  const size_t contMax = pContents->size();
  while (i < mergeMax || j < contMax) {
    if (i == mergeMax) {
      merged.add(pContents->itemAt(j++));
    } else if (j == contMax) {
      merged.add(pMergedInfo->itemAt(i++));
    } else {
      const int cmp = strcmp(pMergedInfo->itemAt(i).getFileName().string(),
                             pContents->itemAt(j).getFileName().string());
      if (cmp == 0) {
        // The newer listing wins.
        merged.add(pContents->itemAt(j++));
        // Skips the older item of the same name; otherwise the next round would merge it as well.
        ++i;
      } else if (cmp < 0) {
        merged.add(pMergedInfo->itemAt(i++));
      } else {
        merged.add(pContents->itemAt(j++));
      }
    }
  }
  *pMergedInfo = merged;
}

}  // namespace quorvex
