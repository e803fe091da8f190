// add and remove change an archive all at once: killed at any moment, or
// failing for want of space, they leave either the archive as it was or the
// whole new one, never a damaged file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TestSupport.h"

using mivo_test::makeZip;
using mivo_test::readFile;
using mivo_test::TempDir;
using mivo_test::writeFile;
using mivo_test::ZipEntrySpec;

namespace {

// Text that deflates, different for every seed.
std::string text(size_t size, unsigned seed) {
  static const char* const kWords[] = {"layout ", "drawable ", "string ", "value ", "id ",
                                       "style ",  "color ",    "dimen ",  "attr "};
  std::string out;
  unsigned x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    out += kWords[(x >> 16) % 9];
  }
  out.resize(size);
  return out;
}

class ArchiveCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2,000 entries (4 MB) to rewrite, and 300 files to deflate into it.
    std::vector<ZipEntrySpec> entries;
    for (int i = 0; i < 2000; i++) {
      entries.push_back({"res/e" + std::to_string(i) + ".xml", text(2000, i), i % 3 != 0});
    }
    original = makeZip(entries);
    for (int i = 0; i < 300; i++) {
      addArgs.push_back("in/f" + std::to_string(i) + ".txt");
      writeFile(dir.file(addArgs.back()), text(4000, 5000 + i));
    }
    addArgs.insert(addArgs.begin(), {"add", "a.zip"});
    removeArgs = {"remove", "a.zip"};
    for (int i = 0; i < 2000; i += 2) removeArgs.push_back("res/e" + std::to_string(i) + ".xml");
  }

  // Starts mivo in the test directory with its output discarded, under a
  // file size limit when `fileSizeLimit` is not 0.
  pid_t start(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    std::string bin = mivo_test::mivoBinary();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
      if (fileSizeLimit != 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      unsetenv("SOURCE_DATE_EPOCH");
      std::vector<char*> argv{bin.data()};
      std::vector<std::string> store(args);
      for (auto& a : store) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }
  // Exit status, or 128 + signal.
  static int wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The archive after running `args` to the end on the original.
  std::string resultOf(const std::vector<std::string>& args, double* seconds) {
    writeFile(dir.file("a.zip"), original);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(0, wait(start(args)));
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return readFile(dir.file("a.zip"));
  }
  // Files in the test directory besides the archive and the inputs; removes
  // them.
  std::vector<std::string> takeLeftovers() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::string name = e.path().filename().string();
      if (name == "a.zip" || name == "in") continue;
      names.push_back(name);
      std::filesystem::remove(e.path());
    }
    return names;
  }

  TempDir dir;
  std::string original;
  std::vector<std::string> addArgs, removeArgs;
};

TEST_F(ArchiveCrashTest, KilledEditsLeaveTheOldOrTheNewArchive) {
  for (const auto* args : {&addArgs, &removeArgs}) {
    double seconds = 0;
    const std::string after = resultOf(*args, &seconds);
    ASSERT_NE(original, after);
    ASSERT_EQ(0, system(("unzip -tqq " + dir.file("a.zip") + " >/dev/null").c_str()));

    // Kills spread over the whole run, from before the archive is opened
    // to after it is replaced.
    int oldSeen = 0, newSeen = 0, interrupted = 0;
    const int kRounds = 16;
    for (int round = 0; round < kRounds; round++) {
      writeFile(dir.file("a.zip"), original);
      pid_t pid = start(*args);
      usleep(static_cast<useconds_t>(seconds * 1e6 * round / (kRounds - 4)));
      kill(pid, SIGKILL);
      wait(pid);
      const std::string now = readFile(dir.file("a.zip"));
      ASSERT_TRUE(now == original || now == after)
          << (*args)[0] << " killed after " << round << "/" << kRounds << " of " << seconds
          << " s left an archive of " << now.size() << " bytes";
      oldSeen += now == original;
      newSeen += now == after;
      // A kill cannot clean up: the only leftover is the replacement.
      for (const std::string& name : takeLeftovers()) {
        EXPECT_EQ(0u, name.rfind(".a.zip.", 0)) << name;
        interrupted++;
      }
    }
    EXPECT_GT(oldSeen, 0) << (*args)[0];
    EXPECT_GT(newSeen, 0) << (*args)[0];
    if (args == &addArgs) {
      EXPECT_GT(interrupted, 0) << "no kill landed while add was writing";
    }
  }
}

// SIGTERM (a build system's timeout, Ctrl-C) removes the replacement.
TEST_F(ArchiveCrashTest, TerminatedEditsCleanUp) {
  double seconds = 0;
  resultOf(addArgs, &seconds);
  writeFile(dir.file("a.zip"), original);
  pid_t pid = start(addArgs);
  usleep(static_cast<useconds_t>(seconds * 1e6 / 2));
  kill(pid, SIGTERM);
  int status = wait(pid);
  EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << status;
  if (status != 0) {
    EXPECT_EQ(original, readFile(dir.file("a.zip")));
  }
  EXPECT_EQ(std::vector<std::string>{}, takeLeftovers());
}

// Without room for the result the edit fails and the archive stays byte for
// byte; the replacement is gone.
TEST_F(ArchiveCrashTest, FullDiskLeavesTheOriginal) {
  writeFile(dir.file("in/big.bin"), text(1 << 20, 7) + std::string(1 << 20, '\0'));
  struct Case {
    std::vector<std::string> args;
    rlim_t limit;
  } cases[] = {
      // The new entry's data does not fit.
      {{"add", "-0", "", "a.zip", "in/big.bin"}, original.size() + 65536},
      // The entries that stay do not fit (nor does the rest of the add).
      {removeArgs, original.size() / 4},
      {addArgs, original.size() / 2},
      // All but the last 100 bytes fit: e0.xml is stored, 2,040 bytes with
      // its local header, 56 in the directory.
      {{"remove", "a.zip", "res/e0.xml"}, original.size() - 2096 - 100},
  };
  for (const Case& c : cases) {
    writeFile(dir.file("a.zip"), original);
    EXPECT_EQ(1, wait(start(c.args, c.limit))) << c.args[0] << " " << c.limit;
    EXPECT_TRUE(original == readFile(dir.file("a.zip"))) << c.args[0] << " " << c.limit;
    EXPECT_EQ(std::vector<std::string>{}, takeLeftovers());
  }
}

}  // namespace
