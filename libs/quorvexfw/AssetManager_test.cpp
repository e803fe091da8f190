/*
 * Runs the asset manager and the zip reader against small archives, directories and resource
 * tables that each test builds in its own temporary directory. Most tests write a package, add it
 * as an asset path, and then compare what comes back through opening, listing or the merged table
 * with the bytes that went in. Damage is made by changing bytes of a finished archive before it is
 * written to disk. The helpers at the top turn assets and listings into plain values, so that
 * failures print readably.
 */
#include "quorvexfw/AssetManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "TestSupport.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableConfig.h"
#include "quorvexfw/ZipFileRO.h"
#include "utils/FileMap.h"

using mivo_test::makeZip;
using mivo_test::TempDir;
using mivo_test::ZipEntrySpec;
using quorvex::Asset;
using quorvex::AssetDir;
using quorvex::AssetManager;
using quorvex::ResTable;
using quorvex::ResTable_config;
using quorvex::String8;
using quorvex::ZipEntryRO;
using quorvex::ZipFileRO;

namespace {

// A missing asset and one whose content cannot be read give two different marker texts, so a
// failed comparison tells which of the two happened. An empty asset gives "" only if getBuffer()
// returns a non-null pointer for it.
std::string assetText(Asset* asset) {
  if (asset == nullptr) return "<none>";
  const void* buf = asset->getBuffer(false);
  if (buf == nullptr) return "<unreadable>";
  return std::string(static_cast<const char*>(buf), static_cast<size_t>(asset->getLength()));
}

// Repeatable bytes that deflate can hardly shrink, so a compressed entry stays about as large as
// its content. The unsigned arithmetic wraps by design, and the top byte is taken because the low
// bits of such a generator repeat quickly. The first step gives x = 1025555898, whose top byte is
// 61.
std::string noisy(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 7;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525 + 1013904223;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

struct Listing {
  std::string name;
  quorvex::FileType type;
  bool operator==(const Listing&) const = default;
};

// Uses the result without a null test, since openNonAssetDir() returns an object even for a bad
// cookie or a refused name. The order of the listing is kept, so the comparisons check the sorting
// too.
std::vector<Listing> list(AssetManager& am, int32_t cookie, const char* dir) {
  std::unique_ptr<AssetDir> d(am.openNonAssetDir(cookie, dir));
  std::vector<Listing> out;
  for (size_t i = 0; i < d->getFileCount(); ++i) {
    out.push_back({d->getFileName(i).string(), d->getFileType(i)});
  }
  return out;
}

}  // namespace

// Adding the first path again must return its old cookie 1 and not use up a number, which is why
// the directory added next gets 3.
TEST(AssetManagerTest, AddAssetPathGivesStableCookies) {
  TempDir dir;
  const std::string a = dir.file("a.vix"), b = dir.file("b.vix");
  mivo_test::writeFile(a, makeZip({{"x", "1", false}}));
  mivo_test::writeFile(b, makeZip({{"x", "2", false}}));
  AssetManager am;
  int32_t cookie = 0;
  EXPECT_TRUE(am.addAssetPath(String8(a.c_str()), &cookie));
  EXPECT_EQ(1, cookie);
  EXPECT_TRUE(am.addAssetPath(String8(b.c_str()), &cookie));
  EXPECT_EQ(2, cookie);
  EXPECT_TRUE(am.addAssetPath(String8(a.c_str()), &cookie));
  EXPECT_EQ(1, cookie);
  EXPECT_TRUE(am.addAssetPath(String8(dir.path().c_str()), &cookie));
  EXPECT_EQ(3, cookie);
  // The marker value 99 shows that a failed call leaves the caller's cookie alone; the path count
  // below shows that nothing was added.
  cookie = 99;
  EXPECT_FALSE(am.addAssetPath(String8(dir.file("missing").c_str()), &cookie));
  EXPECT_EQ(99, cookie);
  EXPECT_EQ(3u, am.getAssetPathCount());
}

// Both archives hold "res/x.xml", stored in one and deflated in the other. A search by name must
// find the later archive's copy, while an explicit cookie reaches the hidden one.
TEST(AssetManagerTest, OpenNonAssetSearchesFromTheLastPath) {
  TempDir dir;
  const std::string a = dir.file("a.vix"), b = dir.file("b.vix");
  mivo_test::writeFile(a, makeZip({{"res/x.xml", "from a", false}, {"only-a", "a!", true}}));
  mivo_test::writeFile(b, makeZip({{"res/x.xml", "from b", true}}));
  AssetManager am;
  ASSERT_TRUE(am.addAssetPath(String8(a.c_str()), nullptr));
  ASSERT_TRUE(am.addAssetPath(String8(b.c_str()), nullptr));

  int32_t cookie = 0;
  std::unique_ptr<Asset> asset(am.openNonAsset("res/x.xml", Asset::ACCESS_BUFFER, &cookie));
  EXPECT_EQ("from b", assetText(asset.get()));
  EXPECT_EQ(2, cookie);
  EXPECT_EQ("zip:" + b + ":/res/x.xml", asset->getAssetSource());

  asset.reset(am.openNonAsset("only-a", Asset::ACCESS_UNKNOWN, &cookie));
  EXPECT_EQ("a!", assetText(asset.get()));
  EXPECT_EQ(1, cookie);
  asset.reset(am.openNonAsset(1, "res/x.xml", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ("from a", assetText(asset.get()));
  // With two paths the valid cookies are 1 and 2, so 0 and 3 are the nearest values outside on
  // either side.
  EXPECT_EQ(nullptr, am.openNonAsset(0, "res/x.xml", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ(nullptr, am.openNonAsset(3, "res/x.xml", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ(nullptr, am.openNonAsset("missing", Asset::ACCESS_UNKNOWN, &cookie));
}

// Covers a large deflated entry read as a stream, a small deflated one, a stored one, and a stored
// one with a wrong CRC.
TEST(AssetManagerTest, ZipEntriesAsAssets) {
  TempDir dir;
  const std::string big = noisy(200000);
  const std::string small = noisy(3000);
  // "stored.bin" and "damaged.bin" hold the same bytes. The search for the data to change
  // therefore starts behind the name "damaged.bin", whose 11 characters are skipped; a search from
  // the start could hit the intact copy.
  std::string z = makeZip({{"big.bin", big, true},
                           {"small.bin", small, true},
                           {"stored.bin", small, false},
                           {"damaged.bin", small, false},
                           {"odd", "x", false}});
  // Flip one data byte of "damaged.bin" (stored): its CRC no longer matches.
  const size_t at = z.find(small, z.find("damaged.bin") + 11);
  ASSERT_NE(std::string::npos, at);
  z[at + 100] ^= 1;
  const std::string path = dir.file("p.vix");
  mivo_test::writeFile(path, z);
  AssetManager am;
  ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));

  std::unique_ptr<Asset> asset(am.openNonAsset("big.bin", Asset::ACCESS_STREAMING));
  ASSERT_NE(nullptr, asset);
  std::string got(big.size(), '\0');
  size_t done = 0;
  // Reads in steps of 7000, which does not divide 200000 evenly, so the last read is a short one.
  while (done < big.size()) {
    const ssize_t n = asset->read(got.data() + done, 7000);
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
  EXPECT_EQ(big, got);
  // The whole content has been read by now, yet the asset must not have built a full buffer for
  // it.
  EXPECT_FALSE(asset->isAllocated());
  // Goes backwards from the end of the content. Deflate data has no random access, so this checks
  // that the stream can get back to an earlier offset and deliver the right bytes from there.
  EXPECT_EQ(1000, asset->seek(1000, SEEK_SET));
  std::string piece(50, '\0');
  EXPECT_EQ(50, asset->read(piece.data(), 50));
  EXPECT_EQ(big.substr(1000, 50), piece);

  asset.reset(am.openNonAsset("small.bin", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ(small, assetText(asset.get()));
  asset.reset(am.openNonAsset("stored.bin", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ(small, assetText(asset.get()));
  // A stored entry is checked against its CRC while it is being opened, so the damage gives a null
  // asset here and not a failing read.
  EXPECT_EQ(nullptr, am.openNonAsset("damaged.bin", Asset::ACCESS_UNKNOWN));
}

// A stored entry at an address that is not a multiple of 4 is handed out in
// place, and copied only when word alignment is asked for.
TEST(AssetManagerTest, MisalignedStoredEntryIsCopiedOnlyForAlignment) {
  TempDir dir;
  // Local header (30) + name (3) puts the data at offset 33.
  const std::string path = dir.file("p.vix");
  mivo_test::writeFile(path, makeZip({{"abc", "misaligned data", false}}));
  AssetManager am;
  ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));
  std::unique_ptr<Asset> asset(am.openNonAsset("abc", Asset::ACCESS_UNKNOWN));
  ASSERT_NE(nullptr, asset);
  const void* direct = asset->getBuffer(false);
  // Offset 33 leaves a remainder of 1 when divided by 4, so the pointer into the mapped data has
  // at least one of its two low bits set.
  EXPECT_NE(0u, reinterpret_cast<uintptr_t>(direct) & 3);
  EXPECT_FALSE(asset->isAllocated());
  const void* aligned = asset->getBuffer(true);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) & 3);
  EXPECT_TRUE(asset->isAllocated());
  // Compares the 15 characters of the text, to show that the aligned copy holds the same bytes as
  // the entry.
  EXPECT_EQ("misaligned data", std::string(static_cast<const char*>(aligned), 15));
}

// A damaged deflate stream read piece by piece fails, and leaves the asset
// where it was: reading again from there gives the same bytes as before.
TEST(AssetManagerTest, FailedStreamingReadKeepsPosition) {
  TempDir dir;
  // Compressible text, so that the damage lands in coded data.
  std::string big;
  // The multiplier spreads the numbers, so the lines run 0, 919, 838 and so on: varied, but still
  // easy to compress. The text ends just past 300000 bytes, after some 34000 lines, which keeps i
  // * 7919 well within an int.
  for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i * 7919 % 1000) + "\n";
  std::string z = makeZip({{"big.bin", big, true}});
  // The archive has a single entry whose data makes up nearly all of it, so the middle of the file
  // lies inside the deflate stream, away from the headers.
  for (size_t i = 0; i < 64; ++i) z[z.size() / 2 + i] = '\xFF';
  const std::string path = dir.file("p.vix");
  mivo_test::writeFile(path, z);
  AssetManager am;
  ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));
  std::unique_ptr<Asset> asset(am.openNonAsset("big.bin", Asset::ACCESS_STREAMING));
  ASSERT_NE(nullptr, asset);
  std::string buf(4096, '\0');
  off64_t good = 0;
  ssize_t n;
  while ((n = asset->read(buf.data(), buf.size())) > 0) good += n;
  // The loop also ends on 0, which would mean a normal end of content. Only -1 shows that the
  // damage was reported.
  ASSERT_EQ(-1, n);
  EXPECT_LT(good, static_cast<off64_t>(big.size()));
  // The remaining length must match the bytes delivered so far, so the failed read has not moved
  // the position.
  EXPECT_EQ(static_cast<off64_t>(big.size()) - good, asset->getRemainingLength());
  // The failure has to last: a second read from the same place must not skip the damage and return
  // later bytes.
  EXPECT_EQ(-1, asset->read(buf.data(), buf.size()));
  // The part before the damage must still be readable after an error, so going back to the start
  // has to work again.
  EXPECT_EQ(0, asset->seek(0, SEEK_SET));
  ASSERT_EQ(4096, asset->read(buf.data(), buf.size()));
  EXPECT_EQ(big.substr(0, 4096), buf);
}

// The entries are picked for the edge cases of the archive scan. "lib/" names the directory
// itself, "library/d" only shares the prefix, and the last name, 304 characters long, does not fit
// the scanner's 256-byte buffer and must be missing from the listing without ending it.
TEST(AssetManagerTest, ListsZipDirectories) {
  TempDir dir;
  const std::string path = dir.file("p.vix");
  mivo_test::writeFile(path, makeZip({{"lib/x86/a.so", "a", false},
                                      {"lib/x86/b.so", "b", false},
                                      {"lib/arm64-v8a/c.so", "c", false},
                                      {"lib/", "", false},
                                      {"library/d", "d", false},
                                      {"lib/top.txt", "t", false},
                                      {"lib/" + std::string(300, 'n'), "long", false}}));
  AssetManager am;
  int32_t cookie;
  ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), &cookie));
  using quorvex::kFileTypeDirectory;
  using quorvex::kFileTypeRegular;
  EXPECT_EQ((std::vector<Listing>{{"arm64-v8a", kFileTypeDirectory},
                                  {"top.txt", kFileTypeRegular},
                                  {"x86", kFileTypeDirectory}}),
            list(am, cookie, "lib"));
  EXPECT_EQ((std::vector<Listing>{{"a.so", kFileTypeRegular}, {"b.so", kFileTypeRegular}}),
            list(am, cookie, "lib/x86"));
  // At the top level there is no prefix to skip. Both names are known only from longer entry
  // names, and each must show up once although "lib" has many entries.
  EXPECT_EQ((std::vector<Listing>{{"lib", kFileTypeDirectory}, {"library", kFileTypeDirectory}}),
            list(am, cookie, ""));
  // An unknown cookie gives an empty listing, not a null one.
  EXPECT_TRUE(list(am, 5, "lib").empty());

  // The listing is sorted, so index 0 is "a.so". Its source name must contain the listed directory
  // as well as the archive path.
  std::unique_ptr<AssetDir> d(am.openNonAssetDir(cookie, "lib/x86"));
  EXPECT_EQ("zip:" + path + ":/lib/x86/a.so", std::string(d->getSourceName(0).string()));
}

// The package is a plain directory here, so names turn into file paths, gzipped files are unpacked
// on the way, and names that climb out of the directory are refused.
TEST(AssetManagerTest, DirectoryPackages) {
  TempDir dir;
  const std::string root = dir.file("pkg");
  mkdir(root.c_str(), 0755);
  mkdir((root + "/res").c_str(), 0755);
  mivo_test::writeFile(root + "/res/a.xml", "plain");
  mivo_test::writeFile(root + "/res/b.xml.gz", mivo_test::gzipFile("was gzipped"));
  mivo_test::writeFile(root + "/res/hidden.txt", "h");
  // A listed "name.EXCLUDE" is dropped; ".EXCLUDE" alone is an ordinary name.
  mivo_test::writeFile(root + "/res/gone.txt.EXCLUDE", "");
  mivo_test::writeFile(root + "/res/.EXCLUDE", "");
  // Lies next to the package directory, so "../secret" names a file that really exists and a null
  // result cannot be put down to a missing file.
  mivo_test::writeFile(dir.file("secret"), "outside");
  AssetManager am;
  int32_t cookie;
  ASSERT_TRUE(am.addAssetPath(String8(root.c_str()), &cookie));

  std::unique_ptr<Asset> asset(am.openNonAsset("res/a.xml", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ("plain", assetText(asset.get()));
  EXPECT_EQ(root + "/res/a.xml", asset->getAssetSource());
  // No plain "b.xml" exists, so the open falls back to the name with ".gz" added, and the asset
  // source shows that name.
  asset.reset(am.openNonAsset("res/b.xml", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ("was gzipped", assetText(asset.get()));
  EXPECT_EQ(root + "/res/b.xml.gz", asset->getAssetSource());
  // Asked for by its full name, the file is recognised by its extension and unpacked at once.
  asset.reset(am.openNonAsset("res/b.xml.gz", Asset::ACCESS_UNKNOWN));
  EXPECT_EQ("was gzipped", assetText(asset.get()));

  // Names may not leave the package directory.
  for (const char* name : {"../secret", "res/../../secret", "/etc/hostname", ".."}) {
    // Covers a leading "..", one in the middle, an absolute name and ".." alone. Each is refused
    // by its text, before any file is opened.
    EXPECT_EQ(nullptr, am.openNonAsset(name, Asset::ACCESS_UNKNOWN)) << name;
  }
  EXPECT_TRUE(list(am, cookie, "..").empty());

  using quorvex::kFileTypeRegular;
  // ".EXCLUDE" comes first because '.' sorts before the letters. "b.xml.gz" is listed as "b.xml",
  // and "gone.txt.EXCLUDE" does not appear.
  EXPECT_EQ((std::vector<Listing>{{".EXCLUDE", kFileTypeRegular},
                                  {"a.xml", kFileTypeRegular},
                                  {"b.xml", kFileTypeRegular},
                                  {"hidden.txt", kFileTypeRegular}}),
            list(am, cookie, "res"));
}

// Builds the merged table from an archive with a table, an archive without one, and a directory
// whose table is gzipped. The table count must follow the path count even where a path has no
// table.
TEST(AssetManagerTest, TablesFromPackagesAndDirectories) {
  TempDir dir;
  const std::string table = mivo_test::makeTable(mivo_test::sampleTableSpec());
  const std::string withTable = dir.file("app.vix");
  const std::string rawOnly = dir.file("raw.vix");
  const std::string gzDir = dir.file("gzdir");
  mivo_test::writeFile(withTable, makeZip({{"resources.arsc", table, false}}));
  mivo_test::writeFile(rawOnly, makeZip({{"assets/a", "a", false}}));
  mkdir(gzDir.c_str(), 0755);
  mivo_test::writeFile(gzDir + "/resources.arsc.gz", mivo_test::gzipFile(table));

  {
    AssetManager am;
    ASSERT_TRUE(am.addAssetPath(String8(rawOnly.c_str()), nullptr));
    // The only path contributes a placeholder, and with required set that counts as having no
    // resources.
    EXPECT_EQ(nullptr, am.getResources(true));
  }
  {
    AssetManager am;
    ASSERT_TRUE(am.addAssetPath(String8(rawOnly.c_str()), nullptr));
    // Adding the same archive twice yields one path, so together with the table-less directory
    // there are two placeholders: two tables and no package.
    ASSERT_TRUE(am.addAssetPath(String8(rawOnly.c_str()), nullptr));
    ASSERT_TRUE(am.addAssetPath(String8(dir.path().c_str()), nullptr));
    const ResTable* res = am.getResources(false);
    ASSERT_NE(nullptr, res);
    EXPECT_EQ(2u, res->getTableCount());
    EXPECT_EQ(0u, res->getBasePackageCount());
  }
  // The path with the table is second on purpose. Its table then gets cookie 2 and is parsed by
  // this manager itself, from the archive's cached asset in one round and from a copied directory
  // asset in the other.
  for (const std::string& path : {withTable, gzDir}) {
    SCOPED_TRACE(path);
    AssetManager am;
    ASSERT_TRUE(am.addAssetPath(String8(rawOnly.c_str()), nullptr));
    ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));
    const ResTable* res = am.getResources(true);
    ASSERT_NE(nullptr, res);
    EXPECT_EQ(quorvex::NO_ERROR, res->getError());
    EXPECT_EQ(2u, res->getTableCount());
    EXPECT_EQ(1u, res->getBasePackageCount());
    EXPECT_EQ(2, res->getTableCookie(1));
  }
  // The parsed table of a package is shared by every manager that opens it.
  AssetManager first, second;
  ASSERT_TRUE(first.addAssetPath(String8(withTable.c_str()), nullptr));
  ASSERT_TRUE(second.addAssetPath(String8(withTable.c_str()), nullptr));
  // In both managers the package is the first path, the one position for which the parsed table is
  // taken from the archive's shared cache.
  ASSERT_NE(nullptr, first.getResources());
  ASSERT_NE(nullptr, second.getResources());
  EXPECT_EQ(1u, second.getResources()->getBasePackageCount());
  // Paths added after the table was built join it at once.
  ASSERT_TRUE(first.addAssetPath(String8(rawOnly.c_str()), nullptr));
  EXPECT_EQ(2u, first.getResources()->getTableCount());
}

// Sets the configuration before or after the table is built, with and without an explicit locale.
// Both orders must end with the same parameters in the table.
TEST(AssetManagerTest, ConfigurationLocaleReachesTheTable) {
  TempDir dir;
  const std::string path = dir.file("app.vix");
  mivo_test::writeFile(
      path,
      makeZip({{"resources.arsc", mivo_test::makeTable(mivo_test::sampleTableSpec()), false}}));
  ResTable_config config;
  config.packLanguage("fr");
  config.packRegion("CA");
  config.density = 240;

  struct Case {
    bool configureFirst;
    const char* locale;
    const char* expected;
  };
  // Without an explicit locale the language and region of config count, giving "fr-CA". An
  // explicit one replaces them as a whole: "de" must not keep the region "CA".
  const Case cases[] = {
      {true, nullptr, "fr-CA"},
      {false, nullptr, "fr-CA"},
      {true, "de-DE", "de-DE"},
      {false, "de", "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configureFirst << " " << (c.locale ? c.locale : ""));
    AssetManager am;
    ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));
    // No table exists at this point, so the values are only stored and must be picked up when
    // getResources() builds it. The later call below changes a table that is already there.
    if (c.configureFirst) am.setConfiguration(config, c.locale);
    const ResTable* res = am.getResources();
    ASSERT_NE(nullptr, res);
    if (!c.configureFirst) am.setConfiguration(config, c.locale);
    ResTable_config params;
    res->getParameters(&params);
    char locale[quorvex::RESTABLE_MAX_LOCALE_LEN];
    params.getBcp47Locale(locale);
    EXPECT_STREQ(c.expected, locale);
    // Replacing the locale must leave the other configuration fields alone.
    EXPECT_EQ(240, params.density);
  }
}

// Exercises the zip reader directly, without an asset manager: lookup, header fields, mapping,
// unpacking and filtered iteration.
TEST(ZipFileROTest, EntriesNamesAndMaps) {
  TempDir dir;
  const std::string path = dir.file("z.vix");
  const std::string deflated(5000, 'd');
  mivo_test::writeFile(path, makeZip({{"res/raw/one.txt", "first", false},
                                      {"res/raw/two.txt", deflated, true},
                                      {"res/xml/a.xml", "<a/>", false}}));
  std::unique_ptr<ZipFileRO> zip(ZipFileRO::open(path.c_str()));
  ASSERT_NE(nullptr, zip);
  EXPECT_EQ(nullptr, ZipFileRO::open(dir.file("missing").c_str()));

  ZipEntryRO entry = zip->findEntryByName("res/raw/one.txt");
  ASSERT_NE(nullptr, entry);
  uint16_t method;
  uint32_t uncompressed, compressed, crc;
  off64_t offset;
  ASSERT_TRUE(
      zip->getEntryInfo(entry, &method, &uncompressed, &compressed, &offset, nullptr, &crc));
  EXPECT_EQ(ZipFileRO::kCompressStored, method);
  EXPECT_EQ(5u, uncompressed);
  // The data follows the 30-byte local header and the 15-character name, so it starts at 45.
  EXPECT_EQ(30 + 15, offset);
  // Exactly the 15 characters of the name plus the terminating zero.
  char name[16];
  EXPECT_EQ(-1, zip->getEntryFileName(entry, name, 15));  // no room for the zero
  EXPECT_EQ(0, zip->getEntryFileName(entry, name, 16));
  EXPECT_STREQ("res/raw/one.txt", name);
  std::unique_ptr<quorvex::FileMap> map(zip->createEntryFileMap(entry));
  ASSERT_NE(nullptr, map);
  EXPECT_EQ("first", std::string(static_cast<const char*>(map->getDataPtr()), 5));
  zip->releaseEntry(entry);

  entry = zip->findEntryByName("res/raw/two.txt");
  ASSERT_NE(nullptr, entry);
  std::string out(deflated.size(), '\0');
  EXPECT_TRUE(zip->uncompressEntry(entry, out.data(), out.size()));
  EXPECT_EQ(deflated, out);
  // One byte less than the entry needs must make the call fail instead of cutting the content
  // short.
  EXPECT_FALSE(zip->uncompressEntry(entry, out.data(), out.size() - 1));
  zip->releaseEntry(entry);
  EXPECT_EQ(nullptr, zip->findEntryByName("res/raw/three.txt"));

  void* cookie;
  // Both filters apply together: the prefix leaves out "res/xml/a.xml", and the suffix must match
  // as well.
  ASSERT_TRUE(zip->startIteration(&cookie, "res/raw/", ".txt"));
  std::vector<std::string> names;
  while ((entry = zip->nextEntry(cookie)) != nullptr) {
    ASSERT_EQ(0, zip->getEntryFileName(entry, name, sizeof(name)));
    names.push_back(name);
  }
  zip->endIteration(cookie);
  // Sorted first, so the test does not depend on the order in which the reader yields entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"res/raw/one.txt", "res/raw/two.txt"}), names);
}

// A deflated entry whose data does not match the CRC-32 its headers record is
// refused when read, whole or streamed, instead of being handed out damaged.
TEST(AssetManagerTest, DeflatedEntryWithWrongCrcIsNotHandedOut) {
  struct Case {
    size_t size;
    Asset::AccessMode mode;
  };
  // The small entry is asked for as one buffer and the large one is streamed, so both ways of
  // reading have to notice the mismatch.
  for (const Case& c : {Case{3000, Asset::ACCESS_BUFFER}, Case{200000, Asset::ACCESS_STREAMING}}) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    const std::string data = noisy(c.size);
    std::string z = makeZip({{"bad.bin", data, true}});
    // The only entry: its local header is at 0 (CRC at 14), its central
    // directory record follows the data (CRC at 16).
    z[14] ^= 1;
    // Finds the signature of the central directory record. The same bit is flipped in both CRC
    // fields, so the two headers still agree with each other and only the data contradicts them.
    const size_t cd = z.find("PK\x01\x02");
    ASSERT_NE(std::string::npos, cd);
    z[cd + 16] ^= 1;
    const std::string path = dir.file("p.vix");
    mivo_test::writeFile(path, z);
    AssetManager am;
    ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));

    std::unique_ptr<Asset> asset(am.openNonAsset("bad.bin", c.mode));
    // Opening succeeds, since the CRC of a deflated entry can only be compared once its data has
    // been inflated.
    ASSERT_NE(nullptr, asset);
    if (c.mode == Asset::ACCESS_BUFFER) {
      EXPECT_EQ(nullptr, asset->getBuffer(false));
      continue;
    }
    std::string got(data.size(), '\0');
    size_t done = 0;
    ssize_t n = 0;
    // Earlier pieces may be delivered normally, as the checksum is not complete before the last
    // byte. The loop stops at the first read that returns 0 or less, and that has to be -1.
    while (done < data.size() && (n = asset->read(got.data() + done, 7000)) > 0) {
      done += static_cast<size_t>(n);
    }
    EXPECT_EQ(-1, n) << "the read that completes the content reports the damage";
  }
}

// An entry without content must open as an asset of length 0, whether it is stored or deflated.
TEST(AssetManagerTest, EmptyEntriesOpen) {
  TempDir dir;
  const std::string path = dir.file("p.vix");
  mivo_test::writeFile(path, makeZip({{"empty.txt", "", false}, {"empty.z", "", true}}));
  AssetManager am;
  ASSERT_TRUE(am.addAssetPath(String8(path.c_str()), nullptr));
  for (const char* name : {"empty.txt", "empty.z"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Asset> asset(am.openNonAsset(name, Asset::ACCESS_BUFFER));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(0, asset->getLength());
    // Also checks that the buffer pointer is not null, because assetText() would otherwise return
    // "<unreadable>".
    EXPECT_EQ("", assetText(asset.get()));
  }
}
