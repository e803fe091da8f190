/*
 * Checks the two rules that work on names alone, okayToCompress and isSafeEntryName, each with a
 * table of cases and no archive.
 */
#include "output/PackageWriter.h"

#include <gtest/gtest.h>

#include "cli/Bundle.h"

namespace {

using quorvex::String8;

// The cases cover matching without regard to case (".JPG", ".DAT"), and that ".dat" does not match
// "x.data", where it is not at the end.
TEST(PackageWriterTest, OkayToCompress) {
  Bundle bundle;
  bundle.addNoCompressExtension(".dat");
  bundle.addNoCompressExtension("_raw");  // a plain suffix, not an extension
  const struct {
    const char* path;
    bool compress;
  } cases[] = {
      {"assets/notes.txt", true},   {"res/drawable/a.png", false}, {"assets/photo.JPG", false},
      {"assets/clip.WebM", false},  {"assets/file.dat", false},    {"assets/file.DAT", false},
      {"assets/README", true},      {"assets/x.data", true},       {"assets/a.b_raw", false},
      {"assets/data.bin.gz", true}, {"assets/.jpg", false},
  };
  // The path is added to the message, because every case fails at the same line.
  for (const auto& c : cases)
    EXPECT_EQ(c.compress, okayToCompress(&bundle, String8(c.path))) << c.path;
}

TEST(PackageWriterTest, EntryNamesStayInsideThePackage) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"res/raw/a.txt", true}, {"a", true},     {"..a/b..", true},    {"", false},
      {"/etc/passwd", false},  {"../x", false}, {"a/../../x", false}, {"a/..", false},
      {"a//b", false},         {"./a", false},  {"a/", false},        {nullptr, false},
  };
  for (const auto& c : cases) {
    // The null case needs its own text, as a null pointer must not be streamed as a string.
    EXPECT_EQ(c.safe, isSafeEntryName(c.name)) << (c.name != nullptr ? c.name : "(null)");
  }
}

}  // namespace
