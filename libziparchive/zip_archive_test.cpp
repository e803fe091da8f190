/*
 * Builds small ZIP archives in memory, opens them through the archive reader and checks lookup,
 * extraction, iteration and error codes. Most tests start from the bytes of makeZip, often patch
 * header fields at fixed ZIP offsets, and hand the result to an Archive, which opens it at once
 * and closes it on scope exit. From there the order is open, FindEntry, then ExtractToMemory, and
 * the damage tests pin down at which of these steps a fault has to surface. Two tests go through
 * real files instead, one of them with archives written by python3 or zip if the machine has them.
 */
#include "ziparchive/zip_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TestSupport.h"

namespace za = quorvex::zip_archive;
using mivo_test::makeZip;
using mivo_test::TempDir;
using mivo_test::ZipEntrySpec;

namespace {

// Long runs of one unit deflate to a small fraction of their size, so the archives stay short
// while the extracted data is large: 500 times the 15 characters of "<LinearLayout/>" gives 7500
// bytes.
std::string repeatText(const std::string& unit, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += unit;
  return s;
}

// The order matters, because tests refer to entries by position: index 1 is the deflated layout,
// index 3 the 80000-byte data.bin, and the corruption test patches entry 0 through its local
// header at offset 0. Add new entries at the end, and extend the expected names of the iteration
// test with them. The list is built once, so the returned reference stays valid.
const std::vector<ZipEntrySpec>& sampleEntries() {
  static const std::vector<ZipEntrySpec> entries = {
      {"QuorvexManifest.xml", "<manifest/>", false},
      {"res/layout/main.xml", repeatText("<LinearLayout/>", 500), true},
      {"res/values/strings.xml", "<resources/>", false},
      {"res/raw/data.bin", repeatText("0123456789abcdef", 5000), true},
      {"assets/readme.txt", "", false},
  };
  return entries;
}

// Opens `bytes` as an archive in memory; the handle is closed by the caller.
int32_t openBytes(const std::string& bytes, za::ZipArchiveHandle* handle) {
  return za::OpenArchiveFromMemory(bytes.data(), bytes.size(), "test.zip", handle);
}

// Ties a handle to the bytes it was opened from. The destructor body closes the handle before the
// members are destroyed, so data is still alive at that moment. A failed open does not throw; it
// is left in result, which a test has to check before using handle.
struct Archive {
  explicit Archive(const std::string& bytes) : data(bytes) { result = openBytes(data, &handle); }
  // Runs after a failed open as well, so CloseArchive has to accept whatever handle such an open
  // leaves behind.
  ~Archive() { za::CloseArchive(handle); }
  std::string data;
  za::ZipArchiveHandle handle = nullptr;
  int32_t result;
};

// Looks the entry up and extracts it into a buffer of its declared size. An empty string is also
// the right content of an empty entry, and a failed extraction still returns the buffer, so only
// *result tells success from failure.
std::string extract(za::ZipArchiveHandle handle, const std::string& name, int32_t* result) {
  za::ZipEntry entry;
  *result = za::FindEntry(handle, name, &entry);
  if (*result != 0) return "";
  std::string out(entry.uncompressed_length, '\0');
  *result = za::ExtractToMemory(handle, &entry, reinterpret_cast<uint8_t*>(out.data()),
                                static_cast<uint32_t>(out.size()));
  return out;
}

// Each char goes through uint8_t first, since a negative char would sign-extend and set all higher
// bits. The top byte is widened to uint32_t before the shift by 24, which could otherwise reach
// the sign bit of int.
uint32_t le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
// Low byte first, as ZIP stores its numbers; the string must already reach past at + 1, because
// nothing is appended.
void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
// Writes 0x12345678 as the bytes 78 56 34 12, the reverse of what le32 reads.
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Offsets of the records of an archive without comment.
size_t eocdOf(const std::string& z) { return z.size() - 22; }
// The end record holds the directory offset at byte 16. This works only while the record is the
// last 22 bytes, so a damage function must call it before changing the length or that field.
size_t cdOf(const std::string& z) { return le32(z, eocdOf(z) + 16); }

// True only for exit status 0; a missing program or a failing command both count as false.
bool runTool(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

TEST(ZipArchiveTest, FindsAndExtractsStoredAndDeflatedEntries) {
  Archive a(makeZip(sampleEntries()));
  ASSERT_EQ(0, a.result);
  for (const ZipEntrySpec& e : sampleEntries()) {
    SCOPED_TRACE(e.name);
    za::ZipEntry entry;
    ASSERT_EQ(0, za::FindEntry(a.handle, e.name, &entry));
    // The method must come back as it was written, so a deflated entry can't pass as stored.
    EXPECT_EQ(e.deflate ? za::kCompressDeflated : za::kCompressStored, entry.method);
    EXPECT_EQ(e.data.size(), entry.uncompressed_length);
    EXPECT_EQ(0x50216000u, entry.mod_time);
    int32_t result;
    EXPECT_EQ(e.data, extract(a.handle, e.name, &result));
    EXPECT_EQ(0, result);
  }
  za::ZipEntry entry;
  // A well-formed name that is absent gets a different code from a name that can't exist. ZIP
  // keeps name lengths in 16 bits, so 65536 characters is one more than the longest possible name.
  EXPECT_EQ(za::kEntryNotFound, za::FindEntry(a.handle, "res/missing.xml", &entry));
  EXPECT_EQ(za::kInvalidEntryName, za::FindEntry(a.handle, "", &entry));
  EXPECT_EQ(za::kInvalidEntryName, za::FindEntry(a.handle, std::string(65536, 'a'), &entry));
}

TEST(ZipArchiveTest, ExtractsToDescriptorAndRefusesTooSmallBuffer) {
  TempDir dir;
  const std::string path = dir.file("a.zip");
  mivo_test::writeFile(path, makeZip(sampleEntries()));
  za::ZipArchiveHandle handle;
  ASSERT_EQ(0, za::OpenArchive(path.c_str(), &handle));
  EXPECT_GE(za::GetFileDescriptor(handle), 0);
  za::ZipEntry entry;
  ASSERT_EQ(0, za::FindEntry(handle, "res/raw/data.bin", &entry));

  const std::string outPath = dir.file("out.bin");
  const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(0, za::ExtractEntryToFile(handle, &entry, fd));
  close(fd);
  // Index 3 is res/raw/data.bin, the entry looked up above.
  EXPECT_EQ(sampleEntries()[3].data, mivo_test::readFile(outPath));

  // One byte short, 79999 for 80000: the extraction must report an error instead of filling what
  // fits.
  std::vector<uint8_t> small(entry.uncompressed_length - 1);
  EXPECT_EQ(za::kIoError,
            za::ExtractToMemory(handle, &entry, small.data(), static_cast<uint32_t>(small.size())));
  za::CloseArchive(handle);

  EXPECT_EQ(za::kIoError, za::OpenArchive(dir.file("missing.zip").c_str(), &handle));
  // The variable still held the archive closed above when the second open failed, so this call
  // relies on OpenArchive replacing the handle even on failure.
  za::CloseArchive(handle);
}

TEST(ZipArchiveTest, IteratesWithPrefixAndSuffix) {
  Archive a(makeZip(sampleEntries()));
  ASSERT_EQ(0, a.result);
  struct Case {
    std::string prefix, suffix;
    std::vector<std::string> expected;
  };
  // Prefix and suffix must both match: "res/" with ".xml" drops res/raw/data.bin by its suffix and
  // QuorvexManifest.xml by its prefix. Empty strings match every name. Expected names are in byte
  // order, capitals first.
  const std::vector<Case> cases = {
      {"res/", ".xml", {"res/layout/main.xml", "res/values/strings.xml"}},
      {"",
       "",
       {"QuorvexManifest.xml", "assets/readme.txt", "res/layout/main.xml", "res/raw/data.bin",
        "res/values/strings.xml"}},
      {"assets/", "", {"assets/readme.txt"}},
      {"", ".bin", {"res/raw/data.bin"}},
      {"nothing/", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + "*" + c.suffix);
    void* cookie;
    ASSERT_EQ(0, za::StartIteration(a.handle, &cookie, c.prefix, c.suffix));
    std::vector<std::string> names;
    za::ZipEntry entry;
    std::string_view name;
    // Declared outside the loop so that the code that ended it can be checked: a regular end is
    // kIterationEnd, and any other value is an error.
    int32_t result;
    while ((result = za::Next(cookie, &entry, &name)) == 0) names.emplace_back(name);
    EXPECT_EQ(za::kIterationEnd, result);
    za::EndIteration(cookie);
    // The test does not depend on the order in which Next delivers entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(c.expected, names);
  }
  void* cookie;
  // The start fails, so there is no iteration to end and cookie is not used again.
  EXPECT_EQ(za::kInvalidEntryName, za::StartIteration(a.handle, &cookie, std::string(65536, 'x')));
  za::ZipEntry entry;
  std::string_view name;
  EXPECT_EQ(za::kInvalidHandle, za::Next(nullptr, &entry, &name));
}

TEST(ZipArchiveTest, AcceptsArchiveComment) {
  std::string z = makeZip(sampleEntries());
  const std::string comment = "built for testing";
  // The last two bytes are the comment length only until the comment is appended, so the field is
  // patched first, from 0 to 17. The reader then has to find an end record that no longer starts
  // 22 bytes before the end.
  put16(z, z.size() - 2, static_cast<uint16_t>(comment.size()));
  z += comment;
  Archive a(z);
  ASSERT_EQ(0, a.result);
  int32_t result;
  EXPECT_EQ(sampleEntries()[1].data, extract(a.handle, "res/layout/main.xml", &result));
  EXPECT_EQ(0, result);
}

TEST(ZipArchiveTest, ErrorCodeStrings) {
  // The last three cases lie outside the table on either side. INT32_MIN has no positive
  // counterpart in int32_t, so a lookup that negates the code must check its range first.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "Success"},
      {za::kIterationEnd, "Iteration ended"},
      {za::kDuplicateEntry, "Duplicate entries in archive"},
      {za::kMmapFailed, "File mapping failed"},
      {-13, "Unknown return code"},
      {1, "Unknown return code"},
      {INT32_MIN, "Unknown return code"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(text, za::ErrorCodeString(code)) << code;
}

// Every damaged archive must fail with its code, at opening or at lookup or
// extraction, never crash or return damaged data.
TEST(ZipArchiveTest, RejectsCorruptedArchives) {
  // The first step that must fail. The steps before it have to succeed, so a case also breaks when
  // the damage is noticed too early.
  enum Stage { kOpen, kFind, kExtract };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    Stage stage;
    int32_t expected;
  };
  // Entry 0 "QuorvexManifest.xml" (stored, local header at 0), entry 1
  // "res/layout/main.xml" (deflated).
  const std::vector<Case> cases = {
      {"one junk byte after the end record", [](std::string& z) { z += 'x'; }, kOpen,
       za::kInvalidFile},
      {"end record cut short", [](std::string& z) { z.resize(z.size() - 1); }, kOpen,
       za::kInvalidFile},
      {"comment length past the end", [](std::string& z) { put16(z, z.size() - 2, 5); }, kOpen,
       za::kInvalidFile},
      {"directory offset past the end record",
       [](std::string& z) { put32(z, eocdOf(z) + 16, static_cast<uint32_t>(eocdOf(z))); }, kOpen,
       za::kInvalidOffset},
      {"directory size past the end record",
       [](std::string& z) { put32(z, eocdOf(z) + 12, 0xFFFFFFF0u); }, kOpen, za::kInvalidOffset},
      {"zero entries", [](std::string& z) { put16(z, eocdOf(z) + 10, 0); }, kOpen,
       za::kEmptyArchive},
      {"more entries than records", [](std::string& z) { put16(z, eocdOf(z) + 10, 6); }, kOpen,
       za::kInvalidFile},
      {"directory size too small for the records",
       [](std::string& z) { put32(z, eocdOf(z) + 12, 60); }, kOpen, za::kInvalidFile},
      {"bad directory signature", [](std::string& z) { z[cdOf(z)] = 'Q'; }, kOpen,
       za::kInvalidFile},
      {"local header offset inside the directory",
       [](std::string& z) { put32(z, cdOf(z) + 42, static_cast<uint32_t>(cdOf(z))); }, kOpen,
       za::kInvalidFile},
      {"name longer than the directory", [](std::string& z) { put16(z, cdOf(z) + 28, 0xFFFF); },
       kOpen, za::kInvalidFile},
      {"extra field longer than the directory",
       [](std::string& z) { put16(z, cdOf(z) + 30, 0xFFFF); }, kOpen, za::kInvalidFile},
      {"zero byte in a name", [](std::string& z) { z[cdOf(z) + 46 + 3] = '\0'; }, kOpen,
       za::kInvalidFile},
      {"invalid UTF-8 in a name", [](std::string& z) { z[cdOf(z) + 46 + 3] = '\xC3'; }, kOpen,
       za::kInvalidFile},
      {"0xFF in a name", [](std::string& z) { z[cdOf(z) + 46] = '\xFF'; }, kOpen, za::kInvalidFile},
      {"no local header at offset zero", [](std::string& z) { z[0] = 'X'; }, kOpen,
       za::kInvalidFile},
      {"directory and local sizes disagree", [](std::string& z) { put32(z, cdOf(z) + 24, 5); },
       kFind, za::kInconsistentInformation},
      {"directory and local CRC disagree",
       [](std::string& z) { put32(z, cdOf(z) + 16, 0x12345678); }, kFind,
       za::kInconsistentInformation},
      {"local name differs", [](std::string& z) { z[30] = 'q'; }, kFind,
       za::kInconsistentInformation},
      {"local name length differs", [](std::string& z) { put16(z, 26, 3); }, kFind,
       za::kInconsistentInformation},
      {"local extra field runs into the directory", [](std::string& z) { put16(z, 28, 0xFFF0); },
       kFind, za::kInvalidOffset},
      {"stored size runs into the directory",
       [](std::string& z) {
         // Both sizes are set alike in the local header and the directory, so the comparison of
         // the two passes and only the bounds check can object: data starting at 49 with 65536
         // bytes would run far past the directory.
         put32(z, 18, 0x10000);
         put32(z, 22, 0x10000);
         put32(z, cdOf(z) + 20, 0x10000);
         put32(z, cdOf(z) + 24, 0x10000);
       },
       kFind, za::kInvalidOffset},
      {"unknown compression method",
       [](std::string& z) {
         // Changed in both headers so that they agree; FindEntry then succeeds and the method is
         // refused only on extraction.
         put16(z, 8, 12);
         put16(z, cdOf(z) + 10, 12);
       },
       kExtract, -1},
      {"bad CRC of stored data",
       [](std::string& z) {
         // The fixed local header takes 30 bytes and the name 19, so the data begins at 49. The
         // flip turns '<' into '=' and leaves every size intact, so only the CRC can reveal it.
         z[30 + 19] ^= 1;  // first data byte of entry 0
       },
       kExtract, za::kInconsistentInformation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh archive for each case, so that damage never adds up.
    std::string z = makeZip(sampleEntries());
    c.damage(z);
    Archive a(z);
    if (c.stage == kOpen) {
      EXPECT_EQ(c.expected, a.result);
      continue;
    }
    ASSERT_EQ(0, a.result);
    za::ZipEntry entry;
    // Damage meant for a stage after opening is confined to this entry's headers and data.
    const int32_t found = za::FindEntry(a.handle, "QuorvexManifest.xml", &entry);
    if (c.stage == kFind) {
      EXPECT_EQ(c.expected, found);
      continue;
    }
    ASSERT_EQ(0, found);
    std::vector<uint8_t> out(entry.uncompressed_length);
    EXPECT_EQ(c.expected,
              za::ExtractToMemory(a.handle, &entry, out.data(), static_cast<uint32_t>(out.size())));
  }
}

TEST(ZipArchiveTest, EntryNamesMustBeUtf8) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The invalid names cover a byte that can't lead a sequence, a stray continuation byte, a
  // sequence cut off by the end of the name, one interrupted by 'x', and a five-byte lead followed
  // by only two bytes.
  const Case cases[] = {
      {"plain.txt", true},
      {"caf\xC3\xA9.txt", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80.png", true},
      // Lead bytes announcing five and six bytes are sequences like any other.
      {"\xF8\x88\x80\x80\x80", true},
      {"\xFC\x84\x80\x80\x80\x80", true},
      {"\xFE", false},
      {"a\x80", false},
      {"\xE2\x82", false},
      {"\xE2\x82x", false},
      {"\xF8\x88\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Archive a(makeZip({{c.name, "x", false}}));
    // Names are judged when the archive is opened, not at lookup.
    if (!c.valid) {
      EXPECT_EQ(za::kInvalidFile, a.result);
      continue;
    }
    ASSERT_EQ(0, a.result);
    za::ZipEntry entry;
    EXPECT_EQ(0, za::FindEntry(a.handle, c.name, &entry));
  }
}

TEST(ZipArchiveTest, RejectsDuplicateNames) {
  // Neither entry wins over the other; the whole archive is refused at opening.
  Archive a(makeZip({{"a.txt", "1", false}, {"a.txt", "2", false}}));
  EXPECT_EQ(za::kDuplicateEntry, a.result);
}

TEST(ZipArchiveTest, DamagedDeflateDataFails) {
  const std::string text = repeatText("deflate me ", 2000);
  struct Case {
    const char* what;
    std::function<void(std::string&, size_t dataStart, size_t compressed)> damage;
    // Zero here does not mean success: it stands for any failure, where the exact code depends on
    // what notices the damage first.
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"flipped byte changes the output",
       [](std::string& z, size_t start, size_t len) { z[start + len / 2] ^= 0x55; }, 0},
      {"declared size too small",
       [&](std::string& z, size_t, size_t) {
         // The text has 22000 bytes and both headers now say 21999. They must agree, or FindEntry
         // would already fail and inflating would not be tested.
         put32(z, 22, static_cast<uint32_t>(text.size() - 1));
         put32(z, cdOf(z) + 24, static_cast<uint32_t>(text.size() - 1));
       },
       za::kInconsistentInformation},
      {"declared size too large",
       [&](std::string& z, size_t, size_t) {
         // The opposite case, 22001 declared: the stream ends one byte before the buffer is full.
         put32(z, 22, static_cast<uint32_t>(text.size() + 1));
         put32(z, cdOf(z) + 24, static_cast<uint32_t>(text.size() + 1));
       },
       za::kInconsistentInformation},
      {"compressed data cut short",
       [](std::string& z, size_t, size_t len) {
         // Only the compressed size shrinks, so inflate runs out of input before the stream ends.
         put32(z, 18, static_cast<uint32_t>(len / 2));
         put32(z, cdOf(z) + 20, static_cast<uint32_t>(len / 2));
       },
       za::kZlibError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string z = makeZip({{"t.txt", text, true}});
    // The fixed local header plus the five characters of "t.txt"; a different name needs a
    // different number.
    const size_t dataStart = 30 + 5;
    // Offset 18 of the local header is the compressed size, read before the damage function can
    // overwrite it.
    c.damage(z, dataStart, le32(z, 18));
    Archive a(z);
    ASSERT_EQ(0, a.result);
    za::ZipEntry entry;
    ASSERT_EQ(0, za::FindEntry(a.handle, "t.txt", &entry));
    std::vector<uint8_t> out(entry.uncompressed_length);
    const int32_t result =
        za::ExtractToMemory(a.handle, &entry, out.data(), static_cast<uint32_t>(out.size()));
    if (c.expected == 0) {
      // Either inflate notices, or the CRC does.
      EXPECT_NE(0, result);
    } else {
      EXPECT_EQ(c.expected, result);
    }
  }
}

// Cut a valid archive at every length and flip every byte of it in turn:
// nothing may crash or read outside the data (the sanitizer build checks),
// and whatever still opens and extracts must give the original content.
TEST(ZipArchiveTest, EveryTruncationAndByteFlipFailsCleanly) {
  const std::vector<ZipEntrySpec> entries = {{"a.txt", "hello, archive", false},
                                             {"dir/b.txt", repeatText("bb", 300), true}};
  const std::string good = makeZip(entries);
  // Starts with the empty string and stops one byte short of the full archive, so each prefix
  // lacks at least the last byte of the end record and must fail to open.
  for (size_t len = 0; len < good.size(); ++len) {
    Archive a(good.substr(0, len));
    EXPECT_NE(0, a.result) << "length " << len;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string z = good;
    // XOR with a nonzero value changes the byte whatever it was, so no round tests the intact
    // archive.
    z[at] ^= 0xA5;
    Archive a(z);
    // Refusing the archive is a good outcome; a flip in a field the reader does not check may also
    // leave it usable.
    if (a.result != 0) continue;
    for (const ZipEntrySpec& e : entries) {
      int32_t result;
      const std::string out = extract(a.handle, e.name, &result);
      // A failed lookup or extraction is accepted too. Only success with different content is an
      // error.
      if (result == 0) {
        EXPECT_EQ(e.data, out) << "flip at " << at << " in " << e.name;
      }
    }
  }
}

// Archives written by the machine's own tools: data descriptors, comments,
// directory entries and extra fields.
TEST(ZipArchiveTest, ReadsArchivesFromExternalTools) {
  TempDir dir;
  const std::string payload = repeatText("external tool payload\n", 400);
  mivo_test::writeFile(dir.file("payload.txt"), payload);
  std::vector<std::string> archives;

  if (runTool("python3 -c 'import zipfile' 2>/dev/null")) {
    // Writing to a pipe forces data descriptors (bit 3) on every entry.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.stdout.buffer, 'w')\n"
        "z.writestr(zipfile.ZipInfo('stored.txt'), open(sys.argv[1], 'rb').read())\n"
        "z.writestr('deflated.txt', open(sys.argv[1], 'rb').read(), zipfile.ZIP_DEFLATED)\n"
        "z.comment = b'python comment'\n"
        "z.close()\n";
    mivo_test::writeFile(dir.file("mk.py"), script);
    if (runTool("python3 " + dir.file("mk.py") + " " + dir.file("payload.txt") + " | cat > " +
                dir.file("py.zip"))) {
      archives.push_back(dir.file("py.zip"));
    }
  }
  if (runTool("command -v zip >/dev/null 2>&1")) {
    // Recursing into d stores a directory entry next to d/payload.txt, and the second zip call
    // adds the archive comment.
    if (runTool("cd " + dir.path() + " && mkdir -p d && cp payload.txt d/ && " +
                "zip -q -r tool.zip payload.txt d && echo zipcomment | zip -q -z tool.zip")) {
      archives.push_back(dir.file("tool.zip"));
    }
  }
  // Either tool is enough; with neither there is nothing to read, and the test is skipped instead
  // of passing unnoticed.
  if (archives.empty()) GTEST_SKIP() << "neither python3 nor zip is available";

  for (const std::string& path : archives) {
    SCOPED_TRACE(path);
    za::ZipArchiveHandle handle;
    ASSERT_EQ(0, za::OpenArchive(path.c_str(), &handle));
    void* cookie;
    // The suffix leaves out the directory entry of tool.zip, so both archives yield exactly two
    // files, each holding the same payload.
    ASSERT_EQ(0, za::StartIteration(handle, &cookie, "", ".txt"));
    za::ZipEntry entry;
    std::string_view name;
    int files = 0;
    bool sawDescriptor = false;
    while (za::Next(cookie, &entry, &name) == 0) {
      std::string out(entry.uncompressed_length, '\0');
      EXPECT_EQ(0, za::ExtractToMemory(handle, &entry, reinterpret_cast<uint8_t*>(out.data()),
                                       static_cast<uint32_t>(out.size())));
      EXPECT_EQ(payload, out) << name;
      sawDescriptor |= entry.has_data_descriptor != 0;
      ++files;
    }
    za::EndIteration(cookie);
    EXPECT_EQ(2, files);
    // Only the python archive was written to a pipe, so only there is a data descriptor certain.
    if (path == dir.file("py.zip")) {
      EXPECT_TRUE(sawDescriptor);
    }
    za::CloseArchive(handle);
  }
}
