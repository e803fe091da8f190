// Checks the bounds of a resource chunk before its contents are used, and decodes packed complex
// numbers to float. The two functions are independent and keep no state.
#define LOG_TAG "ResourceType"

#include "quorvexfw/ResChunk.h"

#include <cstring>

#include "base/ByteReader.h"
#include "log/log.h"

namespace quorvex {

status_t validate_chunk(const ResChunk_header* chunk, size_t minSize, const uint8_t* dataEnd,
                        const char* name) {
  const uint8_t* start = reinterpret_cast<const uint8_t*>(chunk);
  // The header itself must be readable before any of its fields are looked at.
  if (start > dataEnd || !base::rangeFits(static_cast<size_t>(dataEnd - start), 0, 8)) {
    ALOGW("%s header at %p extends beyond resource end %p.", name, start, dataEnd);
    return BAD_TYPE;
  }
  const uint16_t headerSize = base::loadLE16(start + 2);
  const uint32_t size = base::loadLE32(start + 4);
  if (headerSize < minSize) {
    ALOGW("%s header size 0x%04x is too small.", name, headerSize);
    return BAD_TYPE;
  }
  // Guarantees that size minus headerSize, the length of the body, cannot wrap.
  if (headerSize > size) {
    ALOGW("%s size 0x%x is smaller than header size 0x%x.", name, size, headerSize);
    return BAD_TYPE;
  }
  // ORing the sizes tests both at once: a low bit set in either shows that it is no multiple of 4.
  if (((headerSize | size) & 0x3) != 0) {
    ALOGW("%s size 0x%x or headerSize 0x%x is not on an integer boundary.", name, size, headerSize);
    return BAD_TYPE;
  }
  const size_t available = static_cast<size_t>(dataEnd - start);
  if (size > available) {
    ALOGW("%s data size 0x%x extends beyond resource end %p.", name, size,
          reinterpret_cast<const void*>(available));
    return BAD_TYPE;
  }
  return NO_ERROR;
}

float complexToFloat(uint32_t complex) {
  static const float kRadixMults[4] = {1.0f / (1 << 8), 1.0f / (1 << 15), 1.0f / (1 << 23),
                                       1.0f / (1u << 31)};
  // The signed 24-bit mantissa stays in the upper bits, 256 times too large, and the multipliers
  // allow for that. With radix index 0, 0x00000A00 gives 2560 / 256 = 10, and 0xFFFFFF00 gives -1.
  const int32_t mantissa = static_cast<int32_t>(complex & 0xFFFFFF00u);
  return static_cast<float>(mantissa) *
         kRadixMults[(complex >> Res_value::COMPLEX_RADIX_SHIFT) & Res_value::COMPLEX_RADIX_MASK];
}

}  // namespace quorvex
