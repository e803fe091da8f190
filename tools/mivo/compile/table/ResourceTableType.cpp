// The types of the package being built and the resources within them.
#include "compile/table/ResourceTable.h"

using namespace quorvex;

status_t ResourceTable::Type::addPublic(const SourcePos& pos, const String16& name,
                                        uint32_t ident) {
  // Bits 16 to 23 hold the type code: 0x7f020001 gives 2. A code of 0 names no type, so it neither
  // fixes nor contradicts mPublicIndex.
  const int32_t typeId = (ident >> 16) & 0xff;
  if (typeId != 0) {
    // The first non-zero code is binding for the whole type. Until one arrives mPublicIndex is not
    // above 0 and anything is accepted.
    if (mPublicIndex > 0 && mPublicIndex != typeId) {
      pos.error(
          "Public resource %s/%s has conflicting type codes for its public identifiers (0x%x vs "
          "0x%x).\n",
          String8(mName).c_str(), String8(name).c_str(), mPublicIndex, typeId);
      return UNKNOWN_ERROR;
    }
    mPublicIndex = typeId;
  }

  // Set once, so it keeps pointing at the first declaration however many follow.
  if (mFirstPublicSourcePos == nullptr) mFirstPublicSourcePos = std::make_unique<SourcePos>(pos);

  // try_emplace leaves an existing record alone, so `old` still has the first identifier and
  // position for the message. A repeat with the same identifier is accepted.
  const auto [existing, added] = mPublic.try_emplace(name, pos, String16(), ident);
  if (added) return NO_ERROR;
  const Public& old = existing->second;
  if (old.ident != ident) {
    pos.error(
        "Public resource %s/%s has conflicting public identifiers (0x%08x vs 0x%08x).\n"
        "%s:%d: Originally defined here.\n",
        String8(mName).c_str(), String8(name).c_str(), old.ident, ident, old.sourcePos.file.c_str(),
        old.sourcePos.line);
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

sp<ResourceTable::Entry> ResourceTable::Type::getEntry(const String16& entry, const SourcePos& pos,
                                                       const ResTable_config* config,
                                                       bool doSetIndex, bool overlay,
                                                       bool autoAddOverlay) {
  sp<ConfigList> c = getConfig(entry);
  if (c == nullptr) {
    // Checked before anything is created, so a refused overlay resource leaves the type as it was.
    if (overlay && !autoAddOverlay && mCanAddEntries.indexOf(entry) < 0) {
      pos.error(
          "Resource at %s appears in overlay but not in the base package; use <add-resource> "
          "to add.\n",
          String8(entry).c_str());
      return nullptr;
    }
    c = new ConfigList(entry, pos);
    mConfigs.emplace(entry, c);
    // Taken before the list is appended, so indices start at 0 and match the position in
    // mOrderedConfigs.
    if (doSetIndex) c->setEntryIndex(static_cast<int32_t>(mOrderedConfigs.size()));
    mOrderedConfigs.add(c);
  }

  // Without a config the entry goes under the default configuration.
  ConfigDescription cdesc;
  if (config != nullptr) cdesc = *config;
  sp<Entry> e = c->getEntries().valueFor(cdesc);
  if (e == nullptr) {
    e = new Entry(entry, pos);
    c->addEntry(cdesc, e);
  }
  return e;
}

// The name has to leave both the map and the ordered list, or later passes over the list would
// still meet it. Its permission to be added by an overlay goes too. Null slots in the list are
// stepped over.
void ResourceTable::Type::removeEntry(const String16& entry) {
  mConfigs.erase(entry);
  for (size_t i = 0; i < mOrderedConfigs.size(); ++i) {
    if (mOrderedConfigs[i] != nullptr && mOrderedConfigs[i]->getName() == entry) {
      mOrderedConfigs.removeAt(i);
      break;
    }
  }
  mCanAddEntries.remove(entry);
}

SortedVector<ConfigDescription> ResourceTable::Type::getUniqueConfigs() const {
  // The sorted vector keeps equal configurations once, however many resources share them.
  SortedVector<ConfigDescription> unique;
  for (const sp<ConfigList>& c : mOrderedConfigs) {
    if (c == nullptr) continue;
    for (size_t i = 0; i < c->getEntries().size(); ++i) unique.add(c->getEntries().keyAt(i));
  }
  return unique;
}

sp<ResourceTable::Type> ResourceTable::Package::getType(const String16& type, const SourcePos& pos,
                                                        bool doSetIndex) {
  sp<Type> t = mTypes.valueFor(type);
  if (t == nullptr) {
    t = new Type(type, pos);
    mOrderedTypes.add(t);
    // Taken after the append, so type indices start at 1, unlike entry indices; 0 stays free to
    // mean "no type".
    if (doSetIndex) t->setIndex(static_cast<int32_t>(mOrderedTypes.size()));
    mTypes.add(type, t);
  }
  return t;
}
