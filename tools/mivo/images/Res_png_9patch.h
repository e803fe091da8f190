// The nine-patch record that travels in a crunched PNG's "npTc" chunk: how
// the image is cut into stretchable and fixed patches, its content padding
// and one colour hint per patch.
//
// The record is a 32-byte header followed by the x-divisions, the
// y-divisions and the colours (4 bytes each). serialize() writes it in the
// device's in-memory layout (every field little-endian); deviceToFile() then
// turns the paddings, divisions and colours big-endian, as the file format
// wants, leaving the counts and offsets as they are.
#pragma once

#include <cstddef>
#include <cstdint>

struct Res_png_9patch {
  // Colour hints of a patch.
  static constexpr uint32_t NO_COLOR = 0x00000001;  // not a single colour
  static constexpr uint32_t TRANSPARENT_COLOR = 0x00000000;

  static constexpr size_t kHeaderSize = 32;

  int8_t wasDeserialized = 0;
  uint8_t numXDivs = 0;
  uint8_t numYDivs = 0;
  uint8_t numColors = 0;
  uint32_t xDivsOffset = 0;
  uint32_t yDivsOffset = 0;
  int32_t paddingLeft = 0;
  int32_t paddingRight = 0;
  int32_t paddingTop = 0;
  int32_t paddingBottom = 0;
  uint32_t colorsOffset = 0;

  // 32 + 4 * (numXDivs + numYDivs + numColors).
  size_t serializedSize() const;

  // Writes serializedSize() bytes to `out`: the header, with the three
  // offsets set to where the arrays land, then numXDivs values of `xDivs`,
  // numYDivs of `yDivs` and numColors of `colors`.
  void serialize(const int32_t* xDivs, const int32_t* yDivs, const uint32_t* colors,
                 uint8_t* out) const;

  // Converts a record written by serialize() to file order in place. False
  // (nothing changed) when `size` does not match the counts in its header.
  static bool deviceToFile(uint8_t* data, size_t size);
};
