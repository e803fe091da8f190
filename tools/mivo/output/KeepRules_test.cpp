// Keep-rules from a manifest and resource files read from disk into a real
// input tree; the rules files are compared exactly.
#include "output/KeepRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cli/Bundle.h"
#include "input/MivoAssets.h"

namespace {

using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;

// Replaces every occurrence of `from` by "$T".
std::string relative(std::string text, const std::string& from) {
  // The search goes on from the place just replaced. `from` must not be empty, as an empty text is
  // found at every position and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "$T");
  }
  return text;
}

const char kManifest[] =
    R"(<manifest xmlns:q="http://schemas.quorvex.com/vix/res/quorvex" package="com.example">
  <application q:name=".App" q:backupAgent="Backup" q:process="main">
    <activity q:name=".Main" />
    <activity q:name="org.other.Main" q:process=":remote" />
    <service q:name="Sync" q:process="other" />
    <receiver q:name=".Main" />
    <provider q:name="bad name { }" />
    <meta-data q:name="not.Kept" />
    <activity />
  </application>
  <instrumentation q:name=".Tests" />
  <uses-feature q:name="not.Kept2" />
</manifest>
)";

// Each test gets its own temporary directory and Bundle. The usual order is files, then slurp,
// then rules, since slurp reads what files wrote and rules works on the tree slurp returns.
class KeepRulesTest : public ::testing::Test {
 protected:
  // Writes the files (path, contents) below the temporary directory.
  void files(const std::vector<std::pair<std::string, std::string>>& list) {
    for (const auto& [path, text] : list) {
      // Parent directories are created first, so a path such as "res/layout/main.xml" can be given
      // directly.
      std::filesystem::create_directories(std::filesystem::path(tmp.file(path)).parent_path());
      mivo_test::writeFile(tmp.file(path), text);
    }
  }

  // The tree of the manifest and the resource directories (the first one
  // given takes precedence, as on the command line).
  sp<MivoAssets> slurp(std::vector<std::string> resDirs) {
    manifest = tmp.file("QuorvexManifest.xml");
    bundle.setQuorvexManifestFile(manifest.c_str());
    resPaths.clear();
    // All strings are stored before the next loop takes pointers to them, because a growing vector
    // may move its strings and leave earlier pointers dangling.
    for (const std::string& d : resDirs) resPaths.push_back(tmp.file(d));
    for (const std::string& d : resPaths) bundle.addResourceSourceDir(d.c_str());
    sp<MivoAssets> assets = new MivoAssets();
    EXPECT_GT(assets->slurpFromArgs(&bundle), 0);
    return assets;
  }

  // Runs `write` with the rules going to a file, and returns the file.
  std::string rules(const sp<MivoAssets>& assets, bool mainKpl, quorvex::status_t expect = 0) {
    // Each mode has its own output file, so a test can ask for both without reading the rules of
    // the other. If no file was created the result is "(none)", which differs from an empty file.
    const std::string out = tmp.file(mainKpl ? "main.pro" : "all.pro");
    if (mainKpl) {
      bundle.setMainKplProguardFile(out.c_str());
      EXPECT_EQ(expect, writeMainKplProguardFile(&bundle, assets));
    } else {
      bundle.setProguardFile(out.c_str());
      EXPECT_EQ(expect, writeProguardFile(&bundle, assets));
    }
    return std::filesystem::exists(out) ? relative(mivo_test::readFile(out), tmp.path()) : "(none)";
  }

  mivo_test::TempDir tmp;
  Bundle bundle;
  // The path strings are members so that the pointers given to the bundle stay valid after slurp
  // returns.
  std::string manifest;
  std::vector<std::string> resPaths;
};

TEST_F(KeepRulesTest, ManifestComponents) {
  files({{"QuorvexManifest.xml", kManifest}});
  const sp<MivoAssets> assets = slurp({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      "# view $T/QuorvexManifest.xml:2\n"
      "-keep class com.example.App { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:2\n"
      "-keep class com.example.Backup { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:3\n"
      "# view $T/QuorvexManifest.xml:6\n"
      "-keep class com.example.Main { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:5\n"
      "-keep class com.example.Sync { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:11\n"
      "-keep class com.example.Tests { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:4\n"
      "-keep class org.other.Main { <init>(...); }\n\n",
      rules(assets, false));
  // The name has no dot, so the package is put in front before the check, and the warning shows
  // the joined name. A bad name costs its own rule, and the status stays 0.
  EXPECT_EQ(
      "$T/QuorvexManifest.xml:7: warning: no keep-rule for \"com.example.bad name { }\": not a "
      "valid class name\n",
      relative(testing::internal::GetCapturedStderr(), tmp.path()));

  // The main process: the application's process "main" is the default, a
  // private ":remote" process is left out, a named one is kept.
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      "# view $T/QuorvexManifest.xml:2\n"
      "-keep class com.example.App { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:2\n"
      "-keep class com.example.Backup { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:3\n"
      "# view $T/QuorvexManifest.xml:6\n"
      "-keep class com.example.Main { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:5\n"
      "-keep class com.example.Sync { <init>(...); }\n\n"
      "# view $T/QuorvexManifest.xml:11\n"
      "-keep class com.example.Tests { <init>(...); }\n\n",
      rules(assets, true));
  // The provider also inherits "main", so its name is warned about again; that text was checked
  // above and is dropped here.
  testing::internal::GetCapturedStderr();
}

// Without a process anywhere, no component is in the main-process file; the
// application is.
TEST_F(KeepRulesTest, MainKplWithoutProcesses) {
  files({{"QuorvexManifest.xml",
          "<manifest xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\" package=\"a.b\">\n"
          "<application q:name=\"App\"><activity q:name=\".Main\" /></application></manifest>"}});
  // Neither the activity nor the application has a process, so the default stays empty and the
  // activity is left out.
  const sp<MivoAssets> assets = slurp({});
  EXPECT_EQ("# view $T/QuorvexManifest.xml:2\n-keep class a.b.App { <init>(...); }\n\n",
            rules(assets, true));
}

TEST_F(KeepRulesTest, ManifestErrors) {
  // The first case is an error that ends the run. The second has no package, so "A" becomes ".A",
  // which is not a valid class name; this gives warnings, no rules and a normal status.
  const struct {
    const char* manifest;
    const char* error;
  } cases[] = {
      {"<application />", "ERROR: manifest does not start with <manifest> tag\n"},
      {"<manifest xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\">\n<application "
       "q:name=\"@string/x\"><activity q:name=\"A\" /></application></manifest>",
       "$T/QuorvexManifest.xml:2: warning: no keep-rule for \".@string/x\": not a valid class "
       "name\n$T/QuorvexManifest.xml:2: warning: no keep-rule for \".A\": not a valid class "
       "name\n"},
  };
  for (const auto& c : cases) {
    files({{"QuorvexManifest.xml", c.manifest}});
    // The tree and the bundle are new for each case, so the manifest of the case before cannot be
    // picked up again.
    const sp<MivoAssets> assets = new MivoAssets();
    const std::string path = tmp.file("QuorvexManifest.xml");
    Bundle b;
    b.setQuorvexManifestFile(path.c_str());
    ASSERT_EQ(1, assets->slurpFromArgs(&b));
    ProguardKeepSet keep;
    testing::internal::CaptureStderr();
    const quorvex::status_t err = writeProguardForQuorvexManifest(&keep, assets, false);
    EXPECT_EQ(c.error, relative(testing::internal::GetCapturedStderr(), tmp.path()));
    // The expected status follows from the expected text: messages starting with 'E' for "ERROR"
    // go with -1, and those starting with '$' are warnings and go with NO_ERROR.
    EXPECT_EQ(c.error[0] == 'E' ? -1 : NO_ERROR, err) << c.manifest;
    EXPECT_TRUE(keep.rules.isEmpty());
  }

  // No manifest at all: nothing is written.
  const sp<MivoAssets> empty = new MivoAssets();
  bundle.setProguardFile(tmp.file("none.pro").c_str());
  testing::internal::CaptureStderr();
  // The missing manifest is noticed before the output file is opened, so the file must not exist
  // afterwards.
  EXPECT_EQ(-1, writeProguardFile(&bundle, empty));
  EXPECT_EQ("ERROR: No QuorvexManifest.xml file found.\n", testing::internal::GetCapturedStderr());
  EXPECT_FALSE(std::filesystem::exists(tmp.file("none.pro")));
}

// Views, fragments and click handlers in layouts (of every configuration
// and of the overlay), preference fragments under a preference root only,
// (the root's own attributes are not looked at), menu classes, transition
// classes; other types are not looked at.
TEST_F(KeepRulesTest, ResourceFiles) {
  // The manifest names no classes, so every expected rule comes from the resource files. Some
  // entries are there to yield nothing: q:class on <view> has a namespace where the pair wants
  // none, other.xml has a root that is not a preference root, and drawable is not a type that is
  // searched.
  files({
      {"QuorvexManifest.xml",
       "<manifest xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\" package=\"com.example\" "
       "/>"},
      {"res/layout/main.xml", R"(<LinearLayout xmlns:q="http://schemas.quorvex.com/vix/res/quorvex">
  <com.example.MyView q:onClick="doIt" />
  <view class="com.example.Other$Inner" />
  <fragment q:name="com.example.Frag" class="com.example.Frag2" />
  <Button q:onClick="doIt" />
  <Button q:onClick="a(); } -keep class ** { *; } #" />
  <view q:class="not.Listed" />
</LinearLayout>
)"},
      {"res/layout-land/main.xml", "<com.example.MyView />"},
      {"res/xml/prefs.xml",
       R"(<PreferenceScreen xmlns:q="http://schemas.quorvex.com/vix/res/quorvex" q:fragment="com.example.Root">
  <header q:fragment="com.example.Head" />
  <com.example.CustomPref />
  <PreferenceScreen q:fragment="com.example.Nested" />
</PreferenceScreen>
)"},
      {"res/xml/other.xml", "<other>\n<com.example.NotAPref /></other>"},
      {"res/menu/m.xml", R"(<menu xmlns:q="http://schemas.quorvex.com/vix/res/quorvex">
  <item q:onClick="onMenu" class="not.Kept" />
  <com.example.ActionThing />
</menu>
)"},
      {"res/transition/t.xml", R"(<transitionSet>
  <transition class="com.example.T" />
  <pathMotion class="com.example.PM" />
</transitionSet>
)"},
      {"res/drawable/d.xml", "<com.example.NotKept />"},
      {"overlay/layout/extra.xml", "<merge>\n<com.example.OverlayView /></merge>"},
  });
  const sp<MivoAssets> assets = slurp({"overlay", "res"});
  testing::internal::CaptureStderr();
  // Order is by text throughout. "Frag {" is before "Frag2" because a space sorts before '2', and
  // the class rules precede "-keepclassmembers" for the same reason. For MyView, "layout-land" is
  // before "layout/" as '-' sorts before '/'. Root is missing from the preference rules while
  // Nested is there, and doIt lists both of its elements under one rule.
  EXPECT_EQ(
      "# view $T/res/menu/m.xml:3\n"
      "-keep class com.example.ActionThing { <init>(...); }\n\n"
      "# view $T/res/xml/prefs.xml:3\n"
      "-keep class com.example.CustomPref { <init>(...); }\n\n"
      "# view $T/res/layout/main.xml:4\n"
      "-keep class com.example.Frag { <init>(...); }\n\n"
      "# view $T/res/layout/main.xml:4\n"
      "-keep class com.example.Frag2 { <init>(...); }\n\n"
      "# view $T/res/xml/prefs.xml:2\n"
      "-keep class com.example.Head { <init>(...); }\n\n"
      "# view $T/res/layout-land/main.xml:1\n"
      "# view $T/res/layout/main.xml:2\n"
      "-keep class com.example.MyView { <init>(...); }\n\n"
      "# view $T/res/xml/prefs.xml:4\n"
      "-keep class com.example.Nested { <init>(...); }\n\n"
      "# view $T/res/layout/main.xml:3\n"
      "-keep class com.example.Other$Inner { <init>(...); }\n\n"
      "# view $T/overlay/layout/extra.xml:2\n"
      "-keep class com.example.OverlayView { <init>(...); }\n\n"
      "# view $T/res/transition/t.xml:3\n"
      "-keep class com.example.PM { <init>(...); }\n\n"
      "# view $T/res/transition/t.xml:2\n"
      "-keep class com.example.T { <init>(...); }\n\n"
      "# onClick $T/res/layout/main.xml:2\n"
      "# onClick $T/res/layout/main.xml:5\n"
      "-keepclassmembers class * { *** doIt(...); }\n\n"
      "# onClick $T/res/menu/m.xml:2\n"
      "-keepclassmembers class * { *** onMenu(...); }\n\n",
      rules(assets, false));
  // The handler text holds characters that no method name may have, so it is reported and dropped
  // whole instead of becoming part of the rules file.
  EXPECT_EQ(
      "$T/res/layout/main.xml:6: warning: no keep-rule for \"a(); } -keep class ** { *; } #\": "
      "not a valid method name\n",
      relative(testing::internal::GetCapturedStderr(), tmp.path()));
}

// A resource file that does not parse stops the whole generation; nothing
// is written.
TEST_F(KeepRulesTest, BrokenResourceFileStopsGeneration) {
  // The layout has no closing tag, so it fails to parse. The manifest before it is fine, yet its
  // turn does not lead to a file, as writing comes after all collecting.
  files({{"QuorvexManifest.xml", "<manifest package=\"a\" />"},
         {"res/layout/bad.xml", "<LinearLayout>"}});
  const sp<MivoAssets> assets = slurp({"res"});
  testing::internal::CaptureStderr();
  EXPECT_EQ("(none)", rules(assets, false, UNKNOWN_ERROR));
  testing::internal::GetCapturedStderr();
}

TEST(ProguardKeepSetTest, ClassNamesAgainstThePackage) {
  // A leading dot or a name without dots is joined to the package, and a name with an inner dot
  // stands as it is. With a null package ".Main" has nothing to join and is rejected. The other
  // rejected rows have an empty part, a part starting with a digit, a line break, no text at all
  // or a letter outside ASCII.
  const struct {
    const char* name;
    const char* pkg;
    const char* rule;  // null: no rule
  } cases[] = {
      {".Main", "com.example", "-keep class com.example.Main { <init>(...); }"},
      {"Main", "com.example", "-keep class com.example.Main { <init>(...); }"},
      {"org.other.Main", "com.example", "-keep class org.other.Main { <init>(...); }"},
      {"Outer$Inner", nullptr, "-keep class Outer$Inner { <init>(...); }"},
      {"_a.b9.$c", nullptr, "-keep class _a.b9.$c { <init>(...); }"},
      {".Main", nullptr, nullptr},
      {"a..b", nullptr, nullptr},
      {"a.b.", nullptr, nullptr},
      {"a.9b", nullptr, nullptr},
      {"a.b\n-keep class *", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"caf\xc3\xa9", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    ProguardKeepSet keep;
    testing::internal::CaptureStderr();
    addProguardKeepRule(&keep, String8(c.name), c.pkg, String8("f.xml"), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.rule == nullptr) {
      EXPECT_TRUE(keep.rules.isEmpty()) << c.name;
      // Just the start of the warning is compared, so the row's name need not be repeated in the
      // expected text.
      EXPECT_NE(std::string::npos, err.find("f.xml:3: warning: no keep-rule for")) << c.name;
    } else {
      ASSERT_EQ(1u, keep.rules.size()) << c.name;
      EXPECT_EQ(c.rule, std::string(keep.rules.keyAt(0)));
      // The source is stored as the word "view", the file and the line; the writer puts "# " in
      // front of it.
      EXPECT_EQ("view f.xml:3", std::string(keep.rules.valueAt(0)[0]));
      EXPECT_EQ("", err);
    }
  }
}

TEST(ProguardKeepSetTest, WritingAndItsFailures) {
  ProguardKeepSet keep;
  // Added out of order and with one exact repeat, to show that the set sorts and drops duplicates.
  // Sources sort as text, so "x:10" is before "x:2".
  keep.add(String8("-keep b"), String8("view x:2"));
  keep.add(String8("-keep a"), String8("view y:1"));
  keep.add(String8("-keep b"), String8("view x:10"));
  keep.add(String8("-keep b"), String8("view x:2"));
  mivo_test::TempDir tmp;
  const std::string out = tmp.file("k.pro");
  // The last argument is the status to hand back when writing succeeds, so 7 must come out again.
  EXPECT_EQ(7, writeProguardSpec(out.c_str(), keep, 7));
  EXPECT_EQ("# view y:1\n-keep a\n\n# view x:10\n# view x:2\n-keep b\n\n",
            mivo_test::readFile(out));
  // An empty set still opens the file and replaces the earlier rules, leaving it with no content.
  EXPECT_EQ(NO_ERROR, writeProguardSpec(out.c_str(), ProguardKeepSet(), NO_ERROR));
  EXPECT_EQ("", mivo_test::readFile(out));

  // The directory "no" does not exist, so opening fails before anything is written.
  const std::string missing = tmp.file("no/k.pro");
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, writeProguardSpec(missing.c_str(), keep, NO_ERROR));
  EXPECT_EQ("ERROR: Unable to open class file " + missing + ": No such file or directory\n",
            testing::internal::GetCapturedStderr());
  // A full disk is a failure, not a cut file reported as written.
  testing::internal::CaptureStderr();
  // On Linux /dev/full can be opened, but writes to it fail with "No space left on device". Since
  // stdio buffers a short text, the failure may show up no earlier than the flush or close, which
  // the writer therefore has to check.
  EXPECT_EQ(UNKNOWN_ERROR, writeProguardSpec("/dev/full", keep, NO_ERROR));
  EXPECT_EQ("ERROR: Unable to write class file /dev/full: No space left on device\n",
            testing::internal::GetCapturedStderr());
}

}  // namespace
