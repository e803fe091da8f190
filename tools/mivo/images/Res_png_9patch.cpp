/*
 * Lays out a nine-patch record as bytes and later converts that same buffer for the file.
 * serialize() fills a buffer that the caller has sized with serializedSize(), and deviceToFile()
 * then rewrites it in place. Both rely on the same header positions, and the size check uses the
 * same array arithmetic as serializedSize().
 */
#include "images/Res_png_9patch.h"

#include "base/ByteReader.h"

using quorvex::base::loadLE32;
using quorvex::base::storeLE32;

namespace {

// Header layout.
constexpr size_t kNumXDivsAt = 1;
constexpr size_t kNumYDivsAt = 2;
constexpr size_t kNumColorsAt = 3;
constexpr size_t kXDivsOffsetAt = 4;
constexpr size_t kYDivsOffsetAt = 8;
constexpr size_t kPaddingAt = 12;  // left, right, top, bottom
constexpr size_t kColorsOffsetAt = 28;

void storeBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

size_t arraysSize(size_t numXDivs, size_t numYDivs, size_t numColors) {
  return 4 * (numXDivs + numYDivs + numColors);
}

}  // namespace

size_t Res_png_9patch::serializedSize() const {
  return kHeaderSize + arraysSize(numXDivs, numYDivs, numColors);
}

void Res_png_9patch::serialize(const int32_t* xDivs, const int32_t* yDivs, const uint32_t* colors,
                               uint8_t* out) const {
  const uint32_t xAt = kHeaderSize;
  // With 2 x-divisions, 2 y-divisions and 9 colours the arrays land at 32, 40 and 48, and the
  // record ends at 84.
  const uint32_t yAt = xAt + 4 * numXDivs;
  const uint32_t colorsAt = yAt + 4 * numYDivs;
  out[0] = static_cast<uint8_t>(wasDeserialized);
  out[kNumXDivsAt] = numXDivs;
  out[kNumYDivsAt] = numYDivs;
  out[kNumColorsAt] = numColors;
  storeLE32(out + kXDivsOffsetAt, xAt);
  storeLE32(out + kYDivsOffsetAt, yAt);
  storeLE32(out + kPaddingAt, static_cast<uint32_t>(paddingLeft));
  storeLE32(out + kPaddingAt + 4, static_cast<uint32_t>(paddingRight));
  storeLE32(out + kPaddingAt + 8, static_cast<uint32_t>(paddingTop));
  storeLE32(out + kPaddingAt + 12, static_cast<uint32_t>(paddingBottom));
  storeLE32(out + kColorsOffsetAt, colorsAt);
  for (size_t i = 0; i < numXDivs; ++i) {
    storeLE32(out + xAt + 4 * i, static_cast<uint32_t>(xDivs[i]));
  }
  for (size_t i = 0; i < numYDivs; ++i) {
    storeLE32(out + yAt + 4 * i, static_cast<uint32_t>(yDivs[i]));
  }
  for (size_t i = 0; i < numColors; ++i) storeLE32(out + colorsAt + 4 * i, colors[i]);
}

bool Res_png_9patch::deviceToFile(uint8_t* data, size_t size) {
  // The length test must come first: the counts are read from bytes 1 to 3, which a shorter buffer
  // might not have.
  if (size < kHeaderSize ||
      size != kHeaderSize + arraysSize(data[kNumXDivsAt], data[kNumYDivsAt], data[kNumColorsAt])) {
    return false;
  }
  // The paddings and everything after the header are 32-bit values that the
  // file stores big-endian.
  auto swap = [data](size_t at) { storeBE32(data + at, loadLE32(data + at)); };
  // Covers offsets 12, 16, 20 and 24, and stops before the colours offset at 28.
  for (size_t at = kPaddingAt; at < kColorsOffsetAt; at += 4) swap(at);
  for (size_t at = kHeaderSize; at < size; at += 4) swap(at);
  return true;
}
