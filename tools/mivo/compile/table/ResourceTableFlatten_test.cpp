/*
 * Builds small tables in memory, flattens them and compares the result in two forms: the text
 * printed after reading the bytes back, and the chunk lines and type names that two local helpers
 * read from the raw bytes. A test adds values at made-up source lines, assigns resource ids and
 * then flattens, in that order, because bag keys and references are written as ids. env.lastTable
 * holds the bytes of the latest flattening. Errors with a source position arrive through
 * newCollectedErrors(), the others through captured stderr. One test at the end covers the listing
 * of public definitions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "compile/table/ResourceTable.h"
#include "compile/table/TableTestSupport.h"
#include "input/ResourceFilter.h"
#include "input/WeakResourceFilter.h"
#include "quorvexfw/ResStringPool.h"

using namespace quorvex;
using namespace mivo_test;
using quorvex::base::ByteReader;

namespace {

const String16 kPkg("com.example.app");

// The chunks inside the first package of a flattened table, one line each:
// "typeSpec <id> entries=<n>" (with " #<entry>=<flags>" for flags not 0),
// "type <id> entries=<n> <config>" or "library count=<n>".
std::vector<std::string> packageChunks(const std::string& table) {
  // Walks by the sizes stored in the chunks: the table header leads to the value pool, its end to
  // the package, and the package's pools to the first chunk after them. A wrong size written by
  // the flattening therefore shows up as wrong or missing lines.
  const ByteReader bytes(table.data(), table.size());
  uint16_t tableHeader = 0;
  uint32_t poolSize = 0, packageSize = 0, typeStrings = 0;
  // The header size is the second 16-bit field of a chunk. The value pool starts right after that
  // header.
  bytes.u16(2, &tableHeader);
  const size_t pool = tableHeader;
  bytes.u32(pool + 4, &poolSize);
  const size_t package = pool + poolSize;
  bytes.u32(package + 4, &packageSize);
  // The same place as kPackageTypeStringsAt in the code under test. The value counts from the
  // start of the package.
  bytes.u32(package + 268, &typeStrings);
  uint32_t typePoolSize = 0, keyPoolSize = 0;
  bytes.u32(package + typeStrings + 4, &typePoolSize);
  // Relies on the key pool following the type pool without a gap, which is how flatten() lays them
  // out.
  bytes.u32(package + typeStrings + typePoolSize + 4, &keyPoolSize);

  std::vector<std::string> chunks;
  for (size_t at = package + typeStrings + typePoolSize + keyPoolSize;
       at < package + packageSize;) {
    uint16_t type = 0;
    uint32_t size = 0, count = 0;
    uint8_t id = 0;
    bytes.u16(at, &type);
    bytes.u32(at + 4, &size);
    // A chunk of size 0 would leave the position where it is and the loop would not end.
    if (size == 0) break;
    if (type == RES_TABLE_TYPE_SPEC_TYPE || type == RES_TABLE_TYPE_TYPE) {
      // Both chunk types have the type id at offset 8 and the entry count at 12, so one read
      // serves them.
      bytes.u8(at + 8, &id);
      bytes.u32(at + 12, &count);
    }
    if (type == RES_TABLE_TYPE_SPEC_TYPE) {
      std::string line = "typeSpec " + std::to_string(id) + " entries=" + std::to_string(count);
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t flags = 0;
        // One word of flags per entry, straight after the 16 bytes of header.
        bytes.u32(at + 16 + 4 * i, &flags);
        if (flags != 0) line += String8::format(" #%u=%08x", i, flags).c_str();
      }
      chunks.push_back(line);
    } else if (type == RES_TABLE_TYPE_TYPE) {
      ResTable_config c;
      // The configuration starts after 8 bytes of chunk header, 4 for the id and padding, 4 for
      // the count and 4 for the start of the entries.
      c.copyFromDtoH(bytes.sub(at + 20, size - 20));
      const String8 name = c.toString();
      // The default configuration has an empty name and would be hard to see in a failure message.
      chunks.push_back("type " + std::to_string(id) + " entries=" + std::to_string(count) + " " +
                       (name.isEmpty() ? "default" : name.c_str()));
    } else if (type == RES_TABLE_LIBRARY_TYPE) {
      bytes.u32(at + 8, &count);
      chunks.push_back("library count=" + std::to_string(count));
    }
    at += size;
  }
  return chunks;
}

// The type names of the first package of a flattened table.
std::vector<std::string> typeNames(const std::string& table) {
  // Placeholders are listed like real names, so the name at index i belongs to type id i + 1.
  const ByteReader bytes(table.data(), table.size());
  uint16_t tableHeader = 0;
  uint32_t poolSize = 0, typeStrings = 0, typePoolSize = 0;
  bytes.u16(2, &tableHeader);
  bytes.u32(tableHeader + 4, &poolSize);
  const size_t package = tableHeader + poolSize;
  bytes.u32(package + 268, &typeStrings);
  bytes.u32(package + typeStrings + 4, &typePoolSize);
  ResStringPool pool(table.data() + package + typeStrings, typePoolSize);
  std::vector<std::string> names;
  // Copies each name, since the pool lives no longer than this function.
  for (size_t i = 0; i < pool.size(); ++i) names.push_back(pool.string8ObjectAt(i).c_str());
  return names;
}

// ---- Values --------------------------------------------------------------------

// Every kind of value and bag as the values compiler adds them.
void addEveryKindOfValue(ResourceTable& t) {
  // The order of the calls decides the ids in kEveryKindOfValue: attr comes first and gets type 1,
  // string gets 2, color 3 and so on. A new call between these shifts the ids after it, and with
  // them the expected text.
  t.makeAttribute(kPkg, u("size"), at(1), ResTable_map::TYPE_DIMENSION, u(""), false);
  t.makeAttribute(kPkg, u("mode"), at(2), ResTable_map::TYPE_ENUM, u(""), false);
  // Gives the enum a named value. The name becomes the resource id/fast, whose id is the key of
  // this bag item; a style that says "fast" then stores the number 1.
  t.addBag(at(3), kPkg, u("attr"), u("mode"), u(""), u("fast"), u("1"), nullptr, nullptr, false,
           true);
  t.addEntry(at(4), kPkg, u("string"), u("hello"), u("Hello"));
  Vector<StringPool::entry_style_span> spans;
  StringPool::entry_style_span bold;
  bold.name = u("b");
  bold.span.firstChar = 0;
  // The last character is included: 0 to 3 covers the four letters of "Bold".
  bold.span.lastChar = 3;
  spans.add(bold);
  t.addEntry(at(5), kPkg, u("string"), u("styled"), u("Bold text"), &spans);
  const ConfigDescription fr = config("fr");
  t.addEntry(at(6), kPkg, u("string"), u("hello"), u("Bonjour"), nullptr, &fr);
  t.addEntry(at(7), kPkg, u("color"), u("red"), u("#ff0000"), nullptr, nullptr, false, 0x11);
  t.addEntry(at(8), kPkg, u("dimen"), u("pad"), u("12dp"), nullptr, nullptr, false, 0x41);
  t.addEntry(at(9), kPkg, u("integer"), u("five"), u("5"), nullptr, nullptr, false, 0x5);
  t.addEntry(at(10), kPkg, u("bool"), u("yes"), u("true"), nullptr, nullptr, false, 0x9);
  t.addEntry(at(11), kPkg, u("fraction"), u("half"), u("50%"), nullptr, nullptr, false, 0x81);
  t.addEntry(at(12), kPkg, u("string"), u("ref"), u("@string/hello"), nullptr, nullptr, false, 0x3);
  // Refers to the platform package, so the stored id starts with 0x01 and not with 0x7f.
  t.addEntry(at(13), kPkg, u("string"), u("ok"), u("@quorvex:string/ok"), nullptr, nullptr, false,
             0x3);
  // Is stored as a reference to id 0.
  t.addEntry(at(14), kPkg, u("drawable"), u("none"), u("@null"));
  t.addEntry(at(15), kPkg, u("dimen"), u("themed"), u("?attr/size"), nullptr, nullptr, false, 0x41);
  t.startBag(at(16), kPkg, u("style"), u("Base"), u(""));
  t.addBag(at(17), kPkg, u("style"), u("Base"), u(""), u("size"), u("4dp"));
  t.addBag(at(18), kPkg, u("style"), u("Base.Child"), u("Base"), u("mode"), u("fast"));
  // The empty parent leaves the parent from the call before in place; the expected text still
  // shows Base. The three digits of the color are doubled and made opaque, giving #ff112233.
  t.addBag(at(19), kPkg, u("style"), u("Base.Child"), u(""), u("quorvex:textColor"), u("#123"));
  // These two items come back in the other order, because a bag is written by key id: 0x01000004
  // for the "other" form precedes 0x01000006 for "one".
  t.addBag(at(20), kPkg, u("plurals"), u("n"), u(""), u("^one"), u("one"));
  t.addBag(at(21), kPkg, u("plurals"), u("n"), u(""), u("^other"), u("many"));
  t.addBag(at(22), kPkg, u("array"), u("a"), u(""), u("^index_0"), u("Hello"));
}

// Printed types count from 0, so type 1 here has ids 0x7f02xxxx. String positions follow the walk
// over resources and then their configurations: "Hello" is 0, "Bonjour" 1 and the styled text 2.
// string/hello has the locale flag 0x00000004 because it has both a default and a French value.
// The type id comes last although nothing adds it directly: id/fast arises from the enum value.
const char kEveryKindOfValue[] =
    "Package Groups (1)\n"
    "Package Group 0 id=0x7f packageCount=1 name=com.example.app\n"
    "  Package 0 id=0x7f name=com.example.app\n"
    "    type 0 configCount=1 entryCount=2\n"
    "      spec resource 0x7f010000 com.example.app:attr/size: flags=0x00000000\n"
    "      spec resource 0x7f010001 com.example.app:attr/mode: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f010000 com.example.app:attr/size: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
    "          #0 (Key=0x01000000): (int) 64\n"
    "        resource 0x7f010001 com.example.app:attr/mode: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
    "          #0 (Key=0x01000000): (int) 65536\n"
    "          #1 (Key=0x7f0c0000): (int) 1\n"
    "    type 1 configCount=2 entryCount=4\n"
    "      spec resource 0x7f020000 com.example.app:string/hello: flags=0x00000004\n"
    "      spec resource 0x7f020001 com.example.app:string/styled: flags=0x00000000\n"
    "      spec resource 0x7f020002 com.example.app:string/ref: flags=0x00000000\n"
    "      spec resource 0x7f020003 com.example.app:string/ok: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f020000 com.example.app:string/hello: t=0x03 d=0x00000000 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Hello\"\n"
    "        resource 0x7f020001 com.example.app:string/styled: t=0x03 d=0x00000002 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Bold text\"\n"
    "        resource 0x7f020002 com.example.app:string/ref: t=0x01 d=0x7f020000 (s=0x0008 "
    "r=0x00)\n"
    "          (reference) 0x7f020000\n"
    "        resource 0x7f020003 com.example.app:string/ok: t=0x01 d=0x01030000 (s=0x0008 "
    "r=0x00)\n"
    "          (reference) 0x01030000\n"
    "      config fr:\n"
    "        resource 0x7f020000 com.example.app:string/hello: t=0x03 d=0x00000001 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Bonjour\"\n"
    "    type 2 configCount=1 entryCount=1\n"
    "      spec resource 0x7f030000 com.example.app:color/red: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f030000 com.example.app:color/red: t=0x1d d=0xffff0000 (s=0x0008 "
    "r=0x00)\n"
    "          (color) #ffff0000\n"
    "    type 3 configCount=1 entryCount=2\n"
    "      spec resource 0x7f040000 com.example.app:dimen/pad: flags=0x00000000\n"
    "      spec resource 0x7f040001 com.example.app:dimen/themed: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f040000 com.example.app:dimen/pad: t=0x05 d=0x00000c01 (s=0x0008 "
    "r=0x00)\n"
    "          (dimension) 12.000000dp\n"
    "        resource 0x7f040001 com.example.app:dimen/themed: t=0x02 d=0x7f010000 (s=0x0008 "
    "r=0x00)\n"
    "          (attribute) 0x7f010000\n"
    "    type 4 configCount=1 entryCount=1\n"
    "      spec resource 0x7f050000 com.example.app:integer/five: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f050000 com.example.app:integer/five: t=0x10 d=0x00000005 (s=0x0008 "
    "r=0x00)\n"
    "          (int) 5\n"
    "    type 5 configCount=1 entryCount=1\n"
    "      spec resource 0x7f060000 com.example.app:bool/yes: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f060000 com.example.app:bool/yes: t=0x12 d=0xffffffff (s=0x0008 "
    "r=0x00)\n"
    "          (boolean) true\n"
    "    type 6 configCount=1 entryCount=1\n"
    "      spec resource 0x7f070000 com.example.app:fraction/half: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f070000 com.example.app:fraction/half: t=0x06 d=0x40000030 (s=0x0008 "
    "r=0x00)\n"
    "          (fraction) 0.500000%\n"
    "    type 7 configCount=1 entryCount=1\n"
    "      spec resource 0x7f080000 com.example.app:drawable/none: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f080000 com.example.app:drawable/none: t=0x01 d=0x00000000 (s=0x0008 "
    "r=0x00)\n"
    "          (reference) 0x00000000\n"
    "    type 8 configCount=1 entryCount=2\n"
    "      spec resource 0x7f090000 com.example.app:style/Base: flags=0x00000000\n"
    "      spec resource 0x7f090001 com.example.app:style/Base.Child: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f090000 com.example.app:style/Base: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
    "          #0 (Key=0x7f010000): (dimension) 4.000000dp\n"
    "        resource 0x7f090001 com.example.app:style/Base.Child: <bag>\n"
    "          Parent=0x7f090000(Resolved=0x7f090000), Count=2\n"
    "          #0 (Key=0x01010000): (color) #ff112233\n"
    "          #1 (Key=0x7f010001): (int) 1\n"
    "    type 9 configCount=1 entryCount=1\n"
    "      spec resource 0x7f0a0000 com.example.app:plurals/n: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f0a0000 com.example.app:plurals/n: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
    "          #0 (Key=0x01000004): (string16) \"many\"\n"
    "          #1 (Key=0x01000006): (string16) \"one\"\n"
    "    type 10 configCount=1 entryCount=1\n"
    "      spec resource 0x7f0b0000 com.example.app:array/a: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f0b0000 com.example.app:array/a: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
    "          #0 (Key=0x02000000): (string16) \"Hello\"\n"
    "    type 11 configCount=1 entryCount=1\n"
    "      spec resource 0x7f0c0000 com.example.app:id/fast: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f0c0000 com.example.app:id/fast: t=0x12 d=0x00000000 (s=0x0008 "
    "r=0x00)\n"
    "          (boolean) false\n";

TEST(ResourceTableFlattenTest, EveryKindOfValueReadsBackInBothEncodings) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    TableEnv env;
    // This minimum version makes the pools UTF-8; without it they are UTF-16. The isUTF8() check
    // below confirms that both runs really differ.
    if (utf8) env.bundle.setMinSdkVersion("21");
    ResourceTable& t = env.make();
    addEveryKindOfValue(t);
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());

    std::string expected(kEveryKindOfValue);
    // Turns the expected text into its UTF-8 form, where the printer says "(string8)". The loop
    // ends because the replacement no longer contains the text searched for, and in the UTF-16 run
    // it ends at once.
    for (size_t at; utf8 && (at = expected.find("(string16)")) != std::string::npos;) {
      expected.replace(at, 10, "(string8)");
    }
    EXPECT_EQ(expected, env.flattenAndPrint());
    EXPECT_EQ("", newCollectedErrors());

    // The styled string keeps its span; its tag name follows the values.
    ResTable res;
    ASSERT_EQ(NO_ERROR, res.add(env.lastTable.data(), env.lastTable.size()));
    const ResStringPool* values = res.getTableStringBlock(0);
    EXPECT_EQ(utf8, values->isUTF8());
    // Styles are found by the position of their string, and the styled text is at position 2.
    const ResStringPool_span* span = values->styleAt(2);
    ASSERT_NE(nullptr, span);
    EXPECT_EQ(u"b", std::u16string(values->stringAt(span->name.index, nullptr)));
    EXPECT_EQ(0u, span->firstChar);
    EXPECT_EQ(3u, span->lastChar);
    // The list holds a single span, so the end mark follows directly after it.
    EXPECT_EQ(ResStringPool_span::END, span[1].name.index);
  }
}

// Both values are wrong, but the first one ends the pass, so a single error is reported and "huge"
// is not looked at. The color has five digits, which fits none of the forms with 3, 4, 6 or 8.
TEST(ResourceTableFlattenTest, ValuesThatDoNotParseFailTheFlattening) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(4), kPkg, u("color"), u("c"), u("#12345"), nullptr, nullptr, false, 0x10);
  t.addBag(at(5), kPkg, u("style"), u("S"), u(""), u("quorvex:textColor"), u("huge"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  EXPECT_EQ(UNKNOWN_ERROR, t.flatten(&env.bundle, nullptr, out, true));
  EXPECT_EQ(
      "res/values/v.xml:4: error: Error: Color value not valid -- must be #rgb, #argb, #rrggbb, "
      "or #aarrggbb (at 'c' with value '#12345').\n\n",
      newCollectedErrors());
}

// The id made while string/s is parsed belongs to a type that the pass has already walked. The
// second pass picks it up, so it is written with its name and value. id/first is there to make the
// id type exist, and come before string, from the start.
TEST(ResourceTableFlattenTest, IdsMadeByValuesAreInTheTable) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("id"), u("first"), u("false"));
  t.addEntry(at(2), kPkg, u("string"), u("s"), u("@+id/made"), nullptr, nullptr, false, 0x3);
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  testing::internal::CaptureStderr();
  const std::string printed = env.flattenAndPrint();
  // An empty stderr also shows that no resource was reported as having no entries.
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_NE(std::string::npos,
            printed.find("        resource 0x7f020001 com.example.app:id/made: t=0x12 "
                         "d=0x00000000 (s=0x0008 r=0x00)\n"))
      << printed;
  EXPECT_NE(std::string::npos,
            printed.find("        resource 0x7f030000 com.example.app:string/s: t=0x01 "
                         "d=0x7f020001 (s=0x0008 r=0x00)\n"))
      << printed;
  // The new id is placed at the line of the string that made it, since prepareFlatten() sets the
  // current position before parsing each value.
  EXPECT_EQ(2, t.getEntry(kPkg, u("id"), u("made"), at(0), false)->getPos().line);
}

// The bag has two keys, with and without the package name, but both stand for attribute
// 0x7f010000. The count of 1 has to match the single item written. The expected text stops before
// the number, so the test leaves open which of the two values stays.
TEST(ResourceTableFlattenTest, BagKeysNamingOneAttributeWriteOneItem) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.makeAttribute(kPkg, u("size"), at(1), ResTable_map::TYPE_INTEGER, u(""), false);
  t.addBag(at(2), kPkg, u("style"), u("S"), u(""), u("size"), u("1"));
  t.addBag(at(3), kPkg, u("style"), u("S"), u(""), u("com.example.app:size"), u("2"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  const std::string printed = env.flattenAndPrint();
  EXPECT_NE(std::string::npos,
            printed.find("        resource 0x7f020000 com.example.app:style/S: <bag>\n"
                         "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
                         "          #0 (Key=0x7f010000): (int) "))
      << printed;
}

// ---- Identifiers and chunks ------------------------------------------------------

TEST(ResourceTableFlattenTest, TypeSpecsCarryPublicAndVaryingDimensions) {
  TableEnv env;
  ResourceTable& t = env.make();
  const ConfigDescription land = config("land");
  t.addEntry(at(1), kPkg, u("string"), u("a"), u("A"));
  t.addEntry(at(2), kPkg, u("string"), u("a"), u("A land"), nullptr, &land);
  t.addEntry(at(3), kPkg, u("string"), u("c"), u("C"));
  t.addPublic(at(4), kPkg, u("string"), u("a"), 0x7f020000);
  // With ids fixed at entries 0 and 2, entry 1 belongs to no resource. The type must still have
  // three slots.
  t.addPublic(at(5), kPkg, u("string"), u("c"), 0x7f020002);
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  testing::internal::CaptureStderr();
  const std::string printed = env.flattenAndPrint();
  // The gap at entry 1 is not a resource: nothing to warn about.
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // The flags of string/a are the public bit 0x40000000 and the orientation bit 0x80, as its
  // default and land values differ in orientation. string/c has one value and so the public bit
  // alone. All three strings share one pool in walk order, which puts "C" at position 2.
  EXPECT_EQ(
      "Package Groups (1)\n"
      "Package Group 0 id=0x7f packageCount=1 name=com.example.app\n"
      "  Package 0 id=0x7f name=com.example.app\n"
      "    type 1 configCount=2 entryCount=3\n"
      "      spec resource 0x7f020000 com.example.app:string/a: flags=0x40000080\n"
      "      INVALID TYPE CONFIG FOR RESOURCE 0x7f020001\n"
      "      spec resource 0x7f020002 com.example.app:string/c: flags=0x40000000\n"
      "      config (default):\n"
      "        resource 0x7f020000 com.example.app:string/a: t=0x03 d=0x00000000 (s=0x0008 "
      "r=0x00) (PUBLIC)\n"
      "          (string16) \"A\"\n"
      "        resource 0x7f020002 com.example.app:string/c: t=0x03 d=0x00000002 (s=0x0008 "
      "r=0x00) (PUBLIC)\n"
      "          (string16) \"C\"\n"
      "      config land:\n"
      "        resource 0x7f020000 com.example.app:string/a: t=0x03 d=0x00000001 (s=0x0008 "
      "r=0x00) (PUBLIC)\n"
      "          (string16) \"A land\"\n",
      printed);
  // "attr" has no resources but keeps type id 1.
  EXPECT_EQ((std::vector<std::string>{"typeSpec 1 entries=0",
                                      "typeSpec 2 entries=3 #0=40000080 #2=40000000",
                                      "type 2 entries=3 default", "type 2 entries=3 land"}),
            packageChunks(env.lastTable));
  EXPECT_EQ((std::vector<std::string>{"attr", "string"}), typeNames(env.lastTable));
}

TEST(ResourceTableFlattenTest, FeatureTypeIdsStartAfterItsBase) {
  TableEnv env;
  TableSpec base;
  base.packages.push_back({0x7f, "com.example.app", {}, {}});
  // Three types in the base take ids 1 to 3, so the first type of the feature has to be 4.
  for (const char* name : {"string", "layout", "color"}) {
    TypeSpec type{name, {}, {}};
    type.configs.push_back({{}, {simple("r", strValue("v"))}});
    base.packages[0].types.push_back(type);
  }
  env.include(base);
  ResourceTable& t = env.make(ResourceTable::AppFeature);
  t.addEntry(at(1), kPkg, u("drawable"), u("icon"), u("res/drawable/icon.png"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  env.flattenAndPrint();
  // One placeholder stands for each type id of the base. They keep attr at position 3, which is id
  // 4, and drawable at id 5.
  EXPECT_EQ((std::vector<std::string>{"<empty>", "<empty>", "<empty>", "attr", "drawable", "id"}),
            typeNames(env.lastTable));
  // Placeholders get no chunk at all, while a type without resources still gets a typeSpec with no
  // entries.
  EXPECT_EQ((std::vector<std::string>{"typeSpec 4 entries=0", "typeSpec 5 entries=1",
                                      "type 5 entries=1 default", "typeSpec 6 entries=0"}),
            packageChunks(env.lastTable));
}

// ---- Filters and splits ------------------------------------------------------------

TEST(ResourceTableFlattenTest, FilteredOutEntriesAreMissing) {
  // The same table is flattened twice, once with a warning and once with an error for resources
  // that end up without a value.
  for (bool asError : {false, true}) {
    SCOPED_TRACE(asError);
    TableEnv env;
    env.bundle.setErrorOnMissingConfigEntry(asError);
    ResourceTable& t = env.make();
    const ConfigDescription fr = config("fr");
    t.addEntry(at(1), kPkg, u("string"), u("both"), u("Both"));
    t.addEntry(at(2), kPkg, u("string"), u("both"), u("Les deux"), nullptr, &fr);
    t.addEntry(at(3), kPkg, u("string"), u("frOnly"), u("Seul"), nullptr, &fr);
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());
    // This filter takes default values but not French ones. "both" keeps its default value, and
    // "frOnly" is left with none.
    sp<WeakResourceFilter> en = new WeakResourceFilter();
    ASSERT_EQ(NO_ERROR, en->parse(String8("en")));

    sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
    testing::internal::CaptureStderr();
    // Called directly instead of through flattenAndPrint(), because the status is part of what is
    // tested.
    const status_t err = t.flatten(&env.bundle, en, out, true);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (asError) {
      EXPECT_EQ(NOT_ENOUGH_DATA, err);
      EXPECT_EQ(
          "error: no entries written for string/frOnly (0x7f020001)\n"
          "Error: Missing entries, quit!\n",
          stderrText);
      // The flattening stops before anything is put into out, so there are no chunks to compare.
      continue;
    }
    EXPECT_EQ(NO_ERROR, err);
    EXPECT_EQ("warning: no entries written for string/frOnly (0x7f020001)\n", stderrText);
    env.lastTable.assign(static_cast<const char*>(out->getData()), out->getSize());
    // "frOnly" still counts as an entry and keeps its id. "both" has no locale flag, because its
    // French value is filtered out and leaves nothing to differ from.
    EXPECT_EQ((std::vector<std::string>{"typeSpec 1 entries=0", "typeSpec 2 entries=2",
                                        "type 2 entries=2 default"}),
              packageChunks(env.lastTable));
  }
}

TEST(ResourceTableFlattenTest, MipmapsStayInTheBase) {
  TableEnv env;
  // Naming a split turns off the check for resources without entries, which would otherwise speak
  // up about values that went to the other package.
  env.bundle.addSplitConfigurations("hdpi");
  ResourceTable& t = env.make();
  const ConfigDescription mdpi = config("mdpi");
  const ConfigDescription hdpi = config("hdpi");
  // Both resources get the same two densities, so any difference in the output comes from the
  // mipmap rule and not from the values.
  for (const ConfigDescription* c : {&mdpi, &hdpi}) {
    t.addEntry(at(1), kPkg, u("mipmap"), u("icon"), u("res/mipmap/icon.png"), nullptr, c);
    t.addEntry(at(2), kPkg, u("drawable"), u("bg"), u("res/drawable/bg.png"), nullptr, c);
  }
  t.addPublic(at(3), kPkg, u("mipmap"), u("icon"), 0x7f020000);
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  sp<StrongResourceFilter> hdpiOnly = new StrongResourceFilter();
  ASSERT_EQ(NO_ERROR, hdpiOnly->parse(String8("hdpi")));
  // The exact opposite of the first filter, so each drawable value lands in one of the two
  // packages and in no other.
  sp<ResourceFilter> notHdpi = new InverseResourceFilter(hdpiOnly);

  // The split names the mipmap type with its public flags, but no values.
  env.flattenAndPrint(hdpiOnly, false);
  // The drawable has no density flag here, since one density alone is left. The "-v4" is the
  // platform version that a density qualifier implies.
  EXPECT_EQ((std::vector<std::string>{"typeSpec 1 entries=0", "typeSpec 2 entries=1 #0=40000000",
                                      "typeSpec 3 entries=1", "type 3 entries=1 hdpi-v4"}),
            packageChunks(env.lastTable));

  env.flattenAndPrint(notHdpi, true);
  // Both mipmap densities are written although the filter rejects hdpi, so the type carries the
  // density bit 0x100 next to the public bit. The drawable keeps mdpi alone.
  EXPECT_EQ((std::vector<std::string>{"typeSpec 1 entries=0", "typeSpec 2 entries=1 #0=40000100",
                                      "type 2 entries=1 mdpi-v4", "type 2 entries=1 hdpi-v4",
                                      "typeSpec 3 entries=1", "type 3 entries=1 mdpi-v4"}),
            packageChunks(env.lastTable));
}

// ---- Packages ----------------------------------------------------------------------

TEST(ResourceTableFlattenTest, TheBaseListsTheSharedLibrariesItUses) {
  TableEnv env;
  // The platform is included as well and must not be listed: the library count below is 1, not 2.
  env.include(platformSpec());
  TableSpec library;
  // A shared library has id 0 of its own and gets a real one when it is loaded. Here that is 0x02,
  // the id the base has to record.
  library.packages.push_back({0x00, "com.example.lib", {}, {}});
  TypeSpec str{"string", {}, {}};
  str.configs.push_back({{}, {simple("libText", strValue("L"))}});
  library.packages[0].types.push_back(str);
  env.include(library);
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  const std::string printed = env.flattenAndPrint(nullptr, true);
  // Position 0 means that the printed text starts with these lines; what follows them is left to
  // the chunk check.
  EXPECT_EQ(0u, printed.find("Package Groups (1)\n"
                             "Package Group 0 id=0x7f packageCount=1 name=com.example.app\n"
                             "  DynamicRefTable entryCount=1:\n"
                             "    0x02 -> com.example.lib\n\n"))
      << printed;
  EXPECT_EQ((std::vector<std::string>{"library count=1", "typeSpec 1 entries=0",
                                      "typeSpec 2 entries=1", "type 2 entries=1 default"}),
            packageChunks(env.lastTable));

  env.bundle.addSplitConfigurations("fr");
  // The second argument makes this a split. It has no library table, so its first chunk is already
  // a typeSpec.
  env.flattenAndPrint(nullptr, false);
  EXPECT_EQ("typeSpec 1 entries=0", packageChunks(env.lastTable).front());
}

TEST(ResourceTableFlattenTest, PackageNamesMustFitTheirField) {
  // One unit more than fits: 4 for "com." and 124 more make 128, and the terminator needs a place
  // too.
  const std::string longName = "com." + std::string(124, 'x');  // 128 units
  TableEnv env;
  ResourceTable& t = env.make(ResourceTable::App, longName.c_str());
  t.addEntry(at(1), u(longName.c_str()), u("string"), u("s"), u("x"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, t.flatten(&env.bundle, nullptr, out, true));
  EXPECT_EQ("ERROR: The package name '" + longName +
                "' is too long: 128 UTF-16 units, at most 127 fit.\n",
            testing::internal::GetCapturedStderr());
  // Names are checked before any writing, so not even a table header is left behind.
  EXPECT_EQ(0u, out->getSize());
}

TEST(ResourceTableFlattenTest, PackageFilesSortValueStringsByConfiguration) {
  // The two runs differ only in whether an output package is set, which is what makes flatten()
  // sort the value pool.
  for (bool packageFile : {false, true}) {
    SCOPED_TRACE(packageFile);
    TableEnv env;
    if (packageFile) env.bundle.setOutputVIXFile("out.vix");
    ResourceTable& t = env.make();
    const ConfigDescription fr = config("fr");
    t.addEntry(at(1), kPkg, u("string"), u("s"), u("value"));
    t.addEntry(at(2), kPkg, u("string"), u("s"), u("valeur"), nullptr, &fr);
    t.addEntry(at(3), kPkg, u("layout"), u("main"), u("res/layout/main.xml"));
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());
    env.flattenAndPrint();

    ResTable res;
    ASSERT_EQ(NO_ERROR, res.add(env.lastTable.data(), env.lastTable.size()));
    const ResStringPool* values = res.getTableStringBlock(0);
    std::vector<std::string> strings;
    for (size_t i = 0; i < values->size(); ++i) {
      strings.push_back(values->string8ObjectAt(i).c_str());
    }
    // File paths ("1complex") first, then other values by configuration.
    const std::vector<std::string> sorted = {"res/layout/main.xml", "value", "valeur"};
    // Without sorting, strings stand in the order of the walk, and the string type was added
    // before layout.
    const std::vector<std::string> added = {"value", "valeur", "res/layout/main.xml"};
    EXPECT_EQ(packageFile ? sorted : added, strings);
    Res_value v;
    ASSERT_GE(res.getResource(0x7f030000, &v), 0);
    // The stored position has to follow its string: the path moves from position 2 to 0 when
    // sorted. An entry that was not remapped would still say 2 and read "valeur".
    EXPECT_EQ(packageFile ? 0u : 2u, v.data);
  }
}

// ---- Public definitions ----------------------------------------------------------

TEST(ResourceTableFlattenTest, PublicDefinitionsListEveryResource) {
  TableEnv env;
  ResourceTable& t = env.make();
  const ConfigDescription fr = config("fr");
  t.addEntry(at(1), kPkg, u("string"), u("shown"), u("x"));
  // The "--" in this path may not stand inside an XML comment and is expected as "- -". The "&" is
  // allowed there and stays as it is.
  t.addEntry(SourcePos(String8("res/values--old/a&b.xml"), 7), kPkg, u("string"), u("hidden"),
             u("y"));
  // A second configuration of the same resource adds another "Declared at" line but no second
  // definition.
  t.addEntry(at(9), kPkg, u("string"), u("hidden"), u("z"), nullptr, &fr);
  // Without a source file there is no "Declared at" line. The quote in the name would end the XML
  // attribute, so it is expected as an entity.
  t.addEntry(SourcePos(), kPkg, u("string"), u("quo\"te"), u("q"));
  t.addEntry(at(2), kPkg, u("drawable"), u("icon"), u("icon.png"));
  t.addPublic(at(3), kPkg, u("string"), u("shown"), 0x7f020000);
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  char* buf = nullptr;
  size_t len = 0;
  // The stream sets buf and len when it is closed, so they are read after fclose() only. The
  // buffer belongs to the caller and is freed once it has been copied.
  FILE* f = open_memstream(&buf, &len);
  t.writePublicDefinitions(kPkg, f);
  // A package the table does not have still gives a complete document, with an empty list of
  // resources.
  t.writePublicDefinitions(u("other.package"), f);
  fclose(f);
  const std::string text(buf, len);
  free(buf);
  EXPECT_EQ(
      "<!-- This file contains <public> resource definitions for all\n"
      "     resources that were generated from the source data. -->\n"
      "\n"
      "<resources>\n"
      "\n"
      "  <!-- PUBLIC SECTION.  These resources have been declared public.\n"
      "       Changes to these definitions will break binary compatibility. -->\n"
      "\n"
      "  <public type=\"string\" name=\"shown\" id=\"0x7f020000\" />\n"
      "\n"
      "  <!-- PRIVATE SECTION.  These resources have not been declared public.\n"
      "       You can make them public my moving these lines into a file in res/values. -->\n"
      "\n"
      "  <!-- Declared at res/values- -old/a&b.xml:7 -->\n"
      "  <!-- Declared at res/values/v.xml:9 -->\n"
      "  <public type=\"string\" name=\"hidden\" id=\"0x7f020001\" />\n"
      "  <public type=\"string\" name=\"quo&quot;te\" id=\"0x7f020002\" />\n"
      "\n"
      "  <!-- Declared at res/values/v.xml:2 -->\n"
      "  <public type=\"drawable\" name=\"icon\" id=\"0x7f030000\" />\n"
      "\n"
      "</resources>\n"
      "<!-- This file contains <public> resource definitions for all\n"
      "     resources that were generated from the source data. -->\n"
      "\n"
      "<resources>\n"
      "\n"
      "</resources>\n",
      text);
}

}  // namespace
