// Identifier assignment: public type and entry order, implied id resources,
// the type ids of the package, and the resolution of bag parents and keys;
// then the lookups of identifiers by name.
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/Bundle.h"
#include "compile/table/ResourceIdCache.h"
#include "compile/table/ResourceTable.h"

using namespace quorvex;

namespace {

const String16 kAttr16("attr");
const String16 kAttrPrivate16("^attr-private");
const String16 kId16("id");
const String16 kStyle16("style");

// Identifiers have 8 bits of type id and 16 bits of entry index.
constexpr uint32_t kMaxTypeId = 0xff;
// A count, not an index: 0x10000 resources use the indexes 0 to 0xffff, which fill the low 16 bits
// in makeResId.
constexpr size_t kMaxEntriesPerType = 0x10000;

}  // namespace

// ---- Ordering by public declarations ----------------------------------------

void ResourceTable::Package::movePrivateAttrs() {
  // Works in two passes, because removeEntry changes the list that the first loop walks. The
  // private resources are collected first, then each is taken out of attr and rebuilt under the
  // private type. privateAttrs holds strong pointers, so a resource outlives its removal from attr
  // while it is copied.
  sp<Type> attr = mTypes.valueFor(kAttr16);
  if (attr == nullptr) return;

  bool hasPublic = false;
  Vector<sp<ConfigList>> privateAttrs;
  for (const sp<ConfigList>& c : attr->getOrderedConfigs()) {
    if (c == nullptr) continue;
    if (attr->isPublic(c->getName())) {
      hasPublic = true;
    } else {
      privateAttrs.add(c);
    }
  }
  if (!hasPublic) return;

  // The type is created at the end of the ordered list. assignPackageIds calls this method before
  // applyPublicTypeOrder, so the new type takes part in that ordering.
  sp<Type> privateAttr = getType(kAttrPrivate16, SourcePos(String8("????"), 0));
  for (const sp<ConfigList>& c : privateAttrs) {
    attr->removeEntry(c->getName());
    for (size_t i = 0; i < c->getEntries().size(); ++i) {
      const ConfigDescription& config = c->getEntries().keyAt(i);
      sp<Entry> moved =
          privateAttr->getEntry(c->getName(), c->getPos(), &config, false, false, false);
      *moved = *c->getEntries().valueAt(i);
    }
    // The attribute's documentation goes with it.
    sp<ConfigList> movedList = privateAttr->getConfig(c->getName());
    if (movedList != nullptr) {
      movedList->appendComment(c->getComment());
      movedList->appendTypeComment(c->getTypeComment());
    }
  }
}

// Places the types with a public index first, then lets the others fill the null slots from the
// front. With attr, string, layout and id in that order and layout declared as type id 2, layout
// goes to slot 1, attr takes slot 0, string slot 2 and id slot 3. The result is built aside, so
// after a conflict the old order still stands.
status_t ResourceTable::Package::applyPublicTypeOrder() {
  Vector<sp<Type>> remaining;
  Vector<sp<Type>> ordered;
  ordered.insertAt(nullptr, 0, mOrderedTypes.size());

  for (const sp<Type>& t : mOrderedTypes) {
    if (t == nullptr) continue;
    const int32_t publicIndex = t->getPublicIndex();
    if (publicIndex <= 0) {
      remaining.add(t);
      continue;
    }
    const size_t slot = publicIndex - 1;
    // A public index past the end makes room up to its slot. Of three types with one declared as
    // 5, the others take slots 0 and 1 while slots 2 and 3 stay null, which is why code walking
    // this list checks for null.
    if (slot >= ordered.size())
      ordered.insertAt(nullptr, ordered.size(), slot + 1 - ordered.size());
    const sp<Type>& taken = ordered[slot];
    if (taken != nullptr) {
      const SourcePos* takenPos = taken->getFirstPublicSourcePos();
      t->getFirstPublicSourcePos()->error(
          "Multiple type names declared for public type identifier 0x%x (%s vs %s).\n"
          "%s:%d: Originally defined here.",
          publicIndex, String8(taken->getName()).c_str(), String8(t->getName()).c_str(),
          takenPos->file.c_str(), takenPos->line);
      return UNKNOWN_ERROR;
    }
    ordered.editItemAt(slot) = t;
  }

  size_t slot = 0;
  for (const sp<Type>& t : remaining) {
    while (slot < ordered.size() && ordered[slot] != nullptr) slot++;
    if (slot == ordered.size()) ordered.add(nullptr);
    ordered.editItemAt(slot) = t;
  }
  mOrderedTypes = ordered;
  return NO_ERROR;
}

// Same scheme as for types, but driven by the declarations: the low 16 bits of a public identifier
// give the entry slot, so 0x7f020005 asks for slot 5. An error does not stop the walk, so one run
// can report several, and the new order is stored even then.
status_t ResourceTable::Type::applyPublicEntryOrder() {
  Vector<sp<ConfigList>> remaining;
  for (const sp<ConfigList>& c : mOrderedConfigs) {
    if (c != nullptr) remaining.add(c);
  }
  // Where each name first stands among the remaining resources, so that a
  // type with many public names is not scanned once per name; a placed
  // resource is only marked, and the rest keep their order.
  std::unordered_map<std::u16string_view, size_t> remainingIndex;
  remainingIndex.reserve(remaining.size());
  for (size_t j = 0; j < remaining.size(); ++j) {
    const String16& name = remaining[j]->getName();
    // The views borrow the text of names owned by the resources, which `remaining` keeps alive
    // while the map is in use. try_emplace keeps the first position if a name comes twice.
    remainingIndex.try_emplace(std::u16string_view(name.string(), name.size()), j);
  }
  std::vector<bool> placedAt(remaining.size(), false);
  Vector<sp<ConfigList>> ordered;
  ordered.insertAt(nullptr, 0, mOrderedConfigs.size());

  bool hasError = false;
  for (const auto& [name, p] : mPublic) {
    const size_t slot = p.ident & 0xffff;

    bool placed = false;
    const auto found = remainingIndex.find(std::u16string_view(name.string(), name.size()));
    if (found != remainingIndex.end() && !placedAt[found->second]) {
      const size_t j = found->second;
      const sp<ConfigList>& c = remaining[j];
      if (slot >= ordered.size())
        ordered.insertAt(nullptr, ordered.size(), slot + 1 - ordered.size());
      const sp<ConfigList>& taken = ordered[slot];
      if (taken == nullptr) {
        c->setPublic(true);
        c->setPublicSourcePos(p.sourcePos);
        ordered.editItemAt(slot) = c;
        placedAt[j] = true;
        placed = true;
      } else {
        p.sourcePos.error(
            "Multiple entry names declared for public entry identifier 0x%zx in type %s (%s vs "
            "%s).\n"
            "%s:%d: Originally defined here.",
            slot, String8(mName).c_str(), String8(taken->getName()).c_str(), String8(name).c_str(),
            taken->getPublicSourcePos().file.c_str(), taken->getPublicSourcePos().line);
        hasError = true;
      }
    }
    if (!placed) {
      p.sourcePos.error("Public symbol %s/%s declared here is not defined.", String8(mName).c_str(),
                        String8(name).c_str());
      hasError = true;
    }
  }

  size_t slot = 0;
  for (size_t j = 0; j < remaining.size(); ++j) {
    if (placedAt[j]) continue;
    while (slot < ordered.size() && ordered[slot] != nullptr) slot++;
    if (slot == ordered.size()) ordered.add(nullptr);
    ordered.editItemAt(slot++) = remaining[j];
  }
  mOrderedConfigs = ordered;
  return hasError ? UNKNOWN_ERROR : NO_ERROR;
}

// ---- Bag parents and keys ----------------------------------------------------

status_t ResourceTable::Entry::generateAttributes(ResourceTable* table, const String16& package) {
  // Makes sure that the ids named by this bag exist before identifiers are given out; otherwise
  // assignResourceIds could not resolve those keys. An id that the table or an included package
  // already has is left alone; for an included one, addEntry would report an error.
  for (size_t i = 0; i < mBag.size(); ++i) {
    const Item& item = mBag.valueAt(i);
    if (!item.isId) continue;
    const String16& key = mBag.keyAt(i);
    if (table->hasBagOrEntry(key, &kId16, &package)) continue;
    if (table->includedId(package, kId16, key) != 0) continue;
    status_t err = table->addEntry(SourcePos(String8("<generated>"), 0), package, kId16, key,
                                   String16("false"));
    if (err != NO_ERROR) return err;
  }
  return NO_ERROR;
}

status_t ResourceTable::Entry::assignResourceIds(ResourceTable* table, const String16& package) {
  if (mType != TYPE_BAG) return NO_ERROR;

  bool hasErrors = false;
  const char* errorMsg = nullptr;
  mParentId = 0;
  if (!mParent.isEmpty()) {
    // A parent written without a type is looked up as a style, and one without a package in the
    // own package, since getResId turns the null default into mAssetsPackage.
    mParentId = table->getResId(mParent, &kStyle16, nullptr, &errorMsg);
    if (mParentId == 0) {
      mPos.error("Error retrieving parent for item: %s '%s'.\n", errorMsg,
                 String8(mParent).c_str());
      hasErrors = true;
    }
  }
  for (size_t i = 0; i < mBag.size(); ++i) {
    const String16& key = mBag.keyAt(i);
    Item& item = mBag.editValueAt(i);
    const String16& keyType = item.isId ? kId16 : kAttr16;
    errorMsg = nullptr;
    item.bagKeyId = table->getResId(key, &keyType, nullptr, &errorMsg);
    // A failed key is reported at its own position and the loop goes on, so the remaining keys are
    // still resolved.
    if (item.bagKeyId == 0) {
      item.sourcePos.error("Error: %s: %s '%s'.\n", errorMsg, String8(keyType).c_str(),
                           String8(key).c_str());
      hasErrors = true;
    }
  }
  return hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}

// ---- Assignment ----------------------------------------------------------------

uint32_t ResourceTable::typeIdOffsetFor(const Package& p) const {
  // The offset applies to a feature's own package; otherwise it is 0, even if addIncludedResources
  // found a larger value.
  return mPackageType == AppFeature && p.getName() == mAssetsPackage ? mTypeIdOffset : 0;
}

status_t ResourceTable::assignResourceIds() {
  status_t firstError = NO_ERROR;
  for (const sp<Package>& p : mOrderedPackages) {
    if (p == nullptr || p->getTypes().isEmpty()) continue;
    status_t err = assignPackageIds(p);
    if (err != NO_ERROR && firstError == NO_ERROR) firstError = err;
  }
  return firstError;
}

// The order of steps matters: ids named by bags are added before anything is numbered, types and
// entries are then put in their public order and numbered, and references are resolved last, when
// their targets have numbers.
status_t ResourceTable::assignPackageIds(const sp<Package>& p) {
  status_t firstError = NO_ERROR;
  // Keeps the first error and lets the work go on, so later steps can report their problems too.
  // The limit checks below return at once instead.
  auto note = [&firstError](status_t err) {
    if (err != NO_ERROR && firstError == NO_ERROR) firstError = err;
  };

  if (mPackageType == System) p->movePrivateAttrs();
  note(p->applyPublicTypeOrder());

  // Ids named by bag keys, such as the names of enum values. Adding them
  // grows the lists walked here, so these loops index afresh each time.
  for (size_t ti = 0; ti < p->getOrderedTypes().size(); ++ti) {
    // A strong pointer by value and not a reference: adding an id can grow this very list and move
    // its elements.
    const sp<Type> t = p->getOrderedTypes()[ti];
    if (t == nullptr) continue;
    for (size_t ci = 0; ci < t->getOrderedConfigs().size(); ++ci) {
      const sp<ConfigList> c = t->getOrderedConfigs()[ci];
      if (c == nullptr) continue;
      for (size_t ei = 0; ei < c->getEntries().size(); ++ei) {
        const sp<Entry> e = c->getEntries().valueAt(ei);
        status_t err = e->generateAttributes(this, p->getName());
        if (err != NO_ERROR) return firstError != NO_ERROR ? firstError : err;
      }
    }
  }

  const bool isOwnFeature = mPackageType == AppFeature && p->getName() == mAssetsPackage;
  const uint32_t typeIdOffset = typeIdOffsetFor(*p);
  const SourcePos unknown(String8("????"), 0);
  sp<Type> attr = p->getType(kAttr16, unknown);
  // A feature's "id" type gets its type id now: a type created later, when
  // ids are made on demand while XML files are compiled, would miss the
  // feature's type id offset.
  if (isOwnFeature) p->getType(kId16, unknown);

  const Vector<sp<Type>>& types = p->getOrderedTypes();
  for (size_t ti = 0; ti < types.size(); ++ti) {
    const sp<Type>& t = types[ti];
    if (t == nullptr) continue;
    // This must come before the entries are counted, since it replaces the ordered list and can
    // lengthen it with null slots.
    note(t->applyPublicEntryOrder());

    // Slot 0 is type id 1, because getCustomResource takes an index of 0 or less as not assigned.
    // With an offset of 0x10 the first type gets 0x11.
    const uint32_t typeId = ti + 1 + typeIdOffset;
    // A larger id would spill into the package byte: makeResId shifts 0x100 to 0x01000000.
    if (typeId > kMaxTypeId) {
      t->getPos().error("Type %s would get type id 0x%x; type ids end at 0x%x.",
                        String8(t->getName()).c_str(), typeId, kMaxTypeId);
      return UNKNOWN_ERROR;
    }
    const size_t entryCount = t->getOrderedConfigs().size();
    if (entryCount > kMaxEntriesPerType) {
      t->getPos().error("Type %s has %zu resources; one type holds at most %zu.",
                        String8(t->getName()).c_str(), entryCount, kMaxEntriesPerType);
      return UNKNOWN_ERROR;
    }
    // A public declaration can have pushed attr out of slot 0 in applyPublicTypeOrder; that is
    // refused here.
    if (ti == 0 && t != attr) {
      const SourcePos* pos = t->getFirstPublicSourcePos();
      (pos != nullptr ? *pos : t->getPos()).error("First type is not attr!");
      return UNKNOWN_ERROR;
    }
    t->setIndex(typeId);
    for (size_t ei = 0; ei < entryCount; ++ei) {
      const sp<ConfigList>& c = t->getOrderedConfigs()[ei];
      // A null slot is passed over but uses up its index, so declared positions hold.
      if (c != nullptr) c->setEntryIndex(ei);
    }
  }

  // A separate pass, because a bag may name a resource of a later type: getCustomResource answers
  // 0 until both the type and the entry have their index.
  for (const sp<Type>& t : types) {
    if (t == nullptr) continue;
    for (const sp<ConfigList>& c : t->getOrderedConfigs()) {
      if (c == nullptr) continue;
      for (size_t ei = 0; ei < c->getEntries().size(); ++ei) {
        note(c->getEntries().valueAt(ei)->assignResourceIds(this, p->getName()));
      }
    }
  }
  return firstError;
}

// ---- Lookups -------------------------------------------------------------------

uint32_t ResourceTable::getResId(const sp<Package>& p, const sp<Type>& t, uint32_t nameId) const {
  return makeResId(p->getAssignedId(), t->getIndex(), nameId);
}

// Looks in the table itself, without the included packages or the cache, and creates nothing. The
// result is also 0 for a resource that exists but has no index yet, so a caller cannot tell the
// two cases apart.
uint32_t ResourceTable::getCustomResource(const String16& package, const String16& type,
                                          const String16& name) const {
  sp<Package> p = mPackages.valueFor(package);
  if (p == nullptr) return 0;
  sp<Type> t = p->getTypes().valueFor(type);
  if (t == nullptr) return 0;
  sp<ConfigList> c = t->getConfig(name);
  if (c == nullptr) {
    // The non-public attributes of a System package live apart.
    if (type != kAttr16) return 0;
    // t is switched as well, since the identifier must carry the type id of the private type.
    t = p->getTypes().valueFor(kAttrPrivate16);
    if (t == nullptr) return 0;
    c = t->getConfig(name);
    if (c == nullptr) return 0;
  }
  const int32_t ei = c->getEntryIndex();
  if (ei < 0 || t->getIndex() <= 0) return 0;
  return getResId(p, t, ei);
}

uint32_t ResourceTable::getResId(const String16& package, const String16& type,
                                 const String16& name, bool onlyPublic) const {
  // The search goes from the cache to the included packages and then to the own table. Failures
  // are not stored, so a name missing now can be found once it has been added. The cache key does
  // not name the table, so identifiers from one table also answer for another in the same process
  // until clear() is called.
  uint32_t id = ResourceIdCache::lookup(package, type, name, onlyPublic);
  if (id != 0) return id;

  uint32_t specFlags = 0;
  const uint32_t rid = includedId(package, type, name, &specFlags);
  if (rid != 0) {
    // A private resource is hidden as if it did not exist, and the search does not go on to the
    // own table.
    if (onlyPublic && (specFlags & ResTable_typeSpec::SPEC_PUBLIC) == 0) {
      // A feature may use the private resources of its base.
      if (!(mPackageType == AppFeature && package == mAssetsPackage)) return 0;
    }
    return ResourceIdCache::store(package, type, name, onlyPublic, rid);
  }

  // onlyPublic has no part in this search: own resources count whether public or not.
  id = getCustomResource(package, type, name);
  if (id == 0) return 0;
  return ResourceIdCache::store(package, type, name, onlyPublic, id);
}

uint32_t ResourceTable::getResId(const String16& ref, const String16* defType,
                                 const String16* defPackage, const char** outErrorMsg,
                                 bool onlyPublic) const {
  String16 package, type, name;
  bool refOnlyPublic = true;
  if (!ResTable::expandResourceRef(ref.string(), ref.size(), &package, &type, &name, defType,
                                   defPackage != nullptr ? defPackage : &mAssetsPackage,
                                   outErrorMsg, &refOnlyPublic)) {
    return 0;
  }
  // The public-only limit holds when both the caller and the expanded reference leave it on;
  // expandResourceRef receives refOnlyPublic to change it.
  const uint32_t res = getResId(package, type, name, onlyPublic && refOnlyPublic);
  if (res == 0 && outErrorMsg != nullptr) {
    *outErrorMsg = "No resource found that matches the given name";
  }
  return res;
}

uint32_t ResourceTable::getCustomResourceWithCreation(const String16& package, const String16& type,
                                                      const String16& name,
                                                      const bool createIfNeeded) {
  const uint32_t resId = getCustomResource(package, type, name);
  if (resId != 0 || !createIfNeeded) return resId;

  if (package != mAssetsPackage) {
    mCurrentXmlPos.error("creating resource for external package %s: %s/%s.",
                         String8(package).c_str(), String8(type).c_str(), String8(name).c_str());
    if (package == String16("quorvex")) {
      mCurrentXmlPos.printf("did you mean to use @+id instead of @+quorvex:id?");
    }
    return 0;
  }
  // The last argument sets the index of the new entry right away: identifiers may have been
  // assigned already, and without an index the getResId below would return 0.
  if (addEntry(mCurrentXmlPos, package, type, name, String16("false"), nullptr, nullptr, true) !=
      NO_ERROR) {
    return 0;
  }
  return getResId(package, type, name);
}
