// The package command's manifest, end to end: what the options change in
// the compiled manifest, the manifests of configuration splits, and the
// checks of the names a manifest declares. Apps are compiled against a small
// platform package made by the test support, with the framework's
// attribute identifiers.
#include <gtest/gtest.h>

#include <string>

#include "PackageApp.h"
#include "PlatformPackageFixture.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;

// An app with `manifest` (and `files`) and the platform package beside it.
struct ManifestApp {
  // The resource files go to the PackageApp first; the body then adds the manifest and a platform
  // package made for this app. By the time the constructor ends, everything package() needs is on
  // disk.
  explicit ManifestApp(const std::string& manifest,
                       const std::vector<std::pair<std::string, std::string>>& files = {})
      : app(files) {
    app.write(
        {{"QuorvexManifest.xml", manifest}, {"platform.vix", mivo_test::makePlatformPackage()}});
  }

  // `extra` is a copy, so -I and the platform's path can be put in front of it without touching
  // the caller's list. The platform is what gives the quorvex: attributes their identifiers.
  RunResult package(std::vector<std::string> extra) const {
    extra.insert(extra.begin(), {"-I", app.path("platform.vix")});
    return app.package(extra);
  }

  // The compiled manifest as `dump xmltree` prints it.
  std::string xmltree(const std::string& vix = "out.vix",
                      const std::string& entry = "QuorvexManifest.xml") const {
    const RunResult r = app.run({"dump", "xmltree", "$A/" + vix, entry});
    // A failed dump is returned as text instead of stopping the test, so the reason appears in the
    // message of whichever comparison then fails.
    return r.status == 0 ? r.out : "dump failed: " + r.err;
  }

  // Open to the tests, which use it for other dumps, for paths and for shortening messages.
  PackageApp app;
};

// The line that opens a dump of a manifest using the quorvex namespace, shared by the tests that
// compare a whole tree.
const char kNsLine[] = "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n";

TEST(PackageManifestTest, VersionOptions) {
  // The third argument adds attributes to the manifest element itself, so this manifest already
  // has version code 3 before any option is applied.
  const std::string withCode = manifestXml("com.a", "", "\n    quorvex:versionCode=\"3\"");
  // The rows give the order of precedence. An option fills in a missing version, but a value in
  // the manifest wins: with 3 there and 5 on the command line, 3 stays. --replace-version turns
  // that round, and --error-on-failed-insert makes the conflict an error.
  struct Case {
    std::string manifest;
    std::vector<std::string> args;
    int status;
    std::string versionLine;  // in the compiled manifest
    std::string err;
  } cases[] = {
      {manifestXml("com.a"),
       {"--version-code", "5"},
       0,
       "A: quorvex:versionCode(0x0101021b)=(type 0x10)0x5",
       ""},
      {withCode,
       {"--version-code", "5"},
       0,
       "A: quorvex:versionCode(0x0101021b)=(type 0x10)0x3",
       ""},
      {withCode,
       {"--version-code", "5", "--replace-version"},
       0,
       "A: quorvex:versionCode(0x0101021b)=(type 0x10)0x5",
       ""},
      {withCode,
       {"--version-code", "5", "--error-on-failed-insert"},
       1,
       "",
       "Error: QuorvexManifest.xml already defines versionCode (in "
       "http://schemas.quorvex.com/vix/res/quorvex); cannot insert new value 5.\n"},
      {manifestXml("com.a"),
       {"--version-name", "2.0b"},
       0,
       "A: quorvex:versionName(0x0101021c)=\"2.0b\" (Raw: \"2.0b\")",
       ""},
  };
  for (const Case& c : cases) {
    // A new app for each row, so a package written by an earlier row cannot satisfy the check of a
    // later one.
    ManifestApp m(c.manifest);
    const RunResult r = m.package(c.args);
    EXPECT_EQ(c.status, r.status) << c.args[0] << ": " << r.err;
    // Successful rows expect an empty text, so keeping the manifest's own value must happen
    // without a warning.
    EXPECT_EQ(c.err, r.err);
    // A failed row has no compiled manifest to look at, and its versionLine is empty.
    if (c.status == 0) {
      EXPECT_NE(std::string::npos, m.xmltree().find(c.versionLine)) << m.xmltree();
    }
  }
}

TEST(PackageManifestTest, SdkLevelsAndPlatformVersion) {
  ManifestApp m(manifestXml("com.a", "    <application/>\n"));
  RunResult r = m.package({"--min-sdk-version", "21", "--target-sdk-version", "26"});
  ASSERT_EQ(0, r.status) << r.err;
  // uses-sdk comes first; the platform's version is recorded.
  EXPECT_EQ(std::string(kNsLine) +
                "  E: manifest (line=2)\n"
                "    A: quorvex:compileSdkVersion(0x01010572)=(type 0x10)0x1a\n"
                "    A: quorvex:compileSdkVersionCodename(0x01010573)=\"8.0\" (Raw: \"8.0\")\n"
                "    A: package=\"com.a\" (Raw: \"com.a\")\n"
                // Values of attributes without an identifier are typed as
                // they read; their text stays.
                "    A: platformBuildVersionCode=(type 0x10)0x1a (Raw: \"26\")\n"
                "    A: platformBuildVersionName=(type 0x4)0x41000000 (Raw: \"8.0\")\n"
                "    E: uses-sdk (line=0)\n"
                "      A: quorvex:minSdkVersion(0x0101020c)=(type 0x10)0x15\n"
                "      A: quorvex:targetSdkVersion(0x01010270)=(type 0x10)0x1a\n"
                "    E: application (line=3)\n",
            m.xmltree());

  // A platform package itself records no platform version.
  ManifestApp system(manifestXml("quorvex", "    <application/>\n"));
  // The run differs from the first in the package name, quorvex, and in the -x option.
  r = system.package({"-x"});
  ASSERT_EQ(0, r.status) << r.err;
  // The search text is the common start of platformBuildVersionCode and platformBuildVersionName,
  // so it rules out both.
  EXPECT_EQ(std::string::npos, system.xmltree().find("platformBuildVersion")) << system.xmltree();
}

// The last minimum level of the manifest counts: from level 8 on, the table
// keeps its strings in UTF-8.
TEST(PackageManifestTest, LastMinimumSdkLevelChoosesTheStringEncoding) {
  // The same two levels in both orders show that position decides. With 7 then 14 the strings are
  // UTF-8; with 14 then 7 they are UTF-16. Taking the first, the highest or the lowest level would
  // fail at least one row.
  const struct {
    const char* first;
    const char* last;
    const char* value;
  } cases[] = {{"7", "14", "(string8) \"res/raw/notice.txt\""},
               {"14", "7", "(string16) \"res/raw/notice.txt\""}};
  for (const auto& c : cases) {
    // The raw file gives the resource table a string value, its path, whose encoding the dump can
    // show.
    ManifestApp m(
        manifestXml("com.a", std::string("    <uses-sdk quorvex:minSdkVersion=\"") + c.first +
                                 "\"/>\n    <uses-sdk quorvex:minSdkVersion=\"" + c.last +
                                 "\"/>\n"),
        {{"res/raw/notice.txt", "x"}});
    ASSERT_EQ(0, m.package({}).status);
    const RunResult r = m.app.run({"dump", "--values", "resources", "$A/out.vix"});
    EXPECT_NE(std::string::npos, r.out.find(c.value)) << c.last << "\n" << r.out;
  }
}

TEST(PackageManifestTest, DebugModeAndRenamedPackages) {
  // The names cover each form: "App" without a dot, ".Main" with a leading one, and the absolute
  // org.x.Alias. The intent-filter puts a relative name one level deeper, where it is not
  // completed.
  ManifestApp m(
      manifestXml("com.a",
                  "    <instrumentation quorvex:name=\".T\" quorvex:targetPackage=\"com.a\"/>\n"
                  "    <application quorvex:name=\"App\">\n"
                  "        <activity quorvex:name=\".Main\">\n"
                  "            <intent-filter quorvex:name=\".Nested\"/>\n"
                  "        </activity>\n"
                  "        <activity-alias quorvex:name=\"org.x.Alias\" "
                  "quorvex:targetActivity=\".Main\"/>\n"
                  "    </application>\n"));
  // Class names are completed with the original package, not the new one: the package becomes
  // com.b, yet ".Main" turns into com.a.Main. The classes themselves do not move when the
  // manifest's package is renamed.
  const RunResult r = m.package({"--debug-mode", "--rename-manifest-package", "com.b",
                                 "--rename-instrumentation-target-package", "com.t"});
  ASSERT_EQ(0, r.status) << r.err;
  const std::string tree = m.xmltree();
  // The leading spaces are part of each text, so a match also fixes how deep the attribute lies in
  // the tree. The order of the lines is not checked.
  for (const char* line : {
           "    A: package=\"com.b\" (Raw: \"com.b\")\n",
           "      A: quorvex:targetPackage(0x0101000b)=\"com.t\" (Raw: \"com.t\")\n",
           "      A: quorvex:name(0x01010003)=\"com.a.App\" (Raw: \"com.a.App\")\n",
           "      A: quorvex:debuggable(0x0101000f)=(type 0x12)0xffffffff\n",
           "        A: quorvex:name(0x01010003)=\"com.a.Main\" (Raw: \"com.a.Main\")\n",
           // Nested elements keep their names; absolute names stay.
           "          A: quorvex:name(0x01010003)=\".Nested\" (Raw: \".Nested\")\n",
           "        A: quorvex:name(0x01010003)=\"org.x.Alias\" (Raw: \"org.x.Alias\")\n",
           "        A: quorvex:targetActivity(0x0101000c)=\"com.a.Main\" (Raw: \"com.a.Main\")\n",
       }) {
    EXPECT_NE(std::string::npos, tree.find(line)) << line << "in\n" << tree;
  }

  // Without an application there is nothing to make debuggable.
  ManifestApp bare(manifestXml("com.a"));
  // The option is no error here: the build succeeds and the manifest is simply left without the
  // attribute.
  EXPECT_EQ(0, bare.package({"--debug-mode"}).status);
  EXPECT_EQ(std::string::npos, bare.xmltree().find("debuggable"));
}

TEST(PackageManifestTest, FeatureSplitNameAndConfigurationSplits) {
  // featureName becomes the split name of the main package with "feature_" in front, so "maps"
  // gives feature_maps. The version code is there to show what a configuration split takes over.
  ManifestApp m(manifestXml("com.a", "    <application/>\n",
                            " featureName=\"maps\" quorvex:versionCode=\"7\""),
                {{"res/drawable/d.png", mivo_test::tinyPng()},
                 {"res/drawable-hdpi/d.png", mivo_test::tinyPng()}});
  // This writes two packages: out.vix, and out_hdpi-v4.vix with the hdpi image.
  const RunResult r = m.package({"--split", "hdpi"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos,
            m.xmltree().find("    A: split=\"feature_maps\" (Raw: \"feature_maps\")\n"))
      << m.xmltree();
  // Density qualifiers imply their platform level, which the split names
  // carry.
  EXPECT_EQ("QuorvexManifest.xml res/drawable-hdpi-v4/d.png resources.arsc\n",
            mivo_test::zipNames(m.app.path("out_hdpi-v4.vix")));
  // The split's manifest is built new, hence line=0 throughout. It repeats the package name and
  // version code, names itself, and declares an application without code. In the split name the
  // '-' of hdpi-v4 becomes '_', while the file name keeps it.
  EXPECT_EQ(std::string(kNsLine) +
                "  E: manifest (line=0)\n"
                "    A: quorvex:versionCode(0x0101021b)=(type 0x10)0x7\n"
                "    A: package=\"com.a\" (Raw: \"com.a\")\n"
                "    A: split=\"config.hdpi_v4\" (Raw: \"config.hdpi_v4\")\n"
                "    E: application (line=0)\n"
                "      A: quorvex:hasCode(0x0101000e)=(type 0x12)0x0\n",
            m.xmltree("out_hdpi-v4.vix"));
}

TEST(PackageManifestTest, RoundIconFollowsNewerIcon) {
  // Only the icon has a v26 variant; the round icon has just the default one. Without the added
  // entry, a device at level 26 would pair the new icon with the old round one.
  ManifestApp m(manifestXml("com.a",
                            "    <application quorvex:icon=\"@drawable/ic\" "
                            "quorvex:roundIcon=\"@drawable/round\"/>\n"),
                {{"res/drawable/ic.png", mivo_test::tinyPng()},
                 {"res/drawable-v26/ic.png", mivo_test::tinyPng()},
                 {"res/drawable/round.png", mivo_test::tinyPng()}});
  RunResult r = m.package({});
  ASSERT_EQ(0, r.status) << r.err;
  r = m.app.run({"dump", "resources", "$A/out.vix"});
  // drawable/ic is 0x7f020000, drawable/round 0x7f020001: in v26 the round
  // icon is a reference to the icon.
  EXPECT_NE(std::string::npos, r.out.find("      config v26:\n"
                                          "        resource 0x7f020000 com.a:drawable/ic: t=0x03"))
      << r.out;
  // In this entry t=0x01 marks a reference and d is the identifier it points to, 0x7f020000, which
  // is drawable/ic. The icon's own entry above has t=0x03, a string holding the file's path.
  EXPECT_NE(std::string::npos,
            r.out.find("        resource 0x7f020001 com.a:drawable/round: t=0x01 d=0x7f020000"))
      << r.out;
}

TEST(PackageManifestTest, DeclaredNamesAreChecked) {
  struct Case {
    std::string body;
    // Holds every line of the message in order; a permission without a name, for instance, gives
    // two.
    std::string err;  // "" when the build succeeds
  } cases[] = {
      {"    <permission quorvex:name=\"com.example.permission.USE_ICONS\"/>\n"
       "    <permission-group quorvex:name=\"a.b-c\"/>\n",
       ""},
      {"    <permission quorvex:name=\"com.example.9LIVES\"/>\n",
       "$A/QuorvexManifest.xml:3: Permission name <com.example.9LIVES> is not a valid Java "
       "symbol\n"},
      // Only a group's last part turns '-' into '_'.
      {"    <permission-group quorvex:name=\"a-b.9c-d\"/>\n",
       "$A/QuorvexManifest.xml:3: Permission name <a-b.9c_d> is not a valid Java symbol\n"},
      {"    <permission/>\n",
       "$A/QuorvexManifest.xml:3: Tag <permission> missing required attribute name.\n"
       "$A/QuorvexManifest.xml:3: missing name attribute in element <permission>.\n"},
      {"    <application quorvex:process=\" x\"/>\n",
       "$A/QuorvexManifest.xml:3: Tag <application> attribute process has invalid character "
       "' '.\n"},
      {"    <application>\n        <activity quorvex:name=\"a/b\"/>\n    </application>\n",
       "$A/QuorvexManifest.xml:4: Tag <activity> attribute name has invalid character '/'.\n"},
      {"    <feature-group>\n        <uses-feature quorvex:required=\"false\"/>\n"
       "    </feature-group>\n",
       "$A/QuorvexManifest.xml:4: Tag <uses-feature> can not have quorvex:required=\"false\" "
       "when inside a <feature-group> tag.\n"},
  };
  for (const Case& c : cases) {
    ManifestApp m(manifestXml("com.a", c.body));
    const RunResult r = m.package({});
    // The expected status follows from the text: a row with a message must fail with 1, and a row
    // without one must succeed.
    EXPECT_EQ(c.err.empty() ? 0 : 1, r.status) << c.body << r.err;
    // relative() shortens the app's directory to "$A", so the messages can be compared whole. For
    // the row that succeeds this also demands that nothing is reported.
    EXPECT_EQ(c.err, m.app.relative(r.err)) << c.body;
  }
}

}  // namespace
