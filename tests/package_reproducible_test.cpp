// The package command gives the same bytes for the same inputs: whatever
// the order in which the file system lists directories, the files'
// modification times, the working directory, the time zone or the number of
// threads (MIVO_JOBS), for every output it writes, and the same messages in
// the same order when the build fails. Entries carry SOURCE_DATE_EPOCH, or
// 1980-01-01 00:00, in UTC.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PackageApp.h"

namespace {

namespace fs = std::filesystem;
using mivo_test::RunResult;
using Files = std::vector<std::pair<std::string, std::string>>;

// Every file below `dir`, by path relative to it.
std::map<std::string, std::string> readTree(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      files[fs::relative(e.path(), dir).string()] = mivo_test::readFile(e.path().string());
    }
  }
  return files;
}

// Writes `files` below `dir` in the given order (which is the order a small
// directory lists them in on most file systems), each with its own time.
void writeTree(const std::string& dir, Files files, bool reverse, time_t firstTime) {
  if (reverse) std::reverse(files.begin(), files.end());
  time_t when = firstTime;
  for (const auto& [path, contents] : files) {
    const fs::path full = fs::path(dir) / path;
    fs::create_directories(full.parent_path());
    mivo_test::writeFile(full.string(), contents);
    struct utimbuf times = {when, when};
    utime(full.c_str(), &times);
    when += 7;
  }
}

// The example app's files.
Files exampleApp() {
  Files files;
  const fs::path root = fs::path(MIVO_SOURCE_DIR) / "examples" / "hello";
  for (const auto& [path, contents] : readTree(root.string())) files.push_back({path, contents});
  return files;
}

// A generated app with a bit of everything the package command compiles:
// localized strings, plurals and arrays, colors and dimensions with
// configuration overrides, styles and styleable attributes, layouts with new
// identifiers in two orientations, PNGs in three densities and a
// nine-patch, selectors, colors, menus, animations, XML and raw files, and
// nested assets.
Files generatedApp() {
  Files f;
  const std::string ns =
      "xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\" "
      "xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"";
  f.push_back({"QuorvexManifest.xml",
               "<manifest xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\" "
               "package=\"com.example.gen\" quorvex:versionCode=\"3\">\n"
               "  <application quorvex:label=\"@string/s0\" quorvex:icon=\"@drawable/p0\"/>\n"
               "</manifest>\n"});
  std::string strings = "<resources>\n";
  std::string fr = "<resources>\n", de = "<resources>\n";
  for (int i = 0; i < 120; i++) {
    const std::string n = std::to_string(i);
    strings += "  <string name=\"s" + n + "\">Text " + n + " with <b>bold</b> %1$d</string>\n";
    if (i % 5 != 0) fr += "  <string name=\"s" + n + "\">Texte " + n + " %1$d</string>\n";
    if (i % 3 != 0) de += "  <string name=\"s" + n + "\">Text \\\"" + n + "\\\" %1$d</string>\n";
  }
  for (int i = 0; i < 5; i++) {
    const std::string n = std::to_string(i);
    strings += "  <plurals name=\"pl" + n +
               "\"><item quantity=\"one\">%d thing</item>"
               "<item quantity=\"other\">%d things</item></plurals>\n";
    strings += "  <string-array name=\"arr" + n + "\"><item>a" + n + "</item><item>b</item>" +
               "</string-array>\n";
  }
  f.push_back({"res/values/strings.xml", strings + "</resources>\n"});
  f.push_back({"res/values-fr/strings.xml", fr + "</resources>\n"});
  f.push_back({"res/values-de-rDE/strings.xml", de + "</resources>\n"});

  std::string values = "<resources>\n", night = "<resources>\n", hdpi = "<resources>\n";
  for (int i = 0; i < 30; i++) {
    const std::string n = std::to_string(i);
    values += "  <color name=\"c" + n + "\">#ff" + std::to_string(100000 + i * 7) + "</color>\n";
    values += "  <dimen name=\"d" + n + "\">" + n + "dp</dimen>\n";
    if (i % 4 == 0) night += "  <color name=\"c" + n + "\">#ff000000</color>\n";
    if (i % 3 == 0) hdpi += "  <dimen name=\"d" + n + "\">" + n + ".5dp</dimen>\n";
  }
  for (int i = 0; i < 12; i++) {
    const std::string n = std::to_string(i);
    values += "  <style name=\"St" + n + "\"" +
              (i > 0 ? " parent=\"@style/St" + std::to_string(i - 1) + "\"" : "") +
              "><item name=\"quorvex:textColor\">@color/c" + n + "</item></style>\n";
  }
  values +=
      "  <declare-styleable name=\"Gen\">\n"
      "    <attr name=\"mode\"><enum name=\"fast\" value=\"1\"/><enum name=\"slow\" "
      "value=\"2\"/></attr>\n"
      "    <attr name=\"bits\"><flag name=\"one\" value=\"1\"/><flag name=\"two\" "
      "value=\"2\"/></attr>\n"
      "    <attr name=\"quorvex:text\"/>\n"
      "  </declare-styleable>\n";
  f.push_back({"res/values/values.xml", values + "</resources>\n"});
  f.push_back({"res/values-night/values.xml", night + "</resources>\n"});
  f.push_back({"res/values-hdpi/values.xml", hdpi + "</resources>\n"});

  auto layout = [&](int i, int views) {
    const std::string n = std::to_string(i);
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LinearLayout " + ns +
                    " quorvex:orientation=\"vertical\" quorvex:layout_width=\"match_parent\" "
                    "quorvex:layout_height=\"match_parent\" quorvex:padding=\"@dimen/d" +
                    std::to_string(i % 30) + "\">\n";
    for (int v = 0; v < views; v++) {
      const std::string id = "v" + std::to_string((i * 7 + v) % 40);
      x += "  <TextView quorvex:id=\"@+id/" + id + "\" quorvex:layout_width=\"wrap_content\" " +
           "quorvex:layout_height=\"wrap_content\" quorvex:text=\"@string/s" +
           std::to_string((i + v) % 120) + "\" quorvex:textColor=\"@color/c" +
           std::to_string(v % 30) + "\" quorvex:background=\"@drawable/p" + std::to_string(v % 8) +
           "\" app:mode=\"fast\" app:bits=\"one|two\"/>\n";
    }
    return x + "</LinearLayout>\n";
  };
  for (int i = 0; i < 24; i++) {
    f.push_back({"res/layout/l" + std::to_string(i) + ".xml", layout(i, 4 + i % 9)});
  }
  for (int i = 0; i < 4; i++) {
    f.push_back({"res/layout-land/l" + std::to_string(i) + ".xml", layout(i + 50, 3)});
  }

  for (const char* density : {"mdpi", "hdpi", "xhdpi"}) {
    for (int i = 0; i < 8; i++) {
      const uint32_t side = 4 + static_cast<uint32_t>(i) * 3;
      mivo_test::RgbaImage image(side, side, 0x102030ff + static_cast<uint32_t>(i) * 0x01100100);
      for (uint32_t y = 0; y < side; y++) {
        for (uint32_t x = 0; x < side; x++) {
          if ((x * 7 + y * 3 + static_cast<uint32_t>(i)) % 5 == 0) image.set(x, y, 0x80ff4000 + x);
        }
      }
      f.push_back({std::string("res/drawable-") + density + "/p" + std::to_string(i) + ".png",
                   mivo_test::encodeRgbaPng(image)});
    }
  }
  mivo_test::RgbaImage patch(6, 6, 0);
  for (uint32_t y = 1; y < 5; y++) {
    for (uint32_t x = 1; x < 5; x++) patch.set(x, y, 0x336699ff);
  }
  patch.set(2, 0, 0x000000ff);
  patch.set(0, 3, 0x000000ff);
  f.push_back({"res/drawable-mdpi/frame.9.png", mivo_test::encodeRgbaPng(patch)});
  for (int i = 0; i < 5; i++) {
    f.push_back({"res/drawable/sel" + std::to_string(i) + ".xml",
                 "<selector " + ns + ">\n  <item quorvex:state_pressed=\"true\" " +
                     "quorvex:drawable=\"@drawable/p" + std::to_string(i) + "\"/>\n" +
                     "  <item quorvex:drawable=\"@drawable/p" + std::to_string(i + 1) + "\"/>\n" +
                     "</selector>\n"});
  }
  f.push_back({"res/color/tint.xml", "<selector " + ns +
                                         "><item quorvex:state_pressed=\"true\" "
                                         "quorvex:color=\"@color/c1\"/><item "
                                         "quorvex:color=\"@color/c2\"/></selector>\n"});
  f.push_back({"res/menu/main.xml", "<menu " + ns +
                                        "><item quorvex:id=\"@+id/menu_go\" "
                                        "quorvex:enabled=\"true\"/></menu>\n"});
  f.push_back({"res/anim/fade.xml", "<alpha " + ns + " quorvex:alpha=\"0.5\"/>\n"});
  f.push_back({"res/xml/prefs.xml", "<prefs " + ns +
                                        ">\n  <pref quorvex:text=\"@string/s3\">text</pref>\n"
                                        "</prefs>\n"});
  for (int i = 0; i < 4; i++) {
    std::string raw(static_cast<size_t>(200 + i * 3000), '\0');
    for (size_t b = 0; b < raw.size(); b++) raw[b] = static_cast<char>((b * 31 + i) % 251);
    f.push_back({"res/raw/r" + std::to_string(i) + (i % 2 ? ".bin" : ".txt"), raw});
  }
  for (int i = 0; i < 12; i++) {
    f.push_back({"assets/data/set" + std::to_string(i % 3) + "/a" + std::to_string(i) + ".json",
                 "{\"id\": " + std::to_string(i) + ", \"name\": \"asset " + std::to_string(i) +
                     "\", \"pad\": \"" + std::string(static_cast<size_t>(i) * 100, 'x') + "\"}\n"});
  }
  f.push_back({"assets/photo.png", mivo_test::tinyPng(0xff0000ff)});
  return f;
}

// Whether the package command writes this output yet; some are still to
// come and are compared once they are.
bool supported(const std::string& option, const std::string& value) {
  mivo_test::TempDir dir;
  fs::create_directories(dir.file("gen"));
  mivo_test::writeFile(dir.file("QuorvexManifest.xml"), mivo_test::manifestXml("com.example.p"));
  const RunResult r = mivo_test::runMivo(
      {"package", option, dir.file(value), "-M", dir.file("QuorvexManifest.xml")});
  return r.err.find("not yet supported") == std::string::npos;
}

struct Build {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> outputs;  // every file written below out/
};

// Builds the app in `appDir` with paths relative to it, as a build system
// running in that directory does, into a fresh out/.
Build build(const std::string& appDir, const std::vector<std::string>& env) {
  static const bool withSymbols = supported("-J", "gen");
  static const bool withText = supported("--output-text-symbols", "txt");
  static const bool withKeep = supported("-G", "keep.txt");
  std::vector<std::string> args = {"package",
                                   "-M",
                                   "QuorvexManifest.xml",
                                   "-S",
                                   "res",
                                   "-I",
                                   mivo_test::frameworkPackage(),
                                   "-F",
                                   "out/app.vix",
                                   "-P",
                                   "out/public.txt",
                                   "--generate-dependencies"};
  if (fs::is_directory(fs::path(appDir) / "assets")) args.insert(args.end(), {"-A", "assets"});
  if (withSymbols) args.insert(args.end(), {"-J", "out/gen"});
  if (withText) args.insert(args.end(), {"--output-text-symbols", "out/txt"});
  if (withKeep) args.insert(args.end(), {"-G", "out/keep.txt"});
  fs::remove_all(fs::path(appDir) / "out");
  fs::create_directories(fs::path(appDir) / "out" / "gen");
  fs::create_directories(fs::path(appDir) / "out" / "txt");

  const fs::path old = fs::current_path();
  fs::current_path(appDir);
  const RunResult r = mivo_test::runMivo(args, "", env);
  fs::current_path(old);
  Build b;
  b.status = r.status;
  b.out = r.out;
  b.err = r.err;
  b.outputs = readTree((fs::path(appDir) / "out").string());
  return b;
}

void expectSameBuild(const Build& a, const Build& b, const std::string& what) {
  EXPECT_EQ(a.status, b.status) << what;
  EXPECT_EQ(a.out, b.out) << what;
  EXPECT_EQ(a.err, b.err) << what;
  std::vector<std::string> namesA, namesB;
  for (const auto& [name, bytes] : a.outputs) namesA.push_back(name);
  for (const auto& [name, bytes] : b.outputs) namesB.push_back(name);
  ASSERT_EQ(namesA, namesB) << what;
  for (const auto& [name, bytes] : a.outputs) {
    EXPECT_TRUE(bytes == b.outputs.at(name)) << what << ": " << name << " differs";
  }
}

uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t le32(const std::string& b, size_t at) {
  return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}

// name -> (DOS time, DOS date) of every entry, from the central directory;
// the local headers must say the same.
std::map<std::string, std::pair<uint16_t, uint16_t>> entryTimes(const std::string& zip) {
  std::map<std::string, std::pair<uint16_t, uint16_t>> times;
  const size_t eocd = zip.size() - 22;
  size_t p = le32(zip, eocd + 16);
  for (uint16_t i = 0; i < le16(zip, eocd + 10); i++) {
    const std::string name = zip.substr(p + 46, le16(zip, p + 28));
    const size_t lfh = le32(zip, p + 42);
    EXPECT_EQ(le32(zip, p + 12), le32(zip, lfh + 10)) << name;
    times[name] = {le16(zip, p + 12), le16(zip, p + 14)};
    p += 46 + le16(zip, p + 28) + le16(zip, p + 30) + le16(zip, p + 32);
  }
  return times;
}

// A directory on another file system than the test's temporary ones where
// the machine has one: a memory file system lists names newest first, a
// disk file system in an order of its own, so the same files come in
// another order.
class OtherFileSystemDir {
 public:
  OtherFileSystemDir() {
    std::string templ = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                                       : fs::temp_directory_path().string()) +
                        "/mivo-repro-XXXXXX";
    if (mkdtemp(templ.data()) != nullptr) mPath = templ;
  }
  ~OtherFileSystemDir() {
    std::error_code ec;
    if (!mPath.empty()) fs::remove_all(mPath, ec);
  }
  std::string file(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

class PackageReproducibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mivo_test::frameworkPackage().empty()) GTEST_SKIP() << "no framework package";
  }
  mivo_test::TempDir dir;
  OtherFileSystemDir other;
};

// Two copies of each app, written in opposite orders with other file times,
// in directories of different depth, built with other time zones and
// thread counts: every output is the same, byte for byte.
TEST_F(PackageReproducibleTest, SameInputsGiveTheSameBytes) {
  for (const auto& [name, files] :
       {std::pair{"example", exampleApp()}, std::pair{"generated", generatedApp()}}) {
    const std::string a = dir.file(std::string(name) + "/a");
    const std::string b = other.file(std::string(name) + "/elsewhere/deeper/b");
    writeTree(a, files, false, 1000000000);
    writeTree(b, files, true, 1600000000);
    const Build first = build(a, {"TZ=UTC"});
    ASSERT_EQ(0, first.status) << name << ": " << first.err;
    ASSERT_TRUE(first.outputs.count("app.vix")) << name;
    const Build second = build(b, {"TZ=IST-5:30", "MIVO_JOBS=1"});
    expectSameBuild(first, second, name);
    const Build third = build(b, {"TZ=PST8PDT", "MIVO_JOBS=3"});
    expectSameBuild(first, third, name);

    // Without SOURCE_DATE_EPOCH every entry carries 1980-01-01 00:00.
    for (const auto& [entry, when] : entryTimes(first.outputs.at("app.vix"))) {
      EXPECT_EQ(0x0000, when.first) << entry;
      EXPECT_EQ(0x0021, when.second) << entry;
    }
  }
}

// With SOURCE_DATE_EPOCH every entry carries that time in UTC, in any time
// zone; an invalid value stops the build before it reads anything.
TEST_F(PackageReproducibleTest, SourceDateEpochStampsEveryEntry) {
  const std::string app = dir.file("app");
  writeTree(app, exampleApp(), false, 1000000000);
  // 2021-03-04 05:06:07 UTC; the odd second rounds down.
  for (const char* tz : {"UTC", "JST-9"}) {
    const Build b = build(app, {"SOURCE_DATE_EPOCH=1614834367", std::string("TZ=") + tz});
    ASSERT_EQ(0, b.status) << b.err;
    const auto times = entryTimes(b.outputs.at("app.vix"));
    ASSERT_FALSE(times.empty());
    for (const auto& [entry, when] : times) {
      EXPECT_EQ(5 << 11 | 6 << 5 | 3, when.first) << entry << " " << tz;
      EXPECT_EQ(41 << 9 | 3 << 5 | 4, when.second) << entry << " " << tz;
    }
  }
  const Build bad = build(app, {"SOURCE_DATE_EPOCH=yesterday"});
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ(
      "ERROR: SOURCE_DATE_EPOCH 'yesterday' is not a decimal number of seconds since "
      "1970-01-01 00:00 UTC\n",
      bad.err);
  EXPECT_FALSE(bad.outputs.count("app.vix"));
  const Build badJobs = build(app, {"MIVO_JOBS=0"});
  EXPECT_EQ(1, badJobs.status);
  EXPECT_EQ("ERROR: MIVO_JOBS '0' is not a whole number of threads from 1 to 1024\n", badJobs.err);
}

// A build that fails says the same things in the same order, and ends the
// same way, on one thread and on several.
TEST_F(PackageReproducibleTest, FailingBuildsReportAlikeOnEveryThreadCount) {
  Files files = generatedApp();
  // Problems spread over files that are compiled in parallel: unknown
  // attributes and references, a malformed document, plain ids (warnings),
  // a broken PNG and a malformed nine-patch.
  const std::string ns = "xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"";
  for (int i = 0; i < 6; i++) {
    const std::string n = std::to_string(i);
    const std::string problem = i % 3 == 0   ? "quorvex:nosuch" + n + "=\"1\""
                                : i % 3 == 1 ? "quorvex:text=\"@string/missing" + n + "\""
                                             : "id=\"plain" + n + "\"";
    files.push_back({"res/layout/bad" + n + ".xml",
                     "<FrameLayout " + ns + ">\n  <View " + problem + "/>\n</FrameLayout>\n"});
  }
  files.push_back(
      {"res/layout/broken.xml", "<FrameLayout " + ns + ">\n  <View>\n</FrameLayout>\n"});
  files.push_back({"res/drawable/selbad.xml", "<selector " + ns +
                                                  "><item quorvex:drawable=\"@drawable/none\"/>"
                                                  "</selector>\n"});
  files.push_back({"res/drawable-hdpi/junk.png", "\x89PNG\r\n\x1a\n not really"});
  files.push_back({"res/drawable-mdpi/tiny.9.png",
                   mivo_test::encodeRgbaPng(mivo_test::RgbaImage(2, 2, 0xffffffff))});

  const std::string app = dir.file("bad");
  writeTree(app, files, false, 1000000000);
  const Build serial = build(app, {"MIVO_JOBS=1"});
  EXPECT_EQ(1, serial.status);
  // Images fail first, on their own checkpoint; then the XML step is
  // reached once the images are fixed.
  EXPECT_NE(std::string::npos, serial.err.find("junk.png")) << serial.err;
  for (const char* jobs : {"2", "5", "16"}) {
    expectSameBuild(serial, build(app, {std::string("MIVO_JOBS=") + jobs}), jobs);
  }

  fs::remove(fs::path(app) / "res/drawable-hdpi/junk.png");
  fs::remove(fs::path(app) / "res/drawable-mdpi/tiny.9.png");
  const Build xmlSerial = build(app, {"MIVO_JOBS=1"});
  EXPECT_EQ(1, xmlSerial.status);
  for (const char* expected :
       {"nosuch0", "nosuch3", "missing4", "broken.xml", "bad2.xml:2: warning: found plain 'id'"}) {
    EXPECT_NE(std::string::npos, xmlSerial.err.find(expected)) << expected << " in\n"
                                                               << xmlSerial.err;
  }
  // Warnings come at once, errors at the end, each in file order.
  EXPECT_LT(xmlSerial.err.find("bad2.xml"), xmlSerial.err.find("bad5.xml")) << xmlSerial.err;
  EXPECT_LT(xmlSerial.err.find("bad0.xml"), xmlSerial.err.find("bad3.xml")) << xmlSerial.err;
  for (const char* jobs : {"2", "5", "16"}) {
    expectSameBuild(xmlSerial, build(app, {std::string("MIVO_JOBS=") + jobs}), jobs);
  }
}

}  // namespace
