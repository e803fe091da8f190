/*
 * Packs the nine-patch fields of an image_info into PNG chunks held in memory. The outline and
 * layout bounds go through littleEndianWords as raw 32-bit words, while the nine-patch record is
 * serialized by its own type from the separate div and colour arrays.
 */
#include "images/NinePatchChunks.h"

#include <cstring>

#include "base/ByteReader.h"

using quorvex::base::storeLE32;

namespace {

std::vector<uint8_t> littleEndianWords(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(4 * words.size());
  for (size_t i = 0; i < words.size(); ++i) storeLE32(bytes.data() + 4 * i, words[i]);
  return bytes;
}

uint32_t bitsOf(int32_t v) { return static_cast<uint32_t>(v); }

// Keeps the float's bit pattern instead of converting its value: a radius of 1.0f becomes
// 0x3F800000, stored as 00 00 80 3F.
uint32_t bitsOf(float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof(bits));
  return bits;
}

}  // namespace

std::vector<PngChunk> nine_patch_chunks(const image_info& image) {
  std::vector<PngChunk> chunks;
  chunks.push_back(
      {"npOl",
       littleEndianWords({bitsOf(image.outlineInsetsLeft), bitsOf(image.outlineInsetsTop),
                          bitsOf(image.outlineInsetsRight), bitsOf(image.outlineInsetsBottom),
                          bitsOf(image.outlineRadius), image.outlineAlpha})});
  if (image.haveLayoutBounds) {
    chunks.push_back(
        {"npLb",
         littleEndianWords({bitsOf(image.layoutBoundsLeft), bitsOf(image.layoutBoundsTop),
                            bitsOf(image.layoutBoundsRight), bitsOf(image.layoutBoundsBottom)})});
  }
  const Res_png_9patch& info = image.info9Patch;
  std::vector<uint8_t> record(info.serializedSize());
  info.serialize(image.xDivs.data(), image.yDivs.data(), image.colors.data(), record.data());
  // Converts the record in place, so it has to follow serialize and precede the move into the
  // chunk.
  Res_png_9patch::deviceToFile(record.data(), record.size());
  chunks.push_back({"npTc", std::move(record)});
  return chunks;
}
