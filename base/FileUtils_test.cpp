/*
 * Runs the whole-buffer helpers and MappedFile against real descriptors: a temporary file, a pipe
 * and the invalid descriptor -1. Data made by pattern() is written, then read or mapped back and
 * compared with the same string. In the first test, later steps rely on the file offset left by
 * earlier ones.
 */
#include "base/FileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "TestSupport.h"
#include "base/MappedFile.h"

namespace quorvex::base {
namespace {

std::string pattern(size_t size) {
  std::string s(size, '\0');
  // The step of 7 runs through all 26 letters before repeating, and i / 251 shifts the cycle at
  // each multiple of 251. Index 0 gives 'a', 1 gives 'h' and 251 gives 'q'.
  for (size_t i = 0; i < size; i++) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

TEST(FileUtilsTest, ReadAndWriteWholeBuffers) {
  mivo_test::TempDir dir;
  const std::string path = dir.file("data");
  const std::string bytes = pattern(300000);  // larger than one pipe or read buffer
  int fd = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteFully(fd, bytes.data(), bytes.size()));

  std::string back(bytes.size(), '\0');
  // Writing left the offset at the end, so without this rewind the read would meet end of file at
  // once.
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  ASSERT_TRUE(ReadFully(fd, back.data(), back.size()));
  EXPECT_EQ(back, bytes);

  char piece[10];
  ASSERT_TRUE(ReadFullyAtOffset(fd, piece, sizeof(piece), 70000));
  EXPECT_EQ(std::string(piece, sizeof(piece)), bytes.substr(70000, 10));
  // The positioned read does not move the file offset (still at the end).
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));

  // End of file before the count arrived fails, at an offset and at the end.
  EXPECT_FALSE(ReadFullyAtOffset(fd, piece, sizeof(piece), bytes.size() - 5));
  EXPECT_FALSE(ReadFully(fd, piece, 1));
  close(fd);

  EXPECT_FALSE(ReadFully(-1, piece, 1));
  EXPECT_FALSE(WriteFully(-1, piece, 1));
  EXPECT_TRUE(ReadFully(-1, piece, 0));
}

TEST(FileUtilsTest, WriteFullyThroughAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = pattern(200000);
  std::string got;
  // The data exceeds a Linux pipe's default capacity, so something must drain it while WriteFully
  // runs, or the write would block for ever.
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) got.append(buf, n);
  });
  EXPECT_TRUE(WriteFully(fds[1], bytes.data(), bytes.size()));
  // Closing the write end gives the reader its end of file; joining first would hang.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, bytes);
}

TEST(MappedFileTest, MapsTheRequestedRange) {
  mivo_test::TempDir dir;
  const std::string path = dir.file("data");
  const std::string bytes = pattern(100000);
  mivo_test::writeFile(path, bytes);
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (off64_t offset : {off64_t{0}, off64_t{1}, off64_t{70000}, static_cast<off64_t>(page)}) {
    SCOPED_TRACE(offset);
    auto map = MappedFile::FromFd(fd, offset, 1000, PROT_READ);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), 1000u);
    EXPECT_EQ(std::string(map->data(), map->size()), bytes.substr(offset, 1000));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(map->data()) % page, static_cast<size_t>(offset) % page);
  }
  auto empty = MappedFile::FromFd(fd, 0, 0, PROT_READ);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size(), 0u);

  EXPECT_EQ(MappedFile::FromFd(fd, -1, 10, PROT_READ), nullptr);
  EXPECT_EQ(MappedFile::FromFd(-1, 0, 10, PROT_READ), nullptr);
  // 70000 is not on a page boundary, so adding its distance from one to SIZE_MAX would wrap;
  // FromFd refuses before mapping.
  EXPECT_EQ(MappedFile::FromFd(fd, 70000, SIZE_MAX, PROT_READ), nullptr);
  close(fd);
}

}  // namespace
}  // namespace quorvex::base
