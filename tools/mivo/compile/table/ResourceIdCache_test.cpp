/*
 * Checks the process-wide identifier memo through its four static calls: what makes two keys
 * equal, what a hash collision does, and where remembering stops. The cache outlives a single
 * test, so each test begins with clear() to start from no entries and zero counts. The counts are
 * read from the text of dump(), as the class has no getters for them.
 */
#include "compile/table/ResourceIdCache.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/String8.h"

using namespace quorvex;

namespace {

String16 u(const char* s) { return String16(s); }

std::string dumped() {
  testing::internal::CaptureStdout();
  ResourceIdCache::dump();
  // Text still in the stdio buffer must reach the captured stream before it is read back.
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(ResourceIdCacheTest, RemembersByNameTypePackageAndVisibility) {
  ResourceIdCache::clear();
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("string"), u("a"), true));
  EXPECT_EQ(0x7f010000u, ResourceIdCache::store(u("p"), u("string"), u("a"), true, 0x7f010000));
  EXPECT_EQ(0x7f010000u, ResourceIdCache::lookup(u("p"), u("string"), u("a"), true));
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("string"), u("a"), false));
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("layout"), u("a"), true));
  // The misses are the lookup before the store and the two with another flag or type; store()
  // counts as neither.
  EXPECT_EQ("ResourceIdCache dump:\nSize: 1\nHits:   1\nMisses: 3\n(Collisions: 0)\n", dumped());
}

TEST(ResourceIdCacheTest, KeysAreTheirJoinedText) {
  ResourceIdCache::clear();
  ResourceIdCache::store(u("p"), u("string"), u("a"), true, 0x7f010000);
  // "a" + "string" + "p" + "1" and "as" + "tring" + "p" + "1" are one key.
  EXPECT_EQ(0x7f010000u, ResourceIdCache::lookup(u("p"), u("tring"), u("as"), true));
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p1"), u("string"), u("a"), true));
  EXPECT_EQ(0u, ResourceIdCache::lookup(u(""), u("string"), u("a"), true));
}

TEST(ResourceIdCacheTest, AHashCollisionEvictsTheOlderKey) {
  ResourceIdCache::clear();
  // "aB" and "b!" hash alike (97 * 33 + 66 == 98 * 33 + 33), and so do the
  // keys that start with them.
  ResourceIdCache::store(u("p"), u("id"), u("aB"), true, 0x7f010000);
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("id"), u("b!"), true));
  // Looking up b! dropped aB, so this is a plain miss; the earlier lookup counted as a collision
  // and not as a miss.
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("id"), u("aB"), true));
  ResourceIdCache::store(u("p"), u("id"), u("b!"), true, 0x7f010001);
  EXPECT_EQ(0x7f010001u, ResourceIdCache::lookup(u("p"), u("id"), u("b!"), true));
  EXPECT_EQ("ResourceIdCache dump:\nSize: 1\nHits:   1\nMisses: 1\n(Collisions: 1)\n", dumped());
}

TEST(ResourceIdCacheTest, HoldsAtMost2048Keys) {
  ResourceIdCache::clear();
  // The bound is inclusive, so 2049 names are stored: r2048 finds the cache full but still gets
  // its identifier back.
  for (uint32_t i = 0; i <= ResourceIdCache::kMaxEntries; ++i) {
    const String16 name(String8::format("r%u", i));
    EXPECT_EQ(0x7f010000u + i, ResourceIdCache::store(u("p"), u("id"), name, true, 0x7f010000 + i));
  }
  EXPECT_EQ(0x7f010000u, ResourceIdCache::lookup(u("p"), u("id"), u("r0"), true));
  EXPECT_EQ(0u, ResourceIdCache::lookup(u("p"), u("id"), u("r2048"), true));
  ResourceIdCache::clear();
}

}  // namespace
