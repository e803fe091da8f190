/*
 * Checks how files are divided among packages, how split packages are named and which errors come
 * back. The tests create the splits first and then add files, either one by one or by walking a
 * MivoAssets tree. Small helpers turn qualifier strings into configurations and flatten the
 * builder's splits into a map of strings, so that a whole distribution can be compared at once.
 */
#include "output/VixBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "input/MivoConfig.h"
#include "input/WeakResourceFilter.h"

namespace {

using quorvex::ALREADY_EXISTS;
using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String8;

// A list that does not parse marks the test as failed and names the list, but EXPECT_TRUE does not
// stop it: the set is returned as it stands.
std::set<ConfigDescription> configs(const char* list) {
  std::set<ConfigDescription> set;
  EXPECT_TRUE(MivoConfig::parseCommaSeparatedList(String8(list), &set)) << list;
  return set;
}

MivoGroupEntry entry(const char* qualifiers) {
  ConfigDescription config;
  EXPECT_TRUE(MivoConfig::parse(String8(qualifiers), &config)) << qualifiers;
  return MivoGroupEntry(config);
}

// "path (source)" of every entry of every split, by split name ("" = base).
std::map<std::string, std::vector<std::string>> contents(VixBuilder& builder) {
  std::map<std::string, std::vector<std::string>> out;
  for (size_t i = 0; i < builder.getSplits().size(); i++) {
    const sp<VixSplit>& split = builder.getSplits()[i];
    // operator[] creates the key even for a split without entries, which is why an empty split
    // still shows up in the map.
    std::vector<std::string>& files = out[split->getPrintableName().c_str()];
    for (const OutputEntry& e : split->getEntries()) {
      files.push_back(std::string(e.getPath().c_str()) + " (" +
                      e.getFile()->getSourceFile().c_str() + ")");
    }
  }
  return out;
}

TEST(VixBuilderTest, SplitNamesAndPackageFileNames) {
  sp<VixBuilder> builder = new VixBuilder(nullptr);
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("xhdpi,hdpi")));
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("en-rUS")));
  ASSERT_EQ(3u, builder->getSplits().size());

  const sp<VixSplit>& base = builder->getBaseSplit();
  EXPECT_TRUE(base->isBase());
  EXPECT_STREQ("", base->getPrintableName().c_str());

  const sp<VixSplit>& density = builder->getSplits()[1];
  EXPECT_FALSE(density->isBase());
  // The names follow the order of the configuration set, not of the list, which had xhdpi first.
  // The three forms differ in their separators: a comma for printing, '_' for directories, and '.'
  // for packages, where '-' also turns into '_'.
  EXPECT_STREQ("hdpi-v4,xhdpi-v4", density->getPrintableName().c_str());
  EXPECT_STREQ("hdpi-v4_xhdpi-v4", density->getDirectorySafeName().c_str());
  EXPECT_STREQ("hdpi_v4.xhdpi_v4", density->getPackageSafeName().c_str());
  EXPECT_STREQ("en_rUS", builder->getSplits()[2]->getPackageSafeName().c_str());

  // The suffix goes before the extension for ".vix" alone. The comparison is case-sensitive, so
  // "app.VIX" is treated like "app.zip" and gets the suffix at its very end.
  struct Case {
    const char* output;
    const char* base;
    const char* split;
  } cases[] = {
      {"out/app.vix", "out/app.vix", "out/app_hdpi-v4_xhdpi-v4.vix"},
      {"out/app.zip", "out/app.zip", "out/app.zip_hdpi-v4_xhdpi-v4"},
      {"out/app.VIX", "out/app.VIX", "out/app.VIX_hdpi-v4_xhdpi-v4"},
      {"app", "app", "app_hdpi-v4_xhdpi-v4"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.base, buildVixName(String8(c.output), base).c_str());
    EXPECT_STREQ(c.split, buildVixName(String8(c.output), density).c_str());
  }
}

TEST(VixBuilderTest, OverlappingSplitsAreRejected) {
  sp<VixBuilder> builder = new VixBuilder(nullptr);
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("hdpi")));
  testing::internal::CaptureStderr();
  // One shared configuration is enough to refuse the whole call, although xhdpi is still free.
  EXPECT_EQ(ALREADY_EXISTS, builder->createSplitForConfigs(configs("xhdpi,hdpi")));
  EXPECT_EQ("ERROR: Split configuration 'hdpi-v4' is already defined in another split.\n",
            testing::internal::GetCapturedStderr());
  // The base and the first split: the refused call added nothing.
  EXPECT_EQ(2u, builder->getSplits().size());
}

TEST(VixBuilderTest, EachFileGoesToOnePackage) {
  // Compiled resources sit under res/<type>-<qualifiers>/, as the build
  // pipeline places them.
  sp<MivoAssets> assets = new MivoAssets();
  struct File {
    const char* type;
    const char* qualifiers;
    const char* leaf;
  } files[] = {
      {"drawable", "hdpi", "a.png"}, {"drawable", "mdpi", "a.png"},  {"drawable", "", "a.png"},
      {"mipmap", "hdpi", "i.png"},   {"values", "fr", "s.xml"},      {"values", "en", "s.xml"},
      {"values", "", "s.xml"},       {"values", "en-hdpi", "s.xml"},
  };
  for (const File& f : files) {
    const MivoGroupEntry e = entry(f.qualifiers);
    // The directory name comes from the parsed configuration, so "drawable" with "hdpi" gives
    // res/drawable-hdpi-v4/a.png. The "src/" prefix on the source lets the expected strings tell
    // the source from the path in the package.
    const String8 path = String8("res").appendPath(e.toDirName(String8(f.type))).appendPath(f.leaf);
    assets->addResource(String8(f.leaf), path,
                        new MivoFile(String8("src/") + path, e, String8(f.type)), String8(f.type));
  }

  // This filter rejects values-fr but lets files without a language through, such as the drawables
  // and the plain values.
  sp<WeakResourceFilter> en = new WeakResourceFilter();
  ASSERT_EQ(NO_ERROR, en->parse(String8("en")));
  sp<VixBuilder> builder = new VixBuilder(en);
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("hdpi")));
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("fr")));
  ASSERT_EQ(NO_ERROR, addResourcesToBuilder(assets, builder));

  // values-fr is rejected by -c en, so no package takes it; mipmaps stay in
  // the base whatever their density.
  std::map<std::string, std::vector<std::string>> expected = {
      {"",
       {"res/drawable-mdpi-v4/a.png (src/res/drawable-mdpi-v4/a.png)",
        "res/drawable/a.png (src/res/drawable/a.png)",
        "res/mipmap-hdpi-v4/i.png (src/res/mipmap-hdpi-v4/i.png)",
        "res/values-en-hdpi-v4/s.xml (src/res/values-en-hdpi-v4/s.xml)",
        "res/values-en/s.xml (src/res/values-en/s.xml)",
        "res/values/s.xml (src/res/values/s.xml)"}},
      {"hdpi-v4", {"res/drawable-hdpi-v4/a.png (src/res/drawable-hdpi-v4/a.png)"}},
      {"fr", {}},
  };
  // values-en-hdpi-v4 stays in the base, because the hdpi split does not take a file that also
  // names a language. The fr split exists but is empty, since its filter includes the -c filter.
  // The vectors are compared in order, and '-' sorts before '/', so values-en-hdpi-v4 precedes
  // values-en.
  EXPECT_EQ(expected, contents(*builder));
}

TEST(VixBuilderTest, DistributionByConfiguration) {
  sp<VixBuilder> builder = new VixBuilder(nullptr);
  ASSERT_EQ(NO_ERROR, builder->createSplitForConfigs(configs("hdpi")));
  sp<MivoFile> hdpi = new MivoFile(String8("h.png"), entry("hdpi"), String8("drawable"));
  sp<MivoFile> mdpi = new MivoFile(String8("m.png"), entry("mdpi"), String8("drawable"));
  // Has the same configuration as the file before it, so both go to the base; the different source
  // names show which of them was kept.
  sp<MivoFile> other = new MivoFile(String8("o.png"), entry("mdpi"), String8("drawable"));
  EXPECT_TRUE(builder->getSplits()[1]->matches(hdpi));
  // Without a split the base would take this file; creating the hdpi split is what excludes it.
  EXPECT_FALSE(builder->getBaseSplit()->matches(hdpi));
  EXPECT_TRUE(builder->getBaseSplit()->matches(mdpi));

  ASSERT_EQ(NO_ERROR, builder->addEntry(String8("res/drawable-hdpi-v4/a.png"), hdpi));
  ASSERT_EQ(NO_ERROR, builder->addEntry(String8("res/drawable-mdpi-v4/a.png"), mdpi));
  // A path can be used once per package. The second file is refused and the first stays, as the
  // source m.png below shows.
  EXPECT_EQ(ALREADY_EXISTS, builder->addEntry(String8("res/drawable-mdpi-v4/a.png"), other));
  EXPECT_EQ((std::map<std::string, std::vector<std::string>>{
                {"", {"res/drawable-mdpi-v4/a.png (m.png)"}},
                {"hdpi-v4", {"res/drawable-hdpi-v4/a.png (h.png)"}}}),
            contents(*builder));
}

TEST(VixBuilderTest, ADuplicatePathFailsTheWholeTree) {
  sp<MivoAssets> assets = new MivoAssets();
  // Both variants belong to the group raw/a and would be written under that same path. With no
  // splits, both go to the base, where the second one collides.
  ASSERT_NE(nullptr, assets->addFile(String8("raw/a"), entry("hdpi"), String8("one"), nullptr,
                                     String8("raw")));
  ASSERT_NE(nullptr, assets->addFile(String8("raw/a"), entry("xhdpi"), String8("two"), nullptr,
                                     String8("raw")));
  sp<VixBuilder> builder = new VixBuilder(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ALREADY_EXISTS, addResourcesToBuilder(assets, builder));
  // The hdpi variant is added first, so the xhdpi one, from "two", is reported. The message
  // appears once, because the directory levels above pass the status up without printing.
  EXPECT_EQ("Failed to add raw/a (two/raw/a) to builder.\n",
            testing::internal::GetCapturedStderr());
}

}  // namespace
