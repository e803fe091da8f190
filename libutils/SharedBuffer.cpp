// Reference-counted byte blocks behind String8 and String16.
#define LOG_TAG "sharedbuffer"

#include "utils/SharedBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "log/log.h"

namespace quorvex {

// Header and bytes share one malloc block, and mSize counts the bytes only. The caller receives
// the first reference; null means memory ran out, while a size that would overflow the sum is
// fatal.
SharedBuffer* SharedBuffer::alloc(size_t size) {
  LOG_ALWAYS_FATAL_IF(size >= SIZE_MAX - sizeof(SharedBuffer), "Invalid buffer size %zu", size);
  void* mem = malloc(sizeof(SharedBuffer) + size);
  if (mem == nullptr) return nullptr;
  SharedBuffer* sb = new (mem) SharedBuffer;
  sb->mRefs.store(1, std::memory_order_relaxed);
  sb->mReserved = 0;
  sb->mSize = size;
  return sb;
}

// release returns early on the kPermanent count, so such a buffer is freed only through dealloc.
SharedBuffer* SharedBuffer::allocPermanent(size_t size) {
  SharedBuffer* sb = alloc(size);
  if (sb != nullptr) sb->mRefs.store(kPermanent, std::memory_order_relaxed);
  return sb;
}

// Frees whatever the count says, which suits permanent buffers and those released with
// eKeepStorage.
void SharedBuffer::dealloc(const SharedBuffer* released) {
  free(const_cast<SharedBuffer*>(released));
}

SharedBuffer* SharedBuffer::attemptEdit() const {
  return onlyOwner() ? const_cast<SharedBuffer*>(this) : nullptr;
}

// On success the result replaces this pointer, which the caller must not use again. On null the
// old buffer and the caller's share of it remain.
SharedBuffer* SharedBuffer::editResize(size_t newSize) const {
  if (onlyOwner()) {
    SharedBuffer* self = const_cast<SharedBuffer*>(this);
    if (newSize == mSize) return self;
    LOG_ALWAYS_FATAL_IF(newSize >= SIZE_MAX - sizeof(SharedBuffer), "Invalid buffer size %zu",
                        newSize);
    void* mem = realloc(self, sizeof(SharedBuffer) + newSize);
    if (mem == nullptr) return nullptr;
    SharedBuffer* buf = static_cast<SharedBuffer*>(mem);
    buf->mSize = newSize;
    return buf;
  }
  SharedBuffer* sb = alloc(newSize);
  if (sb == nullptr) return nullptr;
  memcpy(sb->data(), data(), newSize < mSize ? newSize : mSize);
  // Given up only after the copy; released earlier, the source could be freed by another owner
  // while it is being read.
  release();
  return sb;
}

SharedBuffer* SharedBuffer::edit() const {
  if (onlyOwner()) return const_cast<SharedBuffer*>(this);
  SharedBuffer* sb = alloc(mSize);
  if (sb == nullptr) return nullptr;
  memcpy(sb->data(), data(), mSize);
  release();
  return sb;
}

int32_t SharedBuffer::release(uint32_t flags) const {
  if (mRefs.load(std::memory_order_relaxed) == kPermanent) return kPermanent;
  // Stays 1 when onlyOwner skips the decrement, so a sole owner's release also reports the
  // previous count.
  int32_t prev = 1;
  // A sole owner needs no atomic decrement: nobody else can see the buffer.
  if (onlyOwner() || (prev = mRefs.fetch_sub(1, std::memory_order_acq_rel)) == 1) {
    mRefs.store(0, std::memory_order_relaxed);
    if ((flags & eKeepStorage) == 0) free(const_cast<SharedBuffer*>(this));
  }
  return prev;
}

}  // namespace quorvex
