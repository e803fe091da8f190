/*
 * Checks the zip archive editor by building small archives in memory, writing them to a scratch
 * directory and comparing what the editor reports and writes with bytes worked out by hand.
 * Little-endian helpers read and patch header fields, so a test can corrupt one field or verify
 * one. Most tests open an archive, queue adds and removals, let flush() or the destructor write
 * them, then reopen the file with a second object and compare names, data and sizes. Write
 * failures are provoked in a forked child, because the file size limit would otherwise stay on the
 * whole test process.
 */
#include "archive/ZipFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TestSupport.h"

using mivo_test::makeZip;
using mivo_test::readFile;
using mivo_test::TempDir;
using mivo_test::writeFile;
using mivo_test::ZipEntrySpec;
using namespace quorvex;

namespace {

// The casts through uint8_t stop a signed char from spreading its sign: a byte 0xFF would
// otherwise become -1 and set all the upper bits. Bytes 34 12 read as 0x1234. The caller must make
// sure that off + 1 is inside the string.
uint16_t get16(const std::string& b, size_t off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1])
                                                                  << 8);
}
// The upper half is widened to uint32_t before the shift; as a promoted int, a half of 0x8000 or
// more would be shifted into the sign bit.
uint32_t get32(const std::string& b, size_t off) {
  return get16(b, off) | static_cast<uint32_t>(get16(b, off + 2)) << 16;
}
void put16(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v);
  b[off + 1] = static_cast<char>(v >> 8);
}
// Low half first, to match get32: 0xFFFFFF00 is laid down as 00 FF FF FF.
void put32(std::string& b, size_t off, uint32_t v) {
  put16(b, off, static_cast<uint16_t>(v));
  put16(b, off + 2, static_cast<uint16_t>(v >> 16));
}

// Offsets inside an archive without a comment.
size_t eocdOf(const std::string& zip) { return zip.size() - 22; }
// Bytes 16 to 19 of the end record hold the offset of the central directory, counted from the
// start of the file. With an archive comment present eocdOf would point at the wrong place, and so
// would this.
size_t cdOf(const std::string& zip) { return get32(zip, eocdOf(zip) + 16); }

// Takes ownership of the malloc'd buffer that uncompress returns and frees it after copying. A
// failure turns into a marker text, so it shows up as a mismatch in the caller's comparison. An
// entry of length zero must therefore yield a non-null buffer, or the checks that expect "" would
// see the marker.
std::string entryData(const ZipFile& zip, const ZipEntry* entry) {
  void* buf = zip.uncompress(entry);
  if (buf == nullptr) return "<uncompress failed>";
  std::string out(static_cast<const char*>(buf), entry->getUncompressedLen());
  free(buf);
  return out;
}

// Names of the entries, in index order.
std::vector<std::string> namesOf(const ZipFile& zip) {
  // Entries that were removed but not flushed still have an index, so they are listed too; callers
  // compare these lists after a flush or on a freshly opened archive.
  std::vector<std::string> names;
  for (int i = 0; i < zip.getNumEntries(); i++)
    names.push_back(zip.getEntryByIndex(i)->getFileName());
  return names;
}

// The exit code of `body` run in a child process that may write no file
// past `limit` bytes (writes beyond fail instead of killing the child).
int exitCodeUnderFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  // The limit cannot be raised again by an unprivileged process once the hard value is lowered, so
  // it is set in a child and dies with it. -1 stands for a failed fork or wait, or a child killed
  // by a signal, and so cannot be confused with a code returned by body.
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // SIGXFSZ kills the process by default; when it is ignored, a write past the limit fails with
    // EFBIG and the editor gets to handle the error.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    // body() has returned by now, so its own ZipFile is already destroyed. _exit then skips exit
    // handlers, static destructors and the flushing of stdio buffers copied from the parent, which
    // would otherwise run twice.
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The names in a directory, sorted.
std::vector<std::string> filesIn(const std::string& dir) {
  // The iterator skips "." and ".." but reports other dot files, so a leftover replacement file is
  // seen. Its order is unspecified, hence the sort.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Shared sample: a deflated entry between two stored ones. Many tests depend on this order, on the
// exact names and on the name lengths 9, 8 and 9, so a change here shifts offsets and sizes
// computed further down.
const std::vector<ZipEntrySpec> kThree = {
    {"alpha.txt", std::string(300, 'a'), false},
    {"beta.txt", "beta beta beta beta beta beta beta beta beta beta", true},
    {"gamma.txt", "GAMMA-CONTENT-0123456789", false},
};

// gtest constructs a new fixture object for every test, so each test works with its own TempDir
// object.
class ZipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zip times carry no time zone, so converting them to time_t depends on the local one. Pinning
    // UTC makes the literal values in TimeStamps hold on any machine; tzset makes the C library
    // take up the new setting.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  std::string path(const std::string& name) const { return dir.file(name); }
  TempDir dir;
};

// Runs a table of flag combinations and paths through open(), with a new ZipFile for each row. A
// mode is required, the two modes exclude each other, and create or truncate need write access.
// The file system is checked afterwards, since a wrong return value is not the only way a refused
// open could fail.
TEST_F(ZipFileTest, OpenFlagsAndMissingFiles) {
  writeFile(path("some.zip"), makeZip(kThree));
  struct Case {
    const char* name;
    const char* file;
    int flags;
    status_t expected;
  } cases[] = {
      {"no mode", "some.zip", 0, INVALID_OPERATION},
      {"both modes", "some.zip", ZipFile::kOpenReadOnly | ZipFile::kOpenReadWrite,
       INVALID_OPERATION},
      {"create read-only", "new.zip", ZipFile::kOpenReadOnly | ZipFile::kOpenCreate,
       INVALID_OPERATION},
      {"truncate read-only", "new.zip", ZipFile::kOpenReadOnly | ZipFile::kOpenTruncate,
       INVALID_OPERATION},
      {"missing read-only", "missing.zip", ZipFile::kOpenReadOnly, NAME_NOT_FOUND},
      {"missing read-write", "missing.zip", ZipFile::kOpenReadWrite, NAME_NOT_FOUND},
      {"missing directory", "no/such/dir.zip", ZipFile::kOpenReadWrite | ZipFile::kOpenCreate,
       NAME_NOT_FOUND},
      {"existing read-only", "some.zip", ZipFile::kOpenReadOnly, NO_ERROR},
      {"existing read-write", "some.zip", ZipFile::kOpenReadWrite, NO_ERROR},
  };
  for (const Case& c : cases) {
    ZipFile zip;
    EXPECT_EQ(c.expected, zip.open(path(c.file).c_str(), c.flags)) << c.name;
  }
  // None of the refused opens created or touched a file.
  EXPECT_NE(0, access(path("new.zip").c_str(), F_OK));
  EXPECT_NE(0, access(path("missing.zip").c_str(), F_OK));
  EXPECT_EQ(makeZip(kThree), readFile(path("some.zip")));
}

// Covers both ways to start with no entries: creating a file that is not there, and truncating one
// that holds three. In both cases a flush must write the end record even though nothing was added.
TEST_F(ZipFileTest, NewArchiveFlushedEmptyIsTheBareEndRecord) {
  for (int flags : {ZipFile::kOpenReadWrite | ZipFile::kOpenCreate,
                    ZipFile::kOpenReadWrite | ZipFile::kOpenTruncate}) {
    writeFile(path("old.zip"), makeZip(kThree));
    {
      ZipFile zip;
      const std::string file = path(flags & ZipFile::kOpenTruncate ? "old.zip" : "empty.zip");
      ASSERT_EQ(NO_ERROR, zip.open(file.c_str(), flags));
      EXPECT_EQ(0, zip.getNumEntries());
      EXPECT_EQ(NO_ERROR, zip.flush());
      // Built from two parts because a single literal holding zero bytes would be cut at the first
      // one when converted to std::string. The 18 zero bytes are the disk numbers, entry counts,
      // directory size and offset, and comment length, which makes 22 bytes with the signature.
      std::string expected = "PK\x05\x06" + std::string(18, '\0');
      EXPECT_EQ(expected, readFile(file));
    }
    // The truncating round works on old.zip and leaves no empty.zip behind; unlink then just
    // fails, and its result is ignored.
    unlink(path("empty.zip").c_str());
  }
  // The destructor flushes too.
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("d.zip").c_str(), 6));
  }
  EXPECT_EQ(22u, readFile(path("d.zip")).size());
}

// Archives that lie or are cut short must be refused without reading
// outside the file; the ones the format allows must open.
TEST_F(ZipFileTest, ValidatesEndRecordAndDirectory) {
  // Each row changes one thing in a good archive. INVALID_OPERATION is expected where no complete
  // end record is found or the archive spans disks; UNKNOWN_ERROR where an end record is found but
  // what it describes does not fit the file.
  const std::string good = makeZip(kThree);
  const size_t eocd = eocdOf(good);
  const size_t cd = cdOf(good);
  // A central record is 46 fixed bytes plus the name, so the second one starts 46 + 9 = 55 bytes
  // into the directory. This relies on alpha's record having no extra field or comment.
  const size_t cde1 = cd + 46 + strlen("alpha.txt");  // second central record
  struct Case {
    const char* name;
    // Called once to write the file and again to compare it after a refused open, so it must give
    // the same bytes each time. The rows that patch fields work on a copy and leave `good`
    // unchanged for the rows after them.
    std::function<std::string()> make;
    status_t expected;  // NO_ERROR: must open
  } cases[] = {
      {"not a zip", [] { return std::string(100, 'x'); }, INVALID_OPERATION},
      {"21 bytes", [] { return std::string(21, '\0'); }, INVALID_OPERATION},
      {"cut before the end record", [&] { return good.substr(0, eocd + 10); }, INVALID_OPERATION},
      {"cut in the directory, end record kept",
       [&] { return good.substr(0, cd + 20) + good.substr(eocd); }, UNKNOWN_ERROR},
      {"count too high",
       [&] {
         std::string b = good;
         // Both counts, for this disk and in total, are changed together. If they differed, the
         // archive would count as spanning and be refused with the other error, and the walk past
         // the last record would go untested.
         put16(b, eocd + 8, 4);
         put16(b, eocd + 10, 4);
         return b;
       },
       UNKNOWN_ERROR},
      {"count too low",
       [&] {
         std::string b = good;
         // With a count of 2 the walk ends before the directory does; the bytes left over must be
         // noticed.
         put16(b, eocd + 8, 2);
         put16(b, eocd + 10, 2);
         return b;
       },
       UNKNOWN_ERROR},
      {"spanning",
       [&] {
         std::string b = good;
         // Only the count for this disk drops to 2 while the total stays 3, which says that the
         // remaining record is on another disk.
         put16(b, eocd + 8, 2);
         return b;
       },
       INVALID_OPERATION},
      {"directory offset past the file",
       [&] {
         std::string b = good;
         put32(b, eocd + 16, 0xFFFFFF00);
         return b;
       },
       UNKNOWN_ERROR},
      {"directory offset into the data",
       [&] {
         std::string b = good;
         // Offset 0 is inside the file but lands on alpha's local header, whose signature is not
         // that of a central record.
         put32(b, eocd + 16, 0);
         return b;
       },
       UNKNOWN_ERROR},
      {"name longer than the directory",
       [&] {
         std::string b = good;
         // A name of 65535 bytes would run far past the end of this small file, so the length has
         // to be checked before the name is read.
         put16(b, cde1 + 28, 0xFFFF);
         return b;
       },
       UNKNOWN_ERROR},
      {"local header offset past the directory",
       [&] {
         std::string b = good;
         put32(b, cde1 + 42, static_cast<uint32_t>(eocd));
         return b;
       },
       UNKNOWN_ERROR},
      {"compressed size running into the directory",
       [&] {
         std::string b = good;
         // The size alone is below 2 GiB and looks plausible; it is wrong only when added to where
         // the entry's data starts.
         put32(b, cde1 + 20, 0x7FFFFFFF);
         return b;
       },
       UNKNOWN_ERROR},
      {"entries sharing bytes",
       [&] {
         std::string b = good;
         put32(b, cde1 + 42, 0);  // points at alpha's local header
         return b;
       },
       UNKNOWN_ERROR},
      {"broken local header signature",
       [&] {
         std::string b = good;
         // Offset 0 is the first byte of alpha's local header. The central directory is still
         // intact, so open() can notice this only by looking at the local headers as well.
         b[0] = 'X';
         return b;
       },
       UNKNOWN_ERROR},
      {"comment longer than the file",
       [&] {
         std::string b = good;
         // The end record claims 100 bytes of comment, but the file stops right after it.
         put16(b, eocd + 20, 100);
         return b;
       },
       UNKNOWN_ERROR},
      {"junk after the end record", [&] { return good + "J"; }, NO_ERROR},
      {"largest comment",
       [&] {
         std::string b = good;
         // 65535 is the most the 16-bit length can hold. The end record then starts 22 + 65535 =
         // 65557 bytes before the end of the file, and the search for it has to reach back that
         // far.
         put16(b, eocd + 20, 65535);
         return b + std::string(65535, 'c');
       },
       NO_ERROR},
  };
  for (const Case& c : cases) {
    writeFile(path("bad.zip"), c.make());
    for (int flags : {ZipFile::kOpenReadOnly, ZipFile::kOpenReadWrite}) {
      {
        // The inner block ends before the file is compared, so the comparison also covers what the
        // destructor did.
        ZipFile zip;
        EXPECT_EQ(c.expected, zip.open(path("bad.zip").c_str(), flags)) << c.name;
        if (c.expected == NO_ERROR) {
          EXPECT_EQ(3, zip.getNumEntries()) << c.name;
        }
      }
      // A refused archive is never written to, not even by the destructor.
      if (c.expected != NO_ERROR) {
        EXPECT_EQ(c.make(), readFile(path("bad.zip"))) << c.name;
      }
    }
  }
}

// Every truncation and every single-byte change of the directory area must
// either be refused or give entries that can be used safely.
TEST_F(ZipFileTest, SurvivesTruncationsAndCorruptedDirectories) {
  // Two families of variants: each proper prefix of the archive, including the empty one, and each
  // byte from the directory start to the end of the file set to 0x00, 0x7F and 0xFF. These values
  // push length and offset fields to small and very large numbers.
  const std::string good = makeZip(kThree);
  std::vector<std::string> variants;
  for (size_t len = 0; len < good.size(); len++) variants.push_back(good.substr(0, len));
  for (size_t off = cdOf(good); off < good.size(); off++) {
    for (uint8_t v : {0x00, 0x7F, 0xFF}) {
      std::string b = good;
      b[off] = static_cast<char>(v);
      variants.push_back(b);
    }
  }
  for (const std::string& bytes : variants) {
    writeFile(path("v.zip"), bytes);
    ZipFile zip;
    // Either outcome of open() is accepted here. The checks below concern just the archives it
    // lets through.
    if (zip.open(path("v.zip").c_str(), ZipFile::kOpenReadOnly) != NO_ERROR) continue;
    for (int i = 0; i < zip.getNumEntries(); i++) {
      const ZipEntry* e = zip.getEntryByIndex(i);
      // The data of an accepted entry must end inside the file. The sum is made in off_t so that a
      // large 32-bit length does not wrap and pass by accident.
      EXPECT_LE(e->getFileOffset() + static_cast<off_t>(e->getCompressedLen()),
                static_cast<off_t>(bytes.size()));
      // The result may be null for damaged data, which free() accepts. Contents are not compared,
      // since a changed method or size can legitimately alter them.
      free(zip.uncompress(e));
    }
  }
}

// add() has two forms: a path followed by the entry name, or a buffer and its size followed by the
// entry name. Both take the method and may hand back the new entry, which is inspected here before
// anything is flushed. A second, read-only object then reads the written archive.
TEST_F(ZipFileTest, AddsFromFilesAndMemoryAndReadsThemBack) {
  const std::string text(5000, 'q');
  writeFile(path("in.txt"), text);
  writeFile(path("empty"), "");
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("a.zip").c_str(), 6));
    ZipEntry* e = nullptr;
    ASSERT_EQ(NO_ERROR, zip.add(path("in.txt").c_str(), "deflated.txt", 8, &e));
    EXPECT_EQ(ZipEntry::kCompressDeflated, e->getCompressionMethod());
    // The size matches what the test's own raw deflate gives for the same text, so the entry holds
    // a bare deflate stream without a zlib or gzip wrapper.
    EXPECT_EQ(mivo_test::rawDeflate(text).size(), e->getCompressedLen());
    ASSERT_EQ(NO_ERROR, zip.add(path("in.txt").c_str(), "stored.txt", 0, &e));
    EXPECT_EQ(ZipEntry::kCompressStored, e->getCompressionMethod());
    EXPECT_EQ(5000u, e->getCompressedLen());
    // An empty input never compresses below its size: it is stored.
    ASSERT_EQ(NO_ERROR, zip.add(path("empty").c_str(), "empty", 8, &e));
    EXPECT_EQ(ZipEntry::kCompressStored, e->getCompressionMethod());
    EXPECT_EQ(0u, e->getCompressedLen());
    ASSERT_EQ(NO_ERROR, zip.add("memory bytes memory bytes", 25, "mem", 8, &e));
    // The CRC in a zip entry covers the uncompressed bytes, whichever method the entry ends up
    // with.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>("memory bytes memory bytes"), 25),
              e->getCRC32());
    // An empty buffer need not have an address.
    ASSERT_EQ(NO_ERROR, zip.add(nullptr, 0, "no data", 8, &e));
    EXPECT_EQ(ZipEntry::kCompressStored, e->getCompressionMethod());
    // A null address is accepted for length zero only; with five bytes claimed there is nothing to
    // read them from.
    EXPECT_EQ(BAD_VALUE, zip.add(nullptr, 5, "no data either", 0));
    // Pending entries can be read before the flush.
    EXPECT_EQ(text, entryData(zip, zip.getEntryByName("deflated.txt")));
    EXPECT_EQ(NO_ERROR, zip.flush());
  }
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("a.zip").c_str(), ZipFile::kOpenReadOnly));
  // Index order is the order of adding, and the add refused with BAD_VALUE has left no entry
  // behind.
  EXPECT_EQ((std::vector<std::string>{"deflated.txt", "stored.txt", "empty", "mem", "no data"}),
            namesOf(zip));
  EXPECT_EQ(text, entryData(zip, zip.getEntryByName("deflated.txt")));
  EXPECT_EQ(text, entryData(zip, zip.getEntryByName("stored.txt")));
  EXPECT_EQ("", entryData(zip, zip.getEntryByName("empty")));
  EXPECT_EQ("memory bytes memory bytes", entryData(zip, zip.getEntryByName("mem")));
  EXPECT_EQ("", entryData(zip, zip.getEntryByName("no data")));
  // Opened read-only: both changing and flushing are refused, even though nothing is pending.
  EXPECT_EQ(INVALID_OPERATION, zip.add("x", 1, "x", 0));
  EXPECT_EQ(INVALID_OPERATION, zip.flush());
}

// Deflate is kept only when it saves at least a tenth: dst + dst/10 <= src.
TEST_F(ZipFileTest, InsufficientCompressionFallsBackToStored) {
  // Find 1000-byte inputs that deflate to exactly 909 and 910 bytes: random
  // bytes followed by a run of one value compress to about the random part.
  auto makeInput = [](size_t randomLen, uint32_t seed) {
    // Starts as a run of 1000 'z' and overwrites the first randomLen bytes with generated noise.
    // The noise hardly compresses and the run nearly vanishes, so randomLen steers the deflated
    // size almost byte by byte.
    std::string s(1000, 'z');
    for (size_t i = 0; i < randomLen; i++) {
      seed = seed * 1103515245u + 12345u;
      // Takes bits 16 to 23 of the generator state, because the low bits of such a generator
      // repeat after a short period and would compress.
      s[i] = static_cast<char>(seed >> 16);
    }
    return s;
  };
  // The two targets sit on either side of the limit for 1000 bytes, in integer arithmetic: 909 +
  // 90 = 999 is kept deflated, while 910 + 91 = 1001 is too much and the input is stored.
  struct Case {
    size_t target;
    int expectedMethod;
  } cases[] = {{909, ZipEntry::kCompressDeflated}, {910, ZipEntry::kCompressStored}};
  for (const Case& c : cases) {
    std::string input;
    // The deflated size cannot be chosen directly, so seeds and noise lengths are tried until one
    // input hits the target exactly. Both loops stop at the first hit, when input is no longer
    // empty.
    for (uint32_t seed = 1; seed < 200 && input.empty(); seed++) {
      for (size_t len = 850; len < 960 && input.empty(); len++) {
        std::string s = makeInput(len, seed);
        if (mivo_test::rawDeflate(s).size() == c.target) input = s;
      }
    }
    ASSERT_FALSE(input.empty()) << "no input deflates to " << c.target;
    writeFile(path("in.bin"), input);
    // The destructor at the end of the previous round wrote t.zip with the entries "file" and
    // "memory", so the file is removed to let this round start without an archive.
    unlink(path("t.zip").c_str());
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("t.zip").c_str(), 6));
    ZipEntry* fromFile = nullptr;
    ZipEntry* fromMemory = nullptr;
    ASSERT_EQ(NO_ERROR, zip.add(path("in.bin").c_str(), "file", 8, &fromFile));
    ASSERT_EQ(NO_ERROR, zip.add(input.data(), input.size(), "memory", 8, &fromMemory));
    for (const ZipEntry* e : {fromFile, fromMemory}) {
      EXPECT_EQ(c.expectedMethod, e->getCompressionMethod()) << c.target;
      // A deflated entry has the searched size; a stored one has the full 1000 bytes, not the 910
      // that were tried first.
      EXPECT_EQ(c.expectedMethod == 8 ? c.target : 1000u, e->getCompressedLen()) << c.target;
      EXPECT_EQ(input, entryData(zip, e));
    }
  }
}

// Adds one deflated and one stored entry, lets the destructor write them, then checks the raw
// header bytes against the format instead of trusting the editor's own reader.
TEST_F(ZipFileTest, NewEntryHeaderFields) {
  const std::string text(4000, 'h');
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("h.zip").c_str(), 6));
    ASSERT_EQ(NO_ERROR, zip.add(text.data(), text.size(), "d", 8));
    ASSERT_EQ(NO_ERROR, zip.add(text.data(), text.size(), "s", 0));
  }
  const std::string b = readFile(path("h.zip"));
  struct Expect {
    uint16_t flags, method;
  } expect[] = {{0x0002, 8}, {0x0000, 0}};
  size_t cde = cdOf(b);
  for (const Expect& x : expect) {
    // Bytes 42 to 45 of the central record give the offset of the entry's local header, so the two
    // headers can be compared.
    uint32_t lfh = get32(b, cde + 42);
    EXPECT_EQ(0x02014b50u, get32(b, cde));
    EXPECT_EQ(0x0317, get16(b, cde + 4));   // made by
    EXPECT_EQ(20, get16(b, cde + 6));       // needed to extract
    EXPECT_EQ(x.flags, get16(b, cde + 8));  // no data descriptor bit
    EXPECT_EQ(x.method, get16(b, cde + 10));
    EXPECT_EQ(0x0000, get16(b, cde + 12));  // 00:00:00
    // The packed date is (year - 1980) << 9 | month << 5 | day, so 0 | 1 << 5 | 1 = 0x0021. The
    // date is the same for each run, which keeps archives made from the same inputs identical.
    EXPECT_EQ(0x0021, get16(b, cde + 14));  // 1980-01-01
    // Extra field length, comment length, disk number and internal attributes. None of them can be
    // negative, so a sum of zero means that each is zero.
    EXPECT_EQ(0u,
              get16(b, cde + 30) + get16(b, cde + 32) + get16(b, cde + 34) + get16(b, cde + 36));
    EXPECT_EQ(0x81B60020u, get32(b, cde + 38));
    // The local header carries the final values, not the provisional ones.
    EXPECT_EQ(0x04034b50u, get32(b, lfh));
    // Both headers share a run of 26 bytes, from the version needed through flags, method, time,
    // date, CRC, sizes and name length to the extra length. It starts at byte 6 in the central
    // record and at byte 4 in the local one.
    EXPECT_EQ(b.substr(cde + 6, 26), b.substr(lfh + 4, 26));
    // Steps to the next central record: 46 fixed bytes and a one-letter name.
    cde += 46 + 1;
  }
}

// Zip times count in steps of two seconds from 1980 on, so a time is changed when it passes
// through an entry. Odd seconds go up: 13:45:31 is kept as 16 steps and read back as :32. The last
// row shows the carry running through minutes, hours, day and month into the year.
TEST_F(ZipFileTest, TimeStamps) {
  struct Case {
    time_t when;
    time_t readBack;
  } cases[] = {
      {0, 315532800},            // before 1980: 1980-01-01 00:00:00
      {1592228731, 1592228732},  // 2020-06-15 13:45:31 rounds up to :32
      {1592228730, 1592228730},  // even seconds stay
      {4102444799, 4102444800},  // 2099-12-31 23:59:59 -> 2100-01-01
  };
  for (const Case& c : cases) {
    ZipEntry e;
    e.setModWhen(c.when);
    EXPECT_EQ(c.readBack, e.getModWhen()) << c.when;
  }
}

// A removal only marks the entry until the flush. The marked entry keeps its index but gives up
// its name, so the same name can be added again at once, and for a while two entries with that
// name exist side by side.
TEST_F(ZipFileTest, DuplicateNamesAndReAddingARemovedName) {
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("dup.zip").c_str(), 6));
  ASSERT_EQ(NO_ERROR, zip.add("old", 3, "name", 0));
  EXPECT_EQ(ALREADY_EXISTS, zip.add("new", 3, "name", 0));
  ZipEntry* old = zip.getEntryByName("name");
  ASSERT_NE(nullptr, old);
  EXPECT_EQ(NO_ERROR, zip.remove(old));
  // Removed but not flushed: still indexed, no longer found by name.
  EXPECT_EQ(1, zip.getNumEntries());
  EXPECT_TRUE(zip.getEntryByIndex(0)->getDeleted());
  EXPECT_EQ(nullptr, zip.getEntryByName("name"));
  ASSERT_EQ(NO_ERROR, zip.add("NEW", 3, "name", 0));
  EXPECT_EQ(2, zip.getNumEntries());
  ASSERT_EQ(NO_ERROR, zip.flush());
  // The flush drops the marked entry, so the new one moves to index 0 and index 1 is past the end.
  ASSERT_EQ(1, zip.getNumEntries());
  EXPECT_EQ("NEW", entryData(zip, zip.getEntryByName("name")));
  EXPECT_EQ(nullptr, zip.getEntryByIndex(1));
  EXPECT_EQ(nullptr, zip.getEntryByIndex(-1));
  EXPECT_EQ(nullptr, zip.getEntryByName(""));
}

// An archive from elsewhere may hold one name twice; the later entry is the
// one found, and removing either leaves the other findable.
TEST_F(ZipFileTest, NameHeldTwiceInAnArchive) {
  const std::string twice = makeZip({{"same", "first", false}, {"same", "second", true}});
  // Removes the first, then the second of the pair, each time from a fresh copy. When the later
  // entry goes, the lookup has to fall back to the earlier one; 1 - removed is the index of the
  // survivor.
  for (int removed : {0, 1}) {
    writeFile(path("twice.zip"), twice);
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("twice.zip").c_str(), ZipFile::kOpenReadWrite));
    EXPECT_EQ(zip.getEntryByIndex(1), zip.getEntryByName("same"));
    ZipEntry* kept = zip.getEntryByIndex(1 - removed);
    ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByIndex(removed)));
    EXPECT_EQ(kept, zip.getEntryByName("same")) << removed;
    ASSERT_EQ(NO_ERROR, zip.flush());
    // The survivor is still the same object after the flush, so callers may hold on to a pointer
    // to an entry they keep.
    EXPECT_EQ(kept, zip.getEntryByName("same")) << removed;
    EXPECT_EQ(removed == 0 ? "second" : "first", entryData(zip, kept));
    EXPECT_EQ(ALREADY_EXISTS, zip.add("x", 1, "same", 0));
  }
}

// Removal frees the removed bytes whatever the entry's place in the file,
// slides later entries down and truncates the file.
TEST_F(ZipFileTest, RemovalCompactsByFilePosition) {
  const std::string original = makeZip(kThree);
  struct Case {
    const char* removed;
    std::vector<std::string> kept;
  } cases[] = {
      {"alpha.txt", {"beta.txt", "gamma.txt"}},  // at offset 0
      {"beta.txt", {"alpha.txt", "gamma.txt"}},
      {"gamma.txt", {"alpha.txt", "beta.txt"}},
  };
  for (const Case& c : cases) {
    writeFile(path("r.zip"), original);
    {
      ZipFile zip;
      ASSERT_EQ(NO_ERROR, zip.open(path("r.zip").c_str(), ZipFile::kOpenReadWrite));
      ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName(c.removed)));
      ASSERT_EQ(NO_ERROR, zip.flush());
      EXPECT_EQ(c.kept, namesOf(zip));
    }
    const std::string after = readFile(path("r.zip"));
    // Each name in the table comes from kThree, so the search finds an entry and its result can be
    // dereferenced unchecked.
    const auto& spec = *std::find_if(kThree.begin(), kThree.end(),
                                     [&](const ZipEntrySpec& s) { return s.name == c.removed; });
    // An entry costs its local header with name, its data, and its central record with name. For
    // gamma.txt that is 30 + 9 + 24 + 46 + 9 = 118 bytes. For a deflated entry the compressed size
    // is added on the next line.
    size_t freed =
        30 + spec.name.size() + (spec.deflate ? 0 : spec.data.size()) + 46 + spec.name.size();
    if (spec.deflate) freed += mivo_test::rawDeflate(spec.data).size();
    EXPECT_EQ(original.size() - freed, after.size()) << c.removed;
    // Looks through the raw bytes, so the name must be gone from both the local header and the
    // directory. This works because no entry's data contains any of the full file names.
    EXPECT_EQ(std::string::npos, after.find(c.removed)) << c.removed;

    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("r.zip").c_str(), ZipFile::kOpenReadOnly));
    EXPECT_EQ(0, zip.getEntryByIndex(0)->getLFHOffset());
    for (const ZipEntrySpec& s : kThree) {
      const ZipEntry* e = zip.getEntryByName(s.name.c_str());
      if (s.name == c.removed) {
        EXPECT_EQ(nullptr, e);
      } else {
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(s.data, entryData(zip, e));
      }
    }
  }

  // The middle of three: the third slides down to where the second began.
  writeFile(path("m.zip"), original);
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("m.zip").c_str(), ZipFile::kOpenReadWrite));
  // Read before the flush, since flushing moves the entries and updates their offsets.
  off_t secondOffset = zip.getEntryByIndex(1)->getLFHOffset();
  ZipEntry* third = zip.getEntryByIndex(2);
  zip.remove(zip.getEntryByIndex(1));
  ASSERT_EQ(NO_ERROR, zip.flush());
  EXPECT_EQ(third, zip.getEntryByIndex(1));
  EXPECT_EQ(secondOffset, third->getLFHOffset());
}

// The new entry is added while the three old ones are still there, and these are then removed in
// an order unlike that of the file. When the destructor writes the result, the new entry must have
// moved to offset 0.
TEST_F(ZipFileTest, RemovingEverythingAndAddingInOneSession) {
  writeFile(path("x.zip"), makeZip(kThree));
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("x.zip").c_str(), ZipFile::kOpenReadWrite));
    ASSERT_EQ(NO_ERROR, zip.add("fresh data", 10, "fresh", 0));
    for (const char* n : {"gamma.txt", "alpha.txt", "beta.txt"}) {
      ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName(n)));
    }
  }  // the destructor flushes
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("x.zip").c_str(), ZipFile::kOpenReadOnly));
  ASSERT_EQ((std::vector<std::string>{"fresh"}), namesOf(zip));
  EXPECT_EQ(0, zip.getEntryByIndex(0)->getLFHOffset());
  EXPECT_EQ("fresh data", entryData(zip, zip.getEntryByIndex(0)));
  // Local header 30, name 5, data 10, central record 46, name 5 and end record 22: 118 bytes, so
  // nothing of the old entries remains.
  EXPECT_EQ(30u + 5 + 10 + 46 + 5 + 22, readFile(path("x.zip")).size());
}

TEST_F(ZipFileTest, KeepsTheArchiveComment) {
  std::string b = makeZip(kThree);
  // The length field is patched while the archive still has no comment, as eocdOf needs; the seven
  // bytes it announces are appended on the next line.
  put16(b, eocdOf(b) + 20, 7);
  writeFile(path("c.zip"), b + "comment");
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("c.zip").c_str(), ZipFile::kOpenReadWrite));
    ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName("beta.txt")));
    ASSERT_EQ(NO_ERROR, zip.add("z", 1, "z", 0));
  }
  const std::string after = readFile(path("c.zip"));
  // 22 bytes of end record and 7 of comment. Stopping here keeps the subtractions below from
  // wrapping around on a file that is too short.
  ASSERT_GT(after.size(), 29u);
  EXPECT_EQ("comment", after.substr(after.size() - 7));
  // The comment length is the last field of the end record, so it lies in the two bytes before the
  // comment: 7 + 2 = 9 from the end.
  EXPECT_EQ(7, get16(after, after.size() - 9));
}

TEST_F(ZipFileTest, AddGzip) {
  const std::string text = "gzip payload, gzip payload, gzip payload, gzip payload\n";
  // A gzip file with a stored file name in its header.
  gzFile gz = gzopen(path("notes.txt.gz").c_str(), "wb9");
  ASSERT_NE(nullptr, gz);
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  writeFile(path("plain.gz"), "this is not gzip data at all");

  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("g.zip").c_str(), 6));
  ZipEntry* e = nullptr;
  ASSERT_EQ(NO_ERROR, zip.addGzip(path("notes.txt.gz").c_str(), "notes.txt", &e));
  EXPECT_EQ(ZipEntry::kCompressDeflated, e->getCompressionMethod());
  EXPECT_EQ(text.size(), e->getUncompressedLen());
  // Gzip and zip use the same CRC-32 over the uncompressed bytes, so the value must agree with one
  // computed from the text.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()), e->getCRC32());
  // The deflate stream is copied, not recompressed: gzip's 10-byte header
  // and 8-byte trailer are all that is left out.
  EXPECT_EQ(readFile(path("notes.txt.gz")).size() - 18, e->getCompressedLen());
  EXPECT_EQ(text, entryData(zip, e));

  EXPECT_EQ(UNKNOWN_ERROR, zip.addGzip(path("plain.gz").c_str(), "plain", nullptr));
  EXPECT_EQ(NAME_NOT_FOUND, zip.addGzip(path("missing.gz").c_str(), "missing", nullptr));
  ASSERT_EQ(NO_ERROR, zip.flush());
  // Neither of the two failed calls has left an entry in the flushed archive.
  EXPECT_EQ((std::vector<std::string>{"notes.txt"}), namesOf(zip));
}

TEST_F(ZipFileTest, FailedAddsLeaveAValidArchive) {
  writeFile(path("f.zip"), makeZip(kThree));
  mkdir(path("a-directory").c_str(), 0755);
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("f.zip").c_str(), ZipFile::kOpenReadWrite));
    EXPECT_EQ(NAME_NOT_FOUND, zip.add(path("missing").c_str(), "m", 8));
    // On Linux a directory can be opened for reading and fails only at the read, so the error
    // differs from that of a missing file.
    EXPECT_EQ(UNKNOWN_ERROR, zip.add(path("a-directory").c_str(), "d", 0));
    // The archive being edited cannot be its own input.
    EXPECT_EQ(INVALID_OPERATION, zip.add(path("f.zip").c_str(), "self", 0));
    EXPECT_EQ(ALREADY_EXISTS, zip.add("x", 1, "alpha.txt", 0));
    EXPECT_EQ(NO_ERROR, zip.flush());
  }
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("f.zip").c_str(), ZipFile::kOpenReadOnly));
  EXPECT_EQ((std::vector<std::string>{"alpha.txt", "beta.txt", "gamma.txt"}), namesOf(zip));
  // With all adds refused, the flush succeeds and no partly written entry has made the file
  // larger.
  EXPECT_EQ(makeZip(kThree).size(), readFile(path("f.zip")).size());
}

TEST_F(ZipFileTest, RefusesToPassTheFormatLimits) {
  // 4 GiB of input (a sparse file: nothing is read before the refusal).
  const std::string big = path("big");
  {
    FILE* fp = fopen(big.c_str(), "wb");
    ASSERT_NE(nullptr, fp);
    // One byte more than an archive may hold. ftruncate sets the size without writing any data, so
    // the file takes up next to no disk space.
    ASSERT_EQ(0, ftruncate(fileno(fp), static_cast<off_t>(ZipFile::kMaxArchiveSize) + 1));
    fclose(fp);
  }
  writeFile(path("l.zip"), makeZip(kThree));
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("l.zip").c_str(), ZipFile::kOpenReadWrite));
    // Tried with both methods: the input is refused for its size before compression could make it
    // fit.
    EXPECT_EQ(BAD_VALUE, zip.add(big.c_str(), "big", 0));
    EXPECT_EQ(BAD_VALUE, zip.add(big.c_str(), "big", 8));
    EXPECT_EQ(3, zip.getNumEntries());
  }
  EXPECT_EQ(makeZip(kThree), readFile(path("l.zip")));
  unlink(big.c_str());

  // 65535 entries is the most; removing one makes room again.
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("n.zip").c_str(), 6));
    // The names are "0" to "65534" and the entries are empty, so it is the number of entries that
    // reaches the limit and not the archive size. 65535 is also the most that the 16-bit count in
    // the end record can express.
    for (uint32_t i = 0; i < ZipFile::kMaxEntries; i++) {
      ASSERT_EQ(NO_ERROR, zip.add("", 0, std::to_string(i).c_str(), 0));
    }
    EXPECT_EQ(BAD_VALUE, zip.add("", 0, "one too many", 0));
    ASSERT_EQ(NO_ERROR, zip.flush());
  }
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("n.zip").c_str(), ZipFile::kOpenReadWrite));
    EXPECT_EQ(65535, zip.getNumEntries());
    EXPECT_EQ(BAD_VALUE, zip.add("", 0, "one too many", 0));
    // The removed entry stops counting towards the limit at once, although it keeps its index
    // until the flush. The add that follows must work without a flush in between.
    zip.remove(zip.getEntryByName("7"));
    EXPECT_EQ(NO_ERROR, zip.add("", 0, "replacement", 0));
  }
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("n.zip").c_str(), ZipFile::kOpenReadOnly));
  EXPECT_EQ(65535, zip.getNumEntries());
  EXPECT_NE(nullptr, zip.getEntryByName("replacement"));
}

// Entries deflated ahead, on other threads, are the entries add() makes.
TEST_F(ZipFileTest, DeflatingAheadGivesTheSameArchive) {
  std::string noise;
  uint32_t x = 1;
  // The assignment inside the expression advances the generator, and its top byte becomes the next
  // character. The 5000 bytes do not shrink enough to be kept deflated.
  for (int i = 0; i < 5000; i++) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::string text;
  while (text.size() < 100000) text += "layout drawable string value " + std::to_string(text.size());
  const std::vector<std::string> inputs = {
      "",   std::string(1000, 'a'), noise, text, std::string(3 * 32768, 'z'),
      "ab",
  };
  for (size_t i = 0; i < inputs.size(); i++) writeFile(path("in" + std::to_string(i)), inputs[i]);

  {
    // The reference archive: each input is added from memory as "m" plus its index and from a file
    // as "f" plus its index. The second archive must use the same names in the same order for the
    // files to match.
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("plain.zip").c_str(), 6));
    for (size_t i = 0; i < inputs.size(); i++) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(NO_ERROR, zip.add(inputs[i].data(), inputs[i].size(), ("m" + n).c_str(), 8));
      ASSERT_EQ(NO_ERROR, zip.add(path("in" + n).c_str(), ("f" + n).c_str(), 8));
    }
  }
  // Sized before the threads start, so no element moves while they run. Each thread writes to its
  // own index, which is why no lock is needed.
  std::vector<ZipFile::Deflated> fromMemory(inputs.size()), fromFiles(inputs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < inputs.size(); i++) {
    // The index is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      ZipFile::deflateAhead(nullptr, inputs[i].data(), inputs[i].size(), &fromMemory[i]);
      ZipFile::deflateAhead(path("in" + std::to_string(i)).c_str(), nullptr, 0, &fromFiles[i]);
    });
  }
  // The results may be read only after this point; joining also makes the writes of the threads
  // visible here.
  for (std::thread& t : threads) t.join();
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("ahead.zip").c_str(), 6));
    for (size_t i = 0; i < inputs.size(); i++) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(NO_ERROR, zip.addDeflated(inputs[i].data(), inputs[i].size(), ("m" + n).c_str(),
                                          fromMemory[i]));
      ASSERT_EQ(NO_ERROR, zip.addDeflated(path("in" + n).c_str(), ("f" + n).c_str(), fromFiles[i]));
    }
  }
  // Compared as a plain condition, so a mismatch does not print two whole archives.
  EXPECT_TRUE(readFile(path("plain.zip")) == readFile(path("ahead.zip")));
  // Both ways of deciding agree: empty and noise are stored, the rest deflated.
  for (size_t i = 0; i < inputs.size(); i++) {
    // Index 0 is the empty input, 2 the noise and 5 the two bytes "ab", which deflate cannot make
    // smaller.
    EXPECT_EQ(i == 0 || i == 2 || i == 5, fromMemory[i].stored) << i;
    EXPECT_EQ(fromMemory[i].stored, fromFiles[i].stored) << i;
  }
  // A file that cannot be read is left to the add to report, and one too
  // large to hold in memory to the add to deflate.
  ZipFile::Deflated missing;
  ZipFile::deflateAhead(path("missing").c_str(), nullptr, 0, &missing);
  EXPECT_FALSE(missing.ready);
  // One byte over the size up to which a file is deflated ahead.
  writeFile(path("large"), std::string(ZipFile::kMaxDeflateAheadFileSize + 1, 'L'));
  ZipFile::Deflated large;
  ZipFile::deflateAhead(path("large").c_str(), nullptr, 0, &large);
  EXPECT_FALSE(large.ready);
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("ahead.zip").c_str(), ZipFile::kOpenReadWrite));
  EXPECT_EQ(NAME_NOT_FOUND, zip.addDeflated(path("missing").c_str(), "x", missing));
  ZipEntry* entry = nullptr;
  // The result passed in is not ready, so the add has to read and deflate the file by itself, and
  // the entry still ends up deflated.
  ASSERT_EQ(NO_ERROR, zip.addDeflated(path("large").c_str(), "large", large, &entry));
  EXPECT_EQ(ZipEntry::kCompressDeflated, entry->getCompressionMethod());
}

// `stub` in front of an archive made by makeZip, with every offset moved.
std::string withStub(const std::string& stub, std::string zip) {
  // Works on its own copy of the archive and puts the stub in front only at the end, so positions
  // inside it stay valid during the patching. Each central record's local header offset and the
  // directory offset in the end record grow by the stub length; with "STUB!" alpha's offset goes
  // from 0 to 5.
  size_t cd = cdOf(zip);
  for (size_t i = 0, p = cd; i < get16(zip, eocdOf(zip) + 10); i++) {
    put32(zip, p + 42, get32(zip, p + 42) + static_cast<uint32_t>(stub.size()));
    // Records vary in length: 46 fixed bytes, then name, extra field and comment, whose lengths
    // stand at bytes 28, 30 and 32.
    p += 46 + get16(zip, p + 28) + get16(zip, p + 30) + get16(zip, p + 32);
  }
  put32(zip, eocdOf(zip) + 16, static_cast<uint32_t>(cd + stub.size()));
  return stub + zip;
}

// Changes are written to a replacement beside the archive, which takes its
// place on flush(); the entries that stay keep their bytes, closed up, and
// bytes in front of the first entry stay where they are.
TEST_F(ZipFileTest, ChangesReachTheArchiveOnlyThroughFlush) {
  const std::string original = withStub("STUB!", makeZip(kThree));
  writeFile(path("x.zip"), original);
  ZipFile zip;
  ASSERT_EQ(NO_ERROR, zip.open(path("x.zip").c_str(), ZipFile::kOpenReadWrite));
  // The offsets are noted before any change. gamma.txt is the last entry, so its bytes run from
  // gammaStart to the start of the directory.
  const off_t gammaStart = zip.getEntryByName("gamma.txt")->getLFHOffset();
  const off_t betaStart = zip.getEntryByName("beta.txt")->getLFHOffset();
  const off_t cdStart = static_cast<off_t>(cdOf(original));
  ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName("beta.txt")));
  ASSERT_EQ(NO_ERROR, zip.add("fresh data", 10, "fresh", 0));

  EXPECT_EQ(original, readFile(path("x.zip")));
  std::vector<std::string> during = filesIn(dir.path());
  ASSERT_EQ(2u, during.size());
  // rfind with position 0 can match only at the start, so this tests the prefix. The replacement
  // comes first in the sorted list because '.' sorts before 'x'.
  EXPECT_EQ(0u, during[0].rfind(".x.zip.", 0)) << during[0];
  // Old and new entries both read back before the flush.
  EXPECT_EQ(kThree[0].data, entryData(zip, zip.getEntryByName("alpha.txt")));
  EXPECT_EQ("fresh data", entryData(zip, zip.getEntryByName("fresh")));

  ASSERT_EQ(NO_ERROR, zip.flush());
  EXPECT_EQ((std::vector<std::string>{"x.zip"}), filesIn(dir.path()));
  const std::string after = readFile(path("x.zip"));
  // Everything before beta.txt, meaning the stub and alpha.txt, must come through unchanged.
  const size_t kept = static_cast<size_t>(betaStart);
  EXPECT_EQ(original.substr(0, kept), after.substr(0, kept));
  EXPECT_EQ(
      original.substr(static_cast<size_t>(gammaStart), static_cast<size_t>(cdStart - gammaStart)),
      after.substr(kept, static_cast<size_t>(cdStart - gammaStart)));
  EXPECT_EQ(betaStart, zip.getEntryByName("gamma.txt")->getLFHOffset());
  // gamma.txt now begins where beta.txt did, and the new entry follows it directly, so it starts
  // at betaStart plus gamma's length.
  EXPECT_EQ(betaStart + cdStart - gammaStart, zip.getEntryByName("fresh")->getLFHOffset());

  // The same object goes on with the archive it wrote.
  ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName("alpha.txt")));
  ASSERT_EQ(NO_ERROR, zip.flush());
  EXPECT_EQ((std::vector<std::string>{"x.zip"}), filesIn(dir.path()));
  ZipFile check;
  ASSERT_EQ(NO_ERROR, check.open(path("x.zip").c_str(), ZipFile::kOpenReadOnly));
  EXPECT_EQ((std::vector<std::string>{"gamma.txt", "fresh"}), namesOf(check));
  EXPECT_EQ(kThree[2].data, entryData(check, check.getEntryByName("gamma.txt")));
  EXPECT_EQ("fresh data", entryData(check, check.getEntryByName("fresh")));
  EXPECT_EQ("STUB!", readFile(path("x.zip")).substr(0, 5));
}

// Dropped changes, adds that all failed and flushes that fail leave the
// archive file as it was (the same file, not a copy) and no other file.
TEST_F(ZipFileTest, ArchiveStaysAsItWasWithoutASuccessfulFlush) {
  const std::string original = makeZip(kThree);
  writeFile(path("k.zip"), original);
  struct stat before;
  ASSERT_EQ(0, stat(path("k.zip").c_str(), &before));
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("k.zip").c_str(), ZipFile::kOpenReadWrite));
    ASSERT_EQ(NO_ERROR, zip.add("x", 1, "x", 0));
    ASSERT_EQ(NO_ERROR, zip.remove(zip.getEntryByName("alpha.txt")));
    // Without this the destructor would flush the add and the removal.
    zip.discard();
  }
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("k.zip").c_str(), ZipFile::kOpenReadWrite));
    EXPECT_EQ(ALREADY_EXISTS, zip.add("x", 1, "beta.txt", 0));
    EXPECT_EQ(NAME_NOT_FOUND, zip.add(path("missing").c_str(), "m", 8));
    EXPECT_EQ(NO_ERROR, zip.flush());
  }
  struct stat after;
  ASSERT_EQ(0, stat(path("k.zip").c_str(), &after));
  // Replacing the file by a rename would give it another inode, so an equal number shows that the
  // archive was not even swapped for an identical copy.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(original, readFile(path("k.zip")));
  EXPECT_EQ((std::vector<std::string>{"k.zip"}), filesIn(dir.path()));

  // Under a file size limit the directory no longer fits after the new entry.
  EXPECT_EQ(0, exitCodeUnderFileSizeLimit(4096, [&] {
              ZipFile zip;
              // The child answers with its exit code: 0 when the flush fails as expected, 10 or 11
              // when an earlier step failed, 12 when the flush claims success.
              if (zip.open(path("k.zip").c_str(), ZipFile::kOpenReadWrite) != NO_ERROR) return 10;
              // The new entry takes 31 bytes plus its data, and its directory record 47 more. The
              // whole archive would come to original + 78 + (4096 - original - 40) = 4134 bytes,
              // 38 too many, while the entry data itself still ends below the limit.
              std::string data(4096 - original.size() - 40, 'd');
              if (zip.add(data.data(), data.size(), "d", 0) != NO_ERROR) return 11;
              return zip.flush() != NO_ERROR ? 0 : 12;
            }));
  EXPECT_EQ(original, readFile(path("k.zip")));
  // The child's ZipFile was destroyed before the child exited, so a replacement file that it
  // failed to clean up would be listed here.
  EXPECT_EQ((std::vector<std::string>{"k.zip"}), filesIn(dir.path()));
}

// The replacement keeps the archive's permission bits and replaces the file
// a link names, not the link; a new archive appears only on flush().
TEST_F(ZipFileTest, ReplacementKeepsModeAndLinks) {
  writeFile(path("m.zip"), makeZip(kThree));
  ASSERT_EQ(0, chmod(path("m.zip").c_str(), 0640));
  // The target is relative and so resolves inside the link's own directory.
  ASSERT_EQ(0, symlink("m.zip", path("link.zip").c_str()));
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("link.zip").c_str(), ZipFile::kOpenReadWrite));
    ASSERT_EQ(NO_ERROR, zip.add("y", 1, "y", 0));
    ASSERT_EQ(NO_ERROR, zip.flush());
  }
  struct stat st;
  // lstat looks at the link itself; stat, used below, follows it to the archive.
  ASSERT_EQ(0, lstat(path("link.zip").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, stat(path("m.zip").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  ZipFile check;
  ASSERT_EQ(NO_ERROR, check.open(path("m.zip").c_str(), ZipFile::kOpenReadOnly));
  EXPECT_NE(nullptr, check.getEntryByName("y"));

  // A new file normally gets mode 0666 less the umask, so 022 gives the 0644 expected below. The
  // umask belongs to the whole process and is put back afterwards.
  const mode_t mask = umask(022);
  {
    ZipFile zip;
    ASSERT_EQ(NO_ERROR, zip.open(path("new.zip").c_str(), 6));
    ASSERT_EQ(NO_ERROR, zip.add("z", 1, "z", 0));
    EXPECT_NE(0, access(path("new.zip").c_str(), F_OK));
    ASSERT_EQ(NO_ERROR, zip.flush());
  }
  umask(mask);
  ASSERT_EQ(0, stat(path("new.zip").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);

  // A directory that does not exist fails the open, as it always did.
  ZipFile nowhere;
  // Reported by open() already, although the archive file itself would not appear until the flush.
  EXPECT_EQ(NAME_NOT_FOUND, nowhere.open(path("no/such/dir.zip").c_str(), 6));
}

// A directory that cannot be written (here: past the file size limit) is a
// failed flush, not a success.
TEST_F(ZipFileTest, FlushReportsWriteFailures) {
  const std::string file = path("limit.zip");
  EXPECT_EQ(0, exitCodeUnderFileSizeLimit(4096, [&] {
              ZipFile zip;
              if (zip.open(file.c_str(), 6) != NO_ERROR) return 10;
              // 31 + 4030 bytes of entry fit; the 69 bytes of directory do not.
              std::string data(4030, 'd');
              // The add must succeed, as the entry ends at byte 4061 of 4096. With the directory
              // the file would need 4130 bytes, so the failure belongs to flush().
              if (zip.add(data.data(), data.size(), "d", 0) != NO_ERROR) return 11;
              return zip.flush() != NO_ERROR ? 0 : 12;
            }));
  // Nothing is left behind: no archive, no replacement.
  EXPECT_EQ(std::vector<std::string>{}, filesIn(dir.path()));
}

}  // namespace
