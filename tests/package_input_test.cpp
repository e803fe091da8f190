// The package command's reading of its inputs, end to end: resource, asset
// and raw directories on disk are read by the real binary, and its verbose
// tree, skip and pruning lines and error messages are compared exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using mivo_test::runMivo;
using mivo_test::RunResult;
using mivo_test::TempDir;

// Creates every file (with its directories) below `root`; names ending in
// "/" are empty directories.
void makeTree(const TempDir& root, const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    const std::filesystem::path full = root.file(p);
    // back() needs a non-empty string, so no path in a list may be empty.
    if (p.back() == '/') {
      std::filesystem::create_directories(full);
    } else {
      std::filesystem::create_directories(full.parent_path());
      // Every file holds just "x", even those named .png or .xml. These tests look at how names
      // and directories are read, not at contents.
      mivo_test::writeFile(full.string(), "x");
    }
  }
}

// Replaces every occurrence of the temporary directory by "$T", so that
// expected texts can be written out.
std::string relative(std::string text, const TempDir& tmp) {
  const std::string& from = tmp.path();
  // The search goes on from the same position, where "$T" now stands. Each replacement removes one
  // occurrence, so the loop ends, provided the directory's path is not empty: an empty string
  // would be found forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "$T");
  }
  return text;
}

// The reverse of relative() for command lines: "$T/res" becomes the temporary directory followed
// by "/res". The list is taken by value, so callers' tables of cases stay unchanged.
std::vector<std::string> args(const TempDir& tmp, std::vector<std::string> list) {
  for (std::string& a : list) {
    // rfind with position 0 can only match at the start, which makes it a prefix test. A "$T"
    // further inside an argument is left as it is.
    if (a.rfind("$T", 0) == 0) a = tmp.path() + a.substr(2);
  }
  return list;
}

// The verbose tree and the skip lines of a resource tree with locales,
// densities, a smallest width, a version, an overlay, assets and the files
// the default patterns ignore.
TEST(PackageInputTest, VerboseTreeOfAResourceTreeWithOverlayAndAssets) {
  TempDir tmp;
  // drawable/_tmp.png and the directory _tmp share a prefix on purpose: the pattern '_*' skips the
  // directory, while the file still appears in the tree below.
  makeTree(tmp, {"QuorvexManifest.xml", "res/values/strings.xml", "res/values-fr-rCA/strings.xml",
                 "res/values-b+sr+Latn/strings.xml", "res/values-v21/strings.xml",
                 "res/drawable-mdpi/icon.png", "res/drawable-hdpi/icon.png",
                 "res/drawable-xhdpi/icon.png", "res/drawable-hdpi/.hidden",
                 "res/drawable/_tmp.png", "res/drawable/thumbs.db", "res/drawable/icon.png~",
                 "res/layout-sw600dp/main.xml", "res/.git/config", "res/_tmp/x",
                 "overlay/values/strings.xml", "assets/sub/a.txt", "assets/.svn/entries"});
  // The overlay is named before res because the last -S is the base. Its values/strings.xml does
  // not show up in the expected tree, which lists the base's files.
  RunResult r = runMivo(args(tmp, {"package", "-v", "-M", "$T/QuorvexManifest.xml", "-S",
                                   "$T/overlay", "-S", "$T/res", "-A", "$T/assets"}));
  // The whole output is compared, so the order counts as well: configurations run from the default
  // through sw600dp, v21 and the densities to the locales. Implied versions are written out, as in
  // sw600dp-v13 and mdpi-v4.
  EXPECT_EQ(
      "Found 1 custom asset file in $T/assets\n"
      "Configurations:\n"
      " (default)\n"
      " sw600dp-v13\n"
      " v21\n"
      " mdpi-v4\n"
      " hdpi-v4\n"
      " xhdpi-v4\n"
      " b+sr+Latn\n"
      " fr-rCA\n"
      "\n"
      "Files:\n"
      "  assets/sub/a.txt\n"
      "    Src: () $T/assets/sub/a.txt\n"
      "  drawable/_tmp.png\n"
      "    Src: () $T/res/drawable/_tmp.png\n"
      "  drawable/icon.png\n"
      "    Src: (mdpi-v4) $T/res/drawable-mdpi/icon.png\n"
      "    Src: (hdpi-v4) $T/res/drawable-hdpi/icon.png\n"
      "    Src: (xhdpi-v4) $T/res/drawable-xhdpi/icon.png\n"
      "  layout/main.xml\n"
      "    Src: (sw600dp-v13) $T/res/layout-sw600dp/main.xml\n"
      "  values/strings.xml\n"
      "    Src: () $T/res/values/strings.xml\n"
      "    Src: (v21) $T/res/values-v21/strings.xml\n"
      "    Src: (b+sr+Latn) $T/res/values-b+sr+Latn/strings.xml\n"
      "    Src: (fr-rCA) $T/res/values-fr-rCA/strings.xml\n"
      "  QuorvexManifest.xml\n"
      "    Src: () $T/QuorvexManifest.xml\n"
      "\n"
      "Resource Dirs:\n"
      "  Type drawable\n"
      "    drawable/_tmp.png\n"
      "      Src: () $T/res/drawable/_tmp.png\n"
      "    drawable/icon.png\n"
      "      Src: (mdpi-v4) $T/res/drawable-mdpi/icon.png\n"
      "      Src: (hdpi-v4) $T/res/drawable-hdpi/icon.png\n"
      "      Src: (xhdpi-v4) $T/res/drawable-xhdpi/icon.png\n"
      "  Type layout\n"
      "    layout/main.xml\n"
      "      Src: (sw600dp-v13) $T/res/layout-sw600dp/main.xml\n"
      "  Type values\n"
      "    values/strings.xml\n"
      "      Src: () $T/res/values/strings.xml\n"
      "      Src: (v21) $T/res/values-v21/strings.xml\n"
      "      Src: (b+sr+Latn) $T/res/values-b+sr+Latn/strings.xml\n"
      "      Src: (fr-rCA) $T/res/values-fr-rCA/strings.xml\n",
      relative(r.out, tmp));
  // Silent patterns (.git, .svn, thumbs.db, *~) print nothing.
  EXPECT_EQ(0u, relative(r.err, tmp)
                    .find("    (skipping dir '_tmp' due to QUORVEX_MIVO_IGNORE pattern '_*')\n"
                          "    (skipping file '.hidden' due to QUORVEX_MIVO_IGNORE pattern "
                          "'.*')\n"))
      << r.err;
  // The .git directory is in the tree, so its absence here shows that a silent pattern skips
  // without a message.
  EXPECT_EQ(std::string::npos, r.err.find(".git")) << r.err;
}

TEST(PackageInputTest, PruningByConfigurationAndPreferredDensity) {
  TempDir tmp;
  // Each letter is one situation: a.png has a default beside its French variant, b.png and c.xml
  // test what must survive the language filter, and d.png and e.png offer densities around and
  // below hdpi. The mipmaps repeat d.png's choice of densities in a type that is not pruned.
  makeTree(tmp, {"res/values/s.xml", "res/values-fr/s.xml", "res/drawable/a.png",
                 "res/drawable-fr/a.png", "res/drawable-fr/b.png", "res/drawable-fr/c.xml",
                 "res/drawable/c.xml", "res/drawable-mdpi/d.png", "res/drawable-xhdpi/d.png",
                 "res/drawable-xxhdpi/d.png", "res/drawable-ldpi/e.png", "res/drawable-mdpi/e.png",
                 "res/mipmap-mdpi/i.png", "res/mipmap-xhdpi/i.png"});
  // No variant is exactly hdpi. Of d.png's mdpi, xhdpi and xxhdpi the xhdpi one stays, the next
  // one up; e.png has only ldpi and mdpi, both lower, and keeps mdpi, the higher of the two.
  RunResult r = runMivo(
      args(tmp, {"package", "-v", "-S", "$T/res", "-c", "en", "--preferred-density", "hdpi"}));
  const std::string out = relative(r.out, tmp);
  // Ending the text with "Configurations:" closes the list: an additional pruning line would come
  // before it and break the match.
  const std::string pruned =
      "Applying required filter: en\n"
      "Applying preferred density filter: hdpi\n"
      "Pruning unneeded resource: $T/res/drawable-fr/a.png\n"
      "Pruning unneeded resource: $T/res/drawable-mdpi/d.png\n"
      "Pruning unneeded resource: $T/res/drawable-xxhdpi/d.png\n"
      "Pruning unneeded resource: $T/res/drawable-ldpi/e.png\n"
      "Configurations:\n";
  // Position 0 means that nothing may be printed ahead of the filter lines.
  EXPECT_EQ(0u, out.find(pruned)) << out;
  // Values, mipmaps, XML files and sole variants are kept.
  for (const char* kept :
       {"(fr) $T/res/values-fr/s.xml", "(fr) $T/res/drawable-fr/b.png",
        "(fr) $T/res/drawable-fr/c.xml", "(xhdpi-v4) $T/res/drawable-xhdpi/d.png",
        "(mdpi-v4) $T/res/drawable-mdpi/e.png", "(mdpi-v4) $T/res/mipmap-mdpi/i.png"}) {
    // The strings include the configuration in brackets, so they match the "Src:" lines of the
    // tree and not a pruning line, which names the path alone.
    EXPECT_NE(std::string::npos, out.find(kept)) << kept;
  }

  // hpdi is a misspelling of hdpi. A density that does not parse ends the command with status 1
  // and this single line, since -v is absent here.
  r = runMivo(args(tmp, {"package", "-S", "$T/res", "--preferred-density", "hpdi"}));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Error parsing preferred density: hpdi\n", r.err);
}

TEST(PackageInputTest, OverlaysAreReadAndFilteredOnTheirOwn) {
  TempDir tmp;
  // Both overlays hold a default a.png beside the foreign variant, so within each directory the
  // variant has something to fall back on and can be pruned.
  makeTree(tmp, {"base/drawable/a.png", "over/drawable/a.png", "over/drawable-fr/a.png",
                 "over2/drawable-de/a.png", "over2/drawable/a.png"});
  // The last -S is the base; each earlier one an overlay on it.
  RunResult r = runMivo(
      args(tmp, {"package", "-v", "-c", "en", "-S", "$T/over2", "-S", "$T/over", "-S", "$T/base"}));
  const std::string out = relative(r.out, tmp);
  // The filter line appears once for each directory. The overlay nearest the base, over, comes
  // first, then over2, and the third line, with nothing pruned after it, belongs to the base. Only
  // the base's file is listed under "Files:".
  EXPECT_EQ(0u, out.find("Applying required filter: en\n"
                         "Pruning unneeded resource: $T/over/drawable-fr/a.png\n"
                         "Applying required filter: en\n"
                         "Pruning unneeded resource: $T/over2/drawable-de/a.png\n"
                         "Applying required filter: en\n"
                         "Configurations:\n"
                         " (default)\n"
                         "\n"
                         "Files:\n"
                         "  drawable/a.png\n"
                         "    Src: () $T/base/drawable/a.png\n"))
      << out;
}

TEST(PackageInputTest, IgnorePatternsFromTheOptionAndTheEnvironment) {
  TempDir tmp;
  // raw-v21/ is an empty directory, there so that a pattern limited to directories has something
  // to match.
  makeTree(tmp, {"res/raw/keep.txt", "res/raw/foo.txt", "res/raw/bar.bak", "res/raw/.hidden",
                 "res/raw-v21/"});
  // The rows also fix the pattern syntax. Matching ignores case, as FOO* takes foo.txt; a leading
  // "!" skips silently, so bar.bak gives no line in the first row; and <dir>*.txt leaves the text
  // files alone because they are not directories.
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> env;
    // A plain C string, because the loop below uses strlen on it as the place to search from.
    const char* err;  // the skip lines
  } cases[] = {
      {{"--ignore-assets", "FOO*:!*.bak"},
       {},
       "    (skipping file 'foo.txt' due to QUORVEX_MIVO_IGNORE pattern 'FOO*')\n"},
      {{},
       {"QUORVEX_MIVO_IGNORE=<file>*.BAK:<dir>*-v21:<dir>*.txt"},
       "    (skipping file 'bar.bak' due to QUORVEX_MIVO_IGNORE pattern '*.BAK')\n"
       "    (skipping dir 'raw-v21' due to QUORVEX_MIVO_IGNORE pattern '*-v21')\n"},
      // An empty option falls back to the environment, then to the default.
      {{"--ignore-assets", ""},
       {"QUORVEX_MIVO_IGNORE=keep.txt"},
       "    (skipping file 'keep.txt' due to QUORVEX_MIVO_IGNORE pattern 'keep.txt')\n"},
      {{"--ignore-assets", ""},
       {"QUORVEX_MIVO_IGNORE="},
       "    (skipping file '.hidden' due to QUORVEX_MIVO_IGNORE pattern '.*')\n"},
      // A lone "*" only matches a name that is literally "*".
      {{"--ignore-assets", "*"}, {}, ""},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so options do not pile up from one case to the next.
    std::vector<std::string> a = {"package", "-S", "$T/res"};
    a.insert(a.end(), c.options.begin(), c.options.end());
    RunResult r = runMivo(args(tmp, a), "", c.env);
    const std::string err = relative(r.err, tmp);
    // The expected skip lines must open the error output, but other messages may follow them. For
    // the row with an empty text this check passes on its own, and the next one does the work.
    EXPECT_EQ(0u, err.find(c.err)) << err;
    // Searching from the end of the expected lines finds any skip line too many. With an empty
    // text the search starts at 0 and rules out skip lines altogether.
    EXPECT_EQ(std::string::npos, err.find("skipping", strlen(c.err))) << err;
  }
}

TEST(PackageInputTest, InputErrors) {
  TempDir tmp;
  // One character over the limit: NameLengthAndMaximumResourceVersion shows that a name of 100 is
  // still accepted.
  std::string longName(101, 'a');
  // The case and clash trees need a file system that tells Icon.png from icon.png and a from A;
  // elsewhere the paired names would fall together. out.vix/ is a directory so that -F meets
  // something that is not a regular file.
  makeTree(tmp, {"bad/values-foobar/s.xml", "bad/values/s.xml", "bad/values-xyz-rUSA/s.xml",
                 "dup/drawable-hdpi/a.png", "dup/drawable-hdpi-v4/a.png", "dup2/raw/a",
                 "case/drawable/Icon.png", "case/drawable/icon.png", "long/raw/" + longName,
                 "clash/raw/a", "clash/raw/A/x", "file.txt", "out.vix/", "raw1/a", "raw2/a",
                 "ver/values/s.xml", "loop/raw/a"});
  // The target is taken relative to the link's own directory, so loop/raw/up is loop and
  // loop/raw/up/raw is loop/raw again. makeTree must run first, because it creates the directory
  // the link is put in.
  std::filesystem::create_directory_symlink("..", tmp.file("loop/raw/up"));
  // Some rows also fix the order of checks. The row with -F names a missing resource directory
  // too, yet only the output file is reported, so that check comes first. In the last row, hdpi is
  // compared after its implied version is added, hence 'hdpi-v4'.
  struct Case {
    std::vector<std::string> args;
    int status;
    // The complete error output, with the temporary directory written as "$T".
    std::string err;
  } cases[] = {
      {{"package"}, 1, "ERROR: no input files\n"},
      {{"package", "-c", "en,en-rUS-foo", "-S", "$T/ver"},
       1,
       "Invalid configuration: en-rUS-foo\n"},
      {{"package", "-F", "$T/out.vix", "-S", "$T/none"},
       1,
       "ERROR: output file '$T/out.vix' exists but is not regular file\n"},
      {{"package", "-S", "$T/none"}, 1, "ERROR: resource directory '$T/none' does not exist\n"},
      {{"package", "-S", "$T/file.txt"}, 1, "ERROR: '$T/file.txt' is not a directory\n"},
      {{"package", "-A", "$T/none"}, 1, "ERROR: asset directory '$T/none' does not exist\n"},
      {{"package", "$T/none"}, 1, "ERROR: input directory '$T/none' does not exist\n"},
      // Every invalid name is reported before the command gives up.
      {{"package", "-S", "$T/bad"},
       1,
       "invalid resource directory name: $T/bad values-foobar\n"
       "invalid resource directory name: $T/bad values-xyz-rUSA\n"},
      {{"package", "-S", "$T/dup"},
       1,
       "$T/dup/drawable-hdpi-v4/a.png: error: Duplicate file.\n"
       "$T/dup/drawable-hdpi/a.png: Original is here. The version qualifier may be "
       "implied.\n"},
      {{"package", "$T/raw1", "$T/raw2"},
       1,
       "$T/raw2/a: error: Duplicate file.\n$T/raw1/a: Original is here. \n"},
      {{"package", "-S", "$T/case"},
       1,
       "$T/case/drawable/Icon.png: error: File is case-insensitive equivalent to: "
       "$T/case/drawable/icon.png\n"},
      {{"package", "-S", "$T/long"},
       1,
       "$T/long/raw/" + longName + ": error: Invalid filename.  Unable to add.\n"},
      {{"package", "-S", "$T/clash"},
       1,
       "$T/clash/raw/a: error: File conflicts with dir from: $T/clash/raw/A\n"},
      // A link back to a directory being read would never end.
      {{"package", "-S", "$T/loop"},
       1,
       "ERROR: directory '$T/loop/raw/up/raw' leads back to '$T/loop/raw'\n"},
      {{"package", "-S", "$T/ver", "--split", "hdpi", "--split", "hpdi"},
       1,
       "ERROR: failed to parse split configuration 'hpdi'\n"},
      {{"package", "-S", "$T/ver", "--split", "hdpi", "--split", "xhdpi,hdpi"},
       1,
       "ERROR: Split configuration 'hdpi-v4' is already defined in another split.\n"},
  };
  for (const Case& c : cases) {
    RunResult r = runMivo(args(tmp, c.args));
    const std::string err = relative(r.err, tmp);
    // The last argument labels the failing row, so each row needs at least one argument.
    EXPECT_EQ(c.status, r.status) << c.args.back() << "\n" << err;
    EXPECT_EQ(c.err, err) << c.args.back();
    // None of these rows passes -v, and a refused input must leave standard output empty.
    EXPECT_EQ("", r.out);
  }
}

TEST(PackageInputTest, NameLengthAndMaximumResourceVersion) {
  TempDir tmp;
  // Exactly the longest name accepted; InputErrors uses 101 characters for the refusal.
  const std::string name100(100, 'a');
  makeTree(tmp, {"res/raw/" + name100, "res/values-v21/s.xml", "res/values/s.xml",
                 "res/drawable-hdpi/a.png"});
  RunResult r = runMivo(args(tmp, {"package", "-v", "-S", "$T/res", "--max-res-version", "3"}));
  // drawable-hdpi carries the implied version 4.
  EXPECT_EQ(0u, r.err.find("max res 3, skipping drawable-hdpi\nmax res 3, skipping values-v21\n"))
      << r.err;
  // The newline after the name makes sure that the name is listed in full and not cut short.
  EXPECT_NE(std::string::npos, r.out.find("  raw/" + name100 + "\n")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("values-v21")) << r.out;
  // Nothing of the skipped directory may remain, neither as a configuration nor in a source path.
  EXPECT_EQ(std::string::npos, r.out.find("hdpi")) << r.out;
}

}  // namespace
