/*
 * Remembers resource identifiers by package, type, name and visibility, in one table shared by the
 * whole process. A lookup that finds nothing returns 0; the caller then resolves the identifier
 * itself and hands it to the store call, which passes it back. Entries are filed under a 32-bit
 * hash, one per hash value, and the full key text is compared before an identifier is returned.
 * Nothing here locks, so calls must not overlap between threads.
 */
#include "compile/table/ResourceIdCache.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace quorvex;

namespace {

// The key text is name + type + package + "1" (public only) or "0". It is
// hashed and compared part by part, so that a lookup builds no string.
struct KeyParts {
  std::u16string_view parts[4];

  // Holds views only, so the strings passed in must outlive this object.
  KeyParts(const String16& package, const String16& type, const String16& name, bool onlyPublic)
      : parts{view(name), view(type), view(package), onlyPublic ? u"1" : u"0"} {}

  static std::u16string_view view(const String16& s) { return {s.string(), s.size()}; }

  // djb2 over the UTF-16 units of the key text.
  uint32_t hash() const {
    // Arithmetic wraps at 32 bits. From 5381, a single unit 'a' (97) gives 5381 * 33 + 97 =
    // 177670.
    uint32_t h = 5381;
    for (std::u16string_view part : parts) {
      for (char16_t c : part) h = h * 33 + c;
    }
    return h;
  }

  bool equals(const std::u16string& text) const {
    size_t at = 0;
    for (std::u16string_view part : parts) {
      // `at` never exceeds the text size, so the subtraction cannot wrap.
      if (text.size() - at < part.size() ||
          text.compare(at, part.size(), part.data(), part.size()) != 0) {
        return false;
      }
      at += part.size();
    }
    // Rejects a longer text that merely starts with this key.
    return at == text.size();
  }

  std::u16string text() const {
    std::u16string t;
    for (std::u16string_view part : parts) t.append(part);
    return t;
  }
};

struct Remembered {
  std::u16string key;
  uint32_t id;
};

struct CacheState {
  std::unordered_map<uint32_t, Remembered> ids;
  size_t hits = 0;
  size_t misses = 0;
  size_t collisions = 0;
};

CacheState& state() {
  // Never deleted, so it stays usable while other static objects are destroyed.
  static CacheState* s = new CacheState();
  return *s;
}

}  // namespace

uint32_t ResourceIdCache::lookup(const String16& package, const String16& type,
                                 const String16& name, bool onlyPublic) {
  CacheState& s = state();
  const KeyParts key(package, type, name, onlyPublic);
  auto it = s.ids.find(key.hash());
  if (it == s.ids.end()) {
    s.misses++;
    return 0;
  }
  if (!key.equals(it->second.key)) {
    s.collisions++;
    // Dropping the other key's entry also makes room, so a following store succeeds even if the
    // cache was full.
    s.ids.erase(it);
    return 0;
  }
  s.hits++;
  return it->second.id;
}

uint32_t ResourceIdCache::store(const String16& package, const String16& type, const String16& name,
                                bool onlyPublic, uint32_t resId) {
  CacheState& s = state();
  // At the limit nothing is written, not even over an existing entry, but the identifier is still
  // returned.
  if (s.ids.size() < kMaxEntries) {
    const KeyParts key(package, type, name, onlyPublic);
    s.ids[key.hash()] = Remembered{key.text(), resId};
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
