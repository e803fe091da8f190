// The input tree's own operations, as the compiler stages use them; reading
// real directories is covered end to end in tests/package_input_test.cpp.
#include "input/MivoAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TableFixtureBuilder.h"
#include "TestSupport.h"
#include "cli/Bundle.h"
#include "input/CollectedErrors_test.h"
#include "input/MivoConfig.h"
#include "quorvexfw/ResTable.h"

namespace {

using quorvex::ALREADY_EXISTS;
using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String8;

// The helper returns a value, so it uses EXPECT: gtest's ASSERT macros need a void function. A bad
// qualifier string marks the test failed and yields the default configuration, because parse()
// leaves its output alone on failure. Parsing also adds the implied version, so entry("hdpi") and
// entry("hdpi-v4") hold the same configuration.
MivoGroupEntry entry(const char* qualifiers) {
  ConfigDescription config;
  EXPECT_TRUE(MivoConfig::parse(String8(qualifiers), &config)) << qualifiers;
  return MivoGroupEntry(config);
}

TEST(MivoAssetsTest, AddsFilesUnderTheirPathsAndRecordsConfigurations) {
  // Called before the first addFile with its result unused; the second call below must return the
  // two errors of this test and nothing else.
  newCollectedErrors();
  sp<MivoAssets> assets = new MivoAssets();
  sp<MivoGroup> group;
  // The directories "assets" and "sub" do not exist yet; addFile makes them from the path. The
  // source file is the source directory joined with that same path.
  sp<MivoFile> file = assets->addFile(String8("assets/sub/a.txt"), MivoGroupEntry(),
                                      String8("/src"), &group, String8());
  ASSERT_NE(nullptr, file);
  EXPECT_STREQ("/src/assets/sub/a.txt", file->getSourceFile().c_str());
  EXPECT_STREQ("assets/sub/a.txt", file->getPath().c_str());
  ASSERT_NE(nullptr, group);
  EXPECT_STREQ("a.txt", group->getLeaf().c_str());
  sp<MivoDir> sub =
      assets->getDirs().valueFor(String8("assets"))->getDirs().valueFor(String8("sub"));
  ASSERT_NE(nullptr, sub);
  EXPECT_STREQ("assets/sub", sub->getPath().c_str());
  EXPECT_STREQ("/src/assets/sub", sub->getPrintableSource().c_str());

  // The group out-parameter may be null when the caller has no use for the group.
  ASSERT_NE(nullptr, assets->addFile(String8("drawable/a.png"), entry("hdpi"), String8("/res"),
                                     nullptr, String8("drawable")));
  // One entry is the default configuration of a.txt, the other that of a.png. The second prints as
  // "hdpi-v4" although "hdpi" was asked for, since the parser raised its version to 4.
  ASSERT_EQ(2u, assets->getGroupEntries().size());
  EXPECT_STREQ("hdpi-v4", assets->getGroupEntries()[1].toDirName(String8()).c_str());

  // The same configuration twice; an explicit version its qualifiers imply
  // gets the hint.
  EXPECT_EQ(nullptr, assets->addFile(String8("drawable/a.png"), entry("hdpi-v4"), String8("/res2"),
                                     nullptr, String8("drawable")));
  // The default configuration has no version, so the hint is left out, but the blank that precedes
  // it is still printed: hence "here. " before the newline in the expected text.
  EXPECT_EQ(nullptr, assets->addFile(String8("assets/sub/a.txt"), MivoGroupEntry(),
                                     String8("/other"), nullptr, String8()));
  EXPECT_EQ(
      "/res2/drawable/a.png: error: Duplicate file.\n/res/drawable/a.png: Original is here. "
      "The version qualifier may be implied.\n"
      "/other/assets/sub/a.txt: error: Duplicate file.\n/src/assets/sub/a.txt: Original is "
      "here. \n",
      newCollectedErrors());

  // The name passed to addDir decides the clash, not the leaf "x" that the new directory carries
  // itself.
  EXPECT_EQ(ALREADY_EXISTS,
            assets->addDir(String8("assets"), new MivoDir(String8("x"), String8())));
  EXPECT_EQ(ALREADY_EXISTS, sub->addFile(String8("a.txt"), group));
  sub->removeFile(String8("a.txt"));
  EXPECT_EQ(0u, sub->getFiles().size());
}

TEST(MivoAssetsTest, OverwritingReplacesTheVariantWithAWarning) {
  sp<MivoDir> dir = new MivoDir(String8("assets"), String8("assets"));
  // The file starts without a path in the tree. addLeafFile gives it one from the directory's path
  // and the leaf, which the last check of this test reads back as "assets/a.txt".
  ASSERT_EQ(NO_ERROR,
            dir->addLeafFile(String8("a.txt"),
                             new MivoFile(String8("/one/a.txt"), MivoGroupEntry(), String8())));
  testing::internal::CaptureStderr();
  // The final argument allows overwriting. Both files have the default configuration, so the
  // second takes the place of the first and the group still has one variant.
  ASSERT_EQ(NO_ERROR, dir->addLeafFile(
                          String8("a.txt"),
                          new MivoFile(String8("/two/a.txt"), MivoGroupEntry(), String8()), true));
  EXPECT_EQ("warning: overwriting '/one/a.txt' with '/two/a.txt'\n",
            testing::internal::GetCapturedStderr());
  const sp<MivoGroup>& group = dir->getFiles().valueFor(String8("a.txt"));
  ASSERT_EQ(1u, group->getFiles().size());
  EXPECT_STREQ("/two/a.txt", group->getFiles().valueAt(0)->getSourceFile().c_str());
  EXPECT_STREQ("assets/a.txt", group->getFiles().valueAt(0)->getPath().c_str());
}

TEST(MivoAssetsTest, GeneratedResourcesGoUnderResByConfiguration) {
  sp<MivoAssets> assets = new MivoAssets();
  sp<MivoFile> file =
      new MivoFile(String8("/src/res/layout/main.xml"), entry("v21"), String8("layout"));
  // Content written to the file in memory is what print() later reports, as "Gen:" with its 3
  // bytes.
  ASSERT_EQ(NO_ERROR, file->writeData("abc", 3));
  assets->addResource(String8("main.xml"), String8("res/layout-v21/main.xml"), file,
                      String8("layout"));
  sp<MivoDir> dir =
      assets->getDirs().valueFor(String8("res"))->getDirs().valueFor(String8("layout-v21"));
  ASSERT_NE(nullptr, dir);
  EXPECT_STREQ("res/layout-v21/main.xml", file->getPath().c_str());
  // Once added as a resource, the file no longer shows /src/res/layout/main.xml as its source; it
  // shows its configuration, its new path and a mark that it was generated.
  EXPECT_STREQ("v21/res/layout-v21/main.xml #generated", file->getPrintableSource().c_str());
  EXPECT_STREQ("v21/res/layout-v21", dir->getPrintableSource().c_str());

  testing::internal::CaptureStdout();
  dir->print(String8("  "));
  EXPECT_EQ("  res/layout-v21/main.xml\n    Gen: (v21) 3 bytes\n",
            testing::internal::GetCapturedStdout());
}

TEST(MivoAssetsTest, IncludedPackagesAndTheOwnTable) {
  mivo_test::TempDir tmp;
  mivo_test::PackageSpec framework;
  framework.id = 0x01;
  framework.name = "quorvex";
  framework.types = {{"attr", {}, {{{}, {mivo_test::simple("textColor", {})}}}}};
  mivo_test::TableSpec frameworkTable;
  frameworkTable.packages = {framework};
  const std::string frameworkPath = tmp.file("framework.vix");
  mivo_test::writeFile(
      frameworkPath,
      mivo_test::makeZip({{"resources.arsc", mivo_test::makeTable(frameworkTable)}}));

  Bundle bundle;
  bundle.setVerbose(true);
  bundle.addPackageInclude(frameworkPath.c_str());
  sp<MivoAssets> assets = new MivoAssets();
  testing::internal::CaptureStdout();
  ASSERT_EQ(NO_ERROR, assets->buildIncludedResources(&bundle));
  EXPECT_EQ("Including resources from package: " + frameworkPath + "\n",
            testing::internal::GetCapturedStdout());
  const std::u16string name = u"quorvex:attr/textColor";
  // An identifier is package, type and entry, as 0xPPTTEEEE: package 0x01, first type 0x01, first
  // entry 0x0000 give 0x01010000.
  EXPECT_EQ(0x01010000u,
            assets->getIncludedResources().identifierForName(name.data(), name.size()));

  // The compiled table joins them, so that later steps resolve own names.
  const std::string own = mivo_test::makeTable(mivo_test::sampleTableSpec());
  sp<MivoFile> table = new MivoFile(String8(), MivoGroupEntry(), String8());
  ASSERT_EQ(NO_ERROR, table->writeData(own.data(), own.size()));
  ASSERT_EQ(NO_ERROR, assets->addIncludedResources(table));
  // The lookup below runs after the file's data is gone, so the added table must not depend on
  // that buffer.
  table->clearData();
  const std::u16string appName = u"com.example.app:string/app_name";
  EXPECT_EQ(0x7f010000u,
            assets->getIncludedResources().identifierForName(appName.data(), appName.size()));

  Bundle missing;
  missing.addPackageInclude(tmp.file("none.vix").c_str());
  sp<MivoAssets> other = new MivoAssets();
  testing::internal::CaptureStderr();
  EXPECT_NE(NO_ERROR, other->buildIncludedResources(&missing));
  // Searching for the message, instead of comparing the whole output, lets other text on stderr
  // pass.
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("ERROR: Asset package include '" +
                                                        tmp.file("none.vix") + "' not found.\n"));

  Bundle feature;
  feature.setFeatureOfPackage(String8(tmp.file("base.vix").c_str()));
  sp<MivoAssets> third = new MivoAssets();
  testing::internal::CaptureStderr();
  EXPECT_NE(NO_ERROR, third->buildIncludedResources(&feature));
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("ERROR: base feature package '" +
                                                        tmp.file("base.vix") + "' not found.\n"));
}

// Cuts the root and the separator after it, so that expectations do not depend on the temporary
// directory: with root "/tmp/t", cutting 7 characters turns "/tmp/t/res/a.png" into "res/a.png".
// Each path must lie below the root; for one equal to it, substr would throw.
std::vector<std::string> texts(const sp<FilePathStore>& store, const std::string& root) {
  std::vector<std::string> out;
  for (size_t i = 0; i < store->size(); i++) {
    out.push_back(std::string(store->itemAt(i).c_str()).substr(root.size() + 1));
  }
  return out;
}

TEST(MivoAssetsTest, PathStoresListWhatWasReadInNameOrder) {
  mivo_test::TempDir tmp;
  for (const char* f :
       {"res/values/s.xml", "res/drawable/b.png", "res/drawable/a.png", "res/.git/x",
        "assets/z.txt", "assets/d/y.txt", "over/values/o.xml", "raw/r.bin"}) {
    std::filesystem::create_directories(std::filesystem::path(tmp.file(f)).parent_path());
    mivo_test::writeFile(tmp.file(f), "x");
  }
  const std::string res = tmp.file("res"), over = tmp.file("over"), assetDir = tmp.file("assets");
  // Not const, because the file spec array needs a writable char pointer from data().
  std::string raw = tmp.file("raw");
  char* fileSpec[] = {raw.data()};
  Bundle bundle;
  bundle.addResourceSourceDir(over.c_str());  // -S over -S res: res is the base
  bundle.addResourceSourceDir(res.c_str());
  bundle.addAssetSourceDir(assetDir.c_str());
  bundle.setFileSpec(fileSpec, 1);

  sp<MivoAssets> assets = new MivoAssets();
  // Both stores must be set before reading starts: slurpFromArgs hands the resource store to an
  // overlay at the moment it creates it, and the paths are recorded while directories are read.
  assets->setFullResPaths(new FilePathStore());
  assets->setFullAssetPaths(new FilePathStore());
  // Three files in res, one in over, two in assets and one in raw make 7. The file under .git is
  // not counted, as hidden names are skipped.
  EXPECT_EQ(7, assets->slurpFromArgs(&bundle));

  // The base tree is read before its overlay, so over/values comes last although the other
  // directories follow name order.
  EXPECT_EQ((std::vector<std::string>{"res/drawable/a.png", "res/drawable/b.png",
                                      "res/values/s.xml", "over/values/o.xml"}),
            texts(assets->getFullResPaths(), tmp.path()));
  // A directory's entries are listed before those of its subdirectories.
  EXPECT_EQ((std::vector<std::string>{"assets/d", "assets/z.txt", "assets/d/y.txt", "raw/r.bin"}),
            texts(assets->getFullAssetPaths(), tmp.path()));

  // Two resource directories give the base and a single overlay, so the chain ends there.
  ASSERT_NE(nullptr, assets->getOverlay());
  EXPECT_EQ(nullptr, assets->getOverlay()->getOverlay());
  ASSERT_EQ(1u, assets->getOverlay()->resDirs().size());
  EXPECT_STREQ(
      "values/o.xml",
      assets->getOverlay()->resDir(String8("values"))->getFiles().valueAt(0)->getPath().c_str());
  // A raw directory is read straight into the root, so its file has no parent directory in the
  // tree.
  EXPECT_STREQ("r.bin", assets->getFiles().valueFor(String8("r.bin"))->getLeaf().c_str());
}

TEST(MivoAssetsTest, AResourceTreeWithABadDirectoryNameIsReadToTheEndAndFails) {
  mivo_test::TempDir tmp;
  // In name order the bad directory falls between the two good ones, so finding "xml" afterwards
  // proves that the scan went on past the error.
  for (const char* f : {"res/values-foobar/s.xml", "res/values/s.xml", "res/xml-v21/a.xml"}) {
    std::filesystem::create_directories(std::filesystem::path(tmp.file(f)).parent_path());
    mivo_test::writeFile(tmp.file(f), "x");
  }
  Bundle bundle;
  sp<MivoAssets> assets = new MivoAssets();
  testing::internal::CaptureStderr();
  // The result is -1 and not the two files that were read; what was read stays in the tree, as the
  // last two checks show.
  EXPECT_EQ(-1, assets->slurpResourceTree(&bundle, String8(tmp.file("res").c_str())));
  EXPECT_EQ("invalid resource directory name: " + tmp.file("res") + " values-foobar\n",
            testing::internal::GetCapturedStderr());
  EXPECT_NE(nullptr, assets->resDir(String8("values")));
  EXPECT_NE(nullptr, assets->resDir(String8("xml")));
}

}  // namespace
