// XML resources compiled by the package command and read back with dump:
// what the compiled documents hold.
#include <gtest/gtest.h>

#include <string>

#include "PackageApp.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;

// From minimum SDK 8 the documents' pools are UTF-8, which has no form for
// half a surrogate pair: the values read back without it, not as empty
// strings the reader refuses.
TEST(PackageXmlTest, UnpairedSurrogatesInAUtf8DocumentReadBack) {
  REQUIRE_FRAMEWORK();
  PackageApp app(
      {{"QuorvexManifest.xml",
        manifestXml("com.example.xml", "  <uses-sdk quorvex:minSdkVersion=\"21\"/>\n")},
       {"res/layout/main.xml", std::string("<View xmlns:quorvex=\"") + mivo_test::kPlatformNs +
                                   "\"\n    quorvex:text=\"x\\uDE00y\" label=\"q\\uD800\" "
                                   "alt=\"\\uDE00z\\uD83D\\uDE00\"/>\n"}});
  RunResult r = app.package({"-I", mivo_test::frameworkPackage()});
  ASSERT_EQ(0, r.status) << r.err;

  r = app.run({"dump", "xmltree", "$A/out.vix", "res/layout/main.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  E: View (line=1)\n"
      "    A: quorvex:text(0x01010026)=\"xy\" (Raw: \"xy\")\n"
      "    A: label=\"q\" (Raw: \"q\")\n"
      "    A: alt=\"z\xf0\x9f\x98\x80\" (Raw: \"z\xf0\x9f\x98\x80\")\n",
      r.out);
}

}  // namespace
