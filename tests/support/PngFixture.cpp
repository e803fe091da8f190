/*
 * Draws, encodes and decodes small pictures whose pixels are 32-bit words with red in the top byte
 * and alpha in the lowest. Encoding unpacks the words into bytes for libpng. Decoding first walks
 * the file's chunks without libpng, then lets libpng expand whatever the file holds to four bytes
 * per pixel and packs these into words again. Errors inside libpng leave through a long jump, so
 * the buffers it fills belong to the caller of the function that is jumped into.
 */
#include "PngFixture.h"

#include <png.h>

#include <cstring>
#include <sstream>

namespace mivo_test {

RgbaImage::RgbaImage(uint32_t width, uint32_t height, uint32_t fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, fill) {}

RgbaImage RgbaImage::withClearedTransparency() const {
  RgbaImage out = *this;
  for (uint32_t& p : out.mPixels) {
    // Alpha is the low byte, so 0x12345600 becomes 0 while 0x12345601 is kept.
    if ((p & 0xFF) == 0) p = 0;
  }
  return out;
}

// Both sides must be at least 2, since the subtraction is unsigned. A 5x4 image gives 3x2, and its
// pixel (0,0) comes from (1,1).
RgbaImage RgbaImage::inside() const {
  RgbaImage out(mWidth - 2, mHeight - 2);
  for (uint32_t y = 0; y < out.mHeight; ++y) {
    for (uint32_t x = 0; x < out.mWidth; ++x) out.set(x, y, get(x + 1, y + 1));
  }
  return out;
}

std::string RgbaImage::describeDifference(const RgbaImage& o) const {
  std::ostringstream s;
  s << mWidth << "x" << mHeight << " vs " << o.mWidth << "x" << o.mHeight;
  if (mWidth == o.mWidth && mHeight == o.mHeight) {
    for (size_t i = 0; i < mPixels.size(); ++i) {
      if (mPixels[i] != o.mPixels[i]) {
        // The index is turned back into coordinates: with width 3, index 7 is pixel (1,2). The
        // switch to hex comes after them so that they print in decimal.
        s << ", pixel (" << i % mWidth << "," << i / mWidth << "): " << std::hex << mPixels[i]
          << " vs " << o.mPixels[i];
        break;
      }
    }
  }
  return s.str();
}

std::string encodeRgbaPng(const RgbaImage& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(image.width()) * image.height() * 4);
  for (uint32_t y = 0; y < image.height(); ++y) {
    for (uint32_t x = 0; x < image.width(); ++x) {
      const uint32_t p = image.get(x, y);
      // Going from the top byte down gives the order R, G, B, A: 0x11223344 becomes 11 22 33 44.
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(p >> shift));
    }
  }
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width();
  png.height = image.height();
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no output buffer this call only reports the size needed; the second call writes the file.
  // A row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, bytes.data(), 0, nullptr)) return "";
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, bytes.data(), 0, nullptr)) return "";
  out.resize(size);
  return out;
}

namespace {

// The caller must make sure that four bytes are present. Going through uint8_t keeps bytes of 0x80
// and above from being sign-extended.
uint32_t readBE32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
         static_cast<uint8_t>(b[at + 3]);
}

// Splits the file into chunks in order, stepping over the CRCs without checking them. Chunks found
// before an error stay in the list.
bool walkChunks(const std::string& bytes, std::vector<PngChunkData>* chunks, std::string* error) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) {
    *error = "no PNG signature";
    return false;
  }
  size_t at = 8;
  while (at < bytes.size()) {
    // An empty chunk still takes 12 bytes: length, type and CRC, four each.
    if (bytes.size() - at < 12) {
      *error = "truncated chunk";
      return false;
    }
    const uint32_t length = readBE32(bytes, at);
    // Comparing with what is left, rather than adding to the position, avoids overflow from a huge
    // length.
    if (length > bytes.size() - at - 12) {
      *error = "chunk longer than the file";
      return false;
    }
    chunks->push_back({bytes.substr(at + 4, 4), bytes.substr(at + 8, length)});
    // A 13-byte chunk at offset 8 puts the next one at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  return true;
}

// Read position over bytes owned by the caller; `at` stays within the size, so the subtraction in
// readFromMemory cannot wrap.
struct MemoryReader {
  const std::string* bytes;
  size_t at;
};

void readFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->bytes->size() - reader->at) png_error(png, "read past the end");
  memcpy(out, reader->bytes->data() + reader->at, length);
  reader->at += length;
}

// Must not return to libpng. It saves the message in the string given to png_create_read_struct,
// then jumps to the setjmp in decodePixels.
void recordError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// No object with a destructor lives in this frame: libpng's errors jump
// back into it.
bool decodePixels(png_structp png, png_infop info, MemoryReader* reader, DecodedPng* out,
                  std::vector<uint8_t>* pixels, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, readFromMemory);
  png_read_info(png, info);
  // These are read before the transformations below, so they describe the file rather than the
  // expanded output.
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  out->interlace = png_get_interlace_type(png, info);
  // Together these steps turn palette, grey, 16-bit and alpha-less images into 8-bit RGBA. The
  // buffer below relies on that, with four bytes per pixel; pixels without alpha become opaque.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  pixels->resize(static_cast<size_t>(w) * h * 4);
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = pixels->data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows->data());
  // Reads on to the end of the image, so an error behind the pixel data also fails the decoding.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePng(const std::string& bytes, DecodedPng* out, std::string* error) {
  *out = DecodedPng();
  if (!walkChunks(bytes, &out->chunks, error)) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, error, recordError, ignoreWarning);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader = {&bytes, 0};
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  const bool ok = decodePixels(png, info, &reader, out, &pixels, &rows);
  // The size has to be fetched before the read struct is destroyed.
  const uint32_t w = png_get_image_width(png, info);
  const uint32_t h = png_get_image_height(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  out->rgba = RgbaImage(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
      // Packs the bytes as encodeRgbaPng unpacked them: 11 22 33 44 becomes 0x11223344.
      out->rgba.set(x, y, (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    }
  }
  return true;
}

std::vector<std::string> DecodedPng::chunkTypes() const {
  std::vector<std::string> types;
  for (const PngChunkData& c : chunks) types.push_back(c.type);
  return types;
}

// An empty result can also mean a chunk that is present but has no data, as IEND is; chunkTypes
// tells the two apart.
std::string DecodedPng::chunk(const std::string& type) const {
  for (const PngChunkData& c : chunks) {
    if (c.type == type) return c.data;
  }
  return "";
}

// be32({0x01020304}) gives the bytes 01 02 03 04, and le32 gives 04 03 02 01.
std::string be32(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(w >> shift));
  }
  return out;
}

std::string le32(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<char>(w >> shift));
  }
  return out;
}

}  // namespace mivo_test
