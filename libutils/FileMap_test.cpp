/*
 * Checks FileMap against a real 140000-byte temporary file whose known pattern lets a mapped view
 * be compared with the bytes expected at its offset. The fixture opens the file for reading and
 * writing, so one descriptor serves the read-only maps, the writable map and the pread that shows
 * what reached the file. The failure cases use ranges or descriptors that create must refuse.
 */
#include "utils/FileMap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "TestSupport.h"

namespace quorvex {
namespace {

std::string pattern(size_t size) {
  std::string s(size, '\0');
  // On its own, i * 13 modulo 26 only alternates between 0 and 13. The i / 509 term moves the
  // letters on by one every 509 bytes, so byte 0 is 'A' but byte 510 is 'B', and a view at a wrong
  // offset is likely to show.
  for (size_t i = 0; i < size; i++) s[i] = static_cast<char>('A' + (i * 13 + i / 509) % 26);
  return s;
}

class FileMapTest : public testing::Test {
 protected:
  void SetUp() override {
    mPath = mDir.file("archive.bin");
    mBytes = pattern(140000);
    mivo_test::writeFile(mPath, mBytes);
    mFd = open(mPath.c_str(), O_RDWR);
    ASSERT_GE(mFd, 0);
  }
  void TearDown() override { close(mFd); }

  mivo_test::TempDir mDir;
  std::string mPath;
  std::string mBytes;
  int mFd = -1;
};

TEST_F(FileMapTest, MapsRangesAtAnyOffset) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The ranges include offsets on and off a page boundary, two bytes that straddle one, the last
  // byte of the file and the whole file.
  struct Case {
    off64_t offset;
    size_t length;
  } cases[] = {
      {0, 100},
      {1, 100},
      {70000, 1000},
      {static_cast<off64_t>(page), 10},
      {static_cast<off64_t>(page - 1), 2},
      {139999, 1},
      {0, 140000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    FileMap map;
    ASSERT_TRUE(map.create("archive.bin", mFd, c.offset, c.length, true));
    EXPECT_EQ(map.getDataOffset(), c.offset);
    EXPECT_EQ(map.getDataLength(), c.length);
    EXPECT_STREQ(map.getFileName(), "archive.bin");
    // The view starts on a page boundary, so the data pointer sits exactly
    // offset-modulo-page bytes into it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(map.getDataPtr()) % page,
              static_cast<size_t>(c.offset) % page);
    EXPECT_EQ(std::string(static_cast<const char*>(map.getDataPtr()), c.length),
              mBytes.substr(c.offset, c.length));
    EXPECT_EQ(map.advise(FileMap::SEQUENTIAL), 0);
  }
}

TEST_F(FileMapTest, WritableMapsChangeTheFileAndMovesKeepTheView) {
  FileMap moved;
  {
    FileMap map;
    ASSERT_TRUE(map.create(nullptr, mFd, 70000, 4, false));
    EXPECT_EQ(map.getFileName(), nullptr);
    memcpy(map.getDataPtr(), "WXYZ", 4);
    // The source leaves scope right after this, so the view survives only if the move also took
    // over the duty to unmap it.
    moved = std::move(map);
    EXPECT_EQ(map.getDataPtr(), nullptr);
    EXPECT_EQ(map.getDataLength(), 0u);
  }
  FileMap second(std::move(moved));
  EXPECT_EQ(std::string(static_cast<const char*>(second.getDataPtr()), 4), "WXYZ");
  char back[4];
  ASSERT_EQ(pread(mFd, back, 4, 70000), 4);
  EXPECT_EQ(std::string(back, 4), "WXYZ");
}

TEST_F(FileMapTest, EmptyRangeAndFailures) {
  FileMap empty;
  ASSERT_TRUE(empty.create("e", mFd, 70000, 0, true));
  EXPECT_EQ(empty.getDataLength(), 0u);
  EXPECT_NE(empty.getDataPtr(), nullptr);

  testing::internal::CaptureStderr();
  FileMap bad;
  EXPECT_FALSE(bad.create("x", -1, 0, 10, true));
  EXPECT_FALSE(bad.create("x", mFd, -5, 10, true));
  // The in-page remainder of 70000, 368 with 4096-byte pages, added to SIZE_MAX would wrap, so
  // create refuses before calling mmap.
  EXPECT_FALSE(bad.create("x", mFd, 70000, SIZE_MAX, true));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(bad.getDataPtr(), nullptr);
  EXPECT_EQ(bad.getFileName(), nullptr);
  EXPECT_NE(err.find("E/filemap "), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvex
