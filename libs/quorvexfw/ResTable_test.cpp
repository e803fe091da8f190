/*
 * Exercises loading, lookup, naming, bag handling and merging of resource tables built in memory.
 * Most tests turn a spec into bytes with makeTable(), add them to a fresh ResTable and query it by
 * resource id, whose bytes are package, type and a two-byte entry index. Lookups return the index
 * of the table that held the value, and that index is then needed to read the string or to follow
 * a reference. The corruption tests use the recorded layout to patch single fields of a good
 * table, then check status, log text and later queries.
 */
#include "quorvexfw/ResTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TableFixtureBuilder.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

String16 u16(const char* s) { return String16(s); }

// Builds device parameters. A null language or region is left unset, and orientation 1 is portrait
// and 2 landscape, as the "port" and "land" rows below use them.
ResTable_config makeParams(const char* lang, const char* region, uint16_t density = 0,
                           uint8_t orientation = 0, uint16_t sdk = 0) {
  ResTable_config c;
  // The record carries its own size, which tells its readers how much of it is filled in.
  c.size = sizeof(c);
  if (lang) c.packLanguage(lang);
  if (region) c.packRegion(region);
  c.density = density;
  c.orientation = orientation;
  c.sdkVersion = sdk;
  return c;
}

// Loads `bytes` (kept alive by the caller) into `table`.
status_t load(ResTable& table, const std::string& bytes) {
  return table.add(bytes.data(), bytes.size(), 1, true);
}

std::string stringOf(const ResTable& table, const Res_value& v, ssize_t block) {
  size_t len = 0;
  const char16_t* s = table.valueToString(&v, block, &len);
  return s ? std::string(String8(s, len).c_str()) : std::string("<none>");
}

// Runs with both pool encodings, since the contents of the table must not depend on how its
// strings are stored.
TEST(ResTableTest, LoadsPackagesAndPools) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "utf8" : "utf16");
    std::string bytes = makeTable(sampleTableSpec(utf8));
    ResTable table;
    ASSERT_EQ(NO_ERROR, load(table, bytes));
    EXPECT_EQ(1u, table.getTableCount());
    // The cookie is the number the caller gave to add(), here 1, while the argument is the table's
    // index, which starts at 0.
    EXPECT_EQ(1, table.getTableCookie(0));
    ASSERT_EQ(1u, table.getBasePackageCount());
    EXPECT_EQ(0x7fu, table.getBasePackageId(0));
    EXPECT_EQ(u16("com.example.app"), table.getBasePackageName(0));
    // Type ids start at 1, so the last id of 6 belongs to the sixth type.
    EXPECT_EQ(6u, table.getLastTypeIdForPackage(0));
    ASSERT_NE(nullptr, table.getTableStringBlock(0));
    EXPECT_EQ(utf8, table.getTableStringBlock(0)->isUTF8());
  }
}

TEST(ResTableTest, NoDataIsNotAnError) {
  ResTable table;
  // The cast picks the overload for raw data, since add() also accepts a pointer to another table.
  EXPECT_EQ(NO_ERROR, table.add(static_cast<const void*>(nullptr), 0));
  EXPECT_EQ(0u, table.getTableCount());
}

TEST(ResTableTest, ChoosesBestValueForConfiguration) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));

  // The string rows show that fr-FR does not match fr-CA, and that a chunk without the entry gives
  // way to the default one. The dimensions are 0x1001 and 0x2001, or 16dp and 32dp. A v13 value
  // serves a v21 device but not a v10 one, and a portrait value does not serve landscape.
  struct Case {
    const char* name;
    ResTable_config params;
    uint16_t density;
    uint32_t id;
    uint8_t type;
    uint32_t data;  // for strings: expected text instead
    const char* text;
  } cases[] = {
      {"default string", makeParams(nullptr, nullptr), 0, 0x7f010000, Res_value::TYPE_STRING, 0,
       "Example"},
      {"fr-CA string", makeParams("fr", "CA"), 0, 0x7f010000, Res_value::TYPE_STRING, 0, "Exemple"},
      {"fr-FR falls back to default", makeParams("fr", "FR"), 0, 0x7f010000, Res_value::TYPE_STRING,
       0, "Example"},
      {"fr-CA without an entry there", makeParams("fr", "CA"), 0, 0x7f010001,
       Res_value::TYPE_STRING, 0, "Hi\n\"you\""},
      {"fr-CA after an absent index", makeParams("fr", "CA"), 0, 0x7f010002, Res_value::TYPE_STRING,
       0, "Titre"},
      {"mdpi dimension", makeParams(nullptr, nullptr, 160), 0, 0x7f030000,
       Res_value::TYPE_DIMENSION, 0x1001, nullptr},
      {"xhdpi takes hdpi", makeParams(nullptr, nullptr, 320), 0, 0x7f030000,
       Res_value::TYPE_DIMENSION, 0x2001, nullptr},
      {"density argument overrides", makeParams(nullptr, nullptr, 160), 240, 0x7f030000,
       Res_value::TYPE_DIMENSION, 0x2001, nullptr},
      {"port v13 on v21", makeParams(nullptr, nullptr, 0, 1, 21), 0, 0x7f060000,
       Res_value::TYPE_REFERENCE, 0x7f010001, nullptr},
      {"port v13 not on v10", makeParams(nullptr, nullptr, 0, 1, 10), 0, 0x7f060000,
       Res_value::TYPE_REFERENCE, 0x7f010000, nullptr},
      {"land on v21", makeParams(nullptr, nullptr, 0, 2, 21), 0, 0x7f060000,
       Res_value::TYPE_REFERENCE, 0x7f010000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parameters stay with the table until replaced, so each row sets its own before the lookup.
    table.setParameters(&c.params);
    Res_value v;
    uint32_t flags = 0;
    // A density of 0 leaves the choice to the parameters. A non-zero one takes their place: 240
    // finds the hdpi value on a 160 device.
    ssize_t block = table.getResource(c.id, &v, false, c.density, &flags);
    ASSERT_EQ(0, block);
    EXPECT_EQ(c.type, v.dataType);
    if (c.text) {
      // Compares text and not data, because the data of a string value is a pool index that
      // depends on how the table was built.
      EXPECT_EQ(c.text, stringOf(table, v, block));
    } else {
      EXPECT_EQ(c.data, v.data);
    }
  }
}

TEST(ResTableTest, GetResourceReportsSpecFlagsAndConfig) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  ResTable_config params = makeParams("fr", "CA");
  table.setParameters(&params);
  Res_value v;
  uint32_t flags = 0;
  ResTable_config config;
  ASSERT_EQ(0, table.getResource(0x7f010000, &v, false, 0, &flags, &config));
  // The flags belong to the entry and not to the configuration chosen: NamesAndIdentifiers gets
  // the same 0x4 for this id without setting parameters.
  EXPECT_EQ(0x4u, flags);
  // The configuration returned is that of the chunk the value came from, in the resource qualifier
  // form with an "r" before the region.
  EXPECT_EQ("fr-rCA", std::string(config.toString().c_str()));
}

TEST(ResTableTest, GetResourceErrors) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  Res_value v;
  // The rows go from a missing package byte to an entry of the wrong kind. Type 0x0a is past the
  // last type, 6, and fails without a message, while entry 9 of a type with three entries is
  // logged. A bag gives BAD_VALUE either way, and mayBeBag merely silences the warning.
  struct Case {
    uint32_t id;
    bool mayBeBag;
    ssize_t expected;
    const char* message;
  } cases[] = {
      {0x00010000, false, BAD_INDEX, "No package identifier when getting value"},
      {0x12010000, false, BAD_INDEX, "No known package when getting value"},
      {0x7f000000, false, BAD_INDEX, "No type identifier when getting value"},
      {0x7f0a0000, false, BAD_TYPE, ""},
      {0x7f010009, false, BAD_INDEX, "entry index(9) is beyond type entryCount(3)"},
      {0x7f050000, false, BAD_VALUE, "failed because it is complex"},
      {0x7f050000, true, BAD_VALUE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // gtest allows one stderr capture at a time, so it is ended in every row before the next one
    // starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.expected, table.getResource(c.id, &v, c.mayBeBag));
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.message) {
      EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    } else {
      // An empty message column demands silence, so an added warning would fail the row.
      EXPECT_EQ("", err);
    }
  }

  // Names and flags check identifiers the same way, each naming its query;
  // a name asked for an unknown package fails silently.
  struct NameCase {
    uint32_t id;
    const char* nameMessage;
    const char* flagsMessage;
  } nameCases[] = {
      {0x00010000, "No package identifier when getting name for resource number 0x00010000",
       "No package identifier when getting flags for resource number 0x00010000"},
      {0x12010000, "", "No known package when getting flags for resource number 0x12010000"},
      {0x7f000000, "No type identifier when getting name for resource number 0x7f000000",
       "No type identifier when getting flags for resource number 0x7f000000"},
  };
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.id);
    ResTable::resource_name name;
    uint32_t flags = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.getResourceName(c.id, true, &name));
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.nameMessage) {
      EXPECT_NE(std::string::npos, err.find(c.nameMessage)) << err;
    } else {
      EXPECT_EQ("", err);
    }
    // Captured apart from the name query, so that a message from one query cannot satisfy the
    // check of the other.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.getResourceFlags(c.id, &flags));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(c.flagsMessage)) << err;
  }
}

TEST(ResTableTest, ResolvesReferences) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  Res_value v;
  // Without parameters the default entry is chosen, and it is a reference to 0x7f010000.
  ssize_t block = table.getResource(0x7f060000, &v);
  ASSERT_EQ(0, block);
  uint32_t lastRef = 0;
  // Replaces v by the value it leads to, here a string, and stores the last identifier followed in
  // lastRef. The block passed in is where v came from, and the one returned is where the final
  // value lives.
  block = table.resolveReference(&v, block, &lastRef);
  EXPECT_EQ(0, block);
  EXPECT_EQ(0x7f010000u, lastRef);
  EXPECT_EQ("Example", stringOf(table, v, block));

  // A reference to a bag stays a reference.
  v.dataType = Res_value::TYPE_REFERENCE;
  v.data = 0x7f050000;
  // Succeeds with the value untouched, because a bag has no single value to put in its place.
  // Callers must therefore check the type and not just the status.
  EXPECT_EQ(0, table.resolveReference(&v, 0));
  EXPECT_EQ(Res_value::TYPE_REFERENCE, v.dataType);
  EXPECT_EQ(0x7f050000u, v.data);

  // An unknown identifier.
  v.data = 0x7f010007;
  // The capture keeps the expected warning out of the test output; its text is not compared.
  testing::internal::CaptureStderr();
  EXPECT_EQ(BAD_INDEX, table.resolveReference(&v, 0));
  testing::internal::GetCapturedStderr();
}

TEST(ResTableTest, ResolveReferenceStopsAfterTwentySteps) {
  // ref/r0 -> ref/r1 -> ... -> ref/r29 (a string).
  TypeChunkSpec chunk;
  // Entries 0 to 28 refer to their successor and entry 29 holds the string, so the chain is longer
  // than the limit and a resolver without one would reach "end".
  for (uint32_t i = 0; i < 30; ++i) {
    TableValue v = i + 1 < 30 ? refValue(0x7f010000 + i + 1) : strValue("end");
    chunk.entries.push_back(simple("r" + std::to_string(i), v));
  }
  TableSpec spec;
  spec.packages.push_back(PackageSpec{0x7f, "com.example.app", {TypeSpec{"ref", {}, {chunk}}}, {}});
  std::string bytes = makeTable(spec);
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  Res_value v;
  // This value is written by hand and not fetched, so its size and reserved byte have to be filled
  // in here.
  v.size = 8;
  v.res0 = 0;
  v.dataType = Res_value::TYPE_REFERENCE;
  v.data = 0x7f010000;
  uint32_t lastRef = 0;
  // Reaching the limit is not an error: the call returns the block, and v is still a reference.
  EXPECT_EQ(0, table.resolveReference(&v, 0, &lastRef));
  EXPECT_EQ(Res_value::TYPE_REFERENCE, v.dataType);
  // Starting from r0, one step moves v to r1, so 20 steps move it to r20, or 0x14. The last
  // identifier followed is the one before it, r19, or 0x13.
  EXPECT_EQ(0x7f010014u, v.data);  // r20, after 20 steps
  EXPECT_EQ(0x7f010013u, lastRef);
}

TEST(ResTableTest, NamesAndIdentifiers) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "utf8" : "utf16");
    std::string bytes = makeTable(sampleTableSpec(utf8));
    ResTable table;
    ASSERT_EQ(NO_ERROR, load(table, bytes));

    // Type and package may be part of the name or be passed separately, and a null column means
    // not passed. An id of 0 means not found: "app_name" without a type fails although the package
    // is known. An array index is added to 0x02000000, so "^index_3" gives 0x02000003, and 65536
    // is refused because it needs more than the 16 bits of an entry index.
    struct Case {
      const char* name;
      const char* type;
      const char* package;
      uint32_t id;
      uint32_t flags;
    } cases[] = {
        {"com.example.app:string/app_name", nullptr, nullptr, 0x7f010000, 0x4},
        {"app_name", "string", "com.example.app", 0x7f010000, 0x4},
        {"string/title", nullptr, "com.example.app", 0x7f010002, 0},
        {"@com.example.app:color/accent", nullptr, nullptr, 0x7f020000, 0x40000000},
        {"@*com.example.app:dimen/neg", nullptr, nullptr, 0x7f030001,
         ResTable_typeSpec::SPEC_PUBLIC},
        {"com.example.app:style/Child", nullptr, nullptr, 0x7f050001, 0},
        {"com.example.app:string/missing", nullptr, nullptr, 0, 0},
        {"com.other:string/app_name", nullptr, nullptr, 0, 0},
        {"com.example.app:nosuchtype/app_name", nullptr, nullptr, 0, 0},
        {"app_name", nullptr, "com.example.app", 0, 0},
        {"^type", nullptr, nullptr, ResTable_map::ATTR_TYPE, ResTable_typeSpec::SPEC_PUBLIC},
        {"^many", nullptr, nullptr, ResTable_map::ATTR_MANY, ResTable_typeSpec::SPEC_PUBLIC},
        {"^index_3", nullptr, nullptr, 0x02000003, ResTable_typeSpec::SPEC_PUBLIC},
        {"^index_65536", nullptr, nullptr, 0, 0},
        {"^bogus", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      String16 name(c.name), type(c.type ? c.type : ""), package(c.package ? c.package : "");
      uint32_t flags = 0;
      testing::internal::CaptureStderr();
      // Passes a null pointer and not an empty string where the row has no type or package, so
      // that the part counts as absent.
      uint32_t id = table.identifierForName(
          name.string(), name.size(), c.type ? type.string() : nullptr, type.size(),
          c.package ? package.string() : nullptr, package.size(), &flags);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(c.id, id);
      // The flags are compared on success alone, since a row for a failed lookup makes no
      // statement about them.
      if (id != 0) {
        EXPECT_EQ(c.flags, flags);
      }
    }

    ResTable::resource_name rn;
    ASSERT_TRUE(table.getResourceName(0x7f030001, true, &rn));
    EXPECT_EQ("com.example.app", std::string(String8(rn.package, rn.packageLen).c_str()));
    // With 8-bit names allowed, the name stays in the form its pool uses: type8 and name8 for a
    // UTF-8 pool, type and name for a UTF-16 one. A caller that allows them must look at both.
    if (utf8) {
      ASSERT_NE(nullptr, rn.type8);
      EXPECT_EQ("dimen", std::string(rn.type8, rn.typeLen));
      EXPECT_EQ("neg", std::string(rn.name8, rn.nameLen));
    } else {
      ASSERT_NE(nullptr, rn.type);
      EXPECT_EQ("dimen", std::string(String8(rn.type, rn.typeLen).c_str()));
      EXPECT_EQ("neg", std::string(String8(rn.name, rn.nameLen).c_str()));
    }
    // With 8-bit names refused, the name is given in UTF-16 whatever the pool holds, so type8 is
    // null in both rounds.
    ASSERT_TRUE(table.getResourceName(0x7f030001, false, &rn));
    EXPECT_EQ(nullptr, rn.type8);
    EXPECT_NE(nullptr, rn.type);
    EXPECT_FALSE(table.getResourceName(0x7f030005, true, &rn));
    EXPECT_FALSE(table.getResourceName(0x22030000, true, &rn));

    uint32_t flags = 0;
    EXPECT_TRUE(table.getResourceFlags(0x7f020000, &flags));
    EXPECT_EQ(0x40000000u, flags);
  }
}

// A build without included packages still resolves the meta keys of its
// own attributes and plurals.
TEST(ResTableTest, InternalNamesNeedNoPackages) {
  ResTable empty;
  const String16 type("^type"), index("^index_2"), other("app_name");
  uint32_t flags = 0;
  EXPECT_EQ(ResTable_map::ATTR_TYPE,
            empty.identifierForName(type.string(), type.size(), nullptr, 0, nullptr, 0, &flags));
  EXPECT_EQ(ResTable_typeSpec::SPEC_PUBLIC, flags);
  EXPECT_EQ(ResTable_map::ARRAY_ITEM_BASE + 2,
            empty.identifierForName(index.string(), index.size(), nullptr, 0, nullptr, 0));
  // An ordinary name needs a loaded package, so the same call gives 0 here. The numbers are the
  // lengths of the two literals, 6 and 15.
  EXPECT_EQ(0u, empty.identifierForName(other.string(), other.size(), u"string", 6,
                                        u"com.example.app", 15));
}

TEST(ResTableTest, ExpandResourceRef) {
  const String16 defType(u"string"), defPackage(u"com.example.app");
  // A part that is missing may be filled from the defaults, whereas a part that is present but
  // empty, as in ":color/red", is an error with its own message. The "*" after "@" asks for
  // private resources too and so clears publicOnly.
  struct Case {
    const char16_t* ref;
    bool withDefaults;
    bool ok;
    const char* package;
    const char* type;
    const char* name;
    bool publicOnly;
    const char* error;
  } cases[] = {
      {u"@pkg:color/red", false, true, "pkg", "color", "red", true, nullptr},
      {u"@*pkg:color/red", false, true, "pkg", "color", "red", false, nullptr},
      {u"red", true, true, "com.example.app", "string", "red", true, nullptr},
      {u"@color/red", true, true, "com.example.app", "color", "red", true, nullptr},
      {u"color/red", false, false, "", "", "", false, "No resource package specified"},
      {u"pkg:red", false, false, "", "", "", false, "No resource type specified"},
      {u":color/red", false, false, "", "", "", false,
       "Resource package cannot be an empty string"},
      {u"pkg:/red", false, false, "", "", "", false, "Resource type cannot be an empty string"},
      {u"pkg:color/", false, false, "", "", "", false, "Resource id cannot be an empty string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String8(c.ref).c_str());
    String16 package, type, name;
    const char* error = nullptr;
    // Starts as false, so a row expecting true proves that the function has set it.
    bool publicOnly = false;
    // Splits the text without looking anything up, so no table is needed and "pkg" need not exist.
    bool ok = ResTable::expandResourceRef(
        c.ref, strlen16(c.ref), &package, &type, &name, c.withDefaults ? &defType : nullptr,
        c.withDefaults ? &defPackage : nullptr, &error, &publicOnly);
    EXPECT_EQ(c.ok, ok);
    if (c.ok) {
      EXPECT_EQ(c.package, std::string(String8(package).c_str()));
      EXPECT_EQ(c.type, std::string(String8(type).c_str()));
      EXPECT_EQ(c.name, std::string(String8(name).c_str()));
      EXPECT_EQ(c.publicOnly, publicOnly);
    } else {
      ASSERT_NE(nullptr, error);
      EXPECT_STREQ(c.error, error);
    }
  }
}

TEST(ResTableTest, BagsMergeParentItemsInNameOrder) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  const ResTable::bag_entry* items = nullptr;
  ssize_t n = table.lockBag(0x7f050001, &items);
  // The child's items are merged with those of its parent: one is inherited, one is replaced by
  // the child's value, and the result is ordered by attribute id.
  ASSERT_EQ(3, n);
  struct Expected {
    uint32_t name;
    uint8_t type;
    uint32_t data;
  } expected[] = {
      {0x01010001, Res_value::TYPE_REFERENCE, 0x7f020000},  // inherited
      {0x01010002, Res_value::TYPE_INT_DEC, 7},             // overridden
      {0x01010003, Res_value::TYPE_INT_COLOR_ARGB8, 0xff000000},
  };
  for (ssize_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].name, items[i].map.name.ident);
    EXPECT_EQ(expected[i].type, items[i].map.value.dataType);
    EXPECT_EQ(expected[i].data, items[i].map.value.data);
    EXPECT_EQ(0, items[i].stringBlock);
  }
  // A successful lockBag() keeps the table locked while the items are in use, so it has to be
  // paired with unlockBag(). A failed call holds no lock and needs no such pair.
  table.unlockBag(items);

  // Cached: the same items again.
  n = table.lockBag(0x7f050001, &items);
  EXPECT_EQ(3, n);
  table.unlockBag(items);

  // Not a bag id.
  testing::internal::CaptureStderr();
  // Entry 9 is past the style type's two entries, and type 9 does not exist. Both give the same
  // status, so the log text tells them apart.
  EXPECT_EQ(BAD_INDEX, table.lockBag(0x7f050009, &items));
  EXPECT_EQ(BAD_INDEX, table.lockBag(0x7f090000, &items));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Entry identifier 0x9 is larger than entry count 0x2"));
  EXPECT_NE(std::string::npos, err.find("Type identifier 0x9 does not exist."));
}

// Makes a table whose first and only type, "style", holds the given bags, so the bag at position i
// has the id 0x7f010000 + i. The tests below use these ids as parents.
TableSpec bagTable(std::vector<TableEntry> bags) {
  TypeChunkSpec chunk;
  for (TableEntry& b : bags) chunk.entries.push_back(std::move(b));
  TableSpec spec;
  spec.packages.push_back(
      PackageSpec{0x7f, "com.example.app", {TypeSpec{"style", {}, {chunk}}}, {}});
  return spec;
}

// An item is a four-byte name followed by a value that states its own size. The wide value makes
// the first item 4 + 12 = 16 bytes long instead of 12, so a reader with a fixed step would find
// the second item four bytes too early.
TEST(ResTableTest, BagItemsStepByTheirValueSize) {
  TableValue wide = intValue(kTypeIntDec, 11);
  wide.size = 12;  // four bytes beyond the value record
  std::string bytes = makeTable(
      bagTable({bag("Wide", 0, {{0x01010001, wide}, {0x01010002, intValue(kTypeIntDec, 22)}}),
                bag("Empty", 0, {})}));
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  const ResTable::bag_entry* items = nullptr;
  ASSERT_EQ(2, table.lockBag(0x7f010000, &items));
  EXPECT_EQ(11u, items[0].map.value.data);
  EXPECT_EQ(0x01010002u, items[1].map.name.ident);
  EXPECT_EQ(22u, items[1].map.value.data);
  table.unlockBag(items);
  // A bag without items gives 0 and not an error, so the lock is held and must be released as for
  // any other count.
  EXPECT_EQ(0, table.lockBag(0x7f010001, &items));
  table.unlockBag(items);
}

TEST(ResTableTest, BagTakesSpecFlagsFromItsParents) {
  TableSpec spec = bagTable({bag("Empty", 0, {}), bag("Child", 0x7f010000, {})});
  // The flags are listed in entry order: 0x4 for the parent "Empty" and 0x80 for "Child". The
  // child's result is 0x4 | 0x80 = 0x84.
  spec.packages[0].types[0].specFlags = {0x4, 0x80};
  std::string bytes = makeTable(spec);
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  const ResTable::bag_entry* items = nullptr;
  uint32_t flags = 0;
  // getBagLocked() leaves the locking to its caller, unlike lockBag(), which is why the table is
  // locked and unlocked by hand here.
  table.lock();
  EXPECT_EQ(0, table.getBagLocked(0x7f010001, &items, &flags));
  table.unlock();
  EXPECT_EQ(0x84u, flags);
}

TEST(ResTableTest, BadBagItemsFail) {
  TableValue tiny = intValue(kTypeIntDec, 1);
  // Smaller than the eight bytes of a value record, so the item cannot be read.
  tiny.size = 4;
  TableEntry lying = bag("Lying", 0, {{0x01010001, intValue(kTypeIntDec, 1)}});
  // The entry holds one item but claims 1000, so following the count would run off the end of the
  // chunk.
  lying.count = 1000;
  std::string bytes = makeTable(bagTable({bag("Tiny", 0, {{0x01010001, tiny}}), lying}));
  ResTable table;
  // Loading succeeds although both bags are bad: their items are checked when a bag is asked for.
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  const ResTable::bag_entry* items = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(BAD_TYPE, table.lockBag(0x7f010000, &items));
  EXPECT_EQ(BAD_TYPE, table.lockBag(0x7f010001, &items));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("bad value size 4")) << err;
  EXPECT_NE(std::string::npos, err.find("is beyond type chunk data")) << err;
  // The table is not left locked after a failure.
  EXPECT_TRUE([&] {
    table.lock();
    table.unlock();
    return true;
  }());
}

// A and B name each other as parent and "Self" names itself. A parent that is already being read
// is logged and treated as empty, so the bags still load with the items found so far instead of
// recursing without end.
TEST(ResTableTest, BagParentCycleIsReported) {
  std::string bytes =
      makeTable(bagTable({bag("A", 0x7f010001, {{0x01010001, intValue(kTypeIntDec, 1)}}),
                          bag("B", 0x7f010000, {{0x01010002, intValue(kTypeIntDec, 2)}}),
                          bag("Self", 0x7f010002, {})}));
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  const ResTable::bag_entry* items = nullptr;
  testing::internal::CaptureStderr();
  ssize_t n = table.lockBag(0x7f010000, &items);
  ASSERT_EQ(2, n);  // A's own item plus B's; B's parent (A) counts as empty
  table.unlockBag(items);
  EXPECT_EQ(0, table.lockBag(0x7f010002, &items));
  table.unlockBag(items);
  // The capture spans both lookups, so one log is searched for the message of each cycle, with the
  // id at which it closed.
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos,
            err.find("Attempt to retrieve bag 0x7f010000 which is invalid or in a cycle."));
  EXPECT_NE(std::string::npos,
            err.find("Attempt to retrieve bag 0x7f010002 which is invalid or in a cycle."));
}

TEST(ResTableTest, ConfigurationsAndLocales) {
  std::string bytes = makeTable(sampleTableSpec());
  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, bytes));
  Vector<ResTable_config> configs;
  table.getConfigurations(&configs);
  std::vector<std::string> texts;
  for (size_t i = 0; i < configs.size(); ++i) texts.push_back(configs[i].toString().c_str());
  // The first text is empty because the default configuration has no qualifiers.
  EXPECT_EQ((std::vector<std::string>{"", "fr-rCA", "hdpi", "port-v13"}), texts);

  Vector<String8> locales;
  table.getLocales(&locales);
  // Four configurations give two locales, as those without a language share the empty one.
  ASSERT_EQ(2u, locales.size());
  EXPECT_STREQ("", locales[0].c_str());
  // Locales are written as language tags, without the "r" that the configuration text above has.
  EXPECT_STREQ("fr-CA", locales[1].c_str());
}

// A second table with the same package id and name joins the first one's group, so an id is looked
// up in both and the better configuration wins.
TEST(ResTableTest, SameIdTablesFormOneGroup) {
  std::string first = makeTable(sampleTableSpec());
  TableSpec second;
  ConfigSpec de;
  de.language = "de";
  second.packages.push_back(PackageSpec{
      0x7f,
      "com.example.app",
      {TypeSpec{"string", {0}, {TypeChunkSpec{de, {simple("app_name", strValue("Beispiel"))}}}}},
      {}});
  std::string secondBytes = makeTable(second);

  ResTable table;
  ASSERT_EQ(NO_ERROR, load(table, first));
  ASSERT_EQ(NO_ERROR, table.add(secondBytes.data(), secondBytes.size(), 2, true));
  // One package group but two tables: the group count follows package ids, the table count follows
  // calls to add().
  EXPECT_EQ(1u, table.getBasePackageCount());
  EXPECT_EQ(2u, table.getTableCount());
  ResTable_config params = makeParams("de", nullptr);
  table.setParameters(&params);
  Res_value v;
  ssize_t block = table.getResource(0x7f010000, &v);
  // Block 1 is the second table, and stringOf() needs it, as the same index in the first table's
  // pool would be another string.
  EXPECT_EQ(1, block);
  EXPECT_EQ("Beispiel", stringOf(table, v, block));

  // A type chunk without a typeSpec chunk of its own package.
  second.packages[0].types[0].writeSpec = false;
  std::string noSpec = makeTable(second);
  ResTable table2;
  ASSERT_EQ(NO_ERROR, load(table2, first));
  testing::internal::CaptureStderr();
  EXPECT_EQ(BAD_TYPE, table2.add(noSpec.data(), noSpec.size(), 2, true));
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("No TypeSpec for type 1"));
}

TEST(ResTableTest, SharedLibrariesGetIdsAndReferencesAreTranslated) {
  // The library (built with id 0) and an application built against it,
  // which knew it as package 0x03.
  TableSpec lib;
  // Package id 0 marks a library whose real id is chosen at load time. Its own reference,
  // 0x00010000, is therefore written with package 0 as well.
  lib.packages.push_back(PackageSpec{
      0x00,
      "com.example.lib",
      {TypeSpec{"string",
                {},
                {TypeChunkSpec{{},
                               {simple("lib_name", strValue("Lib")),
                                simple("self", intValue(kTypeDynamicReference, 0x00010000))}}}}},
      {}});
  TableSpec app;
  app.packages.push_back(PackageSpec{
      0x7f,
      "com.example.app",
      {TypeSpec{
          "string",
          {},
          {TypeChunkSpec{{}, {simple("uses", intValue(kTypeDynamicReference, 0x03010000))}}}}},
      {LibrarySpec{0x03, "com.example.lib"}}});
  std::string libBytes = makeTable(lib), appBytes = makeTable(app);

  ResTable table;
  ASSERT_EQ(NO_ERROR, table.add(libBytes.data(), libBytes.size(), 1, true));
  ASSERT_EQ(NO_ERROR, table.add(appBytes.data(), appBytes.size(), 2, true));
  ASSERT_EQ(2u, table.getBasePackageCount());
  // The library was built with id 0 and received 0x02 when it was added.
  EXPECT_EQ(0x02u, table.getBasePackageId(0));
  EXPECT_TRUE(table.isPackageDynamic(0x02));
  EXPECT_FALSE(table.isPackageDynamic(0x7f));
  EXPECT_TRUE(table.isResourceDynamic(0x02010000));

  Res_value v;
  ASSERT_EQ(1, table.getResource(0x7f010000, &v));
  // Stored as a dynamic reference, but returned as a plain one with the package byte translated
  // from 0x03 to 0x02, so callers see an id they can use directly.
  EXPECT_EQ(Res_value::TYPE_REFERENCE, v.dataType);
  EXPECT_EQ(0x02010000u, v.data);
  ASSERT_EQ(0, table.getResource(0x02010001, &v));
  EXPECT_EQ(Res_value::TYPE_REFERENCE, v.dataType);
  // The library's package byte 0 is translated to the same assigned id, 0x02.
  EXPECT_EQ(0x02010000u, v.data);

  const DynamicRefTable* appRefs = table.getDynamicRefTableForCookie(2);
  ASSERT_NE(nullptr, appRefs);
  // Translation changes the package byte and leaves type and entry alone, so 0x03010005 becomes
  // 0x02010005.
  uint32_t id = 0x03010005;
  EXPECT_EQ(NO_ERROR, appRefs->lookupResourceId(&id));
  EXPECT_EQ(0x02010005u, id);
  // The app never declared a library with id 0x05, so there is no mapping and the lookup fails
  // instead of passing the id through.
  id = 0x05010000;
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, appRefs->lookupResourceId(&id));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(
                                   "No mapping for build-time package ID 0x05."));
  // The library's own table knows its name.
  const DynamicRefTable* libRefs = table.getDynamicRefTableForCookie(1);
  ASSERT_NE(nullptr, libRefs);
  EXPECT_EQ(0x02, libRefs->getAssignedPackageId());
}

TEST(ResTableTest, MergesAnotherTable) {
  std::string bytes = makeTable(sampleTableSpec());
  // Declared before the table that takes over its contents, and so destroyed after it.
  ResTable shared;
  ASSERT_EQ(NO_ERROR, shared.add(bytes.data(), bytes.size(), 1, false));
  ResTable table;
  ResTable_config params = makeParams("fr", "CA");
  // Set before the merge, to show that parameters also apply to tables added later: the lookup
  // below finds the French text.
  table.setParameters(&params);
  ASSERT_EQ(NO_ERROR, table.add(&shared));
  EXPECT_EQ(1u, table.getTableCount());
  Res_value v;
  ssize_t block = table.getResource(0x7f010000, &v);
  ASSERT_EQ(0, block);
  EXPECT_EQ("Exemple", stringOf(table, v, block));
  // An empty table adds no resources but takes a place in the list and keeps its cookie, so the
  // table at index 1 answers with cookie 2.
  EXPECT_EQ(NO_ERROR, table.addEmpty(2));
  EXPECT_EQ(2u, table.getTableCount());
  EXPECT_EQ(2, table.getTableCookie(1));
}

// Corrupted tables: every load either fails with the expected status or
// succeeds, and in both cases nothing reads outside the data (the sanitizer
// run checks that) and queries and printing stay safe.
TEST(ResTableTest, CorruptedTables) {
  // makeTable() records here where the chunks and entries start, so the rows can patch a field by
  // its offset.
  TableLayout layout;
  const std::string good = makeTable(sampleTableSpec(), &layout);
  const TableLayout::Package& pkg = layout.packages[0];
  const size_t type0 = pkg.types[0].offset;  // string, default
  const size_t entry0 = pkg.types[0].entries[0];
  // The list has one item for each type chunk, not for each type, so the sixth type's chunk is not
  // at index 5.
  const size_t bagType = pkg.types[6].offset;  // style
  const size_t bagEntry = pkg.types[6].entries[0];
  const size_t spec0 = pkg.typeSpecs[0];

  // In a package, the type strings offset is at 8 + 4 + 256 = 268, after the chunk header, id and
  // name, and the key strings offset is at 276. A type chunk's header is 84 bytes long here, so
  // its first entry offset is at 84 and the second at 88. Damage to headers, pools and counts
  // mostly makes loading fail, while damage inside an entry is accepted at load time and has to be
  // caught by the queries.
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    status_t expected;
    const char* message;
  } cases[] = {
      {"shorter than a header", [](std::string& b) { b.resize(11); }, UNKNOWN_ERROR,
       "is smaller than a ResTable_header"},
      {"truncated in the value pool", [&](std::string& b) { b.resize(layout.valuePool + 20); },
       BAD_TYPE, "is larger than data size"},
      {"truncated in the package header", [&](std::string& b) { b.resize(pkg.offset + 100); },
       BAD_TYPE, ""},
      {"truncated in a type chunk", [&](std::string& b) { b.resize(type0 + 40); }, BAD_TYPE, ""},
      {"truncated in an entry", [&](std::string& b) { b.resize(entry0 + 4); }, BAD_TYPE, ""},
      {"table size not aligned", [](std::string& b) { put32(b, 4, get32(b, 4) - 2); }, BAD_TYPE,
       "not on an integer boundary"},
      {"header size past total", [](std::string& b) { put16(b, 2, 0xfff0); }, BAD_TYPE,
       "is larger than data size"},
      {"fewer packages than declared", [](std::string& b) { put32(b, 8, 2); }, BAD_TYPE,
       "Fewer package chunks (1) were found than the 2 declared in the header."},
      {"more packages than declared", [](std::string& b) { put32(b, 8, 0); }, BAD_TYPE,
       "More package chunks were found than the 0 declared in the header."},
      {"package size past table", [&](std::string& b) { put32(b, pkg.offset + 4, 0x7ffffff0); },
       BAD_TYPE, "Fewer package chunks (0) were found"},
      {"package id too large", [&](std::string& b) { put32(b, pkg.offset + 8, 0x100); }, BAD_TYPE,
       "is not a valid package id"},
      {"type strings past chunk", [&](std::string& b) { put32(b, pkg.offset + 268, 0x100000); },
       BAD_TYPE, "type strings at 0x100000 are past chunk size"},
      {"type strings unaligned", [&](std::string& b) { put32(b, pkg.offset + 268, 290); }, BAD_TYPE,
       "is not on an integer boundary"},
      {"key strings past chunk", [&](std::string& b) { put32(b, pkg.offset + 276, 0x100000); },
       BAD_TYPE, "key strings at 0x100000 are past chunk size"},
      {"key pool corrupt", [&](std::string& b) { put32(b, pkg.keyStrings + 4, 0x100000); },
       BAD_TYPE, ""},
      {"spec count lying", [&](std::string& b) { put32(b, spec0 + 12, 0x1000000); }, BAD_TYPE,
       "ResTable_typeSpec entry index to"},
      {"spec id 0", [&](std::string& b) { b[spec0 + 8] = 0; }, BAD_TYPE,
       "ResTable_type has an id of 0."},
      {"type count lying", [&](std::string& b) { put32(b, type0 + 12, 0x40000000); }, BAD_TYPE,
       "ResTable_type entry index to"},
      {"type entriesStart past end", [&](std::string& b) { put32(b, type0 + 16, 0x100000); },
       BAD_TYPE, "entriesStart at 0x100000 extends beyond chunk end"},
      {"type header too small", [&](std::string& b) { put16(b, type0 + 2, 20); }, BAD_TYPE,
       "header size 0x0014 is too small"},
      {"config size beyond header", [&](std::string& b) { put32(b, type0 + 20, 200); }, BAD_TYPE,
       "config size 0xc8 extends beyond header size"},
      {"short config is fine", [&](std::string& b) { put32(b, type0 + 20, 28); }, NO_ERROR, ""},
      {"type chunk size past package", [&](std::string& b) { put32(b, type0 + 4, 0x100000); },
       NO_ERROR, ""},
      {"unknown chunk in package", [&](std::string& b) { put16(b, type0, 0x0299); }, NO_ERROR, ""},
      {"entry offset unaligned",
       [&](std::string& b) { put32(b, type0 + 84 + 4, get32(b, type0 + 84 + 4) + 2); }, NO_ERROR,
       ""},
      {"entry offset past chunk", [&](std::string& b) { put32(b, type0 + 84, 0x10000); }, NO_ERROR,
       ""},
      {"entry size huge", [&](std::string& b) { put16(b, entry0, 0xfff0); }, NO_ERROR, ""},
      {"entry size too small", [&](std::string& b) { put16(b, entry0, 4); }, NO_ERROR, ""},
      {"bag count lying", [&](std::string& b) { put32(b, bagEntry + 12, 0xffffffff); }, NO_ERROR,
       ""},
      {"bag item size 0", [&](std::string& b) { put16(b, bagEntry + 16 + 4, 0); }, NO_ERROR, ""},
      {"bag entry size lying", [&](std::string& b) { put16(b, bagEntry, 0x7ff0); }, NO_ERROR, ""},
      {"bag parent self", [&](std::string& b) { put32(b, bagEntry + 8, 0x7f050000); }, NO_ERROR,
       ""},
      {"string index past pool", [&](std::string& b) { put32(b, entry0 + 12, 0x1000); }, NO_ERROR,
       ""},
      {"sparse flag on dense index", [&](std::string& b) { b[type0 + 9] = 1; }, NO_ERROR, ""},
      {"style type chunk truncated", [&](std::string& b) { put32(b, bagType + 4, 84 + 8); },
       BAD_TYPE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row damages its own copy, so the changes of one row do not add to those of another.
    std::string bytes = good;
    c.mutate(bytes);
    ResTable table;
    testing::internal::CaptureStderr();
    // The status is kept and compared after the queries, so the queries also run on a table that
    // failed to load.
    status_t err = table.add(bytes.data(), bytes.size(), 1, true);
    // Whatever loaded must be safe to query and to print.
    Res_value v;
    const ResTable::bag_entry* items = nullptr;
    ResTable::resource_name rn;
    // Goes one type past the last id, 6, and to entry index 3, so that identifiers outside the
    // table are tried along with good ones.
    for (uint32_t t = 1; t <= 7; ++t) {
      for (uint32_t e = 0; e < 4; ++e) {
        uint32_t id = 0x7f000000 | (t << 16) | e;
        ssize_t block = table.getResource(id, &v, true);
        if (block >= 0) table.resolveReference(&v, block);
        if (table.lockBag(id, &items) >= 0) table.unlockBag(items);
        table.getResourceName(id, true, &rn);
      }
    }
    Vector<ResTable_config> configs;
    table.getConfigurations(&configs);
    testing::internal::CaptureStdout();
    table.print(true);
    testing::internal::GetCapturedStdout();
    // The capture covers loading, queries and printing, so a row's message may come from any of
    // these.
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.expected, err);
    // The table remembers the status of its load, so a caller that ignored the result of add() can
    // still ask for it.
    EXPECT_EQ(err, table.getError());
    if (*c.message) {
      EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    }
  }
}

// Looks closer at damage that loading accepts: getResource() must refuse the entry with BAD_TYPE
// and name the reason. The first two rows change the entry's offset, the others its stated size.
TEST(ResTableTest, CorruptEntriesFailLookupsWithoutReadingOutside) {
  TableLayout layout;
  const std::string good = makeTable(sampleTableSpec(), &layout);
  const size_t type0 = layout.packages[0].types[0].offset;
  const size_t entry0 = layout.packages[0].types[0].entries[0];
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    const char* message;
  } cases[] = {
      {"entry beyond chunk", [&](std::string& b) { put32(b, type0 + 84, 0x10000); },
       "is beyond type chunk data"},
      {"entry not aligned", [&](std::string& b) { put32(b, type0 + 84, 2); },
       "is not on an integer boundary"},
      {"entry too small", [&](std::string& b) { put16(b, entry0, 4); }, "size 0x4 is too small"},
      {"entry value past chunk", [&](std::string& b) { put16(b, entry0, 0x7ff0); },
       "extends beyond type chunk data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.mutate(bytes);
    ResTable table;
    ASSERT_EQ(NO_ERROR, table.add(bytes.data(), bytes.size(), 1, true));
    Res_value v;
    testing::internal::CaptureStderr();
    // Entry 0 of type 1 is the damaged one. Without parameters the default chunk is read, which is
    // the one type0 points to.
    EXPECT_EQ(BAD_TYPE, table.getResource(0x7f010000, &v));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find(c.message)) << log;
  }
}

// Walks one type chunk without a ResTable around it. A dense chunk has an offset for each index,
// holes included, while a sparse one lists just the indexes that exist, yet both must report the
// original entry index.
TEST(TypeVariantTest, VisitsDenseAndSparseEntries) {
  struct Case {
    const char* name;
    bool sparse;
    std::vector<std::optional<TableEntry>> entries;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"dense with a hole",
       false,
       {simple("a", intValue(kTypeIntDec, 0)), std::nullopt, simple("c", intValue(kTypeIntDec, 2))},
       {0, 2}},
      {"sparse",
       true,
       {std::nullopt, std::nullopt, simple("c", intValue(kTypeIntDec, 2)), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, simple("h", intValue(kTypeIntDec, 7))},
       {2, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeChunkSpec chunk;
    chunk.sparse = c.sparse;
    chunk.entries = c.entries;
    TableSpec spec;
    spec.packages.push_back(PackageSpec{0x7f, "p", {TypeSpec{"t", {}, {chunk}}}, {}});
    TableLayout layout;
    std::string bytes = makeTable(spec, &layout);
    // The chunk is read through a struct pointer, so the bytes are copied into 32-bit words for
    // alignment. Adding 3 rounds up: 5 bytes need (5 + 3) / 4 = 2 words.
    alignas(4) std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    memcpy(aligned.data(), bytes.data(), bytes.size());
    const uint8_t* base = reinterpret_cast<const uint8_t*>(aligned.data());
    const ResTable_type* type =
        reinterpret_cast<const ResTable_type*>(base + layout.packages[0].types[0].offset);
    TypeVariant tv(type);
    std::vector<uint32_t> seen;
    for (auto it = tv.beginEntries(); it != tv.endEntries(); ++it) {
      // A hole in a dense chunk may come up as a null entry and is passed over, so that seen lists
      // the existing indexes alone.
      if (const ResTable_entry* e = *it) {
        seen.push_back(it.index());
        // The layout lists offsets for existing entries and has no place for holes, so the
        // position is counted by seen and not taken from index(): in the dense case, index 2 is
        // matched with entries[1].
        EXPECT_EQ(layout.packages[0].types[0].entries[seen.size() - 1],
                  static_cast<size_t>(reinterpret_cast<const uint8_t*>(e) - base));
      }
    }
    EXPECT_EQ(c.expected, seen);
  }
}

}  // namespace
