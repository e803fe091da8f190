#include "utils/SharedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using quorvex::SharedBuffer;

namespace {

TEST(SharedBufferTest, PermanentBufferIsNeverOwnedAlone) {
  SharedBuffer* buf = SharedBuffer::allocPermanent(2);
  ASSERT_NE(buf, nullptr);
  memcpy(buf->data(), "a", 2);
  for (int i = 0; i < 3; ++i) buf->release();
  buf->acquire();
  EXPECT_FALSE(buf->onlyOwner());
  EXPECT_EQ(buf->attemptEdit(), nullptr);
  // Editing makes a copy and leaves the permanent buffer as it was.
  SharedBuffer* copy = buf->editResize(3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, buf);
  EXPECT_TRUE(copy->onlyOwner());
  EXPECT_EQ(memcmp(buf->data(), "a", 2), 0);
  EXPECT_FALSE(buf->onlyOwner());
  copy->release();
  SharedBuffer::dealloc(buf);  // a test's own permanent buffer
}

TEST(SharedBufferTest, EditResizeCopiesOnlyWhenShared) {
  SharedBuffer* buf = SharedBuffer::alloc(4);
  ASSERT_NE(buf, nullptr);
  memcpy(buf->data(), "abcd", 4);
  EXPECT_EQ(buf->attemptEdit(), buf);

  buf->acquire();
  EXPECT_EQ(buf->attemptEdit(), nullptr);
  // Shared: the caller gets a private copy and gives up its share.
  SharedBuffer* grown = buf->editResize(6);
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, buf);
  EXPECT_EQ(grown->size(), 6u);
  EXPECT_EQ(memcmp(grown->data(), "abcd", 4), 0);
  EXPECT_TRUE(buf->onlyOwner());

  // Sole owner: resized in place (the block may move, the bytes stay).
  SharedBuffer* shrunk = grown->editResize(2);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(shrunk->size(), 2u);
  EXPECT_EQ(memcmp(shrunk->data(), "ab", 2), 0);

  EXPECT_EQ(shrunk->release(), 1);
  buf->acquire();
  EXPECT_EQ(buf->release(), 2);
  EXPECT_EQ(buf->release(SharedBuffer::eKeepStorage), 1);
  SharedBuffer::dealloc(buf);
}

TEST(SharedBufferDeathTest, OversizedAllocationIsFatal) {
  EXPECT_DEATH(SharedBuffer::alloc(SIZE_MAX - 4), "Invalid buffer size");
}

}  // namespace
