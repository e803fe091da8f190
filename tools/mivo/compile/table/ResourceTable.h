// The resource table of the package being built. The values compiler and
// the XML compiler put resources into it; every addition is checked against
// the included packages (-I) and against what is already there, with the
// overlay rules applied. Once everything is in, assignResourceIds gives
// every resource its identifier 0xPPTTEEEE (public declarations first, the
// rest filling the gaps); the table then answers identifier and attribute
// queries while values are parsed (it is the Accessor of value parsing),
// exports its symbols for the R class, and is flattened into resources.arsc
// once per output package.
//
//   ResourceTable
//     Package "com.example.app" (id 0x7f)
//       Type "string"        (type id TT, public declarations)
//         ConfigList "title" (entry index EEEE, comments)
//           Entry (default), Entry (fr) ...   one value per configuration
//
// Type "attr" is always the package's first type. Within a System package
// the non-public attributes move to "^attr-private" before ids are given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <unordered_map>

#include "common/ConfigDescription.h"
#include "common/SourcePos.h"
#include "compile/xml/StringPool.h"
#include "input/MivoAssets.h"
#include "input/ResourceFilter.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResTable.h"
#include "utils/KeyedVector.h"
#include "utils/RefBase.h"
#include "utils/SortedVector.h"
#include "utils/String16.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class Bundle;
class ChunkWriter;
class XMLNode;
struct Symbol;
struct SymbolDefinition;

// An XML file generated while compiling (a versioned copy of a resource)
// that still needs to be compiled into `file`.
struct CompileResourceWorkItem {
  quorvex::String16 resourceName;
  quorvex::String8 resPath;
  quorvex::sp<MivoFile> file;
  quorvex::sp<XMLNode> xmlRoot;
  bool needsCompiling = true;
};

// What value parsing reports an error against: the position, the attribute
// (or entry or bag key) name and the text being parsed. It refers to them
// (a cookie lives on the stack around one parse) and they are converted for
// the message only when there is one.
struct AccessorCookie {
  const SourcePos& sourcePos;
  const quorvex::String16& attr;
  const quorvex::String16& value;

  AccessorCookie(const SourcePos& p, const quorvex::String16& a, const quorvex::String16& v)
      : sourcePos(p), attr(a), value(v) {}
};

class ResourceTable : public quorvex::ResTable::Accessor {
 public:
  // The kind of package being built decides its package id.
  enum PackageType {
    App = 0,            // 0x7f
    System = 1,         // 0x01
    SharedLibrary = 2,  // 0x00, given at load time
    AppFeature = 3,     // 0x7f, type ids after those of its base
  };

  class Package;
  class Type;
  class Entry;

  // One value: the text as written, and after flattening its typed value.
  struct Item {
    Item() = default;
    Item(const SourcePos& pos, bool id, const quorvex::String16& val,
         const quorvex::Vector<StringPool::entry_style_span>* styleSpans = nullptr,
         int32_t fmt = quorvex::ResTable_map::TYPE_ANY);

    SourcePos sourcePos;
    bool isId = false;  // a bag key naming an id, not an attribute
    quorvex::String16 value;
    quorvex::Vector<StringPool::entry_style_span> style;
    int32_t format = quorvex::ResTable_map::TYPE_ANY;
    uint32_t bagKeyId = 0;
    mutable bool evaluating = false;  // guards circular attribute evaluation
    quorvex::Res_value parsedValue{};
  };

  // A public declaration.
  struct Public {
    Public() = default;
    Public(const SourcePos& pos, const quorvex::String16& c, uint32_t id)
        : sourcePos(pos), comment(c), ident(id) {}

    SourcePos sourcePos;
    quorvex::String16 comment;
    uint32_t ident = 0;
  };

  // One value of one resource in one configuration: a single item or a bag.
  class Entry : public quorvex::RefBase {
   public:
    enum type { TYPE_UNKNOWN = 0, TYPE_ITEM, TYPE_BAG };

    Entry(const quorvex::String16& name, const SourcePos& pos) : mName(name), mPos(pos) {}
    Entry(const Entry& entry);
    Entry& operator=(const Entry& entry);

    const quorvex::String16& getName() const { return mName; }
    type getType() const { return mType; }
    const SourcePos& getPos() const { return mPos; }

    void setParent(const quorvex::String16& parent) { mParent = parent; }
    const quorvex::String16& getParent() const { return mParent; }
    uint32_t getParentId() const { return mParentId; }

    const Item* getItem() const { return mType == TYPE_ITEM ? &mItem : nullptr; }
    int32_t getItemFormat() const { return mItemFormat; }
    const quorvex::KeyedVector<quorvex::String16, Item>& getBag() const { return mBag; }

    quorvex::status_t setItem(const SourcePos& pos, const quorvex::String16& value,
                              const quorvex::Vector<StringPool::entry_style_span>* style,
                              int32_t format, bool overwrite);
    quorvex::status_t addToBag(const SourcePos& pos, const quorvex::String16& key,
                               const quorvex::String16& value,
                               const quorvex::Vector<StringPool::entry_style_span>* style,
                               bool replace, bool isId, int32_t format);
    // Makes the entry a bag and empties it.
    quorvex::status_t emptyBag(const SourcePos& pos);
    // Removes one bag key; an item entry is left alone.
    quorvex::status_t removeFromBag(const quorvex::String16& key);
    quorvex::status_t makeItABag(const SourcePos& pos);

    // Adds the id resources that bag keys flagged isId name.
    quorvex::status_t generateAttributes(ResourceTable* table, const quorvex::String16& package);
    // Resolves the bag's parent and keys to identifiers.
    quorvex::status_t assignResourceIds(ResourceTable* table, const quorvex::String16& package);

    // Parses the item or bag texts into typed values, adding strings to
    // `strings`.
    quorvex::status_t prepareFlatten(StringPool* strings, ResourceTable* table,
                                     const quorvex::String8* configTypeName,
                                     const ConfigDescription* config);
    // Follows the value pool's reordering.
    quorvex::status_t remapStringValue(StringPool* strings);
    // Appends the entry record; the bytes of its values, or a negative status.
    ssize_t flatten(ChunkWriter& out, bool isPublic) const;

    void setNameIndex(int32_t index) { mNameIndex = index; }
    int32_t getNameIndex() const { return mNameIndex; }

   private:
    quorvex::String16 mName;
    quorvex::String16 mParent;
    type mType = TYPE_UNKNOWN;
    Item mItem;
    int32_t mItemFormat = quorvex::ResTable_map::TYPE_ANY;
    quorvex::KeyedVector<quorvex::String16, Item> mBag;
    int32_t mNameIndex = -1;
    uint32_t mParentId = 0;
    SourcePos mPos;
  };

  // One resource name within a type, with its value per configuration.
  class ConfigList : public quorvex::RefBase {
   public:
    ConfigList(const quorvex::String16& name, const SourcePos& pos) : mName(name), mPos(pos) {
      // Most resources have one value: room for more is made when they come.
      mEntries.setCapacity(1);
    }

    const quorvex::String16& getName() const { return mName; }
    const SourcePos& getPos() const { return mPos; }

    void appendComment(const quorvex::String16& comment, bool onlyIfEmpty = false);
    const quorvex::String16& getComment() const { return mComment; }
    void appendTypeComment(const quorvex::String16& comment);
    const quorvex::String16& getTypeComment() const { return mTypeComment; }

    void setEntryIndex(int32_t index) { mEntryIndex = index; }
    int32_t getEntryIndex() const { return mEntryIndex; }

    void setPublic(bool pub) { mPublic = pub; }
    bool getPublic() const { return mPublic; }
    void setPublicSourcePos(const SourcePos& pos) { mPublicSourcePos = pos; }
    const SourcePos& getPublicSourcePos() const { return mPublicSourcePos; }

    // Adds the value for `config`, replacing one already there.
    void addEntry(const ConfigDescription& config, const quorvex::sp<Entry>& entry) {
      mEntries.add(config, entry);
    }
    void removeEntry(const ConfigDescription& config) { mEntries.removeItem(config); }
    const quorvex::DefaultKeyedVector<ConfigDescription, quorvex::sp<Entry>>& getEntries() const {
      return mEntries;
    }

   private:
    const quorvex::String16 mName;
    const SourcePos mPos;
    quorvex::String16 mComment;
    quorvex::String16 mTypeComment;
    bool mPublic = false;
    SourcePos mPublicSourcePos;
    int32_t mEntryIndex = -1;
    quorvex::DefaultKeyedVector<ConfigDescription, quorvex::sp<Entry>> mEntries;
  };

  // The resources of one type.
  class Type : public quorvex::RefBase {
   public:
    Type(const quorvex::String16& name, const SourcePos& pos) : mName(name), mPos(pos) {}

    const quorvex::String16& getName() const { return mName; }
    const SourcePos& getPos() const { return mPos; }

    quorvex::status_t addPublic(const SourcePos& pos, const quorvex::String16& name,
                                uint32_t ident);
    bool isPublic(const quorvex::String16& name) const { return mPublic.count(name) != 0; }
    // Null until the first public declaration.
    const SourcePos* getFirstPublicSourcePos() const { return mFirstPublicSourcePos.get(); }
    int32_t getPublicIndex() const { return mPublicIndex; }

    // Lets overlays add `name`.
    void canAddEntry(const quorvex::String16& name) { mCanAddEntries.add(name); }
    const quorvex::SortedVector<quorvex::String16>& getCanAddEntries() const {
      return mCanAddEntries;
    }

    // The entry of `entry` in `config` (null: the default configuration),
    // created when missing; null (after an error) for an overlay that may not
    // add the name.
    quorvex::sp<Entry> getEntry(const quorvex::String16& entry, const SourcePos& pos,
                                const quorvex::ResTable_config* config, bool doSetIndex,
                                bool overlay, bool autoAddOverlay);
    // Drops the resource from the type and from the overlay permissions.
    void removeEntry(const quorvex::String16& entry);

    // Every configuration used by any resource of the type.
    quorvex::SortedVector<ConfigDescription> getUniqueConfigs() const;

    // Puts public resources at their declared entry index, the rest in the
    // free slots in their old order.
    quorvex::status_t applyPublicEntryOrder();

    // The resource of that name, or null.
    quorvex::sp<ConfigList> getConfig(const quorvex::String16& name) const {
      const auto found = mConfigs.find(name);
      return found != mConfigs.end() ? found->second : nullptr;
    }
    const quorvex::Vector<quorvex::sp<ConfigList>>& getOrderedConfigs() const {
      return mOrderedConfigs;
    }

    void setIndex(int32_t index) { mIndex = index; }
    int32_t getIndex() const { return mIndex; }

   private:
    quorvex::String16 mName;
    std::unique_ptr<SourcePos> mFirstPublicSourcePos;
    // By name. An ordered map: declarations come in identifier order, not
    // name order, and a sorted array would shift on nearly every one.
    std::map<quorvex::String16, Public> mPublic;
    // By name, for lookups only: the order is mOrderedConfigs'.
    std::unordered_map<quorvex::String16, quorvex::sp<ConfigList>, quorvex::String16Hash> mConfigs;
    quorvex::Vector<quorvex::sp<ConfigList>> mOrderedConfigs;
    quorvex::SortedVector<quorvex::String16> mCanAddEntries;
    int32_t mPublicIndex = 0;
    int32_t mIndex = -1;
    SourcePos mPos;
  };

  // The package being built, with its types and, once flattened, its type
  // and key string pools.
  class Package : public quorvex::RefBase {
   public:
    Package(const quorvex::String16& name, size_t packageId) : mName(name), mPackageId(packageId) {}

    const quorvex::String16& getName() const { return mName; }
    size_t getAssignedId() const { return mPackageId; }

    // The type of that name, created (at the end) when missing.
    quorvex::sp<Type> getType(const quorvex::String16& type, const SourcePos& pos,
                              bool doSetIndex = false);

    const quorvex::DefaultKeyedVector<quorvex::String16, quorvex::sp<Type>>& getTypes() const {
      return mTypes;
    }
    const quorvex::Vector<quorvex::sp<Type>>& getOrderedTypes() const { return mOrderedTypes; }

    // Moves every non-public attribute to "^attr-private", when at least one
    // attribute is public.
    void movePrivateAttrs();
    // Puts types with a public type id at that position, the rest in the
    // free slots in their old order.
    quorvex::status_t applyPublicTypeOrder();

    // Keeps the flattened type or key pool and parses it back.
    quorvex::status_t setTypeStrings(const quorvex::sp<MivoFile>& data);
    quorvex::status_t setKeyStrings(const quorvex::sp<MivoFile>& data);
    const quorvex::ResStringPool& getTypeStrings() const { return mTypeStrings; }
    const quorvex::ResStringPool& getKeyStrings() const { return mKeyStrings; }
    const quorvex::sp<MivoFile>& getTypeStringsData() const { return mTypeStringsData; }
    const quorvex::sp<MivoFile>& getKeyStringsData() const { return mKeyStringsData; }

   private:
    // Parses a pool just written back, which checks it; nothing is looked up
    // in it by text (entries keep their key positions), so no index of its
    // strings is made.
    quorvex::status_t setStrings(const quorvex::sp<MivoFile>& data, quorvex::ResStringPool* strings);

    const quorvex::String16 mName;
    const size_t mPackageId;
    quorvex::DefaultKeyedVector<quorvex::String16, quorvex::sp<Type>> mTypes;
    quorvex::Vector<quorvex::sp<Type>> mOrderedTypes;
    quorvex::sp<MivoFile> mTypeStringsData;
    quorvex::sp<MivoFile> mKeyStringsData;
    quorvex::ResStringPool mTypeStrings;
    quorvex::ResStringPool mKeyStrings;
  };

  ResourceTable(Bundle* bundle, const quorvex::String16& assetsPackage, PackageType type);
  ~ResourceTable() override;

  // Loads the included packages, remembers the assets and finds the type id
  // offset of a feature package.
  quorvex::status_t addIncludedResources(Bundle* bundle, const quorvex::sp<MivoAssets>& assets);

  // ---- Adding resources ----------------------------------------------------

  quorvex::status_t addPublic(const SourcePos& pos, const quorvex::String16& package,
                              const quorvex::String16& type, const quorvex::String16& name,
                              uint32_t ident);
  quorvex::status_t addEntry(const SourcePos& pos, const quorvex::String16& package,
                             const quorvex::String16& type, const quorvex::String16& name,
                             const quorvex::String16& value,
                             const quorvex::Vector<StringPool::entry_style_span>* style = nullptr,
                             const quorvex::ResTable_config* params = nullptr,
                             bool doSetIndex = false,
                             int32_t format = quorvex::ResTable_map::TYPE_ANY,
                             bool overwrite = false);
  quorvex::status_t startBag(const SourcePos& pos, const quorvex::String16& package,
                             const quorvex::String16& type, const quorvex::String16& name,
                             const quorvex::String16& bagParent,
                             const quorvex::ResTable_config* params = nullptr, bool overlay = false,
                             bool replace = false, bool isId = false);
  quorvex::status_t addBag(const SourcePos& pos, const quorvex::String16& package,
                           const quorvex::String16& type, const quorvex::String16& name,
                           const quorvex::String16& bagParent, const quorvex::String16& bagKey,
                           const quorvex::String16& value,
                           const quorvex::Vector<StringPool::entry_style_span>* style = nullptr,
                           const quorvex::ResTable_config* params = nullptr, bool replace = false,
                           bool isId = false, int32_t format = quorvex::ResTable_map::TYPE_ANY);
  // Creates attribute `name` with `format`, or checks that a repeated
  // definition matches the first.
  bool makeAttribute(const quorvex::String16& package, const quorvex::String16& name,
                     const SourcePos& pos, int32_t format, const quorvex::String16& comment,
                     bool appendComment);
  // Lets overlays add this resource.
  void canAddEntry(const SourcePos& pos, const quorvex::String16& package,
                   const quorvex::String16& type, const quorvex::String16& name);

  bool appendComment(const quorvex::String16& package, const quorvex::String16& type,
                     const quorvex::String16& name, const quorvex::String16& comment,
                     bool onlyIfEmpty = false);
  bool appendTypeComment(const quorvex::String16& package, const quorvex::String16& type,
                         const quorvex::String16& name, const quorvex::String16& comment);

  void addLocalization(const quorvex::String16& name, const quorvex::String8& locale,
                       const SourcePos& src);
  void addDefaultLocalization(const quorvex::String16& name);

  bool hasBagOrEntry(const quorvex::String16& package, const quorvex::String16& type,
                     const quorvex::String16& name) const;
  bool hasBagOrEntry(const quorvex::String16& package, const quorvex::String16& type,
                     const quorvex::String16& name, const quorvex::ResTable_config& config) const;
  // `ref` in reference syntax ([package:][type/]name).
  bool hasBagOrEntry(const quorvex::String16& ref, const quorvex::String16* defType = nullptr,
                     const quorvex::String16* defPackage = nullptr) const;

  // The entry of an own resource, created when missing (null after an error,
  // or for a package other than the own one).
  quorvex::sp<Entry> getEntry(const quorvex::String16& package, const quorvex::String16& type,
                              const quorvex::String16& name, const SourcePos& pos, bool overlay,
                              const quorvex::ResTable_config* config = nullptr,
                              bool doSetIndex = false);
  quorvex::sp<Type> getType(const quorvex::String16& package, const quorvex::String16& type,
                            const SourcePos& pos, bool doSetIndex = false);
  quorvex::sp<Package> getPackage(const quorvex::String16& package) const;
  quorvex::sp<ConfigList> getConfigList(const quorvex::String16& package,
                                        const quorvex::String16& type,
                                        const quorvex::String16& name) const;

  // ASCII letters, '_', and digits after the first character.
  static bool isValidResourceName(const quorvex::String16& s);

  // ---- Identifiers ---------------------------------------------------------

  quorvex::status_t assignResourceIds();

  // The identifier of a resource, or 0. Resources of other packages count
  // only when public, unless onlyPublic is false.
  uint32_t getResId(const quorvex::String16& package, const quorvex::String16& type,
                    const quorvex::String16& name, bool onlyPublic = true) const;
  // The same for reference text; on failure `outErrorMsg` says why.
  uint32_t getResId(const quorvex::String16& ref, const quorvex::String16* defType,
                    const quorvex::String16* defPackage, const char** outErrorMsg,
                    bool onlyPublic = true) const;
  static uint32_t makeResId(uint32_t packageId, uint32_t typeId, uint32_t nameId) {
    return nameId | (typeId << 16) | (packageId << 24);
  }

  // The entry of an identifier in a configuration, or null (with a warning).
  quorvex::sp<const Entry> getEntry(uint32_t resID,
                                    const quorvex::ResTable_config* config = nullptr) const;
  const Item* getItem(uint32_t resID, uint32_t attrID) const;
  bool getItemValue(uint32_t resID, uint32_t attrID, quorvex::Res_value* outValue);

  // ---- The accessor of value parsing --------------------------------------

  const quorvex::String16& getAssetsPackage() const override { return mAssetsPackage; }
  uint32_t getCustomResource(const quorvex::String16& package, const quorvex::String16& type,
                             const quorvex::String16& name) const override;
  uint32_t getCustomResourceWithCreation(const quorvex::String16& package,
                                         const quorvex::String16& type,
                                         const quorvex::String16& name,
                                         const bool createIfNeeded) override;
  uint32_t getRemappedPackage(uint32_t origPackage) const override { return origPackage; }
  bool getAttributeType(uint32_t attrID, uint32_t* outType) override;
  bool getAttributeMin(uint32_t attrID, uint32_t* outMin) override;
  bool getAttributeMax(uint32_t attrID, uint32_t* outMax) override;
  bool getAttributeEnum(uint32_t attrID, const char16_t* name, size_t nameLen,
                        quorvex::Res_value* outValue) override;
  bool getAttributeFlags(uint32_t attrID, const char16_t* name, size_t nameLen,
                         quorvex::Res_value* outValue) override;
  uint32_t getAttributeL10N(uint32_t attrID) override;
  bool getLocalizationSetting() override;
  void reportError(void* accessorCookie, const char* fmt, ...) override
      __attribute__((format(printf, 3, 4)));
  // The value names of an attribute (its enum or flag names).
  bool getAttributeKeys(uint32_t attrID, quorvex::Vector<quorvex::String16>* outKeys);

  // Parses `str` into `outValue` through the included packages' value
  // parser with this table as accessor. Styled text is always a string.
  // Strings are added to `pool` when given (the value's data is then their
  // position).
  bool stringToValue(quorvex::Res_value* outValue, StringPool* pool, const quorvex::String16& str,
                     bool preserveSpaces, bool coerceType, uint32_t attrID,
                     const quorvex::Vector<StringPool::entry_style_span>* style = nullptr,
                     quorvex::String16* outStr = nullptr, void* accessorCookie = nullptr,
                     uint32_t attrType = quorvex::ResTable_map::TYPE_ANY,
                     const quorvex::String8* configTypeName = nullptr,
                     const ConfigDescription* config = nullptr);

  // The position reported for ids created while an XML attribute is parsed.
  void setCurrentXmlPos(const SourcePos& pos) { mCurrentXmlPos = pos; }
  void clearCurrentXmlPos() { mCurrentXmlPos = SourcePos(); }

  // ---- After identifiers are assigned --------------------------------------

  quorvex::status_t addSymbols(const quorvex::sp<MivoSymbols>& outSymbols,
                               bool skipSymbolsWithoutDefaultLocalization = false);
  // Warns about strings without a default or without a required locale.
  quorvex::status_t validateLocalizations();
  // Every resource value whose configuration differs from the default in
  // density only, by resource.
  void getDensityVaryingResources(
      quorvex::KeyedVector<Symbol, quorvex::Vector<SymbolDefinition>>& resources);

  // Appends resources.arsc for the configurations `filter` takes; the base
  // package also gets the mipmaps and the library table.
  quorvex::status_t flatten(Bundle* bundle, const quorvex::sp<const ResourceFilter>& filter,
                            const quorvex::sp<MivoFile>& dest, bool isBase);
  // The -P text: every resource of `package` as a <public> line, public
  // ones first.
  void writePublicDefinitions(const quorvex::String16& package, FILE* fp);
  void writePublicDefinitions(const quorvex::String16& package, FILE* fp, bool pub);

  size_t size() const { return mPackages.size(); }
  size_t numLocalResources() const { return mNumLocal; }
  bool hasResources() const { return mNumLocal > 0; }
  PackageType getPackageType() const { return mPackageType; }
  uint32_t getTypeIdOffset() const { return mTypeIdOffset; }

  std::queue<CompileResourceWorkItem>& getWorkQueue() { return mWorkQueue; }

  // ---- Compatibility with older platform levels ------------------------------

  // Moves attributes newer than the minimum SDK out of bags into copies
  // qualified with the level that introduced them.
  quorvex::status_t modifyForCompat(const Bundle* bundle);
  // The same for one XML resource file: strips newer attributes from `root`
  // and queues a versioned copy that keeps them.
  quorvex::status_t modifyForCompat(const Bundle* bundle, const quorvex::String16& resourceName,
                                    const quorvex::sp<MivoFile>& file,
                                    const quorvex::sp<XMLNode>& root);
  // True when the file moved to a versioned copy (adaptive icons); the
  // caller then does not compile the original.
  bool versionForCompat(const Bundle* bundle, const quorvex::String16& resourceName,
                        const quorvex::sp<MivoFile>& file, const quorvex::sp<XMLNode>& root);
  // Extracts inline resources (the tool's own <attr> wrapper) into files of
  // their own.
  quorvex::status_t processBundleFormat(const Bundle* bundle, const quorvex::String16& resourceName,
                                        const quorvex::sp<MivoFile>& file,
                                        const quorvex::sp<XMLNode>& root);
  // The platform level that introduced a public platform attribute, or -1.
  int getPublicAttributeSdkLevel(uint32_t attrId) const;

 private:
  // The values pass for one resource: versioned copies of its bags.
  void versionBagsForCompat(const Bundle* bundle, int minSdk, const Package& package,
                            const Type& type, const quorvex::sp<ConfigList>& resource);
  // Extracts the inline resources among the children of `parent`, and
  // below them. `element` is `parent` or, when `parent` is a namespace node,
  // the nearest element above it (null at the top of the document);
  // `namespaces` holds the namespace nodes from the root down to `parent`.
  quorvex::status_t processBundleFormatImpl(const Bundle* bundle,
                                            const quorvex::String16& resourceName,
                                            const quorvex::sp<MivoFile>& file,
                                            const quorvex::sp<XMLNode>& parent,
                                            const quorvex::sp<XMLNode>& element,
                                            quorvex::Vector<quorvex::sp<XMLNode>>* namespaces);
  // Extracts one inline resource, child `index` of `parent`, into a file of
  // its own, referred to by an attribute of `element`.
  quorvex::status_t extractInlineResource(const Bundle* bundle,
                                          const quorvex::String16& resourceName,
                                          const quorvex::sp<MivoFile>& file,
                                          const quorvex::sp<XMLNode>& parent, size_t index,
                                          const quorvex::sp<XMLNode>& element,
                                          const quorvex::Vector<quorvex::sp<XMLNode>>& namespaces);

  // The included packages' table (an empty one before the assets are known).
  const quorvex::ResTable& includedResources() const;
  // Identifier of an included resource (for the already-defined checks).
  uint32_t includedId(const quorvex::String16& package, const quorvex::String16& type,
                      const quorvex::String16& name, uint32_t* outSpecFlags = nullptr) const;
  // Type ids of `p` start after this.
  uint32_t typeIdOffsetFor(const Package& p) const;
  // The ordered position of the type with id `typeId` in `p`, or -1.
  ssize_t typeIndexForId(const Package& p, uint32_t typeId) const;
  uint32_t getResId(const quorvex::sp<Package>& p, const quorvex::sp<Type>& t,
                    uint32_t nameId) const;
  quorvex::status_t assignPackageIds(const quorvex::sp<Package>& p);
  // The first pass of flatten: parses every value taken into the pools.
  struct StringsPass;
  quorvex::status_t collectStrings(const quorvex::sp<const ResourceFilter>& filter, bool isBase,
                                   StringsPass* out);
  // Appends the typeSpec chunk and the type chunks of `t`.
  quorvex::status_t flattenType(Bundle* bundle, const quorvex::sp<const ResourceFilter>& filter,
                                bool isBase, const Package& p, const Type& t, uint32_t typeId,
                                ChunkWriter& out);
  // The index of the bag item of `resID` named `attrID`, or -1.
  ssize_t findBagItem(const Entry& e, uint32_t attrID) const;

  quorvex::String16 mAssetsPackage;
  PackageType mPackageType;
  quorvex::sp<MivoAssets> mAssets;
  uint32_t mTypeIdOffset = 0;
  quorvex::DefaultKeyedVector<quorvex::String16, quorvex::sp<Package>> mPackages;
  quorvex::Vector<quorvex::sp<Package>> mOrderedPackages;
  size_t mNumLocal = 0;
  SourcePos mCurrentXmlPos;
  Bundle* mBundle;

  // For every translatable string, each locale it is defined in ("" for the
  // default), with where. Ordered maps: names arrive in file order, and a
  // sorted array would shift on every new one.
  std::map<quorvex::String16, quorvex::KeyedVector<quorvex::String8, SourcePos>> mLocalizations;
  std::set<quorvex::String16> mHasDefaultLocalization;
  std::queue<CompileResourceWorkItem> mWorkQueue;
};
