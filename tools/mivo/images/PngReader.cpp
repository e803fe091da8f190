#include "images/PngReader.h"

#include <png.h>

#include "common/DeferredOutput.h"
#include "images/PngMessages.h"

using namespace quorvex;

namespace {

// Asks libpng for 8-bit RGBA whatever the file holds.
void requestRgba8(png_structp png, png_infop info) {
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Everything that may raise a libpng error runs here, under the struct's own
// trap. Nothing in this frame or below needs destroying, so the jump back
// skips no destructor.
bool decode(png_structp png, png_infop info, const char* imageName, image_info* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Only the pixels are kept, so every ancillary chunk but the transparency
  // is skipped unread: a chunk whose length claims gigabytes then costs no
  // memory, only the bytes that are really there.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  requestRgba8(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
    png_error(png, "unexpected row size after conversion to RGBA");
  }
  if (!image->allocate(width, height)) {
    reportf(stderr, "%s: ERROR: Not enough memory for an image of %u x %u pixels\n", imageName,
            width, height);
    return false;
  }
  png_read_image(png, image->rows.data());
  png_read_end(png, info);
  return true;
}

}  // namespace

status_t read_png(const char* imageName, FILE* fp, image_info* image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(imageName),
                                           pngErrorHandler, pngWarningHandler);
  if (png == nullptr) return UNKNOWN_ERROR;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return UNKNOWN_ERROR;
  }
  png_init_io(png, fp);
  const bool ok = decode(png, info, imageName, image);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok ? NO_ERROR : UNKNOWN_ERROR;
}
