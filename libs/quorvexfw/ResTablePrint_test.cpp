/*
 * Compares the printed listing of a table with expected text, whole for well-formed tables and in
 * part elsewhere. Each table is described by a spec, turned into bytes by the fixture builder,
 * loaded into a ResTable and printed while standard output is captured. Tests for damaged tables
 * take good bytes and overwrite single fields at offsets the builder reports. The last test calls
 * the escaping function directly. Since the expected text is literal, a change to any compared
 * format in the printer has to be made here as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "TableFixtureBuilder.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Captures what print writes. No other capture of standard output may be open at the time, as
// gtest allows one per stream.
std::string printed(const ResTable& table, bool inclValues) {
  testing::internal::CaptureStdout();
  table.print(inclValues);
  // Text still waiting in the stdio buffer has to reach the capture before it is read.
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Loads the bytes and returns their listing. The result of add is ignored on purpose, so tables
// that load with an error can be printed too, and a test that needs a clean load has to check for
// it itself.
std::string printedTable(const std::string& bytes, bool inclValues) {
  ResTable table;
  testing::internal::CaptureStderr();
  table.add(bytes.data(), bytes.size(), 1, true);
  std::string out = printed(table, inclValues);
  // Ends the capture and drops its text, which keeps the loader's messages about damaged tables
  // out of the test log. Left open, it would make the next capture of this stream fail.
  testing::internal::GetCapturedStderr();
  return out;
}

// The value lines of the sample table, in print order, keyed by the line
// they follow.
const char kSampleWithValues[] =
    "Package Groups (1)\n"
    "Package Group 0 id=0x7f packageCount=1 name=com.example.app\n"
    "  Package 0 id=0x7f name=com.example.app\n"
    "    type 0 configCount=2 entryCount=3\n"
    "      spec resource 0x7f010000 com.example.app:string/app_name: flags=0x00000004\n"
    "      spec resource 0x7f010001 com.example.app:string/greeting: flags=0x00000000\n"
    "      spec resource 0x7f010002 com.example.app:string/title: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f010000 com.example.app:string/app_name: t=0x03 d=0x00000000 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Example\"\n"
    "        resource 0x7f010001 com.example.app:string/greeting: t=0x03 d=0x00000001 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Hi\\n\\\"you\\\"\"\n"
    "        resource 0x7f010002 com.example.app:string/title: t=0x03 d=0x00000002 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Title\"\n"
    "      config fr-rCA:\n"
    "        resource 0x7f010000 com.example.app:string/app_name: t=0x03 d=0x00000003 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Exemple\"\n"
    "        resource 0x7f010002 com.example.app:string/title: t=0x03 d=0x00000004 (s=0x0008 "
    "r=0x00)\n"
    "          (string16) \"Titre\"\n"
    "    type 1 configCount=1 entryCount=1\n"
    "      spec resource 0x7f020000 com.example.app:color/accent: flags=0x40000000\n"
    "      config (default):\n"
    "        resource 0x7f020000 com.example.app:color/accent: t=0x1c d=0xff336699 (s=0x0008 "
    "r=0x00) (PUBLIC)\n"
    "          (color) #ff336699\n"
    "    type 2 configCount=2 entryCount=2\n"
    "      spec resource 0x7f030000 com.example.app:dimen/pad: flags=0x00000100\n"
    "      spec resource 0x7f030001 com.example.app:dimen/neg: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f030000 com.example.app:dimen/pad: t=0x05 d=0x00001001 (s=0x0008 "
    "r=0x00)\n"
    "          (dimension) 16.000000dp\n"
    "        resource 0x7f030001 com.example.app:dimen/neg: t=0x05 d=0xffffff00 (s=0x0008 "
    "r=0x00)\n"
    "          (dimension) -1.000000px\n"
    "      config hdpi:\n"
    "        resource 0x7f030000 com.example.app:dimen/pad: t=0x05 d=0x00002001 (s=0x0008 "
    "r=0x00)\n"
    "          (dimension) 32.000000dp\n"
    "    type 3 configCount=1 entryCount=2\n"
    "      spec resource 0x7f040000 com.example.app:integer/count: flags=0x00000000\n"
    "      spec resource 0x7f040001 com.example.app:integer/flag: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f040000 com.example.app:integer/count: t=0x10 d=0x00000005 (s=0x0008 "
    "r=0x00)\n"
    "          (int) 5\n"
    "        resource 0x7f040001 com.example.app:integer/flag: t=0x12 d=0xffffffff (s=0x0008 "
    "r=0x00)\n"
    "          (boolean) true\n"
    "    type 4 configCount=1 entryCount=2\n"
    "      spec resource 0x7f050000 com.example.app:style/Base: flags=0x00000000\n"
    "      spec resource 0x7f050001 com.example.app:style/Child: flags=0x00000000\n"
    "      config (default):\n"
    "        resource 0x7f050000 com.example.app:style/Base: <bag>\n"
    "          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
    "          #0 (Key=0x01010001): (reference) 0x7f020000\n"
    "          #1 (Key=0x01010002): (int) 1\n"
    "        resource 0x7f050001 com.example.app:style/Child: <bag>\n"
    "          Parent=0x7f050000(Resolved=0x7f050000), Count=2\n"
    "          #0 (Key=0x01010002): (int) 7\n"
    "          #1 (Key=0x01010003): (color) #ff000000\n"
    "    type 5 configCount=2 entryCount=1\n"
    "      spec resource 0x7f060000 com.example.app:layout/main: flags=0x00000480\n"
    "      config (default):\n"
    "        resource 0x7f060000 com.example.app:layout/main: t=0x01 d=0x7f010000 (s=0x0008 "
    "r=0x00)\n"
    "          (reference) 0x7f010000\n"
    "      config port-v13:\n"
    "        resource 0x7f060000 com.example.app:layout/main: t=0x01 d=0x7f010001 (s=0x0008 "
    "r=0x00)\n"
    "          (reference) 0x7f010001\n";

// The same text without the lines that only values print (ten spaces deep).
std::string withoutValueLines(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    // Each line has to end in a newline, the last one too, because the position after it is taken
    // as the start of the next line.
    size_t end = text.find('\n', pos) + 1;
    std::string line = text.substr(pos, end - pos);
    // Depth tells the lines apart: spec and config lines are indented by six spaces and resource
    // lines by eight, so neither kind matches ten.
    if (line.compare(0, 10, "          ") != 0) out += line;
    pos = end;
  }
  return out;
}

// Without packages there are no groups, and the count line is the whole listing.
TEST(ResTablePrintTest, EmptyTable) {
  TableSpec spec;
  EXPECT_EQ("Package Groups (0)\n", printedTable(makeTable(spec), true));
}

TEST(ResTablePrintTest, SampleTableWithAndWithoutValues) {
  const std::string bytes = makeTable(sampleTableSpec());
  EXPECT_EQ(kSampleWithValues, printedTable(bytes, true));
  // The expected text is derived from the full listing, so this also proves that turning values
  // off removes lines and changes none.
  EXPECT_EQ(withoutValueLines(kSampleWithValues), printedTable(bytes, false));
}

TEST(ResTablePrintTest, ErrorStatusIsPrintedFirst) {
  std::string bytes = makeTable(sampleTableSpec());
  // The package count follows the 8-byte chunk header, hence offset 8. The one package present
  // still loads, so the listing has both an error and a group.
  put32(bytes, 8, 2);  // declares two packages
  std::string out = printedTable(bytes, false);
  // The text in the parentheses comes from strerror and differs between platforms, so it is left
  // out: one check ends at the opening parenthesis and the next begins at the closing one.
  EXPECT_EQ(0u, out.find("mError=0x80000001 ("));
  EXPECT_NE(std::string::npos, out.find(")\nPackage Groups (1)\n"));
}

// Puts each value form into one table as entries v0, v1 and so on, and compares the value lines by
// position. A new form needs just one more row.
TEST(ResTablePrintTest, ValueForms) {
  // The dimension rows can be checked by hand. In 0x00008012 the low byte gives radix 1 and unit
  // 2, and 0x8000 / 2^15 is 1, so it prints as 1.000000sp. Index 99 in the string row lies outside
  // the pool.
  struct Case {
    TableValue value;
    const char* expected;
  } cases[] = {
      {intValue(kTypeNull, 0), "(null)"},
      {intValue(kTypeNull, 1), "(null empty)"},
      {intValue(kTypeNull, 5), "(null) 0x00000005"},
      {refValue(0x7f010002), "(reference) 0x7f010002"},
      {intValue(kTypeAttribute, 0x01010000), "(attribute) 0x01010000"},
      {intValue(kTypeDynamicReference, 0x00010000), "(dynamic reference) 0x00010000"},
      {intValue(0x08, 0x00020000), "(dynamic attribute) 0x00020000"},
      {strValue("back\\slash"), "(string16) \"back\\\\slash\""},
      {intValue(kTypeString, 99), "(string) null"},
      {intValue(kTypeFloat, 0x3fc00000), "(float) 1.5"},
      {intValue(kTypeDimension, 0x00001001), "(dimension) 16.000000dp"},
      {intValue(kTypeDimension, 0xFFFFFF00), "(dimension) -1.000000px"},
      {intValue(kTypeDimension, 0x00008012), "(dimension) 1.000000sp"},
      {intValue(kTypeDimension, 0x00000103), "(dimension) 1.000000pt"},
      {intValue(kTypeDimension, 0x00000204), "(dimension) 2.000000in"},
      {intValue(kTypeDimension, 0x00000305), "(dimension) 3.000000mm"},
      {intValue(kTypeDimension, 0x0000010F), "(dimension) 1.000000 (unknown unit)"},
      {intValue(kTypeFraction, 0x00006400), "(fraction) 100.000000%"},
      {intValue(kTypeFraction, 0x00006401), "(fraction) 100.000000%p"},
      {intValue(kTypeFraction, 0x00006402), "(fraction) 100.000000 (unknown unit)"},
      {intValue(kTypeIntDec, 5), "(int) 5"},
      {intValue(kTypeIntDec, 0xFFFFFFFD), "(int) -3"},
      {intValue(kTypeIntHex, 0xff), "(int) 0x000000ff"},
      {intValue(kTypeIntBoolean, 0), "(boolean) false"},
      {intValue(kTypeIntBoolean, 0xFFFFFFFF), "(boolean) true"},
      {intValue(0x1c, 0x80112233), "(color) #80112233"},
      {intValue(0x1d, 0xff112233), "(color) #ff112233"},
      {intValue(0x1e, 0xff112233), "(color) #ff112233"},
      {intValue(0x1f, 0xff112233), "(color) #ff112233"},
      {intValue(0x13, 7), "(unknown type 0x13) 0x00000007"},
  };
  TypeChunkSpec chunk;
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // The number makes each entry name different, and entries print in the order they are added
    // here.
    chunk.entries.push_back(simple("v" + std::to_string(i), cases[i].value));
  }
  TableSpec spec;
  spec.packages.push_back(PackageSpec{0x7f, "p", {TypeSpec{"v", {}, {chunk}}}, {}});
  const std::string out = printedTable(makeTable(spec), true);
  std::vector<std::string> valueLines;
  size_t pos = 0;
  // Matches a line break and ten spaces, which a resource line with its eight spaces does not
  // have. The skip of 11 lands on the first character of the value text. The newline that ends
  // this line is still ahead, so a value line directly below would be found as well.
  while ((pos = out.find("\n          ", pos)) != std::string::npos) {
    pos += 11;
    valueLines.push_back(out.substr(pos, out.find('\n', pos) - pos));
  }
  // Fatal, because the loop below indexes cases by the number of lines found and would run past
  // its end if there were more.
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), valueLines.size()) << out;
  for (size_t i = 0; i < valueLines.size(); ++i) EXPECT_EQ(cases[i].expected, valueLines[i]);

  // UTF-8 pools print their strings as 8-bit strings.
  TypeChunkSpec one;
  // The two bytes of the accented letter must come out unchanged, while the newline after them is
  // escaped.
  one.entries.push_back(simple("s", strValue("caf\xc3\xa9\n")));
  TableSpec utf8;
  utf8.utf8 = true;
  utf8.packages.push_back(PackageSpec{0x7f, "p", {TypeSpec{"v", {}, {one}}}, {}});
  EXPECT_NE(std::string::npos,
            printedTable(makeTable(utf8), true).find("          (string8) \"caf\xc3\xa9\\n\"\n"));
}

// Of five entries just numbers 2 and 4 exist. Their identifiers must come from the numbers stored
// in the sparse index; taking the position in the index would give 0 and 1.
TEST(ResTablePrintTest, SparseChunk) {
  TypeChunkSpec chunk;
  chunk.sparse = true;
  chunk.entries = {std::nullopt, std::nullopt, simple("c", intValue(kTypeIntDec, 2)), std::nullopt,
                   simple("e", intValue(kTypeIntDec, 4))};
  TableSpec spec;
  spec.packages.push_back(PackageSpec{0x7f, "p", {TypeSpec{"t", {}, {chunk}}}, {}});
  const std::string out = printedTable(makeTable(spec), false);
  EXPECT_NE(std::string::npos,
            out.find("      config (default) flags=0x01 [sparse]:\n"
                     "        resource 0x7f010002 p:t/c: t=0x10 d=0x00000002 (s=0x0008 r=0x00)\n"
                     "        resource 0x7f010004 p:t/e: t=0x10 d=0x00000004 (s=0x0008 r=0x00)\n"))
      << out;
  // The spec flags still cover all five numbers, so a gap such as entry 1 is reported there
  // although the sparse chunk does not list it.
  EXPECT_NE(std::string::npos, out.find("      INVALID TYPE CONFIG FOR RESOURCE 0x7f010001\n"));
}

// The library's package header has id 0 and the table gives it 0x02 on loading, so its package
// line shows 0x00 while its resources print under 0x02. The application knows the same library as
// 0x03, and its reference must print as stored, 0x03010000, not translated to 0x02.
TEST(ResTablePrintTest, SharedLibraryAndDynamicRefTable) {
  TableSpec lib;
  lib.packages.push_back(
      PackageSpec{0x00,
                  "com.example.lib",
                  {TypeSpec{"string", {}, {TypeChunkSpec{{}, {simple("name", strValue("Lib"))}}}}},
                  {}});
  TableSpec app;
  app.packages.push_back(PackageSpec{
      0x7f,
      "com.example.app",
      {TypeSpec{
          "string",
          {},
          {TypeChunkSpec{{}, {simple("uses", intValue(kTypeDynamicReference, 0x03010000))}}}}},
      {LibrarySpec{0x03, "com.example.lib"}, LibrarySpec{0x04, "com.example.another"}}});
  const std::string libBytes = makeTable(lib), appBytes = makeTable(app);
  ResTable table;
  // The load order fixes the group order in the expected text: the library is group 0 and the
  // application group 1.
  ASSERT_EQ(NO_ERROR, table.add(libBytes.data(), libBytes.size(), 1, true));
  ASSERT_EQ(NO_ERROR, table.add(appBytes.data(), appBytes.size(), 2, true));
  // The library map prints in the order of its own container, here 0x04 before 0x03, which is not
  // the order of the spec above.
  EXPECT_EQ(
      "Package Groups (2)\n"
      "Package Group 0 id=0x02 packageCount=1 name=com.example.lib\n"
      "  Package 0 id=0x00 name=com.example.lib\n"
      "    type 0 configCount=1 entryCount=1\n"
      "      spec resource 0x02010000 com.example.lib:string/name: flags=0x00000000\n"
      "      config (default):\n"
      "        resource 0x02010000 com.example.lib:string/name: t=0x03 d=0x00000000 (s=0x0008 "
      "r=0x00)\n"
      "          (string16) \"Lib\"\n"
      "Package Group 1 id=0x7f packageCount=1 name=com.example.app\n"
      "  DynamicRefTable entryCount=2:\n"
      "    0x04 -> com.example.another\n"
      "    0x03 -> com.example.lib\n"
      "\n"
      "  Package 0 id=0x7f name=com.example.app\n"
      "    type 0 configCount=1 entryCount=1\n"
      "      spec resource 0x7f010000 com.example.app:string/uses: flags=0x00000000\n"
      "      config (default):\n"
      "        resource 0x7f010000 com.example.app:string/uses: t=0x07 d=0x03010000 (s=0x0008 "
      "r=0x00)\n"
      "          (dynamic reference) 0x03010000\n",
      printed(table, true));
}

// Each case damages one field and looks for the message that names it. The cases that spoil the
// first string entry also spoil its name lookup, so their lines start with INVALID RESOURCE.
TEST(ResTablePrintTest, BadOffsetsAreReportedInTheText) {
  TableLayout layout;
  const std::string good = makeTable(sampleTableSpec(), &layout);
  const size_t type0 = layout.packages[0].types[0].offset;  // string, default
  // The index follows the chunk's 84-byte header. Three 4-byte offsets bring the first entry to
  // 96, the 0x60 in the messages below.
  const size_t index0 = type0 + 84;
  const size_t entry0 = layout.packages[0].types[0].entries[0];
  // The layout counts chunks, not types. Two string chunks, one color, two dimen and one integer
  // come first, so the style chunk is number 6 and its first entry is style/Base.
  const size_t bagEntry = layout.packages[0].types[6].entries[0];
  // In the rows below, a bag entry is 16 bytes with its count at 12. The first item follows, and
  // its value size comes after the 4-byte key, hence 16 + 4. In a plain entry the key index is at
  // 4, and spoiling it loses the name but not the value. The row with a zero value size also
  // expects the next resource, which shows that the listing goes on after the bag is given up.
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    const char* expected;
  } cases[] = {
      {"unaligned offset", [&](std::string& b) { put32(b, index0, 2); },
       "INVALID RESOURCE 0x7f010000: NON-INTEGER OFFSET: 0x2\n"},
      {"offset out of bounds", [&](std::string& b) { put32(b, index0, 0x1000); },
       "INVALID RESOURCE 0x7f010000: OFFSET OUT OF BOUNDS: 0x60+0x1000 (size is 0x"},
      {"entry size not aligned", [&](std::string& b) { put16(b, entry0, 6); },
       "INVALID RESOURCE 0x7f010000: NON-INTEGER ResTable_entry SIZE: 0x6\n"},
      {"entry out of bounds", [&](std::string& b) { put16(b, entry0, 0x1000); },
       "INVALID RESOURCE 0x7f010000: ResTable_entry OUT OF BOUNDS: 0x60+0x0+0x1000 (size is 0x"},
      {"bag item value size 0", [&](std::string& b) { put16(b, bagEntry + 16 + 4, 0); },
       "style/Base: <bag>\n          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
       "          #0 (Key=0x01010001): INVALID VALUE SIZE: 0x0000\n"
       "        resource 0x7f050001"},
      {"bag count beyond chunk", [&](std::string& b) { put32(b, bagEntry + 12, 1000); },
       "Count=1000\n          #0 (Key=0x01010001): (reference) 0x7f020000\n"},
      {"unknown resource name", [&](std::string& b) { put32(b, entry0 + 4, 0x7777); },
       "        INVALID RESOURCE 0x7f010000: t=0x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damage from adding up.
    std::string bytes = good;
    c.mutate(bytes);
    // Values are switched on because bag items, and so the faults in them, are printed only then.
    const std::string out = printedTable(bytes, true);
    EXPECT_NE(std::string::npos, out.find(c.expected)) << out;
  }
}

// Covers the three escaped characters, and a tab and an empty string that must come back as they
// are.
TEST(ResTablePrintTest, NormalizeForOutput) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"line\nnext", "line\\nnext"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"tab\tstays", "tab\tstays"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.out, ResTable::normalizeForOutput(c.in).c_str());
}

}  // namespace
