// The table's packages and how resources are added to them.
#include "compile/table/ResourceTable.h"

#include <algorithm>
#include <cstdio>

#include "cli/Bundle.h"
#include "compile/xml/XMLNode.h"
#include "quorvexfw/AssetManager.h"

using namespace quorvex;

namespace {

const String16 kAttr16("attr");

uint32_t packageIdFor(ResourceTable::PackageType type) {
  switch (type) {
    case ResourceTable::System:
      return 0x01;
    case ResourceTable::SharedLibrary:
      return 0x00;
    case ResourceTable::App:
    case ResourceTable::AppFeature:
      break;
  }
  return 0x7f;
}

// The largest type id `table` holds for packages named `package`.
uint32_t largestTypeIdForPackage(const ResTable& table, const String16& package) {
  // Several loaded packages can share the name, so the highest id among them counts. 0 means that
  // none matched, which leaves type ids without an offset.
  uint32_t largest = 0;
  for (size_t i = 0; i < table.getBasePackageCount(); ++i) {
    if (table.getBasePackageName(i) == package) {
      largest = std::max(largest, table.getLastTypeIdForPackage(i));
    }
  }
  return largest;
}

}  // namespace

ResourceTable::ResourceTable(Bundle* bundle, const String16& assetsPackage, PackageType type)
    : mAssetsPackage(assetsPackage), mPackageType(type), mBundle(bundle) {
  // The package is put in two containers: mPackages finds it by name, and mOrderedPackages is what
  // assignResourceIds walks.
  sp<Package> package = new Package(mAssetsPackage, packageIdFor(type));
  mPackages.add(mAssetsPackage, package);
  mOrderedPackages.add(package);

  // "attr" is always type 1 (before any feature offset).
  getType(mAssetsPackage, kAttr16, SourcePos(String8("????"), 0), true);
}

ResourceTable::~ResourceTable() = default;

const ResTable& ResourceTable::includedResources() const {
  // Before addIncludedResources has run there are no assets, and this empty table answers instead,
  // so lookups come back as 0 and callers need no null check. It is made once and shared by all
  // ResourceTable objects.
  static const ResTable* const kNone = new ResTable();
  return mAssets != nullptr ? mAssets->getIncludedResources() : *kNone;
}

// The adding methods treat a result other than 0 as a name taken by an included package.
uint32_t ResourceTable::includedId(const String16& package, const String16& type,
                                   const String16& name, uint32_t* outSpecFlags) const {
  return includedResources().identifierForName(name.string(), name.size(), type.string(),
                                               type.size(), package.string(), package.size(),
                                               outSpecFlags);
}

status_t ResourceTable::addIncludedResources(Bundle* bundle, const sp<MivoAssets>& assets) {
  status_t err = assets->buildIncludedResources(bundle);
  if (err != NO_ERROR) return err;
  mAssets = assets;
  // Feature types are numbered after those of the base: if the last one is 0x0a, the first feature
  // type gets 0x0b. The value is worked out for other package types too, but typeIdOffsetFor uses
  // it for AppFeature alone.
  mTypeIdOffset = largestTypeIdForPackage(assets->getIncludedResources(), mAssetsPackage);

  const String8& featureAfter = bundle->getFeatureAfterPackage();
  if (!featureAfter.isEmpty()) {
    AssetManager featureAssets;
    if (!featureAssets.addAssetPath(featureAfter, nullptr)) {
      fprintf(stderr, "ERROR: Feature package '%s' not found.\n", featureAfter.c_str());
      return UNKNOWN_ERROR;
    }
    const ResTable* featureTable = featureAssets.getResources(false);
    if (featureTable != nullptr) {
      // A feature can also follow another feature, so the larger value wins: 0x0a from the base
      // and 0x0c from the feature before it make 0x0d the first type id.
      mTypeIdOffset =
          std::max(mTypeIdOffset, largestTypeIdForPackage(*featureTable, mAssetsPackage));
    }
  }
  return NO_ERROR;
}

// ---- Adding resources --------------------------------------------------------

status_t ResourceTable::addPublic(const SourcePos& pos, const String16& package,
                                  const String16& type, const String16& name, uint32_t ident) {
  if (includedId(package, type, name) != 0) {
    pos.error("Error declaring public resource %s/%s for included package %s\n",
              String8(type).c_str(), String8(name).c_str(), String8(package).c_str());
    return UNKNOWN_ERROR;
  }
  sp<Type> t = getType(package, type, pos);
  if (t == nullptr) return UNKNOWN_ERROR;
  // Whether the resource exists is not checked yet; applyPublicEntryOrder later reports a
  // declaration without a resource.
  return t->addPublic(pos, name, ident);
}

status_t ResourceTable::addEntry(const SourcePos& pos, const String16& package,
                                 const String16& type, const String16& name, const String16& value,
                                 const Vector<StringPool::entry_style_span>* style,
                                 const ResTable_config* params, bool doSetIndex, int32_t format,
                                 bool overwrite) {
  if (includedId(package, type, name) != 0) {
    pos.error("Resource entry %s/%s is already defined in package %s.", String8(type).c_str(),
              String8(name).c_str(), String8(package).c_str());
    return UNKNOWN_ERROR;
  }
  sp<Entry> e = getEntry(package, type, name, pos, overwrite, params, doSetIndex);
  // Null means a package other than the own one, or an overlay that may not add the name.
  if (e == nullptr) return UNKNOWN_ERROR;
  status_t err = e->setItem(pos, value, style, format, overwrite);
  // Counts values and not names: a string given for the default and for one more locale adds 2.
  if (err == NO_ERROR) mNumLocal++;
  return err;
}

// Prepares the bag resource to which addBag adds its keys. The checks run before getEntry, because
// getEntry creates what is missing and a refused resource must not be left behind.
status_t ResourceTable::startBag(const SourcePos& pos, const String16& package,
                                 const String16& type, const String16& name,
                                 const String16& bagParent, const ResTable_config* params,
                                 bool overlay, bool replace, bool isId) {
  if (includedId(package, type, name) != 0) {
    pos.error("Resource entry %s/%s is already defined in package %s.", String8(type).c_str(),
              String8(name).c_str(), String8(package).c_str());
    return UNKNOWN_ERROR;
  }
  // An overlay may change what exists. A new name passes if the bundle adds automatically or if
  // canAddEntry has listed it for this type.
  if (overlay && !mBundle->getAutoAddOverlay() && !hasBagOrEntry(package, type, name)) {
    sp<Package> p = getPackage(package);
    sp<Type> t = p != nullptr ? p->getTypes().valueFor(type) : nullptr;
    if (t == nullptr || t->getCanAddEntries().indexOf(name) < 0) {
      pos.error("Resource does not already exist in overlay at '%s'; use <add-resource> to add.\n",
                String8(name).c_str());
      return UNKNOWN_ERROR;
    }
  }
  sp<Entry> e = getEntry(package, type, name, pos, overlay, params);
  if (e == nullptr) return UNKNOWN_ERROR;
  // An empty parent leaves one set earlier in place.
  if (!bagParent.isEmpty()) e->setParent(bagParent);

  status_t err = e->makeItABag(pos);
  if (err != NO_ERROR) return err;
  // An overlay replaces the whole bag.
  if (overlay && replace) return e->emptyBag(pos);
  return NO_ERROR;
}

status_t ResourceTable::addBag(const SourcePos& pos, const String16& package, const String16& type,
                               const String16& name, const String16& bagParent,
                               const String16& bagKey, const String16& value,
                               const Vector<StringPool::entry_style_span>* style,
                               const ResTable_config* params, bool replace, bool isId,
                               int32_t format) {
  // startBag has already reported a resource of an included package.
  if (includedId(package, type, name) != 0) return NO_ERROR;

  // `replace` is passed as the overlay flag, so a replacing call is subject to the overlay rules
  // of Type::getEntry.
  sp<Entry> e = getEntry(package, type, name, pos, replace, params);
  if (e == nullptr) return UNKNOWN_ERROR;
  if (!bagParent.isEmpty()) e->setParent(bagParent);

  // Asked before addToBag, since afterwards the key would be present either way. Replacing a key
  // leaves the count as it was.
  const bool isNewKey = e->getBag().indexOfKey(bagKey) < 0;
  status_t err = e->addToBag(pos, bagKey, value, style, replace, isId, format);
  if (err == NO_ERROR && isNewKey) mNumLocal++;
  return err;
}

// The attribute is a bag whose ^type key holds the format as decimal text. The first definition
// writes that key; a repeated one is compared with it and, if accepted, leaves the format as it
// is.
bool ResourceTable::makeAttribute(const String16& package, const String16& name,
                                  const SourcePos& pos, int32_t format, const String16& comment,
                                  bool appendComment) {
  if (includedId(package, kAttr16, name) != 0) {
    pos.error("Attribute \"%s\" has already been defined", String8(name).c_str());
    return false;
  }
  sp<Entry> entry = getEntry(package, kAttr16, name, pos, false);
  if (entry == nullptr) {
    pos.error("Failed to create entry attr/%s", String8(name).c_str());
    return false;
  }
  if (entry->makeItABag(pos) != NO_ERROR) return false;

  const String16 formatKey("^type");
  const String16 formatValue(String8::format("%d", format));
  const ssize_t idx = entry->getBag().indexOfKey(formatKey);
  if (idx >= 0) {
    const Item& formatItem = entry->getBag().valueAt(idx);
    // A repeated definition passes if the format is the same and has neither the enum nor the
    // flags bit; with either of those it is refused even when the numbers agree.
    if ((format & (ResTable_map::TYPE_ENUM | ResTable_map::TYPE_FLAGS)) != 0 ||
        formatItem.value != formatValue) {
      pos.error(
          "Attribute \"%s\" already defined with incompatible format.\n"
          "%s:%d: Original attribute defined here.",
          String8(name).c_str(), formatItem.sourcePos.file.c_str(), formatItem.sourcePos.line);
      return false;
    }
  } else {
    if (entry->addToBag(pos, formatKey, formatValue, nullptr, false, false,
                        ResTable_map::TYPE_ANY) != NO_ERROR) {
      return false;
    }
    // The format key counts as a local value, so an attribute without other keys already makes
    // hasResources true.
    mNumLocal++;
  }
  // The this-> is needed because the parameter of the same name hides the method.
  this->appendComment(package, kAttr16, name, comment, appendComment);
  return true;
}

void ResourceTable::canAddEntry(const SourcePos& pos, const String16& package, const String16& type,
                                const String16& name) {
  // getType creates the type if needed, so the permission can come before the first resource of
  // that type. For another package the call has no effect.
  sp<Type> t = getType(package, type, pos);
  if (t != nullptr) t->canAddEntry(name);
}

bool ResourceTable::appendComment(const String16& package, const String16& type,
                                  const String16& name, const String16& comment, bool onlyIfEmpty) {
  // An empty comment is a success whether or not the resource exists. Otherwise a missing resource
  // gives false, as getConfigList creates nothing.
  if (comment.isEmpty()) return true;
  sp<ConfigList> c = getConfigList(package, type, name);
  if (c == nullptr) return false;
  c->appendComment(comment, onlyIfEmpty);
  return true;
}

bool ResourceTable::appendTypeComment(const String16& package, const String16& type,
                                      const String16& name, const String16& comment) {
  if (comment.isEmpty()) return true;
  sp<ConfigList> c = getConfigList(package, type, name);
  if (c == nullptr) return false;
  c->appendTypeComment(comment);
  return true;
}

void ResourceTable::addLocalization(const String16& name, const String8& locale,
                                    const SourcePos& src) {
  mLocalizations[name].add(locale, src);
}

void ResourceTable::addDefaultLocalization(const String16& name) {
  mHasDefaultLocalization.insert(name);
}

// ---- Finding resources -------------------------------------------------------

sp<ResourceTable::Package> ResourceTable::getPackage(const String16& package) const {
  // This is the gate for additions to the table: a foreign package gives null, and getType,
  // getEntry and getConfigList pass that null on.
  if (package != mAssetsPackage) return nullptr;
  return mPackages.valueFor(package);
}

sp<ResourceTable::Type> ResourceTable::getType(const String16& package, const String16& type,
                                               const SourcePos& pos, bool doSetIndex) {
  sp<Package> p = getPackage(package);
  if (p == nullptr) return nullptr;
  return p->getType(type, pos, doSetIndex);
}

sp<ResourceTable::Entry> ResourceTable::getEntry(const String16& package, const String16& type,
                                                 const String16& name, const SourcePos& pos,
                                                 bool overlay, const ResTable_config* config,
                                                 bool doSetIndex) {
  sp<Type> t = getType(package, type, pos, doSetIndex);
  if (t == nullptr) return nullptr;
  // The argument order differs from this method's own: Type::getEntry takes doSetIndex before
  // overlay. Both are bool, so a mix-up would compile.
  return t->getEntry(name, pos, config, doSetIndex, overlay, mBundle->getAutoAddOverlay());
}

sp<ResourceTable::ConfigList> ResourceTable::getConfigList(const String16& package,
                                                           const String16& type,
                                                           const String16& name) const {
  sp<Package> p = getPackage(package);
  if (p == nullptr) return nullptr;
  // Reads the type from the map and not through getType, which would add an empty type as a side
  // effect of a query.
  sp<Type> t = p->getTypes().valueFor(type);
  if (t == nullptr) return nullptr;
  return t->getConfig(name);
}

bool ResourceTable::hasBagOrEntry(const String16& package, const String16& type,
                                  const String16& name) const {
  sp<ConfigList> c = getConfigList(package, type, name);
  // A name that is known but holds no value in any configuration counts as missing.
  return c != nullptr && !c->getEntries().isEmpty();
}

bool ResourceTable::hasBagOrEntry(const String16& package, const String16& type,
                                  const String16& name, const ResTable_config& config) const {
  sp<ConfigList> c = getConfigList(package, type, name);
  // The value must be stored under this very configuration; no best match is searched for.
  return c != nullptr && c->getEntries().valueFor(config) != nullptr;
}

bool ResourceTable::hasBagOrEntry(const String16& ref, const String16* defType,
                                  const String16* defPackage) const {
  String16 package, type, name;
  if (!ResTable::expandResourceRef(ref.string(), ref.size(), &package, &type, &name, defType,
                                   defPackage != nullptr ? defPackage : &mAssetsPackage)) {
    // Text that cannot be expanded as a reference counts as missing, and no message is passed
    // back.
    return false;
  }
  return hasBagOrEntry(package, type, name);
}

// For example, icon_2 passes, while 2icon fails on its first character and a.b on the dot. Letters
// outside ASCII fail as well. An empty string passes, because the loop has nothing to refuse.
bool ResourceTable::isValidResourceName(const String16& s) {
  const char16_t* p = s.string();
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = p[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && c != '_' && !(digit && i > 0)) return false;
  }
  return true;
}
