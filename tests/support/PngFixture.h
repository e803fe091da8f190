// PNG fixtures for the image tests: small RGBA pictures drawn pixel by
// pixel, encoded by libpng, and a decoder that hands back what a crunched
// file holds (its chunks in order, colour type, bit depth and its pixels as
// 8-bit RGBA). Uses libpng directly, never the project's own image code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mivo_test {

// Pixels are 0xRRGGBBAA.
class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(uint32_t width, uint32_t height, uint32_t fill = 0);

  uint32_t width() const { return mWidth; }
  uint32_t height() const { return mHeight; }
  uint32_t get(uint32_t x, uint32_t y) const { return mPixels[y * mWidth + x]; }
  void set(uint32_t x, uint32_t y, uint32_t rgba) { mPixels[y * mWidth + x] = rgba; }
  // Every fully transparent pixel becomes 0x00000000.
  RgbaImage withClearedTransparency() const;
  // The frame-less inside of a nine-patch.
  RgbaImage inside() const;

  bool operator==(const RgbaImage& o) const {
    return mWidth == o.mWidth && mHeight == o.mHeight && mPixels == o.mPixels;
  }
  // "WxH" and the first differing pixel, for failure messages.
  std::string describeDifference(const RgbaImage& o) const;

 private:
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  std::vector<uint32_t> mPixels;
};

// An 8-bit RGBA PNG of `image`.
std::string encodeRgbaPng(const RgbaImage& image);

struct PngChunkData {
  std::string type;
  std::string data;
};

struct DecodedPng {
  int colorType = -1;  // as in the image header
  int bitDepth = 0;
  int interlace = 0;
  std::vector<PngChunkData> chunks;  // every chunk, in file order
  RgbaImage rgba;

  std::vector<std::string> chunkTypes() const;
  // The data of the first chunk of that type; empty when there is none.
  std::string chunk(const std::string& type) const;
};

// Decodes a PNG file's bytes; false with a reason in `error` when libpng or
// the chunk walk rejects it.
bool decodePng(const std::string& bytes, DecodedPng* out, std::string* error);

// Big-endian words, for expected chunk contents.
std::string be32(std::initializer_list<uint32_t> words);
std::string le32(std::initializer_list<uint32_t> words);

}  // namespace mivo_test
