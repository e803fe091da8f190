// The values compiler through the package command: what a user sees for
// mistakes in values files, and the strings the product and pseudo-locale
// options choose, read back from the package.
#include <gtest/gtest.h>

#include <string>

#include "PackageApp.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;

// Each problem is reported with its file and line, the rest of the file is
// still read, and the package is not made.
TEST(PackageValuesTest, MistakesInValuesFilesAreReportedWithTheirLines) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.values")},
                  {"res/values/values.xml",
                   "<resources>\n"
                   "  <string name=\"a\">%s of %d</string>\n"
                   "  <plurals name=\"p\"><item quantity=\"some\">x</item></plurals>\n"
                   "  <public type=\"string\" name=\"b\" />\n"
                   "  <attr name=\"size\" format=\"integer | float\" />\n"
                   "  <string name=\"ok\">fine</string>\n"
                   "</resources>\n"}});
  const RunResult r = app.package({});
  EXPECT_EQ(1, r.status);
  const std::string f = app.path("res/values/values.xml");
  EXPECT_EQ(f +
                ":2: error: Multiple substitutions specified in non-positional format; did you "
                "mean to add the formatted=\"false\" attribute?\n\n" +
                f + ":3: error: Illegal 'quantity' attribute is <item> inside <plurals>\n\n" + f +
                ":4: error: No 'id' attribute supplied <public>, and no previous id defined "
                "in this file.\n\n" +
                f +
                ":5: error: Tag <attr> 'format' attribute value \"integer | float\" not "
                "valid\n\n",
            r.err);
  EXPECT_FALSE(std::filesystem::exists(app.path("out.vix")));
}

TEST(PackageValuesTest, ProductsAndPseudoLocalesChooseTheStrings) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.values")},
                  {"res/values/strings.xml",
                   "<resources>\n"
                   "  <string name=\"hi\">Hi</string>\n"
                   "  <string name=\"device\" product=\"tablet\">Tablet</string>\n"
                   "  <string name=\"device\" product=\"default\">Phone</string>\n"
                   "</resources>\n"}});
  RunResult r = app.package({"--product", "tablet", "--pseudo-localize"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);

  r = app.run({"dump", "--values", "resources", "$A/out.vix"});
  ASSERT_EQ(0, r.status) << r.err;
  for (const char* text : {
           "      config (default):\n"
           "        resource 0x7f020000 com.example.values:string/hi: t=0x03 d=0x00000000 "
           "(s=0x0008 r=0x00)\n"
           "          (string16) \"Hi\"\n"
           "        resource 0x7f020001 com.example.values:string/device: t=0x03 d=0x00000001 "
           "(s=0x0008 r=0x00)\n"
           "          (string16) \"Tablet\"\n",
           "      config en-rXA:\n"
           "        resource 0x7f020000 com.example.values:string/hi: ",
           "          (string16) \"[\u0124\u00ee one]\"\n",
           "      config ar-rXB:\n"
           "        resource 0x7f020000 com.example.values:string/hi: ",
       }) {
    EXPECT_NE(std::string::npos, r.out.find(text)) << text << "in\n" << r.out;
  }
}

// A name given as empty text is a name all the same: the build reports it
// instead of leaving the item or the styleable's attribute out.
TEST(PackageValuesTest, EmptyNamesAreReportedNotLeftOut) {
  const struct {
    const char* body;
    const char* error;
  } cases[] = {
      {"<style name=\"S\"><item name=\"\">x</item></style>",
       ":2: error: Error: Resource id cannot be an empty string: attr ''.\n"},
      {"<declare-styleable name=\"S\"><attr name=\"\" /></declare-styleable>",
       ":2: error: invalid symbol: ''\n"},
  };
  for (const auto& c : cases) {
    PackageApp app(
        {{"QuorvexManifest.xml", manifestXml("com.example.values")},
         {"res/values/values.xml", std::string("<resources>\n  ") + c.body + "\n</resources>\n"}});
    const RunResult r = app.package({});
    EXPECT_EQ(1, r.status) << c.body;
    EXPECT_NE(std::string::npos, r.err.find(app.path("res/values/values.xml") + c.error))
        << c.body << "\n"
        << r.err;
  }
}

}  // namespace
