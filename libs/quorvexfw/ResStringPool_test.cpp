/*
 * Checks the string pool reader against chunks produced by makeStringPool, in UTF-8 and UTF-16.
 * Good pools are compared with the strings they were built from, including styles, searches and
 * lengths that must be recovered. Damaged ones are made by patching words at known offsets; the
 * tests then expect either a failed load or a refusal of the single string, and compare the
 * warning captured from stderr. touchEverything drives the readers over a damaged pool so that a
 * sanitizer can notice a bad read.
 */
#include "quorvexfw/ResStringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "utils/String8.h"

using namespace quorvex;
using mivo_test::makeStringPool;
using mivo_test::put16;
using mivo_test::put32;
using mivo_test::SpanSpec;
using mivo_test::StringPoolSpec;
using mivo_test::toUtf16;

namespace {

// Gives a refused string a visible marker, so that it cannot be mistaken for an empty one.
std::u16string at(const ResStringPool& pool, size_t i) {
  size_t len = 0;
  const char16_t* s = pool.stringAt(i, &len);
  return s != nullptr ? std::u16string(s, len) : u"<null>";
}

// Reads everything a caller can reach; under the sanitizers this is what
// shows an out-of-bounds read on a damaged pool.
void touchEverything(const ResStringPool& pool) {
  // Goes two past the end to exercise the index check. A pool that failed to load has size 0 and
  // is still asked for strings 0 and 1.
  for (size_t i = 0; i < pool.size() + 2; ++i) {
    size_t len = 0;
    if (const char16_t* s = pool.stringAt(i, &len)) {
      volatile char16_t sink = 0;
      // Includes the terminator at s[len], which callers are entitled to read. The volatile sink
      // keeps the reads from being optimised away.
      for (size_t k = 0; k <= len; ++k) sink = sink + s[k];
    }
    if (const char* s = pool.string8At(i, &len)) {
      volatile char sink = 0;
      for (size_t k = 0; k <= len; ++k) sink = sink + s[k];
    }
    pool.string8ObjectAt(i);
  }
  for (size_t i = 0; i < pool.styleCount() + 2; ++i) {
    // Has no bound of its own: it relies on the END words that setTo insists on.
    for (const ResStringPool_span* span = pool.styleAt(i);
         span != nullptr && span->name.index != ResStringPool_span::END; ++span) {
      volatile uint32_t sink = span->firstChar + span->lastChar;
      (void)sink;
    }
  }
  pool.indexOfString(u"b", 1);
}

// "s0", "s1", ...
std::string numbered(int i) {
  std::string s = std::to_string(i);
  s.insert(s.begin(), 's');
  return s;
}

// Chosen so that byte and unit counts differ: "héllo" is 6 bytes but 5 units, and the fourth
// string is 6 bytes but 4 units, two of them a surrogate pair. The empty string covers length 0.
const std::vector<std::string> kStrings = {"", "b", "héllo", "\xF0\x9F\x98\x80 x", "bold"};

}  // namespace

TEST(ResStringPoolTest, ReadsStringsInBothEncodings) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
    const std::string chunk = makeStringPool(StringPoolSpec{kStrings, {}, utf8, false});
    ResStringPool pool;
    ASSERT_EQ(NO_ERROR, pool.setTo(chunk.data(), chunk.size()));
    EXPECT_EQ(kStrings.size(), pool.size());
    EXPECT_EQ(0u, pool.styleCount());
    EXPECT_EQ(chunk.size(), pool.bytes());
    EXPECT_EQ(utf8, pool.isUTF8());
    EXPECT_FALSE(pool.isSorted());
    for (size_t i = 0; i < kStrings.size(); ++i) {
      EXPECT_EQ(toUtf16(kStrings[i]), at(pool, i)) << i;
      EXPECT_STREQ(kStrings[i].c_str(), pool.string8ObjectAt(i).string()) << i;
      size_t len = 0;
      const char* s8 = pool.string8At(i, &len);
      // The 8-bit accessor serves UTF-8 pools only; it returns null for UTF-16 rather than
      // converting.
      if (utf8) {
        ASSERT_NE(nullptr, s8);
        EXPECT_EQ(kStrings[i], std::string(s8, len));
      } else {
        EXPECT_EQ(nullptr, s8);
      }
    }
    // Converted UTF-8 strings come from the cache the second time.
    EXPECT_EQ(toUtf16(kStrings[2]), at(pool, 2));
    // The first index past the end is refused.
    EXPECT_EQ(u"<null>", at(pool, kStrings.size()));
  }
}

TEST(ResStringPoolTest, CopiesDataWhenAskedOrMisaligned) {
  const std::string chunk = makeStringPool(StringPoolSpec{kStrings, {}, false, false});
  ResStringPool copied;
  {
    std::string temporary = chunk;
    ASSERT_EQ(NO_ERROR, copied.setTo(temporary.data(), temporary.size(), true));
    // Overwrites the source, so the check below passes only if the pool reads its own copy.
    temporary.assign(temporary.size(), '\xAA');
  }
  EXPECT_EQ(u"héllo", at(copied, 2));

  // One byte past the start of the allocation is not on a 4-byte boundary, which makes setTo copy
  // the data whatever copyData says.
  std::vector<char> shifted(chunk.size() + 1);
  memcpy(shifted.data() + 1, chunk.data(), chunk.size());
  ResStringPool misaligned;
  ASSERT_EQ(NO_ERROR, misaligned.setTo(shifted.data() + 1, chunk.size()));
  EXPECT_EQ(u"héllo", at(misaligned, 2));
}

TEST(ResStringPoolTest, StylesEndAtTheirTerminator) {
  // Style 0 has two spans: string 2 ("b") over characters 0 to 4, "Hello", and string 3 ("i") over
  // 6 to 10, "world"; both ends are inclusive. Style 1 has no spans.
  StringPoolSpec spec{
      {"Hello world", "plain", "b", "i"}, {{{2, 0, 4}, {3, 6, 10}}, {}}, true, false};
  const std::string chunk = makeStringPool(spec);
  ResStringPool pool(chunk.data(), chunk.size());
  ASSERT_EQ(NO_ERROR, pool.getError());
  EXPECT_EQ(2u, pool.styleCount());
  const ResStringPool_span* span = pool.styleAt(0);
  ASSERT_NE(nullptr, span);
  EXPECT_EQ(2u, span[0].name.index);
  EXPECT_EQ(0u, span[0].firstChar);
  EXPECT_EQ(4u, span[0].lastChar);
  EXPECT_EQ(3u, span[1].name.index);
  EXPECT_EQ(10u, span[1].lastChar);
  // The word after the last span is END, and only its name.index may be relied on.
  EXPECT_EQ(ResStringPool_span::END, span[2].name.index);
  ASSERT_NE(nullptr, pool.styleAt(1));
  // A style without spans is not null: its first word is already END.
  EXPECT_EQ(ResStringPool_span::END, pool.styleAt(1)->name.index);
  EXPECT_EQ(nullptr, pool.styleAt(2));
  // The overload taking a reference must apply the same index check.
  EXPECT_EQ(nullptr, pool.styleAt(ResStringPool_ref{2}));
}

TEST(ResStringPoolTest, FindsStrings) {
  // Each case runs in both encodings with the same expected index. Cases marked sorted list their
  // strings in order, because the search bisects them. Looking for "del" probes "delta" (greater),
  // "alpha" and "beta" (both smaller) and then has no range left, so a mere prefix is not taken
  // for a match.
  struct Case {
    std::vector<std::string> strings;
    bool sorted;
    std::u16string text;
    ssize_t expected;
  };
  const Case cases[] = {
      // Unsorted pools resolve duplicates to the highest index.
      {{"a", "b", "c", "a"}, false, u"a", 3},
      {{"a", "b", "c", "a"}, false, u"c", 2},
      {{"a", "b", "c", "a"}, false, u"ab", NAME_NOT_FOUND},
      {{"", "x"}, false, u"", 0},
      {{"alpha", "beta", "delta", "gamma", "zeta"}, true, u"alpha", 0},
      {{"alpha", "beta", "delta", "gamma", "zeta"}, true, u"zeta", 4},
      {{"alpha", "beta", "delta", "gamma", "zeta"}, true, u"delta", 2},
      {{"alpha", "beta", "delta", "gamma", "zeta"}, true, u"del", NAME_NOT_FOUND},
      {{"alpha", "beta", "delta", "gamma", "zeta"}, true, u"zz", NAME_NOT_FOUND},
      {{"ab", "abc", "b"}, true, u"abc", 1},
      {{"ab", "abc", "b"}, true, u"ab", 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(utf8 ? "UTF-8 case " : "UTF-16 case ") + std::to_string(i));
      const std::string chunk = makeStringPool(StringPoolSpec{c.strings, {}, utf8, c.sorted});
      ResStringPool pool(chunk.data(), chunk.size());
      ASSERT_EQ(NO_ERROR, pool.getError());
      EXPECT_EQ(c.sorted, pool.isSorted());
      EXPECT_EQ(c.expected, pool.indexOfString(c.text.data(), c.text.size()));
    }
  }
  ResStringPool uninitialised;
  // The load error comes back instead of NAME_NOT_FOUND, so callers can tell an unusable pool from
  // a missing string.
  EXPECT_EQ(NO_INIT, uninitialised.indexOfString(u"a", 1));
}

// Large unsorted pools are searched through an index: it must answer as the
// scan from the top does, duplicates resolving to their highest index.
TEST(ResStringPoolTest, FindsStringsInLargeUnsortedPools) {
  std::vector<std::string> strings;
  for (int i = 0; i < 40; ++i) strings.push_back(numbered(i));
  // Three copies at 3, 20 and 35: the lookup must answer 35, the highest, whichever way it
  // searches.
  strings[3] = strings[20] = strings[35] = "dup";
  strings[7] = "";
  strings[8] = "h\xC3\xA9llo";
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
    const std::string chunk = makeStringPool(StringPoolSpec{strings, {}, utf8, false});
    ResStringPool pool(chunk.data(), chunk.size());
    ASSERT_EQ(NO_ERROR, pool.getError());
    EXPECT_EQ(35, pool.indexOfString(u"dup", 3));
    EXPECT_EQ(7, pool.indexOfString(u"", 0));
    EXPECT_EQ(8, pool.indexOfString(u"h\u00e9llo", 5));
    EXPECT_EQ(39, pool.indexOfString(u"s39", 3));
    // Slot 3 was overwritten above, so "s3" survives only as the start of longer strings such as
    // "s30". Neither it nor "s" may match by prefix.
    EXPECT_EQ(NAME_NOT_FOUND, pool.indexOfString(u"s3", 2));
    EXPECT_EQ(NAME_NOT_FOUND, pool.indexOfString(u"s", 1));
  }
}

// A large pool holding a string whose length must be recovered is searched
// as before, warning about that string on each search that reaches it.
TEST(ResStringPoolTest, LargePoolWithRecoveredLengthStillWarnsOnSearch) {
  std::vector<std::string> strings;
  for (int i = 0; i < 20; ++i) strings.push_back(numbered(i));
  // The builder stores this length as 7232, with no terminator there. The quiet read made for the
  // index therefore refuses the string, and the search falls back to the scan.
  strings[10] = std::string(40000, 'x');
  const std::string chunk = makeStringPool(StringPoolSpec{strings, {}, true, false});
  ResStringPool pool(chunk.data(), chunk.size());
  ASSERT_EQ(NO_ERROR, pool.getError());
  // The second round shows that a failed attempt at an index does not silence the warning. The
  // scan runs downwards from 19, so it passes string 10 before it reaches "s2" at 2.
  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(2, pool.indexOfString(u"s2", 2));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("string #10 is truncated")) << log;
  }
  const std::u16string longText(40000, u'x');
  // The recovered length is the one compared, so the long string itself can still be found.
  EXPECT_EQ(10, pool.indexOfString(longText.data(), longText.size()));
}

TEST(ResStringPoolTest, LongUtf8StringWithTruncatedLengthIsReadInFull) {
  const std::string text(40000, 'x');
  // The stored 7232 is 0x1C40, written as the bytes 0x9C 0x40. Reading finds 'x' at 7232, tries
  // 7232 + 32768 = 40000 and finds the terminator there.
  const std::string chunk = makeStringPool(StringPoolSpec{{text}, {}, true, false});
  // The builder stores 40000 & 0x7FFF = 7232 for both lengths, as older writers did.
  ResStringPool pool(chunk.data(), chunk.size());
  ASSERT_EQ(NO_ERROR, pool.getError());
  testing::internal::CaptureStderr();
  size_t len = 0;
  const char* s8 = pool.string8At(0, &len);
  const char16_t* s16 = pool.stringAt(0, &len);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(nullptr, s8);
  ASSERT_NE(nullptr, s16);
  // This is the length set by stringAt, the later of the two calls.
  EXPECT_EQ(40000u, len);
  EXPECT_EQ(std::u16string(40000, u'x'), std::u16string(s16, len));
  EXPECT_NE(std::string::npos,
            log.find("Bad string block: string #0 is truncated (actual length is 40000)"))
      << log;
}

TEST(ResStringPoolTest, Utf8StringWithWrongUtf16LengthIsNotReturned) {
  std::string chunk = makeStringPool(StringPoolSpec{{"abc", "ok"}, {}, true, false});
  // String data starts after the header and two offsets; its first byte is
  // the UTF-16 length of "abc".
  chunk[28 + 8] = 2;
  ResStringPool pool(chunk.data(), chunk.size());
  ASSERT_EQ(NO_ERROR, pool.getError());
  size_t len = 0;
  EXPECT_EQ(nullptr, pool.stringAt(0, &len));
  EXPECT_EQ(u"ok", at(pool, 1));
  // The bytes themselves are still there for the 8-bit accessor.
  EXPECT_NE(nullptr, pool.string8At(0, &len));
}

// Uses one pool object throughout, so it also shows that each setTo starts afresh after an earlier
// state or failure.
TEST(ResStringPoolTest, EmptyAndUninitialisedPools) {
  ResStringPool pool;
  EXPECT_EQ(NO_INIT, pool.getError());
  pool.setToEmpty();
  // setToEmpty() allocates a header but does not count as a load, so the error stays NO_INIT.
  EXPECT_EQ(NO_INIT, pool.getError());
  EXPECT_EQ(0u, pool.size());
  EXPECT_EQ(0u, pool.bytes());
  size_t len = 0;
  EXPECT_EQ(nullptr, pool.stringAt(0, &len));
  EXPECT_EQ(BAD_TYPE, pool.setTo(nullptr, 10));

  const std::string chunk = makeStringPool(StringPoolSpec{{}, {}, true, false});
  // A pool with no strings is valid: the checks on string data are skipped, and index 0 is already
  // past the end.
  ASSERT_EQ(NO_ERROR, pool.setTo(chunk.data(), chunk.size()));
  EXPECT_EQ(0u, pool.size());
  EXPECT_EQ(nullptr, pool.stringAt(0, &len));
  pool.uninit();
  EXPECT_EQ(NO_INIT, pool.getError());
}

TEST(ResStringPoolTest, RejectsCorruptedPools) {
  const std::string good =
      makeStringPool(StringPoolSpec{{"Hello world", "b", "x"}, {{{1, 0, 4}}, {}}, false, false});
  // Layout: header 28, 3 string offsets, 2 style offsets -> strings at 48;
  // 116 bytes in all.
  ASSERT_EQ(48u, mivo_test::get32(good, 20));
  ASSERT_EQ(116u, good.size());
  const uint32_t stylesStart = mivo_test::get32(good, 24);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each helper damages a fresh copy, so every case has a single fault. Header offsets used below:
  // 2 is the header size, 4 the chunk size, 8 and 12 the string and style counts, 20 and 24 the
  // starts of strings and styles.
  auto patched32 = [&](size_t offset, uint32_t v) {
    std::string b = good;
    put32(b, offset, v);
    return b;
  };
  auto patched16 = [&](size_t offset, uint16_t v) {
    std::string b = good;
    put16(b, offset, v);
    return b;
  };
  std::string notTerminated = good;
  // The unit just before the styles is the last one of the string pool, the one setTo requires to
  // be 0.
  put16(notTerminated, stylesStart - 2, 0x4141);
  put16(notTerminated, stylesStart - 4, 0x4141);
  std::string styleNotEnded = good;
  // Zeroes the middle one of the three closing words, which shows that checking only the last
  // would not be enough.
  put32(styleNotEnded, good.size() - 8, 0);
  // The style case with 440 counts both offset arrays: 28 + (3 + 100) * 4. Strings and styles both
  // starting at 48 are refused because no bytes would be left for the strings.
  const std::vector<Case> cases = {
      {"27 bytes", good.substr(0, 27),
       "Bad string block: data size 27 is too small to be a string block"},
      {"truncated body", good.substr(0, good.size() - 4),
       "Bad string block: malformed block dimensions"},
      {"header size too small", patched16(2, 24), "header size 0x0018 is too small"},
      {"size not aligned", patched32(4, static_cast<uint32_t>(good.size() - 2)),
       "is not on an integer boundary"},
      {"string count past data", patched32(8, 0x40000000), "Bad string block: entry of"},
      // The end of the offsets (28 + 100 * 4) and the size of the data given.
      {"string count past data by a little", patched32(8, 100),
       "Bad string block: entry of 428 items extends past data size 116\n"},
      {"string count overflowing", patched32(8, 0xFFFFFFFF), "Bad string block: entry of"},
      {"strings after end", patched32(20, static_cast<uint32_t>(good.size())),
       "Bad string block: string pool starts at"},
      {"odd UTF-16 strings", patched32(20, 49), "not on a 16-bit boundary"},
      {"styles after end", patched32(24, static_cast<uint32_t>(good.size())),
       "Bad style block: style block starts at"},
      {"styles before strings", patched32(24, 40), "before strings at"},
      {"styles where strings start", patched32(24, 48), "before strings at"},
      {"style count past data", patched32(12, 0x3FFFFFFF), "Bad string block: entry of"},
      {"style count past data by a little", patched32(12, 100),
       "Bad string block: entry of 440 styles extends past data size 116\n"},
      {"last string not terminated", notTerminated,
       "Bad string block: last string is not 0-terminated"},
      {"style area not ended by three words", styleNotEnded,
       "Bad string block: last style is not 0xFFFFFFFF-terminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    ResStringPool pool;
    const status_t err = pool.setTo(c.bytes.data(), c.bytes.size());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(BAD_TYPE, err);
    // A failed load may leave the header pointer set, so the size has to come out as 0 because of
    // the error, and touchEverything must find every reader closed.
    EXPECT_EQ(0u, pool.size());
    EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    touchEverything(pool);
  }
}

TEST(ResStringPoolTest, StringCountWithoutStringDataFails) {
  // A header that claims 2 strings whose data area is empty: the offsets fill
  // the chunk up to its end.
  mivo_test::ByteWriter w;
  w.u16(0x0001);
  w.u16(28);
  // The total is 28 for the header plus three 4-byte offsets, 40. Both starts, 36 and 37, lie
  // below 40 - 2 and in the right order, so the earlier checks pass and the empty pool itself is
  // what gets refused.
  w.u32(40);
  w.u32(2);
  w.u32(1);
  // No flags, so the pool is UTF-16 and the single byte between 36 and 37 makes 1 / 2 = 0 units.
  w.u32(0);
  w.u32(36);  // one byte of strings, less than one UTF-16 unit...
  w.u32(37);  // ...before the styles
  w.u32(0);
  w.u32(0);
  w.u32(0);
  std::string bytes = w.data();
  testing::internal::CaptureStderr();
  ResStringPool pool;
  EXPECT_EQ(BAD_TYPE, pool.setTo(bytes.data(), bytes.size()));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Bad string block: stringCount is 2 but pool size is 0"))
      << log;
}

TEST(ResStringPoolTest, DamagedEntriesAreRefusedOneByOne) {
  // setTo looks at the areas, not at single strings, so each damaged pool below still loads and
  // only string 0 is refused when read.
  const std::string good = makeStringPool(StringPoolSpec{{"abc", "de", "f"}, {}, false, false});
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    const char* message;
  };
  // String offsets sit at 28, 32, 36; data at 40: "abc" (10 bytes), "de" (8), "f" (6).
  const Case cases[] = {
      {"entry past end", 28, 0x1000, "Bad string block: string #0 entry is at"},
      {"length past end", 40, 0x0100, "Bad string block: string #0 extends to"},
      {"long length past end", 40, 0x00008001, "Bad string block: string #0 extends to"},
      {"not terminated", 40, 0x00000002, "Bad string block: string #0 is not null-terminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    if (c.offset == 40) {
      put16(bytes, 40, static_cast<uint16_t>(c.value));
      if (c.value > 0xFFFF) put16(bytes, 42, static_cast<uint16_t>(c.value >> 16));
    } else {
      put32(bytes, c.offset, c.value);
    }
    ResStringPool pool(bytes.data(), bytes.size());
    ASSERT_EQ(NO_ERROR, pool.getError());
    testing::internal::CaptureStderr();
    size_t len = 0;
    EXPECT_EQ(nullptr, pool.stringAt(0, &len));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    // The neighbour of the damaged string must still read correctly.
    EXPECT_EQ(u"de", at(pool, 1));
  }
}

// Every truncation and every damaged header or offset word of a styled pool
// in both encodings must either load or fail, and never read outside it.
TEST(ResStringPoolTest, SurvivesEveryTruncationAndDamagedWord) {
  for (bool utf8 : {false, true}) {
    const std::string good = makeStringPool(
        StringPoolSpec{{"Hello world", "b", "\xC3\xA9t\xC3\xA9"}, {{{1, 0, 4}}, {}}, utf8, false});
    // Runs from no bytes at all, passed as null, up to the full size, which must load like any
    // good pool.
    for (size_t n = 0; n <= good.size(); ++n) {
      std::vector<uint8_t> bytes(good.begin(), good.begin() + n);
      ResStringPool pool;
      // Captured only to keep the many expected warnings out of the test output; the text is
      // dropped.
      testing::internal::CaptureStderr();
      pool.setTo(bytes.empty() ? nullptr : bytes.data(), n);
      touchEverything(pool);
      testing::internal::GetCapturedStderr();
    }
    // Includes both sides of the points where decoding changes: 0x7F and 0x80 for UTF-8 lengths,
    // 0x7FFF and 0x8000 for UTF-16 lengths. The largest values push counts and offsets towards
    // overflow.
    const uint32_t values[] = {0,       1,          2,          3,          0x7F,
                               0x80,    0xFF,       0x7FFF,     0x8000,     0xFFFF,
                               0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    // Steps by two bytes while writing four, so the patches hit whole header words and also
    // straddle neighbouring ones, and reach every 16-bit length.
    for (size_t offset = 0; offset + 4 <= good.size(); offset += 2) {
      for (uint32_t v : values) {
        std::string bytes = good;
        put32(bytes, offset, v);
        // Exact-size heap copy so that any over-read is caught.
        std::vector<uint8_t> heap(bytes.begin(), bytes.end());
        ResStringPool pool;
        testing::internal::CaptureStderr();
        pool.setTo(heap.data(), heap.size());
        touchEverything(pool);
        testing::internal::GetCapturedStderr();
      }
    }
  }
}
