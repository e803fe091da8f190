/*
 * Implements the root of the input tree: it places files into directories and groups, and records
 * which configurations occur. It also keeps the symbol tables by class name and one asset manager
 * holding the included packages. Included packages are loaded by buildIncludedResources(), after
 * which references can be resolved through the manager's table. Java symbols are collected in
 * tables of their own and merged into the main ones by applyJavaSymbols().
 */
#include "input/MivoAssets.h"

#include <cstdio>

#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

const char* const kAssetDir = "assets";
const char* const kResourceDir = "res";
const char* const kValuesDir = "values";
const char* const kMipmapDir = "mipmap";

// The root has neither name nor path. The asset manager exists from the start, so the accessors
// can dereference it before any package is included.
MivoAssets::MivoAssets() : MivoDir(String8(), String8()), mIncludedAssets(new AssetManager()) {}

// Only the resource map is a raw pointer and needs an explicit delete. The destructor is defined
// here because destroying the asset manager needs its complete type, which the header only
// forward-declares.
MivoAssets::~MivoAssets() { delete mRes; }

void MivoAssets::addGroupEntry(const MivoGroupEntry& entry) {
  if (mGroupEntries.indexOf(entry) < 0) mGroupEntries.add(entry);
}

sp<MivoFile> MivoAssets::addFile(const String8& filePath, const MivoGroupEntry& entry,
                                 const String8& srcDir, sp<MivoGroup>* outGroup,
                                 const String8& resType) {
  const String8 dirPath = filePath.getPathDir();
  const String8 leaf = filePath.getPathLeaf();
  // A path without a directory part puts the file in the root itself. Otherwise `sub` holds a
  // reference while the raw pointer is in use.
  MivoDir* dir = this;
  sp<MivoDir> sub;
  if (!dirPath.isEmpty()) {
    sub = makeDir(dirPath);
    dir = sub.get();
  }

  sp<MivoFile> file = new MivoFile(srcDir.appendPathCopy(filePath), entry, resType);
  if (dir->addLeafFile(leaf, file) != NO_ERROR) return nullptr;
  // The group is looked up again because addLeafFile() takes only the file and returns a status,
  // not the group.
  if (outGroup != nullptr) *outGroup = dir->getFiles().valueFor(leaf);
  // Reached only after a successful add, so a rejected file leaves no configuration behind.
  addGroupEntry(entry);
  return file;
}

void MivoAssets::addResource(const String8& leafName, const String8& path, const sp<MivoFile>& file,
                             const String8& resType) {
  sp<MivoDir> res = MivoDir::makeDir(String8(kResourceDir));
  // The directory name combines the type with the file's own configuration: type "drawable" with
  // an hdpi entry goes to res/drawable-hdpi.
  sp<MivoDir> subdir = res->makeDir(file->getGroupEntry().toDirName(resType));
  sp<MivoGroup> group = new MivoGroup(leafName, path);
  group->addFile(file);
  subdir->addFile(leafName, group);
}

ssize_t MivoAssets::slurpFullTree(Bundle* bundle, const String8& srcDir, const MivoGroupEntry& kind,
                                  const String8& resType, const sp<FilePathStore>& fullResPaths,
                                  bool overwrite) {
  const ssize_t count =
      MivoDir::slurpFullTree(bundle, srcDir, kind, resType, fullResPaths, overwrite);
  // An empty or failed read does not register its configuration; the count or negative status is
  // passed on unchanged.
  if (count > 0) addGroupEntry(kind);
  return count;
}

status_t MivoAssets::validate() const { return MivoDir::validate(); }

void MivoAssets::print(const String8& prefix) const {
  const String8 innerPrefix = prefix + "  ";
  const String8 innerInnerPrefix = innerPrefix + "  ";
  printf("%sConfigurations:\n", prefix.string());
  for (size_t i = 0; i < mGroupEntries.size(); i++) {
    // An empty type leaves just the configuration qualifiers, so an empty result means the default
    // configuration.
    const String8 name = mGroupEntries[i].toDirName(String8());
    printf("%s %s\n", prefix.string(), name.isEmpty() ? "(default)" : name.string());
  }

  printf("\n%sFiles:\n", prefix.string());
  MivoDir::print(innerPrefix);

  printf("\n%sResource Dirs:\n", prefix.string());
  for (size_t i = 0; i < mResDirs.size(); i++) {
    const sp<MivoDir>& dir = mResDirs[i];
    printf("%s  Type %s\n", prefix.string(), dir->getLeaf().string());
    dir->print(innerInnerPrefix);
  }
}

sp<MivoSymbols> MivoAssets::getSymbolsFor(const String8& name) {
  // A missing name yields the default null pointer. The new table is stored before it is returned,
  // so later callers with the same name share it.
  sp<MivoSymbols> symbols = mSymbols.valueFor(name);
  if (symbols == nullptr) {
    symbols = new MivoSymbols();
    mSymbols.add(name, symbols);
  }
  return symbols;
}

sp<MivoSymbols> MivoAssets::getJavaSymbolsFor(const String8& name) {
  sp<MivoSymbols> symbols = mJavaSymbols.valueFor(name);
  if (symbols == nullptr) {
    symbols = new MivoSymbols();
    mJavaSymbols.add(name, symbols);
  }
  return symbols;
}

status_t MivoAssets::applyJavaSymbols() {
  for (size_t i = 0; i < mJavaSymbols.size(); i++) {
    const String8& name = mJavaSymbols.keyAt(i);
    // A Java table needs a main table of the same name, created earlier through getSymbolsFor().
    // The first missing table or failed merge ends the loop, and merges already done stay in
    // place.
    const sp<MivoSymbols>& symbols = mSymbols.valueFor(name);
    if (symbols == nullptr) {
      SourcePos().error("Java symbol dir %s not defined\n", name.string());
      return UNKNOWN_ERROR;
    }
    const status_t err = symbols->applyJavaSymbols(mJavaSymbols.valueAt(i));
    if (err != NO_ERROR) return err;
  }
  return NO_ERROR;
}

bool MivoAssets::isJavaSymbol(const MivoSymbolEntry& sym, bool includePrivate) const {
  // Without a separate private package every symbol qualifies. With one, public symbols still do,
  // while a non-public symbol needs both `includePrivate` and its Java mark.
  if (!mHavePrivateSymbols) return true;
  if (sym.isPublic) return true;
  return includePrivate && sym.isJavaSymbol;
}

void MivoAssets::setSymbolsPrivatePackage(const String8& pkg) {
  mSymbolsPrivatePackage = pkg;
  // The comparison is made once, here, so the package name must already be set; setPackage() does
  // not refresh the flag.
  mHavePrivateSymbols = mSymbolsPrivatePackage != mPackage;
}

status_t MivoAssets::buildIncludedResources(Bundle* bundle) {
  if (mHaveIncludedAssets) return NO_ERROR;
  // Set before loading, so a call after a failure returns NO_ERROR without trying again. The first
  // call's status is the one to act on.
  mHaveIncludedAssets = true;

  const Vector<String8>& includes = bundle->getPackageIncludes();
  for (size_t i = 0; i < includes.size(); i++) {
    if (bundle->getVerbose()) {
      printf("Including resources from package: %s\n", includes[i].string());
    }
    if (!mIncludedAssets->addAssetPath(includes[i], nullptr)) {
      fprintf(stderr, "ERROR: Asset package include '%s' not found.\n", includes[i].string());
      return UNKNOWN_ERROR;
    }
  }

  // The base feature package is added after all the ordinary includes.
  const String8& featureOf = bundle->getFeatureOfPackage();
  if (!featureOf.isEmpty()) {
    if (bundle->getVerbose()) {
      printf("Including base feature resources from package: %s\n", featureOf.string());
    }
    if (!mIncludedAssets->addAssetPath(featureOf, nullptr)) {
      fprintf(stderr, "ERROR: base feature package '%s' not found.\n", featureOf.string());
      return UNKNOWN_ERROR;
    }
  }
  return NO_ERROR;
}

const ResTable& MivoAssets::getIncludedResources() const {
  // Not required: a build without -I still gets an (empty) table.
  return *mIncludedAssets->getResources(false);
}

status_t MivoAssets::addIncludedResources(const sp<MivoFile>& file) {
  // The manager owns its table and lets it grow; the bytes are copied so the
  // table does not depend on the file's buffer staying unchanged.
  ResTable& table = const_cast<ResTable&>(getIncludedResources());
  return table.add(file->getData(), file->getSize(), -1, true);
}

AssetManager& MivoAssets::getAssetManager() { return *mIncludedAssets; }

sp<MivoDir> MivoAssets::resDir(const String8& name) const {
  for (size_t i = 0; i < mResDirs.size(); i++) {
    // The first directory with this leaf name wins; null means there is none.
    if (mResDirs[i]->getLeaf() == name) return mResDirs[i];
  }
  return nullptr;
}

void MivoAssets::setResources(KeyedVector<String8, sp<ResourceTypeSet>>* res) {
  // Passing the current map again must not free it. Any other argument, null included, deletes the
  // old map, so pointers obtained earlier from getResources() become invalid.
  if (res != mRes) delete mRes;
  mRes = res;
}
