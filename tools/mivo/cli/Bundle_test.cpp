/*
 * Checks the rules a Bundle applies to the options stored in it, apart from any command line
 * parsing. The tests call setters directly and read the result back through getters, so a failure
 * here points at Bundle and not at the parser. They cover the derived answers, which combine
 * several stored values, the order in which the list options accumulate, the state of a new
 * Bundle, and how long stored text stays valid. Each test or table row starts from its own Bundle,
 * so no setting carries over.
 */
#include "cli/Bundle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the minimum SDK table: both inputs, the level asked about and the expected answer.
// Null stands for a value that was not given.
struct MinSdkCase {
  const char* manifestMinSdk;  // found in the manifest, or null
  const char* optionMinSdk;    // --min-sdk-version, or null
  int desired;
  bool atLeast;
};

TEST(BundleTest, IsMinSdkAtLeast) {
  const MinSdkCase cases[] = {
      {nullptr, nullptr, 1, false},  // nothing known
      {nullptr, "8", 8, true},      {nullptr, "7", 8, false},
      {nullptr, "21", 8, true},     {nullptr, "0x8", 8, true},          // hexadecimal
      {nullptr, "0x7", 8, false},   {nullptr, "010", 8, true},          // octal 8
      {nullptr, "07", 8, false},    {nullptr, "011", 10, false},        // octal 9, not decimal 11
      {nullptr, "Zephyr", 8, true},                                     // a code name
      {nullptr, "7b", 8, true},                                         // not entirely a number
      {nullptr, "-1", 0, false},    {nullptr, "99999999999", 8, true},  // beyond int, not wrapped
      {"7", "21", 8, false},                                            // the manifest's value wins
      {"21", "7", 8, true},         {"Orca", nullptr, 30, true},
  };
  // A new Bundle for each row keeps a manifest value of one row from overriding the option of the
  // next.
  for (const MinSdkCase& c : cases) {
    Bundle bundle;
    bundle.setManifestMinSdkVersion(c.manifestMinSdk);
    bundle.setMinSdkVersion(c.optionMinSdk);
    // For example, "011" against 10 must fail because octal 9 is below 10, while a decimal reading
    // of 11 would pass. Text that is not a whole number, such as "7b", passes as a code name does.
    EXPECT_EQ(c.atLeast, bundle.isMinSdkAtLeast(c.desired))
        << "manifest=" << (c.manifestMinSdk ? c.manifestMinSdk : "(null)")
        << " option=" << (c.optionMinSdk ? c.optionMinSdk : "(null)") << " desired=" << c.desired;
  }
}

// UTF-16 is expected when it is asked for or when the minimum SDK is not known to reach 8. An
// unset minimum therefore gives the same answer as "7", and a code name the same as "8".
TEST(BundleTest, Utf16StringsUnlessMinSdkIsAtLeastEight) {
  struct Case {
    const char* minSdk;
    bool wantUtf16;
    bool utf16;
  } const cases[] = {
      {nullptr, false, true}, {"7", false, true},     {"8", false, false},
      {"8", true, true},      {"Orca", false, false}, {"Orca", true, true},
  };
  for (const Case& c : cases) {
    Bundle bundle;
    bundle.setMinSdkVersion(c.minSdk);
    bundle.setWantUTF16(c.wantUtf16);
    EXPECT_EQ(c.utf16, bundle.getUTF16StringsOption())
        << (c.minSdk ? c.minSdk : "(null)") << " utf16=" << c.wantUtf16;
  }
}

TEST(BundleTest, DirectoriesGoToTheFrontOtherListsAppend) {
  Bundle bundle;
  bundle.addResourceSourceDir("res1");
  bundle.addResourceSourceDir("res2");
  bundle.addResourceSourceDir("res3");
  bundle.addAssetSourceDir("assets1");
  bundle.addAssetSourceDir("assets2");
  bundle.addJarFile("a.jar");
  bundle.addJarFile("b.jar");
  bundle.addNoCompressExtension("png");
  bundle.addNoCompressExtension("ogg");
  bundle.addPackageInclude("base1.vix");
  bundle.addPackageInclude("base2.vix");
  bundle.addSplitConfigurations("hdpi");
  bundle.addSplitConfigurations("fr,de");

  // The separator is added before every entry but the first, so the expected text shows both order
  // and count.
  auto texts = [](const quorvex::Vector<const char*>& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); i++) joined += std::string(i ? " " : "") + list[i];
    return joined;
  };
  auto strings = [](const quorvex::Vector<quorvex::String8>& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); i++) joined += std::string(i ? " " : "") + list[i].string();
    return joined;
  };
  // Each directory goes in front of the earlier ones: res1, then res2 res1, then res3 res2 res1.
  EXPECT_EQ("res3 res2 res1", texts(bundle.getResourceSourceDirs()));
  EXPECT_EQ("assets2 assets1", texts(bundle.getAssetSourceDirs()));
  EXPECT_EQ("a.jar b.jar", texts(bundle.getJarFiles()));
  EXPECT_EQ("png ogg", texts(bundle.getNoCompressExtensions()));
  EXPECT_EQ("base1.vix base2.vix", strings(bundle.getPackageIncludes()));
  // A split value is kept whole, so "fr,de" stays one entry and is not cut at its comma.
  EXPECT_EQ("hdpi fr,de", strings(bundle.getPartialConfigurations()));
}

// The comma goes in only between values: the first call must not leave a leading one, and
// "port,land" is joined on as it stands.
TEST(BundleTest, AddConfigurationsJoinsWithCommas) {
  Bundle bundle;
  EXPECT_STREQ("", bundle.getConfigurations().string());
  bundle.addConfigurations("en");
  EXPECT_STREQ("en", bundle.getConfigurations().string());
  bundle.addConfigurations("port,land");
  EXPECT_STREQ("en,port,land", bundle.getConfigurations().string());
}

TEST(BundleTest, StartsEmpty) {
  Bundle bundle;
  EXPECT_EQ(kCommandUnknown, bundle.getCmd());
  EXPECT_FALSE(bundle.getVerbose());
  EXPECT_EQ(0, bundle.getCompressionMethod());
  EXPECT_EQ(0, bundle.getPseudolocalize());
  EXPECT_EQ(nullptr, bundle.getOutputVIXFile());
  EXPECT_EQ(nullptr, bundle.getResourceIntermediatesDir());
  EXPECT_TRUE(bundle.getFeatureOfPackage().isEmpty());
  EXPECT_EQ(0u, bundle.getResourceSourceDirs().size());
  EXPECT_EQ(0, bundle.getFileSpecCount());
}

TEST(BundleTest, TextOptionsKeepTheirOwnCopy) {
  Bundle bundle;
  {
    // The source string is changed and then destroyed before the value is read, so a Bundle that
    // kept only the pointer could not reliably return "9".
    std::string temporary = "9";
    bundle.setMinSdkVersion(temporary.c_str());
    temporary = "x";
  }
  EXPECT_STREQ("9", bundle.getMinSdkVersion());
  // Null takes the option back to unset, which differs from storing an empty string.
  bundle.setMinSdkVersion(nullptr);
  EXPECT_EQ(nullptr, bundle.getMinSdkVersion());
}

TEST(BundleTest, FileSpec) {
  char a[] = "one", b[] = "two";
  char* const argv[] = {a, b};
  Bundle bundle;
  bundle.setFileSpec(argv, 2);
  EXPECT_EQ(2, bundle.getFileSpecCount());
  EXPECT_STREQ("one", bundle.getFileSpecEntry(0));
  EXPECT_STREQ("two", bundle.getFileSpecEntry(1));
  // An index just past the end or below zero must yield null and not read outside the array.
  EXPECT_EQ(nullptr, bundle.getFileSpecEntry(2));
  EXPECT_EQ(nullptr, bundle.getFileSpecEntry(-1));
}

}  // namespace
