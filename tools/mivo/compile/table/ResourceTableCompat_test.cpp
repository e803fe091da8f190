/*
 * Checks how resources that use platform attributes newer than the minimum SDK are split into
 * versioned variants. Two groups probe the shared rules directly: reading the minimum SDK, and
 * mapping attribute identifiers to levels together with the look-ahead for later variants. The
 * others fill a table with bags or XML files, run a compatibility pass, then compare the table's
 * configurations, the edited XML tree and the queue of work items with literal text. The case
 * tables build a new environment for each row, so entries, options and queued items of one row
 * cannot reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/Bundle.h"
#include "compile/table/CompatTestSupport.h"
#include "compile/table/CompatVersioning.h"
#include "compile/table/ResourceTable.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Also spelled out inside the expected messages and printed tables below, as in
// "com.example.app:style/S", so a change here has to be repeated there.
const String16 kPkg("com.example.app");
// Needed for the expected removal messages, which name an attribute by its full namespace. The XML
// texts below repeat the same URI literally, and the two must stay equal.
const char kPlatformNs[] = "http://schemas.quorvex.com/vix/res/quorvex";

// Fixture around one replaceable build environment. A test calls make() first and then uses
// describe() or registerFile(), which both work on the table of the current environment. After
// reset() the table has to be fetched again through make(), since the reference from before
// belonged to the replaced environment.
class CompatTest : public testing::Test {
 protected:
  // Sets the minimum SDK as the command line option, not as the manifest value; with no manifest
  // value set, compatMinSdk falls back to it. Null leaves the option unset, for tests that call
  // the rules directly. The platform is included before the table is made, because
  // getPublicAttributeSdkLevel answers -1 for any identifier when package 0x01 is not included.
  ResourceTable& make(const char* minSdk) {
    if (minSdk != nullptr) env().bundle.setMinSdkVersion(minSdk);
    env().include(leveledPlatformSpec());
    return env().make();
  }

  // A fresh build, for the next case of a table.
  void reset() { mEnv = std::make_unique<TableEnv>(); }

  // One line per configuration of the resource: the configuration ("default"
  // for none), then the bag keys or the item value.
  std::string describe(const char* type, const char* name) {
    sp<ResourceTable::ConfigList> c = env().table->getConfigList(kPkg, u(type), u(name));
    if (c == nullptr) return "(none)";
    std::string out;
    // Entries and bag keys come out in the order of their containers, not of insertion. A v17 copy
    // added after an existing v21 variant still prints before it, and quorvex:elevation prints
    // before quorvex:textColor although it was added last.
    for (size_t i = 0; i < c->getEntries().size(); ++i) {
      const String8 config = c->getEntries().keyAt(i).toString();
      // The default configuration turns into an empty string, which would leave a line without a
      // label.
      out += config.isEmpty() ? "default:" : std::string(config.c_str()) + ":";
      const sp<ResourceTable::Entry>& e = c->getEntries().valueAt(i);
      // A bag entry has no item, so its line holds just the keys. For a registered file the item
      // value is its path, giving for example "default: res/layout/main.xml".
      if (e->getItem() != nullptr) out += std::string(" ") + String8(e->getItem()->value).c_str();
      for (size_t k = 0; k < e->getBag().size(); ++k) {
        out += std::string(" ") + String8(e->getBag().keyAt(k)).c_str();
      }
      out += "\n";
    }
    return out;
  }

  // Registers the XML file as its resource, as the pipeline does before
  // compiling it.
  void registerFile(const sp<MivoFile>& file, const char* name) {
    // The path is built from the parsed configuration and not from the directory name, so a
    // version implied by a qualifier shows up in it: mipmap-hdpi registers as
    // res/mipmap-hdpi-v4/ic.xml.
    const ConfigDescription& config = file->getGroupEntry().toParams();
    const String8 path = generatedXmlResPath(config, file->getResourceType(), u(name));
    // The function must return void, as ASSERT_EQ leaves it with a plain return when it fails.
    ASSERT_EQ(NO_ERROR,
              env().table->addEntry(SourcePos(path, 0), kPkg, String16(file->getResourceType()),
                                    u(name), String16(path), nullptr, &config));
  }

  // Holds the bundle and the table together, so replacing this one pointer clears options and
  // entries at once. The temporary directory below is not part of it and lives for the whole test.
  std::unique_ptr<TableEnv> mEnv = std::make_unique<TableEnv>();
  TableEnv& env() { return *mEnv; }
  TempDir dir;
};

// ---- Minimum SDK and the look-ahead rule -------------------------------------

TEST(CompatMinSdkTest, ManifestValueWinsAndCodeNamesCountAsZero) {
  // A null manifest or option means that the setter is not called. An empty manifest value falls
  // through to the option, while "O" does not: it is non-empty text without leading digits, so
  // strtol yields 0. The eleven-digit number gives INT32_MAX whether long has 32 bits (ERANGE) or
  // 64 bits (above INT32_MAX).
  struct Case {
    const char* manifest;
    const char* option;
    int expected;
  } const cases[] = {
      {nullptr, nullptr, 0}, {nullptr, "15", 15}, {"21", "15", 21},
      {"", "17", 17},        {"O", nullptr, 0},   {"99999999999", nullptr, INT32_MAX},
  };
  for (const Case& c : cases) {
    Bundle bundle;
    if (c.manifest != nullptr) bundle.setManifestMinSdkVersion(c.manifest);
    if (c.option != nullptr) bundle.setMinSdkVersion(c.option);
    EXPECT_EQ(c.expected, compatMinSdk(&bundle))
        << (c.manifest ? c.manifest : "-") << " " << (c.option ? c.option : "-");
  }
}

// Traces the range table through real lookups. Entry 0x03b1 lies above 0x03AE (level 16) and
// within 0x03CC, so it is level 17; 0x0557 is past the last range end, 0x04CE, and gets 22. The
// neighbour 0x03b2 falls in the same range as 0x03b1 but is not public, and 0x0500 has no flags to
// look up. Both give -1 because those checks come before the range lookup.
TEST_F(CompatTest, PublicAttributeLevelsFollowTheIdentifierRanges) {
  ResourceTable& t = make(nullptr);
  struct Case {
    uint32_t id;
    int level;
  } const cases[] = {
      {0x01010028, 1},   // textColor
      {0x010103b1, 17},  // paddingStart
      {0x010103b2, -1},  // private
      {0x01010400, 21},  // elevation
      {0x01010557, 22},  // requiredFeature
      {0x01010500, -1},  // not defined by the platform
      {0x01020000, -1},  // not an attribute
      {0x7f010000, -1},  // the app's own
      {0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.level, t.getPublicAttributeSdkLevel(c.id)) << std::hex << c.id;
  }
}

// The first configuration that sorts after the source and differs from it just in version settles
// the answer: a copy is wanted if that version is above the requested level. From "values" it is
// v19, so level 17 gives 19 > 17, true, and level 21 gives 19 > 21, false. For "values-v19" the
// land-v21 entry does not count, since its qualifiers differ.
TEST_F(CompatTest, ALaterVariantOfTheSameQualifiersDecidesWhetherToVersion) {
  ResourceTable& t = make(nullptr);
  for (const char* dir : {"values", "values-v19", "values-land-v21", "values-fr-v17"}) {
    const ConfigDescription config = groupEntryOf(dir).toParams();
    ASSERT_EQ(NO_ERROR, t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"), nullptr, &config));
  }
  // A source need not be an entry itself: land, fr and de without a version were never added. The
  // rule compares configurations and does not look the source up.
  sp<ResourceTable::ConfigList> s = t.getConfigList(kPkg, u("string"), u("s"));
  struct Case {
    const char* source;
    int level;
    bool expected;
  } const cases[] = {
      {"values", 17, true},        // v19 is above 17
      {"values", 19, false},       // v19 exists
      {"values", 21, false},       // devices at 21 already load v19
      {"values-v19", 21, true},    // nothing after v19 without qualifiers
      {"values-land", 21, false},  // land-v21 exists
      {"values-land", 17, true},   // land-v21 is above 17
      {"values-fr", 17, false},    // fr-v17 exists
      {"values-de", 17, true},     // no de variant at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              shouldGenerateVersionedResource(s, groupEntryOf(c.source).toParams(), c.level))
        << c.source << " " << c.level;
  }
  // With no configurations at all, nothing can stand in for the copy.
  EXPECT_TRUE(shouldGenerateVersionedResource(nullptr, ConfigDescription(), 21));
}

// ---- Bags --------------------------------------------------------------------

struct BagSpec {
  // The qualifiers in the directory name become the bag's configuration, so "values-land-v17"
  // fills the bag for land-v17.
  const char* dir;
  std::vector<const char*> keys;
};

// One build: the bags that go in, and the text describe() must give after the pass. Since that
// text lists every configuration of the style, an unwanted extra copy fails the comparison too.
struct ValuesCase {
  const char* what;
  const char* minSdk;
  std::vector<BagSpec> bags;
  const char* expected;
};

// With minimum SDK 15, textColor (level 1) stays, while paddingStart (17) and elevation (21) are
// too new for the default bag. The v17 copy is the full bag without elevation, and the v21 copy is
// the full bag. Newer keys leave the original even where a later variant suppresses the copy: with
// an existing v21 bag, level 21 adds nothing, yet elevation is gone from the default.
TEST_F(CompatTest, NewerBagKeysMoveToVersionedCopies) {
  const std::vector<const char*> all = {"quorvex:textColor", "quorvex:paddingStart",
                                        "quorvex:elevation"};
  const ValuesCase cases[] = {
      {"each level gets a copy with the keys up to it",
       "15",
       {{"values", all}},
       "default: quorvex:textColor\n"
       "v17: quorvex:paddingStart quorvex:textColor\n"
       "v21: quorvex:elevation quorvex:paddingStart quorvex:textColor\n"},
      {"an existing v21 variant is kept as it is",
       "15",
       {{"values", all}, {"values-v21", {"quorvex:textColor"}}},
       "default: quorvex:textColor\n"
       "v17: quorvex:paddingStart quorvex:textColor\n"
       "v21: quorvex:textColor\n"},
      {"an existing v19 variant serves level 21 too",
       "15",
       {{"values", all}, {"values-v19", {"quorvex:textColor"}}},
       "default: quorvex:textColor\n"
       "v17: quorvex:paddingStart quorvex:textColor\n"
       "v19: quorvex:textColor\n"},
      {"keys the minimum SDK knows stay",
       "17",
       {{"values", all}},
       "default: quorvex:paddingStart quorvex:textColor\n"
       "v21: quorvex:elevation quorvex:paddingStart quorvex:textColor\n"},
      {"qualifiers are kept and keys of the bag's own level stay",
       "15",
       {{"values-land-v17", all}},
       "land-v17: quorvex:paddingStart quorvex:textColor\n"
       "land-v21: quorvex:elevation quorvex:paddingStart quorvex:textColor\n"},
      {"an attribute beyond the table's last range needs level 22",
       "15",
       {{"values", {"quorvex:textColor", "quorvex:requiredFeature"}}},
       "default: quorvex:textColor\n"
       "v22: quorvex:requiredFeature quorvex:textColor\n"},
      {"minimum SDK 22 changes nothing",
       "22",
       {{"values", all}},
       "default: quorvex:elevation quorvex:paddingStart quorvex:textColor\n"},
      {"a bag in v22 changes nothing",
       "15",
       {{"values-v22", all}},
       "v22: quorvex:elevation quorvex:paddingStart quorvex:textColor\n"},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before make(), which puts this row's minimum SDK and bags into the new
    // environment.
    reset();
    ResourceTable& t = make(c.minSdk);
    for (const BagSpec& b : c.bags) {
      const ConfigDescription config = groupEntryOf(b.dir).toParams();
      for (const char* key : b.keys) {
        // Repeated calls with the same type, name and configuration collect their keys in one bag.
        ASSERT_EQ(NO_ERROR, t.addBag(at(3), kPkg, u("style"), u("S"), u(""), u(key), u("1"),
                                     nullptr, &config));
      }
    }
    ASSERT_EQ(NO_ERROR, t.assignResourceIds()) << newCollectedErrors();
    // Success is also expected where nothing changes. Minimum SDK 22 ends the pass before it looks
    // at any bag, whereas a v22 bag is skipped one by one inside the loop.
    EXPECT_EQ(NO_ERROR, t.modifyForCompat(&env().bundle));
    EXPECT_EQ(c.expected, describe("style", "S"));
  }
}

TEST_F(CompatTest, VersionedBagsAreFlattenedAndReportedWithVerbose) {
  ResourceTable& t = make("15");
  env().bundle.setVerbose(true);
  for (const char* key : {"quorvex:textColor", "quorvex:paddingStart", "quorvex:elevation"}) {
    ASSERT_EQ(NO_ERROR, t.addBag(at(3), kPkg, u("style"), u("S"), u(""), u(key), u("1")));
  }
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  // Capturing starts after the table is filled, so the comparison covers the output of the pass
  // alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(NO_ERROR, t.modifyForCompat(&env().bundle));
  EXPECT_EQ(
      "res/values/v.xml:3: note: using v17 attributes; synthesizing resource "
      "com.example.app:style/S for configuration v17.\n"
      "res/values/v.xml:3: note: using v21 attributes; synthesizing resource "
      "com.example.app:style/S for configuration v21.\n",
      testing::internal::GetCapturedStderr());

  const std::string printed = env().flattenAndPrint();
  const size_t configs = printed.find("      config (default):");
  ASSERT_NE(std::string::npos, configs) << printed;
  // The three configurations share one resource identifier, as they are variants of the same
  // style. Here the keys are listed by ascending attribute identifier, unlike in describe(), where
  // elevation comes first.
  EXPECT_EQ(
      "      config (default):\n"
      "        resource 0x7f020000 com.example.app:style/S: <bag>\n"
      "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
      "          #0 (Key=0x01010028): (int) 1\n"
      "      config v17:\n"
      "        resource 0x7f020000 com.example.app:style/S: <bag>\n"
      "          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
      "          #0 (Key=0x01010028): (int) 1\n"
      "          #1 (Key=0x010103b1): (int) 1\n"
      "      config v21:\n"
      "        resource 0x7f020000 com.example.app:style/S: <bag>\n"
      "          Parent=0x00000000(Resolved=0x7f000000), Count=3\n"
      "          #0 (Key=0x01010028): (int) 1\n"
      "          #1 (Key=0x010103b1): (int) 1\n"
      "          #2 (Key=0x01010400): (int) 1\n",
      printed.substr(configs));
  EXPECT_NE(std::string::npos, printed.find("config v21")) << printed;
}

// ---- XML files -----------------------------------------------------------------

const char kLayout[] =
    "<LinearLayout xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    xmlns:prv=\"http://schemas.quorvex.com/vix/prv/res/quorvex\"\n"
    "    quorvex:textColor=\"#f00\" quorvex:paddingStart=\"4\" quorvex:elevation=\"2\">\n"
    "  <TextView quorvex:elevation=\"1\" prv:secretStart=\"1\" />\n"
    "</LinearLayout>\n";

// An XML file is versioned one level at a time, unlike a bag. The original loses its level 17 and
// 21 attributes, and one copy with the full tree is queued for the lowest of them, 17. Running the
// pass on that copy strips elevation and queues v21; running it on the v21 copy finds nothing
// newer and ends the chain.
TEST_F(CompatTest, NewerAttributesMoveToACopyAtTheLowestLevelAndTheCopyRepeatsThePass) {
  make("15");
  sp<MivoFile> file = xmlResource(dir, "layout", "main.xml", kLayout);
  registerFile(file, "main");
  sp<XMLNode> root = parseWithIds(file, env());
  // Taken as text beforehand because the pass edits the tree in place; it later shows that the
  // copies still carry every attribute.
  const std::string before = xmlTreeOf(root);

  EXPECT_EQ(NO_ERROR, env().table->modifyForCompat(&env().bundle, u("main"), file, root));
  // Private attributes are the app's own business.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: prv=http://schemas.quorvex.com/vix/prv/res/quorvex\n"
      "    E: LinearLayout (line=1)\n"
      "      A: quorvex:textColor(0x01010028)=\"#f00\" (Raw: \"#f00\")\n"
      "      E: TextView (line=4)\n"
      "        A: prv:secretStart(0x010103b2)=\"1\" (Raw: \"1\")\n",
      xmlTreeOf(root));

  // Taking the items also empties the queue, so the single item found after the second pass is the
  // new v21 copy and not v17 again.
  std::vector<CompileResourceWorkItem> items = takeWorkItems(*env().table);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(u("main"), items[0].resourceName);
  EXPECT_STREQ("res/layout-v17/main.xml", items[0].resPath.c_str());
  EXPECT_FALSE(items[0].needsCompiling);
  // The copy still refers to the original's source file, although its resource path is a new one.
  EXPECT_EQ(file->getSourceFile(), items[0].file->getSourceFile());
  EXPECT_STREQ("layout", items[0].file->getResourceType().c_str());
  EXPECT_EQ(before, xmlTreeOf(items[0].xmlRoot));
  EXPECT_EQ("default: res/layout/main.xml\nv17: res/layout-v17/main.xml\n",
            describe("layout", "main"));

  // Compiling the v17 copy strips what level 17 does not know.
  EXPECT_EQ(NO_ERROR, env().table->modifyForCompat(&env().bundle, u("main"), items[0].file,
                                                   items[0].xmlRoot));
  const std::string v17 = xmlTreeOf(items[0].xmlRoot);
  EXPECT_EQ(std::string::npos, v17.find("elevation")) << v17;
  EXPECT_NE(std::string::npos, v17.find("paddingStart")) << v17;
  items = takeWorkItems(*env().table);
  ASSERT_EQ(1u, items.size());
  EXPECT_STREQ("res/layout-v21/main.xml", items[0].resPath.c_str());
  EXPECT_EQ(before, xmlTreeOf(items[0].xmlRoot));
  // The vector was refilled above, so this item is the v21 copy, not the v17 one.
  EXPECT_EQ(NO_ERROR, env().table->modifyForCompat(&env().bundle, u("main"), items[0].file,
                                                   items[0].xmlRoot));
  EXPECT_TRUE(takeWorkItems(*env().table).empty());
  EXPECT_EQ(before, xmlTreeOf(items[0].xmlRoot));
}

TEST_F(CompatTest, RemovedAttributesAndCopiesAreReportedWithVerbose) {
  make("15");
  env().bundle.setVerbose(true);
  sp<MivoFile> file = xmlResource(dir, "layout", "main.xml", kLayout);
  registerFile(file, "main");
  sp<XMLNode> root = parseWithIds(file, env());
  testing::internal::CaptureStderr();
  env().table->modifyForCompat(&env().bundle, u("main"), file, root);
  const std::string source = file->getPrintableSource().c_str();
  EXPECT_EQ(source + ":1: note: removing attribute " + kPlatformNs +
                ":paddingStart from <LinearLayout>\n" + source + ":1: note: removing attribute " +
                kPlatformNs + ":elevation from <LinearLayout>\n" + source +
                ":4: note: removing attribute " + kPlatformNs + ":elevation from <TextView>\n" +
                source +
                ": note: using v17 attributes; synthesizing resource com.example.app:layout/main "
                "for configuration v17.\n",
            testing::internal::GetCapturedStderr());
}

// Stripping and copying are separate outcomes. With an existing v21 variant the original is
// stripped but nothing is queued, while an exempted vector or transition is neither stripped nor
// copied.
struct FileCase {
  const char* what;
  const char* minSdk;
  const char* dir;  // "" for the manifest
  const char* text;
  const char* existingVariant;  // another directory of the resource, or null
  bool noVersionVectors;
  bool noVersionTransitions;
  bool stripped;     // the original loses its newer attributes
  const char* copy;  // the queued copy's path, or null
};

TEST_F(CompatTest, WhenXmlFilesAreVersioned) {
  // The newer level sits on the root and the older one on the child, so the expected v17 copy
  // shows that the lowest level is searched for in the whole tree.
  const char kVector[] =
      "<vector xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\" "
      "quorvex:elevation=\"1\"><path quorvex:paddingStart=\"1\"/></vector>";
  // The root is not a vector here, so --no-version-vectors does not exempt the file: the option
  // goes by the root element, not by a vector nested in it.
  const char kVectorInside[] =
      "<layer-list xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\" "
      "quorvex:paddingStart=\"1\"><vector quorvex:elevation=\"1\"/></layer-list>";
  const char kTransition[] =
      "<transitionSet xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\">"
      "<fade quorvex:elevation=\"1\"/></transitionSet>";
  // Uses level 21 alone, so the existing variant decides by itself: v21 already serves that level
  // and no copy is made, while v22 is above it and a v21 copy is still needed.
  const char kElevation[] =
      "<View xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\" "
      "quorvex:elevation=\"1\"/>";
  const FileCase cases[] = {
      {"minimum SDK knows every attribute", "21", "layout", kLayout, nullptr, false, false, false,
       nullptr},
      {"file already at v21", "15", "layout-v21", kLayout, nullptr, false, false, false, nullptr},
      {"file beyond v21", "15", "layout-v22", kLayout, nullptr, false, false, false, nullptr},
      {"the manifest", "15", "", kLayout, nullptr, false, false, false, nullptr},
      {"an existing v21 variant", "15", "layout", kElevation, "layout-v21", false, false, true,
       nullptr},
      {"an existing v22 variant", "15", "layout", kElevation, "layout-v22", false, false, true,
       "res/layout-v21/main.xml"},
      {"a vector", "15", "drawable", kVector, nullptr, false, false, true,
       "res/drawable-v17/main.xml"},
      {"a vector with --no-version-vectors", "15", "drawable", kVector, nullptr, true, false, false,
       nullptr},
      {"a vector inside another drawable with --no-version-vectors", "15", "drawable",
       kVectorInside, nullptr, true, false, true, "res/drawable-v17/main.xml"},
      {"a transition", "15", "transition", kTransition, nullptr, false, false, true,
       "res/transition-v21/main.xml"},
      {"a transition with --no-version-transitions", "15", "transition", kTransition, nullptr,
       false, true, false, nullptr},
      {"--no-version-transitions leaves vectors alone", "15", "drawable", kVector, nullptr, false,
       true, true, "res/drawable-v17/main.xml"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    make(c.minSdk);
    env().bundle.setNoVersionVectors(c.noVersionVectors);
    env().bundle.setNoVersionTransitions(c.noVersionTransitions);
    sp<MivoFile> file;
    // The manifest has no resource type or configuration and is never registered, so it must come
    // through unchanged even though its text holds newer attributes.
    if (*c.dir == '\0') {
      const std::string path = dir.file("QuorvexManifest.xml");
      writeFile(path, c.text);
      file = new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8());
    } else {
      file = xmlResource(dir, c.dir, "main.xml", c.text);
      registerFile(file, "main");
    }
    if (c.existingVariant != nullptr) {
      // The variant is registered but not passed through the compatibility pass; its configuration
      // in the table is what the look-ahead rule needs.
      registerFile(xmlResource(dir, c.existingVariant, "main.xml", c.text), "main");
    }
    sp<XMLNode> root = parseWithIds(file, env());
    const std::string before = xmlTreeOf(root);

    EXPECT_EQ(NO_ERROR, env().table->modifyForCompat(&env().bundle, u("main"), file, root));
    EXPECT_EQ(c.stripped, before != xmlTreeOf(root));
    std::vector<CompileResourceWorkItem> items = takeWorkItems(*env().table);
    if (c.copy == nullptr) {
      EXPECT_TRUE(items.empty());
    } else {
      ASSERT_EQ(1u, items.size());
      EXPECT_STREQ(c.copy, items[0].resPath.c_str());
      // Holds for stripped originals as well: the copy has the tree from before the removal.
      EXPECT_EQ(before, xmlTreeOf(items[0].xmlRoot));
    }
  }
}

// ---- Adaptive icons --------------------------------------------------------------

struct IconCase {
  const char* what;
  const char* minSdk;
  const char* dir;
  const char* text;
  const char* existingVariant;
  // The expected return value of versionForCompat; when it is false, the table and the queue must
  // be left as they were.
  bool moved;
  const char* entries;  // the resource's configurations afterwards
};

// Here the element itself calls for a newer level, as textColor in the icon is a level 1
// attribute. The file is moved and not copied: its old configuration disappears from the table and
// the v26 one takes its place. An hdpi variant does not prevent the move of the anydpi icon
// because the qualifiers differ, but an existing v26 variant of the same qualifiers does. A
// prefixed adaptive-icon element does not count.
TEST_F(CompatTest, AdaptiveIconsMoveToLevel26) {
  const char kIcon[] =
      "<adaptive-icon xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\">\n"
      "  <background quorvex:textColor=\"#fff\"/>\n"
      "</adaptive-icon>\n";
  const IconCase cases[] = {
      {"default configuration", "21", "mipmap", kIcon, nullptr, true,
       "v26: res/mipmap-v26/ic.xml\n"},
      {"with qualifiers, next to other variants", "15", "mipmap-anydpi", kIcon, "mipmap-hdpi", true,
       "hdpi-v4: res/mipmap-hdpi-v4/ic.xml\nanydpi-v26: res/mipmap-anydpi-v26/ic.xml\n"},
      {"minimum SDK 26", "26", "mipmap", kIcon, nullptr, false, "default: res/mipmap/ic.xml\n"},
      {"already in v26", "15", "mipmap-v26", kIcon, nullptr, false, "v26: res/mipmap-v26/ic.xml\n"},
      {"an existing v26 variant", "15", "mipmap", kIcon, "mipmap-v26", false,
       "default: res/mipmap/ic.xml\nv26: res/mipmap-v26/ic.xml\n"},
      {"another element", "15", "drawable", "<layer-list/>", nullptr, false,
       "default: res/drawable/ic.xml\n"},
      {"an element in a namespace", "15", "mipmap", "<x:adaptive-icon xmlns:x=\"urn:x\"/>", nullptr,
       false, "default: res/mipmap/ic.xml\n"},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    make(c.minSdk);
    sp<MivoFile> file = xmlResource(dir, c.dir, "ic.xml", c.text);
    registerFile(file, "ic");
    if (c.existingVariant != nullptr) {
      registerFile(xmlResource(dir, c.existingVariant, "ic.xml", c.text), "ic");
    }
    sp<XMLNode> root = parseWithIds(file, env());

    EXPECT_EQ(c.moved, env().table->versionForCompat(&env().bundle, u("ic"), file, root));
    // The first letter is enough to recover the type, since the directories in the cases are
    // mipmap or drawable ones. A case with another type needs more than this.
    EXPECT_EQ(c.entries, describe(c.dir[0] == 'm' ? "mipmap" : "drawable", "ic"));
    std::vector<CompileResourceWorkItem> items = takeWorkItems(*env().table);
    ASSERT_EQ(c.moved ? 1u : 0u, items.size());
    if (c.moved) {
      // Compares pointers: the queued item holds the very tree that was parsed, not a clone as for
      // versioned attributes. It still has to be compiled, whereas the attribute copies are queued
      // with needsCompiling false.
      EXPECT_EQ(root, items[0].xmlRoot);
      EXPECT_TRUE(items[0].needsCompiling);
      // The file's group entry must carry the new version too, so that it agrees with the
      // configuration in the table.
      EXPECT_EQ(26, items[0].file->getGroupEntry().toParams().sdkVersion);
    }
  }
}

}  // namespace
