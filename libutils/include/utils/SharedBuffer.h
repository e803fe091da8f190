// A reference-counted block of bytes: a small header followed directly by the
// data. String8 and String16 keep their text in one, so that copies share the
// bytes and only the first change to a shared copy pays for duplicating them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quorvex {

class SharedBuffer {
 public:
  // Flag for release(): the caller frees the storage itself.
  enum { eKeepStorage = 0x00000001 };

  // A buffer of `size` data bytes owned once; nullptr when memory runs out.
  // A size that cannot be added to the header size is a fatal assertion.
  static SharedBuffer* alloc(size_t size);

  // A buffer that is never freed and whose reference count never changes,
  // for a value that every string shares (the empty string): taking and
  // dropping it cost no atomic operation, and it never has one owner, so
  // editing it always makes a copy.
  static SharedBuffer* allocPermanent(size_t size);

  // Frees a buffer that release(eKeepStorage) left to the caller.
  static void dealloc(const SharedBuffer* released);

  const void* data() const { return this + 1; }
  void* data() { return this + 1; }

  size_t size() const { return mSize; }

  static SharedBuffer* bufferFromData(void* data) {
    return data ? static_cast<SharedBuffer*>(data) - 1 : nullptr;
  }
  static const SharedBuffer* bufferFromData(const void* data) {
    return data ? static_cast<const SharedBuffer*>(data) - 1 : nullptr;
  }
  static size_t sizeFromData(const void* data) { return data ? bufferFromData(data)->mSize : 0; }

  // This buffer when the caller is its only owner, else nullptr.
  SharedBuffer* attemptEdit() const;

  // A buffer of `newSize` bytes that only the caller owns: a sole owner's
  // buffer is resized in place, a shared one is copied (the smaller of the two
  // sizes) and released. nullptr (and this buffer untouched) when memory runs
  // out.
  SharedBuffer* editResize(size_t newSize) const;

  // A private copy of this buffer with the same size, or this buffer itself
  // when it is not shared.
  SharedBuffer* edit() const;

  // Drops one owner and returns the count held before the call. The last
  // owner frees the memory unless eKeepStorage is given.
  int32_t release(uint32_t flags = 0) const;

  bool onlyOwner() const { return mRefs.load(std::memory_order_acquire) == 1; }

  void acquire() const {
    if (mRefs.load(std::memory_order_relaxed) != kPermanent) {
      mRefs.fetch_add(1, std::memory_order_relaxed);
    }
  }

 private:
  SharedBuffer() = default;
  ~SharedBuffer() = default;
  SharedBuffer(const SharedBuffer&) = delete;
  SharedBuffer& operator=(const SharedBuffer&) = delete;

  // The count of a permanent buffer.
  static constexpr int32_t kPermanent = INT32_MAX;

  mutable std::atomic<int32_t> mRefs;
  // Keeps the data 16-byte aligned behind the header.
  uint32_t mReserved;
  size_t mSize;
};

static_assert(sizeof(SharedBuffer) % 16 == 0, "data behind the header must stay aligned");

}  // namespace quorvex
