// "dump badging" end to end: manifests and tables assembled by the fixture
// builders are packed into packages, and the report the real binary prints
// is compared line for line.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "TestSupport.h"

namespace {

using mivo_test::makeZip;
using mivo_test::runMivo;
using mivo_test::RunResult;
using mivo_test::TempDir;
using mivo_test::XmlAttr;
using mivo_test::XmlBuilder;
using mivo_test::ZipEntrySpec;

// The namespace helpers below (str, num, flag and ref) all use this URI, and document() declares
// the same one. Attributes such as package, split and platformBuildVersionName are built with an
// empty namespace instead, so they must not go through those helpers.
const std::string kNs = "http://schemas.quorvex.com/vix/res/quorvex";

// Platform attribute identifiers the manifests below use.
enum : uint32_t {
  // The helpers take an identifier next to the attribute's name, and the two have to agree. The
  // version of a feature and the multiArch flag have no entry here; their tests pass 0 as the
  // identifier and still expect the value to take effect.
  kLabel = 0x01010001,
  kIcon = 0x01010002,
  kName = 0x01010003,
  kPermission = 0x01010006,
  kDebuggable = 0x0101000f,
  kExported = 0x01010010,
  kGrantUriPermissions = 0x0101001b,
  kScreenOrientation = 0x0101001e,
  kValue = 0x01010024,
  kResource = 0x01010025,
  kMinSdk = 0x0101020c,
  kVersionCode = 0x0101021b,
  kVersionName = 0x0101021c,
  kReqTouchScreen = 0x01010227,
  kReqNavigation = 0x0101022a,
  kAnyDensity = 0x0101026c,
  kTargetSdk = 0x01010270,
  kMaxSdk = 0x01010271,
  kTestOnly = 0x01010272,
  kGlEsVersion = 0x01010281,
  kSmallScreens = 0x01010284,
  kNormalScreens = 0x01010285,
  kLargeScreens = 0x01010286,
  kRequired = 0x0101028e,
  kInstallLocation = 0x010102b7,
  kXLargeScreens = 0x010102bf,
  kScreenSize = 0x010102ca,
  kScreenDensity = 0x010102cb,
  kRequiresSmallestWidthDp = 0x01010364,
  kCompatibleWidthLimitDp = 0x01010365,
  kLargestWidthLimitDp = 0x01010366,
  kPublicKey = 0x010103a6,
  kCategory = 0x010103e8,
  kBanner = 0x010103f2,
  kIsGame = 0x010103f4,
  kRequiredFeature = 0x01010557,
  kRequiredNotFeature = 0x01010558,
  kCompileSdkVersion = 0x01010572,
  kCompileSdkVersionCodename = 0x01010573,
};

// The order is name, identifier, value, whereas stringAttr takes the value before the identifier.
// Giving an attribute a string where the report wants a number, as in versionCode "7", is how the
// failure cases provoke a type error.
XmlAttr str(const std::string& name, uint32_t id, const std::string& value) {
  return mivo_test::stringAttr(kNs, name, value, id);
}
// Stores the value with the decimal integer type. The type matters as much as the value: a label
// built with this helper is rejected as not being a string.
XmlAttr num(const std::string& name, uint32_t id, uint32_t value) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeIntDec, value, id);
}
// True is stored with all bits set, 0xFFFFFFFF, and not as 1; false is 0. Code that reads such a
// value should test for nonzero and not compare with 1.
XmlAttr flag(const std::string& name, uint32_t id, bool value) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeIntBoolean, value ? 0xFFFFFFFF : 0, id);
}
// The value is a resource identifier, to be looked up in the table packed beside the manifest.
// 0x7f010000 gives "Example" with appTable(); 0x7f0f0000 serves as a reference that cannot be
// resolved, in cases that pack no table.
XmlAttr ref(const std::string& name, uint32_t id, uint32_t target) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeReference, target, id);
}
// A parameter or variable called name would hide this function, which is why the builders below
// call theirs activity, permission, feature or componentName.
XmlAttr name(const std::string& value) { return str("name", kName, value); }

// An element of a manifest with its children, written depth first, one
// line per element.
struct Node {
  // Nodes are written as Node{tag, attributes, children}, so the order of these three fields is
  // part of how every manifest below is spelled. The tag is emitted without a namespace.
  std::string tag;
  std::vector<XmlAttr> attrs;
  // A vector of the type still being defined is allowed from C++17 on. Children are held by value,
  // so copying a node copies the whole tree below it.
  std::vector<Node> children;
};

// Recursive walk that numbers the elements in document order. The counter is shared through the
// pointer, so a sibling continues after the last descendant of the one before it. For manifest,
// application, activity, intent-filter and action nested in each other the lines are 1 to 5, the
// numbers the expected error messages quote.
void emit(XmlBuilder& b, const Node& node, uint32_t* line) {
  // The line is taken before the children are visited; taking it afterwards would give the deepest
  // element the lowest number and break the expected positions in messages.
  const uint32_t at = (*line)++;
  b.startElement("", node.tag, node.attrs, at);
  for (const Node& child : node.children) emit(b, child, line);
  // The end tag reuses the line of its start tag, so closing an element uses up no number.
  b.endElement("", node.tag, at);
}

// A document with the platform namespace declared around `root` (line 1).
std::string document(const Node& root) {
  XmlBuilder b;
  // The namespace has to be opened before the root and closed after it, because the attributes
  // inside refer to its URI.
  b.startNamespace("quorvex", kNs, 1);
  uint32_t line = 1;
  emit(b, root, &line);
  // By now the counter stands one past the last element: for a manifest with a single childless
  // child it is 3.
  b.endNamespace("quorvex", kNs, line);
  return b.build();
}

// A manifest of package com.example.app with the given attributes and
// children; the manifest element is line 1, its children follow one per line.
std::string manifest(std::vector<Node> children, std::vector<XmlAttr> attrs = {}) {
  // The package attribute goes first and has neither namespace nor identifier. attrs is a by-value
  // copy, so the caller's vector stays as it was. Since the package is added unconditionally, a
  // test that needs another package name has to build its root node itself and call document().
  attrs.insert(attrs.begin(), mivo_test::stringAttr("", "package", "com.example.app"));
  return document(Node{"manifest", attrs, children});
}

// An absent level leaves out the attribute altogether, which is not the same as writing 0.
// usesSdk(21) sets only the minimum, and the tests then rely on 21 also being the level that
// decides about implied permissions and features.
Node usesSdk(std::optional<uint32_t> minSdk, std::optional<uint32_t> targetSdk = std::nullopt) {
  Node n{"uses-sdk", {}, {}};
  if (minSdk) n.attrs.push_back(num("minSdkVersion", kMinSdk, *minSdk));
  if (targetSdk) n.attrs.push_back(num("targetSdkVersion", kTargetSdk, *targetSdk));
  return n;
}
// The name is put in front of the further attributes, such as maxSdkVersion or required, that a
// case adds.
Node usesPermission(const std::string& permission, std::vector<XmlAttr> more = {}) {
  more.insert(more.begin(), name(permission));
  return Node{"uses-permission", more, {}};
}
// Children come first here and attributes second, the reverse of Node's own field order, because
// most callers give only children.
Node application(std::vector<Node> children, std::vector<XmlAttr> attrs = {}) {
  return Node{"application", attrs, children};
}
Node intentFilter(std::vector<std::string> actions, std::vector<std::string> categories = {}) {
  Node filter{"intent-filter", {}, {}};
  for (const std::string& a : actions) filter.children.push_back(Node{"action", {name(a)}, {}});
  for (const std::string& c : categories) {
    filter.children.push_back(Node{"category", {name(c)}, {}});
  }
  return filter;
}
// The activity has a single filter holding both the MAIN action and the LAUNCHER category, the
// combination that the tests expect to see reported as launchable-activity. Attributes in more,
// such as label or icon, follow the name.
Node launcherActivity(const std::string& activity, std::vector<XmlAttr> more = {}) {
  more.insert(more.begin(), name(activity));
  return Node{"activity",
              more,
              {intentFilter({"quorvex.intent.action.MAIN"}, {"quorvex.intent.category.LAUNCHER"})}};
}

// Runs "dump badging" (with `options` before it) on a package holding the
// manifest, the table when given, and further entries.
RunResult badging(const std::string& manifestBytes, const std::optional<std::string>& table = {},
                  std::vector<ZipEntrySpec> entries = {}, std::vector<std::string> options = {}) {
  // The directory object stays in scope until runMivo has returned, so the package file is in
  // place for the whole run. Each call works in a directory object of its own, and no state passes
  // from one run to the next.
  TempDir dir;
  // The manifest is put in front of whatever entries the caller gave, under the file name that the
  // expected error messages begin with.
  entries.insert(entries.begin(), {"QuorvexManifest.xml", manifestBytes, true});
  // Without a table the package has no resources.arsc at all, so references have nothing to
  // resolve against and the locale and density lines of the report are expected to be empty.
  if (table) entries.push_back({"resources.arsc", *table, false});
  const std::string pkg = dir.file("app.vix");
  mivo_test::writeFile(pkg, makeZip(entries));
  // Options belong between the command and its subject. With --include-meta-data the arguments are
  // dump, --include-meta-data, badging and the package path.
  std::vector<std::string> args = {"dump"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("badging");
  args.push_back(pkg);
  return runMivo(args);
}

// The report's lines that start with one of `prefixes`, in order.
std::string linesStartingWith(const std::string& out, const std::vector<std::string>& prefixes) {
  // Filtering lets a test check one part of the report without depending on the rest. Since
  // getline drops the line end and one is put back on each picked line, a last line that lacks its
  // newline looks complete here; a test that cares about that must compare the raw output.
  std::istringstream in(out);
  std::string line, picked;
  while (std::getline(in, line)) {
    for (const std::string& p : prefixes) {
      // Only the start of a line counts. A line shorter than the prefix compares unequal without
      // an error. "uses-permission" also picks "uses-permission-sdk-23: ...", which some
      // expectations rely on.
      if (line.compare(0, p.size(), p) == 0) {
        picked += line + "\n";
        // Stops after the first match, so a line that fits two prefixes is still picked once.
        break;
      }
    }
  }
  return picked;
}

std::string featureLines(const std::string& out) {
  // The lines inside a feature group are the ones indented by two spaces, so the second prefix
  // gathers uses-gl-es, uses-feature and their implied and not-required forms without naming them.
  return linesStartingWith(out, {"feature-group:", "  "});
}

// An application table: a label in three locales, an icon in three
// densities, a version name and a banner.
//   0x7f010000 string/app_name  "Example"; de-DE "Beispiel"; fr-CA "Exemple"
//   0x7f010001 string/version   "2.1"
//   0x7f020000 drawable/icon    mdpi, hdpi and xhdpi files
//   0x7f020001 drawable/banner  one default file
//   0x7f030000 integer/location 1
std::string appTable() {
  using namespace mivo_test;
  // Three specs differ by density and two by locale; the default configuration is written as an
  // empty spec in place.
  ConfigSpec de, fr, mdpi, hdpi, xhdpi;
  de.language = "de";
  de.region = "DE";
  fr.language = "fr";
  fr.region = "CA";
  mdpi.density = 160;
  hdpi.density = 240;
  xhdpi.density = 320;
  PackageSpec pkg;
  // The position in pkg.types gives the type part of an identifier and the position within a chunk
  // gives the entry part: string comes first and version is its second entry, hence 0x7f010001.
  // The braces after the type name hold one value for each entry, 0x4 for the name that varies by
  // locale and 0 for the one that does not. The German and French chunks list app_name alone, so
  // version exists only in the default configuration.
  pkg.types.push_back(TypeSpec{
      "string",
      {0x4, 0},
      {TypeChunkSpec{{},
                     {simple("app_name", strValue("Example")), simple("version", strValue("2.1"))}},
       TypeChunkSpec{de, {simple("app_name", strValue("Beispiel"))}},
       TypeChunkSpec{fr, {simple("app_name", strValue("Exemple"))}}}});
  // The empty slot in the last chunk keeps icon's place, index 0, so that banner lands on index 1
  // and gets 0x7f020001. Without it banner would take over icon's identifier. There is no default
  // icon, so a lookup of 0x7f020000 has to settle on one of the three densities.
  pkg.types.push_back(TypeSpec{
      "drawable",
      {0x100, 0},
      {TypeChunkSpec{mdpi, {simple("icon", strValue("res/drawable-mdpi/icon.png"))}},
       TypeChunkSpec{hdpi, {simple("icon", strValue("res/drawable-hdpi/icon.png"))}},
       TypeChunkSpec{xhdpi, {simple("icon", strValue("res/drawable-xhdpi/icon.png"))}},
       TypeChunkSpec{{}, {std::nullopt, simple("banner", strValue("res/drawable/banner.png"))}}}});
  // The value 1 is reached by reference from installLocation, and the report is expected to print
  // it as internalOnly.
  pkg.types.push_back(TypeSpec{
      "integer", {0}, {TypeChunkSpec{{}, {simple("location", intValue(kTypeIntDec, 1))}}}});
  TableSpec spec;
  spec.packages.push_back(pkg);
  return makeTable(spec);
}

}  // namespace

// Covers a complete, ordinary package in which label, icon, version name and install location all
// go through the table. Because the whole output is compared, a line added, dropped or moved
// anywhere in the report fails this test.
TEST(DumpBadgingTest, ReportsIdentityLabelsIconsAndSummaries) {
  const std::string m = manifest(
      {usesSdk(9, 21), application({launcherActivity(".Main")}, {ref("label", kLabel, 0x7f010000),
                                                                 ref("icon", kIcon, 0x7f020000)})},
      {num("versionCode", kVersionCode, 7), ref("versionName", kVersionName, 0x7f010001),
       mivo_test::stringAttr("", "platformBuildVersionName", "9"),
       mivo_test::stringAttr("", "platformBuildVersionCode", "28"),
       num("compileSdkVersion", kCompileSdkVersion, 28),
       str("compileSdkVersionCodename", kCompileSdkVersionCodename, "Plum"),
       ref("installLocation", kInstallLocation, 0x7f030000)});
  // Points worth noticing in the expected text: the summary line of the application uses the
  // default label and the 160 icon, the list above it names every locale and density, '--_--'
  // stands for the default locale, and the activity's label stays empty because it has none of its
  // own.
  const RunResult r = badging(m, appTable());
  // The status is asserted first, with the error text as the message, because comparing the report
  // of a failed run would only hide the cause.
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(
      "package: name='com.example.app' versionCode='7' versionName='2.1' "
      "platformBuildVersionName='9' platformBuildVersionCode='28' compileSdkVersion='28' "
      "compileSdkVersionCodename='Plum'\n"
      "install-location:'internalOnly'\n"
      "sdkVersion:'9'\n"
      "targetSdkVersion:'21'\n"
      "application-label:'Example'\n"
      "application-label-de-DE:'Beispiel'\n"
      "application-label-fr-CA:'Exemple'\n"
      "application-icon-160:'res/drawable-mdpi/icon.png'\n"
      "application-icon-240:'res/drawable-hdpi/icon.png'\n"
      "application-icon-320:'res/drawable-xhdpi/icon.png'\n"
      "application: label='Example' icon='res/drawable-mdpi/icon.png'\n"
      "launchable-activity: name='com.example.app.Main'  label='' icon=''\n"
      "feature-group: label=''\n"
      "  uses-feature: name='quorvex.hardware.faketouch'\n"
      "  uses-implied-feature: name='quorvex.hardware.faketouch' reason='default feature for all "
      "apps'\n"
      "main\n"
      "supports-screens: 'small' 'normal' 'large' 'xlarge'\n"
      "supports-any-density: 'true'\n"
      "locales: '--_--' 'de-DE' 'fr-CA'\n"
      "densities: '160' '240' '320'\n",
      r.out);
}

// With no uses-sdk element the level counts as below 4. That brings in two permissions, and the
// implied storage write in turn brings in the storage read, so one implied permission can cause
// another. It also reduces the screens to 'normal' and turns any-density off.
TEST(DumpBadgingTest, LegacyPackageGetsThePermissionsAndScreensOfOldPlatforms) {
  // The activity has no intent filter, so it takes no role and shows up only as other-activities.
  // No launchable-activity line and no main line are expected.
  const std::string m = manifest({application({Node{"activity", {name(".Old")}, {}}})});
  const RunResult r = badging(m);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "package: name='com.example.app' versionCode='' versionName=''\n"
      "application: label='' icon=''\n"
      "uses-permission: name='quorvex.permission.WRITE_EXTERNAL_STORAGE'\n"
      "uses-implied-permission: name='quorvex.permission.WRITE_EXTERNAL_STORAGE' "
      "reason='targetSdkVersion < 4'\n"
      "uses-permission: name='quorvex.permission.READ_PHONE_STATE'\n"
      "uses-implied-permission: name='quorvex.permission.READ_PHONE_STATE' "
      "reason='targetSdkVersion < 4'\n"
      "uses-permission: name='quorvex.permission.READ_EXTERNAL_STORAGE'\n"
      "uses-implied-permission: name='quorvex.permission.READ_EXTERNAL_STORAGE' "
      "reason='requested WRITE_EXTERNAL_STORAGE'\n"
      "feature-group: label=''\n"
      "  uses-feature: name='quorvex.hardware.faketouch'\n"
      "  uses-implied-feature: name='quorvex.hardware.faketouch' reason='default feature for all "
      "apps'\n"
      "other-activities\n"
      "supports-screens: 'normal'\n"
      "supports-any-density: 'false'\n"
      "locales:\n"
      "densities:\n",
      r.out);
}

// A level may be given as a number or as a code name. The report prints a code name as written,
// while the implied permissions show which number it was taken for.
TEST(DumpBadgingTest, PlatformLevelsAndTheirCodeName) {
  // sdkLines is what is printed about the levels; impliesLegacyPermissions tells whether the
  // effective level came out below 4.
  struct Case {
    const char* what;
    Node usesSdk;
    std::string sdkLines;
    bool impliesLegacyPermissions;
  };
  // "Bramble" counts as 4, so nothing is implied, whether it is the minimum or the target above a
  // minimum of 3. "Plum" gives no level and the permissions of old platforms appear. In the last
  // case the minimum 3 and the target 2 both stay below 4.
  const Case cases[] = {
      {"code name of level 4", Node{"uses-sdk", {str("minSdkVersion", kMinSdk, "Bramble")}, {}},
       "sdkVersion:'Bramble'\n", false},
      {"any other code name", Node{"uses-sdk", {str("minSdkVersion", kMinSdk, "Plum")}, {}},
       "sdkVersion:'Plum'\n", true},
      {"target given by code name",
       Node{"uses-sdk",
            {num("minSdkVersion", kMinSdk, 3), str("targetSdkVersion", kTargetSdk, "Bramble")},
            {}},
       "sdkVersion:'3'\ntargetSdkVersion:'Bramble'\n", false},
      {"numbers",
       Node{"uses-sdk",
            {num("minSdkVersion", kMinSdk, 3), num("maxSdkVersion", kMaxSdk, 25),
             num("targetSdkVersion", kTargetSdk, 2)},
            {}},
       "sdkVersion:'3'\nmaxSdkVersion:'25'\ntargetSdkVersion:'2'\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The uses-sdk element is the manifest's only child, so no requested permission can disturb
    // the check for implied ones.
    const RunResult r = badging(manifest({c.usesSdk}));
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.sdkLines,
              linesStartingWith(r.out, {"sdkVersion", "maxSdkVersion", "targetSdkVersion"}));
    // Compares two booleans, so the reason must be present when expected and missing when not; a
    // check for presence alone would let half the cases pass unnoticed.
    EXPECT_EQ(c.impliesLegacyPermissions,
              r.out.find("reason='targetSdkVersion < 4'") != std::string::npos)
        << r.out;
  }
  // The target level never lowers the level the minimum gave.
  const RunResult r = badging(
      manifest({usesSdk(21, 19), usesPermission("quorvex.permission.ACCESS_FINE_LOCATION")}));
  ASSERT_EQ(0, r.status) << r.err;
  // The location.gps feature is implied by fine location only below level 21. Here the minimum is
  // 21 and the target 19: the higher one counts, so it must be missing. If the target replaced the
  // minimum, 19 would bring it in.
  EXPECT_EQ(std::string::npos, r.out.find("location.gps")) << r.out;
}

// Requested permissions are expected first, in manifest order, and the implied ones after them,
// each as a uses-permission line followed by a line giving the reason.
TEST(DumpBadgingTest, PermissionsWithTheirImpliedCompanions) {
  struct Case {
    const char* what;
    std::vector<Node> children;
    std::string lines;
  };
  // A std::string and not a literal, because the cases append to it with + and two literals cannot
  // be added.
  const std::string p = "quorvex.permission.";
  // Levels 15 and 16 sit on either side of the limit for the call log permissions. The implied
  // storage read takes over the maximum level 18 of the write that caused it, and is not implied
  // when it was requested itself. A permission with required set to false gets an
  // optional-permission line in addition to its normal one. The sdk-m tag is reported under the
  // sdk-23 name.
  const Case cases[] = {
      {"contacts before level 16, storage write with a maximum level",
       {usesSdk(15), usesPermission(p + "READ_CONTACTS"), usesPermission(p + "WRITE_CONTACTS"),
        usesPermission(p + "WRITE_EXTERNAL_STORAGE", {num("maxSdkVersion", kMaxSdk, 18)})},
       "uses-permission: name='quorvex.permission.READ_CONTACTS'\n"
       "uses-permission: name='quorvex.permission.WRITE_CONTACTS'\n"
       "uses-permission: name='quorvex.permission.WRITE_EXTERNAL_STORAGE' maxSdkVersion='18'\n"
       "uses-permission: name='quorvex.permission.READ_EXTERNAL_STORAGE' maxSdkVersion='18'\n"
       "uses-implied-permission: name='quorvex.permission.READ_EXTERNAL_STORAGE' "
       "maxSdkVersion='18' reason='requested WRITE_EXTERNAL_STORAGE'\n"
       "uses-permission: name='quorvex.permission.READ_CALL_LOG'\n"
       "uses-implied-permission: name='quorvex.permission.READ_CALL_LOG' "
       "reason='targetSdkVersion < 16 and requested READ_CONTACTS'\n"
       "uses-permission: name='quorvex.permission.WRITE_CALL_LOG'\n"
       "uses-implied-permission: name='quorvex.permission.WRITE_CALL_LOG' "
       "reason='targetSdkVersion < 16 and requested WRITE_CONTACTS'\n"},
      {"contacts at level 16, storage read already requested",
       {usesSdk(16), usesPermission(p + "READ_CONTACTS"),
        usesPermission(p + "WRITE_EXTERNAL_STORAGE"), usesPermission(p + "READ_EXTERNAL_STORAGE")},
       "uses-permission: name='quorvex.permission.READ_CONTACTS'\n"
       "uses-permission: name='quorvex.permission.WRITE_EXTERNAL_STORAGE'\n"
       "uses-permission: name='quorvex.permission.READ_EXTERNAL_STORAGE'\n"},
      {"optional, feature-bound and sdk-23 permissions",
       {usesSdk(23),
        usesPermission(p + "CAMERA",
                       {flag("required", kRequired, false),
                        str("requiredFeature", kRequiredFeature, "quorvex.hardware.camera"),
                        str("requiredNotFeature", kRequiredNotFeature, "quorvex.hardware.tv")}),
        Node{"uses-permission-sdk-23", {name(p + "NFC"), num("maxSdkVersion", kMaxSdk, 28)}, {}},
        Node{"uses-permission-sdk-m", {name(p + "VIBRATE")}, {}}},
       "uses-permission: name='quorvex.permission.CAMERA' "
       "requiredFeature='quorvex.hardware.camera' requiredNotFeature='quorvex.hardware.tv'\n"
       "optional-permission: name='quorvex.permission.CAMERA'\n"
       "uses-permission-sdk-23: name='quorvex.permission.NFC' maxSdkVersion='28'\n"
       "uses-permission-sdk-23: name='quorvex.permission.VIBRATE'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = badging(manifest(c.children));
    ASSERT_EQ(0, r.status) << r.err;
    // The first prefix also catches the sdk-23 lines, so an implied or sdk-23 permission that
    // should not be there makes the comparison fail too.
    EXPECT_EQ(c.lines, linesStartingWith(r.out, {"uses-permission", "uses-implied-permission",
                                                 "optional-permission"}));
  }
}

// Features come from permissions, from activity orientations and from a default for touch. A
// declared feature always wins in these cases: a camera declared as not required keeps the CAMERA
// permission from implying it, and a declared touchscreen or faketouch keeps the default from
// being added.
TEST(DumpBadgingTest, ImpliedFeaturesWithTheirReasons) {
  struct Case {
    const char* what;
    std::vector<Node> children;
    // Holds the complete group including its heading, so a feature that is implied by mistake
    // fails the case as surely as one that is missing.
    std::string features;
  };
  const std::string p = "quorvex.permission.";
  // The two lines a package gets when it declares no touch feature. They are kept apart because
  // they appear in most cases, at a place that depends on the neighbouring names.
  const std::string faketouch =
      "  uses-feature: name='quorvex.hardware.faketouch'\n"
      "  uses-implied-feature: name='quorvex.hardware.faketouch' reason='default feature for all "
      "apps'\n";
  // The feature name goes first and attributes such as required or version follow. Features that
  // have no name, like the one giving glEsVersion, are written out as plain nodes.
  auto usesFeature = [](const std::string& feature, std::vector<XmlAttr> more = {}) {
    more.insert(more.begin(), name(feature));
    return Node{"uses-feature", more, {}};
  };
  // The activities in one case share the name .A, since only their orientation matters. Values 6,
  // 7 and 8 together must yield one landscape and one portrait feature, so several activities do
  // not repeat a line.
  auto activity = [](uint32_t orientation) {
    return Node{
        "activity", {name(".A"), num("screenOrientation", kScreenOrientation, orientation)}, {}};
  };
  // Features are printed sorted by name and not in manifest order, which is why faketouch follows
  // camera and bluetooth but precedes location and microphone. Several reasons for one feature are
  // sorted too: INSTALL_LOCATION_PROVIDER is requested first yet named last, and the last reason
  // is joined with ", and ". For fine location at level 20 the gps feature names both the
  // permission and the level; at 21 only the general location feature would remain.
  const Case cases[] = {
      {"camera permission",
       {usesSdk(21), usesPermission(p + "CAMERA")},
       "feature-group: label=''\n"
       "  uses-feature: name='quorvex.hardware.camera'\n"
       "  uses-implied-feature: name='quorvex.hardware.camera' "
       "reason='requested quorvex.permission.CAMERA permission'\n" +
           faketouch},
      {"camera declared",
       {usesSdk(21), usesPermission(p + "CAMERA"),
        usesFeature("quorvex.hardware.camera", {flag("required", kRequired, false)})},
       "feature-group: label=''\n"
       "  uses-feature-not-required: name='quorvex.hardware.camera'\n" +
           faketouch},
      {"fine location before level 21",
       {usesSdk(20), usesPermission(p + "ACCESS_FINE_LOCATION")},
       "feature-group: label=''\n" + faketouch +
           "  uses-feature: name='quorvex.hardware.location'\n"
           "  uses-implied-feature: name='quorvex.hardware.location' "
           "reason='requested quorvex.permission.ACCESS_FINE_LOCATION permission'\n"
           "  uses-feature: name='quorvex.hardware.location.gps'\n"
           "  uses-implied-feature: name='quorvex.hardware.location.gps' "
           "reason='requested quorvex.permission.ACCESS_FINE_LOCATION permission, and "
           "targetSdkVersion < 21'\n"},
      {"three location permissions at level 21",
       {usesSdk(21), usesPermission(p + "INSTALL_LOCATION_PROVIDER"),
        usesPermission(p + "ACCESS_COARSE_LOCATION"), usesPermission(p + "ACCESS_MOCK_LOCATION")},
       "feature-group: label=''\n" + faketouch +
           "  uses-feature: name='quorvex.hardware.location'\n"
           "  uses-implied-feature: name='quorvex.hardware.location' "
           "reason='requested quorvex.permission.ACCESS_COARSE_LOCATION permission, "
           "requested quorvex.permission.ACCESS_MOCK_LOCATION permission, and "
           "requested quorvex.permission.INSTALL_LOCATION_PROVIDER permission'\n"},
      {"bluetooth after level 4",
       {usesSdk(5), usesPermission(p + "BLUETOOTH")},
       "feature-group: label=''\n"
       "  uses-feature: name='quorvex.hardware.bluetooth'\n"
       "  uses-implied-feature: name='quorvex.hardware.bluetooth' "
       "reason='requested quorvex.permission.BLUETOOTH permission, and targetSdkVersion > 4'\n" +
           faketouch},
      {"bluetooth at level 4",
       {usesSdk(4), usesPermission(p + "BLUETOOTH_ADMIN")},
       "feature-group: label=''\n" + faketouch},
      {"microphone, wifi and telephony",
       {usesSdk(21), usesPermission(p + "RECORD_AUDIO"), usesPermission(p + "CHANGE_WIFI_STATE"),
        usesPermission(p + "SEND_SMS"), usesPermission(p + "CALL_PHONE")},
       "feature-group: label=''\n" + faketouch +
           "  uses-feature: name='quorvex.hardware.microphone'\n"
           "  uses-implied-feature: name='quorvex.hardware.microphone' "
           "reason='requested quorvex.permission.RECORD_AUDIO permission'\n"
           "  uses-feature: name='quorvex.hardware.telephony'\n"
           "  uses-implied-feature: name='quorvex.hardware.telephony' "
           "reason='requested a telephony permission'\n"
           "  uses-feature: name='quorvex.hardware.wifi'\n"
           "  uses-implied-feature: name='quorvex.hardware.wifi' "
           "reason='requested quorvex.permission.CHANGE_WIFI_STATE permission'\n"},
      {"sdk-23 permission only",
       {usesSdk(23), Node{"uses-permission-sdk-23", {name(p + "CAMERA")}, {}}},
       "feature-group: label=''\n"
       "  uses-feature-sdk-23: name='quorvex.hardware.camera'\n"
       "  uses-implied-feature-sdk-23: name='quorvex.hardware.camera' "
       "reason='requested quorvex.permission.CAMERA permission'\n" +
           faketouch},
      {"sdk-23 and plain permission",
       {usesSdk(23), Node{"uses-permission-sdk-23", {name(p + "CAMERA")}, {}},
        usesPermission(p + "CAMERA")},
       "feature-group: label=''\n"
       "  uses-feature: name='quorvex.hardware.camera'\n"
       "  uses-implied-feature: name='quorvex.hardware.camera' "
       "reason='requested quorvex.permission.CAMERA permission'\n" +
           faketouch},
      {"activity orientations",
       {usesSdk(21), application({activity(6), activity(7), activity(8)})},
       "feature-group: label=''\n" + faketouch +
           "  uses-feature: name='quorvex.hardware.screen.landscape'\n"
           "  uses-implied-feature: name='quorvex.hardware.screen.landscape' "
           "reason='one or more activities have specified a landscape orientation'\n"
           "  uses-feature: name='quorvex.hardware.screen.portrait'\n"
           "  uses-implied-feature: name='quorvex.hardware.screen.portrait' "
           "reason='one or more activities have specified a portrait orientation'\n"},
      {"touch screen with its parents",
       {usesSdk(21), usesFeature("quorvex.hardware.touchscreen.multitouch.distinct")},
       "feature-group: label=''\n"
       "  uses-feature: name='quorvex.hardware.touchscreen'\n"
       "  uses-feature: name='quorvex.hardware.touchscreen.multitouch'\n"
       "  uses-feature: name='quorvex.hardware.touchscreen.multitouch.distinct'\n"},
      {"fake touch declared with its parents",
       {usesSdk(21), usesFeature("quorvex.hardware.faketouch.multitouch.jazzhands")},
       "feature-group: label=''\n"
       "  uses-feature: name='quorvex.hardware.faketouch'\n"
       "  uses-feature: name='quorvex.hardware.faketouch.multitouch'\n"
       "  uses-feature: name='quorvex.hardware.faketouch.multitouch.jazzhands'\n"},
      {"versions, OpenGL ES and optional features",
       {usesSdk(21), Node{"uses-feature", {num("glEsVersion", kGlEsVersion, 0x20000)}, {}},
        usesFeature("quorvex.hardware.opengles.aep"),
        usesFeature("quorvex.hardware.vulkan.level", {num("version", 0, 1)}),
        usesFeature("quorvex.hardware.camera.flash", {flag("required", kRequired, false)}),
        usesFeature("quorvex.hardware.location.gps"), usesFeature("quorvex.hardware.touchscreen")},
       "feature-group: label=''\n"
       "  uses-gl-es: '0x30001'\n"
       "  uses-feature-not-required: name='quorvex.hardware.camera.flash'\n"
       "  uses-feature: name='quorvex.hardware.location'\n"
       "  uses-feature: name='quorvex.hardware.location.gps'\n"
       "  uses-feature: name='quorvex.hardware.opengles.aep'\n"
       "  uses-feature: name='quorvex.hardware.touchscreen'\n"
       "  uses-feature: name='quorvex.hardware.vulkan.level' version='1'\n"},
  };
  // Further rules shown by the table: a plain permission takes precedence over the sdk-23 form of
  // the same one, SEND_SMS and CALL_PHONE share a single telephony reason, and bluetooth is
  // implied at level 5 but not at 4. Declaring location.gps adds its parent location, whereas the
  // optional camera.flash adds no camera.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = badging(manifest(c.children));
    ASSERT_EQ(0, r.status) << r.err;
    // In the OpenGL case the declared version is 0x20000, but the opengles.aep feature raises the
    // reported one to 0x30001. The version line precedes the features and takes no part in their
    // sorting.
    EXPECT_EQ(c.features, featureLines(r.out));
  }
}

// Once a manifest has feature-group elements, features declared outside them are added to each
// group, and the default group is replaced by those groups in the output.
TEST(DumpBadgingTest, FeatureGroupsTakeTheCommonFeatures) {
  // Takes the complete attribute list, since half of the features here have a name and the others
  // only an OpenGL ES version.
  auto usesFeature = [](std::vector<XmlAttr> attrs) { return Node{"uses-feature", attrs, {}}; };
  // The touchscreen and OpenGL ES 0x20000 are common to both groups. The higher version wins in
  // each: Phones asks for 0x10000 and gets 0x20000, while the second group asks for 0x30000 and
  // keeps it.
  const std::string m =
      manifest({usesSdk(21), usesPermission("quorvex.permission.CAMERA"),
                usesFeature({name("quorvex.hardware.touchscreen")}),
                usesFeature({num("glEsVersion", kGlEsVersion, 0x20000)}),
                Node{"feature-group",
                     {str("label", kLabel, "Phones")},
                     {usesFeature({name("quorvex.hardware.camera.flash")}),
                      usesFeature({num("glEsVersion", kGlEsVersion, 0x10000)})}},
                Node{"feature-group",
                     {ref("label", kLabel, 0x7f010000)},
                     {usesFeature({num("glEsVersion", kGlEsVersion, 0x30000)})}}});
  const RunResult r = badging(m, appTable());
  // The camera printed for Phones comes from camera.flash, whose parent is added, and not from the
  // CAMERA permission. The second group shows this: the permission applies to the package as a
  // whole, yet no camera is listed there. The second label is a reference and resolves to the
  // default "Example".
  ASSERT_EQ(0, r.status) << r.err;
  // Implied features go with the default group only, which is not printed.
  EXPECT_EQ(
      "feature-group: label='Phones'\n"
      "  uses-gl-es: '0x20000'\n"
      "  uses-feature: name='quorvex.hardware.camera'\n"
      "  uses-feature: name='quorvex.hardware.camera.flash'\n"
      "  uses-feature: name='quorvex.hardware.touchscreen'\n"
      "feature-group: label='Example'\n"
      "  uses-gl-es: '0x30000'\n"
      "  uses-feature: name='quorvex.hardware.touchscreen'\n",
      featureLines(r.out));

  // A group left without any feature is not printed.
  const RunResult empty = badging(manifest({usesSdk(21), Node{"feature-group", {}, {}}}));
  // The manifest has no common features, and the faketouch default is not added to a declared
  // group either, so not even the heading may appear.
  ASSERT_EQ(0, empty.status) << empty.err;
  EXPECT_EQ("", featureLines(empty.out));
}

// Puts one component for nearly every role into a single package, because the order in which the
// report names roles can only be checked when many are present at once. The order is the report's
// own: the camera activity stands before the receivers and services in the manifest, but its roles
// are printed last.
TEST(DumpBadgingTest, ComponentsAndTheirRoles) {
  const std::string p = "quorvex.permission.";
  // Children come before the extra attributes, as in application(), so that calls needing no
  // attributes can stop after the filter.
  auto component = [](const std::string& tag, const std::string& componentName,
                      std::vector<Node> children, std::vector<XmlAttr> more = {}) {
    more.insert(more.begin(), name(componentName));
    return Node{tag, more, children};
  };
  // Builds the permission attribute that the system side is bound with. It captures p by
  // reference, so it must not outlive this test's scope. The result is a vector because it is
  // passed as component's attribute list.
  auto bound = [&](const std::string& permission) {
    return std::vector<XmlAttr>{str("permission", kPermission, p + permission)};
  };
  // The document a payment service points to. It is written straight with the builder, whose calls
  // chain, and has two groups so that the reader must go on past "other" to find "payment".
  XmlBuilder apdu;
  apdu.startNamespace("quorvex", kNs, 1)
      .startElement("", "host-apdu-service", {}, 1)
      .startElement("", "aid-group", {str("category", kCategory, "other")}, 2)
      .endElement("", "aid-group", 2)
      .startElement("", "aid-group", {str("category", kCategory, "payment")}, 3)
      .endElement("", "aid-group", 3)
      .endElement("", "host-apdu-service", 4)
      .endNamespace("quorvex", kNs, 4);

  // Two name forms are checked in the output: ".Main" gets the package put in front, and so does
  // "Home", which has no dot. An activity without a name is still reported as launchable, with the
  // name part left out. Labels and icons are plain strings here, so the package needs no table.
  const std::string m = manifest(
      {usesSdk(21),
       Node{"uses-configuration",
            {num("reqTouchScreen", kReqTouchScreen, 3), num("reqNavigation", kReqNavigation, 2)},
            {}},
       Node{"uses-package", {name("com.example.helper")}, {}},
       Node{"original-package", {name("com.example.old")}, {}},
       Node{"supports-gl-texture", {name("GL_OES_compressed_ETC1_RGB8_texture")}, {}},
       Node{"package-verifier",
            {name("com.example.verifier"), str("publicKey", kPublicKey, "MIIBIjAN")},
            {}},
       Node{"supports-input",
            {},
            {Node{"input-type", {name("touchscreen")}, {}},
             Node{"input-type", {name("keyboard")}, {}}}},
       application(
           {launcherActivity(".Main", {str("label", kLabel, "Main"), str("icon", kIcon, "main.png"),
                                       str("banner", kBanner, "banner.png")}),
            Node{"activity",
                 {},
                 {intentFilter({"quorvex.intent.action.MAIN"},
                               {"quorvex.intent.category.LAUNCHER"})}},
            component("activity", "Home",
                      {intentFilter({"quorvex.intent.action.MAIN"},
                                    {"quorvex.intent.category.HOME",
                                     "quorvex.intent.category.LEANBACK_LAUNCHER"})}),
            component("activity", "com.other.Camera",
                      {intentFilter({"quorvex.media.action.STILL_IMAGE_CAMERA"}),
                       intentFilter({"quorvex.media.action.STILL_IMAGE_CAMERA_SECURE"})}),
            component("activity", ".Find", {intentFilter({"quorvex.intent.action.SEARCH"})}),
            component("receiver", ".Widget",
                      {intentFilter({"quorvex.appwidget.action.APPWIDGET_UPDATE"})}),
            component("receiver", ".Admin",
                      {intentFilter({"quorvex.app.action.DEVICE_ADMIN_ENABLED"})},
                      bound("BIND_DEVICE_ADMIN")),
            component("receiver", ".Boot", {}),
            component("service", ".Ime", {intentFilter({"quorvex.view.InputMethod"})}),
            component("service", ".Wall",
                      {intentFilter({"quorvex.service.wallpaper.WallpaperService"})}),
            component("service", ".Access",
                      {intentFilter({"quorvex.accessibilityservice.AccessibilityService"})},
                      bound("BIND_ACCESSIBILITY_SERVICE")),
            component("service", ".Print", {intentFilter({"quorvex.printservice.PrintService"})},
                      bound("BIND_PRINT_SERVICE")),
            component("service", ".Notify",
                      {intentFilter({"quorvex.service.notification.NotificationListenerService"})},
                      bound("BIND_NOTIFICATION_LISTENER_SERVICE")),
            component("service", ".Dream", {intentFilter({"quorvex.service.dreams.DreamService"})},
                      bound("BIND_DREAM_SERVICE")),
            component("service", ".Pay",
                      {intentFilter({"quorvex.nfc.cardemulation.action.HOST_APDU_SERVICE"}),
                       Node{"meta-data",
                            {name("quorvex.nfc.cardemulation.host_apdu_service"),
                             str("resource", kResource, "res/xml/apdu.xml")},
                            {}}},
                      bound("BIND_NFC_SERVICE")),
            component("provider", ".Docs",
                      {intentFilter({"quorvex.content.action.DOCUMENTS_PROVIDER"})},
                      {flag("exported", kExported, true),
                       flag("grantUriPermissions", kGrantUriPermissions, true),
                       str("permission", kPermission, p + "MANAGE_DOCUMENTS")}),
            Node{"uses-library", {name("com.example.maps")}, {}},
            Node{"uses-library",
                 {name("com.example.extra"), flag("required", kRequired, false)},
                 {}}},
           {num("testOnly", kTestOnly, 1), flag("isGame", kIsGame, true),
            flag("debuggable", kDebuggable, true)})});
  // The entry's path must equal the string in the service's resource attribute; that string is how
  // the report gets from the meta-data element to the document and its payment category.
  const RunResult r = badging(m, std::nullopt, {{"res/xml/apdu.xml", apdu.build(), true}});
  // From here the expected text also shows attributes that change a line: uses-library with
  // required set to false gets the not-required form, and testOnly is printed with its number
  // while isGame and debuggable appear as bare words.
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "package: name='com.example.app' versionCode='' versionName=''\n"
      "sdkVersion:'21'\n"
      "uses-configuration: reqTouchScreen='3' reqNavigation='2'\n"
      "uses-package:'com.example.helper'\n"
      "original-package:'com.example.old'\n"
      "supports-gl-texture:'GL_OES_compressed_ETC1_RGB8_texture'\n"
      "package-verifier: name='com.example.verifier' publicKey='MIIBIjAN'\n"
      "supports-input: 'touchscreen' 'keyboard'\n"
      "application: label='' icon=''\n"
      "testOnly='1'\n"
      "application-isGame\n"
      "application-debuggable\n"
      "launchable-activity: name='com.example.app.Main'  label='Main' icon='main.png'\n"
      "launchable-activity: label='' icon=''\n"
      "leanback-launchable-activity: name='com.example.app.Home'  label='' icon='' banner=''\n"
      "uses-library:'com.example.maps'\n"
      "uses-library-not-required:'com.example.extra'\n"
      "feature-group: label=''\n"
      "  uses-feature: name='quorvex.hardware.faketouch'\n"
      "  uses-implied-feature: name='quorvex.hardware.faketouch' reason='default feature for all "
      "apps'\n"
      "provides-component:'app-widget'\n"
      "provides-component:'device-admin'\n"
      "provides-component:'ime'\n"
      "provides-component:'wallpaper'\n"
      "provides-component:'accessibility'\n"
      "provides-component:'print-service'\n"
      "provides-component:'payment'\n"
      "provides-component:'search'\n"
      "provides-component:'document-provider'\n"
      "provides-component:'launcher'\n"
      "provides-component:'notification-listener'\n"
      "provides-component:'dream'\n"
      "provides-component:'camera'\n"
      "provides-component:'camera-secure'\n"
      "main\n"
      "other-activities\n"
      "other-receivers\n"
      "other-services\n"
      "supports-screens: 'small' 'normal' 'large' 'xlarge'\n"
      "supports-any-density: 'true'\n"
      "locales:\n"
      "densities:\n",
      r.out);
}

// The counterpart of the previous test: the filters name the right actions, but the conditions
// around them are not met, so an action alone must not earn a role.
TEST(DumpBadgingTest, RolesNeedTheirBindPermissionAndPaymentGroup) {
  XmlBuilder apdu;
  // Only the "other" category is present, so this document does not make its service a payment
  // service. Unlike the earlier one it opens no namespace, although its attribute still carries
  // the URI.
  apdu.startElement("", "host-apdu-service", {}, 1)
      .startElement("", "aid-group", {str("category", kCategory, "other")}, 2)
      .endElement("", "aid-group", 2)
      .endElement("", "host-apdu-service", 3);
  // The filter is put before the children in more. No permission attribute is set, which is the
  // condition the accessibility, print and card services here fail. They can share one name
  // because no line with it is checked.
  auto service = [](const std::string& action, std::vector<Node> more = {}) {
    more.insert(more.begin(), intentFilter({action}));
    return Node{"service", {name(".S")}, more};
  };
  // The receiver lacks its bind permission. The provider is exported, yet it has neither
  // grantUriPermissions nor the MANAGE_DOCUMENTS permission that the accepted provider in the
  // previous test has.
  const std::string m = manifest(
      {usesSdk(21),
       application({Node{"receiver",
                         {name(".Admin")},
                         {intentFilter({"quorvex.app.action.DEVICE_ADMIN_ENABLED"})}},
                    service("quorvex.accessibilityservice.AccessibilityService"),
                    service("quorvex.printservice.PrintService"),
                    service("quorvex.nfc.cardemulation.action.HOST_APDU_SERVICE",
                            {Node{"meta-data",
                                  {name("quorvex.nfc.cardemulation.host_apdu_service"),
                                   str("resource", kResource, "res/xml/apdu.xml")},
                                  {}}}),
                    Node{"provider",
                         {name(".P"), flag("exported", kExported, true)},
                         {intentFilter({"quorvex.content.action.DOCUMENTS_PROVIDER"})}}})});
  const RunResult r = badging(m, std::nullopt, {{"res/xml/apdu.xml", apdu.build(), false}});
  ASSERT_EQ(0, r.status) << r.err;
  // The prefix names no role, so a single role of any kind is enough to fail.
  EXPECT_EQ("", linesStartingWith(r.out, {"provides-component"}));
}

TEST(DumpBadgingTest, MetaDataWhenAsked) {
  // The second attribute is passed ready made, because its name and type are what the cases vary:
  // value or resource, and string, number, float or reference.
  auto metaData = [](const std::string& key, XmlAttr value) {
    return Node{"meta-data", {name(key), value}, {}};
  };
  // One entry for each way of printing. A string and an integer appear as they are, a float as its
  // raw bits (0x3f800000 is 1.0), and a reference is resolved: the title to the default text, the
  // icon to the 160 file.
  const std::string m = manifest(
      {usesSdk(21),
       application({metaData("text", str("value", kValue, "abc")),
                    metaData("count", num("value", kValue, 5)),
                    metaData("ratio", mivo_test::typedAttr(kNs, "value", mivo_test::kTypeFloat,
                                                           0x3f800000, kValue)),
                    metaData("title", ref("value", kValue, 0x7f010000)),
                    metaData("icon", ref("resource", kResource, 0x7f020000))})});
  // The same manifest without the option must run without error and print nothing about meta-data;
  // the second run below differs only in the option.
  const RunResult plain = badging(m, appTable());
  ASSERT_EQ(0, plain.status) << plain.err;
  EXPECT_EQ("", linesStartingWith(plain.out, {"meta-data"}));

  // The empty braces stand for no further entries and are needed to reach the options parameter.
  const RunResult r = badging(m, appTable(), {}, {"--include-meta-data"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "meta-data: name='text' value='abc'\n"
      "meta-data: name='count' value='5'\n"
      "meta-data: name='ratio' value='0x3f800000'\n"
      "meta-data: name='title' value='Example'\n"
      "meta-data: name='icon' resource='res/drawable-mdpi/icon.png'\n",
      linesStartingWith(r.out, {"meta-data"}));

  // Neither a value nor a resource: the report ends where the line got to.
  const RunResult bad =
      badging(manifest({usesSdk(21), application({metaData("k", str("label", kLabel, "x"))})}),
              std::nullopt, {}, {"--include-meta-data"});
  // The failing element has only a label. The output is compared whole, since the last line is cut
  // off after the name and has no line end, which linesStartingWith would have hidden by adding
  // one. What was printed before the failure stays in the output.
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ(
      "package: name='com.example.app' versionCode='' versionName=''\n"
      "sdkVersion:'21'\n"
      "application: label='' icon=''\n"
      "meta-data: name='k' ",
      bad.out);
}

// Sizes and density come from three sources: defaults that depend on the level, explicit flags,
// and the smallest width, which decides only if no size flag is given.
TEST(DumpBadgingTest, SupportedScreens) {
  struct Case {
    const char* what;
    // 0 means that no uses-sdk element is written, not that a level of 0 is declared.
    uint32_t targetSdk;
    std::vector<XmlAttr> attrs;
    std::string lines;
  };
  // At level 4 the defaults lack 'xlarge', which is present at 21. A width of 600 alone fits none
  // of the sizes; with a compatible width of 720 it fits 'xlarge'. At level 0 a width of 320 gives
  // 'normal' and turns any-density on, though the default there is off. In the last case
  // xlargeScreens is given, so the width of 600 is printed but no longer decides.
  const Case cases[] = {
      {"defaults at level 4",
       4,
       {},
       "supports-screens: 'small' 'normal' 'large'\nsupports-any-density: 'true'\n"},
      {"small screens and any density refused",
       21,
       {flag("smallScreens", kSmallScreens, false), flag("anyDensity", kAnyDensity, false)},
       "supports-screens: 'normal' 'large' 'xlarge'\nsupports-any-density: 'false'\n"},
      {"large screens asked for at level 0",
       0,
       {flag("largeScreens", kLargeScreens, true)},
       "supports-screens: 'normal' 'large'\nsupports-any-density: 'false'\n"},
      {"smallest width above every size",
       21,
       {num("requiresSmallestWidthDp", kRequiresSmallestWidthDp, 600)},
       "supports-screens:\nsupports-any-density: 'true'\nrequires-smallest-width:'600'\n"},
      {"smallest width with a compatible width",
       21,
       {num("requiresSmallestWidthDp", kRequiresSmallestWidthDp, 600),
        num("compatibleWidthLimitDp", kCompatibleWidthLimitDp, 720)},
       "supports-screens: 'xlarge'\nsupports-any-density: 'true'\n"
       "requires-smallest-width:'600'\ncompatible-width-limit:'720'\n"},
      {"smallest width decides at level 0",
       0,
       {num("requiresSmallestWidthDp", kRequiresSmallestWidthDp, 320),
        num("largestWidthLimitDp", kLargestWidthLimitDp, 480)},
       "supports-screens: 'normal'\nsupports-any-density: 'true'\n"
       "requires-smallest-width:'320'\nlargest-width-limit:'480'\n"},
      {"a size given leaves the smallest width alone",
       21,
       {flag("xlargeScreens", kXLargeScreens, false),
        num("requiresSmallestWidthDp", kRequiresSmallestWidthDp, 600)},
       "supports-screens: 'small' 'normal' 'large'\nsupports-any-density: 'true'\n"
       "requires-smallest-width:'600'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Node> children;
    // Omitting the element is the only way to get the behaviour of a package without a level,
    // which two of the cases depend on.
    if (c.targetSdk > 0) children.push_back(usesSdk(c.targetSdk));
    children.push_back(Node{"supports-screens", c.attrs, {}});
    const RunResult r = badging(manifest(children));
    ASSERT_EQ(0, r.status) << r.err;
    // "requires-" picks the smallest width line; the width limits need prefixes of their own. A
    // limit that was not given must not be printed, and the comparison catches that as well.
    EXPECT_EQ(c.lines,
              linesStartingWith(r.out, {"supports-screens", "supports-any-density", "requires-",
                                        "compatible-width", "largest-width"}));
  }
}

TEST(DumpBadgingTest, CompatibleScreensAndWhatFollowsThem) {
  // Size and density are plain numbers here, printed back joined by a slash: screen(200, 160)
  // becomes '200/160'.
  auto screen = [](uint32_t size, uint32_t density) {
    return Node{
        "screen",
        {num("screenSize", kScreenSize, size), num("screenDensity", kScreenDensity, density)},
        {}};
  };
  // The middle screen has size 0 and must be left out without leaving a stray comma. The activity
  // comes afterwards to show that the next line of the report starts properly.
  const std::string m = manifest(
      {usesSdk(21),
       Node{"compatible-screens", {}, {screen(200, 160), screen(0, 240), screen(300, 480)}},
       application({launcherActivity(".Main")})});
  const RunResult r = badging(m);
  ASSERT_EQ(0, r.status) << r.err;
  // The launchable-activity prefix matches only at the start of a line. If the list of screens did
  // not end its line, the activity would be stuck to it and the expected second line would be
  // missing.
  EXPECT_EQ(
      "compatible-screens:'200/160','300/480'\n"
      "launchable-activity: name='com.example.app.Main'  label='' icon=''\n",
      linesStartingWith(r.out, {"compatible-screens", "launchable-activity"}));
}

// The architectures are taken from the directory names under lib/, and multiArch decides whether
// they are split into a main and an alternative list.
TEST(DumpBadgingTest, NativeCodeFromLibraryDirectories) {
  struct Case {
    const char* what;
    // Directory names in the order they are packed. The report is expected to sort them, so the
    // cases deliberately put armeabi-v7a or x86 first.
    std::vector<std::string> abis;
    bool multiArch;
    std::string lines;
  };
  // With multiArch, one 64-bit architecture moves to native-code and the rest go to
  // alt-native-code. Given x86, arm64-v8a and x86_64, the x86_64 one is chosen and arm64-v8a joins
  // x86 in the second list. Without 64-bit code everything stays in native-code, and with no
  // libraries neither line is printed.
  const Case cases[] = {
      {"multi-arch names its 64-bit code first",
       {"armeabi-v7a", "arm64-v8a"},
       true,
       "native-code: 'arm64-v8a'\nalt-native-code: 'armeabi-v7a'\n"},
      {"single arch lists them all",
       {"armeabi-v7a", "arm64-v8a"},
       false,
       "native-code: 'arm64-v8a' 'armeabi-v7a'\n"},
      {"x86_64 goes before arm64-v8a",
       {"x86", "arm64-v8a", "x86_64"},
       true,
       "native-code: 'x86_64'\nalt-native-code: 'arm64-v8a' 'x86'\n"},
      {"multi-arch without 64-bit code", {"armeabi"}, true, "native-code: 'armeabi'\n"},
      {"no native code", {}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ZipEntrySpec> entries;
    // The content is just the three letters ELF, which is no complete library, so these cases can
    // only depend on the path.
    for (const std::string& abi : c.abis) entries.push_back({"lib/" + abi + "/libapp.so", "ELF"});
    const RunResult r =
        badging(manifest({usesSdk(21), application({}, {flag("multiArch", 0, c.multiArch)})}),
                std::nullopt, entries);
    ASSERT_EQ(0, r.status) << r.err;
    // Both prefixes are needed: matching is from the start of the line, so "native-code" does not
    // pick "alt-native-code".
    EXPECT_EQ(c.lines, linesStartingWith(r.out, {"native-code", "alt-native-code"}));
  }
}

// Text from the package is escaped, so that it can neither end its line nor
// its double quotes: a distribution tool reading the report line by line
// sees no line the package did not earn.
TEST(DumpBadgingTest, PackageTextCannotForgeLines) {
  // Holds a line break followed by text that looks like a report line, then double quotes and a
  // backslash, the characters whose escaping is checked.
  const std::string evil = "evil\nforged:'x' \"q\" \\";
  // The text as it must appear: the line break becomes a backslash and an n, double quotes and
  // backslashes each get a backslash in front, and single quotes stay as they are.
  const std::string escaped = "evil\\nforged:'x' \\\"q\\\" \\\\";
  // Puts the same text under 0x7f010000 twice, once as the default label and once under a locale
  // whose language contains a line break. Text that comes from the table is thereby escaped by the
  // same measure as text from the manifest.
  auto table = [&] {
    using namespace mivo_test;
    ConfigSpec hostileLocale;
    hostileLocale.language = "e\n";
    PackageSpec pkg;
    pkg.types.push_back(
        TypeSpec{"string",
                 {0x4},
                 {TypeChunkSpec{{}, {simple("label", strValue(evil))}},
                  TypeChunkSpec{hostileLocale, {simple("label", strValue(evil))}}}});
    TableSpec spec;
    spec.packages.push_back(pkg);
    return makeTable(spec);
  };
  struct Case {
    const char* what;
    std::vector<Node> children;
    // May hold a package attribute of its own, in which case it must be the first one; the loop
    // looks nowhere else.
    std::vector<XmlAttr> manifestAttrs;
    std::vector<ZipEntrySpec> entries;
  };
  // For attributes without a namespace. It captures by reference and is used only while the cases
  // are being built.
  const auto plain = [&](const std::string& attr) { return mivo_test::stringAttr("", attr, evil); };
  // Each case puts the text in a different place that the report prints from, so a new printed
  // value needs a new case here to be covered. The last one uses a directory name inside the
  // package and leaves the manifest ordinary.
  const Case cases[] = {
      {"package name", {}, {mivo_test::stringAttr("", "package", evil)}, {}},
      {"version name", {}, {str("versionName", kVersionName, evil)}, {}},
      {"split", {}, {plain("split")}, {}},
      {"platform build version name", {}, {plain("platformBuildVersionName")}, {}},
      {"platform build version code", {}, {plain("platformBuildVersionCode")}, {}},
      {"compile code name",
       {},
       {str("compileSdkVersionCodename", kCompileSdkVersionCodename, evil)},
       {}},
      {"sdk code names",
       {Node{"uses-sdk",
             {str("minSdkVersion", kMinSdk, evil), str("targetSdkVersion", kTargetSdk, evil)},
             {}}},
       {},
       {}},
      {"application label and icon",
       {application({}, {ref("label", kLabel, 0x7f010000), str("icon", kIcon, evil),
                         str("banner", kBanner, evil)})},
       {},
       {}},
      {"launchable activity",
       {application({launcherActivity(evil, {str("label", kLabel, evil), str("icon", kIcon, evil),
                                             str("banner", kBanner, evil)})})},
       {},
       {}},
      {"permission", {usesPermission(evil)}, {}, {}},
      {"permission features",
       {usesPermission("p", {str("requiredFeature", kRequiredFeature, evil),
                             str("requiredNotFeature", kRequiredNotFeature, evil)})},
       {},
       {}},
      {"sdk-23 permission", {Node{"uses-permission-sdk-23", {name(evil)}, {}}}, {}, {}},
      {"feature", {Node{"uses-feature", {name(evil)}, {}}}, {}, {}},
      {"feature group label and feature",
       {Node{"feature-group",
             {str("label", kLabel, evil)},
             {Node{"uses-feature", {name(evil)}, {}}}}},
       {},
       {}},
      {"named elements",
       {Node{"uses-package", {name(evil)}, {}}, Node{"original-package", {name(evil)}, {}},
        Node{"supports-gl-texture", {name(evil)}, {}},
        Node{"package-verifier", {name(evil), str("publicKey", kPublicKey, evil)}, {}}},
       {},
       {}},
      {"input types", {Node{"supports-input", {}, {Node{"input-type", {name(evil)}, {}}}}}, {}, {}},
      {"library and meta-data",
       {application({Node{"uses-library", {name(evil)}, {}},
                     Node{"meta-data", {name(evil), str("value", kValue, evil)}, {}}})},
       {},
       {}},
      {"native code directory", {}, {}, {{"lib/" + evil + "/libapp.so", "ELF"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XmlAttr> attrs = c.manifestAttrs;
    // The root is assembled here and not with manifest(), which would put a second package
    // attribute beside the one under test.
    Node root{"manifest", attrs, c.children};
    // The emptiness check must come first, because attrs[0] is not valid on an empty vector. Cases
    // that bring no package of their own get an ordinary one, without which they would not be
    // testing the intended value alone.
    if (attrs.empty() || attrs[0].name != "package") {
      root.attrs.insert(root.attrs.begin(), mivo_test::stringAttr("", "package", "com.example"));
    }
    // Meta-data is switched on for all cases so that the one with a meta-data element prints it;
    // the table is likewise packed whether or not the case refers to it.
    const RunResult r = badging(document(root), table(), c.entries, {"--include-meta-data"});
    ASSERT_EQ(0, r.status) << r.err;
    // Makes sure the text was really printed in its escaped form. Without this, a report that
    // dropped the value would pass the next check for the wrong reason.
    EXPECT_NE(std::string::npos, r.out.find(escaped)) << r.out;
    // A line beginning with "forged" can only come from a line break that was passed through
    // unescaped.
    EXPECT_EQ("", linesStartingWith(r.out, {"forged", "\""})) << r.out;
  }
}

// Checks that a value of the wrong type or a missing one stops the report with status 1 and a
// message giving the element's line and the attribute.
TEST(DumpBadgingTest, BadManifestValuesFailWithTheirMessage) {
  struct Case {
    const char* what;
    std::vector<Node> children;
    std::vector<XmlAttr> manifestAttrs;
    std::string err;
    // The default lets the cases leave the options out while the struct can still be initialised
    // with braces. Only the meta-data case needs one, since those elements are not printed without
    // it.
    std::vector<std::string> options = {};
  };
  // A number where a string is needed. The type decides and not the look of the value, just as the
  // string "7" is refused as a version code.
  const XmlAttr labelNumber = num("label", kLabel, 3);
  const std::string notString = "attribute is not a string value";
  const std::string notInteger = "attribute is not an integer value";
  // The line in each message follows from emit's numbering: 1 for the manifest, 2 for its first
  // child and 3 for a grandchild. The action case reaches 5 by way of application, activity and
  // filter. An invalid install location is the exception and is reported without a position. The
  // messages are compared exactly, down to the missing space after "for service:" and the blank
  // left where no reason is known.
  const Case cases[] = {
      {"version code",
       {},
       {str("versionCode", kVersionCode, "7")},
       "QuorvexManifest.xml:1: error: ERROR getting 'quorvex:versionCode' attribute: " +
           notInteger + "\n"},
      {"version name reference",
       {},
       {ref("versionName", kVersionName, 0x7f0f0000)},
       "QuorvexManifest.xml:1: error: ERROR getting 'quorvex:versionName' attribute: attribute "
       "value reference does not exist\n"},
      {"compile level",
       {},
       {str("compileSdkVersion", kCompileSdkVersion, "28")},
       "QuorvexManifest.xml:1: error: ERROR getting 'quorvex:compileSdkVersion' attribute: " +
           notInteger + "\n"},
      {"install location",
       {},
       {num("installLocation", kInstallLocation, 3)},
       "Invalid installLocation 3\n"},
      {"minimum level",
       {Node{"uses-sdk", {ref("minSdkVersion", kMinSdk, 0x7f0f0000)}, {}}},
       {},
       "QuorvexManifest.xml:2: error: ERROR getting 'quorvex:minSdkVersion' attribute: attribute "
       "value reference does not exist\n"},
      {"permission without name",
       {Node{"uses-permission", {}, {}}},
       {},
       "QuorvexManifest.xml:2: error: ERROR: missing 'quorvex:name' for uses-permission\n"},
      {"sdk-23 permission name",
       {Node{"uses-permission-sdk-m", {num("name", kName, 1)}, {}}},
       {},
       "QuorvexManifest.xml:2: error: ERROR getting 'quorvex:name' attribute: " + notString + "\n"},
      {"package without name",
       {Node{"uses-package", {}, {}}},
       {},
       "QuorvexManifest.xml:2: error: ERROR getting 'quorvex:name' attribute: \n"},
      {"feature group label",
       {Node{"feature-group", {labelNumber}, {}}},
       {},
       "QuorvexManifest.xml:2: error: ERROR getting 'quorvex:label' attribute: " + notString +
           "\n"},
      {"feature required",
       {Node{"uses-feature", {name("f"), str("required", kRequired, "no")}, {}}},
       {},
       "QuorvexManifest.xml:2: error: failed to read attribute 'quorvex:required': " + notInteger +
           "\n"},
      {"application icon",
       {application({}, {num("icon", kIcon, 1)})},
       {},
       "QuorvexManifest.xml:2: error: ERROR getting 'quorvex:icon' attribute: " + notString + "\n"},
      {"activity label",
       {application({Node{"activity", {name(".A"), labelNumber}, {}}})},
       {},
       "QuorvexManifest.xml:3: error: ERROR getting 'quorvex:label' attribute: " + notString +
           "\n"},
      {"service name", {application({Node{"service", {num("name", kName, 1)}, {}}})}, {},
       "QuorvexManifest.xml:3: error: ERROR getting 'quorvex:name' attribute for service:" +
           notString + "\n"},
      {"provider exported",
       {application({Node{"provider", {name(".P"), str("exported", kExported, "yes")}, {}}})},
       {},
       "QuorvexManifest.xml:3: error: ERROR getting 'quorvex:exported' attribute for provider: " +
           notInteger + "\n"},
      {"input type without name",
       {Node{"supports-input", {}, {Node{"input-type", {}, {}}}}},
       {},
       "QuorvexManifest.xml:3: error: ERROR getting 'quorvex:name' attribute: \n"},
      {"meta-data without value",
       {application({Node{"meta-data", {name("k")}, {}}})},
       {},
       "QuorvexManifest.xml:3: error: ERROR getting 'quorvex:value' or 'quorvex:resource' "
       "attribute for meta-data: error print resolved resource attribute\n",
       {"--include-meta-data"}},
      {"action name",
       {application(
           {Node{"activity",
                 {name(".A")},
                 {Node{"intent-filter", {}, {Node{"action", {num("name", kName, 1)}, {}}}}}}})},
       {},
       "QuorvexManifest.xml:5: error: ERROR getting 'quorvex:name' attribute: " + notString + "\n"},
      {"card emulation document missing",
       {application({Node{"service",
                          {name(".Pay")},
                          {Node{"meta-data",
                                {name("quorvex.nfc.cardemulation.host_apdu_service"),
                                 str("resource", kResource, "res/xml/none.xml")},
                                {}}}}})},
       {},
       "QuorvexManifest.xml:4: error: ERROR getting AID category for service '.Pay'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string doc = manifest(c.children, c.manifestAttrs);
    const std::string& err = c.err;
    const RunResult r = badging(doc, std::nullopt, {}, c.options);
    EXPECT_EQ(1, r.status) << r.out;
    // Warnings of the readers may come first; the report's message is last.
    ASSERT_GE(r.err.size(), err.size()) << r.err;
    // Compares the end of the error output only. The size check before it is an ASSERT because the
    // subtraction is unsigned: with a shorter output it would wrap to a huge position and substr
    // would throw.
    EXPECT_EQ(err, r.err.substr(r.err.size() - err.size())) << r.err;
  }

  // The document is well formed but has the wrong root, so it is built with document() directly.
  // This time the error output is compared whole, which means nothing else may be reported.
  const RunResult r = badging(document(Node{"application", {}, {}}));
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_EQ("QuorvexManifest.xml:1: error: ERROR: manifest does not start with <manifest> tag\n",
            r.err);
}

// A receiver or service whose permission cannot be read is reported, and
// the rest of the report still follows.
TEST(DumpBadgingTest, UnreadableComponentPermissionIsReportedAndSkipped) {
  const std::string m = manifest(
      {usesSdk(21),
       application({Node{"receiver", {name(".R"), num("permission", kPermission, 1)}, {}},
                    Node{"service", {name(".S"), num("permission", kPermission, 2)}, {}}})});
  const RunResult r = badging(m);
  // Status 0 sets this case apart from the failures above: both messages appear, so the first one
  // has not ended the run.
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "QuorvexManifest.xml:4: error: ERROR getting 'quorvex:permission' attribute for receiver "
      "'.R': attribute is not a string value\n"
      "QuorvexManifest.xml:5: error: ERROR getting 'quorvex:permission' attribute for service "
      "'.S': attribute is not a string value\n",
      r.err);
  // The line breaks around the text make it match whole lines standing next to each other. Both
  // components are still counted as ordinary ones although their permissions could not be read.
  EXPECT_NE(std::string::npos, r.out.find("\nother-receivers\nother-services\n")) << r.out;
}
