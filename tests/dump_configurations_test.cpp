// `dump configurations` end to end: the qualifier text of configuration
// records as a table stores them, printed by the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "TestSupport.h"

namespace {

using mivo_test::ConfigSpec;

std::string manifestXml() {
  mivo_test::XmlBuilder b;
  b.startElement("", "manifest", {mivo_test::stringAttr("", "package", "com.example.app")}, 1)
      .endElement("", "manifest", 1);
  return b.build();
}

// A package whose one type has a value in each of `configs`, in that order.
std::string packageWithConfigs(const std::vector<ConfigSpec>& configs) {
  mivo_test::TypeSpec type{"string", {0}, {}};
  for (const ConfigSpec& c : configs) {
    type.configs.push_back(
        mivo_test::TypeChunkSpec{c, {mivo_test::simple("a", mivo_test::strValue("x"))}});
  }
  mivo_test::PackageSpec pkg;
  pkg.types.push_back(type);
  mivo_test::TableSpec spec;
  spec.packages.push_back(pkg);
  return mivo_test::makeZip({{"QuorvexManifest.xml", manifestXml(), false},
                             {"resources.arsc", mivo_test::makeTable(spec), false}});
}

ConfigSpec locale(const std::string& language, const std::string& region) {
  ConfigSpec c;
  c.language = language;
  c.region = region;
  return c;
}

TEST(DumpConfigurationsTest, PrintsTheQualifiersOfEachRecord) {
  struct Case {
    ConfigSpec config;
    const char* text;
  };
  ConfigSpec landXxhdpiV21;
  landXxhdpiV21.orientation = 2;
  landXxhdpiV21.density = 480;
  landXxhdpiV21.sdkVersion = 21;
  ConfigSpec screen;
  screen.screenLayout = 0x80 | 0x20 | 0x03;  // rtl, long, large
  screen.uiMode = 0x20 | 0x06;               // night, watch
  screen.smallestScreenWidthDp = 600;
  screen.screenWidthDp = 720;
  screen.screenHeightDp = 1024;
  ConfigSpec normalUiMode;
  normalUiMode.uiMode = 0x01;
  ConfigSpec anyDensity;
  anyDensity.density = 0xFFFE;
  ConfigSpec oddDensity;
  oddDensity.density = 300;
  // A record from before the screen layout field: what lies past its size is
  // not read.
  ConfigSpec shortRecord;
  shortRecord.density = 160;
  shortRecord.sdkVersion = 8;
  shortRecord.screenLayout = 0x03;
  shortRecord.size = 28;
  // A malformed language of one letter must not cut the rest of the line.
  ConfigSpec loneLetter = locale("x", "US");
  loneLetter.density = 240;

  const Case cases[] = {
      {ConfigSpec(), ""},
      {locale("fr", "CA"), "fr-rCA"},
      {locale("\xAD\x05", "PH"), "fil-rPH"},
      {locale("es", "\xA4\x24"), "es-r419"},
      {landXxhdpiV21, "land-xxhdpi-v21"},
      {screen, "ldrtl-sw600dp-w720dp-h1024dp-large-long-watch-night"},
      {normalUiMode, "uiModeType=1"},
      {anyDensity, "anydpi"},
      {oddDensity, "300dpi"},
      {shortRecord, "mdpi-v8"},
      {loneLetter, "x-rUS-hdpi"},
  };
  std::vector<ConfigSpec> configs;
  std::string expected;
  for (const Case& c : cases) {
    configs.push_back(c.config);
    expected += std::string(c.text) + "\n";
  }

  mivo_test::TempDir dir;
  const std::string pkg = dir.file("configs.vix");
  mivo_test::writeFile(pkg, packageWithConfigs(configs));
  auto r = mivo_test::runMivo({"dump", "configurations", pkg});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(expected, r.out);
}

}  // namespace
