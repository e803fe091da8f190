/*
 * Checks the string pool by writing real chunks and looking at them in two ways: word by word at
 * fixed offsets, and through the ResStringPool reader. The small helpers at the top build spans,
 * long texts and configurations and turn a written pool into a plain byte string. The tests go
 * from sharing and positions through length fields, surrogates and style data to sorting,
 * appending and the UTF-16 copy functions. Each test makes its own pools, so no state passes from
 * one to another.
 */
#include "compile/xml/StringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "cli/Bundle.h"
#include "input/MivoFile.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/ResStringPool.h"

using namespace quorvex;

namespace {

std::string bytesOf(const sp<MivoFile>& file) {
  return std::string(static_cast<const char*>(file->getData()), file->getSize());
}

// Reads one little-endian word of the chunk. In the header, offset 4 holds the chunk size, 8 the
// string count, 12 the style count, 16 the flags, 20 the start of the strings and 24 the start of
// the styles. The offset arrays begin at 28.
uint32_t word(const std::string& bytes, size_t offset) {
  return base::loadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// Takes the pool by non-const reference because writing adds the style tag names to it. After a
// failure it returns an empty string, so the caller's size checks fail instead of a null file
// being read.
std::string written(StringPool& pool) {
  sp<MivoFile> block = pool.createStringBlock();
  EXPECT_NE(block, nullptr);
  return block != nullptr ? bytesOf(block) : std::string();
}

// Both ends are inclusive, so (0, 0) covers one character. The name index stays 0 until the pool
// is written.
StringPool::entry_style_span span(const char* name, uint32_t first, uint32_t last) {
  StringPool::entry_style_span s;
  s.name = String16(name);
  s.span.name.index = 0;
  s.span.firstChar = first;
  s.span.lastChar = last;
  return s;
}

// The count is in repeats of the unit, not bytes: a two-byte character repeated 100 times gives
// 200 bytes.
std::string repeated(const std::string& unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

std::string poolReport(const std::string& chunk) {
  ResStringPool pool(chunk.data(), chunk.size());
  testing::internal::CaptureStdout();
  printStringPool(&pool);
  // Pushes out what stdio still buffers while the capture is on, so that the report is complete.
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(StringPoolTest, EqualStringsShareOneStoredCopy) {
  StringPool pool(false);
  EXPECT_EQ(0, pool.add(String16("a")));
  EXPECT_EQ(1, pool.add(String16("a")));
  // "a" now has positions 0 and 1, and a merging call gets the first of them.
  EXPECT_EQ(0, pool.add(String16("a"), true));
  EXPECT_EQ(2, pool.add(String16("b"), true));
  const Vector<size_t> positions = pool.offsetsForString(String16("a"));
  ASSERT_EQ(2u, positions.size());
  EXPECT_EQ(0u, positions[0]);
  EXPECT_EQ(1u, positions[1]);
  EXPECT_TRUE(pool.offsetsForString(String16("c")).isEmpty());
  EXPECT_EQ(-1, pool.offsetForString(String16("c")));
  EXPECT_EQ(2, pool.offsetForString(String16("b")));

  const std::string chunk = written(pool);
  // The header, three offsets of 4 bytes, and two strings of 6 bytes each: a length unit, one
  // character and the terminator.
  ASSERT_EQ(28u + 12 + 12, chunk.size());
  EXPECT_EQ(3u, word(chunk, 8));   // stringCount: every position
  EXPECT_EQ(0u, word(chunk, 28));  // "a"
  EXPECT_EQ(0u, word(chunk, 32));  // "a" again, same bytes
  // The second string starts after the 6 bytes of the first.
  EXPECT_EQ(6u, word(chunk, 36));  // "b" after one copy of "a"
  EXPECT_EQ(
      "String pool of 2 unique UTF-16 non-sorted strings, 3 entries and 0 styles using 52 bytes:\n"
      "String #0: a\nString #1: a\nString #2: b\n",
      poolReport(chunk));
}

TEST(StringPoolTest, StyledStringsAlwaysGetTheirOwnPosition) {
  StringPool pool(true);
  Vector<StringPool::entry_style_span> spans;
  spans.add(span("b", 0, 0));
  EXPECT_EQ(0, pool.add(String16("a"), spans));
  // Merging never returns a styled position: its spans would come along.
  EXPECT_EQ(1, pool.add(String16("a"), true));
  // The pool has positions 0 and 1 only, so 5 was never handed out.
  EXPECT_EQ(BAD_INDEX, pool.addStyleSpan(5, String16("i"), 0, 0));
}

TEST(StringPoolTest, EmptyPoolIsJustTheHeader) {
  for (bool utf8 : {false, true}) {
    StringPool pool(utf8);
    const std::string chunk = written(pool);
    ASSERT_EQ(28u, chunk.size());
    // The low half is the type, 0x0001, and the high half is the header size, 0x001c or 28.
    EXPECT_EQ(0x001c0001u, word(chunk, 0));  // type and header size
    EXPECT_EQ(28u, word(chunk, 4));
    EXPECT_EQ(0u, word(chunk, 8));
    EXPECT_EQ(0u, word(chunk, 12));
    EXPECT_EQ(utf8 ? 0x100u : 0u, word(chunk, 16));
    // The strings start is set even without strings and then equals the chunk size, whereas the
    // styles start is 0 when there are no styles.
    EXPECT_EQ(28u, word(chunk, 20));
    EXPECT_EQ(0u, word(chunk, 24));
    ResStringPool reader(chunk.data(), chunk.size());
    EXPECT_EQ(NO_ERROR, reader.getError());
  }
}

// Each length takes one unit below the high bit of its unit and two from it.
TEST(StringPoolTest, LengthFieldsAtTheirBoundaries) {
  // A UTF-8 pool stores the UTF-16 length and then the byte length, so the two differ for the
  // two-byte character: 100 is 0x64, and 200 is 0x80 0xc8. A UTF-16 pool stores one length in
  // little-endian units: 70000 is 0x11170, written as 0x8001 and 0x1170.
  const struct Case {
    bool utf8;
    std::string text;
    std::vector<uint8_t> prefix;  // the length fields
  } cases[] = {
      {true, repeated("x", 127), {0x7f, 0x7f}},
      {true, repeated("x", 128), {0x80, 0x80, 0x80, 0x80}},
      {true, repeated("x", 200), {0x80, 0xc8, 0x80, 0xc8}},
      {true, repeated("\xc3\xa9", 100), {0x64, 0x80, 0xc8}},  // 100 units, 200 bytes
      {true, repeated("x", 32767), {0xff, 0xff, 0xff, 0xff}},
      {false, repeated("x", 127), {0x7f, 0x00}},
      {false, repeated("x", 32767), {0xff, 0x7f}},
      {false, repeated("x", 32768), {0x00, 0x80, 0x00, 0x80}},
      {false, repeated("x", 70000), {0x01, 0x80, 0x70, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.utf8 ? "UTF-8 " : "UTF-16 ") << c.text.size());
    StringPool pool(c.utf8);
    const String16 text(c.text.c_str());
    pool.add(text);
    const std::string chunk = written(pool);
    const size_t stringsStart = word(chunk, 20);
    EXPECT_EQ(std::string(c.prefix.begin(), c.prefix.end()),
              chunk.substr(stringsStart, c.prefix.size()));
    // Reading the string back shows that the fields are not only as listed but also understood by
    // the reader.
    ResStringPool reader(chunk.data(), chunk.size());
    size_t len = 0;
    const char16_t* read = reader.stringAt(0, &len);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(String16(read, len), text);
  }
}

// A \uD83D escape in a value can leave half a surrogate pair in it. UTF-8 has no
// form for it, so a UTF-8 pool reads back without it (and never refuses the
// string for a length that does not match its bytes); UTF-16 keeps it.
TEST(StringPoolTest, UnpairedSurrogatesLeaveReadableStrings) {
  // The texts go in with an explicit length and without merging, so each case's position is its
  // index in this array.
  const struct Case {
    std::u16string text;
    std::u16string utf8ReadBack;
  } cases[] = {
      {u"\xD83Dx", u"x"},
      {u"x\xDE00", u"x"},
      {u"a\xDBFF", u"a"},
      {u"\xDE00\xD83D", u""},
      {u"\xD83D\xDE00", u"\xD83D\xDE00"},  // a pair is a character
      {u"\xD83D\xD83D\xDE00", u"\xD83D\xDE00"},
  };
  for (bool utf8 : {true, false}) {
    StringPool pool(utf8);
    for (const Case& c : cases) pool.add(String16(c.text.data(), c.text.size()));
    const std::string chunk = written(pool);
    ResStringPool reader(chunk.data(), chunk.size());
    // One string whose stored length disagreed with its bytes could spoil reading, so the pool is
    // checked as a whole before its strings are compared one by one.
    ASSERT_EQ(NO_ERROR, reader.getError());
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(testing::Message() << (utf8 ? "UTF-8 #" : "UTF-16 #") << i);
      size_t len = 0;
      const char16_t* read = reader.stringAt(i, &len);
      ASSERT_NE(nullptr, read);
      EXPECT_EQ(utf8 ? cases[i].utf8ReadBack : cases[i].text, std::u16string(read, len));
    }
  }
}

TEST(StringPoolTest, StringsTooLongForTheirLengthFieldsAreRefused) {
  const struct Case {
    bool utf8;
    std::string text;
    const char* message;  // empty when the string fits
  } cases[] = {
      {true, repeated("x", 32768),
       "string too long: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" has 32768 UTF-16 units "
       "and 32768 UTF-8 bytes, but a UTF-8 string pool holds at most 32767 of each"},
      // Few enough units, but too many bytes.
      {true, repeated("\xc3\xa9", 16384),
       "string too long: \"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...\" has 16384 "
       "UTF-16 units and 32768 UTF-8 bytes, but a UTF-8 string pool holds at most 32767 of each"},
      {true, repeated("\xc3\xa9", 16383), ""},
      {false, repeated("x", 32768), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.utf8 ? "UTF-8 " : "UTF-16 ") << c.text.size());
    StringPool pool(c.utf8);
    // Takes position 0, so the long string is at 1, and the position reported below cannot be
    // mistaken for a default of 0.
    pool.add(String16("short"));
    pool.add(String16(c.text.c_str()));
    sp<MivoFile> file = new MivoFile(String8(), MivoGroupEntry(), String8());
    // Data already in the file shows that a failed write cuts back to the old end and not to zero.
    file->writeData("head", 4);
    const status_t err = pool.writeStringBlock(file);
    if (*c.message == 0) {
      EXPECT_EQ(NO_ERROR, err);
      // The limits themselves are inclusive: 16383 two-byte characters make 32766 bytes and fit,
      // while one more makes 32768 and is refused.
      EXPECT_EQ(-1, pool.tooLongPosition());
      continue;
    }
    EXPECT_EQ(BAD_VALUE, err);
    EXPECT_EQ(1, pool.tooLongPosition());
    EXPECT_STREQ(c.message, pool.tooLongMessage().string());
    EXPECT_EQ("head", bytesOf(file));  // nothing half-written is left behind
    // A second attempt fails in the same way, and createStringBlock then returns null.
    EXPECT_EQ(nullptr, pool.createStringBlock());
  }
}

TEST(StringPoolTest, StyleSpansFollowTheStringsWithEndMarkers) {
  StringPool pool(true);
  Vector<StringPool::entry_style_span> spans;
  spans.add(span("b", 0, 0));
  pool.add(String16("x"), spans);
  const std::string chunk = written(pool);
  // Header, two string offsets and one style offset; "x" and the tag "b"
  // (4 bytes each); one span list and two more end markers.
  ASSERT_EQ(72u, chunk.size());
  EXPECT_EQ(72u, word(chunk, 4));
  EXPECT_EQ(2u, word(chunk, 8));
  EXPECT_EQ(1u, word(chunk, 12));
  EXPECT_EQ(40u, word(chunk, 20));
  EXPECT_EQ(48u, word(chunk, 24));
  // The string offsets of "x" and "b" and then the style offset, the first two counted from the
  // strings start and the last from the styles start.
  EXPECT_EQ(0u, word(chunk, 28));
  EXPECT_EQ(4u, word(chunk, 32));
  EXPECT_EQ(0u, word(chunk, 36));
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \x01 escape.
  EXPECT_EQ(std::string("\x01\x01x\0\x01\x01"
                        "b\0",
                        8),
            chunk.substr(40, 8));
  // The first word is the position of the tag "b", which was added behind "x" while writing. Then
  // come the first and last character, the list's end marker and the two closing ones.
  const uint32_t styles[] = {1, 0, 0, 0xffffffff, 0xffffffff, 0xffffffff};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(styles[i], word(chunk, 48 + 4 * i)) << i;
  EXPECT_EQ(
      "String pool of 2 unique UTF-8 non-sorted strings, 2 entries and 1 styles using 72 bytes:\n"
      "String #0: x\nString #1: b\n",
      poolReport(chunk));
}

TEST(StringPoolTest, AnUnstyledPositionBetweenStyledOnesHasAnEmptyList) {
  StringPool pool(false);
  pool.add(String16("p"));
  pool.add(String16("mid"));
  pool.add(String16("q"));
  // Position 1 is skipped on purpose. The style array grows to 3 with the span on position 2,
  // which gives "mid" an empty list.
  ASSERT_EQ(NO_ERROR, pool.addStyleSpan(0, String16("b"), 0, 0));
  ASSERT_EQ(NO_ERROR, pool.addStyleSpan(2, String16("b"), 0, 0));
  ASSERT_EQ(NO_ERROR, pool.addStyleSpan(2, String16("i"), 0, 0));
  const std::string chunk = written(pool);
  ResStringPool reader(chunk.data(), chunk.size());
  ASSERT_EQ(NO_ERROR, reader.getError());
  EXPECT_EQ(5u, reader.size());  // the tags come last
  EXPECT_EQ(3u, reader.styleCount());
  const size_t stylesStart = word(chunk, 24);
  // The tags follow the three strings, so "b" is position 3 and "i" is 4. Both uses of "b" are
  // merged and name the same position.
  const uint32_t styles[] = {3,          0,         0, 0xffffffff,                    // p
                             0xffffffff,                                              // mid
                             3,          0,         0, 4,          0, 0, 0xffffffff,  // q
                             0xffffffff, 0xffffffff};
  for (size_t i = 0; i < std::size(styles); ++i) {
    EXPECT_EQ(styles[i], word(chunk, stylesStart + 4 * i)) << i;
  }
  EXPECT_EQ(stylesStart + 4 * std::size(styles), chunk.size());
  // The style offsets start after the header and five string offsets, and this is the second of
  // them. The list of "p" before it takes 12 + 4 = 16 bytes.
  EXPECT_EQ(16u, word(chunk, 28 + 4 * 5 + 4));  // style offset of mid
}

// A null language gives the default configuration, which sorts before those with a language in the
// tests below.
ResTable_config locale(const char* language) {
  ResTable_config config;
  config.size = sizeof(ResTable_config);
  if (language != nullptr) {
    config.language[0] = language[0];
    config.language[1] = language[1];
  }
  return config;
}

TEST(StringPoolTest, SortByConfigGroupsStylesTypesAndConfigurations) {
  const ResTable_config def = locale(nullptr);
  const ResTable_config fr = locale("fr");
  const ResTable_config de = locale("de");
  const String8 string("string");
  const String8 array("array");

  StringPool pool(true);
  pool.add(String16("s1"), true, &string, &fr);     // 0
  pool.add(String16("arr"), true, &array, &def);    // 1
  pool.add(String16("both"), true, &string, &def);  // 2
  pool.add(String16("both"), true, &array, &def);   // still 2, now of both types
  Vector<StringPool::entry_style_span> spans;
  spans.add(span("b", 0, 1));
  pool.add(String16("bold"), spans, &string, &def);  // 3
  pool.add(String16("s0"), true, &string, &def);     // 4
  pool.add(String16("s1b"), true, &string, &fr);     // 5, equal to 0
  // Configurations are kept in order whatever the order of use: [def, fr]
  // sorts before [de].
  pool.add(String16("multi"), true, &string, &fr);  // 6
  pool.add(String16("multi"), true, &string, &def);
  pool.add(String16("multi"), true, &string, &fr);
  pool.add(String16("single"), true, &string, &de);  // 7
  pool.add(String16("s0"), false, &string, &def);    // 8, a second position of s0
  ASSERT_EQ(9u, pool.size());

  pool.sortByConfig();
  // "bold" is styled and leads. "both" was used under two types and has the type name " ", which
  // sorts before "array" and "string". Within "string" the lists run {def}, {def, fr}, {de}, {fr},
  // which gives the two s0, then multi, single, s1 and s1b.
  const char* const order[] = {"bold", "both", "arr", "s0", "s0", "multi", "single", "s1", "s1b"};
  // Indexed by the old position: s1 went from 0 to 7, and the second s0 from 8 to 4.
  const size_t newPos[] = {7, 2, 1, 0, 3, 8, 5, 6, 4};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(String16(order[i]), pool.stringAt(i)) << i;
    EXPECT_EQ(newPos[i], pool.mapOriginalPosToNewPos(i)) << i;
  }
  // Lookups by value must follow the move as well, both the first position and the chain behind
  // it.
  EXPECT_EQ(7, pool.offsetForString(String16("s1")));
  const Vector<size_t> s0 = pool.offsetsForString(String16("s0"));
  ASSERT_EQ(2u, s0.size());
  EXPECT_EQ(3u, s0[0]);
  EXPECT_EQ(4u, s0[1]);
  // Adding still works after the sort: the merging call finds s0 at its new first position and
  // adds nothing.
  EXPECT_EQ(3, pool.add(String16("s0"), true));

  const std::string chunk = written(pool);
  ResStringPool reader(chunk.data(), chunk.size());
  EXPECT_EQ(1u, reader.styleCount());
  ASSERT_NE(nullptr, reader.styleAt(0));
  // The pool holds nine positions before writing, so the tag gets the tenth, index 9.
  EXPECT_EQ(9u, reader.styleAt(0)->name.index);  // the tag, added when writing
  EXPECT_EQ(String8("b"), reader.string8ObjectAt(9));
}

// Configurations that compareLogical holds equal (here: one with a computed
// script, which is not part of its identity) count as one, whichever came
// first.
TEST(StringPoolTest, SortByConfigTakesConfigurationsEqualInOrderAsOne) {
  const ResTable_config def = locale(nullptr);
  ResTable_config defComputedScript = def;
  memcpy(defComputedScript.localeScript, "Latn", 4);
  defComputedScript.localeScriptWasComputed = true;
  // The test rests on this: the two configurations differ in their bytes but compare as equal.
  ASSERT_EQ(0, def.compareLogical(defComputedScript));
  const ResTable_config fr = locale("fr");
  const String8 string("string");

  StringPool pool(true);
  pool.add(String16("a"), true, &string, &fr);                 // 0: [fr]
  pool.add(String16("b"), true, &string, &defComputedScript);  // 1: [def]
  pool.add(String16("b"), true, &string, &def);                //    still [def]
  pool.add(String16("c"), true, &string, &def);                // 2: [def]
  pool.add(String16("d"), true, &string, &fr);                 // 3: [fr], then
  pool.add(String16("d"), true, &string, &defComputedScript);  //    [def, fr]
  pool.sortByConfig();
  // "b" and "c" have equal keys and stay in the order of adding. If the two default configurations
  // counted as two, the list of "b" would be the longer one and "b" would come after "c". "d"
  // follows with {def, fr}, then "a" with {fr}.
  const char* const order[] = {"b", "c", "d", "a"};
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(String16(order[i]), pool.stringAt(i)) << i;
  }
}

TEST(StringPoolDeathTest, SortingTwiceIsAMisuse) {
  StringPool pool(false);
  // With one string in the pool, the first sort leaves a map of one position, and that map is what
  // the second call trips over.
  pool.add(String16("a"));
  pool.sortByConfig();
  EXPECT_DEATH(pool.sortByConfig(), "Can't sort string pool after already sorted.");
}

TEST(StringPoolTest, AppendsToAFileThatHoldsData) {
  StringPool pool(false);
  pool.add(String16("abc"));
  const std::string alone = written(pool);
  StringPool again(false);
  again.add(String16("abc"));
  sp<MivoFile> file = new MivoFile(String8(), MivoGroupEntry(), String8());
  // Three bytes put the chunk at an odd place in the file. Its offsets and padding are counted
  // from its own start, so the bytes must equal those of the chunk written alone.
  file->writeData("xyz", 3);
  ASSERT_EQ(NO_ERROR, again.writeStringBlock(file));
  EXPECT_EQ("xyz" + alone, bytesOf(file));
}

TEST(StringPoolTest, CopiesUtf16NamesLittleEndian) {
  uint8_t field[8];
  // The filler differs from any byte the copy should write, so a byte left untouched would show in
  // the comparison.
  memset(field, 0xee, sizeof(field));
  // Three characters and the terminator fill the 8 bytes exactly. U+0100 shows the byte order: it
  // is stored as 00 01.
  strcpy16_htod(field, u"ab\u0100");
  EXPECT_EQ(std::string("a\0b\0\0\x01\0\0", 8), std::string(reinterpret_cast<char*>(field), 8));

  // Covers text that is shorter than the field, text that fills it exactly with its terminator,
  // and text one unit too long, which is cut to the same bytes as the second but reported as not
  // fitting.
  const struct Case {
    const char16_t* src;
    bool fits;
    std::string bytes;  // 4 units
  } cases[] = {
      {u"ab", true, std::string("a\0b\0\0\0\0\0", 8)},
      {u"abc", true, std::string("a\0b\0c\0\0\0", 8)},
      {u"abcd", false, std::string("a\0b\0c\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    memset(field, 0xee, sizeof(field));
    EXPECT_EQ(c.fits, strcpy16_htod(field, 4, c.src));
    EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(field), 8));
  }
}

TEST(StringPoolTest, TablePoolsAreUtf8FromSdk8UnlessUtf16IsAsked) {
  // Without a minimum SDK, or with one below 8, the pools are UTF-16. "0x10" and the letter "Q"
  // are accepted as values of at least 8, and the last case shows that the UTF-16 option wins over
  // a high SDK.
  const struct Case {
    const char* minSdk;
    bool utf16Option;
    bool utf8;
  } cases[] = {
      {nullptr, false, false}, {"7", false, false}, {"8", false, true},
      {"0x10", false, true},   {"Q", false, true},  {"21", true, false},
  };
  for (const Case& c : cases) {
    Bundle bundle;
    bundle.setMinSdkVersion(c.minSdk);
    bundle.setWantUTF16(c.utf16Option);
    EXPECT_EQ(c.utf8, useUTF8StringPools(&bundle)) << (c.minSdk ? c.minSdk : "none");
  }
}

}  // namespace
