// The one way to read bytes that come from outside (packages, tables, binary
// XML, archives): every range is checked against the buffer before it is
// touched, without overflow, and every multi-byte value is read little-endian
// whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quorvex::base {

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
constexpr bool rangeFits(size_t size, size_t offset, size_t length) {
  return offset <= size && length <= size - offset;
}

// Same for offset + count * itemSize; false when the product overflows.
constexpr bool arrayFits(size_t size, size_t offset, size_t count, size_t itemSize) {
  if (itemSize != 0 && count > SIZE_MAX / itemSize) return false;
  return rangeFits(size, offset, count * itemSize);
}

inline uint16_t loadLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t loadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t loadLE64(const uint8_t* p) {
  return static_cast<uint64_t>(loadLE32(p)) | (static_cast<uint64_t>(loadLE32(p + 4)) << 32);
}
inline void storeLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bounds-checked view of outside bytes. Reads past the end fail (return
// false or an empty span) instead of touching memory outside the view.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size)
      : mData(static_cast<const uint8_t*>(data), size) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : mData(bytes) {}

  size_t size() const { return mData.size(); }
  const uint8_t* data() const { return mData.data(); }
  bool fits(size_t offset, size_t length) const { return rangeFits(mData.size(), offset, length); }
  bool fitsArray(size_t offset, size_t count, size_t itemSize) const {
    return arrayFits(mData.size(), offset, count, itemSize);
  }

  bool u8(size_t offset, uint8_t* out) const {
    if (!fits(offset, 1)) return false;
    *out = mData[offset];
    return true;
  }
  bool u16(size_t offset, uint16_t* out) const {
    if (!fits(offset, 2)) return false;
    *out = loadLE16(mData.data() + offset);
    return true;
  }
  bool u32(size_t offset, uint32_t* out) const {
    if (!fits(offset, 4)) return false;
    *out = loadLE32(mData.data() + offset);
    return true;
  }
  // Copies `length` raw bytes (for records whose layout matches the host's).
  bool copy(size_t offset, void* out, size_t length) const {
    if (!fits(offset, length)) return false;
    if (length != 0) memcpy(out, mData.data() + offset, length);
    return true;
  }
  // The sub-range [offset, offset + length), or an empty reader when it does not fit.
  ByteReader sub(size_t offset, size_t length) const {
    if (!fits(offset, length)) return ByteReader();
    return ByteReader(mData.subspan(offset, length));
  }
  std::span<const uint8_t> span() const { return mData; }

 private:
  std::span<const uint8_t> mData;
};

}  // namespace quorvex::base
