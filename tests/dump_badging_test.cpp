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

const std::string kNs = "http://schemas.quorvex.com/vix/res/quorvex";

// Platform attribute identifiers the manifests below use.
enum : uint32_t {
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

XmlAttr str(const std::string& name, uint32_t id, const std::string& value) {
  return mivo_test::stringAttr(kNs, name, value, id);
}
XmlAttr num(const std::string& name, uint32_t id, uint32_t value) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeIntDec, value, id);
}
XmlAttr flag(const std::string& name, uint32_t id, bool value) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeIntBoolean, value ? 0xFFFFFFFF : 0, id);
}
XmlAttr ref(const std::string& name, uint32_t id, uint32_t target) {
  return mivo_test::typedAttr(kNs, name, mivo_test::kTypeReference, target, id);
}
XmlAttr name(const std::string& value) { return str("name", kName, value); }

// An element of a manifest with its children, written depth first, one
// line per element.
struct Node {
  std::string tag;
  std::vector<XmlAttr> attrs;
  std::vector<Node> children;
};

void emit(XmlBuilder& b, const Node& node, uint32_t* line) {
  const uint32_t at = (*line)++;
  b.startElement("", node.tag, node.attrs, at);
  for (const Node& child : node.children) emit(b, child, line);
  b.endElement("", node.tag, at);
}

// A document with the platform namespace declared around `root` (line 1).
std::string document(const Node& root) {
  XmlBuilder b;
  b.startNamespace("quorvex", kNs, 1);
  uint32_t line = 1;
  emit(b, root, &line);
  b.endNamespace("quorvex", kNs, line);
  return b.build();
}

// A manifest of package com.example.app with the given attributes and
// children; the manifest element is line 1, its children follow one per line.
std::string manifest(std::vector<Node> children, std::vector<XmlAttr> attrs = {}) {
  attrs.insert(attrs.begin(), mivo_test::stringAttr("", "package", "com.example.app"));
  return document(Node{"manifest", attrs, children});
}

Node usesSdk(std::optional<uint32_t> minSdk, std::optional<uint32_t> targetSdk = std::nullopt) {
  Node n{"uses-sdk", {}, {}};
  if (minSdk) n.attrs.push_back(num("minSdkVersion", kMinSdk, *minSdk));
  if (targetSdk) n.attrs.push_back(num("targetSdkVersion", kTargetSdk, *targetSdk));
  return n;
}
Node usesPermission(const std::string& permission, std::vector<XmlAttr> more = {}) {
  more.insert(more.begin(), name(permission));
  return Node{"uses-permission", more, {}};
}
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
  TempDir dir;
  entries.insert(entries.begin(), {"QuorvexManifest.xml", manifestBytes, true});
  if (table) entries.push_back({"resources.arsc", *table, false});
  const std::string pkg = dir.file("app.vix");
  mivo_test::writeFile(pkg, makeZip(entries));
  std::vector<std::string> args = {"dump"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("badging");
  args.push_back(pkg);
  return runMivo(args);
}

// The report's lines that start with one of `prefixes`, in order.
std::string linesStartingWith(const std::string& out, const std::vector<std::string>& prefixes) {
  std::istringstream in(out);
  std::string line, picked;
  while (std::getline(in, line)) {
    for (const std::string& p : prefixes) {
      if (line.compare(0, p.size(), p) == 0) {
        picked += line + "\n";
        break;
      }
    }
  }
  return picked;
}

std::string featureLines(const std::string& out) {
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
  ConfigSpec de, fr, mdpi, hdpi, xhdpi;
  de.language = "de";
  de.region = "DE";
  fr.language = "fr";
  fr.region = "CA";
  mdpi.density = 160;
  hdpi.density = 240;
  xhdpi.density = 320;
  PackageSpec pkg;
  pkg.types.push_back(TypeSpec{
      "string",
      {0x4, 0},
      {TypeChunkSpec{{}, {simple("app_name", strValue("Example")), simple("version", strValue("2.1"))}},
       TypeChunkSpec{de, {simple("app_name", strValue("Beispiel"))}},
       TypeChunkSpec{fr, {simple("app_name", strValue("Exemple"))}}}});
  pkg.types.push_back(TypeSpec{
      "drawable",
      {0x100, 0},
      {TypeChunkSpec{mdpi, {simple("icon", strValue("res/drawable-mdpi/icon.png"))}},
       TypeChunkSpec{hdpi, {simple("icon", strValue("res/drawable-hdpi/icon.png"))}},
       TypeChunkSpec{xhdpi, {simple("icon", strValue("res/drawable-xhdpi/icon.png"))}},
       TypeChunkSpec{{}, {std::nullopt, simple("banner", strValue("res/drawable/banner.png"))}}}});
  pkg.types.push_back(TypeSpec{
      "integer", {0}, {TypeChunkSpec{{}, {simple("location", intValue(kTypeIntDec, 1))}}}});
  TableSpec spec;
  spec.packages.push_back(pkg);
  return makeTable(spec);
}

}  // namespace

TEST(DumpBadgingTest, ReportsIdentityLabelsIconsAndSummaries) {
  const std::string m = manifest(
      {usesSdk(9, 21),
       application({launcherActivity(".Main")}, {ref("label", kLabel, 0x7f010000),
                                                 ref("icon", kIcon, 0x7f020000)})},
      {num("versionCode", kVersionCode, 7), ref("versionName", kVersionName, 0x7f010001),
       mivo_test::stringAttr("", "platformBuildVersionName", "9"),
       mivo_test::stringAttr("", "platformBuildVersionCode", "28"),
       num("compileSdkVersion", kCompileSdkVersion, 28),
       str("compileSdkVersionCodename", kCompileSdkVersionCodename, "Plum"),
       ref("installLocation", kInstallLocation, 0x7f030000)});
  const RunResult r = badging(m, appTable());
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

TEST(DumpBadgingTest, LegacyPackageGetsThePermissionsAndScreensOfOldPlatforms) {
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

TEST(DumpBadgingTest, PlatformLevelsAndTheirCodeName) {
  struct Case {
    const char* what;
    Node usesSdk;
    std::string sdkLines;
    bool impliesLegacyPermissions;
  };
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
      {"numbers", Node{"uses-sdk",
                       {num("minSdkVersion", kMinSdk, 3), num("maxSdkVersion", kMaxSdk, 25),
                        num("targetSdkVersion", kTargetSdk, 2)},
                       {}},
       "sdkVersion:'3'\nmaxSdkVersion:'25'\ntargetSdkVersion:'2'\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = badging(manifest({c.usesSdk}));
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.sdkLines,
              linesStartingWith(r.out, {"sdkVersion", "maxSdkVersion", "targetSdkVersion"}));
    EXPECT_EQ(c.impliesLegacyPermissions,
              r.out.find("reason='targetSdkVersion < 4'") != std::string::npos)
        << r.out;
  }
  // The target level never lowers the level the minimum gave.
  const RunResult r = badging(manifest(
      {usesSdk(21, 19), usesPermission("quorvex.permission.ACCESS_FINE_LOCATION")}));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(std::string::npos, r.out.find("location.gps")) << r.out;
}

TEST(DumpBadgingTest, PermissionsWithTheirImpliedCompanions) {
  struct Case {
    const char* what;
    std::vector<Node> children;
    std::string lines;
  };
  const std::string p = "quorvex.permission.";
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
    EXPECT_EQ(c.lines,
              linesStartingWith(r.out, {"uses-permission", "uses-implied-permission",
                                        "optional-permission"}));
  }
}

TEST(DumpBadgingTest, ImpliedFeaturesWithTheirReasons) {
  struct Case {
    const char* what;
    std::vector<Node> children;
    std::string features;
  };
  const std::string p = "quorvex.permission.";
  const std::string faketouch =
      "  uses-feature: name='quorvex.hardware.faketouch'\n"
      "  uses-implied-feature: name='quorvex.hardware.faketouch' reason='default feature for all "
      "apps'\n";
  auto usesFeature = [](const std::string& feature, std::vector<XmlAttr> more = {}) {
    more.insert(more.begin(), name(feature));
    return Node{"uses-feature", more, {}};
  };
  auto activity = [](uint32_t orientation) {
    return Node{"activity",
                {name(".A"), num("screenOrientation", kScreenOrientation, orientation)},
                {}};
  };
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
      {"bluetooth at level 4", {usesSdk(4), usesPermission(p + "BLUETOOTH_ADMIN")},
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
       {usesSdk(21),
        Node{"uses-feature", {num("glEsVersion", kGlEsVersion, 0x20000)}, {}},
        usesFeature("quorvex.hardware.opengles.aep"),
        usesFeature("quorvex.hardware.vulkan.level", {num("version", 0, 1)}),
        usesFeature("quorvex.hardware.camera.flash", {flag("required", kRequired, false)}),
        usesFeature("quorvex.hardware.location.gps"),
        usesFeature("quorvex.hardware.touchscreen")},
       "feature-group: label=''\n"
       "  uses-gl-es: '0x30001'\n"
       "  uses-feature-not-required: name='quorvex.hardware.camera.flash'\n"
       "  uses-feature: name='quorvex.hardware.location'\n"
       "  uses-feature: name='quorvex.hardware.location.gps'\n"
       "  uses-feature: name='quorvex.hardware.opengles.aep'\n"
       "  uses-feature: name='quorvex.hardware.touchscreen'\n"
       "  uses-feature: name='quorvex.hardware.vulkan.level' version='1'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = badging(manifest(c.children));
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.features, featureLines(r.out));
  }
}

TEST(DumpBadgingTest, FeatureGroupsTakeTheCommonFeatures) {
  auto usesFeature = [](std::vector<XmlAttr> attrs) { return Node{"uses-feature", attrs, {}}; };
  const std::string m = manifest(
      {usesSdk(21), usesPermission("quorvex.permission.CAMERA"),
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
  ASSERT_EQ(0, empty.status) << empty.err;
  EXPECT_EQ("", featureLines(empty.out));
}
