// Compatibility versioning end to end: apps built against the framework with
// a low minimum SDK get versioned copies of the styles and XML files that use
// newer platform attributes, adaptive icons move to v26, and inline
// resources become files of their own; what `dump` and `list` show of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageApp.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;
using mivo_test::zipNames;

// The items of Card step through three levels: quorvex:textColor stays in the default
// configuration, quorvex:paddingStart appears from v17 and quorvex:elevation from v21. Changing an
// item changes the bags and file lists expected below. The color bg is there for XML that refers
// to @color/bg, such as kAdaptiveIcon.
const char kStyles[] =
    "<resources>\n"
    "  <style name=\"Card\">\n"
    "    <item name=\"quorvex:textColor\">#ff0000</item>\n"
    "    <item name=\"quorvex:paddingStart\">4dp</item>\n"
    "    <item name=\"quorvex:elevation\">2dp</item>\n"
    "  </style>\n"
    "  <color name=\"bg\">#ffffff</color>\n"
    "</resources>\n";

const char kLayout[] =
    "<LinearLayout xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    quorvex:layout_width=\"match_parent\" quorvex:elevation=\"2dp\">\n"
    "  <TextView quorvex:paddingStart=\"4dp\" quorvex:text=\"hi\" />\n"
    "</LinearLayout>\n";

// Here quorvex:elevation is the attribute that needs level 21. NoVersionVectorsLeavesVectorsAlone
// searches the compiled tree for the word "elevation", so it must not occur anywhere else in this
// file.
const char kVector[] =
    "<vector xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    quorvex:width=\"24dp\" quorvex:elevation=\"1dp\"/>\n";

const char kAdaptiveIcon[] =
    "<adaptive-icon xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\">\n"
    "  <background quorvex:drawable=\"@color/bg\"/>\n"
    "</adaptive-icon>\n";

// The start of a drawable that declares the tool's namespace for inline
// resources.
const std::string kInlineHead =
    "<animated-vector xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    xmlns:mivo=\"http://schemas.quorvex.com/mivo\">\n";

// Writes an app whose manifest holds `manifestBody`, with the style, the
// layout and `files`.
void writeCompatApp(const PackageApp& app,
                    const std::vector<std::pair<std::string, std::string>>& files = {},
                    const std::string& manifestBody = "") {
  // The style and the layout are part of each app, so they take up resource types and appear in
  // the expected names and identifiers even where a test is about something else.
  app.write({{"QuorvexManifest.xml", manifestXml("com.example.compat", manifestBody)},
             {"res/values/styles.xml", kStyles},
             {"res/layout/main.xml", kLayout}});
  app.write(files);
}

// Takes `extra` by value, so adding to it leaves the caller's options as they were. The status is
// left to the caller, because MalformedInlineResourcesFailTheBuild expects a failure where the
// other tests require success.
RunResult build(const PackageApp& app, std::vector<std::string> extra) {
  // With {"--min-sdk-version", "15"} the options become -I, the framework package,
  // --min-sdk-version, 15. Without the framework the quorvex: attributes would have no identifiers
  // to resolve to.
  extra.insert(extra.begin(), {"-I", mivo_test::frameworkPackage()});
  return app.package(extra);
}

// What `mivo dump <args>` prints; "$A/out.vix" is the package built.
std::string dump(const PackageApp& app, std::vector<std::string> args) {
  // {"xmltree", "$A/out.vix", entry} becomes dump xmltree $A/out.vix entry. Options such as
  // --values therefore go first in `args`, ahead of the kind of dump.
  args.insert(args.begin(), "dump");
  const RunResult r = app.run(args);
  // The ASSERT_ macros work only in functions that return void, so a failed dump is recorded here
  // and the test goes on with whatever was printed.
  EXPECT_EQ(0, r.status) << r.err;
  return r.out;
}

std::string xmlTree(const PackageApp& app, const std::string& entry) {
  return dump(app, {"xmltree", "$A/out.vix", entry});
}

// The minimum of 15 lies below both 17 and 21, so the style and the layout each end up in three
// versions: default, v17 and v21.
TEST(PackageCompatTest, StylesAndLayoutsGetCopiesForTheLevelsTheirAttributesNeed) {
  REQUIRE_FRAMEWORK();
  const PackageApp app;
  writeCompatApp(app);
  RunResult r = build(app, {"--min-sdk-version", "15"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);

  // The style's copies do not show here: styles.xml is compiled into resources.arsc, so its
  // versions can be checked only in the resource dump below. The list is compared whole, so an
  // unexpected extra copy fails the test.
  EXPECT_EQ(
      "QuorvexManifest.xml res/layout-v17/main.xml res/layout-v21/main.xml res/layout/main.xml "
      "resources.arsc\n",
      zipNames(app.path("out.vix")));
  const std::string resources = dump(app, {"--values", "resources", "$A/out.vix"});
  // Each version of the bag is complete, not just the items added at its level: Count goes 1, 2, 3
  // and textColor is repeated in all of them. The search string is one unbroken block, which also
  // shows that no other configuration lies between these three. The color written #ff0000 comes
  // out with full alpha, as #ffff0000.
  EXPECT_NE(std::string::npos,
            resources.find("      config (default):\n"
                           "        resource 0x7f030000 com.example.compat:style/Card: <bag>\n"
                           "          Parent=0x00000000(Resolved=0x7f000000), Count=1\n"
                           "          #0 (Key=0x01010028): (color) #ffff0000\n"
                           "      config v17:\n"
                           "        resource 0x7f030000 com.example.compat:style/Card: <bag>\n"
                           "          Parent=0x00000000(Resolved=0x7f000000), Count=2\n"
                           "          #0 (Key=0x01010028): (color) #ffff0000\n"
                           "          #1 (Key=0x010103b1): (dimension) 4.000000dp\n"
                           "      config v21:\n"
                           "        resource 0x7f030000 com.example.compat:style/Card: <bag>\n"
                           "          Parent=0x00000000(Resolved=0x7f000000), Count=3\n"
                           "          #0 (Key=0x01010028): (color) #ffff0000\n"
                           "          #1 (Key=0x010103b1): (dimension) 4.000000dp\n"
                           "          #2 (Key=0x01010400): (dimension) 2.000000dp\n"))
      << resources;
  // Having the file in the package is not enough: the table must also hold an entry for v21 whose
  // value is the path of the copy.
  EXPECT_NE(std::string::npos,
            resources.find("      config v21:\n"
                           "        resource 0x7f020000 com.example.compat:layout/main: t=0x03 "
                           "d=0x00000002 (s=0x0008 r=0x00)\n"
                           "          (string8) \"res/layout-v21/main.xml\"\n"))
      << resources;

  // Each level's file keeps what that level knows.
  const std::string header =
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  E: LinearLayout (line=1)\n"
      "    A: quorvex:layout_width(0x01010012)=(type 0x10)0xffffffff\n";
  // The default file has lost both newer attributes, the elevation of the root and the
  // paddingStart of the TextView, while the elements themselves remain.
  EXPECT_EQ(header +
                "    E: TextView (line=3)\n"
                "      A: quorvex:text(0x01010026)=\"hi\" (Raw: \"hi\")\n",
            xmlTree(app, "res/layout/main.xml"));
  // Attributes come out in ascending order of identifier, so text (0x01010026) precedes
  // paddingStart (0x010103b1) although the source has them the other way round. A dp value is
  // encoded as the number times 256 plus 1: 4dp gives 4 * 256 + 1 = 0x401.
  EXPECT_EQ(header +
                "    E: TextView (line=3)\n"
                "      A: quorvex:text(0x01010026)=\"hi\" (Raw: \"hi\")\n"
                "      A: quorvex:paddingStart(0x010103b1)=(type 0x5)0x401\n",
            xmlTree(app, "res/layout-v17/main.xml"));
  // The elevation line belongs to the root, so it follows directly on `header` and comes before
  // the TextView. Its 2dp is 2 * 256 + 1 = 0x201.
  EXPECT_EQ(header +
                "    A: quorvex:elevation(0x01010400)=(type 0x5)0x201\n"
                "    E: TextView (line=3)\n"
                "      A: quorvex:text(0x01010026)=\"hi\" (Raw: \"hi\")\n"
                "      A: quorvex:paddingStart(0x010103b1)=(type 0x5)0x401\n",
            xmlTree(app, "res/layout-v21/main.xml"));
  // A copy is compiled like the file it came from.
  for (const char* entry : {"res/layout/main.xml", "res/layout-v21/main.xml"}) {
    EXPECT_NE(std::string::npos,
              dump(app, {"xmlstrings", "$A/out.vix", entry}).find("unique UTF-8 non-sorted"))
        << entry;
  }
}

// A copy is made only for levels above the minimum. At 21 both attributes are known and one layout
// is left; at 17 paddingStart is known but elevation is not, so the v21 copy remains. In the
// second case the option says 15, and a res/layout-v17 file would appear if it overrode the
// manifest.
TEST(PackageCompatTest, AMinimumSdkThatKnowsTheAttributesNeedsNoCopies) {
  REQUIRE_FRAMEWORK();
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string manifestBody;
    const char* names;
  } const cases[] = {
      {"option at 21",
       {"--min-sdk-version", "21"},
       "",
       "QuorvexManifest.xml res/layout/main.xml resources.arsc\n"},
      {"manifest at 17 wins over the option",
       {"--min-sdk-version", "15"},
       "  <uses-sdk quorvex:minSdkVersion=\"17\"/>\n",
       "QuorvexManifest.xml res/layout-v21/main.xml res/layout/main.xml resources.arsc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PackageApp app;
    writeCompatApp(app, {}, c.manifestBody);
    RunResult r = build(app, c.options);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.names, zipNames(app.path("out.vix")));
    const std::string resources = dump(app, {"resources", "$A/out.vix"});
    // The file names say nothing about the style, so this search covers Card as well as the
    // layout: neither may have a v17 version in either case.
    EXPECT_EQ(std::string::npos, resources.find("config v17")) << resources;
  }
}

// The same vector is built with and without the option at a minimum of 15, so the run without it
// proves that the vector would otherwise be versioned.
TEST(PackageCompatTest, NoVersionVectorsLeavesVectorsAlone) {
  REQUIRE_FRAMEWORK();
  for (bool noVersionVectors : {false, true}) {
    SCOPED_TRACE(noVersionVectors);
    const PackageApp app;
    writeCompatApp(app, {{"res/drawable/v.xml", kVector}});
    std::vector<std::string> options = {"--min-sdk-version", "15"};
    if (noVersionVectors) options.push_back("--no-version-vectors");
    RunResult r = build(app, options);
    ASSERT_EQ(0, r.status) << r.err;
    const std::string names = zipNames(app.path("out.vix"));
    // Comparing two booleans checks both directions: the v21 copy must exist without the option
    // and must be absent with it.
    EXPECT_EQ(!noVersionVectors, names.find("res/drawable-v21/v.xml") != std::string::npos)
        << names;
    // The unversioned file loses elevation when a copy carries it, and must keep it when there is
    // no copy, or the attribute would be lost altogether.
    EXPECT_EQ(noVersionVectors,
              xmlTree(app, "res/drawable/v.xml").find("elevation") != std::string::npos);
  }
}

// Unlike the layouts above, an adaptive icon is moved, not copied: at a minimum of 21 the v26
// entry is the only one, hence configCount=1. At 26 the default configuration already implies the
// level, so the file stays in res/mipmap.
TEST(PackageCompatTest, AdaptiveIconsMoveToLevel26) {
  REQUIRE_FRAMEWORK();
  struct Case {
    const char* minSdk;
    const char* config;
    // This is a std::string so that a literal can be joined to it with + in the search below.
    std::string path;
  } const cases[] = {{"21", "      config v26:\n", "res/mipmap-v26/ic.xml"},
                     {"26", "      config (default):\n", "res/mipmap/ic.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minSdk);
    const PackageApp app;
    writeCompatApp(app, {{"res/mipmap/ic.xml", kAdaptiveIcon}});
    RunResult r = build(app, {"--min-sdk-version", c.minSdk});
    ASSERT_EQ(0, r.status) << r.err;
    // --values is needed here because the path of the icon is looked for as the value of its
    // entry.
    const std::string resources = dump(app, {"--values", "resources", "$A/out.vix"});
    // The icon's only value is the one for its configuration.
    EXPECT_NE(std::string::npos,
              resources.find("    type 1 configCount=1 entryCount=1\n"
                             "      spec resource 0x7f020000 com.example.compat:mipmap/ic: "
                             "flags=0x00000000\n" +
                             std::string(c.config) +
                             "        resource 0x7f020000 com.example.compat:mipmap/ic: t=0x03 "))
        << resources;
    EXPECT_NE(std::string::npos, resources.find("(string8) \"" + c.path + "\"\n")) << resources;
    // The identifier of bg depends on which resource types the app has: mipmap takes 0x7f02 here,
    // the place layout has in the first test. Adding a type to the app can shift 0x7f050000.
    EXPECT_EQ(
        "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
        "  E: adaptive-icon (line=1)\n"
        "    E: background (line=2)\n"
        "      A: quorvex:drawable(0x01010033)=@0x7f050000\n",
        xmlTree(app, c.path));
  }
}

TEST(PackageCompatTest, InlineResourcesBecomeFilesTheirParentsReferTo) {
  REQUIRE_FRAMEWORK();
  const PackageApp app;
  const std::string anim = kInlineHead +
                           "  <mivo:attr name=\"quorvex:drawable\">\n"
                           "    <vector quorvex:width=\"24dp\"/>\n"
                           "  </mivo:attr>\n"
                           "  <target>\n"
                           "    <mivo:attr name=\"quorvex:drawable\">\n"
                           "      <vector quorvex:width=\"12dp\"/>\n"
                           "    </mivo:attr>\n"
                           "  </target>\n"
                           "</animated-vector>\n";
  writeCompatApp(app, {{"res/drawable/anim.xml", anim}});
  RunResult r = build(app, {"--min-sdk-version", "21", "-v"});
  ASSERT_EQ(0, r.status) << r.err;
  // -v prints these messages. The names are the file's name plus a counter that runs in document
  // order across the whole file, so the attribute of target gets _2 although it is the first one
  // in its element.
  EXPECT_NE(std::string::npos,
            r.out.find("generating nested resource com.example.compat:drawable/anim_1\n"
                       "generating nested resource com.example.compat:drawable/anim_2\n"))
      << r.out;

  EXPECT_EQ(
      "QuorvexManifest.xml res/drawable/anim.xml res/drawable/anim_1.xml res/drawable/anim_2.xml "
      "res/layout/main.xml resources.arsc\n",
      zipNames(app.path("out.vix")));
  const std::string resources = dump(app, {"resources", "$A/out.vix"});
  EXPECT_NE(std::string::npos,
            resources.find("      spec resource 0x7f020001 com.example.compat:drawable/anim_1: "
                           "flags=0x00000000\n"
                           "      spec resource 0x7f020002 com.example.compat:drawable/anim_2: "
                           "flags=0x00000000\n"))
      << resources;
  // Each mivo:attr element is gone, and the element that held it has the attribute named by
  // `name`, referring to the new resource: the root to anim_1 (0x7f020001), target to anim_2
  // (0x7f020002).
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: animated-vector (line=1)\n"
      "      A: quorvex:drawable(0x01010033)=@0x7f020001\n"
      "      E: target (line=6)\n"
      "        A: quorvex:drawable(0x01010033)=@0x7f020002\n",
      xmlTree(app, "res/drawable/anim.xml"));
  // The extracted vector is the root of its own file, but it keeps the namespace declarations that
  // were in scope and its line number in anim.xml. The 12dp width, 12 * 256 + 1 = 0xc01, tells it
  // from the 24dp vector of anim_1.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: vector (line=8)\n"
      "      A: quorvex:width(0x01010035)=(type 0x5)0xc01\n",
      xmlTree(app, "res/drawable/anim_2.xml"));
}

TEST(PackageCompatTest, InlineResourcesWithinOneAreNumberedAfterTheFilesCompiledFirst) {
  REQUIRE_FRAMEWORK();
  const PackageApp app;
  const std::string anim = kInlineHead +
                           "  <mivo:attr name=\"quorvex:drawable\">\n"
                           "    <layer-list>\n"
                           "      <mivo:attr name=\"quorvex:drawable\"><vector/></mivo:attr>\n"
                           "    </layer-list>\n"
                           "  </mivo:attr>\n"
                           "  <target>\n"
                           "    <mivo:attr name=\"quorvex:drawable\"><vector/></mivo:attr>\n"
                           "  </target>\n"
                           "</animated-vector>\n";
  // A second file makes the order visible: beat_1 must be generated before the resource nested
  // inside anim_1.
  const std::string beat = kInlineHead +
                           "  <mivo:attr name=\"quorvex:drawable\"><vector/></mivo:attr>\n"
                           "</animated-vector>\n";
  writeCompatApp(app, {{"res/drawable/anim.xml", anim}, {"res/drawable/beat.xml", beat}});
  RunResult r = build(app, {"--min-sdk-version", "21", "-v"});
  ASSERT_EQ(0, r.status) << r.err;
  // The one inside anim_1 comes out when anim_1 is compiled, after every
  // resource file.
  EXPECT_NE(std::string::npos,
            r.out.find("generating nested resource com.example.compat:drawable/anim_1\n"
                       "generating nested resource com.example.compat:drawable/anim_2\n"
                       "generating nested resource com.example.compat:drawable/beat_1\n"
                       "generating nested resource com.example.compat:drawable/anim_1_1\n"))
      << r.out;
  const std::string resources = dump(app, {"resources", "$A/out.vix"});
  // anim and beat come before the generated entries, which then follow in the order of the
  // messages: anim_1 gets 0x7f020002 and anim_1_1 gets 0x7f020005. Extracting the inner resource
  // at once would give it an earlier number and shift anim_2 and beat_1.
  EXPECT_NE(std::string::npos,
            resources.find("      spec resource 0x7f020002 com.example.compat:drawable/anim_1: "
                           "flags=0x00000000\n"
                           "      spec resource 0x7f020003 com.example.compat:drawable/anim_2: "
                           "flags=0x00000000\n"
                           "      spec resource 0x7f020004 com.example.compat:drawable/beat_1: "
                           "flags=0x00000000\n"
                           "      spec resource 0x7f020005 com.example.compat:drawable/anim_1_1: "
                           "flags=0x00000000\n"))
      << resources;
  // The reference inside anim_1 points to 0x7f020005, which is anim_1_1, so a generated file goes
  // through the same extraction as a source file.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: layer-list (line=4)\n"
      "      A: quorvex:drawable(0x01010033)=@0x7f020005\n",
      xmlTree(app, "res/drawable/anim_1.xml"));
}

TEST(PackageCompatTest, MalformedInlineResourcesFailTheBuild) {
  REQUIRE_FRAMEWORK();
  // The drawable's root element, still open for more attributes.
  const std::string head = kInlineHead.substr(0, kInlineHead.size() - 2);
  struct Case {
    std::string text;
    const char* error;  // after "<source>:"
  } const cases[] = {
      {head + ">\n  <mivo:attr name=\"quorvex:drawable\"/>\n</animated-vector>\n",
       "3: error: <http://schemas.quorvex.com/mivo:attr> must have exactly one child element"},
      {head + ">\n  <mivo:attr><vector/></mivo:attr>\n</animated-vector>\n",
       "3: error: inline resource definition must specify an attribute via 'name'"},
      {head + ">\n  <mivo:attr name=\"quorvex:\"><vector/></mivo:attr>\n</animated-vector>\n",
       "3: error: invalid attribute name for 'name': Resource id cannot be an empty string"},
      {head + ">\n  <mivo:attr name=\"@color/bg\"><vector/></mivo:attr>\n</animated-vector>\n",
       "3: error: value of 'name' must be an attribute reference."},
      {head + " quorvex:drawable=\"@color/bg\">\n"
              "  <mivo:attr name=\"quorvex:drawable\"><vector/></mivo:attr>\n"
              "</animated-vector>\n",
       "1: error: parent of nested resource already defines attribute 'quorvex:drawable'"},
      {"<mivo:attr xmlns:mivo=\"http://schemas.quorvex.com/mivo\" name=\"quorvex:drawable\">\n"
       "  <vector/>\n"
       "</mivo:attr>\n",
       "1: error: inline resource definition must be inside an element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const PackageApp app;
    writeCompatApp(app, {{"res/drawable/anim.xml", c.text}});
    RunResult r = build(app, {});
    EXPECT_EQ(1, r.status);
    // The path, the line number and the text must form one message that ends right after c.error.
    // Other output on stderr is allowed.
    EXPECT_NE(std::string::npos,
              r.err.find(app.path("res/drawable/anim.xml") + ":" + c.error + "\n"))
        << r.err;
  }
}

}  // namespace
