// A process-wide memo of resource identifier lookups by name, so that the
// many references to the same resource in one build are resolved once. It
// is keyed by a 32-bit hash of the name, type, package and the public-only
// flag; a hash met again with a different key is a collision and evicts the
// entry. It holds at most 2048 keys: later stores are not remembered.
// Used by the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/String16.h"

class ResourceIdCache {
 public:
  // The remembered identifier, or 0.
  static uint32_t lookup(const quorvex::String16& package, const quorvex::String16& type,
                         const quorvex::String16& name, bool onlyPublic);
  // Remembers `resId` (while there is room) and returns it.
  static uint32_t store(const quorvex::String16& package, const quorvex::String16& type,
                        const quorvex::String16& name, bool onlyPublic, uint32_t resId);
  // Prints the size and the hit, miss and collision counts to standard output.
  static void dump();
  // Forgets every key and resets the counts.
  static void clear();

  static constexpr size_t kMaxEntries = 2048;
};
