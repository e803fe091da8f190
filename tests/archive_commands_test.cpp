// The list, add and remove commands run as a user runs them, with archives
// checked by ZIP readers and writers this project did not write (unzip,
// zipinfo, zip and Python's zipfile).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "TestSupport.h"

using mivo_test::makeZip;
using mivo_test::readFile;
using mivo_test::runMivo;
using mivo_test::RunResult;
using mivo_test::TempDir;
using mivo_test::writeFile;

namespace {

// A status of -1 means that the command could not be started or that its shell did not exit
// normally, so a check against 0 fails in both cases.
struct Shell {
  int status;
  std::string out;  // standard output and error together
};

Shell shell(const std::string& command) {
  Shell result{-1, ""};
  // The redirection is appended to the end of the text, so in a list such as "cd x && mivo y" it
  // covers only the last command. A caller that needs the error output of an earlier command has
  // to redirect it itself.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) result.out.append(buf, n);
  int status = pclose(p);
  // pclose returns a wait status, not an exit code, so it has to be decoded before tests can
  // compare it with 0 or 1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Keeps spaces and shell characters in a path literal. Nothing is escaped, so the string itself
// must not hold a single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// `unzip -t` must find the archive sound.
void expectSound(const std::string& zip) {
  Shell t = shell("unzip -t " + quote(zip));
  EXPECT_EQ(0, t.status) << t.out;
  EXPECT_NE(std::string::npos, t.out.find("No errors detected")) << t.out;
}

// name=method:size:crc:data-as-hex lines, in archive order, from Python's
// zipfile (which also checks every CRC on reading).
std::string describe(const std::string& zip) {
  // Python prints one line for each entry and then the archive comment as the last line.
  // EditsArchivesFromOtherWriters relies on that order when it places a new entry line just before
  // "comment=".
  Shell s = shell(
      "python3 -c \"import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print('%s=%d:%d:%08x:%s' % (i.filename, i.compress_type, "
      "i.file_size, i.CRC, z.read(i).hex()))\n"
      "print('comment=' + z.comment.decode())\" " +
      quote(zip));
  // A failed run still returns text, so a comparison in the caller fails and shows Python's own
  // message.
  return s.status == 0 ? s.out : "python failed: " + s.out;
}

// Writes lower-case digits, as Python's bytes.hex() does, so that the result can be searched for
// in describe() output.
std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The loop variable must be unsigned: with a signed char, a byte such as 0xFE would be negative
  // and c >> 4 would index before the table. As unsigned it gives 15 and 14, "fe".
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// zlib's crc32 with a start value of 0 is the same CRC-32 that ZIP headers store, so the value can
// be compared with list -v and with describe().
uint32_t crcOf(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ArchiveCommandsTest : public ::testing::Test {
 protected:
  // Runs mivo in the temporary directory, so that relative file arguments
  // become the entry names.
  RunResult mivo(const std::vector<std::string>& args, const std::string& tz = "UTC") {
    std::vector<std::string> full = args;
    return runMivoIn(full, {"TZ=" + tz});
  }
  // The working directory belongs to the whole test process, so it is changed only for the
  // duration of the run and then put back. Calls must not overlap on several threads.
  RunResult runMivoIn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    char old[4096];
    // If the current directory is unknown, the empty path makes the chdir back fail, and the run
    // is then reported with status -1 instead of passing unnoticed.
    if (getcwd(old, sizeof(old)) == nullptr) old[0] = '\0';
    if (chdir(dir.path().c_str()) != 0) return RunResult{};
    RunResult r = runMivo(args, "", env);
    if (chdir(old) != 0) r.status = -1;
    return r;
  }
  // Between runs the test process is not in the temporary directory, so its own reads, writes and
  // shell commands need this path, while the arguments to mivo stay relative.
  std::string file(const std::string& name) const { return dir.file(name); }
  void write(const std::string& name, const std::string& data) { writeFile(file(name), data); }

  TempDir dir;
};

// 722 bytes: 700 of one letter plus a 22-byte tail. The long run makes deflate worthwhile, and the
// tail shows whether the end of the data survives.
const std::string kText = std::string(700, 'x') + "tail of the text file\n";
// 34 bytes with little repetition, which add is expected to store as they are. The bytes at both
// ends lie outside plain text, so a conversion of the content would show.
const std::string kBinary = "\x01\x02\x03 binary, barely compressible \xff\xfe";

TEST_F(ArchiveCommandsTest, ListPlainAndVerbose) {
  write("text.txt", kText);
  mkdir(file("sub").c_str(), 0755);
  write("sub/bin.dat", kBinary);
  RunResult add = mivo({"add", "a.zip", "text.txt", "sub/bin.dat"});
  ASSERT_EQ(0, add.status) << add.err;
  // The order of the arguments is also the order of the progress lines and, as the list below
  // shows, of the entries.
  EXPECT_EQ(" 'text.txt'...\n 'sub/bin.dat'...\n", add.out);
  EXPECT_EQ("", add.err);

  RunResult list = mivo({"list", "a.zip"});
  EXPECT_EQ(0, list.status);
  EXPECT_EQ("text.txt\nsub/bin.dat\n", list.out);
  EXPECT_EQ("", list.err);

  // The expected size comes from deflating the same text here, so the test holds no fixed number,
  // but mivo must reach exactly the size that the helper reaches.
  const size_t textSize = mivo_test::rawDeflate(kText).size();
  // The ratio is the share saved, rounded to the nearest whole number by adding 0.5 before the
  // cast cuts off the fraction. If 722 bytes shrank to 40, that would be 94.46 and print as 94.
  const size_t textPercent = static_cast<size_t>(100.0 - textSize * 100.0 / kText.size() + 0.5);
  char rows[512];
  // The first entry starts at offset 0. The second follows its 30-byte local header, its 8-byte
  // name "text.txt" and its deflated data, hence 30 + 8 + textSize.
  snprintf(rows, sizeof(rows),
           "%8zu  Deflate %7zu %3zu%%  %8d  01-01-80 00:00  %08x  text.txt\n"
           "%8zu  Stored  %7zu   0%%  %8zu  01-01-80 00:00  %08x  sub/bin.dat\n",
           kText.size(), textSize, textPercent, 0, crcOf(kText), kBinary.size(), kBinary.size(),
           30 + 8 + textSize, crcOf(kBinary));
  const size_t totalIn = kText.size() + kBinary.size();
  const size_t totalOut = textSize + kBinary.size();
  char totals[256];
  // The total ratio is worked out from the summed sizes; it is not an average of the two rows.
  snprintf(totals, sizeof(totals), "%8zu          %7zu  %2d%%                            2 files\n",
           totalIn, totalOut, static_cast<int>(100.0 - totalOut * 100.0 / totalIn + 0.5));
  RunResult verbose = mivo({"list", "-v", "a.zip"});
  EXPECT_EQ(0, verbose.status);
  EXPECT_EQ(std::string("Archive:  a.zip\n") +
                " Length   Method    Size  Ratio   Offset      Date  Time  CRC-32    Name\n"
                "--------  ------  ------- -----  -------      ----  ----  ------    ----\n" +
                rows + "--------          -------  ---                            -------\n" +
                totals,
            verbose.out);
  expectSound(file("a.zip"));
  Shell info = shell("zipinfo " + quote(file("a.zip")));
  // In zipinfo's output "defX" stands for deflate marked as maximum compression and "stor" for
  // stored, so this also checks the header flags that list -v does not show.
  EXPECT_NE(std::string::npos, info.out.find("defX 80-Jan-01 00:00 text.txt")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("stor 80-Jan-01 00:00 sub/bin.dat")) << info.out;
}

TEST_F(ArchiveCommandsTest, ListEmptyArchiveAndUsageErrors) {
  RunResult create = mivo({"add", "e.zip", "missing"});
  EXPECT_EQ(1, create.status);
  EXPECT_EQ("Unable to add 'missing' to 'e.zip': file not found\n", create.err);
  // The failed add still leaves a valid empty archive behind: just the 22-byte end record with no
  // entries and no comment.
  EXPECT_EQ(22u, readFile(file("e.zip")).size());

  RunResult plain = mivo({"list", "e.zip"});
  EXPECT_EQ(0, plain.status);
  EXPECT_EQ("", plain.out);
  RunResult verbose = mivo({"list", "-v", "e.zip"});
  EXPECT_EQ(0, verbose.status);
  // With no input bytes there is nothing to divide by, and the total ratio is expected to read 0%.
  EXPECT_EQ(
      "Archive:  e.zip\n"
      " Length   Method    Size  Ratio   Offset      Date  Time  CRC-32    Name\n"
      "--------  ------  ------- -----  -------      ----  ----  ------    ----\n"
      "--------          -------  ---                            -------\n"
      "       0                0   0%                            0 files\n",
      verbose.out);

  // The text is longer than a 22-byte end record, so its length alone does not rule it out as an
  // archive.
  write("junk.zip", "this is not an archive, just some text that is long enough\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"list", "e.zip", "e.zip"}, "ERROR: specify zip file name (only)\n"},
      {{"list"}, "ERROR: specify zip file name (only)\n"},
      {{"list", "nope.zip"}, "ERROR: 'nope.zip' not found\n"},
      {{"list", "junk.zip"}, "ERROR: failed opening 'junk.zip' as Zip file\n"},
      {{"add"}, "ERROR: must specify zip file name\n"},
      {{"add", "e.zip"}, "NOTE: nothing to do\n"},
      {{"add", "-u", "u.zip", "junk.zip"}, "ERROR: can't use '-u' with add\n"},
      {{"add", "junk.zip", "e.zip"}, "ERROR: failed opening/creating 'junk.zip' as Zip file\n"},
      {{"remove"}, "ERROR: must specify zip file name\n"},
      {{"remove", "e.zip"}, "NOTE: nothing to do\n"},
      {{"remove", "nope.zip", "x"}, "ERROR: failed opening Zip archive 'nope.zip'\n"},
      {{"remove", "junk.zip", "x"}, "ERROR: failed opening Zip archive 'junk.zip'\n"},
  };
  // All these cases share three rules: exit status 1, exactly one message on standard error, and
  // nothing on standard output.
  for (const Case& c : cases) {
    RunResult r = mivo(c.args);
    EXPECT_EQ(1, r.status) << c.args[0];
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out) << c.err;
  }
  // A refused add and a list or remove of an absent archive must not create the file they name.
  EXPECT_FALSE(exists(file("u.zip")));
  EXPECT_FALSE(exists(file("nope.zip")));
  // The failed add and remove must also leave a file that is not an archive as it was, since the
  // user may have mistyped the name.
  EXPECT_EQ("this is not an archive, just some text that is long enough\n",
            readFile(file("junk.zip")));
}

TEST_F(ArchiveCommandsTest, AddVariants) {
  mkdir(file("deep").c_str(), 0755);
  mkdir(file("deep/er").c_str(), 0755);
  write("deep/er/leaf.txt", kText);
  write("plain.txt", kText);
  write("notes.txt", "notes notes notes notes notes notes notes\n");
  // -k keeps notes.txt beside the compressed copy.
  ASSERT_EQ(0, shell("gzip -k -9 " + quote(file("notes.txt"))).status);
  // The copy has an upper-case suffix, while its gzip header still names notes.txt. The expected
  // entry LOUD shows that the suffix is matched without regard to case and that the entry name
  // comes from the file name.
  ASSERT_EQ(0, shell("cp " + quote(file("notes.txt.gz")) + " " + quote(file("LOUD.GZ"))).status);

  // The cases run in order and add to the same v.zip, so each must produce a new entry name. With
  // -k the directories are dropped, which is why the same leaf.txt can be added twice.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    // Holds name=method:size, where method 8 is deflate and 0 is stored. The gzip inputs are
    // expected with their unpacked size, 42 bytes, and as deflated even in the row that passes -0.
    std::string entryLine;  // expected describe() line of the added entry
  } cases[] = {
      {{"add", "v.zip", "deep/er/leaf.txt"},
       " 'deep/er/leaf.txt'...\n",
       "deep/er/leaf.txt=8:" + std::to_string(kText.size())},
      {{"add", "-k", "v.zip", "deep/er/leaf.txt"},
       " 'deep/er/leaf.txt' as 'leaf.txt'...\n",
       "leaf.txt=8:" + std::to_string(kText.size())},
      {{"add", "-0", "", "v.zip", "plain.txt"},
       " 'plain.txt'...\n",
       "plain.txt=0:" + std::to_string(kText.size())},
      {{"add", "-0", "", "v.zip", "notes.txt.gz"},
       " 'notes.txt.gz'... (from gzip)\n",
       "notes.txt=8:42"},
      {{"add", "v.zip", "LOUD.GZ"}, " 'LOUD.GZ'... (from gzip)\n", "LOUD=8:42"},
  };
  std::string expectedLines;
  for (const Case& c : cases) {
    RunResult r = mivo(c.args);
    EXPECT_EQ(0, r.status) << c.out << r.err;
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    expectSound(file("v.zip"));
    std::string d = describe(file("v.zip"));
    EXPECT_NE(std::string::npos, d.find(c.entryLine + ":")) << d;
  }
  // Contents survive as they were given.
  std::string d = describe(file("v.zip"));
  // Rebuilds a whole describe() line from the input: 722 is the size of kText, and the lambda
  // formats its CRC as eight hex digits, as the Python script does.
  EXPECT_NE(std::string::npos, d.find("leaf.txt=8:722:" +
                                      [] {
                                        char b[16];
                                        snprintf(b, sizeof(b), "%08x", crcOf(kText));
                                        return std::string(b);
                                      }() +
                                      ":" + hex(kText)))
      << d;
  // The entries that came from gzip files must hold the unpacked text, not the gzip bytes.
  EXPECT_NE(std::string::npos,
            d.find(":" + hex("notes notes notes notes notes notes notes\n") + "\n"))
      << d;
}

TEST_F(ArchiveCommandsTest, AddStopsAtTheFirstFailure) {
  write("one", "first file");
  write("two", "second file");
  write("three", "third file");
  // Putting "two" in first makes the next add fail on its second argument, with one file before
  // the failure and one after it.
  ASSERT_EQ(0, mivo({"add", "s.zip", "two"}).status);

  RunResult r = mivo({"add", "s.zip", "one", "two", "three"});
  EXPECT_EQ(1, r.status);
  // The progress line is printed before the file is tried, so the one that fails is named here
  // too, and "three" is not.
  EXPECT_EQ(" 'one'...\n 'two'...\n", r.out);
  EXPECT_EQ("Unable to add 'two' to 's.zip': already exists in archive\n", r.err);
  // What was added before the failure stays: "one" is in the archive, behind the older "two".
  EXPECT_EQ("two\none\n", mivo({"list", "s.zip"}).out);
  expectSound(file("s.zip"));

  // "three" succeeds this time, which proves that the earlier run had not added it. "absent" stops
  // the run before "one" could be reported as a duplicate.
  RunResult missing = mivo({"add", "s.zip", "three", "absent", "one"});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("Unable to add 'absent' to 's.zip': file not found\n", missing.err);
  EXPECT_EQ("two\none\nthree\n", mivo({"list", "s.zip"}).out);
  expectSound(file("s.zip"));

  // A directory cannot be read as a file.
  mkdir(file("dir").c_str(), 0755);
  RunResult dirAdd = mivo({"add", "s.zip", "dir"});
  EXPECT_EQ(1, dirAdd.status);
  EXPECT_EQ("Unable to add 'dir' to 's.zip'\n", dirAdd.err);
  RunResult self = mivo({"add", "s.zip", "s.zip"});
  EXPECT_EQ(1, self.status);
  EXPECT_EQ("Unable to add 's.zip' to 's.zip': can't add an archive to itself\n", self.err);
  // Neither the directory nor the archive itself left an entry behind.
  EXPECT_EQ("two\none\nthree\n", mivo({"list", "s.zip"}).out);
  expectSound(file("s.zip"));
}

// Files are deflated on several threads: the archive, the progress lines
// and the failure are those of one thread, whatever MIVO_JOBS says.
TEST_F(ArchiveCommandsTest, AddIsTheSameOnEveryThreadCount) {
  std::vector<std::string> args = {"add", "j.zip"};
  for (int i = 0; i < 60; i++) {
    const std::string name = "f" + std::to_string(i) + (i % 9 == 4 ? ".png" : ".txt");
    std::string text;
    // The files grow from 40 words for f0 to 807 for f59, so the threads have uneven work and may
    // well finish out of order.
    for (int w = 0; w < 40 + i * 13; w++) text += "word" + std::to_string((w * i) % 17) + " ";
    write(name, text);
    args.push_back(name);
  }
  // Two arguments come before the files, so position 40 lies between f37 and f38: 38 files go in,
  // and the 22 after "missing" must not, even if a thread has already deflated them.
  args.insert(args.begin() + 40, "missing");  // stops the add there
  std::string archive, out, err;
  for (const char* jobs : {"1", "4", "32"}) {
    // Each round must start without an archive, or f0.txt would be refused as a duplicate.
    unlink(file("j.zip").c_str());
    RunResult r = runMivoIn(args, {"TZ=UTC", std::string("MIVO_JOBS=") + jobs});
    EXPECT_EQ(1, r.status) << jobs;
    // The single-thread run comes first and becomes the reference for the runs with 4 and 32
    // threads.
    if (archive.empty()) {
      archive = readFile(file("j.zip"));
      out = r.out;
      err = r.err;
      EXPECT_EQ("Unable to add 'missing' to 'j.zip': file not found\n", err);
      EXPECT_NE(std::string::npos, out.find(" 'f37.txt'...\n 'missing'...\n")) << out;
      expectSound(file("j.zip"));
    } else {
      // Compared as a bool so that a mismatch does not print two binary archives.
      EXPECT_TRUE(archive == readFile(file("j.zip"))) << jobs;
      EXPECT_EQ(out, r.out) << jobs;
      EXPECT_EQ(err, r.err) << jobs;
    }
  }
  RunResult bad = runMivoIn({"add", "k.zip", "f1.txt"}, {"MIVO_JOBS=lots"});
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ("ERROR: MIVO_JOBS 'lots' is not a whole number of threads from 1 to 1024\n", bad.err);
  EXPECT_FALSE(exists(file("k.zip")));
}

TEST_F(ArchiveCommandsTest, RemovePresentMissingAndMixed) {
  write("a", std::string(2000, 'a'));
  write("b", std::string(50, 'b'));
  write("c", "REMOVED-CONTENT-c");
  ASSERT_EQ(0, mivo({"add", "r.zip", "a", "b", "c"}).status);
  const std::string before = readFile(file("r.zip"));

  // "B" is not found although "b" exists, so names are matched by case. When nothing at all
  // matches, the status is 1 and the archive stays the same byte for byte.
  RunResult missing = mivo({"remove", "r.zip", "x", "B"});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ(" 'x' NOT FOUND\n 'B' NOT FOUND\n", missing.out);
  EXPECT_EQ("", missing.err);
  EXPECT_EQ(before, readFile(file("r.zip")));

  // One match is enough for status 0; the missing name is still reported, on standard output.
  RunResult mixed = mivo({"remove", "r.zip", "x", "c"});
  EXPECT_EQ(0, mixed.status);
  EXPECT_EQ(" 'x' NOT FOUND\n", mixed.out);
  EXPECT_EQ("a\nb\n", mivo({"list", "r.zip"}).out);
  // Removing an entry must take its data out of the file, not just its directory record.
  EXPECT_EQ(std::string::npos, readFile(file("r.zip")).find("REMOVED-CONTENT"));
  expectSound(file("r.zip"));

  RunResult first = mivo({"remove", "r.zip", "a"});
  EXPECT_EQ(0, first.status);
  EXPECT_EQ("", first.out);
  EXPECT_EQ("b\n", mivo({"list", "r.zip"}).out);
  // Only b's local header and data, its 47-byte record and the end record.
  EXPECT_EQ(31 + mivo_test::rawDeflate(std::string(50, 'b')).size() + 47 + 22,
            readFile(file("r.zip")).size());
  expectSound(file("r.zip"));

  // Removing the last entry leaves an empty archive rather than deleting the file.
  EXPECT_EQ(0, mivo({"remove", "r.zip", "b"}).status);
  EXPECT_EQ(22u, readFile(file("r.zip")).size());
}

// Reads a little-endian 16-bit field. The shift binds tighter than the |, so only the second byte
// moves up: 0x21 0x00 gives 0x0021. The casts to uint8_t stop bytes above 0x7F from being
// sign-extended. off + 1 must lie inside the string.
uint16_t le16(const std::string& b, size_t off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1])
                                                                  << 8);
}

// Every new entry carries one time, whatever the time zone and the file's
// own time: SOURCE_DATE_EPOCH in UTC when it is set (odd seconds rounded
// down, nothing before 1980), else 1980-01-01 00:00.
TEST_F(ArchiveCommandsTest, TimeStampsAreFixedAndInUtc) {
  write("f", "f");
  struct Case {
    std::string epoch;  // empty: unset
    std::string tz;
    // The DOS date is years since 1980 << 9 | month << 5 | day, so 0x0021 is 1 January 1980. The
    // time is hour << 11 | minute << 5 | seconds / 2: 1592228731 is 13:45:31 UTC on 15 June 2020,
    // and its 31 seconds become 15.
    uint16_t dosTime, dosDate;
    std::string listed;  // date and time as list -v and zipinfo show them
  } cases[] = {
      {"", "EST5", 0x0000, 0x0021, "01-01-80 00:00"},
      {"", "UTC-14", 0x0000, 0x0021, "01-01-80 00:00"},
      {"1592228731", "EST5", 13 << 11 | 45 << 5 | 15, 40 << 9 | 6 << 5 | 15, "06-15-20 13:45"},
      {"1592228731", "JST-9", 13 << 11 | 45 << 5 | 15, 40 << 9 | 6 << 5 | 15, "06-15-20 13:45"},
      {"100", "UTC", 0x0000, 0x0021, "01-01-80 00:00"},
  };
  for (const Case& c : cases) {
    // Without this the second case would fail because "f" is already in the archive.
    unlink(file("t.zip").c_str());
    std::vector<std::string> env{"TZ=" + c.tz};
    if (!c.epoch.empty()) env.push_back("SOURCE_DATE_EPOCH=" + c.epoch);
    ASSERT_EQ(0, runMivoIn({"add", "-0", "", "t.zip", "f"}, env).status) << c.epoch;
    const std::string b = readFile(file("t.zip"));
    // The stored one-byte file gives a fixed layout: 30 + 1 + 1 bytes of local entry, 46 + 1 of
    // directory record and 22 of end record. It also proves that no extra fields are written, and
    // the offsets below depend on that.
    ASSERT_EQ(30u + 1 + 1 + 46 + 1 + 22, b.size());
    // Time and date sit at offsets 10 and 12 of the local header and at 12 and 14 of the directory
    // record, which starts at byte 32. Both copies must agree.
    EXPECT_EQ(c.dosTime, le16(b, 10)) << c.epoch << " " << c.tz;
    EXPECT_EQ(c.dosDate, le16(b, 12)) << c.epoch << " " << c.tz;
    EXPECT_EQ(c.dosTime, le16(b, 32 + 12)) << c.epoch << " " << c.tz;
    EXPECT_EQ(c.dosDate, le16(b, 32 + 14)) << c.epoch << " " << c.tz;
    // Listing under the same zone shows that the stored time is printed as it is, with no shift to
    // local time.
    RunResult list = runMivoIn({"list", "-v", "t.zip"}, {"TZ=" + c.tz});
    EXPECT_NE(std::string::npos, list.out.find("  " + c.listed + "  ")) << list.out;
  }

  // A value that is no such time is refused before the archive is touched.
  for (const std::string bad : {"", "soon", "-1", "1e9", "4354819200"}) {
    RunResult r = runMivoIn({"add", "bad.zip", "f"}, {"SOURCE_DATE_EPOCH=" + bad});
    EXPECT_EQ(1, r.status) << bad;
    EXPECT_EQ("", r.out);
    // rfind with position 0 tests for a prefix, so the reason after "is" may differ from value to
    // value.
    EXPECT_EQ(0u, r.err.rfind("ERROR: SOURCE_DATE_EPOCH '" + bad + "' is ", 0)) << r.err;
    EXPECT_FALSE(exists(file("bad.zip"))) << bad;
  }
  // Only writing entries needs the time.
  EXPECT_EQ(0, runMivoIn({"list", "t.zip"}, {"SOURCE_DATE_EPOCH=soon"}).status);
}

// Adds the archive cannot take, and archives that cannot be written out,
// end in failure with the archive left whole where possible.
TEST_F(ArchiveCommandsTest, AddPastTheLimitsOrTheDiskFails) {
  // 4 GiB of input as a sparse file: refused before any of it is read.
  ASSERT_EQ(0, shell("truncate -s 4G " + quote(file("big"))).status);
  RunResult big = mivo({"add", "-0", "", "big.zip", "big"});
  EXPECT_EQ(1, big.status);
  EXPECT_EQ(" 'big'...\n", big.out);
  EXPECT_EQ(
      "Unable to add 'big' to 'big.zip': archive would exceed the ZIP format's limits "
      "(65535 entries, 4 GiB)\n",
      big.err);
  // The entry was refused, but the new archive is still written out, empty.
  EXPECT_EQ(22u, readFile(file("big.zip")).size());

  // A file size limit of 4096 bytes: the entry fits, its directory does not.
  write("d", std::string(4030, 'd'));
  // Both streams together, as a user sees them: the progress line first.
  Shell limited = shell("cd " + quote(dir.path()) + " && trap '' XFSZ && ulimit -f 8 && " +
                        quote(mivo_test::mivoBinary()) + " add -0 '' l.zip d");
  EXPECT_EQ(1, limited.status) << limited.out;
  EXPECT_EQ(" 'd'...\nERROR: failed writing Zip archive 'l.zip'\n", limited.out);
}

// Archives from other writers: stored and deflated entries, a comment, and
// entries followed by data descriptors.
TEST_F(ArchiveCommandsTest, EditsArchivesFromOtherWriters) {
  write("new.txt", "added by mivo");
  Shell py =
      shell("cd " + quote(dir.path()) +
            " && python3 -c \"import zipfile\n"
            "with zipfile.ZipFile('py.zip', 'w') as z:\n"
            "  z.writestr(zipfile.ZipInfo('stored.txt', (2001, 2, 3, 4, 5, 6)), 'plain ' * 50)\n"
            "  z.writestr('deflated.txt', 'squeeze ' * 200, compress_type=zipfile.ZIP_DEFLATED)\n"
            "  z.writestr('dir/last.bin', bytes(range(256)), compress_type=zipfile.ZIP_DEFLATED)\n"
            "  z.comment = b'archive comment'\n\"");
  ASSERT_EQ(0, py.status) << py.out;
  write("a.txt", std::string(3000, 'a'));
  write("b.txt", "b file contents");
  // Writing to a pipe keeps zip from going back to fill in sizes and CRC in the local header, so
  // it puts them in a data descriptor behind the data.
  Shell zip = shell("cd " + quote(dir.path()) + " && zip -q -9 - a.txt b.txt | cat > dd.zip");
  ASSERT_EQ(0, zip.status) << zip.out;
  // Byte 6 is the low byte of the first entry's flags, and bit 3 announces a data descriptor.
  // Without this check the test could pass without covering that case.
  ASSERT_NE(0, readFile(file("dd.zip"))[6] & 0x08) << "zip wrote no data descriptor";

  RunResult list = mivo({"list", "-v", "py.zip"});
  EXPECT_EQ(0, list.status) << list.err;
  // "plain " 50 times is 300 bytes, stored at offset 0, and the time 2001-02-03 04:05:06 is shown
  // as month-day-year without seconds.
  EXPECT_NE(std::string::npos,
            list.out.find("     300  Stored      300   0%         0  02-03-01 04:05  "))
      << list.out;
  EXPECT_NE(std::string::npos, list.out.find("  Deflate ")) << list.out;
  EXPECT_NE(std::string::npos, list.out.find(" 3 files\n")) << list.out;
  EXPECT_EQ("a.txt\nb.txt\n", mivo({"list", "dd.zip"}).out);

  for (const std::string name : {"py.zip", "dd.zip"}) {
    const std::string before = describe(file(name));
    const std::string firstLine = before.substr(0, before.find('\n') + 1);
    const std::string firstName = firstLine.substr(0, firstLine.find('='));
    // Removing the first entry forces every later one to move, so their offsets in the directory
    // have to be rewritten.
    RunResult rm = mivo({"remove", name, firstName});
    EXPECT_EQ(0, rm.status) << rm.err;
    RunResult add = mivo({"add", name, "new.txt"});
    EXPECT_EQ(0, add.status) << add.err;
    expectSound(file(name));
    // Everything but the removed entry is unchanged; the comment is kept.
    std::string expected = before.substr(firstLine.size());
    size_t commentAt = expected.find("comment=");
    // The expected text is the old description without its first line, with the new entry after
    // the survivors and before the comment. "added by mivo" is 13 bytes and is expected to be
    // stored.
    expected.insert(
        commentAt, "new.txt=0:13:" +
                       [] {
                         char b[16];
                         snprintf(b, sizeof(b), "%08x", crcOf("added by mivo"));
                         return std::string(b);
                       }() +
                       ":" + hex("added by mivo") + "\n");
    EXPECT_EQ(expected, describe(file(name))) << name;
  }
  EXPECT_NE(std::string::npos, describe(file("py.zip")).find("comment=archive comment"));
}

// Damaged archives are refused and left alone by every command.
TEST_F(ArchiveCommandsTest, DamagedArchivesAreRefused) {
  const std::string good = makeZip({{"one", "1111111111", false}, {"two", "22222", true}});
  std::string countTooHigh = good;
  // Offsets 8 and 10 of the end record hold the entry counts for this disk and for the whole
  // archive. Both now claim 9 entries where the directory has 2.
  countTooHigh[good.size() - 22 + 8] = 9;
  countTooHigh[good.size() - 22 + 10] = 9;
  std::string nameTooLong = good;
  // The last 22 bytes are the end record, whose directory offset starts 6 bytes before the end of
  // the file. Reading its two low bytes is enough because this archive is far smaller than 64 KiB.
  const size_t cd = static_cast<uint8_t>(good[good.size() - 6]) |
                    static_cast<size_t>(static_cast<uint8_t>(good[good.size() - 5])) << 8;
  // Bytes 28 and 29 of a directory record are its name length. 65535 would run far past the end of
  // the file.
  nameTooLong[cd + 28] = static_cast<char>(0xFF);
  nameTooLong[cd + 29] = static_cast<char>(0xFF);
  const std::vector<std::string> damaged = {
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 1),
      countTooHigh,
      nameTooLong,
  };
  write("x", "x");
  for (const std::string& bytes : damaged) {
    write("d.zip", bytes);
    RunResult list = mivo({"list", "-v", "d.zip"});
    EXPECT_EQ(1, list.status);
    EXPECT_EQ("ERROR: failed opening 'd.zip' as Zip file\n", list.err);
    EXPECT_EQ("", list.out);
    RunResult add = mivo({"add", "d.zip", "x"});
    EXPECT_EQ(1, add.status);
    EXPECT_EQ("ERROR: failed opening/creating 'd.zip' as Zip file\n", add.err);
    RunResult rm = mivo({"remove", "d.zip", "one"});
    EXPECT_EQ(1, rm.status);
    EXPECT_EQ("ERROR: failed opening Zip archive 'd.zip'\n", rm.err);
    // Checked after all three commands, so neither the failed add nor the failed remove may have
    // written anything.
    EXPECT_EQ(bytes, readFile(file("d.zip")));
  }
}

// list -a shows the resource table and manifest with the dump command's
// printers, after the entries.
TEST_F(ArchiveCommandsTest, ListWithQuorvexData) {
  mivo_test::XmlBuilder manifest;
  manifest
      .startElement("", "manifest", {mivo_test::stringAttr("", "package", "com.example.list")}, 1)
      .endElement("", "manifest", 2);
  write("app.vix",
        makeZip({{"QuorvexManifest.xml", manifest.build(), true},
                 {"resources.arsc", mivo_test::makeTable(mivo_test::sampleTableSpec()), false}}));
  // The dump output serves as the expected text, so this test ties list -a to the dump commands
  // and not to a fixed format.
  RunResult resources = mivo({"dump", "resources", "app.vix"});
  RunResult tree = mivo({"dump", "xmltree", "app.vix", "QuorvexManifest.xml"});
  ASSERT_EQ(0, resources.status) << resources.err;
  ASSERT_EQ(0, tree.status) << tree.err;
  // If the table dump were empty, the comparison below would say nothing about it.
  ASSERT_NE("", resources.out);

  RunResult list = mivo({"list", "-a", "app.vix"});
  EXPECT_EQ(0, list.status) << list.err;
  EXPECT_EQ("QuorvexManifest.xml\nresources.arsc\n\nResource table:\n" + resources.out +
                "\nQuorvex manifest:\n" + tree.out,
            list.out);
  EXPECT_EQ("", list.err);

  // A plain archive: an empty table and no manifest.
  write("plain.zip", makeZip({{"readme.txt", "hello", false}}));
  RunResult plain = mivo({"list", "-a", "plain.zip"});
  EXPECT_EQ(0, plain.status) << plain.err;
  EXPECT_EQ("readme.txt\n\nResource table:\nPackage Groups (0)\n\nNo QuorvexManifest.xml found.\n",
            plain.out);

  // A manifest that is not a compiled XML document.
  write("bad.vix", makeZip({{"QuorvexManifest.xml", "plain text, not compiled", false}}));
  RunResult bad = mivo({"list", "-a", "bad.vix"});
  EXPECT_EQ(1, bad.status);
  // The entry names, the table and the manifest heading are already printed when the manifest
  // turns out to be unreadable, so the user gets them along with the error.
  EXPECT_EQ("QuorvexManifest.xml\n\nResource table:\nPackage Groups (0)\n\nQuorvex manifest:\n",
            bad.out);
  const std::string corrupt = "ERROR: QuorvexManifest.xml is corrupt\n";  // after the reader's
  // Must stop the test here: if the output were shorter than the message, the subtraction below
  // would wrap around and substr would throw.
  ASSERT_GE(bad.err.size(), corrupt.size()) << bad.err;
  EXPECT_EQ(corrupt, bad.err.substr(bad.err.size() - corrupt.size()));

  // The editor accepts junk after the end record; the package reader does not.
  write("junk.zip", makeZip({{"readme.txt", "hello", false}}) + "junk");
  RunResult junk = mivo({"list", "-a", "junk.zip"});
  EXPECT_EQ(1, junk.status);
  // The names were already listed before loading the package failed, and no table heading follows
  // them.
  EXPECT_EQ("readme.txt\n", junk.out);
  // (after the reader's own warnings)
  const std::string message = "ERROR: list -a failed because assets could not be loaded\n";
  ASSERT_GE(junk.err.size(), message.size()) << junk.err;
  EXPECT_EQ(message, junk.err.substr(junk.err.size() - message.size()));
}

}  // namespace
