// The crunch cache's comparison of source and destination trees, with a
// fake file finder and an updater that only records what it is asked to do.
#include "images/CrunchCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using quorvex::NO_ERROR;
using quorvex::status_t;
using quorvex::String8;
using quorvex::Vector;

// Trees by base path; a path with no tree cannot be read.
class FakeFinder : public FileFinder {
 public:
  // Each inner map goes from full path, base included, to time, which is the form CrunchCache
  // expects to cut its base path from.
  std::map<std::string, std::map<std::string, FileTime>> trees;

  bool findFiles(const String8& basePath, const Vector<String8>& extensions, FileTimes& store,
                 DirectoryWalker*) override {
    // These run on each scan, so they also check the extension list on the rescan at the end of
    // crunch.
    EXPECT_EQ(1u, extensions.size());
    EXPECT_EQ(String8(".png"), extensions[0]);
    auto tree = trees.find(basePath.c_str());
    if (tree == trees.end()) return false;
    for (const auto& [path, time] : tree->second) store.add(String8(path.c_str()), time);
    return true;
  }
};

// Keeps one line per request in the order received, so a test can check order as well as content.
// It changes nothing in the finder's trees.
class RecordingUpdater : public CacheUpdater {
 public:
  std::vector<std::string> log;

  void ensureDirectoriesExist(const String8& path) override {
    log.push_back("mkdir " + std::string(path.c_str()));
  }
  void deleteFile(const String8& path) override {
    log.push_back("delete " + std::string(path.c_str()));
  }
  status_t processImage(const String8& source, const String8& dest) override {
    log.push_back("crunch " + std::string(source.c_str()) + " " + dest.c_str());
    // Always succeeds, so the counts tested here are of images tried.
    return NO_ERROR;
  }
};

TEST(CrunchCacheTest, CrunchesWhatIsNewerAndDeletesWhatIsGone) {
  // The count covers crunched images only. In "source gone", b.png (5 against 6) is current and
  // the two copies without a source are deleted, yet the count is 0.
  const struct {
    const char* what;
    std::map<std::string, FileTime> source;
    std::map<std::string, FileTime> dest;
    bool force;
    size_t count;
    std::vector<std::string> log;
  } cases[] = {
      {"cached copy newer", {{"res/a.png", 5}}, {{"cache/a.png", 6}}, false, 0, {}},
      {"cached copy as old", {{"res/a.png", 5}}, {{"cache/a.png", 5}}, false, 0, {}},
      {"cached copy older",
       {{"res/a.png", 5}},
       {{"cache/a.png", 4}},
       false,
       1,
       {"crunch res/a.png cache/a.png"}},
      {"no cached copy", {{"res/d/a.png", 5}}, {}, false, 1, {"crunch res/d/a.png cache/d/a.png"}},
      {"forced",
       {{"res/a.png", 5}},
       {{"cache/a.png", 6}},
       true,
       1,
       {"crunch res/a.png cache/a.png"}},
      {"source gone",
       {{"res/b.png", 5}},
       {{"cache/a.png", 6}, {"cache/b.png", 6}, {"cache/d/c.png", 6}},
       false,
       0,
       {"delete cache/a.png", "delete cache/d/c.png"}},
      {"in path order",
       {{"res/b.png", 5}, {"res/a.png", 5}, {"res/a/z.png", 5}},
       {{"cache/a.png", 6}},
       false,
       2,
       {"crunch res/a/z.png cache/a/z.png", "crunch res/b.png cache/b.png"}},
  };
  // crunch empties and reloads the cache's listings, so each case gets its own finder, cache and
  // updater.
  for (const auto& c : cases) {
    FakeFinder finder;
    finder.trees["res"] = c.source;
    finder.trees["cache"] = c.dest;
    CrunchCache cache(String8("res"), String8("cache"), &finder);
    RecordingUpdater updater;
    EXPECT_EQ(c.count, cache.crunch(&updater, c.force)) << c.what;
    EXPECT_EQ(c.log, updater.log) << c.what;
  }
}

TEST(CrunchCacheTest, DirectoriesGivenWithATrailingSeparator) {
  // Paths below "res/" are "res/a.png", as the file finder joins them.
  FakeFinder finder;
  // The base "res/" is four characters long, so "res/b.png" is cut to "b.png" with no separator
  // left to skip; with "res" the cut leaves "/b.png" and crunch drops the slash. Joining the parts
  // again must give a single slash, or the lookups would miss.
  finder.trees["res/"] = {{"res/a.png", 5}, {"res/b.png", 5}};
  finder.trees["cache/"] = {{"cache/a.png", 6}};
  CrunchCache cache(String8("res/"), String8("cache/"), &finder);
  // Asked before crunch: a.png has times 5 and 6, while b.png has no copy.
  EXPECT_FALSE(cache.needsUpdating(String8("a.png")));
  EXPECT_TRUE(cache.needsUpdating(String8("b.png")));
  RecordingUpdater updater;
  EXPECT_EQ(1u, cache.crunch(&updater));
  EXPECT_EQ(std::vector<std::string>{"crunch res/b.png cache/b.png"}, updater.log);
}

TEST(CrunchCacheTest, MissingDestinationCountsAsEmpty) {
  FakeFinder finder;
  finder.trees["res"] = {{"res/a.png", 5}};
  // The finder has no "cache" tree and returns false; the constructor goes on with an empty
  // destination listing.
  CrunchCache cache(String8("res"), String8("cache"), &finder);
  EXPECT_TRUE(cache.needsUpdating(String8("a.png")));
  // This path is in neither tree, so both lookups give the same default time and the strict
  // comparison is false.
  EXPECT_FALSE(cache.needsUpdating(String8("other.png")));
}

}  // namespace
