// The package command's package files, end to end: entry order, which
// entries are compressed, gzip and excluded inputs, jar classes, replacing
// and updating an existing package, removing a package that is empty or
// failed, and keeping the old package when an update fails. Every package is
// also read by unzip and Python's zipfile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "PackageApp.h"

namespace {

using mivo_test::manifestXml;
using mivo_test::PackageApp;
using mivo_test::RunResult;
using mivo_test::zipEntries;
using mivo_test::zipNames;

const std::string kText(300, 'a');  // deflates well

// A gzip file holding `text`.
void writeGzip(const std::string& path, const std::string& text) {
  mivo_test::writeFile(path + ".src", text);
  mivo_test::shell("gzip -9 -n -c '" + path + ".src' > '" + path + "' && rm '" + path + ".src'");
}

// A jar (ZIP) of `names`, each holding its own name.
void writeJar(const std::string& path, const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += " '" + n + "'";
  const RunResult r = mivo_test::shell(
      "python3 -c \"import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "for n in sys.argv[2:]: z.writestr(n, n*20)\" '" +
      path + "'" + list);
  ASSERT_EQ(0, r.status) << r.out;
}

TEST(PackageWriterTest, EntriesInPathOrderCompressedByKind) {
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.w")},
                  {"res/raw/notice.txt", kText},
                  {"res/drawable/icon.png", mivo_test::tinyPng()},
                  {"assets/a.txt", kText},
                  {"assets/photo.JPG", kText},
                  {"assets/file.dat", kText},
                  {"assets/notes.txt.EXCLUDE", kText}});
  writeGzip(app.path("assets/data.bin.gz"), kText);

  RunResult r = app.package({"-0", ".dat", "--no-crunch"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("warning: 'assets/notes.txt.EXCLUDE' not added to Zip\n"))
      << r.err;
  // Compiled XML is deflated; the table, images and already compressed
  // formats and the -0 suffix are stored; gzip data is kept as deflate data
  // of the unpacked name.
  const std::string entries = zipEntries(app.path("out.vix"));
  EXPECT_EQ(
      "QuorvexManifest.xml assets/a.txt assets/data.bin assets/file.dat assets/photo.JPG "
      "res/drawable/icon.png res/raw/notice.txt resources.arsc\n",
      zipNames(app.path("out.vix")));
  for (const char* line :
       {"assets/a.txt 8 300\n", "assets/data.bin 8 300\n", "assets/file.dat 0 300\n",
        "assets/photo.JPG 0 300\n", "res/raw/notice.txt 8 300\n"}) {
    EXPECT_NE(std::string::npos, entries.find(line)) << line << " in\n" << entries;
  }
  EXPECT_NE(std::string::npos, entries.find("res/drawable/icon.png 0 ")) << entries;
  EXPECT_NE(std::string::npos, entries.find("resources.arsc 0 ")) << entries;
  EXPECT_NE(std::string::npos, entries.find("QuorvexManifest.xml 8 ")) << entries;
}

TEST(PackageWriterTest, NoCompressOptions) {
  PackageApp app({{"assets/README", kText}, {"assets/x.txt", kText}});
  // A -0 suffix never matches a name without an extension.
  RunResult r = app.package({"-0", "README"}, "one.vix", false);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("assets/README 8 300\nassets/x.txt 8 300\n", zipEntries(app.path("one.vix")));
  // An empty -0 value stores everything read from disk.
  r = app.package({"-0", ""}, "two.vix", false);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("assets/README 0 300\nassets/x.txt 0 300\n", zipEntries(app.path("two.vix")));
}

TEST(PackageWriterTest, ExistingPackageIsKeptReplacedOrUpdated) {
  PackageApp app({{"assets/a.txt", kText}, {"assets/b.txt", kText}});
  app.write({{"out.vix", "old bytes"}});

  RunResult r = app.package({}, "out.vix", false);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "ERROR: '$A/out.vix' exists (use '-f' to force overwrite)\n"
      "ERROR: packaging of '$A/out.vix' failed\n",
      app.relative(r.err));
  EXPECT_EQ("old bytes", mivo_test::readFile(app.path("out.vix")));

  r = app.package({"-f"}, "out.vix", false);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("assets/a.txt assets/b.txt\n", zipNames(app.path("out.vix")));

  // Entries carry a fixed 1980 time stamp: only a source older than that
  // counts as unchanged, a newer one replaces its entry.
  struct utimbuf old = {315000000, 315000000};  // 1979
  ASSERT_EQ(0, utime(app.path("assets/a.txt").c_str(), &old));
  app.write({{"assets/c.txt", kText}});
  r = app.package({"-u", "-v"}, "out.vix", false);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Opening '" + app.path("out.vix") + "'\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("      (not updating 'assets/a.txt')\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("      (removing old 'assets/b.txt')\n")) << r.out;
  EXPECT_EQ("assets/a.txt 8 300\nassets/b.txt 8 300\nassets/c.txt 8 300\n",
            zipEntries(app.path("out.vix")));
}

TEST(PackageWriterTest, JarClassesAreCopied) {
  PackageApp app({{"assets/a.txt", kText}});
  writeJar(app.path("one.jar"), {"a/B.class", "META-INF/MANIFEST.MF", "../evil.class"});
  writeJar(app.path("two.jar"), {"a/B.class", "c/D.CLASS"});

  RunResult r =
      app.package({"-v", "-j", app.path("one.jar"), "-j", app.path("two.jar")}, "out.vix", false);
  ASSERT_EQ(0, r.status) << r.err;
  // Every jar entry counts; only safe class names are copied, and the first
  // copy of a class wins.
  EXPECT_NE(std::string::npos, r.out.find("Included 5 files from jar/zip files.\n")) << r.out;
  EXPECT_EQ("warning: skipping jar entry '../evil.class': not a relative path\n", r.err);
  EXPECT_EQ("assets/a.txt a/B.class c/D.CLASS\n", zipNames(app.path("out.vix")));
  const RunResult b = mivo_test::shell("unzip -p '" + app.path("out.vix") + "' a/B.class");
  EXPECT_EQ(std::string("a/B.class").size() * 20, b.out.size());
}

TEST(PackageWriterTest, FailedOrEmptyPackageIsRemoved) {
  PackageApp app({{"assets/a.txt", kText}, {"bad.jar", "not a zip"}, {"raw/.keep", ""}});
  RunResult r = app.package({"-v", "-j", app.path("bad.jar")}, "out.vix", false);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("Removing " + app.path("out.vix") + " due to earlier failures\n"))
      << r.out;
  EXPECT_NE(std::string::npos,
            r.err.find("ERROR: unable to open '" + app.path("bad.jar") + "' as a zip file: "))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(app.path("out.vix")));

  // A raw directory with nothing to package gives an empty package, which
  // is not kept.
  std::filesystem::remove(app.path("raw/.keep"));
  r = app.run({"package", "-v", "-F", "$A/empty.vix", "$A/raw"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Archive is empty -- removing empty.vix\n")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(app.path("empty.vix")));
}

// A package being updated (-u) only ever changes whole: when the update
// fails, the old package stays byte for byte, and nothing else is left.
TEST(PackageWriterTest, FailedUpdateKeepsTheOldPackage) {
  PackageApp app({{"assets/a.txt", kText}, {"bad.jar", "not a zip"}});
  ASSERT_EQ(0, app.package({}, "out.vix", false).status);
  const std::string before = mivo_test::readFile(app.path("out.vix"));
  app.write({{"assets/b.txt", kText}});

  RunResult r = app.package({"-u", "-v", "-j", app.path("bad.jar")}, "out.vix", false);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("Keeping " + app.path("out.vix") + " as it was due to earlier failures\n"))
      << r.out;
  EXPECT_EQ(before, mivo_test::readFile(app.path("out.vix")));
  for (const auto& e : std::filesystem::directory_iterator(app.path())) {
    EXPECT_NE('.', e.path().filename().string()[0]) << e.path();
  }
}

TEST(PackageWriterTest, RawDirectoriesAlonePackageTheirFiles) {
  PackageApp app({{"raw/x/y.bin", kText}});
  RunResult r = app.run({"package", "-F", "$A/out.vix", "$A/raw"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("x/y.bin\n", zipNames(app.path("out.vix")));
}

}  // namespace
