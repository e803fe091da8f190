/*
 * Checks the buffer of a generated file: growth by appending and padding, giving back room,
 * clearing, and requests too large to satisfy. The tests share a helper that makes a file without
 * a source, so its contents come only from the calls under test.
 */
#include "input/MivoFile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvex;

namespace {

sp<MivoFile> generatedFile() { return new MivoFile(String8(), MivoGroupEntry(), String8()); }

}  // namespace

TEST(MivoFileTest, DataGrowsByAppendingAndPadding) {
  sp<MivoFile> file = generatedFile();
  EXPECT_FALSE(file->hasData());
  ASSERT_EQ(NO_ERROR, file->writeData("abcde", 5));
  ASSERT_EQ(NO_ERROR, file->padData(4));
  ASSERT_EQ(8u, file->getSize());
  EXPECT_EQ(0, memcmp("abcde\0\0\0", file->getData(), 8));
  // Already aligned: nothing is added.
  ASSERT_EQ(NO_ERROR, file->padData(4));
  EXPECT_EQ(8u, file->getSize());

  char* tail = static_cast<char*>(file->editDataInRange(8, 2));
  ASSERT_NE(nullptr, tail);
  memcpy(tail, "xy", 2);
  EXPECT_EQ(10u, file->getSize());
  EXPECT_EQ(0, memcmp("abcde\0\0\0xy", file->getData(), 10));
}

TEST(MivoFileTest, ReleasingUnusedRoomKeepsTheData) {
  sp<MivoFile> file = generatedFile();
  ASSERT_NE(nullptr, file->editData(1000));
  // Using 3 bytes of a buffer made for 1000 leaves room to give back, so the release has something
  // to do.
  file->editData(3);
  memcpy(file->editData(3), "abc", 3);
  file->releaseUnusedData();
  ASSERT_EQ(3u, file->getSize());
  EXPECT_EQ(0, memcmp("abc", file->getData(), 3));
  // It still grows.
  ASSERT_EQ(NO_ERROR, file->writeData("de", 2));
  EXPECT_EQ(0, memcmp("abcde", file->getData(), 5));
}

TEST(MivoFileTest, AppendingNothingSucceedsAndChangesNothing) {
  sp<MivoFile> empty = generatedFile();
  EXPECT_EQ(NO_ERROR, empty->writeData(nullptr, 0));
  EXPECT_EQ(0u, empty->getSize());

  sp<MivoFile> file = generatedFile();
  ASSERT_EQ(NO_ERROR, file->writeData("a", 1));
  // A count of 0 appends nothing even with a valid pointer.
  EXPECT_EQ(NO_ERROR, file->writeData("b", 0));
  EXPECT_EQ(1u, file->getSize());
}

TEST(MivoFileTest, RangesThatOverflowTheSizeAreRefused) {
  sp<MivoFile> file = generatedFile();
  // SIZE_MAX + 2 would wrap to 1 and pass as a tiny request; SIZE_MAX alone is stopped by the
  // limit on the growth calculation.
  EXPECT_EQ(nullptr, file->editDataInRange(SIZE_MAX, 2));
  EXPECT_EQ(nullptr, file->editData(SIZE_MAX));
  EXPECT_EQ(0u, file->getSize());
}

TEST(MivoFileTest, ClearingDropsTheData) {
  sp<MivoFile> file = generatedFile();
  ASSERT_EQ(NO_ERROR, file->writeData("abc", 3));
  file->clearData();
  EXPECT_FALSE(file->hasData());
  EXPECT_EQ(0u, file->getSize());
}
