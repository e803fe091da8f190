// What the table hands to later stages once identifiers are assigned: the
// symbols of the R class and the resources that vary by density only.
#include <algorithm>
#include <utility>
#include <vector>

#include "compile/table/ResourceTable.h"
#include "compile/table/SymbolDefinition.h"
#include "input/MivoConfig.h"

using namespace quorvex;

status_t ResourceTable::addSymbols(const sp<MivoSymbols>& outSymbols,
                                   bool skipSymbolsWithoutDefaultLocalization) {
  const String16 string16("string");
  const String16 attrPrivate16("^attr-private");

  for (const sp<Package>& p : mOrderedPackages) {
    if (p->getTypes().isEmpty()) continue;
    for (const sp<Type>& t : p->getOrderedTypes()) {
      if (t == nullptr) continue;
      // Private attributes are still attributes to the R class.
      const String8 typeName(t->getName() == attrPrivate16 ? String16("attr") : t->getName());
      sp<MivoSymbols> typeSymbols = outSymbols->addNestedSymbol(typeName, t->getPos());
      if (typeSymbols == nullptr) return UNKNOWN_ERROR;

      // Symbols are kept sorted by name: adding them in name order keeps
      // every insertion at the end. Names that are no symbols are reported
      // first, in entry order, as they would be one by one.
      const Vector<sp<ConfigList>>& configs = t->getOrderedConfigs();
      std::vector<std::pair<String8, size_t>> valid;
      valid.reserve(configs.size());
      auto add = [&](const String8& name, size_t ci, uint32_t rid) {
        const sp<ConfigList>& c = configs[ci];
        typeSymbols->addSymbol(name, static_cast<int32_t>(rid), c->getPos());
        typeSymbols->appendComment(name, c->getComment(), c->getPos());
        typeSymbols->appendTypeComment(name, c->getTypeComment());
      };
      std::vector<uint32_t> ids(configs.size(), 0);
      for (size_t ci = 0; ci < configs.size(); ++ci) {
        const sp<ConfigList>& c = configs[ci];
        if (c == nullptr) continue;
        const uint32_t rid = getResId(p, t, ci);
        if (rid == 0) return UNKNOWN_ERROR;
        if ((rid >> 24) != p->getAssignedId()) continue;
        if (skipSymbolsWithoutDefaultLocalization && t->getName() == string16 &&
            mHasDefaultLocalization.count(c->getName()) == 0) {
          continue;
        }
        const String8 name(c->getName());
        ids[ci] = rid;
        if (valid_symbol_name(name)) {
          valid.emplace_back(name, ci);
        } else {
          add(name, ci, rid);
        }
      }
      // By the names' text (a pair's own ordering would compare their
      // character pointers).
      std::sort(valid.begin(), valid.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [name, ci] : valid) add(name, ci, ids[ci]);
    }
  }
  return NO_ERROR;
}

void ResourceTable::getDensityVaryingResources(
    KeyedVector<Symbol, Vector<SymbolDefinition>>& resources) {
  for (const sp<Package>& p : mOrderedPackages) {
    for (const sp<Type>& t : p->getOrderedTypes()) {
      if (t == nullptr) continue;
      for (const sp<ConfigList>& c : t->getOrderedConfigs()) {
        if (c == nullptr) continue;
        for (size_t ei = 0; ei < c->getEntries().size(); ++ei) {
          const ConfigDescription& config = c->getEntries().keyAt(ei);
          if (!MivoConfig::isDensityOnly(config)) continue;
          const Symbol symbol(p->getName(), t->getName(), c->getName(),
                              getResId(p, t, c->getEntryIndex()));
          const SymbolDefinition def(symbol, config, c->getEntries().valueAt(ei)->getPos());
          const ssize_t i = resources.indexOfKey(symbol);
          if (i >= 0) {
            resources.editValueAt(i).add(def);
          } else {
            Vector<SymbolDefinition> defs;
            defs.add(def);
            resources.add(symbol, defs);
          }
        }
      }
    }
  }
}
