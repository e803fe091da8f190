// The framework package the build makes from framework/, and the example
// app of examples/hello packaged against it: what applications and the
// README rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "PackageApp.h"

namespace {

using mivo_test::runMivo;
using mivo_test::RunResult;

// Root of the source tree, under which the tests find framework/res/values/public.xml and
// examples/hello. As a std::string it can be joined to those paths with +.
const std::string kSources = MIVO_SOURCE_DIR;

// Every identifier public.xml fixes is that resource's identifier in the
// package, and it is public.
TEST(PackageFrameworkTest, HoldsEveryPublicIdentifier) {
  REQUIRE_FRAMEWORK();
  const RunResult r = runMivo({"dump", "--values", "resources", mivo_test::frameworkPackage()});
  ASSERT_EQ(0, r.status) << r.err;

  const std::string publicXml = mivo_test::readFile(kSources + "/framework/res/values/public.xml");
  // The pattern wants type, name and id in this order, one space apart, with the identifier in
  // lower-case hexadecimal. An entry of public.xml has to be written that way to be checked here.
  const std::regex entry(
      "<public type=\"([a-z]+)\" name=\"([A-Za-z0-9_.]+)\" id=\"(0x[0-9a-f]+)\"");
  size_t checked = 0;
  // The iterator refers to publicXml and `entry` without copying them, so both must be named
  // objects that outlive the loop. A default-constructed iterator marks the end.
  for (auto it = std::sregex_iterator(publicXml.begin(), publicXml.end(), entry);
       it != std::sregex_iterator(); ++it) {
    // For type attr, name textColor and id 0x01010028 this gives "spec resource 0x01010028
    // quorvex:attr/textColor: flags=0x40000000". The newline makes the flags match in full.
    const std::string line = "spec resource " + (*it)[3].str() + " quorvex:" + (*it)[1].str() +
                             "/" + (*it)[2].str() + ": flags=0x40000000\n";
    EXPECT_NE(std::string::npos, r.out.find(line)) << line;
    ++checked;
  }
  // Without this check a pattern that matched nothing would let the test pass with no identifier
  // compared.
  EXPECT_LT(0u, checked);
}

TEST(PackageFrameworkTest, ExampleAppPackages) {
  REQUIRE_FRAMEWORK();
  // The package is written to a temporary directory, so the source tree that holds the example
  // stays unchanged.
  mivo_test::TempDir out;
  const std::string app = kSources + "/examples/hello";
  const std::string vix = out.file("hello.vix");
  RunResult r = runMivo({"package", "-f", "-M", app + "/QuorvexManifest.xml", "-S", app + "/res",
                         "-A", app + "/assets", "-I", mivo_test::frameworkPackage(), "-F", vix});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  const std::string names = mivo_test::zipNames(vix);
  // These are substring searches, so the example may gain further files without breaking the test.
  for (const char* name : {"QuorvexManifest.xml", "assets/readme.txt", "res/layout/main.xml",
                           "res/drawable-hdpi-v4/bubble.9.png", "resources.arsc"}) {
    EXPECT_NE(std::string::npos, names.find(name)) << name << " in " << names;
  }
  r = runMivo({"dump", "xmltree", vix, "QuorvexManifest.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("A: quorvex:versionCode(0x0101021b)=(type 0x10)0x1\n"))
      << r.out;
  r = runMivo({"dump", "badging", vix});
  ASSERT_EQ(0, r.status) << r.err;
  // Position 0 means that the package line must be the very first output of badging, not merely
  // present.
  EXPECT_EQ(0u, r.out.find("package: name='com.example.hello' versionCode='1' versionName='1.0'"))
      << r.out;
}

// Values of every kind, locales and a platform-level qualifier, and a layout
// that refers to them, compiled against the framework; -c keeps only the
// locales asked for.
TEST(PackageFrameworkTest, ValuesRichAppWithLocaleFilter) {
  REQUIRE_FRAMEWORK();
  mivo_test::PackageApp app(
      {{"QuorvexManifest.xml",
        mivo_test::manifestXml("com.example.rich",
                               "    <application quorvex:label=\"@string/app_name\" "
                               "quorvex:theme=\"@style/AppTheme\"/>\n")},
       {"res/values/values.xml",
        "<resources>\n"
        "  <string name=\"app_name\">Rich</string>\n"
        "  <plurals name=\"items\"><item quantity=\"one\">%d item</item>"
        "<item quantity=\"other\">%d items</item></plurals>\n"
        "  <color name=\"accent\">#ff336699</color>\n"
        "  <dimen name=\"margin\">16dp</dimen>\n"
        "  <style name=\"AppTheme\" parent=\"@quorvex:style/Theme\">"
        "<item name=\"quorvex:textColor\">@color/accent</item></style>\n"
        "  <declare-styleable name=\"Greeting\"><attr name=\"shout\" format=\"boolean\"/>"
        "</declare-styleable>\n"
        "</resources>\n"},
       {"res/values-fr/strings.xml",
        "<resources><string name=\"app_name\">Riche</string></resources>"},
       {"res/values-de/strings.xml",
        "<resources><string name=\"app_name\">Reich</string></resources>"},
       {"res/values-v21/dimens.xml", "<resources><dimen name=\"margin\">20dp</dimen></resources>"},
       {"res/layout/main.xml",
        "<TextView xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
        "    xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"\n"
        "    quorvex:id=\"@+id/title\" quorvex:padding=\"@dimen/margin\"\n"
        "    quorvex:textColor=\"@color/accent\" app:shout=\"true\"/>\n"}});
  // The filter concerns locales only: the default values and the v21 dimension carry no locale and
  // have to survive it, while values-de has to go.
  RunResult r = app.package({"-I", mivo_test::frameworkPackage(), "-c", "fr"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);

  r = app.run({"dump", "--values", "resources", "$A/out.vix"});
  ASSERT_EQ(0, r.status) << r.err;
  // Each fragment stands for one kind of value. The margin of 20dp is 20 * 256 + 1 = 0x1401.
  // AppTheme has the framework's Theme as its parent, 0x01030000, and its text color stays a
  // reference to accent, 0x7f060000, instead of being replaced by the color. The last fragment is
  // the "other" form of the plural.
  for (const char* text : {
           "      config v21:\n"
           "        resource 0x7f030000 com.example.rich:dimen/margin: t=0x05 d=0x00001401 "
           "(s=0x0008 r=0x00)\n"
           "          (dimension) 20.000000dp\n",
           "      config fr:\n"
           "        resource 0x7f040000 com.example.rich:string/app_name: t=0x03",
           "          Parent=0x01030000(Resolved=0x01030000), Count=1\n"
           "          #0 (Key=0x01010028): (reference) 0x7f060000\n",
           "          #0 (Key=0x01000004): (string16) \"%d items\"\n",
       }) {
    EXPECT_NE(std::string::npos, r.out.find(text)) << text << "in\n" << r.out;
  }
  EXPECT_EQ(std::string::npos, r.out.find("config de:")) << r.out;

  r = app.run({"dump", "xmltree", "$A/out.vix", "res/layout/main.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  // Attributes of the framework have identifiers starting with 0x01, while app:shout gets
  // 0x7f010000: the res-auto namespace resolves to the app's own package. Its declared format,
  // boolean, turns "true" into a typed value, 0xffffffff, not a string. @+id/title needs no entry
  // in values.xml, since the layout itself creates the id.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: app=http://schemas.quorvex.com/vix/res-auto\n"
      "    E: TextView (line=1)\n"
      "      A: quorvex:id(0x01010004)=@0x7f080000\n"
      "      A: quorvex:padding(0x0101001f)=@0x7f030000\n"
      "      A: quorvex:textColor(0x01010028)=@0x7f060000\n"
      "      A: app:shout(0x7f010000)=(type 0x12)0xffffffff\n",
      r.out);
}

}  // namespace
