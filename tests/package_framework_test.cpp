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

const std::string kSources = MIVO_SOURCE_DIR;

// Every identifier public.xml fixes is that resource's identifier in the
// package, and it is public.
TEST(PackageFrameworkTest, HoldsEveryPublicIdentifier) {
  REQUIRE_FRAMEWORK();
  const RunResult r = runMivo({"dump", "--values", "resources", mivo_test::frameworkPackage()});
  ASSERT_EQ(0, r.status) << r.err;

  const std::string publicXml = mivo_test::readFile(kSources + "/framework/res/values/public.xml");
  const std::regex entry(
      "<public type=\"([a-z]+)\" name=\"([A-Za-z0-9_.]+)\" id=\"(0x[0-9a-f]+)\"");
  size_t checked = 0;
  for (auto it = std::sregex_iterator(publicXml.begin(), publicXml.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string line = "spec resource " + (*it)[3].str() + " quorvex:" + (*it)[1].str() +
                             "/" + (*it)[2].str() + ": flags=0x40000000\n";
    EXPECT_NE(std::string::npos, r.out.find(line)) << line;
    ++checked;
  }
  EXPECT_LT(0u, checked);
}

TEST(PackageFrameworkTest, ExampleAppPackages) {
  REQUIRE_FRAMEWORK();
  mivo_test::TempDir out;
  const std::string app = kSources + "/examples/hello";
  const std::string vix = out.file("hello.vix");
  RunResult r = runMivo({"package", "-f", "-M", app + "/QuorvexManifest.xml", "-S", app + "/res",
                         "-A", app + "/assets", "-I", mivo_test::frameworkPackage(), "-F", vix});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  const std::string names = mivo_test::zipNames(vix);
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
  EXPECT_EQ(0u, r.out.find("package: name='com.example.hello' versionCode='1' versionName='1.0'"))
      << r.out;
}

}  // namespace
