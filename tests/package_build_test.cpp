// The package command's resource build, end to end, on apps that need no
// framework package: file resources and their table, overlays, fonts,
// density splits, the public definitions and dependency files, and the
// failures of the build's inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PackageApp.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;
using mivo_test::tinyPng;
using mivo_test::zipEntries;
using mivo_test::zipNames;

TEST(PackageBuildTest, MinimalAppLoadsInTheReaders) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.min", "  <application/>\n")},
                  {"res/raw/notice.txt", "hello\n"},
                  {"res/layout/main.xml",
                   "<LinearLayout>\n  <TextView id=\"plain\"/>\n"
                   "</LinearLayout>\n"}});
  RunResult r = app.package({});
  // The build has to succeed in spite of the warning. Stderr is then compared as a whole, so a
  // second warning would fail the test.
  ASSERT_EQ(0, r.status) << r.err;
  // A plain "id" is a warning, named by the source file.
  EXPECT_EQ(app.path("res/layout/main.xml") +
                ":2: warning: found plain 'id' attribute; did you mean the new 'quorvex:id' "
                "name?\n",
            r.err);
  EXPECT_EQ("QuorvexManifest.xml res/layout/main.xml res/raw/notice.txt resources.arsc\n",
            zipNames(app.path("out.vix")));

  // In arguments, $A stands for the app's directory. app.relative() goes the other way and turns
  // that directory in the output back into $A.
  r = app.run({"dump", "--values", "resources", "$A/out.vix"});
  ASSERT_EQ(0, r.status) << r.err;
  // An id is made of package 7f, type and entry. The layout type gets 02 and raw gets 03, each
  // with its first entry 0000. t=0x03 marks a string value, and d is its index in the value pool:
  // 0 for the layout's path and 1 for the notice's.
  EXPECT_NE(std::string::npos,
            r.out.find("resource 0x7f020000 com.example.min:layout/main: t=0x03 d=0x00000000 "
                       "(s=0x0008 r=0x00)\n          (string16) \"res/layout/main.xml\"\n"))
      << r.out;
  EXPECT_NE(std::string::npos,
            r.out.find("resource 0x7f030000 com.example.min:raw/notice: t=0x03 d=0x00000001 "
                       "(s=0x0008 r=0x00)\n          (string16) \"res/raw/notice.txt\"\n"))
      << r.out;

  r = app.run({"dump", "xmltree", "$A/out.vix", "QuorvexManifest.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  // The line numbers are those of the manifest's source text, which shows that they survive
  // compilation.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  E: manifest (line=2)\n"
      "    A: package=\"com.example.min\" (Raw: \"com.example.min\")\n"
      "    E: application (line=3)\n",
      r.out);
}

TEST(PackageBuildTest, InputErrors) {
  // A file such as dir.vix/.keep is there to make its parent a directory, here one that stands
  // where an output file is expected. The noinputs tree has a resource but no manifest.
  PackageApp app({{"noinputs/raw/x", ""},
                  {"dir.vix/.keep", ""},
                  {"nopkg/QuorvexManifest.xml", "<manifest>\n</manifest>\n"},
                  {"app/QuorvexManifest.xml", "<?xml version=\"1.0\"?>\n<application/>\n"},
                  {"empty/QuorvexManifest.xml", "<!-- nothing -->\n"}});
  // The cases using nopkg also show the order of the checks. That manifest lacks its package
  // attribute, yet the output path and split errors are reported instead, so those two checks come
  // before the manifest is read. With neither fault present, the package error appears.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"package"}, "ERROR: no input files\n"},
      {{"package", "-M", "$A/nopkg/QuorvexManifest.xml", "-F", "$A/dir.vix"},
       "ERROR: output file '$A/dir.vix' exists but is not regular file\n"},
      // Splits are parsed before anything is compiled.
      {{"package", "-M", "$A/nopkg/QuorvexManifest.xml", "--split", "hdpi,xyzdpi"},
       "ERROR: failed to parse split configuration 'hdpi,xyzdpi'\n"},
      {{"package", "-M", "$A/nopkg/QuorvexManifest.xml"},
       "$A/nopkg/QuorvexManifest.xml:1: <manifest> does not have package attribute.\n"},
      {{"package", "-M", "$A/app/QuorvexManifest.xml"},
       "$A/app/QuorvexManifest.xml:2: Invalid start tag application, expected <manifest>\n"},
      {{"package", "-S", "$A/noinputs"}, "ERROR: No QuorvexManifest.xml file found.\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = app.run(c.args);
    EXPECT_EQ(1, r.status) << c.err;
    // The app's directory differs from run to run, so the messages are brought back to the $A form
    // before the comparison.
    EXPECT_EQ(c.err, app.relative(r.err));
  }
}

TEST(PackageBuildTest, ResourceFileNames) {
  // Icon.png breaks the rule with its capital I. The file with an empty base name is kept in res2,
  // so that the first run does not meet it.
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.n")},
                  {"res/drawable/Icon.png", tinyPng()},
                  {"res/raw/fine_1.txt", "x"},
                  {"res2/raw/.txt", "x"}});
  // Every file is still registered, then the build stops.
  RunResult r = app.package({"--no-crunch"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("res/drawable/Icon.png: Invalid file name: must contain only [a-z0-9_.]\n", r.err);
  // A failed build must not leave a package behind.
  EXPECT_FALSE(std::filesystem::exists(app.path("out.vix")));

  // With --ignore-assets none the dot file is not passed over, so .txt gets as far as the file
  // name check.
  r = app.run(
      {"package", "-M", "$A/QuorvexManifest.xml", "-S", "$A/res2", "--ignore-assets", "none"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Error: malformed resource filename $A/res2/raw/.txt\n", app.relative(r.err));
}

TEST(PackageBuildTest, OverlaysReplaceAndAddFiles) {
  // Two colors give two different byte strings, which makes it possible to tell later whose a.png
  // was packed.
  const std::string basePng = tinyPng(0x112233ff);
  const std::string overlayPng = tinyPng(0x445566ff);
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.o")},
                  {"res/drawable/a.png", basePng},
                  {"res/drawable/b.png", basePng},
                  {"ov/drawable/a.png", overlayPng},
                  {"ov/drawable-hdpi/a.png", overlayPng},
                  {"ov/drawable/c.png", overlayPng}});
  // The directory named first, ov, overrides the one named after it. --auto-add-overlay lets ov
  // bring in c.png, which res does not have, and --no-crunch keeps the images as they are for the
  // byte comparison below.
  const RunResult r = app.run({"package", "--no-crunch", "-M", "$A/QuorvexManifest.xml", "-S",
                               "$A/ov", "-S", "$A/res", "--auto-add-overlay", "-F", "$A/out.vix"});
  ASSERT_EQ(0, r.status) << r.err;
  // Said even without -v: the overlay brings a configuration the base lacks.
  EXPECT_EQ("nothing matches overlay file a.png, for flavor hdpi-v4\n", r.out);
  // b.png comes from the base alone and c.png from the overlay alone. The drawable-hdpi directory
  // is packed as drawable-hdpi-v4, with the version qualifier that density implies.
  EXPECT_EQ(
      "QuorvexManifest.xml res/drawable-hdpi-v4/a.png res/drawable/a.png res/drawable/b.png "
      "res/drawable/c.png resources.arsc\n",
      zipNames(app.path("out.vix")));
  const RunResult a = mivo_test::shell("unzip -p '" + app.path("out.vix") + "' res/drawable/a.png");
  // Both directories have drawable/a.png. The packed bytes have to be the overlay's.
  EXPECT_EQ(overlayPng, a.out);
}

TEST(PackageBuildTest, FontFilesAreRegisteredAndOnlyXmlCompiled) {
  // The .ttf holds plain text, so the build can succeed only if it does not parse font contents.
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.f")},
                  {"res/font/body.ttf", "not really a font"},
                  {"res/font/family.xml", "<font-family>\n  <font/>\n</font-family>\n"}});
  RunResult r = app.package({});
  ASSERT_EQ(0, r.status) << r.err;
  // The font has to come out byte for byte, while family.xml below has to be readable as compiled
  // XML.
  EXPECT_EQ("not really a font",
            mivo_test::shell("unzip -p '" + app.path("out.vix") + "' res/font/body.ttf").out);
  r = app.run({"dump", "xmltree", "$A/out.vix", "res/font/family.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("E: font-family (line=1)\n  E: font (line=2)\n", r.out);
  r = app.run({"dump", "resources", "$A/out.vix"});
  // Both files become resources of type font, named without their extensions. The colon ends the
  // name, so a longer name starting with body would not match.
  EXPECT_NE(std::string::npos, r.out.find("com.example.f:font/body:")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("com.example.f:font/family:")) << r.out;
}

TEST(PackageBuildTest, DensitySplitWithoutDefinitionFails) {
  // hdpi is left out on purpose. The second split lists these same seven densities, so each
  // variant of d goes there and nothing is left for the base or the hdpi split.
  const char* const densities[] = {"ldpi", "mdpi", "tvdpi", "xhdpi", "xxhdpi", "xxxhdpi", "400dpi"};
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.s")}});
  for (const char* density : densities) {
    app.write({{std::string("res/drawable-") + density + "/d.png", tinyPng()}});
  }
  // Neither the hdpi split nor the base can show d on an hdpi device.
  const RunResult r = app.package({"-v", "--no-crunch", "--split", "hdpi", "--split",
                                   "ldpi,mdpi,tvdpi,xhdpi,xxhdpi,xxxhdpi,400dpi"});
  EXPECT_EQ(1, r.status);
  const std::string err = app.relative(r.err);
  EXPECT_NE(std::string::npos,
            err.find("res/drawable-xhdpi-v4/d.png:0: note: com.example.s:drawable/d (0x7f020000) "
                     "has definition for xhdpi-v4\n"))
      << err;
  // Five definitions are shown, then the count of the others.
  EXPECT_NE(std::string::npos, err.find("400dpi-v4\nnote: and 2 more ...\nerror: ")) << err;
  EXPECT_NE(std::string::npos, err.find("error: com.example.s:drawable/d (0x7f020000) has no "
                                        "definition for density split 'hdpi-v4'\n"))
      << err;
  // The failed split check must stop the base package from being written as well.
  EXPECT_FALSE(std::filesystem::exists(app.path("out.vix")));
}

TEST(PackageBuildTest, PreferredDensityKeepsOneVariant) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.p")},
                  {"res/drawable-mdpi/d.png", tinyPng()},
                  {"res/drawable-xhdpi/d.png", tinyPng()},
                  {"res/raw/fr.txt", "x"}});
  // Of the two variants of d just the xhdpi one is kept. The raw file has no density variants to
  // choose from and stays.
  const RunResult r = app.package({"--preferred-density", "xhdpi"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("QuorvexManifest.xml res/drawable-xhdpi-v4/d.png res/raw/fr.txt resources.arsc\n",
            zipNames(app.path("out.vix")));
}

TEST(PackageBuildTest, PublicDefinitionsAndDependencyFile) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.d")},
                  {"res/raw/notice.txt", "x"},
                  {"assets/a.txt", "x"}});
  const RunResult r = app.package({"-P", app.path("public.xml"), "--generate-dependencies"});
  ASSERT_EQ(0, r.status) << r.err;
  // raw is the only resource type in this app, so it takes type 02, the number layout had in
  // MinimalAppLoadsInTheReaders. The ids depend on which types are present.
  EXPECT_NE(std::string::npos,
            mivo_test::readFile(app.path("public.xml"))
                .find("  <!-- Declared at res/raw/notice.txt:0 -->\n"
                      "  <public type=\"raw\" name=\"notice\" id=\"0x7f020000\" />\n"));
  // The file is a make rule: the package is the target, followed by the resources, the assets and
  // the manifest, with a backslash continuing each line. Its name is the output's name with .d
  // added.
  EXPECT_EQ(
      "$A/out.vix \\\n"
      " : $A/res/raw/notice.txt \\\n"
      "$A/assets/a.txt \\\n"
      "$A/QuorvexManifest.xml \\\n",
      app.relative(mivo_test::readFile(app.path("out.vix.d"))));
}

// Outputs that cannot be written fail the build instead of going missing
// unnoticed.
TEST(PackageBuildTest, UnwritableOutputsFail) {
  // out.vix.d is made a directory, so opening the dependency file for writing fails whatever the
  // user's permissions are.
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.d")},
                  {"res/raw/notice.txt", "x"},
                  {"out.vix.d/.keep", ""}});
  // /dev/full can be opened, but writes to it fail with "No space left on device". That case
  // therefore covers a failure found while writing, and the directory case one found on opening.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-P", "/dev/full"},
       "ERROR: Unable to write public definitions output file /dev/full: No space left on "
       "device\n"},
      {{"--generate-dependencies"},
       "ERROR: unable to open dependency file '$A/out.vix.d': Is a directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = app.package(c.args);
    EXPECT_EQ(1, r.status) << c.err;
    EXPECT_EQ(c.err, app.relative(r.err));
  }
}

TEST(PackageBuildTest, DependencyFileWithoutPackage) {
  // gen/.keep creates the directory for the R source. The asset is there to show that it is left
  // out of the dependencies.
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.d")},
                  {"res/raw/notice.txt", "x"},
                  {"assets/a.txt", "x"},
                  {"gen/.keep", ""}});
  // The empty second argument asks for no output package. With -m the package's directories are
  // made below gen, which gives gen/com/example/d/R.java.
  const RunResult r = app.package({"-J", app.path("gen"), "-m", "--generate-dependencies"}, "");
  ASSERT_EQ(0, r.status) << r.err;
  // The R sources are the targets; assets are no inputs of them.
  EXPECT_EQ(
      "$A/gen/com/example/d/R.java \\\n"
      " : $A/res/raw/notice.txt \\\n"
      "$A/QuorvexManifest.xml \\\n",
      app.relative(mivo_test::readFile(app.path("gen/R.java.d"))));
}

}  // namespace
