/*
 * Remembers resource identifiers by package, type, name and public-only flag in one table shared
 * by the whole process. Lookup and store build the same text key and file it under its 32-bit
 * hash, with the full key kept beside the identifier. A lookup that returns 0 means the caller
 * must resolve the name itself and may then store the result.
 */
#include "compile/ResourceIdCache.h"

#include <cstdio>
#include <map>
#include <utility>

using namespace quorvex;

namespace {

struct CacheState {
  std::map<uint32_t, std::pair<String16, uint32_t>> ids;
  size_t hits = 0;
  size_t misses = 0;
  size_t collisions = 0;
};

CacheState& state() {
  static CacheState* s = new CacheState();
  return *s;
}

String16 makeKey(const String16& package, const String16& type, const String16& name,
                 bool onlyPublic) {
  String16 key(name);
  key += type;
  key += package;
  key += String16(onlyPublic ? "1" : "0");
  return key;
}

// djb2 over the UTF-16 units.
uint32_t hashKey(const String16& key) {
  uint32_t hash = 5381;
  const char16_t* s = key.string();
  // Unsigned arithmetic wraps, which is harmless here. A key of just "1" would give 5381 * 33 + 49
  // = 177622.
  for (size_t i = 0; i < key.size(); ++i) hash = hash * 33 + s[i];
  return hash;
}

}  // namespace

uint32_t ResourceIdCache::lookup(const String16& package, const String16& type,
                                 const String16& name, bool onlyPublic) {
  CacheState& s = state();
  const String16 key = makeKey(package, type, name, onlyPublic);
  auto it = s.ids.find(hashKey(key));
  if (it == s.ids.end()) {
    s.misses++;
    return 0;
  }
  // Two keys can share a hash, so the full key decides. The old entry is dropped, leaving the
  // place to whichever key is stored next.
  if (it->second.first != key) {
    s.collisions++;
    s.ids.erase(it);
    return 0;
  }
  s.hits++;
  return it->second.second;
}

uint32_t ResourceIdCache::store(const String16& package, const String16& type, const String16& name,
                                bool onlyPublic, uint32_t resId) {
  CacheState& s = state();
  // Once full, nothing is added or replaced, but the identifier is still returned.
  if (s.ids.size() < kMaxEntries) {
    const String16 key = makeKey(package, type, name, onlyPublic);
    s.ids[hashKey(key)] = std::make_pair(key, resId);
  }
  return resId;
}

void ResourceIdCache::dump() {
  const CacheState& s = state();
  printf("ResourceIdCache dump:\n");
  printf("Size: %zd\n", s.ids.size());
  printf("Hits:   %zd\n", s.hits);
  printf("Misses: %zd\n", s.misses);
  printf("(Collisions: %zd)\n", s.collisions);
}

void ResourceIdCache::clear() {
  CacheState& s = state();
  s.ids.clear();
  s.hits = s.misses = s.collisions = 0;
}
